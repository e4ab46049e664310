// The NCM window as the fiscal staff keep the table (the register of the Tables menu) and as
// the registers choose a code (the picker): headings picked, codes added and written with
// their level, duplicates and blank rows refused with nothing written, a code deactivated and
// hidden by the filter, the permission refusals; the picker's modes, its length and
// deactivation checks, the protocol register's variant; the look-ups of a typed code. Rows
// are checked in ZV_NCM.
#include "ZVCGrade.h"
#include "ZVDLCNCM.h"
#include "ZVFLCNCM.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteSeletorNCM.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVULocalizaNCM.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasNCM.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

// Runs the table's screens against a real database and then compares what the widgets show, which
// message boxes appeared and what was stored. The pure rules are tested first without a database.
// The fixture then seeds one family of codes, records each box in caixas and answers it without a
// user. Register tests own a TdmNCM and a window built on it, so the window has to be destroyed
// before its data module. Picker tests arm a step with Responde before the look-up call, because
// the step acts on the window that this call opens.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace ZVControles;

TEST(RegrasNCM, CamposTamanhosEGeneros)
{
    EXPECT_EQ(TdmNCM::MontaCamposNCM("NCM"), "\r\nCAST('F' AS CHAR(1)) AS NOVO_NCM, \r\nNCM.CODNCM, \r\nNCM.NOMNCM, "
                                             "\r\nNCM.NIVNCM, \r\nNCM.FLGATI, \r\nNCM.CODEXT");
    // A prefix of blanks counts as no prefix: the columns come out bare, without a leading dot.
    // NOVO_NCM is a constant and takes no prefix in either form.
    EXPECT_EQ(TdmNCM::MontaCamposNCM("  "), "\r\nCAST('F' AS CHAR(1)) AS NOVO_NCM, \r\nCODNCM, \r\nNOMNCM, "
                                            "\r\nNIVNCM, \r\nFLGATI, \r\nCODEXT");

    // One row per typed length: whether the plain picker takes it as a choice, whether the
    // protocol variant does, whether it can be confirmed, and the mode it opens. For "2201" the
    // plain choice is refused, the protocol choice accepted, the confirmation accepted and the
    // mode complete.
    struct Tamanho {
        const char* codigo;
        bool aceito, aceitoProtocolo, confirma;
        TModoPesquisaNCM modo;
    };
    const auto G = TModoPesquisaNCM::Genero, C = TModoPesquisaNCM::Completo;
    // Lengths are counted after trimming, so " 22 " behaves as "22". Plain choices pass at 2 or 8
    // characters and confirmations at 2, 4, 6 or 8, while the protocol column accepts every length
    // listed. One or two characters open genre mode; an empty code opens complete mode, as the
    // longer ones do.
    for (const Tamanho& t : {Tamanho{"", false, true, false, C}, Tamanho{"2", false, true, false, G},
                             Tamanho{"22", true, true, true, G}, Tamanho{" 22 ", true, true, true, G},
                             Tamanho{"2201", false, true, true, C}, Tamanho{"22011", false, true, false, C},
                             Tamanho{"220110", false, true, true, C}, Tamanho{"2201100", false, true, false, C},
                             Tamanho{"22011000", true, true, true, C}}) {
        EXPECT_EQ(TamanhoEscolhaNCMAceito(t.codigo, false), t.aceito) << t.codigo;
        EXPECT_EQ(TamanhoEscolhaNCMAceito(t.codigo, true), t.aceitoProtocolo) << t.codigo;
        EXPECT_EQ(TamanhoConfirmaNCM(t.codigo), t.confirma) << t.codigo;
        EXPECT_EQ(ModoPesquisaNCM(t.codigo), t.modo) << t.codigo;
    }

    // List entries are text of the form code, blank, name in brackets and an optional deactivated
    // mark, and the code and name are cut back out of that text. The name runs to its outer
    // closing bracket, so "Bebidas (e vinagres)" keeps its inner pair.
    EXPECT_EQ(CodigoGeneroNCM("22 (Bebidas) --> Desativado"), "22");
    EXPECT_EQ(DescricaoGeneroNCM("22 (Bebidas (e vinagres)) --> Desativado"), "Bebidas (e vinagres)");
    EXPECT_EQ(DescricaoGeneroNCM("22"), "");
    // A genre entry is recognised by the blank and bracket right after two characters. "2201"
    // fails on its third character and a bare "22" has nothing after the code.
    EXPECT_TRUE(EntradaGeneroNCM("22 ("));
    EXPECT_FALSE(EntradaGeneroNCM("2201"));
    EXPECT_FALSE(EntradaGeneroNCM("22"));

    // The second argument tells whether the code is already stored. 84719000 is added first but
    // becomes a repeat only on the third call, and its line comes after the one for 84713012. Both
    // complaints share one message, each line starting with its own line break.
    TConferenciaNovosNCM novos;
    novos.Adiciona("84719000", false);
    novos.Adiciona("84713012", true);
    novos.Adiciona("84719000", false);
    EXPECT_EQ(novos.Mensagem(), QString::fromUtf8("\r\nCódigo NCM 84713012 já existente. Verifique!"
                                                  "\r\nCódigo NCM 84719000 foi informado mais de uma vez. Verifique!"));
}

// Tests that need the window share this fixture. caixas holds the boxes as "title: text" in the
// order shown, so an exact comparison also catches an unexpected extra box.
class JanelaNCM : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        caixas.clear();
        // Boxes of type 3 and up are answered No and the others OK, so no test waits for a user.
        // The handler captures this fixture, which is why TearDown has to remove it.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.titulo + ": " + m.mensagem;
            return m.tipo >= 3 ? int(idNo) : int(idOK);
        });
        // Every permission starts granted. A test that withdraws one relies on this line to give
        // it back before the next test of the fixture.
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        // The family covers the cases the tests need: genres, a heading, levels 6 and 8, a
        // deactivated full code (84713019) and a 7-character code (8471301) that fits none of the
        // confirmable lengths. Tests address grid rows by position, so a new row under 8471 shifts
        // indexes such as 3 for 84713012.
        Executa("DELETE FROM ZV_NCM WHERE CODNCM LIKE '84%';"
                "INSERT INTO ZV_NCM (CODNCM, NOMNCM, NIVNCM, FLGATI) VALUES"
                " ('84', 'Máquinas e aparelhos mecânicos', 2, 'T'),"
                " ('85', 'Máquinas elétricas (antigo)', 2, 'F'),"
                " ('8471', 'Máquinas de processamento de dados', 4, 'T'),"
                " ('847130', 'Portáteis', 6, 'T'),"
                " ('84713012', 'Notebooks', 8, 'T'),"
                " ('84713019', 'Outros portáteis', 8, 'F'),"
                " ('8471301', 'Código de sete', 7, 'T')");
    }
    void TearDown() override
    {
        // The pointer is a QPointer, so it is null here if a test has already closed and destroyed
        // its window.
        if (janela)
            janela->close();
        // Deferred deletions normally wait for the event loop, which is not running here. Forcing
        // them destroys the window while the data module it was built on still exists; resetting
        // dm first would leave the window with a dangling pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    // The search path is set in the same batch, so unqualified names such as ZV_NCM resolve in
    // zelvar first and then in oracle.
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // The rows of the heading 8471 as stored: code, level, flag, external code.
    static QString Gravados()
    {
        // A missing level or external code is written as "-". Without COALESCE the whole
        // concatenation would be null and STRING_AGG would drop the row silently. A stored heading
        // reads "8471:4:T:-".
        return Valor("SELECT STRING_AGG(CODNCM || ':' || COALESCE(NIVNCM::text, '-') || ':' || FLGATI || ':' "
                     "|| COALESCE(CODEXT, '-'), ' ' ORDER BY CODNCM) FROM ZV_NCM WHERE CODNCM LIKE '8471%'");
    }

    // The register as the menu opens it, shown, on the heading 8471.
    void AbreRegistro(bool cabecalho = true)
    {
        // Assigning here destroys the previous data module, so a test that opens the register
        // twice must first close the old window and flush its deferred deletion.
        dm = std::make_unique<TdmNCM>(nullptr, Conexao());
        janela = new TfrmNCM(nullptr, dm.get());
        Ativa(janela);
        if (cabecalho)
            ZVSeletorNCM::EscolheNaLista(janela->db_nivelComp, "8471 (");
        // Cleared last, so the boxes a test compares come from its own actions and not from
        // opening the window.
        caixas.clear();
    }
    // Valid only after AbreRegistro, since both helpers go through pointers it sets.
    TZQuery* Q() const { return dm->qrNCM; }
    TZGrade* G() const { return janela->gdNCM; }
    // Reads the grid's model rather than the table, so it shows what the user sees after filtering
    // and in display order.
    QStringList Codigos() const
    {
        QStringList l;
        for (int r = 0; r < G()->Modelo()->rowCount(); ++r)
            l << Celula(G(), r, "CODNCM").data().toString().trimmed();
        return l;
    }
    // A cell of the current row typed through its editor and left.
    void DigitaCelula(const char* campo, const QString& texto)
    {
        // RecNo counts from 1 and grid rows from 0, hence the subtraction. The ASSERT below leaves
        // only this helper when no editor opens; the calling test carries on.
        auto* e = qobject_cast<QLineEdit*>(EditaCelula(G(), Q()->RecNo() - 1, campo));
        ASSERT_TRUE(e) << campo;
        Substitui(e, texto);
        ConfirmaCelula(G(), e);
    }
    // The insert button makes the new row current, which is what lets DigitaCelula find it.
    // Nothing is stored yet, and the row stays current, so a test can go on to type its external
    // code.
    void NovoCodigo(const QString& codigo, const QString& nome)
    {
        janela->btnInsereNCM->click();
        DigitaCelula("CODNCM", codigo);
        DigitaCelula("NOMNCM", nome);
    }

    QStringList caixas;
    std::unique_ptr<TdmNCM> dm;
    QPointer<TfrmNCM> janela;
};

TEST_F(JanelaNCM, AbreNoModoCompletoComAsListasEOCabecalhoEscolhido)
{
    AbreRegistro(false);
    EXPECT_EQ(janela->windowTitle(), "NCM - Nomenclatura Comum do Mercosul");
    EXPECT_TRUE(janela->ck_completo->isChecked());
    EXPECT_FALSE(janela->db_nivelGen->isEnabled());
    EXPECT_TRUE(janela->db_nivelComp->isEnabled());
    EXPECT_TRUE(G()->isEnabled());
    // The enabled list takes the tooltip background and the disabled one the button colour; the
    // genre-mode check at the end expects the colours to swap with the mode.
    EXPECT_EQ(janela->db_nivelComp->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_TRUE(janela->CkExibeDesativado->isChecked());
    // The query stays closed until a heading is picked, so opening the window reads no codes into
    // the grid.
    EXPECT_FALSE(Q()->Active());
    // The genres only, a deactivated one marked; the headings with the name of their lowest code.
    EXPECT_GE(janela->db_nivelGen->findText(QString::fromUtf8("84 (Máquinas e aparelhos mecânicos)")), 0);
    EXPECT_GE(janela->db_nivelGen->findText(QString::fromUtf8("85 (Máquinas elétricas (antigo)) --> Desativado")), 0);
    EXPECT_LT(janela->db_nivelGen->findText("8471", Qt::MatchStartsWith), 0);
    EXPECT_GE(janela->db_nivelComp->findText(QString::fromUtf8("8471 (Máquinas de processamento de dados)")), 0);
    EXPECT_LT(janela->db_nivelComp->findText("84 (", Qt::MatchStartsWith), 0);

    ZVSeletorNCM::EscolheNaLista(janela->db_nivelComp, "8471 (");
    // The order is that of text, not of number or level: 8471301 comes before 84713012 because it
    // is a prefix of it.
    EXPECT_EQ(Codigos(), (QStringList{"8471", "847130", "8471301", "84713012", "84713019"}));
    // Row 3 is active and row 4 deactivated, so these two checks tie figure 50 to 'T' and figure 9
    // to any row flagged 'F'.
    EXPECT_EQ(G()->FiguraCelula(3, "FLGATI"), 50);
    EXPECT_EQ(G()->FiguraCelula(4, "FLGATI"), 9);
    QStringList titulos;
    for (const TZColunaGrade& c : G()->Colunas())
        titulos << c.titulo;
    EXPECT_EQ(titulos, (QStringList{"Sit.", "NCM", "Nome", QString::fromUtf8("Código Externo")}));
    // Stored rows: only the external code edits, and not on a deactivated row.
    ClicaCelula(G(), Celula(G(), 3, "NOMNCM"));
    // The chosen code is static and follows the clicked row.
    EXPECT_EQ(TfrmNCM::NCMEscolhido(), "84713012");
    for (const char* c : {"FLGATI", "CODNCM", "NOMNCM"})
        EXPECT_FALSE(Celula(G(), 3, c).flags() & Qt::ItemIsEditable) << c;
    EXPECT_TRUE(Celula(G(), 3, "CODEXT").flags() & Qt::ItemIsEditable);
    ClicaCelula(G(), Celula(G(), 4, "NOMNCM"));
    EXPECT_FALSE(Celula(G(), 4, "CODEXT").flags() & Qt::ItemIsEditable);

    // Genre mode turns the lists round and greys the grid.
    janela->ck_genero->click();
    EXPECT_TRUE(janela->db_nivelGen->isEnabled());
    EXPECT_FALSE(janela->db_nivelComp->isEnabled());
    EXPECT_FALSE(G()->isEnabled());
    EXPECT_EQ(janela->db_nivelComp->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
}

TEST_F(JanelaNCM, CodigosIncluidosGravadosComNivelECodigoExterno)
{
    AbreRegistro();
    // No level is typed anywhere: the stored 8 for 84719000 and 6 for 847150 follow the length of
    // the code. Both codes sort after the seeded ones, so row 3 is still 84713012 when it is
    // clicked below.
    NovoCodigo("84719000", "Outras unidades");
    DigitaCelula("CODEXT", "EXT-1");
    NovoCodigo("847150", QString::fromUtf8("Unidades de processamento"));
    // A stored row's external code.
    ClicaCelula(G(), Celula(G(), 3, "NOMNCM"));
    DigitaCelula("CODEXT", "NB");
    // F12 on the grid saves the two new rows and the changed one together, with a single success
    // box.
    Tecla(G(), Qt::Key_F12);
    EXPECT_EQ(caixas, QStringList{QString::fromUtf8("Sucesso: Gravação concluída com sucesso!")});
    EXPECT_EQ(Gravados(), "8471:4:T:- 847130:6:T:- 8471301:7:T:- 84713012:8:T:NB 84713019:8:F:- 847150:6:T:- "
                          "84719000:8:T:EXT-1");
    EXPECT_EQ(Valor("SELECT NOMNCM FROM ZV_NCM WHERE CODNCM = '847150'"), QString::fromUtf8("Unidades de processamento"));
    // Read again, nothing pending, the remembered row current.
    EXPECT_FALSE(Q()->UpdatesPending());
    // 847150 was added second but now stands before 84719000, which shows the rows were read back
    // in code order.
    EXPECT_EQ(Codigos(), (QStringList{"8471", "847130", "8471301", "84713012", "84713019", "847150", "84719000"}));
    EXPECT_EQ(Q()->FieldByName("CODNCM").AsString(), "84713012");
    EXPECT_EQ(Q()->FieldByName("NOVO_NCM").AsString(), "F");
}

// Each case adds rows, tries to save and compares the whole stored family with its state
// beforehand. One bad row holds back the good ones too: in "sem codigo" the complete row 84719000
// is not written either. A name of two blanks counts as missing.
TEST_F(JanelaNCM, RepetidosERegistrosEmBrancoNaoGravamNada)
{
    const QString antes = Gravados();
    struct Caso {
        const char* nome;
        QList<QPair<QString, QString>> novos;
        QStringList caixas;
    };
    const QList<Caso> casos{
        {"repetidos juntos",
         {{"84713012", "Notebooks de novo"}, {"84719000", "Outras"}, {"84719000", "Outras ainda"}},
         {QString::fromUtf8("Aviso: \r\nCódigo NCM 84713012 já existente. Verifique!"
                            "\r\nCódigo NCM 84719000 foi informado mais de uma vez. Verifique!")}},
        {"sem codigo", {{"84719000", "Outras"}, {"", "Sem código"}},
         {QString::fromUtf8("Erro: Existem registros sem o Código NCM. Verifique!")}},
        {"sem nome", {{"84719000", "  "}}, {QString::fromUtf8("Erro: Existem registros sem o Nome do NCM. Verifique!")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AbreRegistro();
        for (const auto& [codigo, nome] : c.novos)
            NovoCodigo(codigo, nome);
        janela->btOk->click();
        EXPECT_EQ(caixas, c.caixas);
        EXPECT_EQ(Gravados(), antes);
        // The rows stay on screen to be corrected.
        EXPECT_EQ(Q()->RecordCount(), 5 + c.novos.size());
        EXPECT_TRUE(Q()->UpdatesPending());
        janela->close();
        // Needed before the next round, because AbreRegistro replaces the data module the closed
        // window was built on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(JanelaNCM, CodigoDesativadoEscondidoPeloFiltroEReativado)
{
    AbreRegistro();
    ClicaCelula(G(), Celula(G(), 3, "NOMNCM"));
    janela->btnAtivaDesativaNCM->click();
    // The flag and its figure change at once in the grid, but the table changes only after the
    // save below.
    EXPECT_EQ(Q()->FieldByName("FLGATI").AsString(), "F");
    EXPECT_EQ(G()->FiguraCelula(3, "FLGATI"), 9);
    janela->btOk->click();
    EXPECT_EQ(Valor("SELECT FLGATI FROM ZV_NCM WHERE CODNCM = '84713012'"), "F");
    // Unticked, the deactivated codes leave the grid; ticked, they come back.
    janela->CkExibeDesativado->click();
    EXPECT_EQ(Codigos(), (QStringList{"8471", "847130", "8471301"}));
    janela->CkExibeDesativado->click();
    // Fatal on purpose: the next step clicks row 4, which exists only if both deactivated codes
    // came back.
    ASSERT_EQ(Codigos().size(), 5);
    // Activated again (any flag other than 'T' becomes 'T').
    ClicaCelula(G(), Celula(G(), 4, "NOMNCM"));
    janela->btnAtivaDesativaNCM->click();
    janela->btOk->click();
    EXPECT_EQ(Gravados(), "8471:4:T:- 847130:6:T:- 8471301:7:T:- 84713012:8:F:- 84713019:8:T:-");
}

TEST_F(JanelaNCM, SemPermissaoGradeSoLeituraEInclusaoRecusada)
{
    // A code added and not wanted goes with the activate button, whatever the permissions.
    AbreRegistro();
    NovoCodigo("84719000", "Outras");
    // Permission numbers count from 1 and the array from 0. It is withdrawn while the window is
    // open, so the button works on an unsaved row without it: the row is dropped, no box appears
    // and nothing stays pending.
    PermissoesSessao[383 - 1] = false;
    janela->btnAtivaDesativaNCM->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join('|').toStdString();
    EXPECT_EQ(Q()->RecordCount(), 5);
    EXPECT_FALSE(Q()->UpdatesPending());
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    AbreRegistro();
    // The reopened window takes the missing permission into account: even the external code of
    // active row 3, editable in the earlier test, is now locked. The two buttons still respond,
    // each with its own refusal, and change nothing.
    EXPECT_TRUE(G()->ReadOnly);
    EXPECT_FALSE(Celula(G(), 3, "CODEXT").flags() & Qt::ItemIsEditable);
    janela->btnInsereNCM->click();
    ClicaCelula(G(), Celula(G(), 3, "NOMNCM"));
    janela->btnAtivaDesativaNCM->click();
    EXPECT_EQ(caixas, (QStringList{QString::fromUtf8("Aviso: Usuário não tem permissão para Cadastrar NCM!"),
                                   QString::fromUtf8("Aviso: Usuário não tem permissão para Ativar/Desativar NCM!")}));
    EXPECT_EQ(Q()->RecordCount(), 5);
    EXPECT_FALSE(Q()->UpdatesPending());
}

TEST_F(JanelaNCM, RegistradaParaOMenu)
{
    ASSERT_TRUE(JanelaRegistrada("frmNCM"));
    // The factory is called without a parent, so the unique_ptr is the sole owner. The window must
    // come out as the register, not the picker, which is what Seletor tells apart.
    std::unique_ptr<QWidget> w(FabricaJanela("frmNCM")(nullptr));
    auto* f = qobject_cast<TfrmNCM*>(w.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), "frmNCM");
    EXPECT_FALSE(f->Seletor());
}

// The picker: the passed code decides the mode; a complete-mode choice must be a full code or
// a genre and active; a deactivated genre may be chosen; the protocol register takes any
// length and the name.
TEST_F(JanelaNCM, SeletorModosEConferencias)
{
    // Withdrawn for the whole test, so every choice below also shows that picking a code does not
    // need the permission to maintain the table.
    PermissoesSessao[383 - 1] = false;
    struct Caso {
        const char* nome;
        const char* digitado;
        std::function<void(TfrmNCM&)> passo;
        bool ok;
        const char* escolhido;
        QStringList caixas;
    };
    TModoPesquisaNCM modo = TModoPesquisaNCM::Completo;
    bool gradeVazia = false;
    // Runs at the start of each step, before any choice, because the mode and the still closed
    // query can be seen only while the picker is open.
    const auto olha = [&](TfrmNCM& f) {
        modo = f.Modo();
        gradeVazia = !f.Dm()->qrNCM->Active();
    };
    // The passed code sets only the opening mode, not the result: "completo" passes the
    // deactivated 84713019 and returns 84713012. After a refusal the picker must still be visible,
    // so the user can choose again.
    const QList<Caso> casos{
        {"completo", "84713019", [&](TfrmNCM& f) { olha(f); ZVSeletorNCM::EscolheCodigo(f, "8471", "84713012"); }, true,
         "84713012", {}},
        {"duplo clique", "", [&](TfrmNCM& f) {
             olha(f);
             ZVSeletorNCM::EscolheNaLista(f.db_nivelComp, "8471 (");
             ZVSeletorNCM::ClicaCodigo(f, "84713012", true);
         }, true, "84713012", {}},
        {"cabecalho recusado", "8471", [&](TfrmNCM& f) {
             olha(f);
             ZVSeletorNCM::EscolheCodigo(f, "8471", "8471");
             EXPECT_TRUE(f.isVisible());
         }, false, "", {QString::fromUtf8("Aviso: Código Inválido!")}},
        {"desativado recusado", "847130", [&](TfrmNCM& f) {
             olha(f);
             ZVSeletorNCM::EscolheCodigo(f, "8471", "84713019");
             EXPECT_TRUE(f.isVisible());
         }, false, "", {QString::fromUtf8("Aviso: Este código está desativado!")}},
        {"genero", "84", [&](TfrmNCM& f) { olha(f); ZVSeletorNCM::EscolheGenero(f, "84"); }, true, "84", {}},
        {"genero desativado", "8", [&](TfrmNCM& f) { olha(f); ZVSeletorNCM::EscolheGenero(f, "85"); }, true, "85", {}},
        {"cancelado", "84", [&](TfrmNCM& f) { olha(f); Tecla(&f, Qt::Key_Escape); }, false, "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas.clear();
        ZVSeletorNCM::Responde(c.passo);
        // Preset to a value no case expects, so a refused or cancelled picker has to clear it to
        // pass.
        QString escolhido = QStringLiteral("x");
        EXPECT_EQ(LocalizaNCM(c.digitado, nullptr, escolhido), c.ok);
        EXPECT_EQ(escolhido, c.escolhido);
        EXPECT_EQ(caixas, c.caixas);
        EXPECT_EQ(modo, ModoPesquisaNCM(c.digitado));
        EXPECT_TRUE(gradeVazia);
    }

    // The protocol register's variant: a heading is taken with its name; a row of 7
    // characters closes the picker without a result; another caller gets nothing.
    QWidget protocolo;
    // The variant is chosen by the object name of the calling widget, so plain widgets with the
    // right name are enough here.
    protocolo.setObjectName("frmCadastroProtocolo");
    QWidget outro;
    outro.setObjectName("frmProduto");
    QString nome, escolhido;
    ZVSeletorNCM::Responde([](TfrmNCM& f) { ZVSeletorNCM::EscolheCodigo(f, "8471", "8471"); });
    EXPECT_TRUE(LocalizaNCMProtocolo("", nome, &protocolo, escolhido));
    EXPECT_EQ(escolhido, "8471");
    EXPECT_EQ(nome, QString::fromUtf8("Máquinas de processamento de dados"));
    bool fechou = false;
    // The protocol length rule takes 7 characters but the confirmation rule does not, so 8471301
    // gets past the first and fails the second. The picker closes with no box, and the "8471" left
    // from the previous call is cleared.
    ZVSeletorNCM::Responde([&](TfrmNCM& f) {
        ZVSeletorNCM::EscolheCodigo(f, "8471", "8471301");
        fechou = !f.isVisible();
    });
    EXPECT_FALSE(LocalizaNCMProtocolo("", nome, &protocolo, escolhido));
    EXPECT_TRUE(fechou);
    EXPECT_EQ(escolhido, "");
    ZVSeletorNCM::Responde([](TfrmNCM& f) { ZVSeletorNCM::EscolheGenero(f, "84"); });
    EXPECT_TRUE(LocalizaNCMProtocolo("84", nome, &protocolo, escolhido));
    EXPECT_EQ(escolhido, "84");
    EXPECT_EQ(nome, QString::fromUtf8("Máquinas e aparelhos mecânicos"));
    // Unlike a failed choice, a call from another window leaves both outputs untouched. No step is
    // armed, as no picker is expected to open.
    nome = escolhido = QStringLiteral("antes");
    EXPECT_FALSE(LocalizaNCMProtocolo("84", nome, &outro, escolhido));
    EXPECT_EQ(nome + escolhido, "antesantes");
    // The plain picker called by the protocol register takes a heading too.
    ZVSeletorNCM::Responde([](TfrmNCM& f) { ZVSeletorNCM::EscolheCodigo(f, "8471", "8471"); });
    // The same choice of 8471 was refused as invalid above, when the caller was null; the caller's
    // object name alone makes the difference.
    EXPECT_TRUE(LocalizaNCM("", &protocolo, escolhido));
    EXPECT_EQ(escolhido, "8471");
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join('|').toStdString();
}

TEST_F(JanelaNCM, ConsultasDeUmCodigoDigitado)
{
    // caixa holds the expected box as a letter: i for invalid, d for deactivated, empty for none.
    struct Caso {
        const char* codigo;
        const char* nome;
        bool valido;
        const char* caixa;
    };
    const QString invalido = QString::fromUtf8("Aviso: Código Inválido");
    const QString desativado = QString::fromUtf8("Aviso: Este código está desativado!");
    // An empty code is valid and silent, with an empty name. The deactivated 84713019 exists but
    // gives no name and its own message. The text with quotes must be compared as a plain value,
    // so it finds nothing.
    for (const Caso& c : {Caso{"84713012", "Notebooks", true, ""}, Caso{" 84713012 ", "Notebooks", false, "i"},
                          Caso{"", "", true, ""}, Caso{"8", "", false, "i"}, Caso{"847130123", "", false, "i"},
                          Caso{"84719999", "", false, "i"}, Caso{"84713019", "", false, "d"},
                          Caso{"8471' OR '1'='1", "", false, "i"}}) {
        SCOPED_TRACE(c.codigo);
        // An empty string still has its terminating zero to read, so it falls through to the empty
        // QString, meaning no box.
        const QString esperado = *c.caixa == 'i' ? invalido : *c.caixa == 'd' ? desativado : QString();
        caixas.clear();
        QLineEdit controle(c.codigo);
        QString nome = QStringLiteral("x");
        ObtemNomeNCM(&controle, nome);
        EXPECT_EQ(nome, QString::fromUtf8(c.nome));
        // The name look-up trims the typed code; the check takes the code as given.
        if (QString(c.codigo).startsWith(' '))
            EXPECT_TRUE(caixas.isEmpty());
        else
            EXPECT_EQ(caixas, esperado.isEmpty() ? QStringList() : QStringList{esperado});
        caixas.clear();
        EXPECT_EQ(ValidaNCM(c.codigo), c.valido);
        EXPECT_EQ(caixas, esperado.isEmpty() ? QStringList() : QStringList{esperado});
    }
    // Existence ignores the flag, so a deactivated code counts. The code is compared as given:
    // 8471301 is stored, but with a trailing blank it is not found.
    EXPECT_TRUE(ExisteNCM("84713019"));
    EXPECT_FALSE(ExisteNCM("8471301 "));
    EXPECT_FALSE(ExisteNCM("8471' OR '1'='1"));
}

} // namespace
