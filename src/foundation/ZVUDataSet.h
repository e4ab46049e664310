#pragma once
// The program's one connection and dataset classes over Qt SQL.
//
// TZConnection is a database connection (the PostgreSQL or the Oracle provider) with
// explicit transactions. TZQuery is the dataset every window and data module uses: it
// holds SQL text with :NAME parameters, opens it into memory, gives fields by name,
// moves a cursor, edits, inserts and deletes rows and writes them back through an update
// object (TZELVARUpdateSQL) either at once or, with CachedUpdates, in one ApplyUpdates
// that runs in a transaction and is rolled back whole when any statement fails.
//
// Values: an empty text is written and bound as NULL, as Oracle stores it, so that both
// servers see the same rows. Parameters never reach the SQL text raw: on PostgreSQL they
// are written as literals by the one quoting routine (SqlLiteral), on Oracle they are
// bound by the driver.
//
// Writes of a save go to the server in batches: while a TZLoteComandos is open on a
// connection inside a transaction, the statements of update objects (and ExecSQLLote) are
// queued instead of run one round trip each, and sent together (a PostgreSQL pipeline) when
// the batch is sent, or as soon as any other statement runs on the connection, so the server
// sees the statements in the order the code issued them. ApplyUpdates writes its rows so.
//
// The databases keep texts in Latin-1. The typographic characters a text pasted from an
// e-mail brings are written in their Latin-1 forms (dashes as "-", curly quotes as straight
// ones, "…" as "...", "€" as "EUR"); any other character outside Latin-1 is refused, naming
// the field and the character, before a transaction opens (StartTransaction looks at the
// changed rows of the connection's datasets) and before a statement runs (its parameters).
#include "ZVUCurrency.h"
#include "ZVUZelvarException.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
class TZELVARUpdateSQL;
class TZQuery;

// A list of SQL lines, like the SQL property of the original datasets.
class TZStrings {
public:
    void Add(const QString& linha);
    void Clear();
    int Count() const { return m_linhas.size(); }
    const QString& operator[](int i) const { return m_linhas[i]; }
    // Lines joined with CRLF, each line ended by CRLF.
    QString Text() const;
    void SetText(const QString& texto);
    void Assign(const QStringList& linhas);
    const QStringList& Lines() const { return m_linhas; }
    std::function<void()> OnChange;

private:
    void Changed();
    QStringList m_linhas;
};

// Kind of server behind a connection.
enum class TZProvider { Nenhum, Oracle, PostgreSQL };

class TZConnection : public QObject {
    Q_OBJECT
public:
    explicit TZConnection(QObject* owner = nullptr);
    ~TZConnection() override;

    // "Oracle" or "PostgreSQL".
    QString ProviderName;
    QString Server;
    QString Database;
    QString Username;
    QString Password;
    int Port = 5432;
    bool LoginPrompt = false;
    // "Oracle.Direct=True", "PostgreSQL.Charset=LATIN1", ...
    QStringList SpecificOptions;
    void SetSpecificOption(const QString& nome, const QString& valor);
    QString SpecificOption(const QString& nome) const;

    TZProvider Provider() const;
    void Connect();
    void Disconnect();
    bool Connected() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_emTransacao; }

    // Savepoints inside the open transaction. Names come from code (letters, digits, _).
    // On Oracle a savepoint ends with the transaction; ReleaseSavepoint does nothing there.
    void StartSavepoint(const QString& nome);
    void RollbackToSavepoint(const QString& nome);
    void ReleaseSavepoint(const QString& nome);

    // Runs a statement without result rows; returns the rows affected.
    int ExecSQL(const QString& sql);
    // Runs a statement and returns the first column of the first row (null when none).
    QVariant ExecSQLScalar(const QString& sql);

    // For the dataset classes: the Qt connection name.
    QString NomeConexaoQt() const { return m_nomeQt; }

    // Sends the statements that open batches (TZLoteComandos) have queued; the first failure
    // is thrown. Every other statement of the connection does this first.
    void EnviaPendentes();

private:
    friend class TZLoteComandos;
    friend class TZQuery;
    struct Lote;
    void ExigeAspasPadrao(QSqlDatabase& db);
    void Enfileira(const QString& texto, int linhasEsperadas, const QString& falha);
    bool Enfileirando() const;
    void DescartaPendentes();
    QString m_nomeQt;
    bool m_emTransacao = false;
    std::unique_ptr<Lote> m_lote;
};

// A batch of writes on a connection (see the file comment). While one is open, inside a
// transaction, statements of update objects and ExecSQLLote are queued; Envia sends them and
// throws the first failure: the server's error, or "Falha na atualização" for a statement
// that did not touch the rows it had to. Statements after a failing one in the same batch may
// have run as well: the transaction's owner rolls it back, as it does for any failed save.
// Leaving the scope sends what is still queued (a failure found then is thrown by the
// transaction's Commit). Batches nest; the queue belongs to the connection.
//
//     TTransacaoEscopo t(*con);
//     {
//         TZLoteComandos lote(con);
//         for (...) { upd.ParamByName("X").SetValue(x); upd.ExecSQLLote(); }
//         lote.Envia();
//     }
//     t.Commit();
class TZLoteComandos {
public:
    explicit TZLoteComandos(TZConnection* conexao);
    ~TZLoteComandos();
    TZLoteComandos(const TZLoteComandos&) = delete;
    TZLoteComandos& operator=(const TZLoteComandos&) = delete;
    void Envia();

private:
    TZConnection* m_conexao;
};

// The connection that code without a connection of its own uses (the session's main
// connection; the data module of the connection registers it).
TZConnection* ConexaoPadrao();
void DefineConexaoPadrao(TZConnection* conexao);

// The program-wide handler of failed Post, Delete and ApplyUpdates for datasets whose
// OnErrorAtualizacao is unset (the shell routes them to its database-error dialog).
using TTratamentoErroAtualizacao = std::function<void(TZQuery&, const Exception&)>;
void DefineTratamentoErroAtualizacaoPadrao(TTratamentoErroAtualizacao tratamento);
const TTratamentoErroAtualizacao& TratamentoErroAtualizacaoPadrao();

// The one routine that writes a value as an SQL literal of the given provider: texts
// between single quotes with quotes doubled, numbers with a decimal point (negative ones
// in parentheses), dates and date-times as typed literals, NULL for null and empty text.
QString SqlLiteral(const QVariant& valor, TZProvider provider = TZProvider::PostgreSQL);
// Delphi's QuotedStr: the text between single quotes with inner quotes doubled.
QString QuotedStr(const QString& texto);
// What QuotedStr puts between the quotes (inner quotes doubled), for SQL texts whose
// format already holds the quotes (" WHERE CODFIL = '%s'"). Both are safe only while the
// server reads backslashes literally: TZConnection sets standard_conforming_strings on
// every PostgreSQL connection it opens.
QString TextoEntreAspas(const QString& texto);

class TZParam {
public:
    explicit TZParam(const QString& nome = QString()) : m_nome(nome) {}
    const QString& Name() const { return m_nome; }
    QVariant Value() const { return m_valor; }
    void SetValue(const QVariant& v) { m_valor = v; m_memo = false; }
    void SetAsString(const QString& v) { SetValue(v); }
    void SetAsInteger(qint64 v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsDate(const QDate& v) { SetValue(v); }
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }
    void SetAsCurrency(Currency v) { SetValue(v.ParaVariant()); }
    // A long text (memo) value.
    void SetAsMemo(const QString& v) { m_valor = v; m_memo = true; }
    void Clear() { m_valor = QVariant(); m_memo = false; }
    bool IsNull() const;
    bool IsMemo() const { return m_memo; }
    QString AsString() const { return m_valor.toString(); }

private:
    QString m_nome;
    QVariant m_valor;
    bool m_memo = false;
};

enum class TZDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TZUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
// Kinds of rows of a walk over the change cache (TZQuery::UpdateRecordTypes), as bits.
enum TZTipoRegistro { rtUnmodified = 1, rtModified = 2, rtInserted = 4, rtDeleted = 8 };

// Where a field's value comes from.
//  fkData        a column of the query (or a column defined by code in an in-memory table);
//  fkCalculated  computed per row by the dataset's OnCalcFields, never written;
//  fkLookup      a code of this dataset resolved through another dataset (KeyFields ->
//                LookupDataSet's LookupKeyFields, giving LookupResultField);
//  fkMemoria     kept only in memory (tick marks, work columns): it can be set at any time
//                without Edit, never marks the row modified and never reaches the database.
enum class TZFieldKind { fkData, fkCalculated, fkLookup, fkMemoria };

// A field of a TZQuery: the value of one column in the current row, with the properties the
// windows set on it. Properties survive a Close and Open of the dataset (fields are matched
// by name), so a window sets them once.
//
//   DisplayFormat  a FormatFloat mask for numbers ("#,##0.00" shows 1.234,50) or a date mask
//                  ("dd/mm/yyyy hh:nn"); DisplayText() applies it;
//   EditFormat     the mask while the value is typed (empty: digits with a decimal comma);
//   ReadOnly       code and controls may not change the value ("não pode ser modificado");
//   Required       Post refuses a null value ("O campo '<DisplayLabel>' deve ser informado.");
//   Size           maximum characters of a text (longer texts are cut), 0 for no limit;
//   OnValidate     runs with the new value in place; throwing puts the old value back and
//                  the exception reaches the code that set the value;
//   OnChange       runs after a value was set.
class TZField {
public:
    TZField(TZQuery* ds, int indice, const QString& nome, int tipo);
    const QString& FieldName() const { return m_nome; }
    int Index() const { return m_indice; }
    // QMetaType id of the column as the server reported it (or as code defined it).
    int DataType() const { return m_tipo; }
    TZQuery* DataSet() const { return m_ds; }
    TZFieldKind FieldKind = TZFieldKind::fkData;
    QString DisplayLabel;
    int DisplayWidth = 0;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    int Size = 0;
    // Display format and bounds of a numeric field (ConfiguraCampoNumerico).
    QString DisplayFormat;
    QString EditFormat;
    double MinValue = 0;
    double MaxValue = 0;
    // Look-up fields: this dataset's code fields (";"-separated), the other dataset, its
    // key fields and the field whose value is shown.
    QString KeyFields;
    TZQuery* LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;
    // Value of a new row (in-memory fields and inserted rows); invalid means null.
    QVariant DefaultValue;
    std::function<void(TZField&)> OnChange;
    std::function<void(TZField&)> OnValidate;

    bool Numerico() const;
    bool EhData() const;

    QVariant Value() const;
    QVariant AsVariant() const { return Value(); }
    QVariant OldValue() const;
    QVariant NewValue() const { return Value(); }
    bool IsNull() const;
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    // The value as an exact 4-decimal amount (numeric texts are read exactly; null is 0).
    Currency AsCurrency() const;
    // The value as shown: DisplayFormat applied, dates DD/MM/YYYY, numbers with a decimal comma.
    QString DisplayText() const;
    // The value as offered for typing (EditFormat, else plain digits with a decimal comma).
    QString EditText() const;
    // Reads typed text back ("1.234,50", "1234,5", "31/12/2024"); empty text is null.
    void SetEditText(const QString& texto);

    void SetValue(const QVariant& v);
    void SetAsString(const QString& v) { SetValue(v); }
    void SetAsInteger(qint64 v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsDate(const QDate& v) { SetValue(v); }
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }
    void SetAsCurrency(Currency v) { SetValue(v.ParaVariant()); }
    void Clear() { SetValue(QVariant()); }
    // True once the field was assigned in the current edit or insert (in an edit, with a
    // value other than the one it held).
    bool Modificado() const;

private:
    friend class TZQuery;
    TZQuery* m_ds;
    int m_indice;
    QString m_nome;
    int m_tipo;
};

// Text of a value as a field shows it (display format, dates, decimal comma), and the value
// a typed text stands for (exact Currency for numbers with decimals).
QString TextoExibicaoCampo(const TZField& campo, const QVariant& valor);
QString TextoEdicaoCampo(const TZField& campo, const QVariant& valor);
QVariant ValorDeTextoCampo(const TZField& campo, const QString& texto);
// A numeric value of any kind the dataset holds (Currency, double, integer, numeric text) as
// an exact amount; null and unreadable values are 0.
Currency CurrencyDeVariant(const QVariant& v);

// Options of Locate.
enum TZLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// A saved position of a dataset (GetBookmark). It stays valid while the row exists: across
// filters, sorting and Refresh (the row is found again by its key fields). A default one
// is empty.
struct TZBookmark {
    qint64 id = 0;
    QVector<QVariant> chave;
    bool Vazio() const { return id == 0; }
};

// The program's dataset. Every window and data module uses it; see the file comment for
// the SQL side. Besides reading and writing rows it gives the windows the behaviour of a
// classic desktop dataset:
//
// Events (std::function members), called in this order:
//   Open    BeforeOpen, AfterOpen, AfterScroll          Close   BeforeClose, AfterClose
//   Insert  BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   Edit    BeforeEdit, AfterEdit                       Cancel  BeforeCancel, AfterCancel
//   Post    BeforePost, (Required checked), AfterPost
//   Delete  BeforeDelete, BeforeScroll, AfterDelete, AfterScroll
//   moves   BeforeScroll, AfterScroll
// An exception thrown by a "Before" handler (EAbort for a silent stop) aborts the operation
// and leaves the row and the state as they were.
//
// DisableControls/EnableControls (nested): while disabled, grids, bound edits and detail
// datasets neither repaint nor follow the cursor; they catch up once at the last Enable.
//
// Filtered + OnFilterRecord: only rows the function accepts are seen (RecordCount, RecNo,
// moves, grids). The function reads the row through the fields as usual. Hidden rows keep
// their pending changes and ApplyUpdates writes them too; a row edited out of the filter
// leaves the view at Post. SetIndexFieldNames("A;B DESC") sorts the rows in memory.
//
// Bookmarks: GetBookmark / GotoBookmark / CompareBookmarks / BookmarkValid / FreeBookmark.
// Refresh re-reads the query keeping filter, order and the current row.
//
// Extra fields, defined before Open and added after the query's columns:
// AdicionaCampoCalculado (OnCalcFields fills them per row), AdicionaCampoLookup,
// AdicionaCampoMemoria (tick columns such as VIRTUAL). The in-memory table TVirtualTable
// is this class with code-defined fields and no SQL.
//
// Master-detail: SetMasterSource(master, "CODFIL;SEQUEN") gives the parameters of those
// names the values of the master's current row and reopens this dataset whenever the
// master moves (or, with DetalheTardio, once control returns to the event loop, so a run
// of moves reopens it once).
class TZQuery : public QObject {
    Q_OBJECT
public:
    // No connection (null) stands for the default connection as it is when the dataset runs,
    // not when it is built: a data module created before the session's connection exists
    // still reaches it.
    explicit TZQuery(TZConnection* conexao = nullptr, QObject* owner = nullptr);
    ~TZQuery() override;

    TZConnection* Connection() const { return m_conexao ? m_conexao : ConexaoPadrao(); }
    void SetConnection(TZConnection* conexao);
    QString Name;

    TZStrings& SQL() { return m_sql; }
    // False: the text is sent as it stands, with no :NAME parameters (scripts with
    // trigger bodies and the like).
    bool ParamCheck = true;
    const TZStrings& SQL() const { return m_sql; }

    // Parameters named in the SQL text (:NAME); values are kept by name, case-insensitively,
    // until the SQL text is cleared or replaced.
    TZParam& ParamByName(const QString& nome);
    TZParam* FindParam(const QString& nome);
    const TZParam* FindParam(const QString& nome) const;
    QStringList ParamNames() const;
    void ClearParams();

    // Options kept from the original data-access layer (no effect beyond being read back).
    bool SetFieldsReadOnly = false;
    bool RequiredFields = false;
    QStringList SpecificOptions;

    bool CachedUpdates = false;
    TZELVARUpdateSQL* UpdateObject() const { return m_update; }
    void SetUpdateObject(TZELVARUpdateSQL* update);
    // Builds modify, insert and delete statements for one table and its key columns and
    // uses them as the update object (for datasets that select from one table).
    void DefineTabelaAtualizacao(const QString& tabela, const QStringList& chaves);
    // The columns that a modify statement built for this dataset writes (by
    // DefineTabelaAtualizacao or TZELVARUpdateSQL::GeraComandos). Empty: every column given
    // to the builder. Otherwise only those of them named here, so that columns other
    // features keep up to date (a grade item's last purchase, its ABC class) are never
    // written back as they were read.
    QStringList ColunasAlteracao;

    void Open();
    void Close();
    bool Active() const { return m_ativo; }
    // Reads the rows again keeping filter, order and the current row (by its key fields).
    // Pending cached changes must be applied or cancelled first.
    void Refresh();
    // Runs the SQL text as a statement; returns the rows affected.
    int ExecSQL();
    // Runs the SQL text as a statement that must touch `linhas` rows (any number when
    // negative): otherwise it fails with `falha` ("Falha na atualização" when empty). Inside
    // a batch of the connection (TZLoteComandos) it is queued and checked when the batch is
    // sent, and -1 is returned; run at once, the rows affected.
    int ExecSQLLote(int linhas = -1, const QString& falha = QString());
    int RowsAffected() const { return m_linhasAfetadas; }
    // The SQL text with the parameters written in as the server will receive it.
    QString TextoExecutado() const;

    int FieldCount() const { return m_campos.size(); }
    TZField& Fields(int i) { return *m_campos[i]; }
    const TZField& Fields(int i) const { return *m_campos[i]; }
    TZField& FieldByName(const QString& nome);
    TZField* FindField(const QString& nome);
    QStringList FieldNames() const;
    // Names of the fields read from the query (or defined as data of an in-memory table).
    QStringList NomesCamposDados() const;
    int IndiceCampo(const QString& nome) const;

    // Extra fields; defined before Open, added after the query's columns at every Open.
    TZField& AdicionaCampoCalculado(const QString& nome, int tipo, int tamanho = 0);
    TZField& AdicionaCampoLookup(const QString& nome, const QString& camposChave, TZQuery* lookup,
                                 const QString& chavesLookup, const QString& resultado);
    TZField& AdicionaCampoMemoria(const QString& nome, int tipo, const QVariant& padrao = QVariant(), int tamanho = 0);
    // Fills the calculated fields of the row being computed (fields read and write that row).
    std::function<void(TZQuery&)> OnCalcFields;
    // Computes the calculated and look-up fields of every row again (after the look-up
    // dataset changed, say).
    void RecalculaCampos();

    // Key fields that identify a row for bookmarks across Refresh (";"-separated); empty
    // takes the keys of DefineTabelaAtualizacao, else every data field.
    QString KeyFields;

    // Cursor.
    void First();
    void Next();
    void Prior();
    void Last();
    bool MoveBy(int n);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    // Rows seen through the filter.
    int RecordCount() const;
    // 1-based position of the current row among the rows seen; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int n);
    bool Locate(const QStringList& campos, const QVariantList& valores, int opcoes = 0);
    bool Locate(const QString& campo, const QVariant& valor, int opcoes = 0)
    {
        return Locate(QStringList{campo}, QVariantList{valor}, opcoes);
    }
    // The value of a field in the first row (seen through the filter) matching the values,
    // without moving; null when none.
    QVariant Lookup(const QStringList& campos, const QVariantList& valores, const QString& resultado) const;

    TZBookmark GetBookmark() const;
    // Moves to the bookmarked row; false (and no move) when it is gone or filtered out.
    bool GotoBookmark(const TZBookmark& marca);
    bool BookmarkValid(const TZBookmark& marca) const;
    // -1, 0 or 1 by the rows' positions; an empty or lost bookmark sorts first.
    int CompareBookmarks(const TZBookmark& a, const TZBookmark& b) const;
    void FreeBookmark(TZBookmark& marca) const { marca = TZBookmark(); }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_desabilitado > 0; }

    bool Filtered() const { return m_filtrado; }
    void SetFiltered(bool filtrado);
    // Applies OnFilterRecord again (after the function or what it reads changed).
    void Refiltra();
    std::function<bool(TZQuery&)> OnFilterRecord;
    // Sorting in memory: "CAMPO1;CAMPO2 DESC"; empty restores the order read.
    void SetIndexFieldNames(const QString& campos);
    QString IndexFieldNames() const { return m_indice; }

    // Master-detail (see the class comment). Null master ends the link.
    void SetMasterSource(TZQuery* mestre, const QString& camposMestre);
    TZQuery* MasterSource() const { return m_mestre; }
    bool DetalheTardio = false;
    // Reopens a detail now when its master moved since it was last opened.
    void AtualizaDetalhe();

    // Editing.
    TZDataSetState State() const { return m_estado; }
    void Edit();
    void Insert();
    void Append();
    void Delete();
    void Post();
    void Cancel();
    void CheckBrowseMode();
    bool UpdatesPending() const;
    // True when a field was set in the current edit or insert (the values OnNewRecord gives
    // a new row do not count, so a new row left as it came can be dropped). In an edit, a
    // field set to the value it already holds counts for nothing: a row whose fields were
    // only written with their own values stays unmodified and is not written back.
    bool Modified() const;
    // Writes every pending change through the update object in one transaction (its own
    // unless the connection is already in one). On failure the transaction is rolled
    // back and the changes stay pending. In its own transaction the changes are marked as
    // applied after the commit; inside a caller's transaction they stay pending until the
    // caller, after its commit, calls CommitUpdates.
    void ApplyUpdates();
    // Forgets the pending changes as applied.
    void CommitUpdates();
    // Throws the pending changes away and restores the rows as read.
    void CancelUpdates();
    TZUpdateStatus UpdateStatus() const;

    // Walks over the change cache, limited to some kinds of rows (TZTipoRegistro bits):
    // PercorreRegistros calls `passo` for every row whose kind is in UpdateRecordTypes, in
    // the order the rows were read, the rows the filter hides and (with rtDeleted) the
    // deleted ones included. While `passo` runs the fields read the walked row and
    // AplicaRegistroPercorrido writes it with the update object's statement of a kind
    // (ukModify, ukInsert, ukDelete) without marking it applied: a save that writes in
    // several passes inside one transaction calls CommitUpdates after its commit, and a
    // failure leaves every change pending. `passo` must not change this dataset's rows.
    // Set the kinds through TTiposRegistro, which puts the previous setting back.
    int UpdateRecordTypes = 7;
    void PercorreRegistros(const std::function<void(TZUpdateStatus)>& passo);
    void AplicaRegistroPercorrido(int kind);

    // Events, in the order given in the class comment.
    std::function<void(TZQuery&)> BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeScroll, AfterScroll,
        OnNewRecord, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeDelete,
        AfterDelete, BeforeCancel, AfterCancel;
    // Called when Post, Delete or ApplyUpdates fails; the exception then reaches the caller.
    // Unset, the program's default handler runs (DefineTratamentoErroAtualizacaoPadrao).
    std::function<void(TZQuery&, const Exception&)> OnErrorAtualizacao;

    // For the update object, grids and bound controls: the values of a row (0-based among
    // the rows seen).
    QVariant ValorLinha(int linha, int coluna) const;
    QVariant ValorAntigoLinha(int linha, int coluna) const;
    bool CampoModificado(int coluna) const;
    QVariant ValorAtual(int coluna) const;
    QVariant ValorAntigo(int coluna) const;
    void DefineValorAtual(int coluna, const QVariant& v);
    // Sets an in-memory field of a row without editing it (tick columns).
    void DefineValorMemoria(int linha, int coluna, const QVariant& v);
    int LinhaAtual() const { return m_linha; }
    TZUpdateStatus StatusLinha(int linha) const;
    // While alive, the fields read row `linha` (grids drawing a row through callbacks that
    // read fields). Nothing moves and no event runs.
    class LeituraLinha {
    public:
        LeituraLinha(const TZQuery& ds, int linha);
        ~LeituraLinha();
        LeituraLinha(const LeituraLinha&) = delete;
        LeituraLinha& operator=(const LeituraLinha&) = delete;

    private:
        const TZQuery& m_ds;
        const void* m_anterior;
    };

signals:
    void Aberto();
    void Fechado();
    void LinhasRecarregadas();
    void LinhaAlterada(int linha);
    // One value changed in a row (the previous value given), for footers kept up to date.
    void ValorAlterado(int linha, int coluna, const QVariant& anterior);
    void LinhaInserida(int linha);
    void LinhaRemovida(int linha);
    void CursorMovido(int linha);
    void EstadoAlterado();

protected:
    // In-memory tables: no SQL, rows kept only here.
    bool m_memoria = false;
    struct DefinicaoCampo {
        QString nome;
        int tipo = 0;
        int tamanho = 0;
        TZFieldKind tipoCampo = TZFieldKind::fkData;
        std::shared_ptr<TZField> campo;
    };
    QVector<DefinicaoCampo> m_definicoes;
    void AbreMemoria(const QVector<QVector<QVariant>>& linhas);
    void ChecaAtivo() const;
    void Dispara(const std::function<void(TZQuery&)>& evento);

private:
    friend class TZField;
    // The check of the changed texts before a transaction opens (TZConnection::StartTransaction).
    friend void ExigeTextosGravaveis(const TZConnection* conexao);
    struct Linha {
        QVector<QVariant> atual;
        QVector<QVariant> antigo;
        TZUpdateStatus status = TZUpdateStatus::usUnmodified;
        qint64 id = 0;
        double ordem = 0;
    };
    // The SQL text parsed once (parameters and the text around them), until it changes;
    // parameters and fields found by name through an index.
    struct AnaliseSql;
    struct Indices;
    const AnaliseSql& Analise() const;
    void ExigeParametrosGravaveis() const;
    void ExecutaInterno(QSqlQuery& q) const;
    QVector<Linha> LeLinhas(QSqlQuery& q, int colunas);
    void MontaCampos(const QStringList& nomes, const QVector<int>& tipos);
    void CalculaLinha(Linha& l);
    void AplicaLinha(Linha& l);
    void MoveCursor(int linha);
    void InsereEm(int posicao);
    void SqlAlterado();
    bool Controles() const;
    void MarcaControles();
    void AvisaCursor();
    bool PassaFiltro(const Linha& l);
    void Reorganiza(qint64 manter);
    int PosicaoId(qint64 id) const;
    QVector<int> IndicesChave() const;
    QVector<QVariant> ValoresChave(const Linha& l, const QVector<int>& idx) const;
    void RevisaFiltroAposPost();
    void MestreMoveu();
    void ReabreDetalhe();
    void ErroAtualizacao(const Exception& e);
    Linha NovaLinha();
    const Linha* m_aplicando = nullptr;
    const Linha* m_percorrendo = nullptr;
    mutable const Linha* m_lendo = nullptr;

    TZConnection* m_conexao = nullptr;
    TZStrings m_sql;
    QVector<TZParam> m_params;
    TZELVARUpdateSQL* m_update = nullptr;
    std::unique_ptr<TZELVARUpdateSQL> m_updateProprio;
    QString m_tabelaAtualizacao;
    QStringList m_chavesAtualizacao;
    bool m_ativo = false;
    QVector<std::shared_ptr<TZField>> m_campos;
    QVector<std::shared_ptr<TZField>> m_camposGuardados;
    int m_nDados = 0;
    QVector<Linha> m_linhas;
    QVector<Linha> m_ocultas;
    QVector<Linha> m_removidas;
    qint64 m_proximoId = 1;
    int m_linha = -1;
    bool m_eof = true;
    bool m_bof = true;
    TZDataSetState m_estado = TZDataSetState::dsInactive;
    Linha m_backup;
    QVector<bool> m_modificados;
    int m_linhaAntesInsercao = -1;
    int m_linhasAfetadas = 0;
    bool m_modificado = false;
    int m_desabilitado = 0;
    bool m_pendenteControles = false;
    // Only the cursor moved while the controls were disabled (no row changed).
    bool m_pendenteCursor = false;
    bool m_filtrado = false;
    QString m_indice;
    TZQuery* m_mestre = nullptr;
    QStringList m_camposMestre;
    QMetaObject::Connection m_conexoesMestre[5];
    bool m_detalhePendente = false;
    bool m_calculando = false;
    std::unique_ptr<Indices> m_indices;
};

// Limits the walks of a dataset to some kinds of rows while alive; the previous setting
// comes back when it goes, also when the walk failed.
//
//     TTiposRegistro so(*ds, rtDeleted);
//     ds->PercorreRegistros([&](TZUpdateStatus) { ds->AplicaRegistroPercorrido(ukDelete); });
class TTiposRegistro {
public:
    TTiposRegistro(TZQuery& ds, int tipos) : m_ds(ds), m_anterior(ds.UpdateRecordTypes) { ds.UpdateRecordTypes = tipos; }
    ~TTiposRegistro() { m_ds.UpdateRecordTypes = m_anterior; }
    TTiposRegistro(const TTiposRegistro&) = delete;
    TTiposRegistro& operator=(const TTiposRegistro&) = delete;

private:
    TZQuery& m_ds;
    int m_anterior;
};

// An in-memory table: the dataset API over rows kept only in memory (temporary lists,
// tick lists, simulations). Define the fields, then Open (an empty table) or CarregaDe a
// query (its fields and rows); Insert/Edit/Post/Delete work as on any dataset and nothing
// reaches a database.
//
//     TVirtualTable vt;
//     vt.AdicionaCampo("CODMAT", QMetaType::QString, 20);
//     vt.AdicionaCampo("VALOR", QMetaType::Double);
//     vt.Open();
//     vt.Append(); vt.FieldByName("CODMAT").SetAsString("  174"); vt.Post();
class TVirtualTable : public TZQuery {
    Q_OBJECT
public:
    explicit TVirtualTable(QObject* owner = nullptr);
    TZField& AdicionaCampo(const QString& nome, int tipo, int tamanho = 0);
    // Removes every field definition (the table must be closed).
    void LimpaCampos();
    // Deletes every row.
    void Clear();
    // Takes the fields (data fields only) and the rows seen in the query; the table opens.
    void CarregaDe(TZQuery& origem);
    // Rows of this table and of `outra` compared by the key fields: the texts
    // "<key values>: <field> <this value> <> <other value>", and "<key values>: só aqui" /
    // "só em <name>" for rows found on one side. Empty when both hold the same.
    QStringList ComparaCom(TZQuery& outra, const QStringList& chaves, const QStringList& campos);
};

// Names used by the code written after the original data-access classes.
using TUniConnection = TZConnection;
using TUniQuery = TZQuery;
