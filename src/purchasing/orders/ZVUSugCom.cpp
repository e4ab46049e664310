#include "ZVUSugCom.h"

#include "ZVUDataSet.h"
#include "ZVUSQLAD.h"

#include <QLocale>
#include <QTime>
#include <tuple>

namespace {

const char* const kNomesComparacao[] = {"Estoque Mínimo",
                                        "Ponto de Pedido",
                                        "Média do Período Anterior",
                                        "Mesmo Período do Ano Anterior",
                                        "Sazonalidade",
                                        "Estoque Gôndola",
                                        "Estoque Máximo"};

QString Data(const QDate& d)
{
    return d.isValid() ? QStringLiteral("TO_DATE('%1','DD/MM/YYYY')").arg(d.toString(QStringLiteral("dd/MM/yyyy")))
                       : QStringLiteral("NULL");
}

QString DataHora(const QString& texto)
{
    return QStringLiteral("TO_DATE(%1,'DD/MM/YYYY HH24:MI:SS')").arg(QuotedStr(texto));
}

QString Item(const QString& alias)
{
    return QStringLiteral("%1.FILMAT, %1.CODMAT, %1.CODCOR, %1.CODTAM").arg(alias);
}

// The grade item of `a` equal to the one of `b`.
QString MesmoItem(const QString& a, const QString& b)
{
    return QStringLiteral("%1.FILMAT = %2.FILMAT AND %1.CODMAT = %2.CODMAT AND %1.CODCOR = %2.CODCOR AND %1.CODTAM = %2.CODTAM")
        .arg(a, b);
}

QString Dois(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

// Columns of level 4 in their order (the grade item and the branch columns included).
const QStringList& ColunasNivel4()
{
    static const QStringList c = [] {
        QStringList l{"CODFIL", "CODDEP", "FILIAL", "FILMAT", "CODMAT", "CODCOR", "CODTAM"};
        l << QStringList{"QTDEST", "PTOPEDCAD", "QTDMIN", "QTDMAX", "QTDREP", "RESERV", "MINQTD", "PTOQTD"};
        l << QStringList{"PRECOV1", "PRECOV2", "QTDMINDEP", "QTDESTDEP", "VALCON", "PRECOM", "RESICM", "RESIPI",
                         "UNIDAD", "UNIFOR", "UNIVEN", "UNICOM", "CODSAZ", "REFPRO", "REFBAS", "DESMAT", "ESPMAT",
                         "ITEDIV", "ITESUB", "NOMDIV", "NOMSUB", "DATCOM", "ICMCOM", "IPICOM", "QTDCOM", "DESMAR",
                         "ENTREG", "QTDEMB", "RESERVDEP", "SIGNAT"};
        l << QStringList{"DATAVAINI", "DATAVAFIM", "DATEST", "MEDENT", "DP_ENT", "ESTSEG", "GRAABC", "GRAXYZ",
                         "FATNIV", "DATINI", "PRAZO_COMPRA_ABCXYZ", "CLASS1", "CLASS2", "CLASS3", "CLASS4",
                         "DEPART", "DECIMA"};
        l << QStringList{"IDF_CODDEP", "IDF_CODLOJ", "QTDENC", "QTDVEN", "DATPERVEN"};
        return l;
    }();
    return c;
}

const QStringList& NumerosPontoPedido()
{
    static const QStringList c{"QTDMINVEN", "QTDMAXVEN", "QTDTOTVEN", "MEDVENDIA", "DESVEN",
                               "PTOPED",    "LOTCOM",    "PTOPEDMAX", "QTDDIA"};
    return c;
}

// Lines of `colunas` as "alias.COL," (the last one without the comma when `ultima`).
void AdicionaColunas(TSqlAdd& s, const QString& alias, const QStringList& colunas, bool ultima)
{
    for (int i = 0; i < colunas.size(); ++i)
        s.AdicionaLinha(QStringLiteral("       %1.%2%3").arg(alias, colunas[i],
                                                            ultima && i == colunas.size() - 1 ? QString() : QStringLiteral(",")));
}

} // namespace

QString LetraTipoSugestao(int tipo)
{
    switch (tipo) {
    case skReposicao:
        return QStringLiteral("R");
    case skDistribuicao:
        return QStringLiteral("D");
    default:
        return QStringLiteral("C");
    }
}

QString NomeComparacao(int tipo)
{
    return tipo >= 0 && tipo <= 6 ? QString::fromUtf8(kNomesComparacao[tipo]) : QString();
}

QString MontaExpressaoMedia(double meses)
{
    if (meses <= 0)
        return QStringLiteral("0.00 AS MEDVEN, ");
    if (meses == 1)
        return QStringLiteral("REF.VENDA01 AS MEDVEN,  ");
    const int n = int(meses);
    QStringList soma;
    for (int i = 1; i <= n; ++i)
        soma << QStringLiteral("REF.VENDA") + Dois(i);
    return QStringLiteral("((%1)) / %2 AS MEDVEN, ").arg(soma.join(QLatin1Char('+'))).arg(n);
}

QString FatorCrescimento(double crescimento)
{
    // The standard float-to-text conversion writes ',' as the decimal mark; the statement
    // takes '.'.
    QString t = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(crescimento / 100.0 + 1.0, 'g', 15);
    t.remove(QLatin1Char('.'));
    const int virgula = t.indexOf(QLatin1Char(','));
    if (virgula >= 0)
        t[virgula] = QLatin1Char('.');
    return t;
}

namespace {

// What the levels of the suggestion's statement share: the search's parameters and the texts
// taken from them once.
struct TMontagemSugestao {
    const TParametrosSugestao& p;
    bool comecarMesAtual;
    bool D, agregado;
    QString tipoTexto, fator, minimo, transf, letra, promocao, escopo;
    QStringList pontoPedido;
    double meses;

    QString sugestao(const QString& a, const QString& filial, const QString& maximo) const
    {
        return QStringLiteral("SUGESTAOCOMPRA(%1, %2.DATAVAINI, %2.DATAVAFIM, %2.DATEST, %3, %4, '', %5, %6, %7, %8%9)")
            .arg(QString::number(p.TipoComparacao), a, Item(a), filial, fator, maximo, transf, minimo, letra);
    }
};

// The outer level and level 9 (REF).
void MontaNivelExterno(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    const double meses = m.meses;
    s.AdicionaLinha(QStringLiteral("SELECT REF.*,"));
    s.AdicionaLinha(QStringLiteral("       REF.SUGCOM AS AUX_SUGCOM,"));
    QStringList vendas;
    for (int i = 1; i <= 13; ++i)
        vendas << QStringLiteral("REF.VENDA") + Dois(i);
    s.AdicionaLinha(QStringLiteral("       CAST(%1 AS NUMERIC(9,0)) AS TOTVEN,").arg(vendas.join(QLatin1Char('+'))));
    s.AdicionaLinha(QStringLiteral("       ") + MontaExpressaoMedia(meses));
    s.AdicionaLinha(QStringLiteral("       REF.VENPER / NVLZ(REF.DIASAV,1) AS MEDPERAVA,"));
    s.AdicionaLinha(QStringLiteral("       REF.SALREA / NVLZ(REF.VENPER / NVLZ(REF.DIASAV,1),1) AS TMPEST,"));
    s.AdicionaLinha(QStringLiteral("       REF.DATAVAFIM AS DATFIM,"));
    s.AdicionaLinha(QStringLiteral("       (REF.SALREA + REF.QTDPEN) / NVLZ(REF.VENPER / NVLZ(REF.DIASAV,1),1) AS TMPEST2,"));
    s.AdicionaFormatoSql(QStringLiteral("       CAST('%s' AS VARCHAR(10)) AS NOMEUSU"), true, {p.Apelido});
    s.AdicionaLinha(QStringLiteral("  FROM ("));

    // Level 9 (REF).
    s.AdicionaLinha(QStringLiteral("SELECT T_8.*,"));
    s.AdicionaLinha(QStringLiteral("       CAST(CASE WHEN T_8.NECESS > T_8.SALREADEP THEN T_8.SALREADEP ELSE T_8.NECESS END AS NUMERIC(12,4)) AS NECESS_DISP"));
    s.AdicionaLinha(QStringLiteral("  FROM ("));
}

// Level 8 (T_8): the figures shown.
void MontaNivel8(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    const bool agregado = m.agregado;
    const QString& promocao = m.promocao;
    const double meses = m.meses;
    s.AdicionaLinha(QStringLiteral("SELECT T_7.QTDEST - T_7.RESERV AS SALREA,"));
    s.AdicionaLinha(QStringLiteral("       T_7.QTDEST + T_7.QTDPEN - T_7.RESERV AS SALPED,"));
    s.AdicionaLinha(QStringLiteral("       T_7.QTDESTDEP - T_7.RESERVDEP AS SALREADEP,"));
    s.AdicionaLinha(QStringLiteral("       CAST(T_7.QTDPEN AS NUMERIC(20,4)) AS QTDPEN,"));
    s.AdicionaLinha(QStringLiteral("       T_7.NECESS + T_7.QTDENC AS NECESS,"));
    s.AdicionaLinha(QStringLiteral("       T_7.NECESS AS CRESCI,"));
    s.AdicionaLinha(QStringLiteral("       T_7.NECESS AS SUGVEN,"));
    s.AdicionaLinha(QStringLiteral("       ROUND((T_7.NECESS) / NVLZ(T_7.VALCON,1) + T_7.QTDENC, 4) AS SUGCOM,"));
    const QString filialVendas = agregado ? QStringLiteral("NULL") : QStringLiteral("T_7.CODFIL");
    for (int i = 1; i <= 13; ++i) {
        const QString inicio = QStringLiteral("ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,-%1)),1)").arg(i);
        const QString fim = QStringLiteral("LAST_DAY(%1)").arg(inicio);
        if (meses > 0 && i <= meses) {
            QString expr = QStringLiteral("TOTALVENDA(%1, %2, %3, %4)").arg(inicio, fim, Item(QStringLiteral("T_7")), filialVendas);
            if (p.TransferenciasComoVendas)
                expr += QStringLiteral(" + TOTALTRANSFERENCIA(%1, %2, %3, %4)").arg(inicio, fim, Item(QStringLiteral("T_7")), filialVendas);
            s.AdicionaLinha(QStringLiteral("       CAST(%1 AS NUMERIC(9,0)) AS VENDA%2,").arg(expr, Dois(i)));
        } else if (meses > 0) {
            s.AdicionaLinha(QStringLiteral("       0 AS VENDA%1,").arg(Dois(i)));
        } else {
            s.AdicionaLinha(QStringLiteral("       0.00 AS VENDA%1,").arg(Dois(i)));
        }
    }
    for (int i = 1; i <= 13; ++i) {
        const QString inicio = QStringLiteral("ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,-%1)),1)").arg(i);
        s.AdicionaLinha(QStringLiteral("       CAST(NOMEMES(TO_NUMBER(TO_CHAR(%1,'MM')),3) || '/' || TO_CHAR(%1,'YYYY') AS VARCHAR(10)) AS PERI%2,")
                            .arg(inicio, Dois(i)));
    }
    {
        QString venper = QStringLiteral("TOTALVENDA(T_7.DATINI, T_7.DATAVAFIM, %1, T_7.CODFIL)").arg(Item(QStringLiteral("T_7")));
        if (p.TransferenciasComoVendas)
            venper += QStringLiteral(" + TOTALTRANSFERENCIA(T_7.DATINI, T_7.DATAVAFIM, %1, T_7.CODFIL)").arg(Item(QStringLiteral("T_7")));
        s.AdicionaLinha(QStringLiteral("       CAST(%1 AS NUMERIC(9,0)) AS VENPER,").arg(venper));
    }
    s.AdicionaLinha(QStringLiteral("       T_7.QTDDIA AS DIASAV,"));
    if (p.ExibeGiro)
        s.AdicionaLinha(
            QStringLiteral("       CAST(GIROESTOQUE(TRUNC(ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,-1)),1)), TRUNC(LAST_DAY(T_7.DATPERVEN)), %1, T_7.CODFIL, %2, %3) AS NUMERIC(6,4)) AS GIREST,")
                .arg(Item(QStringLiteral("T_7")), QuotedStr(p.GiroEstoque), promocao));
    else
        s.AdicionaLinha(QStringLiteral("       0.0 AS GIREST,"));
    s.AdicionaLinha(QStringLiteral("       CAST(CASE WHEN COALESCE(T_7.PRECOM,0) > 0 AND COALESCE(T_7.QTDCOM,0) > 0 THEN ((T_7.ICMCOM / T_7.QTDCOM) * 100) / T_7.PRECOM ELSE 0 END AS NUMERIC(9,2)) AS ICMCOM,"));
    s.AdicionaLinha(QStringLiteral("       CAST(CASE WHEN COALESCE(T_7.PRECOM,0) > 0 AND COALESCE(T_7.QTDCOM,0) > 0 THEN ((T_7.IPICOM / T_7.QTDCOM) * 100) / T_7.PRECOM ELSE 0 END AS NUMERIC(9,2)) AS IPICOM,"));
    s.AdicionaLinha(QStringLiteral("       T_7.PRECOM AS OLD_PRECOM,"));
    s.AdicionaLinha(QStringLiteral("       CAST(COALESCE(NumeroVendas(T_7.DATINI, T_7.DATAVAFIM, %1, T_7.CODFIL, 0),0) AS NUMERIC(9,0)) AS NUMVEN,")
                        .arg(Item(QStringLiteral("T_7"))));
    s.AdicionaLinha(QStringLiteral("       CAST(COALESCE((SELECT MAX(SUG.TRASIG) FROM TR_SUG SUG WHERE SUG.CODLOJ = T_7.IDF_CODLOJ AND %1 AND SUG.ANO_MES = T_7.ANO_MES),0) AS NUMERIC(12,2)) AS TRASIG,")
                        .arg(MesmoItem(QStringLiteral("SUG"), QStringLiteral("T_7"))));
    AdicionaColunas(s, QStringLiteral("T_7"),
                    {"PRECOV1", "PRECOV2", "QTDEST", "QTDESTDEP", "PTOPED", "QTDMIN", "QTDMAX", "RESERV", "RESERVDEP",
                     "QTDMINDEP", "CODFIL", "CODDEP", "FILIAL", "UNICOM", "UNIVEN", "UNIDAD", "UNIFOR", "QTDREP",
                     "VALCON", "REFPRO", "REFBAS", "DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "FILMAT", "CODMAT", "CODCOR",
                     "CODTAM", "NOMDIV", "NOMSUB", "PRECOM", "DATCOM", "RESICM", "RESIPI", "QTDCOM", "QTDVEN", "DESMAR",
                     "QTDEMB", "ENTREG", "QTDENC", "DATINI", "NECEMP", "DATAVAINI", "DATAVAFIM", "DATEST", "MEDENT",
                     "DP_ENT", "DATPERVEN", "ESTSEG", "FATNIV", "PRAZO_COMPRA_ABCXYZ", "QTDMINVEN", "QTDMAXVEN",
                     "QTDTOTVEN", "MEDVENDIA", "DESVEN", "LOTCOM", "PTOPEDMAX", "QTDDIA", "GRAABC", "GRAXYZ", "CLASS1",
                     "CLASS2", "CLASS3", "CLASS4", "DEPART", "SIGNAT", "DECIMA"},
                    true);
    s.AdicionaLinha(QStringLiteral("  FROM ("));
}

// Level 7 (T_7): the need, the pending orders, the month of the tracking signal.
void MontaNivel7(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    const bool D = m.D;
    const bool agregado = m.agregado;
    const QString& escopo = m.escopo;
    const QStringList& pontoPedido = m.pontoPedido;
    QStringList colunas6 = ColunasNivel4();
    colunas6 << QStringLiteral("CALCULAPONTODEPEDIDO") << pontoPedido;
    colunas6.removeAll(QStringLiteral("NECESS"));
    colunas6.removeAll(QStringLiteral("QTDPEN"));
    s.AdicionaLinha(QStringLiteral("SELECT"));
    AdicionaColunas(s, QStringLiteral("T_6"), colunas6, false);
    if (D) {
        s.AdicionaLinha(QStringLiteral("       T_6.NECESS,"));
        s.AdicionaLinha(QStringLiteral("       T_6.QTDPEN,"));
    } else {
        s.AdicionaLinha(QStringLiteral("       CAST(%1 AS NUMERIC(12,4)) AS NECESS,")
                            .arg(m.sugestao(QStringLiteral("T_6"), QStringLiteral("T_6.CODFIL"), QStringLiteral("T_6.PTOPEDMAX"))));
        s.AdicionaLinha(QStringLiteral("       CAST(COALESCE(PedidoPendente(%1, %2, %3),0) AS NUMERIC(12,4)) AS QTDPEN,")
                            .arg(agregado ? QStringLiteral("T_6.IDF_CODDEP") : QStringLiteral("T_6.CODFIL"),
                                 Item(QStringLiteral("T_6")), agregado ? escopo : QStringLiteral("'C'")));
    }
    if (p.NecessidadeSemFilial)
        s.AdicionaLinha(QStringLiteral("       CAST(%1 AS NUMERIC(12,4)) AS NECEMP,")
                            .arg(m.sugestao(QStringLiteral("T_6"), QStringLiteral("NULL"), QStringLiteral("T_6.PTOPEDMAX"))));
    else
        s.AdicionaLinha(QStringLiteral("       0.00 AS NECEMP,"));
    s.AdicionaLinha(QStringLiteral("       CAST((SELECT MAX(SUG.ANO_MES) FROM TR_SUG SUG WHERE SUG.CODLOJ = T_6.IDF_CODLOJ AND %1 AND SUG.FLGEST = 'F') AS VARCHAR(7)) AS ANO_MES")
                        .arg(MesmoItem(QStringLiteral("SUG"), QStringLiteral("T_6"))));
    s.AdicionaLinha(QStringLiteral("  FROM ("));
}

// Level 6 (T_6): the nine numbers of the order point; then level 5 (T_5).
void MontaNiveis6e5(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    const QString& tipoTexto = m.tipoTexto;
    const QString& promocao = m.promocao;
    const QStringList& pontoPedido = m.pontoPedido;
    s.AdicionaLinha(QStringLiteral("SELECT T_5.*,"));
    for (int i = 0; i < pontoPedido.size(); ++i) {
        const QString& nome = pontoPedido[i];
        const bool ultima = i == pontoPedido.size() - 1;
        if (nome == QLatin1String("PTOPED") && p.TipoComparacao != tcEstoqueMaximo)
            s.AdicionaLinha(QStringLiteral("       T_5.PTOPEDCAD AS PTOPED,"));
        else
            s.AdicionaLinha(QStringLiteral("       Split_Part_Number(T_5.CALCULAPONTODEPEDIDO, ';', %1) AS %2%3")
                                .arg(i + 1)
                                .arg(nome, ultima ? QString() : QStringLiteral(",")));
    }
    s.AdicionaLinha(QStringLiteral("  FROM ("));

    // Level 5 (T_5).
    s.AdicionaLinha(QStringLiteral("SELECT T_4.*,"));
    s.AdicionaLinha(
        QStringLiteral("       CalculaPontodePedido(T_4.DATAVAINI, T_4.DATAVAFIM, %1, T_4.CODFIL, T_4.ESTSEG, T_4.MEDENT, T_4.PRAZO_COMPRA_ABCXYZ, %2, NULL, %3, %4) AS CALCULAPONTODEPEDIDO")
            .arg(Item(QStringLiteral("T_4")), tipoTexto, QuotedStr(p.TipoDiaPontoPedido), promocao));
    s.AdicionaLinha(QStringLiteral("  FROM ("));
}

// Level 4 (T_4): per branch, or all branches together.
void MontaNivel4(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    const bool D = m.D;
    const bool agregado = m.agregado;
    const bool comecarMesAtual = m.comecarMesAtual;
    s.AdicionaLinha(QStringLiteral("SELECT"));
    if (agregado) {
        s.AdicionaLinha(QStringLiteral("       CAST(NULL AS CHAR(3)) AS CODFIL,"));
        s.AdicionaLinha(QStringLiteral("       CAST(NULL AS CHAR(3)) AS CODDEP,"));
        s.AdicionaLinha(QStringLiteral("       CAST('TODAS' AS VARCHAR(21)) AS FILIAL,"));
    } else {
        AdicionaColunas(s, QStringLiteral("T_3"), {"CODFIL", "CODDEP", "FILIAL"}, false);
    }
    AdicionaColunas(s, QStringLiteral("T_3"), {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}, false);
    const auto agrega = [&s](const char* funcao, const QStringList& colunas) {
        for (const QString& c : colunas)
            s.AdicionaLinha(QStringLiteral("       %1(T_3.%2) AS %2,").arg(QLatin1String(funcao), c));
    };
    agrega("SUM", {"QTDEST", "PTOPEDCAD", "QTDMIN", "QTDMAX", "QTDREP", "RESERV", "MINQTD", "PTOQTD"});
    agrega("MAX", {"PRECOV1", "PRECOV2", "QTDMINDEP", "QTDESTDEP", "VALCON", "PRECOM", "RESICM", "RESIPI", "UNIDAD",
                   "UNIFOR", "UNIVEN", "UNICOM", "CODSAZ", "REFPRO", "REFBAS", "DESMAT", "ESPMAT", "ITEDIV", "ITESUB",
                   "NOMDIV", "NOMSUB", "DATCOM", "ICMCOM", "IPICOM", "QTDCOM", "DESMAR", "ENTREG", "QTDEMB",
                   "RESERVDEP", "SIGNAT"});
    agrega("MIN", {"DATAVAINI", "DATAVAFIM", "DATEST", "MEDENT", "DP_ENT", "ESTSEG", "GRAABC", "GRAXYZ", "FATNIV",
                   "DATINI", "PRAZO_COMPRA_ABCXYZ", "CLASS1", "CLASS2", "CLASS3", "CLASS4", "DEPART", "DECIMA"});
    AdicionaColunas(s, QStringLiteral("T_3"), {"IDF_CODDEP", "IDF_CODLOJ"}, false);
    if (D) {
        s.AdicionaLinha(QStringLiteral("       CAST(SUM(%1) AS NUMERIC(12,4)) AS NECESS,")
                            .arg(m.sugestao(QStringLiteral("T_3"), QStringLiteral("T_3.CODFIL"), QStringLiteral("0"))));
        // Each distribution row is one branch: its own open orders (scope "C"), not the
        // orders of every branch again on every row.
        s.AdicionaLinha(QStringLiteral("       CAST(SUM(COALESCE(PedidoPendente(T_3.CODFIL, %1, 'C'),0)) AS NUMERIC(12,4)) AS QTDPEN,")
                            .arg(Item(QStringLiteral("T_3"))));
    }
    s.AdicionaLinha(QStringLiteral("       CAST(SUM(T_3.QTDENC) AS NUMERIC(12,4)) AS QTDENC,"));
    s.AdicionaLinha(QStringLiteral("       CAST(SUM(T_3.QTDVEN) AS NUMERIC(12,4)) AS QTDVEN,"));
    if (p.TipoComparacao == tcEstoqueMaximo)
        s.AdicionaLinha(comecarMesAtual ? QStringLiteral("       TRUNC(Agora()) AS DATPERVEN")
                                        : QStringLiteral("       ADD_MONTHS(TRUNC(Agora()),-1) AS DATPERVEN"));
    else
        s.AdicionaLinha(comecarMesAtual ? QStringLiteral("       MIN(T_3.DATAVAFIM) AS DATPERVEN")
                                        : QStringLiteral("       ADD_MONTHS(MIN(T_3.DATAVAFIM),-1) AS DATPERVEN"));
    s.AdicionaLinha(QStringLiteral("  FROM ("));
}

// Level 3 (T_3): the parts of the PONTODEPEDIDO text, and per branch row the open special
// orders and the quantity sold since the moment asked; then level 2 (T_2).
void MontaNiveis3e2(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    const QString& tipoTexto = m.tipoTexto;
    s.AdicionaLinha(QStringLiteral("SELECT T_2.*,"));
    s.AdicionaLinha(QStringLiteral("       TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 1),'DD/MM/YYYY HH24:MI:SS') AS DATAVAINI,"));
    s.AdicionaLinha(QStringLiteral("       TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 2),'DD/MM/YYYY HH24:MI:SS') AS DATAVAFIM,"));
    s.AdicionaLinha(QStringLiteral("       TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 3),'DD/MM/YYYY') AS DATEST,"));
    s.AdicionaLinha(QStringLiteral("       Split_Part_Number(T_2.PONTODEPEDIDO, ';', 4) AS PRAZO_COMPRA_ABCXYZ,"));
    s.AdicionaLinha(QStringLiteral("       Split_Part_Number(T_2.PONTODEPEDIDO, ';', 5) AS ESTSEG,"));
    s.AdicionaLinha(QStringLiteral("       GREATEST(TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 1),'DD/MM/YYYY HH24:MI:SS'), COALESCE(T_2.MIN_DATMOV, TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 1),'DD/MM/YYYY HH24:MI:SS'))) AS DATINI,"));
    s.AdicionaLinha(QStringLiteral("       (SELECT COALESCE(SUM(IXP.QTDENC),0) FROM ZV_IVEXIPE IXP WHERE IXP.FLGEST = 'A' AND IXP.CODFIL = T_2.CODFIL AND %1) AS QTDENC,")
                        .arg(MesmoItem(QStringLiteral("IXP"), QStringLiteral("T_2"))));
    if (p.VendidoDesde)
        s.AdicionaLinha(QStringLiteral("       (SELECT COALESCE(SUM(IVE.QTDMOV),0) FROM ZV_IVE IVE INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"
                                       " WHERE IVE.CODFIL = T_2.CODFIL AND %1 AND IVE.VEN_DATHOR BETWEEN %2 AND %3 AND IVE.SITMOV <> 'C') AS QTDVEN")
                            .arg(MesmoItem(QStringLiteral("IVE"), QStringLiteral("T_2")), DataHora(p.Desde), DataHora(p.Agora)));
    else
        s.AdicionaLinha(QStringLiteral("       0.00 AS QTDVEN"));
    s.AdicionaLinha(QStringLiteral("  FROM ("));

    // Level 2 (T_2).
    s.AdicionaLinha(QStringLiteral("SELECT T_1.*,"));
    s.AdicionaLinha(QStringLiteral("       PONTODEPEDIDO(%1, T_1.GRAABC, T_1.GRAXYZ, T_1.FATNIV, T_1.MEDENT, T_1.DP_ENT, %2, %3, %4, %5, %6) AS PONTODEPEDIDO")
                        .arg(Item(QStringLiteral("T_1")), p.FilialEscolhida ? QStringLiteral("T_1.CODFIL") : QStringLiteral("NULL"),
                             Data(p.PeriodoInicio), Data(p.PeriodoFim), Data(p.ManterEstoqueAte), tipoTexto));
    s.AdicionaLinha(QStringLiteral("  FROM ("));
}

// Level 1 (T_1): one row per branch and grade item; its columns and joins.
void MontaNivel1Colunas(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    s.AdicionaLinha(QStringLiteral("SELECT FIL.CODFIL, FIL.CODDEP,"));
    s.AdicionaLinha(QStringLiteral("       CAST(FIL.CODFIL||' ('||FIL.NOMFIL||')' AS VARCHAR(21)) AS FILIAL,"));
    s.AdicionaLinha(QStringLiteral("       SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM,"));
    s.AdicionaLinha(QStringLiteral("       MIN(COALESCE(PR1.PRECOV,0)) AS PRECOV1, MIN(COALESCE(PR2.PRECOV,0)) AS PRECOV2,"));
    s.AdicionaLinha(QStringLiteral("       SUM(COALESCE(SAL.QTDEST,0)) AS QTDEST, SUM(COALESCE(DEP.QTDEST,0)) AS QTDESTDEP,"));
    s.AdicionaLinha(QStringLiteral("       SUM(COALESCE(SAL.PTOPED,IPR.PTOQTD,0)) AS PTOPEDCAD, SUM(COALESCE(SAL.QTDMIN,IPR.MINQTD,0)) AS QTDMIN,"));
    s.AdicionaLinha(QStringLiteral("       SUM(COALESCE(DEP.QTDMIN,0)) AS QTDMINDEP, SUM(COALESCE(SAL.QTDMAX,0)) AS QTDMAX,"));
    s.AdicionaLinha(QStringLiteral("       SUM(COALESCE(SAL.QTDREP,IPR.QTDREP,0)) AS QTDREP,"));
    s.AdicionaLinha(QStringLiteral("       SUM(COALESCE(SAL.RESERV,0)) AS RESERV, SUM(COALESCE(DEP.RESERV,0)) AS RESERVDEP,"));
    s.AdicionaLinha(QStringLiteral("       MIN(COALESCE(IPR.VALCON,0)) AS VALCON, MIN(COALESCE(IPR.PRECOM,0)) AS PRECOM,"));
    s.AdicionaLinha(QStringLiteral("       MIN(ICM.RESICM) AS RESICM, MIN(IPI.RESIPI) AS RESIPI,"));
    s.AdicionaLinha(QStringLiteral("       MIN(IPR.UNIDAD) AS UNIDAD, MIN(IPR.UNIFOR) AS UNIFOR,"));
    s.AdicionaLinha(QStringLiteral("       MIN(MEDV.DESMED) AS UNIVEN, MIN(MEDC.DESMED) AS UNICOM,"));
    s.AdicionaLinha(QStringLiteral("       MIN(IPR.MINQTD) AS MINQTD, MIN(IPR.PTOQTD) AS PTOQTD, MIN(IPR.CODSAZ) AS CODSAZ,"));
    s.AdicionaLinha(QStringLiteral("       MIN(IPR.REFPRO) AS REFPRO, MIN(IPR.REFBAS) AS REFBAS, MIN(IPR.DESMAT) AS DESMAT,"));
    s.AdicionaLinha(QStringLiteral("       MIN(IPR.DATCOM) AS DATCOM, MIN(IPR.ICMCOM) AS ICMCOM, MIN(IPR.IPICOM) AS IPICOM,"));
    s.AdicionaLinha(QStringLiteral("       MIN(IPR.ESPMAT) AS ESPMAT, MIN(IPR.ITEDIV) AS ITEDIV, MIN(IPR.ITESUB) AS ITESUB,"));
    s.AdicionaLinha(QStringLiteral("       MIN(IPR.NOMDIV) AS NOMDIV, MIN(IPR.NOMSUB) AS NOMSUB,"));
    s.AdicionaLinha(QStringLiteral("       MIN(IPR.QTDCOM) AS QTDCOM, MIN(IPR.QTDEMB) AS QTDEMB, MIN(IPR.SIGNAT) AS SIGNAT,"));
    s.AdicionaLinha(QStringLiteral("       MIN(MAR.DESMAR) AS DESMAR, MIN(PRO.ENTREG) AS ENTREG,"));
    s.AdicionaLinha(QStringLiteral("       IDF.CODDEP AS IDF_CODDEP, IDF.CODLOJ AS IDF_CODLOJ,"));
    s.AdicionaLinha(QStringLiteral("       MAX(IPR.GRAABC) AS GRAABC, MAX(IPR.GRAXYZ) AS GRAXYZ,"));
    s.AdicionaLinha(QStringLiteral("       MIN(COALESCE(DNIV.FATNIV,0)) AS FATNIV,"));
    if (p.FiltraFornecedor)
        s.AdicionaLinha(QStringLiteral("       MAX(COALESCE(PXF.MEDENT,0)) AS MEDENT, MAX(COALESCE(PXF.DP_ENT,0)) AS DP_ENT,"));
    else
        s.AdicionaLinha(QStringLiteral("       MAX(0.00) AS MEDENT, MAX(0.00) AS DP_ENT,"));
    s.AdicionaLinha(QStringLiteral("       (SELECT MIN(MOV.DATMOV) FROM TR_MOV MOV WHERE MOV.CODFIL = FIL.CODFIL AND %1) AS MIN_DATMOV,")
                        .arg(MesmoItem(QStringLiteral("MOV"), QStringLiteral("SAL"))));
    s.AdicionaLinha(QStringLiteral("       MIN(CL1.CLASS1) AS CLASS1, MIN(CL2.CLASS2) AS CLASS2, MIN(CL3.CLASS3) AS CLASS3, MIN(CL4.CLASS4) AS CLASS4,"));
    s.AdicionaLinha(QStringLiteral("       MIN(DDEP.DESDEP) AS DEPART, MIN(IPR.DECIMA) AS DECIMA"));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_SAL SAL"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN TV_IPR_FAST IPR ON %1").arg(MesmoItem(QStringLiteral("IPR"), QStringLiteral("SAL"))));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN TD_FIL FIL ON FIL.CODFIL = SAL.CODFIL"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL"));
    if (p.FiltraFornecedor)
        s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_PXF PXF ON %1 AND PXF.FILFOR = %2 AND PXF.CODFOR = %3")
                            .arg(MesmoItem(QStringLiteral("PXF"), QStringLiteral("SAL")), QuotedStr(p.FilFor), QuotedStr(p.CodFor)));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_NIV DNIV ON DNIV.CODTAB = IPR.CODNIV"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_MED MEDV ON MEDV.UNIMED = IPR.UNIDAD"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_MED MEDC ON MEDC.UNIMED = IPR.UNIFOR"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = SAL.FILMAT AND PRO.CODMAT = SAL.CODMAT"));
    for (int i = 1; i <= 4; ++i)
        s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_CL%1 CL%1 ON CL%1.CODTAB = IPR.CLASS%1").arg(i));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_IUF IUF ON IUF.FILMAT = SAL.FILMAT AND IUF.CODMAT = SAL.CODMAT AND IUF.ESTADO = FIL.UFLOJA AND IUF.REGESP = FIL.REGESP"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_DEP DDEP ON DDEP.CODTAB = IPR.DEPART"));
    for (const auto& [alias, filpre, codpre] : {std::tuple{QStringLiteral("PR1"), p.FilPre1, p.CodPre1},
                                                std::tuple{QStringLiteral("PR2"), p.FilPre2, p.CodPre2}})
        s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_PRE %1 ON %2 AND %1.FILPRE = %3 AND %1.CODPRE = %4")
                            .arg(alias, MesmoItem(alias, QStringLiteral("SAL")), QuotedStr(filpre), QuotedStr(codpre)));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_SAL DEP ON DEP.CODFIL = FIL.CODDEP AND %1 AND DEP.CODMUL = SAL.CODMUL")
                        .arg(MesmoItem(QStringLiteral("DEP"), QStringLiteral("SAL"))));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_IPI IPI ON IPI.CODTAB = IPR.RESIPI"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_MAR MAR ON MAR.ITEMAR = IPR.ITEMAR AND MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR"));
    s.AdicionaLinha(QStringLiteral(" CROSS JOIN ZV_IDF IDF"));
}

// Level 1 (T_1): its filters.
void MontaNivel1Filtros(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    const bool D = m.D;
    s.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    s.AdicionaLinhaSe(QStringLiteral("   AND FIL.FILATI = 'T'"), !D);
    s.AdicionaFormatoSql(QStringLiteral("   AND FIL.CODFIL = '%s'"), p.FilialEscolhida, {p.Filial});
    s.AdicionaFormatoSql(QStringLiteral("   AND FIL.CODFIL <> '%s'"), p.Tipo == skReposicao && !p.FilialExcluida.isEmpty(),
                         {p.FilialExcluida});
    if (D) {
        s.AdicionaLinha(QStringLiteral("   AND ( (FIL.FILATI = 'T') OR"));
        s.AdicionaLinha(QStringLiteral("         EXISTS (SELECT 1 FROM TD_FIL DFIL WHERE DFIL.CODDEP = FIL.CODFIL) )"));
        s.AdicionaLinha(QStringLiteral("   AND ( (FIL.CODDEP IS NOT NULL AND FIL.CODDEP <> FIL.CODFIL) OR"));
        s.AdicionaLinha(QStringLiteral("         EXISTS (SELECT 1 FROM TD_FIL DFIL WHERE DFIL.CODDEP = FIL.CODFIL AND DFIL.CODFIL <> FIL.CODFIL) )"));
    }
    s.AdicionaLinha(QStringLiteral("   AND SAL.FAZCMP = 'T'"));
    if (p.VariosEstoques)
        s.AdicionaFormato(QStringLiteral("   AND MUL.CODTAB IN (%s)"), true, {p.ListaEstoques});
    else
        s.AdicionaLinha(QStringLiteral("   AND MUL.SUGEST = 'T'"));
    if (p.NomeInicia) {
        s.AdicionaLinha(QStringLiteral("   AND TRIM(IPR.DESMAT) || NVL(TRIM(IPR.ESPMAT),'') LIKE :NOME_INICIA"));
        s.AdicionaParametro(QStringLiteral("NOME_INICIA"), p.PadraoNomeInicia);
    }
    if (p.NomeContem) {
        s.AdicionaLinha(QStringLiteral("   AND TRIM(IPR.DESMAT) || NVL(TRIM(IPR.ESPMAT),'') LIKE :NOME_CONTEM"));
        s.AdicionaParametro(QStringLiteral("NOME_CONTEM"), p.PadraoNomeContem);
    }
    s.AdicionaFormatoSql(QStringLiteral("   AND IPR.FILMAR = '%s' AND IPR.CODMAR = '%s'"), p.FiltraProdutor, {p.FilMar, p.CodMar});
    // A group filter without a chosen code compares with NULL, as an empty text reads on
    // Oracle: nothing matches (the codes are numbers, where '' would not even convert).
    if (p.Departamento.trimmed().isEmpty())
        s.AdicionaLinhaSe(QStringLiteral("   AND IPR.DEPART = NULL"), p.FiltraDepartamento);
    else
        s.AdicionaFormatoSql(QStringLiteral("   AND IPR.DEPART = '%s'"), p.FiltraDepartamento, {p.Departamento});
    for (int i = 0; i < 4; ++i) {
        if (p.Classe[i].trimmed().isEmpty())
            s.AdicionaLinhaSe(QStringLiteral("   AND IPR.CLASS%1 = NULL").arg(i + 1), p.FiltraClasse[i]);
        else
            s.AdicionaFormatoSql(QStringLiteral("   AND IPR.CLASS%d = '%s'"), p.FiltraClasse[i], {i + 1, p.Classe[i]});
    }
    s.AdicionaFormatoSql(QStringLiteral("   AND IPR.FILCLA = '%s' AND IPR.SEQCLA = '%s'"), p.FiltraClassificacao, {p.FilCla, p.SeqCla});
    s.AdicionaLinhaSe(QStringLiteral("   AND IPR.SIGNAT >= 0"), p.SomenteAtivos);
    s.AdicionaLinhaSe(QStringLiteral("   AND IPR.FORLIN = 'F'"), p.SomenteEmLinha);
    s.AdicionaFormatoSql(QStringLiteral("   AND IPR.GRAABC = '%s'"), p.FiltraAbc, {p.Abc});
    s.AdicionaFormatoSql(QStringLiteral("   AND IPR.GRAXYZ = '%s'"), p.FiltraXyz, {p.Xyz});
    if (p.JanelaVendas)
        s.AdicionaLinha(QStringLiteral("   AND (SELECT COALESCE(SUM(IVE.QTDMOV),0) FROM ZV_IVE IVE WHERE %1 AND IVE.VEN_DATHOR BETWEEN %2 AND %3) > 0")
                            .arg(MesmoItem(QStringLiteral("IVE"), QStringLiteral("SAL")), DataHora(p.VendasDe), DataHora(p.VendasAte)));
    if (p.MarcaInicia) {
        s.AdicionaLinha(QStringLiteral("   AND MAR.DESMAR LIKE :MARCA_INICIA"));
        s.AdicionaParametro(QStringLiteral("MARCA_INICIA"), p.PadraoMarcaInicia);
    }
    if (p.MarcaContem) {
        s.AdicionaLinha(QStringLiteral("   AND MAR.DESMAR LIKE :MARCA_CONTEM"));
        s.AdicionaParametro(QStringLiteral("MARCA_CONTEM"), p.PadraoMarcaContem);
    }
    s.AdicionaLinha(QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ZV_KIT KIT WHERE %1)").arg(MesmoItem(QStringLiteral("KIT"), QStringLiteral("SAL"))));
    if (p.IgnoraPedidosAbertos)
        s.AdicionaLinha(QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ZV_IPE IPE INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"
                                       " WHERE %1 AND IPE.FLGEST = 'A' AND PED.FLGEST IN ('A','2'))")
                            .arg(MesmoItem(QStringLiteral("IPE"), QStringLiteral("SAL"))));
    if (p.FiltraOrdemFornecedor)
        s.AdicionaLinha(QStringLiteral("   AND EXISTS (SELECT 1 FROM ZV_PXF OPXF WHERE %1 AND OPXF.ORDPED BETWEEN %2 AND %3)")
                            .arg(MesmoItem(QStringLiteral("OPXF"), QStringLiteral("SAL")), QuotedStr(p.OrdemDe), QuotedStr(p.OrdemAte)));
    s.AdicionaLinha(QStringLiteral(" GROUP BY FIL.CODFIL, FIL.CODDEP, FIL.NOMFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, IDF.CODDEP, IDF.CODLOJ"));
}

// The levels closed from the inside out.
void FechaNiveis(TSqlAdd& s, const TMontagemSugestao& m)
{
    const bool agregado = m.agregado;
    s.AdicionaLinha(QStringLiteral(") T_1"));
    s.AdicionaLinha(QStringLiteral(") T_2"));
    s.AdicionaLinha(QStringLiteral(") T_3"));
    if (agregado)
        s.AdicionaLinha(QStringLiteral(" GROUP BY T_3.FILMAT, T_3.CODMAT, T_3.CODCOR, T_3.CODTAM, T_3.IDF_CODDEP, T_3.IDF_CODLOJ"));
    else
        s.AdicionaLinha(QStringLiteral(" GROUP BY T_3.CODFIL, T_3.CODDEP, T_3.FILIAL, T_3.FILMAT, T_3.CODMAT, T_3.CODCOR, T_3.CODTAM, T_3.IDF_CODDEP, T_3.IDF_CODLOJ"));
    s.AdicionaLinha(QStringLiteral(") T_4"));
    s.AdicionaLinha(QStringLiteral(") T_5"));
    s.AdicionaLinha(QStringLiteral(") T_6"));
    s.AdicionaLinha(QStringLiteral(") T_7"));
    s.AdicionaLinha(QStringLiteral(") T_8"));
    s.AdicionaLinha(QStringLiteral(") REF"));
}

// Outer filters and order.
void MontaFiltrosExternos(TSqlAdd& s, const TMontagemSugestao& m)
{
    const TParametrosSugestao& p = m.p;
    const bool D = m.D;
    s.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    int filtros = 0;
    if (p.ExigeSaldoDeposito) {
        s.AdicionaLinha(QStringLiteral("   AND (REF.QTDESTDEP   > 0)"));
        ++filtros;
    }
    if (p.ExigeNecessidade) {
        s.AdicionaLinha(D ? QStringLiteral("   AND (REF.NECESS_DISP > 0)") : QStringLiteral("   AND (REF.NECESS      > 0)"));
        ++filtros;
    }
    if (p.TipoSaldo == QLatin1String("AM")) {
        s.AdicionaLinha(QStringLiteral("   AND ( (REF.SALREA < REF.QTDMIN) AND (REF.QTDMIN > 0) )"));
        ++filtros;
    } else if (p.TipoSaldo == QLatin1String("PP")) {
        s.AdicionaLinha(QStringLiteral("   AND ( (REF.SALREA < REF.PTOPED) AND (REF.PTOPED > 0) )"));
        ++filtros;
    }
    s.AdicionaLinhaSe(QStringLiteral("    OR EXISTS(SELECT 1 AS OK FROM TD_FIL DFIL WHERE DFIL.CODDEP = REF.CODFIL)"), D && filtros > 0);
    static const char* const ordens[] = {
        "REF.DESMAT, REF.ESPMAT, REF.ITEDIV, REF.ITESUB, REF.CODFIL",
        "REF.REFPRO, REF.CODFIL",
        "REF.DESMAT, REF.ESPMAT, REF.ITESUB, REF.ITEDIV, REF.CODFIL",
        "REF.DEPART, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
        "REF.CLASS1, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
        "REF.CLASS2, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
        "REF.CLASS3, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
        "REF.CLASS4, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
    };
    const int ordem = p.Ordenacao >= 0 && p.Ordenacao <= 7 ? p.Ordenacao : 0;
    s.AdicionaLinha(QStringLiteral(" ORDER BY ") + QLatin1String(ordens[ordem]));
}

} // namespace

void MontaSqlSugestao(TSqlAdd& s, const TParametrosSugestao& p, bool comparaTipo, bool comecarMesAtual)
{
    const bool D = p.Tipo == skDistribuicao;
    const bool agregado = p.TodasFiliais;
    const QString tipoTexto = QuotedStr(QString::number(p.TipoComparacao));
    const QString fator = FatorCrescimento(p.Crescimento);
    const QString minimo = QuotedStr(p.ConsideraEstoqueMinimo ? QStringLiteral("T") : QStringLiteral("F"));
    const QString transf = QuotedStr(p.TransferenciasNaSugestao == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("F"));
    const QString letra = comparaTipo ? QStringLiteral(", ") + QuotedStr(p.LetraTipo) : QString();
    const QString promocao = QuotedStr(p.SomenteDiasSemPromocao ? QStringLiteral("F") : QStringLiteral("T"));
    // The pending-order scope of the search counts for the all-branches row; a branch row
    // always counts its own branch's orders.
    const QString escopo = QuotedStr(p.EscopoPendente);
    const TMontagemSugestao m{p, comecarMesAtual, D, agregado, tipoTexto, fator, minimo, transf, letra, promocao, escopo,
                              NumerosPontoPedido(), p.MesesExibidos};
    MontaNivelExterno(s, m);
    MontaNivel8(s, m);
    MontaNivel7(s, m);
    MontaNiveis6e5(s, m);
    MontaNivel4(s, m);
    MontaNiveis3e2(s, m);
    MontaNivel1Colunas(s, m);
    MontaNivel1Filtros(s, m);
    FechaNiveis(s, m);
    MontaFiltrosExternos(s, m);
}

bool HoraValida(const QString& hora, QTime* resultado)
{
    const QTime t = QTime::fromString(hora.trimmed() + QStringLiteral(":00"), QStringLiteral("HH:mm:ss"));
    if (resultado)
        *resultado = t;
    return t.isValid();
}

bool CrescimentoValido(const QString& texto, double* valor)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && valor)
        *valor = v;
    return ok;
}

QString TextoMeses(double meses)
{
    const int n = int(meses);
    return n > 1 ? QStringLiteral("%1 meses").arg(n, 2, 10, QLatin1Char(' ')).trimmed() : QStringLiteral("%1 mês").arg(n);
}

TVerificacaoSugestao ValidaFiltrosSugestao(const TFiltrosSugestao& f, const QDateTime& agora)
{
    TVerificacaoSugestao r;
    const QDate hoje = agora.date();
    const auto falha = [&r](const QString& mensagem, int pagina, const char* controle) {
        r.Mensagem = mensagem;
        r.Pagina = pagina;
        r.Controle = QLatin1String(controle);
        return r;
    };
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    // 1, 2.
    if (f.TipoComparacao < 0)
        return falha(QStringLiteral("Selecione o Tipo de Comparação."), 0, "Cmbcomparativo");
    const bool maximo = f.TipoComparacao == tcEstoqueMaximo;
    if (maximo && f.Modo != skCompra)
        return falha(QStringLiteral("Tipo de Comparação inválido para o Tipo de Sugestão."), 0, "Cmbcomparativo");
    // 3.
    if (f.ExibeGiro && f.Meses < 0)
        return falha(QStringLiteral("Indique o número de meses para a apresentação das vendas, entre 0 e 13."), 0, "seMeses");
    // 4.
    if (!maximo) {
        if (!f.ManterEstoqueAte.isValid())
            return falha(QStringLiteral("Informe a Data em Manter Estoque Até."), 0, "DtEstoque");
        if (f.ManterEstoqueAte < hoje)
            return falha(QStringLiteral("A Data em Manter Estoque Até deve ser maior ou igual a data de hoje."), 0, "DtEstoque");
    }
    // 5, 6.
    if (!CrescimentoValido(f.Crescimento, &r.Crescimento))
        return falha(QStringLiteral("Crescimento das vendas deve ser um número válido."), 0, "edCrescimento");
    if (f.TipoSaldo < 0)
        return falha(QStringLiteral("Selecione o Tipo de Saldo."), 0, "CmbSaldo");
    // 7. The sales window.
    QDateTime de, ate;
    if (f.VendasDe.isValid() && f.VendasAte.isValid()) {
        QTime hDe, hAte;
        if (!HoraValida(f.HoraVendasDe, &hDe))
            return falha(QStringLiteral("Campo Hora De é inválido em Vendas Efetuadas."), 0, "edHorDe");
        if (!HoraValida(f.HoraVendasAte, &hAte))
            return falha(QStringLiteral("Campo Hora Até é inválido em Vendas Efetuadas."), 0, "edHorAte");
        de = QDateTime(f.VendasDe, QTime(hDe.hour(), hDe.minute(), 0));
        ate = QDateTime(f.VendasAte, QTime(hAte.hour(), hAte.minute(), 59, 999));
        r.JanelaVendas = true;
    } else {
        de = QDateTime(f.VendasDe, QTime(0, 0));
        ate = QDateTime(f.VendasAte, QTime(23, 59, 59, 999));
    }
    r.VendasDe = de.toString(formato);
    r.VendasAte = ate.toString(formato);
    // 8, 9.
    if ((f.TipoComparacao == 2 || f.TipoComparacao == 4) && !f.PeriodoInicio.isValid())
        return falha(QStringLiteral("Período a ser Avaliado é obrigatório para os seguintes comparativos: \r\n"
                                    "- Média do Periodo Anterior\r\n- Sazonalidade"),
                     0, "dtProporcionalIni");
    if (maximo) {
        if (f.TipoSaldo != 1)
            return falha(QStringLiteral("Saldo deve ser \"Ponto de Pedido (Somente se atingiu o Ponto do Pedido)\" para comparativo por ")
                             + NomeComparacao(f.TipoComparacao) + QLatin1Char('.'),
                         0, "CmbSaldo");
        if (!f.Fornecedor)
            return falha(QStringLiteral("Obrigatório filtrar Fornecedor para comparativo por ") + NomeComparacao(f.TipoComparacao)
                             + QLatin1Char('.'),
                         1, "CheckBoxFornecedor");
    }
    // 10. Empty dates count as date 0.
    const QDate zero(1899, 12, 30);
    const QDate ini = f.PeriodoInicio.isValid() ? f.PeriodoInicio : zero;
    const QDate fim = f.PeriodoFim.isValid() ? f.PeriodoFim : zero;
    if (!(ini < hoje))
        return falha(QStringLiteral("A data inicial do Período a ser Avaliado deve ser menor que a data de hoje."), 0, "dtProporcionalIni");
    if (fim > hoje)
        return falha(QStringLiteral("A data final do Período a ser Avaliado deve ser menor ou igual a hoje."), 0, "dtProporcionalFim");
    if (!f.PeriodoInicio.isValid() && f.PeriodoFim.isValid())
        return falha(QStringLiteral("Informe a data inicial do Período a ser Avaliado."), 0, "dtProporcionalIni");
    if (f.PeriodoInicio.isValid() && !f.PeriodoFim.isValid())
        return falha(QStringLiteral("Informe a data final do Período a ser Avaliado."), 0, "dtProporcionalFim");
    if (ini > fim)
        return falha(QStringLiteral("A data final do Período a ser Avaliado deve ser maior que a data inicial."), 0, "dtProporcionalFim");
    // 11, 12.
    if (f.Filial && f.CodigoFilial.trimmed().isEmpty())
        return falha(QStringLiteral("Selecione a Filial."), 0, "ComboFil");
    if (f.Produtor && (f.FilMar.trimmed().isEmpty() || f.CodMar.trimmed().isEmpty()))
        return falha(QStringLiteral("Selecione dados completos para Produtor."), 1, "ComboDlgMarca");
    if (f.Fornecedor && (f.FilFor.trimmed().isEmpty() || f.CodFor.trimmed().isEmpty()))
        return falha(QStringLiteral("Selecione dados completos para Fornecedor."), 1, "ComboDlgFornecedor");
    if (f.Classificacao && (f.FilCla.trimmed().isEmpty() || f.SeqCla.trimmed().isEmpty()))
        return falha(QStringLiteral("Selecione dados completos para Classificação."), 1, "cbdSeqcla");
    // 13. Sold since.
    QDateTime desde(f.Desde, QTime(0, 0));
    if (f.Desde.isValid()) {
        QTime h;
        if (!HoraValida(f.HoraDesde, &h))
            return falha(QStringLiteral("Hora inválida em Quantidade Vendida Desde."), 2, "edHorDesde");
        desde = QDateTime(f.Desde, QTime(h.hour(), h.minute()));
    }
    r.Desde = desde.toString(formato);
    r.Agora = agora.toString(formato);
    // 14.
    if (f.OrdemFornecedor) {
        if (f.OrdemDe.trimmed().isEmpty())
            return falha(QStringLiteral("Ordem de Fornecedor inicial deve ser preenchida."), 2, "edOrdFornecedor_de");
        if (f.OrdemAte.trimmed().isEmpty())
            return falha(QStringLiteral("Ordem de Fornecedor final deve ser preenchida."), 2, "edOrdFornecedor_ate");
        if (f.OrdemDe.trimmed().toDouble() > f.OrdemAte.trimmed().toDouble())
            return falha(QStringLiteral("O Valor inicial de Ordem Fornecedor não pode ser superior ao valor de Ate."), 2,
                         "edOrdFornecedor_de");
    }
    // 15.
    if (f.Preco1.trimmed().isEmpty())
        return falha(QStringLiteral("O 1º Preço de Venda deve ser preenchido."), 2, "luTPR1");
    if (f.Preco2.trimmed().isEmpty())
        return falha(QStringLiteral("O 2º Preço de Venda deve ser preenchido."), 2, "luTPR2");
    return r;
}
