// TdmPromocoes: the current working row's grade item and price row.
#include "ZvdPromo.h"

#include "ZVUDataSet.h"

namespace {
// Writes a column of the working row even while the window keeps it read-only.
void GravaCampoItem(TZQuery* q, const char* nome, const QVariant& valor)
{
    // The flag is put back to what it was rather than to true, so a column that was writable
    // before the call stays writable.
    TZField& campo = q->FieldByName(QString::fromLatin1(nome));
    const bool somenteLeitura = campo.ReadOnly;
    campo.ReadOnly = false;
    campo.SetValue(valor);
    campo.ReadOnly = somenteLeitura;
}

// Null and blank text count alike as empty; a numeric zero does not.
bool CampoVazio(TZQuery* q, const char* nome)
{
    const TZField& f = q->FieldByName(QString::fromLatin1(nome));
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// The grade item's key of the current row as parameters of a price-row query.
void ParametrosItem(TZQuery* destino, TZQuery* linha)
{
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        destino->ParamByName(QString::fromLatin1(c)).SetValue(linha->FieldByName(QString::fromLatin1(c)).Value());
}

// A row already being inserted or edited keeps its state and pending values.
void ExigeEdicao(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}
} // namespace

// The map is touched only on a match, and quProduto stays open afterwards. Passing null for item
// just tests existence.
bool TdmPromocoes::ExisteProduto(const QString& refpro, QVariantMap* item)
{
    quProduto->Close();
    quProduto->ParamByName(QStringLiteral("REFPRO")).SetAsString(refpro);
    quProduto->Open();
    const bool achou = !quProduto->IsEmpty();
    if (achou && item) {
        item->clear();
        for (int i = 0; i < quProduto->FieldCount(); ++i)
            item->insert(quProduto->Fields(i).FieldName().toUpper(), quProduto->Fields(i).Value());
    }
    return achou;
}

// Leaves the working row in edit or insert state; posting is up to the caller, as ExpandeTodos
// does.
void TdmPromocoes::PreencheTabelaPreco(const QString& filial, const QVariant& codigo)
{
    TZQuery* q = quPromocoes;
    ExigeEdicao(q);
    TZQuery* p = quPreencheTabelaPreco;
    p->Close();
    ParametrosItem(p, q);
    p->ParamByName(QStringLiteral("FILPRE")).SetAsString(filial);
    p->ParamByName(QStringLiteral("CODPRE")).SetValue(codigo);
    p->Open();
    GravaCampoItem(q, "TPRFIL", filial);
    GravaCampoItem(q, "TPRCOD", codigo);
    if (p->IsEmpty()) {
        // With no price row, a non-blank branch still fills FILPRE, so VerificaPromocoes counts
        // the row as having a table and goes on to validate it.
        GravaCampoItem(q, "FILPRE", filial);
        GravaCampoItem(q, "SEQPRE", QVariant());
    } else {
        GravaCampoItem(q, "FILPRE", p->FieldByName(QStringLiteral("FILPRE")).Value());
        GravaCampoItem(q, "SEQPRE", p->FieldByName(QStringLiteral("SEQUEN")).Value());
        const TZField& precov = p->FieldByName(QStringLiteral("PRECOV"));
        // A null, zero or negative price leaves PRECOV as it stood; 12.50 replaces it.
        if (!precov.IsNull() && precov.AsCurrency() > Currency())
            GravaCampoItem(q, "PRECOV", precov.Value());
    }
    p->Close();
}

// A false result has side effects: the table is cleared from the row, which is left in edit, or
// the row is deleted when nothing else is filled. Callers must therefore check whether the row
// survived: VerificaPromocoes compares RecordCount, ExpandeTodos looks for dsBrowse.
bool TdmPromocoes::ValidaTabelaPreco()
{
    TZQuery* q = quPromocoes;
    TZQuery* v = quValidaTabelaPreco;
    v->Close();
    ParametrosItem(v, q);
    v->ParamByName(QStringLiteral("FILPRE")).SetValue(q->FieldByName(QStringLiteral("FILPRE")).Value());
    v->ParamByName(QStringLiteral("SEQUEN")).SetValue(q->FieldByName(QStringLiteral("SEQPRE")).Value());
    v->Open();
    const bool existe = !v->IsEmpty();
    v->Close();
    if (existe)
        return true;
    ExigeEdicao(q);
    GravaCampoItem(q, "SEQPRE", QVariant());
    GravaCampoItem(q, "DESPRE", QVariant());
    // DESPRE was cleared just above, so the other four columns decide.
    if (CampoVazio(q, "REFPRO") && CampoVazio(q, "DESPRE") && CampoVazio(q, "APEPGT") && CampoVazio(q, "PRECOP")
        && CampoVazio(q, "DATVAL"))
        q->Delete();
    return false;
}
