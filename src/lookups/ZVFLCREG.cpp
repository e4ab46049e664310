/*
 * Runs three modal search dialogs on top of TfrmAchaBase. Each constructor fills pnFiltros with
 * filter edits, names the key fields and ties the grid to a query of its data module. A search
 * passes through VerificaFiltros, which can refuse it, and MontaSql, which hands the typed values
 * to a builder bound to that same query. The chosen row is then read through ChaveEscolhida. One
 * shared window of each type is held in a global pointer, created on first request by its Cria
 * function and reset by its destructor.
 */
#include "ZVFLCREG.h"

#include "ZVCGrade.h"
#include "ZVDLCREG.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUPesquisaComum.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTelaControles.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaRegistro* frmAchaRegistro = nullptr;
TfrmAchaQue* frmAchaQue = nullptr;
TfrmAchaPergunta* frmAchaPergunta = nullptr;

TfrmAchaRegistro* CriaFrmAchaRegistro()
{
    // Created only when the pointer is null, so repeated calls give the same window with the
    // filters still typed in it. The pointer becomes null again when that window is destroyed, and
    // the next call then builds a new one.
    if (!frmAchaRegistro)
        frmAchaRegistro = new TfrmAchaRegistro(nullptr, CriaDmAchaRegistro());
    return frmAchaRegistro;
}

TfrmAchaQue* CriaFrmAchaQue()
{
    if (!frmAchaQue)
        frmAchaQue = new TfrmAchaQue(nullptr, CriaDmAchaQue());
    return frmAchaQue;
}

TfrmAchaPergunta* CriaFrmAchaPergunta()
{
    if (!frmAchaPergunta)
        frmAchaPergunta = new TfrmAchaPergunta(nullptr, CriaDmAchaPergunta());
    return frmAchaPergunta;
}

// These statics are built before main, when no QApplication exists and a QWidget cannot be
// created, so they hand over a lambda instead of a window. The lambda goes through the Cria
// function, so a window already made by a caller is reused and not doubled.
static TRegistraCriacaoInicial s_reg(326, "frmAchaRegistro", [](QObject*) -> QObject* { return CriaFrmAchaRegistro(); });
static TRegistraCriacaoInicial s_que(326, "frmAchaQue", [](QObject*) -> QObject* { return CriaFrmAchaQue(); });
static TRegistraCriacaoInicial s_per(326, "frmAchaPergunta", [](QObject*) -> QObject* { return CriaFrmAchaPergunta(); });

namespace {
// A group with an "Inicia com" and a "Contém" edit.
void Par(QVBoxLayout* l, QWidget* pai, const QString& titulo, const QString& nomeInicia, const QString& nomeContem,
         int maximo, QLineEdit*& inicia, QLineEdit*& contem)
{
    // The edits come back through the pointer references, which lets each constructor bind its own
    // members. The group owns them as Qt children, so they need no delete.
    auto* g = new QGroupBox(titulo, pai);
    auto* lg = new QGridLayout(g);
    inicia = CriaEditPesquisa(g, nomeInicia, maximo, true);
    contem = CriaEditPesquisa(g, nomeContem, maximo, true);
    lg->addWidget(new QLabel(QStringLiteral("Inicia com:"), g), 0, 0);
    lg->addWidget(inicia, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("Contém:"), g), 1, 0);
    lg->addWidget(contem, 1, 1);
    l->addWidget(g);
}

// The question's texts are rich text: a cell shows their plain text, wrapped.
class DelegadoTextoRico : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Works on the displayed text only; the value in the dataset keeps its markup. Text that does
    // not start with "{\rtf" after trimming takes the default path unchanged.
    QString displayText(const QVariant& valor, const QLocale& local) const override
    {
        const QString texto = valor.toString();
        if (!texto.trimmed().startsWith(QLatin1String("{\\rtf")))
            return QStyledItemDelegate::displayText(valor, local);
        QString simples = ConverteRtfTexto(texto.trimmed());
        // The converted text may hold CR LF pairs; they become plain LF, and the trim below drops
        // blank lines at either end that would waste the low row height.
        simples.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return QStyledItemDelegate::displayText(QVariant(simples.trimmed()), local);
    }
};

QVBoxLayout* Painel(QWidget* painel)
{
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}
} // namespace

// ------------------------------------------------------------------ registrations

TfrmAchaRegistro::TfrmAchaRegistro(QWidget* pai, TdmAchaRegistro* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaRegistro())
{
    setObjectName(QStringLiteral("frmAchaRegistro"));
    setWindowTitle(QStringLiteral("Pesquisa Registro"));
    resize(760, 480);
    // The key is that of the registration, not of the partner: the grid shows FILCLI and CODCLI,
    // while CODFIL and SEQUEN have no column. The query must therefore return both fields even
    // though the user does not see them. Their order is the order in which callers index
    // ChaveEscolhida.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    TextoVazio = QStringLiteral("Nenhum registro satisfaz a condição");
    TextoNenhumaEscolha = QStringLiteral("Nenhum registro foi selecionado");
    btPesquisar->setToolTip(QStringLiteral("Localiza parceiros conforme os dados informados. Via teclado use F4."));
    btOK->setToolTip(QStringLiteral("Escolhe o parceiro. Via teclado use F12"));
    QVBoxLayout* l = Painel(pnFiltros);
    Par(l, pnFiltros, QStringLiteral("Nome/Razão Social:"), QStringLiteral("edNomeInicia"), QStringLiteral("edNomeContem"), 44,
        edNomeInicia, edNomeContem);
    Par(l, pnFiltros, QStringLiteral("Sobrenome/Nome fantasia:"), QStringLiteral("edSobreInicia"),
        QStringLiteral("edSobreContem"), 30, edSobreInicia, edSobreContem);
    auto* gDoc = new QGroupBox(QStringLiteral("Documento:"), pnFiltros);
    auto* ld = new QGridLayout(gDoc);
    edDocPar = CriaEditPesquisa(gDoc, QStringLiteral("edDocPar"), 15);
    ld->addWidget(new QLabel(QStringLiteral("CPF/CGC"), gDoc), 0, 0);
    ld->addWidget(edDocPar, 0, 1);
    l->addWidget(gDoc);
    l->addStretch();
    Grade()->setObjectName(QStringLiteral("GridRegistro"));
    DefineConsulta(dm->Registro);
    // Each entry holds the field name, the width and the title, parted by tabs, followed by a
    // flag.
    Grade()->SetSelected({QStringLiteral("FILCLI\t4\tLoja\tT"), QStringLiteral("CODCLI\t6\tCódigo\tT"),
                          QStringLiteral("NOMCLI\t44\tNome/Razão Social\tT"),
                          QStringLiteral("ULTNOM\t21\tSobrenome/Nome fantasia\tT"), QStringLiteral("NUMDOC\t15\tCPF/CGC\tT"),
                          QStringLiteral("DATNAS\t18\tNascimento/Fundação\tT"), QStringLiteral("NUMSER\t15\tNº de Série\tT"),
                          QStringLiteral("NUMREG\t15\tNº de Registro\tT")});
    LimpaChaveEscolhida();
}

TfrmAchaRegistro::~TfrmAchaRegistro()
{
    // Only the shared window clears the pointer; an instance built directly by other code leaves
    // it alone. Without this, CriaFrmAchaRegistro would hand out a deleted window.
    if (frmAchaRegistro == this)
        frmAchaRegistro = nullptr;
}

void TfrmAchaRegistro::FormShow()
{
    TfrmAchaBase::FormShow();
    edNomeInicia->setFocus();
}

bool TfrmAchaRegistro::VerificaFiltros()
{
    // One filled edit out of the five is enough. Edits holding only blanks count as empty.
    for (QLineEdit* e : {edNomeInicia, edNomeContem, edSobreInicia, edSobreContem, edDocPar})
        if (!e->text().trimmed().isEmpty())
            return true;
    MostraMensagem(QStringLiteral("Selecione ao menos uma opção para a pesquisa!"), QStringLiteral("Aviso"), 1);
    return false;
}

bool TfrmAchaRegistro::BuscaDemorada()
{
    // Only the two "Inicia com" edits and the document can make a search quick. "Jo" as the start
    // of the name has 2 characters and still counts as slow, "Joa" does not; any document text is
    // enough by itself. A "Contém" text never changes the answer, however long it is.
    return edNomeInicia->text().trimmed().size() < 3 && edSobreInicia->text().trimmed().size() < 3
        && edDocPar->text().trimmed().isEmpty();
}

void TfrmAchaRegistro::MontaSql()
{
    TSqlAdd sql(dm->Registro);
    // The values are matched by position and are all of the same type, so a swapped pair would
    // still compile and filter the wrong field. Keep the order in step with the structure
    // MontaSqlRegistros takes.
    MontaSqlRegistros(sql, {edNomeInicia->text(), edNomeContem->text(), edSobreInicia->text(), edSobreContem->text(),
                            edDocPar->text()});
}

// ------------------------------------------------------------------ questionnaires

TfrmAchaQue::TfrmAchaQue(QWidget* pai, TdmAchaQue* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaQue())
{
    setObjectName(QStringLiteral("frmAchaQue"));
    setWindowTitle(QStringLiteral("Pesquisa Questionário"));
    resize(700, 420);
    CamposChave = {QStringLiteral("FILQUE"), QStringLiteral("CODQUE")};
    TextoVazio = QStringLiteral("Nenhum questionário satisfaz a condição");
    TextoNenhumaEscolha = QStringLiteral("Nenhum questionário foi selecionado");
    QVBoxLayout* l = Painel(pnFiltros);
    auto* gPer = new QGroupBox(QStringLiteral("Período:"), pnFiltros);
    auto* lp = new QGridLayout(gPer);
    DtInicio = CriaData(gPer, QStringLiteral("DtInicio"));
    Dtfim = CriaData(gPer, QStringLiteral("Dtfim"));
    lp->addWidget(new QLabel(QStringLiteral("Início:"), gPer), 0, 0);
    lp->addWidget(DtInicio, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Fim:"), gPer), 1, 0);
    lp->addWidget(Dtfim, 1, 1);
    l->addWidget(gPer);
    Par(l, pnFiltros, QStringLiteral("Descrição:"), QStringLiteral("Eddescricao"), QStringLiteral("EddescricaoCom"), 30,
        Eddescricao, EddescricaoCom);
    l->addStretch();
    Grade()->setObjectName(QStringLiteral("GridQue"));
    DefineConsulta(dm->PesquisaQue);
    Grade()->SetSelected({QStringLiteral("FILQUE\t3\tFilial\tT"), QStringLiteral("CODQUE\t5\tCódigo\tT"),
                          QStringLiteral("TITQUE\t30\tTítulo\tT"), QStringLiteral("DATINI\t10\tInício\tT"),
                          QStringLiteral("DATFIM\t10\tFim\tT"), QStringLiteral("ATU_EM\t10\tAtualizado ~Em\tT")});
    LimpaChaveEscolhida();
}

TfrmAchaQue::~TfrmAchaQue()
{
    if (frmAchaQue == this)
        frmAchaQue = nullptr;
}

void TfrmAchaQue::FormShow()
{
    TfrmAchaBase::FormShow();
    Eddescricao->setFocus();
}

void TfrmAchaQue::FormClose()
{
    // Drops the rows but leaves the chosen key alone, because the caller reads it after the dialog
    // has closed.
    TfrmAchaBase::FormClose();
    dm->PesquisaQue->Close();
    Grade()->setEnabled(false);
}

bool TfrmAchaQue::VerificaFiltros()
{
    // The period alone does not allow a search: one of the two description edits must have text.
    if (Eddescricao->text().isEmpty() && EddescricaoCom->text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe alguma das opções acima para Pesquisa!..."), QStringLiteral("Erro"), 0);
        Eddescricao->setFocus();
        return false;
    }
    // The order is checked only when both dates are valid, so a period open at either end passes.
    // Equal dates pass too: 10 May to 10 May is accepted, 10 May to 9 May is refused.
    const QDate inicio = DataDe(DtInicio), fim = DataDe(Dtfim);
    if (inicio.isValid() && fim.isValid() && fim < inicio) {
        MostraMensagem(QStringLiteral("A data de Início deve ser menor ou igual da data de Fim!..."), QStringLiteral("Erro"), 0);
        DtInicio->setFocus();
        return false;
    }
    return true;
}

void TfrmAchaQue::MontaSql()
{
    TSqlAdd sql(dm->PesquisaQue);
    // VerificaFiltros lets an unset date through, so an invalid QDate can reach the builder here
    // and stands for an open end of the period.
    MontaSqlQuestionarios(sql, {DataDe(DtInicio), DataDe(Dtfim), Eddescricao->text(), EddescricaoCom->text()});
}

void TfrmAchaQue::btOKClick()
{
    // Both parts of the key must be there.
    const QStringList& chave = ChaveEscolhida();
    // The size is tested first because indexing an empty list is out of range. The base OK is not
    // called: a complete key closes the dialog with accept, and otherwise the message appears and
    // the dialog stays open.
    if (chave.size() == 2 && !chave[0].trimmed().isEmpty() && !chave[1].trimmed().isEmpty()) {
        accept();
        return;
    }
    MostraMensagem(QStringLiteral("Nenhum questionário foi selecionado"), QStringLiteral("Erro"), 0);
}

// ------------------------------------------------------------------ questions

TfrmAchaPergunta::TfrmAchaPergunta(QWidget* pai, TdmAchaPergunta* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaPergunta())
{
    setObjectName(QStringLiteral("frmAchaPergunta"));
    setWindowTitle(QStringLiteral("Pesquisa perguntas"));
    resize(860, 480);
    // Neither key field has a grid column, so the query has to deliver FILPER and CODPER besides
    // the three texts shown.
    CamposChave = {QStringLiteral("FILPER"), QStringLiteral("CODPER")};
    TextoVazio = QStringLiteral("Nenhum Pergunta satisfaz a condição");
    TextoNenhumaEscolha = QStringLiteral("Nenhum Pergunta foi selecionado");
    btPesquisar->setToolTip(QStringLiteral("Localiza Pergunta conforme os dados informados. Via teclado use F4."));
    btOK->setToolTip(QStringLiteral("Escolhe a Pergunta. Via teclado use F12"));
    QVBoxLayout* l = Painel(pnFiltros);
    Par(l, pnFiltros, QStringLiteral("Título:"), QStringLiteral("edTitInicia"), QStringLiteral("edTitContem"), 44, edTitInicia,
        edTitContem);
    Par(l, pnFiltros, QStringLiteral("Pergunta"), QStringLiteral("edPerInicia"), QStringLiteral("edPerContem"), 30, edPerInicia,
        edPerContem);
    Par(l, pnFiltros, QStringLiteral("Comentário"), QStringLiteral("edComInicia"), QStringLiteral("edComContem"), 30,
        edComInicia, edComContem);
    l->addStretch();
    Grade()->setObjectName(QStringLiteral("GridPergunta"));
    DefineConsulta(dm->Pergunta);
    Grade()->SetSelected({QStringLiteral("TITPER\t37\tTítulo\tT"), QStringLiteral("MSGPER\t45\tPergunta\tT"),
                          QStringLiteral("OBSPER\t40\tComentário\tT")});
    // Long texts: rows two and a half lines high, wrapped, rich text shown as its text.
    m_textoRico = new DelegadoTextoRico(Grade());
    Grade()->setWordWrap(true);
    // Multiplying before dividing keeps the half line in integer arithmetic: a font height of 16
    // gives 16 * 5 / 2 + 4 = 44 pixels, while 5 / 2 taken first would give only 36.
    Grade()->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 5 / 2 + 4);
    LimpaChaveEscolhida();
}

TfrmAchaPergunta::~TfrmAchaPergunta()
{
    if (frmAchaPergunta == this)
        frmAchaPergunta = nullptr;
}

void TfrmAchaPergunta::FormShow()
{
    TfrmAchaBase::FormShow();
    edTitInicia->setFocus();
}

void TfrmAchaPergunta::FormClose()
{
    TfrmAchaBase::FormClose();
    dm->Pergunta->Close();
    Grade()->setEnabled(false);
}

bool TfrmAchaPergunta::VerificaFiltros()
{
    // Joining the six texts tests them in one go: the trimmed result is empty only when every edit
    // is empty or blank.
    QString todos;
    for (QLineEdit* e : {edTitInicia, edTitContem, edPerInicia, edPerContem, edComInicia, edComContem})
        todos += e->text();
    if (todos.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Preencha pelo menos uma das condições para localizar a pergunta"), QStringLiteral("Erro"),
                       0);
        return false;
    }
    // The slow-search question is asked here, not through BuscaDemorada, which this class does not
    // override. It appears only when all three "Inicia com" texts have fewer than 3 characters;
    // "por" in any of them skips it. An answer other than idYes cancels the search.
    if (edTitInicia->text().trimmed().size() < 3 && edPerInicia->text().trimmed().size() < 3
        && edComInicia->text().trimmed().size() < 3
        && MostraMensagem(QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"),
                          QStringLiteral("Pesquisa pergunta"), 3)
               != idYes)
        return false;
    return true;
}

void TfrmAchaPergunta::MontaSql()
{
    TSqlAdd sql(dm->Pergunta);
    // Six strings matched by position: title, question and comment, each as start and then
    // contents.
    MontaSqlPerguntas(sql, {edTitInicia->text(), edTitContem->text(), edPerInicia->text(), edPerContem->text(),
                            edComInicia->text(), edComContem->text()});
}

void TfrmAchaPergunta::btPesquisarClick()
{
    // The base runs the search first because the columns are looked up in the result. When the
    // filters were refused or the user declined, the query may not be open, and there is nothing
    // to set up.
    TfrmAchaBase::btPesquisarClick();
    TZDataSetModel* modelo = Grade()->Modelo();
    if (!dm->Pergunta->Active() || !modelo)
        return;
    static const QStringList ricos = {QStringLiteral("TITPER"), QStringLiteral("MSGPER"), QStringLiteral("OBSPER")};
    for (int coluna = 0; coluna < modelo->columnCount(); ++coluna) {
        // The column is traced back to its field, so the choice follows the field and not a fixed
        // position. A negative index means the column has no field.
        const int campo = modelo->CampoDaColuna(coluna);
        const bool rico = campo >= 0 && ricos.contains(dm->Pergunta->Fields(campo).FieldName(), Qt::CaseInsensitive);
        // Passing nullptr returns the column to the grid's default delegate, which also removes
        // one left there by an earlier search. The view does not own the delegate; it was created
        // as a child of the grid and goes with it.
        Grade()->setItemDelegateForColumn(coluna, rico ? m_textoRico : nullptr);
    }
}

bool TfrmAchaPergunta::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter is OK from any control.
    if (evento->type() == QEvent::KeyPress) {
        // The cast is valid only after the type test above. Key_Return is the main key, Key_Enter
        // the one on the keypad.
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (btOK->isEnabled())
                btOKClick();
            // The key is consumed even while btOK is disabled, so it reaches neither the focused
            // control nor a default button.
            return true;
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
