// TfrmProducaoPropria: "O&K" and its choices, the posting's tests as the window shows them,
// undo, and the report of the productions just posted.
#include "ZVFPROPR.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDPROPR.h"
#include "ZVFRELAT.h"
#include "ZVRPROPR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {
// Title of the message boxes shown here; a failed posting brings its own title in the result of
// GravaProducoes instead.
const QString kAviso = QStringLiteral("Aviso");
}

// Sets the mode before posting, because GravaProducao reads it to decide whether to print. A
// `sender` other than "mi_Salva" and "bt_Ok" counts as save and print, so a control name coming
// from F12 gives mode 3. The list is started afresh only after a posting that succeeded; after a
// failure the rows stay for correction.
void TfrmProducaoPropria::bt_OkClick(const QString& sender)
{
    LimpaControleAtivo();
    if (sender.compare(QLatin1String("mi_Salva"), Qt::CaseInsensitive) == 0) {
        m_modoConfirmacao = 1;
        MostraImagemOk(93);
    } else if (sender.compare(QLatin1String("bt_Ok"), Qt::CaseInsensitive) == 0) {
        // The button repeats the last choice; save only when nothing was chosen yet.
        if (m_modoConfirmacao == 0) {
            m_modoConfirmacao = 1;
            MostraImagemOk(93);
        }
    } else {
        m_modoConfirmacao = 3;
        MostraImagemOk(33);
    }
    if (GravaProducao())
        IniciaProducao();
}

void TfrmProducaoPropria::bt_DesfazClick()
{
    LimpaControleAtivo();
    // With nothing pending there is no question and the list is left as it is.
    if (!m_dm->AlteracoesPendentes())
        return;
    if (MostraMensagem(QStringLiteral("Deseja abandonar as produções?"), kAviso, 3) == idYes)
        IniciaProducao();
}

void TfrmProducaoPropria::FocaGrade() { gd_Ppr->setFocus(); }

// Index -1 means that no sub-stock is chosen. GravaProducao calls this before it reads
// currentData(), so both codes come from a chosen entry.
bool TfrmProducaoPropria::VerificaSubestoques()
{
    if (cb_EstOri->currentIndex() < 0) {
        MostraMensagem(QStringLiteral("Informe o estoque dos insumos."), kAviso, 1);
        cb_EstOri->setFocus();
        return false;
    }
    if (cb_EstDes->currentIndex() < 0) {
        MostraMensagem(QStringLiteral("Informe o estoque dos produtos próprios."), kAviso, 1);
        cb_EstDes->setFocus();
        return false;
    }
    return true;
}

// On a failure `linha` holds the record to show. The grid goes to that row and column before the
// message appears, and gets the focus back after it.
bool TfrmProducaoPropria::VerificaLinhasGrade(const QDateTime& agora)
{
    int linha = 0;
    const TFalhaLinhaProducao falha = m_dm->VerificaLinhas(agora, linha);
    if (!falha.Falhou())
        return true;
    m_dm->qr_Ppr->SetRecNo(linha);
    gd_Ppr->VaiParaCampo(falha.campo);
    MostraMensagem(falha.mensagem, kAviso, 1);
    FocaGrade();
    return false;
}

bool TfrmProducaoPropria::GravaProducao()
{
    // The server's time is taken once, so the row tests and the posting work with the same moment.
    const QDateTime agora = ObtemDataHoraServidor();
    TZQuery* q = m_dm->qr_Ppr;
    // Settles a row still being edited before the list is tested for being empty.
    q->CheckBrowseMode();
    if (!q->Active() || q->IsEmpty()) {
        MostraMensagem(QStringLiteral("Para produzir é necessário informar ao menos um produto."), kAviso, 1);
        FocaGrade();
        return false;
    }
    if (!VerificaSubestoques())
        return false;
    // Read anew for each posting; the same record that passes the test supplies the launch types
    // handed to GravaProducoes.
    const TTiposProducao tipos = m_dm->LeTiposLancamento();
    const QString falhaTipos = VerificaTiposLancamento(tipos, FilialAtual);
    if (!falhaTipos.isEmpty()) {
        MostraMensagem(falhaTipos, kAviso, 1);
        FocaGrade();
        return false;
    }
    if (!VerificaLinhasGrade(agora))
        return false;

    TParametrosProducao p;
    p.codmulOri = cb_EstOri->currentData().toInt();
    p.codmulDes = cb_EstDes->currentData().toInt();
    p.agora = agora;
    p.tiplanPpr = tipos.tiplanPpr;
    p.tiplanIns = tipos.tiplanIns;
    p.lanvlrIns = tipos.ins.lanvlr;
    const TResultadoProducao r = m_dm->GravaProducoes(p);
    if (!r.gravado) {
        MostraMensagem(r.mensagem, r.titulo, r.tipo);
        FocaGrade();
        return false;
    }
    MostraMensagem(QStringLiteral("Produção realizada com sucesso!"), kAviso, 2);
    // Bit 2 asks for printing: 3 & 2 gives 2 and prints, 1 & 2 gives 0 and does not. Only the
    // numbers just posted are passed on.
    if (m_modoConfirmacao & 2)
        ImprimeProducao(r.numeros);
    return true;
}

void TfrmProducaoPropria::ImprimeProducao(const QStringList& numeros)
{
    TdmProducaoPropria* dm = m_dm;
    dm->AbreImpressao(FilialAtual, numeros);
    QWidget* formulario = nullptr;
    std::unique_ptr<TFRMRELATORIOS> janela(TFRMRELATORIOS::CriaRelatorio(
        nullptr, [dm]() -> QWidget* { return new TrelProducaoPropria(dm); }, formulario, QStringLiteral("rp_ProducaoPropria"),
        QStringLiteral("ds_ProducaoPropria"), ObtemCaminhoRelatorio(pm_Ok->RBList.value(0), m_modeloImpressao), QString(),
        QString(), QString(), QString(), QString(), QString(), false, true, QString()));
    janela->exec();
    // The report window goes before the query is closed, since its report was built on the data
    // module that holds this query.
    janela.reset();
    dm->qrDin_ImpProducao->Close();
}
