#pragma once
// TDmHisMov: the data of the product movement history (TFrmhismov). Created once at start-up
// (global DmHisMov); its queries take the program's live connection when they open.
//   LocalizaGrade  the grade item of a reference (:REFERENCIA) with its descriptions, the
//                  captions of its division and subdivision, its replacement cost and unit.
//   qrKit          the kit components of a grade reference (:PREFPRO): a row means a kit.
//   qrDin_Estoque  the movements of one grade item in one branch and stock kind over a
//                  period (AbreMovimentos), from the movement view TV_MOV. Cached updates and
//                  no update object: the balances the window writes into its rows (SALANT,
//                  SALATU) and the row it appends when nothing moved stay in memory.
//   TRMOV          the balance before the first listed day (SaldoAnterior), column SALANT.
//   Filial         the company's name (NOMEMP of ZV_CFG) for the printout.
// Every value of a statement is bound: the item's key, the branch, the stock kind and the
// period.
#include <QDate>
#include <QObject>
#include <QString>

class Currency;
class TZConnection;
class TZQuery;

// What the movement list is asked for.
struct TFiltroMovimento {
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    QString filial;
    int estoque = 0;
    QDate inicio, fim;
    // 0 by date, 1 by nature and date, 2 by quantity and date.
    int ordenacao = 0;
};

class TDmHisMov : public QObject {
    Q_OBJECT
public:
    explicit TDmHisMov(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TDmHisMov() override;

    // The connection given at construction, else the program's live one.
    TZConnection* Conexao() const;

    TZQuery* LocalizaGrade;
    TZQuery* qrKit;
    TZQuery* qrDin_Estoque;
    TZQuery* TRMOV;
    TZQuery* Filial;

    // LocalizaGrade reopened on the reference (trimmed); true when the item exists.
    bool AbreLocalizaGrade(const QString& referencia);
    // The key of the item LocalizaGrade holds, into the filter.
    void ChaveLocalizada(TFiltroMovimento& filtro) const;
    // True when the reference is a kit (it has components).
    bool EhKit(const QString& referencia);
    // qrDin_Estoque built for the filter and opened (not yet given its balances).
    void AbreMovimentos(const TFiltroMovimento& filtro);
    // The item's balance in the filter's branch and stock kind at the end of the day before
    // `dia` (the database's SaldoDaFilial), through TRMOV.
    Currency SaldoAnterior(const TFiltroMovimento& filtro, const QDate& dia);
    // NOMEMP of the configuration row, trimmed.
    QString NomeEmpresa();

private:
    TZConnection* m_conexao;
};

extern TDmHisMov* DmHisMov;
TDmHisMov* CriaDmHisMov();

// A period of more than 90 days (the end later than the start plus 90 days) asks before the
// search.
bool PeriodoPedeConfirmacao(const QDate& inicio, const QDate& fim);

// The running balance over the movement rows, from the first: each row's SALANT takes the
// balance before it and SALATU the balance after it; a row whose SITMOV is 'C' (cancelled, or
// not moving stock) leaves it as it was, any other adds its QTDMOV (none for a row without
// one). The rows are changed in the cache only; the cursor goes back to the first row.
void PreencheSaldosMovimento(TZQuery& movimentos, Currency saldoInicial);
