/*
 * Builds a small modal form, fills it with one instalment's amount and due date, and hands back
 * the number of parts chosen. The buttons only end the dialog's event loop with accept or reject;
 * the static entry point turns that outcome into a count, so callers never hold the dialog object.
 */
#include "ZVFSUBDV.h"

#include "ZVUFormat.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

std::function<void(TfrmSubDivParcelas&)> TfrmSubDivParcelas::AoMostrar;

TfrmSubDivParcelas::TfrmSubDivParcelas(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmSubDivParcelas"));
    setWindowTitle(QStringLiteral("Subdividir parcelas"));
    auto* l = new QGridLayout(this);
    lbValor = new QLabel(this);
    lbValor->setObjectName(QStringLiteral("lbValor"));
    lbVencimento = new QLabel(this);
    lbVencimento->setObjectName(QStringLiteral("lbVencimento"));
    edQuantidade = new QSpinBox(this);
    edQuantidade->setObjectName(QStringLiteral("edQuantidade"));
    // The minimum of 2 keeps an accepted answer distinct from the 0 that reports a cancelled
    // dialog.
    edQuantidade->setRange(2, 99);
    edQuantidade->setValue(2);
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    l->addWidget(new QLabel(QStringLiteral("Valor Original:"), this), 0, 0);
    l->addWidget(lbValor, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Vencimento:"), this), 1, 0);
    l->addWidget(lbVencimento, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Sub-Dividida em:"), this), 2, 0);
    l->addWidget(edQuantidade, 2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btOK);
    botoes->addWidget(btCancelar);
    l->addLayout(botoes, 3, 0, 1, 2);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSubDivParcelas::~TfrmSubDivParcelas() = default;

int TfrmSubDivParcelas::ObtemQuantidade(const QDate& vencimento, Currency valor)
{
    TfrmSubDivParcelas d;
    d.lbValor->setText(FormatFloat(QStringLiteral("#,##0.00"), valor.ParaReal()));
    d.lbVencimento->setText(vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    // exec() blocks, so the hook is queued first and runs inside the dialog's own event loop. With
    // d as the timer's context, the call is dropped if d is destroyed before it fires.
    if (AoMostrar)
        QTimer::singleShot(0, &d, [&d] { AoMostrar(d); });
    // Esc and the title bar's close button also end in Rejected, so they return 0 too.
    return d.exec() == QDialog::Accepted ? d.edQuantidade->value() : 0;
}
