// "Cadastro de Serviços Adicionais" driven offscreen: new services typed by reference, the
// value and the percentage clearing each other, the first-pass checks, active duplicates
// refused inside the grid and against the database until one is deactivated in the same
// save, the search's checks and a reference with a quote reaching the database bound.
#include "ZVCGrade.h"
#include "ZVDCDSAD.h"
#include "ZVFAchaBase.h"
#include "ZVFCDSAD.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegrasCliente.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

// Calls the rule functions without a window or database; only the first fault of a service is
// returned, not a list of them.
TEST(RegrasServicos, PrimeiraPassagemNaOrdemDaGravacao)
{
    const QString valor = "O valor ou o percentual sobre o preço do Serviço Adicional deve ser informado.";
    // The fields run type, item, value, percentage, insurer's code. The first case lacks both type
    // and code yet reports the type, which fixes the order of the checks. Amounts of 0.3 and 0.4
    // count as not informed while 1 passes, and a code made of blanks counts as empty.
    struct Caso {
        TServicoOferecido s;
        QString erro;
    } casos[] = {
        {{QVariant(), "001", 10, QVariant(), ""}, "Informe o tipo do Serviço Adicional."},
        {{1, QVariant(), 10, QVariant(), "X"}, "Informe uma referência válida para produto do Serviço Adicional."},
        {{1, "001", QVariant(), QVariant(), "X"}, valor},
        {{1, "001", 0.3, QVariant(), "X"}, valor},
        {{1, "001", QVariant(), 0.4, "X"}, valor},
        {{1, "001", 10, 5, "X"}, "Informe somente o valor ou somente o percentual do Serviço Adicional, ."},
        {{1, "001", 10, QVariant(), "  "}, "Informe o Código na Seguradora."},
        {{1, "001", QVariant(), 1, "S1"}, ""},
        {{1, "001", 49.9, QVariant(), "S1"}, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ErroServicoOferecido(c.s), c.erro) << c.erro.toStdString();
    // The second part is padded on the left to ten characters and each part is closed by a
    // semicolon, so keys built from different parts cannot run together.
    EXPECT_EQ(ChaveServicoDesativado("001", "12"), "001;        12;");
    EXPECT_EQ(LinhaServicoDuplicado("CB200", "Garantia estendida"), "- Produto: CB200 / Serviço: Garantia estendida");
}

// The tests work in branch 002, while the stored service they meet, GE-12 of item 005001, belongs
// to branch 001. SetUp puts the rows back, since the database outlives each test.
class JanelaServicos : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Questions and plain messages share one list here, so an exact comparison of `mensagens`
        // would include any question asked.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return m.tipo >= 3 ? int(idYes) : int(idOK);
        });
        // The search window is only counted and nothing is chosen in it, which lets the tests tell
        // whether F4 opened it.
        DefineRoteiroPesquisas([this](TfrmAchaBase&) { ++pesquisas; });
        FilialAtual = QStringLiteral("002");
        Conexao()->ExecSQL("DELETE FROM ZV_SAD WHERE CODMAT IN ('005001', '005003') AND CODFIL = '002'");
        // One of the tests stores -1 in the service of branch 001; without this reset the next one
        // would find it inactive and see no duplicate.
        Conexao()->ExecSQL("UPDATE ZV_SAD SET SIGNAT = 1 WHERE CODFIL = '001'");
        dm = std::make_unique<TdmServicosAdicionais>(nullptr, Conexao());
        janela = new TfrmServicosAdicionais(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        // The window holds the raw pointer to the data module, so it is destroyed first, and the
        // pending deferred deletions right after it.
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The handlers captured `this` and must not outlive the fixture.
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    TZQuery& Q() { return *dm->qrDin_ServicosAdicionais; }
    // Types into the current row's cell through the grid's editor and leaves the cell.
    void Celula(const char* campo, const QString& texto)
    {
        // RecNo starts at 1 and the grid's rows at 0.
        QWidget* editor = ZVControles::EditaCelula(janela->gd_ServicosAdicionais, Q().RecNo() - 1, campo);
        ASSERT_NE(editor, nullptr) << campo;
        auto* l = editor->findChild<QLineEdit*>(QStringLiteral("texto"));
        if (!l)
            l = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(l, nullptr) << campo;
        l->setText(texto);
        ZVControles::ConfirmaCelula(janela->gd_ServicosAdicionais, editor);
    }
    // The type chosen in the grid's type list.
    void Tipo(int tipo)
    {
        // The position is looked up in the search panel's list by its item data and then applied
        // to the grid's list, so both lists must hold the types in the same order.
        auto* c = qobject_cast<QComboBox*>(ZVControles::EditaCelula(janela->gd_ServicosAdicionais, Q().RecNo() - 1, "CODSAD"));
        ASSERT_NE(c, nullptr);
        int i = 0;
        while (i < janela->cb_Tipo->count() && janela->cb_Tipo->itemData(i).toString() != QString::number(tipo))
            ++i;
        ASSERT_LT(i, c->count()) << tipo;
        c->setCurrentIndex(i);
        ZVControles::ConfirmaCelula(janela->gd_ServicosAdicionais, c);
    }
    // A new row typed as a person does in the grid: the reference, the type, a value or a
    // percentage, the insurer's code.
    void NovaLinha(const QString& ref, int tipo, const QVariant& valor, const QVariant& percentual, const QString& seguradora)
    {
        janela->tb_Insere->click();
        Celula("REFPRO", ref);
        Tipo(tipo);
        // Value and percentage clear each other, so callers pass a null for one of them and that
        // cell is not touched. Numbers are typed with a decimal comma.
        if (!percentual.isNull())
            Celula("PERSAD", percentual.toString().replace('.', ','));
        if (!valor.isNull())
            Celula("VALSAD", valor.toString().replace('.', ','));
        Celula("CODSEG", seguradora);
        // Posting ends the edit, so the row is already in the dataset when the next one is
        // inserted or the save begins.
        Q().Post();
    }
    QString Gravados(const QString& codmat)
    {
        // One text per item, its services ordered by branch and number. A missing value or
        // percentage shows as "-", because a null would drop that whole service from the
        // aggregate. "datado" means both dates are filled in.
        return Conexao()
            ->ExecSQLScalar("SELECT STRING_AGG(CODFIL || ':' || CODSAD || ':' || COALESCE(VALSAD::TEXT, '-') || ':' || "
                            "COALESCE(PERSAD::TEXT, '-') || ':' || SIGNAT || ':' || CODSEG || ':' || "
                            "CASE WHEN DATINC IS NULL OR ATU_EM IS NULL THEN 'sem data' ELSE 'datado' END, ',' "
                            "ORDER BY CODFIL, SEQUEN) FROM ZV_SAD WHERE CODMAT = "
                            + SqlLiteral(codmat))
            .toString();
    }
    std::unique_ptr<TdmServicosAdicionais> dm;
    QPointer<TfrmServicosAdicionais> janela;
    QStringList mensagens;
    int pesquisas = 0;
};

TEST_F(JanelaServicos, NovosServicosDuplicadosRecusadosAteDesativar)
{
    janela->bt_Novo->click();
    ASSERT_TRUE(janela->Editando());
    ASSERT_EQ(Q().RecordCount(), 1);
    // F4 on the reference column opens the item search (here given up: nothing chosen).
    janela->gd_ServicosAdicionais->setFocus();
    janela->gd_ServicosAdicionais->VaiParaCampo("REFPRO");
    mensagens.clear();
    ZVControles::Tecla(janela->gd_ServicosAdicionais, Qt::Key_F4);
    // The search opened once, and giving it up is reported to the user.
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(mensagens, QStringList{"Nenhum Produto foi selecionado!"});
    // On another column F4 does not search.
    janela->gd_ServicosAdicionais->VaiParaCampo("CODSEG");
    ZVControles::Tecla(janela->gd_ServicosAdicionais, Qt::Key_F4);
    EXPECT_EQ(pesquisas, 1);
    // Typing the reference fills the item, its size and its variant, while branch and active mark
    // came with the new row.
    Celula("REFPRO", "CP100-AZ-M");
    EXPECT_EQ(Q().FieldByName("CODMAT").AsString(), "005001");
    EXPECT_EQ(Q().FieldByName("CODTAM").AsInteger(), 2);
    EXPECT_EQ(Q().FieldByName("ITEDIV").AsString(), "AZUL");
    EXPECT_EQ(Q().FieldByName("CODFIL").AsString(), "002");
    EXPECT_EQ(Q().FieldByName("SIGNAT").AsInteger(), 1);
    // Typing a value clears the percentage and the other way round.
    Q().FieldByName("PERSAD").SetValue(5);
    // Set on the field itself, not through the grid's editor, so the clearing has to happen in the
    // dataset.
    Q().FieldByName("VALSAD").SetValue(30);
    EXPECT_TRUE(Q().FieldByName("PERSAD").IsNull());
    // The percentage is the last one set, so this row is stored as 7.00 with no value.
    Q().FieldByName("PERSAD").SetValue(7);
    EXPECT_TRUE(Q().FieldByName("VALSAD").IsNull());
    Q().FieldByName("CODSAD").SetAsInteger(1);
    Q().FieldByName("CODSEG").SetAsString("GE-13");
    Q().Post();
    // Same reference and type as the first row but another value and code: it still counts as a
    // duplicate. The next row differs in type and does not.
    NovaLinha("CP100-AZ-M", 1, 25, QVariant(), "GE-14");
    NovaLinha("CP100-AZ-M", 3, QVariant(), 4, "RF-02");

    mensagens.clear();
    janela->bt_OK->click();
    ASSERT_EQ(mensagens.size(), 1);
    // Two rows clash, but the pair of product and service is listed once.
    EXPECT_EQ(mensagens[0], "Existem serviços duplicados para o(s) produto(s):\r\n- Produto: CP100-AZ-M / Serviço: Garantia estendida"
                            "\r\nDesative ou ajuste os itens repetidos e tente novamente.");
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Gravados("005001"), "001:1:49.90:-:1:GE-12:datado");

    // Record 2 is GE-14; switching it off leaves a single active service for that reference and
    // type.
    Q().SetRecNo(2);
    janela->tb_Ativa->click();
    EXPECT_EQ(Q().FieldByName("SIGNAT").AsInteger(), -1);
    mensagens.clear();
    janela->bt_OK->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    // The deactivated row is still stored, with -1. GE-12 of the same item stays active without a
    // clash because its reference is CP100-AZ-P, not CP100-AZ-M.
    EXPECT_EQ(Gravados("005001"), "001:1:49.90:-:1:GE-12:datado,002:1:-:7.00:1:GE-13:datado,002:1:25.00:-:-1:GE-14:datado,"
                                  "002:3:-:4.00:1:RF-02:datado");
}

TEST_F(JanelaServicos, DuplicadoDoBancoPassaQuandoDesativadoNaMesmaGravacao)
{
    janela->ck_Referencia->setChecked(true);
    ZVControles::Digita(janela->ed_REFPRO, "CP100-AZ-P");
    janela->btPesquisar->click();
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    ASSERT_EQ(Q().RecordCount(), 1);
    // The stored service belongs to branch 001 and this one to 002, yet the save refuses it: the
    // branch does not keep two services apart.
    NovaLinha("CP100-AZ-P", 1, 55, QVariant(), "GE-20");
    mensagens.clear();
    janela->bt_OK->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains("- Produto: CP100-AZ-P / Serviço: Garantia estendida"));
    // The clash exists both inside the grid and against the table, and must still be listed only
    // once.
    EXPECT_EQ(mensagens[0].count("- Produto:"), 1);

    // The stored one deactivated in the same save.
    Q().SetRecNo(1);
    ASSERT_EQ(Q().FieldByName("CODSEG").AsString(), "GE-12");
    // The table still holds the old service as active when the save checks it, so a deactivation
    // pending in the same save has to be taken into account.
    janela->tb_Ativa->click();
    mensagens.clear();
    janela->bt_OK->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Gravados("005001"), "001:1:49.90:-:-1:GE-12:datado,002:1:55.00:-:1:GE-20:datado");
}

TEST_F(JanelaServicos, PrimeiraLinhaComFalhaParaAGravacao)
{
    janela->bt_Novo->click();
    Q().FieldByName("REFPRO").SetAsString("CP100-AZ-M");
    Q().FieldByName("CODSAD").SetAsInteger(3);
    // Too small to count as informed, so the first pass stops at this row.
    Q().FieldByName("VALSAD").SetValue(0.3);
    Q().FieldByName("CODSEG").SetAsString("X");
    Q().Post();
    // This row is faulty too, lacking the insurer's code, but it is not mentioned until the first
    // one is corrected.
    NovaLinha("CB200", 1, 10, QVariant(), "");
    mensagens.clear();
    janela->bt_OK->click();
    EXPECT_EQ(mensagens, QStringList{"O valor ou o percentual sobre o preço do Serviço Adicional deve ser informado."});
    // The cursor was on the new second row; the failed save moves it to the row at fault.
    EXPECT_EQ(Q().RecNo(), 1);
    Q().Edit();
    Q().FieldByName("VALSAD").SetValue(3);
    Q().Post();
    mensagens.clear();
    janela->bt_OK->click();
    EXPECT_EQ(mensagens, QStringList{"Informe o Código na Seguradora."});
    // With row 1 corrected, the check gets as far as row 2 and leaves the cursor there.
    EXPECT_EQ(Q().RecNo(), 2);
    EXPECT_TRUE(janela->Editando());
    janela->bt_Desfaz->click();
    EXPECT_FALSE(janela->Editando());
    // Undoing drops both typed rows, and neither of the refused saves had written anything.
    EXPECT_EQ(Gravados("005001"), "001:1:49.90:-:1:GE-12:datado");
}

TEST_F(JanelaServicos, ChecagensDaPesquisaEReferenciaComAspas)
{
    // Choosing an order is not a filter, so the search is still refused.
    janela->cb_Ordem->setCurrentIndex(2);
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"É necessário pelo menos um filtro para a pesquisa."});
    mensagens.clear();
    janela->ck_Percentual->setChecked(true);
    // Only the lower end is filled in, so the message asks for the final percentage.
    janela->ed_PerDe->setText("9");
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Informe o percentual sobre valor final ."});
    mensagens.clear();
    // 9 to 5 is a reversed range, refused before any search.
    janela->ed_PerAte->setText("5");
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"O percentual sobre valor inicial não pode ser maior que o final."});
    mensagens.clear();
    janela->ed_PerDe->setText("8");
    janela->ed_PerAte->setText("9");
    janela->btPesquisar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Q().RecordCount(), 1);
    EXPECT_EQ(Q().FieldByName("REFPRO").AsString(), "CB200");
    // Leaves editing, so that the window can search again.
    janela->bt_Desfaz->click();

    // A reference with a quote is bound; the service found by it afterwards.
    janela->ck_Percentual->setChecked(false);
    janela->ck_Referencia->setChecked(true);
    // Joined into the SQL text, the quote would end the literal and raise an error; the plain
    // "nothing found" answer shows it travelled as a value.
    janela->ed_REFPRO->setText("CD'300");
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Nenhum registro satisfaz a condição."});
    janela->bt_Novo->click();
    NovaLinha("CD'300", 3, QVariant(), 2, "Q'1");
    // "Novo" had already opened a blank row and `NovaLinha` added another. The blank one is
    // removed because it would fail the save's first check.
    Q().First();
    Q().Delete();
    mensagens.clear();
    janela->bt_OK->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // The filter still holds the same reference, so the search now returns the service just
    // stored, its code keeping its own quote.
    janela->btPesquisar->click();
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Q().FieldByName("CODSEG").AsString(), "Q'1");
    EXPECT_EQ(Q().FieldByName("DESMAT").AsString().isEmpty(), false);
}

} // namespace
