// "Importar NF-e" of the purchase register driven offscreen: the file dialog answered, the
// document loaded at once or through the frame's check tabs (OK and Cancel), every refusal
// with its message and nothing left open, and the loaded purchase on screen: header, state,
// instalments, referenced notes, the items in both views with their converted CST and
// notes, the supplier view locked, and the views comparison dialog.
#include "ZVTesteImportacao.h"

#include "ZVCGrade.h"
#include "ZVTesteControles.h"
#include "ZVFVISAO.h"
#include "ZVFckaut.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUIniLocal.h"
#include "ZVUTransacao.h"
#include "ZVUFNGER.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {
const QString Chave = QStringLiteral("35240561000523000122550010000012341000012345");

// The tab of the register's notebook chosen with the mouse.
void ClicaAba(TfrmRegCompras* janela, QWidget* ficha)
{
    QTabBar* abas = janela->Fichario->tabBar();
    const QPoint p = abas->tabRect(janela->Fichario->indexOf(ficha)).center();
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(tipo, p, abas->mapToGlobal(p), Qt::LeftButton,
                      tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(abas, &e);
    }
    QApplication::processEvents();
}
} // namespace

TEST_F(JanelaImportacao, NotaCarregadaDeUmaVez)
{
    Abre();
    ImportaNFe(NotaCompra());
    TZQuery* c = dm->qrDin_Compra;
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->nb_Principal->currentWidget(), janela->pgPrincipal);
    EXPECT_TRUE(janela->CompraDeNFe);
    EXPECT_FALSE(janela->CarregandoXML);
    EXPECT_EQ(ModoCompra, "I");
    // The header as the document gives it.
    EXPECT_EQ(Campo(c, "FILFOR"), "001");
    EXPECT_EQ(Campo(c, "CODFOR"), "   401");
    EXPECT_EQ(Campo(c, "CODSER"), "1");
    EXPECT_TRUE(Campo(c, "SUBSER").trimmed().isEmpty());
    EXPECT_EQ(Campo(c, "NUMNOT"), "     1234");
    EXPECT_EQ(Campo(c, "IS_NFE"), "T");
    EXPECT_EQ(Campo(c, "CHAVEA"), Chave);
    EXPECT_DOUBLE_EQ(Valor(c, "VLRLIQ"), 180.35);
    EXPECT_DOUBLE_EQ(Valor(c, "VLRIPI"), 5);
    // The other expenses follow the items once the totals are summed (vOutro 2 on the item).
    EXPECT_DOUBLE_EQ(Valor(c, "OUTTAX"), 2);
    EXPECT_DOUBLE_EQ(Valor(c, "SUBSTT"), 3.24);
    EXPECT_DOUBLE_EQ(Valor(c, "BASSUB"), 118);
    EXPECT_DOUBLE_EQ(Valor(c, "VLRFRE"), 5);
    EXPECT_EQ(Campo(c, "TIPFRE").trimmed(), "1");
    EXPECT_EQ(Campo(c, "ESPDOC"), "NFF");
    EXPECT_EQ(Campo(c, "FINNFE"), "1");
    EXPECT_TRUE(c->FieldByName("DATOPE").IsNull());
    EXPECT_EQ(c->FieldByName("DATCMP").AsDateTime().date(), QDate(2024, 5, 10));
    EXPECT_EQ(Campo(c, "UFNOTA"), "SP");
    // On PostgreSQL the XML waits in LinhasXML for the save.
    EXPECT_TRUE(Campo(c, "XMLNFE").isEmpty());
    ASSERT_TRUE(janela->LinhasXML);
    EXPECT_TRUE(janela->LinhasXML->join('\n').contains(Chave));
    // Instalments from the positive dups.
    TZQuery* pag = dm->PagCompra;
    ASSERT_EQ(pag->RecordCount(), 2);
    pag->First();
    EXPECT_DOUBLE_EQ(Valor(pag, "VLRPAR"), 90.18);
    EXPECT_EQ(pag->FieldByName("DATVEN").AsDateTime().date(), QDate(2024, 6, 10));
    // Neither referenced key is registered: one warning lists both.
    EXPECT_TRUE(mensagens.contains("Aviso: Nota de Referência não localizada. Chave da NFe: "
                                   "35240461000523000122550010000011111000011118\r\n"
                                   "Nota de Referência não localizada. Chave da NFe: "
                                   "35240461000523000122550010000011112000011125\r\n"))
        << mensagens.join('|').toStdString();
    EXPECT_TRUE(dm->qr_COMXCOM->IsEmpty());

    // The items, in both views, with the branch's (Simples, no credit) CSOSN.
    TZQuery* q = dm->qr_Produto;
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(janela->ProdutosImportados, 2);
    EXPECT_EQ(janela->ServicosImportados, 0);
    ASSERT_TRUE(Item(q, "CAM-AZ-P")) << Referencias(q).toStdString();
    EXPECT_EQ(Campo(q, "CODCST").trimmed(), "102");
    EXPECT_EQ(Campo(q, "CSTXML"), "00");
    EXPECT_DOUBLE_EQ(Valor(q, "QTDCOM"), 10);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRITE"), 123.46);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRDES_TOT"), -10);
    EXPECT_DOUBLE_EQ(Valor(q, "ICO_OUTTAX"), 2);
    EXPECT_DOUBLE_EQ(Valor(q, "ICO_VLRFRE"), 5);
    EXPECT_DOUBLE_EQ(Valor(q, "BASICM"), 100);
    EXPECT_DOUBLE_EQ(Valor(q, "BASICMDIF"), 100);
    EXPECT_DOUBLE_EQ(Valor(q, "ICMITE"), 18);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRIPI"), 5);
    EXPECT_EQ(Campo(q, "CODORI").trimmed(), "1");
    EXPECT_EQ(Campo(q, "CODFCI"), "");
    // The product's registered margin (40 for PR) differs from the document's (none).
    EXPECT_EQ(Campo(q, "INCONSISTENCIA_ITEM"),
              "MVA cadastrado no sistema (40%) difere do MVA enviado pelo fornecedor (0%) para o item: CAM-AZ-P\r\n");
    ASSERT_TRUE(Item(q, "B-200")) << Referencias(q).toStdString();
    EXPECT_EQ(Campo(q, "CSTXML"), "202");
    EXPECT_EQ(Campo(q, "CODCST").trimmed(), "202");
    EXPECT_DOUBLE_EQ(Valor(q, "BASSUB"), 118);
    EXPECT_DOUBLE_EQ(Valor(q, "VLR_ST"), 3.24);
    EXPECT_EQ(*janela->ReferenciasXML, QStringList({"CAM-AZ-P", "B-200"}));
    // The supplier view is locked, the company's stays open; the unlock button shows.
    EXPECT_TRUE(q->FieldByName("BASICM").ReadOnly);
    EXPECT_TRUE(q->FieldByName("CODCST").ReadOnly);
    EXPECT_FALSE(q->FieldByName("BASICMDIF").ReadOnly);
    EXPECT_FALSE(janela->bt_EditarNFE->isHidden());
    EXPECT_TRUE(janela->Fichario->isTabVisible(janela->Fichario->indexOf(janela->FichaProdutos)));
    EXPECT_FALSE(janela->Fichario->isTabVisible(janela->Fichario->indexOf(janela->FichaServicos)));
    // The accounting accounts: one row of 100 % of the net value on the merchandise account.
    TZQuery* contas = dm->ContasContabeis;
    ASSERT_EQ(contas->RecordCount(), 1);
    contas->First();
    EXPECT_DOUBLE_EQ(Valor(contas, "VIRTUAL"), 100);
    EXPECT_DOUBLE_EQ(Valor(contas, "VLRRAT"), Valor(c, "VLRLIQ"));
    EXPECT_EQ(contas->FieldByName("SEQCTA").AsInteger(), 10);
    // Nothing reached the database.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     1234'").toInt(), 0);

    // Desfaz leaves nothing of it.
    janela->btDesfaz->click();
    EXPECT_FALSE(janela->CompraAberta);
    EXPECT_FALSE(janela->CompraDeNFe);
    EXPECT_TRUE(janela->bt_EditarNFE->isHidden());
}

// Referenced notes registered here: a normal purchase is linked (its row copied into the
// referenced notes), a complementary one refused with its key in the one warning; with no
// row left, the key column stays open for a reference typed by hand.
TEST_F(JanelaImportacao, NotasReferenciadasRegistradas)
{
    const QString chave1 = QStringLiteral("35240461000523000122550010000011111000011118");
    const QString chave2 = QStringLiteral("35240461000523000122550010000011112000011125");
    const QString complementar = QStringLiteral("Nota vinculada deve ser apenas com finalidade \"Normal\".\r\n Chave da NFe: ");
    struct Caso {
        const char* nome;
        const char *finnfe1, *finnfe2; // the registered purchases of the two keys (none: not registered)
        int linhas;
        QString aviso;
    } casos[] = {
        {"normal e complementar", "1", "2", 1, "Aviso: " + complementar + chave2 + "\r\n"},
        {"complementar e ausente", "2", nullptr, 0,
         "Aviso: " + complementar + chave1 + "\r\nNota de Referência não localizada. Chave da NFe: " + chave2 + "\r\n"},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL("DELETE FROM ZV_COM WHERE SEQUEN IN ('    990011', '    990012')");
        const auto registra = [](const char* sequen, const char* numnot, const QString& chave, const char* finnfe) {
            if (finnfe)
                Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, FLGEST,"
                                                  " CHAVEA, FINNFE, VLRLIQ, FILCTA, SEQCTA, TIPCTA, TIPPAR)"
                                                  " VALUES ('003', '%1', '001', '   401', '1', '%2', 'A', '%3', '%4', 77.5,"
                                                  " '001', 10, 'G', 'F')")
                                       .arg(QLatin1String(sequen), QLatin1String(numnot), chave, QLatin1String(finnfe)));
        };
        registra("    990011", "     1111", chave1, c.finnfe1);
        registra("    990012", "     1112", chave2, c.finnfe2);
        mensagens.clear();
        ImportaNFe(NotaCompra());
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        EXPECT_EQ(mensagens.filter("Aviso: ").filter("Chave da NFe"), QStringList{c.aviso}) << mensagens.join('|').toStdString();
        TZQuery* r = dm->qr_COMXCOM;
        ASSERT_EQ(r->RecordCount(), c.linhas);
        if (c.linhas > 0) {
            r->First();
            EXPECT_EQ(Campo(r, "FILCOM"), "003");
            EXPECT_EQ(Campo(r, "SEQCOM"), "    990011");
            EXPECT_EQ(Campo(r, "CHAVEA"), chave1);
            EXPECT_EQ(Campo(r, "NUMNOT"), "     1111");
            EXPECT_DOUBLE_EQ(Valor(r, "VLRLIQ"), 77.5);
        }
        // The rows come from the document: typed over only when none was linked.
        EXPECT_EQ(r->FieldByName("VIRTUAL").ReadOnly, c.linhas > 0);
        EXPECT_TRUE(r->FieldByName("SEQCOM").ReadOnly);
        janela->btDesfaz->click();
        ASSERT_FALSE(janela->CompraAberta);
    }
}

TEST_F(JanelaImportacao, RecusasDesfazemACarga)
{
    // A purchase already registered with this supplier, note and key (open or settled).
    const auto registra = [this](const char* flgest) {
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, FLGEST, CHAVEA,"
                                          " FILCTA, SEQCTA, TIPCTA, TIPPAR)"
                                          " VALUES ('003', '    990001', '001', '   401', '1', '     1234', '%1', '%2',"
                                          " '001', 10, 'G', 'F')")
                               .arg(QLatin1String(flgest), Chave));
    };
    const QString regimeSimples = "Aviso: O fornecedor do XML é do Simples Nacional, mas o cadastro está definido como "
                                  "Regime Normal.\r\nFavor acessar Principal >> Parceiro >> Cadastro >> Financeiro >> Geral "
                                  "e marque a opção \"Optante pelo Simples\"";
    struct Caso {
        const char* nome;
        QString texto;
        const char* flgest; // a registered purchase of the note, or none
        QString mensagem;
    } casos[] = {
        {"numero longo", TrocaElemento(NotaCompra(), "<ide>", "nNF", "1000000000"), nullptr,
         "Aviso: Número de Nota Fiscal encontrado no arquivo XML, não suportado, intervalo suportado \"000000001\" à "
         "\"999999999\"!"},
        {"ja importada", NotaCompra(), "A", "Aviso: Este arquivo XML já foi importado anteriormente."},
        {"quitada", NotaCompra(), "Q", "Aviso: Este arquivo XML já foi importado anteriormente."},
        {"simples", TrocaElemento(NotaCompra(), "<emit>", "CRT", "1"), nullptr, regimeSimples},
        {"sem CST", TrocaElemento(NotaCompra(), "<det nItem=\"1\">", "ICMS", "<ICMS00><orig>1</orig><modBC>3</modBC></ICMS00>"),
         nullptr, "Aviso: Não foi possível definir o CST do item número: \"1 - PARAFUSO SEXTAVADO 10MM\" desta NFe."},
        // The issuer is the partner row of the logged branch itself (003/     0): a purchase
        // between branches of one company needs the transfer parameter.
        {"filial propria", TrocaElemento(NotaCompra(), "<emit>", "CNPJ", "73452196000129"), nullptr,
         "Aviso: Não é permitido compras para filiais. Utilize a opção de entrada de transferência no ZiredIri."},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL("DELETE FROM ZV_COM WHERE SEQUEN = '    990001'");
        if (c.flgest)
            registra(c.flgest);
        mensagens.clear();
        ImportaNFe(c.texto);
        EXPECT_TRUE(mensagens.contains(c.mensagem)) << mensagens.join('|').toStdString();
        EXPECT_FALSE(janela->CompraAberta);
        EXPECT_FALSE(janela->CompraDeNFe);
        EXPECT_FALSE(janela->CarregandoXML);
        EXPECT_TRUE(janela->btImportar->isEnabled());
        EXPECT_TRUE(janela->edNroNota->isEnabled());
        EXPECT_FALSE(dm->qr_Produto->Active() && !dm->qr_Produto->IsEmpty());
    }
    // A cancelled purchase of the same note does not count: the note loads again.
    Conexao()->ExecSQL("DELETE FROM ZV_COM WHERE SEQUEN = '    990001'");
    registra("D");
    mensagens.clear();
    ImportaNFe(NotaCompra());
    EXPECT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
}

TEST_F(JanelaImportacao, ConferenciaDosItensNoFrame)
{
    // Ticked, the box is kept in the INI and the frame stops on its tabs.
    Abre(true);
    ImportaNFe(NotaCompra());
    EXPECT_EQ(janela->nb_Principal->currentWidget(), janela->pgImportacaoNFE);
    EXPECT_FALSE(janela->CompraAberta);
    for (QWidget* w : std::initializer_list<QWidget*>{janela->btImportar, janela->btBusca, janela->btOk, janela->btDesfaz,
                                                      janela->edNroNota, janela->DBCODFOR, janela->EditFilial})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Cancel: back to the keys, nothing loaded.
    janela->frmImportacaoNFE->bt_Cancelar->click();
    EXPECT_EQ(janela->nb_Principal->currentWidget(), janela->pgPrincipal);
    EXPECT_EQ(janela->frmImportacaoNFE->ObtemXMLNFe(), nullptr);
    EXPECT_FALSE(janela->CompraAberta);
    EXPECT_TRUE(janela->ck_ConfereItens->isEnabled());
    EXPECT_TRUE(janela->edNroNota->isEnabled());

    // Again, and OK on the checked items loads the purchase.
    ImportaNFe(NotaCompra());
    ASSERT_EQ(janela->nb_Principal->currentWidget(), janela->pgImportacaoNFE);
    janela->frmImportacaoNFE->bt_Ok->click();
    EXPECT_EQ(janela->nb_Principal->currentWidget(), janela->pgPrincipal);
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(dm->qr_Produto->RecordCount(), 2);
    EXPECT_EQ(Campo(dm->qrDin_Compra, "CHAVEA"), Chave);

    // Unticked by a click, the INI follows.
    janela->btDesfaz->click();
    janela->ck_ConfereItens->click();
    EXPECT_FALSE(TIniFile(ObtemArquivoIni()).ReadBool("Geral", "ConfereItens", true));
    janela->ck_ConfereItens->click();
    EXPECT_TRUE(TIniFile(ObtemArquivoIni()).ReadBool("Geral", "ConfereItens", false));

    // Cancel leaves nothing of the NF-e behind: a purchase typed next by hand takes item rows
    // from the keyboard.
    ImportaNFe(NotaCompra());
    ASSERT_EQ(janela->nb_Principal->currentWidget(), janela->pgImportacaoNFE);
    janela->frmImportacaoNFE->bt_Cancelar->click();
    resposta = idNo;
    ZVControles::DigitaESai(janela->DBCODFOR, QStringLiteral("401"));
    ZVControles::DigitaESai(janela->edNroSerie, QStringLiteral("1"));
    ZVControles::DigitaESai(janela->edNroNota, QStringLiteral("8061"));
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->CompraDeNFe);
    EXPECT_TRUE(janela->gd_Servicos->AllowInsert);
    // In the products grid (in front without the general tab's data, as the item tests of the
    // register put it), the blank row is left with Up and Insert starts a new one.
    janela->Fichario->setCurrentWidget(janela->FichaProdutos);
    QApplication::processEvents();
    TZQuery* q = dm->qr_Produto;
    janela->gd_Produtos->setFocus();
    ZVControles::Tecla(janela->gd_Produtos, Qt::Key_Up);
    ASSERT_EQ(q->State(), TZDataSetState::dsBrowse) << mensagens.join('|').toStdString();
    const int linhas = janela->gd_Produtos->model()->rowCount();
    ZVControles::Tecla(janela->gd_Produtos, Qt::Key_Insert);
    EXPECT_EQ(q->State(), TZDataSetState::dsInsert) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->gd_Produtos->model()->rowCount(), linhas + 1);
}

TEST_F(JanelaImportacao, NotaComplementarEFreteDeTerceiros)
{
    // finNFe 2: quantity 0 on every product item; modFrete 2 is TIPFRE '0'; a dup of 0 gives
    // no instalment.
    QString t = TrocaElemento(NotaCompra(), "<ide>", "finNFe", "2");
    t = TrocaElemento(t, "<transp>", "modFrete", "2");
    t = TrocaElemento(t, "<dup>", "vDup", "0.00");
    // No state of that code: the issuer's address gives it.
    t = TrocaElemento(t, "<ide>", "cUF", "99");
    t = TrocaElemento(t, "<enderEmit>", "UF", "PR");
    Abre();
    ImportaNFe(t);
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* c = dm->qrDin_Compra;
    EXPECT_EQ(Campo(c, "FINNFE"), "2");
    EXPECT_EQ(Campo(c, "TIPFRE").trimmed(), "0");
    EXPECT_EQ(dm->PagCompra->RecordCount(), 1);
    EXPECT_EQ(Campo(c, "UFNOTA"), "PR");
    TZQuery* q = dm->qr_Produto;
    for (q->First(); !q->Eof(); q->Next())
        EXPECT_DOUBLE_EQ(Valor(q, "QTDCOM"), 0) << Campo(q, "REFPRO").toStdString();
}

// A load that fails (a value no column can take) says why once, writes the error log once,
// and leaves nothing loaded.
TEST_F(JanelaImportacao, FalhaNaCargaMostradaERegistradaUmaVez)
{
    struct Caso {
        const char* nome;
        QString texto;
    } casos[] = {
        {"parcela", TrocaElemento(NotaCompra(), "<dup>", "vDup", "99999999999.00")},
        {"base do item", TrocaElemento(NotaCompra(), "<det nItem=\"1\">", "vBC", "99999999999999.00")},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(ArquivoLogErro());
        mensagens.clear();
        ImportaNFe(c.texto);
        const QStringList erros = mensagens.filter("Erro: Erro ao importar XML: ");
        ASSERT_EQ(erros.size(), 1) << mensagens.join('|').toStdString();
        EXPECT_FALSE(janela->CompraAberta);
        EXPECT_FALSE(janela->CompraDeNFe);
        EXPECT_TRUE(janela->btImportar->isEnabled());
        EXPECT_FALSE(dm->qr_Produto->Active() && !dm->qr_Produto->IsEmpty());
        QFile log(ArquivoLogErro());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
        // The log is written in the Windows code page.
        const QString registro = QString::fromLatin1(log.readAll());
        // The failure's own text, once (not also by whatever raised it).
        const QString causa =
            erros[0].mid(QStringLiteral("Erro: Erro ao importar XML: ").size()).section('\r', 0, 0).section('\n', 0, 0);
        ASSERT_FALSE(causa.trimmed().isEmpty());
        EXPECT_EQ(registro.count("Erro ao importar XML: "), 1) << registro.toStdString();
        EXPECT_EQ(registro.count(causa), 1) << registro.toStdString();
    }
}

TEST_F(JanelaImportacao, ComparacaoDeVisoesColoreOsPares)
{
    Abre();
    ImportaNFe(NotaCompra());
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    // The company's base of the first item typed one cent away from the supplier's.
    TZQuery* q = dm->qr_Produto;
    ASSERT_TRUE(Item(q, "CAM-AZ-P")) << Referencias(q).toStdString();
    const int linha = q->RecNo() - 1;
    ClicaAba(janela, janela->FichaProdutos);
    ASSERT_EQ(janela->Fichario->currentWidget(), janela->FichaProdutos);
    QWidget* editor = ZVControles::EditaCelula(janela->gd_Produtos, linha, "BASICMDIF");
    auto* linhaEditor = qobject_cast<QLineEdit*>(editor);
    if (!linhaEditor && editor)
        linhaEditor = editor->findChild<QLineEdit*>();
    ASSERT_TRUE(linhaEditor);
    ZVControles::Substitui(linhaEditor, "100,01");
    ZVControles::ConfirmaCelula(janela->gd_Produtos, editor);
    ASSERT_DOUBLE_EQ(q->FieldByName("BASICMDIF").AsFloat(), 100.01);
    const QString antes = q->FieldByName("BASICM").AsString() + q->FieldByName("BASICMDIF").AsString();
    bool visto = false;
    NoDialogo<TfrmVisao>([&](TfrmVisao* d) {
        visto = true;
        TZGrade* g = d->gd_ComparaImposto;
        EXPECT_EQ(d->windowTitle(), "Comparação entre Visões (Fornecedor x Empresa)");
        EXPECT_EQ(g->model()->rowCount(), 2);
        const auto fundo = [g, linha](const char* campo) {
            for (int s = 0; s < g->model()->columnCount(); ++s) {
                const int k = g->Modelo()->CampoDaColuna(s);
                if (k >= 0 && g->DataSet()->Fields(k).FieldName() == QLatin1String(campo))
                    return g->model()->index(linha, s).data(Qt::BackgroundRole).value<QColor>();
            }
            return QColor();
        };
        EXPECT_EQ(fundo("BASICM"), QColor(255, 255, 225));
        EXPECT_EQ(fundo("BASICMDIF"), QColor(255, 255, 225));
        EXPECT_EQ(fundo("ICMITE"), QColor(192, 220, 192));
        EXPECT_EQ(fundo("CODCST"), QColor(192, 220, 192));
        // Esc on the focused grid closes the table and the dialog.
        g->setFocus();
        ZVControles::Tecla(g, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(dm->vt_Visao->Active());
        if (d->isVisible())
            d->reject();
    });
    janela->tb_visao->click();
    EXPECT_TRUE(visto);
    EXPECT_EQ(q->RecNo() - 1, linha);
    EXPECT_EQ(q->FieldByName("BASICM").AsString() + q->FieldByName("BASICMDIF").AsString(), antes);

    // A second register window open beside it compares its own items, not the first one's.
    auto dm2 = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    QPointer<TfrmRegCompras> outra = new TfrmRegCompras(nullptr, dm2.get());
    outra->resize(1100, 750);
    outra->show();
    QApplication::setActiveWindow(outra);
    QApplication::processEvents();
    if (outra->ck_ConfereItens->isChecked())
        outra->ck_ConfereItens->click();
    Arquivo(NotaCompra());
    outra->btImportar->click();
    QApplication::processEvents();
    ASSERT_TRUE(outra->CompraAberta) << mensagens.join('|').toStdString();
    visto = false;
    NoDialogo<TfrmVisao>([&](TfrmVisao* d) {
        visto = true;
        EXPECT_EQ(d->gd_ComparaImposto->DataSet(), static_cast<TZQuery*>(dm2->vt_Visao));
        EXPECT_EQ(d->gd_ComparaImposto->model()->rowCount(), 2);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &esc);
    });
    outra->tb_visao->click();
    EXPECT_TRUE(visto);
    resposta = idNo;
    outra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(outra.isNull());
}

TEST_F(JanelaImportacao, CompraRegistradaDaNota)
{
    Conexao()->ExecSQL("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, FLGEST, CHAVEA, FILCTA,"
                       " SEQCTA, TIPCTA, TIPPAR) VALUES"
                       " ('003', '    990002', '001', '   401', '1', '  2', '     5555', 'A', 'K1', '001', 10, 'G', 'F'),"
                       " ('003', '    990003', '001', '   401', '1', NULL, '     5556', 'D', 'K2', '001', 10, 'G', 'F')");
    struct Caso {
        const char *filfor, *codfor, *numnot, *subser, *chave;
        int qtde;
    } casos[] = {{"001", "   401", "5555", "", "", 1},        {"001", "   401", "5555", "2", "K1", 1},
                 {"001", "   401", "5555", "3", "", 0},       {"001", "   401", "5555", "", "K9", 0},
                 {"001", "   401", "5556", "", "K2", 0},      {"001", "   402", "5555", "", "", 0},
                 {"", "   401", "5555", "", "", 0},          {"001", "   401", "", "", "", 0},
                 {"001", "   401", "5555", "", "K1' OR '1'='1", 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codfor) + c.numnot + "/" + c.subser + "/" + c.chave);
        EXPECT_EQ(dm->ContaComprasNotaChave(c.filfor, c.codfor, c.numnot, c.subser, c.chave), c.qtde);
    }
    // Inside a save's transaction the supplier's row is locked first, and the test repeated.
    Conexao()->StartTransaction();
    EXPECT_TRUE(dm->NotaJaRegistradaGravacao("001", "   401", "5555", "", "K1"));
    EXPECT_FALSE(dm->NotaJaRegistradaGravacao("001", "   401", "5557", "", "K1"));
    Conexao()->Rollback();
}

// Two saves of the same note at once: the first holds the supplier's row until it ends, so
// the second cannot pass the repeated test meanwhile (here it gives up after a short lock
// timeout) and, once the first has committed its purchase, finds it.
TEST_F(JanelaImportacao, SegundaGravacaoDaNotaEsperaAPrimeira)
{
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    outra->ExecSQL("SET lock_timeout = '200ms'");
    TdmRegCompras dmOutra(nullptr, outra.get(), outra.get());
    const auto registrada = [](TdmRegCompras& d) { return d.NotaJaRegistradaGravacao("001", "   401", "5560", "", "K60"); };
    {
        TTransacaoEscopo a(*Conexao());
        EXPECT_FALSE(registrada(*dm));
        {
            TTransacaoEscopo b(*outra);
            EXPECT_ANY_THROW(registrada(dmOutra)) << "the first save holds the supplier";
        }
        // Another supplier's note is not held up.
        {
            TTransacaoEscopo b(*outra);
            EXPECT_FALSE(dmOutra.NotaJaRegistradaGravacao("001", "   701", "5560", "", "K60"));
        }
        Conexao()->ExecSQL("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, FLGEST, CHAVEA, FILCTA,"
                           " SEQCTA, TIPCTA, TIPPAR) VALUES"
                           " ('003', '    990060', '001', '   401', '1', '     5560', 'A', 'K60', '001', 10, 'G', 'F')");
        a.Commit();
    }
    TTransacaoEscopo b(*outra);
    EXPECT_TRUE(registrada(dmOutra));
}

TEST_F(JanelaImportacao, FornecedorSimplesComServico)
{
    // A Simples issuer (CRT 1, supplier 001/   701 registered as Simples) with a CSOSN
    // product and a service with ISSQN, into the Simples branch 003.
    Abre();
    ImportaNFe(TextoNFe("nfe400_compra_simples.xml"));
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* c = dm->qrDin_Compra;
    EXPECT_EQ(Campo(c, "CODFOR"), "   701");
    EXPECT_EQ(Campo(c, "TIPFRE").trimmed(), "9");
    // The header's ISS follows the services': a Simples supplier's ISS is not the company's.
    EXPECT_DOUBLE_EQ(Valor(c, "VLRISS"), 0);
    EXPECT_EQ(janela->ProdutosImportados, 1);
    EXPECT_EQ(janela->ServicosImportados, 1);
    TZQuery* q = dm->qr_Produto;
    ASSERT_TRUE(Item(q, "B-200")) << Referencias(q).toStdString();
    EXPECT_EQ(Campo(q, "CODCST").trimmed(), "101");
    EXPECT_EQ(Campo(q, "CSTXML"), "101");
    EXPECT_DOUBLE_EQ(Valor(q, "QTDCOM"), 4);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRMOV"), 100);
    // The Simples credit is the company's only in a normal-regime branch.
    EXPECT_DOUBLE_EQ(Valor(q, "PERCRESN"), 0);
    TZQuery* s = dm->qr_Servicos;
    EXPECT_EQ(s->RecordCount(), 1);
    ASSERT_TRUE(Item(s, "SRV-1")) << Referencias(s).toStdString();
    EXPECT_DOUBLE_EQ(Valor(s, "VLRMOV"), 80);
    EXPECT_DOUBLE_EQ(Valor(s, "QTDCOM"), 1);
    EXPECT_DOUBLE_EQ(Valor(s, "VLRUNI"), 80);
    EXPECT_EQ(Campo(s, "CODORI").trimmed(), "0");
    // A Simples supplier's ISS is not the company's.
    EXPECT_DOUBLE_EQ(Valor(s, "VLRISS"), 0);
    EXPECT_TRUE(janela->Fichario->isTabVisible(janela->Fichario->indexOf(janela->FichaProdutos)));
    EXPECT_TRUE(janela->Fichario->isTabVisible(janela->Fichario->indexOf(janela->FichaServicos)));
}

// The same note issued by the normal-regime supplier 401 (CRT 3): its ISS is the company's,
// on the service row and in the header, unless the service is exempt in the branch's city.
TEST_F(JanelaImportacao, ISSDoServicoDeFornecedorDoRegimeNormal)
{
    QString t = TrocaElemento(TextoNFe("nfe400_compra_simples.xml"), "<emit>", "CNPJ", "61000523000122");
    t = TrocaElemento(t, "<emit>", "CRT", "3");
    struct Caso {
        const char* nome;
        const char* sittri; // the service's ISS situation in the branch's city
        double periss, vlriss;
    } casos[] = {{"tributado", "T", 5, 4}, {"isento no municipio", "I", 0, 0}};
    Abre();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The branch in a city of its own, where the service has its ISS situation.
        Conexao()->ExecSQL("UPDATE TD_FIL SET CODCID = '     2' WHERE CODFIL = '003' AND CODCID IS NULL");
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_IMU (FILMAT, CODMAT, CODCID, SITTRI, PERISS)"
                                          " SELECT '001', '000104', CODCID, '%1', 2 FROM TD_FIL WHERE CODFIL = '003'"
                                          " ON CONFLICT (FILMAT, CODMAT, CODCID) DO UPDATE SET SITTRI = EXCLUDED.SITTRI")
                               .arg(QLatin1String(caso.sittri)));
        mensagens.clear();
        ImportaNFe(t);
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        EXPECT_EQ(Campo(dm->qrDin_Compra, "CODFOR"), "   401");
        TZQuery* s = dm->qr_Servicos;
        ASSERT_TRUE(Item(s, "SRV-1")) << Referencias(s).toStdString();
        // The row holds the service's own product (not the product row beside it).
        EXPECT_EQ(Campo(s, "DESMAT").trimmed(), "INSTALACAO");
        EXPECT_EQ(Campo(s, "SITTRI").trimmed(), caso.sittri);
        EXPECT_DOUBLE_EQ(Valor(s, "PERISS"), caso.periss);
        EXPECT_DOUBLE_EQ(Valor(s, "VLRISS"), caso.vlriss);
        EXPECT_DOUBLE_EQ(Valor(s, "VLRMOV"), 80);
        EXPECT_DOUBLE_EQ(Valor(dm->qrDin_Compra, "VLRISS"), caso.vlriss);
        janela->btDesfaz->click();
        ASSERT_FALSE(janela->CompraAberta);
    }
}

TEST_F(JanelaImportacao, SupervisorLiberaVisaoDoFornecedor)
{
    Abre();
    ImportaNFe(NotaCompra());
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* q = dm->qr_Produto;
    EXPECT_TRUE(q->FieldByName("BASICM").ReadOnly);
    // Another user, a supervisor holding 359, authorises at the cashier's session.
    CodigoUsuario = QStringLiteral("  2");
    CriaFrmAutoriza()->AoMostrar = [](TfrmAutoriza& f) {
        ZVControles::Substitui(f.edNome, "GERENTE");
        ZVControles::Substitui(f.edSenha, "Tarvix25");
        f.btnOk->click();
    };
    janela->bt_EditarNFE->click();
    frmAutoriza->AoMostrar = nullptr;
    EXPECT_FALSE(q->FieldByName("BASICM").ReadOnly) << mensagens.join('|').toStdString();
    EXPECT_FALSE(q->FieldByName("CODCST").ReadOnly);
    EXPECT_FALSE(q->FieldByName("BASICMDIF").ReadOnly);
    EXPECT_TRUE(janela->bt_EditarNFE->isHidden());
    EXPECT_EQ(janela->FilialAutorizador, "001");
    EXPECT_EQ(janela->CodigoAutorizador.trimmed(), "1");
}
