#pragma once
// The data module of the purchase-order search (TfrmAchaPed) and the rules of its search.
//
// qrDin_Pedido lists orders (ZV_PED, key CODFIL + NUMPED) with their supplier, approver and
// requester; qr_DetPedido lists the open items of the listed orders that no purchase has
// received yet (ticking mode only); both keep ticks (VIRTUAL) in memory only. Fornecedor
// gives the supplier's names, LocalizaGrade the grade item of the product-reference filter.
// Replenishment orders between branches carry the supplier code "     0". Values typed by a
// person or handed in by a caller reach the statements quoted by the one quoting routine.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The code of the branch that supplies a replenishment order.
extern const QString FornecedorReposicao;  // "     0"

// The filters of an order search as the dialog holds them.
struct TFiltroPedido {
    bool reposicao = false;  // replenishment orders only
    bool fornecedor = false;
    QString filFornecedor, codFornecedor;
    bool pedidoFornecedor = false;
    QString pedFor;
    // "Entregue" 'E', "Em aberto" 'A', "Cancelado" 'C', "Autorizado" '2', "Reprovado" '0'.
    std::array<bool, 5> situacoes{{true, true, true, true, true}};
    QDate inicial, final;
    bool produto = false;
    QString refPro;
    // The caller's grade references, each already quoted, joined with ",".
    QString referencias;
};

void MontaSqlPedidos(TSqlAdd& sql, const TFiltroPedido& f);
void MontaSqlItensPedido(TSqlAdd& sql, const TFiltroPedido& f);
// The reference filter: each reference quoted, joined with ",".
QString MontaFiltroReferencias(const QStringList& referencias);

class TdmAchaPed : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaPed(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaPed() override;

    TZQuery* qrDin_Pedido;
    TZQuery* qr_DetPedido;
    TZQuery* Fornecedor;
    TZQuery* LocalizaGrade;

    bool ExistePedido(const QString& filial, const QString& numero);
    void AbreFornecedor(const QString& filial, const QString& codigo);
    void AbreLocalizaGrade(const QString& referencia);
    void MontaPesquisa(const TFiltroPedido& f);
    void MontaItens(const TFiltroPedido& f);
    // Items of the selected orders ("CODFIL;NUMPED" entries) only; none while empty.
    void FiltraItens(const QStringList& selecao);

private:
    QStringList m_selecao;
};

extern TdmAchaPed* dmAchaPed;
TdmAchaPed* CriaDmAchaPed();
