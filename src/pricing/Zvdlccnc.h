#pragma once
// TdmLctoConc: the data of the competitor prices ("Lançamentos de Preços da Concorrência").
// Created once at start-up (global dmLctoConc); its queries take the session's connection
// when they run.
//
//   Tabpre         CODFIL, CODPRE, DESPRE of every price list (both list combos).
//   Pesquisa       the competitor prices (ZV_CNC) of one competitor and list with their grade
//                  items, cached updates through UpdateSQL (update, insert and delete of
//                  ZV_CNC by the key as read). VIRTUAL is the row's change mark: 'F' as read,
//                  'T' once its price was changed, empty on a new row not marked; PRECOA the
//                  current price as read, PRECO1 the price the user types; NOVO (in memory)
//                  'T' on a row added in the window.
//   Concor         the copy of one competitor and list's items to another (CopiaItens).
//   LocalizaGrade  a grade item of TV_IPR by reference, with its balance in the session's
//                  branch (stock 0).
//   Precos         the price row of one grade item in one list.
//
// Every choice and typed reference reaches the statements as a bound value.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class TZELVARUpdateSQL;
class TZQuery;

// A competitor and a price list as chosen in the window.
struct TEscolhaConcorrencia {
    QString textoConcorrente;  // as the combo shows it (empty: none chosen)
    qint64 concorrente = 0;
    QString textoTabela;
    QString filPre;
    qint64 codPre = 0;
    bool Completa() const { return !textoConcorrente.isEmpty() && !textoTabela.isEmpty(); }
};

// The checks of a search, in order.
enum class TChecagemConcorrencia { Ok, SemConcorrente, SemTabela, SemConcorrenteDestino, SemTabelaDestino, Iguais };
TChecagemConcorrencia ConfereBuscaConcorrencia(const TEscolhaConcorrencia& origem, const TEscolhaConcorrencia& destino,
                                               bool copiando);
// The row's change mark after its price was typed: a row added in the window (mark empty) is
// marked once its price is typed, whatever the value, so the collected price is kept; a row
// as read is marked when the price typed differs from its current price (both as shown,
// a current price not yet collected differing from any); a mark once set stays.
QString MarcaPrecoConcorrencia(const QString& marca, const QString& precoDigitado, const QString& precoAtual);
// The collection date never lies after today.
QDate DataColetaValida(const QDate& data, const QDate& hoje);

class TdmLctoConc : public QObject {
    Q_OBJECT
public:
    explicit TdmLctoConc(QObject* owner = nullptr);
    ~TdmLctoConc() override;

    TZQuery* Tabpre;
    TZQuery* Pesquisa;
    TZELVARUpdateSQL* UpdateSQL;
    TZQuery* Concor;
    TZQuery* LocalizaGrade;
    TZQuery* Precos;

    void AbreTabpre();
    // Copies into the target the grade items the source has and the target lacks (keys only;
    // prices and dates stay empty), committed on its own. The rows inserted.
    int CopiaItens(const TEscolhaConcorrencia& origem, const TEscolhaConcorrencia& destino);
    // The grid of one competitor and list; prices shown with 2 decimals, descriptive columns
    // read-only.
    void AbrePesquisa(const TEscolhaConcorrencia& escolha);
    void FechaPesquisa();

    // A row appended to the grid.
    void IncluiLinha();
    // Whether another row of the grid than the current one holds the reference.
    bool ReferenciaRepetida(const QString& referencia) const;
    // The grade item of a reference into LocalizaGrade; false when none.
    bool AbreItem(const QString& referencia);
    // The item's price row in the list into Precos (the item as LocalizaGrade holds it); false
    // when the item is outside the list.
    bool AbrePrecoItem(const TEscolhaConcorrencia& lista);
    // The current row filled from the item (LocalizaGrade), the competitor and the price row
    // (Precos): the list's own price as the starting price, collected on the date given.
    void PreencheItem(qint64 concorrente, const QDate& coleta);
    // The current row's mark after its price was typed (MarcaPrecoConcorrencia).
    void PrecoDigitado();

    // The message of the first incomplete row ("Preencha o campo referência" / "Preencha o
    // campo preço"), moving to it; empty when every row is complete.
    QString ConfereLinhas();
    // The save: for every marked row the previous price and date take the current ones as
    // read (a row never collected takes the typed price as previous too) and the typed price
    // becomes current, collected on the date given; new rows never marked are dropped; then
    // the changes are written in one transaction and the grid closes. On failure everything
    // is rolled back and rethrown, the rows stay (saving again gives the same values).
    void Grava(const QDate& coleta);

private:
    void PreparaLinhas(const QDate& coleta);
};

extern TdmLctoConc* dmLctoConc;
TdmLctoConc* CriaDmLctoConc();
