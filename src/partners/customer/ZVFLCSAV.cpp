/*
 * Builds and runs a query window: a column of filter groups on the left, and on the right two
 * read-only grids, the services found and the change log of the current one. A search copies the
 * controls into a TFiltroServicosVendidos, checks it, hands it to the data module and passes to
 * the showing state when rows came back. From then on a scroll in the result filters the log again
 * by the row's CODFIL and SEQUEN. Estado switches between searching and showing, and closes both
 * queries on the way back. The queries live in the data module, so the destructor takes its
 * callback off them.
 */
#include "ZVFLCSAV.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDLCPAR.h"
#include "ZVDLCSAV.h"
#include "ZVFAchaBase.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaCliente.h"
#include "ZVUTelaControles.h"
#include "zvdlcord.h"
#include "zvflcord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// A static object, so its constructor runs during static initialisation. It receives the window's
// name, the same text the constructor sets as objectName, and a factory that passes a parent and
// no data module, so the window then gets its own from CriaDmConsultaServicosAdicionais.
static TRegistraJanela s_registro("frmConsultaServicosAdicionais",
                                  [](QWidget* pai) -> QWidget* { return new TfrmConsultaServicosAdicionais(pai); });

namespace {
const QString Aviso = QStringLiteral("Aviso");


} // namespace

// Works in a fixed order: the controls are created, ligacoes collects which of them each check box
// governs, then the groups are linked, the signals connected and the lists filled. Estado(false)
// comes last because it touches the filter box, both buttons and both queries. A data module given
// by the caller is used as it is; null means one is made here.
TfrmConsultaServicosAdicionais::TfrmConsultaServicosAdicionais(QWidget* pai, TdmConsultaServicosAdicionais* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmConsultaServicosAdicionais())
{
    // Closing the window destroys it, so a pointer kept by a caller is dead after the close. The
    // destructor is therefore also the place where the queries are released.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmConsultaServicosAdicionais"));
    setWindowTitle(QStringLiteral("Consulta de Serviços Adicionais"));
    auto* principal = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    gbFiltros = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* lf = new QVBoxLayout(gbFiltros);
    // Pairs a check box with the controls that it governs. ed_NOMCLI stays out of its group's list
    // because it is read-only and is filled by the partner lookup.
    QList<QPair<QCheckBox*, QList<QWidget*>>> ligacoes;
    // Starts a filter group: ck is a reference to the member pointer, which is set here. The box
    // takes row 0 across four columns, so the caller places its controls in the returned layout
    // from row 1 on.
    const auto grupo = [&](QCheckBox*& ck, const char* nome, const QString& titulo) {
        auto* w = new QWidget(gbFiltros);
        auto* l = new QGridLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        ck = new QCheckBox(titulo, w);
        ck->setObjectName(QString::fromLatin1(nome));
        l->addWidget(ck, 0, 0, 1, 4);
        lf->addWidget(w);
        return l;
    };
    // A size of 0 means that no maximum is set and the Qt default stays, as for the two value
    // fields and the name.
    const auto edicao = [this](const char* nome, int tamanho = 0) {
        auto* e = new QLineEdit(gbFiltros);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho)
            e->setMaxLength(tamanho);
        return e;
    };
    const auto lista = [this](const char* nome) {
        auto* c = new QComboBox(gbFiltros);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    const auto botao = [this](const char* nome) {
        auto* b = new QToolButton(gbFiltros);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        return b;
    };
    QGridLayout* l = grupo(ck_Parceiro, "ck_Parceiro", QStringLiteral("Parceiro"));
    cd_FILCLI = lista("cd_FILCLI");
    cd_CODCLI = edicao("cd_CODCLI", 6);
    bt_CODCLI = botao("bt_CODCLI");
    ed_NOMCLI = edicao("ed_NOMCLI");
    ed_NOMCLI->setReadOnly(true);
    l->addWidget(cd_FILCLI, 1, 0);
    l->addWidget(cd_CODCLI, 1, 1);
    l->addWidget(bt_CODCLI, 1, 2);
    l->addWidget(ed_NOMCLI, 2, 0, 1, 4);
    ligacoes << qMakePair(ck_Parceiro, QList<QWidget*>{cd_FILCLI, cd_CODCLI, bt_CODCLI});
    l = grupo(ck_Venda, "ck_Venda", QStringLiteral("Venda"));
    cb_FILVEN = lista("cb_FILVEN");
    ed_CODSER = edicao("ed_CODSER", 2);
    ed_NUMNOT = edicao("ed_NUMNOT", 8);
    ed_NUMECF = edicao("ed_NUMECF", 3);
    // Blanks are allowed besides digits because ed_NUMNOTExit writes the number back padded with
    // blanks on the left. With digits alone the padded text would not be acceptable to the
    // validator, and QLineEdit does not emit editingFinished for such text.
    ed_NUMNOT->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), ed_NUMNOT));
    ed_NUMECF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ed_NUMECF));
    l->addWidget(new QLabel(QStringLiteral("Filial"), gbFiltros), 1, 0);
    l->addWidget(cb_FILVEN, 1, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("Série"), gbFiltros), 2, 0);
    l->addWidget(ed_CODSER, 2, 1);
    l->addWidget(new QLabel(QStringLiteral("Número"), gbFiltros), 2, 2);
    l->addWidget(ed_NUMNOT, 2, 3);
    l->addWidget(new QLabel(QStringLiteral("ECF"), gbFiltros), 3, 0);
    l->addWidget(ed_NUMECF, 3, 1);
    ligacoes << qMakePair(ck_Venda, QList<QWidget*>{cb_FILVEN, ed_CODSER, ed_NUMNOT, ed_NUMECF});
    l = grupo(ck_DAV, "ck_DAV", QStringLiteral("DAV"));
    cb_DAV_CODFIL = lista("cb_DAV_CODFIL");
    cd_DAV_NUMPED = edicao("cd_DAV_NUMPED", 8);
    bt_DAV_NUMPED = botao("bt_DAV_NUMPED");
    l->addWidget(cb_DAV_CODFIL, 1, 0);
    l->addWidget(cd_DAV_NUMPED, 1, 1);
    l->addWidget(bt_DAV_NUMPED, 1, 2);
    ligacoes << qMakePair(ck_DAV, QList<QWidget*>{cb_DAV_CODFIL, cd_DAV_NUMPED, bt_DAV_NUMPED});
    l = grupo(ck_Avulso, "ck_Avulso", QStringLiteral("Código Avulso"));
    ed_CODAVU = edicao("ed_CODAVU", 20);
    l->addWidget(ed_CODAVU, 1, 0, 1, 4);
    ligacoes << qMakePair(ck_Avulso, QList<QWidget*>{ed_CODAVU});
    l = grupo(ck_Inclusao, "ck_Inclusao", QStringLiteral("Data de Inclusão"));
    dt_IncDe = TfrmAchaBase::CriaData(gbFiltros, QStringLiteral("dt_IncDe"));
    dt_IncAte = TfrmAchaBase::CriaData(gbFiltros, QStringLiteral("dt_IncAte"));
    l->addWidget(dt_IncDe, 1, 0, 1, 2);
    l->addWidget(dt_IncAte, 1, 2, 1, 2);
    ligacoes << qMakePair(ck_Inclusao, QList<QWidget*>{dt_IncDe, dt_IncAte});
    l = grupo(ck_Tipo, "ck_Tipo", QStringLiteral("Tipo do Serviço Adicional"));
    cb_Tipo = lista("cb_Tipo");
    l->addWidget(cb_Tipo, 1, 0, 1, 4);
    ligacoes << qMakePair(ck_Tipo, QList<QWidget*>{cb_Tipo});
    l = grupo(ck_NumSer, "ck_NumSer", QStringLiteral("Número de Série do Produto Vinculado"));
    ed_NUMSER = edicao("ed_NUMSER", 40);
    l->addWidget(ed_NUMSER, 1, 0, 1, 4);
    ligacoes << qMakePair(ck_NumSer, QList<QWidget*>{ed_NUMSER});
    l = grupo(ck_NumSeq, "ck_NumSeq", QStringLiteral("Número Sequencial do Contrato"));
    ed_NUMSEQ = edicao("ed_NUMSEQ", 40);
    l->addWidget(ed_NUMSEQ, 1, 0, 1, 4);
    ligacoes << qMakePair(ck_NumSeq, QList<QWidget*>{ed_NUMSEQ});
    l = grupo(ck_Valor, "ck_Valor", QStringLiteral("Valor do Seguro (R$)"));
    ed_ValorDe = edicao("ed_ValorDe");
    ed_ValorAte = edicao("ed_ValorAte");
    l->addWidget(ed_ValorDe, 1, 0, 1, 2);
    l->addWidget(ed_ValorAte, 1, 2, 1, 2);
    ligacoes << qMakePair(ck_Valor, QList<QWidget*>{ed_ValorDe, ed_ValorAte});
    lf->addWidget(new QLabel(QStringLiteral("Ordenação"), gbFiltros));
    cb_Ordem = lista("cb_Ordem");
    // The position in this list is the value of the filter: ConfereFiltros copies currentIndex
    // into f.ordem, so 0 is no ordering and 3 the last entry. Inserting or moving an entry changes
    // the number the data module receives.
    cb_Ordem->addItems({QStringLiteral("Sem Ordenação"), QStringLiteral("Data de atualização"),
                        QStringLiteral("Filial + Tipo + Data de Inclusão"), QStringLiteral("Filial + Tipo + Data de Atualização")});
    lf->addWidget(cb_Ordem);
    lf->addStretch();
    esquerda->addWidget(gbFiltros, 1);
    auto* botoes = new QHBoxLayout;
    bt_Pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    bt_Pesquisar->setObjectName(QStringLiteral("bt_Pesquisar"));
    bt_Desfaz = new QPushButton(QStringLiteral("Desfaz"), this);
    bt_Desfaz->setObjectName(QStringLiteral("bt_Desfaz"));
    botoes->addWidget(bt_Pesquisar);
    botoes->addWidget(bt_Desfaz);
    esquerda->addLayout(botoes);
    principal->addLayout(esquerda);

    auto* divisor = new QSplitter(Qt::Vertical, this);
    gd_ConsultaSAV = new TZGrade(divisor);
    gd_ConsultaSAV->setObjectName(QStringLiteral("gd_ConsultaSAV"));
    gd_ConsultaSAV->ReadOnly = true;
    // Each entry is separated by tabs and begins with the field's name, followed by a number, the
    // heading and a flag. SEQUEN is not listed although LinhaAlterada reads it, so the query has
    // to bring more than what the grid shows.
    gd_ConsultaSAV->SetSelected(
        {QStringLiteral("CODFIL\t4\tFilial\tT"), QStringLiteral("ORIGEM\t16\tOrigem do ~ Serviço Adicional\tT"),
         QStringLiteral("CHAVE\t16\tDocumento\tT"), QStringLiteral("SITUACAO\t12\tSituação\tT"),
         QStringLiteral("DESSAD\t20\tTipo de Serviço\tT"), QStringLiteral("NOMCLI\t25\tCliente\tT"),
         QStringLiteral("VALSAD\t10\tValor do Serviço\tT"), QStringLiteral("DATINC\t16\tData de ~ Inclusão\tT"),
         QStringLiteral("NUMSER\t16\tNúmero de Série ~ do Produto Vinculado\tT"),
         QStringLiteral("NUMSEQ\t16\tNúmero Sequencial ~ do Contrato\tT"), QStringLiteral("DATCAN\t12\tData do ~ cancelamento\tT"),
         QStringLiteral("VLRCAN\t10\tValor restituído\tT"), QStringLiteral("CDIMEI\t16\tIMEI do produto\tT"),
         QStringLiteral("OBSERV\t40\tObservação\tT")});
    gd_ConsultaSAV->SetDataSet(m_dm->qrDin_ConsultaSAV);
    gd_LogSAV = new TZGrade(divisor);
    gd_LogSAV->setObjectName(QStringLiteral("gd_LogSAV"));
    gd_LogSAV->ReadOnly = true;
    gd_LogSAV->SetSelected({QStringLiteral("DATOPE\t18\tData\tT"), QStringLiteral("NOMUSU\t25\tNome do Usuário\tT"),
                            QStringLiteral("MSGLOG\t60\tMudança\tT")});
    gd_LogSAV->SetDataSet(m_dm->qr_LogSAV);
    // Gives both grids the button colour in all their cells, the look of something that cannot be
    // edited. The text is set to black explicitly, so it does not follow the palette.
    const auto cinza = [](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = QPalette().color(QPalette::Button);
        a.texto = Qt::black;
    };
    gd_ConsultaSAV->OnCalcCellColors = cinza;
    gd_LogSAV->OnCalcCellColors = cinza;
    principal->addWidget(divisor, 1);

    // Runs after the last group is built: the pairs hold copies of the pointers, so a control had
    // to exist when its pair was added.
    for (const auto& [ck, controles] : ligacoes)
        LigaGrupoFiltro(ck, controles);
    connect(bt_Pesquisar, &QPushButton::clicked, this, &TfrmConsultaServicosAdicionais::bt_PesquisarClick);
    connect(bt_Desfaz, &QPushButton::clicked, this, &TfrmConsultaServicosAdicionais::bt_DesfazClick);
    connect(cd_CODCLI, &QLineEdit::editingFinished, this, &TfrmConsultaServicosAdicionais::cd_CODCLIExit);
    connect(bt_CODCLI, &QToolButton::clicked, this, &TfrmConsultaServicosAdicionais::cd_CODCLICustomDlg);
    connect(cd_DAV_NUMPED, &QLineEdit::editingFinished, this, &TfrmConsultaServicosAdicionais::cd_DAV_NUMPEDExit);
    connect(bt_DAV_NUMPED, &QToolButton::clicked, this, &TfrmConsultaServicosAdicionais::cd_DAV_NUMPEDCustomDlg);
    connect(ed_NUMNOT, &QLineEdit::editingFinished, this, &TfrmConsultaServicosAdicionais::ed_NUMNOTExit);
    // The callback holds this window's pointer while the query belongs to the data module, so the
    // destructor has to remove it.
    m_dm->qrDin_ConsultaSAV->AfterScroll = [this](TZQuery&) { LinhaAlterada(); };
    // The filter is installed on the inputs that exist at this moment, so a control created after
    // this loop would miss the F4, Esc and Enter handling. Buttons are not included; the keys they
    // do not use reach keyPressEvent by Qt's normal propagation to the parent.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QDateEdit*>(w))
            w->installEventFilter(this);

    // The three branch lists share one domain. The code is kept as the item's data, which is why
    // the rest of the window reads currentData and selects with findData instead of using the
    // visible text.
    for (QComboBox* c : {cd_FILCLI, cb_FILVEN, cb_DAV_CODFIL})
        PreencheComboDominio(c, 31);
    PreencheComboDominio(cb_Tipo, 124);
    Estado(false);
}

// The callback is removed before the queries are closed, so nothing that happens during the
// closing can call back into a window that is being destroyed, nor can a later use of the same
// data module.
TfrmConsultaServicosAdicionais::~TfrmConsultaServicosAdicionais()
{
    m_dm->qrDin_ConsultaSAV->AfterScroll = nullptr;
    m_dm->qrDin_ConsultaSAV->Close();
    m_dm->qr_LogSAV->Close();
    m_dm->qr_Cliente->Close();
}

// Sets m_mostrando and everything that depends on it. The filter box is disabled as a whole while
// rows are shown, which disables the controls inside it too.
void TfrmConsultaServicosAdicionais::Estado(bool mostrando)
{
    m_mostrando = mostrando;
    gbFiltros->setEnabled(!mostrando);
    if (!mostrando) {
        // Searching: the filters enabled and coloured, each group as its box is.
        HabilitaControles(gbFiltros, true);
        ColoreCamposObrigatorios(gbFiltros);
    }
    bt_Pesquisar->setEnabled(!mostrando);
    bt_Desfaz->setEnabled(mostrando);
    // Closing both queries empties the two grids. The constructor also passes here, so a data
    // module handed over with open queries has them closed.
    if (!mostrando) {
        m_dm->qrDin_ConsultaSAV->Close();
        m_dm->qr_LogSAV->Close();
    }
}

// Points the log at the current service. It is reached from the query's AfterScroll and once by
// hand from bt_PesquisarClick. A scroll may arrive while the query is closed or has no row to read
// the key from, in which case the log's filter is left as it was.
void TfrmConsultaServicosAdicionais::LinhaAlterada()
{
    TZQuery* q = m_dm->qrDin_ConsultaSAV;
    if (!q->Active() || q->IsEmpty())
        return;
    m_dm->FiltraLog(q->FieldByName(QStringLiteral("CODFIL")).AsString(), q->FieldByName(QStringLiteral("SEQUEN")).AsString());
}

// Brings the typed code to its stored form and looks it up within the chosen branch. An empty code
// returns at once, so passing through the empty field starts no lookup; the search button goes
// directly to SelecionaParceiro instead.
void TfrmConsultaServicosAdicionais::cd_CODCLIExit()
{
    const QString codigo = cd_CODCLI->text().trimmed();
    if (codigo.isEmpty())
        return;
    SelecionaParceiro(cd_FILCLI->currentData().toString(), CodigoParceiroArmazenado(codigo));
}

// Two empty strings start the lookup without a branch or code, whatever has been typed in the
// fields.
void TfrmConsultaServicosAdicionais::cd_CODCLICustomDlg() { SelecionaParceiro(QString(), QString()); }

// fil and cod are copies because the lookup takes the starting values in them and hands the choice
// back in the same variables. When it returns false the fields keep what they had. A branch
// missing from the list makes findData return -1, which leaves the list without a selection, and
// ConfereFiltros then asks for the branch.
void TfrmConsultaServicosAdicionais::SelecionaParceiro(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    cd_FILCLI->setCurrentIndex(cd_FILCLI->findData(fil));
    cd_CODCLI->setText(cod);
    QString nome;
    m_dm->LeCliente(fil, cod, nome);
    ed_NOMCLI->setText(nome);
}

// Pads the number with zeros to the eight characters the field allows: 1234 becomes 00001234.
// Without a chosen branch the text stays as typed.
void TfrmConsultaServicosAdicionais::cd_DAV_NUMPEDExit()
{
    const QString numero = cd_DAV_NUMPED->text().trimmed();
    if (!numero.isEmpty() && cb_DAV_CODFIL->currentIndex() >= 0)
        cd_DAV_NUMPED->setText(PreencheEsquerda(numero, QLatin1Char('0'), 8));
}

// Takes the order from the current row of the search window's own query, so the two fields must be
// read before that query is closed. A cancelled search leaves the filter as it was.
void TfrmConsultaServicosAdicionais::cd_DAV_NUMPEDCustomDlg()
{
    TfrmAchaOrd* busca = CriaFrmAchaOrd();
    if (busca->Mostra() != QDialog::Accepted)
        return;
    TZQuery* r = busca->dm->qrDin_Pes;
    if (r->Active() && !r->IsEmpty()) {
        cb_DAV_CODFIL->setCurrentIndex(cb_DAV_CODFIL->findData(r->FieldByName(QStringLiteral("CODFIL")).AsString()));
        cd_DAV_NUMPED->setText(r->FieldByName(QStringLiteral("NUMPED")).AsString());
    }
    r->Close();
}

// Pads with blanks, not zeros, to six characters: 123 becomes three blanks and 123. An empty field
// stays empty.
void TfrmConsultaServicosAdicionais::ed_NUMNOTExit()
{
    const QString numero = ed_NUMNOT->text().trimmed();
    if (!numero.isEmpty())
        ed_NUMNOT->setText(PreencheEsquerda(numero, QLatin1Char(' '), 6));
}

// Copies the controls into f first and checks afterwards, in the order of the groups on the
// screen. The first failure shows its message, puts the focus on the control concerned and returns
// false. Values of groups that are switched off are copied too, so the flags tell which ones
// count. On false f is filled in part and must not be used for a search.
bool TfrmConsultaServicosAdicionais::ConfereFiltros(TFiltroServicosVendidos& f)
{
    const auto falha = [](const QString& texto, QWidget* foco) {
        MostraMensagem(texto, Aviso, 1);
        foco->setFocus();
        return false;
    };
    f.parceiro = ck_Parceiro->isChecked();
    f.venda = ck_Venda->isChecked();
    f.dav = ck_DAV->isChecked();
    f.avulso = ck_Avulso->isChecked();
    f.inclusao = ck_Inclusao->isChecked();
    f.tipo = ck_Tipo->isChecked();
    f.serieProduto = ck_NumSer->isChecked();
    f.contrato = ck_NumSeq->isChecked();
    f.valor = ck_Valor->isChecked();
    f.ordem = cb_Ordem->currentIndex();
    // A list without a selection gives an invalid QVariant, whose text is empty. The checks for a
    // missing branch below rely on this.
    f.filcli = cd_FILCLI->currentData().toString();
    f.codcli = CodigoParceiroArmazenado(cd_CODCLI->text());
    f.filven = cb_FILVEN->currentData().toString();
    f.serie = ed_CODSER->text().trimmed().toUpper();
    // The padding is repeated here, so the value does not depend on ed_NUMNOTExit having run. An
    // empty number has to stay empty instead of becoming six blanks, otherwise the question about
    // the slow search at the end would find a number and not be asked.
    f.numnot = ed_NUMNOT->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(ed_NUMNOT->text(), QLatin1Char(' '), 6);
    f.ecf = ed_NUMECF->text().trimmed();
    f.filped = cb_DAV_CODFIL->currentData().toString();
    f.numped = cd_DAV_NUMPED->text().trimmed();
    f.codavu = ed_CODAVU->text().trimmed();
    // Kept as a QVariant with the type it has in the list. Whether a type was chosen is judged by
    // currentIndex below, not by this value.
    f.codsad = cb_Tipo->currentData();
    f.numser = ed_NUMSER->text().trimmed();
    f.numseq = ed_NUMSEQ->text().trimmed();
    // An empty field comes back as a null variant, which the checks below keep apart from a typed
    // zero.
    f.valorDe = NumeroDigitado(ed_ValorDe);
    f.valorAte = NumeroDigitado(ed_ValorAte);
    if (f.parceiro && f.filcli.isEmpty())
        return falha(QStringLiteral("Selecione a filial do parceiro."), cd_FILCLI);
    if (f.parceiro && f.codcli.trimmed().isEmpty())
        return falha(QStringLiteral("Informe o código do parceiro."), cd_CODCLI);
    if (f.dav && f.filped.isEmpty())
        return falha(QStringLiteral("Informe a filial do DAV."), cb_DAV_CODFIL);
    if (f.dav && f.numped.isEmpty())
        return falha(QStringLiteral("Informe o código do DAV."), cd_DAV_NUMPED);
    if (f.avulso && f.codavu.isEmpty())
        return falha(QStringLiteral("Informe o código avulso."), ed_CODAVU);
    // A missing final date becomes today and is also written into the control, so the user sees
    // the range that is searched. The initial date has no default and is required. Equal dates
    // pass, giving one day; an initial date after today with the final one left empty is refused,
    // because the final date has become today.
    if (f.inclusao) {
        if (!TfrmAchaBase::DataDe(dt_IncAte).isValid())
            TfrmAchaBase::DefineDataDe(dt_IncAte, QDate::currentDate());
        f.inclusaoDe = TfrmAchaBase::DataDe(dt_IncDe);
        f.inclusaoAte = TfrmAchaBase::DataDe(dt_IncAte);
        if (!f.inclusaoDe.isValid())
            return falha(QStringLiteral("Selecione a data inicial do campo \"Data de Inclusão\"!"), dt_IncDe);
        if (f.inclusaoDe > f.inclusaoAte)
            return falha(QStringLiteral("Data inicial do campo \"Data de Inclusão\" não pode ser maior que a final!"), dt_IncDe);
    }
    if (f.tipo && cb_Tipo->currentIndex() < 0)
        return falha(QStringLiteral("Informe o tipo do serviço adicional."), cb_Tipo);
    if (f.serieProduto && f.numser.isEmpty())
        return falha(QStringLiteral("Informe o número de série do produto vinculado."), ed_NUMSER);
    if (f.contrato && f.numseq.isEmpty())
        return falha(QStringLiteral("Informe o número sequencial do contrato."), ed_NUMSEQ);
    // Just the upper value is required; a missing lower one is passed on as null. With both given
    // they are compared as currency: 100 to 50 is refused, 50 to 50 passes.
    if (f.valor && f.valorAte.isNull())
        return falha(QStringLiteral("Informe o valor do seguro final."), ed_ValorAte);
    if (f.valor && !f.valorDe.isNull() && CurrencyDeVariant(f.valorAte) < CurrencyDeVariant(f.valorDe))
        return falha(QStringLiteral("O valor do seguro inicial não pode ser maior que o final."), ed_ValorDe);
    // The ordering is not a filter, so choosing an ordering alone does not allow a search.
    if (!(f.parceiro || f.venda || f.dav || f.avulso || f.inclusao || f.tipo || f.serieProduto || f.contrato || f.valor)) {
        MostraMensagem(QStringLiteral("É necessário pelo menos um filtro para a pesquisa."), Aviso, 1);
        return false;
    }
    // Asked after the other checks, so the user does not confirm a slow search that would then be
    // refused. An answer other than yes returns false without a further message and leaves the
    // filters as they are.
    if (f.venda && !f.filven.isEmpty() && !f.serie.isEmpty() && !f.ecf.isEmpty() && f.numnot.isEmpty()
        && MostraMensagem(QStringLiteral("Essa pesquisa fará uma busca demorada. Deseja continuar?"), Aviso, 3) != idYes)
        return false;
    return true;
}

// Runs a search from the filters to the first row's log. It stays in the searching state when a
// check fails or nothing is found, so the user can correct the filters and try again.
void TfrmConsultaServicosAdicionais::bt_PesquisarClick()
{
    if (m_mostrando)
        return;
    // Comes before the filters are read, because F4 or the button's shortcut can start the search
    // while the focus is still in a field being typed.
    GravaEdicaoPendente(this);
    TFiltroServicosVendidos f;
    if (!ConfereFiltros(f))
        return;
    TZQuery* q = m_dm->qrDin_ConsultaSAV;
    m_dm->MontaPesquisa(f);
    // MontaPesquisa leaves the query open, so the row count can be tested here. Without rows it is
    // closed again and the state does not change.
    if (q->IsEmpty()) {
        q->Close();
        MostraMensagem(QStringLiteral("Nenhum registro satisfaz a condição."), Aviso, 1);
        return;
    }
    // The format belongs to a field of the query just opened, so it is set again after each
    // successful search.
    q->FieldByName(QStringLiteral("VALSAD")).DisplayFormat = QStringLiteral("#,##0.00");
    // The log is opened before LinhaAlterada filters it. That call is made by hand because a
    // scroll caused by opening the result came before this point, when the log of this search was
    // not yet open.
    m_dm->AbreLog();
    Estado(true);
    LinhaAlterada();
    gd_ConsultaSAV->setFocus();
}

void TfrmConsultaServicosAdicionais::bt_DesfazClick() { Estado(false); }

// Takes F4, Esc and Enter away from the inputs and sends them to keyPressEvent. Returning true
// keeps the control from acting on the key as well; a QComboBox, for example, would open its list
// on F4.
bool TfrmConsultaServicosAdicionais::eventFilter(QObject* alvo, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(ev)->key();
        if (k == Qt::Key_F4 || k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
            // As the line edit does not see the Enter, it does not emit editingFinished for it.
            // The exit methods are therefore called by hand, before the key moves on, so that the
            // partner is looked up and the numbers are padded.
            if ((k == Qt::Key_Return || k == Qt::Key_Enter)) {
                if (alvo == cd_CODCLI)
                    cd_CODCLIExit();
                else if (alvo == cd_DAV_NUMPED)
                    cd_DAV_NUMPEDExit();
                else if (alvo == ed_NUMNOT)
                    ed_NUMNOTExit();
            }
            keyPressEvent(static_cast<QKeyEvent*>(ev));
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

// F4 is used up here even when the search button is off, so it does nothing while rows are shown.
// TeclaCadastro receives the undo button in both button positions and an empty second action,
// since this window has nothing to save. What neither of them handles goes to QWidget.
void TfrmConsultaServicosAdicionais::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4) {
        if (bt_Pesquisar->isEnabled())
            bt_PesquisarClick();
        return;
    }
    // Nothing to confirm here: F12 does nothing.
    if (e->key() == Qt::Key_F12
        || TeclaCadastro(this, e->key(), bt_Desfaz, [this] { bt_DesfazClick(); }, bt_Desfaz, [] {}))
        return;
    QWidget::keyPressEvent(e);
}
