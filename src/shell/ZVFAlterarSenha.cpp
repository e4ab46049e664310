#include "ZVFAlterarSenha.h"

#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSenhas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUUsuarios.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

bool ResultadoTrocaObrigatoria = false;
std::function<void(TfrmAlterarSenha&)> TfrmAlterarSenha::AoMostrar;
std::function<bool()> TfrmAlterarSenha::CapsLockAtivo;

static TRegistraJanela s_registro("frmalterarsenha", [](QWidget* pai) { return new TfrmAlterarSenha(pai); });

bool VerificaAlteracaoSenhaLogin(QWidget* pai)
{
    TfrmAlterarSenha f(pai);
    if (!f.AbreAlterarSenha(SenhaBanco.trimmed()))
        return false;
    f.exec();
    return true;
}

void MostraAlteracaoSenha(QWidget* pai)
{
    TfrmAlterarSenha f(pai);
    f.exec();
}

TfrmAlterarSenha::TfrmAlterarSenha(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAlterarSenha"));
    setWindowTitle(QStringLiteral("Alteração de Senha"));
    auto* l = new QVBoxLayout(this);
    l->setSizeConstraint(QLayout::SetFixedSize);
    gbMotivo = new QGroupBox(QStringLiteral(" Motivo "), this);
    auto* lm = new QVBoxLayout(gbMotivo);
    lbMotivo = new QLabel(gbMotivo);
    lbMotivo->setAlignment(Qt::AlignCenter);
    lm->addWidget(lbMotivo);
    gbMotivo->setVisible(false);
    l->addWidget(gbMotivo);

    gbZelvar = new QGroupBox(QStringLiteral(" Zelvar "), this);
    auto* f = new QFormLayout(gbZelvar);
    cb_Usuario = new QComboBox(gbZelvar);
    cb_Usuario->setToolTip(QStringLiteral("Relação de usuários do sistema"));
    ed_SenhaAntiga = new QLineEdit(gbZelvar);
    ed_NovaSenha = new QLineEdit(gbZelvar);
    ed_ConfirmaSenha = new QLineEdit(gbZelvar);
    for (QLineEdit* e : {ed_SenhaAntiga, ed_NovaSenha, ed_ConfirmaSenha}) {
        e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
    }
    cb_Usuario->installEventFilter(this);
    f->addRow(QStringLiteral("Usuário"), cb_Usuario);
    f->addRow(QStringLiteral("Senha Antiga"), ed_SenhaAntiga);
    f->addRow(QStringLiteral("Nova Senha"), ed_NovaSenha);
    f->addRow(QStringLiteral("Confirmação"), ed_ConfirmaSenha);
    gbZelvar->setVisible(false);
    l->addWidget(gbZelvar);

    pnBotoes = new QWidget(this);
    auto* lb = new QHBoxLayout(pnBotoes);
    bt_Ok = new QPushButton(QStringLiteral("O&K"), pnBotoes);
    bt_Ok->setToolTip(QStringLiteral("Grava alteração da senha"));
    bt_Cancela = new QPushButton(QStringLiteral("&Cancelar"), pnBotoes);
    bt_Cancela->setToolTip(QStringLiteral("Cancela alteração de senha"));
    bt_Ok->setAutoDefault(false);
    bt_Cancela->setAutoDefault(false);
    lb->addStretch();
    lb->addWidget(bt_Ok);
    lb->addWidget(bt_Cancela);
    pnBotoes->setVisible(false);
    l->addWidget(pnBotoes);
    lbCapsLock = new QLabel(QStringLiteral("CAPS LOCK está ativo!"), this);
    lbCapsLock->setStyleSheet(QStringLiteral("QLabel { background-color: yellow; }"));
    lbCapsLock->setAlignment(Qt::AlignCenter);
    lbCapsLock->setVisible(false);
    l->addWidget(lbCapsLock);

    qr_Usuario = new TZQuery(ConexaoPadrao(), this);
    qr_Usuario->SQL().Add(QStringLiteral("SELECT CODUSU, FILUSU, APEUSU, VALSEN, NIVUSU"));
    qr_Usuario->SQL().Add(QStringLiteral("  FROM ZV_USU WHERE APEUSU = :APEUSU"));

    connect(bt_Ok, &QPushButton::clicked, this, &TfrmAlterarSenha::bt_OkClick);
    connect(bt_Cancela, &QPushButton::clicked, this, &TfrmAlterarSenha::bt_CancelaClick);
}

TfrmAlterarSenha::~TfrmAlterarSenha() = default;

bool TfrmAlterarSenha::EhDono(const QString& apelido) const
{
    QString dono;
    ObtemDonoEsquema(false, dono);
    return apelido.trimmed().toUpper() == dono.trimmed().toUpper();
}

void TfrmAlterarSenha::AbreUsuario(const QString& apelido)
{
    qr_Usuario->Close();
    qr_Usuario->ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
    qr_Usuario->Open();
}

bool TfrmAlterarSenha::AbreAlterarSenha(const QString& senha)
{
    const QString usuario = ApelidoUsuario.trimmed();
    m_usoLogin = true;
    AbreUsuario(usuario);
    const QString apelido = qr_Usuario->IsEmpty() ? usuario : qr_Usuario->FieldByName(QStringLiteral("APEUSU")).AsString();
    bool resultado = false;
    const bool dono = EhDono(usuario);
    const QString regra = ValidaRegrasSenha(apelido, senha, senha);
    if (!dono) {
        // A user who still has only the older pair (or no password) must choose one now.
        bool soParAntigo = false;
        ConfereSenhaUsuario(apelido, QString(), QString(), QString(), &soParAntigo);
        if (soParAntigo)
            resultado = true;
        else if (!regra.isEmpty())
            resultado = true;
        else if (VerificaSenhaExpirada(apelido))
            resultado = true;
        else {
            const QDate hoje = ObtemDataHoraServidor().date();
            const QDate validade = qr_Usuario->FieldByName(QStringLiteral("VALSEN")).AsDate();
            const qint64 n = validade.isValid() ? hoje.daysTo(validade) : 0;
            if (n >= 1 && n <= 7)
                resultado = MostraMensagem(QStringLiteral("Senha expira em %1 dia(s)").arg(n) + QStringLiteral("\r\n")
                                               + QStringLiteral("Deseja alterá-la agora?"),
                                           QStringLiteral("Confirmação"), 3)
                            == idYes;
        }
    } else if (!regra.isEmpty()) {
        resultado = true;
    } else {
        const QString erro = AlteraSenhaSistema(apelido, senha);
        if (!erro.isEmpty())
            MostraMensagem(erro, QStringLiteral("Erro"), 0);
    }
    if (resultado) {
        if (dono) {
            cb_Usuario->setEnabled(false);
            cb_Usuario->setStyleSheet(QStringLiteral("QComboBox { background-color: palette(button); }"));
        }
        if (!regra.isEmpty()) {
            lbMotivo->setText(QStringLiteral("Senha insegura"));
            m_comMotivo = true;
        } else if (VerificaSenhaExpirada(apelido)) {
            lbMotivo->setText(QStringLiteral("Senha expirada"));
            m_comMotivo = true;
        }
        gbMotivo->setVisible(m_comMotivo);
    }
    qr_Usuario->Close();
    return resultado;
}

void TfrmAlterarSenha::FormShow()
{
    const QString usuario = ApelidoUsuario.trimmed();
    cb_Usuario->clear();
    try {
        PreencheComboDominio(cb_Usuario, 39);
    } catch (const Exception& e) {
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
    }
    int i = cb_Usuario->findText(usuario, Qt::MatchFixedString);
    cb_Usuario->setCurrentIndex(i >= 0 ? i : (cb_Usuario->count() > 0 ? 0 : -1));
    if (!EhDono(usuario)) {
        cb_Usuario->setEnabled(false);
        cb_Usuario->setStyleSheet(QStringLiteral("QComboBox { background-color: palette(button); }"));
    }
    gbZelvar->setVisible(true);
    pnBotoes->setVisible(true);
    VerificaCapsLock();
    (cb_Usuario->isEnabled() ? static_cast<QWidget*>(cb_Usuario) : ed_SenhaAntiga)->setFocus();
}

void TfrmAlterarSenha::showEvent(QShowEvent* e)
{
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
    QDialog::showEvent(e);
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] { AoMostrar(*this); });
}

void TfrmAlterarSenha::bt_OkClick()
{
    const QString usuario = cb_Usuario->currentText().trimmed();
    const QString antiga = ed_SenhaAntiga->text().trimmed();
    const QString nova = ed_NovaSenha->text().trimmed();
    const QString confirmacao = ed_ConfirmaSenha->text().trimmed();
    QString erro;
    try {
        // The chosen user's old password is checked, also when the owner changes somebody
        // else's; only the owner's own old password is not.
        if (!EhDono(usuario)) {
            AbreUsuario(usuario);
            if (qr_Usuario->IsEmpty()) {
                erro = QStringLiteral("Senha do sistema inválida!");
            } else {
                // The database answers whether the old password is the user's.
                const QString fil = qr_Usuario->FieldByName(QStringLiteral("FILUSU")).AsString();
                const QString cod = qr_Usuario->FieldByName(QStringLiteral("CODUSU")).AsString();
                bool soParAntigo = false;
                const bool confere = ConfereSenhaUsuario(qr_Usuario->FieldByName(QStringLiteral("APEUSU")).AsString(), DigestoSenha(antiga),
                                                         antiga.isEmpty() ? QString() : CalculaSenhaLegada(fil, cod, 1, antiga),
                                                         antiga.isEmpty() ? QString() : CalculaSenhaLegada(fil, cod, 2, antiga), &soParAntigo);
                if (!confere)
                    erro = soParAntigo ? QStringLiteral("Senha de acesso ao sistema não confere com a do banco de dados!")
                                       : QStringLiteral("Senha do sistema inválida!");
            }
            qr_Usuario->Close();
        }
        if (erro.isEmpty() && antiga == nova)
            erro = QStringLiteral("Senha nova deve ser diferente da senha antiga!");
        if (erro.isEmpty())
            erro = ValidaRegrasSenha(usuario, nova, confirmacao);
        if (erro.isEmpty())
            erro = AlteraSenhaSistema(usuario, nova);
    } catch (const Exception& e) {
        erro = e.Message();
    }
    if (!erro.isEmpty()) {
        MostraMensagem(erro, QStringLiteral("Erro"), 0);
        return;
    }
    if (m_comMotivo) {
        ResultadoTrocaObrigatoria = true;
        SenhaBanco = nova;
        accept();
        return;
    }
    if (ExisteUsuarioBanco(usuario))
        MostraMensagem(QStringLiteral("Senha alterada com sucesso!"), QStringLiteral("Atenção"), 1);
    else
        MostraMensagem(QStringLiteral("Apenas a senha do sistema foi alterada!\r\nPara criar um usuário de banco é preciso "
                                      "alterar a senha através do cadastro de usuários"),
                       QStringLiteral("Aviso"), 2);
    SenhaBanco = nova;
    if (cb_Usuario->isEnabled()) {
        ed_SenhaAntiga->clear();
        ed_NovaSenha->clear();
        ed_ConfirmaSenha->clear();
        focusNextChild();
    } else {
        accept();
    }
}

void TfrmAlterarSenha::bt_CancelaClick()
{
    if (m_comMotivo)
        ResultadoTrocaObrigatoria = false;
    reject();
}

void TfrmAlterarSenha::done(int r)
{
    // Only the login's use decides whether the session goes on; a change made from the menu
    // leaves the session as it is.
    if (m_usoLogin)
        LoginConcluido = ResultadoTrocaObrigatoria;
    QDialog::done(r);
}

void TfrmAlterarSenha::VerificaCapsLock()
{
    bool ativo = false;
    if (CapsLockAtivo)
        ativo = CapsLockAtivo();
    lbCapsLock->setVisible(ativo);
}

void TfrmAlterarSenha::keyPressEvent(QKeyEvent* e)
{
    VerificaCapsLock();
    if (e->key() == Qt::Key_Escape) {
        bt_CancelaClick();
        return;
    }
    if (e->key() == Qt::Key_F12) {
        if (bt_Ok->isEnabled())
            bt_OkClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmAlterarSenha::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    VerificaCapsLock();
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_F12)
        return false; // the window's keys
    if (o == ed_SenhaAntiga || o == ed_NovaSenha) {
        if (enter) {
            focusNextChild();
            return true;
        }
        const QString t = k->text();
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || t.isEmpty())
            return false;
        const QChar c = t.at(0);
        const bool aceito = c.unicode() < 128 && c.isLetterOrNumber();
        return !aceito;
    }
    if (o == cb_Usuario && enter) {
        focusNextChild();
        return true;
    }
    if (o == ed_ConfirmaSenha && enter) {
        if (!cb_Usuario->currentText().trimmed().isEmpty() && !ed_SenhaAntiga->text().isEmpty()
            && !ed_NovaSenha->text().isEmpty() && !ed_ConfirmaSenha->text().isEmpty())
            bt_OkClick();
        else
            focusNextChild();
        return true;
    }
    return false;
}
