// The characterisation register driven as the administrator uses it: a product tree built
// node by node, renamed, reordered and moved, a rename another session made meanwhile
// detected; attributes and list entries typed into the grids and written by O&K with their
// checks; the refusals for attributes, entries and nodes that values use. Rows are checked
// in TD_DET, TD_CRT and TD_LCR.
#include "ZVCGrade.h"
#include "ZVDCARACT.h"
#include "ZVFCARACT.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

using namespace ZVControles;

class RegistroCaracterizacao : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL("DELETE FROM TD_LCR; DELETE FROM TD_CRT; DELETE FROM TD_DET; DELETE FROM ZV_CRTXPRO; "
                           "DELETE FROM ZV_CRTXGRA; DELETE FROM ZV_CRTXCLI; DELETE FROM ZV_CRTXEND");
    }

protected:
    std::unique_ptr<TdmCaracterizacao> dm;
    TfrmCaracterizacao* janela = nullptr;
    QStringList mensagens;
    QList<int> respostas;
    void SetUp() override
    {
        FilialAtual = QStringLiteral("001");
        dm = std::make_unique<TdmCaracterizacao>(nullptr, Conexao());
        janela = new TfrmCaracterizacao(nullptr, dm.get());
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return respostas.isEmpty() ? idYes : respostas.takeFirst();
        });
        janela->resize(900, 600);
        Ativa(janela);
        Escolhe(janela->cb_Tabela, 0);
        emit janela->cb_Tabela->activated(0);
        mensagens.clear();
    }
    void TearDown() override
    {
        respostas = {idNo};
        delete janela;
        DefineRespostaMensagens(nullptr);
    }
    QTreeWidget* Arvore() { return janela->tv_Detalhes; }
    QTreeWidgetItem* No(const QString& texto)
    {
        const auto l = Arvore()->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
        return l.isEmpty() ? nullptr : l.first();
    }
    // The caption typed into the tree's editor and confirmed with Enter.
    void DigitaNo(const QString& texto)
    {
        QApplication::processEvents();
        auto* e = Arvore()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(e, nullptr);
        Substitui(e, texto);
        Tecla(e, Qt::Key_Return);
    }
    void Novo(QTreeWidgetItem* pai, const QString& texto)
    {
        janela->tv_Detalhes->Pressionado = pai;
        janela->btNovo->trigger();
        DigitaNo(texto);
    }
    void Seleciona(QTreeWidgetItem* no) { Arvore()->setCurrentItem(no); }
    void Celula(TZGrade* g, const QString& campo, const QString& texto)
    {
        const int linha = g->DataSet()->RecNo() - 1;
        QWidget* e = EditaCelula(g, linha, campo);
        if (auto* c = qobject_cast<QComboBox*>(e))
            c->setCurrentIndex(c->findText(texto));
        else if (auto* l = qobject_cast<QLineEdit*>(e))
            l->setText(texto);
        ConfirmaCelula(g, e);
    }
    QString Texto(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    QString Arvore(const char* uso)
    {
        return Texto(QStringLiteral("SELECT STRING_AGG(DESDET || ':' || COALESCE((SELECT P.DESDET FROM TD_DET P WHERE "
                                    "P.CODTAB = D.PAIDET), '-') || ':' || ORDDET, ' ' ORDER BY ORDDET, DESDET) "
                                    "FROM TD_DET D WHERE USODET = '%1'")
                         .arg(QString::fromLatin1(uso)));
    }
};

TEST_F(RegistroCaracterizacao, ArvoreMontadaRenomeadaOrdenadaEMovida)
{
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Caracterização de Produtos"));
    EXPECT_TRUE(JanelaRegistrada("frmCaracterizacao"));
    Novo(nullptr, "Tecido");
    Novo(No("Tecido"), "Fio");
    Novo(nullptr, "Cuidados");
    EXPECT_EQ(mensagens, QStringList(3, QString::fromUtf8("Confirmação: Confirma a inclusão deste item de estrutura?")));
    EXPECT_EQ(Arvore("P"), "Tecido:-:0 Fio:Tecido:1 Cuidados:-:2");

    // Declined: a new node goes away, a renamed one keeps its caption.
    respostas = {idNo};
    Novo(nullptr, "Descartado");
    EXPECT_EQ(No("Descartado"), nullptr);
    respostas = {idNo};
    Arvore()->editItem(No("Fio"), 0);
    DigitaNo("Fios");
    EXPECT_NE(No("Fio"), nullptr);
    Arvore()->editItem(No("Fio"), 0);
    DigitaNo("Fios");
    EXPECT_EQ(Arvore("P"), "Tecido:-:0 Fios:Tecido:1 Cuidados:-:2");

    // Another session renamed the node meanwhile: the question, nothing written.
    {
        std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
        outra->ExecSQL("UPDATE TD_DET SET DESDET = 'Lavagem' WHERE DESDET = 'Cuidados'");
    }
    mensagens.clear();
    respostas = {idYes, idNo};
    Arvore()->editItem(No("Cuidados"), 0);
    DigitaNo("Conservação");
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1],
              QString::fromUtf8("Erro: Esta estrutura já foi alterada por outro usuário! \r\nDeseja atualizar a estrutura?"));
    EXPECT_NE(No("Cuidados"), nullptr);
    EXPECT_EQ(Arvore("P"), "Tecido:-:0 Fios:Tecido:1 Lavagem:-:2");
    janela->MontaArvore();
    ASSERT_NE(No("Lavagem"), nullptr);

    // Up: the node goes before its sibling, the root level takes the pre-order positions.
    Seleciona(No("Lavagem"));
    janela->btAcima->trigger();
    EXPECT_EQ(Arvore("P"), "Lavagem:-:0 Tecido:-:1 Fios:Tecido:2");
    janela->btAcima->trigger();
    EXPECT_EQ(Arvore("P"), "Lavagem:-:0 Tecido:-:1 Fios:Tecido:2") << "nothing above the first";
    Seleciona(No("Fios"));
    janela->btAbaixo->trigger();
    EXPECT_EQ(Arvore("P"), "Lavagem:-:0 Tecido:-:1 Fios:Tecido:2") << "the only child stays";

    // Moved under another node; never onto its own descendant.
    EXPECT_FALSE(janela->AceitaSoltar(No("Tecido"), No("Fios")));
    EXPECT_TRUE(janela->AceitaSoltar(No("Lavagem"), No("Fios")));
    mensagens.clear();
    janela->SoltaNo(No("Lavagem"), No("Tecido"));
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Confirmação: Confirma mover \"Lavagem\" Para \"Tecido\" ?")});
    EXPECT_EQ(No("Lavagem")->parent(), No("Tecido"));
    EXPECT_EQ(Texto("SELECT P.DESDET FROM TD_DET D JOIN TD_DET P ON P.CODTAB = D.PAIDET WHERE D.DESDET = 'Lavagem'"),
              "Tecido");
    mensagens.clear();
    janela->SoltaNo(No("Fios"), nullptr);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Confirmação: Confirma mover \"Fios\" Para a raiz da Estrutura ?")});
    EXPECT_TRUE(Texto("SELECT COALESCE(CAST(PAIDET AS VARCHAR), 'raiz') FROM TD_DET WHERE DESDET = 'Fios'") == "raiz");
    // Grade's tree is another one.
    emit janela->cb_Tabela->activated(1);
    EXPECT_EQ(Arvore()->topLevelItemCount(), 0);
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Caracterização de Grade"));
}

TEST_F(RegistroCaracterizacao, EspecificacoesEItensDaListaGravadosPeloOk)
{
    Novo(nullptr, "Dimensões");
    Seleciona(No("Dimensões"));
    ASSERT_TRUE(janela->bt_Inclui->isEnabled());
    janela->bt_Inclui->click();
    Celula(janela->gd_Caract, "DESCRT", "Peso");
    Celula(janela->gd_Caract, "TIPCRT", QString::fromUtf8("Número"));
    Celula(janela->gd_Caract, "MINCRT", "5");
    Celula(janela->gd_Caract, "MAXCRT", "1");
    EXPECT_TRUE(janela->btOK->isEnabled());
    // The O&K checks, in order, with nothing written.
    struct Caso {
        const char* minimo;
        const char* maximo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"5", "1", "Valor mínimo deve ser menor ou igual ao valor máximo.\r\n"},
        {"-1", "5", "Valor mínimo deve ser numérico.\r\n"},
        {"", "5", "O valor mínimo deve ser informado.\r\n"},
        {"1", "x", "Valor máximo deve ser numérico.\r\n"},
    };
    for (const Caso& c : casos) {
        Celula(janela->gd_Caract, "MINCRT", c.minimo);
        Celula(janela->gd_Caract, "MAXCRT", c.maximo);
        mensagens.clear();
        janela->btOK->click();
        EXPECT_EQ(mensagens, QStringList{"Erro: " + QString::fromUtf8(c.mensagem)}) << c.minimo << " " << c.maximo;
    }
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM TD_CRT"), "0");
    Celula(janela->gd_Caract, "MINCRT", "1");
    Celula(janela->gd_Caract, "MAXCRT", "500");
    // A list attribute with its entries.
    janela->bt_Inclui->click();
    Celula(janela->gd_Caract, "DESCRT", "Origem");
    Celula(janela->gd_Caract, "TIPCRT", "Combo");
    janela->EspecificacaoMudou();
    EXPECT_TRUE(janela->pnLista->isVisible());
    janela->bt_IncLcr->click();
    Celula(janela->gd_Lcr, "DESLES", "Nacional");
    janela->bt_IncLcr->click();
    mensagens.clear();
    janela->btOK->click();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Erro: Existe um ou mais itens na lista que não possuem descrição.")});
    Celula(janela->gd_Lcr, "DESLES", "Importado");
    mensagens.clear();
    janela->btOK->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_EQ(Texto("SELECT STRING_AGG(C.DESCRT || ':' || C.TIPCRT || ':' || COALESCE(C.MINCRT, '') || '-' || "
                    "COALESCE(C.MAXCRT, '') || ':' || C.NN_CRT || ':' || D.DESDET, ' ' ORDER BY C.CODTAB) "
                    "FROM TD_CRT C JOIN TD_DET D ON D.CODTAB = C.CODDET WHERE C.USODET = 'P'"),
              QString::fromUtf8("Peso:N:1-500:F:Dimensões Origem:C:-:F:Dimensões"));
    EXPECT_EQ(Texto("SELECT STRING_AGG(DESLES, ' ' ORDER BY CODTAB) FROM TD_LCR"), "Nacional Importado");

    // Values in use: the kind is kept, the attribute, the entry and the node stay.
    const QString origem = Texto("SELECT CODTAB FROM TD_CRT WHERE DESCRT = 'Origem'");
    const QString peso = Texto("SELECT CODTAB FROM TD_CRT WHERE DESCRT = 'Peso'");
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CRTXPRO (FILMAT, CODMAT, CODCRT, USODET, TIPCRT, DESCRT) VALUES "
                                      "('001', '  174', %1, 'P', 'C', 'Nacional'), ('001', '  174', %2, 'P', 'N', '7')")
                           .arg(origem, peso));
    TZQuery* c = dm->qr_Caract;
    ASSERT_TRUE(c->Locate("DESCRT", "Peso"));
    mensagens.clear();
    // Refused when the cell is committed: the row's edit is cancelled.
    Celula(janela->gd_Caract, "DESCRT", "Massa");
    Celula(janela->gd_Caract, "TIPCRT", "String");
    QApplication::processEvents();
    EXPECT_EQ(c->State(), TZDataSetState::dsBrowse);
    EXPECT_EQ(c->FieldByName("TIPCRT").AsString(), "N");
    EXPECT_EQ(c->FieldByName("DESCRT").AsString(), "Peso");
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Alteração não permitida. Dados já utilizados.")});
    mensagens.clear();
    janela->bt_Exclui->click();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Exclusão não permitida. Dados já utilizados.")});
    ASSERT_TRUE(c->Locate("DESCRT", "Origem"));
    janela->EspecificacaoMudou();
    ASSERT_TRUE(dm->qr_Lcr->Locate("DESLES", "Nacional"));
    mensagens.clear();
    janela->bt_ExcLcr->click();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Exclusão não permitida. Dados já utilizados.")});
    ASSERT_TRUE(dm->qr_Lcr->Locate("DESLES", "Importado"));
    mensagens.clear();
    janela->bt_ExcLcr->click();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Confirmação: Confirma a exclusão do registro?")});
    // Pending changes: the node may not change, nor be deleted; Desfaz brings the entry back.
    mensagens.clear();
    QTreeWidgetItem* dimensoes = No("Dimensões");
    janela->NovoNo(nullptr);
    EXPECT_EQ(No("Novo"), nullptr);
    respostas = {idYes};
    janela->btDesfaz->click();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Foram alterados dados. Deseja abandonar estas alterações ?")});
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM TD_LCR"), "2");
    mensagens.clear();
    janela->ExcluiNo(dimensoes);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Exclusão não permitida. Dados já utilizados.")});
    // Without values the node goes with its attributes and entries.
    Conexao()->ExecSQL("DELETE FROM ZV_CRTXPRO");
    mensagens.clear();
    janela->ExcluiNo(No("Dimensões"));
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(
                             "Confirmação: Confirma a exclusão deste ítem e seus respectivos subitens?")});
    EXPECT_EQ(No("Dimensões"), nullptr);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM TD_DET WHERE DESDET = 'Dimensões'") + Texto("SELECT COUNT(*) FROM TD_CRT")
                  + Texto("SELECT COUNT(*) FROM TD_LCR"),
              "000");
}

TEST_F(RegistroCaracterizacao, EspecificacoesMovidasParaOutroNo)
{
    Novo(nullptr, "Origem");
    Novo(nullptr, "Destino");
    Seleciona(No("Origem"));
    janela->bt_Inclui->click();
    Celula(janela->gd_Caract, "DESCRT", "Cor");
    Celula(janela->gd_Caract, "TIPCRT", "String");
    janela->btOK->click();
    janela->gd_Caract->selectRow(0);
    janela->SoltaEspecificacoes(No("Destino"));
    EXPECT_TRUE(janela->btOK->isEnabled());
    janela->btOK->click();
    EXPECT_EQ(Texto("SELECT D.DESDET FROM TD_CRT C JOIN TD_DET D ON D.CODTAB = C.CODDET WHERE C.DESCRT = 'Cor'"),
              "Destino");
    Conexao()->ExecSQL("DELETE FROM TD_CRT; DELETE FROM TD_DET");
}

// Decimals are typed for numbers only (one character), limits for every kind but logical
// and list.
TEST_F(RegistroCaracterizacao, CelulasEditaveisPeloTipo)
{
    Novo(nullptr, "Medidas");
    Seleciona(No("Medidas"));
    janela->bt_Inclui->click();
    Celula(janela->gd_Caract, "DESCRT", "Altura");
    TZGrade* g = janela->gd_Caract;
    const int linha = g->DataSet()->RecNo() - 1;
    const auto editavel = [&](const char* campo) {
        return bool(g->model()->flags(ZVControles::Celula(g, linha, QString::fromLatin1(campo))) & Qt::ItemIsEditable);
    };
    struct Caso {
        const char* tipo;
        bool decimais, limites;
    };
    for (const Caso& c : {Caso{"Data", false, true}, Caso{"String", false, true}, Caso{"Número", true, true},
                          Caso{"Lógico", false, false}, Caso{"Combo", false, false}}) {
        Celula(g, "TIPCRT", QString::fromUtf8(c.tipo));
        EXPECT_EQ(editavel("DECCRT"), c.decimais) << c.tipo;
        EXPECT_EQ(editavel("MINCRT"), c.limites) << c.tipo;
        EXPECT_EQ(editavel("MAXCRT"), c.limites) << c.tipo;
    }
    mensagens.clear();
    EXPECT_FALSE(g->Modelo()->DefineValorCelula(linha, dm->qr_Caract->IndiceCampo("MINCRT"), "1"));
    EXPECT_EQ(mensagens.size(), 1);
    Celula(g, "TIPCRT", QString::fromUtf8("Número"));
    auto* e = qobject_cast<QLineEdit*>(EditaCelula(g, linha, "DECCRT"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->maxLength(), 1);
    e->setText("2");
    ConfirmaCelula(g, e);
    EXPECT_EQ(dm->qr_Caract->FieldByName("DECCRT").AsInteger(), 2);
    respostas = {idYes};
    janela->btDesfaz->click();
    Conexao()->ExecSQL("DELETE FROM TD_DET");
}

// Another kind refused while changes are pending: the combo shows the kind still loaded.
TEST_F(RegistroCaracterizacao, TabelaRecusadaVoltaNoCombo)
{
    Novo(nullptr, "Partes");
    Seleciona(No("Partes"));
    janela->bt_Inclui->click();
    Celula(janela->gd_Caract, "DESCRT", "Cor");
    mensagens.clear();
    janela->cb_Tabela->setCurrentIndex(2);
    emit janela->cb_Tabela->activated(2);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Primeiro confirme ou desfaça as alterações")});
    EXPECT_EQ(janela->cb_Tabela->currentIndex(), 0);
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Caracterização de Produtos"));
    respostas = {idYes};
    janela->btDesfaz->click();
    Conexao()->ExecSQL("DELETE FROM TD_DET");
}

// O&K checks the new list entries of every attribute, not only of the one shown.
TEST_F(RegistroCaracterizacao, ItemSemDescricaoDeOutroAtributoDetemOOk)
{
    Novo(nullptr, "Origens");
    Seleciona(No("Origens"));
    for (const char* nome : {"Pais", "Estado"}) {
        janela->bt_Inclui->click();
        Celula(janela->gd_Caract, "DESCRT", nome);
        Celula(janela->gd_Caract, "TIPCRT", "Combo");
        janela->EspecificacaoMudou();
        janela->bt_IncLcr->click();
        if (QByteArray(nome) == "Estado")
            Celula(janela->gd_Lcr, "DESLES", "SP");
    }
    mensagens.clear();
    janela->btOK->click();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Erro: Existe um ou mais itens na lista que não possuem descrição.")});
    EXPECT_EQ(dm->qr_Caract->FieldByName("DESCRT").AsString(), "Pais");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM TD_CRT") + Texto("SELECT COUNT(*) FROM TD_LCR"), "00");
    respostas = {idYes};
    janela->btDesfaz->click();
    Conexao()->ExecSQL("DELETE FROM TD_DET");
}

// A row that cannot be posted when another node is chosen: the error, and the node stays.
TEST_F(RegistroCaracterizacao, NoMantidoQuandoALinhaNaoGrava)
{
    Novo(nullptr, "Um");
    Novo(nullptr, "Dois");
    Seleciona(No("Um"));
    janela->bt_Inclui->click();
    Celula(janela->gd_Caract, "DESCRT", "Tom");
    const auto antes = dm->qr_Caract->BeforePost;
    dm->qr_Caract->BeforePost = [](TZQuery&) { throw Exception(QStringLiteral("Falha ao gravar")); };
    mensagens.clear();
    Seleciona(No("Dois"));
    EXPECT_EQ(mensagens, QStringList{"Erro: Falha ao gravar"});
    EXPECT_EQ(Arvore()->currentItem(), No("Um"));
    dm->qr_Caract->BeforePost = antes;
    respostas = {idYes};
    janela->btDesfaz->click();
    Conexao()->ExecSQL("DELETE FROM TD_DET");
}

} // namespace
