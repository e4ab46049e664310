// The product search driven as a person uses it (typed filters, ticks, F4, rows chosen,
// Space, OK, Esc) through the script seam of the search dialogs, against the demo
// products; its checks and slow-search rule as tables; the statement run on the real
// server for the filters that reach it.
#include "../lookups/PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVDLCPRO.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPRO.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

// Covers the product search: the key check, the filter checks, the slow-search rule, single and
// multiple choice, the stock balance and the built statement. Dialog tests pass Roteiro a lambda
// that plays the user while an entry of f is running, then check the returned values; Resultado
// reads the rows from the global dmAchaPro. Message boxes are recorded in mensagens and answered
// from resposta, so a script clears the first, and where needed sets the second, before the step
// it checks. Two tests need no dialog: one feeds TFiltroProduto to BuscaDemoradaProduto, the other
// to MontaSqlProdutos.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
class AchaProduto : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmAchaPro();
    }
    void TearDown() override
    {
        delete frmAchaPro;
        delete dmAchaPro;
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    void Roteiro(std::function<void(TfrmAchaPro&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            if (auto* p = qobject_cast<TfrmAchaPro*>(&d)) {
                // Only product dialogs are counted, so a test can tell a key accepted without a
                // window from one that led to the dialog.
                ++mostrados;
                if (r)
                    r(*p);
            } else {
                d.reject();
            }
        });
    }
    // The codes of the result rows, in grid order.
    static QStringList Resultado()
    {
        QStringList r;
        TZQuery* q = dmAchaPro->qrDin_Produto;
        // A closed query and an empty result look the same here, which is why tests that expect no
        // search at all check Active() instead.
        if (!q->Active())
            return r;
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, q->IndiceCampo("CODMAT")).toString();
        return r;
    }
    static void EscolheCodigo(TfrmAchaBase& d, const QString& codigo)
    {
        const int linha = Resultado().indexOf(codigo);
        // A code that is not listed fails the test but ends only this helper, as ASSERT returns
        // from the function it stands in; the script continues on the former row.
        ASSERT_GE(linha, 0) << codigo.toStdString();
        d.EscolheLinha(linha);
    }
    TfrmAchaPro* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaProduto, ChaveDigitadaSemJanelaENuncaOAuxiliar)
{
    Roteiro([](TfrmAchaPro& d) { d.Tecla(Qt::Key_Escape); });
    struct Caso {
        const char* fil;
        const char* cod;
        bool exclui, somente, existe;
    };
    const Caso casos[] = {
        {"001", "005001", false, false, true},
        // A service passed with ExcluiServicos: the flags do not apply to a typed key.
        {"001", "005004", true, false, true},
        {"001", "005001", false, true, true},
        // The auxiliary product of ZV_CFG is never accepted.
        {"001", "005099", false, false, false},
        {"001", "5001", false, false, false},     // not in stored form
        {" 001", "005001", false, false, false},  // never trimmed
        {"001", "  ", false, false, false},
        {"001", "X' OR '1'='1", false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cod);
        mostrados = 0;
        QString fil = c.fil, cod = c.cod;
        EXPECT_EQ(f->ExisteProduto(fil, cod), c.existe);
        // One count covers both calls: ExisteProduto must not open the dialog, and LocalizaProduto
        // opens it only when the key is not accepted, where Esc makes it return false.
        EXPECT_EQ(f->LocalizaProduto(fil, cod, c.exclui, c.somente), c.existe);
        EXPECT_EQ(mostrados, c.existe ? 0 : 1);
        EXPECT_EQ(fil, QString::fromLatin1(c.fil));
        EXPECT_EQ(cod, QString::fromLatin1(c.cod));
        // The flags are recorded even when the key was accepted without the dialog, so they show
        // the arguments of the last call.
        EXPECT_EQ(f->ExcluiServicos(), c.exclui);
        EXPECT_EQ(f->SomenteServicos(), c.somente);
    }

    // The filter datasets cannot be opened: the warning, then the silent abort.
    Conexao()->ExecSQL("ALTER TABLE ZV_CFG RENAME COLUMN CLASS1 TO CLASS1_X");
    mostrados = 0;
    // The key must be one that does not exist: an accepted key returns before the filters are
    // needed, and the renamed column would go unnoticed.
    QString fil = "001", cod = "NAO EXISTE";
    EXPECT_THROW(f->LocalizaProduto(fil, cod), EAbort);
    // EXPECT_THROW notes a failure and goes on, so the column gets its name back either way and
    // later steps find the table as it was.
    Conexao()->ExecSQL("ALTER TABLE ZV_CFG RENAME COLUMN CLASS1_X TO CLASS1");
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(Mostradas(), QStringList{"Não foi possível preparar os filtros.|Aviso|1"});
    EXPECT_EQ(cod, "NAO EXISTE");
}

TEST_F(AchaProduto, VerificacoesEmOrdemComPaginaEFoco)
{
    const QString semCondicao = "Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa.|Aviso|1";
    // An empty pagina or foco means that the case makes no claim about it, and that check is
    // skipped.
    struct Caso {
        std::function<void(TfrmAchaPro&)> prepara;
        QString caixa;
        QString pagina;  // object name of the page shown after the box
        QString foco;
    };
    const QVector<Caso> casos = {
        {[](TfrmAchaPro& d) { d.Marca("ckREFBAS"); }, "Entre com o código da referência básica do Produto.|Aviso|1",
         "tsGeral", "edREFBAS"},
        // The basic reference comes before the producer.
        {[](TfrmAchaPro& d) {
             d.Marca("CheckBoxMarca");
             d.Marca("ckREFBAS");
         },
         "Entre com o código da referência básica do Produto.|Aviso|1", "tsGeral", "edREFBAS"},
        {[](TfrmAchaPro& d) { d.Marca("CheckBoxMarca"); }, "Entre com o produtor.|Aviso|1", "tsOutros", "edMarcaFil"},
        {[](TfrmAchaPro& d) { d.Marca("ck_cla"); }, "Entre com a classe.|Aviso|1", "tsOutros", "cb_filcla"},
        {[](TfrmAchaPro& d) { d.Marca("ck_lpc"); }, "Entre com o produto controlado.|Aviso|1", "tsOutros", "cb_lpc"},
        {[](TfrmAchaPro& d) { d.Marca("ckDepart"); }, "Entre com o departamento.|Aviso|1", "tsOutros", "cbDepart"},
        // Captions of ZV_CFG: class 1 "Origem", class 2 empty (its digit).
        {[](TfrmAchaPro& d) { d.Marca("ckClass1"); }, "Entre com a classe Origem.|Aviso|1", "tsOutros", "cbClass1"},
        {[](TfrmAchaPro& d) { d.Marca("ckClass2"); }, "Entre com a classe 2.|Aviso|1", "tsOutros", "cbClass2"},
        {[](TfrmAchaPro& d) { d.Marca("CheckBoxRef"); }, "Entre com a referência de grade.|Aviso|1", "tsGrade", "edRefPro"},
        {[](TfrmAchaPro& d) {
             d.Marca("ckREFEAN");
             d.Digita("edRefEan", "  ");
         },
         "Entre com a referência de venda.|Aviso|1", "tsGrade", "edRefEan"},
        {[](TfrmAchaPro& d) { d.Marca("ckFornecedor"); }, "Entre com o fornecedor.|Aviso|1", "tsGrade", "cbFilFor"},
        // Reference mode skips the hidden checks.
        {[](TfrmAchaPro& d) {
             d.Marca("ckDepart");
             d.Marca("CheckBoxRef");
         },
         "Entre com a referência de grade.|Aviso|1", "tsGrade", "edRefPro"},
        // The situation and "Estoque Positivo" are no conditions.
        {[](TfrmAchaPro& d) {
             d.Clica("rbAtivos");
             d.Marca("ckEstoquePositivo");
         },
         semCondicao, "", ""},
    };
    Roteiro([&](TfrmAchaPro& d) {
        // The cases share one dialog, shown once, so each starts by undoing what the previous one
        // left.
        for (int i = 0; i < casos.size(); ++i) {
            SCOPED_TRACE(i);
            // A clean panel: every tick off, the texts empty, back on the first page.
            for (QCheckBox* c : d.findChildren<QCheckBox*>())
                if (c != d.ckGrafia && c->isChecked())
                    d.Marca(c->objectName(), false);
            for (QLineEdit* e : d.findChildren<QLineEdit*>())
                e->clear();
            d.rbTodos->setChecked(true);
            d.pcFiltros->setCurrentIndex(0);
            mensagens.clear();
            casos[i].prepara(d);
            // prepara may have turned the page; going back to the first one makes sure that the
            // page seen after F4 was turned by the failed check.
            d.pcFiltros->setCurrentIndex(0);
            d.Tecla(Qt::Key_F4);
            // Exactly one box: the checks stop at the first failure. In the case with both
            // CheckBoxMarca and ckREFBAS ticked, only the basic reference is asked for.
            EXPECT_EQ(Mostradas(), QStringList{casos[i].caixa});
            if (!casos[i].pagina.isEmpty()) {
                EXPECT_EQ(d.pcFiltros->currentWidget()->objectName(), casos[i].pagina);
            }
            // Without a focus widget the focus is not checked, which avoids reading the name
            // through a null pointer.
            if (!casos[i].foco.isEmpty() && d.focusWidget()) {
                EXPECT_EQ(d.focusWidget()->objectName(), casos[i].foco);
            }
            EXPECT_FALSE(dmAchaPro->qrDin_Produto->Active());
        }
        d.Tecla(Qt::Key_Escape);
    });
    QString fil, cod;
    EXPECT_FALSE(f->LocalizaProduto(fil, cod));
    EXPECT_EQ(mostrados, 1);
}

TEST_F(AchaProduto, BuscaDemorada)
{
    struct Caso {
        const char *nome, *esp, *marca, *contem, *palavras;
        bool referencia, demorada;
    };
    // In these cases a search counts as quick only when each of the three "Inicia com" texts has
    // at least 3 characters and no "Contém" or word is filled in. " CA" is 3 characters long but 2
    // after trimming, so the question is due. Reference mode overrides this: its three empty texts
    // do not count as slow.
    const Caso casos[] = {
        {"CAM", "", "", "", "", false, true},                // the other two "Inicia com" are short
        {"CAM", "ALG", "POL", "", "", false, false},         // all three with 3 or more
        {" CA", "ALG", "POL", "", "", false, true},          // counted after trimming
        {"CAM", "ALG", "POL", "X", "", false, true},         // a "Contém"
        {"CAM", "ALG", "POL", "", "DOCE", false, true},      // associated words
        {"", "", "", "", "", true, false},                   // reference mode never asks
    };
    for (const Caso& c : casos) {
        TFiltroProduto p;
        p.nomeInicia = c.nome;
        p.espInicia = c.esp;
        p.marcaInicia = c.marca;
        p.espContem = c.contem;
        p.palavras = c.palavras;
        p.refGrade = c.referencia;
        EXPECT_EQ(BuscaDemoradaProduto(p), c.demorada) << c.nome << "|" << c.esp << "|" << c.contem;
    }
}

TEST_F(AchaProduto, PesquisaEscolhaEModoReferencia)
{
    Roteiro([this](TfrmAchaPro& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa produtos");
        EXPECT_EQ(d.ckClass[0]->text(), "Origem");
        EXPECT_TRUE(d.ck_cla->text().startsWith("Classifica")) << "the configured name";
        // Only the name's "Inicia com": the slow-search question; No keeps the grid empty.
        d.Digita("edNomeInicia", "cam");
        EXPECT_EQ(d.edNomeInicia->text(), "CAM");
        // resposta is what the next box is answered with. No must leave the query closed, and the
        // typed filter stays, so the second F4 with Yes runs the same search.
        resposta = idNo;
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Mostradas(), QStringList{"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?|Pesquisa de produto|3"});
        EXPECT_FALSE(dmAchaPro->qrDin_Produto->Active());
        resposta = idYes;
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado(), QStringList({"005001", "005002"}));
        // OK without a row chosen is impossible here: the first row is current.
        EscolheCodigo(d, "005002");
        d.Tecla(Qt::Key_F12);
    });
    // NADA is no stored code, so the call goes on to the dialog, and the chosen pair overwrites
    // both arguments.
    QString fil, cod = "NADA";
    ASSERT_TRUE(f->LocalizaProduto(fil, cod));
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(cod, "005002");

    // Reference mode: "de Venda" clears "de Grade"; the hidden situation still applies.
    mensagens.clear();
    Roteiro([this](TfrmAchaPro& d) {
        // The situation set here disappears once the reference is ticked, but still limits the
        // search: the active polo is not found, while the deactivated BN900 is.
        d.Clica("rbDesativados");
        d.Marca("CheckBoxRef");
        EXPECT_FALSE(d.rgSituacao->isVisible());
        EXPECT_FALSE(d.gbNome->isVisible());
        d.Digita("edRefPro", "cp100-az-p");
        d.Tecla(Qt::Key_F4);
        // There is a single box because reference mode does not ask the slow-search question.
        EXPECT_EQ(Mostradas(), QStringList{"Nenhum produto satisfaz a condição.|Aviso|1"}) << "the polo is active";
        EXPECT_TRUE(d.ChaveEscolhida().join("").trimmed().isEmpty());
        mensagens.clear();
        d.Digita("edRefPro", "BN900");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado(), QStringList{"005011"});
        d.Marca("ckREFEAN");
        EXPECT_FALSE(d.CheckBoxRef->isChecked());
        d.Clica("rbTodos");
        d.Digita("edRefEan", "7892222'22");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado(), QStringList{"005003"}) << "a quote in a sale code is a value";
        d.Marca("ckREFEAN", false);
        EXPECT_TRUE(d.rgSituacao->isVisible());
        EXPECT_TRUE(d.gbNome->isVisible());
        d.Tecla(Qt::Key_Escape);
    });
    // These letters form no stored key, so the dialog opens; Esc must then leave the code as it
    // was.
    fil = "x";
    cod = "y";
    EXPECT_FALSE(f->LocalizaProduto(fil, cod));
    EXPECT_EQ(cod, "y");
}

TEST_F(AchaProduto, FiltrosNoServidor)
{
    struct Caso {
        const char* nome;
        std::function<void(TFiltroProduto&)> prepara;
        QStringList codigos;
    };
    const QVector<Caso> casos = {
        {"nome contém com aspas", [](TFiltroProduto& p) { p.nomeContem = "D'AGUA"; }, {"005003"}},
        {"especificação", [](TFiltroProduto& p) { p.espInicia = "PAR"; }, {"005010", "005012"}},
        {"marca", [](TFiltroProduto& p) { p.marcaContem = "KING"; }, {"005001"}},
        {"referência básica com %",
         [](TFiltroProduto& p) {
             // The basic reference is a pattern, with % for any run of characters: SV% brings both
             // services.
             p.refBasica = true;
             p.refBas = "SV%";
         },
         {"005005", "005004"}},
        {"só serviços",
         [](TFiltroProduto& p) {
             // A lone % hardly narrows the list, so what remains is due to somenteServicos: the
             // same two products as with SV%.
             p.refBasica = true;
             p.refBas = "%";
             p.somenteServicos = true;
         },
         {"005005", "005004"}},
        {"sem serviços, desativados",
         [](TFiltroProduto& p) {
             p.refBasica = true;
             p.refBas = "%";
             p.excluiServicos = true;
             // With situacao at 2 and services excluded, only the deactivated 005011 remains.
             p.situacao = 2;
         },
         {"005011"}},
        {"produtor",
         [](TFiltroProduto& p) {
             p.produtor = true;
             p.filProdutor = "002";
             p.codProdutor = "    12";
         },
         {"005002"}},
        {"departamento e classe",
         [](TFiltroProduto& p) {
             p.departamentoMarcado = true;
             p.departamento = 1;
             p.classeMarcada[2] = true;
             p.classe[2] = 2;
         },
         {"005007"}},
        {"classificação",
         [](TFiltroProduto& p) {
             p.classificacao = true;
             p.filClassificacao = "001";
             p.seqClassificacao = "         2";
         },
         {"005007"}},
        {"produto controlado",
         [](TFiltroProduto& p) {
             p.controlado = true;
             p.lpc = 1;
         },
         {"005007"}},
        {"palavras", [](TFiltroProduto& p) { p.palavras = "DOCE"; }, {"005007"}},
        {"fornecedor",
         [](TFiltroProduto& p) {
             p.fornecedor = true;
             p.filFornecedor = "001";
             p.codFornecedor = "     8";
         },
         {"005001"}},
        {"divisão sem item", [](TFiltroProduto& p) { p.divisao = "COR%"; }, {}},
        // Stock of the main sub-stock in the session's branch only (005001 from the demo's
        // registered purchases).
        {"estoque positivo na filial 001",
         [](TFiltroProduto& p) {
             p.refBasica = true;
             p.refBas = "%";
             p.estoquePositivo = true;
         },
         {"005007", "005001", "010703", "087102", "010701", "087101"}},
        {"estoque positivo na filial 002",
         [](TFiltroProduto& p) {
             p.refBasica = true;
             p.refBas = "%";
             p.estoquePositivo = true;
             // Replaces the 001 that the loop sets before calling prepara. 005007 and 010703,
             // listed for branch 001, drop out because stock held there does not count here.
             p.filialAtual = "002";
         },
         {"005001", "087102", "010701", "087101"}},
        // The auxiliary product is never listed.
        {"auxiliar", [](TFiltroProduto& p) { p.nomeInicia = "ITEM AUX"; }, {}},
    };
    TZQuery q(Conexao());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroProduto p;
        p.filialAtual = "001";
        c.prepara(p);
        TSqlAdd sql(q);
        MontaSqlProdutos(sql, p);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("CODMAT").AsString();
        q.Close();
        // The codes are not sorted first, so the order given by the server is part of the check:
        // 005005 comes before 005004.
        EXPECT_EQ(r, c.codigos);
    }
}

TEST_F(AchaProduto, SelecaoMultiplaGuardaReferenciasRepetidas)
{
    Roteiro([this](TfrmAchaPro& d) {
        EXPECT_TRUE(d.bt_MarcaTodos->isHidden());
        d.Digita("edEspInicia", "PAR");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(Resultado(), QStringList({"005010", "005012"}));
        EXPECT_TRUE(d.bt_MarcaTodos->isVisibleTo(&d));
        d.Clica("bt_MarcaTodos");
        // Marking everything and inverting leaves nothing ticked, so each Space below adds one
        // tick and the two rows end up chosen.
        d.Clica("bt_InvSelecao");
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Space);
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_Space);
        d.Tecla(Qt::Key_F12);
    });
    QStringList lista{"antiga"};
    ASSERT_TRUE(f->SelecionaProdutos(lista));
    // The list carries grade references, not codes: 005010 and 005012 share MS100, and each ticked
    // row gives its own entry. Removing duplicates would lose the number of rows chosen.
    EXPECT_EQ(lista, QStringList({"MS100", "MS100"}));
    EXPECT_FALSE(dmAchaPro->qrDin_Produto->Active());

    // Cancel leaves the list alone; the layout section follows the mode.
    Roteiro([](TfrmAchaPro& d) {
        EXPECT_TRUE(d.SecaoLayout("JOAO").endsWith("True"));
        d.Tecla(Qt::Key_Escape);
    });
    EXPECT_FALSE(f->SelecionaProdutos(lista));
    EXPECT_EQ(lista, QStringList({"MS100", "MS100"}));
    // The ending tells the modes apart, True while ticking and False otherwise, so the grid
    // layouts of the two go under different names.
    EXPECT_EQ(f->SecaoLayout("JOAO"), "_frmAchaProGridProdutosJOAOFalse");
}

TEST_F(AchaProduto, SaldoFiguraDeSituacaoESelecaoVazia)
{
    Roteiro([this](TfrmAchaPro& d) {
        EXPECT_FALSE(d.bt_MostraSaldo->isEnabled()) << "no result yet";
        d.Marca("ckREFBAS");
        d.Digita("edREFBAS", "%");
        d.Tecla(Qt::Key_F4);
        ASSERT_FALSE(Resultado().isEmpty());
        EXPECT_TRUE(d.bt_MostraSaldo->isEnabled());
        // The status picture: 9 for the deactivated cap, 50 for an active product.
        const QStringList r = Resultado();
        EXPECT_EQ(d.Grade()->FiguraCelula(r.indexOf("005011"), "SIGNAT"), 9);
        EXPECT_EQ(d.Grade()->FiguraCelula(r.indexOf("005007"), "SIGNAT"), 50);

        // The balance of a grade reference of the current product, following the row.
        EscolheCodigo(d, "005001");
        d.Clica("bt_MostraSaldo");
        ASSERT_TRUE(d.pn_Saldo->isVisible());
        EXPECT_TRUE(d.bt_MostraSaldo->isChecked());
        TZQuery* saldo = dmAchaPro->qr_SaldoEstoque;
        ASSERT_TRUE(saldo->Active());
        EXPECT_EQ(saldo->RecordCount(), 2) << "branches 001 and 002";
        // Moving to another product must reload the open balance without another click; branch 001
        // then shows 30 of 005007.
        EscolheCodigo(d, "005007");
        EXPECT_EQ(saldo->Lookup({"CODFIL"}, {"001"}, "QTD1").toDouble(), 30);
        d.Clica("bt_MostraSaldo");
        EXPECT_FALSE(d.pn_Saldo->isVisible());
        EXPECT_FALSE(d.bt_MostraSaldo->isChecked());
        // The balance is opened once more before OK; otherwise the checks after the call, that the
        // panel is hidden and its query closed, would prove nothing.
        d.Clica("bt_MostraSaldo");
        d.Tecla(Qt::Key_F12);
    });
    QString fil, cod;
    ASSERT_TRUE(f->LocalizaProduto(fil, cod));
    EXPECT_EQ(cod, "005007");
    EXPECT_FALSE(f->pn_Saldo->isVisible()) << "closing hides the balance";
    EXPECT_FALSE(dmAchaPro->qr_SaldoEstoque->Active());

    // Ticking mode with nothing found: OK is refused while no product is chosen.
    mensagens.clear();
    Roteiro([this](TfrmAchaPro& d) {
        d.Marca("ckREFBAS");
        d.Digita("edREFBAS", "NAO EXISTE");
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
        EXPECT_TRUE(d.isVisible());
        // The question comes although the basic reference is filled in, as the "Inicia com" texts
        // are empty. The default answer lets the search run, and F12 then refuses with a third box
        // and keeps the dialog open.
        EXPECT_EQ(Mostradas(), QStringList({"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?|Pesquisa de produto|3",
                                            "Nenhum produto satisfaz a condição.|Aviso|1",
                                            "Nenhum produto foi selecionado.|Aviso|1"}));
        d.Tecla(Qt::Key_Escape);
    });
    QStringList lista{"antiga"};
    EXPECT_FALSE(f->SelecionaProdutos(lista));
    // The caller's list is replaced only after OK; Esc leaves the old entry in place.
    EXPECT_EQ(lista, QStringList{"antiga"});
}
