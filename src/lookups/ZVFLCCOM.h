#pragma once
// "Pesquisa compra": finds purchases (TV_COM, key CODFIL + SEQUEN) for the purchase register,
// the stock entry and the freight window; follows the search-dialog contract of TfrmAchaBase
// (ZVFAchaBase.h). Four uses:
//   LocalizaCompra / LocalizaCompraFilial(fil, seq): a typed key that exists is accepted at
//     once; otherwise the dialog runs and OK writes the chosen key back.
//   LocalizaCompraFornecedor(fil, seq, filfor, codfor, finnfe): the same, locked to one
//     supplier and one NF-e purpose (the two ticks stay ticked afterwards, their boxes
//     disabled until the user toggles them).
//   LocalizaCompraNota(...): cancelled-note mode; the filters give way to a notice, the
//     purchases of the note are listed at once, and the user either picks one (its document
//     data comes back) or asks "&Novo" (F10) for a new purchase that reprocesses the note:
//     then both key parts come back empty and ReprocessaNota is true, unless the note
//     already has a live purchase ("Este documento já foi reprocessado.").
//   SelecionaCompras(lista, admiteComplementar): ticking mode; returned purchases and those
//     attached to a freight document cannot be ticked; OK fills the list with CODFIL (3
//     characters) immediately followed by SEQUEN of every ticked row.
// ObtemDadosCompra and ObtemCompraPorChave read without the dialog; ValidaSerie is the
// fiscal-series check (ZVDLCCOM.h).
// Ticks, combo choices and the given supplier and purpose stay from one call to the next;
// the period travels through the session's default dates.
#include "ZVFAchaBase.h"

#include "ZVDLCCOM.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;

class TfrmAchaCom : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaCom(QWidget* pai = nullptr, TdmAchaCom* dm = nullptr);
    ~TfrmAchaCom() override;

    bool LocalizaCompra(QString& filial, QString& sequencia);
    bool LocalizaCompraFilial(QString& filial, QString& sequencia);
    bool LocalizaCompraFornecedor(QString& filial, QString& sequencia, const QString& filfor, const QString& codfor,
                                  const QString& finnfe);
    bool LocalizaCompraNota(QString& filial, QString& sequencia, QString& filfor, QString& codfor, QString& codser,
                            QString& subser, QString& numnot, const QString& naoUsado = QString());
    bool SelecionaCompras(QStringList& lista, bool admiteComplementar);
    bool ObtemDadosCompra(const QString& filial, const QString& sequencia, QString& filfor, QString& codfor,
                          QString& codser, QString& subser, QString& numnot);
    bool ObtemCompraPorChave(const QString& chave, QString& filial, QString& sequencia);
    bool ValidaSerie(const QString& serie, const QString& subserie, const QString& filialUsuario,
                     const QString& codigoUsuario, QChar origem);

    // True after "Novo" found no live purchase of the cancelled note.
    bool ReprocessaNota = false;
    bool ModoNotaCancelada() const { return m_notaCancelada; }

    TFiltroCompra Filtro() const;
    void btPesquisarClick() override;
    void btOKClick() override;
    void btNovoClick();
    void bt_MarcaTodosClick() { MarcaLinhas(1); }
    void bt_DesmarcaTodosClick() { MarcaLinhas(0); }
    void bt_InvSelecaoClick() { MarcaLinhas(2); }

    TdmAchaCom* dm;
    QWidget* pnFiltrosCompra;
    QLabel* lbNotaCancelada;
    QCheckBox* ck_ordenacao;
    QComboBox* cb_ordenacao;
    QCheckBox* CheckBoxFor;
    QComboBox* edForFil;
    QLineEdit* ComboDlgFor;
    QLabel *DBNOMFOR, *DBULTNOM;
    QCheckBox* ckDocumento;
    QLineEdit *edNroSerie, *edSubserie, *edNroNota;
    QCheckBox* ckFilial;
    QComboBox* ComboFilial;
    QCheckBox* ckFinalidade;
    QComboBox* edFINNFE;
    QCheckBox *CheckBoxEnt, *CheckBoxAbe, *CheckBoxCan;
    QDateEdit *edInicial, *edFinal;
    QWidget* pnSelecao;
    QCheckBox* chkMostraTodos;
    QToolButton *btNovo, *bt_InvSelecao, *bt_MarcaTodos, *bt_DesmarcaTodos;

    void ComboDlgForExit();
    void ComboDlgForCustomDlg();

protected:
    bool ExisteChave() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void FormShow() override;
    void FormClose() override;
    void LinhaAlterada() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void done(int r) override;

private:
    void MontaTela();
    bool Executa(QString& filial, QString& sequencia);
    void MarcaLinhas(int modo);
    void AplicaFiltroRegistros();
    bool LinhaSelecionavel() const;
    void BuscaFornecedor(const QString& filial, const QString& codigo);
    void MostraFornecedor();
    bool m_notaCancelada = false;
    bool m_admiteComplementar = true;
    bool m_revertendo = false;
    int m_fechamento = 0;  // how the dialog is being closed
    QString m_filFor, m_codFor, m_serie, m_subserie, m_numero, m_finNFe;
    TFiltroCompra m_filtro;
};

extern TfrmAchaCom* frmAchaCom;
TfrmAchaCom* CriaFrmAchaCom();
