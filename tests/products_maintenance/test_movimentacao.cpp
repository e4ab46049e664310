// "Movimentação de Produtos" driven offscreen as a stock keeper uses it, on a milk boiler
// (MOV-TESTE) whose movements span entries, a purchase and sale documents: the list with
// its running balance (cancelled rows and rows not moving stock keep it), the ordering by
// quantity, a period without movements, the checks in order, the question over 90 days, the
// grade search, the print, the session's period, and the window opened from the menu of the
// started program (with the average-cost dialog of the same menu).
#include "ZVCGrade.h"
#include "ZVFAchaBase.h"
#include "ZVFCusMed.h"
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURecalculoCusto.h"
#include "ZVUSessao.h"
#include "ZvDhimov.h"
#include "ZvFhimov.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

using namespace ZVControles;

namespace {

// The milk boiler MOV-TESTE (001/098801, priced in the retail table, so that the grade search
// finds it) and its kit MOV-KIT, dated from today (D). In
// branch 001's main stock: an entry of 10 on D-20 (before the searched periods), a purchase
// of 5 on D-8 from 001/401, a shortage of 3 on D-6, a sale of 2 on D-5 to 001/7 (posted by
// hand, as the sale documents of this schema are not), a sale of 1 on D-4 in a cancelled
// document and a reservation of 4 on D-3 (neither moves stock); the balance ends at 10. An
// entry of 7 in the shop stock (kind 1) and one of 4 in branch 002 are not listed.
const char* const kFixture = R"SQL(
SET client_encoding = 'UTF8';
BEGIN;
SELECT set_config('zv.usuario', '001  1', true);
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, SIGNAT, QTDMUL, UNIDAD) VALUES
    ('001', '098801', 'FERVEDOR', 'FERVEDOR DE LEITE', 'INOX 2 LITROS', '0', 1, 0, 'UN'),
    ('001', '098802', 'KIT FERVEDORES', 'KIT FERVEDORES', 'DOIS', '0', 1, 0, '1');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, CUSREP) VALUES
    ('001', '098801', 0, 0, 'MOV-TESTE', '001', 1, 'INOX', 'UNICO', 12.5),
    ('001', '098802', 0, 0, 'MOV-KIT', '001', 1, 'INOX', 'UNICO', 25);
INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE, SEQUEN) VALUES
    ('001', '098802', 0, 0, '001', '098801', 0, 0, 2, '1');
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP)
SELECT '001', '098801', 0, 0, FILPRE, CODPRE, 30, 1, 'T', 1 FROM ZV_CFG;
INSERT INTO ZV_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, QTDMOV, VLRMOV, FILUSU, CODUSU, SITMOV,
                    DOCUME, TIPLAN) VALUES
    ('001', '001', '098801', 0, 0, 0, CURRENT_DATE - 20 + interval '10 hours', 10, 125, '001', '  1', 'N', 'AJ 1', 1),
    ('001', '001', '098801', 0, 0, 0, CURRENT_DATE - 6 + interval '10 hours', -3, 37.5, '001', '  1', 'N', 'INV 2', 4),
    ('001', '001', '098801', 0, 0, 1, CURRENT_DATE - 2 + interval '10 hours', 7, 0, '001', '  1', 'N', 'AJ 3', 1),
    ('002', '001', '098801', 0, 0, 0, CURRENT_DATE - 2 + interval '10 hours', 4, 0, '001', '  1', 'N', 'AJ 4', 1);
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, ATU_EM, CODMOE,
                    QTDTOT, VLRTOT, VLRLIQ, UFNOTA, ATUCUS, FINNFE, DOCUME, FILUSU, CODUSU) VALUES
    ('001', '    988101', '001', '   401', '1', '988101', 'E', 'A', CURRENT_DATE - 8, CURRENT_DATE - 8 + interval '8 hours',
     CURRENT_DATE - 8, 1, 5, 60, 60, 'SP', 'T', '0', 'NF 988101', '001', '  1');
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, LANEST, SITMOV, CODMUL,
                    COM_DATOPE)
SELECT CODFIL, SEQUEN, 1, '001', '098801', 0, 0, 5, 60, 'S', 'N', 0, DATOPE FROM ZV_COM WHERE SEQUEN = '    988101';
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILVEN, CODVEN, CODNAT,
                    FILUSU, CODUSU) VALUES
    ('001', '    988201', '001', '     7', CURRENT_DATE - 5 + interval '11 hours', '001', '1', '  988201', 'A', '001', '  1',
     1, '001', '  1'),
    ('001', '    988202', '001', '     7', CURRENT_DATE - 4 + interval '11 hours', '001', '1', '  988202', 'C', '001', '  1',
     1, '001', '  1'),
    ('001', '    988203', '001', '     7', CURRENT_DATE - 3 + interval '11 hours', '001', '1', '  988203', 'A', '001', '  1',
     1, '001', '  1');
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, TIPPRO, FILMAT, CODMAT, CODCOR, CODTAM, VEN_DATHOR, QTDMOV, VLRMOV, SITMOV,
                    LANEST, CODMUL)
SELECT VEN.CODFIL, VEN.SEQUEN, 1, '0', '001', '098801', 0, 0, VEN.DATHOR, I.QTD, I.QTD * 30, 'N', I.LANEST, 0
  FROM ZV_VEN VEN
  JOIN (VALUES ('    988201', 2, 'S'), ('    988202', 1, 'S'), ('    988203', 4, 'R')) AS I (SEQUEN, QTD, LANEST)
    ON I.SEQUEN = VEN.SEQUEN;
SELECT ZV_MOVIMENTA_ESTOQUE('001', '001', '098801', 0, 0, 0, CURRENT_DATE - 5 + interval '11 hours', -2, 'O');
COMMIT;
)SQL";

QString Data(int dias) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")); }

class MovimentacaoProdutos : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            titulos << m.titulo;
            return resposta;
        });
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        DataInicialPeriodo = QDateTime(QDate::currentDate().addDays(-10), QTime(0, 0));
        DataFinalPeriodo = QDateTime(QDate::currentDate(), QTime(0, 0));
        dm = std::make_unique<TDmHisMov>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        TFrmhismov::DefineTesteImpressoraPadrao({});
        TFrmhismov::DefineConfiguracaoImpressora({});
    }
    TFrmhismov* Abre()
    {
        janela = new TFrmhismov(nullptr, dm.get());
        Ativa(janela);
        return janela;
    }
    // A key pressed where the focus is (on the reference field when the focus is elsewhere).
    void Aperta(int tecla)
    {
        QWidget* w = QApplication::focusWidget();
        Tecla(w && janela->isAncestorOf(w) ? w : janela->Edrefpro, tecla);
    }
    // The filters as a person gives them: branch, reference (typed and left), stock kind,
    // period from D+inicio to D+fim, ordering.
    void Filtra(const QString& referencia, int inicio = -10, int fim = 0, int ordem = 0)
    {
        Escolhe(janela->Edfilial, janela->Edfilial->findData(QStringLiteral("001")));
        DigitaESai(janela->Edrefpro, referencia);
        Escolhe(janela->cbEstoque, janela->cbEstoque->findData(QStringLiteral("0")));
        janela->Edperiodo1->setDate(QDate::currentDate().addDays(inicio));
        janela->Edperiodo2->setDate(QDate::currentDate().addDays(fim));
        Escolhe(janela->cbOrdenacao, ordem);
    }
    // The listed rows: document, quantity, balance before and after, situation, "moves".
    QStringList Linhas()
    {
        QStringList linhas;
        TZQuery* q = dm->qrDin_Estoque;
        const auto n = [q](const char* c) { return QString::number(q->FieldByName(QString::fromLatin1(c)).AsFloat()); };
        const auto t = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
        for (q->First(); !q->Eof(); q->Next())
            linhas << QStringList{t("DOCUME"), n("QTDMOV"), n("SALANT"), n("SALATU"), t("SITUACAO"), t("MOVIMENTA_ESTOQUE")}.join('|');
        q->First();
        return linhas;
    }
    QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }

    std::unique_ptr<TDmHisMov> dm;
    QPointer<TFrmhismov> janela;
    QStringList mensagens, titulos;
    int resposta = idOK;
};

TEST_F(MovimentacaoProdutos, ListaOsMovimentosComOSaldoCorrente)
{
    Abre();
    EXPECT_FALSE(janela->btPesquisar->isEnabled()) << "no reference found yet";
    EXPECT_FALSE(janela->Btimprimir->isEnabled());
    EXPECT_EQ(janela->Edperiodo1->date(), QDate::currentDate().addDays(-10)) << "the session's period";
    EXPECT_EQ(janela->cbOrdenacao->currentText(), "Data");
    Filtra(QStringLiteral("MOV-TESTE"));
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_EQ(janela->DBDESMAT->text(), "FERVEDOR DE LEITE");
    EXPECT_EQ(janela->DBUNIMED->text(), "UN");
    EXPECT_EQ(janela->lblnomdiv->text(), Valor("SELECT TRIM(NOMDIV) FROM TV_IPR WHERE REFPRO = 'MOV-TESTE'") + ":");
    Aperta(Qt::Key_F4);
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();

    // From the balance at the end of D-9 (10): the purchase and the two exits move it; the
    // cancelled sale and the reservation leave it; it ends where the stock is.
    const QStringList esperado{"NF 988101|5|10|15|NORMAL|SIM", "INV 2|-3|15|12|NORMAL|SIM", "988201|-2|12|10|NORMAL|SIM",
                               "988202|-1|10|10|CANCELADA|SIM", "988203|-4|10|10|NORMAL|NÃO"};
    EXPECT_EQ(Linhas(), esperado);
    EXPECT_EQ(Valor("SELECT QTDEST FROM ZV_SAL WHERE CODFIL = '001' AND CODMAT = '098801' AND CODMUL = 0").toDouble(), 10);
    TZQuery* q = dm->qrDin_Estoque;
    EXPECT_EQ(q->FieldByName("NOMCLI").AsString(), "DISTRIBUIDORA") << "the supplier of the purchase";
    EXPECT_EQ(q->FieldByName("APEUSU").AsString().trimmed(), "GERENTE");
    EXPECT_EQ(q->FieldByName("SALATU").DisplayText(), "15,0000");
    EXPECT_TRUE(q->FieldByName("SALANT").Visible);
    // Cancelled rows and rows that do not move stock on the button face.
    const QColor face = QApplication::palette().color(QPalette::Button);
    for (int linha = 0; linha < 5; ++linha)
        EXPECT_EQ(Celula(janela->GrdEstoque, linha, "DOCUME").data(Qt::BackgroundRole).value<QBrush>().color() == face,
                  linha >= 3)
            << linha;

    // The result locks the filters until Esc, which cancels it; a second Esc closes.
    EXPECT_FALSE(janela->Edrefpro->isEnabled());
    EXPECT_FALSE(janela->Edfilial->isEnabled());
    EXPECT_FALSE(janela->cbOrdenacao->isEnabled());
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_TRUE(janela->Btimprimir->isEnabled());
    EXPECT_EQ(janela->Edrefpro->palette().color(QPalette::Base), face);
    Aperta(Qt::Key_Escape);
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(janela->Btimprimir->isEnabled());
    EXPECT_TRUE(janela->Edrefpro->isEnabled());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_EQ(janela->Edrefpro->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
    // Nothing reached the database: the stock rows and movements are as they were.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_MOV WHERE CODMAT = '098801'"), "8");
    Aperta(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull()) << "Esc without a result closes the window";
}

// Other orderings hide the previous balance; the opening balance is the one before the
// first listed row's day. A period without movements shows one row on its final day.
TEST_F(MovimentacaoProdutos, OrdenacaoEPeriodoSemMovimento)
{
    struct {
        int inicio, fim, ordem;
        bool anterior;
        int primeiroDia;
        QStringList linhas;
    } casos[] = {
        {-10, 0, 2, false, -3,
         {"988203|-4|10|10|NORMAL|NÃO", "INV 2|-3|10|7|NORMAL|SIM", "988201|-2|7|5|NORMAL|SIM", "988202|-1|5|5|CANCELADA|SIM",
          "NF 988101|5|5|10|NORMAL|SIM"}},
        {-15, -12, 0, true, -12, {"|0|10|10||"}},
    };
    Abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ordem);
        Filtra(QStringLiteral("MOV-TESTE"), c.inicio, c.fim, c.ordem);
        janela->btPesquisar->click();
        ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
        EXPECT_EQ(Linhas(), c.linhas);
        EXPECT_EQ(dm->qrDin_Estoque->FieldByName("SALANT").Visible, c.anterior);
        EXPECT_EQ(dm->qrDin_Estoque->FieldByName("DATMOV").AsDateTime().date(), QDate::currentDate().addDays(c.primeiroDia));
        janela->btCancelar->click();
    }
}

// The checks in order, each with its message and the field it focuses; nothing opens.
TEST_F(MovimentacaoProdutos, ChecagensDaPesquisa)
{
    struct {
        const char* caso;
        std::function<void(TFrmhismov*)> prepara;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"filial", [](TFrmhismov* j) { j->Edfilial->setCurrentIndex(-1); }, "Informe a Filial!...", "Edfilial"},
        {"referencia", [](TFrmhismov* j) { Substitui(j->Edrefpro, QString()); }, "Informe a Referência!...", "Edrefpro"},
        {"inexistente", [](TFrmhismov* j) { j->Edrefpro->setText(QStringLiteral("NAO-EXISTE")); }, "A Referência não existe!...",
         "Edrefpro"},
        {"estoque", [](TFrmhismov* j) { j->cbEstoque->setCurrentIndex(-1); }, "Informe o Estoque!...", "cbEstoque"},
        {"inicial", [](TFrmhismov* j) { ApagaData(j->Edperiodo1); }, "Informe o Período Inicial!...", "Edperiodo1"},
        {"final", [](TFrmhismov* j) { ApagaData(j->Edperiodo2); }, "Informe o Período Final!...", "Edperiodo2"},
        {"invertido", [](TFrmhismov* j) { j->Edperiodo2->setDate(QDate::currentDate().addDays(-11)); },
         "O Período Inicial deve ser menor do que o Período Final!...", "Edperiodo1"},
        {"kit", [](TFrmhismov* j) { DigitaESai(j->Edrefpro, QStringLiteral("MOV-KIT")); },
         "O produto informado é um Kit! Movimentação apenas dos produtos que compõem este Kit!", "Edrefpro"},
    };
    Abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Filtra(QStringLiteral("MOV-TESTE"));
        c.prepara(janela);
        mensagens.clear();
        janela->btPesquisar->click();
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), c.foco);
        EXPECT_FALSE(dm->qrDin_Estoque->Active());
    }
    // The kit's unit is found by its code (the item's by its name).
    EXPECT_EQ(janela->DBUNIMED->text(), "UN");
}

// Over 90 days the search asks first; No leaves it, Yes searches. 90 days ask nothing.
TEST_F(MovimentacaoProdutos, PeriodoLongoPerguntaAntes)
{
    struct {
        int inicio, resposta;
        int perguntas;
        bool aberto;
    } casos[] = {{-90, idNo, 0, true}, {-91, idNo, 1, false}, {-91, idYes, 1, true}};
    Abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.inicio);
        Filtra(QStringLiteral("MOV-TESTE"), c.inicio);
        mensagens.clear();
        titulos.clear();
        resposta = c.resposta;
        janela->btPesquisar->click();
        EXPECT_EQ(mensagens.size(), c.perguntas);
        if (c.perguntas) {
            EXPECT_EQ(mensagens[0], "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?");
            EXPECT_EQ(titulos[0], "Movimentação de Produtos");
        }
        EXPECT_EQ(dm->qrDin_Estoque->Active(), c.aberto);
        if (c.aberto)
            janela->btCancelar->click();
    }
}

// The grade search: a chosen item is found; a cancelled search says so and clears it.
TEST_F(MovimentacaoProdutos, PesquisaDeGrade)
{
    Abre();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Marca(QStringLiteral("CheckBoxRef"));
        d.Digita(QStringLiteral("edReferencia"), QStringLiteral("MOV-TESTE"));
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
    });
    janela->EdrefproBotao->click();
    EXPECT_EQ(janela->Edrefpro->text(), "MOV-TESTE");
    EXPECT_EQ(janela->DBESPMAT->text(), "INOX 2 LITROS");
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();

    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); });
    janela->EdrefproBotao->click();
    EXPECT_EQ(mensagens, QStringList{"Nenhum registro encontrado!..."});
    EXPECT_TRUE(janela->Edrefpro->text().isEmpty());
    EXPECT_TRUE(janela->DBESPMAT->text().isEmpty());
    EXPECT_TRUE(janela->lblnomdiv->text().isEmpty());
}

// F8 prints the list as shown: without a default printer only the warning.
TEST_F(MovimentacaoProdutos, ImprimeAMovimentacao)
{
    Abre();
    Filtra(QStringLiteral("MOV-TESTE"));
    janela->btPesquisar->click();
    ASSERT_TRUE(janela->Btimprimir->isEnabled());
    TFrmhismov::DefineTesteImpressoraPadrao([] { return false; });
    TFrmhismov::DefineConfiguracaoImpressora([](QPrinter&) { return true; });
    TImpressaoTeste opcoes;
    opcoes.pdf = QDir::temp().filePath(QStringLiteral("movimentacao_produtos.pdf"));
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { Aperta(Qt::Key_F8); }, opcoes), -1);
    EXPECT_EQ(mensagens, QStringList{"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."});

    mensagens.clear();
    TFrmhismov::DefineTesteImpressoraPadrao([] { return true; });
    QString relatorio;
    opcoes.relatorio = &relatorio;
    QFile::remove(opcoes.pdf);
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { Aperta(Qt::Key_F8); }, opcoes), 1);
    EXPECT_EQ(relatorio, "QuickRep1");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    const QString texto = TextoPdf(opcoes.pdf);
    for (const QString& t : {QStringLiteral("Histórico de Movimentação do Produto"), QStringLiteral("De: ") + Data(-10),
                             QStringLiteral("Até ") + Data(0), QStringLiteral("Comercial Demonstração Ltda"),
                             QStringLiteral("Estoques"), QStringLiteral("Filial:"), QStringLiteral("MOV-TESTE"),
                             QStringLiteral("FERVEDOR DE LEITE"), QStringLiteral("NF 988101"), QStringLiteral("988203"),
                             QStringLiteral("15,0000"), QStringLiteral("Pág.: 1"), QStringLiteral("Versão 1.94")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    // The set-up refused: nothing printed.
    TFrmhismov::DefineConfiguracaoImpressora([](QPrinter&) { return false; });
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { Aperta(Qt::Key_F8); }, opcoes), -1);
}

// The window shows the session's period and gives it back when it closes.
TEST_F(MovimentacaoProdutos, PeriodoDaSessao)
{
    Abre();
    EXPECT_EQ(janela->Edperiodo2->date(), QDate::currentDate());
    janela->Edperiodo1->setDate(QDate::currentDate().addDays(-40));
    janela->Edperiodo2->setDate(QDate::currentDate().addDays(-1));
    janela->close();
    EXPECT_EQ(DataInicialPeriodo.date(), QDate::currentDate().addDays(-40));
    EXPECT_EQ(DataFinalPeriodo.date(), QDate::currentDate().addDays(-1));
}

// ---------------------------------------------------------------------------------------
// In the started program

using ZVPrograma::Espera;

class MovimentacaoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(MovimentacaoNoPrograma, AbrePeloMenuDepoisDoLogin)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(DmHisMov, nullptr) << "the data module is made at start-up";

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Movimentação"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* m = qobject_cast<TFrmhismov*>(principal->LocalizaFormulario(QStringLiteral("Frmhismov")));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Dm(), DmHisMov);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(m->parentWidget()), nullptr);
    // The demo's coffee maker: its sale documents of the last days, on the live connection.
    Escolhe(m->Edfilial, m->Edfilial->findData(QStringLiteral("001")));
    DigitaESai(m->Edrefpro, QStringLiteral("HIS-CAFETEIRA"));
    Escolhe(m->cbEstoque, m->cbEstoque->findData(QStringLiteral("0")));
    m->Edperiodo1->setDate(QDate::currentDate().addDays(-14));
    m->Edperiodo2->setDate(QDate::currentDate());
    m->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    QStringList documentos;
    for (DmHisMov->qrDin_Estoque->First(); !DmHisMov->qrDin_Estoque->Eof(); DmHisMov->qrDin_Estoque->Next())
        documentos << DmHisMov->qrDin_Estoque->FieldByName("DOCUME").AsString().trimmed();
    for (const char* d : {"983104", "983102", "983103"})
        EXPECT_TRUE(documentos.contains(d)) << d << ": " << documentos.join(' ').toStdString();

    // "Custo Médio": the modal dialog, made and freed per call; branch 001 recalculated.
    QPointer<TfrmCusMed> dialogo;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TfrmCusMed*>(QApplication::activeModalWidget());
        if (!d)
            return;
        vigia.stop();
        dialogo = d;
        Escolhe(d->cb_filial, d->cb_filial->findData(QStringLiteral("001")));
        d->bt_OK->click();
        d->reject();
    });
    vigia.start();
    principal->ItemMenu(QStringLiteral("Produtos > Custo Médio"))->trigger();
    vigia.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogo.isNull()) << "freed when closed";
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    const QString pendentes = QStringLiteral("SELECT COUNT(*) FROM ZV_SAL WHERE COALESCE(ATU_CM, 'F') = 'F' AND CODMUL = 0 AND CODFIL = '%1'");
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(pendentes.arg("001")).toInt(), 0);
    ASSERT_GT(ConexaoPadrao()->ExecSQLScalar(pendentes.arg("002")).toInt(), 0);
    // The legal inventory book's way in runs the same routine in the program.
    EXPECT_TRUE(RecalculaCustoMedio(QStringLiteral("002"), false));
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(pendentes.arg("002")).toInt(), 0);
}

} // namespace
