#pragma once
// "Pesquisa parceiros": the partner search every window uses to find a customer, supplier,
// producer, carrier, referrer or provider. It follows the search-dialog contract of
// TfrmAchaBase (ZVFAchaBase.h); one dialog serves several roles, each a view of the partners
// holding that role:
//   LocalizaParceiro (TV_PAR, all partners), LocalizaProdutor and LocalizaProdutorTipo
//   (TV_MAR), LocalizaFornecedor (TV_FOR), LocalizaTransportadora (TV_TRA),
//   LocalizaIndicador (TV_IND), LocalizaProvedor (TV_PVD, partners by type: the type passed
//   narrows the direct lookup; after a choice it is the smallest TIPPAR the partner has).
// Keys are branch FILCLI (3 characters) and code CODCLI right-aligned with blanks to 6.
// After any true answer dmAchaPar->qrDin_Parceiro is open on the partner (the direct
// lookup's row or the chosen row), so the caller reads NOMCLI and ULTNOM from it.
// ExisteParceiro / ExisteFornecedor check a key without ever showing the dialog.
//
// Switching to a role with another view closes the last result, so a role never shows
// another role's rows. Filters, ticks, the result and the chosen key stay between calls; the
// groups gb_TipPar, gb_Outros and gb_Periodo are remembered per user in the local INI.
#include "ZVFAchaBase.h"

#include "ZVDLCPAR.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

class TfrmAchaPar : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaPar(QWidget* pai = nullptr, TdmAchaPar* dm = nullptr);
    ~TfrmAchaPar() override;

    bool LocalizaParceiro(QString& filial, QString& codigo);
    bool LocalizaProdutor(QString& filial, QString& codigo);
    bool LocalizaFornecedor(QString& filial, QString& codigo);
    bool LocalizaTransportadora(QString& filial, QString& codigo);
    bool LocalizaIndicador(QString& filial, QString& codigo);
    bool LocalizaProvedor(QString& filial, QString& codigo, QString& tipo);
    bool LocalizaProdutorTipo(QString& filial, QString& codigo, QString& tipo);
    bool ExisteParceiro(const QString& filial, const QString& codigo);
    bool ExisteFornecedor(const QString& filial, const QString& codigo);
    void ObtemPKParceiro(QString& filial, QString& codigo) const;

    // The role's view used by the search and the direct lookup; the view of the last entry
    // that may show the dialog.
    const QString& VisaoAtual() const { return m_visao; }
    const QString& UltimaVisao() const { return m_ultimaVisao; }
    // The filters as the controls hold them (the type list of the ticked boxes included).
    TFiltroParceiro Filtro() const;

    TdmAchaPar* dm;
    QTabWidget* pcFiltros;
    QWidget* tsGeral;
    QWidget* tsTipos;
    QLineEdit *edNomeInicia, *edNomeContem, *edSobreInicia, *edSobreContem, *edNomeTratInicia, *edNomeTratContem;
    QLineEdit *edDocPar, *ed_fone, *ed_codext, *ed_placa;
    QGroupBox* rgSituacao;
    QRadioButton *rbTodos, *rbAtivos, *rbDesativados;
    QGroupBox *gb_TipPar, *gb_Periodo, *gb_Outros, *gbCategorias;
    QCheckBox *ch_Produtor, *ch_Fornece, *ch_Transp, *ch_CliTransp, *ch_Repres, *ch_IndiVen, *ch_Motor, *ch_TecPro,
        *ch_TecTer, *ch_Cartoes, *ch_Usuario, *ch_Cliente;
    QDateEdit *edInicial, *edFinal;
    QCheckBox *ch_Prospect, *ch_Conjuge, *ch_Contato;
    std::array<QCheckBox*, 3> ck_categ;
    std::array<QComboBox*, 3> cb_categ;

    // The grid handler of the frame (row change, cell change, grid enter).
    void GridParceirosChanged() { GradeAlterada(); }

protected:
    bool ExisteChave() override;
    bool VerificaFiltros() override;
    bool BuscaDemorada() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void AoConfirmar() override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool Entrada(const QString& visao, QString& filial, QString& codigo, QString* tipo);
    void PreparaPesquisa(const QString& filial, const QString& codigo, const QString& visao);
    void MontaTela();
    QString m_visao;
    QString m_ultimaVisao;
    QString m_tipo;
    TFiltroParceiro m_filtro;
};

extern TfrmAchaPar* frmAchaPar;
// The instance of the program (and its data module), created when missing.
TfrmAchaPar* CriaFrmAchaPar();
