#pragma once
// TdmConfigCobreBem: the data of "Convênios para Cobrança Escritural" (TfrmConfigCobreBem),
// the collection agreements (ZV_CTBXCCB) of one bank account. Created once at start-up
// (global dmConfigCobreBem, reached through CriaDmConfigCobreBem()); its queries take the
// connection when they open.
//
//   qr_Contas           every bank account (ZV_CTA with its ZV_CTB row) and its title;
//   qr_Carteira         the portfolios (ZV_CCB) of the current account's bank (detail of
//                       qr_Contas by CODBCO);
//   qr_ContaXCarteira   the account's agreements with the portfolio's description, cached and
//                       written by up_ContaXCarteira (update by CODFIL, SEQUEN and the old
//                       CTACRR; insert of every column but SEQUEN, which the database gives;
//                       no delete). ATU_EM and DATINC are written back as read; a new row
//                       leaves them to the database's defaults.
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TdmConfigCobreBem : public QObject {
    Q_OBJECT
public:
    explicit TdmConfigCobreBem(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmConfigCobreBem() override;
    TZConnection* Conexao() const;

    TZQuery *qr_Contas, *qr_Carteira, *qr_ContaXCarteira;
    TZELVARUpdateSQL* up_ContaXCarteira;

    // Reopens the accounts (and with them the current account's portfolios).
    void AbreContas();
    // Opens the agreements of the current account.
    void AbreConvenios();
    void FechaTudo();
    // The current account's bank has a portfolio with a description (the grid picks
    // portfolios by it).
    bool TemCarteiraDescrita() const;
    // The agreement rows have cached changes or a row in edit or insert.
    bool TemAlteracoes() const;
    // Checks every agreement row from the first (the save's five checks, in order): the
    // message of the first failure with the cursor left on that row, or empty when all pass.
    QString ValidaConvenios();
    // Completes the new rows (branch, bank, agency and account of the current account; the
    // portfolio was set when it was chosen) and applies the cached rows in one transaction
    // (only when none is open). Errors reach the caller with everything rolled back.
    void GravaConvenios();
    // The portfolio code of a description of qr_Carteira (null when none has it); moves
    // qr_Carteira to that portfolio.
    QVariant CarteiraDaDescricao(const QString& descricao);

private:
    TZConnection* m_conexao;
};

extern TdmConfigCobreBem* dmConfigCobreBem;
TdmConfigCobreBem* CriaDmConfigCobreBem();
