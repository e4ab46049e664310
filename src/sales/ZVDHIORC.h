#pragma once
// TdmHistoricoOrcamento: the data of the DAV movement window (TfrmHistoricoOrcamento) and of
// its print (TfrmImpMovDav). Each window makes its own instance, so two open windows search
// and print their own DAVs; one more instance (dmHistoricoOrcamento) is made at start-up.
// Every query runs on the session's live connection.
//
// The search and the four tabs:
//   qrOrcamento      the DAVs of the filter (AbreOrcamentos): an outer DISTINCT over the union
//                    of the DAV items already billed (with the separations of the sale item)
//                    and of the DAV items with their own separations; manifest and separation
//                    situations act on those rows, so a DAV qualifies when one of its items
//                    does. Weight (PESBRU) and volume are the DAV's whole weight, a
//                    substituted item weighing what the box of its loose item weighs.
//   qrNotas          the notes that billed the DAV's items, those whose items name one of
//                    them as their origin, and the notes derived from those (branch and
//                    number of the DAV: both titles of one number together).
//   qrRomaneios      the manifests reached through the separations of the billed sale items
//                    and through the separations of the DAV items, with carrier and driver.
//   qrItensRomaneio  the items of those manifests, shown filtered to the current manifest
//                    (FiltraItensRomaneio).
//   qrSeparacoes     the separations of the DAV's items (type 'O' always) with the quantity
//                    still to separate.
//   qrItens          the DAV's items; REPLICAR is an in-memory mark, 'T' for every row each
//                    time the items are read (the print selection).
// The print (ZVDHIORCImpressao.cpp): qrPedido, qrDocFis, qrdyn_Item, qr_Servicos,
// qr_SrvAdicionais, qr_Sug, qr_IndCli, qr_Parentes, qr_Contatos, qr_Tarefas, qr_MultVendedor,
// each reached by the name of its data source (FonteDados).
//
// Every filter value, key and item list reaches the server as a bound parameter.
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

// The active filters of a search; an empty value is a filter not in use.
struct TFiltroHistoricoOrcamento {
    QString filcli, codcli;
    QString situacaoDav;       // FLGORC
    QString filven, codven;    // the seller, FILUSU + CODUSU split 3 + 3
    QDate de, ate;             // both or none
    QString codfil, numped;    // the DAV
    QString situacaoRomaneio;  // FLGROM
    QString situacaoSeparacao; // FLGIVO
    QString regiao;            // TD_REG code
    QString titulo;            // TIPPED; empty keeps 'O' and 'S'
    bool AlgumFiltro() const;
};

// The DAV number as typed, normalised: a text shorter than 9 characters trimmed and
// zero-filled on the left to 8; a longer one (the printed "00" form) replaced by its
// characters 3 to 10.
QString NormalizaNumeroDav(const QString& texto);

// A DAV key handed over as the history reference: characters 1-3 branch, 4 type, 5-12
// number. False when the text is too short to hold one.
struct TChaveDav {
    QString codfil, tipped, numped;
};
bool LeChaveDav(const QString& referencia, TChaveDav& chave);

class TdmHistoricoOrcamento : public QObject {
    Q_OBJECT
public:
    explicit TdmHistoricoOrcamento(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmHistoricoOrcamento() override;
    TZConnection* Conexao() const;

    TZQuery *qrOrcamento, *qrNotas, *qrItens, *qrRomaneios, *qrItensRomaneio, *qrSeparacoes;
    // The print.
    TZQuery *qrPedido, *qrDocFis, *qrdyn_Item, *qr_Servicos, *qr_SrvAdicionais, *qr_Sug, *qr_IndCli, *qr_Parentes,
        *qr_Contatos, *qr_Tarefas, *qr_MultVendedor;

    // Runs VINCULA_ROMANEIO in a transaction of its own; on failure rolls it back and throws.
    void VinculaRomaneio();
    // qrOrcamento rebuilt for the filter and opened.
    void AbreOrcamentos(const TFiltroHistoricoOrcamento& filtro);
    // The four tabs of the current DAV row (nothing when there is none).
    void AbreDetalhes();
    void FechaDetalhes();
    void FechaTudo();
    // qrItensRomaneio shown for the current manifest only.
    void FiltraItensRomaneio();
    // Sets the print mark of every item: 'T', 'F', or inverted.
    enum class TMarcacao { Todos, Nenhum, Inverte };
    void MarcaItens(TMarcacao marcacao);
    // NUMITE of the marked items, in grid order.
    QList<int> ItensMarcados() const;

    // The print: the data source names of the report holder's pipelines and their datasets
    // ("dsPedido" -> qrPedido ...); nullptr for an unknown name.
    TZQuery* FonteDados(const QString& nome) const;
    // Opens every print dataset for the current DAV and the given items (ZVDHIORCImpressao.cpp).
    void AbreImpressao(const QList<int>& itens);
    void FechaImpressao();

private:
    void CriaImpressao();
    void AbreItensImpressao(const QList<int>& itens);
    TZConnection* m_conexao;
};

extern TdmHistoricoOrcamento* dmHistoricoOrcamento;
