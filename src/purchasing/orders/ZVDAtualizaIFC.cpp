#include "ZVDAtualizaIFC.h"

#include "ZVUAtualizaIFC.h"
#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

namespace {
// The working selection: every ZV_IFC row with all its partners (a row missing one is
// never selected), and the simulated purchase data of its grade item and supplier.
const char* const SelecaoIFC =
    "SELECT IFC.FILMAT, IFC.CODMAT, IFC.CODCOR, IFC.CODTAM, IFC.FILFOR, IFC.CODFOR, IFC.UF_ORI, IFC.FILCMP,"
    "       IFO.FLGSUB, IFO.ICMTIP, IFO.PERIPI, IFO.PERICM_INT_ORIG, IFO.PERICM_INT_DEST, IFO.PERICM_FOR_DEST,"
    "       IFO.REDICM, IFO.FLGRED_ICM_P_ST, IFO.PERMVA, IFO.ORIPRO,"
    "       FIL.REGTRI, FIL.IE_FIL, FIL.UFLOJA, FIL.DESIPI,"
    "       CASE WHEN FIL.REGTRI = 'S' THEN 'S' WHEN FIL.TIPLUC = 'R' THEN 'R' ELSE 'P' END AS DFIL_REGTRILUC,"
    "       FIL.CODFIL || '0' AS CHAVE_FIL, PRO.DESMAT, PRO.SIGNAT AS PRO_SIGNAT, CLI.NOMCLI, CLI.ULTNOM,"
    "       PXF.PRESIM, PXF.DACSIM, PXF.FRESIM, CASE WHEN PXF.FILMAT IS NULL THEN 'F' ELSE 'T' END AS TEM_PXF"
    "  FROM ZV_IFC IFC"
    " INNER JOIN ZV_IFO IFO ON IFO.FILMAT = IFC.FILMAT AND IFO.CODMAT = IFC.CODMAT AND IFO.FILFOR = IFC.FILFOR"
    "                      AND IFO.CODFOR = IFC.CODFOR AND IFO.UF_ORI = IFC.UF_ORI"
    " INNER JOIN ZV_CLI CLI ON CLI.FILCLI = IFC.FILFOR AND CLI.CODCLI = IFC.CODFOR"
    " INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IFC.FILMAT AND GRA.CODMAT = IFC.CODMAT AND GRA.CODCOR = IFC.CODCOR"
    "                      AND GRA.CODTAM = IFC.CODTAM"
    " INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IFC.FILMAT AND PRO.CODMAT = IFC.CODMAT"
    " INNER JOIN TD_RGC RGC ON RGC.CODTAB = PRO.CODRGC"
    " INNER JOIN TD_FIL FIL ON FIL.CODFIL = IFC.FILCMP"
    "  LEFT JOIN ZV_PXF PXF ON PXF.FILMAT = IFC.FILMAT AND PXF.CODMAT = IFC.CODMAT AND PXF.CODCOR = IFC.CODCOR"
    "                      AND PXF.CODTAM = IFC.CODTAM AND PXF.FILFOR = IFC.FILFOR AND PXF.CODFOR = IFC.CODFOR"
    "                      AND PXF.TIPFOR = 'F'";

QString Txt(TZQuery& q, const char* nome) { return q.FieldByName(QString::fromLatin1(nome)).AsString(); }
double Dbl(TZQuery& q, const char* nome) { return q.FieldByName(QString::fromLatin1(nome)).AsFloat(); }

template <typename F> void Envolve(const QString& prefixo, F&& passo)
{
    try {
        passo();
    } catch (const Exception& e) {
        throw Exception(prefixo + e.Message());
    }
}
} // namespace

TdmAtualizaIFC::TdmAtualizaIFC(TZConnection* conexao, QObject* owner)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmAtualizaIFC"));
}

TdmAtualizaIFC::~TdmAtualizaIFC() = default;

int TdmAtualizaIFC::ContaPendencias()
{
    int n = 0;
    Envolve(QStringLiteral("Erro verificando número de atualizações. Erro: "), [&] {
        TZQuery q(m_conexao);
        q.SQL().Add(QStringLiteral("SELECT CASE WHEN (SELECT MAX(FPV_PRECO_SIMULADO) FROM ZV_CFG) = 'T'"));
        q.SQL().Add(QStringLiteral("            THEN (SELECT COUNT(*) FROM (SELECT ORIGEM, REGIST FROM TM_IFC WHERE FLGEST = 'N'"));
        q.SQL().Add(QStringLiteral("                                         GROUP BY ORIGEM, REGIST) PEN)"));
        q.SQL().Add(QStringLiteral("            ELSE 0 END AS N FROM DUAL"));
        q.Open();
        n = int(q.FieldByName(QStringLiteral("N")).AsInteger());
    });
    return n;
}

void TdmAtualizaIFC::Executa(const std::function<void()>& avanca, const std::function<void()>& efetivando)
{
    Exclusoes.clear();
    Insercoes.clear();
    Atualizacoes.clear();
    m_excluiTudo = false;
    TTransacaoEscopo transacao(*m_conexao);
    QList<QPair<QString, QString>> pares;
    Envolve(QStringLiteral("Erro verificando número de atualizações. Erro: "), [&] {
        m_conexao->ExecSQL(QStringLiteral("UPDATE TM_IFC SET FLGEST = 'P', USERID = USERENV('SESSIONID') WHERE FLGEST = 'N'"));
        TZQuery q(m_conexao);
        q.SQL().Add(QStringLiteral("SELECT DISTINCT ORIGEM, REGIST FROM TM_IFC WHERE FLGEST = 'P' AND USERID = USERENV('SESSIONID')"));
        q.SQL().Add(QStringLiteral(" ORDER BY ORIGEM, REGIST"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            pares << qMakePair(Txt(q, "ORIGEM"), Txt(q, "REGIST"));
    });
    for (const auto& [origem, registro] : pares) {
        Envolve(QStringLiteral("Erro ao processar registro. Erro: "), [&] { ProcessaPar(origem.trimmed(), registro); });
        if (avanca)
            avanca();
    }
    if (efetivando)
        efetivando();
    Envolve(QStringLiteral("ProcessaListas: Erro ao processar registros de Impostos de Fornecedores Calculados.\r\n"),
            [&] { ProcessaListas(); });
    m_conexao->ExecSQL(QStringLiteral("DELETE FROM TM_IFC WHERE FLGEST = 'P' AND USERID = USERENV('SESSIONID')"));
    transacao.Commit();
}

void TdmAtualizaIFC::Insere(const QString& filmat, const QString& codmat, qint64 codcor, qint64 codtam, const QString& filfor,
                            const QString& codfor, const QString& ufori, const QString& filcmp)
{
    const QString valores = QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8")
                                .arg(QuotedStr(filmat), QuotedStr(codmat), QString::number(codcor), QString::number(codtam),
                                     QuotedStr(filfor), QuotedStr(codfor), QuotedStr(ufori), QuotedStr(filcmp));
    const QString sql =
        QStringLiteral("INSERT INTO ZV_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP)"
                       " SELECT %1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM ZV_IFC"
                       " WHERE FILMAT = %2 AND CODMAT = %3 AND CODCOR = %4 AND CODTAM = %5 AND FILFOR = %6 AND CODFOR = %7"
                       " AND UF_ORI = %8 AND FILCMP = %9)")
            .arg(valores, QuotedStr(filmat), QuotedStr(codmat), QString::number(codcor), QString::number(codtam), QuotedStr(filfor),
                 QuotedStr(codfor), QuotedStr(ufori), QuotedStr(filcmp));
    Insercoes << TInsercao{sql, ChaveIFC(filmat, codmat, codcor, codtam, filfor, codfor, ufori, filcmp),
                           SelecaoLinhaIFC(filmat, codmat, codcor, codtam, filfor, codfor, ufori, filcmp)};
}

void TdmAtualizaIFC::ProcessaPar(const QString& origem, const QString& registro, const TSelecaoIFC* linha)
{
    const QString regist = registro.trimmed();
    TSelecaoIFC s = linha ? *linha : SelecaoOrigemIFC(origem, regist);
    if (!s.Valido)
        return;
    // The changed supplier-tax row is read first: its product, supplier and state.
    QString filmat, codmat, filfor, codfor, ufori, filialCompra;
    if (origem == QLatin1String("IFO")) {
        TZQuery ifo(m_conexao);
        ifo.SQL().Add(QStringLiteral("SELECT IFO.FILMAT, IFO.CODMAT, IFO.FILFOR, IFO.CODFOR, IFO.UF_ORI,"));
        ifo.SQL().Add(QStringLiteral("       COALESCE((SELECT MAX(CFG.FILCMP) FROM ZV_CFG CFG), (SELECT MIN(IDF.CODLOJ) FROM ZV_IDF IDF)) AS FILCMP"));
        ifo.SQL().Add(QStringLiteral("  FROM ZV_IFO IFO WHERE IFO.CODFIL = :CODFIL AND IFO.SEQUEN = :SEQUEN"));
        for (const auto& [nome, valor] : s.Parametros)
            ifo.ParamByName(nome).SetValue(valor);
        ifo.Open();
        if (ifo.IsEmpty())
            return;
        filmat = Txt(ifo, "FILMAT");
        codmat = Txt(ifo, "CODMAT");
        filfor = Txt(ifo, "FILFOR");
        codfor = Txt(ifo, "CODFOR");
        ufori = Txt(ifo, "UF_ORI");
        filialCompra = Txt(ifo, "FILCMP");
        s.Condicao = QStringLiteral("IFC.FILMAT = :FILMAT AND IFC.CODMAT = :CODMAT AND IFC.FILFOR = :FILFOR AND IFC.CODFOR = :CODFOR"
                                    " AND IFC.UF_ORI = :UF_ORI");
        s.Parametros = {{QStringLiteral("FILMAT"), filmat}, {QStringLiteral("CODMAT"), codmat}, {QStringLiteral("FILFOR"), filfor},
                        {QStringLiteral("CODFOR"), codfor}, {QStringLiteral("UF_ORI"), ufori}};
    } else if (origem == QLatin1String("CFG")) {
        filialCompra = m_conexao->ExecSQLScalar(QStringLiteral("SELECT MAX(FILCMP) FROM ZV_CFG")).toString();
    }
    TZQuery sel(m_conexao);
    sel.SQL().Add(QString::fromLatin1(SelecaoIFC));
    sel.SQL().Add(QStringLiteral(" WHERE ") + s.Condicao);
    for (const auto& [nome, valor] : s.Parametros)
        sel.ParamByName(nome).SetValue(valor);
    sel.Open();

    if (!sel.IsEmpty() && origem != QLatin1String("CFG")) {
        for (sel.First(); !sel.Eof(); sel.Next())
            RecalculaLinha(sel);
    } else if (!sel.IsEmpty() && !filialCompra.trimmed().isEmpty()) {
        // The purchase branch changed: every row again under the new branch, for the grade
        // items that still exist.
        Envolve(QStringLiteral("Erro ao inserir Impostos de Fornecedor Calculado. Erro: "), [&] {
            if (!m_excluiTudo) {
                Exclusoes << QStringLiteral("DELETE FROM ZV_IFC");
                m_excluiTudo = true;
            }
            for (sel.First(); !sel.Eof(); sel.Next()) {
                const qint64 cor = sel.FieldByName(QStringLiteral("CODCOR")).AsInteger();
                const qint64 tam = sel.FieldByName(QStringLiteral("CODTAM")).AsInteger();
                Insere(Txt(sel, "FILMAT"), Txt(sel, "CODMAT"), cor, tam, Txt(sel, "FILFOR"), Txt(sel, "CODFOR"), Txt(sel, "UF_ORI"),
                       filialCompra);
            }
        });
    } else if (sel.IsEmpty() && origem == QLatin1String("IFO") && !filialCompra.trimmed().isEmpty()) {
        // No simulation row yet: one per grade item of the product.
        Envolve(QStringLiteral("Erro ao inserir Impostos de Fornecedor Calculado. Erro: "), [&] {
            TZQuery gra(m_conexao);
            gra.SQL().Add(QStringLiteral("SELECT CODCOR, CODTAM FROM ZV_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
            gra.SQL().Add(QStringLiteral(" ORDER BY CODCOR, CODTAM"));
            gra.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
            gra.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
            gra.Open();
            for (gra.First(); !gra.Eof(); gra.Next()) {
                const qint64 cor = gra.FieldByName(QStringLiteral("CODCOR")).AsInteger();
                const qint64 tam = gra.FieldByName(QStringLiteral("CODTAM")).AsInteger();
                Insere(filmat, codmat, cor, tam, filfor, codfor, ufori, filialCompra);
            }
        });
    }
}

void TdmAtualizaIFC::RecalculaLinha(TZQuery& s)
{
    // 1. and 2. No simulated price, or an inactive product: the row stays as it is.
    if (Txt(s, "TEM_PXF") != QLatin1String("T") || !(Dbl(s, "PRESIM") > 0))
        return;
    if (s.FieldByName(QStringLiteral("PRO_SIGNAT")).AsInteger() < 0)
        return;
    TLinhaSimulacao l;
    l.FILMAT = Txt(s, "FILMAT");
    l.CODMAT = Txt(s, "CODMAT");
    l.CODCOR = s.FieldByName(QStringLiteral("CODCOR")).AsInteger();
    l.CODTAM = s.FieldByName(QStringLiteral("CODTAM")).AsInteger();
    l.FILFOR = Txt(s, "FILFOR");
    l.CODFOR = Txt(s, "CODFOR");
    l.UF_ORI = Txt(s, "UF_ORI");
    l.FILCMP = Txt(s, "FILCMP");
    l.FLGSUB = Txt(s, "FLGSUB").trimmed();
    l.ICMTIP = Txt(s, "ICMTIP").trimmed();
    l.ORIPRO = Txt(s, "ORIPRO").trimmed();
    l.FLGRED_ICM_P_ST = Txt(s, "FLGRED_ICM_P_ST").trimmed();
    l.PERIPI = Dbl(s, "PERIPI");
    l.PERICM_INT_ORIG = Dbl(s, "PERICM_INT_ORIG");
    l.PERICM_INT_DEST = Dbl(s, "PERICM_INT_DEST");
    l.PERICM_FOR_DEST = Dbl(s, "PERICM_FOR_DEST");
    l.REDICM = Dbl(s, "REDICM");
    l.PERMVA = Dbl(s, "PERMVA");
    l.REGTRI = Txt(s, "REGTRI").trimmed();
    l.IE_FIL = Txt(s, "IE_FIL");
    l.UFLOJA = Txt(s, "UFLOJA").trimmed();
    l.DESIPI = Txt(s, "DESIPI").trimmed();
    l.REGTRILUC = Txt(s, "DFIL_REGTRILUC");
    l.CHAVE_FIL = Txt(s, "CHAVE_FIL");
    l.DESMAT = Txt(s, "DESMAT");
    l.NOMCLI = Txt(s, "NOMCLI");
    l.ULTNOM = Txt(s, "ULTNOM");
    l.PRESIM = Dbl(s, "PRESIM");
    l.DACSIM = Dbl(s, "DACSIM");
    l.FRESIM = Dbl(s, "FRESIM");
    // 3.
    const QString falta = VerificaAliquotasIFC(l);
    if (!falta.isEmpty())
        throw Exception(falta);
    // 4. to 6.
    TResultadoIFC r;
    switch (CalculaSimulacaoIFC(l, r)) {
    case TCalculoIFC::DocumentoInvalido:
        if (AoAvisar)
            AoAvisar(QStringLiteral("Houve inconsistência no cálculo de impostos |FImpostos.Documento.Valida|."));
        return;
    case TCalculoIFC::ItemAusente:
        return;
    case TCalculoIFC::Calculado:
        Atualizacoes << AtualizacaoIFC(l, r);
        return;
    }
}

void TdmAtualizaIFC::ProcessaListas()
{
    for (const QString& sql : std::as_const(Exclusoes))
        m_conexao->ExecSQL(sql);
    // Each inserted row is worked as the pair ("IFC", its key), but selected by its eight key
    // values: the key's fixed positions hold only five characters of the product code.
    for (int i = 0; i < Insercoes.size(); ++i) {
        m_conexao->ExecSQL(Insercoes[i].Sql);
        Envolve(QStringLiteral("Erro ao processar registro. Erro: "),
                [&] { ProcessaPar(QStringLiteral("IFC"), Insercoes[i].Chave, &Insercoes[i].Selecao); });
    }
    for (const QString& sql : std::as_const(Atualizacoes))
        m_conexao->ExecSQL(sql);
}
