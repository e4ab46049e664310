// "Consulta de Operações de Caixa" on the transactions of printer 921 of branch 002
// (db/demo/920): the filter refusals as a table; the window driven offscreen: each filter
// group (coupon and ECF right-aligned, trimmed transaction id), the operation names of the
// dictionary (empty when none), the lines with their credit and debit footers, cancel, and
// the window opened from the started program's menu.
#include "ZVCGrade.h"
#include "ZVDLCCPT.h"
#include "ZVFLCCPT.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace ZVControles;

// Checks the coupon search at two levels: the filter rules alone, then the window with its queries
// and grids. In the window a test ticks one filter group, fills its fields and searches; a search
// that finds rows opens QryCupom and locks the conditions until it is cancelled. QryLancamentos
// follows the current row of QryCupom, and the grid footers follow QryLancamentos. Each new search
// therefore has to start by cancelling the last one, which Marca does.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(RegrasOperacoesCaixa, RecusasDoFiltro)
{
    const QDate d{2026, 11, 10};
    const struct {
        // The table fills the filter by position: period flag with start and end, coupon flag with
        // its four fields, operation flag with its code, transaction flag with its id. A member
        // added or moved in TFiltroCupom shifts all of these rows.
        TFiltroCupom f;
        // The empty text stands for an accepted filter. Blank values such as " " for the operation
        // and "  " for the transaction count as not filled in.
        const char* recusa;
    } casos[] = {
        {{true, QDate(), d, false, {}, {}, {}, {}, false, {}, false, {}}, "Selecione a data inicial do campo período!"},
        {{true, d.addDays(1), d, false, {}, {}, {}, {}, false, {}, false, {}},
         "Data inicial do campo período não pode ser maior que a final!"},
        {{false, {}, {}, false, {}, {}, {}, {}, true, " ", false, {}}, "Selecione uma operação."},
        {{false, {}, {}, false, {}, {}, {}, {}, false, {}, true, "  "}, "Preencha o campo de identificação da transação."},
        {{}, "Deve-se utilizar ao menos um filtro para esta pesquisa"},
        // a ticked coupon group counts as a filter even with its fields empty
        {{false, {}, {}, true, {}, {}, {}, {}, false, {}, false, {}}, ""},
        {{true, d, d, false, {}, {}, {}, {}, false, {}, false, {}}, ""},
    };
    // Each case is copied because the check may change the filter it is given: it fills in a
    // missing end date, as the case after the loop shows.
    for (auto c : casos)
        EXPECT_EQ(ConfereFiltroCupom(c.f), QString::fromUtf8(c.recusa)) << c.recusa;
    TFiltroCupom semFim;
    semFim.porPeriodo = true;
    semFim.de = d;
    EXPECT_EQ(ConfereFiltroCupom(semFim), "");
    EXPECT_EQ(semFim.ate, QDate::currentDate()) << "an empty end date searches up to today";
}

namespace {

class JanelaOperacoesCaixa : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Collects each message as "title: text" and answers OK, so a refusal neither blocks the
        // run nor goes unnoticed.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        PermissoesSessao.fill(true);
        dm = std::make_unique<TdmAchaCupom>(nullptr, Conexao());
        janela = new TfrmAchaCupom(nullptr, dm.get());
        janela->resize(1100, 700);
        Ativa(janela);
    }
    void TearDown() override
    {
        // The window must be gone before its module is released. Closing, delivering the deferred
        // deletes and deleting through the QPointer cover both a window that deletes itself on
        // closing and one that does not.
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    // Gives one "id:operation name" text per transaction found, such as "920001:Venda", or
    // "920002:" when the operation has no name. Rows are read by index without moving the cursor,
    // so the current transaction and its lines stay as they were.
    QStringList Transacoes() const
    {
        QStringList r;
        TZQuery* q = dm->QryCupom;
        // The loop tests Active() first, so a closed query gives an empty list and is never asked
        // for its rows.
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            r << q->ValorLinha(l, q->IndiceCampo("TRN_ID")).toString() + ":" + q->ValorLinha(l, q->IndiceCampo("OPERACAO")).toString();
        return r;
    }
    void Marca(QCheckBox* marcado)
    {
        // After a search with results the conditions are disabled, so the search is cancelled
        // before the boxes are changed.
        if (janela->btCancelar->isEnabled())
            janela->btCancelar->click();
        // Ticks the wanted group and unticks the other three, so a filter left from an earlier
        // step cannot narrow the next search. The values typed in the fields are not cleared here.
        for (QCheckBox* ck : {janela->ckPeriodo, janela->ckCupom, janela->ckOperacao, janela->ckTransacao})
            ck->setChecked(ck == marcado);
        // Cleared last, so that whatever the cancel or the ticking may have shown is not counted
        // against the next search.
        mensagens.clear();
    }

    std::unique_ptr<TdmAchaCupom> dm;
    QPointer<TfrmAchaCupom> janela;
    QStringList mensagens;
};

TEST_F(JanelaOperacoesCaixa, FiltrosLinhasERodapes)
{
    EXPECT_FALSE(janela->edDe->isEnabled() || janela->edNumero->isEnabled());
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Deve-se utilizar ao menos um filtro para esta pesquisa"});

    // Coupon: number and ECF right-aligned on leaving.
    Marca(janela->ckCupom);
    EXPECT_TRUE(janela->edNumero->isEnabled() && !janela->edDe->isEnabled());
    Escolhe(janela->cbFilial, janela->cbFilial->findData("002"));
    DigitaESai(janela->edNumero, "123");
    // The number is padded on the left to six places, in the way the coupon is stored; "123" gets
    // three spaces. The ECF uses three places, so "921" stays as typed.
    EXPECT_EQ(janela->edNumero->text(), "   123");
    janela->edECF->setFocus();
    janela->edECF->setText("921");
    Sai(janela->edECF);
    janela->btPesquisar->click();
    EXPECT_EQ(Transacoes(), QStringList{"920001:Venda"});
    EXPECT_FALSE(janela->btPesquisar->isEnabled() || janela->gbCondicoes->isEnabled());
    EXPECT_TRUE(janela->btCancelar->isEnabled());
    // The lines and the footers of the credits and debits.
    TZQuery* l = dm->QryLancamentos;
    EXPECT_EQ(l->RecordCount(), 3);
    // Credits and debits both add up to 150,00 over the three lines of the current transaction.
    EXPECT_EQ(janela->gd_Lancamentos->TextoRodape("VLRCRE"), "150,00");
    EXPECT_EQ(janela->gd_Lancamentos->TextoRodape("VLRDEB"), "150,00");
    EXPECT_EQ(l->FieldByName("APEUSU").AsString(), "CAIXA");
    // The lines' "Operação" column shows the operation's code.
    QAbstractItemModel* modelo = janela->gd_Lancamentos->model();
    // The column is found by its caption, since its position in the grid is not fixed by this
    // test. The -1 remains when no header matches, and the assertion stops the test before index()
    // is called with it.
    int operacao = -1;
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (modelo->headerData(c, Qt::Horizontal).toString() == "Operação")
            operacao = c;
    ASSERT_GE(operacao, 0);
    QStringList codigos;
    for (int r = 0; r < modelo->rowCount(); ++r)
        codigos << modelo->index(r, operacao).data().toString();
    EXPECT_EQ(codigos, (QStringList{"VEN", "DIN", "CAR"}));

    // A short ECF is padded with spaces: "  1" finds nothing of 921.
    Marca(janela->ckCupom);
    // The coupon number typed for the first search is still in its field and would narrow this
    // one, so it is emptied. The branch is left at 002.
    janela->edNumero->clear();
    janela->edECF->setFocus();
    janela->edECF->setText("1");
    Sai(janela->edECF);
    EXPECT_EQ(janela->edECF->text(), "  1");
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhum registro satisfaz a condição"});
    // A search without results does not lock the window, so the conditions can be corrected
    // without cancelling first.
    EXPECT_TRUE(janela->btPesquisar->isEnabled() && janela->gbCondicoes->isEnabled());
    // A printer stored as "  1" is found by the padded number.
    Conexao()->ExecSQL("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, CODSER, CUPFIS, TIPOPE, VLROPE) VALUES "
                       "('002', '  1', 920050, TIMESTAMP '2026-11-09 12:00:00', 'E1', '   900', 'VEN', 9.00)");
    Marca(janela->ckCupom);
    janela->edECF->setFocus();
    janela->edECF->setText("1");
    Sai(janela->edECF);
    janela->btPesquisar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Transacoes(), QStringList{"920050:Venda"});

    // Period, operation and trimmed transaction id; a type the dictionary lacks has no name.
    const struct {
        QCheckBox* grupo;
        // Runs after the group has been ticked, because the fields of an unticked group are
        // disabled.
        std::function<void()> preenche;
        // An empty list does not mean that nothing is found: it marks the operation case, whose
        // result also holds sales of other branches and is checked by content instead.
        QStringList transacoes;
    } casos[] = {
        {janela->ckPeriodo,
         [this] {
             janela->edDe->setDate(QDate(2026, 11, 10));
             janela->edAte->setDate(QDate(2026, 11, 10));
         },
         {"920001:Venda", "920002:"}},
        {janela->ckOperacao, [this] { Escolhe(janela->cbOperacao, janela->cbOperacao->findData("VEN")); }, {}},
        {janela->ckTransacao, [this] { Substitui(janela->edTransacao, " 920002 "); }, {"920002:"}},
    };
    for (const auto& c : casos) {
        Marca(c.grupo);
        c.preenche();
        janela->btPesquisar->click();
        if (c.transacoes.isEmpty()) {
            // the demo's sales of branch 001 are 'VEN' too: only 920001 is of branch 002
            EXPECT_TRUE(Transacoes().contains("920001:Venda"));
            EXPECT_FALSE(Transacoes().contains("920002:"));
        } else {
            EXPECT_EQ(Transacoes(), c.transacoes);
        }
    }
    EXPECT_EQ(janela->cbOperacao->itemText(0), "Abertura de Caixa") << "ordered by name";

    // Moving to another transaction shows its lines and their sums.
    Marca(janela->ckPeriodo);
    janela->edDe->setDate(QDate(2026, 11, 10));
    janela->edAte->setDate(QDate(2026, 11, 10));
    janela->btPesquisar->click();
    // The Down key below only reaches 920002 if it is the second row. value(1) gives an empty text
    // when there are fewer rows, so this fails cleanly instead of reading past the list.
    ASSERT_EQ(Transacoes().value(1), "920002:");
    janela->gd_Cupom->setFocus();
    Tecla(janela->gd_Cupom, Qt::Key_Down);
    EXPECT_EQ(dm->QryCupom->FieldByName("TRN_ID").AsString(), "920002");
    // Moving the cursor reloads the lines: two of them now, and footers of 5,00 in place of the
    // 150,00 of the first transaction.
    EXPECT_EQ(l->RecordCount(), 2);
    EXPECT_EQ(janela->gd_Lancamentos->TextoRodape("VLRCRE"), "5,00");
    EXPECT_EQ(janela->gd_Lancamentos->TextoRodape("VLRDEB"), "5,00");

    // An empty end date searches up to today.
    Marca(janela->ckPeriodo);
    janela->edDe->setDate(QDate(2026, 11, 1));
    // The date field cannot be blank, so its minimum date stands for an empty end. The search
    // replaces it with the current day and shows that in the field.
    janela->edAte->setDate(janela->edAte->minimumDate());
    janela->btPesquisar->click();
    EXPECT_EQ(janela->edAte->date(), QDate::currentDate());
    EXPECT_TRUE(Transacoes().contains("920002:"));
    // Escape in the grid does the work of the cancel button: the search is closed.
    Tecla(janela->gd_Cupom, Qt::Key_Escape);
    EXPECT_FALSE(dm->QryCupom->Active());
}

// Uses the started program's global module and main window, so it covers the wiring that the tests
// above replace with their own objects.
class OperacoesCaixaNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

TEST_F(OperacoesCaixaNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmAchaCupom, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Tesouraria > Caixa > Consulta de Operações de Caixa"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmAchaCupom*>(principal->LocalizaFormulario(QStringLiteral("frmAchaCupom")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmAchaCupom);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    j->ckTransacao->setChecked(true);
    j->edTransacao->setText("920001");
    j->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    // The cancel button is enabled only by a search that found rows, so this proves that the
    // window opened from the menu reaches the data.
    EXPECT_TRUE(j->btCancelar->isEnabled());
}
