#pragma once
// Entries of the stock validations (purchase orders, manual stock entries), indexed by a
// key of the caller. In the manual entries' check Quantidade1 is the available balance and
// Quantidade2 the quantity the batch takes out.
#include "ZVUZelvarList.h"

#include <QString>

// The result of a stock check: valid, or the shortage lines (each ended by CR LF).
struct TValidacaoEstoqueRetorno {
    bool Valido = true;
    QString Mensagem;
};

class TValidacaoEstoque : public TZelvarObject {
public:
    explicit TValidacaoEstoque(const QString& chave = QString()) : TZelvarObject(chave) {}
    QString FILMAT, CODMAT;
    int CODCOR = 0, CODTAM = 0;
    QString REFPRO;
    QString Descricao; // DESMAT + " " + ESPMAT
    QString UNIMEDCOM;
    QString FILLOT, SEQLOT, NUMLOT;
    QString FILFOR;
    QString CODFIL;
    QString DESMUL;
    double Quantidade1 = 0;
    double Quantidade2 = 0;
};

class TValidacaoEstoqueList : public TZelvarList {
public:
    int Adiciona(TValidacaoEstoque* entrada, const QString& chave) { return AdicionaComChave(entrada, chave); }
    // The entry of the key, or nullptr when the key is not indexed.
    TValidacaoEstoque* Localiza(const QString& chave) const
    {
        return Existe(chave) ? Item(LocalizaChave(chave)) : nullptr;
    }
    TValidacaoEstoque* Item(int posicao) const { return ObtemItemComo<TValidacaoEstoque>(posicao); }
};
