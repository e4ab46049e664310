// The search of the bulk product maintenance: the seven statements built from the filter
// panel's conditions. All seven share one block of conditions, so that every set shows rows of
// the same products and grade items; each condition's value is bound as a parameter with the
// type of the column it is compared with.
#include "ZVDMANPRO.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"

namespace {

bool Vazio(const QString& s) { return s.trimmed().isEmpty(); }

// A number text of the filter as the statement takes it ("," read as the decimal point).
bool LeNumeroManPro(const QString& texto, Currency& valor)
{
    // The text is copied first because replace works in place: "12,5" is converted as "12.5" while
    // the filter keeps what was typed.
    return Currency::Converte(QString(texto).replace(QLatin1Char(','), QLatin1Char('.')), valor);
}

// A code chosen in a combo, for a numeric column.
QVariant CodigoNumerico(const QString& valor, const QString& rotulo)
{
    // Blanks around the code are dropped, so " 12 " gives 12, while "", "1a" and "12,5" raise the
    // error. Callers convert only when their condition takes part; otherwise an unused empty combo
    // would stop the search.
    bool ok = false;
    const qint64 n = valor.trimmed().toLongLong(&ok);
    // Both texts go in through a single arg call, so a percent sign with a digit inside the typed
    // value is not taken for a place marker.
    if (!ok)
        throw Exception(QStringLiteral("Código inválido em %1: \"%2\".").arg(rotulo, valor));
    return n;
}

// Drops the result of the conversion, so it may be called only on texts that
// CampoNumericoInvalidoManPro has already accepted. The constructor makes that check before
// Estaduais comes here.
QVariant Numero(const QString& texto)
{
    Currency c;
    LeNumeroManPro(texto, c);
    return c.ParaVariant();
}

// One condition that takes part: its SQL line and the values of its parameters.
struct TCondicaoManPro {
    // The line starts with AND, so it can only stand after the WHERE that Exclusao writes. Each
    // parameter named in it needs an entry in valores.
    QString linha;
    QVector<QPair<QString, QVariant>> valores;
};

// The statements of one search. The constructor works out which conditions take part and
// converts their values, so a bad value stops the search before any set is touched.
class TPesquisaManPro {
public:
    // After construction the object only holds finished conditions. The seven public methods are
    // const and each writes one statement from them, so they can run in any order and see the same
    // filter.
    explicit TPesquisaManPro(const TFiltroManPro& f);
    void Grade(TZQuery* q) const;
    void Produto(TZQuery* q) const;
    void Saldo(TZQuery* q) const;
    void Fornecedor(TZQuery* q) const;
    void Precos(TZQuery* q) const;
    void Impostos(TZQuery* q) const;
    void ImpostosFornecedor(TZQuery* q) const;

private:
    void Produtos(const TFiltroManPro& f);
    void Estaduais(const TFiltroManPro& f);
    static void Adiciona(TSqlAdd& s, const QVector<TCondicaoManPro>& condicoes);
    void JuncaoGrade(TSqlAdd& s) const;
    void JuncaoFornecedor(TSqlAdd& s, bool item) const;
    static void JuncaoItens(TSqlAdd& s);
    static void JuncoesMarcaNcm(TSqlAdd& s, bool marca);
    static void Exclusao(TSqlAdd& s);
    void BlocoComum(TSqlAdd& s, bool saldo) const;

    // 1 keeps active products and items, 2 inactive ones; any other value adds no condition. It is
    // kept because JuncaoGrade needs it after the filter itself is gone.
    int m_situacao = 0;
    // Must be true exactly when m_doFornecedor has lines: those lines name the alias PXF, which
    // most statements join only when this flag is set.
    bool m_fornecedor = false;
    QVector<TCondicaoManPro> m_produto;      // steps 1 to 10
    QVector<TCondicaoManPro> m_saldo;        // step 11
    QVector<TCondicaoManPro> m_doFornecedor; // step 12
    QVector<TCondicaoManPro> m_subconsultas; // step 13
    QVector<TCondicaoManPro> m_iufInicio;    // the state-tax set's own lines before the block
    QVector<TCondicaoManPro> m_iufLinhas;    // ... and instead of step 13
};

// Without a parameter name the condition is fixed text and binds nothing. The MVA range needs two
// parameters, so Estaduais builds it without a name and fills valores afterwards.
TCondicaoManPro Condicao(const QString& linha, const QString& parametro = QString(), const QVariant& valor = QVariant())
{
    TCondicaoManPro c{linha, {}};
    if (!parametro.isEmpty())
        c.valores.append({parametro, valor});
    return c;
}

TPesquisaManPro::TPesquisaManPro(const TFiltroManPro& f) : m_situacao(f.situacao)
{
    // This has to come before Estaduais, whose Numero calls do not notice a text that fails to
    // convert. The error names the first bad field.
    const TCampoNumericoManPro ruim = CampoNumericoInvalidoManPro(f);
    if (ruim != TCampoNumericoManPro::Nenhum)
        throw Exception(MensagemNumeroInvalidoManPro(ruim));
    Produtos(f);
    // Kept apart from the other conditions because only the balance statement joins ZV_SAL; in any
    // other statement the alias SAL would be unknown.
    if (f.filial)
        m_saldo << Condicao(QStringLiteral("AND SAL.CODFIL = :SAL_CODFIL"), QStringLiteral("SAL_CODFIL"), f.filialEstoque);
    if (f.estoque)
        m_saldo << Condicao(QStringLiteral("AND SAL.CODMUL = :SAL_CODMUL"), QStringLiteral("SAL_CODMUL"),
                            CodigoNumerico(f.subEstoque, QStringLiteral("Estoque")));
    // A reference search also drops the supplier condition, but the branch, stock and state-tax
    // conditions stay in force beside it.
    const bool referencia = f.refBasica || f.refGrade;
    m_fornecedor = !referencia && f.fornecedor;
    if (m_fornecedor) {
        m_doFornecedor << Condicao(QStringLiteral("AND PXF.FILFOR = :PXF_FILFOR"), QStringLiteral("PXF_FILFOR"), f.filFor);
        m_doFornecedor << Condicao(QStringLiteral("AND PXF.CODFOR = :PXF_CODFOR"), QStringLiteral("PXF_CODFOR"), f.codFor);
    }
    Estaduais(f);
}

// Steps 1 to 10 of the shared block. A reference switches the product conditions off.
void TPesquisaManPro::Produtos(const TFiltroManPro& f)
{
    // False once either reference option is ticked. Nearly every condition below depends on it;
    // the two references themselves and the situation do not.
    const bool p = !(f.refBasica || f.refGrade);
    // The arguments are evaluated before the flag is tested. That is why the numeric codes below
    // are passed as "flag ? CodigoNumerico(...) : QVariant()": a direct call would raise an error
    // for an unticked, empty combo.
    auto se = [this](bool ativo, const QString& linha, const QString& parametro, const QVariant& valor) {
        if (ativo)
            m_produto << Condicao(linha, parametro, valor);
    };
    // The wildcard is part of the bound value, not of the SQL text: "mesa" becomes "mesa%" here
    // and "%mesa%" in the condition that follows.
    se(p && !f.nomeInicia.isEmpty(), QStringLiteral("AND PRO.DESMAT LIKE :NOMINI"), QStringLiteral("NOMINI"),
       f.nomeInicia.trimmed() + QLatin1Char('%'));
    se(p && !f.nomeContem.isEmpty(), QStringLiteral("AND PRO.DESMAT LIKE :NOMCON"), QStringLiteral("NOMCON"),
       QLatin1Char('%') + f.nomeContem.trimmed() + QLatin1Char('%'));
    se(p && !Vazio(f.espInicia), QStringLiteral("AND PRO.ESPMAT LIKE :ESPINI"), QStringLiteral("ESPINI"),
       f.espInicia.trimmed() + QLatin1Char('%'));
    se(p && !Vazio(f.espContem), QStringLiteral("AND PRO.ESPMAT LIKE :ESPCON"), QStringLiteral("ESPCON"),
       QLatin1Char('%') + f.espContem.trimmed() + QLatin1Char('%'));
    // The producer key has two parts, FILMAR and CODMAR. Both must be filled, otherwise neither
    // condition is added.
    const bool produtor = p && f.produtor && !Vazio(f.filMar) && !Vazio(f.codMar);
    se(produtor, QStringLiteral("AND PRO.FILMAR = :PRO_FILMAR"), QStringLiteral("PRO_FILMAR"), f.filMar);
    se(produtor, QStringLiteral("AND PRO.CODMAR = :PRO_CODMAR"), QStringLiteral("PRO_CODMAR"), f.codMar);
    const bool depto = p && f.departamento && !f.depart.isEmpty();
    se(depto, QStringLiteral("AND PRO.DEPART = :PRO_DEPART"), QStringLiteral("PRO_DEPART"),
       depto ? CodigoNumerico(f.depart, QStringLiteral("Departamento")) : QVariant());
    // The four levels differ only in their number. For i = 0 nome is "CLASS1" and the line reads
    // "AND PRO.CLASS1 = :PRO_CLASS1", since arg replaces both markers; nome is also the label in
    // the error for a bad code.
    for (int i = 0; i < 4; ++i) {
        const bool classe = p && f.classeN[i] && !f.codClasse[i].isEmpty();
        const QString nome = QStringLiteral("CLASS%1").arg(i + 1);
        se(classe, QStringLiteral("AND PRO.%1 = :PRO_%1").arg(nome), QStringLiteral("PRO_") + nome,
           classe ? CodigoNumerico(f.codClasse[i], nome) : QVariant());
    }
    // Names the alias MAR, so each statement that takes m_produto has to join ZV_MAR. A product
    // without a brand row has a null DESMAR there and drops out.
    se(p && !f.marcaInicia.isEmpty(), QStringLiteral("AND MAR.DESMAR LIKE :MARINI"), QStringLiteral("MARINI"),
       f.marcaInicia + QLatin1Char('%'));
    se(p && !f.marcaContem.isEmpty(), QStringLiteral("AND MAR.DESMAR LIKE :MARCON"), QStringLiteral("MARCON"),
       QLatin1Char('%') + f.marcaContem + QLatin1Char('%'));
    // The reference in the product (REFBAS) and the one in the grade item (REFPRO) are separate
    // options; with both ticked a row must match both.
    se(f.refBasica, QStringLiteral("AND PRO.REFBAS = :PRO_REFBAS"), QStringLiteral("PRO_REFBAS"), f.refBas);
    se(f.refGrade, QStringLiteral("AND GRA.REFPRO = :GRA_REFPRO"), QStringLiteral("GRA_REFPRO"), f.refPro);
    // Not tied to p, so the situation also narrows a search by reference. JuncaoGrade puts the
    // matching condition on the grade items, and a row has to meet both.
    if (f.situacao == 1)
        m_produto << Condicao(QStringLiteral("AND PRO.SIGNAT >= 0"));
    else if (f.situacao == 2)
        m_produto << Condicao(QStringLiteral("AND PRO.SIGNAT < 0"));
    // As with the producer, the class key counts only when both of its parts are filled.
    const bool classe = p && f.classe && !Vazio(f.filCla) && !Vazio(f.seqCla);
    se(classe, QStringLiteral("AND PRO.FILCLA = :PRO_FILCLA"), QStringLiteral("PRO_FILCLA"), f.filCla);
    se(classe, QStringLiteral("AND PRO.SEQCLA = :PRO_SEQCLA"), QStringLiteral("PRO_SEQCLA"), f.seqCla);
    const bool lpc = p && f.lpc && !f.codLpc.isEmpty();
    se(lpc, QStringLiteral("AND PRO.CODLPC = :PRO_CODLPC"), QStringLiteral("PRO_CODLPC"),
       lpc ? CodigoNumerico(f.codLpc, QStringLiteral("Prod. Controlado")) : QVariant());
    const bool nivel = p && f.nivel && !f.codNiv.isEmpty();
    se(nivel, QStringLiteral("AND PRO.CODNIV = :PRO_CODNIV"), QStringLiteral("PRO_CODNIV"),
       nivel ? CodigoNumerico(f.codNiv, QStringLiteral("Nível do Serviço")) : QVariant());
    se(p && f.ncm && !Vazio(f.codNcm), QStringLiteral("AND PRO.CODNCM = :PRO_CODNCM"), QStringLiteral("PRO_CODNCM"),
       f.codNcm.trimmed());
    if (p && f.semNcm)
        m_produto << Condicao(QStringLiteral("AND PRO.CODNCM IS NULL"));
    // The NCM table is joined with LEFT JOIN, but this test also removes products without an NCM
    // row, whose FLGATI is null. The alias NCM must therefore be present in each of the seven
    // statements.
    if (p && f.ncmDesativado)
        m_produto << Condicao(QStringLiteral("AND NCM.FLGATI = 'F'"));
}

// The state-tax conditions: as row-value subqueries for every set but the state-tax set (a
// product passes when any of its state rows matches), as row conditions in the state-tax set.
void TPesquisaManPro::Estaduais(const TFiltroManPro& f)
{
    // One possible condition on a ZV_IUF column. parametro is null for the two entries that need
    // SQL of their own, MVAVEN and REGESP, so both loops must single those out before they read
    // it.
    struct Item {
        bool ativo;
        const char* coluna;
        const char* parametro;
        QVariant valor;
    };
    // Converts only when the condition is ticked, because the whole table below is built in any
    // case and an unused empty code would otherwise raise an error.
    auto codigo = [](bool ativo, const QString& v, const char* rotulo) {
        return ativo ? CodigoNumerico(v, QString::fromUtf8(rotulo)) : QVariant();
    };
    // The range takes part only when both ends are filled. CampoNumericoInvalidoManPro repeats
    // this very test to decide which texts to check, so the two must change together.
    const bool faixa = f.mvaVenda && !f.mvaDe.isEmpty() && !f.mvaAte.isEmpty();
    // The special regime counts only along with a chosen state; ticked alone it adds nothing.
    const bool especial = f.uf && f.regimeEspecial && !f.estado.isEmpty();
    const QVariant mvaDe = faixa ? Numero(f.mvaDe) : QVariant();
    const QVariant mvaAte = faixa ? Numero(f.mvaAte) : QVariant();
    // The order here is the order of the conditions in the statements. An entry that is off
    // carries an empty QVariant or an unconverted text, and the loops skip it.
    const Item itens[] = {
        {f.uf, "ESTADO", "IUF_ESTADO", f.estado},
        {f.aliqIcms, "RESICM", "IUF_RESICM", codigo(f.aliqIcms, f.resIcm, "Alíquota ICMS")},
        {f.aliqEsp, "REDESP", "IUF_REDESP", codigo(f.aliqEsp, f.redEsp, "Alíquota (ESP.)")},
        {f.prodSubst, "CALSUB", "IUF_CALSUB", f.calSub},
        {f.retencao, "REDUME", "IUF_REDUME", codigo(f.retencao, f.redUme, "% Retenção (M.E)")},
        {f.reducao7, "REDUC1", "IUF_REDUC1", codigo(f.reducao7, f.reduc1, "Reduçao (Est 7%)")},
        {f.reducao12, "REDUC2", "IUF_REDUC2", codigo(f.reducao12, f.reduc2, "Reduçao (Est 12%)")},
        {f.lucroSubst, "LUCSUB", "IUF_LUCSUB", codigo(f.lucroSubst, f.lucSub, "Lucro Substituído")},
        {f.sitTrib, "SUBTRI", "IUF_SUBTRI", f.subTri},
        {f.cfop, "CODCFP", "IUF_CODCFP", codigo(f.cfop, f.codCfp, "CFOP por produto")},
        {f.mvaC04, "MVAC04", "IUF_MVAC04", f.mvaC04 ? Numero(f.mvaC04Texto) : QVariant()},
        {f.mvaC07, "MVAC07", "IUF_MVAC07", f.mvaC07 ? Numero(f.mvaC07Texto) : QVariant()},
        {faixa, "MVAVEN", nullptr, QVariant()},
        {especial, "REGESP", nullptr, QVariant()},
        {f.mvaC12, "MVAC12", "IUF_MVAC12", f.mvaC12 ? Numero(f.mvaC12Texto) : QVariant()},
        {f.fcp, "PERFCP", "IUF_PERFCP", f.fcp ? Numero(f.perFcp) : QVariant()},
    };
    // Deliberately left open: it ends in "IUF2." and lacks the closing parenthesis, so what
    // follows must supply column, comparison and ")". With RESICM the line ends in "WHERE
    // IUF2.RESICM = :IUF_RESICM)". Each subquery searches ZV_IUF by itself, so two conditions may
    // be met by two different state rows of one product.
    const QString abre = QStringLiteral("AND (GRA.FILMAT, GRA.CODMAT) IN (SELECT IUF2.FILMAT, IUF2.CODMAT FROM ZV_IUF IUF2 WHERE IUF2.");
    // Begins with the bare column name so that it fits after both "IUF2." in the subquery and
    // "IUF." in the state-tax set. BETWEEN includes both ends.
    const QString faixaSql = QStringLiteral("MVAVEN BETWEEN :IUF_MVADE AND :IUF_MVAATE");
    for (const Item& i : itens) {
        if (!i.ativo)
            continue;
        const QString coluna = QString::fromLatin1(i.coluna);
        if (coluna == QLatin1String("MVAVEN")) {
            TCondicaoManPro c = Condicao(abre + faixaSql + QLatin1Char(')'));
            c.valores = {{QStringLiteral("IUF_MVADE"), mvaDe}, {QStringLiteral("IUF_MVAATE"), mvaAte}};
            m_subconsultas << c;
        } else if (coluna == QLatin1String("REGESP")) {
            m_subconsultas << Condicao(QStringLiteral("AND (GRA.FILMAT, GRA.CODMAT) IN (SELECT IUF2.FILMAT, IUF2.CODMAT FROM ZV_IUF IUF2"
                                                     " WHERE TRIM(IUF2.REGESP) = '1')"));
        } else {
            const QString parametro = QString::fromLatin1(i.parametro);
            m_subconsultas << Condicao(abre + QStringLiteral("%1 = :%2)").arg(coluna, parametro), parametro, i.valor);
        }
    }
    // The state-tax set's own lines: the range, the state and the special regime first ...
    if (faixa) {
        // Uses the same parameter names as the subquery form. They do not meet in one statement,
        // since Impostos takes these lines in place of m_subconsultas.
        TCondicaoManPro c = Condicao(QStringLiteral("AND IUF.") + faixaSql);
        c.valores = {{QStringLiteral("IUF_MVADE"), mvaDe}, {QStringLiteral("IUF_MVAATE"), mvaAte}};
        m_iufInicio << c;
    }
    // The state goes into both state-tax lists. Impostos therefore writes it twice, under one
    // parameter name with one value.
    if (f.uf)
        m_iufInicio << Condicao(QStringLiteral("AND IUF.ESTADO LIKE :IUF_ESTADO"), QStringLiteral("IUF_ESTADO"), f.estado);
    if (especial)
        m_iufInicio << Condicao(QStringLiteral("AND TRIM(IUF.REGESP) = '1'"));
    // ... then, instead of the subqueries, each state row's own condition.
    if (f.uf)
        m_iufLinhas << Condicao(QStringLiteral("AND IUF.ESTADO LIKE :IUF_ESTADO"), QStringLiteral("IUF_ESTADO"), f.estado);
    // Here the conditions test the joined IUF row itself, so a single state row has to meet all of
    // them. The three columns passed over already have their lines above.
    for (const Item& i : itens) {
        const QString coluna = QString::fromLatin1(i.coluna);
        if (!i.ativo || coluna == QLatin1String("ESTADO") || coluna == QLatin1String("MVAVEN") || coluna == QLatin1String("REGESP"))
            continue;
        const QString parametro = QString::fromLatin1(i.parametro);
        m_iufLinhas << Condicao(QStringLiteral("AND IUF.%1 = :%2").arg(coluna, parametro), parametro, i.valor);
    }
}

void TPesquisaManPro::Adiciona(TSqlAdd& s, const QVector<TCondicaoManPro>& condicoes)
{
    // Order is kept, and each line is followed by its own values. An empty list adds nothing, so
    // callers need no test.
    for (const TCondicaoManPro& c : condicoes) {
        s.AdicionaLinha(c.linha);
        for (const auto& v : c.valores)
            s.AdicionaParametro(v.first, v.second);
    }
}

// The grade items of the product, only the active or only the inactive ones by the situation.
void TPesquisaManPro::JuncaoGrade(TSqlAdd& s) const
{
    // Must be followed directly by the two lines below: they begin with AND and extend this join's
    // ON clause. A JOIN written in between would attach them to another table.
    s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_GRA GRA ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
    s.AdicionaLinhaSe(QStringLiteral("AND GRA.GRAATI = 'T'"), m_situacao == 1);
    s.AdicionaLinhaSe(QStringLiteral("AND GRA.GRAATI = 'F'"), m_situacao == 2);
}

// The supplier join, only when the supplier condition takes part: the links of the grade item,
// or (state-tax and supplier-tax sets) of any grade item of the product.
void TPesquisaManPro::JuncaoFornecedor(TSqlAdd& s, bool item) const
{
    // Joining ZV_PXF without a supplier condition would lose the products that have no supplier
    // link and repeat those that have several.
    if (!m_fornecedor)
        return;
    // With item set, the link must match division and subdivision as well. Without it one product
    // can match several links; the two tax statements that use this form remove the repeats with
    // DISTINCT.
    if (item)
        s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PXF PXF ON PXF.FILMAT = GRA.FILMAT AND PXF.CODMAT = GRA.CODMAT"
                                       " AND PXF.CODCOR = GRA.CODCOR AND PXF.CODTAM = GRA.CODTAM"));
    else
        s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PXF PXF ON PXF.FILMAT = PRO.FILMAT AND PXF.CODMAT = PRO.CODMAT"));
}

// The division and subdivision items (their codes are kept as text).
void TPesquisaManPro::JuncaoItens(TSqlAdd& s)
{
    // Both are inner joins, so a grade item is listed only when its division and its subdivision
    // each have a row. The casts turn the item's codes into text to match CODITE.
    s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_DIV DIV ON CAST(GRA.CODCOR AS VARCHAR(10)) = DIV.CODITE"));
    s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_SUB SUB ON CAST(GRA.CODTAM AS VARCHAR(10)) = SUB.CODITE"));
}

// marca is false where the statement already joins ZV_MAR itself, as a second table under the
// alias MAR would be an error. The NCM join is added either way because the shared conditions may
// test NCM.FLGATI.
void TPesquisaManPro::JuncoesMarcaNcm(TSqlAdd& s, bool marca)
{
    if (marca)
        s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR"
                                       " AND MAR.ITEMAR = PRO.ITEMAR"));
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_NCM NCM ON NCM.CODNCM = PRO.CODNCM"));
}

// The installation's auxiliary product is never listed.
void TPesquisaManPro::Exclusao(TSqlAdd& s)
{
    // Opens the WHERE clause. Joins have to be written before this call and the AND conditions
    // after it. It also needs the alias GRA, which JuncaoGrade brings in.
    s.AdicionaLinha(QStringLiteral("where (GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) not in"));
    // The '000' matters when no auxiliary product is set. Comparing with a null FILMAT_AUX could
    // never be false, so NOT IN would reject each row; against '000' the comparison is false for a
    // product with another FILMAT, and the row stays.
    s.AdicionaLinha(QStringLiteral("(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX, CODCOR_AUX, CODTAM_AUX from ZV_CFG)"));
}

// Names the aliases PRO, GRA, MAR, NCM and PXF, and SAL when saldo is true, so the caller must
// have joined them. Impostos does not use this block because it swaps the subqueries for
// conditions on its own rows.
void TPesquisaManPro::BlocoComum(TSqlAdd& s, bool saldo) const
{
    Adiciona(s, m_produto);
    if (saldo)
        Adiciona(s, m_saldo);
    Adiciona(s, m_doFornecedor);
    Adiciona(s, m_subconsultas);
}

// ------------------------------------------------------------------ select lists

const char* const kSituacao = "CASE WHEN GRA.GRAATI = 'F' THEN -1 ELSE PRO.SIGNAT END AS SIGNAT";
// The warranty of a product row: what its listed grade items share (one row per product, not
// one per distinct pair of its items), null where they differ.
const char* const kGarantiaProduto =
    "CASE WHEN MIN(COALESCE(GRA.VALIDA, -1)) OVER (PARTITION BY PRO.FILMAT, PRO.CODMAT)"
    " = MAX(COALESCE(GRA.VALIDA, -1)) OVER (PARTITION BY PRO.FILMAT, PRO.CODMAT)"
    " THEN MIN(GRA.VALIDA) OVER (PARTITION BY PRO.FILMAT, PRO.CODMAT) END AS VALIDA,"
    " CASE WHEN MIN(COALESCE(GRA.TIPVAL, ' ')) OVER (PARTITION BY PRO.FILMAT, PRO.CODMAT)"
    " = MAX(COALESCE(GRA.TIPVAL, ' ')) OVER (PARTITION BY PRO.FILMAT, PRO.CODMAT)"
    " THEN MIN(GRA.TIPVAL) OVER (PARTITION BY PRO.FILMAT, PRO.CODMAT) END AS TIPVAL,";
// 'T' when some ZV_NCM row names this product in FILMAT and CODMAT. EXISTS keeps it to one value
// per product however many such rows there are.
const char* const kModelo =
    "CAST(CASE WHEN EXISTS (SELECT 1 FROM ZV_NCM NCMM WHERE NCMM.FILMAT = PRO.FILMAT AND NCMM.CODMAT = PRO.CODMAT)"
    " THEN 'T' ELSE 'F' END AS CHAR(1)) AS PRODUTO_MODELO";

// DOCUME and DATA: the document the cost came from, by the cost origin (`oricus`); a manual
// cost shows "manual" and the time of `atualizado`.
QStringList DocumentoCusto(const QString& oricus, const QString& atualizado)
{
    // Shared end of both order lookups, closing their parenthesis. The document keys are read from
    // GRA whichever origin is passed in, so the statement must have joined the grade items.
    const QString pedido = QStringLiteral("FROM ZV_PED PED WHERE PED.CODFIL = GRA.FILPED AND TRIM(PED.NUMPED) = TRIM(GRA.NUMPED))");
    // A null origin counts as 'M' and falls to the ELSE branch. MAX makes each lookup return
    // exactly one value, null if nothing is found. For origin 'P' with CODFIL '001' and NUMPED
    // '123', DOCUME is '001-' followed by five blanks and '123'. Both columns end in a comma, so
    // more columns must follow.
    return {
        QStringLiteral("CASE COALESCE(%1, 'M')").arg(oricus),
        QStringLiteral("  WHEN 'C' THEN (SELECT MAX(COALESCE(CMP.CODSER, '') || '/' || COALESCE(LTRIM(CMP.SUBSER), '') || '-' ||"
                       " COALESCE(LTRIM(CMP.NUMNOT), ''))"),
        QStringLiteral("    FROM TV_CMP CMP WHERE CMP.CODFIL = GRA.FILCOM AND CMP.SEQUEN = GRA.SEQCOM)"),
        QStringLiteral("  WHEN 'P' THEN (SELECT MAX(PED.CODFIL || '-' || LPAD(TRIM(PED.NUMPED), 8, ' ')) ") + pedido,
        QStringLiteral("  ELSE 'manual' END AS DOCUME,"),
        QStringLiteral("CASE COALESCE(%1, 'M')").arg(oricus),
        QStringLiteral("  WHEN 'C' THEN GRA.DATCOM"),
        QStringLiteral("  WHEN 'P' THEN (SELECT MAX(PED.ATU_EM) ") + pedido,
        QStringLiteral("  ELSE %1 END AS DATA,").arg(atualizado),
    };
}

void Linhas(TSqlAdd& s, const QStringList& linhas)
{
    for (const QString& l : linhas)
        s.AdicionaLinha(l);
}

// One row per grade item. The select list is written in two pieces around DocumentoCusto, and the
// joins, the WHERE clause and the conditions follow in the order SQL asks for.
void TPesquisaManPro::Grade(TZQuery* q) const
{
    TSqlAdd s(q);
    // VIRTUAL starts as 'F' in each row. OLD_MARKUP is a second copy of the stored MARKUP, so it
    // can still be compared after an edit. VLRFRE is the freight in money: PERFRE 5 on PRECOM 200
    // gives 10, and 0 if either is null.
    Linhas(s, {QStringLiteral("SELECT DISTINCT CAST('F' AS CHAR(1)) AS VIRTUAL,"),
               QStringLiteral("PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, GRA.REFPRO,"),
               QStringLiteral("CLI.NOMCLI, CLI.ULTNOM, MAR.DESMAR AS MARCA, ") + QLatin1String(kSituacao) + QLatin1Char(','),
               QStringLiteral("DIV.NOMITE AS ITEDIV, SUB.NOMITE AS ITESUB,"),
               QStringLiteral("GRA.CODCOR, GRA.CODTAM, GRA.PESLIQ, GRA.PESBRU, GRA.BALTAR, GRA.PROMOC, GRA.MINQTD, GRA.PTOQTD,"),
               QStringLiteral("GRA.QTDREP, GRA.DESIDE, GRA.DESMAX, GRA.LOCALI, GRA.PERLUC, GRA.MVACOM, GRA.QTDMUL, GRA.PERCOM,"),
               QStringLiteral("GRA.TEMREP, GRA.PRECOM, GRA.TIPVAL, GRA.FILPED, GRA.NUMPED, GRA.ITEPED, GRA.VALIDA, GRA.VOLUNI,"),
               QStringLiteral("GRA.FORLIN, GRA.PREPSI, GRA.MARKUP, GRA.MARKUP AS OLD_MARKUP,"),
               QStringLiteral("COALESCE(GRA.ALIFRE, 0) AS ALIFRE, COALESCE(GRA.DACCUS, 0) AS DACCUS, COALESCE(GRA.AFICUS, 0) AS AFICUS,"),
               QStringLiteral("COALESCE(GRA.ICMTIP, '0') AS ICMTIP, COALESCE(GRA.ORICUS, 'M') AS ORICUS,"),
               QStringLiteral("COALESCE(GRA.ICMCUS, 0) AS ICMCUS, COALESCE(GRA.IPICUS, 0) AS IPICUS, COALESCE(GRA.OUTCUS, 0) AS OUTCUS,"),
               QStringLiteral("COALESCE(GRA.PERFRE, 0) AS PERFRE, COALESCE(GRA.PERFRE * GRA.PRECOM / 100, 0) AS VLRFRE,")});
    Linhas(s, DocumentoCusto(QStringLiteral("GRA.ORICUS"), QStringLiteral("GRA.ATU_EM")));
    Linhas(s, {QStringLiteral("COALESCE(GRA.VOLUME, 0) AS VOLUME, GRA.CUSREP, GRA.ULTBAS, GRA.PREFIS, GRA.DESTAQ, GRA.ALTURA,"),
               QStringLiteral("GRA.LARGUR, GRA.PROFUN, GRA.VALCON, GRA.UNIDAD, GRA.UNIFOR, GRA.USABON, GRA.QTDBON, GRA.FILRES,"),
               QStringLiteral("GRA.PERTOLREP, GRA.VLRTOLREP, GRA.PERIND, GRA.ENVECO, GRA.IMGGRU, GRA.MAXPAR, GRA.CUSFRE"),
               QStringLiteral("FROM ZV_PRO PRO")});
    JuncaoGrade(s);
    JuncaoFornecedor(s, true);
    JuncaoItens(s);
    // The producer's name is reached in two steps, ZV_REL by the product's producer key and type
    // and then ZV_CLI, so this order matters. Left joins keep products without a producer.
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_REL REL ON REL.FILPAR = PRO.FILMAR AND REL.CODPAR = PRO.CODMAR AND REL.TIPPAR = PRO.TIPMAR"));
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = REL.FILPAR AND CLI.CODCLI = REL.CODPAR"));
    JuncoesMarcaNcm(s, true);
    Exclusao(s);
    BlocoComum(s, false);
    // A SELECT DISTINCT can sort only by columns in its select list, so DESMAT and ESPMAT must
    // stay selected here and in the other DISTINCT statements.
    s.AdicionaLinha(QStringLiteral("ORDER BY PRO.DESMAT, PRO.ESPMAT"));
}

// One row per product although the grade items are joined: no item column is selected as it
// stands, so DISTINCT folds the repeats. The warranty is worked out over all listed items of the
// product. Items with VALIDA 12 and 12 give 12; with 12 and null the minimum is -1 and the maximum
// 12, so the result is null. A plain GRA column in this list would split the product into several
// rows.
void TPesquisaManPro::Produto(TZQuery* q) const
{
    TSqlAdd s(q);
    Linhas(s, {QStringLiteral("SELECT DISTINCT CAST('F' AS CHAR(1)) AS VIRTUAL,"),
               QStringLiteral("PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, PRO.DESWEB, PRO.DESFRE, PRO.SUBFRE,"),
               QLatin1String(kGarantiaProduto),
               QStringLiteral("PRO.SIGNAT, PRO.DESECF, PRO.FILCLA, PRO.SEQCLA, PRO.DEPART,"),
               QStringLiteral("PRO.FILMAR, PRO.CODMAR, PRO.FILMAR AS OLD_FILMAR, PRO.CODMAR AS OLD_CODMAR,"),
               QStringLiteral("PRO.TIPPRO, PRO.CONTRA, PRO.FLGSER, PRO.SUGSER, PRO.PERSER, PRO.CLASS1, PRO.CLASS2, PRO.CLASS3, PRO.CLASS4,"),
               QStringLiteral("CLA.DESCLA, VMAR.NOMCLI AS PRODUTOR, MAR.DESMAR,"),
               QStringLiteral("PRO.BRINDE, PRO.ETIQUE, PRO.CLSXYZ, PRO.CLSABC, PRO.CODCTR, PRO.CONTRO, PRO.CODLPC, PRO.CODSAZ,"),
               QStringLiteral("PRO.DATCAD, PRO.MONTAR, PRO.CODMON, PRO.TIPDOC, PRO.ENTREG, PRO.NUMEXT, PRO.DECIMA, PRO.BALSIM,"),
               QStringLiteral("PRO.VALEST, PRO.TERASS, PRO.RESIPI, PRO.RESIRR, PRO.RESIRR AS TMP_RESIRR, PRO.SUBFED, PRO.ISEPIS,"),
               QStringLiteral("PRO.RETCOF, PRO.TIPMPB, PRO.ICMFED, PRO.ARRTRU, PRO.IIPTPR, PRO.CODANP, PRO.COD_EX, PRO.SITIPI,"),
               QStringLiteral("PRO.SITPIS, PRO.SITCOF, PRO.CODSRV, PRO.CODFPS, PRO.ITEMAR, PRO.DESECO, PRO.VLRPIS, PRO.VLRCOF,"),
               QStringLiteral("PRO.CODGRA, PRO.VENPIS, PRO.VENCOF, PRO.ORIPRO,"),
               QStringLiteral("PRO.FILCTA_VENEST, PRO.SEQCTA_VENEST, PRO.TIPCTA_VENEST,"),
               QStringLiteral("CAST(COD_TITCTA(CTAV.CODFIL, CTAV.SEQUEN) AS VARCHAR(255)) AS TITCTA_VENEST,"),
               QStringLiteral("PRO.FILCTA_COMEST, PRO.SEQCTA_COMEST, PRO.TIPCTA_COMEST,"),
               QStringLiteral("CAST(COD_TITCTA(CTAC.CODFIL, CTAC.SEQUEN) AS VARCHAR(255)) AS TITCTA_COMEST,"),
               QStringLiteral("PRO.OBSMPB, PRO.CODRGC, PRO.USALOT, PRO.SITPISCOM, PRO.SITCOFCOM, PRO.CODNCM, PRO.CODNIV, PRO.CODIMG,"),
               QStringLiteral("PRO.OBIMEI, PRO.CONFER, PRO.ESTCHE, PRO.CODENQ, PRO.CODCES, PRO.VENPISIMP, PRO.VENCOFIMP, PRO.PER_II,"),
               QStringLiteral("PRO.FOR060, ") + QLatin1String(kModelo),
               QStringLiteral("FROM ZV_PRO PRO")});
    JuncaoGrade(s);
    JuncaoFornecedor(s, true);
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR AND MAR.ITEMAR = PRO.ITEMAR"));
    s.AdicionaLinha(QStringLiteral("LEFT JOIN TV_MAR VMAR ON VMAR.FILCLI = PRO.FILMAR AND VMAR.CODCLI = PRO.CODMAR"));
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_CLA CLA ON CLA.CODFIL = PRO.FILCLA AND CLA.SEQUEN = PRO.SEQCLA"));
    // The product keeps the account's number as the chart stores it (right-aligned to 10).
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_CTA CTAV ON CTAV.CODFIL = PRO.FILCTA_VENEST"
                                   " AND CTAV.SEQUEN = PRO.SEQCTA_VENEST AND CTAV.TIPCTA = PRO.TIPCTA_VENEST"));
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_CTA CTAC ON CTAC.CODFIL = PRO.FILCTA_COMEST"
                                   " AND CTAC.SEQUEN = PRO.SEQCTA_COMEST AND CTAC.TIPCTA = PRO.TIPCTA_COMEST"));
    // The brand is already joined above, hence false: only the NCM join is added.
    JuncoesMarcaNcm(s, false);
    Exclusao(s);
    BlocoComum(s, false);
    s.AdicionaLinha(QStringLiteral("ORDER BY PRO.DESMAT, PRO.ESPMAT"));
}

// One row per stock balance of a grade item. The OLD_ columns repeat the stored cost figures,
// which keeps the values read available beside the edited ones.
void TPesquisaManPro::Saldo(TZQuery* q) const
{
    TSqlAdd s(q);
    Linhas(s, {QStringLiteral("SELECT DISTINCT CAST('F' AS CHAR(1)) AS VIRTUAL,"),
               QStringLiteral("PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT,"),
               QStringLiteral("SAL.CODFIL, SAL.SEQUEN, SAL.CODCOR, SAL.CODTAM, ") + QLatin1String(kSituacao) + QLatin1Char(','),
               QStringLiteral("DIV.NOMITE AS ITEDIV, SUB.NOMITE AS ITESUB,"),
               QStringLiteral("SAL.INI_CM, SAL.INI_CM AS OLD_INI_CM, SAL.VLR_CM, SAL.VLR_CM AS OLD_VLR_CM,"),
               QStringLiteral("SAL.QTD_CM, SAL.QTD_CM AS OLD_QTD_CM, SAL.VLRCMG, SAL.VLRCMG AS OLD_VLRCMG,"),
               QStringLiteral("SAL.QTDREP, SAL.PTOPED, SAL.QTDMAX, SAL.QTDMIN, SAL.CAL_CM, SAL.ATU_CM,"),
               QStringLiteral("SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, SAL.CODMUL, DMUL.DESMUL, SAL.FAZCMP, SAL.FLGATI, SAL.MOT_CM"),
               QStringLiteral("FROM ZV_PRO PRO")});
    JuncaoGrade(s);
    JuncaoFornecedor(s, true);
    JuncaoItens(s);
    // Inner join: an item without a balance row does not show in this set, even though the grade
    // set lists it. The same holds for a balance whose CODMUL is not in TD_MUL.
    s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_SAL SAL ON SAL.FILMAT = GRA.FILMAT AND SAL.CODMAT = GRA.CODMAT"
                                   " AND SAL.CODCOR = GRA.CODCOR AND SAL.CODTAM = GRA.CODTAM"));
    s.AdicionaLinha(QStringLiteral("INNER JOIN TD_MUL DMUL ON DMUL.CODTAB = SAL.CODMUL"));
    JuncoesMarcaNcm(s, true);
    Exclusao(s);
    // The only call with true, since only here does the alias SAL exist for the branch and stock
    // conditions.
    BlocoComum(s, true);
    s.AdicionaLinha(QStringLiteral("ORDER BY PRO.DESMAT, PRO.ESPMAT"));
}

// One row per link between a grade item and a supplier. ZV_PXF is the subject of this set and is
// joined in any case, so JuncaoFornecedor is not called; a second join under the alias PXF would
// be an error.
void TPesquisaManPro::Fornecedor(TZQuery* q) const
{
    TSqlAdd s(q);
    // PRELIQ adds the DACSIM percentage to the simulated price: PRESIM 200 with DACSIM 10 gives
    // 220, and a null DACSIM leaves 200. A null PRESIM leaves PRELIQ null.
    Linhas(s, {QStringLiteral("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, CAST('T' AS CHAR(1)) AS FORPRE,"),
               QStringLiteral("PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, PRO.CLASS1, PRO.CLASS2, PRO.CLASS3, PRO.CLASS4,"),
               QStringLiteral("DIV.NOMITE AS ITEDIV, SUB.NOMITE AS ITESUB, CLI.NOMCLI, CLI.ULTNOM, GRA.REFPRO,"),
               QStringLiteral("PXF.FILFOR, PXF.CODFOR, PXF.TIPFOR, PXF.CODCOR, PXF.CODTAM, PXF.PERICM, PXF.PERIPI, PXF.REPASE,"),
               QStringLiteral("PXF.MVACOM, COALESCE(PXF.ORICUS, 'M') AS ORICUS, PXF.OUTCUS, PXF.DACCUS, PXF.AFICUS, PXF.ICMCUS,"),
               QStringLiteral("PXF.IPICUS, COALESCE(PXF.PRECOM, 0) AS PRECOM, COALESCE(PXF.PERFRE * PXF.PRECOM / 100, 0) AS VLRFRE,"),
               QStringLiteral("PXF.ALIFRE, COALESCE(PXF.PERFRE, 0) AS PERFRE, PXF.ICMTIP, PXF.ATU_EM, PXF.PRESIM, PXF.DACSIM,"),
               QStringLiteral("PXF.PRESIM * (1 + COALESCE(PXF.DACSIM, 0) / 100) AS PRELIQ,")});
    // Origin and manual date come from the supplier link here, not from the grade item.
    Linhas(s, DocumentoCusto(QStringLiteral("PXF.ORICUS"), QStringLiteral("PXF.ATU_EM")));
    // A link may have several supplier references; MIN picks one, so the row is not repeated.
    // REFFOR is null when there is none.
    Linhas(s, {QStringLiteral("PXF.ULTBAS, PXF.FRESIM,"),
               QStringLiteral("(SELECT MIN(REF.REFFOR) FROM ZV_REF REF WHERE REF.FILMAT = PXF.FILMAT AND REF.CODMAT = PXF.CODMAT"),
               QStringLiteral("   AND REF.CODCOR = PXF.CODCOR AND REF.CODTAM = PXF.CODTAM AND REF.FILFOR = PXF.FILFOR"),
               QStringLiteral("   AND REF.CODFOR = PXF.CODFOR) AS REFFOR"),
               QStringLiteral("FROM ZV_PRO PRO")});
    JuncaoGrade(s);
    JuncaoItens(s);
    s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PXF PXF ON PXF.FILMAT = GRA.FILMAT AND PXF.CODMAT = GRA.CODMAT"
                                   " AND PXF.CODCOR = GRA.CODCOR AND PXF.CODTAM = GRA.CODTAM"));
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = PXF.FILFOR AND CLI.CODCLI = PXF.CODFOR"));
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_REL REL ON REL.FILPAR = PRO.FILMAR AND REL.CODPAR = PRO.CODMAR AND REL.TIPPAR = PRO.TIPMAR"));
    JuncoesMarcaNcm(s, true);
    Exclusao(s);
    BlocoComum(s, false);
    // Sorts by the item key and the supplier too, which keeps the links of one item together. The
    // GRA key columns are not in the select list, which is allowed only because this statement has
    // no DISTINCT.
    s.AdicionaLinha(QStringLiteral("ORDER BY PRO.DESMAT, PRO.ESPMAT, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, PXF.FILFOR, PXF.CODFOR"));
}

// One row per price of a grade item. An item without prices is missing here, and so is a price
// whose table is not in ZV_TPR, as both joins are inner.
void TPesquisaManPro::Precos(TZQuery* q) const
{
    TSqlAdd s(q);
    Linhas(s, {QStringLiteral("SELECT DISTINCT CAST('F' AS CHAR(1)) AS VIRTUAL,"),
               QStringLiteral("PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, MAR.DESMAR AS MARCA,"),
               QStringLiteral("PRE.MARKUP, PRE.MARKUP AS OLD_MARKUP, PRE.PRECOV, PRE.FILPRE, PRE.SEQUEN,"),
               QLatin1String(kSituacao) + QStringLiteral(", DIV.NOMITE AS ITEDIV, SUB.NOMITE AS ITESUB,"),
               QStringLiteral("GRA.VALIDA, COALESCE(GRA.ORICUS, 'M') AS ORICUS, TPR.DESPRE,")});
    Linhas(s, DocumentoCusto(QStringLiteral("GRA.ORICUS"), QStringLiteral("GRA.ATU_EM")));
    Linhas(s, {QStringLiteral("PRE.MULTIP, PRE.PERLUC, PRE.DESIDE"), QStringLiteral("FROM ZV_PRO PRO")});
    JuncaoGrade(s);
    JuncaoFornecedor(s, true);
    JuncaoItens(s);
    s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT"
                                   " AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM"));
    s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE"));
    JuncoesMarcaNcm(s, true);
    Exclusao(s);
    BlocoComum(s, false);
    s.AdicionaLinha(QStringLiteral("ORDER BY PRO.DESMAT, PRO.ESPMAT"));
}

// One row per state of a product. It starts from ZV_IUF and joins the items only for the shared
// conditions and the exclusion; DISTINCT folds the repeats they cause, as no GRA column is
// selected.
void TPesquisaManPro::Impostos(TZQuery* q) const
{
    TSqlAdd s(q);
    // IUF.* brings FILMAT and CODMAT along, so the product's own are not listed. NOMEST adds the
    // suffix when REGESP is neither '0' nor null; with a null the comparison is not true and the
    // plain state is shown.
    Linhas(s, {QStringLiteral("SELECT DISTINCT CAST('F' AS CHAR(1)) AS VIRTUAL, IUF.*,"),
               QStringLiteral("CASE WHEN TRIM(IUF.REGESP) <> '0' THEN IUF.ESTADO || ' (Especial)' ELSE IUF.ESTADO END AS NOMEST,"),
               QStringLiteral("PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, PRO.TIPMPB, ") + QLatin1String(kModelo),
               QStringLiteral("FROM ZV_IUF IUF"),
               QStringLiteral("INNER JOIN ZV_PRO PRO ON IUF.CODMAT = PRO.CODMAT AND IUF.FILMAT = PRO.FILMAT")});
    JuncaoGrade(s);
    JuncaoFornecedor(s, false);
    JuncoesMarcaNcm(s, true);
    Exclusao(s);
    // These lines take the place of BlocoComum: m_iufInicio and m_iufLinhas stand in for the
    // subqueries, so only the state rows that match are listed, not all the states of a matching
    // product.
    Adiciona(s, m_iufInicio);
    Adiciona(s, m_produto);
    Adiciona(s, m_iufLinhas);
    Adiciona(s, m_doFornecedor);
    s.AdicionaLinha(QStringLiteral("ORDER BY PRO.DESMAT, PRO.ESPMAT"));
}

// One row per product and supplier tax record. As in Impostos, the item join is there for
// conditions and exclusion only, and DISTINCT folds its repeats. State-tax conditions apply
// through the subqueries, since ZV_IUF is not joined.
void TPesquisaManPro::ImpostosFornecedor(TZQuery* q) const
{
    TSqlAdd s(q);
    Linhas(s, {QStringLiteral("SELECT DISTINCT CAST('F' AS CHAR(1)) AS VIRTUAL, ") + QLatin1String(kModelo) + QLatin1Char(','),
               QStringLiteral("PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, PRO.TIPMPB, IFO.*, CLI.NOMCLI, CLI.ULTNOM, DOMORI.DESDOM AS DESORI"),
               QStringLiteral("FROM ZV_IFO IFO"),
               QStringLiteral("INNER JOIN ZV_PRO PRO ON IFO.CODMAT = PRO.CODMAT AND IFO.FILMAT = PRO.FILMAT")});
    JuncaoGrade(s);
    JuncaoFornecedor(s, false);
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR AND MAR.ITEMAR = PRO.ITEMAR"));
    s.AdicionaLinha(QStringLiteral("INNER JOIN ZV_CLI CLI ON IFO.FILFOR = CLI.FILCLI AND IFO.CODFOR = CLI.CODCLI"));
    // Fetches the text for the origin code in IFO.ORIPRO. As a left join it keeps a record whose
    // code has no description.
    s.AdicionaLinha(QStringLiteral("LEFT JOIN ZV_DOM DOMORI ON DOMORI.CODARQ = 'PRO' AND DOMORI.NOMCPO = 'ORIPRO'"
                                   " AND DOMORI.CODCHR = IFO.ORIPRO"));
    JuncoesMarcaNcm(s, false);
    Exclusao(s);
    BlocoComum(s, false);
    s.AdicionaLinha(QStringLiteral("ORDER BY PRO.DESMAT, PRO.ESPMAT"));
}

} // namespace

// Checks only the fields that take part and returns the first bad one in table order, or Nenhum.
// With %MVA 4% and % FCP both wrong, MvaC04 is reported. A new field that Estaduais converts with
// Numero needs an entry here as well.
TCampoNumericoManPro CampoNumericoInvalidoManPro(const TFiltroManPro& f)
{
    Currency c;
    const bool faixa = f.mvaVenda && !f.mvaDe.isEmpty() && !f.mvaAte.isEmpty();
    // texto is a reference into the filter, so the table holds no copies and must not outlive this
    // call.
    const struct {
        bool ativo;
        const QString& texto;
        TCampoNumericoManPro campo;
    } numeros[] = {
        {f.mvaC04, f.mvaC04Texto, TCampoNumericoManPro::MvaC04}, {f.mvaC07, f.mvaC07Texto, TCampoNumericoManPro::MvaC07},
        {faixa, f.mvaDe, TCampoNumericoManPro::MvaDe},           {faixa, f.mvaAte, TCampoNumericoManPro::MvaAte},
        {f.mvaC12, f.mvaC12Texto, TCampoNumericoManPro::MvaC12}, {f.fcp, f.perFcp, TCampoNumericoManPro::Fcp},
    };
    for (const auto& n : numeros)
        if (n.ativo && !LeNumeroManPro(n.texto, c))
            return n.campo;
    return TCampoNumericoManPro::Nenhum;
}

// Nenhum gives an empty string, so a caller can use the result as a test too. The switch has no
// default; a new enum value needs its own case or the message comes out without a label.
QString MensagemNumeroInvalidoManPro(TCampoNumericoManPro c)
{
    QString rotulo;
    switch (c) {
    case TCampoNumericoManPro::Nenhum: return QString();
    case TCampoNumericoManPro::MvaDe: rotulo = QStringLiteral("% MVA \"de\""); break;
    case TCampoNumericoManPro::MvaAte: rotulo = QStringLiteral("% MVA \"até\""); break;
    case TCampoNumericoManPro::MvaC04: rotulo = QStringLiteral("%MVA para Compra(4%)"); break;
    case TCampoNumericoManPro::MvaC07: rotulo = QStringLiteral("%MVA para Compra(7%)"); break;
    case TCampoNumericoManPro::MvaC12: rotulo = QStringLiteral("%MVA para Compra(12%)"); break;
    case TCampoNumericoManPro::Fcp: rotulo = QStringLiteral("% FCP"); break;
    }
    return QStringLiteral("Informe um número válido em %1.").arg(rotulo);
}

// ------------------------------------------------------------------ the search

void TdmManPro::FechaResultados()
{
    FechaConjuntos();
    for (TZQuery* q : {Qr_Classi, qr_Produtor, qr_ANP, qr_MarcaProdutor, qrOrigem})
        q->Close();
}

void TdmManPro::MontaPesquisa(const TFiltroManPro& f)
{
    // Built before anything is closed, so a bad value raises its error while the sets are still as
    // they were. The calls after it only write statements and parameters; opening is left to
    // AbreGradeProduto and AbreDemais.
    const TPesquisaManPro pesquisa(f);
    qrDin_ImpostosFornecedor->Close();
    pesquisa.Grade(qrDin_ProdutoGra);
    pesquisa.Produto(qrDin_Produto);
    pesquisa.Saldo(qrDin_Saldo);
    pesquisa.Fornecedor(qrDin_Fornecedor);
    pesquisa.Precos(qrDin_Precos);
    pesquisa.Impostos(qrDin_Impostos);
    pesquisa.ImpostosFornecedor(qrDin_ImpostosFornecedor);
}

// Opens the grade and product sets with the lookups they use, and answers whether any grade item
// was found. MontaPesquisa must have written the statements first.
bool TdmManPro::AbreGradeProduto()
{
    qrDin_ProdutoGra->Open();
    AbreSeFechado(Qr_Classi);
    AbreSeFechado(qr_Produtor);
    qrDin_Produto->Open();
    AbreSeFechado(qr_ANP);
    AbreSeFechado(qr_MarcaProdutor);
    // Closing first makes Open run the account queries again in each search instead of keeping
    // rows read earlier.
    qr_CTA_VENEST->Close();
    qr_CTA_VENEST->Open();
    qr_CTA_COMEST->Close();
    qr_CTA_COMEST->Open();
    if (!qrDin_ProdutoGra->IsEmpty())
        return true;
    // With nothing found the grade set is closed again, and the false result keeps Pesquisa from
    // running the other five statements.
    qrDin_ProdutoGra->Close();
    return false;
}

// The rest of the sets, opened only once AbreGradeProduto has found something.
void TdmManPro::AbreDemais()
{
    qrDin_Saldo->Open();
    qrDin_Fornecedor->Open();
    qrDin_Precos->Open();
    qrDin_Impostos->Open();
    AbreSeFechado(qrOrigem);
    qrDin_ImpostosFornecedor->Open();
}

// Order matters: check the filter, close the old results, write the statements, open the sets.
// False means no grade item matched; a bad filter value raises an Exception instead.
bool TdmManPro::Pesquisa(const TFiltroManPro& f)
{
    // The object is not used further; only the checks in its constructor count. MontaPesquisa
    // builds its own from the same filter, but by then the old results are already closed.
    const TPesquisaManPro conferida(f);   // a bad value stops here, before anything is closed
    FechaResultados();
    MontaPesquisa(f);
    if (!AbreGradeProduto())
        return false;
    AbreDemais();
    return true;
}
