/*
 * Loads, creates and edits supplier lots and their balances per branch and sub-stock, and holds
 * the rules that validate and word what the user enters. AbreLote brings in the lots that match a
 * supplier, item and number, and FiltraFilial narrows them to one branch in memory. For a new lot
 * the order is AbreGrade, InsereNovoLote, then MontaSaldosNovoLote, since each step reads the
 * current row left by the one before. Lote and qr_SaldoLote cache their changes, which
 * AlteracoesPendentes reports. The free functions keep no state and can be used without the
 * module.
 */
#include "ZVDCDLOT.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUUpSQL.h"

#include <QRegularExpression>

TdmLote* dmLote = nullptr;

TdmLote* CriaDmLote()
{
    // Built on first use with a null connection, which Conexao replaces by the default one.
    if (!dmLote)
        dmLote = new TdmLote();
    return dmLote;
}

static TRegistraCriacaoInicial s_registro(300, "dmLote", [](QObject*) -> QObject* { return CriaDmLote(); });

// ------------------------------------------------------------------ rules

void AdicionaErroCampo(const QString& campo, QString& erros)
{
    // Each error starts with its own line break, so messages can be appended in any number and the
    // joined text begins with a break.
    erros += QStringLiteral("\r\nPreencha o campo ") + campo + QLatin1Char('.');
}

// Accepts 0 to 100 with at most two significant decimals, comma as decimal mark. Blank or
// non-numeric text passes too, so a true result does not prove that a number was typed.
bool PercentualAbatimentoValido(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return true;
    // Dots are taken as thousands separators and dropped: "1.234,5" is read as 1234,5, and "12.5"
    // as 125, which is then out of range.
    t.remove(QLatin1Char('.'));
    // Read exactly, digits and decimals apart: 0,29 has two decimals, whatever a double makes of it.
    static const QRegularExpression numero(QStringLiteral("^([+-]?)(\\d*)(?:,(\\d*))?$"));
    // The pattern also matches a lone sign or comma, so the check below requires digits on at
    // least one side.
    const QRegularExpressionMatch m = numero.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return true; // not a number: read as 0
    // Trailing zeros do not count as decimals: "10,500" leaves "5" and passes, while "0,125" keeps
    // three digits and fails.
    QString decimais = m.captured(3);
    while (decimais.endsWith(QLatin1Char('0')))
        decimais.chop(1);
    if (decimais.size() > 2)
        return false;
    // ",5" has no whole part, so a zero is supplied and the text becomes "0.5".
    const QString inteiro = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    const double valor = (m.captured(1) + inteiro + QLatin1Char('.') + (decimais.isEmpty() ? QStringLiteral("0") : decimais))
                             .toDouble();
    // Both ends are included: "100" and "100,00" pass, "100,01" and "-0,5" do not.
    return valor >= 0 && valor <= 100;
}

QString MensagemPercentualAbatimento(const QString& dica)
{
    return QStringLiteral("O \"") + dica + QStringLiteral("\" deve ter um valor entre 0 e 100 com até duas casas decimais.");
}

// Worded without a verb or full stop so that it completes the sentence AdicionaErroCampo builds
// around a field name.
QString CampoErroPercentualAbatimento(const QString& dica)
{
    return QLatin1Char('"') + dica + QStringLiteral("\" com um valor entre 0 e 100, com até duas casas decimais");
}

QString FormataQuantidadeLote(Currency quantidade) { return Format(QStringLiteral("%n"), {quantidade.ParaReal()}); }

// The permission only decides the closing text, a question or a refusal; the caller still has to
// act on the answer or stop.
QString TextoAvisoSaldoLote(const QString& avisos, bool temPermissao396)
{
    // Drops just one leading line break, the one that warnings joined in the style of
    // AdicionaErroCampo start with.
    const QString lista = avisos.startsWith(QLatin1String("\r\n")) ? avisos.mid(2) : avisos;
    return lista + QStringLiteral("\r\n\r\n")
           + (temPermissao396 ? QStringLiteral("Confirma alteração?")
                              : QStringLiteral("Para informar saldo do lote maior que saldo do produto em estoque é "
                                               "necessário ter a permissão 396."));
}

// Splits a change of a lot's balance into two opposite movements, one outside the lot and one in
// it, whose quantities add up to zero. The item's total stock therefore stays the same. The
// movement with the positive quantity carries 1 and valor1, the negative one 4 and valor4.
TParAjusteLote CalculaAjusteSaldoLote(Currency diferenca, Currency valor1, Currency valor4)
{
    TParAjusteLote par;
    // With diferenca 5, valor1 2 and valor4 3, semLote gets 4, -5, -15 and doLote gets 1, 5, 10.
    if (diferenca > Currency()) {
        par.semLote = {4, -diferenca, -(diferenca * valor4), false};
        par.doLote = {1, diferenca, diferenca * valor1, true};
    } else if (diferenca < Currency()) {
        // With diferenca -5 and the same values, the minus signs turn semLote into 1, 5, 10, while
        // doLote keeps the sign and gets 4, -5, -15.
        par.semLote = {1, -diferenca, -(diferenca * valor1), false};
        par.doLote = {4, diferenca, diferenca * valor4, true};
    }
    // A zero difference fills neither side, so the caller receives par as it was
    // default-constructed.
    return par;
}

// ------------------------------------------------------------------ module

namespace {
// Builds a named query owned by dono, one SQL line per literal. Callers may go on adding lines
// afterwards, as CriaSaldos does for the parts it computes.
TZQuery* ConsultaLote(QObject* dono, TZConnection* conexao, const char* nome, std::initializer_list<const char*> linhas)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    q->setObjectName(q->Name);
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
    return q;
}

QString CampoLote(const char* nome) { return QString::fromLatin1(nome); }

// Writes a field the window may keep read-only (the computed balance columns).
void EscreveLote(TZQuery* q, const char* campo, const QVariant& valor)
{
    TZField& f = q->FieldByName(CampoLote(campo));
    // The flag is saved and put back, so the window's own read-only setting survives the write.
    // The dataset must already be in insert or edit state; the callers see to that.
    const bool somenteLeitura = f.ReadOnly;
    f.ReadOnly = false;
    f.SetValue(valor);
    f.ReadOnly = somenteLeitura;
}

void QuantidadeLote(TZQuery* q, const char* campo)
{
    // A field absent from the result is skipped, so the same list of names can be used whatever
    // columns are there.
    if (TZField* f = q->FindField(CampoLote(campo)))
        ConfiguraCampoNumerico(f, 12, 4, false, 0);
}

// The stock of the other active lots of the grade item GI in the branch and sub-stock of the
// row aliased R (lot columns FILLOT, SEQLOT of R excluded when `excluiLote`).
const char* const kOutrosLotes =
    "COALESCE((SELECT SUM(SLT2.QTDEST) FROM ZV_SLT SLT2"
    " INNER JOIN ZV_LOT LOT2 ON LOT2.CODFIL = SLT2.FILLOT AND LOT2.SEQUEN = SLT2.SEQLOT"
    " WHERE SLT2.CODFIL = %1.CODFIL AND SLT2.CODMUL = %1.CODMUL AND LOT2.LOTATI = 'T'"
    " AND LOT2.FILMAT = %2.FILMAT AND LOT2.CODMAT = %2.CODMAT AND LOT2.CODCOR = %2.CODCOR AND LOT2.CODTAM = %2.CODTAM%3), 0)";
} // namespace

// The queries receive the connection as given, even when null. Creating them here opens none of
// them.
TdmLote::TdmLote(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmLote"));
    CriaLote();
    CriaSaldos();
    CriaConsultas();
}

TdmLote::~TdmLote()
{
    // Only the global instance clears the pointer, so destroying another one leaves it valid.
    if (dmLote == this)
        dmLote = nullptr;
}

// Used by the one-off queries, which need a real connection at once; a null m_conexao means the
// default one.
TZConnection* TdmLote::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmLote::CriaLote()
{
    // There is no branch condition, so one opening returns the lot in every branch that has it.
    // The inner joins leave out a lot whose item or supplier is missing from the views. OLD_NUMLOT
    // and QTDINI_OLD are second copies of the stored values, to compare with after editing.
    Lote = ConsultaLote(this, m_conexao, "Lote",
                        {"SELECT LOT.*, LOT.NUMLOT AS OLD_NUMLOT, LOT.QTDINI AS QTDINI_OLD,",
                         "       IPR.REFPRO, IPR.NOMDIV, IPR.NOMSUB, IPR.DESMAT, IPR.ESPMAT, VFOR.NOMCLI, VFOR.ULTNOM",
                         "  FROM ZV_LOT LOT",
                         " INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT AND IPR.CODMAT = LOT.CODMAT",
                         "       AND IPR.CODCOR = LOT.CODCOR AND IPR.CODTAM = LOT.CODTAM",
                         " INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR AND VFOR.CODCLI = LOT.CODFOR",
                         " WHERE LOT.FILFOR = :FILFOR AND LOT.CODFOR = :CODFOR",
                         "   AND LOT.FILMAT = :FILMAT AND LOT.CODMAT = :CODMAT AND LOT.CODCOR = :CODCOR AND LOT.CODTAM = :CODTAM",
                         "   AND LOT.NUMLOT = :NUMLOT",
                         " ORDER BY LOT.CODFIL, LOT.SEQUEN"});
    // Post only changes the row in memory; the statements of UpdateLote run when the cached
    // updates are applied.
    Lote->CachedUpdates = true;
    Lote->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    UpdateLote = new TZELVARUpdateSQL(this);
    UpdateLote->setObjectName(QStringLiteral("UpdateLote"));
    // Names only ZV_LOT columns, because the row also carries joined ones. ATU_EM and DATINC are
    // not among them, so the values InsereNovoLote gives those two stay in the cached row.
    UpdateLote->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT,"),
         QStringLiteral("                    TONALI, TAMANH, DATVAL, QTDINI, QTDEST, FLGPON, PERABA, LOTATI)"),
         QStringLiteral("VALUES (:CODFIL, :SEQUEN, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILFOR, :CODFOR, :NUMLOT,"),
         QStringLiteral("        :TONALI, :TAMANH, :DATVAL, :QTDINI, :QTDEST, :FLGPON, :PERABA, :LOTATI)")});
    // The OLD_ parameters carry the key as it was loaded, so the stored row is found even if the
    // key fields changed in memory.
    UpdateLote->ModifySQL().Assign(
        {QStringLiteral("UPDATE ZV_LOT SET FILMAT = :FILMAT, CODMAT = :CODMAT, CODCOR = :CODCOR, CODTAM = :CODTAM,"),
         QStringLiteral("       FILFOR = :FILFOR, CODFOR = :CODFOR, NUMLOT = :NUMLOT, TONALI = :TONALI, TAMANH = :TAMANH,"),
         QStringLiteral("       DATVAL = :DATVAL, QTDINI = :QTDINI, QTDEST = :QTDEST, FLGPON = :FLGPON, PERABA = :PERABA,"),
         QStringLiteral("       LOTATI = :LOTATI"),
         QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    Lote->SetUpdateObject(UpdateLote);
    // Reads m_filialFiltro each time a row is tested, so changing the member has no effect until
    // the filter is run again.
    Lote->OnFilterRecord = [this](TZQuery& q) { return q.FieldByName(CampoLote("CODFIL")).AsString() == m_filialFiltro; };
}

void TdmLote::CriaSaldos()
{
    // The first argument names the row that gives branch and sub-stock, the second the one that
    // gives the item. The third leaves out the lot being shown, as its own balance is subtracted
    // separately in DIF_QTDEST.
    const QString outros = QString::fromLatin1(kOutrosLotes)
                               .arg(QStringLiteral("SLT"), QStringLiteral("LOT"),
                                    QStringLiteral(" AND NOT (SLT2.FILLOT = SLT.FILLOT AND SLT2.SEQLOT = SLT.SEQLOT)"));
    // QTDINI is not a stored column here: the cast gives the row a numeric field for an initial
    // quantity, starting at zero.
    qr_SaldoLote = ConsultaLote(this, m_conexao, "qr_SaldoLote",
                                {"SELECT SLT.*, MUL.DESMUL, SLT.QTDEST AS QTDEST_OLD, CAST(0 AS NUMERIC(15,4)) AS QTDINI,",
                                 "       SAL.QTDEST AS SAL_QTDEST,"});
    qr_SaldoLote->SQL().Add(QStringLiteral("       ") + outros + QStringLiteral(" AS SLT2_QTDEST,"));
    // The stock not assigned to any active lot. With 100 in stock, 30 in other lots and 20 in this
    // one, it is 50. AtualizaSemLote repeats this sum in memory, so the two must change together.
    qr_SaldoLote->SQL().Add(QStringLiteral("       SAL.QTDEST - ") + outros + QStringLiteral(" - SLT.QTDEST AS DIF_QTDEST"));
    for (const char* l : {"  FROM ZV_SLT SLT",
                          " INNER JOIN ZV_LOT LOT ON LOT.CODFIL = SLT.FILLOT AND LOT.SEQUEN = SLT.SEQLOT",
                          " INNER JOIN TD_MUL MUL ON MUL.CODTAB = SLT.CODMUL",
                          " INNER JOIN ZV_SAL SAL ON SAL.CODFIL = SLT.CODFIL AND SAL.CODMUL = SLT.CODMUL",
                          "       AND SAL.FILMAT = LOT.FILMAT AND SAL.CODMAT = LOT.CODMAT AND SAL.CODCOR = LOT.CODCOR",
                          "       AND SAL.CODTAM = LOT.CODTAM",
                          " WHERE SLT.FILLOT = :CODFIL AND SLT.SEQLOT = :SEQUEN",
                          " ORDER BY SLT.CODFIL, SLT.SEQUEN"})
        qr_SaldoLote->SQL().Add(QString::fromLatin1(l));
    qr_SaldoLote->CachedUpdates = true;
    qr_SaldoLote->KeyFields = QStringLiteral("CODFIL;CODMUL;FILLOT;SEQLOT");
    // The insert writes literal zeros, so a QTDEST held in the cached row is not stored by this
    // statement.
    up_SaldoLote = new TZELVARUpdateSQL(this);
    up_SaldoLote->setObjectName(QStringLiteral("up_SaldoLote"));
    // A lot's balance moves only through stock entries: a balance row is only ever inserted.
    up_SaldoLote->InsertSQL().Assign({QStringLiteral("INSERT INTO ZV_SLT (CODFIL, CODMUL, FILLOT, SEQLOT, QTDEST, RESERV)"),
                                      QStringLiteral("VALUES (:CODFIL, :CODMUL, :FILLOT, :SEQLOT, 0, 0)")});
    qr_SaldoLote->SetUpdateObject(up_SaldoLote);

    // Here the stock row gives both the place and the item, and nothing is excluded, since a new
    // lot has no balance of its own yet.
    const QString todos = QString::fromLatin1(kOutrosLotes).arg(QStringLiteral("SAL"), QStringLiteral("SAL"), QString());
    qr_MatrizInc = ConsultaLote(this, m_conexao, "qr_MatrizInc",
                                {"SELECT SAL.CODFIL, FIL.NOMFIL, SAL.CODMUL, MUL.DESMUL, SAL.QTDEST AS SAL_QTDEST,"});
    qr_MatrizInc->SQL().Add(QStringLiteral("       ") + todos + QStringLiteral(" AS SLT2_QTDEST,"));
    // With 100 in stock and 30 in active lots, a new lot starts from 70 free.
    qr_MatrizInc->SQL().Add(QStringLiteral("       SAL.QTDEST - ") + todos + QStringLiteral(" AS DIF_QTDEST"));
    // Only active branches and sub-stocks are offered for a new lot. qr_SaldoLote does not make
    // this check, so balances already recorded in an inactive one still appear there.
    for (const char* l : {"  FROM ZV_SAL SAL",
                          " INNER JOIN TD_FIL FIL ON FIL.CODFIL = SAL.CODFIL AND FIL.FILATI = 'T'",
                          " INNER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL AND MUL.MULATI = 'T'",
                          " WHERE SAL.FILMAT = :FILMAT AND SAL.CODMAT = :CODMAT AND SAL.CODCOR = :CODCOR AND SAL.CODTAM = :CODTAM",
                          " ORDER BY SAL.CODFIL, SAL.CODMUL"})
        qr_MatrizInc->SQL().Add(QString::fromLatin1(l));
}

void TdmLote::CriaConsultas()
{
    // QTDEST adds up the item's stock over all branches and sub-stocks, 0 when it has none. REFSAL
    // is the reference of the same product and colour in the size CODSAL, and is null when there
    // is no such grade item; GradeEmbalagem depends on that.
    qr_Grade = ConsultaLote(
        this, m_conexao, "qr_Grade",
        {"SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.NOMDIV, IPR.NOMSUB, IPR.DESMAT, IPR.ESPMAT,",
         "       IPR.USALOT, DSUB.CODSAL, IPR.REFPRO,",
         "       (SELECT COALESCE(SUM(SAL.QTDEST), 0) FROM ZV_SAL SAL",
         "         WHERE SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT AND SAL.CODCOR = IPR.CODCOR",
         "           AND SAL.CODTAM = IPR.CODTAM) AS QTDEST,",
         "       CAST((SELECT GRA.REFPRO FROM ZV_GRA GRA",
         "              WHERE GRA.FILMAT = IPR.FILMAT AND GRA.CODMAT = IPR.CODMAT AND GRA.CODCOR = IPR.CODCOR",
         "                AND GRA.CODTAM = DSUB.CODSAL) AS VARCHAR(20)) AS REFSAL",
         "  FROM TV_IPR IPR",
         "  LEFT JOIN TD_SUB DSUB ON DSUB.CODTAB = IPR.CODSUB",
         " WHERE IPR.REFPRO = :REFPRO"});
    // Found by code alone; DISTINCT folds repeated view rows that are equal in these four columns.
    qr_Fornecedor = ConsultaLote(this, m_conexao, "qr_Fornecedor",
                                 {"SELECT DISTINCT VFOR.FILCLI, VFOR.CODCLI, VFOR.NOMCLI, VFOR.ULTNOM",
                                  "  FROM TV_FOR VFOR",
                                  " WHERE VFOR.FILCLI = :PFILCLI AND VFOR.CODCLI = :PCODCLI"});
    // The access-register columns of the session that changed the lot (its own DATOPE left out:
    // the log's is the one shown).
    qr_Log = ConsultaLote(this, m_conexao, "qr_Log",
                          {"SELECT LOG.*, USU.APEUSU, UID.USEROS, UID.NOMMAQ, UID.NOMSIS, UID.VERSIS, UID.VERBAS,",
                           "       UID.SESSION_ID, UID.ASSINA, UID.ASSINS, UID.TERMIN",
                           "  FROM TL_LOT LOG",
                           "  LEFT JOIN ZV_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU",
                           "  LEFT JOIN ZV_UID UID ON UID.CODUID = LOG.CODUID",
                           " WHERE LOG.FILLOT = :CODFIL AND LOG.SEQLOT = :SEQUEN",
                           " ORDER BY LOG.DATOPE, LOG.SEQUEN"});
}

// ------------------------------------------------------------------ opening

void TdmLote::AbreLote(const QString& filfor, const QString& codfor, const QString& numlot, const QString& filmat,
                       const QString& codmat, int codcor, int codtam)
{
    Lote->Close();
    // The branch filter is taken off before opening, otherwise a branch chosen for the previous
    // lot would hide rows of this one.
    Lote->SetFiltered(false);
    m_filialFiltro.clear();
    Lote->ParamByName(QStringLiteral("FILFOR")).SetValue(filfor);
    Lote->ParamByName(QStringLiteral("CODFOR")).SetValue(codfor);
    Lote->ParamByName(QStringLiteral("NUMLOT")).SetValue(numlot);
    Lote->ParamByName(QStringLiteral("FILMAT")).SetValue(filmat);
    Lote->ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    Lote->ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    Lote->ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    Lote->Open();
    // Comes after Open, when the result's fields exist to be formatted.
    FormataLote();
}

void TdmLote::FormataLote()
{
    QuantidadeLote(Lote, "QTDINI");
    QuantidadeLote(Lote, "QTDEST");
    if (TZField* f = Lote->FindField(QStringLiteral("PERABA"))) {
        ConfiguraCampoNumerico(f, 5, 2, false, 0);
        // These limits are much wider than the 0 to 100 that PercentualAbatimentoValido accepts,
        // so the business range depends on that function and not on the field.
        f->MinValue = -9999;
        f->MaxValue = 99999;
    }
    // Sets the text lengths of the fields, skipping those not in the result.
    for (const auto& [campo, tamanho] : std::initializer_list<std::pair<const char*, int>>{
             {"NUMLOT", 40}, {"OLD_NUMLOT", 40}, {"TONALI", 20}, {"TAMANH", 20}})
        if (TZField* f = Lote->FindField(CampoLote(campo)))
            f->Size = tamanho;
}

void TdmLote::FormataSaldos()
{
    for (const char* campo : {"QTDEST", "RESERV", "QTDINI", "SAL_QTDEST", "SLT2_QTDEST", "DIF_QTDEST"})
        QuantidadeLote(qr_SaldoLote, campo);
}

// Shows only the lots of one branch, without a new query, and tells whether there are any. The
// filter stays on even when the answer is false; RemoveFiltroFilial takes it off.
bool TdmLote::FiltraFilial(const QString& codfil)
{
    // Set before filtering, because the filter handler reads it. When a filter is already on, it
    // has to be run again for the new branch to count.
    m_filialFiltro = codfil;
    if (Lote->Filtered())
        Lote->Refiltra();
    else
        Lote->SetFiltered(true);
    Lote->First();
    return !Lote->IsEmpty();
}

void TdmLote::RemoveFiltroFilial()
{
    // Filtering goes off before the branch is cleared, so rows are never tested against an empty
    // branch.
    Lote->SetFiltered(false);
    m_filialFiltro.clear();
    Lote->First();
}

// Looks in every branch, as the query has no CODFIL condition. It sees stored lots only, not one
// still waiting in the cache of Lote. The number is compared as given, whereas InsereNovoLote
// stores it trimmed.
bool TdmLote::ExisteLote(const QString& filfor, const QString& codfor, const QString& numlot, const QString& filmat,
                         const QString& codmat, int codcor, int codtam)
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("SELECT NUMLOT FROM ZV_LOT"),
                    QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"),
                    QStringLiteral("   AND NUMLOT = :NUMLOT AND FILFOR = :FILFOR AND CODFOR = :CODFOR")});
    q.ParamByName(QStringLiteral("FILMAT")).SetValue(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    q.ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    q.ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    q.ParamByName(QStringLiteral("NUMLOT")).SetValue(numlot);
    q.ParamByName(QStringLiteral("FILFOR")).SetValue(filfor);
    q.ParamByName(QStringLiteral("CODFOR")).SetValue(codfor);
    q.Open();
    return !q.IsEmpty();
}

// Leaves the item as the current row of qr_Grade, where GradeEmbalagem and InsereNovoLote read it.
// False means the reference was not found.
bool TdmLote::AbreGrade(const QString& refpro)
{
    qr_Grade->Close();
    qr_Grade->ParamByName(QStringLiteral("REFPRO")).SetValue(refpro);
    qr_Grade->Open();
    return !qr_Grade->IsEmpty();
}

// True when the item's balance is kept under another grade item. With REFPRO "100", a REFSAL of
// "200" gives true, while "100" or an empty one gives false.
bool TdmLote::GradeEmbalagem() const
{
    if (!qr_Grade->Active() || qr_Grade->IsEmpty())
        return false;
    // Trimmed so that padding does not make equal references look different.
    const QString codsal = qr_Grade->FieldByName(QStringLiteral("CODSAL")).AsString().trimmed();
    const QString refsal = qr_Grade->FieldByName(QStringLiteral("REFSAL")).AsString().trimmed();
    const QString refpro = qr_Grade->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed();
    // A balance size without a grade item of its own leaves the lot on the item itself.
    return !codsal.isEmpty() && !refsal.isEmpty() && refsal != refpro;
}

bool TdmLote::AbreFornecedor(const QString& filcli, const QString& codcli)
{
    qr_Fornecedor->Close();
    qr_Fornecedor->ParamByName(QStringLiteral("PFILCLI")).SetValue(filcli);
    qr_Fornecedor->ParamByName(QStringLiteral("PCODCLI")).SetValue(codcli);
    qr_Fornecedor->Open();
    return !qr_Fornecedor->IsEmpty();
}

void TdmLote::AbreSaldoLote(const QString& codfil, const QString& sequen)
{
    qr_SaldoLote->Close();
    qr_SaldoLote->ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    qr_SaldoLote->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    qr_SaldoLote->Open();
    // Applied after every opening, since the fields belong to the result just loaded.
    FormataSaldos();
}

void TdmLote::AbreLog(const QString& codfil, const QString& sequen)
{
    qr_Log->Close();
    qr_Log->ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    qr_Log->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    qr_Log->Open();
}

// Finds the reference under which the item's balance is kept. If size 7 points to balance size 3
// and ZV_SUB has an item "3", the reference of size 3 is returned; without that item, or with no
// balance size, it is that of size 7 itself. The result is empty when ZV_SUB lacks the size or
// ZV_GRA has no such grade item. CODITE holds text, hence the casts.
QString TdmLote::ReferenciaSaldo(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("SELECT GRA.REFPRO"),
                    QStringLiteral("  FROM ZV_GRA GRA"),
                    QStringLiteral(" WHERE GRA.FILMAT = :FILMAT"),
                    QStringLiteral("   AND GRA.CODMAT = :CODMAT"),
                    QStringLiteral("   AND GRA.CODCOR = :CODCOR"),
                    QStringLiteral("   AND GRA.CODTAM = (SELECT CASE WHEN SUBORI.CODITE IS NULL THEN :CODTAM ELSE DSUB.CODSAL END"),
                    QStringLiteral("                       FROM ZV_SUB SUB INNER JOIN TD_SUB DSUB ON SUB.CODSUB = DSUB.CODTAB"),
                    QStringLiteral("                       LEFT JOIN ZV_SUB SUBORI ON CAST(DSUB.CODSAL AS VARCHAR(10)) = SUBORI.CODITE"),
                    QStringLiteral("                      WHERE SUB.CODITE = CAST(:CODTAM AS VARCHAR(10)))")});
    q.ParamByName(QStringLiteral("FILMAT")).SetValue(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    q.ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    // The statement names CODTAM twice; setting it once by name serves both places.
    q.ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("REFPRO")).AsString();
}

void TdmLote::FechaTudo()
{
    // Ask AlteracoesPendentes before calling this, since it answers false for closed datasets.
    // qr_Grade is not in the list and keeps its current item.
    for (TZQuery* q : {Lote, qr_Log, qr_SaldoLote, qr_Fornecedor})
        q->Close();
    Lote->SetFiltered(false);
    m_filialFiltro.clear();
}

// ------------------------------------------------------------------ a new lot

void TdmLote::InsereNovoLote(const QString& codfil, const QString& filfor, const QString& codfor, const QString& numlot)
{
    // Read before Append, so a failure to get the server's time leaves no half-filled row; both
    // dates then get the same moment.
    const QDateTime agora = ObtemDataHoraServidor();
    const QString numero = numlot.trimmed();
    // Lote must be open, and qr_Grade must stand on the chosen item. SEQUEN is not filled in here.
    Lote->Append();
    auto poe = [this](const char* campo, const QVariant& valor) { EscreveLote(Lote, campo, valor); };
    auto grade = [this](const char* campo) { return qr_Grade->FieldByName(CampoLote(campo)).AsVariant(); };
    poe("CODFIL", codfil);
    poe("FILFOR", filfor);
    poe("CODFOR", codfor);
    // The descriptive columns come from the joins and would stay blank in a row that was never
    // read from the database, so they are copied along with the key.
    for (const char* campo : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT", "ESPMAT", "NOMDIV", "NOMSUB", "REFPRO"})
        poe(campo, grade(campo));
    poe("NUMLOT", numero);
    // Made equal to the number, so a new lot does not look renumbered.
    poe("OLD_NUMLOT", numero);
    poe("FLGPON", QStringLiteral("F"));
    poe("ATU_EM", agora);
    poe("DATINC", agora);
    poe("QTDINI", Currency().ParaVariant());
    poe("QTDEST", Currency().ParaVariant());
    poe("LOTATI", QStringLiteral("T"));
    Lote->Post();
}

// Adds to qr_SaldoLote one zero balance for each active branch and sub-stock where the new lot's
// item has a stock row. Call it once per lot: the rows are appended to those already there, so a
// second call would repeat them.
void TdmLote::MontaSaldosNovoLote()
{
    // Opened with blank keys just to have the columns to append to.
    if (!qr_SaldoLote->Active())
        AbreSaldoLote(QString(), QString());
    qr_MatrizInc->Close();
    for (const char* campo : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        qr_MatrizInc->ParamByName(CampoLote(campo)).SetValue(Lote->FieldByName(CampoLote(campo)).AsVariant());
    qr_MatrizInc->Open();
    // Copied as the current lot holds them now; a later change of SEQUEN in Lote does not reach
    // these rows.
    const QVariant filial = Lote->FieldByName(QStringLiteral("CODFIL")).AsVariant();
    const QVariant sequencia = Lote->FieldByName(QStringLiteral("SEQUEN")).AsVariant();
    // Keeps the attached controls from redrawing at every appended row; EnableControls below must
    // follow.
    qr_SaldoLote->DisableControls();
    for (qr_MatrizInc->First(); !qr_MatrizInc->Eof(); qr_MatrizInc->Next()) {
        qr_SaldoLote->Append();
        for (const char* campo : {"CODFIL", "CODMUL", "DESMUL", "SAL_QTDEST", "SLT2_QTDEST", "DIF_QTDEST"})
            EscreveLote(qr_SaldoLote, campo, qr_MatrizInc->FieldByName(CampoLote(campo)).AsVariant());
        EscreveLote(qr_SaldoLote, "FILLOT", filial);
        EscreveLote(qr_SaldoLote, "SEQLOT", sequencia);
        for (const char* campo : {"QTDEST", "QTDEST_OLD", "RESERV", "QTDINI"})
            EscreveLote(qr_SaldoLote, campo, Currency().ParaVariant());
        qr_SaldoLote->Post();
    }
    qr_MatrizInc->Close();
    // An inactive lot's balance cannot be typed over. EscreveLote lifts the flag for its own
    // writes, so the code can still fill the field.
    qr_SaldoLote->FieldByName(QStringLiteral("QTDEST")).ReadOnly = LoteInativo();
    qr_SaldoLote->First();
    qr_SaldoLote->EnableControls();
}

// Whatever differs from "T" counts as inactive, an empty value included, but a closed Lote gives
// false.
bool TdmLote::LoteInativo() const
{
    return Lote->Active() && Lote->FieldByName(QStringLiteral("LOTATI")).AsString() != QLatin1String("T");
}

// Recomputes the free stock of the current row after its QTDEST changes: 100 in stock, 30 in other
// lots and 25 here give 45.
void TdmLote::AtualizaSemLote()
{
    TZQuery* s = qr_SaldoLote;
    // If the row is already being edited, that edit is left open for whoever started it; only an
    // edit begun here is posted.
    const bool editava = s->State() != TZDataSetState::dsBrowse;
    if (!editava)
        s->Edit();
    const Currency dif = s->FieldByName(QStringLiteral("SAL_QTDEST")).AsCurrency()
                         - s->FieldByName(QStringLiteral("SLT2_QTDEST")).AsCurrency()
                         - s->FieldByName(QStringLiteral("QTDEST")).AsCurrency();
    EscreveLote(s, "DIF_QTDEST", dif.ParaVariant());
    if (!editava)
        s->Post();
}

// Switches the lot between active and inactive and returns the new value. An empty or unexpected
// value becomes "T".
QString TdmLote::AlternaAtivo()
{
    const QString novo = Lote->FieldByName(QStringLiteral("LOTATI")).AsString() == QLatin1String("T") ? QStringLiteral("F")
                                                                                                       : QStringLiteral("T");
    // A row already in edit is used as it is, so the Post below also posts its other changes.
    if (Lote->State() == TZDataSetState::dsBrowse)
        Lote->Edit();
    EscreveLote(Lote, "LOTATI", novo);
    Lote->Post();
    return novo;
}

// Checks two stages of a change: rows already posted to the cache but not applied, and a row still
// being typed, which UpdatesPending alone might not show.
bool TdmLote::AlteracoesPendentes() const
{
    for (const TZQuery* q : {Lote, qr_SaldoLote})
        if (q->Active() && (q->UpdatesPending() || q->State() != TZDataSetState::dsBrowse))
            return true;
    return false;
}

