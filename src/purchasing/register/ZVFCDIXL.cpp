/*
 * Lets the user give a lot to each unit of a purchase and checks those lots before the save goes
 * on. MostraLotes sets the mode, which decides between building the lines anew in MontaLinhas and
 * showing the ones already loaded, then runs the dialog; showEvent fits the grid to that mode. The
 * grid, the marks, the replication and the checks all work on one dataset, m_lotes, borrowed from
 * the data module. Walks over its lines go through Percurso to hold the screen still. In mode "I",
 * btOkClick accepts an open dataset only after its checks, leaving the outcome in NOVO_LOTE,
 * FILLOT and SEQLOT.
 */
#include "ZVFCDIXL.h"

#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFrmMsg.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
QString N(const char* nome) { return QString::fromLatin1(nome); }
// Use this for accented text: N would read each UTF-8 byte as one Latin-1 character, so "ã" would
// come out as two.
QString U(const char* texto) { return QString::fromUtf8(texto); }
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }
// A missing field reads as empty text here, while F returns a reference and so presumes that the
// field exists.
QString Txt(TZQuery* q, const char* campo)
{
    TZField* f = q->FindField(N(campo));
    return f ? f->AsString() : QString();
}
const QString QuebraLinha = QStringLiteral("\r\n");

// One grid column. The title is UTF-8 and must go through U; sempreLeitura keeps the column
// read-only even in mode "I", when the others can be typed in.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
    bool sempreLeitura;
};
// The order here is the order of the columns in the grid. A "~" in a title is turned into a space
// when pmReplicarLotesPopup puts the title in a menu text.
const Coluna Colunas[] = {
    {"VIRTUAL", "Sel.", 1, false},          {"NUMLOT", "Lote", 40, false},
    {"REFPRO", "Referência", 20, true},     {"DESMAT", "Descrição", 30, true},
    {"ESPMAT", "Especificação", 30, true},  {"ITEDIV", "Divisão", 20, true},
    {"ITESUB", "Subdivisão", 20, true},     {"PERABA", "Percentual~de Abatimento", 6, false},
    {"FLGPON", "Ponta~de Estoque?", 1, false}, {"DATVAL", "Data Validade", 9, false},
    {"TAMANH", "Tamanho", 20, false},       {"TONALI", "Tonalidade", 20, false},
    {"CODALT", "Código Alternativo", 20, false}, {"CODEXT", "Código Externo", 20, false},
};

// Columns whose value may be copied to other lines. NUMLOT and VIRTUAL are not listed, so the
// replicate button stays disabled while the cursor is on them.
const QStringList& ColunasReplicaveis()
{
    static const QStringList c{N("PERABA"), N("FLGPON"), N("DATVAL"), N("TAMANH"), N("TONALI"), N("CODALT"), N("CODEXT")};
    return c;
}

// Texts, booleans, floating-point, money and dates are copied; any other kind is not.
bool TipoReplicavel(int tipo)
{
    return tipo == QMetaType::QString || tipo == QMetaType::Bool || tipo == QMetaType::Double || tipo == QMetaType::Float
        || tipo == QMetaType::fromType<Currency>().id() || tipo == QMetaType::QDateTime || tipo == QMetaType::QDate;
}

// The dataset's controls off and its row kept while the lines are walked; both restored.
class Percurso {
public:
    explicit Percurso(TZQuery* q) : m_q(q), m_marca(q->GetBookmark()) { m_q->DisableControls(); }
    // Runs on every way out of the walk, early returns included. The row is restored before the
    // controls come back on, so the grid does not pass through the last line walked.
    ~Percurso()
    {
        if (m_volta)
            m_q->GotoBookmark(m_marca);
        m_q->EnableControls();
    }
    // Stays on the current line instead of going back.
    void Fica() { m_volta = false; }

private:
    TZQuery* m_q;
    TZBookmark m_marca;
    bool m_volta = true;
};

// The message window with its title; true when closed with O&K.
bool MostraJanelaMensagem(QWidget* pai, const QString& titulo, const QString& texto, bool comCancelar)
{
    std::unique_ptr<TFrmMensagem> propria;
    TFrmMensagem* m = FrmMensagem;
    if (!m) {
        propria = std::make_unique<TFrmMensagem>(pai);
        m = propria.get();
    }
    m->DefineTitulo(titulo);
    m->MostraBotoes(comCancelar);
    m->AdicionaMensagem(texto, true);
    return m->exec() == QDialog::Accepted;
}
} // namespace

// dm is read already in the initialiser list, so it must not be null, and it has to outlive the
// dialog because m_lotes is its query and is not owned here.
TfrmItemCompraxLote::TfrmItemCompraxLote(TdmRegCompras* dm, QWidget* pai)
    : QDialog(pai)
    , m_dm(dm)
    , m_lotes(dm->qrItemxLote)
{
    setObjectName(QStringLiteral("frmItemCompraxLote"));
    setWindowTitle(QStringLiteral("Item de Compra x Lote"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    pnTitulo = new QLabel(QStringLiteral("Informe os lotes individuais de cada produto"), this);
    pnTitulo->setObjectName(QStringLiteral("pnTitulo"));
    pnTitulo->setAlignment(Qt::AlignCenter);
    raiz->addWidget(pnTitulo);

    auto* meio = new QHBoxLayout;
    gdLotes = new TZGrade(this);
    gdLotes->setObjectName(QStringLiteral("gdLotes"));
    // Each line stands for one unit bought, so the user may fill lines in but not add or remove
    // them; otherwise the lines would no longer match the quantities.
    gdLotes->AllowInsert = false;
    gdLotes->AllowDelete = false;
    gdLotes->DefineColunaMarca(N("VIRTUAL"));
    gdLotes->DefineColunaMarca(N("FLGPON"));
    gdLotes->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { gdLotesCalcCellColors(campo, a); };
    // Key presses reach the focused grid before the dialog, so they are filtered to let F12
    // confirm from inside the grid too.
    gdLotes->installEventFilter(this);
    meio->addWidget(gdLotes, 1);
    tbGrid = new QWidget(this);
    tbGrid->setObjectName(QStringLiteral("tbGrid"));
    auto* barraLado = new QVBoxLayout(tbGrid);
    barraLado->setContentsMargins(0, 0, 0, 0);
    auto botao = [this, barraLado](const QString& texto, const char* nome) {
        auto* b = new QToolButton(tbGrid);
        b->setObjectName(N(nome));
        b->setText(texto);
        b->setToolTip(texto);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        barraLado->addWidget(b);
        return b;
    };
    btInverterSelecao = botao(U("Inverter a seleção"), "btInverterSelecao");
    btMarcarTodos = botao(QStringLiteral("Marcar todos"), "btMarcarTodos");
    btDesmarcarTodos = botao(QStringLiteral("Desmarcar todos"), "btDesmarcarTodos");
    btReplicar = botao(QStringLiteral("Replicar valores"), "btReplicar");
    pmReplicarLotes = new QMenu(btReplicar);
    pmReplicarLotes->setObjectName(QStringLiteral("pmReplicarLotes"));
    miReplicarTodos = pmReplicarLotes->addAction(QStringLiteral("Replicar para todos"));
    miReplicarTodos->setObjectName(QStringLiteral("miReplicarTodos"));
    miReplicarMarcados = pmReplicarLotes->addAction(QStringLiteral("Replicar para marcados"));
    miReplicarMarcados->setObjectName(QStringLiteral("miReplicarMarcados"));
    btReplicar->setMenu(pmReplicarLotes);
    // The button has two parts: a click on its face copies to all lines at once, and the arrow
    // opens the menu to choose between all and ticked lines.
    btReplicar->setPopupMode(QToolButton::MenuButtonPopup);
    barraLado->addStretch();
    meio->addWidget(tbGrid);
    raiz->addLayout(meio, 1);

    auto* barra = new QHBoxLayout;
    barra->addStretch();
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setToolTip(QStringLiteral("Cancelar. Via teclado use Esc"));
    btOk = new QPushButton(QStringLiteral("   &OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setToolTip(QStringLiteral("Confirmar. Via teclado use F12"));
    for (QPushButton* b : {btCancelar, btOk}) {
        // Inside a QDialog push buttons are auto-default, and Enter would press one of them.
        // Turned off, Enter is free to move the focus in keyPressEvent.
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    raiz->addLayout(barra);
    resize(900, 420);

    gdLotes->SetDataSet(m_lotes);
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btMarcarTodos, &QToolButton::clicked, this, [this] { MarcaLinhas(1); });
    connect(btDesmarcarTodos, &QToolButton::clicked, this, [this] { MarcaLinhas(0); });
    connect(btInverterSelecao, &QToolButton::clicked, this, [this] { MarcaLinhas(-1); });
    connect(btReplicar, &QToolButton::clicked, this, [this] { miReplicarClick(false); });
    connect(miReplicarTodos, &QAction::triggered, this, [this] { miReplicarClick(false); });
    connect(miReplicarMarcados, &QAction::triggered, this, [this] { miReplicarClick(true); });
    connect(pmReplicarLotes, &QMenu::aboutToShow, this, [this] { pmReplicarLotesPopup(); });
    // Connected after SetDataSet because a Qt view gets a new selection model when its model is
    // replaced, and a connection to the old one would no longer follow the cursor.
    connect(gdLotes->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { pmReplicarLotesPopup(); });
}

// The mode must be stored first, since Inclusao, and through it the columns, the colours and the
// OK checks, all read it. Outside mode "I", a dataset that is not open means there is nothing to
// show, and the answer is true without opening the dialog.
bool TfrmItemCompraxLote::MostraLotes(const QString& modo)
{
    m_modo = modo;
    const bool inclusao = Inclusao();
    pnTitulo->setVisible(inclusao);
    tbGrid->setVisible(inclusao);
    // This also governs the keyboard: keyPressEvent ignores Esc while the button is disabled.
    btCancelar->setEnabled(inclusao);
    if (inclusao)
        MontaLinhas();
    else if (!m_lotes->Active())
        return true;
    m_lotes->First();
    return exec() == QDialog::Accepted;
}

// One line per unit of every individual-lot item of the new purchase; what an earlier
// opening left is dropped.
void TfrmItemCompraxLote::MontaLinhas()
{
    TZQuery* c = m_dm->qrDin_Compra;
    TZQuery* itens = m_dm->qr_Produto;
    // Closed and reopened with the key of the current purchase, so lines appended by an earlier
    // opening do not mix with the new ones.
    m_lotes->Close();
    m_lotes->ParamByName(N("CODFIL")).SetValue(F(c, "CODFIL").Value());
    m_lotes->ParamByName(N("SEQUEN")).SetValue(F(c, "SEQUEN").Value());
    m_lotes->Open();
    ConfiguraCampoNumerico(&F(m_lotes, "QTDMOV"), 10, 0, false, 0);
    ConfiguraCampoNumerico(&F(m_lotes, "PERABA"), 5, 2, false, 0);
    const QVariant filfor = F(c, "FILFOR").Value(), codfor = F(c, "CODFOR").Value();
    // Keeps the caller's current item: the loop below moves through the same dataset that the
    // purchase screen uses.
    Percurso percursoItens(itens);
    m_lotes->DisableControls();
    // Turns the controls of m_lotes back on even if an append throws. Percurso is not used here
    // because there is no earlier row to return to: the lines are being created.
    struct Reabilita {
        TZQuery* q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{m_lotes};
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // Both flags must be "T"; an item that uses lots without LOTONL gets no lines here.
        if (Txt(itens, "USALOT") != QLatin1String("T") || Txt(itens, "LOTONL") != QLatin1String("T"))
            continue;
        // Rounded before the cast because the cast cuts the decimals off: a stored 2.99999999
        // becomes 3 and gives three lines instead of two. A quantity of 2.5 gives two lines, and
        // one below 1 gives none.
        const qint64 unidades = static_cast<qint64>(ArredondaValor(F(itens, "QTDMOV").AsFloat(), 4));
        for (qint64 n = 0; n < unidades; ++n) {
            m_lotes->Append();
            // FILMAT, CODMAT, CODCOR, CODTAM, FILFOR and CODFOR are the key parts that
            // LoteCadastrado later looks up along with NUMLOT, so each line must carry them.
            // NUMLOT is left out for the user to type. Each line holds one unit, hence QTDMOV 1.
            const QList<QPair<const char*, QVariant>> valores{
                {"CODFIL", FilialAtual},
                {"ITEICO", F(itens, "NUMITE").Value()},
                {"FILMAT", F(itens, "FILMAT").Value()},
                {"CODMAT", F(itens, "CODMAT").Value()},
                {"CODCOR", F(itens, "CODCOR").Value()},
                {"CODTAM", F(itens, "CODTAM").Value()},
                {"FILFOR", filfor},
                {"CODFOR", codfor},
                {"DESMAT", F(itens, "DESMAT").Value()},
                {"ESPMAT", F(itens, "ESPMAT").Value()},
                {"ITEDIV", F(itens, "NOMITDIV").Value()},
                {"ITESUB", F(itens, "NOMITSUB").Value()},
                {"REFPRO", F(itens, "REFPRO").Value()},
                {"VIRTUAL", N("F")},
                {"FLGPON", N("F")},
                {"NOVO_LOTE", N("T")},
                {"QTDMOV", 1},
            };
            for (const auto& [campo, valor] : valores)
                TdmRegCompras::DefineForcado(*m_lotes, N(campo), valor);
            m_lotes->Post();
        }
    }
}

// Describes each column as field, width, title and read-only flag separated by tabs; "REFPRO", for
// instance, gives width 20 and "T" in any mode, while "NUMLOT" gives width 40 and "F" only in mode
// "I".
void TfrmItemCompraxLote::ConfiguraColunas()
{
    const bool inclusao = Inclusao();
    QStringList selecao;
    for (const Coluna& c : Colunas) {
        const bool leitura = c.sempreLeitura || !inclusao;
        selecao << QStringLiteral("%1\t%2\t%3\t%4")
                       .arg(AjustaNomeBanco(N(c.campo)))
                       .arg(c.largura)
                       .arg(U(c.titulo))
                       .arg(leitura ? QLatin1Char('T') : QLatin1Char('F'));
    }
    gdLotes->SetSelected(selecao);
    gdLotes->AtualizaColunas();
}

// Follows the same read-only rule as ConfiguraColunas, so that the grey background matches the
// cells that refuse typing. If one rule changes, change the other.
void TfrmItemCompraxLote::gdLotesCalcCellColors(const QString& campo, TZAparenciaCelula& a)
{
    bool leitura = !Inclusao();
    for (const Coluna& c : Colunas)
        if (campo.compare(N(c.campo), Qt::CaseInsensitive) == 0 && c.sempreLeitura)
            leitura = true;
    a.fundo = QApplication::palette().color(leitura ? QPalette::Button : QPalette::Base);
    a.texto = Qt::black;
}

void TfrmItemCompraxLote::showEvent(QShowEvent* e)
{
    // Done at each showing and not in the constructor because the mode can differ from one opening
    // to the next.
    ConfiguraColunas();
    if (m_lotes->Active()) {
        // MontaLinhas sets these formats only for a new purchase; the lines of a stored one get
        // them here.
        ConfiguraCampoNumerico(&F(m_lotes, "QTDMOV"), 10, 0, false, 0);
        ConfiguraCampoNumerico(&F(m_lotes, "PERABA"), 5, 2, false, 0);
    }
    QDialog::showEvent(e);
    pmReplicarLotesPopup();
    gdLotes->setFocus();
}

// ---- OK

bool TfrmItemCompraxLote::LoteCadastrado(TZQuery* l, QString& filial, QString& sequencia)
{
    TZQuery q(m_dm->ConexaoCentral());
    q.SQL().Assign({N("SELECT CODFIL, SEQUEN FROM ZV_LOT"),
                    N(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"),
                    N("   AND FILFOR = :FILFOR AND CODFOR = :CODFOR AND NUMLOT = :NUMLOT")});
    for (const char* campo : {"FILMAT", "CODMAT", "FILFOR", "CODFOR", "NUMLOT"})
        q.ParamByName(N(campo)).SetValue(Txt(l, campo));
    q.ParamByName(N("CODCOR")).SetValue(F(l, "CODCOR").AsInteger());
    q.ParamByName(N("CODTAM")).SetValue(F(l, "CODTAM").AsInteger());
    q.Open();
    if (q.IsEmpty())
        return false;
    filial = q.FieldByName(N("CODFIL")).AsString();
    sequencia = q.FieldByName(N("SEQUEN")).AsString();
    return true;
}

bool TfrmItemCompraxLote::CodigoExternoCadastrado(const QString& codigo)
{
    if (codigo.isEmpty())
        return false;
    TZQuery q(m_dm->ConexaoCentral());
    q.SQL().Add(N("SELECT COUNT(*) AS C FROM ZV_LOT WHERE CODEXT = :CODEXT"));
    q.ParamByName(N("CODEXT")).SetValue(codigo);
    q.Open();
    return q.FieldByName(N("C")).AsInteger() > 0;
}

// Links with another SITMOV, or with FILDEV filled in, do not count. A lot that has only such
// links is treated as free, and btOkClick offers to link it to this purchase.
bool TfrmItemCompraxLote::LoteVinculadoCompra(const QString& filial, const QString& sequencia)
{
    TZQuery q(m_dm->ConexaoCentral());
    q.SQL().Assign({N("SELECT COUNT(*) AS C FROM ZV_ICOXLOT IXL"),
                    N(" WHERE IXL.FILLOT = :FILLOT AND IXL.SEQLOT = :SEQLOT AND IXL.SITMOV = 'N' AND IXL.FILDEV IS NULL")});
    q.ParamByName(N("FILLOT")).SetValue(filial);
    q.ParamByName(N("SEQLOT")).SetValue(sequencia);
    q.Open();
    return q.FieldByName(N("C")).AsInteger() > 0;
}

// Walks all lines once, gathering the problems in lists so that the user sees them together; only
// a missing lot number stops the walk at once. Lots already linked, repeated lots and registered
// or repeated external codes block the OK, while existing lots without a purchase only ask for
// confirmation.
void TfrmItemCompraxLote::btOkClick()
{
    if (!Inclusao()) {
        accept();
        return;
    }
    TZQuery* l = m_lotes;
    if (!l->Active()) {
        accept();
        return;
    }
    // Settles the line still being edited, so that the checks see what was typed last.
    l->CheckBrowseMode();
    QSet<QString> chavesVistas, chavesVerificadas, codigosVistos, codigosVerificados;
    // The first four lists hold errors; aVincular holds the lots that need the user's agreement.
    QString vinculados, repetidos, codigosCadastrados, codigosRepetidos, aVincular;
    {
        // The inner block ends this walk before the summary windows open, so by then the grid is
        // live again and on the user's line.
        Percurso percurso(l);
        for (l->First(); !l->Eof(); l->Next()) {
            // A line is a new lot until it is found registered (a lot found at an earlier OK
            // and retyped since is a new one again).
            if (Txt(l, "NOVO_LOTE") != QLatin1String("T") || !F(l, "FILLOT").IsNull() || !F(l, "SEQLOT").IsNull()) {
                l->Edit();
                TdmRegCompras::DefineForcado(*l, N("NOVO_LOTE"), N("T"));
                TdmRegCompras::DefineForcado(*l, N("FILLOT"), QVariant());
                TdmRegCompras::DefineForcado(*l, N("SEQLOT"), QVariant());
                l->Post();
            }
            // 1.
            const QString numlot = Txt(l, "NUMLOT");
            if (numlot.trimmed().isEmpty()) {
                // Leaves the cursor on the line that lacks its lot, where the user has to type.
                percurso.Fica();
                MostraMensagem(U("Existem lotes não informados. Verifique!"), QStringLiteral("Erro"), 0);
                gdLotes->setFocus();
                return;
            }
            const QString espmat = Txt(l, "ESPMAT");
            const QString linhaLote = QStringLiteral("- Produto: [") + Txt(l, "REFPRO") + QStringLiteral(" - ") + Txt(l, "DESMAT")
                + (espmat.isEmpty() ? QString() : QStringLiteral(" ") + espmat) + QStringLiteral("] - Lote: ") + numlot
                + QuebraLinha;
            // 2. (The parts are kept apart so that two different keys never read alike.)
            const QString chave = QStringList{Txt(l, "FILMAT"), Txt(l, "CODMAT"), Txt(l, "CODCOR"), Txt(l, "CODTAM"),
                                              Txt(l, "FILFOR"), Txt(l, "CODFOR"), numlot}
                                      .join(QLatin1Char('\x1f'));
            QString filial, sequencia;
            // A key is remembered only once it is found registered, so such a lot is listed a
            // single time. A second line with the same key skips the query and is caught as a
            // repeat in step 3.
            if (!chavesVerificadas.contains(chave) && LoteCadastrado(l, filial, sequencia)) {
                if (LoteVinculadoCompra(filial, sequencia)) {
                    vinculados += linhaLote;
                } else {
                    // Ties the line to the existing lot by its key. This is written before the
                    // user confirms; if the confirmation is refused, the next OK resets the line
                    // at the top of the loop.
                    l->Edit();
                    TdmRegCompras::DefineForcado(*l, N("NOVO_LOTE"), N("F"));
                    TdmRegCompras::DefineForcado(*l, N("FILLOT"), filial);
                    TdmRegCompras::DefineForcado(*l, N("SEQLOT"), sequencia);
                    l->Post();
                    aVincular += linhaLote;
                }
                chavesVerificadas.insert(chave);
            }
            // 3.
            if (chavesVistas.contains(chave))
                repetidos += linhaLote;
            // 4.
            const QString codigo = Txt(l, "CODEXT");
            const QString linhaCodigo = QStringLiteral("- ") + codigo + QuebraLinha;
            if (!codigosVerificados.contains(codigo) && CodigoExternoCadastrado(codigo)) {
                codigosCadastrados += linhaCodigo;
                codigosVerificados.insert(codigo);
            }
            if (!codigo.isEmpty() && codigosVistos.contains(codigo))
                codigosRepetidos += linhaCodigo;
            // 5.
            chavesVistas.insert(chave);
            codigosVistos.insert(codigo);
        }
    }
    QString erro;
    // Adds a section only when its list has entries, with an empty line between sections.
    const auto junta = [&erro](const char* titulo, const QString& lista) {
        if (lista.isEmpty())
            return;
        if (!erro.isEmpty())
            erro += QuebraLinha;
        erro += U(titulo) + QuebraLinha + lista;
    };
    junta("Os lotes a seguir já estão cadastrados no sistema e vinculados à uma compra: ", vinculados);
    junta("Os lotes a seguir foram informados de forma repetida: ", repetidos);
    junta("Os códigos externos a seguir já estão cadastrados no sistema: ", codigosCadastrados);
    junta("Os códigos externos a seguir foram informados de forma repetida: ", codigosRepetidos);
    if (!erro.isEmpty()) {
        MostraJanelaMensagem(this, QStringLiteral("Aviso"), erro, false);
        return;
    }
    // Reached only without errors. Cancelling leaves the dialog open with the typed values kept.
    if (!aVincular.isEmpty()
        && !MostraJanelaMensagem(this, U("Confirmação"),
                                 U("Os lotes a seguir já estão cadastrados no sistema e não possuem nenhuma compra vinculada: ")
                                     + QuebraLinha + aVincular + QuebraLinha + U("Confirmar o vínculo dos lotes com essa compra?"),
                                 true))
        return;
    accept();
}

// ---- marks and replication

void TfrmItemCompraxLote::MarcaLinhas(int como)
{
    TZQuery* l = m_lotes;
    if (!l->Active() || l->IsEmpty())
        return;
    l->CheckBrowseMode();
    {
        Percurso percurso(l);
        for (l->First(); !l->Eof(); l->Next()) {
            const bool marcado = Txt(l, "VIRTUAL") == QLatin1String("T");
            const bool marca = como < 0 ? !marcado : como > 0;
            l->Edit();
            TdmRegCompras::DefineForcado(*l, N("VIRTUAL"), marca ? N("T") : N("F"));
            l->Post();
        }
    }
    gdLotes->viewport()->update();
}

void TfrmItemCompraxLote::pmReplicarLotesPopup()
{
    const QString campo = gdLotes->CampoSelecionado();
    bool habilita = false;
    for (const QString& c : ColunasReplicaveis())
        habilita = habilita || campo.compare(c, Qt::CaseInsensitive) == 0;
    btReplicar->setEnabled(habilita);
    miReplicarTodos->setEnabled(habilita);
    miReplicarMarcados->setEnabled(habilita);
    if (!habilita)
        return;
    QString titulo;
    for (const TZColunaGrade& c : gdLotes->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            titulo = c.titulo;
    titulo.replace(QLatin1Char('~'), QLatin1Char(' '));
    miReplicarTodos->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para todos"));
    miReplicarMarcados->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para marcados"));
}

// Copies the current cell down its column. The column is not checked against ColunasReplicaveis
// here; that is left to the disabled button and menu entries.
void TfrmItemCompraxLote::miReplicarClick(bool somenteMarcados)
{
    TZQuery* l = m_lotes;
    if (!l->Active() || l->IsEmpty())
        return;
    l->CheckBrowseMode();
    const QString campo = gdLotes->CampoSelecionado();
    TZField* f = l->FindField(campo);
    if (!f)
        return;
    if (!TipoReplicavel(f->DataType())) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado"), QStringLiteral("Aviso"), 1);
        return;
    }
    // Either the field or its grid column can forbid the change, and in that case no line is
    // touched.
    bool leitura = f->ReadOnly;
    for (const TZColunaGrade& c : gdLotes->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            leitura = leitura || c.somenteLeitura;
    if (!leitura) {
        // Copied out before the walk: f belongs to the dataset and would give the value of
        // whichever line the loop is on.
        const QVariant valor = f->Value();
        Percurso percurso(l);
        for (l->First(); !l->Eof(); l->Next()) {
            if (somenteMarcados && Txt(l, "VIRTUAL") != QLatin1String("T"))
                continue;
            l->Edit();
            l->FieldByName(campo).SetValue(valor);
            l->Post();
        }
    }
    gdLotes->viewport()->update();
    if (gdLotes->isVisible() && gdLotes->isEnabled())
        gdLotes->setFocus();
}

// ---- keys

bool TfrmItemCompraxLote::Tecla(int tecla)
{
    if (tecla == Qt::Key_F12 && btOk->isEnabled()) {
        btOk->click();
        return true;
    }
    return false;
}

void TfrmItemCompraxLote::keyPressEvent(QKeyEvent* e)
{
    if (Tecla(e->key()))
        return;
    // Handled here in full, since QDialog would close on Esc even while Cancelar is disabled.
    if (e->key() == Qt::Key_Escape) {
        if (btCancelar->isEnabled())
            btCancelar->click();
        return;
    }
    // Outside the grid, Enter goes to the next control as Tab does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !gdLotes->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmItemCompraxLote::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == gdLotes && evento->type() == QEvent::KeyPress && Tecla(static_cast<QKeyEvent*>(evento)->key()))
        return true;
    return QDialog::eventFilter(objeto, evento);
}
