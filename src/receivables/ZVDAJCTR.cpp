/*
 * Finds open instalments of sales, lets them be changed or split in memory, and saves the outcome
 * in one transaction. Pesquisa turns the criteria into a statement and fills the cached dataset
 * qrDimFaturas. Subdivide closes a row there and appends its shares; Grava then inserts the marked
 * rows with FLGTMP 2 and updates the marked, modified ones with FLGTMP 0. The numbers handed out
 * to new rows are remembered in m_parcelas and m_renego until Fecha, which also drops whatever was
 * not saved. Pesquisa has to run before a split or a save, as both work on its open dataset.
 */
#include "ZVDAJCTR.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QDateTime>
#include <QScopeGuard>

TdmManutTitulos* dmManutTitulos = nullptr;

// Creates the shared module on first use and returns the same one afterwards. The destructor
// resets the pointer, so a call after destruction builds a new module.
TdmManutTitulos* CriaDmManutTitulos()
{
    if (!dmManutTitulos)
        dmManutTitulos = new TdmManutTitulos();
    return dmManutTitulos;
}

static TRegistraCriacaoInicial s_registro(300, "dmManutTitulos",
                                          [](QObject*) -> QObject* { return CriaDmManutTitulos(); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

bool Vazio(const QString& s) { return s.trimmed().isEmpty(); }

// Key of a sale in the number maps. The separator keeps pairs apart that would otherwise join to
// the same text: "1" with "23" and "12" with "3".
QString Chave(const QString& codfil, const QString& sequen) { return codfil + QLatin1Char('|') + sequen; }

// The select list and joins common to every search; the caller adds the WHERE right after. The
// column names matter beyond the grid, because Subdivide copies them by name and the save fills
// its parameters from them.
void Selecao(TSqlAdd& s)
{
    // Loaded rows start at 0 and Subdivide writes 2 in the rows it adds, which is how the save
    // tells an update from an insert.
    s.AdicionaLinha(N("SELECT 0 AS FLGTMP,"));
    s.AdicionaLinha(N("OperacaoCaixa('REC', REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR) AS OPEREC,"));
    s.AdicionaLinha(N("OperacaoCaixa('CHR', CHR.CODFIL, CHR.SEQUEN, '', '') AS OPECHR,"));
    s.AdicionaLinha(N("CLI.NOMCLI, CLI.ULTNOM, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR,"));
    s.AdicionaLinha(N("CASE WHEN REC.SUBPAR = ' ' THEN 'XX' ELSE REC.SUBPAR END AS SUBPARTMP,"));
    s.AdicionaLinha(N("FAT.CODSER, FAT.NUMNOT, FAT.DATHOR, ROUND(FAT.VLRLIQ, 2) AS VLRLIQ, FAT.NUMECF, FAT.CNT_RO,"));
    s.AdicionaLinha(N("REC.CODMOE, MOE.DESMOE, REC.FILUSU, REC.CODUSU, REC.ATU_EM, REC.SIGNAT, REC.FLGEST,"));
    s.AdicionaLinha(N("REC.CARTAO, REC.SEQCHE, REC.FILREC, REC.PORTAD, ROUND(REC.VLRPAR, 2) AS VLRPAR, REC.DATVEN,"));
    // Second copies of the due date, value and holder as loaded. COPYVLRPAR is the total that the
    // shares of a split must add up to, even after VLRPAR has been edited.
    s.AdicionaLinha(N("REC.DATVEN AS COPYDATVEN, ROUND(REC.VLRPAR, 2) AS COPYVLRPAR, REC.PORTAD AS COPYPORTAD,"));
    s.AdicionaLinha(N("CHR.CODBCO, CHR.CODAGE, CHR.NUMCON, CHR.NUMCHE,"));
    // RENEGO is shared with the free titles, whose keys need not be numbers: only digits count.
    s.AdicionaLinha(N("(SELECT MAX(COALESCE(CASE WHEN TRIM(R2.RENEGO) ~ '^[0-9]{1,10}$' THEN CAST(TRIM(R2.RENEGO) AS "
                      "NUMERIC) END, -1)) + 1 FROM ZV_REC R2"));
    // The -1 replaces keys that are null or not numeric, so a sale without a numbered RENEGO gets
    // -1 + 1 = 0, while one holding 0, 1 and "A7" gets 2.
    s.AdicionaLinha(N(" WHERE R2.CODFIL = REC.CODFIL AND R2.SEQUEN = REC.SEQUEN) AS NOVO_RENEGO,"));
    s.AdicionaLinha(N("REC.RENEGO, REC.RENORI,"));
    s.AdicionaLinha(N("CASE WHEN REC.SEQCHE IS NOT NULL THEN 'T' ELSE 'F' END AS CHEQUE,"));
    s.AdicionaLinha(N("VEN.TITAVU, REC.FILCTA, REC.SEQCTA, REC.TIPCTA, CTA.TITCTA"));
    s.AdicionaLinha(N("FROM ZV_REC REC"));
    s.AdicionaLinha(N("INNER JOIN TV_FAT FAT ON FAT.CODFIL = REC.CODFIL AND FAT.SEQUEN = REC.SEQUEN"));
    // Currency 0 (the local one) has no row of its own.
    s.AdicionaLinha(N("LEFT OUTER JOIN TD_MOE MOE ON REC.CODMOE = MOE.CODTAB"));
    s.AdicionaLinha(N("INNER JOIN ZV_CLI CLI ON CLI.FILCLI = FAT.FILCLI AND CLI.CODCLI = FAT.CODCLI"));
    // Mended: the sale is joined by its whole key (CODFIL and SEQUEN). Joined by SEQUEN alone,
    // every instalment came once for each branch holding a sale of the same number.
    s.AdicionaLinha(N("INNER JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN"));
    // Outer joins here and for the account, since an instalment may have neither a cheque nor an
    // account and must still be listed.
    s.AdicionaLinha(N("LEFT OUTER JOIN ZV_CHR CHR ON CHR.CODFIL = REC.FILREC AND CHR.SEQUEN = REC.SEQCHE"));
    s.AdicionaLinha(N("LEFT OUTER JOIN ZV_CTA CTA ON CTA.CODFIL = REC.FILCTA AND CTA.SEQUEN = REC.SEQCTA AND "
                      "CTA.TIPCTA = REC.TIPCTA"));
}

} // namespace

// ------------------------------------------------------------------ criteria and statement

QStringList ItensOrdemManutTitulos()
{
    // The position in this list is the value of "ordem" that the switch in MontaSqlManutTitulos
    // expects, so both must be reordered together.
    return {N("Data x Documento"), N("Nome Fantasia/Sobrenome x Documento"), N("Razão Social/Nome x Documento"),
            N("Documento")};
}

// Returns the message to show, or an empty text when the search may go on. The client is checked
// only when the search is by client; the branch comes first, as a client code is looked up within
// it.
QString VerificaClienteManutTitulos(const TCriteriosManutTitulos& c)
{
    if (!c.cliente)
        return QString();
    if (Vazio(c.filcli))
        return N("Selecione a filial do cliente.");
    if (Vazio(c.codcli))
        return N("Informe o código do cliente.");
    return QString();
}

// The dates are compared only when both are valid, and equal dates pass, giving a one-day period.
// A negative order means none was chosen.
QString VerificaPeriodoManutTitulos(const TCriteriosManutTitulos& c)
{
    if (c.inicial.isValid() && c.final.isValid() && c.inicial > c.final)
        return N("Data inicial não pode ser maior que a data final!");
    if (c.ordem < 0)
        return N("Informe a ordenação!");
    return QString();
}

QStringList MontaSqlManutTitulos(const TCriteriosManutTitulos& c, QVariantMap& parametros)
{
    // A scratch query without a connection: it is never opened and only gathers the text and the
    // parameters, which are handed back separately so that the statement can be examined without a
    // database.
    TZQuery q;
    TSqlAdd s(q);
    Selecao(s);
    s.AdicionaLinha(N("WHERE FAT.FLGEST <> 'C'"));
    s.AdicionaLinha(N("AND REC.FLGEST =  'A'"));
    if (c.cliente) {
        // Codes are compared as text padded with blanks on the left: "42" becomes "    42". The
        // note number gets the same width of 6 and the instalment number a width of 2, so 3 is
        // sought as " 3".
        const QString cod = PreencheEsquerda(c.codcli.trimmed(), QLatin1Char(' '), 6);
        s.AdicionaLinhaValor(N("AND CLI.FILCLI = :FILCLI"), N("FILCLI"), c.filcli);
        s.AdicionaLinhaValor(N("AND CLI.CODCLI = :CODCLI"), N("CODCLI"), cod);
        // Reuses the two parameters bound just above, so the client filter reaches both the client
        // and the invoice table with one value each.
        s.AdicionaLinha(N("AND FAT.FILCLI = :FILCLI"));
        s.AdicionaLinha(N("AND FAT.CODCLI = :CODCLI"));
    }
    if (!Vazio(c.codfil))
        s.AdicionaLinhaValor(N("AND FAT.CODFIL = :CODFIL"), N("CODFIL"), c.codfil);
    if (!Vazio(c.numecf))
        s.AdicionaLinhaValor(N("AND FAT.NUMECF = :NUMECF"), N("NUMECF"), c.numecf.trimmed().toUpper());
    if (!Vazio(c.codser))
        s.AdicionaLinhaValor(N("AND FAT.CODSER = :CODSER"), N("CODSER"), c.codser);
    if (!Vazio(c.numnot))
        s.AdicionaLinhaValor(N("AND FAT.NUMNOT = :NUMNOT"), N("NUMNOT"), PreencheEsquerda(c.numnot.trimmed(), QLatin1Char(' '), 6));
    // Zero or less means no filter on the instalment number.
    if (c.numpar > 0)
        s.AdicionaLinhaValor(N("AND REC.NUMPAR = :NUMPAR"), N("NUMPAR"),
                             PreencheEsquerda(QString::number(c.numpar), QLatin1Char(' '), 2));
    if (c.periodo) {
        // This line and the next form one BETWEEN, so nothing may be added between them. The times
        // stretch the range from the first second of the first day to the last second of the final
        // day, which keeps in the instalments due on the final day at any hour.
        s.AdicionaLinhaValor(N("AND REC.DATVEN BETWEEN TO_DATE(:DATINI, 'DD/MM/YYYY HH24:MI:SS')"), N("DATINI"),
                             c.inicial.toString(N("dd/MM/yyyy")) + N(" 00:00:00"));
        s.AdicionaLinhaValor(N("AND TO_DATE(:DATFIM, 'DD/MM/YYYY HH24:MI:SS')"), N("DATFIM"),
                             c.final.toString(N("dd/MM/yyyy")) + N(" 23:59:59"));
    }
    // Closes every ordering, so that rows with the same date or name keep a steady order by
    // document and instalment.
    const QString resto = N("REC.CODFIL, FAT.CODSER, FAT.NUMNOT, REC.NUMPAR, REC.SUBPAR");
    switch (c.ordem) {
    case 0: s.AdicionaLinha(N("ORDER BY REC.DATVEN, ") + resto); break;
    case 1: s.AdicionaLinha(N("ORDER BY CLI.ULTNOM, ") + resto); break;
    case 2: s.AdicionaLinha(N("ORDER BY CLI.NOMCLI, ") + resto); break;
    default: s.AdicionaLinha(N("ORDER BY ") + resto); break;
    }
    // Copies the bound values out by name, as the scratch query dies with this function.
    for (const QString& nome : q.ParamNames())
        parametros.insert(nome, q.ParamByName(nome).Value());
    return q.SQL().Lines();
}

namespace {

// valor / n in cents, a half away from zero, on the exact scaled integers.
Currency ParteSubdivisao(Currency valor, int n)
{
    const int64_t bruto = valor.Bruto();
    const int64_t divisor = int64_t(n) * (Currency::Escala / 100);
    // Rounded on the absolute value, with the sign put back afterwards: integer division cuts
    // toward zero, so adding the half to a negative number would round it the wrong way.
    const int64_t absoluto = bruto < 0 ? -bruto : bruto;
    // Adds half a cent before cutting. 100.00 in 3 is 3333.33 cents, plus 0.5 cut to 3333, or
    // 33.33; 0.05 in 2 is 2.5 cents, plus 0.5 makes 3, or 0.03.
    int64_t centavos = (2 * absoluto + divisor) / (2 * divisor);
    if (bruto < 0)
        centavos = -centavos;
    return Currency::DoBruto(centavos * (Currency::Escala / 100));
}

} // namespace

// Splits into n values that add up exactly to "carregado"; "atual" only sets the size of the
// shares after the first. With both at 100.00 and n = 3, the shares are 33.33 and the first takes
// the rest, 100.00 - 66.66 = 33.34. Fewer than two parts gives an empty list.
QVector<Currency> ValoresSubdivisao(Currency atual, Currency carregado, int n)
{
    QVector<Currency> r;
    if (n < 2)
        return r;
    Currency parte = ParteSubdivisao(atual, n);
    Currency demais;
    for (int i = 1; i < n; ++i)
        demais += parte;
    // A value raised before the split would leave the first instalment at zero or below: the
    // share then comes from the loaded value.
    if (carregado - demais <= Currency() && carregado > Currency()) {
        parte = ParteSubdivisao(carregado, n);
        demais = Currency();
        for (int i = 1; i < n; ++i)
            demais += parte;
    }
    // The first value absorbs the cents lost or gained by rounding, which keeps the sum exact.
    r << carregado - demais;
    for (int i = 1; i < n; ++i)
        r << parte;
    return r;
}

// ------------------------------------------------------------------ data module

TdmManutTitulos::TdmManutTitulos(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmManutTitulos"));
    CriaDatasets();
}

TdmManutTitulos::~TdmManutTitulos()
{
    // Clears the global pointer only when it is this object, so destroying a separately built
    // module leaves the shared one in place.
    if (dmManutTitulos == this)
        dmManutTitulos = nullptr;
}

// A module built without a connection of its own works on the default one, looked up at each call.
TZConnection* TdmManutTitulos::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmManutTitulos::CriaDatasets()
{
    qrDimFaturas = new TZQuery(m_conexao, this);
    qrDimFaturas->Name = N("qrDimFaturas");
    // Edits and splits stay in memory until Grava writes them, or Fecha cancels them.
    qrDimFaturas->CachedUpdates = true;
    qrDimFaturas->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    // VIRTUAL is not in the SELECT: it is the row's mark, held in memory and never written to the
    // table.
    qrDimFaturas->AdicionaCampoMemoria(N("VIRTUAL"), QMetaType::QString, N("T"), 1);
    // A subdivided instalment leaves the grid.
    qrDimFaturas->OnFilterRecord = [](TZQuery& q) { return q.FieldByName(N("FLGEST")).AsString() != N("C"); };
    qrUpdateContas = new TZQuery(m_conexao, this);
    qrUpdateContas->Name = N("qrUpdateContas");
    // Besides the key, the WHERE demands that the row is still open and that SIGNAT and ATU_EM are
    // as loaded, so a row changed by someone else matches nothing and the count of updated rows
    // gives it away. IS NOT DISTINCT FROM lets a null match a null, which "=" would not.
    qrUpdateContas->SQL().Assign(
        {N("UPDATE ZV_REC SET CODMOE = :CODMOE, FILUSU = :FILUSU, CODUSU = :CODUSU, ATU_EM = :ATU_EM, SIGNAT = :SIGNAT,"),
         N("  NUMPAR = :NUMPAR, SUBPAR = :SUBPAR, DATVEN = :DATVEN, PORTAD = :PORTAD, VLRPAR = :VLRPAR, FLGEST = :FLGEST,"),
         N("  RENEGO = :RENEGO, RENORI = :RENORI, FILCTA = :FILCTA, SEQCTA = :SEQCTA, TIPCTA = :TIPCTA"),
         N("WHERE SEQUEN = :OLD_SEQUEN AND CODFIL = :OLD_CODFIL AND NUMPAR = :OLD_NUMPAR AND SUBPAR = :OLD_SUBPAR"),
         N("  AND FLGEST = 'A'"), N("  AND SIGNAT IS NOT DISTINCT FROM CAST(:OLD_SIGNAT AS NUMERIC)"),
         N("  AND ATU_EM IS NOT DISTINCT FROM CAST(:OLD_ATU_EM AS TIMESTAMP)")});
    RecVendas = new TZQuery(m_conexao, this);
    RecVendas->Name = N("RecVendas");
    RecVendas->CachedUpdates = true;
    // The condition on a null SEQUEN is there to bring no sale's instalments: the dataset supplies
    // the table's columns for rows that InsereNovas appends.
    RecVendas->SQL().Assign({N("SELECT * FROM ZV_REC"), N("WHERE FLGEST = 'A'"), N("AND SEQUEN IS NULL")});
    // A failing insert travels up to the save, which rolls back and tells the user once.
    RecVendas->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    UpdRecVendas = new TZELVARUpdateSQL(this);
    UpdRecVendas->InsertSQL().Assign(
        {N("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, ATU_EM, DATVEN, CODMOE, SIGNAT, VLRPAR, CODUSU,"),
         N("  FILREC, FILUSU, SEQCHE, CARTAO, PORTAD, RENEGO, RENORI)"),
         N("VALUES (:CODFIL, :SEQUEN, :NUMPAR, :SUBPAR, :FLGEST, :ATU_EM, :DATVEN, :CODMOE, :SIGNAT, :VLRPAR, :CODUSU,"),
         N("  :FILREC, :FILUSU, :SEQCHE, :CARTAO, :PORTAD, :RENEGO, :RENORI)")});
    RecVendas->SetUpdateObject(UpdRecVendas);
    Clientes = new TZQuery(m_conexao, this);
    Clientes->Name = N("Clientes");
    Clientes->SQL().Assign({N("SELECT DISTINCT NOMCLI FROM ZV_CLI"), N("WHERE FILCLI = :Filial"), N("AND CODCLI = :Codigo")});
    qrTipContas = new TZQuery(m_conexao, this);
    qrTipContas->Name = N("qrTipContas");
    qrTipContas->SQL().Assign({N("SELECT cast(COD_TITCTA(CODFIL, SEQUEN) as varchar(255)) as titcta,"),
                               N("CODFIL, SEQUEN, TIPCTA"), N("FROM ZV_CTA"), N("WHERE TIPCTA = 'N'"),
                               N("AND USOCTA IN ('O','B','P')"), N("ORDER BY TITCTA")});
}

int TdmManutTitulos::Pesquisa(const TCriteriosManutTitulos& c)
{
    // Discards the previous result, with its unsaved edits and the numbers already handed out.
    Fecha();
    QVariantMap p;
    qrDimFaturas->SQL().Assign(MontaSqlManutTitulos(c, p));
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        qrDimFaturas->ParamByName(it.key()).SetValue(it.value());
    qrDimFaturas->Open();
    qrTipContas->Open();
    // With no rows both datasets are closed again, so the Active() tests elsewhere treat an empty
    // search as no search.
    if (qrDimFaturas->IsEmpty()) {
        qrDimFaturas->Close();
        qrTipContas->Close();
        return 0;
    }
    qrDimFaturas->SetFiltered(true);
    for (const char* campo : {"VLRLIQ", "VLRPAR", "COPYVLRPAR"})
        ConfiguraCampoNumerico(&qrDimFaturas->FieldByName(N(campo)), 10, 2, false, 0);
    if (!RecVendas->Active())
        RecVendas->Open();
    return qrDimFaturas->RecordCount();
}

void TdmManutTitulos::Fecha()
{
    // Numbers given to splits that were never saved are free again; the next split reads them
    // afresh from the database.
    m_parcelas.clear();
    m_renego.clear();
    if (qrDimFaturas->Active()) {
        // An edit in progress has to be cancelled before the cached changes can be dropped and the
        // dataset closed.
        if (qrDimFaturas->State() != TZDataSetState::dsBrowse)
            qrDimFaturas->Cancel();
        qrDimFaturas->CancelUpdates();
        qrDimFaturas->SetFiltered(false);
        qrDimFaturas->Close();
    }
    if (RecVendas->Active()) {
        RecVendas->CancelUpdates();
        RecVendas->Close();
    }
    qrTipContas->Close();
}

QString TdmManutTitulos::NomeCliente(const QString& filcli, const QString& codcli)
{
    Clientes->Close();
    Clientes->ParamByName(N("Filial")).SetAsString(filcli);
    Clientes->ParamByName(N("Codigo")).SetAsString(codcli);
    Clientes->Open();
    return Clientes->IsEmpty() ? QString() : Clientes->FieldByName(N("NOMCLI")).AsString();
}

bool TdmManutTitulos::LinhaMarcada() const
{
    return qrDimFaturas->Active() && !qrDimFaturas->IsEmpty()
           && qrDimFaturas->FieldByName(N("VIRTUAL")).AsString() == N("T");
}

bool TdmManutTitulos::LinhaNova() const
{
    return qrDimFaturas->Active() && !qrDimFaturas->IsEmpty() && qrDimFaturas->FieldByName(N("FLGTMP")).AsInteger() == 2;
}

bool TdmManutTitulos::LinhaCheque() const
{
    return qrDimFaturas->Active() && !qrDimFaturas->IsEmpty() && !Vazio(qrDimFaturas->FieldByName(N("SEQCHE")).AsString());
}

bool TdmManutTitulos::LinhaCartao() const
{
    return qrDimFaturas->Active() && !qrDimFaturas->IsEmpty() && !Vazio(qrDimFaturas->FieldByName(N("CARTAO")).AsString());
}

// Reads the rows by index, leaving the current row where the user has it.
Currency TdmManutTitulos::SomaMarcadas() const
{
    TZQuery* q = qrDimFaturas;
    if (!q->Active())
        return Currency();
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    const int valor = q->IndiceCampo(N("VLRPAR"));
    Currency soma;
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, marca).toString() == N("T"))
            soma += CurrencyDeVariant(q->ValorLinha(i, valor));
    return soma;
}

bool TdmManutTitulos::Alterado() const { return qrDimFaturas->Active() && qrDimFaturas->UpdatesPending(); }

// True only when the holder exists in TD_COB with GERTIT 'T'; a null, blank or unknown holder
// gives false.
bool TdmManutTitulos::PortadorGeraTitulo(const QVariant& portador)
{
    if (!portador.isValid() || portador.isNull() || Vazio(portador.toString()))
        return false;
    TZQuery q(Conexao());
    q.SQL().Add(N("SELECT GERTIT FROM TD_COB WHERE CODTAB = CAST(:CODTAB AS NUMERIC)"));
    q.ParamByName(N("CODTAB")).SetAsString(portador.toString().trimmed());
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsString() == N("T");
}

// Next instalment number of a sale. The database is asked once per sale, and after that the count
// runs in memory, because rows split but not yet saved are invisible to MAX. If the highest stored
// is " 3", successive calls return 4, 5 and 6.
int TdmManutTitulos::ProximaParcela(const QString& codfil, const QString& sequen)
{
    const QString chave = Chave(codfil, sequen);
    if (!m_parcelas.contains(chave)) {
        TZQuery q(Conexao());
        q.SQL().Assign({N("SELECT MAX(NUMPAR) AS NUMPAR FROM ZV_REC WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
        q.ParamByName(N("CODFIL")).SetAsString(codfil);
        q.ParamByName(N("SEQUEN")).SetAsString(sequen);
        q.Open();
        m_parcelas.insert(chave, q.IsEmpty() ? 0 : q.Fields(0).AsString().trimmed().toInt());
    }
    const int proxima = m_parcelas.value(chave) + 1;
    m_parcelas.insert(chave, proxima);
    return proxima;
}

void TdmManutTitulos::LiberaCampos()
{
    for (int i = 0; i < qrDimFaturas->FieldCount(); ++i)
        qrDimFaturas->Fields(i).ReadOnly = false;
}

// Replaces the current row by n new ones. Needs a current row and n of at least 2, since below
// that ValoresSubdivisao returns no values to put in place of the row being closed.
void TdmManutTitulos::Subdivide(int n, const QString& filusu, const QString& codusu)
{
    TZQuery* q = qrDimFaturas;
    q->CheckBrowseMode();
    LiberaCampos();
    // The whole row is copied first: once it is posted with FLGEST 'C' the filter hides it, and
    // the current row is no longer the one being split.
    QVariantMap linha;
    for (const QString& nome : q->FieldNames())
        linha.insert(nome.toUpper(), q->FieldByName(nome).Value());
    const auto v = [&linha](const char* c) { return linha.value(N(c)); };
    const QString codfil = v("CODFIL").toString(), sequen = v("SEQUEN").toString();
    const QString venda = Chave(codfil, sequen);
    // Two instalments of one sale split in the same result take numbers one after another.
    const int renego = m_renego.value(venda, v("NOVO_RENEGO").toInt());
    m_renego.insert(venda, renego + 1);
    // The share comes from the value on screen; the new values add up to the value loaded.
    const QVector<Currency> valores = ValoresSubdivisao(CurrencyDeVariant(v("VLRPAR")), CurrencyDeVariant(v("COPYVLRPAR")), n);
    // The original is kept as a closed row, not deleted. Its RENEGO equals the RENORI of the new
    // rows, and that pair is the link between them.
    q->Edit();
    q->FieldByName(N("VIRTUAL")).SetAsString(N("T"));
    q->FieldByName(N("FLGEST")).SetAsString(N("C"));
    q->FieldByName(N("RENEGO")).SetAsString(QString::number(renego));
    q->Post();
    const QDateTime agora = QDateTime::currentDateTime();
    for (const Currency& valor : valores) {
        LiberaCampos();
        q->Append();
        for (const char* c : {"NOMCLI", "ULTNOM", "CODFIL", "SEQUEN", "CODSER", "NUMNOT", "DATHOR", "VLRLIQ", "NUMECF",
                              "CNT_RO", "CODMOE", "DESMOE", "CARTAO", "SEQCHE", "FILREC", "PORTAD", "DATVEN", "COPYDATVEN",
                              "COPYVLRPAR", "COPYPORTAD", "CODBCO", "CODAGE", "NUMCON", "NUMCHE", "CHEQUE", "TITAVU",
                              "FILCTA", "SEQCTA", "TIPCTA", "TITCTA"})
            q->FieldByName(N(c)).SetValue(v(c));
        // Every share takes a new number after the sale's last one: splitting instalment 2 of 3 in
        // two parts gives 4 and 5.
        const int numero = ProximaParcela(codfil, sequen);
        q->FieldByName(N("NUMPAR")).SetAsString(PreencheEsquerda(QString::number(numero), QLatin1Char(' '), 2));
        q->FieldByName(N("SUBPAR")).SetAsString(N(" 0"));
        q->FieldByName(N("SUBPARTMP")).SetAsString(N(" 0"));
        q->FieldByName(N("FILUSU")).SetAsString(filusu);
        q->FieldByName(N("CODUSU")).SetAsString(codusu);
        q->FieldByName(N("FLGEST")).SetAsString(N("A"));
        q->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        q->FieldByName(N("VLRPAR")).SetAsCurrency(valor);
        q->FieldByName(N("RENORI")).SetAsString(QString::number(renego));
        q->FieldByName(N("RENEGO")).Clear();
        q->FieldByName(N("VIRTUAL")).SetAsString(N("T"));
        q->FieldByName(N("NOVO_RENEGO")).SetValue(renego + 1);
        // Marks the row as new, so the save inserts it and the update pass skips it.
        q->FieldByName(N("FLGTMP")).SetValue(2);
        q->FieldByName(N("SIGNAT")).SetValue(AtualizaSignat(true, QVariant()));
        q->Post();
    }
}

bool TdmManutTitulos::TemNovas() const
{
    TZQuery* q = qrDimFaturas;
    if (!q->Active())
        return false;
    const int marca = q->IndiceCampo(N("VIRTUAL")), tmp = q->IndiceCampo(N("FLGTMP"));
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, tmp).toInt() == 2 && q->ValorLinha(i, marca).toString() == N("T"))
            return true;
    return false;
}

// Appends the marked new rows to RecVendas and sends them in one batch. Returns how many there
// were. Runs inside the transaction opened by Grava.
int TdmManutTitulos::InsereNovas(const QDateTime& agora)
{
    TZQuery* q = qrDimFaturas;
    if (!RecVendas->Active())
        RecVendas->Open();
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(N("FLGTMP")).AsInteger() != 2 || !LinhaMarcada())
            continue;
        RecVendas->Append();
        for (const char* c : {"CODFIL", "SEQUEN", "NUMPAR", "SUBPAR", "FLGEST", "DATVEN", "CODMOE", "VLRPAR", "CODUSU",
                              "FILREC", "FILUSU", "SEQCHE", "CARTAO", "PORTAD", "RENEGO", "RENORI"})
            RecVendas->FieldByName(N(c)).SetValue(q->FieldByName(N(c)).Value());
        // The time of the save replaces the time of the split, so that inserted and updated rows
        // carry the same one.
        RecVendas->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        RecVendas->FieldByName(N("SIGNAT")).SetValue(AtualizaSignat(true, QVariant()));
        RecVendas->Post();
        ++n;
    }
    RecVendas->ApplyUpdates();
    return n;
}

// Writes the marked loaded rows that were modified, among them the originals closed by a split.
// The filter has to be off, or those closed rows would not be visited.
void TdmManutTitulos::AtualizaAlteradas(const QDateTime& agora, const QString& filusu, const QString& codusu)
{
    TZQuery* q = qrDimFaturas;
    TZQuery* u = qrUpdateContas;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(N("FLGTMP")).AsInteger() != 0 || !LinhaMarcada() || q->UpdateStatus() != TZUpdateStatus::usModified)
            continue;
        for (const QString& nome : u->ParamNames()) {
            // An OLD_ parameter takes the loaded value of the field named after the four-letter
            // prefix, so the row is found even if its key was edited; the others take the current
            // value.
            if (nome.startsWith(N("OLD_")))
                u->ParamByName(nome).SetValue(q->FieldByName(nome.mid(4)).OldValue());
            else if (TZField* f = q->FindField(nome))
                u->ParamByName(nome).SetValue(f->Value());
        }
        // Set after the loop because it has just filled these three from the row; the user and
        // time of this save must prevail.
        u->ParamByName(N("FILUSU")).SetAsString(filusu);
        u->ParamByName(N("CODUSU")).SetAsString(codusu);
        u->ParamByName(N("ATU_EM")).SetAsDateTime(agora);
        // Any count but one means the row is no longer as it was loaded. The exception leaves
        // Grava before its commit, so the inserts and earlier updates are not kept either.
        if (u->ExecSQL() != 1)
            throw EDatabaseError(N("A parcela %1/%2 da nota %3 foi alterada por outro usuário depois da pesquisa. Nenhum "
                                   "ajuste foi gravado: pesquise novamente.")
                                     .arg(q->FieldByName(N("NUMPAR")).AsString().trimmed(),
                                          q->FieldByName(N("SUBPAR")).AsString().trimmed(),
                                          q->FieldByName(N("NUMNOT")).AsString().trimmed()));
    }
}

// Saves everything or nothing. CheckBrowseMode first settles an edit in progress, so that it is
// part of what is saved.
void TdmManutTitulos::Grava(const QString& filusu, const QString& codusu)
{
    TZQuery* q = qrDimFaturas;
    q->CheckBrowseMode();
    LiberaCampos();
    const QDateTime agora = QDateTime::currentDateTime();
    q->DisableControls();
    // Brings the closed originals back into view for the update pass.
    q->SetFiltered(false);
    // Declared before the transaction, so it runs after the transaction has ended, on success and
    // on failure alike. Cancelling RecVendas drops the rows appended by a failed save, which would
    // otherwise be inserted twice at the next try; after a success nothing is pending there.
    const auto volta = qScopeGuard([this, q] {
        RecVendas->CancelUpdates();
        q->SetFiltered(true);
        q->First();
        q->EnableControls();
    });
    TTransacaoEscopo transacao(*Conexao());
    InsereNovas(agora);
    AtualizaAlteradas(agora, filusu, codusu);
    transacao.Commit();
    // The cached changes are accepted only after the database commit; if anything fails earlier
    // they stay pending in qrDimFaturas and the user's work is not lost.
    q->CommitUpdates();
    RecVendas->CommitUpdates();
}
