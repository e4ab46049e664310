#pragma once
// Rules of the manual stock entries (window TFrmLcto), without a window or a database: the
// checks of a batch row, the value arithmetic of a row, the movement stamp, the stock
// sufficiency check of a batch and the texts the save shows.
#include "ZVUCurrency.h"
#include "ZVUValidacaoEstoque.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>

// One batch row as the save and the stock check read it (Lancamento's fields).
struct TLinhaLancamento {
    QString CODFIL, SINAL, REFERENCIA, TIPLAN, DOCUME, LANEDI, USALOT, VALEST, NUMLOT;
    QString FILMAT, CODMAT, CODMUL, CODMULPARA, MULORI, DESMAT, ESPMAT, FILLOT, SEQLOT;
    bool temCODCOR = false, temCODTAM = false;
    int CODCOR = 0, CODTAM = 0;
    // Null values are absent (the checks tell "blank" from zero).
    bool temQTDDIG = false, temVLRUNT = false, temVLRDIG = false;
    double QTDDIG = 0, VLRUNT = 0, VLRDIG = 0;
};

// The first failing check of a row (checks 1 to 14 of the save, in their order): the
// message and the grid column to put the cursor on (empty: none). An empty message passes.
struct TFalhaLinha {
    QString mensagem;
    QString coluna;
    bool Falhou() const { return !mensagem.isEmpty(); }
};
TFalhaLinha VerificaLinhaLancamento(const TLinhaLancamento& linha, bool permissao170, bool permissao181);

// The name a price type (LANVLR's first letter) has in messages: "Preço de Compra" for C,
// "Custo Médio Gerencial" G, "Custo Médio Fiscal" M, "Custo de Reposição" R, "Preço de
// Venda" V; empty for any other letter.
QString NomeTipoPreco(const QString& lanvlr);

// The sale multiple check on thousandths, in 64 bits: true when the quantity is a whole
// multiple of the multiple (always when the multiple is not above 0).
bool QuantidadeMultipla(Currency quantidade, Currency multiplo);
// The multiple as the message writes it ("6", "0,5").
QString TextoMultiplo(double multiplo);

// Total of a row: quantity times the unit value; a typed unit value is first rounded to 4
// decimals, ties to even.
double TotalLancamento(double quantidade, double valorUnitario, bool valorDigitado);
double ArredondaParaPar(double valor, int decimais);

// The movement stamp of a batch from the entry date: a date at 00:00:00 takes the
// workstation's time of day; any other time stands.
QDateTime CarimboMovimento(const QDateTime& dataLancamento, const QTime& horaEstacao);

// Whether a day lies in the user's window: from today minus MINDAT days to today plus
// MAXDAT days, both included, as whole days of the server's clock.
bool DataNoLimiteUsuario(const QDate& dia, const QDate& hojeServidor, int mindat, int maxdat);

// Stock sufficiency of a batch. Rows that take part: exits and transfers whose product's
// stock is checked (VALEST 'T'); in the lot pass only rows with a lot. saldo(row, mode)
// reads the available balance of a new entry (mode 1 the grade item in the row's branch and
// sub-stock, mode 2 the lot), once per key.
using TLeituraSaldo = std::function<double(const TLinhaLancamento& linha, int modo)>;
QString ChaveValidacaoEstoque(const TLinhaLancamento& linha, int modo);
TValidacaoEstoqueRetorno ValidaEstoqueLancamentos(const QVector<TLinhaLancamento>& linhas, const TLeituraSaldo& saldo);
// The stock question of the save, with the check's lines.
QString PerguntaEstoqueInsuficiente(const QString& linhas);
// A quantity as the check's lines write it (",0.####": grouping, at most four decimals).
QString FormataQuantidadeEstoque(double valor);

// The number of parts of a partition typed in the box: 1 to 10; otherwise the message of
// the refusal ("Número inválido" or the range message) in erro and 0.
int LeDivisoesParticao(const QString& texto, QString& erro);
