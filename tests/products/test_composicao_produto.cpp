// The kit, similar items, sale suggestions, nutrition facts and production inputs of the
// grade items, driven as a buyer uses the product window: typed and chosen on their pages,
// saved with OK and read back from ZV_KIT, ZV_SIM, ZV_CXG, ZV_NUT and ZV_ITP; "&Sugere"
// rebuilding TR_CXG from TV_CXG. A polo shirt ("  300": PR300-A and PR300-B) passes every
// check of the save; the demo's items (CP100-AZ-P, CB200, SB600, CD'300...) are the
// components, similar items, suggested items and inputs.
#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPRO.h"
#include "ZVFAchaBase.h"
#include "ZVRtf.h"
#include "ZVTestDb.h"
#include "ZVUComposicaoProduto.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "Zvfcdpro.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

namespace {

const QString LFCR = QStringLiteral("\n\r");

TEST(RegrasComposicaoProduto, ChecagensDoKitEGruposDaSugestao)
{
    struct Caso {
        bool contrato, produtoContrato;
        const char* tipo;
        bool repetido;
        QString esperado;
    };
    const QString contrato = LFCR + "Um item de Kit não pode ser do tipo contrato.";
    const QString material = LFCR + "Item de Kit não pode ser Material.";
    const QString repetido = LFCR + "Este Item já foi informado para este Kit.";
    for (const Caso& c : QList<Caso>{{false, false, "0", false, ""},
                                     {false, true, "1", false, ""},
                                     {true, false, "1", false, contrato},
                                     {false, true, "0", false, material},
                                     {false, false, "0", true, repetido},
                                     {true, true, " 0", true, contrato + material + repetido}})
        EXPECT_EQ(ErrosItemKit(c.contrato, c.produtoContrato, QString::fromLatin1(c.tipo), c.repetido).toStdString(),
                  c.esperado.toStdString());

    // typed text, decimals accepted, new product: cut.
    struct Corte {
        const char* texto;
        bool decimais, novo, corta;
    };
    for (const Corte& c : {Corte{"2,5", false, true, true}, Corte{"2,0", false, true, true}, Corte{"2", false, true, false},
                           Corte{"2,5", true, true, false}, Corte{"2,5", false, false, false}})
        EXPECT_EQ(CortaQuantidadeKit(QString::fromLatin1(c.texto), c.decimais, c.novo), c.corta) << c.texto << c.decimais << c.novo;

    // rules, product, item enabled for: rows, kind, product may change.
    struct Grupo {
        bool linhas;
        const char* tipo;
        bool pode;
        bool regras, produto, item;
    };
    for (const Grupo& g : QList<Grupo>{{true, "0", true, true, false, false},
                                       {true, "1", true, false, true, false},
                                       {true, "2", true, false, false, true},
                                       {true, "", true, false, false, false},
                                       {true, "1", false, false, false, false},
                                       {false, "2", true, false, false, false}}) {
        const THabilitacaoSugestao h = HabilitacaoSugestao(g.linhas, QString::fromLatin1(g.tipo), g.pode);
        EXPECT_EQ(std::make_tuple(h.regras, h.produto, h.item), std::make_tuple(g.regras, g.produto, g.item)) << g.tipo;
    }
}

TEST(RegrasComposicaoProduto, BlocosDosIndicesDeProducaoNaOrdemDasRegras)
{
    const auto linha = [](const char* tam, const char* ins, const char* refIns, const QVariant& qtd) {
        TIndiceProducao l{"001", "  300", "1", QString::fromLatin1(tam), "001", "  300", "1", QString::fromLatin1(ins),
                          QStringLiteral("PR300-") + QString::fromLatin1(tam), QString::fromLatin1(refIns), qtd};
        if (QString::fromLatin1(refIns).isEmpty())
            l.filins = l.codins = l.corins = l.tamins = QString();
        return l;
    };
    // A good input, the same input again, an input without reference or quantity, and an
    // item that is its own input with no quantity.
    const TProblemasIndices p = ProblemasIndicesProducao(
        {linha("1", "2", "PR300-2", 3), linha("1", "2", "PR300-2", "1,5"), linha("2", "", "", QVariant()), linha("3", "3", "PR300-3", 0)});
    const QString q = QStringLiteral("\r\n");
    EXPECT_EQ(p.texto.toStdString(),
              (q + "Um índice técnico de produção não pode ter insumos repetidos." + q + "- Produto Próprio: PR300-1" + q
               + "- Insumo: PR300-2" + q + "Informe a referência para o índice técnico de produção." + q
               + "- Produto Próprio: PR300-2" + q + "Informe quantidade para o índice técnico de produção." + q
               + "- Produto Próprio: PR300-2" + q + "- Insumo: " + q + "Informe quantidade para o índice técnico de produção." + q
               + "- Produto Próprio: PR300-3" + q + "- Insumo: PR300-3" + q + "Produto próprio não pode ser insumo dele mesmo." + q
               + "- Produto Próprio: PR300-3" + q + "- Insumo: PR300-3")
                  .toStdString());
    EXPECT_EQ(p.ultimaLinha, 3);
    EXPECT_TRUE(ProblemasIndicesProducao({linha("1", "2", "PR300-2", 1)}).texto.isEmpty());
    EXPECT_EQ(ProblemasIndicesProducao({}).ultimaLinha, -1);
}

class ComposicaoProduto : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
            }
            mensagens << m.mensagem;
            return int(idOK);
        });
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++dialogos;
            if (roteiro)
                roteiro(d);
            else
                d.reject();
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        // The suite shares one database: the polo shirt is made anew for every test.
        for (const char* tabela : {"ZV_PRE", "ZV_SAL", "ZV_IUF", "ZV_IMU", "ZV_NUT", "ZV_ITP", "ZV_KIT", "ZV_SIM", "ZV_CXG", "ZV_GRA", "ZV_PRO"})
            Conexao()->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE CODMAT = '  300'").arg(QString::fromLatin1(tabela)));
        for (const char* sql : {"DELETE FROM ZV_IED", "UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0', MASK_LOCALI = NULL"})
            Conexao()->ExecSQL(QString::fromUtf8(sql));
        // A polo shirt that passes every check of the save: two grade items with a price
        // each, the state taxes of every branch state.
        Valor("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODGRA, "
              "SITIPI, SITPIS, SITCOF, CODENQ, ARRTRU, CODRGC, CODCTR, DEPART, CLASS1, CLASS2, CLASS3, CLASS4, ETIQUE, CLSXYZ, "
              "CLSABC, BRINDE, CODSAZ, MONTAR, CODFPS, CODNCM, CODIMG, ESTCHE, RESIPI, RESIRR, ORIPRO, BALSIM, USALOT, CONTRA, "
              "DECIMA, IIPTPR, DATCAD, ATU_EM) VALUES ('001', '  300', 'CAMISA POLO', 'CAMISA POLO', 'PIQUET', 'PR300', '0', 1, "
              "'UN', 'UN', 1, 1, '3', '01', '01', '999', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 'F', '04', '61051000', 0, 0, 0, "
              "0, '0', 'F', 'F', 'F', 'F', 'P', TIMESTAMP '2020-01-01 10:00:00', TIMESTAMP '2020-01-01 10:00:00')");
        Valor("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, VALCON, ORDDIV, "
              "ORDSUB) VALUES ('001', '  300', 1, 1, 'PR300-A', '001', 1, 'T', 'UN', 'UN', 1, 1, 1), "
              "('001', '  300', 1, 2, 'PR300-B', '001', 1, 'T', 'UN', 'UN', 1, 1, 2)");
        Valor("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES "
              "('001', '  300', 1, 1, '001', 2, 50), ('001', '  300', 1, 2, '001', 2, 60)");
        Valor("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB) "
              "SELECT DISTINCT '001', '  300', UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R' FROM TD_FIL WHERE UFLOJA IS NOT NULL");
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
    void Mostra()
    {
        if (!janela) {
            janela = new TfrmProduto(nullptr, dm.get());
            janela->show();
            QApplication::setActiveWindow(janela);
        }
    }
    void Abre(const QString& codigo = QStringLiteral("300"))
    {
        Mostra();
        Digita(janela->EditCodigo, codigo);
        ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
        mensagens.clear();
    }
    // Leaves the product without saving and loads it again.
    void Recarrega(const QString& codigo = QStringLiteral("300"))
    {
        if (janela && janela->Editando()) {
            respostas = {idYes};
            janela->btDesfaz->click();
            respostas.clear();
        }
        Abre(codigo);
    }
    void PaginaGrade(QWidget* aba)
    {
        janela->pcGeral->setCurrentWidget(janela->tsGradePage);
        janela->pcGrade->setCurrentWidget(aba);
    }
    // The grid's row whose fields hold the values made current, as a click on it does.
    static void Clica(TZGrade* g, const QStringList& campos, const QVariantList& valores)
    {
        TZQuery& q = *g->DataSet();
        int linha = -1;
        for (int r = 0; r < q.RecordCount() && linha < 0; ++r) {
            bool igual = true;
            for (int i = 0; i < campos.size(); ++i)
                igual = igual && q.ValorLinha(r, q.IndiceCampo(campos[i])).toString().trimmed() == valores[i].toString();
            if (igual)
                linha = r;
        }
        ASSERT_GE(linha, 0) << campos.join(',').toStdString();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(linha, qMax(0, g->currentIndex().column())));
    }
    // The grade item chosen on "&Itens", back to the grade page shown before.
    void Item(int cor, int tam)
    {
        QWidget* antes = janela->pcGeral->currentWidget() == janela->tsGradePage ? janela->pcGrade->currentWidget() : nullptr;
        PaginaGrade(janela->tsItens);
        Clica(janela->grItens, {"CODCOR", "CODTAM"}, {cor, tam});
        if (antes && antes != janela->tsItens)
            janela->pcGrade->setCurrentWidget(antes);
    }
    // Types into a cell of the grid's current row through its editor, then leaves the cell
    // for the column `proxima` (or with Enter).
    void Digita(TZGrade* g, const char* campo, const QString& texto, const char* proxima = nullptr)
    {
        g->setFocus();
        g->VaiParaCampo(QString::fromLatin1(campo));
        const QModelIndex celula = g->currentIndex();
        ASSERT_EQ(g->CampoSelecionado().toUpper().toStdString(), std::string(campo));
        g->edit(celula);
        QWidget* editor = g->indexWidget(celula);
        auto* linha = qobject_cast<QLineEdit*>(editor);
        if (!linha && editor)
            linha = editor->findChild<QLineEdit*>();
        ASSERT_TRUE(linha) << campo;
        linha->setText(texto);
        if (proxima) {
            g->VaiParaCampo(QString::fromLatin1(proxima));
        } else {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(linha, &enter);
        }
        QApplication::processEvents();
    }
    // Leaves a control for the next one.
    static void Sai(QWidget* w)
    {
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &saida);
    }
    // Typed key by key over what the field held, then left.
    static void Digita(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        e->selectAll();
        QKeyEvent apaga(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(e, &apaga);
        for (const QChar c : texto) {
            QKeyEvent tecla(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &tecla);
        }
        Sai(e);
    }
    // An item of a combo chosen with the arrow keys (each step is a choice the window
    // may answer).
    static void Escolhe(QComboBox* combo, int indice)
    {
        ASSERT_GE(indice, 0) << combo->objectName().toStdString();
        ASSERT_TRUE(combo->isEnabled()) << combo->objectName().toStdString();
        combo->setFocus();
        const int passos = indice - combo->currentIndex();
        for (int i = 0; i < std::abs(passos); ++i) {
            QKeyEvent tecla(QEvent::KeyPress, passos > 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
            QApplication::sendEvent(combo, &tecla);
        }
    }
    // A drop-down button clicked and an item of its menu chosen with the keys.
    static void Menu(QToolButton* botao, QMenu* menu, int item)
    {
        botao->click();
        ASSERT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
        for (int i = 0; i <= item; ++i) {
            QKeyEvent baixo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(menu, &baixo);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
        QApplication::processEvents();
    }
    // A new product that passes the checks of the save, with `itens` grade items (0/0,
    // 0/1...) set up on its datasets: its code.
    void ProdutoNovo(QString& codigo, int itens)
    {
        Mostra();
        janela->btNovo->click();
        ASSERT_TRUE(janela->NovoProduto());
        codigo = janela->EditCodigo->text();
        Digita(janela->edDESMAT, QStringLiteral("KIT PRESENTE"));
        dm->Produto->FieldByName("CODNCM").SetValue("62034200");
        dm->Produto->FieldByName("CODENQ").SetValue("999");
        TZQuery* gra = dm->Grade;
        for (int tam = 0; tam < itens; ++tam) {
            gra->Append();
            for (const auto& [campo, valor] : QList<QPair<const char*, QVariant>>{
                     {"FILMAT", "001"}, {"CODMAT", codigo}, {"CODCOR", 0}, {"CODTAM", tam},
                     {"REFPRO", "KIT-" + codigo.trimmed() + "-" + QString::number(tam)}, {"CODFIL", "001"}, {"UNIDAD", "UN"},
                     {"UNIFOR", "UN"}, {"VALCON", 1}})
                gra->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
            gra->Post();
        }
        for (dm->qrIUF->First(); !dm->qrIUF->Eof(); dm->qrIUF->Next()) {
            dm->qrIUF->Edit();
            dm->qrIUF->FieldByName("RESICM").SetValue(2);
            dm->qrIUF->Post();
        }
        mensagens.clear();
    }
    void F12()
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(janela, &tecla);
    }
    QString Campo(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QString Texto(const QString& sql) { return Valor(sql).toString(); }

    std::unique_ptr<TdmProduto> dm;
    QPointer<TfrmProduto> janela;
    QStringList mensagens, perguntas;
    QList<int> respostas;
    int dialogos = 0;
    std::function<void(TfrmAchaBase&)> roteiro;
};

// Each page of these rules asks for its permission; without it the user lands on "&Itens".
TEST_F(ComposicaoProduto, PaginasPedemSuasPermissoes)
{
    struct Caso {
        QWidget* TfrmProduto::*aba;
        int numero;
        QString titulo;
    };
    for (const Caso& c : QList<Caso>{{&TfrmProduto::tsSimilares, 312, "Acessar produtos similares"},
                                     {&TfrmProduto::tsKit, 313, "Cadastrar kit"},
                                     {&TfrmProduto::ts_Nut, 314, "Cadastrar informações nutricionais"},
                                     {&TfrmProduto::ts_IndiceProducao, 341, "Cadastrar índice técnico de produção "},
                                     {&TfrmProduto::tsSugVenGrade, 288, "Acesso a sugerir ao vender"}}) {
        QString p(1000, QLatin1Char('S'));
        p[c.numero - 1] = QLatin1Char('N');
        DefinePermissoesSessao(p);
        Recarrega();
        Item(1, 1);
        PaginaGrade(janela->*c.aba);
        EXPECT_EQ(mensagens, QStringList{"Usuário sem permissão \"" + QString::number(c.numero) + " - " + c.titulo + "\""});
        EXPECT_EQ(janela->pcGrade->currentWidget(), janela->tsItens) << c.numero;
        mensagens.clear();
    }
}

// A new product's item made a kit of two components through the reference cell (a known
// reference without dialog, the search for an unknown one); the three refusals remove the
// typed row; a quantity with decimals is cut for a product without decimals; the flag
// menus; then the stored product shows the kit message and lets only the flags change.
TEST_F(ComposicaoProduto, KitDeProdutoNovoGravadoEProdutoGravadoSoTrocaAsMarcas)
{
    Valor("UPDATE ZV_PRO SET CONTRA = 'T' WHERE CODMAT = '005003'");
    QString codigo;
    ProdutoNovo(codigo, 1);
    ASSERT_FALSE(codigo.isEmpty());

    TZQuery* kit = dm->Kit;
    PaginaGrade(janela->tsKit);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_EQ(kit->State(), TZDataSetState::dsInsert) << "an empty kit of a new product starts with a row";
    EXPECT_TRUE(janela->btInsereKit->isEnabled());
    // The reference is not left empty for another cell of its row.
    janela->grKit->setFocus();
    janela->grKit->VaiParaCampo("REFPRO");
    janela->grKit->VaiParaCampo("QTDITE");
    EXPECT_EQ(janela->grKit->CampoSelecionado().toUpper().toStdString(), "REFPRO");
    Digita(janela->grKit, "REFPRO", "CP100-AZ-P", "QTDITE");
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(kit->RecordCount(), 1);
    EXPECT_EQ(Campo(kit, "DESMAT") + "|" + Campo(kit, "CODITE") + "|" + Campo(kit, "QTDITE").left(1) + "|" + Campo(kit, "BRINDE")
                  + Campo(kit, "FLGIMP") + "|" + Campo(kit, "VIRTUAL"),
              QStringLiteral("CAMISA POLO|005001|1|FF|CP100-AZ-P"));
    // Removed again, the empty kit gets a new row when the grid is entered.
    janela->btApagaKit->click();
    EXPECT_EQ(kit->RecordCount(), 0);
    EXPECT_FALSE(kit->State() == TZDataSetState::dsInsert);
    janela->btInsereKit->setFocus();
    janela->grKit->setFocus();
    ASSERT_EQ(kit->State(), TZDataSetState::dsInsert);
    Digita(janela->grKit, "REFPRO", "CP100-AZ-P", "QTDITE");
    EXPECT_EQ(kit->RecordCount(), 1);

    // The refusals: the same component again, a contract component; the typed row goes.
    for (const auto& [referencia, erro] : QList<QPair<QString, QString>>{
             {"CP100-AZ-P", LFCR + "Este Item já foi informado para este Kit."},
             {"CD'300", LFCR + "Um item de Kit não pode ser do tipo contrato."}}) {
        mensagens.clear();
        janela->btInsereKit->click();
        Digita(janela->grKit, "REFPRO", referencia, "QTDITE");
        EXPECT_EQ(mensagens, QStringList{erro});
        EXPECT_EQ(kit->RecordCount(), 1) << referencia.toStdString();
    }
    // Refused on a row being edited, only the reference goes back: the quantity typed in
    // the same edit stays.
    mensagens.clear();
    Clica(janela->grKit, {"VIRTUAL"}, {"CP100-AZ-P"});
    Digita(janela->grKit, "QTDITE", "3", "REFPRO");
    Digita(janela->grKit, "REFPRO", "CD'300", "QTDITE");
    EXPECT_EQ(mensagens, QStringList{LFCR + "Um item de Kit não pode ser do tipo contrato."});
    EXPECT_EQ(Campo(kit, "REFPRO") + "|" + Campo(kit, "CODITE") + "|" + Campo(kit, "QTDITE").left(1),
              QStringLiteral("CP100-AZ-P|005001|3"));
    // A contract product may not take a material component (the product's contract flag has
    // no control on these pages).
    dm->Produto->FieldByName("CONTRA").SetValue("T");
    mensagens.clear();
    janela->btInsereKit->click();
    Digita(janela->grKit, "REFPRO", "SB600", "QTDITE");
    EXPECT_EQ(mensagens, QStringList{LFCR + "Item de Kit não pode ser Material."});
    EXPECT_EQ(kit->RecordCount(), 1);
    dm->Produto->FieldByName("CONTRA").SetValue("F");

    // An unknown reference opens the search; cancelled, the row is cancelled too.
    mensagens.clear();
    janela->btInsereKit->click();
    Digita(janela->grKit, "REFPRO", "NAO-EXISTE", "QTDITE");
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(kit->RecordCount(), 1);
    // Chosen in the search, the chosen reference replaces the typed one.
    roteiro = [](TfrmAchaBase& d) {
        d.Digita(QStringLiteral("edGradeInicia"), QStringLiteral("camisa"));
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
    };
    janela->btInsereKit->click();
    Digita(janela->grKit, "REFPRO", "POLO", "QTDITE");
    roteiro = nullptr;
    EXPECT_EQ(dialogos, 2);
    ASSERT_EQ(kit->RecordCount(), 2) << mensagens.join('|').toStdString();
    EXPECT_EQ(Campo(kit, "REFPRO") + "|" + Campo(kit, "DESMAT"), QStringLiteral("CP100-AZ-M|CAMISA POLO"));
    // A quantity typed with a decimal comma, for a product without decimals: told and cut.
    struct Quantidade {
        const char* texto;
        double fica;
        bool avisa;
    };
    for (const Quantidade& c : {Quantidade{"2,5", 2, true}, Quantidade{"2,0", 2, true}, Quantidade{"3", 3, false},
                                Quantidade{"2,5", 2, true}}) {
        mensagens.clear();
        Digita(janela->grKit, "QTDITE", c.texto, "BRINDE");
        EXPECT_EQ(mensagens, c.avisa ? QStringList{"Produto não aceita decimais."} : QStringList()) << c.texto;
        EXPECT_EQ(kit->FieldByName("QTDITE").AsFloat(), c.fica) << c.texto;
    }
    // The row left for another one; "Marcar todos na coluna 'Brinde'".
    Clica(janela->grKit, {"VIRTUAL"}, {"CP100-AZ-P"});
    EXPECT_FALSE(kit->State() == TZDataSetState::dsEdit);
    Menu(janela->bt_MarKit, janela->pm_MarKit, 0);
    for (kit->First(); !kit->Eof(); kit->Next())
        EXPECT_EQ(Campo(kit, "BRINDE"), QStringLiteral("T"));

    mensagens.clear();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_FALSE(janela->Editando());
    const QString onde = QStringLiteral(" WHERE FILMAT = '001' AND CODMAT = '%1'").arg(codigo);
    EXPECT_EQ(Texto("SELECT STRING_AGG(TRIM(CODITE) || '/' || TAMITE || ':' || QTDITE || ':' || BRINDE || FLGIMP, ','"
                    " ORDER BY CODITE, TAMITE) FROM ZV_KIT" + onde),
              QStringLiteral("005001/1:3.0000:TF,005001/2:2.0000:TF"));
    EXPECT_EQ(Valor("SELECT NUMITE FROM ZV_PRO" + onde).toInt(), 2);

    // Stored: the message each time the page is prepared, only the flags editable.
    Abre(codigo.trimmed());
    PaginaGrade(janela->tsKit);
    EXPECT_EQ(mensagens, QStringList{"Itens de Kit só podem ser inseridos em produtos novos."});
    EXPECT_EQ(kit->RecordCount(), 2);
    EXPECT_FALSE(janela->btInsereKit->isEnabled());
    EXPECT_FALSE(janela->grKit->AllowInsert);
    EXPECT_TRUE(kit->FieldByName("REFPRO").ReadOnly);
    EXPECT_TRUE(kit->FieldByName("QTDITE").ReadOnly);
    EXPECT_FALSE(kit->FieldByName("BRINDE").ReadOnly);
    EXPECT_FALSE(kit->FieldByName("FLGIMP").ReadOnly);
    janela->pcGrade->setCurrentWidget(janela->tsItens);
    janela->pcGrade->setCurrentWidget(janela->tsKit);
    EXPECT_EQ(mensagens.size(), 2);
    // "Inverter coluna 'Imprime'" on the stored kit.
    Menu(janela->bt_InvKit, janela->pm_InvKit, 1);
    mensagens.clear();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Texto("SELECT STRING_AGG(BRINDE || FLGIMP, ',') FROM ZV_KIT" + onde), QStringLiteral("TT,TT"));
}

// One grade item's kit takes a component once; another item of the product may take it too.
TEST_F(ComposicaoProduto, KitMesmoComponenteEmItensDiferentes)
{
    QString codigo;
    ProdutoNovo(codigo, 2);
    TZQuery* kit = dm->Kit;
    for (const auto& [tam, erro] : QList<QPair<int, QString>>{{0, QString()}, {1, QString()}, {0, LFCR + "Este Item já foi informado para este Kit."}}) {
        Item(0, tam);
        PaginaGrade(janela->tsKit);
        if (kit->State() != TZDataSetState::dsInsert)
            janela->btInsereKit->click();
        mensagens.clear();
        Digita(janela->grKit, "REFPRO", "CP100-AZ-P", "QTDITE");
        EXPECT_EQ(mensagens, erro.isEmpty() ? QStringList() : QStringList{erro}) << tam;
        EXPECT_EQ(kit->RecordCount(), 1) << tam;
    }
}

// Similar items chosen by reference, the search cancelled for an unknown one; an item
// similar to itself and a pair named twice are kept; everything read back.
TEST_F(ComposicaoProduto, SimilaresPorReferenciaGravadosSemRecusa)
{
    Abre();
    Item(1, 1);
    PaginaGrade(janela->tsSimilares);
    TZQuery* sim = dm->Similares;
    EXPECT_EQ(sim->RecordCount(), 0);
    for (const char* referencia : {"CB200", "CB200", "PR300-A"}) {
        janela->btInsereSimilar->click();
        Digita(janela->grSimilares, "SIMREFPRO", QString::fromLatin1(referencia), "SIMDESMAT");
    }
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(sim->RecordCount(), 3);
    EXPECT_EQ(Campo(sim, "SIMDESMAT") + "|" + Campo(sim, "CODSIM") + "|" + Campo(sim, "CODFIL"),
              QStringLiteral("CAMISA POLO|  300|001"));
    // Unknown, search cancelled: the row goes without its similar item.
    janela->btInsereSimilar->click();
    Digita(janela->grSimilares, "SIMREFPRO", QStringLiteral("NAO-EXISTE"), "SIMDESMAT");
    EXPECT_EQ(dialogos, 1);
    janela->btGravaSimilar->click();
    EXPECT_EQ(sim->RecordCount(), 3);
    // The other item has none.
    Item(1, 2);
    EXPECT_EQ(sim->RecordCount(), 0);

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Texto("SELECT STRING_AGG(CODTAM || '>' || TRIM(CODSIM) || '/' || CORSIM || '/' || TAMSIM, ',' ORDER BY CODSIM, SEQUEN)"
                    " FROM ZV_SIM WHERE CODMAT = '  300' AND CODFIL = '001' AND SEQUEN IS NOT NULL"),
              QStringLiteral("1>300/1/1,1>005002/0/0,1>005002/0/0"));
    Recarrega();
    Item(1, 1);
    PaginaGrade(janela->tsSimilares);
    EXPECT_EQ(sim->RecordCount(), 3);
    EXPECT_TRUE(sim->Locate("SIMREFPRO", "PR300-A"));
    EXPECT_EQ(Campo(sim, "SIMDESMAT"), QStringLiteral("CAMISA POLO"));
}

// Suggestions of the three kinds: the product's own on "&Sug. ao Vender", the item's on
// "&Sugerir ao Vender" (one panel, moved), the kind chosen first, a row without kind
// dropped; saved and read back.
TEST_F(ComposicaoProduto, SugestoesDosTresTiposGravadasERelidas)
{
    // Product 174 of branch 002 as well, under its own description.
    Valor("DELETE FROM ZV_PRO WHERE FILMAT = '002' AND CODMAT = '  174'");
    Valor("INSERT INTO ZV_PRO SELECT * FROM JSONB_POPULATE_RECORD(NULL::ZV_PRO, (SELECT TO_JSONB(P) || "
          "JSONB_BUILD_OBJECT('filmat', '002', 'desmat', 'BLUSA DA FILIAL 2') FROM ZV_PRO P WHERE FILMAT = '001' AND CODMAT = '  174'))");
    // The window's colour of this desktop, for the enabled controls.
    struct Paleta {
        QPalette antes = QApplication::palette();
        ~Paleta() { QApplication::setPalette(antes); }
    } paleta;
    QPalette creme = paleta.antes;
    creme.setColor(QPalette::Base, QColor(250, 250, 220));
    QApplication::setPalette(creme);
    Abre();
    TZQuery* sug = dm->qrDin_SugVen;
    janela->pcProduto->setCurrentWidget(janela->tsSugVender);
    EXPECT_EQ(janela->paSugVen->parentWidget(), janela->tsSugVender);
    EXPECT_FALSE(janela->cbHabilita->isEnabled());
    // Posted without a kind, the row goes; without a kind nothing but the kind is editable.
    janela->btInsereSug->click();
    EXPECT_TRUE(janela->cbHabilita->isEnabled());
    for (QWidget* w : {(QWidget*)janela->cdCodigoProduto, (QWidget*)janela->cdRefPro, (QWidget*)janela->cbClass1})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    janela->btGravaSug->click();
    EXPECT_EQ(sug->RecordCount(), 0);

    // Kind 1, the product typed as "174": found as "  174" without the search.
    janela->btInsereSug->click();
    Escolhe(janela->cbHabilita, 1);
    EXPECT_TRUE(janela->cdCodigoProduto->isEnabled());
    EXPECT_EQ(janela->cdCodigoProduto->palette().color(QPalette::Base), QColor(250, 250, 220));
    EXPECT_FALSE(janela->cdRefPro->isEnabled());
    EXPECT_FALSE(janela->cbDepartamento->isEnabled());
    Digita(janela->cdCodigoProduto, QStringLiteral("174"));
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(Campo(sug, "FILCXG") + "|" + Campo(sug, "CODCXG") + "|" + Campo(sug, "DESMAT"), QStringLiteral("001|  174|BLUSA SOCIAL"));
    EXPECT_EQ(janela->edDesmatSug->text(), QStringLiteral("BLUSA SOCIAL"));
    // Another branch for the same code is another product.
    EXPECT_EQ(janela->cbFilialProduto->currentData().toString().toStdString(), "001");
    Escolhe(janela->cbFilialProduto, janela->cbFilialProduto->findData(QStringLiteral("002")));
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(Campo(sug, "FILCXG") + "|" + Campo(sug, "CODCXG") + "|" + Campo(sug, "DESMAT"), QStringLiteral("002|  174|BLUSA DA FILIAL 2"));
    EXPECT_EQ(janela->edDesmatSug->text(), QStringLiteral("BLUSA DA FILIAL 2"));

    // The item's page: the panel moves, the product's row is not shown.
    Item(1, 1);
    PaginaGrade(janela->tsSugVenGrade);
    EXPECT_EQ(janela->paSugVen->parentWidget(), janela->tsSugVenGrade);
    EXPECT_EQ(sug->RecordCount(), 0);
    // Kind 2: the item by reference.
    janela->btInsereSug->click();
    Escolhe(janela->cbHabilita, 2);
    EXPECT_TRUE(janela->cdRefPro->isEnabled());
    Digita(janela->cdRefPro, QStringLiteral("CB200"));
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(Campo(sug, "CODCXG") + "|" + Campo(sug, "CORCXG") + "|" + Campo(sug, "TAMCXG") + "|" + Campo(sug, "REFPRO"),
              QStringLiteral("005002|0|0|CB200"));
    // Kind 0: department and producer (code padded to six with blanks).
    janela->btInsereSug->click();
    Escolhe(janela->cbHabilita, 0);
    EXPECT_TRUE(janela->cdCodigoMarca->isEnabled());
    EXPECT_FALSE(janela->cdCodigoProduto->isEnabled());
    Escolhe(janela->cbDepartamento, janela->cbDepartamento->findText(QStringLiteral("Alimentos")));
    EXPECT_EQ(janela->cbFilialMarca->currentData().toString().toStdString(), "001");
    Digita(janela->cdCodigoMarca, QStringLiteral("9"));
    EXPECT_EQ(dialogos, 0);
    // Producer 9 of branch 002 does not exist: the search opens; cancelled, the row and the
    // combo keep branch 001.
    Escolhe(janela->cbFilialMarca, janela->cbFilialMarca->findData(QStringLiteral("002")));
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(janela->cbFilialMarca->currentData().toString().toStdString(), "001");
    EXPECT_EQ(Campo(sug, "FILMAR") + "|" + Campo(sug, "CODMAR") + "|" + Campo(sug, "TIPMAR") + "|" + Campo(sug, "DEPART"),
              QStringLiteral("001|     9|M|1"));
    EXPECT_FALSE(janela->edNomcliSug->text().isEmpty());
    EXPECT_EQ(sug->RecordCount(), 2);
    Item(1, 2);
    EXPECT_EQ(sug->RecordCount(), 0);

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Texto("SELECT STRING_AGG(COALESCE(CAST(CODTAM AS VARCHAR), '-') || ':' || COALESCE(FILCXG || '/' || TRIM(CODCXG), '-') || ':'"
                    " || COALESCE(CAST(TAMCXG AS VARCHAR), '-') || ':' || COALESCE(CAST(DEPART AS VARCHAR), '-') || ':'"
                    " || COALESCE(TRIM(CODMAR), '-'), ',' ORDER BY SEQUEN) FROM ZV_CXG WHERE CODMAT = '  300' AND CODFIL = '001'"),
              QStringLiteral("-:002/174:-:-:-,1:001/005002:0:-:-,1:-:-:1:9"));

    Recarrega();
    janela->pcProduto->setCurrentWidget(janela->tsSugVender);
    ASSERT_EQ(sug->RecordCount(), 1);
    EXPECT_EQ(Campo(sug, "HABILITA"), QStringLiteral("1"));
    EXPECT_EQ(janela->cbHabilita->currentText(), QStringLiteral("Unico Produto"));
    EXPECT_EQ(janela->cdCodigoProduto->text(), QStringLiteral("174"));
    EXPECT_EQ(janela->cbFilialProduto->currentData().toString().toStdString(), "002");
    Item(1, 1);
    PaginaGrade(janela->tsSugVenGrade);
    EXPECT_EQ(sug->RecordCount(), 2);
    QStringList tipos;
    for (sug->First(); !sug->Eof(); sug->Next())
        tipos << Campo(sug, "HABILITA");
    EXPECT_EQ(tipos, (QStringList{"2", "0"}));

    // A new grade item with its colour but no size yet (the shirt under the shoe grade)
    // shows the product's own suggestions; one added there is one of them, and stays in view.
    Valor("UPDATE ZV_PRO SET CODGRA = 531 WHERE CODMAT = '  300'");
    Recarrega();
    PaginaGrade(janela->tsItens);
    janela->btInsereGrade->click();
    ASSERT_EQ(dm->Grade->State(), TZDataSetState::dsInsert);
    Escolhe(janela->cbCODCOR, janela->cbCODCOR->findText(QStringLiteral("MARROM")));
    ASSERT_FALSE(dm->Grade->FieldByName("CODCOR").IsNull());
    ASSERT_TRUE(dm->Grade->FieldByName("CODTAM").IsNull());
    janela->pcGrade->setCurrentWidget(janela->tsSugVenGrade);
    ASSERT_EQ(sug->RecordCount(), 1);
    EXPECT_EQ(Campo(sug, "CODCXG"), QStringLiteral("  174"));
    janela->btInsereSug->click();
    Escolhe(janela->cbHabilita, 2);
    Digita(janela->cdRefPro, QStringLiteral("CB200"));
    EXPECT_EQ(sug->RecordCount(), 2);
    EXPECT_EQ(Campo(sug, "REFPRO") + "|" + Campo(sug, "CODCOR") + "|" + Campo(sug, "CODTAM"), QStringLiteral("CB200||"));
}

// A product the data-exchange rules keep from changing shows its suggestions with every
// control closed.
TEST_F(ComposicaoProduto, SugestoesFechadasQuandoOProdutoNaoPodeMudar)
{
    Valor("INSERT INTO ZV_CXG (CODFIL, FILMAT, CODMAT, FILCXG, CODCXG) VALUES ('001', '001', '  300', '001', '  174')");
    Valor("INSERT INTO ZV_IED (TABELA, INCLUI, ALTERA) VALUES ('PRO', 'F', 'F')");
    Abre();
    janela->pcProduto->setCurrentWidget(janela->tsSugVender);
    ASSERT_EQ(dm->qrDin_SugVen->RecordCount(), 1);
    EXPECT_EQ(janela->cbHabilita->currentText(), QStringLiteral("Unico Produto"));
    for (QWidget* w : std::initializer_list<QWidget*>{janela->cbHabilita, janela->cbFilialProduto, janela->cdCodigoProduto,
                                                      janela->cdRefPro, janela->cdCodigoMarca, janela->cbClass1,
                                                      janela->cbDepartamento, janela->nvSug})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

// "&Sugere": permission 288, the question, then TR_CXG rebuilt as TV_CXG expands every
// suggestion of the database; a failing insert leaves TR_CXG as it was.
TEST_F(ComposicaoProduto, SugereReconstroiOsParesNumaTransacao)
{
    const QString diferenca = QStringLiteral(
        "SELECT COUNT(*) FROM ((SELECT * FROM TR_CXG EXCEPT SELECT * FROM TV_CXG) UNION ALL (SELECT * FROM TV_CXG EXCEPT SELECT * FROM TR_CXG)) D");
    // A suggestion stored after the last rebuild, and a stray pair.
    Valor("INSERT INTO ZV_CXG (CODFIL, FILMAT, CODMAT, FILCXG, CODCXG) VALUES ('001', '001', '005006', '001', '005002')");
    Valor("INSERT INTO TR_CXG VALUES ('001', '  174', 1, 1, '001', '  175', 9, 9)");
    const int antes = Valor("SELECT COUNT(*) FROM TR_CXG").toInt();
    Mostra();
    ASSERT_TRUE(janela->sbGerarSug->isEnabled());

    QString p(1000, QLatin1Char('S'));
    p[287] = QLatin1Char('N');
    DefinePermissoesSessao(p);
    janela->sbGerarSug->click();
    EXPECT_EQ(mensagens, QStringList{"Usuário sem permissão \"288 - Acesso a sugerir ao vender\""});
    EXPECT_TRUE(perguntas.isEmpty());
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    mensagens.clear();
    respostas = {idNo};
    janela->sbGerarSug->click();
    EXPECT_EQ(perguntas, QStringList{"Confirma gerar tabela de produtos a serem sugeridos na venda?"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG").toInt(), antes);

    // A failing insert: the message, and TR_CXG untouched.
    Conexao()->ExecSQL("CREATE FUNCTION TESTE_FALHA_CXG() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'par recusado'; END $$ "
                       "LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_CXG BEFORE INSERT ON TR_CXG FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA_CXG()");
    janela->sbGerarSug->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Não foi possível completar a Transação. Erro: ")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("par recusado")) << mensagens[0].toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG").toInt(), antes);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG WHERE CODCXG = '  175'").toInt(), 1);
    Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_CXG ON TR_CXG");

    mensagens.clear();
    janela->sbGerarSug->click();
    EXPECT_EQ(mensagens, QStringList{"Concluído. Sugestões Geradas."});
    EXPECT_EQ(Valor(diferenca).toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CXG WHERE CODCXG = '  175'").toInt(), 0);
    // The three kinds expanded: an item; a product over its items (the deactivated one
    // left out); a rule (department 1, class 1) over the matching products' items, the
    // item sold never suggested for itself. Only the pairs among this suite's products
    // (0050xx) are read: the rule also meets other demo products of department 1, class 1.
    const auto pares = [this](const char* codmat) {
        return Texto(QStringLiteral("SELECT STRING_AGG(CODCOR || '/' || CODTAM || '>' || TRIM(CODCXG) || '/' || CORCXG || '/' || TAMCXG,"
                                    " ',' ORDER BY CODCOR, CODTAM, CODCXG, CORCXG, TAMCXG) FROM TR_CXG WHERE CODMAT = '%1'"
                                    " AND CODCXG LIKE '0050%'")
                         .arg(QString::fromLatin1(codmat)));
    };
    EXPECT_EQ(pares("005001"), QStringLiteral("1/1>005002/0/0"));
    EXPECT_EQ(pares("005003"), QStringLiteral("0/0>005006/0/0"));
    EXPECT_EQ(pares("005006"), QStringLiteral("0/0>005002/0/0"));
    EXPECT_EQ(pares("005007"), QStringLiteral("0/0>005001/1/1,0/0>005001/1/2,0/0>005001/2/1"));
}

// Nutrition facts: the item's row made when the page opens, typed in the grid and the
// recipe editor, written only when filled; the other item's empty row not written; the
// delete message; an inactive item's page closed.
TEST_F(ComposicaoProduto, NutricaoDigitadaGravadaERelida)
{
    Abre();
    TZQuery* nut = dm->qr_Nut;
    Item(1, 1);
    PaginaGrade(janela->ts_Nut);
    ASSERT_EQ(nut->State(), TZDataSetState::dsInsert);
    EXPECT_EQ(Campo(nut, "REFPRO"), QStringLiteral("PR300-A"));
    Digita(janela->grNut, "PORCAO", QStringLiteral("200 g"));
    Digita(janela->grNut, "VALCAL", QStringLiteral("120,5"));
    Digita(janela->grNut, "VALFER", QStringLiteral("1,5"));
    // The recipe typed and left: written as RTF, shown as text in the grid's "Receita".
    janela->reReceit->setFocus();
    janela->reReceit->setPlainText(QStringLiteral("Misture tudo.\nAsse por 30 minutos."));
    Sai(janela->reReceit);
    EXPECT_TRUE(EhRtf(Campo(nut, "RECEIT"))) << Campo(nut, "RECEIT").toStdString();
    EXPECT_EQ(Campo(nut, "TXTREC").trimmed(), QStringLiteral("Misture tudo.\nAsse por 30 minutos."));
    // The other item: an empty row, left as it came.
    Item(1, 2);
    EXPECT_EQ(nut->RecordCount(), 1);
    EXPECT_EQ(Campo(nut, "REFPRO"), QStringLiteral("PR300-B"));
    Item(1, 1);
    EXPECT_EQ(Campo(nut, "PORCAO"), QStringLiteral("200 g"));

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Texto("SELECT STRING_AGG(CODTAM || ':' || PORCAO || ':' || VALCAL || ':' || VALFER, ',') FROM ZV_NUT WHERE CODMAT = '  300'"),
              QStringLiteral("1:200 g:120.50:1.5"));
    Recarrega();
    Item(1, 1);
    PaginaGrade(janela->ts_Nut);
    EXPECT_EQ(Campo(nut, "TXTREC").trimmed(), QStringLiteral("Misture tudo.\nAsse por 30 minutos."));
    EXPECT_EQ(janela->reReceit->toPlainText(), QStringLiteral("Misture tudo.\nAsse por 30 minutos."));

    // Deleted, and deleted again: nothing left to delete.
    janela->btApagaNut->click();
    EXPECT_EQ(nut->RecordCount(), 0);
    janela->btApagaNut->click();
    EXPECT_EQ(mensagens, QStringList{"Não há Informações Nutricionais para este item de grade."});
    // The recipe editor kept the focus through the save and the reload: leaving it writes
    // no old recipe into the rows made since.
    F12();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_NUT WHERE CODMAT = '  300'").toInt(), 0)
        << Texto("SELECT STRING_AGG(CODTAM || ':' || RTF2TXT(RECEIT), ',') FROM ZV_NUT WHERE CODMAT = '  300'").toStdString();

    // An inactive item: grid and button closed.
    Valor("UPDATE ZV_GRA SET GRAATI = 'F' WHERE CODMAT = '  300' AND CODTAM = 2");
    Recarrega();
    Item(1, 2);
    PaginaGrade(janela->ts_Nut);
    EXPECT_FALSE(janela->grNut->isEnabled());
    EXPECT_FALSE(janela->btApagaNut->isEnabled());
}

// Production inputs: chosen by reference (description, division, subdivision and quantity
// 1 from the product view), a row left without reference and quantity dropped; saved and
// read back; a repeated input (once per repetition) and an item as its own input refused at
// save, the checks leaving the grade on the item of the last problem.
TEST_F(ComposicaoProduto, InsumosEscolhidosGravadosEAutoInsumoRecusado)
{
    Abre();
    TZQuery* itp = dm->qr_Itp;
    Item(1, 1);
    PaginaGrade(janela->ts_IndiceProducao);
    ASSERT_EQ(itp->State(), TZDataSetState::dsInsert);
    Digita(janela->grItp, "QTDINS", QStringLiteral("7"));
    Digita(janela->grItp, "REFPRO", QStringLiteral("CP100-AZ-M"), "QTDINS");
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(Campo(itp, "DESMAT") + "|" + Campo(itp, "DESCOR") + "|" + Campo(itp, "DESTAM") + "|" + Campo(itp, "CODINS") + "|"
                  + Campo(itp, "QTDINS").left(1),
              QStringLiteral("CAMISA POLO|AZUL|M|005001|1"));
    Digita(janela->grItp, "QTDINS", QStringLiteral("2,5"));
    // A row typed and emptied again, then left for another row, goes.
    janela->tb_IncluiItp->click();
    ASSERT_EQ(itp->RecordCount(), 2);
    Digita(janela->grItp, "QTDINS", QStringLiteral("3"));
    Digita(janela->grItp, "QTDINS", QString());
    Clica(janela->grItp, {"REFPRO"}, {"CP100-AZ-M"});
    EXPECT_EQ(itp->RecordCount(), 1);

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Texto("SELECT STRING_AGG(CODFIL || ':' || CODTAM || ':' || TRIM(CODINS) || '/' || CORINS || '/' || TAMINS || ':' || QTDINS, ',')"
                    " FROM ZV_ITP WHERE CODMAT = '  300' AND SEQUEN IS NOT NULL"),
              QStringLiteral("001:1:005001/1/2:2.5000"));

    Recarrega();
    Item(1, 1);
    PaginaGrade(janela->ts_IndiceProducao);
    EXPECT_EQ(Campo(itp, "REFPRO") + "|" + Campo(itp, "DESMAT"), QStringLiteral("CP100-AZ-M|CAMISA POLO"));
    // Item 1-1 takes the same input twice more; item 1-2 uses itself.
    for (int i = 0; i < 2; ++i) {
        janela->tb_IncluiItp->click();
        Digita(janela->grItp, "REFPRO", QStringLiteral("CP100-AZ-M"), "QTDINS");
    }
    EXPECT_EQ(itp->RecordCount(), 3);
    Item(1, 2);
    Digita(janela->grItp, "REFPRO", QStringLiteral("PR300-B"), "QTDINS");
    // The checks leave the grade on the item of the last problem (1-2, not 1-1).
    Item(1, 1);
    janela->pcGrade->setCurrentWidget(janela->tsItens);
    EXPECT_FALSE(janela->ValidaIndicesProducao().isEmpty());
    EXPECT_EQ(Campo(dm->Grade, "REFPRO"), QStringLiteral("PR300-B"));
    // Refused at save; the save's later walk over the grade items ends on the first one.
    Item(1, 1);
    F12();
    ASSERT_EQ(mensagens.size(), 1);
    const QString q = QStringLiteral("\r\n");
    const QString repetido = q + "Um índice técnico de produção não pode ter insumos repetidos." + q + "- Produto Próprio: PR300-A" + q
                             + "- Insumo: CP100-AZ-M";
    EXPECT_EQ(mensagens[0].toStdString(), (repetido + repetido + q + "Produto próprio não pode ser insumo dele mesmo." + q
                                           + "- Produto Próprio: PR300-B" + q + "- Insumo: PR300-B")
                                              .toStdString());
    EXPECT_EQ(Campo(dm->Grade, "REFPRO"), QStringLiteral("PR300-A"));
    EXPECT_EQ(janela->pcGrade->currentWidget(), janela->ts_IndiceProducao);
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ITP WHERE CODMAT = '  300'").toInt(), 1);
}

} // namespace
