/*
 * Reads an NF-e file into a TXMLNFe. Le parses the bytes, finds the infNFe node, refuses unknown
 * layouts and then hands each section to its own method; LeItens passes every item's tax groups on
 * to the tax methods. Amounts go through ConverteNumero, whose error names the place of the bad
 * text, and LeValor leaves a field untouched when its element is absent. TipoImportacao must be
 * set before Le is called, because it decides whether the issuer or the recipient has to be the
 * current branch. An exception partway leaves the document partly filled.
 */
#include "ZVUXMLNFeLeitura.h"

#include "ZVUArquivoInteiro.h"
#include "ZVDIMNFE.h"
#include "ZVUDataHora.h"
#include "ZVUEndereco.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGER.h"
#include "ZVUMedida.h"
#include "ZVUNatureza.h"
#include "ZVUParceiro.h"
#include "ZVUProdutoServico.h"
#include "ZVURecebimento.h"
#include "ZVUSessao.h"
#include "ZVUXMLDocumento.h"
#include "ZVUXMLNFe.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

// Le compares this with the file's namespace in lower case, so the constant itself must stay in
// lower case.
const QString NamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString MensagemXMLInvalido = QStringLiteral("O arquivo selecionado não é um XML válido.");

namespace {

using Campo = Currency TXMLItemNFe::*;

// ---------------------------------------------------------------- exact derivations

using i128 = __int128;

// C++ division truncates toward zero, so a negative inexact quotient is moved down by one: -7 / 2
// gives -4, not -3. The rounding below needs this to treat negative amounts by the same rule as
// positive ones.
i128 DivisaoPiso(i128 a, i128 b)
{
    i128 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// ArredondaValor's rule (the nearest value, a half going up) applied to the exact quotient
// n / d of amounts in ten-thousandths, so that no intermediate rounding to four decimals
// can push a quotient just below a half over it.
Currency ArredondaQuociente(i128 n, i128 d, int decimais)
{
    // A zero divisor is reachable from data: a margin of -100% makes the divisor of the own ICMS
    // base zero.
    if (d == 0)
        throw EConvertError(QStringLiteral("Divisão por zero"));
    // The divisor is made positive first, so that adding half a unit in the formula below always
    // moves the quotient upward.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // The rounding step in ten-thousandths: 100 for two decimals, 1 for four.
    i128 unidade = 1;
    for (int k = decimais; k < 4; ++k)
        unidade *= 10;
    // Computes floor(n / (d x step) + 1/2) x step in integers only. For two decimals, 12350
    // (1.2350) gives floor(24800 / 200) = 124, hence 1.24, and -12350 gives -123, hence -1.23,
    // since a half goes up.
    const i128 bruto = DivisaoPiso(2 * n + d * unidade, 2 * d * unidade) * unidade;
    // The 128-bit result must fit the 64-bit raw value of a Currency; without this test the cast
    // would silently change the amount.
    if (bruto > INT64_MAX || bruto < INT64_MIN)
        throw EConvertError(QStringLiteral("Valor fora do intervalo"));
    return Currency::DoBruto(int64_t(bruto));
}

// ---------------------------------------------------------------- ICMS groups

const QHash<QString, Campo>& CamposICMS()
{
    // Maps an element's name to the item field it fills. Every name in the lists of GruposICMS,
    // and every name LeICMS passes directly, must have an entry here, except modBCST, which is a
    // text handled apart. A missing name would make value() return a null member pointer, and
    // LeElementosICMS would dereference it.
    static const QHash<QString, Campo> campos = {
        {"pICMS", &TXMLItemNFe::AliquotaICMS},
        {"vBC", &TXMLItemNFe::BaseICMS},
        {"vICMS", &TXMLItemNFe::ValorICMS},
        {"pRedBC", &TXMLItemNFe::ReducaoBaseICMS},
        {"vICMSOp", &TXMLItemNFe::ValorICMSOperacao},
        {"pDif", &TXMLItemNFe::PercentualDiferimento},
        {"vICMSDif", &TXMLItemNFe::ValorICMSDiferido},
        {"pCredSN", &TXMLItemNFe::AliquotaCreditoSN},
        {"vCredICMSSN", &TXMLItemNFe::ValorCreditoSN},
        {"vBCFCP", &TXMLItemNFe::BaseFCP},
        {"pFCP", &TXMLItemNFe::AliquotaFCP},
        {"vFCP", &TXMLItemNFe::ValorFCP},
        {"pMVAST", &TXMLItemNFe::MargemValorAgregadoST},
        {"pRedBCST", &TXMLItemNFe::ReducaoBaseICMSST},
        {"vBCST", &TXMLItemNFe::BaseICMSST},
        {"pICMSST", &TXMLItemNFe::AliquotaICMSST},
        {"vICMSST", &TXMLItemNFe::ValorICMSST},
        {"vBCSTRet", &TXMLItemNFe::BaseICMSSTRetido},
        {"vICMSSTRet", &TXMLItemNFe::ValorICMSSTRetido},
        {"vBCFCPST", &TXMLItemNFe::BaseFCPST},
        {"pFCPST", &TXMLItemNFe::AliquotaFCPST},
        {"vFCPST", &TXMLItemNFe::ValorFCPST},
        {"vBCFCPSTRet", &TXMLItemNFe::BaseFCPSTRetido},
        {"pFCPSTRet", &TXMLItemNFe::AliquotaFCPSTRetido},
        {"vFCPSTRet", &TXMLItemNFe::ValorFCPSTRetido},
    };
    return campos;
}

// Reads the present elements of an ICMS group into the item. The origin of a conversion
// error is the group's name and the element's between bars, but for two elements whose
// origins have always been written otherwise.
void LeElementosICMS(TXMLItemNFe& item, const TXMLNo& grupo, const QString& nomeGrupo, const QStringList& elementos)
{
    for (const QString& nome : elementos) {
        // Absent and empty elements look the same here, and both leave the field as it was.
        const QString texto = grupo.Texto(nome);
        if (texto.isEmpty())
            continue;
        if (nome == QLatin1String("modBCST")) {
            item.ModalidadeBaseST = texto;
            continue;
        }
        QString origem = nomeGrupo + QStringLiteral(" |") + nome + QStringLiteral("|");
        if (nomeGrupo == QLatin1String("ICMS40") && nome == QLatin1String("vICMS"))
            origem = QStringLiteral("ICMS40_41_50 |CST|");
        else if (nomeGrupo == QLatin1String("ICMS70") && nome == QLatin1String("vBC"))
            origem = QStringLiteral("ICMS70 |vBC");
        item.*CamposICMS().value(nome) = TLeituraXMLNFe::ConverteNumero(texto, origem);
    }
}

// The own ICMS of a Simples Nacional item with ST (CSOSN 201 and 202), which carries only
// the ST values.
void DerivaICMSProprio(TXMLItemNFe& item, bool zeraValor)
{
    // Raw amounts carry four decimals, so the product of two of them carries eight. Dividing by
    // 1,000,000 takes off four of these and applies the division by 100 of the percentage; the ST
    // value is scaled up by the same factor to be subtracted exactly.
    const i128 baseST = item.BaseICMSST.Bruto();
    const i128 aliquotaST = item.AliquotaICMSST.Bruto();
    const i128 valorST = item.ValorICMSST.Bruto();
    const i128 margem = item.MargemValorAgregadoST.Bruto();
    // BaseST x AliquotaST / 100 - ValorST and BaseST / (1 + Margem / 100), in ten-thousandths.
    item.ValorICMS = ArredondaQuociente(baseST * aliquotaST - valorST * 1000000, 1000000, 2);
    // With ST base 140.00, ST rate 18, ST value 7.20 and margin 40, the own ICMS is 140 x 18 / 100
    // - 7.20 = 18.00, the own base is 140 / 1.40 = 100.00 and the rate is 18.
    item.BaseICMS = ArredondaQuociente(baseST * 1000000, 1000000 + margem, 2);
    if (item.BaseICMS > Currency(0) && item.ValorICMS > Currency(0)) {
        // The ratio rounded to two decimals, as a whole percentage.
        item.AliquotaICMS = ArredondaQuociente(i128(item.ValorICMS.Bruto()) * Currency::Escala,
                                                item.BaseICMS.Bruto(), 2)
                            * Currency(100);
    } else {
        // Without a positive base and value no rate can be derived. ICMSSN201 also loses its value
        // here, while ICMSSN202 keeps the derived one, even if it is negative.
        item.AliquotaICMS = Currency(0);
        if (zeraValor)
            item.ValorICMS = Currency(0);
    }
}

// One row of the table that drives LeICMS: how to recognise a group, which kind and code it gives
// the item and which elements to read from it. The name serves both as the XML element looked up
// and as the start of the origin in error messages.
struct GrupoICMS {
    const char* nome;
    const char* tipo;     // TipoICMS
    const char* sufixo;   // fixed suffix of the CST; empty: the group's CST or CSOSN
    bool simples;         // the code is in CSOSN
    QStringList elementos;
};

// Shared by ICMS70 and ICMS90, so a change here alters what both groups read.
const QStringList ElementosICMS70 = {"pICMS", "vBC", "vICMS", "vBCST", "pICMSST", "vICMSST", "pRedBC", "pRedBCST",
                                     "pMVAST", "modBCST", "vBCFCP", "pFCP", "vFCP", "vBCFCPST", "pFCPST", "vFCPST"};

// The groups in the order they are tried; ICMSSN201 and ICMSSN202 read more around the
// derivation of their own ICMS (see LeICMS). Every group reads each element of its layout
// that the purchase load takes: modBCST wherever it is carried (a list-price ST base, mode
// 5, is the item's pauta whatever group it came in) and the retained FCP of ICMSST too.
const QList<GrupoICMS>& GruposICMS()
{
    // A new group needs only a row here, as long as its elements are known to CamposICMS and it
    // needs no derivation. An empty suffix makes the CST follow the code found in the file, which
    // suits groups covering several codes.
    static const QList<GrupoICMS> grupos = {
        {"ICMS00", "0", "00", false, {"pICMS", "vBC", "vICMS", "pFCP", "vFCP"}},
        {"ICMSSN101", "0", "", true, {"pCredSN", "vCredICMSSN"}},
        {"ICMSSN102", "0", "", true, {}},
        {"ICMS10", "3", "10", false,
         {"pICMS", "vBC", "vICMS", "vBCST", "pICMSST", "vICMSST", "pRedBCST", "pMVAST", "modBCST", "vBCFCP", "pFCP",
          "vFCP", "vBCFCPST", "pFCPST", "vFCPST"}},
        {"ICMSSN202", "3", "", true, {"vBCST", "pICMSST", "vICMSST", "pMVAST", "modBCST"}},
        {"ICMSSN201", "3", "", true, {"vBCST", "pICMSST", "vICMSST", "pMVAST", "modBCST"}},
        {"ICMS20", "0", "20", false, {"pICMS", "vBC", "vICMS", "pRedBC", "vBCFCP", "pFCP", "vFCP"}},
        {"ICMS30", "3", "30", false,
         {"vBCST", "pICMSST", "vICMSST", "pMVAST", "modBCST", "pRedBC", "vBCFCPST", "pFCPST", "vFCPST"}},
        {"ICMS40", "1", "", false, {"vICMS"}},
        {"ICMS51", "0", "51", false,
         {"pICMS", "vBC", "vICMS", "pRedBC", "vICMSOp", "pDif", "vICMSDif", "vBCFCP", "pFCP", "vFCP"}},
        {"ICMS60", "3", "60", false, {"vBCST", "vICMSST", "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet"}},
        {"ICMSSN500", "1", "", true, {"vBCSTRet", "vICMSSTRet", "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet"}},
        {"ICMS70", "3", "70", false, ElementosICMS70},
        {"ICMS90", "3", "90", false, ElementosICMS70},
        {"ICMSSN900", "3", "", true,
         {"pICMS", "vBC", "vICMS", "vBCST", "pICMSST", "vICMSST", "pRedBC", "pRedBCST", "pMVAST", "modBCST", "pCredSN",
          "vCredICMSSN", "vBCFCPST", "pFCPST", "vFCPST"}},
        {"ICMSST", "1", "", false, {"vBCSTRet", "vICMSSTRet", "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet"}},
    };
    return grupos;
}

// A rate or reduction of 100 % or more is not a rate the item can carry.
void LimitaPercentual(Currency& valor)
{
    // 99.99 stays and 100.00 becomes 0; negative values pass unchanged.
    if (valor >= Currency(100))
        valor = Currency(0);
}

// ---------------------------------------------------------------- texts, integers, dates

QStringList LinhasDoTexto(const QByteArray& bytes)
{
    // The text is tried as UTF-8 and, if any byte sequence is invalid, decoded again as Latin-1,
    // where every byte is a character. The encoding declared in the XML header is not consulted
    // for these lines.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    // The pair CR LF comes first in the pattern; otherwise each Windows line end would split twice
    // and leave blank lines between the real ones.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = texto.split(quebra);
    // A final line break does not count as an extra line, and an empty file gives an empty list.
    // Only one trailing empty entry is dropped, so blank lines before it remain.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// A due date written yyyy-mm-dd.
QDate DataVencimento(const QString& texto)
{
    // The pattern checks the shape and QDate checks the calendar: "2024-02-30" matches but is
    // refused as invalid. A date followed by a time does not match at all.
    static const QRegularExpression forma(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = forma.match(texto);
    const QDate d = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    if (!d.isValid())
        throw EConvertError(QStringLiteral("'") + texto + QStringLiteral("' não é uma data válida"));
    return d;
}

void LeEndereco(TParceiro& parceiro, const TXMLNo& grupo, const QString& chave)
{
    // The address belongs to the unique_ptr until the last line hands it to the partner's list, so
    // an exception during a conversion does not leak it.
    auto endereco = std::make_unique<TEndereco>(chave);
    endereco->Logradouro = grupo.Texto(QStringLiteral("xLgr"));
    endereco->Numero = grupo.Texto(QStringLiteral("nro"));
    endereco->Complemento = grupo.Texto(QStringLiteral("xCpl"));
    endereco->Bairro = grupo.Texto(QStringLiteral("xBairro"));
    // The numeric codes are converted only when present, so an address without them keeps the
    // initial values instead of converting an empty text.
    if (grupo.Presente(QStringLiteral("cMun")))
        endereco->CodigoMunicipio = TextoParaInt64(grupo.Texto(QStringLiteral("cMun")));
    endereco->Uf = grupo.Texto(QStringLiteral("UF"));
    if (grupo.Presente(QStringLiteral("CEP")))
        endereco->Cep = TextoParaInteiro(grupo.Texto(QStringLiteral("CEP")));
    if (grupo.Presente(QStringLiteral("cPais")))
        endereco->CodigoPais = TextoParaInteiro(grupo.Texto(QStringLiteral("cPais")));
    parceiro.Enderecos.Adiciona(endereco.release());
}

// Reads the element into the field when it is present.
void LeValor(const TXMLNo& grupo, const QString& elemento, Currency& campo, const QString& origem)
{
    const QString texto = grupo.Texto(elemento);
    if (!texto.isEmpty())
        campo = TLeituraXMLNFe::ConverteNumero(texto, origem);
}

} // namespace

// An empty branch means the current one, FilialAtual. The branch chosen here is the one whose CNPJ
// the parties are compared with and the one written to the document.
TLeituraXMLNFe::TLeituraXMLNFe(TdmImpNFE& dm, const QString& filial)
    : m_dm(dm)
    , m_filial(filial.isEmpty() ? FilialAtual : filial)
{
}

// Judges the path only: an existing regular file with the extension .xml in upper or lower case.
// The content is left to Le.
bool TLeituraXMLNFe::ArquivoAceito(const QString& arquivo)
{
    const QFileInfo f(arquivo);
    return f.exists() && f.isFile() && arquivo.toUpper().endsWith(QLatin1String(".XML"));
}

// Turns an element's text into an exact amount, or raises EXMLError with the text and its origin.
// It first repairs doubled points, then checks every character itself, so that decimal commas,
// thousands separators and exponents are refused instead of being read as another number.
Currency TLeituraXMLNFe::ConverteNumero(const QString& texto, const QString& origem)
{
    QString t = texto;
    // Three points are replaced before two, so "1...5" becomes "1.5". Four points also end as one,
    // because the second step picks up the pair left by the first. Only the first run found is
    // repaired.
    int i = t.indexOf(QLatin1String("..."));
    if (i >= 0)
        t.replace(i, 3, QLatin1String("."));
    i = t.indexOf(QLatin1String(".."));
    if (i >= 0)
        t.replace(i, 2, QLatin1String("."));
    // A plain decimal with a point: blanks around, a sign, digits, the point and decimals
    // (either side of the point may be missing, not both).
    const QString limpo = t.trimmed();
    int i0 = 0;
    QString normal;
    if (i0 < limpo.size() && (limpo[i0] == QLatin1Char('+') || limpo[i0] == QLatin1Char('-')))
        normal += limpo[i0++];
    bool valido = true;
    bool ponto = false;
    int digitos = 0;
    for (int k = i0; k < limpo.size() && valido; ++k) {
        const QChar c = limpo[k];
        // isDigit also accepts digits of other scripts, hence the limit to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            ++digitos;
            normal += c;
        } else if (c == QLatin1Char('.') && !ponto) {
            ponto = true;
            normal += c;
        } else {
            valido = false;
        }
    }
    Currency valor;
    // The digit count refuses an empty text, a lone sign and a lone point, while ".5" and "5."
    // pass. The message quotes the text as it came, before the repair of the points.
    if (!valido || digitos == 0 || !Currency::Converte(normal, valor))
        throw EXMLError(QStringLiteral("Erro ao converter \"") + texto + QStringLiteral("\" para numérico, origem: ")
                        + origem);
    return valor;
}

// Finds infNFe in the accepted wrappings: a batch (enviNFe), a root whose first child holds
// infNFe, such as a processed note, or a bare NFe whose first child is infNFe itself, recognised
// by its ide. Anything else gives a null node, which Le refuses. The chained calls rely on a null
// node answering Filho with another null node.
TXMLNo TLeituraXMLNFe::LocalizaInfNFe(const TXMLNo& raiz)
{
    if (raiz.Nome() == QLatin1String("enviNFe"))
        return raiz.Filho(QStringLiteral("NFe")).Filho(QStringLiteral("infNFe"));
    const TXMLNo primeiro = raiz.PrimeiroFilho();
    const TXMLNo inf = primeiro.Filho(QStringLiteral("infNFe"));
    if (!inf.Nulo())
        return inf;
    if (primeiro.TemFilho(QStringLiteral("ide")))
        return primeiro;
    return TXMLNo();
}

// Punctuation is ignored, so "12.345/0001" equals "123450001". Two texts without digits do not
// match; otherwise a party without a document would pass as a branch without a CNPJ.
bool TLeituraXMLNFe::MesmosDigitos(const QString& a, const QString& b)
{
    const QString digitos = ExtraiDigitos(a);
    return !digitos.isEmpty() && digitos == ExtraiDigitos(b);
}

bool TLeituraXMLNFe::ComparaCNPJFilial(const QString& documento)
{
    return MesmosDigitos(documento, m_dm.DadosFilial(m_filial).Cnpj);
}

// The order matters: the checks of structure, version and namespace come before any section is
// read, and the key is set before the sections because the partners, items, references and
// instalments build their own keys from it.
void TLeituraXMLNFe::Le(TXMLNFe& nfe, const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo ") + arquivo + QStringLiteral(": ")
                          + f.errorString());
    const QByteArray bytes = LeArquivoInteiro(f);
    f.close();

    TXMLDocumento documento;
    // A parser error is replaced by one fixed message, so the user does not see the parser's own
    // detail.
    try {
        documento.Carrega(bytes);
    } catch (const EXMLError&) {
        throw EXMLError(MensagemXMLInvalido);
    }
    const TXMLNo raiz = documento.Raiz();
    if (raiz.Nulo())
        throw EXMLError(QStringLiteral("O XML não está no padrão estabelecido pelo SEFAZ."));
    const TXMLNo inf = LocalizaInfNFe(raiz);
    if (inf.Nulo())
        throw EXMLError(QStringLiteral("O arquivo selecionado não está no formato padrão, favor solicitar ajuste."));
    // The lines come from the raw bytes, not from the parsed tree, so they keep the file's own
    // layout. They are already set when a later check refuses the file.
    nfe.ConteudoXML = LinhasDoTexto(bytes);

    static const QStringList versoes = {"1.10", "2.00", "3.10", "4.00"};
    if (!versoes.contains(inf.Atributo(QStringLiteral("versao"))))
        throw EXMLError(QStringLiteral("O XML não está no padrão estabelecido pelo SEFAZ, versão inválida."));
    if (inf.NamespaceURI().toLower() != NamespaceNFe)
        throw EXMLError(QStringLiteral("O namespace do XML não é válido para uma NF-e."));
    // Upper case comes before the removal because remove is case-sensitive: an Id of "NFe"
    // followed by the digits leaves just the digits, however the prefix was written.
    nfe.Chave = inf.Atributo(QStringLiteral("Id")).toUpper().remove(QStringLiteral("NFE"));

    const TXMLNo ide = inf.Filho(QStringLiteral("ide"));
    LeIdentificacao(nfe, ide);
    LeNotasReferenciadas(nfe, ide);
    LeEmitente(nfe, inf.Filho(QStringLiteral("emit")));
    LeDestinatario(nfe, inf.Filho(QStringLiteral("dest")));
    LeItens(nfe, inf);
    LeTotais(nfe, inf.Filho(QStringLiteral("total")));
    LeTransporte(nfe, inf.Filho(QStringLiteral("transp")));
    LeCobranca(nfe, inf.Filho(QStringLiteral("cobr")));
    LeInformacoesAdicionais(nfe, inf.Filho(QStringLiteral("infAdic")));
}

void TLeituraXMLNFe::LeIdentificacao(TXMLNFe& nfe, const TXMLNo& ide)
{
    // A code that is not a number gives an empty state instead of an error.
    if (ide.Presente(QStringLiteral("cUF"))) {
        bool ok = false;
        const int codigo = ide.Texto(QStringLiteral("cUF")).trimmed().toInt(&ok);
        nfe.UF = ok ? m_dm.EstadoDoCodigoIBGE(codigo) : QString();
    }
    nfe.Numero = ide.Texto(QStringLiteral("nNF"));
    nfe.Modelo = ide.Texto(QStringLiteral("mod"));
    nfe.Serie = ide.Texto(QStringLiteral("serie"));
    // Only an own NF-e needs a registered series; a supplier's series is accepted as it comes.
    if (nfe.TipoImportacao == 0 && !m_dm.SerieCadastrada(nfe.Serie))
        throw EXMLError(QStringLiteral("A Série \"") + nfe.Serie + QStringLiteral("\" da nota não está cadastrada."));
    // The date-and-time element is preferred, and the date-only element is used when it is absent.
    // The departure date below follows the same rule.
    nfe.DataEmissao = TextoParaDataHora(ide.Presente(QStringLiteral("dhEmi")) ? ide.Texto(QStringLiteral("dhEmi"))
                                                                             : ide.Texto(QStringLiteral("dEmi")));
    nfe.DataSaidaEntrada = TextoParaDataHora(ide.Presente(QStringLiteral("dhSaiEnt"))
                                                 ? ide.Texto(QStringLiteral("dhSaiEnt"))
                                                 : ide.Texto(QStringLiteral("dSaiEnt")));
    nfe.Finalidade = TEnum::ObtemFinalidadeNFe(TextoParaInteiro(ide.Texto(QStringLiteral("finNFe"))));
}

void TLeituraXMLNFe::LeNotasReferenciadas(TXMLNFe& nfe, const TXMLNo& ide)
{
    int contador = 0;
    // The counter also advances over references without refNFe, so a key ends in the position
    // within the file: with the second of three skipped, the keys end in 0 and 2.
    for (TXMLNo n = ide.Filho(QStringLiteral("NFref")); !n.Nulo(); n = n.Proximo(), ++contador) {
        if (!n.Presente(QStringLiteral("refNFe")))
            continue;
        auto ref = std::make_unique<TXMLRefNFe>(nfe.Chave + QString::number(contador));
        ref->ChaveReferenciada = n.Texto(QStringLiteral("refNFe"));
        nfe.NotasReferenciadas.Adiciona(ref.release());
    }
}

// Fills the issuer. For an own NF-e the issuer must be the branch, and the branch's registered
// regime replaces the one in the file; for a purchase the issuer is looked up among the suppliers.
void TLeituraXMLNFe::LeEmitente(TXMLNFe& nfe, const TXMLNo& emitente)
{
    nfe.Emitente = std::make_unique<TParceiro>(nfe.Chave);
    TParceiro& p = *nfe.Emitente;
    p.Documento = emitente.Texto(QStringLiteral("CNPJ"));
    p.PessoaJuridica = true;
    if (emitente.Presente(QStringLiteral("CRT"))) {
        const QString crt = emitente.Texto(QStringLiteral("CRT"));
        // Any CRT other than 1 or 2 is taken as 3.
        p.RegimeTributario = TEnum::ObtemRegimeTributario(crt == QLatin1String("1")   ? 1
                                                          : crt == QLatin1String("2") ? 2
                                                                                      : 3);
    }
    if (nfe.TipoImportacao == 0) {
        if (!ComparaCNPJFilial(p.Documento))
            throw EXMLError(QStringLiteral("O CNPJ \"") + p.Documento
                            + QStringLiteral("\" do emitente da nota não é igual ao da filial logada."));
        nfe.Filial = m_filial;
        p.RegimeTributario = m_dm.DadosFilial(m_filial).Regime == QLatin1String("S") ? 1 : 3;
    } else {
        QString filial, codigo;
        // An unknown supplier is not refused here: its branch and code keep their initial values,
        // so whoever takes the document over must handle that.
        if (m_dm.LocalizaFornecedor(p.Documento, filial, codigo)) {
            p.Filial = filial;
            p.Codigo = codigo;
        }
    }
    p.Nome = emitente.Texto(QStringLiteral("xNome"));
    p.InscricaoEstadual = emitente.Texto(QStringLiteral("IE"));
    p.Fantasia = emitente.Texto(QStringLiteral("xFant"));
    LeEndereco(p, emitente.Filho(QStringLiteral("enderEmit")), nfe.Chave);
}

// Mirrors LeEmitente with the roles exchanged: a purchase must be addressed to the branch, while
// the recipient of an own NF-e is looked up among the customers and may be unknown.
void TLeituraXMLNFe::LeDestinatario(TXMLNFe& nfe, const TXMLNo& dest)
{
    nfe.Destinatario = std::make_unique<TParceiro>(nfe.Chave);
    TParceiro& p = *nfe.Destinatario;
    // The presence of CNPJ decides the kind of person; without it the document is read from CPF
    // and stays empty if that is missing too.
    p.PessoaJuridica = dest.Presente(QStringLiteral("CNPJ"));
    p.Documento = dest.Texto(p.PessoaJuridica ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
    if (nfe.TipoImportacao == 0) {
        QString filial, codigo;
        bool simples = false;
        if (m_dm.LocalizaCliente(p.Documento, filial, codigo, simples)) {
            p.Filial = filial;
            p.Codigo = codigo;
            p.RegimeTributario = simples ? 1 : 3;
        }
    } else {
        if (!ComparaCNPJFilial(p.Documento))
            throw EXMLError(QStringLiteral("O CNPJ \"") + p.Documento
                            + QStringLiteral("\" do destinatário da nota não é igual ao da filial logada."));
        nfe.Filial = m_filial;
        p.RegimeTributario = m_dm.DadosFilial(m_filial).Regime == QLatin1String("S") ? 1 : 3;
    }
    p.Nome = dest.Texto(QStringLiteral("xNome"));
    p.InscricaoEstadual = dest.Texto(QStringLiteral("IE"));
    LeEndereco(p, dest.Filho(QStringLiteral("enderDest")), nfe.Chave);
}

void TLeituraXMLNFe::LeItens(TXMLNFe& nfe, const TXMLNo& infNFe)
{
    for (TXMLNo det = infNFe.Filho(QStringLiteral("det")); !det.Nulo(); det = det.Proximo()) {
        // An item without a number is skipped, as both its key and its error origins are built
        // from that number.
        if (!det.TemAtributo(QStringLiteral("nItem")))
            continue;
        auto item = std::make_unique<TXMLItemNFe>(QString());
        item->ProdutoServico = std::make_unique<TProdutoServico>(QString());
        item->ProdutoServico->Medida = std::make_unique<TMedida>();
        // A plain back pointer, so the document must stay at the same address for as long as its
        // items are used.
        item->NFe = &nfe;
        item->NumeroItem = TextoParaInteiro(det.Atributo(QStringLiteral("nItem")));
        item->Chave = nfe.Chave + item->NumeroItemTexto();
        TProdutoServico& produto = *item->ProdutoServico;
        produto.Chave = item->Chave;

        const TXMLNo prod = det.Filho(QStringLiteral("prod"));
        const QString origem = QStringLiteral("Item nº: ") + item->NumeroItemTexto();
        // Reads an amount of prod and names the item in a conversion error, for example "Item nº:
        // 3 |qCom|".
        const auto le = [&](const char* elemento, Currency& campo) {
            LeValor(prod, QLatin1String(elemento), campo, origem + QStringLiteral(" |") + QLatin1String(elemento)
                                                              + QStringLiteral("|"));
        };
        if (prod.Presente(QStringLiteral("CFOP"))) {
            QString cfop = prod.Texto(QStringLiteral("CFOP"));
            const int ponto = cfop.indexOf(QLatin1Char('.'));
            // A CFOP written "5.102" is stored as "5102".
            if (ponto >= 0)
                cfop.remove(ponto, 1);
            item->Natureza = std::make_unique<TNatureza>();
            item->Natureza->Cfop = cfop;
        }
        produto.CodigoBarras = prod.Texto(QStringLiteral("cEAN"));
        produto.Ncm = prod.Texto(QStringLiteral("NCM"));
        produto.CodigoProduto = prod.Texto(QStringLiteral("cProd"));
        produto.Descricao = prod.Texto(QStringLiteral("xProd"));
        produto.Medida->Unidade = prod.Texto(QStringLiteral("uCom"));
        le("qCom", item->Quantidade);
        // Copied right after the reading, so the quantity of the file survives later changes to
        // Quantidade.
        item->QuantidadeOriginal = item->Quantidade;
        le("vProd", item->ValorProduto);
        le("vDesc", item->ValorDesconto);
        // Discounts of items are held negative: 10.00 in the file becomes -10.00. The note's total
        // discount in LeTotais keeps its positive sign, so the two cannot be added without turning
        // one.
        item->ValorDesconto = -item->ValorDesconto;
        if (prod.Presente(QStringLiteral("indTot")))
            item->IndicadorTotal = TextoParaInteiro(prod.Texto(QStringLiteral("indTot")));
        le("vUnCom", item->ValorUnitario);
        le("qTrib", item->QuantidadeTributavel);
        le("vFrete", item->ValorFrete);
        le("vSeg", item->ValorSeguro);
        le("vOutro", item->ValorOutrasDespesas);
        item->NumeroFCI = prod.Texto(QStringLiteral("nFCI"));

        // The item starts as a product; LeISSQN, called last, may turn it into a service, so this
        // default must be set before it.
        item->TipoItem = QStringLiteral("0");
        item->CalculoSubstituicao = QStringLiteral("R");
        const TXMLNo imposto = det.Filho(QStringLiteral("imposto"));
        LeICMS(*item, imposto.Filho(QStringLiteral("ICMS")));
        LePIS(*item, imposto.Filho(QStringLiteral("PIS")));
        LeCOFINS(*item, imposto.Filho(QStringLiteral("COFINS")));
        LeIPI(*item, imposto.Filho(QStringLiteral("IPI")));
        LeISSQN(*item, imposto.Filho(QStringLiteral("ISSQN")));
        // Ownership passes to the document's list only once the item is complete; an error before
        // this point frees the item and leaves the earlier ones in the list.
        nfe.Itens.Adiciona(item.release());
    }
}

void TLeituraXMLNFe::LeTotais(TXMLNFe& nfe, const TXMLNo& total)
{
    const TXMLNo icms = total.Filho(QStringLiteral("ICMSTot"));
    // The note's value acts as the sign that the group is there: without vNF none of the totals in
    // this list is read.
    if (icms.Presente(QStringLiteral("vNF"))) {
        const QList<QPair<const char*, Currency*>> campos = {
            {"vBC", &nfe.BaseICMS},        {"vICMS", &nfe.ValorICMS},   {"vBCST", &nfe.BaseICMSST},
            {"vST", &nfe.ValorICMSST},     {"vProd", &nfe.ValorProdutos}, {"vFrete", &nfe.ValorFrete},
            {"vSeg", &nfe.ValorSeguro},    {"vDesc", &nfe.ValorDesconto}, {"vIPI", &nfe.ValorIPI},
            {"vPIS", &nfe.ValorPIS},       {"vCOFINS", &nfe.ValorCOFINS}, {"vOutro", &nfe.ValorOutrasDespesas},
            {"vNF", &nfe.ValorNota}};
        for (const auto& [elemento, campo] : campos)
            LeValor(icms, QLatin1String(elemento), *campo,
                    QStringLiteral("Totais da NF |") + QLatin1String(elemento) + QStringLiteral("|"));
    }
    const TXMLNo issqn = total.Filho(QStringLiteral("ISSQNtot"));
    if (issqn.Presente(QStringLiteral("vServ")) || issqn.Presente(QStringLiteral("vISS"))) {
        // The origins carry the ending _ISSQN so that an error in this vBC can be told from one in
        // the vBC of the ICMS totals.
        LeValor(issqn, QStringLiteral("vServ"), nfe.ValorServicos, QStringLiteral("Totais da NF |vServ_ISSQN|"));
        LeValor(issqn, QStringLiteral("vBC"), nfe.BaseISSQN, QStringLiteral("Totais da NF |vBC_ISSQN|"));
        LeValor(issqn, QStringLiteral("vISS"), nfe.ValorISSQN, QStringLiteral("Totais da NF |vISS_ISSQN|"));
    }
}

void TLeituraXMLNFe::LeTransporte(TXMLNFe& nfe, const TXMLNo& transp)
{
    const QString modalidade = transp.Texto(QStringLiteral("modFrete"));
    // A missing or unlisted code gives 0, the same value as code 2.
    nfe.ModalidadeFrete = modalidade == QLatin1String("0")   ? 1
                          : modalidade == QLatin1String("1") ? 2
                          : modalidade == QLatin1String("9") ? 3
                                                             : 0;
    const TXMLNo retencao = transp.Filho(QStringLiteral("retTransp"));
    // Both conversions are unconditional once vICMSRet is present, so a retention without its rate
    // raises an error instead of leaving the rate at 0.
    if (retencao.Presente(QStringLiteral("vICMSRet"))) {
        nfe.ValorICMSRetidoTransporte =
            ConverteNumero(retencao.Texto(QStringLiteral("vICMSRet")), QStringLiteral("Transportadora |vICMSRet|"));
        nfe.AliquotaICMSRetidoTransporte =
            ConverteNumero(retencao.Texto(QStringLiteral("pICMSRet")), QStringLiteral("Transportadora |pICMSRet|"));
    }
    const TXMLNo volume = transp.Filho(QStringLiteral("vol"));
    nfe.EspecieVolumes = volume.Texto(QStringLiteral("esp"));
    LeValor(volume, QStringLiteral("qVol"), nfe.QuantidadeVolumes, QStringLiteral("Transportadora |qVol|"));
    LeValor(volume, QStringLiteral("pesoL"), nfe.PesoLiquido, QStringLiteral("Transportadora |pesoL|"));
    LeValor(volume, QStringLiteral("pesoB"), nfe.PesoBruto, QStringLiteral("Transportadora |pesoB|"));
}

void TLeituraXMLNFe::LeCobranca(TXMLNFe& nfe, const TXMLNo& cobr)
{
    const auto completa = [](const TXMLNo& dup) {
        return dup.Presente(QStringLiteral("vDup")) && dup.Presente(QStringLiteral("dVenc"));
    };
    const TXMLNo primeira = cobr.Filho(QStringLiteral("dup"));
    // The first instalment decides for the group: if it lacks its value or due date, none is read,
    // even if later ones are complete. After a complete first one, incomplete instalments are
    // merely skipped.
    if (!completa(primeira))
        return;
    int contador = 0;
    for (TXMLNo dup = primeira; !dup.Nulo(); dup = dup.Proximo()) {
        if (!completa(dup))
            continue;
        const QString vencimento = dup.Texto(QStringLiteral("dVenc"));
        // The key joins the note's key, the position among the accepted instalments and the due
        // date, so two instalments due on the same day still differ. Unlike the counter of the
        // references, this one does not count skipped entries.
        auto parcela = std::make_unique<TRecebimento>(nfe.Chave + QString::number(contador) + vencimento);
        parcela->DefineDuplicata(dup.Texto(QStringLiteral("nDup")));
        parcela->Valor = ConverteNumero(dup.Texto(QStringLiteral("vDup")), QStringLiteral("Parcelas |vDup|"));
        parcela->Vencimento = DataVencimento(vencimento);
        nfe.Duplicatas.Adiciona(parcela.release());
        ++contador;
    }
}

void TLeituraXMLNFe::LeInformacoesAdicionais(TXMLNFe& nfe, const TXMLNo& infAdic)
{
    nfe.ObservacaoContribuinte = infAdic.Filho(QStringLiteral("obsCont")).Texto(QStringLiteral("xTexto"));
}

// ---------------------------------------------------------------- tax groups

void TLeituraXMLNFe::LeICMS(TXMLItemNFe& item, const TXMLNo& icms)
{
    // Origin used when the group carries no orig element.
    QString origem = QStringLiteral("0");
    for (const GrupoICMS& g : GruposICMS()) {
        const QString nome = QLatin1String(g.nome);
        const TXMLNo grupo = icms.Filho(nome);
        const QString tagCodigo = g.simples ? QStringLiteral("CSOSN") : QStringLiteral("CST");
        if (!grupo.Presente(tagCodigo))
            continue;
        item.TipoICMS = QLatin1String(g.tipo);
        if (grupo.Presente(QStringLiteral("orig")))
            origem = grupo.Texto(QStringLiteral("orig"));
        LeElementosICMS(item, grupo, nome, g.elementos);
        if (nome == QLatin1String("ICMSSN201") || nome == QLatin1String("ICMSSN202")) {
            const bool sn201 = nome == QLatin1String("ICMSSN201");
            // The derivation works from the ST fields, so it has to follow the general reading
            // above. The credit and the FCP of the ST play no part in it and are read afterwards.
            DerivaICMSProprio(item, sn201);
            if (sn201)
                LeElementosICMS(item, grupo, nome, {"pCredSN", "vCredICMSSN"});
            LeElementosICMS(item, grupo, nome, {"vBCFCPST", "pFCPST", "vFCPST"});
        } else if (nome == QLatin1String("ICMSSN500")) {
            // This group reports ST retained earlier, so the item's current ST is cleared and the
            // amounts stay in the retained fields alone.
            item.BaseICMSST = Currency(0);
            item.ValorICMSST = Currency(0);
        }
        // Origin "1" in ICMS10 gives "110"; origin "0" in ICMS40 with code 41 gives "041", and
        // with CSOSN 102 the result has four characters, "0102".
        item.CST = origem + (*g.sufixo ? QString::fromLatin1(g.sufixo) : grupo.Texto(tagCodigo));
    }
    // Runs after the loop so that it also covers the rate derived for ICMSSN201 and ICMSSN202. The
    // ST margin and the deferral percentage are left out, and these keep values of 100 or more.
    LimitaPercentual(item.AliquotaICMS);
    LimitaPercentual(item.AliquotaICMSST);
    LimitaPercentual(item.ReducaoBaseICMSST);
    LimitaPercentual(item.ReducaoBaseICMS);
}

namespace {

// PIS and COFINS share one scheme: the rate subgroup, the quantity subgroup, the
// not-taxed subgroup and the "other" subgroup, whose base comes from qBCProd.
struct CamposContribuicao {
    const char* prefixo; // "PIS" or "COFINS"
    QString* cst;
    Currency* base;
    Currency* aliquota;
    Currency* valor;
};

void LeContribuicao(const TXMLNo& grupo, const CamposContribuicao& c)
{
    const QString prefixo = QLatin1String(c.prefixo);
    const QString elementoValor = QStringLiteral("v") + prefixo;
    const QString elementoAliquota = QStringLiteral("p") + prefixo;
    // Each row names the elements that supply value, rate and base in one subgroup; zera marks the
    // subgroup that has none and clears the amounts instead.
    const struct {
        const char* sufixo;
        QString valor, aliquota, base;
        bool zera;
    } subgrupos[] = {{"Aliq", elementoValor, elementoAliquota, QStringLiteral("vBC"), false},
                     {"Qtde", elementoValor, QStringLiteral("vAliqProd"), QStringLiteral("qBCProd"), false},
                     {"NT", {}, {}, {}, true},
                     {"Outr", elementoValor, elementoAliquota, QStringLiteral("qBCProd"), false}};
    for (const auto& s : subgrupos) {
        const TXMLNo sub = grupo.Filho(prefixo + QLatin1String(s.sufixo));
        // The CST marks a subgroup as present. The loop goes on after a match, so a later subgroup
        // would replace what an earlier one filled.
        if (!sub.Presente(QStringLiteral("CST")))
            continue;
        *c.cst = sub.Texto(QStringLiteral("CST"));
        if (s.zera) {
            *c.base = *c.aliquota = *c.valor = Currency(0);
            continue;
        }
        // The origin is left empty for these taxes, so a conversion error shows the bad text but
        // not the item or element it came from.
        LeValor(sub, s.valor, *c.valor, QString());
        LeValor(sub, s.aliquota, *c.aliquota, QString());
        LeValor(sub, s.base, *c.base, QString());
    }
}

} // namespace

void TLeituraXMLNFe::LePIS(TXMLItemNFe& item, const TXMLNo& pis)
{
    LeContribuicao(pis, {"PIS", &item.CSTPIS, &item.BasePIS, &item.AliquotaPIS, &item.ValorPIS});
}

void TLeituraXMLNFe::LeCOFINS(TXMLItemNFe& item, const TXMLNo& cofins)
{
    LeContribuicao(cofins, {"COFINS", &item.CSTCOFINS, &item.BaseCOFINS, &item.AliquotaCOFINS, &item.ValorCOFINS});
}

// The taxed and the not-taxed group are tested one after the other; if both carried a CST, the
// second would win and clear the amounts just read.
void TLeituraXMLNFe::LeIPI(TXMLItemNFe& item, const TXMLNo& ipi)
{
    const TXMLNo tributado = ipi.Filho(QStringLiteral("IPITrib"));
    if (tributado.Presente(QStringLiteral("CST"))) {
        item.CSTIPI = tributado.Texto(QStringLiteral("CST"));
        LeValor(tributado, QStringLiteral("vIPI"), item.ValorIPI, QString());
        LeValor(tributado, QStringLiteral("pIPI"), item.AliquotaIPI, QString());
        LeValor(tributado, QStringLiteral("vBC"), item.BaseIPI, QString());
    }
    const TXMLNo naoTributado = ipi.Filho(QStringLiteral("IPINT"));
    if (naoTributado.Presente(QStringLiteral("CST"))) {
        item.CSTIPI = naoTributado.Texto(QStringLiteral("CST"));
        item.BaseIPI = item.AliquotaIPI = item.ValorIPI = Currency(0);
    }
}

void TLeituraXMLNFe::LeISSQN(TXMLItemNFe& item, const TXMLNo& issqn)
{
    // The presence of a base is what makes the item a service. Without it the item remains a
    // product and its ISSQN fields keep their initial values.
    if (!issqn.Presente(QStringLiteral("vBC")))
        return;
    item.TipoItem = QStringLiteral("1");
    LeValor(issqn, QStringLiteral("vBC"), item.BaseISSQN, QString());
    LeValor(issqn, QStringLiteral("vAliq"), item.AliquotaISSQN, QString());
    LeValor(issqn, QStringLiteral("vISSQN"), item.ValorISSQN, QString());
    item.SituacaoTributariaISSQN = issqn.Texto(QStringLiteral("cSitTrib"));
}
