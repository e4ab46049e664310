// The confirmation of the received-cheques window: the pre-discount, the checks and edits of
// every marked cheque, and the one transaction that writes the cheques and the entries.
#include "ZVDCHCTR.h"

#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QDateTime>
#include <QScopeGuard>

namespace {

QString T(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)); }
// A column holding only blanks counts as empty, just like a null one.
bool Vazio(TZQuery* q, const char* campo) { return F(q, campo).IsNull() || T(q, campo).trimmed().isEmpty(); }
QString U(const char* s) { return QString::fromUtf8(s); }

} // namespace

// ------------------------------------------------------------------ pre-discount

QString TdmDepChe::CalculaPreDesconto(Currency percentual, Currency taxa)
{
    // Returns the refusal text, or an empty text on success. All refusals come before the first
    // write, so a refused calculation leaves the cheques' values as they were.
    TZQuery* q = DinCheque;
    if (!q->Active() || q->IsEmpty())
        return U("Marque pelo menos um cheque para poder processar!");
    q->CheckBrowseMode();
    // The bearer comes from the current row, which need not be a marked one, and is copied to all
    // the marked rows below.
    const QString descob = T(q, "DESCOB"), tipcob = T(q, "TIPCOB");
    const QVariant portad = F(q, "PORTAD").Value();
    if (tipcob.trimmed().isEmpty() || F(q, "PORTAD").IsNull())
        return U("Entre com o novo portador!");
    // linhas and valores run in parallel, and p.valores keeps the same order: index i is the same
    // cheque in all three.
    QList<int> linhas;
    QList<Currency> valores;
    const int cMarca = q->IndiceCampo(QStringLiteral("VIRTUAL")), cValor = q->IndiceCampo(QStringLiteral("VLRCHE"));
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, cMarca).toString() == QLatin1String("T")) {
            // ValorLinha counts rows from 0 and SetRecNo from 1, so the first row is kept as 1.
            linhas << i + 1;
            valores << CurrencyDeVariant(q->ValorLinha(i, cValor));
        }
    if (linhas.isEmpty())
        return U("Marque pelo menos um cheque para poder processar!");
    // This sum also protects the division by the total inside CalculaPreDescontoCheques.
    Currency total;
    for (Currency v : valores)
        total += v;
    // A pre-discount is a share of a positive total.
    if (total <= Currency())
        return U("O total dos cheques marcados deve ser maior que zero!");
    const TPreDescontoCheques p = CalculaPreDescontoCheques(valores, percentual, taxa);
    const int volta = q->RecNo();
    // Marks the writes that follow as the module's own. The guard lowers the flag on any way out,
    // an exception included.
    m_interno = true;
    const auto fim = qScopeGuard([this] { m_interno = false; });
    q->DisableControls();
    // The program's own writes, whatever the columns' locks.
    const auto escreve = [q](const char* campo, const QVariant& v) {
        // Lifts the column's lock just for this write and puts back whatever was there, so the
        // locks the user sees do not change.
        TZField& f = F(q, campo);
        const bool travado = f.ReadOnly;
        f.ReadOnly = false;
        f.SetValue(v);
        f.ReadOnly = travado;
    };
    for (int i = 0; i < linhas.size(); ++i) {
        q->SetRecNo(linhas[i]);
        q->Edit();
        escreve("VLRFIN", p.valores[i].ParaVariant());
        // The difference is what the discount takes from this cheque: 100.00 with a final value of
        // 88.33 stores 11.67.
        escreve("VLRDIF", (valores[i] - p.valores[i]).ParaVariant());
        escreve("PORTAD", portad);
        escreve("TIPCOB", tipcob);
        escreve("DESCOB", descob);
        q->Post();
    }
    q->SetRecNo(volta);
    q->EnableControls();
    // Once calculated, the bearer and the final value are locked, since editing one row would
    // break the split of the total. PreparaConfirmacao unlocks the columns again for its own
    // writes.
    F(q, "PORTAD").ReadOnly = true;
    F(q, "VLRFIN").ReadOnly = true;
    PreDescontoCalculado = true;
    TotalCheques = p.total;
    TotalEfetivo = p.liquido;
    // Read after the return to the starting row, so it is that row's value as it stands after the
    // calculation.
    ValorEfetivoAnterior = F(q, "VLRFIN").AsCurrency();
    return QString();
}

// ------------------------------------------------------------------ confirmation

TContaBancariaCheque TdmDepChe::LeContaBancaria(const QString& portad, const QString& tipcob)
{
    // Without a matching row the structure goes back with its default values, so callers get no
    // error here. PORTAD is passed as a number, and text that is not one becomes 0.
    TContaBancariaCheque c;
    quContasBanc->Close();
    quContasBanc->ParamByName(QStringLiteral("PORTAD")).SetValue(portad.trimmed().toLongLong());
    quContasBanc->ParamByName(QStringLiteral("TIPCOB")).SetValue(tipcob);
    quContasBanc->Open();
    if (!quContasBanc->IsEmpty()) {
        c.codbco = T(quContasBanc, "CODBCO");
        c.numage = T(quContasBanc, "NUMAGE");
        c.ctacrr = T(quContasBanc, "CTACRR");
        c.maxche = int(F(quContasBanc, "MAXCHE").AsInteger());
        c.vlrche = F(quContasBanc, "VLRCHE").AsCurrency();
    }
    quContasBanc->Close();
    return c;
}

QString TdmDepChe::PreparaConfirmacao(const TConfirmacaoCheques& c, TLoteArquivoCheques& lote)
{
    // First half of a confirmation: checks and edits the marked rows in the dataset and collects
    // the entries in Lancamentos, writing nothing to the database. GravaConfirmacao is the second
    // half and should run only after an empty text comes back.
    TZQuery* q = DinCheque;
    // Every confirmation starts with no entry prepared: a refused one leaves none behind.
    Lancamentos.clear();
    lote = TLoteArquivoCheques();
    if (!q->Active() || q->IsEmpty())
        return U("É preciso fazer uma pesquisa primeiro!");
    q->CheckBrowseMode();
    // Cheques already in situation P may be confirmed without a new calculation; PreparaLinha
    // still refuses a row whose VLRDIF is null.
    if (c.acao == QLatin1Char('P') && c.situacao != QLatin1String("P") && !PreDescontoCalculado)
        return U("Primeiro calcule o pré-desconto!");
    const int cMarca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    bool algum = false;
    for (int i = 0; i < q->RecordCount() && !algum; ++i)
        algum = q->ValorLinha(i, cMarca).toString() == QLatin1String("T");
    if (!algum)
        return U("Marque pelo menos um cheque para poder processar!");
    // PreparaLinha writes columns the user may not edit, such as FLGEST and FILUSU, so all the
    // locks come off. The guard below has AjustaColunasEditaveis set them again, on a refusal as
    // well.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = false;
    m_interno = true;
    const auto fim = qScopeGuard([this] {
        m_interno = false;
        AjustaColunasEditaveis();
    });
    // conta and lote are carried from row to row: the first marked cheque fills in the bearer and
    // the account, and the later ones are compared with them.
    TContaBancariaCheque conta;
    bool primeira = true;
    const int volta = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        if (T(q, "VIRTUAL") != QLatin1String("T"))
            continue;
        const QString recusa = PreparaLinha(c, lote, conta, primeira);
        // Leaves without going back to the starting row, so the cursor stays on the cheque that
        // caused the refusal. Entries collected from earlier rows are dropped.
        if (!recusa.isEmpty()) {
            Lancamentos.clear();
            return recusa;
        }
        primeira = false;
    }
    q->SetRecNo(volta);
    // The number of cheques is known only at the end of the walk. With maxche at 50, a 51st marked
    // cheque refuses the batch.
    if (c.acao == QLatin1Char('G') && lote.quantidade > conta.maxche) {
        Lancamentos.clear();
        return U("Existem mais cheques que o permitido para gerar um arquivo bancário! Utilize mais filtros para separar os cheques.");
    }
    return QString();
}

QString TdmDepChe::PreparaLinha(const TConfirmacaoCheques& c, TLoteArquivoCheques& lote, TContaBancariaCheque& conta,
                                bool primeira)
{
    // Works on the current row. All the refusals come before q->Edit, so a refused row is never
    // left half changed.
    TZQuery* q = DinCheque;
    const QChar a = c.acao;
    if (primeira) {
        lote.portad = T(q, "PORTAD");
        lote.tipcob = T(q, "TIPCOB");
        if (a == QLatin1Char('G'))
            conta = LeContaBancaria(lote.portad, lote.tipcob);
    }
    // Only a filled date is compared with the closing interval; a blank one falls through to the
    // mandatory check further down.
    if (PagamentoEditavelCheque(a) && !Vazio(q, "PAGAME") && !VerificaDataFilial(FilialAtual, false, F(q, "PAGAME").AsDateTime()))
        return U("Data de Pagamento/Perda não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar Config em "
                 "Outros - Filiais!");
    if (a == QLatin1Char('V') && Vazio(q, "ALINEA"))
        return U("É preciso informar a alínea!");
    if (PagamentoEditavelCheque(a) && Vazio(q, "PAGAME"))
        return U("É preciso informar a data de pagamento/perda!");
    if (a == QLatin1Char('P') && F(q, "VLRDIF").IsNull())
        return U("É preciso recalcular de pré-desconto!");
    if (a == QLatin1Char('T') && F(q, "TIPCCC").IsNull())
        return U("É preciso informar o tipo de conta!");
    // A file serves a single bank account, so each cheque must have a bearer of type B equal to
    // that of the first marked one, and stay within the account's limit per cheque.
    if (a == QLatin1Char('G')) {
        ++lote.quantidade;
        if (T(q, "TIPCOB") != QLatin1String("B"))
            return U("É preciso trocar o portador por um portador bancário!");
        if (T(q, "TIPCOB") != lote.tipcob || T(q, "PORTAD") != lote.portad)
            return U("É preciso selecionar um único portador de destino! Aplique um portador bancário a todos os registros.");
        if (F(q, "VLRCHE").AsCurrency() > conta.vlrche)
            return U("Há cheques com valor maior que o permitido para gerar o arquivo bancário! Utilize mais filtros para "
                     "separar os cheques.");
        // Each key is CODFIL and SEQUEN joined untrimmed: '01' and '   25' give '01   25'.
        // SqlLinhasDeposito compares it with the same concatenation, so trimming here would lose
        // the cheque.
        lote.lista += (lote.lista.isEmpty() ? QString() : QStringLiteral(",")) + QuotedStr(T(q, "CODFIL") + T(q, "SEQUEN"));
    }
    q->Edit();
    F(q, "FILUSU").SetAsString(FilialUsuario);
    F(q, "CODUSU").SetAsString(CodigoUsuario);
    F(q, "FLGEST").SetAsString(SituacaoPorAcaoCheque(a, T(q, "FLGEST"), c.tipoCheque));
    // The supplier is a pair of columns; half a pair identifies nobody, so both are cleared.
    if (Vazio(q, "FILFOR") != Vazio(q, "SEQFOR")) {
        F(q, "FILFOR").Clear();
        F(q, "SEQFOR").Clear();
    }
    if (a == QLatin1Char('T') && !Vazio(q, "FILFOR") && !Vazio(q, "SEQFOR")
        && T(q, "FILFOR") != F(q, "FILFOR").OldValue().toString() && T(q, "SEQFOR") != F(q, "SEQFOR").OldValue().toString()) {
        // Replaces the situation set above: here the cheque ends as D even when its type would
        // have given U.
        F(q, "FLGEST").SetAsString(QStringLiteral("D"));
        LancaContaCorrente(QLatin1Char('T'));
    }
    // The reversal takes its supplier from the stored entry, not from this row, so clearing the
    // pair loses nothing it needs.
    if (a == QLatin1Char('R')) {
        LancaContaCorrente(QLatin1Char('R'));
        F(q, "FILFOR").Clear();
        F(q, "SEQFOR").Clear();
    }
    F(q, "ATU_EM").SetAsDateTime(QDateTime::currentDateTime());
    q->Post();
    return QString();
}

void TdmDepChe::LancaContaCorrente(QChar tipo)
{
    // Only appends to Lancamentos; GravaLancamentos writes the entries later, inside the
    // transaction of the cheques.
    TZQuery* q = DinCheque;
    TLancamentoCCCheque l;
    l.filchr = T(q, "CODFIL");
    l.seqchr = T(q, "SEQUEN");
    // Passing a cheque on is entered as a negative amount against the supplier in the current row:
    // 150.00 becomes -150.00.
    if (tipo == QLatin1Char('T')) {
        l.filcli = T(q, "FILFOR");
        l.codcli = T(q, "SEQFOR");
        l.numdoc = T(q, "NUMDOC");
        l.comple = U("Cheque depositado/transferido para fornecedor.");
        l.tipccc = F(q, "TIPCCC").Value();
        l.valor = -F(q, "VLRCHE").AsCurrency();
        l.status = QStringLiteral("A");
        l.pordori = F(q, "PORTAD").Value();
        Lancamentos << l;
        return;
    }
    // Looks for the latest negative entry of this cheque. Reversals are positive, so the filter
    // skips them, and a cheque passed on twice is reversed against its last supplier, as only the
    // first row is used.
    qrGeral->Close();
    qrGeral->SQL().Assign({QStringLiteral("SELECT * FROM ZV_CCC"), QStringLiteral(" WHERE 1=1"), QStringLiteral("   AND vlrlan < 0"),
                           QStringLiteral("   AND FILCHR = :FILCHR"), QStringLiteral("   AND SEQCHR = :SEQCHR"),
                           QStringLiteral(" order by datope desc")});
    qrGeral->ParamByName(QStringLiteral("FILCHR")).SetValue(l.filchr);
    qrGeral->ParamByName(QStringLiteral("SEQCHR")).SetValue(l.seqchr);
    qrGeral->Open();
    // A cheque passed on without an entry has nothing to reverse: it is taken back alone.
    if (!qrGeral->IsEmpty()) {
        l.filcli = T(qrGeral, "FILCLI");
        l.codcli = T(qrGeral, "CODCLI");
        l.numdoc = T(qrGeral, "NUMDOC");
        l.comple = U("Cheque resgatado que estava com fornecedor.");
        l.tipccc = F(qrGeral, "TIPCCC").Value();
        // The sign is turned, so an entry of -150.00 is cancelled by one of 150.00.
        l.valor = -F(qrGeral, "VLRLAN").AsCurrency();
        l.status = QStringLiteral("P");
        l.pordori = F(qrGeral, "PORORI").Value();
        Lancamentos << l;
    }
    qrGeral->Close();
}

void TdmDepChe::GravaLancamentos()
{
    // Must be called inside the caller's transaction. Nothing prepared means no call to the server
    // for its time.
    if (Lancamentos.isEmpty())
        return;
    // One server time for the whole batch, so its entries share the same DATOPE.
    const QDateTime agora = ObtemDataHoraServidor();
    for (const TLancamentoCCCheque& l : Lancamentos) {
        TZQuery* q = qr_ccc;
        const auto p = [q](const char* nome, const QVariant& v) { q->ParamByName(QString::fromLatin1(nome)).SetValue(v); };
        p("CODFIL", FilialAtual);
        p("CODUSU", CodigoUsuario);
        p("FILUSU", FilialUsuario);
        p("FILCLI", l.filcli);
        p("CODCLI", l.codcli);
        p("NUMDOC", l.numdoc);
        p("COMPLE", l.comple);
        p("DATOPE", agora);
        p("TIPCCC", l.tipccc);
        p("VLRLAN", l.valor.ParaVariant());
        p("STATUS", l.status);
        p("PORORI", l.pordori);
        p("FILCHR", l.filchr);
        p("SEQCHR", l.seqchr);
        // Thrown before GravaConfirmacao reaches its commit, so the cheques already updated are
        // not confirmed without their entry.
        if (q->ExecSQL() != 1)
            throw EDatabaseError(U("Falha na gravação do lançamento em conta corrente do cheque ") + l.seqchr.trimmed());
    }
}

void TdmDepChe::GravaConfirmacao()
{
    // Second half of the confirmation: cheques first, then entries, then the commit. The pending
    // changes and the entry list are let go only after that.
    TZQuery* q = DinCheque;
    q->CheckBrowseMode();
    // An empty handler stands in for the dataset's own while the cheques are written, leaving the
    // message to the catch below; the guard puts the old one back on every exit.
    const auto tratamento = q->OnErrorAtualizacao;
    q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    const auto volta = qScopeGuard([q, tratamento] { q->OnErrorAtualizacao = tratamento; });
    TTransacaoEscopo t(*Conexao());
    // Holds the bank and number of the last cheque attempted. It lives outside the try so that the
    // catch can name it.
    QString cheque;
    try {
        q->PercorreRegistros([&](TZUpdateStatus s) {
            // Rows changed but not marked are passed over: only marked cheques take part in the
            // confirmation.
            if (s != TZUpdateStatus::usModified || T(q, "VIRTUAL") != QLatin1String("T"))
                return;
            cheque = T(q, "CODBCO") + QLatin1Char('/') + T(q, "NUMCHE");
            q->AplicaRegistroPercorrido(ukModify);
        });
    } catch (const Exception& e) {
        // Rolled back before the message is built, since that message tells the user no cheque was
        // changed. The test below compares the exact text, so it must keep step with the text
        // raised by the update.
        t.Rollback();
        // The update touching no row is the cheque changed meanwhile; any other failure says what it was.
        if (e.Message() == U("Falha na atualização"))
            throw EDatabaseError(U("O cheque %1 não pôde ser gravado: ele foi alterado por outro usuário depois da pesquisa "
                                   "ou não existe mais. Nenhum cheque foi alterado; refaça a pesquisa.\n")
                                     .arg(cheque)
                                 + e.Message());
        throw EDatabaseError(U("O cheque %1 não pôde ser gravado. Nenhum cheque foi alterado.\n").arg(cheque) + e.Message());
    }
    GravaLancamentos();
    t.Commit();
    // Comes after the database commit: a failure before this point leaves the changes pending in
    // the dataset instead of marking them as stored.
    q->CommitUpdates();
    Lancamentos.clear();
}
