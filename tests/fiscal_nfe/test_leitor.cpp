// The XML tag reader: elements by exact tag in their three opening forms, level by level;
// fields ignoring case, entities decoded, the date-time read by position.
#include "ZVTesteNFe.h"
#include "pcnAuxiliar.h"
#include "pcnLeitor.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {
// Two infEvento groups share a tag name but hold different protocols, 111 under evento and
// 135190000000001 under retEvento, so picking the wrong group shows up in the value read.
const QString Evento = QStringLiteral(
    "<procEventoNFe><evento><infEvento Id=\"ID1\"><nProt>111</nProt></infEvento></evento>"
    "<retEvento versao=\"1.00\"><infEvento Id=\"ID135\"><xMotivo>Evento &amp; registro &#x41;&#x4243;</xMotivo>"
    "<NPROT> 135190000000001 </NPROT><dhRegEvento>2019-05-10T14:30:00-03:00</dhRegEvento></infEvento>"
    "</retEvento></procEventoNFe>");
}

TEST(Leitor, ExtraiGrupoPorNivelELeCampos)
{
    TLeitor l;
    ASSERT_TRUE(l.CarregaTexto(Evento));
    QString g;
    EXPECT_TRUE(l.ExtraiGrupo(1, "retEvento", g).startsWith("<retEvento versao="));
    EXPECT_TRUE(g.endsWith("</retEvento>"));
    // The infEvento inside retEvento, found through its form with attributes.
    EXPECT_TRUE(l.ExtraiGrupo(2, "infEvento", g).startsWith("<infEvento Id=\"ID135\">"));
    // The group found is returned, put in g and kept in both Grupo and Nivel[2]. The level 2
    // search ran inside the level 1 result, so retEvento has to be extracted first.
    EXPECT_EQ(l.Grupo, g);
    EXPECT_EQ(l.Nivel[2], g);
    QVariant v;
    EXPECT_EQ(l.LeCampo(TTipoCampoLeitor::tcStr, "nProt", v).toString(), "135190000000001");
    // A hexadecimal entity is decoded two digits at a time: &#x4243; gives 42 and 43, that is
    // "BC", not the single character U+4243.
    EXPECT_EQ(l.LeCampo(TTipoCampoLeitor::tcStr, "xMotivo", v).toString(), "Evento & registro ABC");
    EXPECT_EQ(l.LeCampo(TTipoCampoLeitor::tcDatHor, "dhRegEvento", v).toDateTime(),
              QDateTime(QDate(2019, 5, 10), QTime(14, 30, 0)));
    EXPECT_TRUE(l.LeCampo(TTipoCampoLeitor::tcDatHor, "semCampo", v).toDateTime().isNull());
    // The fourth argument names a field that stands before NPROT in the group, and the answer is
    // then empty although the same call without it finds the number.
    EXPECT_EQ(l.LeCampo(TTipoCampoLeitor::tcStr, "nProt", v, "xMotivo").toString(), "");
    // The second occurrence of infEvento in the whole text.
    EXPECT_TRUE(l.ExtraiGrupo(1, "infEvento", g, 2).startsWith("<infEvento Id=\"ID135\">"));
}

TEST(Leitor, ElementoComparaCaixaEFaltaDaVazio)
{
    TLeitor l;
    l.CarregaTexto("<a><RetEvento><x>1</x></RetEvento><b:c>2</b:c></a>");
    QString g;
    EXPECT_EQ(l.ExtraiGrupo(1, "retEvento", g), "");
    QVariant v;
    EXPECT_EQ(l.LeCampo(TTipoCampoLeitor::tcStr, "x", v).toString(), "");
    EXPECT_TRUE(l.LeCampo(TTipoCampoLeitor::tcDatHor, "x", v).toDateTime().isNull());
    // The opening form "<b:" matches, and the group ends right after "</b:", so the final "c>" is
    // left out.
    EXPECT_EQ(l.ExtraiGrupo(1, "b", g, 1, "b"), "<b:c>2</b:");
}

TEST(Leitor, DataComLetrasNaPosicaoFalha)
{
    TLeitor l;
    // The month position holds "0A". A malformed date raises EConvertError, while an absent field
    // just gives a null date-time.
    l.CarregaTexto("<g><d>2019-0A-10T14:30:00</d></g>");
    QString g;
    l.ExtraiGrupo(1, "g", g);
    QVariant v;
    EXPECT_EQ(Falha([&] { l.LeCampo(TTipoCampoLeitor::tcDatHor, "d", v); }).classe, "EConvertError");
}

TEST(Leitor, EntidadesXML)
{
    EXPECT_EQ(DecodificaEntidadesXML(" &lt;a&gt; &quot;b&quot; &#39;c&#39; &amp; &#x41; "), "<a> \"b\" 'c' & A");
    EXPECT_EQ(HexParaTexto("414243"), "ABC");
}
