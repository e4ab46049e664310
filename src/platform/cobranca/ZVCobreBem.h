#pragma once
// The bank-collection component the collection windows drive: configured for one beneficiary
// account (bank, agency, account, agreement, our-number range, file names, slip layout), fed
// one collection document per title, then asked to write the remittance file, print the slips
// or read a bank's return file into occurrences.
//
// TCobreBemConta is the interface (the members the windows set and call, by the names the
// collection code uses); TCobreBemZelvar, made by CriaCobreBem(), is our implementation:
//   - per-bank masks and portfolio for the banks 001, 027, 033, 041, 085, 087, 104, 237, 341,
//     356, 399, 409, 422 and 748 (DadosBancoCobreBem), set by ConfiguraBanco;
//   - remittance and return in the layout "FEBRABAN240" (CNAB 240: file and batch headers,
//     segments P, Q and R per document, trailers; segments T and U read back); any other layout
//     name raises an error naming it;
//   - slips rendered by the report layer, one A4 page per document, with the bar code
//     (Interleaved 2 of 5) and typeable line of CodigoBarrasBoleto / LinhaDigitavelBoleto.
// Every failing call throws ECobreBem with a Portuguese message. Tests replace the factory
// (DefineFabricaCobreBem) with a scripted fake of the same interface.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class ECobreBem : public std::runtime_error {
public:
    explicit ECobreBem(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& Mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// A custom name/value entry of a document (MeusDados).
struct TCobreBemDado {
    QString Nome;
    QString Valor;
};

struct TCobreBemPadroesDocumento {
    QString Demonstrativo;
    QString InstrucoesCaixa;
};

struct TCobreBemControleDocumento {
    int GravaRemessa = 0;
};

// One collection document (a title). Dates are display texts (DD/MM/YYYY) and amounts texts
// or numbers as the caller gives them; the component reads them with ',' or '.' as decimals.
struct TCobreBemDocumento {
    QString NumeroDocumento, NumeroControle;
    bool NaoGerarMensagemProtesto = false;
    QString NomeSacado, CPFSacado, CNPJSacado, EnderecoSacado, BairroSacado, CidadeSacado, EstadoSacado, CepSacado;
    QString DataDocumento, DataVencimento, DataProcessamento;
    QString ValorDocumento, ValorJurosDiaAtraso, PercentualMultaAtraso, ValorMultaAtraso, PercentualDesconto,
        ValorOutrosAcrescimos;
    TCobreBemPadroesDocumento PadroesBoleto;
    bool BancoGeraNossoNumero = false;
    bool CalculaDacNossoNumero = false;
    QString NossoNumero;
    QString AcaoCobrancaRemessa, InstrucaoCobranca1, InstrucaoCobranca3;
    QString SacadorAvalista, TipoDocumentoCobranca, Aceite, DiasProtesto;
    bool BancoEmiteBoleto = true;
    TCobreBemControleDocumento ControleProcessamentoDocumento;
    QList<TCobreBemDado> MeusDados;

    // A new custom entry (MeusDados.Add).
    TCobreBemDado& AdicionaDado(const QString& nome, const QString& valor);
    // The value of a custom entry; empty when there is none.
    QString Dado(const QString& nome) const;
};

struct TCobreBemArquivoRemessa {
    QString Layout, Diretorio, Arquivo;
    int Sequencia = 0;
    bool NaoGerarRegistroDetalhe2 = false;
    bool NaoGerarRegistroDetalhe3 = false;
};

struct TCobreBemArquivoRetorno {
    QString Layout, Diretorio, Arquivo;
};

struct TCobreBemPadroesBoletoImpresso {
    QString CaminhoImagensCodigoBarras, ArquivoLogotipo, HTMLReciboPersonalizado, LayoutBoleto;
    // Where ImprimeBoletos writes the slips: a PDF file; empty sends them to the printer.
    QString ArquivoSaida;
};

struct TCobreBemPadroesBoleto {
    QString IdentificacaoCedente, Demonstrativo, InstrucoesCaixa;
    TCobreBemPadroesBoletoImpresso PadroesBoletoImpresso;
};

struct TCobreBemMotivo {
    QString Codigo, Descricao;
};

// One record of a return file.
struct TCobreBemOcorrencia {
    QString Carteira, NossoNumero, NumeroControle, NumeroDocumento, CodigoOcorrencia;
    bool Pagamento = false;
    QString DataCredito, DataOcorrencia, DataVencimento;
    double ValorDocumento = 0, ValorOutrosAcrescimos = 0, ValorJurosPago = 0, ValorMultaPaga = 0, ValorCredito = 0,
           ValorPago = 0, ValorTaxaCobranca = 0, ValorDesconto = 0, ValorAbatimento = 0, ValorIOF = 0;
    QList<TCobreBemMotivo> MotivosOcorrencia;
};

class TCobreBemConta {
public:
    virtual ~TCobreBemConta() = default;

    // The account's bank (three digits) and the portfolio code of the agreement; gives the
    // bank's masks, NomeBanco, CodigoCarteira and NomeCarteira (the bank's own code of the
    // portfolio, e.g. bank 001's "18" is "18-7") and the default layouts. An unknown bank raises.
    virtual void ConfiguraBanco(const QString& banco, const QString& carteira);
    const QString& Banco() const { return m_banco; }

    QString CodigoAgencia, NumeroContaCorrente, CodigoCedente;
    QString MascaraCodigoAgencia, MascaraContaCorrente, MascaraCodigoCedente, MascaraNossoNumero;
    QString OutroDadoConfiguracao1, OutroDadoConfiguracao2;
    QString InicioNossoNumero, FimNossoNumero, ProximoNossoNumero;
    QString CodigoCarteira, NomeCarteira;
    QString LocalPagamento;
    // The account's codes as the bank keeps them (agency, account, agreement and portfolio,
    // without masks or check digits): the slips' bar code is made from them, as the database's
    // slip routines make it from the title. Empty members fall back to the formatted codes.
    struct {
        QString Agencia, Conta, Convenio, Carteira;
    } CodigosBoleto;
    TCobreBemArquivoRemessa ArquivoRemessa;
    TCobreBemArquivoRetorno ArquivoRetorno;
    TCobreBemPadroesBoleto PadroesBoleto;
    QList<TCobreBemDocumento> DocumentosCobranca;
    QList<TCobreBemOcorrencia> OcorrenciasCobranca;
    // The beneficiary (set up from the agreement, or named by the last return read) and the bank.
    QString NomeCedente, CnpjCpfCedente, NomeBanco;

    // The slip layout of a number (1 to 3); an unknown number raises.
    virtual QString LayoutsBoleto(int numero) const;
    // ArquivoRemessa.Sequencia set by the program (the member a component may refuse).
    virtual void DefineSequenciaRemessa(int sequencia) { ArquivoRemessa.Sequencia = sequencia; }
    // DocumentosCobranca.Clear.
    virtual void LimpaDocumentos() { DocumentosCobranca.clear(); }
    // The component's own account set-up dialog; ours has none (the account is set up from
    // the agreement), so it does nothing.
    virtual void ConfiguraContaCorrente() {}
    // A new document appended to DocumentosCobranca.
    TCobreBemDocumento& AdicionaDocumento();
    // Writes the documents into ArquivoRemessa's folder and file in its layout.
    virtual void GravaArquivoRemessa() = 0;
    // Renders the documents' slips (PadroesBoleto.PadroesBoletoImpresso.ArquivoSaida).
    virtual void ImprimeBoletos() = 0;
    // Reads ArquivoRetorno's folder and file into OcorrenciasCobranca.
    virtual void CarregaArquivosRetorno() = 0;

protected:
    QString m_banco;
};

// What the component knows of a bank.
struct TCobreBemDadosBanco {
    const char* codigo;
    const char* nome;
    const char* mascaraAgencia;
    const char* mascaraConta;
    const char* mascaraCedente;
    const char* mascaraNossoNumero;
};
// The bank's data; null for a bank the component does not serve.
const TCobreBemDadosBanco* DadosBancoCobreBem(const QString& banco);
QStringList BancosCobreBem();

// The bar code (44 digits) and the typeable line of a slip, as the database's slip routines
// compute them: the bank's free field (237, 341, 104 and 399 their own; others agency(4),
// account(8), our-number(13)), the due factor (days since 07/10/1997, restarting at 1000 after
// 9999) and the value in cents.
QString CampoLivreBoleto(const QString& banco, const QString& agencia, const QString& conta, const QString& carteira,
                         const QString& nossoNumero, const QString& convenio, const QDate& vencimento);
QString CodigoBarrasBoleto(const QString& banco, const QDate& vencimento, qint64 centavos, const QString& campoLivre);
QString LinhaDigitavelBoleto(const QString& codigoBarras);

class TCobreBemZelvar : public TCobreBemConta {
public:
    void GravaArquivoRemessa() override;
    void ImprimeBoletos() override;
    void CarregaArquivosRetorno() override;
    // The slips of the documents as one text per page item (for previews and tests).
    QStringList TextoBoleto(int documento) const;
};

// A scripted component for window tests: ours, except that every member named in Falhas
// ("ConfiguraBanco", "LayoutsBoleto", "DefineSequenciaRemessa", "LimpaDocumentos",
// "ConfiguraContaCorrente", "GravaArquivoRemessa", "ImprimeBoletos", "CarregaArquivosRetorno")
// raises ECobreBem("Falha simulada em <member>."); Chamadas lists the members called, in order.
class TCobreBemRoteiro : public TCobreBemZelvar {
public:
    QStringList Falhas;
    mutable QStringList Chamadas;

    void ConfiguraBanco(const QString& banco, const QString& carteira) override;
    QString LayoutsBoleto(int numero) const override;
    void DefineSequenciaRemessa(int sequencia) override;
    void LimpaDocumentos() override;
    void ConfiguraContaCorrente() override;
    void GravaArquivoRemessa() override;
    void ImprimeBoletos() override;
    void CarregaArquivosRetorno() override;

private:
    void Chamada(const char* membro) const;
};

// The factory the windows create their component with (our implementation unless replaced).
using TFabricaCobreBem = std::function<std::unique_ptr<TCobreBemConta>()>;
std::unique_ptr<TCobreBemConta> CriaCobreBem();
void DefineFabricaCobreBem(TFabricaCobreBem fabrica);
