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
    static void Filiais(TfrmAplicaDistribuicao* j, const QString& origem, const QString& destino)
    {
        j->cbFilialOrigem->setCurrentIndex(j->cbFilialOrigem->findData(origem));
        j->cbfilialdestino->setCurrentIndex(j->cbfilialdestino->findData(destino));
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
    TfrmAplicaDistribuicao* j = Abre(dm.get());
    struct Caso {
        std::function<void()> prepara;
        const char* mensagem;
    };
    const std::vector<Caso> casos{
        {[&] { Filiais(j, "", "002"); }, "Aviso: Informe a filial de origem."},
        {[&] { Filiais(j, "003", ""); }, "Aviso: Informe a filial de destino."},
        {[&] { Filiais(j, "003", "003"); }, "Aviso: Filial de origem e destino não devem ser iguais."},
        {[&] {
             Filiais(j, "003", "002");
             j->ck_situacao->setChecked(true);
         },
         "Aviso: Informe a situação."},
        {[&] {
             j->ck_situacao->setChecked(false);
             j->ck_data->setChecked(true);
             j->dt_data->setDate(j->dt_data->minimumDate());
         },
         "Aviso: Informe a data."},
        {[&] {
             j->ck_data->setChecked(false);
             j->ckDepto->setChecked(true);
         },
         "Aviso: Informe o Departamento."},
        {[&] {
             j->ckDepto->setChecked(false);
             j->ckClasse1->setChecked(true);
         },
         "Aviso: Informe a Classe \"Origem\"."},
        {[&] {
             j->ckClasse1->setChecked(false);
             j->ckClasse->setChecked(true);
         },
         "Aviso: Informe a Classificação."},
        {[&] {
             j->ckClasse->setChecked(false);
             Filiais(j, "003", "004");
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
    j->ck_situacao->setChecked(true);
    j->cbSituacao->setCurrentIndex(1);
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
