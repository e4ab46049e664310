// The own production's posting: one transaction that numbers each production, writes its
// ZV_PPR row, takes its inputs out of stock and puts the product in; and the report's query.
#include "ZVDPROPR.h"

#include "ZVUDataSet.h"
#include "ZVUFuncoesUniDAC.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <memory>

namespace {
QString C(const char* nome) { return QString::fromLatin1(nome); }

// A test of the posting that failed: the transaction is rolled back and the message shown.
struct TFalhaGravacaoProducao {
    // Text for the user, built by GravaLinha. GravaProducoes moves it into the result, or rethrows
    // it as TZelvarException when the transaction is a caller's.
    QString mensagem;
};
} // namespace

// Posts the rows of qr_Ppr one by one through GravaLinha, all or none: the first row that fails a
// test or throws ends the loop and rolls the whole transaction back. With its own transaction,
// failures come back in the result; inside a caller's transaction they leave as exceptions.
TResultadoProducao TdmProducaoPropria::GravaProducoes(const TParametrosProducao& p)
{
    TResultadoProducao r;
    TZQuery* q = qr_Ppr;
    q->CheckBrowseMode();
    q->DisableControls();
    // Turns the controls on again in its destructor, so this happens on a normal return, an early
    // return and a rethrow alike. A plain EnableControls at the end would be skipped by the throws
    // below.
    struct Reabilita {
        TZQuery* q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{q};
    // Taken before the loop, because the loop leaves the cursor at the end of the rows.
    const TZBookmark marca = q->GetBookmark();
    TTransacaoEscopo transacao(*Conexao());
    // True when this scope opened the transaction, false when one was already running on the
    // connection. It decides below who reports a failure and who clears the cached rows.
    const bool propria = transacao.Abriu();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            const QString falha = GravaLinha(p, r.numeros);
            // GravaLinha returns a text instead of throwing. Turning it into an exception here
            // takes a failed test down the same rollback path as a database error, yet keeps the
            // two apart for the title and type.
            if (!falha.isEmpty())
                throw TFalhaGravacaoProducao{falha};
        }
        transacao.Commit();
    } catch (const TFalhaGravacaoProducao& f) {
        transacao.Rollback();
        // A caller that owns the transaction has to see an exception. A mere result could be
        // overlooked, and the caller would go on to commit its own part.
        if (!propria)
            throw TZelvarException(f.mensagem);
        r.mensagem = f.mensagem;
        r.titulo = QStringLiteral("Aviso");
        r.tipo = 1;
    } catch (const std::exception& e) {
        // Database and other errors end here. Their text gets a prefix and type 0, while a failed
        // test shows its message as it is with type 1.
        transacao.Rollback();
        if (!propria)
            throw;
        r.mensagem = QStringLiteral("Erro ao gravar produção.\n\r") + MensagemExcecao(e);
        r.titulo = QStringLiteral("Erro");
        r.tipo = 0;
    }
    if (!marca.Vazio())
        q->GotoBookmark(marca);
    // A message means the transaction was rolled back, so CommitUpdates must not run: it would
    // mark rows as saved that are not in the database.
    if (!r.mensagem.isEmpty())
        return r;
    // Inside a caller's transaction the rows stay pending until that one commits.
    if (propria)
        q->CommitUpdates();
    r.gravado = true;
    return r;
}

// The current row of qr_Ppr, inside the posting's transaction.
QString TdmProducaoPropria::GravaLinha(const TParametrosProducao& p, QStringList& numeros)
{
    // Returns an empty string on success and the message to show on failure. A failure can come
    // after rows have been written, and nothing is undone here: the caller has to roll back.
    TZQuery* q = qr_Ppr;
    const auto v = [q](const char* c) -> TZField& { return q->FieldByName(C(c)); };
    // The keys and the quantity are copied before the row is edited, and the same copies serve the
    // input query, the movements and the product's entry.
    const QString codfil = v("CODFIL").AsString(), filmat = v("FILMAT").AsString(), codmat = v("CODMAT").AsString();
    const int codcor = int(v("CODCOR").AsInteger()), codtam = int(v("CODTAM").AsInteger());
    const QString refProduto = v("REFPRO").AsString();
    const double qtdprd = v("QTDPRD").AsFloat();

    // Opened before a number is asked for, so a product without inputs stops with nothing written.
    AbreInsumos(codfil, filmat, codmat, codcor, codtam, p.codmulOri);
    if (qr_Insumos->IsEmpty())
        return QStringLiteral("Produto a ser produzido não possui insumos.");

    // The number comes first because the ZV_PPR row and every movement of this production carry
    // it.
    const QString sequen = ObtemSequenciaProducao(codfil);
    q->Edit();
    v("SEQUEN").SetValue(sequen);
    q->Post();
    // Writes the row to ZV_PPR at once, as an insert, instead of waiting for an ApplyUpdates of
    // the whole set. The Post above has to come first so that the row already holds its SEQUEN.
    up_Ppr->Apply(ukInsert);
    numeros << sequen;
    // The document text shared by all movements of the production: branch "001" and number "42"
    // give "001/42".
    const QString docume = codfil + QLatin1Char('/') + sequen.trimmed();

    // Sums the cost of the inputs, services included, and becomes the value of the product's entry
    // after the loop.
    double total = 0;
    TZQuery* ins = qr_Insumos;
    const auto i = [ins](const char* c) -> TZField& { return ins->FieldByName(C(c)); };
    for (ins->First(); !ins->Eof(); ins->Next()) {
        const double necessaria = QuantidadeNecessaria(qtdprd, i("QTDINS").AsFloat());
        // An input with TIPPRO "1" has no stock: it skips the stock test and gets no movement, but
        // its cost still counts in the total.
        const bool servico = i("TIPPRO").AsString().trimmed() == QLatin1String("1");
        if (!servico && !EstoqueSuficiente(i("QTDEST").AsFloat(), necessaria))
            return MensagemEstoqueInsuficiente(refProduto, i("REFPRO").AsString(), i("NOMPRO").AsString());
        const QString filins = i("FILINS").AsString(), codins = i("CODINS").AsString();
        const int corins = int(i("CORINS").AsInteger()), tamins = int(i("TAMINS").AsInteger());
        const double unitario = ObtemValorInsumo(p.lanvlrIns, filins, codins, corins, tamins, codfil);
        // Written as a negated test so that zero, a negative value and a NaN are all refused.
        // Services need a value too, since they add to the cost.
        if (!(unitario > 0))
            return MensagemInsumoSemValor(refProduto, p.lanvlrIns, i("REFPRO").AsString(), i("NOMPRO").AsString());
        total += necessaria * unitario;
        // Stock goes out with both quantity and value negative. With 20 units needed at 1.50 each,
        // the movement gets -20 and -30.00, while the total grows by 30.00.
        if (!servico)
            InsereLancamentoProducao(codfil, filins, codins, corins, tamins, p.agora, p.agora, -necessaria,
                                     -(necessaria * unitario), FilialUsuario, CodigoUsuario, QStringLiteral("A"),
                                     QStringLiteral("N"), docume, p.tiplanIns, QString(), p.codmulOri, codfil, sequen);
    }
    // The product enters with positive quantity and the summed cost, after the loop because the
    // total is complete only then. It uses its own movement type and destination CODMUL, where the
    // inputs use tiplanIns and codmulOri, but the same document and production key.
    InsereLancamentoProducao(codfil, filmat, codmat, codcor, codtam, p.agora, p.agora, qtdprd, total, FilialUsuario,
                             CodigoUsuario, QStringLiteral("A"), QStringLiteral("N"), docume, p.tiplanPpr, QString(),
                             p.codmulDes, codfil, sequen);
    ins->Close();
    return QString();
}

// Runs the input query again for one product. The key is the full grade item, with colour and size
// codes, plus the CODMUL the inputs are taken from.
void TdmProducaoPropria::AbreInsumos(const QString& codfil, const QString& filmat, const QString& codmat, int codcor,
                                     int codtam, int codmul)
{
    // Closed first so that the new parameters take effect at the Open below. This also clears a
    // set left open by a production that failed midway.
    qr_Insumos->Close();
    qr_Insumos->ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    qr_Insumos->ParamByName(QStringLiteral("FILMAT")).SetValue(filmat);
    qr_Insumos->ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    qr_Insumos->ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    qr_Insumos->ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    qr_Insumos->ParamByName(QStringLiteral("CODMUL")).SetValue(codmul);
    qr_Insumos->Open();
}

// Asks the database function PROXIMOCODIGO for the next ZV_PPR number of the branch. It uses a
// query of its own on the same connection, so the data sets being walked by the posting are not
// disturbed.
QString TdmProducaoPropria::ObtemSequenciaProducao(const QString& codfil)
{
    std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, Conexao()));
    TSqlAdd sql(q.get(), true);
    sql.AdicionaLinha(QStringLiteral("SELECT PROXIMOCODIGO("));
    // The three pieces join into one call, PROXIMOCODIGO('ZV_PPR', CAST(:CODFIL AS VARCHAR(3))):
    // the bracket opened in the line above is closed in the line below.
    sql.AdicionaLinhaValor(QStringLiteral("'ZV_PPR', CAST(:CODFIL AS VARCHAR(3))"), QStringLiteral("CODFIL"), codfil);
    sql.AdicionaLinha(QStringLiteral(") AS SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("FROM DUAL"));
    sql.AplicaSql();
    q->Open();
    return q->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed();
}

// Unit value of one input, worked out by the database function ValoresProduto from the value code
// lanvlr, the grade item and the producing branch. The result is not checked here; GravaLinha
// refuses anything not above zero.
double TdmProducaoPropria::ObtemValorInsumo(const QString& lanvlr, const QString& filins, const QString& codins, int corins,
                                            int tamins, const QString& codfil)
{
    std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, Conexao()));
    TSqlAdd sql(q.get(), true);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT ValoresProduto(CAST(:LANVLR AS VARCHAR(1)), CAST(:FILINS AS VARCHAR(3)), "
                                            "CAST(:CODINS AS VARCHAR(15)), :CORINS, :TAMINS, CAST(:CODFIL AS VARCHAR(3)))"),
                             {{QStringLiteral("LANVLR"), lanvlr},
                              {QStringLiteral("FILINS"), filins},
                              {QStringLiteral("CODINS"), codins},
                              {QStringLiteral("CORINS"), corins},
                              {QStringLiteral("TAMINS"), tamins},
                              {QStringLiteral("CODFIL"), codfil}});
    sql.AdicionaLinha(QStringLiteral("AS VALOR FROM DUAL"));
    sql.AplicaSql();
    q->Open();
    return q->FieldByName(QStringLiteral("VALOR")).AsFloat();
}

// Adds one row to ZV_LAN, for inputs and product alike. Signs are taken as given, so the caller
// passes negative quantity and value for goods going out. filppr and seqppr tie the row to its
// production, and the report joins on them.
void TdmProducaoPropria::InsereLancamentoProducao(const QString& codfil, const QString& filmat, const QString& codmat,
                                                  int codcor, int codtam, const QDateTime& datmov, const QDateTime& atuEm,
                                                  double qtdmov, double vlrmov, const QString& filusu,
                                                  const QString& codusu, const QString& tipmov, const QString& sitmov,
                                                  const QString& docume, const QString& tiplan, const QString& observ,
                                                  int codmul, const QString& filppr, const QString& seqppr)
{
    std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, Conexao()));
    TSqlAdd sql(q.get(), true);
    sql.AdicionaLinha(QStringLiteral("INSERT INTO ZV_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, ATU_EM, QTDMOV, VLRMOV,"));
    sql.AdicionaLinha(QStringLiteral("    FILUSU, CODUSU, TIPMOV, SITMOV, DOCUME, TIPLAN, OBSERV, CODMUL, FILPPR, SEQPPR)"));
    sql.AdicionaLinha(QStringLiteral("VALUES (:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :DATMOV, :ATU_EM, :QTDMOV, :VLRMOV,"));
    sql.AdicionaLinha(QStringLiteral("    :FILUSU, :CODUSU, :TIPMOV, :SITMOV, :DOCUME, :TIPLAN, :OBSERV, :CODMUL, :FILPPR, :SEQPPR)"));
    // The statement must be in the query before the parameters can be found by name below. A new
    // column therefore needs its name, its placeholder and its parameter line together.
    sql.AplicaSql();
    const auto p = [&q](const char* nome) -> TZParam& { return q->ParamByName(C(nome)); };
    p("CODFIL").SetAsString(codfil);
    p("FILMAT").SetAsString(filmat);
    p("CODMAT").SetAsString(codmat);
    p("CODCOR").SetAsInteger(codcor);
    p("CODTAM").SetAsInteger(codtam);
    p("DATMOV").SetAsDateTime(datmov);
    p("ATU_EM").SetAsDateTime(atuEm);
    p("QTDMOV").SetAsFloat(qtdmov);
    p("VLRMOV").SetAsFloat(vlrmov);
    p("FILUSU").SetAsString(filusu);
    p("CODUSU").SetAsString(codusu);
    p("TIPMOV").SetAsString(tipmov);
    p("SITMOV").SetAsString(sitmov);
    p("DOCUME").SetAsString(docume);
    p("TIPLAN").SetAsString(tiplan);
    p("OBSERV").SetAsString(observ);
    p("CODMUL").SetAsInteger(codmul);
    p("FILPPR").SetAsString(filppr);
    p("SEQPPR").SetAsString(seqppr);
    q->ExecSQL();
}

// ------------------------------------------------------------------ the report

void TdmProducaoPropria::AbreImpressao(const QString& codfil, const QStringList& numeros)
{
    // Gives one row per input movement, with the production's own columns repeated on each.
    // Services have no movement in ZV_LAN, so they do not appear.
    TZQuery* q = qrDin_ImpProducao;
    q->Close();
    TSqlAdd sql(q, true);
    sql.AdicionaLinha(QStringLiteral("SELECT PPR.CODFIL, PPR.SEQUEN, IPR.REFPRO, IPR.NOMPRO, PPR.QTDPRD, PPR.DATINI, PPR.DATFIM,"));
    sql.AdicionaLinha(QStringLiteral("       INS.REFPRO AS INS_REFPRO, INS.NOMPRO AS INS_NOMPRO, UNI.MEDUNI AS INS_MEDUNI,"));
    // Inputs are stored negative, so the sign is turned for printing: -20 and -30.00 show as 20
    // and 30.00.
    sql.AdicionaLinha(QStringLiteral("       LAN.QTDMOV * -1 AS LAN_QTDMOV, LAN.VLRMOV * -1 AS LAN_VLRMOV"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_PPR PPR"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = PPR.FILMAT AND IPR.CODMAT = PPR.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("       AND IPR.CODCOR = PPR.CODCOR AND IPR.CODTAM = PPR.CODTAM"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_LAN LAN ON LAN.FILPPR = PPR.CODFIL AND LAN.SEQPPR = PPR.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TV_IPR INS ON INS.FILMAT = LAN.FILMAT AND INS.CODMAT = LAN.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("       AND INS.CODCOR = LAN.CODCOR AND INS.CODTAM = LAN.CODTAM"));
    // The unit of measure is a column of the search view only.
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TV_IPR_FAST UNI ON UNI.FILMAT = LAN.FILMAT AND UNI.CODMAT = LAN.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("       AND UNI.CODCOR = LAN.CODCOR AND UNI.CODTAM = LAN.CODTAM"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE PPR.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), codfil);
    // One placeholder per number, so the values stay bound: three numbers give IN (:SEQ0, :SEQ1,
    // :SEQ2).
    QStringList nomes;
    for (int n = 0; n < numeros.size(); ++n)
        nomes << QStringLiteral(":SEQ%1").arg(n);
    // No number, no row.
    sql.AdicionaLinha(nomes.isEmpty() ? QStringLiteral("   AND 1=0")
                                      : QStringLiteral("   AND PPR.SEQUEN IN (") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // Must count exactly as the loop that made the placeholders, since each value finds its place
    // by the name SEQ plus index.
    for (int n = 0; n < numeros.size(); ++n)
        sql.AdicionaParametro(QStringLiteral("SEQ%1").arg(n), numeros[n]);
    // The product's own entry carries the same FILPPR and SEQPPR as the inputs, so the join alone
    // would list it as well. The configured input type keeps it out.
    sql.AdicionaLinha(QStringLiteral("   AND LAN.TIPLAN = (SELECT TIPLAN_INS FROM ZV_CFG)"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY LAN.CODFIL, LAN.SEQUEN"));
    sql.AplicaSql();
    q->Open();
}
