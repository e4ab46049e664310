#pragma once
// TdmReCtp: the data of "Reparcelamento de Conta a Pagar" (TfrmReCtp): one purchase
// document, its installments and the new series that replaces the chosen ones. Created once
// at start-up (global dmReCtp, CriaDmReCtp()); datasets take the connection when they open.
//
//   qr_Doc   the document (CODFIL, SEQUEN, DATCMP) found by supplier, series, sub-series and
//            number; never written.
//   qr_Pag   its installments apart from 'X' and 'C', by number (VIRTUAL: the "Sel." mark,
//            open rows selected when read; paid rows can never be selected). Cached; the
//            save cancels the selected ones with the renegotiation number in RENEGO.
//   qr_Pgt   the new installments (opened empty), numbered after the highest listed number;
//            inserted by the save with the same number in RENORI.
//
// The three amounts are exact money: SomaParcelas ("Soma das Parcelas:", selected rows),
// ValorReparcelamento ("Valor Reparcelamento:", new rows) and DescontoAcrescimo
// ("Desconto/Acréscimo:", the second minus the first; shown, booked nowhere).
// The save replaces only installments still in the situation they were read in, so an
// installment paid meanwhile is never cancelled and replaced.
#include "ZVUCurrency.h"

#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// Installment numbers are two characters: the last one a document may have.
inline constexpr int MaximoParcelasReCtp = 99;

class TdmReCtp : public QObject {
    Q_OBJECT
public:
    explicit TdmReCtp(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmReCtp() override;

    TZQuery* qr_Doc;
    TZQuery* qr_Pag;
    TZQuery* qr_Pgt;
    TZELVARUpdateSQL* up_Pag;
    TZELVARUpdateSQL* up_Pgt;

    Currency SomaParcelas, ValorReparcelamento, DescontoAcrescimo;

    // Loads the document; false after its warning ("Nenhum documento encontrado!", "Nenhuma
    // parcela em aberto encontrada para este documento!", "Nenhuma parcela encontrada!").
    bool CarregaDocumento(const QString& filcli, const QString& codcli, const QString& codser, const QString& subser,
                          const QString& numdoc);
    bool Carregado() const;
    // Closes the three datasets (the empty state).
    void Fecha();
    // "&Desfaz": with new rows asks "Deseja abandonar o reparcelamento?"; false on No.
    bool Desfaz();

    // Selection of the current existing row; false on a paid row (nothing changes).
    bool AlteraSelecao(bool selecionada);
    bool Selecionada() const;
    // The current existing row is paid ('P'): never selected, never changed.
    bool Paga() const;
    void Inverte();
    void MarcaTodos();
    void DesmarcaTodos();

    // The highest installment number listed (the last row of qr_Pag).
    int UltimaParcela() const;
    // "Sugerir nº de parcelas.": the instalment dialog for the selected total, at most
    // 99 - N instalments; false when refused or cancelled.
    bool SugereParcelas();
    // "Incluir parcela.": appends a new row (in insert); refused past number 99.
    bool IncluiParcela();
    // Due date and value of the current new row, posted and renumbered.
    void DefineNovaParcela(const QDate& vencimento, Currency valor);
    // "Excluir parcela.": asks "Deseja excluir esta parcela?"; true when removed.
    bool ExcluiParcela();
    void Renumera();

    // The next renegotiation number of the document: highest RENEGO + 1.
    int ProximaRenegociacao();
    // "O&K". False after a warning (nothing written) or after a database error, shown as
    // "Não foi possível completar a Transação. Erro: ..." with everything rolled back and
    // the window's work kept. True: written, the datasets closed.
    bool Grava();

private:
    void Cria();
    void SomaSelecionadas();
    QString ConfereNovas();
    void AplicaSelecionadas();
    TZConnection* m_conexao;
    bool m_renumerando = false;
};

extern TdmReCtp* dmReCtp;
TdmReCtp* CriaDmReCtp();
