#include "ZVUSessaoPrincipal.h"
#include "ZVUTransacao.h"
#include "ZVFSENHA.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUIniBanco.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUMenuDados.h"
#include "ZVUParametrosConexao.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <cstdlib>

TSessaoPrincipal* SessaoPrincipal = nullptr;

void CarregaLista(TZConnection* conexao, const QString& sql, const QString& coluna, QStringList& codigos, QStringList& textos)
{
    TZQuery q(conexao);
    q.SQL().SetText(QString(sql).replace(QStringLiteral("CAMPO"), coluna));
    q.Open();
    codigos.clear();
    textos.clear();
    for (q.First(); !q.Eof(); q.Next()) {
        textos << q.FieldByName(coluna).AsString();
        codigos << q.FieldByName(QStringLiteral("CODTAB")).AsString();
    }
    q.Close();
}

void CarregaDominios(TZConnection* conexao)
{
    const QString sql = QStringLiteral("SELECT CODTAB, CAMPO FROM %1 WHERE CAMPO > ' ' ORDER BY CAMPO").arg(QStringLiteral("TD_MOE"));
    CarregaLista(conexao, sql, QStringLiteral("DESMOE"), CacheMoedas.codigos, CacheMoedas.descricoes);
}

void LeConfiguracaoLocal()
{
    TIniFile ini(ObtemArquivoIni());
    const QString g = QStringLiteral("GERAL");
    ImagemLogo = ini.ReadString(g, QStringLiteral("IMAGEM_LOGO"), QStringLiteral("Zelvarw.bmp"));
    ServidorBanco = ini.ReadString(g, QStringLiteral("ULTIMO_SERVIDOR"), QString());
    TipoBancoTexto = ini.ReadString(g, QStringLiteral("ULTIMO_TIPO_BANCO"), QStringLiteral("0"));
    AtivaXP = ini.ReadBool(g, QStringLiteral("ATIVA_XP"), false);
    // The kind of the last session decides which pair is read (before any login the
    // session's kind is still the initial one).
    if (TipoBancoSessao != 0 || TipoBancoTexto == QLatin1String("1")) {
        ServidorConexao = ini.ReadString(g, QStringLiteral("PG_CON_SERVIDOR"), QString());
        BaseConexao = ini.ReadString(g, QStringLiteral("PG_CON_DATABASE"), QString());
    } else {
        ServidorConexao = ini.ReadString(g, QStringLiteral("ORA_CON_SERVIDOR"), QString());
        BaseConexao = ini.ReadString(g, QStringLiteral("ORA_CON_SID"), QString());
    }
}

void GravaImagemLogo()
{
    TIniFile ini(ObtemArquivoIni());
    ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("IMAGEM_LOGO"), ImagemLogo);
}

TSessaoPrincipal::TSessaoPrincipal(QMainWindow* janela)
    : QObject(janela)
    , m_janela(janela)
{
    SessaoPrincipal = this;
}

TSessaoPrincipal::~TSessaoPrincipal()
{
    if (SessaoPrincipal == this)
        SessaoPrincipal = nullptr;
}

QMdiArea* TSessaoPrincipal::AreaMdi() const { return m_janela->findChild<QMdiArea*>(); }

TfrmSenha* TSessaoPrincipal::DialogoLogin()
{
    if (!frmSenha)
        frmSenha = new TfrmSenha(m_janela);
    return frmSenha;
}

void TSessaoPrincipal::AplicaEstadoJanela(QWidget* form, int estado)
{
    QWidget* w = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        w = sub;
    switch (estado) {
    case 0: w->showNormal(); break;
    case 1: w->showMinimized(); break;
    case 2: w->showMaximized(); break;
    default: break;
    }
}

void TSessaoPrincipal::ReabreTela(const QString& nome, int estado)
{
    // The saved list comes from the file or from another user's settings: a window reopens
    // only when the user could open it from the menus now, and is left out without a word.
    if (!ComandoAbreFormulario(nome, TemPermissao))
        return;
    if (AbreFormulario)
        AbreFormulario(nome);
    if (auto* area = AreaMdi())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() && sub->widget()->objectName().compare(nome, Qt::CaseInsensitive) == 0) {
                AplicaEstadoJanela(sub->widget(), estado);
                return;
            }
}

bool TSessaoPrincipal::CriaTabelaTemporaria()
{
    if (!m_tabelaTemporaria.isEmpty())
        QFile::remove(m_tabelaTemporaria);
    m_tabelaTemporaria.clear();
    QString nome;
    ReservaArquivoTemporario(nome);
    if (nome.isEmpty())
        return false;
    ArquivosTemporarios << nome;
    // One scratch row of five text fields.
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write("FILCODPLA;FILCODVEN;DESEND;FILCODPGT;FILCODSUP\r\n;;;;\r\n") < 0) {
        MostraMensagem(QStringLiteral("Erro na criação do arquivo temporário: ") + nome + QStringLiteral(" - Erro: ") + f.errorString(),
                       QStringLiteral("Erro"), 0);
        return false;
    }
    m_tabelaTemporaria = nome;
    return true;
}

void TSessaoPrincipal::AplicaResultadoLogin()
{
    TfrmSenha* s = DialogoLogin();
    if (!s->LegendaJanelaPrincipal.isEmpty())
        m_janela->setWindowTitle(s->LegendaJanelaPrincipal);
    QStatusBar* barra = m_janela->statusBar();
    for (int i = 0; i < s->PaineisStatus.size(); ++i) {
        const QString nome = QStringLiteral("pnStatus") + QString::number(6 + i);
        auto* painel = barra->findChild<QLabel*>(nome);
        if (!painel) {
            painel = new QLabel(barra);
            painel->setObjectName(nome);
            barra->addPermanentWidget(painel);
        }
        painel->setText(s->PaineisStatus[i]);
        painel->setToolTip(s->DicasStatus.value(i));
    }
}

static bool Sim(const QString& v)
{
    const QString t = v.trimmed().toUpper();
    return t == QLatin1String("T") || t == QLatin1String("S") || t == QLatin1String("1");
}

bool TSessaoPrincipal::IniciaSessao()
{
    IniFile = std::make_unique<TIniFile>(ObtemArquivoIni());
    if (AplicaTema && IniFile->ReadBool(QStringLiteral("GERAL"), QStringLiteral("MenuClaro"), false))
        AplicaTema(true);
    while (SolicitaLogin) {
        TfrmSenha* dlg = DialogoLogin();
        dlg->exec();
        if (LoginConcluido) {
            if (AlteraSenhaAposLogin)
                AlteraSenhaAposLogin();
        } else {
            SolicitaLogin = false;
        }
        if (LoginConcluido || !SolicitaLogin)
            break;
    }
    bool resultado = false;
    if (LoginConcluido && SolicitaLogin) {
        SolicitaLogin = false;
        IniFile = std::make_unique<TIniFile>(ObtemArquivoIni());
        AplicaResultadoLogin();

        QString erro;
        LeIniBanco(*IniFile, ApelidoUsuario, FilialUsuario, CodigoUsuario, CodigoModulo, erro, DBGeral);
        if (!erro.isEmpty())
            MostraMensagem(QStringLiteral("Falha na leitura do arquivo de inicialização. ") + erro, QStringLiteral("Erro"), 0);
        if (LeBarras)
            LeBarras(IniFile->FileName());
        IniFile->Recarrega();

        // The screens of the last session: pairs "telaN" (component name) and "statusN" (state),
        // read by their names so that a file rewritten in another key order still reads back.
        QString secao = ApelidoUsuario;
        if (IniFile->ReadSectionValues(secao).isEmpty())
            secao = QStringLiteral("DEFAULT");
        for (int i = 0; IniFile->ValueExists(secao, QStringLiteral("tela") + QString::number(i)); ++i) {
            const QString nome = IniFile->ReadString(secao, QStringLiteral("tela") + QString::number(i), QString());
            const int estado = IniFile->ReadString(secao, QStringLiteral("status") + QString::number(i), QString()).trimmed().left(1).toInt();
            if (!nome.isEmpty())
                ReabreTela(nome, estado);
        }

        // Verticals and switches of the configuration row.
        try {
            TZQuery cfg(DBGeral);
            cfg.SQL().Add(QStringLiteral("SELECT TIPPOS, TIPFAR, PAPHOTO, PDA_INTEGRACAO, INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO, PATH_BASE FROM ZV_CFG"));
            cfg.Open();
            if (!cfg.IsEmpty()) {
                PostoAtivo = Sim(cfg.FieldByName(QStringLiteral("TIPPOS")).AsString());
                FarmaciaAtiva = Sim(cfg.FieldByName(QStringLiteral("TIPFAR")).AsString());
                FilmesFotograficosAtivo = Sim(cfg.FieldByName(QStringLiteral("PAPHOTO")).AsString());
                IntegracaoPDAAtiva = Sim(cfg.FieldByName(QStringLiteral("PDA_INTEGRACAO")).AsString());
                CaminhoBackup = cfg.FieldByName(QStringLiteral("PATH_BASE")).AsString();
                if (DefineNomeClassificacao)
                    DefineNomeClassificacao(cfg.FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString());
            }
        } catch (const Exception&) {
        }
        // Menus and toolbars by permission, the equipment rule and the verticals.
        if (AplicaPermissoes)
            AplicaPermissoes();

        resultado = CriaTabelaTemporaria();
        if (resultado && LoginConcluido && UsaBI && AcionaBI) {
            try {
                AcionaBI();
            } catch (const std::exception& e) {
                MostraMensagem(QStringLiteral("Não foi possível acionar o Zelvar BI\n") + QString::fromUtf8(e.what()), TituloSistema, 2);
            }
        }
    }
    if (!resultado)
        QMetaObject::invokeMethod(m_janela, "close", Qt::QueuedConnection);
    return resultado;
}

bool TSessaoPrincipal::PrimeiraAtivacao()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().toUpper() == QLatin1String("FRMESPERA"))
            w->deleteLater();
    // The hourglass only for the work after the login (the login itself waits for the person).
    bool ok = IniciaSessao();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (ok && AposIniciarSessao && !AposIniciarSessao()) {
        ok = false;
        QMetaObject::invokeMethod(m_janela, "close", Qt::QueuedConnection);
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

void TSessaoPrincipal::AtualizaPeriodo()
{
    QDate hoje = QDate::currentDate();
    try {
        if (DBGeral && DBGeral->Connected())
            hoje = DBGeral->ExecSQLScalar(QStringLiteral("SELECT CURRENT_DATE FROM DUAL")).toDate();
    } catch (const Exception&) {
    }
    DataInicialPeriodo = QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0));
    DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
}

void TSessaoPrincipal::GravaSessao()
{
    // Toolbars and layout first: their writer rewrites the whole file in its own key order,
    // and the user's section must keep "telaN" before "statusN" (earlier versions read the
    // stored copy as pairs of lines).
    if (GravaBarras)
        GravaBarras(ObtemArquivoIni());
    IniFile = std::make_unique<TIniFile>(ObtemArquivoIni());
    TIniFile& ini = *IniFile;
    const QString g = QStringLiteral("GERAL");
    ini.WriteString(g, QStringLiteral("ULTIMO_USUARIO"), ApelidoUsuario);
    ini.WriteString(g, QStringLiteral("ULTIMO_SERVIDOR"), ServidorBanco);
    ini.WriteString(g, QStringLiteral("ULTIMO_TIPO_BANCO"), TipoBancoTexto);
    ini.WriteBool(g, QStringLiteral("ATIVA_XP"), AtivaXP);
    if (TipoBancoSessao != 0) {
        ini.WriteString(g, QStringLiteral("PG_CON_SERVIDOR"), ServidorConexao);
        ini.WriteString(g, QStringLiteral("PG_CON_DATABASE"), BaseConexao);
    } else {
        ini.WriteString(g, QStringLiteral("ORA_CON_SERVIDOR"), ServidorConexao);
        ini.WriteString(g, QStringLiteral("ORA_CON_SID"), BaseConexao);
    }
    ini.EraseSection(ApelidoUsuario);
    QList<QMdiSubWindow*> filhas;
    if (auto* area = AreaMdi())
        filhas = area->subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < filhas.size(); ++i) {
        QMdiSubWindow* sub = filhas[i];
        const QString nome = sub->widget() ? sub->widget()->objectName() : sub->objectName();
        const int estado = sub->isMinimized() ? 1 : sub->isMaximized() ? 2 : 0;
        ini.WriteString(ApelidoUsuario, QStringLiteral("tela") + QString::number(i), nome);
        ini.WriteInteger(ApelidoUsuario, QStringLiteral("status") + QString::number(i), estado);
    }
    if (ini.ReadSectionValues(ApelidoUsuario).isEmpty()) {
        ini.WriteString(ApelidoUsuario, QStringLiteral("tela0"), QString());
        ini.WriteInteger(ApelidoUsuario, QStringLiteral("status0"), 0);
    }
    for (QMdiSubWindow* sub : filhas)
        sub->close();
    const QString caminho = ini.FileName();
    IniFile.reset();

    // The user's settings go to the database in one transaction.
    TZConnection* db = DBGeral;
    if (!db)
        return;
    const bool conectado = db->Connected();
    if (!conectado)
        db->Connect();
    QString erro;
    {
        TTransacaoEscopo transacao(db);
        GravaIniBanco(caminho, ApelidoUsuario, FilialUsuario, CodigoUsuario, CodigoModulo, erro, db);
        if (erro.isEmpty()) {
            try {
                transacao.Commit();
            } catch (const Exception& e) {
                erro = e.Message();
            }
        }
    }
    if (!erro.isEmpty())
        MostraMensagem(QStringLiteral("Falha na gravação do arquivo de inicialização. ") + erro, QStringLiteral("Erro"), 0);
    if (!conectado)
        db->Disconnect();
}

bool TSessaoPrincipal::FechaJanela()
{
    if (CriandoJanelaPrincipal)
        return true;
    try {
        QMdiArea* area = AreaMdi();
        if (area && !area->subWindowList().isEmpty()) {
            if (MostraMensagem(QStringLiteral("Fechar o ") + TituloSistema + QStringLiteral("?"), QStringLiteral("Saída"), 3) == idNo) {
                if (CodigoUsuario.isEmpty()) {
                    SolicitaLogin = true;
                    QMetaObject::invokeMethod(this, [this] { PrimeiraAtivacao(); }, Qt::QueuedConnection);
                }
                return false;
            }
        }
        if (LoginConcluido && SessaoRegistrada)
            GravaSessao();
        if (!m_tabelaTemporaria.isEmpty())
            m_tabelaTemporaria.clear();
        for (const QString& arquivo : ArquivosTemporarios)
            if (QFile::exists(arquivo))
                QFile::remove(arquivo);
        IniciaEstadoSessao();
    } catch (const std::exception&) {
        std::exit(0);
    }
    return true;
}

void TSessaoPrincipal::TrocadeUsuarioClick()
{
    // The posting-date windows belong to the session that ends here.
    VerificaDataFilial(QString(), true, QDateTime());
    VerificaDataUsuario(QString(), QString(), true, QDateTime());
    if (LoginConcluido || SessaoRegistrada)
        GravaSessao();
    QCoreApplication::processEvents();
    if (auto* area = AreaMdi())
        if (!area->subWindowList().isEmpty())
            return;
    if (DBGeral && DBGeral->Connected())
        DBGeral->Disconnect();
    SolicitaLogin = true;
    IniciaSessao();
}
