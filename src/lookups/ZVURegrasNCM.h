#pragma once
// The rules of the NCM register and of its picker that need no window nor database:
// which lengths of a code the picker accepts, how a genre entry of the genre list gives
// its code and description, and the lines of the duplicate codes of a save.
#include <QString>
#include <QStringList>

// The picker's check of the chosen code in complete mode: a full code (8 characters) or a
// genre (2); any length when the protocol register called it.
bool TamanhoEscolhaNCMAceito(const QString& codigo, bool deProtocolo);
// The lengths with which a choice in complete mode closes the picker with OK: 8, 2, 4 or 6
// characters (trimmed); any other closes it as cancelled.
bool TamanhoConfirmaNCM(const QString& codigo);
// Genre entries of the genre list read "22 (Bebidas)" (with " --> Desativado" behind a
// deactivated one): the code is the first two characters, the description the text
// between the parentheses.
QString CodigoGeneroNCM(const QString& entrada);
QString DescricaoGeneroNCM(const QString& entrada);
// Whether the first four characters of a genre entry form a genre ("22 ("): the fourth
// character is the opening parenthesis.
bool EntradaGeneroNCM(const QString& quatroPrimeiros);
// The lines of the codes added in one save that the table already has or that were typed
// more than once, collected as the rows are visited.
class TConferenciaNovosNCM {
public:
    // A code added in the window; `existe` tells whether ZV_NCM already has it.
    void Adiciona(const QString& codigo, bool existe);
    const QStringList& Linhas() const { return m_linhas; }
    // Every line after a line break, as the save shows them together.
    QString Mensagem() const;

private:
    QStringList m_vistos, m_linhas;
};
