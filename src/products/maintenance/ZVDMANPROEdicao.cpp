// What the editing rules of the bulk product maintenance read from the database: the grade
// item that already uses a reference, a product's lots and an NCM code's situation.
#include "ZVDMANPRO.h"

#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

namespace {

// The grade items of the products with their division and subdivision items (an item without
// a division or subdivision row still counts), the text naming the product: the description,
// its detail text (ESPMAT), the items' long names, then its code.
const char* const kProdutoDaReferencia =
    "SELECT '\"' || COALESCE(RTRIM(PRO.DESMAT), '')"
    " || CASE WHEN ISNULL(PRO.ESPMAT) = 'F' THEN ' - ' || PRO.ESPMAT ELSE '' END"
    " || CASE WHEN GRA.CODCOR <> 0 THEN ' - ' || COALESCE(DIV.NOMEXT, '') ELSE '' END"
    " || CASE WHEN GRA.CODTAM <> 0 THEN ' - ' || COALESCE(SUB.NOMEXT, '') ELSE '' END"
    " || '\", Código: ' || PRO.FILMAT || '-' || LTRIM(PRO.CODMAT) AS PRODUTO";
// Left joins keep an item whose CODCOR or CODTAM has no division or subdivision row. The codes are
// cast to text because CODITE is compared as text.
const char* const kJuncoesItem =
    " FROM ZV_PRO PRO"
    " INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"
    " LEFT JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRA.CODCOR AS VARCHAR(10))"
    " LEFT JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10))";
// Goes into both halves of the query when the caller names its own item, so that item's own
// reference is not reported as a repetition.
const char* const kOutroItem =
    " AND NOT (GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM)";

} // namespace

// Looks for the reference twice, in the items' REFPRO and in the ZV_EAN codes, and returns the
// text of the first product found, or an empty string. A list of any size but four means there is
// no own item, so nothing is left out.
QString TdmManPro::ProdutoComReferencia(const QString& referencia, const QVariantList& itemProprio)
{
    const bool proprio = itemProprio.size() == 4;
    const QString outro = proprio ? QString::fromLatin1(kOutroItem) : QString();
    TZQuery q;
    q.SQL().Add(QString::fromUtf8(kProdutoDaReferencia) + QString::fromLatin1(kJuncoesItem));
    q.SQL().Add(QStringLiteral(" WHERE TRIM(GRA.REFPRO) = :REFERENCIA") + outro);
    // UNION drops equal texts, so an item holding the reference in both places counts once. Both
    // halves name the same :REFERENCIA, which is set once, trimmed like the columns.
    q.SQL().Add(QStringLiteral("UNION"));
    q.SQL().Add(QString::fromUtf8(kProdutoDaReferencia) + QString::fromLatin1(kJuncoesItem));
    q.SQL().Add(QStringLiteral(" INNER JOIN ZV_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT"
                               " AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM"));
    q.SQL().Add(QStringLiteral(" WHERE TRIM(EAN.CODEAN) = :REFERENCIA") + outro);
    q.SQL().Add(QStringLiteral("ORDER BY 1"));
    q.ParamByName(QStringLiteral("REFERENCIA")).SetAsString(referencia.trimmed());
    if (proprio) {
        const char* const chaves[] = {"FILMAT", "CODMAT", "CODCOR", "CODTAM"};
        for (int i = 0; i < 4; ++i)
            q.ParamByName(QString::fromLatin1(chaves[i])).SetValue(itemProprio.at(i));
    }
    q.Open();
    const QString produto = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("PRODUTO")).AsString();
    q.Close();
    return produto;
}

int TdmManPro::QuantidadeLotes(const QString& filmat, const QString& codmat)
{
    TZQuery q;
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS QTD"));
    q.SQL().Add(QStringLiteral("FROM ZV_LOT"));
    q.SQL().Add(QStringLiteral("WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    // COUNT(*) without grouping yields one row even for a product with no lots, so the field is
    // read without an IsEmpty test.
    const int n = int(q.FieldByName(QStringLiteral("QTD")).AsInteger());
    q.Close();
    return n;
}

TSituacaoNcmManPro TdmManPro::SituacaoNCM(const QString& codigo)
{
    qr_NCM->Close();
    qr_NCM->ParamByName(QStringLiteral("CODNCM")).SetAsString(codigo.trimmed());
    // Closes the shared query on each way out, including an error in Open. The returned value is
    // worked out before this destructor runs.
    struct Fecha {
        TZQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{qr_NCM};
    qr_NCM->Open();
    if (qr_NCM->IsEmpty())
        return TSituacaoNcmManPro::Inexistente;
    // Only an FLGATI of exactly 'F' means deactivated; null or another value counts as active.
    return qr_NCM->FieldByName(QStringLiteral("FLGATI")).AsString() == QLatin1String("F") ? TSituacaoNcmManPro::Desativado
                                                                                            : TSituacaoNcmManPro::Ativo;
}

// True only for a filled reference no other item uses. A blank one gives false without a message,
// a repeated one gives false after a warning naming the product.
bool VerificaReferenciaUnica(const QString& referencia, const QVariantList& itemProprio)
{
    if (referencia.trimmed().isEmpty())
        return false;
    const QString produto = CriaDmManPro()->ProdutoComReferencia(referencia, itemProprio);
    if (produto.isEmpty())
        return true;
    MostraMensagem(QStringLiteral("Referência repetida: ") + QStringLiteral("\r\n") + produto, QStringLiteral("Aviso"), 1);
    return false;
}
