#pragma once
// The CEST list of an item: the combo of CEST codes (domain 164) filled with the codes
// registered for the item's NCM, for any NCM ('*') or for a prefix of it; a blank NCM puts
// the whole list back when it was filtered. Each entry shows the CEST as NN.NNN.NN, " - "
// and the description (" --> Desativado" when inactive) and holds the code.
//
//     bool filtrado = false;
//     if (FiltraCEST(cbCest, "22021000", filtrado)) ...   // the NCM's codes, some found
//     FiltraCEST(cbCest, QString(), filtrado);             // all codes again
//
// A field bound to the combo keeps following it: its list of texts and codes is renewed.
class QComboBox;
class QString;

// True when the filtered list has entries (only for a non-blank NCM).
bool FiltraCEST(QComboBox* combo, const QString& ncm, bool& filtrado);

// The text of an inactive entry.
bool CESTDesativado(const QString& textoCombo);
