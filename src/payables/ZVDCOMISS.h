#pragma once
// TdmComissao: the data of "Gerenciar Comissão" (TfrmComissao, ZVFCOMISS.h). Created once at
// start-up (global dmComissao); every dataset takes the session's connection when it opens.
//
//   qr_Comissao  the commissions found (MontaSqlComissao, every filter value bound), cached;
//                VIRTUAL the in-memory mark; FLGEST_OLD / FLGEST_OLD_SIT / VLRCMS_OLD the
//                situation and value as read. Only marked rows are ever written (Grava).
//
// The rules of the window are plain functions here: the value and percentage of a row, the
// moves allowed between situations, the current-account entry of a paid or reversed
// commission.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "ZVUCurrency.h"

class TZConnection;
class TZQuery;

struct TFiltroComissao {
    bool indicador = false;
    QString filInd, codInd;
    bool vendedor = false;
    QString vendedorChave;       // FILUSU followed by CODUSU
    bool cliente = false;
    QString filCli, codCli;
    bool favorecido = false;
    QString tipoFavorecido;      // 'I' or 'V'
    bool situacaoParcela = false;
    QString flgPar;
    bool situacaoComissao = false;
    QString flgCms;
    QDateTime de, ate;           // the sales period (both required)
    QString filial, serie, ecf, numero, parcela;  // "Documento:"
    int ordem = 0;               // 0 data, 1 favorecido, 2 cliente, 3 documento
};

// The listing's statement; the values go by name into `parametros`.
QString MontaSqlComissao(const TFiltroComissao& f, QVariantMap& parametros);

// VLRCMS = BASCMS x PERCMS / 100, rounded to cents.
Currency ValorComissao(Currency base, Currency percentual);
// PERCMS = VLRCMS / BASCMS x 100 (four places); with a zero base the percentage given stays.
Currency PercentualComissao(Currency valor, Currency base, Currency percentualAtual);
// The move of a marked row from `de` to `para`: empty when allowed, else the warning.
QString ValidaMudancaSituacao(const QString& de, const QString& para, bool permissaoPagar, const QString& apelido);

class TdmComissao : public QObject {
    Q_OBJECT
public:
    explicit TdmComissao(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmComissao() override;
    TZConnection* Conexao() const;

    TZQuery* qr_Comissao;
    TZQuery* Parceiro;

    // CALCULA_COMISSAO for the branch and period in its own transaction (a caller's is left to
    // its owner); errors reach the caller with the recalculation rolled back.
    void RecalculaComissoes(const QString& filial, const QDateTime& de, const QDateTime& ate);
    // Opens the listing; the rows found.
    int Pesquisa(const TFiltroComissao& f);
    // The marked rows whose situation changed are checked; the first refused move: its row
    // (RecNo) in `linha` and the warning returned. Empty when every move is allowed.
    QString VerificaMudancas(bool permissaoPagar, int& linha);
    // Writes the marked rows in one transaction: the current-account entries (2 -> P payment,
    // P -> A reversal, value not zero) in row order, then the ZV_CMS updates. On error all of
    // it is rolled back and the error reaches the caller.
    void Grava();
    // True when a marked row exists.
    bool TemMarcados() const;
    void FechaTudo();

private:
    void LancaComissaoContaCorrente(bool pagamento);
    void AtualizaComissao();
    TZConnection* m_conexao;
};

extern TdmComissao* dmComissao;
TdmComissao* CriaDmComissao();
