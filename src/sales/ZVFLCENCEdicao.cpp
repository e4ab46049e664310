// TfrmVendasSobEncomenda: the grid, the editing of quantities and links, and the save.
#include "ZVFLCENC.h"

#include "ZVCGrade.h"
#include "ZVDLCENC.h"
#include "ZVFPEDAB.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

// Tested before the picker opens and again before a typed order is accepted.
constexpr int PermissaoPedido = 366;

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

void Define(TZQuery* q, const char* campo, const QVariant& v) { q->FieldByName(QString::fromLatin1(campo)).SetValue(v); }

// Opens the current row for editing only from browse state. A row the user is already editing is
// left as it is, so callers need not know which state they find.
void Edita(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}

} // namespace

void TfrmVendasSobEncomenda::MontaGrade()
{
    TZGrade* g = gdEncomendas;
    g->AllowInsert = false;
    g->AllowDelete = false;
    // Builds one column description: field, width, title, read-only flag and, if given, the group,
    // joined by tabs. c("QTDENC", 10, "Quantidade", enc, false) gives QTDENC, 10, Quantidade, F
    // and Vendas Sob Encomenda. An empty group drops the fifth part together with its tab, as for
    // NUMLOT.
    const auto c = [](const char* campo, int largura, const char* titulo, const char* grupo, bool leitura = true) {
        return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
               + QString::fromUtf8(titulo) + QLatin1Char('\t') + (leitura ? QLatin1Char('T') : QLatin1Char('F'))
               + (*grupo ? QLatin1Char('\t') + QString::fromUtf8(grupo) : QString());
    };
    const char* enc = "Vendas Sob Encomenda";
    const char* ven = "Venda/Orçamento";
    const char* pro = "Produto";
    const char* ped = "Pedido e Fornecedor";
    g->SetSelected({c("CODFIL", 5, "Filial", enc), c("DATINC", 16, "Data de Inclusão", enc),
                    c("ATU_EM", 16, "Data de Atualização", enc), c("SITENC", 12, "Situação", enc),
                    c("QTDENC", 10, "Quantidade", enc, false), c("CODFIL2", 5, "Filial", ven),
                    c("DOCUME", 22, "Documento", ven), c("TIPO_OPE", 6, "Tipo", ven), c("DATHOR2", 16, "Data da Operação", ven),
                    c("VLRNOT2", 12, "Valor Total", ven), c("VLRLIQ2", 12, "Valor Líquido", ven), c("NOMPRO", 30, "Nome", pro),
                    c("REFBAS", 12, "Referência Básica", pro), c("REFPRO", 14, "Referência", pro),
                    c("NUMLOT", 14, "Número do Lote", ""), c("PEDIDO", 26, "Pedido", ped, false),
                    c("DATENT", 12, "Previsão de Entrega", ped), c("QTDITE", 10, "Quantidade", ped),
                    c("QTD_DISPONIVEL", 12, "Quantidade Disponível para Encomenda", ped), c("SITPED", 10, "Situação", ped),
                    c("FILFOR", 5, "Filial do Fornecedor", ped), c("CODFOR", 8, "Código do Fornecedor", ped),
                    c("NOMCLI", 30, "Nome do Fornecedor", ped)});
    g->SetDataSet(m_dm->qrDin_VenSobEnc);
    TZEditorColuna pedido;
    pedido.tipo = TZEditorColuna::ecReticencias;
    pedido.aoClicar = [this](TZGrade&) { cd_PedidosCustomDlg(); };
    g->DefineEditorColuna(QStringLiteral("PEDIDO"), pedido);
    // A white background marks the cells that take input: QTDENC and PEDIDO on rows whose FLGEST
    // is neither C nor R. The rest get the button colour. The C and R test must stay in step with
    // LinhaBloqueada, or the colours would promise an edit that the fields refuse.
    g->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = m_dm->qrDin_VenSobEnc;
        const QString flg = q->FieldByName(QStringLiteral("FLGEST")).AsString();
        const bool editavel = campo.compare(QLatin1String("QTDENC"), Qt::CaseInsensitive) == 0
                              || campo.compare(QLatin1String("PEDIDO"), Qt::CaseInsensitive) == 0;
        const bool bloqueada = flg == QLatin1String("C") || flg == QLatin1String("R");
        a.fundo = editavel && !bloqueada ? QColor(Qt::white) : palette().color(QPalette::Button);
        a.texto = Qt::black;
    };
}

// After a search with rows: the rules of the two editable fields and of the current row.
void TfrmVendasSobEncomenda::PreparaCampos()
{
    // AfterScroll serves the later moves between rows, so LinhaMudou is also called once by hand
    // for the row that is already current.
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    q->FieldByName(QStringLiteral("QTDENC")).OnChange = [this](TZField& f) { QuantidadeAlterada(f); };
    q->FieldByName(QStringLiteral("PEDIDO")).OnChange = [this](TZField& f) { PedidoAlterado(f); };
    q->AfterScroll = [this](TZQuery&) { LinhaMudou(); };
    LinhaMudou();
}

// True for status C or R, and also when there is no row at all, so a caller may take false as
// proof that a current row exists.
bool TfrmVendasSobEncomenda::LinhaBloqueada() const
{
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    if (!q->Active() || q->IsEmpty())
        return true;
    const QString flg = q->FieldByName(QStringLiteral("FLGEST")).AsString();
    return flg == QLatin1String("C") || flg == QLatin1String("R");
}

// Rows received or cancelled take no edit of quantity or order.
void TfrmVendasSobEncomenda::LinhaMudou()
{
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    if (!q->Active() || q->IsEmpty())
        return;
    // ReadOnly belongs to the field and not to the row, so it has to be set again whenever another
    // row becomes current.
    const bool bloqueada = LinhaBloqueada();
    q->FieldByName(QStringLiteral("QTDENC")).ReadOnly = bloqueada;
    q->FieldByName(QStringLiteral("PEDIDO")).ReadOnly = bloqueada;
}

// The purchase-order item the row is linked to, as three texts that compare as one value. The
// first two are trimmed so that padding makes no difference, and the item number passes through an
// integer so that it has a single written form.
QStringList TfrmVendasSobEncomenda::VinculoLinha() const
{
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    return {Texto(q, "FILIPE").trimmed(), Texto(q, "NUMIPE").trimmed(), QString::number(q->FieldByName(QStringLiteral("ITEIPE")).AsInteger())};
}

// ------------------------------------------------------------------ quantity

void TfrmVendasSobEncomenda::QuantidadeAlterada(TZField& f)
{
    // The corrections written below change the same field and would bring control back here; the
    // flag makes that second call return at once.
    if (m_aplicando)
        return;
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    // The quantity in OLD_QTDENC is what the row falls back to when the new one is refused or the
    // suggestion is declined.
    const Currency lida = q->FieldByName(QStringLiteral("OLD_QTDENC")).AsCurrency();
    const Currency multiplo = q->FieldByName(QStringLiteral("QTDMUL")).AsCurrency();
    // Rounding needs both a multiple above zero on the row and the module's setting.
    const bool arredonda = multiplo > Currency() && m_dm->ArredondaMultiplo();
    const TConferenciaQuantidade r = ConfereQuantidadeEncomenda(f.AsCurrency(), lida, multiplo, arredonda);
    if (r.tipo == TConferenciaQuantidade::Aceita)
        return;
    m_aplicando = true;
    try {
        if (r.tipo == TConferenciaQuantidade::Recusa) {
            MostraMensagem(r.mensagem, QStringLiteral("Aviso"), 1);
            f.SetAsCurrency(lida);
        } else {
            // Neither accepted nor refused means that another quantity is proposed. With 10 in
            // OLD_QTDENC and a suggestion of 12, Yes writes 12 and any other answer writes 10; the
            // number typed is kept in neither case.
            f.SetAsCurrency(MostraMensagem(r.mensagem, QStringLiteral("Aviso"), 3) == idYes ? r.sugestao : lida);
        }
    } catch (...) {
        // Left set, the flag would make both OnChange handlers ignore every later edit.
        m_aplicando = false;
        throw;
    }
    m_aplicando = false;
}

// ------------------------------------------------------------------ links

void TfrmVendasSobEncomenda::cd_PedidosCustomDlg()
{
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    if (!q->Active() || q->IsEmpty())
        return;
    if (!TemPermissao(PermissaoPedido)) {
        MostraMensagem(QStringLiteral("Usuário não tem permissão para modificar pedido da encomenda."), QStringLiteral("Aviso"), 1);
        gdEncomendas->setFocus();
        return;
    }
    if (LinhaBloqueada())
        return;
    // Narrows qr_PedEmAberto to the item of the current row before the picker shows it. CODCOR and
    // CODTAM go as raw values and not as text, so that a null is not turned into an empty string.
    if (!m_dm->FiltraPedidosGrade(Texto(q, "FILMAT"), Texto(q, "CODMAT"), q->FieldByName(QStringLiteral("CODCOR")).Value(),
                                  q->FieldByName(QStringLiteral("CODTAM")).Value())) {
        MostraMensagem(QStringLiteral("Não foram encontrados pedidos em aberto."), QStringLiteral("Aviso"), 1);
        return;
    }
    // The start-up picker shows the start-up module; a window over another module gets its own.
    std::unique_ptr<TfrmPedAbe> proprio;
    // The picker leaves its choice as the current row of its own module's qr_PedEmAberto. One
    // bound to another module would list other rows and move a dataset this window does not read,
    // hence the comparison. The private picker lives until this method returns.
    TfrmPedAbe* seletor = CriaFrmPedAbe();
    if (seletor->dm != m_dm) {
        proprio = std::make_unique<TfrmPedAbe>(nullptr, m_dm);
        seletor = proprio.get();
    }
    if (!seletor->Escolhe())
        return;
    Edita(q);
    const QString escolhido = Texto(m_dm->qr_PedEmAberto, "PED_EM_ABERTO");
    // Choosing the order the row already has changes no link and no free quantity.
    if (escolhido == Texto(q, "OLD_PEDIDO"))
        return;
    // Writing PEDIDO fires PedidoAlterado, which would queue a second handling of the same change.
    // The flag holds it back, and the link is applied directly below.
    m_aplicando = true;
    q->DisableControls();
    Define(q, "PEDIDO", escolhido);
    q->EnableControls();
    m_aplicando = false;
    if (!q->FieldByName(QStringLiteral("PEDIDO")).ReadOnly && !m_dm->qr_PedEmAberto->IsEmpty())
        AplicaVinculo(true);
}

// The PEDIDO cell changed by the user: cleared, it unlinks the row; typed, it links the row
// to that open purchase-order item of the row's grade item as the picker does; any other text
// puts back the order last accepted.
void TfrmVendasSobEncomenda::PedidoAlterado(TZField&)
{
    if (m_aplicando)
        return;
    // Handled once the value is in: the handling posts the row and walks the rows.
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    // The user may have moved to another row by the time the timer fires, so the bookmark keeps
    // the row that was edited.
    const TZBookmark marca = q->GetBookmark();
    QPointer<TfrmVendasSobEncomenda> janela(this);
    QTimer::singleShot(0, this, [janela, marca] {
        if (janela)
            janela->TrataPedidoDigitado(marca);
    });
}

void TfrmVendasSobEncomenda::TrataPedidoDigitado(const TZBookmark& marca)
{
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    // The search may have been cancelled or replaced since the timer was queued. With no dataset
    // open, or the row not found, the change is dropped.
    if (!q->Active() || !q->GotoBookmark(marca))
        return;
    TZField& f = q->FieldByName(QStringLiteral("PEDIDO"));
    const QString texto = f.AsString().trimmed();
    if (texto.isEmpty()) {
        // Unlinking takes nothing from an order, so the check of the free quantity is switched
        // off.
        if (!f.ReadOnly && m_dm->qr_PedEmAberto->Active())
            AplicaVinculo(false);
        return;
    }
    const QString anterior = Texto(q, "OLD_PEDIDO");
    // The text is again the last accepted one, so the link stands.
    if (f.AsString() == anterior)
        return;
    // The order of the tests matters. The filter first limits the list to this row's item, then
    // Locate makes the typed order its current row, and that is the row AplicaVinculo copies from.
    // If any test fails, the text goes back to the accepted order.
    const bool escolhivel = TemPermissao(PermissaoPedido) && !LinhaBloqueada()
                            && m_dm->FiltraPedidosGrade(Texto(q, "FILMAT"), Texto(q, "CODMAT"),
                                                        q->FieldByName(QStringLiteral("CODCOR")).Value(),
                                                        q->FieldByName(QStringLiteral("CODTAM")).Value())
                            && m_dm->qr_PedEmAberto->Locate(QStringLiteral("PED_EM_ABERTO"), f.AsString());
    if (escolhivel) {
        AplicaVinculo(true);
        return;
    }
    // Putting the old text back is itself a change of PEDIDO; the flag keeps it from queueing this
    // handling again.
    m_aplicando = true;
    Edita(q);
    f.SetAsString(anterior);
    q->Post();
    m_aplicando = false;
}

// Applies the link the PEDIDO cell shows, the chosen purchase-order item being the current
// row of qr_PedEmAberto; confereLivre refuses a quantity above what is free on it.
void TfrmVendasSobEncomenda::AplicaVinculo(bool confereLivre)
{
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    TZQuery* a = m_dm->qr_PedEmAberto;
    Edita(q);
    const QString texto = Texto(q, "PEDIDO");
    // True when the row holds no link at all. If the cell is empty too, there is nothing to
    // release, and only the status is set to A.
    const bool semVinculo = Texto(q, "FILIPE").trimmed().isEmpty() && Texto(q, "NUMIPE").trimmed().isEmpty()
                            && q->FieldByName(QStringLiteral("ITEIPE")).IsNull();
    m_aplicando = true;
    // Each return below goes through this, so that the OnChange handlers work again afterwards.
    const auto fim = [this] { m_aplicando = false; };
    if (semVinculo && texto.trimmed().isEmpty()) {
        Define(q, "FLGEST", QStringLiteral("A"));
        q->Post();
        return fim();
    }
    const QString antigo = Texto(q, "OLD_PEDIDO");
    // Relinking to the same order would spoil the figures. With 5 free and a quantity of 2, the
    // two adjustments in AtualizaLivres would cancel out, yet the rows would be given 5 - 2 = 3.
    if (texto == antigo && !texto.trimmed().isEmpty())
        return fim();
    // Must be read before the link fields are overwritten below, because AtualizaLivres uses it to
    // find the other rows still on the old item.
    const QStringList vinculoAntigo = VinculoLinha();
    const Currency livreNovo = m_dm->ObtemQtdDisponivelPedido(texto);
    // An old item no longer open is not in the list: what its rows show (read by the search)
    // is the base, never 0.
    const Currency livreAntigo = m_dm->PedidoEmAberto(antigo) ? m_dm->ObtemQtdDisponivelPedido(antigo)
                                                              : q->FieldByName(QStringLiteral("QTD_DISPONIVEL")).AsCurrency();
    const Currency qtd = q->FieldByName(QStringLiteral("QTDENC")).AsCurrency();
    // A quantity equal to what is free is accepted: with 8 free, 8 passes and leaves 0, while 9 is
    // refused.
    if (confereLivre && qtd > livreNovo) {
        MostraMensagem(QStringLiteral("A quantidade da encomenda é maior que a quantidade disponível para o pedido."),
                       QStringLiteral("Aviso"), 1);
        // The row keeps its last accepted link: the link fields and the status were not touched
        // yet and stay as they are (the link as read would disagree with a relinked row); only
        // the cell goes back to that link's text.
        Define(q, "PEDIDO", antigo);
        q->Post();
        return fim();
    }
    if (!texto.trimmed().isEmpty()) {
        // The key fields have other names in the open-order list, so they are copied one by one;
        // the descriptive fields share their names and go through the loop. QTD_DISPONIVEL is not
        // set here, since AtualizaLivres writes it on this row along with the others of the same
        // item.
        Define(q, "FILIPE", a->FieldByName(QStringLiteral("CODFIL")).Value());
        Define(q, "NUMIPE", a->FieldByName(QStringLiteral("NUMPED")).Value());
        Define(q, "ITEIPE", a->FieldByName(QStringLiteral("NUMITE")).Value());
        for (const char* c : {"FILFOR", "CODFOR", "NOMCLI", "QTDITE", "SITPED", "DATENT"})
            Define(q, c, a->FieldByName(QString::fromLatin1(c)).Value());
        Define(q, "FLGEST", QStringLiteral("E"));
    } else {
        // Without a link the key and descriptive fields become null, but the two quantities become
        // 0. QTD_DISPONIVEL is cleared here because the walk in AtualizaLivres passes over a row
        // that has no order.
        for (const char* c : {"FILIPE", "NUMIPE", "ITEIPE", "FILFOR", "CODFOR", "NOMCLI", "SITPED", "DATENT"})
            Define(q, c, QVariant());
        Define(q, "QTDITE", 0);
        Define(q, "QTD_DISPONIVEL", 0);
        Define(q, "FLGEST", QStringLiteral("A"));
    }
    const QStringList vinculoNovo = VinculoLinha();
    // From here on this is the accepted order: the next change is compared with it, and a refused
    // one returns to it.
    Define(q, "OLD_PEDIDO", texto);
    Define(q, "NEW_PEDIDO", texto);
    // Posted before the walk, which recognises this row by its new PEDIDO and link fields.
    q->Post();
    // The row's quantity moves from one item to the other. A row of 4 going from an item with 3
    // free to one with 10 free leaves 7 on the old and 6 on the new.
    AtualizaLivres(texto, antigo, vinculoNovo, vinculoAntigo, livreNovo - qtd, livreAntigo + qtd);
    fim();
}

// The free quantities of both purchase-order items, in memory and on every row of each.
void TfrmVendasSobEncomenda::AtualizaLivres(const QString& novo, const QString& antigo, const QStringList& vinculoNovo,
                                            const QStringList& vinculoAntigo, Currency livreNovo, Currency livreAntigo)
{
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    // Read before the walk starts, while the current row is still the one whose link changed.
    const Currency qtd = q->FieldByName(QStringLiteral("QTDENC")).AsCurrency();
    // The module's own figures move by the same quantity that the caller has already worked into
    // livreNovo and livreAntigo, so list and rows agree. An empty text stands for no order and has
    // nothing to adjust.
    if (!novo.trimmed().isEmpty())
        m_dm->AjustaQtdDisponivelPedido(novo, Currency() - qtd);
    if (!antigo.trimmed().isEmpty())
        m_dm->AjustaQtdDisponivelPedido(antigo, qtd);
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            const QString pedido = Texto(q, "PEDIDO");
            const QStringList vinculo = VinculoLinha();
            Currency livre;
            // Both the text and the three link fields must match, so a row whose cell text and
            // stored link disagree is not given a figure. Rows of other items are skipped without
            // being put in edit.
            if (!novo.trimmed().isEmpty() && pedido == novo && vinculo == vinculoNovo)
                livre = livreNovo;
            else if (!antigo.trimmed().isEmpty() && pedido == antigo && vinculo == vinculoAntigo)
                livre = livreAntigo;
            else
                continue;
            q->Edit();
            q->FieldByName(QStringLiteral("QTD_DISPONIVEL")).SetAsCurrency(livre);
            q->Post();
        }
    } catch (...) {
        // The grid must get its row and its updates back on failure too, or it would stay frozen.
        q->GotoBookmark(marca);
        q->EnableControls();
        throw;
    }
    q->GotoBookmark(marca);
    q->EnableControls();
}

// ------------------------------------------------------------------ save

bool TfrmVendasSobEncomenda::btOKClick()
{
    // The button is enabled only while there is an edit to save, so any other caller gets false
    // and nothing is written.
    if (!btOK->isEnabled())
        return false;
    // A cell being edited is taken in before the rows are read.
    btOK->setFocus();
    // Also gives the zero timer queued by PedidoAlterado its chance to run, so that an order just
    // typed is linked or put back before the save.
    QApplication::processEvents();
    try {
        m_dm->GravaEncomendas();
    } catch (const Exception& e) {
        // The window stays in the edit state with its rows, so the user can correct them and save
        // again.
        MostraMensagem(QStringLiteral("Erro ao gravar encomenda :\n") + e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    // Only after a successful save, because going back to the filters drops the edits.
    EstadoFiltros();
    return true;
}
