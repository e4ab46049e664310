#include "ZVFSENHA.h"
#include "ZVFSEMBDE.h"
#include "ZVUAliasBanco.h"
#include "ZVUCRMD5.h"
#include "ZVDDOMIN.h"
#include "ZVFDUMMY.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFormat.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUServicosLogin.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUSenhas.h"
#include "ZVUSessaoPrincipal.h"
#include "ZVUTelaControles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmSenha* frmSenha = nullptr;

static const QString Sujeira = QStringLiteral("##SUJEIRA##");

static QStringList& Parametros()
{
    static QStringList p;
    return p;
}

void TfrmSenha::DefineParametros(const QStringList& parametros) { Parametros() = parametros; }

static void MaiusculasAoDigitar(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        const QString m = t.toUpper();
        if (m != t) {
            const int pos = e->cursorPosition();
            e->setText(m);
            e->setCursorPosition(pos);
        }
    });
}

TfrmSenha::TfrmSenha(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSenha"));
    setWindowTitle(QStringLiteral("Inicialização"));

    rgTipoBanco = new QGroupBox(QStringLiteral("Tipo Banco"), this);
    rgTipoBanco->setObjectName(QStringLiteral("rgTipoBanco"));
    rbOracle = new QRadioButton(QStringLiteral("Oracle"), rgTipoBanco);
    rbPostgreSQL = new QRadioButton(QStringLiteral("PostgreSQL"), rgTipoBanco);
    auto* lt = new QHBoxLayout(rgTipoBanco);
    lt->addWidget(rbOracle);
    lt->addWidget(rbPostgreSQL);

    auto* grupoBanco = new QGroupBox(QStringLiteral("Banco de dados"), this);
    auto* gb = new QGridLayout(grupoBanco);
    edtUsuario = new QLineEdit(grupoBanco);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    MaiusculasAoDigitar(edtUsuario);
    edtSenha = new QLineEdit(grupoBanco);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtServidor = new QLineEdit(grupoBanco);
    edtServidor->setObjectName(QStringLiteral("edtServidor"));
    MaiusculasAoDigitar(edtServidor);
    cbAlias = new QComboBox(grupoBanco);
    cbAlias->setObjectName(QStringLiteral("cbAlias"));
    cbAlias->setEditable(true);
    cbAlias->setToolTip(QStringLiteral("Conexão da máquina, ou servidor[:porta]/banco"));
    gb->addWidget(new QLabel(QStringLiteral("Usuário"), grupoBanco), 0, 0);
    gb->addWidget(edtUsuario, 0, 1);
    gb->addWidget(new QLabel(QStringLiteral("Senha"), grupoBanco), 1, 0);
    gb->addWidget(edtSenha, 1, 1);
    gb->addWidget(new QLabel(QStringLiteral("Servidor"), grupoBanco), 2, 0);
    gb->addWidget(edtServidor, 2, 1);
    gb->addWidget(cbAlias, 2, 1);

    auto* grupoZelvar = new QGroupBox(QStringLiteral("Zelvar"), this);
    auto* gz = new QGridLayout(grupoZelvar);
    LabelZelvar = new QLabel(QStringLiteral("Senha"), grupoZelvar);
    edtZelvar = new QLineEdit(grupoZelvar);
    edtZelvar->setObjectName(QStringLiteral("edtZelvar"));
    edtZelvar->setEchoMode(QLineEdit::Password);
    EditFilial = new QComboBox(grupoZelvar);
    EditFilial->setObjectName(QStringLiteral("EditFilial"));
    EditFilial->setEditable(true);
    EditFilial->setInsertPolicy(QComboBox::NoInsert);
    gz->addWidget(LabelZelvar, 0, 0);
    gz->addWidget(edtZelvar, 0, 1);
    gz->addWidget(new QLabel(QStringLiteral("Filial"), grupoZelvar), 1, 0);
    gz->addWidget(EditFilial, 1, 1);

    btnOK = new QPushButton(QStringLiteral("O&K"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnSai = new QPushButton(QStringLiteral("&Sair"), this);
    btnSai->setObjectName(QStringLiteral("btnSai"));
    // Like speed buttons, they do not take the focus (the branch field's exit would run OK twice).
    btnOK->setFocusPolicy(Qt::NoFocus);
    btnSai->setFocusPolicy(Qt::NoFocus);
    btnOK->setAutoDefault(false);
    btnSai->setAutoDefault(false);
    CarregaGlyphBotao(btnOK, 50, 16);
    CarregaGlyphBotao(btnSai, 71, 16);
    if (btnOK->icon().isNull())
        btnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    if (btnSai->icon().isNull())
        btnSai->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnSai);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(rgTipoBanco);
    raiz->addWidget(grupoBanco);
    raiz->addWidget(grupoZelvar);
    raiz->addLayout(botoes);
    setMinimumWidth(380);

    Usuario = new TZQuery(nullptr, this);
    Filial = new TZQuery(nullptr, this);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSenha::btnOKClick);
    connect(btnSai, &QPushButton::clicked, this, &TfrmSenha::btnSaiClick);
    connect(rbOracle, &QRadioButton::toggled, this, [this] { rgTipoBancoClick(); });
    edtSenha->installEventFilter(this);
    edtServidor->installEventFilter(this);
    cbAlias->installEventFilter(this);
    EditFilial->installEventFilter(this);
    if (EditFilial->lineEdit())
        EditFilial->lineEdit()->installEventFilter(this);

    FormCreate();
}

TfrmSenha::~TfrmSenha()
{
    if (frmSenha == this)
        frmSenha = nullptr;
}

int TfrmSenha::rgTipoBancoItemIndex() const
{
    if (rbOracle->isChecked())
        return 0;
    if (rbPostgreSQL->isChecked())
        return 1;
    return -1;
}

void TfrmSenha::SetrgTipoBancoItemIndex(int i)
{
    (i == 0 ? rbOracle : rbPostgreSQL)->setChecked(true);
    rgTipoBancoClick();
}

void TfrmSenha::FormCreate()
{
    m_titulo = TituloSistema;
    TIniFile ini(ObtemArquivoIni());
    if (!ini.ValueExists(QStringLiteral("GERAL"), QStringLiteral("ZelvarAlias"))) {
        const QList<TAliasBanco> aliases = ListaAliasesBanco();
        for (int i = 0; i < aliases.size(); ++i) {
            if (aliases[i].driver.left(10) == QLatin1String("PostgreSQL"))
                ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("AliasBDE") + QString::number(i), aliases[i].nome);
            if (aliases[i].nome.toUpper() == QLatin1String("ZELVAR"))
                ini.WriteBool(QStringLiteral("GERAL"), QStringLiteral("ZelvarAlias"), true);
        }
    }
    cbAlias->clear();
    for (const QString& l : ini.ReadSectionValues(QStringLiteral("GERAL")))
        if (l.contains(QStringLiteral("AliasBDE")))
            cbAlias->addItem(ValorLinhaIni(l));
    const bool temOracle = ini.ReadBool(QStringLiteral("GERAL"), QStringLiteral("ZelvarAlias"), false);
    bool temPostgres = false;
    for (int i = 0; i < cbAlias->count(); ++i)
        temPostgres = temPostgres || cbAlias->itemText(i).toUpper() == QLatin1String("ZELVAR_POSTGRESQL");
    rgTipoBanco->setVisible(temOracle && temPostgres);
    SetrgTipoBancoItemIndex(temOracle ? 0 : 1);
    cbAlias->setEditText(QStringLiteral("ZELVAR_POSTGRESQL"));
    PreparaDiretorioBde();
}

void TfrmSenha::rgTipoBancoClick()
{
    const bool oracle = rbOracle->isChecked();
    edtServidor->setVisible(oracle);
    cbAlias->setVisible(!oracle);
}

void TfrmSenha::FormShow()
{
    TIniFile ini(ObtemArquivoIni());
    const QString tipo = ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("ULTIMO_TIPO_BANCO"), QString());
    const QString usuario = ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("ULTIMO_USUARIO"), QString());
    const QString servidor = ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("ULTIMO_SERVIDOR"), QString());
    if (tipo == QLatin1String("0")) {
        SetrgTipoBancoItemIndex(0);
        edtServidor->setText(servidor);
        edtUsuario->setText(usuario);
        cbAlias->setEditText(QString());
    } else if (tipo == QLatin1String("1")) {
        SetrgTipoBancoItemIndex(1);
        cbAlias->setEditText(servidor);
        edtUsuario->setText(usuario);
        edtServidor->clear();
    }
}

void TfrmSenha::RevelaFilial(bool sim)
{
    m_filialRevelada = sim;
    EditFilial->setStyleSheet(sim ? QString() : QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
}

void TfrmSenha::FormActivate()
{
    edtSenha->clear();
    edtZelvar->clear();
    EditFilial->clear();
    EditFilial->setEditText(QString());
    RevelaFilial(false);
    EditFilial->setCurrentIndex(-1);
    UltimaSenhaBanco = UltimoUsuario = UltimoServidor = UltimaSenhaSistema = Sujeira;
    m_concluido = false;
    BuscaParametros();
}

void TfrmSenha::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
    // Activation runs once the dialog is up (a command-line login then runs inside the dialog's loop).
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            FormActivate();
    });
}

void TfrmSenha::BuscaParametros()
{
    // The command line serves the program's first login only: a login shown again (a forced
    // password change cancelled, a change of user) waits for the person.
    const QStringList p = Parametros();
    Parametros().clear();
    auto valor = [&p](int i) { return i < p.size() ? p[i] : QString(); };
    QLineEdit* edits[] = {edtUsuario, edtServidor, edtSenha, edtZelvar};
    for (int i = 0; i < 4; ++i)
        if (!valor(i).trimmed().isEmpty())
            edits[i]->setText(valor(i));
    if (!valor(4).trimmed().isEmpty())
        EditFilial->setEditText(valor(4));
    m_loginAutomatico = true;
    for (int i = 0; i < 5; ++i)
        m_loginAutomatico = m_loginAutomatico && !valor(i).trimmed().isEmpty();

    if (edtServidor->text().trimmed().isEmpty() && edtServidor->isEnabled() && edtServidor->isVisible())
        edtServidor->setFocus();
    else if (edtUsuario->text().trimmed().isEmpty())
        edtUsuario->setFocus();
    else if (edtSenha->text().trimmed().isEmpty())
        edtSenha->setFocus();
    else if (edtZelvar->text().trimmed().isEmpty())
        edtZelvar->setFocus();
    else
        EditFilial->setFocus();

    if (m_loginAutomatico) {
        btnOKClick();
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    }
}

void TfrmSenha::done(int r)
{
    // Closed by the window's own close button: left like Sair, so that a login of an earlier
    // session (change of user) does not count for this one.
    if (r != QDialog::Accepted && !m_concluido)
        LoginConcluido = false;
    QDialog::done(r);
}

void TfrmSenha::btnSaiClick()
{
    LoginConcluido = false;
    reject();
}

void TfrmSenha::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        btnSaiClick();
        return;
    }
    if (e->key() == Qt::Key_F12) {
        btnOKClick();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmSenha::FilialEnterOuSaida(bool enter)
{
    const bool pronto = !edtUsuario->text().isEmpty() && !edtSenha->text().isEmpty()
        && (!edtZelvar->text().isEmpty() || edtUsuario->text().trimmed().toUpper() == QLatin1String("ZELVAR"));
    if (pronto)
        btnOKClick();
    else if (enter)
        focusNextChild();
}

bool TfrmSenha::eventFilter(QObject* o, QEvent* e)
{
    const bool filial = o == EditFilial || o == EditFilial->lineEdit();
    if (e->type() == QEvent::FocusOut) {
        if (o == edtSenha && edtZelvar->text().isEmpty())
            edtZelvar->setText(edtSenha->text());
        // Leaving the branch field for another field of the dialog confirms.
        if (filial && isVisible() && !m_executando) {
            QWidget* novo = QApplication::focusWidget();
            if (novo && novo != EditFilial && novo != EditFilial->lineEdit() && isAncestorOf(novo))
                FilialEnterOuSaida(false);
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (filial) {
                FilialEnterOuSaida(true);
                return true;
            }
            if (o == edtServidor || o == cbAlias) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

bool TfrmSenha::Para(QWidget* controle)
{
    if (controle && controle->isVisible() && controle->isEnabled())
        controle->setFocus();
    return false;
}

QString TfrmSenha::ValorFilial(int indice) const
{
    return indice < 0 ? QString() : EditFilial->itemData(indice).toString();
}

QString TfrmSenha::TextoFilial() const { return EditFilial->currentText(); }

// Branches of the branch list (domain 31: "code (name)", value the code), optionally one code.
int TfrmSenha::PreencheFiliais(const QString& filtroCodigo, bool comFiltro)
{
    if (comFiltro)
        PreencheComboDominioFiltro(EditFilial, 31, QStringLiteral("CODFIL = :CODFIL"), {{QStringLiteral("CODFIL"), filtroCodigo}});
    else
        PreencheComboDominio(EditFilial, 31);
    EditFilial->setCurrentIndex(-1);
    return EditFilial->count();
}

bool TfrmSenha::ConectaGeral(const QString& usuario, const QString& senha)
{
    TZConnection* db = CriaDBGeral();
    db->Disconnect();
    const bool oracle = TipoBancoSessao == 0;
    const TAliasBanco alias = ResolveAliasBanco(AliasBanco);
    db->ProviderName = oracle ? QStringLiteral("Oracle") : QStringLiteral("PostgreSQL");
    db->Port = 5432;
    db->Server = alias.servidor;
    db->Database = alias.banco;
    db->SetSpecificOption(QStringLiteral("PostgreSQL.Charset"), QStringLiteral("LATIN1"));
    db->Username = usuario;
    db->Password = senha;
    if (!edtServidor->text().isEmpty()) {
        db->Server = edtServidor->text();
        ServidorBDE = edtServidor->text();
    }
    try {
        db->Connect();
    } catch (const Exception& e) {
        const QString m = e.Message();
        const QString t = QStringLiteral("Atenção");
        if (m.contains(QStringLiteral("ORA-06413"))) {
            MostraMensagem(QStringLiteral("Conexão não aberta. Conexão cancelada.\r\nUma das causas deste problema é a existência de caracteres\r\n"
                                          "especiais no caminho (path) deste programa. Para tentar corrigir\r\nelimine do caminho todos os "
                                          "caracteres que não são letras e números\r\nSe o problema persistir contate o seu revendedor."),
                           t, 1);
        } else if (m.contains(QStringLiteral("ORA-01017")) || m.toLower().contains(QStringLiteral("unknown user name or password"))
                   || m.contains(QStringLiteral("password authentication failed"))
                   || (m.contains(QStringLiteral("role \"")) && m.contains(QStringLiteral("does not exist")))) {
            MostraMensagem(QStringLiteral("Usuário ou senha inválida. Conexão cancelada!"), t, 1);
            edtUsuario->setFocus();
        } else if (m.contains(QStringLiteral("ORA-12154"))) {
            MostraMensagem(QStringLiteral("Servidor não encontrado. Conexão cancelada!"), t, 1);
        } else {
            MostraMensagem(QStringLiteral("Não foi possível conectar ao banco de dados!\r\n\r\nErro: \r\n") + m, t, 1);
        }
    }
    return db->Connected();
}

void TfrmSenha::btnOKClick()
{
    if (m_executando)
        return;
    m_executando = true;
    btnOK->setEnabled(false);
    try {
        ExecutaOK();
    } catch (const Exception& e) {
        // What no step catches ends the attempt with the error box, the dialog stays open.
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    btnOK->setEnabled(true);
    m_executando = false;
}

void TfrmSenha::ExecutaOK()
{
    EstadoLogin estado;
    if (!ConfereCamposLogin(estado))
        return;
    if (!estado.mesmasCredenciais) {
        if (!ConectaSessao(estado) || !ConfereVersaoBase() || !ConfereUsuarioDBA(estado))
            return;
        AtivaRastreioSql();
        if (!AbreTabelasControle(estado) || !ConfereAcessoUsuario(estado) || !ConfereSenhaSistema(estado) || !EscolheFilial(estado))
            return;
    }
    // Step 24 on: the branch and the session.
    if (!DefinePermissoesUsuario(estado))
        return;
    GuardaDadosSessao(estado);
    MontaLegendaFilial();
    LoginConcluido = true;
    ApagaTemporariosUsuario();
    PreparaCabecalhoRelatorio(estado);
    ConcluiLogin(estado);
}

// The fields that must be filled, and whether the credentials are those of the last OK.
bool TfrmSenha::ConfereCamposLogin(EstadoLogin& estado)
{
    bool& primeiraPassagem = estado.primeiraPassagem;
    QString& usuario = estado.usuario;
    QString& usuarioMaiusc = estado.usuarioMaiusc;
    QWidget* ativo = focusWidget();
    if (ativo)
        ativo->clearFocus();
    primeiraPassagem = !FilialRevelada();

    if (edtUsuario->text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o usuário!"), QStringLiteral("Aviso"), 1);
        return Para(edtUsuario);
    }
    if (edtSenha->text().isEmpty())
        return Para(edtSenha);
    if (edtZelvar->text().isEmpty())
        return Para(edtZelvar);

    SessaoRegistrada = true;
    usuario = edtUsuario->text();
    usuarioMaiusc = usuario.trimmed().toUpper();
    estado.mesmasCredenciais = edtSenha->text() == UltimaSenhaBanco && usuario == UltimoUsuario
        && edtServidor->text() == UltimoServidor && edtZelvar->text() == UltimaSenhaSistema;
    return true;
}

// The database kind, the session's connection, its access record and its second connection.
bool TfrmSenha::ConectaSessao(const EstadoLogin& estado)
{
    const QString& usuario = estado.usuario;
    QString textoTipo;
    if (rgTipoBancoItemIndex() == 0) {
        AliasBanco = QStringLiteral("ZELVAR");
        TipoBancoSessao = 0;
        textoTipo = QStringLiteral("ORA");
    } else {
        AliasBanco = cbAlias->currentText();
        TipoBancoSessao = 1;
        textoTipo = QStringLiteral("PGSQL");
    }
    DefineTipoBanco(TipoBancoSessao);

    if (!ConectaGeral(usuario, edtSenha->text()))
        return false;

    // The access of this session.
    try {
        RegistraAcessoEmTransacao(DBGeral);
    } catch (const Exception& e) {
        SessaoRegistrada = false;
        if (e.ClassName() == QLatin1String("EDLLError")) {
            MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
            btnSaiClick();
            QCoreApplication::exit(0);
            return false;
        }
        MostraMensagem(QStringLiteral("Falha ao carregar dados para a tabela de identificação.\r\n") + e.Message(),
                       QStringLiteral("Erro"), 0);
        btnSaiClick();
        return false;
    }

    // The second connection of the session.
    delete frmConexaoSemBde;
    frmConexaoSemBde = new TfrmConexaoSemBde(this);
    const QString codFil = EditFilial->currentIndex() >= 0 ? ValorFilial(EditFilial->currentIndex()) : EditFilial->currentText();
    if (!frmConexaoSemBde->ConectaSemBDE(ServidorConexao, BaseConexao, TipoBancoSessao, usuario, edtSenha->text(), codFil)) {
        MostraMensagem(QStringLiteral("Não foi possível estabelecer conexão com o banco via BDE."), QStringLiteral("Erro"), 0);
        return false;
    }
    return true;
}

// The identification row: the release and the versions of the database against the program's.
bool TfrmSenha::ConfereVersaoBase()
{
    // Identification row and versions.
    QString verbas, verdet, verper;
    int veredito = 0;
    try {
        TZQuery idf(DBGeral);
        idf.SQL().Add(QStringLiteral("SELECT * FROM ZV_IDF"));
        idf.Open();
        CodigoLoja = idf.FieldByName(QStringLiteral("CODLOJ")).AsString();
        verbas = idf.FieldByName(QStringLiteral("VERBAS")).AsString();
        verdet = idf.FieldByName(QStringLiteral("VERDET")).AsString();
        verper = idf.FieldByName(QStringLiteral("VERPER")).AsString();
        const QString esperada = VersaoBase;
        const int releaseBase = static_cast<int>(idf.FieldByName(QStringLiteral("RELEASE")).AsInteger());
        if (verbas == esperada && releaseBase != ObtemRelease())
            MostraMensagem(Format(QStringLiteral("Release do sistema (%s) está diferente da base de dados (%s).%sFaça a atualização."),
                                  {QString::number(ObtemRelease()), QString::number(releaseBase), QStringLiteral("\r\n\r\n")}),
                           QStringLiteral("Aviso"), 1);
        bool ok = false;
        const int nBase = verbas.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(verbas));
        const int nEsperada = esperada.toInt();
        if (nBase > nEsperada)
            veredito = 1;
        else if (nBase < nEsperada)
            veredito = 2;
        else if (verdet != DetalheVersao)
            veredito = 3;
        else if (verper != VersaoPersonalizada)
            veredito = 4;
        else if (!VerificaSessaoBde())
            veredito = 5;
    } catch (const Exception&) {
        MostraMensagem(QStringLiteral("Falha na checagem das filiais!"), QStringLiteral("Erro"), 0);
        return false;
    }
    if (veredito != 0) {
        const QString q = QStringLiteral("\r\n\r\n");
        QString m;
        switch (veredito) {
        case 1:
            m = Format(QStringLiteral("Versão da base de dados (%s) maior que a configurada para o sistema (%s).%sFaça o \"upgrade\" do Zelvar para continuar."),
                       {verbas, VersaoBase, q});
            break;
        case 2:
            m = Format(QStringLiteral("Versão configurada para o sistema (%s) maior que a da base (%s).%sEntre em contato com o administrador do banco de dados para que ele faça a atualização."),
                       {VersaoBase, verbas, q});
            break;
        case 3:
            m = Format(QStringLiteral("Detalhe da versão configurada para o sistema (%s) é diferente da base (%s).%sUtilize a versão correta do Zelvar para continuar."),
                       {DetalheVersao, verdet, q});
            break;
        case 5:
            m = QStringLiteral("O banco de dados precisa ser atualizado para utilizar esta release.");
            break;
        default:
            m = Format(QStringLiteral("Versão personalizada configurada para o sistema (%s) é diferente da base (%s).%sUtilize a versão correta do Zelvar para continuar."),
                       {VersaoPersonalizada, verper, q});
            break;
        }
        MostraMensagem(m, QStringLiteral("Aviso"), 1);
        return Para(edtUsuario);
    }
    return true;
}

// The schema owner, and the warning to a user with DBA rights who does not own the schema.
bool TfrmSenha::ConfereUsuarioDBA(EstadoLogin& estado)
{
    const QString& usuarioMaiusc = estado.usuarioMaiusc;
    QString& dono = estado.dono;
    // DBA rights without owning the schema.
    try {
        dono = ServicosLogin().ObtemDonoEsquema ? ServicosLogin().ObtemDonoEsquema()
                                                : DBGeral->ExecSQLScalar(QStringLiteral("SELECT QUALDONO() FROM DUAL")).toString();
        dono = dono.trimmed().toUpper();
        if (usuarioMaiusc != dono && ServicosLogin().MontaSqlUsuarioDBA) {
            const QString sql = ServicosLogin().MontaSqlUsuarioDBA(usuarioMaiusc);
            if (!sql.isEmpty()) {
                TZQuery dba(DBGeral);
                dba.SQL().SetText(sql);
                dba.Open();
                if (!dba.IsEmpty()
                    && MostraMensagem(QStringLiteral("Você possui privilégios de DBA, porém não é o proprietário dos objetos do Zelvar 2000. Isso poderá provocar problemas de desempenho do aplicativo. Recomenda-se que você acesse esse aplicativo como proprietário ou como usuário comum.\rDeseja prosseguir mesmo assim?"),
                                      QStringLiteral("Confirmação"), 3)
                        == idNo) {
                    dba.Close();
                    DBGeral->Disconnect();
                    return false;
                }
            }
        }
    } catch (const Exception&) {
    }
    return true;
}

// The user's row, the company name and the domains.
bool TfrmSenha::AbreTabelasControle(const EstadoLogin& estado)
{
    const QString& usuarioMaiusc = estado.usuarioMaiusc;
    // Control tables.
    QString nomEmp;
    try {
        Usuario->SetConnection(DBGeral);
        Usuario->Close();
        Usuario->SQL().Clear();
        Usuario->SQL().Add(QStringLiteral("SELECT PERMISSOESUSUARIO(USU.FILUSU, USU.CODUSU) AS PERMIS, ") + ColunasUsuarioSemSenhas(DBGeral));
        Usuario->SQL().Add(QStringLiteral("  FROM ZV_USU USU"));
        Usuario->SQL().Add(QStringLiteral(" WHERE UPPER(USU.APEUSU) = :NOME"));
        Usuario->ParamByName(QStringLiteral("NOME")).SetAsString(usuarioMaiusc);
        Usuario->Open();
        nomEmp = DBGeral->ExecSQLScalar(QStringLiteral("SELECT NOMEMP FROM ZV_CFG")).toString();
        FilialAtual = DBGeral->ExecSQLScalar(QStringLiteral("SELECT CODLOJ FROM ZV_IDF")).toString();
        CarregaDominios(DBGeral);
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Não foi possível abrir tabelas de controle:\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    LegendaJanelaPrincipal = TituloSistema + QStringLiteral(" - ") + nomEmp;
    return true;
}

// A user without access, inactive, in maintenance or barred from a deactivated branch stops here.
bool TfrmSenha::ConfereAcessoUsuario(EstadoLogin& estado)
{
    const QString& dono = estado.dono;
    QString& apelido = estado.apelido;
    if (Usuario->IsEmpty()) {
        MostraMensagem(QStringLiteral("Usuário não tem acesso ao ") + TituloSistema + QStringLiteral("."), QStringLiteral("Aviso"), 1);
        return Para(edtSenha);
    }
    if (Usuario->FieldByName(QStringLiteral("SIGNAT")).AsFloat() < 0) {
        MostraMensagem(QStringLiteral("Usuário inativo não pode acessar o ") + TituloSistema + QStringLiteral("."), QStringLiteral("Aviso"), 1);
        return Para(edtSenha);
    }
    if (ServicosLogin().VerificaManutencao && ServicosLogin().VerificaManutencao())
        return Para(edtSenha);

    const QString permis = Usuario->FieldByName(QStringLiteral("PERMIS")).AsString();
    apelido = Usuario->FieldByName(QStringLiteral("APEUSU")).AsString();
    const bool apelidoDono = apelido.trimmed().toUpper() == dono;
    auto temPermis = [&permis](int n) { return n <= permis.size() && permis[n - 1] == QLatin1Char('S'); };
    if (!apelidoDono && !temPermis(241)) {
        MostraMensagem(QStringLiteral("Usuário não tem acesso ao ") + TituloSistema + QStringLiteral("."), QStringLiteral("Aviso"), 1);
        return Para(edtSenha);
    }
    Filial->SetConnection(DBGeral);
    Filial->Close();
    Filial->SQL().Clear();
    Filial->SQL().Add(QStringLiteral("SELECT NOMFIL, CGCFIL, FILATI FROM TD_FIL WHERE CODFIL = :FILIAL"));
    Filial->ParamByName(QStringLiteral("FILIAL")).SetAsString(EditFilial->currentText());
    Filial->Open();
    if (!apelidoDono && !temPermis(258) && !Filial->IsEmpty()
        && Filial->FieldByName(QStringLiteral("FILATI")).AsString() == QLatin1String("F")) {
        MostraMensagem(QStringLiteral("Usuário não tem permissão [258] - Logar em filial desativada "), QStringLiteral("Aviso"), 1);
        return Para(edtSenha);
    }
    return true;
}

// Application password.
bool TfrmSenha::ConfereSenhaSistema(const EstadoLogin& estado)
{
    const QString& usuarioMaiusc = estado.usuarioMaiusc;
    const QString& dono = estado.dono;
    const QString& apelido = estado.apelido;
    if (usuarioMaiusc != dono) {
        // The database answers whether the password is the user's: no login reads the
        // digests. A user who still has only the older pair is checked against that pair.
        const QString digitada = edtZelvar->text();
        const QString filusu = Usuario->FieldByName(QStringLiteral("FILUSU")).AsString();
        const QString codusu = Usuario->FieldByName(QStringLiteral("CODUSU")).AsString();
        const auto& legada = ServicosLogin().CalculaSenhaLegada;
        bool confere = false;
        bool soParAntigo = false;
        try {
            confere = ConfereSenhaUsuario(apelido, FormataDigestoHex(CalculaMD5(digitada)),
                                          legada ? legada(filusu, codusu, 1, digitada.trimmed()) : QString(),
                                          legada ? legada(filusu, codusu, 2, digitada.trimmed()) : QString(), &soParAntigo);
        } catch (const Exception& e) {
            MostraMensagem(QStringLiteral("Não foi possível abrir tabelas de controle:\r\n") + e.Message(), QStringLiteral("Erro"), 0);
            return false;
        }
        if (!confere) {
            if (!soParAntigo)
                MostraMensagem(QStringLiteral("Senha de acesso ao ") + TituloSistema + QStringLiteral(" inválida!"), QStringLiteral("Aviso"), 1);
            else
                MostraMensagem(QStringLiteral("Senha de acesso ao ") + TituloSistema + QStringLiteral(" não confere com a do banco de dados!"),
                               QStringLiteral("Aviso"), 1);
            return Para(edtZelvar);
        }
        const QString p = digitada.trimmed();
        const auto& s = ServicosLogin();
        QString aviso;
        if (s.VerificaSenhaExpirada && s.VerificaSenhaExpirada(apelido)) {
            if (s.ValidaRegrasSenha && s.ValidaRegrasSenha(apelido, p, p).isEmpty() && s.AlteraSenhaSistema)
                aviso = s.AlteraSenhaSistema(apelido, p);
        } else if (s.AlteraSenhaSistema) {
            aviso = s.AlteraSenhaSistema(apelido, p);
        }
        if (!aviso.isEmpty())
            MostraMensagem(aviso, QStringLiteral("Aviso"), 1);
    }
    return true;
}

// Branch choice.
bool TfrmSenha::EscolheFilial(EstadoLogin& estado)
{
    bool& primeiraPassagem = estado.primeiraPassagem;
    const QString& usuario = estado.usuario;
    if (primeiraPassagem) {
        if (!EditFilial->currentText().trimmed().isEmpty()) {
            const QString digitada = EditFilial->currentText();
            if (PreencheFiliais(digitada, true) == 1)
                EditFilial->setCurrentIndex(0);
            else
                primeiraPassagem = false;
        } else {
            primeiraPassagem = false;
        }
    }
    const QString filialDigitada = EditFilial->currentText();
    RevelaFilial(true);
    const QString filatv = Usuario->FieldByName(QStringLiteral("FILATV")).AsString().trimmed();
    bool irPasso24 = false;
    if (filatv.isEmpty()) {
        UltimaSenhaBanco = edtSenha->text();
        UltimoUsuario = usuario;
        UltimoServidor = edtServidor->text();
        UltimaSenhaSistema = edtZelvar->text();
        if (primeiraPassagem) {
            irPasso24 = true;
        } else {
            const int n = PreencheFiliais(QString(), false);
            if (n == 1 || m_loginAutomatico) {
                EditFilial->setCurrentIndex(0);
                irPasso24 = true;
            } else {
                MostraMensagem(QStringLiteral("Indique o local de trabalho!"), QStringLiteral("Aviso"), 1);
                EditFilial->setCurrentIndex(-1);
                return Para(EditFilial);
            }
        }
    } else {
        PreencheFiliais(filatv, true);
        EditFilial->setCurrentIndex(0);
        if (filialDigitada != EditFilial->currentText())
            MostraMensagem(QStringLiteral("Usuário não tem acesso neste local de trabalho - ") + filialDigitada + QStringLiteral("\n\r")
                               + QStringLiteral("Local permitido - ") + EditFilial->currentText(),
                           QStringLiteral("Aviso"), 1);
        irPasso24 = true;
    }
    Q_UNUSED(irPasso24);
    return true;
}

// The branch chosen, the user's row and the rights of the session.
bool TfrmSenha::DefinePermissoesUsuario(EstadoLogin& estado)
{
    QString& usuarioMaiusc2 = estado.usuarioMaiusc2;
    QString& dono = estado.dono;
    QString& apelido = estado.apelidoSessao;
    if (EditFilial->currentIndex() < 0) {
        MostraMensagem(QStringLiteral("É obrigatória a indicação do local de trabalho!"), QStringLiteral("Aviso"), 1);
        EditFilial->setCurrentIndex(-1);
        return Para(EditFilial);
    }
    FilialAtual = ValorFilial(EditFilial->currentIndex());
    usuarioMaiusc2 = edtUsuario->text().trimmed().toUpper();
    if (!Usuario->Active()) {
        Usuario->ParamByName(QStringLiteral("NOME")).SetAsString(usuarioMaiusc2);
        Usuario->Open();
    }
    if (dono.isEmpty())
        dono = DBGeral->ExecSQLScalar(QStringLiteral("SELECT QUALDONO() FROM DUAL")).toString().trimmed().toUpper();
    apelido = Usuario->FieldByName(QStringLiteral("APEUSU")).AsString();
    if (apelido.trimmed().toUpper() == dono && usuarioMaiusc2 == dono)
        PermissoesSessao.fill(true);
    else
        DefinePermissoesSessao(Usuario->FieldByName(QStringLiteral("PERMIS")).AsString());

    if (!TemPermissao(116) && ServicosLogin().VerificaLoginDuplicado && ServicosLogin().VerificaLoginDuplicado(usuarioMaiusc2))
        return Para(edtUsuario);
    return true;
}

// The user's values kept for the session.
void TfrmSenha::GuardaDadosSessao(const EstadoLogin& estado)
{
    const QString& dono = estado.dono;
    const QString& apelido = estado.apelidoSessao;
    UsaBI = Usuario->FieldByName(QStringLiteral("USAZQB")).AsString() == QLatin1String("T");
    PastaConsultasBI = Usuario->FieldByName(QStringLiteral("PATZQB")).AsString().trimmed();
    if (PastaConsultasBI.isEmpty())
        PastaConsultasBI = QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("Consultas");
    FilialUsuario = Usuario->FieldByName(QStringLiteral("FILUSU")).AsString();
    CodigoUsuario = Usuario->FieldByName(QStringLiteral("CODUSU")).AsString();
    ApelidoUsuario = apelido;
    FilialFixaUsuario = Usuario->FieldByName(QStringLiteral("FILATV")).AsString();
    NivelUsuario = apelido.trimmed().toUpper() == dono ? 0 : static_cast<int>(Usuario->FieldByName(QStringLiteral("NIVUSU")).AsInteger());
    TipoBancoTexto = QString::number(rgTipoBancoItemIndex());
    ServidorBanco = TipoBancoTexto == QLatin1String("0") ? edtServidor->text().toUpper() : cbAlias->currentText().toUpper();
    SenhaBanco = edtSenha->text();
}

// The branch's name and CNPJ in the main window's caption and its status panels.
void TfrmSenha::MontaLegendaFilial()
{
    const QString exibida = EditFilial->currentText();
    Filial->SetConnection(DBGeral);
    Filial->Close();
    Filial->ParamByName(QStringLiteral("FILIAL")).SetAsString(exibida.left(3));
    Filial->Open();
    NomeFilial = Filial->IsEmpty() ? QString() : Filial->FieldByName(QStringLiteral("NOMFIL")).AsString();
    CnpjFilial = Filial->IsEmpty() ? QString() : Filial->FieldByName(QStringLiteral("CGCFIL")).AsString();
    if (CnpjFilial.size() == 14)
        LegendaJanelaPrincipal = TituloSistema + QStringLiteral(" - ") + NomeFilial + QStringLiteral(" - ") + CnpjFilial.mid(0, 2)
            + QLatin1Char('.') + CnpjFilial.mid(2, 3) + QLatin1Char('.') + CnpjFilial.mid(5, 3) + QLatin1Char('/')
            + CnpjFilial.mid(8, 4) + QLatin1Char('-') + CnpjFilial.mid(12, 2);
    else
        LegendaJanelaPrincipal = TituloSistema + QStringLiteral(" - ") + NomeFilial;

    QString menor = CodigoVersao.mid(1, 3);
    if (menor.isEmpty())
        menor = QStringLiteral("0");
    const QString releaseBase = DBGeral->ExecSQLScalar(QStringLiteral("SELECT RELEASE FROM ZV_IDF")).toString();
    PaineisStatus = {exibida.left(3), ApelidoUsuario, NomeFilial,
                     QStringLiteral("Versão: ") + DetalheVersao + CodigoVersao.left(1) + QLatin1Char('.') + menor + QLatin1Char(' ')
                         + QStringLiteral("r") + QString::number(ObtemRelease()) + QLatin1Char(' ') + ObtemTextoBuild()
                         + QStringLiteral(" base ") + releaseBase};
    DicasStatus = {QStringLiteral("Unidade ") + exibida, QString(), QStringLiteral("Nome da Filial"), QStringLiteral("Versão do Sistema")};
}

// Temporary files of this user left by earlier sessions.
void TfrmSenha::ApagaTemporariosUsuario()
{
    const QString prefixo = QStringLiteral("$") + CodigoUsuario.trimmed().rightJustified(3, QLatin1Char('0'));
    QDir temp(ObtemPastaTemporaria());
    QStringList lista = temp.entryList({prefixo + QStringLiteral("*")}, QDir::Files);
    for (int i = lista.size() - 1; i >= 0; --i)
        QFile::remove(temp.filePath(lista[i]));
}

// The report header query of the session.
void TfrmSenha::PreparaCabecalhoRelatorio(const EstadoLogin& estado)
{
    const QString& apelido = estado.apelidoSessao;
    const QString tipoTexto = TipoBancoSessao == 0 ? QStringLiteral("ORA") : QStringLiteral("PGSQL");
    const QString verbas = DBGeral->ExecSQLScalar(QStringLiteral("SELECT VERBAS FROM ZV_IDF")).toString();
    QString nomEmp = DBGeral->ExecSQLScalar(QStringLiteral("SELECT NOMEMP FROM ZV_CFG")).toString();
    SqlCabecalhoRelatorio = QStringLiteral("SELECT %1 AS VERSAO, %2 AS VEREXE, %3 AS VERBAS, %4 AS NOMEMP,%5 AS APEUSU, %6 AS CODFIL FROM DUAL")
                                .arg(QuotedStr(CodigoVersao + QLatin1Char('/') + tipoTexto + QLatin1Char('-') + verbas), QuotedStr(CodigoVersao),
                                     QuotedStr(tipoTexto + QLatin1Char('-') + verbas), QuotedStr(nomEmp), QuotedStr(apelido), QuotedStr(FilialAtual));
    // The header row of the session's reports.
    TZQuery* cabecalho = ObtemDummy()->IDFCFG;
    cabecalho->Close();
    cabecalho->SetConnection(ConexaoPadrao());
    cabecalho->ParamCheck = false;
    cabecalho->SQL().Clear();
    cabecalho->SQL().Add(SqlCabecalhoRelatorio);
    Usuario->Close();
}

// The last checks of the database, then the dialog closes with the login done.
void TfrmSenha::ConcluiLogin(const EstadoLogin& estado)
{
    const QString& usuarioMaiusc2 = estado.usuarioMaiusc2;
    const QString& dono = estado.dono;
    if (ServicosLogin().VerificaVersaoBanco && !ServicosLogin().VerificaVersaoBanco()) {
        btnSaiClick();
        return;
    }
    if (LoginConcluido && ServicosLogin().VerificaObjetosInvalidos && !ServicosLogin().VerificaObjetosInvalidos(usuarioMaiusc2 == dono)) {
        btnSaiClick();
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* acao = w->findChild<QAction*>(QStringLiteral("GeraCobrancas")))
            acao->setVisible(rgTipoBancoItemIndex() == 0);
    if (ServicosLogin().VerificaEstatisticasBanco)
        ServicosLogin().VerificaEstatisticasBanco(true);
    m_concluido = true;
    accept();
}
