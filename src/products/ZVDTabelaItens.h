#pragma once
// TdmTabelaItens: the data of the twin item tables of the grade, division items (ZV_DIV,
// TdmTabDiv) and subdivision items (ZV_SUB, TdmTabSub). The two differ only in names,
// which TTabelaItens carries.
//
//     dm.Lista   the divisions (subdivisions): CODTAB, and NOMDIV (NOMSUB) as NOME, by name
//     dm.Itens   the items of one of them (:CODGRU) by order and description, plus CODINT
//                (CODITE as read); cached, written by dm.Salva
//     dm.qrUso   how many grade items use an item
//
// A new item is inserted without a code: the database gives it one unique over the table.
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
class QVariant;

struct TTabelaItens {
    QString tabela;      // ZV_DIV
    QString alias;       // DIV
    QString grupo;       // CODDIV
    QString ordem;       // ORDDIV
    QString lista;       // TD_DIV
    QString nomeLista;   // NOMDIV
    QString colunaGrade; // CODCOR: the column of ZV_GRA that names the item
    bool subdivisao = false;
};

class TdmTabelaItens : public QObject {
    Q_OBJECT
public:
    TdmTabelaItens(const TTabelaItens& tabela, const QString& nome, QObject* owner, TZConnection* conexao);

    const TTabelaItens& Tabela() const { return m_tabela; }
    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *Lista, *Itens, *qrUso;
    TZELVARUpdateSQL* Salva;

    // Reads the items of a division (subdivision).
    void AbreItens(const QVariant& grupo);
    // True when some grade item names the item code.
    bool EmUso(const QVariant& codigo);

private:
    TTabelaItens m_tabela;
    TZConnection* m_conexao;
};

// Division items ("DinGridDiv", "divisao").
class TdmTabDiv : public TdmTabelaItens {
    Q_OBJECT
public:
    explicit TdmTabDiv(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmTabDiv() override;
    // Renumbers the order of a division's items (ORDENADIVISAO) in a transaction of the
    // connection; an error is rolled back and reaches the caller.
    void OrdenaDivisao(const QVariant& divisao);
};

// Subdivision items ("DinGridSub", "subdivisao").
class TdmTabSub : public TdmTabelaItens {
    Q_OBJECT
public:
    explicit TdmTabSub(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmTabSub() override;
};

extern TdmTabDiv* dmTabDiv;
extern TdmTabSub* dmTabSub;
TdmTabDiv* CriaDmTabDiv();
TdmTabSub* CriaDmTabSub();
