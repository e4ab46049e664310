// "Produção Própria" driven offscreen as the store's baker uses it, on a cake (PPT-BOLO) made
// of 2 eggs (PPT-A, 30 in stock at 1,50) and an hour of work (PPT-B, a service worth 4,00), a
// bread whose flour is short and one whose flour has no cost, and an own product without
// inputs: two productions posted (ZV_PPR, the stock entries and the balances read back), each
// row test and each input failure leaving nothing written, the launch-type checks (a type of
// another branch closes the window), the rows' defaults, the search with its own-production
// filter, replicate, undo, the O&K choices and the report of a posting to PDF and picture;
// and the window opened from the menu of the started program.
#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDPROPR.h"
#include "ZVFAchaBase.h"
#include "ZVFDUMMY.h"
#include "ZVFLCGRA.h"
#include "ZVFPRINC.h"
#include "ZVFPROPR.h"
#include "ZVRModelo.h"
#include "ZVRPROPR.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteMenus.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace ZVControles;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_encoding = 'UTF8';
INSERT INTO TD_LAN (CODTAB, DESLAN, SINLAN, LANATI, LANVLR, LANEDI, MOVLEG) VALUES
    (9801, 'Entrada PPT', '+', 'T', 'R', 'F', 'T'),
    (9802, 'Saída PPT', '-', 'T', 'R', 'F', 'T');
UPDATE ZV_CFG SET TIPLAN_PPR = 9801, TIPLAN_INS = 9802;
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD) VALUES
    ('001', '097921', 'BOLO PPT', 'PPT-BOLO', 'BOLO PPT', 'CHOCOLATE', '0', 'P', 1, 1, 'UN'),
    ('001', '097922', 'OVO PPT', 'PPT-A', 'OVO PPT', 'BRANCO', '0', 'T', 1, 1, 'DZ'),
    ('001', '097923', 'HORA PPT', 'PPT-B', 'HORA PPT', 'CONFEITEIRO', '1', 'T', 1, 1, 'HR'),
    ('001', '097924', 'PAO PPT', 'PPT-PAO', 'PAO PPT', 'FRANCES', '0', 'P', 1, 1, 'UN'),
    ('001', '097925', 'FARINHA PPT', 'PPT-C', 'FARINHA PPT', 'TIPO 1', '0', 'T', 1, 1, 'KG'),
    ('001', '097926', 'BROA PPT', 'PPT-BROA', 'BROA PPT', 'MILHO', '0', 'P', 1, 1, 'UN'),
    ('001', '097927', 'FUBA PPT', 'PPT-D', 'FUBA PPT', 'GROSSO', '0', 'T', 1, 1, 'KG'),
    ('001', '097928', 'SUCO PPT', 'PPT-SEM', 'SUCO PPT', 'LARANJA', '0', 'P', 1, 1, 'UN');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, CUSREP) VALUES
    ('001', '097921', 0, 0, 'PPT-BOLO', '001', 1, 'UNICA', 'UNICO', 9),
    ('001', '097922', 0, 0, 'PPT-A', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '097923', 0, 0, 'PPT-B', '001', 1, 'UNICA', 'UNICO', 4),
    ('001', '097924', 0, 0, 'PPT-PAO', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '097925', 0, 0, 'PPT-C', '001', 1, 'UNICA', 'UNICO', 2),
    ('001', '097926', 0, 0, 'PPT-BROA', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '097927', 0, 0, 'PPT-D', '001', 1, 'UNICA', 'UNICO', 0),
    ('001', '097928', 0, 0, 'PPT-SEM', '001', 1, 'UNICA', 'UNICO', 1);
-- What the grade search lists is priced in the configured table.
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV)
SELECT '001', CODMAT, 0, 0, '001', 1, 10 FROM ZV_PRO WHERE CODMAT BETWEEN '097921' AND '097928';
INSERT INTO ZV_ITP (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, QTDINS, FILINS, CODINS, CORINS, TAMINS) VALUES
    ('001', '001', '097921', 0, 0, 2, '001', '097922', 0, 0),
    ('001', '001', '097921', 0, 0, 1, '001', '097923', 0, 0),
    ('001', '001', '097924', 0, 0, 0.5, '001', '097925', 0, 0),
    ('001', '001', '097926', 0, 0, 1, '001', '097927', 0, 0);
)SQL";

// Stock as each test starts: eggs 30 at 1,50, flour 5 and corn meal 10 without a cost, all in
// 001 / Principal; nothing posted.
const char* kEstoqueInicial = R"SQL(
DELETE FROM ZV_LAN WHERE FILPPR IS NOT NULL;
DELETE FROM ZV_PPR;
DELETE FROM ZV_PXC WHERE NOMTAB = 'ZV_PPR';
UPDATE ZV_SAL SET QTDEST = 0, REPCMP = NULL WHERE CODMAT BETWEEN '097921' AND '097928';
UPDATE ZV_SAL SET QTDEST = 30, REPCMP = 1.5 WHERE CODMAT = '097922' AND CODFIL = '001' AND CODMUL = 0;
UPDATE ZV_SAL SET QTDEST = 5 WHERE CODMAT IN ('097925', '097927') AND CODFIL = '001' AND CODMUL = 0;
UPDATE ZV_SAL SET QTDEST = 10 WHERE CODMAT = '097927' AND CODFIL = '001' AND CODMUL = 0;
UPDATE TD_LAN SET LANATI = 'T', MOVLEG = 'T', FILLAN = NULL WHERE CODTAB IN (9801, 9802);
UPDATE ZV_CFG SET TIPLAN_PPR = 9801, TIPLAN_INS = 9802;
)SQL";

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

// What a posting leaves: productions, stock entries of productions, and the stock of the
// items of the fixture that moved.
const QString kProducoes = QStringLiteral("SELECT CODFIL, SEQUEN, CODMAT, QTDPRD, TO_CHAR(DATINI, 'DD/MM'), TO_CHAR(DATFIM, 'DD/MM')"
                                          " FROM ZV_PPR ORDER BY CAST(SEQUEN AS INTEGER)");
const QString kLancamentos = QStringLiteral("SELECT CODMAT, QTDMOV, VLRMOV, TIPLAN, CODMUL, DOCUME, FILPPR, SEQPPR FROM ZV_LAN"
                                            " WHERE FILPPR IS NOT NULL ORDER BY SEQUEN");
const QString kEstoque = QStringLiteral("SELECT CODMAT, CODMUL, QTDEST FROM ZV_SAL WHERE CODFIL = '001' AND QTDEST <> 0"
                                        " AND CODMAT BETWEEN '097921' AND '097928' ORDER BY CODMAT, CODMUL");

class ProducaoPropria : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        Sql(QString::fromUtf8(kEstoqueInicial));
        pasta = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", pasta->path().toUtf8());
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("PADEIRO");
        // A search that opens unasked is cancelled, as a person would.
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        dm = std::make_unique<TdmProducaoPropria>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            respostas = {idYes};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        delete frmAchaGra;
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        qunsetenv("TMPDIR");
    }
    static void Sql(const QString& sql) { Conexao()->ExecSQL(sql); }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().trimmed(); }

    TfrmProducaoPropria* Abre()
    {
        janela = new TfrmProducaoPropria(nullptr, dm.get());
        janela->resize(1000, 500);
        Ativa(janela);
        return janela;
    }
    TZQuery* Q() const { return dm->qr_Ppr; }
    TZGrade* G() const { return janela->gd_Ppr; }
    QVariant Celula(int linha, const char* campo) const { return Q()->ValorLinha(linha, Q()->IndiceCampo(campo)); }
    // A column of every row, in grid order.
    QString Coluna(const char* campo) const
    {
        QStringList r;
        for (int l = 0; l < Q()->RecordCount(); ++l) {
            const QVariant v = Celula(l, campo);
            r << (v.isNull() ? QStringLiteral("-")
                  : v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate
                      ? v.toDate().toString(QStringLiteral("dd/MM"))
                      : v.toString().trimmed());
        }
        return r.join(' ');
    }
    // The cell's editor opened, the text typed over it and the cell left.
    void DigitaCelula(int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = EditaCelula(G(), linha, campo);
        auto* ed = qobject_cast<QLineEdit*>(editor);
        if (!ed && editor)
            ed = editor->findChild<QLineEdit*>(QStringLiteral("texto"));
        ASSERT_TRUE(ed) << campo;
        Substitui(ed, texto);
        ConfirmaCelula(G(), editor);
    }
    // A new row (Inclui) with a reference and a quantity typed.
    void Linha(const QString& referencia, const QString& quantidade)
    {
        janela->bt_IncluiItem->click();
        const int linha = Q()->RecNo() - 1;
        DigitaCelula(linha, "REFPRO", referencia);
        DigitaCelula(linha, "QTDPRD", quantidade);
        Q()->CheckBrowseMode();
    }
    static QString Hoje(int dias = 0) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")); }
    QString Mensagens() const { return mensagens.join(QStringLiteral(" | ")); }
    // Nothing of the posting is in the database, and the counter gave nothing away.
    void NadaGravado()
    {
        EXPECT_EQ(Linhas(kProducoes), "");
        EXPECT_EQ(Linhas(kLancamentos), "");
        EXPECT_EQ(Linhas(kEstoque), "097922/0/30 | 097925/0/5 | 097927/0/10");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PXC WHERE NOMTAB = 'ZV_PPR'"), "0");
    }

    QStringList mensagens;
    QList<int> respostas;
    std::unique_ptr<TdmProducaoPropria> dm;
    QPointer<TfrmProducaoPropria> janela;
    std::unique_ptr<QTemporaryDir> pasta;
};

} // namespace

// Ten cakes and three more in two rows, the products entering "Loja": each row is a production
// of its own number; each egg leaves at 1,50 (twice the quantity), the hour of work counts in
// the cake's value (4,00 each) but never moves; the cake enters at the inputs' total. The list
// empties, O&K saved (picture 93), and the chosen sub-stocks are remembered for the user.
TEST_F(ProducaoPropria, DuasProducoesGravadas)
{
    Abre();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_FALSE(janela->bt_Ok->isEnabled());
    EXPECT_EQ(janela->ImagemOk(), 50);
    EXPECT_EQ(janela->cb_EstOri->currentData().toString(), "0");
    Escolhe(janela->cb_EstDes, janela->cb_EstDes->findData("1"));
    Linha("PPT-BOLO", "10");
    Linha("PPT-BOLO", "3");
    EXPECT_EQ(Coluna("REFPRO"), "PPT-BOLO PPT-BOLO");
    EXPECT_EQ(Coluna("DESMAT") + "/" + Coluna("ESPMAT") + "/" + Coluna("NOMDIV"), "BOLO PPT BOLO PPT/CHOCOLATE CHOCOLATE/UNICA UNICA");
    janela->bt_Ok->click();
    EXPECT_EQ(Mensagens(), QString::fromUtf8("Aviso: Produção realizada com sucesso!"));
    EXPECT_EQ(janela->ModoConfirmacao(), 1);
    EXPECT_EQ(janela->ImagemOk(), 93);

    const QString dia = QDate::currentDate().toString(QStringLiteral("dd/MM"));
    EXPECT_EQ(Linhas(kProducoes), QStringLiteral("001/1/097921/10/%1/%1 | 001/2/097921/3/%1/%1").arg(dia));
    EXPECT_EQ(Linhas(kLancamentos), "097922/-20/-30/9802/0/001/1/001/1 | 097921/10/70/9801/1/001/1/001/1 | "
                                    "097922/-6/-9/9802/0/001/2/001/2 | 097921/3/21/9801/1/001/2/001/2");
    EXPECT_EQ(Linhas("SELECT DISTINCT FILUSU, TRIM(CODUSU), TIPMOV, SITMOV, COALESCE(OBSERV, '-'),"
                     " CASE WHEN DATMOV = ATU_EM THEN 'mesma hora' END FROM ZV_LAN WHERE FILPPR IS NOT NULL"),
              "001/1/A/N/-/mesma hora");
    EXPECT_EQ(Linhas(kEstoque), "097921/1/13 | 097922/0/4 | 097925/0/5 | 097927/0/10");
    // The list is empty again, the buttons off.
    EXPECT_EQ(Q()->RecordCount(), 0);
    EXPECT_FALSE(janela->bt_Ok->isEnabled() || janela->bt_Desfaz->isEnabled());

    janela->close();
    const TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadString("PADEIRO_ZVFPROPR", "EstOri", "?") + ini.ReadString("PADEIRO_ZVFPROPR", "EstDes", "?"), "01");
    // Opened again: the remembered sub-stocks.
    Abre();
    EXPECT_EQ(janela->cb_EstDes->currentData().toString(), "1");
}

// The launch types as each test finds them, in the order they are tested.
TEST(ProducaoPropriaRegras, TiposDeLancamento)
{
    const TTipoLancamentoPpr entrada{"ENTRADA", "R", "T", "T", "+", ""};
    const TTipoLancamentoPpr saida{"SAIDA", "R", "T", "T", "-", ""};
    const auto com = [](TTipoLancamentoPpr t, const char* campo, const char* valor) {
        const QString v = QString::fromLatin1(valor);
        if (!qstrcmp(campo, "LANATI"))
            t.lanati = v;
        else if (!qstrcmp(campo, "MOVLEG"))
            t.movleg = v;
        else if (!qstrcmp(campo, "SINLAN"))
            t.sinlan = v;
        else
            t.fillan = v;
        return t;
    };
    const QString tipo = QString::fromUtf8("\n\rVerifique no ZVConfig em: Produto > Tipos de Lançamentos");
    const QString config = QString::fromUtf8("\n\rVerifique no ZVConfig em: Ambiente > Produto > Estoque > Tipos de Lançamento");
    const struct {
        TTiposProducao tipos;
        const char* mensagem;
        QString rodape;
    } casos[] = {
        {{"", "9802", entrada, saida}, "Nenhum tipo de lançamento foi configurado para produção própria.", config},
        {{"9801", "9802", com(entrada, "LANATI", "F"), saida},
         "Tipo de lançamento ENTRADA configurado para produção própria não está ativo.", tipo},
        {{"9801", "9802", com(entrada, "MOVLEG", "F"), saida},
         "Tipo de lançamento ENTRADA configurado para produção própria não está preparado para movimentar estoque legal.", tipo},
        {{"9801", "9802", com(entrada, "SINLAN", "-"), saida},
         "Tipo de lançamento ENTRADA configurado para produção própria deve ter o uso preparado para dar entrada em "
         "mercadorias.",
         tipo},
        {{"9801", "9802", com(entrada, "FILLAN", "002"), saida},
         "Tipo de lançamento ENTRADA configurado para produção própria não permite que seja efetuada a produção na filial "
         "logada.",
         tipo},
        {{"9801", "", entrada, saida}, "Nenhum tipo de lançamento foi configurado para insumo.", config},
        {{"9801", "9802", entrada, com(saida, "LANATI", "F")}, "Tipo de lançamento SAIDA configurado para insumo não está ativo.",
         tipo},
        {{"9801", "9802", entrada, com(saida, "MOVLEG", "")},
         "Tipo de lançamento SAIDA configurado para insumo não está preparado para movimentar estoque legal.", tipo},
        {{"9801", "9802", entrada, com(saida, "SINLAN", "+")},
         "Tipo de lançamento SAIDA configurado para insumo deve ter o uso preparado para dar saída em mercadorias.", tipo},
        {{"9801", "9802", entrada, com(saida, "FILLAN", "002")},
         "Tipo de lançamento SAIDA configurado para insumo não permite que seja efetuada a produção na filial logada.", tipo},
        // A code that names no type reads as an inactive one without a name.
        {{"9801", "9803", entrada, TTipoLancamentoPpr{}}, "Tipo de lançamento  configurado para insumo não está ativo.", tipo},
        {{"9801", "9802", com(entrada, "FILLAN", "001"), com(saida, "FILLAN", "001")}, "", QString()},
    };
    for (const auto& c : casos) {
        const QString esperado = *c.mensagem ? QString::fromUtf8(c.mensagem) + c.rodape : QString();
        EXPECT_EQ(VerificaTiposLancamento(c.tipos, "001"), esperado);
    }
}

// A launch type restricted to another branch: the window shows why and closes; a type fixed
// again before a posting is tested again then.
TEST_F(ProducaoPropria, TipoDeOutraFilialFechaAJanela)
{
    for (const int tipo : {9801, 9802}) {
        SCOPED_TRACE(tipo);
        mensagens.clear();
        Sql(QStringLiteral("UPDATE TD_LAN SET FILLAN = '002' WHERE CODTAB = %1").arg(tipo));
        Abre();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull()) << "the window closes";
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].contains(QString::fromUtf8("não permite que seja efetuada a produção na filial logada.")))
            << mensagens[0].toStdString();
        Sql(QStringLiteral("UPDATE TD_LAN SET FILLAN = NULL WHERE CODTAB = %1").arg(tipo));
    }
    // Sound on show, changed before the posting: the posting stops on it.
    Abre();
    Linha("PPT-BOLO", "1");
    mensagens.clear();
    Sql("UPDATE TD_LAN SET LANATI = 'F' WHERE CODTAB = 9802");
    janela->bt_Ok->click();
    EXPECT_EQ(Mensagens(), QString::fromUtf8("Aviso: Tipo de lançamento Saída PPT configurado para insumo não está ativo.\n\r"
                                             "Verifique no ZVConfig em: Produto > Tipos de Lançamentos"));
    EXPECT_EQ(Q()->RecordCount(), 1) << "the list stays";
    NadaGravado();
}

// Each row test stops the posting at the first row that fails, with its message, the grid on
// its column; the good first row is not written either. A quantity not above 0 is refused as
// an empty one.
TEST_F(ProducaoPropria, TestesDasLinhasNaoGravamNada)
{
    const struct {
        const char* nome;
        const char* referencia;
        const char* quantidade;
        QString inicio, fim;
        const char* mensagem;
        const char* coluna;
    } casos[] = {
        {"referência desconhecida", "NAO-HA", "1", Hoje(), Hoje(), "Informe uma referência válida para produto a ser produzido.",
         "REFPRO"},
        {"sem quantidade", "PPT-BOLO", "", Hoje(), Hoje(), "Informe a quantidade a ser produzida.", "QTDPRD"},
        {"quantidade zero", "PPT-BOLO", "0", Hoje(), Hoje(), "Informe a quantidade a ser produzida.", "QTDPRD"},
        {"quantidade negativa", "PPT-BOLO", "-2", Hoje(), Hoje(), "Informe a quantidade a ser produzida.", "QTDPRD"},
        {"sem início", "PPT-BOLO", "1", "", Hoje(), "Informe a data de início da produção.", "DATINI"},
        {"início amanhã", "PPT-BOLO", "1", Hoje(1), Hoje(1), "Data de início da produção não pode ser superior a data atual.",
         "DATINI"},
        {"sem fim", "PPT-BOLO", "1", Hoje(), "", "Informe a data final da produção.", "DATFIM"},
        {"fim antes do início", "PPT-BOLO", "1", Hoje(-1), Hoje(-2),
         "Data de final da produção não pode ser inferior a data de início.", "DATFIM"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre();
        Linha("PPT-BOLO", "1");
        Linha(QString::fromUtf8(c.referencia), QString::fromLatin1(c.quantidade));
        DigitaCelula(1, "DATINI", c.inicio);
        DigitaCelula(1, "DATFIM", c.fim);
        Q()->CheckBrowseMode();
        mensagens.clear();
        janela->bt_Ok->click();
        EXPECT_EQ(Mensagens(), "Aviso: " + QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Q()->RecNo(), 2);
        EXPECT_EQ(G()->CampoSelecionado().toUpper(), c.coluna);
        EXPECT_EQ(QApplication::focusWidget(), G());
        EXPECT_EQ(Q()->RecordCount(), 2);
        NadaGravado();
        respostas = {idYes};
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An input that fails stops the whole posting, the first production (already numbered and
// written in the transaction) included; the message names the product and the input.
TEST_F(ProducaoPropria, FalhaDeInsumoNaoGravaNada)
{
    const struct {
        const char* nome;
        const char* referencia;
        const char* quantidade;
        int subestoque;
        const char* mensagem;
    } casos[] = {
        // 20 eggs of the first cake leave 10; the second row wants 12.
        {"ovos acabam na segunda linha", "PPT-BOLO", "6", 0,
         "Aviso: Produto próprio PPT-BOLO não possui estoque suficiente do insumo:\n\rPPT-A - OVO PPT BRANCO."},
        {"farinha curta", "PPT-PAO", "11", 0,
         "Aviso: Produto próprio PPT-PAO não possui estoque suficiente do insumo:\n\rPPT-C - FARINHA PPT TIPO 1."},
        {"fubá sem custo", "PPT-BROA", "1", 0,
         "Aviso: Produto próprio PPT-BROA possui insumo sem Custo de Reposição definido:\n\rPPT-D - FUBA PPT GROSSO."},
        {"produto sem insumos", "PPT-SEM", "1", 0, "Aviso: Produto a ser produzido não possui insumos."},
        // In "Avaria" the flour has no stock row: the bread has no input there.
        {"insumos sem estoque no subestoque", "PPT-PAO", "1", 3, "Aviso: Produto a ser produzido não possui insumos."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre();
        Escolhe(janela->cb_EstOri, janela->cb_EstOri->findData(QString::number(c.subestoque)));
        if (!c.subestoque)
            Linha("PPT-BOLO", "10");
        Linha(QString::fromLatin1(c.referencia), QString::fromLatin1(c.quantidade));
        mensagens.clear();
        janela->bt_Ok->click();
        EXPECT_EQ(Mensagens(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(QApplication::focusWidget(), G());
        NadaGravado();
        respostas = {idYes};
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The same list, the eggs enough: it posts, numbered from 1 again.
    Abre();
    Escolhe(janela->cb_EstOri, janela->cb_EstOri->findData("0"));
    Linha("PPT-BOLO", "10");
    Linha("PPT-BOLO", "5");
    mensagens.clear();
    janela->bt_Ok->click();
    EXPECT_EQ(Mensagens(), QString::fromUtf8("Aviso: Produção realizada com sucesso!"));
    EXPECT_EQ(Linhas("SELECT SEQUEN, QTDPRD FROM ZV_PPR ORDER BY 1"), "1/10 | 2/5");
    EXPECT_EQ(Linhas(kEstoque), "097921/0/15 | 097925/0/5 | 097927/0/10") << "the eggs just enough: none left";
}

// A statement that fails halfway (the second production's number already taken outside the
// counter) takes back the first production too; the error is shown and logged.
TEST_F(ProducaoPropria, ErroDoBancoDesfazTudo)
{
    Sql("INSERT INTO ZV_PPR (CODFIL, SEQUEN, QTDPRD, FILMAT, CODMAT, CODCOR, CODTAM, DATINI, DATFIM)"
        " VALUES ('001', '2', 1, '001', '097928', 0, 0, LOCALTIMESTAMP(0), LOCALTIMESTAMP(0))");
    Abre();
    Linha("PPT-BOLO", "1");
    Linha("PPT-BOLO", "2");
    mensagens.clear();
    janela->bt_Ok->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("Erro: Erro ao gravar produção.\n\r"))) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[0].contains("pk_zv_ppr")) << Mensagens().toStdString();
    EXPECT_EQ(Linhas("SELECT SEQUEN, CODMAT FROM ZV_PPR"), "2/097928");
    EXPECT_EQ(Linhas(kLancamentos), "");
    EXPECT_EQ(Linhas(kEstoque), "097922/0/30 | 097925/0/5 | 097927/0/10");
    EXPECT_EQ(Q()->RecordCount(), 2) << "the list stays for another try";
}

// The quantity an input needs against its stock, at the 4 decimals an entry keeps.
TEST(ProducaoPropriaRegras, EstoqueSuficiente)
{
    const struct {
        double qtdprd, qtdins, qtdest;
        bool suficiente;
    } casos[] = {{10, 2, 20, true}, {10, 2, 19.9999, false}, {0.1, 3, 0.3, true}, {3, 0.1, 0.3, true}, {1, 0.00004, 0, true},
                 {1, 0.00005, 0, false}};
    for (const auto& c : casos)
        EXPECT_EQ(EstoqueSuficiente(c.qtdest, QuantidadeNecessaria(c.qtdprd, c.qtdins)), c.suficiente)
            << c.qtdprd << " x " << c.qtdins << " / " << c.qtdest;
    EXPECT_EQ(DescricaoValor("R") + "|" + DescricaoValor("M") + "|" + DescricaoValor("C") + "|" + DescricaoValor("V") + "|"
                  + DescricaoValor("G"),
              QString::fromUtf8("Custo de Reposição|Custo Médio|Preço de Compra|Preço de Venda|Valor"));
}

// New rows: the server's day, the current branch, not ticked; a row left with neither reference
// nor quantity goes when posted; the buttons follow the rows. A reference chosen again sets the
// quantity back to 1; the reference's search keeps its own-production filter.
TEST_F(ProducaoPropria, LinhasEBuscaDoProduto)
{
    FilialAtual = QStringLiteral("002");
    Abre();
    janela->bt_IncluiItem->click();
    EXPECT_TRUE(janela->bt_Ok->isEnabled() && janela->bt_Desfaz->isEnabled());
    const QDate hoje = ObtemDataHoraServidor().date();
    EXPECT_EQ(Celula(0, "DATINI").toDateTime(), QDateTime(hoje, QTime(0, 0)));
    EXPECT_EQ(Celula(0, "DATFIM").toDateTime(), QDateTime(hoje, QTime(0, 0)));
    EXPECT_EQ(Coluna("CODFIL") + Coluna("VIRTUAL"), "002F");
    Q()->Post();
    EXPECT_EQ(Q()->RecordCount(), 0) << "an empty row goes";
    EXPECT_FALSE(janela->bt_Ok->isEnabled() || janela->bt_Desfaz->isEnabled());
    // Entering the empty grid starts a row.
    janela->cb_EstOri->setFocus();
    G()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Q()->RecordCount(), 1);
    Q()->Cancel();

    Linha("PPT-BOLO", "7");
    EXPECT_EQ(Coluna("QTDPRD"), "7");
    DigitaCelula(0, "REFPRO", "PPT-PAO");
    EXPECT_EQ(Coluna("QTDPRD") + "/" + Coluna("DESMAT") + "/" + Coluna("CODMAT"), "1/PAO PPT/097924");

    // The editor's button: the grade search, its origin fixed on own production; the items
    // found by name are only the own products.
    QStringList achados;
    bool origemTravada = false;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        auto* g = qobject_cast<TfrmAchaGra*>(&d);
        ASSERT_TRUE(g);
        origemTravada = g->ck_ProprioTerceiro->isChecked() && !g->ck_ProprioTerceiro->isEnabled()
                        && g->cb_ProprioTerceiro->currentData().toString() == "P";
        d.Digita("edGradeInicia", "B");
        d.Tecla(Qt::Key_F4);
        for (int i = 0; i < d.Consulta()->RecordCount(); ++i) {
            d.EscolheLinha(i);
            achados << d.Consulta()->FieldByName("REFPRO").AsString().trimmed();
        }
        d.EscolheLinha(achados.indexOf("PPT-BROA"));
        d.Tecla(Qt::Key_F12);
    });
    QWidget* editor = EditaCelula(G(), 0, "REFPRO");
    auto* botao = editor ? editor->findChild<QToolButton*>("botao") : nullptr;
    ASSERT_TRUE(botao);
    botao->click();
    ConfirmaCelula(G(), editor);
    EXPECT_TRUE(origemTravada);
    achados.sort();
    EXPECT_EQ(achados, QStringList({"PPT-BOLO", "PPT-BROA"})) << "the eggs and the cornmeal are not own products";
    EXPECT_EQ(Coluna("REFPRO") + "/" + Coluna("QTDPRD") + "/" + Coluna("DESMAT"), "PPT-BROA/1/BROA PPT");

    // Cancelled, the row stays as it was.
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    DigitaCelula(0, "QTDPRD", "4");
    editor = EditaCelula(G(), 0, "REFPRO");
    editor->findChild<QToolButton*>("botao")->click();
    ConfirmaCelula(G(), editor);
    EXPECT_EQ(Coluna("REFPRO") + "/" + Coluna("QTDPRD"), "PPT-BROA/4");
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
}

// Replicate only on the two dates: "para todos" writes every row, the button itself only the
// ticked rows; the menu names the column.
TEST_F(ProducaoPropria, ReplicaAsDatas)
{
    Abre();
    for (int i = 0; i < 3; ++i)
        Linha("PPT-BOLO", "1");
    G()->setCurrentIndex(ZVControles::Celula(G(), 0, "QTDPRD"));
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    DigitaCelula(0, "DATINI", Hoje(-3));
    Q()->CheckBrowseMode();
    G()->setCurrentIndex(ZVControles::Celula(G(), 0, "DATINI"));
    EXPECT_TRUE(janela->bt_Replicar->isEnabled());
    EXPECT_EQ(janela->mi_ReplicarParaTodos->text(), QString::fromUtf8("Replicar 'Início da Produção' para todos"));
    EXPECT_EQ(janela->mi_ReplicarParaMarcados->text(), QString::fromUtf8("Replicar 'Início da Produção' para marcados"));
    janela->mi_ReplicarParaTodos->trigger();
    const QString menos3 = QDate::currentDate().addDays(-3).toString("dd/MM");
    const QString hoje = QDate::currentDate().toString("dd/MM");
    EXPECT_EQ(Coluna("DATINI"), menos3 + " " + menos3 + " " + menos3);
    EXPECT_EQ(Q()->RecNo(), 1);

    // Row 3 ticked; the start of row 2 changed and replicated by the button: row 3 only.
    ClicaCelula(G(), ZVControles::Celula(G(), 2, "VIRTUAL"));
    EXPECT_EQ(Coluna("VIRTUAL"), "F F T");
    DigitaCelula(1, "DATFIM", Hoje(-1));
    Q()->CheckBrowseMode();
    G()->setCurrentIndex(ZVControles::Celula(G(), 1, "DATFIM"));
    janela->bt_Replicar->click();
    const QString ontem = QDate::currentDate().addDays(-1).toString("dd/MM");
    EXPECT_EQ(Coluna("DATFIM"), hoje + " " + ontem + " " + ontem);
    EXPECT_EQ(Q()->RecNo(), 2);
}

// Undo asks; No keeps the list, Yes empties it; with nothing to undo, Esc closes the window.
TEST_F(ProducaoPropria, DesfazPergunta)
{
    Abre();
    Linha("PPT-BOLO", "2");
    for (const int resposta : {int(idNo), int(idYes)}) {
        mensagens.clear();
        respostas = {resposta};
        Tecla(G(), Qt::Key_Escape);
        EXPECT_EQ(Mensagens(), QString::fromUtf8("Aviso: Deseja abandonar as produções?"));
        EXPECT_EQ(Q()->RecordCount(), resposta == idNo ? 1 : 0);
    }
    EXPECT_FALSE(janela->bt_Desfaz->isEnabled());
    Tecla(janela->cb_EstOri, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(Linhas(kProducoes), "");
}

class ProducaoPropriaImpressao : public ProducaoPropria {
protected:
    void SetUp() override
    {
        ProducaoPropria::SetUp();
        TZQuery* cabecalho = ObtemDummy()->IDFCFG;
        cabecalho->Close();
        cabecalho->SetConnection(Conexao());
        cabecalho->ParamCheck = false;
        cabecalho->SQL().Clear();
        cabecalho->SQL().Add("SELECT '54d' AS VERSAO, '54d' AS VEREXE, 'PGSQL' AS VERBAS, 'PADARIA PPT' AS NOMEMP, "
                             "'PADEIRO' AS APEUSU, '001' AS CODFIL FROM DUAL");
        cabecalho->Open();
    }
};

// F12 in the grid saves and prints ("Padrão", picture 33): the report lists only the
// productions of this posting, one line per input exit with quantity and value positive;
// the service has no exit and no line. O&K then repeats save and print; "Salva" saves only.
TEST_F(ProducaoPropriaImpressao, F12NaGradeGravaEImprime)
{
    Abre();
    Linha("PPT-BOLO", "1");
    janela->bt_Ok->click();
    ASSERT_EQ(Linhas("SELECT SEQUEN FROM ZV_PPR"), "1");

    Linha("PPT-BOLO", "10");
    Linha("PPT-PAO", "1");
    // The bread's quantity still being typed in its cell when F12 is pressed there.
    QWidget* editor = EditaCelula(G(), 1, "QTDPRD");
    auto* ed = qobject_cast<QLineEdit*>(editor);
    ASSERT_TRUE(ed);
    Substitui(ed, "4");
    mensagens.clear();
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("producao.pdf");
    QString relatorio;
    impressao.relatorio = &relatorio;
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { Tecla(ed, Qt::Key_F12); }, impressao), 1);
    EXPECT_EQ(relatorio, "rp_ProducaoPropria");
    EXPECT_EQ(Mensagens(), QString::fromUtf8("Aviso: Produção realizada com sucesso!"));
    EXPECT_EQ(janela->ModoConfirmacao(), 3);
    EXPECT_EQ(janela->ImagemOk(), 33);
    const QString texto = TextoPdf(impressao.pdf);
    for (const char* esperado : {"PADARIA PPT", "Filial: 001", "Página: 1", "Referência", "Qtde. Produzida", "Descrição",
                                 "Insumo(s):", "Ref.", "Un.", "Qtde.", "Valor", "PPT-BOLO", "BOLO PPT CHOCOLATE", "10,0000",
                                 "PPT-A", "OVO PPT BRANCO", "DZ", "20,0000", "30,0000", "PPT-PAO", "4,0000", "PPT-C",
                                 "FARINHA PPT TIPO 1", "KG", "2,0000", "Tarvix - Versão: 54d", "por PADEIRO"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains("PPT-B ") || texto.contains("HORA PPT")) << "the service has no exit";
    EXPECT_FALSE(texto.contains("1,0000")) << "the first posting is not listed\n" << texto.toStdString();
    const QImage pagina = PrimeiraPaginaPdf(impressao.pdf);
    ASSERT_FALSE(pagina.isNull());
    EXPECT_LT(pagina.width(), pagina.height()) << "portrait";

    // O&K repeats the last choice: it prints again.
    Linha("PPT-BOLO", "1");
    impressao.pdf = QDir(pasta->path()).filePath("repete.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->bt_Ok->click(); }, impressao), 1);
    // "Salva": no report.
    Linha("PPT-BOLO", "1");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->mi_Salva->trigger(); }, impressao), -1);
    EXPECT_EQ(janela->ModoConfirmacao(), 1);
    EXPECT_EQ(janela->ImagemOk(), 93);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PPR"), "5");
}

// The templates kept in the report folder's "PRODUCAO" are listed under "Salva e Imprime"
// beside "Padrão"; choosing one saves and prints with it.
TEST_F(ProducaoPropriaImpressao, ModeloDaPastaProducao)
{
    const QString base = QDir(pasta->path()).filePath("relatorios");
    ASSERT_TRUE(QDir().mkpath(base + "/PRODUCAO"));
    const QVariant antes = Conexao()->ExecSQLScalar("SELECT RBPATH FROM ZV_CFG");
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(base));
    const auto volta = qScopeGuard([&] { Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(antes)); });
    TRBModelo modelo = ModeloProducaoPropriaPadrao();
    MarcaModelo(modelo, "MODELO DA PADARIA");
    modelo.Salva(base + "/PRODUCAO/Padaria.RTM");
    Abre();
    Linha("PPT-BOLO", "2");
    QMenu* modelos = AbreMenu(janela->pm_Ok, janela->mi_SalvaImprime);
    ASSERT_TRUE(modelos);
    QAction* padaria = ItemDoMenu(modelos, "Padaria");
    EXPECT_TRUE(ItemDoMenu(modelos, QString::fromUtf8("Padrão")));
    FechaMenu(janela->pm_Ok);
    ASSERT_TRUE(padaria);
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("padaria.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { padaria->trigger(); }, impressao), 1);
    const QString texto = TextoPdf(impressao.pdf);
    EXPECT_TRUE(texto.contains("MODELO DA PADARIA") && texto.contains("PPT-BOLO")) << texto.toStdString();
    EXPECT_EQ(janela->ModoConfirmacao(), 3);
}

// The number of a production row that comes without one is drawn from the program's counter.
TEST_F(ProducaoPropria, NumeroDoBancoSegueOContador)
{
    EXPECT_EQ(dm->ObtemSequenciaProducao("001"), "1");
    Sql("INSERT INTO ZV_PPR (CODFIL, QTDPRD, FILMAT, CODMAT, CODCOR, CODTAM, DATINI, DATFIM)"
        " VALUES ('001', 1, '001', '097921', 0, 0, LOCALTIMESTAMP(0), LOCALTIMESTAMP(0))");
    EXPECT_EQ(Linhas("SELECT SEQUEN FROM ZV_PPR"), "2");
    EXPECT_EQ(dm->ObtemSequenciaProducao("001") + "/" + dm->ObtemSequenciaProducao("002"), "3/1");
    // A branch with a quote is a value, not SQL.
    EXPECT_EQ(dm->ObtemSequenciaProducao("0'1"), "1");
}

namespace {
using ZVPrograma::Espera;

class ProducaoPropriaNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

// Produtos > Produção Própria after the login opens the window as an MDI child over the
// start-up module, and the demo's bread posts through the session's live connection.
TEST_F(ProducaoPropriaNoPrograma, AbrePeloMenuEProduzODemo)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmProducaoPropria, nullptr);
    ASSERT_NE(relProducaoPropria, nullptr);

    QAction* item = principal->ItemMenu(QString::fromUtf8("Produtos > Produção Própria"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* j = qobject_cast<TfrmProducaoPropria*>(principal->LocalizaFormulario(QStringLiteral("frmProducaoPropria")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmProducaoPropria);
    EXPECT_EQ(j->windowTitle(), QString::fromUtf8("Produção Própria"));
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();

    // Two breads: a kilo of flour out at 4,20 the kilo, half an hour of labour counted at 24,00.
    j->bt_IncluiItem->click();
    QWidget* editor = EditaCelula(j->gd_Ppr, 0, "REFPRO");
    auto* ed = editor ? editor->findChild<QLineEdit*>("texto") : nullptr;
    ASSERT_TRUE(ed);
    Substitui(ed, "PP979-PAO");
    ConfirmaCelula(j->gd_Ppr, editor);
    j->bt_Ok->click();
    EXPECT_EQ(caixas.join(" | "), QString::fromUtf8("Produção realizada com sucesso!"));
    EXPECT_EQ(Linhas("SELECT CODMAT, QTDMOV, VLRMOV, TIPLAN FROM ZV_LAN WHERE FILPPR = '001' ORDER BY SEQUEN"),
              "097902/-0.5/-2.1/9791 | 097901/1/8.1/9790");
    EXPECT_EQ(Linhas("SELECT QTDEST FROM ZV_SAL WHERE CODFIL = '001' AND CODMUL = 0 AND CODMAT = '097902'"), "39.5");
}
