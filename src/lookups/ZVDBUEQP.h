#pragma once
// The data module of the equipment search (TfrmBusEqui): qr_buseqp serves the direct lookup
// and the search; the type tree is read level by level; the customer's name comes from the
// session's scratch query.
#include <QObject>
#include <QString>
#include <QVector>

class TSqlAdd;
class TZConnection;
class TZQuery;

// One equipment type of the tree.
struct TTipoEquipamento {
    QString filial, sequencia, descricao;
    int imagem = 0;
};

// The filters of an equipment search.
struct TFiltroEquipamento {
    QString filialCliente, codigoCliente;
    // The chosen type (both empty: no type filter) and whether its sub-types count too.
    QString filialTipo, sequenciaTipo;
    bool componentes = false;
};

// The statement of the search (the type tree in the server's dialect when components
// are asked).
void MontaSqlEquipamentos(TSqlAdd& sql, const TFiltroEquipamento& f);
// Every type below the start key (branch followed by sequence), the start included, as
// the server's hierarchical query gives them.
QString MontaSqlSubtipos(const QString& chaveInicial);

class TdmBusEqui : public QObject {
    Q_OBJECT
public:
    explicit TdmBusEqui(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmBusEqui() override;

    TZQuery* qr_buseqp;

    // The direct lookup; the key as given. The query stays on the row found.
    bool ExisteEquipamento(const QString& filial, const QString& sequencia);
    // The types whose parent is the key (branch followed by sequence); the roots for an
    // empty key. By name.
    QVector<TTipoEquipamento> TiposFilhos(const QString& chavePai);
    // NOMCLI of the partner; empty when it does not exist.
    QString NomeCliente(const QString& filial, const QString& codigo, bool* existe = nullptr);

private:
    // The connection given, else the default connection as it is when asked (the module
    // may be built before the session connects).
    TZConnection* Conexao() const;
    TZConnection* m_conexao;
};

extern TdmBusEqui* dmBusEqui;
TdmBusEqui* CriaDmBusEqui();
