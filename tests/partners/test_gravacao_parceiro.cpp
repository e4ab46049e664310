// The OK command of the partner register driven through the window: a new partner typed
// and saved with its address, roles and a contact; the check of the whole partner as a
// table of cases over the demo partners; a role still used by a delivery manifest; the
// supplier's switches; the personalised columns; deactivation and reactivation; a failure
// injected in the middle of the save. Rows are checked in the database after each save.
#include "ZVTesteParceiro.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVDHISPAR.h"
#include "ZVFHISPARREL.h"
#include "ZVFRELAT.h"
#include "ZVFRESQ.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSetModel.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

namespace {

const QString ChaveJoao = QStringLiteral("FILCLI = '001' AND CODCLI = '     7'");

class GravacaoParceiro : public CadastroParceiro {
protected:
    void SetUp() override
    {
        CadastroParceiro::SetUp();
        // Complete addresses for the demo partners that have only a document on theirs, and
        // no prospection for the carrier.
        Conexao()->ExecSQL("UPDATE ZV_END SET TIPEND = COALESCE(TIPEND, 3), ENDERE = 'RUA DO PORTO', NUMERO = '1', "
                           "BAIRRO = 'CENTRO', NOMCID = 'SAO PAULO', SIGEST = 'SP', CODPAI = '1058', FLGNAC = 'F', "
                           "CODCEP = '01310', CODLOG = '100', CODIBG = 3550308 "
                           "WHERE FILCLI = '001' AND CODCLI IN ('     9', '    10', '    11') AND ENDERE IS NULL");
        Conexao()->ExecSQL("UPDATE ZV_CLI SET PP_FLG = 'F' WHERE FILCLI = '001' AND CODCLI = '    10'");
        // D'AVILA (8): its second address completed, both found by their CEP.
        Conexao()->ExecSQL("UPDATE ZV_END SET ENDERE = 'RUA B', NUMERO = '2', BAIRRO = 'BRAS', NOMCID = 'SAO PAULO', "
                           "SIGEST = 'SP', CODPAI = '1058', FLGNAC = 'F' "
                           "WHERE FILCLI = '001' AND CODCLI = '     8' AND NUMEND = 2 AND ENDERE IS NULL");
        Conexao()->ExecSQL("UPDATE ZV_END SET CODCEP = '01310', CODLOG = '100', CODIBG = 3550308 "
                           "WHERE FILCLI = '001' AND CODCLI = '     8'");
        // The suite shares one database: each test starts from the same switches and rows.
        Conexao()->ExecSQL("UPDATE ZV_CFG SET USADOC = 'F', VALIDA_NUMDOC = 'F', CLI_DATNAS = 'F', CLI_CODSEX = 'F', "
                           "CLI_ENDERE = 'F', CLI_BAIRRO = 'F', CLI_CODCEP = 'F', LIMCREDITO_SOMALIM = 'F'");
        Conexao()->ExecSQL("UPDATE ZV_CLI SET SIGNAT = 0, DATNAS = '1980-05-17', ISENTO = NULL, NUMDOC = '12345678909' "
                           "WHERE FILCLI = '001' AND CODCLI = '     7'");
        Conexao()->ExecSQL("UPDATE ZV_CLI SET FILCON = NULL, CODCON = NULL "
                           "WHERE FILCLI = '001' AND CODCLI IN ('     7', '     9', '    11')");
        Conexao()->ExecSQL("DELETE FROM ZV_LIM WHERE FILCLI = '001' AND CODCLI = '     7'");
        Conexao()->ExecSQL("DELETE FROM ZV_VEI WHERE PLACAS = 'ABC1234'");
        Conexao()->ExecSQL("DROP TRIGGER IF EXISTS TG_TESTE_FALHA ON ZV_END");
        Conexao()->ExecSQL("DROP TRIGGER IF EXISTS TG_TESTE_PAPEL ON ZV_REL");
        Conexao()->ExecSQL("UPDATE ZV_IPC SET VLRNUM = 0 WHERE ID_PCS IN (SELECT ID_PCS FROM ZV_PCS"
                           " WHERE NOMPCS IN ('OBRIG_EMAIL', 'OBRIG_CELULAR'))");
    }
    static void Preenche(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        e->setText(texto);
        e->setModified(true);
        Sai(e);
    }
    void Ok() { janela->OkBtn->click(); }
    void Fecha()
    {
        resposta = idNo;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCheckBox* Papel(int i) { return janela->CaixasPapeis[i]; }
    int Conta(const QString& sql) { return Valor(sql).toInt(); }

public:
    void DefineObrigatoriedade(const char* nome, int valor)
    {
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IPC SET VLRNUM = %1 WHERE ID_PCS IN (SELECT ID_PCS FROM ZV_PCS"
                                          " WHERE NOMPCS = '%2')")
                               .arg(valor)
                               .arg(QString::fromLatin1(nome)));
    }

protected:
    // Types a value into a cell of a grid, as a person does.
    static void DigitaCelula(TZGrade* grade, const QString& coluna, const QVariant& valor)
    {
        QAbstractItemModel* m = grade->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().compare(coluna, Qt::CaseInsensitive) == 0
                || (grade->Modelo()->CampoDaColuna(c) >= 0
                    && grade->DataSet()->Fields(grade->Modelo()->CampoDaColuna(c)).FieldName().compare(coluna, Qt::CaseInsensitive)
                           == 0)) {
                const QModelIndex i = m->index(grade->currentIndex().isValid() ? grade->currentIndex().row()
                                                                                : m->rowCount() - 1,
                                               c);
                ASSERT_TRUE(m->setData(i, valor, Qt::EditRole)) << coluna.toStdString();
                return;
            }
        FAIL() << "column " << coluna.toStdString();
    }
};

TEST_F(GravacaoParceiro, NovoParceiroDigitadoEGravadoComEnderecoPapeisEContato)
{
    Abre();
    janela->BtnNovo->click();
    ASSERT_TRUE(janela->NovoParceiro());
    const QString codigo = Cli("CODCLI");
    Preenche(janela->DBNOMCLI, "CARLOS");
    Preenche(janela->DBULTNOM, "PEREIRA");
    Preenche(janela->DBNUMDOC, "11144477735");
    Preenche(janela->DBDATNAS, "10/02/1990");
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    Preenche(janela->DBCODCEPCLI, "01310");
    Preenche(janela->DBCODLOGCli, "100"); // the finder writes the street and the district
    Preenche(janela->DBENDERECli, "AV PAULISTA");
    Preenche(janela->DBNUMEROCli, "300");
    Preenche(janela->DBNUMFON, "1133330000");
    janela->Fichario->setCurrentWidget(janela->tsIdentificacao);
    Papel(0)->click(); // Fornecedor
    Papel(2)->click(); // Transportador
    EXPECT_TRUE(janela->DBCOD_RNTC->isEnabled());
    Preenche(janela->DBCOD_RNTC, "RNTC-77");
    janela->se_AnoTra->setValue(2);
    janela->se_MesTra->setValue(3);
    janela->Fichario->setCurrentWidget(janela->tsParentes);
    janela->btIncluiContato->click();
    DigitaCelula(janela->grParentes, "CONTAT", "MARIA PEREIRA");
    DigitaCelula(janela->grParentes, "TELCON", "11988887777");

    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(janela->Editando()) << "browse state after the save";
    const QString chave = "FILCLI = '001' AND CODCLI = '" + codigo + "'";
    EXPECT_EQ(Valor("SELECT NOMCLI || ' ' || ULTNOM FROM ZV_CLI WHERE " + chave).toString(), "CARLOS PEREIRA");
    EXPECT_EQ(Valor("SELECT NUMDOC FROM ZV_CLI WHERE " + chave).toString(), "11144477735");
    EXPECT_EQ(Valor("SELECT COD_RNTC FROM ZV_CLI WHERE " + chave).toString(), "RNTC-77");
    EXPECT_EQ(Valor("SELECT ISENTO FROM ZV_CLI WHERE " + chave).toString(), "T") << "defaulted to final consumer";
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_CLI WHERE ATU_EM IS NOT NULL AND SIGNAT = 3 AND " + chave), 1);
    EXPECT_EQ(Valor("SELECT ENDERE || ',' || NUMERO || ',' || CODCEP || CODLOG FROM ZV_END WHERE NUMEND = 1 AND " + chave)
                  .toString(),
              "AV PAULISTA,300,01310100");
    EXPECT_EQ(Valor("SELECT STRING_AGG(TIPPAR, '' ORDER BY TIPPAR) FROM ZV_REL WHERE FILPAR = '001' AND CODPAR = '"
                    + codigo + "'")
                  .toString(),
              "FT");
    EXPECT_EQ(Valor("SELECT CONTAT || '/' || TELCON FROM ZV_CON WHERE " + chave).toString(), "MARIA PEREIRA/11988887777");
    EXPECT_EQ(Valor("SELECT ATUMES FROM ZV_SPC WHERE " + chave).toInt(), 27) << "2 years and 3 months";

    // Opened again: what was typed comes back from the database.
    Digita(codigo.trimmed());
    EXPECT_EQ(janela->DBNOMCLI->text(), "CARLOS");
    EXPECT_EQ(janela->PapeisCarregados(), "FT");
    EXPECT_TRUE(Papel(0)->isChecked());
    EXPECT_FALSE(Papel(1)->isChecked());
    EXPECT_EQ(janela->se_AnoTra->value(), 2);
    EXPECT_EQ(janela->se_MesTra->value(), 3);
    EXPECT_EQ(dm->Parentes->RecordCount(), 1);
}

// Each case: configuration, the demo partner, what is typed, the answer to the questions,
// and what the user is told; "grava" says whether the partner was written.
struct CasoValidacao {
    const char* nome;
    QString configuracao; // SQL run before the partner is opened
    std::function<void(GravacaoParceiro*, TfrmParceiro*, TdmParceiro*)> digita;
    int resposta;
    QStringList mensagens;
    QStringList perguntas;
    bool grava;
    QString codigo = QStringLiteral("7");
};

TEST_F(GravacaoParceiro, VerificacaoDoParceiroPorCasos)
{
    using J = TfrmParceiro;
    using D = TdmParceiro;
    using G = GravacaoParceiro;
    const QString separador = QStringLiteral("\n\r");
    const auto texto = [](J* j, QLineEdit* e, const QString& t) {
        e->setFocus();
        e->setText(t);
        e->setModified(true);
        Sai(e);
    };
    const QString desejavel = "Os seguintes campos, apesar de não obrigatórios, são importantes.";
    const QList<CasoValidacao> casos{
        {"tudo certo grava", "", [](G*, J*, D*) {}, idYes, {}, {}, true},
        {"sobrenome vazio",
         "",
         [&](G*, J* j, D*) { texto(j, j->DBULTNOM, ""); },
         idYes,
         {separador + "Preencha o Sobrenome do Parceiro."},
         {},
         false},
        {"e-mail do cônjuge sem arroba, com OK dado de outra aba",
         "",
         [&](G*, J* j, D*) {
             texto(j, j->DBE_MCON, "ana.gmail.com");
             j->Fichario->setCurrentWidget(j->tsEnderecos);
         },
         idYes,
         {separador + "Email do Contato inválido!"},
         {},
         false},
        {"CNPJ repetido nos endereços, com OK dado da identificação",
         "UPDATE ZV_END SET NUMDOC = '11222333000181' WHERE FILCLI = '001' AND CODCLI = '     8'",
         [&](G*, J* j, D*) { j->Fichario->setCurrentWidget(j->tsIdentificacao); },
         idYes,
         {separador + "Endereço End. 2 está com CNPJ/MF repetido." + separador + "Endereço SEDE está com CNPJ/MF repetido."},
         {},
         false,
         QStringLiteral("8")},
        {"CPF com dígito errado pergunta",
         "UPDATE ZV_CFG SET USADOC = 'T'",
         [&](G*, J* j, D*) { texto(j, j->DBNUMDOC, "12345678900"); },
         idNo,
         {},
         {"CPF inválido! Aceitar com erro?"},
         false},
        {"CPF com dígito errado aceito",
         "UPDATE ZV_CFG SET USADOC = 'T'",
         [&](G*, J* j, D*) { texto(j, j->DBNUMDOC, "12345678900"); },
         idYes,
         {},
         {"CPF inválido! Aceitar com erro?"},
         true},
        {"CPF inválido barrado com VALIDA_NUMDOC",
         "UPDATE ZV_CFG SET USADOC = 'T', VALIDA_NUMDOC = 'T'",
         [&](G*, J* j, D*) { texto(j, j->DBNUMDOC, "12345678900"); },
         idYes,
         {"Número de Identificação inválido. Verifique!"},
         {},
         false},
        {"identificação só de zeros",
         "UPDATE ZV_CFG SET USADOC = 'T'",
         [&](G*, J* j, D*) { texto(j, j->DBNUMDOC, "00000000000"); },
         idNo,
         {},
         {"Número de Identificação informado é inválido! Aceitar com erro?"},
         false},
        {"identificação de outro parceiro",
         "",
         [&](G*, J* j, D*) { texto(j, j->DBNUMDOC, "39053344705"); },
         idYes,
         {"A Identificação informado para o parceiro já foi utilizado."},
         {},
         false},
        {"desejável recusado",
         "UPDATE ZV_CFG SET CLI_DATNAS = 'D'",
         [&](G*, J* j, D*) { texto(j, j->DBDATNAS, ""); },
         idNo,
         {},
         {desejavel + separador + "Confirma a gravação mesmo assim?" + separador
          + "O campo Data de Nascimento não foi preenchido."},
         false},
        {"desejável aceito",
         "UPDATE ZV_CFG SET CLI_DATNAS = 'D'",
         [&](G*, J* j, D*) { texto(j, j->DBDATNAS, ""); },
         idYes,
         {},
         {desejavel + separador + "Confirma a gravação mesmo assim?" + separador
          + "O campo Data de Nascimento não foi preenchido."},
         true},
        {"obrigatório e desejável numa caixa",
         "UPDATE ZV_CFG SET CLI_DATNAS = 'T', CLI_CODSEX = 'D'",
         [&](G*, J* j, D*) {
             texto(j, j->DBDATNAS, "");
             j->DBCODSEX->setCurrentIndex(0);
             emit j->DBCODSEX->activated(0);
         },
         idYes,
         {separador + "Preencha Data de Nascimento do Parceiro." + separador + separador
          + "Os seguintes campos, apesar de não obrigatórios, são importantes:" + separador + "O campo Sexo não foi preenchido."},
         {},
         false},
        {"o consumidor não passa pelos campos configuráveis",
         "UPDATE ZV_CFG SET CLI_DATNAS = 'T', CLI_ENDERE = 'T'",
         [](G*, J*, D* d) { d->Clientes->FieldByName("DATNAS").Clear(); },
         idYes,
         {},
         {},
         true,
         QStringLiteral("99")},
        {"um parceiro desativado também não",
         "UPDATE ZV_CFG SET CLI_DATNAS = 'T'; UPDATE ZV_CLI SET SIGNAT = -4, DATNAS = NULL WHERE " + ChaveJoao,
         [](G*, J*, D*) {},
         idYes,
         {},
         {},
         true},
        {"número do endereço exigido",
         "UPDATE ZV_CFG SET CLI_ENDERE = 'T'",
         [&](G*, J* j, D*) {
             j->Fichario->setCurrentWidget(j->tsEnderecos);
             texto(j, j->DBNUMEROCli, "");
         },
         idYes,
         {separador + "Preencha o número do endereço \"RESIDÊNCIA\" do Parceiro."},
         {},
         false},
        {"bairro fora da cidade com CLI_BAIRRO 1",
         "UPDATE ZV_CFG SET CLI_BAIRRO = '1'",
         [&](G*, J* j, D*) {
             j->Fichario->setCurrentWidget(j->tsEnderecos);
             texto(j, j->DBBAIRROCli, "GONZAGA");
         },
         idYes,
         {"Bairro informado deve estar obrigatoriamente cadastrado para a cidade informada!"},
         {},
         false},
        {"bairro fora da cidade com CLI_BAIRRO 2 só avisa",
         "UPDATE ZV_CFG SET CLI_BAIRRO = '2'",
         [&](G*, J* j, D*) {
             j->Fichario->setCurrentWidget(j->tsEnderecos);
             texto(j, j->DBBAIRROCli, "GONZAGA");
         },
         idYes,
         {"Bairro informado não cadastrado para o município!"},
         {},
         true},
        {"e-mail perguntado (1) e recusado",
         "",
         [](G* t, J*, D*) { t->DefineObrigatoriedade("OBRIG_EMAIL", 1); },
         idNo,
         {},
         {"Confirma gravar cadastro sem campo \"E-mail\" informado?"},
         false},
        {"celular exigido (2)",
         "",
         [](G* t, J*, D*) { t->DefineObrigatoriedade("OBRIG_CELULAR", 2); },
         idYes,
         {separador + "Preencha o campo \"Celular\" do Parceiro na aba \"Endereços\"."},
         {},
         false},
        {"observação de 4000 caracteres passa",
         "",
         [](G*, J*, D* d) { d->Clientes->FieldByName("OBSERV").SetValue(QString(4000, QLatin1Char('x'))); },
         idYes,
         {},
         {},
         true},
        {"observação de 4001 caracteres não",
         "",
         [](G*, J*, D* d) { d->Clientes->FieldByName("OBSERV").SetValue(QString(4001, QLatin1Char('x'))); },
         idYes,
         {separador + "Campo observação possui 4001 caracteres. O limite é 4000!"},
         {},
         false},
        {"placa repetida nos veículos",
         "INSERT INTO ZV_VEI (FILCLI, CODCLI, PLACAS) VALUES ('001', '     7', 'ABC1234')",
         [](G*, J*, D* d) {
             d->Veiculo->Append();
             d->Veiculo->FieldByName("FILCLI").SetValue("001");
             d->Veiculo->FieldByName("CODCLI").SetValue("     7");
             d->Veiculo->FieldByName("PLACAS").SetValue("ABC1234");
             d->Veiculo->Post();
         },
         idYes,
         {separador + "Placa ABC1234 está duplicada na lista de veículos"},
         {},
         false},
        {"dia fixo fora do mês no limite",
         "INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, LIMCCC, TIPCOB, DIAFIX) VALUES ('001', '     7', 1, 100, 1, 32)",
         [](G*, J*, D*) {},
         idYes,
         {separador + "O Dia Fixo para Vencimento dever estar entre 1 e 31."},
         {},
         false},
    };
    const QString cfgInicial = "UPDATE ZV_CFG SET USADOC = 'F', VALIDA_NUMDOC = 'F', CLI_DATNAS = 'F', CLI_CODSEX = 'F', "
                               "CLI_ENDERE = 'F', CLI_BAIRRO = 'F', CLI_CODCEP = 'F'";
    const QString joaoInicial =
        "UPDATE ZV_CLI SET SIGNAT = 0, DATNAS = '1980-05-17', ISENTO = NULL, NUMDOC = '12345678909', E_MCON = NULL WHERE "
        + ChaveJoao;
    for (const CasoValidacao& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL(cfgInicial);
        Conexao()->ExecSQL(joaoInicial);
        Conexao()->ExecSQL("DELETE FROM ZV_VEI WHERE " + ChaveJoao);
        Conexao()->ExecSQL("DELETE FROM ZV_LIM WHERE " + ChaveJoao);
        Conexao()->ExecSQL("UPDATE ZV_IPC SET VLRNUM = 0 WHERE ID_PCS IN (SELECT ID_PCS FROM ZV_PCS"
                           " WHERE NOMPCS IN ('OBRIG_EMAIL', 'OBRIG_CELULAR'))");
        for (const QString& sql : c.configuracao.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Conexao()->ExecSQL(sql);
        const QString chave = "FILCLI = '001' AND CODCLI = '" + CodigoParceiroArmazenado(c.codigo) + "'";
        const QString antes = Valor("SELECT COALESCE(CAST(ATU_EM AS VARCHAR), '-') || SIGNAT FROM ZV_CLI WHERE " + chave).toString();
        Abre();
        Digita(c.codigo);
        ASSERT_TRUE(janela->Editando());
        c.digita(this, janela, dm.get());
        mensagens.clear();
        perguntas.clear();
        resposta = c.resposta;
        Ok();
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(perguntas, c.perguntas);
        const QString depois = Valor("SELECT COALESCE(CAST(ATU_EM AS VARCHAR), '-') || SIGNAT FROM ZV_CLI WHERE " + chave).toString();
        EXPECT_EQ(depois != antes, c.grava) << antes.toStdString() << " -> " << depois.toStdString();
        EXPECT_EQ(janela->Editando(), !c.grava);
        if (!c.grava && c.codigo == QLatin1String("7"))
            EXPECT_TRUE(dm->Clientes->FieldByName("ISENTO").IsNull()) << "the defaulted ISENTO is emptied again";
        Fecha();
    }
}

TEST_F(GravacaoParceiro, PapelUsadoPorOutraTabelaNaoPodeSerRemovido)
{
    // The carrier 10 has a delivery manifest; its card-administrator role is not used.
    Conexao()->ExecSQL("INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '    10', 'C')");
    Abre();
    Digita("10");
    EXPECT_EQ(janela->PapeisCarregados(), "TC");
    Papel(2)->click(); // Transportador
    Papel(9)->click(); // Administ. de Cartões
    Ok();
    EXPECT_EQ(mensagens, (QStringList{"\n\rParceiro não pode deixar de ser Transportador\n\r pois já foi movimentado!"}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_REL WHERE FILPAR = '001' AND CODPAR = '    10'"), 2) << "nothing removed";

    // The map: one entry per constraint, the manifest's two included, each with its columns.
    QStringList mapa;
    for (const TReferenciaPapel& r : janela->MapaReferenciasPapel())
        mapa << r.tabela + ":" + r.filial + "," + r.codigo + "," + r.tipo;
    EXPECT_TRUE(mapa.contains("ZV_ROM:FILTRA,CODTRA,TIPTRA")) << mapa.join(" ").toStdString();
    EXPECT_TRUE(mapa.contains("ZV_ROM:FILMOT,CODMOT,TIPMOT")) << mapa.join(" ").toStdString();
    EXPECT_TRUE(mapa.contains("ZV_TXC:FILADM,CODADM,TIPADM")) << mapa.join(" ").toStdString();
    EXPECT_LE(mapa.size(), 60);

    // Keeping the carrier role, the unused one goes.
    mensagens.clear();
    Papel(2)->click();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT STRING_AGG(TIPPAR, '') FROM ZV_REL WHERE FILPAR = '001' AND CODPAR = '    10'").toString(), "T");
    // The RNTC of a carrier is cleared when the carrier box is unticked.
    Digita("10");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET COD_RNTC = 'X1' WHERE CODCLI = '    10'");
    dm->Clientes->FieldByName("COD_RNTC").SetValue("X1");
    Papel(2)->click();
    EXPECT_TRUE(dm->Clientes->FieldByName("COD_RNTC").IsNull());
    EXPECT_FALSE(janela->DBCOD_RNTC->isEnabled());
}

TEST_F(GravacaoParceiro, PapelQueNaoGravaAvisaEORestoDaGravacaoFica)
{
    Conexao()->ExecSQL("CREATE OR REPLACE FUNCTION ZV_TESTE_PAPEL() RETURNS TRIGGER AS $$ BEGIN "
                       "IF NEW.TIPPAR = 'M' THEN RAISE EXCEPTION 'papel recusado'; END IF; RETURN NEW; END $$ "
                       "LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_PAPEL BEFORE INSERT ON ZV_REL FOR EACH ROW EXECUTE FUNCTION ZV_TESTE_PAPEL()");
    Abre();
    Digita("7");
    Preenche(janela->DBNOMTRA, "J. SILVA");
    Papel(1)->click(); // Produtor: refused by the database
    Papel(4)->click(); // Representante
    Ok();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Problema com a gravação do tipo de cliente. Erro: ")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("papel recusado"));
    EXPECT_EQ(titulos, (QStringList{"Erro"}));
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE " + ChaveJoao).toString(), "J. SILVA");
    EXPECT_EQ(Valor("SELECT STRING_AGG(TIPPAR, '') FROM ZV_REL WHERE FILPAR = '001' AND CODPAR = '     7'").toString(), "R");
}

TEST_F(GravacaoParceiro, CaixasClienteEUsuarioSoAvisam)
{
    Abre();
    Digita("11");
    const bool usuario = janela->ck_Usuario->isChecked();
    const bool cliente = janela->ck_Cliente->isChecked();
    janela->ck_Cliente->click();
    janela->ck_Usuario->click();
    EXPECT_EQ(janela->ck_Cliente->isChecked(), cliente);
    EXPECT_EQ(janela->ck_Usuario->isChecked(), usuario);
    EXPECT_EQ(mensagens, (QStringList{"O parceiro será considerado como cliente se houverem vendas registradas para o mesmo!",
                                      "Para definir ou não um parceiro como sendo usuário do sistema utilize o cadastro de usuários!"}));

    // Permission 2 without 152: the first five roles only; "Atualiza Custos" hidden.
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[151] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    janela->btnDesfazClick();
    Digita("11");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Papel(i)->isEnabled(), i < 5) << Papel(i)->text().toStdString();
    EXPECT_FALSE(janela->DBATUCUS->isVisibleTo(janela));
}

TEST_F(GravacaoParceiro, FornecedorDesmarcadoLevaPedidoEletronicoReferenciaERegimeEspecial)
{
    // D'AVILA (8) is a supplier with electronic orders, the supplier's reference and the
    // special regime.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET PEDELE = 'T', USAREF = 'T', REGESP = 'T', OBSFOR = 'entrega às terças' "
                       "WHERE FILCLI = '001' AND CODCLI = '     8'");
    Abre();
    Digita("8");
    const int meuCodigo = janela->Fichario->indexOf(janela->tsMeuCodigo);
    struct Caixa {
        QCheckBox* caixa;
        const char* nome;
    };
    const QList<Caixa> caixas{{janela->ck_pedele, "ck_pedele"}, {janela->DBUSAREF, "DBUSAREF"}, {janela->DB_REGESP, "DB_REGESP"}};
    EXPECT_TRUE(Papel(0)->isChecked());
    for (const Caixa& c : caixas) {
        EXPECT_TRUE(c.caixa->isChecked()) << c.nome;
        EXPECT_TRUE(c.caixa->isEnabled()) << c.nome;
    }
    EXPECT_FALSE(janela->gb_ObsFornecedor->isHidden());

    // Electronic orders switched off and on: the own-codes tab and the supplier's reference follow.
    janela->ck_pedele->click();
    EXPECT_FALSE(janela->DBUSAREF->isChecked());
    EXPECT_FALSE(janela->DBUSAREF->isEnabled());
    EXPECT_FALSE(janela->Fichario->isTabVisible(meuCodigo));
    janela->ck_pedele->click();
    EXPECT_TRUE(janela->DBUSAREF->isEnabled());
    EXPECT_TRUE(janela->Fichario->isTabVisible(meuCodigo));
    janela->DBUSAREF->click();

    // No longer a supplier: the three switches off and greyed, the supplier notes hidden.
    Papel(0)->click();
    for (const Caixa& c : caixas) {
        EXPECT_FALSE(c.caixa->isChecked()) << c.nome;
        EXPECT_FALSE(c.caixa->isEnabled()) << c.nome;
    }
    EXPECT_TRUE(janela->gb_ObsFornecedor->isHidden());
    EXPECT_FALSE(janela->Fichario->isTabVisible(meuCodigo));
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT PEDELE || USAREF || REGESP || COALESCE(OBSFOR, 'nulo') FROM ZV_CLI "
                    "WHERE FILCLI = '001' AND CODCLI = '     8'")
                  .toString(),
              "FFFnulo");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_REL WHERE FILPAR = '001' AND CODPAR = '     8' AND TIPPAR = 'F'"), 0);
}

// Retypes the text of an editor key by key, as a person does (an empty text clears it).
void Redigita(QWidget* w, const QString& texto)
{
    auto* e = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QKeyEvent apaga(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(e, &apaga);
    Teclas(e, texto);
}

TEST_F(GravacaoParceiro, ColunasPersonalizadasGravadasComoDigitadas)
{
    // The installation's personalised columns: a nickname and a date besides the demo's, the
    // team required.
    Conexao()->ExecSQL("ALTER TABLE TP_CLI ADD COLUMN IF NOT EXISTS APELID VARCHAR(20), ADD COLUMN IF NOT EXISTS DATVIS DATE");
    Conexao()->ExecSQL("INSERT INTO tp_lay (CODTAB, NOMCPO, NOMUSU, TIPCPO, TIPFIL, DESCPO, PODNUL) VALUES "
                       "('PCLI', 'TIMEFU', 'Time do coração', 'C', 'N', 'Time', 'F') ON CONFLICT DO NOTHING");
    Conexao()->ExecSQL("DELETE FROM TP_CLI WHERE FILCLI = '001' AND CODCLI = '     7'");
    Conexao()->ExecSQL("INSERT INTO TP_CLI (FILCLI, CODCLI, TIMEFU, VIP, APELID, DATVIS) VALUES "
                       "('001', '     7', 'ANTIGO', 'S', 'JJ', '2025-01-01')");
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsPersonalizado);
    Redigita(janela->rvClienteTP->Editor("TIMEFU"), "");
    Ok();
    EXPECT_EQ(mensagens, (QStringList{"\n\rInforme o Time do coração!"}));
    EXPECT_EQ(Valor("SELECT TIMEFU FROM TP_CLI WHERE " + ChaveJoao).toString(), "ANTIGO");

    // A quote is stored as typed; an emptied text is one blank, an emptied date null.
    mensagens.clear();
    Redigita(janela->rvClienteTP->Editor("TIMEFU"), "D'ÁVILA F.C.");
    Redigita(janela->rvClienteTP->Editor("APELID"), "");
    Redigita(janela->rvClienteTP->Editor("DATVIS"), "");
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT TIMEFU || '/' || VIP || '/[' || APELID || ']/' || COALESCE(CAST(DATVIS AS VARCHAR), 'nulo') "
                    "FROM TP_CLI WHERE " + ChaveJoao)
                  .toString(),
              "D'ÁVILA F.C./S/[ ]/nulo");

    // The row of one address is written without touching the other address's row.
    Conexao()->ExecSQL("INSERT INTO TP_END (FILCLI, CODCLI, CODFIL, NUMEND, PONREF) VALUES "
                       "('001', '     8', '001', 1, 'PERTO DA PRAÇA'), ('001', '     8', '001', 2, 'AO LADO DO BANCO') "
                       "ON CONFLICT DO NOTHING");
    Digita("8");
    const int atual = dm->Enderecos->FieldByName("NUMEND").AsInteger();
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    janela->FicharioEnd->setCurrentWidget(janela->tsEnderecoTP);
    Redigita(janela->rvEnderecoTP->Editor("PONREF"), "EM FRENTE À 'BANCA'");
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMEND || ':' || PONREF, ' | ' ORDER BY NUMEND) FROM TP_END "
                    "WHERE FILCLI = '001' AND CODCLI = '     8'")
                  .toString(),
              atual == 1 ? "1:EM FRENTE À 'BANCA' | 2:AO LADO DO BANCO" : "1:PERTO DA PRAÇA | 2:EM FRENTE À 'BANCA'");
}

TEST_F(GravacaoParceiro, DesativacaoComMotivoSobreviveAoRecarregarEReativa)
{
    Conexao()->ExecSQL("INSERT INTO TD_INA (CODTAB, DESINA, USOINA, INAATI) VALUES "
                       "(21, 'Somente produto', 'P', 'T'), (22, 'Fora de uso', 'C', 'F'), (23, 'Atende as duas', 'Q', 'T') "
                       "ON CONFLICT DO NOTHING");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET SIGNAT = 5 WHERE CODCLI = '    11'");
    Abre();
    QStringList motivos;
    for (QAction* a : janela->pm_Desativa->actions())
        motivos << a->text();
    EXPECT_EQ(motivos, (QStringList{"Atende as duas", "Cadastro em duplicidade", "Cliente inadimplente",
                                    "Encerrou as atividades", "Fora de linha"}));
    Digita("11");
    EXPECT_EQ(janela->btDesativa->text(), "D&esativa");
    EXPECT_TRUE(janela->btDesativa->isEnabled());
    janela->pm_Desativa->actions().at(3)->trigger();
    EXPECT_EQ(Cli("SIGNAT"), "-5");
    EXPECT_EQ(Cli("CODINA"), "11");
    EXPECT_EQ(janela->lb_Desativa->text(), "(Encerrou as atividades)");
    EXPECT_EQ(janela->btDesativa->text(), "   &Ativa    ");
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT SIGNAT || '/' || CODINA FROM ZV_CLI WHERE CODCLI = '    11'").toString(), "-6/11");

    Digita("11");
    EXPECT_EQ(janela->lb_Desativa->text(), "(Encerrou as atividades)");
    EXPECT_TRUE(janela->DesativadoCli->isVisibleTo(janela));
    EXPECT_EQ(janela->btDesativa->text(), "   &Ativa    ");
    janela->btDesativa->click();
    EXPECT_EQ(Cli("SIGNAT"), "6");
    EXPECT_TRUE(dm->Clientes->FieldByName("CODINA").IsNull());
    EXPECT_TRUE(janela->lb_Desativa->text().isEmpty());
    Ok();
    EXPECT_EQ(Valor("SELECT SIGNAT || '/' || COALESCE(CAST(CODINA AS VARCHAR), 'nulo') FROM ZV_CLI WHERE CODCLI = '    11'")
                  .toString(),
              "7/nulo");

    // The exchange settings may forbid deactivating partners.
    Conexao()->ExecSQL("INSERT INTO ZV_IED (TABELA, INCLUI, ALTERA, EXCLUI) VALUES ('CLI', 'T', 'T', 'F')");
    Digita("11");
    janela->btDesativa->click();
    EXPECT_EQ(mensagens.last(), "Não é possível desativar parceiros.");
    EXPECT_EQ(Cli("SIGNAT"), "7");
}

TEST_F(GravacaoParceiro, FalhaNoMeioDaGravacaoNaoDeixaNadaEPermiteRepetir)
{
    // A failure injected when the addresses are written (after the partner row, the bank
    // accounts and the contacts).
    Conexao()->ExecSQL("CREATE OR REPLACE FUNCTION ZV_TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN "
                       "RAISE EXCEPTION 'falha injetada no endereço'; END $$ LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT OR UPDATE ON ZV_END FOR EACH ROW "
                       "EXECUTE FUNCTION ZV_TESTE_FALHA()");
    const QString antes = Valor("SELECT NOMTRA || SIGNAT FROM ZV_CLI WHERE " + ChaveJoao).toString();
    Abre();
    Digita("7");
    Preenche(janela->DBNOMTRA, "JOAOZAO");
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    Preenche(janela->DBENDERECli, "RUA DAS PALMEIRAS");
    TZQuery* cbp = dm->qr_cbp;
    cbp->Append();
    cbp->FieldByName("FILEND").SetValue("001");
    cbp->FieldByName("NUMEND").SetValue(1);
    cbp->FieldByName("CODBCO").SetValue("341");
    cbp->FieldByName("NUMAGE").SetValue("1234");
    cbp->FieldByName("CTACRR").SetValue("99887");
    cbp->Post();
    Ok();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens.last().contains("falha injetada")) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT NOMTRA || SIGNAT FROM ZV_CLI WHERE " + ChaveJoao).toString(), antes);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_CBP WHERE " + ChaveJoao), 0) << "bank accounts rolled back too";
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_END WHERE ENDERE = 'RUA DAS PALMEIRAS'"), 0);
    // The typed data stay, in edit, for a retry.
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(janela->DBNOMTRA->text(), "JOAOZAO");
    EXPECT_EQ(dm->Clientes->State(), TZDataSetState::dsEdit);

    Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_FALHA ON ZV_END");
    mensagens.clear();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE " + ChaveJoao).toString(), "JOAOZAO");
    EXPECT_EQ(Valor("SELECT SIGNAT FROM ZV_CLI WHERE " + ChaveJoao).toInt(), 3) << "the change marker stepped once";
    EXPECT_EQ(Valor("SELECT CODBCO || '/' || CODFIL || '/' || (SEQUEN > 0) FROM ZV_CBP WHERE " + ChaveJoao).toString(),
              "341/001/true");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_END WHERE ENDERE = 'RUA DAS PALMEIRAS' AND " + ChaveJoao), 1);

    // A new partner whose address cannot be written leaves no partner row.
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT OR UPDATE ON ZV_END FOR EACH ROW "
                       "EXECUTE FUNCTION ZV_TESTE_FALHA()");
    janela->BtnNovo->click();
    const QString codigo = Cli("CODCLI");
    Preenche(janela->DBNOMCLI, "NOVO");
    Preenche(janela->DBULTNOM, "SEM ENDERECO");
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    Preenche(janela->DBCODCEPCLI, "01310");
    Preenche(janela->DBCODLOGCli, "100");
    Preenche(janela->DBNUMEROCli, "301");
    mensagens.clear();
    Ok();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens.last().contains("falha injetada")) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_CLI WHERE CODCLI = '" + codigo + "'"), 0);
    EXPECT_TRUE(janela->Editando());
}

// A name pasted from an e-mail: a character the database (LATIN1) cannot hold is refused
// before anything is written, naming the field and the character, and what was typed stays
// for a correction; the usual typographic characters are stored in their Latin-1 forms.
TEST_F(GravacaoParceiro, TextoColadoDeEmailRecusadoOuGravadoEmLatin1)
{
    const QString antes = Valor("SELECT NOMTRA FROM ZV_CLI WHERE " + ChaveJoao).toString();
    Abre();
    Digita("7");
    Preenche(janela->DBNOMTRA, QString::fromUtf8("LOJA ✓ CENTRAL"));
    Ok();
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("O campo 'NOMTRA' contém o caractere \"✓\" (U+2713)")))
        << mensagens[0].toStdString();
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE " + ChaveJoao).toString(), antes);
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(janela->DBNOMTRA->text(), QString::fromUtf8("LOJA ✓ CENTRAL"));

    mensagens.clear();
    Preenche(janela->DBNOMTRA, QString::fromUtf8("CAFÉ – “BOM” … 10€"));
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE " + ChaveJoao).toString(), QString::fromUtf8("CAFÉ - \"BOM\" ... 10EUR"));
}

TEST_F(GravacaoParceiro, VinculoDeConjugeMantidoEmTodosOsParceiros)
{
    // JOAO (7) points to MARIANA (11) as spouse; SILVEIRA (9) also points to MARIANA; JOAO
    // changes to CONSUMIDOR (99): MARIANA loses her link to JOAO.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET FILCON = '001', CODCON = '    11' WHERE CODCLI IN ('     7', '     9')");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET FILCON = '001', CODCON = '     7' WHERE CODCLI = '    11'");
    Abre();
    Digita("7");
    dm->Clientes->FieldByName("CODCON").SetValue("    99");
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT COALESCE(CODCON, 'nulo') FROM ZV_CLI WHERE CODCLI = '    11'").toString(), "nulo");
    EXPECT_EQ(Valor("SELECT CODCON FROM ZV_CLI WHERE CODCLI = '     9'").toString(), "    11") << "not the new spouse";
    EXPECT_EQ(Valor("SELECT CODCON FROM ZV_CLI WHERE CODCLI = '     7'").toString(), "    99");

    // Another partner taking the same spouse takes it from JOAO.
    Digita("9");
    dm->Clientes->FieldByName("CODCON").SetValue("    99");
    Ok();
    EXPECT_EQ(Valor("SELECT COALESCE(CODCON, 'nulo') FROM ZV_CLI WHERE CODCLI = '     7'").toString(), "nulo");
    EXPECT_EQ(Valor("SELECT CODCON FROM ZV_CLI WHERE CODCLI = '     9'").toString(), "    99");
}

TEST_F(GravacaoParceiro, LimiteDeCreditoSomaOsLimitesDaContaCorrente)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET LIMCREDITO_SOMALIM = 'T'");
    Conexao()->ExecSQL("INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, LIMCCC, TIPCOB) VALUES "
                       "('001', '     7', 1, 100, 1), ('001', '     7', 2, 250, 1)");
    Abre();
    Digita("7");
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT VALOR1 FROM ZV_CLI WHERE " + ChaveJoao).toDouble(), 350.0);
}

// A report window that opened during an action: its report, its template and the PDF it
// was written to.
struct FichaImpressa {
    QString relatorio, modelo, pdf;
    int paginas = 0;
};

// Runs the action; every report window that opens meanwhile is written to a PDF in the
// folder and closed, as a person closes the preview.
QList<FichaImpressa> Impressas(const std::function<void()>& acao, const QString& pasta)
{
    QList<FichaImpressa> impressas;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* janela = qobject_cast<TFRMRELATORIOS*>(w);
            if (!janela || !janela->isVisible() || janela->property("impressa").toBool())
                continue;
            janela->setProperty("impressa", true);
            FichaImpressa f;
            f.pdf = QStringLiteral("%1/ficha%2.pdf").arg(pasta).arg(impressas.size() + 1);
            if (TRBReport* r = janela->ObtemRelatorio()) {
                f.relatorio = r->objectName();
                f.modelo = r->TemplateFileName;
                r->DeviceType = "PDFFile";
                r->TextFileName = f.pdf;
                r->AllowPrintToFile = true;
                r->ShowPrintDialog = false;
                r->Print();
                f.paginas = r->PageCount();
            }
            impressas << f;
            janela->reject();
        }
    });
    vigia.start();
    acao();
    vigia.stop();
    return impressas;
}

QString TextoPdf(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page as a picture, for the eye (kept where ZV_GUARDA_FIGURAS points).
QImage PrimeiraPagina(const QString& pdf)
{
    const QString base = pdf.chopped(4);
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, base});
    p.waitForFinished(30000);
    if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
        QFile::copy(base + ".png", qEnvironmentVariable("ZV_GUARDA_FIGURAS") + "/" + QFileInfo(base).fileName() + ".png");
    return QImage(base + ".png");
}

// Presses the arrow of a drop-down tool button and, in the menu that pops up (it rebuilds
// its entries as it shows), goes down the entries named (captions without the accelerator)
// and chooses the last one; the menu closes first, as it does when a person clicks.
void EscolheNoMenuDoBotao(QToolButton* botao, const QStringList& caminho)
{
    QTimer::singleShot(0, [botao, caminho] {
        QMenu* menu = botao->menu();
        EXPECT_TRUE(menu->isVisible()) << "the arrow drops the menu";
        QAction* alvo = nullptr;
        for (const QString& nome : caminho) {
            alvo = nullptr;
            if (menu)
                for (QAction* a : menu->actions())
                    if (a->text().remove('&') == nome)
                        alvo = a;
            if (!alvo) {
                ADD_FAILURE() << "no entry " << nome.toStdString() << " in the menu shown";
                break;
            }
            menu = alvo->menu();
        }
        botao->menu()->hide();
        if (alvo)
            alvo->trigger();
    });
    QStyleOptionToolButton opcao;
    opcao.initFrom(botao);
    opcao.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    opcao.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    const QPoint seta = botao->style()->subControlRect(QStyle::CC_ToolButton, &opcao, QStyle::SC_ToolButtonMenu, botao).center();
    QMouseEvent aperta(QEvent::MouseButtonPress, seta, botao->mapToGlobal(seta), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(botao, &aperta);
    QMouseEvent solta(QEvent::MouseButtonRelease, seta, botao->mapToGlobal(seta), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(botao, &solta);
}

// The save in save-and-print mode prints the registration sheet with the partner history's
// report holder, then asks the customer register's questionnaire; "Salva" stops printing,
// "Padrão" and a template of the "HiParCad" folder print again.
TEST_F(GravacaoParceiro, SalvaEImprimeFichaEDepoisOQuestionario)
{
    QTemporaryDir pasta;
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(pasta.path()));
    TdmHistParc historico(nullptr, Conexao());
    DefineFichaCadastroHistorico([&historico] {
        return TFichaCadastroHistorico{historico.DimHistorico, historico.qrContatos, [&historico]() -> QWidget* {
                                           return new TfrmReportBuilderShared(&historico);
                                       }};
    });
    LigaQuestionarioCadastroParceiro();
    QStringList roteiro;
    TfrmRespQuest::AoMostrar = [&](TfrmRespQuest& q) {
        const auto controle = [&q](const QString& nome) { return q.Conteudo->findChild<QAbstractButton*>(nome); };
        const auto tecla = [&q](int k) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(q.SpinEdit, &e);
        };
        roteiro << q.windowTitle() + " " + q.paNrPergunta->text();
        if (QAbstractButton* outro = controle("rb_001_4_3"))
            outro->click();
        tecla(Qt::Key_PageDown);
        if (QAbstractButton* bebidas = controle("ck_001_5_2"))
            bebidas->click();
        tecla(Qt::Key_F12); // refused: "OUTRO" needs a comment
        roteiro << QString::number(q.PaginaAtual());
        if (auto* comentario = q.Conteudo->findChild<QLineEdit*>("ed_001_4_3"))
            comentario->setText("AMIGO DO DONO");
        tecla(Qt::Key_F12);
        if (q.isVisible()) {
            roteiro << "still open";
            resposta = idNo;
            q.close();
        }
    };

    Abre();
    EXPECT_TRUE(janela->ImprimeAposGravar()) << "a window starts in save-and-print mode";
    EXPECT_FALSE(janela->MenuItemSalva->isChecked());
    EXPECT_FALSE(janela->MenuItemSalvaImprime->isChecked());
    EXPECT_EQ(janela->ImagemOk(), 50);
    EXPECT_EQ(janela->OkBtn->popupMode(), QToolButton::MenuButtonPopup);
    Digita("7");
    Preenche(janela->DBNOMTRA, "J. SILVA");
    QList<FichaImpressa> impressas = Impressas([&] { Ok(); }, pasta.path());
    ASSERT_EQ(impressas.size(), 1);
    EXPECT_EQ(impressas[0].relatorio, "rpHisParCadastros");
    EXPECT_TRUE(impressas[0].modelo.isEmpty()) << "the holder's own layout";
    ASSERT_GE(impressas[0].paginas, 1);
    ASSERT_TRUE(QFileInfo::exists(impressas[0].pdf));
    const QString texto = TextoPdf(impressas[0].pdf);
    EXPECT_TRUE(texto.contains("JOAO")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("RUA DAS FLORES")) << texto.toStdString();
    EXPECT_FALSE(PrimeiraPagina(impressas[0].pdf).isNull());
    EXPECT_EQ(historico.DimHistorico->FieldByName("NOMTRA").AsString(), "J. SILVA") << "the sheet reads the saved row";
    EXPECT_EQ(roteiro, (QStringList{"Questionário 002", "1"}));
    EXPECT_EQ(mensagens, (QStringList{"Resposta 3 da Pergunta 1 exige comentário!"}));
    EXPECT_EQ(Valor("SELECT STRING_AGG(TRIM(CODPER) || '/' || CODOPC || '/' || COALESCE(COMENT, ''), ', ' ORDER BY CODPER)"
                    " FROM ZV_RES WHERE " + ChaveJoao).toString(),
              "4/3/AMIGO DO DONO, 5/2/");

    // "Salva": saved at once, without the sheet; the questions answered are not asked again.
    roteiro.clear();
    mensagens.clear();
    Digita("7");
    Preenche(janela->DBNOMTRA, "J. S.");
    impressas = Impressas([&] { EscolheNoMenuDoBotao(janela->OkBtn, {"Salva"}); }, pasta.path());
    EXPECT_TRUE(impressas.isEmpty());
    EXPECT_TRUE(janela->MenuItemSalva->isChecked());
    EXPECT_EQ(janela->ImagemOk(), 50);
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE " + ChaveJoao).toString(), "J. S.");
    EXPECT_TRUE(roteiro.isEmpty());
    // The OK button keeps the mode.
    Digita("7");
    Preenche(janela->DBNOMTRA, "J. SILVA");
    EXPECT_TRUE(Impressas([&] { Ok(); }, pasta.path()).isEmpty());

    // "Padrão" under "Salva e Imprime": printing again.
    Digita("7");
    impressas = Impressas([&] { EscolheNoMenuDoBotao(janela->OkBtn, {"Salva e Imprime", QString::fromUtf8("Padrão")}); }, pasta.path());
    ASSERT_EQ(impressas.size(), 1);
    EXPECT_TRUE(janela->MenuItemSalvaImprime->isChecked());
    EXPECT_FALSE(janela->MenuItemSalva->isChecked());
    EXPECT_EQ(janela->ImagemOk(), 33);
    // F12 saves as the OK button does, so it prints too.
    Digita("7");
    Preenche(janela->DBNOMTRA, "J. DOZE");
    impressas = Impressas([&] {
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(janela->DBNOMTRA, &f12);
    }, pasta.path());
    ASSERT_EQ(impressas.size(), 1);
    EXPECT_TRUE(TextoPdf(impressas[0].pdf).contains("JOAO"));
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE " + ChaveJoao).toString(), "J. DOZE");

    // A template of the folder is listed under "Salva e Imprime" and prints the sheet.
    TRBModelo modelo;
    modelo.nome = "Ficha da loja";
    modelo.bandas << BandaRelatorio(TRBTipoBanda::Detalhe, 8,
                                    {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 190, "FICHA DA LOJA: [NOMCLI] [ULTNOM]")});
    const QString arquivo = pasta.filePath("HiParCad/FICHALOJA.RTM");
    modelo.Salva(arquivo);
    Digita("7");
    impressas = Impressas([&] { EscolheNoMenuDoBotao(janela->OkBtn, {"Salva e Imprime", "FICHALOJA"}); }, pasta.path());
    TRBMenuItem* item = nullptr;
    for (QAction* a : janela->MenuItemSalvaImprime->menu()->actions())
        if (auto* t = qobject_cast<TRBMenuItem*>(a); t && t->text() == "FICHALOJA")
            item = t;
    ASSERT_NE(item, nullptr) << "the pop-up lists the templates saved since the window opened";
    ASSERT_EQ(impressas.size(), 1);
    EXPECT_EQ(QFileInfo(impressas[0].modelo).canonicalFilePath(), QFileInfo(arquivo).canonicalFilePath());
    EXPECT_TRUE(TextoPdf(impressas[0].pdf).contains("FICHA DA LOJA: JOAO")) << TextoPdf(impressas[0].pdf).toStdString();
    EXPECT_TRUE(item->isChecked());
    TfrmRespQuest::AoMostrar = nullptr;
}

// The history window of another partner leaves the contacts dataset open for that partner
// (its card print opens it); the sheet printed after a save lists the saved partner's own.
TEST_F(GravacaoParceiro, FichaListaOsContatosDoParceiroGravado)
{
    QTemporaryDir pasta;
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(pasta.path()));
    Conexao()->ExecSQL("INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, TELCON) VALUES"
                       " ('001', '     7', 91, 'IRMA DO JOAO', '1133334444'), ('001', '   500', 91, 'CONTATO DE OUTRO', '1155556666')");
    TdmHistParc historico(nullptr, Conexao());
    DefineFichaCadastroHistorico([&historico] {
        return TFichaCadastroHistorico{historico.DimHistorico, historico.qrContatos,
                                       [&historico]() -> QWidget* { return new TfrmReportBuilderShared(&historico); }};
    });
    historico.qrContatos->ParamByName("FILCLI").SetAsString("001");
    historico.qrContatos->ParamByName("CODCLI").SetAsString("   500");
    historico.qrContatos->Open();

    Abre();
    Digita("7");
    const QList<FichaImpressa> impressas = Impressas([&] { Ok(); }, pasta.path());
    ASSERT_EQ(impressas.size(), 1);
    const QString texto = TextoPdf(impressas[0].pdf);
    EXPECT_TRUE(texto.contains("IRMA DO JOAO")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("CONTATO DE OUTRO")) << texto.toStdString();
}

// The questionnaire failing as it starts: the partner is saved and the register only warns.
TEST_F(GravacaoParceiro, QuestionarioQueFalhaSoAvisa)
{
    LigaQuestionarioCadastroParceiro();
    Conexao()->ExecSQL("ALTER TABLE ZV_IQU RENAME TO ZV_IQU_FORA");
    Abre();
    Digita("7");
    Preenche(janela->DBNOMTRA, "J. QUESTIONARIO");
    Ok();
    Conexao()->ExecSQL("ALTER TABLE ZV_IQU_FORA RENAME TO ZV_IQU");
    EXPECT_EQ(mensagens, (QStringList{"Questionário não encontrado!"}));
    EXPECT_EQ(titulos, (QStringList{"Aviso"}));
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE " + ChaveJoao).toString(), "J. QUESTIONARIO");
}

} // namespace
