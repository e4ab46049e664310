/*
 * Keeps one bank's own codes for portfolios, document kinds, remittance, return and currency next
 * to the program's codes, in five editable grids. CarregaBanco fills each grid from a domain table
 * (TD_) left-joined to the bank's table (ZV_), so codes the bank has not set show up too. Edits,
 * typed or set by the Padrao methods, stay in the grids' cached updates until Grava writes them in
 * one transaction through GravaTabela. CarregaBanco has to run before the grids can be edited, and
 * loading another bank drops what was not saved.
 */
#include "ZVDCONFCOBESC.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"

TdmConfigCobEsc* dmConfigCobEsc = nullptr;

// Creates the shared module on the first call and returns the same one afterwards. It has no
// owner; its destructor resets the pointer, so a call after a delete builds a new module instead
// of returning a dangling one.
TdmConfigCobEsc* CriaDmConfigCobEsc()
{
    if (!dmConfigCobEsc)
        dmConfigCobEsc = new TdmConfigCobEsc();
    return dmConfigCobEsc;
}

// Runs during static initialisation and only registers the factory. The QObject passed to the
// lambda is ignored, so the module does not become its child.
static TRegistraCriacaoInicial s_registro(300, "dmConfigCobEsc", [](QObject*) -> QObject* { return CriaDmConfigCobEsc(); });

// Pairs of program code and acronym that PadraoEspecie applies. The numbers have gaps (12 is
// followed by 16), so an entry is found by its code, not by its position. The list is built once
// and the reference stays valid between calls.
const QList<TEspeciePadrao>& EspeciesPadraoCobEsc()
{
    static const QList<TEspeciePadrao> especies = {
        {1, "CH"},  {2, "DM"},  {3, "DMI"}, {4, "DS"},  {5, "DSI"}, {6, "DR"},  {7, "LC"},  {8, "NCC"}, {9, "NCE"},
        {10, "NCI"}, {11, "NCR"}, {12, "NP"}, {16, "NS"}, {17, "RC"}, {18, "FAT"}, {19, "ND"}, {20, "AP"}, {21, "ME"},
    };
    return especies;
}

namespace {

TZQuery* NovaConsulta(TZConnection* conexao, QObject* dono, const char* nome)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}

// With CachedUpdates on, a Post stays in memory. That is what lets Grava write the grids together
// and FechaTudo throw the edits away.
TZQuery* NovaGrade(TZConnection* conexao, QObject* dono, const char* nome)
{
    TZQuery* q = NovaConsulta(conexao, dono, nome);
    q->CachedUpdates = true;
    return q;
}

// The Carteira grid: every portfolio of the domain with the bank's row; unset flags read with
// their defaults.
void MontaCarteira(TZQuery* q)
{
    TSqlAdd sql(q, true);
    // A portfolio without a row for this bank still carries the bank and its code, so both key
    // columns are filled when GravaTabela has to insert the row.
    sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(CCB.CODBCO, CAST(:BANCO AS VARCHAR(3))) AS CODBCO,"));
    sql.AdicionaLinha(QStringLiteral("       COALESCE(CCB.CODCCB, DCCB.CODTAB) AS CODCCB,"));
    // The alias has seven characters on purpose: ColunasGravadas takes only six-character names,
    // so display columns such as DTIPCCB and DDESCCB stay out of the UPDATE and INSERT. A new
    // display column must not have six characters, and a new stored one must.
    sql.AdicionaLinha(QStringLiteral("       CAST(CASE DCCB.TIPCCB WHEN 'P' THEN 'Próprio' WHEN 'T' THEN 'Terceiros' END AS VARCHAR(10)) AS DTIPCCB,"));
    sql.AdicionaLinha(QStringLiteral("       DCCB.DESCCB AS DDESCCB, CCB.CARBCO, CCB.DESCCB, CCB.CARCCB, CCB.FRMCAD, CCB.TIPDOC,"));
    // These defaults become real values once the row is saved, since GravaTabela writes every
    // six-character column of a changed row, not just the edited ones.
    sql.AdicionaLinha(QStringLiteral("       CCB.EMIBLQ, CCB.CODCRB, CCB.DTRBLQ, COALESCE(CCB.PREDES, 'F') AS PREDES,"));
    sql.AdicionaLinha(QStringLiteral("       COALESCE(CCB.ENVNOS, 'T') AS ENVNOS, CCB.LOCPAG, COALESCE(CCB.GERSGR, 'T') AS GERSGR,"));
    sql.AdicionaLinha(QStringLiteral("       COALESCE(CCB.DEDTAX, 'F') AS DEDTAX"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_CCB DCCB"));
    // The bank is tested in the ON clause; in a WHERE it would remove the portfolios that have no
    // row for this bank.
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_CCB CCB ON CCB.CODCCB = DCCB.CODTAB AND CCB.CODBCO = :BANCO"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY DCCB.DESCCB"));
    sql.AplicaSql();
}

void MontaEspecie(TZQuery* q)
{
    TSqlAdd sql(q, true);
    sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(ECB.CODBCO, CAST(:BANCO AS VARCHAR(3))) AS CODBCO,"));
    sql.AdicionaLinha(QStringLiteral("       COALESCE(ECB.CODECB, DECB.CODTAB) AS CODECB, DECB.DESECB AS DDESECB,"));
    sql.AdicionaLinha(QStringLiteral("       ECB.ECBBCO, ECB.DESECB, ECB.SIGECB"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_ECB DECB"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_ECB ECB ON ECB.CODECB = DECB.CODTAB AND ECB.CODBCO = :BANCO"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY DECB.DESECB"));
    sql.AplicaSql();
}

// Besides the bank's row, this joins the descriptions of the codes kept in INSTR1, INSTR2, ECBVEN
// and CCBVEN. The descriptions end in 1 or 2 and have seven characters, so they are not saved;
// AtualizaCodigoRemessa turns an edited description back into its code.
void MontaRemessa(TZQuery* q)
{
    TSqlAdd sql(q, true);
    sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(REM.CODBCO, CAST(:BANCO AS VARCHAR(3))) AS CODBCO,"));
    sql.AdicionaLinha(QStringLiteral("       COALESCE(REM.CODREM, DREM.CODTAB) AS CODREM, DREM.DESREM AS DDESREM,"));
    sql.AdicionaLinha(QStringLiteral("       REM.OCOBCO, REM.DESREM, REM.INSTR1, REM.INSTR2,"));
    sql.AdicionaLinha(QStringLiteral("       INS1.DESINS AS DESINS1, INS2.DESINS AS DESINS2, REM.ECBVEN, REM.CCBVEN,"));
    sql.AdicionaLinha(QStringLiteral("       ECB.DESECB AS DESECB1, CCB.DESCCB AS DESCCB1"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_REM DREM"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_REM REM ON REM.CODREM = DREM.CODTAB AND REM.CODBCO = :BANCO"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_INS INS1 ON INS1.CODTAB = REM.INSTR1"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_INS INS2 ON INS2.CODTAB = REM.INSTR2"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_ECB ECB ON ECB.CODTAB = REM.ECBVEN"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_CCB CCB ON CCB.CODTAB = REM.CCBVEN"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY DREM.DESREM"));
    sql.AplicaSql();
}

void MontaRetorno(TZQuery* q)
{
    TSqlAdd sql(q, true);
    sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(RET.CODBCO, CAST(:BANCO AS VARCHAR(3))) AS CODBCO,"));
    sql.AdicionaLinha(QStringLiteral("       COALESCE(RET.CODRET, DRET.CODTAB) AS CODRET, DRET.DESRET AS DDESRET,"));
    sql.AdicionaLinha(QStringLiteral("       RET.RETBCO, RET.DESRET"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_RET DRET"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_RET RET ON RET.CODRET = DRET.CODTAB AND RET.CODBCO = :BANCO"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY DRET.DESRET"));
    sql.AplicaSql();
}

void MontaMoeda(TZQuery* q)
{
    TSqlAdd sql(q, true);
    sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(MOE.CODBCO, CAST(:BANCO AS VARCHAR(3))) AS CODBCO,"));
    sql.AdicionaLinha(QStringLiteral("       COALESCE(MOE.CODMOE, DMOE.CODTAB) AS CODMOE, DMOE.DESMOE AS DDESMOE,"));
    sql.AdicionaLinha(QStringLiteral("       MOE.MOEBCO, MOE.DESMOE"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_MOE DMOE"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_MOE MOE ON MOE.CODMOE = DMOE.CODTAB AND MOE.CODBCO = :BANCO"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY DMOE.DESMOE"));
    sql.AplicaSql();
}

void AbreParaBanco(TZQuery* q, const QString& banco)
{
    q->ParamByName(QStringLiteral("BANCO")).SetAsString(banco);
    q->Open();
}

// The per-bank table's columns of a grid: the names of exactly six characters, in column order.
QStringList ColunasGravadas(TZQuery* grade)
{
    // For the portfolio grid this keeps CODBCO, CODCCB or CARBCO and drops DTIPCCB. The upper-case
    // names are used both as column names and in the parameter names, such as V_CARBCO.
    QStringList colunas;
    for (const QString& nome : grade->NomesCamposDados())
        if (nome.size() == 6)
            colunas << nome.toUpper();
    return colunas;
}

} // namespace

TdmConfigCobEsc::TdmConfigCobEsc(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmConfigCobEsc"));
    DimCarteira = NovaGrade(m_conexao, this, "DimCarteira");
    DimEspecie = NovaGrade(m_conexao, this, "DimEspecie");
    DimRemessa = NovaGrade(m_conexao, this, "DimRemessa");
    DimRetorno = NovaGrade(m_conexao, this, "DimRetorno");
    DimMoeda = NovaGrade(m_conexao, this, "DimMoeda");
    DimInstr1 = NovaConsulta(m_conexao, this, "DimInstr1");
    DimInstr2 = NovaConsulta(m_conexao, this, "DimInstr2");
    ECBVenda = NovaConsulta(m_conexao, this, "ECBVenda");
    ECBVenda->SQL().Assign({QStringLiteral("SELECT CODTAB, DESECB FROM TD_ECB ORDER BY DESECB")});
    CCBVenda = NovaConsulta(m_conexao, this, "CCBVenda");
    CCBVenda->SQL().Assign({QStringLiteral("SELECT CODTAB, DESCCB FROM TD_CCB ORDER BY DESCCB")});
    CarteirasBanco = NovaConsulta(m_conexao, this, "CarteirasBanco");
    CarteirasBanco->SQL().Assign({QStringLiteral("SELECT CODTAB, DESCRB FROM ZV_CRB WHERE CODBCO = :BANCO ORDER BY DESCRB")});
    // Has no fixed text: GravaTabela gives it a count and then an UPDATE or INSERT for each
    // changed row.
    DimGrava = NovaConsulta(m_conexao, this, "DimGrava");
}

TdmConfigCobEsc::~TdmConfigCobEsc()
{
    // A module made directly with its own owner or connection is not the shared one, and
    // destroying it must leave the shared pointer alone.
    if (dmConfigCobEsc == this)
        dmConfigCobEsc = nullptr;
}

TZConnection* TdmConfigCobEsc::Conexao() const
{
    return m_conexao ? m_conexao : ConexaoPadrao();
}

QList<TZQuery*> TdmConfigCobEsc::Grades() const
{
    return {DimCarteira, DimEspecie, DimRemessa, DimRetorno, DimMoeda};
}

// Same order as Grades, because Grava pairs the two lists by index. Each tag gives both the table
// and its code column: "CCB" stands for ZV_CCB and CODCCB. A new grid needs an entry at the same
// position in both lists.
QStringList TdmConfigCobEsc::Tags()
{
    return {QStringLiteral("CCB"), QStringLiteral("ECB"), QStringLiteral("REM"), QStringLiteral("RET"), QStringLiteral("MOE")};
}

void TdmConfigCobEsc::FechaTudo()
{
    for (TZQuery* q : {DimCarteira, DimEspecie, DimRemessa, DimRetorno, DimMoeda, DimInstr1, DimInstr2, ECBVenda, CCBVenda,
                       CarteirasBanco, DimGrava}) {
        // Unsaved edits are dropped here without a question; a caller that wants to keep them
        // checks TemAlteracoes and calls Grava first.
        if (q->Active() && q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
}

bool TdmConfigCobEsc::CarregaBanco(const QString& banco)
{
    FechaTudo();
    ECBVenda->Open();
    CCBVenda->Open();
    for (TZQuery* q : {DimInstr1, DimInstr2}) {
        q->SQL().Assign({QStringLiteral("SELECT * FROM TD_INS ORDER BY DESINS ")});
        q->Open();
    }
    MontaCarteira(DimCarteira);
    AbreParaBanco(DimCarteira, banco);
    // The query starts from TD_CCB, so it is empty when that domain table has no rows, not when
    // the bank has none of its own. On false the other four grids stay closed, while the lookups
    // opened above remain open.
    if (DimCarteira->IsEmpty()) {
        DimCarteira->Close();
        return false;
    }
    AbreParaBanco(CarteirasBanco, banco);
    MontaEspecie(DimEspecie);
    MontaRemessa(DimRemessa);
    MontaRetorno(DimRetorno);
    MontaMoeda(DimMoeda);
    for (TZQuery* q : {DimEspecie, DimRemessa, DimRetorno, DimMoeda})
        AbreParaBanco(q, banco);
    return true;
}

// Counts a row still being typed as a change, because before its Post it is not yet among the
// pending updates.
bool TdmConfigCobEsc::TemAlteracoes() const
{
    for (TZQuery* q : Grades())
        if (q->Active() && (q->UpdatesPending() || q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert))
            return true;
    return false;
}

void TdmConfigCobEsc::Grava()
{
    // Posts the row being edited so that it joins the cached updates; GravaTabela walks those
    // records and would otherwise miss the last typing.
    for (TZQuery* q : Grades())
        if (q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert))
            q->Post();
    TTransacaoEscopo transacao(Conexao());
    const QStringList tags = Tags();
    const QList<TZQuery*> grades = Grades();
    for (int i = 0; i < grades.size(); ++i)
        if (grades[i]->Active())
            GravaTabela(grades[i], tags[i]);
    transacao.Commit();
    // The pending marks are cleared only after the database commit. If a statement raises an
    // error, this loop is not reached and the edits are still pending for another try.
    for (TZQuery* q : grades)
        if (q->Active())
            q->CommitUpdates();
}

// Writes the changed rows of one grid, choosing UPDATE or INSERT by counting the row in the bank's
// table. The grid's own status cannot decide this: a code shown only through the left join counts
// as modified when edited, yet has no row to update.
void TdmConfigCobEsc::GravaTabela(TZQuery* grade, const QString& tag)
{
    const QStringList colunas = ColunasGravadas(grade);
    const QString tabela = QStringLiteral("ZV_") + tag;
    // Both keys bound; the program code is compared as a number, the type of the per-bank
    // tables' code columns (a quoted text would be cast the same way).
    const QString condicao = QStringLiteral(" WHERE CODBCO = CAST(:K_CODBCO AS VARCHAR(3)) AND COD%1 = CAST(:K_CODIGO AS NUMERIC)").arg(tag);
    TTiposRegistro tipos(*grade, rtModified | rtInserted);
    grade->PercorreRegistros([&](TZUpdateStatus) {
        const QVariant banco = grade->FieldByName(QStringLiteral("CODBCO")).Value();
        const QVariant codigo = grade->FieldByName(QStringLiteral("COD") + tag).AsString();
        DimGrava->Close();
        DimGrava->SQL().Assign({QStringLiteral(" SELECT COUNT(*) AS CONTA FROM ") + tabela + condicao});
        DimGrava->ParamByName(QStringLiteral("K_CODBCO")).SetValue(banco);
        DimGrava->ParamByName(QStringLiteral("K_CODIGO")).SetValue(codigo);
        DimGrava->Open();
        const bool existe = DimGrava->FieldByName(QStringLiteral("CONTA")).AsInteger() != 0;
        DimGrava->Close();
        QStringList partes;
        // For CARBCO this gives "CARBCO = :V_CARBCO" in an UPDATE and ":V_CARBCO" in an INSERT.
        // The V_ and K_ prefixes keep the new values apart from the key values, since CODBCO
        // appears in both the SET list and the condition.
        for (const QString& c : colunas)
            partes << (existe ? c + QStringLiteral(" = :V_") + c : QStringLiteral(":V_") + c);
        if (existe)
            DimGrava->SQL().Assign({QStringLiteral(" UPDATE ") + tabela + QStringLiteral(" SET ") + partes.join(QStringLiteral(", ")) + condicao});
        else
            DimGrava->SQL().Assign({QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" ( ") + colunas.join(QStringLiteral(", ")) +
                                    QStringLiteral(" )  VALUES (") + partes.join(QStringLiteral(", ")) + QStringLiteral(")")});
        for (const QString& c : colunas) {
            const TZField& f = grade->FieldByName(c);
            const QString texto = f.IsNull() ? QString() : f.AsString();
            // The column's text; an empty text is written as NULL.
            DimGrava->ParamByName(QStringLiteral("V_") + c).SetValue(texto.isEmpty() ? QVariant() : QVariant(texto));
        }
        // The INSERT has no condition, so the K_ parameters exist only in the UPDATE.
        if (existe) {
            DimGrava->ParamByName(QStringLiteral("K_CODBCO")).SetValue(banco);
            DimGrava->ParamByName(QStringLiteral("K_CODIGO")).SetValue(codigo);
        }
        DimGrava->ExecSQL();
    });
}

// Fills campoBanco with the program's own number on each row whose code is in codigos, replacing
// what was there; other rows stay untouched. A document kind with code "02" becomes 2, is found at
// index 1, and gets "2" in ECBBCO and "DM" in SIGECB. When siglas is given it must run parallel to
// codigos. The changes are only cached until Grava.
void TdmConfigCobEsc::PadraoCodigos(TZQuery* grade, const QString& campoCodigo, const QString& campoBanco,
                                    const QList<int>& codigos, const QStringList& siglas)
{
    if (!grade->Active())
        return;
    grade->DisableControls();
    const TZBookmark marca = grade->GetBookmark();
    for (grade->First(); !grade->Eof(); grade->Next()) {
        bool ok = false;
        // toInt gives 0 for an empty or non-numeric text, so ok decides whether the code is looked
        // up at all.
        const int codigo = grade->FieldByName(campoCodigo).AsString().trimmed().toInt(&ok);
        const int i = ok ? codigos.indexOf(codigo) : -1;
        if (i < 0)
            continue;
        grade->Edit();
        grade->FieldByName(campoBanco).SetAsString(QString::number(codigo));
        if (!siglas.isEmpty())
            grade->FieldByName(QStringLiteral("SIGECB")).SetAsString(siglas[i]);
        grade->Post();
    }
    // Returns to the row the user was on, after the loop has moved the cursor to the end with the
    // controls disabled.
    grade->GotoBookmark(marca);
    grade->EnableControls();
}

void TdmConfigCobEsc::PadraoEspecie()
{
    QList<int> codigos;
    QStringList siglas;
    for (const TEspeciePadrao& e : EspeciesPadraoCobEsc()) {
        codigos << e.codigo;
        siglas << QString::fromLatin1(e.sigla);
    }
    PadraoCodigos(DimEspecie, QStringLiteral("CODECB"), QStringLiteral("ECBBCO"), codigos, siglas);
}

// Codes outside the list, such as 3 or 8, keep whatever the bank's column already holds.
void TdmConfigCobEsc::PadraoRemessa()
{
    PadraoCodigos(DimRemessa, QStringLiteral("CODREM"), QStringLiteral("OCOBCO"), {1, 2, 4, 5, 6, 7, 9});
}

void TdmConfigCobEsc::PadraoRetorno()
{
    PadraoCodigos(DimRetorno, QStringLiteral("CODRET"), QStringLiteral("RETBCO"),
                  {2, 3, 4, 5, 6, 9, 11, 12, 13, 14, 15, 17, 19, 20, 23, 25, 26, 27, 28, 30});
}

// Called with the name of a description column of the remittance grid, it finds the description's
// text in the matching lookup and stores that row's CODTAB in the code column. A name outside the
// table below, compared without regard to case, changes nothing.
void TdmConfigCobEsc::AtualizaCodigoRemessa(const QString& campoDescricao)
{
    struct Ligacao {
        const char* descricao;
        TZQuery* lookup;
        const char* campoLookup;
        const char* codigo;
    };
    const Ligacao ligacoes[] = {
        {"DESINS1", DimInstr1, "DESINS", "INSTR1"},
        {"DESINS2", DimInstr2, "DESINS", "INSTR2"},
        {"DESCCB1", CCBVenda, "DESCCB", "CCBVEN"},
        {"DESECB1", ECBVenda, "DESECB", "ECBVEN"},
    };
    for (const Ligacao& l : ligacoes) {
        if (campoDescricao.compare(QLatin1String(l.descricao), Qt::CaseInsensitive) != 0)
            continue;
        // Without lookup rows the text cannot be checked, so the stored code is kept rather than
        // cleared.
        if (!l.lookup->Active() || l.lookup->IsEmpty())
            return;
        const QString texto = DimRemessa->FieldByName(QString::fromLatin1(l.descricao)).AsString();
        // A row already in edit or insert state is left as it is; only a browsing row has to be
        // opened before its code can change.
        if (DimRemessa->State() == TZDataSetState::dsBrowse)
            DimRemessa->Edit();
        TZField& codigo = DimRemessa->FieldByName(QString::fromLatin1(l.codigo));
        // An emptied or unknown description clears the code, which GravaTabela then writes as
        // NULL, so the old code does not survive under a different text.
        if (texto.trimmed().isEmpty() || !l.lookup->Locate(QString::fromLatin1(l.campoLookup), texto))
            codigo.Clear();
        else
            codigo.SetValue(l.lookup->FieldByName(QStringLiteral("CODTAB")).Value());
        return;
    }
}
