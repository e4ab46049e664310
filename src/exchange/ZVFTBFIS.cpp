/*
 * Lets the user edit the series mapping in a modal dialog. The rows belong to the shared TdmTabFis
 * module, where edits stay cached until btOkClick checks the rows and calls GravaSeries; the
 * destructor cancels whatever is still pending. FormCreate adds new series before it opens the
 * query, and the first show event builds the mark menus from the rows then loaded. The menu
 * entries carry their action in their object names, which codser_menu takes apart.
 */
#include "ZVFTBFIS.h"

#include "ZVCGrade.h"
#include "ZVDTBFIS.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmTabFis", [](QWidget* pai) { return new TfrmTabFis(pai); });

namespace {
// Tab-separated field, width, title and a mark, which is F on the columns edited here and T on the
// others.
const char* const ColunasSeries[] = {
    "EXPORT\t4\tExp?\tF",         "ORIGEM\t8\tOrigem\tT",        "CODSER\t5\tSérie\tT",
    "SUBSER\t8\tSubSérie~Num. ECF\tT", "NOMSER\t25\tDescrição\tT", "SEREXP\t6\tSérie~como\tF",
    "SUBEXP\t6\tSubSérie~como\tF",    "MODNOT\t20\tModelo da Nota\tF", "SERATI\t5\tAtiva\tF",
};
}  // namespace

TfrmTabFis::TfrmTabFis(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmTabFis"));
    setWindowTitle(QStringLiteral("Séries"));
    resize(820, 460);
    auto* l = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout();
    bt_Marca = new QToolButton(this);
    bt_Marca->setObjectName(QStringLiteral("bt_Marca"));
    bt_Marca->setText(QStringLiteral("bt_Marca"));
    bt_Marca->setToolTip(QStringLiteral("Marcar todos"));
    // The button has no action of its own: a click opens its menu straight away.
    bt_Marca->setPopupMode(QToolButton::InstantPopup);
    pmMarca = new QMenu(bt_Marca);
    bt_Marca->setMenu(pmMarca);
    bt_Desmarca = new QToolButton(this);
    bt_Desmarca->setObjectName(QStringLiteral("bt_Desmarca"));
    bt_Desmarca->setText(QStringLiteral("bt_Desmarca"));
    bt_Desmarca->setToolTip(QStringLiteral("Desmarcar todos"));
    bt_Desmarca->setPopupMode(QToolButton::InstantPopup);
    pmDesmarca = new QMenu(bt_Desmarca);
    bt_Desmarca->setMenu(pmDesmarca);
    barra->addWidget(bt_Marca);
    barra->addWidget(bt_Desmarca);
    barra->addStretch(1);
    l->addLayout(barra);
    gd_Fis = new TZGrade(this);
    gd_Fis->setObjectName(QStringLiteral("gd_Fis"));
    gd_Fis->AllowInsert = false;
    gd_Fis->AllowDelete = false;
    l->addWidget(gd_Fis, 1);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    botoes->addWidget(btOK);
    botoes->addWidget(btCancelar);
    l->addLayout(botoes);
    connect(btOK, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Leaving by Cancelar or Escape discards the edits here. The query belongs to a module that
// outlives the dialog, so they would otherwise remain in it.
TfrmTabFis::~TfrmTabFis()
{
    TZQuery* q = CriaDmTabFis()->qrExpFis;
    if (q->UpdatesPending())
        q->CancelUpdates();
    q->Close();
}

void TfrmTabFis::FormCreate()
{
    QString erro;
    // Runs before the query is opened, so that series just added appear in the list. A failure is
    // reported but does not stop the dialog, which then shows the rows already mapped.
    if (!AtualizaSeriesNovas(erro))
        MostraMensagem(QStringLiteral("Erro ao incluir séries fiscais novas!\r\n") + erro, QStringLiteral("Erro"), 0);
    TdmTabFis* dm = CriaDmTabFis();
    TZQuery* q = dm->qrExpFis;
    q->Close();
    q->Open();
    // Set on the fields after opening; the cell colours below depend on the same flag.
    for (const char* campo : {"ORIGEM", "CODSER", "SUBSER", "CNT_RO", "NOMSER"})
        q->FieldByName(QString::fromLatin1(campo)).ReadOnly = true;
    gd_Fis->SetDataSet(q);
    QStringList colunas;
    for (const char* c : ColunasSeries)
        colunas << QString::fromUtf8(c);
    gd_Fis->SetSelected(colunas);
    gd_Fis->DefineColunaMarca(QStringLiteral("EXPORT"));
    gd_Fis->DefineColunaMarca(QStringLiteral("SERATI"));
    TZEditorColuna origem;
    origem.tipo = TZEditorColuna::ecLista;
    origem.itens = {QStringLiteral("Vendas"), QStringLiteral("Compras"), QStringLiteral("Fretes")};
    origem.valores = {QStringLiteral("V"), QStringLiteral("C"), QStringLiteral("F")};
    gd_Fis->DefineEditorColuna(QStringLiteral("ORIGEM"), origem);
    // Rows marked for export in blue bold; read-only cells in the button-face colour.
    gd_Fis->OnCalcCellColors = [q](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (q->FieldByName(QStringLiteral("EXPORT")).AsString() == QLatin1String("T")) {
            a.texto = Qt::blue;
            QFont f;
            f.setBold(true);
            a.DefineFonte(f);
        }
        // Read-only is tested first, so the pale yellow marks the model column only while it can
        // be edited.
        if (q->FieldByName(campo).ReadOnly)
            a.fundo = QColor(0xF0, 0xF0, 0xF0);
        else if (campo == QLatin1String("MODNOT"))
            a.fundo = QColor(0xFF, 0xFF, 0xE1);
    };
}

void TfrmTabFis::AbreSeries() { exec(); }

void TfrmTabFis::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The menus are built once; a second pass would add every entry again.
    if (!m_menusMontados) {
        m_menusMontados = true;
        MontaMenus();
    }
}

void TfrmTabFis::MontaMenus()
{
    auto item = [this](QMenu* menu, const QString& nome, const QString& texto) {
        QAction* a = menu->addAction(texto);
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, [this, nome] { codser_menu(nome); });
    };
    item(pmMarca, QStringLiteral("mtodos"), QStringLiteral("Todos"));
    item(pmDesmarca, QStringLiteral("dtodos"), QStringLiteral("Todos"));
    TZQuery* q = CriaDmTabFis()->qrExpFis;
    static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z0-9_]+$"));
    QStringList vistos;
    // Reads the rows by index, so the current row of the grid does not move.
    for (int i = 0; i < q->RecordCount(); ++i) {
        const QString codigo = q->ValorLinha(i, q->IndiceCampo(QStringLiteral("CODSER"))).toString().trimmed();
        // A code can occur under several origins or sub-series but gets one entry, which acts on
        // all its rows.
        if (vistos.contains(codigo))
            continue;
        // An empty code fails the pattern too. The first one refused ends the loop, so the codes
        // after it get no entry; the model list below is still built.
        if (!nomeValido.match(codigo).hasMatch()) {
            MostraMensagem(QStringLiteral("Verifique o código da série [") + codigo + QStringLiteral("]!"), QStringLiteral("Aviso"), 1);
            break;
        }
        vistos << codigo;
        item(pmMarca, QStringLiteral("m") + codigo, codigo);
        item(pmDesmarca, QStringLiteral("d") + codigo, codigo);
    }
    TdmTabFis* dm = CriaDmTabFis();
    dm->qrModelos->Close();
    dm->qrModelos->Open();
    TZEditorColuna modelo;
    modelo.tipo = TZEditorColuna::ecLista;
    for (dm->qrModelos->First(); !dm->qrModelos->Eof(); dm->qrModelos->Next()) {
        const QString codigo = dm->qrModelos->FieldByName(QStringLiteral("CODMNF")).AsString().trimmed();
        // The list shows code and description, while the field receives the code alone.
        modelo.itens << codigo + QStringLiteral(" - ") + dm->qrModelos->FieldByName(QStringLiteral("DESMNF")).AsString().trimmed();
        modelo.valores << codigo;
    }
    gd_Fis->DefineEditorColuna(QStringLiteral("MODNOT"), modelo);
}

// "m10" marks series 10, "d10" unmarks it. "mtodos" passes an empty code, which MarcaSeries takes
// as every row.
void TfrmTabFis::codser_menu(const QString& nomeItem)
{
    const bool marca = nomeItem.startsWith(QLatin1Char('m'));
    const QString resto = nomeItem.mid(1);
    MarcaSeries(CriaDmTabFis()->qrExpFis, resto == QLatin1String("todos") ? QString() : resto, marca);
}

void TfrmTabFis::btOkClick()
{
    TZQuery* q = CriaDmTabFis()->qrExpFis;
    // A row still being edited is posted first, so that the checks see its last typed value.
    if (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert)
        q->Post();
    QList<TLinhaSerie> linhas;
    for (int i = 0; i < q->RecordCount(); ++i) {
        auto v = [&](const char* campo) { return q->ValorLinha(i, q->IndiceCampo(QString::fromLatin1(campo))).toString().trimmed(); };
        linhas << TLinhaSerie{v("ORIGEM"), v("CODSER"), v("MODNOT"), v("EXPORT"), v("SERATI")};
    }
    const QString semModelo = SeriesSemModelo(linhas);
    const QString fretes = FretesForaDoSped(linhas);
    // Freight models outside the SPED only raise a question, and any answer but yes returns to the
    // grid. An active series without a model, tested next, cannot be overridden.
    if (!fretes.isEmpty()
        && MostraMensagem(QStringLiteral("Série(s) de frete ") + fretes
                              + QStringLiteral(" não serão exportadas para o SPED, somente série(s) de frete com os modelos: "
                                               "07, 08, 8B, 09, 10, 11, 26, 27, 57\r\nsão exportadas. Continuar?"),
                          QStringLiteral("Aviso"), 3)
            != idYes)
        return;
    if (!semModelo.isEmpty()) {
        MostraMensagem(semModelo, QStringLiteral("Aviso"), 1);
        return;
    }
    QString erro;
    if (GravaSeries(erro))
        MostraMensagem(QStringLiteral("Séries fiscais alteradas com sucesso!"), QStringLiteral("Aviso"), 2);
    else
        MostraMensagem(QStringLiteral("Erro ao gravar séries fiscais!\r\n") + erro, QStringLiteral("Erro"), 0);
    accept();
}

void TfrmTabFis::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        btOkClick();
        return;
    }
    // Other keys go to the base class, where Escape rejects the dialog.
    QDialog::keyPressEvent(e);
}
