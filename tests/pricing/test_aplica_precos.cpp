// "Aplica Preços" driven offscreen as a reviewer uses it, over programmed prices of three
// products (pen APL-3 in two tables and programmed twice in one, pencil APL-1 with an applied
// row, eraser APL-2 whose current price is 0) and a notebook whose price row is missing: the
// search's checks, filters and orders, the review's columns and painting, marks by Space,
// click and the mark buttons, deletions, "O&K" with Yes, No and nothing marked, failures
// rolled back with the review kept, "Ver todos", "Apli&car" and "&Limpar" over every user's
// rows, the close question, and the window opened from the menu of the started program.
// What the database makes of an applied row is read back from ZV_PRE.
#include "ZVCGrade.h"
#include "ZVDAPLPRE.h"
#include "ZVFAPLPRE.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <memory>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace with
// QString and not in the anonymous one below; without it a failed comparison would not show the
// text readably.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// Decodes the accented literals explicitly as UTF-8, so that titles and messages compare equal to
// what the window shows.
QString S(const char* t) { return QString::fromUtf8(t); }

// The products and current prices are inserted once for the suite, while the programmed rows,
// prices, data module and window are renewed for each test. Message boxes never wait for a user: a
// callback records them and answers from a queue, which is how a test drives the Yes, No and
// Cancel paths.
class AplicaPrecos : public ZVDatabaseTest {
public:
    // The base set-up has to come first, because Executa works on the database named by s_banco.
    // Rows inserted here stay for the whole suite, so what a test changes in them must be put back
    // by SetUp.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // Codes, descriptions and references are ordered differently on purpose: by code the pen
        // comes first, by description the eraser, by reference the pencil. The notebook gets a
        // price in table 2 alone, while SetUp programs it in table 1, which makes it the row
        // without a current price.
        Executa(
            "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, "
            "VALCON, FILMAR, CODMAR, DEPART, CLASS1) VALUES "
            "('001', '099201', 'APL CANETA AZUL', 'APL CANETA', 'AZUL', 'APLB-3', '0', 'T', 1, 1, 'PC', 0, '001', '     9', 2, 1),"
            "('001', '099202', 'APL LAPIS PRETO', 'APL LAPIS', 'PRETO', 'APLB-1', '0', 'T', 1, 1, 'PC', 0, NULL, NULL, 1, 2),"
            "('001', '099203', 'APL BORRACHA BRANCA', 'APL BORRACHA', 'BRANCA', 'APLB-2', '0', 'T', 1, 1, 'PC', 0, NULL, NULL, 1, NULL),"
            "('001', '099204', 'APL CADERNO', 'APL CADERNO', NULL, 'APLB-4', '0', 'T', 1, 1, 'PC', 0, NULL, NULL, NULL, NULL);"
            "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES "
            "('001', '099201', 0, 0, 'APL-3', '001', 1, 'GRANDE', 'UNICO'),"
            "('001', '099202', 0, 0, 'APL-1', '001', 1, 'UNICA', 'UNICO'),"
            "('001', '099203', 0, 0, 'APL-2', '001', 1, 'UNICA', 'UNICO'),"
            "('001', '099204', 0, 0, 'APL-4', '001', 1, 'UNICA', 'UNICO');"
            "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE) VALUES "
            "('001', '099201', 0, 0, '001', 1, 10, 1), ('001', '099201', 0, 0, '001', 2, 11, 1),"
            "('001', '099202', 0, 0, '001', 1, 4, 1), ('001', '099203', 0, 0, '001', 1, 0, 1),"
            "('001', '099204', 0, 0, '001', 2, 6, 1);"
            "UPDATE ZV_CFG SET CLASS1 = 'Origem', CLASS2 = NULL");
    }

protected:
    // Also called directly by a test that needs a fresh start between its cases, so it must work
    // on tables already changed: it drops a leftover constraint, empties TW_PRE and puts the
    // altered prices back before inserting the seven programmed rows.
    void SetUp() override
    {
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            // Notices and errors are acknowledged without taking an answer from the queue, so
            // respostas lists answers to questions alone.
            if (m.tipo < 3)
                return int(idOK);
            // A question nobody prepared for gets No, so an unexpected one cannot start an apply
            // or a deletion; it still appears in mensagens.
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        // Pen: table 1 twice (Gerente, then Caixa an hour later) and table 2; pencil: pending
        // (Caixa) and an older applied row; eraser (current price 0); notebook without a
        // price row in table 1.
        Executa("ALTER TABLE TW_PRE DROP CONSTRAINT IF EXISTS CK_TW_PRE_TESTE;"
                "DELETE FROM TW_PRE;"
                "UPDATE ZV_PRE SET PRECOV = CASE CODMAT || CODPRE WHEN '0992011' THEN 10 WHEN '0992012' THEN 11 "
                "  WHEN '0992021' THEN 4 WHEN '0992031' THEN 0 ELSE PRECOV END WHERE CODMAT LIKE '0992%';"
                "INSERT INTO TW_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, FILUSU, CODUSU, CODMOE, PRECOV, ULTREA, "
                "FLGAPL) VALUES "
                "('001', 1, '001', '099201', 0, 0, '001', '  1', 1, 12.50, LOCALTIMESTAMP(0) - INTERVAL '2 hours', 'F'),"
                "('001', 1, '001', '099201', 0, 0, '001', '  2', 1, 13.00, LOCALTIMESTAMP(0) - INTERVAL '1 hour', 'F'),"
                "('001', 2, '001', '099201', 0, 0, '001', '  1', 1, 9.90, LOCALTIMESTAMP(0) - INTERVAL '3 hours', 'F'),"
                "('001', 1, '001', '099202', 0, 0, '001', '  2', 1, 5.00, LOCALTIMESTAMP(0) - INTERVAL '1 hour', 'F'),"
                "('001', 1, '001', '099203', 0, 0, '001', '  1', 1, 1.00, LOCALTIMESTAMP(0) - INTERVAL '1 hour', 'F'),"
                "('001', 1, '001', '099204', 0, 0, '001', '  1', 1, 7.00, LOCALTIMESTAMP(0) - INTERVAL '1 hour', 'F'),"
                "('001', 1, '001', '099202', 0, 0, '001', '  1', 1, 4.40, LOCALTIMESTAMP(0) - INTERVAL '5 hours', 'T')");
        // The window works on a pointer to this module, so the module is created first and, in
        // TearDown, destroyed last.
        dm = std::make_unique<TdmAplPre>();
        janela = TfrmAplPre::Cria(nullptr, dm.get());
        ASSERT_TRUE(janela);
        Ativa(janela);
    }
    // The order matters: close the window, let its deferred deletion run, then free the module it
    // points to, and finally remove the callback, which captures this fixture.
    void TearDown() override
    {
        // Null when the test itself closed the window and its deletion has already run.
        if (janela) {
            // Answers the close question of a review left with changes, so that closing stores
            // nothing.
            respostas = {idNo};
            janela->close();
        }
        // A window deleted through deleteLater would otherwise survive until some later event
        // loop, with its module already gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    // The search path travels in the same text as the statements, so table names need no schema.
    // Tests also use this to change data behind the window's back, as another user would.
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // Each programmed row as its price and state, by price: "1:F 4.4:T ...".
    static QString Programacao()
    {
        // The format leaves a bare point after whole numbers, and the trim removes it: 13.00
        // becomes "13." and then "13", 12.50 becomes "12.5". The seven programmed prices are all
        // different, so ordering by price gives one fixed text and a price identifies its row.
        return Valor("SELECT STRING_AGG(TRIM(TO_CHAR(PRECOV, 'FM9990.99'), '.') || ':' || FLGAPL, ' ' ORDER BY PRECOV) "
                     "FROM TW_PRE")
            .toString();
    }
    // The current prices of the pen (tables 1 and 2), the pencil and the eraser.
    static QString PrecosAtuais()
    {
        // Ordered by product and then table, so the four numbers are pen in table 1, pen in table
        // 2, pencil and eraser: "10 11 4 0" means nothing was applied. The notebook is left out.
        return Valor("SELECT STRING_AGG(TRIM(TO_CHAR(PRECOV, 'FM9990.99'), '.'), ' ' ORDER BY CODMAT, CODPRE) FROM ZV_PRE "
                     "WHERE CODMAT IN ('099201', '099202', '099203')")
            .toString();
    }
    TZQuery* Precos() const { return dm->qrDin_Precos; }
    TZGrade* Grade() const { return janela->grdPrecos; }
    // The review as the grid lists it: one field of each row.
    QString Coluna(const QString& campo) const
    {
        // Reads the grid's model and not the query, so both the order and the formatting of what
        // the user sees are tested. Values are joined by blanks, and names that contain blanks
        // simply run on.
        QStringList r;
        for (int l = 0; l < Grade()->Modelo()->rowCount(); ++l)
            r << Celula(Grade(), l, campo).data().toString();
        return r.join(QLatin1Char(' '));
    }
    // Clicks the product cell, not the mark box: the row becomes current and its mark stays as it
    // was, so a following Space or delete acts on a known row.
    void ClicaLinha(int linha) { ClicaCelula(Grade(), Celula(Grade(), linha, "CODPRO")); }
    // The usual search: names starting with "APL" (no question).
    void PesquisaApl()
    {
        Substitui(janela->edIniciaCom, "APL");
        janela->btPesquisar->click();
        // A fatal assertion in a helper leaves the helper alone; the calling test goes on and
        // fails again at its next checks.
        ASSERT_TRUE(Precos()->Active()) << (mensagens.isEmpty() ? "" : mensagens.last().mensagem.toStdString());
    }
    // One text for the whole conversation, so a single comparison checks the titles, the messages,
    // their order and that no further box appeared.
    QString Mensagens() const
    {
        QStringList r;
        for (const auto& m : mensagens)
            r << m.titulo + QStringLiteral(": ") + m.mensagem;
        return r.join(QStringLiteral(" | "));
    }
    // The window has two states: choosing filters, with the query closed, and reviewing, with the
    // query open and the filters locked. This demands the complete first state, so a button left
    // in the wrong state after a cancel or a store is caught.
    bool Filtrando() const
    {
        return janela->btPesquisar->isEnabled() && janela->btLimpar->isEnabled() && janela->btAplicaTodos->isEnabled()
               && janela->pnFiltros->isEnabled() && !janela->btOk->isEnabled() && !janela->btCancelar->isEnabled()
               && !janela->btExclui->isEnabled() && !Precos()->Active();
    }

    // Boxes in the order they were shown, notices included.
    QList<TMensagemMostrada> mensagens;
    // Taken from the front, one for each question. Tests assign the whole list, which also
    // discards answers left over from an earlier step.
    QList<int> respostas;
    std::unique_ptr<TdmAplPre> dm;
    // Turns null by itself once the window is deleted; the close tests rely on that to see that it
    // is really gone.
    QPointer<TfrmAplPre> janela;
};

TEST_F(AplicaPrecos, PesquisaRecusadaOuSemLinhasNaoAbreARevisao)
{
    const QString erro = QStringLiteral("Erro: ");
    struct Caso {
        const char* nome;
        std::function<void(TfrmAplPre*)> prepara;
        QString esperado;
    };
    const QList<Caso> casos{
        {"codigo sem referencia", [](TfrmAplPre* j) { j->CheckBoxRef->click(); }, erro + S("Entre com o código da referência")},
        {"nenhum filtro", [](TfrmAplPre*) {},
         erro + S("Preencha pelo menos uma das condições acima antes de iniciar a pesquisa")},
        {"busca demorada recusada", [](TfrmAplPre* j) { Substitui(j->edContem, "NETA"); },
         S("Aplica Preços: Esta pesquisa fará uma busca demorada. Confirma mesmo assim?")},
        {"referencia com aspa", [](TfrmAplPre* j) {
             j->CheckBoxRef->click();
             // The quote has to reach the query as part of the reference. Read as SQL, the
             // condition would be true for other rows and the search would open a review instead
             // of finding nothing.
             Substitui(j->edReferencia, "APL-3' OR '1'='1");
         }, erro + S("Nenhum item de grade satisfaz a condição")},
        {"linha sem preco atual", [](TfrmAplPre* j) {
             j->CheckBoxRef->click();
             // The notebook is programmed in table 1 but priced in table 2, so no current price
             // matches the programmed row and the search leaves it out.
             Substitui(j->edReferencia, "APL-4");
         }, erro + S("Nenhum item de grade satisfaz a condição")},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        // Declines the slow search, the one case here that asks a question.
        respostas = {idNo};
        c.prepara(janela);
        janela->btPesquisar->click();
        EXPECT_EQ(Mensagens(), c.esperado) << c.nome;
        EXPECT_TRUE(Filtrando()) << c.nome;
        // The cases share one window, so each must undo its filter. Unticking also brings back the
        // name group that the reference search hides.
        if (janela->CheckBoxRef->isChecked())
            janela->CheckBoxRef->click();
        // The reference text is not cleared here; the case that needs it empty therefore comes
        // first, and later cases type their own.
        Substitui(janela->edContem, QString());
    }
    EXPECT_FALSE(janela->gbNome->isHidden());
}

TEST_F(AplicaPrecos, FiltrosEOrdensListamAsLinhasCertas)
{
    struct Caso {
        const char* nome;
        std::function<void(TfrmAplPre*)> prepara;
        QString referencias;
    };
    // With "APL" five of the seven programmed rows are listed: three of the pen, one of the
    // pencil, one of the eraser. The pencil's applied row and the notebook without a current price
    // stay out. Lower-case text matches too, and a typed % works as a wildcard: "APL%PIS" finds
    // APL LAPIS.
    const QList<Caso> casos{
        {"ordem codigo", [](TfrmAplPre* j) { Substitui(j->edIniciaCom, "APL"); }, "APL-3 APL-3 APL-3 APL-1 APL-2"},
        {"ordem descricao", [](TfrmAplPre* j) {
             Substitui(j->edIniciaCom, "APL");
             j->rbDescricao->click();
         }, "APL-2 APL-3 APL-3 APL-3 APL-1"},
        {"ordem referencia", [](TfrmAplPre* j) {
             Substitui(j->edIniciaCom, "APL");
             j->rbReferencia->click();
         }, "APL-1 APL-2 APL-3 APL-3 APL-3"},
        {"inicia com e % digitado", [](TfrmAplPre* j) { Substitui(j->edIniciaCom, "APL%PIS"); }, "APL-1"},
        {"contem na descricao", [](TfrmAplPre* j) { Substitui(j->edContem, "NETA"); }, "APL-3 APL-3 APL-3"},
        {"contem na especificacao", [](TfrmAplPre* j) { Substitui(j->edContem, "ranc"); }, "APL-2"},
        {"divisao", [](TfrmAplPre* j) { Substitui(j->edDivisao, "GRA"); }, "APL-3 APL-3 APL-3"},
        {"usuario", [](TfrmAplPre* j) {
             j->CheckBoxUsu->click();
             // The pen at 13.00 and the pencil at 5.00 are the rows programmed by this user; the
             // pencil's applied row belongs to the other one.
             Escolhe(j->cbUsuario, j->cbUsuario->findData("CAIXA"));
         }, "APL-3 APL-1"},
        {"departamento", [](TfrmAplPre* j) {
             j->ckDepto->click();
             Escolhe(j->cbDepto, j->cbDepto->findText("Alimentos"));
         }, "APL-1 APL-2"},
        {"classe 1", [](TfrmAplPre* j) {
             j->ckClasse1->click();
             Escolhe(j->cbClasse1, j->cbClasse1->findText("Importado"));
         }, "APL-1"},
        {"produtor digitado", [](TfrmAplPre* j) {
             j->CheckBoxMarca->click();
             Escolhe(j->cbFilMar, j->cbFilMar->findData("001"));
             // The key is stored right-aligned in six characters, so a typed "9" must be padded on
             // leaving the field before it can match and bring the name.
             DigitaESai(j->edCodMar, "9");
             EXPECT_EQ(j->edCodMar->text(), "     9");
             EXPECT_EQ(j->edNomMar->text(), "JOAO");
         }, "APL-3 APL-3 APL-3"},
        {"referencia", [](TfrmAplPre* j) {
             j->CheckBoxRef->click();
             EXPECT_TRUE(j->gbNome->isHidden());
             Substitui(j->edReferencia, "apl-1");
         }, "APL-1"},
    };
    // Follows the row of ZV_CFG written by the suite: a null CLASS2 disables its filter, while
    // CLASS1 gives its filter the caption.
    EXPECT_FALSE(janela->ckClasse2->isEnabled());
    EXPECT_TRUE(janela->ckClasse1->isEnabled());
    EXPECT_EQ(janela->ckClasse1->text(), "Origem");
    for (const Caso& c : casos) {
        mensagens.clear();
        // Filters without a starting name can raise the slow-search question; the list is assigned
        // anew so an unused Yes does not pile up.
        respostas = {idYes};
        c.prepara(janela);
        janela->btPesquisar->click();
        EXPECT_EQ(Coluna("REFPRO"), c.referencias) << c.nome << " " << Mensagens().toStdString();
        janela->btCancelar->click();
        // Fatal because the next case would otherwise type into locked filters and fail for the
        // wrong reason.
        ASSERT_TRUE(Filtrando()) << c.nome;
        for (QCheckBox* k : {janela->CheckBoxRef, janela->CheckBoxUsu, janela->ckDepto, janela->ckClasse1, janela->CheckBoxMarca})
            if (k->isChecked())
                k->click();
        for (QLineEdit* e : {janela->edIniciaCom, janela->edContem, janela->edDivisao})
            Substitui(e, QString());
        // The later cases expect code order: the user filter lists "APL-3 APL-1", which reference
        // order would turn round.
        janela->rbCodigo->click();
    }
}

// F4 searches also from a list of the filters (which would drop itself down).
TEST_F(AplicaPrecos, F4NaListaPesquisa)
{
    janela->ckDepto->click();
    Escolhe(janela->cbDepto, janela->cbDepto->findText("Alimentos"));
    respostas = {idYes};
    Tecla(janela->cbDepto, Qt::Key_F4);
    EXPECT_FALSE(janela->cbDepto->view()->isVisible());
    EXPECT_EQ(Coluna("REFPRO"), "APL-1 APL-2") << Mensagens().toStdString();
}

TEST_F(AplicaPrecos, RevisaoMostraPrecoAtualDiferencaEProduto)
{
    PesquisaApl();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Coluna("CODPRO"), "001.099201.0.0 001.099201.0.0 001.099201.0.0 001.099202.0.0 001.099203.0.0");
    // The pen's table 1 twice, the older first; the eraser's current price 0 shows 0.00%.
    EXPECT_EQ(Coluna("NOMUSU"), "Gerente da Loja Operador de Caixa Gerente da Loja Operador de Caixa Gerente da Loja");
    // New price against current price: 12.50 over 10 is 25 %, 13 over 10 is 30 %, 9.90 over 11 is
    // -10 %, 5 over 4 is 25 %. The eraser goes from 0 to 1, where a percentage would divide by
    // zero, and shows 0.00%. The leading blanks belong to the compared text.
    QStringList dif;
    for (int l = 0; l < 5; ++l)
        dif << Celula(Grade(), l, "PERDIF").data().toString();
    EXPECT_EQ(dif, (QStringList{"       25.00%", "       30.00%", "      -10.00%", "       25.00%", "       0.00%"}));
    EXPECT_EQ(Celula(Grade(), 2, "DESPRE").data().toString(), "Tabela atacado");
    EXPECT_EQ(Celula(Grade(), 0, "DESMOE").data().toString(), "Real");
    // In the review NEWPRE is the programmed price and PRECOV the current one, although the
    // programmed price is stored in TW_PRE under the name PRECOV. Both show a decimal comma and
    // four places.
    EXPECT_EQ(Celula(Grade(), 0, "NEWPRE").data().toString(), "12,5000");
    EXPECT_EQ(Celula(Grade(), 0, "PRECOV").data().toString(), "10,0000");
    // The column is looked up through a cell of the field, so moving columns in the grid does not
    // break the check.
    EXPECT_EQ(Grade()->Modelo()->headerData(Celula(Grade(), 0, "PERDIF").column(), Qt::Horizontal, Qt::DisplayRole).toString(),
              S("%\nDiferença"));

    // Makes the pencil the current row, which the labels below follow and which the later Space
    // marks.
    ClicaLinha(3);
    EXPECT_EQ(janela->lbDesMat->text(), "APL LAPIS");
    EXPECT_EQ(janela->lbEspMat->text(), "PRETO");
    EXPECT_EQ(janela->lbIteDiv->text(), "UNICA");
    EXPECT_FALSE(janela->lbTituloDiv->text().isEmpty());
    // Unmarked rows in grey, marked in black; only the mark cell has the window colour.
    EXPECT_EQ(Celula(Grade(), 3, "CODPRO").data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_NE(Celula(Grade(), 3, "CODPRO").data(Qt::BackgroundRole).value<QColor>(),
              Celula(Grade(), 3, "FLGAPL").data(Qt::BackgroundRole).value<QColor>());
    Tecla(Grade(), Qt::Key_Space);
    EXPECT_EQ(Celula(Grade(), 3, "CODPRO").data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    // An open review locks whatever could replace its rows or change them behind it.
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->btLimpar->isEnabled());
    EXPECT_FALSE(janela->btAplicaTodos->isEnabled());
    EXPECT_FALSE(janela->pnFiltros->isEnabled());
}

TEST_F(AplicaPrecos, OkAplicaOsMarcadosPelaChaveEExcluiOsApagados)
{
    PesquisaApl();
    janela->btMarcaTodos->click();
    EXPECT_EQ(dm->ContaMarcados(), 5);
    janela->btInverte->click();
    EXPECT_EQ(dm->ContaMarcados(), 0);
    // Marking and inverting must leave the first row current, as the next Space acts on it.
    EXPECT_EQ(Precos()->RecNo(), 1);
    // Space on the first row, a click on the second's box, Space on the third.
    Tecla(Grade(), Qt::Key_Space);
    // A click on the box marks by itself, without a Space afterwards.
    ClicaCelula(Grade(), Celula(Grade(), 1, "FLGAPL"));
    ClicaLinha(2);
    Tecla(Grade(), Qt::Key_Space);
    ClicaLinha(3);
    janela->btExclui->click();
    EXPECT_EQ(Coluna("REFPRO"), "APL-3 APL-3 APL-3 APL-2");
    // Deleting the unmarked pencil row leaves the three marks of the pen alone.
    EXPECT_EQ(dm->ContaMarcados(), 3);

    respostas = {idYes};
    Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(Mensagens(), S("Aplicação dos Preços: Confirma a aplicação dos novos preços selecionados?"));
    // The pencil's 5 is gone and the pen's three rows are applied; the unmarked eraser at 1 and
    // the notebook at 7, which was not in the review, stay pending.
    EXPECT_EQ(Programacao(), "1:F 4.4:T 7:F 9.9:T 12.5:T 13:T");
    // The two rows of one item and table applied in the review's order: the later one stands.
    EXPECT_EQ(PrecosAtuais(), "13 9.9 4 0");
    EXPECT_TRUE(Filtrando());
}

TEST_F(AplicaPrecos, OkSemMarcaOuComNaoAindaGravaAsExclusoes)
{
    struct Caso {
        const char* nome;
        bool marca;
        QString mensagem;
    };
    const QList<Caso> casos{
        {"nada marcado", false, S("Aviso: Nenhum registro foi selecionado para aplicar!")},
        {"marcado e nao", true, S("Aplicação dos Preços: Confirma a aplicação dos novos preços selecionados?")},
    };
    for (const Caso& c : casos) {
        // The first case uses what SetUp has already prepared; later ones rebuild the data and the
        // window, since the previous case deleted a row.
        if (&c != &casos.first()) {
            TearDown();
            SetUp();
        }
        PesquisaApl();
        if (c.marca)
            Tecla(Grade(), Qt::Key_Space);
        ClicaLinha(3);
        janela->btExclui->click();
        // Used by the case with a mark; with nothing marked a notice appears, which takes no
        // answer.
        respostas = {idNo};
        janela->btOk->click();
        EXPECT_EQ(Mensagens(), c.mensagem) << c.nome;
        // The pencil's 5 is missing in both cases: deletions are stored even when no mark is
        // applied.
        EXPECT_EQ(Programacao(), "1:F 4.4:T 7:F 9.9:F 12.5:F 13:F") << c.nome;
        EXPECT_EQ(PrecosAtuais(), "10 11 4 0") << c.nome;
        EXPECT_TRUE(Filtrando()) << c.nome;
    }
}

TEST_F(AplicaPrecos, FalhasDesfazemTudoEMantemARevisao)
{
    // A marked row the database refuses: nothing of the marking stands, the review stays.
    PesquisaApl();
    // Existing rows satisfy this check, as the one priced 5 is still pending, so it can be added;
    // marking that row as applied then fails. SetUp drops the constraint before the next test.
    Executa("ALTER TABLE TW_PRE ADD CONSTRAINT CK_TW_PRE_TESTE CHECK (FLGAPL = 'F' OR PRECOV <> 5)");
    janela->btMarcaTodos->click();
    respostas = {idYes};
    janela->btOk->click();
    // The confirmation and then the error. Fatal, because the next lines index the list.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1].titulo, "Erro");
    EXPECT_TRUE(mensagens[1].mensagem.startsWith(S("Falha na Gravação dos dados !\r\n"))) << mensagens[1].mensagem.toStdString();
    // The fixed opening takes 31 characters, so more than 40 means that a description of the
    // failure follows it.
    EXPECT_GT(mensagens[1].mensagem.size(), 40);
    // The pen's marks were acceptable on their own, yet they are rolled back together with the
    // refused pencil.
    EXPECT_EQ(Programacao(), "1:F 4.4:T 5:F 7:F 9.9:F 12.5:F 13:F");
    EXPECT_TRUE(janela->btOk->isEnabled());
    EXPECT_EQ(dm->ContaMarcados(), 5);

    // A row another user removed meanwhile: its deletion fails, the review stays.
    janela->btDesmarca->click();
    // Removes the eraser's row while the review still lists it as its fifth line.
    Executa("DELETE FROM TW_PRE WHERE PRECOV = 1");
    ClicaLinha(4);
    janela->btExclui->click();
    mensagens.clear();
    janela->btOk->click();
    // With the marks cleared there is no confirmation, just the notice, and then the stored
    // deletion finds its row gone.
    EXPECT_EQ(Mensagens(), S("Aviso: Nenhum registro foi selecionado para aplicar! | Erro: Falha na exclusão dos dados!"));
    EXPECT_TRUE(janela->btCancelar->isEnabled());
    // Applying everything is disabled during a review, so this one has to be left first.
    janela->btCancelar->click();

    // "Apli&car" refused by the database: every row as it was.
    mensagens.clear();
    respostas = {idYes};
    janela->btAplicaTodos->click();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[1].mensagem.startsWith(S("Falha ao aplicar os preços!\r\n")));
    // The constraint is still in place and the row priced 5 makes the whole operation fail; the
    // eraser's 1 is missing because it was deleted above.
    EXPECT_EQ(Programacao(), "4.4:T 5:F 7:F 9.9:F 12.5:F 13:F");
    EXPECT_EQ(PrecosAtuais(), "10 11 4 0");
}

// The marks are committed before the deletions are stored, each in its own transaction: a
// deletion that fails leaves the applied mark standing.
TEST_F(AplicaPrecos, FalhaNaExclusaoNaoDesfazAsMarcasGravadas)
{
    PesquisaApl();
    Tecla(Grade(), Qt::Key_Space);
    Executa("DELETE FROM TW_PRE WHERE PRECOV = 1");
    ClicaLinha(4);
    janela->btExclui->click();
    respostas = {idYes};
    janela->btOk->click();
    EXPECT_EQ(Mensagens(), S("Aplicação dos Preços: Confirma a aplicação dos novos preços selecionados? | "
                             "Erro: Falha na exclusão dos dados!"));
    // The pen's 12.5 keeps its mark although the deletion failed afterwards; 1 is absent because
    // it was removed directly in the database.
    EXPECT_EQ(Programacao(), "4.4:T 5:F 7:F 9.9:F 12.5:T 13:F");
    EXPECT_EQ(PrecosAtuais(), "12.5 11 4 0");
    EXPECT_TRUE(janela->btCancelar->isEnabled());
}

TEST_F(AplicaPrecos, AplicarELimparAgemSobreTodosOsUsuarios)
{
    respostas = {idNo};
    janela->btAplicaTodos->click();
    // Six of the seven rows are pending. The count includes the notebook, which a search would not
    // list.
    EXPECT_EQ(Mensagens(), S("Aplicação dos Preços: Deseja APLICAR toda a programação? \r\nTotal de registros: 6"));
    EXPECT_EQ(Programacao(), "1:F 4.4:T 5:F 7:F 9.9:F 12.5:F 13:F");

    respostas = {idYes};
    janela->btAplicaTodos->click();
    // The notebook's row has no price row: applied all the same, changing no price.
    EXPECT_EQ(Programacao(), "1:T 4.4:T 5:T 7:T 9.9:T 12.5:T 13:T");
    // The pen's table 1 ends at 13, the later of its two rows, and the pencil at 5: its older row
    // at 4.40 was already applied and does not act again.
    EXPECT_EQ(PrecosAtuais(), "13 9.9 5 1");

    mensagens.clear();
    respostas = {idNo};
    janela->btLimpar->click();
    EXPECT_EQ(Mensagens(), S("Aplicação dos Preços: Deseja EXCLUIR toda a programação ?"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TW_PRE").toInt(), 7);
    respostas = {idYes};
    janela->btLimpar->click();
    // Clearing removes applied rows as well as pending ones.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TW_PRE").toInt(), 0);
    EXPECT_FALSE(Conexao()->InTransaction());
}

TEST_F(AplicaPrecos, VerTodosSoConsulta)
{
    janela->ckVerTodos->click();
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), S("Aviso: A opção \"Ver Todos\" é somente para consulta.\r\n  Para poder aplicar desative esta opção."));
    // The pencil's applied row now appears beside its pending one; the notebook is still left out
    // for want of a current price.
    EXPECT_EQ(Coluna("REFPRO"), "APL-3 APL-3 APL-3 APL-1 APL-1 APL-2");
    // The single mark is that applied row: the mark column shows the stored state.
    EXPECT_EQ(dm->ContaMarcados(), 1);
    for (QWidget* w : std::initializer_list<QWidget*>{janela->btOk, janela->btMarcaTodos, janela->btInverte, janela->btDesmarca})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(janela->btCancelar->isEnabled());
    // Space, a click on a mark box and F12 must all have no effect here, so neither the count nor
    // the pending updates change.
    Tecla(Grade(), Qt::Key_Space);
    ClicaCelula(Grade(), Celula(Grade(), 1, "FLGAPL"));
    Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(dm->ContaMarcados(), 1);
    EXPECT_FALSE(Precos()->UpdatesPending());
    Tecla(janela, Qt::Key_Escape);
    EXPECT_TRUE(Filtrando());
    EXPECT_EQ(Programacao(), "1:F 4.4:T 5:F 7:F 9.9:F 12.5:F 13:F");
}

TEST_F(AplicaPrecos, FecharComAlteracoesPergunta)
{
    PesquisaApl();
    Tecla(Grade(), Qt::Key_Space);
    const QString pergunta = S("Aviso: Dados alterados. Salvar alterações antes de fechar?");
    respostas = {idCancel};
    janela->close();
    // Fatal because the next line goes through the pointer.
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(Mensagens(), pergunta);

    // Yes stores the review as "O&K" does, and the window goes.
    mensagens.clear();
    // The first Yes answers the close question, the second the confirmation that storing the marks
    // brings up.
    respostas = {idYes, idYes};
    janela->close();
    // Closing merely schedules the deletion; the pointer turns null when this event is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    EXPECT_EQ(Mensagens(), pergunta + S(" | Aplicação dos Preços: Confirma a aplicação dos novos preços selecionados?"));
    EXPECT_EQ(Programacao(), "1:F 4.4:T 5:F 7:F 9.9:F 12.5:T 13:F");
    EXPECT_FALSE(Precos()->Active());

    // No drops the review; the start-up module is left closed for the next window.
    janela = TfrmAplPre::Cria(nullptr, dm.get());
    Ativa(janela);
    PesquisaApl();
    Tecla(Grade(), Qt::Key_Space);
    mensagens.clear();
    respostas = {idNo};
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    EXPECT_EQ(Mensagens(), pergunta);
    EXPECT_EQ(Programacao(), "1:F 4.4:T 5:F 7:F 9.9:F 12.5:T 13:F");
    // The same module served two windows in turn, so a query left open would greet the next window
    // with an old review.
    EXPECT_FALSE(Precos()->Active());
}

// ---------------------------------------------------------------------------------------
// The started program

using ZVPrograma::Espera;

// Separate from the fixture above: here the program creates its own window and data module, and
// the rows are those of the demo data.
class AplicaPrecosNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(AplicaPrecosNoPrograma, AbrePeloMenuDepoisDoLogin)
{
    QStringList caixas;
    // Boxes are gathered in caixas and questions are answered Yes, which lets the final apply go
    // through.
    ASSERT_TRUE(IniciaPrograma(caixas, idYes, ZVPrograma::TTextoCaixa::TituloEMensagem));
    // The start-up objects, this window's data module among them, come before the login.
    ASSERT_NE(dmAplPre, nullptr);

    QAction* item = principal->ItemMenu(S("Produtos > Preços > Aplica"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* j = qobject_cast<TfrmAplPre*>(principal->LocalizaFormulario(QStringLiteral("frmAplPre")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The menu must hand the window the module created at start-up, not a second one.
    EXPECT_EQ(j->Dm(), dmAplPre);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The start-up module reads the demo's programmed prices through the live connection.
    j->ckVerTodos->click();
    j->btPesquisar->click();
    EXPECT_TRUE(dmAplPre->qrDin_Precos->Active()) << caixas.join(" | ").toStdString();
    EXPECT_GT(dmAplPre->qrDin_Precos->RecordCount(), 0);
    j->btCancelar->click();
    caixas.clear();
    j->btAplicaTodos->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].startsWith(S("Aplicação dos Preços: Deseja APLICAR toda a programação?"))) << caixas[0].toStdString();
    EXPECT_EQ(dmAplPre->Conexao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TW_PRE WHERE FLGAPL = 'F'")).toInt(), 0);
}

} // namespace
