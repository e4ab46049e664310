#pragma once
// TfrmImpNFE: the frame that reads an NF-e XML file into the document model and shows on
// three tabs (items, issuer, recipient) what needs the user's attention. It has no window
// of its own: a host window (the purchase register, the own-NF-e import) places it on one
// of its pages and drives it through six operations:
//
//     QString arquivo = frame->SelecionaArquivoXML();        // "" when cancelled
//     switch (frame->CarregaXML(tipo, conferirItens, arquivo)) { // tipo 0 own NF-e, 1 purchase
//     case 2: usa(frame->ObtemXMLNFe()); break;               // taken at once
//     case 0: mostra o frame; OK: if (frame->ValidaXML()) { frame->ConfirmaImportacao(); usa(...); }
//     case 1: frame->LiberaXML();                            // nothing usable; messages shown
//     }
//     ...
//     frame->LiberaXML();                                    // releases the document
//
// CarregaXML shows every failure once through MostraMensagem (an EXMLError in an error box
// titled "Erro", a TZelvarException in an information box titled "Aviso: Importar NFe",
// anything else in a warning box "Aviso") and returns 1. Nothing reaches the database
// before ConfirmaImportacao. The frame owns the loaded document until LiberaXML or the
// next load (a host takes it through ObtemXMLNFe and releases it with LiberaXML; a frame
// destroyed with a document still loaded frees it, so nothing is left behind).
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class Currency;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class TZConnection;
class TZGrade;
class TZQuery;
class TParceiro;
class TProdutoServico;
class TXMLItemNFe;
class TXMLNFe;
struct TZAparenciaCelula;
class TdmImpNFE;

class TfrmImpNFE : public QWidget {
    Q_OBJECT
public:
    // Without a connection the session's default connection is used.
    explicit TfrmImpNFE(QWidget* parent = nullptr, TZConnection* conexao = nullptr);
    ~TfrmImpNFE() override;

    // The file dialog; the chosen file, empty when cancelled.
    QString SelecionaArquivoXML();
    // Loads, reads and checks a file: 0 the user checks the frame, 1 nothing usable was
    // loaded, 2 the document passed every check and is taken at once.
    int CarregaXML(int tipoImportacao, bool conferirItens, const QString& arquivo);
    // Checks the loaded document again; true when nothing is left to fix. Raises
    // EXMLError when no document is loaded.
    bool ValidaXML();
    // Stores the confirmed data and empties the tables; the document stays loaded.
    void ConfirmaImportacao();
    // The loaded document (owned by the frame), or null.
    TXMLNFe* ObtemXMLNFe() const { return m_xml.get(); }
    // Empties the tables and releases the document.
    void LiberaXML();

    // The frame's own button handlers (a host rebinds both).
    void bt_CancelarClick();
    void bt_OkClick();

    // Seam for tests and runs without a person: answers the file dialog (the chosen file,
    // empty for a cancel). Unset, the dialog is shown.
    static void DefineRespostaArquivo(std::function<QString()> resposta);

    TdmImpNFE* dmImpNFE;
    QLabel* pnTitulo;
    QTabWidget* pcConferencia;
    QWidget* tsItens;
    QWidget* tsEmitente;
    QWidget* tsDestinatario;
    TZGrade* grItens;
    TZGrade* grEmitente;
    TZGrade* grDestinatario;
    QComboBox* cbOrigemEmitente;  // goods-origin lists of the item grid's origin columns
    QComboBox* cbOrigemCadastro;
    QPushButton* bt_Cancelar;
    QPushButton* bt_Ok;

    bool Carregando = false;            // from the start of CarregaXML until it decides
    bool ConferirItens = false;         // the caller asked to check every item
    bool LucroPresumido = false;        // the current branch's TIPLUC is "P"
    bool PermiteAlterarImpostos = false; // permission 397
    int TipoImportacao = 0;
    QString FilialAutorizador;
    QString CodigoAutorizador;

    // Steps of the load, named as the hosts and the checks know them.
    void AbreXML(int tipoImportacao, const QString& arquivo);
    void AbreDadosConferencia();
    void LimpaDadosConferencia();
    void ExibeColunasImpostos(bool compra);
    void ExibeColunasOrigem(bool compra);
    void ExibeColunasCustoReposicao(bool compra);
    // Every item column writable (before the frame writes values itself), and back to
    // what the user may change: REFPRO always; the company's rates, kinds, origin and
    // ST flag only with permission 397 (the ST margin only in purchase imports).
    void LiberaCamposItem();
    void ConfiguraCamposEditaveis();

    // The item grid's cell editors: the reference's search button and the reasons' text window.
    void DB_PROREFPROCustomDlg();
    void MostraMotivo();

    // The checks of the loaded document (see ValidaXML): the item conference, in the
    // first-load mode while Carregando, else the re-validation of the rows as left.
    bool ValidaItensXML();
    // A party registered in a role: 0 the current branch, 1 a supplier, 2 any partner.
    bool VerificaCadastroDocumento(int tipoParte, const QString& documento);

    // Matching an item to a grade item or a service.
    bool LocalizaProduto(const QString& codigo, TProdutoServico* produto, const TParceiro* parceiro, bool servico);
    bool LocalizaProdutoFornecedor(const QString& codigo, TProdutoServico* produto, const TParceiro& fornecedor,
                                   bool servico);
    bool InformaReferencia(const QString& referencia);
    void DB_PROREFPROExit();
    // The reasons of the current item row, one per line.
    void AdicionaMotivo(const QString& texto);
    void RemoveMotivo(const QString& texto);
    void LimpaMotivo();

    // The company's view of the item taxes beside the supplier's.
    void CarregaImpostosFornecedor(TXMLItemNFe& item);
    Currency ObtemMVA(const TProdutoServico& produto, const QString& ufOrigem, Currency aliquotaICMS);
    void RecalculaImpostos();
    void ComparaImpostos(bool todas);
    void LimpaImpostosCadastrados(bool todas, bool somenteValores);
    void GravaImpostosFornecedor();
    void gr_ItemFieldChanged(const QString& campo);
    void gr_ItemCalcCellColors(const QString& campo, TZAparenciaCelula& aparencia);
    void FormataCamposItem();

    // The replacement cost of an item against the price table.
    void CarregaCustoReposicao(TXMLItemNFe& item);
    void CalculaCustoReposicao(TXMLItemNFe& item);
    bool CustoReposicaoNaTolerancia(const TXMLItemNFe& item) const;
    void ExibeCustoReposicao(const TXMLItemNFe& item);
    void LimpaCustoReposicao(TXMLItemNFe& item);
    void ZeraCustoReposicao();
    // The question of the differences beyond tolerance (permission 381); true to go on.
    bool ConfirmaCustoReposicao();

protected:
    void keyPressEvent(QKeyEvent* ev) override;

private:
    class Escrita;
    friend class Escrita;
    int m_escrevendo = 0; // the frame is writing its own rows
    void Grava(const QString& campo, const QVariant& valor);
    void GravaValor(const QString& campo, Currency valor);
    TXMLItemNFe* ItemNaPosicao(int posicao) const;
    QString UFEmitente() const;
    bool LocalizaLinhaItem(int numeroItem);
    void RegistraParte(TZQuery* q, const TParceiro& parte, const QString& motivo);
    bool ConfereItens();
    bool RevalidaItens();
    bool LocalizaItem(TXMLItemNFe& item, bool servico);
    void DesfazCorrespondencia();
    void LimpaImpostosLinha(bool somenteValores);
    void ComparaLinha();
    void BuscaGrade(QString& chave, bool servico);
    void MontaTela();
    void DefineColunas();
    void DefineEditoresItem();
    void DefineEditoresOrigem();
    std::unique_ptr<TXMLNFe> m_xml;
    QString m_ultimoArquivo; // where the file dialog starts
};
