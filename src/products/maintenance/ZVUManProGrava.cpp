/*
 * Validates the values of a product, its grade, balance and taxes, and prepares texts and values
 * for replicating a field. The checks read fields by name through the function they are given, so
 * they do not depend on where the record is kept. Each returns at its first failure, with the
 * message, a type number and, where one is given, the field concerned; a default result means no
 * failure. The order of the tests therefore decides which message the user sees. The supplier tax
 * check differs: it gathers all the gaps into one text.
 */
#include "ZVUManProGrava.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"

#include <QMetaType>

const char* const kMensagemTipoNaoReplicavel = "Este tipo de dado não pode ser replicado.";

namespace {

QString S(const char* texto) { return QString::fromUtf8(texto); }

// A stored zero is not empty, because its text is "0". Several checks below rely on this to tell
// "not filled in" from "filled in with zero".
bool Vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// A number as the sets hold it (exact decimal text, Currency, double); null and text that is no
// number count as 0.
Currency Numero(const QVariant& v) { return CurrencyDeVariant(v); }

// Lets limits be compared as Currency with Currency, without passing through double.
Currency Inteiro(int n) { return Currency::DoInteiro(n); }

QString Texto(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

TFalhaGravaManPro Falha(const QString& mensagem, const char* campo, int tipo = 1)
{
    // A null campo leaves the field name empty, for failures that point to no field.
    return {mensagem, tipo, campo ? QString::fromLatin1(campo) : QString()};
}

// Strictly between 0 and 100.
bool PercentualAberto(const QVariant& v) { return Numero(v) > Inteiro(0) && Numero(v) < Inteiro(100); }

const char* const kSituacoesPorValor = "\"03 - Ope. Trib. Alíq Und Med.Pro\", \"49 - Outras Operações de Saída\" ou \"99 - Outras "
                                       "Operações\".";

bool SituacaoPorValor(const QString& situacao)
{
    // Compared as text with two digits, so "3" is not taken for "03".
    return situacao == QLatin1String("03") || situacao == QLatin1String("49") || situacao == QLatin1String("99");
}

// The PIS or COFINS value rate against its tax situation (steps 8, 9 and 14, 15).
TFalhaGravaManPro ChecaAliquotaPorValor(const TLeCampoManPro& l, const char* valor, const char* situacao, const char* nome)
{
    // The rule works both ways. A rate of 1.50 with situation "01" fails the first test; situation
    // "03" with a rate of 0 fails the second. Situations "49" and "99" pass with or without a
    // rate. Negative rates match neither test, so the caller refuses them beforehand.
    const QVariant v = l(valor);
    const QString sit = Texto(l(situacao));
    if (!Vazio(v) && Numero(v) > Inteiro(0) && !SituacaoPorValor(sit))
        return Falha(S("Para informar a Alíquota de %1 por Valor, a situação tributária do %2 precisa ser ")
                         .arg(S(nome), S(nome).toUpper())
                         + S(kSituacoesPorValor),
                     valor);
    // An empty rate also reads as 0 and fails here when the situation is "03".
    if (Numero(v) == Inteiro(0) && sit == QLatin1String("03"))
        return Falha(S("A alíquota de %1 por valor não pode ser zero quando a situação tributária do %2 for \"03 - Ope. "
                       "Trib. Alíq Und Med.Pro\".")
                         .arg(S(nome), S(nome).toUpper()),
                     valor);
    return {};
}

// The IPI situation against the IPI rate and the legal framing (steps 10 to 13).
TFalhaGravaManPro ChecaIpi(const TLeCampoManPro& l, const std::function<QString(const QString&)>& descricao)
{
    const QString sit = Texto(l("SITIPI"));
    if (sit.isEmpty())
        return Falha(S("Informe o Código de Situação Tributária do IPI."), "SITIPI");
    // An empty RESIPI counts as no rate.
    const bool semAliquota = Numero(l("RESIPI")) == Inteiro(0);
    // Compared as text, so these codes are matched without a leading zero.
    static const QStringList isentos{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                     QStringLiteral("5")};
    // Without a description function the message shows the bare code.
    const QString d = descricao ? descricao(sit) : sit;
    if (isentos.contains(sit) && !semAliquota)
        return Falha(S("Código de Situação Tributária do IPI \"") + d + S("\" não deve conter Alíquota maior que zero."), "SITIPI");
    // The opposite of the test above: situation 0 demands a rate, while 1 to 5 forbid one.
    if (sit == QLatin1String("0") && semAliquota)
        return Falha(S("Código de Situação Tributária do IPI \"") + d + S("\" deve conter Alíquota maior que zero."), "SITIPI");
    // The framing code is optional; the range tests below apply only when it is filled in.
    const QString enq = Texto(l("CODENQ"));
    if (enq.isEmpty())
        return {};
    // Text that is not a number becomes 0, which lies outside all three ranges below and so fails
    // for the situations they cover.
    const int codigo = enq.toInt();
    const int cst = sit.toInt();
    // Both limits belong to the range: for situation 2, codes 301 and 399 pass and 300 fails.
    const auto fora = [codigo](int de, int ate) { return codigo < de || codigo > ate; };
    const QString base = S("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de %1.");
    // Each pair of situations has its own range of framing codes: 2 and 52 take 301 to 399, 4 and
    // 54 take 1 to 99, 5 and 55 take 101 to 199. Other situations accept any code.
    if ((cst == 2 || cst == 52) && fora(301, 399))
        return Falha(base.arg(S("Isenção")), "CODENQ");
    if ((cst == 4 || cst == 54) && fora(1, 99))
        return Falha(base.arg(S("Imunidade")), "CODENQ");
    if ((cst == 5 || cst == 55) && fora(101, 199))
        return Falha(base.arg(S("Suspensão")), "CODENQ");
    return {};
}

} // namespace

TFalhaGravaManPro ChecaGradeManPro(const TLeCampoManPro& l)
{
    // The bonus checks run only when the units are in order, so a unit failure is reported first.
    const TFalhaGravaManPro f = ChecaUnidadesGradeManPro(l);
    return f.Falhou() ? f : ChecaBonusGradeManPro(l);
}

TFalhaGravaManPro ChecaUnidadesGradeManPro(const TLeCampoManPro& l)
{
    const QString tipval = Texto(l("TIPVAL"));
    // A TIPVAL of "0" or empty asks for no term; any other value needs VALIDA filled in and
    // different from zero.
    if (tipval != QLatin1String("0") && !tipval.isEmpty() && (Vazio(l("VALIDA")) || Numero(l("VALIDA")) == Inteiro(0)))
        return Falha(S("Informe a garantia/validade para a grade."), "TIPVAL");
    if (Vazio(l("UNIDAD")))
        return Falha(S("É necessário informar a unidade de venda."), "UNIDAD");
    if (Vazio(l("UNIFOR")))
        return Falha(S("É necessário informar a unidade de compra."), "UNIFOR", 2);
    if (Vazio(l("VALCON")))
        return Falha(S("É necessário informar o valor de conversão."), "VALCON", 2);
    return {};
}

TFalhaGravaManPro ChecaBonusGradeManPro(const TLeCampoManPro& l)
{
    const QVariant bonus = l("QTDBON");
    // An empty bonus passes this test and is refused by the next one only when USABON is "T"; a
    // bonus typed as 0 fails here whatever USABON holds.
    if (!Vazio(bonus) && Numero(bonus) <= Inteiro(0))
        return Falha(S("Quantidade bônus inválida para a grade."), nullptr, 2);
    if (Vazio(bonus) && Texto(l("USABON")) == QLatin1String("T"))
        return Falha(S("\"Quantidade bônus\" deve ser superior a ZERO para a grade que \"Usa bônus?\"."), nullptr, 2);
    // These fields are optional, but once filled in they must be above zero: empty passes, 0
    // fails. The first one that fails, in table order, gives the message.
    const struct {
        const char* campo;
        const char* mensagem;
    } positivos[] = {{"PERTOLREP", "\"Valor da Margem de Tolerância (%)\" deve ser superior a Zero."},
                     {"VLRTOLREP", "\"Valor da Margem de Tolerância\" deve ser superior a Zero."},
                     {"PERIND", "\"% Comissão para Indicador\" deve ser superior a Zero."}};
    for (const auto& p : positivos)
        if (!Vazio(l(p.campo)) && Numero(l(p.campo)) <= Inteiro(0))
            return Falha(S(p.mensagem), nullptr, 2);
    // Zero is accepted here, unlike the fields above, so an empty value, read as 0, passes without
    // a test of its own.
    if (Numero(l("MAXPAR")) < Inteiro(0))
        return Falha(S("\"Máximo de parcelas\" da grade deve ser maior ou igual a Zero."), nullptr, 2);
    return {};
}

TFalhaGravaManPro ChecaSaldoManPro(const TLeCampoManPro& l)
{
    bool custo = false;
    // One filled field of the four is enough, and a typed 0 counts as filled.
    for (const char* c : {"INI_CM", "QTD_CM", "VLR_CM", "VLRCMG"})
        custo = custo || !Vazio(l(c));
    // The reason is demanded only while CODMUL is zero or empty; any other CODMUL waives it.
    if (custo && Vazio(l("MOT_CM")) && Numero(l("CODMUL")) == Inteiro(0))
        return Falha(S("Informe o Motivo para Custo Médio Inicial."), "MOT_CM");
    return {};
}

TFalhaGravaManPro ChecaProdutoServicoManPro(const TLeCampoManPro& l)
{
    // An empty TIPPRO differs from "0" too, so it also requires the service.
    if (Texto(l("TIPPRO")) != QLatin1String("0") && Vazio(l("CODSRV")))
        return Falha(S("Informe a Descrição do Serviço."), "CODSRV");
    const struct {
        const char* campo;
        const char* mensagem;
    } percentuais[] = {
        {"DESECO", "% de Desconto na Loja Virtual deve ser maior que 0% e menor que 100%."},
        {"VENPIS", "% de PIS para Venda na Loja Virtual deve ser maior que 0% e menor que 100%."},
        {"VENCOF", "% de COFINS para Venda na Loja Virtual deve ser maior que 0% e menor que 100%."},
    };
    // Empty passes; otherwise both ends are excluded, so 0 and 100 fail while 0.01 and 99.99 pass.
    for (const auto& p : percentuais)
        if (!Vazio(l(p.campo)) && !PercentualAberto(l(p.campo)))
            return Falha(S(p.mensagem), p.campo);
    return {};
}

TFalhaGravaManPro ChecaProdutoTributosManPro(const TLeCampoManPro& l, const std::function<QString(const QString&)>& descricaoSitIpi)
{
    // Negative rates are refused first because ChecaAliquotaPorValor tests only for values above
    // zero or equal to it.
    if (Numero(l("VLRPIS")) < Inteiro(0))
        return Falha(S("A alíquota de PIS por valor não pode ser negativa."), "VLRPIS");
    if (Numero(l("VLRCOF")) < Inteiro(0))
        return Falha(S("A alíquota de COFINS por valor não pode ser negativa."), "VLRCOF");
    if (TFalhaGravaManPro f = ChecaAliquotaPorValor(l, "VLRPIS", "SITPIS", "PIS"); f.Falhou())
        return f;
    // IPI is checked between PIS and COFINS, so its message comes before a COFINS mismatch when
    // both are wrong.
    if (TFalhaGravaManPro f = ChecaIpi(l, descricaoSitIpi); f.Falhou())
        return f;
    if (TFalhaGravaManPro f = ChecaAliquotaPorValor(l, "VLRCOF", "SITCOF", "Cofins"); f.Falhou())
        return f;
    if (Vazio(l("CODRGC")))
        return Falha(S("Informe a regra de comercialização."), "CODRGC");
    const QVariant subsidio = l("SUBFRE");
    // The subsidy may be left empty; when filled in it must be above 0 and at most 100. Here 100
    // itself is valid, unlike the online shop percentages.
    if (!Vazio(subsidio) && Numero(subsidio) <= Inteiro(0))
        return Falha(S("% Subsídio do Frete para Orçamento deve ser maior que zero"), "SUBFRE");
    if (!Vazio(subsidio) && Numero(subsidio) > Inteiro(100))
        return Falha(S("% Subsídio do Frete para Orçamento não pode ser maior que 100%"), "SUBFRE");
    if (Vazio(l("CODIMG")))
        return Falha(S("Informe o Grupo de Imagens."), "CODIMG");
    if (Vazio(l("ESTCHE")))
        return Falha(S("Informe o Controle de Estoque (PDV)."), "ESTCHE");
    return {};
}

TFalhaGravaManPro ChecaImpostoManPro(const TLeCampoManPro& l)
{
    const QString subtri = Texto(l("SUBTRI"));
    // An empty RESICM reads as 0, so for "0" and "3" it fails like a typed zero.
    if ((subtri == QLatin1String("0") || subtri == QLatin1String("3")) && Numero(l("RESICM")) == Inteiro(0))
        return Falha(S("Favor preencher Alíquota do ICMS"), "RESICM");
    // Reached by "3" with its ICMS rate already present: this situation needs both the rate and a
    // positive MVA.
    if (subtri == QLatin1String("3") && Numero(l("MVAVEN")) <= Inteiro(0))
        return Falha(S("Favor preencher MVA interno"), "MVAVEN");
    // An empty reduction reads as 0 and passes. The message ends with the record's ESTADO, to show
    // which state's row is wrong.
    if (Numero(l("REDINT")) < Inteiro(0))
        return Falha(S("% Redução de ICMS para Operações Interestaduais com este Destino não deve ser menor que 0 para UF: ")
                         + Texto(l("ESTADO")) + QLatin1Char('.'),
                     "REDINT");
    return {};
}

QString LacunasImpostoFornecedorManPro(const TLeCampoManPro& l)
{
    // The flag texto chooses how a missing value is recognised: blank for text columns, null for
    // numeric ones.
    const struct {
        const char* campo;
        bool texto;
        const char* rotulo;
    } colunas[] = {
        {"ORIPRO", true, "\"Origem do Produto\" não Informada para o Fornecedor: "},
        {"ICMTIP", true, "\"Tipo de Tributação\" não Informado para o Fornecedor: "},
        {"PERICM_INT_ORIG", false, "\"% ICMS Inter. Origem\" não Informado para o Fornecedor: "},
        {"PERICM_INT_DEST", false, "\"% ICMS Inter. Dest.\" não Informado para o Fornecedor: "},
        {"PERICM_FOR_DEST", false, "\"% ICMS Op. Int. Dest.\" não Informado para o Fornecedor: "},
        {"REDICM", false, "\"% Red. ICMS\" não Informado para o Fornecedor: "},
        {"PERMVA", false, "\"% MVA\" não Informado para o Fornecedor: "},
        {"PERIPI", false, "\"% de IPI\" não Informado para o Fornecedor: "},
    };
    // The same supplier name and state close each line, so they are put together once before the
    // loop.
    const QString quem = l("NOMCLI").toString() + QLatin1Char(' ') + l("ULTNOM").toString() + QStringLiteral("  na UF: ")
                         + l("UF_ORI").toString();
    QString r;
    for (const auto& c : colunas) {
        const QVariant v = l(c.campo);
        // A typed 0 in a numeric column is an answer, not a gap: PERIPI with 0 adds nothing,
        // PERIPI null adds a line.
        if (c.texto ? Vazio(v) : v.isNull())
            r += QStringLiteral("\r\n") + S(c.rotulo) + quem;
    }
    // Each gap starts with its own line break, so the text can follow a heading directly; it is
    // empty when nothing is missing.
    return r;
}

// QString::replace changes the string in place, hence the copy of the argument here and in the
// next function.
QString SemBarrasManPro(const QString& texto) { return QString(texto).replace(QLatin1Char('\\'), QLatin1Char('/')); }

// One character is exchanged for another, so the length stays the same.
QString SemApostrofosManPro(const QString& texto) { return QString(texto).replace(QLatin1Char('\''), QLatin1Char(' ')); }

TTipoReplicaManPro TipoReplicaManPro(int tipo)
{
    // Takes a QMetaType id. Whole number types are not listed and therefore fall under Outro, as
    // does any custom type.
    switch (tipo) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray: return TTipoReplicaManPro::Texto;
    case QMetaType::Bool: return TTipoReplicaManPro::Logico;
    case QMetaType::Double:
    case QMetaType::Float: return TTipoReplicaManPro::Real;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return TTipoReplicaManPro::DataHora;
    default: return TTipoReplicaManPro::Outro;
    }
}

QStringList LegendasReplicaManPro(const QString& titulo, bool mesmoNcm)
{
    // A title "Custo~Final" is shown as "Custo Final".
    const QString t = QString(titulo).replace(QLatin1Char('~'), QLatin1Char(' '));
    const QString sufixo = mesmoNcm ? QStringLiteral(" de mesmo NCM") : QString();
    return {QStringLiteral("Replicar '") + t + QStringLiteral("' para todos") + sufixo,
            QStringLiteral("Replicar '") + t + QStringLiteral("' para marcados") + sufixo};
}

// A cost of 200 with 10 percent gives 20 + 200 = 220; with -10 it gives 180, and with 0 the cost
// is unchanged. Nothing is rounded here.
double CustoReposicaoAjustadoManPro(double custo, int percentual) { return custo * percentual / 100.0 + custo; }
