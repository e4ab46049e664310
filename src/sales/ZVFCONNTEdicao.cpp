// Correcting an open note in the note maintenance window: the sellers, the sellers' page,
// the indicator and its commission, the consumer document, the digit-only fields, the items'
// seller, IPI framing and CEST, and the current-account entries (colours, plate check).
// Everything stays in the data module's cached datasets until the save.
#include "ZVFCONNT.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCONNT.h"
#include "ZVFCONNTComum.h"
#include "ZVFLCPAR.h"
#include "ZVRtf.h"
#include "ZVUConsultaNota.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFiltraCEST.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

using namespace ConNot;

namespace {
QString Texto(TZQuery* q, const char* campo)
{
    return q->FieldByName(QString::fromLatin1(campo)).AsString();
}

// Only a dataset in browse is moved to edit; one already editing or inserting keeps its state, so
// a half-filled new row is not disturbed. A closed dataset is left closed, which is why the
// callers test for an open note or dataset first.
void EmEdicao(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}

QColor CorDoPapel(TCor cor)
{
    // Read from the application palette at each call rather than kept, so a cell painted after a
    // palette change takes the new colours. Info borrows the tooltip background.
    const QPalette p = QApplication::palette();
    return cor == TCor::Info ? p.color(QPalette::ToolTipBase) : cor == TCor::Branco ? p.color(QPalette::Base)
                                                                                  : p.color(QPalette::Button);
}

// What the binding of a control holds is written to its field now.
void GravaVinculo(QWidget* w)
{
    // A binding is looked for among the direct children of the control, so those of nested widgets
    // are left alone. A control without a binding is passed over silently.
    for (TZVinculoCampo* v : w->findChildren<TZVinculoCampo*>(Qt::FindDirectChildrenOnly))
        v->Grava();
}

// The items of a combo as a grid column's pick list.
TZEditorColuna ListaDoCombo(QComboBox* c)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    // Both lists are filled at the same index, and TextoCEST relies on that to go from a code to
    // its text. The result is a copy: refilling the combo later does not reach the grid until
    // DefineEditorColuna is called again.
    for (int i = 0; i < c->count(); ++i) {
        e.itens << c->itemText(i);
        e.valores << c->itemData(i).toString();
    }
    return e;
}
} // namespace

// ------------------------------------------------------------------ controls of the editing

void TFrmConNot::MontaEdicao()
{
    // The buttons created here are connected in LigaEdicao, so this method has to run before it.
    btBuscaInd = Botao(DBCODGUI->parentWidget(), "btBuscaInd", QStringLiteral("..."), QStringLiteral("Pesquisa Indicador"));
    if (auto* l = qobject_cast<QBoxLayout*>(DBCODGUI->parentWidget()->layout()))
        l->insertWidget(l->indexOf(DBCODGUI) + 1, btBuscaInd);
    // The letters' page: its two buttons above the list and the text of the current letter.
    auto* barra = new QToolBar(tsCartaCorrecao);
    barra->setObjectName(QStringLiteral("tbCartas"));
    btIncluiCarta = Botao(barra, "btIncluiCarta", QStringLiteral("Inclui"),
                          QStringLiteral("Incluir Carta de Correção Eletrônica NF-e"));
    btImprimirCarta = Botao(barra, "btImprimirCarta", QStringLiteral("Imprimir Carta"),
                            QStringLiteral("Imprimir Carta de Correção Eletrônica selecionada"));
    barra->addWidget(btIncluiCarta);
    barra->addWidget(btImprimirCarta);
    auto* textoCarta = new TZRichEdit(tsCartaCorrecao);
    textoCarta->setObjectName(QStringLiteral("DBTEXTOC"));
    textoCarta->DefineTravado(true);
    if (auto* l = qobject_cast<QBoxLayout*>(tsCartaCorrecao->layout())) {
        // The page's layout already holds the list, so the bar goes in at index 0 to stand above
        // it and the text is added at the end.
        l->insertWidget(0, barra);
        l->addWidget(textoCarta);
    }
    VinculaCampo(textoCarta, m_dm->qrCartaConsulta, QStringLiteral("TEXTOC"));
    MontaMenuGravacao();
}

void TFrmConNot::LigaEdicao()
{
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(btOk); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { btnFinanceiroClick(); });
    connect(btIncluiCarta, &QToolButton::clicked, this, [this] { btIncluiCartaClick(); });
    connect(btImprimirCarta, &QToolButton::clicked, this, [this] { btImprimirCartaClick(); });
    connect(btBuscaInd, &QToolButton::clicked, this, [this] {
        // The search changes the indicator only where its code may be typed.
        if (!DBCODGUI->isReadOnly())
            CarregaIndicador(ed_IndFil->currentData().toString(), QString());
    });
    // The combo signal used here, activated, comes only from a choice by the user. Selecting an
    // entry from code, as when a note is shown, does not write a seller back to the note.
    connect(cb_apeven, &QComboBox::activated, this, [this] { VendedorEscolhido(cb_apeven, "FILVEN", "CODVEN"); });
    connect(cb_vdd_principal, &QComboBox::activated, this,
            [this] { VendedorEscolhido(cb_vdd_principal, "FILVDP", "CODVDP"); });
    connect(cb_apevdd, &QComboBox::activated, this, [this] { cb_apevddCloseUp(); });
    connect(DBCHAVE_VEN, &QComboBox::activated, this, [this] { DBCHAVE_VENCloseUp(); });
    connect(DBCODCES, &QComboBox::activated, this, [this] { DBCODCESCloseUp(); });
    // As with the combos, clicked is not sent when the box is set from code, so only the user's
    // click changes the document or enables the undo.
    connect(ckNaoExportar, &QCheckBox::clicked, this, [this] { ck_docnfpClick(); });
    connect(ckImprim, &QCheckBox::clicked, this, [this] { CB_IMPRIMClick(); });
    // The two actions are recognised by object name; renaming them where the toolbar is built
    // would leave them without effect here. Other actions on the bar are ignored.
    for (QAction* a : tbVendedores->actions()) {
        if (a->objectName() == QLatin1String("acIncluiVendedor"))
            connect(a, &QAction::triggered, this, [this] { btInsereGradeClick(); });
        else if (a->objectName() == QLatin1String("acExcluiVendedor"))
            connect(a, &QAction::triggered, this, [this] { btApagaGradeClick(); });
    }
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        grdItensCalcCellColors(campo, a);
    };
    grdLanca->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        gdLancaCalcCellColors(campo, a);
    };
    // The lists are copied as the combos stand at this moment, so the combos must be filled
    // before. The CODCES list is only a start: grdItensCellChanged replaces it as the cursor
    // moves.
    grdItens->DefineEditorColuna(QStringLiteral("USUVDD"), ListaDoCombo(cb_apevdd));
    grdItens->DefineEditorColuna(QStringLiteral("CODENQ"), ListaDoCombo(DBCODENQ));
    grdItens->DefineEditorColuna(QStringLiteral("CODCES"), ListaDoCombo(DBCODCES));
    connect(m_dm->qrDin_Itens, &TZQuery::CursorMovido, this, [this] { grdItensCellChanged(); });
    // The change handlers belong to the field objects, so they are attached after each opening,
    // when the fields are there to be found.
    m_dm->qrDin_Itens->AfterOpen = [this](TZQuery&) { LigaCamposItens(); };
    m_dm->qrLanca->AfterOpen = [this](TZQuery&) { LigaCamposLancamentos(); };
    // The value of an entry made outside a point of sale (no NUMECF) is never typed.
    m_dm->qrLanca->AfterScroll = [](TZQuery& l) {
        if (l.IsEmpty())
            return;
        // ReadOnly belongs to the field and so covers the whole column, while the right to type
        // depends on the entry's STATUS and NUMECF. It is therefore worked out again for each
        // entry the cursor reaches.
        const TDireitosLancamento d = DireitosLancamento(TemPermissao(196), TemPermissao(197), Texto(&l, "STATUS"));
        l.FieldByName(QStringLiteral("VLRLAN")).ReadOnly = !d.valores || Texto(&l, "NUMECF").trimmed().isEmpty();
    };
    for (QWidget* w : std::initializer_list<QWidget*>{DBDOCNFP, DBCHAVEA, DBCHVCAN, DBSATCAN})
        w->installEventFilter(this);
}

void TFrmConNot::LigaCamposItens()
{
    TZQuery* i = m_dm->qrDin_Itens;
    // The seller chosen in the grid's cell (or the combo under it) is the item's branch and code.
    if (TZField* usu = i->FindField(QStringLiteral("USUVDD")))
        usu->OnChange = [i](TZField& f) {
            // The key is three characters of branch followed by six of code: "001000123" gives
            // FILVDD "001" and CODVDD "000123". A blank key leaves the present seller as it is.
            const QString chave = f.AsString();
            if (chave.trimmed().isEmpty())
                return;
            i->FieldByName(QStringLiteral("FILVDD")).SetAsString(chave.mid(0, 3));
            i->FieldByName(QStringLiteral("CODVDD")).SetAsString(chave.mid(3, 6));
        };
    TZField* ces = i->FindField(QStringLiteral("CODCES"));
    if (!ces)
        return;
    // A deactivated CEST chosen (in the cell or in the combo): said and cleared.
    ces->OnChange = [this](TZField& f) {
        // Nothing is checked while the combo is locked. The null test also stops a second round,
        // should the Clear below raise OnChange again.
        if (f.IsNull() || !DBCODCES->isEnabled() || !CESTDesativado(TextoCEST(f.AsString())))
            return;
        MostraMensagem(QStringLiteral("Este código está desativado!"), QStringLiteral("Aviso"), 1);
        f.Clear();
    };
}

// The text a CEST code shows: from the cell's list of the current item, else from the combo.
QString TFrmConNot::TextoCEST(const QString& codigo) const
{
    // The cell's list comes first because it is rebuilt for the current item. A code found in
    // neither list gives an empty text.
    if (const TZEditorColuna* e = grdItens->EditorColuna(QStringLiteral("CODCES"))) {
        const int k = e->valores.indexOf(codigo);
        if (k >= 0)
            return e->itens.value(k);
    }
    const int k = DBCODCES->findData(codigo);
    return k >= 0 ? DBCODCES->itemText(k) : QString();
}

void TFrmConNot::LigaCamposLancamentos()
{
    TZQuery* l = m_dm->qrLanca;
    // One handler serves all the fields, each with its own name captured. The name is put in
    // capitals because gdLancaFieldChanged compares it with "PLACAS".
    for (int i = 0; i < l->FieldCount(); ++i) {
        TZField& f = l->Fields(i);
        const QString nome = f.FieldName().toUpper();
        f.OnChange = [this, nome](TZField&) { gdLancaFieldChanged(nome); };
    }
}

// A key of a digit-only field: anything but 0 to 9 and the control keys is dropped (with a
// beep in the consumer document). Esc in the item seller's list goes nowhere.
bool TFrmConNot::FiltraTecla(QObject* o, QKeyEvent* k)
{
    // True means the key is swallowed, false that it goes on to the control.
    if (o == cb_apevdd && k->key() == Qt::Key_Escape)
        return true;
    const bool documento = o == DBDOCNFP;
    if (!documento && o != DBCHAVEA && o != DBCHVCAN && o != DBSATCAN)
        return false;
    const QString t = k->text();
    // Arrows and function keys carry no text, and Ctrl or Alt combinations are shortcuts; both
    // must still reach the control.
    if (t.isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = t.at(0);
    // isDigit also accepts the digits of other scripts, such as the Arabic-Indic ones; the limit
    // of 128 leaves only 0 to 9.
    if (c.isDigit() && c.unicode() < 128)
        return false;
    // Backspace, Tab, Enter and Delete arrive as control characters and would otherwise be dropped
    // as non-digits.
    if (c.category() == QChar::Other_Control)
        return false;
    if (documento)
        QApplication::beep();
    return true;
}

// ------------------------------------------------------------------ sellers

void TFrmConNot::VendedorEscolhido(QComboBox* combo, const char* campoFilial, const char* campoCodigo)
{
    // The combo's data holds the same nine-character key as the items' seller, cut into branch and
    // code for the pair of fields named by the caller.
    if (!NotaAberta() || combo->currentIndex() < 0)
        return;
    const QString chave = combo->currentData().toString();
    TZQuery* v = m_dm->Venda;
    EmEdicao(v);
    v->FieldByName(QString::fromLatin1(campoFilial)).SetAsString(chave.mid(0, 3));
    v->FieldByName(QString::fromLatin1(campoCodigo)).SetAsString(chave.mid(3, 6));
}

void TFrmConNot::VendedorDeixado(const char* campoChave, const char* campoFilial, const char* campoCodigo)
{
    // Counterpart of VendedorEscolhido: when the key field was left empty, branch and code are
    // cleared together so that no half of the old seller remains. A filled key changes nothing.
    TZQuery* v = m_dm->Venda;
    if (!NotaAberta() || !Texto(v, campoChave).isEmpty())
        return;
    EmEdicao(v);
    v->FieldByName(QString::fromLatin1(campoFilial)).Clear();
    v->FieldByName(QString::fromLatin1(campoCodigo)).Clear();
}

void TFrmConNot::cb_apevddCloseUp()
{
    TZQuery* i = m_dm->qrDin_Itens;
    if (!i->Active() || i->IsEmpty() || cb_apevdd->currentIndex() < 0)
        return;
    // Same split as the handler of USUVDD in LigaCamposItens, but written straight to the item's
    // two fields without passing through USUVDD.
    const QString chave = cb_apevdd->currentData().toString();
    EmEdicao(i);
    i->FieldByName(QStringLiteral("FILVDD")).SetAsString(chave.mid(0, 3));
    i->FieldByName(QStringLiteral("CODVDD")).SetAsString(chave.mid(3, 6));
}

void TFrmConNot::btInsereGradeClick()
{
    // Append only opens a new row. DBCHAVE_VENCloseUp then fills it from the chosen seller and
    // DBCHAVE_VENExit posts it.
    if (!grdVendedores->ReadOnly && m_dm->qrVendedores->Active() && NotaAberta())
        m_dm->qrVendedores->Append();
}

void TFrmConNot::btApagaGradeClick()
{
    TZQuery* q = m_dm->qrVendedores;
    if (!grdVendedores->ReadOnly && q->Active() && NotaAberta() && !q->IsEmpty())
        q->Delete();
}

void TFrmConNot::DBCHAVE_VENCloseUp()
{
    TZQuery* q = m_dm->qrVendedores;
    const QString chave = DBCHAVE_VEN->currentData().toString();
    // The choice is written only into a row already being edited or inserted; this method does not
    // start the editing itself.
    if (!q->Active() || chave.trimmed().isEmpty()
        || (q->State() != TZDataSetState::dsEdit && q->State() != TZDataSetState::dsInsert))
        return;
    q->FieldByName(QStringLiteral("FILVDD")).SetAsString(chave.mid(0, 3));
    q->FieldByName(QStringLiteral("CODVDD")).SetAsString(chave.mid(3, 6));
    q->FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    // FILVEN and SEQVEN tie the row to the note through its branch and sequence, while CODFIL
    // takes the current branch of the session, which may differ.
    q->FieldByName(QStringLiteral("FILVEN")).SetAsString(Texto(m_dm->Venda, "CODFIL"));
    q->FieldByName(QStringLiteral("SEQVEN")).SetAsString(Texto(m_dm->Venda, "SEQUEN"));
}

void TFrmConNot::DBCHAVE_VENExit()
{
    TZQuery* q = m_dm->qrVendedores;
    // Post is valid only while a row is being edited or inserted, hence the test of the state
    // before it.
    if (q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert))
        q->Post();
}

// ------------------------------------------------------------------ indicator and document

void TFrmConNot::cd_IndicadorExit()
{
    const QString codigo = DBCODGUI->text().trimmed();
    if (!NotaAberta() || codigo.isEmpty())
        return;
    // The code is padded with blanks on the left to six characters, so "123" is looked up as "
    // 123". An emptied code returns above and leaves the note's indicator untouched.
    CarregaIndicador(ed_IndFil->currentData().toString(), PreencheEsquerda(codigo, QLatin1Char(' '), 6));
}

void TFrmConNot::CarregaIndicador(const QString& filial, const QString& codigo)
{
    if (!NotaAberta())
        return;
    // The lookup works on local copies. The screen, the partner query and the note all take the
    // values these hold after it, so the three agree.
    QString fil = filial, cod = codigo;
    TZQuery* v = m_dm->Venda;
    TZQuery* p = m_dm->qr_Parceiro;
    if (CriaFrmAchaPar()->LocalizaIndicador(fil, cod)) {
        ed_IndFil->setCurrentIndex(ed_IndFil->findData(fil));
        DBCODGUI->setText(cod);
        // The query is closed before its parameters change and opened again, so that it fetches
        // the partner just found.
        p->Close();
        p->ParamByName(QStringLiteral("FILPAR")).SetAsString(fil);
        p->ParamByName(QStringLiteral("CODPAR")).SetAsString(cod);
        p->Open();
        EmEdicao(v);
        v->FieldByName(QStringLiteral("FILGUI")).SetAsString(fil);
        v->FieldByName(QStringLiteral("CODGUI")).SetAsString(cod);
        return;
    }
    // Reached whenever the lookup returns false, from a typed code or from the search button,
    // which passes an empty code. The note loses its indicator, and the partner query and the name
    // shown are emptied with it.
    EmEdicao(v);
    v->FieldByName(QStringLiteral("FILGUI")).Clear();
    v->FieldByName(QStringLiteral("CODGUI")).Clear();
    p->Close();
    DBNOMIND->clear();
    MostraMensagem(QStringLiteral("Indicador não existe!"), QStringLiteral("Aviso"), 1);
    ed_IndFil->setFocus();
}

// The commission's percentage (0 to 99) becomes its amount over the net value.
void TFrmConNot::DBCMSINDExit()
{
    if (!NotaAberta() || DBCMSIND_PER->isReadOnly())
        return;
    // The percentage just typed may still be only in the control; without this the calculation
    // would read the field's earlier value.
    GravaVinculo(DBCMSIND_PER);
    TZQuery* v = m_dm->Venda;
    EmEdicao(v);
    Currency perc = v->FieldByName(QStringLiteral("CMSIND_PER")).AsCurrency();
    if (perc < Currency::DoInteiro(0))
        perc = Currency::DoInteiro(0);
    if (perc > Currency::DoInteiro(99))
        perc = Currency::DoInteiro(99);
    // With 2.5 percent on a net value of 200.00 this gives 2.5 * 200 / 100 = 5.00. A typed 150
    // counts as 99 and gives 198.00; a negative one counts as 0.
    const Currency valor = perc * v->FieldByName(QStringLiteral("VLRLIQ")).AsCurrency() / Currency::DoInteiro(100);
    v->FieldByName(QStringLiteral("CMSIND")).SetAsCurrency(ArredondaValor(valor, 2));
}

void TFrmConNot::ck_docnfpClick()
{
    if (!NotaAberta())
        return;
    TZQuery* v = m_dm->Venda;
    EmEdicao(v);
    if (ckNaoExportar->isChecked()) {
        v->FieldByName(QStringLiteral("DOCNFP")).SetAsString(QStringLiteral("00000000000000"));
        Libera(DBDOCNFP, false);
        return;
    }
    const QString antigo = Texto(v, "OLD_DOCNFP");
    // Unchecking brings back the document kept in OLD_DOCNFP. There the word "NULL" stands for no
    // document, so it becomes an empty text instead of being shown.
    v->FieldByName(QStringLiteral("DOCNFP")).SetAsString(antigo == QLatin1String("NULL") ? QString() : antigo);
    Libera(DBDOCNFP, true);
}

void TFrmConNot::CB_IMPRIMClick()
{
    // The mark is not written to a dataset here; the click only makes the undo available.
    if (NotaAberta())
        btDesfaz->setEnabled(true);
}

// ------------------------------------------------------------------ items grid

void TFrmConNot::grdItensCalcCellColors(const QString& campo, TZAparenciaCelula& a)
{
    // Painting has a side effect: besides the colour, it sets whether the column can be typed in.
    // While btOk is enabled, CODCES gets only its colour here, as its lock is decided by
    // grdItensCellChanged and FiltraCEST.
    TZQuery* i = m_dm->qrDin_Itens;
    TZField* f = i->FindField(campo);
    if (!f)
        return;
    const QString nome = campo.toUpper();
    const bool ok = btOk->isEnabled();
    if (nome == QLatin1String("USUVDD") && ok && TemPermissao(260)) {
        a.fundo = CorDoPapel(TCor::Info);
        f->ReadOnly = false;
    } else if (nome == QLatin1String("CODENQ") && ok) {
        a.fundo = CorDoPapel(TCor::Info);
        f->ReadOnly = false;
    } else if (nome == AjustaNomeBanco(QStringLiteral("CODCES")).toUpper() && ok) {
        a.fundo = CorDoPapel(Texto(i, "CODNCM").trimmed().isEmpty() ? TCor::Cinza : TCor::Branco);
    } else {
        a.fundo = CorDoPapel(TCor::Cinza);
        f->ReadOnly = true;
    }
}

// The CEST is typed only for an item with an NCM; the cell offers the codes of the item's NCM
// and stays read-only when that NCM has none.
void TFrmConNot::grdItensCellChanged()
{
    TZQuery* i = m_dm->qrDin_Itens;
    TZField* ces = i->Active() ? i->FindField(QStringLiteral("CODCES")) : nullptr;
    if (!ces)
        return;
    // With no items the NCM counts as empty, which gives the cell an empty list and locks both the
    // cell and the combo.
    const QString ncm = i->IsEmpty() ? QString() : Texto(i, "CODNCM").trimmed();
    QComboBox lista;
    bool filtrada = false;
    // The leading :: calls the free function, not the method of the same name. It fills a
    // temporary combo, whose items are then copied to the cell, so the combo on the form keeps its
    // own list.
    const bool comCodigos = !ncm.isEmpty() && ::FiltraCEST(&lista, ncm, filtrada);
    grdItens->DefineEditorColuna(QStringLiteral("CODCES"), ListaDoCombo(&lista));
    ces->ReadOnly = !comCodigos;
    // The combo opens on the NCM alone, while the cell above also needs at least one code for it.
    Libera(DBCODCES, !ncm.isEmpty() && btOk->isEnabled());
}

void TFrmConNot::FiltraCEST(const QString& ncm)
{
    // Here the form's own combo is filtered, with its state kept in m_cestFiltrado between calls.
    // Finding codes unlocks the column; finding none leaves its lock as it was.
    const bool comCodigos = ::FiltraCEST(DBCODCES, ncm, m_cestFiltrado);
    if (comCodigos)
        if (TZField* f = m_dm->qrDin_Itens->FindField(QStringLiteral("CODCES")))
            f->ReadOnly = false;
}

void TFrmConNot::DBCODCESCloseUp()
{
    FiltraCEST(QString());
}

// ------------------------------------------------------------------ current-account grid

void TFrmConNot::gdLancaCalcCellColors(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* l = m_dm->qrLanca;
    TZField* f = l->FindField(campo);
    if (!f)
        return;
    const QString nome = campo.toUpper();
    const bool semEcf = Texto(l, "NUMECF").trimmed().isEmpty();
    // VLRLAN is tested by its own NUMECF as well as by ReadOnly, which is a single flag for the
    // column. An entry with FATURA "Sim" is grey in all its columns.
    if (f->ReadOnly || (nome == QLatin1String("VLRLAN") && semEcf) || Texto(l, "FATURA") == QLatin1String("Sim")) {
        a.fundo = CorDoPapel(TCor::Cinza);
        a.texto = Qt::black;
    } else if (nome == QLatin1String("NUMDOC") || nome == QLatin1String("TIPCCC") || nome == QLatin1String("VLRLAN")) {
        a.fundo = CorDoPapel(TCor::Info);
    } else {
        a.fundo = CorDoPapel(TCor::Branco);
    }
}

void TFrmConNot::gdLancaFieldChanged(const QString& campo)
{
    // Values set while a note is loading also raise OnChange, and they must not count as changes
    // by the user.
    if (m_carregando || !NotaAberta())
        return;
    // Comes before the plate check, so a change to another field is noted too, and a refused plate
    // still leaves the undo available.
    LancamentoAlterado();
    if (campo != QLatin1String("PLACAS") || m_revertendoPlaca)
        return;
    TZField& placa = m_dm->qrLanca->FieldByName(QStringLiteral("PLACAS"));
    const QString nova = placa.AsString();
    if (nova.trimmed().isEmpty())
        return;
    if (m_dm->PlacaDoCliente(Edfilcli->text(), PreencheEsquerda(Maskcli->text(), QLatin1Char(' '), 6), nova))
        return;
    // Silently back: to the loaded plate, or empty when the loaded plate is the one refused.
    const QString carregada = placa.OldValue().toString();
    // Putting the plate back changes the field again and can call this method anew; the flag keeps
    // that change from being checked in its turn.
    m_revertendoPlaca = true;
    // If "ABC1234" was loaded and "XYZ9999" is refused, "ABC1234" returns. If "ABC1234" itself is
    // refused, restoring it would only bring back the same plate, so the field is emptied.
    if (nova != carregada)
        placa.SetValue(placa.OldValue());
    else
        placa.Clear();
    m_revertendoPlaca = false;
}

void TFrmConNot::LancamentoAlterado()
{
    // From the first change to an entry the undo is open and the search is closed. Neither is
    // switched back here.
    btDesfaz->setEnabled(true);
    btBusca->setEnabled(false);
}
