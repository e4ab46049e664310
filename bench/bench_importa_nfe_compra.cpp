// Loading a supplier's NF-e of 990 items (the layout's maximum) into a new purchase of the
// register: "Importar NF-e" with the file dialog answered (the frame's parse and checks, the
// header, instalments and the item loop into the products grid), as items per second,
// against the frame's parse of the same file alone in the same run. Needs the scratch
// cluster of ./test (./scripts/bench bench_importa_nfe_compra).
#include "ZVBench.h"
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVFIMNFE.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUXMLNFe.h"

#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {
constexpr int kItens = 990;
std::unique_ptr<QTemporaryDir> g_pasta;
QString g_arquivo;
std::unique_ptr<TdmRegCompras> g_dm;

// One item that the frame matches to the supplier's reference A-100.
QString Item(int n)
{
    return QStringLiteral(
               "<det nItem=\"%1\"><prod><cProd>A-100</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO %1</xProd>"
               "<NCM>73181500</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>%2.0000</qCom><vUnCom>10</vUnCom>"
               "<vProd>%3.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>%2.0000</qTrib>"
               "<vUnTrib>10</vUnTrib><vDesc>1.00</vDesc><indTot>1</indTot></prod><imposto>"
               "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>12.00</pICMS>"
               "<vICMS>12.00</vICMS></ICMS00></ICMS>"
               "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI><vIPI>5.00</vIPI>"
               "</IPITrib></IPI></imposto></det>\n")
        .arg(n)
        .arg(n % 50 + 1)
        .arg((n % 50 + 1) * 10);
}

void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    IniciaEstadoSessao();
    TipoBancoSessao = tbPostgreSQL;
    FilialAtual = QStringLiteral("003");
    FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    PermissoesSessao.fill(true);
    VerificaDataFilial(FilialAtual, true, QDateTime());
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    QString texto = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<NFe><infNFe versao=\"4.00\" Id=\"NFe35240561000523000122550010000012341000012345\">\n"
        "<ide><cUF>35</cUF><mod>55</mod><serie>1</serie><nNF>1234</nNF><dhEmi>2024-05-10T08:30:15-03:00</dhEmi>"
        "<finNFe>1</finNFe></ide>\n"
        "<emit><CNPJ>61000523000122</CNPJ><xNome>DISTRIBUIDORA ALFA LTDA</xNome><enderEmit><xLgr>AV PAULISTA</xLgr>"
        "<nro>1000</nro><cMun>3550308</cMun><UF>SP</UF><CEP>01310100</CEP></enderEmit><IE>111</IE><CRT>3</CRT></emit>\n"
        "<dest><CNPJ>12345678000195</CNPJ><xNome>DEPOSITO</xNome><enderDest><UF>PR</UF></enderDest></dest>\n");
    for (int n = 1; n <= kItens; ++n)
        texto += Item(n);
    texto += QStringLiteral(
        "<total><ICMSTot><vBC>99000.00</vBC><vICMS>11880.00</vICMS><vProd>1.00</vProd><vNF>1.00</vNF></ICMSTot></total>"
        "<transp><modFrete>0</modFrete></transp>"
        "<cobr><dup><nDup>001</nDup><dVenc>2024-06-10</dVenc><vDup>1.00</vDup></dup></cobr>"
        "</infNFe></NFe></nfeProc>\n");
    g_pasta = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", g_pasta->path().toUtf8());
    g_arquivo = g_pasta->path() + QStringLiteral("/nfe990.xml");
    QFile f(g_arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(texto.toUtf8());
    f.close();
    TfrmImpNFE::DefineRespostaArquivo([] { return g_arquivo; });
    g_dm = std::make_unique<TdmRegCompras>(nullptr, dmGeral->Db, dmGeral->Db);
}

void BM_CarregaNFeNaCompra(benchmark::State& state)
{
    Prepara();
    TfrmRegCompras janela(nullptr, g_dm.get());
    janela.show();
    if (janela.ck_ConfereItens->isChecked())
        janela.ck_ConfereItens->click();
    for (auto _ : state) {
        // After the import the register offers the supplier's open orders: none is linked.
        QTimer fechaPedidos;
        QObject::connect(&fechaPedidos, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        fechaPedidos.start(20);
        janela.btImportar->click();
        fechaPedidos.stop();
        if (!janela.CompraAberta || janela.ProdutosImportados != kItens)
            state.SkipWithError("compra não carregada");
        state.PauseTiming();
        janela.btDesfaz->click();
        state.ResumeTiming();
    }
    state.counters["itens/s"] = benchmark::Counter(double(kItens), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SoLeitura(benchmark::State& state)
{
    Prepara();
    TfrmImpNFE frame(nullptr, dmGeral->Db);
    for (auto _ : state) {
        frame.AbreXML(1, g_arquivo);
        if (!frame.ObtemXMLNFe() || frame.ObtemXMLNFe()->Itens.Count() != kItens)
            state.SkipWithError("documento incompleto");
        frame.LiberaXML();
    }
    state.counters["itens/s"] = benchmark::Counter(double(kItens), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_CarregaNFeNaCompra)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));
BENCHMARK(BM_SoLeitura)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        TfrmImpNFE::DefineRespostaArquivo(nullptr);
        DefineRespostaMensagens(nullptr);
        g_dm.reset();
    });
}
