// TdmContasAPagar: the payment documents of the payment window (generation, field rules,
// current-account discount, cancellation, replication) and the payment itself (the checks
// of OK and the writing in one transaction).
#include "ZVDCTAPAG.h"
#include "ZVUGuardasPagar.h"

#include "ZVDRATCCC.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUTelaControles.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

namespace {

using ZVPagar::TControlesDesligados;

// The literals hold accented text such as "poupança", so their bytes are decoded as UTF-8.
QString N(const char* t) { return QString::fromUtf8(t); }
// T and F are the flag values stored in row columns such as VIRTUAL, PROCESSA, PARCIAL and UNICO.
const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");

// The working columns of the rows are read-only for the grid; the rules write them.
struct TLiberaCampos {
    // Notes every field's ReadOnly by position before clearing it, so the destructor can put back
    // exactly what was there. Nesting works: an inner instance finds the fields already writable,
    // restores them as writable, and the outer one brings back the original state.
    explicit TLiberaCampos(TZQuery* q) : m_q(q)
    {
        for (int i = 0; i < q->FieldCount(); ++i) {
            m_leitura << q->Fields(i).ReadOnly;
            q->Fields(i).ReadOnly = false;
        }
    }
    ~TLiberaCampos()
    {
        // Bounded by both counts, so a field list that changed size in the meantime is not indexed
        // past its end.
        for (int i = 0; i < m_q->FieldCount() && i < m_leitura.size(); ++i)
            m_q->Fields(i).ReadOnly = m_leitura[i];
    }
    TZQuery* m_q;
    QVector<bool> m_leitura;
};

// The rows as they are, filter lifted while alive, current row and filter given back after.
struct TSemFiltro {
    // The bookmark is taken before the filter is lifted, while the current row is still the
    // user's.
    explicit TSemFiltro(TZQuery* q) : m_q(q), m_filtrado(q->Filtered()), m_marca(q->GetBookmark())
    {
        m_q->SetFiltered(false);
    }
    ~TSemFiltro()
    {
        // The filter goes back first and the bookmark second, because switching the filter may
        // itself move the current row.
        m_q->SetFiltered(m_filtrado);
        m_q->GotoBookmark(m_marca);
    }
    TZQuery* m_q;
    bool m_filtrado;
    TZBookmark m_marca;
};

QString Campo(TZQuery* q, const char* nome) { return q->FieldByName(N(nome)).AsString(); }
// Text made up of blanks counts as empty, so a field holding just spaces fails the mandatory
// checks.
bool Vazio(TZQuery* q, const char* nome) { return q->FieldByName(N(nome)).AsString().trimmed().isEmpty(); }

QString TextoPlano(const QString& texto) { return ConverteRtfTexto(texto).trimmed(); }

// Kinds of payment (MODPGT) and what they require.
bool ExigeContaFornecedor(int modpgt) { return modpgt != 0 && modpgt != 7; }
// Of the two kinds that need a bar code, 6 needs the supplier's account as well, while 7 is exempt
// from it.
bool ExigeCodigoBarras(int modpgt) { return modpgt == 6 || modpgt == 7; }
// Kinds 1 and 5 need TIPTED filled in, on top of the supplier's account that ExigeContaFornecedor
// asks of them.
bool ExigeFinalidade(int modpgt) { return modpgt == 1 || modpgt == 5; }

} // namespace

// Tallies of one validation pass. ConfereDocumento adds to them document by document, and
// ValidaPagamento turns them into messages once the loop ends, giving one line per problem instead
// of one per document.
struct TdmContasAPagar::TContagemDocs {
    int semConta = 0, semTipo = 0, semSituacao = 0, semNumero = 0, finalizados = 0, semContaFornecedor = 0,
        semCodigoBarras = 0, semFinalidade = 0;
    // temCC leads ValidaPagamento to check that some movement exists; divergenciaCC suppresses
    // that check, since a wrong amount has already been reported.
    bool temCC = false, divergenciaCC = false;
};

// Sets up the queries without opening them. NovoDocumento and the field rules open what they need
// on first use, and FechaDocumentos closes them again.
void TdmContasAPagar::CriaDocumentos()
{
    Documentos = new TZQuery(m_conexao, this);
    Documentos->Name = N("Documentos");
    // Documents live in the cache until OK. They are written by the INSERT of InsereDocumentos,
    // not by applying this cache, which EscrevePagamento cancels after the commit.
    Documentos->CachedUpdates = true;
    // Asking for null keys brings the columns without any stored document; the rows are then
    // appended by NovoDocumento.
    Documentos->SQL().Assign(
        {N("SELECT DOP.CODFIL, DOP.SEQUEN, DOP.ATU_EM, DOP.FLGEST, DOP.DOMDOP, DOP.STDDOP, DOP.VLRDOC, DOP.FILUSU,"),
         N("       DOP.CODUSU, DOP.FILCTA, DOP.SEQCTA, DOP.TIPCTA, DOP.OBSERV, DOP.DATPGT, DOP.NUMDOC, DOP.NUMIMP,"),
         N("       DOP.OBSINT, DOP.FILCBP, DOP.SEQCBP, DOP.CODBAR, DOP.TIPTED, DOP.CODCLI,"),
         // Account, kind and situation are typed in the grid (their rules fill the keys).
         N("       CAST(NULL AS VARCHAR(80)) AS TITCTA, CAST(NULL AS VARCHAR(60)) AS DESDOP,"),
         N("       CAST(NULL AS VARCHAR(60)) AS DESSTD"),
         N("  FROM TV_DPG DOP"), N(" WHERE DOP.CODFIL IS NULL AND DOP.SEQUEN IS NULL")});
    // Rows are read through the view TV_DPG, so the table to be updated and its key have to be
    // named explicitly.
    Documentos->DefineTabelaAtualizacao(N("ZV_DOP"), {N("CODFIL"), N("SEQUEN")});
    Documentos->KeyFields = N("CODFIL;SEQUEN");
    UpdateDocumentos = Documentos->UpdateObject();
    const int moeda = QMetaType::fromType<Currency>().id();
    // These columns exist in memory alone and are absent from the INSERT. The rules fill them:
    // MODPGT and FLGFLX from the chosen kind and situation, CHVCBP and CODBCO from the supplier's
    // bank account, UNICO from the way the document was generated.
    Documentos->AdicionaCampoMemoria(N("VIRTUAL"), QMetaType::QString, F, 1);
    Documentos->AdicionaCampoMemoria(N("MODPGT"), QMetaType::Int, 0);
    Documentos->AdicionaCampoMemoria(N("FLGFLX"), QMetaType::QString, QVariant(), 1);
    Documentos->AdicionaCampoMemoria(N("NOMUSU"), QMetaType::QString, QVariant(), 30);
    Documentos->AdicionaCampoMemoria(N("SALDOCC"), moeda);
    Documentos->AdicionaCampoMemoria(N("OLDCCC"), moeda);
    Documentos->AdicionaCampoMemoria(N("FILFOR"), QMetaType::QString, QVariant(), 3);
    Documentos->AdicionaCampoMemoria(N("CODFOR"), QMetaType::QString, QVariant(), 6);
    Documentos->AdicionaCampoMemoria(N("UNICO"), QMetaType::QString, QVariant(), 1);
    Documentos->AdicionaCampoMemoria(N("CHVCBP"), QMetaType::QString, QVariant(), 20);
    Documentos->AdicionaCampoMemoria(N("CODBCO"), QMetaType::QString, QVariant(), 3);
    // The wanted key is read from the members when a row is tested, so changing it has no effect
    // on an active filter until the rows are tested again, as FiltraDocumentos does.
    Documentos->OnFilterRecord = [this](TZQuery& q) {
        return q.FieldByName(N("CODFIL")).AsString() == m_docFil && q.FieldByName(N("SEQUEN")).AsString() == m_docSeq;
    };

    CTA = new TZQuery(m_conexao, this);
    CTA->Name = N("CTA");
    CTA->SQL().Assign({N("SELECT CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA, COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS TITCTA"),
                       N("  FROM ZV_CTA CTA WHERE CTA.TIPCTA = 'N' AND CTA.USOCTA IN ('O','B','P')"),
                       N(" ORDER BY TITCTA")});
    DDOP = new TZQuery(m_conexao, this);
    DDOP->Name = N("DDOP");
    DDOP->SQL().Assign({N("SELECT CODTAB, DESDOP, MODPGT FROM TD_DOP ORDER BY DESDOP")});
    DSTD = new TZQuery(m_conexao, this);
    DSTD->Name = N("DSTD");
    // Situations belong to one kind, given by DOMDOP, and are ordered by description. That order
    // decides which one PrimeiraSituacao takes as the default.
    DSTD->SQL().Assign({N("SELECT DOMDOP, CODTAB, DESSTD, FLGFLX FROM TD_STD"),
                        N(" WHERE DOMDOP = :DOMDOP AND USOSTD = 'A' ORDER BY DESSTD")});
    qr_cbp = new TZQuery(m_conexao, this);
    qr_cbp->Name = N("qr_cbp");
    // CHVCBP joins branch and sequence into one text key for a single-column Locate: branch 001
    // with sequence 12 gives 00112. DESCBP is cut at 52 characters.
    qr_cbp->SQL().Assign(
        {N("SELECT CBP.CODFIL, TRIM(CAST(CBP.SEQUEN AS VARCHAR(10))) AS SEQUEN,"),
         N("       CBP.CODFIL || TRIM(CAST(CBP.SEQUEN AS VARCHAR(10))) AS CHVCBP,"),
         N("       SUBSTR(COALESCE(TRIM(BCO.NBANCO), '') || ' ' || COALESCE(TRIM(CBP.NUMAGE), '') || '-' ||"),
         N("              COALESCE(TRIM(CBP.DIGAGE), '') || '/' || COALESCE(TRIM(CBP.CTACRR), '') || '-' ||"),
         N("              COALESCE(TRIM(CBP.DIGCRR), '') ||"),
         N("              CASE CBP.TIPCON WHEN 'C' THEN ' (corrente)' WHEN 'P' THEN ' (poupança)'"),
         N("                              WHEN 'J' THEN ' (jurídica)' ELSE '' END, 1, 52) AS DESCBP,"),
         N("       CBP.CODBCO"),
         N("  FROM ZV_CBP CBP LEFT JOIN TD_BCO BCO ON BCO.CBANCO = CBP.CODBCO"),
         N(" WHERE CBP.CODCLI = :PCODCLI AND CBP.FILCLI = :PFILCLI"), N(" ORDER BY CBP.SEQUEN")});
    // Finds the payment kind recorded on the purchase an installment came from.
    // AplicaTipoDocumentoCompra opens and closes it for each lookup, which is why FechaDocumentos
    // does not list it.
    qrTipoCompra = new TZQuery(m_conexao, this);
    qrTipoCompra->Name = N("qrTipoCompra");
    qrTipoCompra->SQL().Assign({N("SELECT DOP.DESDOP, DOP.CODTAB FROM TV_CMP COM JOIN TD_DOP DOP ON COM.CODDOP = DOP.CODTAB"),
                                N(" WHERE COM.CODFIL = :CODFIL AND COM.SEQUEN = :SEQUEN")});
}

TdmRATCCC* TdmContasAPagar::ModuloRateio()
{
    // Created on first use, so a payment that never touches the current account can do without the
    // module.
    if (!Rateio)
        Rateio = CriaDmRATCCC();
    return Rateio;
}

void TdmContasAPagar::FechaDocumentos()
{
    for (TZQuery* q : {Documentos, CTA, DDOP, DSTD, qr_cbp}) {
        // A row still being edited or inserted is cancelled before the filter and the query are
        // changed under it.
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->SetFiltered(false);
        q->Close();
    }
    // Tests the pointers first so that closing the window does not create the module merely to
    // discard its contents.
    if (Rateio || dmRATCCC)
        ModuloRateio()->Descarta();
    // Makes the next TipoDocumentoCC read the configuration again.
    m_tipoCCLido = false;
}

void TdmContasAPagar::FiltraDocumentos(bool liga, const QString& codfil, const QString& sequen)
{
    // The key is stored even while the query is closed, so the filter test finds it when it is
    // later needed.
    m_docFil = codfil;
    m_docSeq = sequen;
    if (!Documentos->Active())
        return;
    // With the filter already on, the switch would stay at the same value although the key has
    // changed, so the rows are tested again instead.
    if (liga && Documentos->Filtered())
        Documentos->Refiltra();
    else
        Documentos->SetFiltered(liga);
}

// ------------------------------------------------------------------ consistency and summary

QString TdmContasAPagar::LinhaInconsistente() const
{
    TZQuery* q = DimContas;
    // Paid plus remaining balance minus VLRDES must equal the installment. For 100.00: paid 70.00
    // with balance 30.00 fits; paid 105.00 with VLRDES 5.00 fits, as does paid 95.00 with VLRDES
    // -5.00. So a positive VLRDES is an addition and a negative one a discount. Both sides are
    // rounded to two decimals before comparing.
    const Currency soma = ArredondaValor(q->FieldByName(N("VLRPGT")).AsCurrency() + q->FieldByName(N("VLRDIF")).AsCurrency()
                                             - q->FieldByName(N("VLRDES")).AsCurrency(),
                                         2);
    if (soma == ArredondaValor(q->FieldByName(N("VLRPAR")).AsCurrency(), 2))
        return QString();
    return N("Parcela [") + Campo(q, "NUMPAR") + N(".") + Campo(q, "SUBPAR") + N("] ") + Campo(q, "NOMCLI")
           + N(" com valor pago diferente do valor da parcela, considerando-se ") + N(" o saldo e desconto/acréscimo.");
}

// Walks every row regardless of the filter. Inconsistencies are gathered from all marked rows, but
// count, total and texts come just from those still pending, as these are what GeraDocumentoUnico
// will put in its document.
TResumoPendentes TdmContasAPagar::ResumoPendentes()
{
    TResumoPendentes r;
    if (!DimContas->Active())
        return r;
    TSemFiltro semFiltro(DimContas);
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        if (!Marcada())
            continue;
        const QString linha = LinhaInconsistente();
        if (!linha.isEmpty())
            r.inconsistentes << linha;
        if (!Pendente())
            continue;
        ++r.quantidade;
        r.total += DimContas->FieldByName(N("VLRPGT")).AsCurrency();
        // The invoice note may be RTF; it is reduced to plain text before being joined into the
        // document's internal note.
        r.interna += Campo(DimContas, "DOCUME") + N("\r") + N("Obs. Fatura -> ") + TextoPlano(Campo(DimContas, "OBSFAT"))
                     + N("\n\r");
        r.observacao += N("Obs. Documento -> ") + TextoPlano(Campo(DimContas, "OBSERV")) + N("\r");
        r.numeros += Campo(DimContas, "NUMNOT") + N("/") + Campo(DimContas, "NUMPAR");
    }
    return r;
}

// Compares branch and code of the supplier over the marked rows, hidden ones included. With no
// marked row the answer is true; with the query closed it is false.
bool TdmContasAPagar::FornecedorUnico()
{
    if (!DimContas->Active())
        return false;
    TSemFiltro semFiltro(DimContas);
    QString primeiro;
    bool achou = false;
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        if (!Marcada())
            continue;
        const QString fornecedor = Campo(DimContas, "FILFOR") + N("/") + Campo(DimContas, "CODFOR");
        if (!achou) {
            primeiro = fornecedor;
            achou = true;
        } else if (fornecedor != primeiro) {
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ generation

void TdmContasAPagar::NovoDocumento(const QDateTime& agora, const QString& filfor, const QString& codfor)
{
    // Opened on demand, so the first document generated brings up the lists of accounts and kinds
    // too.
    for (TZQuery* q : {Documentos, CTA, DDOP})
        if (!q->Active())
            q->Open();
    ConfiguraCampoNumerico(Documentos->FindField(N("VLRDOC")), 12, 2, false, 0);
    // The document's number is given by the database when OK writes it; until then a
    // provisional key ties the installments and movements to it.
    const QString sequen = PreencheEsquerda(N("*") + QString::number(++m_provisorio), QLatin1Char(' '), 10);
    // The row is left in insert mode on purpose: the caller fills in amount, number and notes and
    // must then call Post.
    Documentos->Append();
    Documentos->FieldByName(N("SEQUEN")).SetAsString(sequen);
    Documentos->FieldByName(N("CODFIL")).SetAsString(Filial);
    Documentos->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
    Documentos->FieldByName(N("FLGEST")).SetAsString(N("A"));
    Documentos->FieldByName(N("FILUSU")).SetAsString(FilialUsuario);
    Documentos->FieldByName(N("CODUSU")).SetAsString(CodigoUsuario);
    Documentos->FieldByName(N("DATPGT")).SetAsDateTime(QDateTime(m_dataPagamento, QTime(0, 0)));
    Documentos->FieldByName(N("NOMUSU")).SetAsString(ApelidoUsuario);
    Documentos->FieldByName(N("NUMIMP")).SetAsInteger(0);
    // Without a supplier (one document for several) there is no balance to load, and FILFOR and
    // CODFOR stay unset. FornecedorDoDocumento then looks for a supplier among the installments.
    if (!filfor.isEmpty()) {
        Documentos->FieldByName(N("FILFOR")).SetAsString(filfor);
        Documentos->FieldByName(N("CODFOR")).SetAsString(codfor);
        // The parameters are readied for this supplier, but the query is not opened until a kind
        // that uses a bank account is chosen.
        qr_cbp->Close();
        qr_cbp->ParamByName(N("PFILCLI")).SetAsString(filfor);
        qr_cbp->ParamByName(N("PCODCLI")).SetAsString(codfor);
        const Currency saldo = ModuloRateio()->SaldoParceiro(filfor, codfor);
        // Both fields start at the same balance. OLDCCC keeps the starting value while SALDOCC
        // shows what is left after a discount.
        Documentos->FieldByName(N("SALDOCC")).SetAsCurrency(saldo);
        Documentos->FieldByName(N("OLDCCC")).SetAsCurrency(saldo);
    }
}

// Ties all pending installments to a single document. The summary must come from ResumoPendentes
// on the same rows, because its total becomes VLRDOC while the rows to tie are walked again here.
void TdmContasAPagar::GeraDocumentoUnico(const TResumoPendentes& resumo)
{
    if (resumo.quantidade < 1)
        return;
    // Both grids are detached from the data while the cursors run, and come back when the method
    // returns.
    TControlesDesligados parcelasParadas(DimContas), documentosParados(Documentos);
    FiltraDocumentos(false);
    const bool unico = FornecedorUnico();
    TLiberaCampos liberados(DimContas);
    // The current row is remembered by its CHAVE, because the refiltering at the end may hide it;
    // in that case the first row becomes current.
    const QString chave = DimContas->IsEmpty() ? QString() : Campo(DimContas, "CHAVE");
    const bool filtrado = DimContas->Filtered();
    DimContas->SetFiltered(false);
    AvisaAntecipacoes();
    QString filfor, codfor;
    // Any marked row will do as the source, since FornecedorUnico has just found them all to be of
    // the same supplier. The loop ends as soon as filfor is filled.
    if (unico) {
        for (DimContas->First(); !DimContas->Eof() && filfor.isEmpty(); DimContas->Next())
            if (Marcada()) {
                filfor = Campo(DimContas, "FILFOR");
                codfor = Campo(DimContas, "CODFOR");
            }
    }
    NovoDocumento(ObtemDataHoraServidor(), filfor, codfor);
    Documentos->FieldByName(N("VLRDOC")).SetAsCurrency(resumo.total);
    // The texts joined from many installments are cut to 25 and 3999 characters.
    Documentos->FieldByName(N("NUMDOC")).SetAsString(resumo.numeros.left(25));
    Documentos->FieldByName(N("OBSERV")).SetAsString(resumo.observacao.left(3999));
    Documentos->FieldByName(N("OBSINT")).SetAsString(resumo.interna.left(3999));
    // UNICO lets RecusaDescontoCC tell this document, which may mix suppliers, from those made one
    // per installment.
    Documentos->FieldByName(N("UNICO")).SetAsString(T);
    Documentos->Post();
    // Kept in locals before the loop; this is the provisional key that the installments carry
    // until the document is written.
    const QString fildop = Campo(Documentos, "CODFIL"), seqdop = Campo(Documentos, "SEQUEN");
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        if (!Pendente())
            continue;
        // Each pending installment is tied and then offers its purchase's kind to the same
        // document, so with different kinds the last installment that has one decides.
        VinculaDocumento(fildop, seqdop);
        AplicaTipoDocumentoCompra();
    }
    // The filter on selected rows does not outlive the generation. The others are restored if they
    // were on, and tested again because tying has changed the rows.
    if (m_filtro == TFiltroPagamento::Selecionadas)
        m_filtro = TFiltroPagamento::Nenhum;
    DimContas->SetFiltered(filtrado && m_filtro != TFiltroPagamento::Nenhum);
    if (DimContas->Filtered())
        DimContas->Refiltra();
    Recalcula();
    if (chave.isEmpty() || !DimContas->Locate({N("CHAVE")}, {chave}))
        DimContas->First();
}

// Makes one document for each marked and pending installment and returns how many were made. The
// first inconsistent marked row stops the run with a message, and the documents made before it
// stay: with rows good, good, bad, good the result is 2.
int TdmContasAPagar::GeraDocumentosPorItem()
{
    TControlesDesligados parcelasParadas(DimContas), documentosParados(Documentos);
    FiltraDocumentos(false);
    TLiberaCampos liberados(DimContas);
    const QString chave = DimContas->IsEmpty() ? QString() : Campo(DimContas, "CHAVE");
    const bool filtrado = DimContas->Filtered();
    DimContas->SetFiltered(false);
    AvisaAntecipacoes();
    // Read once, so every document of the batch carries the same server time.
    const QDateTime agora = ObtemDataHoraServidor();
    int feitos = 0;
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        if (!Marcada())
            continue;
        // Checked before Pendente, so a marked row that is no longer pending can also stop the
        // run.
        const QString linha = LinhaInconsistente();
        if (!linha.isEmpty()) {
            MostraMensagem(linha, N("Aviso!"), 1);
            break;
        }
        if (!Pendente())
            continue;
        NovoDocumento(agora, Campo(DimContas, "FILFOR"), Campo(DimContas, "CODFOR"));
        Documentos->FieldByName(N("NUMDOC"))
            .SetAsString((Campo(DimContas, "NUMNOT") + N("/") + Campo(DimContas, "NUMPAR")).left(25));
        Documentos->FieldByName(N("VLRDOC")).SetAsCurrency(DimContas->FieldByName(N("VLRPGT")).AsCurrency());
        Documentos->FieldByName(N("UNICO")).SetAsString(F);
        Documentos->FieldByName(N("OBSINT"))
            .SetAsString((Campo(DimContas, "DOCUME") + N("\r\n   ") + Campo(DimContas, "OBSFAT") + N("\r\n")).left(3999));
        Documentos->FieldByName(N("OBSERV")).SetAsString(Campo(DimContas, "OBSERV").left(3999));
        Documentos->Post();
        // Works on the current row of both queries: the document just posted and the installment
        // it came from. Neither cursor may be moved between the Post and this call.
        AplicaTipoDocumentoCompra();
        VinculaDocumento(Campo(Documentos, "CODFIL"), Campo(Documentos, "SEQUEN"));
        ++feitos;
    }
    if (m_filtro == TFiltroPagamento::Selecionadas)
        m_filtro = TFiltroPagamento::Nenhum;
    DimContas->SetFiltered(filtrado && m_filtro != TFiltroPagamento::Nenhum);
    if (DimContas->Filtered())
        DimContas->Refiltra();
    Recalcula();
    if (chave.isEmpty() || !DimContas->Locate({N("CHAVE")}, {chave}))
        DimContas->First();
    return feitos;
}

// ------------------------------------------------------------------ field rules

QString TdmContasAPagar::TipoDocumentoCC()
{
    // A separate flag is needed because an empty description is a valid result, meaning no such
    // kind is configured; testing the text would repeat the query each time.
    if (m_tipoCCLido)
        return m_tipoCC;
    TZQuery q(m_conexao);
    q.SQL().Assign({N("SELECT DOP.DESDOP FROM TD_DOP DOP WHERE DOP.CODTAB = (SELECT MAX(CFG.DOPCCC) FROM ZV_CFG CFG)")});
    q.Open();
    m_tipoCC = q.IsEmpty() ? QString() : Campo(&q, "DESDOP");
    m_tipoCCLido = true;
    return m_tipoCC;
}

bool TdmContasAPagar::DocumentoCC() const
{
    // The lookup fills the cached description, hence the cast inside a const method.
    const QString cc = const_cast<TdmContasAPagar*>(this)->TipoDocumentoCC();
    // An empty configured kind matches nothing; otherwise documents whose kind is still blank
    // would pass for current-account ones.
    return !cc.isEmpty() && Campo(Documentos, "DESDOP") == cc;
}

// Gives the document the first situation of its current kind, or clears the three situation fields
// if the kind has none. The caller must have posted the new DOMDOP, from which the list is
// reopened.
void TdmContasAPagar::PrimeiraSituacao()
{
    DSTD->Close();
    DSTD->ParamByName(N("DOMDOP")).SetValue(Documentos->FieldByName(N("DOMDOP")).Value());
    DSTD->Open();
    Documentos->Edit();
    if (DSTD->IsEmpty()) {
        Documentos->FieldByName(N("STDDOP")).Clear();
        Documentos->FieldByName(N("DESSTD")).Clear();
        Documentos->FieldByName(N("FLGFLX")).Clear();
    } else {
        Documentos->FieldByName(N("STDDOP")).SetValue(DSTD->FieldByName(N("CODTAB")).Value());
        Documentos->FieldByName(N("DESSTD")).SetAsString(Campo(DSTD, "DESSTD"));
        Documentos->FieldByName(N("FLGFLX")).SetAsString(Campo(DSTD, "FLGFLX"));
    }
    Documentos->Post();
}

void TdmContasAPagar::EscolheTipo(const QString& desdop)
{
    if (!Documentos->Active() || Documentos->IsEmpty())
        return;
    if (!DDOP->Active())
        DDOP->Open();
    // An empty or unknown description leaves the document with the kind it had.
    if (desdop.isEmpty() || !DDOP->Locate({N("DESDOP")}, {desdop}))
        return;
    AplicaTipoLocalizado(true);
}

// The kind on the current row of DDOP becomes the document's, with its first situation;
// `fechamento`: the rules of a kind chosen in the combo follow (movements, bank account).
void TdmContasAPagar::AplicaTipoLocalizado(bool fechamento)
{
    TLiberaCampos liberados(Documentos);
    Documentos->Edit();
    Documentos->FieldByName(N("DESDOP")).SetAsString(Campo(DDOP, "DESDOP"));
    Documentos->FieldByName(N("DOMDOP")).SetValue(DDOP->FieldByName(N("CODTAB")).Value());
    // The old situation belonged to the previous kind. The row is posted before PrimeiraSituacao,
    // which opens and posts an edit of its own.
    Documentos->FieldByName(N("STDDOP")).Clear();
    Documentos->FieldByName(N("DESSTD")).Clear();
    Documentos->Post();
    PrimeiraSituacao();
    if (fechamento)
        TipoEscolhido();
}

// Carries out what follows from the kind now on the document: movements or bank account dropped,
// MODPGT set, supplier's account offered or cleared.
void TdmContasAPagar::TipoEscolhido()
{
    if (!Documentos->Active() || Documentos->IsEmpty())
        return;
    const bool cc = DocumentoCC();
    TLiberaCampos liberados(Documentos);
    Documentos->Edit();
    // A document is paid either from an account or from the supplier's current account. Any other
    // kind loses its prepared movements, while the current-account kind loses the account fields.
    if (!cc) {
        ModuloRateio()->ExcluiMovimentos(Campo(Documentos, "FILFOR"), Campo(Documentos, "CODFOR"),
                                         Campo(Documentos, "SEQUEN"), Campo(Documentos, "CODFIL"));
    } else {
        for (const char* c : {"TITCTA", "FILCTA", "SEQCTA", "TIPCTA"})
            Documentos->FieldByName(N(c)).Clear();
    }
    // The kind is located again by code rather than trusting the current row of DDOP; a code that
    // is not found counts as MODPGT 0.
    const int modpgt = DDOP->Locate({N("CODTAB")}, {Documentos->FieldByName(N("DOMDOP")).Value()})
                           ? int(DDOP->FieldByName(N("MODPGT")).AsInteger())
                           : 0;
    Documentos->FieldByName(N("MODPGT")).SetAsInteger(modpgt);
    // Posted here because EscolheContaBancaria below starts its own edit.
    Documentos->Post();
    if (modpgt != 0) {
        // The accounts of this document's own supplier, whatever installment row is current.
        AbreContasDoDocumento();
        // With exactly one account there is nothing to choose, so it is taken at once. With none
        // or several, the account fields are not touched.
        if (qr_cbp->RecordCount() == 1)
            EscolheContaBancaria(Campo(qr_cbp, "CHVCBP"));
    } else if (modpgt == 0) {
        // MODPGT 0 uses no supplier account, so the list is closed and the four fields of an
        // earlier choice are cleared.
        qr_cbp->Close();
        Documentos->Edit();
        for (const char* c : {"FILCBP", "SEQCBP", "CHVCBP", "CODBCO"})
            Documentos->FieldByName(N(c)).Clear();
        Documentos->Post();
    }
}

void TdmContasAPagar::AbreContasBancarias(const QString& filcli, const QString& codcli)
{
    // Closed first so that opening runs the query with the new supplier.
    qr_cbp->Close();
    qr_cbp->ParamByName(N("PFILCLI")).SetAsString(filcli);
    qr_cbp->ParamByName(N("PCODCLI")).SetAsString(codcli);
    qr_cbp->Open();
}

void TdmContasAPagar::AbreContasDoDocumento()
{
    QString filfor, codfor;
    if (Documentos->Active() && !Documentos->IsEmpty())
        FornecedorDoDocumento(filfor, codfor);
    AbreContasBancarias(filfor, codfor);
}

// Looks in order at the document's own supplier, the visible installments tied to it, all
// installments with the filter lifted, and finally the current installment. The outputs may remain
// blank if none of these gives one.
void TdmContasAPagar::FornecedorDoDocumento(QString& filfor, QString& codfor)
{
    filfor = Campo(Documentos, "FILFOR");
    codfor = Campo(Documentos, "CODFOR");
    if (!codfor.trimmed().isEmpty() || !DimContas->Active())
        return;
    // A document of several suppliers: the supplier of the first installment tied to it.
    const QString fildop = Campo(Documentos, "CODFIL"), seqdop = Campo(Documentos, "SEQUEN");
    // Field positions are resolved once, because the search reads rows by index and so leaves the
    // current installment where it is.
    const int fd = DimContas->IndiceCampo(N("FILDOP")), sd = DimContas->IndiceCampo(N("SEQDOP"));
    const int ff = DimContas->IndiceCampo(N("FILFOR")), cf = DimContas->IndiceCampo(N("CODFOR"));
    const auto procura = [&]() {
        for (int i = 0, n = DimContas->RecordCount(); i < n; ++i)
            if (DimContas->ValorLinha(i, fd).toString() == fildop && DimContas->ValorLinha(i, sd).toString() == seqdop) {
                filfor = DimContas->ValorLinha(i, ff).toString();
                codfor = DimContas->ValorLinha(i, cf).toString();
                return true;
            }
        return false;
    };
    if (procura())
        return;
    // The second search is tried just in browse state, because lifting the filter would disturb a
    // row being edited.
    if (DimContas->Filtered() && DimContas->State() == TZDataSetState::dsBrowse) {
        TControlesDesligados parado(DimContas);
        TSemFiltro semFiltro(DimContas);
        if (procura())
            return;
    }
    // Last resort when no tied installment was found: the supplier of the current row.
    if (!DimContas->IsEmpty()) {
        filfor = Campo(DimContas, "FILFOR");
        codfor = Campo(DimContas, "CODFOR");
    }
}

// Sets the paying account together with its three key fields. An empty title, an unknown one or a
// document of the current-account kind clears all four, so title and keys cannot disagree.
void TdmContasAPagar::EscolheConta(const QString& titcta)
{
    if (!Documentos->Active() || Documentos->IsEmpty())
        return;
    if (!CTA->Active())
        CTA->Open();
    const bool cc = DocumentoCC();
    TLiberaCampos liberados(Documentos);
    Documentos->Edit();
    if (!titcta.isEmpty() && !cc && CTA->Locate({N("TITCTA")}, {titcta})) {
        Documentos->FieldByName(N("TITCTA")).SetAsString(titcta);
        Documentos->FieldByName(N("FILCTA")).SetAsString(Campo(CTA, "CODFIL"));
        Documentos->FieldByName(N("SEQCTA")).SetAsString(Campo(CTA, "SEQUEN"));
        Documentos->FieldByName(N("TIPCTA")).SetAsString(Campo(CTA, "TIPCTA"));
    } else {
        for (const char* c : {"TITCTA", "FILCTA", "SEQCTA", "TIPCTA"})
            Documentos->FieldByName(N(c)).Clear();
    }
    Documentos->Post();
}

void TdmContasAPagar::EscolheSituacao(const QString& desstd)
{
    if (!Documentos->Active() || Documentos->IsEmpty() || desstd.isEmpty())
        return;
    // The list is reopened for this document's own kind, so a situation that its kind does not
    // have is refused and the present one stays. Replica relies on this when documents are of
    // different kinds.
    DSTD->Close();
    DSTD->ParamByName(N("DOMDOP")).SetValue(Documentos->FieldByName(N("DOMDOP")).Value());
    DSTD->Open();
    if (!DSTD->Locate({N("DESSTD")}, {desstd}))
        return;
    Documentos->Edit();
    Documentos->FieldByName(N("DESSTD")).SetAsString(desstd);
    Documentos->FieldByName(N("STDDOP")).SetValue(DSTD->FieldByName(N("CODTAB")).Value());
    Documentos->FieldByName(N("FLGFLX")).SetAsString(Campo(DSTD, "FLGFLX"));
    Documentos->Post();
}

void TdmContasAPagar::EscolheContaBancaria(const QString& chvcbp)
{
    // The list must already be open for this document's supplier, as AbreContasDoDocumento leaves
    // it; while it is closed the call does nothing.
    if (!Documentos->Active() || Documentos->IsEmpty() || !qr_cbp->Active())
        return;
    if (chvcbp.isEmpty() || !qr_cbp->Locate({N("CHVCBP")}, {chvcbp}))
        return;
    Documentos->Edit();
    Documentos->FieldByName(N("FILCBP")).SetAsString(Campo(qr_cbp, "CODFIL"));
    Documentos->FieldByName(N("SEQCBP")).SetAsString(Campo(qr_cbp, "SEQUEN"));
    Documentos->FieldByName(N("CHVCBP")).SetAsString(chvcbp);
    // The bank code is kept with the document so that ConfereDocumento can compare it with the bar
    // code.
    Documentos->FieldByName(N("CODBCO")).SetAsString(Campo(qr_cbp, "CODBCO"));
    Documentos->Post();
}

// Takes the kind from the purchase of the current installment and gives it to the current
// document. Without a purchase, or with a purchase whose kind has no description, the document is
// left alone.
void TdmContasAPagar::AplicaTipoDocumentoCompra()
{
    if (!Documentos->Active() || Documentos->IsEmpty() || !DimContas->Active() || DimContas->IsEmpty())
        return;
    qrTipoCompra->Close();
    qrTipoCompra->ParamByName(N("CODFIL")).SetAsString(Campo(DimContas, "CODFIL"));
    qrTipoCompra->ParamByName(N("SEQUEN")).SetAsString(Campo(DimContas, "SEQUEN"));
    qrTipoCompra->Open();
    // Both values are copied before the query is closed.
    const QString desdop = qrTipoCompra->IsEmpty() ? QString() : Campo(qrTipoCompra, "DESDOP");
    const QVariant codtab = qrTipoCompra->IsEmpty() ? QVariant() : qrTipoCompra->FieldByName(N("CODTAB")).Value();
    qrTipoCompra->Close();
    if (desdop.trimmed().isEmpty())
        return;
    // The kind by its code: two kinds may share a description.
    if (!DDOP->Active())
        DDOP->Open();
    if (DDOP->Locate({N("CODTAB")}, {codtab}))
        AplicaTipoLocalizado(true);
}

// ------------------------------------------------------------------ current-account discount

QString TdmContasAPagar::RecusaDescontoCC()
{
    // Just a document marked UNICO can mix suppliers; the others hold one installment each. An
    // empty result means the discount may go ahead.
    if (Campo(Documentos, "UNICO") == T && !FornecedorUnico())
        return N("Existem fornecedores distintos para este documento.\n\rNão é possível realizar um pagamento com Conta "
                 "Corrente.");
    return QString();
}

// Returns an empty text on success, or the message with the document unchanged. The amount taken
// from the current account must equal the whole document, since partial discounts are not
// accepted.
QString TdmContasAPagar::AplicaDescontoCC(Currency total)
{
    if (Documentos->FieldByName(N("VLRDOC")).AsCurrency() != total)
        return N("Valor informado para Conta Corrente difere do valor do documento.\n\rPor favor informe o valor "
                 "correspondente ao documento ou outra conta.");
    Documentos->Edit();
    // Worked out from OLDCCC and not from SALDOCC, so repeating the discount does not subtract
    // twice: with a balance of 500 and a total of 200, SALDOCC is 300 after the first call and
    // still 300 after the second.
    Documentos->FieldByName(N("SALDOCC")).SetAsCurrency(Documentos->FieldByName(N("OLDCCC")).AsCurrency() - total);
    Documentos->Post();
    // Goes through the rules of the kind. As it is the current-account one, TipoEscolhido keeps
    // the movements prepared for this document.
    EscolheTipo(TipoDocumentoCC());
    EscolheConta(QString());
    return QString();
}

// ------------------------------------------------------------------ cancelling, replicating

void TdmContasAPagar::CancelaDoc(const QString& fildop, const QString& seqdop)
{
    // Untied installments have a blank SEQDOP, so a blank key must not reach the comparison below.
    if (seqdop.trimmed().isEmpty())
        return;
    if (m_filtro == TFiltroPagamento::PorParcela)
        AplicaFiltro(TFiltroPagamento::Nenhum);
    {
        // The inner block makes the filter, the current row and the read-only marks come back
        // before the rows are tested again.
        TLiberaCampos liberados(DimContas);
        TSemFiltro semFiltro(DimContas);
        for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
            if (Campo(DimContas, "FILDOP") != fildop || Campo(DimContas, "SEQDOP") != seqdop)
                continue;
            DimContas->Edit();
            // The installment returns to the state without a document; EscrevePagamento passes
            // over rows whose VIRTUAL is not T or whose SEQDOP is blank.
            DimContas->FieldByName(N("VIRTUAL")).SetAsString(F);
            DimContas->FieldByName(N("PROCESSA")).SetAsString(F);
            DimContas->FieldByName(N("FILDOP")).Clear();
            DimContas->FieldByName(N("SEQDOP")).Clear();
            DimContas->Post();
        }
    }
    if (DimContas->Filtered())
        DimContas->Refiltra();
    Recalcula();
    if (Documentos->Active() && Documentos->Locate({N("CODFIL"), N("SEQUEN")}, {fildop, seqdop})) {
        // Movements go before the document, because their supplier is read from the document's
        // row.
        ModuloRateio()->ExcluiMovimentos(Campo(Documentos, "FILFOR"), Campo(Documentos, "CODFOR"), seqdop, fildop);
        Documentos->Delete();
    }
}

// Copies one field of the current document to the documents in view. Returns false, changing
// nothing, for a field outside the list or when there is no document.
bool TdmContasAPagar::Replica(const QString& campo)
{
    static const QStringList replicaveis{N("TITCTA"), N("DESDOP"), N("DESSTD"), N("NUMDOC")};
    const QString c = campo.toUpper();
    if (!Documentos->Active() || Documentos->IsEmpty() || !replicaveis.contains(c))
        return false;
    // Read before the loop moves off the source row.
    const QString valor = Documentos->FieldByName(c).AsString();
    TControlesDesligados parado(Documentos);
    const TZBookmark atual = Documentos->GetBookmark();
    for (Documentos->First(); !Documentos->Eof(); Documentos->Next()) {
        // Account, kind and situation go through their own rules, so keys and dependent fields
        // follow in each document. An empty account therefore clears the others, whereas an empty
        // kind or situation changes nothing. The number has no dependents and is written directly.
        if (c == QLatin1String("TITCTA")) {
            EscolheConta(valor);
        } else if (c == QLatin1String("DESDOP")) {
            EscolheTipo(valor);
        } else if (c == QLatin1String("DESSTD")) {
            EscolheSituacao(valor);
        } else {
            Documentos->Edit();
            Documentos->FieldByName(c).SetAsString(valor);
            Documentos->Post();
        }
    }
    Documentos->GotoBookmark(atual);
    return true;
}

// ------------------------------------------------------------------ the checks of OK

void TdmContasAPagar::MarcaPagas(const QDateTime& agora)
{
    // Stamps user, time and state P on the marked rows. The changes stay in the cache until
    // EscrevePagamento applies the rows tied to a document. The caller must have lifted the
    // filter, or hidden rows would be missed.
    TLiberaCampos liberados(DimContas);
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        if (!Marcada())
            continue;
        DimContas->Edit();
        DimContas->FieldByName(N("FILUSU")).SetAsString(FilialUsuario);
        DimContas->FieldByName(N("CODUSU")).SetAsString(CodigoUsuario);
        DimContas->FieldByName(N("FLGEST")).SetAsString(N("P"));
        DimContas->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        DimContas->Post();
    }
}

// Adds a line for each rule an installment breaks, so one row may give several.
void TdmContasAPagar::LinhasParcela(QStringList& linhas)
{
    for (DimContas->First(); !DimContas->Eof(); DimContas->Next()) {
        if (!Marcada())
            continue;
        const QString inicio = N("Parcela [") + Campo(DimContas, "NUMPAR") + N(".") + Campo(DimContas, "SUBPAR") + N("] ")
                               + Campo(DimContas, "NOMCLI");
        const bool parcial = Campo(DimContas, "PARCIAL") == T;
        const bool temProximo = !DimContas->FieldByName(N("DATPRX")).IsNull();
        const Currency vlrdif = DimContas->FieldByName(N("VLRDIF")).AsCurrency();
        // A partial payment needs a next due date, no balance means no next date, and a balance
        // above zero needs the partial mark. Paying 70.00 of 100.00 leaves 30.00, so PARCIAL must
        // be T and DATPRX filled; paying all 100.00 with DATPRX still filled is reported.
        if (parcial && !temProximo)
            linhas << inicio + N(" sem próximo vencimento.");
        if (vlrdif == Currency() && temProximo)
            linhas << inicio + N(" por não ter saldo não pode ter próximo vencimento.");
        if (vlrdif > Currency() && !parcial)
            linhas << inicio + N(" por não ser parcial não pode ter saldo.");
        if (!LinhaInconsistente().isEmpty())
            linhas << inicio + N(" com valor pago diferente do valor da parcela, considerando-se ")
                          + N(" o saldo e desconto/acréscimo");
    }
}

void TdmContasAPagar::ConfereDocumento(TContagemDocs& c, TAchadosPagamento& a)
{
    TZQuery* d = Documentos;
    // A missing print count is turned into zero before the document is written.
    if (d->FieldByName(N("NUMIMP")).IsNull()) {
        d->Edit();
        d->FieldByName(N("NUMIMP")).SetAsInteger(0);
        d->Post();
    }
    const bool cc = DocumentoCC();
    // The current-account kind is exempt from account and number, but still needs kind and
    // situation. The running sums also pick the document to show: if the first lacks its kind and
    // the second its number, the sum reaches 2 at the second, which is chosen.
    c.semConta += int(Vazio(d, "TITCTA") && !cc);
    c.semTipo += int(Vazio(d, "DESDOP"));
    c.semSituacao += int(Vazio(d, "DESSTD"));
    c.semNumero += int(Vazio(d, "NUMDOC") && !cc);
    // The document shown afterwards: the one at which the four counts first add up to more than one.
    if (c.semConta + c.semTipo + c.semSituacao + c.semNumero > 1 && a.documentoPosicao < 0)
        a.documentoPosicao = d->RecNo() - 1;
    const int modpgt = int(d->FieldByName(N("MODPGT")).AsInteger());
    // For kinds with a nonzero MODPGT, any FLGFLX other than A counts as a finished situation, a
    // blank one included.
    if (modpgt != 0 && Campo(d, "FLGFLX") != QLatin1String("A"))
        ++c.finalizados;
    if (ExigeContaFornecedor(modpgt) && (Vazio(d, "FILCBP") || Vazio(d, "SEQCBP")))
        ++c.semContaFornecedor;
    if (ExigeCodigoBarras(modpgt) && Vazio(d, "CODBAR"))
        ++c.semCodigoBarras;
    if (ExigeFinalidade(modpgt) && Vazio(d, "TIPTED"))
        ++c.semFinalidade;
    const QString codbar = Campo(d, "CODBAR").trimmed();
    const QString numdoc = Campo(d, "NUMDOC");
    // An informed bar code must have 44 or 47 characters. The bank is then compared through its
    // first three, provided a bank account was chosen; a code of another length gets the length
    // message alone.
    const bool tamanhoValido = codbar.size() == 44 || codbar.size() == 47;
    if (!codbar.isEmpty() && !tamanhoValido)
        a.linhas << N("Documento [") + numdoc + N("] ") + N(" possui Código de Barras inválido.");
    if (tamanhoValido && !Vazio(d, "CODBCO") && codbar.left(3) != Campo(d, "CODBCO").trimmed())
        a.linhas << N("Documento [") + numdoc + N("] ")
                        + N(" possui banco do Código de Barras diferente do banco da Conta Bancária informada.");
    if (cc) {
        c.temCC = true;
        TdmRATCCC* r = ModuloRateio();
        // Prepara turns the module to this document before Total is read. With no movements at all
        // nothing is reported here; ValidaPagamento does that once for all documents.
        if (r->qr_ccc->Active() && !r->qr_ccc->IsEmpty()) {
            r->Prepara(Campo(d, "FILFOR"), Campo(d, "CODFOR"), Campo(d, "SEQUEN"), Campo(d, "CODFIL"));
            if (d->FieldByName(N("VLRDOC")).AsCurrency() != r->Total()) {
                a.linhas << N("Valor informado para Conta Corrente difere do valor do Documento [") + numdoc + N("]\n")
                                + N("Por favor informe o valor correspondente ao documento.");
                c.divergenciaCC = true;
            }
        }
    }
    // The date must be present and inside the branch's financial period. The second failure goes
    // to its own field, financeiro, instead of the list of lines.
    if (d->FieldByName(N("DATPGT")).IsNull())
        a.linhas << N("Informe uma data de Pagamento!");
    else if (!VerificaDataFilial(Filial, false, d->FieldByName(N("DATPGT")).AsDateTime()))
        a.financeiro = N("Data de Pagamento não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar "
                         "Config em Outros - Filiais!");
}

// Runs the checks of OK in order. erro stops at once when there is no search or no marked row;
// semDocumento means there is nothing generated yet, with the installment lines already gathered;
// otherwise linhas holds every problem found.
TAchadosPagamento TdmContasAPagar::ValidaPagamento()
{
    TAchadosPagamento a;
    if (!DimContas->Active()) {
        a.erro = N("É preciso fazer uma pesquisa primeiro!");
        return a;
    }
    TControlesDesligados parcelasParadas(DimContas), documentosParados(Documentos);
    // Counted over every row: a filter may hide all of them (e.g. "Não processadas" once
    // every row found is tied to a document).
    TSemFiltro semFiltro(DimContas);
    if (DimContas->IsEmpty()) {
        a.erro = N("É preciso fazer uma pesquisa primeiro!");
        return a;
    }
    bool algumaMarcada = false;
    for (DimContas->First(); !DimContas->Eof() && !algumaMarcada; DimContas->Next())
        algumaMarcada = Marcada();
    if (!algumaMarcada) {
        a.erro = N("Marque pelo menos uma conta para gerar um documento de pagamento!");
        return a;
    }
    // Needs the filter lifted above, as do the installment checks that follow.
    MarcaPagas(ObtemDataHoraServidor());
    LinhasParcela(a.linhas);
    if (!Documentos->Active() || Documentos->IsEmpty()) {
        a.semDocumento = true;
        return a;
    }
    TContagemDocs c;
    {
        // Every document is checked even if the grid shows those of one installment; filter and
        // row return at the end of the block.
        TSemFiltro todos(Documentos);
        for (Documentos->First(); !Documentos->Eof(); Documentos->Next())
            ConfereDocumento(c, a);
    }
    // Counts of zero give no line; otherwise the number takes the place of %1.
    const auto conta = [&a](int n, const char* texto) {
        if (n > 0)
            a.linhas << N(texto).arg(n);
    };
    conta(c.semConta, "Há %1 documento(s) sem Conta definida!");
    conta(c.semTipo, "Há %1 documento(s) sem Tipo definido!");
    conta(c.semSituacao, "Há %1 documento(s) sem Situação definida!");
    conta(c.semNumero, "Há %1 documento(s) sem Número definido!");
    conta(c.finalizados, "Há %1 documento(s) com Situação finalizada!");
    conta(c.semContaFornecedor, "Há %1 documento(s) sem Número da conta de fornecedor definida!");
    conta(c.semCodigoBarras, "Há %1 documento(s) sem Código de Barras definido!");
    conta(c.semFinalidade, "Há %1 documento(s) sem Finalidade DOC/TED definido!");
    // Zero movements are dropped before asking whether any is left, so a current-account document
    // backed by zeros alone is reported as having no discount.
    if (c.temCC && !c.divergenciaCC) {
        TdmRATCCC* r = ModuloRateio();
        if (r->qr_ccc->Active() && !r->qr_ccc->IsEmpty())
            r->DescartaValoresZerados();
        if (!r->qr_ccc->Active() || r->qr_ccc->IsEmpty())
            a.linhas << N("Para utilizar-se deste tipo de documento é necessário descontar-se um valor de conta corrente.");
    }
    return a;
}

// ------------------------------------------------------------------ writing

// Inserts every generated document, reading back the key the database gives it, and moves
// the installments and movements tied to its provisional key onto that key.
void TdmContasAPagar::InsereDocumentos(QVector<QPair<QString, QString>>& trocas)
{
    // One list feeds the column names, the parameter names and the values, so the three cannot get
    // out of step. A column added here must also exist in the query of Documentos.
    static const char* const colunas[] = {"ATU_EM", "FLGEST", "DOMDOP", "STDDOP", "VLRDOC", "FILUSU", "CODUSU", "FILCTA",
                                          "SEQCTA", "TIPCTA", "OBSERV", "DATPGT", "NUMDOC", "NUMIMP", "OBSINT", "FILCBP",
                                          "SEQCBP", "CODBAR", "TIPTED"};
    QStringList nomes, parametros;
    for (const char* c : colunas) {
        nomes << N(c);
        parametros << N(":") + N(c);
    }
    TZQuery ins(m_conexao);
    // SEQUEN goes in as NULL for the database to number, and RETURNING hands the number back.
    ins.SQL().Assign({N("INSERT INTO ZV_DOP (CODFIL, SEQUEN, ") + nomes.join(N(", ")) + N(")"),
                      N("VALUES (:CODFIL, NULL, ") + parametros.join(N(", ")) + N(")"), N("RETURNING SEQUEN")});
    // A filter left on would keep some documents from being written.
    Documentos->SetFiltered(false);
    for (Documentos->First(); !Documentos->Eof(); Documentos->Next()) {
        ins.Close();
        ins.ParamByName(N("CODFIL")).SetAsString(Campo(Documentos, "CODFIL"));
        for (const char* c : colunas)
            ins.ParamByName(N(c)).SetValue(Documentos->FieldByName(N(c)).Value());
        // Opened like a query because the INSERT returns a row.
        ins.Open();
        // Each pair is recorded as soon as its insert succeeds, so if a later one fails the caller
        // knows exactly which keys to deal with.
        trocas << qMakePair(Campo(Documentos, "SEQUEN"), Campo(&ins, "SEQUEN"));
        ins.Close();
    }
}

// The provisional document keys of the installments and movements replaced (de -> para).
void TdmContasAPagar::TrocaChavesDocumentos(const QVector<QPair<QString, QString>>& trocas, bool volta)
{
    TLiberaCampos liberados(DimContas);
    TdmRATCCC* r = ModuloRateio();
    for (const auto& t : trocas) {
        // With the pair *1 and 345, the forward call turns *1 into 345 and the call with volta
        // turns 345 back into *1.
        const QString de = volta ? t.second : t.first, para = volta ? t.first : t.second;
        for (TZQuery* q : {DimContas, r->qr_ccc}) {
            if (!q->Active())
                continue;
            // Walks just the rows in view, so EscrevePagamento lifts the filters of both queries
            // beforehand.
            for (q->First(); !q->Eof(); q->Next()) {
                // Generated documents are created in Filial, so rows tied to another branch keep
                // their key even if the number is the same.
                if (Campo(q, "FILDOP") != Filial || Campo(q, "SEQDOP") != de)
                    continue;
                q->Edit();
                q->FieldByName(N("SEQDOP")).SetAsString(para);
                q->Post();
            }
        }
    }
}

// Movements prepared for a document that is not (or no longer) of the current-account kind,
// and movements of amount zero, are never written: a document paid otherwise must not also
// debit the supplier's current account.
void TdmContasAPagar::DescartaMovimentosSemDocumentoCC()
{
    TZQuery* m = ModuloRateio()->qr_ccc;
    if (!m->Active())
        return;
    // Holds branch and sequence of the current-account documents, joined by a bar so that the two
    // parts cannot run together. If no such kind is configured the set stays empty and all
    // movements are dropped.
    QSet<QString> contaCorrente;
    const QString cc = TipoDocumentoCC();
    if (Documentos->Active()) {
        TSemFiltro todos(Documentos);
        for (Documentos->First(); !Documentos->Eof(); Documentos->Next())
            if (!cc.isEmpty() && Campo(Documentos, "DESDOP") == cc)
                contaCorrente << Campo(Documentos, "CODFIL") + N("|") + Campo(Documentos, "SEQUEN");
    }
    // The loop advances just when a row is kept, because deleting already brings the next row
    // under the cursor.
    for (m->First(); !m->Eof();) {
        if (m->FieldByName(N("VLRLAN")).AsCurrency() == Currency()
            || !contaCorrente.contains(Campo(m, "FILDOP") + N("|") + Campo(m, "SEQDOP")))
            m->Delete();
        else
            m->Next();
    }
}

// Writes documents, installments and movements in one transaction. To be called after
// ValidaPagamento, which stamps the marked rows that are saved here.
void TdmContasAPagar::EscrevePagamento()
{
    TdmRATCCC* r = ModuloRateio();
    const bool movimentos = r->qr_ccc->Active();
    // Lifts the per-document filter, since movements of every document have to be seen by the
    // clean-up, the key exchange and the writing.
    if (movimentos)
        r->FiltraMovimentos(false, QString(), QString(), QString(), QString());
    TControlesDesligados parcelasParadas(DimContas), documentosParados(Documentos);
    DescartaMovimentosSemDocumentoCC();
    TSemFiltro semFiltro(DimContas);
    // Declared outside the try so that the catch block can still reach the pairs.
    QVector<QPair<QString, QString>> trocas;
    try {
        TTransacaoEscopo transacao(*Conexao());
        // Documents go first: installments and movements must carry the real keys before they are
        // applied.
        InsereDocumentos(trocas);
        TrocaChavesDocumentos(trocas, false);
        // Only the rows tied to a document are paid; rows still pending are left as they are.
        DimContas->PercorreRegistros([&](TZUpdateStatus) {
            // The row must be tied, not yet processed and hold a document key. Marked rows without
            // a document are skipped even though ValidaPagamento stamped them.
            if (DimContas->FieldByName(N("VIRTUAL")).AsString() == T && DimContas->FieldByName(N("PROCESSA")).AsString() == F
                && !Vazio(DimContas, "SEQDOP"))
                DimContas->AplicaRegistroPercorrido(ukModify);
        });
        // Inside the transaction, so a failure here also undoes the documents and installments.
        if (movimentos)
            r->qr_ccc->ApplyUpdates();
        transacao.Commit();
    } catch (...) {
        // Nothing was written: the cache goes back to the provisional keys, the user's work stays.
        TrocaChavesDocumentos(trocas, true);
        // Passed on so that the caller learns of the failure, with the rows ready for another try.
        throw;
    }
    // The documents were stored by a separate INSERT, so their cached rows are dropped; applying
    // them would insert them a second time.
    Documentos->CancelUpdates();
    // The caches are marked as saved after the commit and not before, because a failed commit must
    // leave the changes pending.
    DimContas->CommitUpdates();
    if (movimentos)
        r->qr_ccc->CommitUpdates();
}
