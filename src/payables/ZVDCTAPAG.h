#pragma once
// TdmContasAPagar: the data of the payment window "Pagamento de Contas" (TfrmContasAPagar).
// Created once at start-up (global dmContasAPagar, reached through CriaDmContasAPagar());
// a window given no module uses that one. Datasets run on the session's central connection
// and take it only when they open.
//
//   DimContas            the installments found (cached updates; ZV_PAG is written through
//                        its update statement by the payment's OK). VIRTUAL (marked),
//                        PROCESSA (waiting for a document) and PARCIAL are in-memory marks.
//   Parceiro             the supplier's name of the filter panel.
//   SubParcela           sub-installments of the current installment.
//   qrVerificaBaixa      the other-branch rule (AUTBAI) of a branch pair.
//   qrSaldoCC            a supplier's current-account balance for the balance panel.
//   vt_SaldoCC           the balance panel: one row per marked supplier.
//   vt_VinculoRecursivo  suppliers whose balance failed on a mutual link (warned once).
//
// The marking rules run on the current row of DimContas through MarcaLinha, DesmarcaLinha
// and the Altera* methods (the window calls them from the grid), and over all rows through
// MarcaTodos, DesmarcaTodos and Inverte. After each of them TotalPago is the sum of VLRPGT
// of the marked rows and QtdePendentes the number of pending rows. Messages go through
// MostraMensagem.
#include "ZVUBasePagar.h"
#include "ZVUCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <functional>

class TZConnection;
class TZQuery;
class TVirtualTable;
class TZELVARUpdateSQL;
class TdmRATCCC;

// What the pending rows give a single document: their count and total, the note texts and
// the number list; `inconsistentes` holds the lines of marked rows whose values do not add up.
struct TResumoPendentes {
    int quantidade = 0;
    Currency total;
    QString numeros, observacao, interna;
    QStringList inconsistentes;
};

// What the payment's checks found: the financial-window message (shown alone first) and the
// lines shown together; empty both when the payment may be written.
struct TAchadosPagamento {
    QString erro;       // no search, or nothing marked (title "Erro")
    QString financeiro;
    QStringList linhas;
    bool semDocumento = false;
    int documentoPosicao = -1; // the document to show (first with several missing fields)
    bool vazio() const { return erro.isEmpty() && financeiro.isEmpty() && linhas.isEmpty() && !semDocumento; }
};

struct TCriteriosPagamento : TCriteriosParcelas {
    QDate dataPagamento; // "DtPgto"
};

// The search's own checks in order; the message to show (title "Erro"), empty when it may run.
QString ValidaPesquisaPagamento(const TCriteriosPagamento& c);
// The search statement of the payment window (payment date written in for "*DATCAL*").
QStringList MontaSqlPagamento(const TCriteriosPagamento& c, QVariantMap& parametros);
// Discount (negative) or surcharge of a payment, in the national currency:
// ArredondaValor(paid + balance converted to the national currency - installment value, 2).
Currency DescontoAcrescimoPagamento(Currency vlrpgt, Currency vlrdifNacional, Currency vlrpar);

// The four exclusive filters of the two grids.
enum class TFiltroPagamento { Nenhum, NaoProcessadas, Selecionadas, PorDocumento, PorParcela };

class TdmContasAPagar : public QObject {
    Q_OBJECT
public:
    explicit TdmContasAPagar(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmContasAPagar() override;
    TZConnection* Conexao() const;

    TZQuery* DimContas;
    TZQuery* Parceiro;
    TZQuery* SubParcela;
    TZQuery* qrVerificaBaixa;
    TZQuery* qrSaldoCC;
    TVirtualTable* vt_SaldoCC;
    TVirtualTable* vt_VinculoRecursivo;

    // Session facts the rules read; the window sets them from the session (tests their own).
    bool Permissao48 = false;
    QString Filial;
    QString FilialUsuario, CodigoUsuario;

    Currency TotalCorrigido, TotalPago, TotalSaldoCC;
    int QtdePendentes = 0;

    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // Closes, builds and opens the result (balance panel and mutual links emptied); with no
    // row everything is closed again. The row count; PreparaParcelas has run.
    int Pesquisa(const TCriteriosPagamento& c);
    void PreparaParcelas();
    // Closes the datasets, drops the cached work and clears filters and totals.
    void FechaPesquisa();

    // Row rules on the current row. MarcaLinha: permission, branch rule, then the row becomes
    // pending; false when it was refused (the row is left as it was). `avisaFilial` shows
    // the branch rule's warning or refusal for this row.
    bool MarcaLinha(bool avisaFilial = true);
    // Unmarks the current row; a tied row asks "Cancelar esta operação ?" and, on OK, frees
    // every row of its document. False when the row stays marked.
    bool DesmarcaLinha();
    void AlteraValorPago(Currency valor);
    void AlteraSaldo(Currency valor);
    void AlteraProximoVencimento(const QDateTime& data);
    // Ties the current pending row to a generated document (the document generation's step).
    void VinculaDocumento(const QString& fildop, const QString& seqdop);
    void MarcaTodos();
    void DesmarcaTodos();
    void Inverte();

    // Row state of the current row.
    bool Marcada() const;
    bool Pendente() const;
    bool Vinculada() const;
    // VLRPGT, VLRDIF and DATPRX of the current row may be typed.
    bool ValoresEditaveis() const;

    // The balance panel.
    void AdicionaSaldoCC(const QString& filcli, const QString& codcli);
    void RemoveSaldoCC(const QString& filcli, const QString& codcli);
    bool ParceiroMarcado(const QString& filcli, const QString& codcli) const;

    // The notice of suppliers with credit in current account; the text shown (empty: none).
    QString AvisaAntecipacoes();

    // ---- payment documents
    //   Documentos      the documents generated in this window (cached; opens empty);
    //                   ZV_DOP's columns plus the working columns DESDOP, MODPGT, DESSTD,
    //                   FLGFLX, TITCTA, NOMUSU, SALDOCC, OLDCCC, FILFOR, CODFOR, UNICO,
    //                   CHVCBP, CODBCO.
    //   CTA, DDOP, DSTD paying accounts, document kinds, situations of the current kind.
    //   qr_cbp          the supplier's bank accounts (CHVCBP, DESCBP, CODBCO).
    //   A generated document carries a provisional key ("*1", right-aligned to 10) until OK
    //   inserts it and reads back the key the database gives it (SQDOP).
    TZQuery* Documentos;
    TZELVARUpdateSQL* UpdateDocumentos;
    TZQuery* CTA;
    TZQuery* DDOP;
    TZQuery* DSTD;
    TZQuery* qr_cbp;
    TZQuery* qrTipoCompra;
    // The apportionment's module (dmRATCCC when none is given).
    TdmRATCCC* Rateio = nullptr;
    TdmRATCCC* ModuloRateio();
    QString ApelidoUsuario;
    QDate DataPagamento() const { return m_dataPagamento; }

    // "Parcela [..] ... com valor pago diferente ..." for the current row; empty when its
    // paid value, balance and discount add up to the installment value.
    QString LinhaInconsistente() const;
    TResumoPendentes ResumoPendentes();
    // Generation (the questions are the window's): one document for every pending row, or
    // one per pending row (stops at the first inconsistent marked row, which is shown).
    void GeraDocumentoUnico(const TResumoPendentes& resumo);
    int GeraDocumentosPorItem();
    bool FornecedorUnico();
    // The current document takes the kind of the current installment's purchase.
    void AplicaTipoDocumentoCompra();
    // Field rules of the current document.
    void EscolheConta(const QString& titcta);
    void EscolheTipo(const QString& desdop);
    void EscolheSituacao(const QString& desstd);
    void EscolheContaBancaria(const QString& chvcbp);
    void AbreContasBancarias(const QString& filcli, const QString& codcli);
    // The bank accounts of the current document's supplier (its own, else the supplier of the
    // first installment tied to it, else the current installment's).
    void AbreContasDoDocumento();
    // Kind chosen by the user: movements dropped for another kind, bank accounts by MODPGT.
    void TipoEscolhido();
    QString TipoDocumentoCC();
    bool DocumentoCC() const;
    // After the apportionment ended with OK: applies it when the total equals the value;
    // the refusal text otherwise (empty when applied).
    QString AplicaDescontoCC(Currency total);
    // The refusal of a current-account discount for a document of several suppliers.
    QString RecusaDescontoCC();
    // Frees every installment of the document and drops it with its movements.
    void CancelaDoc(const QString& fildop, const QString& seqdop);
    // TITCTA, DESDOP, DESSTD or NUMDOC of the current document into every document.
    bool Replica(const QString& campo);
    // The checks of OK in order; writes nothing but the cache's FLGEST 'P' and user stamps.
    TAchadosPagamento ValidaPagamento();
    // Documents (their keys given by the database and read back), tied installments and
    // movements in one transaction. Throws on failure (everything rolled back, the cache left
    // as it was, provisional document keys included).
    void EscrevePagamento();
    void FechaDocumentos();
    // The documents filtered to one document (the installment's, "btFiltraDoc"); off: all.
    void FiltraDocumentos(bool liga, const QString& codfil = QString(), const QString& sequen = QString());

    TFiltroPagamento Filtro() const { return m_filtro; }
    // The installment filter of a toggle; the document key for PorParcela.
    void AplicaFiltro(TFiltroPagamento filtro, const QString& fildop = QString(), const QString& seqdop = QString());
    // Whether the installments or the documents are filtered in memory.
    bool PendentesFiltradas() const { return m_filtro == TFiltroPagamento::Selecionadas; }

private:
    enum class TAvisoTodos { Nenhum = 0, Filial = 1, FilialRecusada = 2, Permissao = 4 };
    int MarcaEmLote(bool inverte);
    bool LiberaTodos(bool inverte);
    void AvisosTodos(int avisos);
    bool TornaPendente();
    Currency DescontoDaLinha(Currency vlrpgt, Currency vlrdif) const;
    void AplicaValores(const QString& campo, Currency valor);
    // Removes from the balance panel every supplier left without a marked row.
    void VarrePainel();
    QString AutorizacaoBaixa(const QString& filialParcela);
    void LiberaDocumento(const QString& fildop, const QString& seqdop);
    void Recalcula();
    void CriaDocumentos();
    void NovoDocumento(const QDateTime& agora, const QString& filfor, const QString& codfor);
    void PrimeiraSituacao();
    void AplicaTipoLocalizado(bool fechamento);
    void FornecedorDoDocumento(QString& filfor, QString& codfor);
    void DescartaMovimentosSemDocumentoCC();
    void MarcaPagas(const QDateTime& agora);
    void LinhasParcela(QStringList& linhas);
    struct TContagemDocs;
    void ConfereDocumento(TContagemDocs& c, TAchadosPagamento& a);
    void InsereDocumentos(QVector<QPair<QString, QString>>& trocas);
    void TrocaChavesDocumentos(const QVector<QPair<QString, QString>>& trocas, bool volta);
    int m_provisorio = 0;
    TZConnection* m_conexao;
    TFiltroPagamento m_filtro = TFiltroPagamento::Nenhum;
    QString m_filtroFildop, m_filtroSeqdop;
    QString m_docFil, m_docSeq;
    QDate m_dataPagamento;
    QString m_tipoCC; // description of the current-account kind, read once per payment
    bool m_tipoCCLido = false;
    // Suppliers whose balance was read in this search (with or without a panel row).
    QSet<QString> m_consultados;
};

extern TdmContasAPagar* dmContasAPagar;
TdmContasAPagar* CriaDmContasAPagar();
