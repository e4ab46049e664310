/*
 * Builds the export window and drives one Sintegra run from it. The constructor lays out the
 * controls, then FormCreate opens the queries of the shared TdmExpFis module and ties them to the
 * grids. The OK button and F12 both enter btOkClick, which goes on to the next step only when the
 * one before agrees: input checks, validation view, run. Because the module outlives the window,
 * closeEvent drops pending edits and closes the queries, and FormCreate clears any filter left
 * behind.
 */
#include "ZVFEXPFI.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDEXPFI.h"
#include "ZVFTBFIS.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUSintegra.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmExportacaoFiscal", [](QWidget* pai) { return new TfrmExportacaoFiscal(pai); });

namespace {
// showEvent and closeEvent both use this section, so the boxes are read back from where they were
// written.
const QString Secao = QStringLiteral("SINTEGRA");

QCheckBox* Caixa(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// An invalid starting value falls back to today. The field may still be blanked afterwards, which
// ValidaEntrada catches through DataVazia.
QDateEdit* Data(QWidget* pai, const char* nome, const QDateTime& valor)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    PermiteDataEmBranco(d);
    d->setDate(valor.isValid() ? valor.date() : QDate::currentDate());
    return d;
}

// A blanked date is recognised by the editor's minimum date, so that date cannot be used as a real
// one.
bool DataVazia(const QDateEdit* d) { return d->date() == d->minimumDate() || !d->date().isValid(); }

TZGrade* Grade(QWidget* pai, const char* nome, bool leitura)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->ReadOnly = leitura;
    g->AllowInsert = false;
    g->AllowDelete = false;
    return g;
}

// Each entry is one column, its parts separated by tabs: field, width, title and a T or F mark. In
// this window the mark is F just on the two model columns, the ones typed here. The text is
// decoded as UTF-8 to keep the accents of the titles.
QStringList Colunas(std::initializer_list<const char*> linhas)
{
    QStringList r;
    for (const char* l : linhas)
        r << QString::fromUtf8(l);
    return r;
}
}  // namespace

TfrmExportacaoFiscal::TfrmExportacaoFiscal(QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmExportacaoFiscal"));
    setWindowTitle(QStringLiteral("Exportação Fiscal"));
    // Closing frees the window, so nothing may keep a pointer to it afterwards; the queries live
    // on in the data module.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 560);
    auto* l = new QVBoxLayout(this);
    auto* filtros = new QWidget(this);
    MontaFiltros(filtros);
    l->addWidget(filtros);
    MontaPaginas();
    l->addWidget(pcPaginas, 1);
    auto* rodape = new QHBoxLayout();
    lblExporta = new QLabel(QStringLiteral("Exportação:"), this);
    lblExporta->setObjectName(QStringLiteral("lblExporta"));
    pbExport = new QProgressBar(this);
    pbExport->setObjectName(QStringLiteral("pbExport"));
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Gerar Arquivo. Via Teclado F12"));
    rodape->addWidget(lblExporta);
    rodape->addWidget(pbExport, 1);
    rodape->addWidget(btOK);
    l->addLayout(rodape);
    connect(btOK, &QPushButton::clicked, this, [this] { btOkClick(); });
    // Comes last because it fills the branch combo and the grids that MontaFiltros and
    // MontaPaginas create.
    FormCreate();
}

TfrmExportacaoFiscal::~TfrmExportacaoFiscal() = default;

void TfrmExportacaoFiscal::MontaFiltros(QWidget* p)
{
    auto* g = new QGridLayout(p);
    ckCompras = Caixa(p, "ckCompras", QStringLiteral("Compras"));
    ckVendas = Caixa(p, "ckVendas", QStringLiteral("Vendas"));
    ckFretes = Caixa(p, "ckFretes", QStringLiteral("Fretes"));
    // A change in one origin box rebuilds the filter from the state of all three.
    for (QCheckBox* c : {ckCompras, ckVendas, ckFretes})
        connect(c, &QCheckBox::toggled, this, [this] { ckVendasClick(); });
    g->addWidget(ckCompras, 0, 0);
    g->addWidget(ckVendas, 0, 1);
    g->addWidget(ckFretes, 0, 2);
    auto* periodo = new QGroupBox(QStringLiteral("Período"), p);
    auto* lp = new QHBoxLayout(periodo);
    DataInicial = Data(periodo, "DataInicial", DataInicialPeriodo);
    DataFinal = Data(periodo, "DataFinal", DataFinalPeriodo);
    lp->addWidget(new QLabel(QStringLiteral("Data Inicial"), periodo));
    lp->addWidget(DataInicial);
    lp->addWidget(new QLabel(QStringLiteral("Data Final"), periodo));
    lp->addWidget(DataFinal);
    g->addWidget(periodo, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Filial"), p), 2, 0);
    cbFilial = new QComboBox(p);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    g->addWidget(cbFilial, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Salvar em"), p), 3, 0);
    path = new QLineEdit(p);
    path->setObjectName(QStringLiteral("path"));
    btPath = new QToolButton(p);
    btPath->setObjectName(QStringLiteral("btPath"));
    btPath->setText(QStringLiteral("..."));
    connect(btPath, &QToolButton::clicked, this, [this] {
        const QString nome = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar em"), path->text());
        // A cancelled dialog returns an empty name; the path already typed is then kept.
        if (!nome.isEmpty())
            path->setText(nome);
    });
    g->addWidget(path, 3, 1);
    g->addWidget(btPath, 3, 2);
    ckInventario = Caixa(p, "ckInventario", QStringLiteral("Gerar registro de inventário"));
    g->addWidget(ckInventario, 4, 0);
    g->addWidget(new QLabel(QStringLiteral("* Obrigatório para alguns estados."), p), 4, 1);
    auto* gerencial = new QGroupBox(QStringLiteral("Inventário com Impostos Restituíveis"), p);
    gerencial->setObjectName(QStringLiteral("rgGerencial"));
    auto* lg = new QHBoxLayout(gerencial);
    // The two buttons exclude each other because they share the group box as parent. With Sim
    // checked from the start one of them is set at all times, so ExecutaExportacao needs to look
    // at one only.
    rbGerencialSim = new QRadioButton(QStringLiteral("Sim"), gerencial);
    rbGerencialSim->setObjectName(QStringLiteral("rbGerencialSim"));
    rbGerencialSim->setChecked(true);
    rbGerencialNao = new QRadioButton(QStringLiteral("Não"), gerencial);
    rbGerencialNao->setObjectName(QStringLiteral("rbGerencialNao"));
    lg->addWidget(rbGerencialSim);
    lg->addWidget(rbGerencialNao);
    g->addWidget(gerencial, 5, 0, 1, 3);
    auto* opcionais = new QGroupBox(QStringLiteral("Registros Opcionais"), p);
    auto* lo = new QVBoxLayout(opcionais);
    cb_60D = Caixa(opcionais, "cb_60D", QStringLiteral("Resumo Diário de ECF/PDV (Registro 60D) "));
    cb_60I = Caixa(opcionais, "cb_60I", QStringLiteral("Itens de ECF/PDV (Registro 60I)"));
    cb_60R = Caixa(opcionais, "cb_60R", QStringLiteral("Resumo Mensal de ECF/PDV (Registro 60R)"));
    cb_54 = Caixa(opcionais, "cb_54", QStringLiteral("Produtos (Registro 54)"));
    cb_61R = Caixa(opcionais, "cb_61R", QStringLiteral("Resumo Mensal por Item (Registro 61R)"));
    for (QCheckBox* c : {cb_60D, cb_60I, cb_60R, cb_54, cb_61R})
        lo->addWidget(c);
    g->addWidget(opcionais, 0, 3, 6, 1);
    g->addWidget(new QLabel(QStringLiteral("Código da finalidade do arquivo magnético:"), p), 6, 0, 1, 2);
    Edit1 = new QLineEdit(QStringLiteral("1"), p);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // One character at most; ValidaEntrada decides which ones are accepted.
    Edit1->setMaxLength(1);
    g->addWidget(Edit1, 6, 2);
    auto* aviso = new QLabel(QStringLiteral("ATENÇÃO: caso você esteja gerando um arquivo parcial, escolha um código coerente para a "
                                            "finalidade do arquivo magnético de acordo com a legislação estadual."),
                             p);
    aviso->setWordWrap(true);
    g->addWidget(aviso, 7, 0, 1, 4);
}

// The order of the tabs is relied on elsewhere: showEvent and ConfirmaValidacao select page 0
// (series) and page 1 (validations) by index. A page inserted before them would shift both.
void TfrmExportacaoFiscal::MontaPaginas()
{
    pcPaginas = new QTabWidget(this);
    pcPaginas->setObjectName(QStringLiteral("pcPaginas"));
    auto* series = new QWidget(pcPaginas);
    auto* ls = new QVBoxLayout(series);
    bt_serie = new QPushButton(QStringLiteral("&Filtrar"), series);
    bt_serie->setObjectName(QStringLiteral("bt_serie"));
    connect(bt_serie, &QPushButton::clicked, this, [this] { bt_serieClick(); });
    gdSeries = Grade(series, "gdSeries", true);
    ls->addWidget(bt_serie, 0, Qt::AlignLeft);
    ls->addWidget(gdSeries, 1);
    pcPaginas->addTab(series, QStringLiteral("Séries"));
    gdValidacao = Grade(pcPaginas, "gdValidacao", true);
    pcPaginas->addTab(gdValidacao, QStringLiteral("Validações"));
    gdNat = Grade(pcPaginas, "gdNat", false);
    pcPaginas->addTab(gdNat, QStringLiteral("CFOP de Saída"));
    gdCfop = Grade(pcPaginas, "gdCfop", false);
    pcPaginas->addTab(gdCfop, QStringLiteral("CFOP de Entrada"));
}

void TfrmExportacaoFiscal::FormCreate()
{
    TdmExpFis* dm = CriaDmExpFis();
    dm->qrExpFis->Close();
    // The module outlives the window: a filter of an earlier opening must not hide series now.
    dm->qrExpFis->SetFiltered(false);
    // The predicate of an earlier window is dropped along with the filter; ckVendasClick installs
    // a new one when a box is toggled.
    dm->qrExpFis->OnFilterRecord = nullptr;
    dm->qrExpFis->Open();
    gdSeries->SetDataSet(dm->qrExpFis);
    gdSeries->SetSelected(Colunas({"ORIGEM\t8\tOrigem\tT", "CODSER\t5\tSérie\tT", "SUBSER\t8\tSubSérie~Num. ECF\tT",
                                   "CNT_RO\t8\tNº da~Intervenção\tT", "NOMSER\t25\tDescrição\tT", "SEREXP\t6\tSérie~como\tT",
                                   "SUBEXP\t6\tSubSérie~como\tT", "MODNOT\t5\tMod.~Nota\tT"}));
    // The column shows the names while the field keeps the letter, so V appears as Vendas. Both
    // lists must stay in the same order.
    TZEditorColuna origem;
    origem.tipo = TZEditorColuna::ecLista;
    origem.itens = {QStringLiteral("Vendas"), QStringLiteral("Compras"), QStringLiteral("Fretes")};
    origem.valores = {QStringLiteral("V"), QStringLiteral("C"), QStringLiteral("F")};
    gdSeries->DefineEditorColuna(QStringLiteral("ORIGEM"), origem);
    PreencheComboDominio(cbFilial, 31);
    // No branch is preselected, so the user has to choose one; ValidaEntrada refuses an index
    // below 0.
    cbFilial->setCurrentIndex(-1);
    for (TZQuery* q : {dm->qr_nat, dm->qr_cfop}) {
        q->Close();
        q->Open();
        for (int i = 0; i < q->FieldCount(); ++i) {
            TZField& f = q->Fields(i);
            // Only the models are typed here (the server may give the names in lower case).
            const QString nome = f.FieldName().toUpper();
            f.ReadOnly = nome != QLatin1String("NATMOD") && nome != QLatin1String("CFOMOD");
        }
    }
    gdNat->SetDataSet(dm->qr_nat);
    gdNat->SetSelected(Colunas({"NATDEN\t6\tCFOP Dentro\tT", "NATFOR\t6\tCFOP Fora\tT", "NATURE\t30\tDescrição\tT",
                                "NATMOD\t5\tModelo\tF"}));
    gdCfop->SetDataSet(dm->qr_cfop);
    gdCfop->SetSelected(Colunas({"CODCFO\t6\tCFOP\tT", "DESCFO\t30\tDescrição\tT", "CFOMOD\t5\tModelo\tF"}));
    // The validation query is only attached here, not opened; its rows matter once
    // ConfirmaValidacao has run.
    gdValidacao->SetDataSet(dm->qrValidacao);
    gdValidacao->SetSelected(Colunas({"CODSER\t5\tSérie\tT", "NUMECF\t8\tECF/Subsérie\tT", "NUMNOT\t10\tNúmero da Nota\tT",
                                      "DATOPE\t10\tData\tT", "VALIDA\t40\tValidação\tT"}));
}

void TfrmExportacaoFiscal::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can get several show events. Reading the INI file again would overwrite the boxes
    // the user has changed since the first one.
    if (m_lido)
        return;
    m_lido = true;
    const TIniFile ini(ObtemArquivoIni());
    const std::pair<QCheckBox*, const char*> caixas[] = {{cb_60R, "60R"}, {cb_60I, "60I"}, {cb_60D, "60D"}, {cb_54, "54"}, {cb_61R, "61R"}};
    // A missing key reads as "F", so on a first use the optional records are off. Only an exact
    // "T" checks the box.
    for (const auto& [caixa, chave] : caixas)
        caixa->setChecked(ini.ReadString(Secao, QString::fromLatin1(chave), QStringLiteral("F")) == QLatin1String("T"));
    pcPaginas->setCurrentIndex(0);
}

// Model edits that no run has saved are lost here: pending updates are cancelled before each query
// is closed, so they cannot turn up in the next window that uses the module. The optional-record
// boxes are written at this moment only, whether or not a file was made.
void TfrmExportacaoFiscal::closeEvent(QCloseEvent* e)
{
    TdmExpFis* dm = CriaDmExpFis();
    for (TZQuery* q : {dm->qrExpFis, dm->qrValidacao, dm->qr_nat, dm->qr_cfop}) {
        if (q->Active() && q->UpdatesPending())
            q->CancelUpdates();
        q->Close();
    }
    TIniFile ini(ObtemArquivoIni());
    const std::pair<QCheckBox*, const char*> caixas[] = {{cb_60R, "60R"}, {cb_60I, "60I"}, {cb_60D, "60D"}, {cb_54, "54"}, {cb_61R, "61R"}};
    for (const auto& [caixa, chave] : caixas)
        ini.WriteString(Secao, QString::fromLatin1(chave), caixa->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    QWidget::closeEvent(e);
}

// Receives just the keys that the focused control did not use itself. Escape goes through close(),
// so closeEvent still cleans up the queries and saves the boxes.
void TfrmExportacaoFiscal::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        btOkClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Restricts the series grid to the ticked origins. With Compras and Fretes ticked, rows of origin
// C and F stay and those of origin V are hidden. The text from FiltroOrigemSeries serves only to
// tell whether there is anything to filter; the rows are tested by the predicate below.
void TfrmExportacaoFiscal::ckVendasClick()
{
    TZQuery* q = CriaDmExpFis()->qrExpFis;
    const QString filtro = FiltroOrigemSeries(ckCompras->isChecked(), ckVendas->isChecked(), ckFretes->isChecked());
    if (filtro.isEmpty()) {
        q->SetFiltered(false);
        return;
    }
    const bool c = ckCompras->isChecked(), v = ckVendas->isChecked(), f = ckFretes->isChecked();
    // The three states are captured by value because the predicate is stored in the module, which
    // outlives this window and its boxes.
    q->OnFilterRecord = [c, v, f](TZQuery& d) {
        const QString o = d.FieldByName(QStringLiteral("ORIGEM")).AsString();
        return (c && o == QLatin1String("C")) || (v && o == QLatin1String("V")) || (f && o == QLatin1String("F"));
    };
    // Switched off first, so that switching on is a real change even when a filter was already
    // active.
    q->SetFiltered(false);
    q->SetFiltered(true);
}

// The mapping dialog edits through the query of another module, TdmTabFis. This window's query is
// therefore reopened to read what was saved, and the origin filter is applied again.
void TfrmExportacaoFiscal::bt_serieClick()
{
    {
        // The inner block destroys the dialog, and with it closes the dialog's query, before the
        // list here is read again.
        TfrmTabFis series(this);
        series.AbreSeries();
    }
    TZQuery* q = CriaDmExpFis()->qrExpFis;
    q->Close();
    q->Open();
    ckVendasClick();
}

// The checks run from the cheapest to those that need the file name and the series, and the first
// refusal ends them, so the user sees one message at a time. The date comparison relies on both
// dates having been found filled just before it; equal dates pass, which allows a period of one
// day.
bool TfrmExportacaoFiscal::ValidaEntrada()
{
    // Returns false so that a refusal can show its message, move the focus and leave the function
    // in one statement.
    auto recusa = [](const QString& mensagem, QWidget* foco) {
        MostraMensagem(mensagem, QStringLiteral("Aviso"), 1);
        if (foco)
            foco->setFocus();
        return false;
    };
    if (!TemPermissao(147))
        return recusa(QStringLiteral("Para gerar o arquivo sintegra o usuário precisa ter a \rpermissão 147. (Ver pagamentos a funcionarios)!"),
                      nullptr);
    if (!ckCompras->isChecked() && !ckFretes->isChecked() && !ckVendas->isChecked())
        return recusa(QStringLiteral("Informe ao menos uma das opções (Compras, Fretes ou Vendas)!"), ckCompras);
    if (cbFilial->currentIndex() < 0)
        return recusa(QStringLiteral("Informe uma filial!"), cbFilial);
    if (DataVazia(DataInicial))
        return recusa(QStringLiteral("Informe data inicial"), DataInicial);
    if (DataVazia(DataFinal))
        return recusa(QStringLiteral("Informe data final"), DataFinal);
    if (DataInicial->date() > DataFinal->date())
        return recusa(QStringLiteral("Data final deve ser maior ou igual a data inicial!"), DataFinal);
    // The trimmed name is written back to the field because ExecutaExportacao reads the path from
    // there again.
    path->setText(path->text().trimmed());
    if (path->text().isEmpty())
        return recusa(QStringLiteral("Informe um nome para o arquivo!"), path);
    if (!ValidaNomeArquivo(path->text(), true)) {
        path->setFocus();
        return false;
    }
    // A blank field counts as 1. ExecutaExportacao repeats this expression, so the two must be
    // changed together or the code checked here would not be the one used.
    const QChar finalidade = Edit1->text().trimmed().isEmpty() ? QLatin1Char('1') : Edit1->text().trimmed().at(0);
    if (!QStringLiteral("1235").contains(finalidade))
        return recusa(QStringLiteral("Código da finalidade do arquivo magnético inválido! Informe 1, 2, 3 ou 5."), Edit1);
    TZQuery* q = CriaDmExpFis()->qrExpFis;
    // One series marked for export is enough.
    if (!q->Locate(QStringLiteral("EXPORT"), QStringLiteral("T")))
        return recusa(QStringLiteral("É necessário informar as séries para exportação em: \r\nSéries Filtrar"), nullptr);
    return true;
}

// Returns true when the run may go on. If AbreValidacao reports nothing, no question is asked.
// Otherwise the problems are shown first, so that the user can see them while answering. Any
// answer but yes stops the run and leaves that page open; yes goes back to the series page.
bool TfrmExportacaoFiscal::ConfirmaValidacao()
{
    if (!AbreValidacao(cbFilial->currentData().toString(), DataInicial->date(), DataFinal->date(), ckCompras->isChecked(),
                       ckFretes->isChecked(), ckVendas->isChecked()))
        return true;
    pcPaginas->setCurrentIndex(1);
    if (MostraMensagem(QStringLiteral("Alguns problemas foram encontrados na geração deste arquivo. Deseja continuar?"),
                       QStringLiteral("Aviso"), 3)
        != idYes)
        return false;
    pcPaginas->setCurrentIndex(0);
    return true;
}

void TfrmExportacaoFiscal::btOkClick()
{
    // F12 calls this method directly, so the state of the button has to be tested here. While a
    // run has the window disabled the button counts as disabled too, which keeps a second run from
    // starting. The order matters as well: the validation view uses the branch and dates that
    // ValidaEntrada has just checked.
    if (!btOK->isEnabled() || !ValidaEntrada() || !ConfirmaValidacao())
        return;
    ExecutaExportacao();
}

void TfrmExportacaoFiscal::ExecutaExportacao()
{
    lblExporta->setText(QStringLiteral("Exportando..."));
    setEnabled(false);
    // The destructor enables the window and resets the label on every way out, including an
    // exception that the catch below does not take. It runs after the catch block, so the window
    // is still disabled while an error message is on screen.
    struct TRestaura {
        TfrmExportacaoFiscal* f;
        ~TRestaura()
        {
            f->setEnabled(true);
            f->lblExporta->setText(QStringLiteral("Exportação:"));
        }
    } restaura{this};
    try {
        // Must come before the run: the writer reads through a connection of its own and cannot
        // see edits still held in this window's queries. If saving throws, the run does not start.
        GravaModelosCfop();
        TOpcoesSintegra o;
        o.filial = cbFilial->currentData().toString();
        o.usuario = ApelidoUsuario;
        o.senha = SenhaBanco;
        // These two texts are the kinds ConectaSintegra distinguishes: "ORA" selects Oracle,
        // anything else PostgreSQL.
        o.tipoBanco = TipoBancoSessao == 0 ? QStringLiteral("ORA") : QStringLiteral("PG");
        o.banco = BaseConexao;
        o.servidor = ServidorConexao;
        o.inicio = DataInicial->date();
        o.fim = DataFinal->date();
        o.arquivo = path->text();
        o.inventario = ckInventario->isChecked();
        o.vendas = ckVendas->isChecked();
        o.fretes = ckFretes->isChecked();
        o.compras = ckCompras->isChecked();
        o.reg54 = cb_54->isChecked();
        o.reg60I = cb_60I->isChecked();
        o.reg60D = cb_60D->isChecked();
        o.reg60R = cb_60R->isChecked();
        o.reg61R = cb_61R->isChecked();
        // Sim gives 0 and Não gives 1.
        o.tipoInventario = rbGerencialSim->isChecked() ? 0 : 1;
        o.finalidade = Edit1->text().trimmed().isEmpty() ? QLatin1Char('1') : Edit1->text().trimmed().at(0);
        TSintegra s(o);
        // Called during the run, which works in the window's own thread. The maximum is set before
        // the value because a progress bar ignores values outside its range. Processing events
        // lets the bar repaint; user input is left out so that no click or key is handled in the
        // middle of the run.
        s.AoProgredir = [this](int posicao, int maximo) {
            pbExport->setMaximum(maximo);
            pbExport->setValue(posicao);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        s.Gera();
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
    }
}
