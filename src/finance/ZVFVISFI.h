#pragma once
// "Lançamentos Financeiros": the entries of one document and its balance per account. Every
// "Financeiro" button reaches it through TfrmVisualisaLctosFinanceiros::MostraLancamentos
// (ZVFVisLctos.h), which the program points here at start-up (InstalaVisualizadorFinanceiro).
//
// MostraLancamentos first brings the document's financial update up to date (unless a
// branch lacks its change-cheque account), then fills the entries and the results and shows
// the window modally; a document without entries only gets a warning.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTextEdit;
class TZGrade;
class TZConnection;
class TdmVisualisaLctosFinanceiros;

class TfrmLctosFinanceiros : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLctosFinanceiros(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    ~TfrmLctosFinanceiros() override;

    // The whole call: update, fill, show modally (exec), close the queries.
    void MostraLancamentos(const QString& origem, const QString& filial, const QString& sequen, const QString& numpar,
                           const QString& subpar);
    // Test seam: instead of exec(), called with the window filled and shown.
    static std::function<void(TfrmLctosFinanceiros&)> AoExibir;

    TdmVisualisaLctosFinanceiros* Dm() const { return m_dm; }
    QLineEdit *edCODCLI, *edNOMCLI, *edULTNOM, *edDOCUME, *edTIPLAN, *edCODINT, *edEST_CONTA, *edEST_CONTRA;
    QLabel *lbLancamento, *lbInconsistente;
    QTabWidget* pcPaginas;
    TZGrade* grdLancamentos;
    TZGrade* grdResultados;
    QTextEdit* mmObservacao;
    QLineEdit *edTotalLancamento, *edTotalContra;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CriaControles();
    QWidget* CriaPaginaLancamentos();
    QWidget* CriaPaginaResultados();
    void AtualizaDocumento(const QString& origem, const QString& filial, const QString& sequen);
    bool PreencheLancamentos(const QString& origem, const QString& filial, const QString& sequen);
    void PreencheResultados(const QString& origem, const QString& filial, const QString& sequen);
    void MostraLinhaAtual();

    TZConnection* m_conexao;
    TdmVisualisaLctosFinanceiros* m_dm;
};

// Points the "Financeiro" buttons of every register at this window (once, at start-up).
void InstalaVisualizadorFinanceiro();
