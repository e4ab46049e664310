#include "ZvfcdproComum.h"

#include "ZVCGrade.h"

#include "ZVCGrade.h"
#include "ZVFLCGRA.h"
#include "ZVCRecordView.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSetModel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QToolButton>

namespace ZvfcdproComum {

namespace {

// Runs a rule each time the user leaves a control for another one, changed or not (a
// message box or a drop-down taking the focus for a moment is not leaving it).
class TSaidaControle : public QObject
{
public:
    TSaidaControle(QWidget* controle, std::function<void()> regra) : QObject(controle), m_regra(std::move(regra))
    {
        controle->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusOut) {
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(ev)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                m_regra();
        }
        return false;
    }

private:
    std::function<void()> m_regra;
};

} // namespace

void AoSair(QWidget* controle, std::function<void()> regra) { new TSaidaControle(controle, std::move(regra)); }

TPaginaPersonalizada MontaPaginaPersonalizada(QWidget* pagina, const char* nomeAbas, const char* nomeCampos,
                                              const char* nomeCaracterizacao, const char* nomePainel)
{
    TPaginaPersonalizada p;
    auto* l = new QVBoxLayout(pagina);
    p.abas = new QTabWidget(pagina);
    p.abas->setObjectName(QString::fromLatin1(nomeAbas));
    l->addWidget(p.abas);
    p.campos = new QWidget(p.abas);
    p.campos->setObjectName(QString::fromLatin1(nomeCampos));
    auto* lCampos = new QVBoxLayout(p.campos);
    p.painel = new TZRecordViewPanel(p.campos);
    p.painel->setObjectName(QString::fromLatin1(nomePainel));
    lCampos->addWidget(p.painel);
    lCampos->addStretch();
    p.abas->addTab(p.campos, QStringLiteral("&1 - Campos"));
    p.caracterizacao = new QWidget(p.abas);
    p.caracterizacao->setObjectName(QString::fromLatin1(nomeCaracterizacao));
    new QVBoxLayout(p.caracterizacao);
    p.abas->addTab(p.caracterizacao, QStringLiteral("&2 - Caracterização"));
    return p;
}

void GravaControle(QWidget* controle)
{
    if (auto* v = controle->findChild<TZVinculoCampo*>(QString(), Qt::FindDirectChildrenOnly))
        v->Grava();
}

QWidget* BarraPagina(QWidget* aba, const char* nome, bool acima)
{
    auto* barra = new QWidget(aba);
    barra->setObjectName(QString::fromLatin1(nome));
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    if (auto* pagina = qobject_cast<QBoxLayout*>(aba->layout()))
        pagina->insertWidget(acima ? 0 : pagina->count(), barra);
    return barra;
}

void DefineFundo(QWidget* w, const QString& estilo)
{
    if (w->styleSheet() != estilo)
        w->setStyleSheet(estilo);
}

QToolButton* BotaoBarra(QWidget* barra, const char* nome, const QString& dica, const QString& texto)
{
    auto* b = new QToolButton(barra);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setText(texto.isEmpty() ? dica : texto);
    auto* l = static_cast<QHBoxLayout*>(barra->layout());
    l->insertWidget(l->count() - 1, b);
    return b;
}

namespace {
class TAoEntrar : public QObject {
public:
    TAoEntrar(QObject* dono, std::function<void()> entra)
        : QObject(dono)
        , m_entra(std::move(entra))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusIn)
            m_entra();
        return false;
    }

private:
    std::function<void()> m_entra;
};
} // namespace

void AoEntrar(QWidget* controle, std::function<void()> entra)
{
    controle->installEventFilter(new TAoEntrar(controle, std::move(entra)));
}

QString CampoDaColuna(const TZGrade* grade, int coluna)
{
    if (!grade || !grade->Modelo() || !grade->DataSet())
        return QString();
    const int c = grade->Modelo()->CampoDaColuna(coluna);
    return c < 0 ? QString() : grade->DataSet()->Fields(c).FieldName().toUpper();
}

QToolButton* BotaoNavegador(QWidget* pai, QBoxLayout* layout, const char* nome, const QString& dica, const QString& texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setText(texto);
    layout->addWidget(b);
    return b;
}

bool EscolheItemGrade(QString& referencia, QString& filmat, QString& codmat, int& codcor, int& codtam)
{
    TfrmAchaGra* acha = CriaFrmAchaGra();
    return acha->LocalizaGrade(referencia) && acha->ObtemChaveGrade(referencia, filmat, codmat, codcor, codtam);
}

bool ColunaSomenteLeitura(const TZGrade& grade, const QString& campo)
{
    for (const TZColunaGrade& c : grade.Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return c.somenteLeitura;
    return false;
}

void ColunasPagina(TZGrade* grade, const QList<std::tuple<const char*, int, const char*, bool, const char*>>& colunas)
{
    QStringList linhas;
    for (const auto& [campo, largura, titulo, leitura, grupo] : colunas) {
        TZColunaGrade c;
        c.campo = QString::fromLatin1(campo);
        c.largura = largura;
        c.titulo = QString::fromUtf8(titulo);
        c.somenteLeitura = leitura;
        c.grupo = QString::fromUtf8(grupo);
        linhas << c.Linha();
    }
    grade->SetSelected(linhas);
}

TZEditorColuna EditorLista(const QStringList& itens, const QStringList& valores)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    e.itens = itens;
    e.valores = valores;
    return e;
}

TZEditorColuna EditorConsulta(TZConnection* conexao, const QString& sql, bool vazio)
{
    QStringList itens, valores;
    if (vazio) {
        itens << QString();
        valores << QString();
    }
    TZQuery q(conexao);
    q.SQL().Add(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        QString texto = q.Fields(0).AsString();
        if (q.FieldCount() > 2 && q.Fields(2).AsString() == QLatin1String("F"))
            texto += QStringLiteral(" --> Desativado");
        itens << texto;
        valores << q.Fields(1).AsString();
    }
    return EditorLista(itens, valores);
}

TZEditorColuna EditorDominio(int indice, bool vazio, const QString& filtro)
{
    QComboBox lista;
    PreencheComboDominioFiltro(&lista, indice, filtro);
    QStringList itens, valores;
    if (vazio) {
        itens << QString();
        valores << QString();
    }
    for (int i = 0; i < lista.count(); ++i) {
        itens << lista.itemText(i);
        valores << lista.itemData(i).toString();
    }
    return EditorLista(itens, valores);
}

} // namespace ZvfcdproComum
