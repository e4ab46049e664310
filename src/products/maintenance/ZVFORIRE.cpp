/*
 * Fills a read-only grid with the reservations of one item by running one fixed SQL text with four
 * bound keys. The constructor loads the SQL and ties the grid to the query but opens nothing, so
 * the grid has no rows of its own until ConsultaReservas binds the keys and opens the query. Each
 * further call closes the query and runs it again for the new item. Query, layout and grid are
 * children of the widget, so Qt destroys them with it.
 */
#include "ZVFORIRE.h"

#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QVBoxLayout>

namespace {
// Both halves read the same item parameters and the same cut-off; each parameter is set
// once and serves both. Documents: a quote is "branch/number", a sale
// "branch/series-ECF-number"; the customer is a person's name and last name, a company's name.
const char* const kConsulta[] = {
    "SELECT INT.CODFIL AS \"Filial\", INT.DATOPE AS \"Reservado Desde\", INT.NUMDOC AS \"Documento\",",
    "       INT.DESTIP AS \"Tipo\", INT.QTDITE AS \"Quantidade\", INT.NOMCLI AS \"Cliente\"",
    "  FROM (SELECT COALESCE(IOR.FILRES, IOR.CODFIL) AS CODFIL, IOR.QTDITE AS QTDITE,",
    "               CAST('Orçamento' AS VARCHAR(40)) AS DESTIP,",
    "               CAST(ORC.CODFIL || '/' || ORC.NUMPED AS VARCHAR(20)) AS NUMDOC, ORC.PED_EM AS DATOPE,",
    "               CAST(CASE WHEN CLI.FLGTIP = 0 THEN CLI.NOMCLI || ' ' || COALESCE(CLI.ULTNOM, '')",
    "                         ELSE CLI.NOMCLI END AS VARCHAR(95)) AS NOMCLI",
    "          FROM ZV_ORC ORC",
    "         INNER JOIN ZV_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN",
    "         INNER JOIN ZV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED",
    "         INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT",
    "                                   AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM",
    "         INNER JOIN ZV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI",
    "         CROSS JOIN ZV_CFG CFG",
    "         WHERE IOR.FLGEST = 'R'",
    "           AND IOR.FILMAT = :filmat AND IOR.CODMAT = :codmat AND IOR.CODCOR = :codcor AND IOR.CODTAM = :codtam",
    "           AND ORC.PED_EM > COALESCE(CFG.IGNORA_RESERVA, TO_DATE('01/01/1980', 'DD/MM/YYYY'))",
    "        UNION ALL",
    "        SELECT COALESCE(RES.FILRES, RES.CODFIL) AS CODFIL,",
    "               COALESCE(RES.QTDPEN, 0) - COALESCE(RES.QTDFUT, 0) AS QTDITE,",
    "               CAST(NAT.NATURE AS VARCHAR(40)) AS DESTIP,",
    "               CAST(VEN.CODFIL || '/' || COALESCE(VEN.CODSER, '') || '-' || COALESCE(TRIM(VEN.NUMECF), '') || '-'",
    "                    || COALESCE(TRIM(VEN.NUMNOT), '') AS VARCHAR(20)) AS NUMDOC, VEN.DATHOR AS DATOPE,",
    "               CAST(CASE WHEN CLI.FLGTIP = 0 THEN CLI.NOMCLI || ' ' || COALESCE(CLI.ULTNOM, '')",
    "                         ELSE CLI.NOMCLI END AS VARCHAR(95)) AS NOMCLI",
    "          FROM ZV_IVE RES",
    "         INNER JOIN ZV_VEN VEN ON VEN.CODFIL = RES.CODFIL AND VEN.SEQUEN = RES.SEQUEN",
    "         INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT",
    "         INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = RES.FILMAT AND IPR.CODMAT = RES.CODMAT",
    "                                   AND IPR.CODCOR = RES.CODCOR AND IPR.CODTAM = RES.CODTAM",
    "         INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI",
    "         CROSS JOIN ZV_CFG CFG",
    "         WHERE RES.LANEST IN ('R')",
    "           AND RES.FILMAT = :filmat AND RES.CODMAT = :codmat AND RES.CODCOR = :codcor AND RES.CODTAM = :codtam",
    "           AND RES.SITMOV = 'N'",
    "           AND COALESCE(RES.QTDPEN, 0) - COALESCE(RES.QTDFUT, 0) > 0",
    "           AND RES.VEN_DATHOR > COALESCE(CFG.IGNORA_RESERVA, TO_DATE('01/01/1980', 'DD/MM/YYYY'))) INT",
    " ORDER BY INT.CODFIL, INT.DATOPE, INT.NUMDOC"};
} // namespace

// The inner joins drop a document whose seller, customer or item has no match, and UNION ALL keeps
// equal rows apart, so two identical reservations show as two lines. The cross join expects ZV_CFG
// to hold exactly one row: with none the result is empty, with two each reservation appears twice.
TfreOrigemReservas::TfreOrigemReservas(QWidget* pai, TZConnection* conexao)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("freOrigemReservas"));
    qr_Consulta = new TZQuery(conexao, this);
    qr_Consulta->Name = QStringLiteral("qr_Consulta");
    // The text goes in line by line, decoded as UTF-8 because the literal 'Orçamento' in it is
    // data the user reads in the "Tipo" column.
    for (const char* l : kConsulta)
        qr_Consulta->SQL().Add(QString::fromUtf8(l));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gd_Dados = new TZGrade(this);
    gd_Dados->setObjectName(QStringLiteral("gd_Dados"));
    gd_Dados->ReadOnly = true;
    gd_Dados->Editing = false;
    gd_Dados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_Dados->SetDataSet(qr_Consulta);
    // The first part of each entry must equal a column alias of the SELECT, accents and spaces
    // included; a renamed alias has to be changed here too.
    gd_Dados->SetSelected({QStringLiteral("Filial\t6\tFilial\tT"), QStringLiteral("Reservado Desde\t18\tReservado Desde\tT"),
                           QStringLiteral("Documento\t20\tDocumento\tT"), QStringLiteral("Tipo\t25\tTipo\tT"),
                           QStringLiteral("Quantidade\t12\tQuantidade\tT"), QStringLiteral("Cliente\t40\tCliente\tT")});
    layout->addWidget(gd_Dados);
}

TfreOrigemReservas::~TfreOrigemReservas() = default;

// A sale item with QTDPEN 5 and QTDFUT 2 shows as 3, and with 2 and 2 it drops out, since the
// difference must be above 0. A sale of branch 1 with no series, ECF 2 and number 345 reads
// "1/-2-345": absent parts leave their separators in place.
void TfreOrigemReservas::ConsultaReservas(const QString& filmat, const QString& codmat, const QString& codcor,
                                          const QString& codtam)
{
    try {
        // Closed first, so that the new keys take effect at the Open below instead of leaving the
        // former item's rows on display.
        qr_Consulta->Close();
        qr_Consulta->ParamByName(QStringLiteral("filmat")).SetAsString(filmat);
        qr_Consulta->ParamByName(QStringLiteral("codmat")).SetAsString(codmat);
        qr_Consulta->ParamByName(QStringLiteral("codcor")).SetAsString(codcor);
        qr_Consulta->ParamByName(QStringLiteral("codtam")).SetAsString(codtam);
        qr_Consulta->Open();
        // The fields are walked after the Open, when the result's columns are known, and marked
        // again at each call.
        for (int i = 0; i < qr_Consulta->FieldCount(); ++i)
            qr_Consulta->Fields(i).ReadOnly = true;
    } catch (const EAbort&) {
        // An abort is silent by contract, so it passes on without a message. This handler stands
        // before the general one because handlers are tried in order.
        throw;
    } catch (const std::exception& e) {
        // The program's own exceptions carry their text as a QString in Message(); for any other
        // standard exception what() is read as UTF-8.
        const auto* erro = dynamic_cast<const Exception*>(&e);
        MostraMensagem(QStringLiteral("Não foi possível abrir a consulta. Erro: ")
                           + (erro ? erro->Message() : QString::fromUtf8(e.what())),
                       QStringLiteral("Erro"), 0);
        // The user has been told by now, so the original error is replaced by the silent abort and
        // callers up the stack don't report it a second time.
        throw EAbort();
    }
}
