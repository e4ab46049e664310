#include "RBPOPMEN.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {
QString g_arquivoIni;
const QString kRaiz = QStringLiteral("<< RAIZ >>");
const QString kSecao = QStringLiteral("RBPopupMenu/");

QIcon IconeExtensao(const QString& ext)
{
    if (!qApp) return {};
    const QString e = ext.toUpper();
    if (e == QLatin1String(".R80")) return qApp->style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (e == QLatin1String(".R40")) return qApp->style()->standardIcon(QStyle::SP_FileDialogListView);
    return qApp->style()->standardIcon(QStyle::SP_FileIcon);
}

bool Gerado(const QAction* a) { return a->property("Tag").toInt() == TRBPopupMenu::kTagGerado; }
}  // namespace

void TRBPopupMenu::DefineArquivoIni(const QString& arquivo) { g_arquivoIni = arquivo; }

QString TRBPopupMenu::ArquivoIni()
{
    if (!g_arquivoIni.isEmpty()) return g_arquivoIni;
    return ObtemPastaPrograma() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".INI");
}

TRBPopupMenu::TRBPopupMenu(QWidget* parent) : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, &TRBPopupMenu::AtualizaItens);
}

TRBPopupMenu::~TRBPopupMenu()
{
    if (m_abriuDataset && DataSource) {
        try { DataSource->Close(); } catch (...) {}
    }
    if (m_botao) SalvaEscolha();
}

QString TRBPopupMenu::Chave() const { return RBIniVar.trimmed().isEmpty() ? objectName() : RBIniVar; }

void TRBPopupMenu::SetRBToolButton(QToolButton* botao)
{
    if (m_botao && !botao) SalvaEscolha();
    m_botao = botao;
}

QString TRBPopupMenu::PastaEntrada(const QString& entrada) const
{
    QString pasta = entrada.mid(entrada.indexOf(QLatin1Char('=')) + 1);
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (pasta.startsWith(QLatin1Char('/'))) pasta.remove(0, 1);
    pasta = IncluiBarraFinal(pasta);
    QString base;
    if (!DataSource)
        base = ObtemPastaRelatorios();  // the configured report folder (the program's when none)
    else if (DataSource->Active() && !DataField.isEmpty() && DataSource->FindField(DataField))
        base = DataSource->FieldByName(DataField).AsString().trimmed();
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return (base.isEmpty() ? ObtemPastaPrograma() : IncluiBarraFinal(base)) + pasta;
}

QAction* TRBPopupMenu::LocalizaItem(const QString& nome, QMenu* menu) const
{
    for (QAction* a : menu->actions()) {
        if (!nome.isEmpty() && a->objectName() == nome) return a;
        if (a->menu())
            if (QAction* r = LocalizaItem(nome, a->menu())) return r;
    }
    return nullptr;
}

void TRBPopupMenu::RemoveGerados(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (Gerado(a)) {
            menu->removeAction(a);
            if (m_lembrado == a) m_lembrado = nullptr;
            a->deleteLater();
        } else if (a->menu()) {
            RemoveGerados(a->menu());
        }
    }
}

QMenu* TRBPopupMenu::Submenu(QAction* item)
{
    if (!item) return this;
    if (!item->menu()) {
        auto* m = new QMenu(this);
        item->setMenu(m);
    }
    return item->menu();
}

QString TRBPopupMenu::PastaDoPai(QAction* item) const
{
    const QString nomePai = item->property("RBEntrada").toString();
    for (const QString& e : RBList)
        if (e.left(e.indexOf(QLatin1Char('='))) == nomePai) return PastaEntrada(e);
    return QString();
}

void TRBPopupMenu::AtualizaItens()
{
    m_arquivo.clear();
    m_caminho.clear();
    try {
        if (DataSource && !DataSource->Active()) {
            DataSource->Open();
            m_abriuDataset = true;
        }
        RemoveGerados(this);
        m_contador = 0;
        RBList.sort(Qt::CaseInsensitive);
        QSettings ini(ArquivoIni(), QSettings::IniFormat);
        const QString lembrado = ini.value(kSecao + Chave()).toString();
        const QString caminhoLembrado = ini.value(kSecao + Chave() + QStringLiteral("_MenuItem")).toString();
        for (const QString& entrada : RBList) {
            const QString nome = entrada.left(entrada.indexOf(QLatin1Char('=')));
            const QString pasta = PastaEntrada(entrada);
            if (!QDir(pasta).exists() && !QDir().mkpath(pasta))
                MostraMensagem(QStringLiteral("Não foi possível criar o diretório ") + pasta, QStringLiteral("Aviso"), 1);
            QStringList arquivos = QDir(pasta).entryList({QStringLiteral("*.RTM"), QStringLiteral("*.R80"), QStringLiteral("*.R40")},
                                                         QDir::Files, QDir::Name | QDir::IgnoreCase);
            bool primeiroLembrado = false;
            for (int i = 0; i < arquivos.size(); ++i)
                if (!lembrado.isEmpty() && arquivos[i].toLower() == lembrado.toLower()) {
                    arquivos.move(i, 0);
                    primeiroLembrado = true;
                    break;
                }
            QAction* pai = nome == kRaiz ? nullptr : LocalizaItem(nome, this);
            // The item of an outer menu that opens this one: its templates are listed here.
            if (!pai && nome != kRaiz && !nome.isEmpty() && menuAction()->objectName() == nome)
                pai = menuAction();
            QMenu* menu = Submenu(pai);
            auto* grupo = new QActionGroup(menu);
            grupo->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            for (int i = 0; i < arquivos.size(); ++i) {
                const QFileInfo fi(arquivos[i]);
                if (i == 0 && !actions().isEmpty()) {
                    QAction* sep = menu->addSeparator();
                    sep->setObjectName(QStringLiteral("RBMenuItem%1").arg(++m_contador));
                    sep->setProperty("Tag", kTagGerado);
                }
                auto* item = new TRBMenuItem(menu);
                item->setObjectName(QStringLiteral("RBMenuItem%1").arg(++m_contador));
                item->setProperty("Tag", kTagGerado);
                item->setProperty("RBEntrada", nome == kRaiz || !pai ? kRaiz : nome);
                item->setText(fi.completeBaseName().toUpper());
                item->Extensao = QLatin1Char('.') + fi.suffix();
                item->setProperty("RBArquivo", arquivos[i]);  // the name on disk, whose case matters here
                item->setIcon(IconeExtensao(item->Extensao));
                item->setCheckable(true);
                grupo->addAction(item);
                menu->addAction(item);
                connect(item, &QAction::triggered, this, [this, item] { ItemClick(item); });
                if (i == 0 && primeiroLembrado && m_botao) {
                    bool outroMarcado = false;
                    if (pai) {
                        for (QAction* a : pai->menu()->actions()) outroMarcado |= a != item && a->isChecked();
                        // ... and the parent's siblings: another static choice of the form wins.
                        for (QObject* o : pai->associatedObjects())
                            if (auto* irmaos = qobject_cast<QMenu*>(o))
                                for (QAction* a : irmaos->actions()) outroMarcado |= a != pai && a->isChecked();
                    }
                    if (!outroMarcado && (pasta + arquivos[i]).toUpper() == caminhoLembrado.toUpper()) {
                        item->setChecked(true);
                        if (pai) pai->setChecked(true);
                        m_lembrado = item;
                        m_caminho = pasta + arquivos[i];
                    }
                }
            }
        }
    } catch (...) {
        // A folder that cannot be read leaves its submenu as it is.
    }
}

void TRBPopupMenu::ItemClick(TRBMenuItem* item)
{
    m_arquivo = QString(item->text() + item->Extensao).remove(QLatin1Char('&'));
    // The path names the file as it lies on disk (the caption is in upper case).
    const QString real = item->property("RBArquivo").toString();
    m_caminho = PastaDoPai(item) + (real.isEmpty() ? m_arquivo : real);
    item->setChecked(true);
    try {
        QSettings ini(ArquivoIni(), QSettings::IniFormat);
        ini.setValue(kSecao + Chave(), m_arquivo);
        if (m_botao) ini.setValue(kSecao + Chave() + QStringLiteral("_MenuItem"), m_caminho);
    } catch (...) {
    }
    if (OnRBEventItem) OnRBEventItem(item);
}

void TRBPopupMenu::Loaded()
{
    if (!m_botao) return;
    QSettings ini(ArquivoIni(), QSettings::IniFormat);
    const QString valor = ini.value(kSecao + Chave() + QStringLiteral("_MenuItem")).toString();
    if (!valor.isEmpty()) {
        const int imagem = ini.value(kSecao + Chave() + QStringLiteral("_IMAGEM_") + m_botao->objectName(), -1).toInt();
        if (imagem != -1) m_botao->setProperty("ImageIndex", imagem);
        std::function<void(QMenu*)> desmarca = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                a->setChecked(false);
                if (a->menu()) desmarca(a->menu());
            }
        };
        desmarca(this);
        if (QAction* estatico = LocalizaItem(valor, this)) {
            estatico->setChecked(true);
            for (QAction* a : actions())
                if (a->menu() && a->menu()->actions().contains(estatico)) a->setChecked(true);
            m_lembrado = estatico;
        }
        AtualizaItens();
    }
    if (m_lembrado && !m_cliqueSubstituido) {
        // The next click prints with the remembered choice; later clicks run the button's own handler.
        m_cliqueSubstituido = true;
        m_botao->setProperty("RBPrimeiroClique", true);
        // The button's own handler must not run on that click: its signals are held back from
        // the release (which precedes the click) until the event loop runs the remembered item.
        m_cliqueBotao = connect(m_botao, &QToolButton::released, this, [this] {
            // A release while the mouse button is still held is the pointer leaving the button.
            // A button that only pops its menu up has no click of its own.
            if ((QGuiApplication::mouseButtons() & Qt::LeftButton) || m_botao->popupMode() == QToolButton::InstantPopup) return;
            QObject::disconnect(m_cliqueBotao);
            m_botao->setProperty("RBPrimeiroClique", false);
            if (!m_lembrado || !m_lembrado->isChecked()) return;
            const QPointer<QAction> item = m_lembrado;
            m_botao->blockSignals(true);
            QTimer::singleShot(0, this, [this, item] {
                if (m_botao) m_botao->blockSignals(false);
                if (!item) return;
                if (auto* t = qobject_cast<TRBMenuItem*>(item.data())) ItemClick(t);
                else item->trigger();
            });
        });
    }
}

void TRBPopupMenu::SalvaEscolha()
{
    if (!m_botao) return;
    QSettings ini(ArquivoIni(), QSettings::IniFormat);
    ini.setValue(kSecao + Chave() + QStringLiteral("_IMAGEM_") + m_botao->objectName(), m_botao->property("ImageIndex").isValid() ? m_botao->property("ImageIndex").toInt() : -1);
    ini.remove(kSecao + Chave() + QStringLiteral("_MenuItem"));
    for (QAction* a : actions()) {
        if (!a->isChecked()) continue;
        if (a->menu()) {
            for (QAction* s : a->menu()->actions())
                if (s->isChecked()) {
                    if (Gerado(s))
                        ini.setValue(kSecao + Chave() + QStringLiteral("_MenuItem"), m_caminho);
                    else
                        ini.setValue(kSecao + Chave() + QStringLiteral("_MenuItem"), s->objectName());
                    break;
                }
        } else if (Gerado(a)) {
            ini.setValue(kSecao + Chave() + QStringLiteral("_MenuItem"), m_caminho);
        } else {
            ini.setValue(kSecao + Chave() + QStringLiteral("_MenuItem"), a->objectName());
        }
        break;
    }
}
