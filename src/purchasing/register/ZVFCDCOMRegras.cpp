// The register window's side of the item rules: the cell rules with the window's state,
// the footers and header totals, replication, the discounts dialog and the freight and
// ICMS base apportionment (the rules themselves are in ZVURegrasItemCompra).
#include "ZVFCDCOM.h"

#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFDSCOM.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemCompra.h"
#include "ZVUSessao.h"
#include "ZVUValoresItemCompra.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {
// Names and SQL text pass through AjustaNomeBanco before they reach a dataset, so a field,
// parameter or statement added to this code has to be wrapped in N as well.
QString N(const char* nome) { return AjustaNomeBanco(QString::fromLatin1(nome)); }
QString N(const QString& nome) { return AjustaNomeBanco(nome); }
bool P35() { return TemPermissao(35); }
QString Aviso() { return QStringLiteral("Aviso"); }
QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsString().trimmed(); }
bool Aberto(TZQuery* q) { return q && q->Active() && !q->IsEmpty(); }
QString Valor2(const Currency& v) { return FormatFloat(QStringLiteral("#,##0.00"), v.ParaReal()); }
void EmEdicao(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}
// After a sum the current item is left in edit; an empty set gets its new empty item (none
// when the set refuses new rows, e.g. its reference column is locked).
void DeixaItemEmEdicao(TZQuery* q)
{
    // An EAbort raised while opening the edit is dropped, since it stands for a silent refusal of
    // the row and must not break the sum that has just finished. Any other exception still reaches
    // the caller.
    try {
        EmEdicao(q);
    } catch (const EAbort&) {
    }
}
} // namespace

void TfrmRegCompras::ConfiguraRegrasItens()
{
    ConfiguraGradeServicos();
    // Replication: the drop-down menu of both tabs' buttons.
    pm_Replicar = new QMenu(this);
    pm_Replicar->setObjectName(QStringLiteral("pm_Replicar"));
    mi_ReplicarParaTodos = pm_Replicar->addAction(QStringLiteral("Replicar para todos"));
    mi_ReplicarParaTodos->setObjectName(QStringLiteral("mi_ReplicarParaTodos"));
    mi_ReplicarParaMarcados = pm_Replicar->addAction(QStringLiteral("Replicar para marcados"));
    mi_ReplicarParaMarcados->setObjectName(QStringLiteral("mi_ReplicarParaMarcados"));
    // With MenuButtonPopup the arrow opens the menu, while a press on the button itself replicates
    // at once and sends the button as the sender. Both buttons share one menu, so its captions
    // have to be rebuilt for the tab in view.
    for (QToolButton* b : {btReplica, btReplicaServico}) {
        b->setToolTip(QStringLiteral("Replicar valores"));
        b->setMenu(pm_Replicar);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        connect(b, &QToolButton::clicked, this, [this, b] { mi_ReplicarParaTodosClick(b); });
    }
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { pm_ReplicarPopup(); });
    connect(mi_ReplicarParaTodos, &QAction::triggered, this, [this] { mi_ReplicarParaTodosClick(mi_ReplicarParaTodos); });
    connect(mi_ReplicarParaMarcados, &QAction::triggered, this, [this] { mi_ReplicarParaTodosClick(mi_ReplicarParaMarcados); });
    for (TZGrade* g : {gd_Produtos, gd_Servicos})
        connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { pm_ReplicarPopup(); });

    // The apportionment button of the products tab.
    btRateio = new QToolButton(FichaProdutos);
    btRateio->setObjectName(QStringLiteral("btRateio"));
    btRateio->setText(QStringLiteral("Rateio"));
    btRateio->setToolTip(QStringLiteral("Efetua o rateio da Base ICMS/PIS/COFINS e do IPI entre os itens"));
    // Inserting at count - 1 keeps the bar's last entry last: with 5 entries the new button takes
    // index 4 and the old last one moves to 5. If the first layout entry is not a horizontal bar,
    // the button is created but placed in no layout.
    if (auto* barra = qobject_cast<QHBoxLayout*>(FichaProdutos->layout()->itemAt(0)->layout()))
        barra->insertWidget(barra->count() - 1, btRateio);
    connect(btRateio, &QToolButton::clicked, this, [this] { btRateioClick(); });
    connect(rbRateioPeso, &QRadioButton::clicked, this, [this] { ck_TipoRateioClick(); });
    connect(rbRateioValor, &QRadioButton::clicked, this, [this] { ck_TipoRateioClick(); });
    connect(EDVLRFRE, &QLineEdit::editingFinished, this, [this] { EDVLRFREExit(); });
    connect(DBIPITOT, &QLineEdit::editingFinished, this, [this] { DBIPITOTExit(); });
    connect(Fichario, &QTabWidget::currentChanged, this, [this] { CalcVlrLiqExit(); });

    // The tick column that marks the items to replicate to.
    TZEditorColuna marca;
    marca.tipo = TZEditorColuna::ecMarca;
    for (TZGrade* g : {gd_Produtos, gd_Servicos})
        g->DefineEditorColuna(N("VIRTUAL"), marca);

    // Footers written from the exact sums.
    for (const QString& c : ColunasTotaisProdutos(true))
        gd_Produtos->DefineRodape(N(c), rfTexto, QString());
    for (const QString& c : ColunasTotaisServicos())
        gd_Servicos->DefineRodape(N(c), rfTexto, QString());
}

// Creates the field rules on the first call and then refreshes their view of the window on every
// call. Flags such as Permissao and CarregandoXML are assigned here, so code that runs the rules
// should call RegrasCampo() again and not keep the reference across a change of those flags.
TRegrasCampoItem& TfrmRegCompras::RegrasCampo()
{
    TRegrasItemCompra& r = RegrasItem();
    if (!m_regrasCampo)
        m_regrasCampo = new TRegrasCampoItem(r);
    TRegrasCampoItem& c = *m_regrasCampo;
    c.Permissao = P35();
    // Passed by address, unlike CarregandoXML below, so rules and window share one flag and a
    // change made on either side is seen by the other.
    c.CompraNova = &CompraNova;
    c.CarregandoXML = CarregandoXML;
    c.ReferenciasInformadas = ReferenciasInformadas;
    c.Descontos = m_dm->quDescon;
    c.AjustaNATBCC = [this](TZQuery* q) { AjustaNATBCC(q); };
    c.ValidaLoteItem = [this] { ValidaLoteItem(); };
    c.SomaTotaisItens = [this] { SomaTotaisItens(); };
    c.AtualizaTotaisCompra = [this] { AtualizaTotaisCompra(); };
    return c;
}

void TfrmRegCompras::CalculaValoresUnitarios(TZQuery* ds)
{
    if (!CarregandoXML)
        TRegrasCampoItem::CalculaValoresUnitarios(ds);
}

// ---------------------------------------------------------------- totals

void TfrmRegCompras::SomaTotaisItens()
{
    // A hidden tab is skipped whole: its totals and footers keep their last values and its query
    // is not put into edit.
    const auto visivel = [this](QWidget* aba) { return Fichario->isTabVisible(Fichario->indexOf(aba)); };
    if (visivel(FichaProdutos) && m_dm->qr_Produto->Active()) {
        TotaisItens = SomaColunasItens(m_dm->qr_Produto, ColunasTotaisProdutos(MostraRepasse));
        for (const auto& [c, v] : TotaisItens)
            gd_Produtos->DefineRodape(N(c), rfTexto, Valor2(v));
        DeixaItemEmEdicao(m_dm->qr_Produto);
    }
    if (visivel(FichaServicos) && m_dm->qr_Servicos->Active()) {
        TotaisServicos = SomaColunasItens(m_dm->qr_Servicos, ColunasTotaisServicos());
        for (const auto& [c, v] : TotaisServicos)
            gd_Servicos->DefineRodape(N(c), rfTexto, Valor2(v));
        DeixaItemEmEdicao(m_dm->qr_Servicos);
    }
}

// Recomputes the header from both item queries and keeps the expected note value in
// ValorNotaCalculado. Without permission 35 or an open header it returns early and the last value
// stands.
void TfrmRegCompras::AtualizaTotaisCompra()
{
    if (!P35() || !Aberto(m_dm->qrDin_Compra))
        return;
    TZQuery *p = m_dm->qr_Produto, *s = m_dm->qr_Servicos;
    p->DisableControls();
    s->DisableControls();
    // The destructor turns the controls of both queries on again even when the calculation throws;
    // otherwise the grids would stay frozen.
    struct Fim {
        TZQuery *p, *s;
        ~Fim()
        {
            p->EnableControls();
            s->EnableControls();
        }
    } fim{p, s};
    // The leading :: picks the free function of the same name; without it the call would resolve
    // to this member, which takes no arguments.
    ValorNotaCalculado = ::AtualizaTotaisCompra(p, s, m_dm->qrDin_Compra, VendaVeiculoConsumidorFinal());
}

void TfrmRegCompras::CalcVlrLiqExit()
{
    // The expected total is always computed; the empty amounts are written as 0 only for a
    // user who may change the purchase.
    if (Aberto(m_dm->qrDin_Compra))
        ValorNotaCalculado = CalculaValorNota(m_dm->qrDin_Compra, VendaVeiculoConsumidorFinal(), CompraAberta && P35());
}

// editingFinished also fires when the field merely loses focus, so a read-only field is left out
// and its total is not recalculated.
void TfrmRegCompras::DBIPITOTExit()
{
    if (!SomenteLeitura(DBIPITOT))
        TotalAposIPI(m_dm->qrDin_Compra);
}

// ---------------------------------------------------------------- replication

void TfrmRegCompras::pm_ReplicarPopup()
{
    const bool servicos = Fichario->currentWidget() == FichaServicos;
    TZGrade* g = servicos ? gd_Servicos : gd_Produtos;
    QToolButton* b = servicos ? btReplicaServico : btReplica;
    TZQuery* ds = servicos ? m_dm->qr_Servicos : m_dm->qr_Produto;
    if (!m_dm->qr_Produto->Active() || !ds->Active() || !g->Modelo())
        return;
    const QModelIndex i = g->currentIndex();
    const int campo = i.isValid() ? g->Modelo()->CampoDaColuna(i.column()) : -1;
    const QString nome = campo >= 0 ? ds->Fields(campo).FieldName() : QString();
    if (nome.isEmpty() || !TReplicacaoItens::Replicavel(ds, nome, CompraNova)) {
        b->setEnabled(false);
        return;
    }
    b->setEnabled(P35());
    QString titulo = g->model()->headerData(i.column(), Qt::Horizontal).toString();
    titulo.replace(QLatin1Char('~'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    mi_ReplicarParaTodos->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para todos"));
    mi_ReplicarParaMarcados->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para marcados"));
}

void TfrmRegCompras::mi_ReplicarParaTodosClick(QObject* sender)
{
    // 1. The cell editor closes (its value goes in first).
    const bool servicos = Fichario->currentWidget() == FichaServicos;
    TZGrade* g = servicos ? gd_Servicos : gd_Produtos;
    TZQuery* ds = servicos ? m_dm->qr_Servicos : m_dm->qr_Produto;
    const QModelIndex i = g->currentIndex();
    // The editor counts as active when it has the focus itself or holds the focused widget. The
    // replication is given the dataset and a field name, so text still in the editor would be
    // missed.
    QWidget* foco = QApplication::focusWidget();
    if (i.isValid())
        if (QWidget* editor = g->indexWidget(i); editor && foco && (editor == foco || editor->isAncestorOf(foco))) {
            emit g->itemDelegate()->commitData(editor);
            emit g->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    if (!Aberto(ds) || !i.isValid())
        return;
    const int campo = g->Modelo()->CampoDaColuna(i.column());
    if (campo < 0)
        return;
    const QString nome = ds->Fields(campo).FieldName();
    TRegrasItemCompra& r = RegrasItem();
    TReplicacaoItens rep(r);
    rep.Descontos = m_dm->quDescon;
    rep.Origens = m_dm->qrOrigem;
    rep.AjustaNATBCC = [this](TZQuery* q) { AjustaNATBCC(q); };
    rep.SomaTotaisItens = [this] { SomaTotaisItens(); };
    try {
        rep.Replica(ds, nome, sender == mi_ReplicarParaTodos);
        DevolveEstadoItem();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    g->viewport()->update();
    if (g->isEnabled() && g->isVisible())
        g->setFocus();
}

// ---------------------------------------------------------------- discounts

void TfrmRegCompras::dbPERDES_BRUCustomDlg()
{
    TZQuery *q = m_dm->qr_Produto, *linhas = m_dm->quDescon, *copia = m_dm->qrDin_DescXGrade;
    // Discounts need an open item, an unlocked PERDES_BRU and a positive amount. The amount is
    // rounded to 4 decimals first, so 0.00004 counts as 0 and returns, while 0.0001 goes on.
    if (!Aberto(q) || !q->FindField(N("PERDES_BRU")) || q->FieldByName(N("PERDES_BRU")).ReadOnly
        || ArredondaValor(q->FieldByName(N("VLRMOV")).AsFloat(), 4) <= 0)
        return;
    const QVariant numite = q->FieldByName(N("NUMITE")).Value();
    const qint64 n = numite.toLongLong();
    try {
        if (!linhas->Active())
            linhas->Open();
        // 1-2. The item's lines.
        linhas->SetFiltered(false);
        linhas->OnFilterRecord = [n](TZQuery& l) { return l.FieldByName(N("NUMICO")).AsInteger() == n; };
        linhas->SetFiltered(true);
        // Declared inside the try block, so the filter goes off at the end of that block, before
        // the dialog opens, and also when a step throws. The callback is cleared as well, so a
        // later filter does not inherit this item's number.
        struct Filtro {
            TZQuery* l;
            ~Filtro()
            {
                l->SetFiltered(false);
                l->OnFilterRecord = nullptr;
            }
        } filtro{linhas};
        linhas->First();
        // It counts as a first opening when the item has no lines or when its first line's
        // discount has a whole part of 0; that decides below whether the supplier's standard
        // discounts are added.
        const bool primeira = linhas->IsEmpty() || static_cast<qint64>(linhas->FieldByName(N("DESCON")).AsFloat()) == 0;
        // 3-4. The working copy holds the item's lines; only O&K writes them back, so a
        // dialog closed with Esc leaves the item's lines as they were.
        if (!copia->Active()) {
            copia->ParamByName(N("FILICO")).SetValue(q->FieldByName(N("CODFIL")).Value());
            copia->ParamByName(N("SEQICO")).SetValue(q->FieldByName(N("SEQUEN")).Value());
            copia->Open();
        }
        while (!copia->IsEmpty())
            copia->Delete();
        TZField& numdes = copia->FieldByName(N("NUMDES"));
        const auto acrescenta = [&](const QVariant& num, const QVariant& descon, const QVariant& tipdes) {
            copia->Append();
            // NUMDES is kept read-only outside this function, so it is unlocked just for this
            // write and locked again before the row is posted.
            numdes.ReadOnly = false;
            copia->FieldByName(N("NUMICO")).SetValue(numite);
            copia->FieldByName(N("NUMDES")).SetValue(num);
            copia->FieldByName(N("DESCON")).SetValue(descon);
            copia->FieldByName(N("TIPDES")).SetValue(tipdes);
            copia->FieldByName(N("FILICO")).SetValue(q->FieldByName(N("CODFIL")).Value());
            copia->FieldByName(N("SEQICO")).SetValue(q->FieldByName(N("SEQUEN")).Value());
            numdes.ReadOnly = true;
            copia->Post();
        };
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            acrescenta(linhas->FieldByName(N("NUMDES")).Value(), linhas->FieldByName(N("DESCON")).Value(),
                       linhas->FieldByName(N("TIPDES")).Value());
        if (primeira) {
            // A first opening offers the supplier's standard discounts, in their order.
            TZQuery dxg(m_dm->Conexao());
            dxg.SQL().Assign({N("SELECT DESCON, TIPDES FROM ZV_DXG"),
                              N(" WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND FILMAT = :FILMAT AND CODMAT = :CODMAT"),
                              N("   AND CODCOR = :CODCOR AND CODTAM = :CODTAM ORDER BY NUMDES, SEQUEN")});
            TZQuery* c = m_dm->qrDin_Compra;
            dxg.ParamByName(N("FILFOR")).SetValue(c->FieldByName(N("FILFOR")).Value());
            dxg.ParamByName(N("CODFOR")).SetValue(c->FieldByName(N("CODFOR")).Value());
            for (const char* k : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                dxg.ParamByName(N(k)).SetValue(q->FieldByName(N(k)).Value());
            dxg.Open();
            // Numbering goes on from the lines already copied: with one zero line in the copy the
            // first standard discount gets 2 and the next 3; with none they get 1 and 2.
            int num = copia->RecordCount();
            for (; !dxg.Eof(); dxg.Next())
                acrescenta(++num, dxg.FieldByName(N("DESCON")).Value(), dxg.FieldByName(N("TIPDES")).Value());
        }
        copia->First();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // 5. The dialog; the lines can be edited while the purchase can.
    const bool editavel = !q->FieldByName(N("REFPRO")).ReadOnly;
    {
        TFRMDescCompra dialogo(m_dm, this);
        dialogo.GridDescon->setEnabled(editavel);
        dialogo.exec();
        if (!dialogo.TextoPercentual.isEmpty())
            TextoPercentualBruto = dialogo.TextoPercentual;
    }
    // 6. The gross values from the compound percentage.
    gd_Produtos->setFocus();
    // The gross values are recomputed whenever the purchase is editable, whichever way the dialog
    // was closed; the totals below are summed for a locked purchase too.
    if (editavel) {
        q->DisableControls();
        struct Fim {
            TZQuery* q;
            ~Fim() { q->EnableControls(); }
        } fim{q};
        CalculaValorBruto();
    }
    SomaTotaisItens();
}

// ---------------------------------------------------------------- freight

void TfrmRegCompras::RateiaFrete()
{
    TRateioFrete rateio(RegrasItem());
    rateio.Modo = rbRateioPeso->isChecked() ? QLatin1Char('P') : QLatin1Char('V');
    rateio.RateiaFrete();
    // The apportionment may come back in mode V although P was asked, and the radio button then
    // follows it. setChecked does not emit clicked, so ck_TipoRateioClick does not run here.
    if (rateio.Modo == QLatin1Char('V') && rbRateioPeso->isChecked())
        rbRateioValor->setChecked(true);
}

void TfrmRegCompras::RateiaFreteItem(QChar modo, double peso)
{
    TRateioFrete rateio(RegrasItem());
    rateio.RateiaFreteItem(modo, peso);
}

void TfrmRegCompras::ck_TipoRateioClick()
{
    TZQuery* c = m_dm->qrDin_Compra;
    // The choice is stored while the header is being edited or inserted; a click with the header
    // in browse does not start an edit.
    if (!Aberto(c) || c->State() == TZDataSetState::dsBrowse)
        return;
    c->FieldByName(N("RATEIO_FRETE")).SetValue(rbRateioPeso->isChecked() ? QStringLiteral("P") : QStringLiteral("V"));
}

void TfrmRegCompras::EDVLRFREExit()
{
    TZQuery* c = m_dm->qrDin_Compra;
    if (SomenteLeitura(EDVLRFRE) || !Aberto(c))
        return;
    // A positive freight does not go with type 9: with 150.00 typed and TIPFRE 9 the type becomes
    // 0. Other types, and a freight of zero, are left as they are.
    if (ArredondaValor(c->FieldByName(N("VLRFRE")).AsFloat(), 4) > 0 && Txt(c, "TIPFRE") == QLatin1String("9")) {
        EmEdicao(c);
        c->FieldByName(N("TIPFRE")).SetValue(QStringLiteral("0"));
    }
}

void TfrmRegCompras::btRateioClick()
{
    // Taking the focus out of the grid ends the cell being typed, so its value counts in the
    // totals and in the apportionment below.
    if (QWidget* f = QApplication::focusWidget(); f && (f == gd_Produtos || gd_Produtos->isAncestorOf(f)))
        btRateio->setFocus();
    TZQuery* c = m_dm->qrDin_Compra;
    if (!Aberto(c))
        return;
    // 1. The ST amounts of the header.
    const double bassub = ArredondaValor(c->FieldByName(N("BASSUB")).AsFloat(), 4),
                 substt = ArredondaValor(c->FieldByName(N("SUBSTT")).AsFloat(), 4);
    // The tabs are switched before setFocus, because the field has to be visible to take the
    // focus.
    const auto recusa = [this](const QString& texto, QLineEdit* campo) {
        MostraMensagem(texto, Aviso(), 1);
        Fichario->setCurrentWidget(FichaGeral);
        pcNegocios->setCurrentWidget(tsTotais);
        campo->setFocus();
    };
    // Base and tax must be both filled or both zero, and the base must be larger: 1000.00 with
    // 180.00 passes, 180.00 with 180.00 is refused. Rounding to 4 decimals beforehand lets tiny
    // remainders compare as 0.
    if (bassub > 0 && substt == 0)
        return recusa(QStringLiteral("É necessário preencher o campo: Subst. Tributária"), edSUBSTT);
    if (substt > 0 && bassub == 0)
        return recusa(QStringLiteral("É necessário preencher o campo: BC ICMS Subst."), edBASSUB);
    if (bassub > 0 && substt > 0 && bassub <= substt)
        return recusa(QStringLiteral("O campo: \"BC ICMS Subst.\" não pode deve ser menor ou igual que o campo: \"Subst. Tributária\"."),
                      edBASSUB);
    // 2.
    const QString pergunta = QStringLiteral("Este botão sugere a base de cálculo de ICMS baseado no valor líquido da nota.\r\n"
                                            "Ela não leva em conta reduções de base e outras regras.\r\n"
                                            "Utilize o botão de rateio de recálculo de substituição abaixo, caso seja necessário.\r\n"
                                            "Deve-se conferir antes de gravar se este valor corresponde ao da nota.\r\n"
                                            "\r\n"
                                            "Continuar?");
    if (MostraMensagem(pergunta, QStringLiteral("Confirmação"), 3) != idYes)
        return;
    try {
        // 3. Both views on request while the supplier view is not locked.
        bool ambas = false;
        if (bt_EditarNFE->isHidden())
            ambas = MostraMensagem(QStringLiteral("Deseja calcular a visão do Fornecedor?"), Aviso(), 3) == idYes;
        // 4.
        AtualizaTotaisCompra();
        // The header totals were refreshed just above, so the check and the apportionment work on
        // current amounts. When ValidaRateioBase refuses, neither freight nor base is apportioned
        // and the method goes on to the final sum.
        TRateioFrete rateio(RegrasItem());
        rateio.Modo = rbRateioPeso->isChecked() ? QLatin1Char('P') : QLatin1Char('V');
        if (rateio.ValidaRateioBase()) {
            RateiaFrete();
            rateio.RateiaBaseICMS(ambas);
            if (ambas) {
                TZQuery* q = m_dm->qr_Produto;
                q->DisableControls();
                // The destructor returns to the item the user was on before it turns the controls
                // back on, so the grid shows one final position and not the walk over the items.
                // It also runs when CalculaPISCOFINS throws.
                struct Fim {
                    TZQuery* q;
                    TZBookmark m;
                    ~Fim()
                    {
                        if (q->BookmarkValid(m))
                            q->GotoBookmark(m);
                        q->EnableControls();
                    }
                } fim{q, q->GetBookmark()};
                for (q->First(); !q->Eof(); q->Next())
                    CalculaPISCOFINS(q);
            }
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    // 5.
    SomaTotaisItens();
}
