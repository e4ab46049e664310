// Correcting an issued note in "Manutenção de Notas" as the office staff do it, on the demo
// notes of db/demo/893: every editable field changed and saved (the row checked column by
// column), the commission cases, the current-account checks, the IPI framing, the plate of
// an entry, a failure in the last write leaving everything as before, undo and closing, the
// digit-only fields and the CEST list. Each group runs on a database of its own.
#include "ZVCGrade.h"
#include "ZVFCONNTGravaRegras.h"
#include "ZVRtf.h"
#include "ZVTesteCorrecaoNota.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

using namespace ZVControles;

namespace {
// An entry picked in the combo's open list: one choice, as a click in the list gives it.
void EscolheNaLista(QComboBox* c, int indice)
{
    c->setCurrentIndex(indice);
    emit c->activated(indice);
}

const QString Onde11401 = QStringLiteral(" FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '     11401'");

class CorrecaoCampos : public JanelaCorrecaoNota {};
class CorrecaoComissoes : public JanelaCorrecaoNota {};
class CorrecaoFalha : public JanelaCorrecaoNota {};
class CorrecaoLancamentos : public JanelaCorrecaoNota {};
class CorrecaoIPI : public JanelaCorrecaoNota {};
class CorrecaoDesfaz : public JanelaCorrecaoNota {};
class CorrecaoCEST : public JanelaCorrecaoNota {};
} // namespace

// Each editable field changed through its control; "O&K" writes exactly those columns.
TEST_F(CorrecaoCampos, CadaCampoAlteradoChegaAoBanco)
{
    Abre();
    ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
    TFrmConNot* j = janela;
    Escolhe(j->cb_apeven, j->cb_apeven->findData(QStringLiteral("001  2")));
    Escolhe(j->cb_vdd_principal, j->cb_vdd_principal->findData(QStringLiteral("001  1")));
    Escolhe(j->DBCODCTR, j->DBCODCTR->findData(QStringLiteral("2")));
    Substitui(j->DBCMSIND_PER, QStringLiteral("10"));
    Sai(j->DBCMSIND_PER);
    j->pcNota->setCurrentWidget(j->tsDocEletronico);
    Substitui(j->DBPROAUT, QStringLiteral("135260000999999"));
    Sai(j->DBPROAUT);
    j->pcNota->setCurrentWidget(j->tsDados);
    j->ckNaoExportar->click();
    j->ckImprim->click();
    EXPECT_TRUE(j->btDesfaz->isEnabled()) << "the print box enables the undo";
    j->pcNota->setCurrentWidget(j->tsObservacoes);
    j->DBOBSFIS->setFocus();
    j->DBOBSFIS->moveCursor(QTextCursor::End);
    Teclas(j->DBOBSFIS, QStringLiteral(" - corrigida"));
    Sai(j->DBOBSFIS);
    // Items: the framing of item 1 (exempt) and its CEST; entry 1: document and complement.
    TZQuery* i = dm->qrDin_Itens;
    i->First();
    j->pcNota->setCurrentWidget(j->tsItens);
    Escolhe(j->DBCODENQ, j->DBCODENQ->findData(QStringLiteral("301")));
    ASSERT_TRUE(j->DBCODCES->isEnabled()) << "item 1 has an NCM";
    j->FiltraCEST(i->FieldByName("CODNCM").AsString());
    EscolheNaLista(j->DBCODCES, j->DBCODCES->findData(QStringLiteral("2106400")));
    TZQuery* l = dm->qrLanca;
    l->SetFiltered(false);
    l->First();
    l->Edit();
    l->FieldByName("NUMDOC").SetAsString("NF 11401-A");
    l->FieldByName("COMPLE").SetAsString("Parcela 1 corrigida");
    l->Post();
    EXPECT_FALSE(j->btBusca->isEnabled()) << "a change in the entries locks the search";
    j->btOk->click();

    EXPECT_EQ(mensagens, QStringList{"As comissões relacionadas a esta venda serão reabertas na tela de comissões!"});
    EXPECT_FALSE(j->NotaAberta()) << "the window ends without a note";
    EXPECT_EQ(Valor("SELECT FILVEN || CODVEN || '|' || FILVDP || CODVDP || '|' || CODCTR || '|' || CMSIND || '|' || PROAUT"
                    " || '|' || DOCNFP || '|' || IMPRIM || '|' || OBSERV" + Onde11401),
              "001  2|001  1|2|400.00|135260000999999|00000000000000|F|Cliente retira na loja");
    EXPECT_EQ(TextoParaEditor(Valor("SELECT OBSFIS" + Onde11401)).toStdString(), "Venda com isenção de IPI - corrigida");
    EXPECT_EQ(Valor("SELECT string_agg(NUMITE || ':' || COALESCE(CODENQ, '-') || '/' || COALESCE(CODCES, '-'), ',' "
                    "ORDER BY NUMITE) FROM ZV_IVE WHERE SEQUEN = '     11401'"),
              "1:301/2106400,2:-/-,3:150/-");
    EXPECT_EQ(Valor("SELECT NUMDOC || '|' || COMPLE || '|' || PLACAS FROM ZV_CCC WHERE SEQUEN = '    114011'"),
              "NF 11401-A|Parcela 1 corrigida|MRC1A14");
    EXPECT_EQ(Comissoes("     11401"), "C,C");
    // What the window does not write stays: the customer, the addresses, the other entry.
    EXPECT_EQ(Valor("SELECT FILCLI || CODCLI || '|' || ENDENT || ENDFAT || ENDCOB" + Onde11401), "001 11401|111");
    EXPECT_EQ(Valor("SELECT NUMDOC || '|' || COMPLE FROM ZV_CCC WHERE SEQUEN = '    114012'"), "NF 11401|Parcela 2");
}

// The commissions are looked at only when sellers, indicator or its commission change.
TEST_F(CorrecaoComissoes, PagasRecusamAbertasReabremSoQuandoMudaOVendedor)
{
    const struct {
        const char* nome;
        const char* nota;
        bool trocaVendedor;
        QStringList mensagens;
        const char* comissoes;
        const char* vendedor;
    } casos[] = {
        {"only the observation: commissions untouched", "11401", false, {}, "A,A", "001  1"},
        {"one authorised: refused, nothing written", "11402", true,
         {"Não é permitido alterar os vendedores/indicador dessa venda porque existem comissões já pagas ou "
          "autorizadas.\r\nVerifique em Principal->A Pagar->Comissões"},
         "2,A", "001  1"},
        {"open ones reopened, then saved", "11401", true,
         {"As comissões relacionadas a esta venda serão reabertas na tela de comissões!"}, "C,C", "001  2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        Abre(QString::fromLatin1(c.nota));
        ASSERT_TRUE(janela->NotaAberta());
        dm->Venda->FieldByName("OBSERV").SetAsString(QStringLiteral("Revisada"));
        if (c.trocaVendedor)
            Escolhe(janela->cb_apeven, janela->cb_apeven->findData(QStringLiteral("001  2")));
        janela->btOk->click();
        EXPECT_EQ(mensagens, c.mensagens);
        const QString sequen = QStringLiteral("%1").arg(QString::fromLatin1(c.nota), 10);
        EXPECT_EQ(Comissoes(sequen), c.comissoes);
        EXPECT_EQ(Valor("SELECT FILVEN || CODVEN FROM ZV_VEN WHERE SEQUEN = '" + sequen + "'"), c.vendedor);
        EXPECT_EQ(janela->NotaAberta(), !c.mensagens.isEmpty() && c.mensagens[0].startsWith("Não"))
            << "a refusal keeps the note open";
    }
}

// A failure in the last write (the items) leaves the note, its entries and items as they were;
// the commissions reopened before stay reopened.
TEST_F(CorrecaoFalha, FalhaNaUltimaGravacaoDesfazTudoMenosAsComissoes)
{
    ExecutaComoSuperusuario(s_banco, R"SQL(
CREATE FUNCTION zelvar.tf_recusa_item() RETURNS trigger LANGUAGE plpgsql AS
$$BEGIN RAISE EXCEPTION 'item travado para teste'; END$$;
CREATE TRIGGER tg_recusa_item BEFORE UPDATE ON zelvar.ZV_IVE FOR EACH ROW EXECUTE FUNCTION zelvar.tf_recusa_item();
)SQL");
    const QString antes = Valor("SELECT FILVEN || CODVEN || OBSERV" + Onde11401);
    Abre();
    Escolhe(janela->cb_apeven, janela->cb_apeven->findData(QStringLiteral("001  2")));
    dm->Venda->FieldByName("OBSERV").SetAsString(QStringLiteral("Nunca gravada"));
    TZQuery* l = dm->qrLanca;
    l->SetFiltered(false);
    l->First();
    l->Edit();
    l->FieldByName("COMPLE").SetAsString("Nunca gravado");
    l->Post();
    dm->qrDin_Itens->First();
    Escolhe(janela->DBCODENQ, janela->DBCODENQ->findData(QStringLiteral("399")));
    janela->btOk->click();

    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[1].startsWith("Erro na gravação dos dados. Erro: ")) << mensagens[1].toStdString();
    EXPECT_TRUE(mensagens[1].contains("item travado para teste")) << mensagens[1].toStdString();
    EXPECT_EQ(titulos[1], "Erro");
    EXPECT_FALSE(janela->NotaAberta()) << "LimpaNota after the failure";
    EXPECT_EQ(Valor("SELECT FILVEN || CODVEN || OBSERV" + Onde11401), antes);
    EXPECT_EQ(Valor("SELECT COMPLE FROM ZV_CCC WHERE SEQUEN = '    114011'"), "Parcela 1");
    EXPECT_EQ(Valor("SELECT COALESCE(CODENQ, '-') FROM ZV_IVE WHERE SEQUEN = '     11401' AND NUMITE = 1"), "-");
    EXPECT_EQ(Comissoes("     11401"), "C,C") << "reopened in a transaction of its own";
}

// The entries are all checked, the ones the instalment filter hides too; and a plate typed in an
// entry must be the customer's.
TEST_F(CorrecaoLancamentos, LancamentoIncompletoBloqueiaEPlacaDeOutroVolta)
{
    const struct {
        const char* sql;
        const char* mensagem;
    } faltas[] = {
        {"UPDATE ZV_CCC SET NUMDOC = '  ' WHERE SEQUEN = '    114012'",
         "Existem lançamentos em conta corrente sem um número de documento definido"},
        {"UPDATE ZV_CCC SET NUMDOC = 'X', VLRLAN = NULL WHERE SEQUEN = '    114012'",
         "Existem lançamentos em conta corrente sem um valor definido"},
    };
    for (const auto& f : faltas) {
        SCOPED_TRACE(f.mensagem);
        Sql(QString::fromUtf8(f.sql));
        mensagens.clear();
        Abre();
        // Instalment 1 shown: the incomplete entry (instalment 2) is hidden by the filter.
        janela->pcNota->setCurrentWidget(janela->tsParcelas);
        dm->qrDin_Parcelas->First();
        janela->grdParcelasRowChanged();
        EXPECT_EQ(dm->qrLanca->RecordCount(), 1);
        janela->btOk->click();
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(f.mensagem)});
        EXPECT_TRUE(janela->NotaAberta());
        EXPECT_TRUE(dm->qrLanca->Filtered()) << "the filter is back on";
    }
    Sql("UPDATE ZV_CCC SET VLRLAN = -500 WHERE SEQUEN = '    114012'");
    // A type erased in the list (the column is never empty in the table).
    mensagens.clear();
    Abre();
    {
        TZQuery* l = dm->qrLanca;
        l->SetFiltered(false);
        l->SetRecNo(Linha(l, "SEQUEN", "    114012") + 1);
        l->Edit();
        l->FieldByName("TIPCCC").Clear();
        l->Post();
        l->SetFiltered(true);
        janela->btOk->click();
        EXPECT_EQ(mensagens, QStringList{"Existem lançamentos em conta corrente sem um tipo de conta definido"});
    }

    // The plate: another customer's goes back to the loaded one; a quote is only a character.
    mensagens.clear();
    Abre();
    TZQuery* l = dm->qrLanca;
    l->SetFiltered(false);
    l->First();
    const struct {
        const char* digitada;
        const char* fica;
    } placas[] = {{"LCP2B14", "MRC1A14"}, {"X' OR '1'='1", "MRC1A14"}, {"MRC1A14", "MRC1A14"}};
    for (const auto& p : placas) {
        SCOPED_TRACE(p.digitada);
        l->Edit();
        l->FieldByName("PLACAS").SetAsString(QString::fromUtf8(p.digitada));
        EXPECT_EQ(l->FieldByName("PLACAS").AsString(), QString::fromUtf8(p.fica));
    }
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    // The loaded plate now belongs to another customer: typed again, it is emptied.
    l->Cancel();
    Sql("UPDATE ZV_VEI SET CODCLI = ' 11402' WHERE PLACAS = 'MRC1A14'");
    l->Edit();
    l->FieldByName("PLACAS").SetAsString("LCP2B14");
    EXPECT_EQ(l->FieldByName("PLACAS").AsString(), "MRC1A14");
    l->FieldByName("PLACAS").SetAsString("ZZZ9Z99");
    l->FieldByName("PLACAS").SetAsString("MRC1A14");
    EXPECT_EQ(l->FieldByName("PLACAS").AsString(), "");
}

// The framing rule, case by case, and the one warning of the window with a line per item.
TEST_F(CorrecaoIPI, EnquadramentoContraASituacaoDoIPI)
{
    const QString isencao = QStringLiteral("\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção no Item: 7");
    const QString imunidade = QStringLiteral("\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade no Item: 7");
    const QString suspensao = QStringLiteral("\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Suspensão no Item: 7");
    const struct {
        const char* sitipi;
        const char* codenq;
        QString linha;
    } casos[] = {
        {"52", "300", isencao}, {"52", "301", ""},   {"02", "399", ""},   {"2", "400", isencao},
        {"04", "000", imunidade}, {"54", "001", ""}, {"4", "099", ""},    {"54", "100", imunidade},
        {"55", "100", suspensao}, {"05", "101", ""}, {"55", "199", ""},   {"5", "200", suspensao},
        {"52", "", ""},         {"52", "  ", ""},   {"xx", "300", ""},   {"03", "999", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.sitipi) + "/" + c.codenq);
        EXPECT_EQ(IncompatibilidadesIPI({{QStringLiteral("7"), QString::fromLatin1(c.sitipi), QString::fromLatin1(c.codenq)}}),
                  c.linha);
    }

    // Two items wrong: one warning, two lines; nothing written.
    Abre();
    TZQuery* i = dm->qrDin_Itens;
    for (const auto& [item, enq] : {std::pair<int, const char*>{1, "400"}, {2, "150"}}) {
        i->SetRecNo(Linha(i, "NUMITE", QString::number(item)) + 1);
        Escolhe(janela->DBCODENQ, janela->DBCODENQ->findData(QString::fromLatin1(enq)));
    }
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção no Item: 1"
                                     "\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade no Item: 2"});
    EXPECT_TRUE(janela->NotaAberta());
    EXPECT_EQ(Valor("SELECT COUNT(CODENQ) FROM ZV_IVE WHERE SEQUEN = '     11401'"), "1");
}

// Undo and closing ask only about real changes, and closing only while "&Desfaz" is on; the
// digit-only fields drop other keys.
TEST_F(CorrecaoDesfaz, PerguntasDeAbandonoETeclasNumericas)
{
    Abre();
    TFrmConNot* j = janela;
    // Digit-only fields: letters and signs are dropped.
    for (QLineEdit* e : {j->DBDOCNFP, j->DBCHAVEA}) {
        SCOPED_TRACE(e->objectName().toStdString());
        e->setFocus();
        e->selectAll();
        Teclas(e, QStringLiteral("12a-3 4"));
        EXPECT_EQ(e->text().toStdString(), "1234");
    }
    Sai(j->DBCHAVEA);
    mensagens.clear();
    // A change with "&Desfaz" off: closing does not ask (the change is dropped).
    EXPECT_FALSE(j->btDesfaz->isEnabled());
    EXPECT_TRUE(dm->NotaAlterada());
    EXPECT_TRUE(j->FormCloseQuery());
    EXPECT_TRUE(mensagens.isEmpty());
    // With "&Desfaz" on, closing and undoing ask; "No" keeps the note.
    j->ckImprim->click();
    resposta = idNo;
    EXPECT_FALSE(j->FormCloseQuery());
    j->btDesfaz->click();
    EXPECT_EQ(mensagens, (QStringList{"Foram alterados dados da venda. Deseja abandonar as alterações?",
                                      "Foram alterados dados da venda. Deseja abandonar as alterações?"}));
    EXPECT_EQ(titulos.value(1), "Abandono de alteração");
    EXPECT_TRUE(j->NotaAberta());
    resposta = idYes;
    j->btDesfaz->click();
    EXPECT_FALSE(j->NotaAberta());
    EXPECT_EQ(Valor("SELECT IMPRIM" + Onde11401), "T") << "nothing written";
    // Nothing changed: undo without a question.
    Abre();
    mensagens.clear();
    dm->Venda->CheckBrowseMode();
    dm->Venda->CancelUpdates();
    j->btDesfaz->setEnabled(true);
    j->btDesfaz->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(j->NotaAberta());
}

// The CEST list follows the item's NCM (its own codes, a prefix's, '*' for any); a deactivated
// code is refused; the whole list comes back on close-up.
TEST_F(CorrecaoCEST, ListaPeloNCMECodigoDesativado)
{
    Sql("INSERT INTO ZV_CES (CODCES, DESCES, CESATI) VALUES ('9900114', 'Qualquer NCM', 'T')");
    Sql("INSERT INTO ZV_CESxNCM (CODCES, CODNCM) VALUES ('9900114', '*')");
    Abre();
    TFrmConNot* j = janela;
    TZQuery* i = dm->qrDin_Itens;
    i->SetRecNo(Linha(i, "NUMITE", "2") + 1);
    EXPECT_FALSE(j->DBCODCES->isEnabled()) << "item 2 has no NCM";
    EXPECT_TRUE(i->FieldByName("CODCES").ReadOnly);
    i->SetRecNo(Linha(i, "NUMITE", "1") + 1);
    ASSERT_TRUE(j->DBCODCES->isEnabled());
    const int todos = j->DBCODCES->count();
    j->FiltraCEST(i->FieldByName("CODNCM").AsString());
    QStringList lista;
    for (int k = 0; k < j->DBCODCES->count(); ++k)
        lista << j->DBCODCES->itemText(k);
    EXPECT_EQ(lista, (QStringList{"21.064.00 - Computadores portáteis", "21.064.01 - Máquinas de processamento antigas --> Desativado",
                                  "99.001.14 - Qualquer NCM"}));
    EscolheNaLista(j->DBCODCES, 1);
    EXPECT_EQ(mensagens, QStringList{"Este código está desativado!"});
    EXPECT_TRUE(i->FieldByName("CODCES").IsNull());
    EXPECT_EQ(j->DBCODCES->count(), todos) << "closed up: every code again";
    EXPECT_GE(todos, 5);
}

namespace {
class CorrecaoControles : public JanelaCorrecaoNota {};
class CorrecaoGradeItens : public JanelaCorrecaoNota {};
class CorrecaoIndicador : public JanelaCorrecaoNota {};
class CorrecaoGatilhosComissao : public JanelaCorrecaoNota {};

// A choice in a grid cell's pick list, confirmed as leaving the cell does.
void EscolheNaCelula(TZGrade* g, int linha, const QString& campo, int indice)
{
    auto* c = qobject_cast<QComboBox*>(EditaCelula(g, linha, campo));
    ASSERT_NE(c, nullptr) << campo.toStdString();
    c->setCurrentIndex(indice);
    ConfirmaCelula(g, c);
}

void DigitaNaCelula(TZGrade* g, int linha, const QString& campo, const QString& texto)
{
    auto* e = qobject_cast<QLineEdit*>(EditaCelula(g, linha, campo));
    ASSERT_NE(e, nullptr) << campo.toStdString();
    e->setText(texto);
    ConfirmaCelula(g, e);
}

void AcaoDaBarra(QToolBar* barra, const char* nome)
{
    for (QAction* a : barra->actions())
        if (a->objectName() == QLatin1String(nome))
            a->trigger();
}
} // namespace

// The rest of the editable fields, each through its control: the customer and its addresses,
// the indicator, a row on the sellers' page, the electronic-document fields, the observation, and an entry's value, type and plate typed in the entries' grid.
TEST_F(CorrecaoControles, ClienteIndicadorVendedoresDocumentoELancamentos)
{
    Sql("UPDATE ZV_CFG SET MULT_VENDEDORES = 'T'");
    Abre();
    ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
    TFrmConNot* j = janela;
    // Customer 11402 and its second address for delivery.
    ASSERT_TRUE(j->Maskcli->isEnabled());
    Substitui(j->Maskcli, QStringLiteral("11402"));
    Sai(j->Maskcli);
    ASSERT_EQ(j->cb_EndEnt->count(), 2) << "both addresses of the new customer";
    Escolhe(j->cb_EndEnt, 1);
    // Indicator 001/11 typed.
    Substitui(j->DBCODGUI, QStringLiteral("11"));
    Sai(j->DBCODGUI);
    // A second seller on the sellers' page.
    j->pcNota->setCurrentWidget(j->tsVendedores);
    AcaoDaBarra(j->tbVendedores, "acIncluiVendedor");
    Escolhe(j->DBCHAVE_VEN, j->DBCHAVE_VEN->findData(QStringLiteral("001  2")));
    Sai(j->DBCHAVE_VEN);
    // The electronic document and the SAT cancellation.
    j->pcNota->setCurrentWidget(j->tsDocEletronico);
    for (const auto& [campo, texto] : {std::pair<QLineEdit*, const char*>{j->DBCHAVEA, "35261211222333000181550010000114011000114999"},
                                       {j->DBPROCAN, "135260000777777"}}) {
        SCOPED_TRACE(campo->objectName().toStdString());
        ASSERT_FALSE(campo->isReadOnly());
        campo->setFocus();
        campo->selectAll();
        Teclas(campo, QString::fromLatin1(texto));
        Sai(campo);
    }
    j->pcNota->setCurrentWidget(j->tsObservacoes);
    j->DBOBSERV->setFocus();
    j->DBOBSERV->moveCursor(QTextCursor::End);
    Teclas(j->DBOBSERV, QStringLiteral(" amanhã"));
    Sai(j->DBOBSERV);
    // Entry 1 (of the point of sale): value, type and the new customer's plate in the grid.
    j->pcNota->setCurrentWidget(j->tsParcelas);
    dm->qrDin_Parcelas->First();
    j->grdParcelasRowChanged();
    DigitaNaCelula(j->grdLanca, 0, QStringLiteral("VLRLAN"), QStringLiteral("-450,00"));
    EscolheNaCelula(j->grdLanca, 0, QStringLiteral("TIPCCC"), j->cbTipCCC->findData(QStringLiteral("2")));
    DigitaNaCelula(j->grdLanca, 0, QStringLiteral("PLACAS"), QStringLiteral("LCP2B14"));
    mensagens.clear();
    j->btOk->click();

    EXPECT_EQ(mensagens, QStringList{"As comissões relacionadas a esta venda serão reabertas na tela de comissões!"});
    EXPECT_FALSE(j->NotaAberta());
    EXPECT_EQ(Valor("SELECT concat_ws('|', FILCLI || CODCLI, FILENT || ENDENT, FILGUI || CODGUI, CHAVEA, PROCAN)"
                    + Onde11401).toStdString(),
              "001 11402|0012|001    11|35261211222333000181550010000114011000114999|135260000777777");
    EXPECT_EQ(TextoParaEditor(Valor("SELECT OBSERV" + Onde11401)).toStdString(), "Cliente retira na loja amanhã");
    EXPECT_EQ(Valor("SELECT string_agg(FILVDD || CODVDD, ',') FROM ZV_VDD WHERE FILVEN = '001' AND SEQVEN = '     11401'"
                    " AND TIPVDD = 'O'"),
              "001  2");
    EXPECT_EQ(Valor("SELECT VLRLAN || '|' || TIPCCC || '|' || PLACAS FROM ZV_CCC WHERE SEQUEN = '    114011'"),
              "-450.00|2|LCP2B14");
}

// The items' grid: the seller picked in a cell is the item's branch and code; the CEST cell offers
// the codes of the row's NCM and none where the NCM has none; a deactivated code picked in the
// cell is refused.
TEST_F(CorrecaoGradeItens, VendedorECESTNaPropriaCelula)
{
    const struct {
        const char* nota;
        const char* item;
        bool editavel;
        QStringList codigos;
    } listas[] = {
        {"11401", "1", true, {"2106400", "2106401"}},
        {"11401", "2", false, {}},
        {"11403", "1", false, {}},
    };
    for (const auto& c : listas) {
        SCOPED_TRACE(std::string(c.nota) + "/" + c.item);
        Abre(QString::fromLatin1(c.nota));
        ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
        TZQuery* i = dm->qrDin_Itens;
        i->SetRecNo(Linha(i, "NUMITE", QString::fromLatin1(c.item)) + 1);
        EXPECT_EQ(!i->FieldByName("CODCES").ReadOnly, c.editavel);
        EXPECT_EQ(janela->grdItens->EditorColuna(QStringLiteral("CODCES"))->valores, c.codigos);
    }

    Abre();
    TZGrade* g = janela->grdItens;
    TZQuery* i = dm->qrDin_Itens;
    const int linha = Linha(i, "NUMITE", "1");
    i->SetRecNo(linha + 1);
    EscolheNaCelula(g, linha, QStringLiteral("USUVDD"), janela->cb_apevdd->findData(QStringLiteral("001  2")));
    mensagens.clear();
    EscolheNaCelula(g, linha, QStringLiteral("CODCES"), 1);
    EXPECT_EQ(mensagens, QStringList{"Este código está desativado!"});
    EXPECT_TRUE(i->FieldByName("CODCES").IsNull());
    EscolheNaCelula(g, linha, QStringLiteral("CODCES"), 0);
    EXPECT_EQ(i->FieldByName("CODCES").AsString(), "2106400");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_FALSE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Valor("SELECT FILVDD || CODVDD || '|' || COALESCE(CODCES, '-') FROM ZV_IVE WHERE SEQUEN = '     11401'"
                    " AND NUMITE = 1"),
              "001  2|2106400");
}

// The indicator's search button follows the indicator's rights (permission 331 and FINANC 'T').
TEST_F(CorrecaoIndicador, BotaoDePesquisaSoComODireito)
{
    const struct {
        const char* nome;
        bool permissao331;
        const char* financ;
        bool liberado;
    } casos[] = {
        {"permission and FINANC T", true, "T", true},
        {"without permission 331", false, "T", false},
        {"FINANC other than T", true, "F", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PermissoesSessao.fill(true);
        PermissoesSessao[331 - 1] = c.permissao331;
        Sql(QStringLiteral("UPDATE ZV_VEN SET FINANC = '%1' WHERE SEQUEN = '     11401'").arg(QString::fromLatin1(c.financ)));
        Abre();
        ASSERT_TRUE(janela->NotaAberta());
        EXPECT_EQ(janela->btBuscaInd->isEnabled(), c.liberado);
        pesquisas = 0;
        janela->btBuscaInd->click();
        EXPECT_EQ(pesquisas > 0, c.liberado) << "the search opens only when allowed";
        if (!c.liberado)
            EXPECT_EQ(dm->Venda->FieldByName("CODGUI").AsString(), "     9");
        resposta = idYes;
        if (janela->btDesfaz->isEnabled())
            janela->btDesfaz->click();
    }
}

// Each thing that drives the commissions, changed through its control on a note whose commission
// is paid, is refused; a change of something else saves.
TEST_F(CorrecaoGatilhosComissao, ComissaoPagaRecusaCadaGatilho)
{
    Sql("UPDATE ZV_CFG SET MULT_VENDEDORES = 'T'");
    const QString recusa = QStringLiteral("Não é permitido alterar os vendedores/indicador dessa venda porque existem "
                                          "comissões já pagas ou autorizadas.\r\nVerifique em Principal->A Pagar->Comissões");
    const struct {
        const char* nome;
        std::function<void(TFrmConNot*)> altera;
        bool recusada;
    } casos[] = {
        {"seller", [](TFrmConNot* j) { Escolhe(j->cb_apeven, j->cb_apeven->findData(QStringLiteral("001  2"))); }, true},
        {"principal seller",
         [](TFrmConNot* j) { Escolhe(j->cb_vdd_principal, j->cb_vdd_principal->findData(QStringLiteral("001  2"))); }, true},
        {"indicator",
         [](TFrmConNot* j) {
             Escolhe(j->ed_IndFil, j->ed_IndFil->findData(QStringLiteral("001")));
             Substitui(j->DBCODGUI, QStringLiteral("11"));
             Sai(j->DBCODGUI);
         },
         true},
        {"indicator's commission",
         [](TFrmConNot* j) {
             Substitui(j->DBCMSIND_PER, QStringLiteral("10"));
             Sai(j->DBCMSIND_PER);
         },
         true},
        {"a seller row",
         [](TFrmConNot* j) {
             j->pcNota->setCurrentWidget(j->tsVendedores);
             AcaoDaBarra(j->tbVendedores, "acIncluiVendedor");
             Escolhe(j->DBCHAVE_VEN, j->DBCHAVE_VEN->findData(QStringLiteral("001  2")));
             Sai(j->DBCHAVE_VEN);
         },
         true},
        {"only the print mark", [](TFrmConNot* j) { j->ckImprim->click(); }, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre(QStringLiteral("11403"));
        ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
        mensagens.clear();
        c.altera(janela);
        janela->btOk->click();
        EXPECT_EQ(mensagens, c.recusada ? QStringList{recusa} : QStringList{});
        EXPECT_EQ(janela->NotaAberta(), c.recusada);
        EXPECT_EQ(Comissoes("     11403"), "P");
        if (c.recusada) {
            resposta = idYes;
            janela->btDesfaz->click();
        }
    }
    EXPECT_EQ(Valor("SELECT FILVEN || CODVEN || '|' || COALESCE(CODGUI, '-') || '|' || COALESCE(CMSIND::text, '-') || '|' "
                    "|| IMPRIM FROM ZV_VEN WHERE SEQUEN = '     11403'"),
              "001  1|-|-|T");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_VDD WHERE SEQVEN = '     11403'"), "0");
}

// What counts as a change of the commissions' drivers: each key on its own, the amount as a
// number, and pending seller rows.
TEST(RegrasComissao, CadaGatilhoContaEONumeroComoValor)
{
    const TChavesComissao antes{"001", "  1", "001", "  2", "001", "     9", "200.00"};
    const struct {
        const char* nome;
        std::function<void(TChavesComissao&)> muda;
        bool linhasVendedores;
        bool afetadas;
    } casos[] = {
        {"nothing", [](TChavesComissao&) {}, false, false},
        {"seller", [](TChavesComissao& k) { k.codven = "  3"; }, false, true},
        {"principal seller", [](TChavesComissao& k) { k.filvdp = "002"; }, false, true},
        {"indicator", [](TChavesComissao& k) { k.codgui = "    11"; }, false, true},
        {"indicator removed", [](TChavesComissao& k) { k.filgui.clear(); k.codgui.clear(); }, false, true},
        {"commission amount", [](TChavesComissao& k) { k.cmsind = "200.01"; }, false, true},
        {"same amount written otherwise", [](TChavesComissao& k) { k.cmsind = "200"; }, false, false},
        {"seller rows pending", [](TChavesComissao&) {}, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TChavesComissao agora = antes;
        c.muda(agora);
        EXPECT_EQ(ComissoesAfetadas(antes, agora, c.linhasVendedores), c.afetadas);
    }
}
