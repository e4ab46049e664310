#pragma once
// "Busca de Notas Fiscais Emitidas" / "Busca de Títulos Avulsos": finds documents of the
// sales table (ZV_VEN) on the search-dialog frame of TfrmAchaBase (ZVFAchaBase.h).
//   LocalizaNotaFiscal   a note by branch, series, ECF and number; the answer also carries
//                        the ECF's restart counter (CNT_RO), since a number repeats on one
//                        ECF after the counter changes;
//   LocalizaTituloAvulso a loose receivable title (TITAVU 'T', NUMECF '000') by branch,
//                        series and loose code.
// Each entry counts the matches first: one answers at once, several show the dialog with
// the document filter filled and the search run (the filter panel hidden for notes), none
// shows the dialog empty (or, for titles on request, answers false silently).
//
// Two states: idle (filters on, Pesquisar) and result (grid, Cancelar and OK, filters off).
// Esc cancels the result, or closes the dialog while it shows several matches of a key.
#include "ZVFAchaBase.h"

#include "ZVDLCNOT.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

class TfrmLocalizaNF : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmLocalizaNF(QWidget* pai = nullptr, TdmLocalizaNF* dm = nullptr);
    ~TfrmLocalizaNF() override;

    bool LocalizaNotaFiscal(QString& filial, QString& serie, QString& ecf, QString& numero, int& cnt);
    bool LocalizaTituloAvulso(QString& filial, QString& serie, QString& numero, QString& codAvu, QString& codCli,
                              QString& filCli, bool semDialogo);

    // The selection OK hands back.
    struct TSelecao {
        QString filial, serie, ecf, numero, codAvu, codCli, filCli;
        int cnt = 0;
    };
    const TSelecao& Selecao() const { return m_selecao; }
    bool ModoTituloAvulso() const { return m_tituloAvulso; }
    bool ModoPreFiltrado() const { return m_preFiltrado; }
    TFiltroNotas Filtro() const;

    void btPesquisarClick() override;
    void btOKClick() override;
    void btCancelarClick();
    void LimpaFiltros();

    TdmLocalizaNF* dm;
    QToolButton* btCancelar;
    QCheckBox *ch_Periodo, *ch_Documento, *ch_TipoEmissao, *ch_Natureza, *ch_Cliente, *ch_Vendedor, *ch_Valor;
    QCheckBox *ch_CodAvulsoIniCom, *ch_CodAvulsoContem, *ck_FiltraSerieSat, *ck_FiltraNumeroCFeSat, *ch_CartaCorrecao;
    QDateEdit *dt_PerIni, *dt_PerFim;
    QComboBox *cb_FilDoc, *cb_TipoEmissao, *cb_Nature, *cb_FilCli, *cb_ApeVen, *cb_Ordem;
    QLineEdit *ed_SerDoc, *ed_EcfDoc, *ed_NumDoc, *cd_CodCli, *ed_NomCli, *ed_ValIni, *ed_ValFim;
    QLineEdit *ed_CODAVUIniCom, *ed_CODAVUContem, *ed_FiltraSerieSat, *ed_FiltraNumeroCFeSat;
    QToolButton* btBuscaCli;

protected:
    bool ExisteChave() override { return false; }
    bool VerificaFiltros() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void LinhaAlterada() override;
    void FormShow() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    QGroupBox* Grupo(const QString& titulo, QCheckBox* caixa, int tag, const QList<QWidget*>& controles);
    void AjustaGrupos();
    void DefineColunas(bool notas);
    void DefineEstadoResultado(bool resultado);
    void PreencheDocumento(bool comEcf);
    void SaiCodigoCliente();
    void BuscaCliente();
    void MostraNomeCliente();
    void ExibeSelecao();
    void LimpaSelecao();
    bool m_tituloAvulso = false;
    bool m_preFiltrado = false;
    bool m_colunasNotas = true;
    TSelecao m_selecao;
    TFiltroNotas m_filtro;
};

extern TfrmLocalizaNF* frmLocalizaNF;
TfrmLocalizaNF* CriaFrmLocalizaNF();
