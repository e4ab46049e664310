/*
 * Lays out the printed register of one receivable title and shows it in the report window.
 * ImprimeTituloAReceber gives the window a factory for the report form; the form's constructor
 * regroups the instalments, wraps the data module's queries in pipelines and attaches them to the
 * layout. The layout reaches its data through pipeline and field names, so the names written in it
 * must match those the constructor registers. PagVenda must be open before the form is created,
 * because its rows are copied at that moment.
 */
#include "ZVRCDTIR.h"

#include "ZVDCDTIR.h"
#include "ZVFDUMMY.h"
#include "ZVFRELAT.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;
QString N(const char* t) { return QString::fromUtf8(t); }

// Adds the vertical position, font size and weight, which ElementoRelatorio does not take as
// parameters. The format is passed empty, so values have to arrive already formatted.
TRBElemento El(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
               int alinhamento = 0, bool negrito = false, double tamanho = 8)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, QString(), alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    return e;
}

// A label and, below it, an expression of pipeline fields.
void Rotulo(QVector<TRBElemento>& el, double x, double y, double largura, const char* rotulo, const QString& expressao)
{
    // The value starts 3 below its caption, so rows set 7 apart (24, 31, 38, 45) leave 4 for the
    // value line.
    el << El(T::Texto, x, y, largura, N(rotulo), QString(), 0, false, 6);
    el << El(T::Expressao, x, y + 3, largura, expressao, QString(), 0, true, 8);
}
} // namespace

QString EntradaModelosTituloAReceber() { return QStringLiteral("<< RAIZ >>=\\TITULOAVULSO\\"); }

TRBModelo ModeloTituloAReceber()
{
    TRBModelo m;
    m.nome = N("Registro de Títulos a Receber");
    QVector<TRBElemento> cab;
    cab << El(T::Texto, 0, 0, 30, N("Cód. Avulso"), QString(), 0, false, 6)
        << El(T::Expressao, 0, 3, 60, N("[plTitulo.CODAVU]"), QString(), 0, true, 10)
        << El(T::Texto, 65, 0, 20, N("Série"), QString(), 0, false, 6)
        << El(T::Expressao, 65, 3, 20, N("[plTitulo.CODSER]"), QString(), 0, true, 10);
    TRBElemento logo = ElementoRelatorio(T::Imagem, 150, 40, QString(), N("plIDFCFG.LOGO"));
    logo.altura = 12;
    cab << logo;
    cab << El(T::Texto, 0, 14, 190, N("FATURA"), QString(), 1, true, 12);
    cab << El(T::Texto, 0, 20, 90, N("EMISSOR"), QString(), 0, true, 8);
    Rotulo(cab, 0, 24, 120, "Razão Social", N("[plFil.RAZSOC]"));
    Rotulo(cab, 0, 31, 120, "Endereço", N("[plFil.ENDERE]"));
    Rotulo(cab, 120, 31, 70, "Bairro", N("[plFil.BAIRRO]"));
    Rotulo(cab, 0, 38, 30, "CEP", N("[plFil.CEP]"));
    Rotulo(cab, 32, 38, 70, "Município", N("[plFil.NOMCID]"));
    Rotulo(cab, 104, 38, 14, "U.F.", N("[plFil.UFLOJA]"));
    Rotulo(cab, 120, 38, 70, "Fone", N("[plFil.CODDDD] [plFil.NUMFON]"));
    Rotulo(cab, 0, 45, 60, "CNPJ", N("[plFil.CGCFIL]"));
    Rotulo(cab, 62, 45, 60, "Inscrição Estadual", N("[plFil.INSEST]"));
    cab << El(T::Texto, 0, 53, 90, N("DESTINATÁRIO / REMETENTE"), QString(), 0, true, 8);
    Rotulo(cab, 0, 57, 120, "Nome/Razão Social", N("[plCliente.NOMCLI]"));
    Rotulo(cab, 120, 57, 70, "Data Emissão", N("[plTitulo.DATA_EMISSAO]"));
    Rotulo(cab, 0, 64, 60, "CNPJ/CPF", N("[plCliente.NUMDOC]"));
    Rotulo(cab, 62, 64, 60, "Inscrição Estadual/RG", N("[plCliente.INSEST]"));
    QVector<TRBElemento> titulos, linha;
    // Columns start at 0, 63 and 126; the last amount runs from 162 to 187, inside the 190 used by
    // the header. Headings and fields share the same x, and the suffix c + 1 gives the field names
    // the constructor defines.
    for (int c = 0; c < 3; ++c) {
        const double x = c * 63.0;
        const QString s = QString::number(c + 1);
        titulos << El(T::Texto, x, 73, 10, N("Nº"), QString(), 0, true) << El(T::Texto, x + 11, 73, 24, N("Vencimento"), QString(), 0, true)
                << El(T::Texto, x + 36, 73, 25, N("Valor"), QString(), 2, true);
        linha << El(T::Campo, x, 0, 10, QString(), N("NUMPAR_") + s) << El(T::Campo, x + 11, 0, 24, QString(), N("DATVEN_") + s)
              << El(T::Campo, x + 36, 0, 25, QString(), N("VLRPAR_") + s, 2);
    }
    // The headings join the page header instead of the detail, which would repeat them above every
    // line of instalments.
    cab << titulos;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 79, cab);
    m.bandas << BandaRelatorio(B::Detalhe, 5, linha);
    return m;
}

namespace {
// The title with its issue date as printed.
class TPipelineTitulo : public TZQueryPipeline {
public:
    using TZQueryPipeline::TZQueryPipeline;
    // Answers the invented field DATA_EMISSAO from DATHOR and passes other names on. An invalid
    // date gives an empty text.
    QVariant Valor(const QString& campo) const override
    {
        if (campo.compare(QLatin1String("DATA_EMISSAO"), Qt::CaseInsensitive) == 0)
            return TZQueryPipeline::Valor(QStringLiteral("DATHOR")).toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
        return TZQueryPipeline::Valor(campo);
    }
};
} // namespace

TfrmReportTituloAReceber::TfrmReportTituloAReceber(TdmTituloAReceber* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(N("frmReportTituloAReceber"));
    setWindowTitle(N("Report Builder - Registro de Títulos a Receber"));
    QStringList campos;
    // Values are later added by position, so this order (number, due date, amount, then the next
    // column) must stay the same as in the loop below.
    for (int c = 1; c <= 3; ++c)
        campos << QStringLiteral("NUMPAR_%1").arg(c) << QStringLiteral("DATVEN_%1").arg(c) << QStringLiteral("VLRPAR_%1").arg(c);
    m_parcelas = std::make_unique<TRBMemPipeline>(campos);
    TZQuery* p = dm->PagVenda;
    QVariantList linha;
    // With PagVenda closed the pipeline simply stays without lines.
    if (p->Active()) {
        const int num = p->IndiceCampo(N("NUMPAR")), ven = p->IndiceCampo(N("DATVEN")), vlr = p->IndiceCampo(N("VLRPAR"));
        for (int l = 0; l < p->RecordCount(); ++l) {
            linha << p->ValorLinha(l, num).toString().trimmed()
                  << p->ValorLinha(l, ven).toDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                  << FormatFloat(N("$#,0.00;-$#,0.00"), p->ValorLinha(l, vlr).toDouble());
            // Nine values are three instalments of three fields. Seven instalments give two full
            // lines here and leave three values for the step after the loop.
            if (linha.size() == 9) {
                m_parcelas->AdicionaLinha(linha);
                linha.clear();
            }
        }
    }
    if (!linha.isEmpty()) {
        // Fills the unused columns with empty values so that the last line also has nine; one
        // leftover instalment gets six of them.
        while (linha.size() < 9)
            linha << QVariant();
        m_parcelas->AdicionaLinha(linha);
    }
    m_titulo = std::make_unique<TPipelineTitulo>(dm->qrDin_Fatura);
    m_pagVenda = std::make_unique<TZQueryPipeline>(dm->PagVenda);
    m_cliente = std::make_unique<TZQueryPipeline>(dm->qrCliente);
    m_filial = std::make_unique<TZQueryPipeline>(dm->qrFil);
    rpTituloAReceber = new TRBReport(this);
    rpTituloAReceber->setObjectName(N("rpTituloAReceber"));
    rpTituloAReceber->Modelo = ModeloTituloAReceber();
    // The unnamed pipeline serves the layout's fields written without a prefix, such as NUMPAR_1;
    // plParcelas is the same object under a name.
    rpTituloAReceber->DefinePipeline(QString(), m_parcelas.get());
    rpTituloAReceber->DefinePipeline(N("plParcelas"), m_parcelas.get());
    rpTituloAReceber->DefinePipeline(N("plPagVenda"), m_pagVenda.get());
    rpTituloAReceber->DefinePipeline(N("plTitulo"), m_titulo.get());
    rpTituloAReceber->DefinePipeline(N("plCliente"), m_cliente.get());
    rpTituloAReceber->DefinePipeline(N("plFil"), m_filial.get());
    rpTituloAReceber->DefinePipeline(N("plIDFCFG"), ObtemDummy()->dsIDFCFG);
    dsTituloAReceber = new TRBDesigner(this);
    dsTituloAReceber->setObjectName(N("dsTituloAReceber"));
    dsTituloAReceber->Report = rpTituloAReceber;
}

TfrmReportTituloAReceber::~TfrmReportTituloAReceber()
{
    // Qt would delete the child report only after the members, when the pipelines it reads are
    // already gone. Searching the children, rather than using rpTituloAReceber, also copes with a
    // report deleted earlier.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}

void ImprimeTituloAReceber(QWidget* pai, TdmTituloAReceber* dm, const QString& caminhoEscolhido)
{
    TZQuery* cabecalho = ObtemDummy()->IDFCFG;
    // The header query is opened only when it exists, is closed and has a statement to run.
    if (cabecalho && !cabecalho->Active() && !cabecalho->SQL().Text().trimmed().isEmpty())
        cabecalho->Open();
    QWidget* formulario = nullptr;
    // The two names must equal the object names set in the form's constructor. The factory keeps
    // only the pointer dm, so the data module has to live until the window closes.
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        pai, [dm]() -> QWidget* { return new TfrmReportTituloAReceber(dm); }, formulario, QStringLiteral("rpTituloAReceber"),
        QStringLiteral("dsTituloAReceber"), ObtemCaminhoRelatorio(EntradaModelosTituloAReceber(), caminhoEscolhido), QString(),
        QString(), QString(), QString(), QString(), QString(), false, true, QString());
    if (!janela)
        return;
    janela->exec();
    delete janela;
}
