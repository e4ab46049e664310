#pragma once
// One NF-e status update of a branch's notes through the exchange folder: creates the data
// module dmFacadeNFE on the given connection and runs it, showing progress in the memo.
//
//     TFacadeNFE f(ConexaoPadrao());
//     f.Executa("001", memo, inicio, fim);   // returns when polling has ended
#include <QDate>
#include <QString>

class QPlainTextEdit;
class TZConnection;

class TFacadeNFE {
public:
    explicit TFacadeNFE(TZConnection* conexao);
    ~TFacadeNFE();
    TFacadeNFE(const TFacadeNFE&) = delete;
    TFacadeNFE& operator=(const TFacadeNFE&) = delete;

    // Raises when writing the queries fails (or a round met an error it could not show).
    void Executa(const QString& filial, QPlainTextEdit* memo, const QDate& inicio, const QDate& fim);
};
