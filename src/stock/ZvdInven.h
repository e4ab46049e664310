#pragma once
// TdmInventario: the data of the window "Inventários" (TfrmInventario).
//
//   Inventario   the header (ZV_INV with the creator's and closer's nicknames CRIADOR and
//                ENCERRADOR and the sub-stock name DESMUL), cached, written by updInventario.
//   Itens        the items (ZV_IIN with the product, grade, balance and location columns,
//                DIFERE and EM_TRANSITO), cached, written by updItens; built by AbreItens.
//   PreencheItem the item-fill query: one grade item's data and its balance in a branch.
//   Coletores    the collector layouts (TD_COL) ordered by name.
//
// Grava writes both caches in one transaction; Aplica turns the differences into stock
// entries and closes the inventory in one transaction that locks the header first. The
// collector import's steps run inside the caller's transaction (the window holds it open
// over the review window).
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TLayoutColetor;

// The nine orderings of "Ordenar por:".
QStringList OrdensInventario();

class TdmInventario : public QObject {
    Q_OBJECT
public:
    explicit TdmInventario(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmInventario() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *Inventario, *Itens, *PreencheItem, *Coletores, *Abertos, *Leituras;
    TZELVARUpdateSQL *updInventario, *updItens;

    // The header of (branch, sequence right-aligned); false when there is none.
    bool AbreInventario(const QString& codfil, const QString& sequen);
    // The items of the loaded header in the order of "Ordenar por:" (index of OrdensInventario);
    // semDesativados leaves out the inactive products (negative SIGNAT).
    void AbreItens(const QString& codfil, const QString& sequen, int ordem, bool semDesativados = false);
    static QString SqlItens(int ordem, bool semDesativados = false);
    // The highest item number stored for the count (rows left out of the list included).
    int MaiorItem(const QString& codfil, const QString& sequen);
    void FechaTudo();

    // One grade item's row data in the typed branch (sub-stock of the header or all).
    bool AbrePreencheItem(const QString& referencia, const QString& codfil, const QVariant& codmul);
    // True for a product whose subdivision keeps its balance under another size.
    bool ControlaEmbalagem(const QString& filmat, const QString& codmat, int codcor, int codtam);
    bool ProdutoKit(const QString& filmat, const QString& codmat);
    QString ReferenciaGrade(const QString& filmat, const QString& codmat, int codcor, int codtam);

    // Both caches in one transaction; errors reach the caller with everything pending. The
    // header is locked first and must still be in the state it was loaded in, else a
    // TZelvarException says so and nothing is written.
    void Grava();
    // Inside the caller's transaction: locks the header row and raises TZelvarException
    // when it is gone or its state differs from the one loaded.
    void TravaCabecalho();
    // The stock entries of the differences (date mode 1 now, 2 the creation date; todos:
    // also items without any count) and the header closed by the user at `agora`. Raises
    // when the inventory is no longer open or anything fails; nothing stays written then.
    void Aplica(int modoData, bool todos, const QString& filusu, const QString& codusu, const QDateTime& agora);

    // Open-inventory check: the colliding items (inventario, Produto, Referencia) into Abertos.
    // `condicao` is an SQL fragment over iin and aINV, or a one-row query "... FROM DUAL".
    // `limite` > 0 limits the list (order kept: ordered inside, limited outside).
    void ConsultaAbertos(const QString& condicao, const QString& codfil, int limite);
    static QString SqlAbertos(const QString& condicao, int limite);

    // Collector layouts.
    void AbreColetores();
    TLayoutColetor LayoutAtual() const;
    // Import steps (inside the caller's transaction).
    void InsereLeitura(const QString& referencia, const QString& codfil, const QString& quantidade, bool zerosEsquerda);
    void AbreLeituras();
    void AtualizaContagens(const QString& codfil, const QString& sequen);
    void LimpaLeituras();
    int ContaLeituras();

    // The configured export command; empty when none.
    QString ObtemSqlExportacao();
    QStringList ExecutaExportacao(const QString& sql);

private:
    TZConnection* m_conexao;
    TZQuery* m_consulta;
    TZQuery* m_insereLeitura;
    int m_modoInsercao = -1;
};
