// The data of the lots register (TdmLote) against the database: a new lot's starting rows,
// its save in one transaction (number, balance rows, the two stock entries of each changed
// balance, priced by launch types 1 and 4), the balance checks, a save that fails and leaves
// nothing, the look-ups bound; and the database side: one lot balance (ZV_SLT follows the lot
// movements, TV_SLT agrees), the lot's dates and change log.
#include "ZVDCDLOT.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUSessao.h"

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class LotesDados : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        // Exits priced at the purchase price, entries at the replacement cost: the two values differ.
        Executa("UPDATE TD_LAN SET LANVLR = 'C' WHERE CODTAB = 4");
    }

protected:
    static void Executa(const QString& sql) { Conexao()->ExecSQL(sql); }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }

    struct Estoque {
        const char* codfil;
        int codmul;
        const char* qtdest;
        const char* repcmp;
        const char* precmp;
    };
    // A grade item kept in lots (size 98901 of the demo's package grade) of a product of its
    // own, with the stock given per branch and sub-stock.
    static void NovoItem(const QString& codmat, const QString& refpro, std::initializer_list<Estoque> estoques)
    {
        Executa(QStringLiteral("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT,"
                               " QTDMUL, UNIDAD, USALOT, CODGRA) VALUES ('001', '%1', 'TESTE', '%2', 'LOTE %1', 'ESP', '0',"
                               " 'T', 1, 1, 'UN', 'T', 989)")
                    .arg(codmat, refpro));
        Executa(QStringLiteral("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB)"
                               " VALUES ('001', '%1', 5301, 98901, '%2', '001', 1, 'UNICA', 'UNIDADE')")
                    .arg(codmat, refpro));
        for (const Estoque& e : estoques)
            Executa(QStringLiteral("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, REPCMP,"
                                   " PRECMP) VALUES ('%1', '001', '%2', 5301, 98901, %3, %4, 0, %5, %6)"
                                   " ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE"
                                   " SET QTDEST = EXCLUDED.QTDEST, REPCMP = EXCLUDED.REPCMP, PRECMP = EXCLUDED.PRECMP")
                        .arg(QLatin1String(e.codfil), codmat)
                        .arg(e.codmul)
                        .arg(QLatin1String(e.qtdest), QLatin1String(e.repcmp), QLatin1String(e.precmp)));
    }

    // A new lot of supplier 001/     8 as the window makes it: the grade item, the lot's key
    // (nothing found), the new row and its starting balance rows.
    static void NovoLote(TdmLote& dm, const QString& refpro, const QString& codfil, const QString& numlot)
    {
        ASSERT_TRUE(dm.AbreGrade(refpro));
        TZQuery* g = dm.qr_Grade;
        dm.AbreLote(QStringLiteral("001"), QStringLiteral("     8"), numlot.trimmed(), g->FieldByName("FILMAT").AsString(),
                    g->FieldByName("CODMAT").AsString(), int(g->FieldByName("CODCOR").AsInteger()),
                    int(g->FieldByName("CODTAM").AsInteger()));
        ASSERT_TRUE(dm.Lote->IsEmpty());
        dm.InsereNovoLote(codfil, QStringLiteral("001"), QStringLiteral("     8"), numlot);
        dm.AbreSaldoLote(QString(), QString());
        dm.MontaSaldosNovoLote();
    }
    // Opens a stored lot of supplier 001/     8 in its branch, with its balance rows.
    static void AbreLote(TdmLote& dm, const QString& codmat, const QString& numlot, const QString& codfil)
    {
        dm.AbreLote(QStringLiteral("001"), QStringLiteral("     8"), numlot, QStringLiteral("001"), codmat, 5301, 98901);
        ASSERT_TRUE(dm.FiltraFilial(codfil));
        dm.AbreSaldoLote(dm.Lote->FieldByName("CODFIL").AsString(), dm.Lote->FieldByName("SEQUEN").AsString());
    }
    // The user types a balance: QTDEST of the row, the quantity without lot recomputed.
    static void PoeSaldo(TdmLote& dm, const QString& codfil, int codmul, const QVariant& qtd)
    {
        TZQuery* s = dm.qr_SaldoLote;
        for (s->First(); !s->Eof(); s->Next())
            if (s->FieldByName("CODFIL").AsString() == codfil && s->FieldByName("CODMUL").AsInteger() == codmul) {
                s->Edit();
                s->FieldByName("QTDEST").SetValue(qtd);
                dm.AtualizaSemLote();
                s->Post();
                return;
            }
        ADD_FAILURE() << "sem linha " << codfil.toStdString() << "/" << codmul;
    }
    // The balance grid: "branch/sub-stock qty stock others without-lot" per row.
    static QString Grade(TZQuery* s)
    {
        QStringList linhas;
        for (s->First(); !s->Eof(); s->Next())
            linhas << QStringLiteral("%1/%2 %3 %4 %5 %6")
                          .arg(s->FieldByName("CODFIL").AsString())
                          .arg(s->FieldByName("CODMUL").AsInteger())
                          .arg(s->FieldByName("QTDEST").AsCurrency().ParaTexto(),
                               s->FieldByName("SAL_QTDEST").AsCurrency().ParaTexto(),
                               s->FieldByName("SLT2_QTDEST").AsCurrency().ParaTexto(),
                               s->FieldByName("DIF_QTDEST").AsCurrency().ParaTexto());
        return linhas.join(QLatin1Char(','));
    }
    // The stock entries of an item in the order written: "branch/sub-stock type qty value [lot]".
    static QString Lancamentos(const QString& codmat)
    {
        return Valor(QStringLiteral("SELECT string_agg(CODFIL || '/' || CODMUL || ' ' || TIPLAN || ' ' || QTDMOV::float8 || ' '"
                                    " || VLRMOV::float8 || CASE WHEN FILLOT IS NULL THEN '' ELSE ' L' END, ',' ORDER BY SEQUEN)"
                                    " FROM ZV_LAN WHERE CODMAT = '%1'")
                         .arg(codmat));
    }
    // A lot's balance rows (ZV_SLT), and the same read through TV_SLT (0 where it has no row).
    static QString Saldos(const QString& fillot, const QString& seqlot, bool pelaVisao = false)
    {
        const QString qtd = pelaVisao ? QStringLiteral("COALESCE((SELECT V.QTDEST FROM TV_SLT V WHERE V.CODFIL = S.CODFIL"
                                                       " AND V.CODMUL = S.CODMUL AND V.FILLOT = S.FILLOT AND V.SEQLOT = S.SEQLOT), 0)")
                                      : QStringLiteral("S.QTDEST");
        return Valor(QStringLiteral("SELECT string_agg(S.CODFIL || '/' || S.CODMUL || '=' || (%1)::float8, ','"
                                    " ORDER BY S.CODFIL, S.CODMUL) FROM ZV_SLT S WHERE S.FILLOT = '%2' AND S.SEQLOT = '%3'")
                         .arg(qtd, fillot, seqlot));
    }
    static QString Estoques(const QString& codmat)
    {
        return Valor(QStringLiteral("SELECT string_agg(CODFIL || '/' || CODMUL || '=' || QTDEST::float8, ','"
                                    " ORDER BY CODFIL, CODMUL) FROM ZV_SAL WHERE CODMAT = '%1' AND QTDEST <> 0")
                         .arg(codmat));
    }
};

// ------------------------------------------------------------------ rules

TEST_F(LotesDados, RegrasDoPercentualDoAvisoEDoAjuste)
{
    struct {
        const char* texto;
        bool valido;
    } percentuais[] = {{"", true},        {"  ", true},     {"100", true},    {"0,25", true},  {"0,29", true},
                       {"12,50", true},   {"0", true},      {"100,5", false}, {"0,125", false}, {"-1", false},
                       {"1.000", false},  {"100,01", false}};
    for (const auto& c : percentuais)
        EXPECT_EQ(PercentualAbatimentoValido(QString::fromUtf8(c.texto)), c.valido) << c.texto;
    EXPECT_EQ(MensagemPercentualAbatimento(QStringLiteral("Percentual de Abatimento")),
              QStringLiteral("O \"Percentual de Abatimento\" deve ter um valor entre 0 e 100 com até duas casas decimais."));
    QString erros;
    AdicionaErroCampo(QStringLiteral("Número do lote"), erros);
    AdicionaErroCampo(CampoErroPercentualAbatimento(QStringLiteral("Percentual de Abatimento")), erros);
    EXPECT_EQ(erros, QStringLiteral("\r\nPreencha o campo Número do lote.\r\nPreencha o campo \"Percentual de Abatimento\" com"
                                    " um valor entre 0 e 100, com até duas casas decimais."));

    const QString avisos = QStringLiteral("\r\nA.\r\nB.");
    EXPECT_EQ(TextoAvisoSaldoLote(avisos, true), QStringLiteral("A.\r\nB.\r\n\r\nConfirma alteração?"));
    EXPECT_EQ(TextoAvisoSaldoLote(avisos, false),
              QStringLiteral("A.\r\nB.\r\n\r\nPara informar saldo do lote maior que saldo do produto em estoque é necessário ter"
                             " a permissão 396."));
    EXPECT_EQ(FormataQuantidadeLote(Currency::DoTexto("1234.5")), QStringLiteral("1.234,50"));

    // diff, unit value of type 1, of type 4 -> without lot, in the lot.
    struct {
        const char *dif, *v1, *v4, *semLote, *doLote;
    } ajustes[] = {
        {"3", "2.5", "2", "4 -3 -6", "1 3 7.5"},            // raised from 2 to 5
        {"-3", "2.5", "2", "1 3 7.5", "4 -3 -6"},           // lowered from 5 to 2
        {"0.0001", "0.5", "0.5", "4 -0.0001 0", "1 0.0001 0"},  // a half of the last digit goes to even
        {"0.0003", "0.5", "0.5", "4 -0.0003 -0.0002", "1 0.0003 0.0002"},
        {"-0.0003", "0.5", "1.5", "1 0.0003 0.0002", "4 -0.0003 -0.0004"},
    };
    const auto texto = [](const TLancamentoAjusteLote& l) {
        return QStringLiteral("%1 %2 %3").arg(l.tipo).arg(l.quantidade.ParaTexto(), l.valor.ParaTexto());
    };
    for (const auto& c : ajustes) {
        const TParAjusteLote par = CalculaAjusteSaldoLote(Currency::DoTexto(c.dif), Currency::DoTexto(c.v1), Currency::DoTexto(c.v4));
        EXPECT_EQ(texto(par.semLote), QString::fromLatin1(c.semLote)) << c.dif;
        EXPECT_EQ(texto(par.doLote), QString::fromLatin1(c.doLote)) << c.dif;
        EXPECT_FALSE(par.semLote.doLote);
        EXPECT_TRUE(par.doLote.doLote);
    }
}

// ------------------------------------------------------------------ the save

// A new lot of an item stocked in two branches (an inactive branch and an inactive sub-stock
// left out): zero rows; two balances raised; saved: the lot with its number, its three
// balance rows, a pair of entries per raised row (first the exit without lot, then the entry
// of the lot, each priced by its type), the stock unchanged. Opened again: one balance
// lowered and another raised, the pairs the other way round.
TEST_F(LotesDados, NovoLoteDuasFiliaisSaldosELancamentos)
{
    NovoItem(QStringLiteral("098911"), QStringLiteral("LTD1-UN"),
             {{"001", 0, "40", "2.5", "2"}, {"001", 1, "6", "2.5", "2"}, {"001", 3, "9", "2.5", "2"},
              {"002", 0, "12", "3.1", "3"}, {"003", 0, "7", "1", "1"}});
    TdmLote dm(nullptr, Conexao());
    NovoLote(dm, QStringLiteral("LTD1-UN"), QStringLiteral("001"), QStringLiteral(" L-A "));
    EXPECT_EQ(dm.Lote->FieldByName("NUMLOT").AsString(), QStringLiteral("L-A"));
    EXPECT_EQ(dm.Lote->FieldByName("OLD_NUMLOT").AsString(), QStringLiteral("L-A"));
    EXPECT_TRUE(dm.Lote->FieldByName("SEQUEN").AsString().isEmpty());
    EXPECT_FALSE(dm.LoteInativo());
    EXPECT_EQ(Grade(dm.qr_SaldoLote), QStringLiteral("001/0 0 40 0 40,001/1 0 6 0 6,002/0 0 12 0 12"));

    PoeSaldo(dm, QStringLiteral("001"), 0, 5);
    PoeSaldo(dm, QStringLiteral("002"), 0, Currency::DoTexto("1.25").ParaVariant());
    EXPECT_EQ(Grade(dm.qr_SaldoLote), QStringLiteral("001/0 5 40 0 35,001/1 0 6 0 6,002/0 1.25 12 0 10.75"));
    QString erros, avisos;
    dm.VerificaSaldosLote(erros, avisos);
    EXPECT_EQ(erros + avisos, QString());
    ASSERT_EQ(dm.GravaLoteBanco(), QString());
    EXPECT_FALSE(dm.AlteracoesPendentes());

    const QString seq = Valor("SELECT SEQUEN FROM ZV_LOT WHERE NUMLOT = 'L-A' AND CODMAT = '098911'");
    ASSERT_FALSE(seq.isEmpty());
    EXPECT_EQ(seq, Valor("SELECT ULTCOD FROM ZV_PXC WHERE NOMTAB = 'ZV_LOT' AND CHAVE = '001'"));
    EXPECT_EQ(Valor("SELECT CODFIL || FILFOR || CODFOR || FLGPON || LOTATI || QTDINI::float8 || QTDEST::float8"
                    " || (ATU_EM IS NOT NULL AND DATINC IS NOT NULL) FROM ZV_LOT WHERE SEQUEN = '" + seq + "'"),
              "001001     8FT00true");
    EXPECT_EQ(Saldos("001", seq), "001/0=5,001/1=0,002/0=1.25");
    EXPECT_EQ(Saldos("001", seq, true), Saldos("001", seq));
    EXPECT_EQ(Lancamentos("098911"), "001/0 4 -5 -10,001/0 1 5 12.5 L,002/0 4 -1.25 -3.75,002/0 1 1.25 3.875 L");
    EXPECT_EQ(Valor("SELECT string_agg(DISTINCT SITMOV || TIPMOV || FILUSU || CODUSU || DOCUME || EXPORT || COALESCE(OBSERV, '-')"
                    " || (DATMOV = ATU_EM AND DATMOV = DATINC), ',') FROM ZV_LAN WHERE CODMAT = '098911'"),
              "NA001  1AjusteT-true");
    EXPECT_EQ(Valor("SELECT string_agg(DISTINCT FILLOT || SEQLOT, ',') FROM ZV_LAN WHERE CODMAT = '098911'"), "001" + seq);
    EXPECT_EQ(Estoques("098911"), "001/0=40,001/1=6,001/3=9,002/0=12,003/0=7");
    EXPECT_EQ(Valor("SELECT MSGLOG FROM TL_LOT WHERE FILLOT = '001' AND SEQLOT = '" + seq + "'"), "Lote incluído");

    // Opened again: the stored rows and what the other columns read now.
    AbreLote(dm, QStringLiteral("098911"), QStringLiteral("L-A"), QStringLiteral("001"));
    EXPECT_EQ(Grade(dm.qr_SaldoLote), QStringLiteral("001/0 5 40 0 35,001/1 0 6 0 6,002/0 1.25 12 0 10.75"));
    PoeSaldo(dm, QStringLiteral("001"), 0, 2);
    PoeSaldo(dm, QStringLiteral("001"), 1, 1);
    ASSERT_EQ(dm.GravaLoteBanco(), QString());
    EXPECT_EQ(Saldos("001", seq), "001/0=2,001/1=1,002/0=1.25");
    EXPECT_EQ(Saldos("001", seq, true), Saldos("001", seq));
    EXPECT_EQ(Lancamentos("098911").section(QLatin1Char(','), 4),
              "001/0 1 3 7.5,001/0 4 -3 -6 L,001/1 4 -1 -2,001/1 1 1 2.5 L");
    EXPECT_EQ(Estoques("098911"), "001/0=40,001/1=6,001/3=9,002/0=12,003/0=7");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LOT WHERE CODMAT = '098911'"), "1");
}

// A save that fails rolls everything back and says why: a launch type missing or with the
// wrong sign, an entry the database refuses. Nothing of the lot stays, the number it took
// goes back, the user's balances stay; the save once mended writes each row once.
TEST_F(LotesDados, GravacaoQueFalhaNaoDeixaNadaEARepeticaoGravaUmaVez)
{
    NovoItem(QStringLiteral("098912"), QStringLiteral("LTD2-UN"), {{"001", 0, "10", "2", "2"}, {"002", 0, "4", "2", "2"}});
    TdmLote dm(nullptr, Conexao());
    NovoLote(dm, QStringLiteral("LTD2-UN"), QStringLiteral("001"), QStringLiteral("L-F"));
    PoeSaldo(dm, QStringLiteral("002"), 0, 3);
    const QString contador = Valor("SELECT COALESCE(MAX(ULTCOD), 0) FROM ZV_PXC WHERE NOMTAB = 'ZV_LOT' AND CHAVE = '001'");
    const QString prefixo = QStringLiteral("Erro ao gravar lote:\r\n");
    struct {
        const char* nome;
        QString estraga, conserta, mensagem;
    } casos[] = {
        {"tipo 1 ausente", "UPDATE TD_LAN SET CODTAB = 901 WHERE CODTAB = 1", "UPDATE TD_LAN SET CODTAB = 1 WHERE CODTAB = 901",
         prefixo + "Tipo de Lançamento para entrada não definido [TD_LAN.CODTAB = 1 não encontrado]."},
        {"tipo 4 ausente", "UPDATE TD_LAN SET CODTAB = 904 WHERE CODTAB = 4", "UPDATE TD_LAN SET CODTAB = 4 WHERE CODTAB = 904",
         prefixo + "Tipo de Lançamento para saída não definido [TD_LAN.CODTAB = 4 não encontrado]."},
        {"tipo 1 com sinal -", "UPDATE TD_LAN SET SINLAN = '-' WHERE CODTAB = 1", "UPDATE TD_LAN SET SINLAN = '+' WHERE CODTAB = 1",
         prefixo + "Tipo de Lançamento para entrada \"Crédito\" não está cadastrado com sinal \"+\"."},
        {"tipo 4 com sinal +", "UPDATE TD_LAN SET SINLAN = '+' WHERE CODTAB = 4", "UPDATE TD_LAN SET SINLAN = '-' WHERE CODTAB = 4",
         prefixo + "Tipo de Lançamento para saída \"Falta de inventário\" não está cadastrado com sinal \"-\"."},
        {"lançamento recusado", "ALTER TABLE ZV_LAN ADD CONSTRAINT CK_ZV_LAN_TESTE CHECK (DOCUME <> 'Ajuste') NOT VALID",
         "ALTER TABLE ZV_LAN DROP CONSTRAINT CK_ZV_LAN_TESTE",
         prefixo + "Erro ao gravar lançamentos avulsos.\r\nTipo: EDatabaseError\r\nMensagem: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(c.estraga);
        const QString mensagem = dm.GravaLoteBanco();
        Executa(c.conserta);
        EXPECT_TRUE(mensagem.startsWith(c.mensagem)) << mensagem.toStdString();
        if (c.mensagem.endsWith(QLatin1String(": ")))
            EXPECT_TRUE(mensagem.contains(QLatin1String("ck_zv_lan_teste"))) << mensagem.toStdString();
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LOT WHERE CODMAT = '098912'"), "0");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LAN WHERE CODMAT = '098912'"), "0");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_SLT S WHERE NOT EXISTS (SELECT 1 FROM ZV_LOT L WHERE L.CODFIL = S.FILLOT"
                        " AND L.SEQUEN = S.SEQLOT)"),
                  "0");
        EXPECT_EQ(Valor("SELECT COALESCE(MAX(ULTCOD), 0) FROM ZV_PXC WHERE NOMTAB = 'ZV_LOT' AND CHAVE = '001'"), contador);
        EXPECT_EQ(Estoques("098912"), "001/0=10,002/0=4");
        // The caches as the user left them, without the number the save took.
        EXPECT_TRUE(dm.AlteracoesPendentes());
        EXPECT_TRUE(dm.Lote->FieldByName("SEQUEN").AsString().isEmpty());
        EXPECT_EQ(Grade(dm.qr_SaldoLote), QStringLiteral("001/0 0 10 0 10,002/0 3 4 0 1"));
        for (dm.qr_SaldoLote->First(); !dm.qr_SaldoLote->Eof(); dm.qr_SaldoLote->Next())
            EXPECT_TRUE(dm.qr_SaldoLote->FieldByName("SEQLOT").AsString().isEmpty());
    }
    ASSERT_EQ(dm.GravaLoteBanco(), QString());
    const QString seq = Valor("SELECT SEQUEN FROM ZV_LOT WHERE CODMAT = '098912'");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LOT WHERE CODMAT = '098912'"), "1");
    EXPECT_EQ(Saldos("001", seq), "001/0=0,002/0=3");
    EXPECT_EQ(Lancamentos("098912"), "002/0 4 -3 -6,002/0 1 3 6 L");
}

// The checks look at changed rows only, at 4 decimals: a negative balance is an error, a
// balance above the stock without lot a warning, both with the quantity shown with thousands
// and two decimals; a change below 0,00005 is none, and its row, new, is stored at 0 with no
// entries. Errors found before leave the lists alone.
TEST_F(LotesDados, VerificacaoDosSaldosAlterados)
{
    NovoItem(QStringLiteral("098913"), QStringLiteral("LTD3-UN"),
             {{"001", 0, "40", "1", "1"}, {"001", 1, "0", "1", "1"}, {"002", 0, "12", "1", "1"}});
    TdmLote dm(nullptr, Conexao());
    NovoLote(dm, QStringLiteral("LTD3-UN"), QStringLiteral("001"), QStringLiteral("L-V"));
    PoeSaldo(dm, QStringLiteral("001"), 0, Currency::DoTexto("1234.5").ParaVariant());
    PoeSaldo(dm, QStringLiteral("001"), 1, 0.00004);
    PoeSaldo(dm, QStringLiteral("002"), 0, -1);
    QString erros = QStringLiteral("\r\nPreencha o campo Número do lote."), avisos;
    dm.VerificaSaldosLote(erros, avisos);
    EXPECT_EQ(erros, QStringLiteral("\r\nPreencha o campo Número do lote."));
    EXPECT_EQ(avisos, QString());
    erros.clear();
    dm.VerificaSaldosLote(erros, avisos);
    EXPECT_EQ(erros, QStringLiteral("\r\nSaldo do lote (-1,00) no subestoque \"Principal\" da filial \"002\" não pode ser negativo."));
    EXPECT_EQ(avisos, QStringLiteral("\r\nSaldo do lote (1.234,50) no subestoque \"Principal\" da filial \"001\" ultrapassou a"
                                     " quantidade sem lote definido."));

    PoeSaldo(dm, QStringLiteral("002"), 0, 0);
    ASSERT_EQ(dm.GravaLoteBanco(), QString());
    const QString seq = Valor("SELECT SEQUEN FROM ZV_LOT WHERE CODMAT = '098913'");
    EXPECT_EQ(Saldos("001", seq), "001/0=1234.5,001/1=0,002/0=0");
    EXPECT_EQ(Lancamentos("098913"), "001/0 4 -1234.5 -1234.5,001/0 1 1234.5 1234.5 L");

    // Stored, the balance above the stock is not tested again while it stays as it is.
    AbreLote(dm, QStringLiteral("098913"), QStringLiteral("L-V"), QStringLiteral("001"));
    EXPECT_EQ(Grade(dm.qr_SaldoLote).section(QLatin1Char(','), 0, 0), QStringLiteral("001/0 1234.5 40 0 -1194.5"));
    erros.clear();
    avisos.clear();
    dm.VerificaSaldosLote(erros, avisos);
    EXPECT_EQ(erros + avisos, QString());
}

// ------------------------------------------------------------------ queries

// The balance grid of a lot: a balance row without a stock row is not shown; the other lots
// are the active lots of the same item in the same branch and sub-stock. A new lot's rows:
// active branches and active sub-stocks with a stock row of the item.
TEST_F(LotesDados, SaldosDoLoteEDoNovoLote)
{
    NovoItem(QStringLiteral("098914"), QStringLiteral("LTD4-UN"),
             {{"001", 0, "10", "1", "1"}, {"001", 1, "0", "1", "1"}, {"001", 3, "5", "1", "1"}, {"002", 0, "6", "1", "1"}});
    NovoItem(QStringLiteral("098915"), QStringLiteral("LTD5-UN"), {{"001", 0, "10", "1", "1"}});
    Executa("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, LOTATI) VALUES"
            " ('001', 'S-X', '001', '098914', 5301, 98901, '001', '     8', 'X', 'T'),"
            " ('001', 'S-A', '001', '098914', 5301, 98901, '001', '     8', 'A', 'T'),"
            " ('001', 'S-B', '001', '098914', 5301, 98901, '001', '     8', 'B', 'F'),"
            " ('001', 'S-C', '001', '098915', 5301, 98901, '001', '     8', 'C', 'T'),"
            " ('002', 'S-D', '001', '098914', 5301, 98901, '001', '     8', 'D', 'T')");
    Executa("INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV) VALUES"
            " ('001', '001', 'S-X', 0, LOCALTIMESTAMP, 1), ('001', '001', 'S-X', 2, LOCALTIMESTAMP, 7),"
            " ('001', '001', 'S-A', 0, LOCALTIMESTAMP, 3), ('001', '001', 'S-B', 0, LOCALTIMESTAMP, 2),"
            " ('001', '001', 'S-C', 0, LOCALTIMESTAMP, 5), ('002', '002', 'S-D', 0, LOCALTIMESTAMP, 4)");
    TdmLote dm(nullptr, Conexao());
    dm.AbreSaldoLote(QStringLiteral("001"), QStringLiteral("S-X"));
    EXPECT_EQ(Grade(dm.qr_SaldoLote), QStringLiteral("001/0 1 10 3 6"));
    EXPECT_EQ(dm.qr_SaldoLote->FieldByName("DESMUL").AsString(), QStringLiteral("Principal"));
    EXPECT_EQ(dm.qr_SaldoLote->FieldByName("QTDEST_OLD").AsCurrency(), Currency(1));
    EXPECT_FALSE(dm.qr_SaldoLote->FieldByName("SEQUEN").AsString().trimmed().isEmpty());

    dm.qr_MatrizInc->ParamByName("FILMAT").SetValue(QStringLiteral("001"));
    dm.qr_MatrizInc->ParamByName("CODMAT").SetValue(QStringLiteral("098914"));
    dm.qr_MatrizInc->ParamByName("CODCOR").SetValue(5301);
    dm.qr_MatrizInc->ParamByName("CODTAM").SetValue(98901);
    dm.qr_MatrizInc->Open();
    QStringList matriz;
    for (TZQuery* m = dm.qr_MatrizInc; !m->Eof(); m->Next())
        matriz << QStringLiteral("%1 %2/%3 %4 %5 %6")
                      .arg(m->FieldByName("NOMFIL").AsString().isEmpty() ? QStringLiteral("?") : QStringLiteral("F"),
                           m->FieldByName("CODFIL").AsString(), m->FieldByName("DESMUL").AsString())
                      .arg(m->FieldByName("SAL_QTDEST").AsCurrency().ParaTexto(), m->FieldByName("SLT2_QTDEST").AsCurrency().ParaTexto(),
                           m->FieldByName("DIF_QTDEST").AsCurrency().ParaTexto());
    EXPECT_EQ(matriz.join(QLatin1Char(',')), QStringLiteral("F 001/Principal 10 4 6,F 001/Loja 0 0 0,F 002/Principal 6 4 2"));
}

// The look-ups: a lot of another branch found and narrowed by branch; a lot's existence and
// the supplier read with the typed values bound (a quote changes nothing); the grade item of
// a reference with its stock and the stock-controlling reference of a package item.
TEST_F(LotesDados, ConsultasDoLoteDaGradeEDoFornecedor)
{
    NovoItem(QStringLiteral("098916"), QStringLiteral("LTD6-UN"), {{"001", 0, "3", "1", "1"}, {"002", 0, "2", "1", "1"}});
    TdmLote dm(nullptr, Conexao());
    NovoLote(dm, QStringLiteral("LTD6-UN"), QStringLiteral("002"), QStringLiteral("L-B"));
    ASSERT_EQ(dm.GravaLoteBanco(), QString());

    dm.AbreLote(QStringLiteral("001"), QStringLiteral("     8"), QStringLiteral("L-B"), QStringLiteral("001"),
                QStringLiteral("098916"), 5301, 98901);
    EXPECT_EQ(dm.Lote->FieldByName("REFPRO").AsString(), QStringLiteral("LTD6-UN"));
    EXPECT_EQ(dm.Lote->FieldByName("NOMCLI").AsString(), QStringLiteral("D'AVILA"));
    EXPECT_FALSE(dm.FiltraFilial(QStringLiteral("001")));
    dm.RemoveFiltroFilial();
    ASSERT_EQ(dm.Lote->RecordCount(), 1);
    EXPECT_EQ(dm.Lote->FieldByName("CODFIL").AsString(), QStringLiteral("002"));
    EXPECT_TRUE(dm.FiltraFilial(QStringLiteral("002")));

    struct {
        const char *filfor, *codfor, *numlot;
        bool existe;
    } lotes[] = {{"001", "     8", "L-B", true},
                 {"002", "    12", "L-B", false},
                 {"001", "     8", "L-B' OR '1' = '1", false},
                 {"001", "     8", "l-b", false}};
    for (const auto& c : lotes)
        EXPECT_EQ(dm.ExisteLote(QLatin1String(c.filfor), QLatin1String(c.codfor), QLatin1String(c.numlot), QStringLiteral("001"),
                                QStringLiteral("098916"), 5301, 98901),
                  c.existe)
            << c.numlot;
    EXPECT_TRUE(dm.AbreFornecedor(QStringLiteral("001"), QStringLiteral("     8")));
    EXPECT_EQ(dm.qr_Fornecedor->FieldByName("ULTNOM").AsString(), QStringLiteral("COMERCIO DE FERRAGENS"));
    EXPECT_FALSE(dm.AbreFornecedor(QStringLiteral("001"), QStringLiteral("8' OR '1' = '1")));

    // Reference -> found, package, the stock-controlling reference, the item's stock.
    struct {
        const char *refpro, *refsal;
        bool achou, embalagem;
        int qtdest;
    } grades[] = {{"LT989-CX", "LT989-UN", true, true, 0},  // the demo's box: stock on the unit
                  {"LT989-UN", "LT989-UN", true, false, 0},
                  {"PR177-P38", "", true, false, 0},  // balance size without a grade item of its own
                  {"LTD6-UN", "LTD6-UN", true, false, 5},
                  {"NAO-EXISTE' OR '1' = '1", "", false, false, 0}};
    for (const auto& c : grades) {
        SCOPED_TRACE(c.refpro);
        ASSERT_EQ(dm.AbreGrade(QString::fromLatin1(c.refpro)), c.achou);
        EXPECT_EQ(dm.GradeEmbalagem(), c.embalagem);
        if (!c.achou)
            continue;
        EXPECT_EQ(dm.qr_Grade->FieldByName("REFSAL").AsString(), QString::fromLatin1(c.refsal));
        EXPECT_EQ(dm.qr_Grade->FieldByName("QTDEST").AsCurrency(), Currency(c.qtdest));
    }
    // The reference of a caller's item in its stock-controlling size.
    struct {
        const char* codmat;
        int codcor, codtam;
        const char* referencia;
    } saldos[] = {{"098901", 5301, 98902, "LT989-UN"}, {"098901", 5301, 98901, "LT989-UN"},
                  {"098916", 5301, 98901, "LTD6-UN"},  {"005020", 0, 2, ""},
                  {"098901", 5301, 12345, ""}};
    for (const auto& c : saldos)
        EXPECT_EQ(dm.ReferenciaSaldo(QStringLiteral("001"), QLatin1String(c.codmat), c.codcor, c.codtam),
                  QString::fromLatin1(c.referencia))
            << c.codmat << " " << c.codtam;
}

// ------------------------------------------------------------------ the database

// One balance per lot: whatever writes the lot movements (a stock entry, a statement of
// several movements of a key not seen yet, movements changed, moved or deleted), ZV_SLT
// follows them and TV_SLT agrees; a balance row inserted later reads them; the lot's dates
// and change log, with the user and the access-register row of the session, read by qr_Log.
TEST_F(LotesDados, UmSaldoPorLoteDatasELogDoLote)
{
    NovoItem(QStringLiteral("098917"), QStringLiteral("LTD7-UN"), {{"001", 0, "20", "1", "1"}});
    std::unique_ptr<TZConnection> sessao(ConectaBancoTeste(s_banco, QStringLiteral("GERENTE"), QStringLiteral("Tarvix25")));
    const QString pid = sessao->ExecSQLScalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    Executa(QStringLiteral("INSERT INTO ZV_UID (CODUID, SESSION_ID, TERMIN, USEROS, NOMMAQ, NOMSIS, VERSIS, VERBAS)"
                           " VALUES (98901, %1, 'F', 'ana', 'ESTOQUE01', 'Tarvix', '1.0', 7)")
                .arg(pid));
    sessao->ExecSQL(QStringLiteral("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT)"
                                   " VALUES ('001', 'S-Y', '001', '098917', 5301, 98901, '001', '     8', 'Y')"));
    const QString datinc = Valor("SELECT DATINC FROM ZV_LOT WHERE SEQUEN = 'S-Y'");
    EXPECT_FALSE(datinc.isEmpty());
    EXPECT_EQ(Valor("SELECT ATU_EM = DATINC FROM ZV_LOT WHERE SEQUEN = 'S-Y'"), "true");

    struct {
        const char* nome;
        QString comando, saldos;
    } passos[] = {
        {"lançamento com lote",
         "INSERT INTO ZV_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, QTDMOV, CODMUL, FILLOT, SEQLOT) VALUES"
         " ('001', '001', '098917', 5301, 98901, LOCALTIMESTAMP, 4, 0, '001', 'S-Y')",
         "001/0=4"},
        {"dois movimentos de uma chave nova numa instrução",
         "INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV, QTDRES) VALUES"
         " ('002', '001', 'S-Y', 0, LOCALTIMESTAMP, 2, 1), ('002', '001', 'S-Y', 0, LOCALTIMESTAMP, 3, 0)",
         "001/0=4,002/0=5"},
        {"movimentos alterados", "UPDATE ZV_MLT SET QTDMOV = QTDMOV + 1 WHERE FILLOT = '001' AND SEQLOT = 'S-Y' AND CODFIL = '002'",
         "001/0=4,002/0=7"},
        {"movimento levado a outro subestoque",
         "UPDATE ZV_MLT SET CODMUL = 1 WHERE FILLOT = '001' AND SEQLOT = 'S-Y' AND CODFIL = '002' AND QTDMOV = 3",
         "001/0=4,002/0=4,002/1=3"},
        {"movimento excluído", "DELETE FROM ZV_MLT WHERE FILLOT = '001' AND SEQLOT = 'S-Y' AND CODFIL = '001'",
         "001/0=0,002/0=4,002/1=3"},
        {"linha de saldo apagada", "DELETE FROM ZV_SLT WHERE SEQLOT = 'S-Y' AND CODFIL = '002' AND CODMUL = 1",
         "001/0=0,002/0=4"},
        {"linha de saldo refeita depois dos movimentos",
         "INSERT INTO ZV_SLT (CODFIL, CODMUL, FILLOT, SEQLOT, QTDEST, RESERV) VALUES ('002', 1, '001', 'S-Y', 99, 99)",
         "001/0=0,002/0=4,002/1=3"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.nome);
        Executa(p.comando);
        EXPECT_EQ(Saldos("001", "S-Y"), p.saldos);
        // (While its row is missing, the view still has the sub-stock's movements.)
        if (!p.comando.startsWith(QLatin1String("DELETE FROM ZV_SLT")))
            EXPECT_EQ(Saldos("001", "S-Y", true), p.saldos);
    }
    EXPECT_EQ(Valor("SELECT string_agg(CODFIL || '/' || CODMUL || '=' || RESERV::float8, ',' ORDER BY CODFIL, CODMUL)"
                    " FROM ZV_SLT WHERE SEQLOT = 'S-Y'"),
              "001/0=0,002/0=0,002/1=1");
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT SEQUEN) FILTER (WHERE LENGTH(SEQUEN) = 10) FROM ZV_SLT WHERE SEQLOT = 'S-Y'"), "3");
    EXPECT_EQ(Estoques("098917"), "001/0=24");

    // The log: the inclusion, a change, nothing for an update that changes nothing.
    sessao->ExecSQL(QStringLiteral("UPDATE ZV_LOT SET TONALI = 'CINZA', LOTATI = 'F' WHERE SEQUEN = 'S-Y'"));
    sessao->ExecSQL(QStringLiteral("UPDATE ZV_LOT SET TONALI = TONALI WHERE SEQUEN = 'S-Y'"));
    EXPECT_EQ(Valor("SELECT DATINC FROM ZV_LOT WHERE SEQUEN = 'S-Y'"), datinc);
    TdmLote dm(nullptr, Conexao());
    dm.AbreLog(QStringLiteral("001"), QStringLiteral("S-Y"));
    QStringList log;
    for (TZQuery* l = dm.qr_Log; !l->Eof(); l->Next())
        log << l->FieldByName("APEUSU").AsString() + "|" + l->FieldByName("NOMMAQ").AsString() + "|"
                   + l->FieldByName("MSGLOG").AsString();
    EXPECT_EQ(log, (QStringList{"GERENTE|ESTOQUE01|Lote incluído", "GERENTE|ESTOQUE01|LOTATI: T -> F\r\nTONALI:  -> CINZA\r\n"}));
}

} // namespace
