#pragma once
// TfrmMunicipios ("Municípios"): one municipality of ZV_MUN at a time, by its code (typed,
// or chosen in "Localizar Municípios" with the search button or F4): name, UF, CEP range and
// the IBGE municipality chosen from the UF's list. "&Novo" starts a new one, whose code comes
// from SQMUN when it is saved. The save checks the CEPs, asks when the range meets another
// municipality's (No drops the edit) and writes in one transaction. "&Bairros" (F7) opens the
// districts of a saved municipality (TfrmBairro).
//
// Keys: F4 search, F6 delete, F7 districts, F10 new, F12 save, Esc undo (closes when idle);
// Enter moves to the next control.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;
class TdmMunicipios;

class TfrmMunicipios : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMunicipios(QWidget* pai = nullptr, TdmMunicipios* dm = nullptr);
    ~TfrmMunicipios() override;
    TdmMunicipios* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }
    bool Gravado() const { return m_gravado; }

    QLineEdit *dbCodigo, *dbCEPINI, *DBCEPFin, *dbCidade;
    QComboBox *dbUF, *dbEstado, *cb_Ibg;
    QToolButton *btBusca, *btBairros, *btNovo, *btDesfaz, *btExcluir, *btOk;
    QWidget* PanelDados;

    // Handlers, as the buttons and keys run them.
    bool CarregaMunicipio(const QString& codigo);
    void dbCodigoExit();
    void btBuscaClick();
    void dbUFExit();
    void btNovoClick();
    void btDesfazClick();
    void btExcluirClick();
    void btBairrosClick();
    // The save; false when refused, answered No or failed.
    bool btOkClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaBarra();
    QWidget* MontaDados();
    void Conecta();
    void FormShow();
    void VinculaCampos();
    void PreencheIBG();
    void HabilitaEdicao(bool editando, bool exclui);
    void ColoreCampos(bool editando);
    void EntraEmEdicaoCarregado();
    void VoltaAOcioso();
    QString Texto(const char* campo) const;
    // The save's steps.
    bool ConfereCampos();
    bool ConfirmaConflito();

    TdmMunicipios* m_dm;
    bool m_editando = false;
    bool m_novo = false;
    bool m_gravado = false;
};
