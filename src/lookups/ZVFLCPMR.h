#pragma once
// "Pesquisa de itens pela referência do fornecedor": turns a supplier's own code for an
// article into the grade reference (REFPRO) of the grade item the supplier links to it
// (ZV_REF). Built on the search-dialog frame (ZVFAchaBase.h) for its keys and its script
// seam, without filters or search button. Entries:
//   LocalizaReferenciaFornecedor(referencia, filfor, codfor, tipfor): no link answers false;
//     one link answers its REFPRO at once; several show the dialog, where the user picks
//     one row (a click, the arrows or EscolheLinha) and OK answers that row's REFPRO. OK
//     with no row picked is refused with "Selecione o produto a ser considerado.".
//     Cancel and Esc answer false.
//   BuscaReferenciasFornecedor(lista, referencia, filfor, codfor, tipfor, excluiServicos,
//     somenteServicos, selecao): fills the list with REFPRO entries. With selecao the grid
//     has a tick column "Selecionar" and OK needs more ticks set than removed since the
//     dialog was shown; without it the user must take exactly one row: no Cancel, Esc and
//     the window's close do nothing, and OK, Enter or a double click take the current row.
//     The caption shows the reference while the dialog runs.
// An error opening the listing shows "Erro ao abrir a tabela de produtos." with the
// database's text and answers false.
#include "ZVFAchaBase.h"

#include "ZVDLCPMR.h"

class TFrmBuscaProdRef : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TFrmBuscaProdRef(QWidget* pai = nullptr, TdmBuscaProdRef* dm = nullptr);
    ~TFrmBuscaProdRef() override;

    bool LocalizaReferenciaFornecedor(QString& referencia, const QString& filfor, const QString& codfor,
                                      const QString& tipfor);
    bool BuscaReferenciasFornecedor(QStringList& lista, const QString& referencia, const QString& filfor,
                                    const QString& codfor, const QString& tipfor, bool excluiServicos,
                                    bool somenteServicos, bool selecao);

    // Set when the grid shows the tick column or when the single-item dialog may be
    // cancelled; clear, the user must take one row.
    bool Selecao() const { return m_selecao; }
    int MarcasFeitas() const { return m_marcas; }
    int MarcasDesfeitas() const { return m_desmarcas; }

    void btOKClick() override;
    void btCancelarClick() { reject(); }

    TdmBuscaProdRef* dm;
    QToolButton* btCancelar;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override {}
    void ConfiguraColunas() override;
    void FormShow() override;
    void GradeDuploClique() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Opens the listing; an error is shown and closes it. False on error.
    bool AbreProdutos();
    // The dialog over the open listing; true on OK.
    bool MostraProdutos();
    // The grid row the user picked (selected), or -1.
    int LinhaEscolhida() const;
    bool m_selecao = false;
    bool m_marcacao = false;
    int m_marcas = 0;
    int m_desmarcas = 0;
    QString m_escolhida;
};

extern TFrmBuscaProdRef* FrmBuscaProdRef;
TFrmBuscaProdRef* CriaFrmBuscaProdRef();
