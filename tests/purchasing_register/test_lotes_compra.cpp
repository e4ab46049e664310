// The lots of the individual-lot items of a purchase, as a buyer types them: a new purchase
// with a product kept by individual lots, OK clicked, the dialog "Item de Compra x Lote"
// answered through its grid cells and buttons; its refusals, its Cancel, and the ZV_LOT,
// ZV_SLT and ZV_ICOXLOT rows the save writes. A stored purchase shows its lots read-only
// through "Lotes". The other checks before the save have their own suite: here they let
// the purchase through and only the lots are asked, as the confirmations ask them.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFCDIXL.h"
#include "ZVTestDb.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFrmMsg.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace ZVControles;

namespace {

const QString PerguntaXml = QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?");
const QString PerguntaSair = QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?");

// Lots of the vaccine (individual lots) of the supplier 001/   401 already in the database:
// one linked to a purchase, one whose only link was returned, one never bought; and a lot
// of another product that carries an external code.
const char* const LotesExistentes = R"SQL(
INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, CODEXT) VALUES
    ('001', '      9901', '001', '  859', 0, 0, '001', '   401', 'L-VINCULADO', NULL),
    ('001', '      9902', '001', '  859', 0, 0, '001', '   401', 'L-DEVOLVIDO', NULL),
    ('001', '      9903', '001', '  859', 0, 0, '001', '   401', 'L-LIVRE', NULL),
    ('001', '      9904', '001', '  858', 0, 0, '001', '   401', 'T-1', 'EXT-USADO');
INSERT INTO ZV_ICOXLOT (CODFIL, FILICO, SEQICO, ITEICO, FILLOT, SEQLOT, QTDMOV, SITMOV, FILDEV) VALUES
    ('001', '001', '    990001', 1, '001', '      9901', 1, 'N', NULL),
    ('001', '001', '    990002', 1, '001', '      9902', 1, 'N', '001');
-- Stock rows of the vaccine besides the main stock of every branch: an active sub-stock and
-- an inactive one in the branch 001 (the branch 003 is inactive).
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, MOVEST, FAZCMP, FLGATI) VALUES
    ('001', '001', '  859', 0, 0, 1, 'T', 'T', 'T'),
    ('001', '001', '  859', 0, 0, 3, 'T', 'T', 'T');
)SQL";

class LotesCompra : public TesteRegistroCompra {
protected:
    void SetUp() override
    {
        respostas[PerguntaXml] = idNo;
        AnotaMensagens();
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        IniciaSessaoCompra({35, 39, 259});
        // The checks have their own suite; the lots are asked as the confirmations ask them.
        DefineValidacaoCompra([](TfrmRegCompras& j) { return ModoCompra != QLatin1String("I") || !j.ExisteItemComLote() || j.MostraLotesItens(); });
        Conexao()->ExecSQL(QString::fromUtf8(LotesExistentes));
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
        // Every message window met is noted ("title: text", lines joined by "|") and closed
        // with the button `botaoMensagem` asks for (O&K unless told).
        QObject::connect(&m_vigia, &QTimer::timeout, [this] {
            auto* m = qobject_cast<TFrmMensagem*>(QApplication::activeModalWidget());
            if (!m || !m->isVisible())
                return;
            QString t = m->re_Mensagem->toPlainText();
            janelas << m->windowTitle() + ": " + t.split(QLatin1Char('\n')).join(QLatin1Char('|'));
            (cancelaMensagem && m->bt_Cancelar->isVisible() ? m->bt_Cancelar : m->bt_Confirmar)->click();
        });
        m_vigia.setInterval(10);
        m_vigia.start();
        // The lots dialog, once shown, is handed to `roteiro`.
        QObject::connect(&m_vigiaLotes, &QTimer::timeout, [this] {
            auto* d = qobject_cast<TfrmItemCompraxLote*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || d == m_emRoteiro)
                return;
            m_emRoteiro = d;
            ++vezesLotes;
            if (roteiro)
                roteiro(*d);
            else
                d->btCancelar->click();
            m_emRoteiro = nullptr;
        });
        m_vigiaLotes.setInterval(15);
        m_vigiaLotes.start();
    }
    void TearDown() override
    {
        m_vigia.stop();
        m_vigiaLotes.stop();
        Fecha();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineValidacaoCompra(nullptr);
    }
    void Fecha()
    {
        if (janela) {
            respostas[PerguntaSair] = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The purchase of the supplier 001/   401, note 1/<nota>, opened by its keys.
    void AbreNota(const char* nota)
    {
        AbreJanela();
        ASSERT_NO_FATAL_FAILURE(DigitaChaves(nota));
    }
    // A new purchase under a CFOP that moves stock: three vaccines (individual lots) and two
    // pens.
    void NovaCompra(const char* nota)
    {
        AbreNota(nota);
        ASSERT_NO_FATAL_FAILURE(EscolheUF("SP"));
        ASSERT_NO_FATAL_FAILURE(EscolheCFOPCabecalho("1102"));
        ClicaAba(janela->pcNegocios, janela->tsTotais);
        DigitaESai(janela->edValorLiq, QStringLiteral("40,00"));
        ClicaAba(janela->Fichario, janela->FichaProdutos);
        Item("RC859", "3", "10");
        Item("RC857", "2", "5");
        mensagens.clear();
    }
    void DigitaItem(int linha, const char* campo, const QString& texto) { DigitaCelula(janela->gd_Produtos, linha, campo, texto); }
    void Item(const char* referencia, const char* quantidade, const char* unitario)
    {
        janela->btIncluiItem->click();
        const int linha = dm->qr_Produto->RecNo() - 1;
        DigitaItem(linha, "REFPRO", QString::fromLatin1(referencia));
        DigitaItem(linha, "QTDCOM", QString::fromLatin1(quantidade));
        DigitaItem(linha, "VLRITE_UNI", QString::fromLatin1(unitario));
    }
    // A cell of the lots grid typed over and left.
    static void Digita(TfrmItemCompraxLote& d, int linha, const char* campo, const QString& texto)
    {
        DigitaCelula(d.gdLotes, linha, campo, texto, false);
    }
    static void Lotes(TfrmItemCompraxLote& d, const QStringList& lotes)
    {
        for (int i = 0; i < lotes.size(); ++i)
            Digita(d, i, "NUMLOT", lotes[i]);
    }
    // The column of the lots grid as shown.
    static QStringList Coluna(TfrmItemCompraxLote& d, const char* campo)
    {
        QStringList c;
        for (int i = 0; i < d.gdLotes->Modelo()->rowCount(); ++i)
            c << Celula(d.gdLotes, i, QString::fromLatin1(campo)).data(Qt::DisplayRole).toString();
        return c;
    }

    QStringList janelas;
    bool cancelaMensagem = false;
    std::function<void(TfrmItemCompraxLote&)> roteiro;
    int vezesLotes = 0;
    QTimer m_vigia, m_vigiaLotes;
    TfrmItemCompraxLote* m_emRoteiro = nullptr;
};

const QString Vacina = QStringLiteral("- Produto: [RC859 - REGCOMP VACINA LOTE UNICO] - Lote: ");

} // namespace

// One line per unit of the individual-lot item (the pens have none); OK refuses what the
// lines may not hold, each with its text, and keeps the dialog open; Cancel then stops the
// save with nothing written.
TEST_F(LotesCompra, LinhasPorUnidadeRecusasECancelamento)
{
    struct Caso {
        const char* nome;
        QStringList lotes;
        const char* codigoExterno; // typed on the second line
        QString mensagem;          // MostraMensagem
        QString janela;            // the message window
    };
    const Caso casos[] = {
        {"lote vazio", {"V-1", "", "V-3"}, "", QStringLiteral("Erro: Existem lotes não informados. Verifique!"), QString()},
        {"lote repetido", {"V-1", "V-2", "V-1"}, "", QString(),
         QStringLiteral("Aviso: Os lotes a seguir foram informados de forma repetida: |") + Vacina + QStringLiteral("V-1|")},
        {"código externo cadastrado", {"V-1", "V-2", "V-3"}, "EXT-USADO", QString(),
         QStringLiteral("Aviso: Os códigos externos a seguir já estão cadastrados no sistema: |- EXT-USADO|")},
        {"lote vinculado a uma compra", {"V-1", "L-VINCULADO", "V-3"}, "", QString(),
         QStringLiteral("Aviso: Os lotes a seguir já estão cadastrados no sistema e vinculados à uma compra: |") + Vacina
             + QStringLiteral("L-VINCULADO|")},
    };
    NovaCompra("9901");
    QStringList visto;
    roteiro = [&](TfrmItemCompraxLote& d) {
        visto << Coluna(d, "REFPRO").join(',') << QString::number(d.pnTitulo->isVisible()) + QString::number(d.btCancelar->isEnabled());
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            mensagens.clear();
            janelas.clear();
            Lotes(d, c.lotes);
            Digita(d, 1, "CODEXT", QString::fromUtf8(c.codigoExterno));
            d.btOk->click();
            EXPECT_EQ(mensagens.join('|'), c.mensagem);
            EXPECT_EQ(janelas.join('#'), c.janela);
            EXPECT_TRUE(d.isVisible());
        }
        d.btCancelar->click();
    };
    janela->btOk->click();
    EXPECT_EQ(vezesLotes, 1);
    EXPECT_EQ(visto, (QStringList{"RC859,RC859,RC859", "11"}));
    EXPECT_EQ(Sequencia("9901"), "");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_LOT WHERE NUMLOT LIKE 'V-%'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_ICOXLOT"), 2);
    EXPECT_TRUE(janela->CompraAberta);
}

// The lots typed, OK on the dialog and on the purchase: each new lot is registered with
// its codes and attributes (the shade replicated from the first line to all), a balance
// row in every active branch and sub-stock (the purchase's unit in its branch's main stock,
// zero elsewhere), and linked to the purchase item. An existing lot that no purchase holds
// (never bought, or returned) is linked after the confirmation, not registered again, and
// gets no balance rows beyond those its movements make. The stored purchase shows its lots
// read-only through "Lotes".
TEST_F(LotesCompra, LotesGravadosComACompra)
{
    struct Caso {
        const char* nota;
        QStringList lotes;
        QString confirmacao;  // the message window asking to link
        const char* novos;    // NUMLOT of the lots registered
        const char* vinculos; // NUMLOT:CODFIL:ITEICO:QTDMOV of the item's links
        const char* saldos;   // NUMLOT=balance in the branch's main stock of the item's lots
    };
    const Caso casos[] = {
        {"9911", {"V-11", "V-12", "V-13"}, QString(), "V-11,V-12,V-13", "V-11:001:1:1,V-12:001:1:1,V-13:001:1:1",
         "V-11=1,V-12=1,V-13=1"},
        {"9912", {"V-21", "L-LIVRE", "L-DEVOLVIDO"},
         QStringLiteral("Confirmação: Os lotes a seguir já estão cadastrados no sistema e não possuem nenhuma compra vinculada: |")
             + Vacina + QStringLiteral("L-LIVRE|") + Vacina + QStringLiteral("L-DEVOLVIDO||Confirmar o vínculo dos lotes com essa compra?"),
         "V-21", "L-DEVOLVIDO:001:1:1,L-LIVRE:001:1:1,V-21:001:1:1", "L-DEVOLVIDO=1,L-LIVRE=1,V-21=1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        NovaCompra(c.nota);
        janelas.clear();
        roteiro = [&](TfrmItemCompraxLote& d) {
            Lotes(d, c.lotes);
            Digita(d, 0, "CODALT", QStringLiteral("ALT-") + c.lotes[0]);
            Digita(d, 0, "CODEXT", QStringLiteral("EXT-") + c.lotes[0]);
            Digita(d, 0, "TONALI", QStringLiteral("CLARA"));
            // The shade of the first line to every line.
            ClicaCelula(d.gdLotes, Celula(d.gdLotes, 0, QStringLiteral("TONALI")));
            ASSERT_TRUE(d.btReplicar->isEnabled());
            EXPECT_EQ(d.miReplicarTodos->text(), QStringLiteral("Replicar 'Tonalidade' para todos"));
            d.btReplicar->click();
            d.btOk->click();
        };
        janela->btOk->click();
        EXPECT_EQ(janelas.join('#'), c.confirmacao);
        const QString seq = Sequencia(c.nota);
        ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
        const QString doItem = QStringLiteral("IXL.FILICO = '001' AND IXL.SEQICO = '%1'").arg(seq);
        // The links of the purchase's vaccine item (item 1), one unit each.
        EXPECT_EQ(Valor("SELECT string_agg(LOT.NUMLOT || ':' || IXL.CODFIL || ':' || IXL.ITEICO || ':' || IXL.QTDMOV::numeric(9,0),"
                        " ',' ORDER BY LOT.NUMLOT) FROM ZV_ICOXLOT IXL JOIN ZV_LOT LOT ON LOT.CODFIL = IXL.FILLOT"
                        " AND LOT.SEQUEN = IXL.SEQLOT WHERE " + doItem),
                  c.vinculos);
        // The lots registered by this save: their grade item, supplier and what was typed.
        const QString novos = QStringLiteral("LOT.CODFIL || LOT.SEQUEN IN (SELECT IXL.FILLOT || IXL.SEQLOT FROM ZV_ICOXLOT IXL WHERE %1)"
                                             " AND LOT.SEQUEN NOT IN ('      9902', '      9903')")
                                  .arg(doItem);
        EXPECT_EQ(Valor("SELECT string_agg(NUMLOT, ',' ORDER BY NUMLOT) FROM ZV_LOT LOT WHERE " + novos), c.novos);
        EXPECT_EQ(Valor("SELECT string_agg(DISTINCT LOT.CODFIL || LOT.FILMAT || LOT.CODMAT || LOT.CODCOR || LOT.CODTAM || LOT.FILFOR"
                        " || LOT.CODFOR || LOT.TONALI || LOT.FLGPON, ',') FROM ZV_LOT LOT WHERE " + novos),
                  "001001  85900001   401CLARAF");
        EXPECT_EQ(Valor("SELECT LOT.CODALT || '/' || LOT.CODEXT FROM ZV_LOT LOT WHERE LOT.NUMLOT = '" + c.lotes[0] + "'"),
                  ("ALT-" + c.lotes[0] + "/EXT-" + c.lotes[0]).toStdString());
        // A balance row per active branch and sub-stock of each new lot, holding what the purchase
        // moved; a linked one only has the rows of its movements.
        EXPECT_EQ(Valor("SELECT string_agg(DISTINCT (SELECT string_agg(SLT.CODFIL || '/' || SLT.CODMUL || '=' || SLT.QTDEST::numeric(9,0),"
                        " ',' ORDER BY SLT.CODFIL, SLT.CODMUL) FROM ZV_SLT SLT WHERE SLT.FILLOT = LOT.CODFIL"
                        " AND SLT.SEQLOT = LOT.SEQUEN), ';') FROM ZV_LOT LOT WHERE " + novos),
                  "001/0=1,001/1=0,002/0=0");
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_SLT S WHERE S.SEQLOT IN ('      9902', '      9903') AND NOT EXISTS"
                        " (SELECT 1 FROM TV_SLT V WHERE V.CODFIL = S.CODFIL AND V.CODMUL = S.CODMUL AND V.FILLOT = S.FILLOT"
                        " AND V.SEQLOT = S.SEQLOT AND V.QTDEST = S.QTDEST)"),
                  0);
        // Each lot of the item holds its unit: the purchase moved the lots' stock.
        EXPECT_EQ(Valor("SELECT string_agg(LOT.NUMLOT || '=' || COALESCE((SELECT SUM(SLT.QTDEST) FROM TV_SLT SLT"
                        " WHERE SLT.FILLOT = LOT.CODFIL AND SLT.SEQLOT = LOT.SEQUEN AND SLT.CODFIL = '001' AND SLT.CODMUL = 0), 0)"
                        "::numeric(9,0), ',' ORDER BY LOT.NUMLOT) FROM ZV_ICOXLOT IXL JOIN ZV_LOT LOT ON LOT.CODFIL = IXL.FILLOT"
                        " AND LOT.SEQUEN = IXL.SEQLOT WHERE " + doItem),
                  c.saldos);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_LOT WHERE NUMLOT IN ('L-LIVRE', 'L-DEVOLVIDO')"), 2);
        Fecha();
    }
    // The first purchase again: its lots read-only, OK closes at once.
    vezesLotes = 0;
    AbreNota("9911");
    ASSERT_EQ(ModoCompra, "E");
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    ASSERT_TRUE(janela->btVisualizarLotes->isEnabled());
    QStringList visto;
    roteiro = [&](TfrmItemCompraxLote& d) {
        visto << Coluna(d, "NUMLOT").join(',') << Coluna(d, "CODEXT").join(',')
              << QString::number(d.pnTitulo->isVisible()) + QString::number(d.tbGrid->isVisible())
                     + QString::number(d.btCancelar->isEnabled())
              << QString::number(Celula(d.gdLotes, 0, QStringLiteral("NUMLOT")).flags().testFlag(Qt::ItemIsEditable));
        d.btOk->click();
    };
    janela->btVisualizarLotes->click();
    EXPECT_EQ(vezesLotes, 1);
    EXPECT_EQ(visto, (QStringList{"V-11,V-12,V-13", "EXT-V-11,,", "000", "0"}));
}

// The marks and the copy to the ticked lines: "Desmarcar todos", the second line ticked in
// its box, "Inverter a seleção" leaves the first and third ticked, and the abatement of the
// first goes to them only. A lot found registered at one OK and retyped after the link was
// refused is a new lot at the next OK: it is registered, and the found one stays unlinked.
TEST_F(LotesCompra, MarcasReplicacaoELoteTrocadoDepoisDaConfirmacao)
{
    NovaCompra("9921");
    QStringList marcas;
    roteiro = [&](TfrmItemCompraxLote& d) {
        Lotes(d, {"V-41", "L-LIVRE", "V-43"});
        d.btDesmarcarTodos->click();
        ClicaCelula(d.gdLotes, Celula(d.gdLotes, 1, QStringLiteral("VIRTUAL")));
        d.btInverterSelecao->click();
        for (int i = 0; i < 3; ++i)
            marcas << QString::number(Celula(d.gdLotes, i, QStringLiteral("VIRTUAL")).data(Qt::CheckStateRole).toInt());
        Digita(d, 0, "PERABA", QStringLiteral("2,5"));
        ClicaCelula(d.gdLotes, Celula(d.gdLotes, 0, QStringLiteral("PERABA")));
        EXPECT_EQ(d.miReplicarMarcados->text(), QStringLiteral("Replicar 'Percentual de Abatimento' para marcados"));
        d.miReplicarMarcados->trigger();
        // The link of the found lot refused; the line retyped.
        cancelaMensagem = true;
        d.btOk->click();
        cancelaMensagem = false;
        EXPECT_TRUE(d.isVisible());
        Digita(d, 1, "NUMLOT", QStringLiteral("V-42"));
        d.btOk->click();
    };
    janela->btOk->click();
    EXPECT_EQ(marcas, (QStringList{"2", "0", "2"}));
    EXPECT_EQ(janelas.size(), 1) << janelas.join('#').toStdString();
    const QString seq = Sequencia("9921");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT string_agg(LOT.NUMLOT || ':' || LOT.PERABA::numeric(9,2), ',' ORDER BY LOT.NUMLOT)"
                                   " FROM ZV_ICOXLOT IXL JOIN ZV_LOT LOT ON LOT.CODFIL = IXL.FILLOT AND LOT.SEQUEN = IXL.SEQLOT"
                                   " WHERE IXL.FILICO = '001' AND IXL.SEQICO = '%1'")
                        .arg(seq)),
              "V-41:2.50,V-42:0.00,V-43:2.50");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_ICOXLOT WHERE SEQLOT = '      9903'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_SLT SLT JOIN ZV_LOT LOT ON LOT.CODFIL = SLT.FILLOT AND LOT.SEQUEN = SLT.SEQLOT"
                    " WHERE LOT.NUMLOT = 'V-42'"),
              3);
}
