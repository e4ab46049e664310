/*
 * Collects what one customer owes into lists on screen and adds the amounts up. A caller loads the
 * customer with AbreCliente, takes its key and document from Cliente into a filter, and passes
 * that to Pesquisa, which composes and opens one SELECT per list; Totais then sums the lists that
 * are open. The invoice and cheque lists may reach other registrations of the same document, while
 * the cash sales stay with the exact key. The invoice details have fixed SQL and follow the
 * current row of their master. The queries are shared state, so a new search replaces the results
 * of the last one.
 */
#include "ZVDDEBIT.h"

#include "ZVDHISPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"

// Set by CriaDmDebitos and cleared by the destructor. An instance constructed directly does not
// register itself here.
TdmDebitos* dmDebitos = nullptr;

TdmDebitos* CriaDmDebitos()
{
    if (!dmDebitos)
        dmDebitos = new TdmDebitos();
    return dmDebitos;
}

// The lambda ignores the QObject it receives, so the module gets no parent, and it goes through
// CriaDmDebitos, so an instance that already exists is reused.
static TRegistraCriacaoInicial s_registro(330, "dmDebitos", [](QObject*) -> QObject* { return CriaDmDebitos(); });

// The tests run in order of precedence: a foreign customer is matched by key even when a document
// is filled in, and the length of the document matters only after that.
TSqlHistorico CondicaoClienteDebitos(const TClienteDebitos& c, bool cheques)
{
    TSqlHistorico r;
    const QString doc = c.numdoc.trimmed();
    const auto porChave = [&] {
        r.linhas << QStringLiteral("FILCLI = :FILCLI AND CODCLI = :CODCLI");
        r.parametros << qMakePair(QStringLiteral("FILCLI"), QVariant(c.filcli.trimmed()))
                     << qMakePair(QStringLiteral("CODCLI"), QVariant(PreencheCodigoParceiro(c.codcli)));
    };
    if (c.estran.trimmed() == QLatin1String("T")) {
        // A false condition keeps the statement valid, so the cheque list opens with no rows
        // instead of staying closed.
        if (cheques)
            r.linhas << QStringLiteral("1 = 0");
        else
            porChave();
    } else if (doc.isEmpty()) {
        porChave();
    } else if (!c.ignoraFiliais && doc.size() == 14) {
        // The wildcard is added in the SQL, so the bound value is just the root: "12345678000190"
        // binds "12345678" and also finds "12345678000270".
        r.linhas << QStringLiteral("NUMDOC LIKE :NUMDOC_PAR || '%'");
        r.parametros << qMakePair(QStringLiteral("NUMDOC_PAR"), QVariant(doc.left(8)));
    } else {
        // Also reached by a 14-character document when ignoraFiliais is on. Another key registered
        // with the same document still matches.
        r.linhas << QStringLiteral("NUMDOC = :NUMDOC");
        r.parametros << qMakePair(QStringLiteral("NUMDOC"), QVariant(doc));
    }
    return r;
}

// Builds and links the queries without opening them. All are children of this object and are freed
// with it.
TdmDebitos::TdmDebitos(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmDebitos"));
    qr_Cliente = Nova("qr_Cliente", {QStringLiteral("SELECT FILCLI, CODCLI, NOMCLI, ULTNOM, ESTRAN, SUBSTR(NUMDOC, 1, 8) AS NUMDOC_PAR, NUMDOC"),
                                     QStringLiteral("  FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    qr_FatAberto = Nova("qr_FatAberto");
    qr_FatPago = Nova("qr_FatPago");
    // One text serves both details. Its parameters :CODFIL and :SEQUEN carry the names of the
    // master fields given to SetMasterSource below.
    const QStringList detalhe{QStringLiteral("SELECT datope, placas, nommot, qtdlit, qtd_km, vlrlan, origem, destin, nomfil, cupfis, tipdeb"),
                              QStringLiteral("  FROM TV_DEB_CCC WHERE filfat = :CODFIL AND seqfat = :SEQUEN ORDER BY datope")};
    qr_DetFatAbertos = Nova("qr_DetFatAbertos", detalhe);
    qr_DetFatPago = Nova("qr_DetFatPago", detalhe);
    qr_NaoFat = Nova("qr_NaoFat");
    qr_AVista_A = Nova("qr_AVista_A");
    qr_AVista_Q = Nova("qr_AVista_Q");
    qr_AVista_C = Nova("qr_AVista_C");
    qr_cheques = Nova("qr_cheques");
    qr_Limite = Nova("qr_Limite");
    // The debits of the current invoice follow it.
    qr_DetFatAbertos->SetMasterSource(qr_FatAberto, QStringLiteral("CODFIL;SEQUEN"));
    qr_DetFatPago->SetMasterSource(qr_FatPago, QStringLiteral("CODFIL;SEQUEN"));
}

TdmDebitos::~TdmDebitos()
{
    // Without this test, destroying a separately constructed instance would clear the pointer to
    // the shared one while it is still in use.
    if (dmDebitos == this)
        dmDebitos = nullptr;
}

TZQuery* TdmDebitos::Nova(const char* nome, const QStringList& sql)
{
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    q->CachedUpdates = true;
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

// When the customer is found the query stays open, because Cliente reads its current row. Lists
// from an earlier search are not touched here.
bool TdmDebitos::AbreCliente(const QString& filcli, const QString& codcli)
{
    qr_Cliente->Close();
    qr_Cliente->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli.trimmed());
    qr_Cliente->ParamByName(QStringLiteral("CODCLI")).SetAsString(PreencheCodigoParceiro(codcli));
    qr_Cliente->Open();
    if (qr_Cliente->IsEmpty()) {
        qr_Cliente->Close();
        return false;
    }
    return true;
}

// Call it after AbreCliente has returned true. The branch choice is not a column, so it comes from
// the caller.
TClienteDebitos TdmDebitos::Cliente(bool ignoraFiliais) const
{
    TClienteDebitos c;
    TZQuery* q = qr_Cliente;
    c.filcli = q->FieldByName(QStringLiteral("FILCLI")).AsString();
    c.codcli = q->FieldByName(QStringLiteral("CODCLI")).AsString();
    c.estran = q->FieldByName(QStringLiteral("ESTRAN")).AsString();
    c.numdoc = q->FieldByName(QStringLiteral("NUMDOC")).AsString();
    c.ignoraFiliais = ignoraFiliais;
    return c;
}

// Fields exist once the query is open, so formatting and locking come after Open. A name in
// valores that the result lacks is skipped.
void TdmDebitos::Abre(TZQuery* q, const TSqlHistorico& sql, const QStringList& valores)
{
    TdmHistParc::Aplica(q, sql);
    q->Open();
    for (const QString& v : valores)
        if (TZField* f = q->FindField(v))
            ConfiguraCampoNumerico(f, 12, 2, false, 0);
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = true;
}

namespace {
void FormataDetalhe(TZQuery* q)
{
    // The detail is opened through its master and not by Abre, so it may still be closed here and
    // have no fields to format.
    if (!q->Active())
        return;
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("VLRLAN")), 12, 2, false, 0);
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = true;
}

// Lines " AND (" row 1 " OR " row 2 ")" of a date filter's conditions.
QString DatasOu(const QStringList& condicoes)
{
    // The parentheses are essential: AND binds tighter than OR, so without them the second date
    // condition would let in rows of other customers.
    return condicoes.isEmpty() ? QString() : QStringLiteral(" AND (") + condicoes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// WHERE is written in every case, so a caller with no filter of its own passes "1=1". The text in
// resto goes last and may hold further AND conditions before its ORDER BY or GROUP BY, but it
// brings no parameters: those come from condicao alone.
TSqlHistorico Lista(const QString& colunas, const QString& origem, const QString& filtro, const TSqlHistorico& condicao,
                    const QString& resto)
{
    TSqlHistorico r;
    r.linhas << QStringLiteral("SELECT ") + colunas << QStringLiteral("  FROM ") + origem << QStringLiteral(" WHERE ") + filtro;
    if (!condicao.linhas.isEmpty())
        r.linhas << QStringLiteral("   AND ") + condicao.linhas.join(QLatin1Char(' '));
    r.parametros = condicao.parametros;
    if (!resto.isEmpty())
        r.linhas << resto;
    return r;
}
} // namespace

void TdmDebitos::Pesquisa(const TFiltroDebitos& f)
{
    // Closing everything first means that if a later Open fails, the lists not yet reached are
    // closed and do not show the previous customer.
    FechaConsultas();
    const TSqlHistorico cond = CondicaoClienteDebitos(f.cliente, false);
    const QString ordemFat = f.ordem == 1 ? QStringLiteral(" ORDER BY TIPO, DATHOR") : QStringLiteral(" ORDER BY DATHOR");
    // CODFIL and SEQUEN must stay in this list, since the detail queries are linked through them.
    const QString colFat = QStringLiteral("CODFIL, SEQUEN, DOCUME, DATHOR, VLRLAN, DATVEN, STATUS, PAGAME, TIPO, MEIOPG, VLRFAT, APEUSU, NUMDOC, COMPLE");
    Abre(qr_FatPago,
         Lista(colFat + QStringLiteral(", VLRPGT"), QStringLiteral("TV_DEB_FAT"), QStringLiteral("TRIM(STATUS)='PAGO'"), cond,
               DatasOu(f.datasFaturadosPagos) + ordemFat),
         {QStringLiteral("VLRLAN"), QStringLiteral("VLRFAT"), QStringLiteral("VLRPGT")});
    FormataDetalhe(qr_DetFatPago);
    // No date condition is applied here: an unpaid invoice is listed whatever its age, and so
    // counts in Totais.
    Abre(qr_FatAberto, Lista(colFat, QStringLiteral("TV_DEB_FAT"), QStringLiteral("TRIM(STATUS)<>'PAGO'"), cond, ordemFat),
         {QStringLiteral("VLRLAN"), QStringLiteral("VLRFAT")});
    FormataDetalhe(qr_DetFatAbertos);
    Abre(qr_NaoFat,
         Lista(QStringLiteral("DATOPE, PLACAS, NOMMOT, QTDLIT, QTD_KM, VLRLAN, ORIGEM, DESTIN, NOMFIL, CUPFIS, TIPDEB, PRXFAT, COMPLE, STATUS, NUMDOC"),
               QStringLiteral("TV_DEB_CCC"), QStringLiteral("FILFAT IS NULL"), cond,
               f.ordem == 1 ? QStringLiteral(" ORDER BY TIPDEB,DATOPE") : QStringLiteral(" ORDER BY DATOPE")),
         {QStringLiteral("VLRLAN")});
    // Cash sales use the key even for a company, so sales of other establishments with the same
    // root are not listed.
    TSqlHistorico chave;
    chave.linhas << QStringLiteral("FILCLI = :FILCLI AND CODCLI = :CODCLI");
    chave.parametros << qMakePair(QStringLiteral("FILCLI"), QVariant(f.cliente.filcli.trimmed()))
                     << qMakePair(QStringLiteral("CODCLI"), QVariant(PreencheCodigoParceiro(f.cliente.codcli)));
    const QString colVendas = QStringLiteral("DATHOR, PLACAS, QTDLIT, VLRLAN, QTD_KM, CUPFIS, STATUS, NOMFIL, MEIOPG");
    // These conditions must all hold, unlike the paid-invoice dates, which are alternatives. The
    // open sales below do not receive them.
    const QString datasAVista = f.datasAVista.isEmpty() ? QString() : QStringLiteral(" AND ") + f.datasAVista.join(QStringLiteral(" AND "));
    Abre(qr_AVista_A, Lista(colVendas, QStringLiteral("TV_NAO_CCC"), QStringLiteral("FLGEST = 'A'"), chave, QStringLiteral(" ORDER BY DATHOR DESC")),
         {QStringLiteral("VLRLAN")});
    Abre(qr_AVista_Q,
         Lista(colVendas, QStringLiteral("TV_NAO_CCC"), QStringLiteral("FLGEST = 'Q'"), chave, datasAVista + QStringLiteral(" ORDER BY DATHOR DESC")),
         {QStringLiteral("VLRLAN")});
    Abre(qr_AVista_C,
         Lista(colVendas, QStringLiteral("TV_NAO_CCC"), QStringLiteral("FLGEST = 'C'"), chave, datasAVista + QStringLiteral(" ORDER BY DATHOR DESC")),
         {QStringLiteral("VLRLAN")});
    // The view may repeat a cheque. Grouping leaves one row for each CHEQUE, so 100.00 found on
    // three rows is summed as 100.00 and not 300.00; MIN picks a value for the columns outside the
    // GROUP BY.
    Abre(qr_cheques,
         Lista(QStringLiteral("CHEQUE, MIN(FLGEST) AS FLGEST, MIN(NUMDOC) AS NUMDOC, MIN(DATVEN) AS DATVEN, MIN(VLRCHE) AS VLRCHE,"
                              " MIN(PORTAD) AS PORTAD, MIN(DATOPE) AS DATOPE, MIN(NUMDEP) AS NUMDEP, MIN(ALINEA) AS ALINEA,"
                              " MIN(FILIAL) AS FILIAL, MIN(NUMECF) AS NUMECF, MIN(PAGAME) AS PAGAME"),
               QStringLiteral("TV_CHR_PEN"), QStringLiteral("1=1"), CondicaoClienteDebitos(f.cliente, true), QStringLiteral(" GROUP BY CHEQUE")),
         {QStringLiteral("VLRCHE")});
    Abre(qr_Limite,
         Lista(QStringLiteral("DESCCC, LIMCCC, VSALDO, PLANO, PROFAT, PORTAD, CARENC, DESCON, OBSERV, NUMDOC, NOMCLI"),
               QStringLiteral("TV_LIM_CLI"), QStringLiteral("1=1"), cond, QString()),
         {QStringLiteral("LIMCCC"), QStringLiteral("VSALDO")});
}

void TdmDebitos::FechaConsultas()
{
    // qr_Cliente is left out, so the customer stays loaded for another search.
    for (TZQuery* q : {qr_FatAberto, qr_FatPago, qr_DetFatAbertos, qr_DetFatPago, qr_NaoFat, qr_AVista_A, qr_AVista_Q, qr_AVista_C,
                       qr_cheques, qr_Limite})
        q->Close();
}

// Reads rows by index and does not move the current record, so linked details and the screen stay
// where they are. A closed list adds nothing.
Currency TdmDebitos::Soma(const TZQuery* q, const QString& campo)
{
    Currency s;
    if (!q->Active())
        return s;
    const int c = q->IndiceCampo(campo);
    for (int i = 0; i < q->RecordCount(); ++i)
        s += CurrencyDeVariant(q->ValorLinha(i, c));
    return s;
}

TTotalDivida TdmDebitos::Totais() const
{
    TTotalDivida t;
    // Account entries carry debts as negative values, so the sign is turned: -150.00 and -50.00
    // become a debt of 200.00, and a +30.00 entry would lower it to 170.00. Cash sales and cheques
    // are added as they are.
    t.faturadosAbertos = -Soma(qr_FatAberto, QStringLiteral("VLRLAN"));
    t.naoFaturados = -Soma(qr_NaoFat, QStringLiteral("VLRLAN"));
    if (qr_cheques->Active()) {
        const int s = qr_cheques->IndiceCampo(QStringLiteral("FLGEST"));
        const int v = qr_cheques->IndiceCampo(QStringLiteral("VLRCHE"));
        for (int i = 0; i < qr_cheques->RecordCount(); ++i) {
            const Currency valor = CurrencyDeVariant(qr_cheques->ValorLinha(i, v));
            // Whatever is not exactly "Devolvido" after trimming, an empty situation included,
            // counts as pending.
            if (qr_cheques->ValorLinha(i, s).toString().trimmed() == QLatin1String("Devolvido"))
                t.chequesDevolvidos += valor;
            else
                t.chequesPendentes += valor;
        }
    }
    t.vendasAbertas = Soma(qr_AVista_A, QStringLiteral("VLRLAN"));
    return t;
}
