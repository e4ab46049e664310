/*
 * Spreads one payment over a supplier's current-account types as cached movements, one per type.
 * Prepara loads the types into qr_rat, narrows qr_ccc to one document and supplier, and creates
 * the movements when none are in view. AlteraDesconto then sets the amounts and Total adds them
 * up. The filter values are shared state: most work on qr_ccc depends on which document they name
 * at that moment. Nothing here applies the cached rows to ZV_CCC; they wait in qr_ccc until they
 * are applied, deleted or dropped by Descarta.
 */
#include "ZVDRATCCC.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"

TdmRATCCC* dmRATCCC = nullptr;

// Creates the module on the first call and returns the same one afterwards, until its destructor
// clears the global.
TdmRATCCC* CriaDmRATCCC()
{
    if (!dmRATCCC)
        dmRATCCC = new TdmRATCCC();
    return dmRATCCC;
}

static TRegistraCriacaoInicial s_registro(300, "dmRATCCC", [](QObject*) -> QObject* { return CriaDmRATCCC(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
} // namespace

TdmRATCCC::TdmRATCCC(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmRATCCC"));
    qr_rat = new TZQuery(m_conexao, this);
    qr_rat->Name = N("qr_rat");
    // SALDO and OLDCCC start from the same function value: SALDO moves with the amount typed,
    // while OLDCCC keeps the starting balance it is recomputed from.
    qr_rat->SQL().Assign({N("SELECT LIM.FILCLI, LIM.CODCLI, DCCC.CODTAB AS TIPCCC, DCCC.DESCCC,"),
                          N("       SALDOCCVINCULADOS(LIM.FILCLI, LIM.CODCLI, LIM.TIPCCC) AS SALDO,"),
                          N("       SALDOCCVINCULADOS(LIM.FILCLI, LIM.CODCLI, LIM.TIPCCC) AS OLDCCC,"),
                          N("       CAST(0 AS NUMERIC(15,2)) AS DESCON"),
                          N("  FROM ZV_LIM LIM INNER JOIN TD_CCC DCCC ON DCCC.CODTAB = LIM.TIPCCC"),
                          N(" WHERE LIM.FILCLI = :FILCLI AND LIM.CODCLI = :CODCLI"), N(" ORDER BY DESCCC")});

    qr_ccc = new TZQuery(m_conexao, this);
    qr_ccc->Name = N("qr_ccc");
    qr_ccc->CachedUpdates = true;
    // Asking for rows with a null key gives the columns without loading stored movements.
    qr_ccc->SQL().Assign({N("SELECT CCC.CODFIL, CCC.FILCLI, CCC.CODCLI, CCC.FILUSU, CCC.CODUSU, CCC.NUMDOC, CCC.DATOPE,"),
                          N("       CCC.TIPCCC, CCC.VLRLAN, CCC.STATUS, CCC.EXPORT, CCC.PORORI, CCC.FILDOP, CCC.SEQDOP"),
                          N("  FROM ZV_CCC CCC"), N(" WHERE CCC.CODFIL IS NULL AND CCC.SEQUEN IS NULL")});
    qr_ccc->DefineTabelaAtualizacao(N("ZV_CCC"), {N("CODFIL"), N("SEQUEN")});
    qr_ccc->AdicionaCampoMemoria(N("DESCCC"), QMetaType::QString, QVariant(), 30);
    qr_ccc->AdicionaCampoMemoria(N("SALDO"), QMetaType::fromType<Currency>().id());
    qr_ccc->AdicionaCampoMemoria(N("OLDCCC"), QMetaType::fromType<Currency>().id());
    // The filter reads the members when it is evaluated, so changing them has no effect on the
    // rows in view until the filter is applied again. The supplier is compared as well as the
    // document.
    qr_ccc->OnFilterRecord = [this](TZQuery& q) {
        return q.FieldByName(N("FILCLI")).AsString() == m_filcli && q.FieldByName(N("CODCLI")).AsString() == m_codcli
               && q.FieldByName(N("FILDOP")).AsString() == m_fildop && q.FieldByName(N("SEQDOP")).AsString() == m_seqdop;
    };

    qr_sal = new TZQuery(m_conexao, this);
    qr_sal->Name = N("qr_sal");
    qr_sal->SQL().Assign({N("SELECT SUM(SALDOCCVINCULADOS(LIM.FILCLI, LIM.CODCLI, LIM.TIPCCC)) AS SALDOCC"),
                          N("  FROM ZV_LIM LIM WHERE LIM.FILCLI = :FILCLI AND LIM.CODCLI = :CODCLI")});
}

TdmRATCCC::~TdmRATCCC()
{
    // Only the instance held by the global clears it; destroying another instance leaves the
    // global alone.
    if (dmRATCCC == this)
        dmRATCCC = nullptr;
}

// The argument order differs from Prepara and the others: seqdop and fildop come before codcli.
// All are QString, so the compiler does not notice a swap.
void TdmRATCCC::FiltraMovimentos(bool liga, const QString& filcli, const QString& seqdop, const QString& fildop,
                                 const QString& codcli)
{
    m_filtro = liga;
    m_filcli = filcli;
    m_codcli = codcli;
    m_seqdop = seqdop;
    m_fildop = fildop;
    if (!qr_ccc->Active())
        return;
    // With the filter already on, only its values have changed, so the rows are evaluated again
    // instead of the filter being switched on.
    if (liga && qr_ccc->Filtered())
        qr_ccc->Refiltra();
    else
        qr_ccc->SetFiltered(liga);
}

void TdmRATCCC::Prepara(const QString& filcli, const QString& codcli, const QString& seqdop, const QString& fildop)
{
    qr_rat->Close();
    qr_rat->ParamByName(N("FILCLI")).SetAsString(filcli);
    qr_rat->ParamByName(N("CODCLI")).SetAsString(codcli);
    qr_rat->Open();
    // Opened once and left open, because the cached movements of the payment's other documents
    // live in it.
    if (!qr_ccc->Active())
        qr_ccc->Open();
    FiltraMovimentos(true, filcli, seqdop, fildop, codcli);
    // Emptiness is judged through the filter just set, so it means no movements for this document
    // and supplier. Testing before filtering would let another document's rows prevent the
    // creation.
    if (qr_ccc->IsEmpty())
        CriaMovimentos(filcli, codcli, seqdop, fildop);
    qr_ccc->First();
}

// Needs qr_rat open on the supplier and qr_ccc open. The cursor of qr_rat is put back at the end,
// and all the movements share one server time.
void TdmRATCCC::CriaMovimentos(const QString& filcli, const QString& codcli, const QString& seqdop, const QString& fildop)
{
    const TZBookmark tipo = qr_rat->GetBookmark();
    const QDateTime agora = ObtemDataHoraServidor();
    for (qr_rat->First(); !qr_rat->Eof(); qr_rat->Next()) {
        qr_ccc->Append();
        qr_ccc->FieldByName(N("CODFIL")).SetAsString(Filial);
        qr_ccc->FieldByName(N("FILCLI")).SetAsString(filcli);
        qr_ccc->FieldByName(N("CODCLI")).SetAsString(codcli);
        qr_ccc->FieldByName(N("FILUSU")).SetAsString(FilialUsuario);
        qr_ccc->FieldByName(N("CODUSU")).SetAsString(CodigoUsuario);
        qr_ccc->FieldByName(N("NUMDOC")).SetAsString(N("PAGAMENTO C/C"));
        qr_ccc->FieldByName(N("DATOPE")).SetAsDateTime(agora);
        qr_ccc->FieldByName(N("TIPCCC")).SetValue(qr_rat->FieldByName(N("TIPCCC")).Value());
        // DESCON is a constant 0 in the query, so each movement starts without an amount.
        qr_ccc->FieldByName(N("VLRLAN")).SetAsCurrency(qr_rat->FieldByName(N("DESCON")).AsCurrency());
        qr_ccc->FieldByName(N("STATUS")).SetAsString(N("P"));
        qr_ccc->FieldByName(N("EXPORT")).SetAsString(N("F"));
        qr_ccc->FieldByName(N("PORORI")).SetAsInteger(0);
        qr_ccc->FieldByName(N("FILDOP")).SetAsString(fildop);
        qr_ccc->FieldByName(N("SEQDOP")).SetAsString(seqdop);
        qr_ccc->FieldByName(N("DESCCC")).SetAsString(qr_rat->FieldByName(N("DESCCC")).AsString());
        qr_ccc->FieldByName(N("OLDCCC")).SetAsCurrency(qr_rat->FieldByName(N("OLDCCC")).AsCurrency());
        qr_ccc->FieldByName(N("SALDO")).SetAsCurrency(qr_rat->FieldByName(N("SALDO")).AsCurrency());
        qr_ccc->Post();
    }
    qr_rat->GotoBookmark(tipo);
}

// The balance is worked out from OLDCCC and not from the previous SALDO, so repeated changes do
// not add up: with OLDCCC 500.00, typing 80.00 gives 580.00 and then 50.00 gives 550.00.
void TdmRATCCC::AlteraDesconto(Currency valor)
{
    if (!qr_ccc->Active() || qr_ccc->IsEmpty())
        return;
    if (qr_ccc->State() == TZDataSetState::dsBrowse)
        qr_ccc->Edit();
    qr_ccc->FieldByName(N("VLRLAN")).SetAsCurrency(valor);
    qr_ccc->FieldByName(N("SALDO")).SetAsCurrency(qr_ccc->FieldByName(N("OLDCCC")).AsCurrency() + valor);
    qr_ccc->Post();
}

// Reads the rows by index, so the current movement does not move. A closed qr_ccc gives zero.
Currency TdmRATCCC::Total() const
{
    Currency total;
    if (!qr_ccc->Active())
        return total;
    const int coluna = qr_ccc->IndiceCampo(N("VLRLAN"));
    for (int i = 0, n = qr_ccc->RecordCount(); i < n; ++i)
        total += CurrencyDeVariant(qr_ccc->ValorLinha(i, coluna));
    return total;
}

Currency TdmRATCCC::SaldoParceiro(const QString& filcli, const QString& codcli)
{
    // Closed and opened on every call, so the balance is read from the database each time.
    qr_sal->Close();
    qr_sal->ParamByName(N("FILCLI")).SetAsString(filcli);
    qr_sal->ParamByName(N("CODCLI")).SetAsString(codcli);
    qr_sal->Open();
    const Currency saldo = qr_sal->FieldByName(N("SALDOCC")).AsCurrency();
    qr_sal->Close();
    return saldo;
}

void TdmRATCCC::DescartaValoresZerados()
{
    // The filter goes off first so that the zero amounts of every document are found, not just
    // those in view.
    FiltraMovimentos(false, QString(), QString(), QString(), QString());
    if (!qr_ccc->Active())
        return;
    for (qr_ccc->First(); !qr_ccc->Eof();) {
        // A deletion brings the following row into the current position; calling Next as well
        // would skip it.
        if (qr_ccc->FieldByName(N("VLRLAN")).AsCurrency() == Currency())
            qr_ccc->Delete();
        else
            qr_ccc->Next();
    }
}

void TdmRATCCC::ExcluiMovimentos(const QString& filcli, const QString& codcli, const QString& seqdop, const QString& fildop)
{
    if (!qr_ccc->Active())
        return;
    // The filter limits the deletion to this document and supplier. It is switched off afterwards,
    // and a later Prepara for the same document creates the movements again from zero.
    FiltraMovimentos(true, filcli, seqdop, fildop, codcli);
    while (!qr_ccc->IsEmpty()) {
        qr_ccc->First();
        qr_ccc->Delete();
    }
    FiltraMovimentos(false, QString(), QString(), QString(), QString());
}

void TdmRATCCC::Descarta()
{
    if (qr_ccc->Active()) {
        // A row still being edited is cancelled before the cached changes are dropped.
        if (qr_ccc->State() != TZDataSetState::dsBrowse)
            qr_ccc->Cancel();
        qr_ccc->CancelUpdates();
        qr_ccc->SetFiltered(false);
        qr_ccc->Close();
    }
    m_filtro = false;
    qr_rat->Close();
}
