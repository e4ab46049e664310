/*
 * Builds and runs the queries that show the financial entries of one document. An origin code is
 * checked, turned by Fontes into a list of sources (view, join and condition), and each source
 * becomes one or two SELECTs joined by UNION ALL. The sources are numbered from 1 and each has its
 * own :FIL and :SEQ parameters, which Prepara finds in the finished text and binds.
 * TotaisResultados walks the result left by AbreResultados, so that must be opened first.
 */
#include "ZVDVISFI.h"

#include "ZVUDataSet.h"
#include "ZVUZelvarException.h"

#include <QRegularExpression>

namespace {
// The accepted codes. They become part of view names, which cannot be bound as parameters, so a
// new origin needs an entry here and a TV_RFIN_ view of the same ending.
const QStringList Origens = {QStringLiteral("REC"), QStringLiteral("CCC"), QStringLiteral("CHR"),
                             QStringLiteral("FIN"), QStringLiteral("PTR"), QStringLiteral("COM"),
                             QStringLiteral("DOP"), QStringLiteral("PAG"), QStringLiteral("TEF")};

// True for the origins whose documents are shown together with those linked to them. It decides
// both the sources and the extra TIPLAN condition.
bool Ligada(const QString& origem)
{
    return origem == QLatin1String("COM") || origem == QLatin1String("PAG") || origem == QLatin1String("DOP");
}

// One source of the entries: the view, an extra join and the row condition, whose %1/%2 are
// the parameters of the branch and the sequence.
struct TFonte {
    QString visao;
    QString juncao;
    QString condicao;
};

// The sources of an origin, in their order. The purchase, instalment and payment-document
// cases follow the links between the three (the grouped purchases through TV_CMP, the paid
// instalments through TV_PGT).
QList<TFonte> Fontes(const QString& origem)
{
    // An origin without links reads just its own view: REC gives TV_RFIN_REC with the key compared
    // directly.
    if (!Ligada(origem))
        return {{QStringLiteral("TV_RFIN_") + origem, QString(), QStringLiteral("FIN.CODFIL = %1 AND FIN.SEQUEN = %2")}};
    // Purchases whose invoice is another purchase. The last test leaves out one that is its own
    // invoice: when 7001 has SEQFAT 7001, the plain TV_RFIN_COM source already returns it, and
    // UNION ALL would keep it twice.
    const QString grupo = QStringLiteral(" INNER JOIN TV_CMP FAT ON FAT.CODFIL = FIN.CODFIL AND FAT.SEQUEN = FIN.SEQUEN"
                                         " AND FAT.SEQFAT <> FAT.SEQUEN");
    // The branch and sequence pairs paid by the given payment document. The %1 and %2 stay in the
    // text here and are filled by Condicao, like those of the other conditions.
    const QString pagosPeloDoc = QStringLiteral("(SELECT CODFIL, SEQUEN FROM TV_PGT PAG WHERE FILDOP = %1 AND SEQDOP = %2)");
    // From a payment document the links run backwards: purchases grouped under a paid invoice,
    // paid purchases, paid instalments and lastly the document itself.
    if (origem == QLatin1String("DOP"))
        return {{QStringLiteral("TV_RFIN_COM"), grupo, QStringLiteral("(FAT.CODFIL,FAT.SEQFAT) IN ") + pagosPeloDoc},
                {QStringLiteral("TV_RFIN_COM"), QString(), QStringLiteral("(FIN.CODFIL,FIN.SEQUEN) IN ") + pagosPeloDoc},
                {QStringLiteral("TV_RFIN_PAG"), QString(), QStringLiteral("(FIN.CODFIL,FIN.SEQUEN) IN ") + pagosPeloDoc},
                {QStringLiteral("TV_RFIN_DOP"), QString(), QStringLiteral("FIN.CODFIL = %1 AND FIN.SEQUEN = %2")}};
    // COM and PAG share these sources, all starting from the same key. The last one goes through
    // TV_PGT to the documents that paid it.
    return {{QStringLiteral("TV_RFIN_COM"), grupo, QStringLiteral("FAT.CODFIL = %1 AND FAT.SEQFAT = %2")},
            {QStringLiteral("TV_RFIN_COM"), QString(), QStringLiteral("FIN.CODFIL = %1 AND FIN.SEQUEN = %2")},
            {QStringLiteral("TV_RFIN_PAG"), QString(), QStringLiteral("FIN.CODFIL = %1 AND FIN.SEQUEN = %2")},
            {QStringLiteral("TV_RFIN_DOP"), QString(),
             QStringLiteral("(FIN.CODFIL,FIN.SEQUEN) IN (SELECT PAG.FILDOP, PAG.SEQDOP FROM TV_PGT PAG"
                            " WHERE PAG.CODFIL = %1 AND PAG.SEQUEN = %2)")}};
}

// Gives the WHERE of source n with its own parameter names. For n = 2 a direct condition becomes
// FIN.CODFIL = :FIL2 AND FIN.SEQUEN = :SEQ2. These names must keep the form that Prepara searches
// for.
QString Condicao(const TFonte& f, int n, bool ligada)
{
    QString c = QStringLiteral(" WHERE FIN.FLGFLX = 'R' AND ") +
                f.condicao.arg(QStringLiteral(":FIL%1").arg(n), QStringLiteral(":SEQ%1").arg(n));
    // Only linked origins drop the entries marked 'NAO'. In SQL a null TIPLAN does not pass this
    // comparison either.
    if (ligada)
        c += QStringLiteral(" AND FIN.TIPLAN <> 'NAO'");
    return c;
}

// An SQL expression for the account's title, not the title itself. The alias must be one that
// JuncaoConta has joined in the same SELECT.
QString Titulo(const char* alias)
{
    return QStringLiteral("cast(COD_TITCTA(%1.CODFIL, %1.SEQUEN) as varchar(255))").arg(QLatin1String(alias));
}

// The prefix picks the side of the entry: CTA joins on FILCTA, SEQCTA and TIPCTA, CRT on FILCRT,
// SEQCRT and TIPCRT. Alias and prefix are separate so that the results query can join the counter
// account under the alias CTA.
QString JuncaoConta(const char* alias, const char* prefixo)
{
    return QStringLiteral(" INNER JOIN ZV_CTA %1 ON %1.CODFIL = FIN.FIL%2 AND %1.SEQUEN = FIN.SEQ%2 AND %1.TIPCTA = FIN.TIP%2")
        .arg(QLatin1String(alias), QLatin1String(prefixo));
}

// Must run before the origin is concatenated into a statement.
void Verifica(const QString& origem)
{
    if (!OrigemFinanceiraValida(origem))
        throw Exception(QStringLiteral("Origem de lançamento financeiro inválida: \"%1\".").arg(origem));
}
} // namespace

// The comparison is exact and case-sensitive, so "com" is refused.
bool OrigemFinanceiraValida(const QString& origem) { return Origens.contains(origem); }

// One SELECT per source, with both accounts and the client of each entry. The inner joins leave
// out an entry that lacks either account or its client.
QString MontaSqlLancamentosDocumento(const QString& origem)
{
    Verifica(origem);
    const bool ligada = Ligada(origem);
    // A payment document issued to the client configured in ZV_CFG shows 'DIVERSOS' in place of
    // that client's names. The condition is used in two CASE expressions, so it is written once
    // here.
    const QString diversos = QStringLiteral("FIN.ORIGEM = 'DOP' AND CLI.FILCLI = CFG.VC_FILCLI AND CLI.CODCLI = CFG.VC_CODCLI");
    QStringList partes;
    const QList<TFonte> fontes = Fontes(origem);
    for (int i = 0; i < fontes.size(); ++i) {
        const TFonte& f = fontes[i];
        // The join ON 1 = 1 puts the configuration beside each entry; it keeps the number of
        // entries only while ZV_CFG has a single row. The key parts joined in CODINT identify the
        // entry by origin, branch, sequence, instalment and sub-instalment.
        partes << QStringLiteral(
                      "SELECT FIN.ORIGEM, %1 AS CONTA, %2 AS CONTRA, FIN.NUMPAR, FIN.SUBPAR, FIN.DATLAN, FIN.VLRLAN, FIN.VLRCRT,"
                      " CLI.FILCLI||'/'||CLI.CODCLI AS CODCLI,"
                      " CASE WHEN %3 THEN 'DIVERSOS' ELSE CLI.NOMCLI END AS NOMCLI,"
                      " CASE WHEN %3 THEN 'DIVERSOS' ELSE CLI.ULTNOM END AS ULTNOM,"
                      " EstruturaDeContas(FIN.FILCTA, FIN.SEQCTA) AS EST_CONTA,"
                      " EstruturaDeContas(FIN.FILCRT, FIN.SEQCRT) AS EST_CONTRA,"
                      " ComplementoDadosFinanceiros(FIN.ORIGEM,FIN.CODFIL,FIN.SEQUEN,FIN.NUMPAR,FIN.SUBPAR, 3) AS DOCUME,"
                      " CAST(ZV_FIN_ROTULO(FIN.ORIGEM, FIN.TIPCTA) AS VARCHAR(20)) AS TIPLAN,"
                      " FIN.ORIGEM||'-'||FIN.CODFIL||'-'||FIN.SEQUEN||'-'||FIN.NUMPAR||'-'||FIN.SUBPAR AS CODINT, FIN.ATU_EM"
                      "  FROM %4 FIN%5"
                      " INNER JOIN ZV_CFG CFG ON 1 = 1")
                      .arg(Titulo("CTA"), Titulo("CRT"), diversos, f.visao, f.juncao) +
                  JuncaoConta("CTA", "CTA") + JuncaoConta("CRT", "CRT") +
                  QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = FIN.FILCLI AND CLI.CODCLI = FIN.CODCLI") +
                  Condicao(f, i + 1, ligada);
    }
    return partes.join(QStringLiteral(" UNION ALL "));
}

// Splits each entry into two rows, DE under its account and PARA under its counter account, then
// adds them up per account title. An account with DE 100 and 40 and no PARA shows LANCAMENTO 140.
// One with DE 100 and PARA -100 adds up to zero and is left out.
QString MontaSqlResultadosDocumento(const QString& origem)
{
    Verifica(origem);
    const bool ligada = Ligada(origem);
    // The counter side repeats the value, with its sign reversed when both accounts are of type N:
    // 100 becomes -100 between two N accounts and stays 100 otherwise.
    const QString contra = QStringLiteral("CASE WHEN FIN.TIPCTA = 'N' AND FIN.TIPCRT = 'N' THEN FIN.VLRLAN * -1 ELSE FIN.VLRLAN END");
    // The same rule for grouped rows, where columns outside the GROUP BY have to be aggregated.
    const QString contraReduzida = QStringLiteral("CASE WHEN min(FIN.TIPCTA) = 'N' AND min(FIN.TIPCRT) = 'N'"
                                                  " THEN min(FIN.VLRLAN) * -1 ELSE min(FIN.VLRLAN) END");
    const QString porDocumento = QStringLiteral(" GROUP BY FIN.CODFIL, FIN.SEQUEN, CTA.CODFIL, CTA.SEQUEN, CTA.TITCTA");
    QStringList lados;
    const QList<TFonte> fontes = Fontes(origem);
    for (int i = 0; i < fontes.size(); ++i) {
        const TFonte& f = fontes[i];
        const QString onde = Condicao(f, i + 1, ligada);
        // For linked origins the payment-document source is reduced to one row per document and
        // account, with the lowest value standing for the group: two rows of 100 on the same
        // account count as 100, not 200.
        const bool reduz = ligada && f.visao == QLatin1String("TV_RFIN_DOP");
        const QString de = QStringLiteral("SELECT %1 AS CONTA, %2 AS DE, 0 AS PARA, %3 AS DATLAN FROM %4 FIN%5")
                               .arg(Titulo("CTA"), reduz ? QStringLiteral("min(FIN.VLRLAN)") : QStringLiteral("FIN.VLRLAN"),
                                    reduz ? QStringLiteral("min(FIN.DATLAN)") : QStringLiteral("FIN.DATLAN"), f.visao, f.juncao);
        // The counter account is joined below under the alias CTA, so the same title expression
        // and GROUP BY serve both sides.
        const QString para = QStringLiteral("SELECT %1 AS CONTA, 0 AS DE, %2 AS PARA, %3 AS DATLAN FROM %4 FIN%5")
                                 .arg(Titulo("CTA"), reduz ? contraReduzida : contra,
                                      reduz ? QStringLiteral("min(FIN.DATLAN)") : QStringLiteral("FIN.DATLAN"), f.visao, f.juncao);
        // Both sides use the same condition, so each parameter name of a source occurs twice in
        // the statement.
        lados << de + JuncaoConta("CTA", "CTA") + onde + (reduz ? porDocumento : QString());
        lados << para + JuncaoConta("CTA", "CRT") + onde + (reduz ? porDocumento : QString());
    }
    // An account fills one column only. Any non-zero PARA total moves the whole balance, DE
    // included, to CONTRALANCAMENTO; otherwise the DE total goes to LANCAMENTO.
    const QString lanc = QStringLiteral("CASE WHEN SUM(PARA) <> 0 THEN 0 ELSE SUM(DE) END");
    const QString crt = QStringLiteral("CASE WHEN SUM(PARA) <> 0 THEN SUM(PARA+DE) ELSE 0 END");
    // HAVING repeats the two expressions and removes accounts whose balance is zero. The accounts
    // come in the order of their earliest entry date.
    return QStringLiteral("SELECT CONTA, %1 AS LANCAMENTO, %2 AS CONTRALANCAMENTO FROM (%3) MOV"
                          " GROUP BY CONTA HAVING (%1) - (%2) <> 0 ORDER BY MIN(DATLAN)")
        .arg(lanc, crt, lados.join(QStringLiteral(" UNION ALL ")));
}

TdmVisualisaLctosFinanceiros::TdmVisualisaLctosFinanceiros(TZConnection* conexao, QObject* owner)
    : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmVisualisaLctosFinanceiros"));
    qrLancamentos = new TZQuery(conexao, this);
    qrLancamentos->setObjectName(QStringLiteral("qrLancamentos"));
    qrResultados = new TZQuery(conexao, this);
    qrResultados->setObjectName(QStringLiteral("qrResultados"));
    qrObservacao = new TZQuery(conexao, this);
    qrObservacao->setObjectName(QStringLiteral("qrObservacao"));
    qrInconsis = new TZQuery(conexao, this);
    qrInconsis->setObjectName(QStringLiteral("qrInconsis"));
    // This statement is the same for all origins, so it is set once; the other three queries get
    // their text each time they are opened.
    qrInconsis->SQL().Add(QStringLiteral("SELECT COUNT(*) AS QTD FROM TL_FIN"
                                         " WHERE ORIGEM=:ORIGEM AND FILORI=:FILORI AND SEQORI=:SEQORI AND FLGEST='I'"));
}

TdmVisualisaLctosFinanceiros::~TdmVisualisaLctosFinanceiros() = default;

// Replaces the statement and binds its key. The parameters are found by reading the text, so it
// works for one source or four without being told how many.
void TdmVisualisaLctosFinanceiros::Prepara(TZQuery* q, const QString& sql, const QString& filial, const QString& sequen)
{
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(sql);
    // Group 1 tells branch from sequence, and the whole match without its colon is the parameter
    // name: ":SEQ3" gives "SEQ3" and takes the sequence. A name that occurs twice is simply set
    // again to the same value.
    static const QRegularExpression parametro(QStringLiteral(":(FIL|SEQ)(\\d+)"));
    for (auto it = parametro.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        q->ParamByName(m.captured(0).mid(1)).SetValue(m.captured(1) == QLatin1String("FIL") ? filial : sequen);
    }
}

bool TdmVisualisaLctosFinanceiros::AbreLancamentos(const QString& origem, const QString& filial, const QString& sequen)
{
    // The statement is built before Prepara closes the query, so an invalid origin throws while
    // the previous result is still open.
    Prepara(qrLancamentos, MontaSqlLancamentosDocumento(origem), filial, sequen);
    qrLancamentos->Open();
    for (const char* campo : {"VLRLAN", "VLRCRT"})
        qrLancamentos->FieldByName(QString::fromLatin1(campo)).DisplayFormat = QStringLiteral("#,##0.0000");
    return !qrLancamentos->IsEmpty();
}

void TdmVisualisaLctosFinanceiros::AbreResultados(const QString& origem, const QString& filial, const QString& sequen)
{
    Prepara(qrResultados, MontaSqlResultadosDocumento(origem), filial, sequen);
    qrResultados->Open();
    for (const char* campo : {"LANCAMENTO", "CONTRALANCAMENTO"})
        qrResultados->FieldByName(QString::fromLatin1(campo)).DisplayFormat = QStringLiteral("#,##0.0000");
}

// Reads the note from the origin's view, narrowed to an instalment or sub-instalment when those
// are given. If several rows match, the note of the first one is returned; with none, an empty
// string.
QString TdmVisualisaLctosFinanceiros::AbreObservacao(const QString& origem, const QString& filial, const QString& sequen,
                                                     const QString& numpar, const QString& subpar)
{
    Verifica(origem);
    qrObservacao->Close();
    qrObservacao->SQL().Clear();
    qrObservacao->SQL().Add(QStringLiteral("SELECT ComplementoDadosFinanceiros(:ORIGEM, CODFIL, SEQUEN, NUMPAR, SUBPAR, 1) AS OBSERV"));
    // The origin is concatenated here, which is why it was checked above; inside the function call
    // it is an ordinary bound value.
    qrObservacao->SQL().Add(QStringLiteral("  FROM TV_RFIN_") + origem);
    qrObservacao->SQL().Add(QStringLiteral(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
    if (!numpar.isEmpty())
        qrObservacao->SQL().Add(QStringLiteral("   AND NUMPAR = :NUMPAR"));
    if (!subpar.isEmpty())
        qrObservacao->SQL().Add(QStringLiteral("   AND SUBPAR = :SUBPAR"));
    qrObservacao->ParamByName(QStringLiteral("ORIGEM")).SetValue(origem);
    qrObservacao->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    qrObservacao->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    // The same tests as above, so that a value is bound only to a parameter present in the
    // statement.
    if (!numpar.isEmpty())
        qrObservacao->ParamByName(QStringLiteral("NUMPAR")).SetValue(numpar);
    if (!subpar.isEmpty())
        qrObservacao->ParamByName(QStringLiteral("SUBPAR")).SetValue(subpar);
    qrObservacao->Open();
    return qrObservacao->IsEmpty() ? QString() : qrObservacao->FieldByName(QStringLiteral("OBSERV")).AsString();
}

// The origin is only a bound value here, so it is not checked and an unknown code does not throw.
// COUNT without GROUP BY returns one row even when nothing matches, so no empty test is needed.
bool TdmVisualisaLctosFinanceiros::Inconsistente(const QString& origem, const QString& filial, const QString& sequen)
{
    qrInconsis->Close();
    qrInconsis->ParamByName(QStringLiteral("ORIGEM")).SetValue(origem);
    qrInconsis->ParamByName(QStringLiteral("FILORI")).SetValue(filial);
    qrInconsis->ParamByName(QStringLiteral("SEQORI")).SetValue(sequen);
    qrInconsis->Open();
    return qrInconsis->FieldByName(QStringLiteral("QTD")).AsInteger() >= 1;
}

// Starts from zero, so an empty result gives two zeros. It moves the cursor of qrResultados and
// leaves it on the first row, not where it was.
void TdmVisualisaLctosFinanceiros::TotaisResultados(Currency& lancamento, Currency& contralancamento)
{
    lancamento = Currency();
    contralancamento = Currency();
    for (qrResultados->First(); !qrResultados->Eof(); qrResultados->Next()) {
        lancamento += qrResultados->FieldByName(QStringLiteral("LANCAMENTO")).AsCurrency();
        contralancamento += qrResultados->FieldByName(QStringLiteral("CONTRALANCAMENTO")).AsCurrency();
    }
    qrResultados->First();
}

// qrInconsis is not among these; Inconsistente closes it at the start of its next run.
void TdmVisualisaLctosFinanceiros::Fecha()
{
    qrLancamentos->Close();
    qrResultados->Close();
    qrObservacao->Close();
}
