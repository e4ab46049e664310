#pragma once
// "Pesquisa lote": finds lots of products (ZV_LOT, key branch CODFIL + sequence SEQUEN, known
// to users by branch + supplier + grade reference + lot number) and shows the stock of the
// current lot per branch and sub-stock. It follows the search-dialog contract of
// TfrmAchaBase (ZVFAchaBase.h), except for its remembered filters (below).
//
//   LocalizaLote        the lot register: all five parts of an existing lot answer at once;
//                       otherwise the dialog (reset filters) and OK hands back the chosen
//                       lot's branch, supplier, reference and number (not its sequence);
//   ObtemChaveLote      the branch and sequence of a lot given by its natural key, silent;
//   LocalizaLoteItem(Flag)  item windows: the active lots of a number on the balance item of
//                       a grade item; exactly one is taken at once, a given supplier picks its
//                       own among several, otherwise the dialog opens on the item's reference.
//                       False empties every string argument, the item's key included.
// PermiteLotesInativos (set by the caller before an entry) lets the user tick "Trazer lotes
// inativos".
//
// Remembered filters: section "_frmAchaLot" + user nickname, written whole on close with "S"/"N"
// for the ticks, the validity dates, the reference and the order index; read at the start of
// each entry and on every show.
#include "ZVFAchaBase.h"

#include "ZVDLCLOT.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QTabWidget;

class TfrmAchaLot : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaLot(QWidget* pai = nullptr, TdmAchaLot* dm = nullptr);
    ~TfrmAchaLot() override;

    bool LocalizaLote(QString& CODFIL, QString& FILFOR, QString& CODFOR, QString& REFPRO, QString& NUMLOT);
    bool ObtemChaveLote(const QString& CODFIL, const QString& FILFOR, const QString& CODFOR, const QString& REFPRO,
                        const QString& NUMLOT, QString& CODFILLOT, QString& SEQUEN);
    bool LocalizaLoteItemFlag(QString& CODFIL, QString& SEQUEN, QString& FILFOR, QString& CODFOR, QString& NOMCLI,
                              QString& ULTNOM, QString& FILMAT, QString& CODMAT, QString& NUMLOT, QString& CODCOR,
                              QString& CODTAM, QString& FLGPON, bool AbreDialogo);
    bool LocalizaLoteItem(QString& CODFIL, QString& SEQUEN, QString& FILFOR, QString& CODFOR, QString& NOMCLI,
                          QString& ULTNOM, QString& FILMAT, QString& CODMAT, QString& NUMLOT, QString& CODCOR,
                          QString& CODTAM, bool AbreDialogo);

    bool PermiteLotesInativos = false;

    // The chosen lot (empty, PERABA 0, when there is none).
    struct TLoteEscolhido {
        QString codfil, sequen, filfor, codfor, nomfor, ultnom, refpro, numlot, flgpon;
        double peraba = 0;
    };
    const TLoteEscolhido& LoteEscolhido() const { return m_lote; }
    TFiltroLote Filtro() const;
    QString SecaoFiltros() const;

    void btPesquisarClick() override;
    void btOKClick() override;

    TdmAchaLot* dm;
    QTabWidget* pcFiltros;
    QCheckBox *ckCompra, *ckFornecedor, *ckRefPro, *ckLote, *ckValidade;
    QLineEdit *edNroSerie, *edSubserie, *edNroNota;
    QComboBox* cbFilFor;
    QLineEdit *cdCodFor, *edNomFor, *edUltNom;
    QToolButton* btCodFor;
    QLineEdit *cdRefPro, *edDesMat, *edEspMat, *edNomDiv, *edNomSub;
    QToolButton* btRefPro;
    QLineEdit* edNumLot;
    QDateEdit *edInicial, *edFinal;
    QComboBox* dbOrdenar;
    QCheckBox *ck_SomenteSaldoPositivo, *ck_LotesInativos;
    TZGrade* GridSaldo;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override;
    void ConfiguraColunas() override;
    void LinhaAlterada() override;
    void FormShow() override;
    void FormClose() override;

private:
    void MontaTela();
    void AjustaGrupo(QCheckBox* tique, const QList<QWidget*>& controles, bool janela = false);
    void LimpaLote();
    void Reinicia();
    void CarregaFiltros();
    void SalvaFiltros();
    void SaiCodigoFornecedor();
    void BuscaFornecedor(const QString& filial, const QString& codigo);
    void SaiReferencia();
    void BuscaReferencia(const QString& referencia);
    void FechaResultado();
    bool ItemLote(QString& CODFIL, QString& SEQUEN, QString& FILFOR, QString& CODFOR, QString& NOMCLI, QString& ULTNOM,
                  QString& FILMAT, QString& CODMAT, QString& NUMLOT, QString& CODCOR, QString& CODTAM, QString& FLGPON,
                  bool AbreDialogo);
    TLoteEscolhido m_lote;
    bool m_loteEscolhido = false;
    bool m_buscaItem = false;
    bool m_abertoPorItem = false;
    bool m_suspendeSaidas = false;
    TFiltroLote m_filtro;
};

extern TfrmAchaLot* frmAchaLot;
TfrmAchaLot* CriaFrmAchaLot();
