/*
 * Supplies the inventory movement report with its two datasets, plus a product lookup and the
 * class captions. AbreItens builds the master list from the filter, and AbreMovimentos opens the
 * ledger from the same filter, so both need to receive the same TFiltroMovInven for their rows to
 * match. The SQL of those two is rewritten at each opening, while the product query keeps a fixed
 * text and changes only its parameter. The queries share one connection and belong to the module
 * as Qt children.
 */
#include "ZVDMOVINV.h"

#include "ZVUDataSet.h"
#include "ZVUFNGERContas.h"

TdmMovInven::TdmMovInven(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmMovInven"));
    qrItens = new TZQuery(m_conexao, this);
    qrItens->Name = QStringLiteral("qrItens");
    qrMovimentos = new TZQuery(m_conexao, this);
    qrMovimentos->Name = QStringLiteral("qrMovimentos");
    // The ledger SQL arrives as finished text and AbreMovimentos binds nothing, so a colon inside
    // it must not be taken for a parameter.
    qrMovimentos->ParamCheck = false;
    qrProduto = new TZQuery(m_conexao, this);
    qrProduto->Name = QStringLiteral("qrProduto");
    qrProduto->SQL().Add(QStringLiteral("SELECT FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, DESMAT, ESPMAT, NOMPRO FROM TV_IPR"
                                        " WHERE REFPRO = :REFPRO"));
}

TdmMovInven::~TdmMovInven() = default;

QStringList TdmMovInven::TitulosClasses()
{
    // A local query is enough here: the captions are copied into the list before it goes out of
    // scope.
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM ZV_CFG"));
    q.Open();
    QStringList t;
    for (int i = 0; i < 4; ++i) {
        // An empty ZV_CFG and a blank caption take the same path, so the list has four entries in
        // either case. With i = 1 and CLASS2 blank, the entry is "2ª Classe".
        const QString nome = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CLASS%1").arg(i + 1)).AsString().trimmed();
        t << (nome.isEmpty() ? QString::number(i + 1) + QString::fromUtf8("ª Classe") : nome);
    }
    return t;
}

bool TdmMovInven::LocalizaProduto(const QString& referencia)
{
    qrProduto->Close();
    qrProduto->ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    qrProduto->Open();
    if (qrProduto->IsEmpty()) {
        qrProduto->Close();
        return false;
    }
    // On success the query stays open, so the caller can read the product from its current row.
    return true;
}

bool TdmMovInven::AbreItens(const TFiltroMovInven& f)
{
    TZQuery& q = *qrItens;
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO, PRO.DESMAT,"));
    // The heading values are parameters repeated on every row. The CAST gives each one a type,
    // which a bare parameter in a select list lacks.
    q.SQL().Add(QStringLiteral("       CAST(:DATINI AS TIMESTAMP) AS DATINI, CAST(:DATFIM AS TIMESTAMP) AS DATFIM,"));
    q.SQL().Add(QStringLiteral("       CAST(:FILIAL AS VARCHAR(80)) AS FILIAL, CAST(:TXTDEP AS VARCHAR(80)) AS DEPART,"));
    q.SQL().Add(QStringLiteral("       CAST(:TXTCL1 AS VARCHAR(80)) AS CLASS1, CAST(:TXTCL2 AS VARCHAR(80)) AS CLASS2,"));
    q.SQL().Add(QStringLiteral("       CAST(:TXTCL3 AS VARCHAR(80)) AS CLASS3, CAST(:TXTCL4 AS VARCHAR(80)) AS CLASS4,"));
    q.SQL().Add(QStringLiteral("       CAST(:NOMCL1 AS VARCHAR(80)) AS NOMCL1, CAST(:NOMCL2 AS VARCHAR(80)) AS NOMCL2,"));
    q.SQL().Add(QStringLiteral("       CAST(:NOMCL3 AS VARCHAR(80)) AS NOMCL3, CAST(:NOMCL4 AS VARCHAR(80)) AS NOMCL4"));
    q.SQL().Add(QStringLiteral("  FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
    q.SQL().Add(QStringLiteral(" WHERE EXISTS (SELECT 1 FROM TR_MOV MOV WHERE MOV.CODFIL = :CODFIL AND MOV.FILMAT = GRA.FILMAT"));
    q.SQL().Add(QStringLiteral("               AND MOV.CODMAT = GRA.CODMAT AND MOV.CODCOR = GRA.CODCOR AND MOV.CODTAM = GRA.CODTAM"));
    // COALESCE counts a null quantity as zero, so a movement whose three quantities are null or
    // zero does not bring its grade item into the list.
    q.SQL().Add(QStringLiteral("               AND (COALESCE(MOV.QTDVEN, 0) <> 0 OR COALESCE(MOV.QTDCOM, 0) <> 0 OR COALESCE(MOV.VENFIS, 0) <> 0)"));
    q.SQL().Add(QStringLiteral("               AND MOV.DATMOV BETWEEN CAST(:DATINI AS TIMESTAMP) AND CAST(:FIMDIA AS TIMESTAMP))"));
    // Each condition added from here on has its parameter set further down under the same test.
    // Changing one side alone would leave a parameter without a value, or a value without a
    // parameter.
    if (f.umProduto)
        q.SQL().Add(QStringLiteral("   AND GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM"));
    if (!f.departamento.isEmpty())
        q.SQL().Add(QStringLiteral("   AND PRO.DEPART = :DEPART"));
    for (int i = 0; i < 4; ++i)
        if (!f.classes[i].isEmpty())
            q.SQL().Add(QStringLiteral("   AND PRO.CLASS%1 = :CLASS%1").arg(i + 1));
    q.SQL().Add(QStringLiteral(" ORDER BY PRO.DESMAT, GRA.REFPRO"));
    q.ParamByName(QStringLiteral("DATINI")).SetAsDateTime(QDateTime(f.inicio, QTime(0, 0)));
    q.ParamByName(QStringLiteral("DATFIM")).SetAsDateTime(QDateTime(f.fim, QTime(0, 0)));
    // DATFIM is midnight of the last day and only feeds the heading; FIMDIA is the limit of the
    // search. For a period ending on 31 January, movements up to 23:59:59 of that day are
    // included.
    q.ParamByName(QStringLiteral("FIMDIA")).SetAsDateTime(QDateTime(f.fim, QTime(23, 59, 59)));
    q.ParamByName(QStringLiteral("FILIAL")).SetAsString(f.textoFilial);
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(f.filial);
    q.ParamByName(QStringLiteral("TXTDEP")).SetAsString(f.departamento.isEmpty() ? QStringLiteral("Todos") : f.textoDepartamento);
    for (int i = 0; i < 4; ++i) {
        q.ParamByName(QStringLiteral("TXTCL%1").arg(i + 1))
            .SetAsString(f.classes[i].isEmpty() ? QStringLiteral("Todos") : f.textosClasses[i]);
        q.ParamByName(QStringLiteral("NOMCL%1").arg(i + 1)).SetAsString(f.titulosClasses[i] + QLatin1Char(':'));
        // Array position i stands for column CLASS(i + 1): classes[2] = "15" adds PRO.CLASS3 =
        // :CLASS3 and binds 15. Text that is no number would become 0 through toLongLong.
        if (!f.classes[i].isEmpty())
            q.ParamByName(QStringLiteral("CLASS%1").arg(i + 1)).SetAsInteger(f.classes[i].toLongLong());
    }
    if (!f.departamento.isEmpty())
        q.ParamByName(QStringLiteral("DEPART")).SetAsInteger(f.departamento.toLongLong());
    if (f.umProduto) {
        q.ParamByName(QStringLiteral("FILMAT")).SetAsString(f.filmat);
        q.ParamByName(QStringLiteral("CODMAT")).SetAsString(f.codmat);
        q.ParamByName(QStringLiteral("CODCOR")).SetAsInteger(f.codcor);
        q.ParamByName(QStringLiteral("CODTAM")).SetAsInteger(f.codtam);
    }
    q.Open();
    return !q.IsEmpty();
}

void TdmMovInven::AbreMovimentos(const TFiltroMovInven& f)
{
    // The list is positional: the department first, then the four classes, with the word null
    // holding the place of an unused one. Department 7 with only the second class set to 12 gives
    // 7, null, 12, null, null.
    QStringList filtros{f.departamento.isEmpty() ? QStringLiteral("null") : f.departamento};
    for (const QString& c : f.classes)
        filtros << (c.isEmpty() ? QStringLiteral("null") : c);
    QString sql;
    MontaSqlMovimentoCustoMedio(f.filial, f.filmat, f.codmat, f.codcor, f.codtam, f.inicio, f.fim, true, f.umProduto,
                                &filtros, sql);
    qrMovimentos->Close();
    qrMovimentos->SQL().Clear();
    qrMovimentos->SQL().Add(sql);
    qrMovimentos->Open();
}

void TdmMovInven::Fecha()
{
    // The linked ledger is closed before its master.
    for (TZQuery* q : {qrMovimentos, qrItens})
        q->Close();
}
