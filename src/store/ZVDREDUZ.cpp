/*
 * Loads a Z reduction for correction, or prepares a new one from the reduction before it, then
 * checks and saves it. Carrega fills QryEcf with one row per totaliser, RecalculaImposto renews a
 * row's tax from its typed value, and SomaAliquotas adds the typed values up. DiferencaReducao
 * sets that sum against the rise of the general total, and ConfereReducao demands a difference of
 * zero. Grava relies on those checks having passed. The flag m_calculando stops RecalculaImposto
 * while Carrega and Grava fill rows themselves.
 */
#include "ZVDREDUZ.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QDateTime>

TdmReducaoZ* dmReducaoZ = nullptr;

TdmReducaoZ* CriaDmReducaoZ()
{
    // Shares one instance with the start-up registration below; whichever runs first creates it.
    if (!dmReducaoZ)
        dmReducaoZ = new TdmReducaoZ(nullptr);
    return dmReducaoZ;
}

static TRegistraCriacaoInicial s_criacao(0, "dmReducaoZ", [](QObject* dono) -> QObject* {
    if (!dmReducaoZ)
        dmReducaoZ = new TdmReducaoZ(dono);
    return dmReducaoZ;
});

namespace {
// The totaliser's name, rate, typed value and order, as both queries compute them.
const char* const ColunasNome =
    "SELECT CASE WHEN ECF.TIPTOT = 'O' THEN"
    "            CASE ECF.TOTALI WHEN 'DESC' THEN 'Desconto ICMS' WHEN 'ACRE' THEN 'Acréscimo ICMS' WHEN 'ISEN' THEN 'Isento'"
    "                            WHEN 'NAOT' THEN 'Não Tributado' WHEN 'SUBS' THEN 'Substituído' WHEN 'CANC' THEN 'Cancelado' END"
    "       ELSE CASE ECF.TIPTOT WHEN 'M' THEN 'ICMS ' ELSE 'ISS ' END"
    "            || SUBSTR(ECF.TOTALI, 1, 2) || ',' || SUBSTR(ECF.TOTALI, 3, 2) || ' %' END AS DESTOT,"
    "       CASE WHEN ECF.TIPTOT = 'O' THEN NULL ELSE CAST(ECF.TOTALI AS NUMERIC(8,2)) / 100 END AS PERBAS,"
    "       CASE WHEN ECF.TIPTOT = 'O' THEN ECF.VLRTOT ELSE ECF.VLRBAS END AS VLRDIG,"
    "       CASE WHEN ECF.TIPTOT = 'O' THEN 'A' ELSE 'B' END AS ORDENACAO,";
// The outer join keeps totalisers that have no day record, with the DIA columns null. CNT_RO is
// part of the match because one day may hold several reductions, one for each CRO.
const char* const DiaDoEcf = "  LEFT OUTER JOIN TR_ECF DIA ON DIA.CODFIL = ECF.CODFIL AND DIA.NUMECF = ECF.NUMECF"
                             " AND DIA.DATOPE = ECF.DATOPE AND DIA.CNT_RO = ECF.CNT_RO";

// DATOPE is compared without TRUNC in QryEcf, so dates are bound and stored at midnight.
QDateTime Dia(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
} // namespace

// Works on the scaled integers, so no binary fraction can shift a cent. With 17% of 10.55, the
// product 179.35 is cut to 179 cents, giving 1.79. QryEcf truncates its IMPOST to two places in
// the same way, so a stored row and a recalculated one agree.
Currency ImpostoAliquota(Currency perbas, Currency valor)
{
    // cents = rate% x value / 100 x 100, truncated toward zero
    const __int128 centavos = __int128(perbas.Bruto()) * __int128(valor.Bruto()) / (__int128(Currency::Escala) * Currency::Escala);
    // Turns whole cents back into the raw scale of Currency. The product above is taken in 128
    // bits because two raw 64-bit values multiplied can exceed 64 bits.
    return Currency::DoBruto(int64_t(centavos) * (Currency::Escala / 100));
}

// Gives no value when either text is not a number, which ConfereReducao refuses just like a
// difference other than zero.
std::optional<Currency> TotalBrutoReducao(const QString& gtInicial, const QString& gtFinal)
{
    Currency inicial, final_;
    if (!Currency::Converte(gtInicial.trimmed(), inicial) || !Currency::Converte(gtFinal.trimmed(), final_))
        return std::nullopt;
    // Each total is rounded before the subtraction: 1000.00 and 1500.50 give 500.50. The result is
    // negative when the final total is the smaller.
    return ArredondaValor(final_, 2) - ArredondaValor(inicial, 2);
}

// Zero means that the typed totalisers account for the whole rise of the general total, for
// example 500.50 against a sum of 500.50.
Currency DiferencaReducao(Currency totalBruto, Currency soma) { return ArredondaValor(totalBruto, 2) - ArredondaValor(soma, 2); }

// Stops at the first refusal and sets foco to the field to correct. Blank fields are tested before
// their contents, so the message for a missing value comes ahead of the one for a wrong value.
QString ConfereReducao(const TDadosReducao& d, TCampoReducao& foco)
{
    using C = TCampoReducao;
    auto recusa = [&foco](C campo, const char* texto) {
        foco = campo;
        return QString::fromUtf8(texto);
    };
    if (d.cooInicial.trimmed().isEmpty())
        return recusa(C::CooInicial, "Informe valor de operação inicial.");
    if (d.cooFinal.trimmed().isEmpty())
        return recusa(C::CooFinal, "Informe valor de operação final.");
    // Compared as numbers, since as text 9 would come after 10. Equal values pass.
    if (d.cooInicial.trimmed().toLongLong() > d.cooFinal.trimmed().toLongLong())
        return recusa(C::CooFinal, "COO final deve ser maior ou igual ao inicial.");
    if (d.cro.trimmed().isEmpty())
        return recusa(C::Cro, "Informe contador de reinício de operação.");
    if (d.gtInicial.trimmed().isEmpty())
        return recusa(C::GtInicial, "Informe valor do totalizador geral inicial.");
    if (d.gtFinal.trimmed().isEmpty())
        return recusa(C::GtFinal, "Informe valor do totalizador geral final.");
    Currency inicial, final_;
    if (!Currency::Converte(d.gtInicial.trimmed(), inicial))
        return recusa(C::GtInicial, "Informe valor numérico para totalizador geral inicial.");
    // Zero is refused too, so a reduction needs an initial general total above zero.
    if (inicial <= Currency())
        return recusa(C::GtInicial, "Informe valor positivo para totalizador geral inicial.");
    if (!Currency::Converte(d.gtFinal.trimmed(), final_))
        return recusa(C::GtFinal, "Informe valor numérico para totalizador geral final.");
    if (final_ <= Currency())
        return recusa(C::GtFinal, "Informe valor positivo para totalizador geral final.");
    if (inicial > final_)
        return recusa(C::GtFinal, "Totalizador geral final deve ser maior ou igual ao inicial.");
    // The difference is not worked out here but taken from the caller, who must refresh it after
    // each change to a total or typed value. An unset one is refused as well.
    if (!d.diferenca || *d.diferenca != Currency())
        return recusa(C::GtFinal, "A diferença entre o total bruto e o somatório das alíquotas deve ser zero.");
    foco = C::Nenhum;
    return QString();
}

TdmReducaoZ::TdmReducaoZ(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmReducaoZ"));
    QryEcf = new TZQuery(m_conexao, this);
    QryEcf->setObjectName(QStringLiteral("QryEcf"));
    QryEcf->Name = QryEcf->objectName();
    // Edits stay in the cache until Grava applies them through UpdEcf.
    QryEcf->CachedUpdates = true;
    QryEcf->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // Code 1700 of type M shows as "ICMS 17,00 %" with PERBAS 17. Rows of type O have no rate or
    // tax and sort first. VLRDIG is the amount the user types: VLRTOT for type O, VLRBAS for the
    // rest. With SO_CHAVE at 0 the query returns rows that match the CRZ or the date; at 1 it
    // returns only those that match both.
    QryEcf->SQL().Assign(
        {QString::fromUtf8(ColunasNome),
         QStringLiteral("       CASE WHEN ECF.TIPTOT = 'O' THEN NULL"),
         QStringLiteral("            ELSE TRUNC(CAST(ECF.VLRBAS * CAST(ECF.TOTALI AS NUMERIC(8,2)) / 10000 AS NUMERIC(18,4)), 2) END AS IMPOST,"),
         QStringLiteral("       'T' AS EXISTE, ECF.CODFIL, ECF.NUMECF, ECF.DATOPE, ECF.TOTALI, ECF.NUMSER, ECF.CNT_RZ, ECF.CNTOPE,"),
         QStringLiteral("       ECF.VLRTOT, ECF.VLR_GT, ECF.VLRBAS, ECF.TIPTOT, ECF.CODSER, ECF.CNT_RO,"),
         QStringLiteral("       DIA.CUPINI, DIA.GT_INI, DIA.MANUAL, DIA.DIAFEC"),
         QStringLiteral("  FROM ZV_ECF ECF"), QString::fromLatin1(DiaDoEcf),
         QStringLiteral(" WHERE ECF.CODFIL = :CODFIL"), QStringLiteral("   AND ECF.NUMECF = :NUMECF"),
         QStringLiteral("   AND (ECF.CNT_RZ = :CNT_RZ"), QStringLiteral("   OR  ECF.DATOPE = :DATOPE)"),
         QStringLiteral("   AND (:SO_CHAVE = 0 OR (ECF.CNT_RZ = :CNT_RZ AND ECF.DATOPE = :DATOPE))"),
         QStringLiteral(" ORDER BY ORDENACAO, DESTOT")});
    UpdEcf = new TZELVARUpdateSQL(this);
    UpdEcf->setObjectName(QStringLiteral("UpdEcf"));
    // Only columns of ZV_ECF are written. The typed VLRDIG and the calculated IMPOST are not among
    // them, so Grava must first copy them into VLRTOT and VLRBAS.
    UpdEcf->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, NUMSER, CNT_RZ, CNTOPE, VLRTOT, VLR_GT, VLRBAS,"),
         QStringLiteral("                    TIPTOT, CODSER, CNT_RO)"),
         QStringLiteral("VALUES (:CODFIL, :NUMECF, :DATOPE, :TOTALI, :NUMSER, :CNT_RZ, :CNTOPE, :VLRTOT, :VLR_GT, :VLRBAS,"),
         QStringLiteral("        :TIPTOT, :CODSER, :CNT_RO)")});
    // The row is found by its old key values because Grava may change CNT_RO, which is part of
    // that key. With the new value the update would miss the stored row.
    UpdEcf->ModifySQL().Assign(
        {QStringLiteral("UPDATE ZV_ECF SET CODFIL = :CODFIL, NUMECF = :NUMECF, DATOPE = :DATOPE, TOTALI = :TOTALI, NUMSER = :NUMSER,"),
         QStringLiteral("       CNT_RZ = :CNT_RZ, CNTOPE = :CNTOPE, VLRTOT = :VLRTOT, VLR_GT = :VLR_GT, VLRBAS = :VLRBAS,"),
         QStringLiteral("       TIPTOT = :TIPTOT, CODSER = :CODSER, CNT_RO = :CNT_RO"),
         QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND NUMECF = :OLD_NUMECF AND DATOPE = :OLD_DATOPE"),
         QStringLiteral("   AND TOTALI = :OLD_TOTALI AND TIPTOT = :OLD_TIPTOT AND CNT_RO = :OLD_CNT_RO")});
    QryEcf->SetUpdateObject(UpdEcf);

    QryAnterior = new TZQuery(m_conexao, this);
    QryAnterior->setObjectName(QStringLiteral("QryAnterior"));
    QryAnterior->Name = QryAnterior->objectName();
    // Takes the highest CRZ below the typed one, which need not be the one just before it: with
    // 10, 11 and 13 stored, typing 12 gives 11. MANUAL and DIAFEC are constants meant for the new
    // rows, not values of the earlier day.
    QryAnterior->SQL().Assign({QString::fromUtf8(ColunasNome), QStringLiteral("       ECF.*, 'T' AS MANUAL, 'F' AS DIAFEC,"),
                               QStringLiteral("       DIA.CUPFIM, DIA.GT_FIM"), QStringLiteral("  FROM ZV_ECF ECF"),
                               QString::fromLatin1(DiaDoEcf), QStringLiteral(" WHERE ECF.CODFIL = :CODFIL"),
                               QStringLiteral("   AND ECF.NUMECF = :NUMECF"), QStringLiteral("   AND ECF.CNT_RZ = ("),
                               QStringLiteral("       SELECT MAX(CNT_RZ)"), QStringLiteral("         FROM ZV_ECF"),
                               QStringLiteral("        WHERE CODFIL = :CODFIL"), QStringLiteral("          AND NUMECF = :NUMECF"),
                               QStringLiteral("          AND CNT_RZ < :CNT_RZ)"), QStringLiteral(" ORDER BY ORDENACAO, DESTOT")});
}

TdmReducaoZ::~TdmReducaoZ()
{
    if (dmReducaoZ == this)
        dmReducaoZ = nullptr;
}

// Returns the refusal text, or an empty string with QryEcf open on the rows to edit. After a
// refusal QryEcf is left closed.
QString TdmReducaoZ::Carrega(const QString& filial, const QString& ecf, const QDate& data, int crz)
{
    TZQuery* q = QryEcf;
    q->Close();
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    q->ParamByName(QStringLiteral("NUMECF")).SetAsString(ecf);
    q->ParamByName(QStringLiteral("CNT_RZ")).SetAsInteger(crz);
    q->ParamByName(QStringLiteral("DATOPE")).SetAsDateTime(Dia(data));
    // The wide search comes first so that a clash shows up: the same CRZ on another date, or
    // another CRZ on the same date.
    q->ParamByName(QStringLiteral("SO_CHAVE")).SetAsInteger(0);
    q->Open();
    if (!q->IsEmpty()) {
        // A day may hold several reductions (one per CRO): the checks read the typed one when
        // it is there, else the first found.
        q->First();
        for (int l = 0; l < q->RecordCount(); ++l)
            if (q->ValorLinha(l, q->IndiceCampo(QStringLiteral("CNT_RZ"))).toInt() == crz &&
                q->ValorLinha(l, q->IndiceCampo(QStringLiteral("DATOPE"))).toDate() == data) {
                // ValorLinha counts rows from 0 and SetRecNo from 1. Without an exact match the
                // cursor stays on the first row.
                q->SetRecNo(l + 1);
                break;
            }
        const bool mesmoCrz = q->FieldByName(QStringLiteral("CNT_RZ")).AsInteger() == crz;
        // Comparing the day as text leaves out any time stored in DATOPE.
        const bool mesmaData = q->FieldByName(QStringLiteral("DATOPE")).AsDate().toString(QStringLiteral("dd/MM/yyyy"))
                               == data.toString(QStringLiteral("dd/MM/yyyy"));
        QString recusa;
        // At least one of the two matches, as the query returns no other rows. CRZ 120 stored for
        // another day gives the first refusal, a different CRZ on the typed day the second. The
        // state of the day matters only when both match.
        if (mesmoCrz && !mesmaData)
            recusa = QStringLiteral("Existe um contador de reduções Z com esse número para outra data de operação.");
        else if (!mesmoCrz && mesmaData)
            recusa = QStringLiteral("Existe um outro contador de reduções Z com essa data.");
        else if (q->FieldByName(QStringLiteral("DIAFEC")).AsString() == QLatin1String("T"))
            recusa = QStringLiteral("Não é permitido alterar redução em um dia não fechado.");
        q->Close();
        if (recusa.isEmpty()) {
            // Only the typed reduction is corrected: the other reductions of the day stay as stored.
            q->ParamByName(QStringLiteral("SO_CHAVE")).SetAsInteger(1);
            q->Open();
        }
        return recusa;
    }
    TZQuery* a = QryAnterior;
    a->Close();
    a->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    a->ParamByName(QStringLiteral("NUMECF")).SetAsString(ecf);
    a->ParamByName(QStringLiteral("CNT_RZ")).SetAsInteger(crz);
    a->Open();
    // The new rows copy their totalisers and rates from an earlier reduction, so the first one of
    // a printer cannot be typed in.
    if (a->IsEmpty()) {
        q->Close();
        return QStringLiteral("É necessário que já exista Redução Z neste ECF para que se possa digitar manualmente alguma.");
    }
    m_calculando = true;
    for (a->First(); !a->Eof(); a->Next()) {
        q->Append();
        // CNT_RZ, CNT_RO, VLRTOT and VLRBAS still hold the earlier reduction's values after this
        // copy. Grava replaces all four, so they must not be read as the new ones before that.
        for (const char* c : {"DESTOT", "PERBAS", "CODFIL", "NUMECF", "TOTALI", "NUMSER", "CNT_RZ", "VLRTOT", "VLRBAS", "TIPTOT",
                              "CODSER", "CNT_RO", "MANUAL", "DIAFEC"})
            q->FieldByName(QString::fromLatin1(c)).SetValue(a->FieldByName(QString::fromLatin1(c)).Value());
        q->FieldByName(QStringLiteral("DATOPE")).SetAsDateTime(Dia(data));
        // The amounts start at zero, so the user types each one and nothing of the earlier day
        // enters the sum.
        for (const char* c : {"IMPOST", "VLRDIG", "CNTOPE", "VLR_GT"})
            q->FieldByName(QString::fromLatin1(c)).SetAsCurrency(Currency());
        // F marks a row prepared here, while rows read from ZV_ECF carry T.
        q->FieldByName(QStringLiteral("EXISTE")).SetAsString(QStringLiteral("F"));
        // Where the earlier reduction ended, the new one begins: its final coupon and final
        // general total become the initial values.
        q->FieldByName(QStringLiteral("CUPINI")).SetValue(a->FieldByName(QStringLiteral("CUPFIM")).Value());
        q->FieldByName(QStringLiteral("GT_INI")).SetValue(a->FieldByName(QStringLiteral("GT_FIM")).Value());
        q->FieldByName(QStringLiteral("ORDENACAO")).SetValue(a->FieldByName(QStringLiteral("ORDENACAO")).Value());
        q->Post();
    }
    m_calculando = false;
    q->First();
    return QString();
}

void TdmReducaoZ::RecalculaImposto()
{
    TZQuery* q = QryEcf;
    // Type O rows have no rate to apply. The flag also stops a nested call, should setting IMPOST
    // below lead back here.
    if (m_calculando || q->FieldByName(QStringLiteral("TIPTOT")).AsString() == QLatin1String("O"))
        return;
    m_calculando = true;
    q->FieldByName(QStringLiteral("IMPOST"))
        .SetAsCurrency(ImpostoAliquota(q->FieldByName(QStringLiteral("PERBAS")).AsCurrency(),
                                       q->FieldByName(QStringLiteral("VLRDIG")).AsCurrency()));
    m_calculando = false;
}

// Adds the typed value of every row, those of type O included, not only the rates. It reads rows
// by index, so the cursor and an edit in progress are left alone, and a closed query gives zero.
Currency TdmReducaoZ::SomaAliquotas() const
{
    Currency soma;
    const int coluna = QryEcf->IndiceCampo(QStringLiteral("VLRDIG"));
    for (int l = 0; QryEcf->Active() && l < QryEcf->RecordCount(); ++l)
        soma += CurrencyDeVariant(QryEcf->ValorLinha(l, coluna));
    return soma;
}

void TdmReducaoZ::Grava(const TDadosReducao& d, int crz)
{
    TZQuery* q = QryEcf;
    // Posts the row being edited, so the last typed value is part of what is saved.
    q->CheckBrowseMode();
    // The loop below moves the cursor; the bookmark brings the user back to the same row.
    const TZBookmark marca = q->GetBookmark();
    const Currency gtFinal = Currency::DoTexto(d.gtFinal.trimmed());
    m_calculando = true;
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        q->FieldByName(QStringLiteral("CNTOPE")).SetAsInteger(d.cooFinal.trimmed().toLongLong());
        q->FieldByName(QStringLiteral("CNT_RO")).SetAsInteger(d.cro.trimmed().toLongLong());
        q->FieldByName(QStringLiteral("CNT_RZ")).SetAsInteger(crz);
        q->FieldByName(QStringLiteral("VLR_GT")).SetAsCurrency(gtFinal);
        const Currency valor = q->FieldByName(QStringLiteral("VLRDIG")).AsCurrency();
        // Reverses the choice the query made for VLRDIG. An exempt row typed as 30 is stored with
        // VLRTOT 30 and VLRBAS 0; a 17% row typed as 100 with VLRTOT 17 and VLRBAS 100. The tax is
        // taken from IMPOST as it stands, so it must be up to date by now.
        if (q->FieldByName(QStringLiteral("TIPTOT")).AsString() == QLatin1String("O")) {
            q->FieldByName(QStringLiteral("VLRTOT")).SetAsCurrency(valor);
            q->FieldByName(QStringLiteral("VLRBAS")).SetAsCurrency(Currency());
        } else {
            q->FieldByName(QStringLiteral("VLRTOT")).SetAsCurrency(q->FieldByName(QStringLiteral("IMPOST")).AsCurrency());
            q->FieldByName(QStringLiteral("VLRBAS")).SetAsCurrency(valor);
        }
        q->Post();
    }
    q->GotoBookmark(marca);
    q->EnableControls();
    m_calculando = false;

    // The totalisers and the day record are written in one transaction, because a reduction saved
    // without its initial coupon and general total would not agree with its day.
    TTransacaoEscopo transacao(q->Connection());
    q->ApplyUpdates();
    TZQuery dia(q->Connection());
    // DIAFEC becomes X, and Carrega refuses only T, so the saved reduction can be loaded and
    // corrected again.
    dia.SQL().Assign({QStringLiteral("UPDATE TR_ECF"), QStringLiteral("   SET MANUAL = 'T',"), QStringLiteral("       INTERV = :INTERV,"),
                      QStringLiteral("       QTD_NF = 0,"), QStringLiteral("       DIAFEC = 'X',"), QStringLiteral("       CUPINI = :CUPINI,"),
                      QStringLiteral("       GT_INI = :GT_INI"), QStringLiteral(" WHERE CODFIL = :CODFIL"),
                      QStringLiteral("   AND NUMECF = :NUMECF"), QStringLiteral("   AND DATOPE = :DATOPE"),
                      QStringLiteral("   AND CNT_RO = :CNT_RO")});
    // Read after the loop, so this is the CRO just typed and not the one loaded.
    dia.ParamByName(QStringLiteral("INTERV")).SetValue(q->FieldByName(QStringLiteral("CNT_RO")).Value());
    dia.ParamByName(QStringLiteral("CUPINI")).SetAsInteger(d.cooInicial.trimmed().toLongLong());
    dia.ParamByName(QStringLiteral("GT_INI")).SetAsCurrency(Currency::DoTexto(d.gtInicial.trimmed()));
    // The rows of QryEcf share these four values at this point, so it does not matter on which one
    // the cursor stands.
    for (const char* c : {"CODFIL", "NUMECF", "DATOPE", "CNT_RO"})
        dia.ParamByName(QString::fromLatin1(c)).SetValue(q->FieldByName(QString::fromLatin1(c)).Value());
    dia.ExecSQL();
    transacao.Commit();
    // The cache is cleared only after the server has committed. If an earlier step throws, this is
    // not reached.
    q->CommitUpdates();
}
