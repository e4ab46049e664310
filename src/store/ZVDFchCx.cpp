/*
 * Finds the closing days of cash printers for a filter, opens their totals, shifts, entries and
 * transactions level by level, and writes back changes of closing status and note. PesquisaDias
 * fills QryDias, and each Abre method then takes its parameters from the current row of the level
 * above, so that row must be in place before the call. Status changes go through MudaSituacao into
 * QryDias's cache and reach TR_ECF only through GravaFechamento. A new search throws away whatever
 * is still cached. The free functions hold the text and rule logic and touch no dataset.
 */
#include "ZVDFchCx.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QDateTime>
#include <QHash>

TdmFechaCaixa* dmFechaCaixa = nullptr;

// Returns the shared instance, building it on first use. Built here it has no owner, while the
// start-up registration below passes one; whichever runs first decides, and the other finds the
// pointer set and returns the same object.
TdmFechaCaixa* CriaDmFechaCaixa()
{
    if (!dmFechaCaixa)
        dmFechaCaixa = new TdmFechaCaixa(nullptr);
    return dmFechaCaixa;
}

static TRegistraCriacaoInicial s_criacao(0, "dmFechaCaixa", [](QObject* dono) -> QObject* {
    if (!dmFechaCaixa)
        dmFechaCaixa = new TdmFechaCaixa(dono);
    return dmFechaCaixa;
});

namespace {
const QString Quebra = QStringLiteral("\r\n");

// The name of a shift entry's origin, as both entry queries compute it.
const char* const NomeOrigemSql = "CASE CAI.ORIGEM WHEN '1' THEN 'VENDA' WHEN '2' THEN 'RECEBIMENTO' WHEN '3' THEN 'SANGRIA'"
                                  " WHEN '4' THEN 'REFORÇO' WHEN '5' THEN 'DEPÓSITO C/C' WHEN '6' THEN 'RERITADA C/C'"
                                  " WHEN '7' THEN 'RECEBIMENTO DE DEVOLUÇÃO' WHEN '8' THEN 'DEVOLUÇÃO DE VENDAS'"
                                  " WHEN '9' THEN 'DIFERENÇA' ELSE 'OUTRO' END AS NOMEORIGEM";

// Sets the Qt object name and the component's own Name to the same text, so that the query is
// known by one name in both places.
TZQuery* Consulta(const char* nome, TZConnection* conexao, QObject* dono)
{
    auto* q = new TZQuery(conexao, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->Name = q->objectName();
    return q;
}

// Runs after the query is opened. A field missing from the result is passed over, so a list may
// name a column that the SELECT * of a table or view does not bring.
void Formata(TZQuery* q, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            ConfiguraCampoNumerico(f, 10, 2, false, 0);
}

QDateTime InicioDia(const QDate& d) { return QDateTime(d, QTime(0, 0, 0)); }
// The period ends at 23:59:59 although the filter text shows " 23:59:00": ending at 23:59:00
// would leave out a shift opened in the last minute of the period (DATABE is a timestamp).
QDateTime FimDia(const QDate& d) { return QDateTime(d, QTime(23, 59, 59)); }
} // namespace

// Each optional line has the same test as the matching condition in MontaPesquisa: a filter that
// is ticked but empty is left out of both, so the text does not announce a restriction that the
// search did not apply. Change the two together.
QString DescricaoFiltroFechamento(const TFiltroFechamento& f)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    QString t = QStringLiteral("Filtrando: ") + Quebra;
    t += QStringLiteral("Data de Operação entre ") + f.inicio.toString(formato) + QStringLiteral(" 00:00:00") + QStringLiteral(" e ")
         + f.fim.toString(formato) + QStringLiteral(" 23:59:00") + Quebra;
    if (f.porFilial && !f.filial.trimmed().isEmpty())
        t += QStringLiteral("Filial = ") + f.textoFilial + Quebra;
    if (f.porEcf && !f.ecf.trimmed().isEmpty())
        t += QStringLiteral("ECF = ") + f.ecf.trimmed() + Quebra;
    if (f.porUsuario && !f.usuario.trimmed().isEmpty())
        t += QStringLiteral("Usuário que fez o fechamento = ") + f.textoUsuario + Quebra;
    if (f.porDiferenca && !f.diferencaInicial.trimmed().isEmpty())
        t += QStringLiteral("Valor de Diferença desde ") + f.diferencaInicial + Quebra;
    if (f.porDiferenca && !f.diferencaFinal.trimmed().isEmpty())
        t += QStringLiteral("Valor de Diferença até ") + f.diferencaFinal + Quebra;
    if (f.situacao == QLatin1String("S"))
        t += QStringLiteral("Situação: S = Corretos(Fechados)");
    else if (f.situacao == QLatin1String("N"))
        t += QStringLiteral("Situação: N = Com Erros");
    else if (f.situacao == QLatin1String("F"))
        t += QStringLiteral("Situação: F = Não Processado(Fechado Forçado)");
    else
        t += QStringLiteral("Situação: + = Todas as Situações");
    return t + Quebra;
}

// The difference filter gives no warning when ticked and empty, since one limit alone is a valid
// choice. With both limits empty, MontaPesquisa still asks that the day has some shift.
QStringList FiltrosVaziosFechamento(const TFiltroFechamento& f)
{
    QStringList l;
    if (f.porFilial && f.filial.trimmed().isEmpty())
        l << QStringLiteral("Filial deve ser preenchido !");
    if (f.porEcf && f.ecf.trimmed().isEmpty())
        l << QStringLiteral("Número do ECF deve ser preenchido !");
    if (f.porUsuario && f.usuario.trimmed().isEmpty())
        l << QStringLiteral("Usuário deve ser preenchido !");
    return l;
}

// Null and empty text are different here: null is an open day and goes through the rules, while
// empty text leaves at once without a refusal. From null, "F" is accepted and "S" refused; from
// "F", "N" is accepted, but "S" and a blank are refused; from "N", both "S" and "F" are accepted.
QString RecusaMudancaFechamento(const QVariant& antigo, const QString& novo)
{
    // A status read as the empty text is left alone (shift-only rows carry one blank).
    if (!antigo.isNull() && antigo.toString().isEmpty())
        return QString();
    const QString a = antigo.toString().trimmed();
    const QString n = novo.trimmed();
    if ((a == QLatin1String("S") && n == QLatin1String("F")) || (a == QLatin1String("F") && n == QLatin1String("S")))
        return QStringLiteral("Não é permitido mudar a forma de fechamento");
    if (!antigo.isNull() && n.isEmpty())
        return QStringLiteral("Um movimento encerrado não pode ser aberto novamente");
    if (antigo.isNull() && n == QLatin1String("S"))
        return QStringLiteral("Um movimento aberto não pode ser considerado fechado sem validação");
    return QString();
}

// "10" becomes "10,00", "10," becomes "10,00" and "10,5" becomes "10,50". Empty text stays empty,
// so an unfilled limit still counts as not given, and a text with two or more decimals comes back
// only trimmed.
QString CompletaDecimais(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return t;
    const int virgula = t.indexOf(QLatin1Char(','));
    if (virgula < 0)
        return t + QStringLiteral(",00");
    // Counts the characters after the comma: for "10,5" the size is 4 and the comma is at 2, so 4
    // - 2 - 1 = 1 and one zero is missing.
    const int decimais = t.size() - virgula - 1;
    if (decimais == 0)
        return t + QStringLiteral("00");
    if (decimais == 1)
        return t + QStringLiteral("0");
    return t;
}

QString NomeTipoTotalizador(const QString& tiptot)
{
    if (tiptot == QLatin1String("O"))
        return QStringLiteral("Outros");
    if (tiptot == QLatin1String("M"))
        return QStringLiteral("ICMS");
    if (tiptot == QLatin1String("S"))
        return QStringLiteral("ISS");
    return QString();
}

// Known codes take their name from the table. A code that is a whole number is read as a rate in
// hundredths of a percent, and anything else is shown as it came.
QString NomeAliquota(const QString& totali)
{
    static const QHash<QString, QString> nomes{{"CANC", "Cancelados"},
                                               {"DESC", "Descontos"},
                                               {"ACRE", "Acréscimo"},
                                               {"I_NT", "Isentos/Não Tributados"},
                                               {"SUBS", "Substituídos"},
                                               {"ISEN", "Isentos"},
                                               {"NAOT", "Não Tributados"}};
    const QString codigo = totali.trimmed();
    if (nomes.contains(codigo))
        return nomes.value(codigo);
    bool ok = false;
    const int centesimos = codigo.toInt(&ok);
    if (!ok)
        return codigo;
    // "1800" gives 18 and 0, shown as "18,00 %"; "0705" gives 7 and 5, shown as "7,05 %". The
    // width of 2 with a zero fill keeps that last case from reading "7,5 %". The closing percent
    // sign has no digit after it, so arg() leaves it alone.
    return QStringLiteral("%1,%2 %").arg(centesimos / 100).arg(centesimos % 100, 2, 10, QLatin1Char('0'));
}

TdmFechaCaixa::TdmFechaCaixa(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmFechaCaixa"));
    CriaConsultas();
}

TdmFechaCaixa::~TdmFechaCaixa()
{
    // Clears the global pointer only if it points to this object, so that destroying a second
    // instance does not detach the shared one. After it is cleared, CriaDmFechaCaixa builds a new
    // instance instead of returning a dead pointer.
    if (dmFechaCaixa == this)
        dmFechaCaixa = nullptr;
}

void TdmFechaCaixa::CriaConsultas()
{
    QryDias = Consulta("QryDias", m_conexao, this);
    QryDias->CachedUpdates = true;
    QryDias->KeyFields = QStringLiteral("CODFIL;NUMECF;ECFINTERNO;DATOPE;CNT_RO;ORIGEM");
    // A statement that brings no rows, holding the place until MontaPesquisa writes the real one
    // for a filter.
    QryDias->SQL().SetText(QStringLiteral("SELECT * FROM TR_ECF WHERE 1 = 0"));
    // The save reports its own failures.
    QryDias->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    UpdDias = new TZELVARUpdateSQL(this);
    UpdDias->setObjectName(QStringLiteral("UpdDias"));
    // The OLD_ parameters carry the row's values as they were read. NUMECF is compared with
    // OLD_ECFINTERNO because the row's own NUMECF is the origin code: a day made by printer 7
    // under origin 3 shows 3 but is stored under 7.
    UpdDias->ModifySQL().Assign({QStringLiteral("UPDATE TR_ECF"), QStringLiteral("   SET DIAFEC = :DIAFEC,"),
                                 QStringLiteral("       OBSERV = :OBSERV"), QStringLiteral(" WHERE CODFIL = :OLD_CODFIL"),
                                 QStringLiteral("   AND NUMECF = :OLD_ECFINTERNO"), QStringLiteral("   AND DATOPE = :OLD_DATOPE"),
                                 QStringLiteral("   AND CNT_RO = :OLD_CNT_RO")});
    QryDias->SetUpdateObject(UpdDias);

    QryTotais = Consulta("QryTotais", m_conexao, this);
    // :NUMECF takes the origin code and is compared with DECF.CODORI, so the totals of every
    // printer grouped under that origin on the same day and CNT_RO come together.
    QryTotais->SQL().Assign({QStringLiteral("SELECT ECF.*"), QStringLiteral("  FROM ZV_ECF ECF, TD_ECF DECF"),
                             QStringLiteral(" WHERE ECF.CODFIL = :CODFIL"), QStringLiteral("   AND DECF.FILECF = ECF.CODFIL"),
                             QStringLiteral("   AND DECF.NUMECF = ECF.NUMECF"), QStringLiteral("   AND DECF.CODORI = :NUMECF"),
                             QStringLiteral("   AND TRUNC(ECF.DATOPE) = :DATOPE"), QStringLiteral("   AND ECF.CNT_RO = :CNT_RO"),
                             QStringLiteral(" ORDER BY ECF.TIPTOT, ECF.TOTALI")});
    QryTotais->AdicionaCampoCalculado(QStringLiteral("TIPO"), QMetaType::QString, 10);
    QryTotais->AdicionaCampoCalculado(QStringLiteral("ALIQUOTA"), QMetaType::QString, 30);
    // Fills both calculated columns from the stored codes for each row. They are not columns of
    // the SELECT, so they can't be used in its ORDER BY, which sorts by the codes.
    QryTotais->OnCalcFields = [](TZQuery& q) {
        q.FieldByName(QStringLiteral("TIPO")).SetAsString(NomeTipoTotalizador(q.FieldByName(QStringLiteral("TIPTOT")).AsString()));
        q.FieldByName(QStringLiteral("ALIQUOTA")).SetAsString(NomeAliquota(q.FieldByName(QStringLiteral("TOTALI")).AsString()));
    };

    QryTurnos = Consulta("QryTurnos", m_conexao, this);
    // NUMECF is the origin code here as well, and the shift's own printer comes as ECFINTERNO,
    // which AbreOperacoes needs later. The outer join to ZV_USU keeps a shift whose user is not
    // found, with an empty APEUSU.
    QryTurnos->SQL().Assign(
        {QStringLiteral("SELECT CAI.CODFIL, CAI.SEQUEN, DECF.CODORI AS NUMECF, CAI.NUMECF AS ECFINTERNO, CAI.DATOPE, CAI.DATABE,"),
         QStringLiteral("       CAI.DATFEC, CAI.FILUSU, CAI.CODUSU, USU.APEUSU, CAI.VLRFEC, CAI.VLRDIF, CAI.ARQCAI, CAI.ARQXLS,"),
         QStringLiteral("       CAI.CUPINI, CAI.CUPFIM, CAI.CNT_RO, CAI.ID_INI, CAI.ID_FIM"),
         QStringLiteral("  FROM TR_CAI CAI"),
         QStringLiteral("  JOIN TD_ECF DECF ON DECF.NUMECF = CAI.NUMECF AND DECF.FILECF = CAI.CODFIL"),
         QStringLiteral("  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = CAI.FILUSU AND USU.CODUSU = CAI.CODUSU"),
         QStringLiteral(" WHERE CAI.CODFIL = :CODFIL"), QStringLiteral("   AND DECF.CODORI = :NUMECF"),
         QStringLiteral("   AND CAI.CNT_RO = :CNT_RO"), QStringLiteral("   AND CAI.DATABE BETWEEN :INICIO AND :FIM"),
         QStringLiteral(" ORDER BY CAI.DATABE, CAI.SEQUEN")});

    QryLancamentos = Consulta("QryLancamentos", m_conexao, this);
    // The origin names contain accented letters, so the shared fragment is read with fromUtf8;
    // fromLatin1 would garble them. OBSERV is a typed null that gives the result a text column
    // without a value from the table.
    QryLancamentos->SQL().Assign(
        {QStringLiteral("SELECT CAI.CODFIL, CAI.SEQUEN, ") + QString::fromUtf8(NomeOrigemSql) + QStringLiteral(","),
         QStringLiteral("       DCAI.CX_DES, CAI.MEIO_P, CAI.VLRLAN, CAI.CODSER, CAST(NULL AS VARCHAR(60)) AS OBSERV, CAI.SEQCAI,"),
         QStringLiteral("       CAI.ORIGEM, CAI.CODCAI"),
         QStringLiteral("  FROM TV_CAI CAI"), QStringLiteral("  LEFT OUTER JOIN TD_CAI DCAI ON CAI.CODCAI = DCAI.CODTAB"),
         QStringLiteral(" WHERE CAI.CODFIL = :CODFIL"), QStringLiteral("   AND CAI.SEQUEN = :SEQUEN"),
         QStringLiteral(" ORDER BY CAI.CODFIL, CAI.SEQUEN, CAI.ORIGEM, CAI.CODCAI, CAI.MEIO_P")});

    QryOperacoes = Consulta("QryOperacoes", m_conexao, this);
    QryOperacoes->SQL().Assign({QStringLiteral("SELECT LID.*"), QStringLiteral("  FROM ZV_LID LID"),
                                QStringLiteral(" WHERE LID.CODFIL = :CODFIL"), QStringLiteral("   AND LID.NUMECF = :NUMECF"),
                                QStringLiteral("   AND LID.TRN_ID BETWEEN :ID_INI AND :ID_FIM"),
                                QStringLiteral(" ORDER BY LID.TRN_ID")});

    QryItensOperacao = Consulta("QryItensOperacao", m_conexao, this);
    // TIPCAR has no ELSE, so a value other than C or D comes out null.
    QryItensOperacao->SQL().Assign(
        {QStringLiteral("SELECT OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID, OPE.NUMITE, TRUNC(OPE.DATOPE) AS DATOPE, OPE.TIPOPE,"),
         QStringLiteral("       OPE.DOCUME, OPE.VLRCRE, OPE.VLRDEB, OPE.VLROPE, USU.APEUSU,"),
         QStringLiteral("       CASE OPE.TIPCAR WHEN 'C' THEN 'CRÉDITO' WHEN 'D' THEN 'DÉBITO' END AS TIPCAR"),
         QStringLiteral("  FROM TV_OPE OPE"),
         QStringLiteral("  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = OPE.FILUSU AND USU.CODUSU = OPE.CODUSU"),
         QStringLiteral(" WHERE OPE.CODFIL = :CODFIL"), QStringLiteral("   AND OPE.NUMECF = :NUMECF"),
         QStringLiteral("   AND OPE.TRN_ID = :TRN_ID"), QStringLiteral(" ORDER BY OPE.NUMITE")});

    QryRelTurnos = Consulta("QryRelTurnos", m_conexao, this);
    // Has no parameters and no WHERE, so the report reads every shift whatever the search filter
    // is. DATA falls back to the opening day for a shift without DATOPE, which places it among the
    // dated ones in the order.
    QryRelTurnos->SQL().Assign(
        {QStringLiteral("SELECT CAI.*, DECF.CODORI, USU.APEUSU, COALESCE(CAI.DATOPE, TRUNC(CAI.DATABE)) AS DATA"),
         QStringLiteral("  FROM TR_CAI CAI"),
         QStringLiteral("  JOIN TD_ECF DECF ON DECF.NUMECF = CAI.NUMECF AND DECF.FILECF = CAI.CODFIL"),
         QStringLiteral("  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = CAI.FILUSU AND USU.CODUSU = CAI.CODUSU"),
         QStringLiteral(" ORDER BY CAI.CODFIL, CODORI, DATA")});
    QryRelLancamentos = Consulta("QryRelLancamentos", m_conexao, this);
    QryRelLancamentos->SQL().Assign(
        {QStringLiteral("SELECT CAI.*, ") + QString::fromUtf8(NomeOrigemSql) + QStringLiteral(", DCAI.CX_DES"),
         QStringLiteral("  FROM TV_CAI CAI"), QStringLiteral("  LEFT OUTER JOIN TD_CAI DCAI ON CAI.CODCAI = DCAI.CODTAB"),
         QStringLiteral(" ORDER BY CAI.CODFIL, CAI.SEQUEN, CAI.ORIGEM, CAI.CODCAI, CAI.MEIO_P")});
}

// Writes the review statement into q and binds its values, without opening it. The inner SELECT
// joins two sources with UNION ALL, the ECF days and the shifts without DATOPE, and the outer one
// applies the filters and groups the result. Columns of a UNION match by position, so a column
// added to one half must be added at the same place in the other.
void TdmFechaCaixa::MontaPesquisa(TZQuery& q, const TFiltroFechamento& f)
{
    TSqlAdd s(q);
    s.AdicionaLinha(QStringLiteral("SELECT EXPAND, CODFIL, NUMECF, DATOPE, CNT_RO,"));
    s.AdicionaLinha(QStringLiteral("       TO_CHAR(DATOPE, 'DD/MM/YYYY') AS FILTRODATA,"));
    s.AdicionaLinha(QStringLiteral("       MAX(CUPINI) AS CUPINI, MAX(CUPFIM) AS CUPFIM, MAX(GT_INI) AS GT_INI, MAX(GT_FIM) AS GT_FIM,"));
    s.AdicionaLinha(QStringLiteral("       MAX(CNT_RZ) AS CNT_RZ, MAX(DATFEC) AS DATFEC, MAX(DIAFEC) AS DIAFEC,"));
    s.AdicionaLinha(QStringLiteral("       MAX(ECFTAB) AS ECFTAB, MAX(SERECF) AS SERECF, ECFINTERNO, TRUNC(DATOPE) AS DATA,"));
    s.AdicionaLinha(QStringLiteral("       MAX(CAST(OBSERV AS VARCHAR(255))) AS OBSERV, MAX(DIAFEC) AS VIRTUAL, MAX(ORIGEM) AS ORIGEM"));
    s.AdicionaLinha(QStringLiteral("  FROM (SELECT CAST(' ' AS CHAR(1)) AS EXPAND, ECF.CODFIL, ECFORI.NUMECF,"));
    s.AdicionaLinha(QStringLiteral("               CAST(ECF.DATOPE AS TIMESTAMP(0)) AS DATOPE, ECF.CNT_RO, ECF.CUPINI, ECF.CUPFIM,"));
    s.AdicionaLinha(QStringLiteral("               ECF.GT_INI, ECF.GT_FIM, ECF.CNT_RZ, ECF.DATFEC, ECF.DIAFEC, ECF.NUMECF AS ECFTAB,"));
    s.AdicionaLinha(QStringLiteral("               ECF.NUMECF AS ECFINTERNO, ECFORI.SERECF, ECF.OBSERV, CAST('E' AS CHAR(1)) AS ORIGEM"));
    s.AdicionaLinha(QStringLiteral("          FROM TD_ECF ECFORI"));
    s.AdicionaLinha(QStringLiteral("          JOIN TD_ECF DECF ON DECF.FILECF = ECFORI.FILECF AND DECF.CODORI = ECFORI.NUMECF"));
    s.AdicionaLinha(QStringLiteral("          JOIN TR_ECF ECF ON ECF.NUMECF = DECF.NUMECF AND ECF.CODFIL = DECF.FILECF"));
    s.AdicionaLinha(QStringLiteral("         WHERE ECF.DATOPE BETWEEN :INICIO AND :FIM"));
    s.AdicionaLinha(QStringLiteral("        UNION ALL"));
    // In this half the alias ECF stands for TR_CAI, not TR_ECF. The zeros, nulls and the blank
    // status fill the columns a shift does not have, and the grouping makes one row of all the
    // shifts of a printer on one opening day and CNT_RO.
    s.AdicionaLinha(QStringLiteral("        SELECT CAST(' ' AS CHAR(1)), ECF.CODFIL, ECFORI.NUMECF, CAST(TRUNC(ECF.DATABE) AS TIMESTAMP(0)),"));
    s.AdicionaLinha(QStringLiteral("               ECF.CNT_RO, 0, 0, 0, 0, 0, NULL, CAST(' ' AS CHAR(1)), MAX(ECF.NUMECF), ECF.NUMECF,"));
    s.AdicionaLinha(QStringLiteral("               MAX(ECFORI.SERECF), NULL, CAST('C' AS CHAR(1))"));
    s.AdicionaLinha(QStringLiteral("          FROM TD_ECF ECFORI"));
    s.AdicionaLinha(QStringLiteral("          JOIN TD_ECF DECF ON DECF.FILECF = ECFORI.FILECF AND DECF.CODORI = ECFORI.NUMECF"));
    s.AdicionaLinha(QStringLiteral("          JOIN TR_CAI ECF ON ECF.CODFIL = DECF.FILECF AND ECF.NUMECF = DECF.NUMECF"));
    // Only shifts without an operation day enter here; those that have one belong to a day listed
    // by the first half.
    s.AdicionaLinha(QStringLiteral("         WHERE ECF.DATOPE IS NULL"));
    s.AdicionaLinha(QStringLiteral("           AND ECF.DATABE BETWEEN :INICIO AND :FIM"));
    s.AdicionaLinha(QStringLiteral("         GROUP BY ECF.CODFIL, ECFORI.NUMECF, ECF.NUMECF, TRUNC(ECF.DATABE), ECF.CNT_RO) DIAS"));
    // Gives the WHERE a first condition, so that each optional line below can start with AND.
    // SEQUEN IS NOT NULL does the same in the subquery.
    s.AdicionaLinha(QStringLiteral(" WHERE CODFIL IS NOT NULL"));
    if (f.porFilial && !f.filial.trimmed().isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND CODFIL = :FILIAL"), QStringLiteral("FILIAL"), f.filial.trimmed());
    if (f.porEcf && !f.ecf.trimmed().isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND NUMECF = :ECF"), QStringLiteral("ECF"), f.ecf.trimmed());
    // User and difference are facts of a shift, not of a day, so they are tested in a subquery
    // over TR_CAI. All its conditions must hold for the same shift: with the user's shift at 5,00
    // and another user's at 15,00, a search for that user from 10,00 to 20,00 does not find the
    // day.
    if (f.porDiferenca || f.porUsuario) {
        s.AdicionaLinha(QStringLiteral("   AND (CODFIL, ECFTAB, DATOPE, CNT_RO) IN"));
        s.AdicionaLinha(QStringLiteral("       (SELECT CODFIL, NUMECF, TRUNC(COALESCE(DATOPE, DATFEC)), CNT_RO"));
        s.AdicionaLinha(QStringLiteral("          FROM TR_CAI"));
        s.AdicionaLinha(QStringLiteral("         WHERE SEQUEN IS NOT NULL"));
        if (f.porUsuario && !f.usuario.trimmed().isEmpty()) {
            // Splits the combo value by position: "001023" gives FILUSU "001" and CODUSU "023". It
            // must match how ItensComboLocal joins the two.
            s.AdicionaLinhaValor(QStringLiteral("           AND FILUSU = :FILUSU"), QStringLiteral("FILUSU"), f.usuario.left(3));
            s.AdicionaLinhaValor(QStringLiteral("           AND CODUSU = :CODUSU"), QStringLiteral("CODUSU"), f.usuario.mid(3, 3));
        }
        if (f.porDiferenca && !f.diferencaInicial.trimmed().isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("           AND VLRDIF >= :DIFINI"), QStringLiteral("DIFINI"),
                                 Currency::DoTexto(f.diferencaInicial).ParaVariant());
        if (f.porDiferenca && !f.diferencaFinal.trimmed().isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("           AND VLRDIF <= :DIFFIM"), QStringLiteral("DIFFIM"),
                                 Currency::DoTexto(f.diferencaFinal).ParaVariant());
        s.AdicionaLinha(QStringLiteral("       )"));
    }
    // An empty situation adds no condition. A chosen one also leaves out the shift-only rows,
    // whose status is a blank, and the days with a null DIAFEC, because neither equals S, N or F.
    if (!f.situacao.isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND DIAFEC = :SITUACAO"), QStringLiteral("SITUACAO"), f.situacao);
    // DIAFEC is part of the grouping, so a shift-only row with its blank status stays separate
    // from an ECF day with the same printer, date and CNT_RO.
    s.AdicionaLinha(QStringLiteral(" GROUP BY EXPAND, CODFIL, NUMECF, ECFINTERNO, DIAFEC, DATOPE, CNT_RO"));
    // The internal printer and the CRO after the chosen order keep rows that tie on it (the days
    // of printers grouped under one origin) in the same order at every search.
    s.AdicionaLinha(f.ordem == 1 ? QStringLiteral(" ORDER BY DATOPE, CODFIL, NUMECF, ECFINTERNO, CNT_RO")
                                 : QStringLiteral(" ORDER BY CODFIL, NUMECF, DATOPE, ECFINTERNO, CNT_RO"));
    // Both names appear in each half of the union, so one period limits DATOPE in the ECF days and
    // DATABE in the shifts.
    s.AdicionaParametro(QStringLiteral("INICIO"), InicioDia(f.inicio));
    s.AdicionaParametro(QStringLiteral("FIM"), FimDia(f.fim));
}

// Builds the statement on a temporary query that is never opened. The values stay out of the text,
// which shows only their parameter names.
QString TdmFechaCaixa::TextoPesquisa(const TFiltroFechamento& f)
{
    TZQuery q;
    MontaPesquisa(q, f);
    return q.SQL().Text();
}

bool TdmFechaCaixa::PesquisaDias(const TFiltroFechamento& f)
{
    TZQuery* q = QryDias;
    // Drops the pending changes of the previous result along with closing it. A caller that wants
    // to keep them must check AlteracoesPendentes and save before searching again.
    FechaTudo();
    q->SetFiltered(false);
    QryTurnos->SetFiltered(false);
    MontaPesquisa(*q, f);
    q->Open();
    if (q->IsEmpty()) {
        q->Close();
        return false;
    }
    Formata(q, {"GT_INI", "GT_FIM"});
    // DIAFEC is locked with the rest even though it is saved: it may change only through
    // MudaSituacao, which applies the transition rules and lifts the lock for its own assignment.
    for (int i = 0; i < q->FieldCount(); ++i) {
        const QString nome = q->Fields(i).FieldName().toUpper();
        q->Fields(i).ReadOnly = nome != QLatin1String("OBSERV") && nome != QLatin1String("VIRTUAL");
    }
    q->FieldByName(QStringLiteral("OBSERV")).Size = 255;
    // A status picked in the VIRTUAL column goes through the transition rules at once.
    q->FieldByName(QStringLiteral("VIRTUAL")).OnChange = [this](TZField& campo) {
        // MudaSituacao sets VIRTUAL itself, which would fire this handler again; the flag stops
        // that second round.
        if (m_mudando)
            return;
        const QString recusa = MudaSituacao(campo.AsString());
        if (!recusa.isEmpty() && AoRecusarSituacao)
            AoRecusarSituacao(recusa);
    };
    return true;
}

// Closes first, so that with no current day the totals of the previous one do not stay on show.
void TdmFechaCaixa::AbreTotais()
{
    QryTotais->Close();
    if (!QryDias->Active() || QryDias->IsEmpty())
        return;
    QryTotais->ParamByName(QStringLiteral("CODFIL")).SetAsString(QryDias->FieldByName(QStringLiteral("CODFIL")).AsString());
    QryTotais->ParamByName(QStringLiteral("NUMECF")).SetAsString(QryDias->FieldByName(QStringLiteral("NUMECF")).AsString());
    QryTotais->ParamByName(QStringLiteral("DATOPE")).SetAsDateTime(InicioDia(QryDias->FieldByName(QStringLiteral("DATOPE")).AsDate()));
    QryTotais->ParamByName(QStringLiteral("CNT_RO")).SetValue(QryDias->FieldByName(QStringLiteral("CNT_RO")).Value());
    QryTotais->Open();
    Formata(QryTotais, {"VLRTOT", "VLRBAS"});
}

// Needs a current row in QryDias, which it does not test. The levels below are not reopened here;
// AbreLancamentos and AbreOperacoes follow once a shift is current.
void TdmFechaCaixa::AbreTurnos()
{
    QryTurnos->Close();
    QryTurnos->SetFiltered(false);
    const QDate dia = QryDias->FieldByName(QStringLiteral("DATOPE")).AsDate();
    QryTurnos->ParamByName(QStringLiteral("CODFIL")).SetAsString(QryDias->FieldByName(QStringLiteral("CODFIL")).AsString());
    QryTurnos->ParamByName(QStringLiteral("NUMECF")).SetAsString(QryDias->FieldByName(QStringLiteral("NUMECF")).AsString());
    QryTurnos->ParamByName(QStringLiteral("CNT_RO")).SetValue(QryDias->FieldByName(QStringLiteral("CNT_RO")).Value());
    // The shifts are found by opening time within the one day: for 05/03 the range is 05/03
    // 00:00:00 to 05/03 23:59:59. This also serves shift-only rows, whose DATOPE is the day of
    // DATABE.
    QryTurnos->ParamByName(QStringLiteral("INICIO")).SetAsDateTime(InicioDia(dia));
    QryTurnos->ParamByName(QStringLiteral("FIM")).SetAsDateTime(FimDia(dia));
    QryTurnos->Open();
    Formata(QryTurnos, {"VLRFEC", "VLRDIF"});
}

void TdmFechaCaixa::AbreLancamentos()
{
    QryLancamentos->Close();
    QryLancamentos->ParamByName(QStringLiteral("CODFIL")).SetAsString(QryTurnos->FieldByName(QStringLiteral("CODFIL")).AsString());
    QryLancamentos->ParamByName(QStringLiteral("SEQUEN")).SetAsString(QryTurnos->FieldByName(QStringLiteral("SEQUEN")).AsString());
    QryLancamentos->Open();
    Formata(QryLancamentos, {"VLRLAN"});
}

// Closes the lines before the transactions they belong to, so an early return leaves both levels
// empty instead of showing those of another shift.
void TdmFechaCaixa::AbreOperacoes()
{
    QryItensOperacao->Close();
    QryOperacoes->Close();
    QryOperacoes->SetFiltered(false);
    if (!QryTurnos->Active() || QryTurnos->IsEmpty())
        return;
    // The transactions are logged under the printer that made them, not under its origin.
    for (const char* c : {"CODFIL", "ECFINTERNO", "ID_INI", "ID_FIM"})
        if (QryTurnos->FieldByName(QString::fromLatin1(c)).AsString().trimmed().isEmpty())
            return;
    QryOperacoes->ParamByName(QStringLiteral("CODFIL")).SetAsString(QryTurnos->FieldByName(QStringLiteral("CODFIL")).AsString());
    QryOperacoes->ParamByName(QStringLiteral("NUMECF")).SetAsString(QryTurnos->FieldByName(QStringLiteral("ECFINTERNO")).AsString());
    QryOperacoes->ParamByName(QStringLiteral("ID_INI")).SetValue(QryTurnos->FieldByName(QStringLiteral("ID_INI")).Value());
    QryOperacoes->ParamByName(QStringLiteral("ID_FIM")).SetValue(QryTurnos->FieldByName(QStringLiteral("ID_FIM")).Value());
    QryOperacoes->Open();
    Formata(QryOperacoes, {"VLROPE"});
}

void TdmFechaCaixa::AbreItensOperacao()
{
    QryItensOperacao->Close();
    for (const char* c : {"CODFIL", "NUMECF", "TRN_ID"})
        QryItensOperacao->ParamByName(QString::fromLatin1(c)).SetValue(QryOperacoes->FieldByName(QString::fromLatin1(c)).Value());
    QryItensOperacao->Open();
    Formata(QryItensOperacao, {"VLRCRE", "VLRDEB", "VLROPE"});
}

// Reads the table instead of the cached DIAFEC, because the rules compare with what is saved. If
// an open day is set to "F" and then back to blank before saving, the stored null lets the blank
// through, where the cached "F" would refuse it as a reopening.
QVariant TdmFechaCaixa::SituacaoGravada() const
{
    TZQuery* d = QryDias;
    if (!d->Active() || d->IsEmpty())
        return QVariant();
    try {
        TZQuery q(d->Connection());
        q.SQL().Assign({QStringLiteral("SELECT DIAFEC FROM TR_ECF"), QStringLiteral(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF"),
                        QStringLiteral("   AND DATOPE = :DATOPE AND CNT_RO = :CNT_RO")});
        q.ParamByName(QStringLiteral("CODFIL")).SetValue(d->FieldByName(QStringLiteral("CODFIL")).Value());
        q.ParamByName(QStringLiteral("NUMECF")).SetValue(d->FieldByName(QStringLiteral("ECFINTERNO")).Value());
        q.ParamByName(QStringLiteral("DATOPE")).SetValue(d->FieldByName(QStringLiteral("DATOPE")).Value());
        q.ParamByName(QStringLiteral("CNT_RO")).SetValue(d->FieldByName(QStringLiteral("CNT_RO")).Value());
        q.Open();
        if (q.IsEmpty() || q.Fields(0).IsNull())
            return QVariant();
        return q.Fields(0).AsString();
    } catch (const Exception&) {
        return QVariant();
    }
}

QString TdmFechaCaixa::MudaSituacao(const QString& novo)
{
    TZQuery* d = QryDias;
    // A shift-only row has no TR_ECF record that could take a status, so the request is ignored
    // and the empty text returned.
    if (!d->Active() || d->IsEmpty() || d->FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("C"))
        return QString();
    const QVariant antigo = SituacaoGravada();
    const QString recusa = RecusaMudancaFechamento(antigo, novo);
    // On a refusal the stored status is written back to both fields, so VIRTUAL does not keep
    // showing the choice that was turned down.
    const QString valor = recusa.isEmpty() ? novo : antigo.toString();
    // When called from the VIRTUAL handler the row is already being edited; a direct call finds it
    // in browse and must start the edit.
    if (d->State() == TZDataSetState::dsBrowse)
        d->Edit();
    m_mudando = true;
    TZField& diafec = d->FieldByName(QStringLiteral("DIAFEC"));
    d->FieldByName(QStringLiteral("VIRTUAL")).SetAsString(valor);
    diafec.ReadOnly = false;
    diafec.SetAsString(valor);
    diafec.ReadOnly = true;
    // The change is posted into the cache at once. A refused change on a row with nothing else
    // changed is dropped instead, so that it does not count as a pending change.
    bool outrosAlterados = false;
    for (int i = 0; i < d->FieldCount(); ++i) {
        const QString nome = d->Fields(i).FieldName().toUpper();
        if (nome != QLatin1String("VIRTUAL") && nome != QLatin1String("DIAFEC") && d->CampoModificado(i))
            outrosAlterados = true;
    }
    // Cancel is allowed only if the row has no change posted earlier and no other field touched in
    // this edit. With a stored "F", choosing "S" on a clean row is cancelled; if OBSERV was typed
    // in the same edit, the row is posted with "F" and the note is kept.
    if (!recusa.isEmpty() && d->UpdateStatus() == TZUpdateStatus::usUnmodified && !outrosAlterados)
        d->Cancel();
    else
        d->Post();
    m_mudando = false;
    return recusa;
}

bool TdmFechaCaixa::GravaFechamento(QString& erro)
{
    TZQuery* d = QryDias;
    erro.clear();
    if (!d->Active())
        return true;
    // Ends an edit still open on the current row, so that its values take part in the check and in
    // the write below.
    d->CheckBrowseMode();
    const TZBookmark marca = d->GetBookmark();
    d->DisableControls();
    d->First();
    // Goes through every row of the result, changed or not, before anything is written. On the
    // first refusal it returns without going back to the bookmark, which leaves the cursor on the
    // row to correct.
    while (!d->Eof()) {
        const QString observacao = d->FieldByName(QStringLiteral("OBSERV")).AsString();
        // The note is trimmed for the empty test but measured as typed for the length: spaces
        // alone do not justify an "F", yet they count towards the limit, so 254 characters pass
        // and 255 are refused.
        if (d->FieldByName(QStringLiteral("DIAFEC")).AsString() == QLatin1String("F") && observacao.trimmed().isEmpty())
            erro = QStringLiteral("Existem dias fechados sem observação preenchida");
        else if (observacao.size() > 254)
            erro = QStringLiteral("A observação não pode exceder 254 caracteres");
        if (!erro.isEmpty()) {
            d->EnableControls();
            return false;
        }
        d->Next();
    }
    d->GotoBookmark(marca);
    d->EnableControls();
    try {
        TTransacaoEscopo transacao(d->Connection());
        d->ApplyUpdates();
        transacao.Commit();
    } catch (const Exception& e) {
        erro = QStringLiteral("Erro na gravação dos dados. Erro: ") + e.Message();
        return false;
    }
    // Marks the cached changes as saved, so it must come after the database commit. A failed write
    // returns before this point and the changes stay pending for another try.
    d->CommitUpdates();
    d->GotoBookmark(marca);
    return true;
}

// A row still in edit counts as pending even though its values have not yet reached the cache.
bool TdmFechaCaixa::AlteracoesPendentes() const
{
    return QryDias->Active() && (QryDias->UpdatesPending() || QryDias->State() != TZDataSetState::dsBrowse);
}

void TdmFechaCaixa::FechaTudo()
{
    // Runs from the deepest level up to the days. An open edit is cancelled before the cached
    // updates are dropped, and only QryDias has such a cache. The two report queries are not in
    // the list and stay as they are.
    for (TZQuery* q : {QryItensOperacao, QryOperacoes, QryLancamentos, QryTurnos, QryTotais, QryDias}) {
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q == QryDias && q->Active())
            q->CancelUpdates();
        q->Close();
        q->SetFiltered(false);
    }
}

// Closes each query before opening it, so a second report reads the tables again instead of
// reusing the rows of the first.
void TdmFechaCaixa::AbreRelatorio()
{
    QryRelTurnos->Close();
    QryRelTurnos->Open();
    Formata(QryRelTurnos, {"VLRFEC", "VLRDIF"});
    QryRelLancamentos->Close();
    QryRelLancamentos->Open();
    Formata(QryRelLancamentos, {"VLRLAN"});
}

// Each pair holds the text to show and then the value to store. A code other than the two handled
// returns an empty list without running any query.
QVector<QPair<QString, QString>> TdmFechaCaixa::ItensComboLocal(int codigo)
{
    QVector<QPair<QString, QString>> itens;
    TZQuery q(m_conexao);
    if (codigo == 39)
        q.SQL().SetText(QStringLiteral("SELECT APEUSU, FILUSU, CODUSU  FROM ZV_USU ORDER BY APEUSU"));
    else if (codigo == 45)
        q.SQL().SetText(QStringLiteral("SELECT MODULO, CODTAB   FROM TD_MOD ORDER BY MODULO"));
    else
        return itens;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // A user's value joins two columns, "001" and "023" giving "001023", which is the form
        // TFiltroFechamento.usuario carries and MontaPesquisa cuts apart again.
        const QString valor = codigo == 39 ? q.Fields(1).AsString() + q.Fields(2).AsString() : q.Fields(1).AsString();
        itens.append({q.Fields(0).AsString(), valor});
    }
    return itens;
}
