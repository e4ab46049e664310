/*
 * Builds the current-account invoice with its bank slip and connects it to the invoice query.
 * Small helpers create positioned elements, from which the receipt, the compensation slip and the
 * instalment header are assembled; ModeloFatura nests them in two groups, instalment outside and
 * account holder inside. The constructor joins that layout to the query through one pipeline and
 * hooks three report events. While the first pass runs, one event records customer pages and
 * another ends the recording; the third decides whether the holder bands print. The report must be
 * destroyed before its pipeline.
 */
#include "ZVRIMPFA.h"

#include "ZVDIMPFA.h"
#include "ZVFDUMMY.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"

// Points to the holder created last, or is null; the constructor sets it and the destructor clears
// it.
TfrmRelatorioFatura* frmRelatorioFatura = nullptr;

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

const QString Dinheiro = QStringLiteral("#,0.00;-#,0.00");
const QString Data = QStringLiteral("dd/MM/yyyy");

// The height follows the font: 8 points give 4 mm, a little more than the 2.8 mm the letters'
// nominal size takes. Callers that need more room must set altura afterwards.
TRBElemento Texto(double x, double y, double largura, const QString& texto, double tamanho = 8, bool negrito = false,
                  int alinhamento = 0)
{
    TRBElemento e = ElementoRelatorio(T::Texto, x, largura, texto, QString(), QString(), alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    e.altura = tamanho * 0.5;
    return e;
}

TRBElemento Campo(double x, double y, double largura, const QString& campo, double tamanho = 8, bool negrito = false,
                  int alinhamento = 0, const QString& formato = QString())
{
    TRBElemento e = ElementoRelatorio(T::Campo, x, largura, QString(), campo, formato, alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    e.altura = tamanho * 0.5;
    return e;
}

// With altura 0 the line is horizontal; a vertical one is made with largura 0 and a height, as the
// left edge of a cell does with 0 and 7.
TRBElemento Linha(double x, double y, double largura, double altura = 0)
{
    TRBElemento e = ElementoRelatorio(T::Linha, x, largura, QString());
    e.y = y;
    e.altura = altura;
    e.espessura = 0.2;
    return e;
}

// A cell of the slip: its caption small at the top, the value below.
void Celula(QVector<TRBElemento>& el, double x, double y, double largura, const QString& rotulo, const QString& campo,
            int alinhamento = 0, bool negrito = false, const QString& formato = QString())
{
    // Only the top and left edges are drawn, so neighbouring cells share a border and the caller
    // closes the bottom of the last row with its own line.
    el << Linha(x, y, largura) << Linha(x, y, 0, 7) << Texto(x + 0.8, y + 0.3, largura - 1.6, rotulo, 5.5);
    // The content has three forms: empty leaves just the caption, a text in double quotes is
    // printed literally without them ("DM" in quotes prints DM), and anything else is a field
    // name. The format applies only to fields.
    if (!campo.isEmpty()) {
        if (campo.startsWith(QLatin1Char('"')))
            el << Texto(x + 0.8, y + 3.2, largura - 1.6, campo.mid(1, campo.size() - 2), 8, negrito, alinhamento);
        else
            el << Campo(x + 0.8, y + 3.2, largura - 1.6, campo, 8, negrito, alinhamento, formato);
    }
}

// The customer's receipt (top of the slip).
QVector<TRBElemento> Recibo()
{
    QVector<TRBElemento> el;
    el << Texto(4.0, 1.0, 60, QStringLiteral("Recibo do Cliente"), 9, true) << Texto(70, 1.0, 20, QStringLiteral("104-0"), 11, true);
    // Rows start at 7, 14 and 21, matching the 7 mm left edge of a cell, and the line at 28 closes
    // the block.
    Celula(el, 4.0, 7.0, 120, QStringLiteral("Cedente:"), QStringLiteral("FILRAZSOC"));
    Celula(el, 124.0, 7.0, 66, QStringLiteral("Vencimento"), QStringLiteral("DATVEN"), 2, true, Data);
    Celula(el, 4.0, 14.0, 60, QStringLiteral("Ag. Conta Corrente:"), QStringLiteral("AGCONTACORR"));
    Celula(el, 64.0, 14.0, 30, QStringLiteral("Data do documento:"), QStringLiteral("DATOPE"), 0, false, Data);
    Celula(el, 94.0, 14.0, 30, QStringLiteral("Nosso Número:"), QStringLiteral("NOSNUM"));
    // Left empty because the amount is set by hand below in 14 points, while Celula prints its
    // values in 8.
    Celula(el, 124.0, 14.0, 66, QStringLiteral("Valor do Documento"), QString());
    el << Texto(126.0, 17.0, 10, QStringLiteral("R$"), 14, true) << Campo(136.0, 16.5, 53, QStringLiteral("VLRPAR"), 14, true, 2);
    Celula(el, 4.0, 21.0, 40, QStringLiteral("Nº do Documento"), QStringLiteral("NUMNOT"));
    // Fills the gap between the cell ending at 44 and the one starting at 70; the second of five
    // instalments reads "2 de 5".
    el << Texto(46.0, 21.3, 12, QStringLiteral("Parcela:"), 5.5) << Campo(46.0, 24.2, 8, QStringLiteral("NUMPAR"), 8)
       << Texto(54.0, 24.2, 6, QStringLiteral("de"), 8) << Campo(60.0, 24.2, 8, QStringLiteral("PARCELAS"), 8);
    Celula(el, 70.0, 21.0, 18, QStringLiteral("Espécie Doc.:"), QStringLiteral("\"DM\""));
    Celula(el, 88.0, 21.0, 18, QStringLiteral("Carteira:"), QString());
    Celula(el, 106.0, 21.0, 18, QStringLiteral("Aceite:"), QStringLiteral("\"N\""));
    el << Linha(4.0, 28.0, 186) << Texto(124.0, 29.0, 66, QStringLiteral("Autenticação Mecânica"), 6);
    return el;
}

// The compensation slip (from 65.9 mm).
QVector<TRBElemento> Compensacao()
{
    QVector<TRBElemento> el;
    // Measured from the top of the band that also holds the receipt, not from the page, so the
    // slip moves down with its band.
    const double y0 = 65.9;
    // The two bank pictures of the slip's head: captions here, no bank logos are kept with the
    // layout.
    el << Texto(4.0, y0, 22, QStringLiteral("104-0"), 11, true) << Texto(26.0, y0, 32, QStringLiteral("Banco Itaú SA"), 8, true);
    el << Campo(59.3, 68.5, 112.7, QStringLiteral("CODIGO"), 10, true, 2);
    // The cells start below the typeable line (10-point, from 68.5 mm).
    el << Linha(4.0, y0 + 8.0, 186);
    // Top of the cell grid, 73.9; the rows below are offsets from it in steps of 7.
    const double y = y0 + 8.0;
    Celula(el, 4.0, y, 136, QStringLiteral("Local de Pagamento:"), QStringLiteral("\"Casas Lotéricas, AG. Caixa, e Rede Bancária.\""));
    Celula(el, 140.0, y, 50, QStringLiteral("Vencimento:"), QStringLiteral("DATVEN"), 2, true, Data);
    Celula(el, 4.0, y + 7, 136, QStringLiteral("Cedente:"), QStringLiteral("FILRAZSOC"));
    Celula(el, 140.0, y + 7, 50, QStringLiteral("Agência Crédito Cedente:"), QStringLiteral("AGCONTACORR"), 2);
    Celula(el, 4.0, y + 14, 28, QStringLiteral("Data do Documento:"), QStringLiteral("DATOPE"), 0, false, Data);
    Celula(el, 32.0, y + 14, 32, QStringLiteral("Nº do Documento:"), QStringLiteral("NUMNOT"));
    Celula(el, 64.0, y + 14, 20, QStringLiteral("Espécie doc.:"), QStringLiteral("SIGECB"));
    Celula(el, 84.0, y + 14, 16, QStringLiteral("Aceite:"), QStringLiteral("\"N\""));
    Celula(el, 100.0, y + 14, 40, QStringLiteral("Data de Processamento:"), QStringLiteral("DATHOR"), 0, false, Data);
    Celula(el, 140.0, y + 14, 50, QStringLiteral("Nosso Número:"), QStringLiteral("NOSNUM"), 2, true);
    Celula(el, 4.0, y + 21, 28, QStringLiteral("Uso do Banco:"), QString());
    Celula(el, 32.0, y + 21, 20, QStringLiteral("Carteira:"), QStringLiteral("CARBCO"));
    Celula(el, 52.0, y + 21, 16, QStringLiteral("Espécie:"), QStringLiteral("\"R$\""));
    Celula(el, 68.0, y + 21, 36, QStringLiteral("Quantidade:"), QString());
    Celula(el, 104.0, y + 21, 36, QStringLiteral("Valor:"), QString());
    Celula(el, 140.0, y + 21, 50, QStringLiteral("(=) Valor do Documento:"), QStringLiteral("VLRPAR"), 2, true);
    const char* vazios[] = {"(-) Desconto:", "(-) Outras Deduções/Abatimento:", "(+) Mora/Multa/Juros:",
                            "(+) Outros Acréscimos:", "(=) Valor Cobrado:"};
    // Five cells at 5.6 instead of 7 take exactly the 28 mm of the instructions box beside them,
    // from y + 28 to y + 56.
    for (int i = 0; i < 5; ++i)
        Celula(el, 140.0, y + 28 + 5.6 * i, 50, QString::fromUtf8(vazios[i]), QString());
    el << Linha(4.0, y + 28, 136) << Linha(4.0, y + 28, 0, 28)
       << Texto(4.8, y + 28.3, 134, QStringLiteral("Instruções (Texto de Responsabilidade do Cedente):"), 5.5);
    // Campo would leave room for one line (4 mm). With 23 mm the messages end at y + 55, just
    // above the payer's line at y + 56.
    TRBElemento mensagens = Campo(4.8, y + 32, 134, QStringLiteral("MENSAGENS"), 8);
    mensagens.multilinha = true;
    mensagens.altura = 23;
    el << mensagens;
    // Comes to 129.9. The payer block closes 16 mm lower, at 145.9, which keeps it clear of the
    // bar code at 147.6.
    const double ys = y + 56;
    el << Linha(4.0, ys, 186) << Texto(4.8, ys + 0.3, 20, QStringLiteral("Sacado:"), 5.5)
       << Campo(18.0, ys + 0.5, 110, QStringLiteral("NOMECLIENTE"), 8, true)
       << Texto(130.0, ys + 0.5, 10, QStringLiteral("CGC"), 8) << Campo(140.0, ys + 0.5, 50, QStringLiteral("DOCCLIFORMATADO"), 8);
    // An expression joins several fields and fixed punctuation in one element, so the parts follow
    // each other whatever their length, which separate fields at fixed positions would not do.
    TRBElemento endereco = ElementoRelatorio(T::Expressao, 18.0, 170, QStringLiteral("[ENDERE], [NUMERO] - [BAIRRO]"));
    endereco.y = ys + 4.2;
    endereco.tamanho = 8;
    endereco.altura = 4;
    TRBElemento cidade = ElementoRelatorio(T::Expressao, 18.0, 170, QStringLiteral("[CODCEP] [NOMCID] - [SIGEST]"));
    cidade.y = ys + 8.0;
    cidade.tamanho = 8;
    cidade.altura = 4;
    el << endereco << cidade << Texto(4.8, ys + 12.5, 30, QStringLiteral("Sacador/Avalista:"), 5.5) << Linha(4.0, ys + 16, 186);
    TRBElemento barras = ElementoRelatorio(T::CodigoBarras, 3.2, 121.4, QString(), QStringLiteral("CODBAR"));
    barras.nome = QStringLiteral("dbCODBAR");
    barras.y = 147.6;
    barras.altura = 14.3;
    // Interleaved 2 of 5 encodes digits in pairs, so CODBAR has to supply digits only and an even
    // number of them.
    barras.simbologia = QStringLiteral("i2of5");
    el << barras << Texto(140.0, 147.6, 50, QStringLiteral("Ficha de Compensação:"), 7, true, 2)
       << Texto(140.0, 151.6, 50, QStringLiteral("Autenticação no verso."), 6, false, 2);
    return el;
}

QVector<TRBElemento> CabecalhoParcela()
{
    QVector<TRBElemento> el;
    el << Texto(4.0, 0.3, 12, QStringLiteral("Cliente:"), 8, true);
    TRBElemento nome = Campo(15.9, 0.3, 77.8, QStringLiteral("NOMCLI"), 9);
    // The page list depends on this name: the print event compares it, and after a rename no
    // customer page would be recorded.
    nome.nome = QStringLiteral("dbNOMCLI");
    el << nome << Campo(15.9, 4.0, 77.8, QStringLiteral("ULTNOM"), 9) << Campo(146.9, 0.8, 42.0, QStringLiteral("DESCCC"), 9, false, 2);
    // These positions head the columns of the detail band in ModeloFatura (4.5, 33.3, 66.7, 86.3
    // and 97.1 there), so moving a column means changing both places.
    const std::pair<double, const char*> titulos[] = {{4.2, "Nro. Documento"}, {33.9, "Data de Operação"}, {66.1, "N.F."},
                                                      {86.8, "Filial"}, {96.0, "Complemento"}};
    for (const auto& [x, t] : titulos)
        el << Texto(x, 14.3, 30, QString::fromUtf8(t), 8, true);
    el << Texto(180.4, 14.3, 9.0, QStringLiteral("Valor"), 8, true, 2);
    return el;
}
} // namespace

TRBModelo ModeloFatura()
{
    TRBModelo m;
    m.nome = QStringLiteral("Fatura de conta corrente");
    m.largura = 210;
    m.altura = 297;
    // The margins leave 197.3 by 284.3 mm to print on; the elements, which end at about 190, fit
    // across.
    m.esquerda = m.direita = m.superior = m.inferior = 6.35;
    TRBBanda parcela = BandaRelatorio(B::CabecalhoGrupo, 19.1, CabecalhoParcela(), QStringLiteral("CHAVEREC"));
    // Each new CHAVEREC begins on a fresh page, so a slip never shares its page with the entries
    // of the next instalment.
    parcela.novaPagina = true;
    QVector<TRBElemento> titular{Texto(4.8, 0.8, 26.0, QStringLiteral("Nome Fat. C/C:"), 9, true, 2),
                                 Campo(31.8, 0.8, 104.0, QStringLiteral("CCCNOM"), 9),
                                 Texto(139.2, 0.8, 25, QStringLiteral("Filial/Cód. C/C:"), 9, true),
                                 Campo(164.8, 0.8, 25, QStringLiteral("CHAVECCC"), 9, false, 2)};
    // Indexes 1 and 3 are the two field values; an element inserted before them would shift the
    // italics onto a caption.
    titular[1].italico = titular[3].italico = true;
    QVector<TRBElemento> detalhe{Campo(4.5, 0.5, 27.0, QStringLiteral("NUMDOC"), 10), Campo(33.3, 0.5, 32.0, QStringLiteral("DATOPE"), 10, false, 0, Data),
                                 Campo(66.7, 0.5, 18.5, QStringLiteral("NF"), 10), Campo(86.3, 0.5, 8.2, QStringLiteral("CODFIL"), 10),
                                 Campo(97.1, 0.5, 41.8, QStringLiteral("COMPLE"), 10),
                                 Campo(176.7, 0.5, 12.4, QStringLiteral("VLRLAN"), 10, false, 2, Dinheiro)};
    TRBElemento total = ElementoRelatorio(T::Expressao, 167.0, 22.5, QStringLiteral("[SUM:VLRLAN]"), QString(), Dinheiro, 2);
    total.y = 4.5;
    total.italico = true;
    total.tamanho = 9;
    QVector<TRBElemento> rodapeTitular{Texto(78.1, 0.8, 45, QStringLiteral("Desc./Acrés. na Fatura:"), 9, true),
                                       Campo(128.3, 0.8, 25.0, QStringLiteral("VLRDES"), 9, false, 2, Dinheiro),
                                       Texto(157.2, 4.5, 10, QStringLiteral("Total:"), 9), total,
                                       Linha(157.2, 9.5, 32.3)};
    QVector<TRBElemento> boleto = Recibo();
    TRBElemento corte = Texto(83.1, 61.6, 30, QStringLiteral("Corte aqui"), 6);
    // Receipt, cut line and slip go into one band, with the cut line at 63.5 between the receipt
    // and the slip starting at 65.9.
    boleto << corte << Linha(4.0, 63.5, 186) << Compensacao();
    // The footers mirror the headers, so the slip closes the outer group after its last holder.
    // With one holder, the other bands take 19.1 + 5.6 + 10.6 + 164.8 = 200.1 mm, which leaves
    // 84.2 mm, or 15 entries of 5.3 mm, before the page is full.
    m.bandas = {parcela,
                BandaRelatorio(B::CabecalhoGrupo, 5.6, titular, QStringLiteral("CHAVECCC")),
                BandaRelatorio(B::Detalhe, 5.3, detalhe),
                BandaRelatorio(B::RodapeGrupo, 10.6, rodapeTitular, QStringLiteral("CHAVECCC")),
                BandaRelatorio(B::RodapeGrupo, 164.8, boleto, QStringLiteral("CHAVEREC"))};
    return m;
}

// Without a data module the holder takes the one CriaDmImprimeFatura returns, so m_dm can be used
// by the later steps in either case.
TfrmRelatorioFatura::TfrmRelatorioFatura(TdmImprimeFatura* dm, QWidget* pai)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmImprimeFatura())
{
    setObjectName(QStringLiteral("frmRelatorioFatura"));
    setWindowTitle(QStringLiteral("Fatura"));
    frmRelatorioFatura = this;
    rpFatura = new TRBReport(this);
    rpFatura->setObjectName(QStringLiteral("rpFatura"));
    rpFatura->Modelo = ModeloFatura();
    plFatura = std::make_unique<TZQueryPipeline>(m_dm->qrConsulta);
    // The layout names its fields without a prefix and so reads the unnamed pipeline; plFatura is
    // the same object for templates that use the name.
    rpFatura->DefinePipeline(QString(), plFatura.get());
    rpFatura->DefinePipeline(QStringLiteral("plFatura"), plFatura.get());
    rpFatura->DefinePipeline(QStringLiteral("plIDFCFG"), ObtemDummy()->dsIDFCFG);
    // Runs for printed elements of any kind, so the name picks out the customer line. The flag
    // keeps a later pass from listing the same pages again.
    rpFatura->OnElementPrint = [this](const TRBElemento& e, int pagina) {
        if (m_registraPaginas && e.nome == QLatin1String("dbNOMCLI"))
            getCliNPage(pagina);
    };
    rpFatura->OnEndFirstPass = [this] { rpFaturaEndFirstPass(); };
    rpFatura->BeforeBandPrint = [this](const TRBBanda& b, const TRBDataPipeline* linha) { return AntesBanda(b, linha); };
    dsFatura = new TRBDesigner(this);
    dsFatura->setObjectName(QStringLiteral("dsFatura"));
    dsFatura->Report = rpFatura;
}

TfrmRelatorioFatura::~TfrmRelatorioFatura()
{
    // If a second holder was created meanwhile, the pointer is already its own and must survive
    // the end of the first.
    if (frmRelatorioFatura == this)
        frmRelatorioFatura = nullptr;
    // The report goes before the pipeline it reads (the report window may have deleted it).
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}

// Reads the query's current row, so it is right only while the report stands on the record being
// printed. Branch 1, customer 250 on page 3 adds "1:250-3"; a customer with several instalments
// gets an entry for each header printed.
void TfrmRelatorioFatura::getCliNPage(int pagina)
{
    TZQuery* q = m_dm->qrConsulta;
    m_paginas << q->FieldByName(QStringLiteral("FILCLI")).AsString() + QLatin1Char(':')
                     + q->FieldByName(QStringLiteral("CODCLI")).AsString() + QLatin1Char('-') + QString::number(pagina);
}

// Nothing here turns the flag on again, so one holder records the pages of a single run; another
// list needs a new holder.
void TfrmRelatorioFatura::rpFaturaEndFirstPass() { m_registraPaginas = false; }

// Only bands grouped by CHAVECCC are subject to the check; the instalment bands and the entries
// pass at once. The holder bands print when the account is global or when AbaterDescontoNF is
// false.
bool TfrmRelatorioFatura::AntesBanda(const TRBBanda& banda, const TRBDataPipeline* linha)
{
    if (banda.grupo.compare(QLatin1String("CHAVECCC"), Qt::CaseInsensitive) != 0)
        return true;
    // Header and footer of a holder read its row (the footer gets the group's last row, the
    // same holder) and the setting, each time they print.
    const bool global = linha && linha->Valor(QStringLiteral("CCCGLOBAL")).toString() == QLatin1String("G");
    return global || !m_dm->AbaterDescontoNF();
}
