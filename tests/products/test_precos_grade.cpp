// The price tables of the grade items driven as a buyer uses the page "&Tabelas de Preço":
// rows completed for every price table, prices typed into the grid, replicated across
// tables and items, marks set and inverted, then OK and the rows read back from ZV_PRE.
// The demo's price tables: "Tabela antiga" (deactivated), "Tabela atacado", "Tabela varejo".
#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUProdutoAbas.h"
#include "ZVUSessao.h"
#include "Zvfcdpro.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

namespace {

TEST(RegrasAbasProduto, ChavesLegendasEMarkup)
{
    // Division and subdivision codes that run together into the same digits are two keys.
    EXPECT_NE(ChavePreco("001", 2, "001", "  310", 1, 12), ChavePreco("001", 2, "001", "  310", 11, 2));
    EXPECT_EQ(ChavePreco("001", "2", "001", "  310", "1", " 12"), ChavePreco("001", 2, "001", "  310", 1, 12));
    EXPECT_EQ(LegendaReplicarPreco(QStringLiteral("Desconto~Máximo (%)"), false),
              QStringLiteral("Replicar 'Desconto Máximo (%)' selecionado para todos"));
    EXPECT_EQ(LegendaReplicarPreco(QStringLiteral("Markup"), true), QStringLiteral("Replicar 'Markup' selecionado para marcados"));
    struct Caso {
        QVariant markup;
        bool invalido;
    } casos[] = {{99, false}, {"99.01", true}, {-1, true}, {QVariant(), false}, {0, false}, {"99,00", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(MarkupInvalido(c.markup), c.invalido) << c.markup.toString().toStdString();
    EXPECT_TRUE(ColunaReplicavelPreco("PERLUC"));
    EXPECT_FALSE(ColunaReplicavelPreco("DESPRE"));
}

class PrecosGrade : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas.push_back(m);
            if (m.tipo >= 3)
                return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        // The suite works on the three price tables of branch 001 (the balance-by-grade demo's
        // table for branch 002's prices is left out).
        for (const char* sql : {"DELETE FROM ZV_IED", "UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0', MASK_LOCALI = NULL",
                                "DELETE FROM ZV_PRE WHERE FILPRE = '001' AND CODPRE = 871",
                                "DELETE FROM ZV_TPR WHERE CODFIL = '001' AND CODPRE = 871"})
            Valor(QString::fromUtf8(sql));
        dm = std::make_unique<TdmProduto>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            respostas = {idNo};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }
    // A shirt that passes the checks, with the grade items given (division, subdivision).
    void InsereCamisa(const QString& codmat, const QList<QPair<int, int>>& itens)
    {
        Valor(QStringLiteral(
                  "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODGRA, "
                  "SITIPI, SITPIS, SITCOF, CODENQ, ARRTRU, CODRGC, CODCTR, DEPART, CLASS1, CLASS2, CLASS3, CLASS4, ETIQUE, CLSXYZ, "
                  "CLSABC, BRINDE, CODSAZ, MONTAR, CODFPS, CODNCM, CODIMG, ESTCHE, RESIPI, RESIRR, ORIPRO, BALSIM, USALOT, CONTRA, "
                  "DECIMA, DATCAD, ATU_EM) VALUES ('001', '%1', 'CAMISA', 'CAMISA', 'PIQUET', 'PR%2', '0', 1, 'UN', 'UN', 1, 1, "
                  "'3', '01', '01', '999', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 'F', '00', '61051000', 0, 0, 0, 0, '0', 'F', 'F', "
                  "'F', 'F', TIMESTAMP '2020-01-01 10:00:00', TIMESTAMP '2020-01-01 10:00:00')")
                  .arg(codmat, codmat.trimmed()));
        int ordem = 0;
        for (const auto& [cor, tam] : itens)
            Valor(QStringLiteral("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, "
                                 "VALCON, ORDDIV, ORDSUB) VALUES ('001', '%1', %2, %3, 'PR%4-%2-%3', '001', 1, 'T', 'UN', 'UN', 1, %5, %5)")
                      .arg(codmat)
                      .arg(cor)
                      .arg(tam)
                      .arg(codmat.trimmed())
                      .arg(++ordem));
        Valor(QStringLiteral("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB) "
                             "SELECT DISTINCT '001', '%1', UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R' FROM TD_FIL WHERE UFLOJA IS NOT NULL")
                  .arg(codmat));
    }
    void Abre(const QString& codigo)
    {
        if (!janela) {
            janela = new TfrmProduto(nullptr, dm.get());
            janela->show();
        }
        ZVControles::DigitaEConfirma(janela->EditCodigo, codigo);
        ASSERT_TRUE(janela->Editando()) << Mensagens().join('|').toStdString();
        janela->pcGeral->setCurrentWidget(janela->tsGradePage);
        janela->pcGrade->setCurrentWidget(janela->tsTabelaPreco);
        caixas.clear();
    }
    QStringList Mensagens() const
    {
        QStringList m;
        for (const TMensagemMostrada& c : caixas)
            m << c.mensagem;
        return m;
    }
    TZQuery& P() { return *dm->Preco; }
    // The current item changed as a click on the items grid does.
    void Item(int cor, int tam)
    {
        ASSERT_TRUE(dm->Grade->Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{cor, tam}));
    }
    // The price row of a table of the current item, made current in the grid.
    void Linha(const char* tabela, const char* campo = "PRECOV")
    {
        bool achou = false;
        for (P().First(); !P().Eof(); P().Next())
            if (P().FieldByName("DESPRE").AsString() == QString::fromUtf8(tabela)) {
                achou = true;
                break;
            }
        ASSERT_TRUE(achou) << tabela;
        janela->grPreco->setFocus();
        janela->grPreco->VaiParaCampo(QString::fromLatin1(campo));
    }
    // Types into a cell of the current price row, as the grid's editor does.
    void Digita(const char* campo, const QVariant& valor)
    {
        TZDataSetModel* m = janela->grPreco->Modelo();
        ASSERT_TRUE(m->DefineValorCelula(P().RecNo() - 1, P().IndiceCampo(QString::fromLatin1(campo)), valor)) << campo;
        P().CheckBrowseMode();
    }
    // Column `campo` of the current item's rows, in grid order ("-" for null).
    QString Coluna(const char* campo)
    {
        QStringList v;
        const TZBookmark marca = P().GetBookmark();
        for (P().First(); !P().Eof(); P().Next())
            v << (P().FieldByName(QString::fromLatin1(campo)).IsNull() ? QStringLiteral("-")
                                                                        : P().FieldByName(QString::fromLatin1(campo)).AsString());
        P().GotoBookmark(marca);
        return v.join(QLatin1Char(' '));
    }
    QString Banco(const QString& sql) { return Valor(sql).toString(); }
    void F12()
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(janela, &tecla);
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    std::unique_ptr<TdmProduto> dm;
    QPointer<TfrmProduto> janela;
    std::vector<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// Items 1-12 and 11-2: the key of one must not hide the missing rows of the other.
TEST_F(PrecosGrade, ItensDeCodigosQueSeEmendamTemCadaUmSuasLinhas)
{
    InsereCamisa(QStringLiteral("  310"), {{1, 12}, {11, 2}});
    Valor("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) "
          "SELECT '001', '  310', 1, 12, CODFIL, CODPRE, 10 FROM ZV_TPR");
    Abre(QStringLiteral("310"));
    const QString onde = QStringLiteral(" FROM ZV_PRE WHERE CODMAT = '  310' AND CODCOR = 11 AND CODTAM = 2");
    EXPECT_EQ(Valor("SELECT COUNT(*)" + onde).toInt(), 3);
    EXPECT_EQ(Banco("SELECT MIN(CODMOE) || MAX(FLGEST) || MIN(DESIDE) || COUNT(ULTREA) || COUNT(PRECOV)" + onde),
              QStringLiteral("0T0.0030"));
    Item(11, 2);
    EXPECT_EQ(Coluna("DESPRE"), QStringLiteral("Tabela antiga Tabela atacado Tabela varejo"));
    Item(1, 12);
    EXPECT_EQ(Coluna("PRECOV"), QStringLiteral("10 10 10"));
    EXPECT_EQ(dm->GeraPrecosFaltantes("001", "  310"), 0);
}

// The buyer's way through the page: prices typed and replicated over the tables and the
// items, a price table created meanwhile, saved and read back.
TEST_F(PrecosGrade, PrecosDigitadosEReplicadosChegamAoBanco)
{
    InsereCamisa(QStringLiteral("  320"), {{1, 1}, {1, 2}});
    Abre(QStringLiteral("320"));
    EXPECT_EQ(Coluna("DESPRE"), QStringLiteral("Tabela antiga Tabela atacado Tabela varejo"));
    EXPECT_EQ(Coluna("TABATV"), QStringLiteral("D A A"));
    EXPECT_EQ(Coluna("REPLIC") + "|" + Coluna("FLGEST") + "|" + Coluna("CODMOE"), QStringLiteral("T T T|T T T|0 0 0"));

    // The buttons replicate only from "Valor", into the item's rows of active tables.
    Linha("Tabela atacado", "DESMAX");
    janela->btReplicaTodos->click();
    EXPECT_EQ(Mensagens(), QStringList{"Este valor não pode ser replicado"});
    Linha("Tabela atacado");
    Digita("PRECOV", QStringLiteral("12,3456"));
    janela->btReplicaMarcados->click();
    EXPECT_EQ(Coluna("PRECOV"), QStringLiteral("- 12.3456 12.3456"));
    Linha("Tabela varejo");
    Digita("PRECOV", QStringLiteral("15"));

    // "Replicar coluna "Valor" para todos": the item's prices by position to item 1-2.
    Linha("Tabela varejo");
    janela->Replicarvalores1->trigger();
    Item(1, 2);
    EXPECT_EQ(Coluna("PRECOV"), QStringLiteral("- 12.3456 15"));

    // A price table created while the window is open: its rows come, the typed ones stay.
    Valor("INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) VALUES ('001', 9, 'Tabela balcão', 0)");
    Item(1, 1);
    EXPECT_EQ(Coluna("DESPRE"), QStringLiteral("Tabela antiga Tabela atacado Tabela balcão Tabela varejo"));
    EXPECT_EQ(Coluna("PRECOV"), QStringLiteral("- 12.3456 - 15"));
    Linha("Tabela balcão");
    Digita("PRECOV", QStringLiteral("20"));

    caixas.clear();
    F12();
    ASSERT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Banco("SELECT STRING_AGG(CODCOR || '-' || CODTAM || ':' || CODPRE || '=' || COALESCE(TO_CHAR(PRECOV, 'FM990.0000'), '-'), ' ' "
                    "ORDER BY CODCOR, CODTAM, CODPRE) FROM ZV_PRE WHERE CODMAT = '  320'"),
              QStringLiteral("1-1:1=15.0000 1-1:2=12.3456 1-1:3=- 1-1:9=20.0000 1-2:1=15.0000 1-2:2=12.3456 1-2:3=- 1-2:9=-"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PRE WHERE CODMAT = '  320' AND (CODMOE <> 0 OR FLGEST <> 'T' OR DESIDE <> 0)").toInt(), 0);
}

// The "Replicar" mark belongs to a table across the items; the marking commands set "Ativa"
// everywhere and "Replicar" only on active tables; the menu follows the column.
TEST_F(PrecosGrade, MarcasDasTabelasEMenuDeReplicacao)
{
    InsereCamisa(QStringLiteral("  330"), {{1, 1}, {1, 2}});
    Abre(QStringLiteral("330"));
    Item(1, 2);
    Item(1, 1);

    Linha("Tabela atacado", "REPLIC");
    Digita("REPLIC", QStringLiteral("F"));
    EXPECT_EQ(Coluna("REPLIC"), QStringLiteral("T F T"));
    Item(1, 2);
    EXPECT_EQ(Coluna("REPLIC"), QStringLiteral("T F T"));

    // Marked values only into the rows marked "Replicar", on every item.
    Linha("Tabela varejo", "PERLUC");
    Digita("PERLUC", QStringLiteral("30"));
    janela->AtualizaMenuReplicar();
    EXPECT_TRUE(janela->tbReplicarvalor->isEnabled());
    EXPECT_EQ(janela->Replicarparamarcados->text(), QStringLiteral("Replicar '% Lucro' selecionado para marcados"));
    janela->Replicarparamarcados->trigger();
    Item(1, 1);
    EXPECT_EQ(Coluna("PERLUC"), QStringLiteral("- - 30"));
    Linha("Tabela varejo", "DESPRE");
    janela->AtualizaMenuReplicar();
    EXPECT_FALSE(janela->tbReplicarvalor->isEnabled());

    // "Desmarcar todos na coluna 'Ativa'" on every item reaches the deactivated table too;
    // "Marcar todos na coluna 'Replicar'" on this item leaves it.
    janela->btDesmarcaAtiva->menu()->actions()[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(Coluna("FLGEST"), QStringLiteral("F F F"));
    Item(1, 2);
    EXPECT_EQ(Coluna("FLGEST"), QStringLiteral("F F F"));
    janela->btInvAtiva->click();
    EXPECT_EQ(Coluna("FLGEST"), QStringLiteral("T T T"));
    Linha("Tabela antiga", "REPLIC");
    EXPECT_TRUE(janela->grPreco->ReadOnly);
    janela->btDesmarcaAtiva->menu()->actions()[1]->menu()->actions()[0]->trigger();
    EXPECT_EQ(Coluna("REPLIC"), QStringLiteral("T F F"));

    // A markup out of 0 to 99 is told when its cell is left; the value stays.
    Linha("Tabela varejo", "MARKUP");
    Digita("MARKUP", QStringLiteral("99,01"));
    caixas.clear();
    janela->ConfereMarkupPrecos();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, QStringLiteral("O valor válido para Markup é de 0% a 99%."));
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Informação"));
    EXPECT_EQ(Coluna("MARKUP"), QStringLiteral("- - 99.01"));

    // Without permission 70 the commands change nothing.
    DefinePermissoesSessao(QString(69, QLatin1Char('S')) + QLatin1Char('N') + QString(930, QLatin1Char('S')));
    janela->btMarcaAtiva->click();
    janela->btDesmarcaAtiva->click();
    EXPECT_EQ(Coluna("FLGEST"), QStringLiteral("T T T"));
}

} // namespace
