/*
 * Finds the products a set of grade items can be copied to, and turns the choice into INSERT ...
 * SELECT statements. Pesquisa fills qr_Pro with candidates, Conflitos lists the source pairs that
 * the chosen products already hold, MontaComandos builds the statements as text and Executa runs
 * them. Conflitos only reports: MontaComandos neither calls it nor leaves conflicting pairs out,
 * so the check belongs before the copy. The search binds its filter values as parameters, while
 * the other statements carry their values as literals, with texts passed through QuotedStr.
 */
#include "ZVDREGRA.h"

#include "ZVUCopiaVinculos.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERCopia.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"

#include <QMap>

TdmReplicaGrade* dmReplicaGrade = nullptr;

TdmReplicaGrade* CriaDmReplicaGrade()
{
    if (!dmReplicaGrade)
        dmReplicaGrade = new TdmReplicaGrade();
    return dmReplicaGrade;
}

static TRegistraCriacaoInicial s_registro(301, "dmReplicaGrade", [](QObject*) -> QObject* { return CriaDmReplicaGrade(); });

namespace {
// Names compared with those of the foreign keys, as in v.codcor == N("CODCOR"), have to pass
// through the same adjustment on both sides.
QString N(const char* nome) { return AjustaNomeBanco(QString::fromLatin1(nome)); }
const QString CRLF = QStringLiteral("\r\n");

// "(CODCOR,CODTAM),..." of the sources, and the products owning them as "('F','C'),...".
QString Pares(const QList<TItemReplica>& origens)
{
    // Items 1/2 and 3/4 give "(1,2),(3,4)". No items give an empty text, which is why Conflitos
    // returns before it builds its IN list.
    QStringList p;
    for (const TItemReplica& o : origens)
        p << QLatin1Char('(') + QString::number(o.codcor) + QLatin1Char(',') + QString::number(o.codtam) + QLatin1Char(')');
    return p.join(QLatin1Char(','));
}

QString ProdutosOrigem(const QList<TItemReplica>& origens)
{
    QStringList p;
    for (const TItemReplica& o : origens)
        p << QLatin1Char('(') + QuotedStr(o.filmat) + QLatin1Char(',') + QuotedStr(o.codmat) + QLatin1Char(')');
    return p.join(QLatin1Char(','));
}

QString Lista(const QStringList& textos)
{
    QStringList l;
    for (const QString& t : textos)
        l << QuotedStr(t);
    return l.join(QLatin1Char(','));
}
} // namespace

// The closing ";" yields a fifth part, which is ignored: "1;12;3;4;" gives filmat "1", codmat "12"
// behind three blanks, codcor 3 and codtam 4. When a code is not a number the result is false but
// item has already been overwritten, so it may be used only after true.
bool TItemReplica::Le(const QString& texto, TItemReplica& item)
{
    const QStringList p = texto.split(QLatin1Char(';'));
    if (p.size() < 4)
        return false;
    bool okCor = false, okTam = false;
    item.filmat = p[0];
    // The product code as stored: right-aligned to 5 characters with blanks.
    item.codmat = PreencheEsquerda(p[1].trimmed(), QLatin1Char(' '), 5);
    item.codcor = p[2].trimmed().toLongLong(&okCor);
    item.codtam = p[3].trimmed().toLongLong(&okTam);
    return okCor && okTam;
}

TdmReplicaGrade::TdmReplicaGrade(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmReplicaGrade"));
    qr_Cfg = new TZQuery(m_conexao, this);
    qr_Cfg->Name = QStringLiteral("qr_Cfg");
    qr_Cfg->SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4,"));
    qr_Cfg->SQL().Add(QStringLiteral("       INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO FROM ZV_CFG"));

    qr_Pro = new TZQuery(m_conexao, this);
    qr_Pro->Name = QStringLiteral("qr_Pro");
    qr_Pro->CachedUpdates = true;
    qr_Pro->AdicionaCampoMemoria(QStringLiteral("VIRTUAL"), QMetaType::QString, QStringLiteral("F"), 1);

    qr_Vinculos = new TZQuery(m_conexao, this);
    qr_Vinculos->Name = QStringLiteral("qr_Vinculos");
    qr_Colunas = new TZQuery(m_conexao, this);
    PreparaConsultaColunas(*qr_Colunas);
}

TdmReplicaGrade::~TdmReplicaGrade()
{
    // An instance created apart from the shared one leaves the pointer alone. Once the shared one
    // is gone, CriaDmReplicaGrade builds a new one.
    if (dmReplicaGrade == this)
        dmReplicaGrade = nullptr;
}

void TdmReplicaGrade::FechaTabelas()
{
    // Changes held in the cache, the marks in VIRTUAL among them, are dropped here and not
    // written.
    if (qr_Pro->Active())
        qr_Pro->CancelUpdates();
    for (TZQuery* q : {qr_Cfg, qr_Pro, qr_Vinculos, qr_Colunas})
        q->Close();
}

// Each condition adds its text to s and its value to p, and the values are bound once the whole
// text is assigned. A basic search goes by grade and REFBAS and ignores names, producer,
// department, classes, brand and classification. The state filter and the exclusion of the source
// products apply in both modes.
void TdmReplicaGrade::Pesquisa(const TFiltroReplica& f, const QList<TItemReplica>& origens)
{
    TZQuery& q = *qr_Pro;
    q.Close();
    QStringList s{
        QStringLiteral("SELECT PRO.SIGNAT, PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, CLI.NOMCLI, CLI.ULTNOM, MAR.DESMAR AS MARCA,"),
        QStringLiteral("       PRO.FILMAT, PRO.CODMAT"),
        QStringLiteral("  FROM ZV_PRO PRO"),
        QStringLiteral("  LEFT JOIN ZV_REL REL ON REL.FILPAR = PRO.FILMAR AND REL.CODPAR = PRO.CODMAR AND REL.TIPPAR = PRO.TIPMAR"),
        QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = REL.FILPAR AND CLI.CODCLI = REL.CODPAR"),
        QStringLiteral("  LEFT JOIN ZV_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR AND MAR.ITEMAR = PRO.ITEMAR"),
        QStringLiteral(" WHERE PRO.CODGRA = :CODGRA")};
    QMap<QString, QVariant> p{{QStringLiteral("CODGRA"), f.codgra}};
    const auto condicao = [&](const QString& texto, const QString& nome, const QVariant& valor) {
        s << texto;
        p.insert(nome, valor);
    };
    // The two descriptions are trimmed and joined with no blank between them: "CABO " and "AZUL"
    // are searched as "CABOAZUL". NVL keeps one missing description from turning the whole text
    // into null on databases where || does so.
    const QString nome = QStringLiteral("   AND TRIM(NVL(PRO.DESMAT, '')) || TRIM(NVL(PRO.ESPMAT, '')) LIKE :");
    if (!f.basica) {
        if (!f.nomeInicia.isEmpty())
            condicao(nome + QStringLiteral("NOMINI"), QStringLiteral("NOMINI"), f.nomeInicia + QLatin1Char('%'));
        if (!f.nomeContem.isEmpty())
            condicao(nome + QStringLiteral("NOMCON"), QStringLiteral("NOMCON"), QLatin1Char('%') + f.nomeContem + QLatin1Char('%'));
        // The producer's key is a pair, so filling either part brings in both conditions.
        if (!f.filProdutor.isEmpty() || !f.codProdutor.isEmpty()) {
            condicao(QStringLiteral("   AND PRO.FILMAR = :FILMAR"), QStringLiteral("FILMAR"), f.filProdutor);
            condicao(QStringLiteral("   AND PRO.CODMAR = :CODMAR"), QStringLiteral("CODMAR"), f.codProdutor);
        }
        if (f.departamento.isValid())
            condicao(QStringLiteral("   AND PRO.DEPART = :DEPART"), QStringLiteral("DEPART"), f.departamento);
        for (int i = 0; i < 4; ++i)
            if (f.classes[i].isValid()) {
                // Column and parameter share the name: i = 2 adds "AND PRO.CLASS3 = :CLASS3".
                const QString c = QStringLiteral("CLASS") + QString::number(i + 1);
                condicao(QStringLiteral("   AND PRO.") + c + QStringLiteral(" = :") + c, c, f.classes[i]);
            }
        if (!f.marcaInicia.isEmpty())
            condicao(QStringLiteral("   AND MAR.DESMAR LIKE :MARINI"), QStringLiteral("MARINI"), f.marcaInicia + QLatin1Char('%'));
        if (!f.marcaContem.isEmpty())
            condicao(QStringLiteral("   AND MAR.DESMAR LIKE :MARCON"), QStringLiteral("MARCON"),
                     QLatin1Char('%') + f.marcaContem + QLatin1Char('%'));
    } else {
        condicao(QStringLiteral("   AND PRO.REFBAS = :REFBAS"), QStringLiteral("REFBAS"), f.refbas);
    }
    // The sign of SIGNAT carries the state, with zero counting as active. Any other value of
    // situacao adds no condition, and then rows with a null SIGNAT appear too.
    if (f.situacao == 1)
        s << QStringLiteral("   AND PRO.SIGNAT >= 0");
    else if (f.situacao == 2)
        s << QStringLiteral("   AND PRO.SIGNAT < 0");
    if (!f.basica && (!f.filClassificacao.isEmpty() || !f.seqClassificacao.isEmpty())) {
        condicao(QStringLiteral("   AND PRO.FILCLA = :FILCLA"), QStringLiteral("FILCLA"), f.filClassificacao);
        condicao(QStringLiteral("   AND PRO.SEQCLA = :SEQCLA"), QStringLiteral("SEQCLA"), f.seqClassificacao);
    }
    // The key is compared as a pair, so a product sharing only its CODMAT with a source stays in
    // the result. Without sources the list would be empty, and the clause is left out.
    if (!origens.isEmpty())
        s << QStringLiteral("   AND (PRO.FILMAT, PRO.CODMAT) NOT IN (") + ProdutosOrigem(origens) + QLatin1Char(')');
    s << QStringLiteral(" ORDER BY PRO.DESMAT, PRO.ESPMAT");
    q.SQL().Assign(s);
    for (auto it = p.constBegin(); it != p.constEnd(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
}

// Gives one line for each stored grade item that clashes, so a product holding two of the pairs
// appears twice. The left joins keep a clash whose division or subdivision has no name row; its
// name is then empty in the line.
QStringList TdmReplicaGrade::Conflitos(const QStringList& referencias, const QList<TItemReplica>& origens)
{
    if (referencias.isEmpty() || origens.isEmpty())
        return {};
    TZQuery q(m_conexao);
    // The references are literals in the text, and a colon inside one must not be taken for the
    // start of a parameter.
    q.ParamCheck = false;
    q.SQL().Assign({QStringLiteral("SELECT PRO.REFBAS, PRO.DESMAT, DIV.NOMITE AS NOMDIV, SUB.NOMITE AS NOMSUB"),
                    QStringLiteral("  FROM ZV_GRA GRA"),
                    QStringLiteral("  JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"),
                    QStringLiteral("  LEFT JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRA.CODCOR AS VARCHAR(10))"),
                    QStringLiteral("  LEFT JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10))"),
                    QStringLiteral(" WHERE PRO.REFBAS IN (") + Lista(referencias) + QLatin1Char(')'),
                    QStringLiteral("   AND (GRA.CODCOR, GRA.CODTAM) IN (") + Pares(origens) + QLatin1Char(')'),
                    QStringLiteral(" ORDER BY PRO.DESMAT, PRO.ESPMAT, PRO.REFBAS")});
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.FieldByName(QStringLiteral("REFBAS")).AsString() + QStringLiteral(" - ")
                + q.FieldByName(QStringLiteral("DESMAT")).AsString() + QStringLiteral(" - (")
                + q.FieldByName(QStringLiteral("NOMDIV")).AsString() + QLatin1Char('-')
                + q.FieldByName(QStringLiteral("NOMSUB")).AsString() + QLatin1Char(')');
    return linhas;
}

// Reads the database but writes nothing. Each table used gets one statement holding a SELECT for
// every source and target combination: 2 sources and 3 targets make 6 SELECTs. The copies change
// product but keep their CODCOR and CODTAM. Without sources or targets there is no SELECT, and so
// no statement for any table.
QStringList TdmReplicaGrade::MontaComandos(const QList<TItemReplica>& origens, const QStringList& referencias,
                                           TPrecoReplica preco)
{
    // The targets: the products of the marked base references.
    QList<QPair<QString, QString>> destinos;
    {
        TZQuery q(m_conexao);
        q.ParamCheck = false;
        q.SQL().Add(QStringLiteral("SELECT FILMAT, CODMAT FROM ZV_PRO WHERE REFBAS IN (") + Lista(referencias)
                    + QStringLiteral(") ORDER BY FILMAT, CODMAT"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            destinos << qMakePair(q.FieldByName(QStringLiteral("FILMAT")).AsString(), q.FieldByName(QStringLiteral("CODMAT")).AsString());
    }
    // ZV_GRA is put in by hand at the head of the list, ahead of the tables that refer to it: the
    // new grade items must exist before rows pointing to them are inserted.
    QList<TVinculoCopia> vinculos{{N("ZV_GRA"), N("FILMAT"), N("CODMAT"), N("CODCOR"), N("CODTAM")}};
    vinculos += LeVinculosCopia(*qr_Vinculos, QStringLiteral("ZV_GRA"));
    QList<TVinculoCopia> usados;
    QList<QStringList> listas;
    for (const TVinculoCopia& v : vinculos) {
        // These three tables get in even when VerificaTabelaCopiavel refuses them, but only by a
        // foreign key whose column is itself named CODCOR. A link through a column of another name
        // is skipped.
        const bool especial = MesmaTabela(v.tabela, QStringLiteral("ZV_CXG")) || MesmaTabela(v.tabela, QStringLiteral("ZV_KIT"))
            || MesmaTabela(v.tabela, QStringLiteral("ZV_SIM"));
        if (!VerificaTabelaCopiavel(QStringLiteral("GRA"), v.tabela) && !(especial && v.codcor == N("CODCOR")))
            continue;
        usados << v;
        // Entry i here belongs to entry i of usados, so both lists must grow together.
        listas << (QStringList{v.tabela} + LeColunasCopia(*qr_Colunas, v.tabela, QStringLiteral("ATU_EM,SEQUEN,CODEXT,REFPRO")));
    }

    QStringList comandos;
    for (int i = 0; i < usados.size(); ++i) {
        const TVinculoCopia& v = usados[i];
        QString alterada;
        // With prMesmoOrigem the source's value is copied like any other column. Otherwise a
        // single column is replaced, PRECOV in ZV_PRE or CUSREP in ZV_GRA; for other tables
        // alterada stays empty and nothing is replaced.
        if (preco != prMesmoOrigem) {
            if (MesmaTabela(v.tabela, QStringLiteral("ZV_PRE")))
                alterada = N("PRECOV");
            else if (MesmaTabela(v.tabela, QStringLiteral("ZV_GRA")))
                alterada = N("CUSREP");
        }
        QString modelo;
        MontaSqlCopiaRegistros(v.tabela, alterada.isEmpty() ? QStringList{} : QStringList{alterada},
                               {v.filmat, v.codmat, v.codcor, v.codtam}, {listas[i]}, false, modelo);
        // The head up to the second "(", and the inner SELECT without its parentheses.
        const int segundo = modelo.indexOf(QLatin1Char('('), modelo.indexOf(QLatin1Char('(')) + 1);
        const QString cabeca = modelo.left(segundo + 1);
        QString selecao = modelo.mid(segundo + 1 + CRLF.size());
        selecao.chop(CRLF.size() + 1);

        QStringList selects;
        for (const TItemReplica& o : origens)
            for (const auto& [filmat, codmat] : destinos) {
                // The OLD markers pick the source row and the NEW markers give the key of the
                // copy. Only the product differs between them; the item's two codes are the same
                // on both sides.
                QMap<QString, QString> valores{
                    {MarcadorCopia(QStringLiteral("OLD"), v.filmat), QuotedStr(o.filmat)},
                    {MarcadorCopia(QStringLiteral("OLD"), v.codmat), QuotedStr(o.codmat)},
                    {MarcadorCopia(QStringLiteral("OLD"), v.codcor), QString::number(o.codcor)},
                    {MarcadorCopia(QStringLiteral("OLD"), v.codtam), QString::number(o.codtam)},
                    {MarcadorCopia(QStringLiteral("NEW"), v.filmat), QuotedStr(filmat)},
                    {MarcadorCopia(QStringLiteral("NEW"), v.codmat), QuotedStr(codmat)},
                    {MarcadorCopia(QStringLiteral("NEW"), v.codcor), QString::number(o.codcor)},
                    {MarcadorCopia(QStringLiteral("NEW"), v.codtam), QString::number(o.codtam)}};
                if (!alterada.isEmpty()) {
                    // The 0 stands for prNaoReplicar. For prMenorDestino it gives way to a
                    // subquery for the lowest value above zero that the target product already
                    // has: 0, 12 and 9 give 9. With no value above zero, MIN yields null.
                    QString valor = QStringLiteral("0");
                    if (preco == prMenorDestino) {
                        const bool pre = alterada == N("PRECOV");
                        valor = QStringLiteral("(SELECT MIN(X.") + alterada + QStringLiteral(") FROM ") + v.tabela
                            + QStringLiteral(" X WHERE X.") + N("FILMAT") + QStringLiteral(" = ") + QuotedStr(filmat)
                            + QStringLiteral(" AND X.") + N("CODMAT") + QStringLiteral(" = ") + QuotedStr(codmat)
                            + QStringLiteral(" AND X.") + alterada + QStringLiteral(" > 0");
                        // A price is compared only within its own price table, so the subquery is
                        // tied to the FILPRE and CODPRE of the row being copied. Those carry the
                        // table's name, as X is the inner row. A replacement cost has no such tie
                        // and is taken over all items of the target.
                        if (pre)
                            valor += QStringLiteral(" AND X.") + N("FILPRE") + QStringLiteral(" = ") + v.tabela + QLatin1Char('.')
                                + N("FILPRE") + QStringLiteral(" AND X.") + N("CODPRE") + QStringLiteral(" = ") + v.tabela
                                + QLatin1Char('.') + N("CODPRE");
                        valor += QLatin1Char(')');
                    }
                    valores.insert(MarcadorCopia(QStringLiteral("NEW"), alterada), valor);
                }
                selects << PreencheModeloCopia(selecao, valores);
            }
        // The last ")" closes the parenthesis that cabeca leaves open.
        if (!selects.isEmpty())
            comandos << cabeca + CRLF + selects.join(CRLF + QStringLiteral(" UNION ALL ") + CRLF) + CRLF + QLatin1Char(')');
    }
    return comandos;
}

// The order of the list is kept, since later statements can refer to grade items inserted by the
// first. If one throws, Commit is not reached and the error goes on to the caller.
void TdmReplicaGrade::Executa(const QStringList& comandos)
{
    TTransacaoEscopo transacao(m_conexao);
    for (const QString& c : comandos)
        m_conexao->ExecSQL(c);
    transacao.Commit();
}
