#pragma once
// TfrmTituloAReceber: the MDI window "Registro de Títulos a Receber" (component name
// "frmTituloAReceber", menu A Receber > Títulos > Registro, permission 19). Finance staff
// record amounts a partner owes outside any sale of goods: a free title known by its series
// and free-title code, saved as a sale row with sales instalments (ZVDCDTIR.h).
//
// The series and the code are chosen first; leaving the code box (or "&Busca", F4) finds the
// title, or starts a new one with the next document number. A new title takes everything;
// an existing one keeps its date, discount, expected account, bearer, plan and notes, and
// takes new instalments only while all of them are open and none was renegotiated.
// "Parcelar" proposes the instalments, "&Repetir" schedules the title's repetition,
// "&Financeiro" shows its financial entries, "O&K" (F12) checks and saves in one
// transaction, "Salva e Imprime" prints it after the save (ZVRCDTIR.h).
//
// AbreTitulo and AtualizaBotaoCompromisso are called by the repetitive-commitments windows.
#include "ZVUCurrency.h"

#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TAchaFat;
class TRBPopupMenu;
class TZGrade;
class TZRichEdit;
class TdmTituloAReceber;

class TfrmTituloAReceber : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTituloAReceber(QWidget* pai = nullptr, TdmTituloAReceber* dm = nullptr);
    ~TfrmTituloAReceber() override;

    TdmTituloAReceber* Dm() const { return m_dm; }
    TAchaFat* Criterios() const { return m_criterios; }
    int Modo() const;
    bool ParceiroValido() const { return m_parceiroValido; }
    bool Gravado() const { return m_gravado; }
    Currency TotalParcelas() const { return m_total; }

    // Key and tool bar.
    QComboBox* cmbNroSerie;
    QLineEdit *edCODAVU, *edNroNota;
    QToolButton *btRepetir, *btnFinanceiro, *btBusca, *btDesfaz, *btOK;
    QMenu* menuOK;
    QAction *Salva, *SalvaEImprime, *Padrao;
    TRBPopupMenu* RBPopupMenu;
    // General panel.
    QWidget* pnGeral;
    QComboBox* EditFilial;
    QLineEdit *DBCODFOR, *DBNOMFOR, *DBULTFOR;
    QToolButton* btCODFOR;
    QComboBox *cb_EndEnt, *cb_EndCob, *cb_EndFat;
    QGroupBox* gbTotais;
    QLineEdit *edFatura, *edDescAcres, *edValorLiq;
    QDateEdit* DBDATHOR;
    QComboBox *LookupContas, *DBComboCentroCusto, *lc_ContaPrevista, *DBPortador, *lc_PlanoPgto;
    TZRichEdit* DBOBSERV;
    QLabel *Imagem, *FlagCom;
    // Instalments.
    QWidget* pnParcelas;
    TZGrade* GridParcelas;
    QToolButton *btInclui, *btExclui, *btParcelar;

    // For the repetitive-commitments windows.
    void AbreTitulo(const QString& serie, const QString& codAvu, const QString& numero, const QString& filial,
                    const QString& filCli, const QString& codCli);
    void AtualizaBotaoCompromisso();

    // Operations.
    void edCODAVUExit();
    void btBuscaClick();
    void CarregaTitulo();
    void HabilitaEdicao(bool editando, bool novo);
    void RecalculaParcelas();
    bool BuscaParceiro(const QString& filial, const QString& codigo);
    void DBCODFORExit();
    // The partner looked up with the branch and code given (empty: the search dialog), the
    // address boxes following it.
    void ParceiroEscolhido(const QString& filial, const QString& codigo);
    void EditFilialExit();
    void CarregaEnderecos(const QString& filcli, const QString& codcli);
    void LimpaEnderecos();
    void EnderecoExit(QComboBox* caixa);
    bool ExisteParcelaAberta() const;
    void CalculaLiquido();
    void ContaPrevistaChange();
    void PortadorChange();
    void PlanoChange();
    void ContaChange();
    void UnidadeChange();
    void btIncluiClick();
    void btExcluiClick();
    void btParcelarClick();
    void btRepetirClick();
    void btnFinanceiroClick();
    void btDesfazClick();
    // "O&K" (imprime false) or "Salva e Imprime" (true); true when saved.
    bool Confirma(bool imprime);
    bool GravaTitulo();
    void Imprime();
    // The observation's editor (Ctrl+Enter, double click) while the title is edited.
    void EditaObservacao();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    bool event(QEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaBarra();
    QWidget* MontaGeral();
    QWidget* MontaParcelas();
    void FormShow();
    void AbreEncontrado(const QString& serie, const QString& codAvu, const QString& numero, const QString& filial,
                        const QString& filCli, const QString& codCli);
    void NovoTitulo();
    void MostraTitulo();
    void MostraEstado();
    void HabilitaPorSituacao(bool novo);
    void PreencheCamposTitulo();
    void CoresEdicao(bool editando, bool novo);
    void PreencheCombos();
    void ColoreGrade();
    bool TemPendencias() const;
    bool PodeFechar();
    void PostaCampoAtual();
    QString Serie() const;
    // The partner boxes, the partner-valid flag and the criteria's partner emptied.
    void LimpaParceiro();
    void Ativada();

    TdmTituloAReceber* m_dm;
    TAchaFat* m_criterios;
    bool m_mostrada = false;
    bool m_abrindo = false;
    bool m_novo = false;
    bool m_parceiroValido = false;
    bool m_imprime = false;
    bool m_gravado = false;
    bool m_eventos = true;
    int m_tipoParceiro = 0;
    Currency m_total;
};

// The editor of a title's observation: the text in, true with the edited text when confirmed.
// Until it is set, a modal dialog of the window; tests answer it here.
using TEditorObservacaoTitulo = std::function<bool(QString& texto)>;
void DefineEditorObservacaoTitulo(TEditorObservacaoTitulo editor);
