#pragma once
// TdmFechaCaixa: the data of the cash closing review (TfrmFechaCaixa), made at start-up
// (dmFechaCaixa). Four nested levels over the ECF day tables:
//   QryDias       review rows: one per ECF day (ORIGEM 'E') and one per day on which a printer
//                 had shifts but no ECF day yet (ORIGEM 'C'); cached, only OBSERV and VIRTUAL
//                 editable; saved through UpdDias into TR_ECF (DIAFEC, OBSERV);
//   QryTotais     the totalisers of the current day (tab "ECF"), with TIPO and ALIQUOTA;
//   QryTurnos     the cash shifts of the expanded day;  QryLancamentos the entries of the
//                 expanded shift;
//   QryOperacoes  the POS transactions of the current shift; QryItensOperacao the lines of the
//                 expanded transaction.
// Days are grouped under their origin printer (TD_ECF.CODORI): NUMECF is the origin code,
// ECFINTERNO the printer that made the day; the save addresses TR_ECF by ECFINTERNO, which is
// its key. Every filter value reaches the server bound.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QPair>
#include <functional>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

struct TFiltroFechamento {
    QDate inicio, fim;
    bool porFilial = false;
    QString filial, textoFilial;
    bool porEcf = false;
    QString ecf;
    bool porUsuario = false;
    QString usuario, textoUsuario; // usuario: FILUSU (3) followed by CODUSU (3)
    bool porDiferenca = false;
    QString diferencaInicial, diferencaFinal; // as typed ("10,00")
    QString situacao;                         // "" any, "S", "N" or "F"
    int ordem = 0;                            // 0 "Filial, ECF e Data", 1 "Data, Filial, ECF"
};

// The filter text of the search and of the report ("Filtrando: " ... one line per filter).
QString DescricaoFiltroFechamento(const TFiltroFechamento& f);
// The warning lines of ticked filters left empty (none: the search may go on).
QStringList FiltrosVaziosFechamento(const TFiltroFechamento& f);
// Why a closing-status change from `antigo` (the day's status as stored; null for an open
// day) to `novo` is refused; empty when it is accepted.
QString RecusaMudancaFechamento(const QVariant& antigo, const QString& novo);
// An amount edit's text with two decimals (",00" appended without a comma, "00" after a
// trailing comma, "0" after one decimal).
QString CompletaDecimais(const QString& texto);
// Names of the totalisers and of the shift entries' origins.
QString NomeTipoTotalizador(const QString& tiptot);
QString NomeAliquota(const QString& totali);

class TdmFechaCaixa : public QObject {
    Q_OBJECT
public:
    explicit TdmFechaCaixa(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmFechaCaixa() override;

    TZQuery *QryDias, *QryTotais, *QryTurnos, *QryLancamentos, *QryOperacoes, *QryItensOperacao;
    // Every shift and every entry, for the report.
    TZQuery *QryRelTurnos, *QryRelLancamentos;
    TZELVARUpdateSQL* UpdDias;

    // The review statement of a filter, without its values.
    static QString TextoPesquisa(const TFiltroFechamento& f);
    // Rebuilds and opens QryDias; false when no row satisfies the filter (QryDias closed).
    bool PesquisaDias(const TFiltroFechamento& f);
    // The totalisers of QryDias's current row (closed when there is none).
    void AbreTotais();
    // The shifts of the current day; the entries of the current shift; the transactions of
    // the current shift (closed when its ids are not filled); the lines of the current one.
    void AbreTurnos();
    void AbreLancamentos();
    void AbreOperacoes();
    void AbreItensOperacao();
    // The closing status of the current day as stored (null when open or unreadable).
    QVariant SituacaoGravada() const;
    // Applies the status change of the current day into the cache (VIRTUAL and DIAFEC, the
    // row posted; a refused change on an otherwise unchanged row leaves nothing pending); the
    // refusal text, or empty when it was accepted (a refused change
    // puts the stored status back in both). Setting VIRTUAL runs it too, and a refusal is
    // then handed to AoRecusarSituacao.
    QString MudaSituacao(const QString& novo);
    std::function<void(const QString&)> AoRecusarSituacao;
    // Checks every row and writes the cached changes in one transaction. On a refused row the
    // cursor stays on it and `erro` holds the message; on a failed write the changes stay
    // cached and `erro` holds "Erro na gravação dos dados. Erro: " and the failure.
    bool GravaFechamento(QString& erro);
    bool AlteracoesPendentes() const;
    // The items of a local combo: code 39 the users (nickname; FILUSU followed by CODUSU),
    // code 45 the modules (name; code).
    QVector<QPair<QString, QString>> ItensComboLocal(int codigo);
    void FechaTudo();
    void AbreRelatorio();

private:
    void CriaConsultas();
    static void MontaPesquisa(TZQuery& q, const TFiltroFechamento& f);
    TZConnection* m_conexao;
    bool m_mudando = false;
};

extern TdmFechaCaixa* dmFechaCaixa;
TdmFechaCaixa* CriaDmFechaCaixa();
