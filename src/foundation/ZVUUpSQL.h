#pragma once
// The update object of the editable datasets: three statements (modify, insert, delete)
// run with parameters taken from the row being written; parameters named OLD_<column>
// take the value the row had when it was read. Exactly one row must be touched.
#include "ZVUDataSet.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

enum TZUpdateKind { ukModify = 0, ukInsert = 1, ukDelete = 2 };

class TZELVARUpdateSQL : public QObject {
    Q_OBJECT
public:
    explicit TZELVARUpdateSQL(QObject* owner = nullptr);
    ~TZELVARUpdateSQL() override;

    TZQuery* DataSet() const { return m_dataSet; }
    void SetDataSet(TZQuery* ds);
    // Fall-back connection for the statements when there is no data set.
    TZConnection* DatabaseName = nullptr;

    TZStrings& ModifySQL() { return SQL(ukModify); }
    TZStrings& InsertSQL() { return SQL(ukInsert); }
    TZStrings& DeleteSQL() { return SQL(ukDelete); }
    // Statements by kind (the index masked to 7 bits, as the original did).
    TZStrings& SQL(int kind);
    void SetSQL(int kind, const QStringList& linhas) { SQL(kind).Assign(linhas); }

    // The query that runs the statements of a kind, created on first use.
    TZQuery& Query(int kind);

    // Gives each parameter of the kind's statement the row's value: OLD_X the value X had
    // when read, any other name the current value. Parameters without a field are left alone.
    virtual void PreencheParametros(int kind, bool postgreSQL);
    // Runs the kind's statement; anything but one row affected raises "Falha na atualização".
    virtual void ExecutaSql(int kind);
    virtual void Apply(int kind);

    // Fills the three statements for a table with the given key columns and data columns.
    void GeraComandos(const QString& tabela, const QStringList& chaves, const QStringList& colunas);

    // Checked modifies (no lock between a record's read and its save, only a check at the
    // save): a modify built by GeraComandos, and not replaced since, writes only the columns
    // the row changed, and only while the stored row still holds in those columns what it held
    // when read. When another user changed them (or removed the row) nothing is written and
    // the save fails with MensagemRegistroAlterado. Dates and times are not compared (the
    // database keeps them finer than they are read). On for every dataset; a save meant to
    // write the whole row over what is stored turns it off.
    bool ConfereAlteracoes = true;
    // Columns written but never compared: those the dataset reads through an expression (what
    // it read is not what is stored).
    QStringList ColunasSemConferencia;
    static QString MensagemRegistroAlterado(const QString& tabela);

private:
    bool ModificacaoConferivel();
    void AplicaModificacaoConferida();
    // What GeraComandos built, to know its modify still stands.
    QString m_tabela;
    QStringList m_chaves, m_colunas, m_modificaGerada;
    std::unique_ptr<TZQuery> m_modificaConferida;
    // Cleared when the data set goes first (a window frees its children in creation order).
    QPointer<TZQuery> m_dataSet;
    std::array<TZStrings, 3> m_sql;
    std::array<std::unique_ptr<TZQuery>, 3> m_queries;
};

// The ANSI marker of forms and data modules: records which non-portable constructs a
// window's SQL still holds. It only reports (in the designer); these build its texts.
class TANSI {
public:
    bool ConnectBy = false;
    bool RowNum = false;
    bool UpdateFrom = false;
    bool Echo = false;
    // "Atenção:" + the owner's kind and name + the constructs that are set.
    QString TextoCarregado(bool donoEhDataModule, const QString& nomeDono) const;
    // "Atenção:" + one line per query that has RequestLive without CachedUpdates; empty when none.
    static QString TextoConsultas(const QStringList& consultasSemCache);
};
