// "Cadastro de Lotes" driven offscreen as a stock keeper uses it, on the paint LTJ-A stocked
// in two branches (and in a sub-stock and an inactive branch and sub-stock that a new lot
// leaves out) and the screw LTJ-CX whose box keeps its stock on the unit LTJ-UN: a new lot
// created with its balances raised and then lowered (the pairs of stock entries, the lot's
// balance rows and the untouched stock read back from the database), a lot of another branch,
// the package rule, each refusal of the key and of the save, permission 396, the active flag,
// the search with inactive lots, a save that fails for a missing launch type, the purchase
// register and the stock entries registering a missing lot through the real window (beside a
// window of the menu editing another lot), and the window opened from the menu of the started
// program. Each test starts from the fixture's lots, stock and launch types (kLotes).
#include "../purchasing_register/ZVTesteRegistroCompra.h"
#include "ZVCGrade.h"
#include "ZVDCDLOT.h"
#include "ZVDLCEST.h"
#include "ZVFAchaBase.h"
#include "ZVFCDLOT.h"
#include "ZVFLCEST.h"
#include "ZVFLCLOT.h"
#include "ZVFLCPAR.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUManutencaoProduto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace ZVControles;

namespace {

const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_encoding = 'UTF8';
INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL, SUBATI) VALUES (970, 'UNICO LTJ', NULL, 'T'), (971, 'EMBALAGEM LTJ', 97101, 'T'),
    (979, 'SEM SUBDIVISAO LTJ', NULL, 'T');
INSERT INTO ZV_SUB (CODSUB, NOMEXT, NOMITE, CODITE, ORDSUB, FATCON) VALUES
    (970, 'UNICO', 'UNICO', '97001', 1, 1),
    (971, 'UNIDADE', 'UNIDADE', '97101', 1, 1),
    (971, 'CAIXA 6', 'CAIXA 6', '97102', 2, 6),
    (979, 'UNICO', 'UNICO', '0', 1, 1);
INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES (970, 'GRADE LTJ', 'T', 1, 970),
    (971, 'GRADE LTJ EMBALAGEM', 'T', 1, 971);
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, USALOT, VALEST,
                    CODGRA) VALUES
    ('001', '097001', 'TINTA LTJ', NULL, 'TINTA ACRILICA', 'BRANCA 18L', '0', 'T', 1, 0, 'UN', 'T', 'T', 970),
    ('001', '097002', 'PINCEL LTJ', NULL, 'PINCEL', 'DUAS POLEGADAS', '0', 'T', 1, 0, 'UN', 'F', 'T', 970),
    ('001', '097003', 'PARAFUSO LTJ', NULL, 'PARAFUSO', 'SEXTAVADO', '0', 'T', 1, 0, 'UN', 'T', 'T', 971);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, CUSREP) VALUES
    ('001', '097001', 0, 97001, 'LTJ-A', '001', 1, 'UNICA', 'UNICO', 2.5),
    ('001', '097002', 0, 97001, 'LTJ-SEM', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '097003', 0, 97101, 'LTJ-UN', '001', 1, 'UNICA', 'UNIDADE', 0.5),
    ('001', '097003', 0, 97102, 'LTJ-CX', '001', 1, 'UNICA', 'CAIXA 6', 3);
-- The launch types of the adjustment as the reference rows have them, kept to be put back.
CREATE TABLE public.td_lan_lotes AS SELECT * FROM TD_LAN WHERE CODTAB IN (1, 4);
)SQL";

// Every test starts from these rows: the items' stock, lots, lot balances and launch types as
// the fixture has them, whatever an earlier test saved, renamed, moved or broke.
const char* kLotes = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_encoding = 'UTF8';
CREATE TEMP TABLE lotes_teste AS
SELECT CODFIL, SEQUEN FROM ZV_LOT WHERE FILMAT = '001' AND CODMAT IN ('097001', '097002', '097003');
DELETE FROM ZV_LAN WHERE FILMAT = '001' AND CODMAT IN ('097001', '097002', '097003');
DELETE FROM ZV_MLT WHERE (FILLOT, SEQLOT) IN (SELECT CODFIL, SEQUEN FROM lotes_teste);
DELETE FROM ZV_SLT WHERE (FILLOT, SEQLOT) IN (SELECT CODFIL, SEQUEN FROM lotes_teste);
DELETE FROM ZV_LOT WHERE (CODFIL, SEQUEN) IN (SELECT CODFIL, SEQUEN FROM lotes_teste);
DELETE FROM TL_LOT WHERE (FILLOT, SEQLOT) IN (SELECT CODFIL, SEQUEN FROM lotes_teste);
DELETE FROM TR_MOV WHERE FILMAT = '001' AND CODMAT IN ('097001', '097002', '097003');
DELETE FROM TD_LAN WHERE CODTAB IN (1, 4);
INSERT INTO TD_LAN SELECT * FROM public.td_lan_lotes;
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, REPCMP) VALUES
    ('001', '001', '097001', 0, 97001, 0, 10, 0, 2.5),
    ('001', '001', '097001', 0, 97001, 1, 4, 0, 2.5),
    ('001', '001', '097001', 0, 97001, 3, 5, 0, 2.5),
    ('002', '001', '097001', 0, 97001, 0, 6, 0, 3),
    ('003', '001', '097001', 0, 97001, 0, 7, 0, 2.5),
    ('001', '001', '097003', 0, 97101, 0, 30, 0, 0.5)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL)
DO UPDATE SET QTDEST = EXCLUDED.QTDEST, RESERV = 0, REPCMP = EXCLUDED.REPCMP;
INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, LOTATI, FLGPON, PERABA, QTDINI,
                    QTDEST) VALUES
    ('001', '      9701', '001', '097001', 0, 97001, '001', '   401', 'L-ANTIGO', 'T', 'F', NULL, 0, 0),
    ('002', '      9702', '001', '097001', 0, 97001, '001', '   401', 'L-OUTRA', 'T', 'F', NULL, 0, 0),
    ('001', '      9703', '001', '097003', 0, 97101, '001', '   401', 'L-UN', 'T', 'F', NULL, 0, 0),
    ('001', '      9704', '001', '097001', 0, 97001, '001', '   401', 'L-INATIVO', 'F', 'F', NULL, 0, 0),
    ('001', '      9705', '001', '097001', 0, 97001, '001', '   401', 'L-ABATIMENTO', 'T', 'F', 150, 0, 0);
-- L-ANTIGO holds 3 of the 10 in branch 001, sub-stock 0, and has a row in branch 002.
INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV) VALUES ('001', '001', '      9701', 0, LOCALTIMESTAMP(0), 3);
INSERT INTO ZV_SLT (CODFIL, CODMUL, FILLOT, SEQLOT) VALUES ('002', 0, '001', '      9701'), ('002', 0, '002', '      9702'),
    ('001', 0, '001', '      9704');
)SQL";

void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

QString Linhas(const QString& sql)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(sql);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList l;
        for (int c = 0; c < q.FieldCount(); ++c)
            l << q.Fields(c).AsString().trimmed();
        r << l.join('/');
    }
    return r.join(QStringLiteral(" | "));
}

// What a person does in the modal lots window. A window the steps leave open fails the test
// and is hidden, so the modal call returns instead of waiting for nobody.
void RoteiroModal(std::function<void(TfrmLotes&)> passos)
{
    TfrmLotes::AoExibirModal = [passos = std::move(passos)](TfrmLotes& j) {
        QPointer<TfrmLotes> janela(&j);
        passos(j);
        if (janela && janela->isVisible()) {
            ADD_FAILURE() << "the lots window was left open";
            janela->hide();
        }
    };
}

QColor Fundo(QWidget* w) { return w->palette().color(QPalette::Base); }
QColor Cor(QPalette::ColorRole papel) { return QApplication::palette().color(papel); }

// The lot's balance rows as the grid holds them: branch/sub-stock/balance/without lot.
QString Saldos(TdmLote* dm)
{
    TZQuery* s = dm->qr_SaldoLote;
    QStringList r;
    for (int l = 0; s->Active() && l < s->RecordCount(); ++l) {
        auto v = [&](const char* campo) { return s->ValorLinha(l, s->IndiceCampo(QString::fromLatin1(campo))); };
        r << QStringLiteral("%1/%2/%3/%4")
                 .arg(v("CODFIL").toString(), v("DESMUL").toString(), QString::number(v("QTDEST").toDouble()),
                      QString::number(v("DIF_QTDEST").toDouble()));
    }
    return r.join(QStringLiteral(" | "));
}

// The stock entries of the suite's items (the demo company has entries of its own).
const QString kDosItens = QStringLiteral(" FROM ZV_LAN WHERE FILMAT = '001' AND CODMAT IN ('097001', '097002', '097003')");
// Those written, in order: branch, type, quantity, value, whether they carry the lot.
const QString kLancamentos =
    QStringLiteral("SELECT CODFIL, TIPLAN, QTDMOV, VLRMOV, CASE WHEN SEQLOT IS NULL THEN 'sem lote' ELSE 'lote ' || TRIM(SEQLOT) END")
    + kDosItens + QStringLiteral(" ORDER BY SEQUEN");
// The balance rows of a lot of branch 001 by the lot's sequence: branch/sub-stock/quantity.
QString SaldosGravados(const QString& seqlot)
{
    return Linhas(QStringLiteral("SELECT CODFIL, CODMUL, QTDEST FROM ZV_SLT WHERE FILLOT = '001' AND TRIM(SEQLOT) = '%1'"
                                 " ORDER BY CODFIL, CODMUL")
                      .arg(seqlot.trimmed()));
}

class JanelaLotes : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", pasta->path().toUtf8());
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kLotes));
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        Permissoes({367});
        // A search that opens unasked is cancelled, as a person would.
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        dm = std::make_unique<TdmLote>(nullptr, Conexao());
    }
    void TearDown() override
    {
        TfrmLotes::AoExibirModal = nullptr;
        if (janela) {
            respostas = {idNo};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        qunsetenv("TMPDIR");
    }
    static void Sql(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().trimmed(); }

    TfrmLotes* Abre()
    {
        janela = new TfrmLotes(nullptr, dm.get());
        janela->resize(900, 600);
        Ativa(janela);
        return janela;
    }
    // The key typed field by field and each field left, as a person does.
    void Chave(const QString& fornecedor, const QString& referencia, const QString& lote)
    {
        DigitaESai(janela->DBCODFOR, fornecedor);
        DigitaESai(janela->cdRefPro, referencia);
        DigitaESai(janela->EditLote, lote);
    }
    // A balance typed in its cell and the cell left.
    void DigitaSaldo(int linha, const QString& texto)
    {
        QWidget* editor = EditaCelula(janela->gdSaldoLote, linha, QStringLiteral("QTDEST"));
        auto* ed = qobject_cast<QLineEdit*>(editor);
        ASSERT_TRUE(ed && janela->gdSaldoLote->indexWidget(Celula(janela->gdSaldoLote, linha, QStringLiteral("QTDEST"))))
            << "no editor on the balance of row " << linha;
        Substitui(ed, texto);
        ConfirmaCelula(janela->gdSaldoLote, editor);
    }
    // A key pressed where the focus is.
    void Aperta(int tecla)
    {
        QWidget* foco = QApplication::focusWidget();
        Tecla(foco ? foco : janela.data(), tecla);
    }
    QString Lote(const char* campo) const { return dm->Lote->FieldByName(QString::fromLatin1(campo)).AsString().trimmed(); }

    QStringList mensagens;
    QList<int> respostas;
    std::unique_ptr<TdmLote> dm;
    QPointer<TfrmLotes> janela;
    std::unique_ptr<QTemporaryDir> pasta;
};

} // namespace

// A new lot of the paint: one zero row per active branch and sub-stock holding the item (the
// inactive branch 003 and sub-stock 3 left out), the data typed, the balance raised in two
// branches; each raise is an exit without lot and an entry of the lot at the branch's unit
// value, the stock stays. Opened again and lowered, the pair goes the other way.
TEST_F(JanelaLotes, NovoLoteEmDuasFiliaisComSaldosErguidosEBaixados)
{
    Abre();
    EXPECT_EQ(janela->EditFilial->currentData().toString(), "001");
    EXPECT_EQ(janela->EditFilialFor->currentData().toString(), "001");
    EXPECT_EQ(QApplication::focusWidget(), janela->EditFilialFor);
    EXPECT_FALSE(janela->btOk->isEnabled());
    EXPECT_FALSE(janela->pcDados->isEnabled());
    EXPECT_EQ(Fundo(janela->EditLote), QColor(Qt::white));

    Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-NOVO"));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(janela->DBCODFOR->text(), "   401");
    EXPECT_FALSE(janela->DBNOMFOR->text().isEmpty());
    EXPECT_EQ(janela->DBDESMAT->text(), "TINTA ACRILICA");
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->EditLote->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), janela->DBDATVAL);
    EXPECT_EQ(Fundo(janela->EditLote), Cor(QPalette::Button));
    EXPECT_EQ(Fundo(janela->DBNUMLOT), Cor(QPalette::ToolTipBase));
    EXPECT_EQ(janela->DBNUMLOT->text(), "L-NOVO");
    EXPECT_EQ(Lote("LOTATI") + Lote("FLGPON") + Lote("SEQUEN"), "TF");
    // L-ANTIGO already holds 3 of the 10 in 001 / Principal.
    EXPECT_EQ(Saldos(dm.get()), "001/Principal/0/7 | 001/Loja/0/4 | 002/Principal/0/6");

    DigitaESai(janela->DBTONALI, QStringLiteral("CLARA"));
    DigitaESai(janela->DBTAMANH, QStringLiteral("G"));
    janela->DBFLGPON->click();
    DigitaESai(janela->dbPERABA, QStringLiteral("12,5"));
    DigitaSaldo(0, QStringLiteral("4"));
    DigitaSaldo(2, QStringLiteral("2"));
    EXPECT_EQ(Saldos(dm.get()), "001/Principal/4/3 | 001/Loja/0/4 | 002/Principal/2/4");
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(janela->Editando());

    const QString seq = Valor("SELECT SEQUEN FROM ZV_LOT WHERE NUMLOT = 'L-NOVO'");
    ASSERT_FALSE(seq.isEmpty());
    EXPECT_EQ(Linhas("SELECT LOT.CODFIL, LOT.FILFOR, LOT.CODFOR, GRA.REFPRO, LOT.TONALI, LOT.TAMANH, LOT.FLGPON, LOT.PERABA,"
                     " LOT.LOTATI FROM ZV_LOT LOT JOIN ZV_GRA GRA USING (FILMAT, CODMAT, CODCOR, CODTAM) WHERE NUMLOT = 'L-NOVO'"),
              "001/001/401/LTJ-A/CLARA/G/T/12.5/T");
    EXPECT_EQ(SaldosGravados(seq), "001/0/4 | 001/1/0 | 002/0/2");
    EXPECT_EQ(Linhas(kLancamentos),
              QStringLiteral("001/4/-4/-10/sem lote | 001/1/4/10/lote %1 | 002/4/-2/-6/sem lote | 002/1/2/6/lote %1").arg(seq));
    EXPECT_EQ(Linhas("SELECT DISTINCT DOCUME, SITMOV, TIPMOV, EXPORT, FILUSU, TRIM(CODUSU), COALESCE(FILLOT, '-')" + kDosItens
                     + " AND SEQLOT IS NOT NULL"),
              "Ajuste/N/A/T/001/1/001");
    const QString estoque = QStringLiteral("SELECT CODFIL, CODMUL, QTDEST FROM ZV_SAL"
                                           " WHERE CODMAT = '097001' AND CODFIL IN ('001', '002') ORDER BY 1, 2");
    EXPECT_EQ(Linhas(estoque), "001/0/10 | 001/1/4 | 001/3/5 | 002/0/6");

    // Opened again: its stored rows; lowered from 4 to 1 in 001.
    DigitaESai(janela->EditLote, QStringLiteral("L-NOVO"));
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Saldos(dm.get()), "001/Principal/4/3 | 001/Loja/0/4 | 002/Principal/2/4");
    EXPECT_GE(dm->qr_Log->RecordCount(), 1);
    DigitaSaldo(0, QStringLiteral("1"));
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(SaldosGravados(seq), "001/0/1 | 001/1/0 | 002/0/2");
    EXPECT_TRUE(Linhas(kLancamentos).endsWith(QStringLiteral("001/1/3/7.5/sem lote | 001/4/-3/-7.5/lote %1").arg(seq)))
        << Linhas(kLancamentos).toStdString();
    EXPECT_EQ(Linhas(estoque), "001/0/10 | 001/1/4 | 001/3/5 | 002/0/6");
}

// A key that opens nothing stops with its message and stays in key entry.
TEST_F(JanelaLotes, ChaveRecusada)
{
    const struct {
        const char* nome;
        const char* fornecedor;
        const char* referencia;
        const char* lote;
        QString mensagem;
    } casos[] = {
        {"sem número", "401", "LTJ-A", "", "Aviso: Dados incompletos."},
        {"fornecedor que não há", "999", "LTJ-A", "L-1", "Aviso: Dados incompletos."},
        {"referência que não há", "401", "LTJ-NAO", "L-1", QString::fromUtf8("Aviso: Referência de Grade inexistente.")},
        {"produto sem lote", "401", "LTJ-SEM", "L-1",
         QString::fromUtf8("Aviso: Produto informado não está configurado para usar lote.\r\nPara configurar acesse:\r\n"
                           "Principal >>> Produtos >>> Cadastro >>> Guia Produto >> Aba Complementos >> Campo \"Usa lote?\".")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre();
        mensagens.clear();
        Chave(QString::fromLatin1(c.fornecedor), QString::fromLatin1(c.referencia), QString::fromLatin1(c.lote));
        EXPECT_TRUE(mensagens.contains(c.mensagem)) << mensagens.join('\n').toStdString();
        EXPECT_FALSE(janela->Editando());
        EXPECT_TRUE(janela->EditLote->isEnabled());
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LOT WHERE NUMLOT = 'L-1'"), "0");
}

// The lot of the key kept only by branch 002: asked, No stays, Yes opens it in 002 with its
// one stored balance row.
TEST_F(JanelaLotes, LoteDeOutraFilialAbertoDepoisDaPergunta)
{
    Abre();
    const QString pergunta = QString::fromUtf8("Aviso: Lote já cadastrado em outra filial. Deseja abri-lo?");
    respostas = {idNo};
    Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-OUTRA"));
    EXPECT_EQ(mensagens, QStringList{pergunta});
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(QApplication::focusWidget(), janela->EditLote);
    mensagens.clear();
    respostas = {idYes};
    DigitaESai(janela->EditLote, QStringLiteral("L-OUTRA"));
    EXPECT_EQ(mensagens, QStringList{pergunta});
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->EditFilial->currentData().toString(), "002");
    EXPECT_EQ(Lote("CODFIL") + "/" + Lote("SEQUEN"), "002/9702");
    EXPECT_EQ(Saldos(dm.get()), "002/Principal/0/6");
}

// A lot typed on the box goes to the unit that keeps the stock: a new one with a notice, an
// existing one after a question (No leaves the key as it was).
TEST_F(JanelaLotes, RegraDaEmbalagem)
{
    Abre();
    Chave(QStringLiteral("401"), QStringLiteral("LTJ-CX"), QStringLiteral("L-CAIXA"));
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(
                             "Aviso: Não é permitido inserir lotes em itens de grade configurados como embalagem.\r\n"
                             "Será utilizada a referência de grade que controla o saldo de estoque.\r\nRef: LTJ-UN")});
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->cdRefPro->text(), "LTJ-UN");
    EXPECT_EQ(Lote("CODTAM") + "/" + Lote("NUMLOT"), "97101/L-CAIXA");
    EXPECT_EQ(Saldos(dm.get()), "001/Principal/0/30 | 002/Principal/0/0");
    respostas = {idYes};
    Aperta(Qt::Key_Escape);
    EXPECT_FALSE(janela->Editando());

    const QString pergunta = QString::fromUtf8(
        "Aviso: Não é permitido inserir lotes em itens de grade configurados como embalagem.\r\n"
        "Deseja carregar o lote da referência de grade que controla o saldo de estoque?");
    const struct {
        int resposta;
        bool aberto;
        const char* referencia;
    } casos[] = {{idNo, false, "LTJ-CX"}, {idYes, true, "LTJ-UN"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        mensagens.clear();
        respostas = {c.resposta};
        DigitaESai(janela->cdRefPro, QStringLiteral("LTJ-CX"));
        DigitaESai(janela->EditLote, QStringLiteral("L-UN"));
        EXPECT_EQ(mensagens, QStringList{pergunta});
        EXPECT_EQ(janela->Editando(), c.aberto);
        EXPECT_EQ(janela->cdRefPro->text(), c.referencia);
    }
    EXPECT_EQ(Lote("SEQUEN"), "9703");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LOT WHERE NUMLOT = 'L-CAIXA'"), "0");
}

// Balances at the save: below zero is refused; above the stock without lot needs permission
// 396 and a Yes. Nothing is written until the save goes through.
TEST_F(JanelaLotes, SaldoNegativoRecusadoEAcimaDoSemLoteCom396)
{
    const QString negativo =
        QString::fromUtf8("Aviso: Saldo do lote (-1,00) no subestoque \"Principal\" da filial \"001\" não pode ser negativo.");
    const QString acima =
        QString::fromUtf8("Saldo do lote (11,00) no subestoque \"Principal\" da filial \"001\" ultrapassou a quantidade sem lote "
                          "definido.\r\n\r\n");
    const struct {
        const char* nome;
        const char* saldo;
        std::initializer_list<int> permissoes;
        int resposta;
        QStringList mensagens;
        const char* gravado;
    } casos[] = {
        {"negativo", "-1", {367, 396}, idYes, {negativo}, "3"},
        {"acima sem 396", "11", {367}, idYes,
         {"Aviso: " + acima + QString::fromUtf8("Para informar saldo do lote maior que saldo do produto em estoque é necessário "
                                                "ter a permissão 396.")},
         "3"},
        {"acima com 396, Não", "11", {367, 396}, idNo, {"Saldo do Lote: " + acima + QString::fromUtf8("Confirma alteração?")}, "3"},
        {"acima com 396, Sim", "11", {367, 396}, idYes, {"Saldo do Lote: " + acima + QString::fromUtf8("Confirma alteração?")},
         "11"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Permissoes(c.permissoes);
        Abre();
        Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-ANTIGO"));
        ASSERT_TRUE(janela->Editando());
        ASSERT_EQ(Saldos(dm.get()), "001/Principal/3/7 | 002/Principal/0/6");
        DigitaSaldo(0, QString::fromLatin1(c.saldo));
        mensagens.clear();
        respostas = {c.resposta};
        Aperta(Qt::Key_F12);
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(Valor("SELECT QTDEST FROM ZV_SLT WHERE CODFIL = '001' AND SEQLOT = '      9701'"),
                  c.gravado);
        respostas = {idNo};
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(Valor("SELECT COUNT(*)" + kDosItens), "2");
}

// The discount percentage: empty or 0 to 100 with two decimals at most, checked on leaving
// the field (the focus stays) and again at the save for a value stored out of range.
TEST_F(JanelaLotes, PercentualDeAbatimento)
{
    const QString naSaida = QString::fromUtf8(
        "Aviso: O \"Percentual de Abatimento\" deve ter um valor entre 0 e 100 com até duas casas decimais.");
    const struct {
        const char* texto;
        bool aceito;
    } casos[] = {{"", true}, {"100", true}, {"0,25", true}, {"100,5", false}, {"0,125", false}};
    Abre();
    Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-ANTIGO"));
    ASSERT_TRUE(janela->Editando());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        mensagens.clear();
        DigitaESai(janela->dbPERABA, QString::fromLatin1(c.texto));
        EXPECT_EQ(mensagens, c.aceito ? QStringList() : QStringList{naSaida});
        EXPECT_EQ(QApplication::focusWidget() == janela->dbPERABA, !c.aceito);
    }
    // F12 in the refused field: its exit refuses again and nothing is saved.
    mensagens.clear();
    Aperta(Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{naSaida});
    EXPECT_TRUE(janela->Editando());
    DigitaESai(janela->dbPERABA, QStringLiteral("0,25"));
    Aperta(Qt::Key_F12);
    EXPECT_EQ(Valor("SELECT PERABA FROM ZV_LOT WHERE SEQUEN = '      9701'"), "0.25");

    // Stored at 150: the save refuses it in its list.
    mensagens.clear();
    DigitaESai(janela->EditLote, QStringLiteral("L-ABATIMENTO"));
    ASSERT_TRUE(janela->Editando());
    DigitaESai(janela->DBTONALI, QStringLiteral("ESCURA"));
    Aperta(Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Preencha o campo \"Percentual de Abatimento\" com um valor entre 0 "
                                                       "e 100, com até duas casas decimais.")});
    EXPECT_EQ(QApplication::focusWidget(), janela->dbPERABA);
    EXPECT_EQ(Valor("SELECT COALESCE(TONALI, '-') FROM ZV_LOT WHERE SEQUEN = '      9705'"), "-");
}

// The lot number: required; a change is confirmed (No puts it back) and may not repeat a
// number the supplier uses for the item in any branch.
TEST_F(JanelaLotes, NumeroDoLoteAlterado)
{
    Abre();
    Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-ANTIGO"));
    ASSERT_TRUE(janela->Editando());
    const QString pergunta = QString::fromUtf8("Alteração de lote: Número do lote foi alterado. Deseja realmente alterar essa informação?");
    const struct {
        const char* numero;
        int resposta;
        QStringList mensagens;
        const char* gravado;
    } casos[] = {
        {"", idYes, {QStringLiteral("Aviso: Preencha o campo Número do lote.")}, "L-ANTIGO"},
        {"L-OUTRA", idYes, {pergunta, QString::fromUtf8("Aviso: Número de lote já cadastrado.")}, "L-ANTIGO"},
        {"L-RENOMEADO", idNo, {pergunta}, "L-ANTIGO"},
        {"L-RENOMEADO", idYes, {pergunta}, "L-RENOMEADO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        if (!janela->Editando())
            DigitaESai(janela->EditLote, QStringLiteral("L-ANTIGO"));
        ASSERT_TRUE(janela->Editando());
        DigitaESai(janela->DBNUMLOT, QString::fromLatin1(c.numero));
        mensagens.clear();
        respostas = {c.resposta};
        Aperta(Qt::Key_F12);
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(Valor("SELECT NUMLOT FROM ZV_LOT WHERE SEQUEN = '      9701'"), c.gravado);
        if (janela->Editando() && *c.numero == 0) {
            EXPECT_EQ(QApplication::focusWidget(), janela->DBNUMLOT);
        }
    }
    EXPECT_EQ(janela->EditLote->text(), "L-RENOMEADO");
}

// F6 once switches the active flag wherever the focus is; saved, an inactive lot's balance
// can no longer be typed.
TEST_F(JanelaLotes, DesativaEAtivaComF6)
{
    Abre();
    Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-ANTIGO"));
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->BtDesativa->text(), "D&esativa");
    janela->DBTONALI->setFocus();
    Aperta(Qt::Key_F6);
    EXPECT_EQ(janela->BtDesativa->text(), "&Ativa");
    EXPECT_EQ(janela->BtDesativa->toolTip(), "Ativa o lote. Via teclado use F6.");
    Aperta(Qt::Key_F12);
    EXPECT_EQ(Valor("SELECT LOTATI FROM ZV_LOT WHERE SEQUEN = '      9701'"), "F");

    DigitaESai(janela->EditLote, QStringLiteral("L-ANTIGO"));
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->BtDesativa->text(), "&Ativa");
    EXPECT_TRUE(dm->qr_SaldoLote->FieldByName("QTDEST").ReadOnly);
    EditaCelula(janela->gdSaldoLote, 0, QStringLiteral("QTDEST"));
    EXPECT_EQ(janela->gdSaldoLote->indexWidget(Celula(janela->gdSaldoLote, 0, QStringLiteral("QTDEST"))), nullptr);
    Aperta(Qt::Key_F6);
    EXPECT_EQ(janela->BtDesativa->text(), "D&esativa");
    EXPECT_EQ(janela->BtDesativa->toolTip(), "Cancela o lote. Via teclado use F6.");
    Aperta(Qt::Key_F12);
    EXPECT_EQ(Valor("SELECT LOTATI FROM ZV_LOT WHERE SEQUEN = '      9701'"), "T");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
}

// "&Busca" lets the search bring inactive lots only while it runs; the chosen lot opens.
TEST_F(JanelaLotes, BuscaComLotesInativos)
{
    bool permitia = false;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        auto* l = qobject_cast<TfrmAchaLot*>(&d);
        if (!l)
            return;
        permitia = l->ck_LotesInativos->isEnabled();
        d.Marca(QStringLiteral("ck_LotesInativos"));
        d.Marca(QStringLiteral("ckLote"));
        d.Digita(QStringLiteral("edNumLot"), QStringLiteral("L-INATIVO"));
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
    });
    Abre();
    Aperta(Qt::Key_F4);
    EXPECT_TRUE(permitia);
    EXPECT_FALSE(CriaFrmAchaLot()->PermiteLotesInativos);
    ASSERT_TRUE(janela->Editando()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(janela->DBCODFOR->text() + "/" + janela->cdRefPro->text() + "/" + janela->EditLote->text(), "   401/LTJ-A/L-INATIVO");
    EXPECT_EQ(Lote("SEQUEN"), "9704");
    EXPECT_EQ(janela->BtDesativa->text(), "&Ativa");
    EXPECT_EQ(Saldos(dm.get()), "001/Principal/0/7");
}

// Launch type 4 missing, then type 1 signed "-": the save says why, leaves nothing and keeps
// the edits; the types set right, the same save goes through once.
TEST_F(JanelaLotes, GravacaoSemTipoDeLancamentoNaoDeixaNada)
{
    Abre();
    Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-FALHA"));
    ASSERT_TRUE(janela->Editando());
    DigitaSaldo(1, QStringLiteral("2"));
    const QString contagem = QStringLiteral("SELECT (SELECT COUNT(*) FROM ZV_LOT) || '/' || (SELECT COUNT(*) FROM ZV_SLT) || '/' ||"
                                            " (SELECT COUNT(*) FROM ZV_LAN)");
    const QString antes = Valor(contagem);
    const struct {
        const char* quebra;
        QString mensagem;
    } casos[] = {
        {"DELETE FROM TD_LAN WHERE CODTAB = 4",
         QString::fromUtf8("Erro: Erro ao gravar lote:\r\nTipo de Lançamento para saída não definido [TD_LAN.CODTAB = 4 não "
                           "encontrado].")},
        {"UPDATE TD_LAN SET SINLAN = '-' WHERE CODTAB = 1",
         QString::fromUtf8("Erro: Erro ao gravar lote:\r\nTipo de Lançamento para entrada \"Crédito\" não está cadastrado com "
                           "sinal \"+\".")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quebra);
        Sql(QString::fromLatin1(c.quebra));
        mensagens.clear();
        Aperta(Qt::Key_F12);
        EXPECT_EQ(mensagens, QStringList{c.mensagem});
        EXPECT_TRUE(janela->Editando());
        EXPECT_EQ(Valor(contagem), antes);
        EXPECT_EQ(Saldos(dm.get()), "001/Principal/0/7 | 001/Loja/2/2 | 002/Principal/0/6");
        Sql("DELETE FROM TD_LAN WHERE CODTAB IN (1, 4); INSERT INTO TD_LAN SELECT * FROM public.td_lan_lotes");
    }
    mensagens.clear();
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LOT WHERE NUMLOT = 'L-FALHA'"), "1");
    const QString seq = Valor("SELECT SEQUEN FROM ZV_LOT WHERE NUMLOT = 'L-FALHA'");
    EXPECT_EQ(SaldosGravados(seq), "001/0/0 | 001/1/2 | 002/0/0");
    EXPECT_EQ(Linhas(kLancamentos), QStringLiteral("001/4/-2/-5/sem lote | 001/1/2/5/lote %1").arg(seq));
}

// Undo and close with changes: the questions, and what each answer keeps.
TEST_F(JanelaLotes, DesfazEFechaComAlteracoes)
{
    const QString abandona = QString::fromUtf8("Abandono de alteração: Foram alterados dados do lote. Deseja abandonar as alterações?");
    const QString grava =
        QString::fromUtf8("Aviso: Foram alterados dados do lote. Deseja gravar as alterações antes de sair da tela?");
    Abre();
    Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-ANTIGO"));
    DigitaESai(janela->DBTONALI, QStringLiteral("MEDIA"));
    respostas = {idNo};
    Aperta(Qt::Key_Escape);
    EXPECT_EQ(mensagens, QStringList{abandona});
    EXPECT_TRUE(janela->Editando());
    mensagens.clear();
    respostas = {idCancel};
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(mensagens, QStringList{grava});
    mensagens.clear();
    respostas = {idYes};
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(mensagens, QStringList{grava});
    EXPECT_EQ(Valor("SELECT TONALI FROM ZV_LOT WHERE SEQUEN = '      9701'"), "MEDIA");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());

    // In key entry Esc closes the window.
    Abre();
    mensagens.clear();
    Aperta(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_TRUE(mensagens.isEmpty());
}

// A purchase registers a lot while the window of the menu edits a new one: the call works on
// its own data, so the menu's window keeps its unsaved lot and its datasets and saves it after.
TEST_F(JanelaLotes, ChamadaDaCompraNaoMexeNaJanelaDoMenu)
{
    // As the menu opens it: on the start-up module.
    janela = new TfrmLotes(nullptr);
    janela->resize(900, 600);
    Ativa(janela);
    ASSERT_EQ(janela->Dm(), dmLote);
    Chave(QStringLiteral("401"), QStringLiteral("LTJ-A"), QStringLiteral("L-MENU"));
    ASSERT_TRUE(janela->Editando());
    DigitaESai(janela->DBTONALI, QStringLiteral("DO MENU"));
    DigitaSaldo(0, QStringLiteral("1"));

    bool dadosProprios = false;
    RoteiroModal([&](TfrmLotes& j) {
        dadosProprios = j.Dm() != dmLote;
        DigitaESai(j.DBTONALI, QStringLiteral("DA COMPRA"));
        Tecla(QApplication::focusWidget(), Qt::Key_F12);
    });
    QWidget compra;
    compra.setObjectName(QStringLiteral("frmRegCompras"));
    CadastraLote(&compra, QStringLiteral("001"), 97001, 0, QStringLiteral("097001"), QStringLiteral("001"),
                 QStringLiteral("L-COMPRA"), QStringLiteral("001"), QStringLiteral("   401"));
    EXPECT_TRUE(dadosProprios);
    EXPECT_EQ(Valor("SELECT TONALI FROM ZV_LOT WHERE NUMLOT = 'L-COMPRA'"), "DA COMPRA");

    Ativa(janela);
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->DBNUMLOT->text(), "L-MENU");
    mensagens.clear();
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(janela->Editando());
    const QString seq = Valor("SELECT SEQUEN FROM ZV_LOT WHERE NUMLOT = 'L-MENU' AND TONALI = 'DO MENU'");
    ASSERT_FALSE(seq.isEmpty());
    EXPECT_EQ(SaldosGravados(seq), "001/0/1 | 001/1/0 | 002/0/0");
}

// From a purchase the lot's number is locked once the lot opens, also when opening it at once
// stopped (the lot of another branch, not opened at first) and the user opened it by hand.
TEST_F(JanelaLotes, NumeroTravadoNaCompraTambemAbertoAMao)
{
    QStringList estado;
    RoteiroModal([&](TfrmLotes& j) {
        estado << QString::number(j.Editando());
        DigitaESai(j.EditLote, QStringLiteral("L-OUTRA"));
        estado << QStringLiteral("%1 %2 %3").arg(j.Editando()).arg(j.DBNUMLOT->isEnabled())
                      .arg(Fundo(j.DBNUMLOT) == Cor(QPalette::Button));
        Tecla(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QWidget compra;
    compra.setObjectName(QStringLiteral("frmRegCompras"));
    respostas = {idNo, idYes};
    CadastraLote(&compra, QStringLiteral("001"), 97001, 0, QStringLiteral("097001"), QStringLiteral("001"),
                 QStringLiteral("L-OUTRA"), QStringLiteral("001"), QStringLiteral("   401"));
    const QString pergunta = QString::fromUtf8("Aviso: Lote já cadastrado em outra filial. Deseja abri-lo?");
    EXPECT_EQ(mensagens, (QStringList{pergunta, pergunta}));
    EXPECT_EQ(estado, (QStringList{"0", "1 0 1"}));
}

// ---------------------------------------------------------------------------------------
// Called by the stock entries

namespace {

class LotesDoLancamento : public JanelaLotes {
protected:
    void SetUp() override
    {
        JanelaLotes::SetUp();
        Permissoes({170, 181, 367, 412});
        const QDate hoje = QDate::currentDate();
        DataInicialPeriodo = QDateTime(hoje.addDays(-30), QTime(0, 0));
        DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
        Sql("UPDATE ZV_USU SET MINDAT = 0, MAXDAT = 0 WHERE APEUSU = 'GERENTE'; UPDATE ZV_IED SET INCLUI = 'T' WHERE TABELA = 'MOV'");
        dmLcto = std::make_unique<TdmLcto>(nullptr, Conexao());
        lancamento = new TFrmLcto(nullptr, dmLcto.get());
        Ativa(lancamento);
    }
    void TearDown() override
    {
        TfrmLotes::AoExibirModal = nullptr;
        if (lancamento) {
            respostas = {idNo};
            lancamento->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete lancamento.data();
        dmLcto.reset();
        JanelaLotes::TearDown();
    }
    // A cell of the entry's current row typed through its editor (a list item chosen) and left.
    void Digita(const char* campo, const QString& texto)
    {
        TZGrade* g = lancamento->Grade;
        const QString nome = QString::fromLatin1(campo);
        QApplication::processEvents();
        QWidget* editor = EditaCelula(g, dmLcto->Lancamento->RecNo() - 1, nome);
        ASSERT_TRUE(editor) << campo;
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            const TZEditorColuna* e = g->EditorColuna(nome);
            ASSERT_TRUE(e) << campo;
            int k = -1;
            for (int n = 0; n < lista->count() && k < 0; ++n) {
                const QString valor = e->tipo == TZEditorColuna::ecLookup ? lista->itemData(n).toString()
                                      : e->valores.isEmpty()              ? e->itens.value(n)
                                                                          : e->valores.value(n);
                if (valor.trimmed() == texto.trimmed())
                    k = n;
            }
            ASSERT_GE(k, 0) << campo << " offers no " << texto.toStdString();
            Escolhe(lista, k);
        } else {
            auto* linha = qobject_cast<QLineEdit*>(editor);
            if (!linha)
                linha = editor->findChild<QLineEdit*>();
            ASSERT_TRUE(linha) << campo;
            Substitui(linha, texto);
        }
        ConfirmaCelula(g, editor);
    }
    QString Campo(const char* campo) const
    {
        return dmLcto->Lancamento->FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
    }
    // An entry of the paint with reason 1 and the lot number typed; the entry's question
    // "Deseja Cadastrar este lote?" answered Yes, then the answers given.
    void LoteNaEntrada(const QString& numero, QList<int> depois = {})
    {
        lancamento->btInsereRefVen->click();
        Digita("CODFIL", QStringLiteral("001"));
        Digita("TIPLAN", QStringLiteral("1"));
        Digita("REFERENCIA", QStringLiteral("LTJ-A"));
        Digita("QTDDIG", QStringLiteral("1"));
        respostas = QList<int>{idYes} + depois;
        Digita("NUMLOT", numero);
    }
    std::unique_ptr<TdmLcto> dmLcto;
    QPointer<TFrmLcto> lancamento;
};

} // namespace

// The entry knows no supplier: the supplier search is run again after "Yes" until one is
// chosen; the lot opens with its number locked and a read-only grid, OK saves it (zero rows,
// no entries) and closes, and the entry takes it.
TEST_F(LotesDoLancamento, RegistraOLoteEscolhendoOFornecedor)
{
    int buscas = 0;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        if (!qobject_cast<TfrmAchaPar*>(&d))
            return;
        if (++buscas == 1)
            return;
        d.Digita(QStringLiteral("edNomeInicia"), QStringLiteral("DISTRIBUIDORA"));
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_Return);
    });
    QStringList estado;
    RoteiroModal([&](TfrmLotes& j) {
        estado << QStringLiteral("%1 %2 %3 %4 %5").arg(j.ChamadaLancamento()).arg(j.Editando()).arg(j.DBNUMLOT->isEnabled())
                      .arg(j.gdSaldoLote->ReadOnly).arg(j.parentWidget() == nullptr || j.isWindow());
        estado << j.EditFilialFor->currentData().toString() + j.DBCODFOR->text() + "/" + j.cdRefPro->text() + "/"
                      + j.EditLote->text();
        j.DBTONALI->setFocus();
        Tecla(j.DBTONALI, Qt::Key_F12);
    });
    // The supplier's question answered Yes: the search runs again.
    LoteNaEntrada(QStringLiteral("L-ENTRADA"), {idYes});
    EXPECT_EQ(buscas, 2);
    EXPECT_TRUE(mensagens.contains(
        QString::fromUtf8("Aviso: É necessário selecionar o Fornecedor para continuar. Deseja Continuar?")))
        << mensagens.join('\n').toStdString();
    EXPECT_EQ(estado, (QStringList{"1 1 0 1 1", "001   401/LTJ-A/L-ENTRADA"}));
    const QString seq = Valor("SELECT SEQUEN FROM ZV_LOT WHERE NUMLOT = 'L-ENTRADA'");
    ASSERT_FALSE(seq.isEmpty());
    EXPECT_EQ(Campo("FILLOT") + "/" + Campo("SEQLOT"), "001/" + seq);
    EXPECT_EQ(SaldosGravados(seq), "001/0/0 | 001/1/0 | 002/0/0");
    EXPECT_EQ(Valor("SELECT COUNT(*)" + kDosItens), "0");
}

// Without a supplier the window stays in key entry; Esc closes it and nothing is saved: the
// entry drops the number.
TEST_F(LotesDoLancamento, SemFornecedorNadaSeGrava)
{
    QStringList estado;
    RoteiroModal([&](TfrmLotes& j) {
        estado << QStringLiteral("%1 %2").arg(j.Editando()).arg(j.btDesfaz->isEnabled());
        estado << j.cdRefPro->text() + "/" + j.EditLote->text();
        Tecla(QApplication::focusWidget() ? QApplication::focusWidget() : &j, Qt::Key_Escape);
    });
    LoteNaEntrada(QStringLiteral("L-SEM"));
    EXPECT_EQ(estado, (QStringList{"0 0", "LTJ-A/L-SEM"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LOT WHERE NUMLOT = 'L-SEM'"), "0");
    EXPECT_EQ(Campo("NUMLOT") + Campo("FILLOT") + Campo("SEQLOT"), "");
}

// ---------------------------------------------------------------------------------------
// Called by the purchase register

namespace {

class LotesDaCompra : public TesteRegistroCompra {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture) + QString::fromUtf8(kLotes));
    }

protected:
    void SetUp() override
    {
        respostas[QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?")] = idNo;
        AnotaMensagens();
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        IniciaSessaoCompra({35, 39, 259, 367});
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    void TearDown() override
    {
        TfrmLotes::AoExibirModal = nullptr;
        if (janela) {
            respostas[QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?")] = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineValidacaoCompra(nullptr);
        qunsetenv("TMPDIR");
    }
};

} // namespace

// A lot number typed for a purchase item that has none: the lots window opens on the
// purchase's branch, supplier and item, the lot created at once with its number locked and a
// read-only grid; OK saves it and closes, and the item takes it.
TEST_F(LotesDaCompra, RegistraOLoteDoItem)
{
    QStringList estado;
    RoteiroModal([&](TfrmLotes& j) {
        estado << QStringLiteral("%1 %2 %3 %4").arg(j.ChamadaCompras()).arg(j.Editando()).arg(j.DBNUMLOT->isEnabled())
                      .arg(j.gdSaldoLote->ReadOnly);
        estado << j.EditFilial->currentData().toString() + "/" + j.EditFilialFor->currentData().toString() + j.DBCODFOR->text()
                      + "/" + j.cdRefPro->text() + "/" + j.EditLote->text();
        DigitaESai(j.DBTONALI, QStringLiteral("LOTE DA COMPRA"));
        Tecla(QApplication::focusWidget(), Qt::Key_F12);
    });
    AbreJanela();
    ASSERT_NO_FATAL_FAILURE(DigitaChaves("9681"));
    janela->btIncluiItem->click();
    const int linha = dm->qr_Produto->RecNo() - 1;
    DigitaCelula(janela->gd_Produtos, linha, "REFPRO", QStringLiteral("RC858"));
    DigitaCelula(janela->gd_Produtos, linha, "QTDCOM", QStringLiteral("2"));
    const std::string lancamentos = Valor("SELECT COUNT(*) FROM ZV_LAN");
    mensagens.clear();
    DigitaCelula(janela->gd_Produtos, linha, "NUMLOT", QStringLiteral("L-COMPRA"));
    EXPECT_EQ(estado, (QStringList{"1 1 0 1", "001/001   401/RC858/L-COMPRA"})) << mensagens.join('\n').toStdString();
    const std::string seq = Valor("SELECT TRIM(SEQUEN) FROM ZV_LOT WHERE NUMLOT = 'L-COMPRA' AND TONALI = 'LOTE DA COMPRA'");
    ASSERT_FALSE(seq.empty()) << mensagens.join('\n').toStdString();
    TZQuery* i = dm->qr_Produto;
    EXPECT_EQ((i->FieldByName("FILLOT").AsString() + "/" + i->FieldByName("SEQLOT").AsString().trimmed()).toStdString(),
              "001/" + seq);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LAN"), lancamentos);
}

// ---------------------------------------------------------------------------------------
// The started program

namespace {

using ZVPrograma::Espera;

class LotesNoPrograma : public ZVPrograma::TTesteNoPrograma {
public:
    static void SetUpTestSuite()
    {
        TTesteNoPrograma::SetUpTestSuite();
        ExecutaComoSuperusuario(Banco(), QString::fromUtf8(kFixture) + QString::fromUtf8(kLotes));
    }
};

} // namespace

TEST_F(LotesNoPrograma, AbrePeloMenuDepoisDoLogin)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmLote, nullptr);

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Lotes"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* j = qobject_cast<TfrmLotes*>(principal->LocalizaFormulario(QStringLiteral("frmLotes")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmLote);
    EXPECT_EQ(j->windowTitle(), "Cadastro de Lotes");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The start-up module reads through the session's live connection.
    DigitaESai(j->DBCODFOR, QStringLiteral("401"));
    DigitaESai(j->cdRefPro, QStringLiteral("LTJ-A"));
    DigitaESai(j->EditLote, QStringLiteral("L-ANTIGO"));
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->Editando());
    EXPECT_EQ(dmLote->qr_SaldoLote->RecordCount(), 2);
}
