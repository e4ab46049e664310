#pragma once
// TdmAplicaDistribuicao: the data of the window that applies stock distributions. Lists the
// movements between two branches (qrDin_Distribuicao, the mark APLICA kept in memory) with
// the unit transfer value VLRTRA, and turns the marked ones into one purchase order of the
// destination branch whose supplier is the origin branch:
//
//   - the order number comes from the code counter ("PED", width 8) in its own transaction;
//   - one transaction then writes the ZV_PED header, one ZV_IPE item per movement (in the
//     list's order, numbered 1, 2, 3 ...), the totals, and moves each movement from 'A' to
//     'T' recording the applying user and the order item. A movement that is no longer 'A'
//     (processed meanwhile by another workstation) fails the whole processing, so no
//     movement is ever ordered twice.
//
// Item values (ValoresItemTransferencia): the unit value is the transfer value rounded
// (ArredondaValor, 4 decimals); the line value the unit value times the ordered quantity
// times the conversion factor (VALCON, 1 when not above 0), rounded to 2 decimals; VLRVEN
// the unit value. A missing or zero transfer value gives 0.01 for all three. The order's
// totals sum the lines.
#include "ZVUCurrency.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

struct TValoresItemTransferencia {
    Currency VLRUNI, VLRITE, VLRVEN;
    double QTDITE = 0;
};
TValoresItemTransferencia ValoresItemTransferencia(Currency vlrtra, double qtdmov, double valcon);

struct TFiltroAplicaDistribuicao {
    QString origem, destino;
    QString estado;           // 'A' or 'T'; empty: every state
    QDate data;               // invalid: any day
    int departamento = -1;    // -1: any
    int classes[4] = {-1, -1, -1, -1};
    QString filcla, seqcla;   // classification; empty: any
};

// A marked movement as the processing takes it.
struct TMovimentoAplicar {
    QString CODFIL, SEQUEN, FILMAT, CODMAT, UNIDAD, UNIFOR, REFPRO;
    int NUMITE = 0, CODCOR = 0, CODTAM = 0;
    double QTDMOV = 0, VALCON = 0;
    Currency VLRTRA;
};

class TdmAplicaDistribuicao : public QObject {
    Q_OBJECT
public:
    explicit TdmAplicaDistribuicao(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmAplicaDistribuicao() override;
    TZConnection* Conexao() const { return m_conexao; }

    TZQuery *qrDin_Distribuicao, *qrCFG;
    TZELVARUpdateSQL* upDistribuicao;

    // The configuration: the four class captions (the class number and "ª Classe" when not
    // configured), whether each is configured, and the classification's name.
    void AbreConfiguracao();
    QString Classe(int n) const;
    bool ClasseConfigurada(int n) const;
    QString NomeClassificacao() const;
    // DESCLA of a classification.
    QString DescricaoClassificacao(const QString& filial, const QString& sequencia);

    void Pesquisa(const TFiltroAplicaDistribuicao& f);
    // The next order number of the branch, right-aligned to 8; empty when the counter failed
    // (it showed why).
    QString NumeroPedido(const QString& destino);
    // The order and its items in one transaction (see the file comment); errors reach the
    // caller with everything rolled back.
    void GeraPedido(const QString& numped, const QString& origem, const QString& destino,
                    const QVector<TMovimentoAplicar>& movimentos);

private:
    TZConnection* m_conexao;
};
