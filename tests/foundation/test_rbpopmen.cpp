// The custom-report popup menu: template folders, generated items, the remembered choice.
#include "RBPOPMEN.h"
#include "ZVTestDb.h"
#include "ZVTesteFundacao.h"
#include "test_relatorio_apoio.h"

#include <QCoreApplication>
#include <QSettings>
#include <QToolButton>

class MenuRelatorios : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        base = pastas.raiz->filePath("rb");
        Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(base));
        ini = pastas.raiz->filePath("TARVIX.INI");
        TRBPopupMenu::DefineArquivoIni(ini);
        cfg = new TZQuery(Conexao());
        cfg->SQL().Add("SELECT RBPATH FROM ZV_CFG");
        QDir().mkpath(base + "/LIVROCAIXA/SIMPLES");
        for (const char* a : {"Relatorio.R80", "a.rtm", "leia.txt"}) TPastasTeste::Escreve(base + "/LIVROCAIXA/SIMPLES/" + a, "{}");
    }
    void TearDown() override
    {
        TRBPopupMenu::DefineArquivoIni({});
        delete cfg;
    }
    // A form's menu: the static items "Padrão" and "Texto" (a submenu) and two folders.
    std::unique_ptr<TRBPopupMenu> NovoMenu(QToolButton* botao = nullptr)
    {
        auto m = std::make_unique<TRBPopupMenu>();
        m->setObjectName("pmFatura");
        QAction* padrao = m->addAction("Padrão");
        padrao->setObjectName("Padrao");
        padrao->setCheckable(true);
        QAction* texto = m->addAction("Texto");
        texto->setObjectName("Texto");
        texto->setCheckable(true);
        texto->setMenu(new QMenu(m.get()));
        m->RBList = {"Texto=FATURA\\TEXTO", "<< RAIZ >>=\\LIVROCAIXA\\SIMPLES"};
        m->DataSource = cfg;
        m->DataField = "RBPATH";
        m->OnRBEventItem = [this](QAction* a) { escolhidos << a->text(); };
        if (botao) m->SetRBToolButton(botao);
        return m;
    }
    static QStringList Itens(QMenu* m)
    {
        QStringList r;
        for (QAction* a : m->actions())
            r << (a->isSeparator() ? "-" : a->text()) + (a->property("Tag").toInt() == TRBPopupMenu::kTagGerado ? "*" : "");
        return r;
    }
    TPastasTeste pastas;
    QString base, ini;
    TZQuery* cfg = nullptr;
    QStringList escolhidos;
};

TEST_F(MenuRelatorios, ListaOsModelosDasPastas)
{
    auto m = NovoMenu();
    m->AtualizaItens();
    EXPECT_TRUE(cfg->Active());
    EXPECT_EQ(m->RBList.first(), "<< RAIZ >>=\\LIVROCAIXA\\SIMPLES");  // sorted
    EXPECT_TRUE(QDir(base + "/FATURA/TEXTO").exists());                 // a missing folder is created
    EXPECT_EQ(Itens(m.get()), (QStringList{"Padrão", "Texto", "-*", "A*", "RELATORIO*"}));
    EXPECT_TRUE(m->actions()[1]->menu()->actions().isEmpty());
    auto* rel = qobject_cast<TRBMenuItem*>(m->actions()[4]);
    ASSERT_TRUE(rel);
    EXPECT_EQ(rel->Extensao, ".R80");
    EXPECT_EQ(rel->objectName(), "RBMenuItem3");
    m->AtualizaItens();  // rebuilt, not added again
    EXPECT_EQ(Itens(m.get()), (QStringList{"Padrão", "Texto", "-*", "A*", "RELATORIO*"}));

    // A template in the submenu's folder.
    TPastasTeste::Escreve(base + "/FATURA/TEXTO/Duplicata.r40", "{}");
    m->AtualizaItens();
    EXPECT_EQ(Itens(m->actions()[1]->menu()), (QStringList{"-*", "DUPLICATA*"}));

    // The form deletes the dataset the menu opened before the menu: the menu lets it be.
    delete cfg;
    cfg = nullptr;
    EXPECT_FALSE(m->DataSource);
    m.reset();
}

TEST_F(MenuRelatorios, CliqueGuardaAEscolhaEAPoeNoTopo)
{
    auto m = NovoMenu();
    m->AtualizaItens();
    auto* rel = qobject_cast<TRBMenuItem*>(m->actions()[4]);
    rel->trigger();
    EXPECT_EQ(escolhidos, QStringList{"RELATORIO"});
    EXPECT_EQ(m->ArquivoEscolhido(), "RELATORIO.R80");
    EXPECT_EQ(m->CaminhoEscolhido(), base + "/LIVROCAIXA/SIMPLES/Relatorio.R80");
    EXPECT_TRUE(QFile::exists(m->CaminhoEscolhido()));  // the template the feature opens
    QSettings s(ini, QSettings::IniFormat);
    EXPECT_EQ(s.value("RBPopupMenu/pmFatura").toString(), "RELATORIO.R80");  // blank RBIniVar: the component name
    EXPECT_FALSE(s.contains("RBPopupMenu/pmFatura_MenuItem"));
    m->AtualizaItens();
    EXPECT_EQ(Itens(m.get()), (QStringList{"Padrão", "Texto", "-*", "RELATORIO*", "A*"}));

    m->RBIniVar = "FATURA";
    qobject_cast<TRBMenuItem*>(m->actions()[4])->trigger();
    QSettings s2(ini, QSettings::IniFormat);
    EXPECT_EQ(s2.value("RBPopupMenu/FATURA").toString(), "A.rtm");
}

TEST_F(MenuRelatorios, BotaoImprimeComAEscolhaLembradaUmaVez)
{
    QToolButton botao;
    botao.setObjectName("tbImprime");
    int proprios = 0;
    QObject::connect(&botao, &QToolButton::clicked, [&] { ++proprios; });
    {
        auto m = NovoMenu(&botao);
        m->RBIniVar = "FATURA";
        m->AtualizaItens();
        qobject_cast<TRBMenuItem*>(m->actions()[4])->trigger();
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(s.value("RBPopupMenu/FATURA_MenuItem").toString(), base + "/LIVROCAIXA/SIMPLES/Relatorio.R80");
    }  // destroyed with the form: the choice is saved
    QSettings s(ini, QSettings::IniFormat);
    EXPECT_EQ(s.value("RBPopupMenu/FATURA_IMAGEM_tbImprime").toInt(), -1);
    EXPECT_EQ(s.value("RBPopupMenu/FATURA_MenuItem").toString(), base + "/LIVROCAIXA/SIMPLES/Relatorio.R80");

    // The form opens again: the template is checked and the first click prints with it.
    escolhidos.clear();
    auto m = NovoMenu(&botao);
    m->RBIniVar = "FATURA";
    m->Loaded();
    ASSERT_TRUE(m->ItemLembrado());
    EXPECT_EQ(m->ItemLembrado()->text(), "RELATORIO");
    EXPECT_TRUE(m->ItemLembrado()->isChecked());
    botao.click();
    QCoreApplication::processEvents();
    EXPECT_EQ(escolhidos, QStringList{"RELATORIO"});
    EXPECT_EQ(proprios, 0);  // that click prints with the template only
    botao.click();
    QCoreApplication::processEvents();
    EXPECT_EQ(escolhidos, QStringList{"RELATORIO"});
    EXPECT_EQ(proprios, 1);

    // A static item remembered by name.
    m->actions()[0]->setChecked(true);
    m->SetRBToolButton(nullptr);
    QSettings s3(ini, QSettings::IniFormat);
    EXPECT_EQ(s3.value("RBPopupMenu/FATURA_MenuItem").toString(), "Padrao");
}

TEST_F(MenuRelatorios, ModeloLembradoNoSubmenuCedeAOutraEscolhaMarcada)
{
    QDir().mkpath(base + "/FATURA/TEXTO");
    TPastasTeste::Escreve(base + "/FATURA/TEXTO/Duplicata.r40", "{}");
    QToolButton botao;
    botao.setObjectName("tbImprime");
    struct Caso { bool padraoMarcado, duplicataMarcada; };
    for (const Caso c : {Caso{false, true}, Caso{true, false}}) {
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("RBPopupMenu/FATURA", "Duplicata.r40");
            s.setValue("RBPopupMenu/FATURA_MenuItem", base + "/FATURA/TEXTO/Duplicata.r40");
        }
        auto m = NovoMenu(&botao);
        m->RBIniVar = "FATURA";
        m->actions()[0]->setChecked(c.padraoMarcado);
        m->AtualizaItens();
        QAction* duplicata = m->actions()[1]->menu()->actions().value(1);  // after the generated separator
        ASSERT_TRUE(duplicata);
        EXPECT_EQ(duplicata->text(), "DUPLICATA");
        EXPECT_EQ(duplicata->isChecked(), c.duplicataMarcada) << c.padraoMarcado;
        EXPECT_EQ(m->ItemLembrado() == duplicata, c.duplicataMarcada);
    }
}

TEST_F(MenuRelatorios, PastaQueNaoPodeSerCriada)
{
    TPastasTeste::Escreve(base + "/BLOQUEIO", "x");
    auto m = NovoMenu();
    m->RBList = {"<< RAIZ >>=BLOQUEIO/SUB"};
    m->AtualizaItens();
    EXPECT_EQ(pastas.mensagens, QStringList{"Não foi possível criar o diretório " + base + "/BLOQUEIO/SUB/"});
    EXPECT_EQ(Itens(m.get()), (QStringList{"Padrão", "Texto"}));
}

TEST_F(MenuRelatorios, MenuAbertoPeloItemDeOutroMenuListaOsModelosNeleMesmo)
{
    // A save button's menu: "Salva" and "Salva e Imprime", whose submenu is the template menu
    // holding "Padrão"; the entry names that item of the outer menu. With or without the
    // configuration row as data source, the templates come from the configured report folder.
    QDir().mkpath(base + "/LANEST");
    TPastasTeste::Escreve(base + "/LANEST/Conferencia.rtm", "{}");
    for (const bool comFonte : {true, false}) {
        QMenu ok;
        ok.addAction("Salva")->setObjectName("Salva");
        auto* m = new TRBPopupMenu(&ok);
        m->setObjectName("pmImprime");
        m->setTitle("Salva e Imprime");
        QAction* salvaImprime = ok.addMenu(m);
        salvaImprime->setObjectName("SalvaImprime");
        m->addAction("Padrão")->setObjectName("Padrao");
        m->RBList = {"SalvaImprime=LANEST"};
        if (comFonte) {
            m->DataSource = cfg;
            m->DataField = "RBPATH";
        }
        m->OnRBEventItem = [this](QAction* a) { escolhidos << a->text(); };
        m->AtualizaItens();
        EXPECT_EQ(Itens(m), (QStringList{"Padrão", "-*", "CONFERENCIA*"})) << comFonte;
        EXPECT_EQ(Itens(&ok), (QStringList{"Salva", "Salva e Imprime"})) << comFonte;
        auto* item = qobject_cast<TRBMenuItem*>(m->actions().value(2));
        ASSERT_TRUE(item) << comFonte;
        escolhidos.clear();
        item->trigger();
        EXPECT_EQ(escolhidos, QStringList{"CONFERENCIA"});
        EXPECT_EQ(m->CaminhoEscolhido(), base + "/LANEST/Conferencia.rtm") << comFonte;
    }
}

TEST_F(MenuRelatorios, SemFonteDeDadosAPastaConfiguradaOuADoPrograma)
{
    TRBPopupMenu m;
    struct Caso { const char* rbpath; QString pasta; };
    for (const Caso& c : {Caso{"'/srv/relatorios\\'", "/srv/relatorios/MOVINV/"},
                          Caso{"NULL", ObtemPastaPrograma() + "MOVINV/"}, Caso{"'  '", ObtemPastaPrograma() + "MOVINV/"}}) {
        Conexao()->ExecSQL(QString("UPDATE ZV_CFG SET RBPATH = ") + c.rbpath);
        EXPECT_EQ(m.PastaEntrada("<< RAIZ >>=\\MOVINV"), c.pasta) << c.rbpath;
    }
}
