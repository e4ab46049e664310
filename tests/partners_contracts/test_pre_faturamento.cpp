// Contract pre-billing: which contracts the search statement lists for each anticipation
// (run on the server), and the window: the refused searches, the orders of the list, a customer
// gone before the partner search returns, marking by row, by block and
// all, the confirmation writing the months into FLGEST in one transaction, a failed write
// keeping the marks, and the keys.
#include "ZVTesteContratos.h"
#include "ZVURegrasContrato.h"
#include "zvdpfcon.h"
#include "zvfpfcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <memory>

namespace {

class PreFaturamento : public ZVTesteContratos {
protected:
    void SetUp() override
    {
        PreparaSessao();
        dm = std::make_unique<TdmPreFaturaContrato>(nullptr, Conexao());
    }
    void TearDown() override
    {
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaSessao();
    }
    // A contract of JOAO SILVEIRA (001/9); dates as SQL expressions.
    void Contrato(const char* seq, const QString& datini, const QString& datfim, const QString& datfat, int period = 1,
                  int partot = 0, int parfat = 0, const char* flgest = "R")
    {
        Conexao()->ExecSQL(QString("INSERT INTO ZV_CTT (CODFIL, SEQUEN, CONTRA, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM, DATINI, "
                                   "DATFIM, DATFAT, VLRMES, PERIOD, CARENC, TIPCTT, FLGEST, PARTOT, PARFAT, FILUSU, CODUSU) VALUES "
                                   "('001', '%1', 'P-%2', '001', '     9', '001', '005006', 0, 0, %3, %4, %5, 10, %6, 30, 'M', '%7', "
                                   "%8, %9, '001', '  1')")
                               .arg(QString("%1").arg(seq, 10), seq, datini, datfim, datfat)
                               .arg(period)
                               .arg(flgest)
                               .arg(partot)
                               .arg(parfat));
    }
    QStringList Listados(int antecipacao)
    {
        TFiltroPreFaturamento f;
        f.antecipacao = antecipacao;
        f.porCliente = true;
        f.ordem = 2;
        dm->Pesquisa(f, QString(), "001", "     9");
        QStringList r;
        for (dm->qrContrato->First(); !dm->qrContrato->Eof(); dm->qrContrato->Next())
            r << dm->qrContrato->FieldByName("SEQUEN").AsString().trimmed();
        dm->qrContrato->Close();
        return r;
    }
    void AbreJanela()
    {
        janela = new TfrmPreFaturaContrato(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void PesquisaCliente(const QString& codigo)
    {
        janela->chkCliente->click();
        ZVControles::Escolhe(janela->cbFilcli, janela->cbFilcli->findData("001"));
        ZVControles::DigitaESai(janela->cdcliente, codigo);
        ZVControles::Tecla(janela, Qt::Key_F4);
    }
    TZQuery& Q() { return *dm->qrContrato; }
    std::unique_ptr<TdmPreFaturaContrato> dm;
    QPointer<TfrmPreFaturaContrato> janela;
};

TEST_F(PreFaturamento, ContratosDevidosPorAntecipacao)
{
    const QString antes = "date_trunc('day', now()) - INTERVAL '60 days'";
    const QString fim = "date_trunc('day', now()) + INTERVAL '300 days'";
    // Billed last month, billed this month, never billed (grace over / not over), instalments
    // all billed, without limit, ended yesterday, ending today, cancelled, quarterly billed
    // last month.
    Contrato("101", antes, fim, "date_trunc('month', now()) - INTERVAL '1 month' + INTERVAL '4 days'");
    Contrato("102", antes, fim, "date_trunc('month', now()) + INTERVAL '2 days'");
    Contrato("103", antes, fim, "NULL");
    Contrato("104", "date_trunc('day', now()) - INTERVAL '10 days'", fim, "NULL");
    Contrato("105", antes, fim, "NULL", 1, 12, 12);
    Contrato("106", antes, fim, "NULL", 1, 12, 11);
    Contrato("107", antes, "date_trunc('day', now()) - INTERVAL '1 day'", "NULL");
    Contrato("108", antes, "date_trunc('day', now())", "NULL");
    Contrato("109", antes, fim, "NULL", 1, 0, 0, "C");
    Contrato("110", antes, fim, "date_trunc('month', now()) - INTERVAL '1 month'", 3);
    EXPECT_EQ(Listados(0), (QStringList{"101", "103", "106", "108"}));
    EXPECT_EQ(Listados(1), (QStringList{"102", "110"}));
    EXPECT_EQ(Listados(3), QStringList{});
    // The listed billing date moves by the months anticipated.
    TFiltroPreFaturamento f;
    f.antecipacao = 1;
    f.porFilial = true;
    dm->Pesquisa(f, "001", QString(), QString());
    ASSERT_TRUE(Q().Locate("SEQUEN", QString("%1").arg("102", 10)));
    EXPECT_EQ(Q().FieldByName("DATFAT").AsDate().month(), QDate::currentDate().addMonths(1).month());
    EXPECT_EQ(Q().FieldByName("FLAG").AsString(), "T");
    // The statement as both servers read it: the anticipation as a number, the codes bound.
    const QStringList sql = MontaSqlPreFaturamento(f);
    EXPECT_TRUE(sql.join('\n').contains("CTT.period*(2-1)"));
    EXPECT_TRUE(sql.join('\n').contains("AND CTT.CODFIL = :CODFIL"));
}

TEST_F(PreFaturamento, PesquisasRecusadasEConfirmacaoComMarcas)
{
    Contrato("101", "date_trunc('day', now()) - INTERVAL '60 days'", "date_trunc('day', now()) + INTERVAL '300 days'", "NULL");
    Contrato("102", "date_trunc('day', now()) - INTERVAL '60 days'", "date_trunc('day', now()) + INTERVAL '300 days'", "NULL");
    Contrato("103", "date_trunc('day', now()) - INTERVAL '60 days'", "date_trunc('day', now()) + INTERVAL '300 days'", "NULL");
    AbreJanela();
    // F12 in search mode does nothing; neither box: refused.
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty());
    ZVControles::Tecla(janela, Qt::Key_F4);
    // The branch list starts blank.
    janela->chkFilCli->click();
    EXPECT_FALSE(janela->chkCliente->isEnabled());
    EXPECT_EQ(janela->cbFilial->currentText(), "");
    ZVControles::Tecla(janela, Qt::Key_F4);
    janela->chkFilCli->click();
    EXPECT_EQ(mensagens, (QStringList{"Selecione uma das opções de pesquisa!", "Selecione uma filial para a pesquisa!"}));
    mensagens.clear();
    // A customer without due contracts.
    PesquisaCliente("8");
    EXPECT_EQ(mensagens, QStringList{"Nenhum contrato satisfaz a condição"});
    EXPECT_FALSE(janela->btConfirma->isEnabled());
    mensagens.clear();
    janela->chkCliente->click();

    ZVControles::Escolhe(janela->cb_order, 1);
    PesquisaCliente("9");
    EXPECT_EQ(janela->edNome->text(), "JOAO");
    ASSERT_TRUE(janela->btConfirma->isEnabled()) << Mensagens().toStdString();
    ASSERT_EQ(Q().RecordCount(), 3);
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->chkCliente->isEnabled());
    janela->sbAjuda->click();
    EXPECT_EQ(mensagens, QStringList{"Procedimentos: \r- Pesquise por Filial ou Cliente os contratos;\r- Marque aqueles que você deseja "
                                     "Pré-Faturar;\r- Clique em Confirmar para efetuar o Pré-Faturamento."});
    mensagens.clear();
    // In contract order. The second row unmarked by its box; all marked again; a block of the
    // first two rows (a click, then a Ctrl-click) unmarked by the block button; the first
    // alone marked again.
    const auto marca = [this](const char* seq) { return Q().Lookup({"SEQUEN"}, {QString("%1").arg(seq, 10)}, "FLAG").toString(); };
    ZVControles::ClicaCelula(janela->gd, ZVControles::Celula(janela->gd, 1, "FLAG"));
    EXPECT_EQ(marca("102"), "F");
    janela->sbTudo->click();
    EXPECT_EQ(marca("102"), "T");
    ZVControles::ClicaCelula(janela->gd, ZVControles::Celula(janela->gd, 0, "CONTRA"));
    ZVControles::ClicaCelula(janela->gd, ZVControles::Celula(janela->gd, 1, "CONTRA"), false, Qt::ControlModifier);
    janela->sbDesmarca->click();
    EXPECT_EQ(marca("101") + marca("102") + marca("103"), "FFT");
    ZVControles::ClicaCelula(janela->gd, ZVControles::Celula(janela->gd, 0, "CONTRA"));
    janela->sbMarca->click();
    EXPECT_EQ(marca("101") + marca("102") + marca("103"), "TFT");
    // A failing write keeps the list and the marks.
    Conexao()->ExecSQL("ALTER TABLE ZV_CTT ADD CONSTRAINT CK_TESTE_EST CHECK (FLGEST <> '0' OR SEQUEN <> '       103')");
    ZVControles::Tecla(janela, Qt::Key_F12);
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    EXPECT_TRUE(janela->btConfirma->isEnabled());
    EXPECT_EQ(Banco("SELECT STRING_AGG(FLGEST, ',' ORDER BY SEQUEN) FROM ZV_CTT WHERE CODCLI = '     9'"), "R,R,R");
    Conexao()->ExecSQL("ALTER TABLE ZV_CTT DROP CONSTRAINT CK_TESTE_EST");
    mensagens.clear();
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Pré-Faturamento realizado com sucesso!"});
    EXPECT_EQ(Banco("SELECT STRING_AGG(FLGEST, ',' ORDER BY SEQUEN) FROM ZV_CTT WHERE CODCLI = '     9'"), "0,R,0");
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // Confirmed contracts are not listed again.
    mensagens.clear();
    ZVControles::Tecla(janela, Qt::Key_F4);
    ASSERT_EQ(Q().RecordCount(), 1);
    EXPECT_EQ(Q().FieldByName("SEQUEN").AsString().trimmed(), "102");
    // Unmarking all still reports success and changes nothing.
    janela->sbNada->click();
    mensagens.clear();
    janela->btConfirma->click();
    EXPECT_EQ(mensagens, QStringList{"Pré-Faturamento realizado com sucesso!"});
    EXPECT_EQ(Banco("SELECT FLGEST FROM ZV_CTT WHERE SEQUEN = '       102'"), "R");
}

TEST_F(PreFaturamento, AntecipacaoGravaOsMeses)
{
    Contrato("101", "date_trunc('day', now()) - INTERVAL '60 days'", "date_trunc('day', now()) + INTERVAL '300 days'",
             "date_trunc('month', now()) + INTERVAL '2 months'", 1);
    AbreJanela();
    auto* antecipacao = janela->sp_Antecipacao->findChild<QLineEdit*>();
    ASSERT_NE(antecipacao, nullptr);
    ZVControles::DigitaESai(antecipacao, "3");
    EXPECT_EQ(janela->sp_Antecipacao->value(), 3);
    PesquisaCliente("9");
    ASSERT_EQ(Q().RecordCount(), 1) << Mensagens().toStdString();
    janela->btConfirma->click();
    EXPECT_EQ(Banco("SELECT FLGEST FROM ZV_CTT WHERE SEQUEN = '       101'"), "3");
    // Logged under the user who confirmed (the contract was registered by user 1).
    EXPECT_EQ(Banco("SELECT STRING_AGG(FILUSU || CODUSU, ',') FROM TL_CTT WHERE SEQUEN = '       101' AND MSGLOG LIKE '%FLGEST%'"),
              "001  2");
}

TEST_F(PreFaturamento, OrdensDaListaEClienteNaoCadastrado)
{
    const QString fim = "date_trunc('day', now()) + INTERVAL '300 days'";
    const auto dias = [](int n) { return QString("date_trunc('day', now()) - INTERVAL '%1 days'").arg(n); };
    // Customers JOAO SILVEIRA, D'AVILA and MARIANA; start, last billing and value all differ.
    Contrato("201", dias(70), fim, "NULL");
    Contrato("202", dias(60), fim, "date_trunc('month', now()) - INTERVAL '1 month' + INTERVAL '4 days'");
    Contrato("203", dias(90), fim, "date_trunc('month', now()) - INTERVAL '2 months'");
    Conexao()->ExecSQL("UPDATE ZV_CTT SET VLRMES = 30 WHERE SEQUEN = '       201'");
    Conexao()->ExecSQL("UPDATE ZV_CTT SET CODCLI = '     8' WHERE SEQUEN = '       202'");
    Conexao()->ExecSQL("UPDATE ZV_CTT SET CODCLI = '    11', VLRMES = 20 WHERE SEQUEN = '       203'");
    AbreJanela();
    janela->chkFilCli->click();
    ZVControles::Escolhe(janela->cbFilial, janela->cbFilial->findData("001"));
    // Name, number, start, last billing, value (highest first); the branch's other contracts
    // left aside.
    const QStringList esperadas{"202,201,203", "201,202,203", "203,201,202", "203,202,201", "201,203,202"};
    for (int ordem = 0; ordem < esperadas.size(); ++ordem) {
        ZVControles::Escolhe(janela->cb_order, ordem);
        ZVControles::Tecla(janela, Qt::Key_F4);
        QStringList lidas;
        for (int l = 0; l < Q().RecordCount(); ++l) {
            const QString contrato = Q().ValorLinha(l, Q().IndiceCampo("CONTRA")).toString();
            if (contrato.startsWith("P-"))
                lidas << contrato.mid(2);
        }
        EXPECT_EQ(lidas.join(','), esperadas[ordem]) << janela->cb_order->currentText().toStdString() << " " << Mensagens().toStdString();
        ZVControles::Tecla(janela, Qt::Key_Escape);
    }
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();

    // The customer chosen in the partner search and removed by another station before the
    // search returns.
    Conexao()->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '   777', 'CLIENTE REMOVIDO', 'TESTE')");
    roteiro = [this](TfrmAchaBase& d) {
        d.Digita("edNomeInicia", "CLIENTE REMOVIDO");
        d.Tecla(Qt::Key_F4);
        d.EscolheLinha(0);
        Conexao()->ExecSQL("DELETE FROM ZV_CLI WHERE CODCLI = '   777'");
        d.Tecla(Qt::Key_Return);
    };
    janela->chkFilCli->click();
    janela->chkCliente->click();
    ZVControles::DigitaESai(janela->cdcliente, "776");
    EXPECT_EQ(pesquisas.size(), 1);
    EXPECT_EQ(mensagens, QStringList{"Cliente não cadastrado!"});
    EXPECT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(janela->edNome->text().isEmpty());
    EXPECT_EQ(janela->focusWidget(), janela->cbFilcli) << (janela->focusWidget() ? janela->focusWidget()->objectName().toStdString() : "");
}

} // namespace
