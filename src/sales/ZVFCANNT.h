#pragma once
// TFrmcannot: the MDI window "Cancelamento de Notas" (component name "frmCanNot", permission
// 230 checked by the menu). The user picks an issued note by branch, series, ECF and number
// (or through the note search, "&Pesquisar" / F4), types the justification and confirms with
// "O&K" (F12 in the justification). A fixed chain of checks runs first (ZVFCANNTConfere.cpp);
// then the received instalments are reversed through the documents dialog, the NF-e or
// NFC-e is cancelled at the tax authority through the branch's channel (or, refused past
// the deadline in some states, turned into a reversal note) and the note is written as
// cancelled with the supervisor authorisations the checks collected, in the dialog's
// transaction (ZVFCANNTCancela.cpp). Its datasets belong to TDmCancelaNota (DmCancelaNota).
//
// Two states: no note ("O&K" and the justification locked) and a note ready (the sale in
// edit, the justification in the info colour, "O&K" and "Financeiro" on). Every reset
// (LimpaTela) drops the note's change and the collected authorisations; each authorisation
// is inserted once, with the cancellation it allowed.
#include <QDateTime>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TDmCancelaNota;
class TTransacaoEscopo;
enum class TCanalCancelamentoNFe;
enum class TEnumModeloDocumento;
enum class TEnumCodigoRetorno;

class TFrmcannot : public QWidget {
    Q_OBJECT
public:
    explicit TFrmcannot(QWidget* pai = nullptr, TDmCancelaNota* dm = nullptr);
    ~TFrmcannot() override;
    TDmCancelaNota* Dm() const { return m_dm; }

    QComboBox* Edfilial;
    QComboBox* cb_Serie;
    QLineEdit* EdECF;
    QLineEdit* Ednota;
    QToolButton *btBusca, *btOK, *btnFinanceiro;
    // Read only: the customer and "Dados da Nota:".
    QLineEdit *DBFILCLI, *DBCODCLI, *DBNOMCLI, *DBULTNOM, *DBAPEVEN, *DBDATHOR, *DBAPEUSU, *DBVLRLIQ, *DBAPEPGT,
        *DBCNT_RO;
    // "Justifique Cancelamento:" (MOTCAN).
    QPlainTextEdit* DBMOTCAN;

    // The four key fields (the branch combo by its code).
    void DefineChave(const QString& filial, const QString& serie, const QString& ecf, const QString& numero);
    // Opens the note of the key fields; `sender` the control that asked ("&Pesquisar" goes
    // straight to the note search, without the missing-field messages).
    void EdnotaExit(QObject* sender = nullptr);
    void btBuscaClick();
    void btOKClick();
    void btnFinanceiroClick();
    void LimpaTela();
    bool NotaPronta() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // What the checks and the cancellation read of the note, taken when "O&K" is pressed
    // (a reset on the way closes the note; the later checks still name it).
    struct TNotaCancelada {
        QString codfil, sequen, numecf, codser, numnot, filcli, codcli, uf, chavea, cgcfil, ipFilial, portaFilial,
            hostMatriz, portaMatriz, flgnfe, modnot, percan, dataMostrada, filialJanela, serieJanela, numeroJanela;
        QDateTime dathor;
        int titulosPagos = 0;
    };
    void MontaTela();
    void CarregaSeries();
    void MostraNota();
    void LimpaCampos();
    void NotaRecusada(const QString& mensagem);
    TNotaCancelada LeNota() const;
    // True when the key fields no longer name the note opened (edited and not left yet).
    bool ChaveAlterada() const;
    // Keeps the justification within MOTCAN's width.
    void LimitaJustificativa();
    // The checks of "O&K", in their fixed order; false when the cancellation must not run.
    bool ConfereCancelamento(const TNotaCancelada& n, TEnumModeloDocumento modelo, bool mensageria);
    bool ConfereJustificativa(TEnumModeloDocumento modelo);
    bool ConfereMiddleware(const TNotaCancelada& n, TEnumModeloDocumento modelo, bool mensageria);
    bool ConferePrazo(const TNotaCancelada& n, TEnumModeloDocumento modelo);
    bool ConfereDatas(const TNotaCancelada& n);
    bool ConfereCaixa(const TNotaCancelada& n);
    void ConfereDiaFechado(const TNotaCancelada& n, bool& prossegue);
    bool Autoriza(const TNotaCancelada& n, int permissao, const QString& tipo, const QString& complemento,
                  const QDateTime& data);
    // The cancellation proper (ZVFCANNTCancela.cpp).
    void CancelaNota(const TNotaCancelada& n, TEnumModeloDocumento modelo, bool mensageria);
    bool CancelaNFe(const TNotaCancelada& n, TEnumModeloDocumento modelo, TCanalCancelamentoNFe canal,
                    TTransacaoEscopo& transacao, bool& estorno, TEnumCodigoRetorno& retorno, QString& protocolo, QDateTime& evento);
    bool ConfirmaEstornoForaPrazo(const TNotaCancelada& n, const QString& mensagem, TEnumModeloDocumento modelo,
                                  TTransacaoEscopo& transacao);
    void GravaCancelamento(const TNotaCancelada& n, TEnumModeloDocumento modelo, TCanalCancelamentoNFe canal,
                           bool estorno, TEnumCodigoRetorno retorno, const QString& protocolo, const QDateTime& evento);
    // The width of MOTCAN, the most the justification takes.
    static constexpr int TamanhoJustificativa = 255;
    TDmCancelaNota* m_dm;
    bool m_mostrado = false;
    bool m_abrindo = false;
};

// The window being shown, if any (freed when closed).
extern TFrmcannot* Frmcannot;
