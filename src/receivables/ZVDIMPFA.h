#pragma once
// TdmImprimeFatura: the data of the invoice printing window (TfrmImprimeFatura) and of its
// report form (TfrmRelatorioFatura). Created once at start-up (global dmImprimeFatura,
// reached through CriaDmImprimeFatura()); every query runs on the session's central
// connection, taken when it opens.
//
//   qrConsulta       the invoice query: one row per instalment and billed entry of the
//                    invoices of one day and account type (SqlConsultaFaturas), parameters
//                    DATA and CODIGOCCC and the text slot ":FILTROS". The bank-slip reprint
//                    replaces its SQL with its own, prints through the same report form and
//                    leaves the query closed with an empty text after each run; the invoice
//                    window writes its own text before each print (AbreConsulta) and puts it
//                    back after (RestauraConsulta).
//   qrCliente        a customer's FILCLI, CODCLI, NOMCLI.
//   qrCFG            the captions of the three customer categories.
//   qrCateg1..3      the categories; qrContaCorrente the account types (TD_CCC, with the
//                    e-mail's subject ASSCCC and text TXTCCC); qrPortador the bearers (TD_COB).
//   qrUsuario        the current user's E_MAIL.
//   qrSeqMail, qrInsereMail, qrMail, qrAnexos (updMail, updAnexos)   the e-mail queue.
//   qrConsulta, qrMail and qrAnexos keep cached updates (the bank-slip reprint relies on it):
//   the queue's attachments are applied inside the caller's transaction.
//   qrCodBarra, qrCodigo, qrUsoGeral   scratch queries (qrUsoGeral reads ABATER_DESCONTO_NF).
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The invoice query with the ":FILTROS" slot.
QStringList SqlConsultaFaturas();
// The outer part of the invoice query (assignor branch, billing address, amounts in words, bar
// code, typeable line and instructions) over an inner query (alias INT) that gives the invoice
// inner query's columns; the bank-slip reprint wraps its own inner query in it.
QStringList SqlConsultaFaturasSobre(const QStringList& interna);
// The inner query's columns of the instalment's title and bank (aliases TIT, ITAU, HSBC, CTB,
// CCB, CRB, ECB, BXC), each line ending in a comma.
QStringList SqlColunasTituloFatura();
// The inner query's columns of the billed entry, the sale, the invoice, the instalment, the
// customers and the plan (up to the e-mail, which each query chooses), each ending in a comma.
QStringList SqlColunasParcelaFatura();

class TdmImprimeFatura : public QObject {
    Q_OBJECT
public:
    explicit TdmImprimeFatura(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmImprimeFatura() override;
    TZConnection* Conexao() const;

    TZQuery *qrConsulta, *qrCliente, *qrCFG, *qrCateg1, *qrCateg2, *qrCateg3, *qrContaCorrente, *qrPortador, *qrUsuario;
    TZQuery *qrSeqMail, *qrInsereMail, *qrMail, *qrAnexos, *qrCodBarra, *qrCodigo, *qrUsoGeral;
    // updConsulta is empty: the invoice rows are read, never written back.
    TZELVARUpdateSQL *updConsulta, *updMail, *updAnexos;

    // Puts the invoice query's own text (with ":FILTROS") back, closed.
    void RestauraConsulta();
    // Opens the invoice query with the filter text in place of every ":FILTROS".
    void AbreConsulta(const QString& data, qint64 tipo, const QString& filtros);
    // Opens the lists the window offers (types, bearers, categories and their captions).
    void AbreListas();
    void FechaListas();
    // A column of the account type (qrContaCorrente, opened) by its code; empty when none.
    QString CampoTipo(const QString& tipo, const QString& campo);
    // The user's e-mail (qrUsuario opened for the user).
    QString EmailUsuario(const QString& filusu, const QString& codusu);
    // A customer's name; empty when there is none.
    QString NomeCliente(const QString& filcli, const QString& codcli);
    // ZV_CFG.ABATER_DESCONTO_NF is 'T' (read now).
    bool AbaterDescontoNF();
    // The next value of sqMAI, left-padded with blanks to 10.
    QString ProximaSequenciaMail();
    // Inserts one ZV_MAI row (in the caller's transaction); appends one ZV_ANX row to the
    // cache of qrAnexos, which the caller applies in its transaction (AplicaAnexos).
    void InsereMail(const QString& sequen, const QString& filcli, const QString& codcli, const QString& para,
                    const QString& de, const QString& assunto, const QString& texto);
    void InsereAnexo(const QString& seqmai, const QString& nome, const QString& anexo);
    void AplicaAnexos();
    // Reopens the empty ZV_MAI and ZV_ANX datasets; closes them.
    void AbreFila();
    void FechaFila();

private:
    TZQuery* Nova(const char* nome, const QStringList& sql = {});
    TZConnection* m_conexao;
};

extern TdmImprimeFatura* dmImprimeFatura;
TdmImprimeFatura* CriaDmImprimeFatura();
