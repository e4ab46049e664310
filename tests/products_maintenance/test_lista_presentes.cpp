// Gift-list suggestions driven offscreen as commercial staff use them, over the demo company's
// grade items and the lists of the fixture (kListas): the search "Pesquisa Sugestão de Lista de
// Presentes" with its direct look-up, filters, messages and the items of the list selected;
// the register "Sugestões de Lista de Presentes": a new list numbered from the code table, a
// stored list opened by its number, items added by reference (a repeated one refused, a row
// without reference dropped, a cancelled search), deactivated and saved (rows read back from
// ZV_SLI and ZV_ISL); two users adding items to one list at once; and the window opened from
// the menu of the started program.
#include "ZVCGrade.h"
#include "ZVDACHASLI.h"
#include "ZVDSGLIS.h"
#include "ZVFACHASLI.h"
#include "ZVFAchaBase.h"
#include "ZVFLCGRA.h"
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVFSGLIS.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace ZVControles;

namespace {

// Every test starts from these lists: "CHÁ DE BEBÊ" (items numbered 1, 2 and 5: the polo, the
// T-shirt, the washing powder), the inactive "COZINHA BÁSICA" (the sugar), "LISTA VAZIA"
// without items, and branch 002's "ENXOVAL" (the raincoat, whose name holds a quote); the
// code table of branch 001 at 41.
const char* kListas = R"SQL(
DELETE FROM ZV_ISL;
DELETE FROM ZV_SLI;
DELETE FROM ZV_COD WHERE CODTAB = 'SLI';
INSERT INTO ZV_SLI (CODFIL, SEQUEN, DATINC, ATU_EM, DESLPR, SIGNAT) VALUES
    ('001', '         1', TIMESTAMP '2024-03-01 10:00:00', TIMESTAMP '2024-03-01 10:00:00', 'CHÁ DE BEBÊ', 1),
    ('001', '         2', TIMESTAMP '2024-03-01 10:00:00', TIMESTAMP '2024-03-01 10:00:00', 'COZINHA BÁSICA', -2),
    ('001', '         5', TIMESTAMP '2024-03-01 10:00:00', TIMESTAMP '2024-03-01 10:00:00', 'LISTA VAZIA', 1),
    ('002', '        25', TIMESTAMP '2024-03-01 10:00:00', TIMESTAMP '2024-03-01 10:00:00', 'ENXOVAL', 1);
INSERT INTO ZV_ISL (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM) VALUES
    ('001', '         1', 1, '001', '005001', 1, 1),
    ('001', '         1', 2, '001', '005002', 0, 0),
    ('001', '         1', 5, '001', '005006', 0, 0),
    ('001', '         2', 1, '001', '005007', 0, 0),
    ('002', '        25', 1, '001', '005003', 0, 0);
INSERT INTO ZV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'SLI', 41);
)SQL";

// Items stored for a list of branch 001: number:reference, in order.
QString ItensGravados(const QString& numero)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT ISL.NUMITE, GRA.REFPRO FROM ZV_ISL ISL INNER JOIN ZV_GRA GRA ON GRA.FILMAT = ISL.FILMAT"
                               " AND GRA.CODMAT = ISL.CODMAT AND GRA.CODCOR = ISL.CODCOR AND GRA.CODTAM = ISL.CODTAM"
                               " WHERE ISL.CODFIL = '001' AND TRIM(ISL.SEQUEN) = :NUMERO ORDER BY ISL.NUMITE"));
    q.ParamByName(QStringLiteral("NUMERO")).SetValue(numero);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next())
        r << q.Fields(0).AsString() + ":" + q.Fields(1).AsString().trimmed();
    return r.join(' ');
}

class ListaPresentesBase : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", pasta->path().toUtf8());
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        ApelidoUsuario = QStringLiteral("GERENTE");
        Conexao()->ExecSQL(QString::fromUtf8(kListas));
        // The searches start from their own state, not from filters an earlier window left.
        delete frmAchaSli;
        delete frmAchaGra;
        // Every search shown is counted; it runs the test's steps or is cancelled.
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++pesquisas;
            if (roteiro)
                roteiro(d);
        });
    }
    void TearDown() override
    {
        delete frmAchaSli;
        delete frmAchaGra;
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        qunsetenv("TMPDIR");
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().trimmed(); }
    QString Mensagens() const { return mensagens.join(QStringLiteral(" | ")); }

    QStringList mensagens;
    QList<int> respostas;
    int pesquisas = 0;
    std::function<void(TfrmAchaBase&)> roteiro;
    std::unique_ptr<QTemporaryDir> pasta;
};

// ------------------------------------------------------------------ the search

class AchaSugestaoLista : public ListaPresentesBase {
protected:
    // The search's steps; the dialog is left open for the entry point to cancel.
    void Pesquisa(const std::function<void(TfrmAchaSli&)>& passos)
    {
        roteiro = [passos](TfrmAchaBase& d) {
            if (auto* s = qobject_cast<TfrmAchaSli*>(&d))
                passos(*s);
        };
    }
    // The lists found: branch/number, in the grid's order.
    static QString Listas(TfrmAchaSli& d)
    {
        TZQuery* q = d.Consulta();
        QStringList r;
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            r << q->ValorLinha(l, q->IndiceCampo("CODFIL")).toString() + "/"
                     + q->ValorLinha(l, q->IndiceCampo("SEQUEN")).toString().trimmed();
        return r.join(' ');
    }
    static QString Busca(TfrmAchaSli& d, const QString& controle, const QString& texto)
    {
        d.Digita(controle, texto);
        d.Tecla(Qt::Key_F4);
        const QString r = Listas(d);
        d.Digita(controle, QString());
        return r;
    }
};

} // namespace

// The conditions in their order, every typed text bound (a quote never reaches the text), the
// number right-aligned to 10; the branch only with its box ticked.
TEST(SqlSugestoesLista, CondicoesEmOrdemEComParametros)
{
    TFiltroSugestaoLista f;
    f.numero = QStringLiteral("25");
    f.codigoFilial = QStringLiteral("002");
    f.descricaoInicia = QStringLiteral("CH'A");
    f.descricaoContem = QStringLiteral("BE");
    f.produtoInicia = QStringLiteral("CAMI");
    f.produtoContem = QStringLiteral("D'AG");
    f.referencia = QStringLiteral(" CB200 ");
    f.especificacaoInicia = QStringLiteral("ALG");
    f.especificacaoContem = QStringLiteral("QUE");
    f.divisao = QStringLiteral(" AZ");
    f.subdivisao = QStringLiteral("P ");
    TZQuery q(ConexaoPadrao());
    {
        TSqlAdd sql(q);
        MontaSqlSugestoesLista(sql, f);
    }
    QStringList condicoes;
    for (const QString& l : q.SQL().Lines())
        if (l.startsWith("   AND"))
            condicoes << l.trimmed();
    EXPECT_EQ(condicoes, QStringList({"AND SLI.DESLPR LIKE :DESINI", "AND SLI.DESLPR LIKE :DESCON", "AND SLI.SEQUEN = :SEQUEN",
                                      "AND VIPR.REFPRO = :REFPRO", "AND VIPR.DESMAT LIKE :PROINI",
                                      "AND VIPR.DESMAT LIKE :PROCON", "AND VIPR.ESPMAT LIKE :ESPINI",
                                      "AND VIPR.ESPMAT LIKE :ESPCON", "AND VIPR.ITEDIV LIKE :ITEDIV",
                                      "AND VIPR.ITESUB LIKE :ITESUB"}));
    EXPECT_FALSE(q.SQL().Text().contains("'")) << "typed texts are bound";
    EXPECT_EQ(q.ParamByName("SEQUEN").AsString(), "        25");
    EXPECT_EQ(q.ParamByName("DESINI").AsString(), "CH'A%");
    EXPECT_EQ(q.ParamByName("PROCON").AsString(), "%D'AG%");
    EXPECT_EQ(q.ParamByName("REFPRO").AsString(), "CB200");
    EXPECT_EQ(q.ParamByName("ITEDIV").AsString(), "AZ%");
    EXPECT_EQ(q.ParamByName("ITESUB").AsString(), "P%");

    f = TFiltroSugestaoLista();
    EXPECT_FALSE(FiltroSugestaoListaPreenchido(f));
    f.codigoFilial = QStringLiteral("002");
    EXPECT_FALSE(FiltroSugestaoListaPreenchido(f)) << "a branch without its box ticked";
    f.filial = true;
    EXPECT_TRUE(FiltroSugestaoListaPreenchido(f));
    f = TFiltroSugestaoLista();
    f.subdivisao = QStringLiteral("  ");
    EXPECT_FALSE(FiltroSugestaoListaPreenchido(f)) << "a blank text";
}

// A stored key answers at once, without the dialog; an unknown or blank key shows it.
TEST_F(AchaSugestaoLista, ChaveGuardadaRespondeSemDialogo)
{
    QString filial = QStringLiteral("001"), numero = QStringLiteral("         2");
    EXPECT_TRUE(CriaFrmAchaSli()->LocalizaSugestaoLista(filial, numero)) << "an inactive list too";
    EXPECT_EQ(pesquisas, 0);
    EXPECT_EQ(filial + "/" + numero, "001/         2");
    for (const auto& [fil, num] : {std::pair<QString, QString>{"001", "        99"}, {"002", "         1"}, {"001", "2"},
                                   {"", "         1"}, {"001'", "         1"}}) {
        QString f = fil, n = num;
        EXPECT_FALSE(frmAchaSli->LocalizaSugestaoLista(f, n)) << fil.toStdString() << "/" << num.toStdString();
        EXPECT_EQ(f + "/" + n, fil + "/" + num) << "a cancelled search leaves the key as it was";
    }
    EXPECT_EQ(pesquisas, 5);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
}

// The dialog's texts and refusals, and what each filter finds: the number right-aligned to
// 10, each list once however many of its items match, inactive lists too, a list without
// items only by its own columns, texts holding quotes and "%".
TEST_F(AchaSugestaoLista, FiltrosMensagensEItens)
{
    QStringList achados;
    QString itens;
    Pesquisa([&](TfrmAchaSli& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa Sugestão de Lista de Presentes");
        EXPECT_EQ(d.btOK->toolTip(), "Escolhe a Sugestão de Lista de Presentes. Via teclado use F12");
        EXPECT_EQ(d.btPesquisar->toolTip(),
                  "Localiza Sugestão de Lista de Presentes conforme os dados informados. Via teclado use F4.");
        d.Tecla(Qt::Key_F12);
        d.Tecla(Qt::Key_F4);
        EXPECT_FALSE(d.cbFilial->isEnabled());
        achados << Busca(d, "ed_Sequen", "25") << Busca(d, "edProdutoInicia", "CAMIS") << Busca(d, "edNomeContem", "COZINHA")
                << Busca(d, "edNomeInicia", "LISTA") << Busca(d, "edProdutoCom", "%") << Busca(d, "edProdutoCom", "D'AG")
                << Busca(d, "edNomeInicia", "CH%BE") << Busca(d, "edREFBAS", "SB600") << Busca(d, "ed_EspIni", "ALGODAO")
                << Busca(d, "edDivisao", "AZ") << Busca(d, "edSubdivisao", "UNI");
        // The branch: only with its box ticked and a branch chosen.
        d.Marca("chfilial");
        EXPECT_TRUE(d.cbFilial->isEnabled());
        d.EscolheItem("cbFilial", d.cbFilial->itemText(d.cbFilial->findData("002")));
        d.Tecla(Qt::Key_F4);
        achados << Listas(d);
        d.Marca("chfilial", false);
        // Nothing found: the message, both grids closed.
        achados << Busca(d, "edNomeInicia", "NADA");
        EXPECT_FALSE(d.gd_Itens->isEnabled());
        // The items follow the list selected.
        d.Digita("edProdutoCom", "A");
        d.Tecla(Qt::Key_F4);
        d.EscolheLinha(0);
        TZQuery* i = d.dm->qr_BusItem;
        for (int l = 0; i->Active() && l < i->RecordCount(); ++l)
            itens += i->ValorLinha(l, i->IndiceCampo("REFPRO")).toString().trimmed() + " ";
        d.EscolheLinha(1);
        itens += "| ";
        for (int l = 0; i->Active() && l < i->RecordCount(); ++l)
            itens += i->ValorLinha(l, i->IndiceCampo("REFPRO")).toString().trimmed() + " ";
        d.Tecla(Qt::Key_F12);
    });
    QString filial, numero;
    ASSERT_TRUE(CriaFrmAchaSli()->LocalizaSugestaoLista(filial, numero));
    EXPECT_EQ(filial + "/" + numero, "001/         2");
    EXPECT_EQ(achados, QStringList({"002/25", "001/1", "001/2", "001/5", "001/1 001/2 002/25", "002/25", "001/1", "001/1",
                                    "001/1", "001/1", "001/1 001/2 002/25", "002/25", ""}));
    EXPECT_EQ(itens, "CP100-AZ-P CB200 SB600 | AC700 ");
    EXPECT_EQ(Mensagens(), "Erro: Nenhuma Sugestão de Lista de Presentes foi selecionada | "
                           "Aviso: Selecione pelo menos uma condição! | "
                           "Erro: Nenhum Sugestão de Lista de Presentes satisfaz a condição");
}

// ------------------------------------------------------------------ the register

namespace {
class ListaPresentes : public ListaPresentesBase {
protected:
    void SetUp() override
    {
        ListaPresentesBase::SetUp();
        dm = std::make_unique<TdmSgLis>(nullptr, Conexao());
    }
    void TearDown() override
    {
        for (QPointer<TfrmSgLis>* j : {&janela, &outra})
            if (*j) {
                respostas = {idYes};
                (*j)->close();
                delete j->data();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        dmOutra.reset();
        delete conexaoOutra;
        ListaPresentesBase::TearDown();
    }
    TfrmSgLis* Abre(TdmSgLis* modulo = nullptr)
    {
        auto* j = new TfrmSgLis(nullptr, modulo ? modulo : dm.get());
        j->resize(900, 520);
        Ativa(j);
        return j;
    }
    // The list of the key typed and left, as a person does.
    void AbreLista(TfrmSgLis* j, const QString& numero)
    {
        Ativa(j);
        j->cbFilial->setFocus();
        DigitaESai(j->EdCodSeq, numero);
    }
    // A reference typed in the current row's cell, and the cell left.
    static void DigitaReferencia(TfrmSgLis* j, const QString& referencia)
    {
        TZGrade* g = j->DBGridItens;
        QWidget* editor = EditaCelula(g, g->DataSet()->RecNo() - 1, QStringLiteral("REFPRO"));
        QLineEdit* ed = editor ? editor->findChild<QLineEdit*>(QStringLiteral("texto")) : nullptr;
        ASSERT_TRUE(ed) << "no editor on the reference";
        Substitui(ed, referencia);
        ConfirmaCelula(g, editor);
    }
    // A new item: the row being typed is left with Down past the last row (which starts the
    // next one), then Inclui (focusing that row, or a new one) and the reference typed.
    static void NovoItem(TfrmSgLis* j, const QString& referencia)
    {
        Tecla(j->DBGridItens, Qt::Key_Down);
        j->bt_IncluiItem->click();
        DigitaReferencia(j, referencia);
    }
    // The items on screen: number:reference.
    static QString Itens(TdmSgLis* modulo)
    {
        TZQuery* i = modulo->qr_IItem;
        QStringList r;
        for (int l = 0; i->Active() && l < i->RecordCount(); ++l)
            r << i->ValorLinha(l, i->IndiceCampo("NUMITE")).toString() + ":"
                     + i->ValorLinha(l, i->IndiceCampo("REFPRO")).toString().trimmed();
        return r.join(' ');
    }
    // A key pressed where the window's focus is (the window active again after a search).
    void Aperta(int tecla)
    {
        Ativa(janela);
        QWidget* foco = janela->focusWidget();
        Tecla(foco ? foco : janela.data(), tecla);
    }

    std::unique_ptr<TdmSgLis> dm, dmOutra;
    TZConnection* conexaoOutra = nullptr;
    QPointer<TfrmSgLis> janela, outra;
};
} // namespace

// "&Novo" on branch 001 with the code table at 41: list 42 with SIGNAT 1 and the server's
// time; items by reference (no search for a known one), a repeated reference removed with
// its message, a row left without reference dropped; the description required; OK writes
// header and items and goes back to the key.
TEST_F(ListaPresentes, NovaListaComItensGravada)
{
    janela = Abre();
    EXPECT_EQ(janela->cbFilial->currentData().toString(), "001");
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(QApplication::focusWidget(), janela->cbFilial);
    EXPECT_FALSE(janela->OkBtn->isEnabled() || janela->BtnDesativa->isEnabled() || janela->DBDESLPR->isEnabled());
    // Without a list the items are refused.
    janela->DBGridItens->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Mensagens(), "Aviso: Defina primeiro a Sugestões de Lista de Presentes para poder prosseguir!");
    EXPECT_NE(QApplication::focusWidget(), janela->DBGridItens);
    mensagens.clear();

    Aperta(Qt::Key_F10);
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->EdCodSeq->text(), "        42");
    EXPECT_EQ(QApplication::focusWidget(), janela->DBDESLPR);
    EXPECT_EQ(janela->BtnDesativa->text(), "D&esativa");
    EXPECT_EQ(Valor("SELECT ULTCOD FROM ZV_COD WHERE FILCOD = '001' AND CODTAB = 'SLI'"), "42");

    NovoItem(janela, QStringLiteral("CP100-AZ-P"));
    EXPECT_EQ(pesquisas, 0);
    EXPECT_EQ(Itens(dm.get()), "1:CP100-AZ-P");
    EXPECT_EQ(dm->qr_IItem->FieldByName("DESMAT").AsString() + "/" + dm->qr_IItem->FieldByName("NOMDIV").AsString(),
              "CAMISA POLO/AZUL");
    NovoItem(janela, QStringLiteral("SB600"));
    NovoItem(janela, QStringLiteral("CP100-AZ-P"));
    EXPECT_EQ(Mensagens(), "Aviso: Este item já foi informado CP100-AZ-P");
    EXPECT_EQ(Itens(dm.get()), "1:CP100-AZ-P 2:SB600");
    mensagens.clear();
    janela->bt_IncluiItem->click();
    EXPECT_EQ(dm->qr_IItem->RecordCount(), 3);

    Aperta(Qt::Key_F12);
    EXPECT_EQ(Mensagens(), "Aviso: Descrição da Sugestões de Lista de Presentes é obrigatória!");
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_SLI WHERE TRIM(SEQUEN) = '42'"), "0");
    mensagens.clear();
    DigitaESai(janela->DBDESLPR, QStringLiteral("ANIVERSÁRIO"));
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT CODFIL || '|' || SEQUEN || '|' || DESLPR || '|' || SIGNAT || '|' ||"
                    " CASE WHEN DATINC IS NOT NULL AND ATU_EM IS NOT NULL THEN 'datas' END FROM ZV_SLI WHERE TRIM(SEQUEN) = '42'"),
              "001|        42|ANIVERSÁRIO|1|datas");
    EXPECT_EQ(ItensGravados("42"), "1:CP100-AZ-P 2:SB600") << "the row without reference is not saved";
}

// The new list's number never is one in use: a counter behind the stored lists (at 4 while
// list 5 exists) jumps past them, and a branch without a counter starts after its highest
// stored number.
TEST_F(ListaPresentes, NumeroNovoNuncaEmUso)
{
    Conexao()->ExecSQL("UPDATE ZV_COD SET ULTCOD = 4 WHERE FILCOD = '001' AND CODTAB = 'SLI'");
    janela = Abre();
    janela->BtnNovo->click();
    EXPECT_EQ(janela->EdCodSeq->text(), "         6");
    respostas = {idYes};
    janela->BtnDesfaz->click();
    Conexao()->ExecSQL("DELETE FROM ZV_COD WHERE CODTAB = 'SLI'");
    FilialAtual = QStringLiteral("002");
    janela->BtnNovo->click();
    EXPECT_EQ(janela->cbFilial->currentData().toString() + "/" + janela->EdCodSeq->text(), "002/        26");
    EXPECT_EQ(Valor("SELECT ULTCOD FROM ZV_COD WHERE FILCOD = '002' AND CODTAB = 'SLI'"), "26");
}

// A stored list's number typed in the key opens it without the search; new items follow the
// highest number stored (1, 2, 5 gives 6); deactivated and saved it is stored negative and
// offers "&Ativa", and activated again it is positive.
TEST_F(ListaPresentes, ListaGuardadaDesativadaEAtivada)
{
    janela = Abre();
    AbreLista(janela, QStringLiteral("1"));
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(pesquisas, 0);
    EXPECT_EQ(janela->DBDESLPR->text(), "CHÁ DE BEBÊ");
    EXPECT_EQ(Itens(dm.get()), "1:CP100-AZ-P 2:CB200 5:SB600");
    NovoItem(janela, QStringLiteral("AC700"));
    EXPECT_EQ(Itens(dm.get()), "1:CP100-AZ-P 2:CB200 5:SB600 6:AC700");
    // "Inclui" while a row is being edited adds none: the focus goes to that row's reference.
    janela->DBGridItens->setCurrentIndex(Celula(janela->DBGridItens, 3, QStringLiteral("DESMAT")));
    janela->bt_IncluiItem->click();
    EXPECT_EQ(dm->qr_IItem->RecordCount(), 4);
    EXPECT_EQ(janela->DBGridItens->currentIndex(), Celula(janela->DBGridItens, 3, QStringLiteral("REFPRO")));
    // "Exclui" on a row being edited gives it up; otherwise it deletes the current item.
    Tecla(janela->DBGridItens, Qt::Key_Down);
    EXPECT_EQ(dm->qr_IItem->RecordCount(), 5);
    janela->bt_ExcluiItem->click();
    EXPECT_EQ(dm->qr_IItem->RecordCount(), 4);
    ClicaCelula(janela->DBGridItens, Celula(janela->DBGridItens, 0, QStringLiteral("DESMAT")));
    janela->bt_ExcluiItem->click();
    EXPECT_EQ(Itens(dm.get()), "2:CB200 5:SB600 6:AC700");

    Aperta(Qt::Key_F6);
    EXPECT_EQ(janela->BtnDesativa->text(), "&Ativa");
    EXPECT_EQ(janela->BtnDesativa->toolTip(), "Ativar Lista. Via teclado use F6.");
    janela->OkBtn->click();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_LT(Valor("SELECT SIGNAT FROM ZV_SLI WHERE CODFIL = '001' AND SEQUEN = '         1'").toInt(), 0);
    EXPECT_EQ(ItensGravados("1"), "2:CB200 5:SB600 6:AC700");

    AbreLista(janela, QStringLiteral("1"));
    EXPECT_EQ(janela->BtnDesativa->text(), "&Ativa");
    janela->BtnDesativa->click();
    EXPECT_EQ(janela->BtnDesativa->text(), "D&esativa");
    EXPECT_EQ(janela->BtnDesativa->toolTip(), "Desativar Lista. Via teclado use F6.");
    Aperta(Qt::Key_F12);
    EXPECT_GT(Valor("SELECT SIGNAT FROM ZV_SLI WHERE CODFIL = '001' AND SEQUEN = '         1'").toInt(), 0);
}

// "&Busca" finds the list by a product it holds and loads it, branch 002 included; a number
// that names no list opens the search (a typed quote reaches no statement raw), cancelled it
// leaves the key; a reference whose search is cancelled clears the cell with its message.
TEST_F(ListaPresentes, BuscaPorProdutoEReferenciaCancelada)
{
    janela = Abre();
    AbreLista(janela, QStringLiteral("9'"));
    EXPECT_EQ(pesquisas, 1);
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();

    roteiro = [](TfrmAchaBase& d) {
        if (!qobject_cast<TfrmAchaSli*>(&d))
            return;
        d.Digita("edProdutoCom", "AGUA");
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
    };
    Aperta(Qt::Key_F4);
    roteiro = nullptr;
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->cbFilial->currentData().toString() + "/" + janela->EdCodSeq->text(), "002/        25");
    EXPECT_EQ(janela->DBDESLPR->text(), "ENXOVAL");
    EXPECT_EQ(Itens(dm.get()), "1:CD'300");

    NovoItem(janela, QStringLiteral("XX-INEXISTENTE"));
    EXPECT_EQ(Mensagens(), "Aviso: Nenhum Produto foi selecionado!");
    EXPECT_EQ(dm->qr_IItem->FieldByName("REFPRO").AsString(), "");
    mensagens.clear();
    janela->OkBtn->click();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ISL WHERE CODFIL = '002'"), "1");
}

// Desfaz asks while a list is open: No keeps editing, Yes goes back to the key; closing the
// window runs it, and the window stays open while the user keeps editing.
TEST_F(ListaPresentes, DesfazEFechar)
{
    janela = Abre();
    AbreLista(janela, QStringLiteral("5"));
    DigitaESai(janela->DBDESLPR, QStringLiteral("OUTRA"));
    respostas = {idNo};
    Aperta(Qt::Key_Escape);
    EXPECT_EQ(Mensagens(), "Abandono de alteração: Foram alterados dados das Sugestões de Lista de Presentes. "
                           "Deseja abandonar as alterações?");
    EXPECT_TRUE(janela->Editando());
    respostas = {idNo};
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->isVisible());
    respostas = {idYes};
    janela->BtnDesfaz->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(dm->qr_SgLis->Active());
    EXPECT_EQ(Valor("SELECT DESLPR FROM ZV_SLI WHERE TRIM(SEQUEN) = '5'"), "LISTA VAZIA");
    mensagens.clear();
    Aperta(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull()) << "Esc with nothing to undo closes the window";
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
}

// Two users open the same list and each adds an item: both items get number 6. The first save
// stands; the second fails on the key with the message, nothing of it written (its header
// change neither), and its window keeps editing with its changes.
TEST_F(ListaPresentes, DoisUsuariosNaMesmaLista)
{
    conexaoOutra = ConectaBancoTeste(s_banco);
    dmOutra = std::make_unique<TdmSgLis>(nullptr, conexaoOutra);
    janela = Abre();
    outra = Abre(dmOutra.get());
    AbreLista(janela, QStringLiteral("1"));
    AbreLista(outra, QStringLiteral("1"));
    Ativa(janela);
    NovoItem(janela, QStringLiteral("AC700"));
    Ativa(outra);
    NovoItem(outra, QStringLiteral("CP100-VM-P"));
    DigitaESai(outra->DBDESLPR, QStringLiteral("CHÁ DE BEBÊ E FRALDAS"));
    EXPECT_EQ(Itens(dm.get()), "1:CP100-AZ-P 2:CB200 5:SB600 6:AC700");
    EXPECT_EQ(Itens(dmOutra.get()), "1:CP100-AZ-P 2:CB200 5:SB600 6:CP100-VM-P");

    Ativa(janela);
    EXPECT_TRUE(janela->OkBtnClick());
    Ativa(outra);
    EXPECT_FALSE(outra->OkBtnClick());
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro ao gravar Sugestões de Lista de Presentes.\r\nErro:")) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[0].contains("pk_zv_isl", Qt::CaseInsensitive)) << Mensagens().toStdString();
    EXPECT_EQ(ItensGravados("1"), "1:CP100-AZ-P 2:CB200 5:SB600 6:AC700");
    EXPECT_EQ(Valor("SELECT DESLPR FROM ZV_SLI WHERE CODFIL = '001' AND SEQUEN = '         1'"), "CHÁ DE BEBÊ");
    EXPECT_TRUE(outra->Editando());
    EXPECT_TRUE(dmOutra->qr_IItem->UpdatesPending());
    EXPECT_EQ(outra->DBDESLPR->text(), "CHÁ DE BEBÊ E FRALDAS");
}

// ---------------------------------------------------------------------------------------
// The started program

namespace {
using ZVPrograma::Espera;

class ListaPresentesNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

// The menu opens the register as an MDI child on the start-up data module; the demo's list 1
// is opened by its number through the start-up search, which answers without showing itself.
TEST_F(ListaPresentesNoPrograma, AbrePeloMenuDepoisDoLogin)
{
    QStringList caixas;
    int pesquisas = 0;
    DefineRoteiroPesquisas([&pesquisas](TfrmAchaBase&) { ++pesquisas; });
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmSgLis, nullptr);
    ASSERT_NE(frmAchaSli, nullptr);
    ASSERT_NE(dmAchaSli, nullptr);

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Sugestões de Lista de Presentes"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* j = qobject_cast<TfrmSgLis*>(principal->LocalizaFormulario(QStringLiteral("frmSgLis")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmSgLis);
    EXPECT_EQ(j->windowTitle(), "Sugestões de Lista de Presentes");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    j->cbFilial->setFocus();
    DigitaESai(j->EdCodSeq, QStringLiteral("1"));
    EXPECT_EQ(pesquisas, 0);
    EXPECT_TRUE(j->Editando());
    EXPECT_EQ(dmSgLis->qr_IItem->RecordCount(), 3);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    DefineRoteiroPesquisas(nullptr);
    // The list given up, so the program closes without a question.
    DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idYes); });
    j->BtnDesfaz->click();
    EXPECT_FALSE(j->Editando());
}
