/*
 * Copies a product of the register under a new branch and code, together with its grade items and
 * the rows that foreign keys tie to either. AbreOrigem loads the source product and its items, and
 * MontaComandos turns a TDuplicacaoProduto into a list of SQL statements without running them.
 * Executa then runs that list, in its order, in one transaction. The order matters: the product
 * comes first, then its product-level tables, the grade items and the tables hanging from those.
 * The queries are members on one shared connection, and FechaTabelas drops pending edits and
 * closes them.
 */
#include "ZVDDUPRO.h"

#include "ZVUCopiaVinculos.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGERCopia.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"

#include <QMap>

TdmDuplicaProduto* dmDuplicaProduto = nullptr;

// Creates the shared instance on the first call and returns the same one afterwards; once the
// destructor has cleared the pointer, the next call builds a new one.
TdmDuplicaProduto* CriaDmDuplicaProduto()
{
    if (!dmDuplicaProduto)
        dmDuplicaProduto = new TdmDuplicaProduto();
    return dmDuplicaProduto;
}

// The lambda ignores the object it is handed and goes through the creator, so an instance that
// already exists is reused.
static TRegistraCriacaoInicial s_registro(301, "dmDuplicaProduto", [](QObject*) -> QObject* { return CriaDmDuplicaProduto(); });

namespace {
// The == tests on column names in MontaComandos are exact, so names go through here instead of
// being written as bare literals.
QString N(const char* nome) { return AjustaNomeBanco(QString::fromLatin1(nome)); }
} // namespace

// The default connection is resolved once, here; a later change of default does not reach this
// module.
TdmDuplicaProduto::TdmDuplicaProduto(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmDuplicaProduto"));
    qr_Pro = new TZQuery(m_conexao, this);
    qr_Pro->Name = QStringLiteral("qr_Pro");
    // NOVREF is no column of ZV_PRO: the typed null gives the dataset a field where the new
    // reference can be entered.
    qr_Pro->SQL().Add(QStringLiteral("SELECT REFBAS, FILMAT, CODMAT, ESPMAT, DESMAT, CAST(NULL AS VARCHAR(15)) AS NOVREF"));
    qr_Pro->SQL().Add(QStringLiteral("  FROM ZV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    qr_Pro->CachedUpdates = true;

    qr_Gra = new TZQuery(m_conexao, this);
    qr_Gra->Name = QStringLiteral("qr_Gra");
    // DUPLIC starts as 'T' on each row, so every item begins marked for copying, and NOVREF starts
    // null.
    qr_Gra->SQL().Add(QStringLiteral("SELECT CAST('T' AS VARCHAR(1)) AS DUPLIC, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,"));
    qr_Gra->SQL().Add(QStringLiteral("       GRA.GRAATI, GRA.REFPRO, CAST(NULL AS VARCHAR(20)) AS NOVREF,"));
    qr_Gra->SQL().Add(QStringLiteral("       DIV.NOMITE AS NOMDIV, SUB.NOMITE AS NOMSUB"));
    qr_Gra->SQL().Add(QStringLiteral("  FROM ZV_GRA GRA"));
    // CODITE is compared with the item code cast to text. The left joins keep items whose division
    // or subdivision is not found, with a null name.
    qr_Gra->SQL().Add(QStringLiteral("  LEFT JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRA.CODCOR AS VARCHAR(10))"));
    qr_Gra->SQL().Add(QStringLiteral("  LEFT JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10))"));
    qr_Gra->SQL().Add(QStringLiteral(" WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT"));
    qr_Gra->SQL().Add(QStringLiteral(" ORDER BY DIV.ORDDIV, SUB.ORDSUB, DIV.NOMITE, SUB.NOMITE"));
    qr_Gra->CachedUpdates = true;

    qr_Prox = new TZQuery(m_conexao, this);
    qr_Prox->Name = QStringLiteral("qr_Prox");
    qr_Prox->SQL().Add(QStringLiteral("SELECT * FROM ZV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));

    qr_Vinculos = new TZQuery(m_conexao, this);
    qr_Vinculos->Name = QStringLiteral("qr_Vinculos");

    qr_Colunas = new TZQuery(m_conexao, this);
    PreparaConsultaColunas(*qr_Colunas);
}

TdmDuplicaProduto::~TdmDuplicaProduto()
{
    // Only the shared instance clears the pointer; destroying a separately built one leaves it
    // alone.
    if (dmDuplicaProduto == this)
        dmDuplicaProduto = nullptr;
}

// Closes each dataset before giving it the new key, so all three show the same product. No padding
// is done here: codmat must come as stored, five characters right-aligned, such as "  174".
void TdmDuplicaProduto::AbreOrigem(const QString& filmat, const QString& codmat)
{
    for (TZQuery* q : {qr_Pro, qr_Gra, qr_Prox}) {
        q->Close();
        q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
        q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
        q->Open();
    }
}

void TdmDuplicaProduto::FechaTabelas()
{
    for (TZQuery* q : {qr_Pro, qr_Gra, qr_Prox, qr_Vinculos, qr_Colunas}) {
        // Pending edits in the cached datasets are dropped before closing; nothing typed there is
        // written from here.
        if (q->Active() && q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
}

int TdmDuplicaProduto::TipoReferencia()
{
    TZQuery cfg(m_conexao);
    cfg.SQL().Add(QStringLiteral("SELECT PATIPOREF FROM ZV_CFG"));
    cfg.Open();
    // PATIPOREF is read as text: " 2 " gives 2, and a blank or non-numeric value gives 0.
    return cfg.FieldByName(QStringLiteral("PATIPOREF")).AsString().trimmed().toInt();
}

// Counts over the whole table, with no filter on branch or product, so a source product that
// already holds the reference is counted too.
int TdmDuplicaProduto::ContaReferenciaBasica(const QString& referencia)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS QUANTI FROM ZV_PRO WHERE REFBAS = :REFBAS"));
    q.ParamByName(QStringLiteral("REFBAS")).SetAsString(referencia);
    q.Open();
    return int(q.FieldByName(QStringLiteral("QUANTI")).AsInteger());
}

int TdmDuplicaProduto::ContaReferenciaGrade(const QString& referencia)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS QUANTI FROM ZV_GRA WHERE REFPRO = :REFPRO"));
    q.ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    q.Open();
    return int(q.FieldByName(QStringLiteral("QUANTI")).AsInteger());
}

// Works in two passes: it first collects the usable links and their column lists for both levels,
// then fills one SQL template per link with literal values. It reads the catalogue through
// qr_Vinculos and qr_Colunas but changes no data.
QStringList TdmDuplicaProduto::MontaComandos(const TDuplicacaoProduto& d)
{
    // The links: the product itself, then every foreign key to it; the grade items, their
    // suppliers' rows, then every foreign key to them (those of ZV_PXF already counted).
    QList<TVinculoCopia> produto{{N("ZV_PRO"), N("FILMAT"), N("CODMAT"), {}, {}}};
    produto += LeVinculosCopia(*qr_Vinculos, QStringLiteral("ZV_PRO"));
    QList<TVinculoCopia> grade{{N("ZV_GRA"), N("FILMAT"), N("CODMAT"), N("CODCOR"), N("CODTAM")},
                               {N("ZV_PXF"), N("FILMAT"), N("CODMAT"), N("CODCOR"), N("CODTAM")}};
    for (const TVinculoCopia& v : LeVinculosCopia(*qr_Vinculos, QStringLiteral("ZV_GRA")))
        if (!MesmaTabela(v.tabela, QStringLiteral("ZV_PXF")))
            grade << v;

    QList<QStringList> listas;
    QList<TVinculoCopia> usadosProduto, usadosGrade;
    for (const TVinculoCopia& v : produto) {
        const bool cxg = MesmaTabela(v.tabela, QStringLiteral("ZV_CXG"));
        // ZV_CXG gets in even when the table check refuses it, but then only through the link
        // whose code column is CODMAT.
        if (!VerificaTabelaCopiavel(QStringLiteral("PRO"), v.tabela) && !(cxg && v.codmat == N("CODMAT")))
            continue;
        // Columns kept out of the copy. ZV_CXG also leaves out CODCOR and CODTAM, because the rows
        // copied at this level have both null.
        QString fora = QStringLiteral("ATU_EM,CODEXT,DATCAD");
        if (cxg)
            fora += QStringLiteral(",SEQUEN,CODCOR,CODTAM");
        else if (MesmaTabela(v.tabela, QStringLiteral("ZV_IFO")))
            fora += QStringLiteral(",SEQUEN");
        usadosProduto << v;
        // The first entry is a tag, table plus level, so a table copied at both levels keeps two
        // separate lists.
        listas << (QStringList{v.tabela + QStringLiteral("#PRO")} + LeColunasCopia(*qr_Colunas, v.tabela, fora));
    }
    for (const TVinculoCopia& v : grade) {
        // These three tables are judged by the link's colour column, not by the table check: a
        // link whose colour column has another name than CODCOR is skipped.
        const bool especial = MesmaTabela(v.tabela, QStringLiteral("ZV_CXG")) || MesmaTabela(v.tabela, QStringLiteral("ZV_KIT"))
            || MesmaTabela(v.tabela, QStringLiteral("ZV_SIM"));
        if (especial ? v.codcor != N("CODCOR") : !VerificaTabelaCopiavel(QStringLiteral("GRA"), v.tabela))
            continue;
        usadosGrade << v;
        listas << (QStringList{v.tabela + QStringLiteral("#GRA")}
                   + LeColunasCopia(*qr_Colunas, v.tabela, QStringLiteral("ATU_EM,SEQUEN,CODEXT,DATCAD,CODFIS")));
    }
    // The column list of a link (a table may be copied at both levels with other columns).
    const auto colunasDe = [&listas](const QString& tabela, const char* nivel) {
        const QString nome = tabela + QLatin1Char('#') + QLatin1String(nivel);
        for (const QStringList& l : listas)
            if (l.first() == nome)
                return QList<QStringList>{QStringList{tabela} + l.mid(1)};
        return QList<QStringList>{};
    };

    const QString novoCodigo = d.novoCodigo;
    QStringList comandos;
    for (const TVinculoCopia& v : usadosProduto) {
        const bool pro = MesmaTabela(v.tabela, QStringLiteral("ZV_PRO"));
        const bool cxg = MesmaTabela(v.tabela, QStringLiteral("ZV_CXG"));
        const QStringList alteradas = pro ? QStringList{N("REFBAS"), N("DESMAT"), N("ESPMAT")} : QStringList{};
        QString modelo;
        MontaSqlCopiaRegistros(v.tabela, alteradas, {v.filmat, v.codmat}, colunasDe(v.tabela, "PRO"), cxg, modelo);
        // Limits this pass to rows without an item; those with a colour are left to the grade
        // pass, so no row is copied twice.
        if (cxg)
            modelo.replace(QStringLiteral(":CLAUSULA_ESPECIAL"), QStringLiteral(" AND CODCOR IS NULL AND CODTAM IS NULL "));
        // OLD markers carry the source key and NEW markers the key of the copy. They are built
        // from the link's own column names, as a foreign key may name its columns differently from
        // ZV_PRO.
        QMap<QString, QString> valores{
            {MarcadorCopia(QStringLiteral("OLD"), v.filmat), QuotedStr(d.filmat)},
            {MarcadorCopia(QStringLiteral("OLD"), v.codmat), QuotedStr(d.codmat)},
            {MarcadorCopia(QStringLiteral("NEW"), v.filmat), QuotedStr(d.novaFilial)},
            {MarcadorCopia(QStringLiteral("NEW"), v.codmat), QuotedStr(novoCodigo)}};
        if (pro) {
            valores.insert(MarcadorCopia(QStringLiteral("NEW"), N("REFBAS")), QuotedStr(d.refbas));
            valores.insert(MarcadorCopia(QStringLiteral("NEW"), N("DESMAT")), QuotedStr(d.desmat.trimmed()));
            valores.insert(MarcadorCopia(QStringLiteral("NEW"), N("ESPMAT")), QuotedStr(d.espmat.trimmed()));
        }
        comandos << PreencheModeloCopia(modelo, valores);
    }

    // True when no item is unmarked, which includes an empty list. The product-wide copy below
    // relies on d.itens holding every item of the product, because it never looks at the items one
    // by one.
    bool todos = true;
    for (const TDuplicacaoProduto::Item& it : d.itens)
        todos = todos && it.marcado;
    const auto numero = [](const QVariant& v) { return v.isNull() ? QStringLiteral("null") : QuotedStr(v.toString()); };
    // Colour and size have the same value under OLD and NEW: a copied item keeps them, and only
    // branch and code change.
    const auto valoresItem = [&](const TVinculoCopia& v, const TDuplicacaoProduto::Item& it) {
        return QMap<QString, QString>{
            {MarcadorCopia(QStringLiteral("OLD"), v.filmat), QuotedStr(d.filmat)},
            {MarcadorCopia(QStringLiteral("OLD"), v.codmat), QuotedStr(d.codmat)},
            {MarcadorCopia(QStringLiteral("OLD"), v.codcor), numero(it.codcor)},
            {MarcadorCopia(QStringLiteral("OLD"), v.codtam), numero(it.codtam)},
            {MarcadorCopia(QStringLiteral("NEW"), v.filmat), QuotedStr(d.novaFilial)},
            {MarcadorCopia(QStringLiteral("NEW"), v.codmat), QuotedStr(novoCodigo)},
            {MarcadorCopia(QStringLiteral("NEW"), v.codcor), numero(it.codcor)},
            {MarcadorCopia(QStringLiteral("NEW"), v.codtam), numero(it.codtam)}};
    };
    // The grade items themselves: one statement per marked item, with its new reference.
    for (const TVinculoCopia& v : usadosGrade) {
        // Grade items go ahead of the tables that reference them, hence a loop of their own before
        // the next one.
        if (!MesmaTabela(v.tabela, QStringLiteral("ZV_GRA")))
            continue;
        QString modelo;
        MontaSqlCopiaRegistros(v.tabela, {N("REFPRO")}, {v.filmat, v.codmat, v.codcor, v.codtam}, colunasDe(v.tabela, "GRA"),
                               false, modelo);
        for (const TDuplicacaoProduto::Item& it : d.itens) {
            if (!it.marcado)
                continue;
            QMap<QString, QString> valores = valoresItem(v, it);
            // A blank reference is stored as null, not as empty text: "   " gives null and " A1 "
            // gives 'A1'.
            valores.insert(MarcadorCopia(QStringLiteral("NEW"), N("REFPRO")),
                           it.novref.trimmed().isEmpty() ? QStringLiteral("null") : QuotedStr(it.novref.trimmed()));
            comandos << PreencheModeloCopia(modelo, valores);
        }
    }
    // The other grade-level tables: every row of the product when every item is marked,
    // otherwise the rows of each marked item.
    for (const TVinculoCopia& v : usadosGrade) {
        if (MesmaTabela(v.tabela, QStringLiteral("ZV_GRA")))
            continue;
        QString modelo;
        // With 12 items all marked, each table takes a single statement keyed by branch and code;
        // with 11 of them marked it takes 11, one per item.
        if (todos) {
            // The product-level rows of ZV_CXG (no item) were copied with the product.
            const bool cxg = MesmaTabela(v.tabela, QStringLiteral("ZV_CXG"));
            MontaSqlCopiaRegistros(v.tabela, {}, {v.filmat, v.codmat}, colunasDe(v.tabela, "GRA"), cxg, modelo);
            // Selecting by product alone would also catch the rows without an item, so they are
            // shut out here.
            if (cxg)
                modelo.replace(QStringLiteral(":CLAUSULA_ESPECIAL"), QStringLiteral(" AND CODCOR IS NOT NULL "));
            comandos << PreencheModeloCopia(modelo, {{MarcadorCopia(QStringLiteral("OLD"), v.filmat), QuotedStr(d.filmat)},
                                                     {MarcadorCopia(QStringLiteral("OLD"), v.codmat), QuotedStr(d.codmat)},
                                                     {MarcadorCopia(QStringLiteral("NEW"), v.filmat), QuotedStr(d.novaFilial)},
                                                     {MarcadorCopia(QStringLiteral("NEW"), v.codmat), QuotedStr(novoCodigo)}});
            continue;
        }
        // Colour and size are part of the key here, so no extra clause is requested for ZV_CXG.
        MontaSqlCopiaRegistros(v.tabela, {}, {v.filmat, v.codmat, v.codcor, v.codtam}, colunasDe(v.tabela, "GRA"), false, modelo);
        for (const TDuplicacaoProduto::Item& it : d.itens)
            if (it.marcado)
                comandos << PreencheModeloCopia(modelo, valoresItem(v, it));
    }
    return comandos;
}

// Runs the statements as listed and commits only after the last one; an exception leaves before
// the commit. The callback is optional and is called before each statement, so after a failure the
// last text shown is the statement that failed.
void TdmDuplicaProduto::Executa(const QStringList& comandos, const std::function<void(const QString&)>& mostra)
{
    TTransacaoEscopo transacao(m_conexao);
    for (const QString& c : comandos) {
        if (mostra)
            mostra(c);
        m_conexao->ExecSQL(c);
    }
    transacao.Commit();
}
