#include "ZVUTelaControles.h"
#include "ZVFDUMMY.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVRtf.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QToolBar>
#include <QWidget>

int TagControle(const QWidget* w) { return w->property("Tag").toInt(); }
int HelpContextControle(const QWidget* w) { return w->property("HelpContext").toInt(); }

static QList<QWidget*> Filhos(QWidget* w) { return w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }

static void Pinta(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    w->setPalette(p);
}

static bool Habilitado(const QWidget* w) { return !w->testAttribute(Qt::WA_Disabled); }

void HabilitaControles(QWidget* container, bool habilita)
{
    for (QWidget* w : Filhos(container)) {
        if (!qobject_cast<QLabel*>(w))
            w->setEnabled(habilita);
        if (!Filhos(w).isEmpty())
            HabilitaControles(w, habilita);
    }
    if (habilita)
        for (QWidget* w : Filhos(container))
            if (auto* c = qobject_cast<QCheckBox*>(w))
                emit c->clicked(c->isChecked());
}

void ColoreCamposObrigatorios(QWidget* container)
{
    for (QWidget* w : Filhos(container)) {
        if (TagControle(w) != 0 && !qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w)) {
            if (!Habilitado(w))
                Pinta(w, QPalette::Button);
            else
                Pinta(w, HelpContextControle(w) != 0 ? QPalette::ToolTipBase : QPalette::Base);
        }
        if (!Filhos(w).isEmpty())
            ColoreCamposObrigatorios(w);
    }
}

void HabilitaControlesTag(QWidget* container, int tag, bool habilita)
{
    if (tag == 0)
        return;
    for (QWidget* w : Filhos(container)) {
        if (TagControle(w) != tag || qobject_cast<QCheckBox*>(w))
            continue;
        w->setEnabled(habilita);
        if (habilita)
            Pinta(w, HelpContextControle(w) != 0 ? QPalette::ToolTipBase : QPalette::Base);
        else
            Pinta(w, QPalette::Button);
    }
}

void FechaBarraVazia(QToolBar* barra)
{
    for (QAction* a : barra->actions())
        if (a->isVisible() && !a->isSeparator())
            return;
    barra->hide();
}

void CarregaGlyphBotao(QAbstractButton* botao, int indice, int tamanho)
{
    TDUMMY* d = ObtemDummy();
    const TListaImagens& lista = tamanho == 16 ? d->img_forms_cor_16 : d->img_forms_cor_24;
    botao->setIcon(lista.Icone(indice));
    botao->setIconSize(QSize(lista.Tamanho(), lista.Tamanho()));
}

QString ConverteRtfTexto(const QString& rtf)
{
    if (rtf.trimmed().isEmpty())
        return rtf;
    QString saida = TextoDoRtf(rtf);
    if (!saida.endsWith(QStringLiteral("\r\n")))
        saida += QStringLiteral("\r\n");
    return saida;
}

TZQuery* FormataCamposTabela(const QString& tabela, TZQuery* query)
{
    TZQuery cat(query->Connection());
    cat.SQL().Add(QStringLiteral("SELECT COLUMN_NAME, DATA_SCALE, DATA_PRECISION "));
    cat.SQL().Add(QStringLiteral("  FROM USER_TAB_COLUMNS"));
    cat.SQL().Add(QStringLiteral(" WHERE TABLE_NAME = :TABELA"));
    cat.SQL().Add(QStringLiteral("   AND DATA_TYPE = :TIPO"));
    cat.SQL().Add(QStringLiteral("   AND DATA_PRECISION <> DATA_SCALE"));
    cat.SQL().Add(QStringLiteral("   AND DATA_SCALE > 0"));
    cat.ParamByName(QStringLiteral("TABELA")).SetAsString(tabela.trimmed().toUpper());
    cat.ParamByName(QStringLiteral("TIPO")).SetAsString(ObtemTipoNumerico());
    try {
        cat.Open();
    } catch (const Exception&) {
        throw EAbort();
    }
    for (cat.First(); !cat.Eof(); cat.Next())
        if (TZField* f = query->FindField(cat.FieldByName(QStringLiteral("COLUMN_NAME")).AsString()))
            ConfiguraCampoNumerico(f, static_cast<int>(cat.FieldByName(QStringLiteral("DATA_PRECISION")).AsInteger()),
                                   static_cast<int>(cat.FieldByName(QStringLiteral("DATA_SCALE")).AsInteger()), false, 0);
    return query;
}

bool AdicionaColunaGrade(QStringList& colunas, const QString& campo, const QString& definicao, int posicao)
{
    for (const QString& l : colunas)
        if (l.contains(campo))
            return false;
    if (posicao < 0 || posicao > colunas.size())
        colunas.append(definicao);
    else
        colunas.insert(posicao, definicao);
    return true;
}

bool RemoveColunaGrade(QStringList& colunas, const QString& campo)
{
    const QString chave = campo.trimmed() + QLatin1Char('\t');
    for (int i = 0; i < colunas.size(); ++i)
        if (colunas[i].contains(chave)) {
            colunas.removeAt(i);
            return true;
        }
    return false;
}
