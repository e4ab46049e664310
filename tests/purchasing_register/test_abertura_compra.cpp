// Opening a purchase in the register as a buyer does it: the note number left, a new
// purchase with its defaults, a stored one locked but for its fiscal columns, the note of
// two branches through the purchase search, the cancelled note with its items rescued and
// their order links moved on; the stops on the way; the instalments suggested, deleted and
// renumbered; the apportionment grids typed both ways.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFLCCOM.h"
#include "ZVFParcela.h"
#include "ZVTesteParcelamento.h"
#include "ZVTestDb.h"
#include "ZVUAberturaCompra.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {

void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

class AberturaCompra : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.value(m.mensagem, int(idNo));
        });
        // A search nobody scripted is cancelled.
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("1");
        Permissoes({35, 39});
        m_ini.reset(new QTemporaryDir);
        qputenv("TMPDIR", m_ini->path().toUtf8());
        VerificaDataFilial(FilialAtual, true, QDateTime());
        // What happens around the save is tested here; its checks have their own suite.
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1100, 750);
        janela->show();
        QApplication::setActiveWindow(janela);
    }
    void TearDown() override
    {
        if (janela) {
            respostas.clear();
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineImportacaoNFe(nullptr);
        DefineAcaoParcelamento(nullptr);
        DefineAutorizador(nullptr);
        DefineValidacaoCompra(nullptr);
    }
    // The keys typed and the note number left.
    void Nota(const char* codfor, const char* serie, const char* numero, const char* subserie = "")
    {
        janela->DBCODFOR->setText(QString::fromLatin1(codfor));
        emit janela->DBCODFOR->editingFinished();
        janela->edNroSerie->setText(QString::fromLatin1(serie));
        janela->edSubserie->setText(QString::fromLatin1(subserie));
        janela->edNroNota->setText(QString::fromLatin1(numero));
        emit janela->edNroNota->editingFinished();
    }
    void Desfaz()
    {
        respostas[QStringLiteral("Foram alterados dados da compra. Deseja abandonar as alterações?")] = idYes;
        janela->btDesfaz->click();
        mensagens.clear();
    }
    // Types a cell of a grid as the user does (the grid's rules follow).
    bool Digita(TZGrade* g, int linha, const char* campo, const QVariant& valor)
    {
        TZQuery* q = g->DataSet();
        return g->Modelo()->DefineValorCelula(linha, q->IndiceCampo(QString::fromLatin1(campo)), valor);
    }
    QStringList Coluna(TZQuery* q, const char* campo)
    {
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << q->FieldByName(campo).AsString();
        q->First();
        return l;
    }
    QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(campo).AsString(); }
    // Brings the tabs that hold a control to the front, as a person clicks them.
    static void MostraAba(QWidget* w)
    {
        for (QWidget* a = w; a && a->parentWidget(); a = a->parentWidget())
            if (qobject_cast<QStackedWidget*>(a->parentWidget()))
                if (auto* abas = qobject_cast<QTabWidget*>(a->parentWidget()->parentWidget()))
                    abas->setCurrentWidget(a);
    }
    static void Teclas(QWidget* w, const QString& texto)
    {
        for (const QChar ch : texto) {
            QKeyEvent p(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent r(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &p);
            QApplication::sendEvent(w, &r);
        }
    }
    // Types into a field as a person does: the Tab brings the focus with the text selected,
    // the keys replace it, the Tab takes the focus away.
    void Escreve(QLineEdit* e, const QString& texto)
    {
        MostraAba(e);
        e->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        e->selectAll();
        if (texto.isEmpty())
            e->del();
        Teclas(e, texto);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(e, &tab);
        QApplication::processEvents();
        EXPECT_FALSE(e->hasFocus()) << e->objectName().toStdString();
    }
    // The grid cell of a row and field.
    static QModelIndex Celula(TZGrade* g, int linha, const char* campo)
    {
        for (int c = 0; c < g->Modelo()->columnCount(); ++c) {
            const int k = g->Modelo()->CampoDaColuna(c);
            if (k >= 0 && g->DataSet()->Fields(k).FieldName().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
                return g->model()->index(linha, c);
        }
        return QModelIndex();
    }
    // Opens the editor of a cell as a double click does.
    static QWidget* AbreCelula(TZGrade* g, int linha, const char* campo)
    {
        MostraAba(g);
        const QModelIndex i = Celula(g, linha, campo);
        if (!i.isValid())
            return nullptr;
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        QApplication::processEvents();
        return g->indexWidget(i);
    }
    // The cell's editor is left as by a click elsewhere: its text goes into the cell.
    static void DeixaCelula(TZGrade* g, QWidget* editor)
    {
        QMetaObject::invokeMethod(g, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(g, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Types into a cell of a grid and leaves it.
    void DigitaCelula(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = AbreCelula(g, linha, campo);
        auto* linhaTexto = qobject_cast<QLineEdit*>(editor);
        if (!linhaTexto && editor)
            linhaTexto = editor->findChild<QLineEdit*>();
        ASSERT_TRUE(linhaTexto) << campo;
        linhaTexto->selectAll();
        Teclas(linhaTexto, texto);
        DeixaCelula(g, editor);
    }
    // Opens the list of a cell, picks the entry that starts with `item` and leaves the cell.
    void EscolheCelula(TZGrade* g, int linha, const char* campo, const QString& item)
    {
        auto* lista = qobject_cast<QComboBox*>(AbreCelula(g, linha, campo));
        ASSERT_TRUE(lista) << campo;
        const int k = lista->findText(item, Qt::MatchStartsWith);
        ASSERT_GE(k, 0) << item.toStdString();
        lista->setCurrentIndex(k);
        DeixaCelula(g, lista);
    }
    // The consumables account also in branch 002, under the same title as branch 001's.
    void ContaDaFilial002(bool existe)
    {
        ExecutaComoSuperusuario(s_banco, existe ? QStringLiteral("INSERT INTO zelvar.ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA)"
                                                                 " VALUES ('002', 11, 'G', 'Material de consumo', 'O')")
                                                : QStringLiteral("DELETE FROM zelvar.ZV_CTA WHERE CODFIL = '002' AND SEQUEN = '        11'"));
    }
    // The window closed and opened again (its lists read anew).
    void ReabreJanela()
    {
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1100, 750);
        janela->show();
        QApplication::setActiveWindow(janela);
    }
    // The title of a plain message box.
    static QString TituloSimples()
    {
        const QString t = QCoreApplication::applicationName();
        return t.isEmpty() ? QStringLiteral("Tarvix") : t;
    }
    QStringList mensagens;
    QMap<QString, int> respostas;
    std::unique_ptr<TdmRegCompras> dm;
    QPointer<TfrmRegCompras> janela;
    std::unique_ptr<QTemporaryDir> m_ini;
};

const QString PerguntaXml = QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?");
} // namespace

TEST(RegrasAbertura, NumeroNotaPercentuaisEValores)
{
    EXPECT_EQ(NumeroNotaCompra("000123"), "      123");
    EXPECT_EQ(NumeroNotaCompra("0"), "        0");
    EXPECT_EQ(NumeroNotaCompra("  0042 "), "       42");
    EXPECT_EQ(NumeroNotaCompra(""), "         ");
    struct Caso {
        const char *valor, *base, *percentual;
    } percentuais[] = {{"250", "1000", "25"}, {"100", "300", "33.33"}, {"200", "300", "66.67"},
                       {"1", "8", "12.5"}, {"0.125", "1", "12.5"}, {"1", "800", "0.12"}, {"3", "800", "0.38"}};
    for (const Caso& c : percentuais) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(PercentualRateio(Currency::DoTexto(c.valor), Currency::DoTexto(c.base))->ParaTexto(), c.percentual);
    }
    EXPECT_FALSE(PercentualRateio(Currency::DoTexto("5"), Currency()).has_value());
    EXPECT_EQ(ValorRateio(Currency::DoTexto("33.33"), Currency::DoTexto("1000")).ParaTexto(), "333.3");
    EXPECT_EQ(ValorRateio(Currency::DoTexto("33.34"), Currency::DoTexto("1000")).ParaTexto(), "333.4");
    EXPECT_EQ(ValorRateio(Currency::DoTexto("12.5"), Currency::DoTexto("0.1")).ParaTexto(), "0.01"); // 0.0125
    EXPECT_EQ(ValorRateio(Currency::DoTexto("50"), Currency()).ParaTexto(), "0");
    EXPECT_EQ(ArredondaCentavos(Currency::DoTexto("0.125")).ParaTexto(), "0.12");
    EXPECT_EQ(ArredondaCentavos(Currency::DoTexto("0.375")).ParaTexto(), "0.38");
    EXPECT_EQ(ArredondaCentavos(Currency::DoTexto("-0.125")).ParaTexto(), "-0.12");
    Currency v;
    ASSERT_TRUE(LeValorTexto("1.234,56", v));
    EXPECT_EQ(v.ParaTexto(), "1234.56");
    EXPECT_FALSE(LeValorTexto("", v));
    EXPECT_FALSE(LeValorTexto("abc", v));
    QDate d;
    ASSERT_TRUE(LeEntradaParcela("05/03/2024;1.234,56", d, v));
    EXPECT_EQ(d, QDate(2024, 3, 5));
    EXPECT_EQ(v.ParaTexto(), "1234.56");
    EXPECT_FALSE(LeEntradaParcela("31/02/2024;1,00", d, v));
    EXPECT_FALSE(LeEntradaParcela("05/03/2024;", d, v));
}

// The selection of the header: one row per branch with the highest SEQUEN; a blank
// subseries matches a blank stored one however it was stored ('', blanks or NULL); the
// account must exist; typed keys are bound, never spliced.
TEST_F(AberturaCompra, SelecaoDaCompraPelaNota)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "UPDATE zelvar.ZV_COM SET SUBSER = '' WHERE SEQUEN = '    710002';"
        "UPDATE zelvar.ZV_COM SET SUBSER = '   ' WHERE SEQUEN = '    710004';"
        "UPDATE zelvar.ZV_COM SET SUBSER = '  1' WHERE SEQUEN = '    710006'"));
    struct Caso {
        const char *numnot, *subser;
        const char* esperado; // CODFIL/SEQUEN of the rows
    } casos[] = {
        {"     7001", "", "001/    700001"},
        {"     7002", "", "001/    710002"},                  // stored ''
        {"     7004", "", "001/    710004|002/    710014"},   // blanks in 001, NULL in 002
        {"     7005", "", ""},                                // no account row
        {"     7006", "", ""},                                // subseries 1 stored
        {"     7006", "  1", "001/    710006"},
        {"     7007", "", "001/    710071"},                  // the later of the branch
        {"     7001' OR '1' = '1", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numnot);
        TZQuery* q = dm->qrDin_Compra;
        const bool branco = QString::fromLatin1(c.subser).trimmed().isEmpty();
        dm->MontaSQLCompra(false, branco);
        q->ParamByName("FILFOR").SetAsString("001");
        q->ParamByName("CODFOR").SetAsString("   401");
        q->ParamByName("CODSER").SetAsString("1");
        q->ParamByName("NUMNOT").SetAsString(QString::fromLatin1(c.numnot));
        if (!branco)
            q->ParamByName("SUBSER").SetAsString(QString::fromLatin1(c.subser));
        q->Open();
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << Txt(q, "CODFIL") + "/" + Txt(q, "SEQUEN");
        EXPECT_EQ(linhas.join('|').toStdString(), c.esperado);
        q->Close();
    }
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_COM SET SUBSER = NULL"
                                                    " WHERE SEQUEN IN ('    710002', '    710004', '    710006')"));
    // The columns of the selection: an item without a value is no discount; the computed
    // slots are floats; the installation's own supplier and address columns come once,
    // without their keys, which would repeat the purchase's.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "UPDATE zelvar.ZV_ICO SET VLRITE = NULL WHERE SEQUEN = '    710004';"
        "INSERT INTO zelvar.TP_CLI (FILCLI, CODCLI, TIMEFU, VIP) VALUES ('001', '   401', 'Time da casa', 'S')"));
    {
        TZQuery* q = dm->qrDin_Compra;
        dm->MontaSQLCompra(true);
        q->ParamByName("CODFIL").SetAsString("001");
        q->ParamByName("SEQUEN").SetAsString("    710004");
        q->Open();
        ASSERT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(Txt(q, "TOT_VLRDES"), "0");
        EXPECT_EQ(Txt(q, "TIMEFU"), "Time da casa");
        EXPECT_EQ(Txt(q, "VIP"), "S");
        EXPECT_NE(q->FindField("PONREF"), nullptr);
        EXPECT_EQ(q->NomesCamposDados().filter(QRegularExpression("^(CODFIL|NUMEND|FILCLI)$", QRegularExpression::CaseInsensitiveOption)).size(), 2);
        for (const char* f : {"COMCOF", "COMPIS", "TOT_VLRMOV", "VLRNOT_SUBSTT", "FCP_ST"})
            EXPECT_EQ(q->FieldByName(f).Value().typeId(), QMetaType::Double) << f;
        EXPECT_EQ(Txt(q, "TITCTA"), "3.1.1 - Mercadorias para revenda");
        q->Close();
    }
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "UPDATE zelvar.ZV_ICO SET VLRITE = 75 WHERE SEQUEN = '    710004';"
        "DELETE FROM zelvar.TP_CLI WHERE FILCLI = '001' AND CODCLI = '   401'"));
    // The registered-and-open count (settled counts, cancelled does not), also bound.
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7001", ""), 1);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7002", "   "), 1);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7003", ""), 0);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7004", ""), 2);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7006", "2"), 0);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7006", ""), 1);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7001' OR '1'='1", ""), 0);
    EXPECT_EQ(dm->ContaComprasNota("001", "", "7001", ""), 0);
}

TEST_F(AberturaCompra, NotaDesconhecidaAbreCompraNovaComSeusPadroes)
{
    // Yes to the XML question runs the NF-e import, and nothing else.
    int importacoes = 0;
    DefineImportacaoNFe([&](TfrmRegCompras&) { ++importacoes; });
    respostas[PerguntaXml] = idYes;
    Nota("401", "1", "000900");
    EXPECT_EQ(importacoes, 1);
    EXPECT_FALSE(janela->CompraAberta);

    respostas[PerguntaXml] = idNo;
    mensagens.clear();
    // The radio as a purchase apportioned by weight left it: the new one still takes the
    // configuration's apportioning.
    janela->rbRateioPeso->setChecked(true);
    Nota("401", "1", "000900");
    EXPECT_EQ(mensagens, QStringList{"Confirmação: " + PerguntaXml});
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_EQ(janela->edNroNota->text(), "      900");
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_TRUE(CompraNova);
    TZQuery* c = dm->qrDin_Compra;
    EXPECT_EQ(c->State(), TZDataSetState::dsInsert);
    const QDateTime servidor = Conexao()->ExecSQLScalar("SELECT LOCALTIMESTAMP(0)").toDateTime();
    struct Campo {
        const char *nome, *valor;
    } campos[] = {{"CODFIL", "001"}, {"FILFOR", "001"}, {"CODFOR", "   401"}, {"TIPPAR", "F"}, {"CODSER", "1"},
                  {"NUMNOT", "      900"}, {"FLGEST", "A"}, {"NOTESP", "F"}, {"VLRLIQ", "0"}, {"VLRBON", "0"},
                  {"DESCON", "0"}, {"CODMOE", "0"}, {"TIPFRE", "9"}, {"RATEIO_FRETE", "V"}, {"INCOJU", "D"},
                  {"INTPJU", "S"}, {"INTPMU", "%"}, {"FILCTA", "001"}, {"SEQCTA", "        10"}, {"TIPCTA", "G"},
                  {"TITCTA", "3.1.1 - Mercadorias para revenda"}, {"ATUCUS", "T"}};
    for (const Campo& f : campos)
        EXPECT_EQ(Txt(c, f.nome).toStdString(), f.valor) << f.nome;
    EXPECT_LE(qAbs(c->FieldByName("DATCMP").AsDateTime().secsTo(servidor)), 60);
    EXPECT_EQ(c->FieldByName("DATOPE").AsDateTime(), c->FieldByName("DATCMP").AsDateTime());
    EXPECT_TRUE(c->FieldByName("SEQUEN").IsNull());
    // Cost centres seeded with the default account's percentages and no values; one
    // business unit "0"; no account row.
    EXPECT_EQ(Coluna(dm->qrDin_CentroDeCusto, "CODCUS"), (QStringList{"1", "2"}));
    EXPECT_EQ(Coluna(dm->qrDin_CentroDeCusto, "VIRTUAL"), (QStringList{"60", "40"}));
    EXPECT_EQ(Coluna(dm->qrDin_CentroDeCusto, "VLRRAT"), (QStringList{"", ""}));
    EXPECT_EQ(Coluna(dm->CentroDeResultados, "CODCTR"), QStringList{"0"});
    EXPECT_TRUE(dm->ContasContabeis->IsEmpty());
    EXPECT_TRUE(dm->qr_Produto->IsEmpty());
    // Editable: the item, instalment and commitment controls are on, the keys locked.
    for (QWidget* w : std::initializer_list<QWidget*>{janela->btIncluiItem, janela->btIncluiParcela, janela->btSugereParcela,
                                                      janela->ckSemCompromisso, janela->btOk})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(janela->edNroNota->isEnabled());
    EXPECT_FALSE(janela->btDesativa->isEnabled());
    EXPECT_TRUE(janela->pcNegocios->isTabVisible(janela->pcNegocios->indexOf(janela->tsParcelamentos)));
    EXPECT_TRUE(janela->bt_EditarNFE->isHidden());
    // Nothing reached the database.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_COM WHERE CODFOR = '   401' AND NUMNOT = '      900'").toInt(), 0);
}

TEST_F(AberturaCompra, CompraGravadaAbreTravadaComCamposFiscaisLiberados)
{
    for (int permissao : {35, 39}) {
        SCOPED_TRACE(permissao);
        Permissoes({permissao, 39});
        mensagens.clear();
        // The registered note loads at once (no XML question), also for a reader.
        Nota("401", "1", "7001");
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_EQ(ModoCompra, "E");
        EXPECT_FALSE(CompraNova);
        TZQuery* itens = dm->qr_Produto;
        ASSERT_EQ(itens->RecordCount(), 1);
        // Locked but for the fiscal columns; the CFOP and the reductions only for a buyer.
        for (const char* campo : {"REFPRO", "QTDCOM", "VLRMOV", "VLRUNI"})
            EXPECT_TRUE(itens->FieldByName(campo).ReadOnly) << campo;
        for (const char* campo : {"CODCST", "NUMITE", "VLRICM", "ICMITEDIF", "SITPIS", "CODNCM", "FILLOT", "VLRFCP_RET"})
            EXPECT_FALSE(itens->FieldByName(campo).ReadOnly) << campo;
        EXPECT_EQ(itens->FieldByName("CODCFO").ReadOnly, permissao != 35);
        EXPECT_EQ(itens->FieldByName("REDITE").ReadOnly, permissao != 35);
        EXPECT_FALSE(dm->qr_Servicos->FieldByName("CODFIL").ReadOnly);
        EXPECT_TRUE(dm->qr_Servicos->FieldByName("QTDCOM").ReadOnly);
        // The item's NCM is the product's current one.
        EXPECT_EQ(Txt(itens, "CODNCM"), Conexao()->ExecSQLScalar("SELECT CODNCM FROM ZV_PRO WHERE CODMAT = '005001'").toString());
        for (QWidget* w : std::initializer_list<QWidget*>{janela->btIncluiItem, janela->btIncluiParcela, janela->ckSemCompromisso})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(janela->FlagCom->toolTip(), "Esta compra está em aberto.");
        EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "150,00");
        EXPECT_EQ(Coluna(dm->PagCompra, "NUMERO"), QStringList{" 1- 0"});
        EXPECT_FALSE(janela->bt_EditarNFE->isHidden());
        EXPECT_FALSE(janela->TemParcelaPaga);
        // Nothing was changed by the load: Desfaz asks nothing.
        EXPECT_FALSE(dm->AlteracoesPendentes());
        janela->btDesfaz->click();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    }
    // A settled purchase with a paid instalment: it may not be cancelled.
    Permissoes({35});
    Nota("401", "1", "7002");
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_TRUE(janela->TemParcelaPaga);
    EXPECT_FALSE(janela->btDesativa->isEnabled());
    EXPECT_EQ(janela->FlagCom->toolTip(), "Esta compra já foi quitada.");
    // A second load over an open purchase does nothing.
    janela->edNroNota->setText("7001");
    EXPECT_TRUE(janela->CarregaCompra());
    EXPECT_EQ(Txt(dm->qrDin_Compra, "SEQUEN"), "    710002");
}

TEST_F(AberturaCompra, NotaEmDuasFiliaisAbreAPesquisa)
{
    int pesquisas = 0;
    // Cancelled: no purchase, the keys stay.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        ++pesquisas;
        EXPECT_TRUE(qobject_cast<TfrmAchaCom*>(&d)->ModoNotaCancelada());
        d.reject();
    });
    Nota("401", "1", "7004");
    EXPECT_EQ(pesquisas, 1);
    EXPECT_FALSE(janela->CompraAberta);
    EXPECT_TRUE(janela->btBusca->isEnabled());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();

    // The branch 002's purchase chosen: that very one opens, stored.
    DefineRoteiroPesquisas([&](TfrmAchaBase& base) {
        ++pesquisas;
        auto* d = qobject_cast<TfrmAchaCom*>(&base);
        TZQuery* q = d->Grade()->DataSet();
        ASSERT_EQ(q->RecordCount(), 2);
        for (int i = 0; i < q->RecordCount(); ++i) {
            d->EscolheLinha(i);
            if (q->FieldByName("CODFIL").AsString() == "002")
                break;
        }
        d->Tecla(Qt::Key_F12);
    });
    Nota("401", "1", "7004");
    EXPECT_EQ(pesquisas, 2);
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(Txt(dm->qrDin_Compra, "OBSERV"), "Nota na loja");
    EXPECT_EQ(ModoCompra, "E");

    // A reader is not asked: the first purchase found is shown.
    Desfaz();
    Permissoes({39});
    Nota("401", "1", "7004");
    EXPECT_EQ(pesquisas, 2);
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_EQ(Txt(dm->qrDin_Compra, "OBSERV"), "Nota na matriz");
}

TEST_F(AberturaCompra, NotaCanceladaResgataItensEMoveVinculos)
{
    // The search of the cancelled note: "Novo".
    DefineRoteiroPesquisas([](TfrmAchaBase& base) {
        auto* d = qobject_cast<TfrmAchaCom*>(&base);
        ASSERT_TRUE(d->ModoNotaCancelada());
        d->Clica("btNovo");
    });
    const QString resgate = QStringLiteral("Deseja resgatar itens da nota cancelada?");
    // No to the rescue: a new purchase without items.
    Nota("401", "1", "7003");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.contains("Confirmação: " + resgate)) << mensagens.join('|').toStdString();
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_TRUE(dm->qr_Produto->IsEmpty());
    Desfaz();

    respostas[resgate] = idYes;
    Nota("401", "1", "7003");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_EQ(dm->qrDin_Compra->State(), TZDataSetState::dsInsert);
    TZQuery* itens = dm->qr_Produto;
    ASSERT_EQ(itens->RecordCount(), 2);
    // The cancelled note's items 1 and 3 come as 1 and 2.
    EXPECT_EQ(Coluna(itens, "NUMITE"), (QStringList{"1", "2"}));
    EXPECT_EQ(Coluna(itens, "CODTAM"), (QStringList{"1", "2"}));
    EXPECT_EQ(Coluna(itens, "QTDCOM"), (QStringList{"5", "8"}));
    EXPECT_EQ(Coluna(itens, "VLRMOV"), (QStringList{"375", "600"}));
    EXPECT_EQ(Coluna(itens, "SITMOV"), (QStringList{"N", "N"}));
    EXPECT_EQ(Coluna(itens, "LANEST"), (QStringList{"S", "S"}));
    for (const char* limpo : {"ICO_BASRET", "ICO_VLRRET", "ICO_VLRFRE", "CSTXML"})
        EXPECT_EQ(Coluna(itens, limpo), (QStringList{"", ""})) << limpo;
    EXPECT_EQ(Coluna(itens, "CODFIL"), (QStringList{"001", "001"}));
    EXPECT_EQ(Coluna(itens, "SEQUEN"), (QStringList{"", ""}));
    // Line 1 continues as the open line 2 (order position 5); line 3's continuation holds
    // fewer than the 8 bought: the link is dropped.
    EXPECT_EQ(Coluna(itens, "OLDCODFIL"), (QStringList{"001", ""}));
    EXPECT_EQ(Coluna(itens, "OLDNUMPED"), (QStringList{"      90", ""}));
    EXPECT_EQ(Coluna(itens, "OLDNUMITE"), (QStringList{"2", ""}));
    EXPECT_EQ(Coluna(itens, "OLDORDITE"), (QStringList{"5", ""}));
    // The columns are locked again to the entry columns of a new purchase.
    EXPECT_FALSE(itens->FieldByName("QTDCOM").ReadOnly);
    EXPECT_TRUE(itens->FieldByName("DESMAT").ReadOnly);
    // A complementary note keeps no order link. No control of the window gives a new
    // purchase its NF-e purpose before the rescue runs (the NF-e load brings it), so the
    // move is asked for here as the load asks for it, item by item.
    dm->qrDin_Compra->FieldByName("FINNFE").SetAsString("2");
    itens->First();
    janela->RevinculaItemPedido();
    EXPECT_EQ(Txt(itens, "OLDCODFIL"), "");
    EXPECT_EQ(Txt(itens, "OLDNUMITE"), "");
    // The rescue and the moved links are in memory only: the cancelled purchase and the
    // order are as they were.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_ICO WHERE SEQUEN = '    710003' AND SITMOV = 'C'").toInt(), 2);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_IPE WHERE NUMPED = '      90' AND FLGEST = 'A'").toInt(), 2);
}

TEST_F(AberturaCompra, ParadasAntesDeAbrir)
{
    // A freight document of the same note (not a purchase): it exists as "Frete".
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "INSERT INTO zelvar.ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, FILCTA, SEQCTA, TIPCTA)"
        " VALUES ('001', '    710090', '001', '   401', '1', '      950', 'T', 'A', '001', 10, 'G')"));
    struct Caso {
        const char* sql;  // before
        const char *codfor, *serie, *numero;
        const char* mensagem;
        bool abre;
        const char* lida; // the purchase left read in the header query (none: closed)
    } casos[] = {
        {"", "401", "", "951", "Erro: Dados incompletos.", false, nullptr},  // no series
        {"", "401", "1", "950", "{simples}: Este documento já existe como Frete", false, nullptr},
        {"", "703", "1", "952", "Erro: Não se pode registrar compras para um fornecedor desativado.", false, nullptr},
        {"UPDATE zelvar.ZV_IED SET INCLUI = 'F'", "401", "1", "953", "Aviso: Não é possível incluir compras.", false, nullptr},
        // Alteration off: the purchase is read, nothing else is prepared, the keys stay.
        {"UPDATE zelvar.ZV_IED SET INCLUI = 'T', ALTERA = 'F'", "401", "1", "7001", "Aviso: Não é possível alterar compras.",
         false, "    700001"},
        {"UPDATE zelvar.ZV_IED SET ALTERA = 'T'", "401", "7", "954", nullptr, false, nullptr},  // series 7 refused
        {"", "401", "1", "955", "", true, ""},
    };
    respostas[PerguntaXml] = idNo;
    DefineAutorizador([](QString&, QString&, int, bool) { return 1; });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        if (*c.sql)
            ExecutaComoSuperusuario(s_banco, QString::fromLatin1(c.sql));
        mensagens.clear();
        Nota(c.codfor, c.serie, c.numero);
        EXPECT_EQ(janela->CompraAberta, c.abre);
        mensagens.removeAll("Confirmação: " + PerguntaXml);
        if (c.mensagem) {
            EXPECT_EQ(mensagens.join('|'), QString::fromUtf8(c.mensagem).replace("{simples}", TituloSimples()));
        } else {
            EXPECT_EQ(mensagens.size(), 2) << mensagens.join('|').toStdString(); // announced, refused
        }
        TZQuery* cab = dm->qrDin_Compra;
        if (c.lida) {
            ASSERT_TRUE(cab->Active());
            EXPECT_EQ(Txt(cab, "SEQUEN").toStdString(), c.lida);
        } else {
            EXPECT_FALSE(cab->Active());
        }
        if (!c.abre && !c.lida) {
            EXPECT_TRUE(janela->btBusca->isEnabled());
        }
        if (!c.abre) {
            EXPECT_TRUE(janela->edNroNota->isEnabled());
            EXPECT_FALSE(dm->PagCompra->Active() && !dm->PagCompra->IsEmpty());
            EXPECT_FALSE(dm->qrDin_CentroDeCusto->Active() && !dm->qrDin_CentroDeCusto->IsEmpty());
        }
    }
    // The series refused was not created; one authorised is.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_FIS WHERE ORIGEM = 'C' AND CODSER = '7'").toInt(), 0);
    Desfaz();
    DefineAutorizador([](QString&, QString&, int, bool) { return 0; });
    Nota("401", "7", "954");
    EXPECT_TRUE(janela->CompraAberta);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_FIS WHERE ORIGEM = 'C' AND CODSER = '7'").toInt(), 1);
    // Without permission 35 a note that is not registered is refused.
    Desfaz();
    Permissoes({39});
    Nota("401", "1", "956");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário não tem permissão para \"35 - Digitar Compras\"!"});
    EXPECT_FALSE(janela->CompraAberta);
}

TEST_F(AberturaCompra, ParcelasSugeridasExcluidasERenumeradas)
{
    respostas[PerguntaXml] = idNo;
    Nota("401", "1", "960");
    ASSERT_TRUE(janela->CompraAberta);
    TZQuery* pag = dm->PagCompra;
    // Nothing to pay: refused.
    mensagens.clear();
    janela->btSugereParcela->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: O valor líquido da nota é zero, não há valor a pagar!"});
    Escreve(janela->edValorLiq, "1.000,00");
    Escreve(janela->dbDESPAR, "10,00");
    ASSERT_EQ(Txt(dm->qrDin_Compra, "VLRLIQ"), "1000");
    ASSERT_EQ(Txt(dm->qrDin_Compra, "DESPAR"), "10");
    // The generator cancelled: nothing changes.
    QList<TParcelamentoMostrado> mostrados;
    RespondeParcelamento({.Cancela = true}, &mostrados);
    janela->btSugereParcela->click();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(mostrados[0].Total, Currency(1010));
    EXPECT_EQ(mostrados[0].Primeira, dm->qrDin_Compra->FieldByName("DATCMP").AsDate());
    EXPECT_TRUE(pag->IsEmpty());
    // Confirmed with three decimals: one instalment per line, the remainder on the first.
    RespondeParcelamento({.Numero = 3, .Intervalo = 31, .Primeira = QDate(2024, 3, 5), .Precisao = 3,
                          .Resto = rpPrimeiraParcela});
    janela->btSugereParcela->click();
    EXPECT_EQ(Coluna(pag, "NUMPAR"), (QStringList{" 1", " 2", " 3"}));
    EXPECT_EQ(Coluna(pag, "SUBPAR"), (QStringList{" 0", " 0", " 0"}));
    EXPECT_EQ(pag->FieldByName("DATVEN").AsDate(), QDate(2024, 3, 5));
    EXPECT_EQ(Coluna(pag, "VLRPAR"), (QStringList{"336.666", "336.667", "336.667"}));
    // Each value rounded to cents: 336.67 three times.
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "1.010,01");
    // A second suggestion replaces the first.
    janela->btSugereParcela->click();
    EXPECT_EQ(pag->RecordCount(), 3);
    // The second deleted: renumbered 1 and 2, the footer follows.
    pag->SetRecNo(2);
    janela->btExcluiParcela->click();
    EXPECT_EQ(Coluna(pag, "NUMPAR"), (QStringList{" 1", " 2"}));
    EXPECT_EQ(Coluna(pag, "VLRPAR"), (QStringList{"336.666", "336.667"}));
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "673,34");
    // One included and typed in the grid: numbered at its first change.
    janela->btIncluiParcela->click();
    ASSERT_TRUE(Digita(janela->GridParcelas, pag->RecNo() - 1, "VLRPAR", "10,00"));
    EXPECT_EQ(Coluna(pag, "NUMPAR"), (QStringList{" 1", " 2", " 3"}));
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "683,34");
    // "Nota Fiscal": no instalment tab, no instalment expenses; the instalments stay.
    janela->rbNotaFiscal->click();
    EXPECT_FALSE(janela->pcNegocios->isTabVisible(janela->pcNegocios->indexOf(janela->tsParcelamentos)));
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("DESPAR").AsString(), "0");
    EXPECT_EQ(pag->RecordCount(), 3);
    janela->rbNFFatura->click();
    EXPECT_TRUE(janela->pcNegocios->isTabVisible(janela->pcNegocios->indexOf(janela->tsParcelamentos)));
    // Cancelled again: the instalments stay as they were.
    RespondeParcelamento({.Cancela = true});
    janela->btSugereParcela->click();
    EXPECT_EQ(Coluna(pag, "VLRPAR"), (QStringList{"336.666", "336.667", "10"}));
    // Nothing is written before the save.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_PAG WHERE DATVEN = '2024-03-05'").toInt(), 0);
}

// No control of this window renumbers a stored purchase's items yet (the item deletion
// will): the renumbering is run here as it will run it.
TEST_F(AberturaCompra, ItensRenumeradosLevamSeusLotes)
{
    // The stored purchase 7006 holds items 1 and 3; item 3 has a lot.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "INSERT INTO zelvar.ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM, VLRMOV,"
        " VLRITE, UNIVEN, UNICOM, VALCON, CODMOE, COM_DATOPE, SITMOV, LANEST)"
        " VALUES ('001', '    710006', 3, '001', '005001', 1, 2, '0', 1, 1, 10, 10, 'UN', 'UN', 1, 1, '2026-11-10', 'N', 'S');"
        "INSERT INTO zelvar.ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, NUMLOT) VALUES"
        " ('001', '    900001', '001', '005001', 1, 2, 'L-3');"
        "INSERT INTO zelvar.ZV_ICOXLOT (CODFIL, FILICO, SEQICO, ITEICO, FILLOT, SEQLOT, QTDMOV)"
        " VALUES ('001', '001', '    710006', 3, '001', '    900001', 1)"));
    Nota("401", "1", "7006");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna(dm->qr_Produto, "NUMITE"), (QStringList{"1", "3"}));
    ASSERT_EQ(Coluna(dm->qrItemxLote, "ITEICO"), QStringList{"3"});
    janela->RenumeraLinhas(1);
    EXPECT_EQ(Coluna(dm->qr_Produto, "NUMITE"), (QStringList{"1", "2"}));
    EXPECT_EQ(Coluna(dm->qrItemxLote, "ITEICO"), QStringList{"2"});
    EXPECT_EQ(Coluna(dm->qr_Produto, "CODMOE"), (QStringList{"1", "1"}));
}

// A stored purchase's apportionments: percentages from the stored values, the stored rows
// waiting in memory to be replaced by the save, each grid on the last row copied.
TEST_F(AberturaCompra, RateiosDeUmaCompraGravada)
{
    Nota("401", "1", "7006");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* cus = dm->qrDin_CentroDeCusto;
    EXPECT_EQ(cus->RecNo(), 2);
    // Stored values 250 and 750: 25 and 75 percent; the stored rows wait for the save.
    EXPECT_EQ(Coluna(cus, "VIRTUAL"), (QStringList{"25", "75"}));
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VLRRAT"), "1.000,00");
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VIRTUAL"), "100,00");
    EXPECT_EQ(Coluna(dm->CentroDeResultados, "VIRTUAL"), QStringList{"100"});
    EXPECT_EQ(Coluna(dm->ContasContabeis, "VIRTUAL"), QStringList{"100"});
    EXPECT_EQ(Coluna(dm->ContasContabeis, "DESCTA"), QStringList{"3.1.1 - Mercadorias para revenda"});
    for (TZQuery* gravado : {dm->qrDin_TabTemp, dm->qrDin_TabTemp2, dm->qrDin_TabTemp3}) {
        EXPECT_TRUE(gravado->IsEmpty()) << gravado->objectName().toStdString();
        EXPECT_TRUE(gravado->UpdatesPending());
    }
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_CUS WHERE SEQUEN = '    710006'").toInt(), 2);

    // Two accounts: the grid stays on the last one copied.
    Desfaz();
    ContaDaFilial002(true);
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "INSERT INTO zelvar.ZV_COMXCTA (CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, TIPNOT, VLRRAT)"
        " VALUES ('001', '    710006', '002', 11, 'G', 'C', 500)"));
    Nota("401", "1", "7006");
    ASSERT_TRUE(janela->CompraAberta);
    TZQuery* contas = dm->ContasContabeis;
    ASSERT_EQ(contas->RecordCount(), 2);
    EXPECT_EQ(contas->RecNo(), 2);
    const QString ultima = Conexao()->ExecSQLScalar(
        "SELECT FILCTA || '/' || SEQCTA FROM ZV_COMXCTA WHERE SEQUEN = '    710006' AND FILCTA = '002'").toString();
    EXPECT_EQ(Txt(contas, "FILCTA") + "/" + Txt(contas, "SEQCTA"), ultima);
    EXPECT_EQ(Coluna(contas, "VIRTUAL"), (QStringList{"66.67", "33.33"}));
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DELETE FROM zelvar.ZV_COMXCTA WHERE SEQUEN = '    710006' AND FILCTA = '002'"));
    ContaDaFilial002(false);

    // Stored values that sum to 0: the percentages show 0.
    Desfaz();
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_CUS SET VLRRAT = 0 WHERE SEQUEN = '    710006'"));
    Nota("401", "1", "7006");
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_EQ(Coluna(dm->qrDin_CentroDeCusto, "VIRTUAL"), (QStringList{"0", "0"}));
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "UPDATE zelvar.ZV_CUS SET VLRRAT = CASE CODCUS WHEN 1 THEN 250 ELSE 750 END WHERE SEQUEN = '    710006'"));
}

// A new purchase's apportionments as the buyer fills them: the net value typed brings the
// account's default split, then percentages or values are typed in the grids against it.
TEST_F(AberturaCompra, RateiosDigitadosNosDoisSentidos)
{
    ContaDaFilial002(true);
    ReabreJanela();
    respostas[PerguntaXml] = idNo;
    Nota("401", "1", "974");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* cus = dm->qrDin_CentroDeCusto;
    TZQuery* un = dm->CentroDeResultados;
    TZQuery* contas = dm->ContasContabeis;
    Escreve(janela->edValorLiq, "1.000,00");
    ASSERT_EQ(Txt(dm->qrDin_Compra, "VLRLIQ"), "1000") << janela->edValorLiq->text().toStdString() << " ro "
        << janela->edValorLiq->isReadOnly() << " vis " << janela->edValorLiq->isVisible() << " foco "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
    EXPECT_EQ(Coluna(cus, "VIRTUAL"), (QStringList{"60", "40"}));
    EXPECT_EQ(Coluna(cus, "VLRRAT"), (QStringList{"600", "400"}));
    EXPECT_EQ(Coluna(contas, "DESCTA"), QStringList{"3.1.1 - Mercadorias para revenda"});

    // Percentages typed against the net value 1.000,00: values.
    janela->btInsereCentroDeCusto->click();
    DigitaCelula(janela->GridCentroDeCusto, 2, "CODCUS", "3");
    for (int i = 0; i < 3; ++i)
        DigitaCelula(janela->GridCentroDeCusto, i, "VIRTUAL", i == 2 ? "33,34" : "33,33");
    EXPECT_EQ(Coluna(cus, "CODCUS"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Coluna(cus, "VLRRAT"), (QStringList{"333.3", "333.3", "333.4"}));
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VLRRAT"), "1.000,00");
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VIRTUAL"), "100,00");
    // Delete buttons: the current row; an empty grid stays empty.
    janela->btApagaCentroDeCusto->click();
    EXPECT_EQ(cus->RecordCount(), 2);
    janela->btApaga->click();
    janela->btApaga->click();
    EXPECT_TRUE(un->IsEmpty());

    // The account column: the title is the same in two branches; the one chosen (by its
    // key) goes into the row.
    EscolheCelula(janela->GridContasContabeis, 0, "DESCTA", "002/        11/G");
    EXPECT_EQ(Txt(contas, "FILCTA"), "002");
    EXPECT_EQ(Txt(contas, "SEQCTA"), "        11");
    EXPECT_EQ(Txt(contas, "TIPCTA"), "G");
    EXPECT_EQ(Txt(contas, "DESCTA"), "002-11 - Material de consumo") << "outside the chart's groups: branch and number";
    EscolheCelula(janela->GridContasContabeis, 0, "DESCTA", "001/        11/G");
    EXPECT_EQ(Txt(contas, "FILCTA"), "001");
    EXPECT_EQ(Txt(contas, "DESCTA"), "3.1.2 - Material de consumo");
    ContaDaFilial002(false);

    // Values typed against 300,00: percentages, the remainder not corrected.
    Desfaz();
    Nota("401", "1", "975");
    ASSERT_TRUE(janela->CompraAberta);
    Escreve(janela->edValorLiq, "300,00");
    janela->btInsereCentroDeCusto->click();
    DigitaCelula(janela->GridCentroDeCusto, 2, "CODCUS", "3");
    for (int i = 0; i < 3; ++i)
        DigitaCelula(janela->GridCentroDeCusto, i, "VLRRAT", "100,00");
    EXPECT_EQ(Coluna(cus, "VIRTUAL"), (QStringList{"33.33", "33.33", "33.33"}));
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VIRTUAL"), "99,99");
    // A net value with thousands points.
    Escreve(janela->edValorLiq, "1.234,56");
    DigitaCelula(janela->GridCentroDeCusto, 0, "VIRTUAL", "50,00");
    EXPECT_EQ(Coluna(cus, "VLRRAT")[0], "617.28");
    // Net value 0: typed values leave the percentages; typed percentages give 0.
    Escreve(janela->edValorLiq, "0,00");
    const QStringList antes = Coluna(cus, "VIRTUAL");
    DigitaCelula(janela->GridCentroDeCusto, 1, "VLRRAT", "5,00");
    EXPECT_EQ(Coluna(cus, "VIRTUAL"), antes);
    DigitaCelula(janela->GridCentroDeCusto, 1, "VIRTUAL", "10,00");
    for (const QString& v : Coluna(cus, "VLRRAT"))
        EXPECT_EQ(v, "0");
    // Business units skip the percentages at a net value of 0.
    ASSERT_EQ(Coluna(un, "VIRTUAL"), QStringList{"100"});
    DigitaCelula(janela->GridCentroDeResultados, 0, "VLRRAT", "7,00");
    EXPECT_EQ(Coluna(un, "VIRTUAL"), QStringList{"100"});
    // An empty net value: nothing is recomputed.
    Escreve(janela->edValorLiq, "");
    ASSERT_TRUE(janela->edValorLiq->text().isEmpty());
    DigitaCelula(janela->GridCentroDeResultados, 0, "VLRRAT", "7,00");
    DigitaCelula(janela->GridCentroDeResultados, 0, "VIRTUAL", "20,00");
    EXPECT_EQ(Coluna(un, "VLRRAT"), QStringList{"7"});
}

// What one purchase leaves must not reach the next: Desfaz, then a new note saved. The save
// here applies the stored apportionment sets as the real one does first (their deletions).
TEST_F(AberturaCompra, DesfazEUmaNotaNovaNaoHerdamACompraAnterior)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_COM SET RATEIO_FRETE = 'P' WHERE SEQUEN = '    710006'"));
    Nota("401", "1", "7006");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->rbRateioPeso->isChecked());
    Desfaz();
    int gravacoes = 0;
    DefineGravacaoCompra([&](TfrmRegCompras&) {
        ++gravacoes;
        for (int g = 0; g < 3; ++g)
            if (dm->RateioGravado(g)->Active())
                dm->RateioGravado(g)->ApplyUpdates();
        return 0;
    });
    respostas[PerguntaXml] = idNo;
    Nota("401", "1", "976");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_EQ(Txt(dm->qrDin_Compra, "RATEIO_FRETE"), Conexao()->ExecSQLScalar("SELECT COALESCE(RATEIO_FRETE, 'V') FROM ZV_CFG").toString());
    janela->btOk->click();
    EXPECT_EQ(gravacoes, 1);
    DefineGravacaoCompra(nullptr);
    for (const char* tabela : {"ZV_CUS", "ZV_CTR", "ZV_COMXCTA"})
        EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SEQUEN = '    710006'").arg(tabela)).toInt(),
                  QString::fromLatin1(tabela) == "ZV_CUS" ? 2 : 1)
            << tabela;
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_COM SET RATEIO_FRETE = 'V' WHERE SEQUEN = '    710006'"));
}

// The commitment radio of a stored purchase: a "Nota Fiscal" or a bonus-only note opens on
// "Nota Fiscal" without the instalment tab, its instalment expenses zeroed, and the header
// still in edit (the radio's handler runs before the header is put in edit); a deactivated
// purchase keeps the general tab disabled.
TEST_F(AberturaCompra, CompromissoESituacaoDaCompraGravada)
{
    struct Caso {
        const char* sql;
        bool notaFiscal, fichaGeral;
    } casos[] = {
        {"NOTESP = 'T', TIPNOT = 'N', DESPAR = 15", true, true},
        {"VLRLIQ = 0, VLRBON = 50, DESPAR = 15", true, true},
        {"DESPAR = 15", false, true},
        {"FLGEST = 'D', DESPAR = 15", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        ExecutaComoSuperusuario(s_banco, QStringLiteral(
            "UPDATE zelvar.ZV_COM SET NOTESP = 'F', TIPNOT = 'C', VLRLIQ = 20, VLRBON = 0, DESPAR = 0, FLGEST = 'A'"
            " WHERE SEQUEN = '    710071';"
            "UPDATE zelvar.ZV_COM SET %1 WHERE SEQUEN = '    710071'").arg(QString::fromLatin1(c.sql)));
        mensagens.clear();
        Nota("401", "1", "7007");
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        TZQuery* cab = dm->qrDin_Compra;
        EXPECT_EQ(Txt(cab, "SEQUEN"), "    710071");
        EXPECT_EQ(janela->rbNotaFiscal->isChecked(), c.notaFiscal);
        EXPECT_EQ(janela->pcNegocios->isTabVisible(janela->pcNegocios->indexOf(janela->tsParcelamentos)), !c.notaFiscal);
        EXPECT_EQ(Txt(cab, "DESPAR"), c.notaFiscal ? "0" : "15");
        EXPECT_EQ(cab->State(), TZDataSetState::dsEdit);
        EXPECT_EQ(janela->FichaGeral->isEnabled(), c.fichaGeral);
        Desfaz();
    }
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "UPDATE zelvar.ZV_COM SET NOTESP = 'F', TIPNOT = 'C', VLRLIQ = 20, VLRBON = 0, DESPAR = NULL, FLGEST = 'A'"
        " WHERE SEQUEN = '    710071'"));
}

// The delivery address after the note number: the supplier's first address on a new
// purchase, a blank-padded branch counted as empty, the stored purchase's own address among
// three; none after a rescue that found no items (the action ends there).
TEST_F(AberturaCompra, EnderecoDeEntregaDepoisDaNota)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "INSERT INTO zelvar.ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, NOMCID, SIGEST) VALUES"
        " ('001', '   401', '001', 1, '61000523000122', 'SAO PAULO', 'SP'),"
        " ('001', '   401', '001', 2, '61000523000203', 'CURITIBA', 'PR'),"
        " ('001', '   401', '001', 3, '61000523000384', 'RECIFE', 'PE');"
        "UPDATE zelvar.ZV_COM SET FILEND = '   ', NUMEND = 2, UFNOTA = 'SP' WHERE SEQUEN = '    710002';"
        // A cancelled note whose purchase kept no items.
        "INSERT INTO zelvar.ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, TIPPAR, FLGEST, SEQCAN, DATCMP,"
        " DATOPE, VLRLIQ, CODMOE, CODCFO, FILCTA, SEQCTA, TIPCTA, UFNOTA) VALUES ('001', '    710008', '001', '   401', '1',"
        " '     7008', 'C', 'F', 'D', '    800008', '2026-11-01', '2026-11-02', 10, 1, 2, '001', 10, 'G', 'SP')"));
    respostas[PerguntaXml] = idNo;
    // A new purchase: the first address.
    Nota("401", "1", "977");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* cab = dm->qrDin_Compra;
    EXPECT_EQ(Txt(cab, "FILEND"), "001");
    EXPECT_EQ(Txt(cab, "NUMEND"), "1");
    EXPECT_EQ(Txt(cab, "UFNOTA"), "SP");
    EXPECT_EQ(janela->luEnd->currentIndex(), 0);
    Desfaz();
    // A stored purchase on the second address, its branch blank-padded.
    Nota("401", "1", "7002");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(Txt(cab, "FILEND"), "001");
    EXPECT_EQ(Txt(cab, "NUMEND"), "2");
    EXPECT_EQ(janela->luEnd->currentIndex(), 1);
    EXPECT_TRUE(janela->luEnd->currentText().startsWith("CURITIBA")) << janela->luEnd->currentText().toStdString();
    EXPECT_EQ(Txt(cab, "UFNOTA"), "PR");
    Desfaz();
    // Alteration switched off: the purchase is only read, and its address still defaulted.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_IED SET ALTERA = 'F'"));
    mensagens.clear();
    Nota("401", "1", "7002");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é possível alterar compras."});
    EXPECT_FALSE(janela->CompraAberta);
    ASSERT_TRUE(cab->Active());
    EXPECT_EQ(Txt(cab, "SEQUEN"), "    710002");
    EXPECT_EQ(Txt(cab, "FILEND"), "001");
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_IED SET ALTERA = 'T'"));
    // The cancelled note without items: "Novo", Yes to the rescue; both refusals are told,
    // the new purchase stays open without items and without an address.
    DefineRoteiroPesquisas([](TfrmAchaBase& base) { qobject_cast<TfrmAchaCom*>(&base)->Clica("btNovo"); });
    respostas[QStringLiteral("Deseja resgatar itens da nota cancelada?")] = idYes;
    mensagens.clear();
    Nota("401", "1", "7008");
    EXPECT_TRUE(mensagens.contains("Erro: Itens não encontrados")) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.contains("Erro: Nenhum item encontrado na compra")) << mensagens.join('|').toStdString();
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_TRUE(dm->qr_Produto->IsEmpty());
    EXPECT_TRUE(Txt(cab, "FILEND").isEmpty());
    EXPECT_TRUE(cab->FieldByName("NUMEND").IsNull());
    Desfaz();
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "DELETE FROM zelvar.ZV_END WHERE FILCLI = '001' AND CODCLI = '   401';"
        "UPDATE zelvar.ZV_COM SET FILEND = NULL, NUMEND = NULL WHERE SEQUEN = '    710002';"
        "DELETE FROM zelvar.ZV_COM WHERE SEQUEN = '    710008'"));
}

// Keys typed as a person types them: the subseries "1" finds the purchase stored under "  1";
// a cancelled note brought by the NF-e load starts a new purchase at once (no search, no
// rescue question) with its purpose locked.
TEST_F(AberturaCompra, ChavesDigitadasENotaCanceladaDoXml)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_COM SET SUBSER = '  1' WHERE SEQUEN = '    710006'"));
    Nota("401", "1", "7006", "1");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(Txt(dm->qrDin_Compra, "SEQUEN"), "    710006");
    Desfaz();
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_COM SET SUBSER = NULL WHERE SEQUEN = '    710006'"));

    int pesquisas = 0;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        ++pesquisas;
        d.reject();
    });
    // The NF-e load fills the keys and runs the supplier check and load as the note's exit does.
    DefineImportacaoNFe([](TfrmRegCompras& j) {
        j.CompraDeNFe = true;
        j.BuscaCompraFornecedor();
    });
    respostas[PerguntaXml] = idYes;
    mensagens.clear();
    Nota("401", "1", "7003");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(pesquisas, 0);
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_EQ(mensagens, QStringList{"Confirmação: " + PerguntaXml});
    EXPECT_TRUE(dm->qr_Produto->IsEmpty());
    EXPECT_TRUE(janela->SomenteLeitura(janela->DBFINNFE));
}
