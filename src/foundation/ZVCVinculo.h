#pragma once
// Bound controls: a control of a window tied to a field of a dataset, so that windows stop
// copying values by hand.
//
//     VinculaCampo(edNome, dm->Cliente, "NOMCLI");
//     VinculaCampo(cbTipo, dm->Cliente, "TIPCLI")->DefineValoresCombo({"Física", "Jurídica"}, {"F", "J"});
//     VinculaCampo(ckAtivo, dm->Cliente, "FLGATI")->DefineValoresMarca("S", "N");
//
// The control shows the field of the current row and follows the cursor (moves, filters,
// refresh, open and close; not while the dataset's controls are disabled, catching up at
// the last EnableControls). What the user types is written back when the control is left
// (a combo or check box at once), putting the dataset in edit when it is browsing; a value
// the field refuses is told with MostraMensagem and the control shows the field again.
// A read-only field (or a closed dataset) makes the control read-only. A line edit shows
// the field's DisplayFormat ("1.234,50") and, while focused, the plain value to type.
//
// Controls: QLineEdit, QComboBox (texts and stored values; without values the text is
// stored), QCheckBox ('T'/'F' unless told), QDateEdit (an empty field shows the minimum date
// as blank: set QDateEdit::setSpecialValueText), QPlainTextEdit and QTextEdit (memo, plain
// text), TZRichEdit (a note stored as RTF: shown as plain text, written back as RTF only
// when the text changed). The binding belongs to the control and dies with it.
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;
class TZQuery;
class TZField;

class TZVinculoCampo : public QObject {
    Q_OBJECT
public:
    TZVinculoCampo(QWidget* controle, TZQuery* dataSet, const QString& campo);
    void DefineValoresCombo(const QStringList& itens, const QStringList& valores = QStringList());
    void DefineValoresMarca(const QString& marcado = QStringLiteral("T"), const QString& desmarcado = QStringLiteral("F"));
    // Shows the field's value now.
    void Mostra();
    // Writes the control's value into the field; false when it was refused.
    bool Grava();
    TZField* Campo() const;
    QWidget* Controle() const { return m_controle; }

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    QString ValorControle() const;
    QPointer<QWidget> m_controle;
    QPointer<TZQuery> m_ds;
    QString m_campo;
    QStringList m_itens;
    QStringList m_valores;
    QString m_marcado = QStringLiteral("T");
    QString m_desmarcado = QStringLiteral("F");
    bool m_mostrando = false;
};

// Ties the control to the field and shows it; returns the binding (owned by the control).
TZVinculoCampo* VinculaCampo(QWidget* controle, TZQuery* dataSet, const QString& campo);

// What is being typed in a window reaches its datasets before a command that saves or
// checks (F12 pressed with the cursor still in a field): the open cell editor of every grid
// of the window is committed and closed, and the bound control the window's focus is in
// writes its value, as if it had been left.
void GravaEdicaoPendente(QWidget* janela);
