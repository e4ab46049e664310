#pragma once
// The program's side of the bank-collection component (TCobreBemConta, src/platform/cobranca):
// the formatting rules the account set-up follows.
//
// AplicaMascara: a bank's mask ("0000-0", "0000.00") filled with a number and its check
// digits: an empty mask gives an empty text; otherwise the number without leading zeros
// (a 64-bit integer: anything else raises EConvertError), the trimmed check digits appended,
// the whole left-filled with '0' to the mask's length, and the mask walked from its last
// character: '-' and '.' stay, any other character takes the next digit from the right. A
// number longer than the mask keeps its rightmost digits.
// CompletaNossoNumero: the value left-filled with the fill character to the length of the
// bank's our-number mask; a value already as long stays as it is.
#include <QString>

QString AplicaMascara(const QString& mascara, const QString& numero, const QString& digitos);
QString CompletaNossoNumero(const QString& valor, QChar preenchimento, const QString& mascaraNossoNumero);

// ------------------------------------------------------------------ set-up and documents
//
// The component's account set-up and documents as plain steps over the rows the window reads:
// `cedente` is the agreement row (the view TV_IXT_CB01 with the portfolio's LOCPAG and GERSGR:
// CODBCO, NUMAGE, DIGAGE, CTACRR, DIGCRR, CONVENIO, PRXTIT, SEQREM, LOGOBOLETO, LAYPAD, RECSAC,
// APECRB, CARBCO, FILENDERE, FILNUMERO, FILBAIRRO, FILNOMCID, FILUFLOJA, FILCODCEP, RAZSOC,
// CGCFIL, LOCPAG, GERSGR), `portador` the holder row (CODBCO, APECRB, ENVNOS, NUMAGE_NOSNUM) and `titulo` one
// row of the title list (the columns of TV_IXT_CB02 with RAZSOC and CGCFIL_SEM_MASK).
class TCobreBemConta;
struct TCobreBemDocumento;
#include <QVariantMap>

// The set-up after the agreement row was read: the bank's own configuration (bank and
// portfolio), the beneficiary's name and CNPJ (the branch's RAZSOC and CGCFIL), the raw agency,
// account, agreement and portfolio the slips' bar code is made from, layouts, agency, account and agreement formatted with the bank's masks, the
// bank's configuration values, the our-number range, the remittance folder and file (the fine
// file of bank 001 is "Multa_" + the name), the slip images and layout. False when the holder
// needs a full file name and the path names a folder (the warning was shown); the set-up
// ends there.
bool PreparaContaCobreBem(TCobreBemConta& c, const QVariantMap& cedente, const QVariantMap& portador,
                          const QString& caminhoRemessa, bool arquivoMulta);
// The remittance file's sequence (SEQREM + 1; when the component refuses it, the error box
// "Erro ao gerar sequenciador do arquivo de remessa." with the error's text, and the error goes
// on to the caller) and bank 341's portfolio 109 switches.
void DefineSequenciaRemessaCobreBem(TCobreBemConta& c, const QVariantMap& cedente);
// A new document of the component for one listed title, every per-bank rule applied (the
// our-number kept on the title is the caller's: the document's NossoNumero).
TCobreBemDocumento& AdicionaDocumentoCobreBem(TCobreBemConta& c, const QVariantMap& titulo, const QVariantMap& cedente,
                                              const QVariantMap& portador, bool arquivoMulta);

class TZConnection;
class TZQuery;
// The agreement row of a holder (qrCedente): every column of TV_IXT_CB01 for the holder's
// bank, agency, account and portfolio (ordered by branch and bank; the caller takes the
// first) with the portfolio's LOCPAG and GERSGR; without the database feature "LOCPAG" the
// query gives an empty LOCPAG, without "GERSGR" a 'T'. Opens `q`; false when it is empty.
bool AbreCedenteCobreBem(TZQuery* q, const QVariantMap& portador);
// The current row of a dataset as column name -> value.
QVariantMap LinhaCobreBem(TZQuery* q);
// With the feature "NOSSO_NUM" and a title not cancelled (FLGTIT other than 'C'): the
// document's our-number kept on the title (ZV_TIT.NOSNUM2), inside the caller's transaction
// when one is open (no commit of its own). True when the title was updated.
bool GuardaNossoNumeroCobreBem(TZConnection* conexao, const QVariantMap& titulo, const QString& nossoNumero);

// ------------------------------------------------------------------ the window's rules
//
// A node of the remittance-code tree: the bank's movement code (OCOBCO, 2 digits, the first
// key), the program's code (CODREM, 2 digits, the second key) and its check box.
struct TNoRemessaCobreBem {
    QString chave1, chave2, descricao;
    bool marcado = true;
};
// "CODREM IN ('01','02')" from the checked nodes' first keys; empty when there are no nodes
// or the code group is hidden.
QString FiltroCodigosRemessa(const QList<TNoRemessaCobreBem>& nos, bool grupoVisivel);
// Santander's rule over every node (shown or not): entries (program code "01") go to the
// bank in a file of their own.
struct TRegraSantander {
    bool recusa = false;      // checked entries and checked other codes together
    QString chaveEntrada;     // the first key of the last checked entry node
    bool soEntradas = false;  // only entry nodes checked
    bool soOutros = false;    // only other codes checked
};
TRegraSantander RegraSantander(const QList<TNoRemessaCobreBem>& nos);
// Characters de..ate (1-based, inclusive) of every line of the file that begins with
// `inicio` replaced by `preenchimento`; a line shorter than `ate` stays as it is (never padded:
// CNAB 240 lines of bank 2xx begin with "2" too). The file is written back whole (a temporary file put in place), so a failure leaves it
// as it was: the failure's text is shown as a warning titled "Erro" and false is returned.
bool AjustaArquivoRemessa(const QString& arquivo, QChar inicio, int de, int ate, QChar preenchimento);

// ------------------------------------------------------------------ the data module
#include <QObject>
#include <functional>
#include <memory>

class TCobreBemConta;
struct TCobreBemOcorrencia;

// TdmCobreBem ("dmCobreBem"): the data of "Cobrança Bancária" (TfrmCobreBem). Holds the
// window's bank-collection component (one per window: created on show, released on destroy
// and after a failed remittance, after which every component operation fails until the
// window is opened again), the holders, the chosen holder's agreement row, the title list of
// the pending instructions of its account and the return list read through the component.
//
// The title list is filtered in memory by three conditions that combine: the checked
// remittance codes of the tree (none checked: an empty list), the fine of bank 001's main or
// fine file, and "not cancelled" while the slips are built.
class TdmCobreBem : public QObject {
    Q_OBJECT
public:
    explicit TdmCobreBem(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmCobreBem() override;
    TZConnection* Conexao() const;

    TZQuery *qrPortador, *qrCedente, *qrTitulos, *qrGeral, *qrRetorno, *qr_DRET;

    // What the window gives: its mode (ModoCobreBem), the branch text, the holder's row of
    // qrPortador (0-based; -1 none chosen) and the remittance path typed.
    int Modo = 3;
    QString Filial;
    int Portador = -1;
    QString CaminhoRemessa;
    // Bank 001: main titles present, fine titles present (MontaDocumentosCobranca).
    bool TitulosPrincipais = false, TitulosMulta = false;
    // Clears the window (an agreement that does not exist).
    std::function<void()> AoLimparTela;

    // The component.
    void CriaComponente();
    void LiberaComponente();
    bool ComponenteCriado() const { return static_cast<bool>(m_componente); }
    // The component; raises ECobreBem when it was released.
    TCobreBemConta& Componente() const;

    void AbrePortadores();
    // The chosen holder's row (empty when none).
    QVariantMap PortadorEscolhido();
    QString BancoPortador();
    QVariantMap Cedente();

    enum class TPreparo { Preparado, Aviso, SemConvenio };
    TPreparo PreparaComponente(bool arquivoMulta);
    void DefineSequenciaRemessa();
    void MontaDocumentosCobranca(bool arquivoMulta, bool remessa);

    // The title list of the holder's account and the chosen branch.
    void PesquisaTitulos();
    // The movement codes the bank has configured, in the bank's order, all checked.
    QList<TNoRemessaCobreBem> CodigosRemessa(const QString& banco);
    // The list's code filter: the accepted first keys; `ativo` false shows every code.
    void DefineFiltroCodigos(bool ativo, const QStringList& codigos);
    // The first row with a Brazilian payer without document becomes the current row: false.
    bool DocumentosValidos();

    // The remittance (steps after the refusals): a transaction; false after a failure, which
    // was shown and released the component.
    bool GravaRemessa(const QString& filtroCodigos);
    // The slips of the listed titles not cancelled.
    void GeraBoletos();

    // The return (read through the component) and its application.
    QString ProximaSequenciaArquivoCobreBem();
    QString NossoNumeroTitulo(const QString& nossoNumero);
    void LeRetorno(const QString& caminho);
    // Stores the return list (header, batch and records under one file number, new rejection
    // reasons into TD_REJ) in one transaction. Refused (nothing done), applied or failed (shown,
    // rolled back); applied and failed close the list.
    enum class TAplicacao { Recusada, Aplicada, Falhou };
    TAplicacao AplicaRetorno();
    void FechaRetorno();
    // Closes every dataset the window shows (LimpaTela).
    void FechaTudo();

private:
    void AbreRetornoVazio();
    void AdicionaOcorrencia(const TCobreBemOcorrencia& o, int indice, const QString& arquivo, const QVariantMap& portador);
    void RefazFiltro();
    void MarcaInstrucoesEnviadas(const QString& filtroCodigos);
    void IncluiMotivosRejeicao();
    void GravaLinhasRetorno(const QString& arquivo);

    TZConnection* m_conexao = nullptr;
    std::unique_ptr<TCobreBemConta> m_componente;
    bool m_filtroCodigos = false;
    QStringList m_codigos;
    int m_filtroMulta = 0;  // 0 none, 1 MULTA = 0, 2 MULTA > 0
    bool m_semCancelados = false;
};

TdmCobreBem* CriaDmCobreBem();
