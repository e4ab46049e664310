/*
 * Edits the percentage split of one account as cached rows of the data module's qrRateio until
 * they are saved or dropped. The constructor builds the window, connects the query's signals and
 * then loads the rows, so the dialog is ready as soon as it is constructed. A name picked in the
 * grid passes through gridFieldChanged, which puts its code and the account's key into the row; a
 * changed percentage redoes the footer total. m_mudando marks changes made by the dialog itself,
 * so the signal handlers ignore them. Saving posts the open row, checks the rows in order and only
 * then calls Grava.
 */
#include "ZVFRATEI.h"

#include "ZVCGrade.h"
#include "ZVDRATEI.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
// Values follow the field order of TTextos. The last flag gives the business-unit footer two
// decimals, while the cost-centre footer is rounded to a whole number.
const TfrmRateioConta::TTextos kCentros{"Rateio de Plano de Contas", "frmRateioPlanoContas", "Centro de Custo",
                                        "Não é permitido centro de custo duplicado", 1, "Centro de custo inválido", false};
const TfrmRateioConta::TTextos kUnidades{"Rateio para unidade de negócios", "frmRateioCtaxDctr", "Unidade de Negócio",
                                         "Não é permitido unidades de negócios duplicado", 2, "Unidades de negócios inválido",
                                         true};

QToolButton* Botao(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

// The data module must be usable before this call, because FormShow opens its query at the end of
// the body. m_textos copies only the pointers in textos, so the strings must outlive the dialog,
// as the literals above do.
TfrmRateioConta::TfrmRateioConta(QWidget* pai, TdmRateioConta* dm, const TTextos& textos, const QString& codfil,
                                 const QString& sequen, const QString& tipcta)
    : QDialog(pai), m_dm(dm), m_textos(textos), m_codfil(codfil), m_sequen(sequen), m_tipcta(tipcta)
{
    setObjectName(QString::fromLatin1(textos.nomeForm));
    setWindowTitle(S(textos.titulo));
    auto* l = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btAdiciona = Botao(this, QStringLiteral("Inclui"), "btAdiciona", QStringLiteral("Incluir Item"));
    btExclui = Botao(this, QStringLiteral("Exclui"), "btExclui", QStringLiteral("Excluir Item"));
    btDesfaz = Botao(this, QStringLiteral("&Desfaz"), "btDesfaz", S("Desfaz as alterações. Via teclado use Esc"));
    btOK = Botao(this, QStringLiteral("O&K"), "btOK", S("Confirma as alterações. Via teclado use F12"));
    for (QToolButton* b : {btAdiciona, btExclui, btDesfaz, btOK})
        barra->addWidget(b);
    barra->addStretch();
    l->addLayout(barra);
    grid = new TZGrade(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->AllowInsert = true;
    l->addWidget(grid);
    connect(btAdiciona, &QToolButton::clicked, this, &TfrmRateioConta::btAdicionaClick);
    connect(btExclui, &QToolButton::clicked, this, &TfrmRateioConta::btExcluiClick);
    connect(btDesfaz, &QToolButton::clicked, this, &TfrmRateioConta::btDesfazClick);
    connect(btOK, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(m_dm->qrRateio, &TZQuery::ValorAlterado, this, &TfrmRateioConta::gridFieldChanged);
    // A row deleted from the grid's keyboard changes the total as well.
    connect(m_dm->qrRateio, &TZQuery::LinhaRemovida, this, [this] {
        // Rows that leave the query while Abre reloads it are not edits by the user, so they must
        // not enable btDesfaz.
        if (!m_mudando) {
            btDesfaz->setEnabled(true);
            gridUpdateFooter();
        }
    });
    // A failed save is told by "O&K" itself.
    m_dm->qrRateio->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    FormShow();
}

TfrmRateioConta::~TfrmRateioConta()
{
    // Disconnecting comes first: CancelUpdates and Close may still emit signals, and their
    // handlers would work on a dialog that is being destroyed.
    m_dm->qrRateio->disconnect(this);
    if (m_dm->qrRateio->Active()) {
        m_dm->qrRateio->CancelUpdates();
        m_dm->qrRateio->Close();
    }
}

// Runs from the constructor, not on a show event. The lookup names are collected before the grid
// gets its dataset, so the name column has its list from the first display.
void TfrmRateioConta::FormShow()
{
    m_mudando = true;
    m_dm->Abre(m_codfil, m_sequen, m_tipcta);
    m_mudando = false;
    const QString nome = QString::fromLatin1(m_dm->Definicao().nome);
    QStringList nomes;
    for (m_dm->qrLista->First(); !m_dm->qrLista->Eof(); m_dm->qrLista->Next())
        nomes << m_dm->qrLista->FieldByName(nome).AsString();
    TZEditorColuna lista;
    lista.tipo = TZEditorColuna::ecLista;
    lista.itens = nomes;
    // Item and stored value are the same text: the grid writes the name into the row, and
    // gridFieldChanged finds the code for it.
    lista.valores = nomes;
    grid->SetSelected({QStringLiteral("%1\t40\t%2\tF").arg(nome, S(m_textos.colunaNome)), QStringLiteral("RATEIO\t10\tRateio\tF")});
    grid->DefineEditorColuna(nome, lista);
    grid->SetDataSet(m_dm->qrRateio);
    grid->AtualizaColunas();
    btDesfaz->setEnabled(false);
    gridUpdateFooter();
}

QString TfrmRateioConta::Rodape() const { return grid->TextoRodape(QStringLiteral("RATEIO")); }

// Rows are read by index, so the query's cursor and a row under edit stay where they are. The sum
// is kept in Currency and becomes a double only for the text: three rows of 33.33 give 99.99,
// shown as "99,99" with decimals or "100" without.
void TfrmRateioConta::gridUpdateFooter()
{
    TZQuery* q = m_dm->qrRateio;
    Currency soma;
    const int c = q->IndiceCampo(QStringLiteral("RATEIO"));
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        soma += CurrencyDeVariant(q->ValorLinha(i, c));
    const double v = soma.ParaReal();
    const QString texto = m_textos.rodapeComDecimais ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2)
                                                     : QString::number(qRound64(v));
    grid->DefineTextoRodape(QStringLiteral("RATEIO"), texto);
}

// A row still being inserted or edited counts as a change even before it is posted. A closed query
// has nothing to lose and gives false.
bool TfrmRateioConta::Alterado() const
{
    const TZQuery* q = m_dm->qrRateio;
    return q->Active() && (q->UpdatesPending() || q->State() != TZDataSetState::dsBrowse);
}

void TfrmRateioConta::gridFieldChanged(int linha, int coluna, const QVariant&)
{
    TZQuery* q = m_dm->qrRateio;
    if (m_mudando || q->IsEmpty() || m_sequen.trimmed().isEmpty())
        return;
    const TDefinicaoRateioConta& d = m_dm->Definicao();
    const QString campo = q->Fields(coluna).FieldName().toUpper();
    const QString nome = QString::fromLatin1(d.nome);
    if (campo == QLatin1String("RATEIO")) {
        btDesfaz->setEnabled(true);
        gridUpdateFooter();
        return;
    }
    if (campo != nome)
        return;
    // The field writes below can raise ValorAlterado again, and the flag stops this method from
    // re-entering itself. Each way out from here has to clear it, or later edits would be ignored.
    m_mudando = true;
    const QVariant codigo = m_dm->CodigoDoNome(q->ValorLinha(linha, coluna).toString());
    const QString antigo = q->FieldByName(QStringLiteral("OLD_") + nome).AsString();
    bool repetido = false;
    const int cCod = q->IndiceCampo(QString::fromLatin1(d.codigo));
    // The new code is compared with the codes the rows hold now, before it is written to this row.
    // A name that gives a null code never counts as repeated.
    for (int i = 0, n = q->RecordCount(); i < n && !repetido; ++i)
        repetido = !codigo.isNull() && q->ValorLinha(i, cCod).toString() == codigo.toString();
    // A duplicate is turned back at once only when there is an earlier name to return to.
    // Otherwise it stays in the grid, and btOKClick refuses it by comparing names.
    if (!antigo.isEmpty() && repetido) {
        q->FieldByName(nome).SetAsString(antigo);
        m_mudando = false;
        MostraMensagem(S(m_textos.duplicado), QStringLiteral("Aviso"), m_textos.tipoDuplicado);
        return;
    }
    // The account's key goes in together with the code, so a row added by btAdicionaClick gets its
    // key fields when its name is chosen.
    q->FieldByName(QStringLiteral("FILCTA")).SetAsString(m_codfil);
    q->FieldByName(QStringLiteral("SEQCTA")).SetAsString(m_sequen);
    q->FieldByName(QStringLiteral("TIPCTA")).SetAsString(m_tipcta);
    q->FieldByName(QString::fromLatin1(d.codigo)).SetValue(codigo);
    m_mudando = false;
}

void TfrmRateioConta::btAdicionaClick()
{
    m_dm->qrRateio->Append();
    grid->VaiParaCampo(QString::fromLatin1(m_dm->Definicao().nome));
    btDesfaz->setEnabled(true);
}

void TfrmRateioConta::btExcluiClick()
{
    TZQuery* q = m_dm->qrRateio;
    if (q->IsEmpty())
        return;
    q->Delete();
    btDesfaz->setEnabled(true);
    gridUpdateFooter();
}

bool TfrmRateioConta::btOKClick()
{
    TZQuery* q = m_dm->qrRateio;
    const QString nome = QString::fromLatin1(m_dm->Definicao().nome);
    try {
        // The row under edit has to be posted before the checks and the save, and a Post that
        // throws ends the attempt with the dialog still open.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Post();
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return false;
    }
    const int cNome = q->IndiceCampo(nome), cRat = q->IndiceCampo(QStringLiteral("RATEIO"));
    QStringList vistos;
    // Stops at the first bad row and puts the cursor on it. With names A, B, A the third row (i =
    // 2) finds A in vistos, and SetRecNo gets 3 because record numbers start at 1. Names are
    // compared trimmed but case-sensitively. A percentage of 0 passes; only a null one is refused.
    for (int i = 0, n = q->RecordCount(); i < n; ++i) {
        const QString n1 = q->ValorLinha(i, cNome).toString().trimmed();
        QString msg;
        int tipo = 1;
        if (!n1.isEmpty() && vistos.contains(n1)) {
            msg = S(m_textos.duplicado);
            tipo = m_textos.tipoDuplicado;
        } else if (n1.isEmpty())
            msg = S(m_textos.nomeInvalido);
        else if (q->ValorLinha(i, cRat).isNull())
            msg = S("Rateio inválido");
        if (!msg.isEmpty()) {
            q->SetRecNo(i + 1);
            MostraMensagem(msg, QStringLiteral("Aviso"), tipo);
            return false;
        }
        vistos << n1;
    }
    try {
        m_dm->Grava();
    } catch (const std::exception& e) {
        MostraMensagem(S("Não foi possível efetuar a gravação.\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return false;
    }
    MostraMensagem(S("Gravação efetuada com sucesso."), QStringLiteral("Aviso"), 2);
    m_gravou = true;
    accept();
    return true;
}

void TfrmRateioConta::btDesfazClick()
{
    if (!Alterado())
        return;
    // Anything but a yes keeps the edits, unlike the question in closeEvent, where anything but a
    // yes drops them.
    if (MostraMensagem(S("Foram alterados dados. Deseja abandonar as alterações?"), S("Abandono de alteração"), 3) != idYes)
        return;
    TZQuery* q = m_dm->qrRateio;
    // The open row is cancelled before the cache is emptied, and only then does Abre read the rows
    // again, with m_mudando set so that the reload does not look like an edit.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    q->CancelUpdates();
    m_mudando = true;
    m_dm->Abre(m_codfil, m_sequen, m_tipcta);
    m_mudando = false;
    btDesfaz->setEnabled(false);
    gridUpdateFooter();
}

// Escape is taken here because QDialog would answer it with reject(), passing by the undo
// question. With btDesfaz enabled Escape undoes; once the button is disabled, the next Escape
// closes the window.
void TfrmRateioConta::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    }
    if (e->key() == Qt::Key_F12) {
        if (btOK->isEnabled())
            btOKClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmRateioConta::closeEvent(QCloseEvent* e)
{
    if (Alterado()) {
        if (MostraMensagem(S("Dados alterados. Deseja salvar as alterações ?"), QStringLiteral("Aviso"), 3) == idYes) {
            // A refused row or a failed write ignores the event, so the window stays open with the
            // rows still to be corrected.
            if (!btOKClick()) {
                e->ignore();
                return;
            }
        } else {
            TZQuery* q = m_dm->qrRateio;
            if (q->State() != TZDataSetState::dsBrowse)
                q->Cancel();
            q->CancelUpdates();
        }
    }
    QDialog::closeEvent(e);
}

// Supplies only the data module and the texts; the base constructor already opens the rows of the
// given account.
TfrmRateioPlanoContas::TfrmRateioPlanoContas(QWidget* pai, const QString& codfil, const QString& sequen, const QString& tipcta)
    : TfrmRateioConta(pai, CriaDmRateioPlanoContas(), kCentros, codfil, sequen, tipcta)
{
}

TfrmRateioCtaxDctr::TfrmRateioCtaxDctr(QWidget* pai, const QString& codfil, const QString& sequen, const QString& tipcta)
    : TfrmRateioConta(pai, CriaDmRateioCtaxDctr(), kUnidades, codfil, sequen, tipcta)
{
}
