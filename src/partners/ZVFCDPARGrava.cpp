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

std::function<void(const QString&, const QString&)> TfrmParceiro::AbreQuestionario;
std::function<void()> TfrmParceiro::AtualizaSimulacao;

namespace {
const QString Brasil = QStringLiteral("1058");
const QString Aviso = QStringLiteral("Aviso");

bool Vazio(const TZField& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// Whether the form shows a control: hidden neither itself nor by a panel around it. A tab
// page counts as shown even while another page is in front, so that what the check asks does
// not depend on the tab the user pressed OK from.
bool Mostrado(const QWidget* w, const QWidget* janela)
{
    for (; w && w != janela; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return w != nullptr;
}

// The row of a dataset put into edit (a browse row only).
void Edita(TZQuery* q)
{
    if (q->Active() && q->State() == TZDataSetState::dsBrowse && !q->IsEmpty())
        q->Edit();
}
} // namespace

// ---------------------------------------------------------------------------------------
// Controls of the save, the roles and the deactivation

void TfrmParceiro::MontaControlesGravacao()
{
    ck_pedele = new QCheckBox(QStringLiteral("Pedido Eletrônico"), pnIdentificacao);
    ck_pedele->setObjectName(QStringLiteral("ck_pedele"));
    DB_REGESP = new QCheckBox(QStringLiteral("Regime Especial?"), pnIdentificacao);
    DB_REGESP->setObjectName(QStringLiteral("DB_REGESP"));
    DBCOD_RNTC = new QLineEdit(pnIdentificacao);
    DBCOD_RNTC->setObjectName(QStringLiteral("DBCOD_RNTC"));
    if (auto* grade = qobject_cast<QGridLayout*>(pnIdentificacao->layout())) {
        const int linha = grade->rowCount();
        grade->addWidget(ck_pedele, linha, 0);
        grade->addWidget(DB_REGESP, linha, 1);
        grade->addWidget(new QLabel(QStringLiteral("RNTC:"), pnIdentificacao), linha, 2);
        grade->addWidget(DBCOD_RNTC, linha, 3);
    }
    ck_pedele->setEnabled(false);
    DB_REGESP->setEnabled(false);
    DBUSAREF->setEnabled(false);
    DBCOD_RNTC->setEnabled(false);
    ck_Cliente->setToolTip(
        QStringLiteral("O parceiro será considerado como cliente se houverem vendas registradas para o mesmo."));
    ck_Usuario->setToolTip(QStringLiteral(
        "Para definir ou não um parceiro como sendo usuário do sistema, vá na opção do menu \"Tabelas-Usuários\"!"));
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
                if (!m_carregando && m_dm->SPC->Active())
                    Edita(m_dm->SPC);
            });
    }

    connect(OkBtn, &QToolButton::clicked, this, [this] { OKBtnClick(); });
    connect(btDesativa, &QToolButton::clicked, this, [this] { btnDesativaClick(); });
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
    const bool pode = PodeAlterarParceiro();
    const bool p152 = TemPermissao(152);
    const bool basicos = (p152 || TemPermissao(2)) && pode;
    for (int i = 0; i < CaixasPapeis.size(); ++i)
        CaixasPapeis[i]->setEnabled(i < 5 ? basicos : p152 && pode);
    DBATUCUS->setVisible(p152 && pode);
}

void TfrmParceiro::cBoxClienteClick()
{
    const bool antes = !ck_Cliente->isChecked();
    MostraMensagem(QStringLiteral("O parceiro será considerado como cliente se houverem vendas registradas para o mesmo!"),
                   QStringLiteral("Parceiros"), 0);
    const QSignalBlocker b(ck_Cliente);
    ck_Cliente->setChecked(antes);
}

void TfrmParceiro::cBoxUsuariosClick()
{
    MostraMensagem(QStringLiteral("Para definir ou não um parceiro como sendo usuário do sistema utilize o cadastro de usuários!"),
                   QStringLiteral("Parceiros"), 0);
    const QSignalBlocker b(ck_Usuario);
    ck_Usuario->setChecked(m_usuarioMarcado);
}

void TfrmParceiro::cBoxFornecedorClick()
{
    QCheckBox* fornecedor = CaixasPapeis[0];
    if (!fornecedor->isChecked()) {
        if (ck_pedele->isChecked()) {
            // Outside the pharmacy vertical the supplier's "Meu Código" rows go only when the
            // user confirms; No keeps the supplier role.
            if (!FarmaciaAtiva && !ConfirmaExclusaoMeuCodigo()) {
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

void TfrmParceiro::RegraFornecedor()
{
    const bool fornecedor = CaixasPapeis[0]->isChecked();
    DB_REGESP->setEnabled(fornecedor && m_editando);
    ck_pedele->setEnabled(fornecedor && m_editando);
    gb_ObsFornecedor->setVisible(fornecedor);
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
        Fichario->setTabVisible(Fichario->indexOf(tsMeuCodigo), ck_pedele->isChecked());
    }
    DBUSAREF->setEnabled(ck_pedele->isChecked());
    if (!ck_pedele->isChecked() && DBUSAREF->isChecked()) {
        DBUSAREF->setChecked(false);
        Grava("USAREF", QStringLiteral("F"));
    }
}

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
    pm_Desativa->clear();
    TZQuery* q = m_dm->Desativa;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT CODTAB, DESINA FROM TD_INA WHERE INAATI = 'T' AND USOINA IN ('Q', 'C')"
                                " ORDER BY DESINA"));
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        QAction* item = pm_Desativa->addAction(q->FieldByName(QStringLiteral("DESINA")).AsString());
        const QVariant motivo = q->FieldByName(QStringLiteral("CODTAB")).Value();
        item->setData(motivo);
        connect(item, &QAction::triggered, this, [this, motivo] { AlternaSituacao(motivo); });
    }
    q->Close();
}

void TfrmParceiro::btnDesativaClick()
{
    TZQuery* ied = m_dm->qr_IED;
    ied->Close();
    ied->Open();
    struct Fecha {
        TZQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{ied};
    if (btDesativa->text() != QLatin1String("D&esativa")) {
        AlternaSituacao(QVariant());
        return;
    }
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
    EditaCliente();
    TZField& signat = cli->FieldByName(QStringLiteral("SIGNAT"));
    AtualizaSignat(false, signat); // null or 0 counts as 2; the sign flips
    TZField& codina = cli->FieldByName(QStringLiteral("CODINA"));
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
    const QString motivo =
        m_dm->ObtemMotivoInativacao(cli->IsEmpty() ? 0 : int(cli->FieldByName(QStringLiteral("CODINA")).AsInteger()));
    const bool inativo = !cli->IsEmpty() && cli->FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0;
    DesativadoCli->setVisible(inativo);
    if (inativo) {
        lb_Desativa->setText(QLatin1Char('(') + motivo + QLatin1Char(')'));
        btDesativa->setText(QStringLiteral("   &Ativa    "));
        btDesativa->setProperty("IndiceImagem", 88);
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
    return !Campo("FILVIN").trimmed().isEmpty() && !Campo("CODVIN").trimmed().isEmpty();
}

void TfrmParceiro::OKBtnClick()
{
    if (!TemPermissao(1)) {
        MostraMensagem(QStringLiteral("Usuário sem a permissão 001 - Cadastrar Cliente."), Aviso, 1);
        return;
    }
    m_buscaCep->Cep = DBCODCEPCLI;
    m_buscaCep->CodLog = DBCODLOGCli;
    m_buscaCep->Endereco = DBENDERECli;
    m_buscaCep->Complemento = DBCOMPLECli;
    m_buscaCep->Bairro = DBBAIRROCli;
    // The edit being typed in hands its value to its field.
    if (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w))
        GravaVinculoDe(w);
    bool gravou = false;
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

bool TfrmParceiro::GravaParceiro()
{
    TdmParceiro* dm = m_dm;
    TZQuery* cli = dm->Clientes;
    TZQuery* end = dm->Enderecos;
    if (!cli->Active() || cli->IsEmpty())
        return false;
    const auto f = [cli](const char* n) -> TZField& { return cli->FieldByName(QString::fromLatin1(n)); };
    const auto cfg = [dm](const char* n) { return dm->ConfigTexto(QString::fromLatin1(n)); };
    const auto fe = [end](const char* n) -> TZField& { return end->FieldByName(QString::fromLatin1(n)); };

    QString erros, desejaveis, pergunta, docsEndereco;
    QWidget *paginaErro = nullptr, *subPaginaErro = nullptr, *focoErro = nullptr;
    const auto erro = [&](const QString& texto, QWidget* pagina = nullptr, QWidget* foco = nullptr,
                          QWidget* subPagina = nullptr) {
        erros += LinhaLista(texto);
        if (!paginaErro && !focoErro) {
            paginaErro = pagina;
            subPaginaErro = subPagina;
            focoErro = foco;
        }
    };
    const auto mostraPagina = [&](QWidget* pagina, QWidget* sub = nullptr) {
        if (pagina && Fichario->indexOf(pagina) >= 0)
            Fichario->setCurrentWidget(pagina);
        if (sub && FicharioEnd->indexOf(sub) >= 0)
            FicharioEnd->setCurrentWidget(sub);
    };
    const auto foca = [](QWidget* w) {
        if (w && w->isVisible() && w->isEnabled())
            w->setFocus();
    };
    const auto aviso = [](const QString& texto) { MostraMensagem(texto, Aviso, 1); };
    const auto check = [&](const char* coluna, const QString& texto) {
        RegistraCampoFaltante(cfg(coluna), texto, erros, desejaveis);
    };
    const int indiceTipo = DBFLGTIP->currentIndex();
    const QString tipoPessoa = FlgTipCombo();
    const bool uneNome = cfg("UNE_NOME_SOBRENOME") == QLatin1String("T");

    // 1.
    if (Editavel(end))
        end->Post();
    // 2. The bearers per branch.
    if (const QString portadores = ValidaPortadoresFilial(); !portadores.isEmpty()) {
        MostraMensagem(portadores, Aviso, 1);
        return false;
    }
    // 3. (the lists start empty)
    // 4. Exchange settings may forbid altering partners.
    if (cli->Modified()) {
        dm->qr_IED->Close();
        dm->qr_IED->Open();
        const bool proibido = !dm->qr_IED->IsEmpty()
                              && dm->qr_IED->FieldByName(QStringLiteral("ALTERA")).AsString() == QLatin1String("F");
        dm->qr_IED->Close();
        if (proibido) {
            MostraMensagem(QStringLiteral("Não é possível alterar parceiros."), Aviso, 0);
            return false;
        }
    }
    // 5. Defaults.
    EditaCliente();
    const auto padrao = [&](const char* c, const QVariant& v) {
        if (f(c).IsNull())
            f(c).SetValue(v);
    };
    padrao("CODSEX", 0);
    padrao("ESTCIV", 0);
    padrao("PP_FLG", QStringLiteral("F"));
    padrao("ATUCUS", QStringLiteral("T"));
    if (!DBNAODIV->isChecked() && !f("LIMCHE").IsNull())
        f("LIMCHE").Clear();
    padrao("PEDELE", QStringLiteral("F"));
    padrao("USAREF", QStringLiteral("F"));
    padrao("REGESP", QStringLiteral("F"));
    padrao("DENEGA", 1);
    // 6.
    Grava("ESTRAN", DBCODPAI->currentData().toString() != Brasil ? QStringLiteral("T") : QStringLiteral("F"));
    // 7.
    if (!CaixasPapeis[0]->isChecked() && !f("OBSFOR").IsNull())
        f("OBSFOR").Clear();

    // 8. Current-account limits.
    if (TZQuery* lim = dm->qrlim; lim->Active()) {
        if (Editavel(lim))
            lim->Post();
        for (lim->First(); !lim->Eof(); lim->Next()) {
            for (const char* c : {"CARENC", "DESCON"})
                if (lim->FieldByName(QString::fromLatin1(c)).IsNull()) {
                    Edita(lim);
                    lim->FieldByName(QString::fromLatin1(c)).SetValue(0);
                }
            if (Editavel(lim))
                lim->Post();
            const TZField& diafix = lim->FieldByName(QStringLiteral("DIAFIX"));
            if (!diafix.IsNull() && (diafix.AsInteger() < 1 || diafix.AsInteger() > 31))
                erro(QStringLiteral("O Dia Fixo para Vencimento dever estar entre 1 e 31."), tsContaCorrente, grLimites);
            if (lim->FieldByName(QStringLiteral("TIPCOB")).IsNull())
                erro(QStringLiteral("Preencha um Portador em Conta Corrente/Limites da C/C."), tsContaCorrente, grLimites);
        }
    }
    // 9. Billing days.
    if (TZQuery* dxc = dm->qrdxc; dxc->Active() && dxc->FindField(QStringLiteral("DIASEM"))
                                     && dxc->FindField(QStringLiteral("DIAMES"))) {
        for (dxc->First(); !dxc->Eof(); dxc->Next()) {
            if (dxc->FieldByName(QStringLiteral("DIASEM")).AsInteger() == 0
                && dxc->FieldByName(QStringLiteral("DIAMES")).AsInteger() == 0)
                erro(QStringLiteral("Preencha o dia da semana ou o dia do mês para a data de vencimento de faturamento."),
                     tsContaCorrente);
            if (TZField* d = dxc->FindField(QStringLiteral("DIAFIX"));
                d && !d->IsNull() && (d->AsInteger() < 1 || d->AsInteger() > 31))
                erro(QStringLiteral("Dia fixo de vencimento deve ser preenchido com um valor válido (entre 1 e 31)."),
                     tsContaCorrente);
        }
    }

    // 10.
    if (cfg("CLICODEXT") == QLatin1String("T") && !f("INSEST").AsString().trimmed().isEmpty()
        && DBCODEXT->text().trimmed().isEmpty())
        erro(QStringLiteral("Preencha Código Alternativo Único"), tsIdentificacao, DBCODEXT);
    // 11. Final consumer or reseller.
    bool isentoPadrao = false;
    if (f("ISENTO").IsNull()) {
        if (f("TIPDOC").AsString() == QLatin1String("IE") && !f("INSEST").AsString().trimmed().isEmpty()
            && f("INSEST").AsString().trimmed().toUpper() != QLatin1String("ISENTO")) {
            erro(QStringLiteral("Preencha o campo \"Revenda/Consumidor Final"), tsIdentificacao, DBISENTO);
        } else {
            f("ISENTO").SetValue(QStringLiteral("T"));
            isentoPadrao = true;
        }
    }
    const auto desfazIsento = [&] {
        if (isentoPadrao) {
            EditaCliente();
            f("ISENTO").Clear();
            MostraCliente();
        }
    };
    // 12.
    if (f("ISENTO").AsString() == QLatin1String("F") && f("ESTRAN").AsString() == QLatin1String("F")) {
        const bool semIe = cfg("CLIREVSEMIE") == QLatin1String("T");
        const QString insest = f("INSEST").AsString().trimmed().toUpper();
        if ((insest.isEmpty() || insest == QLatin1String("ISENTO")) && !semIe)
            erro(QStringLiteral("Informe uma \"Inscrição Estadual\" válida para \"Revenda\""), tsIdentificacao, DBINSEST);
        if (f("TIPDOC").AsString() != QLatin1String("IE") && !semIe)
            erro(QStringLiteral("Tipo de documento para \"Revenda\" deve ser \"IE (Inscrição Estadual)\""), tsIdentificacao,
                 DBTIPDOC);
    }
    // 13.
    if (f("DESCON").AsFloat() != 0 && DBTIPDES->currentText().trimmed().isEmpty())
        erro(QStringLiteral("O campo \"Tipo de Desconto/Acréscimo\" deve ser preenchido quando \"% Desconto/Acréscimo\" for informado"),
             tsFinanceiro, DBTIPDES);
    // 14, 15. Bonus ceiling.
    if (!f("MAXBON").IsNull()) {
        const double maxbon = f("MAXBON").AsFloat();
        if (maxbon <= 0)
            erro(QStringLiteral("O campo \"Quantidade máxima de bônus\" deve ser \"superior a ZERO\" ou \"vazio\"!"), tsBonus);
        const double saldo = dm->SaldoBonus(f("FILCLI").AsString(), f("CODCLI").AsString());
        if (maxbon < saldo && saldo > 0)
            erro(QStringLiteral("O campo \"Quantidade máxima de bônus\" deve ser igual ou superior ao saldo atual de \"")
                     + FormatFloat(QStringLiteral("###,###,###,##0.00"), saldo) + QStringLiteral("\"!"),
                 tsBonus);
    }

    // 16, 17. E-mail and mobile of a natural person.
    if (tipoPessoa == QLatin1String("0")) {
        const auto parametro = [dm](const char* nome) {
            const auto p = TFabricaParamCfgSistema::CriaParamNum(dm->Conexao(), QString::fromLatin1(nome), FilialAtual,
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
            const int regra = parametro(nome);
            if (regra == 1
                && MostraMensagem(questao, QStringLiteral("Confirmação de Cadastro"), 3) != idYes) {
                desfazIsento();
                return false;
            }
            if (regra == 2)
                erro(falta, tsEnderecos, edit);
        }
        // 18.
        if (dm->SPC->Active() && !dm->SPC->IsEmpty()) {
            Edita(dm->SPC);
            for (const char* c : {"CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT"})
                if (TZField* s = dm->SPC->FindField(QString::fromLatin1(c)); s && Vazio(*s))
                    s->SetValue(QStringLiteral("F"));
            if (TZField* s = dm->SPC->FindField(QStringLiteral("TIPRES")); s && Vazio(*s))
                s->SetValue(QStringLiteral("5"));
        }
    }

    // 19 to 23. Names and person type.
    if ((!uneNome || indiceTipo != 0) && DBNOMCLI->text().isEmpty())
        erro(indiceTipo < 1 ? QStringLiteral("Preencha o Nome do Parceiro.")
                            : QStringLiteral("Preencha a \"Razão Social\" do Parceiro."),
             tsIdentificacao, DBNOMCLI);
    if (f("FLGTIP").AsString().trimmed().isEmpty())
        erro(QStringLiteral("Preencha o Tipo de pessoa."), tsIdentificacao, DBFLGTIP);
    if ((!uneNome || indiceTipo != 0) && DBULTNOM->text().isEmpty())
        erro(indiceTipo < 1 ? QStringLiteral("Preencha o Sobrenome do Parceiro.")
                            : QStringLiteral("Preencha o \"Nome Fantasia\" do Parceiro."),
             tsIdentificacao, DBULTNOM);
    if (uneNome && indiceTipo == 0 && DBNOMCLI->text().trimmed().isEmpty())
        erro(QStringLiteral("Preencha o \"Nome/Sobrenome\" do Parceiro."), tsIdentificacao, DBNOMCLI);
    {
        const QString insest = DBINSEST->text().trimmed();
        if (DBTIPDOC->currentIndex() == 0 && !insest.isEmpty() && !ContemSoDigitos(insest)
            && insest.toUpper() != QLatin1String("ISENTO"))
            erro(QStringLiteral("O campo Incrição Estadual deve-se preencher somente com números ou Isento."),
                 tsIdentificacao, DBINSEST);
    }

    // 24. Alternative code.
    const QString codext = DBCODEXT->text().trimmed();
    if (!codext.isEmpty()) {
        if (dm->CodigoAlternativoEmUso(codext, f("FILCLI").AsString(), f("CODCLI").AsString())) {
            MostraMensagem(QStringLiteral("O código alternativo único digitado já é utilizado por outro parceiro."),
                           QStringLiteral("Erro"), 0);
            f("CODEXT").Clear();
            DBCODEXT->clear();
            desfazIsento();
            return false;
        }
    } else if (!f("CODEXT").IsNull()) {
        f("CODEXT").Clear();
    }

    // 25. Identification.
    const QString numdoc = DBNUMDOC->text().trimmed();
    const bool estrangeiro = f("ESTRAN").AsString() == QLatin1String("T");
    pergunta = PerguntaIdentificacao(numdoc, estrangeiro, indiceTipo, TemVinculo());
    // 26.
    if (numdoc.isEmpty() && cfg("USADOC") == QLatin1String("T") && !TemVinculo() && !DBPP_FLG->isChecked())
        erro(QStringLiteral("Preencha a Identificação do parceiro."), tsIdentificacao, DBNUMDOC);
    // 27.
    if (DBCODPAI->currentData().toString().isEmpty())
        erro(QStringLiteral("Preencha o País do parceiro."), tsIdentificacao, DBCODPAI);
    // 28.
    if (f("FLGTIP").AsString() != QLatin1String("2")) {
        if (!f("DETTIP").IsNull())
            f("DETTIP").Clear();
        Grava("ENTISE", QStringLiteral("F"));
    } else if (cb_TipoEntidade->currentData().toString() != QLatin1String("E")) {
        Grava("ENTISE", QStringLiteral("F"));
    }
    // 29. Spouse partner.
    if (tipoPessoa == QLatin1String("0")) {
        const bool filial = !DBFILCON->text().trimmed().isEmpty();
        const bool codigo = !DBCODCON->text().trimmed().isEmpty();
        if (filial && !codigo)
            erro(QStringLiteral("Preencha o código do cônjuge."), tsIdentificacao, DBCODCON);
        if (!filial && codigo)
            erro(QStringLiteral("Preencha a filial do cônjuge."), tsIdentificacao, DBFILCON);
    }
    // 30 to 33. Link partner and guarantor.
    if ((!DBFILVIN->text().isEmpty() || !DBCODVIN->text().isEmpty()) && DBNOMVIN->text().isEmpty())
        erro(QStringLiteral("O vinculo não pode ser encontrado!"), tsIdentificacao, DBFILVIN);
    const QString chave = f("FILCLI").AsString() + f("CODCLI").AsString();
    if ((!Vazio(f("FILFIA")) || !Vazio(f("CODFIA"))) && DBNOMFIA->text().isEmpty())
        erro(QStringLiteral("O Fiador não pode ser encontrado!"), tsFinanceiro);
    else if (!Vazio(f("CODFIA")) && f("FILFIA").AsString() + f("CODFIA").AsString() == chave)
        erro(QStringLiteral("O Fiador não pode ser o próprio parceiro!"), tsFinanceiro);
    if (!Vazio(f("CODVIN")) && f("FILVIN").AsString() + f("CODVIN").AsString() == chave)
        erro(QStringLiteral("O vinculo não pode ser o próprio parceiro!"), tsIdentificacao, DBCODVIN);
    if (DBFILVIN->text().isEmpty() && DBCODVIN->text().isEmpty() && f("GLOBAL").AsString() == QLatin1String("G"))
        erro(QStringLiteral("A forma de faturamento agrupado só pode ser utilizada pra clientes com vínculo!"));

    // 34 to 43: only for a partner other than the consumer partner and code 0, active.
    const QString consumidor = cfg("VC_FILCLI") + cfg("VC_CODCLI");
    const bool ativo = f("SIGNAT").IsNull() || f("SIGNAT").AsInteger() >= 0;
    if (chave != consumidor && f("CODCLI").AsString().trimmed().toInt() != 0 && ativo) {
        const int tipo = f("FLGTIP").AsInteger();
        const int estciv = f("ESTCIV").AsInteger();
        // 34.
        if (f("CODSEX").AsInteger() == 0 && tipo == 0)
            check("CLI_CODSEX", QStringLiteral("Sexo"));
        if (estciv == 0 && tipo == 0)
            check("CLI_ESTCIV", QStringLiteral("Estado Civil"));
        for (const auto& [campo, coluna] : QList<QPair<const char*, const char*>>{
                 {"CATEG1", "CLI_CATEG1"}, {"CATEG2", "CLI_CATEG2"}, {"CATEG3", "CLI_CATEG3"}})
            if (f(campo).AsInteger() == 0)
                check(coluna, cfg(campo));
        if (f("DATNAS").IsNull() && tipo == 0)
            check("CLI_DATNAS", QStringLiteral("Data de Nascimento"));
        const bool casado = tipo == 0 && (estciv == 2 || estciv == 5);
        if (Vazio(f("DOCCON")) && casado)
            check("CLI_DOCCON", QStringLiteral("Doc. do Conjuge"));
        if (f("NASCON").IsNull() && casado)
            check("CLI_NASCON", QStringLiteral("Nascimento do Conjuge"));
        // 35.
        if (Mostrado(gbConjuge, this)) {
            if (Vazio(f("CONJUG")))
                check("CLI_CONJUG", tipo == 0 ? QStringLiteral("Nome do Conjuge") : QStringLiteral("Nome do Contato"));
            if (Vazio(f("SEXCON")))
                check("CLI_CONTAT", QStringLiteral("Sexo do Contato"));
            if (Vazio(f("DDTCON")))
                check("CLI_CONTAT", QStringLiteral("DDD do Contato"));
            if (Vazio(f("TELCON")))
                check("CLI_CONTAT", QStringLiteral("Telefone do Contato"));
            if (!Vazio(f("E_MCON")) && !f("E_MCON").AsString().contains(QLatin1Char('@')))
                erro(QStringLiteral("Email do Contato inválido!"), tsIdentificacao, DBE_MCON);
            if (Vazio(f("E_MCON")))
                check("CLI_CONTAT", QStringLiteral("Email do Contato"));
        }
        // 36. Contacts.
        if (TZQuery* par = dm->Parentes; par->Active() && (Editavel(par) || !par->IsEmpty())) {
            const QList<QPair<const char*, QString>> campos{
                {"CONTAT", QStringLiteral("Nome do Contato Adicional")}, {"DDDCON", QStringLiteral("DDD do Contato Adicional")},
                {"TELCON", QStringLiteral("Telefone do Contato Adicional")}, {"SEXCON", QStringLiteral("Sexo do Contato Adicional")},
                {"E_MAIL", QStringLiteral("Email do Contato Adicional")}};
            for (const auto& [c, texto] : campos)
                if (TZField* x = par->FindField(QString::fromLatin1(c)); x && Vazio(*x))
                    check("CLI_CONTAT", texto);
            // A contact without a name goes away; one the post refuses (its e-mail) stops here.
            bool postado = true;
            if (Editavel(par)) {
                try {
                    par->Post();
                } catch (const EAbort&) {
                    postado = !Editavel(par);
                }
            }
            if (!postado)
                erro(QStringLiteral("Email do Contato Adicional inválido!"), tsParentes);
            for (par->First(); postado && !par->Eof(); par->Next()) {
                const TZField* email = par->FindField(QStringLiteral("E_MAIL"));
                if (email && !Vazio(*email) && !email->AsString().contains(QLatin1Char('@'))) {
                    erro(QStringLiteral("Email do Contato Adicional inválido!"), tsParentes);
                    break;
                }
                const TZField* retira = par->FindField(QStringLiteral("RETPRO"));
                if (tipoPessoa == QLatin1String("0") && retira && retira->AsString() == QLatin1String("T")) {
                    erro(QStringLiteral("Não é permitido marcar Retira Produto em parentes de pessoa física."), tsParentes);
                    break;
                }
            }
        }
        // 37.
        if (Vazio(f("INSEST")) && !DBPP_FLG->isChecked() && DBCODPAI->currentData().toString() == Brasil)
            check("CLI_INSEST", QStringLiteral("Segundo Documento"));
        if (f("DATNAS").IsNull() && tipo > 0)
            check("CLI_DATNAS", QStringLiteral("Data de Fundação"));
        if (f("CODEXT").IsNull())
            check("CLICODEXT", QStringLiteral("Código Alternativo Único"));
        // 38. The address walk.
        QString marcaEndereco, marcaNumero, marcaCep;
        bool marcaFone = false, temEndereco = false, temNumero = false, temCep = false;
        if (end->Active() && !end->IsEmpty()) {
            end->First();
            if (DBCODPAI_END->currentText().toUpper() != QLatin1String("BRASIL")) {
                for (; !end->Eof(); end->Next())
                    if (Vazio(fe("ENDERE"))) {
                        aviso(QStringLiteral("Preencha o Endereço do parceiro!"));
                        foca(DBENDERECli);
                        desfazIsento();
                        return false;
                    }
                end->Last();
            } else {
                for (; !end->Eof(); end->Next()) {
                    const bool estrangeiro = fe("FLGNAC").AsString() == QLatin1String("T");
                    const bool incompleto = estrangeiro ? Vazio(fe("ENDERE")) || Vazio(fe("COMPLE"))
                                                        : Vazio(fe("ENDERE")) || Vazio(fe("CODIBG")) || Vazio(fe("SIGEST"));
                    if (incompleto) {
                        temEndereco = true;
                        marcaEndereco = fe("DESEND").AsString();
                    } else if (fe("ENDERE").AsString().size() == 1) {
                        erro(QStringLiteral("Endereço \"") + fe("DESEND").AsString()
                                 + QStringLiteral("\" inválido! Informe, no mínimo, 2 caracteres."),
                             tsEnderecos, DBENDERECli);
                    }
                    if (Vazio(fe("NUMERO"))) {
                        temNumero = true;
                        marcaNumero = fe("DESEND").AsString();
                    }
                    if (fe("CODPAI").AsString() == Brasil) {
                        const bool achou = m_buscaCep->Busca(false, true, false);
                        const bool aceito = achou && (estrangeiro || (!Vazio(fe("CODCEP")) && !Vazio(fe("CODLOG"))));
                        if (!aceito) {
                            temCep = true;
                            marcaCep = fe("DESEND").AsString();
                            if (fe("CODLOG").AsString().trimmed().size() < 3)
                                erro(QStringLiteral("Informe 3 digitos numéricos em código do logradouro."), tsEnderecos,
                                     DBCODLOGCli);
                        }
                    }
                    if (Vazio(fe("NUMFON")))
                        marcaFone = true;
                    if (Vazio(fe("CODPAI"))) {
                        aviso(QStringLiteral("Preencha o País no Endereço do parceiro."));
                        desfazIsento();
                        return false;
                    }
                }
                end->Last();
            }
            // 39. The district of the last address.
            if (!Vazio(fe("BAIRRO")) && DBCODPAI_END->currentData().toString() == Brasil
                && !ExisteLocalidade(QStringLiteral("B"), fe("NOMCID").AsString(), fe("BAIRRO").AsString(),
                                     fe("SIGEST").AsString())) {
                if (cfg("CLI_BAIRRO") == QLatin1String("1")) {
                    aviso(QStringLiteral("Bairro informado deve estar obrigatoriamente cadastrado para a cidade informada!"));
                    desfazIsento();
                    return false;
                }
                if (cfg("CLI_BAIRRO") == QLatin1String("2"))
                    aviso(QStringLiteral("Bairro informado não cadastrado para o município!"));
            }
            // 40.
            if (DBCODPAI_END->currentData().toString() == Brasil) {
                const auto aspas = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
                if (marcaFone)
                    check("CLI_NUMFON", QStringLiteral("o telefone"));
                if (temEndereco)
                    check("CLI_ENDERE", QStringLiteral("o endereço ") + aspas(marcaEndereco));
                if (temCep) {
                    if (cfg("CLI_CODCEP") == QLatin1String("T"))
                        RegistraCampoFaltante(QStringLiteral("T"),
                                              QStringLiteral("com um número válido CEP do endereço ") + aspas(marcaCep),
                                              erros, desejaveis);
                    else if (cfg("CLI_CODCEP") == QLatin1String("D"))
                        RegistraCampoFaltante(QStringLiteral("D"),
                                              QStringLiteral("CEP do endereço ") + aspas(marcaCep) + QStringLiteral(" não existe ou"),
                                              erros, desejaveis);
                }
                if (temNumero)
                    check("CLI_ENDERE", QStringLiteral("o número do endereço ") + aspas(marcaNumero));
            }
            // 41. Return-mail mark.
            QString desendAr;
            QVariant codarc;
            for (end->First(); !end->Eof(); end->Next())
                if (TZField* t = end->FindField(QStringLiteral("TIPARC")) ? end->FindField(QStringLiteral("TIPARC"))
                                                                           : end->FindField(QStringLiteral("CODARC"));
                    t && !t->IsNull() && t->AsString().trimmed() != QLatin1String("0")) {
                    desendAr = fe("DESEND").AsString();
                    codarc = fe("CODARC").Value();
                }
            end->Last();
            MostraMarcaAR();
            if (codarc.isValid()
                && MostraMensagem(QStringLiteral("O endereço ") + desendAr + QStringLiteral(" está marcado como ")
                                      + ObtemDescricaoAR(codarc) + QStringLiteral(". Deseja corrigir?"),
                                  Aviso, 3)
                       == idYes) {
                Fichario->setCurrentWidget(tsEnderecos);
                desfazIsento();
                return false;
            }
        }
        // 42, 43.
        for (const auto& [campo, inicio] : QList<QPair<const char*, QString>>{
                 {"OBSERV", QStringLiteral("Campo observação possui ")},
                 {"OBSFOR", QStringLiteral("Campo \"Observações de Fornecedor\" possui ")}}) {
            const int tamanho = f(campo).AsString().trimmed().size();
            if (tamanho > 4000)
                erro(inicio + QString::number(tamanho) + QStringLiteral(" caracteres. O limite é 4000!"));
        }
    }

    // 44. Prospection.
    if (DBPP_FLG->isChecked()) {
        if (f("PP_INI").IsNull())
            erro(QStringLiteral("Informe a data inicial da prospecção!"), tsIdentificacao, DBPP_INI);
        if (cbPP_USU->currentText().trimmed().isEmpty())
            erro(QStringLiteral("Informe o usuário responsável pela prospecção!"), tsIdentificacao, cbPP_USU);
        if (!f("PP_FIM").IsNull() && !f("PP_INI").IsNull() && f("PP_INI").AsDateTime() > f("PP_FIM").AsDateTime())
            erro(QStringLiteral("A data de prospecção inicial não pode ser maior que a final!"), tsIdentificacao, DBPP_INI);
    } else {
        for (const char* c : {"PP_INI", "PP_FIM", "PP_FIL", "PP_COD"})
            if (!f(c).IsNull())
                f(c).Clear();
        const QSignalBlocker b(cbPP_USU);
        cbPP_USU->setCurrentIndex(-1);
    }
    // 45. Repeated documents of the addresses.
    QStringList documentos;
    if (end->Active()) {
        for (end->First(); !end->Eof(); end->Next())
            if (!Vazio(fe("NUMDOC")))
                documentos << fe("NUMDOC").AsString().trimmed();
        if (Mostrado(DBNUMDOCEND, this))
            for (end->First(); !end->Eof(); end->Next())
                if (!Vazio(fe("NUMDOC")) && documentos.count(fe("NUMDOC").AsString().trimmed()) > 1)
                    erro(QStringLiteral("Endereço ") + fe("DESEND").AsString() + QStringLiteral(" está com CNPJ/MF repetido."),
                         tsEnderecos, DBNUMDOCEND);
    }
    // 46.
    if (Editavel(end))
        end->Post();
    // 47. Active addresses: type, first address's document, state registration.
    if (end->Active()) {
        QStringList tipos;
        for (end->First(); !end->Eof(); end->Next()) {
            if (!fe("SIGNAT").IsNull() && fe("SIGNAT").AsInteger() < 0)
                continue;
            if (fe("TIPEND").IsNull() && !PodeAlterarParceiro()) {
                erro(QStringLiteral("Informe a descrição do endereço!"), tsEnderecos, DBDESEND);
                break;
            }
            if (fe("NUMEND").AsInteger() == 1 && f("CODCLI").AsString() != QLatin1String("     0")) {
                const QString doc = f("NUMDOC").AsString().trimmed();
                if (fe("NUMDOC").IsNull() && !doc.isEmpty() && !documentos.contains(doc)) {
                    Edita(end);
                    fe("NUMDOC").SetValue(doc);
                    end->Post();
                    documentos << doc;
                }
            }
            if (!Vazio(fe("INSEST")) && f("TIPDOC").AsString() == QLatin1String("IE")) {
                QString mensagem;
                MensagemInscricaoEstadual(fe("INSEST").AsString(), fe("SIGEST").AsString(), mensagem);
                if (!mensagem.isEmpty())
                    erro(QStringLiteral("Inscrição Estadual para endereço ") + fe("NUMEND").AsString() + QStringLiteral(": ")
                             + mensagem,
                         tsEnderecos, DBINSESTEND);
            }
            QString usoend, dupend;
            dm->BuscaEnd(fe("TIPEND").Value(), usoend, dupend);
            const QString desend = fe("DESEND").AsString();
            if (tipoPessoa == QLatin1String("0") && usoend == QLatin1String("J"))
                erro(QStringLiteral("Tipo de Endereço ") + desend + QStringLiteral(" não permitido para Pessoa Física"),
                     tsEnderecos, DBDESEND);
            if (tipoPessoa == QLatin1String("1") && usoend == QLatin1String("F"))
                erro(QStringLiteral("Tipo de Endereço ") + desend + QStringLiteral(" não permitido para Pessoa Jurídica"),
                     tsEnderecos, DBDESEND);
            if (dupend == QLatin1String("F") && tipos.contains(desend))
                erro(QStringLiteral("Tipo de Endereço ") + desend + QStringLiteral(" não aceita duplicidade"), tsEnderecos,
                     DBDESEND);
            tipos << desend;
        }
    }
    // 48.
    if (DBTIPDOC->currentText().trimmed().isEmpty() && !DBINSEST->text().isEmpty())
        erro(QStringLiteral("Informe o Tipo de Documentação"), tsIdentificacao, DBTIPDOC);
    // 49, 50. Personalised columns: an empty row goes, a required column must be filled.
    const auto personalizado = [&](TZQuery* q, const QString& tabela, const QStringList& chaves, QWidget* pagina) {
        if (!q->Active())
            return;
        if (Editavel(q))
            q->Post();
        const bool filtrado = q->Filtered();
        q->SetFiltered(false);
        bool parar = false;
        q->First();
        while (!q->Eof() && !parar) {
            QStringList dados;
            for (const QString& n : q->NomesCamposDados())
                if (!chaves.contains(n.toUpper()))
                    dados << n;
            bool vazia = true;
            for (const QString& n : dados)
                if (!Vazio(q->FieldByName(n)))
                    vazia = false;
            if (vazia) {
                q->Delete();
                continue;
            }
            for (const QString& n : dados)
                if (Vazio(q->FieldByName(n)) && VerificaCampoObrigatorio(tabela, n.toUpper())) {
                    const QString rotulo = q->FieldByName(n).DisplayLabel.isEmpty() ? n : q->FieldByName(n).DisplayLabel;
                    erro(QStringLiteral("Informe o ") + rotulo + QStringLiteral("!"), pagina);
                    parar = tabela == QLatin1String("PEND");
                }
            q->Next();
        }
        q->SetFiltered(filtrado);
    };
    personalizado(dm->ClienteTP, QStringLiteral("PCLI"), {QStringLiteral("FILCLI"), QStringLiteral("CODCLI")}, tsPersonalizado);
    personalizado(dm->EnderecoTP, QStringLiteral("PEND"),
                  {QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), QStringLiteral("CODFIL"), QStringLiteral("NUMEND")},
                  tsEnderecos);

    // 51. Roles that may not be removed.
    if (cli->State() != TZDataSetState::dsInsert && !m_novo) {
        bool removido = false;
        for (int i = 0; i < CaixasPapeis.size(); ++i)
            if (!CaixasPapeis[i]->isChecked() && m_papeis.contains(QLatin1Char(LetrasPapeis[i])))
                removido = true;
        if (removido && erros.isEmpty()) {
            dm->MapeiaReferenciasPapel(m_mapaPapeis);
            const QString filial = EditFilial->currentData().toString();
            const QString codigo = CodigoParceiroArmazenado(EditCodigo->text());
            bool achou = false;
            for (int i = 0; i < CaixasPapeis.size() && !achou; ++i) {
                if (CaixasPapeis[i]->isChecked())
                    continue;
                for (const TReferenciaPapel& ref : m_mapaPapeis)
                    if (dm->PapelMovimentado(ref, filial, codigo, QLatin1Char(LetrasPapeis[i]))) {
                        erro(QStringLiteral("Parceiro não pode deixar de ser ") + CaixasPapeis[i]->text()
                                 + LinhaLista(QStringLiteral(" pois já foi movimentado!")),
                             tsIdentificacao, CaixasPapeis[i]);
                        achou = true;
                        break;
                    }
            }
        }
    }

    // 52. Vehicles.
    if (TZQuery* vei = dm->Veiculo; vei->Active()) {
        if (Editavel(vei))
            vei->Post();
        QStringList placas;
        // The walk does not move the grid (which would move the cursor back).
        vei->DisableControls();
        struct Volta {
            TZQuery* q;
            ~Volta() { q->EnableControls(); }
        } volta{vei};
        for (vei->First(); !vei->Eof(); vei->Next()) {
            const QString placa = vei->FieldByName(QStringLiteral("PLACAS")).AsString().trimmed();
            if (placa.isEmpty()) {
                erro(QStringLiteral("As Placas para os veículos devem estar preenchidas!"), tsVeiculos);
                break;
            }
            if (TZField* v = vei->FindField(QStringLiteral("VEIATI")); v && v->IsNull()) {
                vei->Edit();
                v->SetValue(QStringLiteral("F"));
                vei->Post();
            }
            if (placas.contains(placa)) {
                erro(QStringLiteral("Placa ") + placa + QStringLiteral(" está duplicada na lista de veículos"), tsVeiculos);
                break;
            }
            placas << placa;
        }
    }
    // 53. Bonus rules.
    if (TZQuery* bon = dm->qrBonus; bon->Active()) {
        if (Editavel(bon))
            bon->Post();
        for (bon->First(); !bon->Eof(); bon->Next()) {
            const TZField& qtdven = bon->FieldByName(QStringLiteral("QTDVEN"));
            const TZField& qtdbon = bon->FieldByName(QStringLiteral("QTDBON"));
            if (qtdven.IsNull() || qtdven.AsFloat() < 0) {
                erro(QStringLiteral("Preencha o valor em \"quantidade comprada até\", com valor positivo."), tsBonus);
                break;
            }
            if (qtdbon.IsNull() || qtdbon.AsFloat() < 0) {
                erro(QStringLiteral("Preencha o valor em \"Bônus\", com valor positivo."), tsBonus);
                break;
            }
        }
    }
    // 54. Preferred delivery addresses.
    if (TZQuery* pref = dm->qrEndPref; pref->Active()) {
        if (Editavel(pref))
            pref->Post();
        QStringList filiais;
        for (pref->First(); !pref->Eof(); pref->Next()) {
            if (pref->FieldByName(QStringLiteral("NUMEND")).IsNull()) {
                erro(QStringLiteral("Existem endereços preferenciais sem endereço definido"), tsEnderecos);
                break;
            }
            const TZField* filpre = pref->FindField(QStringLiteral("FILPRE"));
            if (!filpre)
                filpre = pref->FindField(QStringLiteral("CODFIL"));
            const QString fil = !filpre || filpre->IsNull() ? QStringLiteral("null") : filpre->AsString();
            if (filiais.contains(fil)) {
                erro(QStringLiteral("Existem filiais duplicadas na lista de endereços preferenciais"), tsEnderecos);
                break;
            }
            filiais << fil;
        }
    }
    // 55. Commercial agreements.
    if (TZQuery* aco = dm->qrDesCon; aco->Active()) {
        if (Editavel(aco))
            aco->Post();
        for (aco->First(); !aco->Eof(); aco->Next()) {
            const TZField* tipaco = aco->FindField(QStringLiteral("TIPACO"));
            if (aco->FieldByName(QStringLiteral("VLRVEN")).IsNull()) {
                erro(QStringLiteral("Existem acordos comerciais sem um valor mínimo definido para a venda"), tsAcordos);
                break;
            }
            if (tipaco && Vazio(*tipaco)) {
                erro(QStringLiteral("Existem acordos comerciais tipo de acordo definido"), tsAcordos);
                break;
            }
            if (aco->FieldByName(QStringLiteral("ACORDO")).IsNull()) {
                erro(QStringLiteral("Existem acordos comerciais sem um valor ou percentual definido"), tsAcordos);
                break;
            }
        }
    }
    // 56. Characterisation: the mandatory attributes left empty in the frames in use.
    const QList<std::tuple<bool, TfrmCaraterizacaoCadastro*, QWidget*, QWidget*>> frames{
        {m_caracterizacaoEmUso, frmCaraterizacaoCadastro1, tsPersonalizado, nullptr},
        {m_caracterizacaoEndEmUso, frmCaraterizacaoCadastro2, tsEnderecos, tsEnderecoTP}};
    for (const auto& [emUso, frame, pagina, sub] : frames) {
        if (!emUso)
            continue;
        const QString faltam = frame->VerificaObrigatorios();
        if (faltam.isEmpty())
            continue;
        mostraPagina(pagina, sub);
        if (!sub)
            pc_Personalizado->setCurrentWidget(ts_caracterizacao);
        aviso(faltam);
        desfazIsento();
        return false;
    }

    // 57. Desirable fields.
    int resposta = idYes;
    if (erros.isEmpty() && !desejaveis.isEmpty()) {
        resposta = MostraMensagem(QStringLiteral("Os seguintes campos, apesar de não obrigatórios, são importantes.")
                                      + LinhaLista(QStringLiteral("Confirma a gravação mesmo assim?")) + desejaveis,
                                  Aviso, 3);
        if (resposta != idYes)
            desfazIsento();
    }
    // 58. Entity.
    if (f("FLGTIP").AsString() != QLatin1String("2")) {
        if (!f("DETTIP").IsNull())
            f("DETTIP").Clear();
    } else {
        if (Vazio(f("DETTIP")))
            erro(QStringLiteral("É necessário informar o tipo da entidade."), tsIdentificacao, cb_TipoEntidade);
        if (Vazio(f("ENTISE")))
            erro(QStringLiteral("É necessário informar se a entidade é isenta de impostos."), tsIdentificacao, DBENTISE);
    }
    // 59. Errors stop the save.
    if (!erros.isEmpty() || resposta != idYes) {
        if (!erros.isEmpty()) {
            QString texto = erros;
            if (!desejaveis.isEmpty())
                texto += LinhaLista(QString()) + LinhaLista(QString())
                         + QStringLiteral("Os seguintes campos, apesar de não obrigatórios, são importantes:") + desejaveis;
            mostraPagina(paginaErro, subPaginaErro);
            foca(focoErro);
            aviso(texto);
            if (resposta == idYes)
                desfazIsento();
        }
        Edita(end);
        return false;
    }

    const auto paraNaIdentificacao = [&] {
        if (!docsEndereco.isEmpty()) {
            mostraPagina(tsEnderecos);
            foca(DBNUMDOCEND);
        } else {
            mostraPagina(tsIdentificacao);
            foca(DBNUMDOC);
        }
        desfazIsento();
        return false;
    };
    const bool botaoAtivo = btDesativa->text() == QLatin1String("D&esativa");
    // 60. Identification question, final form.
    if (pergunta.isEmpty() && !numdoc.isEmpty() && DocumentoSoZeros(numdoc))
        pergunta = QStringLiteral("Número de Identificação informado é inválido! Aceitar com erro?");
    if (cfg("USADOC") == QLatin1String("T") && !pergunta.isEmpty()) {
        if (cfg("VALIDA_NUMDOC") == QLatin1String("T") && botaoAtivo) {
            aviso(QStringLiteral("Número de Identificação inválido. Verifique!"));
            return paraNaIdentificacao();
        }
        if (MostraMensagem(pergunta, Aviso, 3) != idYes)
            return paraNaIdentificacao();
    }
    // 61. Duplicate identification and spouse CPF.
    if (!numdoc.isEmpty()) {
        const bool mudou = DBNUMDOC->isModified() || numdoc != f("NUMDOC").OldValue().toString().trimmed()
                           || cli->State() == TZDataSetState::dsInsert;
        if (mudou && dm->DocumentoEmUso(numdoc, f("FILCLI").AsString(), f("CODCLI").AsString())
            && (cli->State() == TZDataSetState::dsInsert || numdoc != DocumentoAoEntrar().trimmed())) {
            aviso(QStringLiteral("A Identificação informado para o parceiro já foi utilizado."));
            return paraNaIdentificacao();
        }
        if (!Vazio(f("FILCON")) && !Vazio(f("CODCON"))
            && dm->DocumentoConjugeEmUso(f("DOCCON").AsString(), f("FILCON").AsString(), f("CODCON").AsString())) {
            aviso(QStringLiteral("O CPF informado para o cônjuge do parceiro já foi utilizado."));
            return paraNaIdentificacao();
        }
    }
    // 62. EDI rows, address documents.
    if (TZQuery* edi = dm->qr_clixfil; edi->Active()) {
        if (Editavel(edi))
            edi->Post();
        for (edi->First(); !edi->Eof(); edi->Next())
            if (edi->FieldByName(QStringLiteral("FILCLI")).AsString() != f("FILCLI").AsString()
                || edi->FieldByName(QStringLiteral("CODCLI")).AsString() != f("CODCLI").AsString()) {
                edi->Edit();
                edi->FieldByName(QStringLiteral("FILCLI")).SetValue(f("FILCLI").Value());
                edi->FieldByName(QStringLiteral("CODCLI")).SetValue(f("CODCLI").Value());
                edi->Post();
            }
    }
    if (end->Active()) {
        end->DisableControls();
        if (tipoPessoa == QLatin1String("0"))
            for (end->First(); !end->Eof(); end->Next())
                if (!fe("NUMDOC").IsNull()) {
                    end->Edit();
                    fe("NUMDOC").Clear();
                    end->Post();
                }
        if (cfg("USADOC") == QLatin1String("T"))
            for (end->First(); !end->Eof(); end->Next())
                if (!Vazio(fe("NUMDOC")) && fe("CODPAI").AsString() == Brasil
                    && !PerguntaDocumentoEndereco(fe("NUMDOC").AsString(), indiceTipo).isEmpty())
                    docsEndereco += QStringLiteral("- ") + fe("DESEND").AsString() + QStringLiteral("\n\r");
        end->EnableControls();
        if (!docsEndereco.isEmpty()) {
            const QString texto = QStringLiteral("Endereço(s) com CNPJ inválido(s):\n\r") + docsEndereco;
            if (cfg("VALIDA_NUMDOC") == QLatin1String("T") && botaoAtivo) {
                aviso(texto);
                return paraNaIdentificacao();
            }
            if (MostraMensagem(texto + QStringLiteral("\n\rAceitar com erro?"), Aviso, 3) != idYes)
                return paraNaIdentificacao();
        }
    }
    // 63. Bank accounts.
    if (TZQuery* cbp = dm->qr_cbp; cbp->Active()) {
        if (Editavel(cbp))
            cbp->Post();
        QString faltas;
        int n = 0;
        for (cbp->First(); !cbp->Eof(); cbp->Next()) {
            ++n;
            const auto campo = [cbp](const char* c) -> TZField* { return cbp->FindField(QString::fromLatin1(c)); };
            if (Vazio(*campo("CODFIL")) || Vazio(*campo("FILCLI")) || Vazio(*campo("CODCLI"))) {
                cbp->Edit();
                campo("CODFIL")->SetValue(FilialAtual);
                campo("FILCLI")->SetValue(f("FILCLI").Value());
                campo("CODCLI")->SetValue(f("CODCLI").Value());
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
        if (!faltas.isEmpty()) {
            aviso(QStringLiteral("Em Financeiro/ Contas Bancárias deve-se informar o seguintes campos: \n\r") + faltas);
            desfazIsento();
            return false;
        }
    }

    // The write.
    TdmParceiro::TGravacao g;
    g.novo = cli->State() == TZDataSetState::dsInsert || m_novo;
    for (QCheckBox* c : CaixasPapeis)
        g.papeis << c->isChecked();
    g.limitesApagados = m_limitesApagados;
    g.itensApagados = m_itensApagados;
    g.placasTransferidas = m_placasTransferidas;
    if (f("FLGTIP").AsInteger() == 0)
        g.mesesSpc = {MesesSpc(se_AnoTra->value(), se_MesTra->value()), MesesSpc(se_AnoMor->value(), se_MesMor->value()),
                      MesesSpc(se_AnoCas->value(), se_MesCas->value()), MesesSpc(se_AnoAnt->value(), se_MesAnt->value())};
    g.erroPapel = [](const Exception& e) {
        MostraMensagem(QStringLiteral("Problema com a gravação do tipo de cliente. Erro: ") + e.Message(),
                       QStringLiteral("Erro"), 0);
    };
    // 5. The full name is split back for the write.
    MostraNomeGravado(uneNome);
    const bool veiculosFiltrados = dm->Veiculo->Filtered();
    try {
        dm->GravaParceiroBanco(g);
    } catch (...) {
        if (dm->Veiculo->Active())
            dm->Veiculo->SetFiltered(veiculosFiltrados);
        RestauraAposFalha(uneNome);
        throw;
    }
    m_limitesApagados.clear();
    m_itensApagados.clear();
    m_placasTransferidas.clear();

    // 26 to 29 (after the commit). The partner read back, shown in browse state.
    const QString filcli = f("FILCLI").AsString();
    const QString codcli = f("CODCLI").AsString();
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
    m_novo = false;
    dm->Reabre(dm->Parentes);
    grParentes->setEditTriggers(TemPermissao(32) ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    dm->AbreCliente(filcli, codcli);
    dm->Reabre(dm->Enderecos);
    for (TZQuery* q : {dm->qr_cbp, dm->qr_end, dm->qr_RFC})
        q->Close();
    CarregaPapeis();
    MostraCliente();
    MostraSituacao();
    DefineEdicao(false);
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
        try {
            AbreQuestionario(EditFilial->currentData().toString(), CodigoParceiroArmazenado(EditCodigo->text()));
        } catch (const Exception&) {
            aviso(QStringLiteral("Questionário não encontrado!"));
        }
    }
    return true;
}
