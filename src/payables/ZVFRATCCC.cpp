/*
 * Shows a supplier's current-account movements in a modal dialog and returns the sum to discount.
 * Rateia has the data module prepare the rows, runs the dialog if asked and hands back the total.
 * Meanwhile each typed VLRLAN recalculates the balance of its row and the total. One shared
 * instance, frmRATCCC, is created on first demand.
 */
#include "ZVFRATCCC.h"

#include "ZVCGrade.h"
#include "ZVDRATCCC.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRATCCC* frmRATCCC = nullptr;

// Repeated calls return the same dialog; it is created again only after the destructor has cleared
// the pointer.
TfrmRATCCC* CriaFrmRATCCC()
{
    if (!frmRATCCC)
        frmRATCCC = new TfrmRATCCC();
    return frmRATCCC;
}

static TRegistraCriacaoInicial s_registro(301, "frmRATCCC", [](QObject*) -> QObject* { return CriaFrmRATCCC(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
} // namespace

TfrmRATCCC::TfrmRATCCC(QWidget* pai, TdmRATCCC* dm) : QDialog(pai), m_dm(dm ? dm : CriaDmRATCCC())
{
    setObjectName(N("frmRATCCC"));
    setWindowTitle(N("Rateio de Contas Correntes"));
    auto* l = new QVBoxLayout(this);
    gd_descontos = new TZGrade(this);
    gd_descontos->setObjectName(N("gd_descontos"));
    gd_descontos->AllowInsert = false;
    gd_descontos->AllowDelete = false;
    gd_descontos->SetSelected({N("DESCCC\t30\tC/C\tT"), N("SALDO\t14\tSaldo C/C\tT"), N("VLRLAN\t14\tDescontar C/C\tF")});
    gd_descontos->SetDataSet(m_dm->qr_ccc);
    gd_descontos->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        a.texto = Qt::black;
        a.fundo = campo == QLatin1String("VLRLAN") ? QColor(255, 255, 225) : QColor(240, 240, 240);
    };
    l->addWidget(gd_descontos, 1);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(N("Total a Descontar:"), this));
    ed_total = new QLineEdit(this);
    ed_total->setObjectName(N("ed_total"));
    ed_total->setReadOnly(true);
    linha->addWidget(ed_total);
    btCancela = new QPushButton(N("&Cancela"), this);
    btCancela->setObjectName(N("btCancela"));
    btCancela->setToolTip(N("Cancela"));
    btOK = new QPushButton(N("&OK"), this);
    btOK->setObjectName(N("btOK"));
    btOK->setToolTip(N("Confirma."));
    for (QPushButton* b : {btCancela, btOK}) {
        b->setAutoDefault(false);
        linha->addWidget(b);
    }
    l->addLayout(linha);
    connect(btCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(btOK, &QPushButton::clicked, this, [this] {
        // Dropping the focus ends the edit in the active widget, and CheckBrowseMode then settles
        // the row. Both must precede accept(), or the last amount typed could miss the total.
        if (QWidget* f = focusWidget())
            f->clearFocus();
        m_dm->qr_ccc->CheckBrowseMode();
        accept();
    });
    // A typed amount moves the type's balance and the total.
    connect(m_dm->qr_ccc, &TZQuery::ValorAlterado, this, [this](int, int coluna, const QVariant&) {
        // Writing SALDO below raises this signal again; the flag and the column test stop that
        // second pass.
        if (m_atualizando || coluna != m_dm->qr_ccc->IndiceCampo(N("VLRLAN")))
            return;
        m_atualizando = true;
        TZQuery* q = m_dm->qr_ccc;
        // The balance starts from OLDCCC, not from the previous SALDO, so retyping does not
        // accumulate: with OLDCCC 100.00, typing 30.00 gives 130.00 and correcting it to 20.00
        // gives 120.00.
        q->FieldByName(N("SALDO")).SetAsCurrency(q->FieldByName(N("OLDCCC")).AsCurrency() + q->FieldByName(N("VLRLAN")).AsCurrency());
        m_atualizando = false;
        AtualizaTotal();
    });
    resize(520, 300);
}

TfrmRATCCC::~TfrmRATCCC()
{
    // Only the shared instance clears the global pointer; destroying another dialog leaves it
    // alone.
    if (frmRATCCC == this)
        frmRATCCC = nullptr;
}

void TfrmRATCCC::AtualizaTotal()
{
    ed_total->setText(m_dm->Total().ParaTexto());
}

void TfrmRATCCC::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    for (const char* c : {"SALDO", "VLRLAN"})
        ConfiguraCampoNumerico(m_dm->qr_ccc->FindField(N(c)), 12, 2, true, 0);
    AtualizaTotal();
}

void TfrmRATCCC::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        // Going through the button keeps the commit steps of its click handler.
        btOK->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmRATCCC::Rateia(const QString& filcli, const QString& codcli, Currency& total, bool mostra, const QString& seqdop,
                        const QString& fildop)
{
    // An empty Filial marks the first use; later calls keep the session data already set.
    if (m_dm->Filial.isEmpty()) {
        m_dm->Filial = FilialAtual;
        m_dm->FilialUsuario = FilialUsuario;
        m_dm->CodigoUsuario = CodigoUsuario;
    }
    // Filling the rows must not trigger the balance calculation.
    m_atualizando = true;
    m_dm->Prepara(filcli, codcli, seqdop, fildop);
    m_atualizando = false;
    bool ok = true;
    if (mostra)
        ok = (Executa ? Executa(*this) : exec()) == QDialog::Accepted;
    else
        AtualizaTotal();
    AtualizaTotal();
    // The total is read back from the displayed text, and it is set after a Cancel too, so the
    // caller must check the result.
    total = Currency::DoTexto(ed_total->text());
    return ok;
}

Currency TfrmRATCCC::SaldoParceiro(const QString& filcli, const QString& codcli)
{
    return m_dm->SaldoParceiro(filcli, codcli);
}
