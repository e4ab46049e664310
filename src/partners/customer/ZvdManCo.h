#pragma once
// TdmManContratos: the data of the customer contracts window.
//
//   quContratos    every contract of one customer (PFILCLI, PCODCLI) with the product's
//                  reference and names, the company's document and name, the registering
//                  user's nickname, the highest item (NUMITE) and coverage (NUMCOB) numbers
//                  and the in-memory line number NRLINHA; cached
//   quItens        the items of all the customer's contracts with service and equipment
//                  columns (CODEQP = branch "/" trimmed sequence); cached
//   quCoberturas   the coverages of all the customer's contracts; cached
//   quAlteracoes   the change log of the customer's contracts (TL_CTT), newest first
//   UsoGeral       one-off reads (next contract key, status stored, look-ups)
//
// The window filters items, coverages and change log on the current contract.
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

struct TItemGrade {
    QString filmat, codmat, refpro, desmat, espmat, nompro, itediv, itesub;
    int codcor = 0, codtam = 0;
};

struct TEquipamentoLido {
    QString codfil, sequen, filcli, codcli, deseqp, numser;
};

class TdmManContratos : public QObject {
    Q_OBJECT
public:
    explicit TdmManContratos(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmManContratos() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *quContratos, *quItens, *quCoberturas, *quAlteracoes, *UsoGeral;
    TZELVARUpdateSQL *upContratos, *upItens, *upCoberturas;

    // Opens the four lists of a customer.
    void AbreCliente(const QString& filcli, const QString& codcli);
    // Closes them, dropping what was not saved.
    void Fecha();
    // The next contract key: SQCTT right-aligned with spaces to 10.
    QString ProximaChaveContrato();
    // FLGEST of a stored contract; empty when not stored.
    QString StatusAnterior(const QString& codfil, const QString& sequen);
    // Name and surname of a customer; false when the customer does not exist.
    bool LeCliente(const QString& filcli, const QString& codcli, QString& nome, QString& sobrenome);
    // The partner of a document number (the typed text compared as it stands).
    bool ParceiroDoDocumento(const QString& numdoc, QString& filcli, QString& codcli);
    bool LeParceiro(const QString& filcli, const QString& codcli, QString& numdoc, QString& nomcli);
    bool LeItemReferencia(const QString& refpro, TItemGrade& item);
    bool LeItemChave(const QString& filmat, const QString& codmat, int codcor, int codtam, TItemGrade& item);
    bool LeEquipamento(const QString& codfil, const QString& sequen, TEquipamentoLido& e);
    // ZV_CFG.NOMNUMREG; raises when the configuration cannot be read.
    QString TituloRegistro();
    // In one transaction (unless one is open): contracts, then items, then coverages; then
    // committed and the caches marked applied. A failure rolls back and leaves every change
    // pending; the error reaches the caller.
    void Grava();

private:
    TZConnection* m_conexao;
};

extern TdmManContratos* dmManContratos;
TdmManContratos* CriaDmManContratos();
