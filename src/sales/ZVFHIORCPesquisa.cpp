// The DAV movement window: the search with its checks, the details of the current DAV, the
// customer and DAV look-ups, opening a linked note and the print.
#include "ZVFHIORC.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDHIORC.h"
#include "ZVDLCPAR.h"
#include "ZVFCONNT.h"
#include "ZVFLCPAR.h"
#include "ZVFRELAT.h"
#include "ZVRHIORC.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "zvdlcord.h"
#include "zvflcord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString Aviso = QStringLiteral("Aviso");

// No selection gives an empty string, so the callers need one test for both "nothing chosen" and
// "empty code". A findData that finds nothing returns -1, and setting that index ends up here as
// empty too.
QString Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }
// A QDateEdit has to hold some date, so its minimum date stands for "not filled in".
bool DataVazia(const QDateEdit* d) { return d->date() == d->minimumDate(); }

// Returns false in every case, so a check can show its message, place the focus and fail in one
// return statement.
bool Falha(QWidget* campo, const QString& texto)
{
    MostraMensagem(texto, Aviso, 2);
    if (campo->isEnabled())
        campo->setFocus();
    return false;
}

} // namespace

// Step 1 of the search: the checked filters without a value, in order.
bool TfrmHistoricoOrcamento::ChecaFiltros()
{
    // The checks stop at the first failure, so one message appears at a time. The customer is not
    // tested here because it has no check box: Filtro takes it when complete.
    if (chSitDav->isChecked() && Codigo(cbSitDav).isEmpty())
        return Falha(cbSitDav, QStringLiteral("Selecione a situação do DAV para efetuar a pesquisa."));
    if (chSitRomaneio->isChecked() && Codigo(cbSitRomaneio).isEmpty())
        return Falha(cbSitRomaneio, QStringLiteral("Selecione a situação do romaneio para efetuar a pesquisa."));
    if (chSitSeparacao->isChecked() && Codigo(cbSitSeparacao).isEmpty())
        return Falha(cbSitSeparacao, QStringLiteral("Selecione a situação da separação para efetuar a pesquisa."));
    if (chVendedor->isChecked() && Codigo(cbVendedor).isEmpty())
        return Falha(cbVendedor, QStringLiteral("Selecione o vendedor para efetuar a pesquisa."));
    if (chRegiao->isChecked() && Codigo(cbRegiao).isEmpty())
        return Falha(cbRegiao, QStringLiteral("Selecione a região para efetuar a pesquisa."));
    // The focus goes to the first empty date: with both empty it lands on edDe, with only the end
    // missing on edAte.
    if (chPeriodo->isChecked() && (DataVazia(edDe) || DataVazia(edAte)))
        return Falha(DataVazia(edDe) ? edDe : edAte, QStringLiteral("Selecione o período para efetuar a pesquisa."));
    // Both halves of the key are needed, and a number of blanks counts as empty. The cast gives
    // the two branches of the conditional one common pointer type, as a combo and a line edit do
    // not convert to each other.
    if (chDav->isChecked() && (Codigo(cbFilDav).isEmpty() || edNumDav->text().trimmed().isEmpty()))
        return Falha(Codigo(cbFilDav).isEmpty() ? static_cast<QWidget*>(cbFilDav) : edNumDav,
                     QStringLiteral("Selecione o DAV para efetuar a pesquisa."));
    if (chTitulo->isChecked() && Codigo(cbTitulo).isEmpty())
        return Falha(cbTitulo, QStringLiteral("Selecione o título para efetuar a pesquisa."));
    return true;
}

// Copies into the filter only what is in force. A condition whose box is off keeps the default of
// the structure, and btPesquisarClick then asks AlgumFiltro whether anything was set.
TFiltroHistoricoOrcamento TfrmHistoricoOrcamento::Filtro() const
{
    TFiltroHistoricoOrcamento f;
    const QString filcli = Codigo(cbFilCli), codcli = edCodCli->text();
    // Branch and code count only as a pair. The trim is just for the test: the code goes on as
    // typed, because SelecionaCliente pads it on the left with blanks and trimming would lose
    // them.
    if (!filcli.isEmpty() && !codcli.trimmed().isEmpty()) {
        f.filcli = filcli;
        f.codcli = codcli;
    }
    if (chSitDav->isChecked())
        f.situacaoDav = Codigo(cbSitDav);
    // The first three characters of the combo's data are the branch and the rest is the user code:
    // "00100042" gives filven "001" and codven "00042".
    if (chVendedor->isChecked() && !Codigo(cbVendedor).isEmpty()) {
        // FILUSU followed by CODUSU.
        f.filven = Codigo(cbVendedor).left(3);
        f.codven = Codigo(cbVendedor).mid(3);
    }
    if (chPeriodo->isChecked() && !DataVazia(edDe) && !DataVazia(edAte)) {
        f.de = edDe->date();
        f.ate = edAte->date();
    }
    if (chDav->isChecked() && !Codigo(cbFilDav).isEmpty() && !edNumDav->text().trimmed().isEmpty()) {
        f.codfil = Codigo(cbFilDav);
        f.numped = edNumDav->text();
    }
    if (chSitRomaneio->isChecked())
        f.situacaoRomaneio = Codigo(cbSitRomaneio);
    if (chSitSeparacao->isChecked())
        f.situacaoSeparacao = Codigo(cbSitSeparacao);
    if (chRegiao->isChecked())
        f.regiao = Codigo(cbRegiao);
    if (chTitulo->isChecked())
        f.titulo = Codigo(cbTitulo);
    return f;
}

// A failure here is shown but does not stop the search, which goes on after the message. Only
// Exception is caught; other types reach the caller.
void TfrmHistoricoOrcamento::VinculaRomaneios()
{
    try {
        m_dm->VinculaRomaneio();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao executar função VINCULA_ROMANEIO. Erro: ") + e.Message(), QStringLiteral("Erro"), 0);
    }
}

void TfrmHistoricoOrcamento::btPesquisarClick()
{
    // Moves the focus off the field being edited, so that whatever runs on leaving it, such as
    // normalising the DAV number, happens before the filters are read. A focus outside this window
    // is left alone.
    if (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w))
        focusNextChild();
    if (!ChecaFiltros())
        return;
    const TFiltroHistoricoOrcamento f = Filtro();
    // With no box ticked and no complete customer the search would have no condition at all, so it
    // is refused before any query runs.
    if (!f.AlgumFiltro()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos uma condição!"), Aviso, 1);
        return;
    }
    VinculaRomaneios();
    TZQuery* q = m_dm->qrOrcamento;
    // The scroll handler is taken off while the query opens, otherwise positioning on a record
    // could load the details before the fields are formatted. It must be put back on both the
    // normal and the error path, or the tabs would stop following the current DAV.
    auto depois = q->AfterScroll;
    q->AfterScroll = nullptr;
    try {
        m_dm->AbreOrcamentos(f);
    } catch (...) {
        q->AfterScroll = depois;
        throw;
    }
    q->AfterScroll = depois;
    if (q->Active())
        FormataOrcamentos();
    // An empty result leaves the window in the filter state, so the user can change the conditions
    // and search again at once.
    if (!q->Active() || q->IsEmpty()) {
        m_dm->FechaTudo();
        MostraMensagem(QStringLiteral("Nenhum DAV satisfaz a condição"), Aviso, 2);
        cbFilCli->setFocus();
        return;
    }
    q->First(); // its AfterScroll opens the details
    // The state changes before the focus moves, since a disabled grid could not take it.
    EstadoResultado(true);
    grdOrcamento->setFocus();
}

// Needs the query open, because the settings go on its live fields. The grid is refreshed last so
// that its columns pick up the new formats.
void TfrmHistoricoOrcamento::FormataOrcamentos()
{
    TZQuery* q = m_dm->qrOrcamento;
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = true;
    for (const char* c : {"VLRPAR", "VLRTOT", "VLRDES", "VLRADI"})
        ConfiguraCampoNumerico(&q->FieldByName(QString::fromLatin1(c)), 12, 2, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("PESBRU")), 14, 4, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("VOLUME")), 15, 5, false, 0);
    grdOrcamento->AtualizaColunas();
}

// Runs each time the current DAV changes: the details are reopened for it and their value fields
// formatted again.
void TfrmHistoricoOrcamento::qrOrcamentoAfterScroll()
{
    m_dm->AbreDetalhes();
    // The two queries need not share the same columns, so FindField is used and a missing field is
    // skipped.
    for (TZQuery* q : {m_dm->qrNotas, m_dm->qrRomaneios})
        if (q->Active())
            for (const char* c : {"VLRLIQ", "VLRNOT", "DESCON", "VLRFRE"})
                if (TZField* f = q->FindField(QString::fromLatin1(c)))
                    ConfiguraCampoNumerico(f, 12, 2, false, 0);
    for (TZGrade* g : {grdNotas, grdRomaneios})
        g->AtualizaColunas();
}

void TfrmHistoricoOrcamento::btCancelarClick()
{
    // Data first, then the state, then the focus: the combo can take the focus only once the
    // filters are enabled again.
    m_dm->FechaTudo();
    EstadoResultado(false);
    cbFilCli->setFocus();
}

// Fills the filters as a user would and goes through the normal search, so the same checks and
// messages apply. A branch or title not found in its combo leaves it unselected, and ChecaFiltros
// then stops the search.
void TfrmHistoricoOrcamento::AbreChaveHistorico()
{
    TChaveDav chave;
    if (!LeChaveDav(ObtemReferenciaHistorico(), chave))
        return;
    // Cleared before the search so that the same reference is not used a second time.
    DefineReferenciaHistorico(QString());
    chTitulo->setChecked(true);
    chDav->setChecked(true);
    cbFilDav->setCurrentIndex(cbFilDav->findData(chave.codfil));
    edNumDav->setText(NormalizaNumeroDav(chave.numped));
    cbTitulo->setCurrentIndex(cbTitulo->findData(chave.tipped));
    btPesquisarClick();
}

// ---------------------------------------------------------------------------------------
// Look-ups

void TfrmHistoricoOrcamento::SelecionaCliente(bool saindo)
{
    QString filial = Codigo(cbFilCli);
    QString codigo = edCodCli->text().trimmed();
    auto limpa = [this] {
        cbFilCli->setCurrentIndex(-1);
        edCodCli->clear();
        edNomCli->clear();
        edUltNom->clear();
    };
    // Called from the button, with saindo false, empty values go on to the look-up instead of
    // clearing the customer.
    if (saindo && (filial.isEmpty() || codigo.isEmpty())) {
        limpa();
        return;
    }
    // "123" becomes three blanks followed by "123". An empty code stays empty, as padding would
    // turn it into six blanks.
    if (!codigo.isEmpty())
        codigo = PreencheEsquerda(codigo, QLatin1Char(' '), 6);
    // A look-up without a result clears all four fields, so no name is left beside a code it does
    // not belong to.
    if (!CriaFrmAchaPar()->LocalizaParceiro(filial, codigo)) {
        limpa();
        return;
    }
    cbFilCli->setCurrentIndex(cbFilCli->findData(filial));
    edCodCli->setText(codigo);
    TZQuery* p = CriaDmAchaPar()->qrDin_Parceiro;
    if (p && p->Active() && !p->IsEmpty()) {
        edNomCli->setText(p->FieldByName(QStringLiteral("NOMCLI")).AsString());
        edUltNom->setText(p->FieldByName(QStringLiteral("ULTNOM")).AsString());
    }
}

void TfrmHistoricoOrcamento::LocalizaDav()
{
    TfrmAchaOrd* dialogo = CriaFrmAchaOrd();
    if (dialogo->Mostra() != QDialog::Accepted)
        return;
    TZQuery* r = CriaDmAchaOrd()->qrDin_Pes;
    if (r->Active() && !r->IsEmpty()) {
        cbFilDav->setCurrentIndex(cbFilDav->findData(r->FieldByName(QStringLiteral("CODFIL")).AsString()));
        edNumDav->setText(NormalizaNumeroDav(r->FieldByName(QStringLiteral("NUMPED")).AsString()));
    }
    // Closed only after both values have been copied out of the current record.
    r->Close();
}

void TfrmHistoricoOrcamento::EdNumDavExit()
{
    if (!edNumDav->text().isEmpty())
        edNumDav->setText(NormalizaNumeroDav(edNumDav->text()));
}

// ---------------------------------------------------------------------------------------
// Linked note

void TfrmHistoricoOrcamento::btConsultaNotaClick()
{
    focusNextChild();
    if (!TemPermissao(38)) {
        MostraMensagem(QStringLiteral("Usuário sem permissão 038 - Consultar vendas"), Aviso, 2);
        return;
    }
    TZQuery* n = m_dm->qrNotas;
    // Gives an empty string when no note is current, so a closed query, an empty one and a blank
    // field are handled alike.
    auto valor = [n](const char* campo) {
        return n->Active() && !n->IsEmpty() ? n->FieldByName(QString::fromLatin1(campo)).AsString() : QString();
    };
    // Any one of the three is enough to go on; only when all are empty is there no note.
    if (valor("NUMECF").isEmpty() && valor("CODSER").isEmpty() && valor("NUMNOT").isEmpty()) {
        MostraMensagem(QStringLiteral("DAV sem nota vinculada."), Aviso, 2);
        return;
    }
    // A note window already on screen is reused and just receives the new key.
    TFrmConNot* nota = FrmConNot && FrmConNot->isVisible() ? FrmConNot : nullptr;
    if (!nota) {
        // The work area this window lives in; a window shown on its own looks for the main one.
        QMdiArea* area = nullptr;
        if (auto* propria = qobject_cast<QMdiSubWindow*>(parentWidget()))
            area = propria->mdiArea();
        for (QWidget* topo : QApplication::topLevelWidgets())
            if (!area)
                area = topo->findChild<QMdiArea*>();
        if (area) {
            nota = new TFrmConNot();
            QMdiSubWindow* sub = area->addSubWindow(nota);
            // Closing the subwindow deletes it together with the note window inside it.
            sub->setAttribute(Qt::WA_DeleteOnClose);
        } else {
            nota = new TFrmConNot(nullptr);
        }
    }
    // The key must be in place before the exit handler is called by hand, since no focus change
    // triggers it here.
    nota->DefineChave(valor("CODFIL"), valor("CODSER"), valor("NUMECF"), valor("NUMNOT"));
    nota->EdnotaExit();
    // The frame is shown as well, because a widget inside a hidden subwindow stays invisible.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(nota->parentWidget()))
        sub->show();
    nota->show();
}

// ---------------------------------------------------------------------------------------
// Print

void TfrmHistoricoOrcamento::btImprimirClick()
{
    if (!m_dm->qrItens->Active())
        return;
    grdItens->setUpdatesEnabled(false);
    const QList<int> itens = m_dm->ItensMarcados();
    grdItens->setUpdatesEnabled(true);
    if (itens.isEmpty()) {
        MostraMensagem(QStringLiteral("É necessário selecionar ao menos um item para impressão."), Aviso, 1);
        return;
    }
    const QString modelo = pmImprimir->CaminhoEscolhido();
    // Report windows open before this print: one made by a set-up that then failed is freed.
    QList<QPointer<TFRMRELATORIOS>> antes;
    // The list holds QPointers, so a window freed in the meantime becomes null instead of a
    // dangling address.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<TFRMRELATORIOS*>(w))
            antes << r;
    // Becomes null by itself when the report window frees the holder, which lets the later steps
    // see whether it still exists.
    QPointer<TfrmImpMovDav> criado;
    try {
        TdmHistoricoOrcamento* dm = m_dm;
        m_holder = nullptr;
        auto* holder = new TfrmImpMovDav();
        m_holder = holder;
        criado = holder;
        holder->AssociaPipelines(dm);
        dm->AbreImpressao(itens);
        holder->MontaModelo();
        TZQuery* orc = dm->qrOrcamento;
        // An empty text means the user holds permission 418; otherwise the report window receives
        // the name of the missing permission.
        const QString permissao = TemPermissao(418) ? QString() : QStringLiteral("418 - Acessar a edição de Report de DAV");
        TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
            QApplication::activeWindow(), {}, m_holder, QStringLiteral("rpGraficoDAV"), QStringLiteral("dsGraficoDAV"),
            ObtemCaminhoRelatorio(QStringLiteral("Grafico=MOVDAV"), modelo), QString(),
            orc->FieldByName(QStringLiteral("FILCLI")).AsString(), orc->FieldByName(QStringLiteral("CODCLI")).AsString(),
            ObtemPastaTemporaria() + QStringLiteral("imprime.txt"), orc->FieldByName(QStringLiteral("CODFIL")).AsString(),
            orc->FieldByName(QStringLiteral("NUMPED")).AsString(), false, false, permissao);
        // The report window frees the holder with itself.
        m_holder = nullptr;
        if (criado)
            criado->AjustaTipoEntrega(); // also over a template the window loaded
        // exec blocks until the window is closed, so the deletion below comes after the user has
        // finished with it.
        if (janela && !janela->isVisible())
            janela->exec();
        delete janela;
    } catch (const std::exception& e) {
        DescartaImpressao(antes, criado, QString::fromUtf8(e.what()));
    } catch (...) {
        DescartaImpressao(antes, criado, QStringLiteral("Erro desconhecido"));
    }
    // Reached after success and failure alike, because both handlers above swallow the error.
    m_dm->FechaImpressao();
}

// Errors while preparing or showing the print end it without a word on screen: they go to the
// error log, and the report window the failed set-up made (with the holder it took) is freed.
void TfrmHistoricoOrcamento::DescartaImpressao(const QList<QPointer<TFRMRELATORIOS>>& antes,
                                               const QPointer<TfrmImpMovDav>& holder, const QString& erro)
{
    GravaLogErro(erro, QStringLiteral("Impressão do DAV"), objectName());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && !antes.contains(r))
            delete r;
    // Deleting the report window may already have freed the holder. The QPointer is null in that
    // case, which prevents a second delete.
    if (holder)
        delete holder.data();
    m_holder = nullptr;
}
