#pragma once
// TfrmLotes: "Cadastro de Lotes" (component name "frmLotes"), the register of the suppliers'
// lots of a grade item: validity, tone, size, tip-of-stock flag, discount percentage, the
// active flag, and how much of the item's stock per branch and sub-stock is in the lot. Data
// and the save's database side in TdmLote (ZVDCDLOT.h).
//
// Two modes. Key entry: branch, supplier, grade reference and lot number are typed (or found
// with "&Busca", F4); leaving the lot number opens the lot of that key, or a new one when
// there is none (CarregaLote). Editing: the lot's data and its balance rows; "O&K" (F12)
// saves, "&Desfaz" (Esc) gives the changes up, "D&esativa"/"&Ativa" (F6) switches the active
// flag. A changed balance is saved as two stock entries per row (the lot's quantity moved
// from or to the item's stock without lot), never written directly.
//
// Ways in: the menu (Produtos > Lotes) as an MDI child; and CadastraLoteModal, which the
// purchase register ("frmRegCompras") and the stock entries ("FrmLcto") reach through the
// foundation's CadastraLote (ZVUManutencaoProduto.h) to register a lot number an item names:
// the window opens modally, prepared by PreparaChamada, with the balance grid read-only; OK
// saves and closes. The caller looks the lot up again afterwards.
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QEventLoop;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TdmLote;

class TfrmLotes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLotes(QWidget* pai = nullptr, TdmLote* dm = nullptr);
    ~TfrmLotes() override;
    TdmLote* Dm() const { return m_dm; }

    // The modal call of the purchase register and the stock entries: a fresh window, not an
    // MDI child, on a TdmLote of its own (a window open from the menu keeps its lot), prepared
    // and shown modally; both freed when it closes.
    static void CadastraLoteModal(QWidget* chamador, const QString& filial, const QString& filfor, const QString& codfor,
                                  const QString& numlot, const QString& filmat, const QString& codmat, int codcor,
                                  int codtam);
    // Runs on the modal window once it has shown and gone through its caller's steps, just
    // before it waits for the user (what drives it without a person sets this).
    static std::function<void(TfrmLotes&)> AoExibirModal;

    // Key fields.
    QComboBox *EditFilial, *EditFilialFor;
    QLineEdit *DBCODFOR, *cdRefPro, *EditLote;
    QToolButton *btCODFOR, *btRefPro;
    // Tool bar.
    QPushButton *BtDesativa, *btBusca, *btDesfaz, *btOk;
    // " Fornecedor " and "Grade".
    QLineEdit *DBNOMFOR, *DBULTFOR;
    QLineEdit *DBDESMAT, *DBESPMAT, *DBNOMDIV, *DBNOMSUB;
    // The pages.
    QTabWidget* pcDados;
    QWidget *tsGeral, *tsAlteracoes, *pn_Geral;
    QDateEdit* DBDATVAL;
    QLineEdit *DBTONALI, *DBTAMANH, *DBNUMLOT, *dbPERABA;
    QCheckBox* DBFLGPON;
    TZGrade *gdSaldoLote, *gdLog;

    // Handlers and operations, named as the window's events and methods.
    void HabilitaEdicao(bool editar);
    void AjustaCores(bool navegacao);
    void DBCODFORExit();
    void DBCODFORCustomDlg();
    void cdRefProExit();
    void cdRefProCustomDlg();
    void EditLoteExit();
    // False when the text is refused (the message shown, the focus back in the field).
    bool dbPERABAExit();
    void BuscaFornecedor(const QString& filial, const QString& codigo);
    void BuscaGrade(const QString& referencia);
    void CarregaLote();
    void btBuscaClick();
    void BtDesativaClick();
    void btDesfazClick();
    void btOkClick();
    bool GravaLote();

    // The caller's context (CadastraLoteModal); a window opened from the menu has none.
    void PreparaChamada(QWidget* chamador, const QString& filial, const QString& filfor, const QString& codfor,
                        const QString& numlot, const QString& filmat, const QString& codmat, int codcor, int codtam);
    QString ObtemReferenciaSaldo() const;
    bool ChamadaCompras() const { return m_compras; }
    bool ChamadaLancamento() const { return m_lancamento; }
    bool Editando() const { return m_editando; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    // The screen (ZVFCDLOT.cpp).
    void MontaTela();
    QWidget* MontaChaves();
    QWidget* MontaBarra();
    QWidget* MontaGrupos();
    QWidget* MontaPaginaGeral();
    void ConfiguraGrades();
    void VinculaCampos();
    void LigaEventos();
    void FormShow();
    // F4, F6, F12 and Esc, wherever the focus is in the window; true when taken.
    bool FormKeyDown(int tecla);
    // Enter to the next control, and the numeric key filter; true when the key is taken.
    bool FormKeyPress(QObject* alvo, QKeyEvent* e);
    bool SaidaDeCampo(QObject* alvo, QEvent* ev);
    bool PodeFechar();
    void AtualizaBotaoAtivacao();
    void ExibeModal();

    // Opening a lot (ZVFCDLOTCarga.cpp).
    bool ChaveCompleta();
    bool GradeDoLote();
    bool RegraEmbalagem(const QString& numero, bool& novo);
    bool FiltraFilialDoLote();
    void MostraLote(bool novo);
    void MostraGrade();
    void MostraFornecedor();
    void LigaSaldos();
    void DefineTextoLote(const QString& texto);

    // The save's window side (ZVFCDLOTGrava.cpp).
    bool VerificaNumeroLote(QString& erros);
    void VerificaPercentual(QString& erros);
    bool ConfirmaAvisos(const QString& avisos);
    void VoltaChaves();
    // The caller's steps when the window shows (ZVFCDLOTChamada.cpp).
    void MostraChamadaCompras();
    void MostraChamadaLancamento();
    void TravaNumeroLote();

    TdmLote* m_dm;
    bool m_editando = false;
    bool m_mostrado = false;
    bool m_carregando = false;
    bool m_suspendeSaida = false;
    bool m_modal = false;
    QEventLoop* m_laco = nullptr;
    // Caller context.
    bool m_compras = false;
    bool m_lancamento = false;
    QString m_filial, m_filfor, m_codfor, m_numlot, m_filmat, m_codmat;
    int m_codcor = 0;
    int m_codtam = 0;
};
