/*
 * Turns the filters of a partner search into one SQL statement and runs the small lookups around
 * it. VerificaFiltrosParceiro can stop a search with a message, BuscaDemoradaParceiro tells
 * whether it is likely to be slow, and MontaPesquisa writes the statement into qrDin_Parceiro and
 * leaves opening it to the caller. The tests for period, type and category are shared by the
 * checks and the statement, so both agree on which filters count. ExisteChave works on the same
 * query and so replaces the last search, while ObtemTipoParceiro uses a query of its own.
 */
#include "ZVDLCPAR.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmAchaPar* dmAchaPar = nullptr;

// Creates the module on the first call and returns that same one until it is destroyed. It gets no
// parent and uses the default connection.
TdmAchaPar* CriaDmAchaPar()
{
    if (!dmAchaPar)
        dmAchaPar = new TdmAchaPar();
    return dmAchaPar;
}

// Built during static initialisation, when only the name and the function are handed over. The
// lambda ignores the object it receives, so the module stays without a parent.
static TRegistraCriacaoInicial s_registro(300, "dmAchaPar", [](QObject*) -> QObject* { return CriaDmAchaPar(); });

// ------------------------------------------------------------------ rules

QString TrataAspas(const QString& texto)
{
    // Splitting on the apostrophe gives one piece more than there are apostrophes. For D'AVILA the
    // pieces are D and AVILA, and the closing %' added by the caller makes the full pattern
    // 'D'||CHR(39)||'AVILA%'.
    const QStringList pedacos = texto.split(QLatin1Char('\''));
    QString r = QLatin1Char('\'') + pedacos.first();
    for (int i = 1; i < pedacos.size(); ++i) {
        r += QStringLiteral("'||CHR(39)||'");
        // The piece after the last apostrophe is left out when it is blank.
        if (i < pedacos.size() - 1 || !pedacos[i].trimmed().isEmpty())
            r += pedacos[i];
    }
    return r;
}

// Nothing is trimmed first, so a text that begins with a blank gives an empty word.
QString PrimeiraPalavra(const QString& texto)
{
    const int i = texto.indexOf(QLatin1Char(' '));
    return i < 0 ? texto : texto.left(i);
}

QString ListaTiposParceiro(const QString& tipos)
{
    // MontaSqlParceiros calls this even when the type filter is off, so an empty list of codes
    // must be accepted here.
    if (tipos.isEmpty())
        return QString();
    QStringList l;
    for (const QChar c : tipos)
        l << QLatin1Char('\'') + c + QLatin1Char('\'');
    return QLatin1Char('(') + l.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Type codes count only for the general view TV_PAR. With any other view they are ignored, and the
// join on ZV_REL is left out with them.
bool FiltroTipoAtivo(const TFiltroParceiro& f)
{
    return f.visao.compare(QLatin1String("TV_PAR"), Qt::CaseInsensitive) == 0 && !f.tipos.isEmpty();
}

// Half a period is no period: both dates must be valid. The client box is required too, because
// the same flag adds the ZV_VEN join whose date the period tests.
bool PeriodoVendasAtivo(const TFiltroParceiro& f) { return f.cliente && f.inicial.isValid() && f.final.isValid(); }

bool CategoriaAtiva(const TFiltroParceiro& f, int indice)
{
    return f.categoriaMarcada[indice] && !f.categoria[indice].isNull() && !f.categoria[indice].toString().isEmpty();
}

// The checks run in a fixed order and the first that fails gives the answer. An empty result means
// that the search may go on.
TVerificacaoFiltro VerificaFiltrosParceiro(const TFiltroParceiro& f, const QString& textoSemCondicao)
{
    // Equal dates pass, so a period of a single day is allowed.
    if (PeriodoVendasAtivo(f) && f.inicial > f.final)
        return {QStringLiteral("Data final deve ser maior que a inicial."), QStringLiteral("Aviso"), 1};
    // A ticked category without a chosen entry stops the search here; MontaSqlParceiros would
    // otherwise just skip it and return more partners than asked for.
    for (int i = 0; i < 3; ++i)
        if (f.categoriaMarcada[i] && !CategoriaAtiva(f, i))
            return {QStringLiteral("Selecione uma categoria"), QStringLiteral("Aviso"), 1};
    const bool nome = !(f.nomeInicia + f.nomeContem + f.documento).trimmed().isEmpty();
    const bool sobrenome = !(f.sobreInicia + f.sobreContem).trimmed().isEmpty();
    const bool tratamento = !(f.tratInicia + f.tratContem).trimmed().isEmpty();
    const bool outros = !f.documento.trimmed().isEmpty() || !f.fone.trimmed().isEmpty()
        || !f.codigoExterno.trimmed().isEmpty() || !f.placa.trimmed().isEmpty();
    // These boxes are enough on their own as a condition. Situation, prospect, spouse and contact
    // are not counted, so a search with nothing but those is refused.
    const bool caixas = f.cliente || f.usuario || f.categoriaMarcada[0] || f.categoriaMarcada[1] || f.categoriaMarcada[2];
    if (!nome && !sobrenome && !tratamento && !outros && !FiltroTipoAtivo(f) && !caixas)
        return {textoSemCondicao, QStringLiteral("Erro"), 0};
    return {};
}

bool BuscaDemoradaParceiro(const TFiltroParceiro& f)
{
    // Only the beginnings of names and the document spare the search from being called slow. "AN"
    // alone gives true, "ANA" goes on to the next test, and a search by phone or plate alone also
    // gives true.
    if (f.nomeInicia.trimmed().size() < 3 && f.sobreInicia.trimmed().size() < 3 && f.tratInicia.trimmed().size() < 3
        && f.documento.trimmed().isEmpty())
        return true;
    return (f.conjuge || f.contatos) && !FiltroTipoAtivo(f);
}

void MontaSqlParceiros(TSqlAdd& sql, const TFiltroParceiro& f)
{
    // Decides both the ZV_REL join and the REL.TIPPAR condition below; the two must stay on the
    // same flag, or the condition would name a table that is not joined.
    const bool tipo = FiltroTipoAtivo(f);
    const QString documento = f.documento.trimmed();
    // A name pattern: the text as typed, quote-safe, closed with "%'".
    auto padrao = [](const QString& texto) { return TrataAspas(texto) + QStringLiteral("%'"); };

    // The joins on users, roles, sales and addresses can repeat a partner once for each matching
    // row. No column of those tables is selected, so DISTINCT folds the repeats into one line.
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT PES.FILCLI,PES.CODCLI,TAB.SIGNAT,PES.NOMCLI,PES.ULTNOM,PES.NOMTRA,PES.NUMDOC,PES.DATNAS "));
    sql.AdicionaLinha(QStringLiteral("  FROM TV_PES PES INNER JOIN ") + f.visao + QStringLiteral(" TAB ON PES.FILCLI = TAB.FILCLI"));
    sql.AdicionaLinha(QStringLiteral("AND PES.CODCLI = TAB.CODCLI"));
    // The lines from here to WHERE come in pairs: the second continues the ON clause of the first,
    // so both need the same condition and must stay next to each other.
    sql.AdicionaLinhaSe(QStringLiteral("INNER JOIN ZV_USU USU ON TAB.FILCLI = USU.FILCLI"), f.usuario);
    sql.AdicionaLinhaSe(QStringLiteral("AND TAB.CODCLI = USU.CODCLI"), f.usuario);
    sql.AdicionaLinhaSe(QStringLiteral("INNER JOIN ZV_REL REL ON TAB.FILCLI = REL.FILPAR"), tipo);
    sql.AdicionaLinhaSe(QStringLiteral("AND TAB.CODCLI = REL.CODPAR"), tipo);
    sql.AdicionaLinhaSe(QStringLiteral("INNER JOIN ZV_VEN VEN ON TAB.FILCLI = VEN.FILCLI"), f.cliente);
    sql.AdicionaLinhaSe(QStringLiteral("AND TAB.CODCLI = VEN.CODCLI"), f.cliente);
    // Joined only for a document search, for the ENDE.NUMDOC comparison further down. As an inner
    // join it also drops partners without a row in ZV_END.
    sql.AdicionaLinhaSe(QStringLiteral("INNER JOIN ZV_END ENDE ON TAB.FILCLI = ENDE.FILCLI"), !documento.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND TAB.CODCLI = ENDE.CODCLI"), !documento.isEmpty());
    // A condition that is always true, so that the optional clauses below can all begin with AND,
    // whichever of them comes first.
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));

    // Names.
    const QString juntos = QStringLiteral("COALESCE(PES.BUSCA1,'')||' '||COALESCE(PES.BUSCA2,'')");
    if (!f.nomeInicia.trimmed().isEmpty()) {
        if (!f.uneNome) {
            sql.AdicionaFormato(QStringLiteral("   AND PES.BUSCA1 LIKE %s"), true, {padrao(f.nomeInicia)});
        } else {
            // For "ANA SILVA" this asks for BUSCA1 LIKE 'ANA%' and the next line for the joined
            // text LIKE 'ANA SILVA%'. The first narrows on a plain column, the second checks the
            // whole name across both columns.
            sql.AdicionaFormato(QStringLiteral("   AND PES.BUSCA1 LIKE %s"), true, {padrao(PrimeiraPalavra(f.nomeInicia))});
            sql.AdicionaFormato(QStringLiteral("   AND ") + juntos + QStringLiteral(" LIKE %s"), true, {padrao(f.nomeInicia)});
        }
    }
    if (!f.uneNome) {
        sql.AdicionaFormato(QStringLiteral("   AND PES.BUSCA1 LIKE %s"), !f.nomeContem.isEmpty(),
                            {padrao(QLatin1Char('%') + f.nomeContem)});
    } else if (!f.nomeContem.trimmed().isEmpty()) {
        // The parenthesis opened here is closed by the next line. Without it the OR would take in
        // the AND conditions that follow and loosen the whole filter.
        sql.AdicionaFormato(QStringLiteral("   AND (PES.BUSCA1 LIKE %s"), true, {padrao(QLatin1Char('%') + PrimeiraPalavra(f.nomeContem))});
        sql.AdicionaFormato(QStringLiteral("   OR ") + juntos + QStringLiteral(" LIKE %s)"), true,
                            {padrao(QLatin1Char('%') + f.nomeContem)});
    }
    sql.AdicionaFormato(QStringLiteral("   AND PES.BUSCA2 LIKE %s"), !f.sobreInicia.isEmpty(), {padrao(f.sobreInicia)});
    sql.AdicionaFormato(QStringLiteral("   AND PES.BUSCA2 LIKE %s"), !f.sobreContem.isEmpty(),
                        {padrao(QLatin1Char('%') + f.sobreContem)});
    sql.AdicionaFormato(QStringLiteral("   AND PES.BUSCA3 LIKE %s"), !f.tratInicia.isEmpty(), {padrao(f.tratInicia)});
    sql.AdicionaFormato(QStringLiteral("   AND PES.BUSCA3 LIKE %s"), !f.tratContem.isEmpty(),
                        {padrao(QLatin1Char('%') + f.tratContem)});

    // The format supplies the quotes and the wildcard goes in as the second value: document 123
    // gives like '123%'.
    sql.AdicionaFormatoSql(QStringLiteral("   AND PES.NUMDOC like  '%s%s' "), !documento.isEmpty(), {documento, QStringLiteral("%")});
    sql.AdicionaLinhaSe(QStringLiteral("   AND TAB.PP_FLG =    'T' "), f.prospeccao);
    sql.AdicionaFormato(QStringLiteral("   AND REL.TIPPAR IN %s"), tipo, {ListaTiposParceiro(f.tipos)});
    // Spouse and contact rows are told apart only by these texts inside NOMCLI. They are left out
    // unless their box is ticked.
    sql.AdicionaLinhaSe(QStringLiteral("   AND PES.NOMCLI NOT LIKE '%Conjuge de:%'"), !f.conjuge);
    sql.AdicionaLinhaSe(QStringLiteral("   AND PES.NOMCLI NOT LIKE '%Contato de:%'"), !f.contatos);
    if (PeriodoVendasAtivo(f))
        sql.AdicionaLinha(QStringLiteral("   AND ") + MontaPeriodoDatas(QStringLiteral("VEN.DATHOR"), f.inicial, f.final));
    // The sign of SIGNAT decides: zero and above for situation 1, below zero for situation 2.
    // Situation 0 adds neither line.
    sql.AdicionaLinhaSe(QStringLiteral("   AND PES.SIGNAT >= 0"), f.situacao == 1);
    sql.AdicionaLinhaSe(QStringLiteral("   AND PES.SIGNAT  < 0"), f.situacao == 2);
    sql.AdicionaLinhaSe(QStringLiteral("   AND (PES.NUMDOC = TAB.NUMDOC OR PES.NUMDOC = ENDE.NUMDOC)"), !documento.isEmpty());

    // Looks for the typed digits anywhere in the phone columns of four tables. The pattern keeps
    // the text as typed; only the test for an empty field trims it.
    if (!f.fone.trimmed().isEmpty()) {
        const QString fone = QuotedStr(QLatin1Char('%') + f.fone + QLatin1Char('%'));
        sql.AdicionaLinha(QStringLiteral("   AND (PES.FILCLI,PES.CODCLI) IN (SELECT FILCLI,CODCLI"));
        // The branches of a UNION ALL must return the same number of columns in the same order, so
        // a table without a mobile or fax column fills its place with NULL. The alias TAB belongs
        // to this subquery and hides the outer one.
        sql.AdicionaLinha(QStringLiteral("FROM (SELECT FILCLI, CODCLI, TELCON AS FONCLI, CELCON AS CELCLI, NULL   AS FAXCLI FROM ZV_CLI"));
        sql.AdicionaLinha(QStringLiteral("UNION ALL"));
        sql.AdicionaLinha(QStringLiteral("SELECT FILCLI, CODCLI, NUMFON AS FONCLI, NULL   AS CELCLI, NUMFAX AS FAXCLI FROM ZV_END"));
        sql.AdicionaLinha(QStringLiteral("UNION ALL"));
        sql.AdicionaLinha(QStringLiteral("SELECT FILCLI, CODCLI, TELCON AS FONCLI, NUMCEL AS CELCLI, NUMTEL AS FAXCLI FROM ZV_SPC"));
        sql.AdicionaLinha(QStringLiteral("UNION ALL"));
        sql.AdicionaLinha(QStringLiteral("SELECT FILCLI, CODCLI, TELCON AS FONCLI, CELCON AS CELCLI, NUMFAX AS FAXCLI FROM ZV_CON) TAB"));
        sql.AdicionaFormato(QStringLiteral("WHERE (FONCLI LIKE %s"), true, {fone});
        sql.AdicionaFormato(QStringLiteral("OR  CELCLI LIKE %s"), true, {fone});
        sql.AdicionaFormato(QStringLiteral("OR  FAXCLI LIKE %s ))"), true, {fone});
    }
    if (!f.codigoExterno.trimmed().isEmpty()) {
        sql.AdicionaLinha(QStringLiteral("   AND (PES.FILCLI, PES.CODCLI) IN (SELECT FILCLI, CODCLI"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_CLI"));
        sql.AdicionaFormato(QStringLiteral("WHERE CODEXT LIKE %s)"), true,
                            {QuotedStr(QLatin1Char('%') + f.codigoExterno + QLatin1Char('%'))});
    }
    if (!f.placa.trimmed().isEmpty()) {
        sql.AdicionaLinha(QStringLiteral("   AND EXISTS  (SELECT VEI.FILCLI, VEI.CODCLI"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_VEI VEI"));
        // The plate must match in full, unlike phone and external code, which are searched as part
        // of the stored text.
        sql.AdicionaFormatoSql(QStringLiteral("WHERE VEI.PLACAS = '%s'"), true, {f.placa});
        sql.AdicionaLinha(QStringLiteral("AND VEI.FILCLI = PES.FILCLI"));
        sql.AdicionaLinha(QStringLiteral("AND VEI.CODCLI = PES.CODCLI)"));
    }
    for (int i = 0; i < 3; ++i)
        if (CategoriaAtiva(f, i))
            sql.AdicionaLinha(QStringLiteral("   AND TAB.CATEG%1 = %2").arg(i + 1).arg(f.categoria[i].toLongLong()));
    // With DISTINCT the sort columns have to be in the select list, as these three are.
    sql.AdicionaLinha(QStringLiteral(" ORDER BY NOMCLI,ULTNOM,NUMDOC"));
}

// ------------------------------------------------------------------ data module

TdmAchaPar::TdmAchaPar(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaPar"));
    // A caller may pass its own connection; otherwise the shared default one serves the three
    // queries.
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qrDin_Parceiro = nova("qrDin_Parceiro");
    qrDin_Parceiro->CachedUpdates = true;
    qrDin_Comando = nova("qrDin_Comando");
    // The only statement that is fixed here. The other two queries get their text on each call.
    qrCfg = nova("qrCfg");
    qrCfg->SQL().Add(QStringLiteral("SELECT UNE_NOME_SOBRENOME, CATEG1, CATEG2, CATEG3"));
    qrCfg->SQL().Add(QStringLiteral("  FROM ZV_CFG"));
}

TdmAchaPar::~TdmAchaPar()
{
    // Only the shared instance clears the pointer. A second module built directly leaves it alone,
    // and after the shared one is gone CriaDmAchaPar builds a new one instead of returning a dead
    // pointer.
    if (dmAchaPar == this)
        dmAchaPar = nullptr;
}

bool TdmAchaPar::ExisteChave(const QString& visao, const QString& filial, const QString& codigo, const QString& tipo)
{
    // Returns before the query is touched, so the rows of an earlier search stay in place. Later
    // on the keys are compared as passed, with their leading blanks.
    if (filial.trimmed().isEmpty() || codigo.trimmed().isEmpty())
        return false;
    qrDin_Parceiro->Close();
    TSqlAdd sql(qrDin_Parceiro);
    if (visao.compare(QLatin1String("TV_PVD"), Qt::CaseInsensitive) != 0) {
        sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT FILCLI,CODCLI,NOMCLI,ULTNOM "));
        sql.AdicionaLinha(QStringLiteral("FROM ") + visao);
    } else {
        sql.AdicionaLinha(QStringLiteral("SELECT FILCLI,CODCLI,TIPPAR,NOMCLI,ULTNOM"));
        sql.AdicionaLinha(QStringLiteral("  FROM ") + visao);
    }
    sql.AdicionaLinha(QStringLiteral(" WHERE FILCLI = ") + QuotedStr(filial));
    sql.AdicionaLinha(QStringLiteral("   AND CODCLI = ") + QuotedStr(codigo));
    // The type narrows the lookup only in TV_PVD; for other views the argument has no effect.
    if (visao.compare(QLatin1String("TV_PVD"), Qt::CaseInsensitive) == 0 && !tipo.trimmed().isEmpty())
        sql.AdicionaLinha(QStringLiteral("   AND TIPPAR = ") + QuotedStr(tipo.trimmed()));
    // The query stays open on purpose of the caller, who reads the partner's names from it.
    qrDin_Parceiro->Open();
    return !qrDin_Parceiro->IsEmpty();
}

QString TdmAchaPar::ObtemTipoParceiro(const QString& visao, const QString& filial, const QString& codigo)
{
    qrDin_Comando->Close();
    TSqlAdd sql(qrDin_Comando);
    // An aggregate without GROUP BY returns one row even when nobody matches; TIPPAR is then null.
    sql.AdicionaLinha(QStringLiteral("SELECT MIN(TIPPAR) AS TIPPAR "));
    sql.AdicionaLinha(QStringLiteral("  FROM ") + visao);
    sql.AdicionaLinha(QStringLiteral(" WHERE FILCLI = ") + QuotedStr(filial));
    sql.AdicionaLinha(QStringLiteral("   AND CODCLI = ") + QuotedStr(codigo));
    qrDin_Comando->Open();
    const QString tipo = qrDin_Comando->FieldByName(QStringLiteral("TIPPAR")).AsString();
    qrDin_Comando->Close();
    return tipo;
}

// Must be called before each opening of the result, since the statement holds the filter values as
// text.
void TdmAchaPar::MontaPesquisa(const TFiltroParceiro& f)
{
    qrDin_Parceiro->Close();
    TSqlAdd sql(qrDin_Parceiro);
    MontaSqlParceiros(sql, f);
}

bool TdmAchaPar::UneNomeSobrenome()
{
    // Opened on the first call and kept open, so a later change in ZV_CFG is not seen until the
    // query is closed and opened again. Without a row the answer is false.
    if (!qrCfg->Active())
        qrCfg->Open();
    return !qrCfg->IsEmpty() && qrCfg->FieldByName(QStringLiteral("UNE_NOME_SOBRENOME")).AsString() == QLatin1String("T");
}
