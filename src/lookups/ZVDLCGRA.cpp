/*
 * Builds and runs the search for product grades, along with the small look-ups that its filters
 * need. A TFiltroGrade is first judged by VerificaFiltrosGrade, which names the message and the
 * control to go to when something is lacking, and MontaSqlGrades then turns it into one statement
 * with only the joins its filters require. TdmAchaGra::MontaPesquisa places that statement on
 * qrDin_Grade without opening it. qrBuscas is shared by the existence check and the key read, so
 * each discards the other's rows. Filter values are written into the text as literals, not bound.
 */
#include "ZVDLCGRA.h"

#include "ZVUDataSet.h"
#include "ZVUFuncoesUniDAC.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <memory>

// Set only by CriaDmAchaGra; a TdmAchaGra made directly does not appear here.
TdmAchaGra* dmAchaGra = nullptr;

TdmAchaGra* CriaDmAchaGra()
{
    // Built on first use and without a parent. After the destructor has cleared the pointer, a
    // further call creates a new module.
    if (!dmAchaGra)
        dmAchaGra = new TdmAchaGra();
    return dmAchaGra;
}

// Registers the factory during static initialisation; the argument of the lambda is not used.
static TRegistraCriacaoInicial s_registro(320, "dmAchaGra", [](QObject*) -> QObject* { return CriaDmAchaGra(); });

// ------------------------------------------------------------------ rules

namespace {
// Blanks count as a value here, unlike in the tests on trimmed text elsewhere in these rules.
bool Vazio(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

// A text filter as the dialog gives it: quotes doubled, so it never ends the literal.
QString Duplica(const QString& texto) { return QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")); }

// A number written with "." as the decimal separator.
QString Decimal(double valor) { return QString::number(valor, 'f', 2); }
} // namespace

// True for the product reference and the sales reference only. In this mode MontaSqlGrades drops
// the name, brand, producer, supplier and similar filters, while a search by basic or supplier
// reference still combines with them.
bool ModoReferencia(const TFiltroGrade& f) { return f.ref || f.refEan; }

// A ticked box counts as a filter even when its fields are empty, and so does a filled text whose
// box is not ticked. For the classification either half of the key is enough.
bool SemFiltroPainel(const TFiltroGrade& f)
{
    for (int i = 0; i < 4; ++i)
        if (f.classeMarcada[i] || !f.textoClasse[i].trimmed().isEmpty())
            return false;
    return !f.produtor && !f.classificacao && !f.depto && !f.fornecedor && (f.filCla + f.seqCla).trimmed().isEmpty()
        && f.textoDepartamento.trimmed().isEmpty() && Vazio(f.codigoLpc) && f.origem.isEmpty();
}

// The texts are joined so that one test covers them all: the result is blank only if every one of
// them is blank. A ticked price range counts as a filter whatever its fields hold.
bool SemFiltroTexto(const TFiltroGrade& f)
{
    const QString textos = f.nomeInicia + f.nomeContem + f.marcaInicia + f.marcaContem + f.divisao + f.subdivisao
        + f.espInicia + f.espContem + f.refVenda + f.palavras;
    return textos.trimmed().isEmpty() && !f.preco;
}

// Returns the first problem found, with its message, title, page and control to go to. An empty
// result means the search may go on. MontaSqlGrades relies on this having been run, as it writes
// some reference conditions on the tick alone.
TVerificacaoGrade VerificaFiltrosGrade(const TFiltroGrade& f)
{
    const QString geral = QStringLiteral("&Geral");
    const QString outros = QStringLiteral("&Outros Filtros");
    const QString erro = QStringLiteral("Erro");
    // Only the first ticked reference box is looked at; blanks count as text.
    if (f.ref) {
        if (f.referencia.isEmpty())
            return {QStringLiteral("Entre com o código da referência"), erro, 0, geral, QStringLiteral("edReferencia"), true};
        // A filled reference is enough on its own: the checks further down, the price range among
        // them, are not reached. The other three reference boxes work the same way.
        return {};
    }
    if (f.refBas) {
        if (f.refBasica.isEmpty())
            return {QStringLiteral("Entre com o código da referência básica"), erro, 0, geral, QStringLiteral("edREFBAS"), true};
        return {};
    }
    if (f.refEan) {
        if (f.refVenda.isEmpty())
            return {QStringLiteral("Entre com o código da referência de venda"), erro, 0, geral, QStringLiteral("edREFEAN"), true};
        return {};
    }
    if (f.refFor) {
        if (f.refFornecedor.isEmpty())
            return {QStringLiteral("Entre com o código da referência fornecedor"), erro, 0, geral, QStringLiteral("edREFFOR"), true};
        return {};
    }
    // Refused only when branch and code are both blank, because the two are joined before the
    // test. The supplier check below does the same.
    if (f.produtor && (f.filMar + f.codMar).trimmed().isEmpty())
        return {QStringLiteral("Entre com a Filial e o Produtor"), erro, 0, outros, QStringLiteral("edMarcaFil"), true};
    if (f.fornecedor && (f.filFor + f.codFor).trimmed().isEmpty())
        return {QStringLiteral("Entre com a Filial e o Fornecedor"), erro, 0, outros, QStringLiteral("edFilFor"), true};
    if (f.preco) {
        const QString aviso = QStringLiteral("Aviso");
        // Presence is tested on the typed texts and the order on the numbers valor1 and valor2, so
        // the caller must have converted one into the other beforehand. Equal limits are accepted:
        // 10 to 10 finds that exact price.
        if (f.precoDe.trimmed().isEmpty())
            return {QStringLiteral("Informe o preço do venda inicial."), aviso, 1, QString(), QStringLiteral("edPrecoDe")};
        if (f.precoAte.trimmed().isEmpty())
            return {QStringLiteral("Informe o preço do venda final."), aviso, 1, QString(), QStringLiteral("edPrecoAte")};
        if (f.valor2 < f.valor1)
            return {QStringLiteral("O preço do venda inicial não pode ser maior que o final."), aviso, 1, QString(),
                    QStringLiteral("edPrecoDe")};
    }
    // Reached only when no reference box is ticked. Options such as ativos or excluiServicos do
    // not count as conditions, so a search with nothing else set is still refused. This is the
    // only outcome that sets fechaResultado.
    if (SemFiltroPainel(f) && SemFiltroTexto(f)) {
        TVerificacaoGrade v{QStringLiteral("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"),
                            QStringLiteral("Aviso"), 1, geral, QStringLiteral("CheckBoxRef"), true};
        v.fechaResultado = true;
        return v;
    }
    return {};
}

// Answers with bits: 1 for a short name prefix, 2 for a short specification prefix. With "ab" and
// "x" the result is 3, while an empty prefix or one of three characters sets nothing. A reference
// box or a panel filter gives 0 at once.
int BuscasDemoradasGrade(const TFiltroGrade& f)
{
    if (f.ref || f.refBas || f.refEan || f.refFor || !SemFiltroPainel(f))
        return 0;
    auto curto = [](const QString& t) {
        const int n = t.trimmed().size();
        return n == 1 || n == 2;
    };
    return (curto(f.nomeInicia) ? 1 : 0) | (curto(f.espInicia) ? 2 : 0);
}

// The position of each text is the index that OrdemGrade receives, so both lists must be changed
// together and in the same order.
QStringList OrdensGrade()
{
    return {QStringLiteral("Nome do produto, Nome divisão e Nome subdivisão"),
            QStringLiteral("Referência básica, Nome divisão e Nome subdivisão"),
            QStringLiteral("Nome do produto, Ordem divisão e Ordem subdivisão"),
            QStringLiteral("Referência básica, Ordem divisão e Ordem subdivisão"), QStringLiteral("Referência de grade")};
}

// The index picks from fixed column lists, for example 2 sorts by name and then by ORDDIV and
// ORDSUB. Any index outside 0 to 4, such as -1 for no selection, falls back to the first order.
QString OrdemGrade(int indice)
{
    static const char* const ordens[] = {"IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB", "IPR.REFBAS, IPR.ITEDIV, IPR.ITESUB",
                                         "IPR.DESMAT, IPR.ESPMAT, IPR.ORDDIV, IPR.ORDSUB", "IPR.REFBAS, IPR.ORDDIV, IPR.ORDSUB",
                                         "IPR.REFPRO"};
    return QString::fromLatin1(ordens[indice >= 0 && indice < 5 ? indice : 0]);
}

// The flags are worked out first because a filter may need both a join and a condition. A
// condition on an alias whose join was left out would make the statement invalid, so the two must
// hang on the same flag.
void MontaSqlGrades(TSqlAdd& sql, const TFiltroGrade& f)
{
    const bool refModo = ModoReferencia(f);
    const bool filtroEan = f.refEan && !f.refVenda.trimmed().isEmpty();
    const bool filtroRefFor = f.refFor && !f.refFornecedor.trimmed().isEmpty();
    // Supplier, producer and classification are two-part keys: with one part missing the filter is
    // not applied.
    const bool filtroFornecedor = !refModo && f.fornecedor && !f.filFor.trimmed().isEmpty() && !f.codFor.trimmed().isEmpty();
    const bool filtroProdutor = !refModo && f.produtor && !f.filMar.trimmed().isEmpty() && !f.codMar.trimmed().isEmpty();
    const bool filtroClassificacao = !refModo && f.classificacao && !f.filCla.trimmed().isEmpty() && !f.seqCla.trimmed().isEmpty();
    const bool filtroLpc = !refModo && f.lpc && !Vazio(f.codigoLpc);
    // Tests for emptiness without trimming, as the two ESPMAT conditions below do, so PRO is
    // joined whenever one of them is written.
    const bool filtroEspecificacao = !refModo && (!f.espInicia.isEmpty() || !f.espContem.isEmpty());
    const bool filtroOrigem = !refModo && f.proprioTerceiro && !f.origem.isEmpty();

    sql.AdicionaLinha(QStringLiteral("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, IPR.REFPRO,IPR.DESMAT,IPR.ESPMAT, "
                                     "IPR.ITEDIV AS DIVISAO,IPR.ITESUB AS SUBDIVISAO, MAR.DESMAR AS MARCA,"));
    sql.AdicionaLinha(QStringLiteral("CLI.NOMCLI,CLI.ULTNOM,IPR.FILMAT,IPR.CODMAT,IPR.CODCOR,IPR.CODTAM,IPR.SIGNAT,IPR.REFBAS,"
                                     "PRE.PRECOV,IPR.FLGSER,IPR.USABON,IPR.QTDBON,"));
    // A subselect keeps one barcode per grade, the lowest, where a plain join would repeat the
    // grade for each of its codes. Its alias EAN hides the EAN of the optional join below, so this
    // column shows the lowest code even when the search matched another one.
    sql.AdicionaLinha(QStringLiteral("CAST((SELECT MIN(EAN.CODEAN)"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_EAN EAN"));
    sql.AdicionaLinha(QStringLiteral("WHERE IPR.FILMAT = EAN.FILMAT"));
    sql.AdicionaLinha(QStringLiteral("AND IPR.CODMAT = EAN.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("AND IPR.CODCOR = EAN.CODCOR"));
    sql.AdicionaLinha(QStringLiteral("AND IPR.CODTAM = EAN.CODTAM"));
    sql.AdicionaLinha(QStringLiteral(")AS VARCHAR(20)) AS CODEAN, IPR.QTDMUL, CFG.ARREDONDAM"));

    sql.AdicionaLinha(QStringLiteral("FROM TV_IPR_FAST IPR INNER JOIN ZV_PRE PRE ON PRE.FILMAT = IPR.FILMAT"));
    sql.AdicionaLinha(QStringLiteral("AND PRE.CODMAT = IPR.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("AND PRE.CODCOR = IPR.CODCOR"));
    sql.AdicionaLinha(QStringLiteral("AND PRE.CODTAM = IPR.CODTAM"));
    // Outer joins keep grades without a producer or brand row, with null names. A brand text
    // filter still drops them, since null never matches LIKE.
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_REL REL ON IPR.FILMAR = REL.FILPAR AND IPR.CODMAR = REL.CODPAR "
                                     "AND IPR.TIPMAR = REL.TIPPAR"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_CLI CLI ON REL.FILPAR = CLI.FILCLI AND REL.CODPAR = CLI.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR "
                                     "AND IPR.ITEMAR = MAR.ITEMAR"));
    // The PXF alias exists only under this flag, and the two PXF conditions below use the same
    // one.
    if (filtroFornecedor) {
        sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PXF PXF ON IPR.FILMAT = PXF.FILMAT AND IPR.CODMAT = PXF.CODMAT"));
        sql.AdicionaLinha(QStringLiteral("AND IPR.CODCOR = PXF.CODCOR AND IPR.CODTAM = PXF.CODTAM"));
    }
    // PRO is needed by the specification, LPC and classification conditions and is joined only if
    // one of them will be written. A new condition on PRO must add its flag here.
    sql.AdicionaLinhaSe(QStringLiteral("LEFT OUTER JOIN ZV_PRO PRO ON IPR.FILMAT = PRO.FILMAT AND IPR.CODMAT = PRO.CODMAT"),
                        filtroEspecificacao || filtroLpc || filtroClassificacao);
    // Inner joins for the two searches by outside code: a grade with no barcode, or no supplier
    // reference, cannot match. A grade appears once for each code that fits the pattern.
    sql.AdicionaLinhaSe(QStringLiteral("INNER JOIN ZV_EAN EAN ON EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT "
                                       "AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM"),
                        filtroEan);
    sql.AdicionaLinhaSe(QStringLiteral("INNER JOIN ZV_REF REF ON REF.FILMAT = IPR.FILMAT AND REF.CODMAT = IPR.CODMAT "
                                       "AND REF.CODCOR = IPR.CODCOR AND REF.CODTAM = IPR.CODTAM"),
                        filtroRefFor);
    // Supplies CFG.ARREDONDAM and the key of the price list in use. The two conditions on FILPRE
    // and CODPRE below tie PRE to that list, so a grade without a price in it is not found.
    sql.AdicionaLinha(QStringLiteral("CROSS JOIN ZV_CFG CFG"));
    // Leaves out the product named in the configuration's _AUX columns. The Coalesce matters
    // because a null can make NOT IN unknown and so drop every row. With '000' in its place, a
    // product of branch '001' already differs in the first column and passes, even if the other
    // three are null.
    sql.AdicionaLinha(QStringLiteral("WHERE (PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM) not in"));
    sql.AdicionaLinha(QStringLiteral("(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX, CODCOR_AUX, CODTAM_AUX from ZV_CFG)"));
    sql.AdicionaLinha(QStringLiteral("AND PRE.FILPRE = CFG.FILPRE"));
    sql.AdicionaLinha(QStringLiteral("AND PRE.CODPRE = CFG.CODPRE"));

    // The conditions, in their order; every text goes in quote-doubled.
    sql.AdicionaFormatoSql(QStringLiteral("AND EAN.CODEAN LIKE '%s'"), filtroEan, {f.refVenda});
    // No wildcard is added: without one in the given text LIKE asks for the exact reference, and a
    // % in it searches by part.
    sql.AdicionaFormatoSql(QStringLiteral("AND REF.REFFOR LIKE '%s'"), filtroRefFor, {f.refFornecedor});
    // Reads the REF alias, so it also depends on filtroRefFor. Only the supplier's code is
    // compared here, not the branch.
    sql.AdicionaFormatoSql(QStringLiteral("AND REF.CODFOR = '%s'"), f.fornecedor && !f.codFor.isEmpty() && filtroRefFor,
                           {f.codFor});
    // Rows with a null TIPPRO fail both this condition and the next one. With both options set the
    // two contradict each other and nothing is found.
    sql.AdicionaLinhaSe(QStringLiteral("AND IPR.TIPPRO <> '1'"), f.excluiServicos);
    sql.AdicionaLinhaSe(QStringLiteral("AND IPR.TIPPRO =  '1'"), f.somenteServicos);
    sql.AdicionaLinhaSe(QStringLiteral("AND IPR.SIGNAT > 0"), f.ativos);
    // Hangs on the tick alone, so an empty reference would be compared as such;
    // VerificaFiltrosGrade refuses that case earlier.
    sql.AdicionaFormatoSql(QStringLiteral("AND IPR.REFPRO = '%s'"), f.ref, {f.referencia});
    // The quotes are doubled before the % is joined on, so the wildcard stays outside the text
    // being treated. Letter case is left as given, unlike in the specification filters.
    sql.AdicionaFormato(QStringLiteral("AND IPR.DESMAT LIKE '%s'"), !refModo && !f.nomeInicia.isEmpty(),
                        {Duplica(f.nomeInicia) + QLatin1Char('%')});
    // Searches name and specification as one text with the outer blanks of each removed: "CAMISA "
    // and "AZUL" are compared as "CAMISAAZUL". COALESCE covers a name or specification that is
    // null.
    sql.AdicionaFormato(QStringLiteral("AND RTRIM(LTRIM(COALESCE(IPR.DESMAT,'')))||RTRIM(LTRIM(COALESCE(IPR.ESPMAT,''))) LIKE '%s'"),
                        !refModo && !f.nomeContem.isEmpty(), {QLatin1Char('%') + Duplica(f.nomeContem) + QLatin1Char('%')});
    // Both sides are upper-cased, so case does not matter: "pol" is searched as POL%. The column
    // is the one of PRO, not of IPR, hence the extra join.
    sql.AdicionaFormato(QStringLiteral("AND UPPER(TRIM(PRO.ESPMAT)) LIKE '%s'"), !refModo && !f.espInicia.isEmpty(),
                        {Duplica(f.espInicia).trimmed().toUpper() + QLatin1Char('%')});
    sql.AdicionaFormato(QStringLiteral("AND UPPER(TRIM(PRO.ESPMAT)) LIKE '%s'"), !refModo && !f.espContem.isEmpty(),
                        {QLatin1Char('%') + Duplica(f.espContem).trimmed().toUpper() + QLatin1Char('%')});
    sql.AdicionaFormatoSql(QStringLiteral("AND PXF.FILFOR = '%s'"), filtroFornecedor, {f.filFor});
    sql.AdicionaFormatoSql(QStringLiteral("AND PXF.CODFOR = '%s'"), filtroFornecedor, {f.codFor});
    sql.AdicionaFormato(QStringLiteral("AND IPR.ITEDIV LIKE '%s'"), !refModo && !f.divisao.isEmpty(),
                        {Duplica(f.divisao) + QLatin1Char('%')});
    sql.AdicionaFormato(QStringLiteral("AND IPR.ITESUB LIKE '%s'"), !refModo && !f.subdivisao.isEmpty(),
                        {Duplica(f.subdivisao) + QLatin1Char('%')});
    sql.AdicionaFormatoSql(QStringLiteral("AND IPR.FILMAR = '%s'"), filtroProdutor, {f.filMar});
    sql.AdicionaFormatoSql(QStringLiteral("AND IPR.CODMAR = '%s'"), filtroProdutor, {f.codMar});
    // Department, the four classes and FLGSER do not look at refModo, so they also narrow a search
    // by reference.
    sql.AdicionaFormatoSql(QStringLiteral("AND IPR.DEPART = '%s'"), !Vazio(f.departamento), {f.departamento.toString()});
    // arg() fills only the numbered place, so i = 0 gives CLASS1 and the %s stays for the
    // formatting that follows.
    for (int i = 0; i < 4; ++i)
        sql.AdicionaFormatoSql(QStringLiteral("AND IPR.CLASS%1 = '%s'").arg(i + 1), !Vazio(f.classe[i]),
                               {f.classe[i].toString()});
    sql.AdicionaFormatoSql(QStringLiteral("AND IPR.FLGSER = '%s'"), !f.servico.isEmpty(), {f.servico});
    sql.AdicionaFormatoSql(QStringLiteral("AND IPR.REFBAS LIKE '%s'"), f.refBas, {f.refBasica});
    sql.AdicionaFormatoSql(QStringLiteral("AND IPR.IIPTPR = '%s'"), filtroOrigem, {f.origem});
    sql.AdicionaFormatoSql(QStringLiteral("AND PRO.CODLPC = '%s'"), filtroLpc, {f.codigoLpc.toString()});
    sql.AdicionaFormatoSql(QStringLiteral("AND PRO.FILCLA = '%s'"), filtroClassificacao, {f.filCla});
    sql.AdicionaFormatoSql(QStringLiteral("AND PRO.SEQCLA = '%s'"), filtroClassificacao, {f.seqCla});
    // The word search is done by the database function produtos_nomes, which returns the
    // four-column keys of the matching grades. With tipoBanco 0 the call has to be wrapped in
    // table(...); otherwise it is selected from directly. Its first argument is 1 or 0 according
    // to grafia.
    if (!refModo && !f.palavras.isEmpty()) {
        sql.AdicionaLinha(QStringLiteral("and (IPR.filmat,IPR.codmat,IPR.codcor,IPR.codtam) in"));
        const QString linha = f.tipoBanco == 0
            ? QStringLiteral("(select filmat,codmat,codcor,codtam from table (produtos_nomes(%s,'%s')))")
            : QStringLiteral("(select filmat,codmat,codcor,codtam from produtos_nomes(%s,'%s'))");
        sql.AdicionaFormato(linha, true, {f.grafia ? QStringLiteral("1") : QStringLiteral("0"), Duplica(f.palavras)});
    }
    sql.AdicionaFormato(QStringLiteral("AND MAR.DESMAR LIKE '%s'"), !refModo && !f.marcaInicia.isEmpty(),
                        {Duplica(f.marcaInicia) + QLatin1Char('%')});
    sql.AdicionaFormato(QStringLiteral("AND MAR.DESMAR LIKE '%s'"), !refModo && !f.marcaContem.isEmpty(),
                        {QLatin1Char('%') + Duplica(f.marcaContem) + QLatin1Char('%')});
    // The limits are numbers, written without quotes and with a point whatever the locale: 10 and
    // 25.5 give BETWEEN 10.00 AND 25.50, both ends included. They are rounded to two places.
    sql.AdicionaFormato(QStringLiteral("AND PRE.PRECOV BETWEEN %s AND %s"), f.preco && !f.precoDe.trimmed().isEmpty(),
                        {Decimal(f.valor1), Decimal(f.valor2)});
    // Written with every search; OrdemGrade returns a valid column list for any index.
    sql.AdicionaFormato(QStringLiteral("ORDER BY %s"), true, {OrdemGrade(f.ordem)});
}

// ------------------------------------------------------------------ data module

TdmAchaGra::TdmAchaGra(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaGra"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    // Name and Qt object name are kept equal, so a query can be found by either.
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    // Left without SQL: MontaPesquisa writes its statement for every search.
    qrDin_Grade = nova("qrDin_Grade");
    qrDin_Grade->CachedUpdates = true;
    qrBuscas = nova("qrBuscas");
    CFG = nova("CFG");
    // Reads each class text together with its length. COALESCE turns the length of a null text
    // into 0, so the TAMCL columns always hold a number.
    CFG->SQL().Add(QStringLiteral("SELECT CAST(CLASS1 AS VARCHAR(254)) AS CLASS1, CAST(CLASS2 AS VARCHAR(254)) AS CLASS2,"));
    CFG->SQL().Add(QStringLiteral("       CAST(CLASS3 AS VARCHAR(254)) AS CLASS3, CAST(CLASS4 AS VARCHAR(254)) AS CLASS4,"));
    CFG->SQL().Add(QStringLiteral("       COALESCE(LENGTH(CLASS1),0) AS TAMCL1, COALESCE(LENGTH(CLASS2),0) AS TAMCL2,"));
    CFG->SQL().Add(QStringLiteral("       COALESCE(LENGTH(CLASS3),0) AS TAMCL3, COALESCE(LENGTH(CLASS4),0) AS TAMCL4, PREZER"));
    CFG->SQL().Add(QStringLiteral("  FROM ZV_CFG"));
    // The parameters are named after the product's brand key, although the columns of TV_MAR are
    // FILCLI and CODCLI.
    Marca = nova("Marca");
    Marca->SQL().Add(QStringLiteral("SELECT NOMCLI"));
    Marca->SQL().Add(QStringLiteral("  FROM TV_MAR"));
    Marca->SQL().Add(QStringLiteral(" WHERE FILCLI = :FILMAR"));
    Marca->SQL().Add(QStringLiteral("   AND CODCLI = :CODMAR"));
    Fornecedor = nova("Fornecedor");
    Fornecedor->SQL().Add(QStringLiteral("SELECT NOMCLI, ULTNOM FROM ZV_CLI"));
    Fornecedor->SQL().Add(QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    qr_SaldoEstoque = nova("qr_SaldoEstoque");
    qrVarPreco = nova("qrVarPreco");
    qrVarPreco->CachedUpdates = true;
    // One row from DUAL with two zero amounts and no table behind it. Cached updates let both
    // fields be edited in memory, and the casts make them floating-point fields.
    qrVarPreco->SQL().Add(QStringLiteral("SELECT CAST(0.00 AS FLOAT) AS VALOR1,"));
    qrVarPreco->SQL().Add(QStringLiteral("CAST(0.00 AS FLOAT) AS VALOR2"));
    qrVarPreco->SQL().Add(QStringLiteral("FROM DUAL"));
}

// Only the shared instance resets the pointer; destroying another one leaves it as it is.
TdmAchaGra::~TdmAchaGra()
{
    if (dmAchaGra == this)
        dmAchaGra = nullptr;
}

// Looks for a grade by reference, with three scopes: with a service type only grades of that type,
// else by any kind of reference when buscaReferencias is set, else by product reference alone. A
// service type therefore overrides buscaReferencias. qrBuscas is left open, and its six columns
// are the same in each case, so the caller can read the key found.
bool TdmAchaGra::ExisteGrade(const QString& referencia, const QString& tipoServico, bool buscaReferencias)
{
    if (referencia.trimmed().isEmpty())
        return false;
    qrBuscas->Close();
    TSqlAdd sql(qrBuscas);
    // Made once as a quoted literal because one statement may need it three times. The blank test
    // above trims, but the comparison uses the text exactly as given.
    const QString ref = QuotedStr(referencia);
    // The parts of a UNION must have matching columns, so they all take their list from here.
    auto lista = [&] {
        sql.AdicionaLinha(QStringLiteral("SELECT GRA.FILMAT, GRA.CODMAT,"));
        sql.AdicionaLinha(QStringLiteral("GRA.CODCOR, GRA.CODTAM,"));
        sql.AdicionaLinha(QStringLiteral("GRA.USABON, GRA.QTDBON"));
    };
    if (!tipoServico.isEmpty()) {
        sql.AdicionaLinha(QStringLiteral("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.USABON, GRA.QTDBON"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
        sql.AdicionaLinha(QStringLiteral("WHERE GRA.REFPRO = ") + ref);
        sql.AdicionaLinha(QStringLiteral("AND PRO.FLGSER = ") + QuotedStr(tipoServico));
    } else if (buscaReferencias) {
        // Tries product reference, basic reference and barcode in one statement. UNION ALL does
        // not remove repeats, so a grade that matches in two ways comes twice; the existence test
        // is not affected, but a caller that walks the rows is.
        lista();
        sql.AdicionaLinha(QStringLiteral("FROM ZV_GRA GRA"));
        sql.AdicionaLinha(QStringLiteral("WHERE GRA.REFPRO = ") + ref);
        sql.AdicionaLinha(QStringLiteral("UNION ALL"));
        lista();
        sql.AdicionaLinha(QStringLiteral("FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT"));
        sql.AdicionaLinha(QStringLiteral("AND PRO.CODMAT = GRA.CODMAT"));
        sql.AdicionaLinha(QStringLiteral("WHERE PRO.REFBAS = ") + ref);
        sql.AdicionaLinha(QStringLiteral("UNION ALL"));
        lista();
        sql.AdicionaLinha(QStringLiteral("FROM ZV_GRA GRA INNER JOIN ZV_EAN EAN ON EAN.FILMAT = GRA.FILMAT"));
        sql.AdicionaLinha(QStringLiteral("AND EAN.CODMAT = GRA.CODMAT"));
        sql.AdicionaLinha(QStringLiteral("AND EAN.CODCOR = GRA.CODCOR"));
        sql.AdicionaLinha(QStringLiteral("AND EAN.CODTAM = GRA.CODTAM"));
        // Compared with LIKE, so % or _ in the reference act as wildcards in this part, though not
        // in the two above.
        sql.AdicionaLinha(QStringLiteral("WHERE EAN.CODEAN LIKE ") + ref);
    } else {
        lista();
        sql.AdicionaLinha(QStringLiteral("FROM ZV_GRA GRA"));
        sql.AdicionaLinha(QStringLiteral("WHERE GRA.REFPRO = ") + ref);
    }
    qrBuscas->Open();
    return !qrBuscas->IsEmpty();
}

// Reads the four key columns of the first row with this reference. The output arguments are
// written only on success. It uses qrBuscas, so rows left open by ExisteGrade are gone afterwards.
bool TdmAchaGra::ObtemChaveGrade(const QString& referencia, QString& filmat, QString& codmat, int& codcor, int& codtam)
{
    if (referencia.trimmed().isEmpty())
        return false;
    qrBuscas->Close();
    {
        TSqlAdd sql(qrBuscas);
        sql.AdicionaLinha(QStringLiteral("SELECT FILMAT,CODMAT,CODCOR,CODTAM"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_GRA"));
        sql.AdicionaLinha(QStringLiteral("WHERE REFPRO = ") + QuotedStr(referencia));
    }
    qrBuscas->Open();
    const bool achou = !qrBuscas->IsEmpty();
    if (achou) {
        filmat = qrBuscas->FieldByName(QStringLiteral("FILMAT")).AsString();
        codmat = qrBuscas->FieldByName(QStringLiteral("CODMAT")).AsString();
        codcor = int(qrBuscas->FieldByName(QStringLiteral("CODCOR")).AsInteger());
        codtam = int(qrBuscas->FieldByName(QStringLiteral("CODTAM")).AsInteger());
    }
    qrBuscas->Close();
    return achou;
}

// Writes the statement and leaves qrDin_Grade closed for the caller to open. The filters are not
// checked here, so VerificaFiltrosGrade has to come first.
void TdmAchaGra::MontaPesquisa(const TFiltroGrade& f)
{
    qrDin_Grade->Close();
    TSqlAdd sql(qrDin_Grade);
    MontaSqlGrades(sql, f);
}

// Closing before opening forces a fresh read, so changed settings are seen.
void TdmAchaGra::AbreCfg()
{
    CFG->Close();
    CFG->Open();
}

// Follows FILINI and CODINI of the given user to another row of ZV_USU and returns that user's
// APEUSU. An empty text means there is no such user or that the read failed, as standard
// exceptions are swallowed here.
QString TdmAchaGra::ObtemUsuarioModelo(const QString& apelido, const QString& filial, const QString& codigo)
{
    try {
        // A query of its own, on the connection of qrBuscas, leaves any rows open there untouched.
        // It is declared before the TSqlAdd that points to it, so it is destroyed after it.
        std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, qrBuscas->Connection()));
        TSqlAdd sql(q.get());
        sql.AdicionaLinha(QStringLiteral("SELECT INT.APEUSU"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_USU USU LEFT OUTER JOIN ZV_INI INI ON USU.FILUSU = INI.FILUSU AND USU.CODUSU = INI.CODUSU"));
        sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_USU INT ON USU.FILINI = INT.FILUSU AND USU.CODINI = INT.CODUSU"));
        sql.AdicionaFormatoSql(QStringLiteral("WHERE USU.APEUSU = '%s'"), true, {apelido});
        sql.AdicionaFormatoSql(QStringLiteral("AND USU.FILUSU = '%s'"), true, {filial});
        sql.AdicionaFormatoSql(QStringLiteral("AND USU.CODUSU = '%s'"), true, {codigo});
        q->Open();
        return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("APEUSU")).AsString();
    } catch (const std::exception&) {
        return QString();
    }
}

// Unlike ObtemUsuarioModelo it lets a database error reach the caller; an empty text means no row
// or no name. The name comes back with capital initials, "GRUPO FISCAL" as "Grupo Fiscal".
QString TdmAchaGra::NomeClassificacao()
{
    std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, qrBuscas->Connection()));
    TSqlAdd sql(q.get());
    sql.AdicionaLinha(QStringLiteral("SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_CFG"));
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString();
}

// Gives an empty text when the classification does not exist, and passes database errors on. The
// key must already have its stored form, as it is neither trimmed nor padded.
QString TdmAchaGra::DescricaoClassificacao(const QString& filial, const QString& sequencia)
{
    std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, qrBuscas->Connection()));
    TSqlAdd sql(q.get());
    sql.AdicionaLinha(QStringLiteral("SELECT CLA.DESCLA"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_CLA CLA"));
    sql.AdicionaFormatoSql(QStringLiteral("WHERE CLA.CODFIL = '%s'"), true, {filial});
    sql.AdicionaFormatoSql(QStringLiteral("AND CLA.SEQUEN = '%s'"), true, {sequencia});
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("DESCLA")).AsString();
}

// Closed first so that the new key takes effect on Open. The query stays open, and the caller has
// to test for an empty result before reading the name.
void TdmAchaGra::AbreMarca(const QString& filial, const QString& codigo)
{
    Marca->Close();
    Marca->ParamByName(QStringLiteral("FILMAR")).SetValue(filial);
    Marca->ParamByName(QStringLiteral("CODMAR")).SetValue(codigo);
    Marca->Open();
}

// Works like AbreMarca on the supplier's key; both parts are passed on without padding.
void TdmAchaGra::AbreFornecedor(const QString& filial, const QString& codigo)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILCLI")).SetValue(filial);
    Fornecedor->ParamByName(QStringLiteral("CODCLI")).SetValue(codigo);
    Fornecedor->Open();
}
