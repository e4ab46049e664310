#pragma once
// TdmRecProduto: the data of the goods receipt (TfrmRecProduto) and of its order-items
// window (TfrmBuscaPedidos).
//
//   qrDin_Recepcao      the receipt of one note (ZV_RCP), cached; opened empty (an
//                       impossible key) until a note is chosen; updRecepcao writes it by the
//                       old CODFIL + SEQUEN (a new row goes in without SEQUEN: the database
//                       numbers it).
//   Item                the receipt's ZV_IRC rows with the grade item's names (TV_IPR), the
//                       unit, the decimals flag and the current reference, ordered by NUMITE,
//                       and the working columns NOVAREF (new reference) and INSERE_REFERENCIA;
//                       cached, updItem writes ZV_IRC only.
//   Fornecedor          the supplier's names (TV_FOR); Detalhe one grade item's details;
//   ItensRelat          the printed list, ordered by storage location (LOCALIZACAO is the
//                       location through ZV_CFG.MASK_LOCALI);
//   qrDin_REF           the new-reference check;
//   qrDin_BuscaVazia    the typed order list (in memory: CODFIL, NUMPED);
//   qrDin_BuscaPedidos  the items of the supplier's orders.
//
// Grava writes a receipt in one transaction (new references, the receipt, its items in three
// passes) and marks the caches applied only after the commit; a failure rolls everything back
// and leaves every change pending.
#include <QObject>
#include <QString>
#include <QPair>
#include <QStringList>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
class TVirtualTable;

// A grade item's details as an item row takes them.
struct TDetalheGrade {
    QString FILMAT, CODMAT, DESMAT, ESPMAT, UNIMED, DECIMA, NOMDIV, NOMITDIV, NOMSUB, NOMITSUB, REFPRO;
    int CODCOR = 0, CODTAM = 0;
};

class TdmRecProduto : public QObject {
    Q_OBJECT
public:
    explicit TdmRecProduto(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRecProduto() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrDin_Recepcao, *Item, *Fornecedor, *Detalhe, *ItensRelat, *qrDin_REF, *qrDin_BuscaPedidos, *Configuracao;
    TVirtualTable* qrDin_BuscaVazia;
    TZELVARUpdateSQL *updRecepcao, *updItem;

    // The receipt dataset opened with no row (all key values empty).
    void AbreRecepcaoVazia();
    // The receipt of a note; a blank subseries matches only a receipt without one.
    void AbreRecepcao(const QString& filfor, const QString& codfor, const QString& codser, const QString& subser,
                      const QString& numnot);
    // The items and the printed list of a receipt (empty keys: none).
    void AbreItens(const QString& codfil, const QString& sequen);
    void AbreRelatorio(const QString& codfil, const QString& sequen);
    // Closes a dataset dropping its pending changes.
    static void Descarta(TZQuery* q);
    // The supplier's names; false when the key is no supplier.
    bool LeFornecedor(const QString& filfor, const QString& codfor);
    // TIPPAR of the supplier row read last.
    QString TipoFornecedor() const;
    bool LeDetalhe(const QString& filmat, const QString& codmat, int codcor, int codtam, TDetalheGrade& d);
    // Branches as "code (name)" with their codes.
    QList<QPair<QString, QString>> Filiais();
    // A grade item whose reference or extra bar code is the text (trimmed): its product text
    // (TextoProdutoReferencia); empty when none.
    QString ProdutoComReferencia(const QString& referencia);
    // ZV_CFG.MASK_LOCALI (the configuration row opened when closed).
    QString MascaraLocalizacao();

    // Writes the receipt and its items; the key the receipt got (CODFIL, SEQUEN) afterwards.
    void Grava();
    QString CodfilGravado() const { return m_codfil; }
    QString SequenGravado() const { return m_sequen; }
    // Deletes the open receipt and its items in one transaction.
    void Exclui();

    // The supplier's order items: every order or the listed keys (CODFIL + NUMPED right-
    // aligned to 8), only authorised ones or the open ones too. The rows found.
    int BuscaPedidos(const QString& filfor, const QString& codfor, bool todos, bool autorizados,
                     const QStringList& chaves);
    // The typed order list reopened empty.
    void AbreListaPedidos();

private:
    void AtualizaReferencias();
    TZConnection* m_conexao;
    TZQuery* m_consulta;
    QString m_codfil, m_sequen, m_mascara;
    bool m_mascaraLida = false;
};
