/*
 * Replaces chosen installments of a purchase with newly dated ones. CarregaDocumento finds the
 * purchase in qr_Doc, loads its installments into qr_Pag with the open ones ticked, and opens
 * qr_Pgt empty for the new rows. New rows come from SugereParcelas or from IncluiParcela followed
 * by DefineNovaParcela, and Renumera numbers them after the last existing installment.
 * SomaParcelas, ValorReparcelamento and DescontoAcrescimo are kept in step by SomaSelecionadas and
 * Renumera. Edits stay in the two caches until Grava checks them, links old and new rows by one
 * renegotiation number and writes both sets in a single transaction.
 */
#include "ZVDRECTP.h"
#include "ZVUGuardasPagar.h"

#include "ZVFParcela.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

TdmReCtp* dmReCtp = nullptr;

// Creates the module on the first call and returns the same one afterwards; the destructor clears
// the global, so a later call would create a new one.
TdmReCtp* CriaDmReCtp()
{
    if (!dmReCtp)
        dmReCtp = new TdmReCtp();
    return dmReCtp;
}

// Registers the creation during static initialisation. The owner passed to the callback is
// ignored, so the module has no parent.
static TRegistraCriacaoInicial s_registro(300, "dmReCtp", [](QObject*) -> QObject* { return CriaDmReCtp(); });

namespace {

using ZVPagar::TCamposGravaveis;
using ZVPagar::TControlesDesligados;

QString N(const char* t) { return QString::fromUtf8(t); }
const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");

// Installment numbers are two-character text padded with a blank on the left: 7 becomes " 7" and
// 12 stays "12". The padding makes text order follow numeric order, which UltimaParcela relies on.
QString Numero(int n) { return QString::number(n).rightJustified(2, QLatin1Char(' ')); }



// Shared by qr_Pag and qr_Pgt, so old and new rows have the same columns. The parameters of the
// INSERT in Cria take their values from these names; a column removed here must go there too.
const char* const ColunasParcela =
    "PAG.NUMPAR, PAG.SUBPAR, PAG.DATVEN, PAG.VLRPAR, PAG.FLGEST, DOM.DESDOM AS DESPAR, PAG.SEQUEN, PAG.CODFIL,"
    " PAG.DATPGT, PAG.VLRPGT, PAG.FILUSU, PAG.CODUSU, PAG.CONPGT, PAG.DOCPGT, PAG.VLRDES, PAG.SIGNAT, PAG.FILAUT,"
    " PAG.CODAUT, PAG.FILPRO, PAG.CODPRO, PAG.VLRDIF, PAG.DATPRX, PAG.FILDOP, PAG.SEQDOP, PAG.CODBCO, PAG.RENORI";
// The left join keeps an installment whose situation has no description in ZV_DOM; its DESPAR is
// then null.
const char* const JuncaoSituacao =
    "  FROM TV_PGT PAG LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'PAG' AND DOM.NOMCPO = 'FLGEST' AND DOM.CODCHR = PAG.FLGEST";

} // namespace

TdmReCtp::TdmReCtp(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmReCtp"));
    Cria();
}

TdmReCtp::~TdmReCtp()
{
    if (dmReCtp == this)
        dmReCtp = nullptr;
}

void TdmReCtp::Cria()
{
    qr_Doc = new TZQuery(m_conexao, this);
    qr_Doc->Name = N("qr_Doc");

    qr_Pag = new TZQuery(m_conexao, this);
    qr_Pag->Name = N("qr_Pag");
    qr_Pag->CachedUpdates = true;
    qr_Pag->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    // VIRTUAL is the selection mark, computed and never stored: open installments arrive ticked
    // and the others unticked. Situations 'X' and 'C' are left out, so installments replaced by an
    // earlier save do not come back.
    qr_Pag->SQL().Assign({N("SELECT CASE WHEN PAG.FLGEST IN ('A') THEN CAST('T' AS CHAR(1)) ELSE CAST('F' AS CHAR(1)) END"
                            " AS VIRTUAL,"),
                          N(ColunasParcela) + N(", PAG.RENEGO"), N(JuncaoSituacao),
                          N(" WHERE PAG.CODFIL = :CODFIL AND PAG.SEQUEN = :SEQUEN AND PAG.FLGEST NOT IN ('X', 'C')"),
                          N(" ORDER BY PAG.NUMPAR, PAG.SUBPAR")});
    up_Pag = new TZELVARUpdateSQL(this);
    // Replaced only while the stored installment is still in the situation it was read in.
    up_Pag->ModifySQL().Assign(
        {N("UPDATE ZV_PAG SET FLGEST = :FLGEST, RENEGO = :RENEGO"),
         N(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMPAR = :OLD_NUMPAR AND SUBPAR = :OLD_SUBPAR"),
         N("   AND FLGEST = :OLD_FLGEST")});
    qr_Pag->SetUpdateObject(up_Pag);
    qr_Pag->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    qr_Pgt = new TZQuery(m_conexao, this);
    qr_Pgt->Name = N("qr_Pgt");
    qr_Pgt->CachedUpdates = true;
    // The impossible condition gives the columns with no rows; what qr_Pgt holds is only what was
    // appended here.
    qr_Pgt->SQL().Assign({N("SELECT ") + N(ColunasParcela), N(JuncaoSituacao), N(" WHERE 1 = 0")});
    up_Pgt = new TZELVARUpdateSQL(this);
    up_Pgt->InsertSQL().Assign(
        {N("INSERT INTO ZV_PAG (SEQUEN, CODFIL, NUMPAR, SUBPAR, FLGEST, DATVEN, DATPGT, VLRPGT, VLRPAR, FILUSU, CODUSU,"),
         N("  CONPGT, DOCPGT, VLRDES, SIGNAT, FILAUT, CODAUT, FILPRO, CODPRO, VLRDIF, DATPRX, FILDOP, SEQDOP, CODBCO,"),
         N("  RENORI)"),
         N("VALUES (:SEQUEN, :CODFIL, :NUMPAR, :SUBPAR, :FLGEST, :DATVEN, :DATPGT, :VLRPGT, :VLRPAR, :FILUSU, :CODUSU,"),
         N("  :CONPGT, :DOCPGT, :VLRDES, :SIGNAT, :FILAUT, :CODAUT, :FILPRO, :CODPRO, :VLRDIF, :DATPRX, :FILDOP,"),
         N("  :SEQDOP, :CODBCO, :RENORI)")});
    qr_Pgt->SetUpdateObject(up_Pgt);
    qr_Pgt->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // The zero number is a placeholder until Renumera runs. The key comes from the purchase, and
    // the user from whichever row of qr_Pag is current, so the position of that cursor matters
    // when a row is appended.
    qr_Pgt->OnNewRecord = [this](TZQuery& q) {
        q.FieldByName(N("NUMPAR")).SetAsString(N(" 0"));
        q.FieldByName(N("SUBPAR")).SetAsString(N(" 0"));
        q.FieldByName(N("CODFIL")).SetAsString(qr_Doc->FieldByName(N("CODFIL")).AsString());
        q.FieldByName(N("SEQUEN")).SetAsString(qr_Doc->FieldByName(N("SEQUEN")).AsString());
        q.FieldByName(N("FLGEST")).SetAsString(N("A"));
        if (qr_Pag->Active() && !qr_Pag->IsEmpty()) {
            q.FieldByName(N("FILUSU")).SetValue(qr_Pag->FieldByName(N("FILUSU")).Value());
            q.FieldByName(N("CODUSU")).SetValue(qr_Pag->FieldByName(N("CODUSU")).Value());
        }
    };
    // An appended row left without date and value goes away.
    qr_Pgt->AfterPost = [](TZQuery& q) {
        if (q.FieldByName(N("VLRPAR")).IsNull() && q.FieldByName(N("DATVEN")).IsNull())
            q.Delete();
    };
}

bool TdmReCtp::Carregado() const { return qr_Doc->Active() && qr_Pag->Active(); }

// Drops pending work without asking; Desfaz is the one that asks. An edit in progress is cancelled
// before the cached changes, and the totals return to zero so that the next document does not
// inherit them.
void TdmReCtp::Fecha()
{
    for (TZQuery* q : {qr_Pgt, qr_Pag}) {
        if (q->Active()) {
            if (q->State() != TZDataSetState::dsBrowse)
                q->Cancel();
            q->CancelUpdates();
        }
        q->Close();
    }
    qr_Doc->Close();
    SomaParcelas = ValorReparcelamento = DescontoAcrescimo = Currency();
}

bool TdmReCtp::CarregaDocumento(const QString& filcli, const QString& codcli, const QString& codser,
                                const QString& subser, const QString& numdoc)
{
    Fecha();
    QStringList sql{N("SELECT CODFIL, SEQUEN, DATCMP FROM TV_CMP"),
                    N(" WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND RTRIM(CODSER) = :CODSER")};
    // Without a subseries both the condition and its parameter are left out, and any subseries
    // matches.
    if (!subser.trimmed().isEmpty())
        sql << N("   AND SUBSER = :SUBSER");
    sql << N("   AND NUMNOT = :NUMNOT AND FLGEST <> 'D'");
    qr_Doc->SQL().Assign(sql);
    qr_Doc->ParamByName(N("FILFOR")).SetAsString(filcli);
    qr_Doc->ParamByName(N("CODFOR")).SetAsString(codcli);
    // The series as typed is padded with blanks on the right; stored series may not be.
    qr_Doc->ParamByName(N("CODSER")).SetAsString(codser.trimmed());
    if (!subser.trimmed().isEmpty())
        qr_Doc->ParamByName(N("SUBSER")).SetAsString(subser);
    qr_Doc->ParamByName(N("NUMNOT")).SetAsString(numdoc);
    qr_Doc->Open();
    // Every refusal goes through here, so a failed load leaves all three datasets closed and the
    // totals at zero before the message appears.
    const auto recusa = [this](const char* texto) {
        Fecha();
        MostraMensagem(N(texto), N("Aviso"), 1);
        return false;
    };
    if (qr_Doc->IsEmpty())
        return recusa("Nenhum documento encontrado!");
    const QString codfil = qr_Doc->FieldByName(N("CODFIL")).AsString();
    const QString sequen = qr_Doc->FieldByName(N("SEQUEN")).AsString();
    // Counted separately because qr_Pag also brings installments that are not open: a document
    // with only paid ones would load rows but have nothing to replace.
    TZQuery abertas(qr_Doc->Connection());
    abertas.SQL().Assign({N("SELECT COUNT(*) AS QTDE FROM TV_PGT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"
                            " AND FLGEST = 'A'")});
    abertas.ParamByName(N("CODFIL")).SetAsString(codfil);
    abertas.ParamByName(N("SEQUEN")).SetAsString(sequen);
    abertas.Open();
    if (abertas.FieldByName(N("QTDE")).AsInteger() == 0)
        return recusa("Nenhuma parcela em aberto encontrada para este documento!");
    qr_Pag->ParamByName(N("CODFIL")).SetAsString(codfil);
    qr_Pag->ParamByName(N("SEQUEN")).SetAsString(sequen);
    qr_Pag->Open();
    if (qr_Pag->IsEmpty())
        return recusa("Nenhuma parcela encontrada!");
    qr_Pgt->Open();
    for (TZQuery* q : {qr_Pag, qr_Pgt})
        ConfiguraCampoNumerico(&q->FieldByName(N("VLRPAR")), 12, 2, true, 4);
    // The open installments are already ticked, so the selected total has to be worked out before
    // anyone changes a mark.
    SomaSelecionadas();
    return true;
}

bool TdmReCtp::Desfaz()
{
    // Asks only when there are new rows or one is being inserted. Changes to the selection alone
    // are dropped without a question.
    if (qr_Pgt->Active() && (!qr_Pgt->IsEmpty() || qr_Pgt->State() == TZDataSetState::dsInsert)
        && MostraMensagem(N("Deseja abandonar o reparcelamento?"), N("Desfazer Alterações"), 3) != idYes)
        return false;
    Fecha();
    return true;
}

bool TdmReCtp::Selecionada() const
{
    return const_cast<TZQuery*>(qr_Pag)->FieldByName(N("VIRTUAL")).AsString() == T;
}

bool TdmReCtp::Paga() const
{
    return const_cast<TZQuery*>(qr_Pag)->FieldByName(N("FLGEST")).AsString() == QLatin1String("P");
}

// Returns false when the installment is paid and the choice was refused. The mark is posted to the
// cache and the totals are recomputed on every change.
bool TdmReCtp::AlteraSelecao(bool selecionada)
{
    TCamposGravaveis gravaveis(qr_Pag);
    if (Paga()) {
        // A paid installment is never selected (a tick from the grid is taken back).
        if (Selecionada()) {
            qr_Pag->Edit();
            qr_Pag->FieldByName(N("VIRTUAL")).SetAsString(F);
            qr_Pag->Post();
            SomaSelecionadas();
        }
        return false;
    }
    qr_Pag->Edit();
    qr_Pag->FieldByName(N("VIRTUAL")).SetAsString(selecionada ? T : F);
    qr_Pag->Post();
    SomaSelecionadas();
    return true;
}

// Each AlteraSelecao sums the whole set but puts the cursor back on its row, so this loop can
// carry on from there. Paid installments stay unticked.
void TdmReCtp::Inverte()
{
    TControlesDesligados congelado(qr_Pag);
    const TZBookmark marca = qr_Pag->GetBookmark();
    for (qr_Pag->First(); !qr_Pag->Eof(); qr_Pag->Next())
        AlteraSelecao(!Selecionada());
    qr_Pag->GotoBookmark(marca);
}

void TdmReCtp::MarcaTodos()
{
    TControlesDesligados congelado(qr_Pag);
    const TZBookmark marca = qr_Pag->GetBookmark();
    // Rows already ticked are passed over, which saves an edit and a new sum for each. Paid rows
    // are refused by AlteraSelecao.
    for (qr_Pag->First(); !qr_Pag->Eof(); qr_Pag->Next())
        if (!Selecionada())
            AlteraSelecao(true);
    qr_Pag->GotoBookmark(marca);
}

void TdmReCtp::DesmarcaTodos()
{
    TControlesDesligados congelado(qr_Pag);
    const TZBookmark marca = qr_Pag->GetBookmark();
    for (qr_Pag->First(); !qr_Pag->Eof(); qr_Pag->Next())
        if (Selecionada())
            AlteraSelecao(false);
    qr_Pag->GotoBookmark(marca);
}

void TdmReCtp::SomaSelecionadas()
{
    TControlesDesligados congelado(qr_Pag);
    const TZBookmark marca = qr_Pag->GetBookmark();
    SomaParcelas = Currency();
    for (qr_Pag->First(); !qr_Pag->Eof(); qr_Pag->Next())
        if (Selecionada())
            SomaParcelas += qr_Pag->FieldByName(N("VLRPAR")).AsCurrency();
    qr_Pag->GotoBookmark(marca);
    // The difference is new minus selected: 310.00 of new installments against 300.00 selected
    // gives 10.00 added, and 290.00 gives -10.00, a discount.
    DescontoAcrescimo = ValorReparcelamento - SomaParcelas;
}

// Takes the number of the last row, which is the highest because qr_Pag is ordered by NUMPAR. It
// reads by index and leaves the cursor alone; with no rows loaded the result is 0.
int TdmReCtp::UltimaParcela() const
{
    TZQuery& q = *qr_Pag;
    if (!q.Active() || q.IsEmpty())
        return 0;
    const int ultima = q.RecordCount() - 1;
    return q.ValorLinha(ultima, q.IndiceCampo(N("NUMPAR"))).toString().trimmed().toInt();
}

// Numbers the new rows in their present order after the last existing one and sums them again. If
// the last installment is " 5", three new rows become " 6", " 7" and " 8".
void TdmReCtp::Renumera()
{
    TCamposGravaveis gravaveis(qr_Pgt);
    if (m_renumerando || !qr_Pgt->Active())
        return;
    // Posting rows below can lead back into this method; the flag stops the second entry, and the
    // small guard object clears it on every way out, exceptions included.
    m_renumerando = true;
    struct TFim {
        bool& b;
        ~TFim() { b = false; }
    } fim{m_renumerando};
    // A row still being typed is posted first, otherwise it would miss its number and the total.
    // If it has neither date nor value, AfterPost removes it.
    if (qr_Pgt->State() != TZDataSetState::dsBrowse)
        qr_Pgt->Post();
    if (!qr_Pgt->Active())
        return;
    TControlesDesligados congelado(qr_Pgt);
    const TZBookmark marca = qr_Pgt->GetBookmark();
    int numero = UltimaParcela();
    ValorReparcelamento = Currency();
    for (qr_Pgt->First(); !qr_Pgt->Eof(); qr_Pgt->Next()) {
        qr_Pgt->Edit();
        qr_Pgt->FieldByName(N("NUMPAR")).SetAsString(Numero(++numero));
        qr_Pgt->Post();
        ValorReparcelamento += qr_Pgt->FieldByName(N("VLRPAR")).AsCurrency();
    }
    qr_Pgt->GotoBookmark(marca);
    DescontoAcrescimo = ValorReparcelamento - SomaParcelas;
}

bool TdmReCtp::SugereParcelas()
{
    TCamposGravaveis gravaveis(qr_Pgt);
    // Covers both an empty selection and selected installments that add up to zero.
    if (SomaParcelas == Currency()) {
        MostraMensagem(N("O total das parcelas selecionadas é zero, não há valor a reparcelar!"), N("Aviso"), 1);
        return false;
    }
    // Only the numbers above the last existing installment are free: with 99 as the limit and 95
    // as the last number, 4 new installments fit.
    const int livres = MaximoParcelasReCtp - UltimaParcela();
    const QString noMaximo = N("Não é possível reparcelar, número máximo de parcelas já atingido (99)!");
    if (livres <= 0) {
        MostraMensagem(noMaximo, N("Aviso"), 1);
        return false;
    }
    const TZBookmark marca = qr_Pag->GetBookmark();
    TfrmParcela::DefineMaximoParcelas(livres);
    const auto lista = TfrmParcela::GeraParcelas(0, 0, 0, SomaParcelas, qr_Doc->FieldByName(N("DATCMP")).AsDate());
    qr_Pag->GotoBookmark(marca);
    // No list means nothing was generated, and the new rows entered before are kept. They are
    // discarded only once a list has passed the size check.
    if (!lista)
        return false;
    if (lista->size() > livres) {
        MostraMensagem(noMaximo, N("Aviso"), 1);
        return false;
    }
    qr_Pgt->CancelUpdates();
    qr_Pgt->Close();
    qr_Pgt->Open();
    for (const QString& entrada : *lista) {
        QDate vencimento;
        Currency valor;
        // An entry that cannot be read is passed over and gets no row.
        if (!LeEntradaParcela(entrada, vencimento, valor))
            continue;
        qr_Pgt->Append();
        qr_Pgt->FieldByName(N("DATVEN")).SetAsDate(vencimento);
        qr_Pgt->FieldByName(N("VLRPAR")).SetAsCurrency(valor);
        qr_Pgt->Post();
    }
    // The rows were appended with the placeholder number; this gives them their sequence and
    // updates the total and the difference.
    Renumera();
    return true;
}

bool TdmReCtp::IncluiParcela()
{
    TCamposGravaveis gravaveis(qr_Pgt);
    // Posts the row being typed before counting. One left blank is removed by AfterPost and takes
    // no place in the limit.
    if (qr_Pgt->State() != TZDataSetState::dsBrowse)
        qr_Pgt->Post();
    if (UltimaParcela() + qr_Pgt->RecordCount() >= MaximoParcelasReCtp) {
        MostraMensagem(N("Não é possível incluir a parcela, número máximo de parcelas já atingido (99)!"), N("Aviso"), 1);
        return false;
    }
    // The row stays in insertion, without date or value, until DefineNovaParcela fills and posts
    // it.
    qr_Pgt->Append();
    return true;
}

void TdmReCtp::DefineNovaParcela(const QDate& vencimento, Currency valor)
{
    TCamposGravaveis gravaveis(qr_Pgt);
    // After IncluiParcela the row is already being inserted and is filled as it is; from browsing,
    // the current row is changed instead.
    if (qr_Pgt->State() == TZDataSetState::dsBrowse)
        qr_Pgt->Edit();
    if (vencimento.isValid())
        qr_Pgt->FieldByName(N("DATVEN")).SetAsDate(vencimento);
    else
        qr_Pgt->FieldByName(N("DATVEN")).Clear();
    qr_Pgt->FieldByName(N("VLRPAR")).SetAsCurrency(valor);
    qr_Pgt->Post();
    Renumera();
}

bool TdmReCtp::ExcluiParcela()
{
    if (!qr_Pgt->Active() || qr_Pgt->IsEmpty())
        return false;
    if (MostraMensagem(N("Deseja excluir esta parcela?"), N("Excluir Parcela"), 3) != idYes)
        return false;
    qr_Pgt->Delete();
    // Closes the gap in the numbering: after deleting " 7" from " 6", " 7" and " 8", the last row
    // becomes " 7".
    Renumera();
    if (qr_Pgt->IsEmpty()) {
        ValorReparcelamento = Currency();
        DescontoAcrescimo = -SomaParcelas;
    }
    return true;
}

// One more than the highest RENEGO of the purchase: stored 2 and 10 give 11, where a text
// comparison would have chosen 2. With none stored the result is 1. The limit of nine digits keeps
// the conversion within the integer range.
int TdmReCtp::ProximaRenegociacao()
{
    TZQuery q(qr_Doc->Connection());
    // Counted as numbers (past 9); a stored value that is not a number is passed over.
    q.SQL().Assign({N("SELECT COALESCE(MAX(CASE WHEN TRIM(RENEGO) ~ '^[0-9]{1,9}$' THEN CAST(TRIM(RENEGO) AS INTEGER) END),"
                      " 0) + 1 AS PRXNEG FROM TV_PGT"),
                    N(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
    q.ParamByName(N("CODFIL")).SetAsString(qr_Doc->FieldByName(N("CODFIL")).AsString());
    q.ParamByName(N("SEQUEN")).SetAsString(qr_Doc->FieldByName(N("SEQUEN")).AsString());
    q.Open();
    return int(q.FieldByName(N("PRXNEG")).AsInteger());
}

// The save's checks of the new rows and of the selection; the warning, empty when it may go on.
QString TdmReCtp::ConfereNovas()
{
    if (qr_Pgt->IsEmpty())
        return N("Nenhuma parcela foi informada no reparcelamento!");
    // A failed check returns in the middle of the loop, so the cursor stays on the row the message
    // names.
    for (qr_Pgt->First(); !qr_Pgt->Eof(); qr_Pgt->Next()) {
        const QString chave = qr_Pgt->FieldByName(N("NUMPAR")).AsString() + N("-")
                              + qr_Pgt->FieldByName(N("SUBPAR")).AsString() + N("!");
        if (qr_Pgt->FieldByName(N("DATVEN")).IsNull())
            return N("Informe uma data de vencimento para parcela ") + chave;
        if (qr_Pgt->FieldByName(N("VLRPAR")).IsNull() || !(qr_Pgt->FieldByName(N("VLRPAR")).AsCurrency() > Currency()))
            return N("Informe um valor positivo para parcela ") + chave;
    }
    // The rows are already counted here, so exactly 99 is accepted; IncluiParcela refuses at 99
    // because it checks before adding one more.
    if (UltimaParcela() + qr_Pgt->RecordCount() > MaximoParcelasReCtp)
        return N("Não é possível reparcelar, número máximo de parcelas já atingido (99)!");
    bool alguma = false;
    for (qr_Pag->First(); !qr_Pag->Eof() && !alguma; qr_Pag->Next())
        alguma = Selecionada() && !Paga();
    if (!alguma)
        return N("Selecione pelo menos uma parcela a ser substituída pelo reparcelamento!");
    return QString();
}

// Only the selected rows are written; the selection changes of the others never are.
void TdmReCtp::AplicaSelecionadas()
{
    // The rows are applied one by one because a changed tick also leaves a pending change in the
    // cache. Applying everything would send the unticked rows too.
    TTiposRegistro tipos(*qr_Pag, rtModified);
    qr_Pag->PercorreRegistros([this](TZUpdateStatus) {
        if (qr_Pag->FieldByName(N("VIRTUAL")).AsString() == T && !Paga())
            qr_Pag->AplicaRegistroPercorrido(ukModify);
    });
}

// Returns true only when both sets were written, and then everything is closed. When a check fails
// the edits stay for correction.
bool TdmReCtp::Grava()
{
    // Pending edits are posted first so that the checks and the totals see them.
    for (TZQuery* q : {qr_Pag, qr_Pgt})
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Post();
    if (!Carregado())
        return false;
    // Rows typed by hand get their numbers (and the total) before they are checked.
    Renumera();
    const QString aviso = ConfereNovas();
    if (!aviso.isEmpty()) {
        MostraMensagem(aviso, N("Aviso"), 1);
        return false;
    }
    // The same number goes to RENEGO of the replaced installments and to RENORI of the new ones;
    // it is what ties the two sets together.
    const QString numero = QString::number(ProximaRenegociacao());
    {
        TCamposGravaveis gravaveisPag(qr_Pag), gravaveisPgt(qr_Pgt);
        TControlesDesligados congelado(qr_Pag);
        // A paid installment is never replaced, whatever its mark says.
        for (qr_Pag->First(); !qr_Pag->Eof(); qr_Pag->Next())
            if (Selecionada() && !Paga()) {
                // The situation changes in the cache only. The update still compares the stored
                // row with the situation as read, through OLD_FLGEST.
                qr_Pag->Edit();
                qr_Pag->FieldByName(N("FLGEST")).SetAsString(N("C"));
                qr_Pag->FieldByName(N("RENEGO")).SetAsString(numero);
                qr_Pag->Post();
            }
        TControlesDesligados congeladoNovas(qr_Pgt);
        for (qr_Pgt->First(); !qr_Pgt->Eof(); qr_Pgt->Next()) {
            qr_Pgt->Edit();
            qr_Pgt->FieldByName(N("RENORI")).SetAsString(numero);
            qr_Pgt->Post();
        }
    }
    try {
        // Both sets go in one transaction, so the old installments are not cancelled without the
        // new ones being inserted.
        TTransacaoEscopo transacao(qr_Pag->Connection());
        AplicaSelecionadas();
        qr_Pgt->ApplyUpdates();
        transacao.Commit();
    } catch (const std::exception& e) {
        // The caches are kept after a failure, with their rows still pending. Another attempt
        // reads a new number and stamps the rows again.
        MostraMensagem(N("Não foi possível completar a Transação. Erro: ") + QString::fromUtf8(e.what()), N("Erro"), 0);
        return false;
    }
    // The caches are confirmed only after the database commit; doing it earlier would lose the
    // pending state if the commit failed.
    qr_Pag->CommitUpdates();
    qr_Pgt->CommitUpdates();
    Fecha();
    return true;
}
