#include "ZVUGanchosPrograma.h"
#include "ZVFAtualizaIFC.h"
#include "ZVFCDPAR.h"
#include "ZVFFMCPR.h"
#include "ZVFHIPRO.h"
#include "ZVFPedCompra.h"
#include "ZVFRESQ.h"
#include "ZVFVISFI.h"
#include "ZVDVEBAS.h"
#include "ZVUInicioPrograma.h"
#include "Zvfcdpro.h"

#include <QApplication>

void LigaGanchosPrograma()
{
    // After a product save the purchase-cost simulation queue is worked in its window.
    DefineAtualizacaoSimulacaoCompra([] { TfrmAtualizaIFC::AbreSeHouverPendencias(QApplication::activeWindow()); });
    // So it is after a partner save.
    TfrmParceiro::AtualizaSimulacao = [] { TfrmAtualizaIFC::AbreSeHouverPendencias(QApplication::activeWindow()); };
    // And the questionnaire of the customer register is asked.
    LigaQuestionarioCadastroParceiro();
    // The main window asks the database's diagnostics after login and on its alert timer.
    DefineVerificacaoProblemasNaBase([] { return VerificaProblemasNaBase(false) ? 1 : 0; });
    // The purchase windows' history buttons open the product history on the item's reference.
    DefineHistoricoProduto([](const QString& referencia) { AbreHistoricoProduto(referencia); });
    // "Salvar e Formar Preço por Simulação" of the product register opens the price formation
    // on the product just saved.
    DefineFormacaoPrecoSimulacao([](const QString& filmat, const QString& codmat) { AbreFormacaoPrecoExterna(filmat, codmat); });
    // Every "Financeiro" button of the registers opens the entries of its document.
    InstalaVisualizadorFinanceiro();
}
