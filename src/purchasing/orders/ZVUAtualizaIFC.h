#pragma once
// The rules of the purchase-cost simulation queue that take values and return values:
// which ZV_IFC rows a queued change (ORIGEM, REGIST) selects, the ICMS rate checks of a
// row, and the tax-engine document that simulates the supplier's sale of one unit to the
// purchase branch, with the values that go back to ZV_IFC.
//
// REGIST layouts (1-based positions), by ORIGEM:
//   DFIL  1-3 branch                  IFO  1-3 CODFIL, 4-13 SEQUEN of the ZV_IFO row
//   PRO   1-3 FILMAT, 4-8 CODMAT      CLI  1-3 FILFOR, 4-9 CODFOR
//   GRA   1-3 FILMAT, 4-8 CODMAT, 9-13 CODCOR, 14-18 CODTAM
//   PXF   GRA's layout, 19-21 FILFOR, 22-27 CODFOR
//   IFC   PXF's layout, 28-29 UF_ORI, 30-32 FILCMP
//   CFG   not read (all rows)         DFRE, DRGC  the whole text: freight or class code
// Colour, size, freight and class codes are compared as numbers, the rest as text.
#include <QList>
#include <QString>
#include <QVariant>

// The selection condition of a queued change over the working selection (aliases IFC,
// CLI, PRO), with its parameters in order. Valido false: the pair is skipped (blank
// REGIST, unknown origin). For IFO the condition names the ZV_IFO row's key instead
// (CODFIL, SEQUEN), which the caller reads first.
struct TSelecaoIFC {
    bool Valido = false;
    QString Condicao;
    QList<QPair<QString, QVariant>> Parametros;
};
TSelecaoIFC SelecaoOrigemIFC(const QString& origem, const QString& regist);

// The selection of one ZV_IFC row by its eight key values (as the IFC origin selects it).
TSelecaoIFC SelecaoLinhaIFC(const QString& filmat, const QString& codmat, qint64 codcor, qint64 codtam, const QString& filfor,
                            const QString& codfor, const QString& ufori, const QString& filcmp);

// The 32-character IFC key of a row (colour and size filled with blanks to 5).
QString ChaveIFC(const QString& filmat, const QString& codmat, qint64 codcor, qint64 codtam, const QString& filfor,
                 const QString& codfor, const QString& ufori, const QString& filcmp);

// One selected simulation row with what the calculation reads of its partners.
struct TLinhaSimulacao {
    QString FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, FILCMP;
    qint64 CODCOR = 0, CODTAM = 0;
    // ZV_IFO
    QString FLGSUB, ICMTIP, ORIPRO, FLGRED_ICM_P_ST;
    double PERIPI = 0, PERICM_INT_ORIG = 0, PERICM_INT_DEST = 0, PERICM_FOR_DEST = 0, REDICM = 0, PERMVA = 0;
    // TD_FIL of the purchase branch
    QString REGTRI, IE_FIL, UFLOJA, DESIPI, REGTRILUC, CHAVE_FIL;
    // product and supplier (messages)
    QString DESMAT, NOMCLI, ULTNOM;
    // ZV_PXF
    double PRESIM = 0, DACSIM = 0, FRESIM = 0;
};

// The rate checks of a row ("0" taxed, "3" substituted; other kinds are not checked):
// empty when they pass, else the message of the missing rate.
QString VerificaAliquotasIFC(const TLinhaSimulacao& l);

// The values the engine gives back for a ZV_IFC row.
struct TResultadoIFC {
    double OUTTAX = 0, VLRFRE = 0, VLRSEG = 0, BASIPI = 0, VLRIPI = 0, VLRIPIFRE = 0, REDICM = 0, BASICM = 0, PERICM = 0,
           VLRICM = 0, BAS_ST = 0, VLR_ST = 0, DESRAT = 0, LUCMVA = 0;
};
enum class TCalculoIFC { Calculado, DocumentoInvalido, ItemAusente };
// Builds the engine document, validates and calculates it. A failure of the engine raises
// "Erro ao calcular impostos: " CRLF and its text.
TCalculoIFC CalculaSimulacaoIFC(const TLinhaSimulacao& l, TResultadoIFC& r);

// The UPDATE of one row's values (numbers in their shortest form with ".", keys quoted).
QString AtualizacaoIFC(const TLinhaSimulacao& l, const TResultadoIFC& r);
