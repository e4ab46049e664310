/*
 * Checks a purchase held in the register's datasets, from the header through the item rows to the
 * apportionments and referenced notes, and fills in or corrects some columns on the way. State
 * passes between the steps, so their order counts. LeVariacaoCusto sets what CustoReposicao needs
 * during the row pass; AjustaValorNota computes the total that RegrasCabecalho compares with the
 * typed one; PassaLinhas gathers the IPI sum and the item flags that Totais reads. The row pass
 * also builds the SELECT text that SqlResumoTributario can take as its source.
 */
#include "ZVUValidaCompra.h"

#include "ZVDCDCOM.h"
#include "ZVURegrasItemCompra.h"
#include "ZVUDataSet.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"

#include <QLocale>
#include <QSet>
#include <cmath>

const QString TValidacaoCompra::Separador = QStringLiteral("\n\r");
// Compared with CODFOR without trimming, so the leading blanks are part of the value.
const QString TValidacaoCompra::Placeholder = QStringLiteral("     0");

namespace {
QString N(const char* nome) { return QString::fromLatin1(nome); }
QString U(const char* texto) { return QString::fromUtf8(texto); }
// Returns a reference, so it is for columns that must exist; Txt, Nulo and Valor below accept a
// missing one.
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }
// A missing column reads as empty text, the same as an empty value.
QString Txt(TZQuery* q, const char* campo)
{
    TZField* f = q->FindField(N(campo));
    return f ? f->AsString() : QString();
}
// A missing column counts as null.
bool Nulo(TZQuery* q, const char* campo)
{
    TZField* f = q->FindField(N(campo));
    return !f || f->IsNull();
}
// A missing column counts as 0, so a rule of the form "greater than 0" is simply not met.
double Valor(TZQuery* q, const char* campo)
{
    TZField* f = q->FindField(N(campo));
    return f ? f->AsFloat() : 0;
}
// The value rounded to n places (ArredondaValor).
double R(TZQuery* q, const char* campo, int n) { return ArredondaValor(Valor(q, campo), n); }
// Blanks alone count as empty here, while a test with Txt(...).isEmpty() lets them pass as a
// value.
bool Vazio(TZQuery* q, const char* campo) { return Txt(q, campo).trimmed().isEmpty(); }

// Does nothing on a closed dataset or one that is only browsing, so it can be called at the end of
// any step.
void PostaSePendente(TZQuery* q)
{
    if (q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert))
        q->Post();
}
// The row being typed is posted; the empty row a grid keeps ready for the next item (being
// added, nothing typed in it, no reference) is dropped instead: it is no item.
void PostaOuDescartaVazia(TZQuery* q)
{
    // All conditions are needed: a new row with something typed, or with a reference, is posted
    // like any other.
    if (q->Active() && q->State() == TZDataSetState::dsInsert && !q->Modified() && Vazio(q, "REFPRO"))
        q->Cancel();
    else
        PostaSePendente(q);
}
// A row being inserted is left in that state, as calling Edit is only for a browsing dataset.
void EmEdicao(TZQuery* q)
{
    if (q->State() != TZDataSetState::dsEdit && q->State() != TZDataSetState::dsInsert)
        q->Edit();
}

// The controls of a dataset off while alive; back on, and the cursor back on its first row
// when asked, also after a failure.
class Controles {
public:
    // Without `primeira` the cursor is not touched at the end, and a caller that moved it restores
    // its own bookmark, as RegrasFatura does.
    explicit Controles(TZQuery* q, bool primeira = false) : m_q(q), m_primeira(primeira) { q->DisableControls(); }
    ~Controles()
    {
        // A failure of First is swallowed: it must not leave the destructor, and the controls have
        // to come back on in any case.
        try {
            if (m_primeira && m_q->Active())
                m_q->First();
        } catch (...) {
        }
        m_q->EnableControls();
    }
    // A copy would enable the controls twice for one disable.
    Controles(const Controles&) = delete;
    Controles& operator=(const Controles&) = delete;

private:
    TZQuery* m_q;
    bool m_primeira;
};

// Exact comparison, with no trimming and no change of case; callers trim first where it matters.
bool Um(const QString& v, std::initializer_list<const char*> lista)
{
    for (const char* s : lista)
        if (v == QLatin1String(s))
            return true;
    return false;
}

// Whether any row of the set has a reference (its REFPRO not blank).
bool TemReferencia(TZQuery* q)
{
    // Moves the cursor and leaves it on the row found, or at the end without one. A caller that
    // needs the position must restore it, as PassaLinhas does through Controles.
    if (!q->Active())
        return false;
    for (q->First(); !q->Eof(); q->Next())
        if (!Vazio(q, "REFPRO"))
            return true;
    return false;
}

// Both blank text and text that is not a number give 0, the same as code "00". Where the
// difference matters the callers test the text first.
int CST(TZQuery* q, const char* campo)
{
    const QString t = Txt(q, campo).trimmed();
    return t.isEmpty() ? 0 : t.toInt();
}
} // namespace

// The separator goes in front, so a list that is not empty begins with one.
void TValidacaoCompra::Adiciona(QString& lista, const QString& mensagem) { lista += Separador + mensagem; }

// A null dataset has no items. The check moves the cursor of the dataset it is given.
bool TValidacaoCompra::TemItens(TZQuery* itens) { return itens && TemReferencia(itens); }

QString TValidacaoCompra::Numero(double valor)
{
    // At most ten significant digits, thousands grouped, two decimals.
    double v = valor;
    // Zero is kept out because its logarithm does not exist.
    if (v != 0) {
        // Counts the digits before the decimal point: 1234,5 has a logarithm of about 3,09, so the
        // floor 3 plus 1 gives 4.
        const int ordem = int(std::floor(std::log10(std::fabs(v)))) + 1;
        // Example: 12345678901,23 has 11 digits, so the scale is 10 and the value becomes
        // 1234567890 * 10 = 12345678900.
        if (ordem > 10) {
            const double escala = std::pow(10.0, ordem - 10);
            v = std::nearbyint(v / escala) * escala;
        }
    }
    return Format(QStringLiteral("%n"), {v});
}

// The sign is put before the currency symbol, so -12,5 gives "-R$ 12,50". An amount that rounds to
// zero, such as -0,004, is shown without a sign.
QString TValidacaoCompra::Moeda(double valor)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QString n = br.toString(std::fabs(valor), 'f', 2);
    return (valor < 0 && n != QLatin1String("0,00") ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + n;
}

// No grouping and no fixed decimals: 1234.5 gives "1234,5" and 10 gives "10". Very large or very
// small values come out with an exponent.
QString TValidacaoCompra::Geral(double valor)
{
    QString s = QString::number(valor, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

TValidacaoCompra::TValidacaoCompra(TdmRegCompras& dm, const TContextoValidacao& contexto)
    : m_dm(dm), m_ctx(contexto), m_conexao(dm.Conexao())
{
}

bool TValidacaoCompra::Desativada() const { return Txt(m_dm.qrDin_Compra, "FLGEST") == QLatin1String("D"); }

bool TValidacaoCompra::FornecedorPlaceholder() const { return Txt(m_dm.qrDin_Compra, "CODFOR") == Placeholder; }

// Loads the two settings that steer CustoReposicao, so it has to run before the product rows are
// checked.
void TValidacaoCompra::LeVariacaoCusto()
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT VARCUS, VARIACAO_CUSTO FROM ZV_CFG"));
    q.Open();
    // Without a configuration row the variation is 0, and CustoReposicao then returns at once.
    if (q.IsEmpty()) {
        VariacaoPorProduto = false;
        VariacaoCusto = 0;
        return;
    }
    VariacaoPorProduto = TEnum::ObtemVariacaoCustoTipo(Txt(&q, "VARCUS"));
    VariacaoCusto = Valor(&q, "VARIACAO_CUSTO");
}

void TValidacaoCompra::AjustaValorNota()
{
    TZQuery* c = m_dm.qrDin_Compra;
    if (!c->Active() || c->IsEmpty())
        return;
    // The header's own expected total (empty amounts written as 0 first), the one the
    // window keeps up to date while the purchase is typed.
    ValorNotaCalculado = CalculaValorNota(c, m_ctx.VendaVeiculoConsumidorFinal, true);
    // Only for the placeholder supplier, on a purchase not marked "D", whose note value is still
    // zero: VLRTOT 110 with VLRIPI 10 gives VLRNOT 100.
    if (!Desativada() && FornecedorPlaceholder() && R(c, "VLRNOT", 4) == 0) {
        EmEdicao(c);
        TdmRegCompras::DefineForcado(*c, N("VLRNOT"), Valor(c, "VLRTOT") - Valor(c, "VLRIPI"));
        // Replaces the total computed above, so that the comparison with VLRLIQ in RegrasCabecalho
        // uses the value just written.
        ValorNotaCalculado = Valor(c, "VLRNOT");
    }
}

// The header's CODCFO is the key of TD_CFO, not the fiscal code itself, which is why a lookup is
// needed. Null and unknown keys both give empty text, and the prefix rules are then skipped.
QString TValidacaoCompra::CodigoCFOPCabecalho()
{
    TZQuery* c = m_dm.qrDin_Compra;
    if (Nulo(c, "CODCFO"))
        return QString();
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT CODCFO FROM TD_CFO WHERE CODTAB = :CODTAB"));
    q.ParamByName(QStringLiteral("CODTAB")).SetValue(F(c, "CODCFO").Value());
    q.Open();
    return q.IsEmpty() ? QString() : Txt(&q, "CODCFO").trimmed();
}

// Takes each header rule in turn without stopping at the first broken one. ValorNotaCalculado must
// already be set by AjustaValorNota.
void TValidacaoCompra::RegrasCabecalho()
{
    TZQuery* c = m_dm.qrDin_Compra;
    const bool placeholder = FornecedorPlaceholder();
    const bool complementar = Txt(c, "FINNFE") == QLatin1String("2");
    // Rounded once to four places and used in all comparisons below, so that binary noise does not
    // make a zero look positive.
    const double liquido = R(c, "VLRLIQ", 4);

    // Volumes.
    const bool semVolume = Vazio(c, "NUMVOL");
    // An ordinary note needs more than zero volumes, while a complementary one (FINNFE 2) needs a
    // typed zero: an empty field is refused in both cases. The placeholder supplier is excused
    // only from the first rule.
    if (!complementar && !placeholder && (semVolume || Valor(c, "NUMVOL") <= 0))
        E(U("Informe o número de volumes."));
    if (complementar && (semVolume || Valor(c, "NUMVOL") != 0))
        E(U("Informe zero para o número de volumes."));
    if (Vazio(c, "CODMOE"))
        E(U("Informe a moeda."));
    TZQuery* unidades = m_dm.CentroDeResultados;
    const bool semUnidade = !unidades->Active() || unidades->IsEmpty() || Vazio(unidades, "CODCTR");
    // The equality holds in two cases: a positive net value with the grid enabled, and a net value
    // that is not positive with the grid disabled. In the other two combinations a missing unit
    // raises no message here.
    if (!placeholder && semUnidade && (liquido > 0) == m_ctx.GradeUnidades)
        E(U("Informe o Unidade de Negócios."));
    if (liquido == 0 && m_dm.PagCompra->Active() && !m_dm.PagCompra->IsEmpty())
        E(U("Notas com valor líquido 0,00, não podem possuir parcelas."));
    TZQuery* custos = m_dm.qrDin_CentroDeCusto;
    const bool semCusto = !custos->Active() || custos->IsEmpty() || Vazio(custos, "CODCUS");
    // Same two-case condition as for the units above, with the flag of the cost centre grid.
    if (!placeholder && semCusto && (liquido > 0) == m_ctx.GradeCustos)
        E(U("Informe o Centro de Custo!"));
    if (Vazio(c, "CODSET"))
        E(U("Informe o Setor!"));
    if (Nulo(c, "DATCMP"))
        E(U("Informe a data de compra!"));
    if (Nulo(c, "DATOPE"))
        E(U("Informe a data de entrada!"));
    if (Vazio(c, "UFNOTA"))
        E(U("Informe a Unidade Federativa da Nota!"));
    if (Nulo(c, "CODCFO"))
        E(U("Informe a CFOP da Nota em Dados Fiscais!"));
    const QString cfop = CodigoCFOPCabecalho();
    // An unknown code is passed over here; a header without any CODCFO was already reported above.
    if (!cfop.isEmpty()) {
        const QChar d = cfop[0];
        // Both states are trimmed, so padding in a column does not turn a local note into an
        // interstate one.
        const bool mesmoEstado = Txt(c, "UFNOTA").trimmed() == m_ctx.UFFilial.trimmed();
        if (d == QLatin1Char('5') || d == QLatin1Char('6') || d == QLatin1Char('7'))
            E(U("CFOP da nota inválido! Código não deve ter o prefixo 5, 6 ou 7!"));
        // The first digit has to match the states: with the note and the branch in the same state
        // 1102 passes and 2102 is refused, and between two states it is the other way round.
        if (!mesmoEstado && d == QLatin1Char('1'))
            E(U("CFOP da nota inválido! Código deve ter o prefixo 2 por se tratar de operação interestadual!"));
        if (mesmoEstado && d == QLatin1Char('2'))
            E(U("CFOP da nota inválido! Código deve ter o prefixo 1 por se tratar de operação dentro do estado!"));
    }
    if (!placeholder && Vazio(c, "ESPDOC"))
        E(U("Informe a Espécie!"));
    const QString chave = Txt(c, "CHAVEA");
    // An empty key is accepted. A typed one is measured as stored, blanks included, and the
    // message gives that length.
    if (!chave.trimmed().isEmpty() && chave.size() < 44)
        E(U("Chave NF-e inválida! A chave deve ter 44 caracteres e foram informados ") + QString::number(chave.size())
          + U(" caracteres!"));
    TZQuery* end = m_dm.qrEnd;
    // A negative SIGNAT marks a deactivated address; the product rule in RegrasProduto reads the
    // column in the same way.
    if (end->Active() && !end->IsEmpty() && Valor(end, "SIGNAT") < 0)
        E(U("Não é possível registrar uma compra com o endereço desativado."));
    if (R(c, "VLRTOT", 4) < R(c, "DESCON", 4))
        E(U("O valor de desconto é maior que o valor da compra!"));
    if (liquido < 0)
        E(U("O total líquido está negativo!"));
    // Missing dates were reported above, so the comparisons below skip them. Together they ask for
    // purchase date <= entry date <= Hoje, equal days being accepted.
    const QDate compra = F(c, "DATCMP").AsDate(), entrada = F(c, "DATOPE").AsDate();
    if (compra.isValid() && compra > m_ctx.Hoje)
        E(U("Data de compra superior a data de hoje!"));
    if (entrada.isValid() && entrada > m_ctx.Hoje)
        E(U("Data de entrada superior a data de hoje!"));
    if (compra.isValid() && entrada.isValid() && compra > entrada)
        E(U("Data de compra superior à data de entrada!"));
    RegraFrete();
    if (m_ctx.NotaFatura)
        RegrasFatura();
    // The amount in the message is computed minus typed: a computed total of 105 against a typed
    // 100 is reported as a difference of 5,00.
    if (ArredondaValor(ValorNotaCalculado, 4) != liquido)
        E(U("O total líquido informado (") + Numero(Valor(c, "VLRLIQ")) + U(") difere em (")
          + Numero(ValorNotaCalculado - Valor(c, "VLRLIQ")) + U(")."));
    RegrasVencimentos();
    // The argument is the grid number used throughout: 1 for business units, 0 for cost centres.
    RegraRateioDesativado(1);
    RegraRateioDesativado(0);
}

void TValidacaoCompra::RegraFrete()
{
    TZQuery* c = m_dm.qrDin_Compra;
    // Type "9" means no freight charge, as the message for complementary notes below spells out.
    const bool semCobranca = Txt(c, "TIPFRE").trimmed() == QLatin1String("9");
    // An ordinary note has this one rule and leaves; everything after it concerns complementary
    // notes.
    if (Txt(c, "FINNFE") != QLatin1String("2")) {
        if (R(c, "VLRFRE", 4) > 0 && semCobranca && !m_ctx.CompraDeNFe)
            E(U("Quando houver Valor do Frete é necessário informar o \"Tipo de Frete\" na aba \"6 - Outros\"."));
        return;
    }
    // The freight fields are checked only on a new purchase typed by hand. The rules further down
    // hold for every complementary note.
    if (m_ctx.CompraNova && !m_ctx.CompraDeNFe) {
        if (R(c, "VLRFRE", 4) > 0)
            E(U("Valor do Frete deve ser zero quando \"Finalidade\" na aba \"5 - Fiscais\" for \"Complementar\"."));
        if (!semCobranca)
            E(U("Tipo de Frete deve ser \"Sem cobrança de frete\" quando \"Finalidade\" na aba \"5 - Fiscais\" for \"Complementar\"."));
    }
    if (m_ctx.NotaFatura)
        E(U("Tipo deve ser \"Nota Fiscal\"."));
    // "P" is what TRateioFrete::RateiaFrete stores in this column when the freight was shared by
    // weight.
    if (Txt(c, "RATEIO_FRETE") == QLatin1String("P"))
        E(U("Rateio de frete deve ser por valor."));
    if (!m_dm.qr_COMXCOM->Active() || m_dm.qr_COMXCOM->IsEmpty())
        E(U("Nota de referência é obrigatório para finalidade complementar."));
}

void TValidacaoCompra::RegrasFatura()
{
    TZQuery* c = m_dm.qrDin_Compra;
    const bool placeholder = FornecedorPlaceholder();
    if (Vazio(c, "MOEJUR"))
        E(U("Informe a moeda referente aos juros."));
    if (Vazio(c, "INCOJU") && !placeholder)
        E(U("Informe o tipo de correção para esta compra."));
    if (Vazio(c, "INTPJU"))
        E(U("Informe o tipo de juros para esta compra."));
    if (Vazio(c, "INTPMU"))
        E(U("Informe o tipo de multa para esta compra."));
    // With nothing to pay or with the instalment grid off there are no instalments to compare, and
    // the rules below are skipped.
    if (R(c, "VLRLIQ", 4) == 0 || !m_ctx.GradeParcelas)
        return;
    TZQuery* pag = m_dm.PagCompra;
    const bool semParcelas = !pag->Active() || pag->IsEmpty();
    // The placeholder supplier may go without instalments; in both cases there is nothing left to
    // check.
    if (semParcelas) {
        if (!placeholder)
            E(U("Informe as condições de pagamento da compra."));
        return;
    }
    // Looks at the state of the current instalment only: when that row was not newly inserted, the
    // order of the dates is not checked.
    if (pag->UpdateStatus() == TZUpdateStatus::usInserted) {
        // The due dates never decrease from one instalment to the next.
        bool emOrdem = true;
        // Taken before the walk and used again while the controls are still off, so the grid does
        // not follow the cursor.
        const TZBookmark marca = pag->GetBookmark();
        {
            Controles desligados(pag);
            QDate anterior;
            for (pag->First(); !pag->Eof(); pag->Next()) {
                const QDate d = F(pag, "DATVEN").AsDate();
                // Equal dates are in order. `anterior` moves only on a valid date, so with the
                // 10th, an empty date and the 5th the last one is still compared with the 10th.
                if (anterior.isValid() && d.isValid() && d < anterior)
                    emOrdem = false;
                if (d.isValid())
                    anterior = d;
            }
            pag->GotoBookmark(marca);
        }
        if (!emOrdem)
            E(U("As datas de vencimento no parcelamento das compras não estão em ordem crescente."));
    }
    // Applies while the header has no SEQUEN; once it has one the instalment total is not compared
    // here.
    if (Nulo(c, "SEQUEN")) {
        const QString parcelas = Numero(m_ctx.TotalParcelas - Valor(c, "DESPAR"));
        const QString liquido = Numero(Valor(c, "VLRLIQ"));
        // Compares the formatted texts and not the numbers, so a difference that does not show in
        // the two decimals is no difference.
        if (parcelas != liquido)
            E(U("O total do parcelamento da compra (") + parcelas + U(") é diferente do valor líquido (") + liquido + U(")."));
    }
}

void TValidacaoCompra::RegrasVencimentos()
{
    TZQuery* c = m_dm.qrDin_Compra;
    TZQuery* pag = m_dm.PagCompra;
    // Applies under the same conditions as the total check of RegrasFatura: an invoice, no SEQUEN
    // yet and the instalment grid in use.
    if (!m_ctx.NotaFatura || !Nulo(c, "SEQUEN") || !m_ctx.GradeParcelas || !pag->Active())
        return;
    const QDate compra = F(c, "DATCMP").AsDate();
    Controles desligados(pag, true);
    for (pag->First(); !pag->Eof(); pag->Next()) {
        const QDate d = F(pag, "DATVEN").AsDate();
        // A due date on the purchase day itself is accepted; each earlier one gets its own message
        // with the instalment number.
        if (d.isValid() && compra.isValid() && d < compra)
            E(U("Vencimento da ") + Txt(pag, "NUMPAR").trimmed() + U("ª parcela é inferior à data da compra."));
    }
}

// Looks up each code of one apportionment grid in its table and reports those that are not active.
// Units are grid 1 and cost centres grid 0.
void TValidacaoCompra::RegraRateioDesativado(int grade)
{
    TZQuery* ds = m_dm.RateioTrabalho(grade);
    if (!ds->Active())
        return;
    const bool unidade = grade == 1;
    TZQuery q(m_conexao);
    // Both statements return the columns under the names NOME and ATIVO, so the loop below does
    // not depend on the grid.
    q.SQL().Add(unidade ? QStringLiteral("SELECT DESCTR AS NOME, CTRATI AS ATIVO FROM TD_CTR WHERE CODTAB = :CODTAB")
                        : QStringLiteral("SELECT CENCUS AS NOME, CUSATI AS ATIVO FROM TD_CUS WHERE CODTAB = :CODTAB"));
    const TZBookmark marca = ds->GetBookmark();
    Controles desligados(ds);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The query is reused for all rows, so it is closed before the next code is set and
        // opened.
        q.Close();
        q.ParamByName(QStringLiteral("CODTAB")).SetValue(F(ds, unidade ? "CODCTR" : "CODCUS").Value());
        q.Open();
        // A code missing from the table reads as deactivated, with no name.
        const QString ativo = q.IsEmpty() ? QString() : Txt(&q, "ATIVO").trimmed().toUpper();
        // Three spellings count as active, in either case of letter; anything else, empty text
        // included, reads as deactivated.
        if (ativo == QLatin1String("T") || ativo == QLatin1String("S") || ativo == QLatin1String("1"))
            continue;
        const QString nome = q.IsEmpty() ? QString() : Txt(&q, "NOME");
        if (unidade)
            E(U("Unidade de Negócio selecionada está  desativada: \"") + nome + U("\"."));
        else
            E(U("Centro de Custo selecionado está  desativado: \"") + nome + U("\"."));
    }
    // Runs before `desligados` ends, so the row is back in place when the controls come on.
    ds->GotoBookmark(marca);
}

// ---- rows

void TValidacaoCompra::PassaLinhas()
{
    TZQuery* p = m_dm.qr_Produto;
    TZQuery* s = m_dm.qr_Servicos;
    if (p->Active() && p->RecordCount() > 990)
        E(U("A nota deve conter no máximo 990 itens."));
    // RegrasProduto adds to this sum row by row; without the reset a second validation would count
    // the IPI twice.
    SomaIPI = 0;
    // Pending rows are settled before the walks below, which would otherwise move away from a row
    // still being typed.
    PostaOuDescartaVazia(p);
    PostaOuDescartaVazia(s);
    {
        // "No products" only when no product row has a reference: a blank first row must
        // not hide the rows after it (they would be neither checked nor written).
        Controles a(p, true), b(s, true);
        // TemReferencia moves both cursors; the two Controles objects put them back on the first
        // row.
        SemProdutos = !TemReferencia(p);
        SemServicos = !TemReferencia(s);
    }
    if (SemProdutos && SemServicos)
        E(U("Deve haver pelo menos um item de compra (produto ou serviço)."));
    // Runs before the walks, because the messages identify rows by NUMITE and should show the
    // final numbers.
    if (m_ctx.RenumeraItens)
        m_ctx.RenumeraItens();

    // Filled by AdicionaResumo for each row, so it has to start empty on each pass.
    ResumoTributario.clear();
    if (!SemProdutos) {
        Controles desligados(p, true);
        // Rows without a reference are checked as well, as long as at least one row has one.
        // RegrasProduto posts each row itself.
        for (p->First(); !p->Eof(); p->Next())
            RegrasProduto(p, Txt(p, "NUMITE").trimmed());
    }
    if (!SemServicos) {
        if (Txt(m_dm.qrDin_Compra, "FINNFE") == QLatin1String("2"))
            E(U("Não é permitido informar Serviços em nota complementar, remova os serviços lançados."));
        Controles desligados(s, true);
        for (s->First(); !s->Eof(); s->Next()) {
            // The item columns are opened for the row's rules and locked again whatever
            // happens (a failing row must not leave them writable).
            struct Bloqueio {
                const std::function<void(bool)>& bloqueia;
                // A failure while locking is swallowed here, because an exception leaving a
                // destructor during another failure would end the program.
                ~Bloqueio()
                {
                    if (bloqueia) {
                        try {
                            bloqueia(true);
                        } catch (...) {
                        }
                    }
                }
            } bloqueio{m_ctx.BloqueiaCamposItens};
            // The guard already exists at this point, so the columns are locked again even when
            // the unlocking itself fails halfway.
            if (m_ctx.BloqueiaCamposItens)
                m_ctx.BloqueiaCamposItens(false);
            RegrasServico(s, Txt(s, "NUMITE").trimmed());
            // Posted while the columns are still open; the guard locks them when this turn of the
            // loop ends.
            PostaSePendente(s);
        }
    }
}

// Checks one product row and also writes to it: empty tax amounts become 0 and an FCI code that
// does not apply is cleared. On the way it feeds the sums, flags, summary and cost lines that
// later steps use, and it posts the row at the end.
void TValidacaoCompra::RegrasProduto(TZQuery* q, const QString& n)
{
    TZQuery* c = m_dm.qrDin_Compra;
    const bool complementar = Txt(c, "FINNFE") == QLatin1String("2");
    const QString item = U("para o item nº ") + n + QLatin1Char('.');
    // P1: empty ICMS and IPI amounts become 0.
    EmEdicao(q);
    // Columns that the dataset lacks are skipped. The write goes through DefineForcado, as for the
    // other columns that the validation fills in.
    for (const char* campo : {"BASICM", "BASICMDIF", "VLRICM", "VLRICMDIF", "ISEICM", "OUTICM", "ISEICMDIF", "OUTICMDIF",
                              "ICMITE", "ICMITEDIF", "VLRIPI_ITEM", "VLRIPI"})
        if (q->FindField(N(campo)) && Vazio(q, campo))
            TdmRegCompras::DefineForcado(*q, N(campo), 0);
    // P2 / T0: the pass flags.
    const QString cst = Txt(q, "CODCST").trimmed(), cstDif = Txt(q, "CODCSTDIF").trimmed();
    // The flags here are only set, not cleared: one matching row is enough for the whole purchase.
    if (cst != cstDif && R(q, "VLR_ST", 2) > 0)
        ItemSTDiferente = true;
    // Totais looks for this flag when the header has a SUBSTT amount. A row whose CODCSTDIF is 60
    // does not count as substituted.
    if (Txt(q, "ICMTIP") == QLatin1String("3") && cstDif != QLatin1String("60"))
        ItemSubstituido = true;
    // The counterpart for the header's VLRRET, also read in Totais.
    if (Txt(q, "RETSUB") == QLatin1String("T"))
        ItemRetencao = true;
    // P3.
    if (Txt(q, "DESMAT").isEmpty())
        E(U("Informe o produto ") + item);
    // P4 / T1.
    if (Txt(q, "ICMTIP") == QLatin1String("2") && R(q, "ISEICMDIF", 4) == 0)
        E(U("Informe o valor da isenção ") + item);
    // P5 to P7.
    if (!Nulo(q, "CODCFO") && !Nulo(q, "CFOCOD")) {
        const QString cfop = Txt(q, "CFOCOD").trimmed();
        // A blank code gives a null character, which matches none of the prefixes below.
        const QChar d = cfop.isEmpty() ? QChar() : cfop[0];
        const bool mesmoEstado = Txt(c, "UFNOTA").trimmed() == m_ctx.UFFilial.trimmed();
        if (d == QLatin1Char('5') || d == QLatin1Char('6') || d == QLatin1Char('7'))
            E(U("CFOP inválido para o item nº ") + n + U(". Código não deve ter o prefixo 5, 6 ou 7! "));
        if (!mesmoEstado && d == QLatin1Char('1'))
            E(U("CFOP inválido para o item nº ") + n + U(". Código deve ter o prefixo 2 por se tratar de operação interestadual! "));
        // The same state rule as in the header, applied to the item's own code against the
        // header's state.
        if (mesmoEstado && d == QLatin1Char('2'))
            E(U("CFOP inválido para o item nº ") + n + U(". Código deve ter o prefixo 1 por se tratar de operação dentro do estado! "));
    }
    // P8 / T2 to T8.
    if (R(q, "VLRPIS", 4) < 0)
        E(U("Valor de PIS não pode ser negativo ") + item);
    if (R(q, "VLRCOF", 4) < 0)
        E(U("Valor de COFINS não pode ser negativo ") + item);
    if (R(q, "VLR_ST", 4) < 0)
        E(U("Valor de Substituição Tributária não pode ser negativo ") + item);
    if (R(q, "VLR_STDIF", 4) < 0)
        E(U("Valor de Substituição Tributária de impostos diferenciados não pode ser negativo ") + item);
    if (cstDif.isEmpty())
        E(U("CST de impostos diferenciados não pode estar em branco ") + item);
    if (R(q, "BASSUB", 4) < 0)
        E(U("Valor de Base de Substituição Tributária não pode ser negativo ") + item);
    if (R(q, "BASSUBDIF", 4) < 0)
        E(U("Valor de Base de Substituição Tributária de impostos diferenciados não pode ser negativo ") + item);
    // P9.
    if (Valor(q, "SIGNAT") < 0)
        I(U("Produto está desativado, verificar item nº ") + n + QLatin1Char('.'));
    // P10 / T9.
    if (cst == QLatin1String("60") && (R(q, "BASSUB", 4) > 0 || R(q, "VLR_ST", 4) > 0))
        I(U("Não pode haver Valor ou Base de Substituição Tributária quando o CST for 60, verificar item nº ") + n + QLatin1Char('.'));
    // P11 to P14.
    if (R(q, "VLRIPI_ITEM", 4) < 0)
        E(U("O Valor de IPI do item ") + n + U(" não pode ser negativo."));
    if (R(q, "IPIITE", 4) < 0)
        E(U("O % de IPI do item ") + n + U(" não pode ser negativo."));
    // Works in one direction: a value without a percentage is reported, a percentage without a
    // value is not.
    if (R(q, "VLRIPI_ITEM", 4) > 0 && R(q, "IPIITE", 4) == 0)
        E(U("Informe zero ou preencha o Valor de IPI e o % de IPI do item ") + n + QLatin1Char('.'));
    if (R(q, "ICO_OUTTAX", 4) < 0)
        E(U("Valor de Outras Taxas não pode ser negativo ") + item);
    // P15 / T10 to T23.
    RegrasTributosProduto(q, n);
    // P16 / T24 to T26.
    if (m_ctx.CreditaPISCOFINS) {
        RegrasPISCOFINS(q, n, false);
        const QString cfop = Txt(q, "CFOCOD").trimmed();
        // The same ranges as SituacaoComCredito in the item totals: 50 to 56 and 60 to 66.
        auto credito = [](int v) { return (v >= 50 && v <= 56) || (v >= 60 && v <= 66); };
        // One of the two situations is enough. SITCOF is also looked at when SITPIS is filled but
        // gives no credit: 70 in SITPIS with 50 in SITCOF counts as credit.
        bool sitCredito = false;
        if (!Vazio(q, "SITPIS") && credito(CST(q, "SITPIS")))
            sitCredito = true;
        else if (!Vazio(q, "SITCOF") && credito(CST(q, "SITCOF")))
            sitCredito = true;
        // The credit base is required only when everything applies at once: an entry code
        // beginning with 1, 2 or 3, a credit situation and a CFOP that generates credit.
        if (Txt(q, "NATBCC").isEmpty() && !cfop.isEmpty() && Um(cfop.left(1), {"1", "2", "3"}) && sitCredito
            && Txt(q, "CFOP_GERACREDITO") == QLatin1String("T"))
            E(U("É necessário informar Base de Cálculo de Crédito de PIS/Cofins. Item nº ") + n + QLatin1Char('.'));
    }
    // P17 to P21.
    const bool vinculado = !Nulo(q, "OLDCODFIL") && !Nulo(q, "OLDNUMPED") && !Nulo(q, "OLDNUMITE");
    // A row counts as linked to an order only when all three key columns are filled.
    if (!vinculado && !complementar && !m_ctx.SemPedidoPermitido)
        E(U("Usuário não tem permissão para registrar um item de compra que não esteja vinculado a um pedido. Item nº ") + n
          + QLatin1Char('.'));
    // Written as "not greater than", so zero and negative quantities fail alike.
    if (!complementar && !(R(q, "QTDCOM", 4) > 0))
        E(U("Informe corretamente a quantidade comprada ") + item);
    // A complementary note changes values and not quantities, so the zero has to be there: a null
    // is refused too.
    if (complementar && (Nulo(q, "QTDCOM") || R(q, "QTDCOM", 4) != 0))
        E(U("Informe zero na quantidade comprada ") + item);
    // Zero passes here; only a missing or negative value is refused.
    if (complementar && (Nulo(q, "VLRITE") || R(q, "VLRITE", 4) < 0))
        E(U("Informe corretamente o valor ") + item);
    if (!(R(q, "VALCON", 4) > 0))
        E(U("Informe corretamente o fator de conversão ") + item);
    // P22.
    SomaIPI += Valor(q, "VLRIPI_ITEM");
    // P23 to P28.
    if (Vazio(q, "CODCFO"))
        E(U("Informe a CFOP ") + item);
    if (Txt(q, "CODORI").isEmpty())
        E(U("Informe a Origem ") + item);
    if (Txt(q, "CODCST").isEmpty())
        E(U("Informe o CST ") + item);
    if (Txt(q, "CODCSTDIF").isEmpty())
        E(U("Informe o CST ") + item);
    if (Txt(q, "ICMTIP").isEmpty())
        E(U("Informe o Tipo de Tributação ") + item);
    const double qtd = R(q, "QTDCOM", 4);
    // The quantity was rounded to four places first. 2,5 minus 2 leaves 0,5 and is fractional,
    // while 2,00001 has become 2 and counts as whole.
    const bool fracionada = qtd - std::trunc(qtd) > 0;
    const bool decimais = Txt(q, "DECIMA") == QLatin1String("T");
    if (!decimais && fracionada)
        E(U("Quantidade comprada não pode ter decimais no item nº ") + n + QLatin1Char('.'));
    // P29 / T27, T28.
    if (Txt(q, "ICMTIP") != QLatin1String("0") && Txt(q, "RETSUB") == QLatin1String("T"))
        E(U("Somente pode reter ICMS de Substituição Tributária na Fonte se o item for Tributado. Verifique o item nº ") + n
          + QLatin1Char('.'));
    if (R(q, "BASICMDIF", 4) > 0 && R(q, "ICMITEDIF", 4) == 0)
        E(U("Informe o valor para %ICMS ") + item);
    // P30, P31.
    AdicionaResumo(q, false);
    CustoReposicao(q);
    // P32 to P36.
    const bool lote = Txt(q, "USALOT") == QLatin1String("T"), loteUnitario = Txt(q, "LOTONL") == QLatin1String("T");
    // The lot is asked for only in mode "I", and neither products with individual lots nor a login
    // allowed to buy without a lot are stopped.
    if (lote && Vazio(q, "NUMLOT") && !loteUnitario && m_ctx.ModoCompra == QLatin1String("I") && !m_ctx.ComprasSemLote)
        E(U("É necessário informar o número do lote ") + item);
    // The callback returns an empty text for a valid code. When none is set the rule is skipped.
    if (m_ctx.ValidaNCM && !m_ctx.ValidaNCM(Txt(q, "CODNCM")).isEmpty())
        E(U("NCM inválido ou não cadastrado ") + item);
    const QString origem = Txt(q, "CODORI").trimmed();
    // These three origins need the FCI code; for the others the code is removed below.
    const bool origemFCI = Um(origem, {"3", "5", "8"});
    if (origemFCI && Vazio(q, "CODFCI"))
        I(U("É necessário informar o \"Código FCI\" ") + item);
    // Clears a code left over from an earlier choice of origin, so that it is not stored with an
    // origin that has none.
    if (!origemFCI && !Nulo(q, "CODFCI"))
        TdmRegCompras::DefineForcado(*q, N("CODFCI"), QVariant());
    if (decimais && lote && loteUnitario && fracionada)
        E(U("Produto com Lote Individualizado (DNA) não pode ter decimais. Verificar item nº ") + n + QLatin1Char('.'));
    // Ends the edit begun at the top; until here the row has to stay in edit, since several rules
    // write to it.
    PostaSePendente(q);
}

void TValidacaoCompra::RegrasTributosProduto(TZQuery* q, const QString& n)
{
    const QString cst = Txt(q, "CODCST").trimmed(), cstDif = Txt(q, "CODCSTDIF").trimmed();
    // The number serves the set and the 90 test, where leading zeros do not matter; the other
    // tests compare the text exactly.
    const int c = CST(q, "CODCSTDIF");
    const QString verificar = U(", verificar item nº ") + n;
    // T10.
    if (Um(cst, {"20", "70"}) && R(q, "REDITE", 4) == 0)
        I(U("Deve ser informado Percentual de Redução de Base de ICMS quando o CST for \"20\" ou \"70\"") + verificar + QLatin1Char('.'));
    // Softens two rules of Totais: with this flag set they ask whether to continue instead of
    // reporting.
    if (c == 90 || c == 900)
        CST90 = true;
    static const QSet<int> conjuntoST{10, 30, 60, 70, 201, 202, 203, 500};
    // The gate is CODCSTDIF alone, so the tests on CODCST inside it run only when the other column
    // holds one of these codes.
    if (conjuntoST.contains(c)) {
        // T11, T12.
        if (R(q, "BASSUB", 4) == 0 && cst == QLatin1String("10"))
            I(U("Deve ser informado Base de Substituição quando CST for \"10\"") + verificar + QLatin1Char('.'));
        else if (R(q, "BASSUBDIF", 4) == 0 && cstDif == QLatin1String("10"))
            I(U("Deve ser informado Base de Substituição quando CST for \"10\"") + verificar + U(" na Visão da Empresa."));
        // T13, T14.
        if (R(q, "VLR_ST", 4) == 0 && cst == QLatin1String("10"))
            I(U("Deve ser informado Valor de Substituição quando CST for \"10\"") + verificar + QLatin1Char('.'));
        else if (R(q, "VLR_STDIF", 4) == 0 && cstDif == QLatin1String("10"))
            I(U("Deve ser informado Valor de Substituição quando CST for \"10\"") + verificar + U(" na Visão da Empresa."));
        if (!m_ctx.CompraDeNFe) {
            // T15, T16.
            const bool pauta = R(q, "PAUTAF", 4) != 0;
            // Plays the part of the else-if above for the MVA pair: once the note's side has given
            // a message, the company's side is not tested.
            bool t15 = false;
            // The fiscal price list (PAUTAF) and the MVA exclude each other: with PAUTAF filled
            // the MVA must be 0, without it the MVA must be filled.
            if (pauta && R(q, "MVACOM", 4) != 0 && cst == QLatin1String("10")) {
                I(U("Produto com Pauta Fiscal não deve ter MVA") + verificar + QLatin1Char('.'));
                t15 = true;
            } else if (!pauta && R(q, "MVACOM", 4) == 0 && cst == QLatin1String("10")) {
                I(U("Deve ser informado Percentual de MVA quando CST for \"10\"") + verificar + QLatin1Char('.'));
                t15 = true;
            }
            if (!t15) {
                if (pauta && R(q, "MVACOMDIF", 4) != 0 && cstDif == QLatin1String("10"))
                    I(U("Produto com Pauta Fiscal não deve ter MVA") + verificar + U(" em \"Impostos Diferenciados\"."));
                else if (!pauta && R(q, "MVACOMDIF", 4) == 0 && cstDif == QLatin1String("10"))
                    I(U("Deve ser informado Percentual de MVA quando CST for \"10\"") + verificar + U(" na Visão da Empresa."));
            }
            // T17.
            if (R(q, "ICMVENDIF", 4) == 0)
                I(U("Deve ser informado Percentual de ICMS para Venda quando tipo de tributação for \"Substituído\"") + verificar
                  + QLatin1Char('.'));
        }
    }
    // T18.
    if (Um(cstDif, {"20", "70"}) && R(q, "REDITEDIF", 4) == 0)
        I(U("Deve ser informado Percentual de Redução de Base de ICMS de impostos diferenciados quando o CST for \"20\" ou \"70\"")
          + verificar + QLatin1Char('.'));
    // T19.
    if (cstDif == QLatin1String("10") && R(q, "REDITEDIF", 4) > 0) {
        // Only the wording depends on this: when both codes are 10 the message leaves out the
        // mention of the differing taxes.
        if (cstDif != cst)
            E(U("Não é possível informar valores de redução quando CST for \"10\" (Impostos Diferenciados)") + verificar + QLatin1Char('.'));
        else
            E(U("Não é possível informar valores de redução quando CST for \"10\"") + verificar + QLatin1Char('.'));
    }
    if (!m_ctx.CompraDeNFe) {
        // T20 to T23.
        const bool diferimento = cstDif == QLatin1String("51") || cst == QLatin1String("51");
        const bool ambos = cstDif == QLatin1String("51") && cst == QLatin1String("51");
        if (diferimento && R(q, "PERDIF", 4) == 0)
            E(U("Deve ser informado Percentual de Diferimento de ICMS quando o CST for \"51\"") + verificar + QLatin1Char('.'));
        if (diferimento && R(q, "VLRDIF", 4) == 0)
            E(U("Deve ser informado Valor do Diferimento de ICMS quando o CST for \"51\"") + verificar + QLatin1Char('.'));
        if (!ambos && R(q, "PERDIF", 4) > 0)
            E(U("Não é possível informar Percentual de Diferimento de ICMS quando o CST diferente de \"51\"") + verificar
              + QLatin1Char('.'));
        if (!ambos && R(q, "VLRDIF", 4) > 0)
            E(U("Não é possível informar Valor do Diferimento de ICMS quando o CST diferente de \"51\"") + verificar
              + QLatin1Char('.'));
    }
}

void TValidacaoCompra::RegrasPISCOFINS(TZQuery* q, const QString& n, bool servico)
{
    TZQuery* fornecedor = m_dm.Fornecedor;
    // FLGTIP 0 is a natural person. The null test is needed because an empty value would also read
    // as 0.
    const bool pessoaFisica = fornecedor->Active() && !fornecedor->IsEmpty() && fornecedor->FindField(N("FLGTIP"))
        && !Nulo(fornecedor, "FLGTIP") && CST(fornecedor, "FLGTIP") == 0;
    const QString prefixo = servico ? U("Serviços - ") : QString();
    const QString fim = U(" para o item nº ") + n + QLatin1Char('.');
    // Holds the column names of one tax, so that PIS and COFINS run through exactly the same
    // rules.
    struct Tributo {
        const char *situacao, *valor, *base, *percentual, *nome;
    };
    for (const Tributo& t : {Tributo{"SITPIS", "VLRPIS", "BASPIS", "PERPIS", "PIS"}, Tributo{"SITCOF", "VLRCOF", "BASCOF", "PERCOF", "COFINS"}}) {
        const QString nome = N(t.nome);
        // Without a situation the amounts cannot be judged, so the tax gets this one message and
        // the loop goes on to the next.
        if (Txt(q, t.situacao).isEmpty()) {
            E(prefixo + U("CST de ") + nome + U(" deve ser preenchido") + fim);
            continue;
        }
        const int c = CST(q, t.situacao);
        // Credit situations are closed to a natural person; the amounts are then not checked, as
        // the situation has to change first.
        if (c >= 50 && c <= 56 && pessoaFisica) {
            E(prefixo + U("CST de ") + nome + U(" com direito a crédito não pode ser usado para fornecedor pessoa física. Item nº ") + n
              + QLatin1Char('.'));
            continue;
        }
        // These situations need zero in value, base and percentage; all the remaining ones need
        // more than zero. Situation 70 with a value of 1,65 is reported, and so is 50 with a base
        // of 0.
        const bool naoTributado = (c >= 70 && c <= 75) || c == 98;
        if (naoTributado) {
            if (R(q, t.valor, 4) > 0)
                E(prefixo + U("CST Não Tributado. Valor de ") + nome + U(" deve ser igual a 0") + fim);
            if (R(q, t.base, 4) > 0)
                E(prefixo + U("CST Não Tributado. Base de ") + nome + U(" deve ser igual a 0") + fim);
            // The percentage is checked for products only, here and in the branch below.
            if (!servico && R(q, t.percentual, 4) > 0)
                E(prefixo + U("CST Não Tributado. Percentual de ") + nome + U(" deve ser igual a 0") + fim);
        } else {
            if (!(R(q, t.valor, 4) > 0))
                E(prefixo + U("CST Tributado. Valor de ") + nome + U(" deve ser superior a 0") + fim);
            if (!(R(q, t.base, 4) > 0))
                E(prefixo + U("CST Tributado. Base de ") + nome + U(" deve ser superior a 0") + fim);
            if (!servico && !(R(q, t.percentual, 4) > 0))
                E(prefixo + U("CST Tributado. Percentual de ") + nome + U(" deve ser superior a 0") + fim);
        }
    }
}

// The services' counterpart of RegrasProduto, with ISS in place of substitution tax and IPI. It
// does not post the row; PassaLinhas does that while the columns are unlocked.
void TValidacaoCompra::RegrasServico(TZQuery* q, const QString& n)
{
    TZQuery* c = m_dm.qrDin_Compra;
    const QString item = U("para o item nº ") + n + QLatin1Char('.');
    const QString servicos = U("Serviços - ");
    if (Txt(q, "DESMAT").isEmpty())
        E(servicos + U("Informe o serviço ") + item);
    if (!(R(q, "QTDCOM", 4) > 0))
        E(servicos + U("Informe corretamente a quantidade comprada ") + item);
    if (Vazio(q, "CODCFO"))
        E(servicos + U("Informe a CFOP ") + item);
    if (!Nulo(q, "CODCFO") && !Nulo(q, "CFOCOD")) {
        const QString cfop = Txt(q, "CFOCOD").trimmed();
        const QChar d = cfop.isEmpty() ? QChar() : cfop[0];
        const bool mesmoEstado = Txt(c, "UFNOTA").trimmed() == m_ctx.UFFilial.trimmed();
        if (d == QLatin1Char('5') || d == QLatin1Char('6') || d == QLatin1Char('7'))
            E(servicos + U("CFOP inválido para o item nº ") + n + U(". Código não deve ter o prefixo 5, 6 ou 7. "));
        if (!mesmoEstado && d == QLatin1Char('1'))
            E(servicos + U("CFOP inválido para o item nº ") + n + U(". Código deve ter o prefixo 2 por se tratar de operação interestadual. "));
        if (mesmoEstado && d == QLatin1Char('2'))
            E(servicos + U("CFOP inválido para o item nº ") + n + U(". Código deve ter o prefixo 1 por se tratar de operação dentro do estado. "));
    }
    // T29 to T36.
    if (R(q, "VLRPIS", 4) < 0)
        E(servicos + U("Valor de PIS não pode ser negativo ") + item);
    if (R(q, "VLRCOF", 4) < 0)
        E(servicos + U("Valor de COFINS não pode ser negativo ") + item);
    if (R(q, "VLRISS", 4) < 0)
        E(servicos + U("Valor de ISS não pode ser negativo ") + item);
    // Null and zero differ here: an exempt service may have a base and a value of 0, but they have
    // to be filled.
    if (Nulo(q, "BASISS"))
        E(servicos + U("Valor de Base de ISS não pode ser nulo ") + item);
    if (Nulo(q, "VLRISS"))
        E(servicos + U("Valor de ISS não pode ser nulo ") + item);
    TZQuery* cliente = m_dm.qrCliente;
    // When no customer row is loaded the branch counts as not being in the simplified regime, and
    // the ISS amounts are required.
    const bool simples = cliente->Active() && !cliente->IsEmpty() && Txt(cliente, "SIMPLE") == QLatin1String("T");
    const bool semISS = Txt(q, "IMU_SITTRI").trimmed() == QLatin1String("I");
    // Either reason is enough to leave the ISS at zero: the simplified regime or the tax situation
    // "I" of the service.
    if (!simples && !semISS) {
        if (R(q, "BASISS", 4) == 0)
            E(servicos + U("Valor de Base de ISS deve ser informado ") + item);
        if (R(q, "PERISS", 4) == 0)
            E(servicos + U("Valor de % de ISS deve ser informado ") + item);
        if (R(q, "VLRISS", 4) == 0)
            E(servicos + U("Valor de ISS deve ser informado ") + item);
    }
    // T37, T38.
    if (m_ctx.CreditaPISCOFINS)
        RegrasPISCOFINS(q, n, true);
    // S9 to S13.
    if (m_ctx.ValidaNCM && !m_ctx.ValidaNCM(Txt(q, "CODNCM")).isEmpty())
        E(U("NCM inválido ou não cadastrado ") + item);
    if (Txt(q, "CODCST").isEmpty())
        E(U("Informe o CST ") + item);
    if (Txt(q, "CODORI").isEmpty())
        E(U("Informe a Origem ") + item);
    if (Txt(q, "ICMTIP").isEmpty())
        E(U("Informe o Tipo de Tributação ") + item);
    // Services are tested on the plain columns, products on those ending in DIF; AdicionaResumo
    // makes the same choice.
    if (R(q, "BASICM", 4) > 0 && R(q, "ICMITE", 4) == 0)
        E(U("Informe o valor para %ICMS ") + item);
    AdicionaResumo(q, true);
}

// Appends one SELECT for the row to ResumoTributario. The amounts are written into the text, so
// the summary can be computed before the items are stored.
void TValidacaoCompra::AdicionaResumo(TZQuery* q, bool servico)
{
    // Values written by code (numbers through SqlLiteral, never the field's text): an empty
    // amount counts as 0 and an empty CFOP drops out at the join.
    auto numero = [q](const char* campo) {
        TZField* f = q->FindField(N(campo));
        return SqlLiteral(f ? f->AsCurrency().ParaVariant() : QVariant(0));
    };
    // The cast gives the empty code a numeric type, so that the column has the same type in all
    // parts of the UNION.
    const QString cfop = Nulo(q, "CODCFO") ? QStringLiteral("CAST(NULL AS NUMERIC(6))")
                                           : SqlLiteral(QVariant(qlonglong(F(q, "CODCFO").AsInteger())));
    // Products are summed in the company's view, so "BASICM" becomes "BASICMDIF"; services use the
    // column without a suffix.
    const char* sufixo = servico ? "" : "DIF";
    // The temporary text lives until `numero` returns, so the pointer is valid for the whole call
    // but must not be kept.
    auto coluna = [&](const char* nome) { return numero((N(nome) + N(sufixo)).toLatin1().constData()); };
    // UNION ALL keeps equal rows; a plain UNION would merge two identical items and lose one of
    // them from the sums.
    if (!ResumoTributario.isEmpty())
        ResumoTributario += QStringLiteral(" UNION ALL\r\n");
    // The aliases carry no suffix, so SqlResumoTributario reads product and service rows under the
    // same names. VLRMOV and QTDMOV have one version only.
    ResumoTributario += QStringLiteral(" SELECT ") + coluna("ICMITE") + QStringLiteral(" as ICMITE,\r\n") + cfop
        + QStringLiteral(" as CODCFO,\r\n") + coluna("BASICM") + QStringLiteral(" as BASICM,\r\n") + coluna("VLRICM")
        + QStringLiteral(" as VLRICM,\r\n") + coluna("ISEICM") + QStringLiteral(" as ISEICM,\r\n") + coluna("OUTICM")
        + QStringLiteral(" as OUTICM,\r\n") + numero("VLRMOV") + QStringLiteral(" as VLRMOV,\r\n") + numero("QTDMOV")
        + QStringLiteral(" as QTDMOV\r\nFROM DUAL\r\n");
}

// Looks up the replacement cost of the item's product, colour and size, and notes it in
// CustosReposicao for use after the validation.
void TValidacaoCompra::CustoReposicao(TZQuery* q)
{
    TZQuery* c = m_dm.qrDin_Compra;
    // Needs a purchase that updates costs and a variation other than 0, as loaded by
    // LeVariacaoCusto.
    if (Txt(c, "ATUCUS") != QLatin1String("T") || ArredondaValor(VariacaoCusto, 4) == 0)
        return;
    TZQuery r(m_conexao);
    TSqlAdd sql(&r);
    // Per product the cost comes from ZV_GRA; otherwise from ZV_SAL, which is also keyed by branch
    // and CODMUL. Both statements return it as CUSREP.
    if (VariacaoPorProduto) {
        sql.AdicionaLinha(QStringLiteral("SELECT GRA.CUSREP FROM ZV_GRA GRA"));
        sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10))"));
        sql.AdicionaLinha(QStringLiteral(" INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB"));
        sql.AdicionaLinha(QStringLiteral(" WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR"));
        // A size that has a substitute in TD_SUB is read under the substitute's CODSAL; when that
        // is null the item's own size is used.
        sql.AdicionaLinha(QStringLiteral("   AND GRA.CODTAM = COALESCE(DSUB.CODSAL, CAST(:CODTAM AS NUMERIC))"));
    } else {
        sql.AdicionaLinha(QStringLiteral("SELECT SAL.REPCMP AS CUSREP FROM ZV_SAL SAL"));
        sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_SUB SUB ON SUB.CODITE = CAST(SAL.CODTAM AS VARCHAR(10))"));
        sql.AdicionaLinha(QStringLiteral(" INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB"));
        sql.AdicionaLinha(QStringLiteral(" WHERE SAL.CODFIL = :CODFIL AND SAL.FILMAT = :FILMAT AND SAL.CODMAT = :CODMAT"));
        sql.AdicionaLinha(QStringLiteral("   AND SAL.CODCOR = :CODCOR AND SAL.CODMUL = :CODMUL"));
        sql.AdicionaLinha(QStringLiteral("   AND SAL.CODTAM = COALESCE(DSUB.CODSAL, CAST(:CODTAM AS NUMERIC))"));
        // CODFIL and CODMUL are set in this branch because the other statement has no such
        // parameters.
        r.ParamByName(QStringLiteral("CODFIL")).SetValue(F(c, "CODFIL").Value());
        // An item without CODMUL is looked up under 0, since a comparison with null would find no
        // row.
        r.ParamByName(QStringLiteral("CODMUL")).SetValue(Nulo(q, "CODMUL") ? QVariant(0) : F(q, "CODMUL").Value());
    }
    r.ParamByName(QStringLiteral("FILMAT")).SetValue(F(q, "FILMAT").Value());
    r.ParamByName(QStringLiteral("CODMAT")).SetValue(F(q, "CODMAT").Value());
    r.ParamByName(QStringLiteral("CODCOR")).SetValue(F(q, "CODCOR").Value());
    r.ParamByName(QStringLiteral("CODTAM")).SetValue(F(q, "CODTAM").Value());
    r.Open();
    // No row or an empty cost leaves no line for the item.
    if (r.IsEmpty() || Txt(&r, "CUSREP").isEmpty())
        return;
    const QString linha = QStringList{Txt(q, "NUMITE").trimmed(), Txt(q, "FILMAT"), Txt(q, "CODMAT"), Txt(q, "CODCOR"),
                                      Txt(q, "CODTAM"), Txt(&r, "CUSREP")}
                              .join(QLatin1Char(';'));
    // The item number is part of the line, so two items of the same product both stay; only an
    // exact repetition is left out.
    if (!CustosReposicao.contains(linha))
        CustosReposicao << linha;
}

// ---- totals and apportionments

bool TValidacaoCompra::Totais()
{
    // Needs the results of the row pass: SomaIPI, ItemSubstituido, ItemRetencao and CST90.
    TZQuery* c = m_dm.qrDin_Compra;
    // Both sides are taken to cents first, so only a difference that shows in cents is reported.
    const double ipi = ArredondaValor(Valor(c, "VLRIPI"), 2), soma = ArredondaValor(SomaIPI, 2);
    if (ipi != soma)
        E(U("Valor Total do IPI difere em (") + Numero(ipi - soma) + U(") da soma Valor IPI dos itens."));
    // Uses the context's own question when there is one, otherwise the message box; the callers go
    // on only with idYes.
    auto pergunta = [this](const QString& texto) {
        return m_ctx.Pergunta ? m_ctx.Pergunta(texto) : MostraMensagem(texto, QStringLiteral("Aviso"), 4);
    };
    if (R(c, "SUBSTT", 4) != 0 && !ItemSubstituido) {
        const QString m = U("Esta nota possui valor de Substituição Tributária, porém nenhum produto foi informado como substituído.");
        // With an item of CST 90 or 900 in the purchase the user decides; without one the message
        // stands.
        if (!CST90)
            E(m);
        else if (pergunta(m.chopped(1) + U(". Continuar?")) != idYes)
            return false;
    }
    if (R(c, "VLRRET", 4) != 0 && !ItemRetencao) {
        const QString m = U("Esta nota possui valor de Retenção de Substituição Tributária, porém nenhum produto foi informado como "
                            "Retém ST na Fonte.");
        if (!CST90)
            E(m);
        else if (pergunta(m + U(" Continuar?")) != idYes)
            return false;
    }
    // A net value of zero leaves nothing to share out. The grids are 0 cost centres, 1 business
    // units and 2 accounts.
    if (R(c, "VLRLIQ", 4) > 0)
        for (int grade = 0; grade < 3; ++grade)
            Rateio(grade);
    // False comes back only from a question answered with no; true does not mean that no message
    // was given.
    return true;
}

// Checks one apportionment grid against the net value, stamps the purchase's keys on its rows and
// settles a single missing cent. Grid 2 also gives the header its main account.
void TValidacaoCompra::Rateio(int grade)
{
    TZQuery* c = m_dm.qrDin_Compra;
    TZQuery* ds = m_dm.RateioTrabalho(grade);
    if (!ds->Active())
        return;
    // When the grid is disabled its rows are still walked, but a total that does not match is not
    // reported.
    const bool habilitada = grade == 0 ? m_ctx.GradeCustos : grade == 1 ? m_ctx.GradeUnidades : m_ctx.GradeContas;
    const bool placeholder = FornecedorPlaceholder();
    if (grade < 2 && ds->IsEmpty() && habilitada && !placeholder)
        E(grade == 0 ? U("Efetue o Rateio por Centros de Custos.") : U("Efetue o Rateio por Centros de Receitas."));
    // The four lists below are indexed by the grid number, so their entries must keep the order 0,
    // 1, 2.
    static const char* const invalido[] = {"Há valor inválido no Centro de Custos.", "Há valor inválido no Unidade de Negócios.",
                                           "Há valor inválido no Contas Contábeis."};
    static const char* const semCodigo[] = {"Existe Centro de Custo não Informado.", "Existe Unidade de Negócios não Informado.",
                                            "Informe ao menos uma conta contábil."};
    static const char* const repetido[] = {"Existem Centro de Custos repetidos.", "Existem Unidade de Negócios repetidos.",
                                           "Existem Contas Contábeis repetidos."};
    static const char* const total[] = {") não confere com o Total de Centro de Custo(", ") não confere com o Total de Unidade de Negócios(",
                                        ") não confere com o Total das Contas Contábeis("};
    Currency soma;
    // The codes seen so far, each after an underscore, such as "_00012_00034".
    QString vistas;
    double maior = 0;
    {
        Controles desligados(ds, true);
        // The account grid's own events stay off while the loop edits and posts; they are switched
        // back on after success and after a failure.
        if (grade == 2 && m_ctx.LigaEventosRateio)
            m_ctx.LigaEventosRateio(2, false);
        try {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                EmEdicao(ds);
                // The keys of the parent purchase are written to each row, so rows typed before
                // the header had them are brought in line.
                TdmRegCompras::DefineForcado(*ds, N("CODFIL"), F(c, "CODFIL").Value());
                TdmRegCompras::DefineForcado(*ds, N("SEQUEN"), F(c, "SEQUEN").Value());
                if (grade == 2)
                    TdmRegCompras::DefineForcado(*ds, N("TIPNOT"), F(c, "TIPNOT").Value());
                if (!(R(ds, "VLRRAT", 4) > 0))
                    E(U(invalido[grade]));
                // Added even when the row was just reported, so the total below speaks for all
                // rows.
                soma += F(ds, "VLRRAT").AsCurrency();
                const char* codigo = grade == 0 ? "CODCUS" : grade == 1 ? "CODCTR" : "SEQCTA";
                if (Nulo(ds, codigo))
                    E(U(semCodigo[grade]));
                // An account by its branch and number as stored (right-aligned to 10).
                const QString chave = grade == 2 ? Txt(ds, "FILCTA") + QLatin1Char('|') + Txt(ds, "SEQCTA")
                                                 : PreencheEsquerda(Txt(ds, codigo), QLatin1Char('0'), 5);
                // The search is for a piece of text, which is why codes are padded to five places:
                // unpadded, "_1" would be found inside "_12".
                if (vistas.contains(QLatin1Char('_') + chave))
                    E(U(repetido[grade]));
                else
                    vistas += QLatin1Char('_') + chave;
                // The header takes the account with the largest share. The comparison is strict,
                // so of 40, 60 and 60 the second row is chosen and the third changes nothing.
                if (grade == 2 && R(ds, "VLRRAT", 4) > maior) {
                    maior = R(ds, "VLRRAT", 4);
                    EmEdicao(c);
                    for (const char* campo : {"FILCTA", "SEQCTA", "TIPCTA"})
                        TdmRegCompras::DefineForcado(*c, N(campo), F(ds, campo).Value());
                }
                PostaSePendente(ds);
            }
        } catch (...) {
            if (grade == 2 && m_ctx.LigaEventosRateio)
                m_ctx.LigaEventosRateio(2, true);
            // The failure goes on to the caller once the events are back.
            throw;
        }
        if (grade == 2 && m_ctx.LigaEventosRateio)
            m_ctx.LigaEventosRateio(2, true);
        if (grade > 0) {
            ConfiguraCampoNumerico(&F(ds, "VLRRAT"), 12, 2, false, 0);
            if (TZField* v = ds->FindField(N("VIRTUAL")))
                ConfiguraCampoNumerico(v, 5, 2, false, 0);
        }
    }
    // One missing cent goes to the first row.
    qint64 centavosSoma = qint64(std::nearbyint(soma.ParaReal() * 100));
    // Whole cents make the comparisons below exact, which sums of floating numbers would not be.
    const qint64 centavosLiquido = qint64(std::nearbyint(Valor(c, "VLRLIQ") * 100));
    // Three shares of 33,33 give 9999 cents against 10000, so the first row becomes 33,34. An
    // excess, or a gap of two cents or more, is not corrected but reported.
    if (!ds->IsEmpty() && centavosLiquido - centavosSoma == 1) {
        if (m_ctx.LigaEventosRateio)
            m_ctx.LigaEventosRateio(grade, false);
        try {
            ds->First();
            EmEdicao(ds);
            // Currency counts in ten-thousandths, so a raw 100 is 0,01.
            F(ds, "VLRRAT").SetAsCurrency(F(ds, "VLRRAT").AsCurrency() + Currency::DoBruto(100));
            ds->Post();
        } catch (...) {
            if (m_ctx.LigaEventosRateio)
                m_ctx.LigaEventosRateio(grade, true);
            throw;
        }
        if (m_ctx.LigaEventosRateio)
            m_ctx.LigaEventosRateio(grade, true);
        // Keeps the sum in step with the corrected row; otherwise the test below would report a
        // difference that is already gone.
        ++centavosSoma;
    }
    if (centavosLiquido != centavosSoma && habilitada && !placeholder)
        E(U("O Valor Líquido (") + Moeda(double(centavosLiquido) / 100) + U(total[grade]) + Moeda(double(centavosSoma) / 100)
          + U(")."));
}

// Reports repeated notes and stamps the purchase's keys on each referenced note.
void TValidacaoCompra::NotasReferenciadas()
{
    TZQuery* c = m_dm.qrDin_Compra;
    TZQuery* ds = m_dm.qr_COMXCOM;
    if (!ds->Active())
        return;
    QString vistas;
    Controles desligados(ds, true);
    // The fields are opened because the key columns below are written through SetValue and not
    // through DefineForcado.
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Fields(i).ReadOnly = false;
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString chave = Txt(ds, "CHAVEA");
            if (vistas.contains(QLatin1Char('_') + chave))
                E(U("Existem Notas de Referência repetidas."));
            else
                vistas += QLatin1Char('_') + chave;
            EmEdicao(ds);
            F(ds, "CODFIL").SetValue(F(c, "CODFIL").Value());
            // FILDOC and CODFIL both take the header's CODFIL, and SEQDOC takes its SEQUEN.
            F(ds, "FILDOC").SetValue(F(c, "CODFIL").Value());
            F(ds, "SEQDOC").SetValue(F(c, "SEQUEN").Value());
            PostaSePendente(ds);
        }
    } catch (...) {
        // Only VIRTUAL stays writable. The same lock is set after a normal run, so a failure
        // cannot leave the key columns open.
        for (int i = 0; i < ds->FieldCount(); ++i)
            ds->Fields(i).ReadOnly = ds->Fields(i).FieldName().compare(QLatin1String("VIRTUAL"), Qt::CaseInsensitive) != 0;
        throw;
    }
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Fields(i).ReadOnly = ds->Fields(i).FieldName().compare(QLatin1String("VIRTUAL"), Qt::CaseInsensitive) != 0;
}

// Compares the cost update flag of the purchase with that of its supplier and returns a sentence
// on a mismatch; it changes nothing.
QString TValidacaoCompra::ConsistenciaCustos()
{
    TZQuery* c = m_dm.qrDin_Compra;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT ATUCUS FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    q.ParamByName(QStringLiteral("FILCLI")).SetValue(F(c, "FILFOR").Value());
    q.ParamByName(QStringLiteral("CODCLI")).SetValue(F(c, "CODFOR").Value());
    q.Open();
    // A supplier that is not found has an empty flag, which matches neither comparison, so the
    // result is empty as if the two agreed.
    const QString compra = Txt(c, "ATUCUS"), fornecedor = q.IsEmpty() ? QString() : Txt(&q, "ATUCUS");
    if (compra == QLatin1String("T") && fornecedor == QLatin1String("F"))
        return U("Custos serão atualizados para a compra porém não para o fornecedor.");
    if (compra == QLatin1String("F") && fornecedor == QLatin1String("T"))
        return U("Custos serão atualizados para o fornecedor porém não para a compra.");
    return QString();
}

// Sums the rows by rate and fiscal code. `origem` has the form built by AdicionaResumo and must
// not be empty, since FROM () with nothing inside is no valid SQL. The CODCFO returned is the code
// from TD_CFO and not the key that the source rows carry.
QStringList SqlResumoTributario(const QString& origem)
{
    QStringList s;
    s << QStringLiteral("SELECT COALESCE(ROUND(ICO.ICMITE, 2), 0) AS ICMITE, CFO.CODCFO,")
      << QStringLiteral("       CAST(SUM(ICO.BASICM) AS FLOAT) AS BASICM, CAST(SUM(ICO.VLRICM) AS FLOAT) AS VLRICM,")
      << QStringLiteral("       CAST(SUM(ICO.ISEICM) AS FLOAT) AS ISEICM, CAST(SUM(ICO.OUTICM) AS FLOAT) AS OUTICM,")
      << QStringLiteral("       CAST(SUM(ICO.VLRMOV) AS FLOAT) AS VLRMOV, CAST(SUM(ICO.QTDMOV) AS FLOAT) AS QTDMOV")
      << QStringLiteral("  FROM (") << origem << QStringLiteral(") ICO")
      << QStringLiteral(" INNER JOIN TD_CFO CFO ON ICO.CODCFO = CFO.CODTAB")
      << QStringLiteral(" GROUP BY ICO.ICMITE, CFO.CODCFO");
    return s;
}
