/*
 * Holds the decisions behind the received-cheques window as plain functions that turn codes,
 * criteria and amounts into lists, refusals, statements and file lines. Criteria go through
 * VerificaCriteriosCheque first, because the two statement builders count on marked dates being
 * valid. Both builders share the same joins and conditions, so the list and its totals select
 * alike except for the situation. One-letter codes link the offered actions, the situation they
 * lead to and the columns open for editing. Amounts enter the bank lines as whole cents, and
 * TContadorArquivoDeposito alone carries running figures between calls.
 */
#include "ZVDCHCTRRegras.h"

#include "ZVUChequeRecebido.h"
#include "ZVUFNGER.h"

#include <cmath>

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Blanks alone do not count as filled in, which keeps a stray space from becoming a search
// condition.
bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// Tells whether the letter is one of a set written as a string. The loop stops at the terminator,
// so a null character matches nothing.
bool Em(QChar c, const char* letras)
{
    for (const char* p = letras; *p; ++p)
        if (c == QLatin1Char(*p))
            return true;
    return false;
}

// Accepts a sign and refuses an empty text, "12a" or a number too large for 64 bits.
bool NumeroInteiro(const QString& s)
{
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

// Day first, to fit the DD/MM/YYYY mask used by the period conditions. An invalid date gives an
// empty text, which that mask could not read.
QString Data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// The order matters: MontaAcoesCheque takes the first two and the last entries by position, so a
// new action belongs between them.
const QList<TAcaoCheque>& AcoesCheque()
{
    static const QList<TAcaoCheque> acoes{
        {QLatin1Char('M'), L("Manter Situação")},
        {QLatin1Char('A'), L("Desfaz tudo")},
        {QLatin1Char('D'), L("Depositar")},
        {QLatin1Char('V'), L("Devolver")},
        {QLatin1Char('P'), L("Pré-Descontar")},
        {QLatin1Char('C'), L("Compensar")},
        {QLatin1Char('B'), L("Cobrar")},
        {QLatin1Char('I'), L("Incobrável")},
        {QLatin1Char('U'), L("Custodiar")},
        {QLatin1Char('G'), L("Depositar/Custodiar (Gera Arquivo)")},
        {QLatin1Char('T'), L("Transferir cheque para fornecedor")},
        {QLatin1Char('R'), L("Resgatar cheque que estava com fornecedor")},
    };
    return acoes;
}

// A code outside the list gives an empty text, not an error.
QString TextoAcaoCheque(QChar codigo)
{
    for (const TAcaoCheque& a : AcoesCheque())
        if (a.codigo == codigo)
            return a.texto;
    return QString();
}

// Offers the first two actions, then those whose set contains the situation, then the last one.
// Situation D gives M, A, V, C and R; situation A gives M, A, D, P, U, G, T and R.
QList<TAcaoCheque> MontaAcoesCheque(const QString& situacao)
{
    // The situations that offer each action between the fixed ones.
    static const struct {
        char acao;
        const char* situacoes;
    } oferta[] = {{'D', "AVUI"}, {'V', "DPI"}, {'P', "AU"}, {'C', "DP"}, {'B', "VI"},
                  {'I', "V"},    {'U', "AVI"}, {'G', "AVI"}, {'T', "A"}};
    QList<TAcaoCheque> r{AcoesCheque()[0], AcoesCheque()[1]};
    const QString s = situacao.trimmed();
    // The situation must be a single letter after trimming. An empty text, or T for all
    // situations, matches no set and leaves the three fixed actions.
    if (s.size() == 1)
        for (const auto& o : oferta)
            if (Em(s[0], o.situacoes))
                r << TAcaoCheque{QLatin1Char(o.acao), TextoAcaoCheque(QLatin1Char(o.acao))};
    r << AcoesCheque().last();
    return r;
}

// Gives the situation a cheque takes after the action. For most actions the letter is itself the
// new situation, so D leads to D and V to V; the cases listed are the exceptions.
QString SituacaoPorAcaoCheque(QChar acao, const QString& situacao, int tipo)
{
    switch (acao.toLatin1()) {
    case 'M':
        return situacao;
    case 'R':
        return QStringLiteral("A");
    case 'G':
    case 'T':
        // The same action deposits a cheque due now and puts a later one in custody; any type
        // other than tcAVista leads to U.
        return tipo == tcAVista ? QStringLiteral("D") : QStringLiteral("U");
    default:
        return QString(acao);
    }
}

// Unlike the functions that follow, this one looks at the cheque's situation and not at the action
// chosen.
bool VencimentoEditavelCheque(const QString& situacao)
{
    const QString s = situacao.trimmed();
    return s.size() == 1 && Em(s[0], "APUV");
}
// PreparaLinha uses the same test to demand the date, so the actions that open the column are also
// the ones that cannot be confirmed without it.
bool PagamentoEditavelCheque(QChar acao) { return Em(acao, "BCI"); }
bool ValorFinalEditavelCheque(QChar acao) { return acao == QLatin1Char('B'); }
bool FornecedorEditavelCheque(QChar acao) { return acao == QLatin1Char('T'); }
// With G the bearer decides which bank account the file is made for, so it is closed to editing
// under that action.
bool PortadorEditavelCheque(QChar acao) { return acao != QLatin1Char('G'); }

// These names must match the columns and aliases selected by MontaSqlCheques; VIRTUAL is the mark
// that chooses a cheque.
const QStringList& ColunasSempreEditaveisCheque()
{
    static const QStringList c{QStringLiteral("VIRTUAL"), QStringLiteral("CODBCO"), QStringLiteral("CODAGE"),
                               QStringLiteral("NUMCON"),  QStringLiteral("NUMCHE"), QStringLiteral("ALINEA"),
                               QStringLiteral("DESCOB"),  QStringLiteral("OBSLOG"), QStringLiteral("NUMDOC"),
                               QStringLiteral("VLRCHE"),  QStringLiteral("CDCMC7"), QStringLiteral("PLACAS")};
    return c;
}

// Builds the CASE from the situation list so the query shows the same names as the rest of the
// program. It needs the alias CHR in the statement around it. The names go between single quotes
// unescaped, so they must contain no apostrophe.
QString CaseSituacaoCheque(bool plural)
{
    QString s = QStringLiteral("CASE CHR.FLGEST");
    for (const TSituacaoCheque& x : SituacoesCheque())
        s += QStringLiteral(" WHEN '%1' THEN '%2'").arg(x.codigo).arg(plural ? x.plural : x.singular);
    return s + QStringLiteral(" ELSE '' END");
}

// ------------------------------------------------------------------ search checks

namespace {

// Gives the first reason that applies and nothing more, so the order of the tests decides which
// message the user sees.
QString RecusaUnica(const TCriteriosCheque& c)
{
    if (c.situacao.trimmed().isEmpty())
        return L("Informe a situação!");
    if (c.acao.trimmed().isEmpty())
        return L("Informe a ação!");
    // A negative index means that no order has been chosen; 0 is a valid choice.
    if (c.ordenacao < 0)
        return L("Informe a ordenação!");
    // The type decides between deposit and custody in SituacaoPorAcaoCheque and selects the lines
    // of the file, so it cannot be left open.
    if (c.acao.trimmed() == QLatin1String("G") && c.tipoCheque == tcTodos)
        return L("Quando a ação é com depósito via arquivos é necessario selecionar um tipo de cheque: à vista ou à prazo!");
    const struct {
        bool ambos;
        QDate de, ate;
        const char* texto;
    } pares[] = {
        {c.vendaDesde && c.vendaAte, c.dVendaDesde, c.dVendaAte, "A data final da realização das vendas é menor que a inicial!"},
        {c.vencDesde && c.vencAte, c.dVencDesde, c.dVencAte, "A data final do vencimento dos cheques é menor que a inicial!"},
        {c.descDesde && c.descAte, c.dDescDesde, c.dDescAte, "A data final dos cheques descontados é menor que a inicial!"},
        {c.recDesde && c.recAte, c.dRecDesde, c.dRecAte, "A data final dos cheques recebidos é menor que a inicial!"},
    };
    // Compares only when both ends are marked and valid; a missing date is reported by Coletadas.
    // Equal dates pass, since the condition covers that whole day.
    for (const auto& p : pares)
        if (p.ambos && p.de.isValid() && p.ate.isValid() && p.ate < p.de)
            return L(p.texto);
    return QString();
}

// Gathers all the complaints, one to a line, so the user can put several fields right in one go.
QString Coletadas(const TCriteriosCheque& c)
{
    QString r;
    const auto junta = [&r](bool se, const char* texto) {
        if (se)
            r += L(texto) + QLatin1Char('\n');
    };
    junta(c.portador && c.codigoPortador.trimmed().isEmpty(), "O campo Portador está vazio! ");
    const struct {
        bool marcado;
        QDate d;
        const char* texto;
    } datas[] = {
        {c.vendaDesde, c.dVendaDesde, "A data inicial de realizado está vazia! "},
        {c.vendaAte, c.dVendaAte, "A data final de realizado está vazia! "},
        {c.vencDesde, c.dVencDesde, "A data inicial de vencimento está vazia! "},
        {c.vencAte, c.dVencAte, "A data final de vencimento está vazia! "},
        {c.descDesde, c.dDescDesde, "A data inicial de descontado está vazia! "},
        {c.descAte, c.dDescAte, "A data final de descontado está vazia! "},
        {c.recDesde, c.dRecDesde, "A data inicial de recebido está vazia! "},
        {c.recAte, c.dRecAte, "A data final de recebido está vazia! "},
    };
    for (const auto& d : datas)
        junta(d.marcado && !d.d.isValid(), d.texto);
    junta(c.usuario && c.apelido.trimmed().isEmpty(), "O campo usuário está vazio! ");
    junta(c.placa && c.textoPlaca.trimmed().isEmpty(), "O campo placa está vazio! ");
    junta(c.documentoParceiro && c.documento.trimmed().isEmpty(), "O campo documento do Parceiro está vazio! ");
    // Only when both ends are filled are they read as numbers and compared: 10 to 10 passes, 10 to
    // 5 is refused. With one end blank, only the missing value is reported.
    if (c.valor) {
        const bool ini = Preenchido(c.valorInicial), fim = Preenchido(c.valorFinal);
        junta(!ini, "O valor inicial do cheque está vazio!");
        junta(!fim, "O valor final do cheque está vazio!");
        if (ini && fim) {
            Currency a, b;
            if (!Currency::Converte(c.valorInicial, a) || !Currency::Converte(c.valorFinal, b))
                junta(true, "Informe valores numéricos para os valores do cheque!");
            else
                junta(b < a, "O valor inicial do cheque deve ser inferior ou igual ao valor final!");
        }
    }
    return r;
}

} // namespace

// An empty result means the search may go ahead. The collected messages come back only when none
// of the single refusals applies.
QString VerificaCriteriosCheque(const TCriteriosCheque& c)
{
    QString coletado;
    const QString banco = c.banco.trimmed(), agencia = c.agencia.trimmed();
    // Found first but only collected: a refusal from RecusaUnica, the supplier or the Bradesco
    // check returns alone and drops this text.
    if ((!banco.isEmpty() && !NumeroInteiro(banco)) || (!agencia.isEmpty() && !NumeroInteiro(agencia)))
        coletado = L("Existem caracteres inválidos em banco ou agência") + QLatin1Char('\n');
    const QString unica = RecusaUnica(c);
    if (!unica.isEmpty())
        return unica;
    coletado += Coletadas(c);
    if (c.fornecedor && (!Preenchido(c.filfor) || !Preenchido(c.codfor)))
        return L("Preencha o fornecedor portador do cheque!");
    if (c.bradesco && !Preenchido(c.agenciaFilial))
        return L("Para gerar o arquivo no formato Bradesco é necessário informar a agência filial!");
    return coletado;
}

// Tells whether a search goes by document or cheque details without a partner to narrow it down.
// One filled field of the eight is enough, and the partner option settles the answer as false
// before they are looked at.
bool PesquisaChequeDemorada(const TCriteriosCheque& c)
{
    if (c.parceiro)
        return false;
    for (const QString* s : {&c.docFilial, &c.docEcf, &c.docSerie, &c.docNota, &c.banco, &c.agencia, &c.conta, &c.cheque})
        if (Preenchido(*s))
            return true;
    return false;
}

// Completes the text to two decimals after the first comma: "12" and "12," become "12,00" and
// "12,5" becomes "12,50". Longer fractions such as "12,345" stay as typed, and an empty text
// becomes ",00".
QString CompletaDecimaisCheque(const QString& texto)
{
    const int virgula = texto.indexOf(QLatin1Char(','));
    if (virgula < 0)
        return texto + QStringLiteral(",00");
    if (virgula == texto.size() - 1)
        return texto + QStringLiteral("00");
    if (virgula == texto.size() - 2)
        return texto + QStringLiteral("0");
    return texto;
}

// ------------------------------------------------------------------ statements

namespace {

// The bearer and the client are inner joins, so a cheque lacking either is not listed; receipt,
// sale and user may be missing. The receipt join can repeat a cheque, which is why both queries
// use DISTINCT.
const char* const DeCheques[] = {
    "  FROM ZV_CHR CHR LEFT OUTER JOIN ZV_REC REC ON (CHR.CODFIL = REC.FILREC AND CHR.SEQUEN = REC.SEQCHE)",
    "LEFT OUTER JOIN ZV_VEN VEN ON (REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN)",
    "LEFT OUTER JOIN ZV_USU USU ON (CHR.CODUSU = USU.CODUSU AND CHR.FILUSU = USU.FILUSU)",
    "INNER JOIN TD_COB COB ON (COB.CODTAB = CHR.PORTAD AND COB.TIPCOB = CHR.TIPCOB)",
    "INNER JOIN ZV_CLI CLI ON (CHR.FILCLI = CLI.FILCLI AND CHR.CODCLI = CLI.CODCLI)",
};

// The conditions shared by both queries, in their order; the situation only when asked.
void Condicoes(const TCriteriosCheque& c, bool situacao, QStringList& l, QVariantMap& p)
{
    // Adds a condition together with its value, so no parameter is filled without its placeholder
    // in the text, or the other way round.
    const auto liga = [&](bool se, const char* linha, const char* nome, const QVariant& valor) {
        if (!se)
            return;
        l << QString::fromLatin1(linha);
        p.insert(QString::fromLatin1(nome), valor);
    };
    const bool parceiro = c.parceiro && Preenchido(c.filcli) && Preenchido(c.codcli);
    liga(parceiro, "   AND CHR.FILCLI = :FILCLI", "FILCLI", c.filcli);
    // Client codes are compared as right-aligned text: "123" is sought as three blanks and 123.
    // Without the padding the equality would miss the stored form.
    liga(parceiro, "   AND CHR.CODCLI = :CODCLI", "CODCLI", PreencheEsquerda(c.codcli.trimmed(), QLatin1Char(' '), 6));
    liga(Preenchido(c.docFilial), "   AND CHR.CODFIL = :DOCFIL", "DOCFIL", c.docFilial);
    liga(Preenchido(c.docEcf), "   AND VEN.NUMECF = :DOCECF", "DOCECF", c.docEcf);
    liga(Preenchido(c.docSerie), "   AND VEN.CODSER = :DOCSER", "DOCSER", c.docSerie);
    liga(Preenchido(c.docNota), "   AND VEN.NUMNOT = :DOCNOT", "DOCNOT", PreencheEsquerda(c.docNota.trimmed(), QLatin1Char(' '), 6));
    // Bank, branch, account and cheque numbers are filled with zeros on the left to 3, 5, 10 and 6
    // places: bank 1 is sought as 001.
    liga(Preenchido(c.banco), "   AND CHR.CODBCO = :CODBCO", "CODBCO", PreencheEsquerda(c.banco.trimmed(), QLatin1Char('0'), 3));
    liga(Preenchido(c.agencia), "   AND CHR.CODAGE = :CODAGE", "CODAGE", PreencheEsquerda(c.agencia.trimmed(), QLatin1Char('0'), 5));
    liga(Preenchido(c.conta), "   AND CHR.NUMCON = :NUMCON", "NUMCON", PreencheEsquerda(c.conta.trimmed(), QLatin1Char('0'), 10));
    liga(Preenchido(c.cheque), "   AND CHR.NUMCHE = :NUMCHE", "NUMCHE", PreencheEsquerda(c.cheque.trimmed(), QLatin1Char('0'), 6));
    liga(Preenchido(c.filialOrigem), "   AND CHR.CODFIL = :FILORI", "FILORI", c.filialOrigem);
    liga(Preenchido(c.ecfOrigem), "   AND CHR.NUMECF = :ECFORI", "ECFORI", c.ecfOrigem);
    // The nickname only tells that a user was chosen; the condition itself uses the user's code
    // and branch.
    const bool usuario = c.usuario && Preenchido(c.apelido);
    liga(usuario, "   AND CHR.CODUSU = :CODUSU", "CODUSU", c.codusu);
    liga(usuario, "   AND CHR.FILUSU = :FILUSU", "FILUSU", c.filusu);
    // T stands for all situations and adds no condition. The totals query passes false here
    // because it groups by situation and needs all of them.
    liga(situacao && c.situacao.trimmed() != QLatin1String("T"), "   AND CHR.FLGEST = :FLGEST", "FLGEST", c.situacao.trimmed());
    // Counts and bearer codes come from the window's own controls (numbers).
    if (c.deposito)
        l << QStringLiteral("   AND CHR.NUMDEP = %1").arg(c.numeroDepositos);
    // The conversion lets only a number into the text; a code that is not one becomes 0.
    if (c.portador)
        l << QStringLiteral("   AND CHR.PORTAD = %1").arg(c.codigoPortador.trimmed().toLongLong());
    // A cheque due today counts as payable now; one due from tomorrow on counts as deferred. With
    // tcTodos neither line is added.
    if (c.tipoCheque == tcAVista)
        l << QStringLiteral("   AND CHR.DATVEN <= TRUNC(Agora())");
    else if (c.tipoCheque == tcAPrazo)
        l << QStringLiteral("   AND CHR.DATVEN > TRUNC(Agora())");
    // Either end may be used alone. The bounds run from 00:00:00 to 23:59:59, so a period that
    // starts and ends on the same day takes in the whole day.
    const auto periodo = [&l](bool de, const QDate& dDe, bool ate, const QDate& dAte, const char* coluna) {
        if (de)
            l << QStringLiteral("   AND %1 >= TO_DATE('%2 00:00:00','DD/MM/YYYY HH24:MI:SS')").arg(QLatin1String(coluna), Data(dDe));
        if (ate)
            l << QStringLiteral("   AND %1 <= TO_DATE('%2 23:59:59','DD/MM/YYYY HH24:MI:SS')").arg(QLatin1String(coluna), Data(dAte));
    };
    periodo(c.vencDesde, c.dVencDesde, c.vencAte, c.dVencAte, "CHR.DATVEN");
    periodo(c.descDesde, c.dDescDesde, c.descAte, c.dDescAte, "CHR.PAGAME");
    periodo(c.recDesde, c.dRecDesde, c.recAte, c.dRecAte, "CHR.DATOPE");
    periodo(c.vendaDesde, c.dVendaDesde, c.vendaAte, c.dVendaAte, "VEN.DATHOR");
    liga(c.placa && Preenchido(c.textoPlaca), "   AND CHR.PLACAS = :PLACAS", "PLACAS", c.textoPlaca);
    // A search by the start of the document, on the client's or on the cheque's own: "123" also
    // finds "12345". The same value is bound under two names, one for each column.
    if (c.documentoParceiro && Preenchido(c.documento)) {
        l << QStringLiteral("   AND (CLI.NUMDOC LIKE :DOCCLI OR CHR.NUMDOC LIKE :DOCCHE)");
        p.insert(QStringLiteral("DOCCLI"), c.documento + QLatin1Char('%'));
        p.insert(QStringLiteral("DOCCHE"), c.documento + QLatin1Char('%'));
    }
    // With no period chosen, this condition lets through any cheque that has a DATOPE and leaves
    // out those where it is null.
    if (!(c.vencDesde || c.vencAte || c.descDesde || c.descAte || c.recDesde || c.recAte || c.vendaDesde || c.vendaAte))
        l << QStringLiteral("   AND CHR.DATOPE >= (select min(datope) from zv_chr)");
    // Each end is applied on its own, and a text that does not convert simply adds no condition;
    // VerificaCriteriosCheque is what tells the user about it.
    if (c.valor) {
        Currency a, b;
        if (Preenchido(c.valorInicial) && Currency::Converte(c.valorInicial, a))
            liga(true, "   AND CHR.VLRCHE >= :VLRINI ", "VLRINI", a.ParaVariant());
        if (Preenchido(c.valorFinal) && Currency::Converte(c.valorFinal, b))
            liga(true, "   AND CHR.VLRCHE <= :VLRFIM ", "VLRFIM", b.ParaVariant());
    }
    const bool fornecedor = c.fornecedor && Preenchido(c.filfor) && Preenchido(c.codfor);
    liga(fornecedor, "   AND CHR.FILFOR = :FILFOR", "FILFOR", c.filfor);
    liga(fornecedor, "   AND CHR.SEQFOR = :SEQFOR", "SEQFOR", PreencheEsquerda(c.codfor.trimmed(), QLatin1Char(' '), 6));
    // Taking a cheque back makes sense only for one that is with a supplier, and handing it over
    // only for one that is not, so the action itself narrows the search.
    if (c.somenteComFornecedor || c.acao.trimmed() == QLatin1String("R"))
        l << QStringLiteral("   AND CHR.FILFOR IS NOT NULL AND CHR.SEQFOR IS NOT NULL");
    if (c.acao.trimmed() == QLatin1String("T"))
        l << QStringLiteral("   AND CHR.FILFOR IS  NULL AND CHR.SEQFOR IS NULL");
}

} // namespace

// Returns the statement in lines and puts the parameter values in p, which the caller must bind
// under the same names.
QStringList MontaSqlCheques(const TCriteriosCheque& c, QVariantMap& p)
{
    // VIRTUAL starts as 'F' and becomes 'T' when a cheque is marked. The columns ending in OLD are
    // second copies of the stored values under other names. TIPCCC comes back null by design: it
    // is filled in later, and PreparaLinha refuses a transfer without it.
    QStringList l{
        QStringLiteral("SELECT DISTINCT TO_CHAR('F') AS VIRTUAL,"),
        QStringLiteral("COALESCE(CLI.NOMCLI,'')||' '||COALESCE(CLI.ULTNOM,'') AS NOME, CLI.FILCLI, CLI.CODCLI,"),
        QStringLiteral("OperacaoCaixa('CHR',chr.codfil,chr.sequen,'','') AS OPECHR,"),
        QStringLiteral("CHR.CODFIL, CHR.SEQUEN, CHR.FLGEST, CHR.OBSLOG, CLI.NUMDOC AS CLIDOC, CHR.NUMDOC,"),
        QStringLiteral("CHR.CODBCO, CHR.CODAGE, CHR.PLACAS, CHR.NUMCON, CHR.NUMCHE, CHR.ALINEA, CHR.PORTAD,"),
        QStringLiteral("CHR.PAGAME, CHR.DATVEN, CHR.VLRCHE, CHR.NUMDEP, CHR.VLRDIF, CHR.ATU_EM, CHR.FILUSU,"),
        QStringLiteral("CHR.CODUSU, CHR.DATOPE, CHR.NUMECF,"),
        QStringLiteral("CHR.DATOPE AS DATOPEOLD, CHR.NUMECF AS NUMECFOLD, CHR.CODBCO AS CODBCOOLD,"),
        QStringLiteral("CHR.CODAGE AS CODAGEOLD, CHR.NUMCON AS NUMCONOLD, CHR.NUMCHE AS NUMCHEOLD,"),
        QStringLiteral("CHR.DATVEN AS DATVENOLD, CHR.ALINEA AS ALINEAOLD, CHR.PORTAD AS PORTADOLD,"),
        QStringLiteral("CHR.PAGAME AS PAGAMEOLD, CHR.VLRDIF AS VLRDIFOLD, CHR.TIPCOB AS TIPCOBOLD, COB.DESCOB AS DESCOBOLD,"),
        QStringLiteral("COALESCE(CHR.VLRCHE,0)-COALESCE(CHR.VLRDIF,0) AS VLRFINOLD,"),
        QStringLiteral("CHR.TIPCOB, USU.APEUSU, CHR.CDCMC7, CHR.VLRTRO,"),
        QStringLiteral("COALESCE(CHR.VLRCHE,0)-COALESCE(CHR.VLRDIF,0) AS VLRFIN,"),
        QStringLiteral("COALESCE(CHR.PORTAD,0)||'*'||COALESCE(CHR.TIPCOB,'') AS CHAVE, COB.DESCOB,"),
        QStringLiteral("COALESCE(CHR.VLRORI,CHR.VLRCHE) AS VLRORIREG, CLI.NOMCLI,"),
        QStringLiteral("CLI.FILCLI||'/'||TRIM(CLI.CODCLI) AS CODIGO,"),
        CaseSituacaoCheque(false) + QStringLiteral(" AS SITUACAO,"),
        QStringLiteral("CHR.FILFOR, CHR.SEQFOR, VFOR.NOMCLI AS FORNECEDOR, CAST(NULL AS FLOAT) AS TIPCCC"),
    };
    for (const char* d : DeCheques)
        l << QString::fromLatin1(d);
    // Joined only here: the supplier's name is shown in the list and plays no part in the totals.
    l << QStringLiteral("LEFT OUTER JOIN TV_FOR VFOR ON (CHR.FILFOR = VFOR.FILCLI AND CHR.SEQFOR = VFOR.CODCLI)");
    l << QStringLiteral(" WHERE 1=1 ");
    Condicoes(c, true, l, p);
    // Order 0 puts the due date first; any other value starts with the branch. With DISTINCT the
    // sort columns must also be in the SELECT list, so a new one has to be added there too.
    if (c.ordenacao == 0)
        l << QStringLiteral("ORDER BY CHR.DATVEN,CHR.CODFIL,CHR.CODBCO,CHR.CODAGE,CHR.NUMCON,CHR.NUMCHE");
    else
        l << QStringLiteral("ORDER BY CHR.CODFIL,CHR.CODBCO,CHR.CODAGE,CHR.NUMCON,CHR.NUMCHE");
    return l;
}

// Sums the cheque values by situation under the same criteria as the list, with plural names.
QStringList MontaSqlTotaisCheques(const TCriteriosCheque& c, QVariantMap& p)
{
    // A cheque that paid several instalments comes once per instalment from the joins: the
    // inner DISTINCT keeps each cheque once before summing.
    QStringList l{QStringLiteral(" SELECT SUM(X.VLRCHE) AS SOMA , X.SITUACAO FROM ("),
                  QStringLiteral(" SELECT DISTINCT CHR.CODFIL, CHR.SEQUEN, CHR.VLRCHE, CHR.FLGEST, ") + CaseSituacaoCheque(true)
                      + QStringLiteral(" AS SITUACAO")};
    for (const char* d : DeCheques)
        l << QString::fromLatin1(d);
    l << QStringLiteral(" WHERE 1=1 ");
    // The situation filter is left out, so the totals cover all the situations even when the list
    // shows only one.
    Condicoes(c, false, l, p);
    // FLGEST is selected inside only so that the groups can be formed and sorted by code; the
    // result shows just the sum and the name.
    l << QStringLiteral(" ) X GROUP BY X.FLGEST, X.SITUACAO ") << QStringLiteral(" ORDER BY X.FLGEST  ");
    return l;
}

// Keeps the digits 0 to 9 and drops the separators a reader sends along: "<123:45" becomes
// "12345". The direct comparison also leaves out digits of other scripts, which QChar::isDigit
// would accept.
QString DigitosCmc7(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

// ------------------------------------------------------------------ pre-discount

QString LePreDescontoCheques(const QString& percentual, const QString& taxa, Currency& p, Currency& t)
{
    // A blank text counts as zero. The value is reset first, so nothing from an earlier call
    // remains in it.
    const auto le = [](const QString& texto, Currency& v) {
        v = Currency();
        return texto.trimmed().isEmpty() || Currency::Converte(texto, v);
    };
    // Both ends are allowed, 0 and 100. When the percentage is refused the function returns at
    // once and the fee is not read.
    if (!le(percentual, p) || p < Currency() || Currency(100) < p)
        return QStringLiteral("O percentual de desconto deve ser um número entre 0 e 100!");
    // The limit is given as text so that it is an exact decimal, with no floating-point step in
    // between.
    if (!le(taxa, t) || t < Currency() || Currency::DoTexto(QStringLiteral("9999999.99")) < t)
        return QStringLiteral("A taxa de serviço deve ser um valor entre 0 e 9.999.999,99!");
    return QString();
}

Currency ArredondaCentavosCheque(Currency v)
{
    // Whole part plus the cents rounded half to even: the scaled value in hundredths of a
    // cent rounded to whole cents.
    const int64_t b = v.Bruto();
    // passo is one cent in the scaled integer. With 100 units to the cent, 12345 gives q = 123 and
    // r = 45 and goes down to 12300.
    const int64_t passo = Currency::Escala / 100;
    int64_t q = b / passo, r = b % passo;
    // C++ division rounds towards zero, so a negative amount is moved to the floor: -12350 first
    // gives -123 and -50, then -124 and 50. The test below can then treat both signs alike.
    if (r < 0) {
        r += passo;
        --q;
    }
    // A tie goes to the even cent: 12350 has q = 123, odd, and becomes 12400, while 12450 has q =
    // 124 and stays at 12400. Parity is tested against zero because the remainder of a negative
    // odd number is -1.
    if (r * 2 > passo || (r * 2 == passo && (q % 2) != 0))
        ++q;
    return Currency::DoBruto(q * passo);
}

// Splits the discount and the fee among the cheques in proportion to their values. The sum of the
// values must not be zero, as each share is divided by it; CalculaPreDesconto refuses such a total
// beforehand. An empty list returns no values and makes no division.
TPreDescontoCheques CalculaPreDescontoCheques(const QList<Currency>& valores, Currency percentual, Currency taxa)
{
    TPreDescontoCheques r;
    for (Currency v : valores)
        r.total += v;
    r.desconto = percentual / Currency(100) * r.total;
    // For cheques of 100.00 and 200.00 at 10 percent with a fee of 5.00, the total is 300.00, the
    // discount 30.00 and the net 265.00.
    r.liquido = r.total - (taxa + r.desconto);
    Currency soma;
    for (Currency v : valores) {
        // fatia is the cheque's share in percent. In that example the first has 33.3333 of the
        // 35.00 withheld and keeps 88.33; the second keeps 176.67.
        const Currency fatia = v * Currency(100) / r.total;
        const Currency valor = ArredondaCentavosCheque(v - (r.total - r.liquido) * fatia / Currency(100));
        soma += valor;
        r.valores << valor;
    }
    // Rounding each cheque can miss the net by some cents, and the first one takes the difference.
    // Three cheques of 100.00 with a fee of 10.00 round to 96.67 each, 290.01 in all, so the first
    // becomes 96.66 and the sum is 290.00 again.
    if (!r.valores.isEmpty() && soma != r.liquido)
        r.valores[0] += r.liquido - soma;
    return r;
}

// ------------------------------------------------------------------ bank files

qint64 CentavosCheque(Currency v) { return v.Bruto() / (Currency::Escala / 100); }

// Updates the running figures with this line and then fills its markers, so a line's own number
// and amount are already included. It must be called once per line, in file order; a second call
// would count the line twice.
QString TContadorArquivoDeposito::Preenche(int tipreg, Currency valor, const QString& linha)
{
    if (tipreg == 3)
        ++m_detalhes;
    // Types 1, 3 and 5 count towards the batch quantity and total, but only type 3 has the detail
    // number. Counting from zero, one line of type 1 followed by two of type 3 leaves the last
    // with detail 00002 and quantity 000003.
    if (tipreg == 1 || tipreg == 3 || tipreg == 5) {
        ++m_lote;
        m_total += valor;
    }
    QString r = linha;
    // Each marker is as long as the number that replaces it, 5, 6 and 18 characters, so the
    // columns after it do not move. The widths are minimums: a 100000th detail would take 6 places
    // and push the rest of the line.
    r.replace(QStringLiteral("|*#*|"), QStringLiteral("%1").arg(m_detalhes, 5, 10, QLatin1Char('0')));
    r.replace(QStringLiteral("|QR#G|"), QStringLiteral("%1").arg(m_lote, 6, 10, QLatin1Char('0')));
    // The total is written in cents without a separator: 1234.56 becomes 123456 with zeros in
    // front up to 18 digits.
    r.replace(QStringLiteral("|000000000000VR#G|"), QStringLiteral("%1").arg(CentavosCheque(m_total), 18, 10, QLatin1Char('0')));
    return r;
}

// The agency is filled with zeros on the right, so "1234" becomes "123400". With 16 digits of
// total and 24 blanks the header has 46 characters, the same length as a cheque line.
QString CabecalhoBradesco(const QString& agenciaFilial, qint64 totalCentavos)
{
    return PreencheDireita(agenciaFilial.trimmed(), QLatin1Char('0'), 6)
           + QStringLiteral("%1").arg(totalCentavos, 16, 10, QLatin1Char('0')) + QString(24, QLatin1Char(' '));
}

// A shorter code is filled with zeros on the right to 30 places, which keeps the amount in its
// fixed position, the last 16 digits, in cents.
QString LinhaBradesco(const QString& cmc7, qint64 centavos)
{
    return PreencheDireita(cmc7.trimmed(), QLatin1Char('0'), 30) + QStringLiteral("%1").arg(centavos, 16, 10, QLatin1Char('0'));
}
