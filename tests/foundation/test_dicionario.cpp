#include "ZVTestDb.h"
#include "ZVCRecordView.h"
#include "ZVUDataSet.h"
#include "ZVUDicionario.h"

#include <QCheckBox>

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

class Dicionario : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // A coded table of the TD family with a numeric and a text domain and two
        // look-ups into the same table, plus the rows that resolve them.
        Conexao()->ExecSQL(R"(
            CREATE TABLE TD_ZTS (CODZTS VARCHAR(3), COD VARCHAR(3), CODCOR VARCHAR(3), SITCOB NUMERIC(2),
                                 TIPCOB VARCHAR(2), FILUSU VARCHAR(3), CODUSU VARCHAR(6), USUALT VARCHAR(6),
                                 USU_ATU_EM TIMESTAMP(0), ATIVO VARCHAR(1));
            INSERT INTO TD_ZTS VALUES ('001', 'X', 'AZ', 1, 'B ', '001', '1', '2', NULL, 'T');
            INSERT INTO TD_ZTS VALUES ('002', 'Y', 'VM', 2, 'C', '001', '2', NULL, NULL, 'F');
            INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, NOMUSU) VALUES ('001', '1', 'ANA', 'Ana Souza');
            INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, NOMUSU) VALUES ('001', '2', 'RUI', 'Rui Lima');
            INSERT INTO ZV_ARQ (CODTAB, PATH) VALUES ('DZTS', 'TD_ZTS');
            INSERT INTO ZV_LAY (CODTAB, NOMCPO, CODGRU, SEQUEN, NOMUSU, EXPRES, TIPFIL, TIPCPO, NUMDOM, ARQLIS, CODLIS, DESLIS, OUJOIN) VALUES
              ('DZTS', 'CODZTS', 1, 1, 'Código', 'CODZTS', 'N', 'C', 0, NULL, NULL, NULL, 'F'),
              ('DZTS', 'COD',    1, 2, 'Cod',    'COD',    'N', 'C', 0, NULL, NULL, NULL, 'F'),
              ('DZTS', 'CODCOR', 1, 3, 'Cor',    'CODCOR', 'N', 'C', 0, NULL, NULL, NULL, 'F'),
              ('DZTS', 'SITCOB', 1, 4, 'Situação', 'SITCOB', 'D', 'S', 5, NULL, NULL, NULL, 'F'),
              ('DZTS', 'TIPCOB', 1, 5, 'Tipo',   'TIPCOB', 'D', 'C', 30, NULL, NULL, NULL, 'F'),
              ('DZTS', 'CODUSU', 2, 1, 'Usuário', 'CODUSU', 'V', 'C', 0, 'USU', 'USU.FILUSU = ZTS.FILUSU AND usu.CODUSU = ZTS.CODUSU', 'USU.NOMUSU', 'F'),
              ('DZTS', 'USUALT', 2, 2, 'Alterado por', 'USUALT', 'V', 'C', 0, 'USU', 'USU.FILUSU(+) = ZTS.FILUSU AND USU.CODUSU(+) = ZTS.USUALT', 'USU.NOMUSU', 'F'),
              ('DZTS', 'SENHA',  2, 3, 'Parâmetro', ':SENHA', 'N', 'C', 0, NULL, NULL, NULL, 'F'),
              ('DZTS', 'OCULTO', 2, 4, ' ', 'OCULTO', 'N', 'C', 0, NULL, NULL, NULL, 'F');
            INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, DESDOM) VALUES
              ('ZTS', 'SITCOB', 1, 1, NULL, 'Aberta e pendente'), ('ZTS', 'SITCOB', 2, 2, NULL, 'Fechada'),
              ('ZTS', 'TIPCOB', 1, NULL, 'B', 'Boleto'), ('ZTS', 'TIPCOB', 2, NULL, 'C', 'Carteira');
            INSERT INTO tp_lay (CODTAB, NOMCPO, NOMUSU, TIPCPO, TIPFIL, DESCPO, PODNUL) VALUES
              ('TD_ZTS', 'CODZTS', 'Código', 'C', 'N', 'Código da cobrança', 'F'),
              ('TD_ZTS', 'ATIVO', 'Ativo', 'Y', 'L', 'Cobrança ativa', 'T'),
              ('TD_ZTS', 'COD', '', 'C', 'N', 'sem título', 'T');
        )");
    }
};

TEST_F(Dicionario, SelectDeTabelaTdResolveDominiosEConsultas)
{
    QString sql;
    MontaSelectDicionario(QStringLiteral("TD"), QStringLiteral("ZTS"), QString(), QString(), QStringLiteral("ZTS.CODZTS <> '999'"),
                          QStringLiteral("CODCOR-CODTAM-CODFIL"), sql);
    const QString esperado = QStringLiteral("select ZTS.CODZTS as \"Código\", ") + CRLF
        + QStringLiteral("       ZTS.COD as \"Cod\", ") + CRLF
        + QStringLiteral("       substr(( SELECT SITCOB.DESDOM FROM ZV_DOM SITCOB WHERE SITCOB.CODARQ = 'ZTS'  and  SITCOB.NOMCPO = 'SITCOB'  and  SITCOB.CODINT = ZTS.SITCOB       ),1,5) as \"Situação\", ") + CRLF
        + QStringLiteral("       substr(( SELECT TIPCOB.DESDOM FROM ZV_DOM TIPCOB WHERE TIPCOB.CODARQ = 'ZTS'  and  TIPCOB.NOMCPO = 'TIPCOB'  and  TIPCOB.CODCHR = Trim( ZTS.TIPCOB)       ),1,30) as \"Tipo\", ") + CRLF
        + QStringLiteral("       ZTS1.NOMUSU as \"Usuário\", ") + CRLF
        + QStringLiteral("       ZTS2.NOMUSU as \"Alterado por\"") + CRLF
        + QStringLiteral("  From TD_ZTS ZTS ") + CRLF
        + QStringLiteral("       INNER JOIN ZV_USU ZTS1 ON ZTS1.FILUSU = ZTS.FILUSU AND ZTS1.CODUSU = ZTS.CODUSU") + CRLF
        + QStringLiteral("  LEFT OUTER JOIN ZV_USU ZTS2 ON ZTS2.FILUSU = ZTS.FILUSU AND ZTS2.CODUSU = ZTS.USUALT") + CRLF
        + QStringLiteral("where ZTS.CODZTS <> '999'");
    EXPECT_EQ(sql.toStdString(), esperado.toStdString());

    TZQuery q(Conexao());
    AtualizaSqlConsulta(&q, sql);
    ASSERT_TRUE(q.Locate(QStringLiteral("Código"), QStringLiteral("001")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Situação")).AsString(), "Abert");
    EXPECT_EQ(q.FieldByName(QStringLiteral("Tipo")).AsString(), "Boleto");
    EXPECT_EQ(q.FieldByName(QStringLiteral("Usuário")).AsString(), "Ana Souza");
    EXPECT_EQ(q.FieldByName(QStringLiteral("Alterado por")).AsString(), "Rui Lima");
    ASSERT_TRUE(q.Locate(QStringLiteral("Código"), QStringLiteral("002")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Tipo")).AsString(), "Carteira");
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Alterado por")).IsNull());
    EXPECT_EQ(q.FindField(QStringLiteral("Cor")), nullptr);
}

TEST_F(Dicionario, ColunasExtrasEJuncoesDoChamador)
{
    QString sql;
    MontaSelectDicionario(QStringLiteral("ZV"), QStringLiteral("USU"), QStringLiteral("PAP.DESPAP as \"Papel\""),
                          QStringLiteral("  LEFT OUTER JOIN ZV_PAPXUSU PXU ON PXU.FILUSU = USU.FILUSU AND PXU.CODUSU = USU.CODUSU")
                              + CRLF + QStringLiteral("  LEFT OUTER JOIN ZV_PAP PAP ON PAP.CODFIL = PXU.FILPAP AND PAP.SEQUEN = PXU.SEQPAP"),
                          QString(), QStringLiteral("PERMIS-SIGNAT"), sql);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("select USU.FILUSU as \"Filial\", ") + CRLF));
    EXPECT_TRUE(sql.contains(QStringLiteral("USU.NOMUSU as \"Nome\", ") + CRLF + QStringLiteral("       PAP.DESPAP as \"Papel\"")));
    EXPECT_TRUE(sql.endsWith(CRLF));
    TZQuery q(Conexao());
    AtualizaSqlConsulta(&q, sql);
    EXPECT_EQ(q.FieldNames(), (QStringList{"Filial", "Código", "Apelido", "Nome", "Papel"}));
}

TEST_F(Dicionario, ConsultaPadraoDeTabelaSimplesEMudaCondicao)
{
    TZQuery q(Conexao());
    AbreConsultaDicionario(QStringLiteral("ZV"), &q, QStringLiteral("IDF"), QStringLiteral("IDF.CODLOJ = '001'"));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Em Manutenção")).AsString(), "Não");
    EXPECT_TRUE(q.SQL().Text().contains(QStringLiteral("where (IDF.CODLOJ = '001')")));

    // The dictionary's own tables through the dictionary, captions of tables included.
    TZQuery arq(Conexao());
    AbreConsultaDicionario(QStringLiteral("ZV"), &arq, QStringLiteral("ARQ"), QStringLiteral("ARQ.CODTAB = 'USU'"));
    ASSERT_EQ(arq.RecordCount(), 1);
    EXPECT_EQ(arq.FieldByName(QStringLiteral("Nome")).AsString(), "Usuários");
    EXPECT_EQ(arq.FieldByName(QStringLiteral("Tabela Física")).AsString(), "ZV_USU");
}

TEST_F(Dicionario, AtualizaSqlNaoReabreComOMesmoTexto)
{
    TZQuery q(Conexao());
    int aberturas = 0;
    q.AfterOpen = [&](TZQuery&) { ++aberturas; };
    const QString sql = QStringLiteral("SELECT CODLOJ FROM ZV_IDF");
    AtualizaSqlConsulta(&q, sql);
    AtualizaSqlConsulta(&q, sql);
    q.SQL().Clear();
    q.SQL().Add(sql); // the text held now ends with CR LF
    q.Open();
    AtualizaSqlConsulta(&q, sql);
    EXPECT_EQ(aberturas, 2);
    AtualizaSqlConsulta(&q, QStringLiteral("SELECT VERBAS FROM ZV_IDF"));
    EXPECT_EQ(aberturas, 3);
    EXPECT_NE(q.FindField(QStringLiteral("VERBAS")), nullptr);
}

TEST_F(Dicionario, DicionarioIlegivelAbortaSemTexto)
{
    Conexao()->ExecSQL(QStringLiteral("ALTER TABLE ZV_LAY RENAME TO ZV_LAY_X"));
    QString sql = QStringLiteral("antigo");
    EXPECT_THROW(MontaSelectDicionario(QStringLiteral("ZV"), QStringLiteral("USU"), QString(), QString(), QString(), QString(), sql),
                 EAbort);
    EXPECT_TRUE(sql.isEmpty());
    Conexao()->ExecSQL(QStringLiteral("ALTER TABLE ZV_LAY_X RENAME TO ZV_LAY"));
}

TEST_F(Dicionario, PainelDeRegistroComLegendasDoTpLay)
{
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT CODZTS, COD, CODCOR, ATIVO, USU_ATU_EM, TIPCOB FROM TD_ZTS ORDER BY CODZTS"));
    q.Open();
    TZRecordViewPanel painel;
    ConfiguraPainelRegistro(QStringLiteral("td_zts"), &painel, &q, QStringLiteral("CODCOR,"));
    EXPECT_TRUE(painel.isVisibleTo(nullptr) || !painel.isHidden());
    EXPECT_EQ(painel.CamposMostrados(), (QStringList{"codzts", "cod", "ativo", "tipcob"}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("codzts")).DisplayLabel, "Código");
    EXPECT_EQ(painel.Legenda(QStringLiteral("codzts")), "Código da cobrança");
    // Blank caption and absent rows show the field's own name; only ATIVO is a check box.
    EXPECT_EQ(painel.Legenda(QStringLiteral("cod")), "cod");
    EXPECT_EQ(painel.Legenda(QStringLiteral("tipcob")), "tipcob");
    EXPECT_EQ(painel.ControlType, (QStringList{"ativo;CheckBox;T;F"}));
    auto* ck = qobject_cast<QCheckBox*>(painel.Editor(QStringLiteral("ativo")));
    ASSERT_NE(ck, nullptr);
    EXPECT_TRUE(ck->isChecked());
    EXPECT_EQ(qobject_cast<QCheckBox*>(painel.Editor(QStringLiteral("tipcob"))), nullptr);
    q.Next();
    EXPECT_FALSE(ck->isChecked());

    ConfiguraPainelRegistro(QStringLiteral("TD_ZTS"), &painel, &q, QStringLiteral("CODZTS,COD,CODCOR,ATIVO,USU_ATU_EM,TIPCOB,"));
    EXPECT_TRUE(painel.isHidden());
}

TEST_F(Dicionario, CampoObrigatorio)
{
    struct Caso { const char* tabela; const char* coluna; bool obrigatorio; };
    const Caso casos[] = {
        {"TD_ZTS", "CODZTS", true}, {"TD_ZTS", "ATIVO", false}, {"TD_ZTS", "NAOEXISTE", false},
        {"ZV_USU", "APEUSU", true}, {"zv_usu", "apeusu", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(VerificaCampoObrigatorio(QString::fromUtf8(c.tabela), QString::fromUtf8(c.coluna)), c.obrigatorio) << c.tabela << "." << c.coluna;
}

TEST_F(Dicionario, FormatosNumericosDoDicionario)
{
    Conexao()->ExecSQL(R"(
        INSERT INTO ZV_ARQ (CODTAB, PATH) VALUES ('FMT', 'TB_FMT');
        INSERT INTO ZV_LAY (CODTAB, NOMCPO, NOMUSU, EXPRES, TIPFIL, TIPCPO, TAMCPO, NUMDEC) VALUES
          ('FMT', 'VALOR', 'Valor Total', 'VALOR', 'N', 'F', 7, 2),
          ('FMT', 'PESO', 'Peso', 'PESO', 'N', 'F', 5, 3),
          ('FMT', 'QTD', 'Quantidade', 'QTD', 'N', 'N', 5, 0);
    )");
    struct Caso { const char* coluna; const char* sql; const char* campo; const char* formato; };
    const Caso casos[] = {
        {"NOMUSU", "SELECT 1.5 AS \"Valor Total\", 2.0 AS \"Quantidade\"", "Valor Total", "##,###,#0.#0"},
        {"NOMCPO", "SELECT 1.5 AS VALOR, 0.25 AS PESO", "peso", "###,#0.##0"},
        {"NOMCPO", "SELECT 1.5 AS VALOR, 0.25 AS PESO", "valor", "##,###,#0.#0"},
    };
    for (const Caso& c : casos) {
        TZQuery q(Conexao());
        q.SQL().Add(QString::fromUtf8(c.sql));
        q.Open();
        FormataCamposDicionario(&q, QStringLiteral(" FMT "), QString::fromUtf8(c.coluna));
        EXPECT_EQ(q.FieldByName(QString::fromUtf8(c.campo)).DisplayFormat, QString::fromUtf8(c.formato)) << c.campo;
    }
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT 2 AS \"Quantidade\""));
    q.Open();
    FormataCamposDicionario(&q, QStringLiteral("FMT"), QStringLiteral("NOMUSU"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Quantidade")).DisplayFormat.isEmpty());
}

TEST_F(Dicionario, AcrescimosFixosDasTabelasDeItensParcelasEPagamentos)
{
    // Dictionary rows of the item, instalment and payable tables; the joined tables do not
    // exist here, so the text is checked and the opening fails at the server.
    // The tags' own rows of the reference data (the partner history shows some) make way for these.
    Conexao()->ExecSQL(R"(
        DELETE FROM ZV_LAY WHERE CODTAB IN ('IVE', 'ICO', 'REC', 'PAG');
        DELETE FROM ZV_ARQ WHERE CODTAB IN ('IVE', 'ICO', 'REC', 'PAG');
        INSERT INTO ZV_ARQ (CODTAB, PATH) VALUES ('IVE', 'ZV_IVE'), ('ICO', 'ZV_ICO'), ('REC', 'ZV_REC'), ('PAG', 'ZV_PAG');
        INSERT INTO ZV_LAY (CODTAB, NOMCPO, SEQUEN, NOMUSU, EXPRES, TIPFIL, TIPCPO) VALUES
          ('IVE', 'CODFIL', 1, 'Filial', 'CODFIL', 'N', 'C'), ('IVE', 'QTDITE', 2, 'Quantidade', 'QTDITE', 'N', 'N'),
          ('IVE', 'CODCOR', 3, 'Cor', 'CODCOR', 'N', 'C'),
          ('ICO', 'NUMITE', 1, 'Item', 'NUMITE', 'N', 'N'),
          ('REC', 'NUMPAR', 1, 'Parcela', 'NUMPAR', 'N', 'N'),
          ('PAG', 'VALPAG', 1, 'Valor', 'VALPAG', 'N', 'N');
    )");
    struct Caso { const char* tabela; QStringList trechos; QStringList ausentes; };
    const Caso casos[] = {
        {"IVE",
         {"select IVE.QTDITE as \"Quantidade\", \r\n       IPR.REFPRO as \"Referencia\",\r\n       IPR.DESMAT as \"Descricao\"",
          "IPR.ITESUB as \"Subdivisao\",\r\ngetorigem(IVE.CODFIL,IVE.NUMORI,IVE.ITEORI) as \"Origem\"",
          "  From ZV_IVE IVE \r\n       INNER JOIN TV_IPR IPR ON (IPR.FILMAT = IVE.FILMAT and IPR.CODMAT = IVE.CODMAT and  IPR.CODCOR = IVE.CODCOR and IPR.CODTAM = IVE.CODTAM)\r\n       INNER JOIN ZV_VEN VEN ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN ",
          "where (IVE.SEQUEN = 1)"},
         {"IVE.CODFIL as", "IVE.CODCOR as"}},
        {"ICO",
         {"CASE IPE.NUMPED WHEN NULL THEN NULL ELSE substr(IPE.CODFIL||'/'||replace(IPE.NUMPED,' ','0')||'-'||IPE.NUMITE,1,18) END as \"Item do Pedido\"",
          "\r\n  INNER JOIN TV_CMP COM  ON ICO.CODFIL = COM.CODFIL  AND ICO.SEQUEN = COM.SEQUEN \r\n  LEFT OUTER JOIN ZV_IPE IPE  ON ICO.CODFIL = IPE.FILICO  AND ICO.SEQUEN = IPE.SEQICO  AND ICO.NUMITE = IPE.NUMICO "},
         {}},
        {"REC",
         {"REC.NUMPAR as \"Parcela\", \r\n       \r\n       PLA.DESPGT as \"Plano\"",
          "INNER JOIN ZV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT ",
          "where (IVE.SEQUEN = 1) ORDER BY REC.NUMPAR, REC.SUBPAR, REC.DATVEN"},
         {}},
        {"PAG",
         {"PAG.VALPAG as \"Valor\", \r\n       DOP.DATPGT as \"Data do Documento\"",
          "  From ZV_PAG PAG \r\n       LEFT OUTER JOIN ZV_DOP DOP ON PAG.FILDOP = DOP.CODFIL AND PAG.SEQDOP = DOP.SEQUEN "},
         {}},
    };
    for (const Caso& c : casos) {
        TZQuery q(Conexao());
        EXPECT_ANY_THROW(AbreConsultaDicionario(QStringLiteral("ZV"), &q, QString::fromUtf8(c.tabela), QStringLiteral("IVE.SEQUEN = 1")));
        const QString sql = q.SQL().Text();
        for (const QString& t : c.trechos)
            EXPECT_TRUE(sql.contains(t)) << c.tabela << ": " << t.toStdString() << "\n" << sql.toStdString();
        for (const QString& t : c.ausentes)
            EXPECT_FALSE(sql.contains(t)) << c.tabela << ": " << t.toStdString();
    }
}
