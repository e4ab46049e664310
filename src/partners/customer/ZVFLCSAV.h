#pragma once
// TfrmConsultaServicosAdicionais "Consulta de Serviços Adicionais": the after-sale query of
// the additional services sold with a budget (DAV) item, a sale item or an outside receipt,
// with the change log of the current service below. It writes nothing.
//
// Searching: the filter groups (each switched on by its check box) and "&Pesquisar"; a
// search with rows passes to showing (filters off, "Desfaz" on). A search by the sale's
// branch, series and ECF without its number asks first (it is slow).
// Keys: F4 Pesquisar, Esc Desfaz (or closes), Enter next control.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TdmConsultaServicosAdicionais;
struct TFiltroServicosVendidos;

class TfrmConsultaServicosAdicionais : public QWidget {
    Q_OBJECT
public:
    explicit TfrmConsultaServicosAdicionais(QWidget* pai = nullptr, TdmConsultaServicosAdicionais* dm = nullptr);
    ~TfrmConsultaServicosAdicionais() override;

    TdmConsultaServicosAdicionais* Dm() const { return m_dm; }
    bool Mostrando() const { return m_mostrando; }

    QGroupBox* gbFiltros;
    QCheckBox *ck_Parceiro, *ck_Venda, *ck_DAV, *ck_Avulso, *ck_Inclusao, *ck_Tipo, *ck_NumSer, *ck_NumSeq, *ck_Valor;
    QComboBox *cd_FILCLI, *cb_FILVEN, *cb_DAV_CODFIL, *cb_Tipo, *cb_Ordem;
    QLineEdit *cd_CODCLI, *ed_NOMCLI, *ed_CODSER, *ed_NUMNOT, *ed_NUMECF, *cd_DAV_NUMPED, *ed_CODAVU, *ed_NUMSER, *ed_NUMSEQ,
        *ed_ValorDe, *ed_ValorAte;
    QToolButton *bt_CODCLI, *bt_DAV_NUMPED;
    QDateEdit *dt_IncDe, *dt_IncAte;
    QPushButton *bt_Pesquisar, *bt_Desfaz;
    TZGrade *gd_ConsultaSAV, *gd_LogSAV;

    void bt_PesquisarClick();
    void bt_DesfazClick();
    void cd_CODCLIExit();
    void cd_CODCLICustomDlg();
    void cd_DAV_NUMPEDExit();
    void cd_DAV_NUMPEDCustomDlg();
    void ed_NUMNOTExit();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    void SelecionaParceiro(const QString& filial, const QString& codigo);
    bool ConfereFiltros(TFiltroServicosVendidos& f);
    void Estado(bool mostrando);
    void LinhaAlterada();
    TdmConsultaServicosAdicionais* m_dm;
    bool m_mostrando = false;
};
