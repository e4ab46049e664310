#include "ZvfcdproComum.h"

#include "ZVCGrade.h"
#include "ZVUDataSetModel.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace ZvfcdproComum {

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

QString CampoDaColuna(const TZGrade* grade, int coluna)
{
    if (!grade || !grade->Modelo() || !grade->DataSet())
        return QString();
    const int c = grade->Modelo()->CampoDaColuna(coluna);
    return c < 0 ? QString() : grade->DataSet()->Fields(c).FieldName().toUpper();
}

} // namespace ZvfcdproComum
