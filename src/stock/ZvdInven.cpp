/*
 * Reads and writes stock counts: the header, its items, the product lookup and the readings loaded
 * from collectors. Header and item edits wait in cached updates until Grava sends them, or until
 * Aplica does so while also posting the differences as stock movements and closing the count. Both
 * lock the header row first, inside their transaction. Readings go into TW_IIN under the database
 * session's id, and AtualizaContagens then sums them into the items. Several lookups share the
 * query m_consulta, so a new lookup discards the result of the one before.
 */
#include "ZvdInven.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUInven.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

namespace {
// Each name here becomes a written column of ZV_INV. Joined columns of the header query, such as
// CRIADOR or DESMUL, must stay out, since the table's update and insert would then name columns
// that belong to other tables.
const QStringList kColunasCabecalho = {"CODFIL", "SEQUEN", "TITINV", "FILCRI", "CODCRI", "DATCRI", "FILENC",
                                       "CODENC", "DATENC", "FLGEST", "CODMUL"};
// CONSEG, CONTER and CONQUA are read with the items but are not in this list, so an update leaves
// their stored values alone.
const QStringList kColunasItem = {"CODFIL", "SEQUEN", "NUMITE", "FILMAT", "CODMAT", "CODCOR",
                                  "CODTAM", "QTDEST", "CONPRI", "CONULT", "RESERV"};

// Update statements by the old key values; `alteraveis` are the columns this window writes.
TZELVARUpdateSQL* NovaAtualizacao(QObject* dono, const char* nome, TZQuery* ds, const QString& tabela,
                                  const QStringList& colunas, const QStringList& chaves)
{
    auto* u = new TZELVARUpdateSQL(dono);
    u->setObjectName(QString::fromLatin1(nome));
    QStringList atribuicoes, condicoes, parametros;
    // One list feeds both statements, so columns and parameters stay in step: CODFIL gives "CODFIL
    // = :CODFIL" for the update and ":CODFIL" for the insert.
    for (const QString& c : colunas) {
        atribuicoes << c + QStringLiteral(" = :") + c;
        parametros << QLatin1Char(':') + c;
    }
    for (const QString& k : chaves)
        condicoes << k + QStringLiteral(" = :OLD_") + k;
    // The WHERE is the last piece added, which lets the constructor append one more condition to
    // the header's update. Text added after it must continue that WHERE.
    u->ModifySQL().Add(QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ") + atribuicoes.join(QStringLiteral(", ")));
    u->ModifySQL().Add(QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND ")));
    u->InsertSQL().Add(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", ")) +
                       QStringLiteral(")"));
    u->InsertSQL().Add(QStringLiteral("VALUES (") + parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
    u->DeleteSQL().Add(QStringLiteral("DELETE FROM ") + tabela + QStringLiteral(" WHERE ") +
                       condicoes.join(QStringLiteral(" AND ")));
    ds->SetUpdateObject(u);
    return u;
}

// The name of a product as the fiscal coupon shows it, with its grade item names.
QString ExpressaoNomeProduto(const QString& pro, const QString& gra, const QString& div, const QString& sub)
{
    // A blank DESECF falls back to DESMAT, and code 0 in CODCOR or CODTAM adds no name. DESMAT
    // "Camisa", a first grade name "Azul", CODTAM 0 and ESPMAT "Lisa" give "Camisa Azul Lisa".
    return QStringLiteral("TRIM(COALESCE(NULLIF(TRIM(%1.DESECF), ''), %1.DESMAT)) || "
                          "CASE WHEN %2.CODCOR <> 0 THEN ' ' || COALESCE(%3.NOMEXT, '') ELSE '' END || "
                          "CASE WHEN %2.CODTAM <> 0 THEN ' ' || COALESCE(%4.NOMEXT, '') ELSE '' END || "
                          "' ' || COALESCE(%1.ESPMAT, '')")
        .arg(pro, gra, div, sub);
}
} // namespace

// The position in this list is the `ordem` that SqlItens takes. A new entry needs its ORDER BY at
// the same position there, and the range test beside it widened.
QStringList OrdensInventario()
{
    return {QStringLiteral("Nome"),
            QStringLiteral("Referência"),
            QStringLiteral("Localização"),
            QStringLiteral("Marca + Produto"),
            QStringLiteral("Dept.+ Produto"),
            QStringLiteral("Classe1 + Produto"),
            QStringLiteral("Classe2 + Produto"),
            QStringLiteral("Classe3 + Produto"),
            QStringLiteral("Classe4 + Produto")};
}

TdmInventario::TdmInventario(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmInventario"));
    // With cache on, posted rows stay in memory until ApplyUpdates. Just the header and the items
    // are opened that way.
    auto nova = [this](const char* nome, bool cache) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->CachedUpdates = cache;
        return q;
    };
    Inventario = nova("Inventario", true);
    // The closing user and the sub-stock are outer joins because a count can have neither; an
    // inner join would hide such a header. The creator is an inner join, so a header whose creator
    // is not in ZV_USU is not found.
    Inventario->SQL().Add(QStringLiteral(
        "SELECT INV.CODFIL, INV.SEQUEN, INV.TITINV, INV.FILCRI, INV.CODCRI, INV.DATCRI, INV.FILENC, INV.CODENC, "
        "INV.DATENC, INV.FLGEST, INV.CODMUL, CRI.APEUSU AS CRIADOR, ENC.APEUSU AS ENCERRADOR, MUL.DESMUL "
        "FROM ZV_INV INV INNER JOIN ZV_USU CRI ON CRI.FILUSU = INV.FILCRI AND CRI.CODUSU = INV.CODCRI "
        "LEFT OUTER JOIN ZV_USU ENC ON ENC.FILUSU = INV.FILENC AND ENC.CODUSU = INV.CODENC "
        "LEFT OUTER JOIN TD_MUL MUL ON MUL.CODTAB = INV.CODMUL "
        "WHERE INV.CODFIL = :CODFIL AND INV.SEQUEN = :SEQUEN"));
    updInventario = NovaAtualizacao(this, "updInventario", Inventario, QStringLiteral("ZV_INV"), kColunasCabecalho,
                                    {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")});
    // A header saved from a window that loaded it before someone else closed or reopened it
    // must not overwrite that state: the row is matched by its state as loaded, too, and a
    // stale save then fails instead of reopening an applied count.
    updInventario->ModifySQL().Add(QStringLiteral(" AND COALESCE(FLGEST, 'A') = COALESCE(:OLD_FLGEST, 'A')"));
    // Gets its SELECT in AbreItens, since the order and the filter are part of the text.
    Itens = nova("Itens", true);
    updItens = NovaAtualizacao(this, "updItens", Itens, QStringLiteral("ZV_IIN"), kColunasItem,
                               {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), QStringLiteral("NUMITE")});
    PreencheItem = nova("PreencheItem", false);
    Coletores = nova("Coletores", false);
    Abertos = nova("Abertos", false);
    Leituras = nova("Leituras", false);
    m_consulta = nova("Consulta", false);
    m_insereLeitura = nova("InsereLeitura", false);
}

TdmInventario::~TdmInventario() = default;

// Returns false when no such count exists; the query is then open but empty.
bool TdmInventario::AbreInventario(const QString& codfil, const QString& sequen)
{
    Inventario->Close();
    Inventario->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    Inventario->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    Inventario->Open();
    return !Inventario->IsEmpty();
}

QString TdmInventario::SqlItens(int ordem, bool semDesativados)
{
    // The count that matters is the first one filled, looking from CONULT back to CONPRI. CONPRI
    // 10, CONSEG 8 and the rest null against QTDEST 12 give DIFERE 8 - 12 = -4. An item with no
    // count is taken as 0, so its DIFERE is minus the whole balance. Aplica repeats this
    // expression in its INSERT, and the two must stay equal for the movements to match what the
    // window shows.
    QString s = QStringLiteral(
        "SELECT IIN.CODFIL, IIN.SEQUEN, IIN.NUMITE, IIN.FILMAT, IIN.CODMAT, IIN.CODCOR, IIN.CODTAM, IIN.QTDEST, "
        "IIN.RESERV, IIN.CONPRI, IIN.CONSEG, IIN.CONTER, IIN.CONQUA, IIN.CONULT, PRO.REFBAS, GRA.REFPRO, "
        "PRO.DESMAT, PRO.ESPMAT, GRA.CUSREP, DIV.NOMEXT AS ITEDIV, SUB.NOMEXT AS ITESUB, DIV.NOMEXT AS NOMITDIV, "
        "SUB.NOMEXT AS NOMITSUB, DDIV.NOMDIV, DSUB.NOMSUB, MED.UNIMED, "
        "CAST(RPAD(COALESCE(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, GRA.LOCALI), ' '), 40, ' ') "
        "AS VARCHAR(40)) AS LOCALI, "
        "COALESCE(IIN.CONULT, IIN.CONQUA, IIN.CONTER, IIN.CONSEG, IIN.CONPRI, 0) - COALESCE(IIN.QTDEST, 0) AS DIFERE, "
        "CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, MAR.DESMAR, DEP.DESDEP, "
        "SaldoEmTransito(IIN.FILMAT, IIN.CODMAT, IIN.CODCOR, IIN.CODTAM, INV.CODMUL, IIN.CODFIL) AS EM_TRANSITO "
        "FROM ZV_IIN IIN INNER JOIN ZV_INV INV ON INV.CODFIL = IIN.CODFIL AND INV.SEQUEN = IIN.SEQUEN "
        "INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT AND GRA.CODCOR = IIN.CODCOR "
        "AND GRA.CODTAM = IIN.CODTAM "
        "INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT "
        // Outer joins: an item whose grade names or unit are missing must still be seen,
        // since applying the count moves its stock all the same.
        "LEFT OUTER JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRA.CODCOR AS VARCHAR(10)) "
        "LEFT OUTER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV "
        "LEFT OUTER JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10)) "
        "LEFT OUTER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB "
        "LEFT OUTER JOIN TD_MED MED ON (MED.UNIMED = PRO.UNIDAD OR CAST(MED.CODTAB AS VARCHAR(6)) = PRO.UNIDAD) "
        "LEFT OUTER JOIN TD_CL1 CL1 ON CL1.CODTAB = PRO.CLASS1 "
        "LEFT OUTER JOIN TD_CL2 CL2 ON CL2.CODTAB = PRO.CLASS2 "
        "LEFT OUTER JOIN TD_CL3 CL3 ON CL3.CODTAB = PRO.CLASS3 "
        "LEFT OUTER JOIN TD_CL4 CL4 ON CL4.CODTAB = PRO.CLASS4 "
        "LEFT OUTER JOIN ZV_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR AND MAR.ITEMAR = PRO.ITEMAR "
        "LEFT OUTER JOIN TD_DEP DEP ON DEP.CODTAB = PRO.DEPART "
        "LEFT OUTER JOIN ZV_SAL SAL ON SAL.CODFIL = :FILIAL AND SAL.FILMAT = IIN.FILMAT AND SAL.CODMAT = IIN.CODMAT "
        "AND SAL.CODCOR = IIN.CODCOR AND SAL.CODTAM = IIN.CODTAM AND SAL.CODMUL = COALESCE(INV.CODMUL, 0) "
        "WHERE IIN.CODFIL = :FILIAL AND IIN.SEQUEN = :SEQUEN ");
    // A null SIGNAT counts as 0 and stays. This affects the list alone: the INSERT in Aplica has
    // no such condition, so items hidden here are posted too.
    if (semDesativados)
        s += QStringLiteral("AND COALESCE(PRO.SIGNAT, 0) >= 0 ");
    static const char* const ordens[] = {"PRO.DESMAT, PRO.ESPMAT, DIV.NOMEXT, SUB.NOMEXT",
                                         "GRA.REFPRO",
                                         "LOCALI",
                                         "MAR.DESMAR, PRO.DESMAT",
                                         "DEP.DESDEP, PRO.DESMAT",
                                         "CL1.CLASS1, PRO.DESMAT",
                                         "CL2.CLASS2, PRO.DESMAT",
                                         "CL3.CLASS3, PRO.DESMAT",
                                         "CL4.CLASS4, PRO.DESMAT"};
    // Keeps the index inside the nine entries; an unknown order falls back to the one by name.
    if (ordem < 0 || ordem > 8)
        ordem = 0;
    // NUMITE comes last to settle ties, so items with equal names keep the same sequence at each
    // opening.
    return s + QStringLiteral("ORDER BY ") + QString::fromLatin1(ordens[ordem]) + QStringLiteral(", IIN.NUMITE");
}

// Rebuilds the text at each call because order and filter cannot be parameters. The parameter
// FILIAL appears twice in it, for the count's branch and for the balance row that gives the
// location.
void TdmInventario::AbreItens(const QString& codfil, const QString& sequen, int ordem, bool semDesativados)
{
    Itens->Close();
    Itens->SQL().Clear();
    Itens->SQL().Add(SqlItens(ordem, semDesativados));
    Itens->ParamByName(QStringLiteral("FILIAL")).SetAsString(codfil);
    Itens->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    Itens->Open();
    // The field settings come after Open, when the result's fields are there to be found by name.
    for (const char* c : {"QTDEST", "RESERV", "CONPRI", "CONSEG", "CONTER", "CONQUA", "CONULT"})
        ConfiguraCampoNumerico(&Itens->FieldByName(QString::fromLatin1(c)), 12, 2, false, 0);
    ConfiguraCampoNumerico(&Itens->FieldByName(QStringLiteral("EM_TRANSITO")), 12, 4, false, 0);
}

// An empty count gives 0. The figure comes from the table, so items still waiting in the cache of
// Itens are not included.
int TdmInventario::MaiorItem(const QString& codfil, const QString& sequen)
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT COALESCE(MAX(NUMITE), 0) AS MAIOR FROM ZV_IIN WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    q->Open();
    const int maior = static_cast<int>(q->FieldByName(QStringLiteral("MAIOR")).AsInteger());
    q->Close();
    return maior;
}

// Drops edits that were not saved: the pending updates of header and items are cancelled before
// closing. The collector, open-count and reading queries are left as they are.
void TdmInventario::FechaTudo()
{
    for (TZQuery* q : {Itens, Inventario, PreencheItem}) {
        if (q->Active()) {
            if (q->CachedUpdates)
                q->CancelUpdates();
            q->Close();
        }
    }
}

bool TdmInventario::AbrePreencheItem(const QString& referencia, const QString& codfil, const QVariant& codmul)
{
    // A null or blank codmul means no choice of sub-stock: the balances of the branch are then
    // summed over its sub-stocks.
    const bool comSubEstoque = codmul.isValid() && !codmul.isNull() && !codmul.toString().trimmed().isEmpty();
    TZQuery* q = PreencheItem;
    q->Close();
    q->SQL().Clear();
    // Sub-stocks holding 5 and 3 give QTDEST 8 when none is chosen and a single figure when one
    // is. The location comes from one ZV_SAL row, fixed by CODMULSAL, so that this join does not
    // multiply the summed rows.
    q->SQL().Add(QStringLiteral(
        "SELECT IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, GRA.CUSREP, IPR.ITEDIV, IPR.ITESUB, IPR.NOMDIV, IPR.NOMSUB, "
        "IPR.ITEDIV AS NOMITDIV, IPR.ITESUB AS NOMITSUB, MED.UNIMED, SLE.CODFIL, SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, "
        "SLE.CODTAM, SLE.TAMORI, SUM(SLE.QTDEST) AS QTDEST, SUM(COALESCE(SLE.RESERV, 0)) AS RESERV, "
        "CAST(RPAD(COALESCE(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, GRA.LOCALI), ' '), 40, ' ') "
        "AS VARCHAR(40)) AS LOCALI, "
        "SUM(SaldoEmTransito(SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.CODTAM, SLE.CODMUL, SLE.CODFIL)) AS EM_TRANSITO "
        "FROM TV_IPR_FAST IPR INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IPR.FILMAT AND GRA.CODMAT = IPR.CODMAT "
        "AND GRA.CODCOR = IPR.CODCOR AND GRA.CODTAM = IPR.CODTAM "
        "LEFT OUTER JOIN TD_MED MED ON (MED.UNIMED = IPR.UNIDAD OR CAST(MED.CODTAB AS VARCHAR(6)) = IPR.UNIDAD) "
        "INNER JOIN TV_SLE SLE ON SLE.FILMAT = IPR.FILMAT AND SLE.CODMAT = IPR.CODMAT AND SLE.CODCOR = IPR.CODCOR "
        "AND SLE.CODTAM = IPR.CODTAM "
        "LEFT OUTER JOIN ZV_SAL SAL ON SAL.CODFIL = :FILIAL AND SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT "
        "AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM AND SAL.CODMUL = :CODMULSAL "
        "WHERE IPR.REFPRO = :REFPRO AND SLE.CODFIL = :FILIAL"));
    if (comSubEstoque)
        q->SQL().Add(QStringLiteral(" AND SLE.CODMUL = :CODMUL"));
    // Columns outside the sums have to be listed here; one added to the SELECT above must be added
    // here as well.
    q->SQL().Add(QStringLiteral(
        " GROUP BY IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, GRA.CUSREP, IPR.ITEDIV, IPR.ITESUB, IPR.NOMDIV, IPR.NOMSUB, "
        "MED.UNIMED, SLE.CODFIL, SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.CODTAM, SLE.TAMORI, SAL.LOCAL1, SAL.LOCAL2, "
        "SAL.LOCAL3, GRA.LOCALI"));
    q->ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    // The branch is the first three characters, so a text such as "001 - Loja" also works.
    q->ParamByName(QStringLiteral("FILIAL")).SetAsString(codfil.left(3));
    // Without a chosen sub-stock the location is read from the row of sub-stock 0. The CODMUL
    // parameter is set just when its condition was added, because otherwise the text has no such
    // parameter.
    q->ParamByName(QStringLiteral("CODMULSAL")).SetAsInteger(comSubEstoque ? codmul.toInt() : 0);
    if (comSubEstoque)
        q->ParamByName(QStringLiteral("CODMUL")).SetAsInteger(codmul.toInt());
    q->Open();
    return !q->IsEmpty();
}

// True when the subdivision of this CODTAM names another item as its balance item. With CODSAL 5,
// CODTAM 7 gives true and CODTAM 5 false. A null CODSAL is replaced by CODTAM itself and so never
// differs.
bool TdmInventario::ControlaEmbalagem(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral(
        "SELECT COUNT(*) AS QTD FROM TV_IPR_FAST GRA "
        "INNER JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10)) "
        "INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB "
        "WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM "
        "AND COALESCE(DSUB.CODSAL, GRA.CODTAM) <> GRA.CODTAM"));
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    q->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    q->Open();
    return q->FieldByName(QStringLiteral("QTD")).AsInteger() > 0;
}

// Looks at the whole product: one ZV_KIT row with whatever CODCOR or CODTAM is enough.
bool TdmInventario::ProdutoKit(const QString& filmat, const QString& codmat)
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT COUNT(*) AS QTD FROM ZV_KIT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q->Open();
    return q->FieldByName(QStringLiteral("QTD")).AsInteger() > 0;
}

// Gives an empty text when the grade item does not exist. The value is copied out before the
// shared query closes.
QString TdmInventario::ReferenciaGrade(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT REFPRO FROM ZV_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR "
                                "AND CODTAM = :CODTAM"));
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    q->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    q->Open();
    const QString r = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("REFPRO")).AsString();
    q->Close();
    return r;
}

// Must run inside an open transaction, as Grava does, since the row lock lasts until that
// transaction ends. Closing the query does not release it.
void TdmInventario::TravaCabecalho()
{
    TZQuery* h = Inventario;
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT FLGEST FROM ZV_INV WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN FOR UPDATE"));
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(h->FieldByName(QStringLiteral("CODFIL")).AsString());
    q->ParamByName(QStringLiteral("SEQUEN")).SetAsString(h->FieldByName(QStringLiteral("SEQUEN")).AsString());
    q->Open();
    const bool existe = !q->IsEmpty();
    const QString atual = existe ? q->FieldByName(QStringLiteral("FLGEST")).AsString().trimmed() : QString();
    q->Close();
    // Compares with the state as loaded and not with the current value, because the window may
    // itself have changed FLGEST before saving; its own change must not look like another user's.
    const QString carregada = h->FieldByName(QStringLiteral("FLGEST")).OldValue().toString().trimmed();
    if (!existe)
        throw TZelvarException(QStringLiteral("Este inventário foi excluído por outro usuário. Nada foi gravado."));
    if (atual != carregada) {
        // A state other than E or C is reported as reopened. Both sides were trimmed, so padding
        // in the column does not count as a change.
        const QString situacao = atual == QLatin1String("E")   ? QStringLiteral("encerrado")
                                 : atual == QLatin1String("C") ? QStringLiteral("cancelado")
                                                               : QStringLiteral("reaberto");
        throw TZelvarException(QStringLiteral("Este inventário foi %1 por outro usuário depois de carregado nesta tela. "
                                              "Nada foi gravado: carregue o inventário novamente.")
                                   .arg(situacao));
    }
}

// Sends header and items in one transaction, so they are saved together or not at all. An
// exception goes on to the caller and skips the steps after the block.
void TdmInventario::Grava()
{
    {
        TTransacaoEscopo t(*m_conexao);
        // Nothing is written into a count another user closed, cancelled or reopened
        // meanwhile; the lock keeps an apply from running between this check and the commit.
        TravaCabecalho();
        Inventario->ApplyUpdates();
        if (Itens->Active())
            Itens->ApplyUpdates();
        t.Commit();
    }
    // The caches are settled after the database commit. If they were settled earlier and the
    // commit failed, the edits would no longer be pending and a second try would send nothing.
    Inventario->CommitUpdates();
    if (Itens->Active())
        Itens->CommitUpdates();
}

void TdmInventario::Aplica(int modoData, bool todos, const QString& filusu, const QString& codusu, const QDateTime& agora)
{
    const QString codfil = Inventario->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString sequen = Inventario->FieldByName(QStringLiteral("SEQUEN")).AsString();
    {
        TTransacaoEscopo t(*m_conexao);
        // The header is locked first: a second user applying the same count waits here and
        // then finds it closed.
        TZQuery* q = m_consulta;
        q->Close();
        q->SQL().Clear();
        q->SQL().Add(QStringLiteral("SELECT FLGEST FROM ZV_INV WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN FOR UPDATE"));
        q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
        q->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
        q->Open();
        // Anything but "A" stops here, before the first write, as does a header that no longer
        // exists.
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("FLGEST")).AsString() != QLatin1String("A"))
            throw Exception(QStringLiteral("O inventário não está mais em aberto."));
        q->Close();
        // Pending counts have to reach ZV_IIN first, because the INSERT below reads them from the
        // table and not from the window.
        if (Itens->Active())
            Itens->ApplyUpdates();

        // Writes one movement per item whose count differs from QTDEST, the balance stored with
        // the item. A count of 8 against 12 with CUSREP 2.50 gives QTDMOV -4, VLRMOV 4 x 2.50 =
        // 10.00 and TIPLAN 4; a surplus gets TIPLAN 1. The quantity keeps its sign while the value
        // is positive. A null CUSREP gives value 0.
        q->SQL().Clear();
        q->SQL().Add(QStringLiteral(
            "INSERT INTO ZV_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, ATU_EM, QTDMOV, VLRMOV, FILUSU, CODUSU, "
            "TIPMOV, SITMOV, DOCUME, TIPLAN, CODMUL) "
            "SELECT X.CODFIL, X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM, "));
        // Fills DATMOV, the sixth column of the list above, so this piece must stay between its
        // neighbours. ATU_EM takes the database clock in both cases.
        q->SQL().Add(modoData == 2 ? QStringLiteral("X.DATCRI, ") : QStringLiteral("AGORA(), "));
        q->SQL().Add(QStringLiteral(
            "AGORA(), X.DIFERE, ABS(X.DIFERE) * COALESCE(X.CUSREP, 0), :FILUSU, :CODUSU, 'A', 'N', :DOCUME, "
            "CASE WHEN X.DIFERE > 0 THEN 1 ELSE 4 END, X.CODMUL "
            "FROM (SELECT IIN.CODFIL, IIN.FILMAT, IIN.CODMAT, IIN.CODCOR, IIN.CODTAM, INV.DATCRI, GRA.CUSREP, "
            "COALESCE(INV.CODMUL, 0) AS CODMUL, "
            "COALESCE(IIN.CONULT, IIN.CONQUA, IIN.CONTER, IIN.CONSEG, IIN.CONPRI, 0) - COALESCE(IIN.QTDEST, 0) AS DIFERE "
            "FROM ZV_IIN IIN INNER JOIN ZV_INV INV ON INV.CODFIL = IIN.CODFIL AND INV.SEQUEN = IIN.SEQUEN "
            "INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT AND GRA.CODCOR = IIN.CODCOR "
            "AND GRA.CODTAM = IIN.CODTAM "
            "WHERE IIN.CODFIL = :CODFIL AND IIN.SEQUEN = :SEQUEN"));
        // One filled count is enough to include the item, and a counted 0 is filled. With QTDEST
        // 12, a count of 0 posts -12, while an item with five null counts is left out.
        if (!todos)
            q->SQL().Add(QStringLiteral(" AND (IIN.CONPRI IS NOT NULL OR IIN.CONSEG IS NOT NULL OR IIN.CONTER IS NOT NULL "
                                        "OR IIN.CONQUA IS NOT NULL OR IIN.CONULT IS NOT NULL)"));
        // Posted in key order, as every save of several balances takes them.
        q->SQL().Add(QStringLiteral(") X WHERE X.DIFERE <> 0 ORDER BY X.CODFIL, X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM"));
        q->ParamByName(QStringLiteral("FILUSU")).SetAsString(filusu);
        q->ParamByName(QStringLiteral("CODUSU")).SetAsString(codusu);
        q->ParamByName(QStringLiteral("DOCUME")).SetAsString(DocumentoInventario(codfil, sequen));
        q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
        q->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
        q->ExecSQL();

        // Read before Edit, while the header still holds its former values. The array is declared
        // ahead of the guard that points to it, so it is still alive when the guard's destructor
        // runs.
        const QVariant antigos[] = {Inventario->FieldByName(QStringLiteral("FLGEST")).Value(),
                                    Inventario->FieldByName(QStringLiteral("FILENC")).Value(),
                                    Inventario->FieldByName(QStringLiteral("CODENC")).Value(),
                                    Inventario->FieldByName(QStringLiteral("DATENC")).Value()};
        // On failure the header goes back to what it was, so no later save closes it.
        struct Restaura {
            TZQuery* h;
            const QVariant* v;
            bool ativo = true;
            ~Restaura()
            {
                // After a successful commit there is nothing to put back.
                if (!ativo)
                    return;
                // The destructor can run while another exception is on its way out, and a second
                // one escaping would end the program. Hence the catch-all.
                try {
                    // A failure between Edit and Post leaves the row half edited; that edit is
                    // cancelled before a new one starts.
                    if (h->State() != TZDataSetState::dsBrowse)
                        h->Cancel();
                    h->Edit();
                    const char* campos[] = {"FLGEST", "FILENC", "CODENC", "DATENC"};
                    for (int i = 0; i < 4; ++i)
                        h->FieldByName(QString::fromLatin1(campos[i])).SetValue(v[i]);
                    h->Post();
                } catch (...) {
                }
            }
        } restaura{Inventario, antigos};
        // The closing is an ordinary edit of the cached header, sent through updInventario like
        // one from the window. It shares the transaction with the movements, so a count is not
        // closed without them nor posted while staying open.
        Inventario->Edit();
        Inventario->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("E"));
        Inventario->FieldByName(QStringLiteral("FILENC")).SetAsString(filusu);
        Inventario->FieldByName(QStringLiteral("CODENC")).SetAsString(codusu);
        Inventario->FieldByName(QStringLiteral("DATENC")).SetAsDateTime(agora);
        Inventario->Post();
        Inventario->ApplyUpdates();
        t.Commit();
        // Switched off after Commit, so a failing commit also brings the old header values back.
        restaura.ativo = false;
    }
    // As in Grava, the caches are settled once the transaction has gone through.
    Inventario->CommitUpdates();
    if (Itens->Active())
        Itens->CommitUpdates();
}

QString TdmInventario::SqlAbertos(const QString& condicao, int limite)
{
    QString s;
    // condicao comes in two shapes. Text with "FROM DUAL" is a SELECT giving FILMAT, CODMAT,
    // CODCOR and CODTAM, and is used as a table of keys. Other text is a condition on the alias
    // iin, the items of the count at hand. In both cases it becomes part of the statement, so it
    // must be valid SQL.
    if (!condicao.contains(QStringLiteral("FROM DUAL"), Qt::CaseInsensitive)) {
        // Joins ZV_IIN to itself: iin is the item asked about and atu the same product in another
        // count. Comparing branch plus number keeps a count from reporting itself.
        s = QStringLiteral(
                "SELECT aINV.CODFIL || aINV.SEQUEN AS INVENTARIO, ") +
            ExpressaoNomeProduto(QStringLiteral("PRO"), QStringLiteral("GRA"), QStringLiteral("DIV"), QStringLiteral("SUB")) +
            QStringLiteral(
                " AS PRODUTO, GRA.REFPRO AS REFERENCIA "
                "FROM ZV_IIN iin INNER JOIN ZV_IIN atu ON atu.FILMAT = iin.FILMAT AND atu.CODMAT = iin.CODMAT "
                "AND atu.CODCOR = iin.CODCOR AND atu.CODTAM = iin.CODTAM "
                "INNER JOIN ZV_INV aINV ON aINV.CODFIL = atu.CODFIL AND aINV.SEQUEN = atu.SEQUEN "
                "INNER JOIN ZV_GRA GRA ON GRA.FILMAT = iin.FILMAT AND GRA.CODMAT = iin.CODMAT "
                "AND GRA.CODCOR = iin.CODCOR AND GRA.CODTAM = iin.CODTAM "
                "INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT "
                "LEFT OUTER JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRA.CODCOR AS VARCHAR(10)) "
                "LEFT OUTER JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10)) "
                "WHERE aINV.CODFIL = :FILIAL AND aINV.FLGEST = 'A' "
                "AND iin.CODFIL || iin.SEQUEN <> atu.CODFIL || atu.SEQUEN AND (") +
            condicao + QStringLiteral(")");
    } else {
        // The keys do not come from a count here, so no count is excluded. The three columns match
        // the other form in name and order, which the ORDER BY and the readers of the result
        // depend on.
        s = QStringLiteral(
                "SELECT INV.CODFIL || INV.SEQUEN AS INVENTARIO, IPR.NOMPRO AS PRODUTO, IPR.REFPRO AS REFERENCIA "
                "FROM (") +
            condicao +
            QStringLiteral(
                ") CHV INNER JOIN ZV_IIN IIN ON IIN.FILMAT = CHV.FILMAT AND IIN.CODMAT = CHV.CODMAT "
                "AND IIN.CODCOR = CHV.CODCOR AND IIN.CODTAM = CHV.CODTAM "
                "INNER JOIN ZV_INV INV ON INV.CODFIL = IIN.CODFIL AND INV.SEQUEN = IIN.SEQUEN "
                "INNER JOIN TV_IPR IPR ON IPR.FILMAT = IIN.FILMAT AND IPR.CODMAT = IIN.CODMAT "
                "AND IPR.CODCOR = IIN.CODCOR AND IPR.CODTAM = IIN.CODTAM "
                "WHERE INV.CODFIL = :FILIAL AND INV.FLGEST = 'A'");
    }
    // Sorts by position, by count and then reference, because the expressions behind the columns
    // differ between the two forms.
    s += QStringLiteral(" ORDER BY 1, 3");
    // A limit of 0 or less returns the full list.
    if (limite > 0) {
        // Ordered inside, limited outside: Oracle numbers the rows before it orders them.
        QString clausula;
        MontaLimiteLinhas(limite, 'T', clausula);
        // WHERE 1 = 1 gives the row clause a condition to follow.
        s = QStringLiteral("SELECT * FROM (") + s + QStringLiteral(") LISTA WHERE 1 = 1") + clausula;
    }
    return s;
}

// Both forms of the statement contain FILIAL, so it can be set without knowing which one was
// built.
void TdmInventario::ConsultaAbertos(const QString& condicao, const QString& codfil, int limite)
{
    Abertos->Close();
    Abertos->SQL().Clear();
    Abertos->SQL().Add(SqlAbertos(condicao, limite));
    Abertos->ParamByName(QStringLiteral("FILIAL")).SetAsString(codfil);
    Abertos->Open();
}

void TdmInventario::AbreColetores()
{
    Coletores->Close();
    Coletores->SQL().Clear();
    Coletores->SQL().Add(QStringLiteral(
        "SELECT CODTAB, NOMCOL, COLATI, DELIMI, INIREF, FIMREF, INIQTD, FIMQTD, COLREF, COLQTD, HEADER, FOOTER, "
        "SEPDEC, QTDDEC, ZERESQ FROM TD_COL ORDER BY NOMCOL"));
    Coletores->Open();
}

// Reads the row Coletores stands on, so AbreColetores must have run and the wanted layout must be
// the current row.
TLayoutColetor TdmInventario::LayoutAtual() const
{
    TLayoutColetor l;
    TZQuery* q = Coletores;
    auto inteiro = [q](const char* c) { return static_cast<int>(q->FieldByName(QString::fromLatin1(c)).AsInteger()); };
    auto texto = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c)).AsString(); };
    l.codigo = inteiro("CODTAB");
    l.nome = texto("NOMCOL");
    l.delimitador = inteiro("DELIMI");
    l.iniRef = inteiro("INIREF");
    l.fimRef = inteiro("FIMREF");
    l.iniQtd = inteiro("INIQTD");
    l.fimQtd = inteiro("FIMQTD");
    l.colRef = inteiro("COLREF");
    l.colQtd = inteiro("COLQTD");
    l.cabecalho = FlagLayoutVerdadeira(texto("HEADER"));
    l.rodape = FlagLayoutVerdadeira(texto("FOOTER"));
    // Just the first character counts as the decimal separator; a blank column leaves it empty.
    l.sepDec = texto("SEPDEC").left(1);
    l.qtdDec = inteiro("QTDDEC");
    l.zerosEsquerda = FlagLayoutVerdadeira(texto("ZERESQ"));
    return l;
}

void TdmInventario::InsereLeitura(const QString& referencia, const QString& codfil, const QString& quantidade,
                                  bool zerosEsquerda)
{
    TZQuery* q = m_insereLeitura;
    // Called once per reading, so the statement is rebuilt only when the zero handling differs
    // from the last call. m_modoInsercao records which text the query holds and must change
    // together with it.
    if (m_modoInsercao != (zerosEsquerda ? 1 : 0)) {
        q->SQL().Clear();
        // The two texts differ in how the reference is stored, through REFERENCIA() or merely
        // trimmed, and in the ZERESQ flag. Both stamp the row with the session id by which the
        // other reading methods find it.
        q->SQL().Add(zerosEsquerda
                         ? QStringLiteral("INSERT INTO TW_IIN ( USERID, REFPRO, CODFIL, CONULT, ZERESQ ) VALUES "
                                          "( USERENV('SESSIONID'), REFERENCIA(CAST(:REFPRO AS VARCHAR(40))), :CODFIL, "
                                          ":CONULT, 'T' )")
                         : QStringLiteral("INSERT INTO TW_IIN ( USERID, REFPRO, CODFIL, CONULT, ZERESQ ) VALUES "
                                          "( USERENV('SESSIONID'), TRIM(CAST(:REFPRO AS VARCHAR(40))), :CODFIL, "
                                          ":CONULT, 'F' )"));
        m_modoInsercao = zerosEsquerda ? 1 : 0;
    }
    bool ok = false;
    const double valor = quantidade.trimmed().toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Quantidade inválida: \"%1\"").arg(quantidade));
    q->ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia.trimmed());
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q->ParamByName(QStringLiteral("CONULT")).SetAsFloat(valor);
    q->ExecSQL();
}

// Products are matched through REFGRA and not through the REFPRO that was inserted. Readings
// without a match are kept by the outer join with ACHOU 'F', and since 'F' sorts before 'T' they
// come first.
void TdmInventario::AbreLeituras()
{
    Leituras->Close();
    Leituras->SQL().Clear();
    Leituras->SQL().Add(QStringLiteral("SELECT TW.USERID, TW.CODFIL, TW.REFPRO, TW.CONULT, TW.ZERESQ, TW.REFGRA, ") +
                        ExpressaoNomeProduto(QStringLiteral("PRO"), QStringLiteral("GRA"), QStringLiteral("DIV"),
                                             QStringLiteral("SUB")) +
                        QStringLiteral(
                            " AS NOMPRO, CASE WHEN GRA.REFPRO IS NULL THEN 'F' ELSE 'T' END AS ACHOU "
                            "FROM TW_IIN TW LEFT OUTER JOIN ZV_GRA GRA ON GRA.REFPRO = TW.REFGRA "
                            "LEFT OUTER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT "
                            "LEFT OUTER JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRA.CODCOR AS VARCHAR(10)) "
                            "LEFT OUTER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV "
                            "LEFT OUTER JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10)) "
                            "LEFT OUTER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB "
                            "WHERE TW.USERID = USERENV('SESSIONID') ORDER BY ACHOU, TW.REFPRO"));
    Leituras->Open();
}

// Replaces CONULT in the whole count: readings of 3, 4 and 5 for one item give 12. An item without
// readings gets null, since SUM over no rows is null, and loses the CONULT it had; its difference
// then falls back to the earlier counts. The table is written directly, so an open Itens shows the
// old values until AbreItens runs again.
void TdmInventario::AtualizaContagens(const QString& codfil, const QString& sequen)
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral(
        "UPDATE ZV_IIN SET CONULT = (SELECT SUM(TW.CONULT) FROM TW_IIN TW INNER JOIN ZV_GRA GRA ON GRA.REFPRO = TW.REFGRA "
        "WHERE TW.USERID = USERENV('SESSIONID') AND GRA.FILMAT = ZV_IIN.FILMAT AND GRA.CODMAT = ZV_IIN.CODMAT "
        "AND GRA.CODCOR = ZV_IIN.CODCOR AND GRA.CODTAM = ZV_IIN.CODTAM) "
        "WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    q->ExecSQL();
}

// Limited to this session's rows, so a load running on another connection keeps its readings. The
// same filter means that inserting, listing, summing and clearing must happen on one connection.
// Readings left from an earlier load would be added to the next one unless cleared first.
void TdmInventario::LimpaLeituras()
{
    m_conexao->ExecSQL(QStringLiteral("DELETE FROM TW_IIN WHERE USERID = USERENV('SESSIONID')"));
}

// Counts unmatched readings as well, since it does not look at the product tables.
int TdmInventario::ContaLeituras()
{
    return m_conexao->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TW_IIN WHERE USERID = USERENV('SESSIONID')"))
        .toInt();
}

// An empty text means that no export query is set for reference 'REF' in the configured layout;
// callers should test for it before running the export.
QString TdmInventario::ObtemSqlExportacao()
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT OUT.SQLOUT FROM ZV_OUT OUT INNER JOIN ZV_CFG CFG ON OUT.CODEXP = CFG.CODEXP_COLETOR "
                                "WHERE OUT.CODTAB = 'REF'"));
    q->Open();
    const QString sql = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("SQLOUT")).AsString();
    q->Close();
    return sql;
}

QStringList TdmInventario::ExecutaExportacao(const QString& sql)
{
    // The configured command is the suite's own query, run as it stands.
    TZQuery q(m_conexao);
    // With the check off, a colon inside the configured text, as in a time format, is not taken
    // for a parameter.
    q.ParamCheck = false;
    q.SQL().Add(sql);
    q.Open();
    QStringList linhas;
    // Only the first column is read, one line per row in the query's own order. A query with more
    // columns must join them itself.
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.Fields(0).AsString();
    return linhas;
}
