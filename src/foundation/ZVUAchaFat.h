#pragma once
// TAchaFat: the criteria and the result of the payables search (TfrmAchaFat), exchanged
// between a calling window and that dialog: the caller clears it (Limpa), fills the
// criteria, passes it, then reads the state of the search and the chosen document. The
// loose-title search also uses its texts as carriers of a title's key.
#include <QString>
#include <QVariant>
#include <cstdint>

class TAchaFat {
public:
    TAchaFat() { Limpa(); TipoParceiro = 0; Estados = 1; TipNot = QStringLiteral("F"); }
    // Resets the criteria for a new search: state 1, no locks, no status bits, every text
    // but TipNot emptied, both dates null, QualquerTipo off; TipoParceiro and TipNot stay.
    void Limpa()
    {
        Situacao = 1;
        Bloqueios = 0;
        Estados = 0;
        CodFil.clear(); Sequen.clear(); FilFor.clear(); CodFor.clear(); CodSer.clear(); SubSer.clear();
        CodAvu.clear(); NumNot.clear(); SeqCan.clear(); SeqFat.clear(); Texto.clear();
        FiltroExtra.clear(); NomCli.clear(); UltNom.clear(); Origem.clear();
        DataInicial = QVariant();
        DataFinal = QVariant();
        QualquerTipo = false;
    }
    // In: 0 asks for the dialog whatever the result, any other value allows a silent answer.
    // Out: 1 search started, 2 nothing found, 3 exactly one found or one chosen, 4 several
    // found or the dialog open on a result, 6 the named partner does not exist, 7 "Novo"
    // asked for a new document in place of a cancelled one. (The invoice register calls it
    // its search status.)
    uint8_t Situacao = 1;
    // 0 supplier (TIPPAR 'F'), 1 carrier ('T'), 2 no partner type, 3 none or 'F', 4 none or 'T'.
    uint8_t TipoParceiro = 0;
    // Bit 1 locks the partner branch and its check box, bit 2 the partner code, bit 4 the
    // three status boxes.
    uint8_t Bloqueios = 0;
    // Bit 1 open (FLGEST 'A'), bit 2 cancelled ('D'), bit 4 paid ('Q').
    uint8_t Estados = 1;
    QString CodFil;  // branch of the purchase, 3 characters
    QString Sequen;  // purchase sequence: when given the purchase is read directly
    QString FilFor, CodFor;  // partner branch (3) and code (6, right-aligned)
    QString CodSer;  // series, upper case, padded with blanks to 2 characters
    QString SubSer;  // subseries, 3 characters
    QString CodAvu;  // loose code, a LIKE pattern as given
    QString NumNot;  // document number, 9 characters
    QString SeqCan, SeqFat;  // cancellation and invoice sequences
    QString Texto;   // carried along, not read by the search
    QString TipNot = QStringLiteral("F");  // document-type letters ("F", "AN", "NF")
    QVariant DataInicial, DataFinal;  // purchase period; null: unset. On return the DATCMP.
    QString FiltroExtra;  // one SQL line of the caller's, appended unchanged
    QString NomCli, UltNom;  // out: the partner's name and fantasy name
    QString Origem;  // caller context: "COM" (several purchases for an invoice), "FAT", "CPR"
    bool QualquerTipo = false;  // partner, type and document filters replaced by any partner type
};
