#pragma once
// TdmAchaPDI: the reads of the purchase import from the integration tables (TI_COM, TI_ICO,
// TI_PAG). The search (qrDin_Pedido) lists the waiting purchases (never those already taken,
// FLGEST 'Q') with the supplier's names and the user who asked for it; every typed filter is
// a bound value. The import reads one header, its items with the grade item of their
// external code (ZV_GRA.CODEXT) and the internal CFOP code (the integration's CFOP, else
// 1102 for a note of SC and 2102 otherwise), the order line an item names, and the
// instalments of that supplier's note.
#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

struct TFiltroImportacaoCompra {
    bool porFornecedor = false; // the box "Fornecedor:": branch, code, series, subseries, note
    QString filial, codigo, serie, subserie, nota;
    bool periodo = false;
    QDate inicio, fim;
};

class TdmAchaPDI : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaPDI(QObject* owner = nullptr, TZConnection* conexao = nullptr);

    TZQuery* qrDin_Pedido; // the search
    TZQuery* Fornecedor;   // NOMCLI, ULTNOM, REPASE_FOR of the chosen supplier

    void Pesquisa(const TFiltroImportacaoCompra& filtro);
    void FechaPesquisa();
    void AbreFornecedor(const QString& filfor, const QString& codfor);
    // The chosen header with FILFRN, CODCLIF, CODMOE, MOEJUR, NUMEND and CFOP.
    void LeCabecalho(TZQuery& q, const QString& codfil, const QString& numnot, const QString& codfor,
                     const QString& codser);
    // The items of the note (CFOCOD by the header's state `ufnota`).
    void LeItens(TZQuery& q, const QString& codfil, const QString& numnot, const QString& codser,
                 const QString& codfor, const QString& ufnota);
    // The order line of an item (CODFIL, NUMPED, NUMITE, ORDITE, QTDITE, DESMOE, VLRITE, CODMOE):
    // by its search code and supplier (pharmacy; the last matching line, whole), else the line
    // it names or the line that continues it.
    void LeItemPedido(TZQuery& q, bool farmacia, const QString& codbus, const QString& codfor, const QString& filped,
                      const QString& codped, const QVariant& iteped);
    // The instalments of the supplier's note.
    void LeParcelas(TZQuery& q, const QString& codfil, const QString& codser, const QString& numnot,
                    const QString& codfor);

    TZConnection* Conexao() const { return m_conexao; }

private:
    TZConnection* m_conexao;
};
