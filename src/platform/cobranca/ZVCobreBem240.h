#pragma once
// The detail segments T and U of a FEBRABAN 240 (CNAB 240) collection return, read field by
// field with each bank's positions: one reader for the program's return import (TdmCobBan)
// and for the bank-collection component's CarregaArquivosRetorno.
//
// Every field comes back under the column name of the import's rows (ZV_RTB): numbers as
// qlonglong (a blank or non-digit field raises), texts trimmed, amounts as double with two
// implied decimals, dates DDMMYYYY as QDateTime at midnight (eight zeros: a null value).
// Bank 341 (Itaú) has its own T positions (agency 19-22, account 31-35, our-number 41-49,
// portfolio 38-40, document 59-68, reasons 214-221) and no agency/account check digits,
// collecting bank, currency nor contract; bank 341 and 001 read a four-character U
// occurrence code. The optional U occurrence date (158-165) is left out when blank, and the
// T account check digit (DIGACC, 105) when blank or "X".
#include <QString>
#include <QVariantMap>
#include <stdexcept>

class ERetorno240 : public std::runtime_error {
public:
    explicit ERetorno240(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& Mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// Positions from 1, both ends included.
QString CampoRetorno240(const QString& linha, int de, int ate);

// Segment T: CODLOT, SEQREG, CODMOV, CODAGE, DIGAGE, COD_CC, DIG_CC, DIGA_C, NOSNUM (the
// trimmed text), CARTEI, NUMDOC, DATVEN, VLRTIT, BCOCOB, AGECOB, DIGACC, IDEEMP (the trimmed
// text of 106-130), CODMOE, TIPDOC, DOCCLI, NOMCLI, NUMCON, VLRTAR, MOTOCO (the reasons as
// written). Raises ERetorno240 on a field that does not read.
QVariantMap LeSegmentoT240(const QString& linha, int banco);
// Segment U: ACRESC, VLRDES, VLRABT, VLRIOF, VLRPAG, VLRCRE, VLRO_D, VLRO_C, DATOCO, DATCRE,
// CODO_S, DATO_S, VLRO_S, COMO_S, BCOCOR, NUMCOR.
QVariantMap LeSegmentoU240(const QString& linha, int banco);
