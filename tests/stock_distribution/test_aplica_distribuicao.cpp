// Applying distributions: the search's checks, the list between two branches with its marks,
// the processing into one order of the destination branch (items, values, totals, movements
// 'T' with the user and the order item), the refusals, and two workstations processing the
// same movements, which give one order.
#include "ZVTDistribuicao.h"

#include "ZVCGrade.h"
#include "ZVDAPDIS.h"
#include "ZVFAPDIS.h"
#include "ZVTesteControles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <memory>

namespace {

using namespace ZVControles;
using namespace ZVTDistribuicao;

class AplicaDistribuicao : public ZVTDistribuicao::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        Executa("UPDATE ZV_CFG SET VALORTRANSFERENCIA = 'R'");
        dm = std::make_unique<TdmAplicaDistribuicao>(nullptr, Conexao());
    }
    void TearDown() override
    {
        janelas.clear();
        dm.reset();
        outroDm.reset();
        if (outra) {
            outra->Disconnect();
            delete outra;
        }
        Base::TearDown();
    }
    TfrmAplicaDistribuicao* Abre(TdmAplicaDistribuicao* d)
    {
        janelas.push_back(std::make_unique<TfrmAplicaDistribuicao>(nullptr, d));
        Ativa(janelas.back().get());
        return janelas.back().get();
    }
    // The branches chosen in their lists (an empty code leaves the list as it is).
    static void Filiais(TfrmAplicaDistribuicao* j, const QString& origem, const QString& destino)
    {
        if (!origem.isEmpty())
            Escolhe(j->cbFilialOrigem, j->cbFilialOrigem->findData(origem));
        if (!destino.isEmpty())
            Escolhe(j->cbfilialdestino, j->cbfilialdestino->findData(destino));
    }
    // An item of a list chosen by its code.
    static void EscolheCodigo(QComboBox* c, const QString& codigo)
    {
        const int i = c->findData(codigo);
        ASSERT_GE(i, 0) << c->objectName().toStdString() << " " << codigo.toStdString();
        Escolhe(c, i);
    }
    // The list as "NUMITE/SEQUEN:STATUS:APLICA".
    static QStringList Lista(TdmAplicaDistribuicao* d)
    {
        QStringList r;
        TZQuery* q = d->qrDin_Distribuicao;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed() + "/" + q->FieldByName("NUMITE").AsString() + ":"
                     + q->FieldByName("STATUS").AsString() + ":" + q->FieldByName("APLICA").AsString();
        return r;
    }

    std::unique_ptr<TdmAplicaDistribuicao> dm, outroDm;
    TZConnection* outra = nullptr;
    std::vector<std::unique_ptr<TfrmAplicaDistribuicao>> janelas;
};

// Each check ends the search with its warning, in order.
TEST_F(AplicaDistribuicao, VerificacoesDaPesquisa)
{
    // Only the destination chosen.
    TfrmAplicaDistribuicao* semOrigem = Abre(dm.get());
    Filiais(semOrigem, "", "002");
    semOrigem->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a filial de origem."});
    janelas.clear();

    TfrmAplicaDistribuicao* j = Abre(dm.get());
    struct Caso {
        std::function<void()> prepara;
        const char* mensagem;
    };
    const std::vector<Caso> casos{
        {[&] { Filiais(j, "003", ""); }, "Aviso: Informe a filial de destino."},
        {[&] { Filiais(j, "", "003"); }, "Aviso: Filial de origem e destino não devem ser iguais."},
        {[&] {
             Filiais(j, "", "002");
             j->ck_situacao->click();
         },
         "Aviso: Informe a situação."},
        {[&] {
             j->ck_situacao->click();
             j->ck_data->click();
             ApagaData(j->dt_data);
         },
         "Aviso: Informe a data."},
        {[&] {
             j->ck_data->click();
             j->ckDepto->click();
         },
         "Aviso: Informe o Departamento."},
        {[&] {
             j->ckDepto->click();
             j->ckClasse1->click();
         },
         "Aviso: Informe a Classe \"Origem\"."},
        {[&] {
             j->ckClasse1->click();
             j->ckClasse->click();
         },
         "Aviso: Informe a Classificação."},
        {[&] {
             j->ckClasse->click();
             Filiais(j, "", "004");
         },
         "Atenção: Nenhuma distribuição feita entre estas filiais"},
    };
    for (const Caso& c : casos) {
        c.prepara();
        mensagens.clear();
        j->btPesquisar->click();
        EXPECT_EQ(mensagens, QStringList{c.mensagem});
        EXPECT_TRUE(j->btPesquisar->isEnabled());
        EXPECT_FALSE(j->btOk->isEnabled());
    }
    // An unconfigured class stays off, captioned by its number.
    EXPECT_FALSE(j->ckClasse2->isEnabled());
    EXPECT_EQ(j->DBTextClass2->text(), "2ª Classe");
}

// The list between 003 and 002: pending rows marked, the transferred one not and never
// markable; the selection buttons; "Transferidos" lists nothing to process.
TEST_F(AplicaDistribuicao, ListaEMarcas)
{
    TfrmAplicaDistribuicao* j = Abre(dm.get());
    Filiais(j, "003", "002");
    j->btPesquisar->click();
    ASSERT_TRUE(j->btOk->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(j->btPesquisar->isEnabled());
    EXPECT_EQ(Lista(dm.get()), QStringList({"9001/1:A Transferir:T", "9001/2:A Transferir:T", "9002/1:Transferidos:F",
                                            "9002/2:A Transferir:T"}));
    TZQuery* q = dm->qrDin_Distribuicao;
    q->First();
    EXPECT_EQ(q->FieldByName("USUGER").AsString(), "GERENTE");
    for (q->First(); !q->Eof(); q->Next())
        EXPECT_EQ(q->FieldByName("USUAPL").AsString(), q->FieldByName("FLGEST").AsString() == "T" ? "CAIXA" : "");
    q->First();
    // A click on the mark of a pending row clears it; on the transferred row nothing changes.
    ClicaCelula(j->gd, Celula(j->gd, 0, "APLICA"));
    ClicaCelula(j->gd, Celula(j->gd, 2, "APLICA"));
    EXPECT_EQ(Lista(dm.get()), QStringList({"9001/1:A Transferir:F", "9001/2:A Transferir:T", "9002/1:Transferidos:F",
                                            "9002/2:A Transferir:T"}));
    j->bt_InvSel->click();
    EXPECT_EQ(Lista(dm.get()), QStringList({"9001/1:A Transferir:T", "9001/2:A Transferir:F", "9002/1:Transferidos:F",
                                            "9002/2:A Transferir:F"}));
    j->bt_DesSel->click();
    mensagens.clear();
    j->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Marque pelo menos uma distribuição!"});
    j->bt_MarSel->click();
    EXPECT_EQ(Lista(dm.get()).filter(QRegularExpression(":T$")).size(), 3);

    // Only the transferred ones: none can be marked.
    j->btDesfaz->click();
    EXPECT_TRUE(j->btPesquisar->isEnabled());
    j->ck_situacao->click();
    Escolhe(j->cbSituacao, 1);
    j->btPesquisar->click();
    EXPECT_EQ(Lista(dm.get()), QStringList{"9002/1:Transferidos:F"});
    j->bt_MarSel->click();
    mensagens.clear();
    j->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Marque pelo menos uma distribuição!"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PED WHERE FILFOR = '003'").toInt(), 0);
}

// The marked movements of two distributions become one order of 002 supplied by 003: items
// 1, 2, 3 in list order, quantities with the conversion factor, values from the replacement
// cost (0.01 without one), totals the sum of the lines; the movements pass to 'T' with the
// applying user and the order item, and show as applied on the next search.
TEST_F(AplicaDistribuicao, ProcessaEmUmPedido)
{
    CodigoUsuario = QStringLiteral("  2");
    TfrmAplicaDistribuicao* j = Abre(dm.get());
    Filiais(j, "003", "002");
    j->btPesquisar->click();
    mensagens.clear();
    Tecla(j, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(j->btPesquisar->isEnabled());
    EXPECT_FALSE(dm->qrDin_Distribuicao->Active());

    EXPECT_EQ(Linhas("SELECT CODFIL, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, VENENT, SIGNAT, VLRLIQ, VLRTOT, "
                     "QTDTOT, CASE WHEN DATPED IS NOT NULL AND ATU_EM IS NOT NULL THEN 'datas' END FROM ZV_PED WHERE FILFOR = '003'"),
              "002,A,F,003,0,001,2,0,F,1,2209.61,2209.61,28,datas");
    const QString numped = Valor("SELECT NUMPED FROM ZV_PED WHERE FILFOR = '003'").toString();
    EXPECT_EQ(numped.size(), 8);
    EXPECT_EQ(Linhas("SELECT NUMITE, FLGEST, FILENT, CODMAT, CODBUS, QTDPED, QTDITE, VALCON, VLRUNI, VLRITE, VLRVEN, UNICOM, "
                     "UNIVEN, IPIITE, ICMITE, VLRDES FROM ZV_IPE WHERE CODFIL = '002' AND NUMPED = '" + numped + "' ORDER BY NUMITE"),
              "1,A,002,074001,CF5,20,200,10,11,2200,11,UN,CX,0,0,0|"
              "2,A,002,869001,AG'UA,5,5,0,0.01,0.01,0.01,UN,FD,0,0,0|"
              "3,A,002,074002,AC1,3,3,1,3.2,9.6,3.2,UN,UN,0,0,0");
    EXPECT_EQ(Linhas("SELECT SEQUEN, NUMITE, FLGEST, FILUSU, CODUSU, FILPED, NUMPED, ITEPED FROM ZV_IDI ORDER BY SEQUEN, NUMITE"),
              "9001,1,T,001,2,002," + numped.trimmed() + ",1|9001,2,T,001,2,002," + numped.trimmed() + ",2|"
              "9002,1,T,001,2,002,900001,1|9002,2,T,001,2,002," + numped.trimmed() + ",3");
    j->btPesquisar->click();
    EXPECT_EQ(Lista(dm.get()), QStringList({"9001/1:Transferidos:F", "9001/2:Transferidos:F", "9002/1:Transferidos:F",
                                            "9002/2:Transferidos:F"}));
}

// The order counter failing (its row cannot be read): the processing says so and writes
// nothing; the whole list is shown again, not only the marked rows, and the grid answers
// clicks, so the same list can be processed once the counter reads again.
TEST_F(AplicaDistribuicao, ContadorComFalhaDevolveALista)
{
    TfrmAplicaDistribuicao* j = Abre(dm.get());
    Filiais(j, "003", "002");
    j->btPesquisar->click();
    ClicaCelula(j->gd, Celula(j->gd, 0, "APLICA"));
    Executa("REVOKE SELECT ON ZV_COD FROM zelvar");
    mensagens.clear();
    Tecla(j, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Atenção: Problemas na geração de pedidos."});
    TZQuery* q = dm->qrDin_Distribuicao;
    EXPECT_FALSE(q->Filtered());
    EXPECT_FALSE(q->ControlsDisabled());
    EXPECT_EQ(j->gd->model()->rowCount(), 4);
    EXPECT_TRUE(j->btOk->isEnabled());
    EXPECT_TRUE(j->btDesfaz->isEnabled());
    Executa("GRANT SELECT ON ZV_COD TO zelvar");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PED WHERE FILFOR = '003'").toInt(), 0);
    EXPECT_EQ(Linhas("SELECT FLGEST FROM ZV_IDI ORDER BY SEQUEN, NUMITE"), "A|A|T|A");

    ClicaCelula(j->gd, Celula(j->gd, 0, "APLICA"));
    ClicaCelula(j->gd, Celula(j->gd, 1, "APLICA"));
    EXPECT_EQ(Lista(dm.get()), QStringList({"9001/1:A Transferir:T", "9001/2:A Transferir:F", "9002/1:Transferidos:F",
                                            "9002/2:A Transferir:T"}));
    mensagens.clear();
    Tecla(j, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT IPE.NUMITE, IPE.CODMAT FROM ZV_IPE IPE INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL "
                     "AND PED.NUMPED = IPE.NUMPED WHERE PED.FILFOR = '003' ORDER BY IPE.NUMITE"),
              "1,074001|2,074002");
    EXPECT_EQ(Linhas("SELECT FLGEST FROM ZV_IDI ORDER BY SEQUEN, NUMITE"), "T|A|T|T");
}

// Each filter lists the movements whose distribution or product answers it, and only those:
// the day of the distribution, the state, the department, each of the four classes, the
// classification typed by its number or chosen in its search.
TEST_F(AplicaDistribuicao, FiltrosDaPesquisa)
{
    Executa("UPDATE ZV_CFG SET CLASS2 = 'Linha', CLASS3 = 'Nivel', CLASS4 = 'Curva';"
            "UPDATE ZV_PRO SET DEPART = 1, CLASS1 = 1, CLASS2 = 1, CLASS3 = 1, CLASS4 = 1, FILCLA = '001', "
            "                  SEQCLA = '         2' WHERE CODMAT = '074001';"
            "UPDATE ZV_PRO SET DEPART = 2, CLASS1 = 2, CLASS2 = 2, CLASS3 = 2, CLASS4 = 2, FILCLA = '001', "
            "                  SEQCLA = '         4' WHERE CODMAT = '869001';"
            "UPDATE ZV_PRO SET DEPART = NULL, CLASS1 = NULL, CLASS2 = NULL, CLASS3 = NULL, CLASS4 = NULL, "
            "                  FILCLA = NULL, SEQCLA = NULL WHERE CODMAT = '074002'");
    using J = TfrmAplicaDistribuicao*;
    struct Caso {
        const char* nome;
        std::function<void(J)> filtra;
        QStringList movimentos;  // "distribution/item"
    };
    const std::vector<Caso> casos{
        {"dia", [](J j) { j->ck_data->click(); DigitaData(j->dt_data, QDate(2026, 3, 11)); }, {"9002/1", "9002/2"}},
        {"outro dia", [](J j) { j->ck_data->click(); DigitaData(j->dt_data, QDate(2026, 3, 10)); }, {"9001/1", "9001/2"}},
        {"a transferir", [](J j) { j->ck_situacao->click(); Escolhe(j->cbSituacao, 0); }, {"9001/1", "9001/2", "9002/2"}},
        {"transferidos", [](J j) { j->ck_situacao->click(); Escolhe(j->cbSituacao, 1); }, {"9002/1"}},
        {"departamento", [](J j) { j->ckDepto->click(); EscolheCodigo(j->cbDepto, "2"); }, {"9001/2"}},
        {"classe 1", [](J j) { j->ckClasse1->click(); EscolheCodigo(j->cbClasse1, "1"); }, {"9001/1"}},
        {"classe 2", [](J j) { j->ckClasse2->click(); EscolheCodigo(j->cbClasse2, "2"); }, {"9001/2"}},
        {"classe 3", [](J j) { j->ckClasse3->click(); EscolheCodigo(j->cbClasse3, "1"); }, {"9001/1"}},
        {"classe 4", [](J j) { j->ckClasse4->click(); EscolheCodigo(j->cbClasse4, "2"); }, {"9001/2"}},
        {"classificacao digitada",
         [](J j) {
             j->ckClasse->click();
             EscolheCodigo(j->cbFilcla, "001");
             DigitaESai(j->edSeqcla, "2");
             EXPECT_EQ(j->edSeqcla->text(), "         2");
             EXPECT_EQ(j->edDescla->text(), "MERCEARIA");
         },
         {"9001/1"}},
        {"classificacao escolhida na busca",
         [](J j) {
             j->ckClasse->click();
             DefineRoteiroPesquisas([](TfrmAchaBase& d) {
                 d.Digita("ed_descla", "cama");
                 d.Tecla(Qt::Key_F4);
                 d.Tecla(Qt::Key_F12);
             });
             j->btSeqcla->click();
             EXPECT_EQ(j->cbFilcla->currentData().toString(), "001");
             EXPECT_EQ(j->edSeqcla->text(), "         4");
             EXPECT_EQ(j->edDescla->text(), "CAMA, MESA E BANHO");
         },
         {"9001/2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        janelas.clear();
        TfrmAplicaDistribuicao* j = Abre(dm.get());
        Filiais(j, "003", "002");
        c.filtra(j);
        mensagens.clear();
        Tecla(j, Qt::Key_F4);
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        QStringList lidos;
        for (const QString& l : Lista(dm.get()))
            lidos << l.section(':', 0, 0);
        EXPECT_EQ(lidos, c.movimentos);
    }
}

// The transfer value by the company's fiscal average cost ('M'): a grade item is valued over
// every branch holding it (10 units at 5 in 003 and 10 at 7 in 002 make 6); one with no cost
// history at its replacement cost; one with neither at 0.01. A branch's own value stays its own.
TEST_F(AplicaDistribuicao, ValorDeTransferenciaPeloCustoMedio)
{
    Executa("UPDATE ZV_CFG SET VALORTRANSFERENCIA = 'M';"
            "INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, QTDMOV, GER_CUSTO, FIS_CUSTO) VALUES"
            " ('003', '001', '074001', 0, 0, TIMESTAMP '2026-03-01 08:00:00', 'E', 10, 40, 50),"
            " ('002', '001', '074001', 0, 0, TIMESTAMP '2026-03-02 08:00:00', 'E', 10, 60, 70)");
    TfrmAplicaDistribuicao* j = Abre(dm.get());
    Filiais(j, "003", "002");
    Tecla(j, Qt::Key_F4);
    mensagens.clear();
    Tecla(j, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT IPE.NUMITE, IPE.CODMAT, IPE.VLRUNI, IPE.VLRITE FROM ZV_IPE IPE INNER JOIN ZV_PED PED "
                     "ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED WHERE PED.FILFOR = '003' ORDER BY IPE.NUMITE"),
              "1,074001,6,1200|2,869001,0.01,0.01|3,074002,3.2,9.6");
    EXPECT_EQ(Linhas("SELECT VLRTOT FROM ZV_PED WHERE FILFOR = '003'"), "1209.61");
    EXPECT_DOUBLE_EQ(Valor("SELECT ValoresProduto('M', '001', '074001', 0, 0, '003', 11)").toDouble(), 5);
    EXPECT_DOUBLE_EQ(Valor("SELECT ValoresProduto('G', '001', '074001', 0, 0, CAST(NULL AS VARCHAR), 11)").toDouble(), 5);
}

// Two workstations list the same movements; the first processes them, the second's
// processing fails whole: one order only, the second's list kept to retry or cancel.
TEST_F(AplicaDistribuicao, DuasEstacoesUmPedido)
{
    outra = ConectaBancoTeste(s_banco);
    outroDm = std::make_unique<TdmAplicaDistribuicao>(nullptr, outra);
    TfrmAplicaDistribuicao* a = Abre(dm.get());
    TfrmAplicaDistribuicao* b = Abre(outroDm.get());
    for (TfrmAplicaDistribuicao* j : {a, b}) {
        Filiais(j, "003", "002");
        j->btPesquisar->click();
    }
    mensagens.clear();
    a->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    b->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Atenção: Problemas na geração de pedidos."});
    EXPECT_TRUE(b->btOk->isEnabled());
    EXPECT_TRUE(b->btDesfaz->isEnabled());
    EXPECT_FALSE(b->btPesquisar->isEnabled());
    EXPECT_FALSE(b->bt_MarSel->isEnabled());
    EXPECT_TRUE(outroDm->qrDin_Distribuicao->Active());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PED WHERE FILFOR = '003'").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IPE IPE INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED "
                    "WHERE PED.FILFOR = '003'").toInt(),
              3);
    EXPECT_FALSE(outra->InTransaction());
}

// The item values: unit value rounded, line value unit x quantity x factor (factor 1 when not
// above 0), 0.01 for a missing transfer value.
TEST(ValoresItemTransferencia, Casos)
{
    struct Caso {
        double vlrtra, qtd, valcon;
        const char *vlruni, *vlrite;
        double qtdite;
    };
    const std::vector<Caso> casos{
        {11, 20, 10, "11", "2200", 200}, {3.2, 3, 1, "3.2", "9.6", 3},    {0, 5, 0, "0.01", "0.01", 5},
        {-1, 2, 3, "0.01", "0.01", 6},   {1.2345, 3, 0, "1.2345", "3.7", 3}, {0.3333, 1.5, 2, "0.3333", "1", 3},
    };
    for (const Caso& c : casos) {
        const TValoresItemTransferencia v = ValoresItemTransferencia(Currency::DoReal(c.vlrtra), c.qtd, c.valcon);
        EXPECT_EQ(QString::number(v.VLRUNI.ParaReal()), c.vlruni) << c.vlrtra;
        EXPECT_EQ(QString::number(v.VLRITE.ParaReal()), c.vlrite) << c.vlrtra;
        EXPECT_EQ(v.VLRVEN, v.VLRUNI);
        EXPECT_DOUBLE_EQ(v.QTDITE, c.qtdite);
    }
}

} // namespace
