/*
 * Computes the gross value, discounts, ICMS, IPI, PIS/COFINS and tax substitution of purchase
 * items, writing results into the rows of Itens and totals into Cabecalho. Most ICMS columns exist
 * twice, the company's view with suffix DIF and the supplier's under the plain name, and the
 * setters decide which of the two is written. Most methods act on the current row, which the
 * caller positions; the two substitution calculations walk the whole set and put the position
 * back. A changed value flows from item value to VLRMOV, then to the ICMS base, then to
 * PIS/COFINS, so each step reads what the one before it wrote. Rates and margins missing from an
 * item come from supplier-product, state and branch tables through Conexao.
 */
#include "ZVUValoresItemCompra.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"

#include <QRegularExpression>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Column names pass through AjustaNomeBanco before a lookup, so a name compared as text, as in
// CalculaIPIItem, must be adapted on both sides.
QString N(const char* nome) { return AjustaNomeBanco(QString::fromLatin1(nome)); }
const QString CRLF = QStringLiteral("\r\n");

double A2(double v) { return ArredondaValor(v, 2); }
double A4(double v) { return ArredondaValor(v, 4); }
// Zero and Positivo test at four decimals: 0.00004 counts as zero and is not positive, so
// floating-point residue does not pass for an amount.
bool Zero(double v) { return A4(v) == 0; }
bool Positivo(double v) { return A4(v) > 0; }

// A null dataset and an absent column both give nullptr, which the readers below turn into 0,
// empty text or null. The rules can therefore run over a query that lacks a column.
TZField* Campo(TZQuery* ds, const QString& nome) { return ds ? ds->FindField(nome) : nullptr; }

double Val(TZQuery* ds, const char* nome)
{
    TZField* f = Campo(ds, N(nome));
    return f ? f->AsFloat() : 0.0;
}

QString Txt(TZQuery* ds, const char* nome)
{
    TZField* f = Campo(ds, N(nome));
    return f ? f->AsString().trimmed() : QString();
}

// An absent column, a database null and blank text all count as null here. Val cannot tell these
// from a real 0, so rules that care ask Nulo first.
bool Nulo(TZQuery* ds, const char* nome)
{
    TZField* f = Campo(ds, N(nome));
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
}

void Edita(TZQuery* ds)
{
    // A row already in edit or insert state is left as it is, so a run of writes shares one edit
    // and a new row stays in insert.
    if (ds->State() != TZDataSetState::dsEdit && ds->State() != TZDataSetState::dsInsert)
        ds->Edit();
}

// Writes a column that code fills although it may be locked for typing; the lock stays.
void Forca(TZQuery* ds, const QString& nome, const QVariant& valor)
{
    TZField* f = Campo(ds, nome);
    if (!f)
        return;
    Edita(ds);
    const bool ro = f->ReadOnly;
    f->ReadOnly = false;
    f->SetValue(valor);
    f->ReadOnly = ro;
}
void Forca(TZQuery* ds, const char* nome, const QVariant& valor) { Forca(ds, N(nome), valor); }

void Trava(TZQuery* ds, const char* nome, bool trava)
{
    if (TZField* f = Campo(ds, N(nome)))
        f->ReadOnly = trava;
}

// Blank text gives vazio and text that is no number gives -2. With vazio -1, "00" gives 0 and ""
// gives -1, so an empty code is not mistaken for code 0.
int Numero(const QString& texto, int vazio)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return texto.trimmed().isEmpty() ? vazio : (ok ? n : -2);
}

// Wider than CalculaST: 60, 203 and 500 are substitution codes too, but their ST is not
// recalculated. The list matches the codes to which TipoICMSDoCST gives type "3".
bool CodigoST(const QString& cst)
{
    const int c = Numero(cst, -1);
    return c == 10 || c == 30 || c == 60 || c == 70 || c == 201 || c == 202 || c == 203 || c == 500;
}

// The codes whose ST the recalculation computes, compared as text as the items hold them.
bool CalculaST(const QString& cst)
{
    static const QStringList codigos = {QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("70"),
                                        QStringLiteral("201"), QStringLiteral("202")};
    return codigos.contains(cst.trimmed());
}

QString Valor2(double v) { return FormatFloat(QStringLiteral("#,##0.00"), v); }

// The shortest decimal writing of a number with the decimal comma.
QString Curto(double v) { return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')); }

// A dataset's controls off for the length of a step.
class TSemControles {
public:
    // The dataset must not be null, as it is used without a check. The destructor switches the
    // controls on again on every way out, early returns and exceptions included.
    explicit TSemControles(TZQuery* ds) : m_ds(ds) { m_ds->DisableControls(); }
    ~TSemControles() { m_ds->EnableControls(); }
    TSemControles(const TSemControles&) = delete;
    TSemControles& operator=(const TSemControles&) = delete;

private:
    TZQuery* m_ds;
};

// A column of one view: the company's (suffix DIF) or the supplier's (plain name).
QString ColunaVisao(const char* coluna, bool empresa)
{
    // BASICM gives BASICMDIF for the company and BASICM for the supplier; the name is adapted
    // after the suffix is joined.
    return AjustaNomeBanco(QString::fromLatin1(coluna) + (empresa ? QStringLiteral("DIF") : QString()));
}
double ValVisao(TZQuery* ds, const char* coluna, bool empresa)
{
    TZField* f = Campo(ds, ColunaVisao(coluna, empresa));
    return f ? f->AsFloat() : 0.0;
}

// The item's grade item (FILMAT, CODMAT, CODCOR, CODTAM) and the supplier as bound values.
void ChaveProdutoFornecedor(TSqlAdd& s, TZQuery* item, const QString& filfor, const QString& codfor)
{
    // This line opens the WHERE clause, so the caller must have added its whole SELECT or SET part
    // before and no condition of its own.
    s.AdicionaLinhaValores(QStringLiteral(" WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR"),
                           {{QStringLiteral("FILFOR"), filfor}, {QStringLiteral("CODFOR"), codfor}});
    // CODMAT is bound as the item holds it, without the trim that FILMAT gets, so leading or
    // trailing blanks in the code take part in the match.
    s.AdicionaLinhaValores(QStringLiteral("   AND FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"),
                           {{QStringLiteral("FILMAT"), Txt(item, "FILMAT")},
                            {QStringLiteral("CODMAT"), item->FieldByName(N("CODMAT")).AsString()},
                            {QStringLiteral("CODCOR"), item->FieldByName(N("CODCOR")).AsInteger()},
                            {QStringLiteral("CODTAM"), item->FieldByName(N("CODTAM")).AsInteger()}});
}

// Keeps a dataset's position and controls for the length of a walk.
class TPosicao {
public:
    // A null or closed dataset leaves the object inert, so callers can create one for a set that
    // may not be there, such as Servicos.
    explicit TPosicao(TZQuery* ds) : m_ds(ds && ds->Active() ? ds : nullptr)
    {
        if (!m_ds)
            return;
        m_ds->DisableControls();
        m_marca = m_ds->GetBookmark();
    }
    ~TPosicao()
    {
        if (!m_ds)
            return;
        // The bookmark is checked because the set may have been empty or the row may have gone
        // during the walk; the controls come back either way.
        if (!m_marca.Vazio() && m_ds->BookmarkValid(m_marca))
            m_ds->GotoBookmark(m_marca);
        m_ds->EnableControls();
    }

private:
    TZQuery* m_ds;
    TZBookmark m_marca;
};

// Runs the step on each row from the first and ends past the last one. Callers that need the old
// position hold a TPosicao, and the step must not move the dataset itself.
void Percorre(TZQuery* ds, const std::function<void()>& passo)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    ds->First();
    while (!ds->Eof()) {
        passo();
        // Posts what the step changed before moving on, so the steps only assign values. Code that
        // edits a row outside Percorre has to post it itself.
        if (ds->State() == TZDataSetState::dsEdit)
            ds->Post();
        ds->Next();
    }
}
} // namespace

// ---------------------------------------------------------------- header and views

double TRegrasItemCompra::Cab(const char* campo) const
{
    // Without an open header row every amount reads as 0, so the formulas need no test of their
    // own but must guard their divisions.
    if (!Cabecalho || !Cabecalho->Active() || Cabecalho->IsEmpty())
        return 0;
    return Val(Cabecalho, campo);
}

void TRegrasItemCompra::DefineCab(const char* campo, const QVariant& valor)
{
    if (!Cabecalho || !Cabecalho->Active() || Cabecalho->IsEmpty())
        return;
    Forca(Cabecalho, campo, valor);
}

void TRegrasItemCompra::EscreveVisao(TZQuery* ds, const QString& coluna, bool empresa, const QVariant& valor)
{
    const QString nome = ColunaVisao(coluna.toLatin1().constData(), empresa);
    TZField* f = Campo(ds, nome);
    if (!f)
        return;
    // The company's column is written through its lock, while the supplier's is left alone when it
    // is read-only. A locked supplier view therefore keeps the note's figures without an error.
    if (empresa)
        Forca(ds, nome, valor);
    else if (!f->ReadOnly) {
        Edita(ds);
        f->SetValue(valor);
    }
}

// Writes the company's column in any case and the supplier's only when ambas is set and that
// column is not locked. DefineReducaoICMS does not use this and forces both.
void TRegrasItemCompra::DefinePar(TZQuery* ds, const char* empresa, const char* fornecedor, bool ambas, double valor)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    Edita(ds);
    Forca(ds, empresa, valor);
    if (ambas) {
        TZField* f = Campo(ds, N(fornecedor));
        if (f && !f->ReadOnly)
            f->SetValue(valor);
    }
}

// ---------------------------------------------------------------- values

// A gross percentage of -100 leaves the gross value undefined (VLRITE / 0): warn, and the
// caller writes nothing.
static bool RecusaBrutoIndefinido(double percentual)
{
    // The sum is rounded to two decimals, so -99.996 is refused as well as -100: both would divide
    // by almost nothing.
    if (A2(percentual + 100) != 0)
        return false;
    MostraMensagem(QStringLiteral("Um desconto de 100% sobre o valor bruto deixa o valor bruto indefinido: "
                                  "informe um percentual diferente de -100."),
                   QStringLiteral("Atenção"), 1);
    return true;
}

// Derives the gross value from the net one and its percentage: VLRITE 90 with PERDES_BRU -10 gives
// 90 / 90 * 100 = 100 and VLRDES -10. False means the percentage was refused and nothing was
// written; with MostraRepasse off it returns true without writing.
bool TRegrasItemCompra::CalculaValorBruto()
{
    if (!MostraRepasse)
        return true;
    TZQuery* q = Itens;
    const double p = A2(Val(q, "PERDES_BRU"));
    if (RecusaBrutoIndefinido(p))
        return false;
    const double vlrite = Val(q, "VLRITE");
    const double bruto = vlrite / (p + 100) * 100;
    // A missing or negative quantity divides by 1, so the unit value then equals the total.
    DivisorQtdCom = EscolheReal(Positivo(Val(q, "QTDCOM")), Val(q, "QTDCOM"), 1);
    Forca(q, "VLRBRU_TOT", bruto);
    Forca(q, "VLRBRU_UNI", A4(bruto / DivisorQtdCom));
    Forca(q, "VLRDES", vlrite - bruto);
    // On a stored purchase the three gross columns end locked for typing; Forca can still write
    // them.
    if (!CompraNova)
        for (const char* c : {"VLRBRU_TOT", "VLRBRU_UNI", "PERDES_BRU"})
            Trava(q, c, true);
    return true;
}

// The inverse of CalculaValorBruto: it starts from the amount VLRDES instead of the percentage.
// VLRITE 90 and VLRDES -10 give a gross of 100 and a percentage of 90 / 100 * 100 - 100 = -10.
void TRegrasItemCompra::CalculaPercentualBruto()
{
    if (!MostraRepasse)
        return;
    TZQuery* q = Itens;
    const double bruto = A2(Val(q, "VLRITE") - Val(q, "VLRDES"));
    DivisorQtdCom = EscolheReal(Positivo(Val(q, "QTDCOM")), Val(q, "QTDCOM"), 1);
    Forca(q, "VLRBRU_TOT", bruto);
    Forca(q, "VLRBRU_UNI", A4(bruto / DivisorQtdCom));
    // With a gross value of zero or less there is no percentage to derive, so PERDES_BRU and its
    // text keep what they had.
    if (Positivo(bruto)) {
        const double p = A2(Val(q, "VLRITE") / bruto * 100 - 100);
        Forca(q, "PERDES_BRU", p);
        TextoPercentualBruto = Valor2(p);
    }
    if (!CompraNova)
        for (const char* c : {"VLRBRU_TOT", "VLRBRU_UNI", "PERDES_BRU"})
            Trava(q, c, true);
}

void TRegrasItemCompra::CalculaValorMovimento()
{
    TZQuery* q = Itens;
    DivisorQtdCom = EscolheReal(Positivo(Val(q, "QTDCOM")), Val(q, "QTDCOM"), 1);
    // VLRDES_TOT carries its sign and is added: 200 with -20 and 5 of ICO_OUTTAX gives 185.
    const double mov = Val(q, "VLRITE") + Val(q, "VLRDES_TOT") + Val(q, "ICO_OUTTAX");
    // Written before the base is set, because DefineBaseICMS can start CalculaPISCOFINS, which
    // reads VLRMOV from the row.
    Forca(q, "VLRMOV", mov);
    // The base is filled in only while it is empty, so a base typed or taken from the note is not
    // replaced.
    if (Zero(Val(q, "BASICM")))
        DefineBaseICMS(q, true, true, RateiaValorItem(q, false, mov));
    if (MostraRepasse) {
        const double bruto = A2(Val(q, "VLRITE") - Val(q, "VLRDES"));
        Forca(q, "VLRBRU_TOT", bruto);
        Forca(q, "VLRBRU_UNI", A4(bruto / DivisorQtdCom));
    }
}

void TRegrasItemCompra::CalculaDescontoTotal()
{
    TZQuery* q = Itens;
    double p = Val(q, "PERDES_TOT");
    if (Zero(p))
        p = 0;
    const double vlrite = Val(q, "VLRITE");
    // The percentage is signed and applies to VLRITE alone: -10 on 200 with ICO_OUTTAX 5 gives -20
    // + 200 + 5 = 185, and VLRDES_TOT becomes -20.
    const double mov = p / 100 * vlrite + vlrite + Val(q, "ICO_OUTTAX");
    Forca(q, "VLRMOV", mov);
    if (Zero(Val(q, "BASICM")))
        DefineBaseICMS(q, true, true, RateiaValorItem(q, false, mov));
    Forca(q, "VLRDES_TOT", p / 100 * vlrite);
    // A percentage over an item without value has no meaning and is cleared, so it cannot take
    // effect when a value is entered later.
    if (Zero(vlrite))
        Forca(q, "PERDES_TOT", 0);
    DivisorQtdMov = EscolheReal(Positivo(Val(q, "QTDMOV")), Val(q, "QTDMOV"), 1);
    Forca(q, "VLRUNI", A4(mov / DivisorQtdMov));
}

// Reads one term of a discount chain: "-5,5" gives -5.5, while a sign alone, two commas or a point
// raise EConvertError. The caller shows the message.
double TRegrasItemCompra::ConverteTermo(const QString& termo)
{
    // A sign, digits and at most one decimal comma, with at least one digit.
    QString t = termo.trimmed();
    int i = 0;
    if (!t.isEmpty() && (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')))
        i = 1;
    // Any foreign character sets the comma count to 99, so it fails the same test as a second
    // comma.
    int digitos = 0, virgulas = 0;
    for (int j = i; j < t.size(); ++j) {
        if (t[j].isDigit())
            ++digitos;
        else if (t[j] == QLatin1Char(','))
            ++virgulas;
        else
            virgulas = 99;
    }
    if (digitos == 0 || virgulas > 1)
        throw EConvertError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(termo));
    return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Turns a chain of percentages into one and stores it. Each term applies to what the previous
// left: "-10-5" on 100 goes to 90, then 85.5, and gives -14.50. True means the percentage was
// written; false covers a bad character, a bad term, a zero base and a refused -100.
bool TRegrasItemCompra::CalculaDescontoComposto(const QString& campo)
{
    const bool total = campo.compare(QLatin1String("PERDES_TOT"), Qt::CaseInsensitive) == 0;
    if (!total && !MostraRepasse)
        return false;
    // A reference to the member text, so the assignments below change what the window shows.
    QString& texto = total ? TextoPercentualItem : TextoPercentualBruto;
    if (texto.trimmed().isEmpty())
        texto = QStringLiteral("0,00");
    QString expr = texto.trimmed();
    // An unsigned first term counts as an increase. With the sign added, every term begins with
    // one and the split below needs no special case.
    if (expr[0].isDigit())
        expr.prepend(QLatin1Char('+'));
    for (const QChar c : expr) {
        if (c != QLatin1Char('+') && c != QLatin1Char(',') && c != QLatin1Char('-') && !c.isDigit()) {
            MostraMensagem(QStringLiteral("Informe corretamente os valores para descontos!."), QStringLiteral("Atenção"), 0);
            // A foreign character clears the percentage and its text, unlike a term that does not
            // convert, which leaves both as they were.
            Forca(Itens, AjustaNomeBanco(campo), 0);
            texto = QStringLiteral("0,00");
            CalculaValorBruto();
            return false;
        }
    }
    TZQuery* q = Itens;
    const double base = total ? Val(q, "VLRMOV") : Val(q, "VLRITE");
    // The result is later expressed as a share of this base, so a zero base has to leave here.
    if (Zero(base))
        return false;
    // Every term is read before anything is written: a term that does not convert leaves
    // the item as it was.
    QList<double> termos;
    try {
        int i = 0;
        while (i < expr.size()) {
            // The search starts one past the term's own sign: "+10-5" splits into "+10" and "-5".
            // Two signs in a row make a term without digits, which ConverteTermo rejects.
            int j = i + 1;
            while (j < expr.size() && expr[j] != QLatin1Char('+') && expr[j] != QLatin1Char('-'))
                ++j;
            termos << ConverteTermo(expr.mid(i, j - i));
            i = j;
        }
    } catch (const EConvertError& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    double v = base;
    for (double t : termos)
        v = v + t * v / 100;
    // The sign is turned so that a reduction is negative: 85.5 left of 100 gives (100 - 85.5) * -1
    // = -14.5.
    double p = A2((100 - v * 100 / base) * -1);
    if (p == 0)
        p = 0; // no "-0,00"
    // Single terms may be harmless and still combine to -100, so the combined figure is tested
    // before the text or the item changes.
    if (!total && RecusaBrutoIndefinido(p))
        return false;
    texto = Valor2(p);
    if (total)
        Forca(q, "PERDES_TOT", p);
    else {
        Forca(q, "PERDES_BRU", p);
        // Must follow the write of PERDES_BRU, which CalculaValorBruto reads back from the row.
        CalculaValorBruto();
    }
    return true;
}

// Type "1" works the transfer percentage into the gross percentage, type "2" into the item's total
// discount. An item not marked "T", or without a positive value, has the percentage and amount of
// its type cleared and is marked "F".
void TRegrasItemCompra::AplicaRepasse()
{
    if (!MostraRepasse)
        return;
    TZQuery* q = Itens;
    const TSemControles semControles(q);
    const QString tipo = RepasseFornecedor.trimmed();
    if (Txt(q, "REPASE") == QLatin1String("T") && Positivo(Val(q, "VLRITE"))) {
        if (tipo == QLatin1String("1")) {
            // The state's percentage becomes one more term of the chain; a positive one gets
            // its sign so it is not read as more digits of the last term.
            const QString termo = PercentualRepasse < 0 ? Curto(PercentualRepasse) : QStringLiteral("+") + Curto(PercentualRepasse);
            // PERDES_BRU -10 with a state percentage of -5 gives the text "-10,00-5", which the
            // chain turns into -14.50.
            TextoPercentualBruto = Valor2(Val(q, "PERDES_BRU")) + termo;
            CalculaDescontoComposto(QStringLiteral("PERDES_BRU"));
            Forca(q, "VLRDES", Val(q, "PERDES_BRU") / 100 * Val(q, "VLRITE"));
            AplicaReducaoBaseICMS(q);
            DivisorQtdMov = EscolheReal(Positivo(Val(q, "QTDMOV")), Val(q, "QTDMOV"), 1);
            Forca(q, "VLRUNI", A4(Val(q, "VLRMOV") / DivisorQtdMov));
            CalculaValorBruto();
        } else if (tipo == QLatin1String("2")) {
            const double vlrite = Val(q, "VLRITE");
            Forca(q, "PERDES_TOT", PercentualRepasse);
            TextoPercentualItem = Valor2(PercentualRepasse);
            // With a value of 200 and a percentage of -5 this is -10, and VLRMOV becomes 190.
            const double des = vlrite * PercentualRepasse / 100;
            Forca(q, "VLRDES_TOT", des);
            Forca(q, "VLRMOV", vlrite + des);
            const double r = A2(Val(q, "REDITE") / 100);
            const double b = RateiaValorItem(q, false, vlrite + des);
            DefineBaseICMS(q, true, true, A2(b - b * r));
        }
    } else if (tipo == QLatin1String("1")) {
        Forca(q, "PERDES_BRU", 0);
        TextoPercentualBruto = QStringLiteral("0,00");
        Forca(q, "VLRDES", 0);
        Forca(q, "REPASE", QStringLiteral("F"));
        CalculaValorBruto();
    } else if (tipo == QLatin1String("2")) {
        Forca(q, "PERDES_TOT", 0);
        TextoPercentualItem = QStringLiteral("0,00");
        Forca(q, "VLRDES_TOT", 0);
        Forca(q, "REPASE", QStringLiteral("F"));
    }
    // Comes last in every branch, because VLRICM has to follow the base and rate the branch has
    // just left in the row.
    CalculaICMSItem();
}

bool TRegrasItemCompra::ObtemRepasseFornecedorProduto()
{
    if (!Conexao)
        return false;
    TZQuery q(Conexao);
    TSqlAdd s(q);
    s.AdicionaLinha(QStringLiteral("SELECT REPASE FROM ZV_PXF"));
    ChaveProdutoFornecedor(s, Itens, FilialFornecedor, CodigoFornecedor);
    q.Open();
    // An item without a supplier-product row counts as having no transfer.
    return !q.IsEmpty() && q.FieldByName(N("REPASE")).AsBoolean();
}

void TRegrasItemCompra::LePercentualRepasse(const QString& uf)
{
    // Without a connection the percentage read earlier stays; a state not found in TD_EST sets it
    // to 0.
    if (!Conexao)
        return;
    TZQuery q(Conexao);
    TSqlAdd s(q);
    s.AdicionaLinhaValor(QStringLiteral("SELECT ESTADO, COALESCE(PERREP, 0) AS PERREP FROM TD_EST WHERE ESTADO = :ESTADO"),
                         QStringLiteral("ESTADO"), uf);
    q.Open();
    PercentualRepasse = q.IsEmpty() ? 0 : q.FieldByName(N("PERREP")).AsFloat();
}

// With rateia it returns the item's share of a header amount; without, it scales the item's own
// value so that it carries its part of freight and discount. For VLRLIQ 1050 with 50 of freight
// and nothing else, e is 1000 and n is 1050: an item of 200 takes 50 * 200 / 1000 = 10 of the
// freight, or becomes 1050 * 200 / 1000 = 210.
double TRegrasItemCompra::RateiaValorItem(TZQuery* itens, bool rateia, double valor)
{
    // A value of zero or less is scaled to 0, while an apportioned amount may be negative.
    if (!Positivo(valor) && !rateia)
        return 0;
    // A vehicle sale recognised by VendaVeiculoConsumidorFinal leaves SUBSTT inside the net value
    // instead of taking it out.
    const double s = VendaVeiculoConsumidorFinal() ? 0 : Cab("SUBSTT");
    const double liq = Cab("VLRLIQ"), fcp = Cab("FCP_ST"), ipi = Cab("VLRIPI"), bon = Cab("VLRBON");
    const double e = liq - s - fcp - Cab("VLRFRE") - Cab("DESCON") - ipi + bon;
    double r;
    if (rateia && !Zero(e))
        r = valor * Val(itens, "VLRITE") / e;
    else {
        const double n = liq - s - fcp - ipi + bon;
        // A header whose net value is 0 gives 0 here, before the division by e; the rateia case
        // with a zero e also arrives at this test.
        if (A4(e * n) == 0)
            return 0;
        r = n * valor / e;
    }
    return A2(r);
}

// All three tags must be in the note's XML, matched as literal text, so a tag written with inner
// blanks is not found.
bool TRegrasItemCompra::VendaVeiculoConsumidorFinal() const
{
    if (!Cabecalho || !Cabecalho->Active())
        return false;
    QString xml = Txt(Cabecalho, "XMLNFE");
    // For a purchase being entered from an NFe on PostgreSQL, the loaded XML lines are used in
    // place of the header column.
    if (PostgreSQL && Inclusao && !LinhasXML.isEmpty() && CompraDeNFe)
        xml = LinhasXML.join(CRLF);
    return !xml.trimmed().isEmpty() && xml.contains(QLatin1String("<indFinal>1</indFinal>"))
        && xml.contains(QLatin1String("<veicProd>")) && xml.contains(QLatin1String("<tpOp>2</tpOp>"));
}

// ---------------------------------------------------------------- ICMS setters

void TRegrasItemCompra::DefineBaseICMS(TZQuery* ds, bool ambas, bool recalcula, double valor)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    DefinePar(ds, "BASICMDIF", "BASICM", ambas, valor);
    // A note imported by a branch that takes no credit keeps its PIS/COFINS figures. Callers pass
    // recalcula as false when a later setter starts the same calculation.
    if (recalcula && (CreditaPISCOFINS || !CompraDeNFe))
        CalculaPISCOFINS(ds);
}

// Writes the rate alone; VLRICM stays as it was until CalculaICMSItem or AplicaReducaoBaseICMS
// runs.
void TRegrasItemCompra::DefineAliquotaICMS(TZQuery* ds, bool ambas, double valor) { DefinePar(ds, "ICMITEDIF", "ICMITE", ambas, valor); }

void TRegrasItemCompra::DefineReducaoICMS(TZQuery* ds, bool ambas, double valor)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    Edita(ds);
    Forca(ds, "REDITEDIF", valor);
    if (ambas)
        Forca(ds, "REDITE", valor);
    // Each view's lock follows its own code: under 60 the reduction cannot be typed, and any other
    // code opens the column again.
    Trava(ds, "REDITE", Txt(ds, "CODCST") == QLatin1String("60"));
    Trava(ds, "REDITEDIF", Txt(ds, "CODCSTDIF") == QLatin1String("60"));
}

void TRegrasItemCompra::DefineValorICMS(TZQuery* ds, bool ambas, double valor)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    DefinePar(ds, "VLRICMDIF", "VLRICM", ambas, valor);
    // PIS/COFINS follow a change of ICMS because with PISSemICMS the tax is taken out of their
    // base. For an NFe purchase this setter leaves them alone.
    if (!CompraDeNFe)
        CalculaPISCOFINS(ds);
}

void TRegrasItemCompra::DefineIsentasICMS(TZQuery* ds, bool ambas, double valor) { DefinePar(ds, "ISEICMDIF", "ISEICM", ambas, valor); }
void TRegrasItemCompra::DefineOutrasICMS(TZQuery* ds, bool ambas, double valor) { DefinePar(ds, "OUTICMDIF", "OUTICM", ambas, valor); }
void TRegrasItemCompra::DefineAliquotaICMSVenda(TZQuery* ds, bool ambas, double valor) { DefinePar(ds, "ICMVENDIF", "ICMVEN", ambas, valor); }
void TRegrasItemCompra::DefineBaseST(TZQuery* ds, bool ambas, double valor) { DefinePar(ds, "BASSUBDIF", "BASSUB", ambas, valor); }
void TRegrasItemCompra::DefineValorST(TZQuery* ds, bool ambas, double valor) { DefinePar(ds, "VLR_STDIF", "VLR_ST", ambas, valor); }
void TRegrasItemCompra::DefineReducaoST(TZQuery* ds, bool ambas, double valor) { DefinePar(ds, "RED_STDIF", "RED_ST", ambas, valor); }

// ---------------------------------------------------------------- ICMS

bool TRegrasItemCompra::TipoICMSDoCST(const QString& cst, QString& icmtip, QString& desdom)
{
    // CST and the three-digit CSOSN codes share this table. Blank or non-numeric text arrives as
    // -1 or -2, returns false and leaves both outputs untouched.
    switch (Numero(cst, -1)) {
    case 0: case 20: case 51: case 101: case 102:
        icmtip = QStringLiteral("0"), desdom = QStringLiteral("Tributado");
        return true;
    case 10: case 30: case 60: case 70: case 201: case 202: case 203: case 500:
        icmtip = QStringLiteral("3"), desdom = QStringLiteral("Substituído");
        return true;
    case 40: case 103: case 300:
        icmtip = QStringLiteral("2"), desdom = QStringLiteral("Isento");
        return true;
    case 41: case 50: case 90: case 400: case 900:
        icmtip = QStringLiteral("1"), desdom = QStringLiteral("Não Tributado");
        return true;
    default:
        return false;
    }
}

// Sets one code for both views and classifies the item from it. A taxed code rebuilds the base
// from VLRMOV if recalcula is set and clears the exempt and other amounts; the amounts of the
// remaining codes are left to AplicaSituacaoICMS.
void TRegrasItemCompra::AlteraCST(TZQuery* ds, bool recalcula, const QString& cst)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    Edita(ds);
    // Forca could write through these locks; opening them leaves the code and the retention flag
    // free for typing afterwards.
    Trava(ds, "CODCST", false);
    Trava(ds, "RETSUB", false);
    Forca(ds, "CODCST", cst);
    Forca(ds, "CODCSTDIF", cst);
    // Cleared first so that an unknown code leaves no description behind. The test for "Tributado"
    // below reads this column and must not see the previous code's text.
    Forca(ds, "DESDOM", QVariant());
    Forca(ds, "RETSUB", QStringLiteral("F"));
    QString icmtip, desdom;
    if (!cst.trimmed().isEmpty() && TipoICMSDoCST(cst, icmtip, desdom)) {
        Forca(ds, "ICMTIP", icmtip);
        Forca(ds, "DESDOM", desdom);
    }
    if (Txt(ds, "DESDOM") == QLatin1String("Tributado")) {
        if (recalcula)
            DefineBaseICMS(ds, true, true, RateiaValorItem(ds, false, Val(ds, "VLRMOV")));
        DefineIsentasICMS(ds, true, 0);
        DefineOutrasICMS(ds, true, 0);
    }
}

// Redistributes the item's value between base, exempt and other amounts according to the company's
// code, for both views. Codes outside the two groups, 90 for instance, keep their amounts and only
// have one of them remembered in OLDISEICM or OLDOUTICM.
void TRegrasItemCompra::AplicaSituacaoICMS(TZQuery* ds, bool doComboTipo)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const TSemControles semControles(ds);
    Edita(ds);
    Trava(ds, "ICMTIP", false);
    Trava(ds, "DESDOM", false);
    // The type chosen in the combo replaces the one derived from the code, and only for the item
    // set itself.
    if (doComboTipo && ds == Itens && Dominio && Dominio->Active() && !Dominio->IsEmpty()) {
        Forca(ds, "ICMTIP", Dominio->FieldByName(N("CODCHR")).Value());
        Forca(ds, "DESDOM", Dominio->FieldByName(N("DESDOM")).Value());
    }
    const int c = Numero(Txt(ds, "CODCSTDIF"), -1);
    const double mov = Val(ds, "VLRMOV");
    if (c == 0 || c == 10 || c == 20 || c == 51 || c == 70) {
        DefineOutrasICMS(ds, true, 0);
        // Stays 0, and repase null, without a connection or a supplier-product row: the item then
        // gets no default reduction and, where the transfer is shown, the mark "F".
        double ultbas = 0;
        QVariant repase;
        if (Conexao) {
            TZQuery p(Conexao);
            TSqlAdd s(p);
            s.AdicionaLinha(QStringLiteral("SELECT ULTBAS, REPASE FROM ZV_PXF"));
            ChaveProdutoFornecedor(s, ds, FilialFornecedor, CodigoFornecedor);
            p.Open();
            if (!p.IsEmpty()) {
                ultbas = p.FieldByName(N("ULTBAS")).AsFloat();
                repase = p.FieldByName(N("REPASE")).Value();
            }
        }
        // A supplier under the Simples regime gets no ICMS: reduction, value and rate go to 0
        // here, the base below. For other suppliers ULTBAS fills a reduction only when the item
        // has none.
        if (FornecedorSimples) {
            DefineReducaoICMS(ds, true, 0);
            DefineValorICMS(ds, true, 0);
            DefineAliquotaICMS(ds, true, 0);
        } else if (Zero(Val(ds, "REDITE")))
            DefineReducaoICMS(ds, true, ultbas);
        Forca(ds, "REPASE_PXF", repase);
        if (MostraRepasse)
            Forca(ds, "REPASE", repase.toString().trimmed() == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("F"));
        // Runs after OUTICM was cleared above; here the whole VLRMOV goes into it, since no part
        // of it is taxed.
        if (FornecedorSimples) {
            DefineBaseICMS(ds, true, true, 0);
            DefineOutrasICMS(ds, true, mov);
        }
        AplicaReducaoBaseICMS(ds);
    } else if (c == 30 || c == 40 || c == 41 || c == 50 || c == 60) {
        // Under code 60 the whole VLRMOV goes to the other amount, under 30, 40, 41 and 50 to the
        // exempt one. A 60 item of 500 thus ends with OUTICM 500 and ISEICM 0.
        DefineIsentasICMS(ds, true, c == 60 ? 0 : mov);
        DefineOutrasICMS(ds, true, c == 60 ? mov : 0);
        // No PIS/COFINS pass here, because DefineValorICMS on the next line runs one unless the
        // purchase came from an NFe.
        DefineBaseICMS(ds, true, false, 0);
        DefineValorICMS(ds, true, 0);
        DefineAliquotaICMS(ds, true, 0);
        DefineReducaoICMS(ds, true, 0);
    }
    const QString tipo = Txt(ds, "ICMTIP");
    if (tipo == QLatin1String("1") || tipo == QLatin1String("2") || tipo == QLatin1String("4"))
        Forca(ds, "OLDISEICM", Val(ds, "ISEICM"));
    else
        Forca(ds, "OLDOUTICM", Val(ds, "OUTICM"));
}

bool TRegrasItemCompra::AjustaVisao(TZQuery*, bool empresa) { return empresa || !VisaoFornecedorTravada; }

// Recomputes VLRICM from rate and base in each view that may be changed. For a Simples supplier it
// clears base, value, rate and reduction and puts VLRMOV into the other amount.
void TRegrasItemCompra::CalculaICMSItem()
{
    TZQuery* q = Itens;
    if (!q || !q->Active() || q->IsEmpty())
        return;
    const TSemControles semControles(q);
    // The exempt and other amounts of an exempt, untaxed or ST-before item are its whole
    // value (AplicaSituacaoICMS) on a base of zero: they stay.
    const int cst = Numero(Txt(q, "CODCSTDIF"), -1);
    const bool valorSemBase = cst == 30 || cst == 40 || cst == 41 || cst == 50 || cst == 60;
    for (bool empresa : {true, false}) {
        if (!AjustaVisao(q, empresa))
            continue;
        auto v = [&](const char* c) { return ValVisao(q, c, empresa); };
        if (FornecedorSimples) {
            // This and the setters below write both views at once, whichever view the loop is on;
            // only OUTICM goes view by view.
            DefineBaseICMS(q, true, false, 0);
            EscreveVisao(q, QStringLiteral("OUTICM"), empresa, Val(q, "VLRMOV"));
            DefineIsentasICMS(q, true, 0);
            DefineValorICMS(q, true, 0);
            DefineAliquotaICMS(q, true, 0);
            DefineReducaoICMS(q, true, 0);
        } else {
            // A rate of 18 on a base of 1000 gives 180.00.
            EscreveVisao(q, QStringLiteral("VLRICM"), empresa, A2(v("ICMITE") * v("BASICM") / 100));
            if (Zero(v("BASICM")) && !valorSemBase) {
                EscreveVisao(q, QStringLiteral("OUTICM"), empresa, 0.0);
                EscreveVisao(q, QStringLiteral("ISEICM"), empresa, 0.0);
            }
        }
    }
}

// Checks whether the base already has the reduction in it and asks when the figures do not tell.
// Code 60 is left out, and a view without a positive reduction and base only has VLRICM
// recomputed.
void TRegrasItemCompra::AplicaReducaoBaseICMS(TZQuery* ds)
{
    if (!ds || !ds->Active() || ds->IsEmpty() || Txt(ds, "CODCSTDIF") == QLatin1String("60"))
        return;
    Edita(ds);
    for (bool empresa : {true, false}) {
        if (!AjustaVisao(ds, empresa))
            continue;
        auto v = [&](const char* c) { return ValVisao(ds, c, empresa); };
        if (Positivo(v("REDITE")) && Positivo(v("BASICM"))) {
            // An item whose movement value is still empty takes VLRITE, and its base is rebuilt
            // from that before the figures below are read.
            if (Zero(Val(ds, "VLRMOV"))) {
                Forca(ds, "VLRMOV", Val(ds, "VLRITE"));
                DefineBaseICMS(ds, true, true, RateiaValorItem(ds, false, Val(ds, "VLRMOV")));
            }
            const double red = v("REDITE"), base = v("BASICM"), ise = v("ISEICM");
            // Base 600 with 400 exempt and a reduction of 40 gives t = 1000, e = 400 and r = 600,
            // equal to the base, so nothing is asked. Base 1000 with nothing exempt gives r = 600,
            // and the user chooses between 1000 and 600.
            const double t = base + ise + v("OUTICM");
            const double e = A2(red / 100 * t);
            const double r = A2(base - (e - ise));
            const double a = A2(base);
            int resposta = idYes;
            if (r != a)
                resposta = PerguntaComBotoes(QStringLiteral("Escolha a Base de ICMS para o cálculo"),
                                             QStringLiteral("Escolha a Base de ICMS para o cálculo"), Valor2(a), Valor2(r));
            if (resposta == idYes) {
                // The base is kept as already reduced, and the exempt part is grossed up from it:
                // 1000 / 0.6 = 1666.67, of which 40% is 666.67.
                EscreveVisao(ds, QStringLiteral("BASICM"), empresa, a);
                // A reduction of the whole base leaves nothing to gross up: the reduced part
                // is then the exempt amount.
                const double resto = 1 - red / 100;
                EscreveVisao(ds, QStringLiteral("ISEICM"), empresa, Zero(resto) ? e : red / 100 * A2(a / resto));
            } else {
                // The other answer applies the reduction now: base 600 and 400 exempt in the same
                // example.
                EscreveVisao(ds, QStringLiteral("BASICM"), empresa, base - (e - ise));
                EscreveVisao(ds, QStringLiteral("ISEICM"), empresa, e);
            }
        }
        // Reads the base back from the row, so it uses the one just written. In a locked supplier
        // column that is still the old base.
        EscreveVisao(ds, QStringLiteral("VLRICM"), empresa, A2(v("ICMITE") * v("BASICM") / 100));
    }
}

// The ICMS type can be chosen only under code 90; with other codes it follows from the code.
bool TRegrasItemCompra::TipoICMSSomenteLeitura() const { return Txt(Itens, "CODCST") != QLatin1String("90"); }

void TRegrasItemCompra::TipoICMSEscolhido()
{
    TZQuery* q = Itens;
    if (!q || !q->Active() || q->IsEmpty() || TipoICMSSomenteLeitura())
        return;
    // Both amounts are saved before AplicaSituacaoICMS, and the one belonging to the chosen type
    // is then put back: ISEICM for types 1, 2 and 4, OUTICM for 0 and 3.
    Forca(q, "OLDOUTICM", Val(q, "OUTICM"));
    Forca(q, "OLDISEICM", Val(q, "ISEICM"));
    AplicaSituacaoICMS(q, true);
    const QString tipo = Txt(q, "ICMTIP");
    if (tipo == QLatin1String("1") || tipo == QLatin1String("2") || tipo == QLatin1String("4"))
        Forca(q, "ISEICM", Val(q, "OLDISEICM"));
    else if (tipo == QLatin1String("0") || tipo == QLatin1String("3"))
        Forca(q, "OUTICM", Val(q, "OLDOUTICM"));
}

void TRegrasItemCompra::TipoICMSSaida(const QString& texto)
{
    // Leaving the field blank stores a null type instead of keeping the previous one.
    if (texto.trimmed().isEmpty() && Itens && Itens->Active() && !Itens->IsEmpty())
        Forca(Itens, "ICMTIP", QVariant());
}

void TRegrasItemCompra::DefineOrigem(const QVariant& codint, const QVariant& desori)
{
    TZQuery* q = Itens;
    if (!q || !q->Active() || q->IsEmpty())
        return;
    Edita(q);
    Forca(q, "CODORI", codint);
    Forca(q, "DESORI", desori);
    const QString o = Txt(q, "CODORI");
    // CODFCI can be typed only for origins 3, 5 and 8; any other origin, a blank one included,
    // locks it.
    Trava(q, "CODFCI", !(o == QLatin1String("3") || o == QLatin1String("5") || o == QLatin1String("8")));
}

int TRegrasItemCompra::AtualizaImpostosFornecedorProduto()
{
    if (!Conexao || !Itens)
        return 0;
    const double mov = Zero(Val(Itens, "VLRMOV")) ? 1 : Val(Itens, "VLRMOV");
    // BASICMDIF 600 on a VLRMOV of 1000 is stored as 60. A VLRMOV of zero counts as 1 so that the
    // division holds.
    const double base = Val(Itens, "BASICMDIF") * 100 / mov;
    TZQuery q(Conexao);
    TSqlAdd s(q);
    s.AdicionaLinhaValores(QStringLiteral("UPDATE ZV_PXF SET PERIPI = :PERIPI, PERICM = :PERICM"),
                           {{QStringLiteral("PERIPI"), Nulo(Itens, "IPIITE") ? 0.0 : Val(Itens, "IPIITE")},
                            {QStringLiteral("PERICM"), Val(Itens, "ICMITEDIF")}});
    // BASICM holds the base as a percentage of the item value, NUMERIC(7,4): a base far above
    // the value (or a value of zero, counted as 1) gives a percentage the column cannot hold,
    // and the item save must not fail on it, so the stored percentage is then kept.
    if (std::abs(A4(base)) < 1000)
        s.AdicionaLinhaValor(QStringLiteral("     , BASICM = :BASICM"), QStringLiteral("BASICM"), base);
    // Comes last because it opens the WHERE clause: the optional BASICM column has to be in the
    // SET list by then.
    ChaveProdutoFornecedor(s, Itens, FilialFornecedor, CodigoFornecedor);
    // Queued with the save's other writes when it runs inside a batch of them (then -1).
    return q.ExecSQLLote();
}

// ---------------------------------------------------------------- IPI, PIS and COFINS

QStringList TRegrasItemCompra::ColunasPISCOFINS()
{
    return {QStringLiteral("BASPIS"), QStringLiteral("BASCOF"), QStringLiteral("PERPIS"),
            QStringLiteral("PERCOF"), QStringLiteral("VLRPIS"), QStringLiteral("VLRCOF"),
            QStringLiteral("SITPIS"), QStringLiteral("SITCOF"), QStringLiteral("NATBCC")};
}

void TRegrasItemCompra::ConfiguraPISCOFINSFilial(bool copiaCabecalho)
{
    if (!Conexao)
        return;
    TZQuery q(Conexao);
    TSqlAdd s(q);
    // Any REGTRI other than 'S', a null one included, counts as taking the credit. A branch that
    // is not found does not, as the test below also needs a row.
    s.AdicionaLinha(QStringLiteral("SELECT CAST(CASE WHEN DFIL.REGTRI = 'S' THEN 'F' ELSE 'T' END AS VARCHAR(1)) AS USAPIS,"));
    s.AdicionaLinha(QStringLiteral("       DFIL.COMCOF, DFIL.COMPIS, DFIL.TIPLUC"));
    s.AdicionaLinhaValor(QStringLiteral("  FROM TD_FIL DFIL WHERE DFIL.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), Filial);
    q.Open();
    CreditaPISCOFINS = !q.IsEmpty() && q.FieldByName(N("USAPIS")).AsString() == QLatin1String("T");
    LucroPresumido = !q.IsEmpty() && q.FieldByName(N("TIPLUC")).AsString().trimmed() == QLatin1String("P");
    if (!copiaCabecalho)
        return;
    // These header rates are the defaults CalculaPISCOFINS uses for items without a rate; an
    // unknown branch sets them to 0.
    DefineCab("COMCOF", q.IsEmpty() ? 0.0 : q.FieldByName(N("COMCOF")).AsFloat());
    DefineCab("COMPIS", q.IsEmpty() ? 0.0 : q.FieldByName(N("COMPIS")).AsFloat());
}

// Keeps IPI rate and value in step, taking the column in campo as the one just changed: a changed
// rate gives the value, a changed value gives the rate. ICMS and PIS/COFINS are refreshed
// afterwards; an item with neither rate nor value goes straight to PIS/COFINS.
void TRegrasItemCompra::CalculaIPIItem(const QString& campo)
{
    TZQuery* q = Itens;
    if (!q || !q->Active() || q->IsEmpty())
        return;
    const TSemControles semControles(q);
    Edita(q);
    if (!CompraNova)
        for (const char* c : {"VLRIPI_ITEM", "IPIITE", "VLRIPI", "IPIFRE", "ICO_VLRFRE"})
            Trava(q, c, false);
    const double des = Cab("DESCON");
    const double d = !CompraDeNFe && Positivo(des) ? RateiaValorItem(q, true, des) : 0;
    // The IPI base is the item plus its shares of freight and OUTTAX. An item of 200 with a
    // freight share of 10 has a base of 210, and a rate of 10 gives 21.00.
    const double base = Val(q, "VLRITE") + RateiaValorItem(q, true, Cab("VLRFRE")) + RateiaValorItem(q, true, Cab("OUTTAX")) + d;
    if (Nulo(q, "VLRIPI_ITEM"))
        Forca(q, "VLRIPI_ITEM", 0);
    if (Nulo(q, "IPIITE"))
        Forca(q, "IPIITE", 0);
    // Adapted like the names it is compared with; the raw column name might not match on every
    // database.
    const QString mudou = AjustaNomeBanco(campo);
    const double aliq = Val(q, "IPIITE"), valor = Val(q, "VLRIPI_ITEM");
    if (Zero(aliq) && Zero(valor)) {
        for (const char* c : {"IPIITE", "VLRIPI_ITEM", "VLRIPI", "IPIFRE"})
            Forca(q, c, 0);
    } else {
        if (mudou == N("IPIITE") || (mudou == N("ICO_VLRFRE") && !Zero(Val(q, "ICO_VLRFRE")))) {
            const double ipi = A2(aliq / 100 * base);
            Forca(q, "VLRIPI", ipi);
            Forca(q, "VLRIPI_ITEM", ipi);
            Forca(q, "IPIFRE", 0);
        } else {
            const double u = A2(aliq / 100 * base);
            // With ICO_VLRFRE filled, a typed value at or above what the rate yields does not
            // change the rate: VLRIPI gets the computed part and VLRIPI_ITEM keeps the typed
            // figure.
            if (!Zero(aliq) && u <= A2(valor) && !Zero(Val(q, "ICO_VLRFRE"))) {
                Forca(q, "VLRIPI", u);
                Forca(q, "IPIFRE", 0);
            } else {
                Forca(q, "ICO_VLRFRE", 0);
                // The rate implied by the typed value: 21 on a base of 210 gives 10.00. A base of
                // zero gives rate 0 instead of a division by zero.
                Forca(q, "IPIITE", Zero(base) ? 0 : A2(valor * 100 / base));
                Forca(q, "VLRIPI", valor);
                Forca(q, "IPIFRE", 0);
            }
        }
        if (ArredondaValor(Val(q, "VLRIPI"), 0) < 0)
            Forca(q, "VLRIPI", 0);
        if (ArredondaValor(Val(q, "IPIFRE"), 0) < 0)
            Forca(q, "IPIFRE", 0);
        AplicaSituacaoICMS(q, false);
    }
    if (!CompraNova)
        for (const char* c : {"VLRIPI", "IPIFRE", "ICO_VLRFRE"})
            Trava(q, c, true);
    // Last because the PIS/COFINS base contains VLRIPI_ITEM.
    CalculaPISCOFINS(q);
}

// Sets base, rate and value of both taxes. A branch without credit gets zeros and situation 98.
// Otherwise the header must have positive VLRNOT and VLRLIQ and the item at least one situation;
// failing that, all six amounts are zeroed.
void TRegrasItemCompra::CalculaPISCOFINS(TZQuery* ds)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    Edita(ds);
    for (const char* c : {"BASPIS", "PERPIS", "VLRPIS", "BASCOF", "PERCOF", "VLRCOF"})
        Trava(ds, c, false);
    auto zera = [&](std::initializer_list<const char*> cols) {
        for (const char* c : cols)
            Forca(ds, c, 0);
    };
    if (!CreditaPISCOFINS) {
        zera({"BASPIS", "BASCOF", "PERPIS", "PERCOF", "VLRPIS", "VLRCOF"});
        Forca(ds, "SITPIS", QStringLiteral("98"));
        Forca(ds, "SITCOF", QStringLiteral("98"));
        Forca(ds, "NATBCC", QVariant());
    } else if (Positivo(Cab("VLRNOT")) && Positivo(Cab("VLRLIQ")) && (!Nulo(ds, "SITPIS") || !Nulo(ds, "SITCOF"))) {
        // With 20 of IPI, a scaled item value of 1000 and 180 of ICMS, the base is 1020, or 840
        // when PISSemICMS takes the ICMS out.
        double p = Val(ds, "VLRIPI_ITEM") + RateiaValorItem(ds, false, Val(ds, "VLRMOV"));
        if (PISSemICMS)
            p -= Val(ds, "VLRICMDIF");
        struct TImposto {
            const char *sit, *per, *bas, *vlr, *cab;
        };
        for (const TImposto& t : {TImposto{"SITCOF", "PERCOF", "BASCOF", "VLRCOF", "COMCOF"},
                                  TImposto{"SITPIS", "PERPIS", "BASPIS", "VLRPIS", "COMPIS"}}) {
            // The two taxes are independent: a missing situation zeroes its own three columns and
            // the other tax is still calculated.
            if (Nulo(ds, t.sit)) {
                zera({t.per, t.bas, t.vlr});
                continue;
            }
            const int sit = Numero(Txt(ds, t.sit), -1);
            const bool aliquotaZero = (sit >= 70 && sit <= 75) || sit == 98;
            if (aliquotaZero)
                zera({t.per, t.bas, t.vlr});
            else {
                // A rate of zero is filled from the header, so an item under a taxable situation
                // keeps 0 only when the header's rate is 0 too. COMCOF 7.6 on a base of 840 gives
                // 63.84.
                if (Zero(Val(ds, t.per)))
                    Forca(ds, t.per, Cab(t.cab));
                Forca(ds, t.bas, p);
                // A zero rate gives a zero value, also on a positive base.
                Forca(ds, t.vlr, Val(ds, t.per) / 100 * p);
            }
            // Situations 70 to 75 and 98 lock rate and value so that no amount can be typed under
            // them; any other situation opens both.
            Trava(ds, t.per, aliquotaZero);
            Trava(ds, t.vlr, aliquotaZero);
        }
    } else
        zera({"BASPIS", "BASCOF", "PERPIS", "PERCOF", "VLRPIS", "VLRCOF"});
    // The bases are derived figures and end locked on every path past the guard above.
    Trava(ds, "BASPIS", true);
    Trava(ds, "BASCOF", true);
}

void TRegrasItemCompra::DefineBaseISS(TZQuery* ds, bool recalcula, double valor)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // BASISS has no company and supplier pair, so this setter writes a single column.
    Forca(ds, "BASISS", valor);
    if (recalcula)
        CalculaPISCOFINS(ds);
}

// ---------------------------------------------------------------- tax substitution

double TRegrasItemCompra::ObtemMVAProduto()
{
    if (!Conexao || !Itens)
        return 0;
    TZQuery q(Conexao);
    TSqlAdd s(q);
    s.AdicionaLinha(QStringLiteral("SELECT IUF.MVAVEN, IUF.MVAC04, IUF.MVAC07, IUF.MVAC12 FROM ZV_IUF IUF"));
    s.AdicionaLinhaValores(QStringLiteral(" WHERE IUF.FILMAT = :FILMAT AND IUF.CODMAT = :CODMAT AND IUF.ESTADO = :ESTADO"),
                           {{QStringLiteral("FILMAT"), Txt(Itens, "FILMAT")},
                            {QStringLiteral("CODMAT"), Itens->FieldByName(N("CODMAT")).AsString()},
                            {QStringLiteral("ESTADO"), UFFilial}});
    // The margin depends on the special regime of one branch: FILCMP of ZV_CFG, or the lowest
    // CODLOJ of ZV_IDF when FILCMP is null.
    s.AdicionaLinha(QStringLiteral("   AND IUF.REGESP = (SELECT FIL.REGESP FROM TD_FIL FIL"));
    s.AdicionaLinha(QStringLiteral("                      WHERE FIL.CODFIL = COALESCE((SELECT MAX(CFG.FILCMP) FROM ZV_CFG CFG),"));
    s.AdicionaLinha(QStringLiteral("                                                  (SELECT MIN(IDF.CODLOJ) FROM ZV_IDF IDF)))"));
    q.Open();
    if (q.IsEmpty())
        return 0;
    double mva = 0;
    // A note from another state uses the margin column of its ICMS rate, 4, 7 or 12. A rate of 18
    // has no such column and falls to MVAVEN, as does a margin stored as zero.
    if (UFFilial.trimmed() != Txt(Cabecalho, "UFNOTA")) {
        const double icm = A2(Val(Itens, "ICMITE"));
        const char* coluna = icm == 4 ? "MVAC04" : icm == 7 ? "MVAC07" : icm == 12 ? "MVAC12" : nullptr;
        if (coluna)
            mva = q.FieldByName(N(coluna)).AsFloat();
    }
    if (Zero(mva))
        mva = q.FieldByName(N("MVAVEN")).AsFloat();
    return mva;
}

// Recalculates the ST of a new purchase in steps: check every item for margin and sale rate, fill
// in the margins, compute each view, then absorb a one-cent difference to the header. One
// incomplete item stops the whole calculation before any ST is written.
void TRegrasItemCompra::RecalculaSubstituicao(bool totais, bool ajusta, bool pergunta, bool buscaMVA)
{
    if (!CompraNova || !Itens || !Itens->Active())
        return;
    // The supplier's view is calculated only if the user agrees here; called without pergunta, the
    // method does the company's view alone.
    bool fornecedor = false;
    if (pergunta && !VisaoFornecedorTravada)
        fornecedor = MostraMensagem(QStringLiteral("Além de calcular a visão da empresa, deseja realizar o cálculo na visão do Fornecedor?"),
                                    QStringLiteral("Aviso"), 3)
            == idYes;
    TPosicao posItens(Itens), posServicos(Servicos);
    TZQuery* q = Itens;
    auto verificaMVA = [&] {
        // A margin already in the item wins over the registered one; the table is read only for an
        // empty margin and only with buscaMVA.
        if (buscaMVA && Zero(Val(q, "MVACOMDIF"))) {
            const double mva = ObtemMVAProduto();
            Forca(q, "MVACOMDIF", mva);
            if (fornecedor)
                EscreveVisao(q, QStringLiteral("MVACOM"), false, mva);
        }
    };
    auto codigosEmpresa = [&] {
        const QString c = Txt(q, "CODCSTDIF");
        return c == QLatin1String("10") || c == QLatin1String("70") || c == QLatin1String("201") || c == QLatin1String("202");
    };

    QString semMVA, semAliquota;
    Percorre(q, [&] {
        if (!codigosEmpresa())
            return;
        verificaMVA();
        const QString linha = QStringLiteral("Produto nº: ") + Txt(q, "NUMITE") + QStringLiteral(" - ") + Txt(q, "DESMAT") + CRLF;
        // The fraction is dropped before the test, so a sale rate below 1 is reported as missing.
        if (Nulo(q, "ICMVENDIF") || static_cast<qint64>(Val(q, "ICMVENDIF")) == 0)
            semAliquota += linha;
        // Either a pauta or a margin is enough; an item goes on the list when it has neither.
        if (!((!Nulo(q, "PAUTAF") && !Zero(Val(q, "PAUTAF"))) || (!Nulo(q, "MVACOMDIF") && !Zero(Val(q, "MVACOMDIF")))))
            semMVA += linha;
    });
    QString mensagem;
    if (!semMVA.isEmpty())
        mensagem = QStringLiteral("Informar a alíquota interna em: Cadastro de Produtos -> Impostos -> Estaduais -> Alíquota do MVA:") + CRLF
            + semMVA + CRLF;
    if (!semAliquota.isEmpty())
        mensagem += QStringLiteral("Informar a alíquota \"% ICMS para venda\" em: Cadastro de Produtos -> Impostos -> Estaduais -> Alíquota do ICMS:")
            + CRLF + semAliquota;
    if (!mensagem.isEmpty()) {
        // Without pergunta the method gives up silently, and ST values and header stay as they
        // were.
        if (pergunta)
            MostraMensagem(mensagem, QStringLiteral("Aviso"), 1);
        return;
    }
    Percorre(q, [&] {
        if (!codigosEmpresa())
            return;
        verificaMVA();
        // The supplier's margin is replaced by the company's, so both views start from the same
        // one.
        if (fornecedor)
            EscreveVisao(q, QStringLiteral("MVACOM"), false, Val(q, "MVACOMDIF"));
    });

    for (bool empresa : {true, false}) {
        if (!empresa && (!fornecedor || VisaoFornecedorTravada))
            continue;
        auto v = [&](const char* c) { return ValVisao(q, c, empresa); };
        auto nulo = [&](const char* c) {
            TZField* f = Campo(q, ColunaVisao(c, empresa));
            return !f || f->IsNull();
        };
        // These totals do not depend on the view and are built once: services count towards
        // VLRNOT, but not towards VLRNOT_SUBSTT.
        if (empresa) {
            double st = 0, todos = 0;
            Percorre(q, [&] {
                todos += Val(q, "VLRITE");
                if (CodigoST(Txt(q, "CODCSTDIF")))
                    st += Val(q, "VLRITE");
            });
            Percorre(Servicos, [&] { todos += Val(Servicos, "VLRITE"); });
            DefineCab("VLRNOT_SUBSTT", st);
            DefineCab("VLRNOT", todos);
        }
        double somaJ = 0, somaK = 0;
        Percorre(q, [&] {
            // An item whose code has no ST to calculate keeps these zeros, which clear any ST left
            // over from an earlier code.
            double k = 0, j = 0;
            if (CalculaST(Txt(q, empresa ? "CODCSTDIF" : "CODCST"))) {
                const double b0 = RateiaValorItem(q, false, Val(q, "VLRMOV"));
                const double base = A2(Val(q, "VLRIPI_ITEM") + b0);
                if (!nulo("MVACOM") && Positivo(v("MVACOM"))) {
                    // The margin takes precedence, and the pauta is cleared so that an item does
                    // not carry both.
                    Forca(q, "PAUTAF", 0);
                    // A base of 1000 with a margin of 40 and no reduction gives 1400; 18% of that
                    // is 252, less 120 of own ICMS leaves an ST of 132.
                    k = (1 - v("RED_ST") / 100) * (v("MVACOM") / 100 + 1) * base;
                    j = v("ICMVEN") / 100 * k - v("VLRICM");
                } else if (!Nulo(q, "PAUTAF") && Positivo(Val(q, "PAUTAF"))) {
                    EscreveVisao(q, QStringLiteral("MVACOM"), empresa, 0.0);
                    DivisorQtdMov = EscolheReal(Positivo(Val(q, "QTDMOV")), Val(q, "QTDMOV"), 1);
                    // The pauta is a price per unit: 30 for 50 units gives a base of 1500, and 18%
                    // less 120 of own ICMS leaves 150.
                    k = Val(q, "PAUTAF") * DivisorQtdMov;
                    j = v("ICMVEN") * k / 100 - v("VLRICM");
                } else {
                    // Neither a margin nor a pauta: the item keeps the ST it has.
                    k = v("BASSUB");
                    j = v("VLR_ST");
                }
                // Own ICMS above the ST computed: no ST is due (a note never carries a
                // negative one).
                if (A2(j) < 0)
                    j = 0;
            }
            // Rounded item by item, so that the sum can be compared to the cent with the header's
            // total.
            somaJ += A2(j);
            somaK += A2(k);
            // Rows whose figures agree to the cent are not written, so they keep their stored
            // values.
            if (!(A2(j) == A2(v("VLR_ST")) && A2(k) == A2(v("BASSUB")))) {
                EscreveVisao(q, QStringLiteral("VLR_ST"), empresa, j);
                EscreveVisao(q, QStringLiteral("BASSUB"), empresa, k);
            }
            LimpaRetencaoItem(false);
        });
        if (ajusta) {
            const double dV = A2(somaJ - Cab("SUBSTT"));
            const double dB = A2(somaK - Cab("BASSUB"));
            // Compared in whole cents, because a difference of 0.01 is seldom exact in floating
            // point. Larger differences are left visible and not spread over the items.
            const bool centavoV = std::llround(std::fabs(dV) * 100) == 1;
            const bool centavoB = std::llround(std::fabs(dB) * 100) == 1;
            if (centavoV || centavoB) {
                q->First();
                // The correction goes to the first item with an ST code in the view being
                // calculated; if none is found nothing is corrected.
                while (!q->Eof() && !CodigoST(Txt(q, empresa ? "CODCSTDIF" : "CODCST")))
                    q->Next();
                if (!q->Eof()) {
                    // Computed 132.01 against a header of 132.00 gives dV = 0.01, which is taken
                    // off the item; the result is held at zero or above.
                    if (centavoV)
                        EscreveVisao(q, QStringLiteral("VLR_ST"), empresa, std::max(0.0, v("VLR_ST") - dV));
                    if (centavoB)
                        EscreveVisao(q, QStringLiteral("BASSUB"), empresa, v("BASSUB") - dB);
                    // This row was reached outside Percorre, so it has to be posted here.
                    if (q->State() == TZDataSetState::dsEdit)
                        q->Post();
                }
            }
        }
    }
    if (totais && SomaTotaisItens)
        SomaTotaisItens();
}

// An item carries either ST or retained ST. With retido, a positive ICO_VLRRET clears base and
// value of the ST; without, a positive VLR_ST clears the retained pair.
void TRegrasItemCompra::LimpaRetencaoItem(bool retido)
{
    TZQuery* q = Itens;
    if (retido) {
        if (Positivo(Val(q, "ICO_VLRRET"))) {
            DefineBaseST(q, true, 0);
            DefineValorST(q, true, 0);
        }
    } else if (Positivo(Val(q, "VLR_ST"))) {
        Forca(q, "ICO_BASRET", 0);
        Forca(q, "ICO_VLRRET", 0);
    }
}

// Calculates the retained ST of the items marked "T" in RETSUB. Run by the button it also sets
// each item's retained value and VLRRET; otherwise it refreshes only the bases and BASRET and
// leaves a typed VLRRET alone.
void TRegrasItemCompra::CalculaRetencaoST(bool porBotao)
{
    TZQuery* q = Itens;
    if (!q || !q->Active())
        return;
    // Runs before any amount is read, since the calculation takes freight, discount and other
    // header amounts into account.
    if (RateiaFrete)
        RateiaFrete();
    if (Cabecalho && Cabecalho->Active() && !Cabecalho->IsEmpty())
        Edita(Cabecalho);
    TPosicao pos(q);
    auto retem = [&] { return Txt(q, "RETSUB") == QLatin1String("T"); };

    QString semMVA, semAliquota, semICMS;
    // This first walk only collects what is missing; on a new purchase it also fills empty margins
    // in both views.
    Percorre(q, [&] {
        if (!retem())
            return;
        if (CompraNova && Zero(Val(q, "MVACOM"))) {
            const double mva = ObtemMVAProduto();
            Forca(q, "MVACOM", mva);
            Forca(q, "MVACOMDIF", mva);
        }
        const QString linha = QStringLiteral("- Item: ") + Txt(q, "NUMITE") + QStringLiteral(", ") + QStringLiteral("Referência: ")
            + Txt(q, "REFPRO") + QStringLiteral("\r");
        if (Zero(Val(q, "MVACOM")))
            semMVA += linha;
        if (Zero(Val(q, "ICMVEN")))
            semAliquota += linha;
        if (Zero(Val(q, "VLRICM")))
            semICMS += linha;
    });
    double somaBase = 0, somaValor = 0;
    QString semValor;
    // Anything missing stops the calculation, and only the first kind found is reported: margin,
    // then sale rate, then ICMS value. The sums stay 0 and go to the header as such.
    if (!semMVA.isEmpty() || !semAliquota.isEmpty() || !semICMS.isEmpty()) {
        const QString fim = CRLF + QStringLiteral("Cadastre em Principal -> Produtos -> Impostos -> Estaduais.");
        if (!semMVA.isEmpty())
            MostraMensagem(QStringLiteral("Não foi informado % MVA de Venda para os itens: ") + CRLF + semMVA + fim, QStringLiteral("Aviso"), 1);
        else if (!semAliquota.isEmpty())
            MostraMensagem(QStringLiteral("Não foi informado % ICMS para Venda para os itens: ") + CRLF + semAliquota + fim,
                           QStringLiteral("Aviso"), 1);
        else
            MostraMensagem(QStringLiteral("Não foi informado Valor de ICMS para os itens: ") + CRLF + semICMS + CRLF
                               + QStringLiteral("Inform o valor correto na guia de itens."),
                           QStringLiteral("Aviso"), 1);
    } else {
        Percorre(q, [&] {
            // An item not marked for retention loses any figures from an earlier run, so that rows
            // and header sum agree.
            if (!retem()) {
                Forca(q, "ICO_BASRET", 0);
                Forca(q, "ICO_VLRRET", 0);
                return;
            }
            const double v = A2(Val(q, "VLRMOV"));
            const double s = VendaVeiculoConsumidorFinal() ? 0 : Cab("SUBSTT");
            // The net value of the items, by which discount, freight and OUTTAX are shared out.
            // VLRLIQ 1050 with 50 of freight gives 1000, so an item of 200 bears 10.
            const double n = Cab("VLRLIQ") - Cab("DESCON") - Cab("VLRFRE") - Cab("OUTTAX") - s - Cab("FCP_ST") - Cab("VLRIPI");
            // A header without a net value of the items has nothing to share out.
            const double parte = Zero(n) ? 0 : (Cab("DESCON") + Cab("VLRFRE") + Cab("OUTTAX")) / n * v;
            const double base = v + A2(Val(q, "VLRIPI_ITEM") + parte);
            // Item 200 plus 10 of freight with a margin of 40 gives 294; a sale rate of 18 yields
            // 52.92, less 24 of own ICMS leaves 28.92 retained.
            const double k = (1 - Val(q, "RED_ST") / 100) * (Val(q, "MVACOM") / 100 + 1) * base;
            const double j = Val(q, "ICMVEN") / 100 * k - Val(q, "VLRICM");
            Forca(q, "ICO_BASRET", A2(k));
            somaBase += A2(k);
            if (porBotao) {
                if (Positivo(A2(Val(q, "VLRICM")))) {
                    Forca(q, "ICO_VLRRET", A2(j));
                    // Comes after the write of ICO_VLRRET, whose positive value makes the helper
                    // clear the item's ordinary ST.
                    LimpaRetencaoItem(true);
                    somaValor += A2(j);
                } else
                    semValor += QStringLiteral("- ") + Txt(q, "REFPRO") + QStringLiteral("\n\r");
            }
        });
    }
    // Written in both modes; after a failed check it sets BASRET to 0.
    DefineCab("BASRET", somaBase);
    if (!porBotao)
        return;
    // If an item could not be calculated, VLRRET is not replaced by the partial sum and the focus
    // goes to its field. Otherwise the sum is stored, a negative one as 0.
    if (!semValor.isEmpty()) {
        const QString lfcr = QStringLiteral("\n\r");
        MostraMensagem(QStringLiteral("Não foi possível calcular o valor retido porque não há Alíquota do ICMS para os seguintes itens: ")
                           + lfcr + semValor + lfcr + QStringLiteral("Informe o campo Alíquota do ICMS em:") + lfcr
                           + QStringLiteral("Principal -> Produtos -> Cadastro -> Produtos -> Impostos -> Estaduais"),
                       QStringLiteral("Aviso"), 1);
        if (FocaValorRetido)
            FocaValorRetido();
    } else
        DefineCab("VLRRET", A4(somaValor) < 0 ? 0 : somaValor);
}

// A typed retained value must lie between 0 and VLRTOT, both ends allowed; anything else is
// reported and set to 0. The bases are refreshed in either case.
void TRegrasItemCompra::VerificaValorRetido()
{
    const double ret = A4(Cab("VLRRET"));
    if (!(ret >= 0 && ret <= A4(Cab("VLRTOT")))) {
        MostraMensagem(QStringLiteral("Valor de Retenção Sub. Trib. não pode ser MENOR que zero e nem SUPERIOR ao Valor da Compra (")
                           + Curto(Cab("VLRTOT")) + QStringLiteral(")."),
                       QStringLiteral("Aviso"), 1);
        DefineCab("VLRRET", 0);
        if (FocaValorRetido)
            FocaValorRetido();
    }
    CalculaRetencaoST(false);
}

// Reads a rate from a column that may hold text: "12,5 %" gives 12.5 and null gives 0. Text of
// another form, such as "1.234,5", is left to the field's own conversion. The column name is used
// as passed, without AjustaNomeBanco.
double TaxaTabela(TZQuery* q, const char* campo)
{
    const TZField& f = q->FieldByName(QString::fromLatin1(campo));
    if (f.IsNull())
        return 0.0;
    static const QRegularExpression taxa(QStringLiteral("^\\s*([+-]?\\d+(?:[.,]\\d+)?)\\s*%?\\s*$"));
    const QRegularExpressionMatch m = taxa.match(f.AsString());
    if (m.hasMatch())
        return m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return f.AsFloat();
}
