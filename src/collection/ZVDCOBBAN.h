#pragma once
// TdmCobBan: the data of "Importar Cobrança Bancária" (TfrmCobBan). Reads a bank's CNAB 240
// return file line by line, checks its structure and keeps its file header (ZV_HTB), batches
// (ZV_LTB) and title records (ZV_RTB, segment T completed by its segment U) until the whole
// file was read; then stores them in one transaction. The database processes every stored
// title record (its FLGEST 'P' or 'E', and the title settled for a paid one).
//
// Readings of a field (positions from 1): number (digits, leading blanks allowed; a blank
// field or any other character is an error), text (trimmed), raw (as it stands), date
// (DDMMYYYY; eight zeros leave it empty) and amounts with two implied decimals.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <functional>

class TZConnection;
class TZQuery;

// What one import run keeps between lines.
struct TContadoresRetorno {
    int registros = 0;        // 240-character lines read, trailers included
    bool cabecalhoAberto = false;
    bool loteAberto = false;
    int rejeitados = 0;       // T segments with occurrence reasons
    int registrosLote = 0;    // lines of the open batch, its header included
    int lotes = 0;            // batch headers read
    bool trailerLido = false; // the file trailer was read
};

// The next number of a stored return file (ZV_HTB), right-aligned with blanks to 10, read on
// the given scratch query (closed again).
QString ProximaSequenciaArquivoRetorno(TZQuery* q);

class TdmCobBan : public QObject {
    Q_OBJECT
public:
    explicit TdmCobBan(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmCobBan() override;
    TZConnection* Conexao() const;

    TZQuery* DimVerificacao;

    // The progress of the file, 0 to 100.
    std::function<void(int)> AoProgredir;

    // Reads and stores the file; the outcome is shown (MostraMensagem). True when stored.
    // A path that does not exist does nothing.
    bool Importa(const QString& arquivo);

    // Keeps one line (the rows are stored by Importa at the end); the message of a
    // structural error, empty when the line was accepted. Throws on a field that does not
    // read as a number or a date.
    QString ProcessaLinhaRetorno(const QString& linha, TContadoresRetorno& c);
    // TD_FIL has a branch with this document (both trimmed).
    bool EmpresaCadastrada(const QString& documento);
    // ZV_RTB rows of the file that the database marked with an error (FLGEST 'E').
    int ContaInconsistencias(const QString& filial, const QString& arquivo);
    // The next file number, right-aligned with blanks to 10.
    QString ProximaSequenciaArquivo();

    // The rows read so far (a new run starts empty).
    const QVector<QVariantMap>& Cabecalhos() const { return m_htb; }
    const QVector<QVariantMap>& Lotes() const { return m_ltb; }
    const QVector<QVariantMap>& Registros() const { return m_rtb; }
    void Limpa();

private:
    void LeCabecalhoArquivo(const QString& l, int banco);
    void LeTrailerArquivo(const QString& l, int banco);
    void LeCabecalhoLote(const QString& l, int banco);
    void LeTrailerLote(const QString& l, int banco);
    void LeSegmentoT(const QString& l, int banco, TContadoresRetorno& c);
    void LeSegmentoU(const QString& l, int banco);
    void Grava();
    void Insere(const QString& tabela, const QVariantMap& linha);
    void Progresso(int p) const;

    QVector<QVariantMap> m_htb, m_ltb, m_rtb;
    QString m_sequencia;
    TZConnection* m_conexao = nullptr;
};
