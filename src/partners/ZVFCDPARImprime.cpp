// TfrmParceiro: the OK button's menu (save only, or save and print the registration sheet
// with the default layout or a template of the report folder) and the print after a save.
#include "ZVFCDPAR.h"

#include "RBPOPMEN.h"
#include "ZVDCDPAR.h"
#include "ZVFDUMMY.h"
#include "ZVFRELAT.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFichaParceiro.h"
#include "ZVUHistoricoParceiro.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
constexpr int ImagemSalva = 50;
constexpr int ImagemSalvaImprime = 33;
} // namespace

void TfrmParceiro::MontaMenuGravacao()
{
    PopupMenuPrincipal = new TRBPopupMenu(this);
    PopupMenuPrincipal->setObjectName(QStringLiteral("PopupMenuPrincipal"));
    PopupMenuPrincipal->RBIniVar = QStringLiteral("CadastroParceiros");
    PopupMenuPrincipal->RBList = {QStringLiteral("MenuItemSalvaImprime=/HiParCad")};
    PopupMenuPrincipal->DataSource = m_dm->Cfg;
    PopupMenuPrincipal->DataField = QStringLiteral("RBPATH");
    const TListaImagens& imagens = ObtemDummy()->img_forms_cor_16;
    MenuItemSalva = PopupMenuPrincipal->addAction(imagens.Icone(ImagemSalva), QStringLiteral("Salva"));
    MenuItemSalva->setObjectName(QStringLiteral("MenuItemSalva"));
    MenuItemSalva->setCheckable(true);
    auto* imprime = new QMenu(QStringLiteral("Salva e Imprime"), PopupMenuPrincipal);
    imprime->setIcon(imagens.Icone(ImagemSalvaImprime));
    MenuItemSalvaImprime = PopupMenuPrincipal->addMenu(imprime);
    MenuItemSalvaImprime->setObjectName(QStringLiteral("MenuItemSalvaImprime"));
    MenuItemSalvaImprime->setCheckable(true);
    MenuPadrao = imprime->addAction(QStringLiteral("Padrão"));
    MenuPadrao->setObjectName(QStringLiteral("MenuPadrao"));
    connect(MenuItemSalva, &QAction::triggered, this, [this] { MenuItemSalvaClick(); });
    connect(MenuPadrao, &QAction::triggered, this, [this] { MenuPadraoClick(); });
    // A template item prints with the file chosen.
    PopupMenuPrincipal->OnRBEventItem = [this](QAction*) { MenuPadraoClick(PopupMenuPrincipal->CaminhoEscolhido()); };
    OkBtn->setMenu(PopupMenuPrincipal);
    OkBtn->setPopupMode(QToolButton::MenuButtonPopup);
    DefineImagemOk(ImagemSalva);
}

void TfrmParceiro::DefineImagemOk(int imagem)
{
    m_imagemOk = imagem;
    CarregaGlyphBotao(OkBtn, imagem, 16);
    OkBtn->setProperty("ImageIndex", imagem);
}

void TfrmParceiro::MenuItemSalvaClick()
{
    MenuItemSalva->setChecked(true);
    MenuItemSalvaImprime->setChecked(false);
    m_imprimir = false;
    m_modeloFicha.clear();
    DefineImagemOk(ImagemSalva);
    OKBtnClick();
}

void TfrmParceiro::MenuPadraoClick(const QString& modelo)
{
    MenuItemSalva->setChecked(false);
    MenuItemSalvaImprime->setChecked(true);
    m_imprimir = true;
    m_modeloFicha = modelo;
    DefineImagemOk(ImagemSalvaImprime);
    OKBtnClick();
}

void TfrmParceiro::MontaConsultaFicha(TZQuery* query) const
{
    ::MontaConsultaFicha(query, EditFilial->currentData().toString(), EditCodigo->text());
}

void TfrmParceiro::ImprimeFicha()
{
    const TFichaCadastroHistorico ficha = FichaCadastroHistorico();
    if (!ficha.DimHistorico)
        return;
    TZQuery* dados = ficha.DimHistorico;
    dados->Close();
    MontaConsultaFicha(dados);
    dados->Open();
    // The sheet's contacts are the saved partner's, whatever the history window left open.
    if (TZQuery* contatos = ficha.Contatos) {
        contatos->Close();
        contatos->ParamByName(QStringLiteral("FILCLI")).SetAsString(EditFilial->currentData().toString());
        contatos->ParamByName(QStringLiteral("CODCLI")).SetAsString(CodigoParceiroArmazenado(EditCodigo->text()));
        contatos->Open();
    }
    // The template chosen in the menu, else the sheet folder: the report holder's layout.
    const QString modelo = ObtemCaminhoRelatorio(PopupMenuPrincipal->RBList.value(0), m_modeloFicha);
    QWidget* formulario = nullptr;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, ficha.CriaRelatorios, formulario, QStringLiteral("rpHisParCadastros"), QStringLiteral("dsHisParCadastros"),
        modelo, QString(), EditFilial->currentData().toString(), CodigoParceiroArmazenado(EditCodigo->text()), QString(),
        QString(), QString(), false, true, QString());
    janela->exec();
    delete janela;
}
