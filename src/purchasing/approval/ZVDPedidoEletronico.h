#pragma once
// TdmPedidoEletronico: the data module of the electronic purchase orders ("Pedidos
// Eletrônicos"). qrFornecedores lists the suppliers that take electronic orders;
// qrDin_Pedidos the authorised orders of one supplier and branch with the mark STATUS (in
// memory), the view of their lines (VIEWS) and their file name (NOMARQ). The rest reads the
// settings of a supplier and branch, the lines of an order, the items without a supplier
// reference, and marks an order as sent.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TZConnection;
class TZQuery;

// ZV_CFG keys and the ZV_CLIXFIL row of a supplier and ordering branch.
struct TConfigPedidoEletronico {
    QString filBasf, codBasf, filCob, filEnt, filCmd, codCmd;
    bool temFornecedorFilial = false;
    QString meuCod, endFtp, usuFtp, senFtp, masPed;
    bool usaRef = false;
    QString nomeFornecedor;
};

class TdmPedidoEletronico : public QObject {
    Q_OBJECT
public:
    explicit TdmPedidoEletronico(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmPedidoEletronico() override;
    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrFornecedores, *qrDin_Pedidos;

    void AbreFornecedores();
    // situação: naoEnviados and/or enviados (sent ones within the period).
    void AbrePedidos(const QString& filfor, const QString& codfor, const QString& codfil, bool naoEnviados, bool enviados,
                     const QDate& inicio, const QDate& fim);
    TConfigPedidoEletronico LeConfiguracao(const QString& filfor, const QString& codfor, const QString& codfil);
    // The order's lines from its view, in the order of the file (the view's header first,
    // then the items by number).
    QStringList LinhasPedido(const QString& visao, const QString& codfil, const QString& numped, const QString& filfor,
                             const QString& codfor);
    // "REFPRO - DESMAT" of the order's items without a reference of the supplier.
    QStringList ItensSemReferencia(const QString& codfil, const QString& numped, const QString& filfor, const QString& codfor);
    // DATENV and NOMARQ of the order in one transaction; `antesDoCommit` runs inside it
    // just before the commit (the order file takes its place there).
    void MarcaEnviado(const QString& codfil, const QString& numped, const QString& filfor, const QString& codfor,
                      const QString& nome, const std::function<void()>& antesDoCommit);

private:
    TZConnection* m_conexao;
};
