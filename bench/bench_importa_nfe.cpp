// Reading an NF-e of 990 items (the layout's maximum) through the import frame's AbreXML
// (parse, checks, every group and tax group, the lookups of the parties on the server),
// against a bare QDomDocument parse of the same file in the same run. Needs the scratch
// cluster of ./test (./scripts/bench bench_importa_nfe).
#include "ZVDDB.h"
#include "ZVFIMNFE.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUSessao.h"
#include "ZVUXMLNFe.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include "ZVBenchIteracoes.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {
QString g_banco;
std::unique_ptr<QTemporaryDir> g_pasta;
std::unique_ptr<TfrmImpNFE> g_frame;
QString g_arquivo;
constexpr int kItens = 990;

// One item of a supplier's note, as a purchase carries it.
QString Item(int n)
{
    return QStringLiteral(
               "<det nItem=\"%1\"><prod><cProd>P%1</cProd><cEAN>7891000315507</cEAN><xProd>PRODUTO %1</xProd>"
               "<NCM>73181500</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>%2.0000</qCom><vUnCom>12.3456789</vUnCom>"
               "<vProd>%3.46</vProd><cEANTrib>7891000315507</cEANTrib><uTrib>UN</uTrib><qTrib>%2.0000</qTrib>"
               "<vUnTrib>12.3456789</vUnTrib><vDesc>1.00</vDesc><indTot>1</indTot></prod><imposto>"
               "<ICMS><ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>12.00</pICMS>"
               "<vICMS>12.00</vICMS><modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>140.00</vBCST>"
               "<pICMSST>18.00</pICMSST><vICMSST>13.20</vICMSST></ICMS10></ICMS>"
               "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI><vIPI>5.00</vIPI>"
               "</IPITrib></IPI><PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS>"
               "</PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS>"
               "<vCOFINS>7.60</vCOFINS></COFINSAliq></COFINS></imposto></det>\n")
        .arg(n)
        .arg(n % 50 + 1)
        .arg(n * 3);
}

void Prepara()
{
    if (g_frame)
        return;
    g_banco = CriaBancoTeste();
    TdmGeral* dm = CriaDmGeral();
    const auto& c = ZVTestConfig::Get();
    DefineTipoBanco(tbPostgreSQL);
    dm->ConectaBanco(tbPostgreSQL, QStringLiteral("%1:%2").arg(c.host).arg(c.port), g_banco, c.owner, c.ownerPassword);
    FilialAtual = QStringLiteral("003");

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
    g_arquivo = g_pasta->path() + QStringLiteral("/nfe990.xml");
    QFile f(g_arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(texto.toUtf8());
    f.close();
    g_frame = std::make_unique<TfrmImpNFE>(nullptr, dm->Db);
}

void BM_AbreXML(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        g_frame->AbreXML(1, g_arquivo);
        if (!g_frame->ObtemXMLNFe() || g_frame->ObtemXMLNFe()->Itens.Count() != kItens)
            state.SkipWithError("documento incompleto");
        g_frame->LiberaXML();
    }
    state.counters["itens"] = kItens;
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(g_arquivo).size());
}

void BM_QDomDocument(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        QFile f(g_arquivo);
        f.open(QIODevice::ReadOnly);
        QDomDocument d;
        if (!d.setContent(f.readAll(), true))
            state.SkipWithError("XML inválido");
        benchmark::DoNotOptimize(d.documentElement());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(g_arquivo).size());
}

BENCHMARK(BM_AbreXML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDomDocument)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    g_frame.reset();
    if (dmGeral)
        dmGeral->Db->Disconnect();
    if (!g_banco.isEmpty())
        ApagaBancoTeste(g_banco);
    return ok ? 0 : 1;
}
