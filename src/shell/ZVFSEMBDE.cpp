#include "ZVFSEMBDE.h"
#include "ZVUTransacao.h"
#include "ZVDDB.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUServicosLogin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConexaoSemBde* frmConexaoSemBde = nullptr;

TfrmConexaoSemBde::TfrmConexaoSemBde(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmConexaoSemBde"));
    setWindowTitle(QStringLiteral("Dados de Conexão"));
    auto* grupo = new QGroupBox(QStringLiteral("| Dados para Conexão |"), this);
    auto* grade = new QGridLayout(grupo);
    lb_servidor = new QLabel(QStringLiteral("Servidor:"), grupo);
    lb_database = new QLabel(QStringLiteral("Database:"), grupo);
    edServidor = new QLineEdit(grupo);
    edServidor->setObjectName(QStringLiteral("edServidor"));
    edDataBase = new QLineEdit(grupo);
    edDataBase->setObjectName(QStringLiteral("edDataBase"));
    grade->addWidget(lb_servidor, 0, 0);
    grade->addWidget(edServidor, 0, 1);
    grade->addWidget(lb_database, 1, 0);
    grade->addWidget(edDataBase, 1, 1);
    btn_Ok = new QPushButton(QStringLiteral("O&K"), this);
    btn_Ok->setObjectName(QStringLiteral("btn_Ok"));
    btn_Ok->setToolTip(QStringLiteral("Validar campos preenchidos"));
    btn_Sair = new QPushButton(QStringLiteral("&Sair"), this);
    btn_Sair->setObjectName(QStringLiteral("btn_Sair"));
    btn_Sair->setToolTip(QStringLiteral("Abandona Zelvar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btn_Ok);
    botoes->addWidget(btn_Sair);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(grupo);
    raiz->addLayout(botoes);
    connect(btn_Ok, &QPushButton::clicked, this, &TfrmConexaoSemBde::btn_OkClick);
    connect(btn_Sair, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmConexaoSemBde::~TfrmConexaoSemBde()
{
    if (frmConexaoSemBde == this)
        frmConexaoSemBde = nullptr;
}

void TfrmConexaoSemBde::btn_OkClick()
{
    if (edServidor->text().isEmpty() || edDataBase->text().isEmpty()) {
        MostraMensagem(QStringLiteral("Preencher os campos vazios"), QStringLiteral("Aviso"), 1);
        return;
    }
    QString erro;
    TestaConexao(edServidor->text(), edDataBase->text(), m_usuario, m_senha, m_tipo, erro);
    if (!erro.isEmpty()) {
        MostraMensagem(QStringLiteral("Erro ao realizar conexão sem BDE.\r\n") + erro, windowTitle(), 2);
        return;
    }
    accept();
}

void TfrmConexaoSemBde::TestaConexao(const QString& Servidor, const QString& Base, const QString& Usuario,
                                     const QString& Senha, uint8_t TipoBanco, QString& Erro)
{
    Erro.clear();
    try {
        CriaDmGeral()->ConectaBanco(TipoBanco == 1 ? 1 : 0, Servidor, Base, Usuario, Senha);
    } catch (const Exception& e) {
        Erro = e.Message();
        GravaLogErro(QStringLiteral("Erro ao realizar conexão sem BDE.\r\n") + e.Message(), windowTitle(),
                     QStringLiteral("ConectaSemBDE:"));
        return;
    }
    if (!VerificaAcesso)
        return;
    try {
        // The access row the login has just written for the main database's session, seen
        // through both connections: the same signature means the same database.
        TZQuery bde(DBGeral);
        bde.SQL().Add(QStringLiteral("SELECT CODUID, SESSION_ID, ASSINA FROM ZV_UID"));
        bde.SQL().Add(QStringLiteral(" WHERE SESSION_ID = USERENV('SESSIONID') AND TERMIN = 'F'"));
        bde.Open();
        TZQuery uni(dmGeral->Db);
        uni.SQL().Add(QStringLiteral("SELECT ASSINA FROM ZV_UID"));
        uni.SQL().Add(QStringLiteral(" WHERE TERMIN = 'F' AND CODUID = :CODUID AND SESSION_ID = :SESSION_ID"));
        uni.ParamByName(QStringLiteral("CODUID")).SetValue(bde.IsEmpty() ? QVariant() : bde.FieldByName(QStringLiteral("CODUID")).Value());
        uni.ParamByName(QStringLiteral("SESSION_ID"))
            .SetValue(bde.IsEmpty() ? QVariant() : bde.FieldByName(QStringLiteral("SESSION_ID")).Value());
        uni.Open();
        const QString a = bde.IsEmpty() ? QString() : bde.FieldByName(QStringLiteral("ASSINA")).AsString();
        const QString b = uni.IsEmpty() ? QString() : uni.FieldByName(QStringLiteral("ASSINA")).AsString();
        if (a != b || bde.IsEmpty() != uni.IsEmpty())
            Erro = QStringLiteral("Conexão informada aponta para outra base de dados.");
    } catch (const Exception& e) {
        Erro = e.Message();
        GravaLogErro(QStringLiteral("Erro ao validar integridade entre conexão Via BDE com Sem BDE\r\n") + e.Message(),
                     windowTitle(), QStringLiteral("Conecta:"));
    }
}

bool TfrmConexaoSemBde::ConectaSemBDE(QString& Servidor, QString& Base, uint8_t TipoBanco, const QString& Usuario,
                                      const QString& Senha, QString CodFil)
{
    m_tipo = TipoBanco;
    m_usuario = Usuario;
    m_senha = Senha;
    bool resultado = false, gravar = false, mostrarTela = false;
    lb_database->setText(TipoBanco == 0 ? QStringLiteral("SID") : QStringLiteral("Database:"));

    if (CodFil.trimmed().isEmpty())
        CodFil = DBGeral->ExecSQLScalar(QStringLiteral("SELECT CODLOJ FROM ZV_IDF")).toString();

    TZQuery fun(DBGeral);
    fun.SQL().Add(QStringLiteral("SELECT COUNT(*) AS EXISTE FROM ZV_FUN WHERE NOMFUN = 'SEM_BDE'"));
    fun.Open();
    if (fun.FieldByName(QStringLiteral("EXISTE")).AsInteger() == 0) {
        GravaLogErro(QStringLiteral("Não existe no banco a funcionalidade SEM_BDE."), windowTitle(), QStringLiteral("ConectaSemBDE:"));
        throw Exception(QStringLiteral("Não existe no banco a funcionalidade SEM_BDE"));
    }

    TZQuery fil(DBGeral);
    fil.SQL().Add(QStringLiteral("SELECT SERVID, DATBAS FROM TD_FIL WHERE CODFIL = :CODFIL"));
    fil.ParamByName(QStringLiteral("CODFIL")).SetAsString(CodFil);
    fil.Open();
    const QString servid = fil.IsEmpty() ? QString() : fil.FieldByName(QStringLiteral("SERVID")).AsString();
    const QString datbas = fil.IsEmpty() ? QString() : fil.FieldByName(QStringLiteral("DATBAS")).AsString();
    if (!servid.isEmpty())
        Servidor = servid;
    else
        gravar = true;
    if (!datbas.isEmpty())
        Base = datbas;
    else
        gravar = true;

    QString erro;
    if (!Servidor.isEmpty() || !Base.isEmpty()) {
        TestaConexao(Servidor, Base, Usuario, Senha, TipoBanco, erro);
        if (erro.isEmpty())
            resultado = true;
        else
            gravar = mostrarTela = true;
    } else {
        gravar = mostrarTela = true;
    }

    if (TipoBanco == 1 && mostrarTela) {
        try {
            TParametrosConexao p;
            GetConnDatabase(DBGeral, p);
            Servidor = p.Servidor;
            Base = p.Banco;
            TestaConexao(Servidor, Base, Usuario, Senha, TipoBanco, erro);
            if (erro.isEmpty()) {
                resultado = true;
                mostrarTela = false;
            }
        } catch (const Exception&) {
        }
    }

    if (mostrarTela) {
        edServidor->setText(Servidor);
        edDataBase->setText(Base);
        if (exec() != QDialog::Accepted)
            return false;
        Servidor = edServidor->text();
        Base = edDataBase->text();
        resultado = true;
    }

    // The access over this connection.
    TZConnection* db = dmGeral->Db;
    try {
        RegistraAcessoEmTransacao(db);
    } catch (const Exception& e) {
        if (e.ClassName() == QLatin1String("EDLLError"))
            MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
        else
            MostraMensagem(QStringLiteral("Falha ao carregar dados para a tabela de identificação.\r\n") + e.Message(),
                           QStringLiteral("Erro"), 0);
    }

    if (gravar) {
        try {
            TTransacaoEscopo transacao(DBGeral);
            TZQuery up(DBGeral);
            up.SQL().Add(QStringLiteral("UPDATE TD_FIL SET SERVID = :SERVID, DATBAS = :DATBAS WHERE CODFIL = :CODFIL"));
            up.ParamByName(QStringLiteral("SERVID")).SetAsString(Servidor);
            up.ParamByName(QStringLiteral("DATBAS")).SetAsString(Base);
            up.ParamByName(QStringLiteral("CODFIL")).SetAsString(CodFil);
            up.ExecSQL();
            transacao.Commit();
            resultado = true;
        } catch (const Exception& e) {
            const QString msg = QStringLiteral("Erro ao gravar dados de conexão sem BDE na tabela de identificação do sistema [TD_FIL].\r\n")
                + e.Message();
            GravaLogErro(msg, windowTitle(), QStringLiteral("ConectaSemBDE:"));
            throw Exception(msg);
        }
    }
    return resultado;
}
