#pragma once
// Rules of saving a corrected note that take values and give values: the IPI legal framing
// of each item against its IPI situation, and whether the changes touch the commissions.
#include <QList>
#include <QString>

// One item as the framing check reads it.
struct TItemEnquadramento {
    QString numite;
    QString sitipi;  // IPI situation (CST); not a number counts as 0
    QString codenq;  // legal framing; blank is never checked
};

// The lines of the one warning: for each incompatible item, CR LF and the line naming the
// situation's kind (exemption 2/52 needs 301-399, immunity 4/54 needs 1-99, suspension 5/55
// needs 101-199) and the item; empty when every item passes.
QString IncompatibilidadesIPI(const QList<TItemEnquadramento>& itens);

// What drives the commissions of a sale, as loaded and as it stands.
struct TChavesComissao {
    QString filven, codven, filvdp, codvdp, filgui, codgui;
    QString cmsind;  // amount as text; compared as a number
};
// True when the seller, the principal seller, the indicator or the indicator's commission
// changed, or the seller rows have changes.
bool ComissoesAfetadas(const TChavesComissao& antes, const TChavesComissao& agora, bool vendedoresAlterados);
