/*
 * Supplies the queries behind a product history window: the product itself, its prices by table,
 * purchases, collected prices and change logs. The Sql functions write fixed texts into the
 * queries once, at construction, and later calls only bind parameters and reopen. A caller first
 * finds the product with AbreProduto, takes its key from ChaveProduto, and passes that key to the
 * opening methods or to the average cost recalculation. One shared instance is reached through
 * Dmhispro, which its destructor clears.
 */
#include "ZVDHIPRO.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"

TDmhispro* Dmhispro = nullptr;

TDmhispro* CriaDmhispro()
{
    // Built on first demand with no owner. Since the destructor resets the pointer, a call after
    // destruction builds a new instance instead of returning a dangling one.
    if (!Dmhispro)
        Dmhispro = new TDmhispro();
    return Dmhispro;
}

// The registered function goes through CriaDmhispro, so the registry and direct callers end up
// with the same instance.
static TRegistraCriacaoInicial s_registro(300, "Dmhispro", [](QObject*) -> QObject* { return CriaDmhispro(); });

namespace {

// The grade item's key, as every fixed query of the module filters it.
const QString ChaveGrade = QStringLiteral("%1.FILMAT = :FILMAT AND %1.CODMAT = :CODMAT AND %1.CODCOR = :CODCOR AND %1.CODTAM = :CODTAM");

// QString::arg replaces every %1, so one alias reaches all four columns: Chave("PRE") starts
// "PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT". The parameter names stay without alias, and
// DefineChave binds them by those names.
QString Chave(const char* alias) { return ChaveGrade.arg(QLatin1String(alias)); }

// What the session row of a log line adds to its message (nothing without one).
QString SufixoSessao()
{
    // Each column becomes text with '' for null, because in standard SQL a single null operand
    // makes the whole concatenation null and the log message would be lost with it.
    auto coluna = [](const char* nome) {
        return QStringLiteral("COALESCE(CAST(IDL.%1 AS VARCHAR(100)),'')").arg(QLatin1String(nome));
    };
    // CODUID is null when the outer join found no session row. The query using this text must
    // therefore join the session table under the alias IDL.
    return QStringLiteral("CASE WHEN IDL.CODUID IS NULL THEN '' ELSE ' [Usuarios SO: ' || ") + coluna("USEROS")
           + QStringLiteral(" || '] [Estação: ' || ") + coluna("NOMMAQ")
           + QStringLiteral(" || '] [Versão da Base de Dados: ' || ") + coluna("VERBAS")
           + QStringLiteral(" || '] [Versão do Sistema: ' || ") + coluna("VERSIS")
           + QStringLiteral(" || '] [Módulo: ' || ") + coluna("NOMSIS") + QStringLiteral(" || ']' END");
}

// IPR.* brings the key columns that ChaveProduto reads later. The outer joins keep the product
// when its producer or brand is not registered.
void SqlProduto(TZQuery* q)
{
    q->SQL().Add(QStringLiteral("SELECT IPR.*, CLI.ULTNOM AS PRODUTOR, MAR.DESMAR AS MARCA"));
    q->SQL().Add(QStringLiteral("  FROM TV_IPR IPR"));
    q->SQL().Add(QStringLiteral("  LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = IPR.FILMAR AND CLI.CODCLI = IPR.CODMAR"));
    q->SQL().Add(QStringLiteral("  LEFT OUTER JOIN ZV_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR"));
    q->SQL().Add(QStringLiteral("       AND MAR.ITEMAR = IPR.ITEMAR"));
    q->SQL().Add(QStringLiteral(" WHERE IPR.REFPRO = :REFPRO"));
}

void SqlVenda(TZQuery* q)
{
    q->SQL().Add(QStringLiteral("SELECT TPR.DESPRE AS TABELA, PRE.PRECOV AS PRECO, MOE.DESMOE AS MOEDA,"));
    // A null SIGNAT fails the comparison and falls to 'A'. The letters also drive the ordering
    // below: 'A' sorts before 'D', so active tables come first.
    q->SQL().Add(QStringLiteral("       CASE WHEN TPR.SIGNAT < 0 THEN 'D' ELSE 'A' END AS TABATV"));
    q->SQL().Add(QStringLiteral("  FROM ZV_PRE PRE"));
    q->SQL().Add(QStringLiteral(" INNER JOIN ZV_TPR TPR ON PRE.FILPRE = TPR.CODFIL AND PRE.CODPRE = TPR.CODPRE"));
    q->SQL().Add(QStringLiteral("  LEFT OUTER JOIN TD_MOE MOE ON PRE.CODMOE = MOE.CODTAB"));
    q->SQL().Add(QStringLiteral(" WHERE ") + Chave("PRE"));
    q->SQL().Add(QStringLiteral(" ORDER BY TABATV, DESPRE"));
}

// Purchases and inbound sale documents; a zero quantity gives an empty unit value.
void SqlCompras(TZQuery* q)
{
    q->SQL().Add(QStringLiteral("SELECT CMP.* FROM ("));
    q->SQL().Add(QStringLiteral("SELECT ICO.COM_DATOPE AS DATA, ICO.QTDMOV AS QTDE, ICO.VLRMOV/NVLZ(ICO.QTDMOV,NULL) AS VALOR,"));
    // A null quantity counts as 1, leaving the total as the unit value: 10 over 3 gives 3.3333, 10
    // over null gives 10.
    q->SQL().Add(QStringLiteral("       ROUND(ICO.VLR_CM/COALESCE(ICO.QTD_CM,1),4) AS VLRUNI_CM,"));
    q->SQL().Add(QStringLiteral("       ROUND(ICO.VLRCMG/COALESCE(ICO.QTD_CM,1),4) AS VLRUNI_CMG,"));
    q->SQL().Add(QStringLiteral("       ICO.CUSREP AS CUSTO, ICO.FREFIS, ICO.CUSFRE"));
    q->SQL().Add(QStringLiteral("  FROM ZV_ICO ICO"));
    q->SQL().Add(QStringLiteral(" INNER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN"));
    q->SQL().Add(QStringLiteral(" WHERE ICO.SITMOV = 'N' AND ") + Chave("ICO"));
    q->SQL().Add(QStringLiteral("   AND ICO.COM_DATOPE BETWEEN :DATINI AND :DATFIM"));
    // The code is compared with its padding, five blanks and a zero, so the literal must keep that
    // width. COALESCE keeps documents whose FINNFE is null; a bare comparison with null is not
    // true and would drop them.
    q->SQL().Add(QStringLiteral("   AND COM.CODFOR <> '     0' AND COALESCE(COM.FINNFE,'0') <> '2'"));
    // UNION ALL keeps identical rows, so two equal purchases at the same moment both show. The two
    // halves match by position: a column added to one needs its counterpart in the other.
    q->SQL().Add(QStringLiteral("UNION ALL"));
    // ABS removes the sign from quantity and value alike: -4 units worth -100 show as 4 units at
    // 25 each.
    q->SQL().Add(QStringLiteral("SELECT IVE.VEN_DATHOR AS DATA, ABS(IVE.QTDMOV) AS QTDE, ABS(IVE.VLRMOV)/NVLZ(ABS(IVE.QTDMOV),NULL) AS VALOR,"));
    q->SQL().Add(QStringLiteral("       ROUND(IVE.VLR_CM/COALESCE(IVE.QTD_CM,1),4) AS VLRUNI_CM,"));
    q->SQL().Add(QStringLiteral("       ROUND(IVE.VLRCMG/COALESCE(IVE.QTD_CM,1),4) AS VLRUNI_CMG,"));
    // These documents have no separate freight columns here, so zeros fill the places of FREFIS
    // and CUSFRE.
    q->SQL().Add(QStringLiteral("       IVE.CUSREP_FREFIS AS CUSTO, 0 AS FREFIS, 0 AS CUSFRE"));
    q->SQL().Add(QStringLiteral("  FROM ZV_IVE IVE"));
    q->SQL().Add(QStringLiteral(" INNER JOIN TV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"));
    q->SQL().Add(QStringLiteral(" INNER JOIN TD_NAT DNAT ON DNAT.CODTAB = VEN.CODNAT"));
    q->SQL().Add(QStringLiteral(" WHERE IVE.SITMOV = 'N' AND ") + Chave("IVE"));
    q->SQL().Add(QStringLiteral("   AND IVE.VEN_DATHOR BETWEEN :DATINI AND :DATFIM"));
    q->SQL().Add(QStringLiteral("   AND VEN.CODCLI <> '     0' AND DNAT.TIPNAT = 'I'"));
    q->SQL().Add(QStringLiteral(") CMP ORDER BY CMP.DATA DESC"));
}

void SqlConcor(TZQuery* q)
{
    q->SQL().Add(QStringLiteral("SELECT DCNC.NOMCNC AS NOME, TPR.DESPRE AS TABELA, CNC.PREATU AS PRECOATUAL, CNC.DATATU AS DATAATUAL,"));
    q->SQL().Add(QStringLiteral("       CNC.PREANT AS PRECOANTERIOR, CNC.DATANT AS DATAANTERIOR,"));
    // Percentage change between the two collected prices: 110 now against 100 before gives 10. A
    // zero on either side is turned into null, so the result is empty rather than a division error
    // or a false -100.
    q->SQL().Add(QStringLiteral("       (nvlz(CNC.PREATU,null) * 100 / nvlz(CNC.PREANT,null)) - 100 AS DIFCOLETA,"));
    // Our price measured against the current collected one: 95 against 100 gives -5, meaning ours
    // is 5 percent lower.
    q->SQL().Add(QStringLiteral("       (nvlz(PRE.PRECOV,null) * 100 / nvlz(CNC.PREATU,null)) - 100 AS DIFNOSSOS"));
    q->SQL().Add(QStringLiteral("  FROM ZV_CNC CNC"));
    q->SQL().Add(QStringLiteral(" INNER JOIN TD_CNC DCNC ON DCNC.CODTAB = CNC.CODCNC"));
    q->SQL().Add(QStringLiteral(" INNER JOIN ZV_PRE PRE ON CNC.CODFIL = PRE.FILPRE AND CNC.SEQUEN = PRE.SEQUEN"));
    q->SQL().Add(QStringLiteral(" INNER JOIN ZV_TPR TPR ON PRE.FILPRE = TPR.CODFIL AND PRE.CODPRE = TPR.CODPRE"));
    q->SQL().Add(QStringLiteral(" WHERE ") + Chave("PRE"));
    q->SQL().Add(QStringLiteral(" ORDER BY DCNC.NOMCNC, TPR.DESPRE"));
}

// The log holds the price row's key, not the product's, so the grade item is reached through
// ZV_PRE. Lines whose price row no longer exists are left out by the inner join.
void SqlTLPre(TZQuery* q)
{
    q->SQL().Add(QStringLiteral("SELECT USU.APEUSU, TL.DATOPE, TL.MSGLOG"));
    q->SQL().Add(QStringLiteral("  FROM ZV_PRE PRE"));
    q->SQL().Add(QStringLiteral(" INNER JOIN TL_PRE TL ON TL.FILPRE = PRE.FILPRE AND TL.SEQPRE = PRE.SEQUEN"));
    q->SQL().Add(QStringLiteral(" INNER JOIN ZV_USU USU ON USU.FILUSU = TL.FILUSU AND USU.CODUSU = TL.CODUSU"));
    q->SQL().Add(QStringLiteral(" WHERE ") + Chave("PRE"));
    q->SQL().Add(QStringLiteral("   AND TL.DATOPE BETWEEN :DATINI AND :DATFIM"));
    q->SQL().Add(QStringLiteral(" ORDER BY TL.DATOPE DESC"));
}

// Joins the grade item's log with the product's log. The second half filters by product only, so
// changes to the product appear for whichever of its grade items is chosen. The G and P prefixes
// keep the two sets of key parameters apart, while the period is shared.
void SqlTLProTLGra(TZQuery* q)
{
    q->SQL().Add(QStringLiteral("SELECT LOG.APEUSU, LOG.DATOPE, LOG.MSGLOG FROM ("));
    q->SQL().Add(QStringLiteral("SELECT USU.APEUSU, TL.DATOPE, TL.MSGLOG || ") + SufixoSessao() + QStringLiteral(" AS MSGLOG"));
    q->SQL().Add(QStringLiteral("  FROM TL_GRA TL"));
    q->SQL().Add(QStringLiteral(" INNER JOIN ZV_USU USU ON USU.FILUSU = TL.FILUSU AND USU.CODUSU = TL.CODUSU"));
    q->SQL().Add(QStringLiteral("  LEFT OUTER JOIN ZV_UID IDL ON IDL.CODUID = TL.CODUID"));
    q->SQL().Add(QStringLiteral(" WHERE TL.FILMAT = :GFILMAT AND TL.CODMAT = :GCODMAT AND TL.CODCOR = :GCODCOR AND TL.CODTAM = :GCODTAM"));
    q->SQL().Add(QStringLiteral("   AND TL.DATOPE BETWEEN :INIDAT AND :FIMDAT"));
    q->SQL().Add(QStringLiteral("UNION ALL"));
    q->SQL().Add(QStringLiteral("SELECT USU.APEUSU, TL.DATOPE, TL.MSGLOG || ") + SufixoSessao() + QStringLiteral(" AS MSGLOG"));
    q->SQL().Add(QStringLiteral("  FROM TL_PRO TL"));
    q->SQL().Add(QStringLiteral(" INNER JOIN ZV_USU USU ON USU.FILUSU = TL.FILUSU AND USU.CODUSU = TL.CODUSU"));
    q->SQL().Add(QStringLiteral("  LEFT OUTER JOIN ZV_UID IDL ON IDL.CODUID = TL.CODUID"));
    q->SQL().Add(QStringLiteral(" WHERE TL.FILMAT = :PFILMAT AND TL.CODMAT = :PCODMAT"));
    q->SQL().Add(QStringLiteral("   AND TL.DATOPE BETWEEN :INIDAT AND :FIMDAT"));
    q->SQL().Add(QStringLiteral(") LOG ORDER BY LOG.DATOPE"));
}

} // namespace

// The given connection is handed to the queries as it is, even when null; only Conexao() replaces
// a null with the session's.
TDmhispro::TDmhispro(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("Dmhispro"));
    auto cria = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    Produto = cria("Produto");
    SqlProduto(Produto);
    Venda = cria("Venda");
    SqlVenda(Venda);
    Compras = cria("Compras");
    SqlCompras(Compras);
    Concor = cria("Concor");
    SqlConcor(Concor);
    TLPre = cria("TLPre");
    SqlTLPre(TLPre);
    TLProTLGra = cria("TLProTLGra");
    SqlTLProTLGra(TLProTLGra);
    Filiais = cria("Filiais");
    Filiais->SQL().Add(QStringLiteral("SELECT * FROM TD_FIL ORDER BY CODFIL"));
    qr_Estoques = cria("qr_Estoques");
    qr_Estoques->SQL().Add(QStringLiteral("SELECT CODTAB, DESMUL FROM TD_MUL"));
    // The four qrDin queries get no SQL here, so a text must be set before they are opened.
    qrDin_Saldo = cria("qrDin_Saldo");
    qrDin_CusMed = cria("qrDin_CusMed");
    qrDin_Grafico = cria("qrDin_Grafico");
    qrDin_Giro = cria("qrDin_Giro");
}

TDmhispro::~TDmhispro()
{
    // The check keeps the destruction of a separately created instance from clearing the pointer
    // to the shared one.
    if (Dmhispro == this)
        Dmhispro = nullptr;
}

// Resolved on every call, so without a connection of its own the module follows the session's
// current one.
TZConnection* TDmhispro::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Answers false when no product has the reference, which is trimmed before binding. The result
// should be checked before ChaveProduto is used.
bool TDmhispro::AbreProduto(const QString& refpro)
{
    Produto->Close();
    Produto->ParamByName(QStringLiteral("REFPRO")).SetAsString(refpro.trimmed());
    Produto->Open();
    return !Produto->IsEmpty();
}

// Reads the current row of Produto, so the query must still be open and on the wanted product.
TDmhispro::TChave TDmhispro::ChaveProduto() const
{
    TChave c;
    c.filmat = Produto->FieldByName(QStringLiteral("FILMAT")).AsString();
    c.codmat = Produto->FieldByName(QStringLiteral("CODMAT")).AsString();
    c.codcor = static_cast<int>(Produto->FieldByName(QStringLiteral("CODCOR")).AsInteger());
    c.codtam = static_cast<int>(Produto->FieldByName(QStringLiteral("CODTAM")).AsInteger());
    return c;
}

// Only binds; the caller closes before and opens after. The prefix goes in front of each name: "G"
// gives GFILMAT, GCODMAT, GCODCOR and GCODTAM.
static void DefineChave(TZQuery* q, const TDmhispro::TChave& chave, const QString& prefixo = QString())
{
    q->ParamByName(prefixo + QStringLiteral("FILMAT")).SetAsString(chave.filmat);
    q->ParamByName(prefixo + QStringLiteral("CODMAT")).SetAsString(chave.codmat);
    q->ParamByName(prefixo + QStringLiteral("CODCOR")).SetAsInteger(chave.codcor);
    q->ParamByName(prefixo + QStringLiteral("CODTAM")).SetAsInteger(chave.codtam);
}

// For queries whose only parameters are the four key columns, such as Venda and Concor.
void TDmhispro::AbreChave(TZQuery* q, const TChave& chave)
{
    q->Close();
    DefineChave(q, chave);
    q->Open();
}

// For Compras and TLPre, which also take a period. BETWEEN includes both ends, so where the column
// holds a time, fim must carry the last moment of its day or that day's later rows are missed.
void TDmhispro::AbreChavePeriodo(TZQuery* q, const TChave& chave, const QDateTime& inicio, const QDateTime& fim)
{
    q->Close();
    DefineChave(q, chave);
    q->ParamByName(QStringLiteral("DATINI")).SetAsDateTime(inicio);
    q->ParamByName(QStringLiteral("DATFIM")).SetAsDateTime(fim);
    q->Open();
}

void TDmhispro::AbreAlteracoesCadastrais(const TChave& chave, const QDateTime& inicio, const QDateTime& fim)
{
    TLProTLGra->Close();
    DefineChave(TLProTLGra, chave, QStringLiteral("G"));
    TLProTLGra->ParamByName(QStringLiteral("INIDAT")).SetAsDateTime(inicio);
    TLProTLGra->ParamByName(QStringLiteral("FIMDAT")).SetAsDateTime(fim);
    // The product half has no colour or size parameter, so just these two are bound instead of
    // calling DefineChave with "P".
    TLProTLGra->ParamByName(QStringLiteral("PFILMAT")).SetAsString(chave.filmat);
    TLProTLGra->ParamByName(QStringLiteral("PCODMAT")).SetAsString(chave.codmat);
    TLProTLGra->Open();
}

// Runs the average cost function for the grade item once per branch, within one transaction scope.
// Commit comes only after the last branch, so an exception midway leaves without reaching it.
// Filiais is reopened, walked and left closed, so a caller using it must open it again.
void TDmhispro::RecalculaCustoMedioProduto(const TChave& chave)
{
    TTransacaoEscopo transacao(Conexao());
    Filiais->Close();
    Filiais->Open();
    for (Filiais->First(); !Filiais->Eof(); Filiais->Next()) {
        // The five-argument form of arg substitutes in a single pass, so a percent sign inside a
        // code is not taken for a marker. Colour and size are quoted like the codes: 5 and 2 go in
        // as '5','2'.
        const QString expressao = QStringLiteral("CALCULACUSTOMEDIO(%1,%2,%3,%4,%5)")
                                      .arg(QuotedStr(Filiais->FieldByName(QStringLiteral("CODFIL")).AsString()),
                                           QuotedStr(chave.filmat), QuotedStr(chave.codmat),
                                           QuotedStr(QString::number(chave.codcor)), QuotedStr(QString::number(chave.codtam)));
        Conexao()->ExecSQL(MontaExecucaoFuncao(expressao));
    }
    Filiais->Close();
    transacao.Commit();
}
