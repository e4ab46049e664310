#pragma once
// TDmConsultaNota: the data module of the note maintenance ("Manutenção de Notas",
// TFrmConNot) and of its report, one global instance DmConsultaNota made at start-up. It
// holds every dataset the window opens, filters and saves, with its SQL and update objects;
// the correction-letter dialog (TfrmCartaCorrecao) works on the same instance: Venda holds
// the open note and qrCartaConsulta its letters.
//
//     DmConsultaNota->AbreVenda("001", "001", "N1", "  8921", 0);   // the note by its key
//     DmConsultaNota->MontaItens(TVisaoKit::Itens);                  // its items, one kit view
//     DmConsultaNota->AbreNota("001", "      8921");                 // the same by its sequence
//
// Lives in the fiscal area (not with the window) because the correction-letter dialog of this
// area works on it; it needs nothing but the foundation.
//
// Values that reach the statements built at run time (items, instalments, authorisations,
// the cheque detail) are bound parameters or go through the quoting routine; nothing typed is
// spliced raw. The note query (Venda) hides a note whose operator, seller, plan, customer,
// nature, series or business unit row is missing (inner joins), as the window expects.
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The kit view of the items ("Produtos Kit"): the items with the kit components, the kit
// headers with the ordinary items, or what was printed on the note (components of a kit
// printed by its components, the header of one printed by its header).
enum class TVisaoKit { Itens = 0, Headers = 1, Impresso = 2 };

class TDmConsultaNota : public QObject {
    Q_OBJECT
public:
    // On the given connection (the session's main connection, as it is when the datasets
    // run, when null).
    explicit TDmConsultaNota(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TDmConsultaNota() override;

    // ---- the note and what the window shows of it
    // The note (CODFIL, NUMECF, CODSER, NUMNOT, CNT_RO): VEN.* with the computed columns.
    TZQuery* Venda;
    TZELVARUpdateSQL* upVenda;
    // Items, built by MontaItens (aliases are grid captions, "~" breaks them in two lines).
    TZQuery* qrDin_Itens;
    TZELVARUpdateSQL* up_ive;
    // Instalments (data dictionary, SqlParcelas) and one cheque for the detail window.
    TZQuery* qrDin_Parcelas;
    TZQuery* qrDin_Detalhes;
    TZQuery* qrNotaTP;
    TZQuery* qu_Serie;
    TZQuery* qrCheques;
    TZQuery* qrLanca;
    TZELVARUpdateSQL* upLanca;
    TZQuery* qrBusca;
    TZQuery* qr_Log;
    TZQuery* qr_Aut;
    TZQuery* qrVendasFaturadas;
    TZQuery* qr_Ope;
    TZQuery* qrEndEnt;
    TZQuery* qrEndFat;
    TZQuery* qrEndCob;
    TZQuery* qrVendedores;
    TZELVARUpdateSQL* upVendedores;
    TZQuery* qr_Parceiro;
    TZQuery* qrCartaConsulta;
    TZELVARUpdateSQL* upCartaConsulta;
    TZQuery* qr_Consulta_SAV;
    // ---- the report
    TZQuery* qrCliente;
    TZQuery* qrRec1;
    TZQuery* qrRec2;
    TZQuery* qrRec3;
    TZQuery* qrBaseICMS;
    TZQuery* qrTra;
    TZQuery* qrItensPedido;
    TZQuery* qr_fil;

    // Closes Venda and opens it on the key; the series and the number as stored.
    void AbreVenda(const QString& filial, const QString& ecf, const QString& serie, const QString& numero, int cnt);
    // The note of a branch and sequence (its key read from ZV_VEN) and its letters; false
    // when there is no such note (or it is hidden by the note query's joins).
    bool AbreNota(const QString& filial, const QString& sequencia);
    void AbreCartas(const QString& filial, const QString& sequencia);
    // Builds and opens qrDin_Itens for a note and a kit view.
    void MontaItens(const QString& filial, const QString& sequencia, TVisaoKit visao);
    // The instalments of a note through the data dictionary ('TV', 'REC'), opened in
    // qrDin_Parcelas; the dictionary unreadable stops silently (EAbort).
    void AbreParcelas(const QString& filial, const QString& sequencia);
    // The cheque of an instalment (dictionary 'ZV', 'CHR') in qrDin_Detalhes.
    void AbreDetalheCheque(const QString& filial, const QString& sequenciaCheque);
    // Builds and opens qr_Aut: the authorisations of the sale and of the orders of its items.
    void AbreAutorizacoes(const QString& filial, const QString& ecf, const QString& serie, const QString& numero);
    // The text "Nota Fiscal <ecf> - <series>/<number> emitida na filial <branch> está
    // relacionada a esta" of the note that billed this one (branch, its SEQFAT); empty when
    // that note does not exist.
    QString ObservacaoNotaRelacionada(const QString& filial, const QString& sequenciaFatura);

    // ---- saving a corrected note (ZVDCONNTGrava.cpp)
    // Commissions of the sale already paid or authorised (FLGEST 'P' or '2').
    int ComissoesPagas(const QString& filial, const QString& sequencia);
    // Sets the sale's commissions that are not 'C' to 'C' in a transaction of its own
    // (committed here); a failure raises and leaves them as they were.
    void ReabreComissoes(const QString& filial, const QString& sequencia);
    // True when the plate is registered (ZV_VEI) to this customer, by its first row.
    bool PlacaDoCliente(const QString& filcli, const QString& codcli, const QString& placa);
    // Applies the cached changes of the note, its current-account entries, its sellers and
    // its items, in that order, in one transaction; marked applied only after the commit.
    // A failure rolls everything back, leaves every change pending and raises.
    void GravaNota();
    // Opens qrItensPedido for the report, in item order or by product name.
    void AbreItensPedido(const QString& filial, const QString& sequencia, bool alfabetica);
    // Whether any of the four has changes waiting (or a row being edited and modified).
    bool NotaAlterada() const;

private:
    TZQuery* Nova(const char* nome);
    void CriaVenda();
    void CriaDetalhes();
    void CriaContaCorrente();
    void CriaEnderecos();
    void CriaRelatorio();
    void CriaRelatorioItens();
    void CriaCartas();
    TZConnection* m_conexao;
};

// The data module the note window and the correction-letter dialog work on; made on first
// use (start-up makes it).
extern TDmConsultaNota* DmConsultaNota;
TDmConsultaNota* CriaDmConsultaNota();
