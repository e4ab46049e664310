// The characterisation frame in a small host window, driven through its inspector as a
// person types: each kind's checks and the cut of a number's decimals, the tree with its
// groups and an attribute whose group is gone, two grade items of one product written by
// one Grava, the mandatory attributes left empty, a partner's tree collapsed on load, and a
// failed write that leaves the caller's transaction alone and the values pending.
#include "ZVFCRTCAD.h"
#include "ZVInspetorDados.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUCaracterizacao.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUTransacao.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QVBoxLayout>

using namespace ZVControles;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class FrameCaracterizacao : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(QString::fromUtf8(
            "DELETE FROM TD_LCR; DELETE FROM TD_CRT; DELETE FROM TD_DET;"
            "INSERT INTO TD_DET (CODTAB, USODET, DESDET, PAIDET, ORDDET) VALUES "
            "(1, 'P', 'Medidas', NULL, 0), (2, 'P', 'Peso', 1, 1), (3, 'G', 'Calçado', NULL, 0);"
            "INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, ORDCRT, CODDET, TIPCRT, MINCRT, MAXCRT, DECCRT, NN_CRT) VALUES "
            "(11, 'Altura', 'P', 1, 1, 'N', '1', '10', 0, 'F'),"
            "(12, 'Largura', 'P', 2, 1, 'N', NULL, NULL, 2, 'T'),"
            "(13, 'Gramas', 'P', 3, 2, 'N', '1.5', '10', 1, 'F'),"
            "(14, 'Letra', 'P', 4, NULL, 'S', 'B', 'D', NULL, 'T'),"
            "(15, 'Validade', 'P', 5, NULL, 'D', '01/01/2024', '31/12/2024', NULL, 'F'),"
            "(16, 'Importado', 'P', 6, NULL, 'L', NULL, NULL, NULL, 'F'),"
            "(17, 'Origem', 'P', 7, 99, 'C', NULL, NULL, NULL, 'F'),"
            "(21, 'Solado', 'G', 1, 3, 'S', NULL, NULL, NULL, 'T'),"
            "(31, 'Porte', 'C', 1, NULL, 'S', NULL, NULL, NULL, 'F');"
            "INSERT INTO TD_LCR (CODTAB, CODCRT, DESLES, ORDLIS) VALUES (1, 17, 'Nacional', 2), (2, 17, 'Chinesa', 1);"));
    }

protected:
    QWidget host;
    TfrmCaraterizacaoCadastro* frame = nullptr;
    QStringList mensagens;
    void SetUp() override
    {
        auto* l = new QVBoxLayout(&host);
        frame = new TfrmCaraterizacaoCadastro(&host, Conexao());
        l->addWidget(frame);
        l->addWidget(new QLineEdit(&host));
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return idOK;
        });
        host.resize(500, 400);
        Ativa(&host);
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    QTreeWidgetItem* Item(const QString& id) { return frame->di_Caracterizacao->ItemPorIdentificador(id); }
    // The value typed into the item's editor and confirmed with Enter.
    void Digita(const QString& id, const QString& valor)
    {
        TInspetorDados* di = frame->di_Caracterizacao;
        di->ConfirmaEdicao();
        QApplication::processEvents();
        QTreeWidgetItem* item = Item(id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        di->setFocus();
        di->setCurrentItem(item, 1);
        di->EditaAtual();
        QWidget* editor = di->EditorAberto();
        ASSERT_NE(editor, nullptr) << id.toStdString();
        editor->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->selectAll();
            Tecla(e, Qt::Key_Delete);
            Teclas(e, valor);
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            d->setDate(QDate::fromString(valor, "dd/MM/yyyy"));
        } else if (auto* c = qobject_cast<QCheckBox*>(editor)) {
            c->setChecked(valor == "T");
        } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
            c->setCurrentIndex(c->findText(valor));
        }
        Tecla(editor, Qt::Key_Return);
        di->ConfirmaEdicao();
        QApplication::processEvents();
    }
    QString Pendente(TZQuery* q, int codcrt)
    {
        const QVariant v = q->Lookup({"CODCRT"}, {codcrt}, "DESCRT");
        return v.isValid() ? v.toString() : QStringLiteral("<sem linha>");
    }
    QString Texto(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
};

TEST_F(FrameCaracterizacao, ArvoreDoUsoComGruposEAtributoSemGrupoNoTopo)
{
    frame->CarregaProduto("001", "  174");
    TInspetorDados* di = frame->di_Caracterizacao;
    QStringList topo;
    for (int i = 0; i < di->topLevelItemCount(); ++i)
        topo << TInspetorDados::Identificador(di->topLevelItem(i));
    // The group first, then the root attributes in order; Origem's group is not of this tree.
    EXPECT_EQ(topo, (QStringList{"01", "114", "115", "116", "117"}));
    EXPECT_EQ(Item("02")->parent(), Item("01"));
    EXPECT_EQ(Item("113")->parent(), Item("02"));
    EXPECT_EQ(Item("111")->parent(), Item("01"));
    EXPECT_EQ(TInspetorDados::Tipo(Item("01")), ieGrupo);
    EXPECT_EQ(TInspetorDados::Tipo(Item("116")), ieMarca);
    EXPECT_EQ(TInspetorDados::Tipo(Item("115")), ieData);
    EXPECT_EQ(TInspetorDados::Lista(Item("117")), (QStringList{"Chinesa", "Nacional"}));
    EXPECT_EQ(Item("131"), nullptr);
    // No attribute of addresses: an empty inspector and nothing missing.
    frame->CarregaEndereco("001", "     7", "001", 1);
    EXPECT_EQ(di->topLevelItemCount(), 0);
    EXPECT_EQ(frame->VerificaObrigatorios(), "");
}

// Each kind's checks: the message shown, what the item keeps and the pending value.
TEST_F(FrameCaracterizacao, ValoresChecadosPorTipo)
{
    struct Caso {
        const char* id;
        const char* digitado;
        const char* mensagem;  // "" none
        const char* fica;      // the item's text and the pending value afterwards
        int codcrt;
    };
    const Caso casos[] = {
        {"111", "5", "", "5", 11},
        {"111", "11", "Erro: O Valor digitado para o campo Altura deve estar entre: 1 e 10 .", "", 11},
        {"111", "0", "Erro: O Valor digitado para o campo Altura deve estar entre: 1 e 10 .", "", 11},
        {"111", "1,5", "Erro: O campo Altura não permite valores com decimais.", "", 11},
        {"111", "abc", "Erro: 'abc' não é um valor numérico válido", "", 11},
        {"112", "12,345", "Aviso: A precisão deste valor esta maior que a definida em cadastro. O valor será truncado.",
         "12,34", 12},
        {"112", "12,3", "", "12,3", 12},
        {"112", "7", "", "7", 12},
        {"113", "9,99", "Aviso: A precisão deste valor esta maior que a definida em cadastro. O valor será truncado.",
         "9,9", 13},
        {"113", "1,2", "Erro: O Valor digitado para o campo Gramas deve estar entre: 1,5 e 10 .", "", 13},
        {"114", "C", "", "C", 14},
        {"114", "E", "Erro: O Valor digitado para o campo Letra deve estar entre: B e D .", "", 14},
        {"114", "A", "Erro: O Valor digitado para o campo Letra deve estar entre: B e D .", "", 14},
        {"115", "15/06/2024", "", "15/06/2024", 15},
        {"115", "01/01/2025", "Erro: O Valor digitado para o campo Validade deve estar entre: 01/01/2024 e 31/12/2024 .",
         "", 15},
        {"116", "T", "", "T", 16},
        {"117", "Nacional", "", "Nacional", 17},
    };
    frame->CarregaProduto("001", "  174");
    for (const Caso& c : casos) {
        mensagens.clear();
        Digita(c.id, QString::fromUtf8(c.digitado));
        const QString esperada = QString::fromUtf8(c.mensagem);
        EXPECT_EQ(mensagens, esperada.isEmpty() ? QStringList() : QStringList{esperada}) << c.id << " " << c.digitado;
        EXPECT_EQ(TInspetorDados::Texto(Item(c.id)), QString::fromUtf8(c.fica)) << c.id << " " << c.digitado;
        EXPECT_EQ(Pendente(frame->qr_Pro, c.codcrt), QString::fromUtf8(c.fica)) << c.id << " " << c.digitado;
    }
    // A refused value leaves the user in the inspector.
    mensagens.clear();
    Digita("111", "99");
    EXPECT_EQ(frame->di_Caracterizacao->currentItem(), Item("111"));
}

TEST_F(FrameCaracterizacao, RegrasDeValorETiposDeLimite)
{
    // A "." is the decimal point only without a comma; beside one it separates thousands.
    const TAtributoCaracterizacao numero{"Peso", "N", "", "", "2"};
    struct Caso {
        const char* digitado;
        const char* valor;
        bool aviso;
    };
    for (const Caso& c : {Caso{"1.2345", "1.23", true}, Caso{"1.234,56", "1.234,56", false},
                          Caso{"1.234,567", "1.234,56", true}, Caso{"12,3", "12,3", false}}) {
        const TValorCaracterizacao r = ValidaValorCaracterizacao(numero, c.digitado);
        EXPECT_TRUE(r.aceito) << c.digitado;
        EXPECT_EQ(r.avisoPrecisao, c.aviso) << c.digitado;
        EXPECT_EQ(r.valor, c.valor) << c.digitado;
    }
    EXPECT_EQ(ValidaData("31/02/2024"), QString::fromUtf8("31/02/2024 não é uma data válida"));
    EXPECT_EQ(ValidaData("01/03/24"), "");
    EXPECT_EQ(ValidaData("1/3/2024"), QString::fromUtf8("1/3/2024 não é uma data válida"));
}

TEST_F(FrameCaracterizacao, ObrigatoriosVaziosUmaLinhaCada)
{
    frame->CarregaProduto("001", "  174");
    EXPECT_EQ(frame->VerificaObrigatorios(),
              QString::fromUtf8("O campo Largura é obrigatório.\r\nO campo Letra é obrigatório.\r\n"));
    Digita("112", "3");
    Digita("114", "C");
    EXPECT_EQ(frame->VerificaObrigatorios(), "");
}

TEST_F(FrameCaracterizacao, DoisItensDaGradeGravadosPorUmGrava)
{
    Conexao()->ExecSQL("DELETE FROM ZV_CRTXGRA WHERE CODMAT = '  174'");
    frame->CarregaGrade("001", "  174", 1, 2);
    Digita("121", "Borracha");
    frame->CarregaGrade("001", "  174", 1, 3);
    EXPECT_EQ(TInspetorDados::Texto(Item("121")), "");
    Digita("121", "Couro");
    // Back on the first item its value is still there, pending.
    frame->CarregaGrade("001", "  174", 1, 2);
    EXPECT_EQ(TInspetorDados::Texto(Item("121")), "Borracha");
    EXPECT_FALSE(Conexao()->InTransaction());
    frame->Grava();
    EXPECT_FALSE(frame->AlteracoesPendentes());
    EXPECT_EQ(Texto("SELECT STRING_AGG(CODCOR || '/' || CODTAM || '=' || DESCRT || ':' || TIPCRT || USODET, ' ' "
                    "ORDER BY CODTAM) FROM ZV_CRTXGRA WHERE FILMAT = '001' AND CODMAT = '  174' AND CODCRT = 21"),
              "1/2=Borracha:SG 1/3=Couro:SG");
    // Changed and written again: the row is updated, no second row.
    Digita("121", "Sintético");
    frame->Grava();
    EXPECT_EQ(Texto("SELECT STRING_AGG(CODTAM || '=' || DESCRT, ' ' ORDER BY CODTAM) FROM ZV_CRTXGRA "
                    "WHERE CODMAT = '  174' AND CODCRT = 21"),
              QString::fromUtf8("2=Sintético 3=Couro"));
}

// A new product's values typed before it had its code take the code it was saved with.
TEST_F(FrameCaracterizacao, ChaveDadaNaGravacao)
{
    frame->CarregaProduto("001", "");
    Digita("114", "B");
    frame->AjustaChave("001", "  988");
    frame->Grava();
    EXPECT_EQ(Texto("SELECT DESCRT FROM ZV_CRTXPRO WHERE FILMAT = '001' AND CODMAT = '  988' AND CODCRT = 14"), "B");
}

// Inside a transaction of the caller the write neither commits nor, failing, rolls back:
// the failure reaches the caller and the values stay pending.
TEST_F(FrameCaracterizacao, FalhaNaGravacaoDeixaATransacaoDoChamador)
{
    Conexao()->ExecSQL("DELETE FROM ZV_CRTXCLI WHERE FILCLI = '001' AND CODCLI = '     7'");
    frame->CarregaParceiro("001", "     7");
    Digita("131", "Grande");
    Conexao()->ExecSQL("INSERT INTO ZV_CRTXCLI (FILCLI, CODCLI, CODCRT, USODET, DESCRT) VALUES ('001', '     7', 31, 'C', 'X')");
    Conexao()->StartTransaction();
    EXPECT_THROW(frame->Grava(), Exception);
    EXPECT_TRUE(Conexao()->InTransaction());
    Conexao()->Rollback();
    EXPECT_TRUE(frame->AlteracoesPendentes());
    // The other session's row gone, the same pending value is written.
    Conexao()->ExecSQL("DELETE FROM ZV_CRTXCLI WHERE FILCLI = '001' AND CODCLI = '     7'");
    frame->Grava();
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Texto("SELECT DESCRT FROM ZV_CRTXCLI WHERE FILCLI = '001' AND CODCLI = '     7' AND CODCRT = 31"), "Grande");
}

TEST_F(FrameCaracterizacao, ParceiroCarregaContraidoEBotoesGuardamOEstado)
{
    TfrmCaraterizacaoCadastro::GravaExpandido(true);
    frame->CarregaProduto("001", "  174");
    EXPECT_TRUE(Item("01")->isExpanded());
    frame->CarregaParceiro("001", "     7");
    EXPECT_FALSE(TfrmCaraterizacaoCadastro::LeExpandido());
    frame->btnExpandeTudo->click();
    EXPECT_TRUE(TfrmCaraterizacaoCadastro::LeExpandido());
    frame->btnContraiTudo->click();
    EXPECT_FALSE(TfrmCaraterizacaoCadastro::LeExpandido());
    frame->CarregaProduto("001", "  174");
    EXPECT_FALSE(Item("01")->isExpanded());
    TfrmCaraterizacaoCadastro::GravaExpandido(true);
}

// Leaving the inspector on an attribute nobody touched leaves an empty row for it.
TEST_F(FrameCaracterizacao, SairSemDigitarDeixaLinhaVazia)
{
    frame->CarregaProduto("001", "  174");
    TInspetorDados* di = frame->di_Caracterizacao;
    di->setFocus();
    di->setCurrentItem(Item("116"), 1);
    QApplication::processEvents();
    host.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Pendente(frame->qr_Pro, 16), "");
    EXPECT_TRUE(frame->AlteracoesPendentes());
}

// Stored values are shown as read, except a date that does not read as one.
TEST_F(FrameCaracterizacao, DataArmazenadaInvalidaNaoEMostrada)
{
    struct Caso {
        const char* armazenado;
        const char* mostrado;
    };
    for (const Caso& c : {Caso{"15/06/2024", "15/06/2024"}, Caso{"ontem", ""}, Caso{"31/02/2024", ""}}) {
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_CRTXPRO WHERE FILMAT = '001' AND CODMAT = '  174'"));
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CRTXPRO (FILMAT, CODMAT, CODCRT, DESCRT, TIPCRT, USODET) "
                                          "VALUES ('001', '  174', 15, %1, 'D', 'P'), ('001', '  174', 14, 'C', 'S', 'P')")
                               .arg(QuotedStr(QString::fromLatin1(c.armazenado))));
        frame->CarregaProduto("001", "  174");
        EXPECT_EQ(TInspetorDados::Texto(Item("115")), QString::fromLatin1(c.mostrado)) << c.armazenado;
        EXPECT_EQ(TInspetorDados::Texto(Item("114")), "C") << c.armazenado;
    }
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_CRTXPRO WHERE FILMAT = '001' AND CODMAT = '  174'"));
}

} // namespace
