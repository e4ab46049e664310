#pragma once
// Rich-text notes (RTF) as the registers' editors show them: plain text. The desktop rich
// editors of the suite store notes such as the partner's observations as RTF documents;
// older rows, imports and the point-of-sale programs may hold plain text instead. An editor
// reads either into plain text and writes what was typed back as a small RTF document.
//
//     TZRichEdit* ed = new TZRichEdit(pai);
//     ed->CarregaTexto(valor);       // RTF or plain text, shown as plain text
//     campo = ed->Rtf();             // unchanged: the value as loaded; else the text as RTF
//
// Reading keeps the text of the document: groups that hold none (font and colour tables,
// styles, document information, pictures, the "\*" destinations) are dropped; \par and
// \line end a line, \tab is a tab, \~ a blank; \'hh is a character of code page 1252 and
// \uN a Unicode character (its fallback characters, \ucN of them, are skipped); the
// escaped \\ \{ \} are characters; every other control word and the braces go.
#include <QString>
#include <QTextEdit>

// True when the text is an RTF document ("{\rtf" after leading blanks).
bool EhRtf(const QString& texto);
// The text of an RTF document, every \par and \line as CR LF (a final paragraph mark too).
QString TextoDoRtf(const QString& rtf);
// What an editor shows of a stored value: an RTF document read to its text with LF line
// ends (the document's last paragraph mark is not an empty line), any other text as it is
// (CR LF as LF).
QString TextoParaEditor(const QString& valor);
// A small RTF document (code page 1252, Arial 10) holding the text: each line a paragraph,
// tabs as \tab, characters outside ASCII as \'hh or \uN. An empty text gives an empty text.
QString TextoParaRtf(const QString& texto);

// The rich edit of a note: shows the plain text, accepts no formatting, and hands back the
// value to store. A window may lock it (read-only whatever its binding says).
class TZRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TZRichEdit(QWidget* pai = nullptr);

    // Shows a stored value (RTF or plain text) and remembers it.
    void CarregaTexto(const QString& valor);
    // The value to store: the value as loaded while the text is unchanged, else the text as
    // RTF.
    QString Rtf() const;
    bool Alterado() const;
    // Adds a line at the end of the text.
    void AdicionaLinha(const QString& linha);

    // A locked editor stays read-only; the binding's read-only state is combined with it.
    void DefineTravado(bool travado);
    bool Travado() const { return m_travado; }
    void DefineSomenteLeituraCampo(bool somenteLeitura);

private:
    void AplicaSomenteLeitura();
    QString m_valor;
    QString m_texto;
    bool m_travado = false;
    bool m_somenteLeituraCampo = false;
};
