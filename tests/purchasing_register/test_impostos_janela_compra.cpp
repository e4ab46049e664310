// The item taxes as the buyer reaches them in the register window: the state of the note
// gives the pass-through percentage, "Recalcular" computes the ST of a stored purchase's
// items (the supplier view only when asked), and the retention button fills the items'
// and the header's retained base and value.
#include "ZVCGrade.h"
#include "ZVTesteRegistro.h"
#include "ZVUDataSet.h"
#include "ZVUValoresItemCompra.h"

#include <QComboBox>
#include <QToolButton>

namespace {
class ImpostosJanela : public JanelaRegistro {
protected:
    void SetUp() override
    {
        JanelaRegistro::SetUp();
        resposta = idNo;
    }
    void AbreDemo()
    {
        Abre();
        CarregaDemo();
    }
    double Item(const char* c) { return dm->qr_Produto->FieldByName(c).AsFloat(); }
    std::string Texto(const char* c) { return dm->qr_Produto->FieldByName(c).AsString().trimmed().toStdString(); }
    // Picks the entry of a domain combo whose code is given, as the user does.
    void Escolhe(QComboBox* combo, const QString& codigo)
    {
        for (int i = 0; i < combo->count(); ++i) {
            const QVariant d = combo->itemData(i);
            const QString c = d.isValid() ? d.toString().trimmed() : combo->itemText(i).section('\t', -1).trimmed();
            if (c == codigo) {
                combo->setCurrentIndex(i);
                emit combo->activated(i);
                QCoreApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << combo->objectName().toStdString() << " has no entry " << codigo.toStdString();
    }
    double Cab(const char* c) { return dm->qrDin_Compra->FieldByName(c).AsFloat(); }
};
} // namespace

TEST_F(ImpostosJanela, EstadoDaNotaDaORepasse)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.TD_EST SET PERREP = -7 WHERE ESTADO = 'PR'"));
    AbreDemo();
    QComboBox* uf = janela->DBComboUFNOTA;
    const int pr = uf->findText(QStringLiteral("Paraná"), Qt::MatchStartsWith);
    ASSERT_GE(pr, 0);
    uf->setCurrentIndex(pr);
    emit uf->activated(pr);
    QCoreApplication::processEvents();
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("UFNOTA").AsString().toStdString(), "PR");
    EXPECT_DOUBLE_EQ(janela->PercentualRepasse, -7);
}

TEST_F(ImpostosJanela, RecalcularCalculaASTDaCompraGravada)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_ICO SET CODCST = '10', CODCSTDIF = '10', MVACOMDIF = 40,"
                                                    " ICMVENDIF = 18, VLRICMDIF = 27, ICMVEN = 18, VLRICM = 20, VLR_ST = 1"
                                                    " WHERE SEQUEN = '    700001'"));
    AbreDemo();
    EXPECT_FALSE(CompraNova);
    resposta = idNo;
    janela->bt_Recalcular->click();
    EXPECT_TRUE(mensagens.join('|').contains("deseja realizar o cálculo na visão do Fornecedor?")) << mensagens.join('|').toStdString();
    // 150 × 1,4 = 210; 18 % of it less the company's ICMS of 27.
    EXPECT_NEAR(Item("BASSUBDIF"), 210, 1e-9);
    EXPECT_NEAR(Item("VLR_STDIF"), 10.8, 1e-9);
    EXPECT_NEAR(Item("VLR_ST"), 1, 1e-9) << "the supplier view was not asked for";
    EXPECT_NEAR(Cab("VLRNOT_SUBSTT"), 150, 1e-9);
    EXPECT_FALSE(CompraNova) << "the button forces a new purchase only for its own call";

    mensagens.clear();
    resposta = idYes;
    janela->bt_Recalcular->click();
    EXPECT_NEAR(Item("MVACOM"), 40, 1e-9);
    EXPECT_NEAR(Item("VLR_ST"), 17.8, 1e-9) << "210 × 18 % less the supplier's ICMS of 20";
}

TEST_F(ImpostosJanela, BotaoDeRetencaoPreencheItensECabecalho)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_ICO SET RETSUB = 'T', MVACOM = 40, ICMVEN = 18, VLRICM = 27,"
                                                    " VLR_ST = 5, VLR_STDIF = 5, BASSUB = 9, BASSUBDIF = 9"
                                                    " WHERE SEQUEN = '    700001'"));
    AbreDemo();
    janela->bt_Retencao->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_NEAR(Item("ICO_BASRET"), 210, 1e-9);
    EXPECT_NEAR(Item("ICO_VLRRET"), 10.8, 1e-9);
    EXPECT_NEAR(Item("VLR_STDIF"), 0, 1e-9) << "an item keeps the retention or the ST, never both";
    EXPECT_NEAR(Item("BASSUBDIF"), 0, 1e-9);
    EXPECT_NEAR(Cab("BASRET"), 210, 1e-9);
    EXPECT_NEAR(Cab("VLRRET"), 10.8, 1e-9);
}

TEST_F(ImpostosJanela, RegimeDaFilialMostraOuTiraAsColunasDePISCOFINS)
{
    Abre();
    const QStringList colunas = {"BASPIS", "BASCOF", "PERPIS", "PERCOF", "VLRPIS", "VLRCOF", "SITPIS", "SITCOF", "NATBCC"};
    auto mostradas = [&](TZGrade* g) {
        int n = 0;
        for (const QString& linha : g->Selected())
            n += colunas.contains(linha.section('\t', 0, 0).trimmed(), Qt::CaseInsensitive) ? 1 : 0;
        return n;
    };
    struct Caso {
        const char* filial;
        bool credita;
        int colunas;
    } casos[] = {{"003", false, 0}, {"001", true, 9}, {"003", false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filial);
        FilialAtual = QString::fromLatin1(c.filial);
        janela->ConfiguraPISCOFINSFilial();
        EXPECT_EQ(janela->CreditaPISCOFINS, c.credita);
        EXPECT_EQ(janela->LucroPresumido, !c.credita) << "the demo Simples branch is also on presumed profit";
        EXPECT_EQ(mostradas(janela->gd_Produtos), c.colunas);
        EXPECT_EQ(mostradas(janela->gd_Servicos), c.colunas);
    }
}

// The in-cell combos of the products grid on the stored demo purchase of branch 001, which
// takes PIS/COFINS credit: a chosen PIS or COFINS code is computed, and a new ICMS code or
// origin leaves the item's PIS/COFINS as it was.
TEST_F(ImpostosJanela, CombosDoItemCalculamSemApagarOPISCOFINS)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_ICO SET SITPIS = '02', SITCOF = '02', PERPIS = 1.65,"
                                                    " PERCOF = 7.6, CODCST = '20', CODCSTDIF = '20' WHERE SEQUEN = '    700001'"));
    AbreDemo();
    ASSERT_TRUE(janela->CreditaPISCOFINS) << "the branch's regime is read when the window opens";
    EXPECT_FALSE(dm->qrDin_Compra->Modified()) << "reading the regime leaves the loaded header unchanged";

    Escolhe(janela->cb_SITPIS, "01");
    EXPECT_EQ(Texto("SITPIS"), "01");
    EXPECT_EQ(Texto("SITCOF"), "02");
    EXPECT_GT(Item("BASPIS"), 0);
    EXPECT_NEAR(Item("VLRPIS"), Item("BASPIS") * 0.0165, 1e-9);

    Escolhe(janela->cb_SITCOF, "01");
    EXPECT_EQ(Texto("SITCOF"), "01");
    EXPECT_NEAR(Item("VLRCOF"), Item("BASCOF") * 0.076, 1e-9);
    EXPECT_EQ(Texto("SITPIS"), "01");

    const double pis = Item("VLRPIS");
    const double cofins = Item("VLRCOF");
    Escolhe(janela->dbCSTgrid, "00");
    EXPECT_EQ(Texto("CODCSTDIF"), "00");
    EXPECT_EQ(Texto("SITPIS"), "01");
    EXPECT_EQ(Texto("SITCOF"), "01");
    EXPECT_NEAR(Item("VLRPIS"), pis, 1e-9);
    EXPECT_NEAR(Item("VLRCOF"), cofins, 1e-9);

    Escolhe(janela->dbORIgrid, "2");
    EXPECT_EQ(Texto("CODORI"), "2");
    EXPECT_EQ(Texto("SITPIS"), "01");
}

// The branch's regime as the window shows it when opened: a branch in the Simples regime
// has none of the nine columns, one that takes credit has them where the grid's own layout
// puts them, also after they were taken out and put back.
TEST_F(ImpostosJanela, JanelaAbertaPelaFilialMostraAsColunasDoSeuRegime)
{
    auto pisCofins = [](TZGrade* g) {
        QStringList r;
        for (const QString& linha : g->Selected())
            if (TRegrasItemCompra::ColunasPISCOFINS().contains(linha.section('\t', 0, 0).trimmed(), Qt::CaseInsensitive))
                r << linha;
        return r;
    };
    FilialAtual = QStringLiteral("003");
    Abre();
    EXPECT_FALSE(janela->CreditaPISCOFINS);
    EXPECT_TRUE(pisCofins(janela->gd_Produtos).isEmpty());
    EXPECT_TRUE(pisCofins(janela->gd_Servicos).isEmpty());
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    FilialAtual = QStringLiteral("001");
    Abre();
    ASSERT_TRUE(janela->CreditaPISCOFINS);
    const QStringList produtos = janela->gd_Produtos->Selected();
    EXPECT_EQ(pisCofins(janela->gd_Produtos).size(), 9);
    FilialAtual = QStringLiteral("003");
    janela->ConfiguraPISCOFINSFilial(false);
    FilialAtual = QStringLiteral("001");
    janela->ConfiguraPISCOFINSFilial(false);
    EXPECT_EQ(janela->gd_Produtos->Selected(), produtos) << "the columns come back in the form's place and shape";
}

// PIS_S_ICMS (the ICMS taken out of the PIS/COFINS base) is read from ZV_FUN when the
// window opens: with the row and without it.
TEST_F(ImpostosJanela, FuncaoPISSemICMSLidaAoAbrir)
{
    EXPECT_TRUE(Abre()->PISSemICMS);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DELETE FROM zelvar.ZV_FUN WHERE NOMFUN = 'PIS_S_ICMS'"));
    EXPECT_FALSE(Abre()->PISSemICMS);
}

// An item whose own ICMS (26,33) is above what the ST rate gives on its ST base (12 % of
// 210,00 = 25,20): "Recalcular" gives it no ST in either view, never -1,13, and the save
// stores it so.
TEST_F(ImpostosJanela, RecalcularNaoDeixaSTNegativa)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_ICO SET CODCST = '10', CODCSTDIF = '10', MVACOMDIF = 40,"
                                                    " MVACOM = 40, ICMVENDIF = 12, ICMVEN = 12, VLRICMDIF = 26.33, VLRICM = 26.33,"
                                                    " VLR_ST = 3, VLR_STDIF = 3 WHERE SEQUEN = '    700001'"));
    AbreDemo();
    resposta = idYes;
    janela->bt_Recalcular->click();
    EXPECT_NEAR(Item("BASSUBDIF"), 210, 1e-9);
    EXPECT_NEAR(Item("BASSUB"), 210, 1e-9);
    EXPECT_EQ(Item("VLR_STDIF"), 0);
    EXPECT_EQ(Item("VLR_ST"), 0);
    mensagens.clear();
    janela->btOk->click();
    EXPECT_FALSE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT VLR_ST || ' ' || VLR_STDIF FROM ZV_ICO WHERE SEQUEN = '    700001'").toString(),
              "0.00 0.00");
}
