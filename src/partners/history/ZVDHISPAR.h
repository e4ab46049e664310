#pragma once
// TdmHistParc: the data module of the partner history ("Histórico de Parceiro"). It owns
// every query the window, its financial tabs, the e-mail re-send and the printouts read:
//
//   Parceiro        the partner (TV_PAR) for FILPAR and CODPAR: NOMCLI, ULTNOM, NUMDOC
//   Produto         the grade item (TV_IPR) of the product filter, for REFPRO
//   DimEventos      the events of the search (texts by MontaSqlEventos)
//   Itens, Parcelas the details of the current event (dictionary queries)
//   Detalhes        the record view of an event
//   RFP, qr_IndCli  the financial summary and the customer indicators
//   qr_Divida       the debts by the partner's document
//   DimGrafico      the monthly sales and purchases
//   qr_Mai, qr_Anx, qr_SeqMail, qr_IncMai, qr_IncAnx   the e-mail re-send
//   DimHistorico, DimHistoricoItem, qrContatos          the printouts
//
// Values typed on the screen reach the queries as parameters, never inside the texts.
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class TZConnection;
class TZQuery;
struct TSqlHistorico;
struct TFiltroEventosHistorico;

class TdmHistParc : public QObject {
    Q_OBJECT
public:
    explicit TdmHistParc(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmHistParc() override;

    TZConnection* Conexao() const { return m_conexao; }

    TZQuery *Parceiro, *Produto, *DimEventos, *Itens, *Parcelas, *Detalhes, *RFP, *qr_IndCli, *qr_Divida, *DimGrafico,
        *qr_Mai, *qr_Anx, *qr_SeqMail, *qr_IncMai, *qr_IncAnx, *DimHistorico, *DimHistoricoItem, *qrContatos,
        *Cfg;

    // Replaces the query's text and parameters by the built ones (the query is closed).
    static void Aplica(TZQuery* query, const TSqlHistorico& sql);

    // Parceiro reopened for the key (code padded to 6); true when the partner exists.
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // Open debtor registrations (ZV_DEV without REGEXC) of the partner.
    int ContaRegistrosSpc(const QString& filcli, const QString& codcli);
    // Produto reopened for the reference; true when it has a row.
    bool AbreProduto(const QString& refpro);
    void AbreEventos(const TFiltroEventosHistorico& filtro);
    // RFP and qr_IndCli for the partner.
    void AbreResumo(const QString& filcli, const QString& codcli);
    // Prepares qr_Divida for the partner (closed); its document decides the statement.
    void PreparaDivida(const QString& numdoc, const QString& filcli, const QString& codcli);
    // Opens qr_Divida and answers the total of its VLRDIV.
    double AbreDivida();
    void AbreGrafico(const QString& filcli, const QString& codcli, bool periodo, const QDate& inicio, const QDate& fim,
                     const QString& filialDocumentos);

    // Configuration: the collection manager and the public folder.
    QString ConfigTexto(const QString& coluna);

    // The re-send of an e-mail: queues a copy of message (codfil, sequen) under the new
    // number from sqMAI, in the working branch and by the logged-in user, with one row per
    // attachment pointing to the same stored file (an attachment whose file is missing is
    // queued with an empty path after anexoAusente ran). One transaction: either the
    // message and all its attachments are queued or nothing is. Returns the new number.
    QString ReenviaEmail(const QString& codfil, const QString& sequen, const std::function<void()>& anexoAusente);
    // qr_Anx reopened for the message.
    void AbreAnexos(const QString& codfil, const QString& seqmai);

    // Every query of the window closed.
    void FechaTudo();

private:
    TZQuery* Nova(const char* nome, const QStringList& sql = {});
    TZConnection* m_conexao;
};

extern TdmHistParc* dmHistParc;
TdmHistParc* CriaDmHistParc();
