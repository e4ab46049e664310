// The received-cheques window at work: the search, the grid's commands, the pre-discount, the
// confirmation with its files, and the keys and closing.
#include "ZVFCHCTR.h"

#include "ZVCGrade.h"
#include "ZVDCHCTR.h"
#include "ZVDCHCTRRegras.h"
#include "ZVDLCPAR.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

QString Aviso() { return QStringLiteral("Aviso"); }
// The edit's minimum date counts as "no date", as does a blank text, so a criterion cannot use the
// minimum date itself as a real value.
bool DataPreenchida(const QDateEdit* d) { return d->date() != d->minimumDate() && !d->text().trimmed().isEmpty(); }
// An unfilled edit becomes a null QDate, so the criteria never carry the edit's minimum date as if
// it had been typed.
QDate DataDe(const QDateEdit* d) { return DataPreenchida(d) ? d->date() : QDate(); }
QString Dinheiro(Currency v) { return FormatFloat(QStringLiteral("#,##0.00"), v.ParaReal()); }

} // namespace

// ------------------------------------------------------------------ events

void TfrmDepChe::LigaEventos()
{
    // A new criterion box has to join this list, otherwise ticking it does not refresh the panel
    // through AjustaCores. The false argument stands for selection mode; btPesquisarClick passes
    // true once there is a result.
    const QList<QCheckBox*> caixas{ckNroDep,     ckPortador, ckVencDesde, ckVencAte,       ckDescDesde, ckDescAte,
                                   ckRecDesde,   ckRecAte,   ckVendaDesde, ckVendaAte,     CheckBoxUsuario, ckPlaca,
                                   ckDoc,        CheckBoxPar, ckFornecedor, cb_ValorCheque, ck_ExpBradesco};
    for (QCheckBox* c : caixas)
        connect(c, &QCheckBox::toggled, this, [this] { AjustaCores(false); });
    connect(DBComboSituacao, &QComboBox::currentIndexChanged, this, [this] { MontaAcoes(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(btParceiro, &QToolButton::clicked, this, [this] { SelecionaParceiro(true); });
    // editingFinished also fires when the user merely tabs through. isModified is true only after
    // typing, since setText clears it, so a partner already chosen is not looked up again.
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        if (ComboDlgPar->isModified() && !ComboDlgPar->text().trimmed().isEmpty())
            SelecionaParceiro(false);
    });
    connect(btFornecedor, &QToolButton::clicked, this, [this] { SelecionaFornecedor(QString(), QString(), QLatin1Char('F')); });
    connect(cbcodfor, &QLineEdit::editingFinished, this, [this] {
        if (cbcodfor->isModified() && !cbcodfor->text().trimmed().isEmpty())
            SelecionaFornecedor(cbfilfor->currentData().toString(),
                                PreencheEsquerda(cbcodfor->text(), QLatin1Char(' '), 6), QLatin1Char('F'));
    });
    // Codes are right-aligned with spaces to a fixed width: with n = 3, "7" becomes "  7". A blank
    // field stays as it is, so it still reads as "no criterion", and longer text is not cut.
    const auto alinha = [this](QLineEdit* e, int n) {
        connect(e, &QLineEdit::editingFinished, this, [e, n] {
            if (!e->text().trimmed().isEmpty())
                e->setText(e->text().trimmed().rightJustified(n, QLatin1Char(' ')));
        });
    };
    alinha(edNroBco, 3);
    alinha(edNumChe, 6);
    alinha(edNUMNOT, 6);
    alinha(edNUMECF, 3);
    alinha(edorigemECF, 3);
    for (QLineEdit* e : {ed_ValorInicial, ed_ValorFinal})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            if (!e->text().trimmed().isEmpty())
                e->setText(CompletaDecimaisCheque(e->text().trimmed()));
        });
    // Totals are loaded only when their tab comes up and a result is on screen; while the criteria
    // are being chosen there is nothing to total.
    connect(pcResultado, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1 && !Selecionando())
            m_dm->AbreTotais();
    });
    // Instalments are read when the panel opens. While it stays open, LinhaMudou reads them again
    // for each cheque the cursor reaches.
    connect(btParcelas, &QToolButton::toggled, this, [this](bool baixo) {
        pnlDetalhe->setVisible(baixo);
        if (baixo)
            m_dm->AbreParcelas();
    });
    connect(btZoom, &QToolButton::toggled, this, [this](bool z) {
        btZoom->setToolTip(z ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
        AplicaZoom();
    });
    // A model reset can change the columns, so the hiding done by the compact view is applied
    // again after each one.
    connect(grdDetalhe->Modelo(), &QAbstractItemModel::modelReset, this, [this] { AplicaZoom(); });
    connect(m_dm->DinDetalhe, &TZQuery::CursorMovido, this, [this] { PreencheZoom(); });
    // The three marking commands work on the data module, whose totals then differ; the footers do
    // not follow by themselves, so each command refreshes them.
    connect(bt_InvAcao, &QToolButton::clicked, this, [this] {
        m_dm->InverteSelecao();
        AtualizaRodapes();
    });
    connect(br_MarAcao, &QToolButton::clicked, this, [this] {
        m_dm->MarcaTodos();
        AtualizaRodapes();
    });
    connect(bt_DesAcao, &QToolButton::clicked, this, [this] {
        m_dm->DesmarcaTodos();
        AtualizaRodapes();
    });
    connect(btFinanceiro, &QToolButton::clicked, this, [this] { btFinanceiroClick(); });
    // The menu is adjusted each time it opens, because what can be replicated depends on the grid
    // column selected at that moment. Only TIPCCC and PAGAME qualify: with the cursor on VLRCHE,
    // for example, the entry reads "Não replica" and is disabled.
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] {
        const QString campo = grdItens->CampoSelecionado().toUpper();
        const bool pagame = campo == QLatin1String("PAGAME");
        if (campo != QLatin1String("TIPCCC") && !pagame) {
            acReplicar->setText(QStringLiteral("Não replica"));
            acReplicar->setEnabled(false);
        } else {
            QString titulo;
            for (const auto& c : grdItens->Colunas())
                if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
                    titulo = c.titulo;
            // Column titles may hold "~", which is replaced by a space for the menu text.
            acReplicar->setText(QStringLiteral("Replicar '") + titulo.replace(QLatin1Char('~'), QLatin1Char(' ')) + QLatin1Char('\''));
            // TIPCCC can be replicated under every action, PAGAME only when the rules let the
            // payment be edited under the current one.
            acReplicar->setEnabled(!pagame || PagamentoEditavelCheque(m_dm->Acao));
        }
        acReplicarFornecedor->setEnabled(m_dm->Acao == QLatin1Char('T'));
    });
    connect(acReplicar, &QAction::triggered, this, [this] { ReplicaClick(); });
    connect(acReplicarPortador, &QAction::triggered, this, [this] { ReplicaPortadorClick(); });
    connect(acReplicarFornecedor, &QAction::triggered, this, [this] { ReplicaFornecedorClick(); });
    connect(btCliente, &QToolButton::clicked, this, [this] { TrocaClienteClick(true); });
    // Only a typed code changes the customer. LinhaMudou clears the modified flag after loading
    // each row, so walking through the cheques and leaving this box alters nothing.
    connect(edCliCod, &QLineEdit::editingFinished, this, [this] {
        if (edCliCod->isModified())
            TrocaClienteClick(false);
    });
    // textChanged also fires when LinhaMudou loads another cheque's text. The focus test lets only
    // the user's own typing through, and an unmarked cheque does not receive the text.
    connect(DBOBSLOG, &QPlainTextEdit::textChanged, this, [this] {
        TZQuery* q = m_dm->DinCheque;
        if (!DBOBSLOG->hasFocus() || !m_dm->Marcada())
            return;
        // The dataset must be in an edit state before a field is set; when an edit is already
        // open, it simply continues.
        if (q->State() == TZDataSetState::dsBrowse)
            q->Edit();
        q->FieldByName(QStringLiteral("OBSLOG")).SetAsString(DBOBSLOG->toPlainText());
    });
    connect(btLocalizar, &QPushButton::clicked, this, [this] { btLocalizarClick(); });
    // Index 3 must remain the tab that holds the CMC7 box: selecting it puts the focus there,
    // ready for a reading.
    connect(pcDetalhes, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 3)
            edCMC7->setFocus();
    });
    connect(btCalcula, &QPushButton::clicked, this, [this] { btCalculaClick(); });
    // Changing either figure clears the calculated flag, so a result worked out from the old
    // percentage or rate no longer counts as current.
    for (QLineEdit* e : {VLRDES, TAXSER})
        connect(e, &QLineEdit::textChanged, this, [this] { m_dm->PreDescontoCalculado = false; });
    m_dm->AoProgredir = [this](int p) { pbArquivo->setValue(p); };
    // Every change of a cheque refreshes the operation value and the footers.
    connect(m_dm->DinCheque, &TZQuery::LinhaAlterada, this, [this] { AtualizaRodapes(); });
    // The filter reaches only the widgets that already exist, so this must run after the whole
    // screen is built. Grids and their direct children are left out and handle their own keys
    // first; the window gets its own events filtered too, for the activation test.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

// The actions on offer depend on the chosen situation, so the list is rebuilt and goes back to its
// first entry; an action picked earlier is not kept. The code stored with each entry is what
// Criterios later reads as the action.
void TfrmDepChe::MontaAcoes()
{
    DBComboAcao->clear();
    for (const TAcaoCheque& a : MontaAcoesCheque(DBComboSituacao->currentData().toString()))
        DBComboAcao->addItem(a.texto, QString(a.codigo));
    DBComboAcao->setCurrentIndex(0);
}

// The amount is padded on the left to 25 characters, so a text of 6 characters gets 19 spaces
// before it.
void TfrmDepChe::AtualizaValorOperacao()
{
    VLROPE->setText(Dinheiro(m_dm->TotalCheques).rightJustified(25, QLatin1Char(' ')));
}

// The sums are kept by the data module and only displayed here. Whatever marks or alters cheques
// has to end in this call, or the footers and the operation value show old figures.
void TfrmDepChe::AtualizaRodapes()
{
    AtualizaValorOperacao();
    grdItens->DefineTextoRodape(QStringLiteral("VLRCHE"), Dinheiro(m_dm->TotalCheques));
    grdItens->DefineTextoRodape(QStringLiteral("VLRFIN"), Dinheiro(m_dm->TotalEfetivo));
    grdItens->AtualizaCores();
}

// ------------------------------------------------------------------ search

TCriteriosCheque TfrmDepChe::Criterios() const
{
    // Values are copied even when their box is unticked; the flags travel beside them and tell
    // whether each one applies. The user's branch and code are not filled here: btPesquisarClick
    // looks them up.
    TCriteriosCheque c;
    c.situacao = DBComboSituacao->currentData().toString();
    c.acao = DBComboAcao->currentData().toString();
    // The ordering travels as the position in the list, so the entries of DBComboOrd cannot be
    // reordered without changing the code that reads this number.
    c.ordenacao = DBComboOrd->currentIndex();
    // With neither the cash nor the term button checked, cheques of both types are asked for.
    c.tipoCheque = rbVista->isChecked() ? tcAVista : rbPrazo->isChecked() ? tcAPrazo : tcTodos;
    c.parceiro = CheckBoxPar->isChecked();
    c.filcli = edParFil->currentData().toString();
    c.codcli = ComboDlgPar->text();
    c.documentoParceiro = ckDoc->isChecked();
    c.documento = edDoc->text();
    c.docFilial = edCODFIL->currentData().toString();
    // A field of spaces becomes empty, but a filled one keeps its alignment: "  7" is passed on
    // with its leading spaces.
    c.docEcf = edNUMECF->text().trimmed().isEmpty() ? QString() : edNUMECF->text();
    c.docSerie = ComboCODSER->currentData().toString();
    c.docNota = edNUMNOT->text();
    c.banco = edNroBco->text();
    c.agencia = edCodAge->text();
    c.conta = edConta->text();
    c.cheque = edNumChe->text();
    c.filialOrigem = ComboFilOrigem->currentData().toString();
    c.ecfOrigem = edorigemECF->text().trimmed().isEmpty() ? QString() : edorigemECF->text();
    c.usuario = CheckBoxUsuario->isChecked();
    c.apelido = ComboUsuario->currentText();
    c.deposito = ckNroDep->isChecked();
    c.numeroDepositos = seNroDep->value();
    c.portador = ckPortador->isChecked();
    c.codigoPortador = ComboPortador->currentData().toString();
    c.placa = ckPlaca->isChecked();
    c.textoPlaca = edPlaca->text();
    c.vencDesde = ckVencDesde->isChecked();
    c.vencAte = ckVencAte->isChecked();
    c.descDesde = ckDescDesde->isChecked();
    c.descAte = ckDescAte->isChecked();
    c.recDesde = ckRecDesde->isChecked();
    c.recAte = ckRecAte->isChecked();
    c.vendaDesde = ckVendaDesde->isChecked();
    c.vendaAte = ckVendaAte->isChecked();
    c.dVencDesde = DataDe(dtVencDesde);
    c.dVencAte = DataDe(dtVencAte);
    c.dDescDesde = DataDe(dtDescDesde);
    c.dDescAte = DataDe(dtDescAte);
    c.dRecDesde = DataDe(dtRecDesde);
    c.dRecAte = DataDe(dtRecAte);
    c.dVendaDesde = DataDe(dtVendaDesde);
    c.dVendaAte = DataDe(dtVendaAte);
    c.valor = cb_ValorCheque->isChecked();
    c.valorInicial = ed_ValorInicial->text();
    c.valorFinal = ed_ValorFinal->text();
    c.fornecedor = ckFornecedor->isChecked();
    c.filfor = cbfilfor->currentData().toString();
    c.codfor = cbcodfor->text();
    c.somenteComFornecedor = CheckCHRFOR->isChecked();
    c.bradesco = ck_ExpBradesco->isChecked();
    c.agenciaFilial = ed_AgeFil->text();
    return c;
}

// Runs a search from start to result: commit the field being typed, collect and check the
// criteria, confirm a slow search, query, then switch the window to grid mode. Each early return
// leaves the window in selection mode.
void TfrmDepChe::btPesquisarClick()
{
    // F4 calls this directly, so the button's state has to be tested here; a disabled button would
    // stop only the mouse.
    if (!btPesquisar->isEnabled())
        return;
    // F4 leaves the cursor where it is. Moving the focus makes the current field fire
    // editingFinished, so its alignment or look-up happens before Criterios reads it.
    focusNextChild();
    // Bank and branch are searched without padding. This comes after the focus move because
    // leaving the field aligns it again: "33" becomes " 33" there and "33" here.
    edNroBco->setText(edNroBco->text().trimmed());
    edCodAge->setText(edCodAge->text().trimmed());
    TCriteriosCheque c = Criterios();
    if (c.usuario && !c.apelido.trimmed().isEmpty())
        m_dm->LeUsuario(c.apelido, c.filusu, c.codusu);
    const QString recusa = VerificaCriteriosCheque(c);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, Aviso(), 1);
        return;
    }
    if (PesquisaChequeDemorada(c)
        && MostraMensagem(QStringLiteral("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"),
                          QStringLiteral("Pesquisa pedido"), 3)
               != idYes)
        return;
    // Refused criteria or an unconfirmed slow search return before this point, so they do not
    // touch the result side.
    grdItens->setEnabled(false);
    grdTotais->setEnabled(false);
    btZoom->setEnabled(false);
    gbPreDesconto->setVisible(false);
    int linhas = 0;
    // A failed query may leave the search half open; it is closed before the message, and the user
    // stays on the criteria.
    try {
        linhas = m_dm->Pesquisa(c);
    } catch (const Exception& e) {
        m_dm->FechaPesquisa();
        MostraMensagem(QStringLiteral("Problema na consulta. Erro: ") + e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    if (linhas == 0) {
        MostraMensagem(QStringLiteral("Nenhum cheque satisfaz a condição!"), Aviso(), 1);
        return;
    }
    TZQuery* q = m_dm->DinCheque;
    const auto regra = q->AfterScroll;
    // The handler already on the dataset runs first, so the screen is refreshed only after that
    // handler has dealt with the new row.
    q->AfterScroll = [this, regra](TZQuery& d) {
        if (regra)
            regra(d);
        LinhaMudou();
    };
    // The column is shown only for action T. The flag is set before AtualizaColunas so that the
    // grid takes it into account.
    q->FieldByName(QStringLiteral("TIPCCC")).Visible = m_dm->Acao == QLatin1Char('T');
    grdItens->AtualizaColunas();
    m_dm->AbreParcelas();
    // The pre-discount box belongs to action P, except when the cheques searched for are already
    // in situation "P".
    gbPreDesconto->setVisible(m_dm->Acao == QLatin1Char('P') && m_dm->Situacao != QLatin1String("P"));
    btZoom->setChecked(false);
    // The criteria go off under slot 2 and the result side comes on from slot 1. Each panel needs
    // its own slot, since the slot remembers which controls were already off.
    HabilitaPainelCheques(pnlSelecao, false, 2);
    HabilitaPainelCheques(pnlGrid, true, 1);
    AjustaCores(true);
    ModoGrade(true);
    AtualizaRodapes();
    LinhaMudou();
    grdItens->setFocus();
}

// Brings the detail side in line with the current cheque. It runs on every scroll, after a search
// and after a change of customer, and does nothing without a row.
void TfrmDepChe::LinhaMudou()
{
    TZQuery* q = m_dm->DinCheque;
    if (!q->Active() || q->IsEmpty())
        return;
    m_dm->AbreDetalhesCheque();
    if (btParcelas->isChecked())
        m_dm->AbreParcelas();
    // findData gives -1 for a branch not in the list, which leaves the combo with no selection
    // instead of the previous cheque's branch.
    edCliFil->setCurrentIndex(edCliFil->findData(q->FieldByName(QStringLiteral("FILCLI")).AsString()));
    edCliCod->setText(q->FieldByName(QStringLiteral("CODCLI")).AsString());
    edCliCod->setModified(false);
    edCliNome->setText(q->FieldByName(QStringLiteral("NOME")).AsString());
    // While the user is typing in the memo its text is not replaced, as that would move the
    // cursor; the typing is already copied to the field on each change.
    if (!DBOBSLOG->hasFocus())
        DBOBSLOG->setPlainText(q->FieldByName(QStringLiteral("OBSLOG")).AsString());
    AtualizaRodapes();
}

// ------------------------------------------------------------------ look-ups

void TfrmDepChe::SelecionaParceiro(bool dialogo)
{
    // With the dialog asked for, the look-up starts from empty keys; otherwise it starts from what
    // was typed. fil and cod come back with the partner found, and a false result leaves the
    // screen untouched.
    QString fil = dialogo ? QString() : edParFil->currentData().toString();
    QString cod = dialogo ? QString() : PreencheEsquerda(ComboDlgPar->text(), QLatin1Char(' '), 6);
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edParFil->setCurrentIndex(edParFil->findData(fil));
    ComboDlgPar->setText(cod);
    ComboDlgPar->setModified(false);
    // This query is shared with AtualizaNomeParceiro, so it is closed before its parameters are
    // set and closed again once the name is read.
    TZQuery* p = m_dm->Parceiro;
    p->Close();
    p->ParamByName(QStringLiteral("FILCLI")).SetValue(fil);
    p->ParamByName(QStringLiteral("CODCLI")).SetValue(cod);
    p->Open();
    DBNOMCLI->setText(p->IsEmpty() ? QString() : p->FieldByName(QStringLiteral("NOMCLI")).AsString());
    p->Close();
}

void TfrmDepChe::SelecionaFornecedor(const QString& filial, const QString& codigo, QChar modo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    // Mode F fills the supplier criterion on the selection panel and stops there. Any other mode
    // goes on to put the supplier on the cheques through TrocaFornecedor.
    if (modo == QLatin1Char('F')) {
        cbfilfor->setCurrentIndex(cbfilfor->findData(fil));
        cbcodfor->setText(cod);
        cbcodfor->setModified(false);
        TZQuery* f = m_dm->Fornecedor;
        f->Close();
        f->ParamByName(QStringLiteral("FILCLI")).SetValue(fil);
        f->ParamByName(QStringLiteral("CODCLI")).SetValue(cod);
        f->Open();
        dbNOMFOR->setText(f->IsEmpty() ? QString() : f->FieldByName(QStringLiteral("NOMCLI")).AsString());
        f->Close();
        return;
    }
    cb_filfor->setCurrentIndex(cb_filfor->findData(fil));
    cb_seqfor->setText(cod);
    m_dm->TrocaFornecedor(fil, cod);
    AtualizaRodapes();
}

void TfrmDepChe::TrocaClienteClick(bool dialogo)
{
    // The customer is changed only on a marked cheque; for others the typed code is ignored.
    if (!m_dm->Marcada())
        return;
    QString fil = dialogo ? QString() : edCliFil->currentData().toString();
    QString cod = dialogo ? QString() : PreencheEsquerda(edCliCod->text(), QLatin1Char(' '), 6);
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    m_dm->TrocaCliente(fil, cod);
    // Reloads the boxes from the dataset, so they show what the cheque now holds and not what was
    // typed.
    LinhaMudou();
}

void TfrmDepChe::btFinanceiroClick()
{
    TZQuery* q = m_dm->DinCheque;
    if (!q->Active() || q->IsEmpty())
        return;
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(QStringLiteral("CHR"), q->FieldByName(QStringLiteral("CODFIL")).AsString(),
                                                    q->FieldByName(QStringLiteral("SEQUEN")).AsString());
}

// ------------------------------------------------------------------ grid commands

void TfrmDepChe::ReplicaClick()
{
    // A refusal arrives as an exception and is shown as a warning. Focus and footers are restored
    // in both cases.
    try {
        m_dm->Replica(grdItens->CampoSelecionado());
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Aviso(), 1);
    }
    grdItens->setFocus();
    AtualizaRodapes();
}

void TfrmDepChe::ReplicaPortadorClick()
{
    const QString aviso = m_dm->ReplicaPortador();
    if (!aviso.isEmpty())
        MostraMensagem(aviso, QStringLiteral("Informação"), 2);
    AtualizaRodapes();
}

void TfrmDepChe::ReplicaFornecedorClick()
{
    m_dm->ReplicaFornecedor();
    AtualizaRodapes();
}

void TfrmDepChe::btLocalizarClick()
{
    // Only the digits of the reading are used. The box is emptied whether or not the cheque was
    // found, so the next reading does not join the last one; an empty reading gives no message.
    const QString digitos = DigitosCmc7(edCMC7->text());
    edCMC7->setText(digitos);
    if (!digitos.isEmpty() && !m_dm->LocalizaCmc7(digitos))
        MostraMensagem(QStringLiteral("Cheque não localizado nesta pesquisa!"), Aviso(), 1);
    edCMC7->clear();
    edCMC7->setFocus();
    AtualizaRodapes();
}

void TfrmDepChe::btCalculaClick()
{
    Currency percentual, taxa;
    const QString invalido = LePreDescontoCheques(VLRDES->text(), TAXSER->text(), percentual, taxa);
    // The wording of the message decides where the cursor goes: one containing "percentual" leads
    // to VLRDES, any other to TAXSER. Changing that text in the rules changes the focus here.
    if (!invalido.isEmpty()) {
        MostraMensagem(invalido, Aviso(), 1);
        (invalido.contains(QStringLiteral("percentual")) ? VLRDES : TAXSER)->setFocus();
        return;
    }
    const QString recusa = m_dm->CalculaPreDesconto(percentual, taxa);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, Aviso(), 1);
        // A refusal beginning with "Entre com" asks for something to be typed in the grid, so the
        // cursor moves to column 8 of the current row. Both the prefix and the column position
        // matter.
        if (recusa.startsWith(QStringLiteral("Entre com")))
            grdItens->setCurrentIndex(grdItens->Modelo()->index(grdItens->currentIndex().row(), 8));
    }
    AtualizaRodapes();
}

// ------------------------------------------------------------------ confirmation

bool TfrmDepChe::btOKClick()
{
    // Saves the batch in three stages: PreparaConfirmacao checks and may refuse, GravaConfirmacao
    // saves, and GeraArquivos writes the files. As F12 and closeEvent also call it, the button's
    // state is tested here.
    if (!btOK->isEnabled())
        return false;
    // Takes the focus out of the field being edited, so a value still being typed is committed
    // before the checks.
    focusNextChild();
    TConfirmacaoCheques c;
    c.acao = m_dm->Acao;
    c.situacao = m_dm->Situacao;
    c.tipoCheque = m_dm->TipoCheque;
    TLoteArquivoCheques lote;
    QString recusa;
    try {
        recusa = m_dm->PreparaConfirmacao(c, lote);
    } catch (const Exception& e) {
        recusa = e.Message();
    }
    // A refusal keeps the result open for correction, unlike a failure while saving, which ends
    // the search through Encerra.
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, Aviso(), 1);
        m_dm->AjustaColunasEditaveis();
        return false;
    }
    try {
        m_dm->GravaConfirmacao();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        Encerra();
        return false;
    }
    // Files come only after a successful save. GeraArquivos handles its own exceptions, so a file
    // that fails or is cancelled still ends in true: the cheques are already saved.
    GeraArquivos(c.acao == QLatin1Char('G'), lote.lista, lote.tipcob, lote.portad, c.tipoCheque);
    Encerra();
    return true;
}

void TfrmDepChe::GeraArquivos(bool deposito, const QString& lista, const QString& tipcob, const QString& portad, int tipo)
{
    const auto escolhe = [this] {
        const QString titulo = QStringLiteral("Selecione o caminho para gravar o arquivo");
        if (EscolheArquivo)
            return EscolheArquivo(titulo);
        QFileDialog d(this, titulo, QDir::homePath(), QStringLiteral("Arquivos de texto (*.txt)"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QStringLiteral("txt"));
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
    };
    // The two files are independent and each asks for its own name, so both dialogs may appear in
    // one confirmation. An empty name skips just that file, but an exception in the first also
    // skips the second.
    try {
        if (deposito) {
            const QString nome = escolhe();
            if (!nome.isEmpty())
                m_dm->GeraArquivoDeposito(nome, lista, tipcob, portad, tipo);
        }
        if (ck_ExpBradesco->isChecked()) {
            const QString nome = escolhe();
            if (!nome.isEmpty())
                m_dm->GeraArquivoBradesco(nome, ed_AgeFil->text());
        }
    } catch (const Exception& e) {
        pbArquivo->setValue(0);
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
}

void TfrmDepChe::btCancelaClick()
{
    if (!btCancela->isEnabled())
        return;
    // The question appears only when there is something to lose; any answer other than yes keeps
    // the result open.
    if (m_dm->AlteracoesPendentes()
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
               != idYes)
        return;
    Encerra();
}

// ------------------------------------------------------------------ keys and closing

bool TfrmDepChe::FormKeyDown(QKeyEvent* e)
{
    // Returns true when the key has been used up. Both eventFilter and keyPressEvent rely on that
    // to decide whether the key goes on.
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return true;
    case Qt::Key_F12:
        btOKClick();
        return true;
    case Qt::Key_Escape:
        // The cancel button's state tells whether there is a result to abandon, so a first Esc
        // leaves the grid and a second closes the window.
        if (btCancela->isEnabled())
            btCancelaClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        if (f == edCMC7) {
            btLocalizarClick();
            return true;
        }
        // The parent is tested as well because the focus may be on a cell editor inside a grid,
        // where Enter has to end the edit instead of moving on.
        if (!f || qobject_cast<QAbstractItemView*>(f) || qobject_cast<QAbstractItemView*>(f->parentWidget())
            || qobject_cast<QPlainTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f->parentWidget()))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

// The compact view of the instalments: the buyer's names, the sale and its net value leave
// the grid for a list of the current instalment.
void TfrmDepChe::AplicaZoom()
{
    const bool z = btZoom->isChecked();
    for (int s = 0; s < grdDetalhe->Modelo()->columnCount(); ++s) {
        // Grid columns and dataset fields are numbered separately, so the column is translated
        // before its name is read; a negative result means there is no field behind it.
        const int c = grdDetalhe->Modelo()->CampoDaColuna(s);
        if (c < 0)
            continue;
        const QString nome = m_dm->DinDetalhe->Fields(c).FieldName().toUpper();
        if (nome == QLatin1String("NOMCLI") || nome == QLatin1String("ULTNOM") || nome == QLatin1String("DATHOR")
            || nome == QLatin1String("VLRLIQ"))
            grdDetalhe->setColumnHidden(s, z);
    }
    lbZoom->setVisible(z);
    PreencheZoom();
}

void TfrmDepChe::PreencheZoom()
{
    lbZoom->clear();
    if (!btZoom->isChecked())
        return;
    TZQuery* q = m_dm->DinDetalhe;
    // Without a current instalment the four labels are still listed, with nothing after them.
    const bool tem = q->Active() && !q->IsEmpty();
    const auto campo = [&](const char* nome) { return tem ? q->FieldByName(QString::fromLatin1(nome)).AsString() : QString(); };
    QString venda, valor;
    if (tem) {
        venda = q->FieldByName(QStringLiteral("DATHOR")).AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        // The net value is shown with four decimals and a comma: 12.5 appears as "12,5000".
        valor = q->FieldByName(QStringLiteral("VLRLIQ")).AsCurrency().ParaTextoFixo(4, QLatin1Char(','));
    }
    lbZoom->addItems({QStringLiteral("Razão Social: ") + campo("NOMCLI"), QStringLiteral("Nome Fantasia: ") + campo("ULTNOM"),
                      QStringLiteral("Venda: ") + venda, QStringLiteral("Valor Líqüido: ") + valor});
}

// The partner's name again each time the window comes back: it may have changed meanwhile.
void TfrmDepChe::AtualizaNomeParceiro()
{
    // With branch or code blank there is no partner to read, and the name on screen stays as it
    // is.
    const QString fil = edParFil->currentData().toString();
    const QString cod = ComboDlgPar->text().trimmed();
    if (fil.isEmpty() || cod.isEmpty())
        return;
    TZQuery* p = m_dm->Parceiro;
    p->Close();
    p->ParamByName(QStringLiteral("FILCLI")).SetValue(fil);
    p->ParamByName(QStringLiteral("CODCLI")).SetValue(PreencheEsquerda(cod, QLatin1Char(' '), 6));
    p->Open();
    DBNOMCLI->setText(p->IsEmpty() ? QString() : p->FieldByName(QStringLiteral("NOMCLI")).AsString());
    p->Close();
}

bool TfrmDepChe::eventFilter(QObject* o, QEvent* e)
{
    // The window also becomes active while it is first being shown; m_mostrado holds the refresh
    // back until then.
    if (o == this && e->type() == QEvent::WindowActivate && m_mostrado)
        AtualizaNomeParceiro();
    // Keys sent to the window itself are left to keyPressEvent, which calls the same FormKeyDown;
    // handling them here as well could process one key twice.
    if (e->type() == QEvent::KeyPress && o != this) {
        auto* k = static_cast<QKeyEvent*>(e);
        // FormKeyDown uses up Enter, so the line edit never sees it and would not signal by
        // itself. The signal is sent here first, so "7" in the bank field is aligned before the
        // focus moves. The CMC7 box is excepted, as Enter there locates the cheque.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && o != edCMC7)
            if (auto* l = qobject_cast<QLineEdit*>(o))
                emit l->editingFinished();
        if (FormKeyDown(k))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

void TfrmDepChe::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmDepChe::closeEvent(QCloseEvent* e)
{
    if (m_dm->AlteracoesPendentes()) {
        const int r = MostraMensagem(QStringLiteral("Dados alterados. Salvar alterações antes de fechar ?"), Aviso(), 4);
        // The window stays open on cancel, and also when saving was chosen but btOKClick returned
        // false, so a refused batch can still be corrected.
        if (r == idCancel || (r == idYes && !btOKClick())) {
            e->ignore();
            return;
        }
        // Answering no ends the result and drops the changes; after a yes, btOKClick has already
        // called Encerra.
        if (r == idNo)
            Encerra();
    }
    for (TZQuery* q : {m_dm->LogChr, m_dm->qr_Ope, m_dm->DinDetalhe, m_dm->Parceiro})
        q->Close();
    m_dm->FechaPesquisa();
    AtualizaPeriodo();
    QWidget::closeEvent(e);
}
