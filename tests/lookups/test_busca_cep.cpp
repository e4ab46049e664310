// The address component on a test form whose five edits are tied to a real row: the direct
// lookup, both tabs of the dialog, the write-back rules and the messages.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVFBUEND.h"
#include "ZVUBUCEP.h"
#include "ZVUZelvarException.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>

namespace {
// A plain box as the tests record it.
QString S(const char* texto)
{
    // The title follows the application's name and falls back to a fixed one when that is empty,
    // so the expected text holds either way.
    const QString titulo = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Tarvix") : QCoreApplication::applicationName();
    return QString::fromUtf8(texto) + "|" + titulo + "|2";
}

// The five edits are bound to one row of a real table, so a test can follow a search from the
// component through the edits and the query to what is stored. The tests set the row with Linha,
// call Busca, post, and read the table back with Gravado.
class BuscaCep : public PesquisaTeste {
protected:
    // This static method hides the one in the base, so the base has to be called by name, before
    // its connection is used. The table is made once for the suite; SetUp only renews the row.
    static void SetUpTestSuite()
    {
        PesquisaTeste::SetUpTestSuite();
        Conexao()->ExecSQL("CREATE TABLE TT_END (ID NUMERIC(3) PRIMARY KEY, CEP VARCHAR(5), CODLOG VARCHAR(3), "
                           "ENDERE VARCHAR(80), COMPLE VARCHAR(80), BAIRRO VARCHAR(60))");
    }
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        Conexao()->ExecSQL("DELETE FROM TT_END");
        Conexao()->ExecSQL("INSERT INTO TT_END (ID) VALUES (1)");
        // The query, the edits and the component are all children of this widget, so resetting it
        // releases them together.
        tela = std::make_unique<QWidget>();
        ds = new TZQuery(Conexao(), tela.get());
        ds->SQL().Add("SELECT ID, CEP, CODLOG, ENDERE, COMPLE, BAIRRO FROM TT_END WHERE ID = 1");
        // ID is the key by which Post finds the row to update.
        ds->DefineTabelaAtualizacao("TT_END", {"ID"});
        ds->Open();
        auto edit = [&](const char* nome, const char* campo) {
            auto* e = new QLineEdit(tela.get());
            e->setObjectName(nome);
            VinculaCampo(e, ds, campo);
            return e;
        };
        edCep = edit("edCep", "CEP");
        edCodLog = edit("edCodLog", "CODLOG");
        edEndereco = edit("edEndereco", "ENDERE");
        edComplemento = edit("edComplemento", "COMPLE");
        edBairro = edit("edBairro", "BAIRRO");
        cep = new ZVBuscaCep(tela.get());
        cep->setObjectName("ZVBuscaCep1");
        cep->Cep = edCep;
        cep->CodLog = edCodLog;
        cep->Endereco = edEndereco;
        cep->Complemento = edComplemento;
        cep->Bairro = edBairro;
        mostrados = 0;
    }
    void TearDown() override
    {
        // The form goes first, so that its query is gone before the base takes down its own part.
        tela.reset();
        PesquisaTeste::TearDown();
    }
    // The row as the form edits it: the values given go in and are saved.
    void Linha(const QString& cepV, const QString& codlog, const QString& endereco, const QString& complemento)
    {
        ds->Edit();
        ds->FieldByName("CEP").SetAsString(cepV);
        ds->FieldByName("CODLOG").SetAsString(codlog);
        ds->FieldByName("ENDERE").SetAsString(endereco);
        ds->FieldByName("COMPLE").SetAsString(complemento);
        ds->Post();
    }
    QString Gravado()
    {
        // Reads the table and not the query's buffer, so it sees a search's values only after
        // Post. In standard SQL one NULL column makes the whole joined text NULL, so it is used
        // once the five are filled.
        return Valor("SELECT CEP||'|'||CODLOG||'|'||ENDERE||'|'||COMPLE||'|'||BAIRRO FROM TT_END WHERE ID = 1").toString();
    }
    void Roteiro(std::function<void(TfrmBuscaEndereco&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            ++mostrados;
            r(static_cast<TfrmBuscaEndereco&>(d));
        });
    }
    std::unique_ptr<QWidget> tela;
    TZQuery* ds = nullptr;
    QLineEdit *edCep, *edCodLog, *edEndereco, *edComplemento, *edBairro;
    ZVBuscaCep* cep = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(BuscaCep, PropriedadesConferidasNaOrdemComSeusTextos)
{
    ZVBuscaCep vazio;
    vazio.setObjectName("ZVBuscaCep2");
    const std::pair<QPointer<QLineEdit>*, const char*> ordem[] = {
        {&vazio.Cep, "Informe a propriedade Cep para o componente: ZVBuscaCep2!"},
        {&vazio.CodLog, "Informe a propriedade CodLog  para o componente: ZVBuscaCep2!"},
        {&vazio.Endereco, "Informe a propriedade Endereco para o componente: ZVBuscaCep2!"},
        {&vazio.Complemento, "Informe a propriedade Complemento para o componente: ZVBuscaCep2!"},
        {&vazio.Bairro, "Informe a propriedade Bairro para o componente: ZVBuscaCep2!"},
    };
    // Each pass checks one complaint and then sets that property, so the next call gets one check
    // further. The order of the table is therefore the order of the checks in Busca.
    for (const auto& [propriedade, texto] : ordem) {
        try {
            vazio.Busca(true, true, true);
            ADD_FAILURE() << "no exception for " << texto;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(texto));
        }
        *propriedade = edCep;
    }
    // The dialog is made only when a search needs it, so a component that is not set up leaves the
    // global pointer null.
    EXPECT_EQ(frmBuscaEndereco, nullptr) << "nothing made before the properties are set";

    // An edit that goes away clears its property.
    delete edBairro;
    EXPECT_TRUE(cep->Bairro.isNull());
}

TEST_F(BuscaCep, PrefixoESufixoBuscamSemJanelaEGravamOsCincoCampos)
{
    Roteiro([](TfrmBuscaEndereco&) {});
    Linha("01035", "000", "", "SALA 2");
    // The three flags are, in order: write the fields, give the message when nothing is found, and
    // allow the dialog. With prefix and suffix both filled the third is not used.
    ASSERT_TRUE(cep->Busca(true, true, true));
    EXPECT_EQ(mostrados, 0);
    ds->Post();
    // The complement found is appended to the one typed, with a blank between: SALA 2 and ATE 500
    // give SALA 2 ATE 500.
    EXPECT_EQ(Gravado(), "01035|000|SAO JOAO|SALA 2 ATE 500|CENTRO");
    EXPECT_EQ(edComplemento->text(), "SALA 2 ATE 500");
    EXPECT_EQ(edBairro->text(), "CENTRO");

    // A complement found within COMPLE stays; an empty one takes a blank and COMPLE.
    Linha("01035", "100", "", "501");
    ASSERT_TRUE(cep->Busca(true, true, false));
    EXPECT_EQ(ds->FieldByName("COMPLE").AsString(), "501");
    EXPECT_EQ(ds->FieldByName("ENDERE").AsString(), "SAO JOAO");
    ds->Post();
    Linha("11060", "001", "", "");
    ASSERT_TRUE(cep->Busca(true, true, false));
    EXPECT_EQ(ds->FieldByName("COMPLE").AsString(), " ATE 300");
    // The values from the search are dropped, so the next Linha starts from the saved row.
    ds->Cancel();

    // Not found: the message when asked, false, nothing written.
    Linha("01035", "999", "", "X");
    EXPECT_FALSE(cep->Busca(true, true, true));
    // The same missing code with the second flag off: still false, but silent, which is why a
    // single message is counted.
    EXPECT_FALSE(cep->Busca(true, false, true));
    EXPECT_EQ(Mostradas().size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, "Endereço/Cep não encontrado!");
    // Checking only: true, nothing written.
    Linha("01310", "100", "", "X");
    EXPECT_TRUE(cep->Busca(false, true, true));
    EXPECT_EQ(ds->FieldByName("ENDERE").AsString(), "");
    EXPECT_EQ(mostrados, 0);
}

TEST_F(BuscaCep, SoOPrefixoAbreAAbaDoCepEEscolhaPreencheOsCampos)
{
    // A prefix without a suffix cannot be looked up directly, so the dialog opens on the postal
    // code tab with prefix and street already filled in.
    Linha("01035", "", "AV SAO JOAO", "");
    Roteiro([this](TfrmBuscaEndereco& d) {
        EXPECT_EQ(d.pcBusca->currentWidget(), d.pgPorCep);
        EXPECT_EQ(d.windowTitle(), "Busca Endereço por Cep");
        EXPECT_EQ(d.edCodCep->text(), "01035");
        EXPECT_EQ(d.edEnderecoCep->text(), "AV SAO JOAO");
        EXPECT_FALSE(d.Endereco->Active()) << "each showing starts without a result";
        // The button's checks, then the search by prefix.
        d.Digita("edCodCep", "");
        d.Tecla(Qt::Key_F4);
        d.Digita("edCodCep", "0103");
        d.Tecla(Qt::Key_F4);
        d.Digita("edCodCep", "01035");
        d.Digita("edCodLog", "1");
        d.Tecla(Qt::Key_F4);
        d.Digita("edCodLog", "");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Grade()->model()->rowCount(), 2);
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_F12);
    });
    ASSERT_TRUE(cep->Busca(true, true, true));
    EXPECT_EQ(mostrados, 1);
    ds->Post();
    // COMPLE was empty, so the blank put before the complement found is left at its start.
    EXPECT_EQ(Gravado(), "01035|100|SAO JOAO| DE 501 A 1000|CENTRO");
    EXPECT_EQ(Mostradas(), (QStringList{S("É necessário informar o Cep!"), S("Informe cinco dígitos para o Cep!"),
                                        S("Informe três dígitos para o Logradouro!")}))
        << Mostradas().join("\n").toStdString();
}

TEST_F(BuscaCep, SemCepAbreAAbaDoEnderecoSemAcentosECancelarNadaGrava)
{
    // With no prefix the address tab opens instead, and the street goes into it as typed, accents
    // included.
    Linha("", "", "SÃO JOÃO", "");
    Roteiro([](TfrmBuscaEndereco& d) {
        EXPECT_EQ(d.pcBusca->currentWidget(), d.pgPorEndereco);
        EXPECT_EQ(d.windowTitle(), "Busca Cep por Endereço");
        EXPECT_EQ(d.edEndereco->text(), "SÃO JOÃO");
        // The search is called with no state chosen, and again below with a state but no city, to
        // get the two messages in that order.
        d.btBuscaPorEndClick();
        d.EscolheItem("cbEstado", "SP");
        // QComboBox sends activated only for a choice by the user, so it is sent by hand for the
        // dialog to react to the new state. The city is left unchosen.
        emit d.cbEstado->activated(d.cbEstado->currentIndex());
        EXPECT_EQ(d.cbCidade->currentIndex(), -1);
        d.btBuscaPorEndClick();
        d.EscolheItem("cbCidade", "SÃO PAULO");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Grade()->model()->rowCount(), 2) << "searched as SAO JOAO";
        d.Clica("btCancelar");
    });
    // A cancelled dialog also answers true; that nothing was chosen shows only in the fields,
    // which stay as they were.
    ASSERT_TRUE(cep->Busca(true, true, true));
    EXPECT_EQ(ds->FieldByName("CEP").AsString(), "");
    EXPECT_EQ(Mostradas(), (QStringList{S("É necessário informar o Estado!"), S("É necessário informar a Cidade!")}));

    // An apostrophe in the district and street is searched as typed; OK takes the row.
    mensagens.clear();
    // State and city are not chosen again: they are still set from the cancelled show, or this
    // search would be refused.
    Roteiro([](TfrmBuscaEndereco& d) {
        d.Digita("edEndereco", "D'ABA");
        d.Digita("edBairro", "CENTRO");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Grade()->model()->rowCount(), 1);
        d.Clica("btOk");
    });
    ASSERT_TRUE(cep->Busca(true, true, true));
    EXPECT_EQ(ds->FieldByName("CEP").AsString() + ds->FieldByName("CODLOG").AsString(), "01045001");
    EXPECT_EQ(ds->FieldByName("ENDERE").AsString(), "D'ABADIA");

    // OK without a search: not found.
    Roteiro([](TfrmBuscaEndereco& d) { d.Tecla(Qt::Key_F12); });
    Linha("", "", "", "");
    EXPECT_FALSE(cep->Busca(true, true, true));
    EXPECT_EQ(Mostradas(), QStringList{S("Endereço/Cep não encontrado!")});
    // Without showing allowed nothing happens.
    EXPECT_TRUE(cep->Busca(true, true, false));

    // The dialog lives with the component.
    ASSERT_NE(frmBuscaEndereco, nullptr);
    // Deleting a child takes it out of its parent's list, so the later reset of tela does not free
    // it twice.
    delete cep;
    EXPECT_EQ(frmBuscaEndereco, nullptr);
}

TEST_F(BuscaCep, PrefixoGravadoComZerosAEsquerda)
{
    // A street whose postal code is stored right-aligned with a blank: the prefix written
    // back is trimmed and padded with zeros to five characters.
    Conexao()->ExecSQL("INSERT INTO ZV_LOG (CODCEP, NOMLOG, TIPLOG, COMPLE, CODBAI) "
                       "VALUES (' 1035200', 'TRAVESSA CURTA', 'TV', 'LADO IMPAR', '     1')");
    Linha("", "", "TRAVESSA CURTA", "");
    Roteiro([](TfrmBuscaEndereco& d) {
        d.EscolheItem("cbEstado", "SP");
        emit d.cbEstado->activated(d.cbEstado->currentIndex());
        d.EscolheItem("cbCidade", "SÃO PAULO");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Grade()->model()->rowCount(), 1);
        d.Tecla(Qt::Key_Return, "Grid");
    });
    const bool achou = cep->Busca(true, true, true);
    // The extra street is removed before the result is asserted, because a failed ASSERT leaves
    // the test at once and would keep the row for later ones.
    Conexao()->ExecSQL("DELETE FROM ZV_LOG WHERE CODCEP = ' 1035200'");
    ASSERT_TRUE(achou);
    ds->Post();
    EXPECT_EQ(Gravado(), "01035|200|TRAVESSA CURTA| LADO IMPAR|CENTRO");
}

TEST(RetiraAcentos, CadaLetraAcentuadaPelaSuaLetraSimples)
{
    EXPECT_EQ(RetiraAcentos("AVENIDA SÃO JOÃO"), "AVENIDA SAO JOAO");
    EXPECT_EQ(RetiraAcentos("áàãâäÁÀÃÂÄéèêëÉÈÊËíìîïÍÌÎÏóòôõöÓÒÔÕÖúùûüÚÙÛÜçÇ"),
              "aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcC");
    // Only the listed letters are replaced: ñ is not among them and passes through, as does the
    // apostrophe, which the street search relies on.
    EXPECT_EQ(RetiraAcentos("D'ÁVILA ñ"), "D'AVILA ñ");
    EXPECT_EQ(RetiraAcentos(QString(300, QChar(0xE9))), QString(300, 'e')) << "any length";
}
