// The reads of the register's data module that the imports of a purchase need: the
// registered purchases of a supplier note and access key, the supplier of an NF-e issuer,
// and the duplicate test of the save.
#include "ZVUConcorrencia.h"
#include "ZVDCDCOM.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"

namespace {
QString N(const char* nome) { return QString::fromLatin1(nome); }
QString Sql(const char* t) { return QString::fromLatin1(t); }
} // namespace

// Each optional condition is added to the text and bound further down under the same trimmed test,
// so the two tests must change together. A parameter bound without its condition, or the reverse,
// breaks the statement.
int TdmRegCompras::ContaComprasNotaChave(const QString& filfor, const QString& codfor, const QString& numnot,
                                         const QString& subser, const QString& chave)
{
    // Without a full supplier and note key nothing is queried, and the 0 reads the same as "no
    // such purchase" to the caller.
    if (filfor.trimmed().isEmpty() || codfor.trimmed().isEmpty() || numnot.trimmed().isEmpty())
        return 0;
    TZQuery q(m_geral);
    QStringList sql{Sql("SELECT COUNT(*) AS QTDE FROM TV_COM COM"),
                    Sql(" WHERE COM.FILFOR = :FILFOR AND COM.CODFOR = :CODFOR AND COM.NUMNOT = :NUMNOT"),
                    Sql("   AND COM.FLGEST IN ('Q','A')")};
    if (!subser.trimmed().isEmpty())
        sql << Sql("   AND TRIM(COM.SUBSER) = :SUBSER");
    if (!chave.trimmed().isEmpty())
        sql << Sql("   AND TRIM(COM.CHAVEA) = :CHAVEA");
    q.SQL().Assign(sql);
    q.ParamByName(N("FILFOR")).SetAsString(filfor);
    q.ParamByName(N("CODFOR")).SetAsString(codfor);
    // NUMNOT is compared as stored, right-aligned in nine positions: "1234" is bound as five
    // blanks followed by 1234. Only the subseries and the access key are compared trimmed.
    q.ParamByName(N("NUMNOT")).SetAsString(PreencheEsquerda(numnot.trimmed(), QLatin1Char(' '), 9));
    if (!subser.trimmed().isEmpty())
        q.ParamByName(N("SUBSER")).SetAsString(subser.trimmed());
    if (!chave.trimmed().isEmpty())
        q.ParamByName(N("CHAVEA")).SetAsString(chave.trimmed());
    q.Open();
    return int(q.FieldByName(N("QTDE")).AsInteger());
}

bool TdmRegCompras::NotaJaRegistradaGravacao(const QString& filfor, const QString& codfor, const QString& numnot,
                                             const QString& subser, const QString& chave)
{
    // A second import of the same note waits here and then finds the first one.
    TravaFornecedorGravacao(filfor, codfor);
    // The count must come after the lock. The other way round, two saves could both count 0 before
    // either had stored its purchase.
    return ContaComprasNotaChave(filfor, codfor, numnot, subser, chave) > 0;
}

void TdmRegCompras::TravaFornecedorGravacao(const QString& filfor, const QString& codfor)
{
    // The lock is taken on m_geral, the connection ContaComprasNotaChave also reads from, so the
    // save's transaction has to be open on that same connection.
    TravaFornecedor(*m_geral, filfor, codfor);
}

// Borrows the shared qr_Geral, replacing its text and closing whatever it held, so a caller must
// not be reading from that query. A partner that is not found leaves `simples` false.
bool TdmRegCompras::LeFornecedorXML(const QString& filcli, const QString& codcli, bool& simples)
{
    simples = false;
    TZQuery* q = qr_Geral;
    q->Close();
    q->SQL().Assign({Sql("SELECT FILCLI, CODCLI, SIMPLE FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    q->ParamByName(N("FILCLI")).SetAsString(filcli);
    q->ParamByName(N("CODCLI")).SetAsString(codcli);
    q->Open();
    const bool achou = !q->IsEmpty();
    // SIMPLE has to be read before the Close below, while the row is still current.
    if (achou)
        simples = q->FieldByName(N("SIMPLE")).AsString().trimmed() == QLatin1String("T");
    q->Close();
    return achou;
}

int TdmRegCompras::MarcaCompraIntegracao(const QStringList& chave)
{
    // The list is positional: branch, note, supplier, series. A list of another size changes
    // nothing and answers 0.
    if (chave.size() != 4)
        return 0;
    TZQuery q(m_geral);
    // The present FLGEST is not tested, so marking a note a second time still counts its row.
    q.SQL().Assign({Sql("UPDATE TI_COM SET FLGEST = 'Q'"),
                    Sql(" WHERE CODFIL = :CODFIL AND NUMNOT = :NUMNOT AND CODFOR = :CODFOR AND CODSER = :CODSER")});
    q.ParamByName(N("CODFIL")).SetAsString(chave[0]);
    q.ParamByName(N("NUMNOT")).SetAsString(chave[1]);
    q.ParamByName(N("CODFOR")).SetAsString(chave[2]);
    q.ParamByName(N("CODSER")).SetAsString(chave[3]);
    return q.ExecSQL();
}

QString TdmRegCompras::ReferenciaGrade(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    if (codmat.trimmed().isEmpty())
        return QString();
    TZQuery q(m_geral);
    q.SQL().Assign({Sql("SELECT REFPRO FROM ZV_GRA"),
                    Sql(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM")});
    q.ParamByName(N("FILMAT")).SetAsString(filmat);
    q.ParamByName(N("CODMAT")).SetAsString(codmat);
    q.ParamByName(N("CODCOR")).SetValue(codcor);
    q.ParamByName(N("CODTAM")).SetValue(codtam);
    q.Open();
    // An empty answer means either no such grade or a grade with a blank REFPRO; the caller cannot
    // tell them apart.
    return q.IsEmpty() ? QString() : q.FieldByName(N("REFPRO")).AsString().trimmed();
}
