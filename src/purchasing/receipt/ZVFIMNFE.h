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
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class TZConnection;
class TZGrade;
class TXMLNFe;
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

protected:
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void MontaTela();
    void DefineColunas();
    void DefineEditoresItem();
    void DefineEditoresOrigem();
    std::unique_ptr<TXMLNFe> m_xml;
    QString m_ultimoArquivo; // where the file dialog starts
};
