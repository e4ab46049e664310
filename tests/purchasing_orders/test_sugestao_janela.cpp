// The purchase suggestion driven as a buyer uses it, from a new order of the supplier
// 001/   401 (the demo grocery products 074001..074004): the supplier comes ticked and
// locked, each check of the search refuses its case with its page, the search lists the
// products, the buyer types quantities and a price, OK puts the items on the order
// (replacing the one of the same reference, skipping quantity 0 and the deactivated
// product refused), the order's OK saves them, the price reaches the grade item, and the
// filters come back at the next opening. Also: permission 285, the replenishment mode and
// clearing the filters, the one window used again in another mode, keys in the controls,
// the result toolbar and OK's report menu.
#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVDSugCom.h"
#include "ZVFAchaBase.h"
#include "ZVFProdXFor.h"
#include "ZVFPedCompra.h"
#include "ZVFSugCom.h"
#include "ZVUFormat.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVRModelo.h"
#include "ZVDGeraDistribuicaoEstoque.h"
#include "ZVFReportPedido.h"
#include "ZVFRELAT.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "RBPOPMEN.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

class JanelaSugestao : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        QFile::remove(ObtemArquivoIni());
        mensagens.clear();
        perguntas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                // The deactivated product is refused; no new search after OK.
                return int(idNo);
            }
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        DefineHistoricoProduto({});
        ImprimeAoSalvar = false;
        VisaoImpressao.clear();
        FilialAtual = QStringLiteral("001");
        ApelidoUsuario = QStringLiteral("TESTE");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        sug = std::make_unique<TDmsugcom>(nullptr, Conexao());
        dmSugCom = sug.get();
        dm = std::make_unique<TdmPedCompra>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idNo); });
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete Frmsugcom;
        dmSugCom = nullptr;
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineHistoricoProduto({});
        ImprimeAoSalvar = false;
    }
    // A new order of the supplier 001/   401.
    void NovoPedido()
    {
        janela = new TfrmPedCompra(nullptr, dm.get());
        janela->show();
        janela->btNovo->click();
        ASSERT_TRUE(janela->Editando());
        TZQuery* ped = dm->Pedido;
        ped->FieldByName("FILFOR").SetAsString("001");
        janela->edCODFOR->setText("401");
        janela->DBCODFORExit();
        ped->FieldByName("CODMOE").SetValue(1);
        ASSERT_EQ(ped->FieldByName("CODFOR").AsString().toStdString(), "   401");
    }
    // Runs `roteiro` on the suggestion window while it is shown modally by `abre`; the
    // window is closed afterwards whatever the script did.
    void ComSugestao(const std::function<void()>& abre, const std::function<void(TFrmsugcom&)>& roteiro)
    {
        bool rodou = false;
        QTimer::singleShot(0, [&] {
            auto* s = qobject_cast<TFrmsugcom*>(QApplication::activeModalWidget());
            if (!s)
                return;
            rodou = true;
            roteiro(*s);
            if (s->isVisible())
                s->done(QDialog::Rejected);
        });
        abre();
        EXPECT_TRUE(rodou) << mensagens.join('|').toStdString();
    }
    // Valid filters for the demo products (the supplier comes from the order).
    static void FiltrosValidos(TFrmsugcom& s)
    {
        s.Cmbcomparativo->setCurrentIndex(2); // "Média do Período Anterior"
        s.CmbSaldo->setCurrentIndex(2);
        s.DtEstoque->setDate(QDate::currentDate().addDays(30));
        s.dtProporcionalIni->setDate(QDate::currentDate().addDays(-60));
        s.dtProporcionalFim->setDate(QDate::currentDate().addDays(-1));
        s.CheckBoxGiroEstoque->setChecked(true);
        s.seMeses->setValue(2);
        s.edCrescimento->setText("10");
        s.CheckBoxFil->setChecked(false);
        s.ComboFil->setCurrentIndex(-1);
        s.CBOrdemFornecedor->setChecked(false);
        s.ckMultEstoques->setChecked(false);
        s.luTPR1->setCurrentIndex(s.luTPR1->findText("Tabela varejo"));
        s.luTPR2->setCurrentIndex(s.luTPR2->findText("Tabela atacado"));
        s.chkProdDes->setChecked(true);
        s.edProdutoInicia->clear();
    }
    QModelIndex Celula(TZGrade* g, const char* campo)
    {
        TZDataSetModel* m = g->Modelo();
        TZQuery* q = m->DataSet();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->CampoDaColuna(c) >= 0 && q->Fields(m->CampoDaColuna(c)).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
                return m->index(q->RecNo() - 1, c);
        return QModelIndex();
    }
    // The buyer types a cell of the row with the reference.
    void DigitaNaLinha(TFrmsugcom& s, const QString& refpro, const char* campo, const QString& texto)
    {
        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        ASSERT_TRUE(r->Locate("REFPRO", refpro)) << refpro.toStdString();
        const QModelIndex i = Celula(s.Gridprodutos, campo);
        ASSERT_TRUE(i.isValid()) << campo;
        ASSERT_TRUE(s.Gridprodutos->Modelo()->flags(i) & Qt::ItemIsEditable) << campo;
        s.Gridprodutos->Modelo()->setData(i, texto, Qt::EditRole);
        if (r->State() != TZDataSetState::dsBrowse)
            r->Post();
    }
    // The order's items as "CODBUS=QTDPED/VLRITE/ICMITE/IPIITE/ICMIPI_SUG", sorted.
    QString ItensDoPedido()
    {
        TZQuery* item = dm->Item;
        QStringList itens;
        for (item->First(); !item->Eof(); item->Next())
            itens << item->FieldByName("CODBUS").AsString() + "=" + QString::number(item->FieldByName("QTDPED").AsFloat()) + "/"
                         + QString::number(item->FieldByName("VLRITE").AsFloat()) + "/" + item->FieldByName("ICMITE").AsString()
                         + "/" + item->FieldByName("IPIITE").AsString() + "/" + item->FieldByName("ICMIPI_SUG").AsString();
        itens.sort();
        return itens.join('|');
    }
    // A search with the valid filters that must reach the result.
    void Pesquisa(TFrmsugcom& s)
    {
        FiltrosValidos(s);
        mensagens.clear();
        s.btPesquisar->click();
        ASSERT_TRUE(s.EstadoResultado()) << mensagens.join('|').toStdString();
    }
    // A key pressed in a control, as the keyboard delivers it.
    static void Tecla(QWidget* w, int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, tecla, modificadores);
        QApplication::sendEvent(w, &e);
    }
    QString Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (int i = 0; i < q.FieldCount(); ++i)
                c << q.Fields(i).AsString().trimmed();
            r << c.join(',');
        }
        return r.join('|');
    }

    std::unique_ptr<TDmsugcom> sug;
    std::unique_ptr<TdmPedCompra> dm;
    QPointer<TfrmPedCompra> janela;
    QStringList mensagens, perguntas;
};

TEST_F(JanelaSugestao, DoPedidoAoPedidoGravado)
{
    NovoPedido();
    // An item of the sugar already on the order: the suggestion replaces it.
    janela->ProtegeCamposItem(false);
    TZQuery* item = dm->Item;
    item->Append();
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"FILMAT", "001"}, {"CODMAT", "074002"}, {"CODCOR", 0}, {"CODTAM", 0}, {"CODBUS", "AC1"}, {"QTDPED", 1},
             {"VALCON", 1}, {"QTDITE", 1}, {"VLRITE", 3}, {"FILENT", "001"}, {"FLGEST", "A"}, {"CODMUL", 0}})
        item->FieldByName(campo).SetValue(valor);
    item->Post();
    janela->RenumeraLinhas(0);
    janela->ProtegeCamposItem(true);

    ComSugestao([this] { janela->btSugestao->click(); }, [this](TFrmsugcom& s) {
        // The order's supplier is ticked, filled and locked.
        EXPECT_EQ(s.Modo(), 0);
        EXPECT_TRUE(s.CheckBoxFornecedor->isChecked());
        EXPECT_FALSE(s.CheckBoxFornecedor->isEnabled());
        EXPECT_FALSE(s.ComboDlgFornecedor->isEnabled());
        EXPECT_EQ(s.ComboDlgFornecedor->text().toStdString(), "   401");
        EXPECT_EQ(s.DBNOMFOR->text().toStdString(), "DISTRIBUIDORA");
        EXPECT_EQ(s.Cmbcomparativo->count(), 7);
        EXPECT_EQ(s.Cmbcomparativo->itemText(6).toStdString(), "Estoque Máximo");
        EXPECT_EQ(s.PCTipo->currentWidget(), s.tsSugestao);
        EXPECT_FALSE(s.btOK->isEnabled());

        // Each check refuses its case: the message, the page shown, the control focused.
        struct Caso {
            const char* nome;
            std::function<void(TFrmsugcom&)> estraga;
            const char* mensagem;
            QWidget* TFrmsugcom::*pagina;
            const char* foco;
        };
        const std::vector<Caso> casos{
            {"comparação", [](TFrmsugcom& s) { s.Cmbcomparativo->setCurrentIndex(-1); }, "Selecione o Tipo de Comparação.",
             &TFrmsugcom::tsSugestao, "Cmbcomparativo"},
            {"meses", [](TFrmsugcom& s) { s.seMeses->setValue(-1); },
             "Indique o número de meses para a apresentação das vendas, entre 0 e 13.", &TFrmsugcom::tsSugestao, "seMeses"},
            {"manter até", [](TFrmsugcom& s) { s.DtEstoque->setDate(s.DtEstoque->minimumDate()); },
             "Informe a Data em Manter Estoque Até.", &TFrmsugcom::tsSugestao, "DtEstoque"},
            {"crescimento", [](TFrmsugcom& s) { s.edCrescimento->setText(","); },
             "Crescimento das vendas deve ser um número válido.", &TFrmsugcom::tsSugestao, "edCrescimento"},
            {"saldo", [](TFrmsugcom& s) { s.CmbSaldo->setCurrentIndex(-1); }, "Selecione o Tipo de Saldo.", &TFrmsugcom::tsSugestao, "CmbSaldo"},
            {"período", [](TFrmsugcom& s) { s.dtProporcionalIni->setDate(s.dtProporcionalIni->minimumDate()); },
             "Período a ser Avaliado é obrigatório para os seguintes comparativos: \r\n- Média do Periodo Anterior\r\n- Sazonalidade",
             &TFrmsugcom::tsSugestao, "dtProporcionalIni"},
            {"filial",
             [](TFrmsugcom& s) {
                 s.CheckBoxFil->setChecked(true);
                 s.ComboFil->setCurrentIndex(-1);
             },
             "Selecione a Filial.", &TFrmsugcom::tsSugestao, "ComboFil"},
            {"ordem fornecedor",
             [](TFrmsugcom& s) {
                 s.CBOrdemFornecedor->setChecked(true);
                 s.edOrdFornecedor_de->setText("5");
                 s.edOrdFornecedor_ate->setText("2");
             },
             "O Valor inicial de Ordem Fornecedor não pode ser superior ao valor de Ate.", &TFrmsugcom::tsOutros, "edOrdFornecedor_de"},
            {"1º preço", [](TFrmsugcom& s) { s.luTPR1->setCurrentIndex(-1); }, "O 1º Preço de Venda deve ser preenchido.",
             &TFrmsugcom::tsOutros, "luTPR1"},
            {"estoques",
             [](TFrmsugcom& s) {
                 s.ckMultEstoques->setChecked(true);
                 s.btDesmarcaEstoques->click();
             },
             "Selecione um Estoque.", &TFrmsugcom::tsOutros, "lbEstoques"},
            {"nada encontrado", [](TFrmsugcom& s) { s.edProdutoInicia->setText("NAO EXISTE"); },
             "Nenhum produto encontrado para sugerir.", &TFrmsugcom::tsProdutos, "edProdutoInicia"},
        };
        for (const Caso& c : casos) {
            FiltrosValidos(s);
            c.estraga(s);
            s.PCTipo->setCurrentWidget(s.tsProdutos == s.*c.pagina ? s.tsSugestao : s.tsProdutos);
            mensagens.clear();
            s.btPesquisar->click();
            EXPECT_EQ(mensagens.join('|').toStdString(), std::string("Aviso: ") + c.mensagem) << c.nome;
            EXPECT_EQ(s.PCTipo->currentWidget(), s.*c.pagina) << c.nome;
            EXPECT_EQ((s.focusWidget() ? s.focusWidget()->objectName() : QString()).toStdString(), c.foco) << c.nome;
            EXPECT_FALSE(s.EstadoResultado()) << c.nome;
            EXPECT_TRUE(s.btPesquisar->isEnabled()) << c.nome;
        }

        // The search.
        FiltrosValidos(s);
        mensagens.clear();
        s.btPesquisar->click();
        ASSERT_TRUE(s.EstadoResultado()) << mensagens.join('|').toStdString();
        EXPECT_TRUE(s.btOK->isEnabled());
        EXPECT_FALSE(s.pnFiltros->isEnabled());
        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        ASSERT_EQ(r->RecordCount(), 4);
        EXPECT_TRUE(r->FieldByName("DESMAT").ReadOnly);
        EXPECT_FALSE(r->FieldByName("SUGCOM").ReadOnly);
        EXPECT_FALSE(r->FieldByName("PRECOM").ReadOnly) << "permission 410";
        EXPECT_TRUE(r->FieldByName("VENDA02").Visible);
        EXPECT_FALSE(r->FieldByName("VENDA03").Visible);
        EXPECT_TRUE(r->FieldByName("GIREST").Visible);
        EXPECT_TRUE(r->FieldByName("TOTVEN").DisplayLabel.endsWith(" 2 meses")) << r->FieldByName("TOTVEN").DisplayLabel.toStdString();
        EXPECT_EQ(r->FieldByName("VENDA01").DisplayLabel, r->FieldByName("PERI01").AsString());
        EXPECT_EQ(r->FieldByName("PRECOV2").DisplayLabel.toStdString(), "Preço de Venda~Tabela atacado");
        // The tracking rows in bold only while the button is pressed.
        ASSERT_TRUE(r->Locate("REFPRO", "CF5"));
        EXPECT_FALSE(s.LinhaDestacada());
        s.bt_Tracking->click();
        EXPECT_TRUE(s.LinhaDestacada());
        ASSERT_TRUE(r->Locate("REFPRO", "AC1"));
        EXPECT_FALSE(s.LinhaDestacada());

        // The buyer's quantities and price; values from the price, with the percentages typed.
        DigitaNaLinha(s, "CF5", "SUGCOM", "4");
        DigitaNaLinha(s, "CF5", "PRECOM", "99,5");
        DigitaNaLinha(s, "AC1", "SUGCOM", "7");
        DigitaNaLinha(s, "OS9", "SUGCOM", "0");
        DigitaNaLinha(s, "FP1", "SUGCOM", "2");
        // "Cadastrado" clicked on and off: the percentages follow it.
        s.ckCadastrado->click();
        EXPECT_TRUE(s.ckCadastrado->isChecked());
        EXPECT_FALSE(s.seICMS->isEnabled());
        s.ckCadastrado->click();
        EXPECT_FALSE(s.ckCadastrado->isChecked());
        EXPECT_TRUE(s.seICMS->isEnabled());
        s.seICMS->setValue(12);
        s.seIPI->setValue(5);
        perguntas.clear();
        s.btOK->click();
        EXPECT_FALSE(s.isVisible()) << mensagens.join('|').toStdString();
        EXPECT_EQ(perguntas.size(), 2) << perguntas.join('|').toStdString();
        EXPECT_TRUE(perguntas.value(0).startsWith("Produto FILTRO DE PAPEL 103 está desativado.")) << perguntas.value(0).toStdString();
        EXPECT_EQ(perguntas.value(1).toStdString(), "Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?");
        // On the order: coffee and sugar (once), not the oil (0) nor the filter (refused), with
        // value PRECOM x SUGCOM and the typed percentages marked as the suggestion's.
        EXPECT_EQ(ItensDoPedido().toStdString(), "AC1=7/21.7/12/5/T|CF5=4/398/12/5/T") << mensagens.join('|').toStdString();
    });

    // The order window then fills every item again from its reference: the suggestion's
    // values and percentages stay, the mark goes.
    EXPECT_EQ(ItensDoPedido().toStdString(), "AC1=7/21.7/12/5/F|CF5=4/398/12/5/F") << mensagens.join('|').toStdString();
    ASSERT_TRUE(item->Locate("CODBUS", "CF5"));
    EXPECT_EQ(item->FieldByName("UNICOM").AsString().toStdString(), "CX");
    EXPECT_DOUBLE_EQ(item->FieldByName("QTDITE").AsFloat(), 40) << "4 boxes of 10";
    EXPECT_DOUBLE_EQ(item->FieldByName("BASICM").AsFloat(), 398);
    EXPECT_NEAR(item->FieldByName("VLRICM").AsFloat(), 47.76, 1e-6);
    // The edited price reached the grade item, bound as a number.
    EXPECT_DOUBLE_EQ(Conexao()->ExecSQLScalar("SELECT PRECOM FROM ZV_GRA WHERE CODMAT = '074001'").toDouble(), 99.5);
    EXPECT_DOUBLE_EQ(Conexao()->ExecSQLScalar("SELECT PRECOM FROM ZV_GRA WHERE CODMAT = '074002'").toDouble(), 3.1);

    // The order's OK saves the items (the products-not-sold list confirmed when shown).
    const QString numped = dm->Pedido->FieldByName("NUMPED").AsString();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmProdXFor*>(QApplication::activeModalWidget()))
            d->btOk->click();
    });
    mensagens.clear();
    ASSERT_TRUE(janela->OkBtnClick()) << mensagens.join('|').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(Linhas("SELECT CODBUS, QTDPED, VLRITE FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '" + numped + "' ORDER BY CODBUS"),
              QStringLiteral("AC1,7,21.7|CF5,4,398"));

    // Opened again, the filters come back as they were searched.
    ComSugestao([this] { AbreSugestaoCompra(false, "001", "   401", "", false, 0, 0, janela); },
                [](TFrmsugcom& s) {
                    EXPECT_EQ(s.Cmbcomparativo->currentIndex(), 2);
                    EXPECT_EQ(s.CmbSaldo->currentIndex(), 2);
                    EXPECT_EQ(s.DtEstoque->date(), QDate::currentDate().addDays(30));
                    EXPECT_EQ(s.dtProporcionalIni->date(), QDate::currentDate().addDays(-60));
                    EXPECT_TRUE(s.CheckBoxGiroEstoque->isChecked());
                    EXPECT_EQ(s.seMeses->value(), 2);
                    EXPECT_TRUE(s.chkProdDes->isChecked());
                    EXPECT_EQ(s.luTPR2->currentText().toStdString(), "Tabela atacado");
                    EXPECT_EQ(s.edCrescimento->text().toStdString(), "10");
                    EXPECT_TRUE(s.CheckBoxFornecedor->isChecked());
                    EXPECT_EQ(s.PCTipo->currentWidget(), s.tsSugestao) << "always the first page";
                });
}

TEST_F(JanelaSugestao, SemPermissaoNaoAbre)
{
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[284] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    EXPECT_FALSE(AbreSugestaoCompra(false, "001", "   401", "", false, 0, 0));
    EXPECT_TRUE(!Frmsugcom || !Frmsugcom->isVisible());
    EXPECT_EQ(mensagens.join('|').toStdString(), "Aviso: Usuário sem permissão \"285 - Acesso a sugestão de compra\"");
}

// Replenishment: no "Estoque Máximo", the working branch fixed, the caller's branch left out;
// a search needs a product condition; clearing the filters gives the defaults back.
TEST_F(JanelaSugestao, ReposicaoELimparFiltros)
{
    ComSugestao([] { AbreSugestaoCompra(true, "", "", "002", false, 0, 0); }, [this](TFrmsugcom& s) {
        EXPECT_EQ(s.Modo(), 1);
        EXPECT_EQ(s.SecaoSugestao().toStdString(), "SUGESTAOREPOSICAO");
        EXPECT_EQ(s.Cmbcomparativo->count(), 6);
        EXPECT_EQ(s.Cmbcomparativo->findText("Estoque Máximo"), -1);
        EXPECT_TRUE(s.CheckBoxFil->isChecked());
        EXPECT_FALSE(s.CheckBoxFil->isEnabled());
        EXPECT_EQ(s.ComboFil->currentData().toString().toStdString(), "001");
        EXPECT_FALSE(s.CheckBoxFornecedor->isChecked());
        FiltrosValidos(s);
        s.CheckBoxFil->setChecked(true);
        s.ComboFil->setCurrentIndex(s.ComboFil->findData("001"));
        s.CheckBoxFornecedor->setChecked(false);
        mensagens.clear();
        s.btPesquisar->click();
        EXPECT_EQ(mensagens.join('|').toStdString(), "Aviso: Preencha pelo menos uma das condições para filtrar os Produtos.");
        EXPECT_EQ(s.PCTipo->currentWidget(), s.tsProdutos);
        s.edMarIni->setText("AROMA");
        // The sub-stock selection is saved as the search copies it, also when the search then
        // stops (here: no sub-stock marked).
        s.ckMultEstoques->click();
        mensagens.clear();
        s.btPesquisar->click();
        EXPECT_EQ(mensagens.join('|').toStdString(), "Aviso: Selecione um Estoque.");
        EXPECT_TRUE(TIniFile(ObtemArquivoIni()).ReadBool("SUGESTAOREPOSICAO", "MultEstoques", false));
        for (int i = 0; i < s.lbEstoques->count(); ++i)
            if (s.lbEstoques->item(i)->data(Qt::UserRole).toString() == "0")
                s.lbEstoques->item(i)->setCheckState(Qt::Checked);
        s.edMarIni->clear();
        mensagens.clear();
        s.btPesquisar->click();
        EXPECT_EQ(mensagens.join('|').toStdString(), "Aviso: Preencha pelo menos uma das condições para filtrar os Produtos.");
        EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("SUGESTAOREPOSICAO", "ListaEstoques", "").toStdString(), "0");
        s.edMarIni->setText("AROMA");
        mensagens.clear();
        s.btPesquisar->click();
        ASSERT_TRUE(s.EstadoResultado()) << mensagens.join('|').toStdString();
        QStringList linhas;
        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        for (r->First(); !r->Eof(); r->Next())
            linhas << r->FieldByName("CODFIL").AsString() + "/" + r->FieldByName("REFPRO").AsString();
        linhas.sort();
        EXPECT_EQ(linhas.join('|').toStdString(), "001/CF5|001/FP1|001/OS9") << "the AROMA brand in the working branch";
        EXPECT_TRUE(r->SQL().Text().contains("AND FIL.CODFIL <> '002'"));
        // "SUGCOM > 0" hides the rows without a suggestion.
        const int todas = r->RecordCount();
        s.btFiltrar->click();
        int positivas = 0;
        for (r->First(); !r->Eof(); r->Next())
            positivas += r->FieldByName("SUGCOM").AsFloat() > 0;
        EXPECT_EQ(r->RecordCount(), positivas);
        EXPECT_LE(r->RecordCount(), todas);
        s.btFiltrar->click();
        // Esc returns to the filters, keeping them.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&s, &esc);
        EXPECT_FALSE(s.EstadoResultado());
        EXPECT_EQ(s.edMarIni->text().toStdString(), "AROMA");

        // Clearing: No keeps everything, Yes restores the defaults.
        s.chkSemNecessidade->setChecked(false);
        s.btLimpar->click();
        EXPECT_EQ(s.edMarIni->text().toStdString(), "AROMA");
        DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idYes); });
        s.btLimpar->click();
        EXPECT_TRUE(s.edMarIni->text().isEmpty());
        EXPECT_TRUE(s.chkSemSaldoDeposito->isChecked());
        EXPECT_TRUE(s.chkSemNecessidade->isChecked());
        EXPECT_EQ(s.CmbSaldo->currentText().toStdString(), "Qualquer saldo");
        EXPECT_EQ(s.seMeses->value(), -1);
        EXPECT_EQ(s.Cmbcomparativo->currentIndex(), -1);
        EXPECT_TRUE(s.CheckBoxFil->isChecked()) << "the replenishment branch stays";
    });
}

// The window lives for the whole process: after a replenishment (its branch fixed), a
// purchase in the same window shows the saved branch switch free again.
TEST_F(JanelaSugestao, MesmaJanelaReposicaoDepoisCompra)
{
    {
        TIniFile ini(ObtemArquivoIni());
        ini.WriteBool("SUGESTAOCOMPRA", "CheckBoxFil", true);
        ini.WriteString("SUGESTAOCOMPRA", "ComboFil", "002");
    }
    TFrmsugcom* primeira = nullptr;
    ComSugestao([] { AbreSugestaoCompra(true, "", "", "002", false, 0, 0); }, [&](TFrmsugcom& s) {
        primeira = &s;
        EXPECT_FALSE(s.CheckBoxFil->isEnabled());
        EXPECT_FALSE(s.ComboFil->isEnabled());
    });
    ComSugestao([] { AbreSugestaoCompra(false, "001", "   401", "", false, 0, 0); }, [&](TFrmsugcom& s) {
        EXPECT_EQ(&s, primeira) << "the same window";
        EXPECT_EQ(s.Modo(), 0);
        EXPECT_TRUE(s.CheckBoxFil->isChecked()) << "as saved";
        EXPECT_TRUE(s.CheckBoxFil->isEnabled());
        EXPECT_TRUE(s.ComboFil->isEnabled());
        EXPECT_EQ(s.ComboFil->currentData().toString().toStdString(), "002");
        // The buyer ticks the branch again and chooses another one; the search follows.
        FiltrosValidos(s);
        s.CheckBoxFil->click();
        ASSERT_TRUE(s.CheckBoxFil->isChecked());
        EXPECT_TRUE(s.ComboFil->isEnabled());
        s.ComboFil->setCurrentIndex(s.ComboFil->findData("001"));
        mensagens.clear();
        s.btPesquisar->click();
        ASSERT_TRUE(s.EstadoResultado()) << mensagens.join('|').toStdString();
        QSet<QString> filiais;
        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        for (r->First(); !r->Eof(); r->Next())
            filiais << r->FieldByName("CODFIL").AsString();
        EXPECT_EQ(filiais, QSet<QString>{"001"});
    });
}

// Keys reach the window from the control that has them (a list, a text field, the grid);
// the result toolbar: group titles, the product history of the current row, the zoom kept
// over a new search; opened without an order, OK adds nothing and says so.
TEST_F(JanelaSugestao, TeclasNosControlesEBarraDoResultado)
{
    QStringList historico;
    DefineHistoricoProduto([&historico](const QString& referencia) { historico << referencia; });
    ComSugestao([] { AbreSugestaoCompra(false, "001", "   401", "", false, 0, 0); }, [&](TFrmsugcom& s) {
        FiltrosValidos(s);
        // F4 in the comparison list searches (the list stays closed).
        Tecla(s.Cmbcomparativo, Qt::Key_F4);
        ASSERT_TRUE(s.EstadoResultado()) << mensagens.join('|').toStdString();
        EXPECT_FALSE(s.Cmbcomparativo->view()->isVisible());
        Tecla(s.Gridprodutos, Qt::Key_Left, Qt::ControlModifier);
        EXPECT_TRUE(s.pnFiltros->isHidden());
        Tecla(s.Gridprodutos, Qt::Key_Right, Qt::ControlModifier);
        EXPECT_FALSE(s.pnFiltros->isHidden());

        const auto grupo = [&s](const char* campo) {
            for (const TZColunaGrade& c : s.Gridprodutos->Colunas())
                if (c.campo.compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
                    return c.grupo.toStdString();
            return std::string("(no column)");
        };
        EXPECT_EQ(grupo("TMPEST"), "Dias para Esgotamento");
        EXPECT_EQ(grupo("TMPEST2"), "Dias para Esgotamento");
        EXPECT_EQ(grupo("DATAVAINI"), "Período Avaliado");
        EXPECT_EQ(grupo("DATAVAFIM"), "Período Avaliado");
        EXPECT_EQ(grupo("SUGCOM"), "");

        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        ASSERT_TRUE(r->Locate("REFPRO", "AC1"));
        s.btHistorico->click();
        EXPECT_EQ(historico, QStringList{"AC1"});
        s.btZoom->click();
        EXPECT_FALSE(r->FieldByName("DESMAT").Visible);

        mensagens.clear();
        s.btOK->click();
        EXPECT_EQ(mensagens.join('|').toStdString(), "Aviso: Não há pedido aberto para receber os itens sugeridos.");
        EXPECT_TRUE(s.EstadoResultado());
        EXPECT_TRUE(s.isVisible());

        // Esc in the grid: back to the filters. Ctrl+Left in a text field folds the panel
        // and leaves the cursor where it was.
        Tecla(s.Gridprodutos, Qt::Key_Escape);
        ASSERT_FALSE(s.EstadoResultado());
        s.edProdutoInicia->setText("CAFE TORRADO");
        s.edProdutoInicia->setCursorPosition(12);
        Tecla(s.edProdutoInicia, Qt::Key_Left, Qt::ControlModifier);
        EXPECT_TRUE(s.pnFiltros->isHidden());
        EXPECT_EQ(s.edProdutoInicia->cursorPosition(), 12);
        Tecla(s.edProdutoInicia, Qt::Key_Right, Qt::ControlModifier);
        EXPECT_FALSE(s.pnFiltros->isHidden());
        s.edProdutoInicia->clear();

        // A new search with the zoom still pressed keeps its columns hidden and its panel.
        Tecla(s.edCrescimento, Qt::Key_F4);
        ASSERT_TRUE(s.EstadoResultado()) << mensagens.join('|').toStdString();
        EXPECT_TRUE(s.btZoom->isChecked());
        EXPECT_FALSE(r->FieldByName("DESMAT").Visible);
        EXPECT_FALSE(r->FieldByName("ITESUB").Visible);
        EXPECT_FALSE(s.pnZoom->isHidden());
    });
}

// OK's report menu: its captions by mode; a print entry saves, prints the view it belongs to
// with the template chosen, and is remembered for the process, so a later plain OK prints
// again until "Salvar" is chosen. Both views print with their built-in layouts (written to
// PDF and looked at); in distribution mode the rows go to the distribution first.
TEST_F(JanelaSugestao, MenuDoOkLembraAImpressao)
{
    const QString pasta = QDir::temp().filePath(QStringLiteral("sugestao_relatorios_%1").arg(QCoreApplication::applicationPid()));
    QDir(pasta).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pasta + "/SUGVIFIL"));
    {
        // A template of the per-branch folder: the built-in per-branch layout, renamed.
        TfrmReportSugestao modelos(nullptr, nullptr, {});
        TRBModelo m = modelos.rpSugestao2->Modelo;
        m.nome = "Compacto";
        m.Salva(pasta + "/SUGVIFIL/Compacto.RTM");
    }
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = '" + pasta + "'");
    // Each report window shown: its report and template, its pages written to PDF.
    QStringList impressos, porFilial, geral;
    QList<int> paginas;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* r = qobject_cast<TFRMRELATORIOS*>(w);
            if (!r || !r->isVisible())
                continue;
            TRBReport* rel = r->ObtemRelatorio();
            impressos << rel->objectName() + ":" + QFileInfo(rel->TemplateFileName).fileName();
            if (rel->objectName() == "rpSugestao2" && porFilial.isEmpty())
                if (TRBDataPipeline* d = rel->Pipeline())
                    for (d->First(); !d->Eof(); d->Next())
                        porFilial << d->Valor("REFPRO").toString().trimmed() + "/" + d->Valor("CODFIL").toString() + "="
                                         + QString::number(d->Valor("NECEMP").toDouble());
            rel->DeviceType = "PDFFile";
            rel->TextFileName = pasta + QStringLiteral("/sugestao%1.pdf").arg(impressos.size());
            rel->AllowPrintToFile = true;
            rel->ShowPrintDialog = false;
            rel->Print();
            paginas << rel->PageCount();
            r->reject();
        }
    });
    vigia.start();
    NovoPedido();

    ComSugestao([this] { janela->btSugestao->click(); }, [&](TFrmsugcom& s) {
        Pesquisa(s);
        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        for (r->First(); !r->Eof(); r->Next())
            geral << r->FieldByName("REFPRO").AsString().trimmed() + "/" + r->FieldByName("CODFIL").AsString();
        emit s.pmOK->aboutToShow();
        EXPECT_EQ(s.MenuSalva->text().toStdString(), "Salvar");
        EXPECT_EQ(s.MenuSalvaImprime->text().toStdString(), "Salvar e Imprimir");
        EXPECT_TRUE(s.MenuSalvaImprime->isVisible());
        const QStringList filtros = s.DescreveFiltros();
        EXPECT_EQ(filtros.value(0).toStdString(), ("COMPARAÇÃO POR: " + s.Cmbcomparativo->currentText()).toStdString());
        EXPECT_TRUE(filtros.contains("Crescimento de Vendas: 10%")) << filtros.join('|').toStdString();
        EXPECT_TRUE(filtros.contains("Período de avaliação: " + QDate::currentDate().addDays(-60).toString("dd/MM/yyyy") + " até "
                                     + QDate::currentDate().addDays(-1).toString("dd/MM/yyyy")))
            << filtros.join('|').toStdString();
        QAction* modelo = nullptr;
        for (QAction* a : s.VisaoPorFilial->menu()->actions())
            if (a->text() == "COMPACTO")
                modelo = a;
        ASSERT_TRUE(modelo) << "the template of the per-branch folder";
        modelo->trigger();
        EXPECT_FALSE(s.isVisible()) << mensagens.join('|').toStdString();
        EXPECT_TRUE(s.MenuSalvaImprime->isChecked());
        EXPECT_FALSE(s.MenuSalva->isChecked());
    });
    EXPECT_EQ(impressos, QStringList{"rpSugestao2:Compacto.RTM"});
    // The search ran for all branches together; the per-branch view is computed again with one
    // row per branch and reference, each with the need of the whole company (NECEMP).
    {
        QSet<QString> referencias;
        for (const QString& l : geral)
            referencias << l.section('/', 0, 0);
        EXPECT_EQ(referencias.size(), geral.size()) << geral.join('|').toStdString();
        QHash<QString, QSet<QString>> filiais;
        bool necessidade = false;
        for (const QString& l : porFilial) {
            const QString referencia = l.section('/', 0, 0), filial = l.section('/', 1).section('=', 0, 0);
            EXPECT_FALSE(filiais[referencia].contains(filial)) << l.toStdString();
            filiais[referencia] << filial;
            necessidade = necessidade || l.section('=', 1).toDouble() != 0;
        }
        int variasFiliais = 0;
        for (const QSet<QString>& f : filiais)
            variasFiliais += f.size() > 1;
        EXPECT_GT(variasFiliais, 0) << porFilial.join('|').toStdString();
        EXPECT_TRUE(necessidade) << porFilial.join('|').toStdString();
    }
    EXPECT_TRUE(ItensDoPedido().contains("CF5=")) << "saved before printing";

    // A plain OK repeats the choice; "Salvar" ends it.
    ComSugestao([this] { janela->btSugestao->click(); }, [&](TFrmsugcom& s) {
        Pesquisa(s);
        s.btOK->click();
    });
    EXPECT_EQ(impressos, (QStringList{"rpSugestao2:Compacto.RTM", "rpSugestao2:Compacto.RTM"}));
    ComSugestao([this] { janela->btSugestao->click(); }, [&](TFrmsugcom& s) {
        Pesquisa(s);
        s.MenuSalva->trigger();
        EXPECT_FALSE(s.isVisible());
    });
    ComSugestao([this] { janela->btSugestao->click(); }, [&](TFrmsugcom& s) {
        Pesquisa(s);
        s.btOK->click();
    });
    EXPECT_EQ(impressos.size(), 2) << impressos.join('|').toStdString();
    EXPECT_FALSE(ImprimeAoSalvar);

    // Distribution: its captions; "Padrão" of the general view hands the rows over and prints.
    ComSugestao([] { AbreSugestaoCompra(true, "001", "   401", "", true, 0, 0); }, [&](TFrmsugcom& s) {
        emit s.pmOK->aboutToShow();
        EXPECT_EQ(s.MenuSalva->text().toStdString(), "Salvar (Distribuição)");
        EXPECT_EQ(s.MenuSalvaImprime->text().toStdString(), "Salvar e Imprimir (Distribuição)");
        Pesquisa(s);
        s.VisaoGeral->menu()->actions().value(0)->trigger();
        EXPECT_FALSE(s.isVisible());
    });
    vigia.stop();
    EXPECT_EQ(impressos.value(2).toStdString(), "rpSugestao:");
    EXPECT_EQ(VisaoImpressao.toStdString(), "VisaoGeral");
    EXPECT_TRUE(ImprimeAoSalvar);
    ASSERT_EQ(paginas.size(), 3);
    for (int i = 0; i < paginas.size(); ++i) {
        EXPECT_GE(paginas[i], 1) << impressos.value(i).toStdString();
        // The first page as a picture: landscape, with print on it.
        const QString base = pasta + QStringLiteral("/sugestao%1").arg(i + 1);
        QProcess p;
        p.start("pdftoppm", {"-png", "-r", "40", "-f", "1", "-l", "1", "-singlefile", base + ".pdf", base});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QImage figura(base + ".png");
        ASSERT_FALSE(figura.isNull()) << impressos.value(i).toStdString();
        if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
            figura.save(qEnvironmentVariable("ZV_GUARDA_FIGURAS") + QStringLiteral("/sugestao%1.png").arg(i + 1));
        EXPECT_GT(figura.width(), figura.height());
        int escuros = 0;
        for (int y = 0; y < figura.height(); ++y)
            for (int x = 0; x < figura.width(); ++x)
                if (qGray(figura.pixel(x, y)) < 128)
                    ++escuros;
        EXPECT_GT(escuros, 300) << impressos.value(i).toStdString();
    }
    QDir(pasta).removeRecursively();
}

// Distribution mode hands the rows over: one product row per change of reference, one
// need row per result row, all with item 0 and the working branch; the need rows are
// shown for the first reference.
TEST_F(JanelaSugestao, DistribuicaoRecebeProdutosENecessidades)
{
    QStringList referencias, filiais;
    int linhas = 0, consultas = 0;
    ComSugestao([] { AbreSugestaoCompra(true, "001", "   401", "", true, 0, 0); }, [&](TFrmsugcom& s) {
        Pesquisa(s);
        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        QString anterior;
        for (r->First(); !r->Eof(); r->Next()) {
            ++linhas;
            if (referencias.isEmpty() || r->FieldByName("REFPRO").AsString() != anterior)
                referencias << r->FieldByName("REFPRO").AsString();
            anterior = r->FieldByName("REFPRO").AsString();
            filiais << r->FieldByName("CODFIL").AsString();
        }
        // With the stock panel shown, the hand-over walks the result without querying the
        // panel for every row.
        s.btEstoque->click();
        consultas = 0;
        s.Dm()->qrDin_saldo->AfterOpen = [&](TZQuery&) { ++consultas; };
        s.MenuSalva->trigger();
        s.Dm()->qrDin_saldo->AfterOpen = nullptr;
        EXPECT_FALSE(s.isVisible());
    });
    ASSERT_GT(linhas, 2);
    EXPECT_LE(consultas, 1);
    TDMGeraDistribuicaoEstoque* d = CriaDMGeraDistribuicaoEstoque();
    TZQuery* produtos = d->qrProdutos;
    TZQuery* saldos = d->qrSaldos;
    QStringList recebidas;
    for (produtos->First(); !produtos->Eof(); produtos->Next())
        recebidas << produtos->FieldByName("REFPRO").AsString();
    EXPECT_EQ(recebidas, referencias);
    // The need rows of the first reference are shown; all of them once the filter goes.
    int primeira = 0;
    for (saldos->First(); !saldos->Eof(); saldos->Next()) {
        ++primeira;
        EXPECT_EQ(saldos->FieldByName("REFPRO").AsString(), referencias.first());
    }
    EXPECT_GE(primeira, 1);
    saldos->SetFiltered(false);
    ASSERT_EQ(saldos->RecordCount(), linhas);
    QStringList necessidades;
    for (saldos->First(); !saldos->Eof(); saldos->Next()) {
        EXPECT_EQ(saldos->FieldByName("NUMITE").AsInteger(), 0);
        EXPECT_EQ(saldos->FieldByName("CODFIL").AsString().toStdString(), "001");
        necessidades << saldos->FieldByName("FILNEC").AsString();
    }
    EXPECT_EQ(necessidades, filiais);
}

// The stock panel: the sub-stock kinds as groups of three columns, the balances of the
// current product per branch with their sums in the footer; it follows the current row
// only while shown.
TEST_F(JanelaSugestao, PainelDeEstoqueDoProdutoAtual)
{
    ComSugestao([] { AbreSugestaoCompra(false, "001", "   401", "", false, 0, 0); }, [&](TFrmsugcom& s) {
        Pesquisa(s);
        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        TZQuery* saldo = s.Dm()->qrDin_saldo;
        EXPECT_FALSE(saldo->Active());
        r->First();
        s.btEstoque->click();
        ASSERT_TRUE(s.SaldoVisivel());
        ASSERT_TRUE(saldo->Active()) << mensagens.join('|').toStdString();
        EXPECT_FALSE(s.grdSaldo->isHidden());
        const int tipos = Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM TD_MUL").toInt();
        int estoque = 0;
        QSet<QString> grupos;
        for (const TZColunaGrade& c : s.grdSaldo->Colunas())
            if (QRegularExpression("^(QTD|RES|SLD)[0-9]+$").match(c.campo.toUpper()).hasMatch()) {
                ++estoque;
                grupos << c.grupo;
            }
        EXPECT_EQ(estoque, 3 * tipos);
        EXPECT_EQ(grupos.size(), tipos);
        // The footer holds the sums of the rows.
        double qtd1 = 0;
        for (saldo->First(); !saldo->Eof(); saldo->Next())
            qtd1 += saldo->FieldByName("QTD1").AsFloat();
        ASSERT_EQ(s.TotaisSaldo().Quantidade.size(), tipos);
        EXPECT_DOUBLE_EQ(s.TotaisSaldo().Quantidade[0], qtd1);
        EXPECT_EQ(s.grdSaldo->TextoRodape("QTD1"), FormatFloat("#,##0.00", qtd1));
        // Another row: the panel follows it; hidden, nothing is queried.
        ASSERT_GT(r->RecordCount(), 1);
        {
            const QString antes = saldo->SQL().Text();
            r->Next();
            EXPECT_TRUE(saldo->Active());
            EXPECT_NE(saldo->SQL().Text(), antes);
        }
        s.btEstoque->click();
        EXPECT_FALSE(s.SaldoVisivel());
        EXPECT_FALSE(saldo->Active());
        r->First();
        EXPECT_FALSE(saldo->Active());
    });
}

// The panel's average costs read as the database's CustoMedio gives them: a grade item with
// 3 units costing 30 (fiscal) and 24 (managerial) in all shows, in branch 001, the balance 3,
// the unit costs 10 and 8 under "Unitário" and the totals 30 and 24 under "Total".
TEST_F(JanelaSugestao, PainelDeEstoqueCustoMedioUnitarioETotal)
{
    ComSugestao([] { AbreSugestaoCompra(false, "001", "   401", "", false, 0, 0); }, [&](TFrmsugcom& s) {
        Pesquisa(s);
        TZQuery* r = s.Dm()->qrDim_Pesquisa;
        r->First();
        const QString filmat = r->FieldByName("FILMAT").AsString(), codmat = r->FieldByName("CODMAT").AsString();
        const int codcor = r->FieldByName("CODCOR").AsInteger(), codtam = r->FieldByName("CODTAM").AsInteger();
        ExecutaComoSuperusuario(s_banco, QStringLiteral("INSERT INTO zelvar.TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, "
                                                        "CODTAM, DATMOV, TIPMOV, NATURE, QTDMOV, VLRMOV, GER_CUSTO, FIS_CUSTO) "
                                                        "VALUES ('001', '%1', '%2', %3, %4, CURRENT_DATE - 1, 'E', "
                                                        "'ENTRADA', 3, 30, 24, 30)")
                                             .arg(filmat, codmat)
                                             .arg(codcor)
                                             .arg(codtam));
        s.btEstoque->click();
        TZQuery* saldo = s.Dm()->qrDin_saldo;
        ASSERT_TRUE(saldo->Active()) << mensagens.join('|').toStdString();
        const auto doItem = [&] {
            return saldo->FieldByName("CODFIL").AsString() == "001" && saldo->FieldByName("CODMAT").AsString() == codmat
                && saldo->FieldByName("CODCOR").AsInteger() == codcor && saldo->FieldByName("CODTAM").AsInteger() == codtam;
        };
        saldo->First();
        while (!saldo->Eof() && !doItem())
            saldo->Next();
        ASSERT_TRUE(doItem());
        QMap<QString, double> porTitulo;
        for (const TZColunaGrade& c : s.grdSaldo->Colunas())
            if (c.campo.startsWith("CUSTOMEDIO", Qt::CaseInsensitive))
                porTitulo[c.grupo + " / " + c.titulo] = saldo->FieldByName(c.campo).AsFloat();
        const QMap<QString, double> esperado{{"Custo Médio / Saldo", 3},
                                             {"Custo Médio~Legal / Unitário", 10},
                                             {"Custo Médio~Legal / Total", 30},
                                             {"Custo Médio~Gerencial / Unitário", 8},
                                             {"Custo Médio~Gerencial / Total", 24}};
        EXPECT_EQ(porTitulo, esperado);
    });
}

// A search the database refuses: "Erro ao efetuar pesquisa." with the server's text, shown
// as an error that also goes to the error log; the filters stay as typed.
TEST_F(JanelaSugestao, PesquisaRecusadaPeloBancoVaiAoRegistroDeErros)
{
    QFile::remove(ArquivoLogErro());
    ExecutaComoSuperusuario(s_banco, "ALTER FUNCTION NumeroVendas RENAME TO NumeroVendas_fora");
    ComSugestao([] { AbreSugestaoCompra(false, "001", "   401", "", false, 0, 0); }, [&](TFrmsugcom& s) {
        FiltrosValidos(s);
        s.edProdutoInicia->setText("CAFE");
        mensagens.clear();
        s.btPesquisar->click();
        EXPECT_FALSE(s.EstadoResultado());
        EXPECT_TRUE(mensagens.join('|').startsWith("Erro: Erro ao efetuar pesquisa.\r\n")) << mensagens.join('|').toStdString();
        EXPECT_EQ(s.edProdutoInicia->text().toStdString(), "CAFE");
        EXPECT_TRUE(s.btPesquisar->isEnabled());
    });
    ExecutaComoSuperusuario(s_banco, "ALTER FUNCTION NumeroVendas_fora RENAME TO NumeroVendas");
    QFile log(ArquivoLogErro());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains("Erro ao efetuar pesquisa.")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("numerovendas", Qt::CaseInsensitive)) << "the server's text";
}

// Both suggestion views name the product's columns and close with the totals, each total
// under its own column of the detail band.
TEST(LayoutsSugestao, ColunasDoProdutoETotaisAlinhados)
{
    TfrmReportSugestao modelos(nullptr, nullptr, {});
    for (TRBReport* r : {modelos.rpSugestao, modelos.rpSugestao2}) {
        SCOPED_TRACE(r->objectName().toStdString());
        const TRBModelo& m = r->Modelo;
        QStringList textos;
        for (const TRBBanda& b : m.bandas)
            for (const TRBElemento& e : b.elementos)
                if (e.tipo == TRBTipoElemento::Texto)
                    textos << e.texto;
        for (const char* titulo : {"Referência", "Descrição", "Especificação", "Divisão", "Subdivisão", "Un. Com."})
            EXPECT_TRUE(textos.contains(QString::fromUtf8(titulo))) << titulo;
        const TRBBanda* detalhe = m.Banda(TRBTipoBanda::Detalhe);
        const TRBBanda* totais = m.Banda(TRBTipoBanda::Sumario);
        ASSERT_TRUE(detalhe && totais);
        for (const char* campo : {"SALREA", "VENDA01", "VENDA02", "VENDA03", "VENDA04", "VENDA05", "VENDA06", "VENPER", "MEDVEN"}) {
            double xCampo = -1, xTotal = -1;
            for (const TRBElemento& e : detalhe->elementos)
                if (e.campo == QLatin1String(campo))
                    xCampo = e.x;
            for (const TRBElemento& e : totais->elementos)
                if (e.texto == QStringLiteral("[SUM:%1]").arg(QLatin1String(campo)))
                    xTotal = e.x;
            EXPECT_GE(xCampo, 0) << campo;
            EXPECT_EQ(xTotal, xCampo) << campo;
        }
    }
}

} // namespace
