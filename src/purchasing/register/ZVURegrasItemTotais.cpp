// The totals of the item grids and of the purchase header, the freight and ICMS base
// apportionment over the product items, and the replication of a value to the items.
#include "ZVURegrasItemCompra.h"

#include "ZVURegrasItemApoio.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUValoresItemCompra.h"
#include "ZVUZelvarException.h"

#include <QVariant>
#include <cmath>

namespace {
using namespace RegrasItemApoio;
// Two characters long: ValidaRateioBase puts it before each problem and drops the first one with
// mid(2), so a separator of another length needs a change there too.
const QString CRLF = QStringLiteral("\r\n");

// Null, closed and empty datasets all read as false, which makes this the one guard needed before
// the current row is read.
bool Aberto(TZQuery* q) { return q && q->Active() && !q->IsEmpty(); }

// Controls off and the current row kept for a walk over the rows; both restored at the end,
// also after a failure.
class TPercurso {
public:
    // Controls that an outer caller already turned off are left to that caller. The bookmark is
    // taken here, before the walk moves the cursor.
    explicit TPercurso(TZQuery* q) : m_q(q), m_desabilitou(!q->ControlsDisabled()), m_marca(q->GetBookmark())
    {
        if (m_desabilitou)
            m_q->DisableControls();
    }
    // The order matters: the pending row is posted while the cursor is still on it, then the
    // cursor goes back, and the controls come on last so that the grid does not follow the moves.
    ~TPercurso()
    {
        // A walk may end with its last row still in edit; RateiaFrete relies on this for the row
        // that takes the cents left over.
        if (m_q->State() != TZDataSetState::dsBrowse && m_q->State() != TZDataSetState::dsInactive)
            try {
                m_q->Post();
            } catch (const Exception& e) {
                // A destructor cannot throw: the row stays in edit and the failure is logged.
                GravaLogErro(e.Message(), QStringLiteral("Erro"), QStringLiteral("TPercurso"));
            }
        // When the bookmarked row no longer exists the cursor stays where the walk ended.
        if (!m_marca.Vazio() && m_q->BookmarkValid(m_marca))
            m_q->GotoBookmark(m_marca);
        if (m_desabilitou)
            m_q->EnableControls();
    }
    // A copy would post, move the cursor and enable the controls a second time.
    TPercurso(const TPercurso&) = delete;
    TPercurso& operator=(const TPercurso&) = delete;

private:
    TZQuery* m_q;
    // True when this object, and not an outer one, turned the controls off.
    bool m_desabilitou;
    TZBookmark m_marca;
};

// The header in edit, each of the amounts that is null written as 0.
void ZeraNulos(TZQuery* cab, std::initializer_list<const char*> campos)
{
    // A column missing from the dataset is skipped, and an amount that already has a value is left
    // alone.
    for (const char* c : campos)
        if (TZField* f = Campo(cab, N(c)); f && f->IsNull())
            Poe(cab, c, 0.0);
}
} // namespace

// ---------------------------------------------------------------- totals

QStringList ColunasTotaisProdutos(bool mostraRepasse)
{
    QStringList l;
    if (mostraRepasse)
        l << QStringLiteral("VLRDES") << QStringLiteral("VLRBRU_TOT");
    for (const char* c : {"BASICM", "BASICMDIF", "VLRMOV", "VLRDES_TOT", "VLRITE", "VLRICM", "VLRICMDIF", "ICO_OUTTAX", "OUTICM",
                          "ISEICM", "OUTICMDIF", "ISEICMDIF", "VLRPED", "VLRIPI_ITEM", "VLR_ST", "BASSUB", "VLR_STDIF", "BASSUBDIF",
                          "ICO_BASRET", "ICO_VLRRET", "VLRPIS", "VLRCOF", "BASPIS", "BASCOF", "VLRDIF", "VLRFCP_ST"})
        l << QString::fromLatin1(c);
    return l;
}

QStringList ColunasTotaisServicos() { return {QStringLiteral("VLRISS"), QStringLiteral("VLRMOV")}; }

TTotaisItens SomaColunasItens(TZQuery* ds, const QStringList& colunas)
{
    TTotaisItens t;
    // Each requested column gets its entry at zero first, so the caller finds the key even when
    // the dataset is closed or lacks the column.
    for (const QString& c : colunas)
        t[c] = Currency();
    if (!ds || !ds->Active())
        return t;
    const int linhas = ds->RecordCount();
    for (const QString& c : colunas) {
        const int i = ds->IndiceCampo(N(c));
        if (i < 0)
            continue;
        // Rounding per row can change the sum: two rows of 1,004 give 1,00 + 1,00 = 2,00, while
        // their raw sum 2,008 would show as 2,01.
        const bool centavos = c == QLatin1String("VLRDES_TOT");
        Currency& soma = t[c];
        for (int r = 0; r < linhas; ++r) {
            Currency v = CurrencyDeVariant(ds->ValorLinha(r, i));
            if (centavos)
                v = ArredondaValor(v, 2);
            soma += v;
        }
    }
    return t;
}

// With the default rounding mode 0,125 becomes 12,5, then 12, then 0,12, while 0,375 becomes 37,5,
// then 38, then 0,38.
double R2Par(double valor) { return std::nearbyint(valor * 100) / 100; }

// Each amount is rounded on its own before the sum. VLRBON is subtracted and the others are added
// with the sign they carry: VLRNOT 100, SUBSTT 5, VLRIPI 10 and VLRBON 3 give 112, or 107 with
// vendaVeiculo, which leaves SUBSTT out.
double CalculaValorNota(TZQuery* cab, bool vendaVeiculo, bool zeraNulos)
{
    if (!Aberto(cab))
        return 0;
    // This writes to the header; a caller that only wants the number passes false.
    if (zeraNulos)
        ZeraNulos(cab, {"OUTTAX", "VLRFRE", "DESCON", "SUBSTT", "BASSUB", "VLRLIQ", "VLRBON", "ICMFRE", "PERFRE", "VLRNOT", "VLRSRV",
                    "VLRISS", "VLRTOT", "TOT_VLRDES", "TOT_VLRMOV", "VLRNOT_SUBSTT", "FCP_ST"});
    const double s = vendaVeiculo ? 0 : R2Par(Val(cab, "SUBSTT"));
    return R2Par(Val(cab, "VLRNOT")) + s + R2Par(Val(cab, "VLRIPI")) + R2Par(Val(cab, "VLRFRE")) + R2Par(Val(cab, "OUTTAX"))
        - R2Par(Val(cab, "VLRBON")) + R2Par(Val(cab, "DESCON")) + R2Par(Val(cab, "TOT_VLRDES")) + R2Par(Val(cab, "FCP_ST"));
}

void TotalAposIPI(TZQuery* cab)
{
    if (!Aberto(cab))
        return;
    const bool desabilitou = !cab->ControlsDisabled();
    if (desabilitou)
        cab->DisableControls();
    // Local guard: the controls come back on when the function is left, also when the write below
    // fails.
    struct Fim {
        TZQuery* c;
        bool d;
        ~Fim()
        {
            if (d)
                c->EnableControls();
        }
    } fim{cab, desabilitou};
    // TOT_VLRDES is signed, a discount being negative: VLRNOT 100, TOT_VLRDES -5 and VLRIPI 10
    // give 105.
    Poe(cab, "VLRTOT", R2Par(Val(cab, "VLRNOT")) + R2Par(Val(cab, "TOT_VLRDES")) + R2Par(Val(cab, "VLRIPI")));
}

// Rows are read by index, so neither item cursor moves and no row goes into edit; only the header
// is written. The sums are kept in Currency and turned into header values at the end.
double AtualizaTotaisCompra(TZQuery* produtos, TZQuery* servicos, TZQuery* cab, bool vendaVeiculo)
{
    if (!Aberto(cab))
        return 0;
    Currency q, m, d, i, s, p, pis, cof, o, f, sv, iss;
    // A null or closed dataset adds nothing, so a purchase with products alone or services alone
    // goes through the same code.
    const auto soma = [](TZQuery* ds, const std::function<void(int)>& linha) {
        if (!ds || !ds->Active())
            return;
        for (int r = 0; r < ds->RecordCount(); ++r)
            linha(r);
    };
    // A column that the dataset lacks counts as zero.
    const auto v = [](TZQuery* ds, int r, const char* c) {
        const int k = ds->IndiceCampo(N(c));
        return k < 0 ? Currency() : CurrencyDeVariant(ds->ValorLinha(r, k));
    };
    soma(produtos, [&](int r) {
        q += v(produtos, r, "QTDCOM");
        m += v(produtos, r, "VLRMOV");
        // Cents per row, the same rule as in SomaColunasItens, so the header total agrees with the
        // one under the grid.
        d += ArredondaValor(v(produtos, r, "VLRDES_TOT"), 2);
        i += v(produtos, r, "VLRITE");
        const int k = produtos->IndiceCampo(N("ICMTIP"));
        // Rows of ICMTIP 3 are counted a second time in VLRNOT_SUBSTT, which is therefore a part
        // of VLRNOT and not an addition to it.
        if (k >= 0 && produtos->ValorLinha(r, k).toString().trimmed() == QLatin1String("3"))
            s += v(produtos, r, "VLRITE");
        // The items' IPI is summed for the returned total only; the header's VLRIPI is not written
        // here.
        p += v(produtos, r, "VLRIPI_ITEM");
        pis += v(produtos, r, "VLRPIS");
        cof += v(produtos, r, "VLRCOF");
        o += ArredondaValor(v(produtos, r, "ICO_OUTTAX"), 2);
        f += ArredondaValor(v(produtos, r, "VLRFCP_ST"), 2);
    });
    soma(servicos, [&](int r) {
        q += v(servicos, r, "QTDCOM");
        m += v(servicos, r, "VLRMOV");
        i += v(servicos, r, "VLRITE");
        pis += v(servicos, r, "VLRPIS");
        cof += v(servicos, r, "VLRCOF");
        // The same VLRITE also went into the note value above, so VLRSRV is already contained in
        // VLRNOT.
        sv += v(servicos, r, "VLRITE");
        iss += v(servicos, r, "VLRISS");
    });
    const auto c2 = [](Currency x) { return ArredondaValor(x, 2).ParaVariant(); };
    Poe(cab, "FCP_ST", f.ParaVariant());
    Poe(cab, "QTDTOT", q.ParaVariant());
    Poe(cab, "TOT_VLRDES", d.ParaVariant());
    Poe(cab, "TOT_VLRMOV", m.ParaVariant());
    Poe(cab, "VLRNOT", c2(i));
    Poe(cab, "VLRNOT_SUBSTT", c2(s));
    Poe(cab, "VLRPIS", c2(pis));
    Poe(cab, "VLRCOF", c2(cof));
    Poe(cab, "VLRISS", c2(iss));
    Poe(cab, "VLRSRV", c2(sv));
    Poe(cab, "OUTTAX", c2(o));
    // Reads back VLRNOT and TOT_VLRDES from the header, so it has to stay below the lines that
    // write them.
    Poe(cab, "VLRTOT", A2(Val(cab, "VLRIPI") + Val(cab, "VLRNOT") + Val(cab, "TOT_VLRDES")));
    const double st = vendaVeiculo ? 0 : R2Par(Val(cab, "SUBSTT"));
    // Differs from CalculaValorNota in one source: the IPI is the items' sum, not the header's
    // VLRIPI. The two totals part while those amounts disagree.
    return R2Par(Val(cab, "VLRNOT")) + st + f.ParaReal() + R2Par(p.ParaReal()) + R2Par(Val(cab, "VLRFRE")) + R2Par(Val(cab, "DESCON"))
        + R2Par(Val(cab, "OUTTAX")) - R2Par(Val(cab, "VLRBON")) + R2Par(Val(cab, "TOT_VLRDES"));
}

// ---------------------------------------------------------------- freight

void TRateioFrete::RateiaFrete()
{
    TZQuery *q = R.Itens, *cab = R.Cabecalho;
    if (!Aberto(q) || !Aberto(cab) || Zero(Val(cab, "VLRNOT")) || R.CompraDeNFe || !Zero(Val(cab, "OLDVLRFRE")))
        return;
    double peso = 0;
    {
        const TPercurso percurso(q);
        // 2. Total weight and the items without weight.
        QString semPeso;
        for (q->First(); !q->Eof(); q->Next()) {
            // Weight of the row is quantity times PESBRU; the total is the divisor of the shares
            // by weight.
            peso += Val(q, "QTDCOM") * Val(q, "PESBRU");
            if (Zero(Val(q, "PESBRU")))
                semPeso += QStringLiteral("Item: ") + Txt(q, "NUMITE") + QStringLiteral(" - Ref. ") + Txt(q, "REFPRO") + CRLF;
        }
        // 3-5.
        if (!semPeso.isEmpty() && Modo == QLatin1Char('P')) {
            MostraMensagem(QStringLiteral("A opção rateio de frete por peso está marcada, porém o(s) seguinte(s) produto(s) não possuem "
                                          "peso cadastrado:")
                               + CRLF + semPeso + QStringLiteral("O frete será rateado pelo valor do(s) produto(s)."),
                           QStringLiteral("Aviso"), 1);
            // Modo is a member, so the change to value outlives this call and the caller can show
            // it.
            peso = 0;
            Modo = QLatin1Char('V');
        }
        // Written after the possible switch, so the header keeps the mode really used;
        // TValidacaoCompra::RegraFrete tests this column for "P".
        Poe(cab, "RATEIO_FRETE", QString(Modo));
        // 6-7. The shares; what cutting to cents left goes to the first item.
        Currency soma;
        for (q->First(); !q->Eof(); q->Next()) {
            // Leaves the row in edit with its share written; the share is read back for the sum
            // before the row is posted.
            RateiaFreteItem(Modo, peso);
            soma += Currency::DoReal(Val(q, "ICO_VLRFRE"));
            q->Post();
        }
        const double frete = Val(cab, "VLRFRE");
        // Freight of 10,00 over three equal items by value gives 3,33 each and a sum of 9,99; the
        // missing 0,01 makes the first item 3,34. Shares by weight are rounded and may exceed the
        // freight, in which case the first item is lowered.
        if (A2(soma.ParaReal()) != A2(frete)) {
            q->First();
            // No Post follows: the destructor of percurso posts this row before it moves the
            // cursor back.
            Edita(q);
            Poe(q, "ICO_VLRFRE", A2(Val(q, "ICO_VLRFRE") + A2(frete - soma.ParaReal())));
        }
    }
}

void TRateioFrete::RateiaFreteItem(QChar modo, double peso)
{
    TZQuery *q = R.Itens, *cab = R.Cabecalho;
    // The row stays in edit afterwards; posting is up to the caller.
    Edita(q);
    const double frete = Val(cab, "VLRFRE"), total = Val(cab, "TOT_VLRMOV"), mov = Val(q, "VLRMOV");
    double v = 0;
    // A zero freight, total or item value gives a share of 0, which is still written below and so
    // replaces an earlier share.
    if (!Zero(frete) && !Zero(total) && !Zero(mov)) {
        // A total weight of zero falls back to the value formula, which also keeps the other
        // branch from dividing by zero.
        if (modo == QLatin1Char('V') || Zero(peso))
            // Cut to cents on the value rounded far below a cent first: a share of 2,90
            // computed as 2,8999999999999995 stays 2,90.
            v = TruncaDecimais(ArredondaValor(frete * mov / total, 6), 2);
        else
            v = A2(frete * (Val(q, "QTDCOM") * Val(q, "PESBRU")) / peso);
    }
    Poe(q, "ICO_VLRFRE", v);
}

bool TRateioFrete::ValidaRateioBase()
{
    TZQuery *q = R.Itens, *cab = R.Cabecalho;
    QString problemas;
    if (Zero(Val(cab, "VLRLIQ")))
        problemas += CRLF + QStringLiteral("É necessário que seja informado o Valor Liquido da Nota.");
    // Record number of the row to stand on at the end; 0 means none so far.
    int primeiro = 0;
    {
        // Lives in an inner block on purpose: its destructor puts the old row back, and only then
        // may SetRecNo below choose another one.
        const TPercurso percurso(q);
        // The position in the list is the ICMTIP code, so the order must not change: "Substituído"
        // is at index 3 and stands for "3".
        static const char* const tipos[] = {"Tributado", "Não Tributado", "Isento", "Substituído", "Isento no Estado"};
        for (q->First(); !q->Eof(); q->Next()) {
            const QString item = Txt(q, "NUMITE");
            if (Zero(Val(q, "VLRMOV")))
                problemas += CRLF + QStringLiteral("É necessário que o campo valor total do item ") + item
                    + QStringLiteral(" seja diferente de \"0 (zero)\".");
            // The description wins over the code. A row that reads "Isento" with ICMTIP 0 is
            // corrected to 2 and posted, even if the validation fails later.
            const QString desdom = Txt(q, "DESDOM");
            for (int k = 0; k < 5; ++k)
                if (desdom == QString::fromUtf8(tipos[k]) && Txt(q, "ICMTIP") != QString::number(k)) {
                    Poe(q, "ICMTIP", QString::number(k));
                    q->Post();
                }
            bool problema = false;
            // Runs after the correction above, so a row whose description is known is not reported
            // for a missing ICMTIP.
            for (const auto& [campo, texto] : {std::pair{"CODORI", "É necessário informar a origem para o item "},
                                               std::pair{"CODCSTDIF", "É necessário informar o CST para o item "},
                                               std::pair{"ICMTIP", "É necessário informar o tipo de tributação para o item "},
                                               std::pair{"QTDCOM", "É necessário informar a quantidade para o item "}})
                if (Txt(q, campo).isEmpty()) {
                    problemas += CRLF + QString::fromUtf8(texto) + item + QStringLiteral(".");
                    problema = true;
                }
            if (problema && !primeiro)
                primeiro = q->RecNo();
        }
    }
    if (problemas.isEmpty())
        return true;
    MostraMensagem(problemas.mid(2), QStringLiteral("Aviso"), 1);
    if (primeiro)
        q->SetRecNo(primeiro);
    return false;
}

void TRateioFrete::RateiaBaseICMS(bool ambas)
{
    TZQuery *q = R.Itens, *cab = R.Cabecalho;
    Currency soma;
    {
        const TPercurso percurso(q);
        // Recomputes the ICMS value from the rate and BASICMDIF, so it has to be called after the
        // base was written.
        const auto valorICMS = [&] { R.DefineValorICMS(q, ambas, A2(Val(q, "ICMITEDIF") * Val(q, "BASICMDIF") / 100)); };
        for (q->First(); !q->Eof(); q->Next()) {
            Edita(q);
            const double base = R.RateiaValorItem(q, false, Val(q, "VLRMOV"));
            // An amount of 200 with a reduction of 10 gives a base of 180; the other 20 go to the
            // outras amount below.
            const double reduzida = A2(base - base * Val(q, "REDITEDIF") / 100);
            const QString tipo = Txt(q, "ICMTIP").left(1);
            const auto escreve = [&](double b, double isentas, double outras, bool zeraReducao) {
                R.DefineBaseICMS(q, ambas, false, b);
                R.DefineIsentasICMS(q, ambas, isentas);
                R.DefineOutrasICMS(q, ambas, outras);
                if (zeraReducao)
                    R.DefineReducaoICMS(q, ambas, 0);
            };
            const bool aliquota = !Zero(Val(q, "ICMITEDIF"));
            // The whole amount lands in one of three places: base (with the reduced part in
            // outras), isentas for types 1, 2 and 4, or outras for a FornecedorSimples and for
            // type 3 without a rate. With any other type the three amounts stay as they were.
            if (tipo == QLatin1String("0") || (tipo == QLatin1String("3") && aliquota)) {
                if (R.FornecedorSimples)
                    escreve(0, 0, base, true);
                else
                    escreve(reduzida, 0, base - reduzida, false);
            } else if (tipo == QLatin1String("3"))
                escreve(0, 0, base, true);
            else if (tipo == QLatin1String("1") || tipo == QLatin1String("2") || tipo == QLatin1String("4"))
                escreve(0, base, 0, true);
            valorICMS();
            soma += Currency::DoReal(Val(q, "BASICMDIF")) + Currency::DoReal(Val(q, "ISEICMDIF"))
                + Currency::DoReal(Val(q, "OUTICMDIF"));
            q->Post();
        }
        const double st = R.VendaVeiculoConsumidorFinal() ? Val(cab, "SUBSTT") : 0;
        const double alvo = A2(Val(cab, "VLRBON") + (Val(cab, "VLRLIQ") - st - Val(cab, "FCP_ST") - Val(cab, "VLRIPI")));
        // Positive when the items exceed the target: a sum of 1.000,02 against 1.000,00 gives
        // 0,02, and a first base of 500,01 becomes 499,99.
        const double d = A2(A2(soma.ParaReal()) - alvo);
        if (d != 0) {
            q->First();
            Edita(q);
            // The difference goes to the first of the three amounts that is not zero, so the item
            // gets no kind of amount it did not have. A changed base also needs its ICMS value
            // computed again.
            if (!Zero(Val(q, "BASICMDIF"))) {
                R.DefineBaseICMS(q, ambas, false, Val(q, "BASICMDIF") - d);
                valorICMS();
            } else if (!Zero(Val(q, "ISEICMDIF")))
                R.DefineIsentasICMS(q, ambas, Val(q, "ISEICMDIF") - d);
            else if (!Zero(Val(q, "OUTICMDIF")))
                R.DefineOutrasICMS(q, ambas, Val(q, "OUTICMDIF") - d);
            q->Post();
        }
    }
}

// ---------------------------------------------------------------- replication

namespace {
// Text that is not a number is no credit. The gap is intended by the ranges: 56 and 60 pass, 57 to
// 59 do not.
bool SituacaoComCredito(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok && ((n >= 50 && n <= 56) || (n >= 60 && n <= 66));
}
} // namespace

bool TReplicacaoItens::Replicavel(TZQuery* ds, const QString& campo, bool compraNova)
{
    if (!ds || !ds->Active())
        return false;
    const QString c = campo.toUpper();
    for (const char* n : {"DESORI", "CODCST", "CODCSTDIF", "DESCFO", "SITCOF", "SITPIS"})
        if (c == QLatin1String(n))
            return true;
    // These columns change amounts, so they can be replicated only while the purchase is new.
    if (compraNova)
        for (const char* n : {"IPIITE", "ICMITE", "ICMITEDIF", "REDITE", "REDITEDIF", "VLRITE_UNI", "PERDES_BRU", "PERDES_TOT", "RETSUB"})
            if (c == QLatin1String(n))
                return true;
    // Depends on the row the cursor is on, unlike the columns above. SITCOF is looked at only when
    // SITPIS is empty.
    if (c == QLatin1String("NATBCC") && !ds->IsEmpty()) {
        const QString cfop = Txt(ds, "CFOCOD");
        const QString sit = Txt(ds, "SITPIS").isEmpty() ? Txt(ds, "SITCOF") : Txt(ds, "SITPIS");
        return !cfop.isEmpty() && QStringLiteral("123").contains(cfop[0]) && SituacaoComCredito(sit)
            && Txt(ds, "CFOP_GERACREDITO") == QLatin1String("T");
    }
    return false;
}

bool TReplicacaoItens::Replica(TZQuery* ds, const QString& campo, bool todos)
{
    if (!Aberto(ds))
        return false;
    TZField* f = ds->FindField(campo);
    if (!f)
        return false;
    const int tipo = f->DataType();
    if (tipo != QMetaType::QString && tipo != QMetaType::Bool && tipo != QMetaType::Double && tipo != QMetaType::Float
        && tipo != QMetaType::QDateTime && tipo != QMetaType::QDate) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado"), QStringLiteral("Aviso"), 1);
        return false;
    }
    const QString c = campo.toUpper();
    // All source values are taken before the walk, because the fields show another row as soon as
    // the cursor moves.
    const QVariant fonte = f->Value();
    const QVariant codcfo = Campo(ds, N("CODCFO")) ? ds->FieldByName(N("CODCFO")).Value() : QVariant();
    const QVariant descfo = Campo(ds, N("DESCFO")) ? ds->FieldByName(N("DESCFO")).Value() : QVariant();
    const QVariant cfocod = Campo(ds, N("CFOCOD")) ? ds->FieldByName(N("CFOCOD")).Value() : QVariant();
    const QVariant geraCredito = Campo(ds, N("CFOP_GERACREDITO")) ? ds->FieldByName(N("CFOP_GERACREDITO")).Value() : QVariant();
    const QString texto = f->AsString();
    // The item routines work on R.Itens: the replicated dataset for the walk.
    TZQuery* itens = R.Itens;
    R.Itens = ds;
    // Puts the former R.Itens back on every way out. It is declared before percurso, so the last
    // row is still posted while R.Itens points to the replicated dataset.
    struct Volta {
        TRegrasItemCompra& r;
        TZQuery* i;
        ~Volta() { r.Itens = i; }
    } volta{R, itens};
    const auto base = [&] { return R.RateiaValorItem(ds, false, Val(ds, "VLRMOV")); };
    {
        const TPercurso percurso(ds);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (!todos && Txt(ds, "VIRTUAL") != QLatin1String("T"))
                continue;
            Edita(ds);
            // Called before the copy, so a value it leaves in NATBCC is replaced by the replicated
            // one where the column can be written.
            if (c == QLatin1String("NATBCC") && AjustaNATBCC)
                AjustaNATBCC(ds);
            // A read-only column is not copied directly, yet its rule below still runs.
            if (!f->ReadOnly)
                f->SetValue(fonte);
            if (c == QLatin1String("DESCFO")) {
                // Code, description, CFOCOD and the credit flag come from the same source row and
                // are written together, so that they cannot disagree.
                if (!descfo.toString().trimmed().isEmpty()) {
                    Poe(ds, "CODCFO", codcfo);
                    Poe(ds, "DESCFO", descfo);
                    Poe(ds, "CFOCOD", cfocod);
                    Poe(ds, "CFOP_GERACREDITO", geraCredito);
                }
            } else if (c == QLatin1String("CODCSTDIF"))
                Poe(ds, "CODCSTDIF", texto);
            else if (c == QLatin1String("SITPIS") || c == QLatin1String("SITCOF")) {
                // Both taxes get the same situation whichever of the two columns was replicated.
                Poe(ds, "SITPIS", texto);
                Poe(ds, "SITCOF", texto);
                R.CalculaPISCOFINS(ds);
            } else if (c == QLatin1String("DESORI")) {
                // The code is found by the description just copied; without a match CODORI keeps
                // its value.
                if (Origens && Origens->Active() && Origens->Locate(N("DESORI"), ds->FieldByName(N("DESORI")).Value()))
                    Poe(ds, "CODORI", Origens->FieldByName(N("CODINT")).Value());
            } else if (c == QLatin1String("CODCST")) {
                R.AlteraCST(ds, true, texto);
                R.AplicaSituacaoICMS(ds, false);
                if (Txt(ds, "DESDOM").isEmpty())
                    Poe(ds, "ICMTIP", QVariant());
            } else if (c == QLatin1String("IPIITE"))
                R.CalculaIPIItem(N("IPIITE"));
            else if (c == QLatin1String("ICMITE")) {
                // Gives a row without net value its gross value and recomputes the IPI; once
                // VLRMOV is filled a second call does nothing.
                const auto liquidoVazio = [&] {
                    if (Zero(Val(ds, "VLRMOV"))) {
                        Poe(ds, "VLRMOV", Val(ds, "VLRITE"));
                        R.CalculaIPIItem(N("VLRIPI_ITEM"));
                    }
                };
                R.DefineValorICMS(ds, true, A2(Val(ds, "ICMITE") * Val(ds, "BASICM") / 100));
                liquidoVazio();
                // Never negative: a base above the net value gives 0.
                Poe(ds, "OUTICM", qMax(Val(ds, "VLRMOV") - Val(ds, "BASICM"), 0.0));
                Poe(ds, "ICMITEDIF", Val(ds, "ICMITE"));
                Poe(ds, "VLRICMDIF", A2(Val(ds, "ICMITEDIF") * Val(ds, "BASICMDIF") / 100));
                liquidoVazio();
                R.AplicaReducaoBaseICMS(ds);
                // Comes after the reduction call, so it starts from BASICMDIF as that call leaves
                // it.
                Poe(ds, "OUTICMDIF", qMax(Val(ds, "VLRMOV") - Val(ds, "BASICMDIF"), 0.0));
                R.CalculaPISCOFINS(ds);
            } else if (c == QLatin1String("REDITE")) {
                // With no base, or with the reduction set back to zero, the full base is rebuilt
                // before the reduction is applied.
                if (Zero(Val(ds, "BASICM")) || Zero(Val(ds, "REDITE")))
                    R.DefineBaseICMS(ds, true, true, base());
                Poe(ds, "REDITEDIF", Val(ds, "REDITE"));
                Poe(ds, "BASICMDIF", base());
                R.AplicaReducaoBaseICMS(ds);
            } else if (c == QLatin1String("PERDES_BRU")) {
                if (ds->FieldByName(N("PERDES_BRU")).IsNull())
                    Poe(ds, "PERDES_BRU", 0.0);
                // The item's separate discount lines go away, since the replicated percentage
                // takes their place.
                TRegrasCampoItem::ApagaDescontosItem(Descontos, ds->FieldByName(N("NUMITE")).Value());
                if (R.ObtemRepasseFornecedorProduto()) {
                    Poe(ds, "REPASE", QStringLiteral("T"));
                    R.AplicaRepasse();
                }
                R.TextoPercentualBruto = FormatFloat(QStringLiteral("#,##0.00"), Val(ds, "PERDES_BRU"));
                R.CalculaDescontoComposto(N("PERDES_BRU"));
            } else if (c == QLatin1String("PERDES_TOT")) {
                if (ds->FieldByName(N("PERDES_TOT")).IsNull())
                    Poe(ds, "PERDES_TOT", 0.0);
                R.TextoPercentualItem = FormatFloat(QStringLiteral("#,##0.00"), Val(ds, "PERDES_TOT"));
                R.CalculaDescontoComposto(N("PERDES_TOT"));
                // Read after CalculaDescontoComposto, not before. The percentage is signed: VLRITE
                // 200 with -5 gives VLRDES_TOT -10 and VLRMOV 190.
                const double ite = Val(ds, "VLRITE"), p = Val(ds, "PERDES_TOT");
                Poe(ds, "VLRDES_TOT", ite * p / 100);
                Poe(ds, "VLRMOV", ite + ite * p / 100);
                R.DefineBaseICMS(ds, true, true, base());
                R.AplicaReducaoBaseICMS(ds);
                R.CalculaICMSItem();
                TRegrasCampoItem::CalculaValoresUnitarios(ds);
            } else if (c == QLatin1String("VLRITE_UNI")) {
                // A quantity that is not positive counts as 1: 2,50 with quantity 4 gives VLRITE
                // 10, with quantity 0 it gives 2,50.
                R.DivisorQtdCom = Positivo(Val(ds, "QTDCOM")) ? Val(ds, "QTDCOM") : 1;
                Poe(ds, "VLRITE", A4(Val(ds, "VLRITE_UNI") * R.DivisorQtdCom));
                TRegrasCampoItem::CalculaValoresUnitarios(ds);
                R.CalculaValorMovimento();
                R.CalculaDescontoTotal();
                R.AplicaReducaoBaseICMS(ds);
                R.CalculaICMSItem();
                R.AplicaSituacaoICMS(ds, false);
            }
            if ((c == QLatin1String("SITPIS") || c == QLatin1String("SITCOF") || c == QLatin1String("DESCFO")) && AjustaNATBCC)
                AjustaNATBCC(ds);
            if (c == QLatin1String("NATBCC") && !ds->FieldByName(N("NATBCC")).ReadOnly)
                ds->FieldByName(N("NATBCC")).SetValue(texto);
            ds->Post();
        }
    }
    // Stands outside the block, so the cursor and the controls are already restored when the
    // totals are summed.
    if (SomaTotaisItens)
        SomaTotaisItens();
    return true;
}
