// The customer equipment register driven offscreen: the tree of addresses, equipment and
// contents, details of a node, new equipment under an equipment and under an address, moves
// by drag and drop events on the tree (every descendant takes the new address; refusals),
// producer and brand rules, the save's normalisation, activation with F6, a second customer
// typed after the first, a failed save that keeps the edits, the pictures, the type list as a
// tree, the tree collapsed by its splitter, moves between equipment of the same caption and
// scrolling while dragging near the edges.
#include "ZVDCDEQP.h"
#include "ZVFCDEQP.h"
#include "ZVTesteContratos.h"
#include "ZVUProduto.h"
#include "ZVURegrasContrato.h"
#include "ZVSpliter.h"
#include "zvcplcts.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <memory>

namespace {

TEST(RegrasEquipamento, NormalizacaoEMarca)
{
    EXPECT_EQ(NormalizaObservacaoEquipamento("linha 1\r\nlinha 2\nlinha 3"), "linha 1linha 2linha 3");
    EXPECT_EQ(NormalizaObservacaoEquipamento("{\\rtf1\\ansi Comprado\\par em 2019}"), "Compradoem 2019");
    EXPECT_EQ(CodigoProdutorArmazenado(" 9 "), "     9");
    EXPECT_EQ(CodigoProdutorArmazenado(""), "      ");
    struct Caso {
        const char *fil, *cod, *item;
        bool ok;
    } casos[] = {{"", "", "", true}, {"001", "     9", "1", true}, {"001", "     9", "", false},
                 {"001", "      ", "", false}, {"", "     9", "1", false}, {"", "", "1", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(MarcaEquipamentoConsistente(c.fil, c.cod, c.item), c.ok) << c.fil << "|" << c.cod << "|" << c.item;
}

class Equipamentos : public ZVTesteContratos {
protected:
    void SetUp() override
    {
        PreparaSessao();
        // JOAO's second address, with the counter standing there.
        Conexao()->ExecSQL("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, ENDERE, NUMERO, BAIRRO, NOMCID, SIGEST) "
                           "VALUES ('001', '     7', '001', 2, 2, 'AVENIDA PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', 'SP') "
                           "ON CONFLICT DO NOTHING");
        Conexao()->ExecSQL("UPDATE ZV_EQP SET NUMEND = 2 WHERE SEQUEN = '         4'");
        dm = std::make_unique<TdmCadEquip>(nullptr, Conexao());
        janela = new TfrmCadEquip(nullptr, dm.get());
        janela->resize(1000, 700);
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaSessao();
    }
    TZQuery& E() { return *dm->qrEquip; }
    void Carrega(const QString& codigo)
    {
        ZVControles::Escolhe(janela->cbFilCli, janela->cbFilCli->findData("001"));
        ZVControles::DigitaESai(janela->cdCodCli, codigo);
    }
    TNodePlCts* No(const char* seq) { return janela->NoDoEquipamento("001", QString("%1").arg(seq, 10)); }
    TNodePlCts* Endereco(int numend)
    {
        for (int i = 0; i < janela->tvEquip->topLevelItemCount(); ++i) {
            auto* no = static_cast<TNodePlCts*>(janela->tvEquip->topLevelItem(i));
            if (no->String2() == QString::number(numend))
                return no;
        }
        return nullptr;
    }
    QPoint Ponto(QTreeWidgetItem* no)
    {
        janela->tvEquip->scrollToItem(no);
        return janela->tvEquip->visualItemRect(no).center();
    }
    // A click on the node, as the mouse gives it.
    void Clica(QTreeWidgetItem* no)
    {
        ASSERT_NE(no, nullptr);
        QWidget* v = janela->tvEquip->viewport();
        const QPoint p = Ponto(no);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, v->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(v, &e);
        }
        QApplication::processEvents();
    }
    // The selected node dragged over the tree and dropped at a point of its viewport.
    void Arrasta(const QPoint& destino)
    {
        QWidget* v = janela->tvEquip->viewport();
        std::unique_ptr<QMimeData> dados(janela->tvEquip->model()->mimeData(janela->tvEquip->selectionModel()->selectedIndexes()));
        QDragEnterEvent entra(Ponto(janela->NoSelecionado()), Qt::MoveAction, dados.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &entra);
        QDragMoveEvent move(destino, Qt::MoveAction, dados.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        QDropEvent solta(destino, Qt::MoveAction, dados.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &solta);
        QApplication::processEvents();
    }
    // The type list dropped down with F4.
    QTreeView* AbreTipos()
    {
        janela->ComboImg->setFocus(Qt::TabFocusReason);
        ZVControles::Tecla(janela->ComboImg, Qt::Key_F4);
        return qobject_cast<QTreeView*>(janela->ComboImg->view());
    }
    // In the open list, the type reached by its path with the arrow keys (Right opens a
    // branch) and chosen with Enter.
    void CaminhaTipo(const QStringList& caminho)
    {
        QTreeView* v = qobject_cast<QTreeView*>(janela->ComboImg->view());
        ASSERT_TRUE(v && v->isVisible());
        ZVControles::Tecla(v, Qt::Key_Home);
        QModelIndex pai;
        for (const QString& nome : caminho) {
            if (pai.isValid()) {
                if (!v->isExpanded(pai))
                    ZVControles::Tecla(v, Qt::Key_Right);
                if (v->currentIndex() == pai)
                    ZVControles::Tecla(v, Qt::Key_Down);
            }
            for (int passos = 0; v->currentIndex().data().toString() != nome && passos < 50; ++passos)
                ZVControles::Tecla(v, Qt::Key_Down);
            ASSERT_EQ(v->currentIndex().data().toString(), nome);
            pai = v->currentIndex();
        }
        // Enter, as the keyboard delivers it: the shortcut check first.
        QKeyEvent atalho(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(v, &atalho);
        if (v->isVisible())
            ZVControles::Tecla(v, Qt::Key_Return);
        QApplication::processEvents();
    }
    void EscolheTipo(const QStringList& caminho)
    {
        AbreTipos();
        CaminhaTipo(caminho);
    }
    std::unique_ptr<TdmCadEquip> dm;
    QPointer<TfrmCadEquip> janela;
};

TEST_F(Equipamentos, ArvoreDeEnderecosEquipamentosEConteudo)
{
    Carrega("7");
    EXPECT_EQ(janela->edNomCli->text(), "JOAO SILVA");
    ASSERT_EQ(janela->tvEquip->topLevelItemCount(), 2);
    TNodePlCts* e1 = Endereco(1);
    TNodePlCts* e2 = Endereco(2);
    ASSERT_TRUE(e1 && e2);
    ASSERT_EQ(e1->childCount(), 2);
    EXPECT_EQ(static_cast<TNodePlCts*>(e1->child(0))->Sequen().trimmed(), "1");
    EXPECT_EQ(static_cast<TNodePlCts*>(e1->child(1))->Sequen().trimmed(), "3");
    EXPECT_EQ(e1->child(0)->text(0).toStdString(), "NOTEBOOK DO JOÃO  ( COMPUTADOR )");
    ASSERT_EQ(e1->child(0)->childCount(), 1);
    EXPECT_EQ(static_cast<TNodePlCts*>(e1->child(0)->child(0))->Sequen().trimmed(), "2");
    ASSERT_EQ(e2->childCount(), 1);
    EXPECT_EQ(static_cast<TNodePlCts*>(e2->child(0))->Sequen().trimmed(), "4");

    // An address: its summary list instead of the tabs.
    Clica(e2);
    EXPECT_FALSE(janela->pcDetalhes->isVisible());
    ASSERT_EQ(janela->lbGeral->count(), 1);
    EXPECT_EQ(janela->lbGeral->item(0)->text().toStdString(), "BALCÃO REFRIGERADO  ( BALCÃO FRIGORÍFICO )");
    EXPECT_TRUE(janela->lbEndereco->text().contains("AVENIDA PAULISTA")) << janela->lbEndereco->text().toStdString();
    // An equipment: its details, producer and brand, contracts.
    Clica(No("1"));
    EXPECT_TRUE(janela->pcDetalhes->isVisible());
    EXPECT_EQ(janela->dbDESEQP->text(), "NOTEBOOK DO JOÃO");
    EXPECT_EQ(janela->ComboImg->currentText().trimmed(), "COMPUTADOR");
    EXPECT_EQ(janela->cbMarca->currentText(), "POLO KING");
    EXPECT_TRUE(janela->cbMarca->isEnabled());
    EXPECT_EQ(dm->qr_Contratos->RecordCount(), 1);
    EXPECT_EQ(dm->qr_Contratos->FieldByName("CONTRA").AsString(), "CT-0001");
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
}

TEST_F(Equipamentos, NovoSobEquipamentoESobEnderecoGrava)
{
    Carrega("7");
    Clica(No("1"));
    janela->btNovoEqp->click();
    TNodePlCts* novo = janela->NoSelecionado();
    ASSERT_EQ(novo->text(0), "Novo");
    EXPECT_EQ(novo->parent(), No("1"));
    EXPECT_EQ(E().FieldByName("SEQUEN").AsString(), "         6");
    EXPECT_EQ(E().FieldByName("FILEQP").AsString() + E().FieldByName("SEQEQP").AsString(), "001         1");
    EXPECT_EQ(E().FieldByName("NUMEND").AsInteger(), 1);
    // Without description it keeps the selection.
    Clica(No("3"));
    EXPECT_EQ(janela->NoSelecionado(), novo);
    ZVControles::DigitaESai(janela->dbDESEQP, "MONITOR");
    EscolheTipo({"INFORMÁTICA", "IMPRESSORA"});
    EXPECT_EQ(E().FieldByName("SEQTEQ").AsString(), "         4");
    // Under the second address: no parent, that address.
    Clica(Endereco(2));
    janela->btNovoEqp->click();
    ASSERT_EQ(janela->NoSelecionado()->text(0), "Novo");
    ZVControles::DigitaESai(janela->dbDESEQP, "FREEZER");
    EscolheTipo({"REFRIGERAÇÃO", "BALCÃO FRIGORÍFICO"});
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || DESEQP || ':' || COALESCE(TRIM(SEQEQP), '-') || ':' || FILEND || NUMEND || "
                    "':' || SIGNAT || ':' || TRIM(SEQTEQ), ',' ORDER BY SEQUEN) FROM ZV_EQP WHERE SEQUEN > '         5'"),
              "6:MONITOR:1:0011:1:4,7:FREEZER:-:0012:1:6");
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM TL_EQP WHERE MSGLOG = 'Equipamento incluído' AND SEQEQP > '         5'"), "2");
    EXPECT_EQ(Banco("SELECT STRING_AGG(DISTINCT FILUSU || CODUSU, ',') FROM TL_EQP WHERE SEQEQP > '         5'"), "001  2");
    // After the save the window is empty.
    EXPECT_EQ(janela->tvEquip->topLevelItemCount(), 0);
    EXPECT_TRUE(janela->edNomCli->text().isEmpty());
    EXPECT_FALSE(janela->Editando());
}

TEST_F(Equipamentos, MoverLevaTodoOConteudoERecusas)
{
    // A board inside the spare board inside the notebook.
    Conexao()->ExecSQL("INSERT INTO ZV_EQP (CODFIL, SEQUEN, FILCLI, CODCLI, FILTEQ, SEQTEQ, DESEQP, FILEQP, SEQEQP, FILEND, NUMEND, SIGNAT) "
                       "VALUES ('001', '         9', '001', '     7', '001', '         3', 'CHIP', '001', '         2', '001', 1, 1)");
    Carrega("7");
    ASSERT_NE(No("9"), nullptr);
    EXPECT_EQ(No("9")->parent(), No("2"));
    // An address cannot be moved; a drop outside the nodes is refused; into a descendant nothing.
    Clica(Endereco(1));
    Arrasta(Ponto(Endereco(2)));
    EXPECT_TRUE(perguntas.isEmpty());
    Clica(No("1"));
    Arrasta(QPoint(10, janela->tvEquip->viewport()->height() - 3));
    EXPECT_EQ(mensagens, QStringList{"Não é permitido mover para fora de um endereço !"});
    janela->tvEquip->expandAll();
    Arrasta(Ponto(No("9")));
    EXPECT_TRUE(perguntas.isEmpty());
    // The notebook to the second address, answering No, then Yes.
    resposta = idNo;
    Arrasta(Ponto(Endereco(2)));
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_EQ(No("1")->parent(), Endereco(1));
    resposta = idYes;
    Arrasta(Ponto(Endereco(2)));
    EXPECT_EQ(perguntas.last(), "Confirma mover \"NOTEBOOK DO JOÃO  ( COMPUTADOR )\" Para \"" + Endereco(2)->text(0).trimmed() + "\" ?");
    EXPECT_EQ(No("1")->parent(), Endereco(2));
    EXPECT_EQ(No("9")->String2(), "2");
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Não é permitido mover para fora de um endereço !"});
    EXPECT_EQ(Banco("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || COALESCE(TRIM(SEQEQP), '-') || ':' || NUMEND, ',' ORDER BY SEQUEN) "
                    "FROM ZV_EQP WHERE SEQUEN IN ('         1', '         2', '         9')"),
              "1:-:2,2:1:2,9:2:2");
    // Into another equipment: the printer goes inside the counter (second address).
    Carrega("7");
    Clica(No("3"));
    Arrasta(Ponto(No("4")));
    EXPECT_EQ(No("3")->parent(), No("4"));
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(Banco("SELECT TRIM(SEQEQP) || ':' || NUMEND FROM ZV_EQP WHERE SEQUEN = '         3'"), "4:2");
}

TEST_F(Equipamentos, ProdutorEMarcaObservacaoEAtivacao)
{
    Conexao()->ExecSQL("INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '     8', 'M')");
    Carrega("7");
    Clica(No("1"));
    // A producer without brands.
    ZVControles::DigitaESai(janela->dbCODMAR, "8");
    EXPECT_EQ(mensagens, QStringList{"O Parceiro selecionado não possui marcas."});
    EXPECT_FALSE(janela->cbMarca->isEnabled());
    EXPECT_TRUE(E().FieldByName("ITEMAR").IsNull());
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(mensagens.last(), "Marca não informada corretamente!");
    // Back to the producer with brands: the brand must be chosen again.
    mensagens.clear();
    ZVControles::DigitaESai(janela->dbCODMAR, "9");
    EXPECT_TRUE(janela->cbMarca->isEnabled());
    EXPECT_TRUE(E().FieldByName("ITEMAR").IsNull());
    ZVControles::Escolhe(janela->cbMarca, 0);
    EXPECT_EQ(E().FieldByName("ITEMAR").AsInteger(), 1);
    // Observations on several lines.
    janela->dbOBSERV->setFocus();
    janela->dbOBSERV->setPlainText("Comprado em 2019\nGarantia estendida");
    janela->dbDESEQP->setFocus();
    QApplication::processEvents();
    // The counter, inactive, activated with F6.
    Clica(No("4"));
    EXPECT_EQ(janela->btDesativaEqp->text(), "   &Ativa    ");
    ZVControles::Tecla(janela, Qt::Key_F6);
    EXPECT_EQ(janela->btDesativaEqp->text(), "D&esativa");
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT FILMAR || CODMAR || ITEMAR || '|' || OBSERV FROM ZV_EQP WHERE SEQUEN = '         1'"),
              "001     91|Comprado em 2019Garantia estendida");
    EXPECT_EQ(Banco("SELECT SIGNAT FROM ZV_EQP WHERE SEQUEN = '         4'"), "1");

    // No producer and no brand is accepted.
    Carrega("7");
    Clica(No("1"));
    ZVControles::Escolhe(janela->dbFILMAR, 0);
    ZVControles::DigitaESai(janela->dbCODMAR, "");
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT COALESCE(FILMAR, '-') || COALESCE(NULLIF(TRIM(CODMAR), ''), '-') || COALESCE(ITEMAR::TEXT, '-') FROM ZV_EQP "
                    "WHERE SEQUEN = '         1'"),
              "---");
}

TEST_F(Equipamentos, OutroClienteDigitadoEFalhaQueGuardaEdicoes)
{
    Carrega("7");
    ASSERT_EQ(janela->tvEquip->topLevelItemCount(), 2);
    Carrega("8");
    EXPECT_EQ(janela->edNomCli->text(), "D'AVILA");
    ASSERT_NE(No("5"), nullptr);
    EXPECT_EQ(No("1"), nullptr);
    Clica(No("5"));
    ZVControles::DigitaESai(janela->dbDESEQP, "COMPUTADOR DO CAIXA");
    Conexao()->ExecSQL("ALTER TABLE ZV_EQP ADD CONSTRAINT CK_TESTE_DESC CHECK (DESEQP <> 'COMPUTADOR DO CAIXA')");
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Problemas na gravação!"});
    EXPECT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(janela->dbDESEQP->text(), "COMPUTADOR DO CAIXA");
    Conexao()->ExecSQL("ALTER TABLE ZV_EQP DROP CONSTRAINT CK_TESTE_DESC");
    mensagens.clear();
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT DESEQP FROM ZV_EQP WHERE SEQUEN = '         5'"), "COMPUTADOR DO CAIXA");
    // A changed customer left for another asks first.
    Carrega("8");
    Clica(No("5"));
    ZVControles::DigitaESai(janela->dbDESEQP, "OUTRO");
    resposta = idNo;
    Carrega("7");
    EXPECT_EQ(perguntas, QStringList{"Foram alterados dados dos equipamentos. Deseja abandonar as alterações?"});
    EXPECT_EQ(janela->edNomCli->text(), "D'AVILA");
}

TEST_F(Equipamentos, FigurasListaDeTiposEArvoreRecolhida)
{
    Carrega("7");
    // Pictures: an address 9, an equipment its type's.
    EXPECT_EQ(Endereco(1)->data(0, TfrmCadEquip::PapelFigura).toInt(), 9);
    EXPECT_EQ(No("1")->data(0, TfrmCadEquip::PapelFigura).toInt(), 2);
    EXPECT_EQ(No("4")->data(0, TfrmCadEquip::PapelFigura).toInt(), 6);
    // The activation button: 9 while active, 88 while inactive; F6 flips it.
    Clica(No("1"));
    EXPECT_EQ(janela->btDesativaEqp->property("ImageIndex").toInt(), 9);
    Clica(No("4"));
    EXPECT_EQ(janela->btDesativaEqp->property("ImageIndex").toInt(), 88);
    ZVControles::Tecla(janela, Qt::Key_F6);
    EXPECT_EQ(janela->btDesativaEqp->property("ImageIndex").toInt(), 9);
    EXPECT_EQ(janela->btDesativaEqp->toolTip(), "Este equipamento está ativo.");
    ZVControles::Tecla(janela, Qt::Key_F6);
    EXPECT_EQ(janela->btDesativaEqp->text(), "&Ativa");
    EXPECT_EQ(janela->btDesativaEqp->toolTip(), "Este equipamento está desativado.");

    // The type list is a tree: a sub-type reached through its branch.
    Clica(No("1"));
    EscolheTipo({"INFORMÁTICA", "IMPRESSORA"});
    EXPECT_EQ(E().FieldByName("SEQTEQ").AsString(), "         4");
    EXPECT_EQ(E().FieldByName("DESTIP").AsString(), "IMPRESSORA");
    // The list left blank: the type goes, and the save asks for it.
    ZVControles::DigitaESai(janela->ComboImg->lineEdit(), "");
    EXPECT_TRUE(E().FieldByName("FILTEQ").IsNull());
    EXPECT_TRUE(E().FieldByName("SEQTEQ").IsNull());
    EXPECT_TRUE(E().FieldByName("DESTIP").IsNull());
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Tipo do equipamento é obrigatório!"});
    mensagens.clear();
    titulos.clear();
    // A type's description typed whole chooses it.
    ZVControles::DigitaESai(janela->ComboImg->lineEdit(), "placa-mãe");
    EXPECT_EQ(E().FieldByName("SEQTEQ").AsString(), "         3");

    // A new equipment: "Novo" with the selected picture 2; its type chosen in the list.
    janela->btNovoEqp->click();
    TNodePlCts* primeiro = janela->NoSelecionado();
    ASSERT_EQ(primeiro->text(0), "Novo");
    EXPECT_EQ(primeiro->data(0, TfrmCadEquip::PapelFiguraSelecionada).toInt(), 2);
    ZVControles::DigitaESai(janela->dbDESEQP, "MONITOR");
    EscolheTipo({"INFORMÁTICA", "IMPRESSORA"});
    // A second one under the printer; the list drops down with every branch closed.
    Clica(No("3"));
    janela->btNovoEqp->click();
    ASSERT_NE(janela->NoSelecionado(), primeiro);
    ZVControles::DigitaESai(janela->dbDESEQP, "TECLADO");
    QTreeView* tipos = AbreTipos();
    ASSERT_NE(tipos, nullptr);
    EXPECT_FALSE(tipos->isExpanded(tipos->model()->index(0, 0)));
    CaminhaTipo({"INFORMÁTICA", "COMPUTADOR"});
    // Back to the first new one before saving.
    Clica(primeiro);
    EXPECT_EQ(mensagens, QStringList{"Primeiro grave as alterações !"});
    EXPECT_EQ(titulos, QStringList{"Aviso"});
    mensagens.clear();

    // The tree collapsed by its splitter's button; the window cleared by the save shows it again.
    auto* botao = janela->findChild<TzvSplitterButton*>("sbspArvore");
    ASSERT_NE(botao, nullptr);
    botao->click();
    EXPECT_FALSE(janela->gbEquipamentos->isVisible());
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_TRUE(janela->gbEquipamentos->isVisible());
    EXPECT_EQ(Banco("SELECT STRING_AGG(DESEQP || ':' || TRIM(SEQTEQ) || ':' || COALESCE(TRIM(SEQEQP), '-'), ',' ORDER BY SEQUEN) "
                    "FROM ZV_EQP WHERE SEQUEN > '         5' OR SEQUEN = '         1'")
                  .toStdString(),
              "NOTEBOOK DO JOÃO:3:-,MONITOR:4:1,TECLADO:2:3");
}

TEST_F(Equipamentos, MoverEntreEquipamentosDeMesmaLegenda)
{
    Conexao()->ExecSQL("INSERT INTO ZV_EQP (CODFIL, SEQUEN, FILCLI, CODCLI, FILTEQ, SEQTEQ, DESEQP, FILEND, NUMEND, SIGNAT) VALUES "
                       "('001', '        10', '001', '     7', '001', '         4', 'ROTEADOR', '001', 1, 1), "
                       "('001', '        11', '001', '     7', '001', '         4', 'ROTEADOR', '001', 2, 1)");
    Carrega("7");
    ASSERT_TRUE(No("10") && No("11"));
    ASSERT_EQ(No("10")->text(0), No("11")->text(0));
    // One router into the other, though both read the same.
    janela->tvEquip->expandAll();
    Clica(No("11"));
    Arrasta(Ponto(No("10")));
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(No("11")->parent(), No("10"));
    // The container into what it now holds: nothing.
    Clica(No("10"));
    Arrasta(Ponto(No("11")));
    EXPECT_EQ(perguntas.size(), 1);
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT TRIM(SEQEQP) || ':' || NUMEND FROM ZV_EQP WHERE SEQUEN = '        11'"), "10:1");
}

TEST_F(Equipamentos, ArrastoRolaPertoDasBordas)
{
    Conexao()->ExecSQL("INSERT INTO ZV_EQP (CODFIL, SEQUEN, FILCLI, CODCLI, FILTEQ, SEQTEQ, DESEQP, FILEND, NUMEND, SIGNAT) "
                       "SELECT '001', LPAD(N::TEXT, 10, ' '), '001', '     7', '001', '         4', 'IMPRESSORA ' || N, '001', 1, 1 "
                       "FROM GENERATE_SERIES(20, 79) N");
    Carrega("7");
    janela->tvEquip->expandAll();
    Clica(Endereco(1));
    ZVControles::Tecla(janela->tvEquip, Qt::Key_End);
    QScrollBar* barra = janela->tvEquip->verticalScrollBar();
    ASSERT_GT(barra->maximum(), 1);
    ASSERT_EQ(barra->value(), barra->maximum());
    // Dragging near the top scrolls one line up, near the bottom one line down.
    QWidget* v = janela->tvEquip->viewport();
    QMimeData dados;
    QDragEnterEvent entra(v->rect().center(), Qt::MoveAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &entra);
    QDragMoveEvent topo(QPoint(20, 2), Qt::MoveAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &topo);
    EXPECT_EQ(barra->value(), barra->maximum() - 1);
    QDragMoveEvent meio(v->rect().center(), Qt::MoveAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &meio);
    EXPECT_EQ(barra->value(), barra->maximum() - 1);
    QDragMoveEvent base(QPoint(20, v->height() - 3), Qt::MoveAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &base);
    EXPECT_EQ(barra->value(), barra->maximum());
    QDragLeaveEvent sai;
    QApplication::sendEvent(v, &sai);
    EXPECT_TRUE(perguntas.isEmpty());
}

} // namespace
