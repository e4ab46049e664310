#include "ZVFAtualizaIFC.h"

#include "ZVDAtualizaIFC.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

TfrmAtualizaIFC::TfrmAtualizaIFC(QWidget* pai, TZConnection* conexao) : QDialog(pai), m_dm(new TdmAtualizaIFC(conexao, this))
{
    setObjectName(QStringLiteral("frmAtualizaIFC"));
    setWindowTitle(QStringLiteral("Atualizando Simulação de Compra"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    imEstado = new QLabel(this);
    mmMensagem = new QTextEdit(this);
    mmMensagem->setReadOnly(true);
    mmMensagem->setFrameShape(QFrame::NoFrame);
    topo->addWidget(imEstado);
    topo->addWidget(mmMensagem, 1);
    raiz->addLayout(topo);
    Gauge = new QProgressBar(this);
    raiz->addWidget(Gauge);
    mmLog = new QPlainTextEdit(this);
    mmLog->setReadOnly(true);
    raiz->addWidget(mmLog, 1);
    m_dm->AoAvisar = [](const QString& texto) { MostraMensagem(texto, QStringLiteral("Aviso"), 1); };
    DefineEstado(esIniciando);
}

TfrmAtualizaIFC::~TfrmAtualizaIFC() = default;

int TfrmAtualizaIFC::ContaPendencias(TZConnection* conexao)
{
    TdmAtualizaIFC dm(conexao);
    return dm.ContaPendencias();
}

int TfrmAtualizaIFC::AbreSeHouverPendencias(QWidget* pai, TZConnection* conexao)
{
    TfrmAtualizaIFC janela(pai, conexao);
    janela.ProcessaAoAtivar = true;
    const int pendencias = ContaPendencias(conexao);
    if (pendencias > 0)
        janela.exec();
    return pendencias;
}

void TfrmAtualizaIFC::DefineEstado(TEstado estado, const QString& detalhe)
{
    m_estado = estado;
    m_enterPermitido = estado == esErro;
    struct Aparencia {
        int figura;
        QString texto;
    };
    const auto negrito = [](const QString& linhas, const char* cor) {
        return QStringLiteral("<div style=\"font-weight:bold;color:%1\">%2</div>").arg(QLatin1String(cor), linhas);
    };
    switch (estado) {
    case esIniciando:
        CarregaImagemForm(imEstado, 35, 24);
        mmMensagem->setHtml(QStringLiteral("<br>Iniciando processo de atualização <br>de Impostos de Fornecedores...<br>"));
        resize(280, 85);
        Gauge->show();
        mmLog->hide();
        break;
    case esAtualizando:
        CarregaImagemForm(imEstado, 76, 24);
        mmMensagem->setHtml(negrito(QStringLiteral("<br>Atualizando Impostos de Fornecedores...") + detalhe, "black"));
        break;
    case esEfetivando:
        CarregaImagemForm(imEstado, 76, 24);
        mmMensagem->setHtml(negrito(QStringLiteral("<br>Efetivando alterações..."), "black"));
        break;
    case esConcluido:
        CarregaImagemForm(imEstado, 50, 24);
        mmMensagem->setHtml(negrito(QStringLiteral("<br>Atualizado com sucesso!<br>"), "black"));
        break;
    case esErro:
        CarregaImagemForm(imEstado, 97, 24);
        mmMensagem->setHtml(negrito(QStringLiteral("Ocorreu um erro ao tentar atualizar os Impostos de Fornecedores<br>"
                                                   "Pressione [ENTER] para tentar calcular novamente<br>"
                                                   "Pressione [ESC] para fechar esta tela"),
                                    "red"));
        resize(450, 180);
        mmLog->show();
        Gauge->hide();
        break;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfrmAtualizaIFC::Processa()
{
    DefineEstado(esIniciando);
    DefineEstado(esAtualizando);
    mmLog->clear();
    try {
        const int pendencias = m_dm->ContaPendencias();
        if (pendencias <= 0) {
            DefineEstado(esConcluido);
            return true;
        }
        DefineEstado(esAtualizando, QStringLiteral("<br>%1 lançamento(s)").arg(pendencias));
        Gauge->setRange(0, pendencias);
        Gauge->setValue(0);
        m_dm->Executa([this] { Gauge->setValue(Gauge->value() + 1); }, [this] { DefineEstado(esEfetivando); });
    } catch (const Exception& e) {
        mmLog->appendPlainText(e.Message());
        DefineEstado(esErro);
        return false;
    }
    DefineEstado(esConcluido);
    return true;
}

void TfrmAtualizaIFC::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!ProcessaAoAtivar)
        return;
    QPointer<TfrmAtualizaIFC> eu(this);
    QTimer::singleShot(0, this, [eu] {
        if (eu && eu->Processa())
            QTimer::singleShot(500, eu, [eu] {
                if (eu)
                    eu->accept();
            });
    });
}

void TfrmAtualizaIFC::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // A retry that succeeds ends as the first run would have.
        if (m_enterPermitido && Processa() && ProcessaAoAtivar)
            accept();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
