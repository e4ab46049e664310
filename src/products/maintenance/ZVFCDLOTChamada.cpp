// The lots register called by the purchase register and the stock entries to register a lot
// number one of their items names: the caller's context and the steps run when it shows.
#include "ZVCGrade.h"
#include "ZVDCDLOT.h"
#include "ZVFCDLOT.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

void TfrmLotes::PreparaChamada(QWidget* chamador, const QString& filial, const QString& filfor, const QString& codfor,
                               const QString& numlot, const QString& filmat, const QString& codmat, int codcor,
                               int codtam)
{
    const QString nome = chamador ? chamador->objectName() : QString();
    m_compras = nome == QLatin1String("frmRegCompras");
    m_lancamento = nome == QLatin1String("FrmLcto");
    m_filial = filial;
    m_filfor = filfor;
    m_codfor = codfor;
    m_numlot = numlot;
    m_filmat = filmat;
    m_codmat = codmat;
    m_codcor = codcor;
    m_codtam = codtam;
    // Balances are not changed from a purchase or a stock entry.
    gdSaldoLote->ReadOnly = true;
}

QString TfrmLotes::ObtemReferenciaSaldo() const
{
    return m_dm->ReferenciaSaldo(m_filmat, m_codmat, m_codcor, m_codtam);
}

// The purchase's branch, supplier, item and number: the lot opened or created at once. Its
// number is locked whenever the lot opens (MostraLote), also when the user had to correct the
// key first.
void TfrmLotes::MostraChamadaCompras()
{
    EditFilial->setCurrentIndex(EditFilial->findData(m_filial));
    EditFilialFor->setCurrentIndex(EditFilialFor->findData(m_filfor));
    DBCODFOR->setText(m_codfor);
    DBCODFORExit();
    cdRefPro->setText(ObtemReferenciaSaldo());
    cdRefProExit();
    DefineTextoLote(m_numlot);
    EditLoteExit();
}

// The stock entry knows no supplier: the supplier search runs until one is chosen or the
// user gives up; without one the window stays in key entry.
void TfrmLotes::MostraChamadaLancamento()
{
    EditFilial->setCurrentIndex(EditFilial->findData(m_filial));
    cdRefPro->setText(ObtemReferenciaSaldo());
    cdRefProExit();
    BuscaFornecedor(QString(), QString());
    DefineTextoLote(m_numlot);
    if (DBCODFOR->text().trimmed().isEmpty())
        return;
    EditLoteExit();
    if (m_editando)
        TravaNumeroLote();
}

void TfrmLotes::TravaNumeroLote()
{
    DBNUMLOT->setEnabled(false);
    QPalette p = DBNUMLOT->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    DBNUMLOT->setPalette(p);
}
