#pragma once
// TLeituraXMLNFe: reads an NF-e XML file (layouts 1.10, 2.00, 3.10 and 4.00; roots nfeProc,
// NFe and enviNFe) into a TXMLNFe, checking the parties against the current branch and
// looking the partners up through the import's data module.
//
//     if (TLeituraXMLNFe::ArquivoAceito(arquivo)) {
//         documento = std::make_unique<TXMLNFe>();  // kept by the caller even on failure
//         documento->TipoImportacao = tipo;         // 0 own NF-e, 1 purchase
//         TLeituraXMLNFe(dm).Le(*documento, arquivo);
//     }
//
// Le stops at the first failure with EXMLError (the file, its form and the checks, and a
// number that does not convert: "Erro ao converter "x" para numérico, origem: ..."),
// EEnumeradorInvalido (finNFe), or EConvertError (an integer or a date that does not
// convert); what was read before stays in the document. Nothing is written anywhere.
//
// Numbers: the first "..." of the text becomes ".", then the first ".." of the result;
// the first "." is the decimal point; the value is rounded to four decimals (a half to
// the even neighbour). The tax groups of each item are read in the order ICMS, PIS,
// COFINS, IPI, ISSQN.
#include "ZVUCurrency.h"

#include <QString>

class TXMLNFe;
class TXMLItemNFe;
class TXMLNo;
class TdmImpNFE;

// The namespace of the national NF-e layout.
extern const QString NamespaceNFe;
// The refusal of a file that does not parse as XML.
extern const QString MensagemXMLInvalido;

class TLeituraXMLNFe {
public:
    // Branch: the current branch whose TD_FIL row the parties are compared with (empty:
    // the session's FilialAtual).
    explicit TLeituraXMLNFe(TdmImpNFE& dm, const QString& filial = QString());

    // The file exists and its extension, in any letter case, is ".xml".
    static bool ArquivoAceito(const QString& arquivo);
    void Le(TXMLNFe& nfe, const QString& arquivo);

    static Currency ConverteNumero(const QString& texto, const QString& origem);
    // The element infNFe found from the root (null when it is not where the layout puts it).
    static TXMLNo LocalizaInfNFe(const TXMLNo& raiz);
    // The digits of both documents are the same (and there are digits).
    static bool MesmosDigitos(const QString& a, const QString& b);

private:
    void LeIdentificacao(TXMLNFe& nfe, const TXMLNo& ide);
    void LeNotasReferenciadas(TXMLNFe& nfe, const TXMLNo& ide);
    void LeEmitente(TXMLNFe& nfe, const TXMLNo& emitente);
    void LeDestinatario(TXMLNFe& nfe, const TXMLNo& dest);
    void LeItens(TXMLNFe& nfe, const TXMLNo& infNFe);
    void LeTotais(TXMLNFe& nfe, const TXMLNo& total);
    void LeTransporte(TXMLNFe& nfe, const TXMLNo& transp);
    void LeCobranca(TXMLNFe& nfe, const TXMLNo& cobr);
    void LeInformacoesAdicionais(TXMLNFe& nfe, const TXMLNo& infAdic);
    bool ComparaCNPJFilial(const QString& documento);

public:
    // The tax groups of one item (the children of imposto).
    static void LeICMS(TXMLItemNFe& item, const TXMLNo& icms);
    static void LePIS(TXMLItemNFe& item, const TXMLNo& pis);
    static void LeCOFINS(TXMLItemNFe& item, const TXMLNo& cofins);
    static void LeIPI(TXMLItemNFe& item, const TXMLNo& ipi);
    static void LeISSQN(TXMLItemNFe& item, const TXMLNo& issqn);

private:
    TdmImpNFE& m_dm;
    QString m_filial;
};
