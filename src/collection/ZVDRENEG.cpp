/*
 * Prepares the renegotiation of a customer's open instalments. CarregaCliente opens the sales,
 * MarcaVenda flags one and reloads the instalments through a filter that reads those flags, and
 * the sums taken from them feed each plan's terms. The plan rows double as a work area: PlanoAtual
 * copies a row into a struct, an edit changes the struct, and GravaPlanoAtual puts it back before
 * the preview is rebuilt. CarregaCliente has to come first, because FilCli and CodCli are bound
 * each time a customer query opens.
 */
#include "ZVDRENEG.h"

#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QDateTime>

// Set by CriaDmRenegocia and cleared by the destructor of the instance it points to.
Tdmrenegocia* dmRenegocia = nullptr;

// Creates the module on the first call and hands out the same ownerless instance afterwards.
Tdmrenegocia* CriaDmRenegocia()
{
    if (!dmRenegocia)
        dmRenegocia = new Tdmrenegocia();
    return dmRenegocia;
}

static TRegistraCriacaoInicial s_registro(300, "dmrenegocia", [](QObject*) -> QObject* { return CriaDmRenegocia(); });

namespace {

QString N(const char* s) { return QString::fromUtf8(s); }

// Null parts count as empty text, because one null would turn the whole concatenation into null.
// NUMECF 12, CODSER A and NUMNOT 345 give "12 / A - 345". The query using it must name ZV_VEN as
// VEN.
const char* const Documento = "COALESCE(VEN.NUMECF,'') || ' / ' || COALESCE(VEN.CODSER,'') || ' - ' || "
                              "COALESCE(VEN.NUMNOT,'') AS DOCUME";
// Left without a column alias so that SqlParcelas can wrap it in COALESCE. Despite the alias JUROS
// given there, the module treats the result as the instalment's updated value: its sum is
// SomaAtualizada.
const char* const Juros = "CalcRecAtu(REC.CODFIL,REC.SEQUEN,REC.NUMPAR,REC.SUBPAR,0, TRUNC(AGORA()))";
const char* const Operacao = "OperacaoCaixa('REC',rec.codfil,rec.sequen,rec.numpar,rec.subpar) as OPEREC";

// The instalments of the customer's sales that may be renegotiated, for qrParcelas and
// qrRenegocia (with the extra columns of the latter).
QStringList SqlParcelas(bool renegocia)
{
    QStringList l{N("SELECT REC.CODFIL, ") + N(Documento) + N(", REC.NUMPAR, REC.DATVEN, REC.VLRPAR,")};
    // The renegotiation query turns a null updated value into 0, since the column is summed and
    // used as a weight. VLRBASE starts equal to VLRPAR and is overwritten by RateiaValorBase. The
    // columns that UpdRenegocia writes are selected here as well.
    if (renegocia)
        l << N("COALESCE(") + N(Juros) + N(",0) AS JUROS, REC.VLRPAR AS VLRBASE, REC.PAGAME, REC.FILUSU, REC.CODUSU,")
          << N("REC.RENEGO, REC.FILREN, REC.SEQREN,");
    else
        l << N(Juros) + N(" AS JUROS,");
    // Open instalments with neither SEQCHE nor CARTAO qualify. The EXISTS of qrVendas repeats
    // these conditions, so a listed sale has at least one instalment here; change both together.
    l << N("REC.SEQUEN, REC.SUBPAR, REC.FLGEST, ") + N(Operacao)
      << N("FROM ZV_REC REC INNER JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN")
      << N("WHERE VEN.FILCLI = :FILCLI") << N("AND VEN.CODCLI = :CODCLI") << N("AND REC.FLGEST = 'A'")
      << N("AND REC.SEQCHE IS NULL") << N("AND REC.CARTAO IS NULL")
      << N("ORDER BY VEN.CODFIL, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, REC.DATVEN");
    return l;
}

// Used for the SELECT and for the INSERT of the new sale, so the two cannot drift apart.
const QStringList ColunasVenda{
    "CODFIL", "FILCLI", "CODCLI", "CODSER", "NUMNOT", "DATHOR", "FLGEST", "VLRNOT", "OUTTAX", "DESCON", "VLRLIQ",
    "FILUSU", "CODUSU", "OBSERV", "SIGNAT", "TIPNOT", "CODCTR", "FILCTA", "SEQCTA", "TIPCTA", "FLGTIP", "CODPGT",
    "CODVEN", "FILPGT", "FILPRE", "FILVEN", "NUMECF", "CODNAT", "CODPRE", "COMSOB", "AUTENT", "CONSFI", "EMIDES",
    "EXPORT", "FINANC", "TRIBUT", "UFLOJA", "CODDEV", "IMPRIM", "AVISTA", "CNT_RO", "TITAVU", "LANVEN", "SEQUEN",
    "CODAVU", "DUMMY", "FILCOB", "ENDCOB", "FILENT", "ENDENT", "FILFAT", "ENDFAT"};

// The columns of a new instalment, shared by the SELECT and the INSERT in the same way.
const QStringList ColunasApos{"CODFIL", "SEQUEN", "DATVEN", "NUMPAR", "SUBPAR", "CODMOE",
                              "SIGNAT", "FLGEST", "NUMECF", "PORTAD", "RENORI", "VLRPAR"};

// Names each parameter after its column: table T with columns A and B gives "INSERT INTO T (A, B)
// VALUES (:A, :B)".
QString Insercao(const QString& tabela, const QStringList& colunas)
{
    QStringList p;
    for (const QString& c : colunas)
        p << QLatin1Char(':') + c;
    return N("INSERT INTO ") + tabela + N(" (") + colunas.join(N(", ")) + N(") VALUES (") + p.join(N(", ")) + N(")");
}

// FieldByName is not const, hence the cast. These three helpers just read, which lets const
// methods such as PlanoAtual use them.
QString Texto(const TZQuery* q, const char* campo) { return const_cast<TZQuery*>(q)->FieldByName(N(campo)).AsString(); }
Currency Valor(const TZQuery* q, const char* campo) { return const_cast<TZQuery*>(q)->FieldByName(N(campo)).AsCurrency(); }
int Inteiro(const TZQuery* q, const char* campo) { return int(const_cast<TZQuery*>(q)->FieldByName(N(campo)).AsInteger()); }

// The two setters expect the query to be in edit mode already; GravaPlanoAtual and RateiaValorBase
// see to that.
void Define(TZQuery* q, const char* campo, const QVariant& v) { q->FieldByName(N(campo)).SetValue(v); }
void DefineValor(TZQuery* q, const char* campo, Currency v) { q->FieldByName(N(campo)).SetAsCurrency(v); }

// Returns zero for a closed query, which is how the sums go back to zero when no sale is marked.
// Rows are read by index, without moving the current one.
Currency Soma(TZQuery* q, const char* campo)
{
    Currency s;
    if (!q->Active())
        return s;
    const int c = q->IndiceCampo(N(campo));
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        s += CurrencyDeVariant(q->ValorLinha(i, c));
    return s;
}

} // namespace

// ------------------------------------------------------------------ construction

Tdmrenegocia::Tdmrenegocia(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmrenegocia"));
    // Comes first: it creates qrVendas, which the filter set up by CriaRenegocia reads.
    CriaConsultas();
    CriaRenegocia();
    CriaPlanos();
    CriaApos();
    CriaVenApos();
}

Tdmrenegocia::~Tdmrenegocia()
{
    // Cleared only by the shared instance, so a module built separately can be destroyed without
    // affecting it.
    if (dmRenegocia == this)
        dmRenegocia = nullptr;
}

// The constructor's connection has priority over the default one.
TZConnection* Tdmrenegocia::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void Tdmrenegocia::CriaConsultas()
{
    const auto consulta = [this](const char* nome, const QStringList& sql) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = N(nome);
        q->SQL().Assign(sql);
        return q;
    };
    qrClientes = consulta("qrClientes", {N("SELECT DISTINCT NOMCLI, ULTNOM FROM ZV_CLI"), N("WHERE FILCLI = :FILCLI"),
                                         N("AND CODCLI = :CODCLI")});
    // EXISTS instead of a join keeps one row per sale, however many open instalments it has.
    qrVendas = consulta(
        "qrVendas",
        {N("SELECT VEN.CODFIL, ") + N(Documento) + N(","),
         N("VEN.CODCLI, VEN.FILCLI, VEN.SEQUEN, VEN.DATHOR, VEN.VLRLIQ,"),
         N("VEN.FILCOB, VEN.ENDCOB, VEN.FILENT, VEN.ENDENT, VEN.FILFAT, VEN.ENDFAT"), N("FROM ZV_VEN VEN"),
         N("WHERE VEN.FILCLI = :FILCLI"), N("AND VEN.CODCLI = :CODCLI"), N("AND VEN.FLGEST = 'A'"),
         N("AND EXISTS (SELECT 1 FROM ZV_REC REC WHERE REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"),
         N("            AND REC.FLGEST = 'A' AND REC.SEQCHE IS NULL AND REC.CARTAO IS NULL)"),
         N("ORDER BY VEN.CODFIL, VEN.SEQUEN")});
    // The RENEG and PERCENTUAL columns added below change on screen without any database update.
    qrVendas->CachedUpdates = true;
    qrVendas->KeyFields = N("CODFIL;SEQUEN");
    // The mark and the share of each sale live in memory only.
    qrVendas->AdicionaCampoMemoria(N("RENEG"), QMetaType::QString, N("F"), 1);
    // Starts at zero and is filled by CalculaPercentualVenda.
    qrVendas->AdicionaCampoMemoria(N("PERCENTUAL"), QMetaType::Double, Currency().ParaVariant());
    qrParcelas = consulta("qrParcelas", SqlParcelas(false));
    // The outer join keeps an item whose product is not found in TV_IPR_FAST, with an empty name.
    // A null SITMOV counts as a blank, so such an item is listed too.
    qrItens = consulta(
        "qrItens",
        {N("SELECT IVE.CODFIL, ") + N(Documento) + N(", IVE.QTDMOV,"),
         N("TRIM(COALESCE(IPR.DESMAT,'') || ' ' || COALESCE(IPR.ESPMAT,'')) AS NOMPRO, IVE.VLRMOV, IVE.SEQUEN"),
         N("FROM ZV_IVE IVE INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"),
         N("LEFT OUTER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"),
         N("     AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM"), N("WHERE VEN.FILCLI = :FILCLI"),
         N("AND VEN.CODCLI = :CODCLI"), N("AND VEN.FLGEST = 'A'"), N("AND COALESCE(IVE.SITMOV,' ') <> 'C'"),
         N("ORDER BY IVE.CODFIL, IVE.SEQUEN")});
    qrGeral = consulta("qrGeral", {});
    // Returns a row when the branch already has a sale with this number and series.
    qr_ProxVen = consulta("qr_ProxVen", {N("SELECT NUMNOT FROM ZV_VEN"), N("WHERE CODFIL = :CODFIL"),
                                         N("AND NUMNOT = :NUMNOT"), N("AND CODSER = :CODSER")});
}

void Tdmrenegocia::CriaRenegocia()
{
    qrRenegocia = new TZQuery(m_conexao, this);
    qrRenegocia->Name = N("qrRenegocia");
    qrRenegocia->SQL().Assign(SqlParcelas(true));
    qrRenegocia->CachedUpdates = true;
    qrRenegocia->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    // Keeps an instalment when its sale is marked 'T' in qrVendas, looked up by branch and
    // sequence. The result depends on another dataset, so a changed mark has no effect here until
    // the filter runs again.
    qrRenegocia->OnFilterRecord = [this](TZQuery& q) {
        const QVariant fil = q.FieldByName(N("CODFIL")).Value(), seq = q.FieldByName(N("SEQUEN")).Value();
        const int cf = qrVendas->IndiceCampo(N("CODFIL")), cs = qrVendas->IndiceCampo(N("SEQUEN")),
                  cr = qrVendas->IndiceCampo(N("RENEG"));
        for (int i = 0, n = qrVendas->RecordCount(); i < n; ++i)
            if (qrVendas->ValorLinha(i, cr).toString() == QLatin1String("T") && qrVendas->ValorLinha(i, cf) == fil
                && qrVendas->ValorLinha(i, cs) == seq)
                return true;
        return false;
    };
    UpdRenegocia = new TZELVARUpdateSQL(this);
    // Closes an instalment only while it is still open as it was read, with the value it was
    // read with: one paid, cancelled, renegotiated or adjusted by another user meanwhile makes
    // the save fail instead of being taken over.
    UpdRenegocia->ModifySQL().Assign(
        {N("UPDATE ZV_REC SET PAGAME = :PAGAME, FILUSU = :FILUSU, CODUSU = :CODUSU, FLGEST = :FLGEST,"),
         N("       RENEGO = :RENEGO, FILREN = :FILREN, SEQREN = :SEQREN"),
         N(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMPAR = :OLD_NUMPAR AND SUBPAR = :OLD_SUBPAR"),
         N("   AND FLGEST = :OLD_FLGEST AND VLRPAR = :OLD_VLRPAR AND SEQCHE IS NULL AND CARTAO IS NULL")});
    qrRenegocia->SetUpdateObject(UpdRenegocia);
}

void Tdmrenegocia::CriaPlanos()
{
    qrPlanos = new TZQuery(m_conexao, this);
    qrPlanos->Name = N("qrPlanos");
    qrPlanos->CachedUpdates = true;
    qrPlanos->KeyFields = N("FILPGT;CODPGT");
    // Constants cast to a type give each plan row its own work columns (dates, quantity, amounts
    // and their OLD_ copies), which GravaPlanoAtual fills in. TAXDES starts from DE1IDE. A plan
    // with a null RENSOB is left out, since the base of its calculation could not be chosen.
    qrPlanos->SQL().Assign(
        {N("SELECT FILPGT, CODPGT, APEPGT, DESPGT, RENSOB, DESJUR, JURREN, PRIIDE, PRIMIN, PRIMAX, ENTVLR,"),
         N("PARIDE, PARMIN, PARMAX, PRAIDE, PRAMIN, PRAMAX, DE1IDE, DE1MIN, DE1MAX, JURTOT, PERIOD, CODCOB,"),
         N("ATU_EM, PREINF, NIVUSU, FLGESP, FLGJUR, ABAMIN, ABAMAX, VLRMIN, VLRMAX, DATMIN, DATMAX, ATRMAX, MEDMAX,"),
         N("ACRDIA, CARMAX, PERCOM, PERENT, FORMUL, COMSOB, PZOMIN, PZOMAX, PZOIDE, NROMES, PARVEN, DESANT, DIAANT,"),
         N("CLASS1, CLASS2, CLASS3, CLASS4, DATPRE, SIGNAT,"),
         N("AGORA() AS DATPRI, AGORA() AS DATSEG, CAST(0 AS NUMERIC(5)) AS QTDPAR,"),
         N("CAST(0 AS NUMERIC(15,4)) AS VLRPAR, CAST(0 AS NUMERIC(15,4)) AS VLRENT, CAST(0 AS NUMERIC(15,4)) AS VLRDES,"),
         N("CAST(DE1IDE AS NUMERIC(15,4)) AS TAXDES, CAST(0 AS NUMERIC(15,4)) AS VLRBASE,"),
         N("CAST(0 AS NUMERIC(5)) AS OLD_QTDPAR, CAST(0 AS NUMERIC(15,4)) AS OLD_VLRPAR,"),
         N("CAST(0 AS NUMERIC(15,4)) AS OLD_VLRENT, CAST(0 AS NUMERIC(15,4)) AS OLD_VLRDES,"),
         N("CAST(0 AS NUMERIC(15,4)) AS VLRTOT, CAST(0 AS NUMERIC(15,4)) AS VLRTOTJUROS,"),
         N("CAST(DE1IDE AS NUMERIC(15,4)) AS OLD_TAXDES"), N("FROM ZV_PLA"), N("WHERE COALESCE(SIGNAT,0) >= 0"),
         N("AND APLICA IN (0, 2, 3)"), N("AND RENEGO = 'T'"), N("AND RENSOB IS NOT NULL"), N("ORDER BY APEPGT")});
}

void Tdmrenegocia::CriaApos()
{
    qrApos = new TZQuery(m_conexao, this);
    qrApos->Name = N("qrApos");
    qrApos->CachedUpdates = true;
    // The impossible condition opens the query empty but with its columns, ready to take rows in
    // memory. DOCUME is added outside ColunasApos, so it can be shown without entering the INSERT.
    qrApos->SQL().Assign({N("SELECT ") + ColunasApos.join(N(", ")) + N(", CAST(NULL AS VARCHAR(30)) AS DOCUME"),
                          N("FROM ZV_REC"), N("WHERE 1 = 0")});
    UpdApos = new TZELVARUpdateSQL(this);
    UpdApos->InsertSQL().Assign({Insercao(N("ZV_REC"), ColunasApos)});
    qrApos->SetUpdateObject(UpdApos);
}

void Tdmrenegocia::CriaVenApos()
{
    qr_VenApos = new TZQuery(m_conexao, this);
    qr_VenApos->Name = N("qr_VenApos");
    qr_VenApos->CachedUpdates = true;
    // Same arrangement for the new sale: an empty result with the column layout, and DOCUME kept
    // out of the INSERT.
    qr_VenApos->SQL().Assign({N("SELECT ") + ColunasVenda.join(N(", ")) + N(", CAST(NULL AS VARCHAR(30)) AS DOCUME"),
                              N("FROM ZV_VEN"), N("WHERE 1 = 0")});
    up_VenApos = new TZELVARUpdateSQL(this);
    up_VenApos->InsertSQL().Assign({Insercao(N("ZV_VEN"), ColunasVenda)});
    qr_VenApos->SetUpdateObject(up_VenApos);
}

// ------------------------------------------------------------------ customer and marking

void Tdmrenegocia::AbreCliente(TZQuery* q)
{
    // Reopens a query for the current customer. The query must have the parameters FILCLI and
    // CODCLI.
    q->Close();
    q->ParamByName(N("FILCLI")).SetAsString(FilCli);
    q->ParamByName(N("CODCLI")).SetAsString(CodCli);
    q->Open();
}

// Returns false when the customer has no sale with instalments to renegotiate. In that case the
// instalments and items are not opened.
bool Tdmrenegocia::CarregaCliente(const QString& filcli, const QString& codcli)
{
    FilCli = filcli;
    CodCli = codcli;
    AbreCliente(qrClientes);
    // A filter left from earlier use must not hide sales, or the emptiness test below would be
    // wrong.
    qrVendas->SetFiltered(false);
    AbreCliente(qrVendas);
    if (qrVendas->IsEmpty())
        return false;
    for (const char* c : {"VLRLIQ", "PERCENTUAL"})
        ConfiguraCampoNumerico(&qrVendas->FieldByName(N(c)), 12, 2, false, 0);
    AbreCliente(qrParcelas);
    for (const char* c : {"VLRPAR", "JUROS"})
        ConfiguraCampoNumerico(&qrParcelas->FieldByName(N(c)), 12, 2, false, 0);
    AbreCliente(qrItens);
    ConfiguraCampoNumerico(&qrItens->FieldByName(N("VLRMOV")), 12, 4, false, 0);
    // These hold the previous customer's instalments, plans and preview. They open again when a
    // sale is marked.
    qrRenegocia->Close();
    qrPlanos->Close();
    FechaPrevia();
    return true;
}

void Tdmrenegocia::FechaPrevia()
{
    // Pending inserts are dropped before closing, so a discarded preview leaves no rows waiting to
    // be written.
    qrApos->CancelUpdates();
    qrApos->Close();
    qr_VenApos->CancelUpdates();
    qr_VenApos->Close();
}

void Tdmrenegocia::Limpa()
{
    Total = Currency();
    FilPgtEscolhido.clear();
    CodPgtEscolhido.clear();
    // A full reset: no plan is chosen, no Total is held and the datasets are closed.
    ResetaPlanos = true;
    // qrVendas is last, after qrRenegocia, because the filter of the latter reads its rows.
    for (TZQuery* q : {qrPlanos, qrItens, qrParcelas, qrRenegocia, qrApos, qr_VenApos, qrClientes, qrVendas}) {
        // A row still being edited or inserted is cancelled first, and the cached changes after
        // it.
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
        q->SetFiltered(false);
        q->Close();
    }
    SomaOriginal = SomaAtualizada = SomaBase = Currency();
}

// Counts the sales marked 'T'; zero when the list is closed. MarcaVenda and
// FiltraParcelasRenegociar use it to tell whether there is anything to calculate.
int Tdmrenegocia::QuantidadeMarcadas() const
{
    if (!qrVendas->Active())
        return 0;
    const int c = qrVendas->IndiceCampo(N("RENEG"));
    int n = 0;
    for (int i = 0, t = qrVendas->RecordCount(); i < t; ++i)
        n += qrVendas->ValorLinha(i, c).toString() == QLatin1String("T") ? 1 : 0;
    return n;
}

void Tdmrenegocia::FiltraParcelasRenegociar()
{
    // Without marks the query is closed, and the sums, taken over a closed query, become zero.
    if (QuantidadeMarcadas() == 0) {
        qrRenegocia->CancelUpdates();
        qrRenegocia->Close();
        AtualizaSomas();
        return;
    }
    // The instalments are read again at every change of marks, which also discards the VLRBASE
    // shares of the earlier selection.
    qrRenegocia->CancelUpdates();
    AbreCliente(qrRenegocia);
    for (const char* c : {"VLRPAR", "JUROS", "VLRBASE"})
        ConfiguraCampoNumerico(&qrRenegocia->FieldByName(N(c)), 12, 2, false, 0);
    qrRenegocia->SetFiltered(true);
    // The marks live in qrVendas, so the filter is run again explicitly before the sums are taken.
    qrRenegocia->Refiltra();
    AtualizaSomas();
}

void Tdmrenegocia::AtualizaSomas()
{
    // Has to follow any change to the rows of qrRenegocia, because the plans are calculated from
    // these sums and not from the rows.
    SomaOriginal = Soma(qrRenegocia, "VLRPAR");
    SomaAtualizada = Soma(qrRenegocia, "JUROS");
    SomaBase = Soma(qrRenegocia, "VLRBASE");
}

// Gives each marked sale its share of the marked net value: 300.00 and 100.00 give 75 and 25.
// Shares are rounded to 4 places one by one, so three equal sales get 33.3333 each and add up to
// 99.9999.
void Tdmrenegocia::CalculaPercentualVenda()
{
    const int cr = qrVendas->IndiceCampo(N("RENEG")), cl = qrVendas->IndiceCampo(N("VLRLIQ")),
              cp = qrVendas->IndiceCampo(N("PERCENTUAL"));
    Currency soma;
    for (int i = 0, n = qrVendas->RecordCount(); i < n; ++i)
        if (qrVendas->ValorLinha(i, cr).toString() == QLatin1String("T"))
            soma += CurrencyDeVariant(qrVendas->ValorLinha(i, cl));
    for (int i = 0, n = qrVendas->RecordCount(); i < n; ++i) {
        // Stays zero for an unmarked sale, and writing it clears a share from before. The test on
        // `soma` also prevents a division by zero.
        Currency pct;
        if (soma > Currency() && qrVendas->ValorLinha(i, cr).toString() == QLatin1String("T"))
            pct = (TFracaoRenegocia::De(CurrencyDeVariant(qrVendas->ValorLinha(i, cl))) * TFracaoRenegocia::Inteiro(100)
                   / TFracaoRenegocia::De(soma))
                      .Arredonda(4);
        qrVendas->DefineValorMemoria(i, cp, pct.ParaVariant());
    }
}

// Marks or unmarks the current sale and recalculates what depends on it, in this order:
// instalments and sums, plans, shares of the base value, percentages, preview. Returns false when
// marked sales exist but no plan is available.
bool Tdmrenegocia::MarcaVenda(bool marcada)
{
    // RecNo counts from 1, the rows of the memory column from 0.
    qrVendas->DefineValorMemoria(qrVendas->RecNo() - 1, qrVendas->IndiceCampo(N("RENEG")), marcada ? N("T") : N("F"));
    const TZBookmark venda = qrVendas->GetBookmark();
    FiltraParcelasRenegociar();
    if (QuantidadeMarcadas() > 0) {
        // Must come after the filter, since the plans use its sums, and before RateiaValorBase,
        // which reads VLRBASE from a plan row.
        if (!InicializaPlanos())
            return false;
        RateiaValorBase();
    }
    // The percentages do not enter the plan calculation, so a failure here is reported and the
    // marking goes on.
    try {
        CalculaPercentualVenda();
    } catch (const Exception&) {
        MostraMensagem(N("Erro em TfrmRenegocia.CalculaPercentualVenda!"), N("Erro"), 0);
    }
    qrVendas->GotoBookmark(venda);
    // With nothing left to renegotiate, the preview of the earlier selection is dropped; this
    // still counts as success.
    if (!qrRenegocia->Active() || qrRenegocia->IsEmpty()) {
        FechaPrevia();
        return true;
    }
    // InicializaPlanos has reopened the plans, so the user's choice is located again. If it is no
    // longer among them, the first plan is used.
    if (!FilPgtEscolhido.isEmpty() && LocalizaPlano(FilPgtEscolhido, CodPgtEscolhido))
        MontaSituacaoApos();
    else if (TemPlanos()) {
        qrPlanos->First();
        MontaSituacaoApos();
    }
    return true;
}

// ------------------------------------------------------------------ plans

bool Tdmrenegocia::TemPlanos() const { return qrPlanos->Active() && !qrPlanos->IsEmpty(); }

// On success the plan found becomes the current row, which is what PlanoAtual and
// MontaSituacaoApos then work on.
bool Tdmrenegocia::LocalizaPlano(const QString& filpgt, const QString& codpgt)
{
    return qrPlanos->Active() && qrPlanos->Locate(QStringList{N("FILPGT"), N("CODPGT")}, QVariantList{filpgt, codpgt});
}

// Copies the current row into a struct. Changing the copy has no effect on the dataset until
// GravaPlanoAtual is called, and qrPlanos must be open on a row.
TPlanoRenegocia Tdmrenegocia::PlanoAtual() const
{
    const TZQuery* q = qrPlanos;
    TPlanoRenegocia p;
    p.FILPGT = Texto(q, "FILPGT");
    p.CODPGT = Texto(q, "CODPGT");
    p.APEPGT = Texto(q, "APEPGT");
    p.DESPGT = Texto(q, "DESPGT");
    p.RENSOB = Texto(q, "RENSOB").trimmed();
    p.DESJUR = Valor(q, "DESJUR");
    p.JURREN = Valor(q, "JURREN");
    p.PRIIDE = Valor(q, "PRIIDE");
    p.PRIMIN = Valor(q, "PRIMIN");
    p.PRIMAX = Valor(q, "PRIMAX");
    p.ENTVLR = Texto(q, "ENTVLR") == QLatin1String("T");
    p.PARIDE = Inteiro(q, "PARIDE");
    p.PARMIN = Inteiro(q, "PARMIN");
    p.PARMAX = Inteiro(q, "PARMAX");
    p.PRAIDE = Inteiro(q, "PRAIDE");
    p.PRAMIN = Inteiro(q, "PRAMIN");
    p.PRAMAX = Inteiro(q, "PRAMAX");
    p.DE1IDE = Valor(q, "DE1IDE");
    p.DE1MIN = Valor(q, "DE1MIN");
    p.DE1MAX = Valor(q, "DE1MAX");
    p.JURTOT = Texto(q, "JURTOT") == QLatin1String("T");
    p.PERIOD = Inteiro(q, "PERIOD");
    // A null leaves the struct's default in place instead of storing a converted number.
    if (!const_cast<TZQuery*>(q)->FieldByName(N("CODCOB")).IsNull())
        p.CODCOB = const_cast<TZQuery*>(q)->FieldByName(N("CODCOB")).AsInteger();
    p.QTDPAR = Inteiro(q, "QTDPAR");
    p.VLRPAR = Valor(q, "VLRPAR");
    p.VLRENT = Valor(q, "VLRENT");
    p.VLRDES = Valor(q, "VLRDES");
    p.TAXDES = Valor(q, "TAXDES");
    p.VLRBASE = Valor(q, "VLRBASE");
    p.DATPRI = const_cast<TZQuery*>(q)->FieldByName(N("DATPRI")).AsDate();
    p.DATSEG = const_cast<TZQuery*>(q)->FieldByName(N("DATSEG")).AsDate();
    p.OLD_QTDPAR = Inteiro(q, "OLD_QTDPAR");
    p.OLD_VLRPAR = Valor(q, "OLD_VLRPAR");
    p.OLD_VLRENT = Valor(q, "OLD_VLRENT");
    p.OLD_VLRDES = Valor(q, "OLD_VLRDES");
    return p;
}

// Writes back just the work columns; the plan's own limits and rates are not touched. The change
// stays in the cached dataset.
void Tdmrenegocia::GravaPlanoAtual(const TPlanoRenegocia& p)
{
    TZQuery* q = qrPlanos;
    // A row the user is already editing is not put into edit mode a second time.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    Define(q, "QTDPAR", p.QTDPAR);
    DefineValor(q, "VLRPAR", p.VLRPAR);
    DefineValor(q, "VLRENT", p.VLRENT);
    DefineValor(q, "VLRDES", p.VLRDES);
    DefineValor(q, "TAXDES", p.TAXDES);
    DefineValor(q, "VLRBASE", p.VLRBASE);
    // An invalid date is stored as null, a valid one with the time at midnight.
    Define(q, "DATPRI", p.DATPRI.isValid() ? QVariant(QDateTime(p.DATPRI, QTime(0, 0))) : QVariant());
    Define(q, "DATSEG", p.DATSEG.isValid() ? QVariant(QDateTime(p.DATSEG, QTime(0, 0))) : QVariant());
    Define(q, "OLD_QTDPAR", p.OLD_QTDPAR);
    DefineValor(q, "OLD_VLRPAR", p.OLD_VLRPAR);
    DefineValor(q, "OLD_VLRENT", p.OLD_VLRENT);
    DefineValor(q, "OLD_VLRDES", p.OLD_VLRDES);
    q->Post();
}

// The value that discounts are calculated on. A plan over the original value derives it from the
// sums; for the others it is SomaBase, the total of the shares RateiaValorBase has distributed.
Currency Tdmrenegocia::BasePlanoAtual() const
{
    const TPlanoRenegocia p = PlanoAtual();
    return p.SobreOriginal() ? ValorBasePlano(p, SomaOriginal, SomaAtualizada) : SomaBase;
}

// Reopens the plans and calculates each one's terms for the current sums, discarding earlier edits
// and the Total. Returns false when there is no plan. AtualizaSomas must have run before.
bool Tdmrenegocia::InicializaPlanos()
{
    qrPlanos->CancelUpdates();
    qrPlanos->Close();
    qrPlanos->Open();
    if (qrPlanos->IsEmpty())
        return false;
    for (const char* c : {"VLRENT", "VLRPAR", "TAXDES", "VLRDES"})
        ConfiguraCampoNumerico(&qrPlanos->FieldByName(N(c)), 12, 4, false, 0);
    // The server's date, so a wrong workstation clock does not affect the due dates. It is kept
    // for the check in SaiPrimeiroVencimento.
    Hoje = ObtemDataHoraServidor().date();
    Total = Currency();
    for (qrPlanos->First(); !qrPlanos->Eof(); qrPlanos->Next()) {
        TPlanoRenegocia p = PlanoAtual();
        const Currency v = ValorBasePlano(p, SomaOriginal, SomaAtualizada);
        // Plans over the original value keep the 0 from the query, and BasePlanoAtual does not use
        // VLRBASE for them.
        if (!p.SobreOriginal())
            p.VLRBASE = v;
        p.TAXDES = p.DE1IDE;
        // The first date set by the computation moves the second one with it.
        if (CalculaCondicoesPlano(p, v, true, Hoje))
            AjustaSegundoVencimento(p, true, p.DATPRI);
        // Called once the terms are complete and before the row is written, so the OLD_ columns
        // are saved together with the terms they belong to.
        p.GuardaAntigos();
        GravaPlanoAtual(p);
    }
    // Leaves the first plan current. RateiaValorBase uses it when no plan has been chosen.
    qrPlanos->First();
    return true;
}

// Spreads the plan's base value over the instalments in proportion to their updated values. With a
// base of 100.00 and three equal instalments the shares are 33.3333, 33.3333 and 33.3334.
void Tdmrenegocia::RateiaValorBase()
{
    if (!qrRenegocia->Active())
        return;
    // The base is read from the current plan row, so the chosen plan is made current first.
    if (!FilPgtEscolhido.isEmpty())
        LocalizaPlano(FilPgtEscolhido, CodPgtEscolhido);
    const Currency base = Valor(qrPlanos, "VLRBASE");
    const TZBookmark marca = qrRenegocia->GetBookmark();
    qrRenegocia->DisableControls();
    // Each share rounded to 4 places; the last row takes what the rounding left, so the
    // base sum is the plan's base value.
    Currency resto = base;
    // Must equal the number of rows the loop visits, because the row that reaches this count takes
    // the remainder.
    const int linhas = qrRenegocia->RecordCount();
    int linha = 0;
    for (qrRenegocia->First(); !qrRenegocia->Eof(); qrRenegocia->Next()) {
        // Stays zero when the updated sum is zero, which avoids the division; the remainder is
        // then not assigned to any row.
        Currency parte;
        if (SomaAtualizada != Currency())
            parte = ++linha == linhas ? resto
                                      : (TFracaoRenegocia::De(base) * TFracaoRenegocia::De(Valor(qrRenegocia, "JUROS"))
                                         / TFracaoRenegocia::De(SomaAtualizada))
                                            .Arredonda(4);
        resto -= parte;
        qrRenegocia->Edit();
        DefineValor(qrRenegocia, "VLRBASE", parte);
        qrRenegocia->Post();
    }
    qrRenegocia->GotoBookmark(marca);
    qrRenegocia->EnableControls();
    // SomaBase now reflects the new shares, and BasePlanoAtual relies on it.
    AtualizaSomas();
}

// `linha` counts from 0, and a row outside the list is ignored.
void Tdmrenegocia::EscolhePlano(int linha)
{
    if (!TemPlanos() || linha < 0 || linha >= qrPlanos->RecordCount())
        return;
    qrPlanos->SetRecNo(linha + 1);
    // Taken from the chosen plan's terms. Later edits of the entry, quantity or instalment work on
    // this Total.
    Total = PlanoAtual().Total();
    ResetaPlanos = true;
    // Plans over the original value do not use the shares, so these are redone for the other
    // plans, and only after the preview was built.
    if (MontaSituacaoApos() && !PlanoAtual().SobreOriginal())
        RateiaValorBase();
}

// ------------------------------------------------------------------ edits

TEdicaoRenegocia Tdmrenegocia::Conclui(const TPlanoRenegocia& p, TEdicaoRenegocia r, bool reconstroi)
{
    // `p` is a reference, and the edit passed as the second argument has finished before this body
    // runs, so the row receives `p` as the edit left it. Taking `p` by value could copy it before
    // the edit.
    GravaPlanoAtual(p);
    if (reconstroi) {
        // False marks a rebuild that follows an edit; EscolhePlano sets it to true for a newly
        // chosen plan.
        ResetaPlanos = false;
        MontaSituacaoApos();
    }
    return r;
}

// The typed amount goes into the copy first and the edit is then judged against the current Total,
// which stays as it is. The leading :: is needed: without it the name would resolve to this
// method.
TEdicaoRenegocia Tdmrenegocia::EditaEntrada(Currency valor, const TDialogoRenegocia& d)
{
    TPlanoRenegocia p = PlanoAtual();
    p.VLRENT = valor;
    return Conclui(p, ::EditaEntrada(p, Total, d));
}

// Same path as EditaEntrada, with the number of instalments as the typed value.
TEdicaoRenegocia Tdmrenegocia::EditaQuantidade(int quantidade, const TDialogoRenegocia& d)
{
    TPlanoRenegocia p = PlanoAtual();
    p.QTDPAR = quantidade;
    return Conclui(p, ::EditaQuantidadeParcelas(p, Total, d));
}

// Same path again, with the instalment amount as the typed value.
TEdicaoRenegocia Tdmrenegocia::EditaParcela(Currency valor, const TDialogoRenegocia& d)
{
    TPlanoRenegocia p = PlanoAtual();
    p.VLRPAR = valor;
    return Conclui(p, ::EditaValorParcela(p, Total, d));
}

TEdicaoRenegocia Tdmrenegocia::EditaDesconto(Currency valor, const TDialogoRenegocia& d, QString& erro)
{
    TPlanoRenegocia p = PlanoAtual();
    p.VLRDES = valor;
    // A discount is measured against the base and not against the Total, which already contains
    // the effect of the previous one. The result is kept in a variable because the Total is read
    // from `p` after the edit.
    const TEdicaoRenegocia r = ::EditaValorDesconto(p, BasePlanoAtual(), d, erro);
    // The Total changes only when the new terms are accepted: an unchanged or refused amount
    // keeps the Total of the terms shown, so a later entry edit still splits that Total and
    // not the bare base.
    if (r == TEdicaoRenegocia::Aceita)
        Total = p.Total();
    // The row is written whatever the result, but after an error the preview is not rebuilt.
    return Conclui(p, r, r != TEdicaoRenegocia::Erro);
}

// The counterpart of EditaDesconto for the rate: the same base, the same rule for the Total and
// the same handling of an error.
TEdicaoRenegocia Tdmrenegocia::EditaTaxa(Currency taxa, const TDialogoRenegocia& d, QString& erro)
{
    TPlanoRenegocia p = PlanoAtual();
    p.TAXDES = taxa;
    const TEdicaoRenegocia r = ::EditaTaxaDesconto(p, BasePlanoAtual(), d, erro);
    if (r == TEdicaoRenegocia::Aceita)
        Total = p.Total();
    return Conclui(p, r, r != TEdicaoRenegocia::Erro);
}

// Stores the typed date and moves the second one with it, without checking or rebuilding.
// SaiPrimeiroVencimento does both.
void Tdmrenegocia::AlteraPrimeiroVencimento(const QDate& data)
{
    TPlanoRenegocia p = PlanoAtual();
    p.DATPRI = data;
    AjustaSegundoVencimento(p, true, data);
    GravaPlanoAtual(p);
}

TEdicaoRenegocia Tdmrenegocia::SaiPrimeiroVencimento(const TDialogoRenegocia& d)
{
    // Judges the date already stored in the row against the server date kept by InicializaPlanos,
    // so the plans must have been initialised.
    const TEdicaoRenegocia r = ::EditaPrimeiroVencimento(PlanoAtual(), Hoje, d);
    if (r == TEdicaoRenegocia::Recusada) {
        // The typed date is dropped: the dates go back to those of the last preview.
        TPlanoRenegocia p = PlanoAtual();
        p.DATPRI = DatPriAceita;
        p.DATSEG = DatSegAceita;
        GravaPlanoAtual(p);
    }
    // The preview is rebuilt only if one is open; a date accepted before that simply stays in the
    // plan row.
    if (r == TEdicaoRenegocia::Aceita && qrApos->Active()) {
        ResetaPlanos = false;
        MontaSituacaoApos();
    }
    return r;
}

// Unlike the first due date, this one takes effect at once: it is stored and an open preview is
// rebuilt, with no question asked here.
void Tdmrenegocia::AlteraSegundoVencimento(const QDate& data)
{
    TPlanoRenegocia p = PlanoAtual();
    // Without instalments there is no second due date to change, so the typed one is ignored.
    if (p.QTDPAR > 0)
        p.DATSEG = data;
    GravaPlanoAtual(p);
    if (qrApos->Active()) {
        ResetaPlanos = false;
        MontaSituacaoApos();
    }
}
