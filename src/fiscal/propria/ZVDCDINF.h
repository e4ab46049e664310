#pragma once
// TdmImpNFePropria: the data module of "Importação de NF-e própria". It records an NF-e the
// branch issued itself, as the import frame read it, as a sale of the current branch: one
// ZV_VEN header and one ZV_IVE row per item, written together or not at all.
//
//     if (!dm.NFeJaImportada(NumeroNotaVenda(nfe.Numero), nfe.Chave))
//         dm.GravaVenda(nfe);      // raises on any failure; nothing is left written
//
// qr_Venda and qr_ItemVenda are empty selects of the two tables (cached updates, every
// column of the table in their insert); qr_UsoGeral runs the look-ups (the duplicate check,
// the series title, the price table, the next sale number). The conversions of the note's
// values into the columns are the free functions below.
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
class TXMLNFe;
class TXMLItemNFe;

// The note number as sales keep it: trimmed and right-aligned with blanks to 6.
QString NumeroNotaVenda(const QString& numero);
// Series trimmed and left-padded with '0' to 2, then the number trimmed and padded with
// '0' to 6 ("1", "42" give "01000042").
QString CodigoAvulso(const QString& serie, const QString& numero);
// The CFOP without dots, right-padded with '0' to 6 ("6.108" gives "610800").
QString NaturezaFiscalVenda(const QString& cfop);
// The origin (first character of origin-plus-CST, 0 when not a digit) and the CST or
// CSOSN (characters 2 to 4).
int OrigemMercadoria(const QString& origemCst);
QString SituacaoTributaria(const QString& origemCst);
// Who pays the freight as sales keep it, from the reader's modality (modFrete '0' read as
// 1, '1' as 2, '2' as 0, '9' as 3): 1, 2, 0 and 9; anything else 0.
int IndicadorFreteVenda(int modalidadeLida);

class TdmImpNFePropria : public QObject {
    Q_OBJECT
public:
    // Without a connection the session's default connection is used.
    explicit TdmImpNFePropria(TZConnection* conexao = nullptr, QObject* owner = nullptr);
    ~TdmImpNFePropria() override;

    TZConnection* Conexao() const { return m_conexao; }

    TZQuery* qr_Venda;
    TZELVARUpdateSQL* UpdateVenda;
    TZQuery* qr_ItemVenda;
    TZELVARUpdateSQL* UpdateItemVenda;
    TZQuery* qr_UsoGeral;

    // The current branch already has a sale with this number (padded as NumeroNotaVenda)
    // and, when the key is not blank, this access key. The series is not compared.
    bool NFeJaImportada(const QString& numeroNota, const QString& chaveAcesso);
    // The next sale number of sequence SQVEN, right-aligned with blanks to 10.
    QString ProximaSequencia();
    // TITAVU of the series in TD_SER (null when the series has none).
    QString TituloSerie(const QString& serie);
    // FILPRE and CODPRE of the configuration.
    void TabelaPreco(QString& filial, QVariant& codigo);

    // Reopens the two write datasets empty.
    void AbreTabelasVenda();
    // Writes the header and every item in one transaction (the connection's own when one is
    // already open). Raises on any failure after throwing the unwritten rows away.
    void GravaVenda(const TXMLNFe& nfe);
    // Throws away the pending rows of the write datasets that are open.
    void CancelaPendentes();

private:
    void PreencheVenda(const TXMLNFe& nfe);
    void PreencheItem(const TXMLItemNFe& item, const TXMLNFe& nfe);
    TZConnection* m_conexao;
};
