#pragma once
// The checks and texts of posting received sales instalments ("O&K" of "Recebimento de
// Contas"), as plain functions over a row's values, so that the order of the checks and
// their texts are tested without a window.
//
//     TVerificacoesBaixa v;
//     v.dataFilial = [&](const QDateTime& d) { return VerificaDataFilial(FilialAtual, false, d); };
//     v.dataUsuario = ...;  v.confirmaSemValor = [] { return MostraMensagem(...) == idYes; };
//     const TResultadoLinhaBaixa r = VerificaLinhaBaixa(linha, v);
//     if (!r.aceita) { if (!r.mensagem.isEmpty()) MostraMensagem(r.mensagem, "Aviso", r.tipo); ... }
//
// The checks of one marked row, in this order (the first failing one stops the posting):
//  1. the receipt date inside the branch's financial window;
//  2. VLRTAX not negative; 3. a fee above 0 (to the cent) below the amount received;
//  4. amount and balance both 0: the question; No stops;
//  5. amount not negative; 6. balances not negative;
//  7. a bearer chosen whose kind is not "+", "-" nor "E"; 8. a balance has its bearer;
//  9. the receipt date inside the user's days;
// then the row is classed: a partial receipt (ZVUCalcRecebimento.h) with no balance left is
// told to the caller, who asks once more and needs permission 432 for them all.
#include "ZVUCalcRecebimento.h"
#include "ZVUCurrency.h"

#include <QDateTime>
#include <QString>
#include <functional>

// A marked row as the checks read it. Amounts as the row holds them (unrounded).
struct TLinhaBaixaRecebimento {
    TValoresParcelaRecebida valores; // VLRPAR, VLRCOR, VLRPGT, VLRDIF, VLRDIFCOR read
    Currency VLRTAX;
    bool semPortador = true; // PORTAD null
    QString TIPCOB;          // kind of the row's bearer (TD_COB.TIPCOB)
    bool semPortadorSaldo = true; // PORSAL null
    QDateTime PAGAME;
};

// What the checks ask outside the row: the two date windows and the per-row question.
struct TVerificacoesBaixa {
    std::function<bool(const QDateTime&)> dataFilial;
    std::function<bool(const QDateTime&)> dataUsuario;
    // "Recebimento sem valor pago e saldo informados..." answered Yes.
    std::function<bool()> confirmaSemValor;
};

struct TResultadoLinhaBaixa {
    bool aceita = true;
    // The refusal to show (empty when the user said No to the question) and its box kind.
    QString mensagem;
    int tipo = 2;
    // The grid column the focus goes to ("" for none).
    QString campo;
    // An accepted partial receipt that leaves no balance.
    bool parcialSemSaldo = false;
};

TResultadoLinhaBaixa VerificaLinhaBaixa(const TLinhaBaixaRecebimento& linha, const TVerificacoesBaixa& verificacoes);

// The amount stored as received: net of the bank fee when there is one.
Currency ValorRecebidoLiquido(Currency vlrpgt, Currency vlrtax);

// Texts of the posting.
QString MensagemSemPesquisa();          // "É preciso fazer uma pesquisa primeiro."
QString MensagemNenhumaMarcada();       // "Marque pelo menos uma conta para iniciar a baixa."
QString PerguntaSemValorPago();         // the per-row question of step 4
QString PerguntaParcialSemSaldo();      // "Existe recebimento(s) parcial com valor de saldo zero. ..."
QString MensagemSemPermissaoSaldoZero(); // "Usuário sem permissão \"432-...\"."
// The permission a partial receipt without balance needs.
constexpr int PermissaoZeraSaldoParcial = 432;
