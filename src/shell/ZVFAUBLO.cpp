#include "ZVFAUBLO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUUsuarios.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

std::function<void(TfrmBloqueio&)> TfrmBloqueio::AoMostrar;

namespace {
// The lock being released, for the release check.
QString g_usuarioBloqueio;
QString g_senhaBloqueio;
} // namespace

TfrmBloqueio::TfrmBloqueio(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmBloqueio"));
    setWindowTitle(QStringLiteral("Impede Acesso"));
    auto* layout = new QVBoxLayout(this);
    laLibera = new QLabel(this);
    laLibera->setAlignment(Qt::AlignCenter);
    laLibera->setWordWrap(true);
    layout->addWidget(laLibera);

    auto* barra = new QHBoxLayout;
    auto botao = [this](const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setText(texto);
        b->setToolTip(dica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    btnDestroi = botao(QStringLiteral("&Abandonar"), QStringLiteral("Desistir do acesso e fechar em definitivo a tela bloqueada."));
    btnSai = botao(QStringLiteral("&Cancelar"), QStringLiteral("Desistir do acesso.Via tecla use Esc"));
    btnOk = botao(QStringLiteral("    O&K"), QStringLiteral("Checar o nome e a senha para prosseguir.Via tecla use F12"));
    barra->addWidget(btnDestroi);
    barra->addWidget(btnSai);
    barra->addWidget(btnOk);
    layout->addLayout(barra);

    auto* grupo = new QGroupBox(QStringLiteral("Zelvar"), this);
    auto* gl = new QGridLayout(grupo);
    gl->addWidget(new QLabel(QStringLiteral("Usuário"), grupo), 0, 0);
    edNome = new QLineEdit(grupo);
    gl->addWidget(edNome, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Senha"), grupo), 1, 0);
    edSenha = new QLineEdit(grupo);
    edSenha->setEchoMode(QLineEdit::Password);
    gl->addWidget(edSenha, 1, 1);
    layout->addWidget(grupo);

    connect(btnDestroi, &QToolButton::clicked, this, [this] { done(3); });
    connect(btnSai, &QToolButton::clicked, this, [this] { done(2); });
    connect(btnOk, &QToolButton::clicked, this, [this] {
        if (VerificacaoOk)
            VerificacaoOk();
    });
    edNome->installEventFilter(this);
    edSenha->installEventFilter(this);
}

void TfrmBloqueio::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edNome->setFocus();
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] { AoMostrar(*this); });
}

void TfrmBloqueio::edNomeExit()
{
    bool ok = false;
    edNome->text().toLongLong(&ok);
    if (ok)
        edNome->setText(PreencheEsquerda(edNome->text(), QLatin1Char('0'), 10));
}

void TfrmBloqueio::ExecutaOkSePreenchido()
{
    if (!edNome->text().isEmpty() && !edSenha->text().isEmpty() && VerificacaoOk)
        VerificacaoOk();
}

bool TfrmBloqueio::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == edNome) {
                edNomeExit();
                edSenha->setFocus();
            } else if (!edNome->text().isEmpty() && !edSenha->text().isEmpty()) {
                ExecutaOkSePreenchido();
            } else if (edNome->isEnabled()) {
                edNome->setFocus();
            }
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (o == edNome)
            edNomeExit();
        else if (o == edSenha && isVisible() && result() == 0 && QApplication::activeWindow() == this)
            ExecutaOkSePreenchido();
    }
    return QDialog::eventFilter(o, e);
}

void TfrmBloqueio::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        if (btnSai->isVisible())
            done(2);
        return;
    }
    if (e->key() == Qt::Key_F12) {
        ExecutaOkSePreenchido();
        return;
    }
    QDialog::keyPressEvent(e);
}

static bool CamposVazios(TfrmBloqueio& f)
{
    if (f.edNome->text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o usuário!"), QStringLiteral("Mensagem"), 1);
        f.edNome->setFocus();
        return true;
    }
    if (f.edSenha->text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a senha!"), QStringLiteral("Mensagem"), 1);
        f.edSenha->setFocus();
        return true;
    }
    return false;
}

void TfrmBloqueio::VerificaBloqueio()
{
    if (CamposVazios(*this))
        return;
    if (ValidaSenhaUsuario(edNome->text().trimmed().toUpper(), edSenha->text())) {
        done(QDialog::Accepted);
        return;
    }
    MostraMensagem(QStringLiteral("Nome ou senha não conferem!"), QStringLiteral("Mensagem"), 1);
    edSenha->setFocus();
}

void TfrmBloqueio::VerificaLiberacao()
{
    if (CamposVazios(*this))
        return;
    const QString nome = edNome->text().trimmed().toUpper();
    bool supervisor = false;
    QString filial, codigo;
    if (LocalizaUsuario(edNome->text(), filial, codigo)) {
        TZQuery q(ConexaoPadrao());
        q.SQL().Add(QStringLiteral("SELECT NIVUSU FROM ZV_USU"));
        q.SQL().Add(QStringLiteral(" WHERE COALESCE(SIGNAT,0) >= 0"));
        q.SQL().Add(QStringLiteral("   AND FILUSU = :FILUSU"));
        q.SQL().Add(QStringLiteral("   AND CODUSU = :CODUSU"));
        q.ParamByName(QStringLiteral("FILUSU")).SetValue(filial);
        q.ParamByName(QStringLiteral("CODUSU")).SetValue(codigo);
        q.Open();
        if (!q.IsEmpty() && !q.FieldByName(QStringLiteral("NIVUSU")).IsNull() && q.FieldByName(QStringLiteral("NIVUSU")).AsInteger() == 0) {
            supervisor = true;
        } else {
            QString dono;
            ObtemDonoEsquema(false, dono);
            supervisor = nome == dono.toUpper();
        }
    }
    if (edSenha->text().toUpper() == g_senhaBloqueio.toUpper() && nome == g_usuarioBloqueio.trimmed().toUpper()) {
        done(QDialog::Accepted);
        return;
    }
    if (supervisor && ValidaSenhaUsuario(nome, edSenha->text())) {
        done(QDialog::Accepted);
        return;
    }
    MostraMensagem(QStringLiteral("Senha não confere!"), QStringLiteral("Mensagem"), 1);
}

bool BloqueiaAcesso(QString& usuario, QString& senha)
{
    auto f = std::make_unique<TfrmBloqueio>(QApplication::activeWindow());
    f->edNome->clear();
    f->edSenha->clear();
    g_usuarioBloqueio.clear();
    g_senhaBloqueio.clear();
    f->edNome->setEnabled(true);
    f->VerificacaoOk = [p = f.get()] { p->VerificaBloqueio(); };
    f->btnDestroi->hide();
    f->setWindowTitle(QStringLiteral("Impede acesso"));
    f->resize(f->width(), 109);
    if (f->exec() == QDialog::Accepted) {
        usuario = f->edNome->text().trimmed().toUpper();
        senha = f->edSenha->text().trimmed().toUpper();
        return true;
    }
    return false;
}

int LiberaAcesso(const QString& usuario, const QString& senha)
{
    auto f = std::make_unique<TfrmBloqueio>(QApplication::activeWindow());
    f->edNome->setText(usuario);
    f->edNome->setEnabled(true);
    f->edSenha->clear();
    f->laLibera->setText(QStringLiteral("Este programa está bloqueado somente podendo ser liberado por ") + usuario
                         + QStringLiteral(" ou um supervisor."));
    g_senhaBloqueio = senha;
    g_usuarioBloqueio = usuario;
    f->VerificacaoOk = [p = f.get()] { p->VerificaLiberacao(); };
    f->btnDestroi->hide();
    f->btnSai->hide();
    f->resize(f->width(), 170);
    f->setWindowTitle(QStringLiteral("Libera acesso"));
    const int r = f->exec();
    g_senhaBloqueio.clear();
    g_usuarioBloqueio.clear();
    return r == QDialog::Accepted ? 1 : 2;
}
