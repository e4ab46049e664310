// "Importação de NF-e própria" driven offscreen as a user drives it: a file chosen through
// F4, "&Importar", the frame's tabs, Ok, and the ZV_VEN and ZV_IVE rows read back from the
// server column by column; the refusals of the frame and of the window, a duplicate, a
// write that fails half-way, Cancel and Esc. The notes are written by the tests from the
// national NF-e layout.
#include "ZVCGrade.h"
#include "ZVDCDINF.h"
#include "ZVDIMNFE.h"
#include "ZVFCDINF.h"
#include "ZVFIMNFE.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUXMLNFe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

const QString CnpjFilial = QStringLiteral("12345678000195"); // branch 003 of the demo
const QString CnpjCliente = QStringLiteral("81828384000218"); // customer 001/403

// The strings go into the XML as they are, without escaping. The icms text is the complete group,
// so a test picks the tax regime through the element name, such as ICMS00 or ICMSSN102.
struct ItemNota {
    QString codigo;  // cProd
    QString cfop;    // empty: no CFOP element
    QString icms;    // the ICMS group
    QString extras;  // further prod elements (vDesc, vFrete)
    QString ipiCst = QStringLiteral("50");
};

// The defaults describe a note that imports without complaint, and a test changes just the fields
// it is about. The key is an independent text: its parts match the default CNPJ, series 001 and
// number 000000042, but they don't follow when numero, serie or cnpjEmitente is changed.
struct Nota {
    QString numero = QStringLiteral("42");
    QString serie = QStringLiteral("1");
    QString chave = QStringLiteral("41261212345678000195550010000000421000000420");
    QString cnpjEmitente = CnpjFilial;
    QString cnpjDestinatario = CnpjCliente;
    QString dhSaiEnt = QStringLiteral("2026-12-10T11:00:00-03:00"); // empty: none
    QString modFrete = QStringLiteral("0");
    QList<ItemNota> itens = {
        {QStringLiteral("B-200"), QStringLiteral("6.108"),
         QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>30.00</vBC><pICMS>12.00</pICMS>"
                        "<vICMS>3.60</vICMS></ICMS00>"),
         QString()},
        {QStringLiteral("CAM-AZ-M"), QStringLiteral("5102"),
         QStringLiteral("<ICMSSN102><orig>2</orig><CSOSN>102</CSOSN></ICMSSN102>"),
         QStringLiteral("<vFrete>2.00</vFrete><vDesc>1.50</vDesc>")},
    };
};

// Position decides the quantities: item 1 has a barcode and 3 x 10.00 = 30.00, while later items
// carry "SEM GTIN" and 1.5 x 33.3333, rounded to 50.00. IPI, PIS and COFINS amounts are the same
// for every item.
QString ItemXml(int n, const ItemNota& i)
{
    const bool primeiro = n == 1;
    // The first arg fills both places marked %1. The code and the barcode are then replaced in a
    // single pass, so a percent sign inside the product code would not be taken for a place
    // marker.
    QString x = QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>%3</cEAN><xProd>PRODUTO %1</xProd>"
                               "<NCM>61091000</NCM>")
                    .arg(n)
                    .arg(i.codigo, primeiro ? QStringLiteral("7895550001118") : QStringLiteral("SEM GTIN"));
    // An empty cfop leaves the element out altogether, which is a different case for the reader
    // from an element with no text.
    if (!i.cfop.isEmpty())
        x += QStringLiteral("<CFOP>%1</CFOP>").arg(i.cfop);
    x += primeiro ? QStringLiteral("<uCom>UN</uCom><qCom>3.0000</qCom><vUnCom>10.0000000000</vUnCom><vProd>30.00</vProd>")
                  : QStringLiteral("<uCom>UN</uCom><qCom>1.5000</qCom><vUnCom>33.3333000000</vUnCom><vProd>50.00</vProd>");
    x += QStringLiteral("<cEANTrib></cEANTrib><uTrib>UN</uTrib><qTrib>1</qTrib><vUnTrib>1</vUnTrib>") + i.extras
         + QStringLiteral("<indTot>1</indTot></prod><imposto><ICMS>") + i.icms + QStringLiteral("</ICMS>");
    x += QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>%1</CST><vBC>30.00</vBC><pIPI>5.00</pIPI>"
                        "<vIPI>1.50</vIPI></IPITrib></IPI>")
             .arg(i.ipiCst);
    x += QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>30.00</vBC><pPIS>1.65</pPIS><vPIS>0.50</vPIS></PISAliq></PIS>"
                        "<COFINS><COFINSAliq><CST>01</CST><vBC>30.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>2.28</vCOFINS>"
                        "</COFINSAliq></COFINS></imposto></det>");
    return x;
}

QString NotaXml(const Nota& n)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\">")
                    .arg(n.chave);
    x += QStringLiteral("<ide><cUF>41</cUF><cNF>00000042</cNF><natOp>VENDA</natOp><mod>55</mod><serie>%1</serie>"
                        "<nNF>%2</nNF><dhEmi>2026-12-10T09:30:00-03:00</dhEmi>")
             .arg(n.serie, n.numero);
    if (!n.dhSaiEnt.isEmpty())
        x += QStringLiteral("<dhSaiEnt>%1</dhSaiEnt>").arg(n.dhSaiEnt);
    x += QStringLiteral("<tpNF>1</tpNF><finNFe>1</finNFe></ide>");
    x += QStringLiteral("<emit><CNPJ>%1</CNPJ><xNome>DEPOSITO</xNome><enderEmit><xLgr>RUA</xLgr><nro>1</nro>"
                        "<xBairro>CENTRO</xBairro><cMun>4106902</cMun><xMun>CURITIBA</xMun><UF>PR</UF>"
                        "<CEP>80010000</CEP><cPais>1058</cPais></enderEmit><IE>9012345678</IE><CRT>3</CRT></emit>")
             .arg(n.cnpjEmitente);
    x += QStringLiteral("<dest><CNPJ>%1</CNPJ><xNome>MERCADO GAMA ME</xNome><enderDest><xLgr>RUA XV</xLgr><nro>2</nro>"
                        "<xBairro>CENTRO</xBairro><cMun>4106902</cMun><xMun>CURITIBA</xMun><UF>PR</UF>"
                        "<CEP>80020000</CEP><cPais>1058</cPais></enderDest><indIEDest>9</indIEDest></dest>")
             .arg(n.cnpjDestinatario);
    for (int i = 0; i < n.itens.size(); ++i)
        x += ItemXml(i + 1, n.itens[i]);
    // The totals are fixed text and don't follow the item list, so a test that adds or changes
    // items still gets these sums. vBC occurs under both ICMSTot (30.00) and ISSQNtot (5.00); the
    // sale expects BASICM from the first and BASISS from the second.
    x += QStringLiteral("<total><ICMSTot><vBC>30.00</vBC><vICMS>3.60</vICMS><vICMSDeson>0.00</vICMSDeson>"
                        "<vBCST>10.00</vBCST><vST>1.20</vST><vProd>80.00</vProd><vFrete>2.00</vFrete>"
                        "<vSeg>0.70</vSeg><vDesc>1.50</vDesc><vII>0.00</vII><vIPI>1.50</vIPI><vPIS>1.00</vPIS>"
                        "<vCOFINS>4.56</vCOFINS><vOutro>0.00</vOutro><vNF>83.90</vNF></ICMSTot>"
                        "<ISSQNtot><vServ>5.00</vServ><vBC>5.00</vBC><vISS>0.25</vISS></ISSQNtot></total>");
    x += QStringLiteral("<transp><modFrete>%1</modFrete><vol><qVol>2</qVol><pesoL>3.250</pesoL><pesoB>3.500</pesoB>"
                        "</vol></transp></infNFe></NFe>")
             .arg(n.modFrete);
    return x;
}

// The folder is static and lives until the process ends, so paths stay valid after the call. The
// counter gives each note its own file, and the QFile closes, flushing the text, when the function
// returns.
QString Grava(const QString& texto)
{
    static QTemporaryDir pasta;
    static int contador = 0;
    QFile f(pasta.path() + QStringLiteral("/nota%1.xml").arg(++contador));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
    return f.fileName();
}

// The fixture drives one window through its two states. Carrega answers the file dialog and
// presses import, after which Conferindo tells whether the note is waiting for the check, and Ok
// records it. The message hook collects what the window says and the database is read back with
// Contagem and Linha, so a test compares what the user saw with what was stored.
class ImportaNFePropria : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // The session branch and the user's branch differ on purpose: the rows must carry 003 in
        // CODFIL but 001 in FILUSU and FILVEN, and a mix-up between the two would show. The user
        // code is right-aligned in six characters, as the sale stores it.
        FilialAtual = QStringLiteral("003");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("     2");
        mensagens.clear();
        // Every message is recorded and answered with idOK at once; a real dialog would stop the
        // test waiting for a click. The hook captures this fixture, so TearDown has to remove it
        // before the object goes away.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens.append(m);
            return int(idOK);
        });
        TfrmImpNFE::DefineRespostaArquivo([this] { return arquivoDialogo; });
        // The item table is emptied completely and the sales just for branch 003, so the tests can
        // count from zero. Counts on ZV_IVE without a branch filter rely on this.
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_IVE"));
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_VEN WHERE CODFIL = '003'"));
        janela = qobject_cast<TfrmImpNFePropria*>(FabricaJanela(QStringLiteral("frmImpNFePropria"))(nullptr));
        ASSERT_TRUE(janela);
        janela->show();
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp skips the test body but not TearDown, and a test may already
        // have closed the window, so the pointer can be null here.
        if (janela)
            janela->close();
        // Closing merely schedules the deletion, and no event loop runs between tests. Sending the
        // pending deletions here destroys the window while the hooks are still installed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmImpNFE::DefineRespostaArquivo(nullptr);
        DefineRespostaMensagens(nullptr);
    }
    // The key goes straight to the widget and is handled before the call returns, without needing
    // keyboard focus. Just the press is sent, with no release.
    void Tecla(QWidget* w, int tecla)
    {
        QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // F4, the file, "&Importar": the result of the load is in the window's state.
    void Carrega(const QString& arquivo)
    {
        // The hook reads this member while F4 is being handled, so it must be set before the key
        // is sent.
        arquivoDialogo = arquivo;
        Tecla(janela->edtCaminhoArquivo, Qt::Key_F4);
        EXPECT_EQ(janela->edtCaminhoArquivo->text(), arquivo);
        janela->tbImportar->click();
    }
    // Load, check and confirm.
    void Importa(const Nota& n)
    {
        Carrega(Grava(NotaXml(n)));
        // ASSERT_TRUE leaves this helper only, and the calling test goes on. A note that should be
        // refused while loading therefore goes through Carrega, not through here.
        ASSERT_TRUE(janela->Conferindo());
        janela->frmImportacaoNFE->bt_Ok->click();
    }
    int Contagem(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toInt(); }
    // The columns of one row as the server gives them in text (null stays null).
    QMap<QString, QVariant> Linha(const QString& tabela, const QString& condicao)
    {
        TZQuery q(Conexao());
        // PostgreSQL turns the row into JSON and then into one name and text pair per column. That
        // keeps the column's scale ("83.90") and writes timestamps with a T. The condition must
        // select a single row, since the pairs of a second one would overwrite those of the first.
        q.SQL().Add(QStringLiteral("SELECT j.key, j.value FROM ") + tabela
                    + QStringLiteral(" t, json_each_text(row_to_json(t)) j WHERE ") + condicao);
        q.Open();
        QMap<QString, QVariant> r;
        // Unquoted column names come back in lower case from the server, and they are raised so
        // that tests can use the spelling of the data dictionary.
        for (q.First(); !q.Eof(); q.Next())
            r.insert(q.Fields(0).AsString().toUpper(), q.Fields(1).Value());
        EXPECT_FALSE(r.isEmpty()) << condicao.toStdString();
        return r;
    }
    // Types into a cell of the frame's item grid as a person does and leaves it with Enter.
    void Digita(const QString& campo, const QString& texto)
    {
        // The grid's columns need not follow the order of the dataset's fields, so the cell is
        // found by field name through CampoDaColuna; a negative index means a column without a
        // field. The row is the dataset's current record, with RecNo counting from 1 and the model
        // from 0, so the caller must position the dataset first.
        TZGrade* g = janela->frmImportacaoNFE->grItens;
        QModelIndex celula;
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const int k = g->Modelo()->CampoDaColuna(c);
            if (k >= 0 && g->DataSet()->Fields(k).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
                celula = g->model()->index(g->DataSet()->RecNo() - 1, c);
        }
        ASSERT_TRUE(celula.isValid()) << campo.toStdString();
        g->setFocus();
        g->setCurrentIndex(celula);
        g->edit(celula);
        QApplication::processEvents();
        // The cell's editor may be the line edit itself or a widget that contains one, and both
        // are accepted.
        QWidget* editor = g->indexWidget(celula);
        auto* linha = qobject_cast<QLineEdit*>(editor);
        if (!linha && editor)
            linha = editor->findChild<QLineEdit*>();
        ASSERT_TRUE(linha) << campo.toStdString();
        linha->setText(texto);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(linha, &enter);
        // The grid commits after the key, and the frame reacts after the commit.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QStringList Textos()
    {
        QStringList r;
        for (const auto& m : mensagens)
            r << m.titulo + QStringLiteral("|") + m.mensagem;
        return r;
    }

    // QPointer turns null by itself when the window is destroyed, which TearDown and the Esc test
    // rely on.
    QPointer<TfrmImpNFePropria> janela;
    QList<TMensagemMostrada> mensagens;
    QString arquivoDialogo;
};

// A null expected value means the column must be NULL in the database, which differs from "" here.
// Names must be in upper case, as Linha builds its keys.
void ConfereColunas(const QMap<QString, QVariant>& linha, const QList<QPair<const char*, const char*>>& esperadas)
{
    for (const auto& [coluna, valor] : esperadas) {
        const QVariant v = linha.value(QLatin1String(coluna));
        if (valor == nullptr)
            EXPECT_TRUE(v.isNull()) << coluna << " = " << v.toString().toStdString();
        else
            EXPECT_EQ(v.toString(), QString::fromUtf8(valor)) << coluna;
    }
}

} // namespace

TEST_F(ImportaNFePropria, NotaGravadaComoVendaColunaPorColuna)
{
    // The registry finds the window whatever the case of the name: SetUp created it with capitals
    // and this look-up uses none.
    EXPECT_TRUE(JanelaRegistrada(QStringLiteral("frmimpnfepropria")));
    EXPECT_EQ(janela->windowTitle(), "Importação de NF-e própria");
    // Choosing: the path panel on, the frame's buttons off, its grids read-only.
    EXPECT_FALSE(janela->Conferindo());
    EXPECT_TRUE(janela->tbImportar->isEnabled());
    EXPECT_FALSE(janela->frmImportacaoNFE->bt_Ok->isEnabled());
    EXPECT_TRUE(janela->frmImportacaoNFE->grItens->ReadOnly);

    Carrega(Grava(NotaXml(Nota())));
    // Checking: the tabs list both items; the path panel off, the grids editable.
    ASSERT_TRUE(janela->Conferindo()) << Textos().join("\n").toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << Textos().join("\n").toStdString();
    EXPECT_FALSE(janela->tbImportar->isEnabled());
    EXPECT_FALSE(janela->edtCaminhoArquivo->isEnabled());
    EXPECT_TRUE(janela->frmImportacaoNFE->bt_Ok->isEnabled());
    EXPECT_FALSE(janela->frmImportacaoNFE->grItens->ReadOnly);
    EXPECT_FALSE(janela->frmImportacaoNFE->grEmitente->ReadOnly);
    TZQuery* itens = janela->frmImportacaoNFE->dmImpNFE->qr_Item;
    ASSERT_EQ(itens->RecordCount(), 2);
    itens->First();
    EXPECT_EQ(itens->FieldByName("REFPRO").AsString(), "B-200");
    // Loading and checking must not write; the rows appear with Ok.
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 0);

    // The sequence is read just before Ok, since the sale should take the next value. SEQUEN is
    // that value right-aligned in ten characters, so 57 would be stored as eight spaces and "57".
    const int antes = Conexao()->ExecSQLScalar("SELECT last_value FROM SQVEN").toInt();
    janela->frmImportacaoNFE->bt_Ok->click();
    EXPECT_EQ(Textos(), QStringList{"Aviso|Importação realizada com sucesso!"});
    EXPECT_FALSE(janela->Conferindo());
    EXPECT_TRUE(janela->edtCaminhoArquivo->text().isEmpty());
    EXPECT_TRUE(janela->frmImportacaoNFE->grItens->ReadOnly);
    // The note stays loaded until the next load or Cancel.
    EXPECT_TRUE(janela->frmImportacaoNFE->ObtemXMLNFe());

    ASSERT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 1);
    const QString sequen = QStringLiteral("%1").arg(antes + 1, 10);
    const auto venda = Linha("ZV_VEN", "CODFIL = '003'");
    EXPECT_EQ(venda.value("SEQUEN").toString(), sequen);
    // Similar values come from different places in the note. DATHOR is the exit time (11:00) and
    // PROPGT the emission time (09:30); VLRLIQ is vNF (83.90) and VLRNOT is vProd (80.00). INDFRE
    // 1 comes from modFrete 0. CODAVU joins the series in two digits with the number in six: 01
    // and 000042.
    ConfereColunas(venda, {
        {"CODSER", "1"}, {"TITAVU", "NF"}, {"FILUSU", "001"}, {"CODUSU", "     2"}, {"FILVEN", "001"},
        {"CODVEN", "     2"}, {"FILCLI", "001"}, {"CODCLI", "   403"}, {"NUMNOT", "    42"},
        {"DATHOR", "2026-12-10T11:00:00"}, {"VLRLIQ", "83.90"}, {"VLRNOT", "80.00"},
        {"PROPGT", "2026-12-10T09:30:00"}, {"DESCON", "1.50"}, {"PESBRU", "3.500"}, {"PESLIQ", "3.250"},
        {"VLRFRE", "2.00"}, {"VLRSEG", "0.70"}, {"VLRPIS", "1.00"}, {"VLRCOF", "4.56"}, {"DATFIS", "2026-12-10T00:00:00"},
        {"SEREXT", "003"}, {"BASICM", "30.00"}, {"VLRICM", "3.60"}, {"BASISS", "5.00"}, {"VLRISS", "0.25"},
        {"BASUBS", "10.00"}, {"SUBSTT", "1.20"}, {"INDFRE", "1"},
        {"CHAVEA", "41261212345678000195550010000000421000000420"}, {"DATSTR", "10/12/2026"},
        {"CODAVU", "01000042"}, {"FILPRE", "001"}, {"CODPRE", "1"},
        // constants
        {"FLGEST", "Q"}, {"FLGTIP", "1"}, {"TIPNOT", "A"}, {"FLGNFE", "1"}, {"FLGEXT", "T"}, {"DUMMY", "I"},
        {"CONSFI", "T"}, {"FINANC", "T"}, {"TRIBUT", "T"}, {"UFLOJA", "T"}, {"LANVEN", "F"}, {"AUTENT", "F"},
        {"EMIDES", "F"}, {"EXPORT", "F"}, {"IMPRIM", "F"}, {"AVISTA", "F"}, {"TIPTRO", "-"}, {"FILPGT", "001"},
        {"CODPGT", "  1"}, {"NUMECF", "000"}, {"FINNFE", "1"}, {"NROIMP", "0"}, {"CNT_RO", "0"}, {"DESRAT", "0.00"},
        {"CODNAT", "0"}, {"VLR_ST_COM", "0.00"}, {"BAS_ST_COM", "0.00"}, {"PERCOM", "0.0000"},
        // left empty
        {"TIPTRA", nullptr}, {"FILCOB", nullptr}, {"DATSAI", nullptr}, {"SINAL", nullptr}, {"OBSERV", nullptr},
        {"VERNFE", nullptr}, {"CODFRE", nullptr}, {"MODNOT", nullptr}, {"SIGNAT", nullptr}, {"QTDITE", nullptr}});
    EXPECT_FALSE(venda.value("ATU_EM").isNull());

    ASSERT_EQ(Contagem("SELECT COUNT(*) FROM ZV_IVE WHERE CODFIL = '003'"), 2);
    const QString chave = QStringLiteral("CODFIL = '003' AND SEQUEN = '%1' AND NUMITE = ").arg(sequen);
    // NATFIS shows the CFOP "6.108" without its dot and filled with zeros to six digits, 610800.
    // VEN_DATHOR repeats the sale's date and time on the item.
    ConfereColunas(Linha("ZV_IVE", chave + "1"), {
        {"TIPPRO", "0"}, {"FILMAT", "001"}, {"CODMAT", "000103"}, {"CODCOR", "0"}, {"CODTAM", "0"},
        {"VEN_DATHOR", "2026-12-10T11:00:00"}, {"QTDMOV", "3.0000"}, {"VLRMOV", "30.00"}, {"VLRUNI", "10.0000"},
        {"VLRORI", "10.0000"}, {"VLRDES", "0.00"}, {"VLRFRE", "0.00"}, {"NATFIS", "610800"},
        {"CODEAN", "7895550001118"}, {"ICMTIP", "0"}, {"CALSUB", "R"}, {"CODORI", "0"}, {"CODCST", "00"},
        {"BASICM", "30.00"}, {"TAXICM", "12.0000"}, {"VLRICM", "3.60"}, {"SITIPI", "50"}, {"BASIPI", "30.00"},
        {"TAXIPI", "5.0000"}, {"VLRIPI", "1.50"}, {"SITPIS", "01"}, {"BASPIS", "30.00"}, {"PERPIS", "1.6500"},
        {"VLRPIS", "0.50"}, {"SITCOF", "01"}, {"BASCOF", "30.00"}, {"PERCOF", "7.6000"}, {"VLRCOF", "2.28"},
        {"SITISS", nullptr}, {"BASISS", "0.00"}, {"DESRAT", "0.00"}, {"DATINC", "2026-12-10T09:30:00"},
        {"VINCUL", "N"}, {"LANEST", "S"}, {"TIP001", "M"}, {"SITKIT", "2"}, {"SITMOV", "N"}, {"SITTRI", "3"},
        {"DEVVIN", "F"}, {"INDREP", "F"}, {"EXPORT", "F"}, {"IMPKIT", "F"}, {"PROMOC", "F"}, {"COMISS", "0.0000"},
        {"SIGNAT", "0"}, {"ALICOFVLR", "0.0000"}, {"NUMORI", nullptr}, {"DUMMY", nullptr}, {"COMIND", nullptr},
        {"FILLOT", nullptr}, {"VLRIBP", nullptr}});
    // The second item covers the other branches: discount and freight of its own, "SEM GTIN"
    // stored as a null barcode, and a Simples Nacional group whose CSOSN 102 lands in CODCST with
    // origin 2.
    ConfereColunas(Linha("ZV_IVE", chave + "2"), {
        {"CODMAT", "000101"}, {"CODCOR", "1"}, {"CODTAM", "2"}, {"QTDMOV", "1.5000"}, {"VLRMOV", "50.00"},
        {"VLRUNI", "33.3333"}, {"VLRDES", "1.50"}, {"VLRFRE", "2.00"}, {"NATFIS", "510200"}, {"CODEAN", nullptr},
        {"CODORI", "2"}, {"CODCST", "102"}});

    // The same file again: refused, nothing more written.
    mensagens.clear();
    Importa(Nota());
    EXPECT_EQ(Textos(), QStringList{"Aviso|Este arquivo XML já foi importado anteriormente."});
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 1);

    // The same number under another key is another note; freight by no one (9) kept as 9.
    mensagens.clear();
    Nota outra;
    outra.chave = QStringLiteral("41261212345678000195550010000000421000000439");
    outra.modFrete = QStringLiteral("9");
    Importa(outra);
    EXPECT_EQ(Textos(), QStringList{"Aviso|Importação realizada com sucesso!"});
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003' AND NUMNOT = '    42' AND INDFRE = 9"), 1);
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_IVE WHERE CODFIL = '003'"), 4);
}

// What the window refuses before writing, and what the frame refuses before the window
// sees the note: nothing reaches the database.
// The imported rows are marked written once the import's own transaction is committed: a
// later apply of the data module's datasets writes nothing again.
TEST_F(ImportaNFePropria, LinhasImportadasFicamMarcadasComoGravadas)
{
    Importa(Nota());
    EXPECT_EQ(Textos(), QStringList{"Aviso|Importação realizada com sucesso!"});
    TdmImpNFePropria* dm = janela->dmImpNFePropria;
    EXPECT_FALSE(dm->qr_Venda->UpdatesPending());
    EXPECT_FALSE(dm->qr_ItemVenda->UpdatesPending());
    EXPECT_NO_THROW({
        dm->qr_Venda->ApplyUpdates();
        dm->qr_ItemVenda->ApplyUpdates();
    });
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 1);
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_IVE"), 2);
    // The import must also have ended its transaction, or later statements on this shared
    // connection would run inside it.
    EXPECT_FALSE(Conexao()->InTransaction());
}

TEST_F(ImportaNFePropria, RecusasNaoGravamNada)
{
    // The flag tells who refuses. False means the frame rejects the note while loading, with the
    // title "Erro", and Ok is never reached; true means the note loads and the window rejects it
    // on Ok, with "Aviso".
    struct Caso {
        const char* nome;
        std::function<void(Nota&)> ajusta;
        bool conferencia; // the load stops for the check
        QStringList textos;
    };
    const QList<Caso> casos = {
        {"sem número", [](Nota& n) { n.numero.clear(); }, true,
         {"Aviso|Número de Nota Fiscal não encontrado no arquivo XML."}},
        {"sete caracteres", [](Nota& n) { n.numero = "1234567"; }, true,
         {"Aviso|Número de Nota Fiscal encontrado no arquivo XML, não suportado, intervalo suportado \"000001\" à "
          "\"999999\"!"}},
        {"outra filial", [](Nota& n) { n.cnpjEmitente = "11222333000181"; }, false,
         {"Erro|O CNPJ \"11222333000181\" do emitente da nota não é igual ao da filial logada."}},
        {"série não cadastrada", [](Nota& n) { n.serie = "7"; }, false,
         {"Erro|A Série \"7\" da nota não está cadastrada."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        Nota n;
        c.ajusta(n);
        Carrega(Grava(NotaXml(n)));
        EXPECT_EQ(janela->Conferindo(), c.conferencia);
        if (c.conferencia)
            janela->frmImportacaoNFE->bt_Ok->click();
        EXPECT_EQ(Textos(), c.textos);
        // Both kinds of refusal bring the window back to choosing a file, so the next case can
        // load without pressing Cancel.
        EXPECT_FALSE(janela->Conferindo());
        EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 0);
    }

    // A recipient who is not a customer: Ok does nothing but list it; Cancel drops the note.
    mensagens.clear();
    // Unlike the number refusals above, an unknown recipient keeps the window in the check after
    // Ok. The note stays loaded until Cancel, which also clears the path.
    Nota estranho;
    estranho.cnpjDestinatario = "99888777000166";
    Carrega(Grava(NotaXml(estranho)));
    ASSERT_TRUE(janela->Conferindo());
    EXPECT_EQ(janela->frmImportacaoNFE->dmImpNFE->qr_Destinatario->RecordCount(), 1);
    janela->frmImportacaoNFE->bt_Ok->click();
    EXPECT_TRUE(janela->Conferindo());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].mensagem.contains("cliente não está cadastrado"));
    janela->frmImportacaoNFE->bt_Cancelar->click();
    EXPECT_FALSE(janela->Conferindo());
    EXPECT_EQ(janela->frmImportacaoNFE->ObtemXMLNFe(), nullptr);
    EXPECT_TRUE(janela->edtCaminhoArquivo->text().isEmpty());
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 0);

    // No file chosen.
    mensagens.clear();
    // Cancel has just emptied the path, so this click imports with no file chosen.
    janela->tbImportar->click();
    EXPECT_EQ(Textos(), QStringList{"Informação|Arquivo da NFe não encontrado!"});
}

// A note whose item cannot be written leaves no row at all, the header included; the note
// of six characters without an exit date is then written whole.
TEST_F(ImportaNFePropria, FalhaNaGravacaoNaoDeixaNada)
{
    const int ivesAntes = Contagem("SELECT COUNT(*) FROM ZV_IVE");
    Nota longa;
    // The bad value sits in the second item, so a header or first item written before the failure
    // would still be counted below if it were not rolled back.
    longa.itens[1].ipiCst = "999"; // longer than the column
    Importa(longa);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].titulo, "Erro");
    EXPECT_TRUE(mensagens[0].mensagem.startsWith("Erro ao importar XML: ")) << mensagens[0].mensagem.toStdString();
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 0);
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_IVE"), ivesAntes);
    EXPECT_FALSE(Conexao()->InTransaction());

    mensagens.clear();
    Nota semCfop;
    // The missing CFOP is reported with the item's number, and again no header may remain.
    semCfop.itens[1].cfop.clear();
    Importa(semCfop);
    EXPECT_EQ(Textos(), QStringList{"Erro|Erro ao importar XML: O item 2 não tem CFOP."});
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 0);

    mensagens.clear();
    Nota seis;
    // Six characters fill NUMNOT exactly, so nothing is padded, and CODAVU becomes 01 followed by
    // 123456. Without dhSaiEnt the sale's DATHOR falls back to the emission time, 09:30, and both
    // items must carry the same time.
    seis.numero = "123456";
    seis.dhSaiEnt.clear();
    Importa(seis);
    EXPECT_EQ(Textos(), QStringList{"Aviso|Importação realizada com sucesso!"});
    const auto venda = Linha("ZV_VEN", "CODFIL = '003'");
    ConfereColunas(venda, {{"NUMNOT", "123456"}, {"CODAVU", "01123456"}, {"DATHOR", "2026-12-10T09:30:00"}});
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_IVE WHERE CODFIL = '003' AND VEN_DATHOR = TIMESTAMP '2026-12-10 09:30:00'"),
              2);
}

// An item the frame could not match is matched by the user in the item grid while checking;
// Ok then records the sale with the grade item the user typed.
TEST_F(ImportaNFePropria, ItemCasadoNaConferenciaEGravado)
{
    // Item 2 also has "SEM GTIN" for a barcode, so neither its code nor its barcode leads to a
    // product.
    Nota n;
    n.itens[1].codigo = QStringLiteral("XYZ-999");
    Carrega(Grava(NotaXml(n)));
    ASSERT_TRUE(janela->Conferindo()) << Textos().join("\n").toStdString();
    TZQuery* itens = janela->frmImportacaoNFE->dmImpNFE->qr_Item;
    ASSERT_TRUE(itens->Locate(QStringLiteral("XML_NUMITE"), 2));
    EXPECT_TRUE(itens->FieldByName("REFPRO").AsString().isEmpty());

    // Ok with the item still unmatched: the frame says why, nothing is written.
    janela->frmImportacaoNFE->bt_Ok->click();
    EXPECT_TRUE(janela->Conferindo());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].mensagem.contains("Produto não encontrado: Item número 2")) << Textos().join("\n").toStdString();
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 0);

    mensagens.clear();
    // Digita types into the row of the current record, so the dataset is put on item 2 again after
    // the Ok that failed.
    ASSERT_TRUE(itens->Locate(QStringLiteral("XML_NUMITE"), 2));
    Digita(QStringLiteral("REFPRO"), QStringLiteral("CAM-AZ-M"));
    EXPECT_EQ(itens->FieldByName("REFPRO").AsString(), "CAM-AZ-M");
    janela->frmImportacaoNFE->bt_Ok->click();
    EXPECT_EQ(Textos(), QStringList{"Aviso|Importação realizada com sucesso!"});
    EXPECT_FALSE(janela->Conferindo());
    // The typed reference must lead to the full grade item, with material 000101, colour 1 and
    // size 2, the same one the default note reaches by its product code.
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_IVE WHERE CODFIL = '003' AND NUMITE = 2 AND FILMAT = '001'"
                       " AND CODMAT = '000101' AND CODCOR = 1 AND CODTAM = 2"),
              1);
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_IVE WHERE CODFIL = '003'"), 2);
}

// What the file says is text to the recording: a quote in the access key does not turn
// another note of the same number into a duplicate, and a series of three characters
// (registered with a quote in it) reaches the series look-up and the sale as it stands.
TEST_F(ImportaNFePropria, TextosDoArquivoNaoMudamOSql)
{
    Importa(Nota());
    ASSERT_EQ(Textos(), QStringList{"Aviso|Importação realizada com sucesso!"});

    // The doubled quote is SQL's way of writing one quote, so the registered series is the three
    // characters 9'1.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO TD_SER (CODSER, DESSER, SERATI, TITAVU) VALUES ('9''1', 'Teste', 'T', 'NF9')"));
    mensagens.clear();
    Nota aspas;
    aspas.serie = QStringLiteral("9'1");
    // Pasted into the duplicate query unquoted, this key would make its condition true for the
    // sale already stored, and the note would be refused as a repeat. Treated as text it matches
    // nothing, and a second sale is written.
    aspas.chave = QStringLiteral("X' OR '1'='1");
    Importa(aspas);
    EXPECT_EQ(Textos(), QStringList{"Aviso|Importação realizada com sucesso!"});
    ASSERT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 2);
    // Two digits are the minimum for the series part of CODAVU, so the three characters of 9'1
    // stay whole before 000042.
    ConfereColunas(Linha("ZV_VEN", "CODFIL = '003' AND CODSER = '9''1'"),
                   {{"NUMNOT", "    42"}, {"TITAVU", "NF9"}, {"CHAVEA", "X' OR '1'='1"}, {"CODAVU", "9'1000042"}});

    // The same key again is the same note.
    mensagens.clear();
    Importa(aspas);
    EXPECT_EQ(Textos(), QStringList{"Aviso|Este arquivo XML já foi importado anteriormente."});
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '003'"), 2);
}

// The main window's "NF-e própria": refused without permission 377, else the window opens
// as a child of the work area, and Esc closes it.
TEST_F(ImportaNFePropria, AbertaPeloMenuComAPermissao)
{
    // The fixture's own window is closed and destroyed first, leaving the one opened by the menu
    // as the only import window in this test.
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTemporaryDir ini;
    // The old value is saved before the variable is pointed at a folder of this test, and that
    // happens before the menu is built, so its temporary files stay apart from other runs.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", ini.path().toUtf8());
    PermissoesSessao.fill(false);
    TfrmMenu menu;
    menu.resize(1024, 700);
    menu.AplicaPermissoes();
    menu.show();
    menu.ExecutaAcao(QStringLiteral("acNFePropria"));
    EXPECT_EQ(Textos(), QStringList{"Aviso|Usuário não tem permissão para NF-e própria!"});
    EXPECT_TRUE(menu.AreaTrabalho()->subWindowList().isEmpty());

    mensagens.clear();
    // Permissions are numbered from 1 and the array is indexed from 0. AplicaPermissoes is called
    // again because the menu has already applied the earlier set.
    PermissoesSessao[377 - 1] = true;
    menu.AplicaPermissoes();
    menu.ExecutaAcao(QStringLiteral("acNFePropria"));
    EXPECT_TRUE(mensagens.isEmpty()) << Textos().join("\n").toStdString();
    auto* aberta = qobject_cast<TfrmImpNFePropria*>(menu.FormAtual());
    ASSERT_TRUE(aberta);
    EXPECT_EQ(menu.AreaTrabalho()->subWindowList().size(), 1);
    EXPECT_EQ(aberta->windowTitle(), "Importação de NF-e própria");

    // Esc closes the form, but the work area drops its entry after the deferred deletion and the
    // remaining events are handled, so both are run before the list is checked.
    Tecla(aberta->edtCaminhoArquivo, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu.AreaTrabalho()->subWindowList().isEmpty());
    // The permissions are shared session state, so they are cleared again for the tests that
    // follow.
    PermissoesSessao.fill(false);
    // qgetenv gives an empty value for a variable that was not set, and in that case it is
    // removed, not set to an empty text.
    if (tmpdir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
}

TEST_F(ImportaNFePropria, EscFechaELiberaANota)
{
    Carrega(Grava(NotaXml(Nota())));
    ASSERT_TRUE(janela->Conferindo());
    TXMLNFe* nota = janela->frmImportacaoNFE->ObtemXMLNFe();
    ASSERT_TRUE(nota);
    // Esc in the frame's grid closes the window (the frame's own Esc would only cancel).
    Tecla(janela->frmImportacaoNFE->grItens, Qt::Key_Escape);
    // The window is hidden at once but still exists; the pointer turns null only when the deferred
    // deletion is sent. The order of these checks depends on that.
    EXPECT_FALSE(janela->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
}

TEST(ConversoesNFePropria, ValoresDaVenda)
{
    EXPECT_EQ(NumeroNotaVenda("42"), "    42");
    EXPECT_EQ(NumeroNotaVenda(" 123456 "), "123456");
    // Both parts are trimmed and filled with zeros, series to two and number to six: "10" and " 7
    // " give 10 and 000007.
    EXPECT_EQ(CodigoAvulso("1", "42"), "01000042");
    EXPECT_EQ(CodigoAvulso("10", " 7 "), "10000007");
    EXPECT_EQ(NaturezaFiscalVenda("6.108"), "610800");
    EXPECT_EQ(NaturezaFiscalVenda("5102"), "510200");
    // The first character is the origin and the rest is the tax situation: "260" gives origin 2
    // and "60", "0102" gives 0 and "102". A first character that isn't a digit counts as origin 0
    // but is still cut off, and an empty text gives 0 and "".
    const struct {
        const char* texto;
        int origem;
        const char* cst;
    } csts[] = {{"0102", 0, "102"}, {"000", 0, "00"}, {"260", 2, "60"}, {"X40", 0, "40"}, {"", 0, ""}};
    for (const auto& c : csts) {
        EXPECT_EQ(OrigemMercadoria(c.texto), c.origem) << c.texto;
        EXPECT_EQ(SituacaoTributaria(c.texto), c.cst) << c.texto;
    }
    // The reader's modality (modFrete 0, 1, 2, 9 read as 1, 2, 0, 3) as sales keep it.
    const int indicadores[][2] = {{1, 1}, {2, 2}, {0, 0}, {3, 9}, {7, 0}};
    // modFrete 9 reaches the reader as 3 and is stored as 9 again, while modFrete 0 is read as 1
    // and stays 1. A value outside the known ones, such as 7, becomes 0.
    for (const auto& i : indicadores)
        EXPECT_EQ(IndicadorFreteVenda(i[0]), i[1]) << i[0];
}
