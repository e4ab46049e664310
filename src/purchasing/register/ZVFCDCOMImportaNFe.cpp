// The register's side of a supplier's NF-e XML: the commands that start and end an import
// through the embedded frame, the load of the document into a new purchase (header,
// instalments, referenced notes, the item loop into both item grids), the duplicate test,
// the supplier-view lock and its supervisor unlock, and the "ConfereItens" setting.
#include "ZVFCDCOM.h"
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFIMNFE.h"
#include "ZVFLCCOM.h"
#include "ZVFVISAO.h"
#include "ZVUAutorizacao.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUXMLDocumento.h"
#include "ZVUEndereco.h"
#include "ZVUFNGER.h"
#include "ZVUImportaNFeCompra.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUParceiro.h"
#include "ZVUProdutoServico.h"
#include "ZVURecebimento.h"
#include "ZVURegrasItemCompra.h"
#include "ZVUSessao.h"
#include "ZVUValoresItemCompra.h"
#include "ZVUXMLNFe.h"
#include "ZVUZelvarException.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

using namespace ImportacaoNFeCompra;

namespace {
QString N(const char* nome) { return QString::fromLatin1(nome); }
QString Aviso() { return QStringLiteral("Aviso"); }
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }
QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsString(); }
// Writes one field through DefineForcado of the data module. The load uses this helper, or
// ForcaValor on top of it, for its direct field writes, so the way a value gets into a row can be
// changed in one place.
void Forca(TZQuery* q, const char* campo, const QVariant& valor) { TdmRegCompras::DefineForcado(*q, N(campo), valor); }
// The Currency overload goes through ParaReal, so the field receives a double. The second overload
// takes doubles as they are, which lets the load mix amounts read from the note with amounts it
// has computed.
void ForcaValor(TZQuery* q, const char* campo, Currency valor) { Forca(q, campo, valor.ParaReal()); }
void ForcaValor(TZQuery* q, const char* campo, double valor) { Forca(q, campo, valor); }
bool Editando(TZQuery* q) { return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert; }
double A2(double v) { return ArredondaValor(v, 2); }
double A4(double v) { return ArredondaValor(v, 4); }
// A combo may be chosen (false) or not (true), as the register's read-only pass does it.
void ComboSomenteLeitura(QComboBox* c, bool v)
{
    // The combo stays enabled: mouse events pass through it and it refuses focus, so the user can
    // neither open it nor reach it by keyboard, while code can still change its index.
    c->setAttribute(Qt::WA_TransparentForMouseEvents, v);
    c->setFocusPolicy(v ? Qt::NoFocus : Qt::StrongFocus);
    c->setProperty("ReadOnly", v);
}
// Clears a flag when the scope ends, by any path.
struct Desliga {
    // Held by reference, so the flag must outlive the guard; here it is a member of the register.
    bool& f;
    ~Desliga() { f = false; }
};
// The item rows of a refused load go with it (Desfaz leaves the item queries as they are).
void DescartaItens(TdmRegCompras* dm)
{
    // Both item datasets are handled alike. A closed one is skipped, since it has no rows to drop.
    for (TZQuery* q : {dm->qr_Produto, dm->qr_Servicos}) {
        if (!q->Active())
            continue;
        // The row still being edited is cancelled first, then CancelUpdates drops the rows that
        // were already posted to the cache but not applied.
        if (Editando(q))
            q->Cancel();
        q->CancelUpdates();
    }
}
// The supplier-view columns of an item dataset.
const char* const ColunasVisaoFornecedor[] = {"CODCST", "BASICM", "REDITE", "ICMITE", "VLRICM", "OUTICM",
                                               "ISEICM", "MVACOM", "BASSUB", "VLR_ST", "ICMVEN", "RED_ST",
                                               "PERCRESN", "VLRCRESN", "PERDIF", "VLRDIF"};
} // namespace

// ---------------------------------------------------------------- wiring

void TfrmRegCompras::ConfiguraImportacao()
{
    // The entries are taken by position, so the order of the actions in pm_Importar matters.
    // QList::value gives a null pointer when the menu is shorter, hence the tests below.
    mi_importarNfe = pm_Importar->actions().value(0);
    mi_ImportarIntCompras = pm_Importar->actions().value(1);
    if (mi_importarNfe)
        mi_importarNfe->setObjectName(N("mi_importarNfe"));
    if (mi_ImportarIntCompras) {
        mi_ImportarIntCompras->setObjectName(N("mi_ImportarIntCompras"));
        connect(mi_ImportarIntCompras, &QAction::triggered, this, [this] { mi_ImportarIntComprasClick(); });
    }
    connect(btImportar, &QToolButton::clicked, this, [this] { btImportarClick(); });
    // The frame's buttons run the register's handlers.
    disconnect(frmImportacaoNFE->bt_Ok, &QPushButton::clicked, frmImportacaoNFE, nullptr);
    // Connections whose receiver is the frame itself are removed before the register connects its
    // own. With both in place, one click would run the frame's handler and the register's.
    disconnect(frmImportacaoNFE->bt_Cancelar, &QPushButton::clicked, frmImportacaoNFE, nullptr);
    connect(frmImportacaoNFE->bt_Ok, &QPushButton::clicked, this, [this] { frmImportacaoNFEbt_OkClick(); });
    connect(frmImportacaoNFE->bt_Cancelar, &QPushButton::clicked, this, [this] { frmImportacaoNFEbt_CancelarClick(); });
    // Uses clicked rather than toggled, so a setChecked from code does not write the setting to
    // the ini file.
    connect(ck_ConfereItens, &QCheckBox::clicked, this, [this] { ck_ConfereItensClick(); });
    bt_EditarNFE->setToolTip(QStringLiteral("Editar Visão do Fornecedor"));
    connect(bt_EditarNFE, &QToolButton::clicked, this, [this] { bt_EditarNFEClick(); });
    // The views comparison sits beside the unlock button of the products tab.
    tb_visao = new QToolButton(FichaProdutos);
    tb_visao->setObjectName(N("tb_visao"));
    tb_visao->setText(QStringLiteral("Visões"));
    tb_visao->setToolTip(QStringLiteral("Comparação ente Visões (Fornecedor x Empresa)"));
    // Looks for the box layout that holds the unlock button and puts the new button right after
    // it: found at index 2, the new one goes to 3. If no layout of the tab holds it, the button
    // stays a plain child of the tab.
    for (QBoxLayout* l : FichaProdutos->findChildren<QBoxLayout*>()) {
        const int i = l->indexOf(bt_EditarNFE);
        if (i >= 0) {
            l->insertWidget(i + 1, tb_visao);
            break;
        }
    }
    connect(tb_visao, &QToolButton::clicked, this, [this] { tb_VisaoClick(); });
}

// ---------------------------------------------------------------- commands

void TfrmRegCompras::btImportarClick()
{
    IntegracaoEscolhida.clear();
    // 1.
    ComboSomenteLeitura(DBComboUFNOTA, false);
    ck_ConfereItens->setEnabled(false);
    // Set before the file is read. It goes back to false when nothing is loaded, here in the
    // default branch or later in the frame's cancel handler.
    CompraDeNFe = true;
    for (TZGrade* g : {gd_Produtos, gd_Servicos})
        g->AllowInsert = false;
    // 2. The note number's exit stays detached until this command ends.
    const QSignalBlocker semSaida(edNroNota);
    // The old note number, series and supplier are cleared so that nothing typed earlier mixes
    // with what the document brings. The number's signals are blocked above, so clearing it does
    // not start a search.
    for (QLineEdit* e : {edNroNota, edSubserie, edNroSerie, DBCODFOR})
        e->clear();
    // 3.
    switch (frmImportacaoNFE->CarregaXML(1, ck_ConfereItens->isChecked(), QString())) {
    // Result 0 leaves the document in the frame and shows its page. The load then waits for the
    // frame's Ok or Cancelar button, and the commands of the main page are disabled meanwhile.
    case 0:
        BloqueiaComandosImportacao();
        nb_Principal->setCurrentWidget(pgImportacaoNFE);
        break;
    // Result 2 needs no answer from the user: the screen mode is set, the main page is shown and
    // the load runs at once.
    case 2:
        DefineModoTela(true, false);
        nb_Principal->setCurrentWidget(pgPrincipal);
        ImportaXMLNFe(frmImportacaoNFE->ObtemXMLNFe());
        break;
    default:
        // With any other result the frame releases its document, and the flag, the grids and the
        // check box return to manual entry.
        frmImportacaoNFE->LiberaXML();
        CompraDeNFe = false;
        // Nothing was loaded: the item grids take new rows again.
        for (TZGrade* g : {gd_Produtos, gd_Servicos})
            g->AllowInsert = true;
        ck_ConfereItens->setEnabled(true);
        break;
    }
}

void TfrmRegCompras::frmImportacaoNFEbt_OkClick()
{
    bool valido = false;
    try {
        // An exception is shown as an error and a plain false returns without a message from here.
        // Both leave the frame's page open, so the user can correct the data and press Ok again.
        valido = frmImportacaoNFE->ValidaXML();
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        return;
    }
    if (!valido)
        return;
    frmImportacaoNFE->ConfirmaImportacao();
    nb_Principal->setCurrentWidget(pgPrincipal);
    // The load writes the number itself and calls the purchase search directly. Without the
    // blocker, the field's own signals could start that search a second time in the middle of the
    // load.
    const QSignalBlocker semSaida(edNroNota);
    ImportaXMLNFe(frmImportacaoNFE->ObtemXMLNFe());
}

void TfrmRegCompras::frmImportacaoNFEbt_CancelarClick()
{
    // Undoes what btImportarClick prepared: the document is released, the import flag is cleared,
    // the grids take new rows, and the screen mode, check box and state combo are reset.
    frmImportacaoNFE->LiberaXML();
    // Nothing was loaded: the next purchase is typed by hand.
    CompraDeNFe = false;
    for (TZGrade* g : {gd_Produtos, gd_Servicos})
        g->AllowInsert = true;
    nb_Principal->setCurrentWidget(pgPrincipal);
    DefineModoTela(false, false);
    ck_ConfereItens->setEnabled(true);
    ComboSomenteLeitura(DBComboUFNOTA, false);
}

void TfrmRegCompras::BloqueiaComandosImportacao()
{
    // Used while the frame waits for an answer. These commands and key fields belong to the
    // purchase that the pending document is about to fill.
    for (QWidget* w : std::initializer_list<QWidget*>{btnFinanceiro, btImportar, btBusca, btDesfaz, btPedido, btDesativa, btOk,
                                                      EditFilial, DBCODFOR, edNroNota, edSubserie, edNroSerie})
        w->setEnabled(false);
}

void TfrmRegCompras::ck_ConfereItensClick() { GravaConfereItens(); }

void TfrmRegCompras::GravaConfereItens()
{
    TIniFile ini(ObtemArquivoIni());
    // Kept in the local ini file under the "Geral" section, so the choice belongs to this
    // installation and not to the purchase.
    ini.WriteBool(QStringLiteral("Geral"), QStringLiteral("ConfereItens"), ck_ConfereItens->isChecked());
}

// ---------------------------------------------------------------- checks

bool TfrmRegCompras::ExisteCompraNota(const QString& numero, const QString& chave)
{
    // Reads the branch, supplier and sub-series from the screen, so the caller must have filled
    // them first; AbreCompraXML does so in steps 3 and 5. When branch, supplier or number is blank
    // the answer is false, meaning that no duplicate could be looked for.
    const QString filfor = FilialEscolhida().trimmed(), codfor = DBCODFOR->text();
    if (filfor.isEmpty() || codfor.trimmed().isEmpty() || numero.trimmed().isEmpty())
        return false;
    // The supplier code is padded on the left to six characters, so "123" is sent as three spaces
    // and "123". One matching purchase is enough to count as a duplicate.
    return m_dm->ContaComprasNotaChave(filfor, PreencheEsquerda(codfor.trimmed(), QLatin1Char(' '), 6), numero,
                                       edSubserie->text(), chave)
        > 0;
}

bool TfrmRegCompras::CustoReposicaoNaTolerancia(const TXMLItemNFe& item) const
{
    return ToleranciaCustoReposicao(item.ToleranciaValorReposicao, item.ToleranciaPercentualReposicao,
                                    item.DiferencaValorReposicao, item.DiferencaPercentualReposicao);
}

void TfrmRegCompras::BloqueiaVisaoFornecedor(TZQuery* ds, bool somenteLeitura)
{
    if (!ds || !ds->Active())
        return;
    // One list serves both item datasets: FindField gives null for a column that a dataset does
    // not have, and that column is skipped.
    for (const char* c : ColunasVisaoFornecedor)
        if (TZField* f = ds->FindField(N(c)))
            f->ReadOnly = somenteLeitura;
    // The services grid has no CST combo of its own: its CST column follows the field.
    if (ds == m_dm->qr_Produto)
        dbCSTgrid->setEnabled(!somenteLeitura);
}

void TfrmRegCompras::bt_EditarNFEClick()
{
    // Zero is the granted answer; with anything else the columns stay locked and the button stays
    // visible.
    if (AutorizaPermissoes(FilialAutorizador, CodigoAutorizador, PermissoesAutorizador, 359, true) != 0)
        return;
    // The unlock covers products and services together and lasts until the next import locks the
    // columns again. The button hides because it has nothing more to do, and ImportaXMLNFe shows
    // it again.
    BloqueiaVisaoFornecedor(m_dm->qr_Produto, false);
    BloqueiaVisaoFornecedor(m_dm->qr_Servicos, false);
    bt_EditarNFE->setVisible(false);
}

// ---------------------------------------------------------------- the load

void TfrmRegCompras::ImportaXMLNFe(TXMLNFe* documento)
{
    // 1.
    if (ReferenciasXML)
        ReferenciasXML->clear();
    CompraDeNFe = true;
    CarregandoXML = true;
    // Declared outside the try block, so the flag is still set while the catch blocks undo the
    // screen and is cleared when the function returns, by whatever path.
    const Desliga fimCarga{CarregandoXML};
    ck_ConfereItens->setEnabled(false);
    try {
        if (!documento)
            throw EXMLError(QStringLiteral("Não foi possível validar o XML."));
        TXMLNFe& d = *documento;
        // Each false result of AbreCompraXML has already undone the screen, so the load just stops
        // here.
        if (!AbreCompraXML(d)) // 2. - 9.
            return;
        TZQuery* c = m_dm->qrDin_Compra;
        // The header comes first because later steps read it back: FINNFE decides whether supplier
        // orders are offered, and the account fields feed the default shares.
        PreencheCabecalhoXML(d); // 10. - 11.
        LocalizaUFEnderecoXML(d); // 12. - 13.
        ImportaDuplicatasXML(d); // 14.
        // 15.
        const QString referencias = ImportaNotasReferenciadas(d);
        // 16.
        if (!ImportaItensXML(d)) {
            // One refused item refuses the whole note. The rows already loaded from earlier items
            // are dropped too, so a partly loaded purchase is not left on the screen.
            DescartaItens(m_dm);
            btDesfazClick();
            return;
        }
        // 17.
        AtualizaTotaisCompra();
        // 18.
        if (ProdutosImportados > 0 && Txt(c, "FINNFE") != QLatin1String("2"))
            OferecePedidosFornecedor();
        // 19.
        BloqueiaVisaoFornecedor(m_dm->qr_Produto, true);
        // Locked after the item loop, because the loop itself writes these columns.
        BloqueiaVisaoFornecedor(m_dm->qr_Servicos, true);
        bt_EditarNFE->setVisible(true);
        // A tab is shown when at least one item of its kind was loaded. A note with three products
        // and no service shows the products tab and hides the services tab.
        Fichario->setTabVisible(Fichario->indexOf(FichaProdutos), ProdutosImportados > 0);
        Fichario->setTabVisible(Fichario->indexOf(FichaServicos), ServicosImportados > 0);
        // 20. The cost centres and business units take the account's default shares of the
        // note's net value, as a typed net value gives them (the dup instalments stay).
        m_dm->AplicaRateioPadraoConta(F(c, "FILCTA").Value(), F(c, "SEQCTA").Value());
        SugereContaContabil();
        // 21.
        if (!referencias.trimmed().isEmpty())
            MostraMensagem(referencias, Aviso(), 1);
    } catch (const EAbort&) {
        // EAbort is the quiet way out: the screen is undone without a message from here.
        btDesfazClick();
    } catch (const std::exception& e) {
        const QString mensagem = QStringLiteral("Erro ao importar XML: ") + MensagemExcecao(e);
        // Kind 0 also writes the error log.
        MostraMensagem(mensagem, QStringLiteral("Erro"), 0, QStringLiteral("frmRegCompras"));
        DescartaItens(m_dm);
        btDesfazClick();
    }
}

// 2. - 9. The note checked and its purchase opened; false when the load ends here.
bool TfrmRegCompras::AbreCompraXML(TXMLNFe& d)
{
    // Shows the reason, drops the item rows and undoes the screen. It does not leave the function,
    // so each use is followed by a return of false.
    const auto recusa = [this](const QString& mensagem) {
        MostraMensagem(mensagem, Aviso(), 1);
        DescartaItens(m_dm);
        btDesfazClick();
    };
    // 2.
    const QString numero = ValidaNumeroNFe(d.Numero);
    // The checking functions return the text of the problem, and an empty text means the value
    // passed.
    if (!numero.isEmpty()) {
        recusa(numero);
        return false;
    }
    // 3.
    QString codser, subser;
    // The series of the note is split into the two screen fields now, because the duplicate test
    // in step 7 reads the sub-series from the screen.
    SeparaSerieNFe(d.Serie, codser, subser);
    edNroSerie->setText(codser);
    edSubserie->setText(subser);
    // 4.
    for (TZQuery* q : {m_dm->qrCFOP, m_dm->qrCFOPItens}) {
        // Closed and reopened so that the lists are read again for this import instead of keeping
        // rows from an earlier one.
        q->Close();
        q->Open();
    }
    // 5.
    FornecedorSimplesXML = false;
    // The note may come without an issuer. The codes are then empty strings, and the later steps
    // test the pointer before using it.
    TParceiro* emitente = d.Emitente.get();
    const QString filcli = emitente ? emitente->Filial : QString(), codcli = emitente ? emitente->Codigo : QString();
    // Also fills FornecedorSimplesXML, which was reset just above so that the answer for a
    // previous supplier cannot remain. The CST conversion and the Simples credit of each product
    // depend on it.
    const bool fornecedor = m_dm->LeFornecedorXML(filcli, codcli, FornecedorSimplesXML);
    if (fornecedor) {
        {
            // The branch is selected without its change signals. When findData returns -1 the
            // current branch is kept.
            const QSignalBlocker b(EditFilial);
            const int i = EditFilial->findData(filcli);
            if (i >= 0)
                EditFilial->setCurrentIndex(i);
        }
        DBCODFOR->setText(codcli);
        try {
            // A refusal arrives as EAbort and is handled here. Other exceptions go on to
            // ImportaXMLNFe, which reports them.
            ValidaFornecedor(FilialEscolhida(), PreencheEsquerda(codcli.trimmed(), QLatin1Char(' '), 6));
        } catch (const EAbort&) {
            btDesfazClick();
            return false;
        }
    }
    // 6.
    if (codcli.trimmed() == QLatin1String("0") && !PermiteCompraFilial(FilialAtual, FilialEscolhida())) {
        btDesfazClick();
        return false;
    }
    // 7.
    if (ExisteCompraNota(d.Numero, d.Chave)) {
        recusa(QStringLiteral("Este arquivo XML já foi importado anteriormente."));
        return false;
    }
    // 8.
    TZQuery* cli = m_dm->qrCliente;
    // The registered flag is used when the supplier was found and its row is open. In other cases
    // an empty text goes to the comparison, along with the tax regime stated by the note.
    const QString simple = fornecedor && cli->Active() && !cli->IsEmpty() ? Txt(cli, "SIMPLE").trimmed() : QString();
    const QString regime = ConfereRegimeFornecedor(emitente ? emitente->RegimeTributario : 0, simple);
    if (!regime.isEmpty()) {
        recusa(regime);
        return false;
    }
    // 9.
    CompraAberta = false;
    // Padded on the left to nine characters: "1234" becomes five spaces and "1234". CompraAberta
    // was cleared just before, so a true value from an earlier purchase cannot be taken for
    // success.
    edNroNota->setText(PreencheEsquerda(d.Numero, QLatin1Char(' '), 9));
    // Called directly because both callers block the signals of edNroNota, so setting the text
    // does not start the search.
    BuscaCompraFornecedor();
    TZQuery* c = m_dm->qrDin_Compra;
    if (!CompraAberta || !c->Active() || c->IsEmpty()) {
        btDesfazClick();
        return false;
    }
    return true;
}

// 10. - 11. The header from the note.
void TfrmRegCompras::PreencheCabecalhoXML(TXMLNFe& d)
{
    TZQuery* c = m_dm->qrDin_Compra;
    // The counters start at zero before the items: they decide whether the first item may use a
    // waiting insert row, and later which tabs are shown.
    ProdutosImportados = ServicosImportados = 0;
    // An earlier import may have left these columns read-only, and the item steps are about to
    // write them.
    BloqueiaVisaoFornecedor(m_dm->qr_Produto, false);
    BloqueiaVisaoFornecedor(m_dm->qr_Servicos, false);
    if (!Editando(c))
        c->Edit();
    // 11.
    const bool postgres = TipoBancoSessao == tbPostgreSQL;
    Forca(c, "IS_NFE", N("T"));
    // On PostgreSQL the field is set to null and the document goes to LinhasXML; on the other
    // databases the text is stored in the field itself.
    if (postgres) {
        Forca(c, "XMLNFE", QVariant());
        if (LinhasXML)
            *LinhasXML = d.ConteudoXML;
    } else {
        Forca(c, "XMLNFE", TextoDocumentoXML(d.ConteudoXML));
    }
    ForcaValor(c, "VLRIPI", d.ValorIPI);
    Forca(c, "FLGEST", N("A"));
    // Insurance and other expenses share one field: 10.00 and 5.50 give 15.50. Freight is kept
    // apart in VLRFRE.
    ForcaValor(c, "OUTTAX", d.ValorSeguro + d.ValorOutrasDespesas);
    ForcaValor(c, "SUBSTT", d.ValorICMSST);
    ForcaValor(c, "BASSUB", d.BaseICMSST);
    ForcaValor(c, "VLRLIQ", d.ValorNota);
    ForcaValor(c, "NUMVOL", d.QuantidadeVolumes);
    ForcaValor(c, "VLRFRE", d.ValorFrete);
    Forca(c, "TIPFRE", TipoFreteImportacao(d.ModalidadeFrete));
    ForcaValor(c, "VLRISS", d.ValorISSQN);
    // Runs the freight field's exit step once value and type are in the row, as if the freight had
    // been typed. A note without freight skips it.
    if (d.ValorFrete > Currency())
        EDVLRFREExit();
    Forca(c, "ESPDOC", N("NFF"));
    Forca(c, "CHAVEA", d.Chave);
    Forca(c, "DATCMP", d.DataEmissao);
    Forca(c, "DATOPE", QVariant());
    const QString finnfe = FinalidadeImportacao(int(d.Finalidade));
    // A finality that has no equivalent is stored as null, not as an empty text.
    Forca(c, "FINNFE", finnfe.isEmpty() ? QVariant() : QVariant(finnfe));
}

// 12. - 13. The note's state and the supplier's address.
void TfrmRegCompras::LocalizaUFEnderecoXML(TXMLNFe& d)
{
    TZQuery* c = m_dm->qrDin_Compra;
    TParceiro* emitente = d.Emitente.get();
    QString uf = d.UF.trimmed();
    TEndereco* primeiro = emitente && emitente->Enderecos.Count() > 0
        ? dynamic_cast<TEndereco*>(emitente->Enderecos.ObtemItem(0))
        : nullptr;
    // The state given by the note wins; the first address of the issuer is used when the note has
    // none.
    if (uf.isEmpty() && primeiro)
        uf = primeiro->Uf.trimmed();
    if (!uf.isEmpty()) {
        for (int i = 0; i < DBComboUFNOTA->count(); ++i) {
            // The tab makes the state match at the start of a text column: with "SP", an entry
            // such as "35", tab, "SP" is accepted, while "SP" in the middle of a word is not. The
            // entry's data is the second way to match.
            if (DBComboUFNOTA->itemText(i).contains(QLatin1Char('\t') + uf)
                || DBComboUFNOTA->itemData(i).toString().trimmed() == uf) {
                DBComboUFNOTA->setCurrentIndex(i);
                Forca(c, "UFNOTA", uf);
                DBComboUFNOTAExit();
                break;
            }
        }
        // The combo is locked once the purchase has a state. If no entry matched and the field is
        // blank, it stays open so that the user can choose.
        if (!Txt(c, "UFNOTA").trimmed().isEmpty())
            ComboSomenteLeitura(DBComboUFNOTA, true);
    }
    // 13.
    TZQuery* end = m_dm->qrEnd;
    if (end->Active() && !end->IsEmpty()) {
        const QString doc = emitente ? emitente->Documento.trimmed() : QString();
        bool achou = false;
        // The address is searched by the issuer's document first. An empty document ends the loop
        // at once, otherwise it would match a row whose document is blank.
        for (end->First(); !end->Eof() && !doc.isEmpty(); end->Next())
            if (Txt(end, "NUMDOC").trimmed() == doc) {
                achou = true;
                break;
            }
        // The second attempt goes by municipality code. Zero means the code is absent and is not
        // searched for.
        if (!achou && primeiro && primeiro->CodigoMunicipio != 0)
            for (end->First(); !end->Eof(); end->Next())
                if (F(end, "CODIBG").AsInteger() == primeiro->CodigoMunicipio) {
                    achou = true;
                    break;
                }
        // A failed search leaves the cursor at the end, so the first address is taken as the
        // fallback.
        if (!achou)
            end->First();
        // RecNo counts from 1 and the list from 0: the third record is index 2. This relies on
        // luEnd listing the addresses in the order of the dataset.
        luEnd->setCurrentIndex(end->RecNo() - 1);
        SelecionaEndereco(end->RecNo() - 1);
        luEndChange();
    }
}

// 14. The note's duplicates as instalments.
void TfrmRegCompras::ImportaDuplicatasXML(TXMLNFe& d)
{
    TZQuery* pag = m_dm->PagCompra;
    if (!pag->Active())
        pag->Open();
    for (int i = 0; i < d.Duplicatas.Count(); ++i) {
        const TRecebimento* dup = d.Duplicatas.Item(i);
        // Duplicates with a zero or negative value do not become instalments.
        if (!(dup->Valor > Currency()))
            continue;
        pag->Append();
        ForcaValor(pag, "VLRPAR", dup->Valor);
        Forca(pag, "DATVEN", dup->Vencimento);
        pag->Post();
    }
    // Numbered as the typed instalments are (the purchase's instalment key).
    if (!pag->IsEmpty())
        RenumeraLinhas(0, false);
}

QString TfrmRegCompras::ImportaNotasReferenciadas(TXMLNFe& d)
{
    // Problems with referenced notes do not stop the load. They are gathered here, one line per
    // note, and ImportaXMLNFe shows them together after a successful load.
    QString mensagem;
    TZQuery* refs = m_dm->qr_COMXCOM;
    if (!refs->Active())
        return mensagem;
    // The fields are normally read-only; they are opened for the rows added below and locked again
    // after the loop.
    for (const QString& c : refs->NomesCamposDados())
        refs->FieldByName(c).ReadOnly = false;
    for (int i = 0; i < d.NotasReferenciadas.Count(); ++i) {
        const QString chave = d.NotasReferenciadas.Item(i)->ChaveReferenciada.trimmed();
        if (chave.isEmpty())
            continue;
        QString codfil, sequen;
        bool achou = false;
        {
            // The search window lives in this small block, so it is destroyed before the new row
            // is started.
            TfrmAchaCom busca(this);
            achou = busca.ObtemCompraPorChave(chave, codfil, sequen);
        }
        if (!achou) {
            mensagem += QStringLiteral("Nota de Referência não localizada. Chave da NFe: ") + chave + QStringLiteral("\r\n");
            continue;
        }
        // The row must exist before PreencheNotaReferencia fills it. A reason returned by that
        // call is added to the message with the key of the note.
        refs->Append();
        QString motivo;
        PreencheNotaReferencia(codfil, sequen, motivo);
        if (!motivo.isEmpty())
            mensagem += motivo + QStringLiteral(" Chave da NFe: ") + chave + QStringLiteral("\r\n");
    }
    for (const QString& c : refs->NomesCamposDados())
        refs->FieldByName(c).ReadOnly = true;
    if (refs->IsEmpty())
        if (TZField* v = refs->FindField(N("VIRTUAL")))
            v->ReadOnly = false;
    return mensagem;
}

// ---------------------------------------------------------------- items

bool TfrmRegCompras::ImportaItensXML(TXMLNFe& d)
{
    BloqueiaCamposItens(false);
    // The column locks come back on every way out, a refused or failed item too.
    struct Rebloqueia {
        TfrmRegCompras* j;
        ~Rebloqueia()
        {
            try {
                // Runs inside a destructor, where an exception that escapes would end the program,
                // so it is swallowed here.
                j->BloqueiaCamposItens(true);
            } catch (...) {
            }
        }
    } rebloqueia{this};
    // In a complementary note the products enter with quantity 0, while the unit values are still
    // divided by the quantity the note states.
    const bool complementar = d.Finalidade == TEnumFinalidadeNFe::fnComplementar;
    for (int i = 0; i < d.Itens.Count(); ++i) {
        TXMLItemNFe& item = *d.Itens.Item(i);
        // Counted from 1, for the item number in the message shown when the CST cannot be defined.
        const int p = i + 1;
        // Type "1" goes to the services grid and everything else to the products grid.
        const bool ok = item.TipoItem == QLatin1String("1") ? ImportaServicoXML(item) : ImportaProdutoXML(item, p, complementar);
        if (!ok)
            return false;
    }
    return true;
}

namespace {
// The origin's description of the origin list, by its digit.
void DefineOrigemItem(TZQuery* origens, TZQuery* q, const QString& digito)
{
    if (!origens->Active())
        origens->Open();
    // A plain search from the top of the list. If the digit is not there, the origin fields of the
    // item are left as they were.
    for (origens->First(); !origens->Eof(); origens->Next())
        if (Txt(origens, "CODINT").trimmed() == digito) {
            Forca(q, "CODORI", F(origens, "CODINT").Value());
            Forca(q, "DESORI", F(origens, "DESORI").Value());
            return;
        }
}
} // namespace

// The grade reference the frame matched for an item: the grade item it found (a supplier's
// code matched through the supplier's references names it), else the code it matched by.
QString TfrmRegCompras::ReferenciaItemXML(const TXMLItemNFe& item)
{
    // An item that the frame matched to no product gives an empty reference.
    if (!item.ProdutoServico)
        return QString();
    const TProdutoServico& p = *item.ProdutoServico;
    const QString grade = m_dm->ReferenciaGrade(p.FilialMaterial, p.CodigoMaterial, p.CodigoCor, p.CodigoTamanho);
    return grade.isEmpty() ? p.Referencia.trimmed() : grade;
}

bool TfrmRegCompras::ImportaProdutoXML(TXMLItemNFe& item, int posicao, bool complementar)
{
    TZQuery* q = m_dm->qr_Produto;
    TRegrasItemCompra& r = RegrasItem();
    // 1.
    if (ProdutosImportados > 0 || q->State() != TZDataSetState::dsInsert)
        q->Append();
    // Counted after the choice above: the first product uses the row already waiting in insert
    // state, if there is one, and the following ones append their own.
    ++ProdutosImportados;
    // 2.
    const QString x = CSTSemOrigem(item.CST);
    // The converted CST drives the later steps, while x keeps the note's own code for the CSTXML
    // column.
    const QString cst = ConverteCSTImportacao(item.CST, RegimeTributarioFilial, PermiteCreditoSimples, FornecedorSimplesXML);
    if (cst.isEmpty()) {
        const QString descricao = item.ProdutoServico ? item.ProdutoServico->Descricao : QString();
        MostraMensagem(QStringLiteral("Não foi possível definir o CST do item número: \"") + QString::number(posicao)
                           + QStringLiteral(" - ") + descricao + QStringLiteral("\" desta NFe."),
                       Aviso(), 1);
        return false;
    }
    // 3.
    const Currency quantidade = item.QuantidadeOriginal;
    // Quantities that round to zero at four decimals would give a division by zero or absurd unit
    // values, so 1 is used: 0.00004 divides by 1, while 2.5 divides by 2.5.
    const double divisor = A4(quantidade.ParaReal()) > 0 ? quantidade.ParaReal() : 1.0;
    DivisorQtdMov = divisor;
    const double vprod = item.ValorProduto.ParaReal();
    // The item holds the discount as a negative amount, so -10.00 becomes 10.00 here. It is
    // subtracted below and turned negative again when stored in step 16.
    const double vdesc = -item.ValorDesconto.ParaReal(); // vDesc as read (positive)
    const double voutro = item.ValorOutrasDespesas.ParaReal();
    ForcaValor(q, "VLRITE_UNI", vprod / divisor);
    // 4.
    ForcaValor(q, "QTDCOM", complementar ? 0.0 : quantidade.ParaReal());
    ForcaValor(q, "VLRITE", vprod);
    // Zeroed now and filled in steps 16 and 21 when the note brings a discount, other expenses or
    // freight.
    for (const char* c : {"VLRDES_TOT", "ICO_OUTTAX", "ICO_VLRFRE"})
        Forca(q, c, 0);
    // 5.
    ForcaValor(q, "VLRMOV", vprod - vdesc + voutro);
    // With a product value of 100, a discount of 10, other expenses of 5 and quantity 4, VLRMOV is
    // 95 and VLRUNI is 23.75, while VLRITE_UNI, which ignores both, is 25.
    ForcaValor(q, "VLRUNI", (vprod - vdesc + voutro) / divisor);
    // 6.
    const QString origem = item.CST.size() == 3 || item.CST.size() == 4 ? item.CST.left(1) : N("0");
    // The origin is the first character of a code with three or four: "160" gives "1" and "0102"
    // gives "0". A two-digit code such as "60" has no origin and is taken as "0".
    DefineOrigemItem(m_dm->qrOrigem, q, origem);
    const QString codori = Txt(q, "CODORI").trimmed();
    if (codori == QLatin1String("3") || codori == QLatin1String("5") || codori == QLatin1String("8"))
        Forca(q, "CODFCI", item.NumeroFCI);
    // 7.
    double base = item.BaseICMS.ParaReal();
    // For code 202 the IPI is taken out of the base: 110.00 with 10.00 of IPI leaves 100.00. The
    // test uses contains, so an origin digit in front does not matter.
    if (item.CST.contains(QLatin1String("202")))
        base = A2(base - item.ValorIPI.ParaReal());
    r.DefineBaseICMS(q, true, false, base);
    // Written again after the rule has run, so the row holds the base calculated here at this
    // point.
    ForcaValor(q, "BASICM", base);
    // 8.
    r.DefineAliquotaICMS(q, true, item.AliquotaICMS.ParaReal());
    r.DefineReducaoICMS(q, true, item.ReducaoBaseICMS.ParaReal());
    // 9.
    const double vlrmov = F(q, "VLRMOV").AsFloat();
    // Kept outside the block because step 17 needs it again, after the change of CST has cleared
    // the exempt amount.
    double isentoReducao = 0;
    if (!CSTIsento(cst)) {
        if (item.ReducaoBaseICMS > Currency()) {
            // The share left out by the reduction: if RateiaValorItem gives 200.00 and the
            // reduction is 30 percent, 60.00 is exempt.
            isentoReducao = A2(RateiaValorItem(q, false, vlrmov) * item.ReducaoBaseICMS.ParaReal() / 100);
            r.DefineIsentasICMS(q, true, isentoReducao);
        }
        r.DefineValorICMS(q, true, item.ValorICMS.ParaReal());
    } else {
        // With an exempt CST the whole apportioned value goes to the exempt amount, and the ICMS
        // value of the note is not applied.
        r.DefineIsentasICMS(q, true, RateiaValorItem(q, false, vlrmov));
    }
    // 10.
    if (item.ValorCreditoSN > Currency() && FornecedorSimplesXML && RegimeTributarioFilial.trimmed() != QLatin1String("S")) {
        // The credit is recorded when the supplier is under Simples and the receiving branch's
        // regime is not "S".
        ForcaValor(q, "PERCRESN", item.AliquotaCreditoSN);
        ForcaValor(q, "VLRCRESN", item.ValorCreditoSN);
    }
    // 11.
    ForcaValor(q, "IPIITE", item.AliquotaIPI);
    ForcaValor(q, "VLRIPI", item.ValorIPI);
    ForcaValor(q, "VLRIPI_ITEM", item.ValorIPI);
    ForcaValor(q, "MVACOM", item.MargemValorAgregadoST);
    if (!Editando(q))
        q->Edit();
    ForcaValor(q, "MVACOMDIF", item.MargemValorAgregadoST);
    // 14.
    r.DefineBaseST(q, true, item.BaseICMSST.ParaReal());
    r.DefineValorST(q, true, item.ValorICMSST.ParaReal());
    ForcaValor(q, "BASFCP", item.BaseFCP);
    ForcaValor(q, "PERFCP", item.AliquotaFCP);
    ForcaValor(q, "VLRFCP", item.ValorFCP);
    ForcaValor(q, "BASFCP_ST", item.BaseFCPST);
    ForcaValor(q, "PERFCP_ST", item.AliquotaFCPST);
    ForcaValor(q, "VLRFCP_ST", item.ValorFCPST);
    ForcaValor(q, "BASFCP_RET", item.BaseFCPSTRetido);
    ForcaValor(q, "PERFCP_RET", item.AliquotaFCPSTRetido);
    ForcaValor(q, "VLRFCP_RET", item.ValorFCPSTRetido);
    // 15.
    const QString referencia = ReferenciaItemXML(item);
    Forca(q, "REFPRO", referencia);
    // Runs the reference's exit step as if it had been typed, which brings the product into the
    // row. It may close the dataset or leave the row out of edit state, hence the two tests that
    // follow.
    DBREFPROExit();
    if (!q->Active())
        return false;
    if (!Editando(q))
        q->Edit();
    // Takes the reference back from the row, so the list holds what the exit step left there.
    if (ReferenciasXML)
        ReferenciasXML->append(Txt(q, "REFPRO"));
    // 12. and 13. The notes, once the product of the reference is in the row (its
    // registered margin is read by the row's product).
    QString notas;
    // Both margins are rounded to four decimals before the comparison, so 35.00001 and 35 count as
    // equal and produce no note.
    const double registrada = A4(ObtemMVAProduto()), enviada = A4(item.MargemValorAgregadoST.ParaReal());
    if (registrada != enviada)
        notas = NotaMVA(registrada, enviada, referencia);
    if (!CustoReposicaoNaTolerancia(item))
        notas += NotaCustoReposicao(item.ToleranciaValorReposicao, item.ToleranciaPercentualReposicao,
                                    item.DiferencaValorReposicao, item.DiferencaPercentualReposicao, referencia);
    // Null when there is nothing to report, so the column holds text just for items with a
    // difference in margin or replacement cost.
    Forca(q, "INCONSISTENCIA_ITEM", notas.isEmpty() ? QVariant() : QVariant(notas));
    // 16.
    if (vdesc > 0) {
        // Stored as a negative amount, and the grid's field handler is then run for that column so
        // that what depends on the discount follows.
        ForcaValor(q, "VLRDES_TOT", -vdesc);
        if (TZField* f = q->FindField(N("VLRDES_TOT")))
            gd_ProdutosFieldChanged(f->Index());
    }
    if (voutro > 0)
        ForcaValor(q, "ICO_OUTTAX", voutro);
    // 17. A taxed CST clears the exempt amounts; the share a base reduction leaves out of
    // the base is exempt all the same, so that base, exempt and other add up to the item.
    AlteraCST(q, false, cst);
    if (isentoReducao > 0)
        r.DefineIsentasICMS(q, true, isentoReducao);
    if (CompraDeNFe) {
        q->DisableControls();
        Forca(q, "CSTXML", x);
        q->EnableControls();
    }
    // 18.
    if (item.AliquotaICMSST > Currency())
        r.DefineAliquotaICMSVenda(q, true, item.AliquotaICMSST.ParaReal());
    // 19.
    if (cst == QLatin1String("60"))
        r.DefineOutrasICMS(q, true, F(q, "BASICM").AsFloat());
    else if (CSTZeraOutras(cst))
        r.DefineOutrasICMS(q, true, 0);
    // 20.
    if (CSTComBaseST(cst) && item.ModalidadeBaseST.trimmed() == QLatin1String("5"))
        ForcaValor(q, "PAUTAF", item.BaseICMSST.ParaReal() / divisor);
    // 21.
    if (item.ValorFrete > Currency())
        ForcaValor(q, "ICO_VLRFRE", item.ValorFrete);
    // 22.
    if (cst == QLatin1String("51")) {
        // Deferral values are copied for CST 51, judged by the converted code and not by the one
        // in the note.
        ForcaValor(q, "PERDIF", item.PercentualDiferimento);
        ForcaValor(q, "VLRDIF", item.ValorICMSDiferido);
    }
    if (Editando(q))
        q->Post();
    return true;
}

bool TfrmRegCompras::ImportaServicoXML(TXMLItemNFe& item)
{
    TZQuery* q = m_dm->qr_Servicos;
    // 1.
    if (ServicosImportados > 0 || q->State() != TZDataSetState::dsInsert)
        q->Append();
    ++ServicosImportados;
    // 2.
    ForcaValor(q, "VLRMOV", item.ValorProduto);
    // A service has the same amount in both fields, since discount and other expenses are not
    // applied here. The discount field is set to zero below.
    ForcaValor(q, "VLRITE", item.ValorProduto);
    ForcaValor(q, "QTDCOM", item.QuantidadeOriginal);
    Forca(q, "VLRDES_TOT", 0);
    // The window's wrapper stays silent while an XML loads; the unit values are the load's.
    TRegrasCampoItem::CalculaValoresUnitarios(q);
    // 3.
    DefineOrigemItem(m_dm->qrOrigem, q, N("0"));
    // 4.
    Forca(q, "REFPRO", ReferenciaItemXML(item));
    // As with products, the exit step may close the dataset or end the edit, so both are checked
    // before going on.
    DBREFPROServicosExit();
    if (!q->Active())
        return false;
    if (!Editando(q))
        q->Edit();
    // 5.
    TZQuery* cli = m_dm->qrCliente;
    const bool simples = cli->Active() && !cli->IsEmpty() && Txt(cli, "SIMPLE").trimmed() == QLatin1String("T");
    // FindField is tested first because the column may be missing from the dataset; the service
    // then counts as not exempt.
    const bool isento = q->FindField(N("SITTRI")) && Txt(q, "SITTRI").trimmed() == QLatin1String("I");
    // The rate and value of ISS come from the note unless the supplier is under Simples or the
    // service is exempt. In those cases the row keeps what the earlier steps put there.
    if (!simples && !isento) {
        ForcaValor(q, "PERISS", item.AliquotaISSQN);
        ForcaValor(q, "VLRISS", item.ValorISSQN);
    }
    if (Editando(q))
        q->Post();
    return true;
}

// ---------------------------------------------------------------- views comparison

void TfrmRegCompras::tb_VisaoClick() { TfrmVisao::Instancia(m_dm, this)->MostraComparacao(); }
