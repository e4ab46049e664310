// The dataset class and its update object on the real server: reading, editing with OLD_
// keys, the one-row rule, cached updates in one transaction, NULL for empty texts, and
// parameters that can never change the statement.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QDate>
#include <memory>

class DataSet : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        Conexao()->ExecSQL("DROP TABLE IF EXISTS T_CLI");
        Conexao()->ExecSQL("CREATE TABLE T_CLI (CODFIL VARCHAR(3) NOT NULL, SEQUEN NUMERIC(10) NOT NULL, "
                           "NOMCLI VARCHAR(60), OBSERV TEXT, DATCAD TIMESTAMP(0), VLRLIM NUMERIC(15,4), "
                           "PRIMARY KEY (CODFIL, SEQUEN))");
        Conexao()->ExecSQL("INSERT INTO T_CLI VALUES ('001', 1, 'ANA', NULL, TIMESTAMP '2024-01-31 23:59:59', 10.5),"
                           " ('001', 2, 'BIA', 'obs', NULL, NULL), ('002', 1, 'CAIO', NULL, NULL, 0)");
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    // A cached query over T_CLI with the program's editing pattern.
    void PreparaEdicao(TZQuery& q, TZELVARUpdateSQL& up)
    {
        q.SQL().Add("SELECT * FROM T_CLI ORDER BY CODFIL, SEQUEN");
        up.InsertSQL().Assign({"INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI, OBSERV, DATCAD, VLRLIM)",
                               "VALUES (:CODFIL, :SEQUEN, :NOMCLI, :OBSERV, :DATCAD, :VLRLIM)"});
        up.ModifySQL().Assign({"UPDATE T_CLI SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, NOMCLI = :NOMCLI,",
                               "  OBSERV = :OBSERV, DATCAD = :DATCAD, VLRLIM = :VLRLIM",
                               " WHERE CODFIL = :OLD_CODFIL and", "       SEQUEN = :OLD_SEQUEN"});
        up.DeleteSQL().Assign({"DELETE FROM T_CLI", " WHERE CODFIL = :OLD_CODFIL and", "       SEQUEN = :OLD_SEQUEN"});
        q.SetUpdateObject(&up);
        q.Open();
    }
};

TEST_F(DataSet, LeCamposPorNomeENavega)
{
    TZQuery q(Conexao());
    q.SQL().Add("SELECT CODFIL, SEQUEN, NOMCLI, DATCAD, VLRLIM FROM T_CLI");
    q.SQL().Add(" WHERE CODFIL = :CODFIL ORDER BY SEQUEN");
    q.ParamByName("codfil").SetValue("001");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("NOMCLI").AsString(), "ANA");
    EXPECT_EQ(q.FieldByName("datcad").AsDateTime(), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    EXPECT_EQ(q.FieldByName("DATCAD").AsString(), "31/01/2024 23:59:59");
    EXPECT_DOUBLE_EQ(q.FieldByName("VLRLIM").AsFloat(), 10.5);
    EXPECT_EQ(q.FieldByName("SEQUEN").AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.FieldByName("NOMCLI").AsString(), "BIA");
    EXPECT_TRUE(q.FieldByName("DATCAD").IsNull());
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Locate("nomcli", "ana", loCaseInsensitive));
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_FALSE(q.Locate("NOMCLI", "ZÉ"));
    EXPECT_THROW(q.FieldByName("NAO_EXISTE"), EDatabaseError);
}

TEST_F(DataSet, ParametrosNuncaMudamOComando)
{
    // Values a user could type: quotes, comment markers, negative numbers after a minus,
    // text that looks like a parameter, accents.
    const QVariant valores[] = {QString("O'Brien"), QString("x'; DROP TABLE T_CLI; --"), QString("a:B ::c"),
                                QString("São João"), QString("x\\' OR 1=1 --"), QVariant(-5), QVariant(-2.5), QVariant(QDate(2024, 2, 29))};
    for (const QVariant& v : valores) {
        TZQuery q(Conexao());
        q.SQL().Add("SELECT :V AS V, 10 - :V AS D FROM DUAL");
        q.ParamByName("V").SetValue(v);
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate) {
            q.SQL().Clear();
            q.SQL().Add("SELECT :V AS V FROM DUAL");
            q.ParamByName("V").SetValue(v);
        }
        q.Open();
        if (v.typeId() == QMetaType::QDate)
            EXPECT_EQ(q.FieldByName("V").AsDate(), v.toDate());
        else
            EXPECT_EQ(q.FieldByName("V").AsString(), v.toString()) << v.toString().toStdString();
        if (v.typeId() == QMetaType::Int)
            EXPECT_EQ(q.FieldByName("D").AsInteger(), 15);
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI").toInt(), 3);
    // Casts and assignments are not parameters; text inside quotes is left alone.
    TZQuery q(Conexao());
    q.SQL().Add("SELECT '10:30'::varchar AS H, :P::integer + 1 AS N FROM DUAL -- :NAO");
    EXPECT_EQ(q.ParamNames(), QStringList{"P"});
    q.ParamByName("P").SetValue(41);
    q.Open();
    EXPECT_EQ(q.FieldByName("H").AsString(), "10:30");
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 42);
}

TEST_F(DataSet, EditaAChavePelosValoresAntigos)
{
    TZQuery q(Conexao());
    TZELVARUpdateSQL up;
    PreparaEdicao(q, up);
    q.Edit();
    q.FieldByName("SEQUEN").SetValue(9);
    q.FieldByName("NOMCLI").SetAsString("ANA MARIA");
    q.Post();
    EXPECT_EQ(Valor("SELECT NOMCLI FROM T_CLI WHERE CODFIL='001' AND SEQUEN=9").toString(), "ANA MARIA");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE CODFIL='001' AND SEQUEN=1").toInt(), 0);
    // Untouched fields keep their values.
    EXPECT_EQ(Valor("SELECT VLRLIM FROM T_CLI WHERE SEQUEN=9").toDouble(), 10.5);
    // The written row is the new starting point.
    EXPECT_EQ(q.FieldByName("SEQUEN").OldValue().toInt(), 9);
}

TEST_F(DataSet, InsereComCampoNuncaAtribuidoETextoVazioComoNulo)
{
    TZQuery q(Conexao());
    TZELVARUpdateSQL up;
    PreparaEdicao(q, up);
    q.Append();
    q.FieldByName("CODFIL").SetValue("003");
    q.FieldByName("SEQUEN").SetValue(1);
    q.FieldByName("NOMCLI").SetAsString("");
    q.Post();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE CODFIL='003' AND NOMCLI IS NULL AND OBSERV IS NULL").toInt(), 1);
}

TEST_F(DataSet, UmaLinhaExatamente)
{
    TZQuery q(Conexao());
    TZELVARUpdateSQL up;
    PreparaEdicao(q, up);
    // Another user deleted the row meanwhile: nothing matches the old key.
    Conexao()->ExecSQL("DELETE FROM T_CLI WHERE CODFIL='001' AND SEQUEN=1");
    try {
        q.Delete();
        FAIL() << "esperava falha";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Falha na atualização");
    }
    EXPECT_EQ(q.RecordCount(), 3) << "a linha continua no conjunto";

    // A statement that touches two rows is refused and undone.
    TZQuery q2(Conexao());
    TZELVARUpdateSQL up2;
    q2.SQL().Add("SELECT * FROM T_CLI WHERE CODFIL = '001'");
    up2.ModifySQL().Assign({"UPDATE T_CLI SET NOMCLI = :NOMCLI WHERE CODFIL = :OLD_CODFIL"});
    q2.SetUpdateObject(&up2);
    Conexao()->ExecSQL("INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI) VALUES ('001', 3, 'DUDA')");
    q2.Open();
    q2.Edit();
    q2.FieldByName("NOMCLI").SetValue("TODOS");
    EXPECT_THROW(q2.Post(), EDatabaseError);
    EXPECT_EQ(q2.State(), TZDataSetState::dsEdit) << "as alterações continuam na tela";
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE NOMCLI='TODOS'").toInt(), 0);
}

TEST_F(DataSet, AtualizacoesEmCacheNumaTransacaoInteira)
{
    TZQuery q(Conexao());
    q.CachedUpdates = true;
    TZELVARUpdateSQL up;
    PreparaEdicao(q, up);
    q.Edit();
    q.FieldByName("NOMCLI").SetValue("ANA 2");
    q.Post();
    q.Next();
    q.Delete();
    q.Append();
    q.FieldByName("CODFIL").SetValue("001");
    q.FieldByName("SEQUEN").SetValue(1); // duplicate key of the first row: the insert fails at the server
    q.Post();
    EXPECT_EQ(Valor("SELECT NOMCLI FROM T_CLI WHERE CODFIL='001' AND SEQUEN=1").toString(), "ANA") << "nada gravado antes";
    EXPECT_THROW(q.ApplyUpdates(), EDatabaseError);
    // Rolled back whole: the update and the delete that ran before the failure are undone.
    EXPECT_EQ(Valor("SELECT NOMCLI FROM T_CLI WHERE CODFIL='001' AND SEQUEN=1").toString(), "ANA");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI").toInt(), 3);
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_FALSE(Conexao()->InTransaction());

    // Fix the pending insert and apply again.
    q.Last();
    q.Edit();
    q.FieldByName("SEQUEN").SetValue(7);
    q.Post();
    q.ApplyUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(Valor("SELECT NOMCLI FROM T_CLI WHERE CODFIL='001' AND SEQUEN=1").toString(), "ANA 2");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE CODFIL='001' AND SEQUEN=2").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE CODFIL='001' AND SEQUEN=7").toInt(), 1);
}

TEST_F(DataSet, CancelaEdicaoEAtualizacoesPendentes)
{
    TZQuery q(Conexao());
    q.CachedUpdates = true;
    TZELVARUpdateSQL up;
    PreparaEdicao(q, up);
    q.Edit();
    q.FieldByName("NOMCLI").SetValue("X");
    q.Cancel();
    EXPECT_EQ(q.FieldByName("NOMCLI").AsString(), "ANA");
    q.Edit();
    q.FieldByName("NOMCLI").SetValue("Y");
    q.Post();
    q.Append();
    q.FieldByName("CODFIL").SetValue("009");
    q.Post();
    q.CancelUpdates();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Locate("NOMCLI", "ANA"));
    EXPECT_FALSE(q.UpdatesPending());
    // Writing a field outside edit mode is refused.
    EXPECT_THROW(q.FieldByName("NOMCLI").SetValue("Z"), EDatabaseError);
}

// Insert and Append post the row being typed first; when a rule after that post drops the
// row (a blank line of a list), the new row goes where the list stands after the drop.
TEST_F(DataSet, InsereDepoisDeUmaLinhaDescartadaAoGravar)
{
    for (const bool noFim : {true, false}) {
        SCOPED_TRACE(noFim ? "Append" : "Insert");
        TZQuery q(Conexao());
        q.CachedUpdates = true;
        TZELVARUpdateSQL up;
        PreparaEdicao(q, up);
        q.AfterPost = [](TZQuery& d) {
            if (d.FieldByName("NOMCLI").AsString().isEmpty())
                d.Delete();
        };
        q.Last();
        q.Append(); // a blank line, dropped by the rule when it is posted
        q.FieldByName("CODFIL").SetValue("003");
        noFim ? q.Append() : q.Insert();
        q.FieldByName("CODFIL").SetValue("004");
        q.FieldByName("SEQUEN").SetValue(1);
        q.FieldByName("NOMCLI").SetValue("DANI");
        q.Post();
        EXPECT_EQ(q.RecordCount(), 4);
        q.ApplyUpdates();
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI").toInt(), 4);
        EXPECT_EQ(Valor("SELECT NOMCLI FROM T_CLI WHERE CODFIL='004'").toString(), "DANI");
        Conexao()->ExecSQL("DELETE FROM T_CLI WHERE CODFIL='004'");
    }
}

TEST_F(DataSet, TrocarOComandoRefazAConsultaDoObjeto)
{
    TZQuery q(Conexao());
    TZELVARUpdateSQL up;
    PreparaEdicao(q, up);
    up.ModifySQL().Assign({"UPDATE T_CLI SET NOMCLI = :NOMCLI WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"});
    (void)up.Query(ukModify);
    up.ModifySQL().Assign({"UPDATE T_CLI SET OBSERV = :NOMCLI WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"});
    EXPECT_EQ(up.Query(ukModify).SQL().Text(),
              "UPDATE T_CLI SET OBSERV = :NOMCLI WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN\r\n");
    q.Edit();
    q.FieldByName("NOMCLI").SetValue("W");
    q.Post();
    EXPECT_EQ(Valor("SELECT OBSERV FROM T_CLI WHERE CODFIL='001' AND SEQUEN=1").toString(), "W");
}

TEST_F(DataSet, TabelaDeAtualizacaoGerada)
{
    TZQuery q(Conexao());
    q.SQL().Add("SELECT CODFIL, SEQUEN, NOMCLI FROM T_CLI WHERE CODFIL = '002'");
    // Named before the query opens: the statements follow the columns once it is open.
    q.DefineTabelaAtualizacao("T_CLI", {"CODFIL", "SEQUEN"});
    q.Open();
    EXPECT_TRUE(q.UpdateObject()->InsertSQL().Text().contains("(CODFIL, SEQUEN, NOMCLI)", Qt::CaseInsensitive));
    q.Edit();
    q.FieldByName("NOMCLI").SetValue("CAIO 2");
    q.Post();
    q.Delete();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE CODFIL='002'").toInt(), 0);
}

// A dataset that names the columns its modify writes leaves the others as the database has
// them, and a row whose fields were only written with the values they hold is not written
// back at all: what another connection changed meanwhile stays.
TEST_F(DataSet, AlteracaoEscreveSoSuasColunasEValorIgualNaoMarcaALinha)
{
    TZQuery q(Conexao());
    q.CachedUpdates = true;
    q.SQL().Add("SELECT * FROM T_CLI WHERE CODFIL = '001' ORDER BY SEQUEN");
    q.ColunasAlteracao = {"NOMCLI", "OBSERV"};
    q.DefineTabelaAtualizacao("T_CLI", {"CODFIL", "SEQUEN"});
    q.Open();
    const QString alteracao = q.UpdateObject()->ModifySQL().Text();
    EXPECT_TRUE(alteracao.contains("NOMCLI = :NOMCLI, OBSERV = :OBSERV", Qt::CaseInsensitive)) << alteracao.toStdString();
    EXPECT_FALSE(alteracao.contains("VLRLIM", Qt::CaseInsensitive)) << alteracao.toStdString();
    EXPECT_TRUE(q.UpdateObject()->InsertSQL().Text().contains("VLRLIM", Qt::CaseInsensitive));

    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    outra->ExecSQL("UPDATE T_CLI SET VLRLIM = 99, DATCAD = TIMESTAMP '2025-02-03 04:05:06' WHERE CODFIL = '001' AND SEQUEN = 1");
    outra->ExecSQL("UPDATE T_CLI SET NOMCLI = 'BIANCA' WHERE CODFIL = '001' AND SEQUEN = 2");

    // Each field of 001/2 (BIA, obs, no date, no limit) written with the value it holds, in
    // the kinds code writes them.
    struct Caso {
        const char* campo;
        QVariant valor;
    };
    q.Last();
    for (const Caso& c : {Caso{"NOMCLI", "BIA"}, Caso{"OBSERV", "obs"}, Caso{"DATCAD", QVariant()}, Caso{"VLRLIM", QVariant()},
                          Caso{"SEQUEN", 2}, Caso{"SEQUEN", 2.0}, Caso{"SEQUEN", Currency(2).ParaVariant()}, Caso{"OBSERV", "obs"}}) {
        q.Edit();
        q.FieldByName(c.campo).SetValue(c.valor);
        EXPECT_FALSE(q.Modified()) << c.campo;
        q.Post();
        EXPECT_EQ(q.UpdateStatus(), TZUpdateStatus::usUnmodified) << c.campo;
    }
    // 001/1: a limit of 10.5 written again changes nothing; the name does.
    q.First();
    q.Edit();
    q.FieldByName("VLRLIM").SetAsFloat(10.5);
    EXPECT_FALSE(q.Modified());
    q.FieldByName("VLRLIM").SetAsCurrency(Currency::DoTexto("10.5"));
    EXPECT_FALSE(q.Modified());
    q.FieldByName("NOMCLI").SetAsString("ANA 2");
    EXPECT_TRUE(q.Modified());
    q.Post();
    EXPECT_EQ(q.UpdateStatus(), TZUpdateStatus::usModified);
    q.ApplyUpdates();

    EXPECT_EQ(Valor("SELECT NOMCLI || '|' || VLRLIM || '|' || TO_CHAR(DATCAD, 'YYYY-MM-DD') FROM T_CLI "
                    "WHERE CODFIL = '001' AND SEQUEN = 1").toString(),
              "ANA 2|99.0000|2025-02-03");
    EXPECT_EQ(Valor("SELECT NOMCLI FROM T_CLI WHERE CODFIL = '001' AND SEQUEN = 2").toString(), "BIANCA");
    // An inserted row still goes whole, and a new row typed with a default-like value counts.
    q.Append();
    q.FieldByName("CODFIL").SetAsString("001");
    q.FieldByName("SEQUEN").SetValue(3);
    q.FieldByName("VLRLIM").SetValue(5);
    q.Post();
    q.ApplyUpdates();
    EXPECT_EQ(Valor("SELECT VLRLIM FROM T_CLI WHERE CODFIL = '001' AND SEQUEN = 3").toDouble(), 5);
}

TEST_F(DataSet, ModeloDeGradeMostraOConjunto)
{
    TZQuery q(Conexao());
    q.SQL().Add("SELECT CODFIL, NOMCLI, DATCAD FROM T_CLI ORDER BY CODFIL, SEQUEN");
    TZDataSetModel m(&q);
    EXPECT_EQ(m.rowCount(), 0);
    q.Open();
    q.FieldByName("NOMCLI").DisplayLabel = "Nome";
    q.FieldByName("CODFIL").Visible = false;
    m.Recarrega();
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "31/01/2024 23:59:59");
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), "CAIO");
    q.Close();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(DataSet, QueryEObjetoDeAtualizacaoDestruidosEmQualquerOrdem)
{
    // A window owns both and frees its children in the order they were made: the query
    // first, then the update object, which must not reach the query any more.
    auto* q = new TZQuery(Conexao());
    auto* up = new TZELVARUpdateSQL();
    q->SetUpdateObject(up);
    ASSERT_EQ(up->DataSet(), q);
    delete q;
    EXPECT_EQ(up->DataSet(), nullptr);
    delete up;

    // The other order: the query forgets the update object.
    TZQuery q2(Conexao());
    {
        TZELVARUpdateSQL up2;
        q2.SetUpdateObject(&up2);
    }
    EXPECT_EQ(q2.UpdateObject(), nullptr);
}

// A save in several passes: the deleted rows first, then the changed ones, all in the
// caller's transaction; the walk sees the rows the filter hides and the deleted ones only
// when asked, and the kinds asked for come back to what they were, also after a failure.
TEST_F(DataSet, PercursoPorTipoDeRegistroEscreveEmPassos)
{
    TZQuery q(Conexao());
    TZELVARUpdateSQL up;
    q.CachedUpdates = true;
    PreparaEdicao(q, up);
    q.First();
    q.Delete();                                   // 001/1 ANA
    q.Edit();
    q.FieldByName("NOMCLI").SetAsString("BEATRIZ"); // 001/2
    q.Post();
    q.Append();
    q.FieldByName("CODFIL").SetAsString("003");
    q.FieldByName("SEQUEN").SetValue(7);
    q.FieldByName("NOMCLI").SetAsString("DINO");
    q.Post();
    q.OnFilterRecord = [](TZQuery& d) { return d.FieldByName("CODFIL").AsString() != "001"; };
    q.SetFiltered(true);                          // BEATRIZ hidden

    QStringList vistos;
    q.PercorreRegistros([&](TZUpdateStatus) { vistos << q.FieldByName("NOMCLI").AsString(); });
    EXPECT_EQ(vistos, (QStringList{"BEATRIZ", "CAIO", "DINO"}));

    Conexao()->StartTransaction();
    {
        TTiposRegistro so(q, rtDeleted);
        vistos.clear();
        q.PercorreRegistros([&](TZUpdateStatus s) {
            EXPECT_EQ(s, TZUpdateStatus::usDeleted);
            vistos << q.FieldByName("NOMCLI").AsString();
            q.AplicaRegistroPercorrido(ukDelete);
        });
        EXPECT_EQ(vistos, QStringList{"ANA"});
    }
    EXPECT_EQ(q.UpdateRecordTypes, rtUnmodified | rtModified | rtInserted);
    {
        TTiposRegistro so(q, rtModified | rtInserted);
        q.PercorreRegistros([&](TZUpdateStatus s) {
            q.AplicaRegistroPercorrido(s == TZUpdateStatus::usInserted ? ukInsert : ukModify);
        });
    }
    EXPECT_EQ(Valor("SELECT STRING_AGG(NOMCLI, ',' ORDER BY CODFIL, SEQUEN) FROM T_CLI").toString(), "BEATRIZ,CAIO,DINO");
    Conexao()->Rollback();
    // Nothing was marked applied: the changes are all still pending.
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI").toInt(), 3);

    // A failing write leaves the walk through the exception and the setting restored.
    Conexao()->ExecSQL("DELETE FROM T_CLI WHERE NOMCLI = 'BIA'");
    try {
        TTiposRegistro so(q, rtModified);
        q.PercorreRegistros([&](TZUpdateStatus) { q.AplicaRegistroPercorrido(ukModify); });
        ADD_FAILURE() << "the modify of a vanished row must fail";
    } catch (const EDatabaseError&) {
    }
    EXPECT_EQ(q.UpdateRecordTypes, rtUnmodified | rtModified | rtInserted);
    EXPECT_EQ(q.FieldByName("NOMCLI").AsString(), "CAIO");
}

// The databases are LATIN1 and the client speaks UTF-8: a text pasted from an e-mail reaches
// the database with its typographic characters in their Latin-1 forms, and a character the
// database cannot hold is refused before the transaction opens, naming the field and the
// character, the edit still pending.
TEST_F(DataSet, TextoColadoGravadoEmLatin1OuRecusadoAntesDaTransacao)
{
    const std::pair<QString, QString> casos[] = {
        {QString::fromUtf8("Café – bom — ótimo"), QString::fromUtf8("Café - bom - ótimo")},
        {QString::fromUtf8("‘aspas’ e “duplas” „baixas‟"), QString::fromUtf8("'aspas' e \"duplas\" \"baixas\"")},
        {QString::fromUtf8("Aguarde… 10 €"), QString::fromUtf8("Aguarde... 10 EUR")},
        {QString::fromUtf8("A\u2009B\u00A0C\u200BD\uFEFF"), QString::fromUtf8("A B\u00A0CD")},
        {QString::fromUtf8("Ação ç ñ ü ° ª º ½"), QString::fromUtf8("Ação ç ñ ü ° ª º ½")},
    };
    for (const auto& [digitado, gravado] : casos) {
        SCOPED_TRACE(digitado.toStdString());
        EXPECT_EQ(SqlLiteral(digitado), QuotedStr(gravado));
        TZQuery q(Conexao());
        q.SQL().Add("SELECT * FROM T_CLI WHERE CODFIL = '002'");
        q.DefineTabelaAtualizacao("T_CLI", {"CODFIL", "SEQUEN"});
        q.Open();
        q.Edit();
        q.FieldByName("NOMCLI").SetValue(digitado);
        q.Post();
        EXPECT_EQ(Valor("SELECT NOMCLI FROM T_CLI WHERE CODFIL = '002'").toString(), gravado);
    }

    const std::pair<QString, QString> recusados[] = {
        {QString::fromUtf8("Loja ✓ Central"), QString::fromUtf8("O campo 'NOMCLI' contém o caractere \"✓\" (U+2713)")},
        {QString::fromUtf8("Promoção 😀"), QString::fromUtf8("O campo 'NOMCLI' contém o caractere \"😀\" (U+1F600)")},
    };
    for (const auto& [digitado, mensagem] : recusados) {
        SCOPED_TRACE(digitado.toStdString());
        TZQuery q(Conexao());
        q.CachedUpdates = true;
        TZELVARUpdateSQL up;
        PreparaEdicao(q, up);
        q.Edit();
        q.FieldByName("NOMCLI").SetValue(digitado);
        q.Post();
        // The save opens its transaction: refused before it opens.
        try {
            TTransacaoEscopo transacao(Conexao());
            q.ApplyUpdates();
            transacao.Commit();
            ADD_FAILURE() << "the text must be refused";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(mensagem)) << e.Message().toStdString();
        }
        EXPECT_FALSE(Conexao()->InTransaction());
        EXPECT_TRUE(q.UpdatesPending());
        EXPECT_EQ(q.FieldByName("NOMCLI").AsString(), digitado);
        EXPECT_EQ(Valor("SELECT NOMCLI FROM T_CLI WHERE CODFIL = '001' AND SEQUEN = 1").toString(), "ANA");
        // The row still being typed is looked at as well, and so are the values of a statement.
        q.CancelUpdates();
        q.Edit();
        q.FieldByName("OBSERV").SetValue(digitado);
        EXPECT_THROW({ TTransacaoEscopo transacao(Conexao()); }, EDatabaseError);
        EXPECT_FALSE(Conexao()->InTransaction());
        EXPECT_EQ(q.State(), TZDataSetState::dsEdit);
        q.Cancel();
        TZQuery comando(Conexao());
        comando.SQL().Add("UPDATE T_CLI SET OBSERV = :OBSERV WHERE SEQUEN = 2");
        comando.ParamByName("OBSERV").SetValue(digitado);
        try {
            comando.ExecSQL();
            ADD_FAILURE() << "the parameter must be refused";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString(mensagem).replace("NOMCLI", "OBSERV"))) << e.Message().toStdString();
        }
        // A value written into the statement's text as a literal: refused in Portuguese, not
        // by the server's raw error.
        try {
            Conexao()->ExecSQL("UPDATE T_CLI SET OBSERV = " + SqlLiteral(digitado) + " WHERE SEQUEN = 2");
            ADD_FAILURE() << "the literal must be refused";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString(mensagem).replace("O campo 'NOMCLI'", "O texto"))) << e.Message().toStdString();
        }
    }
}

// Writes of a save in a batch: queued while the batch is open inside a transaction, sent to
// the server in the order the code gave them (a statement that reads sends them first), one
// at a time outside a transaction.
TEST_F(DataSet, LoteEnviaAsEscritasNaOrdemDoCodigo)
{
    TZQuery insere(Conexao()), renomeia(Conexao());
    insere.SQL().Add("INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI) VALUES ('009', :SEQUEN, :NOMCLI)");
    renomeia.SQL().Add("UPDATE T_CLI SET NOMCLI = NOMCLI || '+' WHERE CODFIL = '009' AND SEQUEN = :SEQUEN");
    {
        // No transaction: each statement runs at once and answers its rows.
        TZLoteComandos lote(Conexao());
        insere.ParamByName("SEQUEN").SetValue(1);
        insere.ParamByName("NOMCLI").SetValue("UM");
        EXPECT_EQ(insere.ExecSQLLote(1), 1);
        lote.Envia();
    }
    TTransacaoEscopo t(*Conexao());
    {
        TZLoteComandos lote(Conexao());
        for (int i = 2; i <= 900; ++i) {
            insere.ParamByName("SEQUEN").SetValue(i);
            insere.ParamByName("NOMCLI").SetValue(QStringLiteral("N%1").arg(i));
            EXPECT_EQ(insere.ExecSQLLote(1), -1);
            // Each update finds the row its insert queued just before.
            renomeia.ParamByName("SEQUEN").SetValue(i);
            renomeia.ExecSQLLote(1);
        }
        // A read in the middle sees every write queued before it.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE CODFIL = '009' AND NOMCLI LIKE '%+'").toInt(), 899);
        insere.ParamByName("SEQUEN").SetValue(901);
        insere.ExecSQLLote(1);
        lote.Envia();
    }
    t.Commit();
    EXPECT_EQ(Valor("SELECT COUNT(*) || ':' || MIN(NOMCLI) || ':' || MAX(SEQUEN) FROM T_CLI WHERE CODFIL = '009'").toString(),
              "901:N10+:901");
}

// A failure inside a batch reads as the same statement's failure alone (the server's message
// and code, "Falha na atualização" or the caller's message for rows not touched), however the
// batch ends: sent, its scope left (the commit then fails), or ApplyUpdates of rows past a
// pipeline's size. The transaction is undone whole; a tolerated step's failure only its own.
TEST_F(DataSet, FalhaNoLoteComoSozinhaEDesfeitaInteira)
{
    struct Caso {
        const char* nome;
        const char* sql;
        int linhas;
        QString falha;
        QString esperada; // empty: the message the statement gives run alone
    } casos[] = {
        {"chave repetida", "INSERT INTO T_CLI (CODFIL, SEQUEN) VALUES ('001', 2)", -1, {}, {}},
        {"coluna inexistente", "UPDATE T_CLI SET NAO_EXISTE = 1 WHERE SEQUEN = 2", -1, {}, {}},
        {"linha sumida", "UPDATE T_CLI SET NOMCLI = 'X' WHERE SEQUEN = 99", 1, {}, "Falha na atualização"},
        {"duas linhas", "UPDATE T_CLI SET NOMCLI = 'X' WHERE SEQUEN = 1", 1, "Movimento já aplicado.", "Movimento já aplicado."},
    };
    const auto sozinha = [&](const char* sql) {
        TTransacaoEscopo t(*Conexao());
        try {
            Conexao()->ExecSQL(sql);
        } catch (const EDatabaseError& e) {
            return std::make_pair(e.Message(), e.CodigoNativo);
        }
        return std::make_pair(QString(), QString());
    };
    const auto antes = Valor("SELECT STRING_AGG(CODFIL || SEQUEN || COALESCE(NOMCLI, '-'), ',' ORDER BY CODFIL, SEQUEN) FROM T_CLI").toString();
    for (const Caso& c : casos) {
        for (const bool envia : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (envia ? " enviado" : " no fim do escopo"));
            const auto [mensagem, codigo] = c.esperada.isEmpty() ? sozinha(c.sql) : std::make_pair(c.esperada, QString());
            ASSERT_FALSE(mensagem.isEmpty());
            try {
                TTransacaoEscopo t(*Conexao());
                {
                    TZLoteComandos lote(Conexao());
                    Conexao()->ExecSQL("INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI) VALUES ('008', 1, 'ANTES')");
                    TZQuery q(Conexao());
                    q.SQL().Add(c.sql);
                    EXPECT_EQ(q.ExecSQLLote(c.linhas, c.falha), -1);
                    TZQuery depois(Conexao());
                    depois.SQL().Add("INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI) VALUES ('008', 2, 'DEPOIS')");
                    depois.ExecSQLLote();
                    if (envia)
                        lote.Envia();
                }
                t.Commit();
                ADD_FAILURE() << "the batch must fail";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), mensagem);
                EXPECT_EQ(e.CodigoNativo, codigo);
            }
            EXPECT_FALSE(Conexao()->InTransaction());
            EXPECT_EQ(Valor("SELECT STRING_AGG(CODFIL || SEQUEN || COALESCE(NOMCLI, '-'), ',' ORDER BY CODFIL, SEQUEN) FROM T_CLI").toString(), antes);
        }
    }

    // Cached rows past the size of one pipeline, the last but one a repeated key.
    TZQuery q(Conexao());
    q.CachedUpdates = true;
    TZELVARUpdateSQL up;
    PreparaEdicao(q, up);
    for (int i = 1; i <= 1000; ++i) {
        q.Append();
        q.FieldByName("CODFIL").SetValue("007");
        q.FieldByName("SEQUEN").SetValue(i == 999 ? 1 : i);
        q.Post();
    }
    const auto [repetida, codigo] = sozinha("INSERT INTO T_CLI (CODFIL, SEQUEN) VALUES ('007', 1), ('007', 1)");
    try {
        q.ApplyUpdates();
        ADD_FAILURE() << "the repeated key must fail";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), repetida);
        EXPECT_EQ(e.CodigoNativo, codigo);
    }
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE CODFIL = '007'").toInt(), 0);
    q.Last();
    q.Prior();
    q.Edit();
    q.FieldByName("SEQUEN").SetValue(999);
    q.Post();
    q.ApplyUpdates();
    EXPECT_EQ(Valor("SELECT COUNT(*) || ':' || SUM(SEQUEN) FROM T_CLI WHERE CODFIL = '007'").toString(), "1000:500500");

    // A tolerated step whose batched write fails is undone alone; the save goes on.
    QStringList falhas;
    {
        TTransacaoEscopo t(*Conexao());
        Conexao()->ExecSQL("INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI) VALUES ('006', 1, 'FICA')");
        TZLoteComandos lote(Conexao());
        EXPECT_FALSE(ExecutaPassoTolerado(
            Conexao(),
            [] {
                TZQuery passo(Conexao());
                passo.SQL().Add("INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI) VALUES ('006', 2, 'SAI')");
                passo.ExecSQLLote();
                passo.SQL().Clear();
                passo.SQL().Add("UPDATE T_CLI SET NOMCLI = 'X' WHERE CODFIL = '006' AND SEQUEN = 99");
                passo.ExecSQLLote(1);
            },
            [&](const Exception& e) { falhas << e.Message(); }));
        TZQuery segue(Conexao());
        segue.SQL().Add("INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI) VALUES ('006', 3, 'SEGUE')");
        segue.ExecSQLLote(1);
        lote.Envia();
        t.Commit();
    }
    EXPECT_EQ(falhas, QStringList{"Falha na atualização"});
    EXPECT_EQ(Valor("SELECT STRING_AGG(NOMCLI, ',' ORDER BY SEQUEN) FROM T_CLI WHERE CODFIL = '006'").toString(), "FICA,SEGUE");

    // A batch that failed as its scope ended still fails the commit after a tolerated step
    // failed and was undone to its savepoint.
    try {
        TTransacaoEscopo t(*Conexao());
        {
            TZLoteComandos lote(Conexao());
            Conexao()->ExecSQL("INSERT INTO T_CLI (CODFIL, SEQUEN, NOMCLI) VALUES ('005', 1, 'SAI')");
            TZQuery q(Conexao());
            q.SQL().Add("UPDATE T_CLI SET NOMCLI = 'X' WHERE CODFIL = '005' AND SEQUEN = 99");
            q.ExecSQLLote(1);
        }
        EXPECT_FALSE(ExecutaPassoTolerado(
            Conexao(), [] { Conexao()->ExecSQL("UPDATE T_CLI SET NAO_EXISTE = 1"); }, {}));
        t.Commit();
        ADD_FAILURE() << "the failed batch must fail the commit";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Falha na atualização");
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_CLI WHERE CODFIL = '005'").toInt(), 0);
}
