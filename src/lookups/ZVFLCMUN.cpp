/*
 * Runs the municipality dialog over one query, dm->qrMun. A search closes the old result, turns
 * the four filter fields into SQL and opens the query; OK copies CODIGO of the current row into
 * m_resultado, which LocalizarMunicipios hands to its caller once the dialog has ended.
 * m_confirmado separates a close by OK from the other ways of closing, for which FormClose puts
 * "0" back.
 */
#include "ZVFLCMUN.h"

#include "ZVCGrade.h"
#include "ZVDLCMUN.h"
#include "ZVUDataSet.h"
#include "ZVUPesquisaComum.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmLocalizaMunicipios* frmLocalizaMunicipios = nullptr;

// Builds the form on the first call and gives the same one afterwards. The destructor empties the
// global pointer, so a call after the form was destroyed builds a new one instead of returning a
// dangling pointer.
TfrmLocalizaMunicipios* CriaFrmLocalizaMunicipios()
{
    if (!frmLocalizaMunicipios)
        frmLocalizaMunicipios = new TfrmLocalizaMunicipios(nullptr, CriaDmLocalizaMunicipios());
    return frmLocalizaMunicipios;
}

static TRegistraCriacaoInicial s_registro(323, "frmLocalizaMunicipios",
                                          [](QObject*) -> QObject* { return CriaFrmLocalizaMunicipios(); });

TfrmLocalizaMunicipios::TfrmLocalizaMunicipios(QWidget* pai, TdmLocalizaMunicipios* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmLocalizaMunicipios())
{
    setObjectName(QStringLiteral("frmLocalizaMunicipios"));
    setWindowTitle(QStringLiteral("Localizar Municípios"));
    resize(640, 400);
    CamposChave = {QStringLiteral("CODIGO")};
    btPesquisar->setToolTip(QStringLiteral("Localiza municípios conforme os dados informados. Via teclado use F4."));
    btOK->setToolTip(QStringLiteral("Escolhe o município. Via teclado use F12"));
    pnFiltros->setFixedWidth(220);

    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* lc = new QGridLayout;
    edCEP = CriaEditPesquisa(pnFiltros, QStringLiteral("edCEP"), 8);
    edUF = CriaEditPesquisa(pnFiltros, QStringLiteral("edUF"), 2, true);
    lc->addWidget(new QLabel(QStringLiteral("CEP:"), pnFiltros), 0, 0);
    lc->addWidget(edCEP, 0, 1);
    lc->addWidget(new QLabel(QStringLiteral("UF:"), pnFiltros), 1, 0);
    lc->addWidget(edUF, 1, 1);
    lp->addLayout(lc);
    auto* g = new QGroupBox(QStringLiteral("Município"), pnFiltros);
    auto* lg = new QGridLayout(g);
    EdNome = CriaEditPesquisa(g, QStringLiteral("EdNome"), 60, true);
    EdContem = CriaEditPesquisa(g, QStringLiteral("EdContem"), 60, true);
    lg->addWidget(new QLabel(QStringLiteral("Inicia com:"), g), 0, 0);
    lg->addWidget(EdNome, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("Contém:"), g), 1, 0);
    lg->addWidget(EdContem, 1, 1);
    lp->addWidget(g);
    lp->addStretch();

    Grade()->setObjectName(QStringLiteral("GridMun"));
    DefineConsulta(dm->qrMun);
    Grade()->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("CEPINI\t5\tCEP Inicial\tT"),
                          QStringLiteral("CODCEP\t5\tCEP Final\tT"), QStringLiteral("NOMCID\t35\tNome\tT"),
                          QStringLiteral("SIGEST\t2\tEstado\tT")});
    LimpaChaveEscolhida();
}

TfrmLocalizaMunicipios::~TfrmLocalizaMunicipios()
{
    // Another instance may be destroyed while the shared one lives, so the pointer is cleared only
    // when it is this form.
    if (frmLocalizaMunicipios == this)
        frmLocalizaMunicipios = nullptr;
}

void TfrmLocalizaMunicipios::LocalizarMunicipios(QString& codigo)
{
    // Needed although FormClose also writes "0": OK on a closed or empty query sets m_confirmado
    // but leaves m_resultado alone, and without this line the code of an earlier call would come
    // back.
    m_resultado = QStringLiteral("0");
    ExibeDialogo();
    codigo = m_resultado;
}

void TfrmLocalizaMunicipios::MontaSql()
{
    TSqlAdd sql(dm->qrMun);
    MontaSqlMunicipios(sql, {EdNome->text(), EdContem->text(), edCEP->text(), edUF->text()});
}

void TfrmLocalizaMunicipios::btPesquisarClick()
{
    // The previous result goes first.
    dm->qrMun->Close();
    // Closing and clearing come before the filter test, so a search refused for lack of filters
    // leaves no old rows that btOKClick could still take.
    dm->qrMun->SQL().Clear();
    LimpaChaveEscolhida();
    if (TFiltroMunicipio{EdNome->text(), EdContem->text(), edCEP->text(), edUF->text()}.Vazio()) {
        MostraMensagemSimples(QStringLiteral("Informe ao menos uma condição de busca"));
        return;
    }
    MontaSql();
    {
        // Override cursors stack in Qt, so this one needs exactly one restore on either path; a
        // failing Open restores it and passes the exception on.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            dm->qrMun->Open();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    Grade()->setEnabled(true);
    if (dm->qrMun->IsEmpty()) {
        MostraMensagemSimples(QStringLiteral("Nenhum município encontrado"));
        return;
    }
    Grade()->setFocus();
    // With rows but no current cell, the first row becomes current.
    if (Grade()->model() && !Grade()->currentIndex().isValid())
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    GradeAlterada();
}

void TfrmLocalizaMunicipios::btOKClick()
{
    // Set even when there is no row to take; the answer is then the "0" from the start of the
    // call.
    m_confirmado = true;
    if (dm->qrMun->Active() && !dm->qrMun->IsEmpty())
        m_resultado = dm->qrMun->FieldByName(QStringLiteral("CODIGO")).AsString();
    accept();
}

void TfrmLocalizaMunicipios::FormShow()
{
    m_confirmado = false;
}

void TfrmLocalizaMunicipios::FormClose()
{
    if (!m_confirmado)
        m_resultado = QStringLiteral("0");
}

bool TfrmLocalizaMunicipios::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter is OK everywhere: in the filter fields as in the grid.
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (btOK->isEnabled())
                btOKClick();
            // The key is consumed even while btOK is disabled, so the focused widget does not act
            // on it either.
            return true;
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
