// The typed-code resolution of order entry and goods receipt, driven through its two
// dialogs as a person uses them, on the demo items: socks SQ10 (white S and M, black S
// and L; supplier 8 links three of them to "KIT-SQ" and the white M to "007004"), paint
// TA18 (one item whose grade reference is its basic reference), sandpaper LX50 (one item
// LX50-UN), notepad 007004 (two items) and exercise book CAD-A5 (basic reference 007004).
#include "../lookups/PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCPMR.h"
#include "zvflcref.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QToolButton>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
const QString Fil = QStringLiteral("001"), For = QStringLiteral("     8"), Tip = QStringLiteral("F");

class AchaReferencia : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmAchaRef();
        CriaFrmBuscaProdRef();
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            mostrados << d.objectName();
            if (auto* r = qobject_cast<TfrmAchaRef*>(&d)) {
                if (grade)
                    grade(*r);
            } else if (auto* b = qobject_cast<TFrmBuscaProdRef*>(&d)) {
                if (fornecedor)
                    fornecedor(*b);
            }
        });
    }
    void TearDown() override
    {
        delete frmAchaRef;
        delete dmAchaRef;
        delete FrmBuscaProdRef;
        delete dmBuscaProdRef;
        PesquisaTeste::TearDown();
    }
    // The values of one column of the listing, in grid order.
    static QStringList Coluna(TZQuery* q, const QString& campo)
    {
        QStringList r;
        if (q->Active())
            for (int i = 0; i < q->RecordCount(); ++i)
                r << q->ValorLinha(i, q->IndiceCampo(campo)).toString();
        return r;
    }
    // Makes the cell of a division item and a subdivision column current, as a click does.
    static void Celula(TfrmAchaRef& d, const QString& divisao, const QString& coluna)
    {
        const int linha = Coluna(dmAchaRef->qrDin_Grid, "ITEDIV").indexOf(divisao);
        const int col = ColunaDoCampo(d.Grade(), coluna);
        ASSERT_GE(linha, 0) << divisao.toStdString();
        ASSERT_GE(col, 0) << coluna.toStdString();
        d.Grade()->setFocus();
        d.Grade()->setCurrentIndex(d.Grade()->model()->index(linha, col));
    }
    static bool TodosFechados()
    {
        return !dmAchaRef->qrDin_Busca->Active() && !dmAchaRef->qrTitulo->Active() && !dmAchaRef->qrDin_Grid->Active()
            && !dmAchaRef->qrDin_Consulta->Active() && !dmBuscaProdRef->qr_Produto->Active();
    }
    TfrmAchaRef* f = nullptr;
    QStringList mostrados;
    std::function<void(TfrmAchaRef&)> grade;
    std::function<void(TFrmBuscaProdRef&)> fornecedor;
};
} // namespace

TEST_F(AchaReferencia, OrdemDeResolucaoSemDialogo)
{
    struct Caso {
        const char* codigo;
        const char* codfor;
        const char* esperado;
    } casos[] = {
        // The supplier's own reference first, although 007004 is also a product code and a
        // basic reference.
        {"007004", "     8", "SQ10-BR-M"},
        {"SQ10-PR-G", "     8", "SQ10-PR-G"},     // grade reference
        {"LX50", "     8", "LX50-UN"},                 // basic reference of a single-item product
        {"7893460000017", "     8", "SQ10-PR-G"},   // extra bar code
        {"007003", "    12", "LX50-UN"},               // product code of a single-item product
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        QString codigo = c.codigo;
        EXPECT_TRUE(f->LocalizaReferencia(codigo, Fil, c.codfor, Tip));
        EXPECT_EQ(codigo, c.esperado);
        EXPECT_TRUE(TodosFechados());
    }
    EXPECT_TRUE(mostrados.isEmpty()) << mostrados.join(",").toStdString();
    EXPECT_TRUE(mensagens.isEmpty());

    // Nothing found: the code stays as typed; a quote in it is only text.
    for (const char* codigo : {"NAO-EXISTE", "X' OR '1'='1"}) {
        mensagens.clear();
        QString c = codigo;
        EXPECT_FALSE(f->LocalizaReferencia(c, Fil, For, Tip));
        EXPECT_EQ(c, codigo);
        EXPECT_EQ(Mostradas(), QStringList{"Nenhum produto foi encontrado com este código!|Aviso|2"});
    }
    EXPECT_TRUE(TodosFechados());
}

TEST_F(AchaReferencia, GradeDoProdutoEscolheACelula)
{
    // A basic reference of a product with four items: the grade grid.
    grade = [this](TfrmAchaRef& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa Grades");
        EXPECT_EQ(d.DBDESMAT->text(), "SOQUETE ESPORTIVO");
        EXPECT_EQ(d.DBESPMAT->text(), "CANO ALTO");
        EXPECT_EQ(TfrmAchaRef::CodigoProduto(), "007001");
        EXPECT_TRUE(d.btCancela->isVisible());
        EXPECT_FALSE(d.btPesquisar->isVisible());
        // Divisions down (CODCOR hidden), subdivisions across in their order, titled by name.
        EXPECT_EQ(d.Grade()->CamposMostrados().join(",").toUpper(), "ITEDIV,T_81,T_82,T_83");
        QStringList titulos;
        for (const TZColunaGrade& c : d.Grade()->Colunas())
            titulos << c.titulo;
        EXPECT_EQ(titulos, QStringList({"", "P", "M", "G"}));
        EXPECT_EQ(d.Grade()->ColunasFixas(), 1);
        QStringList divisoes = Coluna(dmAchaRef->qrDin_Grid, "ITEDIV");
        divisoes.sort();
        EXPECT_EQ(divisoes, QStringList({"BRANCA", "PRETA"}));
        const int preta = Coluna(dmAchaRef->qrDin_Grid, "ITEDIV").indexOf("PRETA");
        EXPECT_EQ(Coluna(dmAchaRef->qrDin_Grid, "T_83").value(preta), "SQ10-PR-G");
        EXPECT_EQ(Coluna(dmAchaRef->qrDin_Grid, "T_82").value(preta), "") << "no black M";

        // It starts on the first item column.
        EXPECT_EQ(d.Grade()->CampoSelecionado().toUpper(), "T_81");
        EXPECT_TRUE(TfrmAchaRef::Encontrado());
        // A cell without an item disables OK; F12 and Enter do nothing there.
        Celula(d, "BRANCA", "T_83");
        EXPECT_FALSE(TfrmAchaRef::Encontrado());
        EXPECT_FALSE(d.btOK->isEnabled());
        d.Tecla(Qt::Key_F12);
        d.Tecla(Qt::Key_Return, "gd_Referencia");
        EXPECT_TRUE(d.isVisible());
        // Back one column with the arrow: white M exists.
        d.Tecla(Qt::Key_Left, "gd_Referencia");
        EXPECT_EQ(d.Grade()->CampoSelecionado().toUpper(), "T_82");
        EXPECT_TRUE(d.btOK->isEnabled());
        Celula(d, "PRETA", "T_83");
        EXPECT_TRUE(TfrmAchaRef::Encontrado());
        d.Tecla(Qt::Key_Return, "gd_Referencia");
    };
    QString codigo = "SQ10";
    ASSERT_TRUE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    EXPECT_EQ(codigo, "SQ10-PR-G");
    EXPECT_EQ(mostrados, QStringList{"frmAchaRef"});
    EXPECT_TRUE(TodosFechados());

    // Cancel keeps the code.
    grade = [](TfrmAchaRef& d) { d.Tecla(Qt::Key_Escape); };
    codigo = "SQ10";
    EXPECT_FALSE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    EXPECT_EQ(codigo, "SQ10");
    EXPECT_TRUE(TodosFechados());

    // Double click on a cell takes its item.
    grade = [](TfrmAchaRef& d) {
        Celula(d, "BRANCA", "T_81");
        emit d.Grade()->doubleClicked(d.Grade()->currentIndex());
    };
    codigo = "SQ10";
    ASSERT_TRUE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    EXPECT_EQ(codigo, "SQ10-BR-P");

    // A use left on an empty cell (OK disabled) does not carry over: the next one starts on
    // the first item with OK enabled.
    grade = [](TfrmAchaRef& d) {
        Celula(d, "BRANCA", "T_83");
        EXPECT_FALSE(d.btOK->isEnabled());
        d.Tecla(Qt::Key_Escape);
    };
    codigo = "SQ10";
    EXPECT_FALSE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    grade = [](TfrmAchaRef& d) {
        EXPECT_TRUE(d.btOK->isEnabled());
        d.Tecla(Qt::Key_F12);
    };
    ASSERT_TRUE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    EXPECT_EQ(codigo, "SQ10-BR-P");

    // The list entry reaches the grid too: the chosen item is added; Esc adds nothing.
    QStringList lista;
    grade = [](TfrmAchaRef& d) {
        Celula(d, "PRETA", "T_83");
        d.Tecla(Qt::Key_F12);
    };
    ASSERT_TRUE(f->LocalizaReferencias(lista, "SQ10", Fil, For, Tip, true, false, false));
    EXPECT_EQ(lista, QStringList{"SQ10-PR-G"});
    lista.clear();
    grade = [](TfrmAchaRef& d) { d.Tecla(Qt::Key_Escape); };
    EXPECT_FALSE(f->LocalizaReferencias(lista, "SQ10", Fil, For, Tip, true, false, false));
    EXPECT_TRUE(lista.isEmpty());
    EXPECT_TRUE(TodosFechados());
}

TEST_F(AchaReferencia, VariasLinhasMostramAGradeDoPrimeiroProduto)
{
    // The grade reference and the basic reference of a single-item product: two rows, so
    // the grid shows that one item.
    grade = [](TfrmAchaRef& d) {
        EXPECT_EQ(dmAchaRef->qrDin_Busca->RecordCount(), 2);
        EXPECT_EQ(Coluna(dmAchaRef->qrDin_Consulta, "REFPRO"), QStringList{"TA18"});
        EXPECT_EQ(d.Grade()->CamposMostrados().join(",").toUpper(), "ITEDIV,T_84");
        EXPECT_EQ(d.Grade()->Colunas().value(1).titulo, "18 L");
        d.Tecla(Qt::Key_F12);
    };
    QString codigo = "TA18";
    ASSERT_TRUE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    EXPECT_EQ(codigo, "TA18");

    // Two products (the notepad by its code, the exercise book by its basic reference) for
    // a supplier without links: only the first row's product is in the grid.
    grade = [](TfrmAchaRef& d) {
        TZQuery* busca = dmAchaRef->qrDin_Busca;
        ASSERT_EQ(busca->RecordCount(), 2);
        QStringList achados = Coluna(busca, "REFPRO");
        achados.sort();
        EXPECT_EQ(achados, QStringList({"<...>", "CAD-A5"}));
        const QString primeiro = Coluna(busca, "CODMAT").value(0);
        EXPECT_EQ(TfrmAchaRef::CodigoProduto(), primeiro);
        const QStringList itens = Coluna(dmAchaRef->qrDin_Consulta, "REFPRO");
        EXPECT_EQ(itens.size(), primeiro == "007004" ? 2 : 1);
        for (const QString& r : itens)
            EXPECT_TRUE(r.startsWith(primeiro == "007004" ? "BN-1-" : "CAD-")) << r.toStdString();
        d.Tecla(Qt::Key_F12);
    };
    codigo = "007004";
    ASSERT_TRUE(f->LocalizaReferencia(codigo, Fil, "    12", Tip));
    EXPECT_TRUE(codigo == "BN-1-A5" || codigo == "CAD-A5") << codigo.toStdString();
    EXPECT_TRUE(TodosFechados());
}

TEST_F(AchaReferencia, VariosItensDoFornecedorUmaEscolha)
{
    // Three linked items: the dialog asks for one row; OK with none picked is refused.
    QString esperado;
    fornecedor = [&](TFrmBuscaProdRef& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa de itens pela referência do fornecedor");
        EXPECT_TRUE(d.btCancelar->isVisible());
        EXPECT_EQ(d.Grade()->CamposMostrados().join(",").toUpper(), "CODMAT,DESMAT,REFPRO,DESDIV,DESSUB");
        QStringList refs = Coluna(dmBuscaProdRef->qr_Produto, "REFPRO");
        EXPECT_EQ(refs.size(), 3);
        EXPECT_EQ(Coluna(dmBuscaProdRef->qr_Produto, "DESSUB").value(refs.indexOf("SQ10-PR-G")), "G");
        d.Tecla(Qt::Key_F12);
        EXPECT_EQ(Mostradas(), QStringList{"Selecione o produto a ser considerado.|Aviso|2"});
        EXPECT_TRUE(d.isVisible());
        // Enter and a double click do not choose here.
        d.EscolheLinha(2);
        d.Tecla(Qt::Key_Return, "gd_Produtos");
        EXPECT_TRUE(d.isVisible());
        esperado = refs.value(2);
        d.Tecla(Qt::Key_F12);
    };
    QString codigo = "KIT-SQ";
    ASSERT_TRUE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    EXPECT_EQ(codigo, esperado);
    EXPECT_EQ(mostrados, QStringList{"FrmBuscaProdRef"});
    EXPECT_TRUE(FrmBuscaProdRef->Selecao()) << "left set";

    // Cancelled there, the code goes on to the resolution, which does not know it.
    mensagens.clear();
    fornecedor = [](TFrmBuscaProdRef& d) { d.Tecla(Qt::Key_Escape); };
    codigo = "KIT-SQ";
    EXPECT_FALSE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    EXPECT_EQ(codigo, "KIT-SQ");
    EXPECT_EQ(Mostradas(), QStringList{"Nenhum produto foi encontrado com este código!|Aviso|2"});
    EXPECT_TRUE(TodosFechados());
}

TEST_F(AchaReferencia, ListaComSelecaoUnica)
{
    // One linked item must be taken: no Cancel, Esc and the close command do nothing, Enter
    // takes the current row.
    QString esperado;
    fornecedor = [&](TFrmBuscaProdRef& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa de itens pela referência do fornecedor - Referência: KIT-SQ");
        EXPECT_FALSE(d.btCancelar->isVisible());
        EXPECT_FALSE(d.Selecao());
        EXPECT_FALSE(d.Grade()->CamposMostrados().join(",").toUpper().startsWith("VIRTUAL"));
        d.Tecla(Qt::Key_Escape, "gd_Produtos");
        d.close();
        EXPECT_TRUE(d.isVisible());
        d.EscolheLinha(1);
        esperado = Coluna(dmBuscaProdRef->qr_Produto, "REFPRO").value(1);
        d.Tecla(Qt::Key_Return, "gd_Produtos");
    };
    QStringList lista{"ANTIGA"};
    ASSERT_TRUE(f->LocalizaReferencias(lista, "KIT-SQ", Fil, For, Tip, false, false, true));
    EXPECT_EQ(lista, QStringList{esperado});
    EXPECT_EQ(FrmBuscaProdRef->windowTitle(), "Pesquisa de itens pela referência do fornecedor");
    EXPECT_TRUE(TodosFechados());

    // Double click takes the row as well.
    fornecedor = [&](TFrmBuscaProdRef& d) {
        d.EscolheLinha(0);
        esperado = Coluna(dmBuscaProdRef->qr_Produto, "REFPRO").value(0);
        emit d.Grade()->doubleClicked(d.Grade()->currentIndex());
    };
    ASSERT_TRUE(f->LocalizaReferencias(lista, "KIT-SQ", Fil, For, Tip, false, false, true));
    EXPECT_EQ(lista, QStringList{esperado});
}

TEST_F(AchaReferencia, ListaComMarcacao)
{
    QStringList esperada;
    fornecedor = [&](TFrmBuscaProdRef& d) {
        EXPECT_TRUE(d.btCancelar->isVisible());
        const QStringList campos = d.Grade()->CamposMostrados();
        EXPECT_EQ(campos.value(0).toUpper(), "VIRTUAL");
        EXPECT_EQ(d.Grade()->Colunas().value(0).titulo, "Selecionar");
        // A tick set and removed again: refused.
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Space, "gd_Produtos");
        d.Tecla(Qt::Key_Space, "gd_Produtos");
        EXPECT_EQ(d.MarcasFeitas(), 1);
        EXPECT_EQ(d.MarcasDesfeitas(), 1);
        d.Tecla(Qt::Key_F12);
        EXPECT_EQ(Mostradas(), QStringList{"Selecione o produto a ser considerado.|Aviso|2"});
        EXPECT_TRUE(d.isVisible());
        // Two rows ticked: both, in grid order.
        d.EscolheLinha(2);
        d.Tecla(Qt::Key_Space, "gd_Produtos");
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Space, "gd_Produtos");
        const QStringList refs = Coluna(dmBuscaProdRef->qr_Produto, "REFPRO");
        esperada = QStringList{refs.value(0), refs.value(2)};
        d.Tecla(Qt::Key_F12);
    };
    QStringList lista;
    ASSERT_TRUE(f->LocalizaReferencias(lista, "KIT-SQ", Fil, For, Tip, false, false, false));
    EXPECT_EQ(lista, esperada);
    // Afterwards: no tick column, the caption back, the listing closed.
    EXPECT_FALSE(FrmBuscaProdRef->Grade()->CamposMostrados().join(",").toUpper().contains("VIRTUAL"));
    EXPECT_EQ(FrmBuscaProdRef->windowTitle(), "Pesquisa de itens pela referência do fornecedor");
    EXPECT_TRUE(TodosFechados());

    // Shown again, the counters start from zero; cancelled, the resolution does not know the
    // code and the list ends empty.
    mensagens.clear();
    fornecedor = [](TFrmBuscaProdRef& d) {
        EXPECT_EQ(d.MarcasFeitas(), 0);
        d.Clica("btCancelar");
    };
    lista = QStringList{"ANTIGA"};
    EXPECT_FALSE(f->LocalizaReferencias(lista, "KIT-SQ", Fil, For, Tip, false, false, false));
    EXPECT_TRUE(lista.isEmpty());
    EXPECT_EQ(Mostradas(), QStringList{"Nenhum produto foi encontrado com este código!|Aviso|2"});
}

TEST_F(AchaReferencia, ServicosEItemAuxiliar)
{
    // A service linked by supplier 8 together with a sock under one reference, and the
    // auxiliary item of the configuration under another.
    Conexao()->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, SIGNAT, UNIDAD) "
                       "VALUES ('001', '007090', 'MONTAGEM', 'MONT', 'MONTAGEM', 'NO LOCAL', '1', 1, 'SV')");
    Conexao()->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, ORDDIV, ORDSUB) "
                       "VALUES ('001', '007090', 73, 85, 'MONT-1', '001', 1, 'UNICA', 'UNIDADE', 3, 5)");
    Conexao()->ExecSQL("INSERT INTO ZV_DIV (CODDIV, NOMEXT, CODITE, ORDDIV, NOMITE) VALUES (3469, 'UNICA', '0', 9, 'UNICA')");
    Conexao()->ExecSQL("INSERT INTO ZV_SUB (CODSUB, NOMEXT, CODITE, ORDSUB, NOMITE) VALUES (3469, 'UNICO', '0', 9, 'UNICO')");
    Conexao()->ExecSQL("INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, REFFOR) VALUES "
                       "('001', '007090', 73, 85, '001', '     8', 'F', 'MIX-1'), "
                       "('001', '007001', 71, 81, '001', '     8', 'F', 'MIX-1'), "
                       "('001', '005099', 0, 0, '001', '     8', 'F', 'AUX-1'), "
                       "('001', '007003', 73, 85, '001', '     8', 'F', 'AUX-1')");

    struct Caso {
        const char* codigo;
        bool exclui, somente;
        QStringList esperada;
    } casos[] = {
        {"MIX-1", true, false, {"SQ10-BR-P"}},  // one row left: no dialog
        {"MIX-1", false, true, {"MONT-1"}},
        {"007090", false, true, {"MONT-1"}},       // resolution by product code
        {"MONT-1", false, true, {"MONT-1"}},       // by grade reference
        {"AUX-1", false, false, {"LX50-UN"}},      // never the auxiliary item
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        QStringList lista;
        EXPECT_TRUE(f->LocalizaReferencias(lista, c.codigo, Fil, For, Tip, c.exclui, c.somente, false));
        EXPECT_EQ(lista, c.esperada);
    }
    EXPECT_TRUE(mostrados.isEmpty()) << mostrados.join(",").toStdString();

    // The type conditions in the grade-reference and product-code branches.
    for (const char* codigo : {"007090", "MONT-1"}) {
        mensagens.clear();
        QStringList lista;
        EXPECT_FALSE(f->LocalizaReferencias(lista, codigo, Fil, For, Tip, true, false, false)) << codigo;
        EXPECT_EQ(Mostradas(), QStringList{"Nenhum produto foi encontrado com este código!|Aviso|2"});
    }
    mensagens.clear();
    QStringList lista;
    EXPECT_FALSE(f->LocalizaReferencias(lista, "SQ10-PR-G", Fil, For, Tip, false, true, false));
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(AchaReferencia, ErroNaTabelaDoFornecedorSegueParaABusca)
{
    Conexao()->ExecSQL("ALTER TABLE ZV_REF RENAME TO ZV_REF_FORA");
    // Renamed back even when an assertion ends the test early.
    struct Volta {
        ~Volta() { Conexao()->ExecSQL("ALTER TABLE ZV_REF_FORA RENAME TO ZV_REF"); }
    } volta;
    QString codigo = "LX50";
    EXPECT_TRUE(f->LocalizaReferencia(codigo, Fil, For, Tip));
    EXPECT_EQ(codigo, "LX50-UN");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].mensagem.startsWith("Erro ao abrir a tabela de produtos.\n")) << mensagens[0].mensagem.toStdString();
    EXPECT_GT(mensagens[0].mensagem.size(), QString("Erro ao abrir a tabela de produtos.\n").size());
    EXPECT_EQ(mensagens[0].titulo, "Erro");
    EXPECT_EQ(mensagens[0].tipo, 1);
    EXPECT_FALSE(dmBuscaProdRef->qr_Produto->Active());

    mensagens.clear();
    QStringList lista;
    EXPECT_TRUE(f->LocalizaReferencias(lista, "LX50", Fil, For, Tip, false, false, false));
    EXPECT_EQ(lista, QStringList{"LX50-UN"});
    EXPECT_EQ(mensagens.size(), 1);
}
