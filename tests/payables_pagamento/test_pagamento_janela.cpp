// "Pagamento de Contas" and "Rateio de Contas Correntes" as the clerk uses them: the window
// opened from the started program's menu, a search by supplier, marks from the grid, a typed
// payment, invert; the apportionment of a document over the supplier's current-account types.
#include "ZVCGrade.h"
#include "ZVDCTAPAG.h"
#include "ZVDRATCCC.h"
#include "ZVFCTAPAG.h"
#include "ZVFRATCCC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }
Currency C(const char* t) { return Currency::DoTexto(N(t)); }

const char* const Fornecedor = R"SQL(
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
 ('001', '  9071', 'FORNECEDOR RATEIO', 'RATEIO', TIMESTAMP '2024-01-01', 'I'),
 ('001', '  9072', 'FORNECEDOR SEM CONTA', 'SEM', TIMESTAMP '2024-01-01', 'I');
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, FILPGT, CODPGT) VALUES
 ('001', '  9071', 1, '001', '001'), ('001', '  9071', 2, '001', '001'), ('001', '  9071', 3, '001', '001');
INSERT INTO ZV_CCC (FILCLI, CODCLI, TIPCCC, VLRLAN, STATUS, DATOPE) VALUES
 ('001', '  9071', 1, -100, 'A', TIMESTAMP '2026-12-01'), ('001', '  9071', 2, -200, 'A', TIMESTAMP '2026-12-01'),
 ('001', '  9071', 3, -300, 'A', TIMESTAMP '2026-12-01');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    907101', '001', '  9071', '1', '  1', '   907101', TIMESTAMP '2026-12-01', 300, 0, 'A');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT) VALUES
 ('001', '    907101', ' 1', ' 0', TIMESTAMP '2026-12-10', 100, 'A', NULL, 0),
 ('001', '    907101', ' 2', ' 0', TIMESTAMP '2026-12-11', 100, '2', TIMESTAMP '2026-12-20', 100),
 ('001', '    907101', ' 3', ' 0', TIMESTAMP '2026-12-12', 100, '1', TIMESTAMP '2026-12-20', 100);
)SQL";

class RateioContas : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Fornecedor));
    }
    void SetUp() override
    {
        dm = std::make_unique<TdmRATCCC>(nullptr, Conexao());
        dm->Filial = N("001");
        dm->FilialUsuario = N("001");
        dm->CodigoUsuario = N("     1");
        frm = std::make_unique<TfrmRATCCC>(nullptr, dm.get());
    }
    Currency Saldo(int linha) const
    {
        return CurrencyDeVariant(dm->qr_ccc->ValorLinha(linha, dm->qr_ccc->IndiceCampo(N("SALDO"))));
    }
    std::unique_ptr<TdmRATCCC> dm;
    std::unique_ptr<TfrmRATCCC> frm;
};

class PagamentoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

// Three types give three movements of amount zero; a typed amount moves its balance and the
// total; amounts survive Cancel; two documents keep their own movements; zeros are dropped
// and the rest is inserted with the database's key.
TEST_F(RateioContas, MovimentosPorDocumento)
{
    Currency total;
    EXPECT_TRUE(frm->Rateia(N("001"), N("  9071"), total, false, N("         1"), N("001")));
    EXPECT_EQ(total, Currency());
    ASSERT_EQ(dm->qr_ccc->RecordCount(), 3);
    EXPECT_EQ(Saldo(0), C("-100"));
    EXPECT_EQ(frm->SaldoParceiro(N("001"), N("  9071")), C("-600"));

    // Shown: the clerk types 50.00 on the second type and cancels; then opens it again.
    frm->Executa = [this](TfrmRATCCC& f) {
        dm->qr_ccc->SetRecNo(2);
        dm->qr_ccc->Edit();
        dm->qr_ccc->FieldByName(N("VLRLAN")).SetAsCurrency(C("50"));
        dm->qr_ccc->Post();
        EXPECT_EQ(f.ed_total->text(), N("50"));
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(frm->Rateia(N("001"), N("  9071"), total, true, N("         1"), N("001")));
    EXPECT_EQ(total, C("50"));
    EXPECT_EQ(Saldo(1), C("-150"));
    frm->Executa = [](TfrmRATCCC&) { return int(QDialog::Accepted); };
    EXPECT_TRUE(frm->Rateia(N("001"), N("  9071"), total, true, N("         1"), N("001")));
    EXPECT_EQ(total, C("50"));
    dm->qr_ccc->SetRecNo(2);
    dm->AlteraDesconto(Currency());
    EXPECT_EQ(Saldo(1), C("-200"));
    dm->AlteraDesconto(C("50"));

    // A second document of the same supplier starts from zero; the first keeps its 50.
    EXPECT_TRUE(frm->Rateia(N("001"), N("  9071"), total, false, N("         2"), N("001")));
    EXPECT_EQ(total, Currency());
    EXPECT_TRUE(frm->Rateia(N("001"), N("  9071"), total, false, N("         1"), N("001")));
    EXPECT_EQ(total, C("50"));
    // No types, no movement.
    EXPECT_TRUE(frm->Rateia(N("001"), N("  9072"), total, false, N("         3"), N("001")));
    EXPECT_EQ(dm->qr_ccc->RecordCount(), 0);
    EXPECT_EQ(total, Currency());

    dm->ExcluiMovimentos(N("001"), N("  9071"), N("         2"), N("001"));
    dm->DescartaValoresZerados();
    ASSERT_EQ(dm->qr_ccc->RecordCount(), 1);
    dm->qr_ccc->ApplyUpdates();
    const QVariant chave = Conexao()->ExecSQLScalar(
        N("SELECT SEQUEN FROM ZV_CCC WHERE NUMDOC = 'PAGAMENTO C/C' AND SEQDOP = '         1' AND VLRLAN = 50 AND STATUS = 'P'"));
    EXPECT_EQ(chave.toString().size(), 10);
}

TEST_F(PagamentoNoPrograma, PagarPeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ASSERT_NE(dmContasAPagar, nullptr) << "made at start-up";
    ASSERT_NE(dmRATCCC, nullptr) << "made at start-up";
    ConexaoPadrao()->ExecSQL(N(Fornecedor));
    QAction* item = principal->ItemMenu(QStringLiteral("A Pagar > Pagar"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmContasAPagar*>(principal->LocalizaFormulario(QStringLiteral("frmContasAPagar")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmContasAPagar);
    EXPECT_EQ(j->windowTitle(), N("Pagamento de Contas"));
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);

    // No situation and no supplier: refused.
    j->btPesquisar->click();
    EXPECT_EQ(caixas.value(0), N("Escolha pelo menos uma situação!"));
    caixas.clear();

    j->CheckBoxPar->click();
    j->edParFil->setCurrentIndex(j->edParFil->findData(N("001")));
    ZVControles::DigitaESai(j->ComboDlgPar, QStringLiteral("9071"));
    j->DtPgto->setDate(QDate(2026, 12, 18));
    j->btPesquisar->click();
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    EXPECT_FALSE(j->btPesquisar->isEnabled());
    TdmContasAPagar* dm = j->Dm();
    ASSERT_EQ(dm->DimContas->RecordCount(), 3);

    // A click on "Pagar" runs the rules: the open row is marked (GERENTE holds 48).
    TZQuery* q = dm->DimContas;
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    ASSERT_TRUE(q->Locate({N("NUMPAR")}, {N(" 1")}));
    q->DefineValorMemoria(q->RecNo() - 1, marca, N("T"));
    ZVPrograma::Espera(20);
    EXPECT_TRUE(dm->Pendente());
    EXPECT_EQ(dm->TotalPago, C("100"));
    EXPECT_EQ(dm->vt_SaldoCC->RecordCount(), 1);
    EXPECT_EQ(dm->TotalSaldoCC, C("600"));
    dm->AlteraValorPago(C("80"));
    dm->AlteraSaldo(C("20"));
    EXPECT_EQ(dm->TotalPago, C("80"));
    j->bt_Inverter->click();
    EXPECT_EQ(dm->QtdePendentes, 2);
    EXPECT_EQ(dm->TotalPago, C("200"));
    EXPECT_EQ(j->grdItens->TextoRodape(N("VLRPGT")), N("200,00"));
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();

    // Esc asks to abandon; Yes goes back to the search state; Esc there closes the window.
    caixas.clear();
    ZVControles::Tecla(j->grdItens, Qt::Key_Escape);
    EXPECT_EQ(caixas.value(0), N("Foram alterados dados do pagamento. Deseja abandonar as alterações?"));
    EXPECT_TRUE(j->btPesquisar->isEnabled());
    EXPECT_FALSE(dm->DimContas->Active());
    QPointer<TfrmContasAPagar> janela(j);
    ZVControles::Tecla(j->DtPgto, Qt::Key_Escape);
    ZVPrograma::Espera(50);
    EXPECT_TRUE(janela.isNull());

    // Opened again: the panel and grid every payables window shares. The document branch is
    // proposed from the user's active branch, typed codes are padded on leaving, document
    // values are ignored while "Documento:" is off, the state picture and "<Sem Câmbio>" for
    // an instalment whose currency has no rate, the zoom list follows the row.
    ConexaoPadrao()->ExecSQL(N(R"SQL(
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    907102', '001', '  9072', '1', '  1', '   907102', TIMESTAMP '2026-12-01', 70, 3, 'A');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT) VALUES
 ('001', '    907102', ' 1', ' 0', TIMESTAMP '2026-12-10', 70, 'A', NULL, 0),
 ('001', '    907102', ' 2', ' 0', TIMESTAMP '2026-12-11', 70, '2', TIMESTAMP '2026-12-20', 70);
UPDATE ZV_USU SET FILATV = '002' WHERE APEUSU = 'GERENTE';
)SQL"));
    principal->ItemMenu(QStringLiteral("A Pagar > Pagar"))->trigger();
    ZVPrograma::Espera(50);
    auto* k = qobject_cast<TfrmContasAPagar*>(principal->LocalizaFormulario(QStringLiteral("frmContasAPagar")));
    ASSERT_NE(k, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(k->edCODFIL->currentData().toString(), N("002"));
    EXPECT_EQ(k->DBComboOrd->currentText(), N("Data x Documento"));
    EXPECT_FALSE(k->edNUMNOT->isEnabled());
    k->ckDocumento->click();
    ZVControles::DigitaESai(k->edNUMNOT, QStringLiteral("45"));
    EXPECT_EQ(k->edNUMNOT->text(), N("       45"));
    k->ckDocumento->click();
    EXPECT_FALSE(k->edNUMNOT->isEnabled());

    k->CheckBoxPar->click();
    k->edParFil->setCurrentIndex(k->edParFil->findData(N("001")));
    ZVControles::DigitaESai(k->ComboDlgPar, QStringLiteral("9072"));
    EXPECT_EQ(k->DBNOMPAR->text(), N("FORNECEDOR SEM CONTA"));
    k->DtPgto->setDate(QDate(2026, 12, 18));
    k->btPesquisar->click();
    ASSERT_TRUE(k->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TZQuery* r = k->Dm()->DimContas;
    EXPECT_EQ(r->RecordCount(), 2) << "the note number typed is ignored with the document filter off";
    ASSERT_TRUE(r->Locate({N("NUMPAR")}, {N(" 1")}));
    EXPECT_EQ(r->FieldByName(N("VLRCOR")).DisplayText(), N("<Sem Câmbio>"));
    EXPECT_EQ(k->grdItens->FiguraCelula(r->RecNo() - 1, N("FLGEST")), 24);
    ASSERT_TRUE(r->Locate({N("NUMPAR")}, {N(" 2")}));
    EXPECT_EQ(k->grdItens->FiguraCelula(r->RecNo() - 1, N("FLGEST")), 29);
    EXPECT_FALSE(k->pnCriterios->isEnabled() && k->CheckBoxPar->isEnabled());

    k->btZoom->click();
    EXPECT_TRUE(k->ZoomAtivo());
    ASSERT_EQ(k->lvZoom->topLevelItemCount(), 1);
    EXPECT_EQ(k->lvZoom->topLevelItem(0)->text(0), N("FORNECEDOR SEM CONTA"));
    EXPECT_FALSE(r->FieldByName(N("NOMCLI")).Visible);
    k->btCancelar->click();
    EXPECT_FALSE(k->ZoomAtivo()) << "a reset leaves the zoom off";
    EXPECT_TRUE(k->CheckBoxPar->isEnabled());
}

namespace {

const char* const FornecedorDigitado = R"SQL(
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
 ('001', '  9074', 'FORNECEDOR DIGITADO', 'DIGITADO', TIMESTAMP '2024-01-01', 'I');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    907401', '001', '  9074', '1', '  1', '   907401', TIMESTAMP '2026-12-01', 300, 0, 'A');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT) VALUES
 ('001', '    907401', ' 1', ' 0', TIMESTAMP '2026-12-10', 100, 'A', NULL, 0),
 ('001', '    907401', ' 2', ' 0', TIMESTAMP '2026-12-11', 100, '2', TIMESTAMP '2026-12-20', 100),
 ('001', '    907401', ' 3', ' 0', TIMESTAMP '2026-12-12', 100, '1', TIMESTAMP '2026-12-20', 100);
)SQL";

// Opens "Pagar" from the menu and searches the supplier 001/9074 for 18/12/2026.
TfrmContasAPagar* AbrePagarEPesquisa(TfrmMenu* principal, QStringList& caixas)
{
    principal->ItemMenu(QStringLiteral("A Pagar > Pagar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmContasAPagar*>(principal->LocalizaFormulario(QStringLiteral("frmContasAPagar")));
    if (!j)
        return nullptr;
    j->CheckBoxPar->click();
    j->edParFil->setCurrentIndex(j->edParFil->findData(N("001")));
    ZVControles::DigitaESai(j->ComboDlgPar, QStringLiteral("9074"));
    j->DtPgto->setDate(QDate(2026, 12, 18));
    j->btPesquisar->click();
    return j->btOK->isEnabled() ? j : (caixas << N("pesquisa não abriu"), nullptr);
}

// Types a value into a cell of the installment grid as the clerk does: the editor opened,
// its text replaced key by key, the cell left.
void DigitaNaGrade(TfrmContasAPagar* j, const char* numpar, const char* campo, const QString& texto)
{
    TZQuery* q = j->Dm()->DimContas;
    ASSERT_TRUE(q->Locate({N("NUMPAR")}, {N(numpar)}));
    QWidget* editor = ZVControles::EditaCelula(j->grdItens, q->RecNo() - 1, N(campo));
    ASSERT_NE(editor, nullptr);
    auto* linha = qobject_cast<QLineEdit*>(editor);
    if (!linha)
        linha = editor->findChild<QLineEdit*>();
    ASSERT_NE(linha, nullptr) << campo;
    linha->selectAll();
    ZVControles::Tecla(linha, Qt::Key_Backspace);
    ZVControles::Teclas(linha, texto);
    ZVControles::ConfirmaCelula(j->grdItens, editor);
}

} // namespace

// What the clerk types in the grid takes the row rules at once: a negative paid value becomes
// 0, a balance makes the payment partial with the due date as next due date, a next due date
// before the due date goes back to it; the paid total and its footer follow. A row tied to a
// document is frozen. The exclusive filter toggles and the locate timer between the two grids.
TEST_F(PagamentoNoPrograma, DigitadoNaGrade)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(FornecedorDigitado));
    TfrmContasAPagar* j = AbrePagarEPesquisa(principal, caixas);
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    ZVControles::Ativa(j->window());
    TdmContasAPagar* dm = j->Dm();
    TZQuery* q = dm->DimContas;
    ASSERT_EQ(q->RecordCount(), 3);
    ASSERT_TRUE(q->Locate({N("NUMPAR")}, {N(" 1")}));
    ZVControles::ClicaCelula(j->grdItens, ZVControles::Celula(j->grdItens, q->RecNo() - 1, N("VIRTUAL")));
    ASSERT_TRUE(dm->Pendente()) << caixas.join(" | ").toStdString();

    struct Caso {
        const char* campo;
        const char* texto;
        const char* vlrpgt;
        const char* vlrdes;
        const char* parcial;
        QDate datprx;
    } casos[] = {
        {"VLRPGT", "80", "80", "-20", "F", QDate()},
        {"VLRDIF", "20", "80", "0", "T", QDate(2026, 12, 10)},
        {"DATPRX", "05/01/2027", "80", "0", "T", QDate(2027, 1, 5)},
        {"DATPRX", "01/12/2026", "80", "0", "T", QDate(2026, 12, 10)},
        {"VLRPGT", "-5", "0", "-80", "T", QDate(2026, 12, 10)},
        {"VLRDIF", "0", "0", "-100", "F", QDate()},
        {"VLRPGT", "103,50", "103.5", "3.5", "F", QDate()},
    };
    for (const Caso& k : casos) {
        const std::string onde = std::string(k.campo) + " " + k.texto;
        DigitaNaGrade(j, " 1", k.campo, N(k.texto));
        ASSERT_TRUE(q->Locate({N("NUMPAR")}, {N(" 1")}));
        EXPECT_EQ(q->State(), TZDataSetState::dsBrowse) << onde;
        EXPECT_EQ(q->FieldByName(N("VLRPGT")).AsCurrency(), C(k.vlrpgt)) << onde;
        EXPECT_EQ(q->FieldByName(N("VLRDES")).AsCurrency(), C(k.vlrdes)) << onde;
        EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N(k.parcial)) << onde;
        EXPECT_EQ(q->FieldByName(N("DATPRX")).AsDateTime().date(), k.datprx) << onde;
        EXPECT_EQ(dm->TotalPago, C(k.vlrpgt)) << onde;
        EXPECT_EQ(j->grdItens->TextoRodape(N("VLRPGT")), FormatFloat(N("#,##0.00"), C(k.vlrpgt).ParaReal())) << onde;
    }

    // Two documents, one per marked row; the tied rows are frozen.
    ASSERT_TRUE(q->Locate({N("NUMPAR")}, {N(" 2")}));
    ZVControles::ClicaCelula(j->grdItens, ZVControles::Celula(j->grdItens, q->RecNo() - 1, N("VIRTUAL")));
    ASSERT_EQ(dm->QtdePendentes, 2);
    caixas.clear();
    j->btGerar->click();
    ASSERT_EQ(dm->Documentos->RecordCount(), 2) << caixas.join(" | ").toStdString();
    EXPECT_EQ(dm->QtdePendentes, 0);
    j->btFiltro->click(); // raised: every row in view
    ASSERT_EQ(q->RecordCount(), 3);
    ASSERT_TRUE(q->Locate({N("NUMPAR")}, {N(" 1")}));
    const int linha1 = q->RecNo() - 1;
    j->grdItens->setCurrentIndex(ZVControles::Celula(j->grdItens, linha1, N("DOCPGT")));
    EXPECT_FALSE(ZVControles::Celula(j->grdItens, linha1, N("DOCPGT")).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(ZVControles::Celula(j->grdItens, linha1, N("VLRPGT")).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(ZVControles::Celula(j->grdItens, linha1, N("AUTBAN")).flags() & Qt::ItemIsEditable);

    // The four toggles exclude each other.
    const QList<QToolButton*> toggles{j->btFiltro, j->btFiltraSel, j->btFiltraDoc, j->btFiltraPar};
    for (QToolButton* b : toggles) {
        b->setEnabled(true);
        b->click();
        for (QToolButton* outro : toggles)
            EXPECT_EQ(outro->isChecked(), outro == b) << b->objectName().toStdString();
    }
    // "Das parcelas": the installments of the current document only.
    dm->Documentos->First();
    j->btFiltraPar->click();
    j->btFiltraPar->click();
    EXPECT_TRUE(j->btFiltraPar->isChecked());
    EXPECT_EQ(q->RecordCount(), 1);
    j->btFiltraPar->click();
    EXPECT_FALSE(j->btFiltraPar->isChecked());
    ASSERT_EQ(q->RecordCount(), 3);

    // No toggle down: the documents follow the installment grid, and back, once the timer fires.
    j->grdItens->setFocus();
    ASSERT_TRUE(q->Locate({N("NUMPAR")}, {N(" 2")}));
    j->grdItens->setCurrentIndex(ZVControles::Celula(j->grdItens, q->RecNo() - 1, N("NOMCLI")));
    dm->Documentos->First();
    const QString docParcela2 = q->FieldByName(N("SEQDOP")).AsString();
    EXPECT_TRUE(j->LocateTimer->isActive());
    ZVPrograma::Espera(700);
    EXPECT_EQ(dm->Documentos->FieldByName(N("SEQUEN")).AsString(), docParcela2);
    j->grdDocs->setFocus();
    dm->Documentos->Locate({N("SEQUEN")}, {q->Lookup({N("NUMPAR")}, {N(" 1")}, N("SEQDOP"))});
    EXPECT_TRUE(j->LocateTimer->isActive());
    ZVPrograma::Espera(700);
    EXPECT_EQ(q->FieldByName(N("NUMPAR")).AsString(), N(" 1"));
}

// A user without permission 48 opens "Pagar" from the menu: the open and scheduled rows are
// refused from the grid, mark all marks only the authorised row and warns once, and the paid
// value cannot be typed.
TEST_F(PagamentoNoPrograma, SemPermissao48)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(FornecedorDigitado));
    PermissoesSessao[48 - 1] = false;
    TfrmContasAPagar* j = AbrePagarEPesquisa(principal, caixas);
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    ZVControles::Ativa(j->window());
    TZQuery* q = j->Dm()->DimContas;
    ASSERT_TRUE(q->Locate({N("NUMPAR")}, {N(" 1")}));
    caixas.clear();
    ZVControles::ClicaCelula(j->grdItens, ZVControles::Celula(j->grdItens, q->RecNo() - 1, N("VIRTUAL")));
    EXPECT_FALSE(j->Dm()->Marcada());
    EXPECT_EQ(caixas, QStringList{N("Você não tem permissão para pagar contas não autorizadas.")});
    EXPECT_FALSE(ZVControles::Celula(j->grdItens, q->RecNo() - 1, N("VLRPGT")).flags() & Qt::ItemIsEditable);
    caixas.clear();
    j->bt_MarcaTodos->click();
    EXPECT_EQ(caixas, QStringList{N("Você não tem permissão para pagar contas não autorizadas.")});
    EXPECT_EQ(j->Dm()->QtdePendentes, 1);
    EXPECT_EQ(j->grdItens->TextoRodape(N("VLRPGT")), N("100,00"));
    EXPECT_TRUE(j->btProcessa->isEnabled() && j->btGerar->isEnabled() && j->btFiltraSel->isEnabled());
}
