#pragma once
// "Pesquisa Frete": finds freight documents (transport bills of TV_FRE, key branch CODFIL +
// sequence SEQUEN) with their carrier, and lists the purchases each one carried. It follows
// the search-dialog contract of TfrmAchaBase (ZVFAchaBase.h). The freight register uses:
//   LocalizaFrete      a known key answers at once; otherwise the dialog with all filters;
//   ObtemDadosFrete    carrier, series, subseries and number of a freight document, silent;
//   LocalizaFreteNota  note mode: the dialog pre-filtered by carrier, series, subseries and
//                      number, filter panel hidden, searching at once; "Novo" is offered on a
//                      returned ('D') freight document whose purchase document does not exist
//                      again, and ends the dialog with empty keys (the caller creates one).
// The period starts from the session period and gives it back when the dialog closes.
#include "ZVFAchaBase.h"

#include "ZVDLCFRE.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

class TfrmAchaFre : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaFre(QWidget* pai = nullptr, TdmAchaFre* dm = nullptr);
    ~TfrmAchaFre() override;

    bool LocalizaFrete(QString& filial, QString& sequencia);
    bool ObtemDadosFrete(const QString& filial, const QString& sequencia, QString& filFor, QString& codFor,
                         QString& serie, QString& subserie, QString& numero);
    bool LocalizaFreteNota(QString& filial, QString& sequencia, QString& filFor, QString& codFor, QString& serie,
                           QString& subserie, QString& numero, QString& naoUsado);

    bool ModoNota() const { return m_modoNota; }
    TFiltroFrete Filtro() const;

    TdmAchaFre* dm;
    QWidget* pnlBuscaConvencional;
    QLabel* lbAviso;
    QDateEdit *edInicial, *edFinal;
    QCheckBox* CheckBoxFor;
    QComboBox* edForFil;
    QLineEdit* ComboDlgFor;
    QToolButton* btBuscaFor;
    QLineEdit* DBNOMFOR;
    QCheckBox *CheckBoxEnt, *CheckBoxAbe, *CheckBoxCan;
    QToolButton* btNovo;
    TZGrade* GridDetalhes;

    void GridItensChanged() { GradeAlterada(); }
    void btNovoClick();

protected:
    bool ExisteChave() override;
    bool VerificaFiltros() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void LinhaAlterada() override;
    void FormShow() override;
    void FormClose() override;

private:
    void MontaTela();
    void AjustaTransportadora();
    void SaiCodigoTransportadora();
    void BuscaTransportadora();
    void MostraNomeTransportadora();
    void LimpaNota();
    bool m_modoNota = false;
    QString m_filFor, m_codFor, m_serie, m_subserie, m_numero;
    TFiltroFrete m_filtro;
};

extern TfrmAchaFre* frmAchaFre;
TfrmAchaFre* CriaFrmAchaFre();
