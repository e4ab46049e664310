/*
 * Loads payable instalments into one cached dataset, applies the field rules as the user edits
 * rows, and saves the rows to ZV_PAG in one transaction. A search builds the statement, opens the
 * list and computes the running totals; the Altera methods then change the current row and keep
 * its balance, partial mark and totals in step. Two snapshots of the current row's amounts let the
 * totals move by differences, so they must be taken again when the cursor reaches another row.
 * Saving stamps and checks the rows first, then applies the cache and closes the list. A
 * constructor flag switches between scheduling and authorisation behaviour.
 */
#include "ZVDPRCTP.h"
#include "ZVUGuardasPagar.h"

#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVUProgramacaoPagar.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmProgramacao* dmProgramacao = nullptr;

// Returns the existing instance on later calls. It has neither owner nor connection argument, and
// the destructor resets the global, so a call after destruction builds a new one.
TdmProgramacao* CriaDmProgramacao()
{
    if (!dmProgramacao)
        dmProgramacao = new TdmProgramacao();
    return dmProgramacao;
}

static TRegistraCriacaoInicial s_registro(300, "dmProgramacao",
                                          [](QObject*) -> QObject* { return CriaDmProgramacao(); });

namespace {

using ZVPagar::TCamposGravaveis;
using ZVPagar::TControlesDesligados;

// Goes through UTF-8 so that accented message texts arrive intact.
QString N(const char* t) { return QString::fromUtf8(t); }
const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");
const QString Aberta = QStringLiteral("A");

// Guards the field rules against the writes they make themselves.
struct TAplicando {
    // Remembers the earlier value instead of assuming false: a guard opened inside another puts
    // back true, and the outer one stays in force until its own scope ends.
    explicit TAplicando(bool& b) : m_b(b), m_antes(b) { m_b = true; }
    ~TAplicando() { m_b = m_antes; }
    bool& m_b;
    bool m_antes;
};



// The row in edit, its columns writable; posted when the guard leaves (unless it was in
// edit before).
struct TEdicaoLinha {
    // A nested guard finds the row already in dsEdit and leaves posting to the outer one, as when
    // MoveTotalCorrigido runs inside AlteraSituacao. m_gravaveis is built before Edit and
    // destroyed after the destructor body, so the Post still happens with the columns writable.
    explicit TEdicaoLinha(TZQuery* q) : m_q(q), m_gravaveis(q)
    {
        m_editava = q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert;
        if (!m_editava)
            q->Edit();
    }
    // Post can raise, and destructors are noexcept by default, so without noexcept(false) a failed
    // Post would end the program instead of reaching the caller.
    ~TEdicaoLinha() noexcept(false)
    {
        if (!m_editava && m_q->State() == TZDataSetState::dsEdit)
            m_q->Post();
    }
    TZQuery* m_q;
    TCamposGravaveis m_gravaveis;
    bool m_editava;
};

} // namespace

TdmProgramacao::TdmProgramacao(QObject* owner, TZConnection* conexao) : TdmProgramacao(owner, conexao, false)
{
    setObjectName(N("dmProgramacao"));
}

// m_autorizacao must be set before Cria runs, because Cria reads it to choose the dataset's name
// and the columns of the UPDATE.
TdmProgramacao::TdmProgramacao(QObject* owner, TZConnection* conexao, bool autorizacao)
    : QObject(owner), m_conexao(conexao), m_autorizacao(autorizacao)
{
    Cria();
}

TdmProgramacao::~TdmProgramacao()
{
    // Another instance may be destroyed while the global one lives, so the pointer is reset just
    // for the object it names.
    if (dmProgramacao == this)
        dmProgramacao = nullptr;
}

// Builds the cached list and the partner query without opening either. VLRCOR and PARCIAL are
// missing from the UPDATE, so changes to them stay in memory; DATPRX is what carries a partial
// payment to the table, and InicializaLinhas derives PARCIAL from it at the next search.
void TdmProgramacao::Cria()
{
    qrDin_Contas = new TZQuery(m_conexao, this);
    qrDin_Contas->Name = m_autorizacao ? N("DinContas") : N("qrDin_Contas");
    qrDin_Contas->CachedUpdates = true;
    qrDin_Contas->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    UpdateContas = new TZELVARUpdateSQL(this);
    // Written only while the stored row is still in the situation it was read in.
    QStringList modifica{N("UPDATE ZV_PAG SET FILUSU = :FILUSU, CODUSU = :CODUSU, ATU_EM = :ATU_EM, SIGNAT = :SIGNAT,"),
                         N("  VLRPGT = :VLRPGT, DATPGT = :DATPGT, FLGEST = :FLGEST, VLRDIF = :VLRDIF, DATPRX = :DATPRX,"),
                         N("  DOCPGT = :DOCPGT, FILPRO = :FILPRO, CODPRO = :CODPRO, VLRDES = :VLRDES")};
    if (m_autorizacao)
        modifica << N("  , FILAUT = :FILAUT, CODAUT = :CODAUT");
    // The OLD_ values are those the row was read with. If it was read as 'A' and the stored row
    // has since left 'A', the WHERE matches nothing and the newer situation is not overwritten.
    modifica << N(" WHERE SEQUEN = :OLD_SEQUEN AND CODFIL = :OLD_CODFIL AND NUMPAR = :OLD_NUMPAR AND SUBPAR = :OLD_SUBPAR")
             << N("   AND FLGEST = :OLD_FLGEST");
    UpdateContas->ModifySQL().Assign(modifica);
    qrDin_Contas->SetUpdateObject(UpdateContas);
    // A failure travels up to OK, which rolls back and lets the program report it once.
    qrDin_Contas->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    Parceiro = new TZQuery(m_conexao, this);
    Parceiro->Name = N("Parceiro");
    Parceiro->SQL().Assign({N("SELECT NOMCLI FROM ZV_CLI WHERE FILCLI = :FILFOR AND CODCLI = :CODFOR")});
}

// Closes first so that the query runs again with the new keys. True means the partner exists, and
// Parceiro stays open on its row.
bool TdmProgramacao::AbreParceiro(const QString& filcli, const QString& codcli)
{
    Parceiro->Close();
    Parceiro->ParamByName(N("FILFOR")).SetAsString(filcli);
    Parceiro->ParamByName(N("CODFOR")).SetAsString(codcli);
    Parceiro->Open();
    return !Parceiro->IsEmpty();
}

// Returns -1 when the criteria are refused or the user declines, 0 when nothing matches, otherwise
// the row count. After -1 the previous list is still open with its edits; after 0 it is gone,
// because Abre closes it before searching.
int TdmProgramacao::Pesquisa(const TCriteriosParcelas& c)
{
    const QString erro = ValidaPesquisaProgramacao(c, !m_autorizacao);
    if (!erro.isEmpty()) {
        MostraMensagem(erro, N("Erro"), 0);
        return -1;
    }
    if (!c.parceiro
        && MostraMensagem(N("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), N("Pesquisa pedido"), 3)
               != idYes)
        return -1;
    const int linhas = Abre(c);
    if (linhas == 0)
        MostraMensagem(N("Nenhuma conta satisfaz a condição"), N("Erro"), 0);
    return linhas;
}

int TdmProgramacao::Abre(const TCriteriosParcelas& c)
{
    // Drops unsaved edits of the previous list and zeroes the totals, so a caller that wants to
    // keep them must ask AlteracoesPendentes first.
    FechaPesquisa();
    QVariantMap parametros;
    // Fills `parametros` while building the text, so it has to run before the loop that binds
    // them.
    qrDin_Contas->SQL().Assign(MontaSqlProgramacao(c, m_autorizacao, parametros));
    for (auto i = parametros.cbegin(); i != parametros.cend(); ++i)
        qrDin_Contas->ParamByName(i.key()).SetValue(i.value());
    qrDin_Contas->Open();
    if (qrDin_Contas->IsEmpty()) {
        // An empty result is closed, so an active dataset means there is a list to work on.
        qrDin_Contas->Close();
        return 0;
    }
    const QStringList quatro = m_autorizacao
                                   ? QStringList{N("VLRCOR"), N("VLRPGT"), N("VLRPAR"), N("VLRLIQ"), N("VLRDIF"), N("VLRDES")}
                                   : QStringList{N("VLRDES")};
    for (const QString& campo : quatro)
        ConfiguraCampoNumerico(&qrDin_Contas->FieldByName(campo), 12, 4, true, 4);
    if (!m_autorizacao) {
        for (const char* campo : {"VLRCOR", "VLRLIQ", "VLRDIF"})
            ConfiguraCampoNumerico(&qrDin_Contas->FieldByName(N(campo)), 12, 2, true, 4);
        FormataCamposDicionario(qrDin_Contas, N("PAG"), N("NOMCPO"));
    }
    InicializaLinhas();
    return qrDin_Contas->RecordCount();
}

// Sums the totals in one pass and marks as partial the rows that are not open and have a DATPRX.
// The cache is committed afterwards, otherwise AlteracoesPendentes would report changes right
// after a search. It ends on the first row with the snapshots taken there.
void TdmProgramacao::InicializaLinhas()
{
    TControlesDesligados congelado(qrDin_Contas);
    TAplicando aplicando(m_aplicando);
    TotalCorrigido = TotalPago = VlrPgtEntrada = VlrCorEntrada = Currency();
    for (qrDin_Contas->First(); !qrDin_Contas->Eof(); qrDin_Contas->Next()) {
        TotalCorrigido += qrDin_Contas->FieldByName(N("VLRCOR")).AsCurrency();
        if (qrDin_Contas->FieldByName(N("FLGEST")).AsString() != Aberta
            && !qrDin_Contas->FieldByName(N("DATPRX")).IsNull()) {
            qrDin_Contas->Edit();
            qrDin_Contas->FieldByName(N("PARCIAL")).SetAsString(T);
            qrDin_Contas->Post();
        }
        TotalPago += qrDin_Contas->FieldByName(N("VLRPGT")).AsCurrency();
    }
    // The marks set here are how the rows arrive, not the user's changes.
    qrDin_Contas->CommitUpdates();
    qrDin_Contas->First();
    EntraCelula();
}

void TdmProgramacao::FechaPesquisa()
{
    if (qrDin_Contas->Active()) {
        // A row still in edit is cancelled first, then the posted changes held in the cache are
        // dropped.
        if (qrDin_Contas->State() != TZDataSetState::dsBrowse)
            qrDin_Contas->Cancel();
        qrDin_Contas->CancelUpdates();
    }
    qrDin_Contas->Close();
    TotalCorrigido = TotalPago = VlrPgtEntrada = VlrCorEntrada = Currency();
}

// A row still in edit counts as a change even before it is posted.
bool TdmProgramacao::AlteracoesPendentes() const
{
    return qrDin_Contas->Active()
           && (qrDin_Contas->UpdatesPending() || qrDin_Contas->State() == TZDataSetState::dsEdit);
}

// Takes the amounts the totals already include for the current row. If VlrPgtEntrada still held
// 100 from another row while this one had 50, typing 80 would lower TotalPago by 20 instead of
// raising it by 30.
void TdmProgramacao::EntraCelula()
{
    if (!qrDin_Contas->Active() || qrDin_Contas->IsEmpty())
        return;
    VlrPgtEntrada = qrDin_Contas->FieldByName(N("VLRPGT")).AsCurrency();
    VlrCorEntrada = qrDin_Contas->FieldByName(N("VLRCOR")).AsCurrency();
}

// Judges the current row, so the loops that use it must be positioned on the row they ask about.
bool TdmProgramacao::ValoresEditaveis() const
{
    return qrDin_Contas->Active() && !qrDin_Contas->IsEmpty()
           && qrDin_Contas->FieldByName(N("FLGEST")).AsString() != Aberta;
}

Currency TdmProgramacao::CalculaValorCorrigido()
{
    TZQuery& q = *qrDin_Contas;
    const bool aberta = q.FieldByName(N("FLGEST")).AsString() == Aberta;
    // An open row is corrected to the server's present time, any other to its own payment date.
    // Callers must therefore write FLGEST or DATPGT before asking for the value.
    const QDateTime referencia = aberta ? ObtemDataHoraServidor() : q.FieldByName(N("DATPGT")).AsDateTime();
    const double valor = CalculaValorPagamento(
        q.FieldByName(N("CODMOE")).AsString(), q.FieldByName(N("INCOJU")).AsString(),
        q.FieldByName(N("INTPJU")).AsString(), q.FieldByName(N("VLRPAR")).AsFloat(),
        q.FieldByName(N("DATVEN")).AsDateTime(), q.FieldByName(N("VLTXJU")).AsFloat(),
        q.FieldByName(N("VLTXMU")).AsFloat(), q.FieldByName(N("INTPMU")).AsString(), referencia, false);
    return Currency::DoReal(valor);
}

// Changes VLRCOR and moves the total by the difference. With a total of 1000 and a row going from
// 200 to 215, the total becomes 1015; the snapshot is then 215, so a second change to 220 adds 5
// and not 20.
void TdmProgramacao::MoveTotalCorrigido(Currency novo)
{
    TEdicaoLinha edicao(qrDin_Contas);
    qrDin_Contas->FieldByName(N("VLRCOR")).SetAsCurrency(novo);
    TotalCorrigido += novo - VlrCorEntrada;
    VlrCorEntrada = novo;
}

void TdmProgramacao::AlteraSituacao(const QString& flgest)
{
    // Writes made under a TAplicando guard may set this rule off again; it then returns without
    // touching the row.
    if (m_aplicando)
        return;
    // Locals are destroyed in reverse order, so the row is posted while the controls are still off
    // and the guard is still raised.
    TAplicando aplicando(m_aplicando);
    TControlesDesligados congelado(qrDin_Contas);
    TEdicaoLinha edicao(qrDin_Contas);
    // Written before the corrected value is computed, since CalculaValorCorrigido reads FLGEST to
    // choose its reference date.
    qrDin_Contas->FieldByName(N("FLGEST")).SetAsString(flgest);
    if (flgest != Aberta)
        return;
    qrDin_Contas->FieldByName(N("DATPRX")).Clear();
    qrDin_Contas->FieldByName(N("VLRDIF")).SetAsCurrency(Currency());
    qrDin_Contas->FieldByName(N("PARCIAL")).SetAsString(F);
    if (!m_autorizacao) {
        // Scheduling keeps the reopened row when its corrected value cannot be read; the
        // failure stays off the screen but goes to the error log.
        try {
            MoveTotalCorrigido(CalculaValorCorrigido());
        } catch (const std::exception& e) {
            GravaLogErro(QString::fromUtf8(e.what()), N("Erro"), N("dmProgramacao"));
        }
        return;
    }
    // In authorisation a failed calculation travels up to the caller instead of being logged.
    MoveTotalCorrigido(CalculaValorCorrigido());
}

// The mark must agree with the balance: ticking needs VLRDIF above zero, unticking needs none
// left. A refused change writes the opposite mark and returns false. With a balance of 30,
// unticking shows the message, leaves PARCIAL at 'T' and keeps DATPRX, or fills it with the
// server's time if empty.
bool TdmProgramacao::AlteraParcial(bool parcial)
{
    TAplicando aplicando(m_aplicando);
    TEdicaoLinha edicao(qrDin_Contas);
    const Currency saldo = qrDin_Contas->FieldByName(N("VLRDIF")).AsCurrency();
    bool aceito = true;
    if (parcial && !(saldo > Currency())) {
        MostraMensagem(N("Saldo precisa ser maior que zero!"), N("Erro"), 0);
        parcial = false;
        aceito = false;
    } else if (!parcial && saldo > Currency()) {
        MostraMensagem(N("Saldo precisa ser igual a zero!"), N("Erro"), 0);
        parcial = true;
        aceito = false;
    }
    qrDin_Contas->FieldByName(N("PARCIAL")).SetAsString(parcial ? T : F);
    TZField& proximo = qrDin_Contas->FieldByName(N("DATPRX"));
    if (parcial && proximo.IsNull())
        proximo.SetAsDateTime(ObtemDataHoraServidor());
    else if (!parcial)
        proximo.Clear();
    return aceito;
}

void TdmProgramacao::AlteraDataPagamento(const QDateTime& data)
{
    TAplicando aplicando(m_aplicando);
    TEdicaoLinha edicao(qrDin_Contas);
    // The new date goes in first because, for a row that is not open, the corrected value is
    // computed up to DATPGT.
    qrDin_Contas->FieldByName(N("DATPGT")).SetAsDateTime(data);
    MoveTotalCorrigido(CalculaValorCorrigido());
}

void TdmProgramacao::AlteraValorPago(Currency valor)
{
    TAplicando aplicando(m_aplicando);
    TEdicaoLinha edicao(qrDin_Contas);
    qrDin_Contas->FieldByName(N("VLRPGT")).SetAsCurrency(valor);
    const Currency vlrcor = qrDin_Contas->FieldByName(N("VLRCOR")).AsCurrency();
    // The balance is derived from the typed amount before AtualizaDiferenca, which brings the
    // columns that depend on both into line.
    qrDin_Contas->FieldByName(N("VLRDIF")).SetAsCurrency(SaldoProgramado(vlrcor, valor));
    AtualizaDiferenca();
    // The total follows the amount as it stays (a negative one became 0).
    const Currency final = qrDin_Contas->FieldByName(N("VLRPGT")).AsCurrency();
    // If a row held 100 in a total of 500 and -5 is typed, the amount becomes 0 and the total 400;
    // using the typed value would give 395.
    TotalPago += final - VlrPgtEntrada;
    VlrPgtEntrada = final;
}

// The balance is taken as typed, not recomputed from the amount paid. TotalPago does not move
// here.
void TdmProgramacao::AlteraSaldo(Currency valor)
{
    TAplicando aplicando(m_aplicando);
    TEdicaoLinha edicao(qrDin_Contas);
    qrDin_Contas->FieldByName(N("VLRDIF")).SetAsCurrency(valor);
    AtualizaDiferenca();
}

void TdmProgramacao::AlteraProximoVencimento(const QDateTime& data)
{
    TEdicaoLinha edicao(qrDin_Contas);
    // An invalid date stands for an emptied cell and clears the column. PARCIAL is left as it is;
    // the check before saving receives both.
    if (data.isValid())
        qrDin_Contas->FieldByName(N("DATPRX")).SetAsDateTime(data);
    else
        qrDin_Contas->FieldByName(N("DATPRX")).Clear();
}

void TdmProgramacao::AlteraDocumento(const QString& texto)
{
    TEdicaoLinha edicao(qrDin_Contas);
    qrDin_Contas->FieldByName(N("DOCPGT")).SetAsString(texto);
}

// After VLRPGT or VLRDIF: no negative amount, VLRDES in step, PARCIAL and DATPRX following
// the balance.
void TdmProgramacao::AtualizaDiferenca()
{
    TZQuery& q = *qrDin_Contas;
    TZField& vlrpgt = q.FieldByName(N("VLRPGT"));
    TZField& vlrdif = q.FieldByName(N("VLRDIF"));
    // Both amounts are brought up to zero before anything is derived from them, so VLRDES, PARCIAL
    // and DATPRX never follow a negative value.
    if (vlrpgt.AsCurrency() < Currency())
        vlrpgt.SetAsCurrency(Currency());
    if (vlrdif.AsCurrency() < Currency())
        vlrdif.SetAsCurrency(Currency());
    // The balance is in the row's own currency CODMOE; it is converted at the payment date before
    // being combined with the paid and corrected amounts.
    const Currency saldoNacional = ConverteMoeda(q.FieldByName(N("CODMOE")).AsString(), N("0"),
                                                 q.FieldByName(N("DATPGT")).AsDateTime(), vlrdif.AsCurrency());
    q.FieldByName(N("VLRDES"))
        .SetAsCurrency(DiferencaProgramada(vlrpgt.AsCurrency(), saldoNacional, q.FieldByName(N("VLRCOR")).AsCurrency()));
    // A balance of 40 sets 'T' and, if DATPRX is empty, copies the due date DATVEN into it. A
    // typed -5 has become 0 by now, so it gives 'F' and clears DATPRX.
    const bool parcial = vlrdif.AsCurrency() != Currency();
    q.FieldByName(N("PARCIAL")).SetAsString(parcial ? T : F);
    TZField& proximo = q.FieldByName(N("DATPRX"));
    if (parcial && proximo.IsNull())
        proximo.SetValue(q.FieldByName(N("DATVEN")).Value());
    else if (!parcial)
        proximo.Clear();
}

void TdmProgramacao::Desfaz()
{
    TAplicando aplicando(m_aplicando);
    TZQuery& q = *qrDin_Contas;
    TEdicaoLinha edicao(qrDin_Contas);
    // Both totals move before the loop below overwrites the columns, while the difference can
    // still be read: a row at 80 whose copy is 100 adds 20.
    TotalPago += q.FieldByName(N("COPYVLRPGT")).AsCurrency() - q.FieldByName(N("VLRPGT")).AsCurrency();
    TotalCorrigido += q.FieldByName(N("COPYVLRCOR")).AsCurrency() - q.FieldByName(N("VLRCOR")).AsCurrency();
    for (const auto& [campo, copia] : {std::pair{"FLGEST", "COPYFLGEST"}, std::pair{"DATPRX", "COPYDATPRX"},
                                       std::pair{"DATPGT", "COPYDATPGT"}, std::pair{"VLRPGT", "COPYVLRPGT"},
                                       std::pair{"VLRDIF", "COPYVLRDIF"}, std::pair{"VLRCOR", "COPYVLRCOR"}})
        q.FieldByName(N(campo)).SetValue(q.FieldByName(N(copia)).Value());
    // PARCIAL is not in the list above; it is derived from the restored DATPRX.
    q.FieldByName(N("PARCIAL")).SetAsString(q.FieldByName(N("DATPRX")).IsNull() ? F : T);
    // The snapshots follow the restored amounts, otherwise the next edit would measure its
    // difference from the undone ones.
    VlrPgtEntrada = q.FieldByName(N("VLRPGT")).AsCurrency();
    VlrCorEntrada = q.FieldByName(N("VLRCOR")).AsCurrency();
}

// Marks the rows that are not open and have a balance, passing over the others without the message
// AlteraParcial would show. DATPRX is not filled in here.
void TdmProgramacao::MarcaTodos()
{
    TAplicando aplicando(m_aplicando);
    TControlesDesligados congelado(qrDin_Contas);
    for (qrDin_Contas->First(); !qrDin_Contas->Eof(); qrDin_Contas->Next())
        if (ValoresEditaveis() && qrDin_Contas->FieldByName(N("VLRDIF")).AsCurrency() > Currency()) {
            // Lives inside the loop body so that the row is posted before Next moves away from it.
            TEdicaoLinha edicao(qrDin_Contas);
            qrDin_Contas->FieldByName(N("PARCIAL")).SetAsString(T);
        }
    qrDin_Contas->First();
}

// The counterpart of MarcaTodos: a row with a balance above zero keeps its mark, since unmarking
// it would contradict VLRDIF.
void TdmProgramacao::DesmarcaTodos()
{
    TAplicando aplicando(m_aplicando);
    TControlesDesligados congelado(qrDin_Contas);
    for (qrDin_Contas->First(); !qrDin_Contas->Eof(); qrDin_Contas->Next())
        if (ValoresEditaveis() && qrDin_Contas->FieldByName(N("VLRDIF")).AsCurrency() == Currency()) {
            TEdicaoLinha edicao(qrDin_Contas);
            qrDin_Contas->FieldByName(N("PARCIAL")).SetAsString(F);
        }
    qrDin_Contas->First();
}

// Gives the same situation to the whole list and returns to the row the user was on. A blank code
// is refused before any row is touched.
bool TdmProgramacao::AplicaSituacao(const QString& codigo)
{
    if (codigo.trimmed().isEmpty()) {
        MostraMensagem(N("Escolha pelo menos uma situação!"), N("Aviso"), 1);
        return false;
    }
    TAplicando aplicando(m_aplicando);
    TControlesDesligados congelado(qrDin_Contas);
    const TZBookmark marca = qrDin_Contas->GetBookmark();
    for (qrDin_Contas->First(); !qrDin_Contas->Eof(); qrDin_Contas->Next()) {
        TEdicaoLinha edicao(qrDin_Contas);
        qrDin_Contas->FieldByName(N("FLGEST")).SetAsString(codigo);
    }
    qrDin_Contas->GotoBookmark(marca);
    return true;
}

// Stamps every row with the user (by its situation) and the save's time; the lines of the
// rows that fail a check.
QString TdmProgramacao::CarimbaLinhas(const QDateTime& agora)
{
    TZQuery& q = *qrDin_Contas;
    QString aviso;
    for (q.First(); !q.Eof(); q.Next()) {
        TEdicaoLinha edicao(qrDin_Contas);
        // The user columns to stamp depend on the row's situation and on the mode, so they are
        // looked up row by row.
        const TCarimboUsuario carimbo = ColunasCarimbo(q.FieldByName(N("FLGEST")).AsString(), m_autorizacao);
        q.FieldByName(carimbo.filial).SetAsString(FilialUsuario);
        q.FieldByName(carimbo.codigo).SetAsString(CodigoUsuario);
        // The time comes from the caller, so the whole save shares one value. Being written to
        // every row, it also sends to the table rows the user did not edit.
        q.FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        TLinhaProgramada l;
        l.numpar = q.FieldByName(N("NUMPAR")).AsString();
        l.subpar = q.FieldByName(N("SUBPAR")).AsString();
        l.nomcli = q.FieldByName(N("NOMCLI")).AsString();
        l.parcial = q.FieldByName(N("PARCIAL")).AsString() == T;
        if (!q.FieldByName(N("DATPRX")).IsNull())
            l.datprx = q.FieldByName(N("DATPRX")).AsDateTime();
        // Passed separately because the amount read on the next line cannot tell an empty balance
        // from zero.
        l.vlrdifVazio = q.FieldByName(N("VLRDIF")).IsNull();
        l.vlrdif = q.FieldByName(N("VLRDIF")).AsCurrency();
        l.vlrpgt = q.FieldByName(N("VLRPGT")).AsCurrency();
        l.vlrdes = q.FieldByName(N("VLRDES")).AsCurrency();
        l.vlrcor = q.FieldByName(N("VLRCOR")).AsCurrency();
        // Messages accumulate instead of stopping at the first failure, so the user sees the
        // failing rows together.
        aviso += ConfereLinhaProgramada(l);
    }
    return aviso;
}

bool TdmProgramacao::Grava()
{
    if (!qrDin_Contas->Active() || qrDin_Contas->IsEmpty()) {
        MostraMensagem(N("É preciso fazer uma pesquisa primeiro!"), N("Erro"), 0);
        return false;
    }
    // Puts the edit in progress into the cache before the walk over the rows begins.
    if (qrDin_Contas->State() == TZDataSetState::dsEdit)
        qrDin_Contas->Post();
    QString aviso;
    {
        TAplicando aplicando(m_aplicando);
        TControlesDesligados congelado(qrDin_Contas);
        aviso = CarimbaLinhas(ObtemDataHoraServidor());
        qrDin_Contas->First();
    }
    // A failed check leaves the list open with its edits, so the user can correct the rows and
    // save again.
    if (!aviso.isEmpty()) {
        MostraMensagem(aviso, N("Aviso!"), 1);
        return false;
    }
    try {
        // Leaving this scope without reaching Commit undoes the rows already applied, so the list
        // is saved whole or not at all.
        TTransacaoEscopo transacao(qrDin_Contas->Connection());
        qrDin_Contas->ApplyUpdates();
        transacao.Commit();
        // The cache is marked as saved after the database commit, not before, so a failed commit
        // does not pass for a save.
        qrDin_Contas->CommitUpdates();
    } catch (...) {
        // The transaction object is already gone here, so the rollback comes first. The list
        // closes with its edits dropped, and the exception goes on to be reported.
        FechaPesquisa();
        throw;
    }
    FechaPesquisa();
    return true;
}
