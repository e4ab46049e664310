#pragma once
// TfrmNCM: "NCM - Nomenclatura Comum do Mercosul" (component name "frmNCM"), the one NCM
// window, in two roles:
//
// - the NCM register, an MDI child opened from the menu (Tabelas > NCM): the user picks a
//   heading (the four-character codes), browses its codes in the grid, adds codes, toggles
//   their active flag and edits their external code; "O&k" (F12) checks and writes them;
// - the NCM picker, through LocalizaNCM / LocalizaNCMProtocolo (ZVULocalizaNCM.h): a fresh,
//   hidden, plain window shown modally by those operations; "O&k" (or a double click on the
//   grid) writes what was changed, as the register does, and then takes the choice: in genre
//   mode the genre of the genre list, in complete mode the grid's current row.
//
// Writing (adding and toggling codes, the grid's cells) takes permission 383; without it the
// grid is read-only and the picker still chooses. The data is TdmNCM's (ZVDLCNCM.h), made
// on the central connection when the window is created unless one is given.
//
// The chosen code is kept once for the whole program (NCMEscolhido), cleared as a window is
// shown and set as the grid's current row changes.
#include "ZVULocalizaNCM.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QEventLoop;
class QPushButton;
class QRadioButton;
class TZGrade;
class TdmNCM;

class TfrmNCM : public QWidget {
    Q_OBJECT
public:
    explicit TfrmNCM(QWidget* pai = nullptr, TdmNCM* dm = nullptr);
    ~TfrmNCM() override;

    TdmNCM* Dm() const { return m_dm; }

    QRadioButton* ck_genero;
    QComboBox* db_nivelGen;
    QRadioButton* ck_completo;
    QComboBox* db_nivelComp;
    QCheckBox* CkExibeDesativado;
    QPushButton* btOk;
    TZGrade* gdNCM;
    QPushButton* btnInsereNCM;
    QPushButton* btnAtivaDesativaNCM;

    // The picker (see ZVULocalizaNCM.h): shows this window modally in the mode the code
    // gives; true with the chosen code when it ends with OK; the window is closed after.
    bool LocalizaNCM(const QString& codigo, QWidget* chamador, QString& escolhido);
    bool LocalizaNCMProtocolo(const QString& codigo, QString& nome, QWidget* chamador, QString& escolhido);
    // Whether the caller is the protocol register ("frmCadastroProtocolo").
    static bool ChamadorProtocolo(const QWidget* chamador);

    // Reloads the grid with the codes that begin with the prefix.
    void PesquisaNCM(const QString& prefixo);
    TModoPesquisaNCM Modo() const { return m_modo; }
    void DefineModo(TModoPesquisaNCM modo);
    // True while the window serves as the picker.
    bool Seletor() const { return m_seletor; }
    // The chosen code, kept for the whole program.
    static QString NCMEscolhido();
    QString NomeEscolhido() const { return m_nome; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void MontaTela();
    void ConfiguraGrade();
    void Colore(QWidget* w, const QColor& cor);
    void AbreJanela();
    void PesquisaCabecalho();
    void EscolheGenero();
    void LinhaAtual();
    void Inclui();
    void AtivaDesativa();
    void Ok();
    bool GravaLinhas();
    void ConfereEscolha();
    void ConfirmaEscolha();
    void Termina(bool ok);
    bool ExibeModal();

    TdmNCM* m_dm;
    TModoPesquisaNCM m_modo = TModoPesquisaNCM::Completo;
    QString m_nome;
    QString m_codigoFinal;
    bool m_deProtocolo = false;
    bool m_linhaAtiva = false;
    bool m_seletor = false;
    bool m_aberta = false;
    bool m_ok = false;
    QEventLoop* m_laco = nullptr;
};
