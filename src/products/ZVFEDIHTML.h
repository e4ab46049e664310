#pragma once
// TfrmEditorHTML: the modal editor of the online-store description ("Editor HTML"). The
// page "&HTML" holds the source text; "Pré-&Visualização" shows it rendered, and the
// toolbar formats the preview's selection (bold, italic, underline, colour, font, size,
// lists, alignment). Formatting made in the preview is carried back into the source, so
// nothing typed or formatted is lost. The editor touches no database: EditaHTML returns
// the edited document, the caller stores it.
//
//     QString html;
//     TfrmEditorHTML editor(this);
//     if (editor.EditaHTML(atual, -1, html, QStringLiteral("Observações do E-Commerce")) && !html.isEmpty())
//         ...store html...
//
// The result is the whole document (its html element, head and body) without line breaks.
// A limit above -1 caps the length of the document returned (what the caller stores): OK
// then refuses a longer one with "A quantidade de caracteres deve ser inferior a <limit>".
// F12 (OK) and Esc (Cancel) work from every control while the editor is open; Ctrl+B, Ctrl+I
// and Ctrl+U format the preview's selection.
#include <QDialog>
#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;

class TfrmEditorHTML : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorHTML(QWidget* pai = nullptr);
    ~TfrmEditorHTML() override;

    // Shows the editor modally on `html`; true with `resultado` set when closed by OK
    // (`resultado` untouched otherwise).
    bool EditaHTML(const QString& html, int limite, QString& resultado, const QString& legenda = QString());

    // The HTML sizes of the size list ("Pequena" 1 … "Extra Grande" 7; 4 is not offered).
    static int TamanhoHtml(const QString& item);

    QTabWidget* pgcEditorHTML;
    QWidget *tsEditorHTML, *tsPreVisualizacao;
    QPlainTextEdit* mmo_BrowserHTML;
    QTextEdit* wb_BrowserHTML;
    QToolButton *bt_Negrito, *bt_Italico, *bt_Sublinhado, *bt_Cor, *bt_MarcadorNumerico, *bt_MarcadorNormal,
        *bt_AlinharEsquerda, *bt_AlinharCentro, *bt_AlinharDireita;
    QComboBox *cb_Fontes, *cb_Tamanho;
    QPushButton *bt_Ok, *bt_Cancelar;

    // The result OK gives for the current source (the document as the preview holds it).
    QString Resultado();
    // Applies a font name or an HTML size (1-7) to the preview's selection.
    void AplicaFonte(const QString& familia);
    void AplicaTamanho(int tamanhoHtml);

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void hideEvent(QHideEvent* ev) override;

private:
    void CarregaPreVisualizacao();
    void RecolhePreVisualizacao();
    void Ok();
    void Formata(const std::function<void()>& comando);
    int m_limite = -1;
    bool m_previaAlterada = false;
    bool m_carregando = false;
    // Set while the program itself writes the source: the limit stops typing only.
    bool m_escrevendoFonte = false;
    bool m_filtroInstalado = false;
};
