#pragma once
// TDmsugcom: the data module of the purchase suggestion (global instance dmSugCom). It
// owns the result of the suggestion (qrDim_Pesquisa: the statement MontaSqlSugestao
// writes, kept in memory: the buyer's edits of SUGCOM, AUX_SUGCOM and PRECOM never reach
// the database through it), the per-branch result of the printout (qrSugFilial), the
// stock position (qrDin_saldo), the sub-stock kinds (qr_Estoques), the two price-table
// lookups (qrTPR1, qrTPR2), the configuration row (CFG: class captions with their
// defaults and lengths, GIRO_ESTOQUE, TIPDIA_VDU_PP, the default price table), the
// producer and supplier names (Marca, Fornecedor) and a scratch query (qrDim_Busca).
//
//     dmSugCom->AbreTabelas();                                  // CFG, kinds, price tables
//     dmSugCom->Pesquisa(parametros, comecarMesAtual);           // builds and opens the result
//     dmSugCom->AtualizaPrecoCompra();                           // edited prices into ZV_GRA
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TZConnection;
class TZQuery;
struct TParametrosSugestao;

class TDmsugcom : public QObject {
    Q_OBJECT
public:
    explicit TDmsugcom(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TDmsugcom() override;

    TZConnection* Conexao() const { return m_conexao; }

    TZQuery *qrDim_Pesquisa, *qrSugFilial, *qrDin_saldo, *qr_Estoques, *qrTPR1, *qrTPR2, *CFG, *Marca, *Fornecedor,
        *qrDim_Busca;

    // CFG, the sub-stock kinds and both price-table lookups.
    void AbreTabelas();
    void FechaTabelas();
    // Builds the statement into qrDim_Pesquisa (asking the database afresh whether it lists
    // "SUGCOMPARA") and opens it. The result keeps edits in memory; "SUGCOM > 0" is its
    // filter when FiltraSugestao is on.
    void Pesquisa(const TParametrosSugestao& p, bool comecarMesAtual);
    // The last search again with one row per branch and the need without a branch (NECEMP)
    // into qrSugFilial, opened: the per-branch printout.
    void PesquisaPorFilial();
    void FiltraSugestao(bool filtra);
    bool SugestaoFiltrada() const;

    // The configured class caption n (1 to 4): empty when not configured.
    QString ClasseConfigurada(int n);
    // The price table's description named by ZV_CFG (FILPRE, CODPRE), empty when none.
    QString TabelaPrecoPadrao();
    // CODFIL and CODPRE of the price table with the description; false when unknown.
    bool ChaveTabelaPreco(const QString& descricao, QString& codfil, QString& codpre);
    // CODTAB of the sub-stock kind with the description (empty when unknown).
    QString CodigoEstoque(const QString& descricao);

    // Names shown beside the filters: producer (TV_MAR), supplier (TV_FOR), classification
    // (ZV_CLA.DESCLA); empty when not found.
    QString NomeProdutor(const QString& filial, const QString& codigo);
    QString NomeFornecedor(const QString& filial, const QString& codigo);
    QString DescricaoClassificacao(const QString& filial, const QString& sequencia);

    // (code, description) rows of a small list: branches ("001 - Matriz"), departments,
    // the classes of list n.
    QList<QPair<QString, QString>> Filiais();
    QList<QPair<QString, QString>> Departamentos();
    QList<QPair<QString, QString>> Classes(int n);

    // Every result row whose PRECOM differs from OLD_PRECOM: its price into ZV_GRA, each
    // statement by itself with the price bound. Answers how many were written; a database
    // error stops at that row (prices already written stay written) and is thrown.
    int AtualizaPrecoCompra();

private:
    TZQuery* Nova(const char* nome, const QStringList& sql);
    QList<QPair<QString, QString>> Lista(const QString& sql);
    TZConnection* m_conexao;
    bool m_filtrada = false;
    std::shared_ptr<TParametrosSugestao> m_ultima;
    bool m_mesAtual = false;
};

extern TDmsugcom* dmSugCom;
TDmsugcom* CriaDmSugCom();
