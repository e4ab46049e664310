/*
 * Finds a product item, lists its stock movements for a period and works out the balance before
 * and after each one. AbreLocalizaGrade finds the item and ChaveLocalizada copies its key into a
 * TFiltroMovimento; that filter then drives both AbreMovimentos, which lists the rows, and
 * SaldoAnterior, which gives an opening balance. PreencheSaldosMovimento carries such a balance
 * through the open rows. The queries belong to one shared module, so opening one again replaces
 * the rows an earlier caller was reading.
 */
#include "ZvDhimov.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QDateTime>
#include <QTime>

TDmHisMov* DmHisMov = nullptr;

// Builds the module on the first call, with no owner and no connection of its own, and returns
// that same object until it is destroyed.
TDmHisMov* CriaDmHisMov()
{
    if (!DmHisMov)
        DmHisMov = new TDmHisMov();
    return DmHisMov;
}

// Static initialisation only registers the lambda; the module itself is built when the lambda is
// called. The QObject argument is ignored, so it does not become the owner.
static TRegistraCriacaoInicial s_registro(300, "DmHisMov", [](QObject*) -> QObject* { return CriaDmHisMov(); });

namespace {

void SqlLocalizaGrade(TZQuery* q)
{
    q->SQL().Add(QStringLiteral("SELECT IPR.REFPRO, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT,"));
    q->SQL().Add(QStringLiteral("       IPR.NOMDIV, IPR.NOMSUB, IPR.ITEDIV, IPR.ITESUB, IPR.CUSREP, SAL.QTDEST,"));
    // With no matching unit row, the text stored in IPR.UNIDAD is shown instead.
    q->SQL().Add(QStringLiteral("       COALESCE(MED.UNIMED, IPR.UNIDAD) AS UNIMED"));
    q->SQL().Add(QStringLiteral("  FROM TV_IPR IPR"));
    // An outer join, so an item with no balance row is still found, with a null QTDEST.
    q->SQL().Add(QStringLiteral("  LEFT OUTER JOIN ZV_SAL SAL ON SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT"));
    q->SQL().Add(QStringLiteral("       AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM"));
    // The product's unit by its code or by its name; an item whose unit the table lacks is
    // still found.
    q->SQL().Add(QStringLiteral("  LEFT OUTER JOIN TD_MED MED"));
    // The code is cast to text, not UNIDAD to a number, because UNIDAD may hold a unit name that
    // no numeric conversion would take.
    q->SQL().Add(QStringLiteral("       ON (CAST(MED.CODTAB AS VARCHAR(6)) = IPR.UNIDAD OR MED.UNIMED = IPR.UNIDAD)"));
    q->SQL().Add(QStringLiteral(" WHERE IPR.REFPRO = :REFERENCIA"));
}

void SqlKit(TZQuery* q)
{
    q->SQL().Add(QStringLiteral("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM"));
    q->SQL().Add(QStringLiteral("  FROM ZV_GRA GRA"));
    q->SQL().Add(QStringLiteral(" INNER JOIN ZV_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT"));
    q->SQL().Add(QStringLiteral("       AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM"));
    // Trims the column because EhKit trims the parameter; a reference stored with padding would
    // otherwise not match.
    q->SQL().Add(QStringLiteral(" WHERE TRIM(GRA.REFPRO) = :PREFPRO"));
}

void SqlSaldoAnterior(TZQuery* q)
{
    // The function is asked for the day before :DIA: for the 10th it gives the balance of the 9th,
    // so movements of the 10th are not counted twice when they are listed and added.
    q->SQL().Add(QStringLiteral("SELECT SALDODAFILIAL(ADD_DAY(:DIA,-1),:FILMAT,:CODMAT,:CODCOR,:CODTAM,:CODFIL,:CODMUL) AS SALANT"));
    q->SQL().Add(QStringLiteral("  FROM DUAL"));
}

// Indexed by TFiltroMovimento::ordenacao. The texts are fixed, so the sort choice never puts
// caller text into the statement.
const char* const Ordens[] = {" ORDER BY DATMOV", " ORDER BY NATURE,DATMOV", " ORDER BY QTDMOV,DATMOV"};

} // namespace

TDmHisMov::TDmHisMov(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("DmHisMov"));
    auto cria = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    LocalizaGrade = cria("LocalizaGrade");
    SqlLocalizaGrade(LocalizaGrade);
    qrKit = cria("qrKit");
    SqlKit(qrKit);
    qrDin_Estoque = cria("qrDin_Estoque");
    // PreencheSaldosMovimento posts into this set; without the cache each Post would head for the
    // database.
    qrDin_Estoque->CachedUpdates = true;
    TRMOV = cria("TRMOV");
    SqlSaldoAnterior(TRMOV);
    Filial = cria("Filial");
    Filial->SQL().Add(QStringLiteral("SELECT NOMEMP"));
    Filial->SQL().Add(QStringLiteral("  FROM ZV_CFG"));
}

TDmHisMov::~TDmHisMov()
{
    // Destroying another instance, such as one built with its own connection, must leave the
    // global alone. Once cleared, the next CriaDmHisMov builds a new module instead of returning a
    // dangling pointer.
    if (DmHisMov == this)
        DmHisMov = nullptr;
}

// The default connection is asked for on each call and not stored.
TZConnection* TDmHisMov::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

bool TDmHisMov::AbreLocalizaGrade(const QString& referencia)
{
    LocalizaGrade->Close();
    LocalizaGrade->ParamByName(QStringLiteral("REFERENCIA")).SetAsString(referencia.trimmed());
    LocalizaGrade->Open();
    return !LocalizaGrade->IsEmpty();
}

// Reads the current row, so call it only after AbreLocalizaGrade has returned true. Branch, stock
// kind, period and order in the filter are left untouched.
void TDmHisMov::ChaveLocalizada(TFiltroMovimento& filtro) const
{
    filtro.filmat = LocalizaGrade->FieldByName(QStringLiteral("FILMAT")).AsString();
    filtro.codmat = LocalizaGrade->FieldByName(QStringLiteral("CODMAT")).AsString();
    filtro.codcor = static_cast<int>(LocalizaGrade->FieldByName(QStringLiteral("CODCOR")).AsInteger());
    filtro.codtam = static_cast<int>(LocalizaGrade->FieldByName(QStringLiteral("CODTAM")).AsInteger());
}

bool TDmHisMov::EhKit(const QString& referencia)
{
    qrKit->Close();
    qrKit->ParamByName(QStringLiteral("PREFPRO")).SetAsString(referencia.trimmed());
    qrKit->Open();
    // Taken before the Close below, while the rows can still be examined.
    const bool kit = !qrKit->IsEmpty();
    qrKit->Close();
    return kit;
}

void TDmHisMov::AbreMovimentos(const TFiltroMovimento& f)
{
    qrDin_Estoque->Close();
    TSqlAdd s(qrDin_Estoque);
    // Placeholders typed as FLOAT, so that the result has two numeric columns for
    // PreencheSaldosMovimento to fill.
    s.AdicionaLinha(QStringLiteral("SELECT CAST('0' AS FLOAT) AS SALANT, CAST('0' AS FLOAT) AS SALATU,"));
    s.AdicionaLinha(QStringLiteral("       MOV.QTDMOV, MOV.TIPMOV, COALESCE(MOV.DATMOV,TRUNC(AGORA())) AS DATMOV, MOV.DOCUME,"));
    s.AdicionaLinha(QStringLiteral("       MOV.NATURE, MOV.VLRMOV, MOV.CODFIL, USU.APEUSU,"));
    // A row that does not move stock is given 'C' here so that the running balance skips it, while
    // SITUACAO below still reads the stored value. With LANEST 'N' and SITMOV 'N' the row shows
    // SITMOV 'C', SITUACAO 'NORMAL' and MOVIMENTA_ESTOQUE 'NÃO'. A null LANEST also falls to the
    // ELSE.
    s.AdicionaLinha(QStringLiteral("       CASE WHEN MOV.LANEST IN ('S','C') THEN MOV.SITMOV ELSE 'C' END AS SITMOV,"));
    s.AdicionaLinha(QStringLiteral("       CASE MOV.SITMOV WHEN 'N' THEN 'NORMAL' WHEN 'C' THEN 'CANCELADA' ELSE 'OUTROS' END AS SITUACAO,"));
    s.AdicionaLinha(QStringLiteral("       CASE WHEN MOV.LANEST IN ('S','C') THEN 'SIM' ELSE 'NÃO' END AS MOVIMENTA_ESTOQUE,"));
    s.AdicionaLinha(QStringLiteral("       CLI.NOMCLI, CLI.ULTNOM, GRA.CUSREP"));
    s.AdicionaLinha(QStringLiteral("  FROM TV_MOV MOV"));
    // The inner join drops movements whose grade row is gone; the outer joins below keep those
    // with no matching user or customer.
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = MOV.FILMAT AND GRA.CODMAT = MOV.CODMAT"));
    s.AdicionaLinha(QStringLiteral("       AND GRA.CODCOR = MOV.CODCOR AND GRA.CODTAM = MOV.CODTAM"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = MOV.FILUSU AND USU.CODUSU = MOV.CODUSU"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_MUL MUL ON MUL.CODTAB = MOV.CODMUL"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = MOV.FILCLI AND CLI.CODCLI = MOV.CODCLI"));
    s.AdicionaLinhaValor(QStringLiteral(" WHERE MOV.FILMAT = :FILMAT"), QStringLiteral("FILMAT"), f.filmat);
    s.AdicionaLinhaValor(QStringLiteral("   AND MOV.CODMAT = :CODMAT"), QStringLiteral("CODMAT"), f.codmat);
    s.AdicionaLinhaValor(QStringLiteral("   AND MOV.CODCOR = :CODCOR"), QStringLiteral("CODCOR"), f.codcor);
    s.AdicionaLinhaValor(QStringLiteral("   AND MOV.CODTAM = :CODTAM"), QStringLiteral("CODTAM"), f.codtam);
    // The end is taken to 23:59:59 so that movements stamped with a time on the last day are
    // included.
    s.AdicionaLinhaValores(QStringLiteral("   AND MOV.DATMOV BETWEEN :DATINI AND :DATFIM"),
                           {{QStringLiteral("DATINI"), QDateTime(f.inicio, QTime(0, 0))},
                            {QStringLiteral("DATFIM"), QDateTime(f.fim, QTime(23, 59, 59))}});
    // Branch and stock kind must be the ones given to SaldoAnterior, or the opening balance and
    // the movements would describe different stocks.
    s.AdicionaLinhaValor(QStringLiteral("   AND MOV.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), f.filial);
    s.AdicionaLinhaValor(QStringLiteral("   AND MOV.CODMUL = :CODMUL"), QStringLiteral("CODMUL"), f.estoque);
    // A value outside 0 to 2 falls back to date order, which keeps the index inside the array. The
    // running balance follows this order, so under 1 or 2 it adds up in listing order and not by
    // date alone.
    s.AdicionaLinha(QString::fromLatin1(Ordens[f.ordenacao >= 0 && f.ordenacao <= 2 ? f.ordenacao : 0]));
    qrDin_Estoque->Open();
}

// The day comes from `dia` alone; the period inside the filter plays no part. TRMOV stays open
// afterwards.
Currency TDmHisMov::SaldoAnterior(const TFiltroMovimento& f, const QDate& dia)
{
    TRMOV->Close();
    TRMOV->ParamByName(QStringLiteral("DIA")).SetAsDateTime(QDateTime(dia, QTime(0, 0)));
    TRMOV->ParamByName(QStringLiteral("FILMAT")).SetAsString(f.filmat);
    TRMOV->ParamByName(QStringLiteral("CODMAT")).SetAsString(f.codmat);
    TRMOV->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(f.codcor);
    TRMOV->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(f.codtam);
    TRMOV->ParamByName(QStringLiteral("CODFIL")).SetAsString(f.filial);
    TRMOV->ParamByName(QStringLiteral("CODMUL")).SetAsInteger(f.estoque);
    TRMOV->Open();
    return TRMOV->FieldByName(QStringLiteral("SALANT")).AsCurrency();
}

// Gives an empty text when the configuration table has no row.
QString TDmHisMov::NomeEmpresa()
{
    Filial->Close();
    Filial->Open();
    const QString nome = Filial->IsEmpty() ? QString() : Filial->FieldByName(QStringLiteral("NOMEMP")).AsString().trimmed();
    Filial->Close();
    return nome;
}

// Exactly 90 days does not ask: from 1 January of a common year, an end of 1 April returns false
// and 2 April returns true.
bool PeriodoPedeConfirmacao(const QDate& inicio, const QDate& fim) { return fim > inicio.addDays(90); }

// From a balance of 10, a normal row of 5 gets 10 and 15, a 'C' row of 3 gets 15 and 15, and a
// normal row of -4 gets 15 and 11. Quantities are added as they stand, so only a negative one
// lowers the balance. The balance is passed by value, so the caller's copy does not change.
void PreencheSaldosMovimento(TZQuery& q, Currency saldo)
{
    const QString salant = QStringLiteral("SALANT"), salatu = QStringLiteral("SALATU");
    // The destructor enables the controls again even if an Edit or Post throws, so the screen is
    // not left frozen.
    struct Controles {
        TZQuery& q;
        explicit Controles(TZQuery& ds) : q(ds) { q.DisableControls(); }
        ~Controles() { q.EnableControls(); }
    } controles(q);
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        // The sum is kept in Currency and converted only for writing, so floating-point rounding
        // never feeds back into the next row.
        q.FieldByName(salant).SetAsFloat(saldo.ParaReal());
        if (q.FieldByName(QStringLiteral("SITMOV")).AsString() != QLatin1String("C"))
            saldo += q.FieldByName(QStringLiteral("QTDMOV")).AsCurrency();
        q.FieldByName(salatu).SetAsFloat(saldo.ParaReal());
        q.Post();
    }
    // Runs before the guard is destroyed, so the controls come back with the cursor already on the
    // first row.
    q.First();
}
