// The order window's tools as a buyer uses them: the freight by the supplier's two
// policies (weights, region bands, the calculator's refusals, the grid's silent
// recalculation), marks and the copy of a cell to other items, the sales columns, the
// copy of an older order, and the printout after "Salva e Imprime" written to PDF. Every
// saved order is checked in the database.
#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFAchaBase.h"
#include "ZVFLCPED.h"
#include "ZVFPedCompra.h"
#include "ZVFProdXFor.h"
#include "ZVFRELAT.h"
#include "ZVRRelatorio.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class FerramentasPedido : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3)
                return int(idYes);
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  2");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        // Base references of their own, so that a grade reference names one item.
        Conexao()->ExecSQL("UPDATE ZV_PRO SET REFBAS = TRIM(REFBAS) || '-B' WHERE FILMAT = '001' AND REFBAS NOT LIKE '%-B'");
        Conexao()->ExecSQL("UPDATE ZV_END SET SIGEST = 'SP' WHERE FILCLI = '001' AND CODCLI = '     8'");
        // The supplier of the demo with both policies: per weight (1) and per quantity (2).
        Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = 1, CODFRE_ENC = 2, DESCON = 0, OBSFOR = NULL "
                           "WHERE FILCLI = '001' AND CODCLI = '     8'");
        // The demo's nuts by the unit and its 2.00 per kg, whatever an earlier test of the suite left.
        Conexao()->ExecSQL("UPDATE ZV_PRO SET QTDMUL = 1 WHERE FILMAT = '001' AND CODMAT = '006002'");
        Conexao()->ExecSQL("UPDATE TD_FRE SET DFRE_VALPES = 2 WHERE CODTAB = 1");
        Conexao()->ExecSQL("UPDATE ZV_GRA SET PESBRU = 0.1 WHERE FILMAT = '001' AND CODMAT = '006002'");
        Conexao()->ExecSQL("UPDATE ZV_PRO SET TIPPRO = '0' WHERE FILMAT = '001' AND CODMAT = '006002'");
        Conexao()->ExecSQL("UPDATE ZV_SAL SET FAZCMP = 'T' WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '006002' AND CODMUL = 0");
        dm = std::make_unique<TdmPedCompra>(nullptr, Conexao());
        janela = new TfrmPedCompra(nullptr, dm.get());
        janela->show();
    }
    void TearDown() override
    {
        if (janela) {
            DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idNo); });
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QString Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (int i = 0; i < q.FieldCount(); ++i)
                c << q.Fields(i).AsString().trimmed();
            r << c.join(',');
        }
        return r.join('|');
    }
    QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
    double Num(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // A new order of supplier 001/8, as the buyer starts it.
    QString NovoPedido()
    {
        janela->btNovo->click();
        EXPECT_TRUE(janela->Editando());
        dm->Pedido->FieldByName("FILFOR").SetAsString("001");
        janela->edCODFOR->setText("8");
        janela->DBCODFORExit();
        dm->Pedido->FieldByName("CODMOE").SetAsInteger(1);
        return Txt(dm->Pedido, "NUMPED");
    }
    // An item typed in the grid: a new row, its search code, then its quantity and unit value.
    void Digita(const QString& codbus, double quantidade, double unitario)
    {
        TZQuery* i = dm->Item;
        janela->btIncluiItem->click();
        ASSERT_EQ(i->State(), TZDataSetState::dsInsert);
        Campo(i, "CODBUS", codbus);
        Campo(i, "QTDPED", quantidade);
        Campo(i, "VLRUNI", unitario);
        if (i->State() != TZDataSetState::dsBrowse)
            i->Post();
    }
    // A cell of the current item typed in the grid's own editor and left as the buyer does:
    // the grid runs the field's rules (and leaving the search code, its entry).
    void Campo(TZQuery* i, const char* campo, const QVariant& valor)
    {
        TZGrade* g = janela->DBGridItens;
        QWidget* editor = ZVControles::EditaCelula(g, i->RecNo() - 1, QString::fromLatin1(campo));
        ASSERT_NE(editor, g) << campo;
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            const int k = c->findText(valor.toString(), Qt::MatchStartsWith);
            ASSERT_GE(k, 0) << campo;
            c->setCurrentIndex(k);
        } else {
            // The search code's editor holds its text box beside the button.
            auto* e = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
            ASSERT_NE(e, nullptr) << campo;
            e->selectAll();
            ZVControles::Teclas(e, valor.typeId() == QMetaType::QString ? valor.toString()
                                                                       : QString::number(valor.toDouble()).replace('.', ','));
        }
        ZVControles::ConfirmaCelula(g, editor);
    }
    // The current item's cell clicked.
    void Clica(const char* campo)
    {
        const QModelIndex c = ZVControles::Celula(janela->DBGridItens, dm->Item->RecNo() - 1, QString::fromLatin1(campo));
        ASSERT_TRUE(c.isValid()) << campo;
        ZVControles::ClicaCelula(janela->DBGridItens, c);
    }
    // The replicate button's menu opened and the entry picked with the keyboard.
    void Replica(QAction* entrada)
    {
        QTimer escolhe;
        escolhe.setInterval(20);
        QObject::connect(&escolhe, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            escolhe.stop();
            menu->setActiveAction(entrada);
            ZVControles::Tecla(menu, Qt::Key_Return);
        });
        escolhe.start();
        janela->bt_Replicar->showMenu();
        escolhe.stop();
    }
    bool Item(const char* codbus) { return dm->Item->Locate("CODBUS", QString::fromLatin1(codbus)); }
    // OK with the products-not-sold list confirmed.
    bool Ok()
    {
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<TfrmProdXFor*>(QApplication::activeModalWidget()))
                d->btOk->click();
        });
        mensagens.clear();
        janela->OkBtn->click();
        return !janela->Editando();
    }

    std::unique_ptr<TdmPedCompra> dm;
    QPointer<TfrmPedCompra> janela;
    QStringList mensagens;
};

TEST_F(FerramentasPedido, FretePelasDuasPoliticasRateadoEGravado)
{
    Conexao()->ExecSQL("UPDATE ZV_PRO SET QTDMUL = 5 WHERE FILMAT = '001' AND CODMAT = '006002'");
    const QString numped = NovoPedido();
    // Only the entries of the supplier's policies are offered.
    EXPECT_TRUE(janela->btPoliticaFrete->isEnabled());
    EXPECT_TRUE(janela->miFretePadrao->isEnabled());
    EXPECT_TRUE(janela->miFreteEncomenda->isEnabled());
    Digita("PF6", 2, 1.5);  // 2 boxes of 12 screws of 0.5 kg
    Digita("PC6", 10, 0.4); // 10 nuts of 0.1 kg
    ASSERT_EQ(dm->Item->RecordCount(), 2);

    // The standard policy charges 2.00 per kg of the ordered quantities: 2 x 0.5 + 10 x 0.1.
    janela->btPoliticaFrete->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Txt(dm->Pedido, "FREORI"), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 4.0);
    double soma = 0;
    for (dm->Item->First(); !dm->Item->Eof(); dm->Item->Next()) {
        EXPECT_GT(Num(dm->Item, "VLRFRE"), 0) << Txt(dm->Item, "CODBUS").toStdString();
        soma += Num(dm->Item, "VLRFRE");
    }
    EXPECT_NEAR(soma, 4.0, 0.001);

    // A new quantity in the grid recomputes it silently: 3 x 0.5 + 10 x 0.1 = 2.5 kg.
    ASSERT_TRUE(Item("PF6"));
    Campo(dm->Item, "QTDPED", 3);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 5.0);
    // Nuts are bought by fives: 7 is refused, the quantity becomes 0 and the change ends
    // there: totals, freight and the nuts' share (1 kg of 2.5) untouched; 10 again is accepted.
    ASSERT_TRUE(Item("PC6"));
    const double qtdtot = Num(dm->Pedido, "QTDTOT");
    Campo(dm->Item, "QTDPED", 7);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Aviso: A quantidade inserida deve ser um número múltiplo do número: ")))
        << mensagens[0].toStdString();
    EXPECT_DOUBLE_EQ(Num(dm->Item, "QTDPED"), 0);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRFRE"), 2.0);
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "QTDTOT"), qtdtot);
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 5.0);
    mensagens.clear();
    Campo(dm->Item, "QTDPED", 10);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 5.0);

    // The special-order policy charges 0.50 per unit of the order's quantity.
    janela->miFreteEncomenda->trigger();
    EXPECT_EQ(Txt(dm->Pedido, "FREORI"), QStringLiteral("E"));
    const double porQuantidade = Num(dm->Pedido, "QTDTOT") * 0.5;
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), porQuantidade);

    ASSERT_TRUE(Ok()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT FREORI FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '" + numped + "'").toString(), QStringLiteral("E"));
    EXPECT_NEAR(Valor("SELECT VLRFRE FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '" + numped + "'").toDouble(), porQuantidade, 0.001);
    EXPECT_NEAR(Valor("SELECT SUM(VLRFRE) FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '" + numped + "'").toDouble(),
                porQuantidade, 0.001);
}

TEST_F(FerramentasPedido, FreteRecusadoDeixaOsValoresZerados)
{
    struct Caso {
        const char* nome;
        const char* preparo;   // the policy or the data that stops the calculation
        const char* mensagem;  // the start of what the buyer reads
    };
    const Caso casos[] = {
        {"peso", "UPDATE ZV_GRA SET PESBRU = 0 WHERE FILMAT = '001' AND CODMAT = '006002'",
         "Aviso: Política de frete usada necessita de peso. \r\nEstes produtos estão com peso zerado ou não informado.\r\n"
         "Ref: PC6 - PORCA 6MM - ACO\r\n"},
        {"regiao", "UPDATE ZV_CLI SET CODFRE = 3 WHERE FILCLI = '001' AND CODCLI = '     8'",
         "Aviso: Política de frete de \"Valor por Região\", e o fornecedor não tem uma região cadastrada."},
        {"faixa", "UPDATE ZV_END SET REGIAO = 2 WHERE FILCLI = '001' AND CODCLI = '     8'",
         "Aviso: Política de frete de \"Valor por Região\", mas não foram encontradas faixas de frete"},
        {"calculadora", "UPDATE TD_FRE SET DFRE_VALPES = 0 WHERE CODTAB = 1", "Validação: "},
    };
    for (const Caso& c : casos) {
        Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = 1 WHERE FILCLI = '001' AND CODCLI = '     8'");
        Conexao()->ExecSQL("UPDATE ZV_END SET REGIAO = NULL WHERE FILCLI = '001' AND CODCLI = '     8'");
        Conexao()->ExecSQL("UPDATE ZV_GRA SET PESBRU = 0.1 WHERE FILMAT = '001' AND CODMAT = '006002'");
        Conexao()->ExecSQL("UPDATE TD_FRE SET DFRE_VALPES = 2 WHERE CODTAB = 1");
        if (QLatin1String(c.nome) == QLatin1String("faixa"))
            Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = 3 WHERE FILCLI = '001' AND CODCLI = '     8'");
        Conexao()->ExecSQL(QString::fromUtf8(c.preparo));
        NovoPedido();
        Digita("PC6", 10, 0.4);
        mensagens.clear();
        janela->btPoliticaFrete->click();
        ASSERT_EQ(mensagens.size(), 1) << c.nome;
        EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8(c.mensagem))) << c.nome << ": " << mensagens[0].toStdString();
        EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 0) << c.nome;
        EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRFRE"), 0) << c.nome;
        janela->btDesfaz->click();
    }
    // With the region and its band the per-region policy charges the band's value.
    Conexao()->ExecSQL("UPDATE ZV_END SET REGIAO = 1 WHERE FILCLI = '001' AND CODCLI = '     8'");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = 3, CODFRE_ENC = 0 WHERE FILCLI = '001' AND CODCLI = '     8'");
    NovoPedido();
    EXPECT_TRUE(janela->miFretePadrao->isEnabled());
    EXPECT_FALSE(janela->miFreteEncomenda->isEnabled());
    Digita("PC6", 10, 0.4);
    mensagens.clear();
    janela->btPoliticaFrete->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 25.0);
    janela->btDesfaz->click();
    // A supplier without policies: no button.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = NULL, CODFRE_ENC = NULL WHERE FILCLI = '001' AND CODCLI = '     8'");
    NovoPedido();
    EXPECT_FALSE(janela->btPoliticaFrete->isEnabled());
}

TEST_F(FerramentasPedido, FreteDeItensCanceladosImateriaisESemPeso)
{
    // Screws and nuts of 1 kg each (2 boxes of 0.5 kg, 10 nuts of 0.1 kg); the standard
    // policy charges 2.00 per kg, the special-order one 0.50 per unit.
    struct Caso {
        const char* nome;
        const char* preparo;  // before the items are typed
        bool cancelaPorcas;   // the nuts' line cancelled in the saved order before the calculation
        bool encomenda;       // the special-order policy
        double pedido, parafusos, porcas; // freight of the order and shares; -1: by quantity
    };
    const Caso casos[] = {
        // A cancelled line neither weighs nor receives a share.
        {"cancelado", nullptr, true, false, 2.0, 2.0, 0},
        // Kinds 1 and 2 are not material: they weigh, but the freight goes to the material lines.
        {"tipo 1", "UPDATE ZV_PRO SET TIPPRO = '1' WHERE FILMAT = '001' AND CODMAT = '006002'", false, false, 4.0, 4.0, 0},
        {"tipo 2", "UPDATE ZV_PRO SET TIPPRO = '2' WHERE FILMAT = '001' AND CODMAT = '006002'", false, false, 4.0, 4.0, 0},
        // Per quantity a weightless item is no obstacle.
        {"quantidade sem peso", "UPDATE ZV_GRA SET PESBRU = 0 WHERE FILMAT = '001' AND CODMAT = '006002'", false, true, -1, -1, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL("UPDATE ZV_PRO SET TIPPRO = '0' WHERE FILMAT = '001' AND CODMAT = '006002'");
        Conexao()->ExecSQL("UPDATE ZV_GRA SET PESBRU = 0.1 WHERE FILMAT = '001' AND CODMAT = '006002'");
        if (c.preparo)
            Conexao()->ExecSQL(QString::fromUtf8(c.preparo));
        const QString numped = NovoPedido();
        Digita("PF6", 2, 1.5);
        Digita("PC6", 10, 0.4);
        if (c.cancelaPorcas) {
            // Saved, the nuts' line cancelled, the order opened again.
            ASSERT_TRUE(Ok()) << mensagens.join('|').toStdString();
            Conexao()->ExecSQL("UPDATE ZV_IPE SET FLGEST = 'C' WHERE CODFIL = '001' AND NUMPED = '" + numped +
                               "' AND CODMAT = '006002'");
            janela->EditCodigo->setText(numped.trimmed());
            emit janela->EditCodigo->editingFinished();
            ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
            ASSERT_TRUE(Item("PC6"));
            ASSERT_EQ(Txt(dm->Item, "FLGEST"), QStringLiteral("C"));
        }
        mensagens.clear();
        if (c.encomenda)
            janela->miFreteEncomenda->trigger();
        else
            janela->btPoliticaFrete->click();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        const double total = Num(dm->Pedido, "VLRFRE");
        if (c.pedido >= 0) {
            EXPECT_DOUBLE_EQ(total, c.pedido);
        } else {
            EXPECT_DOUBLE_EQ(total, Num(dm->Pedido, "QTDTOT") * 0.5);
            EXPECT_GT(total, 0);
        }
        ASSERT_TRUE(Item("PF6"));
        const double parafusos = Num(dm->Item, "VLRFRE");
        ASSERT_TRUE(Item("PC6"));
        const double porcas = Num(dm->Item, "VLRFRE");
        if (c.parafusos >= 0) {
            EXPECT_DOUBLE_EQ(parafusos, c.parafusos);
            EXPECT_DOUBLE_EQ(porcas, c.porcas);
        } else {
            EXPECT_GT(porcas, 0);
            EXPECT_NEAR(parafusos + porcas, total, 0.011);
        }
        janela->btDesfaz->click();
    }
}

TEST_F(FerramentasPedido, FreteNaGradeEEmPedidoFechado)
{
    // Per region: 1 kg of screws and 1 kg of nuts fall in the band of 0 to 50 kg (25.00).
    Conexao()->ExecSQL("UPDATE ZV_END SET REGIAO = 1 WHERE FILCLI = '001' AND CODCLI = '     8'");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = 3, CODFRE_ENC = 2 WHERE FILCLI = '001' AND CODCLI = '     8'");
    const QString numped = NovoPedido();
    Digita("PF6", 2, 1.5);
    Digita("PC6", 10, 0.4);
    janela->btPoliticaFrete->click();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 25.0);
    ASSERT_TRUE(Item("PF6"));
    const double parafusos = Num(dm->Item, "VLRFRE");
    EXPECT_GT(parafusos, 0);

    // 10000 nuts weigh 1001 kg: no band. The grid's silent recalculation fails and only the
    // edited line loses its share; the order and the screws keep theirs.
    ASSERT_TRUE(Item("PC6"));
    Campo(dm->Item, "QTDPED", 10000);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_TRUE(Item("PC6"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRFRE"), 0);
    ASSERT_TRUE(Item("PF6"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRFRE"), parafusos);
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 25.0);
    ASSERT_TRUE(Item("PC6"));
    Campo(dm->Item, "QTDPED", 10);
    ASSERT_TRUE(Ok()) << mensagens.join('|').toStdString();

    // A closed order: the button changes the policy it names, but computes nothing.
    Conexao()->ExecSQL("UPDATE ZV_PED SET FLGEST = 'F' WHERE CODFIL = '001' AND NUMPED = '" + numped + "'");
    janela->EditCodigo->setText(numped.trimmed());
    emit janela->EditCodigo->editingFinished();
    ASSERT_EQ(Txt(dm->Pedido, "FLGEST"), QStringLiteral("F"));
    const double antes = Num(dm->Pedido, "VLRFRE");
    janela->miFreteEncomenda->trigger();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Txt(dm->Pedido, "FREORI"), QStringLiteral("E"));
    EXPECT_EQ(dm->Pedido->FieldByName("PED_CODFRE").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), antes);
    ASSERT_TRUE(Item("PF6"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRFRE"), parafusos);
}

TEST_F(FerramentasPedido, MarcasEReplicacaoDeUmValor)
{
    Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = NULL, CODFRE_ENC = NULL WHERE FILCLI = '001' AND CODCLI = '     8'");
    NovoPedido();
    Digita("PC6", 2, 1);
    Digita("AR6", 3, 1);
    Digita("PF6", 4, 1);
    ASSERT_EQ(dm->Item->RecordCount(), 3);
    // Marks: all, none, inverted.
    janela->btMarcaTodos->click();
    for (dm->Item->First(); !dm->Item->Eof(); dm->Item->Next())
        EXPECT_EQ(Txt(dm->Item, "VIRTUAL"), QStringLiteral("T"));
    janela->btDesmarcaTodos->click();
    ASSERT_TRUE(Item("AR6"));
    dm->Item->Edit();
    dm->Item->FieldByName("VIRTUAL").SetAsString("T");
    dm->Item->Post();
    janela->btInverteSelecao->click();
    QStringList marcados;
    for (dm->Item->First(); !dm->Item->Eof(); dm->Item->Next())
        if (Txt(dm->Item, "VIRTUAL") == "T")
            marcados << Txt(dm->Item, "CODBUS");
    EXPECT_EQ(marcados, (QStringList{"PC6", "PF6"}));

    // The description cannot be replicated; the unit value can, with its own title.
    Clica("DESMAT");
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    Clica("VLRUNI");
    EXPECT_TRUE(janela->bt_Replicar->isEnabled());
    EXPECT_EQ(janela->mi_ReplicarParaMarcados->text(), QStringLiteral("Replicar 'Valor Unitário' para marcados"));

    // From the unmarked washer: 5 to the marked items, the values follow their quantities.
    ASSERT_TRUE(Item("AR6"));
    Campo(dm->Item, "VLRUNI", 5);
    dm->Item->Post();
    ASSERT_TRUE(Item("PF6"));
    const double valconPF6 = Num(dm->Item, "VALCON");
    ASSERT_TRUE(Item("AR6"));
    Clica("VLRUNI");
    Replica(janela->mi_ReplicarParaMarcados);
    EXPECT_EQ(Txt(dm->Item, "CODBUS"), QStringLiteral("AR6")); // the cursor stays
    ASSERT_TRUE(Item("PC6"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRITE"), 10);
    ASSERT_TRUE(Item("PF6"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRITE"), 5 * 4 * valconPF6);
    ASSERT_TRUE(Item("AR6"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRITE"), 15);

    // A quantity is copied as it is: the values are not recomputed by the copy.
    ASSERT_TRUE(Item("AR6"));
    Clica("QTDPED");
    Replica(janela->mi_ReplicarParaTodos);
    ASSERT_TRUE(Item("PC6"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "QTDPED"), 3);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRITE"), 10);

    // The marked items go.
    janela->btExcluiSelecionados->click();
    ASSERT_EQ(dm->Item->RecordCount(), 1);
    dm->Item->First();
    EXPECT_EQ(Txt(dm->Item, "CODBUS"), QStringLiteral("AR6"));
}

TEST_F(FerramentasPedido, ColunasDeVendasComOsMesesEmPortugues)
{
    // Month 1 is the month before the server's; titles are the Portuguese abbreviations.
    const auto meses = MesesVendas(QDate(2027, 1, 15));
    EXPECT_EQ(meses.first(), qMakePair(QDate(2026, 12, 1), QDate(2026, 12, 31)));
    EXPECT_EQ(meses.last(), qMakePair(QDate(2026, 7, 1), QDate(2026, 7, 31)));
    QStringList titulos;
    for (const auto& m : meses)
        titulos << TituloMesVenda(m.first);
    EXPECT_EQ(titulos, (QStringList{"DEZ/2026", "NOV/2026", "OUT/2026", "SET/2026", "AGO/2026", "JUL/2026"}));

    NovoPedido();
    const QStringList antes = janela->DBGridItens->Selected();
    janela->bt_MostrarVendas->click();
    QStringList campos;
    QString titulo1;
    for (const TZColunaGrade& c : janela->DBGridItens->Colunas()) {
        campos << c.campo.toUpper();
        if (c.campo.compare("VENDA1", Qt::CaseInsensitive) == 0)
            titulo1 = c.titulo;
    }
    EXPECT_EQ(campos.mid(campos.size() - 9),
              (QStringList{"VENDA1", "VENDA2", "VENDA3", "VENDA4", "VENDA5", "VENDA6", "TOTVEN", "MEDVEN", "GIREST"}));
    EXPECT_EQ(titulo1, TituloMesVenda(MesesVendas(ObtemDataHoraServidor().date()).first().first));
    EXPECT_EQ(janela->bt_MostrarVendas->toolTip(), QStringLiteral("Desativa exibição de dados de venda e giro de estoque"));
    // Twice: as before.
    janela->bt_MostrarVendas->click();
    EXPECT_EQ(janela->DBGridItens->Selected(), antes);
    janela->bt_MostrarCompras->click();
    EXPECT_EQ(janela->DBGridItens->Selected().size(), antes.size() + 11);
}

TEST_F(FerramentasPedido, CopiaDePedidoPelasRotinasDeDigitacao)
{
    // A source whose only line had 24 units (2 boxes) of 10 boxes cancelled; a cancelled
    // order with an open item; the demo's 102 has only cancelled items.
    for (const char* sql : {
             "INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, QTDTOT, VLRTOT, "
             "OUTTAX, VLRBON, DESCON, VLRFRE, VLRLIQ, DATPED, DATENT, SIGNAT, FREORI, OBSERV, PEDEXT, FILEND, NUMEND) VALUES "
             "('001', '    9001', 'E', 'F', '001', '     8', '001', '  2', 1, 120, 144, 0, 0, 0, 0, 144, AGORA() - 30, "
             "AGORA() + 20, 2, 'P', 'Copiar', 'X1', '001', 2), "
             "('001', '    9002', 'C', 'F', '001', '     8', '001', '  2', 1, 12, 14.4, 0, 0, 0, 0, 14.4, AGORA() - 30, "
             "AGORA() - 20, 2, 'P', NULL, NULL, NULL, NULL)",
             "INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, "
             "VALCON, QTDITE, VLRUNI, VLRITE, VLRDES, IPIITE, ICMITE, CODMOE, CODMUL, FILENT, UNICOM, UNIVEN, QTDCAN, QTDENT) VALUES "
             "('001', '    9001', 1, 1, '001', '006001', 0, 0, 'PF6', 'E', 10, 12, 120, 1.2, 144, 0, 5, 12, 1, 0, '001', "
             "'CX', 'UN', 24, 96), "
             "('001', '    9002', 1, 1, '001', '006001', 0, 0, 'PF6', 'A', 1, 12, 12, 1.2, 14.4, 0, 0, 18, 1, 0, '001', "
             "'CX', 'UN', 0, 0)",
             "INSERT INTO ZV_PEDXDDES (CODFIL, NUMPED, NUMDES, TIPDES, DESCON) VALUES ('001', '    9001', 1, 1, 3)"})
        Conexao()->ExecSQL(QString::fromUtf8(sql));

    const QString numped = NovoPedido();
    const struct {
        const char* numero;
        const char* mensagem;
    } recusas[] = {{"     102", "Aviso: O Pedido possui apenas itens cancelados, não poderá ser copiado."},
                   {"    9002", "Aviso: Não é possível copiar uma Pedido Cancelado."}};
    for (const auto& r : recusas) {
        mensagens.clear();
        janela->CopiaPedido("001", QString::fromLatin1(r.numero));
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(r.mensagem)});
        EXPECT_TRUE(dm->Item->IsEmpty());
    }

    mensagens.clear();
    janela->CopiaPedido("001", "    9001");
    ASSERT_EQ(dm->Item->RecordCount(), 1);
    dm->Item->First();
    // The open quantity in purchase units: 10 - 24 / 12.
    EXPECT_DOUBLE_EQ(Num(dm->Item, "QTDPED"), 8);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "QTDITE"), 96);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRITE"), 115.2); // the unit value of the source kept
    EXPECT_DOUBLE_EQ(Num(dm->Item, "IPIITE"), 5);
    EXPECT_EQ(Txt(dm->Pedido, "PEDEXT"), QStringLiteral("X1"));
    // The supplier's second address, through the address entry.
    EXPECT_EQ(Txt(dm->Pedido, "FILEND") + "/" + Txt(dm->Pedido, "NUMEND"), QStringLiteral("001/2"));
    ASSERT_EQ(dm->qr_DescPed->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Num(dm->qr_DescPed, "DIGITAVEL"), 3);
    // The freight of the copied policy: 96 screws... 8 boxes of 0.5 kg at 2.00 per kg.
    EXPECT_DOUBLE_EQ(Num(dm->Pedido, "VLRFRE"), 8.0);
    EXPECT_GT(Num(dm->Pedido, "VLRLIQ"), 0);

    ASSERT_TRUE(Ok()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT CODBUS, QTDPED, QTDITE, VLRFRE FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '" + numped + "'"),
              QStringLiteral("PF6,8,96,8"));
    EXPECT_EQ(Linhas("SELECT FILEND, NUMEND FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '" + numped + "'"),
              QStringLiteral("001,2"));
}

TEST_F(FerramentasPedido, CopiaPulaAsLinhasQueADigitacaoRecusa)
{
    // Three lines: screws copied, then nuts this branch may not buy, then a reference that
    // no longer exists. The refused lines must neither change the screws nor leave a line
    // without product.
    for (const char* sql : {
             "INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, QTDTOT, VLRTOT, "
             "OUTTAX, VLRBON, DESCON, VLRFRE, VLRLIQ, DATPED, DATENT, SIGNAT, FREORI) VALUES "
             "('001', '    7001', 'E', 'F', '001', '     8', '001', '  2', 1, 0, 0, 0, 0, 0, 0, 0, AGORA() - 30, "
             "AGORA() + 20, 2, 'P')",
             "INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, "
             "VALCON, QTDITE, VLRUNI, VLRITE, VLRDES, IPIITE, ICMITE, CODMOE, CODMUL, FILENT, UNICOM, UNIVEN, QTDCAN, QTDENT) VALUES "
             "('001', '    7001', 1, 1, '001', '006001', 0, 0, 'PF6', 'A', 3, 12, 36, 1.2, 3.6, 0, 0, 18, 1, 0, '001', "
             "'CX', 'UN', 0, 0), "
             "('001', '    7001', 2, 2, '001', '006002', 0, 0, 'PC6', 'A', 7, 1, 7, 0.9, 6.3, 0, 0, 18, 1, 0, '001', "
             "'UN', 'UN', 0, 0), "
             "('001', '    7001', 3, 3, '001', '999999', 0, 0, 'SUMIU', 'A', 5, 1, 5, 2, 10, 0, 0, 18, 1, 0, '001', "
             "'UN', 'UN', 0, 0)",
             "UPDATE ZV_SAL SET FAZCMP = 'F' WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '006002' AND CODMUL = 0"})
        Conexao()->ExecSQL(QString::fromUtf8(sql));

    const QString numped = NovoPedido();
    // "Cópia" and the source chosen in the order search.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        auto* p = qobject_cast<TfrmAchaPed*>(&d);
        if (!p) {
            d.reject();
            return;
        }
        p->Tecla(Qt::Key_F4);
        TZQuery* q = p->Grade()->DataSet();
        int linha = -1;
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("NUMPED")).toString().trimmed() == QLatin1String("7001")
                && q->ValorLinha(i, q->IndiceCampo("CODFIL")).toString() == QLatin1String("001"))
                linha = i;
        ASSERT_GE(linha, 0);
        p->EscolheLinha(linha);
        p->Tecla(Qt::Key_F12);
    });
    janela->btCopia->click();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Aviso: Esse Produto não pode ser comprado nessa Filial!")))
        << mensagens.join('|').toStdString();
    ASSERT_EQ(dm->Item->RecordCount(), 1);
    dm->Item->First();
    EXPECT_EQ(Txt(dm->Item, "CODBUS").trimmed(), QStringLiteral("PF6"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "QTDPED"), 3);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRUNI"), 1.2);

    ASSERT_TRUE(Ok()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT CODBUS, CODMAT, QTDPED, VLRUNI FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '" + numped +
                     "' ORDER BY NUMITE"),
              QStringLiteral("PF6,006001,3,1.2"));
}

TEST_F(FerramentasPedido, SalvaEImprimePorFilialDeEntregaEmPdf)
{
    Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = NULL, CODFRE_ENC = NULL WHERE FILCLI = '001' AND CODCLI = '     8'");
    const QString numped = NovoPedido();
    Digita("PF6", 1, 1.2);
    Digita("PC6", 10, 0.4);
    ASSERT_TRUE(Item("PF6"));
    Campo(dm->Item, "FILENT", "002");
    dm->Item->Post();

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("pedido.pdf");
    QString relatorio, titulo;
    QStringList ordem, textos;
    int paginas = 0;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* r = qobject_cast<TFRMRELATORIOS*>(w);
            if (!r || !r->isVisible())
                continue;
            vigia.stop();
            titulo = r->windowTitle();
            for (dm->Item->First(); !dm->Item->Eof(); dm->Item->Next())
                ordem << Txt(dm->Item, "FILENT") + "/" + Txt(dm->Item, "CODBUS");
            if (TRBReport* rel = r->ObtemRelatorio()) {
                relatorio = rel->objectName();
                rel->DeviceType = "PDFFile";
                rel->TextFileName = pdf;
                rel->AllowPrintToFile = true;
                rel->ShowPrintDialog = false;
                rel->Print();
                paginas = rel->PageCount();
                if (paginas)
                    for (const TRBItem& t : rel->Paginas().first().itens)
                        textos << t.texto;
            }
            r->reject();
        }
    });
    vigia.start();
    mensagens.clear();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmProdXFor*>(QApplication::activeModalWidget()))
            d->btOk->click();
    });
    janela->MenuPadrao->trigger();
    vigia.stop();
    EXPECT_FALSE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '" + numped + "'").toInt(), 2);
    EXPECT_EQ(relatorio, QStringLiteral("rpPedido"));
    EXPECT_EQ(paginas, 1);
    // The number after "Pedido:" as the buyer knows it, without the blanks of the table.
    const int rotulo = textos.indexOf(QStringLiteral("Pedido:"));
    ASSERT_GE(rotulo, 0) << textos.join('|').toStdString();
    ASSERT_LT(rotulo + 1, textos.size());
    EXPECT_EQ(textos[rotulo + 1], numped.trimmed());
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Pedido de Compra - "))) << titulo.toStdString();
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" - 001/") + numped.trimmed())) << titulo.toStdString();
    // Printed by delivery branch; shown again in item order.
    EXPECT_EQ(ordem, (QStringList{"001/PC6", "002/PF6"}));
    QStringList depois;
    for (dm->Item->First(); !dm->Item->Eof(); dm->Item->Next())
        depois << Txt(dm->Item, "CODBUS");
    EXPECT_EQ(depois, (QStringList{"PF6", "PC6"}));

    // The page as a picture: landscape, with print on it.
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", "40", "-f", "1", "-l", "1", "-singlefile", pdf, pasta.filePath("pedido")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QImage figura(pasta.filePath("pedido.png"));
    ASSERT_FALSE(figura.isNull());
    if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
        figura.save(qEnvironmentVariable("ZV_GUARDA_FIGURAS") + "/pedido_compra.png");
    EXPECT_GT(figura.width(), figura.height());
    int escuros = 0;
    for (int y = 0; y < figura.height(); ++y)
        for (int x = 0; x < figura.width(); ++x)
            if (qGray(figura.pixel(x, y)) < 128)
                ++escuros;
    EXPECT_GT(escuros, 300);
}

TEST_F(FerramentasPedido, ImpressaoQueFalhaDepoisDaGravacaoDeixaOPedidoGravado)
{
    // The items cannot be read again once the report window is up: the order is saved,
    // the window leaves editing as after any save, and the error is shown.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET CODFRE = NULL, CODFRE_ENC = NULL WHERE FILCLI = '001' AND CODCLI = '     8'");
    const QString numped = NovoPedido();
    Digita("PF6", 1, 1.2);
    bool renomeada = false;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* r = qobject_cast<TFRMRELATORIOS*>(w);
            if (!r || !r->isVisible())
                continue;
            vigia.stop();
            Conexao()->ExecSQL("ALTER TABLE ZV_IPE RENAME TO ZV_IPE_FORA");
            renomeada = true;
            r->reject();
        }
    });
    vigia.start();
    mensagens.clear();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmProdXFor*>(QApplication::activeModalWidget()))
            d->btOk->click();
    });
    janela->MenuPadrao->trigger();
    vigia.stop();
    if (renomeada)
        Conexao()->ExecSQL("ALTER TABLE ZV_IPE_FORA RENAME TO ZV_IPE");
    ASSERT_TRUE(renomeada);
    EXPECT_FALSE(janela->Editando());
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Erro: Erro ao imprimir pedido.\r\n"))) << mensagens[0].toStdString();
    EXPECT_EQ(Linhas("SELECT CODBUS, QTDPED FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '" + numped + "'"),
              QStringLiteral("PF6,1"));
}

} // namespace
