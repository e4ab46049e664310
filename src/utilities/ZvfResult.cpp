/*
 * Runs a list of SQL statements from a window, cutting the lines into statements, sending them in
 * order through the single query UsoGeral and writing each outcome to a read-only text area. The
 * button and F12 both lead to AplicaScript, which reads m_instrucoes. The enabled state of
 * sbAplica keeps a finished list from running twice: full success disables it and the next show
 * enables it. Closing empties the list, so it has to be filled again before the next show.
 */
#include "ZvfResult.h"

#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVURegistroJanelas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmResultado* frmResultado = nullptr;

// The window is built when the lambda is called, not during static initialisation, because a
// QWidget needs a QApplication. A second call returns the same instance.
static TRegistraCriacaoInicial s_registro(900, "frmResultado", [](QObject*) -> QObject* {
    if (!frmResultado)
        frmResultado = new TfrmResultado();
    return frmResultado;
});

namespace {
inline QString N(const char* t) { return QString::fromUtf8(t); }
}  // namespace

TfrmResultado::TfrmResultado(QWidget* pai) : QWidget(pai)
{
    setObjectName(N("frmResultado"));
    setWindowTitle(N("Aplicando Script"));
    auto* v = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(N("Operação"), this);
    auto* gv = new QVBoxLayout(grupo);
    RichEditResultado = new QTextEdit(grupo);
    RichEditResultado->setObjectName(N("RichEditResultado"));
    RichEditResultado->setReadOnly(true);
    RichEditResultado->setAcceptRichText(false);
    RichEditResultado->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEditResultado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEditResultado->setLineWrapMode(QTextEdit::NoWrap);
    gv->addWidget(RichEditResultado);
    v->addWidget(grupo, 1);
    auto* baixo = new QHBoxLayout();
    ckPararNaFalha = new QCheckBox(N("Parar na falha"), this);
    ckPararNaFalha->setObjectName(N("ckPararNaFalha"));
    sbAplica = new QPushButton(N("O&K"), this);
    sbAplica->setObjectName(N("sbAplica"));
    sbAplica->setToolTip(N("Aplica permissões no Banco de Dados. Via teclado use F12."));
    sbAplica->setIcon(FiguraForms(50, 16));
    baixo->addWidget(ckPararNaFalha);
    baixo->addStretch(1);
    baixo->addWidget(sbAplica);
    v->addLayout(baixo);
    connect(sbAplica, &QPushButton::clicked, this, [this] { sbAplicaClick(); });
    UsoGeral = new TZQuery(nullptr, this);
    UsoGeral->Name = N("UsoGeral");
    // With parameter parsing off, a colon inside a statement, as in the literal '10:30', is not
    // taken for the start of a parameter.
    UsoGeral->ParamCheck = false;
    resize(560, 400);
}

void TfrmResultado::showEvent(QShowEvent* e)
{
    sbAplica->setEnabled(true);
    QWidget::showEvent(e);
}

void TfrmResultado::closeEvent(QCloseEvent* e)
{
    m_instrucoes.clear();
    QWidget::closeEvent(e);
}

void TfrmResultado::keyPressEvent(QKeyEvent* e)
{
    // After full success the disabled button blocks F12 too; the key then goes on to QWidget.
    if (e->key() == Qt::Key_F12 && sbAplica->isEnabled()) {
        sbAplicaClick();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmResultado::sbAplicaClick() { AplicaScript(); }

void TfrmResultado::Adiciona(const QString& texto) { RichEditResultado->append(texto); }

void TfrmResultado::AplicaScript()
{
    RichEditResultado->clear();
    bool sucesso = true;
    int i = 0;
    const int n = int(m_instrucoes.size());
    while (i < n) {
        UsoGeral->Close();
        UsoGeral->SQL().Clear();
        QStringList partes;
        bool fechou = false;
        // Both loops share i, so each round goes on where the last statement ended: the lines
        // "UPDATE T", "SET A = 1;" and "DELETE FROM B" give one statement from the first two and
        // another from the third.
        for (; i < n && !fechou; ++i) {
            QString linha = m_instrucoes[i].trimmed();
            // The line's last ";" ends the statement; one inside a literal before it stays.
            const qsizetype p = linha.lastIndexOf(QLatin1Char(';'));
            if (p >= 0) {
                linha.remove(p, 1);
                fechou = true;
            }
            partes << linha;
        }
        const QString instrucao = partes.join(QLatin1Char(' ')).trimmed();
        // An empty statement runs nothing and still gets its success line and empty line.
        if (!instrucao.isEmpty()) {
            Adiciona(N("Operação:"));
            Adiciona(instrucao);
            UsoGeral->SQL().SetText(instrucao);
            try {
                UsoGeral->ExecSQL();
            } catch (const std::exception& e) {
                Adiciona(MensagemExcecao(e));
                sucesso = false;
                // Returning here skips the closing message and leaves the button enabled, so the
                // list can be run again from its start.
                if (ckPararNaFalha->isChecked())
                    return;
                Adiciona(QString());
                continue;
            }
        }
        Adiciona(N("Operação realizada com sucesso!"));
        Adiciona(QString());
    }
    // An empty list never enters the loop and so counts as success.
    if (sucesso) {
        sbAplica->setEnabled(false);
        Adiciona(N("Todas as operações foram realizadas com sucesso.") + N("\n") + N("Elas terão efeito no próximo logon do usuário."));
    } else {
        Adiciona(N("Houve falha na execução!"));
    }
}
