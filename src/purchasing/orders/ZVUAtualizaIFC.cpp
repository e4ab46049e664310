#include "ZVUAtualizaIFC.h"

#include "ZVUDataSet.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUImpostos.h"
#include "ZVUImpostosConfiguracoes.h"
#include "ZVUImpostosDocumento.h"
#include "ZVUImpostosFederais.h"
#include "ZVUImpostosFilial.h"
#include "ZVUImpostosItemDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosParceiro.h"
#include "ZVUImpostosProduto.h"
#include "ZVUImpostosUF.h"
#include "ZVUZelvarException.h"

namespace {
// Characters from a 1-based position, as the layout gives them.
QString Parte(const QString& r, int de, int ate) { return r.mid(de - 1, ate - de + 1); }

// A number of the layout, compared as a number; an unreadable text matches nothing.
QVariant Numero(const QString& texto)
{
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(-1LL);
}

void Grade(TSelecaoIFC& s, const QString& r)
{
    s.Condicao = QStringLiteral("IFC.FILMAT = :FILMAT AND IFC.CODMAT = :CODMAT AND IFC.CODCOR = :CODCOR AND IFC.CODTAM = :CODTAM");
    s.Parametros = {{QStringLiteral("FILMAT"), Parte(r, 1, 3)}, {QStringLiteral("CODMAT"), Parte(r, 4, 8)},
                    {QStringLiteral("CODCOR"), Numero(Parte(r, 9, 13))}, {QStringLiteral("CODTAM"), Numero(Parte(r, 14, 18))}};
}

void Fornecedor(TSelecaoIFC& s, const QString& filfor, const QString& codfor)
{
    s.Condicao += QStringLiteral(" AND IFC.FILFOR = :FILFOR AND IFC.CODFOR = :CODFOR");
    s.Parametros << qMakePair(QStringLiteral("FILFOR"), QVariant(filfor)) << qMakePair(QStringLiteral("CODFOR"), QVariant(codfor));
}

QString Num(double v) { return QString::number(v, 'g', 15); }
} // namespace

TSelecaoIFC SelecaoOrigemIFC(const QString& origem, const QString& registro)
{
    TSelecaoIFC s;
    const QString r = registro;
    if (r.trimmed().isEmpty())
        return s;
    s.Valido = true;
    if (origem == QLatin1String("DFIL")) {
        s.Condicao = QStringLiteral("IFC.FILCMP = :FILCMP");
        s.Parametros = {{QStringLiteral("FILCMP"), Parte(r, 1, 3)}};
    } else if (origem == QLatin1String("IFO")) {
        s.Condicao = QStringLiteral("IFO.CODFIL = :CODFIL AND IFO.SEQUEN = :SEQUEN");
        s.Parametros = {{QStringLiteral("CODFIL"), Parte(r, 1, 3)}, {QStringLiteral("SEQUEN"), Parte(r, 4, 13)}};
    } else if (origem == QLatin1String("PRO")) {
        s.Condicao = QStringLiteral("IFC.FILMAT = :FILMAT AND IFC.CODMAT = :CODMAT");
        s.Parametros = {{QStringLiteral("FILMAT"), Parte(r, 1, 3)}, {QStringLiteral("CODMAT"), Parte(r, 4, 8)}};
    } else if (origem == QLatin1String("PXF")) {
        Grade(s, r);
        Fornecedor(s, Parte(r, 19, 21), Parte(r, 22, 27));
    } else if (origem == QLatin1String("CLI")) {
        s.Condicao = QStringLiteral("IFC.FILFOR = :FILFOR AND IFC.CODFOR = :CODFOR");
        s.Parametros = {{QStringLiteral("FILFOR"), Parte(r, 1, 3)}, {QStringLiteral("CODFOR"), Parte(r, 4, 9)}};
    } else if (origem == QLatin1String("IFC")) {
        Grade(s, r);
        Fornecedor(s, Parte(r, 19, 21), Parte(r, 22, 27));
        s.Condicao += QStringLiteral(" AND IFC.UF_ORI = :UF_ORI AND IFC.FILCMP = :FILCMP");
        s.Parametros << qMakePair(QStringLiteral("UF_ORI"), QVariant(Parte(r, 28, 29)))
                     << qMakePair(QStringLiteral("FILCMP"), QVariant(Parte(r, 30, 32)));
    } else if (origem == QLatin1String("CFG")) {
        s.Condicao = QStringLiteral("1 = 1");
    } else if (origem == QLatin1String("DFRE")) {
        s.Condicao = QStringLiteral("(CLI.CODFRE = :CODFRE OR CLI.CODFRE_ENC = :CODFRE)");
        s.Parametros = {{QStringLiteral("CODFRE"), Numero(r)}};
    } else if (origem == QLatin1String("GRA")) {
        Grade(s, r);
    } else if (origem == QLatin1String("DRGC")) {
        s.Condicao = QStringLiteral("PRO.CODRGC = :CODRGC");
        s.Parametros = {{QStringLiteral("CODRGC"), Numero(r)}};
    } else {
        s.Valido = false;
    }
    return s;
}

TSelecaoIFC SelecaoLinhaIFC(const QString& filmat, const QString& codmat, qint64 codcor, qint64 codtam, const QString& filfor,
                            const QString& codfor, const QString& ufori, const QString& filcmp)
{
    TSelecaoIFC s;
    s.Valido = true;
    s.Condicao = QStringLiteral("IFC.FILMAT = :FILMAT AND IFC.CODMAT = :CODMAT AND IFC.CODCOR = :CODCOR AND IFC.CODTAM = :CODTAM"
                                " AND IFC.FILFOR = :FILFOR AND IFC.CODFOR = :CODFOR AND IFC.UF_ORI = :UF_ORI AND IFC.FILCMP = :FILCMP");
    s.Parametros = {{QStringLiteral("FILMAT"), filmat}, {QStringLiteral("CODMAT"), codmat},   {QStringLiteral("CODCOR"), codcor},
                    {QStringLiteral("CODTAM"), codtam}, {QStringLiteral("FILFOR"), filfor},   {QStringLiteral("CODFOR"), codfor},
                    {QStringLiteral("UF_ORI"), ufori},  {QStringLiteral("FILCMP"), filcmp}};
    return s;
}

QString ChaveIFC(const QString& filmat, const QString& codmat, qint64 codcor, qint64 codtam, const QString& filfor,
                 const QString& codfor, const QString& ufori, const QString& filcmp)
{
    return filmat + codmat + QString::number(codcor).rightJustified(5, QLatin1Char(' '))
        + QString::number(codtam).rightJustified(5, QLatin1Char(' ')) + filfor + codfor + ufori + filcmp;
}

QString VerificaAliquotasIFC(const TLinhaSimulacao& l)
{
    static const QString internoDestino = QStringLiteral("% ICMS Interno no Destino não informado.");
    static const QString interestadual = QStringLiteral("% ICMS Interestadual no Destino não informado.");
    static const QString internoOrigem = QStringLiteral("% ICMS Interno na Origem não informado.");
    const auto falta = [](double aliquota) { return !(ArredondaValor(aliquota, 2) > 0); };
    QString texto;
    const bool outroEstado = l.UF_ORI != l.UFLOJA;
    if (l.ICMTIP == QLatin1String("0") || l.ICMTIP == QLatin1String("3")) {
        const double primeira = outroEstado ? l.PERICM_INT_DEST : l.PERICM_INT_ORIG;
        if (falta(primeira))
            texto = outroEstado ? internoDestino : internoOrigem;
        else if (l.ICMTIP == QLatin1String("3") && falta(l.PERICM_FOR_DEST))
            texto = interestadual;
    }
    if (texto.isEmpty())
        return texto;
    return texto + QLatin1Char(' ') + QStringLiteral("Guia Impostos de Fornecedores do Cadastro de Produtos.") + QLatin1Char(' ')
        + Format(QStringLiteral("Produto %s/%s %s. UF %s. Fornecedor %s/%s %s %s."),
                 {l.FILMAT, l.CODMAT, l.DESMAT, l.UF_ORI, l.FILFOR, l.CODFOR, l.NOMCLI, l.ULTNOM});
}

TCalculoIFC CalculaSimulacaoIFC(const TLinhaSimulacao& l, TResultadoIFC& r)
{
    const bool outroEstado = l.UF_ORI != l.UFLOJA;
    TImpostos impostos;
    impostos.Configuracoes = new TImpostosConfiguracoes;
    impostos.Configuracoes->SetChaveParceiroVendaAoConsumidor(QStringLiteral("0"));
    auto* doc = new TImpostosDocumento;
    impostos.Documento = doc;
    // The supplier sells ...
    doc->Filial = new TImpostosFilial;
    doc->Filial->UF = l.UF_ORI;
    doc->Filial->SubstitutoTributario = l.FLGSUB == QLatin1String("T");
    doc->Filial->RegimeTributario = l.REGTRILUC == QLatin1String("S") ? 0 : l.REGTRILUC == QLatin1String("R") ? 2 : 1;
    doc->Filial->DestacaIPI = l.DESIPI == QLatin1String("T");
    // ... to the purchase branch.
    doc->Parceiro = new TImpostosParceiro;
    doc->Parceiro->OptanteSimples = l.REGTRI == QLatin1String("S");
    doc->Parceiro->ConsumidorFinal = false;
    doc->Parceiro->InscricaoEstadual = l.IE_FIL;
    doc->Parceiro->SetChaveParceiro(l.CHAVE_FIL);
    doc->Parceiro->TipoPessoa = 1;
    doc->Parceiro->TipoParceiro = 1;
    doc->Natureza = new TImpostosNatureza;
    doc->Natureza->TributaICMS = true;
    doc->Natureza->Tipo = 9;
    doc->ValorFrete = l.FRESIM;
    doc->ValorSeguro = 0;
    doc->ValorOutrasDespesas = 0;
    doc->FreteInformadoPorItem = false;
    doc->UFOrigem = new TImpostosUF;
    doc->UFOrigem->SetSiglaUF(l.UF_ORI);
    doc->UFDestino = new TImpostosUF;
    const double destino = outroEstado ? l.PERICM_FOR_DEST : l.PERICM_INT_DEST;
    doc->UFDestino->AliquotaInterestadual = doc->UFDestino->AliquotaInterna = doc->UFDestino->AliquotaInterestadualImportados = destino;
    doc->UFDestino->SetSiglaUF(l.UFLOJA);
    if (!doc->Valida())
        return TCalculoIFC::DocumentoInvalido;

    auto* item = new TImpostosItemDocumento;
    const QString chave = l.FILMAT + l.CODMAT + QString::number(l.CODCOR) + QString::number(l.CODTAM);
    item->Chave = chave;
    item->ChaveProduto = l.FILMAT + QLatin1Char('/') + l.CODMAT;
    item->SetPrecoVenda(l.PRESIM);
    item->SetQuantidadeVendida(1);
    item->ValorFrete = l.FRESIM;
    item->SetPrecoUnitarioSemVariacoes(l.PRESIM);
    doc->ValorDescontoAcrescimo = l.PRESIM * l.DACSIM / 100;
    doc->BaseIPIPeloPreco = true;
    auto* produto = new TImpostosProduto;
    item->ProdutoServico = produto;
    const TTipoICMS tipo = TTipoICMS(TEnum::ObtemTipoICMS(l.ICMTIP));
    const bool st = TEnum::ObtemFlagSubstituicao(l.FLGSUB);
    auto* origem = new TImpostosEstaduais;
    produto->ImpostosEstaduaisOrigem = origem;
    origem->AliquotaICMS = outroEstado ? l.PERICM_FOR_DEST : l.PERICM_INT_ORIG;
    origem->TipoICMS = tipo;
    origem->SubstituicaoTributaria = st;
    origem->PercentualMVA = l.PERMVA;
    auto* dest = new TImpostosEstaduais;
    produto->ImpostosEstaduaisDestino = dest;
    dest->AliquotaICMS = l.PERICM_INT_DEST;
    dest->TipoICMS = tipo;
    dest->SubstituicaoTributaria = st;
    dest->PercentualMVA = l.PERMVA;
    dest->PercentualReducaoBase = dest->PercentualReducaoST = dest->PercentualReducao7 = dest->PercentualReducao12 = l.REDICM;
    dest->ReduzICMSProprioST = l.FLGRED_ICM_P_ST == QLatin1String("T");
    produto->ImpostosFederais = new TImpostosFederais;
    produto->ImpostosFederais->AliquotaIPI = l.PERIPI;
    produto->OrigemProduto = TOrigemProduto(TEnum::ObtemOrigemProduto(l.ORIPRO.toInt()));
    doc->Itens->Add(item);

    try {
        impostos.CalculaImpostos();
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Erro ao calcular impostos: \r\n") + e.Message());
    }
    const TImpostosItemDocumento* c = doc->ObtemItem(chave);
    if (!c)
        return TCalculoIFC::ItemAusente;
    r.OUTTAX = c->ValorOutrasDespesas;
    r.VLRFRE = c->ValorFrete;
    r.VLRSEG = c->ValorSeguro;
    r.BASIPI = c->BaseIPI;
    r.VLRIPI = c->ValorIPI;
    r.VLRIPIFRE = c->ValorIPIFrete;
    r.REDICM = c->PercentualReducaoBaseICMS;
    r.BASICM = c->BaseICMS;
    r.PERICM = c->AliquotaICMS;
    r.VLRICM = c->ValorICMS;
    r.BAS_ST = c->BaseICMSST;
    r.VLR_ST = c->ValorICMSST;
    r.DESRAT = c->ValorDescontoAcrescimo;
    r.LUCMVA = c->PercentualMVA;
    return TCalculoIFC::Calculado;
}

QString AtualizacaoIFC(const TLinhaSimulacao& l, const TResultadoIFC& r)
{
    return QStringLiteral("UPDATE ZV_IFC SET OUTTAX = %1, VLRFRE = %2, VLRSEG = %3, BASIPI = %4, VLRIPI = %5, VLRIPIFRE = %6,"
                          " REDICM = %7, BASICM = %8, PERICM = %9, VLRICM = %10, BAS_ST = %11, VLR_ST = %12, DESRAT = %13,"
                          " LUCMVA = %14")
               .arg(Num(r.OUTTAX), Num(r.VLRFRE), Num(r.VLRSEG), Num(r.BASIPI), Num(r.VLRIPI), Num(r.VLRIPIFRE), Num(r.REDICM),
                    Num(r.BASICM), Num(r.PERICM))
               .arg(Num(r.VLRICM), Num(r.BAS_ST), Num(r.VLR_ST), Num(r.DESRAT), Num(r.LUCMVA))
        + QStringLiteral(" WHERE FILMAT = %1 AND CODMAT = %2 AND CODCOR = %3 AND CODTAM = %4 AND FILFOR = %5 AND CODFOR = %6"
                         " AND UF_ORI = %7 AND FILCMP = %8")
              .arg(QuotedStr(l.FILMAT), QuotedStr(l.CODMAT), QString::number(l.CODCOR), QString::number(l.CODTAM),
                   QuotedStr(l.FILFOR), QuotedStr(l.CODFOR), QuotedStr(l.UF_ORI), QuotedStr(l.FILCMP));
}
