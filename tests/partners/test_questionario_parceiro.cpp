// After a partner save: the registration sheet's query on the real server (rows per address
// of the partner and of its guarantor, descriptions, the credit-bureau flags, the dates and
// amounts in words, the key quoted into the text), and the customer questionnaire: the
// questions due as a table of repetition cases with answers dated back, the page list, and
// the window driven as the operator uses it (options, comments, pages, keys, writing).
#include "ZVTesteParceiro.h"

#include "ZVDRESQ.h"
#include "ZVFRESQ.h"
#include "ZVRtf.h"
#include "ZVUFichaParceiro.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

class FichaParceiro : public CadastroParceiro {
protected:
    void SetUp() override
    {
        CadastroParceiro::SetUp();
        TZConnection* c = Conexao();
        // (The suite's tests share one database.)
        c->ExecSQL("DELETE FROM ZV_END WHERE CODCLI = '     7' AND NUMEND IN (2, 3)");
        c->ExecSQL("DELETE FROM ZV_DOM WHERE CODARQ = 'CLI' AND CODTAB = 901");
        // JOAO (7) with three addresses and D'AVILA (8), with two, as his guarantor. The demo's
        // street of CEP 01310-100 lies in BELA VISTA of municipality 1.
        c->ExecSQL("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, ENDERE, NUMERO, BAIRRO, NOMCID, SIGEST, CODCEP, CODLOG,"
                   " CODCID) VALUES ('001', '     7', '001', 2, 'RUA DOIS', '2', 'BELA VISTA', 'SAO PAULO', 'SP', '01310', '100', '     1'),"
                   " ('001', '     7', '002', 3, 'RUA TRES', '3', 'BRAS', 'SAO PAULO', 'SP', '01002', '000', '     1')");
        c->ExecSQL("UPDATE ZV_END SET BAIRRO = 'BELA VISTA', CODCEP = '01310', CODLOG = '100', CODCID = '     1', INSEST = NULL,"
                   " NOMCID = 'SAO PAULO', SIGEST = 'SP', NUMFON = '33334444', CODDDD = '11'"
                   " WHERE FILCLI = '001' AND CODCLI IN ('     7', '     8') AND NUMEND = 1");
        c->ExecSQL("UPDATE ZV_END SET NUMDOC = '11222333000262' WHERE FILCLI = '001' AND CODCLI = '     8' AND NUMEND = 1");
        c->ExecSQL("UPDATE ZV_END SET INSEST = '110042490114', NUMDOC = NULL, ENDERE = 'RUA B', NUMERO = '2', BAIRRO = 'BRAS',"
                   " NOMCID = 'SAO PAULO', SIGEST = 'SP', CODCEP = '01002', CODLOG = '000'"
                   " WHERE FILCLI = '001' AND CODCLI = '     8' AND NUMEND = 2");
        c->ExecSQL("UPDATE ZV_CLI SET FILFIA = '001', CODFIA = '     8', VALOR1 = 1500, CODSEX = 1, ESTRAN = 'F'"
                   " WHERE FILCLI = '001' AND CODCLI = '     7'");
        c->ExecSQL("UPDATE ZV_CLI SET INSEST = 'ISENTO' WHERE FILCLI = '001' AND CODCLI = '     8'");
        c->ExecSQL("INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, DESDOM) VALUES ('CLI', 'CODSEX', 901, 1, 'Masculino')");
        c->ExecSQL("UPDATE ZV_SPC SET CON_TC = 'T', CARLOJ = 'T', ENDERE = 'AV DO EMPREGO', COMPLE = 'SALA 2'"
                   " WHERE FILCLI = '001' AND CODCLI = '     7'");
    }
    // The sheet of a partner, opened; one text per row of the named columns.
    QStringList Ficha(const QString& codigo, const QStringList& colunas, TZQuery* q)
    {
        q->Close();
        MontaConsultaFicha(q, "001", codigo);
        q->Open();
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (const QString& c : colunas)
                l << q->FieldByName(c).AsString().trimmed();
            linhas << l.join('|');
        }
        return linhas;
    }
};

TEST_F(FichaParceiro, UmaLinhaPorEnderecoDoParceiroEDoFiador)
{
    TZQuery q(Conexao());
    const QString fiador = Valor("SELECT NOMCLI || ' ' || ULTNOM FROM ZV_CLI WHERE CODCLI = '     8'").toString();
    const QString cep1 = "SAO PAULO - SP CEP: 01310-100", cep2 = "SAO PAULO - SP CEP: 01002-000";
    EXPECT_EQ(Ficha("7", {"CODCLI", "NUMEND", "ENDERE", "TIPLOG", "TELEFONE", "NOMCLI_FIA", "ENDERECO_FIA", "LOCAL_FIA",
                          "NUMDOC_FIA", "INSEST_FIA"},
                    &q),
              (QStringList{"7|1|RUA DAS FLORES|AV|11 33334444|" + fiador + "|AV RUA DO COMERCIO 500 - BELA VISTA|" + cep1 + "|11222333000262|ISENTO",
                           "7|1|RUA DAS FLORES|AV|11 33334444|" + fiador + "|RUA B 2 - BRAS|" + cep2 + "|11222333000181|110042490114",
                           "7|2|RUA DOIS|AV||" + fiador + "|AV RUA DO COMERCIO 500 - BELA VISTA|" + cep1 + "|11222333000262|ISENTO",
                           "7|2|RUA DOIS|AV||" + fiador + "|RUA B 2 - BRAS|" + cep2 + "|11222333000181|110042490114",
                           "7|3|RUA TRES|||" + fiador + "|AV RUA DO COMERCIO 500 - BELA VISTA|" + cep1 + "|11222333000262|ISENTO",
                           "7|3|RUA TRES|||" + fiador + "|RUA B 2 - BRAS|" + cep2 + "|11222333000181|110042490114"}))
        << q.TextoExecutado().toStdString();
}

TEST_F(FichaParceiro, ColunasDescricoesEDatasPorExtenso)
{
    TZQuery q(Conexao());
    const QString dia = Valor("SELECT TO_CHAR(AGORA(), 'DD')").toString();
    const QString mes = Valor("SELECT NomeMes(CAST(TO_CHAR(AGORA(), 'MM') AS NUMERIC), 0)").toString();
    const QString ano = Valor("SELECT TO_CHAR(AGORA(), 'YYYY')").toString();
    const QStringList ficha = Ficha("     7", {"ESTRAN", "DESSEX", "VALOR1_EXTENSO", "DATA_EXTENSO", "CON_TC", "CON_LT", "CARLOJ",
                                              "FIREND", "FIRCOM", "RGCONJ", "DESREG"},
                                    &q);
    ASSERT_EQ(ficha.size(), 6);
    EXPECT_EQ(ficha[0], QStringLiteral("Não|Masculino|um mil quinhentos reais|%1 de %2 de %3|Sim|Não|Sim|AV DO EMPREGO|SALA 2|123456789|")
                            .arg(dia, mes, ano)
                      + Valor("SELECT REGIAO FROM TD_REG WHERE CODTAB = 1").toString());
    // The column order the templates of the installation rely on.
    const QStringList ordem{"FILCLI", "CODCLI", "DATOPE", "CODSEX"};
    for (int i = 0; i < ordem.size(); ++i)
        EXPECT_EQ(q.Fields(i).FieldName().toUpper(), ordem[i]);
    for (const char* coluna : {"SALBON", "DUMMY", "CENCUS", "COD_RNTC", "DESSEXCON", "DESTIP", "DESCIV", "DESDOC", "INSMUN",
                               "TEMAUT", "DESOCU", "DESRES", "FILFIA", "CODFIA", "CATEGORIA1", "CATEGORIA2", "CATEGORIA3"})
        EXPECT_TRUE(q.FindField(QString::fromLatin1(coluna))) << coluna;
}

TEST_F(FichaParceiro, SemEnderecoSemFiadorSemSpcEChaveCitada)
{
    TZConnection* c = Conexao();
    c->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '   777', 'SEM ENDERECO')");
    c->ExecSQL("DELETE FROM ZV_SPC WHERE FILCLI = '001' AND CODCLI = '     9'");
    TZQuery q(Conexao());
    EXPECT_TRUE(Ficha("777", {"CODCLI"}, &q).isEmpty()) << "no address, no row";
    // Without guarantor and without a credit-bureau row: one row per address, the flags 'Não'.
    const QStringList semSpc = Ficha("9", {"NUMEND", "CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ",
                                           "TEMAUT", "TIPRES", "NOMLO1", "NOMCLI_FIA", "FIREND"},
                                     &q);
    EXPECT_EQ(semSpc, (QStringList{"1|Não|Não|Não|Não|Não|Não|Não|Não||||"}));
    // The typed code right-aligned to 6; a quote in it stays inside the constant.
    EXPECT_TRUE(q.SQL().Text().contains("CLI.CODCLI = '     9'")) << q.SQL().Text().toStdString();
    EXPECT_TRUE(Ficha("9' OR '1' = '1", {"CODCLI"}, &q).isEmpty());
}

// ---------------------------------------------------------------------------------------
// The questionnaire

class Questionario : public CadastroParceiro {
protected:
    void SetUp() override
    {
        CadastroParceiro::SetUp();
        // The demo questionnaire as it comes (the suite's tests share one database).
        TZConnection* c = Conexao();
        c->ExecSQL("DELETE FROM ZV_RES");
        c->ExecSQL("DELETE FROM ZV_IQU WHERE CODQUE = '     9'");
        c->ExecSQL("DELETE FROM ZV_PER WHERE CODPER LIKE '    9_'");
        c->ExecSQL("DELETE FROM ZV_QUE WHERE CODQUE = '     9'");
        c->ExecSQL("UPDATE ZV_PER SET SIGNAT = 2, REPETE = 1, PERIOD = NULL WHERE CODPER = '     4'");
        c->ExecSQL("UPDATE ZV_PER SET SIGNAT = 2, REPETE = 2, PERIOD = 5 WHERE CODPER = '     5'");
        c->ExecSQL("UPDATE ZV_QUE SET AVISTA = 'F', REGSAC = 'F', DATFIM = '2099-12-31' WHERE CODQUE = '     4'");
        c->ExecSQL("UPDATE ZV_CFG SET MAXPER = 10");
        quest = std::make_unique<TdmRespQuest>(nullptr, Conexao());
        entrevista.filcli = "001";
        entrevista.codcli = "     7";
        entrevista.flags = QStringList{"F", "F", "F", "F", "T", "F", "F"};
        entrevista.dathor = Valor("SELECT AGORA()").toDateTime();
    }
    void TearDown() override
    {
        TfrmRespQuest::AoMostrar = nullptr;
        CadastroParceiro::TearDown();
    }
    // The questions due, as "FILPER/CODPER" trimmed, in the order asked.
    QStringList Devidas(int maximo = SemLimitePerguntas)
    {
        quest->AbrePerguntas(entrevista, maximo);
        QStringList r;
        TZQuery* p = quest->qrDin_Perg;
        for (p->First(); !p->Eof(); p->Next())
            r << p->FieldByName("CODPER").AsString().trimmed();
        return r;
    }
    void Responde(const QString& codper, int diasAtras, const QString& codcli = QStringLiteral("     7"))
    {
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_RES (CODFIL, FILCLI, CODCLI, FILQUE, CODQUE, FILPER, CODPER, CODOPC, DATHOR)"
                                          " VALUES ('001', '001', '%1', '001', '     4', '001', '%2', 1, AGORA() - INTERVAL '%3 days')")
                               .arg(codcli, codper)
                               .arg(diasAtras));
    }
    static void Tecla(QWidget* w, int tecla)
    {
        QKeyEvent k(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(w, &k);
    }
    template <class T> static T* Controle(TfrmRespQuest& q, const QString& nome)
    {
        return q.Conteudo->findChild<T*>(nome, Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<TdmRespQuest> quest;
    TEntrevistaQuestionario entrevista;
};

// Whether a question is asked again, by its repetition rule and the age of the last answer.
TEST_F(Questionario, RepeticaoPorCasosComRespostasDatadasParaTras)
{
    struct Caso {
        const char* nome;
        int repete;
        int periodo; // -1: none
        int diasAtras; // -1: never answered
        bool pergunta;
    } casos[] = {
        {"uma vez, nunca respondida", 1, -1, -1, true},
        {"uma vez, respondida no mes passado", 1, -1, 30, false},
        {"periodica de um mes, ha 40 dias", 2, 2, 40, true},
        {"periodica de um mes, ha 20 dias", 2, 2, 20, false},
        {"periodica de 7 dias, ha 10 dias", 2, 1, 10, true},
        {"periodica de 7 dias, ha 3 dias", 2, 1, 3, false},
        {"periodica de 15 dias, ha 20 dias", 2, 0, 20, true},
        {"periodica de 15 dias, ha 5 dias", 2, 0, 5, false},
        {"periodica de doze meses, ha 400 dias", 2, 6, 400, true},
        {"periodica de doze meses, ha 300 dias", 2, 6, 300, false},
        {"periodica, nunca respondida", 2, 5, -1, true},
        {"sempre, respondida ontem", 0, -1, 1, true},
        {"sempre, respondida hoje", 3, -1, 0, true},
    };
    for (const Caso& c : casos) {
        Conexao()->ExecSQL("DELETE FROM ZV_RES");
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_PER SET REPETE = %1, PERIOD = %2 WHERE CODPER = '     4'")
                               .arg(c.repete)
                               .arg(c.periodo < 0 ? QStringLiteral("NULL") : QString::number(c.periodo)));
        if (c.diasAtras >= 0)
            Responde("     4", c.diasAtras);
        EXPECT_EQ(Devidas().contains("4"), c.pergunta) << c.nome;
    }
}

// Which questionnaires apply: validity, active question, point of contact, the generic
// consumer, the row limit, the order, and one page per question.
TEST_F(Questionario, QuestoesDevidasLimiteOrdemEUmaPaginaPorPergunta)
{
    TZConnection* c = Conexao();
    EXPECT_EQ(Devidas(), (QStringList{"4", "5"}));
    entrevista.flags[4] = "F";
    entrevista.flags[3] = "T"; // the sale, where the demo questionnaire is not asked
    EXPECT_TRUE(Devidas().isEmpty());
    entrevista.flags[3] = "F";
    entrevista.flags[1] = "T"; // the second flag selects nothing
    EXPECT_EQ(Devidas(), (QStringList{"4", "5"}));
    entrevista.flags = QStringList{"F", "F", "F", "F", "T", "F", "F"};
    c->ExecSQL("UPDATE ZV_PER SET SIGNAT = -2 WHERE CODPER = '     5'");
    EXPECT_EQ(Devidas(), (QStringList{"4"})) << "an inactive question";
    c->ExecSQL("UPDATE ZV_PER SET SIGNAT = 2 WHERE CODPER = '     5'");
    c->ExecSQL("UPDATE ZV_QUE SET DATFIM = AGORA() - INTERVAL '1 day' WHERE CODQUE = '     4'");
    EXPECT_TRUE(Devidas().isEmpty()) << "an expired questionnaire";
    c->ExecSQL("UPDATE ZV_QUE SET DATFIM = '2099-12-31' WHERE CODQUE = '     4'");

    // The generic consumer (99) is not asked again by a questionnaire closed to it.
    entrevista.codcli = "    99";
    c->ExecSQL("UPDATE ZV_PER SET REPETE = 0");
    Responde("     4", 3, "    99");
    EXPECT_EQ(Devidas(), (QStringList{"5"}));
    c->ExecSQL("UPDATE ZV_QUE SET AVISTA = 'T' WHERE CODQUE = '     4'");
    EXPECT_EQ(Devidas(), (QStringList{"4", "5"}));
    entrevista.codcli = "     7";

    // Five questions in two questionnaires, one question in both: the order of NUMIQV, then
    // the priorities descending; at most MAXPER rows.
    c->ExecSQL("INSERT INTO ZV_QUE (FILQUE, CODQUE, TITQUE, DATINI, DATFIM, PRIPER, REGCLI) VALUES"
               " ('001', '     9', 'SEGUNDO', '2020-01-01', '2099-12-31', 5, 'T')");
    c->ExecSQL("INSERT INTO ZV_PER (FILPER, CODPER, TITPER, MSGPER, SIGNAT, REPETE, PRIPER) VALUES"
               " ('001', '    91', 'P91', 'P91?', 0, 0, 1), ('001', '    92', 'P92', 'P92?', 0, 0, 9),"
               " ('001', '    93', 'P93', 'P93?', 0, 0, 0)");
    c->ExecSQL("INSERT INTO ZV_IQU (FILQUE, CODQUE, FILPER, CODPER, NUMIQV) VALUES ('001', '     9', '001', '    91', 1),"
               " ('001', '     9', '001', '    92', 1), ('001', '     9', '001', '    93', 3), ('001', '     9', '001', '     5', 2)");
    EXPECT_EQ(Devidas(), (QStringList{"92", "91", "4", "5", "5", "93"}));
    EXPECT_EQ(Devidas(3), (QStringList{"92", "91", "4"}));
    EXPECT_TRUE(Devidas(0).isEmpty());
    // MAXPER never set: no limit; 0: the site asks nothing.
    c->ExecSQL("UPDATE ZV_CFG SET MAXPER = 0");
    {
        TfrmRespQuest desligado(entrevista, nullptr, quest.get());
        EXPECT_FALSE(desligado.CarregaPerguntas()) << "MAXPER 0 asks nothing";
    }
    c->ExecSQL("UPDATE ZV_CFG SET MAXPER = NULL");
    TfrmRespQuest janela(entrevista, nullptr, quest.get());
    ASSERT_TRUE(janela.CarregaPerguntas());
    QStringList paginas;
    for (const TChavePergunta& p : janela.Paginas())
        paginas << p.codper.trimmed();
    EXPECT_EQ(paginas, (QStringList{"92", "91", "4", "5", "93"})) << "the question of both questionnaires once";
    EXPECT_EQ(janela.paNrPergunta->text(), "005");
    c->ExecSQL("UPDATE ZV_CFG SET MAXPER = 3");
    TfrmRespQuest limitada(entrevista, nullptr, quest.get());
    ASSERT_TRUE(limitada.CarregaPerguntas());
    EXPECT_EQ(limitada.Paginas().size(), 3);
}

TEST_F(Questionario, ClienteDesconhecidoOuNadaAPerguntarNaoMostraJanela)
{
    bool mostrou = false;
    TfrmRespQuest::AoMostrar = [&](TfrmRespQuest& q) {
        mostrou = true;
        q.done(0);
    };
    ResponderQuestionario("1", "424242", "F", "F", "F", "F", "T", "F", "F");
    EXPECT_EQ(mensagens, (QStringList{"Cliente não encontrado"}));
    EXPECT_EQ(titulos, (QStringList{"Aviso"}));
    mensagens.clear();
    ResponderQuestionario("1", "7", "F", "F", "F", "T", "F", "F", "F"); // the sale: nothing due
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(mostrou);
}

// The pages as the operator goes through them: the controls of each option, the comment
// edits and the required-comment marker, answers kept across pages, "&Limpar", the keys,
// the refused "O&K" and the written interview.
TEST_F(Questionario, PaginasRespondidasComComentarioExigidoEGravadas)
{
    // The operator's comment shows for customer service.
    Conexao()->ExecSQL("UPDATE ZV_QUE SET REGSAC = 'T' WHERE CODQUE = '     4'");
    entrevista.flags[5] = "T";
    TfrmRespQuest janela(entrevista, nullptr, quest.get());
    ASSERT_TRUE(janela.CarregaPerguntas());
    janela.show();
    TfrmRespQuest& q = janela;
    EXPECT_EQ(q.wwdbreMSGPER->toPlainText(), "Como o cliente conheceu a loja?");
    EXPECT_TRUE(q.wwdbreOBSPER->isVisible());
    EXPECT_EQ(q.wwdbreOBSPER->toPlainText().trimmed(), "Pergunte antes de oferecer o cartão.");
    EXPECT_GT(q.paOBS->y(), q.wwdbreMSGPER->geometry().bottom());
    auto* indicacao = Controle<QRadioButton>(q, "rb_001_4_1");
    auto* propaganda = Controle<QRadioButton>(q, "rb_001_4_2");
    auto* outro = Controle<QRadioButton>(q, "rb_001_4_3");
    ASSERT_TRUE(indicacao && propaganda && outro);
    EXPECT_EQ(outro->text(), "OUTRO");
    EXPECT_GT(indicacao->y(), q.wwdbreOBSPER->geometry().bottom());
    EXPECT_EQ(propaganda->y() - indicacao->y(), 23);
    EXPECT_FALSE(Controle<QLineEdit>(q, "ed_001_4_2")) << "an option without comment has no edit";
    auto* edIndicacao = Controle<QLineEdit>(q, "ed_001_4_1");
    ASSERT_TRUE(edIndicacao);
    EXPECT_FALSE(edIndicacao->isVisible());
    // A chosen option shows its comment edit; a required comment gets its marker; choosing
    // another option hides and empties the first one's.
    indicacao->click();
    EXPECT_TRUE(edIndicacao->isVisible());
    EXPECT_FALSE(Controle<QToolButton>(q, "sb_001_4_1"));
    edIndicacao->setText("VIZINHA");
    outro->click();
    EXPECT_FALSE(edIndicacao->isVisible());
    EXPECT_TRUE(edIndicacao->text().isEmpty());
    ASSERT_TRUE(Controle<QToolButton>(q, "sb_001_4_3"));
    EXPECT_EQ(Controle<QToolButton>(q, "sb_001_4_3")->toolTip(), "Exige Comentario");
    EXPECT_FALSE(q.sbPrimeiro->isEnabled());
    EXPECT_TRUE(q.sbUltimo->isEnabled());

    // Page Down: the second page, several choices, the first page's answer kept.
    Tecla(outro, Qt::Key_PageDown);
    ASSERT_EQ(q.PaginaAtual(), 2);
    EXPECT_FALSE(q.wwdbreOBSPER->isVisible()) << "no comment for the operator";
    auto* alimentos = Controle<QCheckBox>(q, "ck_001_5_1");
    auto* limpeza = Controle<QCheckBox>(q, "ck_001_5_3");
    ASSERT_TRUE(alimentos && limpeza);
    alimentos->click();
    limpeza->click();
    EXPECT_TRUE(Controle<QLineEdit>(q, "ed_001_5_3")->isVisible());
    Controle<QLineEdit>(q, "ed_001_5_3")->setText("SO ECOLOGICOS");
    // "&Limpar" discards only this page's answers.
    q.sbLimpaResposta->click();
    EXPECT_FALSE(Controle<QCheckBox>(q, "ck_001_5_1")->isChecked());
    Controle<QCheckBox>(q, "ck_001_5_1")->click();
    Tecla(q.SpinEdit, Qt::Key_Home);
    ASSERT_EQ(q.PaginaAtual(), 1);
    ASSERT_TRUE(Controle<QRadioButton>(q, "rb_001_4_3")->isChecked()) << "restored when shown again";
    EXPECT_TRUE(Controle<QLineEdit>(q, "ed_001_4_3")->isVisible());
    Tecla(q.SpinEdit, Qt::Key_End);
    ASSERT_EQ(q.PaginaAtual(), 2);
    EXPECT_TRUE(Controle<QCheckBox>(q, "ck_001_5_1")->isChecked());
    EXPECT_FALSE(Controle<QCheckBox>(q, "ck_001_5_3")->isChecked());

    // F12 with the required comment missing: refused, back on its page, nothing written.
    Tecla(q.SpinEdit, Qt::Key_F12);
    EXPECT_EQ(mensagens, (QStringList{"Resposta 3 da Pergunta 1 exige comentário!"}));
    EXPECT_EQ(titulos, (QStringList{"Erro"}));
    EXPECT_EQ(q.PaginaAtual(), 1);
    EXPECT_TRUE(q.isVisible());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_RES").toInt(), 0);
    Controle<QLineEdit>(q, "ed_001_4_3")->setText("PASSOU NA FRENTE");
    mensagens.clear();
    Tecla(q.SpinEdit, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(q.isVisible());
    TZQuery r(Conexao());
    r.SQL().Add("SELECT CODFIL, FILCLI, CODCLI, FILQUE, CODQUE, FILPER, CODPER, NUMIQU, CODOPC, COMENT, DATHOR, SEQUEN, DATRES"
                "  FROM ZV_RES ORDER BY CODPER, CODOPC");
    r.Open();
    QStringList linhas;
    for (r.First(); !r.Eof(); r.Next()) {
        QStringList l;
        for (int i = 0; i < 10; ++i)
            l << r.Fields(i).AsString().trimmed();
        linhas << l.join('|');
        EXPECT_EQ(r.FieldByName("DATHOR").AsDateTime(), entrevista.dathor) << "one date and time per interview";
        EXPECT_EQ(r.FieldByName("DATRES").AsDateTime(), entrevista.dathor);
        EXPECT_FALSE(r.FieldByName("SEQUEN").AsString().trimmed().isEmpty());
    }
    EXPECT_EQ(linhas, (QStringList{"001|001|7|001|4|001|4|1|3|PASSOU NA FRENTE", "001|001|7|001|4|001|5|2|1|"}));
}

// Leaving: the question to write first (Cancel stays, No discards, Yes writes).
TEST_F(Questionario, SairPerguntaSeGrava)
{
    for (const int escolha : {int(idCancel), int(idNo), int(idYes)}) {
        Conexao()->ExecSQL("DELETE FROM ZV_RES");
        TfrmRespQuest janela(entrevista, nullptr, quest.get());
        ASSERT_TRUE(janela.CarregaPerguntas());
        janela.show();
        ASSERT_TRUE(Controle<QRadioButton>(janela, "rb_001_4_2"));
        Controle<QRadioButton>(janela, "rb_001_4_2")->click();
        perguntas.clear();
        resposta = escolha;
        Tecla(janela.SpinEdit, Qt::Key_Escape);
        EXPECT_EQ(perguntas, (QStringList{"Deseja gravar as alterações antes de sair da tela?"}));
        EXPECT_EQ(janela.isVisible(), escolha == idCancel) << escolha;
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_RES WHERE CODOPC = 2").toInt(), escolha == idYes ? 1 : 0) << escolha;
        resposta = idNo;
        janela.close();
    }
}

} // namespace
