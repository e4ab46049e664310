#pragma once
// TdmEtiquetasProd: the data of the window "Etiquetas de Produtos" (TfrmEtiquetasProd).
//
//   DinProduto            the label list: the selection's statement (MontaSqlEtiquetas),
//                         every change kept in memory (cached, never written).
//   DinReferencia         a typed reference found as grade reference, basic reference or
//                         extra EAN (united, duplicates kept), with the label columns.
//   qrImpressao           the print list on the print connection db_Impressao: the label
//                         list's statement with " AND 1 = 0 " (its columns, no rows), filled in
//                         memory with one row per label.
//   qr_Caracterizacao...  the characterisations of the print list's current row (product,
//                         grade item, partner, address), rebuilt as the print list moves.
//   qrTabelaPrecos, qrTabelaSegundoPreco   the active price tables (the current row is the
//                         chosen table); qrConfig the default one.
//   qr_CFG / qrCabecGrid  the four class captions; Marca, qr_Produto, qrCliente the lookups of
//                         the filter panel.
#include <QObject>
#include <QString>
#include <QVariant>

class TZConnection;
class TZQuery;
struct TFiltroEtiquetas;

class TdmEtiquetasProd : public QObject {
    Q_OBJECT
public:
    explicit TdmEtiquetasProd(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmEtiquetasProd() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZConnection* db_Impressao;
    TZQuery *DinProduto, *DinReferencia, *qrImpressao;
    TZQuery *qr_CaracterizacaoPro, *qr_CaracterizacaoGra, *qr_CaracterizacaoCli, *qr_CaracterizacaoEnd;
    TZQuery *qrTabelaPrecos, *qrTabelaSegundoPreco, *qrConfig, *qr_CFG, *qrCabecGrid;
    TZQuery *Marca, *qr_Produto, *qrCliente;

    // The configuration and both price tables, positioned on the configuration's default.
    void AbreTabelasPreco();
    // The class captions: "1ª CLASSE" to "4ª CLASSE" for a level without one.
    QString CaptionClasse(int nivel) const;
    int TamanhoClasse(int nivel) const;

    // The search: the label list's statement (and the print list's) built and opened.
    void Pesquisa(const TFiltroEtiquetas& filtro, int ordem);

    // A typed reference: true when DinReferencia found a row.
    bool ProcuraReferencia(const QString& referencia, const QString& filial);
    // Copies into the label list's current row (in edit) every column DinReferencia also has.
    void CopiaReferencia();
    // The prices of a grade reference in the two tables and the promotion in force, into the
    // label list's current row (all empty without a price in one of the tables).
    void LePrecos(const QString& referencia, const QString& filialPromocao);

    // The print list rebuilt from the label list: each row repeated by its whole quantity,
    // VLRUNT the pack unit price when the conversion factor is above 0.
    void MontaListaImpressao();
    // Turns the characterisation queries' rebuild on the print list's moves on or off.
    void DefineCaracterizacoes(bool ativas) { m_caracterizacoes = ativas; }
    void AtualizaCaracterizacoes();

    // TD_ETI.RBFILE of a label format.
    QString ArquivoModelo(int codigo);

    void Fecha();

private:
    TZQuery* Nova(const char* nome, TZConnection* conexao);
    TZConnection* m_conexao;
    TZQuery* m_precos;
    bool m_caracterizacoes = true;
};
