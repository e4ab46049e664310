// The grid as a person uses it: a window with a grid over a real table, columns moved,
// resized and hidden, the window closed and opened again as the same and as another
// user; exports read back; the record view of the editor button.
#include "ZVTestDb.h"
#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVUDataSet.h"
#include "ZVUExportaGrade.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVULayoutGrade.h"
#include "ZVUMensagem.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A window of the program: one grid over TB_GRADE and its column menu, set up as the
// windows do it for the user logged in.
struct JanelaTeste {
    std::unique_ptr<QWidget> form;
    TZQuery* q = nullptr;
    TZGrade* grade = nullptr;
    QMenu* menu = nullptr;
    QString usuario;

    JanelaTeste(TZConnection* con, const QString& usuario_)
        : form(new QWidget)
        , usuario(usuario_)
    {
        form->setObjectName(QStringLiteral("frmTeste"));
        form->setWindowTitle(QStringLiteral("Cadastro de Teste"));
        form->resize(640, 260);
        q = new TZQuery(con, form.get());
        q->SQL().Add(QStringLiteral("SELECT CODIGO, NOME, VALOR, DATCAD, OBS FROM TB_GRADE ORDER BY CODIGO"));
        q->Open();
        q->FieldByName(QStringLiteral("codigo")).DisplayLabel = QStringLiteral("Código");
        q->FieldByName(QStringLiteral("nome")).DisplayLabel = QStringLiteral("Nome");
        q->FieldByName(QStringLiteral("valor")).DisplayLabel = QStringLiteral("Valor~Unitário");
        q->FieldByName(QStringLiteral("datcad")).DisplayLabel = QStringLiteral("Cadastro");
        q->FieldByName(QStringLiteral("obs")).DisplayLabel = QStringLiteral("Observação");
        grade = new TZGrade(form.get());
        grade->setObjectName(QStringLiteral("grdDados"));
        auto* lay = new QVBoxLayout(form.get());
        lay->addWidget(grade);
        grade->SetDataSet(q);
        menu = new QMenu(form.get());
        InstalaEditorGrades(form.get());
        auto salva = [](TZGrade& g) { RecarregaConfigGrade(&g, true); };
        ConfiguraGradesIni(form.get(), usuario, salva, salva);
        MontaMenuColunas(menu, grade, {QStringLiteral("CODIGO")}, [this](QAction* item) {
            AlternaColunaMenu(item, grade);
            GravaColunasVisiveis(menu, grade, Prefixo());
        });
        LeColunasVisiveis(menu, grade, {QStringLiteral("CODIGO")}, Prefixo());
        form->show();
    }
    QString Prefixo() const { return form->objectName() + usuario; }
    QAction* Item(const QString& campo) { return menu->findChild<QAction*>(QStringLiteral("mi") + campo); }
};

class Grade : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(R"(
            CREATE TABLE TB_GRADE (CODIGO NUMERIC(5) PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(12,2),
                                   DATCAD TIMESTAMP(0), OBS VARCHAR(60));
            INSERT INTO TB_GRADE VALUES (1, 'Caneta "azul"', 1234.5, '2024-01-31', 'linha; com ponto e vírgula');
            INSERT INTO TB_GRADE VALUES (2, 'Régua <30cm> & cia', 7, '2024-02-01 10:20:30', NULL);
            INSERT INTO TB_GRADE VALUES (3, 'Borracha', -0.25, NULL, 'Ação');
        )");
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_tmpAntigo = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        m_mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            m_mensagens << m;
            return int(idOK);
        });
        DefineEscolhaArquivoExportacao([this](const QString& filtro, const QString& nome) {
            m_filtros << filtro;
            m_nomesPadrao << nome;
            return m_proximoArquivo;
        });
        DefineAberturaArquivoExportado([this](const QString& a) { m_abertos << a; });
    }
    void TearDown() override
    {
        qputenv("TMPDIR", m_tmpAntigo);
        DefineRespostaMensagens(nullptr);
        DefineEscolhaArquivoExportacao(nullptr);
        DefineAberturaArquivoExportado(nullptr);
    }
    // Clicks the right half of the editor button and picks an item of the export menu.
    void ExportaPeloMenu(JanelaTeste& j, const QString& item, const QString& arquivo)
    {
        m_proximoArquivo = arquivo;
        auto* botao = j.grade->IndicatorButton();
        ASSERT_NE(botao, nullptr);
        AbreEditorGrade(botao, 16);
        auto* menu = j.grade->findChild<QMenu*>(QStringLiteral("pmExporta"));
        ASSERT_NE(menu, nullptr);
        QAction* acao = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == item)
                acao = a;
        ASSERT_NE(acao, nullptr);
        acao->trigger();
        menu->close();
        delete menu;
    }
    QTemporaryDir m_tmp;
    QByteArray m_tmpAntigo;
    QVector<TMensagemMostrada> m_mensagens;
    QStringList m_filtros, m_nomesPadrao, m_abertos;
    QString m_proximoArquivo;
};

QString LeArquivo(const QString& caminho, bool latin1 = false)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray b = f.readAll();
    return latin1 ? QString::fromLatin1(b) : QString::fromUtf8(b);
}

// Cells of a SYLK file: (row, column) -> value as text.
QMap<QPair<int, int>, QString> LeSylk(const QString& texto)
{
    QMap<QPair<int, int>, QString> celulas;
    for (const QString& linha : texto.split(QStringLiteral("\r\n"))) {
        if (!linha.startsWith(QStringLiteral("C;")))
            continue;
        int y = 0, x = 0;
        QString valor;
        // Fields are split at single semicolons; ";;" is a semicolon of the value.
        QStringList campos;
        QString atual;
        for (int i = 2; i < linha.size(); ++i) {
            if (linha[i] == QLatin1Char(';')) {
                if (i + 1 < linha.size() && linha[i + 1] == QLatin1Char(';')) {
                    atual += QLatin1Char(';');
                    ++i;
                    continue;
                }
                campos << atual;
                atual.clear();
            } else {
                atual += linha[i];
            }
        }
        campos << atual;
        for (const QString& c : campos) {
            if (c.startsWith(QLatin1Char('Y')))
                y = c.mid(1).toInt();
            else if (c.startsWith(QLatin1Char('X')))
                x = c.mid(1).toInt();
            else if (c.startsWith(QLatin1Char('K'))) {
                valor = c.mid(1);
                if (valor.startsWith(QLatin1Char('"')))
                    valor = valor.mid(1, valor.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            }
        }
        celulas[{y, x}] = valor;
    }
    return celulas;
}

} // namespace

TEST_F(Grade, LayoutDoUsuarioVoltaAoReabrirEOutroUsuarioVeOProjetado)
{
    QStringList projetadas;
    {
        JanelaTeste j(Conexao(), QStringLiteral("ANA"));
        projetadas = j.grade->CamposMostrados();
        EXPECT_EQ(projetadas, (QStringList{"codigo", "nome", "valor", "datcad", "obs"}));
        // Moves OBS to the second place, widens NOME, hides DATCAD through the column menu.
        j.grade->horizontalHeader()->moveSection(4, 1);
        j.grade->horizontalHeader()->resizeSection(j.grade->horizontalHeader()->logicalIndex(2),
                                                   j.grade->PixelsDeCaracteres(33));
        QAction* item = j.Item(QStringLiteral("DATCAD"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(j.grade->CamposMostrados(), (QStringList{"codigo", "obs", "nome", "valor"}));
    }
    {
        JanelaTeste j(Conexao(), QStringLiteral("ANA"));
        EXPECT_EQ(j.grade->CamposMostrados(), (QStringList{"codigo", "obs", "nome", "valor"}));
        EXPECT_EQ(j.grade->LarguraColuna(QStringLiteral("nome")), 33);
        EXPECT_FALSE(j.Item(QStringLiteral("DATCAD"))->isChecked());
        // Shown again, it comes back in its place of the list.
        j.Item(QStringLiteral("DATCAD"))->trigger();
        EXPECT_EQ(j.grade->CamposMostrados(), (QStringList{"codigo", "obs", "nome", "valor", "datcad"}));
    }
    {
        JanelaTeste j(Conexao(), QStringLiteral("RUI"));
        EXPECT_EQ(j.grade->CamposMostrados(), projetadas);
        EXPECT_NE(j.grade->LarguraColuna(QStringLiteral("nome")), 33);
    }
    const TIniFile ini(ObtemArquivoIni());
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("_frmTestegrdDadosANA")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("frmTesteANA_GRDDADOS"), QStringLiteral("MIDATCAD"), QString()), "1");
}

TEST_F(Grade, LayoutGuardadoNaoMexeNoRestoDoArquivo)
{
    const QStringList antes{QStringLiteral("[GERAL]"), QStringLiteral("ULTIMO_USUARIO=ANA"), QStringLiteral("; comentário"),
                            QStringLiteral("[ANA]"), QStringLiteral("tela2=frmB"), QStringLiteral("status2=0"),
                            QStringLiteral("tela1=frmA"), QStringLiteral("status1=2"), QStringLiteral("TITULO=\"a, b\"")};
    TIniFile::GravaLinhas(ObtemArquivoIni(), antes);
    {
        JanelaTeste j(Conexao(), QStringLiteral("ANA"));
        j.grade->horizontalHeader()->moveSection(4, 1);
        j.Item(QStringLiteral("OBS"))->trigger();
    }
    const QStringList depois = TIniFile::LeLinhas(ObtemArquivoIni());
    ASSERT_GE(depois.size(), antes.size());
    EXPECT_EQ(depois.mid(0, antes.size()), antes);
}

TEST_F(Grade, CampoEscondidoPeloCodigoContinuaEscondidoAposRecarregar)
{
    JanelaTeste j(Conexao(), QStringLiteral("ANA"));
    j.grade->SaveToIniFile(); // the stored layout lists every column
    j.q->FieldByName(QStringLiteral("valor")).Visible = false;
    j.q->FieldByName(QStringLiteral("nome")).DisplayLabel = QStringLiteral("Descrição");
    j.grade->horizontalHeader()->moveSection(3, 0); // stored at once by the handler
    EXPECT_EQ(j.grade->CamposMostrados(), (QStringList{"datcad", "codigo", "nome", "obs"}));
    RecarregaConfigGrade(j.grade, false);
    EXPECT_FALSE(j.q->FieldByName(QStringLiteral("valor")).Visible);
    EXPECT_EQ(j.q->FieldByName(QStringLiteral("nome")).DisplayLabel, "Descrição");
    EXPECT_EQ(j.grade->CamposMostrados(), (QStringList{"datcad", "codigo", "nome", "obs"}));
}

TEST_F(Grade, LayoutGravadoMalformadoDeixaOProjetado)
{
    struct Caso { const char* nome; QMap<QString, QString> chaves; };
    const Caso casos[] = {
        {"contagem nao numerica", {{"Colunas", "x"}, {"1", "obs|10"}}},
        {"entradas sem largura", {{"Colunas", "2"}, {"1", "obs"}, {"2", "nome|abc"}}},
        {"campos que nao existem", {{"Colunas", "1"}, {"1", "naoexiste|10"}}},
        {"larguras absurdas", {{"Colunas", "1"}, {"1", "obs|-5"}}},
    };
    for (const Caso& c : casos) {
        {
            TIniFile ini(ObtemArquivoIni());
            ini.EraseSection(QStringLiteral("_frmTestegrdDadosZE"));
            for (auto it = c.chaves.begin(); it != c.chaves.end(); ++it)
                ini.WriteString(QStringLiteral("_frmTestegrdDadosZE"), it.key(), it.value());
        }
        JanelaTeste j(Conexao(), QStringLiteral("ZE"));
        EXPECT_EQ(j.grade->CamposMostrados(), (QStringList{"codigo", "nome", "valor", "datcad", "obs"})) << c.nome;
    }
    // An entry of a partly broken layout is skipped; the good ones apply, nothing is lost.
    {
        TIniFile ini(ObtemArquivoIni());
        const QString secao = QStringLiteral("_frmTestegrdDadosZE");
        ini.EraseSection(secao);
        ini.WriteInteger(secao, QStringLiteral("Colunas"), 3);
        ini.WriteString(secao, QStringLiteral("1"), QStringLiteral("obs|12"));
        ini.WriteString(secao, QStringLiteral("2"), QStringLiteral("lixo"));
        ini.WriteString(secao, QStringLiteral("3"), QStringLiteral("nome|20"));
    }
    JanelaTeste j(Conexao(), QStringLiteral("ZE"));
    EXPECT_EQ(j.grade->CamposMostrados(), (QStringList{"obs", "nome", "codigo", "valor", "datcad"}));
    EXPECT_EQ(j.grade->LarguraColuna(QStringLiteral("obs")), 12);
}

TEST_F(Grade, GradesLigadasAoIniPelaTagEPeloRedimensionamento)
{
    struct Caso { int tag; bool redimensiona; bool ligada; };
    const Caso casos[] = {{0, true, true}, {2, true, true}, {-1, true, true}, {1, true, false}, {15, true, false},
                          {100, true, false}, {2, false, false}};
    QWidget form;
    form.setObjectName(QStringLiteral("frmTags"));
    QVector<TZGrade*> grades;
    for (const Caso& c : casos) {
        auto* g = new TZGrade(&form);
        g->setObjectName(QStringLiteral("grd%1").arg(grades.size()));
        g->SetTag(c.tag);
        g->ColumnResize = c.redimensiona;
        grades << g;
    }
    ConfiguraGradesIni(&form, QStringLiteral("ANA"), nullptr, nullptr);
    for (int i = 0; i < grades.size(); ++i)
        EXPECT_EQ(grades[i]->IniAttributes.Enabled, casos[i].ligada) << "tag " << casos[i].tag;
    EXPECT_EQ(grades[0]->IniAttributes.SectionName, "_frmTagsgrd0ANA");
}

TEST_F(Grade, MenuDeColunas)
{
    JanelaTeste j(Conexao(), QStringLiteral("ANA"));
    QStringList legendas, nomes;
    for (QAction* a : j.menu->actions()) {
        legendas << a->text();
        nomes << a->objectName();
    }
    EXPECT_EQ(nomes, (QStringList{"miNOME", "miVALOR", "miDATCAD", "miOBS"}));
    EXPECT_EQ(legendas[1], "Valor Unitário");
    // A name excluded in lower case is not excluded.
    QMenu outro;
    MontaMenuColunas(&outro, j.grade, {QStringLiteral("codigo")}, nullptr);
    EXPECT_EQ(outro.actions().size(), 5);
}

TEST_F(Grade, ExportaHtmlExcelETextoELeDeVolta)
{
    JanelaTeste j(Conexao(), QStringLiteral("ANA"));
    j.q->FieldByName(QStringLiteral("datcad")).Visible = false;
    j.grade->AtualizaColunas();
    const QString pasta = m_tmp.path() + QLatin1Char('/');

    PrefixoExportacao = QStringLiteral("Produtos");
    // Export type and option set as the windows' settings hold them.
    const struct { const char* item; const char* arquivo; int tipo; int opcoes; } exportacoes[] = {
        {"HTML", "a.html", 1, 1039}, {"Excel", "a.xls", 2, 1951}, {"Txt", "a.txt", 0, 1039}};
    for (const auto& e : exportacoes) {
        ExportaPeloMenu(j, QString::fromLatin1(e.item), pasta + QString::fromLatin1(e.arquivo));
        EXPECT_EQ(j.grade->ExportOptions.ExportType, e.tipo) << e.item;
        EXPECT_EQ(j.grade->ExportOptions.Options, e.opcoes) << e.item;
    }
    EXPECT_EQ(m_nomesPadrao, (QStringList{"ProdutosHtml.html", "ExportaExcel.xls", "ExportaTxT.txt"}));
    EXPECT_EQ(m_filtros, (QStringList{"(*.html)|*.html|(*.htm)|*.htm", "(*.xls)|*.xls|(*.slk)|*.slk", "(*.txt)|*.TXT"}));
    EXPECT_EQ(m_abertos.size(), 3);
    EXPECT_TRUE(m_mensagens.isEmpty());

    // HTML: title, header and the rows, escaped.
    const QString html = LeArquivo(pasta + QStringLiteral("a.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("<H3>Cadastro de Teste</H3>")));
    QStringList cabecalho;
    QRegularExpression th(QStringLiteral("<TH>([^<]*)</TH>"));
    for (auto it = th.globalMatch(html); it.hasNext();)
        cabecalho << it.next().captured(1);
    EXPECT_EQ(cabecalho, (QStringList{"Código", "Nome", "Valor Unitário", "Observação"}));
    EXPECT_TRUE(html.contains(QStringLiteral("<TD>Régua &lt;30cm&gt; &amp; cia</TD>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<TD>Caneta &quot;azul&quot;</TD>")));

    // SYLK: record numbers in column 1, numbers as numbers, texts quoted.
    const QString sylk = LeArquivo(pasta + QStringLiteral("a.xls"), true);
    EXPECT_TRUE(sylk.startsWith(QStringLiteral("ID;PWXL;N;E\r\n")));
    EXPECT_TRUE(sylk.endsWith(QStringLiteral("E\r\n")));
    const auto c = LeSylk(sylk);
    EXPECT_EQ(c.value({1, 2}), "Código");
    EXPECT_EQ(c.value({1, 4}), "Valor Unitário");
    EXPECT_EQ(c.value({2, 1}), "1");
    EXPECT_EQ(c.value({2, 3}), "Caneta \"azul\"");
    EXPECT_EQ(c.value({2, 4}), "1234.5");
    EXPECT_EQ(c.value({2, 5}), "linha; com ponto e vírgula");
    EXPECT_EQ(c.value({4, 4}), "-0.25");
    EXPECT_EQ(c.value({4, 5}), "Ação");
    EXPECT_FALSE(c.contains({3, 5})); // null cell
    EXPECT_TRUE(sylk.contains(QStringLiteral("C;Y2;X4;K1234.5\r\n")));

    // Text: fixed-width columns under the title line.
    const QStringList linhas = LeArquivo(pasta + QStringLiteral("a.txt")).split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 5);
    EXPECT_EQ(linhas[0], "Cadastro de Teste");
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("Código Nome ")));
    const int colunaNome = linhas[1].indexOf(QStringLiteral("Nome"));
    const int colunaValor = linhas[1].indexOf(QStringLiteral("Valor Unitário"));
    EXPECT_EQ(linhas[3].mid(colunaNome, 18), "Régua <30cm> & cia");
    EXPECT_EQ(linhas[4].mid(colunaNome).left(8), "Borracha");
    EXPECT_EQ(linhas[2].mid(colunaValor, 14).trimmed(), "1234,5");   // as the grid shows it
}

TEST_F(Grade, ExportacaoNaoSobrescreveNemGravaOndeNaoPode)
{
    JanelaTeste j(Conexao(), QStringLiteral("ANA"));
    const QString existente = m_tmp.path() + QStringLiteral("/existe.txt");
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteúdo antigo");
    }
    ExportaPeloMenu(j, QStringLiteral("Txt"), existente);
    ASSERT_EQ(m_mensagens.size(), 1);
    EXPECT_EQ(m_mensagens[0].mensagem, "Já existe um arquivo com o mesmo nome.");
    EXPECT_EQ(m_mensagens[0].titulo, "Aviso.");
    EXPECT_EQ(m_mensagens[0].tipo, 1);
    EXPECT_EQ(LeArquivo(existente), "conteúdo antigo");

    // A folder that cannot be written: a clear error, no file, the program goes on.
    m_mensagens.clear();
    const QString impossivel = existente + QStringLiteral("/dentro.html");
    ExportaPeloMenu(j, QStringLiteral("HTML"), impossivel);
    ASSERT_EQ(m_mensagens.size(), 1);
    EXPECT_EQ(m_mensagens[0].tipo, 0);
    EXPECT_TRUE(m_mensagens[0].mensagem.startsWith(QStringLiteral("Não foi possível gravar o arquivo")));
    EXPECT_FALSE(QFile::exists(impossivel));
    EXPECT_TRUE(m_abertos.isEmpty());
    EXPECT_EQ(PrefixoExportacao, "Exporta");

    // Cancelled dialog: nothing happens.
    ExportaPeloMenu(j, QStringLiteral("Excel"), QString());
    EXPECT_EQ(m_mensagens.size(), 1);
}

TEST_F(Grade, BotoesDoEditorNasGradesDaJanela)
{
    QWidget form;
    auto* g1 = new TZGrade(&form);
    auto* g2 = new TZGrade(&form);
    auto* quadro = new QWidget(&form);
    auto* g3 = new TZGrade(quadro);
    auto* semBotao = new TZGrade(&form);
    semBotao->SetTag(-1);
    InstalaEditorGrades(&form);
    InstalaEditorGrades(&form);
    for (TZGrade* g : {g1, g2, g3}) {
        ASSERT_NE(g->IndicatorButton(), nullptr);
        EXPECT_EQ(g->findChildren<QToolButton*>().size(), 1);
        EXPECT_EQ(g->IndicatorButton()->size(), QSize(22, 22));
        EXPECT_EQ(g->IndicatorButton()->toolTip(), "Zelvar Merkanto (Editor)");
    }
    EXPECT_EQ(semBotao->IndicatorButton(), nullptr);
}

TEST_F(Grade, VisaoDoRegistroPeloBotaoDoEditor)
{
    JanelaTeste j(Conexao(), QStringLiteral("ANA"));
    // Valor~Unitário gives the grid two title lines: 13 pixels each plus 9.
    EXPECT_EQ(j.grade->IndicatorButton()->size(), QSize(22, 35));
    QStringList sel = j.grade->Selected();
    sel[2] = QStringLiteral("valor\t12\tTotal\tF\tValores");
    for (QString& l : sel)
        if (l.startsWith(QStringLiteral("obs\t"), Qt::CaseInsensitive))
            l = QStringLiteral("obs\t30\tFicha\tF");
    j.grade->SetSelected(sel);
    j.q->SetRecNo(2);

    // Closed dataset: nothing.
    j.q->Close();
    AbreEditorGrade(j.grade->IndicatorButton(), 3);
    EXPECT_EQ(j.form->findChild<TZRecordViewDialog*>(), nullptr);
    j.q->Open();
    j.q->SetRecNo(2);

    AbreEditorGrade(j.grade->IndicatorButton(), 3);
    auto* dlg = j.form->findChild<TZRecordViewDialog*>(QStringLiteral("RecView_grdDados"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Zelvar Merkanto (Editor)");
    EXPECT_EQ(dlg->Painel()->Legenda(QStringLiteral("valor")), "Valores~Total");
    // Read-only marks the flag, not a title that begins with F.
    EXPECT_EQ(dlg->Painel()->Legenda(QStringLiteral("obs")), "Ficha");
    auto* nome = qobject_cast<QLineEdit*>(dlg->Painel()->Editor(QStringLiteral("nome")));
    ASSERT_NE(nome, nullptr);
    EXPECT_EQ(nome->text(), "Régua <30cm> & cia");
    // No update object: read-only, no OK/Cancel, browse buttons only.
    EXPECT_TRUE(nome->isReadOnly());
    EXPECT_TRUE(dlg->Botoes()->isHidden());
    EXPECT_EQ(dlg->Navegador()->VisibleButtons(), nbFirst | nbPrior | nbNext | nbLast | nbSaveBookmark | nbRestoreBookmark);
    dlg->Navegador()->Clica(nbNext);
    EXPECT_EQ(nome->text(), "Borracha");
    dlg->close();

    // With an update object the row is edited and written to the table.
    j.q->DefineTabelaAtualizacao(QStringLiteral("TB_GRADE"), {QStringLiteral("CODIGO")});
    j.grade->AllowDelete = false;
    AbreEditorGrade(j.grade->IndicatorButton(), 3);
    EXPECT_EQ(j.form->findChildren<TZRecordViewDialog*>().size(), 1);
    EXPECT_FALSE(dlg->Botoes()->isHidden());
    EXPECT_TRUE(dlg->Navegador()->VisibleButtons() & nbInsert);
    EXPECT_FALSE(dlg->Navegador()->VisibleButtons() & nbDelete);
    nome = qobject_cast<QLineEdit*>(dlg->Painel()->Editor(QStringLiteral("nome")));
    ASSERT_FALSE(nome->isReadOnly());
    nome->setText(QStringLiteral("Borracha branca"));
    emit nome->textEdited(nome->text());
    dlg->accept();
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT NOME FROM TB_GRADE WHERE CODIGO = 3")).toString(), "Borracha branca");
}

TEST_F(Grade, EdicaoNaGradeSegueAsOpcoesEAsColunas)
{
    JanelaTeste j(Conexao(), QStringLiteral("ANA"));
    QStringList sel = j.grade->Selected();
    sel[0] = QStringLiteral("codigo\t5\tCódigo\tT");
    j.grade->SetSelected(sel);
    auto editavel = [&](int coluna) { return bool(j.grade->model()->flags(j.grade->model()->index(0, coluna)) & Qt::ItemIsEditable); };
    EXPECT_FALSE(editavel(0));
    EXPECT_TRUE(editavel(1));
    struct Caso { bool readOnly, rowSelect, editing, editavel; };
    const Caso casos[] = {{false, false, true, true}, {true, false, true, false}, {false, true, true, false}, {false, false, false, false}};
    for (const Caso& c : casos) {
        j.grade->ReadOnly = c.readOnly;
        j.grade->RowSelect = c.rowSelect;
        j.grade->Editing = c.editing;
        j.grade->AtualizaColunas();
        EXPECT_EQ(editavel(1), c.editavel) << c.readOnly << c.rowSelect << c.editing;
    }
    // An edit in a cell goes to the record and, through the update object, to the table.
    j.grade->ReadOnly = false;
    j.grade->RowSelect = false;
    j.grade->Editing = true;
    j.grade->AtualizaColunas();
    j.q->DefineTabelaAtualizacao(QStringLiteral("TB_GRADE"), {QStringLiteral("CODIGO")});
    ASSERT_TRUE(j.grade->model()->setData(j.grade->model()->index(0, 1), QStringLiteral("Caneta verde")));
    j.q->Post();
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT NOME FROM TB_GRADE WHERE CODIGO = 1")).toString(), "Caneta verde");
}

TEST_F(Grade, OutraConsultaNaMesmaGradeMostraOsNovosCampos)
{
    JanelaTeste j(Conexao(), QStringLiteral("ANA"));
    j.q->Close();
    j.q->SQL().Clear();
    j.q->SQL().Add(QStringLiteral("SELECT CODLOJ, VERBAS FROM ZV_IDF"));
    j.q->Open();
    EXPECT_EQ(j.grade->CamposMostrados(), (QStringList{"codloj", "verbas"}));
}

TEST(ListaEditorGrade, TitulosDeGrupoEColunasSemCampo)
{
    const QStringList colunas{QStringLiteral("codigo\t5\tCódigo\tT"), QStringLiteral("valor\t12\tTotal\tF\tValores"),
                              QStringLiteral("SUMIU\t9\tSumiu\tF"), QStringLiteral("Nome\t30\tNome do Produto\tT")};
    EXPECT_EQ(MontaListaEditorGrade(colunas, {QStringLiteral("codigo"), QStringLiteral("valor"), QStringLiteral("nome")}),
              (QStringList{"codigo\t5\tCódigo\tF", "valor\t12\tValores~Total\tF", "Nome\t30\tNome do Produto\tF"}));
}

TEST(LimitaDigitacao, FormatoDecideQuantosDigitos)
{
    struct Caso { const char* formato; const char* texto; char tecla; int esperado; };
    const Caso casos[] = {
        {"#,##0.00", "1234", '5', 7},     // integer part full, no comma yet: beep
        {"#,##0.00", "1234,56", '7', 0},  // every place taken: refused
        {"#,##0.00", "12,3", '4', '4'},   // room left
        {"#,##0.00", "123", '4', '4'},
        {"#,##0", "1234", '5', 0},
        {"#,##0", "123", '4', '4'},
        {"#,##0", "1234", ',', ','},      // not a digit: passes
        {"", "123456789", '1', '1'},      // no format: no limit
    };
    for (const Caso& c : casos) {
        QChar tecla = QLatin1Char(c.tecla);
        LimitaDigitacaoFormato(tecla, QString::fromUtf8(c.formato), QString::fromUtf8(c.texto));
        EXPECT_EQ(tecla.unicode(), c.esperado) << c.formato << " / " << c.texto;
    }
    QLineEdit ed;
    ed.setProperty("DisplayFormat", QStringLiteral("#,##0"));
    ed.setText(QStringLiteral("1234"));
    QChar tecla = QLatin1Char('9');
    LimitaDigitacaoNumerica(tecla, &ed);
    EXPECT_EQ(tecla.unicode(), 0);
}

TEST_F(Grade, RetratoDaJanela)
{
    JanelaTeste j(Conexao(), QStringLiteral("ANA"));
    QApplication::processEvents();
    const QPixmap p = j.form->grab();
    EXPECT_FALSE(p.isNull());
    const QByteArray destino = qgetenv("ZV_RETRATO");
    if (!destino.isEmpty()) {
        EXPECT_TRUE(p.save(QString::fromLocal8Bit(destino), "PNG"));
    }
}
