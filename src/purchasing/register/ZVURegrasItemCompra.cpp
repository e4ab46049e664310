// The cell rules of the product and service rows of a purchase.
#include "ZVURegrasItemCompra.h"

#include "ZVURegrasItemApoio.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUValoresItemCompra.h"

#include <QVariant>
#include <initializer_list>

namespace {
using namespace RegrasItemApoio;
// Reads the raw value, so a null stays apart from 0 or an empty text, which Val and Txt cannot
// show. A missing column also reads as null.
QVariant Valor(TZQuery* q, const char* nome)
{
    TZField* f = Campo(q, QString::fromLatin1(nome));
    return f ? f->Value() : QVariant();
}
// Sets the lock for typing and passes over a missing column. Poe writes through this lock and puts
// it back, so a locked column can still be computed.
void Trava(TZQuery* q, const char* nome, bool trava)
{
    if (TZField* f = Campo(q, QString::fromLatin1(nome)))
        f->ReadOnly = trava;
}
// The column as it was fetched (null on a row added since the load).
void Restaura(TZQuery* q, const QString& nome)
{
    TZField* f = Campo(q, nome);
    if (!f)
        return;
    Edita(q);
    Poe(q, nome, f->OldValue());
}
void Restaura(TZQuery* q, const char* nome) { Restaura(q, QString::fromLatin1(nome)); }
// A copy between the two views: the value as it stands, so a null stays null.
void Copia(TZQuery* q, const char* destino, const char* origem) { Poe(q, destino, Valor(q, origem)); }
// The quantity divisor: the quantity when positive, else 1.
double Divisor(double v) { return EscolheReal(Positivo(v), v, 1); }
void Aviso(const QString& texto, int tipo = 1) { MostraMensagem(texto, QStringLiteral("Aviso"), tipo); }
// The general number format of a percentage in the messages: 18, 18,5.
QString Geral(double v) { return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')); }
// The comparison is exact and relies on CampoAlterado and CampoServicoAlterado having put the
// column name in upper case.
bool Em(const QString& c, std::initializer_list<const char*> nomes)
{
    for (const char* n : nomes)
        if (c == QLatin1String(n))
            return true;
    return false;
}
// For these kinds a typed base is refused with MsgSemBase and set back to zero; kinds 0 and 3 are
// handled apart in step 41.
bool SemBaseICMS(const QString& icmtip)
{
    return icmtip == QLatin1String("1") || icmtip == QLatin1String("2") || icmtip == QLatin1String("4");
}
// A typed value accepted when it is within one cent of the computed one.
bool DentroDeUmCentavo(double digitado, double calculado)
{
    // Both sides are rounded to 2 places: against a computed 18.00, values from 17.99 to 18.01
    // pass and 18.02 does not.
    return A2(calculado - 0.01) <= A2(digitado) && A2(digitado) <= A2(calculado + 0.01);
}
const QString MsgSemBase = QStringLiteral(
    "Não é possível informar Base de ICMS para os seguintes tipos de tributação:\r\n- Não Tributado\r\n- Isento\r\n- Isento no Estado");
const QString MsgIsentos = QStringLiteral(
    "Caso deseje calcular os valores de isentos de ICMS, utilize o campo de Redução de ICMS.\r\n"
    "A alteração do campo isento não irá alterar a base ou % de redução de ICMS.\r\n"
    "Caso seja necessário altere estes campos manualmente.");
// Needs the rate as it was before the change, so callers show this message before they write the
// new rate.
QString MsgAliquota(double antiga)
{
    return QStringLiteral("O percentual de ICMS será alterado, se desejar voltar ao percentual antigo (") + Geral(A2(antiga))
        + QStringLiteral("%), redigite-o.");
}

// The controls of a dataset off for a pass (unless they already were), on again at its end,
// also after a failure.
class TPassoSemControles {
public:
    // Remembers whether the controls were on at the start. Inside an outer pass that already
    // turned them off, this one leaves them off at its end.
    explicit TPassoSemControles(TZQuery* q) : m_q(q), m_desabilitou(!q->ControlsDisabled())
    {
        if (m_desabilitou)
            m_q->DisableControls();
    }
    ~TPassoSemControles()
    {
        if (m_desabilitou)
            m_q->EnableControls();
    }
    // A copy would turn the controls on a second time, while the first pass may still be running.
    TPassoSemControles(const TPassoSemControles&) = delete;
    TPassoSemControles& operator=(const TPassoSemControles&) = delete;

private:
    TZQuery* m_q;
    bool m_desabilitou;
};
} // namespace

// ---------------------------------------------------------------- helpers

void TRegrasCampoItem::CalculaValoresUnitarios(TZQuery* ds)
{
    TZField* uni = Campo(ds, N("VLRUNI"));
    if (!ds || !ds->Active() || !uni)
        return;
    // VLRUNI is written directly, not through Poe, so its lock is lifted here. Volta gives it back
    // on leaving, also when a write throws.
    const bool ro = uni->ReadOnly;
    uni->ReadOnly = false;
    struct Volta {
        TZField* f;
        bool ro;
        ~Volta() { f->ReadOnly = ro; }
    } volta{uni, ro};
    Edita(ds);
    // The net unit value divides by the moved quantity, the item unit value below by the bought
    // one. VLRMOV 100 over QTDMOV 3 gives 33.3333; with a quantity of 0 the divisor is 1 and the
    // unit value equals the total.
    uni->SetValue(A4(Val(ds, "VLRMOV") / Divisor(Val(ds, "QTDMOV"))));
    Poe(ds, "VLRITE_UNI", A4(Val(ds, "VLRITE") / Divisor(Val(ds, "QTDCOM"))));
}

// Cuts at the first underscore and keeps it: "BASFCP_ST" gives "_ST", while "BASFCP" gives an
// empty text. The FCP step builds its three column names from this result.
QString TRegrasCampoItem::ObtemSufixoCampo(const QString& nome)
{
    const int i = nome.indexOf(QLatin1Char('_'));
    return i < 0 ? QString() : nome.mid(i).toUpper();
}

// Unlike Poe, it writes without lifting a ReadOnly lock and does not test whether the column
// exists.
void TRegrasCampoItem::DefineValorCampo(TZQuery* ds, const QString& campo, double valor)
{
    if (!ds || !ds->Active())
        return;
    Edita(ds);
    ds->FieldByName(campo).SetAsFloat(valor);
}

// Narrows the discount lines to those of one item through a filter and deletes until none is left
// in view. A null item number reads as 0, so it would match lines whose NUMICO reads 0.
void TRegrasCampoItem::ApagaDescontosItem(TZQuery* d, const QVariant& numite)
{
    if (!d || !d->Active())
        return;
    const qint64 n = numite.toLongLong();
    // The filter is off while its function is replaced, then on again so the new condition takes
    // effect.
    d->SetFiltered(false);
    d->OnFilterRecord = [n](TZQuery& l) { return l.FieldByName(N("NUMICO")).AsInteger() == n; };
    d->SetFiltered(true);
    struct Fim {
        TZQuery* d;
        ~Fim()
        {
            // Leaves the dataset without a filter whatever it had before, also when a Delete
            // fails. The filter function is dropped last, once filtering is off.
            d->SetFiltered(false);
            d->OnFilterRecord = nullptr;
        }
    } fim{d};
    d->First();
    // The filtered view shrinks with each Delete, so an empty view ends the loop while the lines
    // of other items remain.
    while (!d->IsEmpty())
        d->Delete();
}

// When the CompraNova pointer is set, the flag it points to wins over the one in R.
bool TRegrasCampoItem::Nova() const { return CompraNova ? *CompraNova : R.CompraNova; }

// Writes both flags, so the rules here and the calculations in R agree on whether the purchase is
// new.
void TRegrasCampoItem::DefineNova(bool v)
{
    if (CompraNova)
        *CompraNova = v;
    R.CompraNova = v;
}

// ---------------------------------------------------------------- products

void TRegrasCampoItem::CampoAlterado(const QString& campo)
{
    // Entry point for a changed product cell: it checks that the rules may run, records the
    // reference, then runs the groups and the totals with the controls off.
    TZQuery* q = R.Itens;
    if (!Permissao || !q || !q->Active())
        return;
    const QString c = campo.toUpper();
    // On a stored purchase a change of ICMTIP runs no rule at all, not even the sum of the totals.
    if (c == QLatin1String("ICMTIP") && !Nova())
        return;
    // A row whose reference is null is not computed yet. An empty text is not null and passes this
    // test.
    TZField* ref = Campo(q, N("REFPRO"));
    if (!ref || ref->IsNull())
        return;
    // Each reference goes into the list once, however often the cell changes.
    if (c == QLatin1String("REFPRO") && !ref->AsString().isEmpty() && ReferenciasInformadas
        && !ReferenciasInformadas->contains(ref->AsString()))
        *ReferenciasInformadas << ref->AsString();
    {
        // The guard covers the groups and the totals, so the screen refreshes once, when this
        // block ends.
        const TPassoSemControles semControles(q);
        Grupos(c);
        if (SomaTotaisItens)
            SomaTotaisItens();
    }
}

// The item discount from the net value: percentage and value of the discount over the item
// value (none on a zero item value), then the ICMS situation.
void TRegrasCampoItem::DescontoDoLiquido(TZQuery* q)
{
    // The discount is negative and a surcharge positive. With VLRITE 200, VLRMOV 190 and
    // ICO_OUTTAX 10, the percentage is 180 * 100 / 200 - 100 = -10 and the value -20.
    const double ite = Val(q, "VLRITE");
    if (!Zero(ite)) {
        const double p = (Val(q, "VLRMOV") - Val(q, "ICO_OUTTAX")) * 100 / ite - 100;
        Poe(q, "PERDES_TOT", p);
        Poe(q, "VLRDES_TOT", ite * p / 100);
    }
    R.AplicaSituacaoICMS(q, false);
}

// Shared end of the discount steps, to be called after VLRMOV is written: the base comes from the
// new net value (0 for a Simples supplier), then its reduction, the ICMS value, the unit values
// and the situation.
void TRegrasCampoItem::PassoDescontoItem(TZQuery* q)
{
    R.DefineBaseICMS(q, true, true, R.FornecedorSimples ? 0.0 : R.RateiaValorItem(q, false, Val(q, "VLRMOV")));
    Edita(q);
    R.AplicaReducaoBaseICMS(q);
    R.CalculaICMSItem();
    CalculaValoresUnitarios(q);
    R.AplicaSituacaoICMS(q, false);
}

// The order matters because later groups read what earlier ones wrote: a new QTDCOM sets QTDMOV in
// step 3, and step 17 divides by it. The name c stays that of the typed column, so a column
// written by one step does not start its own steps; each step lists the typed columns it answers
// to.
void TRegrasCampoItem::Grupos(const QString& c)
{
    GruposQuantidade(c); // 1. - 5.
    GruposBaseICMS(c); // 6. - 11.
    GruposAliquotasICMS(c); // 12. - 22.
    GruposValoresBrutos(c); // 23. - 31.
    GruposDescontosIPI(c); // 32. - 43.
    GruposSubstituicao(c); // 44. - 49.
    GruposComplementos(c); // 50. - 58.
}

// 1. - 5. Quantities, the order's unit value and the quantity to receive.
void TRegrasCampoItem::GruposQuantidade(const QString& c)
{
    TZQuery* q = R.Itens;
    // Evaluated at each call, so it takes VLRMOV as it stands then. Steps that fill VLRMOV must do
    // so before they call it.
    const auto base = [&] { return R.RateiaValorItem(q, false, Val(q, "VLRMOV")); };
    // 1-2. Negative quantity or factor.
    if (c == QLatin1String("QTDCOM") && A4(Val(q, "QTDCOM")) < 0)
        Poe(q, "QTDCOM", 0.0);
    if (c == QLatin1String("VALCON") && A4(Val(q, "VALCON")) < 0)
        Poe(q, "VALCON", 0.0);
    // 3. Moved quantity and the order's unit value.
    if (Em(c, {"QTDCOM", "VALCON"})) {
        // QTDMOV is a computed column: it ends locked for typing whatever its lock was before.
        Trava(q, "QTDMOV", false);
        // QTDCOM 5 and VALCON 12 give 60. If either is null the moved quantity is 0.
        const bool ambos = !Valor(q, "QTDCOM").isNull() && !Valor(q, "VALCON").isNull();
        Poe(q, "QTDMOV", ambos ? Val(q, "QTDCOM") * Val(q, "VALCON") : 0.0);
        Trava(q, "QTDMOV", true);
        // An order's unit value overrides the item and net values: VLRUNIPED 2.50 with QTDCOM 5
        // gives 12.50 in both. The base is then rebuilt from the new net value.
        if (Positivo(Val(q, "VLRUNIPED"))) {
            Poe(q, "VLRITE", Val(q, "VLRUNIPED") * Val(q, "QTDCOM"));
            Poe(q, "VLRMOV", Val(q, "VLRITE"));
            R.DefineBaseICMS(q, true, true, base());
        }
    }
    // 4-5. Open order quantity and the quantity to receive.
    const double aberto = qMax(Val(q, "QTDPED") - Val(q, "QTDMOV"), 0.0);
    // 10 ordered and 4 moved leave 6; moving more than was ordered leaves 0, not a negative
    // quantity.
    if (Em(c, {"QTDCOM", "VALCON"}))
        Poe(q, "SALDO", aberto);
    // A typed SALDO may be zero or the whole open quantity. Any other value is reported and
    // replaced by the open quantity.
    if (c == QLatin1String("SALDO") && !Zero(Val(q, "SALDO")) && A4(aberto) != A4(Val(q, "SALDO"))) {
        MostraMensagem(Zero(aberto) ? QStringLiteral("Valor válido: zero")
                                    : QStringLiteral("Valores válidos: zero ou ") + FormatFloat(QStringLiteral("#,##0.00"), aberto),
                       QStringLiteral("Erro"), 0);
        Poe(q, "SALDO", aberto);
    }
}

// 6. - 11. The ICMS bases and their reductions.
void TRegrasCampoItem::GruposBaseICMS(const QString& c)
{
    TZQuery* q = R.Itens;
    const bool repasse = R.MostraRepasse, simples = R.FornecedorSimples;
    const auto base = [&] { return R.RateiaValorItem(q, false, Val(q, "VLRMOV")); };
    // 6. A1.
    if (c == QLatin1String("BASICM")) {
        // A typed base is taken as final: it goes to BASICMDIF too, and the reduction and exempt
        // amount are cleared, since they belonged to the base it replaces.
        Copia(q, "BASICMDIF", "BASICM");
        R.DefineReducaoICMS(q, true, 0);
        R.DefineIsentasICMS(q, true, 0);
    }
    // 7. A2.
    if (c == QLatin1String("BASICMDIF")) {
        Poe(q, "ISEICMDIF", 0.0);
        Trava(q, "REDITEDIF", false);
        Poe(q, "REDITEDIF", 0.0);
        // REDITEDIF stays open for typing unless CODCSTDIF is 60.
        Trava(q, "REDITEDIF", Txt(q, "CODCSTDIF") == QLatin1String("60"));
    }
    // 8. ICMS base and gross reset.
    if (Em(c, {"VLRITE", "QTDCOM", "VALCON"})) {
        // For a Simples supplier the ICMS base is set to zero here and in the other steps that
        // rebuild it.
        if (simples)
            R.DefineBaseICMS(q, true, true, 0);
        else {
            // Filled before base() is called, which reads VLRMOV. A base already in BASICMDIF is
            // kept by this step.
            if (Zero(Val(q, "VLRMOV")))
                Poe(q, "VLRMOV", Val(q, "VLRITE"));
            if (Zero(Val(q, "BASICMDIF")))
                R.DefineBaseICMS(q, true, true, base());
        }
        // The gross columns were worked out from the earlier item value, so they start again from
        // zero.
        if (repasse)
            for (const char* z : {"VLRDES", "VLRBRU_TOT", "VLRBRU_UNI", "PERDES_BRU"})
                Poe(q, z, 0.0);
        R.AplicaReducaoBaseICMS(q);
        R.AplicaSituacaoICMS(q, false);
    }
    // 9. A3.
    if (c == QLatin1String("REDITE")) {
        // Restaura brings back the fetched value, not the one shown before typing, and null on an
        // added row. The step then goes on with the restored value.
        if (A4(Val(q, "REDITE")) > 100) {
            Aviso(QStringLiteral("Porcentagem de Redução de Base ICMS deve ser menor ou igual a 100"));
            Restaura(q, "REDITE");
        }
        // With CODCSTDIF 60, REDITEDIF keeps its own value and its lock.
        if (Txt(q, "CODCSTDIF") != QLatin1String("60")) {
            Trava(q, "REDITEDIF", false);
            Copia(q, "REDITEDIF", "REDITE");
        }
        // With both a base and a reduction, the reduction is applied at once. Otherwise the base
        // is rebuilt from the net value and the exempt amount cleared first, so removing the
        // reduction brings the full base back.
        if (!Zero(Val(q, "BASICM")) && !Zero(Val(q, "REDITE")))
            R.AplicaReducaoBaseICMS(q);
        else {
            R.DefineBaseICMS(q, true, true, base());
            R.DefineIsentasICMS(q, true, 0);
            R.AplicaReducaoBaseICMS(q);
        }
    }
    // 10. A4.
    if (c == QLatin1String("REDITEDIF")) {
        if (A4(Val(q, "REDITEDIF")) > 100) {
            Aviso(QStringLiteral("Porcentagem de Redução de Base ICMS Diferenciado deve ser menor ou igual a 100"));
            Restaura(q, "REDITEDIF");
        }
        // As in step 9, but the rebuild touches the DIF columns alone.
        if (Txt(q, "CODCSTDIF") != QLatin1String("60")) {
            if (!Zero(Val(q, "BASICMDIF")) && !Zero(Val(q, "REDITEDIF")))
                R.AplicaReducaoBaseICMS(q);
            else {
                Poe(q, "BASICMDIF", base());
                Poe(q, "ISEICMDIF", 0.0);
                R.AplicaReducaoBaseICMS(q);
            }
        }
    }
    // 11. The net value to the ICMS base.
    if (c == QLatin1String("VLRMOV")) {
        if (simples)
            R.DefineBaseICMS(q, true, true, 0);
        else {
            // The reduction is taken off directly: when base() gives 200 and REDITE is 10, the
            // base becomes 180.
            const double b = base();
            R.DefineBaseICMS(q, true, false, b - Val(q, "REDITE") / 100 * b);
        }
        R.AplicaReducaoBaseICMS(q);
        R.AplicaSituacaoICMS(q, false);
        R.CalculaPISCOFINS(q);
    }
}

// 12. - 22. PIS/COFINS, the ICMS rates, unit values and the ICMS value.
void TRegrasCampoItem::GruposAliquotasICMS(const QString& c)
{
    TZQuery* q = R.Itens;
    const bool simples = R.FornecedorSimples;
    const auto base = [&] { return R.RateiaValorItem(q, false, Val(q, "VLRMOV")); };
    // 12-14. P1-P3.
    if (c == QLatin1String("SITPIS"))
        Copia(q, "SITCOF", "SITPIS");
    // PIS and COFINS share one situation, so whichever is typed is copied to the other.
    if (c == QLatin1String("SITCOF"))
        Copia(q, "SITPIS", "SITCOF");
    if (Em(c, {"SITPIS", "SITCOF", "BASPIS", "PERPIS", "BASCOF", "PERCOF"}))
        R.CalculaPISCOFINS(q);
    // 15. A5.
    if (c == QLatin1String("ICMITE")) {
        // The copy comes before the limit check, so a refused rate has to be restored in both
        // columns.
        Copia(q, "ICMITEDIF", "ICMITE");
        if (A4(Val(q, "ICMITE")) > 100) {
            Aviso(QStringLiteral("Porcentagem de ICMS deve ser menor ou igual a 100"));
            Restaura(q, "ICMITE");
            Restaura(q, "ICMITEDIF");
        }
    }
    // 16. A6.
    if (c == QLatin1String("ICMITEDIF") && A4(Val(q, "ICMITEDIF")) > 100) {
        Aviso(QStringLiteral("Porcentagem de ICMS de impostos diferenciados deve ser menor ou igual a 100"));
        Restaura(q, "ICMITEDIF");
    }
    // 17. Unit values.
    if (Em(c, {"REFPRO", "VLRMOV", "VLRITE", "QTDCOM", "VALCON", "QTDMOV"}) && !CarregandoXML)
        CalculaValoresUnitarios(q);
    // 18. The base with its reduction.
    if (Em(c, {"VLRITE", "QTDCOM", "VALCON", "QTDMOV"})) {
        // For VLRITE, QTDCOM and VALCON this follows step 8 and replaces the base even where that
        // step kept one, now with the reduction taken off.
        if (simples)
            R.DefineBaseICMS(q, true, true, 0);
        else {
            const double b = base();
            R.DefineBaseICMS(q, true, false, b - Val(q, "REDITE") / 100 * b);
            R.CalculaPISCOFINS(q);
        }
    }
    // 19-20. A7, A8.
    if (c == QLatin1String("ICMITE"))
        R.DefineValorICMS(q, true, A2(Val(q, "ICMITE") * Val(q, "BASICM") / 100));
    if (c == QLatin1String("ICMITEDIF")) {
        // A rate of 18 on a base of 250.00 gives 45.00.
        Poe(q, "VLRICMDIF", A2(Val(q, "ICMITEDIF") * Val(q, "BASICMDIF") / 100));
        R.CalculaPISCOFINS(q);
    }
    // 21. The ICMS value and an empty net value.
    if (Em(c, {"VLRMOV", "VLRITE", "QTDCOM", "VALCON", "BASICM", "BASICMDIF"})) {
        // A typed BASICMDIF changes the DIF value alone; the other columns of this step go through
        // DefineValorICMS.
        if (c == QLatin1String("BASICMDIF")) {
            Poe(q, "VLRICMDIF", A2(Val(q, "ICMITEDIF") * Val(q, "BASICMDIF") / 100));
            R.CalculaPISCOFINS(q);
        } else
            R.DefineValorICMS(q, true, A2(Val(q, "ICMITE") * Val(q, "BASICM") / 100));
        TZField* mov = Campo(q, N("VLRMOV"));
        // An empty net value takes the item value, unless VLRMOV is locked. The test is needed
        // because Poe would write past the lock.
        if (mov && Zero(mov->AsFloat()) && !mov->ReadOnly && !Zero(Val(q, "VLRITE"))) {
            Poe(q, "VLRMOV", Val(q, "VLRITE"));
            R.DefineBaseICMS(q, true, true, base());
        }
        R.AplicaReducaoBaseICMS(q);
    }
    // 22. A9.
    if (Em(c, {"ISEICM", "ISEICMDIF"}))
        Aviso(MsgIsentos, 2);
}

// 23. - 31. The gross values, the pass-on and the item value.
void TRegrasCampoItem::GruposValoresBrutos(const QString& c)
{
    TZQuery* q = R.Itens;
    const bool repasse = R.MostraRepasse;
    // 23. The item's discount lines go with a typed gross percentage.
    if (repasse && c == QLatin1String("PERDES_BRU")) {
        // A cleared percentage counts as 0, so step 31 formats and composes a number, not a null.
        if (Campo(q, N("PERDES_BRU")) && Campo(q, N("PERDES_BRU"))->IsNull())
            Poe(q, "PERDES_BRU", 0.0);
        ApagaDescontosItem(Descontos, Valor(q, "NUMITE"));
    }
    // 24.
    if (Em(c, {"BASICM", "OUTICM", "ISEICM", "BASICMDIF", "OUTICMDIF", "ISEICMDIF", "VLRPED", "VLRDES", "VLRITE", "QTDCOM",
               "VALCON", "VLRMOV"}))
        R.CalculaPercentualBruto();
    // 25-26. Gross total and gross unit value.
    if (repasse && c == QLatin1String("VLRBRU_TOT")) {
        const double d = Divisor(Val(q, "QTDCOM"));
        // With VLRITE 180, QTDCOM 4 and a typed total of 200, VLRDES is -20, PERDES_BRU -10 and
        // VLRBRU_UNI 50. A total typed as zero is rebuilt from the unit value instead.
        if (!Zero(Val(q, "VLRBRU_TOT"))) {
            const double tot = Val(q, "VLRBRU_TOT");
            Poe(q, "VLRDES", Val(q, "VLRITE") - tot);
            Poe(q, "PERDES_BRU", A2(Val(q, "VLRITE") / tot * 100 - 100));
            Poe(q, "VLRBRU_UNI", A4(tot / d));
        } else
            Poe(q, "VLRBRU_TOT", A4(Val(q, "VLRBRU_UNI") * d));
    }
    if (repasse && c == QLatin1String("VLRBRU_UNI")) {
        const double d = Divisor(Val(q, "QTDCOM"));
        // Mirror of the step above, starting from the unit value; a unit value typed as zero is
        // rebuilt from the total.
        if (!Zero(Val(q, "VLRBRU_UNI"))) {
            const double tot = A4(Val(q, "VLRBRU_UNI") * d);
            Poe(q, "VLRBRU_TOT", tot);
            // A small unit value times a fractional quantity can round to zero (0.0001 * 0.1),
            // which must not reach the division.
            if (!Zero(tot))
                Poe(q, "PERDES_BRU", A2(Val(q, "VLRITE") / tot * 100 - 100));
            Poe(q, "VLRDES", Val(q, "VLRITE") - tot);
        } else
            Poe(q, "VLRBRU_UNI", A4(Val(q, "VLRBRU_TOT") / d));
    }
    // 27.
    if (repasse && c == QLatin1String("REPASE"))
        R.AplicaRepasse();
    // 28-29. The item discount from the net value (a zero item value has no percentage).
    if (c == QLatin1String("VLRMOV")) {
        // DescontoDoLiquido skips a zero item value, so the item value is filled first. Without
        // other charges the discount then comes out as 0.
        if (Zero(Val(q, "VLRITE")))
            Poe(q, "VLRITE", Val(q, "VLRMOV"));
        DescontoDoLiquido(q);
    }
    if (c == QLatin1String("VLRUNI")) {
        if (Zero(Val(q, "VLRITE_UNI")))
            Poe(q, "VLRITE_UNI", Val(q, "VLRUNI"));
        // VLRUNI 12.50 with QTDMOV 4 gives a net value of 50; a quantity of zero counts as 1.
        Poe(q, "VLRMOV", Val(q, "VLRUNI") * Divisor(Val(q, "QTDMOV")));
        DescontoDoLiquido(q);
    }
    // 30. The item value.
    if (c == QLatin1String("VLRITE")) {
        // The unit values come after these two recalculations because they divide VLRMOV and
        // VLRITE and would otherwise be left stale.
        R.CalculaValorMovimento();
        R.CalculaDescontoTotal();
        CalculaValoresUnitarios(q);
        if (repasse) {
            // A new item value decides the pass-on flag afresh, to T or F. Step 31 sets T in the
            // same way but leaves the flag alone when there is no pass-on.
            if (R.ObtemRepasseFornecedorProduto()) {
                Poe(q, "REPASE", QStringLiteral("T"));
                R.AplicaRepasse();
            } else
                Poe(q, "REPASE", QStringLiteral("F"));
        }
        R.CalculaPISCOFINS(q);
    }
    // 31. The composed gross discount.
    if (repasse && c == QLatin1String("PERDES_BRU")) {
        if (R.ObtemRepasseFornecedorProduto()) {
            Poe(q, "REPASE", QStringLiteral("T"));
            R.AplicaRepasse();
        }
        // The text is set first, so the composed discount finds it in step with the typed
        // percentage.
        R.TextoPercentualBruto = FormatFloat(QStringLiteral("#,##0.00"), Val(q, "PERDES_BRU"));
        R.CalculaDescontoComposto(N("PERDES_BRU"));
    }
}

// 32. - 43. The item discount, the IPI and a typed ICMS value.
void TRegrasCampoItem::GruposDescontosIPI(const QString& c)
{
    TZQuery* q = R.Itens;
    const bool nfe = R.CompraDeNFe;
    const auto base = [&] { return R.RateiaValorItem(q, false, Val(q, "VLRMOV")); };
    // 32-34. Item discount percentage, value and other charges.
    if (!nfe && c == QLatin1String("PERDES_TOT")) {
        R.TextoPercentualItem = FormatFloat(QStringLiteral("#,##0.00"), Val(q, "PERDES_TOT"));
        R.CalculaDescontoComposto(N("PERDES_TOT"));
        // Read after CalculaDescontoComposto has run on this column, so the value and net below
        // use the percentage it leaves.
        const double ite = Val(q, "VLRITE"), p = Val(q, "PERDES_TOT");
        Poe(q, "VLRDES_TOT", ite * p / 100);
        // With VLRITE 200, a percentage of -10 and ICO_OUTTAX 5, VLRDES_TOT is -20 and VLRMOV is
        // 185.
        Poe(q, "VLRMOV", Val(q, "ICO_OUTTAX") + (ite + ite * p / 100));
        PassoDescontoItem(q);
    }
    if (!nfe && c == QLatin1String("VLRDES_TOT")) {
        Edita(q);
        const double ite = Val(q, "VLRITE");
        // A zero item value yields no percentage; PERDES_TOT then keeps what it had and the net
        // value is ICO_OUTTAX alone.
        if (!Zero(ite))
            Poe(q, "PERDES_TOT", Val(q, "VLRDES_TOT") * 100 / ite);
        Poe(q, "VLRMOV", Val(q, "ICO_OUTTAX") + ite + ite * Val(q, "PERDES_TOT") / 100);
        PassoDescontoItem(q);
    }
    if (!nfe && c == QLatin1String("ICO_OUTTAX")) {
        Edita(q);
        const double ite = Val(q, "VLRITE");
        // New charges leave the discount percentage as it is and move the net value alone.
        Poe(q, "VLRMOV", Val(q, "ICO_OUTTAX") + ite + ite * Val(q, "PERDES_TOT") / 100);
        PassoDescontoItem(q);
    }
    // 35. The item value from its unit value.
    if (c == QLatin1String("VLRITE_UNI")) {
        // The steps for VLRITE do not run here, because c still names VLRITE_UNI, so the
        // recalculations they would do are made in this step.
        Poe(q, "VLRITE", A4(Val(q, "VLRITE_UNI") * Divisor(Val(q, "QTDCOM"))));
        CalculaValoresUnitarios(q);
        R.CalculaValorMovimento();
        R.CalculaDescontoTotal();
        R.AplicaReducaoBaseICMS(q);
        R.DefineBaseICMS(q, false, true, base());
        R.CalculaICMSItem();
        R.AplicaSituacaoICMS(q, false);
    }
    // 36.
    if (c == QLatin1String("VLRITE") && Zero(Val(q, "VLRICM")))
        R.CalculaICMSItem();
    // 37-38. I1, I2.
    if (!nfe) {
        // The name passed says which column leads: a typed VLRIPI_ITEM leads itself, any other
        // change starts from the rate. On an NF-e purchase nothing is recalculated and a typed
        // value is just copied to VLRIPI.
        if (Em(c, {"VLRBRU_UNI", "VLRBRU_TOT", "VLRDES", "PERDES_BRU", "VLRITE_UNI", "VLRITE", "VLRDES_TOT", "PERDES_TOT",
                   "VLRUNI", "VLRMOV", "IPIITE"}))
            R.CalculaIPIItem(N("IPIITE"));
        else if (c == QLatin1String("VLRIPI_ITEM"))
            R.CalculaIPIItem(N("VLRIPI_ITEM"));
    } else if (c == QLatin1String("VLRIPI_ITEM"))
        Copia(q, "VLRIPI", "VLRIPI_ITEM");
    // 39. A10: no base for the kinds without ICMS base.
    if (Em(c, {"BASICM", "BASICMDIF"}) && SemBaseICMS(Txt(q, "ICMTIP"))) {
        Aviso(MsgSemBase);
        // True for a typed BASICM, false for BASICMDIF, so typing in the DIF column clears that
        // side alone. All amounts tied to the base go to zero with it, leaving no rate or value
        // without a base.
        const bool ambas = c == QLatin1String("BASICM");
        R.DefineBaseICMS(q, ambas, false, 0);
        R.DefineOutrasICMS(q, ambas, 0);
        R.DefineValorICMS(q, ambas, 0);
        R.DefineAliquotaICMS(q, ambas, 0);
        R.DefineReducaoICMS(q, ambas, 0);
    }
    // 40.
    if (c == QLatin1String("QTDCOM") && Zero(Val(q, "VLRITE_UNI")))
        Poe(q, "VLRITE", 0.0);
    // 41. A11.
    if (Em(c, {"VLRIPI_ITEM", "IPIITE"})) {
        // Kinds 1, 2 and 4 take OLDISEICM back, kinds 0 and 3 OLDOUTICM; any other kind changes
        // nothing.
        const QString t = Txt(q, "ICMTIP");
        if (SemBaseICMS(t))
            Copia(q, "ISEICMDIF", "OLDISEICM");
        else if (t == QLatin1String("0") || t == QLatin1String("3"))
            Copia(q, "OUTICMDIF", "OLDOUTICM");
    }
    // 42-43. A12, A13: a typed ICMS value changes the rate beyond one cent.
    for (const bool empresa : {false, true}) {
        // The same rule serves both sets of columns, with and without DIF. At most one turn
        // matches c; the other is skipped.
        const QString sufixo = empresa ? QStringLiteral("DIF") : QString();
        if (c != QStringLiteral("VLRICM") + sufixo)
            continue;
        const double vlr = Val(q, QStringLiteral("VLRICM") + sufixo), bas = Val(q, QStringLiteral("BASICM") + sufixo),
                     ali = Val(q, QStringLiteral("ICMITE") + sufixo);
        // With base 1000 and rate 18 the computed value is 180.00: typing 180.01 keeps the rate,
        // 170 warns and sets it to 17. A value of zero or less sets the rate to 0 without a
        // warning, and so does a missing base, after the warning.
        if (!Positivo(vlr))
            R.DefineAliquotaICMS(q, !empresa, 0);
        else if (!DentroDeUmCentavo(vlr, A2(ali * bas / 100))) {
            Aviso(MsgAliquota(ali));
            R.DefineAliquotaICMS(q, !empresa, Positivo(bas) ? vlr * 100 / bas : 0);
        }
        if (empresa)
            R.CalculaPISCOFINS(q);
    }
}

// 44. - 49. The tax substitution.
void TRegrasCampoItem::GruposSubstituicao(const QString& c)
{
    TZQuery* q = R.Itens;
    const bool nfe = R.CompraDeNFe;
    // 44. S1.
    if (!nfe && Em(c, {"DESDOM", "ICMTIP", "VLRICM", "ICMITE", "VLRMOV", "QTDMOV", "QTDCOM", "VALCON", "VLRDES", "VLRITE",
                       "VLRUNI", "BASICM", "BASICMDIF", "ICMITEDIF", "VLRBRU_UNI", "VLRBRU_TOT", "PERDES_BRU", "VLRITE_UNI",
                       "VLRDES_TOT", "PERDES_TOT", "VLRIPI_ITEM"}))
        R.RecalculaSubstituicao(false, false, false, Nova());
    // 45. S2: the row is put in edit whatever the column.
    Edita(q);
    // The copy goes one way: a typed column overwrites its DIF twin, while typing in the twin does
    // not write back. The final else stands for ISEICM, the one name left in the list.
    if (Em(c, {"MVACOM", "VLR_ST", "BASSUB", "ICMVEN", "VLRICM", "OUTICM", "ISEICM"})) {
        if (c == QLatin1String("MVACOM"))
            Copia(q, "MVACOMDIF", "MVACOM");
        else if (c == QLatin1String("VLR_ST"))
            Copia(q, "VLR_STDIF", "VLR_ST");
        else if (c == QLatin1String("BASSUB"))
            Copia(q, "BASSUBDIF", "BASSUB");
        else if (c == QLatin1String("ICMVEN"))
            Copia(q, "ICMVENDIF", "ICMVEN");
        else if (c == QLatin1String("VLRICM")) {
            Copia(q, "VLRICMDIF", "VLRICM");
            // VLRICMDIF has just changed through the copy, so PIS/COFINS are worked out again, as
            // step 43 does when that column is typed.
            R.CalculaPISCOFINS(q);
        } else if (c == QLatin1String("OUTICM"))
            Copia(q, "OUTICMDIF", "OUTICM");
        else
            Copia(q, "ISEICMDIF", "ISEICM");
    }
    // 46-47. S3, S4.
    if (c == QLatin1String("RED_ST")) {
        // A refused reduction is not copied, so RED_STDIF keeps its value.
        if (A4(Val(q, "RED_ST")) > 100) {
            Aviso(QStringLiteral("Porcentagem de Redução de Base de ST deve ser menor ou igual a 100"));
            Restaura(q, "RED_ST");
        } else
            Copia(q, "RED_STDIF", "RED_ST");
    }
    if (c == QLatin1String("RED_STDIF") && A4(Val(q, "RED_STDIF")) > 100) {
        Aviso(QStringLiteral("Porcentagem de Redução de Base de ST Diferenciado deve ser menor ou igual a 100"));
        Restaura(q, "RED_STDIF");
    }
    // 48-49. S5, S6: the substitution of a stored purchase recomputed for its run; the flag
    // gets its previous value back.
    if (Em(c, {"MVACOMDIF", "REDITEDIF", "RED_STDIF", "PAUTAF"}) && (c == QLatin1String("PAUTAF") || !Nova())) {
        // PAUTAF runs this on any purchase, the other columns on a stored one. The old flag must
        // come back on both ways out: left true, a stored purchase would from then on accept
        // changes of ICMTIP.
        const bool antes = Nova();
        DefineNova(true);
        try {
            R.RecalculaSubstituicao(false, false, false, false);
        } catch (...) {
            DefineNova(antes);
            throw;
        }
        DefineNova(antes);
    }
}

// 50. - 58. Situation, lots, the Simples credit and the FCP.
void TRegrasCampoItem::GruposComplementos(const QString& c)
{
    TZQuery* q = R.Itens;
    // 50. A14.
    if (c == QLatin1String("CODCST") && Txt(q, "CODCST").isEmpty()) {
        // Without a situation code these two columns have no meaning left, so they become null
        // rather than empty text. Blanks count as empty because Txt trims.
        Poe(q, "DESDOM", QVariant());
        Poe(q, "ICMTIP", QVariant());
    }
    // 51. P4.
    if (Em(c, {"CFOCOD", "SITPIS", "SITCOF"}) && AjustaNATBCC)
        AjustaNATBCC(q);
    // 52. L1.
    if (c == QLatin1String("NUMLOT")) {
        // A blank lot is stored as null; validation runs for a filled lot and when its callback is
        // set.
        if (!Txt(q, "NUMLOT").isEmpty()) {
            if (ValidaLoteItem)
                ValidaLoteItem();
        } else
            Poe(q, "NUMLOT", QVariant());
    }
    // 53. A15.
    if (Em(c, {"BASICMAGR", "ALIICMAGR"}))
        Poe(q, "VLRICMAGR", Val(q, "BASICMAGR") * Val(q, "ALIICMAGR") / 100);
    // 54-55. C1, C2: the credit of a Simples Nacional supplier.
    if (c == QLatin1String("PERCRESN")) {
        const double p = A4(Val(q, "PERCRESN"));
        if (p > 100 || p < 0) {
            Aviso(QStringLiteral("Porcentagem da Alíquota aplicável de cálculo do crédito de ICMS deve ser entre 0 e 100"));
            Restaura(q, "PERCRESN");
        }
        // The percentage is read again after a possible restore, so a refused one does not enter
        // the value. 2 on a net value of 1000 gives 20.00.
        Poe(q, "VLRCRESN", A2(Val(q, "PERCRESN") * Val(q, "VLRMOV") / 100));
    }
    if (c == QLatin1String("VLRCRESN")) {
        const double v = A4(Val(q, "VLRCRESN"));
        if (v > A4(Val(q, "VLRMOV")) || v < 0) {
            Aviso(QStringLiteral("Valor aplicável ao crédito de ICMS deve ser menor ou igual ao Valor Líquido Total"));
            Restaura(q, "VLRCRESN");
        }
        // Both are read after a possible restore. A credit of 20 on 1000 gives 2.00; without a
        // positive net value or credit the percentage is 0, which also avoids a division by zero.
        const double mov = Val(q, "VLRMOV"), cre = Val(q, "VLRCRESN");
        Poe(q, "PERCRESN", Positivo(mov) && Positivo(cre) ? A2(cre / mov * 100) : 0.0);
    }
    // 56-58. F1-F3: FCP, its base and rate multiplied as 4-decimal amounts.
    if (c.startsWith(QLatin1String("BASFCP")) || c.startsWith(QLatin1String("PERFCP")) || c.startsWith(QLatin1String("VLRFCP"))) {
        // The suffix picks the set: BASFCP_RET works with PERFCP_RET and VLRFCP_RET. Columns with
        // any other suffix are left alone.
        const QString s = ObtemSufixoCampo(c);
        if (s.isEmpty() || s == QLatin1String("_ST") || s == QLatin1String("_RET")) {
            const QString bas = N(QStringLiteral("BASFCP") + s), per = N(QStringLiteral("PERFCP") + s),
                          vlr = N(QStringLiteral("VLRFCP") + s);
            const auto produto = [&] {
                // A base of 1000 and a rate of 2 give 20.00. The lambda reads the columns at each
                // call, so it sees a base or rate just typed.
                const Currency b = Currency::DoReal(Val(q, bas)), p = Currency::DoReal(Val(q, per));
                return A2((b * p).ParaReal() / 100);
            };
            if (c.startsWith(QLatin1String("BASFCP")) || c.startsWith(QLatin1String("PERFCP")))
                DefineValorCampo(q, vlr, produto());
            else {
                // A typed value works back to the rate: 25 on a base of 1000 gives 2.5, while a
                // value within one cent of the computed one leaves the rate as it is.
                const double v = Val(q, vlr), b = Val(q, bas);
                if (!Positivo(v))
                    DefineValorCampo(q, per, 0);
                else if (!DentroDeUmCentavo(v, produto())) {
                    // Shown before the rate is overwritten, since the text quotes the old one.
                    Aviso(QStringLiteral("O percentual do FCP será alterado. Se desejar voltar ao percentual anterior (")
                          + Geral(A2(Val(q, per))) + QStringLiteral("%), redigite-o."));
                    DefineValorCampo(q, per, Positivo(b) ? v * 100 / b : 0);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- services

void TRegrasCampoItem::CampoServicoAlterado(const QString& campo)
{
    // The same entry checks as CampoAlterado, on the service rows. References are not recorded
    // here, and the totals are summed at the end of Servicos, still with the controls off.
    TZQuery* q = R.Servicos;
    if (!Permissao || !q || !q->Active())
        return;
    const QString c = campo.toUpper();
    if (c == QLatin1String("ICMTIP") && !Nova())
        return;
    TZField* ref = Campo(q, N("REFPRO"));
    if (!ref || ref->IsNull())
        return;
    const TPassoSemControles semControles(q);
    Servicos(c);
}

void TRegrasCampoItem::Servicos(const QString& c)
{
    // One ordered pass over the service row, again keyed to the typed column. It shares the
    // calculations of R with the products, adds the ISS, and has no steps for gross values, IPI or
    // a recalculated substitution.
    TZQuery* q = R.Servicos;
    const bool simples = R.FornecedorSimples;
    const auto base = [&] { return R.RateiaValorItem(q, false, Val(q, "VLRMOV")); };
    // 1.
    if (c == QLatin1String("QTDCOM")) {
        if (A4(Val(q, "QTDCOM")) < 0)
            Poe(q, "QTDCOM", 0.0);
        // Services have no conversion factor, so the moved quantity equals the bought one, and a
        // null stays null.
        Copia(q, "QTDMOV", "QTDCOM");
    }
    // 2-3.
    if (c == QLatin1String("SITPIS"))
        Copia(q, "SITCOF", "SITPIS");
    else if (c == QLatin1String("SITCOF"))
        Copia(q, "SITPIS", "SITCOF");
    if (Em(c, {"SITPIS", "SITCOF", "PERPIS", "PERCOF"}))
        R.CalculaPISCOFINS(q);
    // 4-5. ISS.
    if (Em(c, {"PERISS", "BASISS"})) {
        // 5 on a base of 300 gives 15.00. A refused rate is restored and VLRISS keeps its value.
        if (A4(Val(q, "PERISS")) > 100) {
            Aviso(QStringLiteral("Porcentagem de ICMS deve ser menor ou igual a 100"), 2);
            Restaura(q, "PERISS");
        } else
            Poe(q, "VLRISS", A2(Val(q, "PERISS") * Val(q, "BASISS") / 100));
    }
    if (c == QLatin1String("VLRISS")) {
        const double e = A2(Val(q, "PERISS") * Val(q, "BASISS") / 100), v = Val(q, "VLRISS"), b = Val(q, "BASISS");
        // The rate follows a typed value that is off by more than a cent: 16 on 300 at 5 sets it
        // to 5.33. Without a positive base there is nothing to divide by, and the rate stays.
        if (Positivo(v) && !DentroDeUmCentavo(v, e) && Positivo(b)) {
            Aviso(QStringLiteral("O percentual de ISS será alterado, se desejar voltar ao percentual antigo (") + Geral(A2(Val(q, "PERISS")))
                  + QStringLiteral("%), redigite-o."));
            Poe(q, "PERISS", A2(v * 100 / b));
        }
        // A negative value becomes 0 while the rate stays, unlike a typed ICMS value, which takes
        // its rate to 0.
        if (!Positivo(v))
            Poe(q, "VLRISS", 0.0);
    }
    // 6.
    if (Em(c, {"REFPRO", "QTDCOM", "QTDMOV"}))
        CalculaValoresUnitarios(q);
    // 7. The service value: ISS base unless the service is ISS-exempt in the municipality.
    if (c == QLatin1String("VLRMOV")) {
        // For a service the item value follows the net value, and it must be copied before the
        // unit values are divided from it.
        Copia(q, "VLRITE", "VLRMOV");
        CalculaValoresUnitarios(q);
        // IMU_SITTRI decides whenever the query has that column, even when it is empty; SITTRI is
        // the fallback for a query without it.
        const QString sit = Campo(q, N("IMU_SITTRI")) ? Txt(q, "IMU_SITTRI") : Txt(q, "SITTRI");
        if (!simples && sit != QLatin1String("I"))
            R.DefineBaseISS(q, true, base());
        if (AtualizaTotaisCompra)
            AtualizaTotaisCompra();
    }
    // 8.
    if (c == QLatin1String("BASICM")) {
        Copia(q, "BASICMDIF", "BASICM");
        R.DefineReducaoICMS(q, true, 0);
        R.DefineIsentasICMS(q, true, 0);
    }
    // 9.
    if (c == QLatin1String("ICMITE")) {
        if (A4(Val(q, "ICMITE")) > 100) {
            Aviso(QStringLiteral("Porcentagem de ICMS deve ser menor ou igual a 100"));
            Restaura(q, "ICMITE");
        }
        // Copied after the limit check, so a refused rate does not reach ICMITEDIF and restoring
        // one column is enough.
        Copia(q, "ICMITEDIF", "ICMITE");
        R.DefineValorICMS(q, true, A2(Val(q, "ICMITE") * Val(q, "BASICM") / 100));
    }
    // 10.
    if (Em(c, {"VLRITE", "QTDCOM", "VALCON"})) {
        if (simples)
            R.DefineBaseICMS(q, true, true, 0);
        else {
            // As for products, the net value is filled before base() reads it, and an existing
            // BASICMDIF is kept.
            if (Zero(Val(q, "VLRMOV")))
                Poe(q, "VLRMOV", Val(q, "VLRITE"));
            if (Zero(Val(q, "BASICMDIF")))
                R.DefineBaseICMS(q, true, true, base());
        }
        R.AplicaReducaoBaseICMS(q);
        R.AplicaSituacaoICMS(q, false);
    }
    // 11.
    if (c == QLatin1String("REDITE")) {
        if (A4(Val(q, "REDITE")) > 100) {
            Aviso(QStringLiteral("Porcentagem de Redução de Base ICMS deve ser menor ou igual a 100"));
            Restaura(q, "REDITE");
        }
        if (Txt(q, "CODCSTDIF") != QLatin1String("60"))
            Copia(q, "REDITEDIF", "REDITE");
        // Without a base or a reduction the full base is rebuilt first; the reduction is then
        // applied in both cases.
        if (Zero(Val(q, "BASICM")) || Zero(Val(q, "REDITE"))) {
            R.DefineBaseICMS(q, true, true, base());
            R.DefineIsentasICMS(q, true, 0);
        }
        R.AplicaReducaoBaseICMS(q);
    }
    // 12.
    if (c == QLatin1String("VLRMOV")) {
        if (simples)
            R.DefineBaseICMS(q, true, true, 0);
        else {
            // A typed net value replaces the base even when one exists, unlike step 10.
            const double v = base();
            R.DefineBaseICMS(q, true, false, v - Val(q, "REDITE") / 100 * v);
        }
        R.AplicaReducaoBaseICMS(q);
        R.AplicaSituacaoICMS(q, false);
        R.CalculaPISCOFINS(q);
    }
    // 13.
    if (c == QLatin1String("BASICM") && SemBaseICMS(Txt(q, "ICMTIP"))) {
        Aviso(MsgSemBase);
        // Step 8 has already copied the typed base to BASICMDIF, so the clearing goes out with the
        // flag a typed BASICM uses for products.
        R.DefineBaseICMS(q, true, false, 0);
        R.DefineOutrasICMS(q, true, 0);
        R.DefineValorICMS(q, true, 0);
        R.DefineAliquotaICMS(q, true, 0);
        R.DefineReducaoICMS(q, true, 0);
    }
    // 14.
    if (Em(c, {"VLRMOV", "VLRITE", "QTDCOM", "VALCON", "BASICM"})) {
        R.DefineValorICMS(q, true, A2(Val(q, "ICMITE") * Val(q, "BASICM") / 100));
        // An empty net value takes the item value, and the base is rebuilt from it before the
        // reduction is applied.
        if (Zero(Val(q, "VLRMOV"))) {
            Poe(q, "VLRMOV", Val(q, "VLRITE"));
            R.DefineBaseICMS(q, true, true, base());
        }
        R.AplicaReducaoBaseICMS(q);
    }
    // 15.
    if (c == QLatin1String("ISEICM"))
        Aviso(MsgIsentos, 2);
    // 16-17.
    if (c == QLatin1String("VLRMOV")) {
        if (Zero(Val(q, "VLRITE")))
            Poe(q, "VLRITE", Val(q, "VLRMOV"));
        DescontoDoLiquido(q);
    }
    if (c == QLatin1String("VLRUNI")) {
        if (Zero(Val(q, "VLRITE_UNI")))
            Poe(q, "VLRITE_UNI", Val(q, "VLRUNI"));
        // The divisor is kept in R, where other calculations can read it; the product step uses a
        // local one.
        R.DivisorQtdMov = Divisor(Val(q, "QTDMOV"));
        Poe(q, "VLRMOV", Val(q, "VLRUNI") * R.DivisorQtdMov);
        DescontoDoLiquido(q);
    }
    // 18.
    if (c == QLatin1String("VLRICM")) {
        // All three are read before the rate is changed, so the message can quote the old rate.
        const double v = Val(q, "VLRICM"), b = Val(q, "BASICM"), a = Val(q, "ICMITE");
        if (Positivo(v) && !DentroDeUmCentavo(v, A2(a * b / 100))) {
            Aviso(MsgAliquota(a));
            R.DefineAliquotaICMS(q, true, Positivo(b) ? v * 100 / b : 0);
        }
        // No value means no rate; this is set without a warning.
        if (!Positivo(v))
            R.DefineAliquotaICMS(q, true, 0);
    }
    // 19.
    if (c == QLatin1String("MVACOM"))
        Copia(q, "MVACOMDIF", "MVACOM");
    else if (c == QLatin1String("VLR_ST"))
        Copia(q, "VLR_STDIF", "VLR_ST");
    else if (c == QLatin1String("BASSUB"))
        Copia(q, "BASSUBDIF", "BASSUB");
    else if (c == QLatin1String("ICMVEN"))
        Copia(q, "ICMVENDIF", "ICMVEN");
    else if (c == QLatin1String("VLRICM")) {
        // The DIF value has changed with the copy, so PIS/COFINS are worked out again.
        Copia(q, "VLRICMDIF", "VLRICM");
        R.CalculaPISCOFINS(q);
    } else if (c == QLatin1String("OUTICM"))
        Copia(q, "OUTICMDIF", "OUTICM");
    else if (c == QLatin1String("ISEICM"))
        Copia(q, "ISEICMDIF", "ISEICM");
    // 20.
    if (c == QLatin1String("RED_ST")) {
        // As for products, a refused reduction is restored and not copied to RED_STDIF.
        if (A4(Val(q, "RED_ST")) > 100) {
            Aviso(QStringLiteral("Porcentagem de Redução de Base de ST deve ser menor ou igual a 100"));
            Restaura(q, "RED_ST");
        } else
            Copia(q, "RED_STDIF", "RED_ST");
    }
    // 21.
    if (Em(c, {"CFOCOD", "SITPIS", "SITCOF"}) && AjustaNATBCC)
        AjustaNATBCC(q);
    // 22.
    if (SomaTotaisItens)
        SomaTotaisItens();
}
