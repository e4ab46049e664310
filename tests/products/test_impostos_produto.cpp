// The product's tax pages driven as the fiscal staff use them, on a screw ('  380') stored
// with its state rows (the branch states SP and PR, and RJ added by hand): state rows
// edited, refused and replicated; the federal settings and the NCM field with its CEST
// list and tax model; the ISS rows of a service; supplier rows typed and copied from the
// producer's state rows; and the NCM tax model pushed to every product of the NCM. Rows
// are checked in the database after OK. The demo running shoe ('  177') is the model of
// NCM 64041100.
#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVFAchaBase.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVTesteSeletorNCM.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUImpostosProduto.h"
#include "ZVULocalizaNCM.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"
#include "ZVUSessao.h"
#include "Zvfcdpro.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <memory>

namespace {

TEST(RegrasImpostosProduto, TitulosReplicacaoCodigosECopiaParaFornecedor)
{
    EXPECT_EQ(TitulosReducao("C", true), (QStringList{"Contribuinte", "Não Contribuinte", "Aplica Não Contribuinte"}));
    EXPECT_EQ(TitulosReducao("C", false),
              (QStringList{"% Redução Contribuinte", "% Redução Não Contribuinte", "Aplica Não Contribuinte"}));
    EXPECT_EQ(TitulosReducao("j", false), (QStringList{"% Redução Pessoa Jurídica", "% Redução Pessoa Física", "Aplica Pessoa Física"}));
    EXPECT_EQ(TitulosReducao("R", true), (QStringList{"Revendas", "Não Revendas", "Aplica Não Revendas"}));
    EXPECT_EQ(TitulosReducao("E", true), TitulosReducao("E", false));
    EXPECT_TRUE(TitulosReducao("X", true).isEmpty());
    EXPECT_TRUE(TitulosReducao("", false).isEmpty());

    for (const char* c : {"RESICM", "icmsre", "FLGRED", "MVAC12", "REDICM", "PERFCP"})
        EXPECT_TRUE(ColunaReplicavelEstadual(c)) << c;
    for (const char* c : {"ESTADO", "REDINT", "PERSRV", "VIRTUAL", "ESPECIAL", "REDALI"})
        EXPECT_FALSE(ColunaReplicavelEstadual(c)) << c;
    EXPECT_EQ(LegendaReplicarEstadual("MVA~Interno (*)", false), QStringLiteral("Replicar 'MVA Interno (*)' para todos"));
    EXPECT_EQ(LegendaReplicarEstadual("% Redução~Interno", true), QStringLiteral("Replicar '% Redução Interno' para marcados"));

    struct Servico {
        double esperado;
        bool fora;
        QVariant valor;
    };
    for (const Servico& s : {Servico{0, false, QVariant()}, Servico{0, false, QString()}, Servico{80, false, QString("80")},
                             Servico{100, false, 100.0}, Servico{0, true, 100.01}, Servico{0, true, QString("-1")},
                             Servico{12.5, false, QString("12,5")}}) {
        bool fora = !s.fora;
        EXPECT_DOUBLE_EQ(PercentualServico(s.valor, fora), s.esperado) << s.valor.toString().toStdString();
        EXPECT_EQ(fora, s.fora) << s.valor.toString().toStdString();
    }

    for (const char* ncm : {"22011000", "64", " 64 "})
        EXPECT_TRUE(TamanhoNCMValido(ncm)) << ncm;
    for (const char* ncm : {"", "2201100", "6", "2201"})
        EXPECT_FALSE(TamanhoNCMValido(ncm)) << ncm;
    EXPECT_TRUE(CestServeNCM("*", "22011000"));
    EXPECT_TRUE(CestServeNCM("2201", "22011000"));
    EXPECT_FALSE(CestServeNCM("2202", "22011000"));
    EXPECT_FALSE(CestServeNCM("2201", ""));

    const QList<QPair<QString, std::optional<QString>>> servicos{
        {"1401 - Lubrificação", QString("1401")}, {"702 - Obras", QString("702")}, {"", QString()}, {"14.01 - Lubrificação", std::nullopt}};
    for (const auto& [texto, codigo] : servicos)
        EXPECT_EQ(CodigoServicoDoTexto(texto), codigo) << texto.toStdString();

    const TCopiaEstadualFornecedor retem = CopiaEstadualFornecedor("3", "R", "T", 18.0, 12.0, 40.0);
    EXPECT_EQ(retem.icmtip.toString(), QStringLiteral("3"));
    EXPECT_EQ(retem.flgsub.toString(), QStringLiteral("T"));
    EXPECT_EQ(retem.flgredIcmPSt.toString(), QStringLiteral("T"));
    EXPECT_EQ(retem.pericmIntOrig.toDouble(), 18.0);
    EXPECT_EQ(retem.pericmIntDest.toDouble(), 18.0);
    EXPECT_EQ(retem.redicm.toDouble(), 12.0);
    EXPECT_EQ(retem.permva.toDouble(), 40.0);
    EXPECT_EQ(CopiaEstadualFornecedor("0", "D", "F", 7.0, 0, 0).flgsub.toString(), QStringLiteral("F"));
    EXPECT_EQ(PercentualDeTexto("18%").toDouble(), 18.0);
    EXPECT_EQ(PercentualDeTexto("4,5").toDouble(), 4.5);
    EXPECT_TRUE(PercentualDeTexto("Isento").isNull());

    // The NCM search: one or two digits search the chapters, anything else (or nothing) the
    // complete list.
    const auto genero = TModoPesquisaNCM::Genero, completo = TModoPesquisaNCM::Completo;
    for (const auto& [digitado, modo] : {std::pair{"22011000", completo}, std::pair{"22", genero}, std::pair{"2", genero},
                                         std::pair{"", completo}, std::pair{"220110", completo}})
        EXPECT_EQ(ModoPesquisaNCM(digitado), modo) << digitado;
}

class ImpostosProduto : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas.push_back(m);
            if (m.tipo >= 3)
                return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        Valor("DELETE FROM ZV_IED");
        Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0', MASK_LOCALI = NULL");
        Produto("  380", "22011000");
        Valor("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB, FLGRED, REDALI, MVAVEN, PERFCP) "
              "VALUES ('001', '  380', 'RJ', '0', 1, '0', 'R', 'C', 1, 20, 2)");
        dm = std::make_unique<TdmProduto>(nullptr, Conexao());
    }
    void TearDown() override
    {
        DefineRoteiroPesquisas(nullptr);
        if (janela) {
            respostas = {idNo};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }
    // A stored material product that passes every check (its PIS rate by value goes with
    // situation 99), with state rows for the branch states (rate 18 %, reduction rule 1,
    // MVA 30).
    void Produto(const QString& codmat, const QString& ncm)
    {
        Valor(QStringLiteral(
                  "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODGRA, "
                  "SITIPI, SITPIS, SITCOF, CODENQ, ARRTRU, CODRGC, CODCTR, DEPART, CLASS1, CLASS2, CLASS3, CLASS4, ETIQUE, CLSXYZ, "
                  "CLSABC, BRINDE, CODSAZ, MONTAR, CODFPS, CODNCM, CODIMG, ESTCHE, RESIPI, RESIRR, ORIPRO, BALSIM, USALOT, CONTRA, "
                  "DECIMA, VLRPIS, DATCAD, ATU_EM) VALUES ('001', '%1', 'PARAFUSO', 'PARAFUSO', 'SEXTAVADO', 'PR%2', '0', 1, 'UN', "
                  "'UN', 1, 0, '3', '99', '99', '999', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 'F', '00', '%3', 0, 0, 0, 0, '0', "
                  "'F', 'F', 'F', 'F', 0.5, TIMESTAMP '2020-01-01 10:00:00', TIMESTAMP '2020-01-01 10:00:00')")
                  .arg(codmat, codmat.trimmed(), ncm));
        Valor(QStringLiteral("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, "
                             "VALCON, ORDDIV, ORDSUB) VALUES ('001', '%1', 0, 0, 'PR%2-U', '001', 1, 'T', 'UN', 'UN', 1, 1, 1)")
                  .arg(codmat, codmat.trimmed()));
        Valor(QStringLiteral("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB, FLGRED, REDALI, MVAVEN, "
                             "PERFCP) SELECT DISTINCT '001', '%1', UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R', 'C', 1, 30, 2 "
                             "FROM TD_FIL WHERE UFLOJA IS NOT NULL")
                  .arg(codmat));
    }
    void Abre(const char* codigo = "380")
    {
        if (!janela) {
            janela = new TfrmProduto(nullptr, dm.get());
            janela->show();
        }
        ZVControles::DigitaEConfirma(janela->EditCodigo, QString::fromLatin1(codigo));
        ASSERT_TRUE(janela->Editando()) << Mensagens().join('|').toStdString();
        janela->pcProduto->setCurrentWidget(janela->tsImpostos);
        caixas.clear();
    }
    QStringList Mensagens() const
    {
        QStringList m;
        for (const TMensagemMostrada& c : caixas)
            m << c.mensagem;
        return m;
    }
    // Types into a cell of the grid's current row, as its editor does; false when refused.
    bool Digita(TZGrade* g, const char* campo, const QVariant& valor)
    {
        TZQuery& q = *g->DataSet();
        g->setFocus();
        return g->Modelo()->DefineValorCelula(q.RecNo() - 1, q.IndiceCampo(QString::fromLatin1(campo)), valor);
    }
    // A combo chosen and left, as a person does.
    void Escolhe(QComboBox* c, const QString& texto)
    {
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Typed (when the text differs) and left for the next control, as a person does.
    static void Sai(QWidget* w, Qt::FocusReason motivo = Qt::TabFocusReason)
    {
        QFocusEvent saida(QEvent::FocusOut, motivo);
        QApplication::sendEvent(w, &saida);
    }
    static void Sai(QLineEdit* e, const QString& texto)
    {
        if (e->text() != texto) {
            e->setText(texto);
            e->setModified(true);
        }
        Sai(e);
    }
    void F12()
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(janela, &tecla);
    }
    QString Campo(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
    QString Banco(const QString& sql) { return Valor(sql).toString(); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The state rows of a product as "UF:RESICM:SUBTRI:CALSUB:FLGRED:REDALI:MVAVEN:PERFCP", by state.
    QString Estaduais(const char* codmat)
    {
        return Banco(QStringLiteral("SELECT STRING_AGG(ESTADO || ':' || RESICM || ':' || SUBTRI || ':' || CALSUB || ':' || "
                                    "COALESCE(FLGRED, '-') || ':' || COALESCE(TO_CHAR(REDALI, 'FM999'), '-') || ':' || "
                                    "COALESCE(TO_CHAR(MVAVEN, 'FM990.00'), '-') || ':' || COALESCE(TO_CHAR(PERFCP, 'FM990.00'), '-'), "
                                    "' ' ORDER BY ESTADO) FROM ZV_IUF WHERE FILMAT = '001' AND CODMAT = '%1'")
                         .arg(QString::fromLatin1(codmat)));
    }

    std::unique_ptr<TdmProduto> dm;
    QPointer<TfrmProduto> janela;
    std::vector<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// Branch rows stay and keep their state; a hand row takes neither a branch state nor a
// refusal; the closed lists write the rate and the rule beside their codes; the service
// percentage opens with an assembly pattern and stays within 0 to 100; a value goes to the
// marked rows or to all; OK writes it all.
TEST_F(ImpostosProduto, EstaduaisEditadosReplicadosEGravados)
{
    Abre();
    janela->pcImpostos->setCurrentWidget(janela->tsEstaduais);
    TZQuery* iuf = dm->qrIUF;
    ASSERT_EQ(iuf->RecordCount(), 3);
    ASSERT_TRUE(iuf->Locate("ESTADO", "SP"));
    EXPECT_TRUE(iuf->FieldByName("ESTADO").ReadOnly);
    EXPECT_TRUE(iuf->FieldByName("REDINT").ReadOnly);
    janela->bt_ExcluiIUF->click();
    EXPECT_EQ(Mensagens(), QStringList{MensagemExclusaoEstadual});
    EXPECT_EQ(iuf->RecordCount(), 3);
    ASSERT_TRUE(iuf->Locate("ESTADO", "RJ"));
    EXPECT_FALSE(iuf->FieldByName("ESTADO").ReadOnly);
    janela->bt_ExcluiIUF->click();
    EXPECT_EQ(iuf->RecordCount(), 2);
    caixas.clear();

    janela->bt_IncluiIUF->click();
    EXPECT_EQ(Campo(iuf, "CALSUB") + "|" + Campo(iuf, "FLGRED") + "|" + Campo(iuf, "REGESP"), QStringLiteral("R||0"));
    Digita(janela->grIUF, "ESTADO", "SP");
    EXPECT_TRUE(Campo(iuf, "ESTADO").isEmpty());
    Digita(janela->grIUF, "ESTADO", "MG");
    EXPECT_EQ(Campo(iuf, "ESTADO"), QStringLiteral("MG"));
    Digita(janela->grIUF, "RESICM", "2");
    EXPECT_EQ(Campo(iuf, "ICM_RESICM"), QStringLiteral("12%"));
    Digita(janela->grIUF, "CALSUB", "D");
    EXPECT_TRUE(caixas.empty());
    Digita(janela->grIUF, "CALSUB", "R");
    EXPECT_EQ(Mensagens(), QStringList{MensagemRetemSubstituto});
    EXPECT_EQ(Campo(iuf, "CALSUB"), QStringLiteral("R"));
    Digita(janela->grIUF, "FLGRED", "J");
    EXPECT_EQ(janela->TitulosReducaoAtuais(), TitulosReducao("J", false));
    Digita(janela->grIUF, "ICMSRE", "2");
    EXPECT_EQ(Campo(iuf, "REDALI") + "|" + Campo(iuf, "ICMSRE"), QStringLiteral("2|12"));
    Digita(janela->grIUF, "MVAVEN", "35");
    iuf->Post();
    ASSERT_TRUE(iuf->Locate("ESTADO", "PR"));
    EXPECT_EQ(janela->TitulosReducaoAtuais(), TitulosReducao("C", true));

    // The service percentage: locked for a product without assembly pattern.
    caixas.clear();
    EXPECT_TRUE(iuf->FieldByName("PERSRV").ReadOnly);
    Escolhe(janela->cb_CODMON, janela->cb_CODMON->itemText(1));
    EXPECT_FALSE(iuf->FieldByName("PERSRV").ReadOnly);
    Digita(janela->grIUF, "PERSRV", "150");
    EXPECT_EQ(iuf->FieldByName("PERSRV").AsFloat(), 0.0);
    EXPECT_EQ(Mensagens(), QStringList{MensagemPercentualServico});
    iuf->Post();

    // Replication: MG's margin to the marked SP row only, then MG's rule to every row; the
    // state column offers nothing.
    ASSERT_TRUE(iuf->Locate("ESTADO", "SP"));
    Digita(janela->grIUF, "VIRTUAL", "T");
    ASSERT_TRUE(iuf->Locate("ESTADO", "MG"));
    janela->grIUF->VaiParaCampo("ESTADO");
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    janela->grIUF->VaiParaCampo("MVAVEN");
    ASSERT_TRUE(janela->bt_Replicar->isEnabled());
    EXPECT_EQ(janela->mi_ReplicarParaTodos->text(), QStringLiteral("Replicar 'MVA Interno (*)' para todos"));
    janela->bt_Replicar->click();
    janela->grIUF->VaiParaCampo("ICMSRE");
    janela->mi_ReplicarParaTodos->trigger();

    caixas.clear();
    F12();
    ASSERT_FALSE(janela->Editando()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(Estaduais("  380"), QStringLiteral("MG:2:0:R:J:2:35.00:- PR:1:0:R:C:2:30.00:2.00 SP:1:0:R:C:2:35.00:2.00"));
}

// CST pairs stay equal, negative rates are told and kept, the NCM is checked on every exit
// (refused, inactive, without model, a chapter, the model offered and loaded), the CEST
// list follows the NCM, the search fills it, and the service code goes with a material type.
TEST_F(ImpostosProduto, FederaisNCMCestEServico)
{
    Valor("INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI) VALUES ('22029000', 'Outras bebidas', 'F')");
    Valor("INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ICMTIP, ORIPRO, PERIPI, PERMVA, FLGSUB) "
          "VALUES ('002', '001', '  177', '001', '     8', 'SP', '3', '0', 7, 35, 'T')");
    Valor("UPDATE ZV_IMU SET RESISS = 2, SITTRI = 'R' WHERE CODMAT = '  177' AND CODCID = '     1'");
    Abre();
    TZQuery* pro = dm->Produto;
    Escolhe(janela->cb_SITPIS, "02 - Operação isenta");
    EXPECT_EQ(Campo(pro, "SITCOF"), QStringLiteral("02"));
    Escolhe(janela->DBSITCOFCOM, "02 - Sitcof 2");
    EXPECT_EQ(Campo(pro, "SITPISCOM"), QStringLiteral("02"));
    Sai(janela->DB_VLRPIS, "-1");
    EXPECT_EQ(Mensagens(), QStringList{"A alíquota de PIS por valor não pode ser negativa."});
    EXPECT_EQ(pro->FieldByName("VLRPIS").AsFloat(), -1.0);
    // Told again each time the field is left, not when a message box takes the focus.
    caixas.clear();
    Sai(janela->DB_VLRPIS, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(caixas.empty());
    Sai(janela->DB_VLRPIS);
    EXPECT_EQ(Mensagens(), QStringList{"A alíquota de PIS por valor não pode ser negativa."});
    Sai(janela->DB_VLRPIS, "0");
    // The MP do Bem note keeps to its 254 characters, however much is pasted.
    janela->reOBSMPB->setEnabled(true);
    janela->reOBSMPB->setPlainText(QString(300, QLatin1Char('x')));
    Sai(janela->reOBSMPB);
    EXPECT_EQ(Campo(pro, "OBSMPB"), QString(254, QLatin1Char('x')));

    // The CEST of the loaded NCM.
    EXPECT_TRUE(janela->DBCODCES->isEnabled());
    EXPECT_EQ(janela->DBCODCES->count(), 1);
    EXPECT_EQ(janela->DBCODCES->itemText(0), QStringLiteral("03.001.00 - Água mineral, gasosa ou não"));

    struct Saida {
        const char* digitado;
        QStringList caixas;
        const char* ncm;
    };
    const QString semModelo = MensagemSemModeloNCM;
    for (const Saida& s : {Saida{"2201100", {MensagemCodigoInvalido}, ""}, Saida{"22019999", {MensagemCodigoInvalido}, ""},
                           Saida{"22029000", {MensagemCodigoDesativado}, ""}, Saida{"64", {semModelo}, "64"},
                           Saida{"22011000", {semModelo}, "22011000"}, Saida{"22011000", {semModelo}, "22011000"},
                           Saida{"", {}, ""}}) {
        caixas.clear();
        Sai(janela->cd_CodNCM, QString::fromLatin1(s.digitado));
        EXPECT_EQ(Mensagens(), s.caixas) << s.digitado;
        EXPECT_EQ(Campo(pro, "CODNCM"), QString::fromLatin1(s.ncm)) << s.digitado;
    }
    EXPECT_FALSE(janela->DBCODCES->isEnabled());
    EXPECT_TRUE(pro->FieldByName("CODCES").IsNull());

    // The search fills the NCM with the choice of the NCM picker: a chapter in genre mode from
    // a two-digit NCM, a full code of a heading in complete mode from an empty one.
    Sai(janela->cd_CodNCM, "22");
    ZVSeletorNCM::Responde([](TfrmNCM& f) {
        EXPECT_EQ(f.Modo(), TModoPesquisaNCM::Genero);
        ZVSeletorNCM::EscolheGenero(f, "64");
    });
    janela->cd_CodNCMBotao->click();
    EXPECT_EQ(Campo(pro, "CODNCM"), QStringLiteral("64"));
    Sai(janela->cd_CodNCM, "");
    ZVSeletorNCM::Responde([](TfrmNCM& f) {
        EXPECT_EQ(f.Modo(), TModoPesquisaNCM::Completo);
        ZVSeletorNCM::EscolheCodigo(f, "2201", "22011000");
    });
    janela->cd_CodNCMBotao->click();
    EXPECT_EQ(Campo(pro, "CODNCM"), QStringLiteral("22011000"));

    // The model's NCM: asked each time; No keeps the rows, Yes brings the model's rows.
    caixas.clear();
    respostas = {idNo};
    Sai(janela->cd_CodNCM, "64041100");
    EXPECT_EQ(Mensagens(), QStringList{PerguntaCarregaModeloNCM});
    EXPECT_EQ(dm->qrIUF->RecordCount(), 3);
    caixas.clear();
    respostas = {idYes};
    Sai(janela->cd_CodNCM, "64041100");
    EXPECT_EQ(Mensagens(), QStringList{PerguntaCarregaModeloNCM});
    QStringList estados;
    for (dm->qrIUF->First(); !dm->qrIUF->Eof(); dm->qrIUF->Next())
        estados << Campo(dm->qrIUF, "ESTADO") + ":" + Campo(dm->qrIUF, "CALSUB") + ":" + Campo(dm->qrIUF, "FLGRED") + ":"
                + dm->qrIUF->FieldByName("MVAVEN").DisplayText() + ":" + Campo(dm->qrIUF, "FILMAT") + Campo(dm->qrIUF, "CODMAT");
    estados.sort();
    EXPECT_EQ(estados, (QStringList{"PR:D:C:40,00:001  380", "SP:D:C:40,00:001  380"}));
    for (dm->qrIUF->First(); !dm->qrIUF->Eof(); dm->qrIUF->Next())
        EXPECT_EQ(Campo(dm->qrIUF, "ESPECIAL"), QStringLiteral("F")) << Campo(dm->qrIUF, "ESTADO").toStdString();
    ASSERT_EQ(dm->qrIFO->RecordCount(), 1);
    EXPECT_EQ(Campo(dm->qrIFO, "CODMAT") + ":" + Campo(dm->qrIFO, "NOMCLI") + ":" + Campo(dm->qrIFO, "UF_ORI") + ":"
                  + Campo(dm->qrIFO, "FLGSUB"),
              QStringLiteral("  380:D'AVILA:SP:T"));
    ASSERT_TRUE(dm->qrIMU->Locate("CODCID", "     1"));
    EXPECT_EQ(Campo(dm->qrIMU, "SITTRI") + ":" + Campo(dm->qrIMU, "RESISS"), QStringLiteral("R:2"));
    EXPECT_DOUBLE_EQ(pro->FieldByName("VENPIS").AsFloat(), 1.65);
    // The model's null rate by value leaves the product's.
    EXPECT_EQ(pro->FieldByName("VLRPIS").AsFloat(), 0.0);

    // Service code: cut from the shown text, gone with a material type (and the ISS rows
    // back to their defaults).
    Escolhe(janela->cbTipo, "Serviço");
    janela->cbCODSRV->setEditText(QStringLiteral("1401 - Lubrificação, limpeza e revisão de máquinas"));
    Sai(janela->cbCODSRV);
    EXPECT_EQ(Campo(pro, "CODSRV"), QStringLiteral("1401"));
    Escolhe(janela->cbTipo, "Material");
    EXPECT_TRUE(pro->FieldByName("CODSRV").IsNull());
    EXPECT_TRUE(janela->cbCODSRV->currentText().isEmpty());
    ASSERT_TRUE(dm->qrIMU->Locate("CODCID", "     1"));
    EXPECT_EQ(Campo(dm->qrIMU, "SITTRI") + ":" + Campo(dm->qrIMU, "RESISS"), QStringLiteral("N:"));
}

// The ISS rows of a service are typed and reset when it becomes a material; supplier rows
// take the typed supplier's names and main state (and the NCM model's values for that
// supplier and state), the search opens only for a blank key, and the producer's states
// are copied from the state rows twice without doubling; OK writes them numbered.
TEST_F(ImpostosProduto, MunicipaisEFornecedoresAteOBanco)
{
    Valor("UPDATE ZV_PRO SET CODNCM = '64041100', FILMAR = '001', CODMAR = '     8' WHERE CODMAT = '  380'");
    Valor("DELETE FROM ZV_IUF WHERE CODMAT = '  380' AND ESTADO = 'RJ'");
    Valor("UPDATE ZV_CLI SET FILEND = '001', NUMEND = 1 WHERE FILCLI = '001' AND CODCLI = '     8'");
    Valor("UPDATE ZV_END SET SIGEST = 'PR' WHERE FILCLI = '001' AND CODCLI = '     8' AND NUMEND = 2");
    Valor("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, SIGEST) VALUES ('001', '     8', '001', 3, 'RJ')");
    Valor("INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ICMTIP, ORIPRO, PERIPI, PERMVA) "
          "VALUES ('002', '001', '  177', '002', '    12', 'PR', '2', '1', 7, 35)");
    Valor("UPDATE ZV_CLI SET FILEND = '002', NUMEND = 1 WHERE FILCLI = '002' AND CODCLI = '    12'");
    Valor("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, SIGEST) VALUES ('002', '    12', '002', 1, 'PR') ON CONFLICT DO NOTHING");
    Valor("UPDATE ZV_END SET SIGEST = 'PR' WHERE FILCLI = '002' AND CODCLI = '    12' AND CODFIL = '002' AND NUMEND = 1");
    Abre();
    janela->pcImpostos->setCurrentWidget(janela->tsMunicipais);
    TZQuery* imu = dm->qrIMU;
    ASSERT_GE(imu->RecordCount(), 2);
    ASSERT_TRUE(imu->Locate("CODCID", "     1"));
    EXPECT_EQ(Campo(imu, "SITTRI"), QStringLiteral("N"));
    EXPECT_TRUE(imu->FieldByName("RESISS").ReadOnly);
    Escolhe(janela->cbTipo, "Serviço");
    EXPECT_FALSE(imu->FieldByName("RESISS").ReadOnly);
    EXPECT_TRUE(imu->FieldByName("CIDADE").ReadOnly);
    EXPECT_FALSE(Campo(imu, "CIDADE").isEmpty());
    ASSERT_TRUE(Digita(janela->grIMU, "RESISS", "2"));
    ASSERT_TRUE(Digita(janela->grIMU, "SITTRI", "R"));
    imu->Post();
    Escolhe(janela->cbTipo, "Material");
    ASSERT_TRUE(imu->Locate("CODCID", "     1"));
    EXPECT_EQ(Campo(imu, "SITTRI") + ":" + Campo(imu, "RESISS"), QStringLiteral("N:"));
    EXPECT_TRUE(imu->FieldByName("SITTRI").ReadOnly);

    // A typed supplier: names and the state of its main address; the model's row for that
    // supplier and state gives the fiscal values.
    janela->pcImpostos->setCurrentWidget(janela->tsImpFornecedores);
    TZQuery* ifo = dm->qrIFO;
    int buscas = 0;
    DefineRoteiroPesquisas([&buscas](TfrmAchaBase&) { ++buscas; });
    janela->bt_IncluirImpostosFornecedores->click();
    Digita(janela->grIFO, "FILFOR", "002");
    Digita(janela->grIFO, "CODFOR", "12");
    EXPECT_EQ(buscas, 0);
    EXPECT_EQ(Campo(ifo, "CODFOR") + ":" + Campo(ifo, "NOMCLI") + ":" + Campo(ifo, "UF_ORI") + ":" + Campo(ifo, "ICMTIP") + ":"
                  + Campo(ifo, "ORIPRO") + ":" + ifo->FieldByName("PERIPI").DisplayText(),
              QStringLiteral("    12:JOAO PEDRO:PR:2:1:7,00"));
    ifo->Post();
    // A blank key opens the search; cancelled, the row stays as it was.
    janela->bt_IncluirImpostosFornecedores->click();
    janela->BuscaFornecedorImposto(QString(), QString());
    EXPECT_EQ(buscas, 1);
    EXPECT_TRUE(Campo(ifo, "CODFOR").isEmpty());
    // Posted without a supplier, the row goes without a word.
    try {
        ifo->Post();
    } catch (const Exception&) {
    }
    EXPECT_EQ(ifo->RecordCount(), 1);

    // The producer D'AVILA has addresses in SP (main), PR and RJ; the state rows are SP and
    // PR: RJ takes the rows of the branch's state (SP).
    ASSERT_TRUE(dm->qrIUF->Locate("ESTADO", "PR"));
    dm->qrIUF->Edit();
    dm->qrIUF->FieldByName("SUBTRI").SetAsString("3");
    dm->qrIUF->FieldByName("MVAVEN").SetValue(45);
    dm->qrIUF->Post();
    caixas.clear();
    for (int vez = 0; vez < 2; ++vez)
        janela->miCopiaImpostosEstaduais->trigger();
    EXPECT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    QStringList linhas;
    for (ifo->First(); !ifo->Eof(); ifo->Next())
        linhas << Campo(ifo, "CODFOR").trimmed() + ":" + Campo(ifo, "UF_ORI") + ":" + Campo(ifo, "ICMTIP") + ":"
                + ifo->FieldByName("PERICM_INT_ORIG").DisplayText() + ":" + ifo->FieldByName("REDICM").DisplayText() + ":"
                + ifo->FieldByName("PERMVA").DisplayText() + ":" + Campo(ifo, "FLGSUB");
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{"12:PR:2:0,00:0,00:35,00:F", "8:PR:3:18,00:18,00:45,00:T", "8:RJ:0:18,00:18,00:30,00:T",
                                   "8:SP:0:18,00:18,00:30,00:T"}));

    caixas.clear();
    F12();
    ASSERT_FALSE(janela->Editando()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(Banco("SELECT STRING_AGG(TRIM(CODFOR) || ':' || UF_ORI || ':' || ICMTIP || ':' || TO_CHAR(PERMVA, 'FM990.00'), ' ' "
                    "ORDER BY CAST(TRIM(CODFOR) AS INTEGER), UF_ORI) FROM ZV_IFO "
                    "WHERE CODMAT = '  380' AND SEQUEN IS NOT NULL AND CODFIL = '001'"),
              QStringLiteral("8:PR:3:45.00 8:RJ:0:30.00 8:SP:0:30.00 12:PR:2:35.00"));
}

// Saving the model with both boxes ticked (permission 379 asked for) rewrites every other
// product of the NCM, the demo shoe included; a failure on one product leaves them all as
// they were.
TEST_F(ImpostosProduto, ModeloAplicadoATodosOsProdutosDoNCM)
{
    Produto("  381", "64041100");
    Produto("  382", "64041100");
    Valor("UPDATE ZV_PRO SET CODNCM = '64041100', VENPIS = 9, SITPISCOM = '02' WHERE CODMAT = '  380'");
    Valor("UPDATE ZV_PRO SET VENPIS = 1.65, SITPISCOM = '01', SITCOFCOM = '01', VLRPIS = NULL WHERE CODMAT = '  382'");
    Valor("UPDATE ZV_IUF SET MVAVEN = 55, SUBTRI = '3' WHERE CODMAT = '  382'");
    Valor("UPDATE ZV_NCM SET FILMAT = '001', CODMAT = '  382' WHERE CODNCM = '64041100'");
    Valor("INSERT INTO ZV_IMU (FILMAT, CODMAT, CODCID, SITTRI, RESISS) VALUES ('001', '  382', '     1', 'R', 2)");
    Valor("INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ICMTIP, ORIPRO, PERIPI, PERMVA) "
          "VALUES ('001', '001', '  380', '002', '    12', 'RJ', '0', '0', 1, 0), ('002', '001', '  382', '001', '     8', 'SP', '3', '0', 7, 35)");
    Abre("382");
    EXPECT_TRUE(janela->ck_ModeloParaNCM->isChecked());
    EXPECT_TRUE(janela->ck_AplicarParaNCM->isEnabled());
    DefinePermissoesSessao(QString(379 - 1, QLatin1Char('S')) + QStringLiteral("N") + QString(1000 - 379, QLatin1Char('S')));
    janela->ck_ModeloParaNCM->click();
    EXPECT_FALSE(janela->ck_AplicarParaNCM->isEnabled());
    janela->ck_ModeloParaNCM->click();
    EXPECT_FALSE(janela->ck_ModeloParaNCM->isChecked());
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, QStringLiteral("Usuário sem permissão \"379 - Definir modelo de impostos por NCM\""));
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Aviso Permissão"));
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    janela->ck_ModeloParaNCM->click();
    janela->ck_AplicarParaNCM->click();
    ASSERT_TRUE(janela->ck_AplicarParaNCM->isChecked());

    caixas.clear();
    F12();
    ASSERT_FALSE(janela->Editando()) << Mensagens().join('|').toStdString();
    EXPECT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(Estaduais("  382"), QStringLiteral("PR:1:3:R:C:1:55.00:2.00 SP:1:3:R:C:1:55.00:2.00"));
    const int cidades = Valor("SELECT COUNT(*) FROM ZV_IMU WHERE CODMAT = '  382'").toInt();
    ASSERT_GE(cidades, 2);
    for (const char* outro : {"  177", "  380", "  381"}) {
        // The copies carry no PERFCP.
        EXPECT_EQ(Estaduais(outro), QStringLiteral("PR:1:3:R:C:1:55.00:- SP:1:3:R:C:1:55.00:-")) << outro;
        EXPECT_EQ(Banco(QStringLiteral("SELECT STRING_AGG(CODFIL || TRIM(CODFOR) || UF_ORI || ICMTIP, ' ') FROM ZV_IFO "
                                       "WHERE CODMAT = '%1' AND SEQUEN IS NOT NULL").arg(outro)),
                  QStringLiteral("0028SP3"))
            << outro;
        EXPECT_EQ(Banco(QStringLiteral("SELECT STRING_AGG(TRIM(CODCID) || SITTRI || COALESCE(TO_CHAR(RESISS, 'FM9'), '-'), ' ' "
                                       "ORDER BY CODCID) FROM ZV_IMU WHERE CODMAT = '%1'").arg(outro)),
                  Banco("SELECT STRING_AGG(TRIM(CODCID) || SITTRI || COALESCE(TO_CHAR(RESISS, 'FM9'), '-'), ' ' ORDER BY CODCID) "
                        "FROM ZV_IMU WHERE CODMAT = '  382'"))
            << outro;
    }
    // The model's null rate by value leaves theirs.
    for (const char* outro : {"  380", "  381"})
        EXPECT_EQ(Banco(QStringLiteral("SELECT TO_CHAR(VENPIS, 'FM990.00') || ':' || SITPISCOM || ':' || TO_CHAR(VLRPIS, 'FM990.00') "
                                       "FROM ZV_PRO WHERE CODMAT = '%1'").arg(outro)),
                  QStringLiteral("1.65:01:0.50"))
            << outro;
    EXPECT_EQ(Banco("SELECT FILMAT || CODMAT FROM ZV_NCM WHERE CODNCM = '64041100'"), QStringLiteral("001  382"));

    // A product the copy cannot write: nothing of the copy stays, and the error is told.
    Valor("UPDATE ZV_PRO SET VENPIS = 3 WHERE CODMAT = '  380'");
    Valor("UPDATE ZV_IUF SET MVAVEN = 1 WHERE CODMAT = '  380'");
    Valor("ALTER TABLE ZV_IMU ADD CONSTRAINT CK_TESTE_COPIA CHECK (CODMAT <> '  381') NOT VALID");
    caixas.clear();
    janela->AplicaModeloNCM(1, QStringLiteral("64041100"));
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_TRUE(caixas[0].mensagem.startsWith(MensagemErroImpostos)) << caixas[0].mensagem.toStdString();
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(Banco("SELECT TO_CHAR(VENPIS, 'FM990.00') FROM ZV_PRO WHERE CODMAT = '  380'"), QStringLiteral("3.00"));
    EXPECT_EQ(Banco("SELECT STRING_AGG(DISTINCT TO_CHAR(MVAVEN, 'FM990.00'), ',') FROM ZV_IUF WHERE CODMAT = '  380'"),
              QStringLiteral("1.00"));

    // A model without IPI rate leaves the others without one (not code 0).
    Valor("ALTER TABLE ZV_IMU DROP CONSTRAINT CK_TESTE_COPIA");
    Valor("UPDATE ZV_PRO SET RESIPI = NULL WHERE CODMAT = '  382'");
    caixas.clear();
    janela->AplicaModeloNCM(1, QStringLiteral("64041100"));
    EXPECT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PRO WHERE CODNCM = '64041100' AND RESIPI IS NOT NULL").toInt(), 0);
}

// The branch rows a product lacks are made at load with a service percentage of 0, even
// when the page keeps the percentage locked from the product shown before.
TEST_F(ImpostosProduto, LinhasDeFilialCriadasNaCarga)
{
    Produto("  381", "22011000");
    Valor("DELETE FROM ZV_IUF WHERE CODMAT = '  381'");
    Abre("380");
    ASSERT_TRUE(dm->qrIUF->FieldByName("PERSRV").ReadOnly);
    respostas = {idYes};
    janela->btDesfaz->click();
    ASSERT_FALSE(janela->Editando());
    Abre("381");
    TZQuery* iuf = dm->qrIUF;
    QStringList linhas;
    for (iuf->First(); !iuf->Eof(); iuf->Next())
        linhas << Campo(iuf, "ESTADO") + ":" + Campo(iuf, "CALSUB") + ":" + Campo(iuf, "FLGRED") + ":"
                + (iuf->FieldByName("PERSRV").IsNull() ? QStringLiteral("-") : iuf->FieldByName("PERSRV").DisplayText()) + ":"
                + Campo(iuf, "ESPECIAL");
    EXPECT_EQ(linhas, (QStringList{"PR:D:C:0:F", "SP:D:C:0:F"}));
}

} // namespace
