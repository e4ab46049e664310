// Posting of "Recebimento de Contas": the statements that write a received instalment and a
// balance, the bearer and account reactions of a row, and the one transaction that posts
// every marked row.
//
// A received row is written by its key and only while it is still as the search read it:
// open (FLGEST 'A') and with the SIGNAT it had (null matching null). Another user who
// received it meanwhile has changed both, the statement touches no row, and the whole
// posting is rolled back with a message that names the instalment. A balance's new
// sub-instalment whose number another user's balance of the same instalment took at the same
// time rolls the posting back too, with a message of its own.
#include "ZVDBXCTR.h"

#include "ZVUBaixaRecebimento.h"
#include "ZVUConcorrencia.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QPair>
#include <QScopeGuard>
#include <QSet>
#include <QVector>

namespace {

using TChaveVenda = QPair<QString, QString>;

QString N(const char* nome) { return QString::fromLatin1(nome); }

Currency Valor(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsCurrency(); }

// The text of the failure of a received row's statement: the row was changed or received by
// someone else after the search.
QString MensagemParcelaAlterada(TZQuery* q)
{
    const auto t = [q](const char* c) { return q->FieldByName(N(c)).AsString().trimmed(); };
    return QStringLiteral("A parcela %1/%2 da nota %3 (filial %4, série %5) foi alterada ou recebida por outro usuário "
                          "depois da pesquisa. Nenhum recebimento foi gravado: pesquise novamente.")
        .arg(t("NUMPAR"), t("SUBPAR"), t("NUMNOT"), t("CODFIL"), t("CODSER"));
}

// The text when the number a balance's insert gave its new sub-instalment was already taken:
// another user posted a balance of the same instalment at the same time (the insert waited
// for that user's posting and then found the key stored).
QString MensagemSubParcelaRepetida()
{
    return QStringLiteral("Outro usuário gravou ao mesmo tempo um saldo da mesma parcela e o número da nova subparcela "
                          "se repetiu. Nenhum recebimento foi gravado: pesquise novamente.");
}

// The balance of the current row of `contas` as a new open sub-instalment in `sub`.
void AcrescentaSubParcela(TZQuery* contas, TZQuery* sub, const QDateTime& agora, const QString& filusu,
                          const QString& codusu)
{
    const auto de = [contas](const char* c) { return contas->FieldByName(N(c)).Value(); };
    sub->Append();
    const auto poe = [sub](const char* c, const QVariant& v) { sub->FieldByName(N(c)).SetValue(v); };
    poe("CODFIL", de("CODFIL"));
    poe("SEQUEN", de("SEQUEN"));
    poe("NUMPAR", de("NUMPAR"));
    poe("SUBORI", de("SUBPAR"));
    poe("FLGEST", N("A"));
    poe("DATVEN", de("DATVEN"));
    poe("CODMOE", de("CODMOE"));
    poe("VLRPAR", Valor(contas, "VLRDIF").ParaVariant());
    poe("PORTAD", de("PORSAL"));
    poe("FILUSU", filusu);
    poe("CODUSU", codusu);
    poe("ATU_EM", agora);
    poe("SIGNAT", AtualizaSignat(true, QVariant()));
    sub->Post();
}

// Step one of the writes: every marked row takes the values of a receipt; each balance goes
// to `sub`; the sales are recorded once each, in the order first met.
QVector<TChaveVenda> PreparaLinhasRecebidas(TdmContasAReceber& dm, const QDateTime& agora, const QString& filusu,
                                            const QString& codusu)
{
    TZQuery* q = dm.qrDin_Contas;
    QVector<TChaveVenda> vendas;
    QSet<TChaveVenda> vistas; // the sales already in `vendas`, which keeps their order
    for (q->First(); !q->Eof(); q->Next()) {
        if (!dm.LinhaMarcada())
            continue;
        const TValoresParcelaRecebida v = dm.ValoresLinha();
        q->Edit();
        const auto poe = [q](const char* c, const QVariant& valor) { q->FieldByName(N(c)).SetValue(valor); };
        poe("FILUSU", filusu);
        poe("CODUSU", codusu);
        poe("FLGEST", N("P"));
        poe("ATU_EM", agora);
        poe("NUMECF", N("000"));
        poe("DATFIS", q->FieldByName(N("PAGAME")).Value());
        poe("VLRPGT", ValorRecebidoLiquido(Valor(q, "VLRPGT"), Valor(q, "VLRTAX")).ParaVariant());
        AtualizaSignat(true, q->FieldByName(N("SIGNAT")));
        q->Post();
        if (GeraSubParcela(v))
            AcrescentaSubParcela(q, dm.SubParcela, agora, filusu, codusu);
        const TChaveVenda venda(q->FieldByName(N("CODFIL")).AsString(), q->FieldByName(N("SEQUEN")).AsString());
        if (!vistas.contains(venda)) {
            vistas.insert(venda);
            vendas << venda;
        }
    }
    return vendas;
}

// Every marked row with a pending change written by UpdateContas, in result order; a row
// that is no longer as read fails with a text that names it.
void AplicaLinhasRecebidas(TdmContasAReceber& dm)
{
    TZQuery* q = dm.qrDin_Contas;
    TZQuery& comando = dm.UpdateContas->Query(ukModify);
    const bool pg = dm.Conexao()->Provider() == TZProvider::PostgreSQL;
    for (q->First(); !q->Eof(); q->Next()) {
        if (!dm.LinhaMarcada() || q->UpdateStatus() != TZUpdateStatus::usModified)
            continue;
        dm.UpdateContas->PreencheParametros(ukModify, pg);
        comando.ExecSQLLote(1, MensagemParcelaAlterada(q));
    }
}

// The sales of the posted rows flagged '?' for the database, which sets them again from
// their open instalments.
void MarcaVendas(TZConnection* conexao, const QVector<TChaveVenda>& vendas)
{
    TZQuery q(conexao);
    q.SQL().Add(QStringLiteral("UPDATE ZV_VEN SET FLGEST = '?'"));
    q.SQL().Add(QStringLiteral("WHERE CODFIL = :CODFIL"));
    q.SQL().Add(QStringLiteral("AND SEQUEN = :SEQUEN"));
    for (const TChaveVenda& v : vendas) {
        q.ParamByName(QStringLiteral("CODFIL")).SetValue(v.first);
        q.ParamByName(QStringLiteral("SEQUEN")).SetValue(v.second);
        q.ExecSQLLote();
    }
}

} // namespace

void TdmContasAReceber::MontaComandosBaixa()
{
    // A failing insert travels up to the posting, which rolls back and tells the user once.
    SubParcela->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    UpdateContas->ModifySQL().Assign({
        N("update ZV_REC"),
        N("set"),
        N("  FLGEST = :FLGEST,"),
        N("  PAGAME = :PAGAME,"),
        N("  ATU_EM = :ATU_EM,"),
        N("  VLRPGT = :VLRPGT,"),
        N("  FILUSU = :FILUSU,"),
        N("  CODUSU = :CODUSU,"),
        N("  SIGNAT = :SIGNAT,"),
        N("  FILREC = :FILREC,"),
        N("  PORTAD = :PORTAD,"),
        N("  VLRDES = :VLRDES,"),
        N("  NUMECF = :NUMECF,"),
        N("  DATFIS = :DATFIS,"),
        N("  FILCTA = :FILCTA,"),
        N("  SEQCTA = :SEQCTA,"),
        N("  TIPCTA = :TIPCTA,"),
        N("  OBSERV = :OBSERV,"),
        N("  VLRTAX = :VLRTAX"),
        N("where"),
        N("  SEQUEN = :OLD_SEQUEN and"),
        N("  CODFIL = :OLD_CODFIL and"),
        N("  NUMPAR = :OLD_NUMPAR and"),
        N("  SUBPAR = :OLD_SUBPAR and"),
        N("  FLGEST = 'A' and"),
        N("  COALESCE(SIGNAT, -999) = COALESCE(CAST(:OLD_SIGNAT AS NUMERIC), -999)"),
    });
    // The new SUBPAR is one above the highest of the instalment, computed by the insert
    // itself so that balances of one instalment posted together follow one another; it is
    // stored right-aligned to 2 like every key.
    UpdateSubParcela->InsertSQL().Assign({
        N("insert into ZV_REC"),
        N("  (SEQUEN, CODFIL, NUMPAR, SUBPAR, FLGEST, PAGAME, DATVEN, ATU_EM, CUPFIS, VLRPGT, VLRPAR, FILUSU,"),
        N("   CODUSU, PORTAD, CODMOE, SIGNAT, VLRDES, NUMECF, FILREC, SEQCHE, DUMMY, CARTAO, TIPCCC, SUBORI)"),
        N("SELECT :SEQUEN, :CODFIL, :NUMPAR,"),
        N("       LPAD(CAST(MAX(TO_NUMBER(SUBPAR)) + 1 AS VARCHAR(2)), 2, ' ') AS SUBPAR,"),
        N("       :FLGEST, :PAGAME, :DATVEN, :ATU_EM, :CUPFIS, :VLRPGT, :VLRPAR, :FILUSU,"),
        N("       :CODUSU, :PORTAD, :CODMOE, :SIGNAT, :VLRDES, :NUMECF, :FILREC, :SEQCHE, :DUMMY, :CARTAO, :TIPCCC, :SUBORI"),
        N("  FROM ZV_REC"),
        N(" WHERE CODFIL=:CODFIL"),
        N("   AND SEQUEN=:SEQUEN"),
        N("   AND NUMPAR=:NUMPAR"),
    });
}

bool TdmContasAReceber::ObtemTipoCobranca(const QVariant& portador, QString& tipcob)
{
    if (!portador.isValid() || portador.isNull() || portador.toString().trimmed().isEmpty())
        return false;
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("select tipcob from td_cob where codtab = :CODTAB"));
    q.ParamByName(QStringLiteral("CODTAB")).SetValue(CurrencyDeVariant(portador).ParaVariant());
    q.Open();
    if (q.IsEmpty())
        return false;
    tipcob = q.Fields(0).AsString();
    return true;
}

void TdmContasAReceber::AplicaPortador(const QString& campo)
{
    TZQuery* q = qrDin_Contas;
    const TZField& portador = q->FieldByName(campo);
    QString tipcob;
    if (ObtemTipoCobranca(portador.Value(), tipcob))
        q->FieldByName(N("TIPCOB")).SetAsString(tipcob);
    if (campo.compare(N("PORTAD"), Qt::CaseInsensitive) != 0 || portador.AsString().trimmed() == N("0")
        || q->FieldByName(N("TITAVU")).AsString() != N("T"))
        return;
    for (const char* c : {"TITCTA", "TIPCTA", "SEQCTA", "FILCTA"})
        if (!q->FieldByName(N(c)).IsNull())
            q->FieldByName(N(c)).Clear();
}

void TdmContasAReceber::AplicaConta()
{
    TZQuery* q = qrDin_Contas;
    const QString titcta = q->FieldByName(N("TITCTA")).AsString();
    QVariant codfil, sequen, tipcta;
    if (!titcta.isEmpty()) {
        const QStringList chave{N("titcta")};
        codfil = qrTipContas->Lookup(chave, {titcta}, N("CODFIL"));
        sequen = qrTipContas->Lookup(chave, {titcta}, N("SEQUEN"));
        tipcta = qrTipContas->Lookup(chave, {titcta}, N("TIPCTA"));
    }
    q->FieldByName(N("FILCTA")).SetValue(codfil);
    q->FieldByName(N("SEQCTA")).SetValue(sequen);
    q->FieldByName(N("TIPCTA")).SetValue(tipcta);
    if (!titcta.isEmpty() && q->FieldByName(N("PORTAD")).AsString().trimmed() != N("0"))
        q->FieldByName(N("PORTAD")).SetValue(0);
}

TLinhaBaixaRecebimento TdmContasAReceber::LinhaBaixaAtual() const
{
    TZQuery* q = qrDin_Contas;
    TLinhaBaixaRecebimento l;
    l.valores = ValoresLinha();
    l.VLRTAX = Valor(q, "VLRTAX");
    l.semPortador = q->FieldByName(N("PORTAD")).IsNull();
    l.TIPCOB = q->FieldByName(N("TIPCOB")).AsString();
    l.semPortadorSaldo = q->FieldByName(N("PORSAL")).AsString().trimmed().isEmpty();
    l.PAGAME = q->FieldByName(N("PAGAME")).AsDateTime();
    return l;
}

void TdmContasAReceber::GravaRecebimentos(const QString& filusu, const QString& codusu)
{
    TZQuery* q = qrDin_Contas;
    q->CheckBrowseMode();
    if (!SubParcela->Active())
        SubParcela->Open();
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = false;
    const QDateTime agora = ObtemDataHoraServidor();
    const TZBookmark atual = q->GetBookmark();
    q->DisableControls();
    // The amount net of the fee is stored as it is: the edit rules of the row stay out.
    const bool aplicando = m_aplicandoRegras;
    m_aplicandoRegras = true;
    const auto fim = qScopeGuard([this, aplicando] { m_aplicandoRegras = aplicando; });
    // After a failure (the transaction rolled back): no balance kept, the result as it was shown.
    const auto desfaz = [this, q, &atual] {
        SubParcela->CancelUpdates();
        q->GotoBookmark(atual);
        q->EnableControls();
    };
    try {
        TTransacaoEscopo transacao(*Conexao());
        const QVector<TChaveVenda> vendas = PreparaLinhasRecebidas(*this, agora, filusu, codusu);
        {
            TZLoteComandos lote(Conexao());
            AplicaLinhasRecebidas(*this);
            SubParcela->ApplyUpdates();
            MarcaVendas(Conexao(), vendas);
            lote.Envia();
        }
        transacao.Commit();
    } catch (const Exception& e) {
        desfaz();
        // Only the balances' insert can meet a stored key (the other statements keep keys).
        if (ChaveDuplicada(e))
            throw EDatabaseError(MensagemSubParcelaRepetida(), QString::fromLatin1(SqlStateChaveDuplicada));
        throw;
    } catch (...) {
        desfaz();
        throw;
    }
    q->CommitUpdates();
    SubParcela->CommitUpdates();
    q->GotoBookmark(atual);
    q->EnableControls();
}
