#include "ZVDGeraDistribuicaoEstoque.h"

#include "ZVUDataSet.h"

#include <QMetaType>

TDMGeraDistribuicaoEstoque* DMGeraDistribuicaoEstoque = nullptr;

TDMGeraDistribuicaoEstoque* CriaDMGeraDistribuicaoEstoque()
{
    if (!DMGeraDistribuicaoEstoque)
        DMGeraDistribuicaoEstoque = new TDMGeraDistribuicaoEstoque();
    return DMGeraDistribuicaoEstoque;
}

namespace {
struct Coluna {
    const char* nome;
    int tipo;
    int tamanho;
};
constexpr int T = QMetaType::QString;
constexpr int N = QMetaType::Double;
constexpr int I = QMetaType::Int;

TVirtualTable* Tabela(QObject* dono, const char* nome, std::initializer_list<Coluna> colunas)
{
    auto* t = new TVirtualTable(dono);
    t->setObjectName(QString::fromLatin1(nome));
    for (const Coluna& c : colunas)
        t->AdicionaCampo(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    return t;
}
} // namespace

TDMGeraDistribuicaoEstoque::TDMGeraDistribuicaoEstoque(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMGeraDistribuicaoEstoque"));
    qrDistribuicao_produto = Tabela(this, "qrDistribuicao_produto", {{"CODFIL", T, 3}, {"SEQUEN", T, 10}, {"REFPRO", T, 20}});
    qrProdutos = Tabela(this, "qrProdutos",
                        {{"REFPRO", T, 20}, {"DESMAT", T, 60}, {"ESPMAT", T, 60}, {"NOMDIV", T, 60}, {"NOMSUB", T, 60},
                         {"ITEDIV", T, 60}, {"ITESUB", T, 60}, {"FILMAT", T, 3}, {"CODMAT", T, 15}, {"CODCOR", I, 0},
                         {"CODTAM", I, 0}, {"DECIMA", T, 1}, {"QTDEST", N, 0}, {"NECESS", N, 0}, {"MEDVEN", N, 0}});
    qrSaldos = Tabela(this, "qrSaldos",
                      {{"CODFIL", T, 3}, {"NUMITE", I, 0}, {"REFPRO", T, 20}, {"FILMAT", T, 3}, {"CODMAT", T, 15},
                       {"CODCOR", I, 0}, {"CODTAM", I, 0}, {"FILEST", T, 3}, {"FILNEC", T, 3}, {"CODDEP", T, 3},
                       {"QTDEST", N, 0}, {"NECESS", N, 0}, {"MEDVEN", N, 0}, {"QTDMIN", N, 0}, {"QTDMAX", N, 0},
                       {"VENPER", N, 0}, {"DECIMA", T, 1}});
}

void TDMGeraDistribuicaoEstoque::Reinicia()
{
    for (TVirtualTable* t : {qrDistribuicao_produto, qrProdutos, qrSaldos}) {
        t->Close();
        t->Open();
        t->Clear();
    }
}
