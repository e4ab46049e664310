// "Custo médio produtos da filial" as the cost controller uses it, on the demo's stock rows
// with a few marked pending: a branch recalculated with an error forced at its fifth row
// (the four before it kept, one message, the run stopped and answered false), the run taken
// up again, all branches, nothing pending, the refusals; and the legal inventory book, which
// reaches the same routine without the dialog and stops when it fails.
#include "ZVDCusMed.h"
#include "ZVFCusMed.h"
#include "ZVFINVLE.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURecalculoCusto.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <memory>

using namespace ZVControles;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kErro = QStringLiteral("Erro atualizando Custo Médio. Erro: ");

class CustoMedio : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            caixas << QStringLiteral("%1|%2").arg(m.titulo).arg(m.tipo);
            return int(idOK);
        });
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        ApelidoUsuario = QStringLiteral("GERENTE");
        Prepara();
        dm = std::make_unique<TdmCusMed>(nullptr, Conexao());
    }
    void TearDown() override
    {
        Desbloqueia();
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        DefineRespostaMensagens(nullptr);
    }
    // Every stock row up to date except six of branch 001's main stock (ATU_CM 'F') and one
    // of branch 002's (ATU_CM empty, which counts as pending as well).
    void Prepara()
    {
        Desbloqueia();
        Conexao()->ExecSQL("UPDATE ZV_SAL SET ATU_CM = 'T'");
        for (const char* f : {"UPDATE ZV_SAL SET ATU_CM = 'F' WHERE CODMUL = 0 AND (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM) IN "
                              "(SELECT CODFIL, FILMAT, CODMAT, CODCOR, CODTAM FROM ZV_SAL WHERE CODFIL = '001' AND CODMUL = 0 "
                              "ORDER BY FILMAT, CODMAT, CODCOR, CODTAM LIMIT 6)",
                              "UPDATE ZV_SAL SET ATU_CM = NULL WHERE CODMUL = 0 AND (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM) IN "
                              "(SELECT CODFIL, FILMAT, CODMAT, CODCOR, CODTAM FROM ZV_SAL WHERE CODFIL = '002' AND CODMUL = 0 "
                              "ORDER BY FILMAT, CODMAT, CODCOR, CODTAM LIMIT 1)"})
            Conexao()->ExecSQL(QString::fromLatin1(f));
        pendentes001 = Pendentes("001");
    }
    // The pending rows of kind 0 ("branch/product/division item/subdivision item"), in key order.
    QStringList Pendentes(const QString& filial = QString())
    {
        TZQuery q(Conexao());
        q.SQL().Add("SELECT CODFIL || '/' || TRIM(CODMAT) || '/' || CODCOR || '/' || CODTAM AS CHAVE");
        q.SQL().Add("  FROM ZV_SAL WHERE COALESCE(ATU_CM, 'F') = 'F' AND CODMUL = 0");
        if (!filial.isEmpty())
            q.SQL().Add("AND CODFIL = :CODFIL");
        q.SQL().Add("ORDER BY CODFIL, FILMAT, CODMAT, CODCOR, CODTAM");
        if (!filial.isEmpty())
            q.ParamByName("CODFIL").SetAsString(filial);
        q.Open();
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("CHAVE").AsString();
        return l;
    }
    // The database refuses the recalculation of the n-th (from 1) pending row of branch 001.
    void Bloqueia(int n)
    {
        const QStringList chave = pendentes001.value(n - 1).split('/');
        Conexao()->ExecSQL("CREATE OR REPLACE FUNCTION TESTE_CUSTO_BLOQUEADO() RETURNS TRIGGER AS $$ "
                           "BEGIN RAISE EXCEPTION 'custo bloqueado'; END $$ LANGUAGE plpgsql");
        Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_CUSTO_BLOQUEADO BEFORE UPDATE ON ZV_SAL FOR EACH ROW "
                           "WHEN (NEW.ATU_CM = 'T' AND OLD.CODFIL = '001' AND TRIM(OLD.CODMAT) = '"
                           + chave.value(1) + "' AND OLD.CODCOR = " + chave.value(2) + " AND OLD.CODTAM = " + chave.value(3)
                           + ") EXECUTE FUNCTION TESTE_CUSTO_BLOQUEADO()");
        bloqueado = true;
    }
    void Desbloqueia()
    {
        if (bloqueado)
            Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_CUSTO_BLOQUEADO ON ZV_SAL");
        bloqueado = false;
    }
    TfrmCusMed* Abre()
    {
        janela = new TfrmCusMed(nullptr, dm.get());
        Ativa(janela);
        return janela;
    }

    std::unique_ptr<TdmCusMed> dm;
    QPointer<TfrmCusMed> janela;
    QStringList mensagens, caixas, pendentes001;
    bool bloqueado = false;
};

TEST_F(CustoMedio, FilialComErroNoMeioEDepoisOResto)
{
    ASSERT_EQ(pendentes001.size(), 6);
    const QStringList pendente002 = Pendentes("002");
    ASSERT_EQ(pendente002.size(), 1);
    Bloqueia(5);
    Abre();
    EXPECT_EQ(janela->mmNota->toPlainText().split('\n'), TfrmCusMed::LinhasNota());
    EXPECT_EQ(janela->bt_OK->toolTip(), "Executar. Via teclado F12");
    Escolhe(janela->cb_filial, janela->cb_filial->findData(QStringLiteral("001")));
    janela->bt_OK->click();

    // The four rows before the refused one stay done; the run stops there with one message.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(kErro)) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("custo bloqueado"));
    EXPECT_EQ(caixas, QStringList{"Aviso|0"});
    EXPECT_EQ(Pendentes("001"), pendentes001.mid(4));
    EXPECT_EQ(Pendentes("002"), pendente002);
    EXPECT_EQ(janela->lRegistro->text(), "4 de 6");
    EXPECT_EQ(janela->Gg_Filial->maximum(), 6);
    EXPECT_EQ(janela->Gg_Filial->value(), 5);
    EXPECT_TRUE(janela->bt_OK->isEnabled());

    // A later run takes up the rest.
    mensagens.clear();
    Desbloqueia();
    Tecla(janela->cb_filial, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(Pendentes("001").isEmpty());
    EXPECT_EQ(janela->lRegistro->text(), "1 de 2");
    EXPECT_EQ(janela->Gg_Filial->value(), 2);

    // "Todas as Filiais" empties and locks the branch list; the other branch's row is done.
    janela->ck_Filial->click();
    EXPECT_FALSE(janela->cb_filial->isEnabled());
    EXPECT_EQ(janela->cb_filial->currentIndex(), -1);
    Tecla(janela->ck_Filial, Qt::Key_F12);
    EXPECT_TRUE(Pendentes().isEmpty());
    EXPECT_EQ(janela->lRegistro->text(), "0 de 1");

    // Nothing pending: nothing runs and the gauge stays at 0.
    janela->bt_OK->click();
    EXPECT_EQ(janela->Gg_Filial->value(), 0);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
}

TEST_F(CustoMedio, SemFilialNadaRodaEEscFecha)
{
    Abre();
    janela->ck_Filial->click();
    janela->ck_Filial->click();
    EXPECT_TRUE(janela->cb_filial->isEnabled());
    janela->bt_OK->click();
    EXPECT_EQ(mensagens, QStringList{"Escolha todas as filiais ou especifique uma!"});
    EXPECT_EQ(caixas, QStringList{"Aviso|1"});
    EXPECT_EQ(Pendentes("001"), pendentes001);
    Tecla(janela->cb_filial, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull()) << "Esc closes and frees the dialog";
}

// Esc and the close button pressed while a run lets the screen repaint wait for it: the
// dialog is neither hidden nor freed under the routine, and every pending row is done.
TEST_F(CustoMedio, EscDuranteAExecucaoEsperaOFim)
{
    Abre();
    Escolhe(janela->cb_filial, janela->cb_filial->findData(QStringLiteral("001")));
    QCoreApplication::postEvent(janela, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QTimer::singleShot(0, janela.data(), [this] {
        EXPECT_FALSE(janela->cb_filial->isEnabled());
        janela->close();
    });
    janela->bt_OK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(janela.isNull());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(Pendentes("001").isEmpty());
    EXPECT_TRUE(janela->cb_filial->isEnabled());
    EXPECT_TRUE(janela->bt_OK->isEnabled());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
}

// The legal inventory book brings the branch's costs up to date through the same routine,
// without the dialog: a failure stops it with its own message, nothing printed; once the
// database lets the rest through, the book prints.
TEST_F(CustoMedio, LivroDeInventarioUsaARotina)
{
    Bloqueia(2);
    QPointer<TfrmInventarioLegal> livro = new TfrmInventarioLegal();
    Ativa(livro);
    Escolhe(livro->cbFilial, livro->cbFilial->findData(QStringLiteral("001")));
    TImpressaoTeste opcoes;
    opcoes.pdf = QDir::temp().filePath(QStringLiteral("custo_medio_livro.pdf"));
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { livro->btImprimeClick(); }, opcoes), -1);
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(mensagens[0].startsWith(kErro));
    EXPECT_EQ(mensagens[1], "Problemas ao calcular Custo Médio.");
    EXPECT_EQ(Pendentes("001"), pendentes001.mid(1));

    mensagens.clear();
    Desbloqueia();
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { livro->btImprimeClick(); }, opcoes), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(Pendentes("001").isEmpty());
    EXPECT_EQ(Pendentes("002").size(), 1) << "only the book's branch";
    livro->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete livro.data();

    // The seam itself answers true when everything went through.
    EXPECT_TRUE(RecalculaCustoMedio(QStringLiteral("002"), false));
    EXPECT_TRUE(Pendentes().isEmpty());
}

} // namespace
