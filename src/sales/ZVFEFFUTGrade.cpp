// TfrmEfetivaEntregaFutura: the grid, the rules of a row while it is edited (quantity to
// deliver, delivery type, address, lot), the marks, the replicate command and the note.
#include "ZVFEFFUT.h"

#include "ZVCGrade.h"
#include "ZVDEFFUT.h"
#include "ZVFCONNT.h"
#include "ZVFLCLOT.h"
#include "ZVUDataSet.h"
#include "ZVUEntregaFutura.h"
#include "ZVUFNGEREstoque.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

namespace {

// Returns the query's own field by reference, which lets PreparaCampos hang an OnChange handler on
// it and DefineSemEvento lift and restore its ReadOnly flag.
TZField& Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString Texto(TZQuery* q, const char* nome) { return Campo(q, nome).AsString(); }

// A row already in edit keeps its state, so a run of silent writes to the same row shares one edit
// and leaves it open for the caller to post.
void Edita(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}

// Read twice: MontaGrade derives a column's read-only letter from it and PreparaCampos the field's
// ReadOnly flag. The search is case-sensitive and PreparaCampos looks up the name in capitals, so
// a new entry must be in capitals too.
const QStringList Editaveis{QStringLiteral("APLICA"), QStringLiteral("VIRTUAL"), QStringLiteral("ENTREGAR"),
                            QStringLiteral("TIPENT"), QStringLiteral("ENDERECO"), QStringLiteral("NUMLOT")};

} // namespace

// Sets up what needs no search result: columns, query, tick columns, the address and lot editors,
// and colours. The list editor of TIPENT is left to PreparaCampos, which builds it from the
// entries of cb_TipEnt.
void TfrmEfetivaEntregaFutura::MontaGrade()
{
    TZGrade* g = gridEntrega;
    g->AllowInsert = false;
    g->AllowDelete = false;
    // Builds one tab-separated column text: field, width, title, T for read-only or F for
    // editable, and a fifth part when there is a group. c("DATENT", 13, "Previsão~Entrega") gives
    // DATENT, 13, a title broken in two at the tilde, and T, since DATENT is not in Editaveis.
    const auto c = [](const char* campo, int largura, const char* titulo, const char* grupo = "") {
        const bool leitura = !Editaveis.contains(QLatin1String(campo));
        return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
               + QString::fromUtf8(titulo).replace(QLatin1Char('~'), QLatin1Char('\n')) + QLatin1Char('\t')
               + (leitura ? QLatin1Char('T') : QLatin1Char('F')) + (*grupo ? QLatin1Char('\t') + QString::fromUtf8(grupo) : QString());
    };
    g->SetSelected({c("VIRTUAL", 5, "Replicar"), c("APLICA", 5, "Aplicar"), c("CODFIL", 3, "Filial"),
                    c("DOCUME", 13, "Documento"), c("NUMITE", 5, "Item"), c("NUMPED", 13, "Orçamento"),
                    c("DATENT", 13, "Previsão~Entrega"), c("VLRMOV", 10, "Valor do Item"), c("QTDMOV", 15, "Quantidade~do Item"),
                    c("QTDFUT", 11, "Entrega~Futura"), c("QTDJAENT", 11, "Quantidade~já Entregue"),
                    c("QTDPEN", 11, "Quantidade~Pendente"), c("ENTREGAR", 17, "Quantidade~a Entregar"),
                    c("QTDSEP", 11, "Quantidade~Separada"), c("TIPENT", 15, "Tipo de~Entrega"), c("ENDERECO", 42, "Endereço"),
                    c("FILCLI", 3, "Filial", "Cliente"), c("CODCLI", 6, "Código", "Cliente"),
                    c("NOMCLI", 42, "Nome/Razão Social", "Cliente"), c("ULTNOM", 18, "Sobrenome/Fantasia", "Cliente"),
                    c("DATHOR", 15, "Data da Venda"), c("NATURE", 7, "Natureza"), c("APVEND", 10, "Vendedor"),
                    c("VLRNOT", 10, "Valor da Nota"), c("VLRLIQ", 10, "Valor Líquido"), c("REFPRO", 9, "Referência", "Produto"),
                    c("DESMAT", 30, "Descrição", "Produto"), c("ESPMAT", 22, "Especificação", "Produto"),
                    c("ITEDIV", 10, "Divisão", "Produto"), c("ITESUB", 10, "Subdivisão", "Produto"), c("NUMLOT", 10, "Lote", "Lote"),
                    c("LOT_CODFOR", 10, "Código Fornecedor", "Lote"), c("LOT_NOMFOR", 30, "Nome Fornecedor", "Lote"),
                    c("LOT_ULTNOM", 20, "Ùltimo Nome Fornecedor", "Lote"), c("LOT_QTDEST", 20, "Saldo Estoque", "Lote")});
    g->SetDataSet(m_dm->qrDinNotas);
    g->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    g->DefineColunaMarca(QStringLiteral("APLICA"));
    TZEditorColuna endereco;
    endereco.tipo = TZEditorColuna::ecLookup;
    endereco.lookup = m_dm->qrDin_End;
    // The picker stores the address's key; EnderecoAlterado takes the chosen row from it.
    endereco.campoCodigo = QStringLiteral("CHAVE");
    endereco.campoDescricao = QStringLiteral("ENDERECO");
    g->DefineEditorColuna(QStringLiteral("ENDERECO"), endereco);
    TZEditorColuna lote;
    lote.tipo = TZEditorColuna::ecReticencias;
    // The button passes false, so the search starts with no lot number; a number typed in the cell
    // arrives through gridEntregaFieldChanged with true and is used as the starting value.
    lote.aoClicar = [this](TZGrade&) { db_NUMLOTCustomDlg(false); };
    g->DefineEditorColuna(QStringLiteral("NUMLOT"), lote);
    // Pale yellow marks the quantity and the type, white the address and the lot; other columns,
    // the two tick columns included, take the button colour. The text is set to black as well, so
    // it does not follow the palette.
    g->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QString c = campo.toUpper();
        if (c == QLatin1String("ENTREGAR") || c == QLatin1String("TIPENT"))
            a.fundo = QColor(255, 255, 225);
        else if (c == QLatin1String("ENDERECO") || c == QLatin1String("NUMLOT"))
            a.fundo = QColor(Qt::white);
        else
            a.fundo = palette().color(QPalette::Button);
        a.texto = Qt::black;
    };
    // A press on a cell re-evaluates the replicate command at once. PreparaCampos ties the same
    // check to the current cell, which covers moves made with the keyboard.
    connect(g, &QAbstractItemView::pressed, this, [this] { pm_ReplicarPopup(); });
}

// After a search with rows: the read-only fields, the editors that need the lists, the handlers.
void TfrmEfetivaEntregaFutura::PreparaCampos()
{
    TZQuery* q = m_dm->qrDinNotas;
    // A column with no field in the result is passed over. The flag set here also stops code from
    // writing plainly to fields such as QTDFUT, which is why DefineSemEvento lifts it for the time
    // of a write.
    for (const QString& nome : gridEntrega->CamposMostrados())
        if (TZField* f = q->FindField(nome))
            f->ReadOnly = !Editaveis.contains(nome.toUpper());
    // The grid offers the five types a future delivery may take, by their descriptions.
    TZEditorColuna tipo;
    tipo.tipo = TZEditorColuna::ecLista;
    const QStringList oferecidos = TiposEntregaOferecidos();
    // Texts and codes are appended in pairs, so position i of itens always belongs to position i
    // of valores. The codes are trimmed before the comparison, and the order offered is that of
    // the combo.
    for (int i = 0; i < cb_TipEnt->count(); ++i) {
        const QString codigo = cb_TipEnt->itemData(i).toString().trimmed();
        if (!oferecidos.contains(codigo))
            continue;
        tipo.itens << cb_TipEnt->itemText(i);
        tipo.valores << codigo;
    }
    gridEntrega->DefineEditorColuna(QStringLiteral("TIPENT"), tipo);
    // These four have consequences for other fields of the row. APLICA and VIRTUAL are editable
    // too but are plain ticks, read later by the confirmation and the replicate command.
    for (const char* nome : {"ENTREGAR", "TIPENT", "ENDERECO", "NUMLOT"})
        Campo(q, nome).OnChange = [this](TZField& f) { gridEntregaFieldChanged(f); };
    q->AfterScroll = [this](TZQuery&) { LinhaMudou(); };
    QItemSelectionModel* s = gridEntrega->selectionModel();
    // A view receives a new selection model when its model is set. Remembering the one already
    // connected avoids a second connection, and a doubled call, when this method runs again after
    // another search.
    if (s && s != m_selecao) {
        m_selecao = s;
        connect(s, &QItemSelectionModel::currentChanged, this, [this] { pm_ReplicarPopup(); });
    }
    // The row that is current now was reached before the handler above was attached, so its
    // customer's addresses are filtered by hand once.
    LinhaMudou();
}

// The address picker offers the addresses of the row's customer.
void TfrmEfetivaEntregaFutura::LinhaMudou()
{
    TZQuery* q = m_dm->qrDinNotas;
    if (!q->Active() || q->IsEmpty())
        return;
    m_dm->FiltraEnderecos(Texto(q, "FILCLI"), Texto(q, "CODCLI"));
}

// Writes a field of the current row from code. While m_semEvento is above zero
// gridEntregaFieldChanged returns at once, so a rule can correct its own field without starting
// itself again. It is a counter and not a flag, so nested writes stay silent until the outermost
// one ends.
void TfrmEfetivaEntregaFutura::DefineSemEvento(const char* campo, const QVariant& valor)
{
    TZQuery* q = m_dm->qrDinNotas;
    ++m_semEvento;
    TZField& f = Campo(q, campo);
    const bool leitura = f.ReadOnly;
    f.ReadOnly = false;
    // The field's flag and the counter are put back before the exception travels on; a counter
    // left at 1 would silence the row rules for as long as the window lives.
    try {
        Edita(q);
        f.SetValue(valor);
    } catch (...) {
        f.ReadOnly = leitura;
        --m_semEvento;
        throw;
    }
    f.ReadOnly = leitura;
    --m_semEvento;
}

// Entry point for values changed by the user: one field, one rule. The rules write their results
// through DefineSemEvento and therefore do not come back here.
void TfrmEfetivaEntregaFutura::gridEntregaFieldChanged(TZField& f)
{
    if (m_semEvento > 0)
        return;
    TZQuery* q = m_dm->qrDinNotas;
    const QString nome = f.FieldName().toUpper();
    if (nome == QLatin1String("ENTREGAR")) {
        RegraEntregar();
    } else if (nome == QLatin1String("TIPENT")) {
        // The delivery type is one of the inputs of RecalculaEntrega, so a new type changes the
        // computed quantities even when ENTREGAR stays the same.
        RecalculaLinha();
        // A row of type 7 carries no lot: the lot is dropped here, and db_NUMLOTCustomDlg refuses
        // to open for such a row.
        if (f.AsString().trimmed() == QLatin1String("7"))
            LimpaLote();
    } else if (nome == QLatin1String("ENDERECO")) {
        EnderecoAlterado();
    } else if (nome == QLatin1String("NUMLOT")) {
        db_NUMLOTCustomDlg(true);
    }
}

// The quantity to deliver against the sale multiple (a refused one goes back to 0 with the
// warning), then the row computed with it.
void TfrmEfetivaEntregaFutura::RegraEntregar()
{
    TZQuery* q = m_dm->qrDinNotas;
    const QString aviso = ConfereMultiploEntrega(Campo(q, "ENTREGAR").AsFloat(), Campo(q, "QTDMUL").AsFloat());
    if (!aviso.isEmpty()) {
        MostraMensagem(aviso, QStringLiteral("Aviso"), 1);
        // Written silently, otherwise the zero would pass through this rule a second time. The
        // recalculation below then works with the zero and not with the refused quantity.
        DefineSemEvento("ENTREGAR", 0);
    }
    RecalculaLinha();
}

// Recomputes the derived fields of the current row from its stored quantities. A null or negative
// ENTREGAR is first set to 0: with -3 typed, the field is rewritten and, as entregar refers to
// that same field, RecalculaEntrega receives 0.
void TfrmEfetivaEntregaFutura::RecalculaLinha()
{
    TZQuery* q = m_dm->qrDinNotas;
    TZField& entregar = Campo(q, "ENTREGAR");
    if (entregar.IsNull() || entregar.AsCurrency() < Currency())
        DefineSemEvento("ENTREGAR", 0);
    const TQuantidadesEntrega r = RecalculaEntrega(Campo(q, "QTDMOV").AsCurrency(), Campo(q, "QTDJAENT").AsCurrency(),
                                                   Campo(q, "QTDSEP").AsCurrency(), entregar.AsCurrency(), Texto(q, "TIPENT"));
    DefineSemEvento("QTDFUT", r.qtdfut.ParaVariant());
    DefineSemEvento("QTDPEN", r.qtdpen.ParaVariant());
    // Kept in the row as T or F because the confirmation reads it much later: MarcaVolumes gives
    // the item's volumes FLGEST C when it finds T.
    DefineSemEvento("CANCELA_ORIGINAL", r.cancelaOriginal ? QStringLiteral("T") : QStringLiteral("F"));
}

// The picker stores the chosen address's key ("branch/number"): that row of the customer's
// addresses gives the row its branch, number and text. An erased text empties them.
void TfrmEfetivaEntregaFutura::EnderecoAlterado()
{
    TZQuery* q = m_dm->qrDinNotas;
    const QString chave = Texto(q, "ENDERECO");
    if (chave.trimmed().isEmpty()) {
        DefineSemEvento("FILEND", QVariant());
        DefineSemEvento("NUMEND", QVariant());
        return;
    }
    TZQuery* e = m_dm->qrDin_End;
    if (!e->Active())
        return;
    // The filter is set again before the search, so the key is looked up among the addresses of
    // this row's customer, whatever the list was showing before.
    m_dm->FiltraEnderecos(Texto(q, "FILCLI"), Texto(q, "CODCLI"));
    if (!e->Locate({QStringLiteral("CHAVE")}, {chave}))
        return;
    DefineSemEvento("FILEND", Campo(e, "CODFIL").Value());
    DefineSemEvento("NUMEND", Campo(e, "NUMEND").Value());
    // Last step: the readable text replaces the key in the same field. Done with the handler
    // active, the text would be taken for a key and searched again.
    DefineSemEvento("ENDERECO", Campo(e, "ENDERECO").Value());
}

// ------------------------------------------------------------------ lot

void TfrmEfetivaEntregaFutura::db_NUMLOTCustomDlg(bool porGrade)
{
    // Serves both ways into the lot: the button (porGrade false) and a number typed in the cell
    // (porGrade true). Either way the lot fields end up filled together from the search or emptied
    // together.
    TZQuery* q = m_dm->qrDinNotas;
    if (!q->Active() || q->IsEmpty() || Texto(q, "TIPENT").trimmed() == QLatin1String("7"))
        return;
    // The number was erased while FILLOT still holds the branch of the earlier lot: the user is
    // removing the lot, so it is cleared without opening the search.
    if (porGrade && Texto(q, "NUMLOT").trimmed().isEmpty() && !Texto(q, "FILLOT").trimmed().isEmpty()) {
        LimpaLote();
        return;
    }
    // These go to the search as variables and are read again after it. Those declared empty here
    // hold the lot found; numlot left empty means that none was chosen.
    QString codfil, sequen, filfor, codfor, nomcli, ultnom;
    QString filmat = Texto(q, "FILMAT"), codmat = Texto(q, "CODMAT"), codcor = Texto(q, "CODCOR"), codtam = Texto(q, "CODTAM");
    QString numlot = porGrade ? Texto(q, "NUMLOT") : QString();
    QString flgpon = Texto(q, "FLGPON");
    TfrmAchaLot* dlg = CriaFrmAchaLot();
    dlg->PermiteLotesInativos = false;
    dlg->LocalizaLoteItemFlag(codfil, sequen, filfor, codfor, nomcli, ultnom, filmat, codmat, numlot, codcor, codtam, flgpon, true);
    if (numlot.trimmed().isEmpty()) {
        LimpaLote();
        return;
    }
    Edita(q);
    DefineSemEvento("FILLOT", codfil);
    DefineSemEvento("SEQLOT", sequen);
    DefineSemEvento("LOT_CODFOR", codfor);
    DefineSemEvento("LOT_NOMFOR", nomcli);
    DefineSemEvento("LOT_ULTNOM", ultnom);
    // Silent like its neighbours: a plain write to NUMLOT would call this method again from inside
    // itself. The balance check comes after the whole group because it reads the lot back from the
    // row.
    DefineSemEvento("NUMLOT", numlot);
    DefineSemEvento("FLGPON", flgpon);
    VerificaSaldoLote();
}

// Sets the eight lot fields to null together, so no branch or sequence survives without its
// number. The silent write matters for NUMLOT, whose handler would otherwise start the lot search.
void TfrmEfetivaEntregaFutura::LimpaLote()
{
    for (const char* c : {"FILLOT", "SEQLOT", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM", "LOT_QTDEST", "NUMLOT", "FLGPON"})
        DefineSemEvento(c, QVariant());
}

// Stores the balance of the chosen lot in LOT_QTDEST, asking first when it falls short. The
// balance stays 0 when VALEST is not T, when the lot is incomplete or, after a warning, when
// FILRES is empty.
void TfrmEfetivaEntregaFutura::VerificaSaldoLote()
{
    TZQuery* q = m_dm->qrDinNotas;
    double saldo = 0;
    if (!Texto(q, "NUMLOT").trimmed().isEmpty() && Texto(q, "VALEST").trimmed() == QLatin1String("T")
        && !Texto(q, "FILLOT").trimmed().isEmpty() && !Texto(q, "SEQLOT").trimmed().isEmpty()) {
        if (Texto(q, "FILRES").trimmed().isEmpty()) {
            MostraMensagem(QStringLiteral("É necessário escolher a filial de reserva para realizar o cálculo do estoque."),
                           QStringLiteral("Aviso"), 2);
        } else {
            const int codmul = int(Campo(q, "CODMUL").AsInteger());
            saldo = ObtemSaldoLote(m_dm->Conexao(), Texto(q, "FILRES"), Texto(q, "FILLOT"), Texto(q, "SEQLOT"), codmul);
            // The difference is taken in Currency, not in double. A balance of 8 against QTDITE 10
            // gives -2 and asks; 10 against 10 gives 0 and passes. A nonzero codmul adds the text
            // of DESMUL to the question.
            if (Currency::DoReal(saldo) - Campo(q, "QTDITE").AsCurrency() < Currency()) {
                const QString pergunta = codmul != 0 ? QStringLiteral("Não existe estoque suficiente para esta quantidade neste lote em ")
                                                           + Texto(q, "DESMUL") + QStringLiteral(". Continuar?")
                                                     : QStringLiteral("Não existe estoque suficiente para esta quantidade neste lote. Continuar?");
                if (MostraMensagem(pergunta, QStringLiteral("Confirmação"), 3) != idYes) {
                    // Declining removes the lot and leaves at once, so LOT_QTDEST stays null and
                    // does not receive the balance of a lot the row no longer has.
                    LimpaLote();
                    return;
                }
            }
        }
    }
    DefineSemEvento("LOT_QTDEST", saldo);
}

// ------------------------------------------------------------------ marks

// A button's handler first takes the focus off the grid, so that a value being typed in a cell
// reaches its field (the cell's editor gives it up on leaving).
void TfrmEfetivaEntregaFutura::SaiDaGrade(QWidget* botao)
{
    // The focus may be on the grid or on a cell editor inside it, hence the ancestor test. A
    // button that does not accept the focus leaves it where it was, and then the window itself
    // takes it.
    if (QWidget* foco = QApplication::focusWidget(); foco && (foco == gridEntrega || gridEntrega->isAncestorOf(foco))) {
        botao->setFocus(Qt::OtherFocusReason);
        if (QApplication::focusWidget() != botao)
            setFocus(Qt::OtherFocusReason);
    }
    // Lets pending events finish before the caller reads the row, while clicks and keys wait, so
    // no second command can slip in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// 0 inverts, 1 ticks, 2 unticks "Aplicar" on every row.
void TfrmEfetivaEntregaFutura::MarcaTodos(int modo)
{
    TZQuery* q = m_dm->qrDinNotas;
    if (!q->Active())
        return;
    SaiDaGrade(modo == 0 ? tbInverte : modo == 1 ? tbMarcaTodos : tbDesmarcaTodos);
    // Ends an edit in progress before the ticks are written straight into the rows. The loop
    // addresses rows by number and so leaves the current row where it is.
    q->CheckBrowseMode();
    const int coluna = q->IndiceCampo(QStringLiteral("APLICA"));
    q->DisableControls();
    for (int l = 0; l < q->RecordCount(); ++l) {
        const bool marcada = q->ValorLinha(l, coluna).toString() == QLatin1String("T");
        // Anything but T, null included, counts as unticked. Mode 0 turns T into F and the rest
        // into T; mode 1 gives T and mode 2 gives F whatever was there.
        const bool nova = modo == 0 ? !marcada : modo == 1;
        q->DefineValorMemoria(l, coluna, nova ? QStringLiteral("T") : QStringLiteral("F"));
    }
    q->EnableControls();
}

void TfrmEfetivaEntregaFutura::tbInverteClick() { MarcaTodos(0); }
void TfrmEfetivaEntregaFutura::tbMarcaTodosClick() { MarcaTodos(1); }
void TfrmEfetivaEntregaFutura::tbDesmarcaTodosClick() { MarcaTodos(2); }

// ------------------------------------------------------------------ replicate

void TfrmEfetivaEntregaFutura::pm_ReplicarPopup()
{
    // Replicating makes sense from the QTDFUT column alone, and while btOk is enabled. In another
    // column the captions keep their last text, with the button disabled.
    const bool futura = gridEntrega->CampoSelecionado().compare(QLatin1String("QTDFUT"), Qt::CaseInsensitive) == 0;
    if (futura) {
        ReplicaremTodos1->setText(QStringLiteral("Replicar Entrega Futura p/ Quantidade a Entregar (todos)"));
        Replicarparamarcados1->setText(QStringLiteral("Replicar Entrega Futura p/ Quantidade a Entregar (marcados)"));
    }
    bt_replicar->setEnabled(futura && btOk->isEnabled());
}

void TfrmEfetivaEntregaFutura::ReplicaremTodos1Click(bool todos)
{
    TZQuery* q = m_dm->qrDinNotas;
    if (!q->Active() || !bt_replicar->isEnabled())
        return;
    SaiDaGrade(bt_replicar);
    q->CheckBrowseMode();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            if (!todos && Texto(q, "VIRTUAL") != QLatin1String("T"))
                continue;
            if (Texto(q, "TIPENT").trimmed() != QLatin1String("5"))
                continue;
            // The two are added, not copied: ENTREGAR 2 and QTDFUT 3 give 5. The write is silent,
            // so RegraEntregar is called by hand to check the multiple and recompute the row
            // before it is posted.
            const Currency soma = Campo(q, "ENTREGAR").AsCurrency() + Campo(q, "QTDFUT").AsCurrency();
            DefineSemEvento("ENTREGAR", soma.ParaVariant());
            RegraEntregar();
            q->Post();
        }
    } catch (...) {
        // A failure halfway returns to the starting row and switches the grid's updates back on
        // before the error goes further; rows already posted keep their new quantities.
        q->GotoBookmark(marca);
        q->EnableControls();
        throw;
    }
    q->GotoBookmark(marca);
    q->EnableControls();
    gridEntrega->viewport()->update();
    if (gridEntrega->isEnabled())
        gridEntrega->setFocus();
}

// ------------------------------------------------------------------ the note

void TfrmEfetivaEntregaFutura::tbConsultaNotaClick()
{
    SaiDaGrade(tbConsultaNota);
    if (!TemPermissao(38)) {
        MostraMensagem(QStringLiteral("Usuário sem permissão 038 - Consultar vendas"), QStringLiteral("Aviso"), 2);
        return;
    }
    TZQuery* q = m_dm->qrDinNotas;
    if (!q->Active() || q->IsEmpty())
        return;
    try {
        // A note window already on screen is reused and given the new key; otherwise one is
        // created below.
        TFrmConNot* nota = FrmConNot && FrmConNot->isVisible() ? FrmConNot : nullptr;
        if (!nota) {
            // The new window goes into the MDI area that holds this one, or failing that into the
            // first area found under a top-level window. With no area at all it opens as a window
            // of its own.
            QMdiArea* area = nullptr;
            if (auto* propria = qobject_cast<QMdiSubWindow*>(parentWidget()))
                area = propria->mdiArea();
            for (QWidget* topo : QApplication::topLevelWidgets())
                if (!area)
                    area = topo->findChild<QMdiArea*>();
            nota = new TFrmConNot();
            if (area) {
                QMdiSubWindow* sub = area->addSubWindow(nota);
                // Closing the frame deletes it and the note window inside it; without this a
                // closed frame would remain in the area.
                sub->setAttribute(Qt::WA_DeleteOnClose);
            }
        }
        // Shown first: the window fills its branch list when it shows, and the key needs it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(nota->parentWidget()))
            sub->show();
        nota->show();
        nota->DefineChave(Texto(q, "CODFIL"), Texto(q, "CODSER"), Texto(q, "NUMECF"), Texto(q, "NUMNOT"));
        nota->EdnotaExit();
    } catch (const std::exception&) {
        MostraMensagem(QStringLiteral("Não foi possível abrir a nota !"), QStringLiteral("Erro"), 0);
    }
}
