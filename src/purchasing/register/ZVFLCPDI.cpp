/*
 * Runs the search for purchases waiting in the integration tables and copies the chosen one into
 * the register's cached datasets. btPesquisarClick turns the fields into a
 * TFiltroImportacaoCompra, and dmAchaPDI fills qrDin_Pedido, whose current row is the user's
 * choice. btOKClick then runs ImportaCabecalho, ImportaItens and ImportaParcelas in that order,
 * because the later steps take their keys from the header row and NotaImportada set by the first.
 * Rows are posted to the register's datasets and stay pending there. When a step stops, they
 * remain until the next OK, which begins with DescartaTentativaAnterior.
 */
#include "ZVFLCPDI.h"

#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVDDOMIN.h"
#include "ZVDLCPDI.h"
#include "ZVFCDCOM.h"
#include "ZVFLCPAR.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString N(const char* nome) { return QString::fromUtf8(nome); }
QString Aviso() { return QStringLiteral("Aviso"); }
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }
QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsString(); }
// Writes a column of the register's row when it has it (read-only or not).
void Copia(TZQuery* destino, const char* campo, const QVariant& valor)
{
    if (destino->FindField(N(campo)))
        TdmRegCompras::DefineForcado(*destino, N(campo), valor);
}
// QDateEdit has no null date, so the minimum date stands for a blank field. Data sets that
// minimum, and the two functions must agree on it.
bool Vazia(const QDateEdit* d) { return d->date() == d->minimumDate(); }
QLineEdit* Edicao(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    return e;
}
// Builds a date field that starts blank. Qt shows the special value text while the date equals the
// minimum, here 30/12/1899. The text is one space because an empty text would turn the feature off
// and show the date itself.
QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(N(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setSpecialValueText(QStringLiteral(" "));
    d->setMinimumDate(QDate(1899, 12, 30));
    d->setDate(d->minimumDate());
    PermiteDataEmBranco(d);
    return d;
}
} // namespace

// The register is both parent and target of the import. It must already have its data module,
// because the search module takes its connection from there.
TfrmImportaPedCompra::TfrmImportaPedCompra(TfrmRegCompras* registro) : QDialog(registro), m_registro(registro)
{
    setObjectName(N("frmImportaPedCompra"));
    setWindowTitle(QStringLiteral("Pesquisa para Importação de Compras"));
    dmAchaPDI = new TdmAchaPDI(this, registro->Dm()->Conexao());
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* periodo = new QGroupBox(QStringLiteral("Período"), this);
    auto* lp = new QGridLayout(periodo);
    edInicial = Data(periodo, "edInicial");
    edFinal = Data(periodo, "edFinal");
    lp->addWidget(new QLabel(QStringLiteral("Inicial"), periodo), 0, 0);
    lp->addWidget(edInicial, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Final"), periodo), 1, 0);
    lp->addWidget(edFinal, 1, 1);
    topo->addWidget(periodo);
    auto* forn = new QGroupBox(this);
    auto* lf = new QGridLayout(forn);
    CheckBoxFor = new QCheckBox(QStringLiteral("Fornecedor:"), forn);
    CheckBoxFor->setObjectName(N("CheckBoxFor"));
    edForFil = new QComboBox(forn);
    edForFil->setObjectName(N("edForFil"));
    ComboDlgFor = Edicao(forn, "ComboDlgFor");
    btComboDlgFor = new QToolButton(forn);
    btComboDlgFor->setObjectName(N("btComboDlgFor"));
    btComboDlgFor->setText(QStringLiteral("..."));
    edNOMCLI = Edicao(forn, "edNOMCLI");
    edULTNOM = Edicao(forn, "edULTNOM");
    for (QLineEdit* e : {edNOMCLI, edULTNOM}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    edNroSerie = Edicao(forn, "edNroSerie");
    edNroSerie->setMaxLength(2);
    edSubserie = Edicao(forn, "edSubserie");
    edSubserie->setMaxLength(3);
    // Spaces are accepted beside digits, so a blank-filled subseries can be typed. The note number
    // below takes digits alone.
    edSubserie->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,3}")), edSubserie));
    edNroNota = Edicao(forn, "edNroNota");
    edNroNota->setMaxLength(9);
    edNroNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edNroNota));
    // textEdited is emitted for typing and not for setText, so rewriting the text here does not
    // call the handler again.
    connect(edNroSerie, &QLineEdit::textEdited, edNroSerie, [this](const QString& t) {
        if (t != t.toUpper())
            edNroSerie->setText(t.toUpper());
    });
    lf->addWidget(CheckBoxFor, 0, 0);
    lf->addWidget(edForFil, 0, 1);
    lf->addWidget(ComboDlgFor, 0, 2);
    lf->addWidget(btComboDlgFor, 0, 3);
    lf->addWidget(new QLabel(QStringLiteral("Nome/Razão Social:"), forn), 1, 0);
    lf->addWidget(edNOMCLI, 1, 1, 1, 3);
    lf->addWidget(new QLabel(QStringLiteral("Sobrenome/Nome Fantasia:"), forn), 2, 0);
    lf->addWidget(edULTNOM, 2, 1, 1, 3);
    lf->addWidget(new QLabel(QStringLiteral("Série:"), forn), 3, 0);
    lf->addWidget(edNroSerie, 3, 1);
    lf->addWidget(new QLabel(QStringLiteral("Subsérie:"), forn), 3, 2);
    lf->addWidget(edSubserie, 3, 3);
    lf->addWidget(new QLabel(QStringLiteral("Nº Nota:"), forn), 4, 0);
    lf->addWidget(edNroNota, 4, 1);
    topo->addWidget(forn);
    l->addLayout(topo);
    GridItens = new TZGrade(this);
    GridItens->setObjectName(N("GridItens"));
    GridItens->ReadOnly = true;
    GridItens->Editing = false;
    GridItens->AllowInsert = false;
    GridItens->AllowDelete = false;
    GridItens->RowSelect = true;
    GridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridItens->SetSelected({N("CODFIL\t6\tFilial\tT"), N("NUMNOT\t10\tN° Nota\tT"),
                            QStringLiteral("DATOPE\t12\tData da Operação\tT"), N("DATCMP\t12\tData da Compra\tT"),
                            N("NOMCLI\t30\tFornecedor\tT"), N("ULTNOM\t20\tNome Fantasia\tT"),
                            N("APEUSU\t15\tSolicitado Por:\tT")});
    GridItens->SetDataSet(dmAchaPDI->qrDin_Pedido);
    // The grid stays disabled until a search finds rows; btPesquisarClick switches it on and off.
    GridItens->setEnabled(false);
    l->addWidget(GridItens);
    auto* b = new QHBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName(N("btPesquisar"));
    // Without this, a QPushButton in a dialog can be pressed by Enter from another field. Here
    // Enter moves the focus instead, see keyPressEvent.
    btPesquisar->setAutoDefault(false);
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    btOK->setObjectName(N("btOK"));
    btOK->setAutoDefault(false);
    b->addStretch();
    b->addWidget(btPesquisar);
    b->addWidget(btOK);
    l->addLayout(b);
    resize(900, 520);

    connect(CheckBoxFor, &QCheckBox::toggled, this, [this] { CheckBoxForClick(); });
    connect(btComboDlgFor, &QToolButton::clicked, this, [this] { ComboDlgForCustomDlg(); });
    connect(ComboDlgFor, &QLineEdit::editingFinished, this, [this] { ComboDlgForExit(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(GridItens, &QAbstractItemView::doubleClicked, this, [this] { btOKClick(); });
    // toggled is emitted on a change and not for the initial state, so the supplier fields get
    // their first state from this call.
    CheckBoxForClick();
}

TfrmImportaPedCompra::~TfrmImportaPedCompra() = default;

// Qt can deliver a show event more than once to the same window. m_mostrado lets FormShow run for
// the first one alone; a second run would refill the branch list and drop the branch already
// chosen.
void TfrmImportaPedCompra::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmImportaPedCompra::FormShow()
{
    setWindowTitle(QStringLiteral("Pesquisa para Importação de Compras"));
    PreencheComboDominio(edForFil, 31);
    // No branch is preselected. With index -1 currentData is an invalid QVariant, which the filter
    // and ComboDlgForExit read as an empty text.
    edForFil->setCurrentIndex(-1);
    if (CheckBoxFor->isEnabled() && CheckBoxFor->isVisible())
        CheckBoxFor->setFocus();
    else
        edInicial->setFocus();
}

// Enables the supplier fields according to the tick. Their contents are kept when it is removed,
// so ticking again brings the same values back into use; the search learns from porFornecedor
// whether the box was ticked.
void TfrmImportaPedCompra::CheckBoxForClick()
{
    const bool v = CheckBoxFor->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ComboDlgFor, btComboDlgFor, edForFil, edNroSerie, edSubserie, edNroNota})
        w->setEnabled(v);
    for (QWidget* w : std::initializer_list<QWidget*>{edForFil, ComboDlgFor}) {
        QPalette p = w->palette();
        // The colour comes from the dialog's palette and not from the field's own, which an
        // earlier call has already overwritten. That is what lets the normal background return.
        p.setColor(QPalette::Base, palette().color(v ? QPalette::Base : QPalette::Button));
        w->setPalette(p);
    }
}

// Searches for a supplier and shows it in the dialog. The search window works on the copies fil
// and cod, and their contents after it returns are what the fields receive. A false return leaves
// the fields as they were. The inner block destroys the search window before the dialog is filled.
bool TfrmImportaPedCompra::LocalizaFornecedor(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    bool achou = false;
    {
        TfrmAchaPar busca(this);
        achou = busca.LocalizaFornecedor(fil, cod);
    }
    if (!achou)
        return false;
    // findData gives -1 for a branch missing from the list, and the combo then keeps its current
    // choice.
    const int i = edForFil->findData(fil);
    if (i >= 0)
        edForFil->setCurrentIndex(i);
    {
        const QSignalBlocker b(ComboDlgFor);
        ComboDlgFor->setText(cod);
    }
    // The supplier has to be opened before the two names below are read from its row.
    dmAchaPDI->AbreFornecedor(fil, cod);
    edNOMCLI->setText(Txt(dmAchaPDI->Fornecedor, "NOMCLI"));
    edULTNOM->setText(Txt(dmAchaPDI->Fornecedor, "ULTNOM"));
    return true;
}

void TfrmImportaPedCompra::ComboDlgForCustomDlg() { LocalizaFornecedor(QString(), QString()); }

// Runs on Enter or when the field loses the focus with a code in it. An empty code ends here, so
// passing through the field does not open a search.
void TfrmImportaPedCompra::ComboDlgForExit()
{
    if (ComboDlgFor->text().trimmed().isEmpty())
        return;
    // The code is left-filled with blanks to 6 characters: "123" is searched as three blanks
    // followed by 123.
    LocalizaFornecedor(edForFil->currentData().toString().trimmed(),
                       PreencheEsquerda(ComboDlgFor->text().trimmed(), QLatin1Char(' '), 6));
}

// Checks the dates, fills the filter and shows the result. The period counts when both dates are
// given; with one of them blank, f.periodo is false. The same day in both fields is accepted.
void TfrmImportaPedCompra::btPesquisarClick()
{
    // 1.
    const bool periodo = !Vazia(edInicial) && !Vazia(edFinal);
    // The final date is taken at midnight, so today passes, since its midnight is not later than
    // the present time, while tomorrow is refused. This check also applies when the initial date
    // is blank.
    if (!Vazia(edFinal) && QDateTime(edFinal->date(), QTime(0, 0)) > QDateTime::currentDateTime()) {
        MostraMensagem(QStringLiteral("Data final não pode ser maior que a de hoje!"), Aviso(), 1);
        return;
    }
    if (periodo && edInicial->date() > edFinal->date()) {
        MostraMensagem(QStringLiteral("Data inicial não pode ser maior que a data final!"), Aviso(), 1);
        return;
    }
    // 2.
    TFiltroImportacaoCompra f;
    // The supplier fields are copied whether or not the box is ticked, and so are the dates;
    // porFornecedor and periodo travel with them to say which group was asked for.
    f.porFornecedor = CheckBoxFor->isChecked();
    f.filial = edForFil->currentData().toString();
    f.codigo = ComboDlgFor->text();
    f.serie = edNroSerie->text();
    f.subserie = edSubserie->text();
    f.nota = edNroNota->text();
    f.periodo = periodo;
    f.inicio = edInicial->date();
    f.fim = edFinal->date();
    // 3.
    GridItens->setEnabled(false);
    // The grid was disabled just before, so a failed search leaves it disabled and no row can be
    // double-clicked.
    try {
        dmAchaPDI->Pesquisa(f);
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        return;
    }
    // 4.
    TZQuery* q = dmAchaPDI->qrDin_Pedido;
    if (q->IsEmpty()) {
        // An empty result is closed as well, and btOKClick then finds no active query to import
        // from.
        q->Close();
        MostraMensagem(QStringLiteral("Nenhuma compra satisfaz a condição!"), Aviso(), 1);
        return;
    }
    GridItens->setEnabled(true);
    GridItens->clearSelection();
    GridItens->setFocus();
}

// Also reached by a double click on the grid and by F12. A false from ImportaItens or an exception
// leaves the dialog open, with the rows copied so far still pending, so the user can choose again
// or leave with Esc. EAbort ends the import without a message, while other exceptions show theirs.
void TfrmImportaPedCompra::btOKClick()
{
    TZQuery* q = dmAchaPDI->qrDin_Pedido;
    if (!q->Active() || q->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum pedido foi selecionado!"), Aviso(), 1);
        return;
    }
    try {
        ImportaCabecalho();
        if (!ImportaItens())
            return;
        ImportaParcelas();
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        return;
    }
    // The purchase is the register's now.
    m_cabecalhoInserido = false;
    // accept leads to done, which closes the search. The three steps read the chosen row of
    // qrDin_Pedido, so the search must stay open until here.
    accept();
}

// Takes the register's items, instalments and header back to a state with nothing pending, the
// dependent rows before the header. Datasets that are not open are skipped.
void TfrmImportaPedCompra::DescartaTentativaAnterior()
{
    TdmRegCompras* dm = m_registro->Dm();
    for (TZQuery* q : {dm->qr_Produto, dm->PagCompra, dm->qrDin_Compra}) {
        if (!q->Active())
            continue;
        // A row still being edited is cancelled first; CancelUpdates then drops the changes
        // already posted to the cache.
        if (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert)
            q->Cancel();
        if (q->UpdatesPending())
            q->CancelUpdates();
    }
    // ImportaItens adds one condition per linked order item to this SQL and takes an empty list as
    // the sign of the first one. Text left from an earlier attempt would mix that attempt's orders
    // into this one.
    dm->Pedido2->SQL().Clear();
    m_cabecalhoInserido = false;
    m_pedidoVinculado = false;
}

// Copies the chosen purchase's header into a new row of qrDin_Compra and shows its keys in the
// register's fields. The integration header is read and checked before the Insert, so a purchase
// that is gone stops the import with no new row created.
void TfrmImportaPedCompra::ImportaCabecalho()
{
    TdmRegCompras* dm = m_registro->Dm();
    TZQuery* c = dm->qrDin_Compra;
    TZQuery* escolhida = dmAchaPDI->qrDin_Pedido;
    // An earlier OK that stopped half-way (the dialog stayed open), or a purchase abandoned
    // with Desfaz, left its header, items and instalments pending in the register's cached
    // datasets: they go before this one is copied, or the save would write them too.
    DescartaTentativaAnterior();
    // 1.
    if (!c->Active()) {
        // A header dataset the register already has open is used as it is. Otherwise the SQL is
        // built first, because the two parameters set below belong to it.
        dm->MontaSQLCompra(true);
        c->ParamByName(N("CODFIL")).SetAsString(QString());
        c->ParamByName(N("SEQUEN")).SetAsString(QString());
        if (!dm->DDOP->Active())
            dm->DDOP->Open();
        c->Open();
    }
    for (const char* campo : {"QTDTOT", "VLRIPI", "OUTTAX", "VLRFRE", "SUBSTT", "BASSUB", "VLRBON", "VLRLIQ", "VLTXJU", "VLTXMU",
                              "VLRRET", "VLRNOT", "VLRTOT", "TOT_VLRDES"})
        if (TZField* f = c->FindField(N(campo)))
            ConfiguraCampoNumerico(f, 12, 2, false, 0);
    if (TZField* f = c->FindField(N("DESCON")))
        ConfiguraCampoNumerico(f, 12, 2, false, 1);
    // 2.
    TZQuery cab(dmAchaPDI->Conexao());
    // The header is found by four keys of the chosen grid row. Between the search and the OK the
    // purchase may have left the integration tables; the exception below then reaches btOKClick,
    // which shows its text.
    dmAchaPDI->LeCabecalho(cab, Txt(escolhida, "CODFIL"), Txt(escolhida, "NUMNOT"), Txt(escolhida, "CODFOR"),
                           Txt(escolhida, "CODSER"));
    if (cab.IsEmpty())
        throw TZelvarException(QStringLiteral("A compra escolhida não está mais na integração."));
    // 3.
    NotaImportada = PreencheEsquerda(RemoveZerosEsquerda(cab.FieldByName(N("NUMNOT")).AsString().trimmed()), QLatin1Char(' '), 9);
    // 4.
    dm->ReacaoContaAtiva = false;
    // The destructor turns ReacaoContaAtiva back on at every way out of the method, including an
    // exception in one of the copies. It therefore stays off while the row and the register's
    // fields are being filled.
    struct Religa {
        TdmRegCompras* dm;
        ~Religa() { dm->ReacaoContaAtiva = true; }
    } religa{dm};
    c->Insert();
    m_cabecalhoInserido = true;
    const auto de = [&cab](const char* campo) { return cab.FieldByName(N(campo)).Value(); };
    // These columns have the same name on both sides; the ones that differ or need another value
    // follow one by one. Copia passes over a name the register's row does not have.
    for (const char* campo : {"CODFIL", "FLGEST", "INCOJU", "INTPJU", "INTPMU", "TIPCTA", "TIPNOT", "CODSER", "CODUSU", "ATU_EM",
                              "DATCMP", "OUTTAX", "QTDTOT", "VLRLIQ", "VLRTOT", "VLRNOT", "SIGNAT", "NOTESP", "TIPPAR", "FILCTA",
                              "SUBSER", "VLTXJU", "VLTXMU", "NUMVOL", "SUBSTT", "VLRBON", "ESPDOC", "CONPGT", "OBSERV", "FILEND",
                              "OBSFAT", "VLRRET", "ATUCUS", "UFNOTA"})
        Copia(c, campo, de(campo));
    Copia(c, "FILFOR", de("FILFRN"));
    Copia(c, "CODFOR", de("CODCLIF"));
    // The normalised number is stored, not the text found in the integration. ImportaItens later
    // reads it back from this row.
    Copia(c, "NUMNOT", NotaImportada);
    // The operation date is the server's present time, not a value of the imported purchase.
    Copia(c, "DATOPE", ObtemDataHoraServidor());
    Copia(c, "TOT_VLRDES", de("DESCON"));
    Copia(c, "CODMOE", de("CODMOE_TAB"));
    Copia(c, "MOEJUR", de("MOEJUR"));
    Copia(c, "NUMEND", de("NUMEND_IMP"));
    Copia(c, "CODCFO", de("CFOP"));
    // 5.
    const int i = m_registro->EditFilial->findData(Txt(c, "FILFOR"));
    // A supplier branch missing from the list leaves the register's combo unchanged.
    if (i >= 0)
        m_registro->EditFilial->setCurrentIndex(i);
    m_registro->DBCODFOR->setText(Txt(c, "CODFOR"));
    m_registro->edNroSerie->setText(Txt(c, "CODSER"));
    m_registro->edSubserie->setText(Txt(c, "SUBSER"));
    {
        // The number is shown with the field's signals blocked, so handlers connected to its
        // changes do not run for it.
        const QSignalBlocker b(m_registro->edNroNota);
        m_registro->edNroNota->setText(Txt(c, "NUMNOT"));
    }
    // These keys come from the grid row, so the note number is kept as the integration has it,
    // without the blank filling given to the header's NUMNOT.
    m_registro->IntegracaoEscolhida = {Txt(escolhida, "CODFIL"), Txt(escolhida, "NUMNOT"), Txt(escolhida, "CODFOR"),
                                       Txt(escolhida, "CODSER")};
}

// Copies the items one by one: append, link to an order item, post, then compute the values. It
// needs the header row from ImportaCabecalho for its keys. False means an item had unusable
// values; the items before it stay pending. When the item dataset is in the middle of an edit,
// nothing is copied and true lets the import go on.
bool TfrmImportaPedCompra::ImportaItens()
{
    TdmRegCompras* dm = m_registro->Dm();
    TZQuery* q = dm->qr_Produto;
    if (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert)
        return true;
    TZQuery* c = dm->qrDin_Compra;
    TZQuery* escolhida = dmAchaPDI->qrDin_Pedido;
    // 1.
    TZQuery itens(dmAchaPDI->Conexao());
    dmAchaPDI->LeItens(itens, Txt(c, "CODFIL"), Txt(c, "NUMNOT"), Txt(c, "CODSER"), Txt(escolhida, "CODFOR"), Txt(c, "UFNOTA"));
    // 2.
    dm->MontaSQLProdutos(TipoBancoSessao);
    TZQuery* forn = dm->Fornecedor;
    // The register's supplier query is closed and opened again so that it follows the supplier of
    // the header just copied.
    forn->Close();
    forn->ParamByName(N("FILFOR")).SetValue(F(c, "FILFOR").Value());
    forn->ParamByName(N("CODFOR")).SetValue(F(c, "CODFOR").Value());
    forn->Open();
    const auto formata = [q](std::initializer_list<const char*> campos, int digitos, int decimais) {
        for (const char* campo : campos)
            if (TZField* f = q->FindField(N(campo)))
                ConfiguraCampoNumerico(f, digitos, decimais, false, 0);
    };
    formata({"QTDMOV", "QTDPED", "SALDO", "VLRMOV", "QTDCOM"}, 12, 2);
    formata({"VLRPED"}, 12, 3);
    formata({"ICMITE", "IPIITE", "REDITE", "PERDES_BRU"}, 5, 2);
    formata({"VLRICM", "BASICM", "OUTICM", "ISEICM", "VLRIPI", "VLRBRU_TOT", "VLRBRU_UNI", "VLRDES", "VLRITE_UNI", "VLRITE",
             "VLRDES_TOT"},
            14, 2);
    formata({"VALCON", "ULTVLR", "PRECOM", "VLRUNI"}, 14, 4);
    // 3.
    int contador = 1;
    TZQuery pedido(dmAchaPDI->Conexao());
    for (itens.First(); !itens.Eof(); itens.Next(), ++contador) {
        const auto de = [&itens](const char* campo) { return itens.FieldByName(N(campo)).Value(); };
        q->Append();
        Copia(q, "CODFIL", F(c, "CODFIL").Value());
        const qint64 numite = itens.FieldByName(N("NUMITE")).AsInteger();
        // A positive item number is kept; a null or zero one is replaced by the item's position.
        // The counter moves on for each row, so a second item without a number gets 2 even if the
        // first one came as 5.
        Copia(q, "NUMITE", !itens.FieldByName(N("NUMITE")).IsNull() && numite > 0 ? numite : contador);
        Copia(q, "BASICM", de("BASICM"));
        Copia(q, "CODCFO", de("CFOCOD"));
        Copia(q, "FILMAT", de("FILMAT"));
        Copia(q, "CODCOR", de("CODCOR"));
        Copia(q, "CODTAM", de("CODTAM"));
        // Product code and reference are stored without surrounding blanks, unlike the columns
        // copied by the loop below.
        Copia(q, "CODMAT", itens.FieldByName(N("CODMAT")).AsString().trimmed());
        Copia(q, "REFPRO", itens.FieldByName(N("REFGRA")).AsString().trimmed());
        for (const char* campo : {"ICMITE", "ISEICM", "OUTICM", "SITMOV", "TIPPRO", "VALCON", "VLRICM", "LANEST", "QTDCOM", "DATANT",
                                  "CUSANT", "CUSREP", "PERLUC", "PREANT", "PREATU", "VLRCAL", "CODBUS", "VLRMOV", "QTDMOV",
                                  "IPIITE", "VLRITE", "ICMTIP", "DESDOM"})
            Copia(q, campo, de(campo));
        Copia(q, "UNICOM", de("MEDCOM"));
        Copia(q, "UNIVEN", de("MEDVEN"));
        // 4.
        dmAchaPDI->LeItemPedido(pedido, FarmaciaAtiva, itens.FieldByName(N("CODBUS")).AsString(),
                                itens.FieldByName(N("CODFOR")).AsString(), itens.FieldByName(N("FILPED")).AsString(),
                                itens.FieldByName(N("CODPED")).AsString(), de("ITEPED"));
        // An item with no order found, or with a blank order number, is imported without a link
        // and its order columns are not filled.
        if (!pedido.IsEmpty() && !pedido.FieldByName(N("NUMPED")).AsString().trimmed().isEmpty()) {
            Copia(q, "QTDPED", pedido.FieldByName(N("QTDITE")).Value());
            Copia(q, "DESMOEPED", pedido.FieldByName(N("DESMOE")).Value());
            Copia(q, "CODMOEPED", pedido.FieldByName(N("CODMOE")).Value());
            Copia(q, "VLRPED", pedido.FieldByName(N("VLRITE")).Value());
            // The OLD columns hold the key of the order item: branch, order, item and position.
            Copia(q, "OLDCODFIL", pedido.FieldByName(N("CODFIL")).Value());
            Copia(q, "OLDNUMPED", pedido.FieldByName(N("NUMPED")).Value());
            Copia(q, "OLDNUMITE", pedido.FieldByName(N("NUMITE")).Value());
            // With its position the link is the one the save settles.
            Copia(q, "OLDORDITE", pedido.FieldByName(N("ORDITE")).Value());
            m_pedidoVinculado = true;
            TZStrings& sql = dm->Pedido2->SQL();
            const bool primeiro = sql.Count() == 0;
            // Builds one condition per linked item, joined by OR. With branch 01 and orders 123
            // and 124 it reads (IPE.CODFIL = '01' AND IPE.NUMPED = '123') OR (IPE.CODFIL = '01'
            // AND IPE.NUMPED = '124'). Two items of the same order repeat the condition, which
            // does not change what it selects.
            sql.Add((primeiro ? QStringLiteral("   (IPE.CODFIL = ") : QStringLiteral("OR (IPE.CODFIL = "))
                    + QuotedStr(pedido.FieldByName(N("CODFIL")).AsString()) + QStringLiteral(" AND "));
            sql.Add(QStringLiteral("    IPE.NUMPED = ") + QuotedStr(pedido.FieldByName(N("NUMPED")).AsString()) + QStringLiteral(")"));
        }
        // 5.
        q->Post();
        // Called after the Post because it reads QTDCOM and QTDMOV from the register's row, which
        // the copies above have filled.
        if (!CalculaValoresItem(itens))
            return false;
        m_registro->AplicaSituacaoICMS(q, false);
    }
    return true;
}

// Derives an item's gross, discount and unit values. Discounts are negative: with VLRITE 90 and
// VLRDES -10 the gross is 100 and PERDES_BRU -10, and 4 units bought give a gross unit value of
// 25. With VLRMOV 85.50 the total discount is -4.50, or -5 percent of 90, and 10 units moved give
// VLRUNI 8.55. VLRITE or VLRMOV below 0.01, after rounding to 4 places, shows the warning and
// returns false.
bool TfrmImportaPedCompra::CalculaValoresItem(TZQuery& origem)
{
    const double vlrite = origem.FieldByName(N("VLRITE")).AsFloat(), vlrmov = origem.FieldByName(N("VLRMOV")).AsFloat();
    // 1.
    if (ArredondaValor(vlrite, 4) < 0.01 || ArredondaValor(vlrmov, 4) < 0.01) {
        MostraMensagem(QStringLiteral("Problemas encontrados nos valores importados.\n\rFavor verificar importação do arquivo."
                                      "\n\rOu proceda manualmente."),
                       Aviso(), 1);
        return false;
    }
    // 2.
    TZQuery* q = m_registro->Dm()->qr_Produto;
    // ImportaItens has just posted the row, so it is opened again for these values and posted a
    // second time below.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    const double vlrdes = origem.FieldByName(N("VLRDES")).AsFloat();
    const double bruto = vlrite - vlrdes;
    const double qtdcom = F(q, "QTDCOM").AsFloat(), qtdmov = F(q, "QTDMOV").AsFloat();
    Copia(q, "VLRMOV", vlrmov);
    // The ICMS base copied from the integration by ImportaItens is replaced here by the movement
    // value.
    Copia(q, "BASICM", vlrmov);
    Copia(q, "VLRDES", vlrdes);
    Copia(q, "VLRBRU_TOT", bruto);
    // The gross is zero when discount and item value are equal; the percentage is then 0 instead
    // of a division by zero. The quantities below are guarded in the same way.
    Copia(q, "PERDES_BRU", bruto != 0 ? ArredondaValor(vlrdes * 100 / bruto, 2) : 0.0);
    Copia(q, "VLRBRU_UNI", qtdcom != 0 ? bruto / qtdcom : 0.0);
    const double destot = vlrmov - vlrite;
    Copia(q, "VLRDES_TOT", destot);
    // No zero test is needed, because the check at the top has already refused a VLRITE below one
    // cent.
    Copia(q, "PERDES_TOT", destot * 100 / vlrite);
    Copia(q, "VLRUNI", qtdmov != 0 ? vlrmov / qtdmov : 0.0);
    q->Post();
    return true;
}

// Replaces the register's instalments with those of the chosen purchase. It comes last because its
// search uses NotaImportada and the branch and series of the copied header, with the supplier
// taken from the grid row.
void TfrmImportaPedCompra::ImportaParcelas()
{
    TdmRegCompras* dm = m_registro->Dm();
    TZQuery* c = dm->qrDin_Compra;
    // 1.
    TZQuery parcelas(dmAchaPDI->Conexao());
    dmAchaPDI->LeParcelas(parcelas, Txt(c, "CODFIL"), Txt(c, "CODSER"), NotaImportada,
                          Txt(dmAchaPDI->qrDin_Pedido, "CODFOR"));
    // 2.
    TZQuery* pag = dm->PagCompra;
    // If the instalments are not open yet, they are opened with the keys of the new header row.
    if (!pag->Active()) {
        pag->ParamByName(N("CODFIL")).SetValue(F(c, "CODFIL").Value());
        pag->ParamByName(N("SEQUEN")).SetValue(F(c, "SEQUEN").Value());
        pag->Open();
    }
    if (TZField* f = pag->FindField(N("VLRPAR")))
        ConfiguraCampoNumerico(f, 12, 2, false, 0);
    // Rows already there are deleted first, or they would be added to the imported ones. Each pass
    // removes the first row until none is left.
    while (!pag->IsEmpty()) {
        pag->First();
        pag->Delete();
    }
    // 3.
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
        pag->Append();
        for (const char* campo : {"CODFIL", "NUMPAR", "SUBPAR", "FLGEST", "DATVEN", "DATPGT", "ATU_EM", "CODUSU", "CONPGT", "DOCPGT",
                                  "SIGNAT", "CODAUT", "CODPRO", "DATPRX", "FILDOP", "SEQDOP", "CODBCO", "DATINC", "VLRPGT", "VLRPAR",
                                  "VLRDES", "VLRDIF"})
            Copia(pag, campo, parcelas.FieldByName(N(campo)).Value());
        pag->Post();
    }
}

// F12 and F4 call the button handlers directly, so they test isEnabled themselves, as a disabled
// button would have refused the click.
void TfrmImportaPedCompra::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return;
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes to the next field, as Tab does, and does not confirm the dialog.
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// accept and reject both end here, so the search is closed whichever way the dialog finishes.
// Callers see one of two results, since anything other than Accepted becomes Rejected.
void TfrmImportaPedCompra::done(int resultado)
{
    dmAchaPDI->FechaPesquisa();
    QDialog::done(resultado == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
}
