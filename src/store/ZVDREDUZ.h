#pragma once
// TdmReducaoZ: the data of the lost Z reduction entry (TfrmReducaoZ), made at start-up
// (dmReducaoZ). QryEcf holds, cached, one row per totaliser of the reduction being typed or
// corrected (ZV_ECF with the day's CUPINI, GT_INI, MANUAL and DIAFEC from TR_ECF): DESTOT the
// totaliser's name, PERBAS the rate in percent, VLRDIG the value typed (the base of a rate row,
// the amount of an 'O' row), IMPOST the tax of a rate row truncated to cents, EXISTE 'T' for a
// stored row. QryAnterior is the previous reduction of the printer (highest CRZ below the
// typed one) a new reduction is proposed from. The save writes the rows and marks the day in
// one transaction; every value reaches the server bound.
#include <QObject>
#include <QString>
#include <optional>

#include "ZVUCurrency.h"

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The tax of a rate row: rate (percent) times the base, truncated to cents.
Currency ImpostoAliquota(Currency perbas, Currency valor);
// "Total Bruto": final minus initial grand total, each rounded to cents; empty when either
// text is not a number.
std::optional<Currency> TotalBrutoReducao(const QString& gtInicial, const QString& gtFinal);
// "Diferença": the gross total minus the sum, each rounded to cents.
Currency DiferencaReducao(Currency totalBruto, Currency soma);

// What the save checks, as typed.
struct TDadosReducao {
    QString cooInicial, cooFinal, cro, gtInicial, gtFinal;
    std::optional<Currency> diferenca;
};
// The control a refusal sends the focus to.
enum class TCampoReducao { Nenhum, Filial, CooInicial, CooFinal, Cro, GtInicial, GtFinal };
// The first refusal of the save's checks (empty when the values may be saved).
QString ConfereReducao(const TDadosReducao& d, TCampoReducao& foco);

class TdmReducaoZ : public QObject {
    Q_OBJECT
public:
    explicit TdmReducaoZ(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmReducaoZ() override;

    TZQuery *QryEcf, *QryAnterior;
    TZELVARUpdateSQL* UpdEcf;

    // Opens the reduction of the key, or proposes a new one from the previous reduction.
    // Returns the refusal (QryEcf closed) or empty.
    QString Carrega(const QString& filial, const QString& ecf, const QDate& data, int crz);
    // IMPOST of the current row from its VLRDIG (rate rows only).
    void RecalculaImposto();
    // Sum of VLRDIG over every row.
    Currency SomaAliquotas() const;
    // Writes the rows with the typed counters and marks the day (MANUAL 'T', INTERV the CRO,
    // QTD_NF 0, DIAFEC 'X', CUPINI, GT_INI) in one transaction; throws on failure, leaving the
    // database unchanged and the rows cached.
    void Grava(const TDadosReducao& d, int crz);

private:
    TZConnection* m_conexao;
    bool m_calculando = false;
};

extern TdmReducaoZ* dmReducaoZ;
TdmReducaoZ* CriaDmReducaoZ();
