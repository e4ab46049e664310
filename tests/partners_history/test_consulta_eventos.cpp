// The partner history's statements on the server, over the demo partner "HISTORICO
// DEMONSTRACAO LTDA" (001/500, events of every kind) and its sister company (001/501, same
// CNPJ root): every event kind, the status groups of the filter tree with the open-instalment
// test, several groups at once, the period, branch and product filters, typed values kept
// out of the SQL text, the debts by document and the monthly chart.
#include "ZVDHISPAR.h"
#include "ZVTestDb.h"
#include "ZVTesteAbreArquivo.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUHistParcRegras.h"

#include <QSet>
#include <memory>

namespace {

class ConsultaEventos : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        CarregaDadosHistorico(s_banco);
    }

protected:
    void SetUp() override { dm = std::make_unique<TdmHistParc>(nullptr, Conexao()); }

    // The group's list as the tree gives it with the named status nodes checked.
    static TListaStatusGrupo Lista(const QString& grupo, const QStringList& marcados)
    {
        const TGrupoFiltroHistorico* g = GrupoFiltroPorIdentificador(grupo);
        QVector<bool> m;
        for (const TStatusFiltroHistorico& s : g->status)
            m << marcados.contains(s.legenda);
        return ListaStatusGrupo(*g, m);
    }
    TFiltroEventosHistorico Filtro(const QString& codigo, const QString& parceiro = QStringLiteral("500"))
    {
        TFiltroEventosHistorico f;
        f.codigoEvento = codigo;
        f.filcli = QStringLiteral("001");
        f.codcli = parceiro;
        return f;
    }
    // The rows of the search as "TIPEVE CHVEVE FLGEST", in the order read.
    QStringList Eventos(const TFiltroEventosHistorico& f)
    {
        dm->AbreEventos(f);
        QStringList r;
        TZQuery* q = dm->DimEventos;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("TIPEVE").AsString() + " " + q->FieldByName("CHVEVE").AsString().trimmed() + " "
                     + q->FieldByName("FLGEST").AsString();
        return r;
    }
    std::unique_ptr<TdmHistParc> dm;
};

TEST_F(ConsultaEventos, OsVinteENoveTiposNaOrdemDaListaComSuasVisoes)
{
    const auto& tipos = TiposEventoHistorico();
    ASSERT_EQ(tipos.size(), 29);
    EXPECT_EQ(tipos[0].legenda, QString::fromUtf8("Bônus"));
    EXPECT_EQ(tipos[1].legenda, "Cadastros");
    EXPECT_EQ(tipos[1].codigo, "06");
    QSet<QString> codigos;
    for (int i = 0; i < tipos.size(); ++i) {
        codigos << tipos[i].codigo;
        if (i > 0) {
            EXPECT_LT(RemoveAcentos(tipos[i - 1].legenda).toUpper(), RemoveAcentos(tipos[i].legenda).toUpper())
                << tipos[i].legenda.toStdString();
        }
    }
    EXPECT_EQ(codigos.size(), 29) << "codes 01 to 29, each once";
    EXPECT_EQ(TipoEventoPorCodigo("12")->grupos, (QVector<int>{1, 2, 3, 7, 8}));
    EXPECT_EQ(TipoEventoPorCodigo("09")->CodigoVisao(), "EVE_COM");
}

// Every kind runs on the server and lists the demo partner's events of its own types.
TEST_F(ConsultaEventos, CadaTipoListaOsEventosDoParceiroNoServidor)
{
    struct Caso {
        const char* codigo;
        QStringList tipos;  // the types the kind lists for the demo partner
    };
    const Caso casos[] = {
        {"02", {"VEN"}}, {"03", {"REC"}}, {"04", {"CHR"}}, {"05", {"DOP"}}, {"06", {"LOG"}}, {"07", {"ORC"}},
        {"08", {"DOS"}}, {"09", {"COM"}}, {"10", {"PAG"}}, {"11", {"PED"}}, {"12", {"VEN", "REC", "PTR", "PAG", "CHR", "FIN"}},
        {"13", {"RES"}}, {"14", {"MAI"}}, {"15", {"SUP"}}, {"16", {"WOR"}}, {"17", {"BON"}}, {"18", {"REG"}},
        {"19", {"TRC"}}, {"20", {"CCC"}}, {"21", {"RCP"}}, {"22", {"PTR"}}, {"23", {"IRO"}}, {"24", {"MON"}},
        {"25", {"DEV"}}, {"26", {"COB"}}, {"27", {"COR"}}, {"28", {"REN"}}, {"29", {"PRE"}},
    };
    QSet<QString> todos;
    for (const Caso& c : casos) {
        const QStringList linhas = Eventos(Filtro(c.codigo));
        ASSERT_FALSE(linhas.isEmpty()) << c.codigo;
        QSet<QString> tipos;
        for (const QString& l : linhas)
            tipos << l.section(' ', 0, 0);
        EXPECT_EQ(tipos, QSet<QString>(c.tipos.begin(), c.tipos.end())) << c.codigo;
        if (QString(c.codigo) != "12")
            todos += tipos;
        for (const char* campo : {"TIPEVE", "DESEVE", "CODFIL", "EVE_ID", "DATOPE", "SITEVE", "VLREVE", "FILUSU", "CODUSU",
                                  "FILCLI", "CODCLI", "CHVEVE", "FLGEST", "COREVE", "APEUSU", "NOMUSU"})
            EXPECT_TRUE(dm->DimEventos->FindField(campo)) << c.codigo << " " << campo;
    }
    // "Todos os Eventos" is the union of the others.
    QSet<QString> uniao;
    for (const QString& l : Eventos(Filtro("01")))
        uniao << l.section(' ', 0, 0);
    EXPECT_EQ(uniao, todos);
    EXPECT_TRUE(Eventos(Filtro("02", "501")).join(";").contains("VEN 5101")) << "the other partner has its own";
    EXPECT_FALSE(Eventos(Filtro("02")).join(";").contains("5101"));
}

TEST_F(ConsultaEventos, ListaDeStatusVemDosNosMarcadosDoGrupo)
{
    const TListaStatusGrupo pagar = Lista("pg", {"Em Aberto", "Pagas"});
    EXPECT_EQ(pagar.lista, "'A','1','2','P'");
    const TListaStatusGrupo venda = Lista("ve", {"Sem Pagto."});
    EXPECT_EQ(venda.lista, "'A'");
    EXPECT_TRUE(venda.semPagamento);
    EXPECT_FALSE(venda.outros);
    EXPECT_TRUE(Lista("ve", {"Quitadas", "Sem Pagto."}).outros);
    EXPECT_EQ(Lista("wo", {"Suspensos / Não Lidos"}).lista, "'S','N'");
    EXPECT_EQ(GruposFiltroHistorico()[2].TagStatus(3), "ve_3");
    EXPECT_EQ(GruposFiltroHistorico()[0].TagRaiz(), "ch_Root");
}

// The status groups on the server: which of the partner's events each choice lists.
TEST_F(ConsultaEventos, FiltrosDeStatusPorGrupo)
{
    // Demo: sales 5001 'A' (instalment 2 open, no card, no cheque), 5002 'Q', 5003 'C';
    // payables of purchase 7001: instalment 1 'P', 2 'A'; correspondence 9971 '1', 9972 'O'.
    struct Caso {
        const char* nome;
        const char* codigo;
        const char* grupo;
        QStringList marcados;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"só Sem Pagto.: abertas com parcela aberta", "02", "ve", {"Sem Pagto."}, {"VEN 5001 A"}},
        {"Em Aberto e Sem Pagto.: todas as abertas", "02", "ve", {"Em Aberto", "Sem Pagto."}, {"VEN 5001 A"}},
        {"Quitadas e Canceladas", "02", "ve", {"Canceladas", "Quitadas"}, {"VEN 5002 Q", "VEN 5003 C"}},
        {"Pagar em aberto", "10", "pg", {"Em Aberto"}, {"PAG 7001 2 0 A"}},
        {"Pagar pagas", "10", "pg", {"Pagas"}, {"PAG 7001 1 0 P"}},
        {"Receber Sem Pagto.: a própria parcela", "03", "re", {"Sem Pagto."}, {"REC 5001 2 0 A"}},
        {"Correspondências Outros", "27", "co", {"Outros"}, {"COR 9972 O"}},
        {"Cheques devolvidos", "04", "ch", {"Devolvidos"}, {"CHR 9001 V"}},
        {"Compras devolvidas", "09", "cm", {"Devolvidas"}, {"COM 7002 D"}},
        {"Workflow abertos", "16", "wo", {"Abertos"}, {"WOR 95001 A"}},
        {"SAC resolvidos", "15", "wo", {"Revisados e Aprovados / Resolvidos"}, {"SUP 9301 R"}},
        {"DAV-OS entregues", "08", "or", {"Entregues / Concluídos"}, {"DOS 90000002 E"}},
        {"Montagem executada: nenhuma", "24", "mo", {"Executadas"}, {}},
    };
    for (const Caso& c : casos) {
        TFiltroEventosHistorico f = Filtro(c.codigo);
        f.listas.insert(c.grupo, Lista(c.grupo, c.marcados));
        QStringList obtido = Eventos(f);
        for (QString& l : obtido)
            l = l.simplified();
        obtido.sort();
        EXPECT_EQ(obtido, c.esperado) << c.nome;
    }
    // An open sale paid by card is not "Sem Pagto.", but it is "Em Aberto".
    Conexao()->ExecSQL("UPDATE ZV_REC SET CARTAO = 'VISA' WHERE SEQUEN = '      5001'");
    TFiltroEventosHistorico f = Filtro("02");
    f.listas.insert("ve", Lista("ve", {"Sem Pagto."}));
    EXPECT_TRUE(Eventos(f).isEmpty());
    f.listas.insert("ve", Lista("ve", {"Em Aberto", "Sem Pagto."}));
    EXPECT_EQ(Eventos(f), QStringList{"VEN 5001 A"});
}

// The financial kind with several groups: each event meets the condition of its own group.
TEST_F(ConsultaEventos, VariosGruposCadaEventoPeloSeuGrupo)
{
    TFiltroEventosHistorico f = Filtro("12");
    f.listas.insert("ve", Lista("ve", {"Quitadas"}));
    f.listas.insert("ch", Lista("ch", {"Devolvidos"}));
    f.listas.insert("re", Lista("re", {"Sem Pagto."}));
    f.listas.insert("pg", Lista("pg", {"Pagas"}));
    f.listas.insert("cm", Lista("cm", {"Em Aberto"}));
    QStringList obtido = Eventos(f);
    for (QString& l : obtido)
        l = l.simplified();
    obtido.sort();
    // Paid receipts of titles are in the group Pagar too (PAG and PTR); the open receipt is
    // not "Sem Pagto." (the open-instalment test is for the instalments of sales).
    EXPECT_EQ(obtido, (QStringList{"CHR 9001 V", "FIN 7001 A", "PAG 7001 1 0 P", "PTR 9801 1 0 P", "REC 5001 2 0 A", "VEN 5002 Q"}));
    const QString texto = dm->DimEventos->SQL().Text();
    EXPECT_EQ(texto.count('('), texto.count(')')) << "the conditions are balanced";
}

TEST_F(ConsultaEventos, PeriodoFilialProdutoEOrdem)
{
    TFiltroEventosHistorico f = Filtro("02");
    f.periodo = true;
    f.inicio = QDate(2026, 2, 1);
    f.fim = QDate(2026, 2, 20);
    EXPECT_EQ(Eventos(f), QStringList{"VEN 5002 Q"}) << "the last day counts until 23:59:59";
    f.periodo = false;
    f.filialDocumentos = "002";
    EXPECT_TRUE(Eventos(f).isEmpty());
    f.filialDocumentos.clear();
    // Only sales holding the grade item 005001 colour 1 size 2.
    f.produto = true;
    f.filmat = "001";
    f.codmat = "005001";
    f.codcor = 1;
    f.codtam = 2;
    EXPECT_EQ(Eventos(f), QStringList{"VEN 5001 A"});
    f.codigoEvento = "03";  // another kind ignores the product
    EXPECT_EQ(Eventos(f).size(), 3);
    f = Filtro("02");
    f.ordem = 1;
    EXPECT_EQ(Eventos(f).first(), "VEN 5003 C") << "newest first";
    f.ordem = 4;
    EXPECT_EQ(Eventos(f).first(), "VEN 5001 A");
}

// Typed values reach the server as values: a code or branch with quotes finds nothing and
// changes nothing.
TEST_F(ConsultaEventos, ValoresDigitadosNuncaEntramNoTexto)
{
    for (const char* ataque : {"' OR '1'='1", "500'; DELETE FROM ZV_VEN; --", "1' UNION SELECT NULL --"}) {
        TFiltroEventosHistorico f = Filtro("01", ataque);
        EXPECT_TRUE(Eventos(f).isEmpty()) << ataque;
        EXPECT_FALSE(dm->DimEventos->SQL().Text().contains(ataque));
        f = Filtro("02");
        f.filialDocumentos = ataque;
        EXPECT_TRUE(Eventos(f).isEmpty()) << ataque;
        dm->PreparaDivida(QString(), ataque, ataque);
        EXPECT_EQ(dm->AbreDivida(), 0.0);
        dm->PreparaDivida(ataque, "001", "500");
        dm->AbreDivida();
    }
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_VEN WHERE CODCLI IN ('   500','   501')").toInt(), 4);
    EXPECT_EQ(PreencheCodigoParceiro(" 12"), "    12");
}

TEST_F(ConsultaEventos, DividasPeloDocumentoDoParceiro)
{
    // A CPF for partner 501 and a partner without document, with debts under the key.
    struct Caso {
        const char* nome;
        const char* numdoc;
        const char* codcli;
        int linhas;
        double total;
    };
    const Caso casos[] = {
        // The overdue 150.00 is owed without its bank fee (its plan has no daily surcharge).
        {"CNPJ: toda a raiz (500 e 501)", "11444777000161", "500", 3, 150.0 + 75.0 + 200.0},
        {"CNPJ da filial: a mesma raiz", "11444777000242", "501", 3, 425.0},
        {"CPF: os 11 dígitos", "11444777000", "501", 3, 425.0},
        {"sem documento: pela chave", "", "501", 1, 200.0},
        {"sem documento de quem não deve", "", "10", 0, 0.0},
    };
    for (const Caso& c : casos) {
        dm->PreparaDivida(c.numdoc, "001", c.codcli);
        EXPECT_DOUBLE_EQ(dm->AbreDivida(), c.total) << c.nome;
        EXPECT_EQ(dm->qr_Divida->RecordCount(), c.linhas) << c.nome;
    }
    dm->PreparaDivida("11444777000161", "001", "500");
    dm->AbreDivida();
    EXPECT_EQ(dm->qr_Divida->FieldByName("VENCIMENTO").AsDate(), QDate(2026, 3, 15)) << "newest due date first";
}

TEST_F(ConsultaEventos, GraficoUmaBarraPorMesETipoNaOrdemDoMes)
{
    // A second sale in January and one not posted (left out).
    Conexao()->ExecSQL("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, FLGEST, VLRLIQ, LANVEN) VALUES "
                       "('001', '      5004', '001', '   500', '2026-01-28 10:00:00', 'A', 50.00, 'T'),"
                       "('001', '      5005', '001', '   500', '2026-01-29 10:00:00', 'A', 999.00, 'F')");
    dm->AbreGrafico("001", "500", false, {}, {}, {});
    QStringList linhas;
    TZQuery* g = dm->DimGrafico;
    for (g->First(); !g->Eof(); g->Next())
        linhas << g->FieldByName("MESANO").AsString() + "=" + QString::number(g->FieldByName("VALOR").AsFloat()) + g->FieldByName("TIPO").AsString();
    EXPECT_EQ(linhas, (QStringList{"01/2026=500C", "01/2026 -=350V", "02/2026 -=150V"}))
        << "cancelled sales, sales not posted and returned purchases are left out";
    dm->AbreGrafico("001", "500", true, QDate(2026, 2, 1), QDate(2026, 2, 28), {});
    EXPECT_EQ(dm->DimGrafico->RecordCount(), 1);
    dm->AbreGrafico("001", "500", false, {}, {}, "002");
    EXPECT_EQ(dm->DimGrafico->RecordCount(), 0);
}

TEST_F(ConsultaEventos, RotinasDosRelatorios)
{
    const auto v = [this](const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); };
    // Amounts in words read as the program writes them, with the currency of the configuration.
    EXPECT_EQ(v("SELECT EXTENSO(1234.50)"), "um mil duzentos e trinta e quatro reais e cinquenta centavos");
    EXPECT_EQ(v("SELECT EXTENSO(101.01)"), "cento e um reais e um centavo");
    const TNomesMoeda moeda = LeNomesMoeda(Conexao());
    for (const char* valor : {"0", "0.01", "0.5", "1", "1.99", "15", "100", "115", "1500", "21000", "1000000", "2300000.10",
                              "999999999.99", "-3.10", "7.999"}) {
        QString programa = QString::fromLatin1(valor);
        programa.replace('.', ',');
        if (programa.contains(','))
            programa = programa.left(programa.indexOf(',') + 3).leftJustified(programa.indexOf(',') + 3, '0');
        EXPECT_EQ(v(QStringLiteral("SELECT EXTENSO(%1)").arg(QLatin1String(valor))), FormataValorExtenso(programa, moeda)) << valor;
    }
    EXPECT_TRUE(Conexao()->ExecSQLScalar("SELECT EXTENSO(NULL)").isNull());
    EXPECT_EQ(v("SELECT NomeMes(3, 3)") + v("SELECT NomeMes(13, 0)"), QString::fromUtf8("MarXX"));
    EXPECT_EQ(v("SELECT getorigem('001', '  12', 2)"), "001/12-2");
    const auto n = [this](const QString& sql) { return Conexao()->ExecSQLScalar(sql).toDouble(); };
    // The instalment's value at a date: its bank fee (5.00) is never added, the plan's daily
    // surcharge is, from the day after the due date.
    EXPECT_DOUBLE_EQ(n("SELECT CALCRECATU('001', '      5001', ' 2', ' 0', 0, TIMESTAMP '2026-03-16 00:00:00')"), 150.0)
        << "no surcharge in the plan: the face value, without the fee";
    Conexao()->StartTransaction();
    Conexao()->ExecSQL("UPDATE ZV_PLA SET ACRDIA = 1 WHERE FILPGT = '001' AND CODPGT = '002'");
    EXPECT_DOUBLE_EQ(n("SELECT CALCRECATU('001', '      5001', ' 2', ' 0', 0, TIMESTAMP '2026-03-15 00:00:00')"), 150.0);
    EXPECT_DOUBLE_EQ(n("SELECT CALCRECATU('001', '      5001', ' 2', ' 0', 0, TIMESTAMP '2026-03-17 00:00:00')"), 153.0);
    EXPECT_DOUBLE_EQ(n("SELECT CALCRECATU('001', '      5001', ' 2', ' 0', 1, TIMESTAMP '2026-03-17 00:00:00')"), 3.0);
    Conexao()->Rollback();
    EXPECT_DOUBLE_EQ(n("SELECT CALCPAGATU('001', '      7001', ' 2', ' 0', 0)"), 250.0);
}

} // namespace
