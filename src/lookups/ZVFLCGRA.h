#pragma once
// "Pesquisa grade": finds grade items (the sellable variants of a product, keyed by FILMAT,
// CODMAT, CODCOR, CODTAM, each with its reference REFPRO). It follows the search-dialog
// contract of TfrmAchaBase (ZVFAchaBase.h).
//
//   LocalizaGrade(ref, tipoServico, buscaReferencias, somenteProducaoPropria,
//                 excluiServicos, somenteServicos)
//       a reference that exists is accepted without a window (with buscaReferencias also a
//       base reference or a sale code, and `ref` keeps the typed text); otherwise the
//       dialog runs and the chosen item's REFPRO is written back. The service flag "E"
//       (requires equipment) or "B" (coverage) narrows the lookup, the caption and the
//       rows shown at once, also over a result left from an earlier call.
//   ObtemChaveGrade(ref, filmat, codmat, codcor, codtam)   the four-part key, no window.
//   SelecionaGrades(lista, excluiServicos, somenteServicos, filialFornecedor, codigoFornecedor)
//       ticking mode: on OK the list (cleared first) holds the REFPRO of every ticked row in
//       grid order; a supplier preset ticks and fills the supplier filter. The result is
//       closed afterwards.
//   Cancela()   closes the result and the views (as the Cancel button).
//
// The filter panel (pages "&Geral" and "&Outros Filtros"), the stock and lot views that
// follow the current row, the similar-items button (F6, permission 312), the sort order
// and the spelling option remembered per user (section "_frmAchaGra" + nickname +
// "ckGrafia", keys "Grafia" and "Ordena"), and the grid layout kept per settings model
// ("_frmAchaGraGridItens" + nickname + "True"/"False") are described where they are built.
#include "ZVFAchaBase.h"

#include "ZVDLCGRA.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TfreLotes;
class TGradeSaldo;

class TfrmAchaGra : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaGra(QWidget* pai = nullptr, TdmAchaGra* dm = nullptr);
    ~TfrmAchaGra() override;

    bool LocalizaGrade(QString& Referencia, const QString& TipoServico = QString(), bool BuscaReferencias = false,
                       bool SomenteProducaoPropria = false, bool ExcluiServicos = false, bool SomenteServicos = false);
    bool ExisteGrade(const QString& Referencia, const QString& TipoServico, bool BuscaReferencias);
    bool ObtemChaveGrade(const QString& Referencia, QString& FILMAT, QString& CODMAT, int& CODCOR, int& CODTAM);
    bool SelecionaGrades(QStringList& Lista, bool ExcluiServicos = false, bool SomenteServicos = false,
                         const QString& FilialFornecedor = QString(), const QString& CodigoFornecedor = QString());
    void Cancela();

    // The filters as the controls hold them.
    TFiltroGrade Filtro() const;
    // The chosen reference (REFPRO of the current row in single selection).
    QString ReferenciaEscolhida() const { return ChaveEscolhida().value(0); }
    const QString& ServicoFlag() const { return m_servico; }

    void btPesquisarClick() override;
    void btOKClick() override;
    void btCancelarClick();
    void btSimilarClick();
    void bt_MostraSaldoClick();
    void bt_MostraLoteClick();
    void bt_MarcaTodosClick() { MarcaLinhas(1); }
    void bt_DesmarcaTodosClick() { MarcaLinhas(0); }
    void bt_InvSelecaoClick() { MarcaLinhas(2); }
    void GridItensChanged() { GradeAlterada(); }
    void CarregaIni();
    void SalvaIni();

    TdmAchaGra* dm;
    QTabWidget* Fichario;
    QWidget *tsGeral, *tsOutros;
    QComboBox* dbOrdenar;
    QToolButton *btSimilar, *btCancelar, *btOkDireita, *btCancelarDireita;
    QWidget* pnl_BotaoDireita;
    QToolButton *bt_MostraSaldo, *bt_MostraLote, *bt_MarcaTodos, *bt_DesmarcaTodos, *bt_InvSelecao;
    QWidget *pLote, *pn_Saldo;
    TfreLotes* freLotes1;
    TGradeSaldo* gd_Saldo;
    // "&Busca:"
    QCheckBox *CheckBoxRef, *ckREFBAS, *ckREFEAN, *ckREFFOR, *ckAtivos;
    QLineEdit *edReferencia, *edREFBAS, *edREFEAN, *edREFFOR;
    // Text groups.
    QGroupBox *gbPalavras, *gbNome, *gbEspecificacao, *gbMarca, *gbGrade, *gbFornecedor, *gbOutros, *gbValor;
    QLineEdit *edFonetica, *edGradeInicia, *edGradeCom, *edEspeIni, *edEspeCom, *edMarIni, *edMarCon, *edDivisao,
        *edSubdivisao;
    QCheckBox* ckGrafia;
    // "&Outros Filtros"
    QCheckBox *ckFornecedor, *CheckBoxProdutor, *ck_cla, *CheckBoxDepto, *ck_lpc, *ck_ProprioTerceiro, *ckPrecoVenda;
    QComboBox *edFilFor, *edMarcaFil, *cb_filcla, *ComboDepto, *cb_lpc, *cb_ProprioTerceiro;
    QLineEdit *edCodFor, *DBNOMCLI, *DBULTNOM, *ComboDlgMarca, *DBNOMMAR, *cb_seqcla, *ed_descla, *edPrecoDe, *edPrecoAte;
    std::array<QCheckBox*, 4> CheckBoxClasse;
    std::array<QLabel*, 4> DBTextClass;
    std::array<QComboBox*, 4> ComboClasse;

protected:
    bool ExisteChave() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void LinhaAlterada() override;
    void GradeDuploClique() override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void MontaGeral();
    void MontaOutros();
    void LigaEventos();
    void PreparaEntrada(const QString& servico);
    void HabilitaClasses();
    void MarcaReferencia(QCheckBox* caixa, bool marcada);
    void LimpaFiltros();
    void BuscaProdutor(const QString& filial, const QString& codigo);
    void BuscaFornecedor(const QString& filial, const QString& codigo);
    void BuscaClassificacao(const QString& filial, const QString& sequencia);
    void MostraSaldo();
    void MostraLotes();
    void EscondeVisoes();
    void MarcaLinhas(int modo);
    void LimpaControleAtivo();
    QString SecaoLayout(const QString& apelido) const;
    bool ResultadoComLinhas() const;
    QString m_servico;
    bool m_producaoPropria = false;
    bool m_excluiServicos = false;
    bool m_somenteServicos = false;
    QStringList* m_lista = nullptr;
};

extern TfrmAchaGra* frmAchaGra;
TfrmAchaGra* CriaFrmAchaGra();
