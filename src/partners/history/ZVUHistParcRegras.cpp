/*
 * Turns the filter choices of the partner history into SQL text with named parameters, and holds
 * the tables of event kinds and status groups behind those choices. ListaStatusGrupo reduces a
 * group's ticked statuses to a quoted list, and MontaSqlEventos joins such lists with the view of
 * the chosen kind. Further builders write the debt, chart and report queries, while
 * DetalhesTipoEvento and VisaoRegistroEvento lead from an event's type and key to the tables that
 * describe it. No query is run here: the caller gets lines and parameters, and must use both
 * together.
 */
#include "ZVUHistParcRegras.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

} // namespace

// Each row holds the caption, the two-digit code, the view and the numbers of the status groups
// that apply to it. Rows stand in caption order, so the codes jump. The table is built on first
// use and lives until the program ends, which lets others keep pointers into it.
const QVector<TTipoEventoHistorico>& TiposEventoHistorico()
{
    static const QVector<TTipoEventoHistorico> tipos = {
        {S("Bônus"), "17", "TV_EVE_BON", {}},
        {S("Cadastros"), "06", "TV_EVE_LOG", {}},
        {S("Cheque Clientes"), "04", "TV_EVE_CHR", {1}},
        {S("Cobranças"), "26", "TV_EVE_COB", {}},
        {S("Compras e Títulos a Pagar"), "09", "TV_EVE_COM", {2}},
        {S("Conta Corrente"), "20", "TV_EVE_CCC", {}},
        {S("Correspondências"), "27", "TV_EVE_COR", {10}},
        {S("DAV"), "07", "TV_EVE_ORC", {6}},
        {S("DAV-OS"), "08", "TV_EVE_OS", {6}},
        {S("Devedores"), "25", "TV_EVE_DEV", {}},
        {S("Documentos Pagos"), "05", "TV_EVE_DOP", {1}},
        {S("E- Mail"), "14", "TV_EVE_MAI", {}},
        {S("Entrega (Romaneio)"), "23", "TV_EVE_IRO", {4}},
        {S("Financeiros"), "12", "TV_EVE_FIN", {1, 2, 3, 7, 8}},
        {S("Montagem"), "24", "TV_EVE_MON", {5}},
        {S("Pagamentos"), "10", "TV_EVE_PAG", {7}},
        {S("Pedidos"), "11", "TV_EVE_PED", {6}},
        {S("Pré-Venda"), "29", "TV_EVE_PRE", {6}},
        {S("Questionários"), "13", "TV_EVE_RES", {}},
        {S("Recebimento Produtos"), "21", "TV_EVE_LRCP", {}},
        {S("Recebimento Títulos"), "22", "TV_EVE_PTR", {8}},
        {S("Recebimentos"), "03", "TV_EVE_REC", {8}},
        {S("Registro de Clientes"), "18", "TV_EVE_REG", {}},
        {S("Renegociação"), "28", "TV_EVE_REN", {}},
        {S("SAC"), "15", "TV_EVE_SUP", {9}},
        {S("Títulos a Receber"), "19", "TV_EVE_TRC", {2}},
        {S("Todos os Eventos"), "01", "TV_EVE", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {S("Vendas"), "02", "TV_EVE_VEN", {3}},
        {S("WorkFlow"), "16", "TV_EVE_WOR", {9}},
    };
    return tipos;
}

// The code is compared as text, so "02" finds the sales and "2" finds nothing. The pointer leads
// into the static table and must not be deleted; it is null for an unknown code.
const TTipoEventoHistorico* TipoEventoPorCodigo(const QString& codigo)
{
    for (const TTipoEventoHistorico& t : TiposEventoHistorico())
        if (t.codigo == codigo)
            return &t;
    return nullptr;
}

// The numbers are those listed in TiposEventoHistorico, and the identifiers are the keys
// MontaSqlEventos looks up. A status may stand for several letters, as the open ones of Pagar do
// with A, 1 and 2. The trailing true marks the entries for unpaid instalments, whose letters equal
// those of the open status and which need a further test in the SQL.
const QVector<TGrupoFiltroHistorico>& GruposFiltroHistorico()
{
    using L = QStringList;
    static const QVector<TGrupoFiltroHistorico> grupos = {
        {1, S("Cheques"), "ch",
         {{S("A Depositar"), L{"A"}}, {S("Cancelados"), L{"X"}}, {S("Cobrados"), L{"B"}}, {S("Compensados"), L{"C"}},
          {S("Depositados"), L{"D"}}, {S("Devolvidos"), L{"V"}}, {S("Pré-Descontados"), L{"P"}},
          {S("Substituídos"), L{"S"}}}},
        {2, S("Compra"), "cm", {{S("Devolvidas"), L{"D"}}, {S("Em Aberto"), L{"A"}}, {S("Quitadas"), L{"Q"}}}},
        {3, S("Venda"), "ve",
         {{S("Canceladas"), L{"C"}}, {S("Em Aberto"), L{"A"}}, {S("Quitadas"), L{"Q"}}, {S("Sem Pagto."), L{"A"}, true}}},
        {4, S("Entrega (Romaneio)"), "ro", {{S("Canceladas"), L{"C"}}, {S("Em Aberto"), L{"A"}}, {S("Executadas"), L{"E"}}}},
        {5, S("Montagem"), "mo", {{S("Canceladas"), L{"C"}}, {S("Em Aberto"), L{"A"}}, {S("Executadas"), L{"E"}}}},
        {6, S("DAVs / Pedidos / DAVs-OS / Pré-Vendas"), "or",
         {{S("Autorizados"), L{"2"}}, {S("Cancelados"), L{"C"}}, {S("Em Aberto"), L{"A"}},
          {S("Entregues / Concluídos"), L{"E"}}, {S("Reprovados"), L{"0"}}}},
        {7, S("Pagar"), "pg",
         {{S("Canceladas"), L{"C"}}, {S("Em Aberto"), L{"A", "1", "2"}}, {S("Estornadas"), L{"X"}}, {S("Pagas"), L{"P"}}}},
        {8, S("Receber"), "re",
         {{S("Canceladas"), L{"C"}}, {S("Em Aberto"), L{"A", "1", "2"}}, {S("Estornadas"), L{"X"}}, {S("Pagas"), L{"P"}},
          {S("Sem Pagto."), L{"A", "1", "2"}, true}}},
        {9, S("Workflow / SAC"), "wo",
         {{S("Abertos"), L{"A"}}, {S("Cancelados"), L{"C"}}, {S("Em Espera"), L{"E"}}, {S("Executados"), L{"X"}},
          {S("Revisados e Aprovados / Resolvidos"), L{"1", "R"}}, {S("Revisados com Erros"), L{"2"}},
          {S("Suspensos / Não Lidos"), L{"S", "N"}}}},
        {10, S("Correspondências"), "co", {{S("Outros"), L{"O"}}, {S("1ª Cobrança"), L{"1"}}, {S("2ª Cobrança"), L{"2"}}}},
    };
    return grupos;
}

// Exact match on the two-letter identifier; null when no group has it.
const TGrupoFiltroHistorico* GrupoFiltroPorIdentificador(const QString& identificador)
{
    for (const TGrupoFiltroHistorico& g : GruposFiltroHistorico())
        if (g.identificador == identificador)
            return &g;
    return nullptr;
}

// The ticks match the group's statuses by position, and surplus entries on either side are
// ignored. In Receber, ticking Pagas and Sem Pagto. gives 'P','A','1','2' with both flags set.
// With no tick the list stays empty, which MontaSqlEventos takes as no condition for the group.
TListaStatusGrupo ListaStatusGrupo(const TGrupoFiltroHistorico& grupo, const QVector<bool>& marcados)
{
    TListaStatusGrupo r;
    QStringList letras;
    for (int i = 0; i < grupo.status.size() && i < marcados.size(); ++i) {
        if (!marcados[i])
            continue;
        // The letters are quoted here because the list is placed in the SQL text and not bound.
        // Two statuses with the same letter repeat it, which does no harm inside IN.
        for (const QString& l : grupo.status[i].letras)
            letras << QuotedStr(l);
        // The two flags are independent: outros tells whether an ordinary status was ticked beside
        // the unpaid one, and that decides how the extra test is joined.
        if (grupo.status[i].semPagamento)
            r.semPagamento = true;
        else
            r.outros = true;
    }
    r.lista = letras.join(QLatin1Char(','));
    return r;
}

// Partner codes are compared as space-padded text of width 6, so 42 is sent as four spaces and 42.
// The builders below pass the code through here before binding it; an unpadded code would not
// equal a padded column.
QString PreencheCodigoParceiro(const QString& codigo) { return PreencheEsquerda(codigo.trimmed(), QLatin1Char(' '), 6); }

namespace {
// The type line of each group, in the order the conditions are written.
struct TLinhaGrupo {
    const char* identificador;
    const char* tipos; // "%T" stands for characters 5 to 7 of the view code
};
// The groups overlap on purpose of the data: PTR events count under both pg and re. The
// identifiers must stay equal to those in GruposFiltroHistorico, since a name missing here would
// drop that group's filter without notice.
const TLinhaGrupo OrdemGrupos[] = {
    {"ve", "'VEN'"}, {"cm", "'%T'"}, {"pg", "'PAG','PTR'"}, {"re", "'REC','PTR'"}, {"or", "'ORC','PED','DOS','PRE'"},
    {"ch", "'CHR'"}, {"wo", "'WOR','SUP'"}, {"co", "'COR'"}, {"ro", "'IRO'"}, {"mo", "'MON'"},
};

// The open-instalment test of the groups Venda and Receber: the lines after the group's
// own, as one text.
QStringList TesteParcelaAberta(const QString& v, bool outros, bool receber)
{
    QStringList l;
    l << (outros ? QStringLiteral("OR  %1.FLGEST = 'A' AND").arg(v) : QStringLiteral(") AND (%1.FLGEST = 'A' AND").arg(v));
    l << QStringLiteral("(SELECT COUNT(*) FROM ZV_REC REC WHERE REC.CODFIL = %1.CODFIL").arg(v);
    // CHVEVE starts with the ten characters of the sequence. For a receipt, positions 11 and 12
    // hold the instalment and 13 and 14 its subdivision, the same split that VisaoRegistroEvento
    // makes.
    l << QStringLiteral("AND REC.SEQUEN = SUBSTR(%1.CHVEVE,1,10)").arg(v);
    // A sale's event stands for the whole sale, so one open instalment is enough; a receipt's
    // event is checked against its own instalment only.
    if (receber) {
        l << QStringLiteral("AND REC.NUMPAR = SUBSTR(%1.CHVEVE,11,2)").arg(v);
        l << QStringLiteral("AND REC.SUBPAR = SUBSTR(%1.CHVEVE,13,2)").arg(v);
    }
    l << QStringLiteral("AND REC.FLGEST = 'A' AND REC.CARTAO IS NULL AND REC.SEQCHE IS NULL) > 0");
    return l;
}
} // namespace

// Builds the event search for one partner. The view's name also serves as its alias throughout the
// text. The partner, branch and product codes are bound as parameters, while the status lists go
// into the text and must arrive already quoted, in the form ListaStatusGrupo returns.
TSqlHistorico MontaSqlEventos(const TFiltroEventosHistorico& f)
{
    const TTipoEventoHistorico* tipo = TipoEventoPorCodigo(f.codigoEvento);
    // An unknown code falls back to EVE, the general view over the event kinds.
    const QString v = tipo ? tipo->CodigoVisao() : QStringLiteral("EVE");
    TSqlHistorico r;
    QStringList& l = r.linhas;
    l << QStringLiteral("SELECT %1.*, USU.APEUSU, USU.NOMUSU").arg(v);
    l << QStringLiteral("FROM TV_%1 %1 LEFT OUTER JOIN ZV_USU USU ON  USU.CODUSU = %1.CODUSU AND USU.FILUSU = %1.FILUSU").arg(v);
    l << QStringLiteral(" WHERE ");
    l << QStringLiteral("%1.FILCLI = :FILCLI").arg(v);
    l << QStringLiteral("AND %1.CODCLI = :CODCLI").arg(v);
    r.parametros << qMakePair(QStringLiteral("FILCLI"), QVariant(f.filcli.trimmed()))
                 << qMakePair(QStringLiteral("CODCLI"), QVariant(PreencheCodigoParceiro(f.codcli)));
    // A blank branch means documents of every branch. The parameter is added together with its
    // line, since a name bound without its placeholder, or the reverse, would not match.
    if (!f.filialDocumentos.trimmed().isEmpty()) {
        l << QStringLiteral("AND %1.CODFIL = :CODFIL").arg(v);
        r.parametros << qMakePair(QStringLiteral("CODFIL"), QVariant(f.filialDocumentos.trimmed()));
    }

    // Each contributing group's condition, as its own balanced text.
    QVector<QStringList> condicoes;
    // Runs parallel to condicoes, so the same index gives a condition and the group it came from.
    QVector<QString> identificadores;
    for (const TLinhaGrupo& g : OrdemGrupos) {
        const QString id = QString::fromLatin1(g.identificador);
        const auto it = f.listas.constFind(id);
        // A group that was not offered and one with nothing ticked are treated alike: neither
        // restricts the search.
        if (it == f.listas.constEnd() || it->lista.isEmpty())
            continue;
        QString tipos = QString::fromLatin1(g.tipos);
        // Takes the type from the view's name: EVE_COM gives COM and EVE_TRC gives TRC, so the cm
        // group can serve both purchases and receivables.
        tipos.replace(QStringLiteral("%T"), v.mid(4, 3));
        QStringList c;
        // Opens two brackets. The type line closes the inner one, and the last line closes the
        // outer, after the optional open-instalment test. Each condition is therefore balanced by
        // itself and can be joined to others.
        c << QStringLiteral("(( %1.FLGEST IN (%2)").arg(v, it->lista);
        c << QStringLiteral("AND %1.TIPEVE IN (%2))").arg(v, tipos);
        if ((id == QLatin1String("ve") || id == QLatin1String("re")) && it->semPagamento)
            c << TesteParcelaAberta(v, it->outros, id == QLatin1String("re"));
        c << QStringLiteral(" )");
        condicoes << c;
        identificadores << id;
    }
    // With one group its condition follows the partner test directly. With none, neither branch
    // runs and no status or type is filtered.
    if (condicoes.size() == 1) {
        QStringList c = condicoes.first();
        c[0] = QStringLiteral("AND ") + c[0];
        l << c;
    } else if (condicoes.size() > 1) {
        // Several groups (the financial kind): an event passes when it meets the condition
        // of one of them; the open-instalment test is held to its own group's types.
        l << QStringLiteral("AND (");
        for (int i = 0; i < condicoes.size(); ++i) {
            QStringList c = condicoes[i];
            // Finds the first line of the open-instalment test by its ending, so the wording in
            // TesteParcelaAberta and this text must change together. The added type keeps that
            // test from passing events of another kind once the groups are joined by OR.
            for (QString& linha : c)
                if (linha.endsWith(QStringLiteral(".FLGEST = 'A' AND")))
                    linha += QStringLiteral(" %1.TIPEVE IN ('%2') AND").arg(v, identificadores[i] == QLatin1String("ve") ? QStringLiteral("VEN") : QStringLiteral("REC"));
            // The first condition follows the opening bracket and takes no OR; the outer brackets
            // hold the alternatives together so that the partner, branch and period tests still
            // apply to each.
            c[0] = (i == 0 ? QString() : QStringLiteral("OR ")) + c[0];
            l << c;
        }
        l << QStringLiteral(")");
    }

    // The period is tested on DATOPE, the date column that the sort options also use.
    if (f.periodo)
        l << QStringLiteral("AND %1 ").arg(MontaPeriodoSql(v + QStringLiteral(".DATOPE"), f.inicio, f.fim));
    // Only for sales: the subquery names the alias EVE_VEN outright, and that alias exists just
    // when the code is 02. The product is identified by four columns, and EXISTS keeps a sale with
    // several matching items to one row.
    if (f.produto && f.codigoEvento == QLatin1String("02")) {
        l << QStringLiteral("AND EXISTS") << QStringLiteral("(SELECT 1 AS OK") << QStringLiteral("FROM ZV_IVE IVE")
          << QStringLiteral("WHERE IVE.FILMAT = :FILMAT") << QStringLiteral("AND IVE.CODMAT = :CODMAT")
          << QStringLiteral("AND IVE.CODCOR = :CODCOR") << QStringLiteral("AND IVE.CODTAM = :CODTAM")
          << QStringLiteral("AND EVE_VEN.CODFIL = IVE.CODFIL") << QStringLiteral("AND EVE_VEN.CHVEVE = IVE.SEQUEN")
          << QStringLiteral(")");
        // Bound inside the same condition as the placeholders, so other searches don't carry
        // unused product parameters.
        r.parametros << qMakePair(QStringLiteral("FILMAT"), QVariant(f.filmat)) << qMakePair(QStringLiteral("CODMAT"), QVariant(f.codmat))
                     << qMakePair(QStringLiteral("CODCOR"), QVariant(f.codcor)) << qMakePair(QStringLiteral("CODTAM"), QVariant(f.codtam));
    }
    l << QStringLiteral(" ORDER BY");
    // Option 1 puts the newest first. An unknown option falls to the default, oldest first, so the
    // statement never ends in a bare ORDER BY.
    switch (f.ordem) {
    case 1: l << QStringLiteral("%1.DATOPE DESC").arg(v); break;
    case 2: l << QStringLiteral("%1.DESEVE, %1.DATOPE").arg(v); break;
    case 3: l << QStringLiteral("%1.DESEVE, %1.EVE_ID").arg(v); break;
    case 4: l << QStringLiteral("%1.EVE_ID").arg(v); break;
    default: l << QStringLiteral("%1.DATOPE").arg(v); break;
    }
    return r;
}

// Searches debts by document where there is one and by partner key otherwise. DIVIDA and CHEDEV
// are added into VLRDIV, the column the debts report prints and sums.
TSqlHistorico MontaSqlDividas(const QString& numdoc, const QString& filcli, const QString& codcli)
{
    TSqlHistorico r;
    r.linhas << QStringLiteral("SELECT NUMDOC, DOCUME, CODFIL,(DIVIDA + CHEDEV) AS VLRDIV,")
             << QStringLiteral("OCORRE, DESDIV,VENCIMENTO, PORTAD, PLANO") << QStringLiteral("FROM TV_CLI_DIV");
    const QString doc = numdoc.trimmed();
    // Fourteen characters are a CNPJ without punctuation, whose first eight digits are shared by
    // the establishments of one company. 12345678000100 thus searches for 12345678%, which brings
    // the debts of all its branches.
    if (doc.size() == 14) {
        r.linhas << QStringLiteral(" WHERE NUMDOC LIKE SUBSTR(:NUMDOC,1,8)||'%' ");
        r.parametros << qMakePair(QStringLiteral("NUMDOC"), QVariant(doc));
    } else if (!doc.isEmpty()) {
        r.linhas << QStringLiteral(" WHERE NUMDOC LIKE SUBSTR(:NUMDOC,1,11)||'%' ");
        r.parametros << qMakePair(QStringLiteral("NUMDOC"), QVariant(doc));
    } else {
        r.linhas << QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI  ");
        r.parametros << qMakePair(QStringLiteral("FILCLI"), QVariant(filcli.trimmed()))
                     << qMakePair(QStringLiteral("CODCLI"), QVariant(PreencheCodigoParceiro(codcli)));
    }
    r.linhas << QStringLiteral(" ORDER BY VENCIMENTO DESC ");
    return r;
}

// Totals a partner's sales and purchases per month for the chart. The two halves of the union give
// the same four columns, the outer SELECT sums them by month and type, and the chart takes MESANO
// as label and VALOR as height. Cancelled sales and purchases with status D are left out.
TSqlHistorico MontaSqlGrafico(const QString& filcli, const QString& codcli, bool periodo, const QDate& inicio,
                              const QDate& fim, const QString& filialDocumentos)
{
    TSqlHistorico r;
    QStringList& l = r.linhas;
    // Decided once, because the branch line appears in both halves while its parameter is bound a
    // single time.
    const bool filial = !filialDocumentos.trimmed().isEmpty();
    l << QStringLiteral("SELECT SUM(VALOR) AS VALOR, MESANO, TIPO, MIN(DATA) AS DATA FROM (");
    // The sales label carries a trailing dash, as in 03/2024 -, and the purchase label does not.
    // The two bars of one month therefore have different names on the chart's axis.
    l << QStringLiteral("SELECT SUM(VLRLIQ) AS VALOR,")
      << QStringLiteral("TO_CHAR(DATHOR,'MM')||'/'||TO_CHAR(DATHOR,'YYYY')||' -' AS MESANO,")
      << QStringLiteral("TRIM('V') as TIPO, DATHOR AS DATA") << QStringLiteral("FROM ZV_VEN")
      << QStringLiteral("WHERE FILCLI =  :FILCLI") << QStringLiteral("AND CODCLI =  :CODCLI")
      << QStringLiteral("AND FLGEST <> 'C'") << QStringLiteral("AND LANVEN = 'T'");
    // Each half tests the period on its own date column, DATHOR for sales and DATCMP for
    // purchases.
    if (periodo)
        l << QStringLiteral("AND ") + MontaPeriodoSql(QStringLiteral("DATHOR"), inicio, fim);
    if (filial)
        l << QStringLiteral("AND CODFIL = :CODFIL");
    l << QStringLiteral("GROUP BY TO_CHAR(DATHOR,'YYYY'), TO_CHAR(DATHOR,'MM'), DATHOR");
    // UNION ALL keeps equal rows. A plain UNION would merge rows that agree in all four columns
    // and could lose amounts.
    l << QStringLiteral("UNION ALL");
    l << QStringLiteral("SELECT SUM(VLRLIQ) AS VALOR,") << QStringLiteral("TO_CHAR(DATCMP,'MM')||'/'||TO_CHAR(DATCMP,'YYYY') AS MESANO,")
      << QStringLiteral("TRIM('C') AS TIPO, DATCMP AS DATA") << QStringLiteral("FROM TV_CMP")
      << QStringLiteral("WHERE FILFOR =  :FILCLI") << QStringLiteral("AND CODFOR =  :CODCLI") << QStringLiteral("AND FLGEST <> 'D'");
    if (periodo)
        l << QStringLiteral("AND ") + MontaPeriodoSql(QStringLiteral("DATCMP"), inicio, fim);
    if (filial)
        l << QStringLiteral("AND CODFIL = :CODFIL");
    l << QStringLiteral("GROUP BY TO_CHAR(DATCMP,'YYYY'), TO_CHAR(DATCMP,'MM')||' -', DATCMP");
    // DATA is the earliest date of each month and type. Ordering by it gives calendar order,
    // whereas ordering by the label would put 01/2024 before 12/2023.
    l << QStringLiteral(") INT") << QStringLiteral("GROUP BY MESANO, TIPO") << QStringLiteral("ORDER BY DATA");
    // The names occur in both halves but are listed once, since parameters here go by name.
    r.parametros << qMakePair(QStringLiteral("FILCLI"), QVariant(filcli.trimmed()))
                 << qMakePair(QStringLiteral("CODCLI"), QVariant(PreencheCodigoParceiro(codcli)));
    if (filial)
        r.parametros << qMakePair(QStringLiteral("CODFIL"), QVariant(filialDocumentos.trimmed()));
    return r;
}

// Tells which tables hold the details of an event, from its three-letter type, its branch b and
// its key k. The result is one of three kinds: a source of items, with or without a source of
// instalments; a text; or nothing to show.
TDetalhesTipoEvento DetalhesTipoEvento(const QString& tipo, const QString& b, const QString& k)
{
    TDetalhesTipoEvento d;
    const auto fonte = [](const QString& prefixo, const QString& tabela, const QString& condicao, bool soComFoco) {
        TFonteDetalhe f;
        f.usa = true;
        f.prefixo = prefixo;
        f.tabela = tabela;
        f.condicao = condicao;
        f.soComFoco = soComFoco;
        return f;
    };
    const auto cond = [&](const QString& t, const QString& chave) {
        // The values are quoted into the text here, not bound. With branch 01 and key 123,
        // cond("PED", "NUMPED") gives PED.CODFIL = '01' AND PED.NUMPED = '123'. The arguments are
        // filled in one pass, so a percent sign inside a key is not taken for a placeholder.
        return QStringLiteral("%1.CODFIL = %2 AND %1.%3 = %4").arg(t, QuotedStr(b), chave, QuotedStr(k));
    };
    if (tipo == QLatin1String("MAI")) {
        d.itens = fonte("ZV", "MAI", cond("MAI", "SEQUEN"), true);
        // The second source isn't always instalments: for an e-mail it lists the ZV_ANX rows tied
        // to it, and they are linked by SEQMAI instead of SEQUEN.
        d.parcelas = fonte("ZV", "ANX", cond("ANX", "SEQMAI"), true);
    } else if (tipo == QLatin1String("PED")) {
        d.itens = fonte("ZV", "IPE", cond("IPE", "NUMPED"), true);
        d.parcelas = fonte("ZV", "CPE", cond("CPE", "NUMPED"), true);
    } else if (tipo == QLatin1String("COM")) {
        d.itens = fonte("ZV", "ICO", cond("ICO", "SEQUEN"), true);
        d.parcelas = fonte("ZV", "PAG", cond("PAG", "SEQUEN"), true);
    } else if (tipo == QLatin1String("VEN")) {
        // Sales differ from the other kinds in two ways: both sources have soComFoco off, and
        // items with SITKIT 3 are left out. MontaSqlRelatorioItens excludes the same items, so the
        // list and the printout agree.
        d.itens = fonte("ZV", "IVE", cond("IVE", "SEQUEN") + QStringLiteral(" AND IVE.SITKIT <> '3'"), false);
        d.parcelas = fonte("TV", "REC", cond("REC", "SEQUEN"), false);
    } else if (QStringList{"IRO", "MON", "DEV", "COB", "COR"}.contains(tipo)) {
        // For these types the type is also the table's name, so one line serves them all; a new
        // type may join the list only if that holds for it.
        d.itens = fonte("ZV", tipo, cond(tipo, "SEQUEN"), true);
    } else if (tipo == QLatin1String("ORC") || tipo == QLatin1String("PRE") || tipo == QLatin1String("DOS")) {
        // The three kinds share the table ZV_IOR and are told apart by TIPPED: ORC is O, PRE is P
        // and DOS is S. The number alone could point to a document of another kind.
        const QString tipped = tipo == QLatin1String("ORC") ? "O" : tipo == QLatin1String("PRE") ? "P" : "S";
        d.itens = fonte("ZV", "IOR", QStringLiteral("IOR.TIPPED = %1 AND ").arg(QuotedStr(tipped)) + cond("IOR", "NUMPED"), true);
    } else if (tipo == QLatin1String("SUP")) {
        d.itens = fonte("ZV", "MSG", cond("MSG", "SEQUEN"), true);
    } else if (tipo == QLatin1String("TRC")) {
        d.itens = fonte("ZV", "PTR", cond("PTR", "SEQUEN"), true);
    } else if (QStringList{"LOG", "WOR", "RES", "CCC", "COS", "FIN", "RCP", "CHR"}.contains(tipo)) {
        // These types have no table of details here and are shown as text.
        d.texto = true;
    } else {
        // Receipts and payments, REC and PAG, end here too: they have no items, though
        // VisaoRegistroEvento can still open their record.
        d.nenhum = true;
    }
    return d;
}

// Finds the single record behind an event: table prefix, table, condition and window title. A type
// not handled here yields an empty view, which the caller has to check for before opening
// anything.
TVisaoRegistro VisaoRegistroEvento(const QString& tipo, const QString& b, const QString& k)
{
    const auto cond = [&](const QString& t, const QString& chave) {
        return QStringLiteral("%1.CODFIL = %2 AND %1.%3 = %4").arg(t, QuotedStr(b), chave, QuotedStr(k));
    };
    const auto simples = [&](const char* prefixo, const QString& tabela, const char* chave, const char* titulo) {
        // The table name doubles as the alias in the condition. The titles have accents and so go
        // through S.
        return TVisaoRegistro{QString::fromLatin1(prefixo), tabela, cond(tabela, QString::fromLatin1(chave)), S(titulo)};
    };
    if (tipo == QLatin1String("MAI")) return simples("ZV", "MAI", "SEQUEN", "Detalhes do E-Mail");
    if (tipo == QLatin1String("PED")) return simples("ZV", "PED", "NUMPED", "Detalhes do Pedido");
    if (tipo == QLatin1String("COM")) return simples("ZV", "COM", "SEQUEN", "Detalhes da Compra");
    if (tipo == QLatin1String("IRO")) return simples("ZV", "IRO", "SEQUEN", "Detalhes da Entrega (Romaneio)");
    if (tipo == QLatin1String("MON")) return simples("ZV", "MON", "SEQUEN", "Detalhes da Montagem");
    if (tipo == QLatin1String("DEV")) return simples("ZV", "DEV", "SEQUEN", "Detalhes dos Devedores(Registro no SPC)");
    if (tipo == QLatin1String("COB")) return simples("ZV", "COB", "SEQUEN", "Detalhes das Cobranças");
    if (tipo == QLatin1String("COR")) return simples("ZV", "COR", "SEQUEN", "Detalhes das Correspondências");
    if (tipo == QLatin1String("VEN")) return simples("TV", "VEN", "SEQUEN", "Detalhes da Venda");
    if (tipo == QLatin1String("CHR")) return simples("ZV", "CHR", "SEQUEN", "Detalhes do Cheque de Cliente");
    if (tipo == QLatin1String("ORC") || tipo == QLatin1String("PRE") || tipo == QLatin1String("DOS")) {
        // Same letters as in DetalhesTipoEvento; the two must stay equal, or the record and its
        // items would come from different documents.
        const QString tipped = tipo == QLatin1String("ORC") ? "O" : tipo == QLatin1String("PRE") ? "P" : "S";
        const char* titulo = tipo == QLatin1String("ORC") ? "Detalhes do DAV" : tipo == QLatin1String("PRE") ? "Detalhes da Pré-Venda" : "Detalhes do DAV-OS";
        return TVisaoRegistro{"ZV", "ORC", cond("ORC", "NUMPED") + QStringLiteral(" AND ORC.TIPPED = %1").arg(QuotedStr(tipped)), S(titulo)};
    }
    if (tipo == QLatin1String("REC") || tipo == QLatin1String("PAG")) {
        // The key joins three fixed-width parts. 0000012345 followed by " 1" and " 0" gives that
        // sequence, instalment " 1" and subdivision " 0". The spaces belong to the values, so the
        // key must not be trimmed or the last parts shift.
        const QString s = k.left(10), p = k.mid(10, 2), q = k.mid(12, 2);
        const QString c = QStringLiteral("%1.CODFIL = %2 AND %1.SEQUEN = %3 AND %1.NUMPAR = %4 AND %1.SUBPAR = %5")
                              .arg(tipo, QuotedStr(b), QuotedStr(s), QuotedStr(p), QuotedStr(q));
        return TVisaoRegistro{"TV", tipo, c, S(tipo == QLatin1String("REC") ? "Detalhes do Recebimento" : "Detalhes do Pagamento")};
    }
    return TVisaoRegistro{};
}

// Returns an SQL expression, not a phone number; both arguments are column names or expressions.
// Code 11 and number 5550100 give (11) 5550100, a blank or null code gives the number alone, and a
// null number gives NULL instead of empty brackets.
QString FoneSql(const QString& ddd, const QString& numero)
{
    return QStringLiteral("CASE WHEN %2 IS NULL THEN NULL WHEN NULLIF(TRIM(%1), '') IS NULL THEN %2 "
                          "ELSE '(' || TRIM(%1) || ') ' || %2 END")
        .arg(ddd, numero);
}

namespace {
// The position is the sort option, so entries may not be moved; 0 and 2 sort alike. DOCUME and
// DOCPAR are aliases of the SELECT, and sorting by them keeps a document's instalments in
// sequence.
const char* OrdemVendas[] = {"VEN.DATHOR , DOCUME,DOCPAR", "VEN.DATHOR DESC , DOCUME,DOCPAR",
                             "VEN.DATHOR, DOCUME,DOCPAR", "DOCUME,DOCPAR, VEN.DATHOR", "DOCUME,DOCPAR"};
// Must have as many entries as the sales list, because one range check in MontaSqlRelatorio covers
// both.
const char* OrdemCompras[] = {"COM.DATOPE , DOCUME,DOCPAR", "COM.DATOPE DESC , DOCUME,DOCPAR", "COM.DATOPE ,DOCUME,DOCPAR",
                              "DOCUME,DOCPAR, COM.DATOPE", "DOCUME,DOCPAR"};

// The report queries use these two names for the partner, so the binding is kept in one place.
void ParametrosParceiro(TSqlHistorico& r, const TFiltroRelatorioHistorico& f)
{
    r.parametros << qMakePair(QStringLiteral("FILCLI"), QVariant(f.filcli.trimmed()))
                 << qMakePair(QStringLiteral("CODCLI"), QVariant(PreencheCodigoParceiro(f.codcli)));
}
} // namespace

// Writes the query that feeds the main history reports: type 1 for sales, 0 for purchases and
// other values for the register card. The aliases are the field names in the printed layouts, so
// renaming one leaves its place in the layout without data. Sales and purchases give one row per
// instalment and repeat the document's data on each; inner joins drop documents that have none.
TSqlHistorico MontaSqlRelatorio(int tipo, const TFiltroRelatorioHistorico& f)
{
    TSqlHistorico r;
    QStringList& l = r.linhas;
    // An option outside 0 to 4 becomes 0, which keeps the array index valid.
    const int ordem = f.ordem >= 0 && f.ordem <= 4 ? f.ordem : 0;
    // An open instalment tied to a card or cheque counts as paid. For 100.00 open with neither,
    // and CALCRECATU returning 104.50, VLRPGT is 0, VLRAPG 104.50 and VLRJUR 4.50; with a card and
    // no paid amount, VLRPGT is 100.00 and VLRAPG 0. DOCPAR hides subdivision " 0", so instalment
    // 2 prints as 2, and its subdivision 1 as 2-1. The cross join expects a single row in ZV_CFG,
    // since a second would double the report.
    if (tipo == 1) {
        // CHAVE: a sale's branch and sequence together (sequences are per branch), for the
        // layouts' groups.
        l << "SELECT CLI.FILCLI, CLI.CODCLI, VEN.CODFIL, VEN.SEQUEN, VEN.CODFIL || VEN.SEQUEN AS CHAVE,"
          << "       VEN.CODFIL || '/' || COALESCE(TRIM(VEN.NUMNOT), TRIM(VEN.SEQUEN)) AS DOCUME,"
          << "       TRIM(REC.NUMPAR) || CASE WHEN REC.SUBPAR = ' 0' THEN '' ELSE '-' || TRIM(REC.SUBPAR) END AS DOCPAR,"
          << "       ENDE.ENDERE, LTRIM(CLI.CODCLI) || ' ' || CLI.NOMCLI || ', ' || COALESCE(CLI.ULTNOM, '') AS NOME,"
          << "       VEN.DATHOR, VEN.VLRLIQ, PLA.APEPGT, VDD.APEUSU AS VENDEDOR,"
          << "       REC.DATVEN, REC.VLRPAR, REC.VLRTAX,"
          << "       CASE WHEN REC.FLGEST = 'P' OR (REC.FLGEST = 'A' AND (REC.CARTAO IS NOT NULL OR REC.SEQCHE IS NOT NULL))"
          << "            THEN COALESCE(NULLIF(REC.VLRPGT, 0), REC.VLRPAR) ELSE 0 END AS VLRPGT,"
          << "       CASE WHEN REC.FLGEST = 'A' AND REC.CARTAO IS NULL AND REC.SEQCHE IS NULL"
          << "            THEN COALESCE(CALCRECATU(REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, 0, REC.PAGAME), REC.VLRPAR) ELSE 0 END AS VLRAPG,"
          << "       CASE WHEN REC.FLGEST = 'A'"
          << "            THEN COALESCE(CALCRECATU(REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, 0, REC.PAGAME), REC.VLRPAR) - REC.VLRPAR ELSE 0 END AS VLRJUR,"
          << "       TO_CHAR(REC.PAGAME, 'DD/MM/YYYY') AS PAGAME, USU.CODUSU AS USUCOD, USU.NOMUSU AS USUNOM,"
          << "       CFG.NOMEMP, CLI.NUMDOC, CLI.INSEST AS SEGDOC, TO_CHAR(CLI.DATNAS, 'DD/MM/YYYY') AS DATNAS,"
          << "       SPC.DDDCEL, SPC.NUMCEL,"
          << "       ENDE.NUMERO, ENDE.BAIRRO, ENDE.COMPLE, ENDE.LOCTRA, ENDE.CODCEP, ENDE.CODLOG,"
          << "       (SELECT " + FoneSql("E.CODDDD", "E.NUMFON")
          << "          FROM ZV_END E WHERE E.FILCLI = CLI.FILCLI AND E.CODCLI = CLI.CODCLI"
          << "         ORDER BY E.CODFIL, E.NUMEND LIMIT 1) AS TELEFONE,"
          << "       (SELECT " + FoneSql("E.DDDFAX", "E.NUMFAX")
          << "          FROM ZV_END E WHERE E.FILCLI = CLI.FILCLI AND E.CODCLI = CLI.CODCLI"
          << "         ORDER BY E.CODFIL, E.NUMEND LIMIT 1) AS NUMFAX"
          << "  FROM ZV_CLI CLI"
          << " INNER JOIN TV_VEN VEN ON VEN.FILCLI = CLI.FILCLI AND VEN.CODCLI = CLI.CODCLI"
          << "  LEFT OUTER JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"
          << "                             AND ENDE.CODFIL = VEN.FILFAT AND ENDE.NUMEND = VEN.ENDFAT"
          << " INNER JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"
          << "  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = REC.FILUSU AND USU.CODUSU = REC.CODUSU"
          << "  LEFT OUTER JOIN ZV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT"
          << "  LEFT OUTER JOIN ZV_USU VDD ON VDD.FILUSU = VEN.FILUSU AND VDD.CODUSU = VEN.CODUSU"
          << "  LEFT OUTER JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI"
          << " CROSS JOIN ZV_CFG CFG"
          << " WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"
          << "AND REC.FLGEST IN ('A','P')";
        // An empty list means sales of any status here, unlike the purchases below.
        if (!f.listaVenda.isEmpty())
            l << QStringLiteral("AND VEN.FLGEST IN ( %1 )").arg(f.listaVenda);
        if (f.periodo)
            l << QStringLiteral("AND ") + MontaPeriodoSql(QStringLiteral("VEN.DATHOR"), f.inicio, f.fim);
        l << QStringLiteral("ORDER BY ") + QString::fromLatin1(OrdemVendas[ordem]);
    } else if (tipo == 0) {
        // An instalment counts as open unless its status is P, so 1 and 2 do as well. For 200.00
        // with status 1, VLRAPG is the result of CALCPAGATU, or 200.00 when that is 0 or null. The
        // last condition leaves out purchases whose supplier is the partner named in the
        // configuration; COALESCE keeps the comparison from turning null, which would reject each
        // row when that setting is empty.
        l << "SELECT FORN.FILCLI, FORN.CODCLI, ENDE.ENDERE, PAG.DOCPGT AS DOCPAR,"
          << "       LTRIM(FORN.CODCLI) || ' ' || FORN.NOMCLI || ', ' || COALESCE(FORN.ULTNOM, '') AS NOME,"
          << "       COM.CODFIL, COM.SEQUEN, COM.CODFIL || COM.SEQUEN AS CHAVE,"
          << "       COM.CODFIL || '/' || COALESCE(COM.CODSER, '') || '/' || COALESCE(TRIM(COM.SUBSER), '') || '-' || COALESCE(TRIM(COM.NUMNOT), '') AS DOCUME,"
          << "       COM.DATOPE, COM.VLRLIQ, COM.CONPGT, OPE.APEUSU AS OPERADOR,"
          << "       PAG.DATVEN, PAG.VLRPAR,"
          << "       CASE WHEN PAG.FLGEST = 'P' THEN COALESCE(NULLIF(PAG.VLRPGT, 0), PAG.VLRPAR) ELSE 0 END AS VLRPGT,"
          << "       CASE WHEN PAG.FLGEST = 'P' THEN 0"
          << "            ELSE COALESCE(NULLIF(CALCPAGATU(PAG.CODFIL, PAG.SEQUEN, PAG.NUMPAR, PAG.SUBPAR, 0), 0), PAG.VLRPAR) END AS VLRAPG,"
          << "       TO_CHAR(PAG.DATPGT, 'DD/MM/YYYY') AS PAGAME, USU.CODUSU AS USUCOD, USU.NOMUSU AS USUNOM,"
          << "       CFG.NOMEMP, CLI.NUMDOC, CLI.INSEST AS SEGDOC, TO_CHAR(CLI.DATNAS, 'DD/MM/YYYY') AS DATNAS,"
          << "       ENDE.NUMERO, ENDE.BAIRRO, ENDE.COMPLE, ENDE.LOCTRA,"
          << "       " + FoneSql("ENDE.CODDDD", "ENDE.NUMFON") + " AS TELEFONE,"
          << "       " + FoneSql("ENDE.DDDFAX", "ENDE.NUMFAX") + " AS NUMFAX"
          << "  FROM TV_FOR FORN"
          << " INNER JOIN ZV_CLI CLI ON CLI.FILCLI = FORN.FILCLI AND CLI.CODCLI = FORN.CODCLI"
          << " INNER JOIN TV_COM COM ON COM.FILFOR = FORN.FILCLI AND COM.CODFOR = FORN.CODCLI"
          << "  LEFT OUTER JOIN ZV_USU OPE ON OPE.FILUSU = COM.FILUSU AND OPE.CODUSU = COM.CODUSU"
          << " INNER JOIN TV_PGT PAG ON PAG.CODFIL = COM.CODFIL AND PAG.SEQUEN = COM.SEQUEN"
          << "  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = PAG.FILUSU AND USU.CODUSU = PAG.CODUSU"
          << "  LEFT OUTER JOIN ZV_END ENDE ON ENDE.FILCLI = FORN.FILCLI AND ENDE.CODCLI = FORN.CODCLI"
          << "                             AND ENDE.CODFIL = COALESCE(COM.FILEND, CLI.FILEND) AND ENDE.NUMEND = COALESCE(COM.NUMEND, CLI.NUMEND)"
          << " CROSS JOIN ZV_CFG CFG"
          << " WHERE FORN.FILCLI = :FILCLI AND FORN.CODCLI = :CODCLI"
          << "AND PAG.FLGEST IN ('A','P','1','2') "
          << "AND NOT (COM.FILFOR = COALESCE(CFG.VC_FILCLI, '') AND COM.CODFOR = COALESCE(CFG.VC_CODCLI, ''))";
        // With the root ticked, purchases of any status pass. Otherwise the list decides, and an
        // empty one becomes IN ( NULL ), which no row satisfies: nothing ticked gives no
        // purchases.
        if (!f.raizCompraMarcada)
            l << QStringLiteral("AND COM.FLGEST IN ( %1 )").arg(f.listaCompra.isEmpty() ? QStringLiteral("NULL") : f.listaCompra);
        if (f.periodo)
            l << QStringLiteral("AND ") + MontaPeriodoSql(QStringLiteral("COM.DATOPE"), f.inicio, f.fim);
        l << QStringLiteral("ORDER BY ") + QString::fromLatin1(OrdemCompras[ordem]);
    } else {
        // Yields a column that prints Sim or Não. A null counts as Não, so a partner without a row
        // in ZV_SPC still gets an answer. The text ends in a comma and must be followed by another
        // column.
        const auto simNao = [](const char* coluna) {
            return QStringLiteral("CASE WHEN SPC.%1 = 'T' THEN 'Sim' ELSE 'Não' END AS %1,").arg(QLatin1String(coluna));
        };
        // Looks up the description of a coded value. The first two arguments become quoted
        // literals while the third is a column, so SEXCON can use the descriptions stored for
        // CODSEX. An unknown code gives null, LIMIT 1 keeps the subquery to one row, and the text
        // ends in a comma as above.
        const auto dominio = [](const char* arquivo, const char* campo, const char* valor, const char* nome) {
            return QStringLiteral("       (SELECT D.DESDOM FROM ZV_DOM D WHERE D.CODARQ = '%1' AND D.NOMCPO = '%2' AND D.CODINT = %3 LIMIT 1) AS %4,")
                .arg(QLatin1String(arquivo), QLatin1String(campo), QLatin1String(valor), QLatin1String(nome));
        };
        // The register card, one partner with its main address, guarantor and descriptions. Outer
        // joins keep the partner when any of these is missing, and the related fields are then
        // null. The sort, period and status filters play no part here. The partner's address is
        // the one pointed to by FILEND and NUMEND, and the guarantor's is found in the same way.
        l << "SELECT CLI.FILCLI, CLI.CODCLI, CLI.DATOPE, CLI.CODSEX, CLI.ESTCIV, CLI.FLGTIP, CLI.SEXCON, CLI.SIGNAT, CLI.NOMCLI,"
          << "       CLI.TIPDOC, CLI.CODPLA, CLI.CODVEN, CLI.FILPLA, CLI.FILVEN, CLI.FILVIN, CLI.CODVIN, CLI.CODEXT, CLI.NUMDOC,"
          << "       CLI.ATU_EM, CLI.DATA01, CLI.DATA02, CLI.DATA03, CLI.DATNAS, CLI.ULTCOM, CLI.CATEG1, CLI.CATEG2, CLI.CATEG3,"
          << "       CLI.IMPRIM, CLI.MAIATR, CLI.PORPAD, CLI.TOTATR, CLI.TOTPAR, CLI.SALBON, CLI.VALOR1, CLI.VALLIM, CLI.INSEST,"
          << "       CLI.ULTNOM, CLI.HOMPGE, CLI.CONJUG, CLI.NOMIMG, CLI.OBSERV, CLI.ICM_CF, CLI.CALL_C, CLI.TIPCOB, CLI.OBSOUT,"
          << "       CLI.CODFID, CLI.CONBOL, CLI.DDTCON, CLI.TELCON, CLI.DDCCON, CLI.CELCON, CLI.E_MCON, CLI.NOMTRA, CLI.ID_ORG,"
          << "       CLI.ID_EST, CLI.ID_DAT, CLI.LIMPAR, CLI.EDICRE, CLI.GLOBAL, CLI.PP_FLG, CLI.PP_INI, CLI.PP_FIM, CLI.PP_FIL,"
          << "       CLI.PP_COD, CLI.CODINA, CLI.SIMPLE, CLI.DUMMY, CLI.NAOSPC, CLI.ATUCUS, CLI.FILCON, CLI.CODCON, CLI.CENCUS,"
          << "       CLI.CCCPRE, CLI.POREMP, CLI.TIPEMP, CLI.PEDELE, CLI.USAREF, CLI.REPASE,"
          << "       CASE WHEN CLI.ESTRAN = 'T' THEN 'Sim' ELSE 'Não' END AS ESTRAN,"
          << dominio("CLI", "CODSEX", "CLI.CODSEX", "DESSEX") << dominio("CLI", "CODSEX", "CLI.SEXCON", "DESSEXCON")
          << dominio("CLI", "FLGTIP", "CLI.FLGTIP", "DESTIP") << dominio("CLI", "ESTCIV", "CLI.ESTCIV", "DESCIV")
          << "       DOC.DESDOC,"
          << "       ENDE.CODFIL, ENDE.NUMEND, ENDE.ENDCOB, ENDE.ENDCOR, ENDE.FLGNAC, ENDE.CODLOG, ENDE.CODDDD, ENDE.CODCID,"
          << "       ENDE.NUMFAX, ENDE.NUMFON, ENDE.REGIAO, ENDE.CODCEP, ENDE.NUMERO, ENDE.BAIRRO, ENDE.COMPLE, ENDE.CONTAT,"
          << "       ENDE.LOCTRA, ENDE.ENDERE, ENDE.NOMCID, ENDE.SIGEST, ENDE.DDDFAX, ENDE.USA_NF, ENDE.CODARC, ENDE.TIPARC,"
          << "       ENDE.TIPEND, ENDE.OLDCID, ENDE.INSMUN,"
          << "       CASE WHEN ENDE.NUMFON IS NULL THEN NULL"
          << "            ELSE TRIM(COALESCE(TRIM(ENDE.CODDDD) || ' ', '') || ENDE.NUMFON) END AS TELEFONE,"
          << "       REG.REGIAO AS DESREG,"
          << "       (SELECT MIN(LOG.TIPLOG) FROM ZV_LOG LOG WHERE LOG.CODCEP = ENDE.CODCEP || ENDE.CODLOG) AS TIPLOG,"
          << "       " + simNao("CONSPC") << simNao("CON_TC") << simNao("CON_LT") << simNao("CON_LR") << simNao("TEM_TC")
          << simNao("TEM_CC") << simNao("CARLOJ") << simNao("TEMAUT")
          << "       SPC.TIPRES, SPC.ALUFIN, SPC.SALBAC, SPC.SALBAS, SPC.ANTMES, SPC.ATUMES, SPC.CANMES, SPC.MORMES,"
          << "       SPC.NUMCOC, SPC.NUMCOD, SPC.CIDNAS, SPC.CARPRC, SPC.CARPRO, SPC.SERCAC, SPC.SERCAR, SPC.NUMCEL, SPC.NUMTEL,"
          << "       SPC.NOMLO1, SPC.NOMLO2, SPC.RGCONJ, SPC.NACION, SPC.ENDCO1, SPC.ENDCO2, SPC.FIRANT, SPC.FIRATU, SPC.FIRCON,"
          << "       SPC.NOMSUP, SPC.ENDLO1, SPC.ENDLO2, SPC.E_MAIL, SPC.VLRRED, SPC.ORIRED, SPC.NUMDEP, SPC.CASMES, SPC.DDDCEL,"
          << "       SPC.CODOCU, SPC.CONOCU, SPC.FIREND, SPC.FIRCOM, OCU.DESOCU,"
          << dominio("SPC", "TIPRES", "SPC.TIPRES", "DESRES")
          << "       LPAD(TO_CHAR(EXTRACT(DAY FROM AGORA()), 'FM00'), 2) || ' de ' || NomeMes(EXTRACT(MONTH FROM AGORA()), 9)"
          << "           || ' de ' || TO_CHAR(AGORA(), 'YYYY') AS DATA_EXTENSO,"
          << "       CLI.FILFIA, CLI.CODFIA, CAST(EXTENSO(CLI.VALOR1) AS VARCHAR(254)) AS VALOR1_EXTENSO,"
          << "       FIA.NOMCLI AS NOMCLI_FIA,"
          << "       CASE WHEN ENDFIA.ENDERE IS NULL THEN NULL"
          << "            ELSE TRIM(COALESCE((SELECT MIN(LOG.TIPLOG) FROM ZV_LOG LOG WHERE LOG.CODCEP = ENDFIA.CODCEP || ENDFIA.CODLOG), '')"
          << "                 || ' ' || ENDFIA.ENDERE) || ', ' || COALESCE(TRIM(ENDFIA.NUMERO), '') || ' - ' || COALESCE(TRIM(ENDFIA.BAIRRO), '')"
          << "       END AS ENDERECO_FIA,"
          << "       CASE WHEN ENDFIA.NOMCID IS NULL THEN NULL"
          << "            ELSE TRIM(ENDFIA.NOMCID) || ' - ' || COALESCE(ENDFIA.SIGEST, '') || ' CEP: ' || COALESCE(ENDFIA.CODCEP, '')"
          << "                 || '-' || COALESCE(ENDFIA.CODLOG, '')"
          << "       END AS LOCAL_FIA,"
          << "       FIA.NUMDOC AS NUMDOC_FIA, COALESCE(NULLIF(TRIM(ENDFIA.INSEST), ''), FIA.INSEST) AS INSEST_FIA,"
          << "       CT1.NOMCT1 AS CATEGORIA1, CT2.NOMCT2 AS CATEGORIA2, CT3.NOMCT3 AS CATEGORIA3"
          << "  FROM ZV_CLI CLI"
          << "  LEFT OUTER JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"
          << "                             AND ENDE.CODFIL = CLI.FILEND AND ENDE.NUMEND = CLI.NUMEND"
          << "  LEFT OUTER JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI"
          << "  LEFT OUTER JOIN TD_DOC DOC ON DOC.TIPDOC = CLI.TIPDOC"
          << "  LEFT OUTER JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"
          << "  LEFT OUTER JOIN TD_OCU OCU ON OCU.CODTAB = SPC.CODOCU"
          << "  LEFT OUTER JOIN ZV_CLI FIA ON FIA.FILCLI = CLI.FILFIA AND FIA.CODCLI = CLI.CODFIA"
          << "  LEFT OUTER JOIN ZV_END ENDFIA ON ENDFIA.FILCLI = FIA.FILCLI AND ENDFIA.CODCLI = FIA.CODCLI"
          << "                               AND ENDFIA.CODFIL = FIA.FILEND AND ENDFIA.NUMEND = FIA.NUMEND"
          << "  LEFT OUTER JOIN TD_CT1 CT1 ON CT1.CODTAB = CLI.CATEG1"
          << "  LEFT OUTER JOIN TD_CT2 CT2 ON CT2.CODTAB = CLI.CATEG2"
          << "  LEFT OUTER JOIN TD_CT3 CT3 ON CT3.CODTAB = CLI.CATEG3"
          << " WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI";
    }
    // The three queries use the same two names, so they are bound once, after whichever was built.
    ParametrosParceiro(r, f);
    return r;
}

// Lists the items of the sales for the subreport. The given SELECT must end before its WHERE and
// use the aliases IVE and VEN, because the conditions are appended to it.
TSqlHistorico MontaSqlRelatorioItens(const QString& selectDicionarioIve, const TFiltroRelatorioHistorico& f)
{
    TSqlHistorico r;
    r.linhas << selectDicionarioIve;
    r.linhas << QStringLiteral(" WHERE IVE.SITKIT <> '3' AND VEN.FILCLI = :FILCLI AND VEN.CODCLI = :CODCLI");
    // Status and period are filtered as in the sales query, so the items fetched belong to the
    // sales being printed.
    if (!f.listaVenda.isEmpty())
        r.linhas << QStringLiteral("AND VEN.FLGEST IN ( %1 )").arg(f.listaVenda);
    if (f.periodo)
        r.linhas << QStringLiteral("AND ") + MontaPeriodoSql(QStringLiteral("VEN.DATHOR"), f.inicio, f.fim);
    // The order is fixed and ignores the sort option: the subreport matches items to their sale by
    // CODFIL and SEQUEN, so only the order of items within a sale shows in print.
    r.linhas << QStringLiteral(" ORDER BY IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE");
    ParametrosParceiro(r, f);
    return r;
}
