// The referenced notes of a new purchase as a buyer types them on the tab "Notas de
// Referência": a row added with "Inclui" and left without a key never reaches ZV_COMXCOM
// (nor counts as the reference a complementary note needs); the purchase search of the key
// cell offers the supplier's normal notes, refuses one without an access key and drops the
// row when it is cancelled; the status cell shows the picture of the referenced purchase.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVTestDb.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFrmMsg.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>
#include <memory>

using namespace ZVControles;

namespace {

const QString PerguntaXml = QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?");
const QString PerguntaSair = QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?");
const QString MsgComplementar = QStringLiteral("Nota de referência é obrigatório para finalidade complementar.");

// Access keys of the purchases a new purchase may refer to.
const QString ChaveNormal = QStringLiteral("35261100000000000191550010000097921000000011");
const QString ChaveComplementar = QStringLiteral("35261100000000000191550010000097941000000013");
const QString ChaveOutroFornecedor = QStringLiteral("35261100000000000191550010000097951000000014");
const QString ChaveEstadoE = QStringLiteral("35261100000000000191550010000097961000000015");
const QString ChaveEstadoC = QStringLiteral("35261100000000000191550010000097971000000016");

class NotasReferencia : public TesteRegistroCompra {
protected:
    void SetUp() override
    {
        respostas[PerguntaXml] = idNo;
        AnotaMensagens();
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++pesquisas;
            if (roteiro)
                roteiro(d);
            else
                d.reject();
        });
        IniciaSessaoCompra({35, 39, 259});
        // The checks before the save have their own suite; the complementary note's runs here.
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
        hoje = Conexao()->ExecSQLScalar(QStringLiteral("SELECT CAST(CURRENT_DATE AS DATE)")).toDate();
        // Notes of the supplier 001/   401: a normal one, one without an access key, a
        // complementary one, one in state "E" and one in state "C"; a normal note of another
        // supplier.
        Conexao()->ExecSQL(
            QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, CHAVEA, FINNFE,"
                           " VLRLIQ, DATCMP) VALUES"
                           " ('001', '    979201', '001', '   401', '1', '     9792', 'F', 'A', '%1', '1', 50, CURRENT_DATE - 1),"
                           " ('001', '    979301', '001', '   401', '1', '     9793', 'F', 'A', NULL, '1', 30, CURRENT_DATE - 1),"
                           " ('001', '    979401', '001', '   401', '1', '     9794', 'F', 'A', '%2', '2', 5, CURRENT_DATE - 1),"
                           " ('001', '    979501', '001', '   999', '1', '     9795', 'F', 'A', '%3', '1', 70, CURRENT_DATE - 1),"
                           " ('001', '    979601', '001', '   401', '1', '     9796', 'F', 'E', '%4', '1', 80, CURRENT_DATE - 1),"
                           " ('001', '    979701', '001', '   401', '1', '     9797', 'F', 'C', '%5', '1', 90, CURRENT_DATE - 1)")
                .arg(ChaveNormal, ChaveComplementar, ChaveOutroFornecedor, ChaveEstadoE, ChaveEstadoC));
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    void TearDown() override
    {
        Fecha();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineValidacaoCompra(nullptr);
        DefineGravacaoCompra(nullptr);
        DefineAutorizador(nullptr);
        DefineAutorizadorPermissoes(nullptr);
    }
    void Fecha()
    {
        if (janela) {
            respostas[PerguntaSair] = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A new purchase of the supplier 001/   401 typed key by key with one item of 125,00,
    // left on the tab of the referenced notes.
    void NovaCompra(const char* nota)
    {
        Fecha();
        AbreJanela();
        ASSERT_NO_FATAL_FAILURE(DigitaChaves(nota));
        ClicaAba(janela->pcNegocios, janela->tsTotais);
        DigitaESai(janela->edValorLiq, QStringLiteral("125,00"));
        ClicaAba(janela->Fichario, janela->FichaProdutos);
        janela->btIncluiItem->click();
        const int linha = dm->qr_Produto->RecNo() - 1;
        DigitaItem(linha, "REFPRO", QStringLiteral("RC857"));
        DigitaItem(linha, "QTDCOM", QStringLiteral("10"));
        DigitaItem(linha, "VLRITE_UNI", QStringLiteral("12,5"));
        ClicaAba(janela->pcNegocios, janela->tsReferencias);
        mensagens.clear();
    }
    void DigitaItem(int linha, const char* campo, const QString& texto) { DigitaCelula(janela->gd_Produtos, linha, campo, texto); }
    static QLineEdit* Texto(QWidget* editor)
    {
        auto* ed = qobject_cast<QLineEdit*>(editor);
        return ed ? ed : editor->findChild<QLineEdit*>();
    }
    // The key cell of the current row opened for typing.
    QWidget* EditaChave()
    {
        TZQuery* r = dm->qr_COMXCOM;
        return EditaCelula(janela->gd_Referencias, r->RecNo() - 1, QStringLiteral("VIRTUAL"));
    }
    // "Inclui", the key typed in its cell and the cell left.
    void IncluiPelaChave(const QString& chave)
    {
        janela->btIncluirNotaReferencia->click();
        QWidget* editor = EditaChave();
        ASSERT_NE(editor, nullptr);
        QLineEdit* ed = Texto(editor);
        ASSERT_NE(ed, nullptr);
        Teclas(ed, chave);
        ConfirmaCelula(janela->gd_Referencias, editor);
        QApplication::processEvents();
    }
    // "Inclui" and the button of the key cell: the purchase search runs its script.
    void IncluiPelaPesquisa()
    {
        janela->btIncluirNotaReferencia->click();
        QWidget* editor = EditaChave();
        ASSERT_NE(editor, nullptr);
        QWidget* caixa = editor->findChild<QToolButton*>(QStringLiteral("botao")) ? editor : editor->parentWidget();
        auto* botao = caixa->findChild<QToolButton*>(QStringLiteral("botao"));
        ASSERT_NE(botao, nullptr);
        botao->click();
        QApplication::processEvents();
        QApplication::setActiveWindow(janela);
    }
    // The search's script: the last month searched and the purchase of the sequence chosen
    // (none: the search is left with Esc). The purchases offered are kept.
    void Escolhe(const QString& sequencia)
    {
        roteiro = [this, sequencia](TfrmAchaBase& d) {
            d.DefineData(QStringLiteral("edInicial"), hoje.addDays(-30));
            d.DefineData(QStringLiteral("edFinal"), hoje);
            d.Tecla(Qt::Key_F4);
            oferecidas.clear();
            TZQuery* q = d.Consulta();
            for (int i = 0; q->Active() && i < q->RecordCount(); ++i)
                oferecidas << q->ValorLinha(i, q->IndiceCampo(QStringLiteral("SEQUEN"))).toString().trimmed();
            const int linha = oferecidas.indexOf(sequencia);
            if (sequencia.isEmpty() || linha < 0) {
                d.Tecla(Qt::Key_Escape);
                return;
            }
            d.EscolheLinha(linha);
            d.Tecla(Qt::Key_F12);
        };
    }
    // OK clicked; the message list met on the way is kept (its lines joined by "|") and
    // confirmed, any other dialog closed.
    void Ok()
    {
        lista.clear();
        QTimer vigia;
        vigia.setInterval(15);
        QObject::connect(&vigia, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (auto* m = qobject_cast<TFrmMensagem*>(w)) {
                QString t = m->re_Mensagem->toPlainText();
                t.remove(QLatin1Char('\r'));
                lista << t.split(QLatin1Char('\n'));
                m->bt_Confirmar->click();
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                d->reject();
            }
        });
        vigia.start();
        janela->btOk->click();
        vigia.stop();
        QApplication::processEvents();
    }
    // The referenced notes stored for the purchase of a note: "CODFIL/FILDOC>FILCOM SEQCOM"
    // of each row ("?" for a missing part).
    std::string Referencias(const char* nota) const
    {
        return Conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT string_agg(CODFIL || '/' || FILDOC || '>' || COALESCE(FILCOM, '?')"
                                           " || COALESCE(TRIM(SEQCOM), '?'), ',' ORDER BY SEQCOM) FROM ZV_COMXCOM WHERE SEQDOC = '%1'")
                                .arg(Sequencia(nota)))
            .toString()
            .toStdString();
    }

    std::function<void(TfrmAchaBase&)> roteiro;
    QStringList oferecidas;
    QStringList lista;
    int pesquisas = 0;
    QDate hoje;
};

} // namespace

// A row added with "Inclui" and left without a key, however it is left, is dropped: the
// purchase is saved without a reference pointing at nothing. A key typed and OK clicked
// with its cell still open is looked up before the save.
TEST_F(NotasReferencia, LinhaSemChaveNaoEGravada)
{
    struct Caso {
        const char* nome;
        const char* nota;
        std::function<void()> deixa;
        const char* gravadas;
    };
    const char* normal = "001/001>001979201";
    const Caso casos[] = {
        {"OK logo após Inclui", "9711", [this] { janela->btIncluirNotaReferencia->click(); }, ""},
        {"Tab para fora da célula", "9712",
         [this] {
             janela->btIncluirNotaReferencia->click();
             Tecla(janela->gd_Referencias, Qt::Key_Tab);
             EXPECT_EQ(dm->qr_COMXCOM->RecordCount(), 0) << "the row is dropped when its cell is left";
         },
         ""},
        {"clique em outra linha", "9713",
         [this] {
             IncluiPelaChave(ChaveNormal);
             janela->btIncluirNotaReferencia->click();
             ASSERT_EQ(dm->qr_COMXCOM->RecordCount(), 2);
             ClicaCelula(janela->gd_Referencias, Celula(janela->gd_Referencias, 0, QStringLiteral("NUMNOT")));
             EXPECT_EQ(dm->qr_COMXCOM->RecordCount(), 1);
             EXPECT_EQ(dm->qr_COMXCOM->State(), TZDataSetState::dsBrowse);
         },
         normal},
        {"chave digitada e apagada", "9714",
         [this] {
             janela->btIncluirNotaReferencia->click();
             QWidget* editor = EditaChave();
             ASSERT_NE(editor, nullptr);
             QLineEdit* ed = Texto(editor);
             ASSERT_NE(ed, nullptr);
             Teclas(ed, QStringLiteral("3526"));
             ed->selectAll();
             Tecla(ed, Qt::Key_Delete);
             ConfirmaCelula(janela->gd_Referencias, editor);
         },
         ""},
        {"chave digitada e OK com a célula aberta", "9715",
         [this] {
             janela->btIncluirNotaReferencia->click();
             QWidget* editor = EditaChave();
             ASSERT_NE(editor, nullptr);
             QLineEdit* ed = Texto(editor);
             ASSERT_NE(ed, nullptr);
             Teclas(ed, ChaveNormal);
         },
         normal},
        {"chave digitada e clique em outra linha", "9716",
         [this] {
             IncluiPelaChave(ChaveNormal);
             janela->btIncluirNotaReferencia->click();
             QWidget* editor = EditaChave();
             ASSERT_NE(editor, nullptr);
             QLineEdit* ed = Texto(editor);
             ASSERT_NE(ed, nullptr);
             Teclas(ed, ChaveEstadoE);
             ClicaCelula(janela->gd_Referencias, Celula(janela->gd_Referencias, 0, QStringLiteral("NUMNOT")));
             QApplication::processEvents();
             EXPECT_EQ(dm->qr_COMXCOM->RecordCount(), 2);
         },
         "001/001>001979201,001/001>001979601"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        NovaCompra(c.nota);
        c.deixa();
        Ok();
        ASSERT_FALSE(Sequencia(c.nota).isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_EQ(Referencias(c.nota), c.gravadas) << mensagens.join('|').toStdString();
    }
}

// A complementary note (purpose "2") needs a reference: a blank row does not count, and
// the save is refused with the message; a normal note picked by its key does count.
TEST_F(NotasReferencia, ComplementarComLinhaVaziaERecusada)
{
    int gravacoes = 0;
    DefineValidacaoCompra(nullptr);
    DefineGravacaoCompra([&gravacoes](TfrmRegCompras&) { return ++gravacoes, 0; });
    DefineAutorizador([](QString&, QString&, int, bool) { return 0; });
    DefineAutorizadorPermissoes([](QString&, QString&, QString&, int, bool) { return 0; });
    NovaCompra("9721");
    ClicaAba(janela->pcdados, janela->tsFiscais);
    const int complementar = janela->DBFINNFE->findText(QStringLiteral("Complementar"), Qt::MatchContains);
    ASSERT_GE(complementar, 0);
    ZVControles::Escolhe(janela->DBFINNFE, complementar);
    ASSERT_EQ(dm->qrDin_Compra->FieldByName("FINNFE").AsString(), "2");
    ClicaAba(janela->pcNegocios, janela->tsReferencias);

    janela->btIncluirNotaReferencia->click();
    Ok();
    EXPECT_TRUE(lista.contains(MsgComplementar)) << lista.join('|').toStdString();
    EXPECT_EQ(gravacoes, 0);
    EXPECT_TRUE(dm->qr_COMXCOM->IsEmpty());

    IncluiPelaChave(ChaveNormal);
    ASSERT_EQ(dm->qr_COMXCOM->RecordCount(), 1) << mensagens.join('|').toStdString();
    Ok();
    EXPECT_FALSE(lista.contains(MsgComplementar)) << lista.join('|').toStdString();
}

// The button of the key cell: the search offers only the window's supplier and normal
// notes; a note without an access key is refused and its row dropped, a cancelled search
// drops the row, a normal note fills it and the save stamps it with the purchase's key.
TEST_F(NotasReferencia, NotaPelaPesquisa)
{
    NovaCompra("9731");
    TZQuery* r = dm->qr_COMXCOM;
    struct Caso {
        const char* nome;
        QString escolha;
        QString mensagem;
        int linhas;
    } casos[] = {
        {"sem chave", QStringLiteral("979301"), QStringLiteral("Aviso: Nota vinculada deve possuir \"Chave\".\r\n"), 0},
        {"pesquisa cancelada", QString(), QString(), 0},
        {"nota normal", QStringLiteral("979201"), QString(), 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        pesquisas = 0;
        Escolhe(c.escolha);
        IncluiPelaPesquisa();
        EXPECT_EQ(pesquisas, 1);
        EXPECT_EQ(mensagens.join('|').toStdString(), c.mensagem.toStdString());
        EXPECT_EQ(r->RecordCount(), c.linhas);
        EXPECT_EQ(r->State(), TZDataSetState::dsBrowse);
        EXPECT_TRUE(oferecidas.contains("979201") && oferecidas.contains("979301")) << oferecidas.join(',').toStdString();
        EXPECT_FALSE(oferecidas.contains("979401") || oferecidas.contains("979501")) << oferecidas.join(',').toStdString();
    }
    EXPECT_EQ((r->FieldByName("NUMNOT").AsString().trimmed() + "/" + r->FieldByName("VIRTUAL").AsString()).toStdString(),
              ("9792/" + ChaveNormal).toStdString());
    Ok();
    EXPECT_EQ(Referencias("9731"), "001/001>001979201") << mensagens.join('|').toStdString();
}

// The status cell shows the referenced purchase's picture (50 for "E", 9 for "C", 24 for
// any other state); the key cell, the only one typed, has the info colour, the others the
// face colour.
TEST_F(NotasReferencia, FiguraDaSituacao)
{
    NovaCompra("9741");
    for (const QString& chave : {ChaveEstadoE, ChaveEstadoC, ChaveNormal})
        IncluiPelaChave(chave);
    ASSERT_EQ(dm->qr_COMXCOM->RecordCount(), 3) << mensagens.join('|').toStdString();
    TZGrade* g = janela->gd_Referencias;
    QStringList vistas;
    for (int linha = 0; linha < 3; ++linha)
        vistas << QString::number(g->FiguraCelula(linha, QStringLiteral("FLGEST")));
    EXPECT_EQ(vistas.join(','), "50,9,24");
    EXPECT_FALSE(Celula(g, 0, QStringLiteral("FLGEST")).data(Qt::DecorationRole).isNull());
    const QModelIndex chave = Celula(g, 0, QStringLiteral("VIRTUAL")), nome = Celula(g, 0, QStringLiteral("NUMNOT"));
    EXPECT_EQ(chave.data(Qt::BackgroundRole).value<QColor>(), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(nome.data(Qt::BackgroundRole).value<QColor>(), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(nome.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
}
