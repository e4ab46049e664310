/*
 * Reads what the balance-by-grade screen needs: a product, the items of its grade, the balance
 * matrix and the configuration. The usual path is AbreProduto, then ItensGrade with the grade code
 * of the product, then AbrePesquisa with those items, whose SQL comes from MontaSqlSaldoGrade. The
 * queries stay open between calls so that their rows can be read, until the next opening or
 * FechaTudo. Classes and TabelaPadrao share one configuration query.
 */
#include "ZVDSLGRA.h"

#include "ZVUDataSet.h"

TdmSaldoGrade::TdmSaldoGrade(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmSaldoGrade"));
    // Each query gets the module as its parent, so Qt deletes it with the module.
    auto nova = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        return q;
    };
    qrProduto = nova("qrProduto");
    qrSubdivisao = nova("qrSubdivisao");
    qrPesquisa = nova("qrPesquisa");
    qrConfig = nova("qrConfig");
    for (const char* l : {"SELECT SUB.NOMEXT, DGR.GRAATI, SUB.CODITE, TSB.CODTAB, SUB.ORDSUB, TSB.CODSAL",
                          "  FROM TD_GRA DGR INNER JOIN ZV_SUB SUB ON SUB.CODSUB = DGR.CODSUB",
                          "       INNER JOIN TD_SUB TSB ON TSB.CODTAB = SUB.CODSUB",
                          " WHERE DGR.CODTAB = :CODGRA", " ORDER BY SUB.ORDSUB, SUB.NOMEXT"})
        qrSubdivisao->SQL().Add(QString::fromLatin1(l));
    // PREVAR joins the branch and the code of the price table into one key: FILPRE '01' with
    // CODPRE 5 gives '015'.
    qrConfig->SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4, FILPRE || TRIM(TO_CHAR(CODPRE)) AS PREVAR FROM ZV_CFG"));
}

TdmSaldoGrade::~TdmSaldoGrade() = default;

bool TdmSaldoGrade::AbreProduto(const QString& refbas, const QString& filmat, const QString& codmat)
{
    TZQuery& q = *qrProduto;
    q.Close();
    q.SQL().Clear();
    // The outer joins keep a product that has no class or department; the missing names simply
    // come back null.
    for (const char* l : {"SELECT PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, PRO.CODGRA,",
                          "       CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, DEP.DESDEP",
                          "  FROM ZV_PRO PRO LEFT OUTER JOIN TD_CL1 CL1 ON CL1.CODTAB = PRO.CLASS1",
                          "       LEFT OUTER JOIN TD_CL2 CL2 ON CL2.CODTAB = PRO.CLASS2",
                          "       LEFT OUTER JOIN TD_CL3 CL3 ON CL3.CODTAB = PRO.CLASS3",
                          "       LEFT OUTER JOIN TD_CL4 CL4 ON CL4.CODTAB = PRO.CLASS4",
                          "       LEFT OUTER JOIN TD_DEP DEP ON DEP.CODTAB = PRO.DEPART"})
        q.SQL().Add(QString::fromLatin1(l));
    // The base reference wins when it is given, and filmat and codmat are then ignored. The
    // parameters are set after the WHERE line is added, because that line is what creates them.
    if (!refbas.isEmpty()) {
        q.SQL().Add(QStringLiteral(" WHERE PRO.REFBAS = :REFBAS"));
        q.ParamByName(QStringLiteral("REFBAS")).SetAsString(refbas);
    } else {
        q.SQL().Add(QStringLiteral(" WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT"));
        q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
        q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    }
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return false;
    }
    return true;
}

QVector<TItemSubdivisao> TdmSaldoGrade::ItensGrade(int grade)
{
    QVector<TItemSubdivisao> itens;
    TZQuery& q = *qrSubdivisao;
    q.Close();
    q.ParamByName(QStringLiteral("CODGRA")).SetAsInteger(grade);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        bool ok = false;
        // The conversion drops leading zeros, so "007" becomes 7, while "A1" or a blank code
        // leaves ok false.
        const int codigo = q.FieldByName(QStringLiteral("CODITE")).AsString().trimmed().toInt(&ok);
        if (!ok)
            continue; // an item code that is no number names no grade item
        TItemSubdivisao i;
        i.codite = codigo;
        i.nome = q.FieldByName(QStringLiteral("NOMEXT")).AsString().trimmed();
        i.codsal = q.FieldByName(QStringLiteral("CODSAL")).Value();
        itens << i;
    }
    return itens;
}

void TdmSaldoGrade::AbrePesquisa(const TParametrosSaldoGrade& p, const QVector<TItemSubdivisao>& itens)
{
    qrPesquisa->Close();
    qrPesquisa->SQL().Clear();
    // Switched off before the text is added, since the builder delivers complete SQL and no
    // parameter is set here.
    qrPesquisa->ParamCheck = false;
    qrPesquisa->SQL().Add(MontaSqlSaldoGrade(p, itens));
    qrPesquisa->Open();
}

QStringList TdmSaldoGrade::Classes()
{
    // Closing first forces a fresh read of ZV_CFG. The row then stays open and serves TabelaPadrao
    // as well.
    qrConfig->Close();
    qrConfig->Open();
    QStringList r;
    for (const char* c : {"CLASS1", "CLASS2", "CLASS3", "CLASS4"})
        r << (qrConfig->IsEmpty() ? QString() : qrConfig->FieldByName(QString::fromLatin1(c)).AsString().trimmed());
    return r;
}

QString TdmSaldoGrade::TabelaPadrao()
{
    // An open row is reused, so the value is as recent as the last opening; call Classes or
    // FechaTudo first to have it read again.
    if (!qrConfig->Active())
        qrConfig->Open();
    return qrConfig->IsEmpty() ? QString() : qrConfig->FieldByName(QStringLiteral("PREVAR")).AsString().trimmed();
}

void TdmSaldoGrade::FechaTudo()
{
    for (TZQuery* q : {qrPesquisa, qrProduto, qrSubdivisao, qrConfig})
        q->Close();
}
