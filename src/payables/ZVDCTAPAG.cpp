/*
 * Finds installments to pay, lets them be marked and tied to payment documents, and keeps the
 * totals and a panel of supplier balances in step with the marks. Pesquisa fills DimContas and
 * prepares its rows; from then on two in-memory flags, VIRTUAL and PROCESSA, carry the state of a
 * row. F/F is free, T/T is pending, and T/F with a document number is tied to a document. Code
 * that changes a mark must be followed by Recalcula, and by a clean-up of the panel when a
 * supplier may have lost its last marked row.
 */
#include "ZVDCTAPAG.h"
#include "ZVUGuardasPagar.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCursor>

TdmContasAPagar* dmContasAPagar = nullptr;

// Only one module exists at a time. Its destructor clears the global pointer, so the next call
// after a deletion builds another.
TdmContasAPagar* CriaDmContasAPagar()
{
    if (!dmContasAPagar)
        dmContasAPagar = new TdmContasAPagar();
    return dmContasAPagar;
}

static TRegistraCriacaoInicial s_registro(300, "dmContasAPagar",
                                          [](QObject*) -> QObject* { return CriaDmContasAPagar(); });

namespace {

using ZVPagar::TCamposGravaveis;
using ZVPagar::TControlesDesligados;

QString N(const char* t) { return QString::fromUtf8(t); }
const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");

// Hourglass for the runs over every row.
struct TCursorEspera {
    // Qt keeps override cursors on a stack, so each set needs one restore; tying both to the
    // object's life keeps them paired on early returns and exceptions. The test on qApp lets the
    // code run without an application object.
    TCursorEspera() { if (qApp) QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { if (qApp) QApplication::restoreOverrideCursor(); }
};

// Every row seen while alive (a filter set on the installments is lifted and put back, the
// current row kept): the scans over the marks count the rows a filter hides.
struct TTodasAsLinhas {
    // The filter is lifted only while the dataset is browsing. During an edit the object does
    // nothing, so the open edit is not disturbed and a scan then sees only the filtered rows.
    explicit TTodasAsLinhas(TZQuery* q) : m_q(q), m_filtrado(q->Filtered() && q->State() == TZDataSetState::dsBrowse)
    {
        if (!m_filtrado)
            return;
        m_atual = q->GetBookmark();
        q->SetFiltered(false);
    }
    ~TTodasAsLinhas()
    {
        if (!m_filtrado)
            return;
        // The filter goes back on before the move to the bookmark, because switching it can change
        // the current row.
        m_q->SetFiltered(true);
        m_q->GotoBookmark(m_atual);
    }
    TZQuery* m_q;
    bool m_filtrado;
    TZBookmark m_atual;
};

// The text *DATCAL* stands for the payment date and is replaced in MontaSqlPagamento. For open
// installments (FLGEST 'A') that date also becomes DATPGT, while the others show their stored one.
// The last line is the WHERE, so every condition added afterwards has to begin with AND.
void ListaSelecaoPagamento(QStringList& l)
{
    l << N("SELECT CLI.NOMCLI, CLI.ULTNOM, COM.OBSFAT, COM.OBSERV,")
      << N("       'Documento: ' || COALESCE(COM.FILFOR, '') || '/' || COALESCE(COM.CODFOR, '') || '   ' ||"
           " COALESCE(COM.CODSER, '') || '/' || COALESCE(LTRIM(COM.SUBSER), '') || '-' ||"
           " COALESCE(LTRIM(COM.NUMNOT), '') AS DOCUME,")
      << N("       COM.VLTXJU, COM.INCOJU, COM.INTPJU, COM.VLTXMU, COM.INTPMU,")
      << N("       COM.CODSER, COM.SUBSER, COM.NUMNOT, COM.DATCMP, COM.VLRLIQ,")
      << N("       COM.CODMOE, PAG.DOCPGT, MOE.DESMOE,")
      << N("       PAG.FILUSU, PAG.CODUSU, PAG.ATU_EM, PAG.SIGNAT,")
      << N("       PAG.SEQUEN, PAG.CODFIL, PAG.NUMPAR, PAG.SUBPAR, PAG.DATVEN,")
      << N("       PAG.VLRPAR, PAG.FLGEST, PAG.VLRDIF, PAG.VLRDES, PAG.VLRPGT, PAG.VLRPGT AS OLDPGT,")
      << N("       CASE PAG.FLGEST WHEN 'A' THEN CAST(*DATCAL* AS TIMESTAMP) ELSE PAG.DATPGT END AS DATPGT,")
      << N("       CALCPAGATU(PAG.CODFIL, PAG.SEQUEN, PAG.NUMPAR, PAG.SUBPAR, 0, *DATCAL*) AS VLRCOR,")
      << N("       PAG.DATPRX, AUT.APEUSU AS NOMAUT, PRG.APEUSU AS NOMPRG,")
      << N("       PAG.FILDOP, PAG.SEQDOP,")
      << N("       COALESCE(PAG.CODFIL, '') || COALESCE(COM.CODSER, '') || COALESCE(COM.NUMNOT, '') ||"
           " COALESCE(PAG.NUMPAR, '') || COALESCE(PAG.SUBPAR, '') AS CHAVE,")
      << N("       CLI.FILCLI AS FILFOR, CLI.CODCLI AS CODFOR, PAG.AUTBAN")
      << N("  FROM TV_PGT PAG")
      << N(" INNER JOIN TV_CMP COM ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN")
      << N(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR")
      // Left-joined: the national currency (code 0, or none) has no row in TD_MOE.
      << N("  LEFT JOIN TD_MOE MOE ON MOE.CODTAB = COM.CODMOE")
      << N("  LEFT JOIN ZV_USU PRG ON PRG.FILUSU = PAG.FILPRO AND PRG.CODUSU = PAG.CODPRO")
      << N("  LEFT JOIN ZV_USU AUT ON AUT.FILUSU = PAG.FILAUT AND AUT.CODUSU = PAG.CODAUT")
      << N("  LEFT JOIN ZV_DOP DOP ON PAG.FILDOP = DOP.CODFIL AND PAG.SEQDOP = DOP.SEQUEN")
      << N(" WHERE COM.FLGEST <> 'D'");
}

} // namespace

QString ValidaPesquisaPagamento(const TCriteriosPagamento& c)
{
    // A search by supplier alone is accepted without any date condition. MontaSqlPagamento then
    // limits it to the installments with FLGEST '2', '1' or 'A'.
    if (c.condicoesData.isEmpty() && !FiltroParceiroAtivo(c))
        return N("Escolha pelo menos uma situação!");
    if (!c.dataPagamento.isValid())
        return N("Data de pagamento é necessária para efetuar as baixas!");
    if (c.ordenacao < 0)
        return N("Informe a ordenação!");
    return QString();
}

// Returns the statement and puts the values to bind into `parametros`, which the caller must set
// before opening. The lines are added in a fixed order: selection, conditions, then the ordering.
QStringList MontaSqlPagamento(const TCriteriosPagamento& c, QVariantMap& parametros)
{
    QStringList l;
    ListaSelecaoPagamento(l);
    if (c.condicoesData.isEmpty())
        l << N("AND PAG.FLGEST IN ('2','1','A')");
    CondicoesParcelas(c, l, parametros);
    l << OrdemParcelas(c.ordenacao);
    const QString data = N("TO_DATE('%1','DDMMYYYY')").arg(c.dataPagamento.toString(N("ddMMyyyy")));
    // The replacement runs last and over every line, so the placeholder is also filled in lines
    // added by the condition and order helpers. The date is formatted here from a QDate as eight
    // digits, matching the DDMMYYYY mask.
    for (QString& linha : l)
        linha.replace(N("*DATCAL*"), data);
    return l;
}

// What is paid plus what is left, less the installment's value: negative is a discount, positive
// an addition. Paying 90 of 100 with no balance gives -10, paying 105 gives 5, and paying 60 with
// 40 left gives 0.
Currency DescontoAcrescimoPagamento(Currency vlrpgt, Currency vlrdifNacional, Currency vlrpar)
{
    return ArredondaValor(vlrpgt + vlrdifNacional - vlrpar, 2);
}

// ------------------------------------------------------------------ data module

TdmContasAPagar::TdmContasAPagar(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmContasAPagar"));
    DimContas = new TZQuery(m_conexao, this);
    DimContas->Name = N("DimContas");
    DimContas->CachedUpdates = true;
    // The payment's update finds the row by its key and the values read of the columns it
    // changes (ConfereAlteracoes of the update statement, dates left out): an instalment paid
    // or changed by someone else meanwhile (FLGEST no longer as read) updates no row and the
    // whole payment fails. Do not replace this statement by a key-only one (ModifySQL).
    DimContas->DefineTabelaAtualizacao(N("ZV_PAG"), {N("SEQUEN"), N("CODFIL"), N("NUMPAR"), N("SUBPAR")});
    DimContas->ColunasAlteracao = QStringList{N("FLGEST"), N("DATPGT"), N("DATPRX"), N("ATU_EM"), N("VLRPGT"),
                                              N("FILUSU"), N("CODUSU"), N("VLRDIF"), N("VLRDES"), N("SIGNAT"),
                                              N("FILDOP"), N("SEQDOP"), N("DOCPGT"), N("AUTBAN")};
    DimContas->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    // These columns do not come from the statement and start as 'F' in each row, so after a search
    // every row is free.
    DimContas->AdicionaCampoMemoria(N("VIRTUAL"), QMetaType::QString, F, 1);
    DimContas->AdicionaCampoMemoria(N("PROCESSA"), QMetaType::QString, F, 1);
    DimContas->AdicionaCampoMemoria(N("PARCIAL"), QMetaType::QString, F, 1);
    // The criterion is read from m_filtro at each test, so a change of that member takes effect
    // only when the rows are tested again. NaoProcessadas shows free and pending rows and hides
    // those tied to a document; Selecionadas shows pending rows only; PorParcela shows the rows of
    // one document.
    DimContas->OnFilterRecord = [this](TZQuery& q) {
        const QString v = q.FieldByName(N("VIRTUAL")).AsString(), p = q.FieldByName(N("PROCESSA")).AsString();
        switch (m_filtro) {
        case TFiltroPagamento::NaoProcessadas:
            return v == F || p == T;
        case TFiltroPagamento::Selecionadas:
            return v == T && p == T;
        case TFiltroPagamento::PorParcela:
            return q.FieldByName(N("FILDOP")).AsString() == m_filtroFildop
                   && q.FieldByName(N("SEQDOP")).AsString() == m_filtroSeqdop;
        default:
            return true;
        }
    };

    Parceiro = new TZQuery(m_conexao, this);
    Parceiro->Name = N("Parceiro");
    Parceiro->SQL().Assign({N("SELECT NOMCLI FROM ZV_CLI WHERE FILCLI = :FILFOR AND CODCLI = :CODFOR")});

    SubParcela = new TZQuery(m_conexao, this);
    SubParcela->Name = N("SubParcela");
    SubParcela->CachedUpdates = true;
    SubParcela->SQL().Assign({N("SELECT PAG.* FROM ZV_PAG PAG"), N(" WHERE PAG.CODFIL = :CODFIL AND PAG.SEQUEN = :SEQUEN"),
                              N("   AND PAG.NUMPAR = :NUMPAR ORDER BY PAG.SUBPAR")});

    qrVerificaBaixa = new TZQuery(m_conexao, this);
    qrVerificaBaixa->Name = N("qrVerificaBaixa");
    // The first eight characters of CGCFIL are compared between the two branches. When they match,
    // the permission comes from BAIFIL, otherwise from BAIOUT, in both cases of the branch given
    // as pcodfil.
    qrVerificaBaixa->SQL().Assign(
        {N("SELECT CASE WHEN SUBSTR(DFIL.CGCFIL,1,8) = (SELECT SUBSTR(CGCFIL,1,8) FROM TD_FIL WHERE CODFIL = :pcodemp)"),
         N("            THEN DFIL.BAIFIL ELSE DFIL.BAIOUT END AS AUTBAI"), N("  FROM TD_FIL DFIL"),
         N(" WHERE DFIL.CODFIL = :pcodfil")});

    qrSaldoCC = new TZQuery(m_conexao, this);
    qrSaldoCC->Name = N("qrSaldoCC");
    // The result is grouped by the plan's branch as well as by supplier, so one supplier can bring
    // several rows. The sign is turned, so a negative account balance appears as a positive amount
    // in the panel.
    qrSaldoCC->SQL().Assign(
        {N("SELECT FIL.CODFIL, CLI.FILCLI, CLI.CODCLI, CLI.NOMCLI, CLI.ULTNOM,"),
         N("       SUM(SaldoCCVinculados(LIM.FILCLI, LIM.CODCLI, LIM.TIPCCC, NULL) * -1) AS VSALDO"),
         N("  FROM ZV_LIM LIM"), N(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = LIM.FILCLI AND CLI.CODCLI = LIM.CODCLI"),
         N(" INNER JOIN ZV_PLA PLA ON LIM.FILPGT = PLA.FILPGT AND LIM.CODPGT = PLA.CODPGT"),
         N("  LEFT JOIN TD_FIL FIL ON PLA.FILPGT = FIL.CODFIL"), N(" INNER JOIN TD_CCC CCC ON CCC.CODTAB = LIM.TIPCCC"),
         N(" WHERE ProximoFaturamento(CLI.FILCLI, CLI.CODCLI, LIM.TIPCCC, CLI.DATOPE) <= ADD_MONTHS(AGORA(), 0)"),
         N("   AND CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI AND CLI.GLOBAL = 'I'"),
         N(" GROUP BY FIL.CODFIL, CLI.FILCLI, CLI.CODCLI, CLI.NOMCLI, CLI.ULTNOM")});

    vt_SaldoCC = new TVirtualTable(this);
    vt_SaldoCC->Name = N("vt_SaldoCC");
    vt_SaldoCC->AdicionaCampo(N("CODFIL"), QMetaType::QString, 3).DisplayLabel = N("Cód. Filial");
    vt_SaldoCC->AdicionaCampo(N("FILCLI"), QMetaType::QString, 3);
    vt_SaldoCC->AdicionaCampo(N("CODCLI"), QMetaType::QString, 6);
    vt_SaldoCC->AdicionaCampo(N("NOMCLI"), QMetaType::QString, 64).DisplayLabel = N("Nome/Razão Social");
    TZField& ultnom = vt_SaldoCC->AdicionaCampo(N("ULTNOM"), QMetaType::QString, 30);
    ultnom.DisplayLabel = N("Sobrenome/Fantásia");
    ultnom.Visible = false;
    vt_SaldoCC->AdicionaCampo(N("TIPCCC"), QMetaType::QString, 6);
    vt_SaldoCC->AdicionaCampo(N("DESCCC"), QMetaType::QString, 30);
    TZField& vsaldo = vt_SaldoCC->AdicionaCampo(N("VSALDO"), QMetaType::fromType<Currency>().id());
    vsaldo.DisplayLabel = N("Saldo");
    ConfiguraCampoNumerico(&vsaldo, 14, 2, false, 0);

    // Holds the partners whose balance query failed because their links form a loop.
    // AdicionaSaldoCC looks here before it asks the database.
    vt_VinculoRecursivo = new TVirtualTable(this);
    vt_VinculoRecursivo->Name = N("vt_VinculoRecursivo");
    vt_VinculoRecursivo->AdicionaCampo(N("FILCLI"), QMetaType::QString, 3);
    vt_VinculoRecursivo->AdicionaCampo(N("CODCLI"), QMetaType::QString, 6);
    CriaDocumentos();
}

TdmContasAPagar::~TdmContasAPagar()
{
    if (dmContasAPagar == this)
        dmContasAPagar = nullptr;
}

// A connection given to the constructor wins; without one the default connection is looked up at
// each call.
TZConnection* TdmContasAPagar::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

bool TdmContasAPagar::AbreParceiro(const QString& filcli, const QString& codcli)
{
    Parceiro->Close();
    Parceiro->ParamByName(N("FILFOR")).SetAsString(filcli);
    Parceiro->ParamByName(N("CODFOR")).SetAsString(codcli);
    Parceiro->Open();
    return !Parceiro->IsEmpty();
}

// Starts from a clean state, binds the values, opens the listing and prepares its rows. It returns
// 0, with everything closed again, when nothing was found.
int TdmContasAPagar::Pesquisa(const TCriteriosPagamento& c)
{
    FechaPesquisa();
    QVariantMap parametros;
    DimContas->SQL().Assign(MontaSqlPagamento(c, parametros));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        DimContas->ParamByName(it.key()).SetValue(it.value());
    m_dataPagamento = c.dataPagamento;
    DimContas->Open();
    vt_SaldoCC->Open();
    vt_VinculoRecursivo->Open();
    TotalSaldoCC = Currency();
    const QStringList editaveis{N("VIRTUAL"), N("VLRDIF"), N("VLRPGT"), N("DOCPGT"), N("AUTBAN"), N("DATPRX")};
    // Columns outside this list are locked against typing. The methods that write the others, such
    // as PROCESSA or VLRDES, therefore hold a TCamposGravaveis while they work.
    for (int i = 0; i < DimContas->FieldCount(); ++i)
        DimContas->Fields(i).ReadOnly = !editaveis.contains(DimContas->Fields(i).FieldName().toUpper());
    if (DimContas->IsEmpty()) {
        FechaPesquisa();
        return 0;
    }
    for (const char* campo : {"VLRCOR", "VLRPGT", "OLDPGT", "VLRPAR", "VLRLIQ", "VLRDIF", "VLRDES"})
        ConfiguraCampoNumerico(DimContas->FindField(N(campo)), 12, 2, false, 0);
    TotalCorrigido = TotalPago = Currency();
    QtdePendentes = 0;
    PreparaParcelas();
    return DimContas->RecordCount();
}

// Gives each row its starting values. An open installment proposes its corrected value as the
// amount to pay, so one of 100.00 corrected to 103.50 starts with VLRPGT and OLDPGT at 103.50. The
// other rows keep their stored amounts, and a stored DATPRX identifies them as partial payments.
void TdmContasAPagar::PreparaParcelas()
{
    TCamposGravaveis liberados(DimContas);
    TControlesDesligados desligados(DimContas);
    TotalCorrigido = Currency();
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        DimContas->Edit();
        if (DimContas->FieldByName(N("FLGEST")).AsString() != QLatin1String("A")) {
            DimContas->FieldByName(N("PARCIAL")).SetAsString(DimContas->FieldByName(N("DATPRX")).IsNull() ? F : T);
        } else {
            const Currency vlrcor = DimContas->FieldByName(N("VLRCOR")).AsCurrency();
            DimContas->FieldByName(N("VLRPGT")).SetAsCurrency(vlrcor);
            DimContas->FieldByName(N("OLDPGT")).SetAsCurrency(vlrcor);
            DimContas->FieldByName(N("DATPRX")).Clear();
            DimContas->FieldByName(N("DATPGT")).SetAsDateTime(QDateTime(m_dataPagamento, QTime(0, 0)));
        }
        DimContas->Post();
        TotalCorrigido += DimContas->FieldByName(N("VLRCOR")).AsCurrency();
    }
    DimContas->First();
}

// Brings the module back to its state before any search, and can be called when nothing is open.
// An edit in progress is cancelled first, so the filter change and the close do not meet a
// half-edited row.
void TdmContasAPagar::FechaPesquisa()
{
    m_filtro = TFiltroPagamento::Nenhum;
    if (DimContas->Active()) {
        if (DimContas->State() != TZDataSetState::dsBrowse)
            DimContas->Cancel();
        DimContas->SetFiltered(false);
        DimContas->Close();
    }
    SubParcela->Close();
    FechaDocumentos();
    vt_SaldoCC->Close();
    vt_VinculoRecursivo->Close();
    // The suppliers already read must be forgotten together with the panel. Otherwise the next
    // search would take their balances as present and leave them out.
    m_consultados.clear();
    TotalCorrigido = TotalPago = TotalSaldoCC = Currency();
    QtdePendentes = 0;
}

// ------------------------------------------------------------------ row state

bool TdmContasAPagar::Marcada() const
{
    return DimContas->Active() && !DimContas->IsEmpty() && DimContas->FieldByName(N("VIRTUAL")).AsString() == T;
}

bool TdmContasAPagar::Pendente() const
{
    return Marcada() && DimContas->FieldByName(N("PROCESSA")).AsString() == T;
}

// The document number is tested because a marked row that is not pending counts as tied only when
// it has one. Unmarked installments can carry a SEQDOP from the database, which is why the mark is
// required too.
bool TdmContasAPagar::Vinculada() const
{
    return Marcada() && !Pendente() && !DimContas->FieldByName(N("SEQDOP")).AsString().trimmed().isEmpty();
}

// A row does not have to be marked to be edited. Once it is tied to a document its values are
// fixed until the document is released.
bool TdmContasAPagar::ValoresEditaveis() const
{
    return DimContas->Active() && !DimContas->IsEmpty() && !Vinculada() && Permissao48;
}

// Rows are read by index, so without a filter the current row does not move. TotalPago adds every
// marked row, while QtdePendentes counts only those still without a document: one pending row of
// 100 and one tied row of 50 give 150 and 1.
void TdmContasAPagar::Recalcula()
{
    TotalPago = Currency();
    QtdePendentes = 0;
    const int marca = DimContas->IndiceCampo(N("VIRTUAL")), processa = DimContas->IndiceCampo(N("PROCESSA"));
    const int vlrpgt = DimContas->IndiceCampo(N("VLRPGT"));
    // Every row counts, also those the filter hides.
    const bool filtrado = DimContas->Filtered();
    // The filter is lifted and the method calls itself once; the inner call finds no filter and
    // does the counting. The filter and the current row are then restored.
    if (filtrado) {
        const TZBookmark marcaAtual = DimContas->GetBookmark();
        DimContas->SetFiltered(false);
        Recalcula();
        DimContas->SetFiltered(true);
        DimContas->GotoBookmark(marcaAtual);
        return;
    }
    for (int i = 0, n = DimContas->RecordCount(); i < n; ++i) {
        if (DimContas->ValorLinha(i, marca).toString() != T)
            continue;
        TotalPago += CurrencyDeVariant(DimContas->ValorLinha(i, vlrpgt));
        if (DimContas->ValorLinha(i, processa).toString() == T)
            ++QtdePendentes;
    }
}

// Asks whether the session's branch may pay an installment of `filialParcela`. The answer is empty
// when the session's branch is not found, and RegraBaixaOutraFilial then has to decide from that
// empty text.
QString TdmContasAPagar::AutorizacaoBaixa(const QString& filialParcela)
{
    qrVerificaBaixa->Close();
    qrVerificaBaixa->ParamByName(N("pcodfil")).SetAsString(Filial);
    qrVerificaBaixa->ParamByName(N("pcodemp")).SetAsString(filialParcela);
    qrVerificaBaixa->Open();
    const QString autbai = qrVerificaBaixa->IsEmpty() ? QString() : qrVerificaBaixa->FieldByName(N("AUTBAI")).AsString();
    qrVerificaBaixa->Close();
    return autbai;
}

// Only the balance is converted, from the purchase's currency to code 0 at the row's payment date.
// The conversion can throw when there is no rate, so callers run this before they start an edit.
Currency TdmContasAPagar::DescontoDaLinha(Currency vlrpgt, Currency vlrdif) const
{
    TZQuery* q = DimContas;
    const Currency nacional = ConverteMoeda(q->FieldByName(N("CODMOE")).AsString(), N("0"),
                                            q->FieldByName(N("DATPGT")).AsDateTime(), vlrdif, Conexao());
    return DescontoAcrescimoPagamento(vlrpgt, nacional, q->FieldByName(N("VLRPAR")).AsCurrency());
}

// The row becomes pending; false (nothing changed, the error told) when its balance cannot be
// converted.
bool TdmContasAPagar::TornaPendente()
{
    Currency desconto;
    try {
        desconto = DescontoDaLinha(DimContas->FieldByName(N("VLRPGT")).AsCurrency(),
                                   DimContas->FieldByName(N("VLRDIF")).AsCurrency());
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
        return false;
    }
    DimContas->Edit();
    DimContas->FieldByName(N("VIRTUAL")).SetAsString(T);
    DimContas->FieldByName(N("VLRDES")).SetAsCurrency(desconto);
    DimContas->FieldByName(N("PROCESSA")).SetAsString(T);
    DimContas->Post();
    // The panel is updated after the row is posted. A balance that cannot be read is reported
    // there and does not undo the mark.
    AdicionaSaldoCC(DimContas->FieldByName(N("FILFOR")).AsString(), DimContas->FieldByName(N("CODFOR")).AsString());
    return true;
}

// True means that the row is marked when the method ends, including when it already was. The tests
// run from cheap to costly: the row itself, the user's permission, then a query for another
// branch's installment.
bool TdmContasAPagar::MarcaLinha(bool avisaFilial)
{
    TCamposGravaveis liberados(DimContas);
    if (!DimContas->Active() || DimContas->IsEmpty() || DimContas->FieldByName(N("CODFIL")).AsString().isEmpty())
        return false;
    if (Marcada())
        return true;
    // Without this permission only installments with FLGEST '2' can be marked.
    if (!Permissao48 && DimContas->FieldByName(N("FLGEST")).AsString() != QLatin1String("2")) {
        MostraMensagem(N("Você não tem permissão para pagar contas não autorizadas."), N("Aviso"), 1);
        return false;
    }
    const QString filialParcela = DimContas->FieldByName(N("CODFIL")).AsString();
    if (filialParcela != Filial) {
        const TBaixaOutraFilial regra = RegraBaixaOutraFilial(AutorizacaoBaixa(filialParcela));
        if (regra == TBaixaOutraFilial::Recusa) {
            // `avisaFilial` silences the branch messages only; a refused row stays unmarked either
            // way.
            if (avisaFilial)
                MostraMensagem(N("Esta filial não tem permissão para pagar parcelas de uma outra Filial/Empresa!"), N("Aviso"), 1);
            return false;
        }
        if (regra == TBaixaOutraFilial::Avisa && avisaFilial)
            MostraMensagem(N("Você está pagando uma parcela de uma outra Filial/Empresa."), N("Aviso"), 1);
    }
    const bool marcou = TornaPendente();
    Recalcula();
    return marcou;
}

void TdmContasAPagar::LiberaDocumento(const QString& fildop, const QString& seqdop)
{
    TCamposGravaveis liberados(DimContas);
    CancelaDoc(fildop, seqdop);
}

// False means only that the user declined to cancel the document; an unmarked row already counts
// as done. The supplier's key is read first, because the steps below can change the current row.
bool TdmContasAPagar::DesmarcaLinha()
{
    TCamposGravaveis liberados(DimContas);
    if (!Marcada())
        return true;
    const QString filfor = DimContas->FieldByName(N("FILFOR")).AsString();
    const QString codfor = DimContas->FieldByName(N("CODFOR")).AsString();
    if (Vinculada()) {
        if (MostraMensagem(N("Cancelar esta operação ?"), N("Confirmação"), 5) != idOK)
            return false;
        // Every row of the document is freed, whatever its supplier.
        LiberaDocumento(DimContas->FieldByName(N("FILDOP")).AsString(), DimContas->FieldByName(N("SEQDOP")).AsString());
        // A document may cover several suppliers, so the whole panel is swept instead of one
        // supplier being removed.
        VarrePainel();
    } else {
        DimContas->Edit();
        DimContas->FieldByName(N("VIRTUAL")).SetAsString(F);
        DimContas->FieldByName(N("PROCESSA")).SetAsString(F);
        DimContas->Post();
        // This test comes after the post, so the row just freed no longer counts. The supplier's
        // balance leaves the panel only when none of its other rows is marked.
        if (!ParceiroMarcado(filfor, codfor))
            RemoveSaldoCC(filfor, codfor);
    }
    if (m_filtro == TFiltroPagamento::Selecionadas)
        DimContas->Refiltra();
    Recalcula();
    // When the last pending row is freed, this filter would leave an empty list, so all rows are
    // shown again.
    if (QtdePendentes < 1 && m_filtro == TFiltroPagamento::Selecionadas)
        AplicaFiltro(TFiltroPagamento::Nenhum);
    return true;
}

void TdmContasAPagar::AlteraValorPago(Currency valor) { AplicaValores(N("VLRPGT"), valor); }

void TdmContasAPagar::AlteraSaldo(Currency valor) { AplicaValores(N("VLRDIF"), valor); }

// A typed paid value or balance: a negative value becomes 0, the discount follows, and a
// balance left makes the payment partial with a next due date. The conversion of the balance
// is asked before anything changes: when it fails (a currency without a rate) the row is put
// back as it was and the error is told.
void TdmContasAPagar::AplicaValores(const QString& campo, Currency valor)
{
    TCamposGravaveis liberados(DimContas);
    if (!DimContas->Active() || DimContas->IsEmpty() || Vinculada()) {
        if (DimContas->Active() && DimContas->State() != TZDataSetState::dsBrowse)
            DimContas->Cancel();
        return;
    }
    if (valor < Currency())
        valor = Currency();
    // The value that was not typed is taken from the row, so one calculation serves both columns.
    // For an installment of 100 in national currency with VLRPGT at 60, typing a balance of 40
    // gives VLRDES 0 and PARCIAL 'T'.
    const bool pago = campo == QLatin1String("VLRPGT");
    const Currency vlrpgt = pago ? valor : DimContas->FieldByName(N("VLRPGT")).AsCurrency();
    const Currency vlrdif = pago ? DimContas->FieldByName(N("VLRDIF")).AsCurrency() : valor;
    Currency desconto;
    try {
        desconto = DescontoDaLinha(vlrpgt, vlrdif);
    } catch (const Exception& e) {
        if (DimContas->State() != TZDataSetState::dsBrowse)
            DimContas->Cancel();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    DimContas->Edit();
    DimContas->FieldByName(N("VLRPGT")).SetAsCurrency(vlrpgt);
    DimContas->FieldByName(N("OLDPGT")).SetAsCurrency(vlrpgt);
    DimContas->FieldByName(N("VLRDIF")).SetAsCurrency(vlrdif);
    DimContas->FieldByName(N("VLRDES")).SetAsCurrency(desconto);
    const bool parcial = vlrdif != Currency();
    DimContas->FieldByName(N("PARCIAL")).SetAsString(parcial ? T : F);
    // A next due date chosen earlier is kept; an empty one receives the installment's own due
    // date. When no balance is left the date is cleared, since PreparaParcelas reads a filled
    // DATPRX as a partial payment.
    if (parcial && DimContas->FieldByName(N("DATPRX")).IsNull())
        DimContas->FieldByName(N("DATPRX")).SetValue(DimContas->FieldByName(N("DATVEN")).Value());
    else if (!parcial)
        DimContas->FieldByName(N("DATPRX")).Clear();
    DimContas->Post();
    Recalcula();
}

void TdmContasAPagar::AlteraProximoVencimento(const QDateTime& data)
{
    TCamposGravaveis liberados(DimContas);
    if (!DimContas->Active() || DimContas->IsEmpty() || Vinculada()) {
        if (DimContas->Active() && DimContas->State() != TZDataSetState::dsBrowse)
            DimContas->Cancel();
        return;
    }
    const QDateTime vencimento = DimContas->FieldByName(N("DATVEN")).AsDateTime();
    DimContas->Edit();
    // The next due date cannot lie before the installment's own. Only the days are compared: with
    // DATVEN on the 10th, the 5th or an invalid date becomes the 10th, and the 12th is kept.
    if (!data.isValid() || data.date() < vencimento.date())
        DimContas->FieldByName(N("DATPRX")).SetAsDateTime(vencimento);
    else
        DimContas->FieldByName(N("DATPRX")).SetAsDateTime(data);
    DimContas->Post();
}

// Moves a pending row to the tied state: the mark stays, PROCESSA goes to 'F' and the document's
// key is stored. Rows that are not pending are ignored, so a row cannot pass from one document to
// another without being released first.
void TdmContasAPagar::VinculaDocumento(const QString& fildop, const QString& seqdop)
{
    if (!Pendente())
        return;
    TCamposGravaveis liberados(DimContas);
    DimContas->Edit();
    DimContas->FieldByName(N("PROCESSA")).SetAsString(F);
    DimContas->FieldByName(N("FILDOP")).SetAsString(fildop);
    DimContas->FieldByName(N("SEQDOP")).SetAsString(seqdop);
    DimContas->Post();
    Recalcula();
}

// ------------------------------------------------------------------ runs over every row

int TdmContasAPagar::MarcaEmLote(bool inverte)
{
    TCamposGravaveis liberados(DimContas);
    int avisos = 0;
    bool recusouFilial = false, liberou = false;
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        if (Marcada()) {
            if (!inverte)
                continue;
            // A row tied to a document ends the run whatever the user answers, because releasing
            // it can change many rows at once. The rows after it keep their state.
            if (Vinculada()) {
                if (MostraMensagem(N("Cancelar esta operação ?"), N("Confirmação"), 5) == idOK)
                    LiberaDocumento(DimContas->FieldByName(N("FILDOP")).AsString(),
                                    DimContas->FieldByName(N("SEQDOP")).AsString());
                liberou = true;
                break;
            }
            // A pending row becomes free; the panel is swept once at the end of the run.
            DimContas->Edit();
            DimContas->FieldByName(N("VIRTUAL")).SetAsString(F);
            DimContas->FieldByName(N("PROCESSA")).SetAsString(F);
            DimContas->Post();
            liberou = true;
            continue;
        }
        if (!Permissao48 && DimContas->FieldByName(N("FLGEST")).AsString() != QLatin1String("2")) {
            avisos |= int(TAvisoTodos::Permissao);
            continue;
        }
        const QString filialParcela = DimContas->FieldByName(N("CODFIL")).AsString();
        if (filialParcela != Filial) {
            if (recusouFilial)
                continue;
            const TBaixaOutraFilial regra = RegraBaixaOutraFilial(AutorizacaoBaixa(filialParcela));
            if (regra == TBaixaOutraFilial::Recusa) {
                recusouFilial = true;
                avisos |= int(TAvisoTodos::FilialRecusada);
                continue;
            }
            if (regra == TBaixaOutraFilial::Avisa) {
                // The row's own warning, then the run's summary at the end.
                MostraMensagem(N("Você está pagando uma parcela de uma outra Filial/Empresa."), N("Aviso"), 1);
                avisos |= int(TAvisoTodos::Filial);
            }
        }
        TornaPendente();
    }
    // A sweep scans all installments for each supplier in the panel, so it is done once and only
    // when something may have been freed.
    if (liberou)
        VarrePainel();
    return avisos;
}

void TdmContasAPagar::AvisosTodos(int avisos)
{
    if (avisos & int(TAvisoTodos::Filial))
        MostraMensagem(N("Você está pagando parcela(s) de outra(s) Filial(is)/Empresa(s)."), N("Aviso"), 1);
    if (avisos & int(TAvisoTodos::FilialRecusada))
        MostraMensagem(N("Esta filial não tem permissão para efetuar pagamento(s) de outra(s) Filial(is)/Empresa(s)!"),
                       N("Aviso"), 1);
    if (avisos & int(TAvisoTodos::Permissao))
        MostraMensagem(N("Você não tem permissão para pagar contas não autorizadas."), N("Aviso"), 1);
}

// With the Selecionadas filter every visible row is already pending, so there is nothing to mark.
void TdmContasAPagar::MarcaTodos()
{
    if (!DimContas->Active() || m_filtro == TFiltroPagamento::Selecionadas)
        return;
    TCursorEspera espera;
    int avisos = 0;
    {
        // The inner block ends before the messages, so the guard on the controls is gone and the
        // window shows the new marks behind them.
        TControlesDesligados desligados(DimContas);
        const TZBookmark atual = DimContas->GetBookmark();
        avisos = MarcaEmLote(false);
        DimContas->GotoBookmark(atual);
        Recalcula();
    }
    AvisosTodos(avisos);
}

// Frees pending rows from the first one on and stops at the first row tied to a document, after
// asking about it. False reports that stop, true that the end was reached. The caller must sweep
// the panel and recalculate.
bool TdmContasAPagar::LiberaTodos(bool inverte)
{
    TCamposGravaveis liberados(DimContas);
    Q_UNUSED(inverte);
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        if (!Marcada())
            continue;
        if (Vinculada()) {
            if (MostraMensagem(N("Cancelar esta operação ?"), N("Confirmação"), 5) == idOK)
                LiberaDocumento(DimContas->FieldByName(N("FILDOP")).AsString(), DimContas->FieldByName(N("SEQDOP")).AsString());
            return false;
        }
        DimContas->Edit();
        DimContas->FieldByName(N("VIRTUAL")).SetAsString(F);
        DimContas->FieldByName(N("PROCESSA")).SetAsString(F);
        DimContas->Post();
    }
    return true;
}

void TdmContasAPagar::DesmarcaTodos()
{
    if (!DimContas->Active())
        return;
    TCursorEspera espera;
    TControlesDesligados desligados(DimContas);
    const bool pendentes = m_filtro == TFiltroPagamento::Selecionadas;
    // Under this filter a row stops matching as soon as it is freed, so the walk runs without it.
    // m_filtro is not changed, so switching the filter back on restores the same view.
    if (pendentes)
        DimContas->SetFiltered(false);
    const TZBookmark atual = DimContas->GetBookmark();
    // Suppliers left without marks leave the panel; those still holding rows tied to a
    // document (hidden by a filter, or where a stopped run left them) keep their row.
    LiberaTodos(false);
    VarrePainel();
    if (pendentes)
        DimContas->SetFiltered(true);
    DimContas->GotoBookmark(atual);
    Recalcula();
}

void TdmContasAPagar::Inverte()
{
    if (!DimContas->Active())
        return;
    // Everything shown by this filter is pending, so inverting it amounts to freeing all of it.
    if (m_filtro == TFiltroPagamento::Selecionadas) {
        DesmarcaTodos();
        return;
    }
    TCursorEspera espera;
    int avisos = 0;
    {
        TControlesDesligados desligados(DimContas);
        const TZBookmark atual = DimContas->GetBookmark();
        avisos = MarcaEmLote(true);
        // Rows have changed state during the run, so the filter tests them again before the
        // current row is restored.
        if (DimContas->Filtered())
            DimContas->Refiltra();
        DimContas->GotoBookmark(atual);
        Recalcula();
    }
    AvisosTodos(avisos);
}

// ------------------------------------------------------------------ balance panel

bool TdmContasAPagar::ParceiroMarcado(const QString& filcli, const QString& codcli) const
{
    if (!DimContas->Active())
        return false;
    TTodasAsLinhas todas(DimContas);
    const int marca = DimContas->IndiceCampo(N("VIRTUAL"));
    const int fil = DimContas->IndiceCampo(N("FILFOR")), cod = DimContas->IndiceCampo(N("CODFOR"));
    for (int i = 0, n = DimContas->RecordCount(); i < n; ++i)
        if (DimContas->ValorLinha(i, marca).toString() == T && DimContas->ValorLinha(i, fil).toString() == filcli
            && DimContas->ValorLinha(i, cod).toString() == codcli)
            return true;
    return false;
}

// Reads a supplier's balances once and adds them to the panel and to TotalSaldoCC. A supplier with
// several marked rows is queried only for the first of them, and one without balance rows adds
// nothing.
void TdmContasAPagar::AdicionaSaldoCC(const QString& filcli, const QString& codcli)
{
    if (!vt_SaldoCC->Active())
        vt_SaldoCC->Open();
    if (!vt_VinculoRecursivo->Active())
        vt_VinculoRecursivo->Open();
    const QString chave = filcli + QLatin1Char('/') + codcli;
    if (m_consultados.contains(chave))
        return;
    // The key is stored before the query, so a read that fails is not repeated, nor its message
    // shown, for each further row of the same supplier. RemoveSaldoCC and VarrePainel take the key
    // out again.
    m_consultados.insert(chave);
    if (vt_VinculoRecursivo->Locate({N("FILCLI"), N("CODCLI")}, {filcli, codcli}))
        return;
    try {
        qrSaldoCC->Close();
        qrSaldoCC->ParamByName(N("FILCLI")).SetAsString(filcli);
        qrSaldoCC->ParamByName(N("CODCLI")).SetAsString(codcli);
        qrSaldoCC->Open();
    } catch (const Exception& e) {
        qrSaldoCC->Close();
        // Mutual links make the balance function call itself without end, which is recognised by
        // this part of the error text. The long explanation appears for the first such partner
        // only; later ones are just recorded.
        if (e.Message().contains(N("infinite recursion detected"), Qt::CaseInsensitive)) {
            const bool primeiro = vt_VinculoRecursivo->IsEmpty();
            vt_VinculoRecursivo->Append();
            vt_VinculoRecursivo->FieldByName(N("FILCLI")).SetAsString(filcli);
            vt_VinculoRecursivo->FieldByName(N("CODCLI")).SetAsString(codcli);
            vt_VinculoRecursivo->Post();
            if (primeiro)
                MostraMensagem(N("Foi detectado um vínculo mútuo com o parceiro da parcela selecionada. O Saldo C/C não "
                                 "será exibido até que essa inconsistência seja corrigida.\n\nAcesse Principal >> "
                                 "Parceiro >> Cadastro >> Financeiro >> Geral >> Campo \"Vinculado a:\" e mantenha o "
                                 "vínculo apenas com o parceiro principal"),
                               N("Aviso"), 1);
        } else {
            MostraMensagem(N("Ocorreu um erro ao buscar o Saldo C/C do parceiro: ") + e.Message(), N("Erro"), 0);
        }
        return;
    }
    if (!qrSaldoCC->IsEmpty()) {
        vt_SaldoCC->Append();
        for (const char* c : {"CODFIL", "FILCLI", "CODCLI", "NOMCLI", "ULTNOM"})
            vt_SaldoCC->FieldByName(N(c)).SetValue(qrSaldoCC->FieldByName(N(c)).Value());
        const Currency saldo = qrSaldoCC->FieldByName(N("VSALDO")).AsCurrency();
        vt_SaldoCC->FieldByName(N("VSALDO")).SetAsCurrency(saldo);
        vt_SaldoCC->Post();
        TotalSaldoCC += saldo;
    }
    qrSaldoCC->Close();
}

void TdmContasAPagar::RemoveSaldoCC(const QString& filcli, const QString& codcli)
{
    m_consultados.remove(filcli + QLatin1Char('/') + codcli);
    if (!vt_SaldoCC->Active())
        return;
    // The loop is needed because a supplier can have one panel row per branch. Each deleted row
    // takes its own balance off the total, so TotalSaldoCC remains the sum of the rows left.
    while (vt_SaldoCC->Locate({N("FILCLI"), N("CODCLI")}, {filcli, codcli})) {
        TotalSaldoCC -= vt_SaldoCC->FieldByName(N("VSALDO")).AsCurrency();
        vt_SaldoCC->Delete();
    }
}

void TdmContasAPagar::VarrePainel()
{
    if (!vt_SaldoCC->Active())
        return;
    // There is no step forward after a deletion, because the following row takes the place of the
    // deleted one; calling Next there would skip it.
    for (vt_SaldoCC->First(); !vt_SaldoCC->Eof();) {
        const QString fil = vt_SaldoCC->FieldByName(N("FILCLI")).AsString(), cod = vt_SaldoCC->FieldByName(N("CODCLI")).AsString();
        if (ParceiroMarcado(fil, cod)) {
            vt_SaldoCC->Next();
            continue;
        }
        m_consultados.remove(fil + QLatin1Char('/') + cod);
        TotalSaldoCC -= vt_SaldoCC->FieldByName(N("VSALDO")).AsCurrency();
        vt_SaldoCC->Delete();
    }
    // Suppliers read without a panel row (no balance) are read again at their next mark.
    for (auto it = m_consultados.begin(); it != m_consultados.end();) {
        // The key is split at the slash that AdicionaSaldoCC puts between branch and code, so both
        // places must use the same form. The iterator returned by erase replaces the one that is
        // no longer valid.
        const QStringList p = it->split(QLatin1Char('/'));
        if (ParceiroMarcado(p.value(0), p.value(1)))
            ++it;
        else
            it = m_consultados.erase(it);
    }
}

// Shows one message with the positive balances of every supplier that has a marked row, and
// returns its text. Empty means that no message was shown. It queries the database itself, by
// account type, and does not use the panel.
QString TdmContasAPagar::AvisaAntecipacoes()
{
    if (!DimContas->Active())
        return QString();
    QStringList vistos;
    QString blocos;
    const int marca = DimContas->IndiceCampo(N("VIRTUAL"));
    const int fil = DimContas->IndiceCampo(N("FILFOR")), cod = DimContas->IndiceCampo(N("CODFOR"));
    const int nom = DimContas->IndiceCampo(N("NOMCLI"));
    // This must come before the row count is read below, otherwise marked rows hidden by a filter
    // would be missed.
    TTodasAsLinhas todas(DimContas);
    TZQuery q(m_conexao);
    q.SQL().Assign({N("SELECT LIM.FILCLI, LIM.CODCLI, DCCC.CODTAB AS TIPCCC, DCCC.DESCCC,"),
                    N("       SALDOCCVINCULADOS(LIM.FILCLI, LIM.CODCLI, LIM.TIPCCC) * -1 AS SALDO"),
                    N("  FROM ZV_LIM LIM JOIN TD_CCC DCCC ON DCCC.CODTAB = LIM.TIPCCC"),
                    N(" WHERE LIM.FILCLI = :FILCLI AND LIM.CODCLI = :CODCLI ORDER BY DESCCC")});
    for (int i = 0, n = DimContas->RecordCount(); i < n; ++i) {
        if (DimContas->ValorLinha(i, marca).toString() != T)
            continue;
        const QString f = DimContas->ValorLinha(i, fil).toString(), c = DimContas->ValorLinha(i, cod).toString();
        if (vistos.contains(f + c))
            continue;
        vistos << f + c;
        q.Close();
        q.ParamByName(N("FILCLI")).SetAsString(f);
        q.ParamByName(N("CODCLI")).SetAsString(c);
        q.Open();
        QString linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            const Currency saldo = q.FieldByName(N("SALDO")).AsCurrency();
            // The query turns the sign, so an account at -250.00 arrives as 250.00 and is listed.
            // Zero or negative results are left out, and a supplier with no line gets no block.
            if (saldo > Currency())
                linhas += N(" - ") + q.FieldByName(N("DESCCC")).AsString() + N(" - ") + N("Valor: R$ ")
                          + FormatFloat(N("#,##0.00"), saldo.ParaReal()) + N("\n");
        }
        if (!linhas.isEmpty())
            blocos += N("[") + DimContas->ValorLinha(i, nom).toString() + N("]\n") + linhas + N("\n");
    }
    if (blocos.isEmpty())
        return QString();
    const QString texto = (vistos.size() == 1 ? N("Parceiro selecionado possui antecipações ou débitos abertos em C/C: ")
                                              : N("Parceiros selecionados possuem antecipações ou débitos abertos em C/C: "))
                          + N("\n\n") + blocos + N("Verifique se devem ser usados para realizar o pagamento.");
    MostraMensagem(texto, N("Informação"), 2);
    return texto;
}

// ------------------------------------------------------------------ filters

void TdmContasAPagar::AplicaFiltro(TFiltroPagamento filtro, const QString& fildop, const QString& seqdop)
{
    // The filter and its document key are stored even when the listing is closed, and before the
    // rows are tested, because OnFilterRecord reads them.
    m_filtro = filtro;
    m_filtroFildop = fildop;
    m_filtroSeqdop = seqdop;
    if (!DimContas->Active())
        return;
    const bool filtra = filtro == TFiltroPagamento::NaoProcessadas || filtro == TFiltroPagamento::Selecionadas
                        || filtro == TFiltroPagamento::PorParcela;
    // Going from one filter to another leaves the switch on and changes only the criterion, so the
    // rows have to be tested again. In the other cases the switch itself is set or cleared.
    if (DimContas->Filtered() && filtra)
        DimContas->Refiltra();
    else
        DimContas->SetFiltered(filtra);
}
