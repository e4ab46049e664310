#include "ZVFDUMMY.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVURelPipeline.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>

TDUMMY* DUMMY = nullptr;

namespace {
// The pictures the shared windows use, by number.
QStyle::StandardPixmap Figura(int indice)
{
    static const QHash<int, QStyle::StandardPixmap> figuras = {
        {50, QStyle::SP_DialogOkButton},     {71, QStyle::SP_DialogCloseButton}, {1, QStyle::SP_MediaSkipBackward},
        {2, QStyle::SP_ArrowBack},           {3, QStyle::SP_ArrowForward},
        {4, QStyle::SP_MediaSkipForward},    {5, QStyle::SP_DialogSaveButton},    {6, QStyle::SP_FileDialogDetailedView}, {7, QStyle::SP_DialogYesButton},
        {8, QStyle::SP_FileDialogContentsView}, {9, QStyle::SP_TitleBarMaxButton},
        {10, QStyle::SP_TitleBarNormalButton}, {11, QStyle::SP_DesktopIcon},
        {12, QStyle::SP_DirOpenIcon}, {13, QStyle::SP_TitleBarUnshadeButton}, {14, QStyle::SP_TitleBarShadeButton},
        {15, QStyle::SP_DriveFDIcon}, {16, QStyle::SP_MessageBoxInformation}, {97, QStyle::SP_MessageBoxWarning},
        // A group of the chart of accounts: closed, and open when selected.
        {96, QStyle::SP_DirClosedIcon}, {95, QStyle::SP_DirOpenIcon}};
    return figuras.value(indice, QStyle::SP_CustomBase);
}

// The desktop's icon names of the pictures that have one (the style's own picture otherwise).
QString NomeTema(int indice)
{
    static const QHash<int, QString> nomes = {
        {1, QStringLiteral("go-first")},         {2, QStringLiteral("go-previous")},     {3, QStringLiteral("go-next")},
        {4, QStringLiteral("go-last")},          {5, QStringLiteral("document-save")},   {6, QStringLiteral("document-edit")},
        {8, QStringLiteral("document-print")},   {9, QStringLiteral("zoom-fit-width")},  {10, QStringLiteral("zoom-fit-best")},
        {11, QStringLiteral("zoom-original")},   {13, QStringLiteral("list-add")},       {14, QStringLiteral("list-remove")},
        {16, QStringLiteral("mail-send")}};
    return nomes.value(indice);
}
}  // namespace

QIcon TListaImagens::Icone(int indice) const
{
    const QStyle::StandardPixmap f = Figura(indice);
    if (f == QStyle::SP_CustomBase || !qApp) return {};
    // Grids ask for a cell's picture on every paint: each icon is made once.
    if (m_estilo != qApp->style()) {
        m_feitos.clear();
        m_estilo = qApp->style();
    }
    if (const auto feito = m_feitos.constFind(indice); feito != m_feitos.cend()) return *feito;
    const QString tema = NomeTema(indice);
    const QIcon base = tema.isEmpty() ? qApp->style()->standardIcon(f) : QIcon::fromTheme(tema, qApp->style()->standardIcon(f));
    return m_feitos[indice] = m_cinza ? QIcon(base.pixmap(m_tamanho, QIcon::Disabled)) : base;
}

TDUMMY::TDUMMY(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DUMMY"));
    qrFiltros = new TZQuery(ConexaoPadrao(), this);
    qrFiltros->Name = QStringLiteral("qrFiltros");
    IDFCFG = new TZQuery(ConexaoPadrao(), this);
    IDFCFG->Name = QStringLiteral("IDFCFG");
    dsFiltros = new TZQueryPipeline(qrFiltros);
    dsIDFCFG = new TZQueryPipeline(IDFCFG);
    if (!DUMMY) DUMMY = this;
}

TDUMMY::~TDUMMY()
{
    delete dsFiltros;
    delete dsIDFCFG;
    if (DUMMY == this) DUMMY = nullptr;
}

void TDUMMY::Fecha() { IDFCFG->Close(); }

TDUMMY* ObtemDummy()
{
    if (!DUMMY) DUMMY = new TDUMMY(qApp);
    if (!DUMMY->qrFiltros->Connection()) DUMMY->qrFiltros->SetConnection(ConexaoPadrao());
    if (!DUMMY->IDFCFG->Connection()) DUMMY->IDFCFG->SetConnection(ConexaoPadrao());
    return DUMMY;
}

static TRegistraCriacaoInicial s_criaDummy(10, "DUMMY", [](QObject* dono) -> QObject* { return DUMMY ? DUMMY : new TDUMMY(dono); });
