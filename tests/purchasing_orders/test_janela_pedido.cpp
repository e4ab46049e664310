// The purchase-order window driven as a buyer uses it, on the demo orders: opened through
// its registered name, each order loaded by its typed number shows its status, locks and
// buttons; Novo takes the next number; Cancel/Activate flips the items in memory only; the
// keys follow their buttons; the item discount dialog turns its lines into VLRDES.
#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFAchaBase.h"
#include "ZVFDescontos.h"
#include "ZVFLCPED.h"
#include "ZVFPedCompra.h"
#include "ZVRtf.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace {

class JanelaPedido : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        perguntas.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.titulo + ": " + m.mensagem;
                return resposta;
            }
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        dm = std::make_unique<TdmPedCompra>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            resposta = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineExisteDescarte(nullptr);
        DefineHistoricoProduto({});
    }
    // A key as the person types it: to the control that has the focus.
    bool TeclaEm(QWidget* controle, int tecla)
    {
        QKeyEvent ev(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(controle, &ev);
        return ev.isAccepted();
    }
    // Runs the item discount button and answers how many dialogs it showed (each one
    // closed with O&K).
    int DialogosDeDesconto()
    {
        int dialogos = 0;
        QTimer::singleShot(0, [&dialogos] {
            if (auto* d = qobject_cast<TFrmDescontos*>(QApplication::activeModalWidget())) {
                ++dialogos;
                d->OkClick();
            }
        });
        janela->btDescontoItemClick();
        QCoreApplication::processEvents();
        return dialogos;
    }
    TfrmPedCompra* Abre()
    {
        janela = new TfrmPedCompra(nullptr, dm.get());
        janela->show();
        return janela;
    }
    void Digita(const QString& numero)
    {
        janela->EditCodigo->setText(numero);
        emit janela->EditCodigo->editingFinished();
    }
    bool Tecla(int tecla)
    {
        QKeyEvent ev(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(janela, &ev);
        return ev.isAccepted();
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
    QStringList StatusItens()
    {
        QStringList r;
        for (dm->Item->First(); !dm->Item->Eof(); dm->Item->Next())
            r << Txt(dm->Item, "NUMITE") + "=" + Txt(dm->Item, "FLGEST") + "/" + QString::number(dm->Item->FieldByName("QTDCAN").AsFloat());
        return r;
    }

    std::unique_ptr<TdmPedCompra> dm;
    QPointer<TfrmPedCompra> janela;
    QStringList mensagens, perguntas;
    int resposta = idYes;
};

TEST_F(JanelaPedido, AbrePeloNomeRegistradoEmModoDeConsulta)
{
    TFabricaJanela fabrica = FabricaJanela(QStringLiteral("frmPedCompra"));
    ASSERT_TRUE(fabrica);
    std::unique_ptr<QWidget> criada(fabrica(nullptr));
    auto* pedido = qobject_cast<TfrmPedCompra*>(criada.get());
    ASSERT_NE(pedido, nullptr);
    EXPECT_EQ(pedido->windowTitle(), QStringLiteral("Pedidos de Compras"));
    EXPECT_EQ(pedido->TipoPedido(), QLatin1Char('C'));
    criada.reset();

    Abre();
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(janela->FalhaAbertura());
    for (QWidget* w : {(QWidget*)janela->EditFilial, (QWidget*)janela->EditCodigo, (QWidget*)janela->btBusca,
                       (QWidget*)janela->btNovo, (QWidget*)janela->cbTabelaPreco})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : {(QWidget*)janela->OkBtn, (QWidget*)janela->btDesfaz, (QWidget*)janela->btDesativa,
                       (QWidget*)janela->Fichario, (QWidget*)janela->pnCabecalho})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(janela->EditFilial->currentData().toString(), QStringLiteral("001"));
    // The configuration's price table is chosen; the lot columns belong to replenishment.
    EXPECT_EQ(janela->cbTabelaPreco->currentText(), Valor("SELECT DESPRE FROM ZV_TPR TPR, ZV_CFG CFG "
                                                          "WHERE TPR.CODFIL = CFG.FILPRE AND TPR.CODPRE = CFG.CODPRE").toString());
    EXPECT_EQ(janela->ColunasRemovidas(), (QStringList{"NUMLOT", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM"}));
    EXPECT_EQ(janela->pmRelatorios->RBList, (QStringList{"MenuItemSalvaImprime=PEDIDOS", "MenuFilial=PEDIDOS\\001"}));
    EXPECT_EQ(dmPedidoAtual, dm.get());
}

TEST_F(JanelaPedido, CadaPedidoMostraSeuStatusTravasEBotoes)
{
    struct Caso {
        const char* digitado;
        const char* status;     // in memory after the load
        int imagem;
        const char* botao;      // Cancel/Activate caption
        bool botaoHabilitado, editavel, fornecedor, transmitido;
        int itens;
        const char* mensagem;
    };
    const QList<Caso> casos{
        {"101", "A", 24, "&Cancela", true, true, true, false, 2, ""},
        {" 102", "C", 9, "&Ativa", true, true, false, false, 2, ""},
        {"103", "A", 24, "&Cancela", true, true, true, false, 1, "Aviso: Este pedido estava reprovado e foi reaberto."},
        {"104", "2", 29, "&Cancela", false, false, false, false, 1, ""},
        {"105 ", "E", 50, "&Cancela", false, false, false, false, 1, ""},
        {"106", "A", 24, "&Cancela", true, true, true, true, 1, ""},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        mensagens.clear();
        Digita(QString::fromLatin1(c.digitado));
        ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
        EXPECT_EQ(mensagens.join('|'), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Txt(dm->Pedido, "NUMPED"), NumeroPedidoArmazenado(QString::fromLatin1(c.digitado)));
        EXPECT_EQ(Txt(dm->Pedido, "FLGEST"), QString::fromLatin1(c.status));
        EXPECT_EQ(janela->imStatus->property("imagem").toInt(), c.imagem);
        EXPECT_EQ(janela->btDesativa->text(), QString::fromLatin1(c.botao));
        EXPECT_EQ(janela->btDesativa->isEnabled(), c.botaoHabilitado);
        EXPECT_EQ(janela->btSugestao->isEnabled(), c.editavel);
        EXPECT_EQ(janela->edDATENT->isEnabled(), c.editavel);
        EXPECT_EQ(janela->cbCODMOE->isEnabled(), c.editavel);
        EXPECT_EQ(janela->edCODFOR->isEnabled(), c.fornecedor);
        EXPECT_EQ(janela->cbFILFOR->isEnabled(), c.fornecedor);
        EXPECT_EQ(janela->btIncluiItem->isEnabled(), c.fornecedor);
        EXPECT_EQ(janela->DBGridItens->ReadOnly, !c.fornecedor);
        EXPECT_TRUE(janela->OkBtn->isEnabled());
        EXPECT_EQ(janela->ckTransmitido->isChecked(), c.transmitido);
        EXPECT_EQ(janela->imCadeadoFechado->isVisibleTo(janela), c.transmitido);
        EXPECT_EQ(janela->imCadeadoAberto->isVisibleTo(janela), !c.transmitido);
        EXPECT_EQ(dm->Item->RecordCount(), c.itens);
        EXPECT_EQ(janela->edNomeFornecedor->text(), QStringLiteral("D'AVILA"));
        // Undo without changes returns to browse mode without a question (the rejected
        // order was reopened in memory: that is a change).
        perguntas.clear();
        resposta = idYes;
        janela->btDesfaz->click();
        EXPECT_FALSE(janela->Editando());
        EXPECT_EQ(perguntas.isEmpty(), QString::fromLatin1(c.digitado) != QLatin1String("103"));
    }
    // Nothing was written.
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_PED WHERE NUMPED = '     103'").toString(), QStringLiteral("0"));
}

TEST_F(JanelaPedido, NumeroInexistenteOuDeReposicaoNaoAbre)
{
    Abre();
    for (const char* numero : {"999", "107"}) {
        mensagens.clear();
        Digita(QString::fromLatin1(numero));
        EXPECT_FALSE(janela->Editando()) << numero;
        EXPECT_EQ(mensagens, QStringList{"Aviso: Código do pedido de compra não existe!"}) << numero;
        EXPECT_TRUE(janela->EditCodigo->text().isEmpty());
    }
    // The same order between branches of different companies is an ordinary order.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET NUMDOC = '11111111000100' WHERE FILCLI = '002' AND CODCLI = '     0'");
    mensagens.clear();
    Digita("107");
    EXPECT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
}

TEST_F(JanelaPedido, BuscaCarregaOPedidoEscolhido)
{
    Abre();
    int dialogos = 0;
    DefineRoteiroPesquisas([&dialogos](TfrmAchaBase& d) {
        ++dialogos;
        d.reject();
    });
    janela->btBusca->click();
    EXPECT_EQ(dialogos, 1);
    EXPECT_FALSE(janela->Editando());
    // A typed number that exists is taken at once.
    janela->EditCodigo->setText(QStringLiteral("101"));
    EXPECT_TRUE(Tecla(Qt::Key_F4));
    EXPECT_EQ(dialogos, 1);
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Txt(dm->Pedido, "NUMPED"), QStringLiteral("     101"));
    // The address of the order is shown and the list sits on it.
    EXPECT_TRUE(janela->cbEndereco->isEnabled());
    EXPECT_EQ(janela->cbEndereco->currentData().toInt(), 1);
}

TEST_F(JanelaPedido, NovoTomaOProximoNumeroEAbaDeItensExigeFornecedor)
{
    Abre();
    EXPECT_TRUE(Tecla(Qt::Key_F10));
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->EditCodigo->text(), QStringLiteral("     108"));
    EXPECT_EQ(janela->ModoCadastro(), QLatin1Char('I'));
    EXPECT_EQ(dm->Pedido->State(), TZDataSetState::dsInsert);
    EXPECT_EQ(Txt(dm->Pedido, "FLGEST"), QStringLiteral("A"));
    EXPECT_EQ(Txt(dm->Pedido, "NUMPED"), QStringLiteral("     108"));
    EXPECT_EQ(dm->Pedido->FieldByName("SIGNAT").AsInteger(), 2);
    EXPECT_EQ(dm->Pedido->FieldByName("CODMOE").AsInteger(), 0);
    EXPECT_EQ(Txt(dm->Pedido, "ATUPED"), QStringLiteral("T"));
    EXPECT_TRUE(janela->ckATUPED->isChecked());
    EXPECT_EQ(dm->Pedido->FieldByName("DATPED").AsDate(), Valor("SELECT CAST(AGORA() AS DATE)").toDate());
    EXPECT_EQ(janela->ContadorNumeroItem(), 0);
    EXPECT_EQ(dm->Item->RecordCount(), 0);

    janela->Fichario->setCurrentWidget(janela->tsItens);
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsGeral);
    EXPECT_EQ(mensagens, QStringList{"Erro: Defina primeiro o fornecedor para poder prosseguir!"});

    // Undo asks (a new order is a change); No keeps editing, Yes returns to browse mode.
    resposta = idNo;
    EXPECT_TRUE(Tecla(Qt::Key_Escape));
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(perguntas, QStringList{"Abandono de alteração: Foram alterados dados do pedido. Deseja abandonar as alterações?"});
    resposta = idYes;
    EXPECT_TRUE(Tecla(Qt::Key_Escape));
    EXPECT_FALSE(janela->Editando());
    // The next new order takes the next number; nothing reached ZV_PED.
    EXPECT_TRUE(Tecla(Qt::Key_F10));
    EXPECT_EQ(janela->EditCodigo->text(), QStringLiteral("     109"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PED WHERE NUMPED IN ('     108', '     109')").toInt(), 0);
}

TEST_F(JanelaPedido, CancelaEAtivaViramOsItensSoNaMemoria)
{
    Abre();
    Digita("101");
    ASSERT_TRUE(janela->Editando());
    EXPECT_TRUE(Tecla(Qt::Key_F6));
    EXPECT_EQ(Txt(dm->Pedido, "FLGEST"), QStringLiteral("C"));
    EXPECT_EQ(StatusItens(), (QStringList{"1=C/0", "3=C/0"}));
    EXPECT_EQ(janela->btDesativa->text(), QStringLiteral("&Ativa"));
    EXPECT_EQ(janela->imStatus->toolTip(), QStringLiteral("Este pedido foi cancelado."));
    EXPECT_FALSE(janela->btIncluiItem->isEnabled());
    EXPECT_FALSE(janela->btExcluiItem->isEnabled());
    janela->btDesativa->click();
    EXPECT_EQ(Txt(dm->Pedido, "FLGEST"), QStringLiteral("A"));
    EXPECT_EQ(StatusItens(), (QStringList{"1=A/0", "3=A/0"}));
    EXPECT_TRUE(janela->btIncluiItem->isEnabled());
    resposta = idYes;
    janela->btDesfaz->click();

    // The cancelled order: only the item without a receiving purchase item comes back,
    // with its cancelled quantity cleared.
    Digita("102");
    ASSERT_TRUE(janela->Editando());
    EXPECT_TRUE(Tecla(Qt::Key_F6));
    EXPECT_EQ(Txt(dm->Pedido, "FLGEST"), QStringLiteral("A"));
    EXPECT_EQ(StatusItens(), (QStringList{"1=A/0", "2=C/1"}));
    EXPECT_EQ(janela->btDesativa->text(), QStringLiteral("&Cancela"));
    janela->btDesfaz->click();
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST || '/' || CAST(QTDCAN AS INTEGER), ',' ORDER BY NUMPED, NUMITE) FROM ZV_IPE "
                    "WHERE NUMPED IN ('     101', '     102')").toString(),
              QStringLiteral("A/0,A/0,A/0,C/5,C/1"));

    // A delivered order: the button is off and F6 passes on.
    Digita("105");
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(Tecla(Qt::Key_F6));
    EXPECT_EQ(Txt(dm->Pedido, "FLGEST"), QStringLiteral("E"));
}

TEST_F(JanelaPedido, TeclasSeguemOsBotoesEFechamentoPerguntaSeHaAlteracoes)
{
    Abre();
    // F12 and F6 while their buttons are off pass on.
    EXPECT_FALSE(Tecla(Qt::Key_F12));
    EXPECT_FALSE(Tecla(Qt::Key_F6));
    Digita("101");
    ASSERT_TRUE(janela->Editando());
    // F4 and F10 are browse-mode keys.
    EXPECT_FALSE(Tecla(Qt::Key_F10));
    EXPECT_FALSE(Tecla(Qt::Key_F4));
    // Esc with unchanged data returns to browse mode without a question.
    EXPECT_TRUE(Tecla(Qt::Key_Escape));
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(perguntas.isEmpty());

    // Closing with changes asks; Cancel keeps the window in edit mode.
    Digita("101");
    janela->btDesativa->click();
    resposta = idCancel;
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(perguntas, QStringList{"Aviso: Foram alterados dados do pedido. Deseja gravar as alterações antes de sair da tela?"});
    // Undo, then Esc in browse mode closes the window.
    resposta = idYes;
    janela->btDesfaz->click();
    EXPECT_TRUE(Tecla(Qt::Key_Escape));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
}

TEST_F(JanelaPedido, FalhaNaAberturaDasTabelasFechaAJanela)
{
    Conexao()->ExecSQL("ALTER TABLE ZV_CPE RENAME TO ZV_CPE_FORA");
    Abre();
    EXPECT_TRUE(janela->FalhaAbertura());
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("Falha na abertura da tabela."))) << mensagens[0].toStdString();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    Conexao()->ExecSQL("ALTER TABLE ZV_CPE_FORA RENAME TO ZV_CPE");
}

TEST_F(JanelaPedido, GradeDeItensSegueOStatusAoMoverOCursor)
{
    Abre();
    Digita("101");
    ASSERT_TRUE(janela->Editando());
    janela->Fichario->setCurrentWidget(janela->tsItens);
    // Moving between the items of an open order keeps the grid editable; the columns the
    // program fills are read-only, the typed ones are not.
    dm->Item->First();
    dm->Item->Next();
    EXPECT_FALSE(janela->DBGridItens->ReadOnly);
    EXPECT_TRUE(janela->btDescontoItem->isEnabled());
    for (const char* c : {"FLGEST", "ORDITE", "QTDITE", "DESMAT", "PRECOV"})
        EXPECT_TRUE(dm->Item->FieldByName(c).ReadOnly) << c;
    for (const char* c : {"QTDPED", "VLRUNI", "ICMITE", "CODBUS"})
        EXPECT_FALSE(dm->Item->FieldByName(c).ReadOnly) << c;
    // Cancel and activate again: still editable, still protected.
    EXPECT_TRUE(Tecla(Qt::Key_F6));
    EXPECT_TRUE(janela->DBGridItens->ReadOnly);
    EXPECT_TRUE(Tecla(Qt::Key_F6));
    dm->Item->Last();
    EXPECT_EQ(Txt(dm->Pedido, "FLGEST"), QStringLiteral("A"));
    EXPECT_FALSE(janela->DBGridItens->ReadOnly);
    EXPECT_TRUE(dm->Item->FieldByName("FLGEST").ReadOnly);
    resposta = idYes;
    janela->btDesfaz->click();

    // A cancelled order: read-only on every row, and its item discounts stay as they are.
    Digita("102");
    ASSERT_TRUE(janela->Editando());
    dm->Item->Last();
    dm->Item->First();
    EXPECT_TRUE(janela->DBGridItens->ReadOnly);
    EXPECT_FALSE(janela->btDescontoItem->isEnabled());
    EXPECT_EQ(DialogosDeDesconto(), 0);
    // Activated, the item received by a purchase stays cancelled and read-only; the other
    // one is edited.
    EXPECT_TRUE(Tecla(Qt::Key_F6));
    ASSERT_TRUE(dm->Item->Locate(QStringLiteral("NUMITE"), 2));
    EXPECT_TRUE(janela->DBGridItens->ReadOnly);
    EXPECT_EQ(DialogosDeDesconto(), 0);
    ASSERT_TRUE(dm->Item->Locate(QStringLiteral("NUMITE"), 1));
    EXPECT_FALSE(janela->DBGridItens->ReadOnly);
    EXPECT_EQ(DialogosDeDesconto(), 1);

    // A delivered order is not edited at all.
    resposta = idYes;
    janela->btDesfaz->click();
    Digita("105");
    dm->Item->First();
    EXPECT_TRUE(janela->DBGridItens->ReadOnly);
    EXPECT_FALSE(janela->btDescontoItem->isEnabled());
}

TEST_F(JanelaPedido, TeclasChegamPeloControleComFoco)
{
    Abre();
    int dialogos = 0;
    DefineRoteiroPesquisas([&dialogos](TfrmAchaBase& d) {
        ++dialogos;
        d.reject();
    });
    // In browse mode the branch combo has the focus: F4 searches instead of opening its list.
    EXPECT_EQ(janela->focusWidget(), janela->EditFilial);
    EXPECT_TRUE(TeclaEm(janela->EditFilial, Qt::Key_F4));
    EXPECT_EQ(dialogos, 1);
    EXPECT_FALSE(janela->EditFilial->view()->isVisible());
    // Enter in the number field moves on and loads the order.
    janela->EditCodigo->setText(QStringLiteral("101"));
    EXPECT_TRUE(TeclaEm(janela->EditCodigo, Qt::Key_Return));
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Txt(dm->Pedido, "NUMPED"), QStringLiteral("     101"));
    // In the item grid F2 copies (the order search asks for the source) and F6 cancels
    // (the grid would start editing a cell).
    janela->Fichario->setCurrentWidget(janela->tsItens);
    EXPECT_TRUE(TeclaEm(janela->DBGridItens, Qt::Key_F2));
    EXPECT_EQ(dialogos, 2);
    EXPECT_TRUE(TeclaEm(janela->DBGridItens, Qt::Key_F6));
    EXPECT_EQ(Txt(dm->Pedido, "FLGEST"), QStringLiteral("C"));
    // F4 belongs to browse mode: in edit mode it passes on; Esc undoes from any control.
    TeclaEm(janela->edPEDFOR, Qt::Key_F4);
    EXPECT_EQ(dialogos, 2);
    resposta = idYes;
    EXPECT_TRUE(TeclaEm(janela->edPEDFOR, Qt::Key_Escape));
    EXPECT_FALSE(janela->Editando());
}

TEST_F(JanelaPedido, DetalheDoProdutoEObservacaoDoPedidoBuscado)
{
    for (const char* sql : {
             "INSERT INTO TD_DIV (CODTAB, NOMDIV) VALUES (6001, 'Acabamento')",
             "INSERT INTO TD_SUB (CODTAB, NOMSUB) VALUES (6001, 'Medida')",
             "INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES (6001, 'Fixadores', 'T', 6001, 6001)",
             "UPDATE ZV_PRO SET CODGRA = 6001 WHERE FILMAT = '001' AND CODMAT = '006001'"})
        Conexao()->ExecSQL(QString::fromLatin1(sql));
    Abre();
    Digita("101");
    ASSERT_TRUE(janela->Editando());
    janela->Fichario->setCurrentWidget(janela->tsItens);
    // The detail view hides the product columns and shows them for the current item.
    janela->btZoom->click();
    EXPECT_TRUE(janela->pnDetalheProduto->isVisibleTo(janela));
    EXPECT_FALSE(janela->DBGridItens->CamposMostrados().contains(QStringLiteral("DESMAT")));
    EXPECT_EQ(janela->DBGridItens->maximumHeight(), 327);
    QTreeWidget* lista = janela->lvDetalheProduto;
    dm->Item->First();
    ASSERT_EQ(lista->topLevelItemCount(), 1);
    EXPECT_EQ(lista->topLevelItem(0)->text(0), QStringLiteral("PARAFUSO 6MM"));
    EXPECT_EQ(lista->topLevelItem(0)->text(3), QStringLiteral("UNICA"));
    EXPECT_EQ(lista->headerItem()->text(3), QStringLiteral("Acabamento"));
    EXPECT_EQ(lista->headerItem()->text(4), QStringLiteral("Medida"));
    dm->Item->Next();
    ASSERT_EQ(lista->topLevelItemCount(), 1);
    EXPECT_EQ(lista->topLevelItem(0)->text(0), Txt(dm->Item, "DESMAT"));
    EXPECT_NE(Txt(dm->Item, "CODMAT"), QStringLiteral("006001"));
    janela->btZoom->click();
    EXPECT_FALSE(janela->pnDetalheProduto->isVisibleTo(janela));
    EXPECT_TRUE(dm->Item->FieldByName("DESMAT").Visible);
    EXPECT_EQ(janela->DBGridItens->maximumHeight(), QWIDGETSIZE_MAX);
    // The header discount lines choose their type from the list.
    const TZEditorColuna* tipo = janela->grDescontos->EditorColuna(QStringLiteral("TIPDES"));
    ASSERT_NE(tipo, nullptr);
    EXPECT_FALSE(tipo->itens.isEmpty());
    resposta = idYes;
    janela->btDesfaz->click();

    // An order chosen in the search whose stored number is wider than the field; its
    // notes are rich text and show as text, captioned above the editor.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        auto* p = qobject_cast<TfrmAchaPed*>(&d);
        if (!p) {
            d.reject();
            return;
        }
        p->Tecla(Qt::Key_F4);
        TZQuery* q = p->Grade()->DataSet();
        int linha = -1;
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("NUMPED")).toString() == QLatin1String("         1")
                && q->ValorLinha(i, q->IndiceCampo("CODFIL")).toString() == QLatin1String("001"))
                linha = i;
        ASSERT_GE(linha, 0);
        p->EscolheLinha(linha);
        p->Tecla(Qt::Key_F12);
    });
    janela->EditCodigo->clear();
    janela->btBusca->click();
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Txt(dm->Pedido, "NUMPED"), QStringLiteral("         1"));
    EXPECT_EQ(janela->EditCodigo->text(), QStringLiteral("1"));
    EXPECT_TRUE(janela->DBOBSERV->toPlainText().startsWith(QStringLiteral("Entregar pela manhã"))) << janela->DBOBSERV->toPlainText().toStdString();
    EXPECT_FALSE(janela->DBOBSERV->toPlainText().contains(QStringLiteral("rtf")));
    EXPECT_EQ(janela->lbObservacao->text(), QStringLiteral("Observação: pedido 001-1"));
    EXPECT_EQ(janela->pcDetalhes->tabText(2), QStringLiteral("&5 - Observações"));
}

TEST_F(JanelaPedido, FaltasJaEnviadasTravamOFornecedor)
{
    DefineExisteDescarte([](TfrmPedCompra& j) { return j.Dm()->Pedido->FieldByName("NUMPED").AsString() == "     101"; });
    Abre();
    EXPECT_TRUE(dm->JanelaRegistroAberta);
    Digita("101");
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->edCODFOR->isEnabled());
    EXPECT_FALSE(janela->cbFILFOR->isEnabled());
    EXPECT_TRUE(janela->btSugestao->isEnabled());
    resposta = idYes;
    janela->btDesfaz->click();
    Digita("106");
    EXPECT_TRUE(janela->edCODFOR->isEnabled());
    janela->btDesfaz->click();
    // A delivered order is not unlocked by the rule.
    Digita("105");
    EXPECT_FALSE(janela->edCODFOR->isEnabled());
    janela->btDesfaz->click();
    // Closed, the window no longer gives new items the remembered ICMS.
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(janela.isNull());
    EXPECT_FALSE(dm->JanelaRegistroAberta);
}

// Drives the modal discount dialog once it is shown.
void NoDialogoDeDescontos(std::function<void(TFrmDescontos&)> acao)
{
    QTimer::singleShot(0, [acao] {
        auto* d = qobject_cast<TFrmDescontos*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        acao(*d);
        if (d->isVisible())
            d->OkClick();
    });
}

TEST_F(JanelaPedido, DialogoDeDescontosTransformaAsLinhasEmVLRDES)
{
    Abre();
    Digita("101");
    ASSERT_TRUE(janela->Editando());
    janela->Fichario->setCurrentWidget(janela->tsItens);
    dm->Item->First();
    // The item's line of 10 % and a new one of 5 %: a cascade over 14.40, not a sum.
    bool fechouPeloTitulo = true;
    NoDialogoDeDescontos([&](TFrmDescontos& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Descontos"));
        EXPECT_EQ(dm->quDescon->RecordCount(), 1);
        d.close();
        fechouPeloTitulo = !d.isVisible();
        d.btInclui->click();
        dm->quDescon->FieldByName("DESCON").SetAsFloat(5);
        dm->quDescon->FieldByName("TIPDES").SetAsInteger(2);
        d.btOk->click();
    });
    janela->btDescontoItem->click();
    EXPECT_FALSE(fechouPeloTitulo);
    EXPECT_NEAR(dm->Item->FieldByName("VLRDES").AsFloat(), -2.088, 1e-9);
    EXPECT_EQ(Txt(dm->Item, "TRODES"), QStringLiteral("T"));
    QStringList linhas;
    for (dm->quDescon->First(); !dm->quDescon->Eof(); dm->quDescon->Next())
        linhas << Txt(dm->quDescon, "NUMDES") + ":" + Txt(dm->quDescon, "SEQIPE");
    const QString seq = Txt(dm->Item, "SEQUEN");
    EXPECT_EQ(linhas, (QStringList{"1:" + seq, "2:" + seq}));

    // Every line deleted: VLRDES 0.
    NoDialogoDeDescontos([&](TFrmDescontos& d) {
        while (!dm->quDescon->IsEmpty())
            d.btExclui->click();
    });
    janela->btDescontoItem->click();
    EXPECT_EQ(dm->Item->FieldByName("VLRDES").AsFloat(), 0);
    // Nothing reached the database.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_DXI").toInt(), 1);
}

TEST_F(JanelaPedido, ItemSemDescontosTomaOsDoFornecedorERenumera)
{
    // The supplier's lines of another branch are not this item's.
    Conexao()->ExecSQL("INSERT INTO ZV_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES) "
                       "VALUES ('002', '001', '006001', 0, 0, '001', '     8', 1, 7, 1)");
    Abre();
    Digita("106");
    ASSERT_TRUE(janela->Editando());
    dm->Item->First();
    // The supplier's 10 % and 5 %, then three more lines of which the first two go:
    // what is left is renumbered 1, 2, 3.
    NoDialogoDeDescontos([&](TFrmDescontos& d) {
        EXPECT_EQ(dm->quDescon->RecordCount(), 2);
        for (double p : {1.0, 2.0, 3.0}) {
            d.btInclui->click();
            dm->quDescon->FieldByName("DESCON").SetAsFloat(p);
            dm->quDescon->FieldByName("TIPDES").SetAsInteger(1);
        }
        dm->quDescon->CheckBrowseMode();
        dm->quDescon->First();
        d.btExclui->click();
        d.btExclui->click();
        d.btOk->click();
    });
    janela->btDescontoItem->click();
    QStringList linhas;
    for (dm->quDescon->First(); !dm->quDescon->Eof(); dm->quDescon->Next())
        linhas << Txt(dm->quDescon, "NUMDES") + "=" + QString::number(dm->quDescon->FieldByName("DESCON").AsFloat());
    EXPECT_EQ(linhas, (QStringList{"1=1", "2=2", "3=3"}));
    // 43.20 less 1 %, 2 % and 3 % in cascade.
    EXPECT_NEAR(dm->Item->FieldByName("VLRDES").AsFloat(), 43.20 * 0.99 * 0.98 * 0.97 - 43.20, 1e-9);
}

TEST_F(JanelaPedido, LinhaNovaNaoDigitadaNaoImpedeOOK)
{
    Abre();
    Digita("101");
    ASSERT_TRUE(janela->Editando());
    dm->Item->First();
    bool ficou = false;
    NoDialogoDeDescontos([&](TFrmDescontos& d) {
        d.btInclui->click();
        d.btInclui->click();
        d.btOk->click();
        ficou = d.isVisible();
        if (ficou)
            d.btExclui->click();
    });
    janela->btDescontoItem->click();
    EXPECT_FALSE(ficou);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(dm->quDescon->RecordCount(), 1);
    EXPECT_NEAR(dm->Item->FieldByName("VLRDES").AsFloat(), -1.44, 1e-9);
}

TEST_F(JanelaPedido, DescontosDoPedidoEmCascataETotais)
{
    Abre();
    Digita("101");
    ASSERT_TRUE(janela->Editando());
    janela->pcDetalhes->setCurrentWidget(janela->tsDescontos);
    TZQuery* linhas = dm->qr_DescPed;
    auto num = [this](const char* campo) { return dm->Pedido->FieldByName(campo).AsFloat(); };
    auto linhasTexto = [&] {
        QStringList r;
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            r << Txt(linhas, "NUMDES") + ":" + Txt(linhas, "TIPO") + ":" + QString::number(linhas->FieldByName("DESCON").AsFloat());
        return r;
    };
    // The order's 5 % discount and 5 % surcharge, then a typed 10 %: a cascade over 64.80.
    janela->btIncluiDesconto->click();
    linhas->FieldByName("DIGITAVEL").SetAsFloat(10);
    linhas->FieldByName("TIPDES").SetAsInteger(1);
    linhas->Post();
    EXPECT_EQ(linhasTexto(), (QStringList{"1:Desconto:5", "2:Acréscimo:-5", "3:Desconto:10"}));
    EXPECT_NEAR(num("DESCON"), 64.80 * 0.95 * 1.05 * 0.90 - 64.80, 0.005);
    EXPECT_NEAR(num("VLRLIQ"), 64.80 * 0.95 * 1.05 * 0.90, 0.005);
    // The type list makes it a surcharge; typing a percentage makes it a discount again.
    linhas->Last();
    linhas->Edit();
    linhas->FieldByName("TIPO").SetAsString(QStringLiteral("Acréscimo"));
    linhas->Post();
    EXPECT_NEAR(num("DESCON"), 64.80 * 0.95 * 1.05 * 1.10 - 64.80, 0.005);
    linhas->Last();
    linhas->Edit();
    linhas->FieldByName("DIGITAVEL").SetAsFloat(7);
    linhas->Post();
    EXPECT_EQ(linhasTexto().value(2), QStringLiteral("3:Desconto:7"));
    EXPECT_NEAR(num("DESCON"), 64.80 * 0.95 * 1.05 * 0.93 - 64.80, 0.005);
    // An empty line goes when the tab is left; deleting renumbers and runs the cascade.
    janela->btIncluiDesconto->click();
    janela->pcDetalhes->setCurrentWidget(janela->tsCondicoes);
    EXPECT_EQ(linhas->RecordCount(), 3);
    janela->pcDetalhes->setCurrentWidget(janela->tsDescontos);
    linhas->First();
    janela->btExcluiDesconto->click();
    EXPECT_EQ(linhasTexto(), (QStringList{"1:Acréscimo:-5", "2:Desconto:7"}));
    EXPECT_NEAR(num("DESCON"), 64.80 * 1.05 * 0.93 - 64.80, 0.005);

    // The totals from the items: screws 12.96 with 5 % IPI and nuts 3.50; the cascade
    // follows on the new value.
    ASSERT_TRUE(janela->CalculaTotaisPedido());
    EXPECT_DOUBLE_EQ(num("QTDTOT"), 11);
    EXPECT_NEAR(num("VLRTOT"), 17.108, 0.005);
    EXPECT_NEAR(num("DESCON"), 17.108 * 1.05 * 0.93 - 17.108, 0.005);
    EXPECT_NEAR(num("VLRLIQ"), 17.108 * 1.05 * 0.93, 0.005);
    resposta = idYes;
    janela->btDesfaz->click();
    // Nothing reached the database.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PEDXDDES WHERE NUMPED = '     101'").toInt(), 2);
    EXPECT_DOUBLE_EQ(Valor("SELECT VLRTOT FROM ZV_PED WHERE NUMPED = '     101'").toDouble(), 64.80);

    // Cancelled items count only while the order is cancelled.
    Digita("102");
    ASSERT_TRUE(janela->CalculaTotaisPedido());
    EXPECT_NEAR(num("VLRTOT"), 18.90, 0.005);
    EXPECT_DOUBLE_EQ(num("QTDTOT"), 6);
    EXPECT_TRUE(Tecla(Qt::Key_F6));
    ASSERT_TRUE(janela->CalculaTotaisPedido());
    EXPECT_NEAR(num("VLRTOT"), 4.50, 0.005);
    EXPECT_DOUBLE_EQ(num("QTDTOT"), 5);
}

} // namespace
