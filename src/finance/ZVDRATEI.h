#pragma once
// The default apportionment of a managerial account, the data of its two dialogs:
//   TdmRateioPlanoContas   cost centres (ZV_CTAXDCUS, names from TD_CUS), global dmRateioPlanoContas
//   TdmRateioCtaxDctr      business units (ZV_CTAXDCTR, names from TD_CTR), global dmRateioCtaxDctr
// Both are a TdmRateioConta: qrRateio holds the account's rows with the name of each (and the
// name as read, OLD_<name>), cached until Grava; the list qrLista offers every name; updRateio
// writes the rows by their old key. Every value is bound.
#include <QObject>
#include <QString>

class TZELVARUpdateSQL;
class TZQuery;

// What tells the two apportionments apart.
struct TDefinicaoRateioConta {
    const char* nomeDm;
    const char* tabela;      // ZV_CTAXDCUS / ZV_CTAXDCTR
    const char* alias;       // CXD / CXR
    const char* referencia;  // TD_CUS / TD_CTR
    const char* codigo;      // CODCUS / CODCTR
    const char* nome;        // CENCUS / DESCTR
    bool codigoTexto;        // CODCUS is text, CODCTR a number
    bool listaOrdenada;      // the business units are listed by name
    bool chaveComTipo;       // the key of ZV_CTAXDCTR has TIPCTA
};

class TdmRateioConta : public QObject {
    Q_OBJECT
public:
    TdmRateioConta(const TDefinicaoRateioConta& definicao, QObject* owner);
    ~TdmRateioConta() override;
    const TDefinicaoRateioConta& Definicao() const { return m_def; }

    TZQuery *qrRateio, *qrLista;
    TZELVARUpdateSQL* updRateio;

    // The rows of the account (a condition for each value given) and the list of names.
    void Abre(const QString& codfil, const QString& sequen, const QString& tipcta);
    // The code of a name of the list (null when the list has no such name).
    QVariant CodigoDoNome(const QString& nome);
    // The cached rows written and committed in one transaction; raises on failure (rolled back).
    void Grava();

private:
    TDefinicaoRateioConta m_def;
};

class TdmRateioPlanoContas : public TdmRateioConta {
    Q_OBJECT
public:
    explicit TdmRateioPlanoContas(QObject* owner = nullptr);
    ~TdmRateioPlanoContas() override;
};

class TdmRateioCtaxDctr : public TdmRateioConta {
    Q_OBJECT
public:
    explicit TdmRateioCtaxDctr(QObject* owner = nullptr);
    ~TdmRateioCtaxDctr() override;
};

extern TdmRateioPlanoContas* dmRateioPlanoContas;
extern TdmRateioCtaxDctr* dmRateioCtaxDctr;
TdmRateioPlanoContas* CriaDmRateioPlanoContas();
TdmRateioCtaxDctr* CriaDmRateioCtaxDctr();
