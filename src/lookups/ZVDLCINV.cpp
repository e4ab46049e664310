/*
 * Builds the inventory search statement and answers whether one inventory exists, both on the same
 * query, dinBusca. Each use closes that query first, so a search and a direct lookup cannot keep
 * their results side by side. MontaPesquisa leaves the statement ready but closed for its caller
 * to open, while ExisteInventario opens the query itself. The module is one shared instance,
 * created on demand and also registered for creation through CriaDmAchaInv.
 */
#include "ZVDLCINV.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmAchaInv* dmAchaInv = nullptr;

TdmAchaInv* CriaDmAchaInv()
{
    if (!dmAchaInv)
        dmAchaInv = new TdmAchaInv();
    return dmAchaInv;
}

static TRegistraCriacaoInicial s_registro(300, "dmAchaInv", [](QObject*) -> QObject* { return CriaDmAchaInv(); });

void MontaSqlInventarios(TSqlAdd& sql, const TFiltroInventario& f)
{
    sql.AdicionaLinha(QStringLiteral(
        "SELECT INV.FLGEST,INV.SEQUEN,INV.TITINV,INV.CODFIL,INV.DATCRI,CRI.APEUSU AS USUCRI,"));
    sql.AdicionaLinha(QStringLiteral("INV.DATENC,ENC.APEUSU AS USUENC"));
    sql.AdicionaLinha(QStringLiteral(
        "FROM ZV_INV INV INNER JOIN ZV_USU CRI ON (inv.filcri = cri.filusu and inv.codcri = cri.codusu )"));
    // An outer join, because an inventory not yet closed has no closing user and must still be
    // listed; the creator above is an inner join and has to exist.
    sql.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_USU ENC ON (inv.filenc = enc.filusu AND inv.codenc = enc.codusu)"));
    // Always true, so that each optional condition below can start with AND.
    sql.AdicionaLinha(QStringLiteral(" WHERE 1 = 1"));
    if (!f.filial.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND INV.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), f.filial);
    if (f.criador)
        sql.AdicionaLinhaValor(QStringLiteral("AND CRI.APEUSU = :APECRI"), QStringLiteral("APECRI"), f.apelidoCriador);
    if (f.encerrador)
        sql.AdicionaLinhaValor(QStringLiteral("AND ENC.APEUSU = :APEENC"), QStringLiteral("APEENC"), f.apelidoEncerrador);
    // The wildcards travel inside the bound value: "geral" is bound as "%geral%" and matches
    // anywhere in the title.
    if (f.titulo)
        sql.AdicionaLinhaValor(QStringLiteral("AND INV.TITINV LIKE :TITINV"), QStringLiteral("TITINV"),
                               QLatin1Char('%') + f.textoTitulo + QLatin1Char('%'));
    if (f.status && f.situacao == 0)
        sql.AdicionaLinha(QStringLiteral("AND INV.FLGEST = 'A'"));
    else if (f.status && f.situacao == 1)
        sql.AdicionaLinha(QStringLiteral("AND INV.FLGEST = 'E'"));
    if (f.estoque)
        sql.AdicionaLinhaValor(QStringLiteral("AND INV.CODMUL = :CODMUL"), QStringLiteral("CODMUL"), f.estoqueEscolhido);
    // Opens a parenthesis that each of the two branches below must close.
    sql.AdicionaLinha(QStringLiteral("AND (INV.CODFIL,INV.SEQUEN) IN"));
    sql.AdicionaLinha(QStringLiteral("(SELECT CODFIL,SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_IIN"));
    if (f.item && !f.referencia.trimmed().isEmpty()) {
        sql.AdicionaLinha(QStringLiteral("WHERE (FILMAT,CODMAT,CODCOR,CODTAM)="));
        sql.AdicionaLinha(QStringLiteral("(SELECT FILMAT,CODMAT,CODCOR,CODTAM"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_GRA"));
        // Closes both the key subselect and the IN list. The "=" before the subselect needs at
        // most one ZV_GRA row for the reference; a second row makes the statement fail.
        sql.AdicionaLinhaValor(QStringLiteral("WHERE REFPRO = :REFPRO))"), QStringLiteral("REFPRO"), f.referencia);
    } else {
        sql.AdicionaLinha(QStringLiteral("       )"));
    }
    // Added after the IN list is closed, so the conditions apply to the inventory and not to its
    // item lines.
    for (const QString& c : f.condicoesData)
        sql.AdicionaLinha(QStringLiteral(" AND ") + c);
}

TdmAchaInv::TdmAchaInv(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaInv"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    dinBusca = nova("dinBusca");
    UsuarioCriador = nova("UsuarioCriador");
    UsuarioCriador->SQL().Add(QStringLiteral("select apeusu from zv_usu order by apeusu"));
    UsuarioEncerrador = nova("UsuarioEncerrador");
    UsuarioEncerrador->SQL().Add(QStringLiteral("select apeusu from zv_usu order by apeusu"));
}

TdmAchaInv::~TdmAchaInv()
{
    // An instance built separately must not clear the shared pointer.
    if (dmAchaInv == this)
        dmAchaInv = nullptr;
}

bool TdmAchaInv::ExisteInventario(const QString& filial, const QString& sequencia)
{
    dinBusca->Close();
    TSqlAdd sql(dinBusca);
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL,SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_INV"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODFIL=:CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND SEQUEN=:SEQUEN"), QStringLiteral("SEQUEN"), sequencia);
    dinBusca->Open();
    // Not found: nothing is left open for the grid.
    if (dinBusca->IsEmpty()) {
        dinBusca->Close();
        return false;
    }
    // The row found stays open in dinBusca, with just the two key columns.
    return true;
}

void TdmAchaInv::MontaPesquisa(const TFiltroInventario& f)
{
    dinBusca->Close();
    TSqlAdd sql(dinBusca);
    MontaSqlInventarios(sql, f);
}
