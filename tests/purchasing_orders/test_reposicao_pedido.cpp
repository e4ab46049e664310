// The replenishment-order window as a buyer uses it: a new order asks branch 002 for goods;
// the requesting branch itself is refused as origin; the stock of the origin is checked
// when the origin is chosen and again by OK, which refuses a shortfall and saves once the
// stock suffices. Also the lines of the check by product and by lot.
#include "RBPOPMEN.h"
#include "ZVDPedReposicao.h"
#include "ZVFAchaBase.h"
#include "ZVFPedReposicao.h"
#include "ZVCGrade.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUValidacaoEstoque.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <utility>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(ValidacaoEstoqueReposicao, ChaveELinhasDeFalta)
{
    EXPECT_EQ(ChaveValidacaoEstoque("1", "6001", 0, 2, 0), QStringLiteral("00106001    0    2    0"));
    EXPECT_EQ(ChaveValidacaoEstoque("001", "006001", 3, 0, 1, "2", "15"), QStringLiteral("00106001    3    0    1002        15"));

    struct Caso {
        double disponivel, informado;
        bool lote;
        const char* desmul;
        const char* linha;
    };
    const Caso casos[] = {
        {10, 11, false, "", "- Estoque insuficiente para o produto: PF6 - PARAFUSO 6MM ACO (Disponível: 10 / Informado: 11)\r\n"},
        {2, 3, true, "", "- Estoque insuficiente para o lote L1 do produto: PF6 - PARAFUSO 6MM ACO (Disponível: 2 / Informado: 3)\r\n"},
        {1234.5, 1500.25, false, "Avariados",
         "- Estoque insuficiente para o produto: PF6 - PARAFUSO 6MM ACO (Disponível: 1.234,5 / Informado: 1.500,25) no Estoque: "
         "Avariados\r\n"},
        {2.00004, 2, false, "", ""}, // at 4 decimals both are 2
        {2, 2.00004, false, "", ""},
        {10, 10, false, "", ""},
    };
    for (const Caso& c : casos) {
        TValidacaoEstoque e;
        e.REFPRO = QStringLiteral("PF6  ");
        e.Descricao = QStringLiteral("PARAFUSO 6MM ACO");
        e.NUMLOT = QStringLiteral("L1");
        e.DESMUL = QString::fromUtf8(c.desmul);
        e.Quantidade2 = c.disponivel;
        e.Quantidade1 = c.informado;
        EXPECT_EQ(LinhaEstoqueInsuficiente(e, c.lote), QString::fromUtf8(c.linha)) << c.disponivel << " " << c.informado;
    }
}

class JanelaReposicao : public ZVDatabaseTest {
protected:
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
        for (const char* sql : {"UPDATE ZV_PRO SET REFBAS = TRIM(REFBAS) || '-B' WHERE FILMAT = '001' AND REFBAS NOT LIKE '%-B'",
                                "UPDATE ZV_PRO SET VALEST = 'T' WHERE FILMAT = '001' AND CODMAT IN ('006001', '006002')",
                                "UPDATE ZV_PRO SET VALEST = 'F' WHERE FILMAT = '001' AND CODMAT = '006003'",
                                "DELETE FROM ZV_SAL WHERE CODFIL = '002' AND FILMAT = '001' AND CODMAT IN ('006001', '006002')",
                                "INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV) VALUES "
                                "('002', '001', '006001', 0, 0, 0, 10, 0), ('002', '001', '006002', 0, 0, 0, 12, 2)"})
            Conexao()->ExecSQL(QString::fromUtf8(sql));
        dm = std::make_unique<TdmPedReposicao>(nullptr, Conexao());
        janela = new TfrmPedReposicao(nullptr, dm.get());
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
    void Origem(const char* filial)
    {
        const int i = janela->cbFILFOR->findText(QString::fromLatin1(filial), Qt::MatchStartsWith);
        ASSERT_GE(i, 0);
        janela->cbFILFOR->setCurrentIndex(i);
        emit janela->cbFILFOR->activated(i);
    }
    // An item typed in the grid: a new row, its search code and its quantity and unit value
    // in the grid's own editors, each cell left as the buyer does.
    void Digita(const QString& codbus, double quantidade)
    {
        TZQuery* i = dm->Item;
        janela->btIncluiItem->click();
        ASSERT_EQ(i->State(), TZDataSetState::dsInsert);
        for (const auto& [campo, texto] : {std::pair{"CODBUS", codbus}, std::pair{"QTDPED", QString::number(quantidade).replace('.', ',')},
                                          std::pair{"VLRUNI", QStringLiteral("0,5")}}) {
            TZGrade* g = janela->DBGridItens;
            QWidget* editor = ZVControles::EditaCelula(g, i->RecNo() - 1, QString::fromLatin1(campo));
            ASSERT_NE(editor, g) << campo;
            // The search code's editor holds its text box beside the button.
            auto* e = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
            ASSERT_NE(e, nullptr) << campo;
            e->selectAll();
            ZVControles::Teclas(e, texto);
            ZVControles::ConfirmaCelula(g, editor);
        }
        if (i->State() != TZDataSetState::dsBrowse)
            i->Post();
    }
    QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

    std::unique_ptr<TdmPedReposicao> dm;
    QPointer<TfrmPedReposicao> janela;
    QStringList mensagens;
};

TEST_F(JanelaReposicao, OrigemVerificadaEstoqueRecusaEDepoisGrava)
{
    EXPECT_EQ(janela->objectName(), QStringLiteral("frmPedReposicao"));
    EXPECT_EQ(janela->TipoPedido(), QLatin1Char('R'));
    EXPECT_TRUE(janela->edCODFOR->isHidden());
    EXPECT_EQ(janela->pcReposicao->tabText(0), QStringLiteral("Observações"));
    EXPECT_TRUE(janela->pcDetalhes->isHidden());

    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    const QString numped = Txt(dm->Pedido, "NUMPED");
    EXPECT_EQ(janela->imStatus->toolTip(), QStringLiteral("Este pedido está aberto, pode ser alterado."));
    EXPECT_TRUE(janela->PedidoReposicaoEditavel());
    dm->Pedido->FieldByName("CODMOE").SetAsInteger(1);

    // The requesting branch is not an origin.
    Origem("001");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Filial de origem não pode ser igual a filial solicitante."});
    EXPECT_TRUE(Txt(dm->Pedido, "FILFOR").trimmed().isEmpty());
    mensagens.clear();
    Origem("002");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Txt(dm->Pedido, "FILFOR"), QStringLiteral("002"));
    // Refused again after a valid origin: the origin stays 002.
    Origem("001");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Filial de origem não pode ser igual a filial solicitante."});
    EXPECT_EQ(Txt(dm->Pedido, "FILFOR"), QStringLiteral("002"));
    mensagens.clear();

    // 2 boxes of 12 screws against 10 in 002; 5 and 6 nuts against 12 - 2 reserved.
    Digita("PF6", 2);
    Digita("PC6", 5);
    Digita("PC6", 6);
    // Washers do not keep stock (VALEST): never checked, whatever the quantity.
    Digita("AR6", 500);
    ASSERT_EQ(dm->Item->RecordCount(), 4);
    const QString falta = QStringLiteral("- Estoque insuficiente para o produto: PF6 - PARAFUSO 6MM ACO (Disponível: 10 / Informado: 24)\r\n"
                                         "- Estoque insuficiente para o produto: PC6 - PORCA 6MM ACO (Disponível: 10 / Informado: 11)\r\n");
    Origem("002");
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Aviso.: ") + falta});

    // OK refuses the shortfall and writes nothing.
    mensagens.clear();
    janela->OkBtn->click();
    EXPECT_TRUE(janela->Editando());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(falta)) << mensagens[0].toStdString();
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '" + numped + "'").toInt(), 0);

    // With the stock in 002 it is saved, and the order is closed on screen.
    Conexao()->ExecSQL("UPDATE ZV_SAL SET QTDEST = 100 WHERE CODFIL = '002' AND FILMAT = '001' AND CODMAT IN ('006001', '006002')");
    mensagens.clear();
    janela->OkBtn->click();
    ASSERT_FALSE(janela->Editando()) << mensagens.join('|').toStdString();
    TZQuery q(Conexao());
    q.SQL().Add("SELECT P.FILFOR, P.CODFOR, COUNT(I.NUMITE) AS ITENS, SUM(I.QTDITE) FILTER (WHERE I.CODMAT <> '006003') AS QTD FROM ZV_PED P "
                "JOIN ZV_IPE I ON I.CODFIL = P.CODFIL AND I.NUMPED = P.NUMPED "
                "WHERE P.CODFIL = '001' AND P.NUMPED = :NUMPED GROUP BY P.FILFOR, P.CODFOR");
    q.ParamByName("NUMPED").SetAsString(numped);
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName("FILFOR").AsString(), QStringLiteral("002"));
    EXPECT_EQ(q.FieldByName("CODFOR").AsString(), QStringLiteral("     0"));
    EXPECT_EQ(q.FieldByName("ITENS").AsInteger(), 4);
    EXPECT_DOUBLE_EQ(q.FieldByName("QTD").AsFloat(), 35);
    EXPECT_FALSE(janela->PedidoReposicaoEditavel());
    EXPECT_EQ(janela->imStatus->toolTip(), QStringLiteral("Este pedido já foi fechado, não pode ser alterado."));
}

TEST_F(JanelaReposicao, AbertaPeloNomeRegistrado)
{
    TFabricaJanela fabrica = FabricaJanela(QStringLiteral("frmPedReposicao"));
    ASSERT_TRUE(fabrica);
    std::unique_ptr<QWidget> criada(fabrica(nullptr));
    auto* reposicao = qobject_cast<TfrmPedReposicao*>(criada.get());
    ASSERT_NE(reposicao, nullptr);
    EXPECT_EQ(reposicao->windowTitle(), QStringLiteral("Pedidos de Reposição"));
    EXPECT_EQ(reposicao->TipoPedido(), QLatin1Char('R'));
    // Its printouts come from the replenishment folders.
    EXPECT_EQ(reposicao->pmRelatorios->RBList, (QStringList{"MenuItemSalvaImprime=REPOSICAO", "MenuFilial=REPOSICAO\\001"}));
    EXPECT_NE(qobject_cast<TdmPedReposicao*>(reposicao->Dm()), nullptr);
}

} // namespace
