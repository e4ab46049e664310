/*
 * Finds the first thing wrong with a filter panel by walking an ordered table of numbered checks.
 * Each entry pairs a test that is true on failure with a function that writes the message, and
 * both read nothing but the panel passed in. The table is built once and not changed afterwards.
 * The numbers are a contract with the caller, who uses them to tell which check failed and to
 * resume after the slow-search question, so entries must stay in ascending order.
 */
#include "ZVUChecaFiltroManPro.h"

#include <functional>
#include <vector>

namespace {

// Text made of blanks counts as empty.
bool Vazio(const QString& texto) { return texto.trimmed().isEmpty(); }

QString SemAtalho(const QString& titulo) { return QString(titulo).remove(QLatin1Char('&')); }

// A caption "&NCM" gives "Informe NCM.".
QString Informe(const TCaixaPainelManPro& c) { return QStringLiteral("Informe ") + SemAtalho(c.titulo) + QLatin1Char('.'); }

// A ticked box whose control holds no text.
bool SemTexto(const TCaixaPainelManPro& c) { return c.marcada && Vazio(c.texto); }

// "Preencha pelo menos uma das condições": a free text or any condition box.
bool AlgumaCondicao(const TPainelManPro& p)
{
    // A free text has no box to tick, so its content alone counts as a condition.
    for (const QString& t : p.textosLivres)
        if (!Vazio(t))
            return true;
    // A ticked box counts here even without text; in a run from check 1 the boxes that need text
    // have already been tested by then.
    bool marcada = p.filial.marcada || p.estoque.marcada || p.produtor.marcada || p.classe.marcada || p.fornecedor.marcada
                   || p.lpc.marcada || p.departamento.marcada || p.nivel.marcada || p.ncm.marcada || p.ncmDesativado
                   || p.semNcm || p.mvaVenda || p.fcp.marcada || p.basica.marcada || p.grade.marcada;
    for (const TCaixaPainelManPro& c : p.classes)
        marcada = marcada || c.marcada;
    for (const TCaixaPainelManPro& c : p.impostos)
        marcada = marcada || c.marcada;
    return marcada;
}

// Few characters of the name and no combo-based condition holding a value.
bool BuscaDemorada(const TPainelManPro& p)
{
    // All four parts must hold. Only the first free text is measured: "AB" leads to the question,
    // "ABC" does not, and the other five texts make no difference.
    return p.textosLivres[0].trimmed().size() < 3 && Vazio(p.chaveProdutor) && Vazio(p.chaveClasse) && !p.algumaEscolha;
}

// The MVA range compared as whole numbers: not a number is 0 for "de" and 2 for "até".
bool FaixaMvaInvertida(const TPainelManPro& p)
{
    bool ok = false;
    int de = p.mvaDe.toInt(&ok);
    // With "5" and "abc" the range is read as 5 to 2 and is refused; with two equal numbers it is
    // accepted.
    if (!ok)
        de = 0;
    int ate = p.mvaAte.toInt(&ok);
    if (!ok)
        ate = 2;
    return ate < de;
}

struct TChecagemFiltroManPro {
    int numero;
    std::function<bool(const TPainelManPro&)> falha;
    std::function<QString(const TPainelManPro&)> mensagem;
};

std::function<QString(const TPainelManPro&)> Texto(const QString& texto)
{
    // The text is captured by value because the function outlives the argument.
    return [texto](const TPainelManPro&) { return texto; };
}

const std::vector<TChecagemFiltroManPro>& Checagens()
{
    // Filled on the first call by a lambda that runs at once; later calls reuse the list.
    static const std::vector<TChecagemFiltroManPro> lista = [] {
        std::vector<TChecagemFiltroManPro> c;
        c.push_back({1, [](const TPainelManPro& p) { return SemTexto(p.basica); },
                     Texto(QStringLiteral("Informe o código da referência básica do produto."))});
        c.push_back({2, [](const TPainelManPro& p) { return SemTexto(p.grade); },
                     Texto(QStringLiteral("Informe o código da referência da grade do produto."))});
        c.push_back({3, [](const TPainelManPro& p) { return SemTexto(p.filial); }, Texto(QStringLiteral("Informe a filial do estoque."))});
        c.push_back({4, [](const TPainelManPro& p) { return SemTexto(p.estoque); }, Texto(QStringLiteral("Informe a descrição do estoque."))});
        // The producer is the branch and the code together, so either one missing fails; the class
        // in check 6 works the same way with its sequence.
        c.push_back({5, [](const TPainelManPro& p) { return p.produtor.marcada && (Vazio(p.produtor.texto) || Vazio(p.produtorCodigo)); },
                     Texto(QStringLiteral("Informe o produtor."))});
        c.push_back({6, [](const TPainelManPro& p) { return p.classe.marcada && (Vazio(p.classe.texto) || Vazio(p.classeSequencia)); },
                     Texto(QStringLiteral("Informe a classe."))});
        c.push_back({7, [](const TPainelManPro& p) { return SemTexto(p.lpc); }, Texto(QStringLiteral("Informe produto controlado."))});
        c.push_back({8, [](const TPainelManPro& p) { return SemTexto(p.departamento); },
                     [](const TPainelManPro& p) { return Informe(p.departamento); }});
        // Gives checks 9 to 12. The index is captured by value, since the tests run long after the
        // loop ends.
        for (int i = 0; i < 4; ++i)
            c.push_back({9 + i, [i](const TPainelManPro& p) { return SemTexto(p.classes[i]); },
                         [i](const TPainelManPro& p) { return Informe(p.classes[i]); }});
        c.push_back({13, [](const TPainelManPro& p) { return SemTexto(p.nivel); },
                     [](const TPainelManPro& p) { return QStringLiteral("Informe o ") + SemAtalho(p.nivel.titulo) + QLatin1Char('.'); }});
        c.push_back({14, [](const TPainelManPro& p) { return SemTexto(p.ncm); }, [](const TPainelManPro& p) { return Informe(p.ncm); }});
        // The 13 entries of the enum take 15 to 27. Another entry would take 28, already used by
        // the supplier, so the later numbers would have to move too.
        for (int i = 0; i < ipQuantidadeImpostos; ++i)
            c.push_back({15 + i, [i](const TPainelManPro& p) { return SemTexto(p.impostos[i]); },
                         [i](const TPainelManPro& p) { return Informe(p.impostos[i]); }});
        c.push_back({28, [](const TPainelManPro& p) { return SemTexto(p.fornecedor); },
                     [](const TPainelManPro& p) { return Informe(p.fornecedor); }});
        c.push_back({29, [](const TPainelManPro& p) { return SemTexto(p.fcp); }, [](const TPainelManPro& p) { return Informe(p.fcp); }});
        c.push_back({kChecagemSemCondicao, [](const TPainelManPro& p) { return !AlgumaCondicao(p); },
                     Texto(QStringLiteral("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"))});
        // A question rather than an error: when the user accepts, the caller goes on from 32, and
        // this test is not run again.
        c.push_back({kChecagemBuscaDemorada, BuscaDemorada,
                     Texto(QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"))});
        // Only a text of no length stops here; one that is not a whole number goes on to check 34
        // and its default values.
        c.push_back({32, [](const TPainelManPro& p) { return p.mvaVenda && p.mvaDe.isEmpty(); },
                     Texto(QStringLiteral("Informe o % MVA \"de\"."))});
        c.push_back({33, [](const TPainelManPro& p) { return p.mvaVenda && p.mvaAte.isEmpty(); },
                     Texto(QStringLiteral("Informe o % MVA \"até\"."))});
        c.push_back({34, [](const TPainelManPro& p) { return p.mvaVenda && FaixaMvaInvertida(p); },
                     Texto(QStringLiteral("% MVA \"de\" não pode ser maior que \"até\". Informe uma faixa válida!"))});
        return c;
    }();
    return lista;
}

} // namespace

TResultadoChecagemManPro ChecaFiltroManPro(const TPainelManPro& painel, int aPartirDe)
{
    // Tests numbered below aPartirDe are skipped without being called, and the message is built
    // only for the check that failed.
    for (const TChecagemFiltroManPro& c : Checagens())
        if (c.numero >= aPartirDe && c.falha(painel))
            return {c.numero, c.mensagem(painel)};
    // The default result has number 0, which Passou reads as success.
    return {};
}
