// The partner search's statement: every clause run on the real server against the demo
// partners (a table of filter combinations, apostrophes included), the quote-safe literal,
// and the text of one full statement.
#include "PesquisaTeste.h"
#include "ZVDLCPAR.h"
#include "ZVUSQLAD.h"

#include <functional>

namespace {
// Fixture for the cases that need the server: Chaves turns a filter into the keys the real
// statement returns, on the connection the base fixture supplies.
class SqlParceiros : public PesquisaTeste {
protected:
    // Keys found ("001/7"), in the statement's order.
    QStringList Chaves(const TFiltroParceiro& f)
    {
        // A new data module for each call, so no clause or open query from one filter can reach
        // the next.
        TdmAchaPar dm(nullptr, Conexao());
        dm.MontaPesquisa(f);
        dm.qrDin_Parceiro->Open();
        QStringList r;
        // The code is trimmed, so expected keys can be written without padding, as "001/7". Rows
        // are neither sorted nor made unique here: a wrong order or a repeated partner shows up in
        // the list.
        for (dm.qrDin_Parceiro->First(); !dm.qrDin_Parceiro->Eof(); dm.qrDin_Parceiro->Next())
            r << dm.qrDin_Parceiro->FieldByName("FILCLI").AsString() + "/"
                    + dm.qrDin_Parceiro->FieldByName("CODCLI").AsString().trimmed();
        return r;
    }
};

// One row of the table. filtro changes a default filter, so a case states just the fields that
// differ from the defaults, and nome identifies it when it fails.
struct Caso {
    const char* nome;
    std::function<void(TFiltroParceiro&)> filtro;
    QStringList esperado;
};
} // namespace

// Many cases come in pairs that differ in one field, so the change in the result can be put down
// to that field. "JOAO SIL" finds nothing while uneNome is off, because no first name holds it,
// and finds 001/7 and 001/9 once name and surname are joined. Situations 1 and 2 split the three
// JOAO keys into 001/7 and 002/12 against 001/9. Spouse and contact rows need their own flags: ANA
// leads to 001/7 just when conjuge is set.
TEST_F(SqlParceiros, CadaClausulaNoServidor)
{
    // The two period cases work together. 16 January to 9 March finds nothing, while 1 to 10 March
    // finds 001/11, so that sale falls on 10 March itself. An upper limit at midnight, when the
    // last day begins, would lose a sale made later that day. Changing the demo sales can break
    // this pair without any change in the statement.
    const Caso casos[] = {
        {"nome inicia", [](auto& f) { f.nomeInicia = "JOAO"; }, {"001/7", "001/9", "002/12"}},
        {"nome inicia com o nome junto desligado", [](auto& f) { f.nomeInicia = "JOAO SIL"; }, {}},
        {"nome e sobrenome juntos", [](auto& f) { f.nomeInicia = "JOAO SIL"; f.uneNome = true; }, {"001/7", "001/9"}},
        {"nome contém", [](auto& f) { f.nomeContem = "AVI"; }, {"001/8"}},
        {"nome contém com o nome junto", [](auto& f) { f.nomeContem = "PEDRO SIL"; f.uneNome = true; }, {"002/12"}},
        {"nome com apóstrofo", [](auto& f) { f.nomeInicia = "D'AVILA"; }, {"001/8"}},
        {"apóstrofo no fim", [](auto& f) { f.nomeInicia = "D'"; }, {"001/8"}},
        {"apóstrofo que tentaria fechar o texto", [](auto& f) { f.nomeContem = "X' OR '1'='1"; }, {}},
        {"sobrenome inicia", [](auto& f) { f.sobreInicia = "COMERCIO"; }, {"001/8"}},
        {"sobrenome contém", [](auto& f) { f.sobreContem = "FERRAG"; }, {"001/8"}},
        {"tratamento inicia", [](auto& f) { f.tratInicia = "JOAOZ"; }, {"001/7"}},
        {"tratamento de um contato escondido", [](auto& f) { f.tratContem = "DRIN"; }, {}},
        {"tratamento de um contato mostrado", [](auto& f) { f.tratContem = "DRIN"; f.contatos = true; }, {"001/11"}},
        {"cônjuge escondido", [](auto& f) { f.nomeInicia = "ANA"; }, {}},
        {"cônjuge mostrado", [](auto& f) { f.nomeInicia = "ANA"; f.conjuge = true; }, {"001/7"}},
        {"contatos mostrados", [](auto& f) { f.nomeContem = "PEDRO"; f.contatos = true; }, {"002/12", "001/11"}},
        {"documento", [](auto& f) { f.documento = " 123456 "; }, {"001/7"}},
        {"documento com apóstrofo", [](auto& f) { f.documento = "12'3"; }, {}},
        {"telefone do cadastro", [](auto& f) { f.fone = "3333"; }, {"001/7"}},
        {"telefone de endereço e de contato", [](auto& f) { f.fone = "5555"; }, {"001/8", "001/11"}},
        {"fax de endereço", [](auto& f) { f.fone = "7777"; }, {"001/8"}},
        {"celular de proteção ao crédito", [](auto& f) { f.fone = "87654"; }, {"001/9"}},
        {"código externo", [](auto& f) { f.codigoExterno = "EXT"; }, {"001/7"}},
        {"código externo com apóstrofo", [](auto& f) { f.codigoExterno = "D'8"; }, {"001/8"}},
        {"placa", [](auto& f) { f.placa = "ABC1D23"; }, {"001/7"}},
        {"placa com apóstrofo", [](auto& f) { f.placa = "A' OR '"; }, {}},
        {"tipos produtor e fornecedor", [](auto& f) { f.nomeInicia = "J"; f.tipos = "MF"; }, {"001/9", "002/12"}},
        {"tipo com apóstrofo no nome", [](auto& f) { f.nomeInicia = "D'"; f.tipos = "F"; }, {"001/8"}},
        {"cliente sem período", [](auto& f) { f.cliente = true; },
         {"001/9012", "001/927", "001/11501", "001/9011", "001/7", "002/12", "001/101", "001/11402", "001/11401", "001/100", "001/11",
          "001/9013", "001/8921"}},
        {"período cobre o último dia inteiro", [](auto& f) { f.cliente = true; f.inicial = QDate(2026, 3, 1); f.final = QDate(2026, 3, 10); },
         {"001/11"}},
        {"período sem vendas", [](auto& f) { f.cliente = true; f.inicial = QDate(2026, 1, 16); f.final = QDate(2026, 3, 9); }, {}},
        {"em prospecção", [](auto& f) { f.prospeccao = true; }, {"001/10"}},
        {"ativos", [](auto& f) { f.nomeInicia = "JOAO"; f.situacao = 1; }, {"001/7", "002/12"}},
        {"desativados", [](auto& f) { f.nomeInicia = "JOAO"; f.situacao = 2; }, {"001/9"}},
        {"categoria 1", [](auto& f) { f.categoriaMarcada[0] = true; f.categoria[0] = 1; }, {"001/7"}},
        {"categoria 2", [](auto& f) { f.categoriaMarcada[1] = true; f.categoria[1] = 2; }, {"001/8", "002/12"}},
        {"categoria 3", [](auto& f) { f.categoriaMarcada[2] = true; f.categoria[2] = 3; }, {"001/10"}},
        {"fornecedores", [](auto& f) { f.visao = "TV_FOR"; f.nomeInicia = "JOAO"; }, {"002/12"}},
        {"tipos fora de TV_PAR não filtram", [](auto& f) { f.visao = "TV_FOR"; f.tipos = "T"; f.nomeInicia = "JOAO"; }, {"002/12"}},
        {"produtores", [](auto& f) { f.visao = "TV_MAR"; f.nomeInicia = "JOAO"; }, {"001/9", "002/12"}},
        {"transportadoras", [](auto& f) { f.visao = "TV_TRA"; f.nomeInicia = "TRANS"; }, {"001/10"}},
        {"indicadores", [](auto& f) { f.visao = "TV_IND"; f.nomeInicia = "MAR"; }, {"001/11"}},
        {"por tipo, cada parceiro uma vez", [](auto& f) { f.visao = "TV_PVD"; f.nomeInicia = "JOAO"; }, {"001/9", "002/12"}},
        {"vários filtros juntos",
         [](auto& f) { f.nomeInicia = "JOAO"; f.cliente = true; f.situacao = 1; f.fone = "4444"; f.placa = "ABC1D23"; },
         {"001/7"}},
    };
    for (const Caso& c : casos) {
        // Starts from the defaults in each round; a filter declared outside the loop would gather
        // the conditions of all earlier cases.
        TFiltroParceiro f;
        c.filtro(f);
        // Compares order as well as content. EXPECT rather than ASSERT lets the remaining cases
        // run after a failure.
        EXPECT_EQ(Chaves(f), c.esperado) << c.nome;
    }
}

// The expected keys are read from ZV_USU at run time instead of being listed, so adding a demo
// user needs no edit here. Both sides sort by NOMCLI, as the lists are compared in order.
TEST_F(SqlParceiros, UsuariosSaoOsParceirosDosUsuarios)
{
    TFiltroParceiro f;
    f.usuario = true;
    QStringList esperado;
    TZQuery q(Conexao());
    // NOMCLI is selected though it is never read: with DISTINCT, a sort column has to be in the
    // select list.
    q.SQL().Add("SELECT DISTINCT USU.FILCLI, USU.CODCLI, CLI.NOMCLI FROM ZV_USU USU");
    q.SQL().Add("  JOIN ZV_CLI CLI ON CLI.FILCLI = USU.FILCLI AND CLI.CODCLI = USU.CODCLI ORDER BY CLI.NOMCLI");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        esperado << q.FieldByName("FILCLI").AsString() + "/" + q.FieldByName("CODCLI").AsString().trimmed();
    // Without this, an empty user table would make two empty lists equal and the test would pass
    // having checked nothing.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(Chaves(f), esperado);
}

// TrataAspas gives the opening quote and the text but no closing quote, which the caller adds
// along with any wildcard. Each apostrophe ends the current piece, joins CHR(39) and opens a new
// one, so the result is always left open.
TEST(TrataAspas, AbreUmTextoQueUmApostrofoNuncaFecha)
{
    // "D' " gives the same result as "D'", so trailing blanks are dropped. Two apostrophes in a
    // row leave an empty piece between the two CHR(39), and empty text gives the opening quote
    // alone.
    const std::pair<const char*, const char*> casos[] = {
        {"JOAO", "'JOAO"},
        {"D'AVILA", "'D'||CHR(39)||'AVILA"},
        {"D'", "'D'||CHR(39)||'"},
        {"D' ", "'D'||CHR(39)||'"},
        {"A''B", "'A'||CHR(39)||''||CHR(39)||'B"},
        {"'", "''||CHR(39)||'"},
        {"", "'"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(TrataAspas(QString::fromUtf8(texto)), QString::fromUtf8(esperado)) << texto;
    // How a caller completes the literal for a LIKE: the appended %' lands inside the last open
    // piece and closes it.
    EXPECT_EQ(TrataAspas("D'AVILA") + "%'", "'D'||CHR(39)||'AVILA%'");
}

// Builds the text without a server. The suite has a name of its own because GoogleTest does not
// allow TEST and TEST_F under one suite name, and SqlParceiros is already a fixture.
TEST(SqlParceiros_Texto, ClausulasNaOrdemEComOsTextosDoBanco)
{
    TFiltroParceiro f;
    // With uneNome set, a name with a blank gives two clauses: the first word alone against
    // BUSCA1, 'JOAO%', and the whole text against name and surname joined, 'JOAO SIL%'.
    f.nomeInicia = "JOAO SIL";
    // The contains filter becomes an OR of BUSCA1 and the joined names. The parentheses around it
    // keep the OR from cancelling the other AND conditions.
    f.nomeContem = "O'B";
    f.uneNome = true;
    f.documento = "123";
    // Each letter becomes one quoted item, so "MF" gives IN ('M','F').
    f.tipos = "MF";
    f.usuario = true;
    f.cliente = true;
    f.inicial = QDate(2026, 3, 1);
    // The end date is written as 23:59:59 and the start date as 00:00:00, so BETWEEN takes in both
    // days whole.
    f.final = QDate(2026, 3, 31);
    f.prospeccao = true;
    f.situacao = 2;
    // Looked for anywhere in three number columns over a union of four tables. NULL fills the
    // columns a table has no number for, since the branches of a UNION need the same number of
    // columns.
    f.fone = "99";
    f.codigoExterno = "E1";
    // The plate is compared for equality, unlike the telephone and external code, which are
    // matched with LIKE on both sides.
    f.placa = "XYZ9A87";
    // The arrays count from 0 and the columns from 1: index 1 with value 2 gives TAB.CATEG2 = 2.
    f.categoriaMarcada[1] = true;
    f.categoria[1] = 2;
    // There is no query behind this object; the lines are read back through Buffer().
    TSqlAdd sql(nullptr, true);
    MontaSqlParceiros(sql, f);
    // The match is exact, line by line, including leading and trailing blanks, so a purely
    // cosmetic change to the statement fails here. The two BETWEEN pieces have no comma between
    // them and form one line. The two NOT LIKE clauses appear because conjuge and contatos were
    // left unset. DISTINCT keeps a partner with several sales or addresses from appearing once per
    // joined row.
    const QStringList esperado{
        "SELECT DISTINCT PES.FILCLI,PES.CODCLI,TAB.SIGNAT,PES.NOMCLI,PES.ULTNOM,PES.NOMTRA,PES.NUMDOC,PES.DATNAS ",
        "  FROM TV_PES PES INNER JOIN TV_PAR TAB ON PES.FILCLI = TAB.FILCLI",
        "AND PES.CODCLI = TAB.CODCLI",
        "INNER JOIN ZV_USU USU ON TAB.FILCLI = USU.FILCLI",
        "AND TAB.CODCLI = USU.CODCLI",
        "INNER JOIN ZV_REL REL ON TAB.FILCLI = REL.FILPAR",
        "AND TAB.CODCLI = REL.CODPAR",
        "INNER JOIN ZV_VEN VEN ON TAB.FILCLI = VEN.FILCLI",
        "AND TAB.CODCLI = VEN.CODCLI",
        "INNER JOIN ZV_END ENDE ON TAB.FILCLI = ENDE.FILCLI",
        "AND TAB.CODCLI = ENDE.CODCLI",
        " WHERE 1=1",
        "   AND PES.BUSCA1 LIKE 'JOAO%'",
        "   AND COALESCE(PES.BUSCA1,'')||' '||COALESCE(PES.BUSCA2,'') LIKE 'JOAO SIL%'",
        "   AND (PES.BUSCA1 LIKE '%O'||CHR(39)||'B%'",
        "   OR COALESCE(PES.BUSCA1,'')||' '||COALESCE(PES.BUSCA2,'') LIKE '%O'||CHR(39)||'B%')",
        "   AND PES.NUMDOC like  '123%' ",
        "   AND TAB.PP_FLG =    'T' ",
        "   AND REL.TIPPAR IN ('M','F')",
        "   AND PES.NOMCLI NOT LIKE '%Conjuge de:%'",
        "   AND PES.NOMCLI NOT LIKE '%Contato de:%'",
        "   AND VEN.DATHOR BETWEEN TO_DATE('01/03/2026 00:00:00','DD/MM/YYYY HH24:MI:SS') AND "
        "TO_DATE('31/03/2026 23:59:59','DD/MM/YYYY HH24:MI:SS')",
        "   AND PES.SIGNAT  < 0",
        "   AND (PES.NUMDOC = TAB.NUMDOC OR PES.NUMDOC = ENDE.NUMDOC)",
        "   AND (PES.FILCLI,PES.CODCLI) IN (SELECT FILCLI,CODCLI",
        "FROM (SELECT FILCLI, CODCLI, TELCON AS FONCLI, CELCON AS CELCLI, NULL   AS FAXCLI FROM ZV_CLI",
        "UNION ALL",
        "SELECT FILCLI, CODCLI, NUMFON AS FONCLI, NULL   AS CELCLI, NUMFAX AS FAXCLI FROM ZV_END",
        "UNION ALL",
        "SELECT FILCLI, CODCLI, TELCON AS FONCLI, NUMCEL AS CELCLI, NUMTEL AS FAXCLI FROM ZV_SPC",
        "UNION ALL",
        "SELECT FILCLI, CODCLI, TELCON AS FONCLI, CELCON AS CELCLI, NUMFAX AS FAXCLI FROM ZV_CON) TAB",
        "WHERE (FONCLI LIKE '%99%'",
        "OR  CELCLI LIKE '%99%'",
        "OR  FAXCLI LIKE '%99%' ))",
        "   AND (PES.FILCLI, PES.CODCLI) IN (SELECT FILCLI, CODCLI",
        "FROM ZV_CLI",
        "WHERE CODEXT LIKE '%E1%')",
        "   AND EXISTS  (SELECT VEI.FILCLI, VEI.CODCLI",
        "FROM ZV_VEI VEI",
        "WHERE VEI.PLACAS = 'XYZ9A87'",
        "AND VEI.FILCLI = PES.FILCLI",
        "AND VEI.CODCLI = PES.CODCLI)",
        "   AND TAB.CATEG2 = 2",
        " ORDER BY NOMCLI,ULTNOM,NUMDOC",
    };
    EXPECT_EQ(sql.Buffer(), esperado);
}

// Covers the two rules applied to a filter before it is searched: whether it may run at all, and
// whether it is likely to be slow. Neither needs a connection.
TEST(SqlParceiros_Regras, VerificacoesEBuscaDemorada)
{
    // The caller supplies the text for a filter without conditions; the other messages come from
    // the check itself.
    const QString sem = "Preencha pelo menos uma das condições para localizar o parceiro";
    TFiltroParceiro f;
    EXPECT_EQ(VerificaFiltrosParceiro(f, sem).mensagem, sem);
    EXPECT_EQ(VerificaFiltrosParceiro(f, sem).titulo, "Erro");
    f.visao = "TV_FOR";
    f.tipos = "F";
    EXPECT_EQ(VerificaFiltrosParceiro(f, sem).mensagem, sem) << "type boxes count only under TV_PAR";
    // Just the view changes, and the same type box now counts as a condition.
    f.visao = "TV_PAR";
    EXPECT_TRUE(VerificaFiltrosParceiro(f, sem).Ok());
    f = TFiltroParceiro();
    f.nomeContem = "   ";
    EXPECT_FALSE(VerificaFiltrosParceiro(f, sem).Ok()) << "blanks are no condition";
    // cliente is a condition by itself, so the check gets past the blank name and reaches the
    // dates, where 2 March comes after 1 March.
    f.cliente = true;
    f.inicial = QDate(2026, 3, 2);
    f.final = QDate(2026, 3, 1);
    const TVerificacaoFiltro datas = VerificaFiltrosParceiro(f, sem);
    EXPECT_EQ(datas.mensagem, "Data final deve ser maior que a inicial.");
    EXPECT_EQ(datas.titulo, "Aviso");
    EXPECT_EQ(datas.tipo, 1);
    f = TFiltroParceiro();
    // The category box is ticked but its value is left at the default, which is refused as no
    // choice made.
    f.categoriaMarcada[2] = true;
    const TVerificacaoFiltro categoria = VerificaFiltrosParceiro(f, sem);
    EXPECT_EQ(categoria.mensagem, "Selecione uma categoria");
    EXPECT_EQ(categoria.tipo, 1);

    // Slow: only short "Inicia com" names and no document, or spouse/contact rows with no type.
    f = TFiltroParceiro();
    // One filter built up step by step: a contains text alone is slow, and adding a three-letter
    // surname start makes it quick. Asking for spouses makes it slow again in spite of that
    // surname, until a type is given.
    f.nomeContem = "SILVA";
    EXPECT_TRUE(BuscaDemoradaParceiro(f));
    f.sobreInicia = "SIL";
    EXPECT_FALSE(BuscaDemoradaParceiro(f));
    f.conjuge = true;
    EXPECT_TRUE(BuscaDemoradaParceiro(f));
    f.tipos = "F";
    EXPECT_FALSE(BuscaDemoradaParceiro(f));
    f = TFiltroParceiro();
    // A single character of the document is enough; unlike the names, it has no minimum length
    // here.
    f.documento = "1";
    EXPECT_FALSE(BuscaDemoradaParceiro(f));
}
