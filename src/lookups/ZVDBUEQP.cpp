#include "ZVDBUEQP.h"

#include "ZVDDB.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <memory>

TdmBusEqui* dmBusEqui = nullptr;

TdmBusEqui* CriaDmBusEqui()
{
    if (!dmBusEqui)
        dmBusEqui = new TdmBusEqui();
    return dmBusEqui;
}

static TRegistraCriacaoInicial s_registro(325, "dmBusEqui", [](QObject*) -> QObject* { return CriaDmBusEqui(); });

namespace {
void SelecaoEJuncao(TSqlAdd& sql, bool comTipo)
{
    sql.AdicionaLinha(QStringLiteral("SELECT EQP.CODFIL, EQP.SEQUEN,"));
    sql.AdicionaLinha(QStringLiteral("       EQP.DESEQP, EQP.NUMSER,"));
    if (comTipo) {
        sql.AdicionaLinha(QStringLiteral("       EQP.OBSERV, TEQ.DESTIP,"));
        sql.AdicionaLinha(QStringLiteral("       TEQ.IMGEQP"));
    } else {
        sql.AdicionaLinha(QStringLiteral("       EQP.OBSERV, TEQ.IMGEQP "));
    }
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_EQP EQP INNER JOIN ZV_TEQ TEQ ON TEQ.CODFIL = EQP.FILTEQ"));
    sql.AdicionaLinha(QStringLiteral("AND TEQ.SEQUEN = EQP.SEQTEQ"));
}
} // namespace

QString MontaSqlSubtipos(const QString& chaveInicial)
{
    // Oracle takes the start key as a literal; the PostgreSQL text puts it inside its own
    // literal, so only its quotes are doubled there.
    if (ObtemTipoBanco() == tbOracle)
        return MontaSqlArvore(QStringLiteral(",CODFIL||SEQUEN"), QStringLiteral("ZV_TEQ"), QStringLiteral("CODFIL||SEQUEN"),
                              QStringLiteral("FILTEQ||SEQTEQ"), QuotedStr(chaveInicial), true);
    return MontaSqlArvore(QStringLiteral(" CODFIL||SEQUEN"), QStringLiteral("ZV_TEQ"), QStringLiteral("CODFIL||SEQUEN"),
                          QStringLiteral("FILTEQ||SEQTEQ"), TextoEntreAspas(chaveInicial), true);
}

void MontaSqlEquipamentos(TSqlAdd& sql, const TFiltroEquipamento& f)
{
    SelecaoEJuncao(sql, true);
    sql.AdicionaLinha(QStringLiteral(" WHERE 1 = 1"));
    sql.AdicionaFormatoSql(QStringLiteral("   AND EQP.FILCLI = '%s'"), true, {f.filialCliente});
    sql.AdicionaFormatoSql(QStringLiteral("   AND EQP.CODCLI = '%s'"), true, {f.codigoCliente});
    const bool tipo = !(f.filialTipo + f.sequenciaTipo).isEmpty();
    if (tipo && f.componentes) {
        sql.AdicionaFormato(QStringLiteral("   AND EQP.FILTEQ||EQP.SEQTEQ IN (SELECT codigo FROM (%s) TAB)"), true,
                            {MontaSqlSubtipos(f.filialTipo + f.sequenciaTipo)});
    } else if (tipo) {
        sql.AdicionaFormatoSql(QStringLiteral("   AND EQP.FILTEQ = '%s'"), true, {f.filialTipo});
        sql.AdicionaFormatoSql(QStringLiteral("   AND EQP.SEQTEQ = '%s'"), true, {f.sequenciaTipo});
    }
}

TdmBusEqui::TdmBusEqui(QObject* dono, TZConnection* conexao)
    : QObject(dono)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmBusEqui"));
    qr_buseqp = new TZQuery(m_conexao, this);
    qr_buseqp->Name = QStringLiteral("qr_buseqp");
}

TdmBusEqui::~TdmBusEqui()
{
    if (dmBusEqui == this)
        dmBusEqui = nullptr;
}

bool TdmBusEqui::ExisteEquipamento(const QString& filial, const QString& sequencia)
{
    qr_buseqp->Close();
    TSqlAdd sql(qr_buseqp);
    SelecaoEJuncao(sql, false);
    sql.AdicionaFormatoSql(QStringLiteral(" WHERE EQP.CODFIL = '%s'"), true, {filial});
    sql.AdicionaFormatoSql(QStringLiteral("   AND EQP.SEQUEN = '%s'"), true, {sequencia});
    qr_buseqp->Open();
    return !qr_buseqp->IsEmpty();
}

QVector<TTipoEquipamento> TdmBusEqui::TiposFilhos(const QString& chavePai)
{
    auto q = std::make_unique<TZQuery>(Conexao());
    TSqlAdd sql(q.get());
    sql.AdicionaLinha(QStringLiteral("SELECT TEQ.CODFIL, TEQ.SEQUEN,"));
    sql.AdicionaLinha(QStringLiteral("       TEQ.CODFIL||TEQ.SEQUEN AS CHVEQP,"));
    sql.AdicionaLinha(QStringLiteral("       TEQ.FILTEQ||TEQ.SEQTEQ AS CHVPAI,"));
    sql.AdicionaLinha(QStringLiteral("       TEQ.DESTIP, TEQ.IMGEQP"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_TEQ TEQ"));
    sql.AdicionaLinhaSe(QStringLiteral(" WHERE (TEQ.FILTEQ||TEQ.SEQTEQ) IS NULL"), chavePai.isEmpty());
    sql.AdicionaFormatoSql(QStringLiteral(" WHERE (TEQ.FILTEQ||TEQ.SEQTEQ) = '%s'"), !chavePai.isEmpty(), {chavePai});
    sql.AdicionaLinha(QStringLiteral(" ORDER BY TEQ.DESTIP"));
    q->Open();
    QVector<TTipoEquipamento> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->FieldByName(QStringLiteral("CODFIL")).AsString(), q->FieldByName(QStringLiteral("SEQUEN")).AsString(),
                     q->FieldByName(QStringLiteral("DESTIP")).AsString(),
                     int(q->FieldByName(QStringLiteral("IMGEQP")).AsInteger())});
    return r;
}

QString TdmBusEqui::NomeCliente(const QString& filial, const QString& codigo, bool* existe)
{
    TZQuery* q = CriaDmGeral()->qrGeral;
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT FILCLI, CODCLI, NOMCLI"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_CLI"));
    sql.AdicionaFormatoSql(QStringLiteral(" WHERE FILCLI  = '%s'"), true, {filial});
    sql.AdicionaFormatoSql(QStringLiteral("   AND CODCLI  = '%s'"), true, {codigo});
    q->Open();
    const bool achou = !q->IsEmpty();
    const QString nome = achou ? q->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString();
    q->Close();
    if (existe)
        *existe = achou;
    return nome;
}

TZConnection* TdmBusEqui::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }
