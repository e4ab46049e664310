// The scheduling and authorisation windows as finance uses them in the started program:
// opened from the "A Pagar" menu, a search by supplier and situation, an amount typed in the
// grid, the situation applied to every row, OK, and the installments read back.
#include "ZVCGrade.h"
#include "ZVDAUCTP.h"
#include "ZVDPRCTP.h"
#include "ZVDAJCTP.h"
#include "ZVDRECTP.h"
#include "ZVFAJCTP.h"
#include "ZVFAUCTP.h"
#include "ZVFParcela.h"
#include "ZVFRECTP.h"
#include "ZVFVisLctos.h"
#include "ZVFPRCTP.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

// Each case starts the program, inserts its rows through ConexaoPadrao, opens a window from the
// menu and works its controls. What happened is checked twice: in the window's dataset and footers
// before OK, and in ZV_PAG through Valor afterwards. Messages shown on the way are collected in
// caixas, which is cleared before a step whose messages matter, so an empty list means the step
// went through quietly. The grid cases load Grade, which deletes and reinserts its installments,
// so they start from known rows even when an earlier case has changed them.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }
Currency C(const char* t) { return Currency::DoTexto(N(t)); }

// ON CONFLICT DO NOTHING lets more than one case run this on the same database. Rows already there
// keep the state an earlier case left them in, so a case that needs fresh installments must insert
// its own.
const char* const Fornecedor = R"SQL(
INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (1, TIMESTAMP '2001-01-01', 1) ON CONFLICT DO NOTHING;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE) VALUES
 ('001', '  9124', 'FORNECEDOR DA JANELA', 'JANELA', TIMESTAMP '2024-01-01') ON CONFLICT DO NOTHING;
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    912401', '001', '  9124', '1', '  1', '   912401', TIMESTAMP '2026-11-01', 300, 1, 'A')
 ON CONFLICT DO NOTHING;
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF) VALUES
 ('001', '    912401', ' 1', ' 0', TIMESTAMP '2027-01-10', 100, '1', TIMESTAMP '2027-01-10', 100, 0),
 ('001', '    912401', ' 2', ' 0', TIMESTAMP '2027-02-10', 200, '1', TIMESTAMP '2027-02-10', 200, 0)
 ON CONFLICT DO NOTHING;
)SQL";

// The placeholders are filled by number, not by position in the text, so %4 may come before %2.
// The keys need their leading blanks, as in the defaults.
QVariant Valor(const char* coluna, const char* numpar, const char* subpar = " 0", const char* sequen = "    912401")
{
    return ConexaoPadrao()->ExecSQLScalar(
        N("SELECT %1 FROM ZV_PAG WHERE SEQUEN = '%4' AND NUMPAR = '%2' AND SUBPAR = '%3'")
            .arg(N(coluna), N(numpar), N(subpar), N(sequen)));
}

// Note 912402 with two open installments, to adjust and to re-instal.
const char* const Documento = R"SQL(
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    912402', '001', '  9124', '1', '  1', '   912402', TIMESTAMP '2026-11-01', 500, 1, 'A');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, FILUSU, CODUSU) VALUES
 ('001', '    912402', ' 1', ' 0', TIMESTAMP '2099-01-10', 200, 'A', '001', '  1'),
 ('001', '    912402', ' 2', ' 0', TIMESTAMP '2099-02-10', 300, 'A', '001', '  1');
)SQL";

// A text typed into a cell of the grid and taken in as leaving the cell does.
void DigitaNaCelula(TZGrade* g, int linha, const char* campo, const char* texto)
{
    // The cell's own editor is opened, so the text passes through the grid as typed input would,
    // instead of being set in the dataset.
    auto* e = qobject_cast<QLineEdit*>(ZVControles::EditaCelula(g, linha, N(campo)));
    // A failed ASSERT here leaves just this helper. The calling case goes on with its next line,
    // already marked as failed.
    ASSERT_NE(e, nullptr) << campo;
    e->selectAll();
    e->setText(N(texto));
    // setText resets the modified flag of a QLineEdit, so it is set by hand to make the text count
    // as typed.
    e->setModified(true);
    ZVControles::ConfirmaCelula(g, e);
}

// An item of a cell's pick list chosen and taken in.
void EscolheNaCelula(TZGrade* g, int linha, const char* campo, const char* item)
{
    auto* c = qobject_cast<QComboBox*>(ZVControles::EditaCelula(g, linha, N(campo)));
    ASSERT_NE(c, nullptr) << campo;
    // Checked first because a missing item gives -1, and setting that index would clear the choice
    // instead of failing.
    ASSERT_GE(c->findText(N(item)), 0) << item;
    c->setCurrentIndex(c->findText(N(item)));
    ZVControles::ConfirmaCelula(g, c);
}

// The supplier and "Programadas (Pag)" from 01/01/2000 on the panel, then Pesquisar.
void PesquisaProgramadas(TfrmProgramacao* j, const char* fornecedor = "9124")
{
    // A click toggles the box, so this expects a window where it is still unticked. Calling the
    // helper twice on one window would untick it.
    j->CheckBoxPar->click();
    j->edParFil->setCurrentIndex(j->edParFil->findData(N("001")));
    // An empty code leaves the field untouched while the supplier box stays ticked.
    if (*fornecedor)
        ZVControles::DigitaESai(j->ComboDlgPar, N(fornecedor));
    // Counted from the end because the windows have different numbers of rows: 2 rows give index 0
    // in the scheduling window, 3 rows give index 1 in the authorisation window.
    const int linha = j->FiltroData->Linhas() - 2; // "Programadas (Pag)"
    j->FiltroData->Inferior(linha)->SetChecked(true);
    j->FiltroData->Inferior(linha)->DefineData(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    j->btPesquisar->click();
}

class ProgramacaoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

// Follows the same two installments through both windows: scheduled with a partial amount and
// saved, then moved to situation 2 by the authorisation window and saved again.
TEST_F(ProgramacaoNoPrograma, ProgramarEAutorizarPeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ASSERT_NE(dmProgramacao, nullptr) << "made at start-up";
    ASSERT_NE(dmAutorizacao, nullptr) << "made at start-up";
    // Inserted after the start, since the rows go in through the connection of the running
    // program.
    ConexaoPadrao()->ExecSQL(N(Fornecedor));

    principal->ItemMenu(QStringLiteral("A Pagar > Programar"))->trigger();
    ZVPrograma::Espera(50);
    // The window is looked up by its object name. The cast gives null both when it did not open
    // and when another type answers, and the messages collected so far are then printed.
    auto* j = qobject_cast<TfrmProgramacao*>(principal->LocalizaFormulario(QStringLiteral("frmProgramacao")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->windowTitle(), N("Programação de Pagamentos"));
    EXPECT_EQ(j->btZoom->toolTip(), N("Ativa exibição detalhada"));
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_EQ(j->FiltroData->Linhas(), 2);

    j->btPesquisar->click();
    // Searching with no situation ticked is refused with a message. The list is cleared afterwards
    // so that the later checks for no messages hold.
    EXPECT_EQ(caixas.value(0), N("Escolha pelo menos uma situação!"));
    caixas.clear();
    PesquisaProgramadas(j);
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TZQuery* q = j->Dm()->qrDin_Contas;
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(j->grdItens->TextoRodape(N("VLRPGT")), N("300,0000"));

    // 60 of installment 1 typed in "Valor~Autorizado": 40 stays open until its due date.
    ASSERT_TRUE(q->Locate(N("NUMPAR"), N(" 1")));
    // RecNo counts from 1 and grid rows from 0, hence the - 1.
    DigitaNaCelula(j->grdItens, q->RecNo() - 1, "VLRPGT", "60,0000");
    // What is left open is 100 - 60 = 40, and a remainder above zero also turns PARCIAL on.
    EXPECT_EQ(q->FieldByName(N("VLRDIF")).AsCurrency(), C("40"));
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("T"));
    // The footer adds the amounts as they now stand: 60 + 200 = 260.
    EXPECT_EQ(j->grdItens->TextoRodape(N("VLRPGT")), N("260,0000"));
    j->btOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    // A successful OK takes the window back to its search state, which the Esc below relies on.
    EXPECT_TRUE(j->btPesquisar->isEnabled());
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPGT", " 1").toString()), C("60"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRDIF", " 1").toString()), C("40"));
    // No next date was typed, so the remainder of 40 takes the installment's own due date.
    EXPECT_EQ(Valor("DATPRX", " 1").toDateTime().date(), QDate(2027, 1, 10));
    // Installment 2 was not edited, yet saving fills in its FILPRO and CODPRO too.
    EXPECT_EQ(Valor("FILPRO", " 2").toString(), N("001"));
    EXPECT_FALSE(Valor("CODPRO", " 2").toString().trimmed().isEmpty());
    // A QPointer turns null when the object is destroyed, so the check after Esc proves that the
    // window was deleted and not merely hidden.
    QPointer<TfrmProgramacao> janela(j);
    ZVControles::Tecla(j->CheckBoxPar, Qt::Key_Escape); // Esc in the search state closes
    ZVPrograma::Espera(50);
    EXPECT_TRUE(janela.isNull());

    principal->ItemMenu(QStringLiteral("A Pagar > Autorizar"))->trigger();
    ZVPrograma::Espera(50);
    auto* a = qobject_cast<TfrmAutorizacao*>(principal->LocalizaFormulario(QStringLiteral("frmAutorizacao")));
    ASSERT_NE(a, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(a->windowTitle(), N("Autorização de Pagamentos"));
    EXPECT_EQ(a->btZoom->toolTip(), N("Ativa exibição detalhada"));
    EXPECT_EQ(a->FiltroData->Linhas(), 3);
    // This button does not exist in the authorisation window, so code shared by the two windows
    // must test the pointer before using it.
    EXPECT_EQ(a->bt_MarcTodos, nullptr);
    PesquisaProgramadas(a);
    ASSERT_TRUE(a->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    a->DBFLGESTTODOS->setCurrentIndex(a->DBFLGESTTODOS->findData(N("2")));
    // Applies the situation chosen above to the whole result, which is why both installments are
    // checked after the save.
    a->sbAplica->click();
    // Closing with changes only offers to abandon them; No keeps the window.
    caixas.clear();
    QPointer<TfrmAutorizacao> aut(a);
    int resposta = idNo;
    // Replaces the handler set at the start, which answered Yes, so that the question on closing
    // gets No.
    DefineRespostaMensagens([&](const TMensagemMostrada& m) {
        caixas << m.mensagem;
        return resposta;
    });
    a->close();
    ZVPrograma::Espera(20);
    ASSERT_FALSE(aut.isNull());
    EXPECT_EQ(caixas.value(0), N("Deseja abandonar as alterações?"));
    caixas.clear();
    // The edits survived the refused close, so OK still has them to save.
    a->btOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    for (const char* p : {" 1", " 2"}) {
        EXPECT_EQ(Valor("FLGEST", p).toString(), N("2")) << p;
        EXPECT_EQ(Valor("FILAUT", p).toString(), N("001")) << p;
    }
    ZVControles::Tecla(a->CheckBoxPar, Qt::Key_Escape);
    ZVPrograma::Espera(50);
    EXPECT_TRUE(aut.isNull());
}

// Chains two windows on one document: the adjustment replaces installment 1 by 1/1, and the
// re-instalment then has to pick up that new row instead of the cancelled one.
TEST_F(ProgramacaoNoPrograma, AjustarEReparcelarPeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ASSERT_NE(dmAjuste, nullptr) << "made at start-up";
    ASSERT_NE(dmReCtp, nullptr) << "made at start-up";
    ConexaoPadrao()->ExecSQL(N(Fornecedor));
    ConexaoPadrao()->ExecSQL(N(Documento));

    principal->ItemMenu(QStringLiteral("A Pagar > Ajustar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmAjuste*>(principal->LocalizaFormulario(QStringLiteral("frmAjuste")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->windowTitle(), N("Ajuste de Contas a Pagar"));
    EXPECT_EQ(j->btZoom->toolTip(), N("Ativa exibição detalhada"));
    j->CheckBoxPar->click();
    j->edParFil->setCurrentIndex(j->edParFil->findData(N("001")));
    ZVControles::DigitaESai(j->ComboDlgPar, QStringLiteral("9124"));
    j->btPesquisar->click();
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TZQuery* q = j->Dm()->qrDin_Contas;
    ASSERT_EQ(q->RecordCount(), 2); // the open ones of note 912402
    // The button just tells the user which menu option to use. The result stays loaded and can
    // still be edited.
    j->btSubDividir->click();
    EXPECT_EQ(caixas.value(0), N("Para dividir parcelas utilize a opção: \nPrincipal >> A Pagar >> Reparcelamento."));
    caixas.clear();
    ASSERT_TRUE(q->Locate(N("NUMPAR"), N(" 1")));
    DigitaNaCelula(j->grdItens, q->RecNo() - 1, "VLRPAR", "250,0000");
    // 250 + 300 = 550, the amount the re-instalment window must show further down.
    EXPECT_EQ(j->Dm()->TotalParcelas, C("550"));
    j->btOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("FLGEST", " 1", " 0", "    912402").toString(), N("C"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRDIF", " 1", " 0", "    912402").toString()), C("50"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 1", " 1", "    912402").toString()), C("250"));
    QPointer<TfrmAjuste> ajuste(j);
    ZVControles::Tecla(j->CheckBoxPar, Qt::Key_Escape);
    ZVPrograma::Espera(50);
    EXPECT_TRUE(ajuste.isNull());

    principal->ItemMenu(QStringLiteral("A Pagar > Reparcelamento"))->trigger();
    ZVPrograma::Espera(50);
    auto* r = qobject_cast<TfrmReCtp*>(principal->LocalizaFormulario(QStringLiteral("frmReCtp")));
    ASSERT_NE(r, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(r->windowTitle(), N("Reparcelamento de Conta a Pagar"));
    // Saving stays disabled until a document has been loaded.
    EXPECT_FALSE(r->bt_Salvar->isEnabled());
    r->cb_Filcli->setCurrentIndex(r->cb_Filcli->findData(N("001")));
    ZVControles::DigitaESai(r->ed_Codcli, QStringLiteral("9124"));
    ZVControles::DigitaESai(r->ed_Codser, QStringLiteral("1"));
    ZVControles::DigitaESai(r->ed_Subser, QStringLiteral("1"));
    // The number is typed last, once the other header fields are filled. Leaving it completes the
    // key, and the document is loaded.
    ZVControles::DigitaESai(r->ed_Numdoc, QStringLiteral("912402"));
    ASSERT_TRUE(r->bt_Salvar->isEnabled()) << caixas.join(" | ").toStdString();
    // Installment 1 was replaced by its sub-installment 1; 2 and 1/1 are selected.
    EXPECT_EQ(r->lbVLRLIQ->text(), N("550,00"));
    // The instalment dialog made at start-up answers, limited to the free numbers.
    bool feitoNoInicio = false;
    // The dialog is searched for among the top-level widgets before the button is clicked, so
    // finding it shows that it already existed.
    for (QWidget* w : QApplication::topLevelWidgets())
        feitoNoInicio = feitoNoInicio || w->objectName() == QLatin1String("frmParcela");
    EXPECT_TRUE(feitoNoInicio);
    // Stands in for the person at the dialog. It has to be set before the click on bt_GerPar,
    // since the dialog is answered during that click.
    DefineAcaoParcelamento([](TfrmParcela& d) {
        // Installment numbers have two characters, so 99 is the highest. Numbers 1 and 2 are
        // taken, which leaves 99 - 2 = 97.
        EXPECT_EQ(d.QTDPAR->maximum(), 97);
        EXPECT_EQ(d.VLRTOT->text(), N("550,00"));
        d.DATPAR->setDate(QDate(2099, 3, 10));
        d.QTDPAR->setValue(2);
        d.INTDIA->setValue(30); // the caller gives none; checked even under Dia Fixo
        d.ck_datfix->setChecked(true);
        d.btOk->click();
    });
    r->bt_GerPar->click();
    // Removed at once so that a later dialog is not answered by this action.
    DefineAcaoParcelamento(nullptr);
    EXPECT_EQ(r->lbVLRREP->text(), N("550,00"));
    // The new installments add up to what they replace, 275 + 275 = 550, so nothing is left over.
    EXPECT_EQ(r->lbVLRDIF->text(), N("0,00"));
    r->bt_Salvar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_FALSE(r->bt_Salvar->isEnabled());
    EXPECT_EQ(Valor("FLGEST", " 2", " 0", "    912402").toString(), N("C"));
    // The replaced rows carry the renegotiation number in RENEGO and the new ones carry the same
    // number in RENORI, which ties the two sets together.
    EXPECT_EQ(Valor("RENEGO", " 2", " 0", "    912402").toString(), N("1"));
    EXPECT_EQ(Valor("RENEGO", " 1", " 1", "    912402").toString(), N("1"));
    EXPECT_EQ(Valor("RENORI", " 3", " 0", "    912402").toString(), N("1"));
    // 550 split in two gives 275. The new rows are numbered 3 and 4, after the highest number in
    // use.
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 4", " 0", "    912402").toString()), C("275"));
    QPointer<TfrmReCtp> reparc(r);
    ZVControles::Tecla(r->cb_Filcli, Qt::Key_Escape);
    ZVPrograma::Espera(50);
    EXPECT_TRUE(reparc.isNull());
}

// Edited through the grids as a person types: supplier 9125 with three programmed
// installments of note 912501, supplier 9126 with two open ones of note 912601 to adjust,
// supplier 9127 with note 912701 (1 paid, 2 and 3 open) to re-instal.
const char* const Grade = R"SQL(
INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (1, TIMESTAMP '2001-01-01', 1) ON CONFLICT DO NOTHING;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE) VALUES
 ('001', '  9125', 'FORNECEDOR DA GRADE', 'GRADE', TIMESTAMP '2024-01-01'),
 ('001', '  9126', 'FORNECEDOR AJUSTADO NA GRADE', 'AJUSTE', TIMESTAMP '2024-01-01'),
 ('001', '  9127', 'FORNECEDOR REPARCELADO NA GRADE', 'REPARC', TIMESTAMP '2024-01-01') ON CONFLICT DO NOTHING;
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    912501', '001', '  9125', '1', '  1', '   912501', TIMESTAMP '2026-11-01', 450, 1, 'A'),
 ('001', '    912601', '001', '  9126', '1', '  1', '   912601', TIMESTAMP '2026-11-01', 500, 1, 'A'),
 ('001', '    912701', '001', '  9127', '1', '  1', '   912701', TIMESTAMP '2026-11-01', 1500, 1, 'A')
 ON CONFLICT DO NOTHING;
DELETE FROM ZV_PAG WHERE SEQUEN IN ('    912501', '    912601', '    912701');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILUSU, CODUSU) VALUES
 ('001', '    912501', ' 1', ' 0', TIMESTAMP '2027-01-10', 100, '1', TIMESTAMP '2027-01-10', 100, 0, '001', '  1'),
 ('001', '    912501', ' 2', ' 0', TIMESTAMP '2027-02-10', 200, '1', TIMESTAMP '2027-02-10', 200, 0, '001', '  1'),
 ('001', '    912501', ' 3', ' 0', TIMESTAMP '2027-03-10', 150, '1', TIMESTAMP '2027-03-10', 150, 0, '001', '  1'),
 ('001', '    912601', ' 1', ' 0', TIMESTAMP '2099-01-10', 200, 'A', NULL, 0, 0, '001', '  1'),
 ('001', '    912601', ' 2', ' 0', TIMESTAMP '2099-02-10', 300, 'A', NULL, 0, 0, '001', '  1'),
 ('001', '    912701', ' 1', ' 0', TIMESTAMP '2026-12-01', 500, 'P', TIMESTAMP '2026-12-01', 500, 0, '001', '  1'),
 ('001', '    912701', ' 2', ' 0', TIMESTAMP '2027-01-01', 400, 'A', NULL, 0, 0, '001', '  1'),
 ('001', '    912701', ' 3', ' 0', TIMESTAMP '2027-02-01', 600, 'A', NULL, 0, 0, '001', '  1');
)SQL";

// The grid row of an installment of the result (the dataset's cursor left on it).
int Linha(TZQuery* q, const char* sequen, const char* numpar)
{
    // Stops with the cursor on the row it found, so a caller can check the dataset's fields right
    // after editing that grid row.
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(N("SEQUEN")).AsString() == N(sequen) && q->FieldByName(N("NUMPAR")).AsString() == N(numpar))
            return q->RecNo() - 1;
    // Marks the case as failed without stopping it. The 0 returned is then just a valid-looking
    // row, not the one asked for.
    ADD_FAILURE() << sequen << "/" << numpar;
    return 0;
}

// A tick cell clicked on its box.
void ClicaMarca(TZGrade* g, int linha, const char* campo)
{
    ZVControles::ClicaCelula(g, ZVControles::Celula(g, linha, N(campo)));
}

// Gives the three installments a different fate each: 1 is reopened, 2 is paid in part, and 3 is
// refused as partial and later authorised in part in the other window.
TEST_F(ProgramacaoNoPrograma, ProgramacaoEAutorizacaoEditadasPelaGrade)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(Grade));
    principal->ItemMenu(QStringLiteral("A Pagar > Programar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmProgramacao*>(principal->LocalizaFormulario(QStringLiteral("frmProgramacao")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    PesquisaProgramadas(j, "9125");
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TZQuery* q = j->Dm()->qrDin_Contas;
    ASSERT_EQ(q->RecordCount(), 3);
    const char* nota = "    912501";

    // Installment 1 reopened from the situation list of its own cell.
    EscolheNaCelula(j->grdItens, Linha(q, nota, " 1"), "FLGEST", "Em aberto");
    EXPECT_EQ(q->FieldByName(N("FLGEST")).AsString(), N("A"));
    EXPECT_TRUE(q->FieldByName(N("VLRPGT")).ReadOnly) << "an open row takes no amount";
    // 60 of installment 2 typed: 140 stays open until its due date, the footer follows.
    DigitaNaCelula(j->grdItens, Linha(q, nota, " 2"), "VLRPGT", "60,0000");
    // 200 - 60 = 140 stays open.
    EXPECT_EQ(q->FieldByName(N("VLRDIF")).AsCurrency(), C("140"));
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("T"));
    EXPECT_EQ(q->FieldByName(N("DATPRX")).AsDateTime().date(), QDate(2027, 2, 10));
    // The reopened installment 1 still counts with its 100: 100 + 60 + 150 = 310.
    EXPECT_EQ(j->grdItens->TextoRodape(N("VLRPGT")), N("310,0000"));
    // "Parcial" ticked on installment 3, which leaves nothing open: refused, the box stays off.
    caixas.clear();
    ClicaMarca(j->grdItens, Linha(q, nota, " 3"), "PARCIAL");
    EXPECT_EQ(caixas, QStringList{N("Saldo precisa ser maior que zero!")});
    // The field is checked as well as the message, because the tick must be taken back in the data
    // too.
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("F"));
    caixas.clear();
    j->btOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("FLGEST", " 1", " 0", nota).toString(), N("A"));
    // A partial amount does not change the situation: the row stays at 1 with the remainder in
    // VLRDIF.
    EXPECT_EQ(Valor("FLGEST", " 2", " 0", nota).toString(), N("1"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPGT", " 2", " 0", nota).toString()), C("60"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRDIF", " 2", " 0", nota).toString()), C("140"));
    EXPECT_EQ(Valor("DATPRX", " 2", " 0", nota).toDateTime().date(), QDate(2027, 2, 10));
    // Installment 3 has no remainder, so it gets no next date.
    EXPECT_TRUE(Valor("DATPRX", " 3", " 0", nota).isNull());
    j->close();
    ZVPrograma::Espera(20);

    // The authorisation: the supplier box checked with the code left blank leaves the
    // supplier out without asking; installment 3 authorised from its cell, its amounts
    // shown with four places.
    principal->ItemMenu(QStringLiteral("A Pagar > Autorizar"))->trigger();
    ZVPrograma::Espera(50);
    auto* a = qobject_cast<TfrmAutorizacao*>(principal->LocalizaFormulario(QStringLiteral("frmAutorizacao")));
    ASSERT_NE(a, nullptr) << caixas.join(" | ").toStdString();
    caixas.clear();
    // With no supplier to narrow the search, rows of other notes may be listed too, so the
    // installment is looked up by SEQUEN and NUMPAR together.
    PesquisaProgramadas(a, "");
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    ASSERT_TRUE(a->btOK->isEnabled());
    // Points the variable at this window's dataset, since the one used so far belonged to the
    // window closed above.
    q = a->Dm()->qrDin_Contas;
    // The row is kept for the two edits below, which works because changing the situation or the
    // amount does not move the row in the grid.
    const int tres = Linha(q, nota, " 3");
    EXPECT_EQ(ZVControles::Celula(a->grdItens, tres, N("VLRCOR")).data().toString(), N("150,0000"));
    EscolheNaCelula(a->grdItens, tres, "FLGEST", "Autorizadas");
    DigitaNaCelula(a->grdItens, tres, "VLRPGT", "100,0000");
    // 150 - 100 = 50 stays open, by the same rule as in the scheduling window.
    EXPECT_EQ(q->FieldByName(N("VLRDIF")).AsCurrency(), C("50"));
    caixas.clear();
    a->btOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("FLGEST", " 3", " 0", nota).toString(), N("2"));
    EXPECT_EQ(Valor("FILAUT", " 3", " 0", nota).toString(), N("001"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRDIF", " 3", " 0", nota).toString()), C("50"));
    a->close();
}

// Tries the refused values first and the accepted ones after on the same row, so the save also
// shows that a refusal leaves nothing behind.
TEST_F(ProgramacaoNoPrograma, AjusteEditadoPelaGrade)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(Grade));
    QStringList financeiro;
    // Takes the place of the financial view and notes just the origin and the SEQUEN it was asked
    // for, so no further window opens.
    DefineVisualizacaoFinanceiro([&](const QString& origem, const QString&, const QString& sequen, const QString&,
                                     const QString&) { financeiro << origem + N("/") + sequen; });
    principal->ItemMenu(QStringLiteral("A Pagar > Ajustar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmAjuste*>(principal->LocalizaFormulario(QStringLiteral("frmAjuste")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    j->CheckBoxPar->click();
    j->edParFil->setCurrentIndex(j->edParFil->findData(N("001")));
    ZVControles::DigitaESai(j->ComboDlgPar, QStringLiteral("9126"));
    j->btPesquisar->click();
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TZQuery* q = j->Dm()->qrDin_Contas;
    ASSERT_EQ(q->RecordCount(), 2);
    const char* nota = "    912601";
    j->btFinanceiro->click();
    // The key arrives with its leading blanks, giving "COM/" followed by the ten-character SEQUEN.
    EXPECT_EQ(financeiro, QStringList{N("COM/") + N(nota)});
    // Removed because the handler refers to a variable local to this case.
    DefineVisualizacaoFinanceiro(nullptr);

    // Refused cells: the message, and the value the cell had comes back.
    const struct {
        const char* campo;
        const char* texto;
        const char* mensagem;
    } recusas[] = {
        {"VLRPAR", "0,0000", "O valor da parcela precisa ser maior que zero!"},
        {"VLRPAR", "-5,0000", "O valor da parcela precisa ser maior que zero!"},
        {"DATVEN", "", "A data de vencimento precisa ser informada!"},
    };
    for (const auto& r : recusas) {
        caixas.clear();
        // The row is located again on every round, which also puts the cursor back on installment
        // 1 for the field checks below.
        DigitaNaCelula(j->grdItens, Linha(q, nota, " 1"), r.campo, r.texto);
        // The whole list is compared, so a refusal that showed its message twice would fail here.
        EXPECT_EQ(caixas, QStringList{N(r.mensagem)}) << r.campo << " " << r.texto;
        // Value and due date are both checked whichever was typed, so a refusal that upset the
        // other field would show up.
        EXPECT_EQ(q->FieldByName(N("VLRPAR")).AsCurrency(), C("200")) << r.campo << " " << r.texto;
        EXPECT_EQ(q->FieldByName(N("DATVEN")).AsDateTime().date(), QDate(2099, 1, 10)) << r.campo << " " << r.texto;
    }
    caixas.clear();
    DigitaNaCelula(j->grdItens, Linha(q, nota, " 1"), "VLRPAR", "250,0000");
    EXPECT_EQ(j->Dm()->TotalParcelas, C("550"));
    // The grid footer and the module's total are checked apart, as both must follow the edit: 250
    // + 300 = 550.
    EXPECT_EQ(j->grdItens->TextoRodape(N("VLRPAR")), N("550,0000"));
    DigitaNaCelula(j->grdItens, Linha(q, nota, " 2"), "DATVEN", "15/03/2099");
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    j->btOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("FLGEST", " 1", " 0", nota).toString(), N("C"));
    // 250 - 200 = 50 on the cancelled row, while the replacement 1/1 carries the full 250.
    EXPECT_EQ(Currency::DoTexto(Valor("VLRDIF", " 1", " 0", nota).toString()), C("50"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 1", " 1", nota).toString()), C("250"));
    EXPECT_EQ(Valor("FLGEST", " 2", " 0", nota).toString(), N("C"));
    EXPECT_EQ(Valor("DATVEN", " 2", " 1", nota).toDateTime().date(), QDate(2099, 3, 15));
    // Installment 2 had just its date changed, so its replacement 2/1 keeps the value of 300.
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 2", " 1", nota).toString()), C("300"));
    j->close();
}

// Covers selection by hand: a paid row that cannot be chosen, an open row taken out, and new rows
// typed one at a time instead of generated by the dialog.
TEST_F(ProgramacaoNoPrograma, ReparcelamentoEditadoPelaGrade)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(Grade));
    principal->ItemMenu(QStringLiteral("A Pagar > Reparcelamento"))->trigger();
    ZVPrograma::Espera(50);
    auto* r = qobject_cast<TfrmReCtp*>(principal->LocalizaFormulario(QStringLiteral("frmReCtp")));
    ASSERT_NE(r, nullptr) << caixas.join(" | ").toStdString();
    r->cb_Filcli->setCurrentIndex(r->cb_Filcli->findData(N("001")));
    ZVControles::DigitaESai(r->ed_Codcli, QStringLiteral("9127"));
    ZVControles::DigitaESai(r->ed_Codser, QStringLiteral("1"));
    ZVControles::DigitaESai(r->ed_Subser, QStringLiteral("1"));
    ZVControles::DigitaESai(r->ed_Numdoc, QStringLiteral("912701"));
    ASSERT_TRUE(r->bt_Salvar->isEnabled()) << caixas.join(" | ").toStdString();
    TZQuery* pag = r->Dm()->qr_Pag;
    // Just the open installments count: 400 + 600 = 1000. The paid 500 is left out.
    EXPECT_EQ(r->lbVLRLIQ->text(), N("1.000,00"));

    // The paid installment's "Sel." cannot be ticked; installment 3 unticked from its box.
    ASSERT_TRUE(pag->Locate(N("NUMPAR"), N(" 1")));
    ClicaMarca(r->gd_Pag, 0, "VIRTUAL");
    EXPECT_EQ(pag->FieldByName(N("VIRTUAL")).AsString(), N("F"));
    // The refusal is also visible in the model: the cell lacks the flag that lets a user tick it.
    EXPECT_FALSE(ZVControles::Celula(r->gd_Pag, 0, N("VIRTUAL")).flags() & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(pag->Locate(N("NUMPAR"), N(" 3")));
    ClicaMarca(r->gd_Pag, pag->RecNo() - 1, "VIRTUAL");
    EXPECT_EQ(pag->FieldByName(N("VIRTUAL")).AsString(), N("F"));
    // Unticking installment 3 takes its 600 out, leaving 1000 - 600 = 400 to be replaced.
    EXPECT_EQ(r->lbVLRLIQ->text(), N("400,00"));

    // Two rows typed by hand into the new grid: numbered after the highest listed, totalled.
    const struct {
        const char* vencimento;
        const char* valor;
    } novas[] = {{"10/05/2027", "150,00"}, {"10/06/2027", "270,00"}};
    int linha = 0;
    for (const auto& n : novas) {
        // Adds the empty row that the two lines below fill in. The new grid starts empty, so linha
        // counts along with the clicks.
        r->bt_IncRep->click();
        DigitaNaCelula(r->gd_Pgt, linha, "DATVEN", n.vencimento);
        DigitaNaCelula(r->gd_Pgt, linha, "VLRPAR", n.valor);
        ++linha;
    }
    EXPECT_EQ(r->lbVLRREP->text(), N("420,00"));
    // 150 + 270 = 420 against the 400 selected gives 20. The save below goes through all the same,
    // so the new total need not match the old one.
    EXPECT_EQ(r->lbVLRDIF->text(), N("20,00"));
    // ValorLinha counts from 0, so row 1 is the second new one. The highest listed number is 3,
    // even though that row is unticked, so the new rows are 4 and 5.
    EXPECT_EQ(r->Dm()->qr_Pgt->ValorLinha(1, r->Dm()->qr_Pgt->IndiceCampo(N("NUMPAR"))).toString(), N(" 5"));
    r->bt_Salvar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_FALSE(r->bt_Salvar->isEnabled());
    const char* nota = "    912701";
    // Of the three old rows just the ticked one is cancelled: 1 stays paid with no RENEGO, and 3
    // stays open.
    EXPECT_EQ(Valor("FLGEST", " 1", " 0", nota).toString(), N("P"));
    EXPECT_TRUE(Valor("RENEGO", " 1", " 0", nota).isNull());
    EXPECT_EQ(Valor("FLGEST", " 2", " 0", nota).toString(), N("C"));
    EXPECT_EQ(Valor("FLGEST", " 3", " 0", nota).toString(), N("A"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 4", " 0", nota).toString()), C("150"));
    EXPECT_EQ(Valor("DATVEN", " 5", " 0", nota).toDateTime().date(), QDate(2027, 6, 10));
    EXPECT_EQ(Valor("RENORI", " 5", " 0", nota).toString(), N("1"));

    // Another document typed in the header while one is loaded replaces it.
    ZVControles::DigitaESai(r->ed_Numdoc, QStringLiteral("912701"));
    // The same document can be loaded again right after its save, because installment 3 and the
    // new rows are still open.
    ASSERT_TRUE(r->bt_Salvar->isEnabled());
    caixas.clear();
    ZVControles::DigitaESai(r->ed_Numdoc, QStringLiteral("912799"));
    EXPECT_EQ(caixas, QStringList{N("Nenhum documento encontrado!")});
    // A number that is not found also drops the document loaded before, so its rows cannot be
    // saved under the new header.
    EXPECT_FALSE(r->bt_Salvar->isEnabled());
    r->close();
}

} // namespace

