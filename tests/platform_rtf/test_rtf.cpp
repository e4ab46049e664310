// Notes stored as RTF or as plain text, as the rich edit of a register shows them and writes
// them back: the text of documents written by the desktop rich editors, characters of code
// page 1252 and Unicode, the round trip of what a user types, and a value kept as loaded
// while its text is unchanged.
#include "ZVRtf.h"

#include <gtest/gtest.h>

namespace {

TEST(Rtf, TextoDeDocumentosEDeTextoSimples)
{
    struct Caso {
        const char* valor;
        QString texto;
    };
    const QList<Caso> casos{
        // A note as the desktop rich edit saves it: font table, paragraph marks, 1252 accents.
        {"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
         "\\viewkind4\\uc1\\pard\\f0\\fs20 Cliente pontual.\\par\r\nPrefer\\'eancia: entrega \\'e0 tarde\\par\r\n}",
         QString::fromUtf8("Cliente pontual.\nPreferência: entrega à tarde")},
        // Unicode with its fallback character skipped; \ucN fallbacks of two characters.
        {"{\\rtf1\\uc1 Ol\\u225?\\par}", QString::fromUtf8("Olá")},
        {"{\\rtf1{\\uc2 x\\u8364\\'80\\'80y}z}", QString::fromUtf8("x€yz")},
        // Code page 1252 beyond Latin-1, escaped braces and backslash, tabs, ignored groups.
        {"{\\rtf1 \\'93aspas\\'94\\tab \\{a\\}\\\\b{\\*\\generator Editor;}{\\info{\\author X}}\\par}",
         QString::fromUtf8("“aspas”\t{a}\\b")},
        // Plain text stays as it is (CR LF as LF), braces and backslashes included.
        {"Linha 1\r\nLinha {2} \\ fim", "Linha 1\nLinha {2} \\ fim"},
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoParaEditor(QString::fromUtf8(c.valor)), c.texto) << c.valor;
    EXPECT_TRUE(EhRtf("  {\\rtf1 x}"));
    EXPECT_FALSE(EhRtf("rtf1 {\\rtf"));
}

TEST(Rtf, TextoDigitadoVoltaComoRtfQueSeLeDeNovo)
{
    const QString texto = QString::fromUtf8("Ação {com} chaves \\ barra\n\tsegunda linha “citação” ĝ\n\núltima");
    const QString rtf = TextoParaRtf(texto);
    EXPECT_TRUE(EhRtf(rtf));
    EXPECT_TRUE(rtf.contains("A\\'e7\\'e3o")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\u285?")) << "outside the code page as Unicode";
    for (const QChar c : rtf)
        EXPECT_LT(int(c.unicode()), 128) << "an RTF document is 7-bit text";
    EXPECT_EQ(TextoParaEditor(rtf), texto);
    EXPECT_EQ(TextoParaRtf(QString()), QString());
}

TEST(Rtf, EditorDevolveOValorCarregadoAteOTextoMudar)
{
    TZRichEdit ed;
    const QString guardado = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b Negrito\\b0\\par}";
    ed.CarregaTexto(guardado);
    EXPECT_EQ(ed.toPlainText(), "Negrito");
    EXPECT_FALSE(ed.Alterado());
    EXPECT_EQ(ed.Rtf(), guardado) << "the formatting of an untouched note is kept";
    ed.AdicionaLinha("Nova linha");
    EXPECT_TRUE(ed.Alterado());
    EXPECT_EQ(TextoParaEditor(ed.Rtf()), "Negrito\nNova linha");

    ed.CarregaTexto("texto simples");
    EXPECT_EQ(ed.Rtf(), "texto simples");
    ed.setPlainText(QString());
    EXPECT_EQ(ed.Rtf(), QString()) << "emptied, nothing to store";

    ed.DefineTravado(true);
    ed.DefineSomenteLeituraCampo(false);
    EXPECT_TRUE(ed.isReadOnly()) << "a locked note stays read-only";
    ed.DefineTravado(false);
    EXPECT_FALSE(ed.isReadOnly());
}

} // namespace
