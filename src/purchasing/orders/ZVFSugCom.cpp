/*
 * Runs the purchase suggestion as a modal dialog in two stages: filters first, then an editable
 * result that becomes order items or a distribution. AbreSugestaoCompra hands the shared window
 * its mode through Prepara and runs it; showing it reloads the lists and remembered filters.
 * btPesquisarClick turns the controls into validated parameters, the data module searches, and
 * PreparaResultado shapes the grid. btOKClick writes the quantities and asks for another search,
 * except in distribution. m_resultado tells which stage is active and HabilitaEtapa switches it,
 * while m_ok remembers that something was already saved. Every way of closing ends in done.
 */
#include "ZVFSugCom.h"

#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVDSugCom.h"
#include "ZVFLCCLA.h"
#include "ZVFLCPAR.h"
#include "ZVFPedCompra.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUIniLocal.h"
#include "ZVULayoutGrade.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUSugCom.h"
#include "ZVUZelvarException.h"
#include "RBPOPMEN.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFrmsugcom* Frmsugcom = nullptr;

// The window is built on the first call and kept for later ones, so widget values survive between
// openings and Prepara has to reset the state that must not carry over. The destructor sets the
// pointer back to null, so a call after a deletion builds a new window.
TFrmsugcom* CriaFrmsugcom()
{
    if (!Frmsugcom)
        Frmsugcom = new TFrmsugcom(nullptr, CriaDmSugCom());
    return Frmsugcom;
}

namespace {

// Stands for "no date", because a QDateEdit cannot hold an empty value. DataDe turns it into an
// invalid QDate and DefineData does the reverse, so the rest of the code tests isValid(). A real
// 01/01/1900 would therefore read as empty.
const QDate kDataVazia(1900, 1, 1);

QDate DataDe(const QDateEdit* d) { return d->date() == kDataVazia ? QDate() : d->date(); }
void DefineData(QDateEdit* d, const QDate& valor) { d->setDate(valor.isValid() ? valor : kDataVazia); }

// Makes a date field that can look empty. Qt shows the special text when the date equals the
// minimum, so the minimum, the starting date and kDataVazia have to stay the same day; with
// another minimum the field would print 01/01/1900.
QDateEdit* CriaData(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setMinimumDate(kDataVazia);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kDataVazia);
    PermiteDataEmBranco(d);
    return d;
}

// Creates a widget with its object name. The names matter beyond looks: GravaFiltros and LeFiltros
// use them as INI keys, and MostraFalha finds the control to focus by name. Renaming a filter
// control loses its remembered value.
template <typename T> T* Cria(QWidget* pai, const char* nome)
{
    auto* w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QCheckBox* Caixa(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = Cria<QCheckBox>(pai, nome);
    c->setText(texto);
    return c;
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = Cria<QToolButton>(pai, nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The stored value of a list: the item's data, or its text when it has none.
QString ValorLista(const QComboBox* c)
{
    // No selection gives an empty string, which DefineValorLista turns back into no selection. A
    // branch entry gives its code from the item data, while cb_Abc has no data and gives its text,
    // such as "B".
    if (c->currentIndex() < 0)
        return QString();
    const QVariant d = c->currentData();
    return d.isValid() ? d.toString() : c->currentText();
}

// Reverse of ValorLista: it looks for the value in the item data and then in the texts. "B" for
// cb_Abc is not found as data, is found as text and selects index 1. An empty value, or one that
// has left the list, ends at -1 and deselects.
void DefineValorLista(QComboBox* c, const QString& valor)
{
    int i = valor.isEmpty() ? -1 : c->findData(valor);
    if (i < 0 && !valor.isEmpty())
        i = c->findText(valor);
    c->setCurrentIndex(i);
}

// Enables the control and colours its background to match. Both colours come from the application
// palette, not from the widget's own, which may still hold the grey of an earlier call and would
// keep the field grey after it is enabled again.
void PintaHabilitado(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, habilitado ? QApplication::palette().color(QPalette::Base)
                                          : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

// Trims and pads on the left: "123" with width 6 becomes three spaces and "123". A longer text is
// not cut. An empty text becomes pure spaces, so callers that show the result in a field test for
// blank first.
QString Direita(const QString& texto, int largura) { return texto.trimmed().rightJustified(largura, QLatin1Char(' ')); }

// One row of the result layout, applied by PreparaResultado. An empty titulo leaves the field's
// label alone there, because TitulosColunas builds it from the search, for example for the month
// columns; digitos 0 skips the numeric format.
struct TColunaResultado {
    const char* campo;
    int largura;
    const char* titulo;
    int digitos;
    int decimais;
};

// The result columns in their order (width 10 when not given; digits 0: no numeric format).
const TColunaResultado kColunas[] = {
    {"FILIAL", 21, "Filial", 0, 0}, {"REFPRO", 20, "Referência", 0, 0}, {"DESMAT", 30, "Descrição", 0, 0},
    {"ESPMAT", 30, "Especificação", 0, 0}, {"DESMAR", 20, "Marca", 0, 0}, {"ITEDIV", 10, "Divisão", 0, 0},
    {"ITESUB", 10, "Subdivisão", 0, 0}, {"QTDEST", 10, "Saldo", 12, 4}, {"QTDESTDEP", 10, "Saldo~Depósito", 12, 4},
    {"QTDPEN", 10, "Pedidos~Pendentes", 12, 4}, {"RESERV", 10, "Reservas", 12, 4},
    {"RESERVDEP", 10, "Reservas~Depósito", 12, 4}, {"SALREA", 10, "Saldo~Real", 12, 4},
    {"SALPED", 10, "Saldo Real~com Pedido", 12, 4}, {"SALREADEP", 10, "Saldo Real~Depósito", 12, 4},
    {"NECESS", 10, "Necessidade", 12, 4}, {"NECESS_DISP", 10, "Necessidade~Disponível", 12, 4},
    {"CRESCI", 10, "Crescimento", 12, 4}, {"SUGVEN", 10, "Sugestão~(Unid.Venda)", 12, 4},
    {"QTDENC", 10, "A Encomendar", 12, 4}, {"UNIVEN", 2, "Unidade~Venda", 0, 0},
    {"SUGCOM", 10, "Sugestão~(Unid.Compra)", 12, 4}, {"QTDEMB", 10, "Conteúdo~da Embalagem", 10, 4},
    {"UNICOM", 2, "Unidade~Compra", 0, 0}, {"QTDREP", 10, "Qtdade~Reposição", 12, 4},
    {"PRECOM", 10, "Último~Preço", 14, 4}, {"ICMCOM", 10, "% ICMS última~Compra/Pedido", 5, 2},
    {"IPICOM", 10, "% IPI última~Compra/Pedido", 5, 2}, {"VALCON", 10, "Fator de~Conversão", 14, 4},
    {"PTOPED", 10, "Ponto de~Pedido", 10, 2}, {"QTDMIN", 10, "Qtdade~Mínima", 7, 2},
    {"QTDMAX", 10, "Estoque~Gôndola", 7, 2}, {"GIREST", 10, "Giro de~Estoque", 6, 4},
    {"VENDA01", 10, "", 9, 0}, {"VENDA02", 10, "", 9, 0}, {"VENDA03", 10, "", 9, 0}, {"VENDA04", 10, "", 9, 0},
    {"VENDA05", 10, "", 9, 0}, {"VENDA06", 10, "", 9, 0}, {"VENDA07", 10, "", 9, 0}, {"VENDA08", 10, "", 9, 0},
    {"VENDA09", 10, "", 9, 0}, {"VENDA10", 10, "", 9, 0}, {"VENDA11", 10, "", 9, 0}, {"VENDA12", 10, "", 9, 0},
    {"VENDA13", 10, "", 9, 0}, {"TOTVEN", 10, "", 9, 0}, {"MEDVEN", 10, "", 14, 4},
    {"NUMVEN", 10, "Número de~Vendas", 9, 0}, {"VENPER", 10, "Vendas no~Período avaliado", 9, 2},
    {"MEDPERAVA", 10, "Média Diária de Vendas~no Período Avaliado", 9, 2}, {"DIASAV", 10, "Dias~Avaliados", 9, 0},
    {"TMPEST", 10, "Sem Pedido", 9, 2}, {"TMPEST2", 10, "Com Pedido", 9, 2},
    {"DATINI", 10, "Data da 1ª Movimentação~no Período", 0, 0}, {"TRASIG", 10, "Tracking Signal", 12, 2},
    {"DATAVAINI", 10, "Data Inicial", 0, 0}, {"DATAVAFIM", 10, "Data Final", 0, 0},
    {"DATEST", 10, "Manter Estoque~Até", 0, 0}, {"MEDENT", 10, "Tempo de~ressuprimento", 8, 4},
    {"DP_ENT", 10, "Desvio padrão~do recebimento", 8, 4}, {"ESTSEG", 10, "Estoque de~Segurança", 14, 4},
    {"FATNIV", 10, "Fator de~Serviço", 5, 3}, {"PRAZO_COMPRA_ABCXYZ", 10, "Prazo de Compra~ABCXYZ", 0, 0},
    {"LOTCOM", 10, "Lote~de Compra", 12, 4}, {"PTOPEDMAX", 10, "Quantidade~Máxima", 12, 4},
    {"QTDMINVEN", 10, "Quantidade Mínima~Vendida por Dia", 12, 2},
    {"QTDMAXVEN", 10, "Quantidade Máxima~Vendida por Dia", 12, 2},
    {"QTDTOTVEN", 10, "Quantidade Total~Vendida", 12, 2}, {"MEDVENDIA", 10, "Média Diária~de Vendas PP", 14, 4},
    {"DESVEN", 10, "Desvio Padrão~das Vendas", 9, 4}, {"GRAABC", 12, "Classif.~Grade ABC", 0, 0},
    {"GRAXYZ", 12, "Classif.~Grade XYZ", 0, 0}, {"PRECOV1", 10, "", 12, 4}, {"PRECOV2", 10, "", 12, 4},
    {"DEPART", 30, "Departamento", 0, 0}, {"CLASS1", 30, "", 0, 0}, {"CLASS2", 30, "", 0, 0},
    {"CLASS3", 30, "", 0, 0}, {"CLASS4", 30, "", 0, 0},
};

} // namespace

// Tells btOKClick whether to print after saving. The menu entries set it and it keeps its value,
// so a later plain click on OK or F12 repeats the last choice, also in a later opening of the
// window.
bool ImprimeAoSalvar = false;
// Object name of the view chosen in the print menu, "VisaoPorFilial" or "VisaoGeral". ImprimeClick
// sets it before it starts the save, and it stays empty when the entry belongs to neither view.
QString VisaoImpressao;


// Columns passed as fixed to the column menu and to the reading of the remembered column choice.
// The list is built once, on the first call, and returned by reference. Names here must match the
// result's field names.
const QStringList& TFrmsugcom::ColunasFixas()
{
    static const QStringList c{"FILIAL", "REFPRO", "DESMAT", "ESPMAT", "DESMAR", "ITEDIV", "ITESUB", "SUGCOM", "AUX_SUGCOM", "PRECOM"};
    return c;
}

// Without a data module the shared one is taken. m_dm has to be set in the initialiser list, as
// MontaResultado already binds the grid and the OK menu to its data sets. LigaEventos comes after
// MontaTela because it connects the widgets created there.
TFrmsugcom::TFrmsugcom(QWidget* pai, TDmsugcom* dm) : QDialog(pai), m_dm(dm ? dm : CriaDmSugCom())
{
    setObjectName(QStringLiteral("Frmsugcom"));
    setWindowTitle(QStringLiteral("Sugestão de Compra"));
    setModal(true);
    MontaTela();
    LigaEventos();
}

TFrmsugcom::~TFrmsugcom()
{
    // The window filters the application's events while it is shown, so it takes itself off here
    // in case it is deleted while visible. The shared pointer is cleared just when it points to
    // this window; another instance leaves it alone.
    qApp->removeEventFilter(this);
    if (Frmsugcom == this)
        Frmsugcom = nullptr;
}

// ------------------------------------------------------------------ layout

QWidget* TFrmsugcom::MontaPaginaSugestao()
{
    // Builds the first filter page. The pages are created under the dialog and move into the tab
    // control when MontaTela adds them, in the order 0 Sugestão, 1 Produtos, 2 Outros Filtros,
    // which the page numbers given to MostraFalha rely on.
    auto* p = Cria<QWidget>(this, "tsSugestao");
    auto* f = new QFormLayout(p);
    Cmbcomparativo = Cria<QComboBox>(p, "Cmbcomparativo");
    f->addRow(QStringLiteral("Comparação por:"), Cmbcomparativo);
    DtEstoque = CriaData(p, "DtEstoque");
    f->addRow(QStringLiteral("Manter estoque até:"), DtEstoque);
    CmbSaldo = Cria<QComboBox>(p, "CmbSaldo");
    // The order of these entries is part of the logic. The index is remembered in the INI and
    // passed to validation, LeFiltros falls back to 2 ("QS"), and AjustaControlesFiltro forces 1
    // ("PP") for the maximum stock comparison. The search itself gets the two letters.
    CmbSaldo->addItem(QStringLiteral("Mínimo (Somente se atingiu o mínimo)"), QStringLiteral("AM"));
    CmbSaldo->addItem(QStringLiteral("Ponto de Pedido (Somente se atingiu o Ponto do Pedido)"), QStringLiteral("PP"));
    CmbSaldo->addItem(QStringLiteral("Qualquer saldo"), QStringLiteral("QS"));
    f->addRow(QStringLiteral("Saldo:"), CmbSaldo);
    CheckBoxFil = Caixa(p, "CheckBoxFil", QStringLiteral("Filial"));
    ComboFil = Cria<QComboBox>(p, "ComboFil");
    f->addRow(CheckBoxFil, ComboFil);

    auto* vendas = new QGroupBox(QStringLiteral("Apenas com Vendas Efetuadas"), p);
    auto* lv = new QHBoxLayout(vendas);
    dtVenDe = CriaData(vendas, "dtVenDe");
    edHorDe = Cria<QLineEdit>(vendas, "edHorDe");
    dtVenAte = CriaData(vendas, "dtVenAte");
    edHorAte = Cria<QLineEdit>(vendas, "edHorAte");
    // In a Qt input mask "0" allows a digit but does not demand it, so a half-filled time can be
    // left in the field. LeFiltrosTela passes the text on as it stands, and the search uses the
    // date and time that validation returns.
    edHorDe->setInputMask(QStringLiteral("00:00"));
    edHorAte->setInputMask(QStringLiteral("00:00"));
    lv->addWidget(new QLabel(QStringLiteral("De"), vendas));
    lv->addWidget(dtVenDe);
    lv->addWidget(edHorDe);
    lv->addWidget(new QLabel(QStringLiteral("até"), vendas));
    lv->addWidget(dtVenAte);
    lv->addWidget(edHorAte);
    f->addRow(vendas);

    auto* periodo = new QGroupBox(QStringLiteral("Período a ser Avaliado"), p);
    auto* lp = new QHBoxLayout(periodo);
    dtProporcionalIni = CriaData(periodo, "dtProporcionalIni");
    dtProporcionalFim = CriaData(periodo, "dtProporcionalFim");
    lp->addWidget(new QLabel(QStringLiteral("De"), periodo));
    lp->addWidget(dtProporcionalIni);
    lp->addWidget(new QLabel(QStringLiteral("Até"), periodo));
    lp->addWidget(dtProporcionalFim);
    f->addRow(periodo);

    auto* cenario = new QGroupBox(QString::fromUtf8("Cénario de Vendas"), p);
    auto* lc = new QFormLayout(cenario);
    edCrescimento = Cria<QLineEdit>(cenario, "edCrescimento");
    // Four characters of digits and commas: "12,5" fits and "100,5" does not. The validator works
    // on typing; a text set by LeFiltros bypasses it but is still cut to four characters.
    edCrescimento->setMaxLength(4);
    edCrescimento->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edCrescimento));
    lc->addRow(QStringLiteral("Crescimento:"), edCrescimento);
    cb_DiasSemPromocao = Caixa(cenario, "cb_DiasSemPromocao", QStringLiteral("Considerar somente dias fora de promoção"));
    CheckBoxConsiderarTransfVenda = Caixa(cenario, "CheckBoxConsiderarTransfVenda", QStringLiteral("Considerar Transferências como vendas"));
    ck_TransferenciasNaSugestao = Caixa(cenario, "ck_TransferenciasNaSugestao", QStringLiteral("Considerar as transferências na sugestão"));
    lc->addRow(cb_DiasSemPromocao);
    lc->addRow(CheckBoxConsiderarTransfVenda);
    lc->addRow(ck_TransferenciasNaSugestao);
    f->addRow(cenario);

    auto* giro = new QGroupBox(QStringLiteral("Giro de Estoque"), p);
    auto* lg = new QHBoxLayout(giro);
    CheckBoxGiroEstoque = Caixa(giro, "CheckBoxGiroEstoque", QStringLiteral("Apresentar"));
    seMeses = Cria<QSpinBox>(giro, "seMeses");
    // -1 stands for "no months" and is what LimpaGrupo and LeFiltrosTela use when the group is
    // off. The upper limit of 13 matches the month columns VENDA01 to VENDA13, so a larger range
    // would ask for columns the layout does not have.
    seMeses->setRange(-1, 13);
    seMeses->setValue(-1);
    lg->addWidget(CheckBoxGiroEstoque);
    lg->addWidget(seMeses);
    lg->addWidget(new QLabel(QStringLiteral("meses de venda"), giro));
    f->addRow(giro);
    auto* ultimos = new QGroupBox(QStringLiteral("Últimos Meses de Venda"), p);
    CheckBoxMesAtual = Caixa(ultimos, "CheckBoxMesAtual", QStringLiteral("Começar pelo mês atual"));
    (new QHBoxLayout(ultimos))->addWidget(CheckBoxMesAtual);
    f->addRow(ultimos);
    return p;
}

QWidget* TFrmsugcom::MontaPaginaProdutos()
{
    auto* p = Cria<QWidget>(this, "tsProdutos");
    auto* v = new QVBoxLayout(p);
    auto* grupos = new QGroupBox(QStringLiteral("Grupos e Classes"), p);
    auto* lg = new QGridLayout(grupos);
    CheckBoxDepto = Caixa(grupos, "CheckBoxDepto", QStringLiteral("Departamento"));
    ComboDepto = Cria<QComboBox>(grupos, "ComboDepto");
    lg->addWidget(CheckBoxDepto, 0, 0);
    lg->addWidget(ComboDepto, 0, 1);
    for (int i = 0; i < 4; ++i) {
        // Array positions 0 to 3 get the names and captions 1 to 4, the numbering that
        // ClasseConfigurada and the CLASS1 to CLASS4 columns use too. The temporary byte array
        // lives until the call ends, which is long enough for Cria to copy the name.
        CheckBoxClasse[i] = Caixa(grupos, QStringLiteral("CheckBoxClasse%1").arg(i + 1).toLatin1().constData(),
                                  QStringLiteral("Classe %1").arg(i + 1));
        ComboClasse[i] = Cria<QComboBox>(grupos, QStringLiteral("ComboClasse%1").arg(i + 1).toLatin1().constData());
        lg->addWidget(CheckBoxClasse[i], i + 1, 0);
        lg->addWidget(ComboClasse[i], i + 1, 1);
    }
    v->addWidget(grupos);

    // Builds one partner group, used for the supplier and the producer. The widget pointers come
    // in by reference so the lambda fills the members themselves. The name field is read-only
    // because it is filled from a lookup of branch and code.
    const auto parceiro = [&](const QString& titulo, QCheckBox*& caixa, const char* nomeCaixa, QComboBox*& filial,
                              const char* nomeFilial, QLineEdit*& codigo, const char* nomeCodigo, QToolButton*& botao,
                              const char* nomeBotao, QLineEdit*& nome, const char* nomeNome) {
        auto* g = new QGroupBox(titulo, p);
        auto* l = new QHBoxLayout(g);
        caixa = Caixa(g, nomeCaixa, titulo);
        filial = Cria<QComboBox>(g, nomeFilial);
        codigo = Cria<QLineEdit>(g, nomeCodigo);
        // Six characters, the width to which Direita pads partner codes before they are looked up
        // or searched.
        codigo->setMaxLength(6);
        botao = Botao(g, nomeBotao, QStringLiteral("..."));
        nome = Cria<QLineEdit>(g, nomeNome);
        nome->setReadOnly(true);
        l->addWidget(caixa);
        l->addWidget(filial);
        l->addWidget(codigo);
        l->addWidget(botao);
        l->addWidget(nome, 1);
        v->addWidget(g);
    };
    parceiro(QStringLiteral("Fornecedor"), CheckBoxFornecedor, "CheckBoxFornecedor", edFornecedorFil, "edFornecedorFil",
             ComboDlgFornecedor, "ComboDlgFornecedor", btFornecedor, "btFornecedor", DBNOMFOR, "DBNOMFOR");
    parceiro(QStringLiteral("Produtor"), CheckBoxMarca, "CheckBoxMarca", edMarcaFil, "edMarcaFil", ComboDlgMarca,
             "ComboDlgMarca", btMarca, "btMarca", DBNOMMAR, "DBNOMMAR");

    // Builds a pair of "starts with" and "contains" fields; tamanho 0 means no length limit.
    const auto textos = [&](const QString& titulo, QLineEdit*& inicia, const char* nomeInicia, QLineEdit*& contem,
                            const char* nomeContem, int tamanho) {
        auto* g = new QGroupBox(titulo, p);
        auto* l = new QFormLayout(g);
        inicia = Cria<QLineEdit>(g, nomeInicia);
        contem = Cria<QLineEdit>(g, nomeContem);
        for (QLineEdit* e : {inicia, contem}) {
            if (tamanho > 0)
                e->setMaxLength(tamanho);
            // Typed text is turned to upper case at once. textEdited reacts to the user and not to
            // setText, so the handler does not call itself. setText moves the cursor to the end,
            // so the position is put back, otherwise typing in the middle of a word would jump.
            connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            });
        }
        l->addRow(QStringLiteral("Inicia com"), inicia);
        l->addRow(QStringLiteral("Contém"), contem);
        v->addWidget(g);
    };
    textos(QStringLiteral("Marca"), edMarIni, "edMarIni", edMarCon, "edMarCon", 0);
    textos(QStringLiteral("Nome do produto"), edProdutoInicia, "edProdutoInicia", edProdutoCom, "edProdutoCom", 30);

    auto* cla = new QGroupBox(QStringLiteral("Classificação"), p);
    auto* lc = new QHBoxLayout(cla);
    ck_Classe = Caixa(cla, "ck_Classe", QStringLiteral("Classificação"));
    cbFilcla = Cria<QComboBox>(cla, "cbFilcla");
    cbdSeqcla = Cria<QLineEdit>(cla, "cbdSeqcla");
    cbdSeqcla->setMaxLength(10);
    btClassificacao = Botao(cla, "btClassificacao", QStringLiteral("..."));
    edDescla = Cria<QLineEdit>(cla, "edDescla");
    edDescla->setReadOnly(true);
    // The casts give the braced list one element type. Without them the compiler cannot deduce it
    // from a mix of check box, combo, edit and button pointers.
    for (QWidget* w : {(QWidget*)ck_Classe, (QWidget*)cbFilcla, (QWidget*)cbdSeqcla, (QWidget*)btClassificacao})
        lc->addWidget(w);
    lc->addWidget(edDescla, 1);
    v->addWidget(cla);

    auto* abc = new QGroupBox(QStringLiteral("Classificação ABC e XYZ"), p);
    auto* la = new QHBoxLayout(abc);
    ck_Abc = Caixa(abc, "ck_Abc", QStringLiteral("ABC da Grade"));
    cb_Abc = Cria<QComboBox>(abc, "cb_Abc");
    cb_Abc->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ck_Xyz = Caixa(abc, "ck_Xyz", QStringLiteral("XYZ da Grade"));
    cb_Xyz = Cria<QComboBox>(abc, "cb_Xyz");
    cb_Xyz->addItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    for (QWidget* w : {(QWidget*)ck_Abc, (QWidget*)cb_Abc, (QWidget*)ck_Xyz, (QWidget*)cb_Xyz})
        la->addWidget(w);
    v->addWidget(abc);
    v->addStretch();
    return p;
}

QWidget* TFrmsugcom::MontaPaginaOutros()
{
    auto* p = Cria<QWidget>(this, "tsOutros");
    auto* v = new QVBoxLayout(p);
    auto* precos = new QGroupBox(QStringLiteral("Apresentam preços de venda"), p);
    auto* lp = new QFormLayout(precos);
    luTPR1 = Cria<QComboBox>(precos, "luTPR1");
    luTPR2 = Cria<QComboBox>(precos, "luTPR2");
    lp->addRow(QStringLiteral("1º"), luTPR1);
    lp->addRow(QStringLiteral("2º"), luTPR2);
    v->addWidget(precos);

    auto* ordem = new QGroupBox(QStringLiteral("Ordem Fornecedor"), p);
    auto* lo = new QHBoxLayout(ordem);
    CBOrdemFornecedor = Caixa(ordem, "CBOrdemFornecedor", QStringLiteral("Ordem Fornecedor"));
    edOrdFornecedor_de = Cria<QLineEdit>(ordem, "edOrdFornecedor_de");
    edOrdFornecedor_ate = Cria<QLineEdit>(ordem, "edOrdFornecedor_ate");
    // Up to four digits, and an empty field is allowed while typing. GravaFiltros stores an empty
    // limit as "0", so after a reload the field shows 0.
    for (QLineEdit* e : {edOrdFornecedor_de, edOrdFornecedor_ate})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), e));
    lo->addWidget(CBOrdemFornecedor);
    lo->addWidget(new QLabel(QStringLiteral("De:"), ordem));
    lo->addWidget(edOrdFornecedor_de);
    lo->addWidget(new QLabel(QStringLiteral("Até"), ordem));
    lo->addWidget(edOrdFornecedor_ate);
    v->addWidget(ordem);

    auto* vendida = new QGroupBox(QStringLiteral("Quantidade vendida"), p);
    auto* lq = new QHBoxLayout(vendida);
    dtDatDesde = CriaData(vendida, "dtDatDesde");
    edHorDesde = Cria<QLineEdit>(vendida, "edHorDesde");
    edHorDesde->setInputMask(QStringLiteral("00:00"));
    lq->addWidget(new QLabel(QStringLiteral("Desde"), vendida));
    lq->addWidget(dtDatDesde);
    lq->addWidget(edHorDesde);
    v->addWidget(vendida);

    auto* estoque = new QGroupBox(QStringLiteral("Estoque"), p);
    auto* le = new QVBoxLayout(estoque);
    // The tick list counts when this box is on. The list keeps its ticks when the box is switched
    // off, as LimpaGrupo has no case for it, so switching it on again brings the former selection
    // back.
    ckMultEstoques = Caixa(estoque, "ckMultEstoques", QStringLiteral("Selecionar múltiplos estoques"));
    lbEstoques = Cria<QListWidget>(estoque, "lbEstoques");
    lbEstoquesSelecionados = Cria<QLabel>(estoque, "lbEstoquesSelecionados");
    auto* botoes = new QHBoxLayout;
    btMarcaEstoques = Botao(estoque, "btMarcaEstoques", QStringLiteral("Marcar todas as contas"));
    btDesmarcaEstoques = Botao(estoque, "btDesmarcaEstoques", QStringLiteral("Desmarcar todas as contas"));
    btInverteEstoques = Botao(estoque, "btInverteEstoques", QStringLiteral("Inverter marcação das contas"));
    for (QToolButton* b : {btMarcaEstoques, btDesmarcaEstoques, btInverteEstoques})
        botoes->addWidget(b);
    le->addWidget(ckMultEstoques);
    le->addWidget(lbEstoques);
    le->addWidget(lbEstoquesSelecionados);
    le->addLayout(botoes);
    v->addWidget(estoque);

    chkProdDes = Caixa(p, "chkProdDes", QStringLiteral("Considerar produtos desativados"));
    chkFORLIN = Caixa(p, "chkFORLIN", QStringLiteral("Considerar produtos fora de linha"));
    chPedAberto = Caixa(p, "chPedAberto", QStringLiteral("Não considerar produtos que estejam em itens de pedido ainda abertos"));
    chkSemSaldoDeposito = Caixa(p, "chkSemSaldoDeposito", QStringLiteral("Considerar produtos sem saldo no depósito"));
    chkSemNecessidade = Caixa(p, "chkSemNecessidade", QStringLiteral("Considerar produtos sem necessidade "));
    chkDepositoAbaixoMinimo = Caixa(p, "chkDepositoAbaixoMinimo", QStringLiteral("Permitir depósito abaixo da quantidade mínima"));
    ckReposicaoParaQtdMin = Caixa(p, "ckReposicaoParaQtdMin", QStringLiteral("Considerar Estoque Mínimo para Sugestão"));
    for (QCheckBox* c : {chkProdDes, chkFORLIN, chPedAberto, chkSemSaldoDeposito, chkSemNecessidade,
                         chkDepositoAbaixoMinimo, ckReposicaoParaQtdMin})
        v->addWidget(c);
    v->addStretch();
    return p;
}

QWidget* TFrmsugcom::MontaResultado()
{
    // Builds the result side: toolbar, grid with the stock panel below it, zoom text and the OK
    // button with its report menu. It needs m_dm and can run before any query is open, since the
    // columns are set up later by PreparaResultado.
    pnResultado = Cria<QWidget>(this, "pnResultado");
    auto* v = new QVBoxLayout(pnResultado);
    auto* barra = new QHBoxLayout;
    btZoom = Botao(pnResultado, "btZoom", QStringLiteral("Zoom"), QStringLiteral("Ativa exibição detalhada."));
    btHistorico = Botao(pnResultado, "btHistorico", QStringLiteral("Histórico"), QStringLiteral("Exibe histórico dos produtos. "));
    btFiltrar = Botao(pnResultado, "btFiltrar", QStringLiteral("Filtrar"), QStringLiteral("Somente quantidades superiores a zero"));
    btEstoque = Botao(pnResultado, "btEstoque", QStringLiteral("Estoque"), QStringLiteral("Exibe posição atual do estoque"));
    bt_Tracking = Botao(pnResultado, "bt_Tracking", QStringLiteral("Tracking"),
                        QStringLiteral("Destacar produtos com Tracking Signal fora do intervalo -4 e 4"));
    // These three buttons hold a state that the handlers read with isChecked(): zoom, the filter
    // on quantities and the tracking highlight. Histórico and Estoque stay ordinary buttons.
    for (QToolButton* b : {btZoom, btFiltrar, bt_Tracking})
        b->setCheckable(true);
    for (QToolButton* b : {btZoom, btHistorico, btFiltrar, btEstoque, bt_Tracking})
        barra->addWidget(b);
    barra->addStretch();
    ckCadastrado = Caixa(pnResultado, "ckCadastrado", QStringLiteral("Cadastrado"));
    seICMS = Cria<QSpinBox>(pnResultado, "seICMS");
    seIPI = Cria<QSpinBox>(pnResultado, "seIPI");
    seICMS->setRange(0, 99);
    seIPI->setRange(0, 99);
    barra->addWidget(ckCadastrado);
    barra->addWidget(new QLabel(QStringLiteral("Considerar ICMS ="), pnResultado));
    barra->addWidget(seICMS);
    barra->addWidget(new QLabel(QStringLiteral("Considerar IPI ="), pnResultado));
    barra->addWidget(seIPI);
    v->addLayout(barra);
    Gridprodutos = Cria<TZGrade>(pnResultado, "Gridprodutos");
    // The rows are the search result, so the buyer may change values but not add or remove
    // products. Which cells accept input is decided per field in PreparaResultado.
    Gridprodutos->AllowInsert = false;
    Gridprodutos->AllowDelete = false;
    Gridprodutos->SetDataSet(m_dm->qrDim_Pesquisa);
    Gridprodutos->setContextMenuPolicy(Qt::CustomContextMenu);
    // Starts empty; AtualizaMenuColunas fills it once a search has produced columns.
    pmColunas = new QMenu(this);
    // The stock position of the current product below the result.
    spSaldo = Cria<QSplitter>(pnResultado, "spSaldo");
    spSaldo->setOrientation(Qt::Vertical);
    spSaldo->addWidget(Gridprodutos);
    grdSaldo = Cria<TZGrade>(spSaldo, "grdSaldo");
    grdSaldo->ReadOnly = true;
    grdSaldo->AllowInsert = false;
    grdSaldo->AllowDelete = false;
    // Keeps the stock panel's column order as soon as a column is moved, without waiting for the
    // window to close.
    grdSaldo->OnColumnMoved = [](TZGrade& g) { g.SaveToIniFile(); };
    spSaldo->addWidget(grdSaldo);
    grdSaldo->hide();
    v->addWidget(spSaldo, 1);
    pnZoom = Cria<QWidget>(pnResultado, "pnZoom");
    lbZoom = Cria<QLabel>(pnZoom, "lbZoom");
    (new QVBoxLayout(pnZoom))->addWidget(lbZoom);
    pnZoom->setVisible(false);
    v->addWidget(pnZoom);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    btCancelar = Botao(pnResultado, "btCancelar", QStringLiteral("&Cancelar"));
    btOK = Botao(pnResultado, "btOK", QStringLiteral("O&K"));
    // OK's report menu: "Salva", and "Salva e Imprime" with the two views, each with "Padrão"
    // and the templates of its folder under the configured report folder.
    pmOK = new TRBPopupMenu(this);
    pmOK->setObjectName(QStringLiteral("pmOK"));
    pmOK->RBIniVar = QStringLiteral("Sugestao");
    pmOK->RBList = {QStringLiteral("VisaoGeral=\\SUGVIGER"), QStringLiteral("VisaoPorFilial=\\SUGVIFIL")};
    pmOK->DataSource = m_dm->CFG;
    pmOK->DataField = QStringLiteral("RBPATH");
    MenuSalva = pmOK->addAction(QStringLiteral("Salvar"));
    MenuSalva->setObjectName(QStringLiteral("MenuSalva"));
    MenuSalva->setCheckable(true);
    MenuSalva->setChecked(true);
    auto* imprime = new QMenu(QStringLiteral("Salvar e Imprimir"), pmOK);
    MenuSalvaImprime = pmOK->addMenu(imprime);
    MenuSalvaImprime->setObjectName(QStringLiteral("MenuSalvaImprime"));
    MenuSalvaImprime->setCheckable(true);
    // Makes one view submenu with its "Padrão" entry. The object name equals the key on the left
    // of "=" in RBList and is what ImprimeClick copies into VisaoImpressao, so these names have to
    // change together.
    const auto visao = [&](const char* nome, const QString& legenda) {
        auto* m = new QMenu(legenda, imprime);
        QAction* a = imprime->addMenu(m);
        a->setObjectName(QString::fromLatin1(nome));
        QAction* padrao = m->addAction(QStringLiteral("Padrão"));
        padrao->setObjectName(QString::fromLatin1(nome) + QStringLiteral("Padrao"));
        connect(padrao, &QAction::triggered, this, [this, padrao] { ImprimeClick(padrao); });
        return a;
    };
    VisaoPorFilial = visao("VisaoPorFilial", QStringLiteral("Visão por Filial"));
    VisaoGeral = visao("VisaoGeral", QStringLiteral("Visão Geral"));
    // A template entry goes through the same handler as "Padrão", so both choose the view, switch
    // printing on and save.
    pmOK->OnRBEventItem = [this](QAction* item) { ImprimeClick(item); };
    // The captions are renewed each time the menu opens, because the same window serves purchase,
    // replenishment and distribution in turn.
    connect(pmOK, &QMenu::aboutToShow, this, [this] { LegendasMenuOK(); });
    btOK->setMenu(pmOK);
    // The arrow opens the menu while the button itself still sends clicked, so a plain click saves
    // with the last chosen print setting.
    btOK->setPopupMode(QToolButton::MenuButtonPopup);
    rodape->addWidget(btCancelar);
    rodape->addWidget(btOK);
    v->addLayout(rodape);
    return pnResultado;
}

// Puts filters and result side by side in a splitter. The extra width goes to index 1, the result,
// so the filter panel keeps its size when the window grows.
void TFrmsugcom::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    auto* divisor = new QSplitter(Qt::Horizontal, this);
    divisor->setObjectName(QStringLiteral("spFiltros"));
    pnFiltros = Cria<QWidget>(divisor, "pnFiltros");
    auto* lf = new QVBoxLayout(pnFiltros);
    PCTipo = Cria<QTabWidget>(pnFiltros, "PCTipo");
    tsSugestao = MontaPaginaSugestao();
    tsProdutos = MontaPaginaProdutos();
    tsOutros = MontaPaginaOutros();
    PCTipo->addTab(tsSugestao, QStringLiteral("Sugestão"));
    PCTipo->addTab(tsProdutos, QStringLiteral("Produtos"));
    PCTipo->addTab(tsOutros, QStringLiteral("Outros Filtros"));
    lf->addWidget(PCTipo, 1);
    auto* ordem = new QFormLayout;
    DBComboOrd = Cria<QComboBox>(pnFiltros, "DBComboOrd");
    ordem->addRow(QStringLiteral("Ordenação"), DBComboOrd);
    lf->addLayout(ordem);
    auto* botoes = new QHBoxLayout;
    btLimpar = Botao(pnFiltros, "btLimpar", QStringLiteral("&Limpar Filtros"));
    btPesquisar = Botao(pnFiltros, "btPesquisar", QStringLiteral("&Pesquisar"));
    botoes->addWidget(btLimpar);
    botoes->addWidget(btPesquisar);
    lf->addLayout(botoes);
    divisor->addWidget(pnFiltros);
    divisor->addWidget(MontaResultado());
    divisor->setStretchFactor(1, 1);
    raiz->addWidget(divisor);
    resize(1100, 700);
}

void TFrmsugcom::LigaEventos()
{
    connect(btPesquisar, &QToolButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(btCancelar, &QToolButton::clicked, this, [this] { btCancelarClick(); });
    connect(btLimpar, &QToolButton::clicked, this, [this] { btLimparClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(btHistorico, &QToolButton::clicked, this, [this] { btHistoricoClick(); });
    connect(btFiltrar, &QToolButton::clicked, this, [this] { btFiltrarClick(); });
    connect(bt_Tracking, &QToolButton::clicked, this, [this] { bt_TrackingClick(); });
    connect(btEstoque, &QToolButton::clicked, this, [this] { btEstoqueClick(); });
    connect(MenuSalva, &QAction::triggered, this, [this] { MenuSalvaClick(); });
    // activated comes from a choice by the user, not from code. With currentIndexChanged, filling
    // the list or loading the remembered filters would run PreparaEstoqueMaximo and blank the
    // dates that are about to be restored.
    connect(Cmbcomparativo, qOverload<int>(&QComboBox::activated), this, [this](int) { CmbcomparativoChange(); });
    // clicked is used for the same reason: LeFiltros sets the boxes with setChecked, which must
    // not empty the fields of a group. When the user unticks a box its values are dropped first,
    // then the fields are greyed, so no old value stays behind in a disabled field.
    for (QCheckBox* c : {CheckBoxFil, CheckBoxGiroEstoque, CheckBoxDepto, CheckBoxFornecedor, CheckBoxMarca, ck_Classe, ck_Abc,
                         ck_Xyz, CBOrdemFornecedor, ckMultEstoques, CheckBoxClasse[0], CheckBoxClasse[1], CheckBoxClasse[2],
                         CheckBoxClasse[3]})
        connect(c, &QCheckBox::clicked, this, [this, c] {
            if (!c->isChecked())
                LimpaGrupo(c);
            AjustaControlesFiltro();
        });
    // With this box on, the two rates are set to 0 and locked, and AdicionaItensPedido writes 0
    // with ICMIPI_SUG "F". The handler works on its own because the box belongs to the result
    // stage and not to the filter groups.
    connect(ckCadastrado, &QCheckBox::clicked, this, [this] {
        if (!ckCadastrado->isChecked()) {
            seICMS->setValue(0);
            seIPI->setValue(0);
        }
        seICMS->setEnabled(m_resultado && !ckCadastrado->isChecked());
        seIPI->setEnabled(m_resultado && !ckCadastrado->isChecked());
    });
    // The search window starts with empty branch and code. When it returns false the fields keep
    // what they had, so cancelling changes nothing.
    connect(btFornecedor, &QToolButton::clicked, this, [this] {
        QString fil, cod;
        if (CriaFrmAchaPar()->LocalizaFornecedor(fil, cod)) {
            DefineValorLista(edFornecedorFil, fil);
            ComboDlgFornecedor->setText(cod);
            DBNOMFOR->setText(m_dm->NomeFornecedor(fil, cod));
        }
    });
    connect(btMarca, &QToolButton::clicked, this, [this] {
        QString fil, cod;
        if (CriaFrmAchaPar()->LocalizaProdutor(fil, cod)) {
            DefineValorLista(edMarcaFil, fil);
            ComboDlgMarca->setText(cod);
            DBNOMMAR->setText(m_dm->NomeProdutor(fil, cod));
        }
    });
    // This lookup returns no result flag; an empty sequence means that nothing was chosen. The
    // sequence is padded to 10 before it is shown and before its description is read, so both use
    // the same key.
    connect(btClassificacao, &QToolButton::clicked, this, [this] {
        QString fil, seq;
        CriaFrmlccla()->LocalizaClassificacao(fil, seq);
        if (!seq.isEmpty()) {
            DefineValorLista(cbFilcla, fil);
            cbdSeqcla->setText(Direita(seq, 10));
            edDescla->setText(m_dm->DescricaoClassificacao(fil, Direita(seq, 10)));
        }
    });
    // editingFinished comes on Enter and when the field loses the focus. btPesquisarClick depends
    // on this: it clears the focus so that a code just typed is completed before the filters are
    // read.
    connect(ComboDlgFornecedor, &QLineEdit::editingFinished, this, [this] { SaiDoCodigoFornecedor(); });
    connect(ComboDlgMarca, &QLineEdit::editingFinished, this, [this] { SaiDoCodigoProdutor(); });
    connect(cbdSeqcla, &QLineEdit::editingFinished, this, [this] { SaiDaClassificacao(); });
    connect(btMarcaEstoques, &QToolButton::clicked, this, [this] { MarcaEstoques(0); });
    connect(btDesmarcaEstoques, &QToolButton::clicked, this, [this] { MarcaEstoques(1); });
    connect(btInverteEstoques, &QToolButton::clicked, this, [this] { MarcaEstoques(2); });
    connect(lbEstoques, &QListWidget::itemChanged, this,
            [this] { lbEstoquesSelecionados->setText(TextoEstoquesSelecionados()); });
    connect(Gridprodutos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmColunas->popup(Gridprodutos->viewport()->mapToGlobal(p)); });
    // Runs whenever the result moves to another row. The zoom text follows in any case, as
    // AtualizaZoom checks for itself whether it has work. The stock panel is left out while
    // controls are disabled, so the row loop in btOKClick does not reload it for each product.
    m_dm->qrDim_Pesquisa->AfterScroll = [this](TZQuery&) {
        AtualizaZoom();
        // The stock panel follows the row only while it is shown.
        if (m_saldoVisivel && !m_dm->qrDim_Pesquisa->ControlsDisabled())
            AtualizaSaldo();
    };
    // Grey marks the fields PreparaResultado made read-only, so the colour follows the permission
    // for the price column without a second test. The bold font is chosen from the record the
    // query stands on when the cell is painted.
    Gridprodutos->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZField* f = m_dm->qrDim_Pesquisa->FindField(campo);
        if (f && f->ReadOnly)
            a.fundo = QApplication::palette().color(QPalette::Button);
        if (LinhaDestacada()) {
            QFont fonte = Gridprodutos->font();
            fonte.setBold(true);
            a.DefineFonte(fonte);
        }
    };
}

// ------------------------------------------------------------------ entry and states

bool AbreSugestaoCompra(bool reposicao, const QString& filialFornecedor, const QString& codigoFornecedor,
                        const QString& filialExcluida, bool distribuicao, double ipi, double icms, TfrmPedCompra* pedido)
{
    // The permission is tested before the window is created, so a refused user causes no tables to
    // be opened.
    if (!TemPermissao(285)) {
        MostraMensagem(QStringLiteral("Usuário sem permissão \"285 - Acesso a sugestão de compra\""), QStringLiteral("Aviso"), 1);
        return false;
    }
    // Distribution wins when both flags are set, and purchase is what remains when neither is.
    const int modo = distribuicao ? skDistribuicao : reposicao ? skReposicao : skCompra;
    TFrmsugcom* janela = CriaFrmsugcom();
    // The result is true when the window ends with Accepted, which also happens when the buyer
    // saved once and then cancelled a further search. The window is kept for the next call, so
    // nothing is deleted here.
    try {
        janela->Prepara(modo, filialFornecedor, codigoFornecedor, filialExcluida, ipi, icms, pedido);
        return janela->exec() == QDialog::Accepted;
    } catch (const std::exception& e) {
        MostraMensagem(QStringLiteral("Não foi possível preparar os filtros.\r\n") + QString::fromUtf8(e.what()),
                       QStringLiteral("Erro"), 0);
        return false;
    }
}

// Has to run before exec: showing the window calls FormShow, which reads the mode and the caller's
// supplier from these members. The order window is kept as a plain pointer and is used when OK is
// pressed, so it must outlive the dialog's run.
void TFrmsugcom::Prepara(int modo, const QString& filfor, const QString& codfor, const QString& excluida, double ipi,
                         double icms, TfrmPedCompra* pedido)
{
    m_modo = modo;
    m_filfor = filfor;
    m_codfor = codfor;
    m_excluida = excluida;
    m_pedido = pedido;
    // The window is reused, so the success of an earlier opening must not make this one return
    // Accepted.
    m_ok = false;
    // A rate of 0 or less leaves the spin box as it is. The conversion to int drops the fraction,
    // so 17.5 becomes 17.
    if (icms > 0)
        seICMS->setValue(int(icms));
    if (ipi > 0)
        seIPI->setValue(int(ipi));
    m_dm->AbreTabelas();
    // A class without a configured name cannot be ticked. The tables have to be open first, as the
    // names come from the data module.
    for (int i = 0; i < 4; ++i)
        CheckBoxClasse[i]->setEnabled(!m_dm->ClasseConfigurada(i + 1).isEmpty());
}

// INI section of the current mode. Filters and visible columns are kept per mode, so a
// replenishment does not overwrite what was remembered for purchases; an unknown mode falls into
// the purchase section.
QString TFrmsugcom::SecaoSugestao() const
{
    switch (m_modo) {
    case skReposicao:
        return QStringLiteral("SUGESTAOREPOSICAO");
    case skDistribuicao:
        return QStringLiteral("SUGESTAODISTRIBUI");
    default:
        return QStringLiteral("SUGESTAOCOMPRA");
    }
}

// A spontaneous show comes from the window system, for example on restoring a minimised window,
// and must not reload the filters over a running search. Installing the event filter again is
// harmless, since Qt keeps one entry per filter object.
void TFrmsugcom::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    qApp->installEventFilter(this);
    if (!e->spontaneous())
        FormShow();
}

// A hidden window must stop seeing the application's keys, otherwise its filter would go on being
// called for every event of the program.
void TFrmsugcom::hideEvent(QHideEvent* e)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(e);
}

// Starts the filter stage afresh. The lists have to be filled before the remembered values are
// applied, because those are looked up in them; in the other order each lookup would end in no
// selection. btLimparClick calls it again after erasing the section.
void TFrmsugcom::FormShow()
{
    m_dm->AbreTabelas();
    PreencheListas();
    HabilitaEtapa(false);
    AplicaPredefinicoes(true);
    pnFiltros->setVisible(true);
    PCTipo->setCurrentWidget(tsSugestao);
    Cmbcomparativo->setFocus();
}

void TFrmsugcom::PreencheListas()
{
    Cmbcomparativo->clear();
    // The maximum stock comparison is offered for purchases only. Skipping it moves the entries
    // behind it up by one, so the comparison number is stored as item data and is read from there,
    // not from the position.
    for (int i = 0; i <= 6; ++i)
        if (i != tcEstoqueMaximo || m_modo == skCompra)
            Cmbcomparativo->addItem(NomeComparacao(i), i);
    // The entry shows "code - name" and carries the code as data. Qt selects the first item added
    // to an empty combo box, so the selection is taken back afterwards; otherwise a branch nobody
    // chose would be read as a value.
    const auto filiais = m_dm->Filiais();
    for (QComboBox* c : {ComboFil, edFornecedorFil, edMarcaFil, cbFilcla}) {
        c->clear();
        for (const auto& f : filiais)
            c->addItem(f.first + QStringLiteral(" - ") + f.second, f.first);
        c->setCurrentIndex(-1);
    }
    ComboDepto->clear();
    for (const auto& d : m_dm->Departamentos())
        ComboDepto->addItem(d.second, d.first);
    ComboDepto->setCurrentIndex(-1);
    for (int i = 0; i < 4; ++i) {
        ComboClasse[i]->clear();
        for (const auto& c : m_dm->Classes(i + 1))
            ComboClasse[i]->addItem(c.second, c.first);
        ComboClasse[i]->setCurrentIndex(-1);
        const QString legenda = m_dm->ClasseConfigurada(i + 1);
        CheckBoxClasse[i]->setText(legenda.isEmpty() ? QStringLiteral("Classe %1").arg(i + 1) : legenda);
    }
    // These lists hold texts without data, and the text is also what is remembered and what
    // ChaveTabelaPreco later turns into a key. Each list walks its own query.
    for (QComboBox* c : {luTPR1, luTPR2}) {
        c->clear();
        TZQuery* q = c == luTPR1 ? m_dm->qrTPR1 : m_dm->qrTPR2;
        for (q->First(); !q->Eof(); q->Next())
            c->addItem(q->FieldByName(QStringLiteral("DESPRE")).AsString());
        c->setCurrentIndex(-1);
    }
    {
        // Signals are blocked while the list is filled, otherwise the counter text would be
        // rebuilt for each new item. CODTAB is kept behind the visible name as the key under which
        // GravaEstoques remembers the tick.
        const QSignalBlocker b(lbEstoques);
        lbEstoques->clear();
        TZQuery* q = m_dm->qr_Estoques;
        for (q->First(); !q->Eof(); q->Next()) {
            auto* item = new QListWidgetItem(q->FieldByName(QStringLiteral("DESMUL")).AsString(), lbEstoques);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(Qt::UserRole, q->FieldByName(QStringLiteral("CODTAB")).AsString());
        }
    }
    // The position in this list is what the search receives as Ordenacao and what the INI stores:
    // 0 to 3 are the fixed orders, 4 to 7 the four classes. A class without a name still gets an
    // entry, which keeps the positions stable.
    DBComboOrd->clear();
    DBComboOrd->addItems({QStringLiteral("Descrição e Divisão"), QStringLiteral("Referência"),
                          QStringLiteral("Descrição e Sub-Divisão"), QStringLiteral("Departamento")});
    for (int i = 0; i < 4; ++i) {
        const QString legenda = m_dm->ClasseConfigurada(i + 1);
        DBComboOrd->addItem(legenda.isEmpty() ? QStringLiteral("Classe %1").arg(i + 1) : legenda);
    }
    ckReposicaoParaQtdMin->setVisible(m_modo == skDistribuicao);
}

// Switches between the two stages, so that either the filters or the result can be used. Each way
// out of a search or a save passes here, because those handlers disable both panels while they
// work. Returning to the filters also recomputes the group locks.
void TFrmsugcom::HabilitaEtapa(bool resultado)
{
    m_resultado = resultado;
    pnFiltros->setEnabled(!resultado);
    btLimpar->setEnabled(!resultado);
    btPesquisar->setEnabled(!resultado);
    for (QWidget* w : {(QWidget*)btCancelar, (QWidget*)btOK, (QWidget*)btZoom, (QWidget*)btHistorico, (QWidget*)btFiltrar,
                       (QWidget*)btEstoque, (QWidget*)bt_Tracking, (QWidget*)Gridprodutos, (QWidget*)ckCadastrado})
        w->setEnabled(resultado);
    pnResultado->setEnabled(resultado);
    seICMS->setEnabled(resultado && !ckCadastrado->isChecked());
    seIPI->setEnabled(resultado && !ckCadastrado->isChecked());
    if (!resultado)
        AjustaControlesFiltro();
}

// Works out which filter fields are usable from the ticks, the comparison and the mode. It can be
// called at any time and in any number. Later blocks overrule earlier ones, so the locks for the
// caller's supplier and the branch have to stay at the end.
void TFrmsugcom::AjustaControlesFiltro()
{
    // With nothing selected currentData() converts to 0, which could be taken for a comparison
    // number, so the index is tested as well.
    const bool maximo = Cmbcomparativo->currentData().toInt() == tcEstoqueMaximo && Cmbcomparativo->currentIndex() >= 0;
    PintaHabilitado(seMeses, CheckBoxGiroEstoque->isChecked());
    PintaHabilitado(ComboDepto, CheckBoxDepto->isChecked());
    for (int i = 0; i < 4; ++i)
        PintaHabilitado(ComboClasse[i], CheckBoxClasse[i]->isChecked() && CheckBoxClasse[i]->isEnabled());
    const bool fornecedor = CheckBoxFornecedor->isChecked() && CheckBoxFornecedor->isEnabled();
    for (QWidget* w : {(QWidget*)edFornecedorFil, (QWidget*)ComboDlgFornecedor, (QWidget*)btFornecedor})
        PintaHabilitado(w, fornecedor);
    for (QWidget* w : {(QWidget*)edMarcaFil, (QWidget*)ComboDlgMarca, (QWidget*)btMarca})
        PintaHabilitado(w, CheckBoxMarca->isChecked());
    for (QWidget* w : {(QWidget*)cbFilcla, (QWidget*)cbdSeqcla, (QWidget*)btClassificacao})
        PintaHabilitado(w, ck_Classe->isChecked());
    PintaHabilitado(cb_Abc, ck_Abc->isChecked());
    PintaHabilitado(cb_Xyz, ck_Xyz->isChecked());
    PintaHabilitado(edOrdFornecedor_de, CBOrdemFornecedor->isChecked());
    PintaHabilitado(edOrdFornecedor_ate, CBOrdemFornecedor->isChecked());
    for (QWidget* w : {(QWidget*)lbEstoques, (QWidget*)btMarcaEstoques, (QWidget*)btDesmarcaEstoques, (QWidget*)btInverteEstoques})
        PintaHabilitado(w, ckMultEstoques->isChecked());
    // "Estoque Máximo" locks the period, the keep-until date, the balance, the supplier
    // switch, the sales window and the transfers.
    for (QWidget* w : {(QWidget*)dtProporcionalIni, (QWidget*)dtProporcionalFim, (QWidget*)DtEstoque, (QWidget*)CmbSaldo,
                       (QWidget*)dtVenDe, (QWidget*)dtVenAte, (QWidget*)edHorDe, (QWidget*)edHorAte,
                       (QWidget*)CheckBoxConsiderarTransfVenda, (QWidget*)ck_TransferenciasNaSugestao})
        PintaHabilitado(w, !maximo);
    // The locked fields also get fixed values: balance "PP", an empty sales window from 00:00 to
    // 23:59 and no transfers. Locking alone would not do, since remembered values in greyed fields
    // would still be read by the search.
    if (maximo) {
        CmbSaldo->setCurrentIndex(1);
        DefineData(dtVenDe, QDate());
        DefineData(dtVenAte, QDate());
        edHorDe->setText(QStringLiteral("00:00"));
        edHorAte->setText(QStringLiteral("23:59"));
        CheckBoxConsiderarTransfVenda->setChecked(false);
        ck_TransferenciasNaSugestao->setChecked(false);
    }
    // The caller's supplier and the replenishment branch stay locked.
    CheckBoxFornecedor->setEnabled(!maximo && m_codfor.trimmed().isEmpty());
    // Runs after the supplier fields were set by their tick, so a supplier given by the caller
    // stays greyed even though its box is ticked.
    if (!m_codfor.trimmed().isEmpty())
        for (QWidget* w : {(QWidget*)edFornecedorFil, (QWidget*)ComboDlgFornecedor, (QWidget*)btFornecedor})
            PintaHabilitado(w, false);
    // The replenishment branch is fixed; every other mode lets the buyer choose (the window
    // is shown again in another mode after a replenishment).
    CheckBoxFil->setEnabled(m_modo != skReposicao);
    PintaHabilitado(ComboFil, CheckBoxFil->isChecked() && m_modo != skReposicao);
}

// Empties the fields behind an unticked box, back to "no selection" or -1 for the months. A box
// without a case here, such as ckMultEstoques, leaves its fields as they are.
void TFrmsugcom::LimpaGrupo(QCheckBox* caixa)
{
    if (caixa == CheckBoxFil)
        ComboFil->setCurrentIndex(-1);
    else if (caixa == CheckBoxGiroEstoque)
        seMeses->setValue(-1);
    else if (caixa == CheckBoxDepto)
        ComboDepto->setCurrentIndex(-1);
    else if (caixa == CheckBoxFornecedor) {
        edFornecedorFil->setCurrentIndex(-1);
        ComboDlgFornecedor->clear();
        DBNOMFOR->clear();
    } else if (caixa == CheckBoxMarca) {
        edMarcaFil->setCurrentIndex(-1);
        ComboDlgMarca->clear();
        DBNOMMAR->clear();
    } else if (caixa == ck_Classe) {
        cbFilcla->setCurrentIndex(-1);
        cbdSeqcla->clear();
        edDescla->clear();
    } else if (caixa == ck_Abc)
        cb_Abc->setCurrentIndex(-1);
    else if (caixa == ck_Xyz)
        cb_Xyz->setCurrentIndex(-1);
    else if (caixa == CBOrdemFornecedor) {
        edOrdFornecedor_de->clear();
        edOrdFornecedor_ate->clear();
    }
    for (int i = 0; i < 4; ++i)
        if (caixa == CheckBoxClasse[i])
            ComboClasse[i]->setCurrentIndex(-1);
}

// Loads the remembered filters when asked and then lays the caller's values over them. The order
// matters: in replenishment the current branch, and a given supplier in any mode, must win over
// what was stored. With false the filters on screen stay, which btOKClick uses for a further
// search.
void TFrmsugcom::AplicaPredefinicoes(bool leFiltros)
{
    if (leFiltros)
        LeFiltros();
    if (m_modo == skReposicao) {
        CheckBoxFil->setChecked(true);
        DefineValorLista(ComboFil, FilialAtual);
    }
    if (!m_codfor.trimmed().isEmpty()) {
        CheckBoxFornecedor->setChecked(true);
        DefineValorLista(edFornecedorFil, m_filfor);
        ComboDlgFornecedor->setText(m_codfor);
        DBNOMFOR->setText(m_dm->NomeFornecedor(m_filfor, m_codfor));
    }
    AjustaControlesFiltro();
}

void TFrmsugcom::CmbcomparativoChange()
{
    if (Cmbcomparativo->currentData().toInt() == tcEstoqueMaximo)
        PreparaEstoqueMaximo();
    AjustaControlesFiltro();
}

// Runs when the user picks the maximum stock comparison: it ticks the supplier and empties the
// dates that AjustaControlesFiltro locks right afterwards. An empty end of the period is later
// read as today's date on the server.
void TFrmsugcom::PreparaEstoqueMaximo()
{
    CheckBoxFornecedor->setChecked(true);
    DefineData(dtProporcionalIni, QDate());
    DefineData(dtProporcionalFim, QDate());
    DefineData(DtEstoque, QDate());
}

// modo 0 ticks all, 1 unticks all, 2 inverts. With 1 both tests fail, so the result is unticked;
// with 2 a ticked item becomes unticked and the reverse. Signals are blocked so the counter text
// is built once at the end.
void TFrmsugcom::MarcaEstoques(int modo)
{
    {
        const QSignalBlocker b(lbEstoques);
        for (int i = 0; i < lbEstoques->count(); ++i) {
            QListWidgetItem* it = lbEstoques->item(i);
            const bool marcado = modo == 0 || (modo == 2 && it->checkState() != Qt::Checked);
            it->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
        }
    }
    lbEstoquesSelecionados->setText(TextoEstoquesSelecionados());
}

// The comparison gives 0 or 1 and is added up. With three ticks the text is "3 estoque(s)
// selecionada(s)"; with none it is empty, so the label disappears.
QString TFrmsugcom::TextoEstoquesSelecionados() const
{
    int n = 0;
    for (int i = 0; i < lbEstoques->count(); ++i)
        n += lbEstoques->item(i)->checkState() == Qt::Checked;
    return n > 0 ? QString::number(n) + QStringLiteral(" estoque(s) selecionada(s)") : QString();
}

// ------------------------------------------------------------------ partner and classification fields

void TFrmsugcom::SaiDoCodigoFornecedor()
{
    // A blank code is left alone, and so is a disabled field, which covers a supplier fixed by the
    // caller. btPesquisarClick must therefore clear the focus before it disables the panel, or a
    // code just typed would not be completed.
    if (ComboDlgFornecedor->text().trimmed().isEmpty() || !ComboDlgFornecedor->isEnabled())
        return;
    // Branch and padded code go in and come back as the partner found. If none is found the typed
    // code stays and just the name is cleared, so the buyer sees that the code has no match.
    QString fil = ValorLista(edFornecedorFil), cod = Direita(ComboDlgFornecedor->text(), 6);
    if (CriaFrmAchaPar()->LocalizaFornecedor(fil, cod)) {
        DefineValorLista(edFornecedorFil, fil);
        ComboDlgFornecedor->setText(cod);
        DBNOMFOR->setText(m_dm->NomeFornecedor(fil, cod));
    } else {
        DBNOMFOR->clear();
    }
}

void TFrmsugcom::SaiDoCodigoProdutor()
{
    // Same steps as for the supplier, without the test for a disabled field, since no caller fixes
    // the producer.
    if (ComboDlgMarca->text().trimmed().isEmpty())
        return;
    QString fil = ValorLista(edMarcaFil), cod = Direita(ComboDlgMarca->text(), 6);
    if (CriaFrmAchaPar()->LocalizaProdutor(fil, cod)) {
        DefineValorLista(edMarcaFil, fil);
        ComboDlgMarca->setText(cod);
        DBNOMMAR->setText(m_dm->NomeProdutor(fil, cod));
    } else {
        DBNOMMAR->clear();
    }
}

void TFrmsugcom::SaiDaClassificacao()
{
    // An empty sequence after the lookup means nothing was found or chosen; then the description
    // is cleared and the typed text stays. Otherwise branch, padded sequence and description are
    // written together so that they belong to the same entry.
    if (cbdSeqcla->text().trimmed().isEmpty())
        return;
    QString fil = ValorLista(cbFilcla), seq = Direita(cbdSeqcla->text(), 10);
    CriaFrmlccla()->LocalizaClassificacao(fil, seq);
    if (seq.isEmpty()) {
        edDescla->clear();
        return;
    }
    DefineValorLista(cbFilcla, fil);
    cbdSeqcla->setText(Direita(seq, 10));
    edDescla->setText(m_dm->DescricaoClassificacao(fil, Direita(seq, 10)));
}

// ------------------------------------------------------------------ remembered filters

void TFrmsugcom::GravaFiltros()
{
    // Stores the filters under the mode's section, with the object names as keys. LeFiltros has to
    // know the same names, so a new filter control needs a line in both methods.
    TIniFile ini(ObtemArquivoIni());
    const QString s = SecaoSugestao();
    // The partner names and the classification text are stored along with their codes, so loading
    // can show them without a lookup.
    for (QLineEdit* e : {edProdutoInicia, edProdutoCom, edMarIni, edMarCon, edCrescimento, edHorDe, edHorAte, edHorDesde,
                         ComboDlgMarca, ComboDlgFornecedor, cbdSeqcla, DBNOMMAR, DBNOMFOR, edDescla})
        ini.WriteString(s, e->objectName(), e->text());
    ini.WriteInteger(s, QStringLiteral("PCTipo"), PCTipo->currentIndex());
    for (QComboBox* c : {DBComboOrd, Cmbcomparativo, CmbSaldo})
        ini.WriteInteger(s, c->objectName(), c->currentIndex());
    QList<QCheckBox*> caixas{CheckBoxGiroEstoque, CheckBoxFil, CheckBoxMesAtual, CheckBoxConsiderarTransfVenda,
                             ck_TransferenciasNaSugestao, cb_DiasSemPromocao, CheckBoxMarca, CheckBoxFornecedor, ck_Classe,
                             CheckBoxDepto, ck_Abc, ck_Xyz, CBOrdemFornecedor, chkProdDes, chkFORLIN, chPedAberto,
                             chkDepositoAbaixoMinimo, ckReposicaoParaQtdMin, chkSemSaldoDeposito, chkSemNecessidade};
    for (QCheckBox* c : CheckBoxClasse)
        caixas << c;
    for (QCheckBox* c : caixas)
        ini.WriteBool(s, c->objectName(), c->isChecked());
    ini.WriteString(s, QStringLiteral("seMeses"), QString::number(seMeses->value()));
    ini.WriteString(s, QStringLiteral("edOrdFornecedor_de"), edOrdFornecedor_de->text().isEmpty() ? QStringLiteral("0") : edOrdFornecedor_de->text());
    ini.WriteString(s, QStringLiteral("edOrdFornecedor_ate"), edOrdFornecedor_ate->text().isEmpty() ? QStringLiteral("0") : edOrdFornecedor_ate->text());
    // An empty date removes its key. On loading, an absent key gives an empty field again, except
    // for DtEstoque, which then starts at today's date.
    for (QDateEdit* d : {DtEstoque, dtVenDe, dtVenAte, dtProporcionalIni, dtProporcionalFim, dtDatDesde}) {
        if (DataDe(d).isValid())
            ini.WriteString(s, d->objectName(), DataDe(d).toString(QStringLiteral("dd/MM/yyyy")));
        else
            ini.DeleteKey(s, d->objectName());
    }
    // These lists are filled from the database and may change between two runs, so the value is
    // stored and not the position. The short lists with fixed entries above are stored by index.
    QList<QComboBox*> listas{ComboFil, edMarcaFil, edFornecedorFil, cbFilcla, ComboDepto, cb_Abc, cb_Xyz};
    for (QComboBox* c : ComboClasse)
        listas << c;
    for (QComboBox* c : listas)
        ini.WriteString(s, c->objectName(), ValorLista(c));
    ini.WriteString(s, QStringLiteral("luTPR1"), luTPR1->currentText());
    ini.WriteString(s, QStringLiteral("luTPR2"), luTPR2->currentText());
    GravaEstoques();
}

// The sub-stock selection, written as soon as a search copies it (also when the search
// stops afterwards).
void TFrmsugcom::GravaEstoques()
{
    // Stores CODTAB of the ticked entries joined by commas, for example "1,4,7", whether or not
    // the multiple selection is on. LeFiltros splits the text at the commas again, so the keys
    // themselves must not contain one.
    TIniFile ini(ObtemArquivoIni());
    const QString s = SecaoSugestao();
    ini.WriteBool(s, QStringLiteral("MultEstoques"), ckMultEstoques->isChecked());
    QStringList marcados;
    for (int i = 0; i < lbEstoques->count(); ++i)
        if (lbEstoques->item(i)->checkState() == Qt::Checked)
            marcados << lbEstoques->item(i)->data(Qt::UserRole).toString();
    ini.WriteString(s, QStringLiteral("ListaEstoques"), marcados.join(QLatin1Char(',')));
}

void TFrmsugcom::LeFiltros()
{
    // Restores what GravaFiltros wrote. Absent keys give the defaults, so the same method also
    // serves the first use and the state after "Limpar Filtros". It relies on PreencheListas
    // having run.
    const TIniFile ini(ObtemArquivoIni());
    const QString s = SecaoSugestao();
    for (QLineEdit* e : {edProdutoInicia, edProdutoCom, edMarIni, edMarCon, DBNOMMAR, DBNOMFOR, edDescla})
        e->setText(ini.ReadString(s, e->objectName(), QString()));
    // The blank test comes before the padding because Direita would turn an empty value into six
    // spaces, and the field would look empty while holding text. The supplier and the
    // classification below follow the same pattern.
    ComboDlgMarca->setText(ini.ReadString(s, QStringLiteral("ComboDlgMarca"), QString()).trimmed().isEmpty()
                               ? QString()
                               : Direita(ini.ReadString(s, QStringLiteral("ComboDlgMarca"), QString()), 6));
    ComboDlgFornecedor->setText(ini.ReadString(s, QStringLiteral("ComboDlgFornecedor"), QString()).trimmed().isEmpty()
                                    ? QString()
                                    : Direita(ini.ReadString(s, QStringLiteral("ComboDlgFornecedor"), QString()), 6));
    cbdSeqcla->setText(ini.ReadString(s, QStringLiteral("cbdSeqcla"), QString()).trimmed().isEmpty()
                           ? QString()
                           : Direita(ini.ReadString(s, QStringLiteral("cbdSeqcla"), QString()), 10));
    edCrescimento->setText(ini.ReadString(s, QStringLiteral("edCrescimento"), FormatFloat(QStringLiteral("#,##0.00"), 0)));
    edHorDe->setText(ini.ReadString(s, QStringLiteral("edHorDe"), QStringLiteral("00:00")));
    edHorDesde->setText(ini.ReadString(s, QStringLiteral("edHorDesde"), QStringLiteral("00:00")));
    edHorAte->setText(ini.ReadString(s, QStringLiteral("edHorAte"), QStringLiteral("23:59")));
    PCTipo->setCurrentIndex(ini.ReadInteger(s, QStringLiteral("PCTipo"), 0));
    DBComboOrd->setCurrentIndex(ini.ReadInteger(s, QStringLiteral("DBComboOrd"), 0));
    // Keeps a stored position within the list: with 6 entries a stored 9 becomes 5. Without a
    // stored value it is -1, so no comparison is chosen and LeFiltrosTela reports -1.
    Cmbcomparativo->setCurrentIndex(qMin(ini.ReadInteger(s, QStringLiteral("Cmbcomparativo"), -1), Cmbcomparativo->count() - 1));
    CmbSaldo->setCurrentIndex(ini.ReadInteger(s, QStringLiteral("CmbSaldo"), 2));
    QList<QCheckBox*> caixas{CheckBoxGiroEstoque, CheckBoxFil, CheckBoxMesAtual, CheckBoxConsiderarTransfVenda,
                             ck_TransferenciasNaSugestao, cb_DiasSemPromocao, CheckBoxMarca, CheckBoxFornecedor, ck_Classe,
                             CheckBoxDepto, ck_Abc, ck_Xyz, CBOrdemFornecedor, chkProdDes, chkFORLIN, chPedAberto,
                             chkDepositoAbaixoMinimo, ckReposicaoParaQtdMin};
    for (QCheckBox* c : CheckBoxClasse)
        caixas << c;
    for (QCheckBox* c : caixas)
        c->setChecked(ini.ReadBool(s, c->objectName(), false));
    // These two boxes start ticked when nothing is stored, unlike the group above. Ticked means
    // that products without depot balance or without need are kept in the result.
    for (QCheckBox* c : {chkSemSaldoDeposito, chkSemNecessidade})
        c->setChecked(ini.ReadBool(s, c->objectName(), true));
    // The text is read as a number and cut to int, so "3.0" gives 3. A text that is no number
    // gives 0, while an absent key gives -1, the value for "no months".
    seMeses->setValue(int(ini.ReadString(s, QStringLiteral("seMeses"), QStringLiteral("-1")).toDouble()));
    // Normalises the stored limits: "0012" becomes "12" and unreadable text becomes "0".
    const auto ordem = [&](const char* nome) {
        const double v = ini.ReadString(s, QString::fromLatin1(nome), QStringLiteral("0")).toDouble();
        return QString::number(int(v));
    };
    edOrdFornecedor_de->setText(ordem("edOrdFornecedor_de"));
    edOrdFornecedor_ate->setText(ordem("edOrdFornecedor_ate"));
    const QDate hoje = ObtemDataHoraServidor().date();
    // An absent key gives the server's date, not the workstation's. The other dates below stay
    // empty in that case, since an empty text gives an invalid date, which DefineData shows as
    // blank.
    DefineData(DtEstoque, ini.ValueExists(s, QStringLiteral("DtEstoque"))
                              ? QDate::fromString(ini.ReadString(s, QStringLiteral("DtEstoque"), QString()), QStringLiteral("dd/MM/yyyy"))
                              : hoje);
    for (QDateEdit* d : {dtVenDe, dtVenAte, dtProporcionalIni, dtProporcionalFim, dtDatDesde})
        DefineData(d, QDate::fromString(ini.ReadString(s, d->objectName(), QString()), QStringLiteral("dd/MM/yyyy")));
    QList<QComboBox*> listas{ComboFil, edMarcaFil, edFornecedorFil, cbFilcla, ComboDepto, cb_Abc, cb_Xyz};
    for (QComboBox* c : ComboClasse)
        listas << c;
    for (QComboBox* c : listas)
        DefineValorLista(c, ini.ReadString(s, c->objectName(), QString()));
    // A price table name that is no longer in the list gives index -1 and no selection. The
    // default table applies to both lists when nothing was stored yet.
    const QString padrao = m_dm->TabelaPrecoPadrao();
    luTPR1->setCurrentIndex(luTPR1->findText(ini.ReadString(s, QStringLiteral("luTPR1"), padrao)));
    luTPR2->setCurrentIndex(luTPR2->findText(ini.ReadString(s, QStringLiteral("luTPR2"), padrao)));
    ckMultEstoques->setChecked(ini.ReadBool(s, QStringLiteral("MultEstoques"), false));
    const QStringList marcados = ini.ReadString(s, QStringLiteral("ListaEstoques"), QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    {
        // The counter text is updated once after the loop instead of on each tick. A stored key
        // whose sub-stock has left the list is simply not matched.
        const QSignalBlocker b(lbEstoques);
        for (int i = 0; i < lbEstoques->count(); ++i)
            lbEstoques->item(i)->setCheckState(marcados.contains(lbEstoques->item(i)->data(Qt::UserRole).toString())
                                                   ? Qt::Checked
                                                   : Qt::Unchecked);
    }
    lbEstoquesSelecionados->setText(TextoEstoquesSelecionados());
}

// ------------------------------------------------------------------ search

TFiltrosSugestao TFrmsugcom::LeFiltrosTela() const
{
    // Copies the screen into plain values for the validation, without judging them. Unset choices
    // get their own marks: -1 for the comparison and the months, an invalid date for an empty
    // field, an empty string for a list without selection.
    TFiltrosSugestao f;
    f.Modo = m_modo;
    f.TipoComparacao = Cmbcomparativo->currentIndex() < 0 ? -1 : Cmbcomparativo->currentData().toInt();
    f.ExibeGiro = CheckBoxGiroEstoque->isChecked();
    f.Meses = CheckBoxGiroEstoque->isChecked() ? seMeses->value() : -1;
    f.ManterEstoqueAte = DataDe(DtEstoque);
    f.Crescimento = edCrescimento->text();
    f.TipoSaldo = CmbSaldo->currentIndex();
    f.VendasDe = DataDe(dtVenDe);
    f.VendasAte = DataDe(dtVenAte);
    f.HoraVendasDe = edHorDe->text();
    f.HoraVendasAte = edHorAte->text();
    f.PeriodoInicio = DataDe(dtProporcionalIni);
    f.PeriodoFim = DataDe(dtProporcionalFim);
    f.Filial = CheckBoxFil->isChecked();
    f.CodigoFilial = ValorLista(ComboFil);
    f.Produtor = CheckBoxMarca->isChecked();
    f.FilMar = ValorLista(edMarcaFil);
    f.CodMar = ComboDlgMarca->text();
    f.Fornecedor = CheckBoxFornecedor->isChecked();
    f.FilFor = ValorLista(edFornecedorFil);
    f.CodFor = ComboDlgFornecedor->text();
    f.Classificacao = ck_Classe->isChecked();
    f.FilCla = ValorLista(cbFilcla);
    f.SeqCla = cbdSeqcla->text();
    f.Desde = DataDe(dtDatDesde);
    f.HoraDesde = edHorDesde->text();
    f.OrdemFornecedor = CBOrdemFornecedor->isChecked();
    f.OrdemDe = edOrdFornecedor_de->text();
    f.OrdemAte = edOrdFornecedor_ate->text();
    f.Preco1 = luTPR1->currentText();
    f.Preco2 = luTPR2->currentText();
    return f;
}

void TFrmsugcom::MostraFalha(const QString& mensagem, int pagina, const QString& controle)
{
    // The filter stage is restored before the focus is set, because the panel was disabled for the
    // search and a disabled control cannot take the focus. The page is changed first as well, so
    // the control is visible, and the message comes last, over the finished screen.
    HabilitaEtapa(false);
    PCTipo->setCurrentIndex(pagina);
    if (auto* w = findChild<QWidget*>(controle))
        if (w->isEnabled())
            w->setFocus();
    MostraMensagem(mensagem, QStringLiteral("Aviso"), 1);
}

void TFrmsugcom::btPesquisarClick()
{
    // F4 and the button both lead here, and the button is disabled while a result is shown, so
    // this stops a second search over an open result.
    if (!btPesquisar->isEnabled())
        return;
    // Losing the focus makes a line edit report editingFinished, so a partner or classification
    // code just typed is completed before the filters are read. It has to happen before the panel
    // is disabled.
    if (QWidget* foco = QApplication::focusWidget())
        foco->clearFocus();
    pnFiltros->setEnabled(false);
    pnResultado->setEnabled(false);
    // One server time is used for the validation and for the default end of the period, so both
    // agree when the search starts around midnight.
    const QDateTime agora = ObtemDataHoraServidor();
    const TFiltrosSugestao f = LeFiltrosTela();
    const TVerificacaoSugestao v = ValidaFiltrosSugestao(f, agora);
    if (!v.Mensagem.isEmpty())
        return MostraFalha(v.Mensagem, v.Pagina, v.Controle);

    // Copy into the parameters.
    TParametrosSugestao p;
    p.Tipo = m_modo;
    p.LetraTipo = LetraTipoSugestao(m_modo);
    // A branch counts when its box is ticked and an entry is chosen. Without one, purchase and
    // replenishment take all branches, while distribution sets neither flag.
    p.FilialEscolhida = !ValorLista(ComboFil).isEmpty() && CheckBoxFil->isChecked();
    p.Filial = ValorLista(ComboFil);
    p.FilialExcluida = m_modo == skReposicao ? m_excluida : QString();
    p.TodasFiliais = !p.FilialEscolhida && m_modo != skDistribuicao;
    p.Apelido = ApelidoUsuario;
    p.NecessidadeSemFilial = false;
    p.TipoComparacao = f.TipoComparacao;
    p.PeriodoInicio = f.PeriodoInicio;
    // An empty end of the evaluated period becomes today; an empty start is passed on as it is.
    p.PeriodoFim = f.PeriodoFim.isValid() ? f.PeriodoFim : agora.date();
    p.TransferenciasComoVendas = CheckBoxConsiderarTransfVenda->isChecked();
    p.TransferenciasNaSugestao = ck_TransferenciasNaSugestao->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    p.SomenteDiasSemPromocao = cb_DiasSemPromocao->isChecked();
    p.ExibeGiro = CheckBoxGiroEstoque->isChecked();
    p.MesesExibidos = f.Meses;
    // LeFiltros puts today's date into the keep-until field when nothing is stored, even if the
    // remembered comparison is maximum stock. The date is dropped here so it cannot reach that
    // search.
    p.ManterEstoqueAte = f.TipoComparacao == tcEstoqueMaximo ? QDate() : f.ManterEstoqueAte;
    p.Crescimento = v.Crescimento;
    p.VariosEstoques = ckMultEstoques->isChecked();
    // Builds a quoted list for the query, such as '1','4' for two ticked entries. The code is
    // looked up from the visible name and an entry without one is left out, so the list may be
    // empty although something is ticked; the test further down looks at the codes for that
    // reason.
    QStringList codigos;
    for (int i = 0; i < lbEstoques->count(); ++i)
        if (lbEstoques->item(i)->checkState() == Qt::Checked) {
            const QString codigo = m_dm->CodigoEstoque(lbEstoques->item(i)->text());
            if (!codigo.isEmpty())
                codigos << QuotedStr(codigo);
        }
    p.ListaEstoques = codigos.join(QLatin1Char(','));
    // Written here, ahead of the remaining tests, so the sub-stocks are remembered even if the
    // search stops below. The other filters wait until the query has opened.
    GravaEstoques();
    p.VendidoDesde = f.Desde.isValid();
    p.Desde = v.Desde;
    p.Agora = v.Agora;
    p.EscopoPendente = p.FilialEscolhida ? QStringLiteral("C") : QStringLiteral("T");
    m_dm->ChaveTabelaPreco(f.Preco1, p.FilPre1, p.CodPre1);
    m_dm->ChaveTabelaPreco(f.Preco2, p.FilPre2, p.CodPre2);
    p.FiltraFornecedor = f.Fornecedor;
    p.FilFor = f.FilFor;
    // The code gets its width of six again, because the user may have typed a shorter one: "123"
    // becomes three spaces and "123".
    p.CodFor = Direita(f.CodFor, 6);
    p.FiltraOrdemFornecedor = f.OrdemFornecedor;
    p.OrdemDe = f.OrdemDe.trimmed();
    p.OrdemAte = f.OrdemAte.trimmed();
    // The flag decides whether the pattern is used. An empty field still gives a pattern, "%" or
    // "%%", so the pattern alone does not tell that a filter is set. With "PARAF" typed the two
    // forms are "PARAF%" and "%PARAF%".
    p.NomeInicia = !edProdutoInicia->text().isEmpty();
    p.PadraoNomeInicia = edProdutoInicia->text() + QLatin1Char('%');
    p.NomeContem = !edProdutoCom->text().isEmpty();
    p.PadraoNomeContem = QLatin1Char('%') + edProdutoCom->text() + QLatin1Char('%');
    p.FiltraProdutor = f.Produtor;
    p.FilMar = f.FilMar;
    p.CodMar = Direita(f.CodMar, 6);
    // A ticked group filters, also with no entry chosen (then nothing matches).
    p.FiltraDepartamento = CheckBoxDepto->isChecked();
    p.Departamento = ValorLista(ComboDepto);
    for (int i = 0; i < 4; ++i) {
        p.FiltraClasse[i] = CheckBoxClasse[i]->isChecked() && CheckBoxClasse[i]->isEnabled();
        p.Classe[i] = ValorLista(ComboClasse[i]);
    }
    p.FiltraClassificacao = f.Classificacao;
    p.FilCla = f.FilCla;
    p.SeqCla = Direita(f.SeqCla, 10);
    p.MarcaInicia = !edMarIni->text().isEmpty();
    p.PadraoMarcaInicia = edMarIni->text() + QLatin1Char('%');
    p.MarcaContem = !edMarCon->text().isEmpty();
    p.PadraoMarcaContem = QLatin1Char('%') + edMarCon->text() + QLatin1Char('%');
    p.FiltraAbc = ck_Abc->isChecked();
    p.Abc = cb_Abc->currentText();
    p.FiltraXyz = ck_Xyz->isChecked();
    p.Xyz = cb_Xyz->currentText();
    // The boxes say "also consider", the parameters say "only", so both are inverted. The depot
    // balance and need settings below are turned round in the same way.
    p.SomenteAtivos = !chkProdDes->isChecked();
    p.SomenteEmLinha = !chkFORLIN->isChecked();
    // The sales window comes from the validation result, which has joined the dates and times, and
    // not from the raw fields in f.
    p.JanelaVendas = v.JanelaVendas;
    p.VendasDe = v.VendasDe;
    p.VendasAte = v.VendasAte;
    p.IgnoraPedidosAbertos = chPedAberto->isChecked();
    // The search takes the letters "AM", "PP" or "QS" here, whereas f.TipoSaldo holds the position
    // in the list.
    p.TipoSaldo = CmbSaldo->currentData().toString();
    // No selection counts as the first order instead of passing -1 on.
    p.Ordenacao = qMax(0, DBComboOrd->currentIndex());
    p.ExigeSaldoDeposito = !chkSemSaldoDeposito->isChecked();
    p.ExigeNecessidade = !chkSemNecessidade->isChecked();
    // Without a configuration row the two settings keep the values they have in a new parameter
    // record.
    if (!m_dm->CFG->IsEmpty()) {
        p.GiroEstoque = m_dm->CFG->FieldByName(QStringLiteral("GIRO_ESTOQUE")).AsString();
        p.TipoDiaPontoPedido = m_dm->CFG->FieldByName(QStringLiteral("TIPDIA_VDU_PP")).AsString();
    }
    // The box is hidden outside distribution but may still be ticked, so the mode is tested too.
    p.ConsideraEstoqueMinimo = m_modo == skDistribuicao && ckReposicaoParaQtdMin->isChecked();

    // 4, 5.
    if (p.VariosEstoques && codigos.isEmpty())
        return MostraFalha(QStringLiteral("Selecione um Estoque."), 2, QStringLiteral("lbEstoques"));
    // At least one condition on the products is required. The branch, the sub-stocks, the price
    // tables and the sales window are not in this list, so a search narrowed by those alone stops
    // here.
    if (!(p.NomeInicia || p.NomeContem || p.FiltraProdutor || p.FiltraDepartamento || p.FiltraClasse[0] || p.FiltraClasse[1]
          || p.FiltraClasse[2] || p.FiltraClasse[3] || p.FiltraFornecedor || p.MarcaInicia || p.MarcaContem
          || p.FiltraClassificacao || p.FiltraAbc || p.FiltraXyz))
        return MostraFalha(QStringLiteral("Preencha pelo menos uma das condições para filtrar os Produtos."), 1,
                           QStringLiteral("edProdutoInicia"));

    // 6. Build and open.
    try {
        // A failed query brings the filter stage back with the values still on screen. The
        // remembered filters are not touched in that case, apart from the sub-stocks written
        // above.
        m_dm->Pesquisa(p, CheckBoxMesAtual->isChecked());
    } catch (const std::exception& e) {
        HabilitaEtapa(false);
        MostraMensagem(QStringLiteral("Erro ao efetuar pesquisa.\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    // 7, 8.
    PreparaResultado(p);
    // The filters are remembered once the query has opened, also when it finds nothing, so the
    // buyer can come back to them.
    GravaFiltros();
    // 9.
    if (m_dm->qrDim_Pesquisa->IsEmpty()) {
        // An empty result is closed before the message, and the window stays in the filter stage
        // with the focus on the product page.
        m_dm->qrDim_Pesquisa->Close();
        MostraFalha(QStringLiteral("Nenhum produto encontrado para sugerir."), 1, QStringLiteral("edProdutoInicia"));
        return;
    }
    HabilitaEtapa(true);
    Gridprodutos->setFocus();
}

// Prepares fields and grid for a new result. The steps build on each other: field properties,
// titles, grid columns, the column menu made from them, the remembered visibility, then the zoom
// on top. The group titles come last because they are set on the finished columns.
void TFrmsugcom::PreparaResultado(const TParametrosSugestao& p)
{
    TZQuery* r = m_dm->qrDim_Pesquisa;
    m_mesesPesquisa = p.MesesExibidos;
    const bool precos = TemPermissao(410);
    for (int i = 0; i < r->FieldCount(); ++i) {
        TZField& f = r->Fields(i);
        const QString nome = f.FieldName().toUpper();
        // The buyer may change the suggested quantity, and the price with permission 410, which is
        // also what lets btOKClick update the purchase prices. The grey cell colour follows this
        // flag.
        f.ReadOnly = !(nome == QLatin1String("SUGCOM") || nome == QLatin1String("AUX_SUGCOM")
                       || (precos && nome == QLatin1String("PRECOM")));
        // All fields are hidden first and shown again through the table, so a helper field of the
        // query that is not in kColunas stays out of the grid.
        f.Visible = false;
    }
    for (const TColunaResultado& c : kColunas) {
        // A column the query did not deliver is passed over, so the table may list more fields
        // than a given search returns.
        TZField* f = r->FindField(QString::fromLatin1(c.campo));
        if (!f)
            continue;
        f->Visible = true;
        f->DisplayWidth = c.largura;
        if (*c.titulo)
            f->DisplayLabel = QString::fromUtf8(c.titulo);
        if (c.digitos > 0)
            ConfiguraCampoNumerico(f, c.digitos, c.decimais, false, c.decimais);
    }
    // With 6 months VENDA01 to VENDA06 stay visible and VENDA07 to VENDA13 are hidden; with -1 or
    // 0 none is shown. Total and average follow the same count.
    for (int i = 1; i <= 13; ++i)
        if (TZField* f = r->FindField(QStringLiteral("VENDA%1").arg(i, 2, 10, QLatin1Char('0'))))
            f->Visible = i <= p.MesesExibidos;
    for (const char* c : {"TOTVEN", "MEDVEN"})
        if (TZField* f = r->FindField(QString::fromLatin1(c)))
            f->Visible = p.MesesExibidos > 0;
    if (TZField* f = r->FindField(QStringLiteral("GIREST")))
        f->Visible = p.ExibeGiro;
    TitulosColunas(p);
    Gridprodutos->AtualizaColunas();
    AtualizaMenuColunas();
    LeColunasVisiveis(pmColunas, Gridprodutos, ColunasFixas(), SecaoSugestao());
    // A pressed zoom keeps its four columns hidden in the new result.
    if (m_zoom)
        AplicaZoom();
    TitulosDeGrupo();
}

// The group titles over the days until stock-out and over the evaluated period.
void TFrmsugcom::TitulosDeGrupo()
{
    // Each column is copied, given its group title and turned into a text line; the whole list
    // then goes back to the grid. Columns without a group are included unchanged, because
    // SetSelected receives the complete set of columns.
    QStringList linhas;
    for (TZColunaGrade c : Gridprodutos->Colunas()) {
        const QString campo = c.campo.toUpper();
        if (campo == QLatin1String("TMPEST") || campo == QLatin1String("TMPEST2"))
            c.grupo = QStringLiteral("Dias para Esgotamento");
        else if (campo == QLatin1String("DATAVAINI") || campo == QLatin1String("DATAVAFIM"))
            c.grupo = QStringLiteral("Período Avaliado");
        linhas << c.Linha();
    }
    Gridprodutos->SetSelected(linhas);
}

void TFrmsugcom::TitulosColunas(const TParametrosSugestao& p)
{
    TZQuery* r = m_dm->qrDim_Pesquisa;
    // The month captions come from the data: VENDA03 takes its title from PERI03 of the first row.
    // An empty result has no row to read, so the labels stay as they are.
    if (!r->IsEmpty()) {
        r->First();
        // The number is padded to two digits, 3 to "03", to match the field names.
        for (int i = 1; i <= 13; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            if (TZField* f = r->FindField(QStringLiteral("VENDA") + n))
                f->DisplayLabel = r->FieldByName(QStringLiteral("PERI") + n).AsString();
        }
    }
    if (TZField* f = r->FindField(QStringLiteral("TOTVEN")))
        f->DisplayLabel = QStringLiteral("Total das~Vendas em ") + TextoMeses(p.MesesExibidos);
    if (TZField* f = r->FindField(QStringLiteral("MEDVEN")))
        f->DisplayLabel = QStringLiteral("Média Mensal das~Vendas em ") + TextoMeses(p.MesesExibidos);
    if (TZField* f = r->FindField(QStringLiteral("PRECOV1")))
        f->DisplayLabel = QStringLiteral("Preço de Venda~") + luTPR1->currentText();
    if (TZField* f = r->FindField(QStringLiteral("PRECOV2")))
        f->DisplayLabel = QStringLiteral("Preço de Venda~") + luTPR2->currentText();
    for (int i = 1; i <= 4; ++i)
        if (TZField* f = r->FindField(QStringLiteral("CLASS%1").arg(i))) {
            const QString legenda = m_dm->ClasseConfigurada(i);
            f->DisplayLabel = legenda.isEmpty() ? QStringLiteral("Classe %1").arg(i) : legenda;
        }
}

void TFrmsugcom::AtualizaMenuColunas()
{
    MontaMenuColunas(pmColunas, Gridprodutos, ColunasFixas(),
                     [this](QAction* item) { AlternaColunaMenu(item, Gridprodutos); });
}

// ------------------------------------------------------------------ result toolbar

bool TFrmsugcom::LinhaDestacada() const
{
    // The pressed button is tested before the query, so nothing is read while the highlight is
    // off. -4 and 4 themselves are within the interval; 4.01 is highlighted. A closed or empty
    // result is not highlighted.
    TZQuery* r = m_dm->qrDim_Pesquisa;
    if (!m_destaca || !r->Active() || r->IsEmpty())
        return false;
    const double t = r->FieldByName(QStringLiteral("TRASIG")).AsFloat();
    return t < -4 || t > 4;
}

void TFrmsugcom::btZoomClick()
{
    m_zoom = btZoom->isChecked();
    AplicaZoom();
}

// Hides the four descriptive columns and shows their contents in the panel below, or the reverse.
// PreparaResultado calls it too when the button is still pressed, since a new result makes these
// fields visible again.
void TFrmsugcom::AplicaZoom()
{
    TZQuery* r = m_dm->qrDim_Pesquisa;
    for (const char* c : {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB"})
        if (TZField* f = r->FindField(QString::fromLatin1(c)))
            f->Visible = !m_zoom;
    Gridprodutos->AtualizaColunas();
    btZoom->setToolTip(m_zoom ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
    pnZoom->setVisible(m_zoom);
    AtualizaZoom();
}

void TFrmsugcom::AtualizaZoom()
{
    TZQuery* r = m_dm->qrDim_Pesquisa;
    // Called on each row change and after closing, so it has to cope with a closed or empty query;
    // then it clears the text.
    if (!m_zoom || !r->Active() || r->IsEmpty()) {
        lbZoom->clear();
        return;
    }
    // The four values go into one arg call, which replaces all marks in a single pass. With
    // chained calls a description that contains "%2" would itself be replaced.
    lbZoom->setText(QStringLiteral("Descrição: %1\nEspecificação: %2\nDivisão: %3\nSubdivisão: %4")
                        .arg(r->FieldByName(QStringLiteral("DESMAT")).AsString(),
                             r->FieldByName(QStringLiteral("ESPMAT")).AsString(),
                             r->FieldByName(QStringLiteral("ITEDIV")).AsString(),
                             r->FieldByName(QStringLiteral("ITESUB")).AsString()));
}

void TFrmsugcom::btHistoricoClick()
{
    TZQuery* r = m_dm->qrDim_Pesquisa;
    // Without a current row the history opens with an empty reference. The reference is set for
    // the history window and cleared again afterwards, so it does not stay behind for a later
    // opening.
    const QString referencia = r->Active() && !r->IsEmpty() ? r->FieldByName(QStringLiteral("REFPRO")).AsString() : QString();
    DefineReferenciaHistorico(referencia);
    MostraHistoricoProduto(referencia);
    DefineReferenciaHistorico(QString());
}

void TFrmsugcom::btFiltrarClick() { m_dm->FiltraSugestao(btFiltrar->isChecked()); }

void TFrmsugcom::bt_TrackingClick()
{
    // A repaint is enough, because the cell colours ask LinhaDestacada again for each cell; the
    // query is not touched.
    m_destaca = bt_Tracking->isChecked();
    Gridprodutos->viewport()->update();
}

void TFrmsugcom::btCancelarClick()
{
    // Drops the result and the stock position and goes back to the filters, which keep their
    // values. The dialog stays open; leaving it takes a second cancel.
    m_dm->qrDim_Pesquisa->Close();
    m_dm->qrDin_saldo->Close();
    HabilitaEtapa(false);
}

void TFrmsugcom::btLimparClick()
{
    // Anything but "yes" leaves the filters alone. Just the section of the current mode is erased,
    // and FormShow then loads the defaults and applies the caller's branch and supplier again.
    if (MostraMensagem(QStringLiteral("Esta ação limpará todos seus filtros. Deseja continuar?"), QStringLiteral("Sugestão Compras"), 3)
        != idYes)
        return;
    TIniFile ini(ObtemArquivoIni());
    ini.EraseSection(SecaoSugestao());
    FormShow();
}

// ------------------------------------------------------------------ OK

void TFrmsugcom::btOKClick()
{
    // The menu entries and the keys call this directly, so the button's state is tested here and
    // not trusted to the click.
    if (!btOK->isEnabled())
        return;
    if (m_modo != skDistribuicao && !m_pedido) {
        // Opened without an order: nothing could be added, so nothing is said to be.
        MostraMensagem(QStringLiteral("Não há pedido aberto para receber os itens sugeridos."), QStringLiteral("Aviso"), 1);
        return;
    }
    // The focus is taken off first and the row posted afterwards, so a value still being edited in
    // the last row is part of what is saved.
    if (QWidget* foco = QApplication::focusWidget())
        foco->clearFocus();
    pnFiltros->setEnabled(false);
    pnResultado->setEnabled(false);
    TZQuery* r = m_dm->qrDim_Pesquisa;
    if (r->State() == TZDataSetState::dsEdit)
        r->Post();
    // The steps below walk through the whole result. Disabled controls keep the grid from
    // following each row and the stock panel from reloading.
    r->DisableControls();
    setUpdatesEnabled(false);
    bool falhou = false;
    try {
        // The prices are updated before the items are made, under the same permission that let the
        // buyer edit them. Printing comes after saving and before the query is closed, while the
        // result is still there to be read.
        if (TemPermissao(410))
            m_dm->AtualizaPrecoCompra();
        if (m_modo == skDistribuicao)
            TransfereDistribuicao();
        else
            AdicionaItensPedido(*m_pedido);
        if (ImprimeAoSalvar)
            ImprimeSugestao();
    } catch (const std::exception& e) {
        falhou = true;
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
    // Reached on success and on failure, because the handler above does not throw on. Leaving
    // these out on one path would freeze the window's painting or the grid.
    setUpdatesEnabled(true);
    r->EnableControls();
    // After a failure the result stays open, so the buyer keeps the quantities typed and can press
    // OK again.
    if (falhou) {
        HabilitaEtapa(true);
        return;
    }
    r->Close();
    m_dm->qrDin_saldo->Close();
    // Set before the question, so that cancelling a further search still closes the window with
    // Accepted: items are already in the order.
    m_ok = true;
    if (m_modo != skDistribuicao
        && MostraMensagem(QStringLiteral("Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"),
                          QStringLiteral("Confirmação"), 3)
               == idYes) {
        // Another search starts from the filters on screen; just the caller's branch and supplier
        // are laid over them again. Distribution skips the question and closes at once.
        HabilitaEtapa(false);
        AplicaPredefinicoes(false);
        Cmbcomparativo->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

void TFrmsugcom::MenuSalvaClick()
{
    // A click toggles a checkable entry, so choosing the entry that is already ticked would untick
    // it. Setting both ticks by hand makes the two act as alternatives.
    MenuSalva->setChecked(true);
    MenuSalvaImprime->setChecked(false);
    btOK->setProperty("ImageIndex", 93);
    ImprimeAoSalvar = false;
    btOKClick();
}

void TFrmsugcom::ImprimeClick(QAction* item)
{
    // Chooses "save and print" and saves at once. The view and the print flag have to be set
    // before btOKClick, which prints within the same call.
    MenuSalvaImprime->setChecked(true);
    MenuSalva->setChecked(false);
    // The view is the entry's parent menu: "Padrão" of a view, or a template listed in it.
    QString visao;
    // An entry belongs to the view whose menu contains it. This lets templates, which are added
    // later and have no handler of their own, be told apart without looking at their names.
    for (QAction* v : {VisaoPorFilial, VisaoGeral})
        if (v->menu() && v->menu()->actions().contains(item))
            visao = v->objectName();
    VisaoImpressao = visao;
    btOK->setProperty("ImageIndex", 33);
    ImprimeAoSalvar = true;
    btOKClick();
}

void TFrmsugcom::LegendasMenuOK()
{
    const bool distribuicao = m_modo == skDistribuicao;
    MenuSalva->setText(distribuicao ? QStringLiteral("Salvar (Distribuição)") : QStringLiteral("Salvar"));
    MenuSalvaImprime->setText(distribuicao ? QStringLiteral("Salvar e Imprimir (Distribuição)")
                                           : QStringLiteral("Salvar e Imprimir"));
    MenuSalvaImprime->setVisible(true);
}

void TFrmsugcom::AdicionaItensPedido(TfrmPedCompra& pedido)
{
    // Moves the suggested quantities into the order's item data set. It works on the order
    // window's own counters, field protection and calculations, so the new items go through the
    // same value chain the window applies to an item.
    TdmPedCompra* dm = pedido.Dm();
    TZQuery* item = dm->Item;
    TZQuery* cab = dm->Pedido;
    TZQuery* r = m_dm->qrDim_Pesquisa;
    // 1.
    if (item->IsEmpty()) {
        item->Close();
        item->Open();
        dm->FormataItens();
        pedido.DefineContadoresItens(0, 0);
    } else {
        // With items present the numbering goes on from the window's counter and the order from
        // the number of rows; an empty order starts both at 0.
        pedido.DefineContadoresItens(pedido.ContadorNumeroItem(), item->RecordCount());
    }
    // 2, 3.
    const bool protegido = pedido.CamposProtegidos();
    if (protegido)
        pedido.ProtegeCamposItem(false);
    // The order's grid stands still while items are added. fim undoes this on each path.
    item->DisableControls();
    const QDateTime agora = ObtemDataHoraServidor();
    const bool cadastrado = ckCadastrado->isChecked();
    // Closing steps for success and failure alike: renumber the lines, go to the first item,
    // switch the grid on and put the field protection back if it was set before. Skipping it after
    // an error would leave the order window unprotected and frozen.
    const auto fim = [&] {
        pedido.RenumeraLinhas(0);
        item->First();
        item->EnableControls();
        if (protegido)
            pedido.ProtegeCamposItem(true);
    };
    try {
        for (r->First(); !r->Eof(); r->Next()) {
            // A suggestion of 0 makes no item, so the buyer drops a product by entering 0.
            const double sugcom = r->FieldByName(QStringLiteral("SUGCOM")).AsFloat();
            if (sugcom == 0)
                continue;
            // A negative SIGNAT marks a deactivated product; it is added after an explicit yes,
            // and otherwise the loop goes on with the next one.
            if (r->FieldByName(QStringLiteral("SIGNAT")).AsFloat() < 0
                && MostraMensagem(QStringLiteral("Produto ") + r->FieldByName(QStringLiteral("DESMAT")).AsString() + QLatin1Char(' ')
                                      + r->FieldByName(QStringLiteral("ESPMAT")).AsString()
                                      + QStringLiteral(" está desativado.\r\n\r\nDeseja adicioná-lo mesmo assim?"),
                                  QStringLiteral("Confirmação"), 3)
                       != idYes)
                continue;
            // The reference is the key for finding an item already in the order. That item is
            // deleted, not added to: with 10 in the order and 4 suggested, the new item has 4. It
            // also gets a new number, and fim renumbers the lines afterwards.
            const QString refpro = r->FieldByName(QStringLiteral("REFPRO")).AsString();
            // An item of the same reference is replaced.
            if (item->Locate(QStringLiteral("CODBUS"), refpro))
                item->Delete();
            // From here to Post the new record is open, and the helpers below write into it. An
            // error in between is caught, and the half-filled item is cancelled.
            item->Append();
            const auto poe = [item](const char* campo, const QVariant& v) {
                item->FieldByName(QString::fromLatin1(campo)).SetValue(v);
            };
            const auto de = [r](const char* campo) { return r->FieldByName(QString::fromLatin1(campo)).Value(); };
            poe("CODFIL", cab->FieldByName(QStringLiteral("CODFIL")).Value());
            poe("NUMPED", cab->FieldByName(QStringLiteral("NUMPED")).Value());
            poe("FILENT", cab->FieldByName(QStringLiteral("CODFIL")).Value());
            poe("NUMITE", pedido.ProximoNumeroItem());
            poe("ORDITE", pedido.ProximaOrdemItem());
            // These fields have the same name on both sides and can be copied in a loop; the ones
            // after it differ in name and are paired by hand.
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"})
                poe(c, de(c));
            poe("NOMITDIV", de("ITEDIV"));
            poe("NOMITSUB", de("ITESUB"));
            poe("FLGEST", QStringLiteral("A"));
            poe("ATU_EM", agora);
            poe("CODMOE", 0);
            // The unit names cross over: the item's UNICOM takes UNIFOR, while the result's UNICOM
            // goes to DESMEDCOM. The sale unit follows the same pattern with UNIDAD and UNIVEN, so
            // these must not be moved into the loop of equal names.
            poe("UNICOM", de("UNIFOR"));
            poe("DESMEDCOM", de("UNICOM"));
            poe("VALCON", de("VALCON"));
            poe("UNIVEN", de("UNIDAD"));
            poe("DESMEDVEN", de("UNIVEN"));
            for (const char* c : {"VLRVEN", "QTDENT", "QTDCAN", "CODMUL"})
                poe(c, 0);
            poe("QTDPED", sugcom);
            poe("CODBUS", refpro);
            poe("DATCOM", de("DATCOM"));
            const double precom = r->FieldByName(QStringLiteral("PRECOM")).AsFloat();
            // Price times quantity, for example 2.50 x 4 = 10.00, unless ckCadastrado is on, which
            // starts the item at zero.
            item->FieldByName(QStringLiteral("VLRITE"))
                .SetAsCurrency(cadastrado ? Currency() : Currency::DoReal(precom * sugcom));
            for (const char* c : {"PRECOM", "QTDMIN", "QTDMAX", "PTOPED", "QTDREP", "GIREST", "TOTVEN", "MEDVEN"})
                poe(c, de(c));
            // The item has six month fields, VENDA1 to VENDA6, filled from VENDA01 to VENDA06; the
            // later months of the result are not carried over.
            for (int i = 1; i <= 6; ++i)
                poe(QStringLiteral("VENDA%1").arg(i).toLatin1().constData(), de(QStringLiteral("VENDA%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData()));
            // The quantity is worked out first, then the value chain runs on one set of values in
            // this order. VLRBRU is read further down as the tax base, so the chain has to be
            // finished by then.
            pedido.CalculaQtdIte();
            pedido.AplicaCadeiaItem([](TValoresItemPedido& v) {
                CalculaVlrUni(v);
                CalculaVlrBru(v, 2);
                CalculaVlrDes(v);
                CalculaVlrUsd(v);
            });
            // With ckCadastrado the rates go in as 0 and the flag as "F"; otherwise the two rates
            // of the toolbar apply to each item of this run and the flag is "T".
            if (cadastrado) {
                poe("IPIITE", 0);
                poe("ICMITE", 0);
                poe("ICMIPI_SUG", QStringLiteral("F"));
            } else {
                poe("ICMITE", seICMS->value());
                poe("IPIITE", seIPI->value());
                poe("ICMIPI_SUG", QStringLiteral("T"));
            }
            // The gross value becomes the ICMS base, and the tax is rate / 100 x base: 18 on
            // 250.00 gives 45.00. The rate must be in the record before this, and a rate of 0
            // gives 0.
            const Currency basicm = item->FieldByName(QStringLiteral("VLRBRU")).AsCurrency();
            item->FieldByName(QStringLiteral("BASICM")).SetAsCurrency(basicm);
            item->FieldByName(QStringLiteral("VLRICM"))
                .SetAsCurrency(Currency::DoReal(item->FieldByName(QStringLiteral("ICMITE")).AsFloat() / 100.0 * basicm.ParaReal()));
            item->Post();
        }
    } catch (...) {
        // Drops the item that was being filled, if there is one; items posted earlier in the loop
        // stay in the order. fim tidies up, and the error goes on to btOKClick, which shows it.
        if (item->State() != TZDataSetState::dsBrowse)
            item->Cancel();
        fim();
        throw;
    }
    fim();
}

// ------------------------------------------------------------------ keys and close

// Every control of the window hands its keys to the window first (an application filter
// while the window is shown: the cell editors of the grid come and go), so F4 in a list,
// Ctrl+Left in a text field or Enter in a check box do what the window says.
bool TFrmsugcom::TrataTecla(QKeyEvent* e, QWidget* alvo)
{
    // The grid's own keys: the key is in the grid when the grid (or its cell editor) has the
    // focus, also when the grid lets it pass on to its parents.
    const auto daGrade = [this](QWidget* w) { return w && (w == Gridprodutos || Gridprodutos->isAncestorOf(w)); };
    // The focus is tested as well as the target. When the grid ignores a key Qt offers it to the
    // parents, and then the target is no longer the grid although the key was typed there.
    const bool naGrade = daGrade(alvo) || daGrade(QApplication::focusWidget());
    const int tecla = e->key();
    // Ctrl+Left hides the filter panel to give the result more room and Ctrl+Right shows it.
    // Tested before the plain keys, and for a text field too, where Qt would move by words.
    if ((e->modifiers() & Qt::ControlModifier) && (tecla == Qt::Key_Left || tecla == Qt::Key_Right)) {
        pnFiltros->setVisible(tecla == Qt::Key_Right);
        return true;
    }
    switch (tecla) {
    // F12 saves and F4 searches, each while its button is enabled, so the stage decides which one
    // works. Otherwise the key is not taken and goes on to the control.
    case Qt::Key_F12:
        if (!btOK->isEnabled())
            return false;
        btOKClick();
        return true;
    case Qt::Key_F4:
        if (!btPesquisar->isEnabled())
            return false;
        btPesquisarClick();
        return true;
    // The first Escape leaves the result and returns to the filters, the next one closes the
    // window.
    case Qt::Key_Escape:
        if (m_resultado)
            btCancelarClick();
        else
            close();
        return true;
    // Outside the grid Enter saves in the result stage and moves to the next control in the filter
    // stage, so the buyer can go through the filters with Enter.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The grid moves to its next cell itself.
        if (naGrade)
            return false;
        if (btOK->isEnabled())
            btOKClick();
        else
            focusNextChild();
        return true;
    default:
        return false;
    }
}

void TFrmsugcom::keyPressEvent(QKeyEvent* e)
{
    // Catches keys sent to the window itself. Enter and Escape that TrataTecla handles do not
    // reach QDialog, whose own treatment would press a default button or reject the dialog.
    if (TrataTecla(e, this))
        return e->accept();
    QDialog::keyPressEvent(e);
}

bool TFrmsugcom::eventFilter(QObject* objeto, QEvent* evento)
{
    // The filter sees the events of the whole program, so it takes key presses of this window's
    // widgets only. isAncestorOf is false for widgets in a separate window, which leaves the keys
    // of an open list, a menu or another dialog alone.
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType()) {
        auto* w = static_cast<QWidget*>(objeto);
        if ((w == this || isAncestorOf(w)) && TrataTecla(static_cast<QKeyEvent*>(evento), w))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmsugcom::reject()
{
    // In the result stage a reject is one step back, not the end. From the filter stage the window
    // ends with Accepted if an earlier OK already saved something, so the caller learns of it.
    if (m_resultado) {
        btCancelarClick();
        return;
    }
    done(m_ok ? QDialog::Accepted : QDialog::Rejected);
}

void TFrmsugcom::closeEvent(QCloseEvent* e)
{
    // Closing is always allowed.
    m_resultado = false;
    // The base class calls reject(). With m_resultado still set, that would just go back to the
    // filters and the window would stay open, which is why the flag is cleared before this call.
    QDialog::closeEvent(e);
}

// Common end of the dialog. The visible columns are stored while the grid still has them, then the
// tables are closed; Prepara and FormShow open them again next time. The base call comes last, as
// it hides the window and ends exec.
void TFrmsugcom::done(int resultado)
{
    GravaColunasVisiveis(pmColunas, Gridprodutos, SecaoSugestao());
    m_dm->FechaTabelas();
    m_resultado = false;
    QDialog::done(resultado);
}

// Registers the window's factory when the program starts, before main. The parent passed in is
// ignored, as the shared window is created without one, and asking again returns the same
// instance.
static TRegistraCriacaoInicial s_registro(440, "Frmsugcom", [](QObject*) -> QObject* { return CriaFrmsugcom(); });
