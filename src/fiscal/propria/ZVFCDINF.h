#pragma once
// "Importação de NF-e própria" (frmImpNFePropria): records an NF-e XML file the branch issued
// itself as a sale of the current branch. The NF-e import frame (frmImportacaoNFE, own-note
// mode) reads and checks the file; the user reads its tabs and confirms with its Ok; the
// data module writes the sale. An MDI child opened by name, freed on close.
//
// Two states: choosing (the path panel and its buttons usable, the frame's buttons off, its
// grids read-only) and checking (the path panel off, Ok and Cancel on, the grids editable).
// Keys anywhere in the window: F4 "Busca XML", Esc closes, Enter moves to the next control
// (inside the frame's grids Enter stays the grid's).
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TfrmImpNFE;
class TdmImpNFePropria;
class TXMLNFe;
class TZConnection;

class TfrmImpNFePropria : public QWidget {
    Q_OBJECT
public:
    // Without a connection the session's default connection is used.
    explicit TfrmImpNFePropria(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    ~TfrmImpNFePropria() override;

    TdmImpNFePropria* dmImpNFePropria;
    QWidget* pnlPrincipal;
    QLabel* Label1;
    QLineEdit* edtCaminhoArquivo;
    QToolBar* ToolBar1;
    QToolButton* tbBuscaXML;
    QToolButton* tbImportar;
    TfrmImpNFE* frmImportacaoNFE;

    void tbBuscaXMLClick();
    void tbImportarClick();
    void frmImportacaoNFEbt_OkClick();
    void frmImportacaoNFEbt_CancelarClick();

    void HabilitaConferencia(bool conferindo);
    void ImportaNFePropria(const TXMLNFe* nfe);
    bool NFeJaImportada(const QString& numeroNota, const QString& chaveAcesso);
    void GravaVendaNFe(const TXMLNFe& nfe);
    bool Conferindo() const { return m_conferindo; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MontaTela();
    void InstalaTeclas(QWidget* raiz);
    bool m_conferindo = false;
};
