// The payables search driven through its criteria object and its dialog, against the demo
// payables of May 2025 (branch 001): notes (TIPNOT 'N') of D'AVILA 001/     8 open with two
// instalments (9201, due in June and July), paid on 15/06 (9202) and cancelled (9203); a
// loose title "ALUGUEL-MAIO" (TIPNOT 'A', no partner type) of JOAO PEDRO (9204); freight
// notes of the carrier 001/    10 outside any invoice (9205) and in invoice 77 (9206); a
// note of the employee CAIXA 001/     2 (9207), never listed.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCFAT.h"
#include "ZVFLCPAR.h"
#include "ZVUAchaFat.h"
#include "ZVUSQLAD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
class AchaFatura : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmAchaFat();
        DataInicialPeriodo = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
        DataFinalPeriodo = QDateTime(QDate(2025, 5, 31), QTime(0, 0));
        f->chkCompra->setChecked(true);
    }
    void TearDown() override
    {
        DefineRegistroFaturas(nullptr);
        delete frmAchaFat;
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    void Roteiro(std::function<void(TfrmAchaFat&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            auto* n = qobject_cast<TfrmAchaFat*>(&d);
            if (!n)
                return;
            ++mostrados;
            if (r)
                r(*n);
        });
    }
    // Notes of D'AVILA in May 2025, open or paid, a silent answer allowed.
    static void NotasDavila(TAchaFat& a)
    {
        a.Limpa();
        a.TipoParceiro = 0;
        a.TipNot = "N";
        a.CodFil = "001";
        a.FilFor = "001";
        a.CodFor = "8";
        a.Estados = 1 | 4;
        a.DataInicial = QDate(2025, 5, 1);
        a.DataFinal = QDate(2025, 5, 31);
    }
    static QStringList Sequencias(TZQuery* q)
    {
        QStringList r;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed();
        return r;
    }
    TfrmAchaFat* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaFatura, UmDocumentoRespondeSemJanelaEPreencheOObjeto)
{
    Roteiro(nullptr);
    TAchaFat a;
    NotasDavila(a);
    a.CodSer = "n1";
    a.NumNot = "7001";
    ASSERT_TRUE(f->PesquisaFatura(&a));
    EXPECT_EQ(a.Situacao, 3);
    EXPECT_EQ(a.Sequen, "      9201");
    EXPECT_EQ(a.CodSer, "N1");
    EXPECT_EQ(a.NumNot, "     7001");
    EXPECT_EQ(a.CodFor, "     8");
    EXPECT_EQ(a.NomCli, "D'AVILA");
    EXPECT_EQ(a.Estados, 1);
    EXPECT_EQ(a.DataInicial.toDate(), QDate(2025, 5, 10));
    EXPECT_EQ(a.DataFinal.toDate(), QDate(2025, 5, 10));
    EXPECT_EQ(DataInicialPeriodo.date(), QDate(2025, 5, 10)) << "the session period starts at the purchase";

    // The direct read: the key compared as numbers, bound.
    struct Caso {
        QString filial, sequencia, cancelamento;
        int situacao;
        QString numero;
    } casos[] = {
        {"001", "      9202", "", 3, "     7002"},
        {"1", "9202", "", 3, "     7002"},
        {"001", "9203", "9299", 4, ""},  // cancelled: the dialog, closed without OK
        {"001", "9203", "9298", 2, ""},
        {"001", "9202' OR '1'='1", "", 2, ""},
        {"001", "9999", "", 2, ""},
    };
    for (const Caso& c : casos) {
        TAchaFat d;
        d.CodFil = c.filial;
        d.Sequen = c.sequencia;
        d.SeqCan = c.cancelamento;
        d.Situacao = 1;
        EXPECT_EQ(f->PesquisaFatura(&d), c.situacao == 3) << c.sequencia.toStdString();
        EXPECT_EQ(d.Situacao, c.situacao) << c.sequencia.toStdString();
        if (c.situacao == 3) {
            EXPECT_EQ(d.NumNot, c.numero);
        }
    }

    // A partner that does not exist, or not of the asked type: state 6, no search.
    for (int tipo : {0, 1}) {
        TAchaFat d;
        NotasDavila(d);
        d.TipoParceiro = tipo;
        d.CodFor = tipo == 0 ? "99" : "8";
        d.NomCli = "antigo";
        EXPECT_FALSE(f->PesquisaFatura(&d));
        EXPECT_EQ(d.Situacao, 6);
        EXPECT_TRUE(d.NomCli.isEmpty());
    }
    // The employee's payables are never listed.
    TAchaFat e;
    NotasDavila(e);
    e.TipoParceiro = 3;
    e.CodFor = "2";
    EXPECT_FALSE(f->PesquisaFatura(&e));
    EXPECT_EQ(e.Situacao, 2);
    EXPECT_EQ(Valor("SELECT VePagtoFuncionario('001', '     2')").toInt(), 0);
    EXPECT_EQ(Valor("SELECT VePagtoFuncionario('001', '     8')").toInt(), 1);
    EXPECT_EQ(mostrados, 1) << "only the cancelled purchase";
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaFatura, VariosOuSituacaoZeroAbremAJanelaEOKDevolveOEscolhido)
{
    Roteiro([](TfrmAchaFat& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa títulos a Pagar");
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"9201", "9202"}));
        EXPECT_EQ(d.Param()->Situacao, 4);
        EXPECT_TRUE(d.pnFiltrosFatura->isVisible());
        EXPECT_FALSE(d.lbAviso->isVisible());
        EXPECT_TRUE(d.CheckBoxFor->isChecked()) << "the object's partner";
        EXPECT_EQ(d.DBNOMFOR->text(), "D'AVILA");
        EXPECT_FALSE(d.CheckBoxCan->isChecked());
        EXPECT_TRUE(d.CheckBoxEnt->isChecked());
        EXPECT_FALSE(d.Grade()->CamposMostrados().contains("VIRTUAL", Qt::CaseInsensitive)) << "no invoice register";
        EXPECT_EQ(d.Grade()->FiguraCelula(1, "FLGEST"), 50);
        EXPECT_FALSE(d.btNovo->isEnabled());
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_F12);
    });
    TAchaFat a;
    NotasDavila(a);
    ASSERT_TRUE(f->PesquisaFatura(&a));
    EXPECT_TRUE(f->ConfirmouOK());
    EXPECT_EQ(a.Situacao, 3);
    EXPECT_EQ(a.Sequen, "      9202");
    EXPECT_EQ(a.Estados, 4);

    // State 0 asks for the dialog even for one document; closing without OK answers false.
    Roteiro([](TfrmAchaFat& d) { EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"9201"}); });
    NotasDavila(a);
    a.NumNot = "7001";
    a.Situacao = 0;
    EXPECT_FALSE(f->PesquisaFatura(&a));
    EXPECT_EQ(mostrados, 2);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaFatura, DocumentoCanceladoAbreOTratamentoENovoPedeOutro)
{
    Roteiro([](TfrmAchaFat& d) {
        EXPECT_FALSE(d.pnFiltrosFatura->isVisible());
        EXPECT_TRUE(d.lbAviso->isVisible());
        EXPECT_FALSE(d.btPesquisar->isVisible());
        EXPECT_TRUE(d.btNovo->isEnabled());
        EXPECT_EQ(d.Grade()->FiguraCelula(0, "FLGEST"), 9);
        d.Clica("btNovo");
        EXPECT_FALSE(d.isVisible());
    });
    TAchaFat a;
    NotasDavila(a);
    a.NumNot = "7003";
    a.Estados = 2;
    ASSERT_TRUE(f->PesquisaFatura(&a));
    EXPECT_EQ(a.Situacao, 7);
    EXPECT_EQ(a.Sequen, "      9203");
    EXPECT_EQ(a.SeqCan, "      9299");
    EXPECT_EQ(mostrados, 1);
}

TEST_F(AchaFatura, FiltrosDaPesquisaNoServidor)
{
    EXPECT_EQ(ListaTiposFatura("AN"), "'A','N'");
    EXPECT_EQ(ListaTiposFatura("'A','N'"), "'A','N'");
    EXPECT_EQ(ListaTiposFatura("F"), "F");
    EXPECT_EQ(ListaEstadosFatura(1 | 4), ",'A','Q'");
    EXPECT_EQ(ListaEstadosFatura(0), "");
    EXPECT_EQ(DataSqlFatura(QDate(2025, 5, 10), true), "TO_DATE('10/05/2025 23:59:59', 'DD/MM/YYYY HH24:MI:SS')");

    TFiltroFatura maio;
    maio.compra = true;
    struct Caso {
        const char* nome;
        std::function<void(TAchaFat&, TFiltroFatura&)> ajuste;
        QStringList esperado;
    } casos[] = {
        {"notas de fornecedores", [](TAchaFat&, TFiltroFatura&) {}, {"9201", "9202", "9203"}},
        {"abertas e quitadas", [](TAchaFat& a, TFiltroFatura&) { a.Estados = 1 | 4; }, {"9201", "9202"}},
        {"só canceladas", [](TAchaFat& a, TFiltroFatura&) { a.Estados = 2; }, {"9203"}},
        {"fora do período da compra", [](TAchaFat& a, TFiltroFatura&) { a.DataInicial = a.DataFinal = QDate(2025, 5, 11); }, {}},
        {"último dia inteiro", [](TAchaFat& a, TFiltroFatura&) { a.DataInicial = a.DataFinal = QDate(2025, 5, 20); }, {"9202"}},
        // Every note of a supplier of the branch, the invoice register's demo notes of ALFA too.
        {"período desmarcado", [](TAchaFat& a, TFiltroFatura& x) { a.DataInicial = a.DataFinal = QDate(2025, 5, 11); x.compra = false; },
         {"9201", "9202", "9203", "872001", "872002"}},
        {"fretes fora de fatura", [](TAchaFat& a, TFiltroFatura&) { a.TipNot = "F"; a.TipoParceiro = 1; }, {"9205"}},
        {"avulsos e notas sem tipo ou fornecedor", [](TAchaFat& a, TFiltroFatura&) { a.TipNot = "AN"; a.TipoParceiro = 3; },
         {"9201", "9202", "9203", "9204"}},
        {"sem tipo de parceiro", [](TAchaFat& a, TFiltroFatura&) { a.TipNot = "AN"; a.TipoParceiro = 2; }, {"9204"}},
        {"qualquer tipo", [](TAchaFat& a, TFiltroFatura&) { a.QualquerTipo = true; a.FilFor = "002"; },
         {"9201", "9202", "9203", "9205", "9206"}},
        {"fornecedor e número", [](TAchaFat& a, TFiltroFatura&) { a.FilFor = "001"; a.CodFor = "     8"; a.NumNot = "     7002"; },
         {"9202"}},
        {"código com apóstrofo", [](TAchaFat& a, TFiltroFatura&) { a.FilFor = "001"; a.CodFor = "8' OR '1'='1"; }, {}},
        {"vencimento desmarcado: nem o fim do período vale",
         [](TAchaFat&, TFiltroFatura& x) { x.venIni = QDate(2025, 5, 1); x.venFim = QDate(2025, 5, 31); },
         {"9201", "9202", "9203"}},
        {"sem letra de tipo de documento", [](TAchaFat& a, TFiltroFatura&) { a.TipNot.clear(); }, {}},
        {"vencimento em julho",
         [](TAchaFat&, TFiltroFatura& x) { x.vencimento = true; x.venIni = QDate(2025, 7, 1); x.venFim = QDate(2025, 7, 31); },
         {"9201"}},
        {"pagamento em junho",
         [](TAchaFat&, TFiltroFatura& x) { x.pagamento = true; x.pagIni = QDate(2025, 6, 1); x.pagFim = QDate(2025, 6, 15); },
         {"9202"}},
        {"código avulso digitado", [](TAchaFat& a, TFiltroFatura& x) { a.TipNot = "A"; a.TipoParceiro = 2; x.codAvu = "GUEL"; },
         {"9204"}},
        {"código avulso do objeto", [](TAchaFat& a, TFiltroFatura&) { a.TipNot = "A"; a.TipoParceiro = 2; a.CodAvu = "ALUGUEL%"; },
         {"9204"}},
        {"filtro do chamador", [](TAchaFat& a, TFiltroFatura&) { a.FiltroExtra = "AND PES.VLRLIQ > 100"; }, {"9201", "9202"}},
    };
    TdmAchaFat* dm = f->dm;
    for (const Caso& c : casos) {
        TAchaFat a;
        a.Limpa();
        a.TipNot = "N";
        a.TipoParceiro = 0;
        a.CodFil = "001";
        a.DataInicial = QDate(2025, 5, 1);
        a.DataFinal = QDate(2025, 5, 31);
        TFiltroFatura x = maio;
        c.ajuste(a, x);
        dm->dinFatura->Close();
        TSqlAdd sql(dm->dinFatura);
        MontaSqlFaturas(sql, a, x);
        dm->dinFatura->Open();
        EXPECT_EQ(Sequencias(dm->dinFatura), c.esperado) << c.nome;
        dm->dinFatura->Close();
    }
}

TEST_F(AchaFatura, PesquisaNaJanelaVerificaOsPeriodosEOParceiro)
{
    Roteiro([](TfrmAchaFat& d) {
        EXPECT_EQ(TfrmAchaBase::DataDe(d.edInicial), QDate(2025, 5, 1)) << "the session period";
        EXPECT_EQ(d.Param()->Situacao, 2);
        // Every check, in order; a reversed period stops even unticked.
        d.Marca("CheckBoxAbe", false);
        d.Clica("btPesquisar");
        d.Marca("CheckBoxAbe");
        d.Marca("CheckBoxEnt");
        d.Marca("chkCompra", false);
        const struct {
            const char *inicial, *final;
            QDate depoisInicial, depoisFinal;
        } periodos[] = {
            {"edInicial", "edFinal", QDate(2025, 5, 1), QDate(2025, 6, 20)},
            {"edIniVEN", "edFinVEN", QDate(2025, 5, 1), QDate(2025, 7, 31)},
            {"dt_PagamentoInicial", "dt_PagamentoFinal", QDate(2025, 6, 1), QDate(2025, 6, 30)},
        };
        for (const auto& per : periodos) {
            d.DefineData(per.inicial, QDate(2025, 6, 2));
            d.DefineData(per.final, QDate(2025, 6, 1));
            d.Clica("btPesquisar");
            EXPECT_FALSE(d.Consulta()->Active()) << per.inicial;
            d.DefineData(per.inicial, per.depoisInicial);
            d.DefineData(per.final, per.depoisFinal);
        }
        d.Marca("chkCompra");
        d.Marca("CheckBoxFor");
        d.Clica("btPesquisar");
        d.Clica("btOK");
        // The supplier typed: checked, named, and the search runs at once.
        d.edFilFor->setCurrentIndex(d.edFilFor->findData("001"));
        d.Digita("ComboDlgFor", "8");
        d.Tecla(Qt::Key_Return, "ComboDlgFor");
        EXPECT_EQ(d.ComboDlgFor->text(), "     8");
        EXPECT_EQ(d.DBNOMFOR->text(), "D'AVILA");
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"9201", "9202"}));
        EXPECT_TRUE(d.Grade()->isEnabled());
        EXPECT_EQ(d.Param()->Situacao, 4);
        EXPECT_EQ(d.Param()->Origem, "CPR") << "the context is kept";
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Return, "GridItens");
    });
    TAchaFat a;
    a.Limpa();
    a.TipNot = "N";
    a.Origem = "CPR";
    a.Estados = 1;
    f->AbrePesquisa(&a);
    EXPECT_TRUE(f->ConfirmouOK());
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(a.Situacao, 3);
    EXPECT_EQ(a.Sequen, "      9201");
    EXPECT_EQ(Mostradas(), (QStringList{"Selecione uma situação no mínimo.|Aviso|1",
                                        "Data inicial em Compra não pode ser maior que a data final|Aviso|1",
                                        "Data inicial em Vencimento não pode ser maior que a data final|Aviso|1",
                                        "Data inicial em Pagamento não pode ser maior que a data final.|Aviso|1",
                                        "Selecione a filial dos fornecedores|Aviso|1",
                                        "Nenhuma Fatura foi selecionada|Aviso|1"}));
    EXPECT_EQ(DataInicialPeriodo, QDateTime(QDate(2025, 5, 1), QTime(0, 0))) << "the dialog's purchase period";
    EXPECT_EQ(DataFinalPeriodo, QDateTime(QDate(2025, 6, 20), QTime(0, 0)));

    // Nothing in that period; a missing object cancels the dialog.
    mensagens.clear();
    Roteiro([](TfrmAchaFat& d) {
        d.DefineData("edInicial", QDate(2024, 1, 1));
        d.DefineData("edFinal", QDate(2024, 1, 31));
        d.Clica("btPesquisar");
    });
    a.Limpa();
    a.Estados = 1;
    f->AbrePesquisa(&a);
    EXPECT_FALSE(f->ConfirmouOK());
    EXPECT_EQ(Mostradas(), QStringList{"Nenhuma Fatura satisfaz a condição|Aviso|1"});
    mensagens.clear();
    Roteiro(nullptr);
    f->AbrePesquisa(nullptr);
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(Mostradas(), QStringList{"TAchaFat.Param esta NIL, busca não poderá ser efetuada !!!|" + TituloSistema + "|2"});
}

TEST_F(AchaFatura, VariasComprasMarcadasVaoParaALista)
{
    // A stand-in for the invoice register's purchase list.
    TZQuery lista(Conexao());
    lista.SQL().SetText("SELECT CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST "
                        "FROM TV_PESFAT WHERE 1 = 0");
    lista.CachedUpdates = true;
    TRegistroFaturas registro;
    registro.IncluindoDocumentos = true;
    registro.qrListaCompras = &lista;
    DefineRegistroFaturas(&registro);

    Roteiro([](TfrmAchaFat& d) {
        EXPECT_TRUE(d.MultiplaSelecao());
        EXPECT_EQ(d.Grade()->CamposMostrados().value(0).toUpper(), "VIRTUAL") << "the tick column first";
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Space, "GridItens");
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_Space, "GridItens");
        d.Tecla(Qt::Key_Space, "GridItens");
        d.Tecla(Qt::Key_Space, "GridItens");
        d.Tecla(Qt::Key_F12);
    });
    TAchaFat a;
    NotasDavila(a);
    a.Origem = "COM";
    ASSERT_TRUE(f->PesquisaFatura(&a));
    ASSERT_TRUE(lista.Active());
    EXPECT_EQ(Sequencias(&lista), (QStringList{"9201", "9202"}));
    lista.First();
    EXPECT_EQ(lista.FieldByName("CODSER").AsString(), "N1");
    EXPECT_EQ(lista.FieldByName("NUMNOT").AsString(), "     7001");
    EXPECT_EQ(lista.FieldByName("FLGEST").AsString(), "A");
    EXPECT_TRUE(a.Sequen.isEmpty()) << "the object is not filled";
    EXPECT_FALSE(registro.IncluindoDocumentos) << "multi-selection ends with the dialog";

    // Exactly one purchase goes to the list silently, ticked or not.
    registro.IncluindoDocumentos = true;
    NotasDavila(a);
    a.Origem = "COM";
    a.NumNot = "7002";
    ASSERT_TRUE(f->PesquisaFatura(&a));
    EXPECT_EQ(Sequencias(&lista), QStringList{"9202"});
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();

    // The dialog then opened for another context chooses one purchase for the object.
    Roteiro([](TfrmAchaFat& d) {
        EXPECT_FALSE(d.MultiplaSelecao());
        EXPECT_FALSE(d.Grade()->CamposMostrados().contains("VIRTUAL", Qt::CaseInsensitive));
        d.DefineData("edInicial", QDate(2025, 5, 1));
        d.Clica("btPesquisar");
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"9201"});
        d.Tecla(Qt::Key_F12);
    });
    a.Limpa();
    a.TipNot = "N";
    a.Origem = "CPR";
    a.FilFor = "001";
    a.CodFor = "     8";
    a.Estados = 1;
    f->AbrePesquisa(&a);
    EXPECT_TRUE(f->ConfirmouOK());
    EXPECT_EQ(a.Situacao, 3);
    EXPECT_EQ(a.Sequen, "      9201");
    EXPECT_EQ(Sequencias(&lista), QStringList{"9202"}) << "the register's list is left alone";
}

TEST_F(AchaFatura, CompraCanceladaNaoSeMarcaEVaiSozinhaParaALista)
{
    TZQuery lista(Conexao());
    lista.SQL().SetText("SELECT CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST "
                        "FROM TV_PESFAT WHERE 1 = 0");
    lista.CachedUpdates = true;
    TRegistroFaturas registro;
    registro.qrListaCompras = &lista;
    DefineRegistroFaturas(&registro);

    // The cancelled purchase 9203 of D'AVILA, found silently or in the dialog.
    struct Caso {
        bool naJanela, novo;
    } casos[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.naJanela ? "na janela" : "silenciosa") + (c.novo ? ", Novo" : ", OK"));
        registro.IncluindoDocumentos = true;
        lista.Close();
        Roteiro([c](TfrmAchaFat& d) {
            if (c.naJanela)
                d.Clica("btPesquisar");
            EXPECT_TRUE(d.lbAviso->isVisible()) << "the cancelled-document treatment";
            EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"9203"});
            EXPECT_EQ(d.Grade()->CamposMostrados().value(0).toUpper(), "VIRTUAL");
            d.EscolheLinha(0);
            d.Tecla(Qt::Key_Space, "GridItens");
            EXPECT_EQ(d.Consulta()->FieldByName("VIRTUAL").AsString(), "F") << "the tick is read-only";
            if (c.novo)
                d.Clica("btNovo");
            else
                d.Tecla(Qt::Key_F12);
        });
        TAchaFat a;
        NotasDavila(a);
        a.Origem = "COM";
        a.Estados = 2;
        if (c.naJanela) {
            a.CodFil.clear();
            f->AbrePesquisa(&a);
        } else {
            a.NumNot = "7003";
            EXPECT_TRUE(f->PesquisaFatura(&a));
        }
        EXPECT_TRUE(f->ConfirmouOK());
        EXPECT_EQ(a.Situacao, c.novo ? 7 : 3);
        ASSERT_TRUE(lista.Active());
        EXPECT_EQ(Sequencias(&lista), QStringList{"9203"});
        EXPECT_TRUE(a.Sequen.isEmpty()) << "the object is not filled";
    }
    EXPECT_EQ(mostrados, 4);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaFatura, SemResultadoNaoHaEscolhaNemNovo)
{
    // Each case starts on a cancelled purchase left with Esc, "Novo" enabled on it, then
    // shows the dialog with nothing to choose: OK warns and stays, "Novo" is off.
    int vistos = 0;
    auto semEscolha = [&vistos](TfrmAchaFat& d) {
        ++vistos;
        EXPECT_EQ(d.Param()->Situacao, 2);
        EXPECT_TRUE(d.pnFiltrosFatura->isVisible());
        EXPECT_FALSE(d.btNovo->isEnabled());
        d.Tecla(Qt::Key_F12);
        d.Clica("btNovo");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Param()->Situacao, 2);
    };
    struct Caso {
        const char* nome;
        std::function<void(TAchaFat&)> mostra;
    } casos[] = {
        {"a janela em outro contexto",
         [this](TAchaFat& a) {
             a.Origem = "CPR";
             f->AbrePesquisa(&a);
         }},
        {"situação 0 sem resultado",
         [this](TAchaFat& a) {
             a.NumNot = "9999";
             a.Situacao = 0;
             EXPECT_FALSE(f->PesquisaFatura(&a));
         }},
        {"situação 0 com sequência que não é número",
         [this](TAchaFat& a) {
             a.Sequen = "92A1";
             a.Situacao = 0;
             EXPECT_FALSE(f->PesquisaFatura(&a));
         }},
        {"pesquisa silenciosa sem resultado, depois a janela",
         [this](TAchaFat& a) {
             a.NumNot = "9999";
             EXPECT_FALSE(f->PesquisaFatura(&a));
             EXPECT_EQ(a.Situacao, 2);
             f->AbrePesquisa(&a);
         }},
        {"pesquisa sem resultado na janela, depois a janela",
         [&](TAchaFat& a) {
             Roteiro([](TfrmAchaFat& d) {
                 d.DefineData("edInicial", QDate(2024, 1, 1));
                 d.DefineData("edFinal", QDate(2024, 1, 31));
                 d.Clica("btPesquisar");
                 EXPECT_FALSE(d.Consulta()->Active());
             });
             f->AbrePesquisa(&a);
             Roteiro(semEscolha);
             f->AbrePesquisa(&a);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro([](TfrmAchaFat& d) {
            EXPECT_TRUE(d.btNovo->isEnabled());
            d.Tecla(Qt::Key_Escape);
        });
        TAchaFat a;
        NotasDavila(a);
        a.NumNot = "7003";
        a.Estados = 2;
        EXPECT_FALSE(f->PesquisaFatura(&a));
        EXPECT_EQ(a.Situacao, 4);
        mensagens.clear();
        vistos = 0;
        Roteiro(semEscolha);
        c.mostra(a);
        EXPECT_EQ(vistos, 1);
        EXPECT_FALSE(f->ConfirmouOK());
        EXPECT_NE(f->result(), QDialog::Accepted);
        EXPECT_EQ(a.Situacao, 2);
        EXPECT_EQ(Mostradas().value(Mostradas().size() - 1), "Nenhuma Fatura foi selecionada|Aviso|1");
    }
}

TEST_F(AchaFatura, BloqueiosTravamOsControlesEAPesquisaGuardaOParceiro)
{
    for (int travas : {0, 1, 2, 4, 7}) {
        SCOPED_TRACE(travas);
        Roteiro([travas](TfrmAchaFat& d) {
            EXPECT_EQ(d.CheckBoxFor->isEnabled(), !(travas & 1));
            EXPECT_EQ(d.edFilFor->isEnabled(), !(travas & 1));
            EXPECT_EQ(d.ComboDlgFor->isEnabled(), !(travas & 2));
            EXPECT_EQ(d.btBuscaFor->isEnabled(), !(travas & 2));
            for (QCheckBox* c : {d.CheckBoxEnt, d.CheckBoxAbe, d.CheckBoxCan})
                EXPECT_EQ(c->isEnabled(), !(travas & 4)) << c->objectName().toStdString();
            EXPECT_TRUE(d.CheckBoxAbe->isChecked());
            EXPECT_FALSE(d.CheckBoxEnt->isChecked());
            // The search rebuilds the object, keeping the lock, the partner, QualquerTipo and
            // the caller's line (any partner type: the carrier's 9206; not the 90.00 of 9205).
            d.Clica("btPesquisar");
            TAchaFat* p = d.Param();
            EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"9201", "9206"}));
            EXPECT_EQ(p->Bloqueios, travas & 1 ? 3 : 0);
            EXPECT_EQ(d.CheckBoxFor->isEnabled(), !(travas & 1));
            EXPECT_EQ(p->FilFor, "001");
            EXPECT_EQ(p->CodFor, "     8");
            EXPECT_TRUE(p->QualquerTipo);
            EXPECT_EQ(p->FiltroExtra, "AND PES.VLRLIQ > 92");
        });
        TAchaFat a;
        a.Limpa();
        a.TipNot = "N";
        a.Origem = "CPR";
        a.FilFor = "001";
        a.CodFor = "     8";
        a.NomCli = "D'AVILA";
        a.Estados = 1;
        a.Bloqueios = uint8_t(travas);
        a.QualquerTipo = true;
        a.FiltroExtra = "AND PES.VLRLIQ > 92";
        f->AbrePesquisa(&a);
    }
    EXPECT_EQ(mostrados, 5);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaFatura, CodigoEmBrancoPerguntaAntesDeBuscarAFilialToda)
{
    Roteiro([this](TfrmAchaFat& d) {
        d.Marca("CheckBoxFor");
        d.edFilFor->setCurrentIndex(d.edFilFor->findData("001"));
        d.Digita("ComboDlgFor", "");
        resposta = idNo;
        d.Clica("btPesquisar");
        EXPECT_FALSE(d.Consulta()->Active()) << "No stops the search";
        resposta = idYes;
        d.Clica("btPesquisar");
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"9201"});
    });
    TAchaFat a;
    a.Limpa();
    a.TipNot = "N";
    a.Origem = "CPR";
    a.Estados = 1;
    f->AbrePesquisa(&a);
    const QString pergunta = "Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?|Pesquisa Fatura|3";
    EXPECT_EQ(Mostradas(), (QStringList{pergunta, pergunta}));
}
