#pragma once
// The Sintegra file writer: the magnetic file of fiscal operations (Convênio ICMS 57/95) of
// one branch and period. Fixed-width records of 126 characters, the record type first, each
// line ended by CR LF, in Latin-1.
//
// The writer composes records 10 and 11 (header), 60 (the fiscal printers' days, items and
// summaries) and 90 (trailer) itself; the lines of records 50 to 75 come finished from the
// database's TV_FIS_ views (column LINHA), read from the session's work tables (TW_*_FIS)
// that each file fills inside a transaction rolled back at its end.
//
// A branch in Santa Catarina gets its main file plus one file per other state it traded
// with in the period (purchase counterparts and delivery states), named after the main file
// with "_" and the state before the extension: /fis/SINT.TXT -> /fis/SINT_PR.TXT.
//
//     TOpcoesSintegra o; o.filial = "001"; o.inicio = ...; o.arquivo = "/fis/SINT.TXT"; ...
//     TSintegra s(o);          // connects on its own (throws when it cannot)
//     s.AoProgredir = [&](int pos, int max) { barra->setMaximum(max); barra->setValue(pos); };
//     s.Gera();                // shows its own messages; true when every file was written
//
// Per file: the work tables are emptied (committed); missing average costs are recalculated
// when the inventory is asked for (one commit per product); the sales' type codes are stored
// (committed); then, in a second transaction, the work tables are filled, the sections are
// written in the layout's order and counted per record type, record 90 closes the file and
// the transaction is rolled back (Finaliza, also after a failure).
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TdmSintegra;
class QTextStream;
class QFile;

struct TOpcoesSintegra {
    QString filial;               // CODFIL of the branch
    QString usuario, senha;       // the session's database user and password
    QString tipoBanco = QStringLiteral("PG");  // "ORA" or "PG"
    QString banco, servidor;      // database (or SID) and server (host or host:port)
    QDate inicio, fim;            // the period, both days included
    QString arquivo;              // the path as typed
    bool inventario = false, vendas = false, fretes = false, compras = false;
    bool reg54 = false, reg60I = false, reg60D = false, reg60R = false, reg61R = false;
    bool divideEstados = true;    // per-state files for a branch in SC
    int tipoInventario = 0;       // 0 with recoverable taxes ("Sim"), 1 without ("Não")
    QChar finalidade = QLatin1Char('1');  // file-purpose code of record 10
};

// ---------------------------------------------------------------- rules without a database

// The file of a state: the path's folder, the file name without its extension, "_", the
// state and the path's extension. The main file ("%%") is the path itself, trimmed.
QString NomeArquivoSintegra(const QString& caminho, const QString& estado);

// Record type of a line (its first two characters as a number), or -1 when they are none.
int TipoRegistroSintegra(const QString& linha);

// The trailer lines (record 90): prefix = "90" + CNPJ (digits, zero-padded to 14) + state
// registration (blank-padded to 14); line A holds the pairs of 50, 51, 54, 60 (main file
// only), 61, 74, 75, 88, line B of 53, 55, 70, 71 (a pair is the type and its count
// zero-padded to 8, only for counts above zero); pair 99 carries the total of every counter
// plus the trailer lines. One line ends in "1", two lines in "2"; none when no pair exists.
QStringList MontaRegistro90(const QMap<int, int>& contadores, const QString& cnpj, const QString& inscricao,
                            bool arquivoPrincipal);

class TSintegra {
public:
    // Connects the writer's own connection; a failure reaches the caller.
    explicit TSintegra(const TOpcoesSintegra& opcoes);
    ~TSintegra();
    TSintegra(const TSintegra&) = delete;
    TSintegra& operator=(const TSintegra&) = delete;

    // Makes the file or files; true when every file was written (the success message is
    // shown then). A failed file is reported and the run goes on with the next one. An
    // error of the sale types or of the clearing of the work tables ends the run and
    // reaches the caller.
    bool Gera();

    // Progress (position, maximum): 20 steps per file.
    std::function<void(int, int)> AoProgredir;

    // The files of the run (after Gera) and the counters of the last file written.
    QStringList ArquivosGerados() const { return m_gerados; }
    const QMap<int, int>& Contadores() const { return m_contadores; }
    TdmSintegra* Dados() const { return m_dm.get(); }

    // The steps of one file, public for the tests of the work tables.
    void LimpaTabelasTrabalho();
    void PreencheTabelas(const QString& estado);
    // The selects of records 60 (text with the markers <CODFIL> and <DATOPE> in 60M and 60A).
    QString MontaSql60M();
    QString MontaSql60A();
    QString MontaSql60I();
    QString MontaSql60D();
    QString MontaSql60R();
    // The whole record-60 section, ready to run (empty when records 60 are not written).
    QString MontaSecao60();

private:
    struct Arquivo;
    void ListaArquivos(QStringList& estados);
    void AtualizaCustoMedio();
    void RecalculaCustoMedio();
    bool GeraArquivo(const QString& estado);
    void AtualizaTiposVenda();
    void PreencheVendas(const QString& estado);
    void PreencheItensVenda(const QString& estado);
    void PreencheCompras(const QString& estado);
    void PreencheItensCompra(const QString& estado);
    void PreencheInventario();
    void LimpaProdutos75();
    void PreencheProdutosCompras();
    void PreencheProdutosVendas();
    void PreencheProdutosInventario();
    void PreparaSecoes(bool principal);
    void PreparaCabecalho();
    void PreparaRegistros88();
    void EscreveSecoes(QTextStream& saida, bool principal);
    void EscreveConsulta(QTextStream& saida, const QString& nomeConsulta);
    void EscreveLinha(QTextStream& saida, const QString& linha);
    void ContaRegistro(const QString& linha);
    void GravaRegistro90(QTextStream& saida, bool principal);
    void Finaliza();
    void Progride();
    QString Periodo(const QString& coluna) const;
    QString FiltroEstado(const QString& coluna, const QString& estado) const;
    QString SessaoAtual() const;
    QString SubconsultaSeries(const QString& origens) const;
    bool TemSerieCupomExportada();
    int ExpressaoRownum(QString& expressao);

    TOpcoesSintegra m_op;
    std::unique_ptr<TdmSintegra> m_dm;
    QString m_ufFilial, m_porteEmpresa, m_arquivoAtual;
    QMap<int, int> m_contadores;
    QStringList m_gerados;
    int m_progresso = 0;
};
