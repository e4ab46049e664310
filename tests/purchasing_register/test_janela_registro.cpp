// The purchase register window as a buyer and a reader use it: opened from the main menu by
// permission, the two modes with what may be typed and how it is painted, the keys, OK with
// the financial window and the fuel unloading, Busca, the supplier key and its checks.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFLCCOM.h"
#include "ZVFLCPAR.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteDatas.h"
#include "ZVTesteRegistro.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

TEST_F(JanelaRegistro, MenuAbrePorPermissao)
{
    struct Caso {
        std::initializer_list<int> permissoes;
        bool abre, importar;
    } casos[] = {{{35}, true, true}, {{39}, true, false}, {{}, false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.abre + c.importar);
        Permissoes(c.permissoes);
        mensagens.clear();
        auto m = std::make_unique<TfrmMenu>();
        QSettings ini(QDir(m_ini->path()).filePath(QStringLiteral("TESTE.INI")), QSettings::IniFormat);
        m->LeLayout(ini);
        m->AplicaPermissoes();
        m->show();
        m->ExecutaAcao(QStringLiteral("acRegCom"));
        auto* form = qobject_cast<TfrmRegCompras*>(m->FormAtual());
        ASSERT_EQ(form != nullptr, c.abre);
        if (form) {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
            EXPECT_EQ(form->windowTitle(), "Registro de Compras");
            EXPECT_EQ(form->btImportar->isEnabled(), c.importar);
            EXPECT_FALSE(form->btOk->isEnabled());
            EXPECT_TRUE(form->btBusca->isEnabled());
            EXPECT_FALSE(form->Fichario->isEnabled());
            EXPECT_EQ(form->FilialEscolhida(), "001");
            form->close();
        } else {
            EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário não tem permissão para \"35 - Digitar Compras\" ou \"39 - Consultar Compras\"!"});
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(JanelaRegistro, ModosPermissoesECores)
{
    struct Caso {
        bool aberta, nova;
        std::initializer_list<int> permissoes;
        bool chaves, ok, pedido, desativa, importar, editavel;
    } casos[] = {
        {false, false, {35}, true, false, false, false, true, true},
        {true, true, {35}, false, true, true, false, false, true},
        {true, false, {35}, false, true, false, true, false, false},
        {true, true, {39}, false, false, false, false, false, false},
        {true, false, {39}, false, false, false, false, false, false},
        {false, false, {39}, true, false, false, false, false, false},
    };
    Abre();
    CarregaDemo();
    const QColor editavel = Papel(QPalette::Base), leitura = Papel(QPalette::Button), obrigatorio = Papel(QPalette::ToolTipBase);
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1%2 %3").arg(c.aberta).arg(c.nova).arg(*c.permissoes.begin()).toStdString());
        Permissoes(c.permissoes);
        janela->DefineModoTela(c.aberta, c.nova);
        janela->DefineCoresCabecalho(c.aberta, c.nova);
        EXPECT_EQ(janela->CompraAberta, c.aberta);
        EXPECT_EQ(janela->edNroNota->isEnabled(), c.chaves);
        EXPECT_EQ(janela->EditFilial->isEnabled(), c.chaves);
        EXPECT_EQ(janela->Fichario->isEnabled(), c.aberta);
        EXPECT_EQ(janela->btBusca->isEnabled(), !c.aberta);
        EXPECT_EQ(janela->btDesfaz->isEnabled(), c.aberta);
        EXPECT_EQ(janela->btOk->isEnabled(), c.ok);
        EXPECT_EQ(janela->btPedido->isEnabled(), c.pedido);
        EXPECT_EQ(janela->btDesativa->isEnabled(), c.desativa);
        EXPECT_EQ(janela->btImportar->isEnabled(), c.importar);
        EXPECT_EQ(janela->btIncluiParcela->isEnabled(), c.aberta && c.nova);
        // A plain field follows the mode; the always-writable and always-locked ones do not.
        EXPECT_EQ(TfrmRegCompras::SomenteLeitura(janela->edValorLiq), !c.editavel);
        EXPECT_EQ(TfrmRegCompras::SomenteLeitura(janela->edNumVol), !c.editavel);
        EXPECT_FALSE(TfrmRegCompras::SomenteLeitura(janela->dbOUTDES));
        EXPECT_FALSE(TfrmRegCompras::SomenteLeitura(janela->DBDATCMP));
        EXPECT_TRUE(TfrmRegCompras::SomenteLeitura(janela->DBVLRRET));
        EXPECT_TRUE(TfrmRegCompras::SomenteLeitura(janela->DB_FCP_ST));
        EXPECT_EQ(TfrmRegCompras::SomenteLeitura(janela->edBonif), *c.permissoes.begin() != 35);
        EXPECT_EQ(TfrmRegCompras::SomenteLeitura(janela->EDVLRFRE), !(c.aberta && c.nova && c.ok));
        // A control marked excluded (positive Tag) is left alone by the generic passes.
        EXPECT_FALSE(TfrmRegCompras::SomenteLeitura(janela->ed_pis));
        EXPECT_EQ(Fundo(janela->ed_pis), editavel);
        EXPECT_EQ(Fundo(janela->edNumVol), c.aberta && c.nova ? obrigatorio : leitura);
        EXPECT_EQ(Fundo(janela->edNroNota), c.aberta ? leitura : editavel);
        EXPECT_EQ(Fundo(janela->GridContasContabeis), obrigatorio);
        EXPECT_EQ(Fundo(janela->GridCentroDeCusto), editavel);
        EXPECT_EQ(Fundo(janela->DB_FCP_ST), leitura);
    }
}

TEST_F(JanelaRegistro, TeclasVistasPelaJanela)
{
    Abre();
    // Enter moves on, as Tab would.
    Tecla(janela->edNroSerie, Qt::Key_Return);
    EXPECT_EQ(janela->focusWidget(), janela->edSubserie);
    // F12 without a purchase does nothing; Esc on the supplier code (a combo with a search
    // button) neither.
    EXPECT_FALSE(Tecla(janela->edNroNota, Qt::Key_F12));
    Tecla(janela->DBCODFOR, Qt::Key_Escape);
    EXPECT_TRUE(janela->isVisible());
    // Open: Esc undoes (no question without changes); in key entry Esc closes.
    CarregaDemo();
    EXPECT_TRUE(janela->CompraAberta);
    Tecla(janela->edQtdTot, Qt::Key_Escape);
    EXPECT_FALSE(janela->CompraAberta);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    Tecla(janela->EditFilial, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
}

TEST_F(JanelaRegistro, OkDataDeEntradaGravacaoEDescarga)
{
    int gravacoes = 0, resultado = 0;
    DefineGravacaoCompra([&](TfrmRegCompras&) {
        ++gravacoes;
        return resultado;
    });
    QStringList descargas;
    DefineDescargaCombustivel([&](const QString& filfor, const QString& codfor, int flag, QWidget* chamador, const QString& numnot,
                                  const QString& subser, const QString& codser) {
        descargas << QStringList{filfor, codfor, QString::number(flag), numnot, subser, codser}.join('|');
        EXPECT_EQ(chamador, janela.data());
    });
    Abre();
    CarregaDemo();
    // Entry date (21/11/2026) after the branch's financial window: nothing is saved.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.TD_FIL SET FINMIN = '2026-01-01', FINMAX = '2026-10-31' WHERE CODFIL = '001'"));
    VerificaDataFilial(FilialAtual, true, QDateTime());
    janela->btOk->click();
    EXPECT_EQ(gravacoes, 0);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Aviso: Data de Entrada não está entre o intervalo de fechamento do financeiro."));
    EXPECT_FALSE(janela->Gravando);

    // Inside the window: saved; a fuel station unloads the fuel items of a saved purchase.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.TD_FIL SET FINMAX = '2026-12-31' WHERE CODFIL = '001';"
                                                    "UPDATE zelvar.ZV_CFG SET TIPPOS = 'T';"
                                                    "UPDATE zelvar.TD_CL1 SET COMBUS = 'T';"
                                                    "UPDATE zelvar.ZV_PRO SET CLASS1 = (SELECT MIN(CODTAB) FROM zelvar.TD_CL1)"
                                                    " WHERE FILMAT = '001' AND CODMAT = '005001'"));
    VerificaDataFilial(FilialAtual, true, QDateTime());
    mensagens.clear();
    resultado = 1;
    janela->edSubserie->setText(QStringLiteral("2"));
    janela->btOk->click();
    EXPECT_EQ(gravacoes, 1);
    EXPECT_EQ(descargas, QStringList{"001|   401|1|     7001|  2|1"});
    EXPECT_TRUE(janela->CompraAberta);

    // Without the seam the unloading's own checks speak.
    DefineDescargaCombustivel(nullptr);
    janela->edSubserie->clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.TD_CL1 SET COMBUS = 'F'"));
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << "no fuel item: no unloading";

    // A rolled-back save keeps what was typed: Desfaz asks before dropping it.
    resultado = 2;
    TZQuery* c = dm->qrDin_Compra;
    c->Edit();
    c->FieldByName("OBSERV").SetAsString("Digitado antes da falha");
    c->Post();
    mensagens.clear();
    resposta = idNo;
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Abandono de alteração: Foram alterados dados da compra. Deseja abandonar as alterações?"});
    EXPECT_TRUE(janela->CompraAberta);
    EXPECT_EQ(c->FieldByName("OBSERV").AsString(), "Digitado antes da falha");
    // Abandoned: back to key entry.
    resposta = idYes;
    janela->btOk->click();
    EXPECT_FALSE(janela->CompraAberta);
    EXPECT_TRUE(janela->btBusca->isEnabled());
}

TEST_F(JanelaRegistro, MenuDeGravacaoLembraAEscolha)
{
    int gravacoes = 0;
    DefineGravacaoCompra([&](TfrmRegCompras&) { return ++gravacoes, 0; });
    Abre();
    CarregaDemo();
    janela->MenuPadrao->trigger();
    EXPECT_TRUE(ImprimeAoGravar);
    EXPECT_TRUE(janela->MenuItemSalvaImprime->isChecked());
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Kept across windows, until "Salva" is chosen.
    Abre();
    CarregaDemo();
    EXPECT_TRUE(ImprimeAoGravar);
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(ImprimeAoGravar);
    EXPECT_EQ(gravacoes, 2);
    EXPECT_EQ(janela->MenuFilial->text(), "Relatórios da Filial 001");
}

TEST_F(JanelaRegistro, FechamentoComAlteracoes)
{
    int gravacoes = 0;
    DefineGravacaoCompra([&](TfrmRegCompras&) { return ++gravacoes, 0; });
    // A reader closes without a question, whatever is pending.
    Permissoes({39});
    Abre();
    CarregaDemo();
    dm->qrDin_Compra->Edit();
    dm->qrDin_Compra->FieldByName("DESCON").SetValue(-5);
    dm->qrDin_Compra->Post();
    EXPECT_TRUE(janela->close());
    EXPECT_TRUE(mensagens.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A buyer is asked: Cancel stays, Yes saves (and stays unless committed), No leaves.
    Permissoes({35});
    Abre();
    CarregaDemo();
    dm->qrDin_Compra->Edit();
    dm->qrDin_Compra->FieldByName("DESCON").SetValue(-5);
    dm->qrDin_Compra->Post();
    resposta = idCancel;
    EXPECT_FALSE(janela->close());
    resposta = idYes;
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(gravacoes, 1);
    resposta = idNo;
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(mensagens.size(), 3);
    EXPECT_EQ(mensagens[0], "Aviso: Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?");
}

TEST_F(JanelaRegistro, AbasDosItensPedemMoedaEData)
{
    Abre();
    CarregaDemo();
    struct Caso {
        const char* sql;
        const char* mensagem;
        bool entra;
    } casos[] = {
        {"CODMOE = NULL, DATCMP = NULL", "Aviso: Defina primeiro a moeda e a data da compra antes de entrar com os itens.", false},
        {"DATCMP = NULL", "Aviso: Defina primeiro a data da compra antes de entrar com os itens.", false},
        {"VLRLIQ = 0, VLRBON = 0", "Aviso: Informe todos os dados da guia Geral antes de informar os itens.", false},
        {"VLRLIQ = 0, VLRBON = 0, FINNFE = '2'", "", true},
        {"VLRLIQ = 150", "", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_COM SET CODMOE = 1, DATCMP = '2026-11-20', VLRLIQ = 150, FINNFE = '1';"
                                                        "UPDATE zelvar.ZV_COM SET %1 WHERE SEQUEN = '    700001'")
                                             .arg(QString::fromLatin1(c.sql)));
        // A purchase is never reloaded over an open one: back to key entry first.
        if (janela->CompraAberta)
            janela->btDesfaz->click();
        ASSERT_TRUE(janela->CarregaCompra());
        mensagens.clear();
        janela->Fichario->setCurrentWidget(janela->FichaProdutos);
        EXPECT_EQ(janela->Fichario->currentWidget() == janela->FichaProdutos, c.entra);
        EXPECT_EQ(mensagens.join('|'), QString::fromUtf8(c.mensagem));
    }
}

TEST_F(JanelaRegistro, BuscaCarregaEAcertaOEndereco)
{
    Abre();
    // Cancelled: Busca comes back and the keys stay.
    janela->edNroNota->setText(QStringLiteral("55"));
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    janela->btBusca->click();
    EXPECT_TRUE(janela->btBusca->isEnabled());
    EXPECT_EQ(janela->edNroNota->text(), "55");

    // The supplier of the demo purchase gets two addresses; the purchase names the second.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "INSERT INTO zelvar.ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, TIPEND, NOMCID, SIGEST, SIGNAT) VALUES"
        " ('001', '   401', '001', 1, '61000523000122', 2, 'SAO PAULO', 'SP', 0),"
        " ('001', '   401', '001', 2, '61000523000203', 4, 'CURITIBA', 'PR', 0);"
        "UPDATE zelvar.ZV_COM SET FILEND = '001', NUMEND = 2 WHERE SEQUEN = '    700001'"));
    DefineRoteiroPesquisas([](TfrmAchaBase& base) {
        auto* d = qobject_cast<TfrmAchaCom*>(&base);
        if (!d) {
            base.reject();
            return;
        }
        d->Marca("CheckBoxFor");
        d->EscolheItem("edForFil", "001 (Matriz)");
        d->Digita("ComboDlgFor", "401");
        d->Tecla(Qt::Key_Tab, "ComboDlgFor");
        d->Marca("ckDocumento");
        d->Digita("edNroSerie", "1");
        d->Digita("edNroNota", "7001");
        d->Tecla(Qt::Key_F4);
        d->EscolheLinha(0);
        d->Tecla(Qt::Key_F12);
    });
    janela->btBusca->click();
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->DBCODFOR->text(), "   401");
    EXPECT_EQ(janela->edNroNota->text(), "     7001");
    EXPECT_EQ(janela->edRazaoSocial->text(), "DISTRIBUIDORA");
    EXPECT_EQ(ModoCompra, "E");
    EXPECT_EQ(janela->luEnd->count(), 2);
    EXPECT_EQ(janela->luEnd->currentIndex(), 1);
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("UFNOTA").AsString(), "PR");
}

TEST_F(JanelaRegistro, CodigoDoFornecedor)
{
    Abre();
    int buscas = 0;
    DefineRoteiroPesquisas([&buscas](TfrmAchaBase& d) {
        ++buscas;
        d.reject();
    });
    auto digita = [this](const char* filial, const char* codigo) {
        const int i = janela->EditFilial->findData(QString::fromLatin1(filial));
        janela->EditFilial->setCurrentIndex(i);
        janela->DBCODFOR->setText(QString::fromLatin1(codigo));
        mensagens.clear();
        janela->DBCODFORExit();
    };
    // Typed right-aligned to six; the name, trade name and regime come with it.
    digita("001", "701");
    EXPECT_EQ(janela->DBCODFOR->text(), "   701");
    EXPECT_EQ(janela->edRazaoSocial->text(), "FORNECEDOR SIMPLES LTDA");
    EXPECT_FALSE(janela->lbRegimeSimples->isHidden());
    EXPECT_EQ(buscas, 0);
    // An unknown code opens the search; cancelled, the header stays.
    digita("001", "999");
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(janela->edRazaoSocial->text(), "FORNECEDOR SIMPLES LTDA");
    // An employee: refused, the branch takes the focus.
    digita("001", "1");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário sem permissão para registrar compras para este parceiro."});
    EXPECT_EQ(janela->focusWidget(), janela->EditFilial);

    // Branches of the chain ("0"): another company passes; the same company only with the
    // transfer parameter of that branch.
    const QString recusa = "Aviso: Não é permitido compras para filiais. Utilize a opção de entrada de transferência no ZiredIri.";
    digita("003", "0");
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(janela->edRazaoSocial->text(), "DEPOSITO ANTIGO LTDA");
    digita("002", "0");
    EXPECT_EQ(mensagens, QStringList{recusa});
    EXPECT_TRUE(janela->DBCODFOR->text().isEmpty());
    ExecutaComoSuperusuario(s_banco, QStringLiteral("INSERT INTO zelvar.ZV_IPC (ID_IPC, ID_PCS, FILIPC, IPCATI, VLRBOO)"
                                                    " VALUES (900, 2, '002', 'T', 'T')"));
    digita("002", "0");
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(janela->edRazaoSocial->text(), "COMERCIAL DEMONSTRACAO FILIAL 2");

    // Series and subseries.
    struct Caso {
        const char *serie, *serieFinal, *subserie, *subserieFinal;
    } casos[] = {{"ab", "AB", "1", "  1"}, {"1 ", "1", "", "   "}, {"u", "U", "123", "123"}};
    for (const Caso& c : casos) {
        janela->edNroSerie->setText(QString::fromLatin1(c.serie));
        janela->edSubserie->setText(QString::fromLatin1(c.subserie));
        janela->edNroSerieExit();
        janela->edSubserieExit();
        EXPECT_EQ(janela->edNroSerie->text(), QString::fromLatin1(c.serieFinal));
        EXPECT_EQ(janela->edSubserie->text(), QString::fromLatin1(c.subserieFinal));
    }
}

TEST_F(JanelaRegistro, AvisoDasOutrasDespesasEValorLiquido)
{
    Abre();
    CarregaDemo();
    janela->btAvisoDESPAR->click();
    janela->btAvisoOUTDES->click();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0], mensagens[1]);
    EXPECT_EQ(mensagens[0].count("\n\r"), 3);
    EXPECT_TRUE(mensagens[0].contains("combustíveis para transporte próprio. \n\r"));
    // With instalments the apportionments are left alone; the default account comes in.
    janela->edValorLiqExit();
    EXPECT_TRUE(!dm->qrDin_CentroDeCusto->Active() || dm->qrDin_CentroDeCusto->IsEmpty());
    ASSERT_EQ(dm->ContasContabeis->RecordCount(), 1);
    EXPECT_EQ(dm->ContasContabeis->FieldByName("TITCTA").AsString(), "3.1.1 - Mercadorias para revenda");
    EXPECT_EQ(dm->ContasContabeis->FieldByName("VLRRAT").AsString(), "150");
    EXPECT_EQ(dm->ContasContabeis->FieldByName("VIRTUAL").AsInteger(), 100);
}

TEST_F(JanelaRegistro, DataDaCompraApagadaEDigitada)
{
    Permissoes({35});
    Abre();
    CarregaDemo();
    dm->qrDin_Compra->Edit();
    ZVControles::ApagaData(janela->DBDATCMP);
    EXPECT_FALSE(janela->DBDATCMP->hasFocus()) << "Tab leaves the blank date";
    EXPECT_TRUE(dm->qrDin_Compra->FieldByName("DATCMP").IsNull());
    // The blank field takes the digits from the day on, as a filled one does.
    ZVControles::DigitaData(janela->DBDATCMP, "19112026");
    EXPECT_EQ(janela->DBDATCMP->date(), QDate(2026, 11, 19));
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("DATCMP").AsDate(), QDate(2026, 11, 19));
    resposta = idNo;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(JanelaRegistro, CamposTravadosSeguemTravadosAoEditarEAoPassarOFoco)
{
    for (int permissao : {35, 39}) {
        SCOPED_TRACE(permissao);
        Permissoes({permissao});
        Abre();
        CarregaDemo();
        QList<QWidget*> travados{janela->EDVLRFRE, janela->edBASSUB, janela->edSUBSTT, janela->DBVLRRET,
                                 janela->dbDESPAR, janela->edEspecie, janela->edNumVol, janela->edValorLiq};
        // The freight and IPI values stay open to a buyer of stored purchases.
        if (permissao != 35)
            travados << janela->DBPERFRE << janela->DBICMFRE << janela->DBIPITOT;
        // The header goes into edit (as Busca's address does), the always-writable entry date is
        // typed and left, a locked field gets the focus: what the mode locked stays locked.
        dm->qrDin_Compra->Edit();
        janela->DBDATCMP->setFocus();
        janela->DBDATCMP->setDate(QDate(2026, 11, 19));
        janela->edEspecie->setFocus();
        QApplication::processEvents();
        for (QWidget* w : travados)
            EXPECT_TRUE(TfrmRegCompras::SomenteLeitura(w)) << w->objectName().toStdString();
        EXPECT_FALSE(TfrmRegCompras::SomenteLeitura(janela->DBDATCMP));
        // A reader has the general tab disabled: the date is not typed there.
        EXPECT_EQ(janela->FichaGeral->isEnabled(), permissao == 35);
        if (permissao == 35) {
            EXPECT_EQ(dm->qrDin_Compra->FieldByName("DATCMP").AsDate(), QDate(2026, 11, 19));
        }
        // Key entry again: the fields follow the new mode.
        resposta = idYes;
        janela->btDesfaz->click();
        EXPECT_EQ(TfrmRegCompras::SomenteLeitura(janela->edNumVol), permissao != 35);
        resposta = idNo;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(JanelaRegistro, ContaTipoDeDocumentoECfopDoCabecalho)
{
    // A second note with the same keys but subseries 2, on the other account.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "INSERT INTO zelvar.ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, TIPPAR, FLGEST, DATCMP,"
        " DATOPE, VLRLIQ, CODMOE, CODCFO, FILCTA, SEQCTA, TIPCTA, UFNOTA, OBSERV) VALUES ('001', '    700002', '001', '   401',"
        " '1', '  2', '     7001', 'C', 'F', 'A', '2026-11-20', '2026-11-21', 80, 1, 2, '001', 11, 'G', 'PR', 'Subsérie 2')"));
    Abre();
    TZQuery* c = dm->qrDin_Compra;
    struct Caso {
        const char* subserie;
        const char* sequen;
        const char* observacao;
        const char* conta;
    } casos[] = {{"", "", "Compra de demonstração", "3.1.1 - Mercadorias para revenda"},
                 {"2", "", "Subsérie 2", "3.1.2 - Material de consumo"},
                 {"2", "    700002", "Subsérie 2", "3.1.2 - Material de consumo"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.subserie) + "/" + k.sequen);
        janela->DBCODFOR->setText(QStringLiteral("401"));
        janela->edNroSerie->setText(QStringLiteral("1"));
        janela->edSubserie->setText(QString::fromUtf8(k.subserie));
        janela->edNroNota->setText(QStringLiteral("7001"));
        ASSERT_TRUE(janela->CarregaCompra(*k.sequen ? QStringLiteral("001") : QString(), QString::fromUtf8(k.sequen)));
        ASSERT_EQ(c->RecordCount(), 1);
        EXPECT_EQ(c->FieldByName("OBSERV").AsString().toStdString(), k.observacao);
        // The lists show the purchase's account and CFOP; no document type yet.
        EXPECT_EQ(janela->cmbCTA->currentText().toStdString(), k.conta);
        EXPECT_TRUE(janela->DBNATURE->currentText().startsWith("1102 - ")) << janela->DBNATURE->currentText().toStdString();
        EXPECT_EQ(janela->bdLkCmbDESDOP->currentIndex(), -1);
        janela->btDesfaz->click();
    }

    // The demo purchase without instalments: leaving the net value applies the defaults of
    // its own account, whatever row the account list was left on.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DELETE FROM zelvar.ZV_PAG WHERE SEQUEN = '    700001'"));
    janela->edSubserie->clear();
    CarregaDemo();
    // The product detail follows the purchase's item.
    QApplication::processEvents();
    ASSERT_TRUE(dm->Detalhe->Active());
    EXPECT_EQ(dm->Detalhe->FieldByName("CODMAT").AsString(), "005001");
    dm->CTA->First();
    janela->edValorLiqExit();
    EXPECT_EQ(c->FieldByName("SEQCTA").AsInteger(), 10);
    ASSERT_TRUE(dm->qrDin_CentroDeCusto->Active());
    EXPECT_EQ(dm->qrDin_CentroDeCusto->RecordCount(), 2);

    // A document type chosen from its list goes into the header.
    ASSERT_GT(janela->bdLkCmbDESDOP->count(), 0);
    janela->bdLkCmbDESDOP->setCurrentIndex(0);
    emit janela->bdLkCmbDESDOP->activated(0);
    dm->DDOP->First();
    EXPECT_EQ(c->FieldByName("CODDOP").AsString(), dm->DDOP->FieldByName("CODTAB").AsString());
}
