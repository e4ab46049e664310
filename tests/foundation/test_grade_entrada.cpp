// A small order window as a person uses it, offscreen: header fields bound to the order,
// an item grid with footers, colours, a tick column, a frozen column and editors in its
// cells; keys of data entry; the save checked in the database after.
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUExportaGrade.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMascaraCampo.h"
#include "ZVUMensagem.h"
#include "ZVUTransacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QDialog>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <memory>

namespace {

// The shared ways of driving a grid (tests/support).
void Confirma(TZGrade* g, QWidget* editor) { ZVControles::ConfirmaCelula(g, editor); }
QModelIndex CelulaDe(TZGrade* grade, int linha, const QString& campo) { return ZVControles::Celula(grade, linha, campo); }
using ZVControles::EditaCelula;
using ZVControles::Tecla;

// The window's data module: the order and its items (cached, items following the order).
struct DmPedido {
    TZQuery pedido;
    TZQuery itens;
    explicit DmPedido(TZConnection* con)
        : pedido(con)
        , itens(con)
    {
        pedido.SQL().Add("SELECT NUMPED, CLIENT, ATIVO, DATPED, OBSERV FROM T_PDG WHERE NUMPED = :NUMPED");
        pedido.ParamByName("NUMPED").SetValue(1);
        pedido.CachedUpdates = true;
        pedido.DefineTabelaAtualizacao("T_PDG", {"NUMPED"});
        itens.SQL().Add("SELECT NUMPED, NUMITE, DESCRI, FILENT, VLRITE, FLGBRI, DATENT FROM T_IDG WHERE NUMPED = :NUMPED ORDER BY NUMITE");
        itens.CachedUpdates = true;
        itens.DefineTabelaAtualizacao("T_IDG", {"NUMPED", "NUMITE"});
        itens.AdicionaCampoMemoria("VIRTUAL", QMetaType::QString, "F", 1);
        itens.SetMasterSource(&pedido, "NUMPED");
        itens.OnNewRecord = [this](TZQuery& q) {
            q.FieldByName("NUMPED").SetValue(pedido.FieldByName("NUMPED").Value());
            qint64 maior = 0;
            for (int r = 0; r < q.RecordCount(); ++r)
                maior = std::max(maior, q.ValorLinha(r, q.IndiceCampo("NUMITE")).toLongLong());
            q.FieldByName("NUMITE").SetValue(maior + 1);
            q.FieldByName("FLGBRI").SetValue("F");
        };
        itens.AfterOpen = [](TZQuery& q) {
            q.FieldByName("VLRITE").DisplayFormat = "#,##0.00";
            q.FieldByName("DESCRI").Required = true;
            q.FieldByName("DESCRI").DisplayLabel = "Descrição";
        };
    }
};

struct JanelaPedido {
    std::unique_ptr<QWidget> form;
    QLineEdit* edCliente = nullptr;
    QCheckBox* ckAtivo = nullptr;
    QDateEdit* edData = nullptr;
    QPlainTextEdit* edObs = nullptr;
    TZGrade* grade = nullptr;
    QLineEdit* edOutro = nullptr;

    explicit JanelaPedido(DmPedido& dm)
        : form(new QWidget)
    {
        form->setObjectName("frmPedido");
        form->resize(760, 420);
        auto* lay = new QVBoxLayout(form.get());
        edCliente = new QLineEdit(form.get());
        ckAtivo = new QCheckBox("Ativo", form.get());
        edData = new QDateEdit(form.get());
        edData->setMinimumDate(QDate(1900, 1, 1));
        edObs = new QPlainTextEdit(form.get());
        edOutro = new QLineEdit(form.get());
        grade = new TZGrade(form.get());
        for (QWidget* w : std::initializer_list<QWidget*>{edCliente, ckAtivo, edData, edObs, grade, edOutro})
            lay->addWidget(w);
        VinculaCampo(edCliente, &dm.pedido, "CLIENT");
        VinculaCampo(ckAtivo, &dm.pedido, "ATIVO")->DefineValoresMarca("S", "N");
        VinculaCampo(edData, &dm.pedido, "DATPED");
        VinculaCampo(edObs, &dm.pedido, "OBSERV");

        grade->SetSelected({"VIRTUAL\t3\tMarca\tF", "NUMITE\t4\tItem\tT", "DESCRI\t20\tDescrição\tF",
                            "FILENT\t8\tFilial\tF", "VLRITE\t12\tValor\tF\tValores", "FLGBRI\t5\tBrinde\tF\tValores",
                            "DATENT\t10\tEntrega\tF"});
        grade->SetDataSet(&dm.itens);
        grade->DefineRodape("DESCRI", rfTexto, "Total");
        grade->DefineRodape("NUMITE", rfContagem);
        grade->DefineRodape("VLRITE", rfSoma);
        grade->DefineColunaMarca("VIRTUAL");
        grade->DefineColunaMarca("FLGBRI");
        TZEditorColuna lista;
        lista.tipo = TZEditorColuna::ecLista;
        lista.itens = QStringList{"Loja 1", "Loja 2"};
        lista.valores = QStringList{"001", "002"};
        grade->DefineEditorColuna("FILENT", lista);
        TZEditorColuna data;
        data.tipo = TZEditorColuna::ecData;
        grade->DefineEditorColuna("DATENT", data);
        TZEditorColuna busca;
        busca.tipo = TZEditorColuna::ecReticencias;
        busca.aoClicar = [](TZGrade& g) { g.DataSet()->FieldByName("DESCRI").SetValue("BUSCADO"); };
        grade->DefineEditorColuna("DESCRI", busca);
        grade->OnCalcCellColors = [](TZGrade& g, const QString& campo, TZAparenciaCelula& a) {
            if (g.DataSet()->FieldByName("FILENT").AsString() == "002")
                a.fundo = QColor(Qt::lightGray);
            if (campo.compare("VLRITE", Qt::CaseInsensitive) == 0 && g.DataSet()->FieldByName("VLRITE").AsCurrency() >= Currency(1000))
                a.texto = QColor(Qt::red);
        };
        grade->SetColunasFixas(2);
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }

    QModelIndex Celula(int linha, const QString& campo) const { return CelulaDe(grade, linha, campo); }
    QWidget* Edita(int linha, const QString& campo) { return EditaCelula(grade, linha, campo); }
};

} // namespace

class GradeEntrada : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        Conexao()->ExecSQL("DROP TABLE IF EXISTS T_IDG");
        Conexao()->ExecSQL("DROP TABLE IF EXISTS T_PDG");
        Conexao()->ExecSQL("DROP TABLE IF EXISTS T_FDG");
        Conexao()->ExecSQL("CREATE TABLE T_FDG (CODFIL VARCHAR(3) PRIMARY KEY, NOMFIL VARCHAR(20))");
        Conexao()->ExecSQL("INSERT INTO T_FDG VALUES ('001', 'Centro'), ('002', 'Bairro')");
        Conexao()->ExecSQL("CREATE TABLE T_PDG (NUMPED NUMERIC(6) PRIMARY KEY, CLIENT VARCHAR(30), ATIVO CHAR(1), "
                           "DATPED DATE, OBSERV TEXT)");
        Conexao()->ExecSQL("CREATE TABLE T_IDG (NUMPED NUMERIC(6) NOT NULL, NUMITE NUMERIC(4) NOT NULL, DESCRI VARCHAR(30) NOT NULL, "
                           "FILENT VARCHAR(3), VLRITE NUMERIC(15,4), FLGBRI CHAR(1), DATENT DATE, SIGNAT NUMERIC(3), PRIMARY KEY (NUMPED, NUMITE))");
        Conexao()->ExecSQL("INSERT INTO T_PDG VALUES (1, 'ANA', 'S', DATE '2024-03-10', NULL)");
        Conexao()->ExecSQL("INSERT INTO T_IDG VALUES (1, 1, 'CAMISA', '001', 10.5, 'F', NULL, 3), (1, 2, 'CALCA', '002', 20, 'F', NULL, -2),"
                           " (1, 3, 'MEIA', '001', 1234.5, 'F', NULL, NULL)");
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return idYes;
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QStringList mensagens;
};

TEST_F(GradeEntrada, JanelaDePedidoComCamposLigadosEGradeDeItens)
{
    DmPedido dm(Conexao());
    dm.pedido.Open();
    JanelaPedido j(dm);
    TZGrade* g = j.grade;

    // Header fields show the order.
    EXPECT_EQ(j.edCliente->text(), "ANA");
    EXPECT_TRUE(j.ckAtivo->isChecked());
    EXPECT_EQ(j.edData->date(), QDate(2024, 3, 10));

    // Typed and left: written to the field.
    j.edCliente->setFocus();
    j.edCliente->setText("ANA MARIA");
    j.edCliente->setModified(true);
    j.edOutro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dm.pedido.FieldByName("CLIENT").AsString(), "ANA MARIA");
    j.ckAtivo->click();
    EXPECT_EQ(dm.pedido.FieldByName("ATIVO").AsString(), "N");
    j.edObs->setFocus();
    j.edObs->setPlainText("entregar\nà tarde");
    j.edOutro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dm.pedido.FieldByName("OBSERV").AsString(), "entregar\nà tarde");

    // Footers, money shown the Brazilian way, colours, group caption, frozen columns.
    EXPECT_EQ(g->TextoRodape("VLRITE"), "1.265,00");
    EXPECT_EQ(g->TextoRodape("NUMITE"), "3");
    EXPECT_EQ(g->TextoRodape("DESCRI"), "Total");
    EXPECT_EQ(j.Celula(2, "VLRITE").data().toString(), "1.234,50");
    EXPECT_EQ(j.Celula(1, "FILENT").data().toString(), "Loja 2");
    EXPECT_EQ(j.Celula(1, "DESCRI").data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::lightGray));
    EXPECT_FALSE(j.Celula(0, "DESCRI").data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(j.Celula(2, "VLRITE").data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_GT(g->horizontalHeader()->height(), 2 * g->fontMetrics().height());
    ASSERT_NE(g->VisaoFixa(), nullptr);
    EXPECT_TRUE(g->VisaoFixa()->isVisible());
    int fixasVisiveis = 0;
    for (int s = 0; s < g->VisaoFixa()->horizontalHeader()->count(); ++s)
        fixasVisiveis += g->VisaoFixa()->horizontalHeader()->isSectionHidden(s) ? 0 : 1;
    EXPECT_EQ(fixasVisiveis, 2);

    // The tick column marks a row without editing it.
    g->Modelo()->setData(j.Celula(0, "VIRTUAL"), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(dm.itens.ValorLinha(0, dm.itens.IndiceCampo("VIRTUAL")).toString(), "T");
    EXPECT_EQ(dm.itens.State(), TZDataSetState::dsBrowse);
    EXPECT_EQ(j.Celula(0, "VIRTUAL").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A money cell typed as a person does; Enter goes on to the next editable column.
    QWidget* ed = j.Edita(0, "VLRITE");
    auto* linha = qobject_cast<QLineEdit*>(ed);
    ASSERT_NE(linha, nullptr);
    EXPECT_EQ(linha->text(), "10,5");
    linha->setText("1.000,00");
    Tecla(linha, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dm.itens.FieldByName("VLRITE").AsCurrency(), Currency(1000));
    EXPECT_EQ(g->TextoRodape("VLRITE"), "2.254,50");
    EXPECT_EQ(g->CampoSelecionado().toUpper(), "FLGBRI");
    EXPECT_EQ(j.Celula(0, "VLRITE").data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // Pick list and check box cells.
    auto* combo = qobject_cast<QComboBox*>(j.Edita(0, "FILENT"));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    Confirma(g, combo);
    EXPECT_EQ(dm.itens.FieldByName("FILENT").AsString(), "002");
    g->Modelo()->setData(j.Celula(0, "FLGBRI"), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(dm.itens.FieldByName("FLGBRI").AsString(), "T");

    // The ellipsis button runs the search, which fills the cell.
    QWidget* busca = j.Edita(0, "DESCRI");
    ASSERT_NE(busca, nullptr);
    auto* botao = busca->findChild<QToolButton*>("botao");
    ASSERT_NE(botao, nullptr);
    botao->click();
    EXPECT_EQ(dm.itens.FieldByName("DESCRI").AsString(), "BUSCADO");
    Confirma(g, busca);
    g->setFocus();
    Tecla(g, Qt::Key_Escape);   // cancels the row: all of row 1's edits
    EXPECT_EQ(dm.itens.State(), TZDataSetState::dsBrowse);
    EXPECT_EQ(dm.itens.FieldByName("DESCRI").AsString(), "CAMISA");
    EXPECT_EQ(dm.itens.FieldByName("VLRITE").AsCurrency(), Currency::DoTexto("10.5"));
    EXPECT_EQ(g->TextoRodape("VLRITE"), "1.265,00");

    // Down past the last row appends; a required field keeps the cursor on the new row.
    g->setCurrentIndex(j.Celula(2, "VLRITE"));
    Tecla(g, Qt::Key_Down);
    EXPECT_EQ(dm.itens.State(), TZDataSetState::dsInsert);
    EXPECT_EQ(dm.itens.RecordCount(), 4);
    EXPECT_EQ(dm.itens.FieldByName("NUMITE").AsInteger(), 4);
    EXPECT_EQ(g->TextoRodape("NUMITE"), "4");
    g->Modelo()->setData(j.Celula(3, "VLRITE"), "2,25", Qt::EditRole);
    mensagens.clear();
    g->setCurrentIndex(j.Celula(0, "VLRITE"));
    QApplication::processEvents();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], "O campo 'Descrição' deve ser informado.");
    EXPECT_EQ(dm.itens.RecNo(), 4);
    g->Modelo()->setData(j.Celula(3, "DESCRI"), "CINTO", Qt::EditRole);
    g->setCurrentIndex(j.Celula(3, "DATENT"));
    Tecla(g, Qt::Key_Return);   // past the last editable column of the last row: a new row
    EXPECT_EQ(dm.itens.RecordCount(), 5);
    Tecla(g, Qt::Key_Up);       // left blank: gone again
    EXPECT_EQ(dm.itens.RecordCount(), 4);
    EXPECT_EQ(g->TextoRodape("VLRITE"), "1.267,25");

    // Ctrl+Delete with the window's confirmation.
    bool perguntou = false;
    g->OnConfirmaExclusao = [&perguntou](TZGrade&) { return perguntou = true; };
    g->setCurrentIndex(j.Celula(1, "DESCRI"));
    Tecla(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(perguntou);
    EXPECT_EQ(dm.itens.RecordCount(), 3);
    EXPECT_EQ(g->TextoRodape("VLRITE"), "1.247,25");
    EXPECT_EQ(g->SomaRodape("VLRITE"), Currency::DoTexto("1247.25"));

    // The export carries the footers.
    QTemporaryDir pasta;
    g->ExportOptions.ExportType = etTexto;
    g->ExportOptions.FileName = pasta.filePath("itens.txt");
    g->ExportOptions.Options = esoShowHeader | esoShowFooter;
    g->Exporta();
    QFile f(pasta.filePath("itens.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_TRUE(linhas.last().contains("Total"));
    EXPECT_TRUE(linhas.last().contains("1.247,25"));

    // The save: header and items in one transaction, checked in the database.
    {
        TTransacaoEscopo t(*Conexao());
        dm.pedido.ApplyUpdates();
        dm.itens.ApplyUpdates();
        t.Commit();
    }
    EXPECT_EQ(Valor("SELECT CLIENT || '/' || ATIVO || '/' || OBSERV FROM T_PDG").toString(), "ANA MARIA/N/entregar\nà tarde");
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMITE || ':' || DESCRI || ':' || VLRITE::text, ',' ORDER BY NUMITE) FROM T_IDG").toString(),
              "1:CAMISA:10.5000,3:MEIA:1234.5000,4:CINTO:2.2500");
    const QPixmap retrato = j.form->grab();
    EXPECT_FALSE(retrato.isNull());
}

TEST_F(GradeEntrada, FiguraDeSituacaoLookupNumeroInsercaoECampoLigado)
{
    TZQuery filiais(Conexao());
    filiais.SQL().Add("SELECT CODFIL, NOMFIL FROM T_FDG ORDER BY CODFIL");
    filiais.Open();
    TZQuery itens(Conexao());
    itens.SQL().Add("SELECT NUMPED, NUMITE, SIGNAT, DESCRI, FILENT, VLRITE FROM T_IDG ORDER BY NUMITE");
    itens.CachedUpdates = true;
    itens.DefineTabelaAtualizacao("T_IDG", {"NUMPED", "NUMITE"});
    itens.AdicionaCampoLookup("NOMFIL", "FILENT", &filiais, "CODFIL", "NOMFIL");
    itens.AdicionaCampoCalculado("VLRDOB", QMetaType::Double);
    itens.OnCalcFields = [](TZQuery& q) {
        q.FieldByName("VLRDOB").SetAsCurrency(q.FieldByName("VLRITE").AsCurrency() * Currency(2));
    };
    itens.Open();
    itens.FieldByName("VLRITE").DisplayFormat = "#,##0.00";
    itens.FieldByName("VLRDOB").DisplayFormat = "#,##0.00";

    QWidget form;
    form.resize(700, 360);
    auto* lay = new QVBoxLayout(&form);
    auto* edValor = new QLineEdit(&form);
    auto* edItem = new QLineEdit(&form);
    auto* g = new TZGrade(&form);
    lay->addWidget(edValor);
    lay->addWidget(edItem);
    lay->addWidget(g);
    VinculaCampo(edValor, &itens, "VLRITE");
    itens.FieldByName("NUMITE").ReadOnly = true;
    VinculaCampo(edItem, &itens, "NUMITE");
    g->SetDataSet(&itens);
    g->DefineColunaSituacao("SIGNAT");
    g->DefineRodape("VLRDOB", rfSoma);
    TZEditorColuna filial;
    filial.tipo = TZEditorColuna::ecLookup;
    filial.lookup = &filiais;
    filial.campoCodigo = "CODFIL";
    filial.campoDescricao = "NOMFIL";
    g->DefineEditorColuna("FILENT", filial);
    TZEditorColuna valor;
    valor.tipo = TZEditorColuna::ecNumero;
    valor.decimais = 2;
    g->DefineEditorColuna("VLRITE", valor);
    form.show();
    form.activateWindow();
    QApplication::processEvents();

    // The situation column shows a picture by the sign of the value, never the number, and is
    // not edited; the export writes the value.
    const struct { int linha; int figura; } situacoes[] = {{0, 50}, {1, 9}, {2, 50}};
    for (const auto& c : situacoes) {
        const QModelIndex i = CelulaDe(g, c.linha, "SIGNAT");
        EXPECT_EQ(g->FiguraCelula(c.linha, "SIGNAT"), c.figura) << c.linha;
        EXPECT_TRUE(i.data(Qt::DisplayRole).toString().isEmpty());
        EXPECT_FALSE(i.flags() & Qt::ItemIsEditable);
        const QIcon icone = i.data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(icone.pixmap(16, 16).toImage(), FiguraForms(c.figura, 16).pixmap(16, 16).toImage()) << c.linha;
    }
    EXPECT_EQ(EditaCelula(g, 1, "SIGNAT"), g);   // no editor opens
    QTemporaryDir pasta;
    g->ExportOptions.ExportType = etTexto;
    g->ExportOptions.FileName = pasta.filePath("situacao.txt");
    g->ExportOptions.Delimiter = ";";
    g->ExportOptions.Options = 0;
    g->Exporta();
    QFile exportado(pasta.filePath("situacao.txt"));
    ASSERT_TRUE(exportado.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(exportado.readAll()).contains("2;-2;CALCA"));

    // The look-up combo offers code and description and stores the code; the look-up field follows.
    EXPECT_EQ(g->TextoRodape("VLRDOB"), "2.530,00");
    auto* combo = qobject_cast<QComboBox*>(EditaCelula(g, 0, "FILENT"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "002 - Bairro");
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    Confirma(g, combo);
    EXPECT_EQ(itens.FieldByName("FILENT").AsString(), "002");
    EXPECT_EQ(itens.FieldByName("NOMFIL").AsString(), "Bairro");

    // The number editor takes numbers typed the Brazilian way, with any number of decimals;
    // leaving the cell rounds them to the column's (a half to the even digit), never cuts
    // them. The bound edit and the footer over a calculated total follow.
    auto* numero = qobject_cast<QLineEdit*>(EditaCelula(g, 0, "VLRITE"));
    ASSERT_NE(numero, nullptr);
    ASSERT_NE(numero->validator(), nullptr);
    const struct { const char* texto; QValidator::State estado; } digitados[] = {
        {"1.234,56", QValidator::Acceptable}, {"1.234,567", QValidator::Acceptable}, {"12a", QValidator::Invalid},
        {"-3,5", QValidator::Acceptable}, {"1,2,3", QValidator::Invalid}};
    for (const auto& d : digitados) {
        QString t = d.texto;
        int pos = 0;
        EXPECT_EQ(numero->validator()->validate(t, pos), d.estado) << d.texto;
    }
    const struct { const char* texto; const char* valor; } arredondados[] = {
        {"1.234,567", "1234.57"}, {"1,235", "1.24"}, {"1,245", "1.24"}, {"1,2451", "1.25"},
        {"9,999", "10"},          {"-3,555", "-3.56"}, {"0,004", "0"},  {"1.5", "1.5"}};
    for (const auto& a : arredondados) {
        auto* ed = &a == arredondados ? numero : qobject_cast<QLineEdit*>(EditaCelula(g, 0, "VLRITE"));
        ASSERT_NE(ed, nullptr);
        ed->setText(a.texto);
        Confirma(g, ed);
        EXPECT_EQ(itens.FieldByName("VLRITE").AsCurrency(), Currency::DoTexto(a.valor)) << a.texto;
    }
    numero = qobject_cast<QLineEdit*>(EditaCelula(g, 0, "VLRITE"));
    ASSERT_NE(numero, nullptr);
    numero->setText("1.234,56");
    Confirma(g, numero);
    itens.Post();
    EXPECT_EQ(itens.FieldByName("VLRITE").AsCurrency(), Currency::DoTexto("1234.56"));
    EXPECT_EQ(edValor->text(), "1.234,56");
    EXPECT_EQ(g->TextoRodape("VLRDOB"), "4.978,12");
    // The key filter of numeric entry knows the bound field's format: four integer digits.
    edValor->setText("1234");
    QChar tecla('5');
    LimitaDigitacaoNumerica(tecla, edValor);
    EXPECT_EQ(tecla, QChar(7));
    edValor->setText("1.234,56");
    // A read-only field: its bound edit is read-only too.
    EXPECT_TRUE(edItem->isReadOnly());
    EXPECT_FALSE(edValor->isReadOnly());

    // Insert puts a new row before the current one; Esc drops it; Esc in browsing is the window's.
    g->setFocus();
    g->setCurrentIndex(CelulaDe(g, 1, "DESCRI"));
    Tecla(g, Qt::Key_Insert);
    EXPECT_EQ(itens.State(), TZDataSetState::dsInsert);
    EXPECT_EQ(itens.RecNo(), 2);
    EXPECT_EQ(itens.RecordCount(), 4);
    Tecla(g, Qt::Key_Escape);
    EXPECT_EQ(itens.State(), TZDataSetState::dsBrowse);
    EXPECT_EQ(itens.RecordCount(), 3);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(g, &esc);
    EXPECT_FALSE(esc.isAccepted());

    // A loop inside DisableControls: the grid and the bound edit stay put, then catch up once.
    g->setCurrentIndex(CelulaDe(g, 0, "DESCRI"));
    itens.DisableControls();
    for (itens.First(); !itens.Eof(); itens.Next())
        itens.FieldByName("NUMITE").AsInteger();
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(edValor->text(), "1.234,56");
    itens.EnableControls();
    QApplication::processEvents();
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(edValor->text(), "1.234,50");

    // The save writes the code chosen and the exact amount.
    itens.ApplyUpdates();
    EXPECT_EQ(Valor("SELECT FILENT || ':' || VLRITE::text FROM T_IDG WHERE NUMITE = 1").toString(), "002:1234.5600");
}

// The configured edit masks as line edits take them, and a bound field and a grid cell typed
// through one: the literals stand in place, only typed text reaches the field, the save
// keeps what was shown.
// A picture column that shows its value where the row has no picture (an option of the
// column); without the option such a cell stays empty, as before.
TEST_F(GradeEntrada, ColunaDeFiguraComTextoOndeNaoHaFigura)
{
    TZQuery itens(Conexao());
    itens.SQL().Add("SELECT NUMITE, DESCRI, FLGBRI FROM T_IDG ORDER BY NUMITE");
    itens.Open();
    QWidget form;
    form.resize(900, 200);
    auto* lay = new QVBoxLayout(&form);
    auto* g = new TZGrade(&form);
    lay->addWidget(g);
    g->SetDataSet(&itens);
    // CALCA has picture 9; the others none.
    const auto figura = [](const QVariant& v) { return v.toString() == QLatin1String("CALCA") ? 9 : -1; };
    TZEditorColuna comTexto;
    comTexto.tipo = TZEditorColuna::ecFigura;
    comTexto.figura = figura;
    comTexto.textoSemFigura = true;
    g->DefineEditorColuna("DESCRI", comTexto);
    g->DefineColunaFigura("FLGBRI", [](const QVariant&) { return -1; });
    form.show();
    QApplication::processEvents();

    // A cell drawn with something on it: a pixel unlike the cell's own background.
    const QImage retrato = g->viewport()->grab().toImage();
    const auto desenhada = [&](const QModelIndex& i) {
        const QRect r = g->visualRect(i).adjusted(2, 2, -2, -2);
        const QRgb fundo = retrato.pixel(r.topLeft());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (retrato.pixel(x, y) != fundo)
                    return true;
        return false;
    };
    const struct {
        int linha;
        const char* campo;
        int figura;
        const char* texto;
        bool desenhada;
    } casos[] = {
        {0, "DESCRI", -1, "CAMISA", true},
        {1, "DESCRI", 9, "", true},
        {2, "DESCRI", -1, "MEIA", true},
        {0, "FLGBRI", -1, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.linha));
        const QModelIndex i = CelulaDe(g, c.linha, c.campo);
        EXPECT_EQ(g->FiguraCelula(c.linha, c.campo), c.figura);
        EXPECT_EQ(i.data(Qt::DisplayRole).toString().toStdString(), c.texto);
        EXPECT_FALSE(i.flags() & Qt::ItemIsEditable);
        EXPECT_EQ(desenhada(i), c.desenhada);
    }
}

TEST_F(GradeEntrada, MascaraDeEdicaoNoCampoLigadoENaCelula)
{
    const QList<QPair<QString, QString>> mascaras{
        {"!LL.99.999;1;_", "AA.00.000;_"}, {"00-aa;0; ", "99-nn"},  {">ccC\\A<>9;1;*", ">xxX\\A!0;*"},
        {"99 X", "00 \\X;_"},              {"", ""},                {"--.--;1;_", ""},
        {"99\\", ""}};
    for (const auto& [configurada, entrada] : mascaras)
        EXPECT_EQ(MascaraEntrada(configurada), entrada) << configurada.toStdString();

    Conexao()->ExecSQL("UPDATE T_PDG SET CLIENT = 'AB123'");
    DmPedido dm(Conexao());
    dm.pedido.Open();
    dm.itens.Open();
    // Longer than the field holds (a field of one character): no mask.
    EXPECT_FALSE(DefineMascaraEdicao(dm.itens.FieldByName("VIRTUAL"), "LL"));
    EXPECT_TRUE(MascaraEdicao(dm.itens.FieldByName("VIRTUAL")).isEmpty());
    ASSERT_TRUE(DefineMascaraEdicao(dm.pedido.FieldByName("CLIENT"), "LL-999;1;_"));
    ASSERT_TRUE(DefineMascaraEdicao(dm.itens.FieldByName("DESCRI"), ">LL.99;1;_"));
    // The mask stays with the field through a Close and Open.
    dm.itens.Close();
    dm.itens.Open();

    QWidget form;
    form.resize(700, 360);
    auto* lay = new QVBoxLayout(&form);
    auto* edCliente = new QLineEdit(&form);
    auto* edOutro = new QLineEdit(&form);
    auto* g = new TZGrade(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{edCliente, edOutro, g})
        lay->addWidget(w);
    VinculaCampo(edCliente, &dm.pedido, "CLIENT");
    g->SetSelected({"NUMITE\t4\tItem\tT", "DESCRI\t20\tDescrição\tF"});
    g->SetDataSet(&dm.itens);
    form.show();
    form.activateWindow();
    QApplication::processEvents();

    // The stored value is shown through the mask; entering and leaving writes nothing.
    EXPECT_EQ(edCliente->text(), "AB-123");
    edCliente->setFocus();
    edOutro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dm.pedido.State(), TZDataSetState::dsBrowse);

    edCliente->setFocus();
    QApplication::processEvents();
    edCliente->selectAll();
    ZVControles::Teclas(edCliente, "cd4567");   // the literal is skipped, the seventh character refused
    edOutro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dm.pedido.FieldByName("CLIENT").AsString(), "cd-456");

    auto* celula = qobject_cast<QLineEdit*>(EditaCelula(g, 1, "DESCRI"));
    ASSERT_NE(celula, nullptr);
    EXPECT_EQ(celula->inputMask(), ">AA.00;_");
    celula->selectAll();
    ZVControles::Teclas(celula, "xy9");
    Tecla(celula, Qt::Key_Return);
    EXPECT_EQ(dm.itens.ValorLinha(1, dm.itens.IndiceCampo("DESCRI")).toString(), "XY.9");
    // A cell opened and left as it was keeps its value.
    ASSERT_NE(qobject_cast<QLineEdit*>(EditaCelula(g, 0, "DESCRI")), nullptr);
    Tecla(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dm.itens.ValorLinha(0, dm.itens.IndiceCampo("DESCRI")).toString(), "CAMISA");

    {
        TTransacaoEscopo t(*Conexao());
        dm.pedido.ApplyUpdates();
        dm.itens.ApplyUpdates();
        t.Commit();
    }
    EXPECT_EQ(Valor("SELECT CLIENT FROM T_PDG").toString(), "cd-456");
    EXPECT_EQ(Valor("SELECT STRING_AGG(DESCRI, ',' ORDER BY NUMITE) FROM T_IDG").toString(), "CAMISA,XY.9,MEIA");
}

// A combo bound to a field with a list of values keeps each value as its item's data: the
// windows look the items up by their codes, and a choice made with the keys writes the code.
TEST_F(GradeEntrada, ComboLigadoGuardaOCodigoDeCadaItem)
{
    TZQuery itens(Conexao());
    itens.SQL().Add("SELECT NUMPED, NUMITE, FLGBRI FROM T_IDG ORDER BY NUMITE");
    itens.CachedUpdates = true;
    itens.DefineTabelaAtualizacao("T_IDG", {"NUMPED", "NUMITE"});
    itens.Open();
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* cb = new QComboBox(&form);
    lay->addWidget(cb);
    VinculaCampo(cb, &itens, "FLGBRI")->DefineValoresCombo({"Sim", "Não"}, {"T", "F"});
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(cb->findData(QStringLiteral("T")), 0);
    EXPECT_EQ(cb->findData(QStringLiteral("F")), 1);
    EXPECT_EQ(cb->currentData().toString(), "F") << "the row's value is shown";
    cb->setFocus();
    ZVControles::Tecla(cb, Qt::Key_Up);
    EXPECT_EQ(cb->currentData().toString(), "T");
    EXPECT_EQ(itens.FieldByName("FLGBRI").AsString(), "T");
}

// A cell's rule that tells the user something: the box is modal and takes the focus for a
// moment, as the real one does. After it, and after Enter, the keyboard stays in the grid
// on the cell that follows, and Qt reports no editor closed twice.
TEST_F(GradeEntrada, EnterEMensagemDeRegraMantemOTecladoNaGrade)
{
    QStringList avisosQt;
    static QStringList* destino = nullptr;
    destino = &avisosQt;
    const QtMessageHandler anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (destino)
            *destino << m;
    });
    DefineRespostaMensagens([this](const TMensagemMostrada& m) {
        mensagens << m.mensagem;
        QWidget* janela = QApplication::activeWindow();
        QDialog caixa(janela);
        QTimer::singleShot(0, &caixa, &QDialog::accept);
        caixa.exec();
        // The window manager gives the activation back to the window under the box.
        QApplication::setActiveWindow(janela);
        return idOK;
    });
    DmPedido dm(Conexao());
    dm.pedido.Open();
    dm.itens.OnNewRecord = nullptr;
    JanelaPedido j(dm);
    TZGrade* g = j.grade;
    dm.itens.FieldByName("VLRITE").OnChange = [](TZField& f) {
        if (f.AsCurrency() > Currency(100))
            MostraMensagem("Valor acima do limite do item.", "Aviso", 1);
    };
    ZVControles::Ativa(j.form.get());
    g->setFocus();
    g->setCurrentIndex(j.Celula(0, "VLRITE"));
    Tecla(g, Qt::Key_F2);
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    ZVControles::Teclas(ed, "500");
    Tecla(ed, Qt::Key_Return);
    EXPECT_EQ(mensagens, QStringList{"Valor acima do limite do item."});
    EXPECT_EQ(dm.itens.FieldByName("VLRITE").AsCurrency(), Currency(500));
    EXPECT_EQ(g->CampoSelecionado().toUpper(), "FLGBRI");
    QWidget* foco = QApplication::focusWidget();
    EXPECT_TRUE(foco == g || (foco && g->isAncestorOf(foco))) << (foco ? foco->metaObject()->className() : "nenhum");
    // The next cell takes keys: Left back to the value, F2 edits it.
    Tecla(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(g->CampoSelecionado().toUpper(), "VLRITE");
    Tecla(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    qInstallMessageHandler(anterior);
    destino = nullptr;
    for (const QString& a : avisosQt)
        EXPECT_FALSE(a.contains("closeEditor") || a.contains("commitData") || a.contains("editing failed")) << a.toStdString();
}
