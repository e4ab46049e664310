// Tdmrenegocia: the preview of the new instalments, the new sale and the save.
#include "ZVDRENEG.h"

#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace {

// Literals go through UTF-8 decoding so that accented message texts reach the window intact.
QString N(const char* s) { return QString::fromUtf8(s); }
void Define(TZQuery* q, const char* campo, const QVariant& v) { q->FieldByName(N(campo)).SetValue(v); }
QVariant Le(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).Value(); }

// Runs a query and merges its first row into `linha`; further rows are ignored. With no row it
// returns a null QVariant and leaves `linha` as it was, so a caller may skip the return value and
// find the missing names as null later.
QVariant ConsultaLinha(TZConnection* con, const QStringList& sql, const QVariantMap& parametros, QVariantMap& linha)
{
    TZQuery q(con);
    q.SQL().Assign(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    if (q.IsEmpty())
        return QVariant();
    // Names are stored in upper case because QVariantMap keys are case-sensitive and the callers
    // look them up as, for example, "FLGTIP", whatever case the database reports.
    for (const QString& c : q.FieldNames())
        linha.insert(c.toUpper(), q.FieldByName(c).Value());
    return true;
}

// The highest numeric RENEGO among the rows read (1 to 10 digits), or -1 without one.
qint64 MaiorRenego(TZQuery& q)
{
    // Starting at -1 makes the caller's "highest plus one" give 0 for a sale without a numeric
    // RENEGO.
    qint64 maior = -1;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString t = q.FieldByName(N("RENEGO")).AsString().trimmed();
        // The empty test is needed because all_of is true for an empty text. Ten digits fit a
        // qint64 with room to spare, so toLongLong cannot overflow. Of "3", "12", "A7" and "-5",
        // the first two count and the result is 12.
        const bool numero = !t.isEmpty() && t.size() <= 10
                            && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (numero)
            maior = qMax(maior, t.toLongLong());
    }
    return maior;
}

// A save never shows the dataset's own error box: the save reports the failure once.
void SemMensagemPropria(TZQuery* q)
{
    q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
}

} // namespace

// ------------------------------------------------------------------ preview

bool Tdmrenegocia::MontaSituacaoApos()
{
    // Having no plan at this point is not a failure: the preview is left alone and the result is
    // true. False is kept for plans that vanish during the reset below.
    if (!TemPlanos())
        return true;
    // The key is taken before the plans are initialised again, since LocalizaPlano needs it to
    // come back to the same row. The new sale and the ZV_REN record use it too.
    FilPgtEscolhido = Le(qrPlanos, "FILPGT").toString();
    CodPgtEscolhido = Le(qrPlanos, "CODPGT").toString();
    // The flag works for one call: it is copied here and set back to true near the end. To keep
    // edited terms, a caller has to clear it before each preview.
    const bool reset = ResetaPlanos;
    if (reset) {
        if (!InicializaPlanos()) {
            // The plans were removed meanwhile: said, and the window starts over.
            MostraMensagem(N("Não existem planos configurados para renegociação."), N("Aviso."), 2);
            if (Reinicia)
                Reinicia();
            else
                Limpa();
            return false;
        }
        LocalizaPlano(FilPgtEscolhido, CodPgtEscolhido);
    }
    // The rows of the previous preview are dropped before reopening, so the loop below does not
    // append to them.
    qrApos->CancelUpdates();
    qrApos->Close();
    qrApos->Open();
    SemMensagemPropria(qrApos);
    const TPlanoRenegocia p = PlanoAtual();
    // The server is asked for its date only when the plan has no valid second due date; otherwise
    // an invalid date is passed. It is read once, so all the rows of a preview are built from the
    // same day.
    const QDate hojeServidor = p.DATSEG.isValid() ? QDate() : ObtemDataHoraServidor().date();
    int contagem = 0;
    try {
        for (const TLinhaAposRenegocia& l : LinhasParcelasApos(p)) {
            // The new sale is created with the first line and reused by later previews while its
            // row is still there. Changing the terms several times therefore does not draw a new
            // note number each time, and a plan that yields no line draws none.
            if (!qr_VenApos->Active() || qr_VenApos->IsEmpty())
                CriaVendaRenegociada();
            // `contagem` numbers the rows from 1 for NUMPAR, while `l.i` is the line's own index
            // in the plan and decides its due date. The two must not be swapped.
            ++contagem;
            InsereParcelaApos(p, l.i, contagem, hojeServidor, l.valor);
        }
    } catch (const Exception& e) {
        // A failure part way empties the preview, so no half-built set of instalments remains. The
        // method still goes on and returns true, because the plans exist.
        MostraMensagem(N("Erro ao criar nova venda renegociada: ") + e.Message(), N("Erro"), 0);
        qrApos->CancelUpdates();
        qrApos->Close();
        qrApos->Open();
    }
    // The Total box follows the plan only after a reset; with edited terms kept, its value stays
    // as it is.
    if (reset)
        Total = p.Total();
    ResetaPlanos = true;
    DatPriAceita = p.DATPRI;
    DatSegAceita = p.DATSEG;
    ConfiguraCampoNumerico(&qrApos->FieldByName(N("VLRPAR")), 12, 2, false, 0);
    qrApos->First();
    return true;
}

// Adds one preview row and posts it in memory. The new sale must already be the current row of
// qr_VenApos, because CODFIL, SEQUEN and DOCUME are copied from it and tie the instalment to that
// sale.
void Tdmrenegocia::InsereParcelaApos(const TPlanoRenegocia& p, int i, int contagem, const QDate& hojeServidor,
                                     Currency valor)
{
    qrApos->Append();
    Define(qrApos, "CODFIL", Le(qr_VenApos, "CODFIL"));
    Define(qrApos, "SEQUEN", Le(qr_VenApos, "SEQUEN"));
    Define(qrApos, "DOCUME", Le(qr_VenApos, "DOCUME"));
    Define(qrApos, "NUMPAR", NumeroParcelaApos(contagem));
    Define(qrApos, "SUBPAR", N(" 0"));
    Define(qrApos, "CODMOE", 0);
    Define(qrApos, "SIGNAT", 0);
    Define(qrApos, "FLGEST", N("A"));
    Define(qrApos, "NUMECF", N("000"));
    // CODCOB is optional in the plan; without it PORTAD is null.
    Define(qrApos, "PORTAD", p.CODCOB ? QVariant(*p.CODCOB) : QVariant());
    Define(qrApos, "RENORI", N("0"));
    const QDate venc = VencimentoParcelaApos(p, i, hojeServidor);
    // An invalid due date is stored as null, which ParcelasApos turns back into an invalid QDate.
    Define(qrApos, "DATVEN", venc.isValid() ? QVariant(QDateTime(venc, QTime(0, 0))) : QVariant());
    qrApos->FieldByName(N("VLRPAR")).SetAsCurrency(valor);
    qrApos->Post();
}

// Reads by row index instead of moving through the dataset with First and Next. A closed preview
// gives an empty list.
QList<TParcelaAposRenegocia> Tdmrenegocia::ParcelasApos() const
{
    QList<TParcelaAposRenegocia> r;
    if (!qrApos->Active())
        return r;
    const int cn = qrApos->IndiceCampo(N("NUMPAR")), cd = qrApos->IndiceCampo(N("DATVEN")),
              cv = qrApos->IndiceCampo(N("VLRPAR"));
    for (int i = 0, n = qrApos->RecordCount(); i < n; ++i) {
        TParcelaAposRenegocia a;
        a.NUMPAR = qrApos->ValorLinha(i, cn).toString();
        const QVariant d = qrApos->ValorLinha(i, cd);
        a.DATVEN = d.isNull() ? QDate() : d.toDate();
        const QVariant v = qrApos->ValorLinha(i, cv);
        // Keeps a missing value apart from a real zero, which VLRPAR alone could not show.
        a.temValor = !v.isNull();
        a.VLRPAR = CurrencyDeVariant(v);
        r << a;
    }
    return r;
}

// Adds the values as held, without the rounding to two places that GravaRenegociacao applies to
// each one.
Currency Tdmrenegocia::SomaApos() const
{
    Currency s;
    for (const TParcelaAposRenegocia& a : ParcelasApos())
        s += a.VLRPAR;
    return s;
}

// A row still in edit or insert counts as pending even before it is posted.
bool Tdmrenegocia::TemAlteracoesPendentes() const
{
    return qrApos->Active() && (qrApos->UpdatesPending() || qrApos->State() != TZDataSetState::dsBrowse);
}

// ------------------------------------------------------------------ new sale

QVariantMap Tdmrenegocia::LeReferencias()
{
    // The four queries fill one map. Their column names do not overlap, so none overwrites
    // another, and CODTAB is renamed to CODNAT to match the field of the new sale. A query without
    // a row leaves its names out, and the sale gets null there.
    QVariantMap r;
    TZConnection* con = Conexao();
    ConsultaLinha(con, {N("SELECT FLGTIP FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")},
                  {{N("FILCLI"), FilCli}, {N("CODCLI"), CodCli}}, r);
    ConsultaLinha(con, {N("SELECT FILPRE, CODPRE FROM ZV_CFG")}, {}, r);
    ConsultaLinha(con, {N("SELECT CODTAB AS CODNAT, FINANC, TRIBUT FROM TD_NAT WHERE NATDEN = '510200'")}, {}, r);
    ConsultaLinha(con, {N("SELECT FILCTA, SEQCTA, TIPCTA FROM TD_CTA WHERE CFGCOL = 'DIVIDAS RENEGOCIADAS'")}, {}, r);
    return r;
}

// Number, key and reference values are obtained before qr_VenApos is touched, so a failure in
// those steps leaves that dataset unchanged. Serie, the chosen plan key and a current row in
// qrVendas must be in place beforehand.
void Tdmrenegocia::CriaVendaRenegociada()
{
    // 1. the note number, in its own transaction; 2. the key
    const double numero = ObtemProximoCodigoSerie(true, N("VEN"), N("Vendas"), qr_ProxVen, N("CODFIL"), N("NUMNOT"),
                                                  N("CODSER"), FilialAtual, Serie, 6, false);
    if (numero < 1)
        throw TZelvarException(N("Não foi possível obter o número da nota."));
    // The number is padded to six characters, so 42 becomes four blanks and "42". The same padded
    // text goes into NUMNOT, CODAVU and DOCUME, which keeps the three in step.
    const QString numnot = PreencheEsquerda(QString::number(qint64(numero)), QLatin1Char(' '), 6);
    const QString sequen = PreencheEsquerda(Conexao()->ExecSQLScalar(MontaSqlSequencia(N("SQVEN"))).toString(),
                                            QLatin1Char(' '), 10);
    // 3. reference rows
    const QVariantMap ref = LeReferencias();
    // 4. the row
    qr_VenApos->CancelUpdates();
    qr_VenApos->Close();
    qr_VenApos->Open();
    SemMensagemPropria(qr_VenApos);
    qr_VenApos->Append();
    TZQuery* v = qr_VenApos;
    const QString serie = Serie;
    const QVariantMap textos{
        {N("CODFIL"), FilialAtual}, {N("SEQUEN"), sequen}, {N("NUMNOT"), numnot}, {N("CODSER"), serie},
        {N("FLGEST"), N("A")}, {N("TIPNOT"), N("F")}, {N("NUMECF"), N("000")}, {N("AUTENT"), N("F")},
        {N("CONSFI"), N("F")}, {N("EMIDES"), N("F")}, {N("EXPORT"), N("F")}, {N("UFLOJA"), N("T")},
        {N("IMPRIM"), N("F")}, {N("AVISTA"), N("F")}, {N("TITAVU"), N("T")}, {N("LANVEN"), N("F")},
        {N("DUMMY"), N("I")}, {N("FILUSU"), FilialUsuario}, {N("CODUSU"), CodigoUsuario},
        {N("FILVEN"), FilialUsuario}, {N("CODVEN"), CodigoUsuario}, {N("FILPGT"), FilPgtEscolhido},
        {N("CODPGT"), CodPgtEscolhido}};
    for (auto it = textos.cbegin(); it != textos.cend(); ++it)
        v->FieldByName(it.key()).SetValue(it.value());
    for (const char* c : {"OUTTAX", "COMSOB", "CODDEV", "CNT_RO"})
        Define(v, c, 0);
    // Customer and address keys come from whichever sale is current in qrVendas, so the cursor
    // position matters here.
    Define(v, "FILCLI", Le(qrVendas, "FILCLI"));
    Define(v, "CODCLI", Le(qrVendas, "CODCLI"));
    for (const char* c : {"FILCOB", "ENDCOB", "FILENT", "ENDENT", "FILFAT", "ENDFAT"})
        Define(v, c, Le(qrVendas, c));
    Define(v, "DATHOR", ObtemDataHoraServidor());
    Define(v, "OBSERV", QVariant());
    Define(v, "SIGNAT", 2); // a new row's change marker
    for (const char* c : {"FILCTA", "SEQCTA", "TIPCTA", "FLGTIP", "FILPRE", "CODPRE", "CODNAT", "FINANC", "TRIBUT"})
        Define(v, c, ref.value(N(c)));
    // Overrides the value set by the loop above with its text form; a null stays null instead of
    // turning into an empty text.
    Define(v, "SEQCTA", ref.value(N("SEQCTA")).isNull() ? QVariant() : QVariant(ref.value(N("SEQCTA")).toString()));
    Define(v, "CODAVU", CodigoAvulsoRenegocia(serie, numnot));
    Define(v, "DOCUME", N("000 / ") + serie + N(" - ") + numnot);
    // 5.
    v->Post();
}

// ------------------------------------------------------------------ checks and save

QString Tdmrenegocia::Checa() const
{
    TPlanoRenegocia p;
    if (TemPlanos())
        p = PlanoAtual();
    // With no plan the checks still run, on a default plan record. Taking mid(2) of an empty text
    // is still empty, so "no message" survives the cut.
    return ChecaRenegociacao(Serie, Unidade, p, ParcelasApos()).mid(2);
}

// Closes the instalments being renegotiated, in memory: FLGEST becomes "C" and FILREN and SEQREN
// point to the new sale, which must therefore exist already. The database sees this at the later
// ApplyUpdates.
void Tdmrenegocia::PreparaParcelasRenegociadas()
{
    const QDate pagame = ObtemDataHoraServidor().date();
    // Holds one RENEGO per old sale, so the instalments of a sale closed together share it. If the
    // stored ones are "0" and "1", they all get "2"; if there are none, "0".
    QHash<QString, qint64> proximo;
    TZQuery maximo(Conexao());
    // RENEGO is text; only a number counts (other writers may keep other keys there), so the
    // texts are read and the highest number is taken here, in plain SQL of every database.
    maximo.SQL().Assign({N("SELECT RENEGO FROM ZV_REC WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"),
                         N("   AND RENEGO IS NOT NULL")});
    SemMensagemPropria(qrRenegocia);
    qrRenegocia->DisableControls();
    for (qrRenegocia->First(); !qrRenegocia->Eof(); qrRenegocia->Next()) {
        const QString codfil = Le(qrRenegocia, "CODFIL").toString(), sequen = Le(qrRenegocia, "SEQUEN").toString();
        // The separator keeps different pairs apart: "1" with "23" and "12" with "3" would
        // otherwise give the same key.
        const QString chave = codfil + QLatin1Char('|') + sequen;
        if (!proximo.contains(chave)) {
            maximo.Close();
            maximo.ParamByName(N("CODFIL")).SetAsString(codfil);
            maximo.ParamByName(N("SEQUEN")).SetAsString(sequen);
            maximo.Open();
            proximo.insert(chave, MaiorRenego(maximo) + 1);
        }
        qrRenegocia->Edit();
        Define(qrRenegocia, "PAGAME", QDateTime(pagame, QTime(0, 0)));
        Define(qrRenegocia, "FILUSU", FilialUsuario);
        Define(qrRenegocia, "CODUSU", CodigoUsuario);
        Define(qrRenegocia, "FLGEST", N("C"));
        Define(qrRenegocia, "FILREN", Le(qr_VenApos, "CODFIL"));
        Define(qrRenegocia, "SEQREN", Le(qr_VenApos, "SEQUEN"));
        Define(qrRenegocia, "RENEGO", QString::number(proximo.value(chave)));
        qrRenegocia->Post();
    }
    qrRenegocia->First();
    qrRenegocia->EnableControls();
}

// The datasets are completed in memory first, for printing only as well; the database is written
// just in the block that `somenteImprime` skips.
bool Tdmrenegocia::GravaRenegociacao(bool somenteImprime, bool imprime, const std::function<void()>& impressao)
{
    bool ok = true;
    try {
        // The plan row is never left in edit here: every edit posts it at once, and the second
        // due date already followed each change of the first. So nothing is recomputed at the
        // save: a second date the clerk typed reaches ZV_REN and the instalments as shown.
        if (qrApos->Active() && qrApos->State() != TZDataSetState::dsBrowse)
            qrApos->Post();
        PreparaParcelasRenegociadas();
        qr_VenApos->Edit();
        // The total as the installments are stored (two places each), so that the sale and
        // its installments agree to the cent.
        Currency soma;
        // Rounding comes before adding: three instalments of 33.3333 count as 33.33 each and give
        // 99.99, not 100.00.
        for (const TParcelaAposRenegocia& a : ParcelasApos())
            soma += ArredondaValor(a.VLRPAR, 2);
        // The plan chosen at the save (the sale was prepared with the plan of the first preview).
        Define(qr_VenApos, "FILPGT", FilPgtEscolhido);
        Define(qr_VenApos, "CODPGT", CodPgtEscolhido);
        qr_VenApos->FieldByName(N("VLRNOT")).SetAsCurrency(soma);
        qr_VenApos->FieldByName(N("VLRLIQ")).SetAsCurrency(soma);
        Define(qr_VenApos, "DESCON", 0);
        // A blank box is stored as null; converting it directly would give unit 0.
        Define(qr_VenApos, "CODCTR", Unidade.trimmed().isEmpty() ? QVariant() : QVariant(Unidade.trimmed().toLongLong()));
        qr_VenApos->Post();
        if (!somenteImprime) {
            TTransacaoEscopo t(Conexao());
            // The sale goes in before the rows that carry its key.
            qr_VenApos->ApplyUpdates();
            qrRenegocia->ApplyUpdates();
            qrApos->ApplyUpdates();
            // Has to follow the ApplyUpdates of qrRenegocia: its update of ZV_VEN accepts a sale
            // only once the old instalments are no longer open in the database.
            GravaRegistroRenegociacao();
            t.Commit();
            // The pending changes are cleared only after the database commit, so a failure before
            // it does not mark them as written.
            qr_VenApos->CommitUpdates();
            qrRenegocia->CommitUpdates();
            qrApos->CommitUpdates();
        }
        // Printing waits for the commit, so a failure in it leaves the saved rows in place.
        if ((imprime || somenteImprime) && impressao)
            impressao();
    } catch (const Exception& e) {
        ok = false;
        MostraMensagem(N("Erro: ") + e.Message(), N("Erro"), 0);
    }
    if (!somenteImprime)
        Limpa();
    return ok;
}

// Writes the ZV_REN record and then marks the old sales. It neither opens nor commits a
// transaction and relies on the one its caller holds.
void Tdmrenegocia::GravaRegistroRenegociacao()
{
    // The current plan row may have changed since the preview, so the chosen plan is found again
    // before its terms are read.
    if (!FilPgtEscolhido.isEmpty())
        LocalizaPlano(FilPgtEscolhido, CodPgtEscolhido);
    const TPlanoRenegocia p = PlanoAtual();
    // Without further instalments, or without a valid second date, the first date is repeated.
    // With QTDPAR 0 and a first date of 10 May, DATSEQ is 10 May too.
    const QDate datseq = p.QTDPAR > 0 && p.DATSEG.isValid() ? p.DATSEG : p.DATPRI;
    qrGeral->Close();
    qrGeral->SQL().Assign(
        {N(" INSERT INTO ZV_REN (CODFIL, FILCLI, CODCLI, FILUSU, CODUSU, FILPGT, CODPGT,"),
         N("                     VLRPRI, VLRPAR, QTDPAR, DATPRI, DATSEQ, DATOPE) VALUES ("),
         N("   :CODFIL, :FILCLI, :CODCLI, :FILUSU, :CODUSU, :FILPGT, :CODPGT,"),
         N("   :VLRPRI, :VLRPAR, :QTDPAR, :DATPRI, :DATSEQ, AGORA())")});
    const QVariantMap valores{{N("CODFIL"), FilialAtual},      {N("FILCLI"), FilCli},        {N("CODCLI"), CodCli},
                              {N("FILUSU"), FilialUsuario},    {N("CODUSU"), CodigoUsuario}, {N("FILPGT"), p.FILPGT},
                              {N("CODPGT"), p.CODPGT},         {N("VLRPRI"), p.VLRENT.ParaVariant()},
                              {N("VLRPAR"), p.VLRPAR.ParaVariant()}, {N("QTDPAR"), p.QTDPAR},
                              {N("DATPRI"), QDateTime(p.DATPRI, QTime(0, 0))},
                              {N("DATSEQ"), QDateTime(datseq, QTime(0, 0))}};
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        qrGeral->ParamByName(it.key()).SetValue(it.value());
    qrGeral->ExecSQLLote(1);
    const int cr = qrVendas->IndiceCampo(N("RENEG")), cf = qrVendas->IndiceCampo(N("CODFIL")),
              cs = qrVendas->IndiceCampo(N("SEQUEN"));
    // Goes through the sales by index and handles those marked "T" in memory. For each, QTDREN
    // rises by one, a null counting as 0, and FLGEST changes from "A" to "Y".
    for (int i = 0, n = qrVendas->RecordCount(); i < n; ++i) {
        if (qrVendas->ValorLinha(i, cr).toString() != QLatin1String("T"))
            continue;
        qrGeral->Close();
        // Only a sale still open with no renegotiable instalment left open (one added or
        // reopened by another user meanwhile makes the save fail).
        qrGeral->SQL().Assign({N(" UPDATE ZV_VEN"), N("    SET QTDREN = COALESCE(QTDREN,0) + 1,"),
                               N("        FLGEST = 'Y'"), N("  WHERE CODFIL = :CODFIL"), N("    AND SEQUEN = :SEQUEN"),
                               N("    AND FLGEST = 'A'"),
                               N("    AND NOT EXISTS (SELECT 1 FROM ZV_REC REC WHERE REC.CODFIL = ZV_VEN.CODFIL"),
                               N("                       AND REC.SEQUEN = ZV_VEN.SEQUEN AND REC.FLGEST = 'A'"),
                               N("                       AND REC.SEQCHE IS NULL AND REC.CARTAO IS NULL)")});
        qrGeral->ParamByName(N("CODFIL")).SetValue(qrVendas->ValorLinha(i, cf));
        qrGeral->ParamByName(N("SEQUEN")).SetValue(qrVendas->ValorLinha(i, cs));
        // A sale that no longer meets the conditions matches no row. That counts as a failure here
        // and undoes the whole save, including sales updated earlier in this loop.
        qrGeral->ExecSQLLote(1);
    }
}
