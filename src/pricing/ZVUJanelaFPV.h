#pragma once
// IJanelaFPV: what the price formation feed (THelperFPV) takes from the window that owns
// the rows: the MP do Bem classifier it lends to every calculator, its two switches, the
// configuration's psychological-price switch and the query that asks the database for a
// psychological price. The price formation window implements it; tests pass their own.
#include <QDateTime>
#include <QString>

class TMPBem;
class TZQuery;

class IJanelaFPV {
public:
    virtual ~IJanelaFPV() = default;
    // Borrowed by the calculators, never freed by them; may be null when AplicaMPBem is off.
    virtual TMPBem* ClassificadorMPBem() = 0;
    // ZV_MPB has rows: the MP do Bem check runs.
    virtual bool AplicaMPBem() = 0;
    // The database lists the feature "PIS_S_ICMS": ICMS leaves the PIS and COFINS base.
    virtual bool PisCofinsSemIcms() = 0;
    // ZV_CFG.PRE_PSI_UTILIZA as read by the window's configuration query ("T" uses it).
    virtual QString PrePsiUtiliza() = 0;
    // The window's query qr_PrePsi (THelperFPV writes its text).
    virtual TZQuery& qr_PrePsi() = 0;
    // The date the MP do Bem check gives the items; empty (the window's answer) is the
    // moment of the check.
    virtual QDateTime DataMPBem() { return QDateTime(); }
};
