// "Sugerir ao Vender" driven offscreen as commercial staff use it, over the demo company's
// grade items and two general rules of the fixture (the food department suggests the washing
// powder, the producer 001/9 the basic T-shirt): rules added through the navigator, refused by
// OK in their two ways, completed by reference and producer code and saved (rows read back
// from ZV_CXG); a failed save keeping the rules on screen; undo and close; "&Sugere" leaving
// TR_CXG equal to TV_CXG, or as it was when the rebuild fails; the panels following the size
// of their panel; and the window opened from the menu of the started program.
#include "ZVCRecordView.h"
#include "ZVDSUGVEN.h"
#include "ZVFAchaBase.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVFSUGVEN.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace ZVControles;

namespace {

// The general rules every test starts from (the demo's are replaced).
const char* kRegras = R"SQL(
DELETE FROM ZV_CXG WHERE FILMAT IS NULL AND CODMAT IS NULL;
INSERT INTO ZV_CXG (CODFIL, FILCXG, CODCXG, CORCXG, TAMCXG, DEPART) VALUES ('001', '001', '005006', 0, 0, 1);
INSERT INTO ZV_CXG (CODFIL, FILCXG, CODCXG, CORCXG, TAMCXG, FILMAR, CODMAR, TIPMAR) VALUES
    ('001', '001', '005002', 0, 0, '001', '     9', 'M');
)SQL";

// The general rules stored: item suggested / department / classes / producer / type / branch.
const QString kGravadas = QStringLiteral(
    "SELECT CODCXG || '-' || CORCXG || '-' || TAMCXG, COALESCE(CAST(DEPART AS VARCHAR), '-'),"
    "       COALESCE(CAST(CLASS1 AS VARCHAR), '-') || COALESCE(CAST(CLASS3 AS VARCHAR), '-'),"
    "       COALESCE(FILMAR || CODMAR, '-'), COALESCE(TIPMAR, '-'), CODFIL"
    "  FROM ZV_CXG WHERE FILMAT IS NULL AND CODMAT IS NULL ORDER BY CODCXG, CORCXG, TAMCXG, DEPART");

const QString kDiferencaTrTv = QStringLiteral(
    "SELECT COUNT(*) FROM ((SELECT * FROM TR_CXG EXCEPT SELECT * FROM TV_CXG)"
    " UNION ALL (SELECT * FROM TV_CXG EXCEPT SELECT * FROM TR_CXG)) D");

QString Linhas(const QString& sql)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(sql);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList l;
        for (int c = 0; c < q.FieldCount(); ++c)
            l << q.Fields(c).AsString().trimmed();
        r << l.join('/');
    }
    return r.join(QStringLiteral(" | "));
}

class SugerirAoVender : public ZVDatabaseTest {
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
        Conexao()->ExecSQL(QString::fromUtf8(kRegras));
        // The searches start from their own state, not from filters an earlier window left.
        delete frmAchaGra;
        delete frmAchaPar;
        // A search that opens unasked is counted and cancelled, as a person would.
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++pesquisas;
            if (roteiro)
                roteiro(d);
        });
        dm = std::make_unique<TdmSugVen>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            respostas = {idNo};
            janela->reject();
        }
        delete janela.data();
        delete frmAchaGra;
        delete frmAchaPar;
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        qunsetenv("TMPDIR");
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().trimmed(); }

    TfrmSugVen* Abre()
    {
        janela = new TfrmSugVen(nullptr, dm.get());
        janela->resize(980, 520);
        Ativa(janela);
        return janela;
    }
    // The current rule's column.
    QString Regra(const char* campo) const { return dm->SugVen->FieldByName(QString::fromLatin1(campo)).AsString().trimmed(); }
    // A key pressed where the window's focus is (the window active again after a search).
    void Aperta(int tecla)
    {
        QApplication::setActiveWindow(janela);
        QWidget* foco = janela->focusWidget();
        Tecla(foco ? foco : janela.data(), tecla);
    }
    void Insere() { janela->nvSugVen->Botao(nbInsert)->click(); }
    // The list's entry whose text starts so.
    static int Item(QComboBox* c, const QString& texto)
    {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(texto))
                return i;
        return -1;
    }
    QString Mensagens() const { return mensagens.join(QStringLiteral(" | ")); }

    QStringList mensagens;
    QList<int> respostas;
    int pesquisas = 0;
    std::function<void(TfrmAchaBase&)> roteiro;
    std::unique_ptr<TdmSugVen> dm;
    QPointer<TfrmSugVen> janela;
    std::unique_ptr<QTemporaryDir> pasta;
};

} // namespace

// OK's two refusals, each rule checked as it stands: no item to suggest, or nothing that
// triggers it (a producer's branch without its code is no producer).
TEST(RegrasSugestaoVenda, RecusasDoOk)
{
    const QString semItem = QStringLiteral("Selecione a referência");
    const QString semGrupo = QStringLiteral("Selecione uma Classe ou Produtor");
    struct Caso {
        const char* nome;
        TRegraSugestaoVenda regra;
        QString esperado;
    };
    auto regra = [](QVariant item, QVariant depart, QVariant classe3, QVariant filmar, QVariant codmar) {
        TRegraSugestaoVenda r;
        r.codcxg = item;
        r.depart = depart;
        r.classes[2] = classe3;
        r.filmar = filmar;
        r.codmar = codmar;
        return r;
    };
    const QVariant n;
    const Caso casos[] = {
        {"nada", regra(n, n, n, n, n), semItem},
        {"grupo sem item", regra(n, 1, n, n, n), semItem},
        {"item em branco", regra(QStringLiteral("   "), 1, n, n, n), semItem},
        {"item sem grupo", regra(QStringLiteral("005001"), n, n, n, n), semGrupo},
        {"só a filial do produtor", regra(QStringLiteral("005001"), n, n, QStringLiteral("002"), n), semGrupo},
        {"só o código do produtor", regra(QStringLiteral("005001"), n, n, n, QStringLiteral("    12")), semGrupo},
        {"departamento", regra(QStringLiteral("005001"), 1, n, n, n), QString()},
        {"uma classe", regra(QStringLiteral("005001"), n, 2, n, n), QString()},
        {"produtor completo", regra(QStringLiteral("005001"), n, n, QStringLiteral("002"), QStringLiteral("    12")), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(VerificaRegraSugestaoVenda(c.regra), c.esperado) << c.nome;
}

// The panel's height by 210 and its width by 470, truncated, at least one of each.
TEST(RegrasSugestaoVenda, DimensaoDaGrade)
{
    struct Caso {
        int altura, largura, linhas, colunas;
    };
    const Caso casos[] = {{420, 950, 2, 2}, {100, 950, 1, 2}, {209, 469, 1, 1}, {630, 1410, 3, 3}, {0, 0, 1, 1}};
    for (const Caso& c : casos) {
        const QSize d = DimensaoGradeSugestoes(c.altura, c.largura);
        EXPECT_EQ(d.height(), c.linhas) << c.altura << "x" << c.largura;
        EXPECT_EQ(d.width(), c.colunas) << c.altura << "x" << c.largura;
    }
}

// Two rules added: the first by a known reference (no search) and a producer typed as 12 in
// branch 002, refused while only the branch names the producer; the second found through
// the grade search, with a department. OK writes both with the session's branch, and the
// rules are read again.
TEST_F(SugerirAoVender, RegrasAdicionadasRecusadasESalvas)
{
    const QString antes = Linhas(kGravadas);
    Abre();
    EXPECT_EQ(janela->lbClass1->text() + "/" + janela->lbClass2->text() + "/" + janela->lbClass3->text() + "/"
                  + janela->lbClass4->text(),
              "Origem/Classe 2/Linha/Classe 4");
    EXPECT_EQ(janela->PaineisGrade(), 2);
    EXPECT_EQ(janela->LinhaEditada(), 0);
    EXPECT_EQ(janela->cdRefPro->text(), "CB200");
    EXPECT_TRUE(janela->TextoPainel(1).contains("SB600")) << janela->TextoPainel(1).toStdString();
    EXPECT_TRUE(janela->TextoPainel(1).contains("Departamento: Alimentos")) << janela->TextoPainel(1).toStdString();
    EXPECT_FALSE(janela->btOk->isEnabled() || janela->btDesfaz->isEnabled());

    Insere();
    EXPECT_EQ(janela->PaineisGrade(), 3);
    DigitaESai(janela->cdRefPro, QStringLiteral("CP100-VM-P"));
    EXPECT_EQ(pesquisas, 0) << "a known reference is taken without the search";
    EXPECT_EQ(Regra("FILCXG") + Regra("CODCXG") + "/" + Regra("CORCXG") + "/" + Regra("TAMCXG"), "001005001/2/1");
    EXPECT_EQ(janela->edDesmat->text() + "/" + janela->edItediv->text(), "CAMISA POLO/VERMELHO");
    EXPECT_EQ(Regra("CODFIL"), "001");
    EXPECT_TRUE(janela->btOk->isEnabled() && janela->btDesfaz->isEnabled());

    Aperta(Qt::Key_F12);
    EXPECT_EQ(Mensagens(), "Erro: Selecione uma Classe ou Produtor");
    mensagens.clear();
    Escolhe(janela->cbFilialMarca, Item(janela->cbFilialMarca, "002"));
    EXPECT_EQ(Regra("FILMAR"), "002");
    janela->btOk->click();
    EXPECT_EQ(Mensagens(), "Erro: Selecione uma Classe ou Produtor") << "a branch alone is no producer";
    EXPECT_EQ(Linhas(kGravadas), antes);
    mensagens.clear();

    DigitaESai(janela->cdCodigoMarca, QStringLiteral("12"));
    EXPECT_EQ(pesquisas, 0);
    EXPECT_EQ(dm->SugVen->FieldByName("CODMAR").AsString(), "    12");
    EXPECT_EQ(Regra("TIPMAR"), "M");
    EXPECT_EQ(janela->edNomeMarca->text(), "JOAO PEDRO");

    // The second rule: a reference that is no grade reference opens the search.
    Insere();
    roteiro = [](TfrmAchaBase& d) {
        if (!qobject_cast<TfrmAchaGra*>(&d))
            return;
        d.Digita("edGradeInicia", "CAPA");
        d.Tecla(Qt::Key_F4);
        TZQuery* q = d.Consulta();
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            if (q->ValorLinha(l, q->IndiceCampo("REFPRO")).toString().trimmed() == "CD'300")
                d.EscolheLinha(l);
        d.Tecla(Qt::Key_F12);
    };
    DigitaESai(janela->cdRefPro, QStringLiteral("CAP"));
    roteiro = nullptr;
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(Regra("CODCXG") + "/" + Regra("REFPRO"), "005003/CD'300");
    Escolhe(janela->cbDepartamento, Item(janela->cbDepartamento, "Bebidas"));
    EXPECT_EQ(Regra("DEPART"), "2");

    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Linhas(kGravadas),
              "005001-2-1/-/--/002    12/M/001 | 005002-0-0/-/--/001     9/M/001 | 005003-0-0/2/--/-/-/001 | "
              "005006-0-0/1/--/-/-/001");
    EXPECT_FALSE(janela->btOk->isEnabled() || janela->btDesfaz->isEnabled());
    EXPECT_FALSE(dm->SugVen->UpdatesPending());
    EXPECT_EQ(janela->PaineisGrade(), 4);

    // A rule saved in this showing is changed and deleted like any other.
    ASSERT_TRUE(dm->SugVen->Locate(QStringLiteral("CODCXG"), QStringLiteral("005001")));
    janela->nvSugVen->Botao(nbDelete)->click();
    EXPECT_TRUE(janela->btOk->isEnabled()) << "a deleted rule is a change to save";
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CXG WHERE FILMAT IS NULL AND CODCXG = '005001'"), "0");
}

// The first rule that is not complete stops OK with the cursor on it; nothing is written.
TEST_F(SugerirAoVender, RegraSemReferenciaParaNoPrimeiroErro)
{
    Abre();
    dm->SugVen->Last();
    Insere();
    Escolhe(janela->cbClass1, Item(janela->cbClass1, "Nacional"));
    EXPECT_TRUE(janela->btOk->isEnabled()) << "a class chosen enables OK";
    janela->btOk->click();
    EXPECT_EQ(Mensagens(), "Erro: Selecione a referência");
    EXPECT_EQ(Regra("CLASS1"), "1");
    EXPECT_TRUE(Regra("CODCXG").isEmpty()) << "the cursor stays on the rule refused";
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CXG WHERE FILMAT IS NULL"), "2");
}

// A save the database refuses is rolled back whole and leaves every change pending: the
// same OK goes through once the cause is gone.
TEST_F(SugerirAoVender, FalhaAoGravarMantemAsRegras)
{
    Abre();
    Escolhe(janela->cbClass3, Item(janela->cbClass3, "Intermediário"));
    Insere();
    DigitaESai(janela->cdRefPro, QStringLiteral("AC700"));
    Escolhe(janela->cbDepartamento, Item(janela->cbDepartamento, "Alimentos"));
    const QString antes = Linhas(kGravadas);
    Conexao()->ExecSQL("CREATE FUNCTION TESTE_FALHA_ZV_CXG() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'regra recusada'; END $$ "
                       "LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_ZV_CXG BEFORE INSERT ON ZV_CXG FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA_ZV_CXG()");
    EXPECT_FALSE(janela->btOkClick());
    EXPECT_EQ(Linhas(kGravadas), antes) << "the changed rule's update is rolled back with the insert";
    EXPECT_TRUE(dm->SugVen->UpdatesPending());
    EXPECT_TRUE(janela->btOk->isEnabled());
    Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_ZV_CXG ON ZV_CXG");
    Conexao()->ExecSQL("DROP FUNCTION TESTE_FALHA_ZV_CXG()");
    mensagens.clear();
    EXPECT_TRUE(janela->btOkClick());
    EXPECT_EQ(Linhas(kGravadas), "005002-0-0/-/-2/001     9/M/001 | 005006-0-0/1/--/-/-/001 | 005007-0-0/1/--/-/-/001");
}

// Desfaz asks only for a changed rule and drops every unsaved change; closing with changes
// offers to save them (Cancel keeps the window, No drops them); Esc undoes while there is
// something to undo, else closes.
TEST_F(SugerirAoVender, DesfazEFechar)
{
    Abre();
    Escolhe(janela->cbDepartamento, Item(janela->cbDepartamento, "Bebidas"));
    respostas = {idNo};
    Aperta(Qt::Key_Escape);
    EXPECT_EQ(Mensagens(), "Abandono de Alteração: Dados alterados. Deseja abandonar alterações?");
    EXPECT_EQ(Regra("DEPART"), "2");
    mensagens.clear();
    respostas = {idYes};
    janela->btDesfaz->click();
    EXPECT_EQ(Regra("DEPART"), "");
    EXPECT_FALSE(dm->SugVen->UpdatesPending());
    EXPECT_FALSE(janela->btDesfaz->isEnabled());

    // A rule posted with the navigator, then the window closed.
    mensagens.clear();
    Insere();
    DigitaESai(janela->cdRefPro, QStringLiteral("AC700"));
    Escolhe(janela->cbDepartamento, Item(janela->cbDepartamento, "Alimentos"));
    janela->nvSugVen->Botao(nbPost)->click();
    respostas = {idCancel};
    janela->reject();
    EXPECT_EQ(Mensagens(), "Aviso: Dados alterados. Salvar alterações antes de fechar ?");
    EXPECT_TRUE(janela->isVisible());
    respostas = {idNo};
    janela->reject();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(dm->SugVen->Active());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CXG WHERE FILMAT IS NULL"), "2");

    // Shown again: the rules read again, nothing to undo, Esc closes.
    mensagens.clear();
    Ativa(janela);
    EXPECT_EQ(janela->PaineisGrade(), 2);
    Aperta(Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
}

// "&Sugere" works on what is stored: after the question TR_CXG holds exactly what TV_CXG
// gives (the general rules' pairs included); a rebuild that fails shows its error and leaves
// TR_CXG as it was.
TEST_F(SugerirAoVender, SugereReconstroiATabelaDoPdv)
{
    Conexao()->ExecSQL("INSERT INTO TR_CXG VALUES ('001', '005099', 0, 0, '001', '005001', 1, 1)");
    Abre();
    respostas = {idNo};
    janela->sbGerarSug->click();
    EXPECT_EQ(Mensagens(), "Confirmação: Confirma gerar tabela de produtos a serem sugeridos na venda?");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG WHERE CODMAT = '005099'"), "1");

    mensagens.clear();
    respostas = {idYes};
    janela->sbGerarSug->click();
    EXPECT_EQ(Mensagens(), "Confirmação: Confirma gerar tabela de produtos a serem sugeridos na venda? | "
                           "Aviso: Concluído. Sugestões Geradas.");
    EXPECT_EQ(Valor(kDiferencaTrTv), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG WHERE CODMAT = '005099'"), "0");
    // The sugar (food department) suggests the washing powder; the polo (producer 001/9)
    // the basic T-shirt.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG WHERE CODMAT = '005007' AND CODCXG = '005006'"), "1");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG WHERE CODMAT = '005001' AND CODCXG = '005002'"), "3");
    const QString pares = Valor("SELECT COUNT(*) FROM TR_CXG");

    Conexao()->ExecSQL("CREATE FUNCTION TESTE_FALHA_TR_CXG() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'par recusado'; END $$ "
                       "LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_TR_CXG BEFORE INSERT ON TR_CXG FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA_TR_CXG()");
    Conexao()->ExecSQL("DELETE FROM ZV_CXG WHERE FILMAT IS NULL AND DEPART = 1");
    mensagens.clear();
    respostas = {idYes};
    janela->sbGerarSug->click();
    ASSERT_EQ(mensagens.size(), 2) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[1].startsWith("Erro: Não foi possível completar a Transação. Erro: ")) << mensagens[1].toStdString();
    EXPECT_TRUE(mensagens[1].contains("par recusado")) << mensagens[1].toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG"), pares);
    Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_TR_CXG ON TR_CXG");
    Conexao()->ExecSQL("DROP FUNCTION TESTE_FALHA_TR_CXG()");
}

// One panel per rule; the grid's rows and columns follow the size of the panel that holds
// it, and a click on a rule's panel makes it the one with the controls.
TEST_F(SugerirAoVender, PaineisSeguemOTamanho)
{
    Abre();
    for (const QSize tamanho : {QSize(980, 520), QSize(1500, 900), QSize(600, 300)}) {
        janela->resize(tamanho);
        QApplication::processEvents();
        const QSize d = DimensaoGradeSugestoes(janela->paSugVen->height(), janela->paSugVen->width());
        EXPECT_EQ(janela->LinhasGrade(), d.height()) << tamanho.width() << "x" << tamanho.height();
        EXPECT_EQ(janela->ColunasGrade(), d.width()) << tamanho.width() << "x" << tamanho.height();
    }
    janela->resize(1500, 900);
    QApplication::processEvents();
    EXPECT_GE(janela->ColunasGrade(), 3);
    janela->ClicaPainel(1);
    EXPECT_EQ(janela->LinhaEditada(), 1);
    EXPECT_EQ(janela->cdRefPro->text(), "SB600");
    EXPECT_EQ(janela->cbDepartamento->currentText(), janela->cbDepartamento->itemText(Item(janela->cbDepartamento, "Alimentos")));
}

// The producer is always looked up when its code is left: a branch changed alone gives the
// pair's name (a known pair, no search) or opens the search (an unknown one). The code erased
// removes the producer whole, so the rule needs another trigger again.
TEST_F(SugerirAoVender, ProdutorConferidoPelaFilialERemovidoPeloCodigo)
{
    Conexao()->ExecSQL("INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '     0', 'M'), ('002', '     0', 'M')");
    Conexao()->ExecSQL("UPDATE ZV_CXG SET CODMAR = '     0' WHERE FILMAT IS NULL AND CODCXG = '005002'");
    Abre();
    ASSERT_EQ(janela->cdRefPro->text(), "CB200");
    EXPECT_EQ(janela->edNomeMarca->text(), "COMERCIAL DEMONSTRACAO");
    auto passaPeloCodigo = [this] {
        janela->cdCodigoMarca->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        Sai(janela->cdCodigoMarca);
    };
    Escolhe(janela->cbFilialMarca, Item(janela->cbFilialMarca, "002"));
    passaPeloCodigo();
    EXPECT_EQ(pesquisas, 0);
    EXPECT_EQ(janela->edNomeMarca->text(), "COMERCIAL DEMONSTRACAO FILIAL 2");
    Escolhe(janela->cbFilialMarca, Item(janela->cbFilialMarca, "003"));
    passaPeloCodigo();
    EXPECT_EQ(pesquisas, 1) << "a pair that names no producer opens the search";

    DigitaESai(janela->cdCodigoMarca, QString());
    EXPECT_EQ(Regra("FILMAR") + "/" + Regra("CODMAR") + "/" + Regra("TIPMAR"), "//");
    EXPECT_EQ(janela->cbFilialMarca->currentText() + janela->edNomeMarca->text(), "");
    janela->btOk->click();
    EXPECT_EQ(Mensagens(), "Erro: Selecione uma Classe ou Produtor");
    mensagens.clear();
    Escolhe(janela->cbDepartamento, Item(janela->cbDepartamento, "Bebidas"));
    EXPECT_TRUE(janela->btOkClick()) << Mensagens().toStdString();
    EXPECT_EQ(Linhas(kGravadas), "005002-0-0/2/--/-/-/001 | 005006-0-0/1/--/-/-/001");
}

// A reference typed and not yet left: the navigator's post takes it into the rule; cancel and
// delete give it up without a search. The rule's own reference left again finds it without a
// search, changes nothing and enables OK and Desfaz.
TEST_F(SugerirAoVender, ReferenciaEmDigitacaoNoNavegador)
{
    Abre();
    DigitaESai(janela->cdRefPro, QStringLiteral("CB200"));
    EXPECT_EQ(pesquisas, 0);
    EXPECT_TRUE(janela->btOk->isEnabled() && janela->btDesfaz->isEnabled());
    EXPECT_FALSE(dm->SugVen->UpdatesPending());

    Insere();
    Escolhe(janela->cbDepartamento, Item(janela->cbDepartamento, "Bebidas"));
    Substitui(janela->cdRefPro, QStringLiteral("AC700"));
    janela->nvSugVen->Botao(nbPost)->click();
    EXPECT_EQ(Regra("CODCXG") + "/" + Regra("DEPART"), "005007/2");
    EXPECT_EQ(janela->PaineisGrade(), 3);

    Insere();
    Substitui(janela->cdRefPro, QStringLiteral("NAO-EXISTE"));
    janela->nvSugVen->Botao(nbCancel)->click();
    EXPECT_EQ(janela->PaineisGrade(), 3);
    EXPECT_EQ(janela->cdRefPro->text(), Regra("REFPRO"));
    ASSERT_TRUE(dm->SugVen->Locate(QStringLiteral("CODCXG"), QStringLiteral("005006")));
    Substitui(janela->cdRefPro, QStringLiteral("NAO-EXISTE"));
    janela->nvSugVen->Botao(nbDelete)->click();
    EXPECT_EQ(janela->PaineisGrade(), 2);
    EXPECT_EQ(janela->cdRefPro->text(), Regra("REFPRO"));
    Sai(janela->cdRefPro);
    EXPECT_EQ(pesquisas, 0) << "the text given up is looked up nowhere";
    EXPECT_TRUE(janela->btOkClick()) << Mensagens().toStdString();
    EXPECT_EQ(Linhas(kGravadas), "005002-0-0/-/--/001     9/M/001 | 005007-0-0/2/--/-/-/001");
}

// ---------------------------------------------------------------------------------------
// The started program

namespace {
using ZVPrograma::Espera;

class SugerirAoVenderNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

// The menu's action creates the dialog once and shows it modally each time, on the start-up
// data module, with the demo's general rules.
TEST_F(SugerirAoVenderNoPrograma, AbrePeloMenuDepoisDoLogin)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmSugVen, nullptr);

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Sugerir ao Vender"));
    ASSERT_NE(item, nullptr);
    QList<QPointer<TfrmSugVen>> vistas;
    QStringList referencias;
    auto confere = [&] {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfrmSugVen*>(QApplication::activeModalWidget());
            vistas << d;
            if (!d)
                return;
            EXPECT_EQ(d->Dm(), dmSugVen);
            EXPECT_EQ(d->windowTitle(), "Sugerir ao Vender");
            referencias << QString::number(d->PaineisGrade()) + ":" + d->cdRefPro->text();
            d->reject();
        });
        item->trigger();
    };
    confere();
    confere();
    ASSERT_EQ(vistas.size(), 2);
    ASSERT_TRUE(vistas[0]);
    EXPECT_EQ(vistas[0], vistas[1]) << "the window is kept between uses";
    EXPECT_EQ(referencias, QStringList({"3:AC1", "3:AC1"}));
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
