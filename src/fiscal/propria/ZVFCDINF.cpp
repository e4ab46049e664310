#include "ZVFCDINF.h"

#include "ZVCGrade.h"
#include "ZVDCDINF.h"
#include "ZVFDUMMY.h"
#include "ZVFIMNFE.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUXMLNFe.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmImpNFePropria", [](QWidget* pai) { return new TfrmImpNFePropria(pai); });

namespace {
const QString TituloAviso = QStringLiteral("Aviso");

// The widget or one of its parents up to the window is a grid (its cells, its editors).
bool DentroDeGrade(QObject* o, const QWidget* janela)
{
    for (QObject* p = o; p && p != janela; p = p->parent())
        if (qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}
} // namespace

TfrmImpNFePropria::TfrmImpNFePropria(QWidget* pai, TZConnection* conexao) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmImpNFePropria"));
    setWindowTitle(QStringLiteral("Importação de NF-e própria"));
    setAttribute(Qt::WA_DeleteOnClose);
    dmImpNFePropria = new TdmImpNFePropria(conexao, this);
    MontaTela();
    frmImportacaoNFE = new TfrmImpNFE(this, conexao);
    frmImportacaoNFE->setObjectName(QStringLiteral("frmImportacaoNFE"));
    layout()->addWidget(frmImportacaoNFE);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(frmImportacaoNFE, 1);
    // The frame's two buttons are this window's.
    frmImportacaoNFE->bt_Ok->disconnect(frmImportacaoNFE);
    frmImportacaoNFE->bt_Cancelar->disconnect(frmImportacaoNFE);
    connect(frmImportacaoNFE->bt_Ok, &QPushButton::clicked, this, [this] { frmImportacaoNFEbt_OkClick(); });
    connect(frmImportacaoNFE->bt_Cancelar, &QPushButton::clicked, this,
            [this] { frmImportacaoNFEbt_CancelarClick(); });
    InstalaTeclas(this);
    HabilitaConferencia(false);
    resize(900, 560);
}

TfrmImpNFePropria::~TfrmImpNFePropria() = default;

void TfrmImpNFePropria::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);

    pnlPrincipal = new QWidget(this);
    pnlPrincipal->setObjectName(QStringLiteral("pnlPrincipal"));
    pnlPrincipal->setFixedHeight(52);
    auto* lp = new QHBoxLayout(pnlPrincipal);
    Label1 = new QLabel(QStringLiteral("Caminho:"), pnlPrincipal);
    edtCaminhoArquivo = new QLineEdit(pnlPrincipal);
    edtCaminhoArquivo->setObjectName(QStringLiteral("edtCaminhoArquivo"));
    edtCaminhoArquivo->setReadOnly(true);
    Label1->setBuddy(edtCaminhoArquivo);

    ToolBar1 = new QToolBar(pnlPrincipal);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const TDUMMY* dummy = ObtemDummy();
    const auto botao = [&](const QString& nome, const QString& texto, int imagem) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(nome);
        b->setText(texto);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QIcon icone = dummy->img_forms_cor_16.Icone(imagem);
        const QIcon cinza = dummy->img_forms_cinza_16.Icone(imagem);
        for (const QSize& tamanho : cinza.availableSizes())
            icone.addPixmap(cinza.pixmap(tamanho), QIcon::Disabled);
        b->setIcon(icone);
        ToolBar1->addWidget(b);
        return b;
    };
    tbBuscaXML = botao(QStringLiteral("tbBuscaXML"), QStringLiteral("&Busca XML"), 10);
    tbImportar = botao(QStringLiteral("tbImportar"), QStringLiteral("&Importar"), 63);
    connect(tbBuscaXML, &QToolButton::clicked, this, [this] { tbBuscaXMLClick(); });
    connect(tbImportar, &QToolButton::clicked, this, [this] { tbImportarClick(); });

    lp->addWidget(Label1);
    lp->addWidget(edtCaminhoArquivo, 1);
    lp->addWidget(ToolBar1);
    l->addWidget(pnlPrincipal);
}

void TfrmImpNFePropria::InstalaTeclas(QWidget* raiz)
{
    raiz->installEventFilter(this);
    for (QWidget* w : raiz->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TfrmImpNFePropria::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
            switch (k->key()) {
            case Qt::Key_F4:
                tbBuscaXMLClick();
                return true;
            case Qt::Key_Escape:
                // The work area's frame around the window closes with it.
                FechaForm(this);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (DentroDeGrade(o, this))
                    break;
                focusNextChild();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void TfrmImpNFePropria::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous() || property("_mostrada").toBool())
        return;
    setProperty("_mostrada", true);
    edtCaminhoArquivo->clear();
    HabilitaConferencia(false);
}

void TfrmImpNFePropria::closeEvent(QCloseEvent* e)
{
    frmImportacaoNFE->LiberaXML();
    e->accept();
}

void TfrmImpNFePropria::HabilitaConferencia(bool conferindo)
{
    m_conferindo = conferindo;
    for (QWidget* w : {pnlPrincipal, static_cast<QWidget*>(edtCaminhoArquivo), static_cast<QWidget*>(tbBuscaXML),
                       static_cast<QWidget*>(tbImportar)})
        w->setEnabled(!conferindo);
    frmImportacaoNFE->bt_Cancelar->setEnabled(conferindo);
    frmImportacaoNFE->bt_Ok->setEnabled(conferindo);
    for (TZGrade* g : {frmImportacaoNFE->grEmitente, frmImportacaoNFE->grDestinatario, frmImportacaoNFE->grItens}) {
        g->ReadOnly = !conferindo;
        // The grid's model takes the new setting only when the grid applies its columns again.
        g->AtualizaColunas();
        g->viewport()->update();
    }
}

void TfrmImpNFePropria::tbBuscaXMLClick()
{
    if (!tbBuscaXML->isEnabled())
        return;
    edtCaminhoArquivo->setText(frmImportacaoNFE->SelecionaArquivoXML());
}

void TfrmImpNFePropria::tbImportarClick()
{
    const QString arquivo = edtCaminhoArquivo->text();
    if (arquivo.trimmed().isEmpty() || !QFileInfo(arquivo).isFile()) {
        MostraMensagem(QStringLiteral("Arquivo da NFe não encontrado!"), QStringLiteral("Informação"), 1);
        return;
    }
    switch (frmImportacaoNFE->CarregaXML(0, true, arquivo)) {
    case 0:
        HabilitaConferencia(true);
        break;
    case 2:
        HabilitaConferencia(false);
        ImportaNFePropria(frmImportacaoNFE->ObtemXMLNFe());
        break;
    default:
        HabilitaConferencia(false);
        frmImportacaoNFE->LiberaXML();
        break;
    }
}

void TfrmImpNFePropria::frmImportacaoNFEbt_OkClick()
{
    bool valido = false;
    try {
        valido = frmImportacaoNFE->ValidaXML();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    if (!valido)
        return;
    frmImportacaoNFE->ConfirmaImportacao();
    HabilitaConferencia(false);
    ImportaNFePropria(frmImportacaoNFE->ObtemXMLNFe());
    edtCaminhoArquivo->clear();
}

void TfrmImpNFePropria::frmImportacaoNFEbt_CancelarClick()
{
    frmImportacaoNFE->LiberaXML();
    HabilitaConferencia(false);
    edtCaminhoArquivo->clear();
}

void TfrmImpNFePropria::ImportaNFePropria(const TXMLNFe* nfe)
{
    if (!nfe)
        return;
    if (nfe->Numero.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Número de Nota Fiscal não encontrado no arquivo XML."), TituloAviso, 1);
        return;
    }
    if (nfe->Numero.size() > 6) {
        MostraMensagem(QStringLiteral("Número de Nota Fiscal encontrado no arquivo XML, não suportado, intervalo "
                                      "suportado \"000001\" à \"999999\"!"),
                       TituloAviso, 1);
        return;
    }
    if (NFeJaImportada(NumeroNotaVenda(nfe->Numero), nfe->Chave)) {
        MostraMensagem(QStringLiteral("Este arquivo XML já foi importado anteriormente."), TituloAviso, 1);
        return;
    }
    dmImpNFePropria->AbreTabelasVenda();
    GravaVendaNFe(*nfe);
}

bool TfrmImpNFePropria::NFeJaImportada(const QString& numeroNota, const QString& chaveAcesso)
{
    return dmImpNFePropria->NFeJaImportada(numeroNota, chaveAcesso);
}

void TfrmImpNFePropria::GravaVendaNFe(const TXMLNFe& nfe)
{
    try {
        dmImpNFePropria->GravaVenda(nfe);
    } catch (const std::exception& e) {
        dmImpNFePropria->CancelaPendentes();
        MostraMensagem(QStringLiteral("Erro ao importar XML: ") + MensagemExcecao(e), QStringLiteral("Erro"), 0);
        return;
    }
    MostraMensagem(QStringLiteral("Importação realizada com sucesso!"), TituloAviso, 1);
    edtCaminhoArquivo->clear();
}
