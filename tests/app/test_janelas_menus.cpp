// The program as ./run starts it, in a binary that links every library as the program does:
// the start-up list created before any connection exists, the login of a demo user given on
// the command line, then every window the menus open through the dispatcher, one after the
// other. Any error or warning box, or an exception, fails the test; so does a caption or a
// column title that shows a UTF-8 text read as Latin-1 ("Conexão" as "ConexÃ£o").
#include "ZVDDB.h"
#include "ZVFMSGER.h"
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVTestDb.h"
#include "ZVTesteGrades.h"
#include "ZVUGanchosPrograma.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMenuDados.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <iostream>
#include <memory>

namespace {

// A UTF-8 text read as Latin-1: the lead byte of a two-byte sequence (Â or Ã) followed by a
// continuation byte.
const QRegularExpression Mojibake(QStringLiteral("[\\x{00C2}\\x{00C3}][\\x{0080}-\\x{00BF}]"));

void Anota(QStringList& achados, const QString& onde, const QString& texto)
{
    if (texto.contains(Mojibake))
        achados << onde + QStringLiteral(": ") + texto;
}

// The texts a window shows (captions, titles, tips, list entries, column titles) that hold a
// UTF-8 text read as Latin-1.
QStringList TextosIlegiveis(QWidget* janela)
{
    QStringList r;
    QList<QWidget*> controles = janela->findChildren<QWidget*>();
    controles.prepend(janela);
    for (QWidget* w : controles) {
        const QString nome = janela->objectName() + QLatin1Char('.') + w->objectName();
        Anota(r, nome, w->windowTitle());
        Anota(r, nome, w->toolTip());
        for (QAction* a : w->actions())
            Anota(r, nome, a->text());
        if (auto* l = qobject_cast<QLabel*>(w))
            Anota(r, nome, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            Anota(r, nome, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w))
            Anota(r, nome, g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            Anota(r, nome, e->placeholderText());
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                Anota(r, nome, t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                Anota(r, nome, c->itemText(i));
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
            for (int i = 0; i < v->model()->columnCount(); ++i)
                Anota(r, nome, v->model()->headerData(i, Qt::Horizontal).toString());
    }
    r.removeDuplicates();
    return r;
}

class ProgramaInteiro : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // The program's temporary folder and its settings live in a folder of this test.
        s_pasta = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", s_pasta->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (s_pasta->path() + QStringLiteral("/config")).toUtf8());
        s_banco = CriaBancoTeste();
        // The machine's connection settings, as the program finds them: the PostgreSQL alias
        // pointing at this test's database.
        const auto& c = ZVTestConfig::Get();
        QDir().mkpath(s_pasta->path() + QStringLiteral("/config/Zelvar"));
        QFile f(s_pasta->path() + QStringLiteral("/config/Zelvar/ZELVAR2000.INI.conf"));
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("[BDE]\nZELVAR_POSTGRESQL\\DRIVER=PostgreSQL\nZELVAR_POSTGRESQL\\SERVER%20NAME=%1:%2\n"
                                   "ZELVAR_POSTGRESQL\\DATABASE%20NAME=%3\n")
                        .arg(c.host)
                        .arg(c.port)
                        .arg(s_banco)
                        .toUtf8());
    }
    static void TearDownTestSuite()
    {
        if (DBGeral)
            DBGeral->Disconnect();
        ApagaBancoTeste(s_banco);
        s_pasta.reset();
    }

protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << QStringLiteral("[%1] %2: %3").arg(m.tipo).arg(m.titulo, m.mensagem);
            if (m.tipo <= 1)
                erros << QStringLiteral("%1 (%2): %3").arg(passo, m.titulo, m.mensagem);
            // Questions are declined: opening and closing a window changes nothing.
            return m.tipo >= 3 ? int(idNo) : int(idOK);
        });
    }
    void TearDown() override
    {
        DefineRespostaMensagens(nullptr);
        if (janela) {
            janela->AoFechar = nullptr;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the program: the start-up objects, then the main window shown, whose first
    // activation logs in with the command-line values.
    void IniciaPrograma()
    {
        const auto& c = ZVTestConfig::Get();
        LigaGanchosPrograma();
        TfrmSenha::DefineParametros(
            {QStringLiteral("GERENTE"), QStringLiteral("%1:%2").arg(c.host).arg(c.port), QStringLiteral("Tarvix25"),
             QStringLiteral("Tarvix25"), QStringLiteral("001")});
        passo = QStringLiteral("início");
        janela = CriaJanelaPrincipal(false);
        // The database-error dialog answers without a person: what it would show is an error.
        CriaFrmMsgDBError()->ExibeDialogo = [this](TfrmMsgDBError& d) {
            erros << QStringLiteral("%1 (banco): %2").arg(passo, d.MensagemTraduzida);
        };
        janela->showMaximized();
        QElapsedTimer t;
        t.start();
        while (!LoginConcluido && t.elapsed() < 60000) {
            QApplication::processEvents();
            QApplication::sendPostedEvents();
        }
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    }

    // A modal window that a command or a window opens is looked at and closed once it has
    // shown for a moment (its own start-up steps run first).
    void VigiaModais()
    {
        auto* vigia = new QTimer(janela);
        vigia->setInterval(50);
        QObject::connect(vigia, &QTimer::timeout, janela, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (m != modal) {
                modal = m;
                marcas = 0;
                return;
            }
            if (!m || ++marcas < 4)
                return;
            ilegiveis << TextosIlegiveis(m);
            modais << passo + QStringLiteral(": ") + m->objectName();
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        });
        vigia->start();
    }

    static void Espera(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QApplication::sendPostedEvents();
        }
    }

    // Closes what the command left open: the windows of the work area and any other window
    // that is not the main one.
    void FechaJanelas()
    {
        for (QMdiSubWindow* s : janela->AreaTrabalho()->subWindowList())
            s->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != janela && w->isVisible() && !qobject_cast<QMenu*>(w))
                w->close();
        Espera(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window that refused to close (a question declined) goes anyway.
        for (QMdiSubWindow* s : janela->AreaTrabalho()->subWindowList())
            delete s;
    }

    static std::unique_ptr<QTemporaryDir> s_pasta;
    static QString s_banco;
    QPointer<TfrmMenu> janela;
    QString passo;
    QStringList caixas, erros, ilegiveis, modais;
    QPointer<QWidget> modal;
    int marcas = 0;
};

std::unique_ptr<QTemporaryDir> ProgramaInteiro::s_pasta;
QString ProgramaInteiro::s_banco;

bool AbreJanela(const TAcaoPrincipal& a)
{
    switch (a.execucao) {
    case TExecucao::Abre:
    case TExecucao::Modal:
    case TExecucao::ModalUnico:
    case TExecucao::Cambio:
    case TExecucao::AtualizaNFe:
        return JanelaRegistrada(QString::fromUtf8(a.formulario));
    case TExecucao::MetodoInicial:
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().compare(QString::fromUtf8(a.formulario), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    default:
        return false;
    }
}

// What of a window of the work area a person does not see as it opens: its first control
// (the first the keyboard reaches) out of the area's view, or a width beyond the area's.
QString ForaDeVista(QWidget* w)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (!sub || !sub->mdiArea())
        return QString();
    const QRect area = sub->mdiArea()->viewport()->rect();
    QStringList r;
    if (sub->width() > area.width())
        r << QStringLiteral("largura %1 em %2").arg(sub->width()).arg(area.width());
    QWidget* primeiro = nullptr;
    for (QWidget* f = w->nextInFocusChain(); f && f != w && !primeiro; f = f->nextInFocusChain())
        if (w->isAncestorOf(f) && f->isVisible() && f->isEnabled() && (f->focusPolicy() & Qt::TabFocus))
            primeiro = f;
    if (primeiro) {
        const QRect onde(primeiro->mapTo(sub->mdiArea()->viewport(), QPoint(0, 0)), primeiro->size());
        if (!area.contains(onde.topLeft()) || !area.contains(onde.center()))
            r << QStringLiteral("primeiro controle %1 em (%2, %3)").arg(primeiro->objectName()).arg(onde.x()).arg(onde.y());
    }
    return r.join(QStringLiteral("; "));
}

TEST_F(ProgramaInteiro, CadaJanelaDosMenusAbreDepoisDoLogin)
{
    IniciaPrograma();
    ASSERT_TRUE(LoginConcluido) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
    ilegiveis << TextosIlegiveis(janela);
    VigiaModais();

    // The size of most office monitors in the stores.
    janela->showNormal();
    janela->setGeometry(0, 0, 1366, 768);
    Espera(50);
    QStringList abertas, semJanela, fechadosNoMenu, foraDeVista;
    QSet<QString> vistas;
    for (std::size_t i = 0; i < QtdeAcoesPrincipais; ++i) {
        const TAcaoPrincipal& a = AcoesPrincipais[i];
        const QString nome = QString::fromUtf8(a.nome);
        if (vistas.contains(nome) || !AbreJanela(a))
            continue;
        vistas.insert(nome);
        const QString caminho = QString::fromUtf8(a.caminhoMenu);
        passo = QStringLiteral("%1 [%2]").arg(caminho.isEmpty() ? nome : caminho, QString::fromUtf8(a.formulario));
        // From its menu item where it has one, as a person opens it; the commands without an
        // item through the dispatcher's action.
        QAction* item = caminho.isEmpty() ? nullptr : janela->ItemMenu(caminho);
        // An item the site's configuration leaves out of the menu (a vertical it does not
        // run) is not offered.
        if (item && !item->isVisible())
            continue;
        if (item && !item->isEnabled()) {
            fechadosNoMenu << passo;
            continue;
        }
        const qsizetype modaisAntes = modais.size();
        // The NF-e status refresh opens only where notes go through the exchange folder; the
        // demo speaks to the middleware, so it runs here as such a site runs it.
        const bool pastaTroca = a.execucao == TExecucao::AtualizaNFe;
        QString mensageria;
        if (pastaTroca) {
            mensageria = ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT SISDFE FROM ZV_CFG")).toString();
            ConexaoPadrao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET SISDFE = '1'"));
        }
        try {
            if (item)
                item->trigger();
            else
                janela->ExecutaAcao(nome);
            Espera(100);
        } catch (const std::exception& e) {
            erros << QStringLiteral("%1 (exceção): %2").arg(passo, QString::fromUtf8(e.what()));
        }
        if (pastaTroca)
            ConexaoPadrao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET SISDFE = ") + QuotedStr(mensageria));
        if (QWidget* w = janela->LocalizaFormulario(QString::fromUtf8(a.formulario))) {
            abertas << passo;
            ilegiveis << TextosIlegiveis(w);
            ilegiveis << ZVGrades::GradesIlegiveis(w);
            const QString fora = ForaDeVista(w);
            if (!fora.isEmpty())
                foraDeVista << passo + QStringLiteral(": ") + fora;
        } else if (modais.size() == modaisAntes) {
            semJanela << passo;
        }
        FechaJanelas();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
    EXPECT_TRUE(ilegiveis.isEmpty()) << ilegiveis.join("\n").toStdString();
    // Every command the demo user may use opened its window (in the work area or modal).
    EXPECT_TRUE(semJanela.isEmpty()) << semJanela.join("\n").toStdString();
    EXPECT_TRUE(fechadosNoMenu.isEmpty()) << fechadosNoMenu.join("\n").toStdString();
    // Each window of the work area opens with its first control in view and as wide as the
    // work area at most.
    EXPECT_TRUE(foraDeVista.isEmpty()) << foraDeVista.join("\n").toStdString();
    std::cout << "[ opened ] " << abertas.size() << " windows, " << modais.size() << " modal\n";
}

} // namespace
