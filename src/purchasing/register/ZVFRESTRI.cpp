/*
 * Turns the caller's statement into a modal question: the rows go into a read-only grid with
 * column totals in its footer, and the answer comes back as a boolean. MostraResumo loads the
 * query before exec, showEvent adds the totals once the window is up, and the finished handler
 * closes the query however the dialog ends. The buttons and the two function keys all end in
 * accept or reject. One window and one query serve each call made through frmResumoTrib, so a call
 * starts by clearing the previous statement.
 */
#include "ZVFRESTRI.h"

#include "ZVCGrade.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUValidaCompra.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
TfrmResumoTrib* g_resumo = nullptr;

// With digitos at 0 the field keeps its default format; MostraResumo formats just the columns
// above 0.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura, digitos, decimais;
};
const Coluna Colunas[] = {{"CODCFO", "Natureza", 6, 0, 0},           {"ICMITE", "Alíquota~ICMS", 10, 0, 0},
                          {"BASICM", "Base~ICMS", 10, 14, 4},         {"VLRICM", "Valor~ICMS", 10, 14, 4},
                          {"ISEICM", "Isentas~ICMS", 10, 14, 4},      {"OUTICM", "Outras~ICMS", 10, 14, 4},
                          {"VLRMOV", "Valor Total~Item", 10, 14, 4}, {"QTDMOV", "Quantidade", 10, 5, 3}};
} // namespace

TfrmResumoTrib* frmResumoTrib()
{
    if (!g_resumo) {
        g_resumo = new TfrmResumoTrib();
        // Clears the pointer if the window is destroyed, so that the next call builds a new one
        // instead of returning a dangling address.
        QObject::connect(g_resumo, &QObject::destroyed, [] { g_resumo = nullptr; });
    }
    return g_resumo;
}

TfrmResumoTrib::TfrmResumoTrib(TZConnection* conexao, QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmResumoTrib"));
    setWindowTitle(QStringLiteral("Resumo de Tributações"));
    setModal(true);
    qr_Espelho = new TZQuery(conexao ? conexao : ConexaoPadrao(), this);
    qr_Espelho->Name = QStringLiteral("qr_Espelho");
    auto* raiz = new QVBoxLayout(this);
    gd_resumo = new TZGrade(this);
    gd_resumo->setObjectName(QStringLiteral("gd_resumo"));
    gd_resumo->ReadOnly = true;
    gd_resumo->Editing = false;
    gd_resumo->AllowInsert = false;
    gd_resumo->AllowDelete = false;
    QStringList selecao;
    // Titles are decoded as UTF-8 because of their accents; the field names are plain ASCII.
    for (const Coluna& c : Colunas)
        selecao << QStringLiteral("%1\t%2\t%3\tT").arg(QString::fromLatin1(c.campo)).arg(c.largura).arg(QString::fromUtf8(c.titulo));
    gd_resumo->SetSelected(selecao);
    gd_resumo->SetDataSet(qr_Espelho);
    gd_resumo->installEventFilter(this);
    raiz->addWidget(gd_resumo);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btDesativa = new QPushButton(QStringLiteral("&Cancelar"), this);
    btDesativa->setObjectName(QStringLiteral("btDesativa"));
    btDesativa->setToolTip(QStringLiteral("Cancela a compra. Via teclado use F6"));
    for (QPushButton* b : {btOk, btDesativa}) {
        // Keeps Enter from pressing a button by itself, so that the answer takes a deliberate
        // click or key.
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    raiz->addLayout(barra);
    resize(720, 320);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btDesativa, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] { qr_Espelho->Close(); });
}

bool TfrmResumoTrib::MostraResumo(const QString& origem)
{
    qr_Espelho->Close();
    qr_Espelho->SQL().Clear();
    for (const QString& linha : SqlResumoTributario(origem))
        qr_Espelho->SQL().Add(linha);
    qr_Espelho->Open();
    // Runs after Open because the formats are set on the fields of the opened query.
    for (const Coluna& c : Colunas)
        if (c.digitos > 0)
            ConfiguraCampoNumerico(&qr_Espelho->FieldByName(QString::fromLatin1(c.campo)), c.digitos, c.decimais, false, 0);
    gd_resumo->AtualizaColunas();
    return exec() == QDialog::Accepted;
}

// Walks all rows once and adds each column into the slot of somas that has the same index in
// somados, so both arrays must keep the same length and order. The bookmark puts the user's row
// back, and the disabled controls keep the grid from following the walk.
void TfrmResumoTrib::AtualizaRodape()
{
    if (!qr_Espelho->Active())
        return;
    const char* somados[] = {"VLRICM", "ISEICM", "OUTICM", "VLRMOV", "QTDMOV", "BASICM"};
    Currency somas[6];
    const TZBookmark marca = qr_Espelho->GetBookmark();
    qr_Espelho->DisableControls();
    for (qr_Espelho->First(); !qr_Espelho->Eof(); qr_Espelho->Next())
        for (int i = 0; i < 6; ++i)
            somas[i] += qr_Espelho->FieldByName(QString::fromLatin1(somados[i])).AsCurrency();
    qr_Espelho->GotoBookmark(marca);
    qr_Espelho->EnableControls();
    for (int i = 0; i < 6; ++i)
        gd_resumo->DefineTextoRodape(QString::fromLatin1(somados[i]), FormatFloat(QStringLiteral("#,##0.00"), somas[i].ParaReal()));
}

void TfrmResumoTrib::showEvent(QShowEvent* e)
{
    if (screen())
        move(screen()->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
    AtualizaRodape();
    // Deferred to the event loop so that the callback finds the window fully shown; visibility is
    // tested again because the dialog may have closed in between.
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && AoMostrar)
                AoMostrar(*this);
        });
}

// Returns true when the key was used, which stops further handling. A disabled button also
// disables its key.
bool TfrmResumoTrib::Tecla(int tecla)
{
    if (tecla == Qt::Key_F12 && btOk->isEnabled()) {
        btOk->click();
        return true;
    }
    if (tecla == Qt::Key_F6 && btDesativa->isEnabled()) {
        btDesativa->click();
        return true;
    }
    return false;
}

void TfrmResumoTrib::keyPressEvent(QKeyEvent* e)
{
    if (!Tecla(e->key()))
        QDialog::keyPressEvent(e);
}

bool TfrmResumoTrib::eventFilter(QObject* objeto, QEvent* evento)
{
    // The grid has the focus while the user browses and would get the keys first, so F12 and F6
    // are caught here before it sees them.
    if (evento->type() == QEvent::KeyPress && Tecla(static_cast<QKeyEvent*>(evento)->key()))
        return true;
    return QDialog::eventFilter(objeto, evento);
}
