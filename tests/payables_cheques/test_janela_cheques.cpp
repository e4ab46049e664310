// "Impressão de Documentos" opened from the started program's menu and used as the clerk does:
// search the cheques of a kind, print them in text mode (the port is a file), mark those that
// came out right, renumber them, confirm; the documents are read back from the database.
#include "ZVCGrade.h"
#include "ZVDPGTCH.h"
#include "ZVDCONCI.h"
#include "ZVFCONCI.h"
#include "ZVFESCTP.h"
#include "ZVDESCTP.h"
#include "ZVFPGTCH.h"
#include "ZVFRELAT.h"
#include "ZVRModelo.h"
#include "ZVRPGTCH.h"
#include "RBPOPMEN.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QTreeWidget>
#include <QToolButton>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

const char* const Cenario = R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915301, 'J CHEQUE', 'T', 0);
UPDATE ZV_CFG SET CHEQUE = 915301;
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, FILCTA, SEQCTA, TIPCTA, CHETRO) VALUES
 ('001', '    915301', 'A', 915301, 1, 150.00, TIMESTAMP '2031-05-02', '1', 0, '001', '914001', 'N', 'F'),
 ('001', '    915302', 'A', 915301, 1, 70.00, TIMESTAMP '2031-05-02', '2', 0, '001', '914001', 'N', 'F');
)SQL";

class ImpressaoDocumentosNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(ImpressaoDocumentosNoPrograma, ImprimeMarcaRenumeraEConfirma)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(Cenario));
    QAction* item = principal->ItemMenu(QStringLiteral("A Pagar > Imprimir"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmChequesPagos*>(principal->LocalizaFormulario(QStringLiteral("frmChequesPagos")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    j->cbFilial->setCurrentIndex(j->cbFilial->findData(N("001")));
    j->cbTipoConta->setCurrentIndex(j->cbTipoConta->findData(N("915301")));
    ASSERT_TRUE(j->gbinf->isVisibleTo(j)) << "the cheque kind asks for the city";
    j->lcConta->setCurrentIndex(j->lcConta->findText(N("Tesouraria Matriz")));
    ASSERT_GE(j->lcConta->currentIndex(), 0);
    j->edCidade->setText(N("CURITIBA"));
    // A printer code the program cannot read stops the search with the printer message.
    j->LOitavos->setText(N("chr(27)||"));
    j->btOK->click();
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_TRUE(caixas.last().startsWith(N("Falha ao gerar pesquisa!\r\nVerifique se os parâmetros para impressora")))
        << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->btOK->isEnabled());
    j->LOitavos->setText(N("chr(27)||'0'"));
    j->btOK->click();
    ASSERT_TRUE(j->btImprime->isEnabled()) << caixas.join(" | ").toStdString();
    ASSERT_EQ(j->dm->qrDinCheques->RecordCount(), 2);

    QTemporaryDir pasta;
    j->SaidaTextoTeste = pasta.filePath(N("lpt1"));
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible()) {
                vigia.stop();
                r->ImprimeTexto();
                r->reject();
            }
    });
    vigia.start();
    caixas.clear();
    j->btImprime->click();
    vigia.stop();
    QFile porta(j->SaidaTextoTeste);
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
    const QByteArray impresso = porta.readAll();
    EXPECT_TRUE(impresso.contains("#150,00#")) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains("#70,00#"));
    EXPECT_TRUE(caixas.contains(N("Marcar somente os cheques impressos corretamente e sem necessidade de cópias.")))
        << caixas.join(" | ").toStdString();
    ASSERT_TRUE(j->btRenumera->isEnabled());

    j->sbTudo->click();
    DefineRespostaNumDoc([] { return qint64(500); });
    const auto semResposta = qScopeGuard([] { DefineRespostaNumDoc(nullptr); });
    j->btRenumera->click();
    EXPECT_TRUE(caixas.contains(N("Itens renumerados!"))) << caixas.join(" | ").toStdString();
    ASSERT_TRUE(j->btConfirmar->isEnabled());
    j->btConfirmar->click();
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(N("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || NUMDOC || '/' || NUMIMP, ' '"
                                               " ORDER BY SEQUEN) FROM ZV_DOP WHERE SEQUEN LIKE '    9153%'"))
                  .toString(),
              N("915301:500/1 915302:501/1"));
    EXPECT_TRUE(j->btOK->isEnabled());
    EXPECT_FALSE(ConexaoPadrao()->InTransaction());

    // Emptying a printer code restores its default; closing keeps the settings and the city.
    j->LExpandido->clear();
    emit j->LExpandido->editingFinished();
    EXPECT_EQ(j->LExpandido->text(), N("chr(27)||'W1'"));
    j->PrinterTextPort->setText(N("/dev/lp9"));
    j->close();
    ZVPrograma::Espera(20);
    QSettings ini(ObtemArquivoIni(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(N("_frmChequesPagosGERENTE/LPTTexto")).toString(), N("/dev/lp9"));
    EXPECT_EQ(ini.value(N("_frmChequesPagosGERENTE/LPTLS")).toString(), N("chr(27)||'2'"));
    EXPECT_EQ(ini.value(N("frmChequesPagosGERENTE/Cheques_Pagos")).toString(), N("CURITIBA"));
}

// Closes the report window as soon as it shows; counts the windows seen.
struct TVigiaRelatorio {
    QTimer relogio;
    int vistas = 0;
    TVigiaRelatorio()
    {
        relogio.setInterval(20);
        QObject::connect(&relogio, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible()) {
                    ++vistas;
                    r->reject();
                }
        });
        relogio.start();
    }
};

// What the clerk meets besides the main cycle: the panel before a kind is chosen, keys sent
// to a child control, the print menu (built-in and saved layouts), marking a block of cells,
// no marking in the pending view, the detail panel, and the entry point other windows use.
TEST_F(ImpressaoDocumentosNoPrograma, PainelMenuMarcacaoDetalhesEEntrada)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(Cenario));
    ConexaoPadrao()->ExecSQL(N("INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP,"
                               " FILCTA, SEQCTA, TIPCTA, CHETRO, OBSINT) VALUES ('001', '    915303', 'A', 915301, 1, 9.00,"
                               " TIMESTAMP '2031-05-02', '3', 0, '001', '914001', 'N', 'F', 'NOTA INTERNA')"));
    principal->ItemMenu(QStringLiteral("A Pagar > Imprimir"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmChequesPagos*>(principal->LocalizaFormulario(QStringLiteral("frmChequesPagos")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_FALSE(j->gbinf->isVisibleTo(j)) << "no kind chosen yet: no city asked";
    EXPECT_EQ(j->cbFilial->currentIndex(), -1) << "only the entry point presets the branch";
    EXPECT_FALSE(j->lcusu->isEnabled());

    // F4 on a child control searches; the checks come back in one box.
    caixas.clear();
    ZVControles::Tecla(j->cbTipoConta, Qt::Key_F4);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].contains(N("Informe a filial."))) << caixas[0].toStdString();
    EXPECT_FALSE(caixas[0].contains(N("Informe uma cidade")));

    j->cbFilial->setCurrentIndex(j->cbFilial->findData(N("001")));
    j->cbTipoConta->setCurrentIndex(j->cbTipoConta->findData(N("915301")));
    j->lcConta->setCurrentIndex(j->lcConta->findText(N("Tesouraria Matriz")));
    j->edCidade->setText(N("CURITIBA"));
    ZVControles::Tecla(j->edCidade, Qt::Key_F4);
    ASSERT_TRUE(j->btImprime->isEnabled()) << caixas.join(" | ").toStdString();
    ASSERT_EQ(j->dm->qrDinCheques->RecordCount(), 3);
    EXPECT_FALSE(j->sbTudo->isEnabled()) << "no marking before printing";

    // Detail panel: the partner columns leave the grid for the list below it.
    j->dm->qrDinCheques->Locate(N("SEQUEN"), N("    915303"));
    j->btZoom->click();
    EXPECT_FALSE(j->dm->qrDinCheques->FieldByName(N("OBSINT")).Visible);
    ASSERT_EQ(j->lvParceiro->topLevelItemCount(), 1);
    EXPECT_EQ(j->lvParceiro->topLevelItem(0)->text(2), N("NOTA INTERNA"));
    EXPECT_EQ(j->btZoom->toolTip(), N("Desativa detalhes na Grade"));
    j->btZoom->click();
    EXPECT_TRUE(j->dm->qrDinCheques->FieldByName(N("OBSINT")).Visible);

    // The print menu: "Gráfico" > "Padrão" previews; a saved layout under "Texto" prints
    // through the preview as well.
    ASSERT_EQ(j->btImprime->menu(), j->PopupMenuPrincipal);
    {
        TVigiaRelatorio vigia;
        j->impGra->trigger();
        EXPECT_EQ(vigia.vistas, 1);
    }
    EXPECT_TRUE(j->ImprimeGrafico);
    EXPECT_TRUE(j->btRenumera->isEnabled());
    const QString pastaTexto = j->PopupMenuPrincipal->PastaEntrada(N("Texto=CHEQUES\\Texto"));
    QDir().mkpath(pastaTexto);
    ModeloCheques().Salva(pastaTexto + N("MEU.RTM"));
    const auto apaga = qScopeGuard([&] { QFile::remove(pastaTexto + N("MEU.RTM")); });
    j->PopupMenuPrincipal->AtualizaItens();
    TRBMenuItem* salvo = nullptr;
    for (TRBMenuItem* a : j->PopupMenuPrincipal->findChildren<TRBMenuItem*>())
        if (a->text() == N("MEU"))
            salvo = a;
    ASSERT_NE(salvo, nullptr);
    j->ImprimeGrafico = false;
    {
        TVigiaRelatorio vigia;
        salvo->trigger();
        EXPECT_EQ(vigia.vistas, 1);
    }
    EXPECT_TRUE(j->ImprimeGrafico);
    EXPECT_TRUE(j->PopupMenuPrincipal->CaminhoEscolhido().endsWith(N("MEU.RTM")));

    // A block of cells (two rows of the value column) marks both rows.
    ASSERT_TRUE(j->sbMarca->isEnabled());
    auto* selecao = j->gdCheques->selectionModel();
    selecao->clearSelection();
    selecao->select(QItemSelection(ZVControles::Celula(j->gdCheques, 0, N("VLRDOC")),
                                   ZVControles::Celula(j->gdCheques, 1, N("VLRDOC"))),
                    QItemSelectionModel::Select);
    j->sbMarca->click();
    EXPECT_EQ(j->dm->Marcados().size(), 2);

    // The pending view shows the unmarked rows only and offers no marking.
    j->btNaoImpressos->setEnabled(true);
    j->btNaoImpressos->click();
    EXPECT_EQ(j->dm->qrDinCheques->RecordCount(), 1);
    for (QToolButton* b : {j->sbTudo, j->sbNada, j->sbMarca, j->sbDesmarca, j->bt_Inverter})
        EXPECT_FALSE(b->isEnabled());
    j->btNaoImpressos->click();
    EXPECT_TRUE(j->sbTudo->isEnabled());
    j->btCancelar->click();
    EXPECT_TRUE(j->btOK->isEnabled());
    EXPECT_FALSE(j->dm->qrDinCheques->Filtered());

    // The entry point: the account by branch and sequence, the kind, today's documents of
    // the logged-in user; the search runs because the city is filled.
    ConexaoPadrao()->ExecSQL(N("UPDATE ZV_DOP SET FILUSU = '%1', CODUSU = '%2', DATPGT = TIMESTAMP '2031-06-01'"
                               " WHERE SEQUEN = '    915303'").arg(FilialUsuario, CodigoUsuario));
    const QStringList conta = j->lcConta->currentData().toStringList();
    TPesquisaChequesPagos p;
    p.conta = conta.value(0) + conta.value(1);
    p.tipo = N("915301");
    p.de = p.ate = QDate(2031, 6, 1);
    j->lcConta->setCurrentIndex(-1);
    caixas.clear();
    j->PreparaPesquisa(p);
    EXPECT_TRUE(j->ckusu->isChecked());
    EXPECT_EQ(j->cbFilial->currentData().toString(), FilialAtual);
    ASSERT_TRUE(j->dm->qrDinCheques->Active()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->dm->qrDinCheques->RecordCount(), 1);
    EXPECT_EQ(j->dm->qrDinCheques->FieldByName(N("SEQUEN")).AsString(), N("    915303"));
    j->btCancelar->click();
    j->close();
}

} // namespace

namespace {

class EstornoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

// "Estornar" from the menu: a note's documents found, a cancelling situation chosen in the
// grid, OK; only the document changes in the database.
TEST_F(EstornoNoPrograma, EscolheEstornoEGrava)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915501, 'W CHEQUE', 'T', 0);
INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX) VALUES (915501, 1, 'A COMPENSAR', 'A', 'A'),
 (915501, 9, 'ESTORNADO', 'C', 'C');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    915501', '001', '906001', '1', '  1', '   915501', TIMESTAMP '2026-11-10', 100.00, 0, 'A');
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, FILUSU, CODUSU) VALUES
 ('001', '    915501', 'A', 915501, 1, 100.00, TIMESTAMP '2026-12-10', 'W1', 1, '001', '  1');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILUSU, CODUSU, FILDOP, SEQDOP) VALUES
 ('001', '    915501', ' 1', ' 0', TIMESTAMP '2026-12-01', 100.00, 'P', TIMESTAMP '2026-12-10', 100.00, 0, '001', '  1', '001', '    915501');
UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001';
)SQL"));
    principal->ItemMenu(QStringLiteral("A Pagar > Estornar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmEstorno*>(principal->LocalizaFormulario(QStringLiteral("frmEstorno")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    j->ckDocumento->setChecked(true);
    j->edCODFIL->setCurrentIndex(j->edCODFIL->findData(N("001")));
    j->edNUMNOT->setText(N("915501"));
    j->btPesquisar->click();
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TdmEstorno* dm = j->Dm();
    ASSERT_EQ(dm->DinDocumentos->RecordCount(), 1);
    EXPECT_EQ(dm->DinContas->RecordCount(), 1);
    const QModelIndex celula = ZVControles::Celula(j->grdItens, 0, N("VIRTUAL"));
    ASSERT_TRUE(j->grdItens->model()->setData(celula, N("ESTORNADO")));
    EXPECT_EQ(dm->DinDocumentos->FieldByName(N("STDDOP")).AsString(), N("9")) << "copied at once from the situation";
    j->btOK->click();
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(N("SELECT FLGEST || STDDOP FROM ZV_DOP WHERE SEQUEN = '    915501'")).toString(),
              N("C9")) << caixas.join(" | ").toStdString();
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(N("SELECT FLGEST FROM ZV_PAG WHERE SEQUEN = '    915501'")).toString(), N("P"));
    EXPECT_TRUE(j->btPesquisar->isEnabled());
    j->close();
}

// The panel as the clerk finds it (lists filled, fields of unticked boxes off, the program's
// period), the refusals with their own titles and one box each, the instalments' zoom and
// total, and closing after a choice, which asks and saves; the period goes back to the program.
TEST_F(EstornoNoPrograma, PainelRecusasZoomEFechamento)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes, ZVPrograma::TTextoCaixa::TituloEMensagem));
    ConexaoPadrao()->ExecSQL(N(R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915511, 'X CHEQUE', 'T', 0);
INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX) VALUES (915511, 1, 'A COMPENSAR', 'A', 'A'),
 (915511, 9, 'DEVOLVIDO', 'C', 'C');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    915511', '001', '906001', '1', '  1', '   915511', TIMESTAMP '2026-11-10', 150.00, 0, 'A');
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, FILUSU, CODUSU) VALUES
 ('001', '    915511', 'A', 915511, 1, 150.00, TIMESTAMP '2026-12-10', 'X1', 1, '001', '  1');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILUSU, CODUSU, FILDOP, SEQDOP) VALUES
 ('001', '    915511', ' 1', ' 0', TIMESTAMP '2026-12-01', 100.00, 'P', TIMESTAMP '2026-12-10', 100.00, 0, '001', '  1', '001', '    915511'),
 ('001', '    915511', ' 2', ' 0', TIMESTAMP '2026-12-05', 50.00, 'P', TIMESTAMP '2026-12-10', 50.50, 0, '001', '  1', '001', '    915511');
UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001';
)SQL"));
    DataInicialPeriodo = QDate(2026, 12, 1).startOfDay();
    DataFinalPeriodo = QDate(2026, 12, 31).startOfDay();
    principal->ItemMenu(QStringLiteral("A Pagar > Estornar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmEstorno*>(principal->LocalizaFormulario(QStringLiteral("frmEstorno")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_GT(j->edPgtFil->count(), 0);
    EXPECT_GT(j->EditTipoDocumento->count(), 0);
    EXPECT_GT(j->lookupContas->count(), 0);
    EXPECT_EQ(j->DtInicial->date(), QDate(2026, 12, 1));
    EXPECT_EQ(j->DtFinal->date(), QDate(2026, 12, 31));
    for (QWidget* w : std::initializer_list<QWidget*>{j->DtInicial, j->EditTipoDocumento, j->lookupContas})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();

    caixas.clear();
    j->btPesquisar->click();
    EXPECT_EQ(caixas, QStringList{N("Aviso: Defina pelo menos a Filial da Nota ou Período de Pagamento ou Conta.")});
    j->ckDocumento->click();
    j->edCODFIL->setCurrentIndex(j->edCODFIL->findData(N("001")));
    j->edNUMNOT->setText(N("   999999"));
    caixas.clear();
    j->btPesquisar->click();
    EXPECT_EQ(caixas.filter(N("satisfaz")), QStringList{N("Erro: Nenhum documento satisfaz a condição")})
        << caixas.join(" | ").toStdString();

    j->CheckBoxPer->click();
    EXPECT_TRUE(j->DtInicial->isEnabled());
    j->edNUMNOT->setText(N("   915511"));
    j->btPesquisar->click();
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    EXPECT_FALSE(j->DtInicial->isEnabled()) << "the panel is locked while working";
    EXPECT_EQ(j->grdParcelas->TextoRodape(N("VLRPGT")), N("150,5000"));
    EXPECT_EQ(j->Dm()->DinContas->FieldByName(N("VLRPAR")).DisplayText(), N("100,0000"));
    ASSERT_TRUE(j->btZoom->isEnabled());
    caixas.clear();
    j->btZoom->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    ASSERT_EQ(j->lvZoom->topLevelItemCount(), 1);
    EXPECT_EQ(j->lvZoom->topLevelItem(0)->text(0), j->Dm()->DinContas->FieldByName(N("NOMCLI")).AsString());
    EXPECT_TRUE(j->btFinanceiroParcelas->isEnabled());

    ASSERT_TRUE(j->grdItens->model()->setData(ZVControles::Celula(j->grdItens, 0, N("VIRTUAL")), N("DEVOLVIDO")));
    j->DtInicial->setDate(QDate(2026, 11, 1)); // as if set before the search
    caixas.clear();
    j->close();
    ZVPrograma::Espera(20);
    EXPECT_TRUE(caixas.contains(N("Aviso: Um ou mais documentos foram alterados. Deseja gravá-los antes de sair da tela?")))
        << caixas.join(" | ").toStdString();
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(N("SELECT FLGEST || STDDOP FROM ZV_DOP WHERE SEQUEN = '    915511'")).toString(),
              N("C9"));
    EXPECT_EQ(DataInicialPeriodo.date(), QDate(2026, 11, 1));
}

} // namespace

namespace {

class ConciliacaoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

// "Conciliar" from the menu: documents of a day found, one marked and given a finalised
// situation through its cell, OK; the document is read back.
TEST_F(ConciliacaoNoPrograma, MarcaMudaSituacaoEGrava)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915701, 'K CHEQUE', 'T', 0);
INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX) VALUES (915701, 1, 'A COMPENSAR', 'A', 'A'),
 (915701, 2, 'COMPENSADO', 'A', 'F');
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, CHETRO) VALUES
 ('001', '    915701', 'A', 915701, 1, 10.00, TIMESTAMP '2031-09-10', 'K1', 0, 'F'),
 ('001', '    915702', 'A', 915701, 1, 20.00, TIMESTAMP '2031-09-10', 'K2', 0, 'F');
UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001';
)SQL"));
    principal->ItemMenu(QStringLiteral("A Pagar > Conciliar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmConciliacao*>(principal->LocalizaFormulario(QStringLiteral("frmConciliacao")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    j->ckDatas->setChecked(true);
    j->dtPgtIni->setDate(QDate(2031, 9, 10));
    j->dtPgtFim->setDate(QDate(2031, 9, 10));
    j->btPesquisa->click();
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TZQuery* q = j->dm->qrDin_Dop;
    ASSERT_EQ(q->RecordCount(), 2);
    ZVControles::ClicaCelula(j->gridDop, ZVControles::Celula(j->gridDop, 0, N("VIRTUAL")));
    ASSERT_EQ(q->FieldByName(N("VIRTUAL")).AsString(), N("T"));
    ASSERT_TRUE(j->gridDop->model()->setData(ZVControles::Celula(j->gridDop, 0, N("DESSTD")), N("COMPENSADO")));
    EXPECT_EQ(q->FieldByName(N("STDDOP")).AsString(), N("2"));
    j->btOK->click();
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(N("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || STDDOP, ' ' ORDER BY SEQUEN)"
                                               " FROM ZV_DOP WHERE SEQUEN LIKE '    9157%'")).toString(),
              N("915701:2 915702:1")) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->btPesquisa->isEnabled());
    j->close();
}

// The panel as shown (the program's period in every date pair, fields of unticked boxes
// off and everything locked while editing), the supplier's name from its key, the note's
// number padded by the search, and a payment date replicated to the marked open documents
// only; the rows are read back.
TEST_F(ConciliacaoNoPrograma, PainelFornecedorEReplicacao)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915711, 'L CHEQUE', 'T', 0);
INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX) VALUES (915711, 1, 'A COMPENSAR', 'A', 'A'),
 (915711, 2, 'COMPENSADO', 'A', 'F');
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, CHETRO) VALUES
 ('001', '    915711', 'A', 915711, 1, 1234.50, TIMESTAMP '2031-10-10', 'L1', 0, 'F'),
 ('001', '    915712', 'A', 915711, 1, 20.00, TIMESTAMP '2031-10-10', 'L2', 0, 'F'),
 ('001', '    915713', 'A', 915711, 2, 30.00, TIMESTAMP '2031-10-10', 'L3', 0, 'F'),
 ('001', '    915714', 'A', 915711, 1, 40.00, TIMESTAMP '2031-10-10', 'L4', 0, 'F');
UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001';
)SQL"));
    DataInicialPeriodo = QDate(2031, 10, 1).startOfDay();
    DataFinalPeriodo = QDate(2031, 10, 31).startOfDay();
    principal->ItemMenu(QStringLiteral("A Pagar > Conciliar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmConciliacao*>(principal->LocalizaFormulario(QStringLiteral("frmConciliacao")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    for (QDateEdit* d : {j->dtPgtIni, j->dtCmpIni, j->dtVenIni})
        EXPECT_EQ(d->date(), QDate(2031, 10, 1));
    EXPECT_EQ(j->dtVenFim->date(), QDate(2031, 10, 31));
    EXPECT_FALSE(j->dtPgtIni->isEnabled());
    EXPECT_TRUE(j->dm->qrGerencias->Active()) << "opened with the window";

    j->ckFornecedor->click();
    j->edFilFor->setCurrentIndex(j->edFilFor->findData(N("001")));
    ZVControles::DigitaESai(j->DBCODFOR, N("401"));
    EXPECT_EQ(j->DBCODFOR->text(), N("   401"));
    EXPECT_FALSE(j->DBFornecedor->text().isEmpty());
    j->ckFornecedor->click();

    j->ckDocumento->click();
    j->edNumNot->setText(N("123"));
    j->btPesquisa->click();
    EXPECT_EQ(j->edNumNot->text(), N("      123"));
    EXPECT_TRUE(caixas.contains(N("Nenhum documento foi encontrado."))) << caixas.join(" | ").toStdString();
    j->ckDocumento->click();

    j->ckDatas->click();
    j->dtPgtIni->setDate(QDate(2031, 10, 10));
    j->dtPgtFim->setDate(QDate(2031, 10, 10));
    j->btPesquisa->click();
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TZQuery* q = j->dm->qrDin_Dop;
    ASSERT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(q->FieldByName(N("VLRDOC")).DisplayText(), N("1.234,50"));
    for (QWidget* w : std::initializer_list<QWidget*>{j->dtPgtIni, j->ckDatas, j->ckConta})
        EXPECT_FALSE(w->isEnabled());

    // Marked: 915711 (the source), 915713 (finalised) and 915714; 915712 stays unmarked.
    j->btMarcaTodos->click();
    ASSERT_TRUE(q->Locate(N("SEQUEN"), N("    915712")));
    ZVControles::ClicaCelula(j->gridDop, ZVControles::Celula(j->gridDop, q->RecNo() - 1, N("VIRTUAL")));
    ASSERT_EQ(q->FieldByName(N("VIRTUAL")).AsString(), N("F"));
    ASSERT_TRUE(q->Locate(N("SEQUEN"), N("    915711")));
    const QModelIndex data = ZVControles::Celula(j->gridDop, q->RecNo() - 1, N("DATPGT"));
    j->gridDop->setCurrentIndex(data);
    j->AtualizaReplicar();
    ASSERT_TRUE(j->gridDop->model()->setData(data, QDate(2031, 10, 20)));
    j->AtualizaReplicar();
    ASSERT_TRUE(j->bt_Replicar->isEnabled());
    EXPECT_EQ(j->miReplicarTodos->text(), N("Replicar 'Data de Pagamento' para todos"));
    j->bt_Replicar->click();
    j->btOK->click();
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(N("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || TO_CHAR(DATPGT, 'DD'), ' '"
                                               " ORDER BY SEQUEN) FROM ZV_DOP WHERE SEQUEN LIKE '    91571%'")).toString(),
              N("915711:20 915712:10 915713:10 915714:20")) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->btPesquisa->isEnabled());
    j->close();
}

} // namespace
