#pragma once
// TFrmLcto: the MDI window "Lançamentos Avulsos no Estoque" (component name "FrmLcto",
// opened as "frmLcto" by the menu action acLanEst for permission 170 or 181). A stock keeper
// types a batch of entries ('+'), exits ('-') and transfers between sub-stocks ('*'), the
// kind of each row given by its reason, and saves the batch into ZV_LAN in one transaction;
// the database posts the rows into the balances.
//
// The batch is TdmLcto::Lancamento, kept in memory until O&K. A row reacts while it is
// typed: the reference becomes a grade item (grade search, then extra EAN, reference, basic
// reference), the reason gives the sign, the value rules and the unit value (ValoresProduto
// by price type), quantity and values keep each other consistent (ZVULCEST.h), the lot
// number becomes a registered lot. The list editors' choices (reason, reference, sub-stocks,
// users, lot) run the editor reactions; any change of DOCUME, VLRUNT, QTDDIG, VLRDIG and
// NUMLOT runs the field reactions, except while the window writes with the reactions
// suspended.
//
// O&K (F12) and its menu (Salva, Salva e Imprime > Padrão or a LANEST template) run the save:
// the exchange rule 'MOV', the row checks in order (the first failing row and column are
// shown), the user's day window, the movement stamp, the stock sufficiency check with its
// question (and, without permission 412, a supervisor's authorisation), the write pass
// (transfers get their mirrored destination row), both inserts in one transaction, the
// count, the printed list while the print mode is on. A failed save keeps the batch.
// Busca Venda (F4) and Busca Compra (F5) add one row per item of a sales note or purchase;
// the partition button splits the current row into up to ten equal parts.
#include "ZVUValidacaoEstoque.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <QWidget>

class QAction;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QToolButton;
class TRBPopupMenu;
class TZGrade;
class TZQuery;
class TdmLcto;
struct TItemDocumento;
struct TLinhaLancamento;
struct TZAparenciaCelula;

class TFrmLcto : public QWidget {
    Q_OBJECT
public:
    explicit TFrmLcto(QWidget* pai = nullptr, TdmLcto* dm = nullptr);
    ~TFrmLcto() override;

    TdmLcto* Dm() const { return m_dm; }
    TZQuery* Lancamento() const;

    // Top toolbar and the OK button's menu.
    QToolButton *btBuscaVen, *btBuscaCom, *btDesfaz, *btOk;
    QMenu* mnLanEst;
    TRBPopupMenu* pmImprime;
    QAction *Salva, *SalvaImprime, *Padrao;
    // "Dados padrão".
    QGroupBox* gbPadrao;
    QComboBox *cbFilDef, *cbMotDef, *cbMdeDef, *cbMpaDef, *cbResOriDef, *cbResDesDef;
    // The batch and its toolbar.
    TZGrade* Grade;
    QToolButton *btInsereRefVen, *btApagaRefVen, *btParticionar, *tbSaldo;
    // Product panel and entry date.
    QLabel *lbDescricao, *lbEspecificacao, *lbDivisao, *lbSubdivisao, *lbFilial, *lbCodigo;
    QLabel *lbTituloDivisao, *lbTituloSubdivisao;
    QDateTimeEdit* DataLcto;

    bool ModoImpressao() const { return m_imprime; }
    QString DocumentoLembrado() const { return m_documento; }
    // Whether the last save wrote the batch.
    bool UltimaGravacaoConcluida() const { return m_gravou; }

    // Commands.
    void btOkClick();
    void SalvaClick();
    void PadraoClick();
    void mnLanEstRBEventItem(QAction* item);
    void btDesfazClick();
    void btInsereRefVenClick();
    void btApagaRefVenClick();
    void btBuscaVenClick();
    void btBuscaComClick();
    void btParticionarClick();
    void tbSaldoClick();
    void cbMotDefCloseUp();

    // Row operations.
    void MotivoCloseUp();
    void MotivoExit();
    void ReferenciaExit();
    void ReferenciaCustomDlg();
    void LancamentoQTDDIGValidate(const QString& campo);
    void ValidaLote(bool peloBotao);
    void DBNUMLOTCustomDlg();
    void ProtegeDescricao(bool protege);
    void PreparaGrade();
    void GradeCellChanged();
    // The stock sufficiency check of the batch.
    TValidacaoEstoqueRetorno ValidaEstoque();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void MontaTela();
    void FormShow();
    void FormActivate();
    // The entry date goes back to today when the keeper comes back to this window from another
    // window of the MDI area; the window's own boxes and dialogs leave the typed date alone.
    void LigaAtivacaoMdi();
    void SubJanelaAtivada(QMdiSubWindow* sub);
    void PreencheListas();
    void VinculaEventos();
    void ModoSalva();
    void LancamentoNewRecord();
    void LancamentoAfterInsert();
    void LancamentoAfterPost();
    void AtualizaPendencia();
    void GradeFieldChanged(const QString& campo);
    void EditorAlterado(const QString& campo);
    void CarregaMotivo();
    void CarregaValorUnitario();
    void LimpaLote();
    int ContaLotes();
    void MostraFornecedorLote(const QString& nome, const QString& ultimo);
    void AtualizaPainelProduto();
    void ColoreCelula(const QString& campo, TZAparenciaCelula& aparencia);
    // The save: true when the batch was written, or when there was nothing to write.
    bool Grava();
    bool VerificaLinhas();
    bool ConfirmaEstoque();
    void PassoGravacao();
    void Imprime();
    void TrataErroGravacao(TZQuery& q, const class Exception& e);
    void AdicionaItensDocumento(const QVector<TItemDocumento>& itens);
    void AcrescentaLinha();
    TLinhaLancamento LinhaAtual() const;
    void Escreve(const QString& campo, const QVariant& valor);
    void EscreveForcado(const QString& campo, const QVariant& valor);
    bool Editando() const;

    TdmLcto* m_dm;
    bool m_imprime = false;
    bool m_gravou = false;
    bool m_mostrada = false;
    QMdiSubWindow* m_subJanela = nullptr;
    bool m_outraSubJanelaAtiva = false;
    bool m_gravando = false;
    bool m_erroTratado = false;
    int m_suspenso = 0;
    QString m_documento;
    QString m_modelo;
    QString m_sinalLido;
    bool m_motivoLido = false;
    QDateTime m_carimbo;
};
