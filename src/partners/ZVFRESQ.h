#pragma once
// TfrmRespQuest "Questionário": asks a customer, one page per question, the questions of the
// valid questionnaires that apply to the point of contact and are due now, and writes the
// interview's answers to ZV_RES. The partner register opens it after a save, for the
// customer-register point of contact:
//
//     ResponderQuestionario("001", "48", "F", "F", "F", "F", "T", "F", "F");
//
// Each page is built when shown: the question (MSGPER, rich text), the operator's comment
// (OBSPER, shown for customer service, marketing and workflow tasks), and one radio button
// (single choice) or check box (MULESC 'T') per option, named rb_/ck_ + FILPER + "_" +
// trimmed CODPER + "_" + CODOPC, with a hidden comment edit ed_... when the option takes a
// comment (COMENT other than 1) and, while a comment is required (COMENT 2) and its edit
// shown, the marker sb_.... The answers of a page are recorded when the page is left and
// restored when it is shown again; "&Limpar" shows the page again without recording. "O&K"
// (F12) checks the required comments and writes every answer in one transaction; "&Sair"
// (Esc) and closing ask whether to write first.
#include <QDialog>
#include <QVector>
#include <functional>

#include "ZVDRESQ.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TZRichEdit;

// The four parts of a page's question key (questionnaire and question).
struct TChavePergunta {
    QString filque, codque, filper, codper;
};

class TfrmRespQuest : public QDialog {
    Q_OBJECT
public:
    TfrmRespQuest(const TEntrevistaQuestionario& entrevista, QWidget* pai = nullptr, TdmRespQuest* dm = nullptr);
    ~TfrmRespQuest() override;

    TdmRespQuest* Dm() const { return m_dm; }

    QScrollArea* ScrollBoxPergunta;
    QWidget* Conteudo; // the scroll box's page: the question texts and the option controls
    TZRichEdit *wwdbreMSGPER, *wwdbreOBSPER;
    QLabel* paOBS;
    QLabel* paNrPergunta;
    QSpinBox* SpinEdit;
    QToolButton *sbPrimeiro, *sbAnterior, *sbProximo, *sbUltimo, *sbGrava, *sbSair, *sbLimpaResposta;

    // Checks the customer, builds the pages and shows the first one; false when there is
    // nothing to ask ("Cliente não encontrado" for an unknown customer).
    bool CarregaPerguntas();
    void MostraPergunta(int pagina, bool registra);
    void GuardaRespostasPagina(bool registra);
    // True when written; false (nothing written) when a required comment is missing.
    bool GravaRespostas();
    void sbGravaClick();
    void sbLimpaRespostaClick();
    int PaginaAtual() const { return m_pagina; }
    const QVector<TChavePergunta>& Paginas() const { return m_paginas; }
    bool Gravado() const { return m_gravado; }

    // Seam for tests: runs once the window is shown (answer, then close it).
    static std::function<void(TfrmRespQuest&)> AoMostrar;

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostraComentarioOperador();
    void MontaOpcoes();
    void RestauraRespostas();
    void RegistraResposta(QAbstractButton* opcao);
    void OpcaoAlterada(QAbstractButton* opcao, bool marcada);
    void MostraComentario(QAbstractButton* opcao, bool mostra);
    void AtualizaNavegacao();
    void VaiPara(int pagina);
    bool PodeFechar();
    QString Sufixo(const QString& codopc) const;

    TdmRespQuest* m_dm;
    TEntrevistaQuestionario m_entrevista;
    QVector<TChavePergunta> m_paginas;
    int m_pagina = 0;
    bool m_gravado = true;
    bool m_fechando = false;
};

// Stores the interview (customer branch zero-padded to 3 and code blank-padded to 6, the
// flags trimmed, the server's date and time), creates the window and, when it has something
// to ask, shows it modally. Failures reach the caller.
void ResponderQuestionario(const QString& filcli, const QString& codcli, const QString& marketing, const QString& segundo,
                           const QString& preco, const QString& venda, const QString& cadastro, const QString& sac,
                           const QString& workflow);
// The partner register asks the questionnaire of the customer register after each save.
void LigaQuestionarioCadastroParceiro();
