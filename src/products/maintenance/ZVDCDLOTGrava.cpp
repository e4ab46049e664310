// The lots register's save: the balance checks, the one transaction that writes the lot, its
// new balance rows and the stock entries of every changed balance, and those entries.
#include "ZVDCDLOT.h"

#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUFuncoesUniDAC.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <memory>

namespace {
QString CampoGrava(const char* nome) { return QString::fromLatin1(nome); }

// Both sides of each balance comparison pass through this rounding to 4 decimals, so a difference
// beyond the fourth decimal never counts as a change.
Currency QuantidadeGrava(const TZQuery* q, const char* campo)
{
    return ArredondaValor(const_cast<TZQuery*>(q)->FieldByName(CampoGrava(campo)).AsCurrency(), 4);
}

// Sets a field on every row of the dataset that `escolhe` picks (Edit and Post each), the
// cursor put back where it was.
void AlteraLinhasLote(TZQuery* q, const char* campo, const std::function<bool(TZQuery&)>& escolhe, const QVariant& valor)
{
    // Editing goes row by row through the dataset's own cursor, so the position is saved first.
    // Controls stay disabled during the walk to keep the window from following it.
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    // The destructor turns the controls back on at every exit, also when Edit or Post throws. On
    // the normal path it runs after GotoBookmark, so the window sees only the restored row.
    struct Reabilita {
        TZQuery* q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{q};
    for (q->First(); !q->Eof(); q->Next()) {
        if (!escolhe(*q))
            continue;
        TZField& f = q->FieldByName(CampoGrava(campo));
        // The field may be read-only for the user, as QTDEST is for an inactive lot. The flag is
        // lifted only for this write and then put back as it was found.
        const bool somenteLeitura = f.ReadOnly;
        f.ReadOnly = false;
        q->Edit();
        f.SetValue(valor);
        q->Post();
        f.ReadOnly = somenteLeitura;
    }
    if (!marca.Vazio())
        q->GotoBookmark(marca);
}
} // namespace

// ------------------------------------------------------------------ checks

void TdmLote::VerificaSaldosLote(QString& erros, QString& avisos)
{
    // The balance checks add nothing to a list that already holds errors, and without an open
    // balance query there are no rows to test.
    if (!erros.isEmpty() || !qr_SaldoLote->Active())
        return;
    TZQuery* s = qr_SaldoLote;
    // Settles a row still being edited before the cursor moves, so the loop reads posted values.
    s->CheckBrowseMode();
    const TZBookmark marca = s->GetBookmark();
    s->DisableControls();
    for (s->First(); !s->Eof(); s->Next()) {
        const Currency qtd = QuantidadeGrava(s, "QTDEST");
        if (qtd == QuantidadeGrava(s, "QTDEST_OLD"))
            continue;
        // The order follows the placeholders of both messages: %n takes the quantity, the first %s
        // the sub-stock description, the second %s the branch.
        const QVariantList valores{qtd.ParaReal(), s->FieldByName(QStringLiteral("DESMUL")).AsString(),
                                   s->FieldByName(QStringLiteral("CODFIL")).AsString()};
        if (qtd < Currency())
            erros += QStringLiteral("\r\n")
                     + Format(QStringLiteral("Saldo do lote (%n) no subestoque \"%s\" da filial \"%s\" não pode ser negativo."),
                              valores);
        // Tested apart from the sign of QTDEST. With a stock of 30, other lots holding 12 and this
        // lot raised to 20, DIF_QTDEST is 30 - 12 - 20 = -2 and the row gives a warning. The field
        // is read as it stands, so AtualizaSemLote must have run after the quantity changed.
        if (QuantidadeGrava(s, "DIF_QTDEST") < Currency())
            avisos += QStringLiteral("\r\n")
                      + Format(QStringLiteral("Saldo do lote (%n) no subestoque \"%s\" da filial \"%s\" ultrapassou a "
                                              "quantidade sem lote definido."),
                               valores);
    }
    if (!marca.Vazio())
        s->GotoBookmark(marca);
    s->EnableControls();
}

// ------------------------------------------------------------------ the transaction

QString TdmLote::GravaLoteBanco()
{
    if (Lote->State() != TZDataSetState::dsBrowse)
        Lote->Post();
    qr_SaldoLote->CheckBrowseMode();
    // Starts empty so that a failure before a number is drawn gives DesfazChaveNova nothing to
    // undo.
    m_sequenciaTomada.clear();
    TTransacaoEscopo transacao(*Conexao());
    // True when this call opened the transaction. It decides below whether an error is returned as
    // text or thrown again, and whether the caches may be marked applied.
    const bool propria = transacao.Abriu();
    try {
        AplicaGravacao();
        transacao.Commit();
    } catch (const std::exception& e) {
        transacao.Rollback();
        DesfazChaveNova(m_sequenciaTomada);
        if (!propria)
            throw;
        return QStringLiteral("Erro ao gravar lote:\r\n") + MensagemExcecao(e);
    }
    // Once the writes have succeeded the number belongs to the lot and must no longer be taken
    // back.
    m_sequenciaTomada.clear();
    // Inside a caller's transaction the changes stay pending until that one commits.
    if (propria) {
        // Comes only after the commit: marking the caches applied earlier would lose the user's
        // pending changes if the commit failed.
        Lote->CommitUpdates();
        qr_SaldoLote->CommitUpdates();
    }
    return QString();
}

// The steps of the save, in the transaction GravaLoteBanco opened.
void TdmLote::AplicaGravacao()
{
    // 1. A new lot's number, and its key in the balance rows that lack one.
    const QString codfil = Lote->FieldByName(QStringLiteral("CODFIL")).AsString();
    QString sequen = Lote->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed();
    if (sequen.isEmpty()) {
        ObtemProximaSequencia(QStringLiteral("ZV_LOT"), codfil, Conexao(), 5, sequen);
        sequen = sequen.trimmed();
        // Noted before the lot is touched, so that a failure in any later step, even the Post
        // below, can still clear the number.
        m_sequenciaTomada = sequen;
        Lote->Edit();
        Lote->FieldByName(QStringLiteral("SEQUEN")).SetValue(sequen);
        Lote->Post();
    }
    const auto semLote = [](TZQuery& q) { return q.FieldByName(QStringLiteral("SEQLOT")).AsString().trimmed().isEmpty(); };
    // FILLOT has to be filled before SEQLOT, because both calls pick their rows by an empty
    // SEQLOT. In the reverse order the second call would find no row and FILLOT would stay unset.
    AlteraLinhasLote(qr_SaldoLote, "FILLOT", semLote, codfil);
    AlteraLinhasLote(qr_SaldoLote, "SEQLOT", semLote, sequen);
    // 2. The lot, inserted or updated.
    {
        // Limits the walk to new and changed records, so an untouched lot writes nothing. The lot
        // goes before its balances and stock entries, which carry its key.
        TTiposRegistro so(*Lote, rtInserted | rtModified);
        Lote->PercorreRegistros([this](TZUpdateStatus s) {
            Lote->AplicaRegistroPercorrido(s == TZUpdateStatus::usInserted ? ukInsert : ukModify);
        });
    }
    // 3. The new balance rows, and the stock entries of every new or changed balance.
    TTiposRegistro so(*qr_SaldoLote, rtInserted | rtModified);
    qr_SaldoLote->PercorreRegistros([this](TZUpdateStatus s) {
        // Only a new balance row is written here. A changed one gets no update of its own, since
        // its quantity moves through the entries generated next.
        if (s == TZUpdateStatus::usInserted)
            qr_SaldoLote->AplicaRegistroPercorrido(ukInsert);
        GeraAjusteSaldoLote();
    });
}

// A failed save leaves the lot without the number it took, so that a retry takes a fresh one.
void TdmLote::DesfazChaveNova(const QString& seqNova)
{
    // An empty number means none was taken, as when an existing lot is saved. Going on would make
    // the comparisons below match rows whose number is empty.
    if (seqNova.isEmpty())
        return;
    // Clearing SEQLOT alone is enough: the next save picks these rows by their empty SEQLOT and
    // fills FILLOT and SEQLOT again.
    AlteraLinhasLote(
        qr_SaldoLote, "SEQLOT", [&](TZQuery& q) { return q.FieldByName(QStringLiteral("SEQLOT")).AsString() == seqNova; },
        QVariant());
    AlteraLinhasLote(
        Lote, "SEQUEN", [&](TZQuery& q) { return q.FieldByName(QStringLiteral("SEQUEN")).AsString() == seqNova; },
        QVariant());
    // Must stay last. GravaLoteBanco passes this very member by reference, so clearing it earlier
    // would also empty seqNova while the row tests still compare against it.
    m_sequenciaTomada.clear();
}

// ------------------------------------------------------------------ the adjustment

namespace {
// The unit value of a launch type for the item in the branch, checked: the type must exist
// and carry the sign expected.
Currency ValorTipoLancamento(TZQuery& q, int tipo)
{
    // The same query serves both launch types. It is closed to change CODTAB, while the item and
    // branch parameters keep the values the caller bound.
    q.Close();
    q.ParamByName(QStringLiteral("CODTAB")).SetValue(tipo);
    q.Open();
    const bool entrada = tipo == 1;
    if (q.IsEmpty())
        throw TZelvarException(entrada ? QStringLiteral("Tipo de Lançamento para entrada não definido [TD_LAN.CODTAB = 1 não encontrado].")
                                       : QStringLiteral("Tipo de Lançamento para saída não definido [TD_LAN.CODTAB = 4 não encontrado]."));
    const QString sinal = q.FieldByName(QStringLiteral("SINLAN")).AsString().trimmed();
    // The sign must agree with the type, "+" for 1 and "-" for 4, because the adjustment pairs its
    // signed quantities with these types. A blank sign is refused too.
    if (sinal != (entrada ? QLatin1String("+") : QLatin1String("-")))
        throw TZelvarException(
            Format(entrada ? QStringLiteral("Tipo de Lançamento para entrada \"%s\" não está cadastrado com sinal \"+\".")
                           : QStringLiteral("Tipo de Lançamento para saída \"%s\" não está cadastrado com sinal \"-\"."),
                   {q.FieldByName(QStringLiteral("DESLAN")).AsString()}));
    return q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
}
} // namespace

void TdmLote::GeraAjusteSaldoLote()
{
    TZQuery* s = qr_SaldoLote;
    const Currency diferenca = QuantidadeGrava(s, "QTDEST") - QuantidadeGrava(s, "QTDEST_OLD");
    if (diferenca == Currency())
        return;
    // One server time serves both entries and all their date columns, so the pair carries
    // identical stamps.
    const QDateTime agora = ObtemDataHoraServidor();
    const auto lote = [this](const char* campo) { return Lote->FieldByName(CampoGrava(campo)); };
    // The item comes from the lot, while branch and sub-stock come from the current balance row,
    // since a lot can have balances in several places.
    const QString filmat = lote("FILMAT").AsString(), codmat = lote("CODMAT").AsString();
    const int codcor = int(lote("CODCOR").AsInteger()), codtam = int(lote("CODTAM").AsInteger());
    const QString codfil = s->FieldByName(QStringLiteral("CODFIL")).AsString();
    const int codmul = int(s->FieldByName(QStringLiteral("CODMUL")).AsInteger());

    std::unique_ptr<TZQuery> tipos(TFuncoesUniDAC::CriaQuery(nullptr, Conexao()));
    tipos->SQL().Assign({QStringLiteral("SELECT DESLAN, SINLAN,"),
                         QStringLiteral("ValoresProduto(LANVLR, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :CODFIL) AS VALOR"),
                         QStringLiteral("FROM TD_LAN"), QStringLiteral("WHERE CODTAB = :CODTAB")});
    tipos->ParamByName(QStringLiteral("FILMAT")).SetValue(filmat);
    tipos->ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    tipos->ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    tipos->ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    tipos->ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    // Both types are read and checked before anything is inserted, as a raise and a cut each need
    // one entry of either type.
    const Currency valor1 = ValorTipoLancamento(*tipos, 1);
    const Currency valor4 = ValorTipoLancamento(*tipos, 4);
    tipos.reset();

    // A balance going from 10 to 12.5 gives 2.5: an exit of -2.5 without lot, then an entry of
    // +2.5 in the lot. From 10 to 7 it gives -3: an entry of +3 without lot, then an exit of -3 in
    // the lot. The pair sums to zero, so the item's total stock stays the same.
    const TParAjusteLote par = CalculaAjusteSaldoLote(diferenca, valor1, valor4);
    // FILLOT is the branch of the lot itself, which may differ from the branch where the balance
    // moves (codfil).
    const QString fillot = lote("CODFIL").AsString(), seqlot = lote("SEQUEN").AsString();
    try {
        for (const TLancamentoAjusteLote* l : {&par.semLote, &par.doLote})
            InsereLancamentoAjuste(codfil, QStringLiteral("N"), QStringLiteral("A"), CodigoUsuario, filmat, FilialUsuario,
                                   codmat, QStringLiteral("Ajuste"), agora, QString(), agora, l->quantidade, codcor, codtam,
                                   l->tipo, l->valor, codmul, agora, QStringLiteral("T"), l->doLote ? fillot : QString(),
                                   l->doLote ? seqlot : QString());
    } catch (const std::exception& e) {
        // Only insert failures get this heading. The launch-type errors are raised before the try
        // and keep their own text.
        throw TZelvarException::CreateComOrigem(QStringLiteral("Erro ao gravar lançamentos avulsos."), e);
    }
}

void TdmLote::InsereLancamentoAjuste(const QString& codfil, const QString& sitmov, const QString& tipmov,
                                     const QString& codusu, const QString& filmat, const QString& filusu,
                                     const QString& codmat, const QString& docume, const QDateTime& atuEm,
                                     const QString& observ, const QDateTime& datmov, Currency qtdmov, int codcor,
                                     int codtam, int tiplan, Currency vlrmov, int codmul, const QDateTime& datinc,
                                     const QString& exportado, const QString& fillot, const QString& seqlot)
{
    std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, Conexao()));
    TSqlAdd sql(q.get(), true);
    sql.AdicionaLinha(QStringLiteral("INSERT INTO ZV_LAN (CODFIL, SITMOV, TIPMOV, CODUSU, FILMAT, FILUSU, CODMAT, DOCUME,"));
    sql.AdicionaLinha(QStringLiteral("    ATU_EM, OBSERV, DATMOV, QTDMOV, CODCOR, CODTAM, TIPLAN, VLRMOV, CODMUL, DATINC,"));
    sql.AdicionaLinha(QStringLiteral("    EXPORT, FILLOT, SEQLOT)"));
    sql.AdicionaLinha(QStringLiteral("VALUES (:CODFIL, :SITMOV, :TIPMOV, :CODUSU, :FILMAT, :FILUSU, :CODMAT, :DOCUME,"));
    sql.AdicionaLinha(QStringLiteral("    :ATU_EM, :OBSERV, :DATMOV, :QTDMOV, :CODCOR, :CODTAM, :TIPLAN, :VLRMOV, :CODMUL, :DATINC,"));
    sql.AdicionaLinha(QStringLiteral("    :EXPORT, :FILLOT, :SEQLOT)"));
    // The statement has to be in the query before the parameters are looked up by name below.
    sql.AplicaSql();
    const auto p = [&q](const char* nome) -> TZParam& { return q->ParamByName(CampoGrava(nome)); };
    p("CODFIL").SetAsString(codfil);
    p("SITMOV").SetAsString(sitmov);
    p("TIPMOV").SetAsString(tipmov);
    p("CODUSU").SetAsString(codusu);
    p("FILMAT").SetAsString(filmat);
    p("FILUSU").SetAsString(filusu);
    p("CODMAT").SetAsString(codmat);
    p("DOCUME").SetAsString(docume);
    p("ATU_EM").SetAsDateTime(atuEm);
    p("OBSERV").SetAsString(observ);
    p("DATMOV").SetAsDateTime(datmov);
    p("QTDMOV").SetAsCurrency(qtdmov);
    p("CODCOR").SetAsInteger(codcor);
    p("CODTAM").SetAsInteger(codtam);
    p("TIPLAN").SetAsInteger(tiplan);
    p("VLRMOV").SetAsCurrency(vlrmov);
    p("CODMUL").SetAsInteger(codmul);
    p("DATINC").SetAsDateTime(datinc);
    p("EXPORT").SetAsString(exportado);
    // Both lot columns receive empty strings for the entry without lot.
    p("FILLOT").SetAsString(fillot);
    p("SEQLOT").SetAsString(seqlot);
    // Runs on the module's own connection, so the entry is committed or rolled back together with
    // the lot.
    q->ExecSQL();
}
