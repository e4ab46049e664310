#pragma once
// TdmChequesPagos: the data of "Impressão de Documentos" (TfrmChequesPagos). Created once at
// start-up (global dmChequesPagos, CriaDmChequesPagos()); its datasets take the session's
// connection only when they open.
//
//   qrDinCheques  the print list: one row per active payment document found (grouped over the
//                 instalments it pays), with the cheque's print columns. Cached; applying it
//                 writes the typed document numbers (NUMDOC) back to ZV_DOP, every other column
//                 with its read value. EXTENSO1/EXTENSO2/VALORFORMATADO and the four printer
//                 codes are calculated from the row and the filter (never written).
//   qrDocumentos  the instalments the current document pays (parameters FILDOP, SEQDOP).
//   qrCfg         the currency words and the cheque kind (ZV_CFG.CHEQUE).
//   qrConta       numerary accounts (CONTA = first 50 characters of TITCTA).
//   qrUsuario     users, ordered by nickname.
//
// Every value typed in the search panel reaches the statement as a bound parameter; the
// printer codes are read by the program (LeCodigoControleImpressora) before the search.
#include "ZVUCurrency.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The conditions of the search panel, as the window read them (codes already padded).
struct TFiltroChequesPagos {
    QString filial;               // "Filial" (document branch)
    QString domdop;               // "Tipo de documento": the kind's code
    QString filCta, seqCta;       // "Conta": the chosen account; empty for none
    bool usuario = false;         // "Usuário" ticked
    QString filUsu, codUsu;       // the chosen user; empty: documents without a creator
    bool naoImpressos = false;    // "Documentos não impressos"
    QString numDoc;               // "Nº Documento", as typed
    bool datas = false;           // "Data de pagamento de"
    QDate de, ate;
    bool valores = false;         // "De (R$)"/"Até (R$)" given and valid
    Currency valorDe, valorAte;
    QString nomeInicia, nomeContem; // "Inicia com", "Contém"
    QString serie, subSerie, nota;  // padded as the fields leave them
    QString parcela, subParcela;    // trimmed by the search
    QString ordem = QStringLiteral("SEQUEN"); // sort column of "Ordenar por"
    QString cidade, nominal;        // "Cidade", "Nominal a"
    // The printer codes, already read (bytes of each expression).
    QByteArray ligaExpandido, desligaExpandido, ligaOitavos, ligaSextos;
};

// "Ordenar por": the items and their sort columns, in the combo's order.
QStringList ItensOrdenacaoCheques();
QString ColunaOrdenacaoCheques(int indice);

class TdmChequesPagos : public QObject {
    Q_OBJECT
public:
    explicit TdmChequesPagos(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmChequesPagos() override;

    TZQuery* qrDinCheques;
    TZQuery* qrDocumentos;
    TZQuery* qrCfg;
    TZQuery* qrConta;
    TZQuery* qrUsuario;
    TZELVARUpdateSQL* upcheques;

    // Builds and opens the print list; the rows found. Database errors are raised.
    // `renumerados`: the re-read after a renumbering (FLAG 'T' for these CODFIL + SEQUEN keys, print count
    // shown less one, NOMCLI from the paid purchase only).
    int Pesquisa(const TFiltroChequesPagos& f, const QSet<QString>& renumerados = {});
    // Re-reads the list with the last search's conditions.
    int Rele(const QSet<QString>& renumerados = {});
    // Closes both lists (cached edits dropped) and switches the pending filter off.
    void FechaLista();

    void AbreDocumentosPagos();
    // The cheque kind (ZV_CFG.CHEQUE) and the current-account kind's description.
    QString CodigoCheque();
    QString DescricaoDocumentoCC();

    // Marked rows (FLAG 'T') the list shows, in the list's order: (CODFIL, SEQUEN).
    QList<QPair<QString, QString>> Marcados() const;
    // Numbers the marked documents from `primeiro` in the list's order (each cheque keeps
    // the number of the form it came out on), in one transaction, then re-reads the list with
    // them marked. False (nothing changed) when none is marked.
    bool Renumera(qint64 primeiro);
    // One print more for each marked row the list shows (each statement on its own), then
    // the typed numbers in one transaction. False with `erro` when the numbers could not be
    // written: the list stays open with its edits.
    bool Confirma(QString& erro);
    // Applies the list's cache (the typed numbers) in one transaction; false with `erro`.
    bool GravaNumeros(QString& erro);

private:
    TZConnection* m_conexao;
    TFiltroChequesPagos m_filtro;
    bool m_temFiltro = false;
    // Documents whose print this confirmation already counted (CODFIL + SEQUEN); cleared when
    // the list closes (a search, "&Desfaz", a confirmation that saved).
    QSet<QString> m_contados;
    void Cria();
    void CalculaLinha(TZQuery& q);
};

extern TdmChequesPagos* dmChequesPagos;
TdmChequesPagos* CriaDmChequesPagos();
