#pragma once
// TdmImpNFE: the data module of the NF-e import frame. It holds the frame's three
// in-memory tables (issuer, recipient, items: rows of no database table, an empty select
// on DUAL with cached updates that are never applied), the product-supplier tax query
// qr_IFO and the scratch query qr_Geral, on which the reading of a file looks up the
// state, the series, the branch and the partners (every value bound).
#include <QObject>
#include <QString>

#include "ZVUCurrency.h"

class TZConnection;
class TZQuery;

// What the reading needs of the current branch's TD_FIL row.
struct TFilialNFe {
    bool Existe = false;
    QString Cnpj;   // CGCFIL as typed
    QString Regime; // REGTRI, 'S' Simples Nacional
    QString Lucro;  // TIPLUC, 'P' presumed profit
    QString UF;     // UFLOJA
    QString Inscricao; // IE_FIL
    QString RegimeEspecial; // REGESP
};

// The first row of a product lookup of the item matching.
struct TProdutoLocalizado {
    QString FilialMaterial, CodigoMaterial, DescricaoMaterial, Especificacao, ReferenciaBasica, Referencia;
    int CodigoCor = 0;
    int CodigoTamanho = 0;
};

// Replacement cost and tolerances of a grade item (a missing price row gives 0).
struct TCustoReposicaoGrade {
    Currency Preco, Grade, ToleranciaValor, ToleranciaPercentual;
};

// A product-supplier tax row (ZV_IFO), as the frame reads and writes it.
struct TImpostosFornecedor {
    QString Filial, Sequencia; // CODFIL + SEQUEN; empty for a new row
    QString FilialMaterial, CodigoMaterial, FilialFornecedor, CodigoFornecedor, UFOrigem;
    Currency PERIPI, PERICM_INT_ORIG, PERICM_INT_DEST, PERICM_FOR_DEST, REDICM, PERMVA;
    QString ORIPRO, ICMTIP, FLGSUB, FLGRED_ICM_P_ST;
};

class TdmImpNFE : public QObject {
    Q_OBJECT
public:
    // Without a connection the session's default connection is used.
    explicit TdmImpNFE(TZConnection* conexao = nullptr, QObject* owner = nullptr);
    ~TdmImpNFE() override;

    TZConnection* Conexao() const { return m_conexao; }

    TZQuery* qr_Emitente;
    TZQuery* qr_Destinatario;
    TZQuery* qr_Item;
    TZQuery* qr_IFO;
    TZQuery* qr_Geral;

    // Opens the three in-memory tables empty (each already open is left as it is).
    void AbreTabelas();
    // Deletes every row of the open tables and closes them and the scratch query.
    void LimpaTabelas();

    // The abbreviation of the state whose IBGE code is the one given; empty when none.
    QString EstadoDoCodigoIBGE(int codigo);
    // The series is a CODSER of TD_SER.
    bool SerieCadastrada(const QString& serie);
    TFilialNFe DadosFilial(const QString& filial);
    // A supplier (a partner with the role 'F') whose own document or one of whose
    // addresses' documents is the one given; the first by key.
    bool LocalizaFornecedor(const QString& documento, QString& filial, QString& codigo);
    // A partner whose document is the one given; simples tells its SIMPLE is 'T'.
    bool LocalizaCliente(const QString& documento, QString& filial, QString& codigo, bool& simples);

    // Registration of a party: 0 the current branch (its CGCFIL and the document compared
    // by their digits), 1 a supplier (TV_FOR), 2 any partner (TV_PAR); a partner also
    // counts when one of its addresses (ZV_END) carries the document.
    bool DocumentoCadastrado(int tipoParte, const QString& documento, const QString& filialAtual);

    // The general lookup of an item's code: the grade reference, an extra bar code, for
    // an own NF-e the basic reference and the product code (several grade items give
    // colour and size -9 and no reference), and, when asked, the point-of-sale reference
    // (branch, code, "-", colour, "-", size). Goods (TIPPRO not "1") or services only.
    // The attempts keep their order; the first row decides.
    bool LocalizaProduto(const QString& codigo, bool notaPropria, bool referenciaPDV, bool servico,
                         TProdutoLocalizado* produto);
    // A supplier's own reference (ZV_REF, TIPFOR "F") of a grade item; the first group decides.
    bool LocalizaProdutoFornecedor(const QString& codigo, const QString& filialFornecedor,
                                   const QString& codigoFornecedor, bool servico, TProdutoLocalizado* produto);
    // The grade item's costs and tolerances with the configured price table's cost;
    // false without the grade item.
    bool CustoReposicao(const QString& filmat, const QString& codmat, int codcor, int codtam,
                        TCustoReposicaoGrade& custo);
    // The ST margin row (ZV_IUF) of the product for the state and the special regime of
    // the purchasing branch (ZV_CFG.FILCMP, else ZV_IDF.CODLOJ); false without one.
    bool MargensST(const QString& filmat, const QString& codmat, const QString& estado, Currency& mvaVenda,
                   Currency& mva04, Currency& mva07, Currency& mva12);
    // The ZV_IFO row of product, supplier and origin state (qr_IFO); false without one.
    bool LeImpostosFornecedor(const QString& filmat, const QString& codmat, const QString& filfor,
                              const QString& codfor, const QString& ufOrigem, TImpostosFornecedor& dados);
    // Writes the row at once: an insert when it has no key (the database numbers it), else
    // an update of the columns the check may change (FLGRED_ICM_P_ST is never written).
    void GravaImpostosFornecedor(const TImpostosFornecedor& dados);

private:
    TZConnection* m_conexao;
};
