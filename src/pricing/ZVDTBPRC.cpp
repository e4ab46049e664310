/*
 * Holds the data side of the price list register: it checks a typed list, keeps ZV_TPR in a cached
 * dataset for editing, and fills or multiplies the list's rows in ZV_PRE. AbreTabelas must run
 * before the lists are read, and FechaTabelas throws away edits that were not applied. The two
 * database checks share the scratch query qr_loop and the two bulk operations share qrGerPre, so
 * each use replaces the previous text. The Texto functions only build SQL; the methods that run it
 * bind the values and commit.
 */
#include "ZVDTBPRC.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmTblPrc* dmTblPrc = nullptr;

// The first call creates the module and later calls return the same pointer, until the destructor
// clears the global. It is built without an owner, so no Qt parent deletes it.
TdmTblPrc* CriaDmTblPrc()
{
    if (!dmTblPrc)
        dmTblPrc = new TdmTblPrc();
    return dmTblPrc;
}

static TRegistraCriacaoInicial s_registro(300, "dmTblPrc", [](QObject*) -> QObject* { return CriaDmTblPrc(); });

// ------------------------------------------------------------------ rules

QString MensagensListaPrecos(const TListaPrecosDigitada& l)
{
    // Each message follows a line feed and a carriage return, in this order.
    const QString quebra = QStringLiteral("\n\r");
    QString m;
    if (l.nome.trimmed().isEmpty())
        m += quebra + QStringLiteral("O campo Nome deve ser preenchido!");
    if (!l.temFinalidade)
        m += quebra + QStringLiteral("O campo Finalidade deve ser selecionado!");
    if (l.multiplicador.trimmed().isEmpty())
        m += quebra + QStringLiteral("O campo Multiplicador deve ser preenchido!");
    if (!l.temInicio || !l.temFim)
        m += quebra + QString::fromUtf8("Informar o período de vigência!");
    // An empty m also proves that both dates were given, so real values are compared. A list that
    // starts and ends on the same day passes; one that ends a day before its start does not. The
    // state and branch checks come later and so do not suppress this one.
    if (m.isEmpty() && l.fim < l.inicio)
        m += quebra + QString::fromUtf8("A data de início da vigência deve ser menor que a data final!");
    if (l.porEstado && !l.temEstado)
        m += quebra + QStringLiteral("Informe o estado!");
    if (l.porFilial && !l.temFilial)
        m += quebra + QStringLiteral("Informe a filial!");
    return m;
}

// Categories 1, null and 3 with destination branch 001 give "1#3001". Blank text counts as null
// here. ListasMesmasCategorias builds the same text in SQL from the stored columns, so a change in
// the format has to be made in both places or equal lists stop matching.
QString ChaveCategoriasListaPrecos(const QVariant& categ1, const QVariant& categ2, const QVariant& categ3,
                                   const QVariant& fildes)
{
    const auto nulo = [](const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); };
    QString chave;
    for (const QVariant& c : {categ1, categ2, categ3})
        chave += nulo(c) ? QStringLiteral("#") : QString::number(qRound64(CurrencyDeVariant(c).ParaReal()));
    chave += nulo(fildes) ? QStringLiteral("#") : fildes.toString();
    return chave.trimmed();
}

// ------------------------------------------------------------------ module

namespace {
TZQuery* ConsultaTblPrc(QObject* dono, const char* nome)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    q->setObjectName(q->Name);
    return q;
}

// These are the columns handed to the update object. The dataset reads with SELECT *, so a new
// ZV_TPR column shows up there by itself but is not part of the generated commands until it is
// added here.
const QStringList& ColunasListaPrecos()
{
    static const QStringList c{"CODFIL", "CODPRE", "ATU_EM", "DESPRE", "DATMIN", "DATMAX", "FILPGT",
                               "CODPGT", "VAREJO", "CATEG1", "CATEG2", "CATEG3", "SIGNAT", "MULTIP",
                               "ESTADO", "FILDES", "TOTQTD", "CODCTR", "PERLUC", "FIL_CK"};
    return c;
}

// The list's key and multiplier, bound.
void ParametrosLista(TZQuery* q, const QString& filial, qint64 codigo, const QVariant* multiplicador)
{
    q->ParamByName(QStringLiteral("FILPRE")).SetAsString(filial);
    q->ParamByName(QStringLiteral("CODPRE")).SetAsInteger(codigo);
    // A null pointer means that the statement has no :MULTIP. Whoever calls must pass the
    // multiplier exactly when the text holds that parameter.
    if (multiplicador)
        q->ParamByName(QStringLiteral("MULTIP")).SetAsCurrency(CurrencyDeVariant(*multiplicador));
}
} // namespace

TdmTblPrc::TdmTblPrc(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmTblPrc"));
    tbpreco = ConsultaTblPrc(this, "tbpreco");
    tbpreco->SQL().Add(QStringLiteral("SELECT * FROM ZV_TPR ORDER BY DESPRE"));
    // Edits stay in memory until they are applied, which is what lets FechaTabelas discard them
    // with CancelUpdates.
    tbpreco->CachedUpdates = true;
    tbpreco->KeyFields = QStringLiteral("CODFIL;CODPRE");
    upd = new TZELVARUpdateSQL(this);
    upd->setObjectName(QStringLiteral("upd"));
    tbpreco->SetUpdateObject(upd);
    // The key columns are the same two as in KeyFields above; keep both in step, since together
    // they identify the row to write.
    upd->GeraComandos(QStringLiteral("ZV_TPR"), {QStringLiteral("CODFIL"), QStringLiteral("CODPRE")}, ColunasListaPrecos());
    // A new list belongs to the session's branch; its code comes with the save.
    tbpreco->OnNewRecord = [](TZQuery& q) {
        // FilialAtual is read at each new record and not when the module is built, so a later
        // change of the session's branch is followed.
        q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
        q.FieldByName(QStringLiteral("TOTQTD")).SetAsString(QStringLiteral("F"));
    };

    tbPlanos = ConsultaTblPrc(this, "tbPlanos");
    // COALESCE keeps a plan with one null half usable: branch 001 with a null code gives '001',
    // where a plain join would make the whole key null.
    tbPlanos->SQL().Assign({QStringLiteral("SELECT APEPGT, DESPGT, FILPGT, CODPGT,"),
                            QStringLiteral("       COALESCE(FILPGT, '') || COALESCE(CODPGT, '') AS FILCODPLA"),
                            QStringLiteral("  FROM ZV_PLA ORDER BY APEPGT, FILPGT, CODPGT")});
    tbPlanoEscolhido = new TVirtualTable(this);
    tbPlanoEscolhido->Name = QStringLiteral("tbPlanoEscolhido");
    tbPlanoEscolhido->setObjectName(tbPlanoEscolhido->Name);
    // It carries the same name as the joined key of tbPlanos, so that one can be matched with the
    // other. Six characters are the room for branch and plan code together.
    tbPlanoEscolhido->AdicionaCampo(QStringLiteral("FILCODPLA"), QMetaType::QString, 6);

    tbCFG = ConsultaTblPrc(this, "tbCFG");
    tbCFG->SQL().Add(QStringLiteral("select Categ1, categ2, categ3 from ZV_CFG"));
    qrGerPre = ConsultaTblPrc(this, "qrGerPre");
    qr_loop = ConsultaTblPrc(this, "qr_loop");
}

TdmTblPrc::~TdmTblPrc()
{
    // Only the instance the global points to clears it, so destroying another one leaves the
    // shared pointer as it is.
    if (dmTblPrc == this)
        dmTblPrc = nullptr;
}

void TdmTblPrc::AbreTabelas()
{
    for (TZQuery* q : {tbpreco, tbCFG, tbPlanos}) {
        // Closing first makes a repeated call read the tables again instead of keeping the rows of
        // the earlier opening.
        q->Close();
        q->Open();
    }
    tbPlanoEscolhido->Close();
    tbPlanoEscolhido->Open();
    // One blank row is posted so that the window has a current record to write the chosen plan
    // into.
    tbPlanoEscolhido->Append();
    tbPlanoEscolhido->Post();
}

void TdmTblPrc::FechaTabelas()
{
    for (TZQuery* q : {tbpreco, tbCFG, tbPlanos})
        if (q->Active()) {
            // The order matters: Cancel leaves a row still being typed, CancelUpdates then drops
            // the posted but unapplied rows, and only after that is the dataset closed. Datasets
            // that are not open are skipped, so a second call does nothing to them.
            if (q->State() != TZDataSetState::dsBrowse)
                q->Cancel();
            q->CancelUpdates();
            q->Close();
        }
    tbPlanoEscolhido->Close();
}

int TdmTblPrc::ListasMesmasCategorias(const QString& chave, const QString& codigo)
{
    TSqlAdd sql(qr_loop);
    sql.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_TPR"));
    sql.AdicionaLinha(QStringLiteral(" WHERE TRIM(CASE WHEN CATEG1 IS NULL THEN '#' ELSE TO_CHAR(CATEG1) END ||"));
    sql.AdicionaLinha(QStringLiteral("            CASE WHEN CATEG2 IS NULL THEN '#' ELSE TO_CHAR(CATEG2) END ||"));
    sql.AdicionaLinha(QStringLiteral("            CASE WHEN CATEG3 IS NULL THEN '#' ELSE TO_CHAR(CATEG3) END ||"));
    sql.AdicionaLinha(QStringLiteral("            CASE WHEN FILDES IS NULL THEN '#' ELSE FILDES END) = CAST(:CATEG AS VARCHAR(40))"));
    // The list being saved must not count as its own duplicate. Branch 001 with code 7 is compared
    // as '0017' and left out; a new list passes just '001', which equals no branch joined with a
    // number, so every stored list is considered.
    sql.AdicionaLinha(QStringLiteral("   AND TRIM(CODFIL || TO_CHAR(CODPRE)) <> CAST(:CODIGO AS VARCHAR(20))"));
    sql.AdicionaParametro(QStringLiteral("CATEG"), chave.trimmed());
    sql.AdicionaParametro(QStringLiteral("CODIGO"), codigo.trimmed());
    qr_loop->Open();
    // The count is taken before Close, because the field can be read only while the row is there.
    const int n = int(qr_loop->FieldByName(QStringLiteral("N")).AsInteger());
    qr_loop->Close();
    return n;
}

bool TdmTblPrc::UnidadeNegocioUsada(qint64 unidade)
{
    TSqlAdd sql(qr_loop);
    sql.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_TPR"));
    // No list is excluded here, unlike in ListasMesmasCategorias, so a stored list that holds the
    // unit counts itself as well.
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODCTR = CAST(:CODCTR AS NUMERIC)"), QStringLiteral("CODCTR"), unidade);
    qr_loop->Open();
    const bool usada = qr_loop->FieldByName(QStringLiteral("N")).AsInteger() > 0;
    qr_loop->Close();
    return usada;
}

// The left join to PRE together with the final IS NULL test keeps only the items the list lacks:
// with 100 grade items and 30 already priced, 70 are inserted, and a second run inserts none of
// them again. The list's branch and code belong in the ON part; in the WHERE they would remove the
// very items that have no row.
QString TdmTblPrc::TextoAssociacao(TGeracaoPrecos opcao, int finalidade)
{
    const bool base = opcao == TGeracaoPrecos::PelaTabelaPadrao;
    QStringList l;
    l << QStringLiteral("INSERT INTO ZV_PRE (FILPRE, CODPRE, PRECOV, FLGEST, CODMOE, FILMAT, CODMAT, CODCOR, CODTAM)")
      << QStringLiteral("(SELECT CAST(:FILPRE AS VARCHAR(3)) AS FILPRE, CAST(:CODPRE AS NUMERIC) AS CODPRE,")
      << (base ? QStringLiteral("        VAR.PRECOV * CAST(:MULTIP AS NUMERIC) AS PRECOV,") : QStringLiteral("        0 AS PRECOV,"))
      << QStringLiteral("        'T' AS FLGEST, 0 AS CODMOE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM")
      << QStringLiteral("   FROM ZV_GRA GRA LEFT JOIN ZV_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND")
      << QStringLiteral("        PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM AND")
      << QStringLiteral("        PRE.FILPRE = CAST(:FILPRE AS VARCHAR(3)) AND PRE.CODPRE = CAST(:CODPRE AS NUMERIC)");
    if (base) {
        // Purpose 1 takes its base from the table named in ZV_CFG, where the _ATC columns win and
        // the general ones fill in when those are null. Both sources are called VAR so that the ON
        // below serves either. Being left joins, they keep an item without a base price, with a
        // null PRECOV.
        if (finalidade == 1)
            l << QStringLiteral("   LEFT JOIN (select SEQUEN, FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV, CODMOE, FLGEST,")
              << QStringLiteral("                     ULTREA, DESMAX from ZV_PRE")
              << QStringLiteral("               where FILPRE = (select COALESCE(FILPRE_ATC,FILPRE) from ZV_CFG)")
              << QStringLiteral("                 and CODPRE = (select COALESCE(CODPRE_ATC,CODPRE) from ZV_CFG)) VAR");
        else
            l << QStringLiteral("   LEFT JOIN TV_VAR VAR");
        l << QStringLiteral("     ON VAR.FILMAT = GRA.FILMAT AND VAR.CODMAT = GRA.CODMAT AND VAR.CODCOR = GRA.CODCOR AND")
          << QStringLiteral("        VAR.CODTAM = GRA.CODTAM");
    }
    l << QStringLiteral("  WHERE PRE.FILMAT IS NULL)");
    return l.join(QLatin1Char('\n'));
}

QString TdmTblPrc::TextoMultiplicador(TOperacaoMultiplicador opcao)
{
    const QString onde = QStringLiteral(" WHERE FILPRE = CAST(:FILPRE AS VARCHAR(3)) AND CODPRE = CAST(:CODPRE AS NUMERIC)");
    switch (opcao) {
    case TOperacaoMultiplicador::Todos:
        return QStringLiteral("UPDATE ZV_PRE SET MULTIP = CAST(:MULTIP AS NUMERIC)") + onde;
    case TOperacaoMultiplicador::SemMultiplicador:
        return QStringLiteral("UPDATE ZV_PRE SET MULTIP = CAST(:MULTIP AS NUMERIC)") + onde + QStringLiteral(" AND MULTIP IS NULL");
    case TOperacaoMultiplicador::Apaga:
        // The IS NOT NULL test leaves rows that are already clear untouched, so the number
        // returned counts real changes.
        return QStringLiteral("UPDATE ZV_PRE SET MULTIP = null") + onde + QStringLiteral(" AND MULTIP IS NOT NULL");
    case TOperacaoMultiplicador::Nenhuma:
        break;
    }
    return QString();
}

int TdmTblPrc::AssociaProdutos(TGeracaoPrecos opcao, const QString& filial, qint64 codigo, int finalidade,
                               const QVariant& multiplicador)
{
    // Returns before the shared query is touched, so choosing nothing opens no transaction.
    if (opcao == TGeracaoPrecos::Nenhuma)
        return 0;
    qrGerPre->Close();
    qrGerPre->SQL().SetText(TextoAssociacao(opcao, finalidade));
    // The same condition as in TextoAssociacao decides whether :MULTIP exists; zeroed prices have
    // no such parameter.
    ParametrosLista(qrGerPre, filial, codigo,
                    opcao == TGeracaoPrecos::PelaTabelaPadrao ? &multiplicador : nullptr);
    TTransacaoEscopo transacao(qrGerPre->Connection());
    const int linhas = qrGerPre->ExecSQL();
    // If ExecSQL throws, this line is not reached and the guard rolls back when it leaves the
    // scope.
    transacao.Commit();
    return linhas;
}

int TdmTblPrc::AplicaMultiplicador(TOperacaoMultiplicador opcao, const QString& filial, qint64 codigo,
                                   const QVariant& multiplicador)
{
    if (opcao == TOperacaoMultiplicador::Nenhuma)
        return 0;
    qrGerPre->Close();
    qrGerPre->SQL().SetText(TextoMultiplicador(opcao));
    // The clearing statement writes null directly and has no :MULTIP to bind.
    ParametrosLista(qrGerPre, filial, codigo, opcao == TOperacaoMultiplicador::Apaga ? nullptr : &multiplicador);
    TTransacaoEscopo transacao(qrGerPre->Connection());
    const int linhas = qrGerPre->ExecSQL();
    transacao.Commit();
    return linhas;
}
