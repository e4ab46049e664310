#pragma once
// TfrmLogCC: the dialog "Lançamentos alterados para outro cliente ou tipo de CC", the change
// log of one customer's current-account entries (TdmLogCC): the customer's key, name and
// surname, and the list of entries moved away from the customer or moved to another type,
// the message of the current line also in a text box. Read-only; Esc closes it, and closing
// closes both queries. Created once at start-up (global frmLogCC, CriaFrmLogCC()).
#include <QDialog>
#include <functional>

class QLineEdit;
class QTextEdit;
class TZGrade;
class TdmLogCC;

class TfrmLogCC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogCC(QWidget* pai = nullptr, TdmLogCC* dm = nullptr);
    ~TfrmLogCC() override;
    TdmLogCC* Dm() const { return m_dm; }

    // Sets both queries for the customer, opens them and shows the dialog modally.
    void MostraAlteracoes(const QString& filcli, const QString& codcli);

    QLineEdit *ed_CodCli, *ed_NomCli, *ed_UltNom;
    TZGrade* gd_Log;
    QTextEdit* re_MsgLog;

    // Seam for tests and runs without a person: runs once the dialog shows (read, then close).
    static std::function<void(TfrmLogCC&)> AoMostrar;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    void MostraMensagem();
    TdmLogCC* m_dm;
};

extern TfrmLogCC* frmLogCC;
TfrmLogCC* CriaFrmLogCC();
