// Saving a corrected note ("O&K"), undoing and closing, the financial entries, the NF-e
// correction letters of the note and its printed second copy. The save reads as its steps:
// the header checks, the commissions, the current-account entries, the IPI framing, the one
// transaction, the print.
#include "ZVFCONNT.h"

#include "RBPOPMEN.h"
#include "ZVCVinculo.h"
#include "ZVDCONNT.h"
#include "ZVFCDCEE.h"
#include "ZVFCONNTComum.h"
#include "ZVFCONNTGravaRegras.h"
#include "ZVFRELAT.h"
#include "ZVFVisLctos.h"
#include "ZVRCONNT.h"
#include "ZVRtf.h"
#include "ZVUCartaCorrecaoDFe.h"
#include "ZVUDataSet.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace ConNot;

namespace {
// Gives the field as untrimmed text, so callers that must treat blanks as empty trim the result
// themselves.
QString Texto(TZQuery* q, const char* campo)
{
    return q->FieldByName(QString::fromLatin1(campo)).AsString();
}

// The result is fixed at false so that a check can warn and refuse in a single return statement.
// The handlers that return nothing use it for the message alone and ignore the result.
bool Aviso(const QString& texto)
{
    MostraMensagem(texto, QStringLiteral("Aviso"), 1);
    return false;
}

// Closes the query before setting its parameters, so one still open for an earlier note is run
// again with the new values. Names in the list must match the parameters of the SQL.
void Abre(TZQuery* q, std::initializer_list<std::pair<const char*, QString>> parametros)
{
    q->Close();
    for (const auto& [nome, valor] : parametros)
        q->ParamByName(QString::fromLatin1(nome)).SetAsString(valor);
    q->Open();
}
} // namespace

// ------------------------------------------------------------------ the save menu

void TFrmConNot::MontaMenuGravacao()
{
    pmGrava = new TRBPopupMenu(this);
    pmGrava->setObjectName(QStringLiteral("pmGrava"));
    pmGrava->RBIniVar = QStringLiteral("NOTAS");
    // ImprimeSegundaVia reads the first entry of this list back as the report location, so that
    // entry has to stay first.
    pmGrava->RBList = {QStringLiteral("<< RAIZ >>=\\SEGVIA\\")};
    MenuItemSalva = pmGrava->addAction(QStringLiteral("Salva"));
    MenuItemSalva->setObjectName(QStringLiteral("MenuItemSalva"));
    MenuItemSalva->setCheckable(true);
    auto* imprime = new QMenu(QStringLiteral("Salva e Imprime"), pmGrava);
    MenuItemSalvaImprime = pmGrava->addMenu(imprime);
    MenuItemSalvaImprime->setObjectName(QStringLiteral("MenuItemSalvaImprime"));
    MenuItemSalvaImprime->setCheckable(true);
    SIPadrao = imprime->addAction(QStringLiteral("Padrão"));
    SIPadrao->setObjectName(QStringLiteral("SIPadrao"));
    SIAlfabetica = imprime->addAction(QStringLiteral("Alfabética"));
    SIAlfabetica->setObjectName(QStringLiteral("SIAlfabetica"));
    // "Salva" saves without printing and leaves the check marks as they were (a checkable
    // action flips its own mark when chosen: put it back).
    connect(MenuItemSalva, &QAction::triggered, this, [this](bool marcado) {
        // Qt passes the state after its own flip, so the negation is the mark as it stood before
        // the click.
        MenuItemSalva->setChecked(!marcado);
        // Passing the action as sender is what makes btOkClick turn printing off for this save.
        btOkClick(MenuItemSalva);
    });
    connect(SIPadrao, &QAction::triggered, this, [this] { SIPadraoClick(); });
    connect(SIAlfabetica, &QAction::triggered, this, [this] { SIAlfabeticaClick(); });
    // The custom report chosen the last time the menu opened (cleared at each opening).
    connect(pmGrava, &QMenu::aboutToShow, this, [this] { m_modeloEscolhido.clear(); });
    pmGrava->OnRBEventItem = [this](QAction* item) { MenuRBEventItem(item); };
    // btOk has to exist by now, so the header of the window must be built before this menu.
    btOk->setMenu(pmGrava);
    btOk->setPopupMode(QToolButton::MenuButtonPopup);
    pmGrava->Loaded();
}

// Sets the print flags first and passes the window as sender: with btOk or MenuItemSalva as
// sender, btOkClick would clear m_imprimeAposGravar and nothing would be printed.
void TFrmConNot::SIPadraoClick()
{
    m_imprimeAposGravar = true;
    m_ordemAlfabetica = false;
    MenuItemSalva->setChecked(false);
    MenuItemSalvaImprime->setChecked(true);
    btOkClick(this);
}

void TFrmConNot::SIAlfabeticaClick()
{
    m_imprimeAposGravar = true;
    // ConfigRelatorio hands this flag to AbreItensPedido when it opens the items for the report.
    m_ordemAlfabetica = true;
    MenuItemSalva->setChecked(false);
    MenuItemSalvaImprime->setChecked(true);
    btOkClick(this);
}

// Stores the path before saving, because ImprimeSegundaVia reads m_modeloEscolhido inside the
// btOkClick call.
void TFrmConNot::MenuRBEventItem(QAction*)
{
    m_modeloEscolhido = pmGrava->CaminhoEscolhido();
    btOkClick(this);
}

// ------------------------------------------------------------------ the save

void TFrmConNot::btOkClick(QObject* sender)
{
    // The menu entries call this method directly and not through the button, so its enabled state
    // is tested here as well. AplicaGravacao disables the button, which blocks a second save of
    // the same note.
    if (!NotaAberta() || !btOk->isEnabled())
        return;
    if (sender == btOk || sender == MenuItemSalva)
        m_imprimeAposGravar = false;
    // Has to come before the checks, which read the datasets as well as the controls.
    GravaEdicaoPendente(this);
    setFocus();
    if (!ConfereCabecalho())
        return;
    // A seller row still being edited or inserted is posted now, so that ConfereComissoes sees it
    // through UpdatesPending and GravaNota finds it complete. Post is limited to these two states,
    // since a dataset in browse state has nothing to post.
    TZQuery* vendedores = m_dm->qrVendedores;
    if (m_multiplosVendedores && vendedores->Active()
        && (vendedores->State() == TZDataSetState::dsEdit || vendedores->State() == TZDataSetState::dsInsert))
        vendedores->Post();
    // Evaluated from left to right: the first check that refuses has shown its own warning, and
    // the ones after it do not run.
    if (!ConfereComissoes() || !ConfereLancamentos() || !ConfereEnquadramentoIPI())
        return;
    // AplicaGravacao has already shown the error, so nothing more is said here. The note is
    // cleared and nothing is printed.
    if (!AplicaGravacao()) {
        LimpaNota();
        return;
    }
    // A failure of the print leaves the note saved and the window as it is.
    if (m_imprimeAposGravar) {
        try {
            ImprimeSegundaVia();
        } catch (const std::exception& e) {
            // The cast on a pointer gives null for exceptions of other libraries instead of
            // throwing. Those supply their text through what(), read as UTF-8, while the program's
            // own class carries a QString.
            const auto* nossa = dynamic_cast<const Exception*>(&e);
            MostraMensagem(nossa ? nossa->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
            return;
        }
    }
    LimpaNota();
}

// Steps 2 to 6: the customer, its addresses, the seller, the indicator, the fiscal observation.
bool TFrmConNot::ConfereCabecalho()
{
    // The first test that fails returns, so the user gets one message at a time, in this order.
    TZQuery* v = m_dm->Venda;
    if (Edfilcli->text().trimmed().isEmpty() || Maskcli->text().trimmed().isEmpty())
        return Aviso(QStringLiteral("Informe os dados do cliente"));
    TZField& codcli = v->FieldByName(QStringLiteral("CODCLI"));
    // Compares the customer code before the edit with the present one. A note that came without
    // one of its addresses can still be saved while the code stays the same; once the code
    // differs, the three addresses become mandatory.
    const bool outroCliente = codcli.OldValue().toString() != codcli.AsString();
    const bool enderecoVazio = cb_EndEnt->currentText().isEmpty() || cb_EndFat->currentText().isEmpty()
        || cb_EndCob->currentText().isEmpty();
    if (enderecoVazio && outroCliente)
        return Aviso(QStringLiteral("Informe os endereços do cliente"));
    if (cb_apeven->currentText().isEmpty())
        return Aviso(QStringLiteral("Informe o vendedor!"));
    // The indicator is optional as a whole: its code becomes mandatory once a branch has been
    // chosen for it.
    if (!ed_IndFil->currentText().trimmed().isEmpty() && DBCODGUI->text().trimmed().isEmpty())
        return Aviso(QStringLiteral("Informe o código do indicador!"));
    // Compares the texts shown in the two lists, not their keys, so two entries that read alike
    // count as the same address. The billing address plays no part in this rule.
    if (cb_EndEnt->currentText() != cb_EndFat->currentText() && DBOBSFIS->toPlainText().trimmed().isEmpty())
        return Aviso(QStringLiteral("Endereço de entrega diferente do endereço de fatura, Favor preencher o Campo "
                                    "Observação fiscal!"));
    return true;
}

// Step 8: commissions are looked at only when what drives them changed; paid or authorised
// ones refuse the save, open ones are reopened in a transaction of their own.
bool TFrmConNot::ConfereComissoes()
{
    TZQuery* v = m_dm->Venda;
    // Both structures are filled by position, in the order filven, codven, filvdp, codvdp, filgui,
    // codgui, cmsind. The fields are all strings, so a swapped pair would still compile and
    // compare the wrong values.
    const TChavesComissao antes{Texto(v, "OLD_FILVEN"), Texto(v, "OLD_CODVEN"), Texto(v, "OLD_FILVDP"),
                                Texto(v, "OLD_CODVDP"), Texto(v, "OLD_FILGUI"), Texto(v, "OLD_CODGUI"),
                                Texto(v, "OLD_CMSIND")};
    const TChavesComissao agora{Texto(v, "FILVEN"), Texto(v, "CODVEN"), Texto(v, "FILVDP"), Texto(v, "CODVDP"),
                                Texto(v, "FILGUI"), Texto(v, "CODGUI"), Texto(v, "CMSIND")};
    const bool vendedores = m_dm->qrVendedores->Active() && m_dm->qrVendedores->UpdatesPending();
    if (!ComissoesAfetadas(antes, agora, vendedores))
        return true;
    const QString filial = Texto(v, "CODFIL"), sequencia = Texto(v, "SEQUEN");
    // One paid or authorised commission is enough to refuse the whole save.
    if (m_dm->ComissoesPagas(filial, sequencia) > 0)
        return Aviso(QStringLiteral("Não é permitido alterar os vendedores/indicador dessa venda porque existem "
                                    "comissões já pagas ou autorizadas.\r\nVerifique em Principal->A Pagar->Comissões"));
    // The message stands inside the try, so it appears when the reopening raised nothing. On an
    // Exception the error goes to the log, and the function still returns true, letting the save
    // go on.
    try {
        m_dm->ReabreComissoes(filial, sequencia);
        MostraMensagem(QStringLiteral("As comissões relacionadas a esta venda serão reabertas na tela de comissões!"),
                       QStringLiteral("Informação"), 2);
    } catch (const Exception& e) {
        GravaLogErro(e.Message(), QStringLiteral("Erro"), objectName());
    }
    return true;
}

// Step 9: every entry of the sale, the hidden ones included, has a document, a type and a value.
bool TFrmConNot::ConfereLancamentos()
{
    TZQuery* l = m_dm->qrLanca;
    if (!l->Active())
        return true;
    l->CheckBrowseMode();
    // The filter is lifted for the loop and later put back as it was found, before the warning is
    // shown.
    const bool filtrado = l->Filtered();
    l->SetFiltered(false);
    QString falta;
    // Stops at the first incomplete entry, and the order of the tests picks the message: an entry
    // with neither document nor type is reported for its document. A value of 0 passes, as just a
    // blank one counts as missing.
    for (l->First(); !l->Eof() && falta.isEmpty(); l->Next()) {
        if (Texto(l, "NUMDOC").trimmed().isEmpty())
            falta = QStringLiteral("Existem lançamentos em conta corrente sem um número de documento definido");
        else if (Texto(l, "TIPCCC").trimmed().isEmpty())
            falta = QStringLiteral("Existem lançamentos em conta corrente sem um tipo de conta definido");
        else if (Texto(l, "VLRLAN").trimmed().isEmpty())
            falta = QStringLiteral("Existem lançamentos em conta corrente sem um valor definido");
    }
    l->SetFiltered(filtrado);
    return falta.isEmpty() || Aviso(falta);
}

// Step 10: one warning with a line per item whose framing does not fit its IPI situation.
bool TFrmConNot::ConfereEnquadramentoIPI()
{
    TZQuery* i = m_dm->qrDin_Itens;
    if (!i->Active())
        return true;
    i->CheckBrowseMode();
    QList<TItemEnquadramento> itens;
    // Reads the rows by index instead of moving the cursor with First and Next, so the loop itself
    // does not change the item the user is at.
    for (int linha = 0; linha < i->RecordCount(); ++linha)
        itens << TItemEnquadramento{i->ValorLinha(linha, i->IndiceCampo(QStringLiteral("NUMITE"))).toString(),
                                    i->ValorLinha(linha, i->IndiceCampo(QStringLiteral("SITIPI"))).toString(),
                                    i->ValorLinha(linha, i->IndiceCampo(QStringLiteral("CODENQ"))).toString()};
    const QString linhas = IncompatibilidadesIPI(itens);
    return linhas.isEmpty() || Aviso(linhas);
}

// Steps 11 and 12: note, entries, sellers and items in one transaction.
bool TFrmConNot::AplicaGravacao()
{
    // The controls are locked before the transaction starts. A disabled btDesfaz also tells
    // FormCloseQuery that there is nothing left to ask about.
    btOk->setEnabled(false);
    btDesfaz->setEnabled(false);
    Libera(DBOBSERV, false);
    Libera(DBOBSFIS, false);
    try {
        m_dm->GravaNota();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro na gravação dos dados. Erro: ") + e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    // Switches the filter on whatever its earlier state, once the entries have been saved.
    m_dm->qrLanca->SetFiltered(true);
    btnFinanceiro->setEnabled(false);
    return true;
}

// ------------------------------------------------------------------ undo, close, financial

void TFrmConNot::btDesfazClick()
{
    Libera(DBOBSERV, false);
    Libera(DBOBSFIS, false);
    // Short-circuits, so the question appears just for an open note with changes. An answer other
    // than yes keeps the note; without changes it is cleared at once.
    if (NotaAberta() && m_dm->NotaAlterada()
        && MostraMensagem(QStringLiteral("Foram alterados dados da venda. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
            != idYes)
        return;
    LimpaNota();
}

bool TFrmConNot::FormCloseQuery()
{
    // btDesfaz is disabled once a save has begun, so a window left open by a failed print closes
    // without the question. NotaAlterada is asked last, after it is known that a note is open.
    if (!btDesfaz->isEnabled() || !NotaAberta() || !m_dm->NotaAlterada())
        return true;
    return MostraMensagem(QStringLiteral("Foram alterados dados da venda. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
        == idYes;
}

void TFrmConNot::btnFinanceiroClick()
{
    if (!NotaAberta())
        return;
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(QStringLiteral("REC"), Texto(m_dm->Venda, "CODFIL"),
                                                    Texto(m_dm->Venda, "SEQUEN"));
}

// ------------------------------------------------------------------ correction letters

void TFrmConNot::btIncluiCartaClick()
{
    if (!NotaAberta())
        return;
    TZQuery* v = m_dm->Venda;
    // The model is tested before the authorisation, so a note that is not an NF-e (model 55) gets
    // the message about its model whatever FLGNFE holds.
    if (TEnum::ObtemModeloDocumento(Texto(v, "MODNOT").trimmed()) != TEnumModeloDocumento::md55) {
        Aviso(QStringLiteral("Inclusão não permitida.\r\nMotivo: modelo da Nota não definido com NF-e."));
        return;
    }
    if (Texto(v, "FLGNFE").trimmed() != QLatin1String("1")) {
        Aviso(QStringLiteral("Inclusão não permitida.\r\nMotivo: necessário que NF-e esteja autorizada."));
        return;
    }
    // The dialog lives on the stack and exec blocks, so it is destroyed on return, before its
    // parent could delete it.
    TfrmCartaCorrecao carta(m_dm, this);
    carta.exec();
}

// The database password reaches the letter service in memory only.
void TFrmConNot::btImprimirCartaClick()
{
    TZQuery* c = m_dm->qrCartaConsulta;
    // Printing needs a current letter row with its sequence filled; otherwise the click does
    // nothing, without a message.
    if (!NotaAberta() || !c->Active() || c->IsEmpty() || Texto(c, "SEQUEN").trimmed().isEmpty())
        return;
    if (m_mensageriaArquivo) {
        Aviso(QStringLiteral("Opção não disponível para Mensageria ") + TEnum::DescreveMensageriaDFe(m_mensageriaArquivo)
              + QStringLiteral("."));
        return;
    }
    TZQuery* v = m_dm->Venda;
    try {
        TCartaCorrecaoDFe servico(ServidorConexao, BaseConexao, ApelidoUsuario, TipoBancoSessao, SenhaBanco);
        // The note is identified by branch, series, ECF and number, and the letter by the protocol
        // of the row current in qrCartaConsulta.
        servico.ImprimeEvento(Texto(v, "CODFIL"), Texto(v, "CODSER"), Texto(v, "NUMECF"), Texto(v, "NUMNOT"),
                              Texto(c, "PROTOC"), SessaoMiddleware);
        MostraMensagem(QStringLiteral("Impressão realizada com sucesso."), QStringLiteral("Informação"), 2);
    } catch (const std::exception& e) {
        const auto* nossa = dynamic_cast<const Exception*>(&e);
        MostraMensagem(QStringLiteral("Não foi possível imprimir a Carta de Correção.\r\nMotivo: ")
                           + (nossa ? nossa->Message() : QString::fromUtf8(e.what())),
                       QStringLiteral("Erro"), 0);
    }
}

// ------------------------------------------------------------------ the second copy

void TFrmConNot::ConfigRelatorio()
{
    // Cleared first so that, if one of the queries below throws, the amount in words of an earlier
    // note does not stay behind.
    m_valorExtenso.clear();
    TZQuery* v = m_dm->Venda;
    const QString filial = Texto(v, "CODFIL"), sequencia = Texto(v, "SEQUEN");
    Abre(m_dm->qrCliente, {{"FILCLI", Texto(v, "FILCLI")}, {"CODCLI", Texto(v, "CODCLI")}});
    for (TZQuery* q : {m_dm->qrRec1, m_dm->qrRec2, m_dm->qrRec3, m_dm->qrBaseICMS})
        Abre(q, {{"CODFIL", filial}, {"SEQUEN", sequencia}});
    // FindField gives null when the sale's dataset lacks the column, where FieldByName is used for
    // columns that must exist. The carrier query is then opened with empty keys.
    const TZField* filtra = v->FindField(QStringLiteral("FILTRA"));
    const TZField* codtra = v->FindField(QStringLiteral("CODTRA"));
    Abre(m_dm->qrTra, {{"FILCLI", filtra ? filtra->AsString() : QString()}, {"CODCLI", codtra ? codtra->AsString() : QString()}});
    m_dm->AbreItensPedido(filial, sequencia, m_ordemAlfabetica);
    // The net value goes to the conversion with two decimals and a comma, so 1234.5 is passed as
    // 1234,50.
    const QString liquido = v->FieldByName(QStringLiteral("VLRLIQ")).AsCurrency().ParaTextoFixo(2, QLatin1Char(','));
    m_valorExtenso = FormataValorExtenso(liquido, true, true).toUpper();
}

void TFrmConNot::ImprimeSegundaVia()
{
    TZQuery* v = m_dm->Venda;
    Abre(m_dm->qr_fil, {{"FILIAL", Edfilial->currentData().toString()}});
    Abre(m_dm->qr_Consulta_SAV, {{"CODFIL", Texto(v, "CODFIL")}, {"SEQUEN", Texto(v, "SEQUEN")}});
    // Must run before m_valorExtenso is copied below, since this call is what fills it.
    ConfigRelatorio();
    const QString modelo = ObtemCaminhoRelatorio(pmGrava->RBList.value(0), m_modeloEscolhido);
    // Local copies, captured by value in the factory, so the report keeps its text even if
    // m_valorExtenso is cleared later.
    TDmConsultaNota* dm = m_dm;
    const QString extenso = m_valorExtenso;
    QWidget* formulario = nullptr;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm, extenso]() -> QWidget* { return new TfrmReportConNot(dm, extenso); }, formulario,
        QStringLiteral("rpConNot"), QStringLiteral("dsConNot"), modelo, QString(), Texto(v, "FILCLI"),
        Texto(v, "CODCLI"), QString(), QString(), QString(), false, true, QString());
    // Blocks until the report window is closed, and the window is deleted after that.
    janela->exec();
    delete janela;
}
