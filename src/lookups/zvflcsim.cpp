/*
 * Lets the user pick one of the products registered as similar to a grade item and returns its
 * reference. LocalizaSimilar opens the list, puts the cursor on its first row and runs the dialog;
 * the answer comes from the key the base form keeps, not from the dataset, which FormClose closes.
 */
#include "zvflcsim.h"

#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaControles.h"
#include "zvdlcsim.h"

#include <QSplitter>
#include <QToolButton>

TFrmAchaSimilar* FrmAchaSimilar = nullptr;

TFrmAchaSimilar* CriaFrmAchaSimilar()
{
    if (!FrmAchaSimilar)
        FrmAchaSimilar = new TFrmAchaSimilar(nullptr, CriaDmAchaSimilar());
    return FrmAchaSimilar;
}

static TRegistraCriacaoInicial s_registro(321, "FrmAchaSimilar", [](QObject*) -> QObject* { return CriaFrmAchaSimilar(); });

TFrmAchaSimilar::TFrmAchaSimilar(QWidget* pai, TdmAchaSimilar* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaSimilar())
{
    setObjectName(QStringLiteral("FrmAchaSimilar"));
    setWindowTitle(QStringLiteral("Pesquisa de Produtos Similares"));
    resize(640, 360);
    // The single key column, so position 0 of the chosen key is the reference LocalizaSimilar
    // returns.
    CamposChave = {QStringLiteral("SIMREFPRO")};
    TextoNenhumaEscolha = QStringLiteral("Nenhum item de grade foi selecionado");
    // A list, not a search: no filter panel and no search button (F4 does nothing).
    pnFiltros->hide();
    btPesquisar->hide();
    btPesquisar->setEnabled(false);
    btOK->setObjectName(QStringLiteral("btOk"));
    btOK->setToolTip(QStringLiteral("Escolhe o produto. Via teclado use F12"));
    CarregaGlyphBotao(btOK, 50, 16);
    Grade()->setObjectName(QStringLiteral("gdSimilares"));
    DefineConsulta(dm->Similares);
    Grade()->SetSelected({QStringLiteral("SIMREFPRO\t20\tReferência\tT"), QStringLiteral("SIMDESMAT\t30\tDescrição\tT"),
                          QStringLiteral("SIMESPMAT\t30\tEspecificação\tT"), QStringLiteral("SIMITEDIV\t10\tDivisão\tT"),
                          QStringLiteral("SIMITESUB\t10\tSubDivisão\tT"), QStringLiteral("SIMUNIDAD\t10\tUnidade de Venda\tT"),
                          QStringLiteral("SIMPRECOV\t10\tPreço de Varejo\tT")});
    LimpaChaveEscolhida();
}

TFrmAchaSimilar::~TFrmAchaSimilar()
{
    if (FrmAchaSimilar == this)
        FrmAchaSimilar = nullptr;
}

bool TFrmAchaSimilar::LocalizaSimilar(const QString& referencia, QString& similar)
{
    dm->AbreSimilares(referencia);
    // The window is reused between calls; without this the choice of an earlier call could still
    // be there.
    LimpaChaveEscolhida();
    Grade()->setEnabled(true);
    if (Grade()->model() && Grade()->model()->rowCount() > 0)
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    // Called by hand because an empty list, or a cell that was already current, brings no change
    // signal.
    GradeAlterada();
    if (ExibeDialogo() != QDialog::Accepted)
        return false;
    // Reached on acceptance only: a cancelled dialog leaves similar as the caller passed it.
    similar = ChaveEscolhida().value(0);
    return true;
}

void TFrmAchaSimilar::FormShow()
{
    Grade()->setFocus();
    GradeAlterada();
}

void TFrmAchaSimilar::FormClose() { dm->Similares->Close(); }
