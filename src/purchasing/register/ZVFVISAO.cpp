/*
 * Copies the purchase's item rows into the in-memory table vt_Visao and shows that copy in a grid
 * whose cells are coloured by comparing each field with its DIF partner. MostraComparacao fills
 * the table, then PreencheComparacao builds the columns and formats, and exec blocks until the
 * user closes the window. The data module passed in owns both datasets and is swapped by
 * Instancia, so each method reads them through m_dm instead of keeping its own pointers. The
 * colours are worked out cell by cell while the grid paints.
 */
#include "ZVFVISAO.h"

#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer turns null when the parent window deletes the dialog, which makes Instancia create
// another one.
QPointer<TfrmVisao> frmVisao;

namespace {
QString N(const char* nome) { return QString::fromLatin1(nome); }
// Compared fields with their group title and their display format (digits, decimals;
// 0 digits keeps the default).
struct TColunaVisao {
    const char* campo;
    const char* grupo;
    int digitos, decimais;
};
// Each name here needs a partner called name + DIF and must have six letters, because CampoPar
// cuts the partner's name back to six.
const TColunaVisao ColunasVisao[] = {
    {"CODCST", "CST/CSOSN~CST ICMS", 0, 0},     {"MVACOM", "% MVA", 14, 4},
    {"REDITE", "% Redução~Base ICMS", 7, 4},    {"VLR_ST", "Valor de~Substituição", 12, 2},
    {"BASSUB", "Base de~Substituição", 12, 2},  {"BASICM", "Base ICMS", 14, 2},
    {"ISEICM", "Isento ICMS", 14, 2},           {"OUTICM", "Outros ICMS", 14, 2},
    {"ICMITE", "% ICMS", 12, 2},                {"VLRICM", "Valor ICMS", 14, 2},
    {"ICMVEN", "% ICMS~para Venda", 6, 4},      {"RED_ST", "Redução de Base~de ST", 7, 4}};
} // namespace

TfrmVisao::TfrmVisao(TdmRegCompras* dm, QWidget* pai) : QDialog(pai), m_dm(dm)
{
    setObjectName(N("frmVisao"));
    setWindowTitle(QStringLiteral("Comparação entre Visões (Fornecedor x Empresa)"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    gd_ComparaImposto = new TZGrade(this);
    gd_ComparaImposto->setObjectName(N("gd_ComparaImposto"));
    gd_ComparaImposto->ReadOnly = true;
    gd_ComparaImposto->Editing = false;
    gd_ComparaImposto->AllowInsert = false;
    gd_ComparaImposto->AllowDelete = false;
    gd_ComparaImposto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(gd_ComparaImposto);
    auto* b = new QHBoxLayout;
    bt_OK = new QPushButton(QStringLiteral("O&K"), this);
    bt_OK->setObjectName(N("bt_OK"));
    bt_OK->setToolTip(QStringLiteral("Grava o registro. Via teclado use F12"));
    b->addStretch();
    b->addWidget(bt_OK);
    l->addLayout(b);
    resize(1000, 360);
    gd_ComparaImposto->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        gd_ComparaImpostoCalcCellColors(campo, a);
    };
    connect(bt_OK, &QPushButton::clicked, this, [this] { bt_OKClick(); });
}

TfrmVisao* TfrmVisao::Instancia(TdmRegCompras* dm, QWidget* pai)
{
    if (!frmVisao) {
        frmVisao = new TfrmVisao(dm, pai);
    } else {
        // Each register window compares its own items.
        frmVisao->m_dm = dm;
        // setParent without flags would turn the dialog into an embedded child widget, so its
        // window flags are passed along.
        if (frmVisao->parentWidget() != pai)
            frmVisao->setParent(pai, frmVisao->windowFlags());
    }
    return frmVisao;
}

void TfrmVisao::MostraComparacao()
{
    PreencheComparacao();
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
}

// Rebuilds the comparison from nothing on each call, so rows left by an earlier purchase cannot
// mix with the new ones. When qr_Produto is closed the table stays empty, but the columns are
// still built.
void TfrmVisao::PreencheComparacao()
{
    // 1.
    TVirtualTable* v = m_dm->vt_Visao;
    if (!v->Active())
        v->Open();
    v->Clear();
    // 2.
    TZQuery* itens = m_dm->qr_Produto;
    const bool aberto = itens->Active();
    // The walk below moves the cursor of the live item dataset, so its row number is kept and
    // restored before its controls are enabled again.
    const int posicao = aberto ? itens->RecNo() : 0;
    if (aberto)
        itens->DisableControls();
    v->DisableControls();
    // 3.
    if (aberto) {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            v->Append();
            // Copies by field name; a field of vt_Visao that the item query lacks is left unset.
            for (const QString& campo : v->NomesCamposDados())
                if (TZField* f = itens->FindField(campo))
                    v->FieldByName(campo).SetValue(f->Value());
            v->Post();
        }
    }
    // 4.
    MontaColunas();
    FormataCampos();
    if (aberto) {
        if (posicao > 0 && !itens->IsEmpty())
            itens->SetRecNo(posicao);
        itens->EnableControls();
    }
    v->First();
    v->EnableControls();
}

// Builds one line for the item number and two for each compared field. ICMITE, for example, gives
// ICMITE under "Fornecedor" and ICMITEDIF under "Empresa", both with the same group text so that
// they stand under one heading.
void TfrmVisao::MontaColunas()
{
    QStringList linhas{N("NUMITE") + QStringLiteral("\t5\tItem\tT")};
    for (const TColunaVisao& c : ColunasVisao) {
        const QString grupo = QString::fromUtf8(c.grupo);
        linhas << N(c.campo) + QStringLiteral("\t12\tFornecedor\tT\t") + grupo;
        linhas << N(c.campo) + QStringLiteral("DIF\t12\tEmpresa\tT\t") + grupo;
    }
    gd_ComparaImposto->SetSelected(linhas);
    // On reuse the table is usually attached already, and then the columns just need a refresh;
    // after Instancia changes the data module, the grid must be moved to the new table.
    if (gd_ComparaImposto->DataSet() != m_dm->vt_Visao)
        gd_ComparaImposto->SetDataSet(m_dm->vt_Visao);
    else
        gd_ComparaImposto->AtualizaColunas();
}

void TfrmVisao::FormataCampos()
{
    TVirtualTable* v = m_dm->vt_Visao;
    for (const TColunaVisao& c : ColunasVisao) {
        if (c.digitos == 0)
            continue;
        for (const QString& campo : {N(c.campo), N(c.campo) + QStringLiteral("DIF")})
            if (TZField* f = v->FindField(campo))
                ConfiguraCampoNumerico(f, c.digitos, c.decimais, false, 0);
    }
}

QString TfrmVisao::CampoPar(const QString& campo)
{
    const QString c = campo.toUpper();
    if (c == QLatin1String("NUMITE"))
        return QString();
    // ICMITEDIF gives ICMITE, and ICMITE gives ICMITEDIF, so the lookup works from either side of
    // the pair.
    return c.endsWith(QLatin1String("DIF")) ? c.left(6) : c + QStringLiteral("DIF");
}

bool TfrmVisao::ValoresIguais(const QVariant& a, const QVariant& b)
{
    const auto numero = [](const QVariant& v) {
        bool ok = false;
        // A decimal comma is accepted as well as a point, so "1,5" equals 1.5. Text that is not a
        // number, including an empty value, reads as 0 and therefore equals a stored zero.
        const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? d : 0.0;
    };
    return numero(a) == numero(b);
}

void TfrmVisao::gd_ComparaImpostoCalcCellColors(const QString& campo, TZAparenciaCelula& a)
{
    const QString par = CampoPar(campo);
    TVirtualTable* v = m_dm->vt_Visao;
    // Leaves the grid's own colours for the item number and for a column whose partner is not in
    // the table.
    if (par.isEmpty() || !v->FindField(par) || !v->FindField(campo))
        return;
    a.texto = Qt::black;
    if (ValoresIguais(v->FieldByName(campo).Value(), v->FieldByName(par).Value())) {
        a.fundo = QColor(192, 220, 192); // clMoneyGreen
    } else {
        a.fundo = QColor(255, 255, 225); // clInfoBk
        QFont f = gd_ComparaImposto->font();
        f.setBold(true);
        a.DefineFonte(f);
    }
}

void TfrmVisao::bt_OKClick() { accept(); }

void TfrmVisao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Esc also closes the table, while O&K leaves it open; PreencheComparacao copes with both
        // because it opens the table when needed and then clears it.
        m_dm->vt_Visao->Close();
        reject();
        return;
    }
    if (e->key() == Qt::Key_F12) {
        bt_OKClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
