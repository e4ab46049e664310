/*
 * Checks a payment plan before it is saved and prepares its external code and branch rows. Each
 * plan check is a condition with a message, handed to one accumulator that appends the messages of
 * the failing ones to a single text. MensagensPlano builds that accumulator over the typed plan
 * and runs its four groups in a fixed order, which is the order the user reads. The functions only
 * read what they are given and touch neither window nor database, so the caller must fill in the
 * control states and lookups first.
 */
#include "ZVUCDPLA.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"

namespace {
// The messages carry accented letters, so the literals are decoded as UTF-8; column and control
// names are plain ASCII and go through Latin-1.
QString S(const char* t) { return QString::fromUtf8(t); }

// An "empty" check: the control, its column, the message and whether it holds regardless of
// the control being enabled.
struct TVazioPlano {
    const char* controle;
    const char* coluna;
    const char* mensagem;
    // Entries that leave this out get false and are asked for only while their control is enabled;
    // PRAIDE and PRIIDE set it to true.
    bool sempre = false;
};

// Checks 38 to 71 that only ask for a value (38 is a list box: see the caller).
const TVazioPlano VaziosPlano[] = {
    {"DBVLTXMU", "VLTXMU", "Informe o valor da Multa!"},
    {"DBATRMAX", "ATRMAX", "Informe Maior Atraso!"},
    {"DBMEDMAX", "MEDMAX", "Informe Maior Méd. Atraso!"},
    {"DBPERIOD", "PERIOD", "Informe Intervalo!"},
    {"DBCHRREC", "CHRREC", "Informe Nº Máx. Dias Cheque/Parcela!"},
    {"DBPRAMIN", "PRAMIN", "Informe o valor mínimo do 1º Recebimento (dias)!"},
    {"DBPRAMAX", "PRAMAX", "Informe o valor máximo do 1º Recebimento (dias)!"},
    {"DBPRAIDE", "PRAIDE", "Informe o valor ideal do 1º Recebimento (dias)!", true},
    {"DBPRIMIN", "PRIMIN", "Informe o percentual mínimo do 1º Recebimento(%)!"},
    {"DBPRIMAX", "PRIMAX", "Informe o percentual máximo do 1º Recebimento(%)!"},
    {"DBPRIIDE", "PRIIDE", "Informe o percentual ideal do 1º Recebimento(%)!", true},
};
// Kept apart from the first table because Valores puts the PRIIDE limit check between the two;
// merging them would change the order of the messages.
const TVazioPlano VaziosPlanoFinal[] = {
    {"DBPARMIN", "PARMIN", "Informe o número mínimo de Parcelas!"},
    {"DBPARMAX", "PARMAX", "Informe o número máximo de Parcelas!"},
    {"DBPARIDE", "PARIDE", "Informe o número ideal de Parcelas!"},
    {"DBPZOMIN", "PZOMIN", "Informe o valor mínimo do Prazo Médio!"},
    {"DBPZOMAX", "PZOMAX", "Informe o valor máximo do Prazo Médio!"},
    {"DBPZOIDE", "PZOIDE", "Informe o valor ideal do Prazo Médio!"},
    {"DBABAMIN", "ABAMIN", "Informe o valor mínimo de Arredondamento!"},
    {"DBABAMAX", "ABAMAX", "Informe o valor máximo de Arredondamento!"},
    {"DBVLRMIN", "VLRMIN", "Informe o valor mínimo de Venda!"},
    {"DBVLRMAX", "VLRMAX", "Informe o valor máximo de Venda!"},
    {"cbBaixaGrid", "CODBAI", "Informe a Instrução da Baixa!"},
    {"DBPERENT", "PERENT", "Informe o Percentual de Entrada da Comissão!"},
    {"DBPerComPla", "PERCOM", "Informe o Percentual (Demais) da Comissão!"},
    {"DBACRDIA", "ACRDIA", "Informe o Percentual de Acréscimo nos Juros!"},
    {"DBCARMAX", "CARMAX", "Informe os dias de Carência nos Juros!"},
    {"DBDESANT", "DESANT", "Informe o Percentual do desconto antecipado nos Juros!"},
    {"DBDIAANT", "DIAANT", "Informe os dias no desconto antecipado nos Juros!"},
    {"DBDIATIT", "DIATIT", "Informe os dias para Titulos nos Juros!"},
    {"DBDE1MIN", "DE1MIN", "Informe o valor mínimo para Desconto/Acréscimo!"},
    {"DBBONPGT", "BONPGT", "Informe a porcentagem de bônus para pagamento antecipado!"},
    {"DBJURFLX", "JURFLX", "Informe o Percentual de Juros FLEX!"},
};

// Reads the plan through short accessors and collects the failures in m_texto. The groups do not
// depend on each other's results, so a failure in one does not keep the others from running.
class TConferePlano {
public:
    explicit TConferePlano(const TPlanoDigitado& p) : m_p(p) {}

    // A column missing from the hash comes back as an invalid QVariant, which Vazio counts as
    // empty; a mistyped column name therefore looks like a field left blank.
    QVariant V(const char* c) const { return m_p.campos.value(QString::fromLatin1(c)); }
    // Null and blanks alone are both empty, while a typed "0" is a value and has to be judged by a
    // numeric check.
    bool Vazio(const char* c) const
    {
        const QVariant v = V(c);
        return v.isNull() || v.toString().trimmed().isEmpty();
    }
    // Checks that must not judge an empty field as a number test Vazio beside this reading.
    Currency C(const char* c) const { return CurrencyDeVariant(V(c)); }
    QString T(const char* c) const { return V(c).toString().trimmed(); }
    // The match is case-sensitive, so the name must be spelled exactly as the window reports it,
    // as in "DBNivUsuPla".
    bool Hab(const char* controle) const { return m_p.habilitados.contains(QString::fromLatin1(controle)); }
    bool SemEscolha(const char* controle) const { return m_p.semEscolha.contains(QString::fromLatin1(controle)); }
    // The separator goes before each message: failures A and B give "\n\rA\n\rB", and a text still
    // empty at the end means that no check failed. The message argument is built even when the
    // condition is false.
    void Se(bool condicao, const QString& mensagem)
    {
        if (condicao)
            m_texto += QStringLiteral("\n\r") + mensagem;
    }
    // Walks a table from inicio up to, but not including, fim, so std::begin and std::end fit and
    // a new table entry is picked up without other changes.
    void Vazios(const TVazioPlano* inicio, const TVazioPlano* fim)
    {
        for (const TVazioPlano* v = inicio; v != fim; ++v)
            Se((v->sempre || Hab(v->controle)) && Vazio(v->coluna), S(v->mensagem));
    }
    // Checks 1 to 13: identification and the lists.
    void Identificacao()
    {
        // Only a new plan is tested for a code already in use; an existing plan skips this check
        // whatever the flag holds.
        Se(m_p.novo && !Vazio("CODEXT") && m_p.codigoExternoUsado, S("Código externo já usado em outro plano!"));
        // Applies whether or not a control is enabled: with PROPOR 'T', a DE1IDE of 0 is refused
        // and 0.5 passes.
        Se(C("DE1IDE") <= Currency(0) && T("PROPOR") == QLatin1String("T"),
           S("Para planos com proporcionalidade de desconto/acrescimo, é necessário informar algum valor para o mesmo."));
        Se(Hab("DBPREINF") && SemEscolha("DBPREINF"), S("Preencha o Preço informado!"));
        Se(Hab("DBNivUsuPla") && SemEscolha("DBNivUsuPla"), S("Informe o nível autorizado!"));
        Se(Hab("DBDESPGT") && Vazio("DESPGT"), S("Informe a descrição do plano!"));
        Se(Hab("DBCODCOB") && SemEscolha("DBCODCOB"), S("Informe o tipo de cobrança do plano!"));
        Se(Hab("DBTIPPLA") && Vazio("TIPPLA"), S("Informe o Tipo do Plano!"));
        Se(Hab("DBFORMUL") && SemEscolha("DBFORMUL"), S("Informe fórmula da comissão!"));
        Se(Hab("DBCOMSOB") && SemEscolha("DBCOMSOB"), S("Informe sobre que valor será gerada a comissão!"));
        // Anything but the text "0" or "1" fails, an empty field included.
        Se(Hab("DBFLGJUR") && T("FLGJUR") != QLatin1String("0") && T("FLGJUR") != QLatin1String("1"),
           S("Informe se o juro é Simples ou Composto!"));
        // These three refuse negative numbers only and let zero through; a blank in the same
        // columns is asked for later by VaziosPlanoFinal.
        Se(Hab("DBDESANT") && C("DESANT") < Currency(0), S("O percentual de desconto antecipado não pode ser negativo!"));
        Se(Hab("DBDIAANT") && C("DIAANT") < Currency(0), S("Informe os dias de desconto antecipado!"));
        Se(Hab("DBDIATIT") && C("DIATIT") < Currency(0), S("Informe os dias para os Títulos!"));
    }
    // Checks 14 to 29: the ranges of the conditions.
    void Faixas()
    {
        // Neither the maximum nor the ideal may lie below the minimum. With PRAMIN 10, PRAMAX 30
        // and PRAIDE 5 the second half fails, since 10 > 5; equal values pass.
        Se(Hab("DBPRAMIN") && (C("PRAMAX") < C("PRAMIN") || C("PRAMIN") > C("PRAIDE")),
           S("Dados inválidos para o número de dias do 1º recebimento!"));
        // Runs only for a PRIIDE above zero. A filled PRIIDE of zero or less is reported by
        // Valores with the same message, so the two conditions never both add it.
        Se(Hab("DBPRIMIN") && C("PRIIDE") > Currency(0) && (C("PRIMAX") < C("PRIMIN") || C("PRIMIN") > C("PRIIDE")),
           S("Dados inválidos para o percentual do 1º recebimento!"));
        Se(Hab("DBCHRREC") && C("CHRREC") < Currency(0), S("Nº máximo de dias para Cheque/Parcela não pode ser menor que 0!"));
        Se(Hab("DBDE1MIN") && (C("DE1MAX") < C("DE1MIN") || C("DE1MIN") > C("DE1IDE")),
           S("Dados inválidos para a linha de Desconto\\Acréscimo!"));
        const bool parcelas = Hab("DBPARMIN");
        Se(parcelas && C("PARMIN") == Currency(0), S("Número de Parcelas não pode ser zero!"));
        Se(parcelas && (C("PARMAX") < C("PARMIN") || C("PARMIN") > C("PARIDE")), S("Dados inválidos para o Número de parcelas!"));
        // A contract must have PARMIN 1 by the check below, so while DBPARMIN is enabled it passes
        // here only with JURTOT 'T'.
        Se(parcelas && T("JURTOT") != QLatin1String("T") && C("PARMIN") == Currency(1),
           S("Plano SEM juros sobre o total da nota devem ter mais que uma (1) parcela (Condições/Número de Parcelas)!"));
        // TIPPLA 1 counts as a contract only while its control is enabled; with DBTIPPLA disabled,
        // both the single-instalment and the NROMES checks are skipped.
        const bool contrato = Hab("DBTIPPLA") && C("TIPPLA") == Currency(1);
        Se(contrato && (C("PARMIN") != Currency(1) || C("PARMAX") != Currency(1)),
           S("Contratos devem obrigatoriamente conter uma (1) parcela!"));
        Se(Hab("DBPZOMIN") && (C("PZOMAX") < C("PZOMIN") || C("PZOMIN") > C("PZOIDE")), S("Dados inválidos para o Prazo Médio!"));
        Se(Hab("DBABAMIN") && C("ABAMAX") < C("ABAMIN"), S("Dados inválidos para Arredondamento!"));
        Se(Hab("DBVLRMIN") && C("VLRMAX") < C("VLRMIN"), S("O valor mínimo não pode ser maior que o valor máximo!"));
        Se(contrato && C("NROMES") < Currency(1), S("O nº de meses deve ser no mínimo igual a um (1) para Contratos!"));
        // With COMSOB 1 both commission percentages must be equal: PERENT 3 with PERCOM 5 is
        // refused, 5 with 5 passes. No control state is asked.
        Se(C("COMSOB") == Currency(1) && !Vazio("COMSOB") && C("PERCOM") != C("PERENT"),
           S("Comissão SOBRE valor bruto, ") + S("não pode ter percentagem de ENTRADA diferente ")
               + S("da percentagem das DEMAIS parcelas!"));
        // Keeps MEDMAX between 0 and ATRMAX, both included: an ATRMAX of 5 with a MEDMAX of 10
        // fails.
        Se(Hab("DBMEDMAX") && (C("MEDMAX") < Currency(0) || C("ATRMAX") < C("MEDMAX")), S("Dados inválidos para o atraso do Cliente!"));
        Se(Hab("DBPZOMAX") && C("PARMAX") > Currency(1) && C("PZOMAX") == Currency(0),
           S("Para mais de uma 1 parcela, informe o Prazo Médio!"));
        // A single instalment is the whole payment: with PARMIN and PARMAX both 1, a PRIMIN of 100
        // and a PRIMAX of 90 are refused. A PARMAX of 2 leaves this check out.
        Se(Hab("DBPRIMIN") && C("PARMIN") == Currency(1) && C("PARMAX") == Currency(1)
               && (C("PRIMIN") != Currency(100) || C("PRIMAX") != Currency(100)),
           S("Quando Número de Parcelas igual a 1, ") + S("o 1º Recebimento (%) deve ser de 100% e vice-versa!"));
    }
    // Checks 30 to 37: nickname, validity, currencies and applicability.
    void Validade()
    {
        Se(Hab("DBAPEPGT") && Vazio("APEPGT"), S("Informe o apelido do plano!"));
        Se(Hab("DBDATMIN") && Vazio("DATMIN"), S("Informe a data de validade mínima!"));
        Se(Hab("DBDATMAX") && Vazio("DATMAX"), S("Informe a data de validade máxima!"));
        // Compared only when both dates are filled, since the two checks above ask for a missing
        // one. The same day in both passes.
        Se(!Vazio("DATMIN") && !Vazio("DATMAX") && V("DATMAX").toDate() < V("DATMIN").toDate(),
           S("A data de validade máxima deve ser maior que a mínima!"));
        // A currency list must be both shown and enabled to be demanded, so a plan is not stopped
        // by a list the user cannot see.
        Se(m_p.moedaVisivel && Hab("DBCODMOE") && SemEscolha("DBCODMOE"), S("Informe a moeda das parcelas!"));
        Se(m_p.correcaoVisivel && Hab("DBMOECOR") && SemEscolha("DBMOECOR"), S("Informe a moeda para correção!"));
        Se(SemEscolha("DBAPLICA"), S("Informe a aplicabilidade do plano!"));
        // Applicability 6 may belong to one plan at a time. The other plan's description both
        // triggers the failure and names it in the message; a plan with a negative SIGNAT is not
        // tested.
        Se(!Vazio("APLICA") && C("APLICA") == Currency(6) && C("SIGNAT") >= Currency(0) && !m_p.planoComAplicabilidade6.isEmpty(),
           S("Aplicabilidade \"") + m_p.descricaoAplicabilidade + S("\" já utilizada no plano \"")
               + m_p.planoComAplicabilidade6 + S("\"!"));
    }
    // Checks 38 to 74: the values asked for and the last limits.
    void Valores()
    {
        // A list box reports a missing choice through semEscolha, not through an empty column, so
        // it cannot be an entry of the table below.
        Se(Hab("DBComboINTPMU") && SemEscolha("DBComboINTPMU"), S("Informe o tipo da multa!"));
        Vazios(std::begin(VaziosPlano), std::end(VaziosPlano));
        // A blank PRIIDE has just been asked for by the table, so only a filled one is judged here
        // and the user does not get two messages for one gap.
        Se(!Vazio("PRIIDE") && C("PRIIDE") <= Currency(0), S("Dados inválidos para o percentual do 1º recebimento!"));
        Vazios(std::begin(VaziosPlanoFinal), std::end(VaziosPlanoFinal));
        // ACRBOL is optional: blank and zero pass, a negative value does not.
        Se(!Vazio("ACRBOL") && C("ACRBOL") < Currency(0), S("Dados inválidos para Valor de acréscimo para venda com boleto!"));
        Se(Hab("DBMINPAR") && C("MINPAR") < Currency(0), S("Parcela Mínima deve ter um valor maior ou igual a zero"));
        // INDDES must lie from 0 to 100, both included: 100 passes, while 100.5 and -1 each give
        // their own message.
        const bool indice = Hab("DBINDDES");
        Se(indice && Vazio("INDDES"), S("Informe o Percentual de Redução do Desconto."));
        Se(indice && C("INDDES") < Currency(0), S("Percentual de Redução do Desconto deve ter um valor maior ou igual a zero"));
        Se(indice && C("INDDES") > Currency(100), S("Percentual de Redução do Desconto não pode ser maior que 100%"));
    }
    const QString& Texto() const { return m_texto; }

private:
    // A reference, not a copy: the plan must outlive the checker, as it does in MensagensPlano,
    // where the checker is a local.
    const TPlanoDigitado& m_p;
    QString m_texto;
};
} // namespace

QString MensagensPlano(const TPlanoDigitado& p)
{
    // The order of these calls is the order of the messages, and all four run so that the user
    // sees every failure at once.
    TConferePlano c(p);
    c.Identificacao();
    c.Faixas();
    c.Validade();
    c.Valores();
    return c.Texto();
}

QString CompletaCodigoExternoPlano(const QString& codigo)
{
    const QString t = codigo.trimmed();
    // An empty code is returned before padding, otherwise it would become ten zeros and look like
    // a real code; "123" becomes "0000000123".
    return t.isEmpty() ? t : PreencheEsquerda(t, QLatin1Char('0'), 10);
}

QString CodigoExternoPlano(qint64 codigoTabelaFilial, qint64 plano)
{
    // Maps 0 to 1, 4 to 5 and -3 to 997, so negative table codes count down from 1000. Branch -3
    // with plan 7 gives "997" and "007", hence "0000997007".
    const qint64 filial = codigoTabelaFilial >= 0 ? codigoTabelaFilial + 1 : 1000 - qAbs(codigoTabelaFilial);
    const QString numero = PreencheEsquerda(QString::number(filial), QLatin1Char('0'), 3)
                           + PreencheEsquerda(QString::number(plano), QLatin1Char('0'), 3);
    return PreencheEsquerda(numero, QLatin1Char('0'), 10);
}

// On an early return `vazias` holds only the empty rows met so far, so it is complete only when
// the result is empty. Its indexes ascend and refer to `linhas` as passed; deleting from the last
// one backwards keeps the others valid.
QString ConfereFiliaisPlano(const QVector<TLinhaFilialPlano>& linhas, QVector<int>& vazias)
{
    vazias.clear();
    const auto texto = [](const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); };
    QSet<QString> vistas;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString unidade = texto(linhas[i].unidade);
        const QString filial = texto(linhas[i].filial);
        // Empty rows leave the loop before the key test, so several of them are not taken for
        // duplicates of each other.
        if (unidade.isEmpty() && filial.isEmpty()) {
            vazias << i;
            continue;
        }
        const QString chave = unidade + filial;
        // The set holds earlier rows only, so the message comes at the second occurrence of a key.
        if (vistas.contains(chave))
            return S("Item duplicado na lista. Favor removê-lo.");
        vistas.insert(chave);
        if (unidade.isEmpty())
            return S("Há itens em Filiais/Unidades que não possuem Unidade de Negócio definida.");
        if (filial.isEmpty())
            return S("Há itens em Filiais/Unidades que não possuem Filial definida.");
    }
    return QString();
}
