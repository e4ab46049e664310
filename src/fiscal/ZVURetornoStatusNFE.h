#pragma once
// One answer file of the NF-e exchange folder, as the issuing program wrote it (see
// ZVURetornoNFE.h for the file format). Every field is the text of its tag, empty when the
// answer has no such line.
#include <QString>

class TRetornoStatusNFE {
public:
    QString Data;      // <dataemissao> or <data>, the last one read
    QString Numero;    // <nnf>
    QString Motivo;    // <xmotivo> and the continuation lines after it
    QString Protocolo; // <nprot>
    QString Serie;     // <serie>
    QString Status;    // <cstat>: the issuing program's status code
    QString CNPJ;      // <cnpj>
    QString Versao;    // <versao>
    QString Chave;     // <chnfe>: the 44-digit access key

    // The tax authority's result code that opens the motive (its first three characters as
    // a number: 206 already voided, 563 and 256 in voiding answers); 0 when they are none.
    int CodigoMotivo() const;
};
