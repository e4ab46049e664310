#pragma once
// The data module of the goods-reception search (TfrmAchaRecProduto) and the rules of its
// SQL. qrDin_Recepcao is the result (rebuilt on every search) and also answers the key
// check and the silent read of a reception's document; Fornecedor gives the name of the
// supplier typed in the filter. Typed and passed values reach the SQL as bound parameters.
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

class TSqlAdd;
class TZConnection;
class TZQuery;

struct TFiltroRecepcao {
    QDate inicial, final;
    bool fornecedor = false;
    QString filFor, codFor;
};

// Final date after the workstation's present moment, or initial after final: the message;
// else empty.
QString VerificaPeriodoRecepcao(const QDate& inicial, const QDate& final, const QDateTime& agora);
bool FiltroFornecedorRecepcaoAtivo(const TFiltroRecepcao& f);
// The search statement: the conditions extend the inner join's ON clause (no WHERE).
void MontaSqlRecepcoes(TSqlAdd& sql, const TFiltroRecepcao& f);

class TdmAchaRecProduto : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaRecProduto(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaRecProduto() override;

    TZQuery* qrDin_Recepcao;
    TZQuery* Fornecedor;

    // False without a query when branch and sequence joined and trimmed are empty.
    bool ExisteRecepcao(const QString& filial, const QString& sequencia);
    // The five outputs are written only when the reception exists; the query is closed again.
    bool ObtemDados(const QString& filial, const QString& sequencia, QString& filFor, QString& codFor,
                    QString& serie, QString& subserie, QString& numero);
    void MontaPesquisa(const TFiltroRecepcao& f);
    // The supplier's name; the code trimmed and right-aligned with blanks to 6.
    void AbreFornecedor(const QString& filial, const QString& codigo);
};

extern TdmAchaRecProduto* dmAchaRecProduto;
TdmAchaRecProduto* CriaDmAchaRecProduto();
