// Screen helpers of the data-entry windows, the message list window, the connection
// parameters of the server and the session's constants.
#include "ZVFDUMMY.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFrmMsg.h"
#include "ZVUParametrosConexao.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>

static QColor Fundo(QWidget* w) { return w->palette().color(QPalette::Base); }

TEST(TelaControles, HabilitaEColoreConformeTagEHelpContext)
{
    QWidget janela;
    auto* painel = new QGroupBox(&janela);
    auto* obrigatorio = new QLineEdit(painel);
    obrigatorio->setProperty("Tag", 1);
    obrigatorio->setProperty("HelpContext", 5);
    auto* opcional = new QLineEdit(painel);
    opcional->setProperty("Tag", 1);
    auto* livre = new QLineEdit(painel);
    auto* rotulo = new QLabel("Nome", painel);
    auto* marca = new QCheckBox(painel);
    marca->setProperty("Tag", 1);
    // The check box's handler disables the optional field: it runs after the enabling.
    QObject::connect(marca, &QCheckBox::clicked, opcional, [opcional](bool) { opcional->setEnabled(false); });
    const QColor corLivre = Fundo(livre);
    const QColor corMarca = Fundo(marca);

    HabilitaControles(&janela, false);
    EXPECT_FALSE(obrigatorio->isEnabled());
    EXPECT_TRUE(rotulo->isEnabledTo(painel));
    ColoreCamposObrigatorios(&janela);
    EXPECT_EQ(Fundo(obrigatorio), QApplication::palette().color(QPalette::Button));

    HabilitaControles(&janela, true);
    EXPECT_TRUE(obrigatorio->isEnabled());
    EXPECT_FALSE(opcional->isEnabled());
    opcional->setEnabled(true);
    ColoreCamposObrigatorios(&janela);
    EXPECT_EQ(Fundo(obrigatorio), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(Fundo(opcional), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(Fundo(livre), corLivre);
    EXPECT_EQ(Fundo(marca), corMarca);

    HabilitaControlesTag(painel, 0, false);
    EXPECT_TRUE(obrigatorio->isEnabled());
    HabilitaControlesTag(painel, 1, false);
    EXPECT_FALSE(obrigatorio->isEnabled());
    EXPECT_FALSE(opcional->isEnabled());
    EXPECT_TRUE(livre->isEnabled());
    EXPECT_TRUE(marca->isEnabled());
}

TEST(TelaControles, ColunasDeGradeERtf)
{
    QStringList colunas = {"CODPRO\t10\tCódigo", "DESPROLONGA\t30\tDescrição"};
    // A name contained in a longer field name counts as present.
    EXPECT_FALSE(AdicionaColunaGrade(colunas, "DESPRO", "DESPRO\t20\tDesc", -1));
    EXPECT_TRUE(AdicionaColunaGrade(colunas, "PRECO", "PRECO\t8\tPreço", 0));
    EXPECT_EQ(colunas.first(), "PRECO\t8\tPreço");
    EXPECT_FALSE(RemoveColunaGrade(colunas, "DESPRO"));
    EXPECT_TRUE(RemoveColunaGrade(colunas, " CODPRO "));
    EXPECT_EQ(colunas.size(), 2);

    EXPECT_EQ(ConverteRtfTexto(""), "");
    EXPECT_EQ(ConverteRtfTexto("  "), "  ");
    EXPECT_EQ(ConverteRtfTexto("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Linha 1\\par Cora\\'e7\\'e3o \\{x\\}\\par}"),
              QString::fromUtf8("Linha 1\r\nCoração {x}\r\n"));
}

// The button pictures come from the shared lists of the resource form.
TEST(TelaControles, GlyphDaListaCompartilhada)
{
    QPushButton botao;
    CarregaGlyphBotao(&botao, 5, 16);
    EXPECT_FALSE(botao.icon().isNull());
    EXPECT_EQ(botao.iconSize(), QSize(16, 16));
    CarregaGlyphBotao(&botao, 5, 32);
    EXPECT_EQ(botao.iconSize(), QSize(24, 24));
}

TEST(FrmMensagem, LinhasTituloETeclas)
{
    TFrmMensagem f;
    f.AdicionaMensagem("primeira", false);
    f.AdicionaMensagem("segunda", false);
    EXPECT_EQ(f.re_Mensagem->toPlainText(), "primeira\nsegunda");
    f.AdicionaMensagem("terceira", true);
    EXPECT_EQ(f.re_Mensagem->toPlainText(), "terceira");
    // One line per break, whichever pair of characters ends a line.
    f.AdicionaMensagem("\n\rum\n\rdois\r\ntres\n\r\n\rquatro", true);
    EXPECT_EQ(f.re_Mensagem->toPlainText(), "\num\ndois\ntres\n\nquatro");
    f.DefineTitulo("");
    EXPECT_EQ(f.windowTitle(), "Avisos");
    f.MostraBotoes(false);
    EXPECT_TRUE(f.bt_Cancelar->isHidden());
    f.show();
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(&f, &f12);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Closing empties the lines.
    EXPECT_TRUE(f.re_Mensagem->toPlainText().isEmpty());
    EXPECT_EQ(TFuncoesImpressora::NomeImpressoraPerfil("Balcao,winspool,Ne00:"), "Balcao");
    EXPECT_FALSE(TFuncoesImpressora::AbreImpressora(""));
}

TEST(Sessao, VersaoEDataCurta)
{
    EXPECT_EQ(ObtemTextoVersao(), "5.4d-R2");
    EXPECT_EQ(ShortDateFormat, "DD/MM/YYYY");
    AplicaFormatoDataCurta();
    EXPECT_EQ(QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat), "07/03/2024");
    EXPECT_EQ(QDate(2024, 3, 7).toString(FormatoDataCurtaQt()), "07/03/2024");
}

class ParametrosConexao : public ZVDatabaseTest {};

TEST_F(ParametrosConexao, ServidorEBancoDaConexao)
{
    const auto& c = ZVTestConfig::Get();
    TParametrosConexao p;
    GetConnDatabase(Conexao(), p);
    EXPECT_EQ(p.Servidor, c.port == 5432 ? c.host : QStringLiteral("%1:%2").arg(c.host).arg(c.port));
    EXPECT_EQ(p.Banco, s_banco);

    DefineTipoBanco(2);
    p.Servidor = "x";
    try {
        GetConnDatabase(Conexao(), p);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Função [GetConnDatabase] não implementada para o [bdInterBase].");
    }
    EXPECT_TRUE(p.Servidor.isEmpty());
    DefineTipoBanco(1);

    // A further connection pointed at the main database, without registration: no transaction left.
    DBGeral = Conexao();
    TZConnection outra;
    ConectaBancoSQLDirect(&outra, QString(), false);
    EXPECT_TRUE(outra.Connected());
    EXPECT_FALSE(outra.InTransaction());
    EXPECT_EQ(outra.ExecSQLScalar("SELECT current_database()").toString(), s_banco);
    DBGeral = nullptr;
}

TEST_F(ParametrosConexao, FormatosDosCamposDecimaisDoCatalogo)
{
    Conexao()->ExecSQL("CREATE TABLE T_FMT (CODIGO NUMERIC(6), VALOR NUMERIC(10,2), TAXA NUMERIC(4,4), NOME VARCHAR(10))");
    TZQuery q(Conexao());
    q.SQL().Add("SELECT CODIGO, VALOR, TAXA, NOME FROM T_FMT");
    q.Open();
    EXPECT_EQ(FormataCamposTabela(" t_fmt ", &q), &q);
    // Only decimal columns whose precision differs from their scale.
    EXPECT_FALSE(q.FieldByName("VALOR").DisplayFormat.isEmpty());
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").MaxValue, 99999999.99);
    EXPECT_TRUE(q.FieldByName("TAXA").DisplayFormat.isEmpty());
    EXPECT_TRUE(q.FieldByName("CODIGO").DisplayFormat.isEmpty());
}
