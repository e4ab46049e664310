#pragma once
// TdmMRDC: the data of the daily cash summary map (TfrmMRDC), made at start-up (dmMRDC).
// QryMapa is the cached map record of a branch and day (ZV_MRD); QryFilial the branch with its
// own partner's address; QryLinhas one row per printer serial and CRZ of the day with the
// accounting value, the bases of the seven rate slots, the exempt, non-taxed, substituted,
// ISS, cancelled and discount amounts, the GT and the COO; QryTotais the sums of QryLinhas
// (prefixed T_); QryUsuario the logged-in user's name and function. Aliquotas holds the seven
// rate slots of the print run ("LIXO" for a slot without a rate).
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;

// The header of a rate column: "%" for an empty slot, else the code's first two characters
// and "%" (1700 gives 17%).
QString CabecalhoAliquota(const QString& slot);

class TdmMRDC : public QObject {
    Q_OBJECT
public:
    explicit TdmMRDC(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmMRDC() override;

    TZQuery *QryMapa, *QryFilial, *QryLinhas, *QryTotais, *QryUsuario;
    QStringList Aliquotas;

    // Opens the map record of the branch and day; a new one is inserted in the cache (with the
    // logged-in user) when none exists.
    void CarregaMapa(const QString& filial, const QDate& data);
    // True when QryMapa holds the record of that branch and day.
    bool MapaCarregado(const QString& filial, const QDate& data) const;
    bool ExisteMovimento(const QString& filial, const QDate& data);
    // Writes the cached record in a transaction of its own unless one is open.
    void GravaMapa();
    // The distinct ICMS rates with tax of the day; false (slots untouched) when more than seven.
    bool PreparaAliquotas(const QString& filial, const QDate& data);
    void AbreRelatorio(const QString& filial, const QDate& data);
    void Fecha();

private:
    TZConnection* m_conexao;
};

extern TdmMRDC* dmMRDC;
TdmMRDC* CriaDmMRDC();
