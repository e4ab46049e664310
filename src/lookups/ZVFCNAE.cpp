/*
 * Lets the user pick an economic activity: a first-level entry chosen in the combo loads that
 * branch of ZV_NAE, AninhaCNAE turns the flat rows into parent links, and the tree is built from
 * them. The current node's text travels through the global CNAESelecionado, and OK or a double
 * click passes it to DefineCNAE. That function hands it to the plugged-in destination, or to a
 * default that checks the shape and keeps the code. The combo is filled when the form is shown, so
 * a branch can be loaded only after Exibe.
 */
#include "ZVFCNAE.h"

#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

// Written by the tree's currentItemChanged handler and read by OK and the double click; it is
// emptied when the tree reports no current node.
QString CNAESelecionado;
TfrmCNAE* frmCNAE = nullptr;

namespace {
const QString NenhumCNAE = QStringLiteral("Nenhum código de CNAE foi selecionado!");
constexpr int PapelCodigo = Qt::UserRole;

// A static inside a function is built at first use, so a destination can be plugged in even while
// another file's globals are still being constructed.
TDefineCNAE& Destino()
{
    static TDefineCNAE d;
    return d;
}

TCNAEDefinido& Definido()
{
    static TCNAEDefinido d;
    return d;
}

// A seven-character code followed by " - " and the name.
bool EhCodigoCNAE(const QString& texto) { return texto.size() >= 9 && texto.at(8) == QLatin1Char('-'); }

bool DefineCNAEPadrao(const QString& texto)
{
    // In "4711302 - NAME" the code fills positions 0 to 6, a blank is at 7 and the hyphen at 8. A
    // shorter code, as in "47 - NAME", has no hyphen at 8 and is refused with the warning.
    if (texto.trimmed().isEmpty() || !EhCodigoCNAE(texto)) {
        MostraMensagem(NenhumCNAE, QStringLiteral("Aviso"), 1);
        return false;
    }
    Definido() = {texto.left(7), texto.mid(9)};
    return true;
}
} // namespace

void DefineDestinoCNAE(TDefineCNAE destino) { Destino() = std::move(destino); }

bool DefineCNAE(const QString& texto) { return Destino() ? Destino()(texto) : DefineCNAEPadrao(texto); }

const TCNAEDefinido& CNAEDefinido() { return Definido(); }

// Levels 1, 2, 3, 2 give parents -1, 0, 1, 0: the fourth row finds row 0 as the last one of level
// 1. A parent's index is below its child's, which lets the tree be built in one pass.
QVector<int> AninhaCNAE(const QVector<TLinhaCNAE>& linhas)
{
    // The last row read at each level; every level starts at the first row.
    QVector<int> ultimo(10, 0);
    QVector<int> pais;
    for (int i = 0; i < linhas.size(); ++i) {
        const int nivel = linhas[i].nivel;
        int pai = -1;
        if (nivel > 1) {
            // A level beyond the table also falls back to row 0. The result can equal i only for
            // row 0 itself, which then becomes a root.
            pai = ultimo.value(nivel - 1, 0);
            if (pai >= i)
                pai = -1;  // no node yet above the first row
        }
        pais << pai;
        if (nivel >= 0 && nivel < ultimo.size())
            ultimo[nivel] = i;
    }
    return pais;
}

TfrmCNAE* CriaFrmCNAE()
{
    if (!frmCNAE)
        frmCNAE = new TfrmCNAE();
    return frmCNAE;
}

TfrmCNAE::TfrmCNAE(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("frmCNAE"));
    setWindowTitle(QStringLiteral("Pesquisa CNAE - Classificação Nacional de Atividades Econômicas"));
    setModal(false);
    resize(640, 480);
    auto* l = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        barra->addWidget(b);
        return b;
    };
    btContrai = botao("btContrai", QStringLiteral("&Contrai"), QStringLiteral("Contrair árvore"));
    btExpande = botao("btExpande", QStringLiteral("&Expande"), QStringLiteral("Expandir árvore"));
    auto* separador = new QFrame(this);
    separador->setFrameShape(QFrame::VLine);
    barra->addWidget(separador);
    btCancelar = botao("btCancelar", QStringLiteral("C&ancelar"), QString());
    btOk = botao("btOk", QStringLiteral("&Ok"), QString());
    barra->addStretch();
    l->addLayout(barra);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Código CNAE:"), this));
    db_nivel1 = new QComboBox(this);
    db_nivel1->setObjectName(QStringLiteral("db_nivel1"));
    linha->addWidget(db_nivel1, 1);
    l->addLayout(linha);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    l->addWidget(TreeView, 1);

    // The activated signal comes from a user's choice, so refilling the combo in showEvent does
    // not start a query.
    connect(db_nivel1, &QComboBox::activated, this, [this] { db_nivel1CloseUp(); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [](QTreeWidgetItem* atual) { CNAESelecionado = atual ? atual->text(0) : QString(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewDblClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QToolButton::clicked, this, [this] { btCancelarClick(); });
    connect(btContrai, &QToolButton::clicked, TreeView, &QTreeWidget::collapseAll);
    connect(btExpande, &QToolButton::clicked, TreeView, &QTreeWidget::expandAll);
}

TfrmCNAE::~TfrmCNAE()
{
    if (frmCNAE == this)
        frmCNAE = nullptr;
}

void TfrmCNAE::Exibe()
{
    show();
    raise();
    activateWindow();
}

void TfrmCNAE::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, such as restoring a minimised window;
    // refilling then would disturb the entry the user has chosen.
    if (!e->spontaneous())
        PreencheComboDominioFiltro(db_nivel1, 91, QStringLiteral("NIVNAE = 1"));
}

void TfrmCNAE::db_nivel1CloseUp()
{
    if (db_nivel1->currentText().trimmed().isEmpty())
        return;
    const QString prefixo = db_nivel1->currentText().left(2);
    auto q = std::make_unique<TZQuery>(ConexaoPadrao());
    TSqlAdd sql(q.get());
    sql.AdicionaLinha(QStringLiteral("SELECT CODNAE||' - '||NOMNAE AS NOME, NIVNAE, CODNAE FROM ZV_NAE "));
    sql.AdicionaFormatoSql(QStringLiteral(" WHERE CODNAE LIKE '%s' "), true, {prefixo + QStringLiteral("%")});
    // Parents come before their children whatever order the rows are stored in.
    sql.AdicionaLinha(QStringLiteral(" ORDER BY CODNAE"));
    q->Open();
    QVector<TLinhaCNAE> linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas.push_back({q->FieldByName(QStringLiteral("NOME")).AsString(), int(q->FieldByName(QStringLiteral("NIVNAE")).AsInteger()),
                          q->FieldByName(QStringLiteral("CODNAE")).AsString()});
    const QVector<int> pais = AninhaCNAE(linhas);
    TreeView->clear();
    QVector<QTreeWidgetItem*> nos;
    for (int i = 0; i < linhas.size(); ++i) {
        // nos holds the nodes made so far, and the parent's index is below i, so nos[pais[i]]
        // exists already.
        QTreeWidgetItem* no = pais[i] < 0 ? new QTreeWidgetItem(TreeView) : new QTreeWidgetItem(nos[pais[i]]);
        no->setText(0, linhas[i].nome);
        no->setData(0, PapelCodigo, linhas[i].codigo.trimmed());
        nos << no;
    }
}

void TfrmCNAE::btOkClick()
{
    // A refused text leaves the form open for another choice.
    if (DefineCNAE(CNAESelecionado))
        close();
}

void TfrmCNAE::TreeViewDblClick()
{
    // Checked beforehand so that double clicking a higher node, which also opens or folds it,
    // brings no warning.
    if (EhCodigoCNAE(CNAESelecionado)) {
        DefineCNAE(CNAESelecionado);
        close();
    }
}

void TfrmCNAE::btCancelarClick()
{
    close();
    MostraMensagem(NenhumCNAE, QStringLiteral("Aviso"), 1);
}
