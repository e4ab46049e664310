// "Gerenciar Comissão" opened from the started program's menu: a search recalculates and
// lists, values are edited and marked, situations moved, and ZV_CMS and ZV_CCC read back.
#include "ZVCGrade.h"
#include "ZVDCOMISS.h"
#include "ZVFAchaBase.h"
#include "ZVFCOMISS.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }
// Results are compared as text, so the decimals come from the database's own formatting: a stored
// amount reads "10.00" here, while Currency's ParaTexto gives "25" or "12.5" without trailing
// zeros.
QString Valor(const QString& sql) { return ConexaoPadrao()->ExecSQLScalar(sql).toString(); }

// These checks call the rule functions directly and need neither the started program nor its
// database.
TEST(ComissoesRegras, ValorPercentualEMudancas)
{
    const Currency mil = Currency::DoTexto(N("1000")), dois5 = Currency::DoTexto(N("2.5"));
    // 2.5% of 1000 is 25; the next check goes the other way, 30 / 1000 * 100 = 3. The third
    // argument of PercentualComissao is the percentage it falls back on when the base is zero.
    EXPECT_EQ(ValorComissao(mil, dois5).ParaTexto(), N("25"));
    EXPECT_EQ(PercentualComissao(Currency::DoTexto(N("30")), mil, dois5).ParaTexto(), N("3"));
    // A zero base keeps the percentage.
    EXPECT_EQ(PercentualComissao(Currency::DoTexto(N("30")), Currency(), dois5).ParaTexto(), N("2.5"));

    // Each row is a move from one situation to another, the user's permission and the expected
    // message, where an empty message means the move is accepted. The permission decides 2 -> P,
    // which passes with it and fails without it, but A -> P stays refused even with it. The
    // unknown situation X raises no message.
    const struct {
        const char *de, *para;
        bool pode;
        const char* erro;
    } casos[] = {
        {"2", "P", true, ""},
        {"2", "P", false, "Usuário \"ANA\" não tem permissão para autorizar comissão!"},
        {"2", "A", false, ""},
        {"2", "C", true, "Situação inválida. Só é permitido alterar de \"Autorizado\" para \"Aberto\" ou \"Pago\"!"},
        {"A", "2", false, ""},
        {"A", "C", false, ""},
        {"A", "P", true, "Situação inválida. Só é permitido alterar de \"Aberto\" para \"Autorizado\" ou \"Cancelado\"!"},
        {"C", "A", true, "Situação inválida. Não é permitido alterar uma situação \"Cancelado\"!"},
        {"P", "A", false, ""},
        {"P", "2", true, "Situação inválida. Só é permitido alterar a situação de \"Pago\" para \"Aberto\"!"},
        {"X", "P", false, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaMudancaSituacao(N(c.de), N(c.para), c.pode, N("ANA")), N(c.erro)) << c.de << "->" << c.para;
}

TEST(ComissoesRegras, FiltrosDaListagem)
{
    // Both the seller and the referrer filters are filled in, so only tipoFavorecido, first "I"
    // and then "V", can explain which one reaches the SQL.
    TFiltroComissao f;
    f.vendedor = true;
    f.vendedorChave = N("001  1");
    f.indicador = true;
    f.filInd = N("001");
    f.codInd = N("   701");
    f.favorecido = true;
    f.tipoFavorecido = N("I");
    f.numero = N("1234567");
    // MontaSqlComissao returns the text with its placeholders and puts their values in p, which is
    // cleared before the second build so that no binding of the first remains.
    QVariantMap p;
    QString sql = MontaSqlComissao(f, p);
    // With the beneficiary on "Indicador" the seller filter yields; the number is cut to six.
    EXPECT_FALSE(sql.contains(N(":VENDEDOR")));
    EXPECT_TRUE(sql.contains(N(":FILGUI")));
    EXPECT_EQ(p.value(N("DOCNUM")).toString(), N("123456"));
    f.tipoFavorecido = N("V");
    p.clear();
    sql = MontaSqlComissao(f, p);
    EXPECT_TRUE(sql.contains(N(":VENDEDOR")));
    EXPECT_FALSE(sql.contains(N(":FILGUI")));
}

class ComissoesNoPrograma : public ZVPrograma::TTesteNoPrograma {};

// The steps build on each other: one search is edited, refused and undone, then a second search is
// changed and saved. Moving or removing a step changes the rows, marks and amounts that later
// checks rely on.
TEST_F(ComissoesNoPrograma, RecalculaEditaMoveEGrava)
{
    QStringList caixas;
    // idYes is the answer given to the question boxes; the move to P further down asks for
    // confirmation and needs it.
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    // The guard removes the search script even when a failed ASSERT leaves the test early, so it
    // can't leak into later tests.
    const auto semRoteiro = qScopeGuard([] { DefineRoteiroPesquisas(nullptr); });
    QAction* item = principal->ItemMenu(N("A Pagar > Comissões"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmComissao*>(principal->LocalizaFormulario(N("frmComissao")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // This is the window's own dataset, so edits made through q are the ones btOk works on.
    TZQuery* q = j->dm->qr_Comissao;

    // Without both period bounds nothing is read.
    j->btPesquisar->click();
    // The checks stop at the first missing bound: the final date is missing too, but is only
    // reported once the initial one is given.
    EXPECT_EQ(caixas, QStringList{N("Informe a data inicial (desde) para a venda.")});
    EXPECT_FALSE(q->Active());
    j->ckDesde->setChecked(true);
    j->dtDesde->setDate(QDate(2030, 3, 10));
    caixas.clear();
    j->btPesquisar->click();
    EXPECT_EQ(caixas, QStringList{N("Informe a data final (até) para a venda.")});
    j->ckAte->setChecked(true);
    j->dtAte->setDate(QDate(2030, 3, 11));

    // The search recalculates the open commission (2% of 500,00) and lists the four rows.
    caixas.clear();
    j->btPesquisar->click();
    ASSERT_TRUE(q->Active()) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(q->RecordCount(), 4);
    // Read from the table and not the grid, this shows that the search itself stores the
    // recalculated amount.
    EXPECT_EQ(Valor(N("SELECT VLRCMS||'|'||PERCMS FROM ZV_CMS WHERE SEQUEN = '    927001'")), N("10.00|2.0000"));
    EXPECT_FALSE(j->btPesquisar->isEnabled());
    EXPECT_TRUE(j->btOk->isEnabled());
    EXPECT_EQ(j->TotalBase().ParaTexto(), N("3000"));

    // Returns the zero-based grid row, while RecNo counts from one, hence the + 1 wherever the
    // result goes to SetRecNo. Locate also moves the current record, so a call made between
    // choosing a row and editing it would redirect the edit.
    const auto linha = [q](const char* sequen) {
        EXPECT_TRUE(q->Locate(N("SEQUEN"), N(sequen)));
        return q->RecNo() - 1;
    };
    // Marking the 80,00 row raises the marked total; unmarking lowers it again.
    const int autorizado = linha("    927002");
    ZVControles::ClicaCelula(j->GridIndicadores, ZVControles::Celula(j->GridIndicadores, autorizado, N("VIRTUAL")));
    EXPECT_EQ(j->TotalMarcado().ParaTexto(), N("80"));
    ZVControles::ClicaCelula(j->GridIndicadores, ZVControles::Celula(j->GridIndicadores, autorizado, N("VIRTUAL")));
    EXPECT_EQ(j->TotalMarcado().ParaTexto(), N("0"));

    // The open row: "% Comissão" 2,5 on base 500 gives 12,50; typing 25,00 gives 5%.
    const int aberto = linha("    927001");
    q->SetRecNo(aberto + 1);
    q->Edit();
    // Setting either field recalculates the other at once, before Post.
    q->FieldByName(N("PERCMS")).SetAsCurrency(Currency::DoTexto(N("2.5")));
    EXPECT_EQ(q->FieldByName(N("VLRCMS")).AsCurrency().ParaTexto(), N("12.5"));
    q->FieldByName(N("VLRCMS")).SetAsCurrency(Currency::DoTexto(N("25")));
    EXPECT_EQ(q->FieldByName(N("PERCMS")).AsCurrency().ParaTexto(), N("5"));
    // Post keeps the 25,00 in the dataset only; the table still holds 10.00 until btOk saves, as
    // checked below.
    q->Post();

    // A changed row that is not marked is not written.
    caixas.clear();
    j->btOk->click();
    EXPECT_EQ(caixas, QStringList{N("Selecione pelo menos um registro para gravar comissões.")});

    // The cancelled row moved to "Aberto" is refused, and nothing of the marked rows is written.
    const int cancelado = linha("    927004");
    q->SetRecNo(cancelado + 1);
    // The new situation goes to the current record, so SetRecNo has to come first.
    j->db_situacaoCloseUp(N("A"));
    ZVControles::ClicaCelula(j->GridIndicadores, ZVControles::Celula(j->GridIndicadores, cancelado, N("VIRTUAL")));
    ZVControles::ClicaCelula(j->GridIndicadores, ZVControles::Celula(j->GridIndicadores, aberto, N("VIRTUAL")));
    caixas.clear();
    j->btOk->click();
    EXPECT_EQ(caixas, QStringList{N("Situação inválida. Não é permitido alterar uma situação \"Cancelado\"!")});
    EXPECT_EQ(Valor(N("SELECT FLGEST FROM ZV_CMS WHERE SEQUEN = '    927004'")), N("C"));
    EXPECT_EQ(Valor(N("SELECT TO_CHAR(VLRCMS, 'FM990.00') FROM ZV_CMS WHERE SEQUEN = '    927001'")), N("10.00"));
    // A listed search leaves btPesquisar disabled, so it must be undone before searching again.
    j->btDesfaz->click();
    EXPECT_TRUE(j->btPesquisar->isEnabled());

    // 2 -> P (value 80,00) and P -> A (referrer's 50,00): one payment entry and one reversal.
    j->btPesquisar->click();
    ASSERT_TRUE(q->Active());
    const int pago = linha("    927003");
    q->SetRecNo(linha("    927002") + 1);
    caixas.clear();
    j->db_situacaoCloseUp(N("P"));
    // The question comes when the situation is chosen, not when saving.
    EXPECT_EQ(caixas, QStringList{N("Confirma alteração?")});
    q->SetRecNo(pago + 1);
    j->db_situacaoCloseUp(N("A"));
    ZVControles::ClicaCelula(j->GridIndicadores, ZVControles::Celula(j->GridIndicadores, linha("    927002"), N("VIRTUAL")));
    ZVControles::ClicaCelula(j->GridIndicadores, ZVControles::Celula(j->GridIndicadores, pago, N("VIRTUAL")));
    caixas.clear();
    j->btOk->click();
    EXPECT_EQ(caixas, QStringList{N("Alterações efetuadas com sucesso!")});
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(Valor(N("SELECT STRING_AGG(SEQUEN||FLGEST, ' ' ORDER BY SEQUEN) FROM ZV_CMS WHERE SEQUEN LIKE '    92700_'")),
              N("    927001A     9270022     927003P     927004C").replace(N("9270022"), N("927002P")).replace(N("927003P"), N("927003A")));
    // Every entry tied to a commission is read, so an extra or missing one fails the comparison. A
    // NULL in a joined column would make the whole row NULL, and STRING_AGG would skip it. The
    // payment is positive with status P, the reversal negative with status A.
    EXPECT_EQ(Valor(N("SELECT STRING_AGG(SEQCMS||'|'||VLRLAN||'|'||STATUS||'|'||FILCLI||CODCLI||'|'||NUMDOC||'|'||TIPCCC||'|'"
                      "||CHKFAT||'|'||COMPLE, ' # ' ORDER BY SEQCMS) FROM ZV_CCC WHERE SEQCMS IS NOT NULL")),
              N("    927002|80.00|P|001     1|   927001|1|F|Comissão para GERENTE (Vendedor) # "
                "    927003|-50.00|A|001   701|   927001|1|F|Estorno comissão para FORNECEDOR SIMPLES LTDA (Indicador)"));
}

} // namespace
