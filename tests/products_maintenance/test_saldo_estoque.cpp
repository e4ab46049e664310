// "Saldo Estoque" driven offscreen as a stock keeper uses it, on the demo rows of
// db/demo/985_saldo_estoque.sql (the tank top SLDEST-REG-P/M in two branches and two stock
// kinds, the pen SLDEST-CAN without grade, the pencil sold by the unit and by the box of 12,
// the kit of two tank tops): balances today, at past days, by barcode, by base reference, of a
// package size and of a kit, with their locations, pending orders, footers, retail price and
// promotions; the refusals; Esc; the remembered branch; the nature and delivery pages; the
// recalculation of the movement summary refused, cancelled, done (TR_MOV read back) and
// rolled back whole on an error; and the window opened from the menu of the started program
// and by the stock entries' balance button.
#include "ZVCGrade.h"
#include "ZVDSLEST.h"
#include "ZVFAchaBase.h"
#include "ZVFPRINC.h"
#include "ZVFSALNA.h"
#include "ZVFSLEST.h"
#include "ZVFckaut.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUInicioPrograma.h"
#include "ZVUManutencaoProduto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

using namespace ZVControles;

namespace {

using ZVPrograma::Espera;

QString Valor(const QString& sql) { return ConexaoPadrao()->ExecSQLScalar(sql).toString().trimmed(); }

// Rows of a statement, the columns of each joined by "|".
QStringList Linhas(const QString& sql)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().SetText(sql);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList c;
        for (int i = 0; i < q.FieldCount(); ++i)
            c << q.Fields(i).AsString().trimmed();
        r << c.join('|');
    }
    return r;
}

// The movement summary of a grade item in branch 001, main stock: day offset, SALANT,
// QTDVEN, QTDCOM, QTDOUT.
QStringList Resumo(const char* codmat, int codtam)
{
    return Linhas(QStringLiteral(
        "SELECT CAST(date_part('day', CURRENT_DATE - DATMOV) AS INTEGER), CAST(SALANT AS INTEGER), CAST(QTDVEN AS INTEGER), "
        "CAST(QTDCOM AS INTEGER), CAST(QTDOUT AS INTEGER) FROM TR_MOV WHERE CODFIL = '001' AND CODMAT = '%1' "
        "AND CODTAM = %2 AND CODMUL = 0 ORDER BY DATMOV").arg(QLatin1String(codmat)).arg(codtam));
}
QStringList ResumoRegataM() { return Resumo("010701", 98502); }

class SaldoEstoque : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", pasta->path().toUtf8());
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        // A search dialog that opens is cancelled, as a person would.
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++dialogos;
            d.Tecla(Qt::Key_Escape);
        });
        dm = std::make_unique<TdmSalEst>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        CriaFrmAutoriza()->AoMostrar = nullptr;
        DefineReferenciaHistorico(QString());
        qunsetenv("TMPDIR");
    }
    TfrmSalEst* Abre()
    {
        janela = new TfrmSalEst(nullptr, dm.get());
        Ativa(janela);
        return janela;
    }
    // The date set, the text typed into the product field and confirmed with Enter.
    void Pesquisa(const QString& texto, const QDate& data = QDate::currentDate())
    {
        janela->edFinal->setDate(data);
        DigitaEConfirma(janela->ComboDlgProduto, texto);
    }
    // The figures of the branch's row: QTDn|RESn|SLDn of each active kind, then QTDPED.
    QString Saldo(const QString& filial)
    {
        TZQuery* s = dm->qrDin_Saldo;
        if (!s->Locate(QStringLiteral("CODFIL"), filial))
            return QStringLiteral("<sem linha>");
        QStringList r;
        for (int n = 1; n <= 3; ++n)
            for (const char* p : {"QTD", "RES", "SLD"})
                r << QString::number(s->FieldByName(QString::fromLatin1(p) + QString::number(n)).AsFloat());
        r << QString::number(s->FieldByName(QStringLiteral("QTDPED")).AsFloat());
        return r.join('|');
    }
    // The user who types into the authorisation dialog: a nickname, or Esc when empty.
    void Autoriza(const QString& usuario)
    {
        CriaFrmAutoriza()->AoMostrar = [usuario](TfrmAutoriza& f) {
            if (usuario.isEmpty()) {
                f.reject();
                return;
            }
            f.edNome->setText(usuario);
            f.edSenha->setText(QStringLiteral("Tarvix25"));
            f.btnOk->click();
            if (f.isVisible())
                f.reject();
        };
    }

    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<TdmSalEst> dm;
    QPointer<TfrmSalEst> janela;
    QStringList mensagens;
    int dialogos = 0;
};

// Each row of the table: what is typed, the day, and per branch the figures of the three
// active kinds (Principal, Loja, Depósito: balance, reserved, real) and the pending orders.
TEST_F(SaldoEstoque, SaldosPorFilialHojeEmDiasPassadosEPorOutrasReferencias)
{
    const QDate hoje = QDate::currentDate();
    struct Caso {
        const char* texto;
        int dias;  // before today
        const char* filial001;
        const char* filial002;
    };
    const Caso casos[] = {
        // Today: the balances and reservations of ZV_SAL; the open and the authorised order.
        {"SLDEST-REG-P", 0, "20|3|17|5|0|5|0|0|0|12", "8|1|7|0|0|0|0|0|0|6"},
        // At past days: the last summary up to the day; no reservations.
        {"SLDEST-REG-P", 1, "20|0|20|5|0|5|0|0|0|12", "8|0|8|0|0|0|0|0|0|6"},
        {"SLDEST-REG-P", 5, "25|0|25|0|0|0|0|0|0|12", "8|0|8|0|0|0|0|0|0|6"},
        {"SLDEST-REG-P", 12, "0|0|0|0|0|0|0|0|0|12", "0|0|0|0|0|0|0|0|0|6"},
        // The M size by its barcode, today and yesterday (no summary: nothing).
        {"7890000107029", 0, "4|0|4|0|0|0|0|0|0|0", "0|0|0|0|0|0|0|0|0|0"},
        {"7890000107029", 1, "0|0|0|0|0|0|0|0|0|0", "0|0|0|0|0|0|0|0|0|0"},
        // The pen by the base reference of its product without grade.
        {"SLDEST-CAN", 0, "50|0|50|0|0|0|0|0|0|0", "0|0|0|0|0|0|0|0|0|0"},
        // The box of 12 shows the units' balance divided by 12; the unit shows it whole.
        {"SLDEST-LAP-CX", 0, "10|2|8|0|0|0|0|0|0|0", "0|0|0|0|0|0|0|0|0|0"},
        {"SLDEST-LAP-UN", 0, "120|24|96|0|0|0|0|0|0|0", "0|0|0|0|0|0|0|0|0|0"},
        // The kit: what two tank tops P make up, less the kit's own reservation.
        {"SLDEST-KIT", 0, "10|1|9|0|0|0|0|0|0|0", "4|0|4|0|0|0|0|0|0|0"},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " D-" + std::to_string(c.dias));
        if (janela->EmResultado())
            Tecla(janela->griditens, Qt::Key_Escape);
        Pesquisa(QString::fromLatin1(c.texto), hoje.addDays(-c.dias));
        ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
        ASSERT_TRUE(janela->EmResultado());
        EXPECT_EQ(dm->qrDin_Saldo->RecordCount(), 2);
        EXPECT_EQ(Saldo(QStringLiteral("001")), QString::fromLatin1(c.filial001));
        EXPECT_EQ(Saldo(QStringLiteral("002")), QString::fromLatin1(c.filial002));
        // The storage locations are today's only.
        EXPECT_EQ(dm->qrDin_Saldo->FindField(QStringLiteral("LOC1")) != nullptr, c.dias == 0);
    }
    EXPECT_EQ(dialogos, 0);
}

TEST_F(SaldoEstoque, PesquisaMostraDetalhePrecoPromocoesRodapesEEntregas)
{
    Abre();
    EXPECT_FALSE(janela->gbPromocoes->isVisible());
    Pesquisa(QStringLiteral("SLDEST-REG-P"));
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(janela->DBDESMAT->text(), "REGATA BASICA");
    EXPECT_EQ(janela->DBESPMAT->text(), "GOLA REDONDA");
    EXPECT_EQ(janela->DBITESUB->text(), "P");
    EXPECT_EQ(janela->DBCLASSE[0]->text(), "Nacional");
    EXPECT_EQ(janela->lbClasse[0]->text(), Valor("SELECT CLASS1 FROM ZV_CFG"));
    EXPECT_EQ(janela->lbPreco->text(), "39,90");
    EXPECT_TRUE(janela->lbPreco->isVisible());

    // The grid: a column per figure of each active kind under the kind's name, today with
    // the locations; formats and footers over both branches.
    TZQuery* s = dm->qrDin_Saldo;
    ASSERT_TRUE(s->Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_EQ(s->FieldByName("LOC1").AsString().trimmed(), "A-01 / B-07");
    EXPECT_EQ(s->FieldByName("LOC2").AsString().trimmed(), "GONDOLA 3");
    EXPECT_EQ(s->FieldByName("QTD1").DisplayText(), "20,0000");
    EXPECT_EQ(janela->griditens->CamposMostrados().mid(0, 6).join(',').toUpper(), "CODFIL,QTD1,RES1,SLD1,LOC1,QTD2");
    EXPECT_EQ(janela->griditens->Colunas()[1].grupo, Valor("SELECT DESMUL FROM TD_MUL WHERE CODTAB = 0"));
    EXPECT_EQ(janela->griditens->TextoRodape("QTD1"), "28,0000");
    EXPECT_EQ(janela->griditens->TextoRodape("SLD1"), "24,0000");
    EXPECT_EQ(janela->griditens->TextoRodape("QTDPED"), "18,0000");

    // Promotions in force today in active tables only: not the expired one, not the one to
    // come, not the deactivated table's.
    EXPECT_TRUE(janela->gbPromocoes->isVisible());
    TZQuery* p = dm->qrDin_Promocoes;
    QStringList promocoes;
    for (p->First(); !p->Eof(); p->Next())
        promocoes << p->FieldByName("PLANO").AsString() + "|" + p->FieldByName("PROMOCAO").DisplayText() + "|"
                         + p->FieldByName("FILPRO").AsString();
    EXPECT_EQ(promocoes, QStringList({"AVISTA|36,00|002", "QUALQUER|34,90|001"}));

    // "Entregas Pendentes": the open and the authorised order, not the received one.
    janela->PageControl1->setCurrentIndex(2);
    TZQuery* e = dm->qr_EntregasPendentes;
    QStringList entregas;
    for (e->First(); !e->Eof(); e->Next())
        entregas << e->FieldByName("CODFIL").AsString() + "|" + e->FieldByName("NUMPED").AsString().trimmed() + "|"
                        + e->FieldByName("SITUACAO").AsString() + "|" + e->FieldByName("NOMCLI").AsString().trimmed();
    EXPECT_EQ(entregas, QStringList({"001|91|Aberto|INDUSTRIA", "002|92|Autorizado|INDUSTRIA"}));

    // "Pendente por Natureza" reads the frame for the item, also when found by barcode.
    Tecla(janela->griditens, Qt::Key_Escape);
    EXPECT_FALSE(janela->gbPromocoes->isVisible());
    EXPECT_FALSE(janela->lbPreco->isVisible());
    EXPECT_EQ(janela->PageControl1->currentIndex(), 0);
    Pesquisa(QStringLiteral("7890000107029"));
    EXPECT_FALSE(janela->gbPromocoes->isVisible());
    EXPECT_EQ(janela->lbPreco->text(), "41,50");
    EXPECT_EQ(janela->DBITESUB->text(), "M");
    janela->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(janela->freSaldoNatureza->qr_Item->Active());
    EXPECT_EQ(janela->freSaldoNatureza->qr_Item->FieldByName("REFPRO").AsString().trimmed(), "SLDEST-REG-M");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
}

// On show the grid has its columns over no row, the date is today's and the inputs wait;
// a reference handed over is searched at once.
TEST_F(SaldoEstoque, AberturaComReferenciaEntregueEBotaoDePesquisa)
{
    Abre();
    EXPECT_TRUE(dm->qrDin_Saldo->Active());
    EXPECT_TRUE(dm->qrDin_Saldo->IsEmpty());
    EXPECT_EQ(janela->griditens->CamposMostrados().join(',').toUpper(),
              "CODFIL,QTD1,RES1,SLD1,LOC1,QTD2,RES2,SLD2,LOC2,QTD3,RES3,SLD3,LOC3,QTDPED");
    EXPECT_EQ(janela->edFinal->date(), QDate::currentDate());
    EXPECT_FALSE(janela->EmResultado());
    EXPECT_FALSE(janela->sbDesfaz->isEnabled());

    // The lookup button: the grade search, the chosen item's reference and description.
    DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
        ++dialogos;
        d.Marca("CheckBoxRef");
        d.Digita("edReferencia", "SLDEST-LAP-CX");
        d.Tecla(Qt::Key_F4);
        d.Clica("btOk");
    });
    janela->ComboDlgProdutoBotao->click();
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(janela->ComboDlgProduto->text(), "SLDEST-LAP-CX");
    EXPECT_EQ(janela->DBDESMAT->text(), "LAPIS");
    EXPECT_FALSE(janela->EmResultado());
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    DefineReferenciaHistorico(QStringLiteral("SLDEST-KIT"));
    Abre();
    EXPECT_TRUE(janela->EmResultado());
    EXPECT_EQ(janela->ComboDlgProduto->text(), "SLDEST-KIT");
    EXPECT_EQ(Saldo(QStringLiteral("001")), "10|1|9|0|0|0|0|0|0|0");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
}

TEST_F(SaldoEstoque, RecusasDaPesquisa)
{
    struct Caso {
        const char* texto;
        int dias;  // after today
        const char* mensagem;
        int dialogos;
    };
    const Caso casos[] = {
        {"SLDEST-REG", 0,
         "Aviso: Não são permitidas pesquisas pela referência básica com produtos que usam grade. Por favor, refaça sua pesquisa.", 0},
        {"", 0, "Erro: Preencha o Campo Produto!", 0},
        {"SLDEST-REG-P", 1, "Erro: Data não pode ser maior que hoje!", 0},
        // Nothing found: the search dialog opens (and is cancelled), then the search finds nothing.
        {"NAO-EXISTE-985", 0, "Aviso: A pesquisa não retornou nenhum resultado", 1},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        mensagens.clear();
        dialogos = 0;
        Pesquisa(QString::fromUtf8(c.texto), QDate::currentDate().addDays(c.dias));
        EXPECT_EQ(mensagens, QStringList({QString::fromUtf8(c.mensagem)}));
        EXPECT_EQ(dialogos, c.dialogos);
        EXPECT_FALSE(janela->EmResultado());
        EXPECT_TRUE(janela->ComboDlgProduto->isEnabled());
        EXPECT_FALSE(janela->RecalculaSaldo->isEnabled());
    }
}

// Esc in the result cancels; a second Esc closes. The branch the grid stood on is kept per
// user and positions the next search.
TEST_F(SaldoEstoque, EscCancelaDepoisFechaEFilialLembrada)
{
    Abre();
    Pesquisa(QStringLiteral("SLDEST-REG-P"));
    ASSERT_TRUE(janela->EmResultado());
    EXPECT_FALSE(janela->ComboDlgProduto->isEnabled());
    EXPECT_FALSE(janela->edFinal->isEnabled());
    ClicaCelula(janela->griditens, Celula(janela->griditens, 1, QStringLiteral("CODFIL")));
    EXPECT_EQ(janela->FilialLembrada(), "002");

    Tecla(janela->griditens, Qt::Key_Escape);
    ASSERT_FALSE(janela.isNull());
    EXPECT_FALSE(janela->EmResultado());
    EXPECT_TRUE(janela->ComboDlgProduto->isEnabled());
    EXPECT_TRUE(janela->ComboDlgProduto->hasFocus());
    EXPECT_FALSE(dm->qrDin_Saldo->Active());
    Tecla(janela->ComboDlgProduto, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("_frmSalEstGERENTE", "Filial", QString()), "002");

    Abre();
    Pesquisa(QStringLiteral("SLDEST-REG-P"));
    EXPECT_EQ(dm->qrDin_Saldo->FieldByName("CODFIL").AsString(), "002");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
}

// "&Recalcula" rebuilds the movement summary of every shown row and active kind from the
// movements (kinds without a stock row are passed by), once a user with permission 150
// gives his credentials.
TEST_F(SaldoEstoque, RecalculaResumoDeMovimentacao)
{
    // Two stock entries of the M size (posted by the database into its balance and summary),
    // then the summary spoiled: a wrong opening balance and a day without any movement.
    Conexao()->ExecSQL("INSERT INTO ZV_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, QTDMOV, CODMUL, TIPLAN) VALUES "
                       "('001', '001', '010701', 1, 98502, CURRENT_DATE - 4, 10, 0, 1), "
                       "('001', '001', '010701', 1, 98502, CURRENT_DATE - 2, -3, 0, 2)");
    const QStringList certo = {"4|4|0|0|10", "2|14|0|0|-3"};
    ASSERT_EQ(ResumoRegataM(), certo);
    const auto estraga = [] {
        Conexao()->ExecSQL("UPDATE TR_MOV SET SALANT = 99 WHERE CODMAT = '010701' AND CODTAM = 98502");
        Conexao()->ExecSQL("INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN) "
                           "VALUES ('001', '001', '010701', 1, 98502, 0, CURRENT_DATE - 6, 0, 7)");
    };
    estraga();
    const QStringList estragado = ResumoRegataM();

    Abre();
    Pesquisa(QStringLiteral("7890000107029"));
    ASSERT_TRUE(janela->RecalculaSaldo->isEnabled());
    ClicaCelula(janela->griditens, Celula(janela->griditens, 1, QStringLiteral("CODFIL")));

    // Cancelled, and a user without permission 150: nothing changes.
    Autoriza(QString());
    janela->RecalculaSaldo->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    Autoriza(QStringLiteral("CAIXA"));
    janela->RecalculaSaldo->click();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens, QStringList({"Erro: Usuário não tem permissão para recalcular saldo."}));
    EXPECT_EQ(ResumoRegataM(), estragado);
    mensagens.clear();

    Autoriza(QStringLiteral("GERENTE"));
    janela->RecalculaSaldo->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(ResumoRegataM(), certo);
    EXPECT_EQ(Valor("SELECT MOVAPL || TO_CHAR(ATUMOV, 'YYYY-MM-DD') FROM ZV_SAL WHERE CODFIL = '002' AND CODMAT = '010701' "
                    "AND CODTAM = 98502 AND CODMUL = 0"),
              "T" + QDate::currentDate().toString("yyyy-MM-dd"));
    // The grid read again, on the same branch; the entries' balance shows.
    EXPECT_EQ(dm->qrDin_Saldo->FieldByName("CODFIL").AsString(), "002");
    ASSERT_TRUE(dm->qrDin_Saldo->Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_EQ(dm->qrDin_Saldo->FieldByName("QTD1").AsFloat(), 11);

    // A failure at the second row rolls the whole click back.
    estraga();
    Conexao()->ExecSQL("CREATE FUNCTION TG_TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN "
                       "IF NEW.CODFIL = '002' THEN RAISE EXCEPTION 'falha forcada'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_FALHA BEFORE UPDATE ON ZV_SAL FOR EACH ROW EXECUTE FUNCTION TG_TESTE_FALHA()");
    EXPECT_THROW(janela->RecalculaSaldoClick(), Exception);
    Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_FALHA ON ZV_SAL");
    Conexao()->ExecSQL("DROP FUNCTION TG_TESTE_FALHA()");
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(ResumoRegataM(), estragado);
}

// Sale documents and purchases go to their own columns of the rebuilt summary; cancelled
// lines and lines that move no stock stay out.
TEST_F(SaldoEstoque, AtualizaMovSeparaVendasComprasEOutros)
{
    // The pen (balance 50 in branch 001): two sales the same day (one cancelled, one line
    // that moves no stock), a customer's return two days later, a stock entry.
    Conexao()->ExecSQL("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, CODNAT, FLGEST, NUMNOT) VALUES "
                       "('001', '0000985001', '001', '   401', CURRENT_DATE - 3, 1, 'A', '985001'), "
                       "('001', '0000985002', '001', '   401', CURRENT_DATE - 3, 1, 'C', '985002'), "
                       "('001', '0000985003', '001', '   401', CURRENT_DATE - 1, 9833, 'A', '985003')");
    Conexao()->ExecSQL("INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, LANEST, SITMOV) "
                       "VALUES ('001', '0000985001', 1, '001', '010702', 0, 0, 2, 7, 'S', 'N'), "
                       "('001', '0000985001', 2, '001', '010702', 0, 0, 5, 20, 'N', 'N'), "
                       "('001', '0000985002', 1, '001', '010702', 0, 0, 9, 30, 'S', 'N'), "
                       "('001', '0000985003', 1, '001', '010702', 0, 0, 1, 3.5, 'S', 'N')");
    Conexao()->ExecSQL("INSERT INTO ZV_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, QTDMOV, CODMUL, TIPLAN) VALUES "
                       "('001', '001', '010702', 0, 0, CURRENT_DATE - 3, 6, 0, 1)");
    EXPECT_EQ(Valor("SELECT ATUALIZAMOV('001', '001', '010702', 0, 0, 0)"), "1");
    // Balance 56 now (50 + the entry's 6; this schema posts no sale document): the day of the
    // sale and the entry opened on 56 - (6 - 2) - 1 = 51; the return's day on 55.
    EXPECT_EQ(Resumo("010702", 0), QStringList({"3|51|2|0|6", "1|55|-1|0|0"}));
    EXPECT_EQ(Valor("SELECT VLRVEN FROM TR_MOV WHERE CODMAT = '010702' AND CODFIL = '001' "
                    "AND DATMOV = CURRENT_DATE - 3"),
              "7");
    // A kind the item never held: nothing to bring in line.
    EXPECT_EQ(Valor("SELECT ATUALIZAMOV('001', '001', '010702', 0, 0, 2)"), "0");
}

class SaldoEstoqueNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(SaldoEstoqueNoPrograma, AbrePeloMenuEPeloBotaoDosLancamentos)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // The start-up objects, the window's data module among them, come before the login.
    ASSERT_NE(dmSalEst, nullptr);

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Saldo"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* s = qobject_cast<TfrmSalEst*>(principal->LocalizaFormulario(QStringLiteral("frmSalEst")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Dm(), dmSalEst);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(s->parentWidget()), nullptr);
    Substitui(s->ComboDlgProduto, QStringLiteral("SLDEST-REG-P"));
    s->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(dmSalEst->qrDin_Saldo->RecordCount(), 2);

    // The stock entries' balance button: the window showing searches the entry's item.
    MostraSaldoEstoque(principal, QStringLiteral("SLDEST-REG-M"));
    Espera(50);
    EXPECT_EQ(principal->AreaTrabalho()->subWindowList().size(), 1);
    EXPECT_EQ(s->ComboDlgProduto->text(), "SLDEST-REG-M");
    EXPECT_TRUE(s->EmResultado());
    EXPECT_EQ(s->DBITESUB->text(), "M");
    // None showing: a new one in the work area.
    qobject_cast<QMdiSubWindow*>(s->parentWidget())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Espera(50);
    MostraSaldoEstoque(principal, QStringLiteral("SLDEST-KIT"));
    Espera(50);
    auto* n = qobject_cast<TfrmSalEst*>(principal->LocalizaFormulario(QStringLiteral("frmSalEst")));
    ASSERT_NE(n, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(n->parentWidget()), nullptr);
    EXPECT_EQ(n->ComboDlgProduto->text(), "SLDEST-KIT");
    EXPECT_TRUE(n->EmResultado());
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}

} // namespace
