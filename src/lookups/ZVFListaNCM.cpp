/*
 * Runs a modal picker over ZV_NCM that answers with one code. The constructor fixes the statement
 * for the requested mode and wires the controls; a later change of the typed code only rebinds the
 * parameter and reopens the query. CodigoEscolhido reads the current row once the dialog is
 * accepted, and InstalaListaNCM registers a callback that runs this whole cycle for one request.
 */
#include "ZVFListaNCM.h"

#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZVULocalizaNCM.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmListaNCM::TfrmListaNCM(const TPedidoPesquisaNCM& pedido, TZConnection* conexao, QWidget* pai)
    : QDialog(pai)
    , m_genero(pedido.modo == TModoPesquisaNCM::Genero)
{
    setObjectName(QStringLiteral("frmNCM"));
    setWindowTitle(QStringLiteral("NCM - Nomenclatura Comum do Mercosul"));
    resize(560, 420);
    auto* l = new QVBoxLayout(this);
    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->setPlaceholderText(QStringLiteral("Código"));
    // The received code is set before textChanged is connected, so it starts no search while qrNCM
    // does not exist yet; the explicit Pesquisa at the end runs the first one.
    edCodigo->setText(pedido.codigo);
    grNCM = new TZGrade(this);
    grNCM->setObjectName(QStringLiteral("grNCM"));
    grNCM->ReadOnly = true;
    grNCM->RowSelect = true;
    qrNCM = new TZQuery(conexao ? conexao : ConexaoPadrao(), this);
    // A null FLGATI counts as active. Complete mode gets a condition that is true for each row, so
    // the statement keeps the same shape in both modes.
    qrNCM->SQL().Assign({QStringLiteral("SELECT CODNCM, NOMNCM FROM ZV_NCM"),
                         QStringLiteral(" WHERE COALESCE(FLGATI, 'T') <> 'F' AND CODNCM LIKE :CODIGO"),
                         m_genero ? QStringLiteral("   AND LENGTH(TRIM(CODNCM)) = 2") : QStringLiteral("   AND 1 = 1"),
                         QStringLiteral(" ORDER BY CODNCM")});
    grNCM->SetSelected({QStringLiteral("CODNCM\t10\tCódigo\tT"), QStringLiteral("NOMNCM\t45\tDescrição\tT")});
    grNCM->SetDataSet(qrNCM);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
    botoes->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancela"));
    l->addWidget(edCodigo);
    l->addWidget(grNCM, 1);
    l->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edCodigo, &QLineEdit::textChanged, this, [this] { Pesquisa(); });
    connect(grNCM, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    Pesquisa();
}

void TfrmListaNCM::Pesquisa()
{
    qrNCM->Close();
    // The typed code only narrows the list (bound, with its wildcard).
    qrNCM->ParamByName(QStringLiteral("CODIGO")).SetAsString(edCodigo->text().trimmed() + QStringLiteral("%"));
    qrNCM->Open();
}

QString TfrmListaNCM::CodigoEscolhido() const
{
    // OK can be pressed on an empty list; the empty result then makes the callback answer false,
    // like a cancel.
    if (!qrNCM->Active() || qrNCM->IsEmpty())
        return QString();
    return qrNCM->FieldByName(QStringLiteral("CODNCM")).AsString().trimmed();
}

void InstalaListaNCM()
{
    DefinePesquisaNCM([](const TPedidoPesquisaNCM& pedido, QString& escolhido) {
        TfrmListaNCM lista(pedido, nullptr, pedido.chamador);
        if (lista.exec() != QDialog::Accepted)
            return false;
        escolhido = lista.CodigoEscolhido();
        return !escolhido.isEmpty();
    });
}
