/*
 * Checks the filters of a product search, turns them into one SELECT and keeps the queries that
 * the search dialog reads. The filters travel in a TFiltroProduto: the check reports the first
 * problem, the slowness test decides on a confirmation, and MontaPesquisa writes the statement
 * into qrDin_Produto and leaves it closed for the caller to open. A ticked grade or sale reference
 * switches all three rule functions to a reduced mode that ignores most other filters.
 * ExisteProduto shares qrDin_Produto with the search, while the small name lookups create a query
 * of their own.
 */
#include "ZVDLCPRO.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <memory>

TdmAchaPro* dmAchaPro = nullptr;

TdmAchaPro* CriaDmAchaPro()
{
    // Created on first use and without a parent. There is no lock, so the first calls must not
    // come from two threads at once.
    if (!dmAchaPro)
        dmAchaPro = new TdmAchaPro();
    return dmAchaPro;
}

// The lambda ignores the object it receives, so the module does not get it as parent; it returns
// the same instance as a direct call to CriaDmAchaPro.
static TRegistraCriacaoInicial s_registro(300, "dmAchaPro", [](QObject*) -> QObject* { return CriaDmAchaPro(); });

// ------------------------------------------------------------------ rules

namespace {
// Text made of blanks alone counts as not filled in.
bool Preenchido(const QString& t) { return !t.trimmed().isEmpty(); }
// A code of 0 counts as chosen, because its text "0" is not empty; an invalid, null or empty-text
// variant does not.
bool Escolhido(const QVariant& v) { return v.isValid() && !v.isNull() && !v.toString().isEmpty(); }
TVerificacaoProduto Falha(const char* mensagem, const char* pagina, const char* foco)
{
    return {QString::fromUtf8(mensagem), QString::fromUtf8(pagina), QString::fromLatin1(foco)};
}
} // namespace

// The first failing rule wins, so the order of the tests decides which message, page and control
// the user gets. An empty TVerificacaoProduto means that the search may go on.
TVerificacaoProduto VerificaFiltrosProduto(const TFiltroProduto& f)
{
    const bool ref = f.ModoReferencia();
    // These filters are skipped in reference mode because MontaSqlProdutos leaves them out there;
    // a half-filled one must not block the search.
    if (!ref) {
        if (f.refBasica && f.refBas.isEmpty())
            return Falha("Entre com o código da referência básica do Produto.", "Geral", "edREFBAS");
        if (f.produtor && (f.filProdutor.trimmed().isEmpty() || f.codProdutor.trimmed().isEmpty()))
            return Falha("Entre com o produtor.", "Outros Filtros", "edMarcaFil");
        if (f.classificacao && (f.filClassificacao.trimmed().isEmpty() || f.seqClassificacao.trimmed().isEmpty()))
            return Falha("Entre com a classe.", "Outros Filtros", "cb_filcla");
        if (f.controlado && !Escolhido(f.lpc))
            return Falha("Entre com o produto controlado.", "Outros Filtros", "cb_lpc");
        if (f.departamentoMarcado && !Escolhido(f.departamento))
            return Falha("Entre com o departamento.", "Outros Filtros", "cbDepart");
        // Index i stands for the column CLASS(i+1) and the control cbClass(i+1). With i = 2 and no
        // caption the message is "Entre com a classe 3." and the focus goes to cbClass3; with a
        // caption, the caption replaces the number.
        for (int i = 0; i < 4; ++i)
            if (f.classeMarcada[i] && !Escolhido(f.classe[i])) {
                const QString legenda = f.legendaClasse[i].trimmed();
                return {QStringLiteral("Entre com a classe ") + (legenda.isEmpty() ? QString::number(i + 1) : legenda) +
                            QLatin1Char('.'),
                        QStringLiteral("Outros Filtros"), QStringLiteral("cbClass%1").arg(i + 1)};
            }
    }
    // The two references are tested in either mode, since ticking one of them is what turns
    // reference mode on. If both are ticked, both need a text.
    if (f.refGrade && !Preenchido(f.refPro))
        return Falha("Entre com a referência de grade.", "Contendo Grade Com", "edRefPro");
    if (f.refVenda && !Preenchido(f.codEan))
        return Falha("Entre com a referência de venda.", "Contendo Grade Com", "edRefEan");
    if (!ref && f.fornecedor && (f.filFornecedor.trimmed().isEmpty() || f.codFornecedor.trimmed().isEmpty()))
        return Falha("Entre com o fornecedor.", "Contendo Grade Com", "cbFilFor");
    // At least one criterion is required, so that a search does not list the whole product table.
    // The situation, the positive stock and the service flags do not count as criteria. A ticked
    // basic reference skips this test; outside reference mode its text was already checked above.
    if (!f.refBasica) {
        const bool textos = Preenchido(f.nomeInicia) || Preenchido(f.nomeContem) || Preenchido(f.espInicia) ||
                            Preenchido(f.espContem) || Preenchido(f.marcaInicia) || Preenchido(f.marcaContem) ||
                            Preenchido(f.palavras) || Preenchido(f.divisao) || Preenchido(f.subdivisao);
        bool marcas = f.produtor || f.classificacao || f.controlado || f.departamentoMarcado || f.refGrade ||
                      f.refVenda || f.fornecedor;
        for (bool c : f.classeMarcada)
            marcas = marcas || c;
        if (!textos && !marcas)
            return Falha("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa.", "", "");
    }
    return {};
}

// A search counts as fast only when name, ESPMAT and brand each have a prefix of at least three
// characters after trimming, and no "contains" text or words are given. The name prefix "CAM"
// alone therefore still asks for confirmation. Reference mode never asks.
bool BuscaDemoradaProduto(const TFiltroProduto& f)
{
    if (f.ModoReferencia())
        return false;
    const bool rapida = !Preenchido(f.nomeContem) && !Preenchido(f.espContem) && !Preenchido(f.marcaContem) &&
                        f.nomeInicia.trimmed().size() >= 3 && f.espInicia.trimmed().size() >= 3 &&
                        f.marcaInicia.trimmed().size() >= 3 && !Preenchido(f.palavras);
    return !rapida;
}

// Writes the lines in order, each filter adding its own AND to the WHERE that already excludes the
// auxiliary product. Incomplete filters are silently left out, so VerificaFiltrosProduto should
// run first if the user is to hear about them.
void MontaSqlProdutos(TSqlAdd& sql, const TFiltroProduto& f, bool oracle)
{
    const bool ref = f.ModoReferencia();
    auto linha = [&](const QString& l) { sql.AdicionaLinha(l); };
    // Quotes the value and appends it to the prefix, so callers pass the raw text, with any "%" of
    // a LIKE pattern already in it.
    auto valor = [&](const QString& prefixo, const QString& texto) { sql.AdicionaLinha(prefixo + QuotedStr(texto)); };

    linha(QStringLiteral("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, CLI.NOMCLI, CLI.ULTNOM,"));
    linha(QStringLiteral("MAR.DESMAR AS MARCA, PRO.SIGNAT, DGRA.NOMGRA, PRO.REFBAS,"));
    // A scalar subquery with MIN gives one CODEAN per product, or null when there is none. A plain
    // join to ZV_EAN would repeat the product for each of its codes, and the list would show it
    // several times.
    linha(QStringLiteral("CAST((SELECT MIN(EAN.CODEAN)"));
    linha(QStringLiteral("FROM ZV_EAN EAN"));
    linha(QStringLiteral("WHERE PRO.FILMAT = EAN.FILMAT"));
    linha(QStringLiteral("AND PRO.CODMAT = EAN.CODMAT"));
    linha(QStringLiteral(")AS VARCHAR(20)) AS CODEAN"));
    linha(QStringLiteral("FROM ZV_PRO PRO INNER JOIN TD_GRA DGRA ON PRO.CODGRA = DGRA.CODTAB"));
    // Left joins keep products that have no producer or no brand; NOMCLI, ULTNOM and MARCA are
    // then null. A filter on MAR.DESMAR further down still removes the ones without a brand,
    // because LIKE on null is not true.
    linha(QStringLiteral("LEFT JOIN ZV_CLI CLI ON PRO.FILMAR = CLI.FILCLI"));
    linha(QStringLiteral("AND PRO.CODMAR = CLI.CODCLI"));
    linha(QStringLiteral("LEFT JOIN ZV_MAR MAR ON PRO.ITEMAR = MAR.ITEMAR"));
    linha(QStringLiteral("AND PRO.FILMAR = MAR.FILMAR"));
    linha(QStringLiteral("AND PRO.CODMAR = MAR.CODMAR"));
    // Without the Coalesce, a null FILMAT_AUX would make NOT IN unknown for products with the same
    // CODMAT under other FILMAT values, and they would disappear as well.
    linha(QStringLiteral("where (PRO.FILMAT, PRO.CODMAT) not in"));
    linha(QStringLiteral("(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX from ZV_CFG)"));

    if (!ref) {
        if (Preenchido(f.nomeInicia))
            valor(QStringLiteral("AND PRO.DESMAT LIKE "), f.nomeInicia + QLatin1Char('%'));
        if (Preenchido(f.nomeContem))
            valor(QStringLiteral("AND PRO.DESMAT LIKE "), QLatin1Char('%') + f.nomeContem + QLatin1Char('%'));
        if (Preenchido(f.espInicia))
            valor(QStringLiteral("AND PRO.ESPMAT LIKE "), f.espInicia + QLatin1Char('%'));
        if (Preenchido(f.espContem))
            valor(QStringLiteral("AND PRO.ESPMAT LIKE "), QLatin1Char('%') + f.espContem + QLatin1Char('%'));
        if (f.produtor && Preenchido(f.filProdutor) && Preenchido(f.codProdutor)) {
            valor(QStringLiteral("AND PRO.FILMAR = "), f.filProdutor);
            valor(QStringLiteral("AND PRO.CODMAR = "), f.codProdutor);
        }
        if (f.departamentoMarcado && Escolhido(f.departamento))
            valor(QStringLiteral("AND PRO.DEPART = "), f.departamento.toString());
        // The number is put into the prefix before the value is appended, so a "%1" inside the
        // chosen code is not replaced.
        for (int i = 0; i < 4; ++i)
            if (f.classeMarcada[i] && Escolhido(f.classe[i]))
                valor(QStringLiteral("AND PRO.CLASS%1 = ").arg(i + 1), f.classe[i].toString());
        if (Preenchido(f.marcaInicia))
            valor(QStringLiteral("AND MAR.DESMAR LIKE "), f.marcaInicia + QLatin1Char('%'));
        if (Preenchido(f.marcaContem))
            valor(QStringLiteral("AND MAR.DESMAR LIKE "), QLatin1Char('%') + f.marcaContem + QLatin1Char('%'));
        // No wildcard is added: "AB%" finds the references that start with AB, while "AB" matches
        // just that text.
        if (f.refBasica)
            valor(QStringLiteral("AND PRO.REFBAS LIKE "), f.refBas);
    }
    // Zero counts as active. Any situation other than 1 or 2 adds no condition.
    if (f.situacao == 1)
        linha(QStringLiteral("AND PRO.SIGNAT >= 0"));
    else if (f.situacao == 2)
        linha(QStringLiteral("AND PRO.SIGNAT  < 0"));
    if (!ref) {
        if (f.classificacao && Preenchido(f.filClassificacao) && Preenchido(f.seqClassificacao)) {
            valor(QStringLiteral("AND PRO.FILCLA = "), f.filClassificacao);
            valor(QStringLiteral("AND PRO.SEQCLA = "), f.seqClassificacao);
        }
        if (f.controlado && Escolhido(f.lpc))
            valor(QStringLiteral("AND PRO.CODLPC = "), f.lpc.toString());
    }
    // With both flags set the two conditions contradict each other and the result is empty.
    if (f.excluiServicos)
        linha(QStringLiteral("AND PRO.TIPPRO <> '1'"));
    if (f.somenteServicos)
        linha(QStringLiteral("AND PRO.TIPPRO =  '1'"));

    // The grade block: the reference (reference mode) or, outside it, words, division and
    // subdivision.
    const QString refPro = f.refPro.trimmed(), palavras = f.palavras.trimmed(), divisao = f.divisao.trimmed(),
                  subdivisao = f.subdivisao.trimmed();
    // A ticked grade reference implies reference mode, so comRef is never true together with the
    // other three. The subquery filters either by REFPRO or by words, division and subdivision.
    const bool comRef = f.refGrade && !refPro.isEmpty();
    const bool comPalavras = !ref && !palavras.isEmpty();
    const bool comDivisao = !ref && !divisao.isEmpty();
    const bool comSubdivisao = !ref && !subdivisao.isEmpty();
    // The conditions share one subquery, so a single grade item has to meet all of them. If a
    // product has one item with division A and subdivision 1, and another with B and 2, asking for
    // A and 2 does not find it; separate subqueries would.
    if (comRef || comPalavras || comDivisao || comSubdivisao) {
        linha(QStringLiteral("AND (PRO.FILMAT, PRO.CODMAT)"));
        linha(QStringLiteral("IN (SELECT GRA.FILMAT, GRA.CODMAT"));
        linha(QStringLiteral("FROM ZV_GRA GRA"));
        // The item codes of a division are texts: the grade item's number is compared as text.
        if (comDivisao)
            linha(QStringLiteral("INNER JOIN ZV_DIV DIV ON CAST(GRA.CODCOR AS VARCHAR(10)) = DIV.CODITE"));
        if (comSubdivisao)
            linha(QStringLiteral("INNER JOIN ZV_SUB SUB ON CAST(GRA.CODTAM AS VARCHAR(10)) = SUB.CODITE"));
        // The constant condition lets each of the following filters start with AND, whichever of
        // them comes first.
        linha(QStringLiteral("WHERE 1=1"));
        if (comRef)
            valor(QStringLiteral("AND GRA.REFPRO = "), refPro);
        if (comPalavras) {
            linha(QStringLiteral("AND (GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) IN"));
            linha(QStringLiteral("(SELECT FILMAT, CODMAT, CODCOR, CODTAM"));
            const QString flag = f.ignoraGrafia ? QStringLiteral("1") : QStringLiteral("0");
            // Both placeholders are filled by one arg call, which does not scan inserted text
            // again; chained calls could replace a "%2" typed among the words. Oracle needs
            // TABLE(...) around the function, hence its extra closing parenthesis; the last one in
            // each form closes the inner SELECT.
            if (oracle)
                linha(QStringLiteral("FROM TABLE (PRODUTOS_NOMES(%1, %2)))").arg(flag, QuotedStr(palavras)));
            else
                linha(QStringLiteral("FROM produtos_nomes(%1, %2))").arg(flag, QuotedStr(palavras)));
        }
        // Division and subdivision are compared as typed, after trimming; a partial name needs its
        // own "%".
        if (comDivisao)
            valor(QStringLiteral("AND DIV.NOMEXT LIKE "), divisao);
        if (comSubdivisao)
            valor(QStringLiteral("AND SUB.NOMEXT LIKE "), subdivisao);
        linha(QStringLiteral(")"));
    }
    // Kept apart from the grade block: when both references are ticked, the product has to satisfy
    // the two subqueries.
    if (f.refVenda && Preenchido(f.codEan)) {
        linha(QStringLiteral("AND (PRO.FILMAT, PRO.CODMAT) IN (SELECT EAN.FILMAT, EAN.CODMAT"));
        linha(QStringLiteral("FROM ZV_EAN EAN"));
        linha(QStringLiteral("WHERE 1=1"));
        valor(QStringLiteral("AND EAN.CODEAN = "), f.codEan.trimmed());
        linha(QStringLiteral(")"));
    }
    if (!ref && f.fornecedor && Preenchido(f.filFornecedor) && Preenchido(f.codFornecedor)) {
        linha(QStringLiteral("AND (PRO.FILMAT, PRO.CODMAT) IN (SELECT PXF.FILMAT, PXF.CODMAT"));
        linha(QStringLiteral("FROM ZV_PXF PXF"));
        linha(QStringLiteral("WHERE 1=1"));
        valor(QStringLiteral("AND PXF.FILFOR = "), f.filFornecedor);
        valor(QStringLiteral("AND PXF.CODFOR = "), f.codFornecedor);
        linha(QStringLiteral(")"));
    }
    // EXISTS keeps one row per product even if several balance rows match. This filter also
    // applies in reference mode and depends on filialAtual having been set by the caller.
    if (f.estoquePositivo) {
        linha(QStringLiteral("AND EXISTS (SELECT 1 AS OK"));
        linha(QStringLiteral("FROM ZV_SAL SAL"));
        linha(QStringLiteral("WHERE SAL.FILMAT=PRO.FILMAT"));
        linha(QStringLiteral("AND SAL.CODMAT=PRO.CODMAT"));
        valor(QStringLiteral("AND SAL.CODFIL="), f.filialAtual);
        linha(QStringLiteral("AND SAL.CODMUL=0"));
        linha(QStringLiteral("AND SAL.QTDEST>0"));
        linha(QStringLiteral(")"));
    }
    linha(QStringLiteral("ORDER BY PRO.DESMAT, PRO.ESPMAT, DGRA.NOMGRA"));
}

// ------------------------------------------------------------------ data module

TdmAchaPro::TdmAchaPro(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaPro"));
    // All the queries of the module share this connection; the short-lived ones take it back from
    // qrDin_Produto.
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qrDin_Produto = nova("qrDin_Produto");
    qrDin_Produto->CachedUpdates = true;
    CFG = nova("CFG");
    CFG->SQL().Add(QStringLiteral("select Class1, class2, class3, class4"));
    CFG->SQL().Add(QStringLiteral("  from ZV_CFG"));
    // The parameter names differ from those of Fornecedor below: AbreMarca sets FILMAR and CODMAR,
    // AbreFornecedor sets FILCLI and CODCLI. Renaming one here means renaming it there.
    Marca = nova("Marca");
    Marca->SQL().Add(QStringLiteral("SELECT NOMCLI"));
    Marca->SQL().Add(QStringLiteral("  FROM TV_MAR"));
    Marca->SQL().Add(QStringLiteral(" WHERE FILCLI = :FILMAR"));
    Marca->SQL().Add(QStringLiteral("   AND CODCLI = :CODMAR"));
    Fornecedor = nova("Fornecedor");
    Fornecedor->SQL().Add(QStringLiteral("SELECT NOMCLI, ULTNOM FROM ZV_CLI"));
    Fornecedor->SQL().Add(QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    qr_SaldoEstoque = nova("qr_SaldoEstoque");
}

TdmAchaPro::~TdmAchaPro()
{
    // Clearing the pointer lets CriaDmAchaPro build a new module instead of returning a destroyed
    // one. A separately created instance leaves it alone.
    if (dmAchaPro == this)
        dmAchaPro = nullptr;
}

bool TdmAchaPro::ExisteProduto(const QString& filial, const QString& codigo)
{
    if (filial.trimmed().isEmpty() || codigo.trimmed().isEmpty())
        return false;
    // A listing open in this query is lost, so a search has to go through MontaPesquisa and Open
    // again afterwards. The parts are trimmed for the blank test only and compared as they were
    // passed.
    qrDin_Produto->Close();
    TSqlAdd sql(qrDin_Produto);
    sql.AdicionaLinha(QStringLiteral("SELECT FILMAT,CODMAT"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_PRO"));
    sql.AdicionaLinha(QStringLiteral(" WHERE FILMAT = ") + QuotedStr(filial));
    sql.AdicionaLinha(QStringLiteral("   AND CODMAT = ") + QuotedStr(codigo));
    sql.AdicionaLinha(QStringLiteral("and (FILMAT, CODMAT) not in"));
    sql.AdicionaLinha(QStringLiteral("(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX from ZV_CFG)"));
    qrDin_Produto->Open();
    const bool existe = !qrDin_Produto->IsEmpty();
    qrDin_Produto->Close();
    return existe;
}

bool TdmAchaPro::AbreFiltros()
{
    try {
        // CFG is reopened on each call to pick up changed captions, whereas Marca and Fornecedor
        // stay as they are if already open, which keeps the row of the current choice. After a
        // failure, queries opened earlier in the sequence remain open.
        CFG->Close();
        CFG->Open();
        if (!Marca->Active())
            Marca->Open();
        if (!Fornecedor->Active())
            Fornecedor->Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TdmAchaPro::AbreMarca(const QString& filial, const QString& codigo)
{
    // The query is closed first and opened last, so that it runs with the new parameter values.
    Marca->Close();
    Marca->ParamByName(QStringLiteral("FILMAR")).SetValue(filial);
    Marca->ParamByName(QStringLiteral("CODMAR")).SetValue(codigo);
    Marca->Open();
}

void TdmAchaPro::AbreFornecedor(const QString& filial, const QString& codigo)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILCLI")).SetValue(filial);
    Fornecedor->ParamByName(QStringLiteral("CODCLI")).SetValue(codigo);
    Fornecedor->Open();
}

void TdmAchaPro::MontaPesquisa(const TFiltroProduto& f)
{
    qrDin_Produto->Close();
    TSqlAdd sql(qrDin_Produto);
    // Without a connection the non-Oracle form of the words filter is written.
    MontaSqlProdutos(sql, f, qrDin_Produto->Connection() && qrDin_Produto->Connection()->Provider() == TZProvider::Oracle);
}

QString TdmAchaPro::ReferenciaProduto(const QString& filial, const QString& codigo)
{
    // A query of its own leaves the rows and the position of qrDin_Produto untouched, and
    // unique_ptr frees it on each way out, exceptions included.
    std::unique_ptr<TZQuery> q(new TZQuery(qrDin_Produto->Connection()));
    TSqlAdd sql(q.get());
    sql.AdicionaLinha(QStringLiteral("SELECT REFPRO   FROM ZV_GRA  WHERE FILMAT = ") + QuotedStr(filial) +
                      QStringLiteral("   AND CODMAT = ") + QuotedStr(codigo));
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("REFPRO")).AsString();
}

QString TdmAchaPro::NomeClassificacao()
{
    std::unique_ptr<TZQuery> q(new TZQuery(qrDin_Produto->Connection()));
    q->SQL().Add(QStringLiteral("SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO"));
    q->SQL().Add(QStringLiteral("  FROM ZV_CFG"));
    q->Open();
    const QString nome = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString();
    // Covers both a missing ZV_CFG row and a blank name, so the caller always has a caption to
    // show.
    return nome.trimmed().isEmpty() ? QStringLiteral("Classe") : nome;
}

QString TdmAchaPro::DescricaoClassificacao(const QString& filial, const QString& sequencia)
{
    std::unique_ptr<TZQuery> q(new TZQuery(qrDin_Produto->Connection()));
    TSqlAdd sql(q.get());
    sql.AdicionaLinha(QStringLiteral("SELECT CLA.DESCLA"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_CLA CLA"));
    sql.AdicionaLinha(QStringLiteral(" WHERE CLA.CODFIL = ") + QuotedStr(filial));
    sql.AdicionaLinha(QStringLiteral("   AND CLA.SEQUEN = ") + QuotedStr(sequencia));
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("DESCLA")).AsString();
}

// ZV_USU is joined to itself: USU is the given user, and INT the one its FILINI and CODINI point
// to. The inner join yields no row when there is no such user, and the answer is then empty, just
// as when the query throws.
QString TdmAchaPro::ApelidoModelo(const QString& apelido, const QString& filial, const QString& codigo)
{
    try {
        std::unique_ptr<TZQuery> q(new TZQuery(qrDin_Produto->Connection()));
        TSqlAdd sql(q.get());
        sql.AdicionaLinha(QStringLiteral("SELECT INT.APEUSU"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_USU USU INNER JOIN ZV_USU INT ON USU.FILINI = INT.FILUSU AND USU.CODINI = INT.CODUSU"));
        sql.AdicionaLinha(QStringLiteral("WHERE USU.APEUSU = ") + QuotedStr(apelido));
        sql.AdicionaLinha(QStringLiteral("AND USU.FILUSU = ") + QuotedStr(filial));
        sql.AdicionaLinha(QStringLiteral("AND USU.CODUSU = ") + QuotedStr(codigo));
        q->Open();
        return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("APEUSU")).AsString();
    } catch (const std::exception&) {
        return QString();
    }
}
