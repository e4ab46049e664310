/*
 * Searches correspondence records and lets the user register the type and date of their receipt
 * notice in the grid. The window alternates between a search state, set by EstadoPesquisa, and an
 * editing state, entered at the end of a successful btPesquisarClick. The rows live in the data
 * module's qr_DinAR, which the grid edits directly; Grava saves them and DescartaEdicao drops
 * them. Texts chosen from lists are turned into table keys by Chave, both for the filter and for
 * the receipt type of a row.
 */
#include "ZVFREGAR.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDREGAR.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTeclasJanela.h"
#include "ZVUTelaControles.h"
#include "zvcFiltroData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Runs during static initialisation; the factory creates the window with the default data module.
static TRegistraJanela s_registro("frmRegAR", [](QWidget* pai) -> QWidget* { return new TfrmRegAR(pai); });

namespace {
QString U(const char* t) { return QString::fromUtf8(t); }
// One domain serves two lists: the customer's branch (cb_CliFil) and the branch criterion
// (cb_Filial).
constexpr int IndiceDominioFiliais = 31;
constexpr int IndiceDominioEstados = 53;
}

// The data module must be ready for use at this point, because MontaTela already reads the lists
// from it and binds the grid to its query.
TfrmRegAR::TfrmRegAR(QWidget* pai, TdmRegAR* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmRegAR())
{
    setObjectName(QStringLiteral("frmRegAR"));
    setWindowTitle(QStringLiteral("Registro de Aviso de Recebimento"));
    MontaTela();
}

TfrmRegAR::~TfrmRegAR() = default;

void TfrmRegAR::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    pcCriterios = new QTabWidget(this);
    pcCriterios->setObjectName(QStringLiteral("pcCriterios"));
    tsGeral = new QWidget;
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    auto* g = new QGridLayout(tsGeral);
    int tag = 0;
    // Adds one criterion as a row of the grid layout. The same counter serves as row number, as
    // "TagGrupo" of the check box and as "Tag" of its inputs, which is how Habilita finds them.
    // The customer is the third call, so it gets 3 and its four inputs take columns 2 to 5. The
    // check box is passed by reference because it is created here.
    const auto grupo = [&](const QString& legenda, QCheckBox*& ck, const char* nome, const QString& texto, QList<QWidget*> controles) {
        ++tag;
        ck = new QCheckBox(texto, tsGeral);
        ck->setObjectName(QString::fromLatin1(nome));
        ck->setProperty("TagGrupo", tag);
        g->addWidget(new QLabel(legenda, tsGeral), tag, 0);
        g->addWidget(ck, tag, 1);
        int coluna = 2;
        for (QWidget* w : controles) {
            // The inputs were created without a parent; from here on the page owns them.
            w->setParent(tsGeral);
            w->setProperty("Tag", tag);
            g->addWidget(w, tag, coluna++);
        }
        // The inner capture copies the pointer held by ck, so the connection stays valid after
        // this helper has gone out of scope.
        connect(ck, &QCheckBox::clicked, this, [this, ck] { Habilita(ck); });
    };
    const auto combo = [](const char* nome) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    cb_TipoAR = combo("cb_TipoAR");
    cb_MtvCor = combo("cb_MtvCor");
    cb_CliFil = combo("cb_CliFil");
    cb_Filial = combo("cb_Filial");
    cb_Regiao = combo("cb_Regiao");
    cb_Estado = combo("cb_Estado");
    cd_CodCli = new QLineEdit;
    cd_CodCli->setObjectName(QStringLiteral("cd_CodCli"));
    cd_CodCli->setMaxLength(6);
    cd_CodCliBotao = new QToolButton;
    cd_CodCliBotao->setObjectName(QStringLiteral("cd_CodCliBotao"));
    cd_CodCliBotao->setText(QStringLiteral("..."));
    ed_NomCli = new QLineEdit;
    ed_NomCli->setObjectName(QStringLiteral("ed_NomCli"));
    ed_NomCli->setReadOnly(true);
    ed_Cidade = new QLineEdit;
    ed_Cidade->setObjectName(QStringLiteral("ed_Cidade"));
    // The city is turned to capitals while it is typed. textEdited is not emitted by setText, so
    // this does not call itself; the cursor is put back because setText moves it to the end, which
    // would disturb typing in the middle of the word.
    connect(ed_Cidade, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = ed_Cidade->cursorPosition();
        ed_Cidade->setText(t.toUpper());
        ed_Cidade->setCursorPosition(p);
    });
    // The inputs are passed by value, so they must exist before these calls. The order of the
    // calls sets both the rows on screen and the tag numbers, from 1 for the receipt type to 7 for
    // the state.
    grupo(QStringLiteral("Tipo de A.R."), ch_TipoAR, "ch_TipoAR", QString(), {cb_TipoAR});
    grupo(U("Motivo da Correspondência"), ch_MtvCor, "ch_MtvCor", QString(), {cb_MtvCor});
    grupo(QStringLiteral("Cliente"), ch_Cliente, "ch_Cliente", U("Código"), {cb_CliFil, cd_CodCli, cd_CodCliBotao, ed_NomCli});
    grupo(QStringLiteral("Filial"), ch_Filial, "ch_Filial", QString(), {cb_Filial});
    grupo(U("Região"), ch_Regiao, "ch_Regiao", QString(), {cb_Regiao});
    grupo(QStringLiteral("Cidade"), ch_Cidade, "ch_Cidade", QString(), {ed_Cidade});
    grupo(QStringLiteral("Estado"), ch_Estado, "ch_Estado", QString(), {cb_Estado});
    pcCriterios->addTab(tsGeral, QStringLiteral("Geral"));
    tsOutros = new QWidget;
    tsOutros->setObjectName(QStringLiteral("tsOutros"));
    auto* lo = new QVBoxLayout(tsOutros);
    lo->addWidget(new QLabel(QStringLiteral("Datas"), tsOutros));
    fdDatas = new TzvFiltroData(tsOutros);
    fdDatas->setObjectName(QStringLiteral("fdDatas"));
    fdDatas->AdicionaLinha(QStringLiteral("Gerada"), QStringLiteral("COR.DATOPE"));
    fdDatas->AdicionaLinha(QStringLiteral("Impressa"), QStringLiteral("COR.DATIMP"));
    fdDatas->AdicionaLinha(QStringLiteral("Aviso Recebimento"), QStringLiteral("COR.DATARC"));
    lo->addWidget(fdDatas);
    pcCriterios->addTab(tsOutros, QStringLiteral("Outros Filtros"));
    raiz->addWidget(pcCriterios);

    auto* lb = new QHBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Localiza registros conforme os dados informados. Via teclado use F4."));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setToolTip(U("Cancela a edição dos registros. Via teclado use Esc."));
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(U("Confirma a gravação dos registros. Via teclado use F12"));
    for (QPushButton* b : {btPesquisar, btCancelar, btOK})
        lb->addWidget(b);
    lb->addStretch();
    raiz->addLayout(lb);

    gd_Itens = new TZGrade(this);
    gd_Itens->setObjectName(QStringLiteral("gd_Itens"));
    gd_Itens->AllowInsert = false;
    gd_Itens->AllowDelete = false;
    // DESARC and DATARC are the two columns marked F, and the same two get an editor of their own
    // further down.
    gd_Itens->SetSelected({QStringLiteral("NOMCLI\t64\tNome do Cliente\tT"), QStringLiteral("ULTNOM\t30\tSobrenome / Nome Fantasia\tT"),
                           QStringLiteral("CEP\t9\tCep\tT"), U("ENDERE\t60\tEndereço\tT"), QStringLiteral("COMPLE\t40\tComplemento\tT"),
                           QStringLiteral("NUMERO\t15\tNum.\tT"), QStringLiteral("BAIRRO\t40\tBairro\tT"),
                           QStringLiteral("NOMCID\t35\tCidade\tT"), QStringLiteral("SIGEST\t2\tU.F.\tT"),
                           QStringLiteral("CODFIL\t3\tFilial\tT"), U("SEQUEN\t10\tNúmero\tT"), QStringLiteral("TITCOR\t30\tMotivo\tT"),
                           QStringLiteral("DESARC\t30\tTipo A.R.\tF"), QStringLiteral("DATOPE\t18\tGerada\tT"),
                           QStringLiteral("DATIMP\t18\tImpressa\tT"), QStringLiteral("DATARC\t18\tData A.R.\tF")});
    gd_Itens->SetDataSet(m_dm->qr_DinAR);
    // The background follows the query's fields: white where the field can be written, grey where
    // it is read-only or where the query has no such field.
    gd_Itens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZField* f = m_dm->qr_DinAR->FindField(campo);
        a.fundo = f && !f->ReadOnly ? QColor(Qt::white) : QColor(Qt::lightGray);
        a.texto = QColor(Qt::black);
    };
    raiz->addWidget(gd_Itens, 1);

    connect(cd_CodCliBotao, &QToolButton::clicked, this, [this] { cd_CodCliCustomDlg(); });
    connect(cd_CodCli, &QLineEdit::editingFinished, this, [this] { cd_CodCliExit(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    PreviaTeclasControles(this);
    resize(1100, 650);

    // FormCreate: the lists.
    CarregaCombo(cb_TipoAR, QStringLiteral("TD_ARC"), QStringLiteral("DESARC"));
    CarregaCombo(cb_MtvCor, QStringLiteral("TD_COR"), QStringLiteral("TITCOR"));
    CarregaCombo(cb_Regiao, QStringLiteral("TD_REG"), QStringLiteral("REGIAO"));
    PreencheComboDominio(cb_Estado, IndiceDominioEstados);
    PreencheComboDominio(cb_CliFil, IndiceDominioFiliais);
    PreencheComboDominio(cb_Filial, IndiceDominioFiliais);
    // Filling an empty combo box selects its first item, so the selection is removed here.
    // Otherwise a ticked criterion would already hold a value that the user did not choose.
    for (QComboBox* c : {cb_TipoAR, cb_MtvCor, cb_Regiao, cb_Estado, cb_CliFil, cb_Filial})
        c->setCurrentIndex(-1);
    // The grid's receipt types are copied from the criteria list, so both offer the same texts.
    // They have to be DESARC texts of TD_ARC, because cb_DesarcCloseUp looks up the code by that
    // text.
    for (int i = 0; i < cb_TipoAR->count(); ++i)
        m_tipos << cb_TipoAR->itemText(i);
    TZEditorColuna editor;
    editor.tipo = TZEditorColuna::ecLista;
    editor.itens = m_tipos;
    gd_Itens->DefineEditorColuna(QStringLiteral("DESARC"), editor);
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    gd_Itens->DefineEditorColuna(QStringLiteral("DATARC"), data);
    // Comes last because it goes through all the check boxes and their tagged inputs.
    EstadoPesquisa();
}

// Puts the focus on the first criterion the first time only; later shows leave it where it was.
void TfrmRegAR::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    ch_TipoAR->setFocus();
}

void TfrmRegAR::CarregaCombo(QComboBox* lista, const QString& tabela, const QString& coluna)
{
    lista->clear();
    lista->addItems(m_dm->Lista(tabela, coluna));
}

// Opens or closes the inputs of one criterion. In Qt isEnabled is also false when a parent is
// disabled, so the page must be enabled before this is called.
void TfrmRegAR::Habilita(QCheckBox* ck)
{
    HabilitaControlesTag(tsGeral, ck->property("TagGrupo").toInt(), ck->isEnabled() && ck->isChecked());
}

void TfrmRegAR::cd_CodCliCustomDlg() { SelecionaCliente(QString(), QString()); }

// The padded code is written back before the lookup and stays in the field even if no customer is
// found. For example, "42" becomes four spaces and "42".
void TfrmRegAR::cd_CodCliExit()
{
    if (cd_CodCli->text().trimmed().isEmpty())
        return;
    const QString codigo = PreencheEsquerda(cd_CodCli->text(), QLatin1Char(' '), 6);
    cd_CodCli->setText(codigo);
    SelecionaCliente(cb_CliFil->currentData().toString(), codigo);
}

// Used with empty keys by the button and with the typed ones by cd_CodCliExit. When
// LocalizaParceiro returns false nothing on screen changes.
void TfrmRegAR::SelecionaCliente(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    cb_CliFil->setCurrentIndex(cb_CliFil->findData(fil));
    cd_CodCli->setText(cod);
    cd_CodCli->setModified(false);
    if (m_dm->AbreParceiro(fil, cod))
        ed_NomCli->setText(m_dm->qr_Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

// Turns a text chosen in a list into its key in the table. A failure is shown to the user and
// gives an invalid QVariant; the caller is not interrupted, so it carries on with an empty key.
QVariant TfrmRegAR::Chave(const QString& tabela, const QString& texto, const QString& chave, const QString& descricao)
{
    try {
        return m_dm->PegaChave(tabela, texto, chave, descricao);
    } catch (const std::exception&) {
        MostraMensagem(U("Não foi possível obter a chave da tabela."), QStringLiteral("Erro"), 0);
        return QVariant();
    }
}

// Validates, asks about a broad search, fills the filter and opens the rows for editing. The
// screen changes state only at the end, so any return before that leaves the criteria open to be
// corrected.
void TfrmRegAR::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    QString erros;
    // Gathers the messages instead of stopping at the first, so that the user sees everything that
    // is missing in a single box.
    const auto erro = [&](bool condicao, const QString& texto) {
        if (condicao)
            erros += texto + QStringLiteral("\n\r");
    };
    // A customer is complete only with both branch and code.
    const bool temCliente = !cb_CliFil->currentData().toString().isEmpty() && !cd_CodCli->text().trimmed().isEmpty();
    erro(ch_Filial->isChecked() && cb_Filial->currentData().toString().isEmpty(), QStringLiteral("Informe a filial!"));
    erro(ch_Regiao->isChecked() && cb_Regiao->currentText().isEmpty(), U("Informe a região!"));
    erro(ch_TipoAR->isChecked() && cb_TipoAR->currentText().isEmpty(), QStringLiteral("Informe o tipo do A.R."));
    erro(ch_MtvCor->isChecked() && cb_MtvCor->currentText().isEmpty(), U("Informe o motivo da correspondência!"));
    erro(ch_Estado->isChecked() && cb_Estado->currentText().isEmpty(), QStringLiteral("Informe o Estado!"));
    erro(ch_Cidade->isChecked() && ed_Cidade->text().trimmed().isEmpty(), QStringLiteral("Informe a cidade!"));
    erro(ch_Cliente->isChecked() && !temCliente, QStringLiteral("Preencha corretamente os dados do cliente!"));
    if (!erros.isEmpty()) {
        MostraMensagem(erros, QStringLiteral("Erro"), 0);
        return;
    }
    bool algum = false;
    for (QCheckBox* c : {ch_Filial, ch_MtvCor, ch_Regiao, ch_Estado, ch_Cliente, ch_TipoAR})
        algum = algum || c->isChecked();
    // The question appears only when none of the boxes in the loop is ticked; an answer other than
    // idYes gives up the search.
    if (!algum && MostraMensagem(U("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"),
                                 QStringLiteral("Pesquisar"), 3) != idYes)
        return;
    TFiltroRegAR f;
    // A problem with the dates arrives as an exception and ends the search before any key is
    // looked up or the query is opened.
    try {
        fdDatas->MontaCondicoes(f.condicoesData);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // The keys are looked up whether or not their boxes are ticked; the boolean fields below tell
    // which criteria the user asked for. The state differs from the others: its key column is
    // ESTADO, not CODTAB.
    f.codMotivo = Chave(QStringLiteral("TD_COR"), cb_MtvCor->currentText(), QStringLiteral("CODTAB"), QStringLiteral("TITCOR"));
    f.codTipoAR = Chave(QStringLiteral("TD_ARC"), cb_TipoAR->currentText(), QStringLiteral("CODTAB"), QStringLiteral("DESARC"));
    f.codRegiao = Chave(QStringLiteral("TD_REG"), cb_Regiao->currentText(), QStringLiteral("CODTAB"), QStringLiteral("REGIAO"));
    f.codEstado = Chave(QStringLiteral("TD_EST"), cb_Estado->currentText(), QStringLiteral("ESTADO"), QStringLiteral("NOMEST")).toString();
    f.filial = ch_Filial->isChecked();
    f.codFilial = cb_Filial->currentData().toString();
    f.motivo = ch_MtvCor->isChecked();
    f.tipoAR = ch_TipoAR->isChecked();
    f.regiao = ch_Regiao->isChecked();
    f.estado = ch_Estado->isChecked();
    f.cliente = ch_Cliente->isChecked() && temCliente;
    f.filcli = cb_CliFil->currentData().toString();
    f.codcli = cd_CodCli->text();
    f.cidade = ch_Cidade->isChecked();
    f.textoCidade = ed_Cidade->text().trimmed();
    m_dm->Abre(f);
    // The buttons have not been switched yet, so closing the query is enough to remain in the
    // search state with the criteria as typed.
    if (m_dm->qr_DinAR->IsEmpty()) {
        m_dm->qr_DinAR->Close();
        MostraMensagem(U("Nenhum registro satisfaz a condição"), QStringLiteral("Erro"), 0);
        gd_Itens->setEnabled(false);
        return;
    }
    // The receipt type chosen in the grid sets the hidden code.
    m_dm->qr_DinAR->FieldByName(QStringLiteral("DESARC")).OnChange = [this](TZField& f) { cb_DesarcCloseUp(f.AsString()); };
    gd_Itens->setEnabled(true);
    gd_Itens->AtualizaColunas();
    // From here on the editing state holds: search off, OK and Cancel on, and both criteria pages
    // closed until EstadoPesquisa opens them again.
    HabilitaBotoes(false);
    HabilitaControles(tsGeral, false);
    ColoreCamposObrigatorios(tsGeral);
    tsGeral->setEnabled(false);
    tsOutros->setEnabled(false);
}

// Keeps CODARC in step with the receipt type shown in the row. It is called by the OnChange of
// DESARC, which btPesquisarClick sets after each successful search.
void TfrmRegAR::cb_DesarcCloseUp(const QString& tipo)
{
    TZQuery* q = m_dm->qr_DinAR;
    if (!q->Active() || q->IsEmpty())
        return;
    // Fields can be written only while the row is being edited, so a row that is just being
    // browsed is put in edit mode first.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    TZField& desarc = q->FieldByName(QStringLiteral("DESARC"));
    // Coming from OnChange the field already holds this text, so nothing is written. Without the
    // comparison, the assignment could fire OnChange again and call this method without end.
    if (desarc.AsString() != tipo)
        desarc.SetAsString(tipo);
    // If the lookup fails, Chave has shown the message and CODARC receives an empty value, so the
    // code of the previous type does not remain beside the new text.
    const QVariant codigo = Chave(QStringLiteral("TD_ARC"), tipo, QStringLiteral("CODTAB"), QStringLiteral("DESARC"));
    q->FieldByName(QStringLiteral("CODARC")).SetValue(codigo);
}

// Brings the window to the search state; used at the end of MontaTela and after saving or
// cancelling. Texts and ticks of the criteria are kept.
void TfrmRegAR::EstadoPesquisa()
{
    HabilitaBotoes(true);
    // The pages and then their controls are enabled before the loop, because Habilita reads
    // isEnabled of each box. In the reverse order even ticked criteria would end up with closed
    // inputs.
    tsGeral->setEnabled(true);
    tsOutros->setEnabled(true);
    HabilitaControles(tsGeral, true);
    for (QCheckBox* c : {ch_TipoAR, ch_MtvCor, ch_Cliente, ch_Filial, ch_Regiao, ch_Cidade, ch_Estado})
        Habilita(c);
    ColoreCamposObrigatorios(tsGeral);
    gd_Itens->setEnabled(false);
}

// Saves, closes the rows and returns to the search. The close comes after Grava, because the
// edited rows live in that query.
void TfrmRegAR::btOKClick()
{
    if (!btOK->isEnabled())
        return;
    m_dm->Grava();
    m_dm->qr_DinAR->Close();
    EstadoPesquisa();
}

// Asks only when there is something pending; an answer other than idYes leaves rows and edits as
// they are.
void TfrmRegAR::btCancelarClick()
{
    if (m_dm->LinhaPendente()
        && MostraMensagem(U("Dados alterados. Deseja abandonar alterações?"), U("Abandono de Alteração"), 3) != idYes)
        return;
    DescartaEdicao();
    EstadoPesquisa();
}

// Undoes the edits from the inside out: first the row still being edited, then the changes already
// held by the query, and last it closes the query. It can also be called with the query closed,
// since both undo steps are skipped then.
void TfrmRegAR::DescartaEdicao()
{
    TZQuery* q = m_dm->qr_DinAR;
    if (q->Active()) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->UpdatesPending())
            q->CancelUpdates();
    }
    q->Close();
}

// The search button and the OK and Cancel pair are never enabled together; FormKeyDown relies on
// this to decide what F4, F12 and Esc may do.
void TfrmRegAR::HabilitaBotoes(bool pesquisando)
{
    btPesquisar->setEnabled(pesquisando);
    btCancelar->setEnabled(!pesquisando);
    btOK->setEnabled(!pesquisando);
}

// F12 and F4 are consumed even when their button is disabled. Esc cancels the editing when there
// is any, and closes the window in the search state.
bool TfrmRegAR::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    default:
        return false;
    }
}

// Keys of the child controls are tried here first; those that FormKeyDown handles do not reach the
// control.
bool TfrmRegAR::eventFilter(QObject* o, QEvent* e)
{
    return TeclaPreviaTratada(e, [this](QKeyEvent* k) { return FormKeyDown(k); }) || QWidget::eventFilter(o, e);
}

// Handles the keys that arrive at the window itself and passes the others to the base class.
void TfrmRegAR::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

// With changes pending there are three ways out: idCancel keeps the window open, idYes saves
// first, and any other answer falls through to DescartaEdicao and loses the changes.
void TfrmRegAR::closeEvent(QCloseEvent* e)
{
    if (m_dm->LinhaPendente()) {
        const int r = MostraMensagem(U("Dados alterados. Salvar alterações antes de fechar"), QStringLiteral("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            try {
                m_dm->Grava();
            } catch (const std::exception& ex) {
                // The program's own Exception carries its text as a QString in Message; for other
                // exceptions the text of what() is read as UTF-8.
                const auto* z = dynamic_cast<const Exception*>(&ex);
                MostraMensagem(z ? z->Message() : QString::fromUtf8(ex.what()), QStringLiteral("Erro"), 0);
                // After a failed save the window stays open with the edits still in the query, so
                // the user can correct them or try again.
                e->ignore();
                return;
            }
        }
    }
    // Also runs after a successful save, where its remaining task is to close the query.
    DescartaEdicao();
    HabilitaBotoes(true);
    QWidget::closeEvent(e);
}
