#include "ZVFckaut.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUUpSQL.h"
#include "ZVUUsuarios.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TfrmAutoriza* frmAutoriza = nullptr;

TfrmAutoriza* CriaFrmAutoriza()
{
    if (!frmAutoriza)
        frmAutoriza = new TfrmAutoriza();
    return frmAutoriza;
}

static TRegistraCriacaoInicial s_registro(200, "frmAutoriza", [](QObject*) -> QObject* { return CriaFrmAutoriza(); });

// Features ask for an authorisation through AutorizaPermissao; this dialog answers it.
static const bool s_autorizador = [] {
    DefineAutorizador([](QString& filial, QString& codigo, int permissao, bool supervisor) {
        return CriaFrmAutoriza()->Autoriza(filial, codigo, permissao, supervisor);
    });
    DefineAutorizadorPermissoes([](QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor) {
        return CriaFrmAutoriza()->AutorizaPermissoes(filial, codigo, permissoes, permissao, supervisor);
    });
    DefineSolicitaCredenciais([](QString& filial, QString& codigo, QString& permissoes, bool supervisor) {
        return CriaFrmAutoriza()->SolicitaCredenciais(filial, codigo, permissoes, supervisor);
    });
    DefineListaAutorizacoes([](bool reabre) {
        TfrmAutoriza* f = CriaFrmAutoriza();
        if (reabre)
            f->AbreListaAutorizacoes();
        return f->qr_Aut;
    });
    return true;
}();

TfrmAutoriza::TfrmAutoriza(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAutoriza"));
    setWindowTitle(QStringLiteral("Autorização"));
    auto* layout = new QVBoxLayout(this);

    pnl_Grid = new QWidget(this);
    auto* lg = new QVBoxLayout(pnl_Grid);
    lg->setContentsMargins(0, 0, 0, 0);
    gd_Aut = new QTableView(pnl_Grid);
    gd_Aut->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_Aut->horizontalHeader()->setStretchLastSection(true);
    lg->addWidget(gd_Aut);
    layout->addWidget(pnl_Grid);

    auto* grupo = new QGroupBox(QStringLiteral("Zelvar"), this);
    auto* gl = new QGridLayout(grupo);
    Label1 = new QLabel(QStringLiteral("Supervisor"), grupo);
    Label2 = new QLabel(QStringLiteral("Senha Sistema"), grupo);
    edNome = new QLineEdit(grupo);
    edSenha = new QLineEdit(grupo);
    edSenha->setEchoMode(QLineEdit::Password);
    const QString dica = QStringLiteral("QLineEdit { background-color: #ffffe1; }");
    edNome->setStyleSheet(dica);
    edSenha->setStyleSheet(dica);
    gl->addWidget(Label1, 0, 0);
    gl->addWidget(edNome, 0, 1);
    gl->addWidget(Label2, 1, 0);
    gl->addWidget(edSenha, 1, 1);
    layout->addWidget(grupo);

    auto* botoes = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("O&K"), this);
    btnOk->setToolTip(QStringLiteral("Checar nome do supervisor e senha para prosseguir"));
    btnSai = new QPushButton(QStringLiteral("Sair"), this);
    btnSai->setToolTip(QStringLiteral("Sair"));
    btnOk->setAutoDefault(false);
    btnSai->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnSai);
    botoes->addStretch();
    layout->addLayout(botoes);

    // Upper case as typed.
    connect(edNome, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int c = edNome->cursorPosition();
        edNome->setText(t.toUpper());
        edNome->setCursorPosition(c);
    });
    connect(edNome, &QLineEdit::editingFinished, this, &TfrmAutoriza::edNomeExit);
    connect(btnOk, &QPushButton::clicked, this, &TfrmAutoriza::btnOkClick);
    connect(btnSai, &QPushButton::clicked, this, &QDialog::reject);

    qr_Aut = new TZQuery(nullptr, this);
    qr_Aut->Name = QStringLiteral("qr_Aut");
    qr_Aut->CachedUpdates = true;
    qr_Aut->SQL().Add(QStringLiteral("SELECT CODFIL, TIPAUT, FILUSU, CODUSU, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM,"));
    qr_Aut->SQL().Add(QStringLiteral("       COMPLE, FILCOM, SEQCOM, SEQUEN, 'VQ' AS MODULO, AGORA() AS DATOPE, CAST(RPAD(' ', 100) AS VARCHAR(100)) AS MSGERR"));
    qr_Aut->SQL().Add(QStringLiteral("  FROM ZV_AUT"));
    qr_Aut->SQL().Add(QStringLiteral(" WHERE SEQUEN IS NULL"));
    up_Aut = new TZELVARUpdateSQL(this);
    const QString colunas = QStringLiteral("CODFIL, TIPAUT, FILUSU, CODUSU, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM, COMPLE, FILCOM, SEQCOM, MODULO, DATOPE");
    QStringList params;
    for (const QString& c : colunas.split(QStringLiteral(", ")))
        params << QLatin1Char(':') + c;
    up_Aut->InsertSQL().Assign({QStringLiteral("insert into ZV_AUT (") + colunas + QLatin1Char(')'),
                                QStringLiteral("values (") + params.join(QStringLiteral(", ")) + QLatin1Char(')')});
    QStringList sets;
    for (const QString& c : colunas.split(QStringLiteral(", ")))
        sets << c + QStringLiteral(" = :") + c;
    up_Aut->ModifySQL().Assign({QStringLiteral("update ZV_AUT set ") + sets.join(QStringLiteral(", ")),
                                QStringLiteral(" where CODFIL = :OLD_CODFIL and SEQUEN = :OLD_SEQUEN")});
    qr_Aut->SetUpdateObject(up_Aut);
}

TfrmAutoriza::~TfrmAutoriza()
{
    if (frmAutoriza == this)
        frmAutoriza = nullptr;
}

void TfrmAutoriza::AbreListaAutorizacoes()
{
    if (!qr_Aut->Connection())
        qr_Aut->SetConnection(ConexaoPadrao());
    qr_Aut->Close();
    qr_Aut->Open();
    for (int i = 0; i < qr_Aut->FieldCount(); ++i)
        qr_Aut->Fields(i).Visible = qr_Aut->Fields(i).FieldName().compare(QLatin1String("MSGERR"), Qt::CaseInsensitive) == 0;
    qr_Aut->FieldByName(QStringLiteral("MSGERR")).DisplayLabel = QStringLiteral("Mensagem");
    auto* m = new TZDataSetModel(qr_Aut, gd_Aut);
    gd_Aut->setModel(m);
}

void TfrmAutoriza::showEvent(QShowEvent* e)
{
    edNome->clear();
    edSenha->clear();
    m_filial.clear();
    m_codigo.clear();
    m_permissoes.clear();
    const bool grade = qr_Aut->Active() && qr_Aut->RecordCount() > 0;
    pnl_Grid->setVisible(grade);
    setFixedSize(grade ? QSize(410, 261) : QSize(270, 158));
    if (screen())
        move(screen()->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
    edNome->setFocus();
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] { AoMostrar(*this); });
}

void TfrmAutoriza::edNomeExit()
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    const QString t = edNome->text();
    if (!t.isEmpty() && digitos.match(t).hasMatch())
        edNome->setText(PreencheEsquerda(t, QLatin1Char('0'), 10));
}

void TfrmAutoriza::btnOkClick()
{
    edNomeExit();
    if (edNome->text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o supervisor!"), QStringLiteral("Mensagem"), 1);
        edNome->setFocus();
        return;
    }
    if (edSenha->text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a senha!"), QStringLiteral("Mensagem"), 1);
        edSenha->setFocus();
        return;
    }
    QString filial, codigo, permissoes;
    if (AutenticaUsuario(edNome->text().trimmed().toUpper(), edSenha->text(), filial, codigo, permissoes)) {
        m_filial = filial;
        m_codigo = codigo;
        m_permissoes = permissoes;
        accept();
        return;
    }
    MostraMensagem(QStringLiteral("Supervisor ou senha não conferem!"), QStringLiteral("Mensagem"), 1);
    edSenha->setFocus();
}

void TfrmAutoriza::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        btnOkClick();
        return;
    }
    QDialog::keyPressEvent(e); // Esc cancels
}

int TfrmAutoriza::Mostra(bool supervisor)
{
    Label1->setText(supervisor ? QStringLiteral("Supervisor") : QStringLiteral("Usuário"));
    return exec();
}

int TfrmAutoriza::SolicitaCredenciais(QString& filial, QString& codigo, QString& permissoes, bool supervisor)
{
    if (Mostra(supervisor) != QDialog::Accepted)
        return autCancelado;
    filial = m_filial;
    codigo = m_codigo;
    permissoes = m_permissoes;
    return autAutorizado;
}

int TfrmAutoriza::AutorizaPermissoes(QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor)
{
    if (Mostra(supervisor) != QDialog::Accepted)
        return autCancelado;
    filial = m_filial;
    codigo = m_codigo;
    permissoes = m_permissoes;
    const QString nome = edNome->text().trimmed().toUpper();
    QString dono;
    ObtemDonoEsquema(true, dono);
    if (nome == dono.toUpper())
        return autAutorizado;
    if (permissao >= 1 && permissao <= permissoes.size() && permissoes[permissao - 1] == QLatin1Char('S'))
        return autAutorizado;
    // The owner typed by his external code.
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT APEUSU FROM ZV_USU WHERE CODEXT = :CODEXT"));
    q.ParamByName(QStringLiteral("CODEXT")).SetValue(nome);
    q.Open();
    if (!q.IsEmpty() && q.FieldByName(QStringLiteral("APEUSU")).AsString().toUpper() == dono.toUpper())
        return autAutorizado;
    MostraMensagem(QStringLiteral("Você não possui privilégios suficientes para esta operação.\r\nPermissão: ")
                       + PreencheEsquerda(QString::number(permissao), QLatin1Char('0'), 3),
                   QStringLiteral("Aviso"), 1);
    return autRecusado;
}

int TfrmAutoriza::Autoriza(QString& filial, QString& codigo, int permissao, bool supervisor)
{
    QString descartada;
    return AutorizaPermissoes(filial, codigo, descartada, permissao, supervisor);
}
