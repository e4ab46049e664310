// TfrmParceiro: the OK command and its check of the whole partner (GravaParceiro), the
// role boxes and their rules, and the deactivation of a partner.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVDCDPAR.h"
#include "ZVFCRTCAD.h"
#include "ZVUBUCEP.h"
#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFabricaParamCfgSistema.h"
#include "ZVUFormat.h"
#include "ZVUFuncoesTela.h"
#include "ZVUMensagem.h"
#include "ZVUParamCfgSistema.h"
#include "ZVUParceiroRegras.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

using namespace parceiro_tela;

// Both hooks start out empty, and ConcluiGravacao tests each one before calling it, so the save
// works when nothing has been assigned. They are static: one assignment serves every instance of
// the form.
std::function<void(const QString&, const QString&)> TfrmParceiro::AbreQuestionario;
std::function<void()> TfrmParceiro::AtualizaSimulacao;

namespace {
// Compared as text with the data of the country boxes and with CODPAI of the address rows, so it
// has to keep the exact form of the stored codes.
const QString Brasil = QStringLiteral("1058");
const QString Aviso = QStringLiteral("Aviso");

// Blanks count as empty, so a field padded with spaces fails a required-field check just as a null
// one does. A text "0" is not empty here; the checks where 0 means "not chosen" (CODSEX, ESTCIV,
// the categories) test AsInteger instead.
bool Vazio(const TZField& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// Whether the form shows a control: hidden neither itself nor by a panel around it. A tab
// page counts as shown even while another page is in front, so that what the check asks does
// not depend on the tab the user pressed OK from.
bool Mostrado(const QWidget* w, const QWidget* janela)
{
    // The walk climbs from the control towards the form. A hidden widget is let through when its
    // parent is a QStackedWidget, because QTabWidget keeps its pages in one and hides those that
    // are not in front. QWidget::isVisible() could not replace this test: it is false for a
    // control on a back page.
    for (; w && w != janela; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    // A null w means that the control was null or does not sit inside the form, and it counts as
    // not shown. Reaching the form itself leaves w non-null and gives true.
    return w != nullptr;
}

// The row of a dataset put into edit (a browse row only).
void Edita(TZQuery* q)
{
    // A closed or empty dataset, and one already in edit or insert, is left as it is, so callers
    // may repeat the call without checking the state first.
    if (q->Active() && q->State() == TZDataSetState::dsBrowse && !q->IsEmpty())
        q->Edit();
}
} // namespace

// ---------------------------------------------------------------------------------------
// Controls of the save, the roles and the deactivation

void TfrmParceiro::MontaControlesGravacao()
{
    // The new controls get their panel as parent, so Qt destroys them along with it. They have to
    // exist before the connect calls at the end of the method, which use the same pointers.
    ck_pedele = new QCheckBox(QStringLiteral("Pedido Eletrônico"), pnIdentificacao);
    ck_pedele->setObjectName(QStringLiteral("ck_pedele"));
    DB_REGESP = new QCheckBox(QStringLiteral("Regime Especial?"), pnIdentificacao);
    DB_REGESP->setObjectName(QStringLiteral("DB_REGESP"));
    DBCOD_RNTC = new QLineEdit(pnIdentificacao);
    DBCOD_RNTC->setObjectName(QStringLiteral("DBCOD_RNTC"));
    // The row count is read once, before anything is added, so the four widgets share one new row
    // below the existing ones. With another kind of layout the controls still exist as children of
    // the panel, but are not placed in it.
    if (auto* grade = qobject_cast<QGridLayout*>(pnIdentificacao->layout())) {
        const int linha = grade->rowCount();
        grade->addWidget(ck_pedele, linha, 0);
        grade->addWidget(DB_REGESP, linha, 1);
        grade->addWidget(new QLabel(QStringLiteral("RNTC:"), pnIdentificacao), linha, 2);
        grade->addWidget(DBCOD_RNTC, linha, 3);
    }
    // Closed until RegraFornecedor opens them, which depends on the supplier and carrier boxes and
    // on the form being in edit.
    ck_pedele->setEnabled(false);
    DB_REGESP->setEnabled(false);
    DBUSAREF->setEnabled(false);
    DBCOD_RNTC->setEnabled(false);
    ck_Cliente->setToolTip(
        QStringLiteral("O parceiro será considerado como cliente se houverem vendas registradas para o mesmo."));
    ck_Usuario->setToolTip(QStringLiteral(
        "Para definir ou não um parceiro como sendo usuário do sistema, vá na opção do menu \"Tabelas-Usuários\"!"));
    // These two stay enabled although a click cannot change them: a disabled box emits no clicked
    // signal, and the handlers that explain where the mark comes from would not run.
    ck_Cliente->setEnabled(true);
    ck_Usuario->setEnabled(true);
    Pinta(ck_Cliente, QPalette::Button);
    Pinta(ck_Usuario, QPalette::Button);

    DesativadoCli = new QToolButton(pnNome);
    DesativadoCli->setObjectName(QStringLiteral("DesativadoCli"));
    DesativadoCli->setAutoRaise(true);
    DesativadoCli->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    DesativadoCli->hide();
    if (auto* grade = qobject_cast<QGridLayout*>(pnNome->layout()))
        grade->addWidget(DesativadoCli, 1, 2);
    btDesativa->setToolTip(QStringLiteral("Desativar o registro. Via teclado use F6"));
    btDesativa->setEnabled(false);

    // The credit-bureau times, in years and months (placed in their groups by the SPC tab).
    const QList<std::tuple<QSpinBox**, QSpinBox**, const char*, const char*>> pares{
        {&se_AnoTra, &se_MesTra, "se_AnoTra", "se_MesTra"},
        {&se_AnoMor, &se_MesMor, "se_AnoMor", "se_MesMor"},
        {&se_AnoCas, &se_MesCas, "se_AnoCas", "se_MesCas"},
        {&se_AnoAnt, &se_MesAnt, "se_AnoAnt", "se_MesAnt"}};
    // Each tuple carries the address of a member pointer, so the loop stores the created spin box
    // in the form's own field. Months stop at 11 because twelve are entered as one more year: 30
    // months go in as 2 years and 6 months.
    for (const auto& [ano, mes, nomeAno, nomeMes] : pares) {
        *ano = new QSpinBox(tsSPC);
        (*ano)->setObjectName(QString::fromLatin1(nomeAno));
        (*ano)->setRange(0, 99);
        (*ano)->setSuffix(QStringLiteral(" ano(s)"));
        *mes = new QSpinBox(tsSPC);
        (*mes)->setObjectName(QString::fromLatin1(nomeMes));
        (*mes)->setRange(0, 11);
        (*mes)->setSuffix(QStringLiteral(" mês(es)"));
        for (QSpinBox* s : {*ano, *mes})
            connect(s, &QSpinBox::valueChanged, this, [this] {
                // Values set while a partner is being loaded must not put the SPC row into edit,
                // hence m_carregando. The handler does not copy the number to a field: it marks
                // the row as being edited, and GravaNoBanco reads the spin boxes at the save.
                if (!m_carregando && m_dm->SPC->Active())
                    Edita(m_dm->SPC);
            });
    }

    connect(OkBtn, &QToolButton::clicked, this, [this] { OKBtnClick(); });
    connect(btDesativa, &QToolButton::clicked, this, [this] { btnDesativaClick(); });
    // The role boxes are connected to clicked, not toggled. clicked comes from the user and is not
    // emitted by setChecked, so code that marks the boxes does not bring up the role questions and
    // messages.
    connect(ck_Cliente, &QCheckBox::clicked, this, [this] { cBoxClienteClick(); });
    connect(ck_Usuario, &QCheckBox::clicked, this, [this] { cBoxUsuariosClick(); });
    connect(CaixasPapeis[0], &QCheckBox::clicked, this, [this] { cBoxFornecedorClick(); });
    connect(CaixasPapeis[2], &QCheckBox::clicked, this, [this] { cBoxTransportadorClick(); });
    connect(ck_pedele, &QCheckBox::clicked, this, [this] { ck_pedeleClick(); });
}

// ---------------------------------------------------------------------------------------
// Roles

void TfrmParceiro::HabilitaPapeis()
{
    // Permission 152 opens the whole list; permission 2 opens just the first five boxes, indexes 0
    // to 4. Neither counts without the right to alter partners. With 2 but not 152, box 4 is
    // enabled and box 5 is not.
    const bool pode = PodeAlterarParceiro();
    const bool p152 = TemPermissao(152);
    const bool basicos = (p152 || TemPermissao(2)) && pode;
    for (int i = 0; i < CaixasPapeis.size(); ++i)
        CaixasPapeis[i]->setEnabled(i < 5 ? basicos : p152 && pode);
    DBATUCUS->setVisible(p152 && pode);
}

void TfrmParceiro::cBoxClienteClick()
{
    // The click has already flipped the box when the handler runs, so the earlier state is the
    // opposite of the current one. It is taken before the message, then put back.
    const bool antes = !ck_Cliente->isChecked();
    MostraMensagem(QStringLiteral("O parceiro será considerado como cliente se houverem vendas registradas para o mesmo!"),
                   QStringLiteral("Parceiros"), 0);
    // setChecked would emit toggled; blocking the signals keeps the way back from looking like a
    // change to other listeners.
    const QSignalBlocker b(ck_Cliente);
    ck_Cliente->setChecked(antes);
}

void TfrmParceiro::cBoxUsuariosClick()
{
    MostraMensagem(QStringLiteral("Para definir ou não um parceiro como sendo usuário do sistema utilize o cadastro de usuários!"),
                   QStringLiteral("Parceiros"), 0);
    const QSignalBlocker b(ck_Usuario);
    // The customer box works out its earlier state from the click; this one goes back to the mark
    // held in m_usuarioMarcado, so that member has to follow the partner being shown.
    ck_Usuario->setChecked(m_usuarioMarcado);
}

// Runs after the box has changed. Marking goes straight to RegraFornecedor. Unmarking first takes
// away the marks that depend on the role, PEDELE, USAREF and REGESP, each in its box and in the
// record together, and then lets RegraFornecedor close the controls.
void TfrmParceiro::cBoxFornecedorClick()
{
    QCheckBox* fornecedor = CaixasPapeis[0];
    if (!fornecedor->isChecked()) {
        if (ck_pedele->isChecked()) {
            // Outside the pharmacy vertical the supplier's "Meu Código" rows go only when the
            // user confirms; No keeps the supplier role.
            if (!FarmaciaAtiva && !ConfirmaExclusaoMeuCodigo()) {
                // The mark goes back before RegraFornecedor runs, because that method reads the
                // box. The return leaves PEDELE, USAREF and REGESP as they were.
                const QSignalBlocker b(fornecedor);
                fornecedor->setChecked(true);
                RegraFornecedor();
                return;
            }
            ck_pedele->setChecked(false);
            Grava("PEDELE", QStringLiteral("F"));
            ck_pedeleClick();
            DBUSAREF->setChecked(false);
            Grava("USAREF", QStringLiteral("F"));
        }
        if (DB_REGESP->isChecked()) {
            DB_REGESP->setChecked(false);
            Grava("REGESP", QStringLiteral("F"));
        }
    }
    RegraFornecedor();
}

// Works out which supplier and carrier controls are open from the boxes and m_editando alone. It
// asks nothing and writes no field, so it can be called again whenever one of those inputs
// changes.
void TfrmParceiro::RegraFornecedor()
{
    const bool fornecedor = CaixasPapeis[0]->isChecked();
    DB_REGESP->setEnabled(fornecedor && m_editando);
    ck_pedele->setEnabled(fornecedor && m_editando);
    gb_ObsFornecedor->setVisible(fornecedor);
    // DBUSAREF depends on ck_pedele and not directly on the supplier box, so a caller that takes
    // the supplier role away has to unmark ck_pedele before it gets here.
    DBUSAREF->setEnabled(ck_pedele->isChecked() && m_editando);
    const bool transportador = CaixasPapeis[2]->isChecked();
    DBCOD_RNTC->setEnabled(transportador && m_editando);
    Pinta(DBCOD_RNTC, transportador ? QPalette::Base : QPalette::Button);
}

void TfrmParceiro::ck_pedeleClick()
{
    if (!FarmaciaAtiva) {
        if (!ck_pedele->isChecked() && !ConfirmaExclusaoMeuCodigo())
            return;
        // The tab follows the mark. On unmarking, this line is reached after the user has
        // confirmed; in the pharmacy vertical neither the question nor the change of the tab takes
        // place.
        Fichario->setTabVisible(Fichario->indexOf(tsMeuCodigo), ck_pedele->isChecked());
    }
    DBUSAREF->setEnabled(ck_pedele->isChecked());
    // USAREF may not outlive PEDELE. Box and field are changed together so that the screen and the
    // record agree, and the field gets F, the same value the defaults of step 5 give, not null.
    if (!ck_pedele->isChecked() && DBUSAREF->isChecked()) {
        DBUSAREF->setChecked(false);
        Grava("USAREF", QStringLiteral("F"));
    }
}

// Marking opens the RNTC edit and writes nothing. Unmarking stores null in COD_RNTC and empties
// the edit, provided a partner row is loaded; the edit is closed and greyed in either case.
void TfrmParceiro::cBoxTransportadorClick()
{
    if (CaixasPapeis[2]->isChecked()) {
        DBCOD_RNTC->setEnabled(true);
        Pinta(DBCOD_RNTC, QPalette::Base);
        return;
    }
    if (m_dm->Clientes->Active() && !m_dm->Clientes->IsEmpty()) {
        Grava("COD_RNTC", QVariant());
        DBCOD_RNTC->clear();
    }
    DBCOD_RNTC->setEnabled(false);
    Pinta(DBCOD_RNTC, QPalette::Button);
}

// ---------------------------------------------------------------------------------------
// Deactivation

void TfrmParceiro::PreencheMotivosInativacao()
{
    // clear() deletes the actions the menu owns, and their connections go with them, so the method
    // can run again without doubled reasons or stale handlers.
    pm_Desativa->clear();
    TZQuery* q = m_dm->Desativa;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT CODTAB, DESINA FROM TD_INA WHERE INAATI = 'T' AND USOINA IN ('Q', 'C')"
                                " ORDER BY DESINA"));
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        QAction* item = pm_Desativa->addAction(q->FieldByName(QStringLiteral("DESINA")).AsString());
        // The code is copied into the closure and the action. By the time the user picks a reason
        // the query has moved on and been closed, so reading the field then would not work.
        const QVariant motivo = q->FieldByName(QStringLiteral("CODTAB")).Value();
        item->setData(motivo);
        connect(item, &QAction::triggered, this, [this, motivo] { AlternaSituacao(motivo); });
    }
    q->Close();
}

void TfrmParceiro::btnDesativaClick()
{
    // The exchange settings are read afresh on each click, so a changed EXCLUI counts without
    // reopening the form.
    TZQuery* ied = m_dm->qr_IED;
    ied->Close();
    ied->Open();
    // The destructor closes the query on each way out of the method, including the early returns
    // below and an exception.
    struct Fecha {
        TZQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{ied};
    // The caption doubles as the state. MostraSituacao writes exactly this text, ampersand
    // included, for an active partner, and ConfirmaIdentificacao compares with it too, so a change
    // of wording has to be made in the three places. Activating again takes no reason and does not
    // look at EXCLUI.
    if (btDesativa->text() != QLatin1String("D&esativa")) {
        AlternaSituacao(QVariant());
        return;
    }
    // No settings row allows the deactivation. With a row, just T allows it, so null or another
    // value forbids. The test of ALTERA in step 4 goes the other way round: there F alone forbids.
    if (!ied->IsEmpty() && ied->FieldByName(QStringLiteral("EXCLUI")).AsString() != QLatin1String("T")) {
        MostraMensagem(QStringLiteral("Não é possível desativar parceiros."), Aviso, 0);
        return;
    }
    // The reasons pop up at the mouse; choosing one flips the state, closing the menu does
    // nothing.
    pm_Desativa->popup(QCursor::pos());
}

void TfrmParceiro::AlternaSituacao(const QVariant& motivo)
{
    TZQuery* cli = m_dm->Clientes;
    if (!cli->Active() || cli->IsEmpty())
        return;
    // The row has to be in edit before SIGNAT and CODINA change. Nothing is posted here; the
    // change stays in the row until the partner is saved.
    EditaCliente();
    TZField& signat = cli->FieldByName(QStringLiteral("SIGNAT"));
    AtualizaSignat(false, signat); // null or 0 counts as 2; the sign flips
    TZField& codina = cli->FieldByName(QStringLiteral("CODINA"));
    // The sign is read after the flip, so it is the new state. A SIGNAT of 2 has become -2 and the
    // reason is stored; flipped back to 2, CODINA is cleared, so an active partner keeps no reason
    // for inactivity.
    if (signat.AsInteger() <= 0)
        codina.SetValue(motivo.isNull() ? QVariant() : motivo);
    else
        codina.Clear();
    MostraSituacao();
}

void TfrmParceiro::MostraSituacao()
{
    TZQuery* cli = m_dm->Clientes;
    if (!cli->Active())
        return;
    // Without a partner row the reason is looked up for code 0, which avoids reading CODINA from
    // an empty dataset.
    const QString motivo =
        m_dm->ObtemMotivoInativacao(cli->IsEmpty() ? 0 : int(cli->FieldByName(QStringLiteral("CODINA")).AsInteger()));
    const bool inativo = !cli->IsEmpty() && cli->FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0;
    DesativadoCli->setVisible(inativo);
    if (inativo) {
        lb_Desativa->setText(QLatin1Char('(') + motivo + QLatin1Char(')'));
        // What matters to the other methods is that this caption differs from "D&esativa"; both of
        // them take a different text to mean an inactive partner.
        btDesativa->setText(QStringLiteral("   &Ativa    "));
        btDesativa->setProperty("IndiceImagem", 88);
        // Activating needs no reason, so the menu is taken off and a click goes to
        // btnDesativaClick alone. The active branch attaches it again, with its own arrow beside
        // the button.
        btDesativa->setMenu(nullptr);
        btDesativa->setPopupMode(QToolButton::DelayedPopup);
        btDesativa->setToolTip(QStringLiteral("%1 o registro. Via teclado use F6").arg(QStringLiteral("Ativa")));
    } else {
        lb_Desativa->clear();
        btDesativa->setText(QStringLiteral("D&esativa"));
        btDesativa->setProperty("IndiceImagem", 9);
        btDesativa->setMenu(pm_Desativa);
        btDesativa->setPopupMode(QToolButton::MenuButtonPopup);
        btDesativa->setToolTip(QStringLiteral("%1 o registro. Via teclado use F6").arg(QStringLiteral("Desativa")));
    }
}

// ---------------------------------------------------------------------------------------
// OK

bool TfrmParceiro::TemVinculo() const
{
    // The link key has two halves, branch and code. One half alone does not count as a link and so
    // does not excuse a missing document in step 26.
    return !Campo("FILVIN").trimmed().isEmpty() && !Campo("CODVIN").trimmed().isEmpty();
}

// Prepares the save, runs GravaParceiro and sorts its outcomes. The sheets leave the edit state
// when it returns true; a refused check, an EAbort or an error skips that part, so the user can
// correct the data and press OK again.
void TfrmParceiro::OKBtnClick()
{
    if (!TemPermissao(1)) {
        MostraMensagem(QStringLiteral("Usuário sem a permissão 001 - Cadastrar Cliente."), Aviso, 1);
        return;
    }
    // VerificaCamposEnderecos calls m_buscaCep->Busca while it walks the addresses, so the search
    // has to point at the address controls of this form before the save starts.
    m_buscaCep->Cep = DBCODCEPCLI;
    m_buscaCep->CodLog = DBCODLOGCli;
    m_buscaCep->Endereco = DBENDERECli;
    m_buscaCep->Complemento = DBCOMPLECli;
    m_buscaCep->Bairro = DBBAIRROCli;
    // The edit being typed in hands its value to its field.
    if (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w))
        GravaVinculoDe(w);
    bool gravou = false;
    // An EAbort ends the save without a message, while other exceptions show theirs. Errors of the
    // database write arrive here too, since GravaNoBanco rethrows them after restoring the screen.
    try {
        gravou = GravaParceiro();
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    if (gravou) {
        AjustaEstadoFichas(false);
        m_docValidacao.clear();
        m_novo = false;
    }
}

// With UNE_NOME_SOBRENOME on, the screen may hold one joined name, and this brings back the
// two-edit view for the write. For an index other than 0 it changes labels and visibility; for a
// natural person UnirNome(false) also splits the text. m_nomeUnido keeps a second call from
// splitting a name that is already split.
void TfrmParceiro::MostraNomeGravado(bool uneNome)
{
    if (!uneNome)
        return;
    DBNOMCLI->setFixedWidth(328);
    DBULTNOM->show();
    lbULTNOM->show();
    if (DBFLGTIP->currentIndex() != 0) {
        lbULTNOM->setText(QStringLiteral("Nome Fantasia"));
        lbNOMCLI->setText(QStringLiteral("Razão Social"));
    } else {
        lbULTNOM->setText(QStringLiteral("Sobrenome"));
        lbNOMCLI->setText(QStringLiteral("Nome"));
        if (m_nomeUnido)
            UnirNome(false);
        m_nomeUnido = false;
    }
}

// Reverses MostraNomeGravado when the write throws, so the user finds the joined name again and
// the partner and SPC rows back in edit. The m_nomeUnido test prevents joining twice: the name is
// joined just when it is in the split state.
void TfrmParceiro::RestauraAposFalha(bool uneNome)
{
    EditaCliente();
    if (uneNome) {
        if (DBFLGTIP->currentIndex() != 0) {
            lbNOMCLI->setText(QStringLiteral("Razão Social / Nome Fantasia"));
        } else {
            lbNOMCLI->setText(QStringLiteral("Nome completo (Nome/Sobrenome):"));
            if (!m_nomeUnido)
                UnirNome(true);
            m_nomeUnido = true;
        }
        DBNOMCLI->setFixedWidth(526);
        DBULTNOM->hide();
        lbULTNOM->hide();
    }
    Edita(m_dm->SPC);
}

// What the steps of GravaParceiro share: the datasets, the lists of errors and desirable
// fields, where the first error sends the user, the identification question and the values
// read once at the start.
struct TfrmParceiro::TEstadoGravacao {
    // cli and end are initialised from dm, and members are initialised in the order of their
    // declaration, so dm has to stay declared above them.
    explicit TEstadoGravacao(TfrmParceiro* j) : janela(j), dm(j->m_dm), cli(dm->Clientes), end(dm->Enderecos) {}
    TfrmParceiro* janela;
    TdmParceiro* dm;
    TZQuery* cli;
    TZQuery* end;
    QString erros, desejaveis, pergunta, docsEndereco;
    QWidget *paginaErro = nullptr, *subPaginaErro = nullptr, *focoErro = nullptr;
    int indiceTipo = 0;
    QString tipoPessoa;
    bool uneNome = false;
    // True just when step 11 itself filled ISENTO. Without the flag desfazIsento could not tell
    // the default from a choice made by the user and would wipe both.
    bool isentoPadrao = false;
    QString numdoc, chave;

    TZField& f(const char* n) const { return cli->FieldByName(QString::fromLatin1(n)); }
    QString cfg(const char* n) const { return dm->ConfigTexto(QString::fromLatin1(n)); }
    TZField& fe(const char* n) const { return end->FieldByName(QString::fromLatin1(n)); }
    // Texts pile up so that one OK reports the collected problems together, while the place the
    // user is sent to is fixed by the first error that brings a page or a control. An error with
    // neither leaves that place open for the next one.
    void erro(const QString& texto, QWidget* pagina = nullptr, QWidget* foco = nullptr, QWidget* subPagina = nullptr)
    {
        erros += LinhaLista(texto);
        if (!paginaErro && !focoErro) {
            paginaErro = pagina;
            subPaginaErro = subPagina;
            focoErro = foco;
        }
    }
    // indexOf gives -1 for a page that is not in the tab widget, and such a page is skipped. The
    // outer page is chosen before the inner one.
    void mostraPagina(QWidget* pagina, QWidget* sub = nullptr) const
    {
        if (pagina && janela->Fichario->indexOf(pagina) >= 0)
            janela->Fichario->setCurrentWidget(pagina);
        if (sub && janela->FicharioEnd->indexOf(sub) >= 0)
            janela->FicharioEnd->setCurrentWidget(sub);
    }
    static void foca(QWidget* w)
    {
        // A control on a page that is not in front is not visible, so mostraPagina has to be
        // called before foca; in the reverse order the focus would not move.
        if (w && w->isVisible() && w->isEnabled())
            w->setFocus();
    }
    static void aviso(const QString& texto) { MostraMensagem(texto, Aviso, 1); }
    void check(const char* coluna, const QString& texto)
    {
        // The setting named by coluna decides what a missing field means. Both lists are handed
        // over, so the same text can end among the errors or among the desirable fields.
        RegistraCampoFaltante(cfg(coluna), texto, erros, desejaveis);
    }
    // The default final-consumer mark of step 11 goes when the save stops.
    void desfazIsento()
    {
        // With ISENTO back at null, step 11 decides anew at the next OK. Left in place, the
        // default T would pass for an answer of the user. Each stop after step 11 therefore has to
        // come through here.
        if (isentoPadrao) {
            janela->EditaCliente();
            f("ISENTO").Clear();
            janela->MostraCliente();
        }
    }
    // A stop from step 60 on: back to the document that failed.
    bool paraNaIdentificacao()
    {
        // docsEndereco is filled in step 62 and nowhere else, so a stop in 60 or 61 leads to the
        // partner's own document and one in 62 to the address's. The result is false so that a
        // step can stop by returning this call.
        if (!docsEndereco.isEmpty()) {
            mostraPagina(janela->tsEnderecos);
            foca(janela->DBNUMDOCEND);
        } else {
            mostraPagina(janela->tsIdentificacao);
            foca(janela->DBNUMDOC);
        }
        desfazIsento();
        return false;
    }
};

// Steps that return bool can stop the save at once, after showing their own message; the void ones
// collect errors that DecideGravacao judges together. The order matters: ESTRAN, set in step 6, is
// read in 12 and 25, chave, built in VerificaVinculoFiador, is read from 34 on, and the default of
// step 11 has to be undone by later stops. GravaNoBanco runs after the last check has passed.
bool TfrmParceiro::GravaParceiro()
{
    TEstadoGravacao s(this);
    if (!s.cli->Active() || s.cli->IsEmpty())
        return false;
    if (!IniciaGravacao(s)) // 1 to 4
        return false;
    AplicaPadroesParceiro(s);     // 5 to 7
    VerificaContaCorrente(s);     // 8, 9
    VerificaConsumidorRevenda(s); // 10 to 15
    if (!VerificaPessoaFisica(s)) // 16 to 18
        return false;
    VerificaNomes(s); // 19 to 23
    if (!VerificaCodigoAlternativo(s)) // 24
        return false;
    VerificaIdentificacao(s); // 25 to 29
    VerificaVinculoFiador(s); // 30 to 33
    if (!VerificaCamposConfiguraveis(s)) // 34 to 43
        return false;
    VerificaProspeccao(s);             // 44
    VerificaEnderecosAtivos(s);        // 45 to 48
    VerificaColunasPersonalizadas(s);  // 49, 50
    VerificaPapeisRemovidos(s);        // 51
    VerificaVeiculos(s);               // 52
    VerificaRegrasBonus(s);            // 53
    VerificaEnderecosPreferenciais(s); // 54
    VerificaAcordosComerciais(s);      // 55
    if (!VerificaCaracterizacao(s)) // 56
        return false;
    if (!DecideGravacao(s)) // 57 to 59
        return false;
    if (!ConfirmaIdentificacao(s)) // 60 to 62
        return false;
    if (!VerificaContasBancarias(s)) // 63
        return false;
    GravaNoBanco(s);
    ConcluiGravacao(s);
    return true;
}

bool TfrmParceiro::IniciaGravacao(TEstadoGravacao& s)
{
    s.indiceTipo = DBFLGTIP->currentIndex();
    s.tipoPessoa = FlgTipCombo();
    s.uneNome = s.cfg("UNE_NOME_SOBRENOME") == QLatin1String("T");

    // 1.
    if (Editavel(s.end))
        s.end->Post();
    // 2. The bearers per branch.
    if (const QString portadores = ValidaPortadoresFilial(); !portadores.isEmpty()) {
        MostraMensagem(portadores, Aviso, 1);
        // This stop and the next come before step 11, so there is no default mark to take back.
        return false;
    }
    // 3. (the lists start empty)
    // 4. Exchange settings may forbid altering partners.
    if (s.cli->Modified()) {
        // The setting is consulted just when the partner row itself has changes. A missing
        // settings row or a null ALTERA allows the save; F alone forbids it.
        m_dm->qr_IED->Close();
        m_dm->qr_IED->Open();
        const bool proibido = !m_dm->qr_IED->IsEmpty()
                              && m_dm->qr_IED->FieldByName(QStringLiteral("ALTERA")).AsString() == QLatin1String("F");
        m_dm->qr_IED->Close();
        if (proibido) {
            MostraMensagem(QStringLiteral("Não é possível alterar parceiros."), Aviso, 0);
            return false;
        }
    }
    return true;
}

void TfrmParceiro::AplicaPadroesParceiro(TEstadoGravacao& s)
{
    // 5. Defaults.
    EditaCliente();
    // Fills nulls and nothing else, so a value already chosen stays. The 0 given to CODSEX and
    // ESTCIV still counts as "not filled" in step 34, which tests for 0 and not for null.
    const auto padrao = [&](const char* c, const QVariant& v) {
        if (s.f(c).IsNull())
            s.f(c).SetValue(v);
    };
    padrao("CODSEX", 0);
    padrao("ESTCIV", 0);
    padrao("PP_FLG", QStringLiteral("F"));
    padrao("ATUCUS", QStringLiteral("T"));
    // LIMCHE is kept just while DBNAODIV is marked; otherwise a value left from before is removed.
    if (!DBNAODIV->isChecked() && !s.f("LIMCHE").IsNull())
        s.f("LIMCHE").Clear();
    padrao("PEDELE", QStringLiteral("F"));
    padrao("USAREF", QStringLiteral("F"));
    padrao("REGESP", QStringLiteral("F"));
    padrao("DENEGA", 1);
    // 6.
    Grava("ESTRAN", DBCODPAI->currentData().toString() != Brasil ? QStringLiteral("T") : QStringLiteral("F"));
    // 7.
    if (!CaixasPapeis[0]->isChecked() && !s.f("OBSFOR").IsNull())
        s.f("OBSFOR").Clear();
}

void TfrmParceiro::VerificaContaCorrente(TEstadoGravacao& s)
{
    // 8. Current-account limits.
    if (TZQuery* lim = m_dm->qrlim; lim->Active()) {
        // A row still being typed is posted first, so the walk below judges it with the others.
        if (Editavel(lim))
            lim->Post();
        for (lim->First(); !lim->Eof(); lim->Next()) {
            // Null CARENC and DESCON become 0 in each row. The row is put into edit just when
            // there is something to fill, and the post below closes it before the walk moves on.
            for (const char* c : {"CARENC", "DESCON"})
                if (lim->FieldByName(QString::fromLatin1(c)).IsNull()) {
                    Edita(lim);
                    lim->FieldByName(QString::fromLatin1(c)).SetValue(0);
                }
            if (Editavel(lim))
                lim->Post();
            const TZField& diafix = lim->FieldByName(QStringLiteral("DIAFIX"));
            // Null is accepted as "no fixed day". 1 and 31 pass, 0 and 32 are errors. The walk
            // goes on after an error, so two faulty rows give two messages.
            if (!diafix.IsNull() && (diafix.AsInteger() < 1 || diafix.AsInteger() > 31))
                s.erro(QStringLiteral("O Dia Fixo para Vencimento dever estar entre 1 e 31."), tsContaCorrente, grLimites);
            if (lim->FieldByName(QStringLiteral("TIPCOB")).IsNull())
                s.erro(QStringLiteral("Preencha um Portador em Conta Corrente/Limites da C/C."), tsContaCorrente, grLimites);
        }
    }
    // 9. Billing days.
    if (TZQuery* dxc = m_dm->qrdxc; dxc->Active() && dxc->FindField(QStringLiteral("DIASEM"))
                                     && dxc->FindField(QStringLiteral("DIAMES"))) {
        for (dxc->First(); !dxc->Eof(); dxc->Next()) {
            // One of the two days is enough: DIASEM 0 with DIAMES 15 passes, 0 in both is an
            // error.
            if (dxc->FieldByName(QStringLiteral("DIASEM")).AsInteger() == 0
                && dxc->FieldByName(QStringLiteral("DIAMES")).AsInteger() == 0)
                s.erro(QStringLiteral("Preencha o dia da semana ou o dia do mês para a data de vencimento de faturamento."),
                     tsContaCorrente);
            // DIAFIX is optional in this query: FindField gives null when the column is not there,
            // and the check is skipped.
            if (TZField* d = dxc->FindField(QStringLiteral("DIAFIX"));
                d && !d->IsNull() && (d->AsInteger() < 1 || d->AsInteger() > 31))
                s.erro(QStringLiteral("Dia fixo de vencimento deve ser preenchido com um valor válido (entre 1 e 31)."),
                     tsContaCorrente);
        }
    }
}

void TfrmParceiro::VerificaConsumidorRevenda(TEstadoGravacao& s)
{
    // 10.
    if (s.cfg("CLICODEXT") == QLatin1String("T") && !s.f("INSEST").AsString().trimmed().isEmpty()
        && DBCODEXT->text().trimmed().isEmpty())
        s.erro(QStringLiteral("Preencha Código Alternativo Único"), tsIdentificacao, DBCODEXT);
    // 11. Final consumer or reseller.
    if (s.f("ISENTO").IsNull()) {
        // The user has to choose just when a real state registration is there. TIPDOC IE with
        // INSEST "12345" is an error; an empty INSEST, "isento" in upper or lower case, or another
        // document type gets the default T.
        if (s.f("TIPDOC").AsString() == QLatin1String("IE") && !s.f("INSEST").AsString().trimmed().isEmpty()
            && s.f("INSEST").AsString().trimmed().toUpper() != QLatin1String("ISENTO")) {
            s.erro(QStringLiteral("Preencha o campo \"Revenda/Consumidor Final"), tsIdentificacao, DBISENTO);
        } else {
            s.f("ISENTO").SetValue(QStringLiteral("T"));
            s.isentoPadrao = true;
        }
    }
    // 12.
    if (s.f("ISENTO").AsString() == QLatin1String("F") && s.f("ESTRAN").AsString() == QLatin1String("F")) {
        // Applies to a national reseller, ISENTO F with ESTRAN F; a partner given the default T in
        // step 11 does not come here. CLIREVSEMIE set to T lifts both demands, the registration
        // number and the document type.
        const bool semIe = s.cfg("CLIREVSEMIE") == QLatin1String("T");
        const QString insest = s.f("INSEST").AsString().trimmed().toUpper();
        if ((insest.isEmpty() || insest == QLatin1String("ISENTO")) && !semIe)
            s.erro(QStringLiteral("Informe uma \"Inscrição Estadual\" válida para \"Revenda\""), tsIdentificacao, DBINSEST);
        if (s.f("TIPDOC").AsString() != QLatin1String("IE") && !semIe)
            s.erro(QStringLiteral("Tipo de documento para \"Revenda\" deve ser \"IE (Inscrição Estadual)\""), tsIdentificacao,
                 DBTIPDOC);
    }
    // 13.
    if (s.f("DESCON").AsFloat() != 0 && DBTIPDES->currentText().trimmed().isEmpty())
        s.erro(QStringLiteral("O campo \"Tipo de Desconto/Acréscimo\" deve ser preenchido quando \"% Desconto/Acréscimo\" for informado"),
             tsFinanceiro, DBTIPDES);
    // 14, 15. Bonus ceiling.
    if (!s.f("MAXBON").IsNull()) {
        // A null ceiling is not checked. With a balance of 50, a ceiling of 40 is an error and 50
        // passes. A ceiling of 0 with that balance collects both messages, while a zero or
        // negative balance does not raise the second.
        const double maxbon = s.f("MAXBON").AsFloat();
        if (maxbon <= 0)
            s.erro(QStringLiteral("O campo \"Quantidade máxima de bônus\" deve ser \"superior a ZERO\" ou \"vazio\"!"), tsBonus);
        const double saldo = m_dm->SaldoBonus(s.f("FILCLI").AsString(), s.f("CODCLI").AsString());
        if (maxbon < saldo && saldo > 0)
            s.erro(QStringLiteral("O campo \"Quantidade máxima de bônus\" deve ser igual ou superior ao saldo atual de \"")
                     + FormatFloat(QStringLiteral("###,###,###,##0.00"), saldo) + QStringLiteral("\"!"),
                 tsBonus);
    }
}

bool TfrmParceiro::VerificaPessoaFisica(TEstadoGravacao& s)
{
    // 16, 17. E-mail and mobile of a natural person.
    if (s.tipoPessoa == QLatin1String("0")) {
        // When the factory returns no parameter the rule is 0, which neither asks nor demands.
        const auto parametro = [this](const char* nome) {
            const auto p = TFabricaParamCfgSistema::CriaParamNum(m_dm->Conexao(), QString::fromLatin1(nome), FilialAtual,
                                                                QString(), QString(), QString());
            return p ? int(p->Valor.ParaReal()) : 0;
        };
        const QList<std::tuple<const char*, QLineEdit*, QString, QString>> contatos{
            {"OBRIG_EMAIL", DBEMAIL, QStringLiteral("Confirma gravar cadastro sem campo \"E-mail\" informado?"),
             QStringLiteral("Preencha o campo \"E-mail\" do Parceiro na aba \"Endereços\".")},
            {"OBRIG_CELULAR", DBNUMCEL, QStringLiteral("Confirma gravar cadastro sem campo \"Celular\" informado?"),
             QStringLiteral("Preencha o campo \"Celular\" do Parceiro na aba \"Endereços\".")}};
        for (const auto& [nome, edit, questao, falta] : contatos) {
            if (!edit->text().trimmed().isEmpty())
                continue;
            // The parameter is read just for a contact left empty. Rule 1 asks, and anything but
            // Yes stops the save at once; rule 2 adds an error to the list; other values let the
            // empty contact pass.
            const int regra = parametro(nome);
            if (regra == 1
                && MostraMensagem(questao, QStringLiteral("Confirmação de Cadastro"), 3) != idYes) {
                s.desfazIsento();
                return false;
            }
            if (regra == 2)
                s.erro(falta, tsEnderecos, edit);
        }
        // 18.
        if (m_dm->SPC->Active() && !m_dm->SPC->IsEmpty()) {
            // The row goes into edit so that blank marks can be filled with F and a blank TIPRES
            // with 5. Columns the query lacks are skipped. Inside these ifs the name s is the
            // field, not the state of the save.
            Edita(m_dm->SPC);
            for (const char* c : {"CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT"})
                if (TZField* s = m_dm->SPC->FindField(QString::fromLatin1(c)); s && Vazio(*s))
                    s->SetValue(QStringLiteral("F"));
            if (TZField* s = m_dm->SPC->FindField(QStringLiteral("TIPRES")); s && Vazio(*s))
                s->SetValue(QStringLiteral("5"));
        }
    }
    return true;
}

// Index 0 is the natural person, and "< 1" also takes in -1, no type chosen. With joined names a
// natural person has the whole name in DBNOMCLI, so the two separate demands give way to the
// single one. For other types both edits stay required even when UNE_NOME_SOBRENOME is on.
void TfrmParceiro::VerificaNomes(TEstadoGravacao& s)
{
    // 19 to 23. Names and person type.
    if ((!s.uneNome || s.indiceTipo != 0) && DBNOMCLI->text().isEmpty())
        s.erro(s.indiceTipo < 1 ? QStringLiteral("Preencha o Nome do Parceiro.")
                            : QStringLiteral("Preencha a \"Razão Social\" do Parceiro."),
             tsIdentificacao, DBNOMCLI);
    if (s.f("FLGTIP").AsString().trimmed().isEmpty())
        s.erro(QStringLiteral("Preencha o Tipo de pessoa."), tsIdentificacao, DBFLGTIP);
    if ((!s.uneNome || s.indiceTipo != 0) && DBULTNOM->text().isEmpty())
        s.erro(s.indiceTipo < 1 ? QStringLiteral("Preencha o Sobrenome do Parceiro.")
                            : QStringLiteral("Preencha o \"Nome Fantasia\" do Parceiro."),
             tsIdentificacao, DBULTNOM);
    if (s.uneNome && s.indiceTipo == 0 && DBNOMCLI->text().trimmed().isEmpty())
        s.erro(QStringLiteral("Preencha o \"Nome/Sobrenome\" do Parceiro."), tsIdentificacao, DBNOMCLI);
    {
        // Concerns just the first document type of the box. "123456" and "isento" pass, "123.456"
        // is an error because of the point, and an empty registration is not judged here.
        const QString insest = DBINSEST->text().trimmed();
        if (DBTIPDOC->currentIndex() == 0 && !insest.isEmpty() && !ContemSoDigitos(insest)
            && insest.toUpper() != QLatin1String("ISENTO"))
            s.erro(QStringLiteral("O campo Incrição Estadual deve-se preencher somente com números ou Isento."),
                 tsIdentificacao, DBINSEST);
    }
}

bool TfrmParceiro::VerificaCodigoAlternativo(TEstadoGravacao& s)
{
    // 24. Alternative code.
    const QString codext = DBCODEXT->text().trimmed();
    if (!codext.isEmpty()) {
        // A code in use is not collected with the other errors: it is removed from the field and
        // from the edit, and the save stops right away.
        if (m_dm->CodigoAlternativoEmUso(codext, s.f("FILCLI").AsString(), s.f("CODCLI").AsString())) {
            MostraMensagem(QStringLiteral("O código alternativo único digitado já é utilizado por outro parceiro."),
                           QStringLiteral("Erro"), 0);
            s.f("CODEXT").Clear();
            DBCODEXT->clear();
            s.desfazIsento();
            return false;
        }
    } else if (!s.f("CODEXT").IsNull()) {
        // The edit is blank but the record still holds a code, so the field is set to null. Step
        // 37 tests this field with IsNull and relies on it.
        s.f("CODEXT").Clear();
    }
    return true;
}

// Checks the identity of the partner. A missing document is an error when USADOC is T, unless the
// partner is linked to another or is marked as a prospect, so filling the link or the prospect
// mark lifts the demand.
void TfrmParceiro::VerificaIdentificacao(TEstadoGravacao& s)
{
    // 25. Identification.
    s.numdoc = DBNUMDOC->text().trimmed();
    const bool estrangeiro = s.f("ESTRAN").AsString() == QLatin1String("T");
    // The question is just prepared here. ConfirmaIdentificacao asks it in step 60, after the
    // collected errors have been dealt with, so the user does not answer it for a save that fails
    // anyway.
    s.pergunta = PerguntaIdentificacao(s.numdoc, estrangeiro, s.indiceTipo, TemVinculo());
    // 26.
    if (s.numdoc.isEmpty() && s.cfg("USADOC") == QLatin1String("T") && !TemVinculo() && !DBPP_FLG->isChecked())
        s.erro(QStringLiteral("Preencha a Identificação do parceiro."), tsIdentificacao, DBNUMDOC);
    // 27.
    if (DBCODPAI->currentData().toString().isEmpty())
        s.erro(QStringLiteral("Preencha o País do parceiro."), tsIdentificacao, DBCODPAI);
    // 28.
    if (s.f("FLGTIP").AsString() != QLatin1String("2")) {
        // DETTIP and ENTISE belong to person type 2. For another type they are reset, so values
        // from an earlier type are not saved with the new one. Within type 2, ENTISE keeps its
        // value just for kind E.
        if (!s.f("DETTIP").IsNull())
            s.f("DETTIP").Clear();
        Grava("ENTISE", QStringLiteral("F"));
    } else if (cb_TipoEntidade->currentData().toString() != QLatin1String("E")) {
        Grava("ENTISE", QStringLiteral("F"));
    }
    // 29. Spouse partner.
    if (s.tipoPessoa == QLatin1String("0")) {
        // Branch and code form one key, so both or neither must be there. The error leads to the
        // edit that is empty.
        const bool filial = !DBFILCON->text().trimmed().isEmpty();
        const bool codigo = !DBCODCON->text().trimmed().isEmpty();
        if (filial && !codigo)
            s.erro(QStringLiteral("Preencha o código do cônjuge."), tsIdentificacao, DBCODCON);
        if (!filial && codigo)
            s.erro(QStringLiteral("Preencha a filial do cônjuge."), tsIdentificacao, DBFILCON);
    }
}

// The name edits tell whether a lookup succeeded: a branch or code typed while the name beside it
// is empty counts as a partner not found. They have to be up to date before OK gets here.
void TfrmParceiro::VerificaVinculoFiador(TEstadoGravacao& s)
{
    // 30 to 33. Link partner and guarantor.
    if ((!DBFILVIN->text().isEmpty() || !DBCODVIN->text().isEmpty()) && DBNOMVIN->text().isEmpty())
        s.erro(QStringLiteral("O vinculo não pode ser encontrado!"), tsIdentificacao, DBFILVIN);
    // Branch followed by code, as plain text: branch "01" and code "000123" give "01000123". The
    // keys compared with it, here and in VerificaCamposConfiguraveis, have to be joined in the
    // same order.
    s.chave = s.f("FILCLI").AsString() + s.f("CODCLI").AsString();
    if ((!Vazio(s.f("FILFIA")) || !Vazio(s.f("CODFIA"))) && DBNOMFIA->text().isEmpty())
        s.erro(QStringLiteral("O Fiador não pode ser encontrado!"), tsFinanceiro);
    else if (!Vazio(s.f("CODFIA")) && s.f("FILFIA").AsString() + s.f("CODFIA").AsString() == s.chave)
        s.erro(QStringLiteral("O Fiador não pode ser o próprio parceiro!"), tsFinanceiro);
    if (!Vazio(s.f("CODVIN")) && s.f("FILVIN").AsString() + s.f("CODVIN").AsString() == s.chave)
        s.erro(QStringLiteral("O vinculo não pode ser o próprio parceiro!"), tsIdentificacao, DBCODVIN);
    // The error brings no page and no control, so it does not decide where the user is sent; a
    // later error that has a place still can.
    if (DBFILVIN->text().isEmpty() && DBCODVIN->text().isEmpty() && s.f("GLOBAL").AsString() == QLatin1String("G"))
        s.erro(QStringLiteral("A forma de faturamento agrupado só pode ser utilizada pra clientes com vínculo!"));
}

bool TfrmParceiro::VerificaCamposConfiguraveis(TEstadoGravacao& s)
{
    // 34 to 43: only for a partner other than the consumer partner and code 0, active.
    const QString consumidor = s.cfg("VC_FILCLI") + s.cfg("VC_CODCLI");
    // Null and 0 count as active; a negative SIGNAT marks a deactivated partner. Such a partner
    // skips steps 34 to 43, so it can be saved although configured fields are missing.
    const bool ativo = s.f("SIGNAT").IsNull() || s.f("SIGNAT").AsInteger() >= 0;
    if (s.chave != consumidor && s.f("CODCLI").AsString().trimmed().toInt() != 0 && ativo) {
        const int tipo = s.f("FLGTIP").AsInteger();
        const int estciv = s.f("ESTCIV").AsInteger();
        VerificaDadosPessoais(s, tipo, estciv); // 34, 35
        VerificaContatosAdicionais(s);          // 36
        VerificaDocumentosConfiguraveis(s, tipo); // 37
        // Steps 39 and 40 use the current address after the walk, so they need at least one row.
        if (s.end->Active() && !s.end->IsEmpty()) {
            if (!VerificaCamposEnderecos(s)) // 38 to 40
                return false;
            if (!VerificaMarcaRetornoCorreio(s)) // 41
                return false;
        }
        VerificaTamanhoObservacoes(s); // 42, 43
    }
    return true;
}

void TfrmParceiro::VerificaDadosPessoais(TEstadoGravacao& s, int tipo, int estciv)
{
    // 34.
    if (s.f("CODSEX").AsInteger() == 0 && tipo == 0)
        s.check("CLI_CODSEX", QStringLiteral("Sexo"));
    if (estciv == 0 && tipo == 0)
        s.check("CLI_ESTCIV", QStringLiteral("Estado Civil"));
    // 0 means that no category was chosen. The text shown to the user comes from the setting that
    // has the name of the field.
    for (const auto& [campo, coluna] : QList<QPair<const char*, const char*>>{
             {"CATEG1", "CLI_CATEG1"}, {"CATEG2", "CLI_CATEG2"}, {"CATEG3", "CLI_CATEG3"}})
        if (s.f(campo).AsInteger() == 0)
            s.check(coluna, s.cfg(campo));
    if (s.f("DATNAS").IsNull() && tipo == 0)
        s.check("CLI_DATNAS", QStringLiteral("Data de Nascimento"));
    // The spouse fields are asked of a natural person whose ESTCIV is 2 or 5; with another state
    // their absence is not noted.
    const bool casado = tipo == 0 && (estciv == 2 || estciv == 5);
    if (Vazio(s.f("DOCCON")) && casado)
        s.check("CLI_DOCCON", QStringLiteral("Doc. do Conjuge"));
    if (s.f("NASCON").IsNull() && casado)
        s.check("CLI_NASCON", QStringLiteral("Nascimento do Conjuge"));
    // 35.
    if (Mostrado(gbConjuge, this)) {
        // The group serves as spouse for a natural person and as contact for the other types,
        // hence the two texts. Since Mostrado decides, a group the user cannot reach raises no
        // demand, while one on a back tab does.
        if (Vazio(s.f("CONJUG")))
            s.check("CLI_CONJUG", tipo == 0 ? QStringLiteral("Nome do Conjuge") : QStringLiteral("Nome do Contato"));
        if (Vazio(s.f("SEXCON")))
            s.check("CLI_CONTAT", QStringLiteral("Sexo do Contato"));
        if (Vazio(s.f("DDTCON")))
            s.check("CLI_CONTAT", QStringLiteral("DDD do Contato"));
        if (Vazio(s.f("TELCON")))
            s.check("CLI_CONTAT", QStringLiteral("Telefone do Contato"));
        // An address that is filled in but has no @ is an error whatever the configuration says; a
        // blank one is left to the CLI_CONTAT setting below.
        if (!Vazio(s.f("E_MCON")) && !s.f("E_MCON").AsString().contains(QLatin1Char('@')))
            s.erro(QStringLiteral("Email do Contato inválido!"), tsIdentificacao, DBE_MCON);
        if (Vazio(s.f("E_MCON")))
            s.check("CLI_CONTAT", QStringLiteral("Email do Contato"));
    }
}

void TfrmParceiro::VerificaContatosAdicionais(TEstadoGravacao& s)
{
    // 36. Contacts.
    if (TZQuery* par = m_dm->Parentes; par->Active() && (Editavel(par) || !par->IsEmpty())) {
        const QList<QPair<const char*, QString>> campos{
            {"CONTAT", QStringLiteral("Nome do Contato Adicional")}, {"DDDCON", QStringLiteral("DDD do Contato Adicional")},
            {"TELCON", QStringLiteral("Telefone do Contato Adicional")}, {"SEXCON", QStringLiteral("Sexo do Contato Adicional")},
            {"E_MAIL", QStringLiteral("Email do Contato Adicional")}};
        // Looks at the current contact row, before it is posted; the walk further down covers the
        // rest for other faults.
        for (const auto& [c, texto] : campos)
            if (TZField* x = par->FindField(QString::fromLatin1(c)); x && Vazio(*x))
                s.check("CLI_CONTAT", texto);
        // A contact without a name goes away; one the post refuses (its e-mail) stops here.
        bool postado = true;
        if (Editavel(par)) {
            try {
                par->Post();
            } catch (const EAbort&) {
                // Post raises EAbort in both cases, and the state afterwards tells them apart. A
                // row no longer in edit has gone and the save continues; one still in edit was
                // refused.
                postado = !Editavel(par);
            }
        }
        if (!postado)
            s.erro(QStringLiteral("Email do Contato Adicional inválido!"), tsParentes);
        // After a refused post the row is still in edit, so the walk is skipped and the cursor
        // stays on it. Otherwise the walk ends at the first faulty contact, so at most one message
        // comes from it.
        for (par->First(); postado && !par->Eof(); par->Next()) {
            const TZField* email = par->FindField(QStringLiteral("E_MAIL"));
            if (email && !Vazio(*email) && !email->AsString().contains(QLatin1Char('@'))) {
                s.erro(QStringLiteral("Email do Contato Adicional inválido!"), tsParentes);
                break;
            }
            const TZField* retira = par->FindField(QStringLiteral("RETPRO"));
            if (s.tipoPessoa == QLatin1String("0") && retira && retira->AsString() == QLatin1String("T")) {
                s.erro(QStringLiteral("Não é permitido marcar Retira Produto em parentes de pessoa física."), tsParentes);
                break;
            }
        }
    }
}

void TfrmParceiro::VerificaDocumentosConfiguraveis(TEstadoGravacao& s, int tipo)
{
    // 37.
    if (Vazio(s.f("INSEST")) && !DBPP_FLG->isChecked() && DBCODPAI->currentData().toString() == Brasil)
        s.check("CLI_INSEST", QStringLiteral("Segundo Documento"));
    // The counterpart of the birth date in step 34: same field and same setting, but for person
    // types above 0, where the date is that of the foundation.
    if (s.f("DATNAS").IsNull() && tipo > 0)
        s.check("CLI_DATNAS", QStringLiteral("Data de Fundação"));
    if (s.f("CODEXT").IsNull())
        s.check("CLICODEXT", QStringLiteral("Código Alternativo Único"));
}

bool TfrmParceiro::VerificaCamposEnderecos(TEstadoGravacao& s)
{
    // 38. The address walk.
    QString marcaEndereco, marcaNumero, marcaCep;
    // The walk takes notes and step 40 reports them. Each "tem" flag set to true means that
    // something is missing or wrong in an address, and its "marca" text holds the description of
    // the last such address, the one named in the message.
    bool marcaFone = false, temEndereco = false, temNumero = false, temCep = false;
    s.end->First();
    // The country box is read once, after the move to the first address, and chooses the rule for
    // the whole walk. Outside Brazil just the street line is required, and the first address
    // without it stops the save.
    if (DBCODPAI_END->currentText().toUpper() != QLatin1String("BRASIL")) {
        for (; !s.end->Eof(); s.end->Next())
            if (Vazio(s.fe("ENDERE"))) {
                s.aviso(QStringLiteral("Preencha o Endereço do parceiro!"));
                s.foca(DBENDERECli);
                s.desfazIsento();
                return false;
            }
        s.end->Last();
    } else {
        for (; !s.end->Eof(); s.end->Next()) {
            // A foreign address needs ENDERE and COMPLE; a national one needs ENDERE, CODIBG and
            // SIGEST. The length check that follows runs just for a complete address, so a
            // one-letter street does not hide a missing city code.
            const bool estrangeiro = s.fe("FLGNAC").AsString() == QLatin1String("T");
            const bool incompleto = estrangeiro ? Vazio(s.fe("ENDERE")) || Vazio(s.fe("COMPLE"))
                                                : Vazio(s.fe("ENDERE")) || Vazio(s.fe("CODIBG")) || Vazio(s.fe("SIGEST"));
            if (incompleto) {
                temEndereco = true;
                marcaEndereco = s.fe("DESEND").AsString();
            } else if (s.fe("ENDERE").AsString().size() == 1) {
                s.erro(QStringLiteral("Endereço \"") + s.fe("DESEND").AsString()
                         + QStringLiteral("\" inválido! Informe, no mínimo, 2 caracteres."),
                     tsEnderecos, DBENDERECli);
            }
            if (Vazio(s.fe("NUMERO"))) {
                temNumero = true;
                marcaNumero = s.fe("DESEND").AsString();
            }
            if (s.fe("CODPAI").AsString() == Brasil) {
                const bool achou = m_buscaCep->Busca(false, true, false);
                // For a national address a successful search is not enough: CODCEP and CODLOG must
                // be filled as well. The demand for three characters in CODLOG is made just after
                // the address has failed this test.
                const bool aceito = achou && (estrangeiro || (!Vazio(s.fe("CODCEP")) && !Vazio(s.fe("CODLOG"))));
                if (!aceito) {
                    temCep = true;
                    marcaCep = s.fe("DESEND").AsString();
                    if (s.fe("CODLOG").AsString().trimmed().size() < 3)
                        s.erro(QStringLiteral("Informe 3 digitos numéricos em código do logradouro."), tsEnderecos,
                             DBCODLOGCli);
                }
            }
            if (Vazio(s.fe("NUMFON")))
                marcaFone = true;
            // A missing country is not collected: it stops the save at this row, with the cursor
            // left on the address that lacks it.
            if (Vazio(s.fe("CODPAI"))) {
                s.aviso(QStringLiteral("Preencha o País no Endereço do parceiro."));
                s.desfazIsento();
                return false;
            }
        }
        // The next steps read the current address, so both branches of the walk leave the cursor
        // on the last one.
        s.end->Last();
    }
    // 39. The district of the last address.
    if (!Vazio(s.fe("BAIRRO")) && DBCODPAI_END->currentData().toString() == Brasil
        && !ExisteLocalidade(QStringLiteral("B"), s.fe("NOMCID").AsString(), s.fe("BAIRRO").AsString(),
                             s.fe("SIGEST").AsString())) {
        // With CLI_BAIRRO at 1 an unregistered district stops the save, with 2 it is just
        // mentioned, and with another value nothing is said.
        if (s.cfg("CLI_BAIRRO") == QLatin1String("1")) {
            s.aviso(QStringLiteral("Bairro informado deve estar obrigatoriamente cadastrado para a cidade informada!"));
            s.desfazIsento();
            return false;
        }
        if (s.cfg("CLI_BAIRRO") == QLatin1String("2"))
            s.aviso(QStringLiteral("Bairro informado não cadastrado para o município!"));
    }
    // 40.
    if (DBCODPAI_END->currentData().toString() == Brasil) {
        const auto aspas = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
        if (marcaFone)
            s.check("CLI_NUMFON", QStringLiteral("o telefone"));
        if (temEndereco)
            s.check("CLI_ENDERE", QStringLiteral("o endereço ") + aspas(marcaEndereco));
        if (temCep) {
            // The CEP is registered directly and not through check, because its text differs
            // between a required field (T) and a desirable one (D). With another setting the fault
            // is dropped.
            if (s.cfg("CLI_CODCEP") == QLatin1String("T"))
                RegistraCampoFaltante(QStringLiteral("T"),
                                      QStringLiteral("com um número válido CEP do endereço ") + aspas(marcaCep),
                                      s.erros, s.desejaveis);
            else if (s.cfg("CLI_CODCEP") == QLatin1String("D"))
                RegistraCampoFaltante(QStringLiteral("D"),
                                      QStringLiteral("CEP do endereço ") + aspas(marcaCep) + QStringLiteral(" não existe ou"),
                                      s.erros, s.desejaveis);
        }
        if (temNumero)
            s.check("CLI_ENDERE", QStringLiteral("o número do endereço ") + aspas(marcaNumero));
    }
    return true;
}

bool TfrmParceiro::VerificaMarcaRetornoCorreio(TEstadoGravacao& s)
{
    // 41. Return-mail mark.
    QString desendAr;
    QVariant codarc;
    // TIPARC is used when the query has it, CODARC otherwise; null and 0 mean "not marked". The
    // loop does not stop at a match, so with two marked addresses the last one is named in the
    // question.
    for (s.end->First(); !s.end->Eof(); s.end->Next())
        if (TZField* t = s.end->FindField(QStringLiteral("TIPARC")) ? s.end->FindField(QStringLiteral("TIPARC"))
                                                                   : s.end->FindField(QStringLiteral("CODARC"));
            t && !t->IsNull() && t->AsString().trimmed() != QLatin1String("0")) {
            desendAr = s.fe("DESEND").AsString();
            codarc = s.fe("CODARC").Value();
        }
    s.end->Last();
    MostraMarcaAR();
    // codarc stays invalid when no address is marked, and then nothing is asked. Here Yes means
    // "let me correct it" and stops the save; another answer lets it go on.
    if (codarc.isValid()
        && MostraMensagem(QStringLiteral("O endereço ") + desendAr + QStringLiteral(" está marcado como ")
                              + ObtemDescricaoAR(codarc) + QStringLiteral(". Deseja corrigir?"),
                          Aviso, 3)
               == idYes) {
        Fichario->setCurrentWidget(tsEnderecos);
        s.desfazIsento();
        return false;
    }
    return true;
}

void TfrmParceiro::VerificaTamanhoObservacoes(TEstadoGravacao& s)
{
    // 42, 43.
    for (const auto& [campo, inicio] : QList<QPair<const char*, QString>>{
             {"OBSERV", QStringLiteral("Campo observação possui ")},
             {"OBSFOR", QStringLiteral("Campo \"Observações de Fornecedor\" possui ")}}) {
        // Counted in characters after the outer blanks are cut: 4000 pass, 4001 are an error.
        const int tamanho = s.f(campo).AsString().trimmed().size();
        if (tamanho > 4000)
            s.erro(inicio + QString::number(tamanho) + QStringLiteral(" caracteres. O limite é 4000!"));
    }
}

void TfrmParceiro::VerificaProspeccao(TEstadoGravacao& s)
{
    // 44. Prospection.
    if (DBPP_FLG->isChecked()) {
        if (s.f("PP_INI").IsNull())
            s.erro(QStringLiteral("Informe a data inicial da prospecção!"), tsIdentificacao, DBPP_INI);
        if (cbPP_USU->currentText().trimmed().isEmpty())
            s.erro(QStringLiteral("Informe o usuário responsável pela prospecção!"), tsIdentificacao, cbPP_USU);
        // Compared just when both dates are there; the same moment in both passes.
        if (!s.f("PP_FIM").IsNull() && !s.f("PP_INI").IsNull() && s.f("PP_INI").AsDateTime() > s.f("PP_FIM").AsDateTime())
            s.erro(QStringLiteral("A data de prospecção inicial não pode ser maior que a final!"), tsIdentificacao, DBPP_INI);
    } else {
        // A partner that is not a prospect keeps none of the prospection columns, so unmarking the
        // box and saving erases them.
        for (const char* c : {"PP_INI", "PP_FIM", "PP_FIL", "PP_COD"})
            if (!s.f(c).IsNull())
                s.f(c).Clear();
        // The box is emptied with its signals blocked so that handlers of its changes do not run
        // in the middle of the check.
        const QSignalBlocker b(cbPP_USU);
        cbPP_USU->setCurrentIndex(-1);
    }
}

void TfrmParceiro::VerificaEnderecosAtivos(TEstadoGravacao& s)
{
    // 45. Repeated documents of the addresses.
    QStringList documentos;
    if (s.end->Active()) {
        // The documents are gathered first and counted in a second walk, so each address of a
        // repeated pair is named: two addresses with the same number give two messages. The list
        // is used again in step 47.
        for (s.end->First(); !s.end->Eof(); s.end->Next())
            if (!Vazio(s.fe("NUMDOC")))
                documentos << s.fe("NUMDOC").AsString().trimmed();
        if (Mostrado(DBNUMDOCEND, this))
            for (s.end->First(); !s.end->Eof(); s.end->Next())
                if (!Vazio(s.fe("NUMDOC")) && documentos.count(s.fe("NUMDOC").AsString().trimmed()) > 1)
                    s.erro(QStringLiteral("Endereço ") + s.fe("DESEND").AsString() + QStringLiteral(" está com CNPJ/MF repetido."),
                         tsEnderecos, DBNUMDOCEND);
    }
    // 46.
    if (Editavel(s.end))
        s.end->Post();
    // 47. Active addresses: type, first address's document, state registration.
    if (s.end->Active()) {
        QStringList tipos;
        for (s.end->First(); !s.end->Eof(); s.end->Next()) {
            // A deactivated address is left out of the checks below, and its description does not
            // enter tipos, so it cannot cause a duplicate either.
            if (!s.fe("SIGNAT").IsNull() && s.fe("SIGNAT").AsInteger() < 0)
                continue;
            if (s.fe("TIPEND").IsNull() && !PodeAlterarParceiro()) {
                s.erro(QStringLiteral("Informe a descrição do endereço!"), tsEnderecos, DBDESEND);
                break;
            }
            // Code 0 is compared in its stored form, right-aligned in six characters. With "0"
            // alone the test would not recognise that partner.
            if (s.fe("NUMEND").AsInteger() == 1 && s.f("CODCLI").AsString() != QLatin1String("     0")) {
                const QString doc = s.f("NUMDOC").AsString().trimmed();
                // Address number 1 takes over the partner's document when it has none, unless
                // another address already carries it, which would create the repetition step 45
                // looks for. The number is added to the list for the same reason.
                if (s.fe("NUMDOC").IsNull() && !doc.isEmpty() && !documentos.contains(doc)) {
                    Edita(s.end);
                    s.fe("NUMDOC").SetValue(doc);
                    s.end->Post();
                    documentos << doc;
                }
            }
            if (!Vazio(s.fe("INSEST")) && s.f("TIPDOC").AsString() == QLatin1String("IE")) {
                QString mensagem;
                MensagemInscricaoEstadual(s.fe("INSEST").AsString(), s.fe("SIGEST").AsString(), mensagem);
                // The function answers through mensagem; an empty text means that there is nothing
                // to report.
                if (!mensagem.isEmpty())
                    s.erro(QStringLiteral("Inscrição Estadual para endereço ") + s.fe("NUMEND").AsString() + QStringLiteral(": ")
                             + mensagem,
                         tsEnderecos, DBINSESTEND);
            }
            QString usoend, dupend;
            // Fills usoend, the kind of person the address type is meant for, and dupend, whether
            // it may be repeated. J is refused for a natural person and F for a legal one; other
            // values of usoend are not restricted here.
            m_dm->BuscaEnd(s.fe("TIPEND").Value(), usoend, dupend);
            const QString desend = s.fe("DESEND").AsString();
            if (s.tipoPessoa == QLatin1String("0") && usoend == QLatin1String("J"))
                s.erro(QStringLiteral("Tipo de Endereço ") + desend + QStringLiteral(" não permitido para Pessoa Física"),
                     tsEnderecos, DBDESEND);
            if (s.tipoPessoa == QLatin1String("1") && usoend == QLatin1String("F"))
                s.erro(QStringLiteral("Tipo de Endereço ") + desend + QStringLiteral(" não permitido para Pessoa Jurídica"),
                     tsEnderecos, DBDESEND);
            // The description is added to tipos after this test, so the first address of a type
            // passes and the second is reported, if dupend is F.
            if (dupend == QLatin1String("F") && tipos.contains(desend))
                s.erro(QStringLiteral("Tipo de Endereço ") + desend + QStringLiteral(" não aceita duplicidade"), tsEnderecos,
                     DBDESEND);
            tipos << desend;
        }
    }
    // 48.
    if (DBTIPDOC->currentText().trimmed().isEmpty() && !DBINSEST->text().isEmpty())
        s.erro(QStringLiteral("Informe o Tipo de Documentação"), tsIdentificacao, DBTIPDOC);
}

void TfrmParceiro::VerificaColunasPersonalizadas(TEstadoGravacao& s)
{
    // 49, 50. Personalised columns: an empty row goes, a required column must be filled.
    const auto personalizado = [&](TZQuery* q, const QString& tabela, const QStringList& chaves, QWidget* pagina) {
        if (!q->Active())
            return;
        if (Editavel(q))
            q->Post();
        // The filter is lifted so that rows hidden at the moment are checked too, and the earlier
        // setting returns after the walk.
        const bool filtrado = q->Filtered();
        q->SetFiltered(false);
        bool parar = false;
        q->First();
        while (!q->Eof() && !parar) {
            QStringList dados;
            // The key columns are left out, since they would keep a row from ever counting as
            // empty.
            for (const QString& n : q->NomesCamposDados())
                if (!chaves.contains(n.toUpper()))
                    dados << n;
            bool vazia = true;
            for (const QString& n : dados)
                if (!Vazio(q->FieldByName(n)))
                    vazia = false;
            if (vazia) {
                // Deleting a row brings the next one under the cursor, so the loop continues
                // without Next; calling it would skip a row.
                q->Delete();
                continue;
            }
            for (const QString& n : dados)
                if (Vazio(q->FieldByName(n)) && VerificaCampoObrigatorio(tabela, n.toUpper())) {
                    const QString rotulo = q->FieldByName(n).DisplayLabel.isEmpty() ? n : q->FieldByName(n).DisplayLabel;
                    s.erro(QStringLiteral("Informe o ") + rotulo + QStringLiteral("!"), pagina);
                    // For PEND the walk ends with the first row that lacks a required column,
                    // though the other missing columns of that row are still reported. For PCLI it
                    // goes on.
                    parar = tabela == QLatin1String("PEND");
                }
            q->Next();
        }
        q->SetFiltered(filtrado);
    };
    personalizado(m_dm->ClienteTP, QStringLiteral("PCLI"), {QStringLiteral("FILCLI"), QStringLiteral("CODCLI")}, tsPersonalizado);
    personalizado(m_dm->EnderecoTP, QStringLiteral("PEND"),
                  {QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), QStringLiteral("CODFIL"), QStringLiteral("NUMEND")},
                  tsEnderecos);
}

void TfrmParceiro::VerificaPapeisRemovidos(TEstadoGravacao& s)
{
    // 51. Roles that may not be removed.
    if (s.cli->State() != TZDataSetState::dsInsert && !m_novo) {
        bool removido = false;
        // A role counts as removed when its box is empty but its letter is in m_papeis.
        // LetrasPapeis is read by the index of the box, so the two lists have to keep the same
        // order.
        for (int i = 0; i < CaixasPapeis.size(); ++i)
            if (!CaixasPapeis[i]->isChecked() && m_papeis.contains(QLatin1Char(LetrasPapeis[i])))
                removido = true;
        // The references are searched just when there are no errors so far, so a save that is
        // already going to fail does not run these queries.
        if (removido && s.erros.isEmpty()) {
            m_dm->MapeiaReferenciasPapel(m_mapaPapeis);
            const QString filial = EditFilial->currentData().toString();
            const QString codigo = CodigoParceiroArmazenado(EditCodigo->text());
            bool achou = false;
            for (int i = 0; i < CaixasPapeis.size() && !achou; ++i) {
                if (CaixasPapeis[i]->isChecked())
                    continue;
                // Each reference is tried for the unmarked role until one shows movement. achou
                // then ends the outer loop as well, so one blocked role is reported and the error
                // leads to its box.
                for (const TReferenciaPapel& ref : m_mapaPapeis)
                    if (m_dm->PapelMovimentado(ref, filial, codigo, QLatin1Char(LetrasPapeis[i]))) {
                        s.erro(QStringLiteral("Parceiro não pode deixar de ser ") + CaixasPapeis[i]->text()
                                 + LinhaLista(QStringLiteral(" pois já foi movimentado!")),
                             tsIdentificacao, CaixasPapeis[i]);
                        achou = true;
                        break;
                    }
            }
        }
    }
}

void TfrmParceiro::VerificaVeiculos(TEstadoGravacao& s)
{
    // 52. Vehicles.
    if (TZQuery* vei = m_dm->Veiculo; vei->Active()) {
        if (Editavel(vei))
            vei->Post();
        QStringList placas;
        // The walk does not move the grid (which would move the cursor back).
        vei->DisableControls();
        // EnableControls runs on each way out, the breaks and exceptions included. Without it the
        // grid would stay frozen.
        struct Volta {
            TZQuery* q;
            ~Volta() { q->EnableControls(); }
        } volta{vei};
        for (vei->First(); !vei->Eof(); vei->Next()) {
            const QString placa = vei->FieldByName(QStringLiteral("PLACAS")).AsString().trimmed();
            if (placa.isEmpty()) {
                s.erro(QStringLiteral("As Placas para os veículos devem estar preenchidas!"), tsVeiculos);
                break;
            }
            // A null VEIATI is stored as F during the walk, in its own edit and post, so the row
            // is closed before the cursor moves on.
            if (TZField* v = vei->FindField(QStringLiteral("VEIATI")); v && v->IsNull()) {
                vei->Edit();
                v->SetValue(QStringLiteral("F"));
                vei->Post();
            }
            // Plates are compared without outer blanks but with case, so "abc1234" and "ABC1234"
            // count as different. The walk stops at the first duplicate.
            if (placas.contains(placa)) {
                s.erro(QStringLiteral("Placa ") + placa + QStringLiteral(" está duplicada na lista de veículos"), tsVeiculos);
                break;
            }
            placas << placa;
        }
    }
}

void TfrmParceiro::VerificaRegrasBonus(TEstadoGravacao& s)
{
    // 53. Bonus rules.
    if (TZQuery* bon = m_dm->qrBonus; bon->Active()) {
        if (Editavel(bon))
            bon->Post();
        for (bon->First(); !bon->Eof(); bon->Next()) {
            const TZField& qtdven = bon->FieldByName(QStringLiteral("QTDVEN"));
            const TZField& qtdbon = bon->FieldByName(QStringLiteral("QTDBON"));
            // Null and negative are refused and zero passes, here and for QTDBON below. The walk
            // ends at the first faulty row, so one message at most comes from this step.
            if (qtdven.IsNull() || qtdven.AsFloat() < 0) {
                s.erro(QStringLiteral("Preencha o valor em \"quantidade comprada até\", com valor positivo."), tsBonus);
                break;
            }
            if (qtdbon.IsNull() || qtdbon.AsFloat() < 0) {
                s.erro(QStringLiteral("Preencha o valor em \"Bônus\", com valor positivo."), tsBonus);
                break;
            }
        }
    }
}

void TfrmParceiro::VerificaEnderecosPreferenciais(TEstadoGravacao& s)
{
    // 54. Preferred delivery addresses.
    if (TZQuery* pref = m_dm->qrEndPref; pref->Active()) {
        if (Editavel(pref))
            pref->Post();
        QStringList filiais;
        for (pref->First(); !pref->Eof(); pref->Next()) {
            if (pref->FieldByName(QStringLiteral("NUMEND")).IsNull()) {
                s.erro(QStringLiteral("Existem endereços preferenciais sem endereço definido"), tsEnderecos);
                break;
            }
            // The branch is in FILPRE or, where the query lacks that column, in CODFIL. A null
            // branch is turned into the word "null", so two rows without a branch count as
            // duplicates like two with the same one.
            const TZField* filpre = pref->FindField(QStringLiteral("FILPRE"));
            if (!filpre)
                filpre = pref->FindField(QStringLiteral("CODFIL"));
            const QString fil = !filpre || filpre->IsNull() ? QStringLiteral("null") : filpre->AsString();
            if (filiais.contains(fil)) {
                s.erro(QStringLiteral("Existem filiais duplicadas na lista de endereços preferenciais"), tsEnderecos);
                break;
            }
            filiais << fil;
        }
    }
}

void TfrmParceiro::VerificaAcordosComerciais(TEstadoGravacao& s)
{
    // 55. Commercial agreements.
    if (TZQuery* aco = m_dm->qrDesCon; aco->Active()) {
        if (Editavel(aco))
            aco->Post();
        // Ends at the first faulty row, testing VLRVEN, TIPACO and ACORDO in that order. TIPACO is
        // judged just when the query has the column.
        for (aco->First(); !aco->Eof(); aco->Next()) {
            const TZField* tipaco = aco->FindField(QStringLiteral("TIPACO"));
            if (aco->FieldByName(QStringLiteral("VLRVEN")).IsNull()) {
                s.erro(QStringLiteral("Existem acordos comerciais sem um valor mínimo definido para a venda"), tsAcordos);
                break;
            }
            if (tipaco && Vazio(*tipaco)) {
                s.erro(QStringLiteral("Existem acordos comerciais tipo de acordo definido"), tsAcordos);
                break;
            }
            if (aco->FieldByName(QStringLiteral("ACORDO")).IsNull()) {
                s.erro(QStringLiteral("Existem acordos comerciais sem um valor ou percentual definido"), tsAcordos);
                break;
            }
        }
    }
}

bool TfrmParceiro::VerificaCaracterizacao(TEstadoGravacao& s)
{
    // 56. Characterisation: the mandatory attributes left empty in the frames in use.
    const QList<std::tuple<bool, TfrmCaraterizacaoCadastro*, QWidget*, QWidget*>> frames{
        {m_caracterizacaoEmUso, frmCaraterizacaoCadastro1, tsPersonalizado, nullptr},
        {m_caracterizacaoEndEmUso, frmCaraterizacaoCadastro2, tsEnderecos, tsEnderecoTP}};
    for (const auto& [emUso, frame, pagina, sub] : frames) {
        // A frame that is not in use is not asked, so its mandatory attributes cannot hold up the
        // save. The partner's frame comes first, and the first frame with something missing stops
        // it.
        if (!emUso)
            continue;
        const QString faltam = frame->VerificaObrigatorios();
        if (faltam.isEmpty())
            continue;
        s.mostraPagina(pagina, sub);
        // A null sub marks the partner's frame, which lies on an inner tab of pc_Personalizado
        // that mostraPagina does not handle. The address frame has its page chosen there already.
        if (!sub)
            pc_Personalizado->setCurrentWidget(ts_caracterizacao);
        s.aviso(faltam);
        s.desfazIsento();
        return false;
    }
    return true;
}

bool TfrmParceiro::DecideGravacao(TEstadoGravacao& s)
{
    // 57. Desirable fields.
    int resposta = idYes;
    // Asked just when there are no errors; with errors the same fields are appended to the error
    // text below, so the user sees one message. When nothing is asked, resposta stays at idYes,
    // which here means "not refused".
    if (s.erros.isEmpty() && !s.desejaveis.isEmpty()) {
        resposta = MostraMensagem(QStringLiteral("Os seguintes campos, apesar de não obrigatórios, são importantes.")
                                      + LinhaLista(QStringLiteral("Confirma a gravação mesmo assim?")) + s.desejaveis,
                                  Aviso, 3);
        if (resposta != idYes)
            s.desfazIsento();
    }
    // 58. Entity.
    if (s.f("FLGTIP").AsString() != QLatin1String("2")) {
        if (!s.f("DETTIP").IsNull())
            s.f("DETTIP").Clear();
    } else {
        // These errors are added after the question about the desirable fields, so a save can
        // still fail here although the user has just confirmed it.
        if (Vazio(s.f("DETTIP")))
            s.erro(QStringLiteral("É necessário informar o tipo da entidade."), tsIdentificacao, cb_TipoEntidade);
        if (Vazio(s.f("ENTISE")))
            s.erro(QStringLiteral("É necessário informar se a entidade é isenta de impostos."), tsIdentificacao, DBENTISE);
    }
    // 59. Errors stop the save.
    if (!s.erros.isEmpty() || resposta != idYes) {
        if (!s.erros.isEmpty()) {
            QString texto = s.erros;
            if (!s.desejaveis.isEmpty())
                texto += LinhaLista(QString()) + LinhaLista(QString())
                         + QStringLiteral("Os seguintes campos, apesar de não obrigatórios, são importantes:") + s.desejaveis;
            // Page first, then focus, since foca ignores a control that is not visible, and the
            // message last, so it appears over the right page.
            s.mostraPagina(s.paginaErro, s.subPaginaErro);
            s.foca(s.focoErro);
            s.aviso(texto);
            // After a No the default mark has already been taken back, right after the question;
            // the test avoids undoing it twice.
            if (resposta == idYes)
                s.desfazIsento();
        }
        // Steps 1 and 46 posted the address, so it is put back into edit for the user to go on
        // correcting.
        Edita(s.end);
        return false;
    }
    return true;
}

bool TfrmParceiro::ConfirmaIdentificacao(TEstadoGravacao& s)
{
    // Read from the button, whose caption MostraSituacao keeps: true for an active partner. It
    // makes the strict document rules of steps 60 and 62 apply to active partners alone.
    const bool botaoAtivo = btDesativa->text() == QLatin1String("D&esativa");
    // 60. Identification question, final form.
    if (s.pergunta.isEmpty() && !s.numdoc.isEmpty() && DocumentoSoZeros(s.numdoc))
        s.pergunta = QStringLiteral("Número de Identificação informado é inválido! Aceitar com erro?");
    if (s.cfg("USADOC") == QLatin1String("T") && !s.pergunta.isEmpty()) {
        // With VALIDA_NUMDOC at T the question becomes a refusal, but an inactive partner is still
        // asked and can be saved with the doubtful number.
        if (s.cfg("VALIDA_NUMDOC") == QLatin1String("T") && botaoAtivo) {
            s.aviso(QStringLiteral("Número de Identificação inválido. Verifique!"));
            return s.paraNaIdentificacao();
        }
        if (MostraMensagem(s.pergunta, Aviso, 3) != idYes)
            return s.paraNaIdentificacao();
    }
    // 61. Duplicate identification and spouse CPF.
    if (!s.numdoc.isEmpty()) {
        // Three signs of a change: the edit was touched, the number differs from the stored one,
        // or the partner is new. An unchanged document is not searched for again.
        const bool mudou = DBNUMDOC->isModified() || s.numdoc != s.f("NUMDOC").OldValue().toString().trimmed()
                           || s.cli->State() == TZDataSetState::dsInsert;
        // An existing partner is refused just when the number also differs from the one it had on
        // entry. Typing the same number again therefore passes, even if another partner shares it;
        // a new partner has no such exception.
        if (mudou && m_dm->DocumentoEmUso(s.numdoc, s.f("FILCLI").AsString(), s.f("CODCLI").AsString())
            && (s.cli->State() == TZDataSetState::dsInsert || s.numdoc != DocumentoAoEntrar().trimmed())) {
            s.aviso(QStringLiteral("A Identificação informado para o parceiro já foi utilizado."));
            return s.paraNaIdentificacao();
        }
        if (!Vazio(s.f("FILCON")) && !Vazio(s.f("CODCON"))
            && m_dm->DocumentoConjugeEmUso(s.f("DOCCON").AsString(), s.f("FILCON").AsString(), s.f("CODCON").AsString())) {
            s.aviso(QStringLiteral("O CPF informado para o cônjuge do parceiro já foi utilizado."));
            return s.paraNaIdentificacao();
        }
    }
    // 62. EDI rows, address documents.
    if (TZQuery* edi = m_dm->qr_clixfil; edi->Active()) {
        if (Editavel(edi))
            edi->Post();
        // Rows under another key are moved to the key of this partner, so that they are written
        // with it. Rows that already match are not edited.
        for (edi->First(); !edi->Eof(); edi->Next())
            if (edi->FieldByName(QStringLiteral("FILCLI")).AsString() != s.f("FILCLI").AsString()
                || edi->FieldByName(QStringLiteral("CODCLI")).AsString() != s.f("CODCLI").AsString()) {
                edi->Edit();
                edi->FieldByName(QStringLiteral("FILCLI")).SetValue(s.f("FILCLI").Value());
                edi->FieldByName(QStringLiteral("CODCLI")).SetValue(s.f("CODCLI").Value());
                edi->Post();
            }
    }
    if (s.end->Active()) {
        s.end->DisableControls();
        // The addresses of a natural person give up their documents. It happens before the check
        // below, so a number that is being dropped cannot hold up the save.
        if (s.tipoPessoa == QLatin1String("0"))
            for (s.end->First(); !s.end->Eof(); s.end->Next())
                if (!s.fe("NUMDOC").IsNull()) {
                    s.end->Edit();
                    s.fe("NUMDOC").Clear();
                    s.end->Post();
                }
        if (s.cfg("USADOC") == QLatin1String("T"))
            for (s.end->First(); !s.end->Eof(); s.end->Next())
                if (!Vazio(s.fe("NUMDOC")) && s.fe("CODPAI").AsString() == Brasil
                    && !PerguntaDocumentoEndereco(s.fe("NUMDOC").AsString(), s.indiceTipo).isEmpty())
                    s.docsEndereco += QStringLiteral("- ") + s.fe("DESEND").AsString() + QStringLiteral("\n\r");
        s.end->EnableControls();
        if (!s.docsEndereco.isEmpty()) {
            const QString texto = QStringLiteral("Endereço(s) com CNPJ inválido(s):\n\r") + s.docsEndereco;
            // The same rule as for the partner's own document: refusal for an active partner under
            // VALIDA_NUMDOC, a question otherwise. docsEndereco is no longer empty here, so a stop
            // leads to the address.
            if (s.cfg("VALIDA_NUMDOC") == QLatin1String("T") && botaoAtivo) {
                s.aviso(texto);
                return s.paraNaIdentificacao();
            }
            if (MostraMensagem(texto + QStringLiteral("\n\rAceitar com erro?"), Aviso, 3) != idYes)
                return s.paraNaIdentificacao();
        }
    }
    return true;
}

bool TfrmParceiro::VerificaContasBancarias(TEstadoGravacao& s)
{
    // 63. Bank accounts.
    if (TZQuery* cbp = m_dm->qr_cbp; cbp->Active()) {
        if (Editavel(cbp))
            cbp->Post();
        QString faltas;
        int n = 0;
        for (cbp->First(); !cbp->Eof(); cbp->Next()) {
            // Counts the correct rows too, so the number in the message is the position of the
            // account in the list: a fault in the third row is reported as item 3.
            ++n;
            const auto campo = [cbp](const char* c) -> TZField* { return cbp->FindField(QString::fromLatin1(c)); };
            // If one part of the key is blank, all three are written again. The query has to
            // return these three columns, since their pointers are used untested, while the
            // required fields below are tested first.
            if (Vazio(*campo("CODFIL")) || Vazio(*campo("FILCLI")) || Vazio(*campo("CODCLI"))) {
                cbp->Edit();
                campo("CODFIL")->SetValue(FilialAtual);
                campo("FILCLI")->SetValue(s.f("FILCLI").Value());
                campo("CODCLI")->SetValue(s.f("CODCLI").Value());
                cbp->Post();
            }
            const QList<QPair<const char*, QString>> exigidos{{"FILEND", QStringLiteral("Endereço para o item ")},
                                                               {"CODBCO", QStringLiteral("Código do Banco para o item ")},
                                                               {"NUMAGE", QStringLiteral("Agência para o item ")},
                                                               {"CTACRR", QStringLiteral("Número da Conta para o item ")}};
            for (const auto& [c, texto] : exigidos)
                if (TZField* x = campo(c); x && Vazio(*x))
                    faltas += texto + QString::number(n) + QStringLiteral("\n\r");
        }
        // DecideGravacao has already run, so an error added to s.erros would go unnoticed; the
        // step has to show its own message and stop.
        if (!faltas.isEmpty()) {
            s.aviso(QStringLiteral("Em Financeiro/ Contas Bancárias deve-se informar o seguintes campos: \n\r") + faltas);
            s.desfazIsento();
            return false;
        }
    }
    return true;
}

void TfrmParceiro::GravaNoBanco(TEstadoGravacao& s)
{
    // The write.
    TdmParceiro::TGravacao g;
    // m_novo covers a new partner whose row has already been posted and is therefore no longer in
    // the insert state.
    g.novo = s.cli->State() == TZDataSetState::dsInsert || m_novo;
    // One mark for each box, in the order of CaixasPapeis; the receiver can tell the roles apart
    // by position alone.
    for (QCheckBox* c : CaixasPapeis)
        g.papeis << c->isChecked();
    // The deletions and transfers noted during editing go along with the write. They are cleared
    // after it succeeds, so a second OK after a failure still carries them.
    g.limitesApagados = m_limitesApagados;
    g.itensApagados = m_itensApagados;
    g.placasTransferidas = m_placasTransferidas;
    if (s.f("FLGTIP").AsInteger() == 0)
        g.mesesSpc = {MesesSpc(se_AnoTra->value(), se_MesTra->value()), MesesSpc(se_AnoMor->value(), se_MesMor->value()),
                      MesesSpc(se_AnoCas->value(), se_MesCas->value()), MesesSpc(se_AnoAnt->value(), se_MesAnt->value())};
    // A failure with the roles is shown through this callback, which does not rethrow, so the
    // callback itself does not end the write.
    g.erroPapel = [](const Exception& e) {
        MostraMensagem(QStringLiteral("Problema com a gravação do tipo de cliente. Erro: ") + e.Message(),
                       QStringLiteral("Erro"), 0);
    };
    // 5. The full name is split back for the write.
    MostraNomeGravado(s.uneNome);
    // Remembered before the write so that the vehicle list has the same filter after a failure. On
    // success the filter is not touched here.
    const bool veiculosFiltrados = m_dm->Veiculo->Filtered();
    try {
        m_dm->GravaParceiroBanco(g);
    } catch (...) {
        if (m_dm->Veiculo->Active())
            m_dm->Veiculo->SetFiltered(veiculosFiltrados);
        // The screen is put back before the exception goes on to OKBtnClick, so the message
        // appears over a form that is ready for another try.
        RestauraAposFalha(s.uneNome);
        throw;
    }
    m_limitesApagados.clear();
    m_itensApagados.clear();
    m_placasTransferidas.clear();
}

void TfrmParceiro::ConcluiGravacao(TEstadoGravacao& s)
{
    // 26 to 29 (after the commit). The partner read back, shown in browse state.
    const QString filcli = s.f("FILCLI").AsString();
    // Both parts of the key are copied before the datasets are reopened, because AbreCliente needs
    // them while the row they came from is being replaced.
    const QString codcli = s.f("CODCLI").AsString();
    // 26. The characterisation values, the partner's then the address's, under the key the
    // partner was saved with. The partner is saved by now: a failure says why and the values
    // stay pending.
    for (const auto& [emUso, frame] : {std::pair{m_caracterizacaoEmUso, frmCaraterizacaoCadastro1},
                                       std::pair{m_caracterizacaoEndEmUso, frmCaraterizacaoCadastro2}}) {
        if (!emUso)
            continue;
        try {
            frame->AjustaChave(filcli, codcli);
            frame->Grava();
        } catch (const Exception& e) {
            MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        }
    }
    // From here on a save changes an existing partner. The flag must fall before the form is used
    // again, or the next OK would send g.novo as true.
    m_novo = false;
    m_dm->Reabre(m_dm->Parentes);
    grParentes->setEditTriggers(TemPermissao(32) ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // Reads the partner again under the copied key. The calls that fill the screen come after it,
    // so they show what was stored and not what was typed.
    m_dm->AbreCliente(filcli, codcli);
    m_dm->Reabre(m_dm->Enderecos);
    for (TZQuery* q : {m_dm->qr_cbp, m_dm->qr_end, m_dm->qr_RFC})
        q->Close();
    CarregaPapeis();
    MostraCliente();
    MostraSituacao();
    DefineEdicao(false);
    // A user on the credit-score page stays there and gets its data loaded again; from another
    // page the form returns to the identification.
    const bool creditScore = Fichario->currentWidget() == tsCreditScore;
    if (!creditScore)
        Fichario->setCurrentWidget(tsIdentificacao);
    else
        CarregaCreditScore();
    // 30. Pending purchase-simulation updates.
    if (AtualizaSimulacao)
        AtualizaSimulacao();
    // 32. The registration sheet, in save-and-print mode. The partner is saved by now: a
    // failing print says why and the save goes on.
    if (m_imprimir) {
        try {
            ImprimeFicha();
        } catch (const Exception& e) {
            MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        }
    }
    // 33. The customer questionnaire.
    if (AbreQuestionario) {
        // The write is over, so a failure here is reported and does not undo anything. The branch
        // and code come from the form's own controls, already refreshed by the steps above.
        try {
            AbreQuestionario(EditFilial->currentData().toString(), CodigoParceiroArmazenado(EditCodigo->text()));
        } catch (const Exception&) {
            s.aviso(QStringLiteral("Questionário não encontrado!"));
        }
    }
}
