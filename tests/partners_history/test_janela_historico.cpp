// "Histórico de Parceiro" driven offscreen as office staff use it, on the demo partner
// HISTORICO DEMONSTRACAO LTDA (001/500): the ways in, the search checks, the status tree,
// details loaded once while scrolling, the record view, the promise button's refusals, the
// financial tabs loaded once per search, the e-mail re-send (rows checked in the database),
// the attachments unpacked and opened, the printouts written to PDF and turned into pictures,
// and the per-user settings.
#include "ZVCGrade.h"
#include "ZVDHISPAR.h"
#include "ZVFCDPAR.h"
#include "ZVFHISPAR.h"
#include "ZVFHISPARREL.h"
#include "ZVFLCDIR.h"
#include "ZVFRELAT.h"
#include "ZVRRelatorio.h"
#include "ZVTestDb.h"
#include "ZVTesteAbreArquivo.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUHistoricoParceiro.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "uCompact.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QDialog>
#include <memory>

void TTesteAbreArquivo::Abre(const QUrl& url)
{
    abertos << url.toLocalFile();
    QFile f(url.toLocalFile());
    conteudos << (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
}

void CarregaDadosHistorico(const QString& banco)
{
    QFile f(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/historico.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("historico.sql not found");
    ExecutaComoSuperusuario(banco, QString::fromUtf8(f.readAll()));
}

namespace {

void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class JanelaHistorico : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        CarregaDadosHistorico(s_banco);
    }

protected:
    void SetUp() override
    {
        mensagens.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return resposta;
            }
            mensagens << m.mensagem;
            titulos << m.titulo;
            return int(idOK);
        });
        Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(pasta.filePath("relatorios")));
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        DefineParceiroSelecionado(QString(), QString());
        dm = std::make_unique<TdmHistParc>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRespostaLocalizaDiretorio({});
        TfrmHistParc::DefineMostraParcela({});
        TfrmHistParc::DefineTesteImpressoraPadrao({});
        TFRMRELATORIOS::DefineRespostaSalvar({});
    }
    TfrmHistParc* Abre()
    {
        janela = new TfrmHistParc(nullptr, dm.get());
        janela->show();
        return janela;
    }
    void Evento(const QString& codigo)
    {
        janela->ComboEvento->setCurrentIndex(janela->ComboEvento->findData(codigo));
        emit janela->ComboEvento->activated(janela->ComboEvento->currentIndex());
    }
    // Types the partner, picks the kind and searches, as a person does.
    void Pesquisa(const QString& codigo, const QString& parceiro = QStringLiteral("500"))
    {
        janela->ComboParCod->setText(parceiro);
        janela->ComboParCodExit();
        Evento(codigo);
        janela->btPesquisar->click();
    }
    // Checks only the named status nodes of the tree (the tree entered first, as a click does).
    void MarcaSo(const QStringList& marcados)
    {
        janela->TreeEnter();
        for (QTreeWidgetItemIterator it(janela->Tree); *it; ++it)
            if ((*it)->childCount() == 0)
                (*it)->setCheckState(0, marcados.contains((*it)->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
    bool VaiPara(const QString& tipo, const QString& chave = QString())
    {
        TZQuery* q = dm->DimEventos;
        for (int i = 1; i <= q->RecordCount(); ++i) {
            q->SetRecNo(i);
            if (q->FieldByName("TIPEVE").AsString() == tipo && (chave.isEmpty() || q->FieldByName("CHVEVE").AsString().trimmed() == chave))
                return true;
        }
        return false;
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    // Runs the printout; when the report window opens, writes its pages to a PDF and closes
    // it. Returns the pages written (0 when no report window opened).
    int ImprimePdf(const std::function<void()>& acao, const QString& pdf, QString* relatorio = nullptr)
    {
        int paginas = 0;
        QTimer vigia;
        vigia.setInterval(20);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* r = qobject_cast<TFRMRELATORIOS*>(w);
                if (!r || !r->isVisible())
                    continue;
                vigia.stop();
                TRBReport* rel = r->ObtemRelatorio();
                if (rel) {
                    if (relatorio)
                        *relatorio = rel->objectName();
                    rel->DeviceType = "PDFFile";
                    rel->TextFileName = pdf;
                    rel->AllowPrintToFile = true;
                    rel->ShowPrintDialog = false;
                    rel->Print();
                    paginas = rel->PageCount();
                }
                r->reject();
            }
        });
        vigia.start();
        acao();
        vigia.stop();
        return paginas;
    }
    // The first page of the PDF as a picture (pdftoppm), for the eye and for the check that it
    // holds print.
    QImage Figura(const QString& pdf)
    {
        const QString base = pdf.chopped(4);
        QProcess p;
        p.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, base});
        p.waitForFinished(30000);
        const QString png = base + ".png";
        if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
            QFile::copy(png, qEnvironmentVariable("ZV_GUARDA_FIGURAS") + "/" + QFileInfo(png).fileName());
        return QImage(png);
    }
    static int PixelsEscuros(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++n;
        return n;
    }

    std::unique_ptr<TdmHistParc> dm;
    QPointer<TfrmHistParc> janela;
    QStringList mensagens, titulos, perguntas;
    int resposta = idYes;
    QTemporaryDir pasta;
};

TEST_F(JanelaHistorico, AbrePeloMenuEPeloCadastroDeParceiro)
{
    ASSERT_TRUE(JanelaRegistrada("frmHistParc"));
    std::unique_ptr<QWidget> pelaFabrica(FabricaJanela("frmHistParc")(nullptr));
    EXPECT_EQ(pelaFabrica->objectName(), "frmHistParc");
    EXPECT_EQ(pelaFabrica->windowTitle(), QString::fromUtf8("Histórico de Parceiro"));
    pelaFabrica.reset();

    // The partner register's way in: the window opens on the partner and searches.
    ASSERT_TRUE(AbreHistoricoParceiro("001", "500"));
    QPointer<TfrmHistParc> aberta = frmHistParc;
    ASSERT_TRUE(aberta);
    EXPECT_EQ(aberta->CodigoPesquisa(), "   500");
    EXPECT_EQ(FilialParceiroHistorico + "|" + CodigoParceiroHistorico, "001|   500");
    EXPECT_TRUE(aberta->lb_spc->isVisibleTo(aberta)) << "an open debtor registration";
    EXPECT_EQ(aberta->DBNOMPAR->text(), "HISTORICO DEMONSTRACAO LTDA");
    EXPECT_TRUE(aberta->Dm()->DimEventos->Active());
    // A code typed as 12 is the code with four blanks before it.
    ASSERT_TRUE(AbreHistoricoParceiro("002", "12"));
    EXPECT_EQ(aberta->CodigoPesquisa(), "    12");
    // A partner that does not exist leaves the window without a new search.
    EXPECT_FALSE(AbreHistoricoParceiro("001", "999999"));
    EXPECT_EQ(aberta->CodigoPesquisa(), "    12");
    aberta->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(aberta) << "closing frees the window";
    EXPECT_FALSE(frmHistParc);
}

TEST_F(JanelaHistorico, PesquisaRecusaNaOrdemDasVerificacoes)
{
    Abre();
    Evento("02");
    janela->ComboParCod->clear();
    janela->CheckBoxPer->click();
    janela->DtInicial->setDate(QDate(2026, 3, 1));
    janela->DtFinal->setDate(QDate(2026, 2, 1));
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Data inicial não pode ser maior que a data final!"));
    janela->CheckBoxPer->click();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(1), "Informe o parceiro!");
    janela->ComboParCod->setText("500");
    janela->ComboParCodExit();
    janela->bt_Desmarca->click();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(2), "Informe ao menos um filtro para a pesquisa!");
    janela->ComboEvento->setCurrentIndex(-1);
    janela->MontaArvoreFiltros();
    EXPECT_EQ(janela->Tree->topLevelItemCount(), 0);
    EXPECT_FALSE(janela->bt_Marca->isEnabled());
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(3), "Informe o evento a considerar!");
    EXPECT_EQ(titulos.value(3), "Erro");
    EXPECT_FALSE(dm->DimEventos->Active());

    // With the period checked and no final date, the final date becomes today.
    janela->CheckBoxPer->click();
    janela->DtInicial->setDate(QDate(2026, 1, 1));
    janela->DtFinal->setDate(janela->DtFinal->minimumDate());
    Pesquisa("02");
    EXPECT_EQ(janela->DtFinal->date(), QDate::currentDate());
    EXPECT_EQ(dm->DimEventos->RecordCount(), 3);
}

TEST_F(JanelaHistorico, ArvoreDeStatusEscolheOsEventos)
{
    Abre();
    Evento("02");
    EXPECT_EQ(janela->Tree->topLevelItemCount(), 1);
    EXPECT_EQ(janela->Tree->topLevelItem(0)->text(0), "Venda");
    EXPECT_TRUE(janela->comboProduto->isEnabled());
    EXPECT_FALSE(janela->ArvoreMarcada());
    MarcaSo({"Sem Pagto."});
    EXPECT_EQ(janela->Tree->topLevelItem(0)->data(0, Qt::UserRole).toString(), "ve_Root");
    EXPECT_EQ(janela->Tree->topLevelItem(0)->child(3)->data(0, Qt::UserRole).toString(), "ve_3");
    Pesquisa("02");
    // Picking the kind again rebuilds the tree untagged: all checked.
    Evento("02");
    EXPECT_FALSE(janela->ArvoreMarcada());
    MarcaSo({"Sem Pagto."});
    janela->btPesquisar->click();
    ASSERT_EQ(dm->DimEventos->RecordCount(), 1);
    EXPECT_EQ(dm->DimEventos->FieldByName("CHVEVE").AsString().trimmed(), "5001");
    EXPECT_TRUE(janela->btImpressao->isEnabled());
    EXPECT_TRUE(janela->MenuVendas->isEnabled());
    EXPECT_FALSE(janela->MenuCompras->isEnabled()) << "kind 02 enables Vendas only";

    // Toggling the group toggles its statuses.
    janela->Tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < janela->Tree->topLevelItem(0)->childCount(); ++i)
        EXPECT_EQ(janela->Tree->topLevelItem(0)->child(i)->checkState(0), Qt::Unchecked);

    // "Todos os Eventos" rebuilds and locks the tree: no status condition.
    Evento("01");
    EXPECT_EQ(janela->Tree->topLevelItemCount(), 10);
    EXPECT_FALSE(janela->comboProduto->isEnabled());
    MarcaSo({"Canceladas"});
    janela->btPesquisar->click();
    EXPECT_FALSE(janela->Tree->isEnabled());
    EXPECT_FALSE(janela->bt_Marca->isEnabled());
    EXPECT_GT(dm->DimEventos->RecordCount(), 30);
    EXPECT_TRUE(janela->MenuCompras->isEnabled() && janela->MenuVendas->isEnabled() && janela->MenuCadastros->isEnabled());

    // Events grid: the columns and the blue rows.
    EXPECT_EQ(janela->grdEventos->CamposMostrados().mid(0, 6).join(",").toUpper(),
              "DATOPE,DESEVE,CODFIL,EVE_ID,SITEVE,VLREVE");
    Evento("03");
    janela->btPesquisar->click();
    EXPECT_EQ(janela->grdEventos->CamposMostrados().mid(8, 2).join(",").toUpper(), "DATVEN,PAGAME");

    // No events: the message, and the panes closed.
    mensagens.clear();
    Pesquisa("17", "100");
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Não há nenhum evento para este parceiro.")});
    EXPECT_FALSE(dm->DimEventos->Active());
    EXPECT_FALSE(dm->Itens->Active());
}

TEST_F(JanelaHistorico, DetalhesCarregamUmaVezAoRolarEMostramOQueCadaTipoTem)
{
    Abre();
    janela->DBComboOrd->setCurrentIndex(0);
    Pesquisa("01");
    const int depoisDaPesquisa = janela->CargasDetalhes();
    EXPECT_GE(depoisDaPesquisa, 1);
    janela->grdEventos->setFocus();
    for (int i = 0; i < 6; ++i) {
        QKeyEvent baixo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(janela->grdEventos, &baixo);
        Espera(40);
    }
    EXPECT_EQ(janela->CargasDetalhes(), depoisDaPesquisa) << "nothing loads while the rows keep moving";
    EXPECT_GT(dm->DimEventos->RecNo(), 1);
    Espera(450);
    EXPECT_EQ(janela->CargasDetalhes(), depoisDaPesquisa + 1) << "one load, 300 ms after the last move";

    // A sale: its items without the kit component, and its instalments, whatever the focus.
    ASSERT_TRUE(VaiPara("VEN", "5001"));
    janela->btPesquisar->setFocus();
    janela->CarregaDetalhesEvento();
    EXPECT_EQ(janela->TipoEventoAtual(), "VEN");
    EXPECT_EQ(dm->Itens->RecordCount(), 2);
    EXPECT_EQ(dm->Parcelas->RecordCount(), 2);
    EXPECT_TRUE(dm->Parcelas->FindField(QString::fromUtf8("Situação")));
    EXPECT_TRUE(janela->pn_Itens->isVisibleTo(janela));
    EXPECT_TRUE(janela->pn_Parcelas->isVisibleTo(janela));
    EXPECT_TRUE(janela->tb_Cobranca->isVisibleTo(janela));
    // A delivery after it: the items pane only.
    janela->grdEventos->setFocus();
    ASSERT_TRUE(VaiPara("IRO"));
    janela->CarregaDetalhesEvento();
    EXPECT_EQ(dm->Itens->RecordCount(), 1);
    EXPECT_FALSE(dm->Parcelas->Active());
    EXPECT_FALSE(janela->pn_Parcelas->isVisibleTo(janela));
    // A register change: its text, no panes.
    ASSERT_TRUE(VaiPara("LOG", "1"));
    janela->CarregaDetalhesEvento();
    EXPECT_TRUE(janela->pnlMemoMSGEVE->isVisibleTo(janela));
    EXPECT_FALSE(janela->pn_Itens->isVisibleTo(janela));
    EXPECT_EQ(janela->DBMemoMSGEVE->toPlainText(), QString::fromUtf8("Parceiro incluído."));

    // The detail grids keep their column layout per grid and kind.
    const QString secao = "_frmHistParcgrdItensGERENTE_Todos os Eventos";
    EXPECT_EQ(janela->grdItens->IniAttributes.SectionName, secao);

    // Record view: a workflow event has none; a sale shows its record.
    mensagens.clear();
    ASSERT_TRUE(VaiPara("WOR"));
    janela->MostraDetalhesEvento();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Não há dados detalhados a visualizar!")});
    ASSERT_TRUE(VaiPara("VEN", "5002"));
    QString titulo;
    QTimer::singleShot(50, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            titulo = w->windowTitle();
            static_cast<QDialog*>(w)->reject();
        }
    });
    janela->MostraDetalhesEvento();
    EXPECT_EQ(titulo, "Detalhes da Venda");
    EXPECT_EQ(dm->Detalhes->FieldByName(QString::fromUtf8("Sequência")).AsString().trimmed(), "5002");
}

TEST_F(JanelaHistorico, PromessaDePagamentoRecusaOQueNaoPode)
{
    QStringList chamadas;
    TfrmHistParc::DefineMostraParcela([&](const QString& f, const QString& s, const QString& p, const QString& q) {
        chamadas << f + "|" + s + "|" + p + "|" + q;
        return true;
    });
    Abre();
    Pesquisa("02");
    ASSERT_TRUE(VaiPara("VEN", "5001"));
    janela->CarregaDetalhesEvento();
    dm->Parcelas->SetRecNo(1);  // paid
    janela->bt_Cobranca->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Esta parcela não esta em Aberto. Não é possível alterar Data Promessa"));
    dm->Parcelas->SetRecNo(2);  // open
    janela->bt_Cobranca->click();
    EXPECT_TRUE(mensagens.value(1).startsWith(QString::fromUtf8("Gerente de Cobrança não cadastrado.")));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET COB_FIL_GERENTE = '001', COB_COD_GERENTE = '     1'");
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[160] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    janela->bt_Cobranca->click();
    EXPECT_EQ(mensagens.value(2),
              QString::fromUtf8("Usuário não tem permissão para gerar ou alterar cobrança para cliente (Cobrança -> 161 Gerar Cobrança)."));
    EXPECT_TRUE(chamadas.isEmpty());
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    janela->bt_Cobranca->click();
    EXPECT_EQ(chamadas, QStringList{"001|      5001| 2| 0"});
    EXPECT_EQ(mensagens.size(), 3);
}

TEST_F(JanelaHistorico, AbasFinanceirasCarregamUmaVezPorPesquisa)
{
    Abre();
    Pesquisa("01");
    EXPECT_TRUE(janela->PaginaCarregada(1));
    EXPECT_FALSE(janela->PaginaCarregada(2) || janela->PaginaCarregada(3) || janela->PaginaCarregada(4));

    janela->PageControl2->setCurrentWidget(janela->tsResumo);
    ASSERT_TRUE(janela->PaginaCarregada(3));
    // Receivable: 150 overdue + 305 received; payable: 250 overdue + 250 paid.
    EXPECT_EQ(janela->ValorResumo("RFC_VLRVEN")->text(), "150,00");
    EXPECT_EQ(janela->ValorResumo("RFF_VLRPGT")->text(), "250,00");
    EXPECT_TRUE(janela->ValorResumo("VLRSAL")->text().contains("45,00"));
    EXPECT_DOUBLE_EQ(dm->RFP->FieldByName("VLRSAL").AsFloat(), -45.0);
    EXPECT_TRUE(janela->ValorResumo("VLRSAL")->styleSheet().contains("red")) << "a negative total is red";
    EXPECT_DOUBLE_EQ(dm->RFP->FieldByName("MEDATR").AsFloat(), 2.5) << "10 days over 4 instalments";
    EXPECT_EQ(janela->ValorResumo("ULTCOMFORMAT")->text(), "05/03/2026");
    EXPECT_EQ(janela->DB_renego->text(), "     1");

    janela->PageControl2->setCurrentWidget(janela->pg_Dividas);
    ASSERT_TRUE(janela->PaginaCarregada(4));
    EXPECT_EQ(dm->qr_Divida->RecordCount(), 3) << "every company with the same CNPJ root";
    EXPECT_DOUBLE_EQ(janela->TotalDividas(), 430.0);
    EXPECT_EQ(janela->gd_Dividas->TextoRodape("VLRDIV"), "430,00");

    janela->PageControl2->setCurrentWidget(janela->tsGrafico);
    ASSERT_TRUE(janela->PaginaCarregada(2));
    EXPECT_EQ(RotulosGraficoHistorico(janela->DBChartBar), (QStringList{"01/2026", "01/2026 -", "02/2026 -"}));

    // A new search unloads every page and loads only the active one.
    janela->btPesquisar->click();
    EXPECT_TRUE(janela->PaginaCarregada(2));
    EXPECT_FALSE(janela->PaginaCarregada(1) || janela->PaginaCarregada(3) || janela->PaginaCarregada(4));
    EXPECT_FALSE(dm->RFP->Active());

    // Without permission 147 the summary is not shown.
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[146] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    mensagens.clear();
    janela->AbreResumoFinanceiro(0);
    EXPECT_EQ(mensagens.value(0),
              QString::fromUtf8("Você não tem a permissão \"147 - Ver pagamentos a funcionários\", alguns dados financeiros não serão exibidos!"));
    EXPECT_FALSE(dm->RFP->Active());
}

TEST_F(JanelaHistorico, ReenviaEmailEAbreOsAnexos)
{
    // The attachment's bundle under the public folder.
    const QString publica = pasta.filePath("publico");
    QDir().mkpath(publica + "/anexos/historico");
    {
        QFile f(pasta.filePath("contrato.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Contrato de fornecimento assinado.");
    }
    TCompactFile c;
    c.MostreProgresso = false;
    c.Files = {pasta.filePath("contrato.txt")};
    c.Compacta(publica + "/anexos/historico/contrato.txt.cpt", 1);
    Conexao()->ExecSQL("UPDATE ZV_CFG SET PATH_ARQUIVOS = " + SqlLiteral(publica));
    Conexao()->ExecSQL("INSERT INTO ZV_ANX (CODFIL, SEQUEN, SEQMAI, NOMANX, ANEXO) "
                       "VALUES ('001', '      9992', '      9991', 'ausente.txt', 'anexos/historico/ausente.txt.cpt')");

    Abre();
    Pesquisa("14");
    janela->grdEventos->setFocus();
    janela->CarregaDetalhesEvento();
    EXPECT_EQ(dm->Itens->RecordCount(), 1);
    EXPECT_EQ(dm->Parcelas->RecordCount(), 2);
    EXPECT_TRUE(janela->bt_EnviaMail->isEnabled());
    EXPECT_TRUE(janela->pn_BtnEnviaMail->isVisibleTo(janela));

    const int antes = Valor("SELECT COUNT(*) FROM ZV_MAI").toInt();
    resposta = idNo;
    janela->bt_EnviaMail->click();
    EXPECT_EQ(perguntas, QStringList{"Tem certeza de que quer re-enviar este E-Mail?"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI").toInt(), antes) << "No queues nothing";

    // Working in branch 002 now: the copy is queued there.
    FilialAtual = "002";
    resposta = idYes;
    mensagens.clear();
    janela->bt_EnviaMail->click();
    EXPECT_EQ(mensagens, (QStringList{QString::fromUtf8("Arquivo em anexo não existe."), "E-Mail foi Re-enviado!"}));
    const QString novo = Valor("SELECT SEQUEN FROM ZV_MAI WHERE CODFIL = '002'").toString();
    EXPECT_EQ(novo.size(), 10);
    EXPECT_EQ(Valor("SELECT MAI_TO || '|' || MAI_FR || '|' || ASSUNT || '|' || TEXTOS || '|' || TIPMSG || '|' || FILCLI || CODCLI "
                    "|| '|' || FILUSU || CODUSU || '|' || EXCLUI || '|' || COALESCE(TO_CHAR(DATENV, 'YYYY'), 'sem envio') "
                    "FROM ZV_MAI WHERE CODFIL = '002'").toString(),
              "financeiro@historico.com.br|loja@demonstracao.com.br|Contrato de fornecimento|Segue o contrato assinado.|E|001   500|001  1|F|sem envio");
    EXPECT_EQ(Valor("SELECT STRING_AGG(NOMANX || '=' || COALESCE(ANEXO, '(vazio)'), ';' ORDER BY NOMANX) FROM ZV_ANX "
                    "WHERE CODFIL = '002' AND SEQMAI = " + SqlLiteral(novo)).toString(),
              "ausente.txt=(vazio);contrato.txt=anexos/historico/contrato.txt.cpt");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI WHERE CODFIL = '001' AND SEQUEN = '      9991' AND DATENV IS NOT NULL").toInt(), 1)
        << "the message re-sent is not changed";

    // A failure while queueing leaves nothing behind.
    Conexao()->ExecSQL("ALTER TABLE ZV_ANX ADD CONSTRAINT CK_TESTE CHECK (NOMANX <> 'ausente.txt') NOT VALID");
    mensagens.clear();
    const int depois = Valor("SELECT COUNT(*) FROM ZV_MAI").toInt();
    janela->bt_EnviaMail->click();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI").toInt(), depois) << "message and attachments or nothing";
    EXPECT_EQ(mensagens.size(), 2);
    EXPECT_FALSE(Conexao()->InTransaction());

    // Viewing: each attachment unpacked into the temporary folder and opened.
    TTesteAbreArquivo desktop;
    janela->ime_VisualizaAnexo->trigger();
    janela->ime_VisualizaAnexo->trigger();
    ASSERT_EQ(desktop.abertos.size(), 2) << "the bundle that exists, opened twice";
    EXPECT_EQ(desktop.conteudos.value(0), "Contrato de fornecimento assinado.");
    EXPECT_TRUE(desktop.abertos[0].startsWith(ObtemPastaTemporaria()));
    EXPECT_EQ(janela->ArquivosTemporarios().size(), 2);
    // Saving: into the chosen folder.
    const QString escolhida = pasta.filePath("salvos");
    QDir().mkpath(escolhida);
    DefineRespostaLocalizaDiretorio([&](QString& p) {
        p = escolhida;
        return true;
    });
    janela->ime_SalvaAnexos->trigger();
    EXPECT_TRUE(QFile::exists(escolhida + "/contrato.txt"));
    const QString temporario = desktop.abertos[0];
    janela->close();
    EXPECT_FALSE(QFile::exists(temporario)) << "closing deletes the files opened for viewing";
}

TEST_F(JanelaHistorico, ImprimeCadaRelatorioEmPdf)
{
    Conexao()->ExecSQL("INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, E_MAIL, TELCON) "
                       "VALUES ('001', '   500', 1, 'ANA COMPRAS', 'ana@historico.com.br', '1199998888')");
    Abre();
    Pesquisa("01");
    mensagens.clear();
    janela->btImpressaoClick();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Escolha um modelo de impressão pressionando a seta ao lado deste botão")});

    struct Caso {
        const char* nome;
        std::function<void(TfrmHistParc*)> acao;
        const char* relatorio;
    };
    const Caso casos[] = {
        {"vendas", [](TfrmHistParc* j) { j->btImpVenClick(); }, "rpHisParVenda"},
        {"compras", [](TfrmHistParc* j) { j->btImpComClick(); }, "rpHisParCompra"},
        {"cadastro", [](TfrmHistParc* j) { j->btImpCadClick(); }, "rpHisParCadastros"},
        {"eventos", [](TfrmHistParc* j) { j->MenuEventosClick(); }, "rpHistParEventos"},
        {"resumo", [](TfrmHistParc* j) { j->MenuResumoClick(); }, "rpResumoFinanceiro"},
        {"dividas", [](TfrmHistParc* j) { j->MenuImpDividasClick(); }, "rpDivida"},
        {"vendasitens", [](TfrmHistParc* j) { j->MenuImpVenItePadraoClick(); }, "rpHisParVendaItens"},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        const QString pdf = pasta.filePath(QString::fromLatin1(c.nome) + ".pdf");
        QString relatorio;
        EXPECT_GE(ImprimePdf([&] { c.acao(janela); }, pdf, &relatorio), 1) << c.nome;
        EXPECT_EQ(relatorio, c.relatorio);
        EXPECT_TRUE(mensagens.isEmpty()) << c.nome << ": " << mensagens.join("; ").toStdString();
        const QImage figura = Figura(pdf);
        ASSERT_FALSE(figura.isNull()) << c.nome;
        EXPECT_GT(PixelsEscuros(figura), 500) << c.nome << " has print on its page";
    }
    // "Vendas/Itens" read each sale's own items, and the filter is gone afterwards.
    EXPECT_FALSE(dm->DimHistoricoItem->Filtered());
    EXPECT_FALSE(dm->DimHistorico->AfterScroll);

    // The chart needs a default printer.
    TfrmHistParc::DefineTesteImpressoraPadrao([] { return false; });
    mensagens.clear();
    EXPECT_EQ(ImprimePdf([&] { janela->MenuGraficoClick(); }, pasta.filePath("grafico0.pdf")), 0);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows.")});
    TfrmHistParc::DefineTesteImpressoraPadrao([] { return true; });
    QString relatorio;
    EXPECT_EQ(ImprimePdf([&] { janela->MenuGraficoClick(); }, pasta.filePath("grafico.pdf"), &relatorio), 1);
    EXPECT_EQ(relatorio, "QuickcharBar");
    EXPECT_EQ(janela->PageControl2->currentWidget(), janela->tsGrafico);
    EXPECT_GT(PixelsEscuros(Figura(pasta.filePath("grafico.pdf"))), 500);
}

TEST_F(JanelaHistorico, SemDocumentoSoImprimeDepoisDasDividas)
{
    Abre();
    Pesquisa("01", "100");  // MARIA, without CPF or CNPJ
    mensagens.clear();
    EXPECT_EQ(ImprimePdf([&] { janela->btImpVenClick(); }, pasta.filePath("v.pdf")), 0);
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Parceiro não possui documento (CPF/CNPJ)."));
    janela->PageControl2->setCurrentWidget(janela->pg_Dividas);
    mensagens.clear();
    EXPECT_GE(ImprimePdf([&] { janela->MenuImpDividasClick(); }, pasta.filePath("d.pdf")), 1);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(JanelaHistorico, GuardaTipoEOrdemPorUsuario)
{
    Abre();
    Evento("09");
    janela->DBComboOrd->setCurrentIndex(3);
    janela->close();
    delete janela.data();
    Abre();
    EXPECT_EQ(janela->ComboEvento->currentData().toString(), "09");
    EXPECT_EQ(janela->DBComboOrd->currentIndex(), 3);
    EXPECT_EQ(janela->Tree->topLevelItem(0)->text(0), "Compra");
    janela->close();
    delete janela.data();

    TIniFile ini(ObtemArquivoIni());
    ini.WriteString("_frmHistParcGERENTE", "SelEve", "xx");
    Abre();
    EXPECT_EQ(janela->ComboEvento->currentIndex(), -1);
    janela->ComboParCod->setText("500");
    janela->ComboParCodExit();
    mensagens.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Informe o evento a considerar!"});
}

TEST_F(JanelaHistorico, CadastroAbreOParceiroNoRegistro)
{
    Abre();
    janela->ComboParCod->setText("500");
    janela->ComboParCodExit();
    QString semCadastro(1000, QLatin1Char('S'));
    semCadastro[0] = semCadastro[279] = QLatin1Char('N');
    DefinePermissoesSessao(semCadastro);
    janela->btCadastro->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Usuário sem permissão 01 ou 280 - Cadastro de parceiro."));
    EXPECT_FALSE(frmParceiro);
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    janela->btCadastro->click();
    ASSERT_TRUE(frmParceiro);
    QPointer<TfrmParceiro> cadastro = frmParceiro;
    EXPECT_TRUE(cadastro->isVisible());
    EXPECT_EQ(cadastro->EditCodigo->text().trimmed(), "500");
    EXPECT_EQ(cadastro->DBNOMCLI->text(), "HISTORICO DEMONSTRACAO LTDA");
    // Already open on a partner: brought back, and the register's own code exit keeps the partner being
    // edited (typed data are not thrown away).
    janela->ComboParCod->setText("7");
    janela->ComboParCodExit();
    janela->btCadastro->click();
    EXPECT_EQ(frmParceiro, cadastro.data());
    EXPECT_EQ(cadastro->DBNOMCLI->text(), "HISTORICO DEMONSTRACAO LTDA");
    resposta = idNo;
    cadastro->close();
    delete cadastro.data();
}

} // namespace
