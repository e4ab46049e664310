// "Importar Integração de Compras" of the purchase register driven offscreen: the search
// dialog's filters and date checks against the demo rows of TI_COM, the copy of the chosen
// purchase (header, items by their external code with their values, the supplier's own
// instalments, the items no grade carries listed in "Inconsistências"), an item value below
// one cent that stops the import, and the marking of an imported purchase.
#include "ZVTesteImportacao.h"

#include "ZVCGrade.h"
#include "ZVDLCPDI.h"
#include "ZVFLCPDI.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace ZVControles;


class IntegracaoCompras : public JanelaImportacao {
protected:
    void SetUp() override
    {
        JanelaImportacao::SetUp();
        FilialAtual = QStringLiteral("001");
        VerificaDataFilial(FilialAtual, true, QDateTime());
        // A supplier code no one has opens the supplier search: left without a choice.
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    }
    // The dialog of the register's menu item, driven by `acao`.
    void Dialogo(std::function<void(TfrmImportaPedCompra*)> acao)
    {
        bool visto = false;
        NoDialogo<TfrmImportaPedCompra>([&](TfrmImportaPedCompra* d) {
            visto = true;
            acao(d);
            if (d->isVisible())
                Tecla(d, Qt::Key_Escape);
        });
        janela->mi_ImportarIntCompras->trigger();
        EXPECT_TRUE(visto);
    }
    // The supplier filter ticked with branch 001 and the code typed.
    static void Fornecedor(TfrmImportaPedCompra* d, const QString& codigo)
    {
        if (!d->CheckBoxFor->isChecked())
            d->CheckBoxFor->click();
        Escolhe(d->edForFil, d->edForFil->findData("001"));
        DigitaESai(d->ComboDlgFor, codigo);
    }
    static QStringList Linhas(TfrmImportaPedCompra* d)
    {
        QStringList r;
        TZQuery* q = d->dmAchaPDI->qrDin_Pedido;
        if (!q->Active())
            return r;
        for (int i = 0; i < d->GridItens->model()->rowCount(); ++i)
            r << Celula(d->GridItens, i, "NUMNOT").data().toString().trimmed() + "/"
                    + Celula(d->GridItens, i, "NOMCLI").data().toString().trimmed();
        r.sort();
        return r;
    }
};

TEST_F(IntegracaoCompras, PesquisaPorFiltros)
{
    Abre();
    const QString nenhuma = "Aviso: Nenhuma compra satisfaz a condição!";
    Dialogo([&](TfrmImportaPedCompra* d) {
        EXPECT_EQ(d->windowTitle(), "Pesquisa para Importação de Compras");
        EXPECT_FALSE(d->ComboDlgFor->isEnabled());
        // OK before any search.
        d->btOK->click();
        EXPECT_EQ(mensagens.value(0), "Aviso: Nenhum pedido foi selecionado!");
        EXPECT_TRUE(d->isVisible());
        // No filter: every waiting purchase, never one already taken.
        d->btPesquisar->click();
        EXPECT_EQ(Linhas(d), QStringList({"000123/DISTRIBUIDORA", "000123/INDUSTRIA"}));
        EXPECT_TRUE(d->GridItens->isEnabled());

        struct Caso {
            const char *codigo, *serie, *subserie, *nota;
            QStringList linhas;
        } casos[] = {{"401", "", "", "", {"000123/DISTRIBUIDORA"}},
                     {"999", "", "", "", {}},
                     {"", "1", "", "", {"000123/DISTRIBUIDORA", "000123/INDUSTRIA"}},
                     {"", "2", "", "", {}},
                     {"", "", "1", "", {}},
                     {"", "", "", "123", {"000123/DISTRIBUIDORA", "000123/INDUSTRIA"}},
                     {"", "", "", "124", {}},
                     {"402", "1", "", "000123", {"000123/INDUSTRIA"}}};
        Fornecedor(d, "");
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.codigo) + "/" + c.serie + "/" + c.subserie + "/" + c.nota);
            mensagens.clear();
            Substitui(d->ComboDlgFor, c.codigo);
            Substitui(d->edNroSerie, c.serie);
            Substitui(d->edSubserie, c.subserie);
            Substitui(d->edNroNota, c.nota);
            Tecla(d->edNroNota, Qt::Key_F4);
            EXPECT_EQ(Linhas(d), c.linhas);
            EXPECT_EQ(mensagens.contains(nenhuma), c.linhas.isEmpty()) << mensagens.join('|').toStdString();
            EXPECT_EQ(d->GridItens->isEnabled(), !c.linhas.isEmpty());
        }
        d->CheckBoxFor->click();
        EXPECT_FALSE(d->edNroNota->isEnabled());

    });
    EXPECT_FALSE(janela->CompraAberta);
}

TEST_F(IntegracaoCompras, CompraImportadaNoRegistro)
{
    Abre();
    Dialogo([&](TfrmImportaPedCompra* d) {
        Fornecedor(d, "401");
        d->btPesquisar->click();
        ASSERT_EQ(d->GridItens->model()->rowCount(), 1);
        ClicaCelula(d->GridItens, Celula(d->GridItens, 0, "NUMNOT"), true);
    });
    TZQuery* c = dm->qrDin_Compra;
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_TRUE(CompraNova);
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_EQ(Campo(c, "CODFIL"), "001");
    EXPECT_EQ(Campo(c, "FILFOR"), "001");
    EXPECT_EQ(Campo(c, "CODFOR"), "   401");
    EXPECT_EQ(Campo(c, "NUMNOT"), "      123");
    EXPECT_EQ(Campo(c, "CODSER"), "1");
    EXPECT_EQ(c->FieldByName("CODCFO").AsInteger(), 2); // TD_CFO of 1102
    EXPECT_EQ(c->FieldByName("CODMOE").AsInteger(), 1); // "Real"
    EXPECT_DOUBLE_EQ(Valor(c, "VLRLIQ"), 200);
    EXPECT_EQ(Campo(c, "OBSERV"), "Compra da integração");
    EXPECT_FALSE(c->FieldByName("DATOPE").IsNull());
    EXPECT_EQ(janela->edNroNota->text(), "      123");
    EXPECT_EQ(janela->IntegracaoEscolhida, QStringList({"001", "000123", "001401", "1"}));
    // Only this supplier's instalments.
    TZQuery* pag = dm->PagCompra;
    EXPECT_EQ(pag->RecordCount(), 2);
    // The items: the grade item of the external code, and one no grade carries.
    TZQuery* q = dm->qr_Produto;
    EXPECT_EQ(q->RecordCount(), 2);
    ASSERT_TRUE(Item(q, "CP100-AZ-P")) << Referencias(q).toStdString();
    EXPECT_EQ(q->FieldByName("NUMITE").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRMOV"), 150);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRITE"), 160);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRDES_TOT"), -10);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRUNI"), 50);
    EXPECT_EQ(Campo(q, "CODCFO"), "2");
    ASSERT_TRUE(Item(q, "")) << Referencias(q).toStdString();
    EXPECT_EQ(q->FieldByName("NUMITE").AsInteger(), 2); // no NUMITE: the running position
    EXPECT_EQ(Campo(q, "CODMAT"), "SEMCAD");
    EXPECT_EQ(janela->MemoError->toPlainText(), "Referência não encontrado:SEMCAD");
    // The TI_COM row stays waiting until a save marks it.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT FLGEST FROM TI_COM WHERE CODFOR = '001401' AND NUMNOT = '000123'").toString(),
              "A");
}

TEST_F(IntegracaoCompras, ValorAbaixoDeUmCentavoInterrompe)
{
    Conexao()->ExecSQL("UPDATE TI_ICO SET VLRITE = 0.004 WHERE CODFOR = '001401' AND CODMAT = 'SEMCAD'");
    Abre();
    Dialogo([&](TfrmImportaPedCompra* d) {
        Fornecedor(d, "401");
        d->btPesquisar->click();
        mensagens.clear();
        d->btOK->click();
        EXPECT_EQ(mensagens, QStringList{"Aviso: Problemas encontrados nos valores importados.\n\rFavor verificar importação "
                                         "do arquivo.\n\rOu proceda manualmente."});
        EXPECT_TRUE(d->isVisible());
        // The other supplier's note chosen and OK again: only its header is in the register.
        Fornecedor(d, "402");
        d->btPesquisar->click();
        ASSERT_EQ(d->GridItens->model()->rowCount(), 1);
        mensagens.clear();
        ClicaCelula(d->GridItens, Celula(d->GridItens, 0, "NUMNOT"), true);
        EXPECT_FALSE(d->isVisible()) << mensagens.join('|').toStdString();
    });
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* c = dm->qrDin_Compra;
    EXPECT_EQ(c->RecordCount(), 1);
    EXPECT_EQ(Campo(c, "CODFOR"), "   402");
    EXPECT_EQ(janela->IntegracaoEscolhida, QStringList({"001", "000123", "001402", "1"}));
    EXPECT_EQ(dm->qr_Produto->RecordCount(), 1) << Referencias(dm->qr_Produto).toStdString();
}

TEST_F(IntegracaoCompras, CfopDaImportacaoECompraMarcada)
{
    TdmAchaPDI pdi(nullptr, Conexao());
    Conexao()->ExecSQL("INSERT INTO TD_CFO (CODTAB, DESCFO, CFOATI, CODCFO) VALUES (21020, '2102 - Compra', 'T', '2102')");
    // The integration's CFOP, else 1102 for SC and 2102 elsewhere.
    struct Caso {
        int cfop;
        const char* uf;
        int codigo;
    } casos[] = {{1102, "SP", 2}, {5999, "PR", 21020}, {5999, "SC", 2}, {5102, "SC", 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cfop);
        Conexao()->ExecSQL(QStringLiteral("UPDATE TI_COM SET CODCFO = %1, UFNOTA = '%2' WHERE CODFOR = '001402'")
                               .arg(c.cfop)
                               .arg(QLatin1String(c.uf)));
        TZQuery cab(Conexao());
        pdi.LeCabecalho(cab, "001", "000123", "001402", "1");
        EXPECT_EQ(cab.FieldByName("CFOP").AsInteger(), c.codigo);
        TZQuery itens(Conexao());
        Conexao()->ExecSQL(QStringLiteral("UPDATE TI_ICO SET CODCFO = %1 WHERE CODFOR = '001402'").arg(c.cfop));
        pdi.LeItens(itens, "001", "      123", "1", "001402", c.uf);
        ASSERT_EQ(itens.RecordCount(), 1);
        EXPECT_EQ(itens.FieldByName("CFOCOD").AsInteger(), c.codigo);
    }
    // A purchase marked taken leaves the search.
    TFiltroImportacaoCompra f;
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 2);
    EXPECT_EQ(dm->MarcaCompraIntegracao({"001", "000123", "001402", "1"}), 1);
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 1);
    // The period: the purchases of two days ago.
    f.periodo = true;
    f.inicio = QDate::currentDate().addDays(-3);
    f.fim = QDate::currentDate();
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 1);
    f.inicio = QDate::currentDate().addDays(-1);
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 0);
    f.periodo = false;
    // A quote in a typed filter is a value, not SQL.
    f.porFornecedor = true;
    f.filial = "001";
    f.nota = "1' OR '1'='1";
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 0);
}

namespace {
// The date typed into the picker: entered with Tab (its first part), a step up leaves the
// blank "no date", the year typed first (no part typed makes a date before the picker's
// first one), then back to the day, day and month; left with Tab.
void DigitaData(QDateEdit* d, const QDate& data)
{
    QApplication::setActiveWindow(d->window());
    d->clearFocus();
    d->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    Tecla(d, Qt::Key_Up);
    Tecla(d, Qt::Key_Tab);
    Tecla(d, Qt::Key_Tab);
    Teclas(d, data.toString(QStringLiteral("yyyy")));
    Tecla(d, Qt::Key_Backtab, Qt::ShiftModifier);
    Tecla(d, Qt::Key_Backtab, Qt::ShiftModifier);
    Teclas(d, data.toString(QStringLiteral("ddMM")));
    Tecla(d, Qt::Key_Tab);
}
} // namespace

// The period typed into the dialog's date pickers and searched with F4: a final date after
// today and an initial date after the final one are refused with their warnings (no search
// run), a valid period lists only the purchases bought in it.
TEST_F(IntegracaoCompras, PeriodoDigitadoNaPesquisa)
{
    // The other supplier's note was bought ten days ago: out of the last days' period.
    Conexao()->ExecSQL("UPDATE TI_COM SET DATCMP = CURRENT_DATE - 10 WHERE CODFOR = '001402'");
    Abre();
    const QDate hoje = QDate::currentDate();
    Dialogo([&](TfrmImportaPedCompra* d) {
        struct Caso {
            QDate inicial, final;
            QString mensagem;
            QStringList linhas;
        } casos[] = {
            {QDate(), hoje.addDays(1), "Aviso: Data final não pode ser maior que a de hoje!", {}},
            {hoje, hoje.addDays(-1), "Aviso: Data inicial não pode ser maior que a data final!", {}},
            {hoje.addDays(-1), hoje, "Aviso: Nenhuma compra satisfaz a condição!", {}},
            {hoje.addDays(-3), hoje, QString(), {"000123/DISTRIBUIDORA"}},
            {hoje.addDays(-12), hoje, QString(), {"000123/DISTRIBUIDORA", "000123/INDUSTRIA"}},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE((c.inicial.toString("dd/MM/yyyy") + " - " + c.final.toString("dd/MM/yyyy")).toStdString());
            if (c.inicial.isValid()) {
                DigitaData(d->edInicial, c.inicial);
                ASSERT_EQ(d->edInicial->date(), c.inicial);
            }
            DigitaData(d->edFinal, c.final);
            ASSERT_EQ(d->edFinal->date(), c.final);
            mensagens.clear();
            Tecla(QApplication::focusWidget(), Qt::Key_F4);
            EXPECT_EQ(mensagens, c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
            EXPECT_EQ(Linhas(d), c.linhas);
            EXPECT_EQ(d->GridItens->isEnabled(), !c.linhas.isEmpty());
        }
    });
    EXPECT_FALSE(janela->CompraAberta);
}

// A note whose many items carry external codes no grade item has: each code is a line of
// the inconsistencies; once the list passes 3999 characters the user is told once, and the
// list is still shown whole.
TEST_F(IntegracaoCompras, LogDeErroLongoAvisadoUmaVez)
{
    const int itens = 120;
    Conexao()->ExecSQL("INSERT INTO TI_COM (CODFIL, NUMNOT, CODFOR, CODSER, CODUSU, DATOPE, DATCMP, FLGEST, TIPNOT, QTDTOT, VLRLIQ,"
                       " VLRTOT, VLRNOT, CODMOE, TIPPAR, FILCTA, CODCFO, UFNOTA, NOTESP)"
                       " VALUES ('001', '000400', '001401', '1', '  1', CURRENT_DATE, CURRENT_DATE, 'A', 'C', 120, 120, 120,"
                       " 120, 'Real', 'F', '001', 1102, 'SP', 'F')");
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO TI_ICO (CODFIL, NUMNOT, CODFOR, CODSER, NUMITE, CODMAT, CODCFO, ICMITE, QTDMOV,"
                                      " QTDCOM, SITMOV, TIPPRO, UNICOM, UNIVEN, VALCON, LANEST, VLRMOV, VLRITE, VLRDES, ICMTIP)"
                                      " SELECT '001', '000400', '001401', '1', N, 'FORA-DO-CADASTRO' || LPAD(N::text, 4, '0'),"
                                      " 1102, 18, 1, 1, 'N', '0', 'UN', 'UN', 1, 'S', 1, 1, 0, '0'"
                                      " FROM generate_series(1, %1) N")
                           .arg(itens));
    Abre();
    Dialogo([&](TfrmImportaPedCompra* d) {
        Fornecedor(d, "401");
        Substitui(d->edNroNota, "400");
        Tecla(d->edNroNota, Qt::Key_F4);
        ASSERT_EQ(d->GridItens->model()->rowCount(), 1);
        mensagens.clear();
        ClicaCelula(d->GridItens, Celula(d->GridItens, 0, "NUMNOT"), true);
    });
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(mensagens, QStringList{"Erro: Log de Erro estourou seu limite máximo, será truncado informações"});
    QStringList esperadas;
    for (int n = 1; n <= itens; ++n)
        esperadas << QStringLiteral("Referência não encontrado:FORA-DO-CADASTRO%1").arg(n, 4, 10, QLatin1Char('0'));
    const QString memo = janela->MemoError->toPlainText();
    EXPECT_GT(memo.size(), 3999);
    EXPECT_EQ(memo.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts), esperadas);
}

namespace {
// One item of the integration note 000300 of supplier 001/401: its external code, search
// code, quantity and the order item it names (CODPED: ordering branch then order number).
struct ItemIntegracao {
    const char *codmat, *codbus, *codped;
    int iteped; // 0: none
    double qtdcom;
};

void NotaComItens(TZConnection* db, const std::vector<ItemIntegracao>& itens)
{
    db->ExecSQL("DELETE FROM TI_ICO WHERE NUMNOT = '000300'");
    int n = 0;
    for (const ItemIntegracao& i : itens)
        db->ExecSQL(QStringLiteral("INSERT INTO TI_ICO (CODFIL, NUMNOT, CODFOR, CODSER, NUMITE, CODMAT, CODBUS, CODPED, ITEPED,"
                                   " QTDCOM, QTDMOV, CODCFO, ICMITE, SITMOV, TIPPRO, UNICOM, UNIVEN, VALCON, LANEST, VLRMOV,"
                                   " VLRITE, VLRDES, BASICM, ICMTIP)"
                                   " VALUES ('001', '000300', '001401', '1', %1, '%2', NULLIF('%3', ''), NULLIF('%4', ''),"
                                   " NULLIF(%5, 0), %6, %6, 1102, 18, 'N', '0', 'UN', 'UN', 1, 'S', 10, 10, 0, 10, '0')")
                        .arg(++n)
                        .arg(QLatin1String(i.codmat), QLatin1String(i.codbus), QLatin1String(i.codped))
                        .arg(i.iteped)
                        .arg(i.qtdcom));
}
} // namespace

// The order item each imported item is linked to: the one the row names, the item that
// continues it when it was split, or (pharmacy) the supplier's order item of the same
// search code and quantity. The link (branch, order, item and position) and the ordered
// quantity go to the item, the order to the linked-orders lines; saved with OK, the linked
// order items are settled by the purchase.
TEST_F(IntegracaoCompras, ItensVinculadosAosPedidos)
{
    TZConnection* db = Conexao();
    // Order 001/62 of supplier 401: its 24 screws were received in part, item 1 keeps the
    // 12 received and item 3 continues it with the other 12.
    db->ExecSQL("UPDATE ZV_IPE SET FLGEST = 'E', QTDITE = 12, QTDPED = 1, VLRITE = 14.40, QTDENT = 12"
                " WHERE CODFIL = '001' AND NUMPED = '      62' AND NUMITE = 1");
    db->ExecSQL("INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED,"
                " VALCON, QTDITE, VLRUNI, VLRITE, VLRDES, IPIITE, ICMITE, BASICM, VLRICM, CODMOE, CODMUL, FILENT, UNICOM, UNIVEN,"
                " QTDCAN, QTDENT, FILORI, PEDORI, ITEORI)"
                " VALUES ('001', '      62', 3, 3, '001', '006001', 0, 0, 'PF6', 'A', 1, 12, 12, 14.40, 14.40, 0, 5, 18, 14.40,"
                " 2.59, 1, 0, '001', 'CX', 'UN', 0, 0, '001', '      62', 1)");
    db->ExecSQL("UPDATE ZV_GRA SET CODEXT = 'INT' || CODMAT WHERE FILMAT = '001' AND CODMAT IN ('006001', '006002')");
    db->ExecSQL("CREATE TEMP TABLE NOTA300 AS SELECT * FROM TI_COM WHERE CODFOR = '001401' AND NUMNOT = '000123'");
    db->ExecSQL("UPDATE NOTA300 SET NUMNOT = '000300', OBSERV = 'Itens de pedidos'");
    db->ExecSQL("INSERT INTO TI_COM SELECT * FROM NOTA300");
    db->ExecSQL("INSERT INTO TI_PAG (CODFIL, CODSER, NUMNOT, CODFOR, NUMPAR, SUBPAR, FLGEST, DATVEN, VLRPAR, VLRPGT, VLRDES, VLRDIF)"
                " VALUES ('001', '1', '000300', '001401', ' 1', ' 0', 'A', CURRENT_DATE + 30, 22, 0, 0, 0)");
    Abre();
    const auto importa = [&] {
        Dialogo([&](TfrmImportaPedCompra* d) {
            Fornecedor(d, "401");
            Substitui(d->edNroNota, "300");
            Tecla(d->edNroNota, Qt::Key_F4);
            ASSERT_EQ(d->GridItens->model()->rowCount(), 1);
            ClicaCelula(d->GridItens, Celula(d->GridItens, 0, "NUMNOT"), true);
        });
    };
    // "reference>branch/order/item/position ordered-quantity" of each item.
    const auto vinculos = [&] {
        QStringList r;
        TZQuery* q = dm->qr_Produto;
        for (q->First(); !q->Eof(); q->Next()) {
            QString v = Campo(q, "REFPRO").trimmed() + ">";
            if (!q->FieldByName("OLDNUMPED").IsNull())
                v += QStringLiteral("%1/%2/%3/%4 %5")
                         .arg(Campo(q, "OLDCODFIL"), Campo(q, "OLDNUMPED").trimmed(), Campo(q, "OLDNUMITE"), Campo(q, "OLDORDITE"))
                         .arg(Valor(q, "QTDPED"));
            r << v;
        }
        return r;
    };
    const QString pedido001 = "   (IPE.CODFIL = '001' AND ", numero62 = "    IPE.NUMPED = '      62')";
    struct Caso {
        const char* nome;
        bool farmacia;
        std::vector<ItemIntegracao> itens;
        QStringList vinculos, pedido2;
    } casos[] = {
        {"item named", false, {{"INT006002", "", "00162", 2, 20}}, {"PC6>001/62/2/2 20"}, {pedido001, numero62}},
        {"split item continued, and another order",
         false,
         {{"INT006001", "", "001      62", 1, 1}, {"INT006002", "", "00262", 1, 10}},
         {"PF6>001/62/3/3 12", "PC6>002/62/1/1 10"},
         {pedido001, numero62, "OR (IPE.CODFIL = '002' AND ", numero62}},
        {"no order named", false, {{"INT006002", "PC6", "", 0, 20}}, {"PC6>"}, {}},
        {"pharmacy: search code and quantity", true, {{"INT006002", "PC6", "", 0, 20}}, {"PC6>001/62/2/2 20"}, {pedido001, numero62}},
        // Screws of 12 stand on 001/62 items 1 and 3 and on 003/63 item 1: one of them, whole.
        {"pharmacy: several order items",
         true,
         {{"INT006001", "PF6", "", 0, 12}},
         {"PF6>003/63/1/1 12"},
         {"   (IPE.CODFIL = '003' AND ", "    IPE.NUMPED = '      63')"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        FarmaciaAtiva = c.farmacia;
        NotaComItens(db, c.itens);
        mensagens.clear();
        importa();
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        EXPECT_EQ(vinculos(), c.vinculos);
        EXPECT_EQ(dm->Pedido2->SQL().Lines(), c.pedido2);
        EXPECT_EQ(janela->PedidoVinculado, !c.pedido2.isEmpty());
        janela->btDesfaz->click();
        ASSERT_FALSE(janela->CompraAberta) << mensagens.join('|').toStdString();
    }

    // Saved with OK: the continuing screws item and the other order's nuts are received.
    DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
    FarmaciaAtiva = false;
    NotaComItens(db, casos[1].itens);
    importa();
    ASSERT_EQ(vinculos(), casos[1].vinculos) << mensagens.join('|').toStdString();
    mensagens.clear();
    janela->btOk->click();
    DefineValidacaoCompra(nullptr);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = db->ExecSQLScalar("SELECT MAX(TRIM(SEQUEN)) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401'"
                                          " AND NUMNOT = '      300' AND OBSERV = 'Itens de pedidos'")
                            .toString();
    ASSERT_FALSE(seq.isEmpty());
    QStringList pedidos;
    TZQuery q(db);
    q.SQL().Add("SELECT CODFIL, NUMPED, NUMITE, FLGEST, QTDENT, FILICO, SEQICO, NUMICO FROM ZV_IPE"
                " WHERE (CODFIL, NUMPED) IN (('001', '      62'), ('002', '      62')) ORDER BY CODFIL, NUMITE");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList l;
        for (int i = 0; i < q.FieldCount(); ++i)
            l << q.Fields(i).AsString().trimmed();
        pedidos << l.join('|');
    }
    EXPECT_EQ(pedidos, QStringList({"001|62|1|E|12|||", "001|62|2|A|0|||", "001|62|3|E|12|001|" + seq + "|1",
                                    "002|62|1|E|10|001|" + seq + "|2"}))
        << pedidos.join(" ").toStdString();
    EXPECT_EQ(db->ExecSQLScalar("SELECT FLGEST FROM TI_COM WHERE CODFOR = '001401' AND NUMNOT = '000300'").toString(), "Q");
    // One purchase written: the headers of the imports abandoned with Desfaz are not.
    EXPECT_EQ(db->ExecSQLScalar("SELECT COUNT(*) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401'"
                                " AND NUMNOT = '      300'").toInt(),
              1);
}
