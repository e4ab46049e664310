#pragma once
// "Inclusão de Carta de Correção Eletrônica": the dialog in which the fiscal staff write a
// correction letter for the open authorised NF-e of the note query window, send it through
// the branch's channel (TCartaCorrecaoDFe), store it in ZV_CEE through the note data
// module's letters dataset and have the middleware print the registered event.
//
//     TfrmCartaCorrecao f(DmConsultaNota);   // the note open in Venda
//     f.exec();                              // Accepted once the letter was sent and stored
//
// The editor mmTEXTOC is bound to TEXTOC of the new letter row. Keys: F12 OK, Esc Desfaz.
#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;
class TDmConsultaNota;

class TfrmCartaCorrecao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCartaCorrecao(TDmConsultaNota* dm, QWidget* pai = nullptr);
    ~TfrmCartaCorrecao() override;

    QGroupBox* rgSEFAZ;
    QRadioButton* rbSefaz;
    QRadioButton* rbReceita;
    QTextEdit* mmTEXTOC;
    QLabel* lblChar;
    QLabel* lblAviso;
    QPushButton* sb_Desfaz;
    QPushButton* sb_Ok;

    void FormShow();
    void mmTEXTOCChange();
    void sb_DesfazClick();
    void sb_OkClick();

    // Case-sensitive replacement of the accented letters the issuing services refuse, then
    // every LF and CR removed (Ò, Ö, ò and ö are left as they are).
    static QString RemoveAcentos(const QString& texto);

    // Seam for tests: runs once the dialog is shown (type and press, then return).
    static std::function<void(TfrmCartaCorrecao&)> AoMostrar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    // Stores the letter just sent; false (error shown) when it could not be stored.
    bool GravaCarta(const QString& texto, const QString& protocolo, const QDateTime& dataRegistro);
    TDmConsultaNota* m_dm;
    bool m_mostrado = false;
};
