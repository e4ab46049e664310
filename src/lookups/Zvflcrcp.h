#pragma once
// "Pesquisa recepcao de produtos": finds goods receptions (ZV_RCP, key branch CODFIL +
// sequence SEQUEN) by period and supplier, following the search-dialog contract of
// TfrmAchaBase (ZVFAchaBase.h). The goods-reception window calls LocalizaRecepcao and
// then reads the reception's document with ObtemDadosRecepcao, which never shows anything.
// The period starts from the session period on every show and goes back to it on close.
// Enter runs the OK action from the dates, the supplier tick and boxes and the grid; in the
// two supplier boxes it also moves on to the next control.
#include "ZVFAchaBase.h"

#include "Zvdlcrcp.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

class TfrmAchaRecProduto : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaRecProduto(QWidget* pai = nullptr, TdmAchaRecProduto* dm = nullptr);
    ~TfrmAchaRecProduto() override;

    bool LocalizaRecepcao(QString& filial, QString& sequencia);
    bool ObtemDadosRecepcao(const QString& filial, const QString& sequencia, QString& filFor, QString& codFor,
                            QString& serie, QString& subserie, QString& numero);
    TFiltroRecepcao Filtro() const;

    TdmAchaRecProduto* dm;
    QDateEdit *edInicial, *edFinal;
    QCheckBox* CheckBoxFor;
    QComboBox* edForFil;
    QLineEdit* ComboDlgFor;
    QToolButton* btBuscaFor;
    QLineEdit* DBNOMFOR;

    void GridItensChanged() { GradeAlterada(); }

protected:
    bool ExisteChave() override;
    bool VerificaFiltros() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void SaiCodigoFornecedor();
    void BuscaFornecedor();
    void MostraNomeFornecedor();
    TFiltroRecepcao m_filtro;
};

extern TfrmAchaRecProduto* frmAchaRecProduto;
TfrmAchaRecProduto* CriaFrmAchaRecProduto();
