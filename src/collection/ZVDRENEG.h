#pragma once
// Tdmrenegocia ("dmrenegocia"): the data of the renegotiation window (TfrmRenegocia).
// Created once at start-up and reached through CriaDmRenegocia(); every dataset runs on the
// session's central connection, taken when a query opens.
//
//   qrClientes   the customer's names (NOMCLI, ULTNOM)
//   qrVendas     the customer's open sales with an open instalment without cheque or card;
//                RENEG ('T'/'F') and PERCENTUAL are edited in memory only
//   qrParcelas   every open instalment of the customer, with JUROS (updated value) and OPEREC
//   qrItens      the items of the customer's open sales
//   qrRenegocia  the instalments of the marked sales (filtered in memory); UpdRenegocia closes
//                them into the new sale, only while they are still open as they were read
//   qrPlanos     the renegotiation plans with their working terms (in memory, never written)
//   qrApos       the new instalments (the preview); UpdApos inserts them
//   qr_VenApos   the new title sale; up_VenApos inserts it
//
// The flow follows the window: CarregaCliente, MarcaVenda (marking), EscolhePlano, the
// Edita* handlers of the terms, MontaSituacaoApos (the preview), Checa and
// GravaRenegociacao (the save, one transaction). The rules live in ZVDRENEGRegras.h.
#include "ZVDRENEGRegras.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class Tdmrenegocia : public QObject {
    Q_OBJECT
public:
    explicit Tdmrenegocia(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~Tdmrenegocia() override;
    TZConnection* Conexao() const;

    TZQuery *qrClientes, *qrVendas, *qrParcelas, *qrItens, *qrRenegocia, *qrPlanos, *qrApos, *qr_VenApos;
    TZQuery *qrGeral, *qr_ProxVen;
    TZELVARUpdateSQL *UpdRenegocia, *UpdApos, *up_VenApos;

    // ---- window values
    QString FilCli, CodCli;         // the customer loaded
    QString FilPgtEscolhido, CodPgtEscolhido; // the chosen plan key, empty until the first preview
    bool ResetaPlanos = true;
    Currency Total;                 // the Total box
    Currency SomaOriginal, SomaAtualizada, SomaBase;
    QString Serie;                  // the series box (cb_Codser)
    QString Unidade;                // the business-unit box (cb_Codctr), CODCTR as text
    // The server's date (default due dates); read when the plans are initialised.
    QDate Hoje;
    // The due dates of the chosen plan as the last preview took them (a refused first date
    // goes back to them).
    QDate DatPriAceita, DatSegAceita;

    // ---- customer and sales
    // Opens the names and the renegotiable sales; false when the customer has none (the
    // caller warns and resets). With sales, opens the debts and the items.
    bool CarregaCliente(const QString& filcli, const QString& codcli);
    // Closes every dataset and clears the window values (LimpaRenegociacao).
    void Limpa();
    // Marks or unmarks the current sale and runs the marking steps. Returns false when the
    // plans are missing ("Não existem planos ..." shown by the caller, which resets).
    bool MarcaVenda(bool marcada);
    int QuantidadeMarcadas() const;
    void FiltraParcelasRenegociar();
    void CalculaPercentualVenda();
    void AtualizaSomas();

    // ---- plans
    bool TemPlanos() const;
    // Default terms of every plan; false when there is none.
    bool InicializaPlanos();
    // Spreads the chosen plan's base value over the instalments being renegotiated.
    void RateiaValorBase();
    bool LocalizaPlano(const QString& filpgt, const QString& codpgt);
    // The current plan row, and writing it back (the row stays posted in memory).
    TPlanoRenegocia PlanoAtual() const;
    void GravaPlanoAtual(const TPlanoRenegocia& p);
    // The base B of the current plan (the base sum, or the original sum plus JURREN %).
    Currency BasePlanoAtual() const;
    // Plan choice by row (0-based in APEPGT order): default terms and a new preview.
    void EscolhePlano(int linha);

    // ---- edits of the terms; each ends with the rebuild the rule asks for
    TEdicaoRenegocia EditaEntrada(Currency valor, const TDialogoRenegocia& d);
    TEdicaoRenegocia EditaQuantidade(int quantidade, const TDialogoRenegocia& d);
    TEdicaoRenegocia EditaParcela(Currency valor, const TDialogoRenegocia& d);
    TEdicaoRenegocia EditaDesconto(Currency valor, const TDialogoRenegocia& d, QString& erro);
    TEdicaoRenegocia EditaTaxa(Currency taxa, const TDialogoRenegocia& d, QString& erro);
    // A change of the first date: the second follows it.
    void AlteraPrimeiroVencimento(const QDate& data);
    TEdicaoRenegocia SaiPrimeiroVencimento(const TDialogoRenegocia& d);
    void AlteraSegundoVencimento(const QDate& data);

    // ---- preview and new sale
    // False when the plans were gone: "Não existem planos ..." was shown and the window reset
    // (through Reinicia when the window set it, else Limpa).
    bool MontaSituacaoApos();
    std::function<void()> Reinicia;
    // Prepares the new sale (number and key drawn at once); raises on failure.
    void CriaVendaRenegociada();
    // The preview rows as the checks read them.
    QList<TParcelaAposRenegocia> ParcelasApos() const;
    Currency SomaApos() const;
    bool TemAlteracoesPendentes() const;

    // ---- save
    // The collected messages of OK (without their first two characters); empty when fine.
    QString Checa() const;
    // Writes in one transaction (unless somenteImprime) and prints (when imprime or
    // somenteImprime, through `impressao`). A failure rolls back, shows "Erro: ..." and
    // returns false; unless printing only the window is reset afterwards, saved or not.
    bool GravaRenegociacao(bool somenteImprime, bool imprime, const std::function<void()>& impressao);
    void GravaRegistroRenegociacao();

private:
    void CriaConsultas();
    void CriaRenegocia();
    void CriaPlanos();
    void CriaApos();
    void CriaVenApos();
    void FechaPrevia();
    void PreparaParcelasRenegociadas();
    void AbreCliente(TZQuery* q);
    void InsereParcelaApos(const TPlanoRenegocia& p, int i, int contagem, const QDate& hojeServidor, Currency valor);
    // Reads a row's value of the sale being prepared from the reference tables.
    QVariantMap LeReferencias();
    TEdicaoRenegocia Conclui(const TPlanoRenegocia& p, TEdicaoRenegocia r, bool reconstroi = true);
    TZConnection* m_conexao;
    bool m_marcando = false;
};

extern Tdmrenegocia* dmRenegocia;
Tdmrenegocia* CriaDmRenegocia();
