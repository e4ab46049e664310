// The save and the printout of the promotions window, driven offscreen through "O&K" and its
// menu over a shirt PRG-1 priced in the retail (1), wholesale (2), "Atacado Loja Centro" (871)
// and deactivated "Tabela antiga" (3) tables and a cap PRG-2 priced in retail only. Rows are
// built in the working set as the grid's editors leave them; ZV_CPM is read back after every
// save: "<<TODOS>>" expanded per active table, a stored promotion replaced, removals written
// as their two dates, the checks' messages together with nothing written, the user stamp, a
// row changed or removed by another connection passed over while the rest commits, a failing
// insert undoing the whole save, and the report of what was committed.
#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVFDUMMY.h"
#include "ZVFRELAT.h"
#include "ZVFRPROMO.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteMenus.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZvdPromo.h"
#include "ZvfPromo.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

const QString kTodos = QStringLiteral("<<TODOS>>");

class GravaPromocoes : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Executa(
            "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, "
            "VALCON, DEPART, CLASS1, USALOT) VALUES "
            "('001', '099411', 'PRG CAMISA', 'PRG CAMISA', 'MALHA', 'PRGB-1', '0', 'T', 1, 1, 'PC', 0, 2, 1, 'F'),"
            "('001', '099412', 'PRG BONE', 'PRG BONE', 'ABA', 'PRGB-2', '0', 'T', 1, 1, 'PC', 0, 3, 1, 'F');"
            "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES "
            "('001', '099411', 0, 0, 'PRG-1', '001', 1, 'AZUL', 'P'),"
            "('001', '099412', 0, 0, 'PRG-2', '001', 1, 'UNICA', 'U');"
            "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE) VALUES "
            "('001', '099411', 0, 0, '001', 1, 10, 1), ('001', '099411', 0, 0, '001', 2, 11, 1),"
            "('001', '099411', 0, 0, '001', 871, 12, 1), ('001', '099411', 0, 0, '001', 3, 13, 1),"
            "('001', '099412', 0, 0, '001', 1, 20, 1);"
            "UPDATE ZV_PLA SET DATMIN = TIMESTAMP '1900-01-01', DATMAX = TIMESTAMP '2999-12-31';");
    }

protected:
    void SetUp() override
    {
        m_sessao = {FilialAtual, FilialUsuario, CodigoUsuario, ApelidoUsuario};
        FilialAtual = "001";
        FilialUsuario = "001";
        CodigoUsuario = "  2";
        ApelidoUsuario = "CAIXA";
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            return m.tipo < 3 ? int(idOK) : int(idNo);
        });
        Executa("DELETE FROM ZV_CPM WHERE SEQPRE IN (SELECT SEQUEN FROM ZV_PRE WHERE CODMAT IN ('099411', '099412'))");
        dm = std::make_unique<TdmPromocoes>();
        janela = TfrmPromocoes::Cria(nullptr, dm.get());
        ASSERT_TRUE(janela);
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
        FilialAtual = m_sessao[0];
        FilialUsuario = m_sessao[1];
        CodigoUsuario = m_sessao[2];
        ApelidoUsuario = m_sessao[3];
    }

    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    TZQuery* Q() const { return dm->quPromocoes; }
    static QDate Hoje() { return QDate::currentDate(); }

    // A stored promotion of the item (codmat) in a table, by user '  1', last day in ten days;
    // its SEQUEN.
    static QString Promocao(const char* codmat, int tabela, double preco, const char* plano = nullptr,
                            const char* filial = nullptr)
    {
        return Conexao()
            ->ExecSQLScalar(QString("INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, FILPGT, CODPGT, PRECOP, DATVAL, FILUSU, "
                                    "CODUSU, FILPRO) SELECT '001', PRE.FILPRE, PRE.SEQUEN, %1, %2, %3, CURRENT_DATE + 10, "
                                    "'001', '  1', %4 FROM ZV_PRE PRE WHERE PRE.CODMAT = '%5' AND PRE.CODPRE = %6 "
                                    "RETURNING SEQUEN")
                                .arg(plano ? "'001'" : "NULL", plano ? QString("'%1'").arg(plano) : QString("NULL"))
                                .arg(preco)
                                .arg(filial ? QString("'%1'").arg(filial) : QString("NULL"), codmat)
                                .arg(tabela))
            .toString();
    }
    static QString SeqPreco(const char* codmat, int tabela)
    {
        return Conexao()
            ->ExecSQLScalar(QString("SELECT SEQUEN FROM ZV_PRE WHERE CODMAT = '%1' AND CODPRE = %2").arg(codmat).arg(tabela))
            .toString();
    }
    // The stored promotions of both items, each as `expressao` reads it (CPM, PRE and the
    // grade row GRA at hand), sorted.
    static QStringList Gravadas(const QString& expressao)
    {
        TZQuery r(Conexao());
        r.SQL().Add("SELECT " + expressao + " AS L FROM ZV_CPM CPM");
        r.SQL().Add(" INNER JOIN ZV_PRE PRE ON PRE.FILPRE = CPM.FILPRE AND PRE.SEQUEN = CPM.SEQPRE");
        r.SQL().Add(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PRE.FILMAT AND GRA.CODMAT = PRE.CODMAT"
                    " AND GRA.CODCOR = PRE.CODCOR AND GRA.CODTAM = PRE.CODTAM");
        r.SQL().Add(" WHERE PRE.CODMAT IN ('099411', '099412')");
        r.Open();
        QStringList l;
        for (; !r.Eof(); r.Next())
            l << r.Fields(0).AsString();
        l.sort();
        return l;
    }
    // Table and price of every stored promotion: "PRG-1 t1 7.50".
    static QStringList TabelasEPrecos()
    {
        return Gravadas("GRA.REFPRO || ' t' || PRE.CODPRE || ' ' || TO_CHAR(CPM.PRECOP, 'FM9990.00')");
    }

    void Poe(const char* campo, const QVariant& valor)
    {
        TZField& f = Q()->FieldByName(campo);
        const bool somenteLeitura = f.ReadOnly;
        f.ReadOnly = false;
        f.SetValue(valor);
        f.ReadOnly = somenteLeitura;
    }
    static QString NomeTabela(int tabela)
    {
        return tabela == 1 ? "Tabela varejo" : tabela == 2 ? "Tabela atacado" : tabela == 871 ? "Atacado Loja Centro" : "Tabela antiga";
    }
    // A row as the grid's editors leave it: the reference's grade item, the table (0: "<<TODOS>>")
    // with its price row, the price and the last day; `ajusta` sets the rest before the post.
    void NovaLinha(const char* ref, int tabela, double preco, const QDate& fim,
                   const std::function<void()>& ajusta = {})
    {
        TZQuery* q = Q();
        q->Append();
        QVariantMap item;
        ASSERT_TRUE(dm->ExisteProduto(ref, &item)) << ref;
        Poe("REFPRO", ref);
        for (auto i = item.cbegin(); i != item.cend(); ++i)
            if (q->FindField(i.key()))
                Poe(i.key().toLatin1().constData(), i.value());
        Poe("DESPRE", tabela ? NomeTabela(tabela) : kTodos);
        dm->PreencheTabelaPreco(tabela ? "001" : "   ", tabela);
        Poe("PRECOP", preco);
        Poe("DATVAL", QDateTime(fim, QTime(0, 0)));
        if (ajusta)
            ajusta();
        q->Post();
    }
    // The stored row of a SEQUEN made current and put in edit.
    void EditaGravada(const QString& sequen)
    {
        ASSERT_TRUE(Q()->Locate("SEQUEN", sequen)) << sequen.toStdString();
        Q()->Edit();
    }
    void Pesquisa()
    {
        ZVControles::Substitui(janela->edNomIni, "PRG");
        janela->btPesquisar->click();
        ASSERT_TRUE(Q()->Active()) << Mensagens().toStdString();
    }
    // Removed as "Exclui" removes a stored row: both dates 01/01/1900.
    void Remove()
    {
        const QDateTime removida(QDate(1900, 1, 1), QTime(0, 0));
        Poe("DATINI", removida);
        Poe("DATVAL", removida);
    }
    QString Mensagens() const
    {
        QStringList r;
        for (const auto& m : mensagens)
            r << m.titulo + ": " + m.mensagem;
        return r.join(" | ");
    }
    bool Editando() const { return !janela->ModoPesquisa() && janela->btOK->isEnabled(); }

    QList<TMensagemMostrada> mensagens;
    std::unique_ptr<TdmPromocoes> dm;
    QPointer<TfrmPromocoes> janela;

private:
    std::array<QString, 4> m_sessao;
};

TEST_F(GravaPromocoes, TodosViraUmaPromocaoPorTabelaAtivaDoItem)
{
    EXPECT_FALSE(janela->btMenuOK->isEnabled()) << "no drop-down in search mode";
    janela->btNovo->click();
    ASSERT_TRUE(Editando());
    EXPECT_TRUE(janela->btMenuOK->isEnabled());
    const QDate fim = Hoje().addDays(20);
    // The wholesale table is already in the set for the shirt without a plan: the expansion
    // passes it over; the deactivated "Tabela antiga" is never a target.
    NovaLinha("PRG-1", 2, 9, fim);
    NovaLinha("PRG-1", 0, 8.5, fim, [this] { Poe("QTDCPM", 3); });
    NovaLinha("PRG-2", 0, 15, fim);
    janela->MenuItemSalva->trigger();
    EXPECT_EQ(Mensagens(), "");
    EXPECT_TRUE(janela->ModoPesquisa() && !Q()->Active());
    EXPECT_FALSE(janela->btMenuOK->isEnabled());
    EXPECT_EQ(TabelasEPrecos(), QStringList({"PRG-1 t1 8.50", "PRG-1 t2 9.00", "PRG-1 t871 8.50", "PRG-2 t1 15.00"}));
    // New rows: the working branch, the user who saved, the kept quantity and last day.
    EXPECT_EQ(Gravadas("CPM.FILCPM || '/' || CPM.CODUSU || '/' || COALESCE(TO_CHAR(CPM.QTDCPM, 'FM90'), '-') || '/' || "
                       "TO_CHAR(CPM.DATVAL, 'YYYY-MM-DD') || '/' || PRE.CODPRE"),
              QStringList({"001/  2/-/" + fim.toString("yyyy-MM-dd") + "/1", "001/  2/-/" + fim.toString("yyyy-MM-dd") + "/2",
                           "001/  2/3/" + fim.toString("yyyy-MM-dd") + "/1", "001/  2/3/" + fim.toString("yyyy-MM-dd") + "/871"}));
}

// The rows a "<<TODOS>>" row becomes are checked against its plan: one chosen among the plans
// listed as deactivated is refused on every row, and so is a deactivated plan still in force.
TEST_F(GravaPromocoes, TodosLevaOPlanoParaAsChecagens)
{
    janela->btNovo->click();
    NovaLinha("PRG-2", 0, 15, Hoje().addDays(20), [this] { Poe("VIRPLA", "T"); });
    NovaLinha("PRG-1", 0, 8, Hoje(), [this] { Poe("PLANO_ATIVO", "F"); });
    janela->MenuItemSalva->trigger();
    QStringList esperadas{
        S("Não é possivel cadastrar-se uma nova promoção utilizando-se um plano de pagamentos desativado no item nº 1!")};
    for (int item = 2; item <= 4; ++item)
        esperadas << S("O plano de pagamento selecionado está desativado no item nº %1!").arg(item);
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    EXPECT_EQ(mensagens[0].mensagem, esperadas.join("\n\r"));
    EXPECT_EQ(TabelasEPrecos(), QStringList());
    EXPECT_TRUE(Editando());
}

TEST_F(GravaPromocoes, ArmazenadaTrocadaPorTodosExcluidaESubstituida)
{
    const QString varejo = Promocao("099411", 1, 7);
    // Another plan: it does not keep the wholesale table from the expansion.
    const QString atacadoAVista = Promocao("099411", 2, 6, "001");
    Pesquisa();
    EditaGravada(varejo);
    Poe("DESPRE", kTodos);
    dm->PreencheTabelaPreco("   ", 0);
    Q()->Post();
    janela->btOK->click();
    EXPECT_EQ(Mensagens(), "");
    EXPECT_TRUE(janela->ModoPesquisa());
    EXPECT_EQ(TabelasEPrecos(), QStringList({"PRG-1 t1 7.00", "PRG-1 t2 6.00", "PRG-1 t2 7.00", "PRG-1 t871 7.00"}));
    const QStringList sequens = Gravadas("CPM.SEQUEN");
    EXPECT_FALSE(sequens.contains(varejo)) << "the stored promotion is deleted";
    EXPECT_TRUE(sequens.contains(atacadoAVista));
    // The replacing rows keep who created the promotion and its plan (none).
    EXPECT_EQ(Gravadas("PRE.CODPRE || '/' || CPM.CODUSU || '/' || COALESCE(CPM.CODPGT, '-')"),
              QStringList({"1/  1/-", "2/  1/-", "2/  1/001", "871/  1/-"}));
}

TEST_F(GravaPromocoes, RemocaoGravadaComAsDuasDatas)
{
    // Switched to "<<TODOS>>" and then removed, a stored promotion keeps the table it had.
    for (const bool todos : {false, true}) {
        Executa("DELETE FROM ZV_CPM WHERE SEQPRE IN (SELECT SEQUEN FROM ZV_PRE WHERE CODMAT IN ('099411', '099412'))");
        const QString sequen = Promocao("099411", 871, 7);
        const QString outra = Promocao("099412", 1, 14);
        Pesquisa();
        EditaGravada(sequen);
        if (todos) {
            Poe("DESPRE", kTodos);
            dm->PreencheTabelaPreco("   ", 0);
        }
        Remove();
        Q()->Post();
        EXPECT_EQ(Q()->RecordCount(), 1) << "the removed row leaves the grid";
        janela->btOK->click();
        EXPECT_EQ(Mensagens(), "") << todos;
        EXPECT_EQ(Gravadas("CPM.SEQUEN || ' t' || PRE.CODPRE || ' ' || COALESCE(TO_CHAR(CPM.DATINI, 'YYYY-MM-DD'), '-') || ' ' "
                           "|| TO_CHAR(CPM.DATVAL, 'YYYY-MM-DD')"),
                  QStringList({sequen + " t871 1900-01-01 1900-01-01",
                               outra + " t1 - " + Hoje().addDays(10).toString("yyyy-MM-dd")}))
            << todos;
    }
}

// Every check at once, each row failing one: the messages in row order, one box, nothing
// written, and the "<<TODOS>>" row already expanded and numbered with the others.
TEST_F(GravaPromocoes, ChecagensJuntasENadaGravado)
{
    janela->btNovo->click();
    const auto d = [](int i) { return Hoje().addDays(10 + i); };
    const QString precoDoBone = SeqPreco("099412", 1);
    NovaLinha("PRG-1", 1, 5, d(1));
    for (int i = 2; i <= 4; ++i)
        NovaLinha("PRG-2", 1, 4 + i, d(2));
    NovaLinha("PRG-1", 1, 5, d(5), [this] {
        Poe("FILPRE", QVariant());
        Poe("SEQPRE", QVariant());
    });
    NovaLinha("PRG-1", 1, 5, d(6), [&] { Poe("SEQPRE", precoDoBone); });
    NovaLinha("PRG-1", 1, 5, d(7), [this] { Poe("VIRPLA", "T"); });
    NovaLinha("PRG-1", 1, 5, Hoje(), [this] { Poe("PLANO_ATIVO", "F"); });
    NovaLinha("PRG-1", 1, 5, d(9), [this] { Poe("VIRPRE", "T"); });
    NovaLinha("PRG-1", 1, 5, d(10), [&] { Poe("DATINI", QDateTime(d(11), QTime(0, 0))); });
    NovaLinha("PRG-1", 1, 0, d(11));
    NovaLinha("PRG-1", 1, 5, d(12), [this] {
        Poe("QTDCPM", -1);
        Poe("QTDMIN", -2);
    });
    NovaLinha("PRG-1", 0, 9, d(13));
    janela->MenuItemSalva->trigger();
    const QString n = S("no item nº ");
    const QStringList esperadas{
        S("Promoção repetida nos itens nº 2 e 3!"),
        S("Promoção repetida nos itens nº 2 e 4!"),
        S("Tabela de preços deve ser informada ") + n + "5!",
        S("Tabela de preços inválida ") + n + "6!",
        S("Não é possivel cadastrar-se uma nova promoção utilizando-se um plano de pagamentos desativado ") + n + "7!",
        S("O plano de pagamento selecionado está desativado ") + n + "8!",
        S("Não é possivel cadastrar-se uma nova promoção utilizando-se uma tabela de preços desativada ") + n + "9!",
        S("Data de validade inicial deve ser inferior a data de validade final ") + n + "10!",
        S("Valor inválido ") + n + "11!",
        S("A Quantidade Disponível deve ser superior ou igual a ZERO ") + n + "12!",
        S("A Quantidade Mínima deve ser superior ou igual a ZERO ") + n + "12!",
    };
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    EXPECT_EQ(mensagens[0].mensagem, esperadas.join("\n\r"));
    EXPECT_EQ(mensagens[0].titulo, "Aviso");
    EXPECT_EQ(TabelasEPrecos(), QStringList());
    EXPECT_TRUE(Editando());
    // The shirt's retail table is already in the set: the expansion gives the two others.
    QStringList expandidas;
    for (Q()->First(); !Q()->Eof(); Q()->Next()) {
        EXPECT_NE(Q()->FieldByName("DESPRE").AsString(), kTodos);
        EXPECT_EQ(Q()->FieldByName("NRLINHA").AsInteger(), Q()->RecNo());
        if (Q()->RecNo() > 12)
            expandidas << Q()->FieldByName("REFPRO").AsString() + " " + Q()->FieldByName("DESPRE").AsString() + " "
                              + QString::number(Q()->FieldByName("PRECOP").AsFloat());
    }
    expandidas.sort();
    EXPECT_EQ(expandidas, QStringList({"PRG-1 Atacado Loja Centro 9", "PRG-1 Tabela atacado 9"}));
}

// The rules one by one on a row numbered 4, at their edges.
TEST_F(GravaPromocoes, RegrasDasChecagensNosLimites)
{
    using Item = TdmPromocoes::TItemVerificacao;
    const QDate hoje(2024, 5, 10);
    const QString n = S("no item nº 4!");
    struct Caso {
        const char* nome;
        std::function<void(Item&)> muda;
        QString esperado;
    };
    const QList<Caso> casos{
        {"linha valida", [](Item&) {}, ""},
        {"plano desativado vencido ontem", [&](Item& i) { i.planoDesativado = true; i.validade = hoje.addDays(-1); }, ""},
        {"plano desativado vence hoje", [&](Item& i) { i.planoDesativado = true; },
         S("O plano de pagamento selecionado está desativado ") + n},
        {"inicio igual ao fim", [](Item& i) { i.inicio = i.validade; }, ""},
        {"inicio depois do fim", [](Item& i) { i.inicio = i.validade.addDays(1); },
         S("Data de validade inicial deve ser inferior a data de validade final ") + n},
        {"preco zero", [](Item& i) { i.preco = 0; }, S("Valor inválido ") + n},
        {"preco vazio", [](Item& i) { i.preco = QVariant(); }, S("Valor inválido ") + n},
        {"preco de um centavo", [](Item& i) { i.preco = 0.01; }, ""},
        {"quantidades zero", [](Item& i) { i.disponivel = 0; i.minimo = 0; }, ""},
        {"sem tabela nao e tabela invalida", [](Item& i) { i.temTabela = false; i.tabelaValida = false; },
         S("Tabela de preços deve ser informada ") + n},
        {"sem validade", [&](Item& i) { i.validade = QDate(); i.planoDesativado = true; i.inicio = hoje; },
         S("Data de validade deve ser informada ") + n},
    };
    for (const Caso& c : casos) {
        Item i;
        i.numero = 4;
        i.chave = "k";
        i.temTabela = true;
        i.validade = hoje;
        i.preco = 1;
        c.muda(i);
        EXPECT_EQ(TdmPromocoes::MensagensVerificacao({i}, hoje), c.esperado) << c.nome;
    }
}

// Changed by the window and, meanwhile, by another connection: that promotion is reported and
// left as the other user saved it (or as removed); the rest of the save is committed.
TEST_F(GravaPromocoes, AlteradaPorOutroUsuarioPassadaAdiante)
{
    struct Caso {
        const char* nome;
        const char* outro;
        QStringList gravadas;
    };
    const QList<Caso> casos{
        {"alterada", "UPDATE ZV_CPM SET PRECOP = 99 WHERE SEQUEN = '%1'", {"PRG-1 t1 99.00", "PRG-1 t2 4.00"}},
        {"excluida", "DELETE FROM ZV_CPM WHERE SEQUEN = '%1'", {"PRG-1 t2 4.00"}},
    };
    for (const Caso& c : casos) {
        Executa("DELETE FROM ZV_CPM WHERE SEQPRE IN (SELECT SEQUEN FROM ZV_PRE WHERE CODMAT IN ('099411', '099412'))");
        mensagens.clear();
        const QString varejo = Promocao("099411", 1, 7);
        const QString atacado = Promocao("099411", 2, 6);
        Pesquisa();
        EditaGravada(varejo);
        Poe("PRECOP", 5);
        Q()->Post();
        const int item = Q()->FieldByName("NRLINHA").AsInteger();
        EditaGravada(atacado);
        Poe("PRECOP", 4);
        Q()->Post();
        Executa(QString(c.outro).arg(varejo));
        janela->btOK->click();
        EXPECT_EQ(Mensagens(), S("Erro: Outro usuário alterou ou excluiu a promoção do item nº %1 depois que ela foi lida: "
                                 "ela não foi gravada.")
                                   .arg(item))
            << c.nome;
        EXPECT_EQ(TabelasEPrecos(), c.gravadas) << c.nome;
        EXPECT_TRUE(janela->ModoPesquisa()) << c.nome;
    }
}

// An insert that fails (a trigger of the test refuses a minimum quantity of 777) takes back
// the update and the delete of the same save; the set is read again as stored.
TEST_F(GravaPromocoes, InclusaoQueFalhaDesfazTudo)
{
    Executa("CREATE OR REPLACE FUNCTION TST_RECUSA_CPM() RETURNS TRIGGER AS $$ BEGIN "
            "IF NEW.QTDMIN = 777 THEN RAISE EXCEPTION 'promocao recusada pelo teste'; END IF; RETURN NEW; END $$ "
            "LANGUAGE plpgsql;"
            "CREATE TRIGGER TST_RECUSA_CPM BEFORE INSERT ON ZV_CPM FOR EACH ROW EXECUTE FUNCTION TST_RECUSA_CPM();");
    const auto remove = qScopeGuard([] { Executa("DROP TRIGGER TST_RECUSA_CPM ON ZV_CPM; DROP FUNCTION TST_RECUSA_CPM();"); });
    const QString varejo = Promocao("099411", 1, 7);
    const QString atacado = Promocao("099411", 2, 6);
    const QString bone = Promocao("099412", 1, 14);
    const QStringList antes = Gravadas("CPM.SEQUEN || ' t' || PRE.CODPRE || ' ' || TO_CHAR(CPM.PRECOP, 'FM9990.00')");
    Pesquisa();
    EditaGravada(varejo);
    Poe("PRECOP", 5);
    Q()->Post();
    EditaGravada(atacado);
    Poe("DESPRE", kTodos);
    dm->PreencheTabelaPreco("   ", 0);
    Q()->Post();
    NovaLinha("PRG-2", 1, 12, Hoje().addDays(3), [this] { Poe("QTDMIN", 777); });
    janela->btOK->click();
    EXPECT_TRUE(Mensagens().startsWith("Erro: ") && Mensagens().contains("promocao recusada pelo teste"))
        << Mensagens().toStdString();
    EXPECT_EQ(Gravadas("CPM.SEQUEN || ' t' || PRE.CODPRE || ' ' || TO_CHAR(CPM.PRECOP, 'FM9990.00')"), antes);
    EXPECT_TRUE(Editando());
    QStringList lidas;
    for (Q()->First(); !Q()->Eof(); Q()->Next())
        lidas << Q()->FieldByName("SEQUEN").AsString() + " " + QString::number(Q()->FieldByName("PRECOP").AsFloat()) + " "
                     + Q()->FieldByName("DESPRE").AsString();
    lidas.sort();
    EXPECT_EQ(lidas, QStringList({varejo + " 7 Tabela varejo", atacado + " 6 Tabela atacado", bone + " 14 Tabela varejo"}));
}

// The user is stamped only when the table, plan, price, quantities or last day changed.
TEST_F(GravaPromocoes, UsuarioSoQuandoMudaOQueAPromocaoOferece)
{
    struct Caso {
        const char* codmat;
        int tabela;
        const char* campo;  // null: only numbered again
        QVariant valor;
        const char* usuario;
    };
    const QList<Caso> casos{
        {"099411", 1, "PRECOP", 5.5, "  2"},
        {"099411", 2, "FILPRO", "002", "  1"},
        {"099411", 871, "DATINI", QDateTime(Hoje(), QTime(0, 0)), "  1"},
        {"099411", 3, "QTDMIN", 2, "  2"},
        {"099412", 1, nullptr, QVariant(), "  1"},
    };
    QStringList esperado;
    QList<QString> sequens;
    for (const Caso& c : casos)
        sequens << Promocao(c.codmat, c.tabela, 9);
    Pesquisa();
    for (int i = 0; i < casos.size(); ++i) {
        if (!casos[i].campo)
            continue;
        EditaGravada(sequens[i]);
        Poe(casos[i].campo, casos[i].valor);
        Q()->Post();
    }
    janela->btOK->click();
    EXPECT_EQ(Mensagens(), "");
    for (int i = 0; i < casos.size(); ++i)
        esperado << sequens[i] + " " + casos[i].usuario;
    esperado.sort();
    EXPECT_EQ(Gravadas("CPM.SEQUEN || ' ' || CPM.CODUSU"), esperado);
    EXPECT_EQ(Gravadas("COALESCE(CPM.FILPRO, '-')"), QStringList({"-", "-", "-", "-", "002"}));
}

class GravaPromocoesImpressao : public GravaPromocoes {
protected:
    void SetUp() override
    {
        GravaPromocoes::SetUp();
        TZQuery* cabecalho = ObtemDummy()->IDFCFG;
        cabecalho->Close();
        cabecalho->SetConnection(Conexao());
        cabecalho->ParamCheck = false;
        cabecalho->SQL().Clear();
        cabecalho->SQL().Add("SELECT '54d' AS VERSAO, '54d' AS VEREXE, 'PGSQL' AS VERBAS, 'EMPRESA PRM' AS NOMEMP, "
                             "'CAIXA' AS APEUSU, '001' AS CODFIL FROM DUAL");
        cabecalho->Open();
    }
    QTemporaryDir pasta;
};

// "Salva e Imprime" > "Padrão": the rows just written, the removed one too, numbered from 1.
TEST_F(GravaPromocoesImpressao, PadraoListaOQueFoiGravado)
{
    Promocao("099411", 1, 7.5);
    const QString bone = Promocao("099412", 1, 14);
    Pesquisa();
    EditaGravada(bone);
    Remove();
    Q()->Post();
    NovaLinha("PRG-1", 2, 6.25, Hoje().addDays(5));
    const QString pdf = QDir(pasta.path()).filePath("promocoes.pdf");
    TImpressaoTeste impressao;
    impressao.pdf = pdf;
    QString relatorio;
    impressao.relatorio = &relatorio;
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->MenuPadrao->trigger(); }, impressao), 1);
    EXPECT_EQ(relatorio, "rpPromocao");
    EXPECT_EQ(Mensagens(), "");
    EXPECT_TRUE(janela->ModoPesquisa());
    EXPECT_FALSE(janela->ImpressaoPedida()) << "the print request is spent";
    EXPECT_TRUE(janela->MenuItemSalvaImprime->isChecked() && !janela->MenuItemSalva->isChecked());
    const QString texto = TextoPdf(pdf);
    for (const char* esperado : {"Promoção de Produtos", "Filial: 001", "EMPRESA PRM", "Página: 1", "Ordem", "Referência",
                                 "Descrição do Produto", "Valor", "Início", "Ref. Básica", "Sub-Divisão", "Fim", "PRG CAMISA",
                                 "PRG BONE", "PRGB-1", "AZUL", "$7,50", "$6,25", "$14,00", "01/01/1900",
                                 "Zelvar Tarvix - Versão: 54d", "por CAIXA"})
        EXPECT_TRUE(texto.contains(S(esperado))) << esperado << "\n" << texto.toStdString();
    // One line per row, numbered 1 to 3 in the set's order.
    QStringList numeros;
    for (const QString& linha : texto.split('\n'))
        if (linha.contains("PRG-"))
            numeros << linha.trimmed().section(' ', 0, 0);
    EXPECT_EQ(numeros, QStringList({"1", "2", "3"})) << texto.toStdString();
    const QImage pagina = PrimeiraPaginaPdf(pdf);
    ASSERT_FALSE(pagina.isNull());
    EXPECT_GT(pagina.width(), pagina.height()) << "landscape";
    // Saving with "Salva" afterwards prints nothing.
    Pesquisa();
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->ImpressaoPedida());
    EXPECT_TRUE(janela->MenuItemSalva->isChecked() && !janela->MenuItemSalvaImprime->isChecked());
}

// The templates kept in the report folder's "PromocaoProdutos" are listed under "Salva e
// Imprime" beside "Padrão"; choosing one saves and prints with it.
TEST_F(GravaPromocoesImpressao, ModeloDaPastaDeRelatorios)
{
    const QString base = QDir(pasta.path()).filePath("relatorios");
    ASSERT_TRUE(QDir().mkpath(base + "/PromocaoProdutos"));
    const QVariant pastaAntes = Conexao()->ExecSQLScalar("SELECT RBPATH FROM ZV_CFG");
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(base));
    const auto volta = qScopeGuard([&] { Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(pastaAntes)); });
    TRBModelo modelo = ModeloPromocaoPadrao();
    MarcaModelo(modelo, "MODELO CONFERENCIA");
    modelo.Salva(base + "/PromocaoProdutos/Conferencia.RTM");
    Promocao("099411", 1, 7.5);
    Pesquisa();
    QMenu* modelos = ZVControles::AbreMenu(janela->pmOK, janela->MenuItemSalvaImprime);
    ASSERT_TRUE(modelos);
    QAction* conferencia = ZVControles::ItemDoMenu(modelos, "Conferencia");
    EXPECT_TRUE(ZVControles::ItemDoMenu(modelos, S("Padrão")));
    ZVControles::FechaMenu(janela->pmOK);
    ASSERT_TRUE(conferencia);
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta.path()).filePath("conferencia.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { conferencia->trigger(); }, impressao), 1);
    const QString texto = TextoPdf(impressao.pdf);
    EXPECT_TRUE(texto.contains("MODELO CONFERENCIA") && texto.contains("$7,50")) << texto.toStdString();
    EXPECT_TRUE(janela->ModoPesquisa());
}

} // namespace
