#pragma once
// TdmConsultaServicosAdicionais: the data of the query of additional services sold
// ("Consulta de Serviços Adicionais"), on the central connection; it writes nothing.
//
//   qrDin_ConsultaSAV  the services sold of the three origins (budget item 'O', sale item
//                      'V', outside receipt 'R') with origin, document, situation, type,
//                      customer and plain-text notes, rebuilt by each search (MontaPesquisa)
//   qr_LogSAV          the whole change log (TL_SAV), newest first, filtered in memory to the
//                      current service (FiltraLog)
//   qr_Cliente         the name of a partner (:FILCLI, :CODCLI)
//
// Typed values reach the statements as parameters.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class TZConnection;
class TZQuery;

struct TFiltroServicosVendidos {
    bool parceiro = false;
    QString filcli, codcli;
    // Sale: each part used when filled.
    bool venda = false;
    QString filven, serie, numnot, ecf;
    bool dav = false;
    QString filped, numped;
    bool avulso = false;
    QString codavu;
    bool inclusao = false;
    QDate inclusaoDe, inclusaoAte;
    bool tipo = false;
    QVariant codsad;
    bool serieProduto = false;
    QString numser;
    bool contrato = false;
    QString numseq;
    bool valor = false;
    QVariant valorDe, valorAte;
    int ordem = 0;
};

class TdmConsultaServicosAdicionais : public QObject {
    Q_OBJECT
public:
    explicit TdmConsultaServicosAdicionais(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmConsultaServicosAdicionais() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrDin_ConsultaSAV, *qr_LogSAV, *qr_Cliente;

    void MontaPesquisa(const TFiltroServicosVendidos& filtro);
    // The log opened whole (once per search) and shown for the service CODFIL/SEQUEN.
    void AbreLog();
    void FiltraLog(const QString& codfil, const QString& sequen);
    // NOMCLI and ULTNOM of the partner; false when none.
    bool LeCliente(const QString& filcli, const QString& codcli, QString& nome);

private:
    TZConnection* m_conexao;
    QString m_filsav, m_seqsav;
};

extern TdmConsultaServicosAdicionais* dmConsultaServicosAdicionais;
TdmConsultaServicosAdicionais* CriaDmConsultaServicosAdicionais();
