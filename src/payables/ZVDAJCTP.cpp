/*
 * Searches the open installments, lets their due date, value and bank text be edited in a cached
 * list, and saves the changes as cancellations plus new sub-installments. MontaSqlAjuste gives the
 * text and parameters that Abre opens in qrDin_Contas; from then on the mark and edit methods act
 * on that query's current row. They share two pieces of state that must follow every edit: the
 * footer totals and the values noted by EntraCelula, from which the next difference is counted.
 * Grava runs CancelaEInsere and then GravaCanceladas in one transaction, in that order, because
 * the second sums what the first inserted. FechaPesquisa throws away the list and this state.
 */
#include "ZVDAJCTP.h"
#include "ZVUGuardasPagar.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmAjuste* dmAjuste = nullptr;

TdmAjuste* CriaDmAjuste()
{
    // Repeated calls return the same object. The destructor sets the global back to null, so a
    // call after destruction builds a new one instead of returning a dangling pointer.
    if (!dmAjuste)
        dmAjuste = new TdmAjuste();
    return dmAjuste;
}

static TRegistraCriacaoInicial s_registro(300, "dmAjuste", [](QObject*) -> QObject* { return CriaDmAjuste(); });

namespace {

using ZVPagar::TCamposGravaveis;
using ZVPagar::TControlesDesligados;

QString N(const char* t) { return QString::fromUtf8(t); }
const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");




} // namespace

// Runs before any SQL is built. The dates are compared whenever both are valid, even with periodo
// off, and equal dates pass because one day is a legitimate range.
QString ValidaPesquisaAjuste(const TCriteriosAjuste& c)
{
    if (c.inicial.isValid() && c.final.isValid() && c.inicial > c.final)
        return N("Data inicial não pode ser maior que a data final!");
    if (c.ordenacao < 0)
        return N("Informe a ordenação!");
    return QString();
}

// The inner SELECT computes VLRCOR with CalcPag, and the outer one repeats it as COPYVLRCOR, so
// the function need not be written twice. The other COPY columns repeat the stored fields;
// Alterada compares with them and AlteraMarca restores from them.
QStringList MontaSqlAjuste(const TCriteriosAjuste& c, QVariantMap& p)
{
    QStringList l;
    l << N("SELECT TAB.*, VLRCOR AS COPYVLRCOR FROM (")
      << N("SELECT CLI.NOMCLI, CLI.ULTNOM, COM.CODSER, COM.SUBSER, COM.NUMNOT, COM.DATCMP, COM.VLRLIQ, COM.CODMOE,")
      << N("       MOE.DESMOE, COM.VLTXJU, COM.INCOJU, COM.INTPJU, COM.VLTXMU, COM.INTPMU,")
      << N("       PAG.CODFIL, PAG.SEQUEN, PAG.NUMPAR, PAG.SUBPAR, PAG.FLGEST, PAG.DOCPGT, PAG.FILUSU, PAG.CODUSU,")
      << N("       PAG.ATU_EM, PAG.SIGNAT, PAG.DATVEN, PAG.VLRPAR, PAG.AUTBAN,")
      << N("       COALESCE(PAG.SUBPAR, PAG.SUBORI) AS SUBORI,")
      << N("       CalcPag(CAST(COM.CODMOE AS VARCHAR), PAG.VLRPAR, PAG.DATVEN, COALESCE(COM.VLTXJU,0), COM.INCOJU,")
      << N("               COM.INTPJU, COALESCE(COM.VLTXMU,0), COM.INTPMU, AGORA(), 0) AS VLRCOR,")
      << N("       PAG.DATVEN AS COPYDATVEN, PAG.VLRPAR AS COPYVLRPAR, PAG.AUTBAN AS COPYAUTBAN")
      << N("  FROM TV_CMP COM")
      << N(" INNER JOIN ZV_CLI CLI ON COM.FILFOR = CLI.FILCLI AND COM.CODFOR = CLI.CODCLI")
      << N(" INNER JOIN TV_PGT PAG ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN")
      << N(" INNER JOIN TD_MOE MOE ON COM.CODMOE = MOE.CODTAB")
      << N(" WHERE COM.FLGEST <> 'D'")
      << N("   AND PAG.FLGEST = 'A'");
    // The copy keeps only the base criteria and drops condicoesData before CondicoesParcelas adds
    // its conditions to l and p. The text above already fixes the situation to open installments
    // (FLGEST 'A'), and the caller's criteria stay untouched.
    TCriteriosParcelas semSituacoes = c;
    semSituacoes.condicoesData.clear();
    CondicoesParcelas(semSituacoes, l, p);
    // Both ends are included, down to the second. With 05/03/2024 as first and last date the
    // parameters are "05/03/2024 00:00:00" and "05/03/2024 23:59:59", which covers the whole day.
    // The C++ format must match the TO_DATE mask. The lines start with AND, so they depend on the
    // fixed WHERE above.
    if (c.periodo) {
        l << N("AND PAG.DATVEN BETWEEN TO_DATE(CAST(:DT_INICIAL AS VARCHAR),'DD/MM/YYYY HH24:MI:SS')")
          << N("AND TO_DATE(CAST(:DT_FINAL AS VARCHAR),'DD/MM/YYYY HH24:MI:SS')");
        p.insert(N("DT_INICIAL"), c.inicial.toString(N("dd/MM/yyyy")) + N(" 00:00:00"));
        p.insert(N("DT_FINAL"), c.final.toString(N("dd/MM/yyyy")) + N(" 23:59:59"));
    }
    // Closes the derived table opened by the first line; a condition on PAG, COM or CLI has to be
    // added before this point, since outside only TAB is visible.
    l << OrdemParcelas(c.ordenacao) << N(") TAB");
    return l;
}

TdmAjuste::TdmAjuste(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmAjuste"));
    Cria();
}

TdmAjuste::~TdmAjuste()
{
    // An instance built apart from the global one, for example with its own connection, must not
    // clear the global when it dies.
    if (dmAjuste == this)
        dmAjuste = nullptr;
}

void TdmAjuste::Cria()
{
    qrDin_Contas = new TZQuery(m_conexao, this);
    qrDin_Contas->Name = N("qrDin_Contas");
    qrDin_Contas->CachedUpdates = true;
    qrDin_Contas->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    // The mark is not a column of the SELECT or of the UPDATE: it lives only in memory and is lost
    // when the list closes.
    qrDin_Contas->AdicionaCampoMemoria(N("VIRTUAL"), QMetaType::QString, T, 1);
    UpdateContas = new TZELVARUpdateSQL(this);
    // Cancelled only while the stored row is still open as it was read.
    UpdateContas->ModifySQL().Assign(
        {N("UPDATE ZV_PAG SET FLGEST = :FLGEST, ATU_EM = :ATU_EM, SIGNAT = :SIGNAT, AUTBAN = :AUTBAN"),
         N(" WHERE SEQUEN = :OLD_SEQUEN AND CODFIL = :OLD_CODFIL AND NUMPAR = :OLD_NUMPAR AND SUBPAR = :OLD_SUBPAR"),
         N("   AND FLGEST = :OLD_FLGEST")});
    // The UPDATE does not set DATVEN or VLRPAR, so the stored installment keeps its date and value
    // whatever the list shows. AUTBAN is set, so an edited bank text is written to the cancelled
    // row as well as to its replacement.
    qrDin_Contas->SetUpdateObject(UpdateContas);
    qrDin_Contas->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    SubParcela = new TZQuery(m_conexao, this);
    SubParcela->Name = N("SubParcela");
    // The replacement starts open and unpaid: FLGEST 'A', with payment date, paid value and
    // discount null. SUBORI receives the SUBPAR of the row it replaces, the link by which
    // qrParcelaOriginal finds it again.
    SubParcela->SQL().Assign(
        {N("INSERT INTO ZV_PAG (SEQUEN, CODFIL, NUMPAR, SUBPAR, FLGEST, DATPGT, ATU_EM, VLRPGT, VLRPAR, FILUSU, CODUSU,"),
         N("                    VLRDES, SIGNAT, DATVEN, SUBORI, AUTBAN)"),
         N("VALUES (:SEQUEN, :CODFIL, :NUMPAR, :SUBPAR, 'A', NULL, :ATU_EM, NULL, :VLRPAR, :FILUSU, :CODUSU,"),
         N("        NULL, :SIGNAT, :DATVEN, :SUBORI, :AUTBAN)")});

    qrParcelaOriginal = new TZQuery(m_conexao, this);
    qrParcelaOriginal->Name = N("qrParcelaOriginal");
    // VLRORI is the cancelled row's own value and VLRPAR the sum of the rows whose SUBORI points
    // to it. The condition on 'C' makes the result empty for a row that was not cancelled.
    qrParcelaOriginal->SQL().Assign(
        {N("SELECT PAG.VLRPAR AS VLRORI,"),
         N("       (SELECT SUM(SUB.VLRPAR) FROM ZV_PAG SUB"),
         N("         WHERE SUB.CODFIL = PAG.CODFIL AND SUB.SEQUEN = PAG.SEQUEN AND SUB.NUMPAR = PAG.NUMPAR"),
         N("           AND SUB.SUBORI = PAG.SUBPAR) AS VLRPAR"),
         N("  FROM ZV_PAG PAG"),
         N(" WHERE PAG.CODFIL = :PCODFIL AND PAG.SEQUEN = :PSEQUEN AND PAG.NUMPAR = :PNUMPAR AND PAG.SUBPAR = :PSUBPAR"),
         N("   AND PAG.FLGEST = 'C'")});

    Parceiro = new TZQuery(m_conexao, this);
    Parceiro->Name = N("Parceiro");
    Parceiro->SQL().Assign({N("SELECT NOMCLI FROM ZV_CLI WHERE FILCLI = :FILFOR AND CODCLI = :CODFOR")});
}

// True when the partner exists. The query is left open so that the caller can read NOMCLI.
bool TdmAjuste::AbreParceiro(const QString& filcli, const QString& codcli)
{
    Parceiro->Close();
    Parceiro->ParamByName(N("FILFOR")).SetAsString(filcli);
    Parceiro->ParamByName(N("CODFOR")).SetAsString(codcli);
    Parceiro->Open();
    return !Parceiro->IsEmpty();
}

// A return of -1 happens before Abre is called, so the previous list, its edits and its totals are
// still there. From Abre on they are gone, even when the new search finds nothing.
int TdmAjuste::Pesquisa(const TCriteriosAjuste& c)
{
    const QString erro = ValidaPesquisaAjuste(c);
    if (!erro.isEmpty()) {
        MostraMensagem(erro, N("Erro"), 0);
        return -1;
    }
    if (!FiltroParceiroAtivo(c)
        && MostraMensagem(N("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), N("Pesquisa pedido"), 3)
               != idYes)
        return -1;
    const int linhas = Abre(c);
    if (linhas == 0)
        MostraMensagem(N("Nenhuma conta satisfaz a condição"), N("Erro"), 0);
    return linhas;
}

int TdmAjuste::Abre(const TCriteriosAjuste& c)
{
    FechaPesquisa();
    QVariantMap parametros;
    qrDin_Contas->SQL().Assign(MontaSqlAjuste(c, parametros));
    // Names and values come from the same call that built the text, so a filter added there needs
    // no change here.
    for (auto i = parametros.cbegin(); i != parametros.cend(); ++i)
        qrDin_Contas->ParamByName(i.key()).SetValue(i.value());
    qrDin_Contas->Open();
    if (qrDin_Contas->IsEmpty()) {
        qrDin_Contas->Close();
        return 0;
    }
    for (const char* campo : {"VLRCOR", "VLRPAR", "VLRLIQ"})
        ConfiguraCampoNumerico(&qrDin_Contas->FieldByName(N(campo)), 12, 4, true, 4);
    // Every row is still marked at this point, so the footers start as the sums of the whole list.
    RecalculaTotais();
    qrDin_Contas->First();
    // Without this the first edit would be counted against the zeros left by FechaPesquisa, adding
    // the full value to the totals instead of the difference.
    EntraCelula();
    return qrDin_Contas->RecordCount();
}

// Discards everything not yet saved, without asking; callers that care must look at
// AlteracoesPendentes first. An open edit is cancelled before the cached updates are dropped.
// Totals and entry values go back to zero so that nothing of the old list leaks into the next one.
void TdmAjuste::FechaPesquisa()
{
    if (qrDin_Contas->Active()) {
        if (qrDin_Contas->State() != TZDataSetState::dsBrowse)
            qrDin_Contas->Cancel();
        qrDin_Contas->CancelUpdates();
    }
    qrDin_Contas->Close();
    TotalParcelas = TotalCorrigido = VlrParEntrada = VlrCorEntrada = Currency();
    DatVenEntrada = QDateTime();
}

bool TdmAjuste::AlteracoesPendentes() const
{
    // A row still in edit counts as pending too, since its typed value has not reached the cache
    // yet.
    return qrDin_Contas->Active()
           && (qrDin_Contas->UpdatesPending() || qrDin_Contas->State() == TZDataSetState::dsEdit);
}

// Full recount over the marked rows, used after opening and after the bulk mark changes; single
// edits adjust the totals by difference instead. The bookmark brings the cursor back, because the
// caller's current row must not change.
void TdmAjuste::RecalculaTotais()
{
    TControlesDesligados congelado(qrDin_Contas);
    const TZBookmark marca = qrDin_Contas->GetBookmark();
    TotalParcelas = TotalCorrigido = Currency();
    for (qrDin_Contas->First(); !qrDin_Contas->Eof(); qrDin_Contas->Next())
        if (Marcada()) {
            TotalParcelas += qrDin_Contas->FieldByName(N("VLRPAR")).AsCurrency();
            TotalCorrigido += qrDin_Contas->FieldByName(N("VLRCOR")).AsCurrency();
        }
    qrDin_Contas->GotoBookmark(marca);
}

// Must run whenever another row becomes current and after each edit: AlteraVencimento and
// AlteraValor subtract these values from the new ones and also restore them when they refuse an
// input. On a closed or empty list the old values stay.
void TdmAjuste::EntraCelula()
{
    if (!qrDin_Contas->Active() || qrDin_Contas->IsEmpty())
        return;
    VlrParEntrada = qrDin_Contas->FieldByName(N("VLRPAR")).AsCurrency();
    VlrCorEntrada = qrDin_Contas->FieldByName(N("VLRCOR")).AsCurrency();
    DatVenEntrada = qrDin_Contas->FieldByName(N("DATVEN")).AsDateTime();
}

// Reads the current row only, so loops must position the query first. The cast is there because
// FieldByName is called on a non-const query; nothing is changed.
bool TdmAjuste::Marcada() const
{
    return const_cast<TZQuery*>(qrDin_Contas)->FieldByName(N("VIRTUAL")).AsString() == T;
}

void TdmAjuste::AlteraMarca(bool marcada)
{
    TCamposGravaveis gravaveis(qrDin_Contas);
    TZQuery& q = *qrDin_Contas;
    // A repeated notification with the same state must stop here, or the row would enter or leave
    // the totals twice.
    if (marcada == Marcada())
        return;
    q.DefineValorMemoria(q.LinhaAtual(), q.IndiceCampo(N("VIRTUAL")), marcada ? T : F);
    const Currency vlrpar = q.FieldByName(N("VLRPAR")).AsCurrency();
    const Currency vlrcor = q.FieldByName(N("VLRCOR")).AsCurrency();
    // When a row is unmarked, its values leave the totals before the loop below restores them.
    // Read at 100.00 and edited to 120.00, it counts as 120.00 in TotalParcelas, so 120.00 is
    // subtracted and only then does the row return to 100.00.
    TotalParcelas += marcada ? vlrpar : -vlrpar;
    TotalCorrigido += marcada ? vlrcor : -vlrcor;
    q.Edit();
    for (const auto& [campo, copia] :
         {std::pair{"DATVEN", "COPYDATVEN"}, std::pair{"VLRPAR", "COPYVLRPAR"}, std::pair{"VLRCOR", "COPYVLRCOR"}})
        q.FieldByName(N(campo)).SetValue(q.FieldByName(N(copia)).Value());
    q.Post();
    EntraCelula();
}

// Recalculates in the program what CalcPag gave when the list was read, with the rates and
// interest codes of the current row and the server's clock. Due date and value come as arguments
// because the callers ask for the result before writing them to the row.
Currency TdmAjuste::ValorCorrigido(const QDateTime& vencimento, Currency valor)
{
    TZQuery& q = *qrDin_Contas;
    return Currency::DoReal(CalculaValorPagamento(
        q.FieldByName(N("CODMOE")).AsString(), q.FieldByName(N("INCOJU")).AsString(),
        q.FieldByName(N("INTPJU")).AsString(), valor.ParaReal(), vencimento, q.FieldByName(N("VLTXJU")).AsFloat(),
        q.FieldByName(N("VLTXMU")).AsFloat(), q.FieldByName(N("INTPMU")).AsString(), ObtemDataHoraServidor(), false));
}

bool TdmAjuste::AlteraVencimento(const QDateTime& data)
{
    TCamposGravaveis gravaveis(qrDin_Contas);
    TZQuery& q = *qrDin_Contas;
    // A refused date still goes through Edit and Post, so that the row shows the entry value
    // again; the totals were not touched and need no correction.
    if (!data.isValid()) {
        MostraMensagem(N("A data de vencimento precisa ser informada!"), N("Erro"), 0);
        q.Edit();
        q.FieldByName(N("DATVEN")).SetAsDateTime(DatVenEntrada);
        q.Post();
        return false;
    }
    const Currency vlrcor = ValorCorrigido(data, q.FieldByName(N("VLRPAR")).AsCurrency());
    q.Edit();
    q.FieldByName(N("DATVEN")).SetAsDateTime(data);
    q.FieldByName(N("VLRCOR")).SetAsCurrency(vlrcor);
    q.Post();
    // Only the corrected total moves, since the installment value is the same. From 110.00 to
    // 104.00 the total drops by 6.00. An unmarked row is in no total.
    if (Marcada()) {
        TotalCorrigido += vlrcor - VlrCorEntrada;
    }
    EntraCelula();
    return true;
}

bool TdmAjuste::AlteraValor(Currency valor, bool vazio)
{
    TCamposGravaveis gravaveis(qrDin_Contas);
    TZQuery& q = *qrDin_Contas;
    // Zero and negative values are refused like an empty cell, and the row gets back the value
    // noted at entry.
    if (vazio || !(valor > Currency())) {
        MostraMensagem(N("O valor da parcela precisa ser maior que zero!"), N("Erro"), 0);
        q.Edit();
        q.FieldByName(N("VLRPAR")).SetAsCurrency(VlrParEntrada);
        q.Post();
        return false;
    }
    const Currency vlrcor = ValorCorrigido(q.FieldByName(N("DATVEN")).AsDateTime(), valor);
    q.Edit();
    q.FieldByName(N("VLRPAR")).SetAsCurrency(valor);
    q.FieldByName(N("VLRCOR")).SetAsCurrency(vlrcor);
    q.Post();
    // The differences are taken from the entry values, which the call to EntraCelula below renews.
    // Going from 100.00 to 80.00 adds -20.00, and then to 90.00 adds 10.00, ending at -10.00.
    // Without the renewal the second step would add another -10.00.
    if (Marcada()) {
        TotalParcelas += valor - VlrParEntrada;
        TotalCorrigido += vlrcor - VlrCorEntrada;
    }
    EntraCelula();
    return true;
}

// No total depends on the bank text, but a change in it alone is enough for Alterada, so a marked
// row is then cancelled and replaced on saving.
void TdmAjuste::AlteraAutenticacao(const QString& texto)
{
    TCamposGravaveis gravaveis(qrDin_Contas);
    qrDin_Contas->Edit();
    qrDin_Contas->FieldByName(N("AUTBAN")).SetAsString(texto);
    qrDin_Contas->Post();
}

// Writes the marks directly instead of calling AlteraMarca for each row: edited dates and values
// stay as they are, and the totals are recounted once at the end.
void TdmAjuste::Inverte()
{
    TControlesDesligados congelado(qrDin_Contas);
    const TZBookmark marca = qrDin_Contas->GetBookmark();
    const int coluna = qrDin_Contas->IndiceCampo(N("VIRTUAL"));
    for (qrDin_Contas->First(); !qrDin_Contas->Eof(); qrDin_Contas->Next())
        qrDin_Contas->DefineValorMemoria(qrDin_Contas->LinhaAtual(), coluna, Marcada() ? F : T);
    qrDin_Contas->GotoBookmark(marca);
    RecalculaTotais();
}

// Rows edited earlier enter the totals with their edited values, not with those read.
void TdmAjuste::MarcaTodos()
{
    TControlesDesligados congelado(qrDin_Contas);
    const TZBookmark marca = qrDin_Contas->GetBookmark();
    const int coluna = qrDin_Contas->IndiceCampo(N("VIRTUAL"));
    for (qrDin_Contas->First(); !qrDin_Contas->Eof(); qrDin_Contas->Next())
        qrDin_Contas->DefineValorMemoria(qrDin_Contas->LinhaAtual(), coluna, T);
    qrDin_Contas->GotoBookmark(marca);
    RecalculaTotais();
}

// Leaves both totals at zero. Edits remain visible in the rows, but Grava ignores them while the
// rows are unmarked.
void TdmAjuste::DesmarcaTodos()
{
    TControlesDesligados congelado(qrDin_Contas);
    const TZBookmark marca = qrDin_Contas->GetBookmark();
    const int coluna = qrDin_Contas->IndiceCampo(N("VIRTUAL"));
    for (qrDin_Contas->First(); !qrDin_Contas->Eof(); qrDin_Contas->Next())
        qrDin_Contas->DefineValorMemoria(qrDin_Contas->LinhaAtual(), coluna, F);
    qrDin_Contas->GotoBookmark(marca);
    RecalculaTotais();
}

// Compares the current row with the values read, not with its edit history: 100.00 changed to
// 120.00 and back to 100.00 is unchanged and produces no new sub-installment. VLRCOR is left out
// because it is calculated, not entered.
bool TdmAjuste::Alterada() const
{
    auto& q = *const_cast<TZQuery*>(qrDin_Contas);
    return q.FieldByName(N("DATVEN")).AsDateTime() != q.FieldByName(N("COPYDATVEN")).AsDateTime()
           || q.FieldByName(N("VLRPAR")).AsCurrency() != q.FieldByName(N("COPYVLRPAR")).AsCurrency()
           || q.FieldByName(N("AUTBAN")).AsString() != q.FieldByName(N("COPYAUTBAN")).AsString();
}

// Each marked row that changed: cancelled in the list with its own date and value, and its
// next sub-installment inserted with the new data.
void TdmAjuste::CancelaEInsere(const QDateTime& agora)
{
    TCamposGravaveis gravaveis(qrDin_Contas);
    TZQuery& q = *qrDin_Contas;
    AjustadasUltima = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        if (!Marcada() || !Alterada())
            continue;
        const QString codfil = q.FieldByName(N("CODFIL")).AsString(), sequen = q.FieldByName(N("SEQUEN")).AsString(),
                      numpar = q.FieldByName(N("NUMPAR")).AsString(), subpar = q.FieldByName(N("SUBPAR")).AsString();
        // The new data must be taken before the row returns to its COPY values below; read later,
        // the insert would repeat the old date and value.
        const QVariant datven = q.FieldByName(N("DATVEN")).Value(), vlrpar = q.FieldByName(N("VLRPAR")).Value();
        const QString autban = q.FieldByName(N("AUTBAN")).AsString();
        QString nova;
        ProximaSubparcela(codfil, sequen, numpar, nova);
        // This changes only the cached row. The database receives the cancellation later, from
        // GravaCanceladas, while the insert below is executed at once; the transaction opened in
        // Grava holds both together.
        q.Edit();
        q.FieldByName(N("FLGEST")).SetAsString(N("C"));
        q.FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        q.FieldByName(N("DATVEN")).SetValue(q.FieldByName(N("COPYDATVEN")).Value());
        q.FieldByName(N("VLRPAR")).SetValue(q.FieldByName(N("COPYVLRPAR")).Value());
        q.Post();
        SubParcela->ParamByName(N("SEQUEN")).SetAsString(sequen);
        SubParcela->ParamByName(N("CODFIL")).SetAsString(codfil);
        SubParcela->ParamByName(N("NUMPAR")).SetAsString(numpar);
        SubParcela->ParamByName(N("SUBPAR")).SetAsString(nova);
        SubParcela->ParamByName(N("ATU_EM")).SetAsDateTime(agora);
        SubParcela->ParamByName(N("VLRPAR")).SetValue(vlrpar);
        SubParcela->ParamByName(N("FILUSU")).SetAsString(FilialUsuario);
        SubParcela->ParamByName(N("CODUSU")).SetAsString(CodigoUsuario);
        SubParcela->ParamByName(N("SIGNAT")).SetAsInteger(AtualizaSignat(true, QVariant()));
        SubParcela->ParamByName(N("DATVEN")).SetValue(datven);
        // The old number goes into SUBORI and the new one into SUBPAR, so the replacement names
        // the installment it came from.
        SubParcela->ParamByName(N("SUBORI")).SetAsString(subpar);
        SubParcela->ParamByName(N("AUTBAN")).SetAsString(autban);
        SubParcela->ExecSQLLote(1);
        ++AjustadasUltima;
    }
}

// The marked rows with changes through UpdateContas; a cancelled row whose replacements
// add up to another value records the difference in VLRDIF.
void TdmAjuste::GravaCanceladas()
{
    TZQuery& q = *qrDin_Contas;
    TTiposRegistro tipos(q, rtModified);
    q.PercorreRegistros([&](TZUpdateStatus) {
        // Changing a mark also posts the row, so an unmarked row can be among the modified ones;
        // it must not be written.
        if (q.FieldByName(N("VIRTUAL")).AsString() != T)
            return;
        q.AplicaRegistroPercorrido(ukModify);
        qrParcelaOriginal->Close();
        qrParcelaOriginal->ParamByName(N("PCODFIL")).SetAsString(q.FieldByName(N("CODFIL")).AsString());
        qrParcelaOriginal->ParamByName(N("PSEQUEN")).SetAsString(q.FieldByName(N("SEQUEN")).AsString());
        qrParcelaOriginal->ParamByName(N("PNUMPAR")).SetAsString(q.FieldByName(N("NUMPAR")).AsString());
        qrParcelaOriginal->ParamByName(N("PSUBPAR")).SetAsString(q.FieldByName(N("SUBPAR")).AsString());
        qrParcelaOriginal->Open();
        // A marked row that was posted but not cancelled still has FLGEST 'A', so the query finds
        // nothing and there is no difference to record.
        if (qrParcelaOriginal->IsEmpty())
            return;
        const Currency propria = qrParcelaOriginal->FieldByName(N("VLRORI")).AsCurrency();
        const Currency soma = qrParcelaOriginal->FieldByName(N("VLRPAR")).AsCurrency();
        qrParcelaOriginal->Close();
        // With only the date or the bank text changed, the sum equals the original and VLRDIF is
        // not written. An installment of 100.00 replaced by one of 120.00 records 20.00; replaced
        // by one of 80.00, it records -20.00.
        if (soma == propria)
            return;
        // Uses the list's connection, on which Grava opened the transaction, so a rollback undoes
        // this update too.
        TZQuery dif(q.Connection());
        dif.SQL().Assign({N("UPDATE ZV_PAG SET VLRDIF = :VLRDIF"),
                          N(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND NUMPAR = :NUMPAR AND SUBPAR = :SUBPAR")});
        dif.ParamByName(N("VLRDIF")).SetAsCurrency(soma - propria);
        for (const char* chave : {"CODFIL", "SEQUEN", "NUMPAR", "SUBPAR"})
            dif.ParamByName(N(chave)).SetAsString(q.FieldByName(N(chave)).AsString());
        dif.ExecSQLLote(1);
    });
}

bool TdmAjuste::Grava()
{
    TZQuery& q = *qrDin_Contas;
    // A value still being edited is posted first; otherwise it would miss the comparison in
    // Alterada.
    if (q.Active() && q.State() == TZDataSetState::dsEdit)
        q.Post();
    if (!q.Active() || q.IsEmpty()) {
        MostraMensagem(N("É preciso fazer uma pesquisa primeiro!"), N("Erro"), 0);
        return false;
    }
    bool algumaMarcada = false;
    {
        // The inner block ends before the message below, so the controls are released again by the
        // time the user sees it.
        TControlesDesligados congelado(qrDin_Contas);
        for (q.First(); !q.Eof() && !algumaMarcada; q.Next())
            algumaMarcada = Marcada();
        q.First();
    }
    if (!algumaMarcada) {
        MostraMensagem(N("Marque pelo menos uma conta para iniciar o ajuste!"), N("Erro"), 0);
        return false;
    }
    try {
        TControlesDesligados congelado(qrDin_Contas);
        TTransacaoEscopo transacao(q.Connection());
        // The server's time is read once, so all rows cancelled and inserted by this save carry
        // the same ATU_EM.
        CancelaEInsere(ObtemDataHoraServidor());
        // Nothing to adjust is not treated as a refusal: the save goes on, the list closes and the
        // result is true.
        if (AjustadasUltima == 0)
            MostraMensagem(N("Nenhuma conta precisou ser ajustada!"), N("Aviso"), 1);
        GravaCanceladas();
        transacao.Commit();
        // The cache is accepted only after the database has committed.
        q.CommitUpdates();
    } catch (...) {
        // The transaction and the control lock, both local to the try block, have already ended
        // here. The cached rows may say 'C' while the stored ones were rolled back, so the list is
        // dropped and a new search is needed.
        FechaPesquisa();
        throw;
    }
    FechaPesquisa();
    return true;
}
