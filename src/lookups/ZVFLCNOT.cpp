/*
 * Finds one issued invoice or one loose title and hands its key back through the caller's
 * reference arguments. Both entry methods first let the data module count the matches: exactly one
 * is answered at once, and otherwise the modal dialog may open, with m_selecao carrying the
 * caller's key in and the chosen row out. Within the dialog, FormShow refills the lists and may
 * start a search; a search passes VerificaFiltros, which stores m_filtro, before MontaSql hands
 * that to the data module. The window is either idle, with filters open, or showing a result, with
 * the grid open, and DefineEstadoResultado switches between the two.
 */
#include "ZVFLCNOT.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaControles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

TfrmLocalizaNF* frmLocalizaNF = nullptr;

// Creates the shared window on the first call and returns the same one afterwards. The destructor
// clears the pointer, so a call after the window is destroyed makes a new one.
TfrmLocalizaNF* CriaFrmLocalizaNF()
{
    if (!frmLocalizaNF)
        frmLocalizaNF = new TfrmLocalizaNF(nullptr, CriaDmLocalizaNF());
    return frmLocalizaNF;
}

// The lambda ignores the parent it receives, so the window is created without one and goes through
// the same shared pointer as later calls.
static TRegistraCriacaoInicial s_registro(300, "frmLocalizaNF", [](QObject*) -> QObject* { return CriaFrmLocalizaNF(); });

namespace {
const QString TituloNotas = QStringLiteral("Busca de Notas Fiscais Emitidas");
const QString TituloAvulsos = QStringLiteral("Busca de Títulos Avulsos");

// Gives the data behind the current item, not its text. With nothing chosen it gives an empty
// string, which callers test with Preenchido.
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }

void EscolheCodigo(QComboBox* c, const QString& codigo)
{
    // Index -1 means no choice. findData also returns -1 for a code that is not in the list, so an
    // unknown code clears the combo just as a blank one does.
    c->setCurrentIndex(codigo.trimmed().isEmpty() ? -1 : c->findData(codigo));
}

void Aviso(const QString& texto) { MostraMensagem(texto, QStringLiteral("Aviso"), 1); }

// A value typed the Brazilian way ("1.234,50" or "100"); false when it is not a number.
bool LeValor(const QString& texto, QString& comPonto)
{
    QString t = texto.trimmed();
    // The thousands points must go before the comma becomes the decimal point: "1.234,50" turns
    // into "1234,50" and then "1234.50". In the opposite order the new decimal point would be
    // removed too, giving 123450. A typed point therefore never counts as a decimal mark: "10.5"
    // reads as 105.
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The output is written only on success, always with two decimals ("100" gives "100.00").
    // Blank or unreadable text leaves the caller's string as it was.
    if (ok)
        comPonto = QString::number(v, 'f', 2);
    return ok;
}

bool Inteiro(const QString& texto)
{
    // Blanks around the number are accepted, but empty text, a blank between digits or a number
    // too large for 64 bits gives false.
    bool ok = false;
    texto.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

TfrmLocalizaNF::TfrmLocalizaNF(QWidget* pai, TdmLocalizaNF* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmLocalizaNF())
{
    setObjectName(QStringLiteral("frmLocalizaNF"));
    setWindowTitle(TituloNotas);
    resize(900, 600);
    TextoVazio = QStringLiteral("Nenhum registro satisfaz a condição");
    TextoNenhumaEscolha = QStringLiteral("Nenhum item foi selecionado");
    TipoNenhumaEscolha = 1;
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("CODSER"), QStringLiteral("NUMECF"), QStringLiteral("NUMNOT")};
    btOK->setText(QStringLiteral("    O&K"));
    // The controls must exist before the calls below: DefineEstadoResultado uses btCancelar, which
    // MontaTela creates.
    MontaTela();
    Grade()->setObjectName(QStringLiteral("gd_NF"));
    DefineConsulta(dm->qr_DinLocalizaNF);
    LimpaSelecao();
    DefineColunas(true);
    DefineEstadoResultado(false);
}

TfrmLocalizaNF::~TfrmLocalizaNF()
{
    // Only the shared window clears the pointer; another instance may be destroyed while the
    // shared one lives on. Without this, CriaFrmLocalizaNF would return a window that no longer
    // exists.
    if (frmLocalizaNF == this)
        frmLocalizaNF = nullptr;
}

// ------------------------------------------------------------------ screen

QGroupBox* TfrmLocalizaNF::Grupo(const QString& titulo, QCheckBox* caixa, int tag, const QList<QWidget*>& controles)
{
    auto* g = new QGroupBox(titulo, pnFiltros);
    auto* l = new QGridLayout(g);
    l->setContentsMargins(4, 2, 4, 2);
    // The check box, if given, takes the whole first row, and the controls then fill two columns
    // from left to right. For the document group that puts cb_FilDoc and ed_SerDoc in row 1, and
    // ed_EcfDoc and ed_NumDoc in row 2.
    int linha = 0;
    if (caixa) {
        caixa->setParent(g);
        l->addWidget(caixa, linha++, 0, 1, 2);
    }
    int coluna = 0;
    for (QWidget* w : controles) {
        w->setParent(g);
        // The tag ties the control to its check box in AjustaGrupos, so the number given here must
        // match the one in that table. The box itself gets no tag, since it has to stay usable
        // while its fields are locked.
        w->setProperty("Tag", tag);
        l->addWidget(w, linha, coluna);
        if (++coluna == 2) {
            coluna = 0;
            ++linha;
        }
    }
    return g;
}

// Creates the controls first, then places them in their groups, which become their parents.
// AjustaGrupos comes last because it reads eleven of the check boxes and finds each one's fields
// through its parent group.
void TfrmLocalizaNF::MontaTela()
{
    auto caixa = [this](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QString::fromLatin1(nome));
        connect(c, &QCheckBox::toggled, this, [this] { AjustaGrupos(); });
        // toggled also fires when code changes the box, as PreencheDocumento and LimpaFiltros do.
        // A user's click normally fires both signals; the second run just computes the same state
        // again.
        connect(c, &QCheckBox::clicked, this, [this] { AjustaGrupos(); });
        return c;
    };
    auto edit = [this](const char* nome, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        // Zero means that no limit is set, as for the customer's name, which is filled from the
        // database and not typed.
        if (tamanho > 0)
            e->setMaxLength(tamanho);
        return e;
    };
    auto combo = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };

    ch_Periodo = caixa("ch_Periodo", QStringLiteral("Período"));
    dt_PerIni = CriaData(this, QStringLiteral("dt_PerIni"));
    dt_PerFim = CriaData(this, QStringLiteral("dt_PerFim"));

    ch_Documento = caixa("ch_Documento", QStringLiteral("Documento"));
    cb_FilDoc = combo("cb_FilDoc");
    ed_SerDoc = edit("ed_SerDoc", 2);
    // textEdited fires for the user's typing but not for setText, so the handler does not call
    // itself. setText moves the cursor to the end, hence the saved position, which lets the user
    // type in the middle of the text.
    connect(ed_SerDoc, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = ed_SerDoc->cursorPosition();
            ed_SerDoc->setText(t.toUpper());
            ed_SerDoc->setCursorPosition(pos);
        }
    });
    ed_EcfDoc = edit("ed_EcfDoc", 3);
    // Blanks are allowed because the padding below puts them in. If only digits were accepted, a
    // padded "  7" would fail the validator and the edit would no longer emit editingFinished.
    ed_EcfDoc->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,3}")), ed_EcfDoc));
    // Pads to the full width of three once the user leaves the field: "7" becomes "  7". Trimming
    // first keeps a second pass from adding more blanks, and an empty field stays empty.
    connect(ed_EcfDoc, &QLineEdit::editingFinished, this, [this] {
        if (Preenchido(ed_EcfDoc->text()))
            ed_EcfDoc->setText(PreencheEsquerda(ed_EcfDoc->text().trimmed(), QLatin1Char(' '), 3));
    });
    ed_NumDoc = edit("ed_NumDoc", 6);
    ed_NumDoc->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,6}")), ed_NumDoc));
    // Same padding with a width of six: "1234" becomes "  1234".
    connect(ed_NumDoc, &QLineEdit::editingFinished, this, [this] {
        if (Preenchido(ed_NumDoc->text()))
            ed_NumDoc->setText(PreencheEsquerda(ed_NumDoc->text().trimmed(), QLatin1Char(' '), 6));
    });

    ch_TipoEmissao = caixa("ch_TipoEmissao", QStringLiteral("Tipo de Emissão"));
    cb_TipoEmissao = combo("cb_TipoEmissao");
    // The order of the items matters: Filtro passes the index itself as the emission type, 0 for
    // internal and 1 for external.
    cb_TipoEmissao->addItems({QStringLiteral("Interna (Emissão pelo Sistema)"), QStringLiteral("Externa (Importação do XML)")});
    cb_TipoEmissao->setCurrentIndex(-1);

    ch_Natureza = caixa("ch_Natureza", QStringLiteral("Natureza"));
    cb_Nature = combo("cb_Nature");

    ch_Cliente = caixa("ch_Cliente", QStringLiteral("Código"));
    cb_FilCli = combo("cb_FilCli");
    cd_CodCli = edit("cd_CodCli", 6);
    btBuscaCli = new QToolButton(this);
    btBuscaCli->setObjectName(QStringLiteral("btBuscaCli"));
    btBuscaCli->setText(QStringLiteral("..."));
    ed_NomCli = edit("ed_NomCli", 0);
    ed_NomCli->setReadOnly(true);
    // The name is only displayed, so it is also kept out of the tab order.
    ed_NomCli->setFocusPolicy(Qt::NoFocus);
    connect(cd_CodCli, &QLineEdit::editingFinished, this, [this] { SaiCodigoCliente(); });
    connect(btBuscaCli, &QToolButton::clicked, this, [this] { BuscaCliente(); });

    ch_Vendedor = caixa("ch_Vendedor", QStringLiteral("Vendedor"));
    cb_ApeVen = combo("cb_ApeVen");

    ch_Valor = caixa("ch_Valor", QStringLiteral("Valor"));
    ed_ValIni = edit("ed_ValIni", 16);
    ed_ValFim = edit("ed_ValFim", 16);

    ch_CodAvulsoIniCom = caixa("ch_CodAvulsoIniCom", QStringLiteral("Inicia com"));
    ch_CodAvulsoContem = caixa("ch_CodAvulsoContem", QStringLiteral("Contém"));
    ed_CODAVUIniCom = edit("ed_CODAVUIniCom", 20);
    ed_CODAVUContem = edit("ed_CODAVUContem", 20);
    ck_FiltraSerieSat = caixa("ck_FiltraSerieSat", QStringLiteral("Série SAT"));
    ck_FiltraNumeroCFeSat = caixa("ck_FiltraNumeroCFeSat", QStringLiteral("Núm. CF-e"));
    ed_FiltraSerieSat = edit("ed_FiltraSerieSat", 9);
    ed_FiltraNumeroCFeSat = edit("ed_FiltraNumeroCFeSat", 9);
    // This box has no field of its own and so no tag; it is missing from the table in AjustaGrupos
    // for that reason, yet it counts as a filter by itself.
    ch_CartaCorrecao = caixa("ch_CartaCorrecao", QStringLiteral("Com carta de correção eletrônica"));
    cb_Ordem = combo("cb_Ordem");
    // Filtro turns index 1 into order 1 and any other index into 0, so a new item would need a
    // change there too.
    cb_Ordem->addItems({QStringLiteral("Data da Venda"), QStringLiteral("Documento")});
    cb_Ordem->setCurrentIndex(0);

    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->setSpacing(2);
    pnFiltros->setFixedWidth(300);
    lp->addWidget(Grupo(QStringLiteral("Período"), ch_Periodo, 1, {dt_PerIni, dt_PerFim}));
    lp->addWidget(Grupo(QStringLiteral("Documento"), ch_Documento, 2, {cb_FilDoc, ed_SerDoc, ed_EcfDoc, ed_NumDoc}));
    lp->addWidget(Grupo(QStringLiteral("Tipo de Emissão"), ch_TipoEmissao, 3, {cb_TipoEmissao}));
    lp->addWidget(Grupo(QStringLiteral("Natureza "), ch_Natureza, 4, {cb_Nature}));
    QGroupBox* gCli = Grupo(QStringLiteral("Parceiro"), ch_Cliente, 5, {cb_FilCli, cd_CodCli, btBuscaCli});
    ed_NomCli->setParent(gCli);
    // Row 3 is the first free one: the box is in row 0, cb_FilCli and cd_CodCli in row 1,
    // btBuscaCli in row 2. The name is added here and not through Grupo so that it spans both
    // columns and gets no tag.
    static_cast<QGridLayout*>(gCli->layout())->addWidget(ed_NomCli, 3, 0, 1, 2);
    lp->addWidget(gCli);
    lp->addWidget(Grupo(QStringLiteral("Vendedor"), ch_Vendedor, 6, {cb_ApeVen}));
    lp->addWidget(Grupo(QStringLiteral("Valor"), ch_Valor, 7, {ed_ValIni, ed_ValFim}));

    auto* gAvu = new QGroupBox(QStringLiteral("Título Avulso"), pnFiltros);
    auto* la = new QGridLayout(gAvu);
    la->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{ch_CodAvulsoIniCom, ch_CodAvulsoContem, ed_CODAVUIniCom, ed_CODAVUContem})
        w->setParent(gAvu);
    // Two check boxes share this group, each with its own field, so each field needs a separate
    // tag; Grupo gives one tag to all its controls. The SAT group below is built by hand for the
    // same reason.
    ed_CODAVUIniCom->setProperty("Tag", 8);
    ed_CODAVUContem->setProperty("Tag", 9);
    la->addWidget(ch_CodAvulsoIniCom, 0, 0);
    la->addWidget(ed_CODAVUIniCom, 0, 1);
    la->addWidget(ch_CodAvulsoContem, 1, 0);
    la->addWidget(ed_CODAVUContem, 1, 1);
    lp->addWidget(gAvu);

    auto* gSat = new QGroupBox(QStringLiteral("SAT"), pnFiltros);
    auto* ls = new QGridLayout(gSat);
    ls->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{ck_FiltraSerieSat, ck_FiltraNumeroCFeSat, ed_FiltraSerieSat,
                                                      ed_FiltraNumeroCFeSat})
        w->setParent(gSat);
    ed_FiltraSerieSat->setProperty("Tag", 10);
    ed_FiltraNumeroCFeSat->setProperty("Tag", 11);
    ls->addWidget(ck_FiltraSerieSat, 0, 0);
    ls->addWidget(ed_FiltraSerieSat, 0, 1);
    ls->addWidget(ck_FiltraNumeroCFeSat, 1, 0);
    ls->addWidget(ed_FiltraNumeroCFeSat, 1, 1);
    lp->addWidget(gSat);

    auto* gOrd = new QGroupBox(QStringLiteral("Ordenação"), pnFiltros);
    auto* lo = new QVBoxLayout(gOrd);
    lo->setContentsMargins(4, 2, 4, 2);
    ch_CartaCorrecao->setParent(gOrd);
    cb_Ordem->setParent(gOrd);
    lo->addWidget(ch_CartaCorrecao);
    lo->addWidget(cb_Ordem);
    lp->addWidget(gOrd);
    lp->addStretch();

    btCancelar = new QToolButton(this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setText(QStringLiteral("&Cancelar"));
    btCancelar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btCancelar->setAutoRaise(true);
    BarraBotoes->insertWidget(1, btCancelar);
    connect(btCancelar, &QToolButton::clicked, this, [this] { btCancelarClick(); });

    AjustaGrupos();
}

// Recomputes from the boxes alone which filter fields are open, so it can be called at any time
// and repeatedly. A field opens only if its box is both checked and enabled: a checked box that is
// disabled while a result is shown keeps its fields locked.
void TfrmLocalizaNF::AjustaGrupos()
{
    const struct {
        QCheckBox* caixa;
        int tag;
    } grupos[] = {{ch_Periodo, 1},        {ch_Documento, 2},       {ch_TipoEmissao, 3},   {ch_Natureza, 4},
                  {ch_Cliente, 5},        {ch_Vendedor, 6},        {ch_Valor, 7},         {ch_CodAvulsoIniCom, 8},
                  {ch_CodAvulsoContem, 9}, {ck_FiltraSerieSat, 10}, {ck_FiltraNumeroCFeSat, 11}};
    for (const auto& g : grupos)
        HabilitaControlesTag(g.caixa->parentWidget(), g.tag, g.caixa->isChecked() && g.caixa->isEnabled());
}

void TfrmLocalizaNF::DefineColunas(bool notas)
{
    m_colunasNotas = notas;
    const QString doc = notas ? QStringLiteral("Nota Fiscal") : QStringLiteral("Documento");
    // Each column is one tab-separated string: field, width, title, T and the heading that groups
    // it. For invoices, CODSER gives "CODSER", "2", "Série", "T" and "Nota Fiscal" in that order;
    // for loose titles the last part is "Documento".
    auto col = [&doc](const char* campo, int largura, const QString& titulo) {
        return QStringLiteral("%1\t%2\t%3\tT\t%4").arg(QString::fromLatin1(campo)).arg(largura).arg(titulo, doc);
    };
    auto grupo = [](const char* campo, int largura, const QString& titulo, const QString& g) {
        return QStringLiteral("%1\t%2\t%3\tT\t%4").arg(QString::fromLatin1(campo)).arg(largura).arg(titulo, g);
    };
    QStringList l;
    l << (notas ? QStringLiteral("FLGEST\t3\t\tT") : QStringLiteral("FLGEST\t2\t \tT\tDocumento"));
    l << col("CODFIL", 3, QStringLiteral("Filial")) << col("NUMECF", 3, QStringLiteral("ECF"))
      << col("CODSER", 2, QStringLiteral("Série")) << col("NUMNOT", 6, QStringLiteral("Número"))
      << col("CNT_RO", 3, QStringLiteral("CRO")) << col("DATHOR", 18, QStringLiteral("Data da Venda"))
      << col("NATURE", 20, QStringLiteral("Natureza")) << col("VLRLIQ", 10, QStringLiteral("Valor Líquido"))
      << col("VLRNOT", 10, QStringLiteral("Valor Total"));
    // CODAVU is shown only for loose titles, while FILCLI and APEUSU below are shown only for
    // invoices.
    if (!notas)
        l << col("CODAVU", 20, QStringLiteral("Cód. Avulso"));
    const QString cli = QStringLiteral("Cliente"), ven = QStringLiteral("Vendedor");
    if (notas)
        l << grupo("FILCLI", 10, QStringLiteral("Filial"), cli);
    l << grupo("CODCLI", 10, QStringLiteral("Código"), cli) << grupo("NOMCLI", 10, QStringLiteral("Nome"), cli);
    l << grupo("FILVEN", 10, QStringLiteral("Filial"), ven) << grupo("CODVEN", 10, QStringLiteral("Código"), ven);
    if (notas)
        l << grupo("APEUSU", 10, QStringLiteral("Apelido"), ven);
    Grade()->SetSelected(l);
    Grade()->DefineColunaFigura(QStringLiteral("FLGEST"), [](const QVariant& v) {
        const QString s = v.toString();
        // Chooses the figure number from the flag's text: 50 for "Q", 9 for "C" and 24 for
        // everything else, an empty value included.
        return s == QLatin1String("Q") ? 50 : s == QLatin1String("C") ? 9 : 24;
    });
}

// Filters and grid are never open together, so the filters on screen stay the ones that produced
// the rows shown. Returning to idle opens the panel without regard to the check boxes, so
// AjustaGrupos has to run afterwards to lock the fields of unchecked ones.
void TfrmLocalizaNF::DefineEstadoResultado(bool resultado)
{
    btPesquisar->setEnabled(!resultado);
    btCancelar->setEnabled(resultado);
    btOK->setEnabled(resultado);
    Grade()->setEnabled(resultado);
    HabilitaControles(pnFiltros, !resultado);
    ColoreCamposObrigatorios(pnFiltros);
}

// ------------------------------------------------------------------ customer

void TfrmLocalizaNF::MostraNomeCliente()
{
    const QString filial = Codigo(cb_FilCli), codigo = cd_CodCli->text();
    // The customer's key needs both branch and code. With either missing, the query is closed and
    // the name cleared, so that no earlier customer's name stays beside an incomplete key.
    if (!Preenchido(filial) || !Preenchido(codigo)) {
        dm->qr_Parceiro->Close();
        ed_NomCli->clear();
        return;
    }
    dm->AbreParceiro(filial, codigo);
    ed_NomCli->setText(dm->qr_Parceiro->IsEmpty() ? QString()
                                                  : dm->qr_Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

void TfrmLocalizaNF::SaiCodigoCliente()
{
    if (!Preenchido(cd_CodCli->text()))
        return;
    QString filial = Codigo(cb_FilCli);
    // Codes are looked up padded to six places: "123" becomes "   123".
    QString codigo = PreencheEsquerda(cd_CodCli->text().trimmed(), QLatin1Char(' '), 6);
    cd_CodCli->setText(codigo);
    // Both variables go in as the starting key and come back as the partner found, so the branch
    // may change as well as the code.
    if (CriaFrmAchaPar()->LocalizaParceiro(filial, codigo)) {
        EscolheCodigo(cb_FilCli, filial);
        cd_CodCli->setText(codigo);
        MostraNomeCliente();
    }
}

void TfrmLocalizaNF::BuscaCliente()
{
    // Both start empty, so the search begins without regard to what the filter holds. The filter
    // changes only if a partner is chosen.
    QString filial, codigo;
    if (CriaFrmAchaPar()->LocalizaParceiro(filial, codigo)) {
        EscolheCodigo(cb_FilCli, filial);
        cd_CodCli->setText(codigo);
        MostraNomeCliente();
    }
}

// ------------------------------------------------------------------ selection

void TfrmLocalizaNF::LimpaSelecao() { m_selecao = TSelecao(); }

void TfrmLocalizaNF::LinhaAlterada()
{
    TZQuery* q = Consulta();
    // A closed query leaves m_selecao alone. This matters when the dialog opens: FormShow may
    // close an old result and still needs the caller's key held there.
    if (!q->Active())
        return;
    if (q->IsEmpty()) {
        LimpaSelecao();
        return;
    }
    auto campo = [q](const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); };
    m_selecao.filial = campo("CODFIL");
    m_selecao.serie = campo("CODSER");
    m_selecao.numero = campo("NUMNOT");
    // Only the fields that the current mode hands back are read: loose code and customer for a
    // title, ECF and counter for an invoice.
    if (m_tituloAvulso) {
        m_selecao.codAvu = campo("CODAVU");
        m_selecao.codCli = campo("CODCLI");
        m_selecao.filCli = campo("FILCLI");
    } else {
        m_selecao.ecf = campo("NUMECF");
        m_selecao.cnt = int(q->FieldByName(QStringLiteral("CNT_RO")).AsInteger());
    }
}

// ------------------------------------------------------------------ entries

bool TfrmLocalizaNF::LocalizaNotaFiscal(QString& filial, QString& serie, QString& ecf, QString& numero, int& cnt)
{
    m_tituloAvulso = false;
    setWindowTitle(TituloNotas);
    DefineColunas(true);
    int contador = 0;
    const int n = dm->ContaNotas(filial, serie, ecf, numero, contador);
    // With a single match the caller's key already identifies the invoice, so its four parts stay
    // untouched and only cnt is filled in.
    if (n == 1) {
        cnt = contador;
        return true;
    }
    LimpaSelecao();
    // With several matches the key is kept in m_selecao, from which FormShow fills the document
    // filter and searches at once. With none, the dialog opens for a free search.
    if (n > 1) {
        m_preFiltrado = true;
        m_selecao.filial = filial;
        m_selecao.serie = serie;
        m_selecao.ecf = ecf;
        m_selecao.numero = numero;
    } else {
        m_preFiltrado = false;
    }
    const bool ok = ExibeDialogo() == QDialog::Accepted;
    // When the dialog is cancelled, the caller's arguments keep the values they came with.
    if (ok) {
        filial = m_selecao.filial;
        serie = m_selecao.serie;
        ecf = m_selecao.ecf;
        numero = m_selecao.numero;
        cnt = m_selecao.cnt;
    }
    // Filters filled in from the caller's key are removed, so the next opening does not start with
    // them. After a free search they are kept for next time.
    if (n > 1) {
        LimpaFiltros();
        m_preFiltrado = false;
    }
    return ok;
}

bool TfrmLocalizaNF::LocalizaTituloAvulso(QString& filial, QString& serie, QString& numero, QString& codAvu,
                                          QString& codCli, QString& filCli, bool semDialogo)
{
    setWindowTitle(TituloAvulsos);
    DefineColunas(false);
    m_tituloAvulso = true;
    m_preFiltrado = false;
    QStringList primeiro;
    const int n = dm->ContaTitulos(filial, serie, codAvu, primeiro);
    bool ok = false;
    if (n == 1) {
        // The list holds branch, series, number, loose code, customer code and customer branch, in
        // this order. value() gives an empty string for a position that is missing.
        filial = primeiro.value(0);
        serie = primeiro.value(1);
        numero = primeiro.value(2);
        codAvu = primeiro.value(3);
        codCli = primeiro.value(4);
        filCli = primeiro.value(5);
        ok = true;
    } else if (n > 1 || !semDialogo) {
        // semDialogo holds the dialog back only when nothing matches, and the result is then
        // false. With several matches the dialog opens regardless, because the user has to choose.
        m_selecao = TSelecao();
        m_selecao.filial = filial;
        m_selecao.serie = serie;
        m_selecao.numero = numero;
        m_selecao.codAvu = codAvu;
        m_selecao.codCli = codCli;
        m_selecao.filCli = filCli;
        ok = ExibeDialogo() == QDialog::Accepted;
        if (ok) {
            filial = m_selecao.filial;
            serie = m_selecao.serie;
            numero = m_selecao.numero;
            codAvu = m_selecao.codAvu;
            codCli = m_selecao.codCli;
            filCli = m_selecao.filCli;
        }
        if (n > 1)
            LimpaFiltros();
    }
    // Every path ends here, so the window goes back to invoice mode whatever the outcome.
    m_tituloAvulso = false;
    setWindowTitle(TituloNotas);
    DefineColunas(true);
    return ok;
}

// ------------------------------------------------------------------ search

TFiltroNotas TfrmLocalizaNF::Filtro() const
{
    // Fields are copied even if their box is unchecked; the flag beside each value tells whether
    // it counts. codNat is left out because it needs a database lookup, which VerificaFiltros
    // does.
    TFiltroNotas f;
    f.tituloAvulso = m_tituloAvulso;
    f.periodo = ch_Periodo->isChecked();
    f.inicial = DataDe(dt_PerIni);
    f.final = DataDe(dt_PerFim);
    f.documento = ch_Documento->isChecked();
    f.filDoc = Preenchido(cb_FilDoc->currentText()) ? Codigo(cb_FilDoc) : QString();
    f.serDoc = ed_SerDoc->text();
    f.ecfDoc = ed_EcfDoc->text();
    f.numDoc = ed_NumDoc->text();
    f.tipoEmissao = ch_TipoEmissao->isChecked();
    f.emissao = cb_TipoEmissao->currentIndex();
    f.natureza = ch_Natureza->isChecked();
    f.cliente = ch_Cliente->isChecked();
    f.filCli = Codigo(cb_FilCli);
    f.codCli = cd_CodCli->text();
    f.vendedor = ch_Vendedor->isChecked();
    f.vendedorValor = Codigo(cb_ApeVen);
    f.valor = ch_Valor->isChecked();
    // The result is ignored here: unreadable text leaves the limit at its initial value, and
    // VerificaFiltros has already refused such text if the value box is checked.
    LeValor(ed_ValIni->text(), f.valIni);
    LeValor(ed_ValFim->text(), f.valFim);
    f.avulsoIniCom = ch_CodAvulsoIniCom->isChecked();
    f.avulsoIniComTexto = ed_CODAVUIniCom->text();
    f.avulsoContem = ch_CodAvulsoContem->isChecked();
    f.avulsoContemTexto = ed_CODAVUContem->text();
    f.serieSat = ck_FiltraSerieSat->isChecked();
    f.serieSatTexto = ed_FiltraSerieSat->text();
    f.numeroSat = ck_FiltraNumeroCFeSat->isChecked();
    f.numeroSatTexto = ed_FiltraNumeroCFeSat->text();
    f.cartaCorrecao = ch_CartaCorrecao->isChecked();
    f.ordem = cb_Ordem->currentIndex() == 1 ? 1 : 0;
    return f;
}

// Stops at the first check that fails, after telling the user why, and then leaves m_filtro as it
// was. The order of the checks decides which message appears when several filters are wrong.
bool TfrmLocalizaNF::VerificaFiltros()
{
    // 1. Period.
    if (ch_Periodo->isChecked()) {
        // A missing end date becomes today and is written to the field, where the user sees it.
        // This comes before the comparison, so a start date after today with no end is refused;
        // equal dates pass.
        if (!DataDe(dt_PerFim).isValid())
            DefineDataDe(dt_PerFim, QDate::currentDate());
        if (!DataDe(dt_PerIni).isValid()) {
            Aviso(QStringLiteral("Selecione a data inicial do campo período!"));
            return false;
        }
        if (DataDe(dt_PerFim) < DataDe(dt_PerIni)) {
            Aviso(QStringLiteral("Data inicial do campo período não pode ser maior que a final!"));
            return false;
        }
    }
    // 2. Seller.
    if (ch_Vendedor->isChecked() && !Preenchido(Codigo(cb_ApeVen))) {
        Aviso(QStringLiteral("Selecione um vendedor."));
        return false;
    }
    // 3. Loose code.
    const bool ini = ch_CodAvulsoIniCom->isChecked(), contem = ch_CodAvulsoContem->isChecked();
    const bool iniVazio = !Preenchido(ed_CODAVUIniCom->text()), contemVazio = !Preenchido(ed_CODAVUContem->text());
    // With both boxes checked, one filled text is enough: "12" under "Inicia com" passes with
    // "Contém" blank. With one box checked, its own text must be filled, whatever the other holds.
    if ((ini && contem && iniVazio && contemVazio) || (ini && !contem && iniVazio) || (contem && !ini && contemVazio)) {
        Aviso(QStringLiteral("Informe o código do Título Avulso!"));
        return false;
    }
    // 4. and 5. SAT.
    if (ck_FiltraSerieSat->isChecked()) {
        // Blank text is tested first because Inteiro refuses it too, and the user would otherwise
        // be told about digits instead of a missing value.
        if (!Preenchido(ed_FiltraSerieSat->text())) {
            Aviso(QStringLiteral("Informe a série do SAT."));
            return false;
        }
        if (!Inteiro(ed_FiltraSerieSat->text())) {
            Aviso(QStringLiteral("Série do SAT deve conter apenas números."));
            return false;
        }
    }
    if (ck_FiltraNumeroCFeSat->isChecked()) {
        if (!Preenchido(ed_FiltraNumeroCFeSat->text())) {
            Aviso(QStringLiteral("Informe o número do CF-e-SAT."));
            return false;
        }
        if (!Inteiro(ed_FiltraNumeroCFeSat->text())) {
            Aviso(QStringLiteral("Número do CF-e-SAT deve conter apenas números."));
            return false;
        }
    }
    // 6. Value.
    if (ch_Valor->isChecked()) {
        QString ini, fim;
        if (!LeValor(ed_ValIni->text(), ini) || !LeValor(ed_ValFim->text(), fim)) {
            Aviso(QStringLiteral("Preencha corretamente os valores!"));
            return false;
        }
        if (ini.toDouble() > fim.toDouble()) {
            Aviso(QStringLiteral("O Valor inicial não pode ser maior que o final!"));
            return false;
        }
    }
    // 7. Nature and emission type.
    if (ch_Natureza->isChecked() && cb_Nature->currentIndex() < 0) {
        Aviso(QStringLiteral("Selecione uma natureza."));
        return false;
    }
    if (ch_TipoEmissao->isChecked() && cb_TipoEmissao->currentIndex() < 0) {
        Aviso(QStringLiteral("Selecione o tipo de emissão."));
        return false;
    }
    // 8. At least one box of the form.
    bool algum = false;
    // Goes through the check boxes of the whole window at any depth, so the correction letter box
    // alone is enough. A new check box that is not a filter would count here as well.
    for (QCheckBox* c : findChildren<QCheckBox*>())
        algum = algum || c->isChecked();
    if (!algum) {
        Aviso(QStringLiteral("É necessário pelo menos um filtro para a pesquisa."));
        return false;
    }
    // 9. A document without its number reads many rows.
    if (ch_Documento->isChecked() && Preenchido(cb_FilDoc->currentText()) && Preenchido(ed_SerDoc->text())
        && Preenchido(ed_EcfDoc->text()) && !Preenchido(ed_NumDoc->text())
        && MostraMensagem(QStringLiteral("Essa pesquisa fará uma busca demorada. Deseja continuar?"), QStringLiteral("Aviso"), 3)
               != idYes)
        return false;

    // Taken after the last check, so it includes the end date filled in above and never holds
    // refused input.
    m_filtro = Filtro();
    if (m_filtro.natureza) {
        try {
            // The list of natures holds only texts, so the code is looked up by the text chosen.
            m_filtro.codNat = dm->CodigoNatureza(cb_Nature->currentText());
        } catch (const std::exception&) {
            MostraMensagem(QStringLiteral("Não foi possível obter a chave primária da tabela."), QStringLiteral("Erro"), 0);
            // A failed lookup is reported, and the search continues with an empty code.
            m_filtro.codNat.clear();
        }
    }
    return true;
}

// Uses the filter stored by the last successful VerificaFiltros, not the controls, so the checks
// have to run first.
void TfrmLocalizaNF::MontaSql() { dm->MontaPesquisa(m_filtro); }

void TfrmLocalizaNF::ConfiguraColunas() { DefineColunas(!m_tituloAvulso); }

void TfrmLocalizaNF::btPesquisarClick()
{
    // Pending edits end first (a code left, a number padded).
    if (QWidget* w = focusWidget(); w && pnFiltros->isAncestorOf(w))
        focusNextChild();
    TZQuery* q = Consulta();
    // Closed before the search so that an active query afterwards can only be this search's
    // result. If a check stops the search, the rows of an earlier one are not mistaken for new
    // ones.
    q->Close();
    TfrmAchaBase::btPesquisarClick();
    if (q->Active() && !q->IsEmpty()) {
        // Fields absent from the result are skipped, since FindField then gives null.
        for (const char* campo : {"VLRNOT", "VLRLIQ"})
            if (TZField* f = q->FindField(QString::fromLatin1(campo)))
                ConfiguraCampoNumerico(f, 12, 2, false, 2);
        // Only a result with rows locks the filters; after an empty one the user can correct them
        // straight away.
        DefineEstadoResultado(true);
        GradeAlterada();
    } else if (!q->Active() && !Grade()->isEnabled() && btPesquisar->isEnabled()) {
        // An empty result (or a check that stopped) leaves the idle state as it is.
        ColoreCamposObrigatorios(pnFiltros);
    }
}

// Goes back from the result to the filters, whose contents are kept. AjustaGrupos must come after
// DefineEstadoResultado, because it counts only boxes that are enabled.
void TfrmLocalizaNF::btCancelarClick()
{
    Consulta()->Close();
    DefineEstadoResultado(false);
    AjustaGrupos();
}

void TfrmLocalizaNF::btOKClick()
{
    // The parts are joined, so a single filled one is enough to count as a choice; blanks alone do
    // not.
    const bool escolhido = m_tituloAvulso
                               ? Preenchido(m_selecao.filial + m_selecao.serie + m_selecao.codAvu + m_selecao.numero)
                               : Preenchido(m_selecao.filial + m_selecao.serie + m_selecao.ecf + m_selecao.numero);
    // m_selecao can still hold the caller's key or a row from a search already closed, so the
    // query must be open as well.
    if (escolhido && Consulta()->Active())
        accept();
    else
        Aviso(TextoNenhumaEscolha);
}

void TfrmLocalizaNF::LimpaFiltros()
{
    // A search started from the caller's key hides the panel, so it is shown again here.
    pnFiltros->setVisible(true);
    // Comes first: it closes the result and reopens the controls before they are reset.
    btCancelarClick();
    for (QCheckBox* c : {ch_Periodo, ch_Documento, ch_Natureza, ch_Cliente, ch_Vendedor, ch_Valor})
        c->setChecked(false);
    // An invalid QDate stands for an empty field, which VerificaFiltros recognizes with isValid.
    DefineDataDe(dt_PerIni, QDate());
    DefineDataDe(dt_PerFim, QDate());
    cb_FilDoc->setCurrentIndex(-1);
    ed_SerDoc->clear();
    ed_EcfDoc->clear();
    ed_NumDoc->clear();
    cb_Nature->setCurrentIndex(-1);
    cb_FilCli->setCurrentIndex(-1);
    cd_CodCli->clear();
    ed_NomCli->clear();
    cb_ApeVen->setCurrentIndex(-1);
    ed_ValIni->clear();
    ed_ValFim->clear();
    cb_Ordem->setCurrentIndex(0);
    AjustaGrupos();
}

// ------------------------------------------------------------------ show and keys

void TfrmLocalizaNF::PreencheDocumento(bool comEcf)
{
    // Checking the box fires toggled, and AjustaGrupos then opens the document fields.
    ch_Documento->setChecked(true);
    EscolheCodigo(cb_FilDoc, m_selecao.filial);
    ed_SerDoc->setText(m_selecao.serie);
    // The loose title entry receives no ECF, so for it the field is emptied and does not narrow
    // the search.
    ed_EcfDoc->setText(comEcf ? m_selecao.ecf : QString());
    ed_NumDoc->setText(m_selecao.numero);
}

void TfrmLocalizaNF::FormShow()
{
    TfrmAchaBase::FormShow();
    AjustaGrupos();
    // Refilling the lists loses the current items, so the codes are noted first and chosen again
    // below. One that has left the list ends up as no choice.
    const QString filDoc = Codigo(cb_FilDoc), filCli = Codigo(cb_FilCli), vendedor = Codigo(cb_ApeVen);
    PreencheComboDominio(cb_FilDoc, 31);
    PreencheComboDominio(cb_FilCli, 31);
    PreencheComboDominio(cb_ApeVen, 55);
    EscolheCodigo(cb_FilDoc, filDoc);
    EscolheCodigo(cb_FilCli, filCli);
    EscolheCodigo(cb_ApeVen, vendedor);
    const QString natureza = cb_Nature->currentText();
    cb_Nature->clear();
    cb_Nature->addItems(dm->Naturezas());
    cb_Nature->setCurrentIndex(cb_Nature->findText(natureza));
    dm->qr_Var->Close();
    dm->qr_Var->Open();
    // The window is reused, so a result from its last use may still be open. It is closed before
    // the new filters are set.
    if (Consulta()->Active())
        btCancelarClick();
    const TSelecao selecao = m_selecao;
    // A title key that includes a loose code is searched at once with the filters visible, so the
    // user can change them. An invoice key with several matches is searched with the panel hidden,
    // leaving only its rows to choose from.
    if (m_tituloAvulso && Preenchido(selecao.codAvu)) {
        pnFiltros->setVisible(true);
        PreencheDocumento(false);
        btPesquisarClick();
    } else if (m_preFiltrado) {
        pnFiltros->setVisible(false);
        PreencheDocumento(true);
        btPesquisarClick();
    } else {
        pnFiltros->setVisible(true);
        ColoreCamposObrigatorios(pnFiltros);
    }
}

bool TfrmLocalizaNF::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Escape) {
            // Esc first goes back from the result to the filters, and a second one closes the
            // window. With the caller's key searched the panel is hidden and there are no filters
            // to return to, so the first Esc closes it.
            if (btCancelar->isEnabled() && !m_preFiltrado)
                btCancelarClick();
            else
                reject();
            return true;
        }
        // Enter confirms the row only while a result is shown. In the idle state it goes on to the
        // base class. Returning true keeps the key from reaching the focused control as well.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && btOK->isEnabled()) {
            btOKClick();
            return true;
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
