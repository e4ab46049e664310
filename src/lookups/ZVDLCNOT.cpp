/*
 * Finds sales notes in ZV_VEN by a set of optional filters and answers small look-ups for the
 * search dialog. MontaPesquisa closes the result query and has MontaSqlNotas write its text and
 * parameters, after which the caller opens it. The two counting methods run on temporary queries
 * over the same connection, so they leave the displayed result alone. Naturezas and CodigoNatureza
 * share qr_Natureza, and each closes it and replaces its text before use.
 */
#include "ZVDLCNOT.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QStringList>
#include <memory>

TdmLocalizaNF* dmLocalizaNF = nullptr;

TdmLocalizaNF* CriaDmLocalizaNF()
{
    if (!dmLocalizaNF)
        dmLocalizaNF = new TdmLocalizaNF();
    return dmLocalizaNF;
}

// The lambda ignores the owner it is given, so the shared module is created without a parent.
static TRegistraCriacaoInicial s_registro(300, "dmLocalizaNF", [](QObject*) -> QObject* { return CriaDmLocalizaNF(); });

// ------------------------------------------------------------------ rules

bool Preenchido(const QString& texto) { return !texto.trimmed().isEmpty(); }

// Each filter needs its flag and its text: a ticked box with a blank value adds no condition
// instead of matching blanks. Values typed as text are bound as parameters, so a parameter name
// must stay unique within the statement.
void MontaSqlNotas(TSqlAdd& sql, const TFiltroNotas& f)
{
    sql.AdicionaLinha(QStringLiteral("SELECT VEN.*, USU.APEUSU, CLI.NOMCLI, NAT.NATURE"));
    // Inner joins: a note whose seller, customer or CODNAT has no matching row does not appear in
    // the result.
    sql.AdicionaLinha(
        QStringLiteral("FROM ZV_VEN VEN INNER JOIN ZV_USU USU ON VEN.FILVEN = USU.FILUSU AND VEN.CODVEN = USU.CODUSU"));
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_CLI CLI ON VEN.FILCLI = CLI.FILCLI AND VEN.CODCLI = CLI.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("INNER JOIN TD_NAT NAT ON VEN.CODNAT = NAT.CODTAB"));
    sql.AdicionaLinha(QStringLiteral("WHERE 1=1"));
    if (f.tituloAvulso) {
        sql.AdicionaLinha(QStringLiteral("AND VEN.TITAVU = 'T'"));
        sql.AdicionaLinha(QStringLiteral("AND VEN.NUMECF = '000'"));
    }
    // The four parts are independent, so the branch alone, or just a number, is a valid search.
    if (f.documento) {
        if (Preenchido(f.filDoc))
            sql.AdicionaLinhaValor(QStringLiteral("AND VEN.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), f.filDoc);
        if (Preenchido(f.serDoc))
            sql.AdicionaLinhaValor(QStringLiteral("AND VEN.CODSER = :CODSER"), QStringLiteral("CODSER"), f.serDoc);
        if (Preenchido(f.ecfDoc))
            sql.AdicionaLinhaValor(QStringLiteral("AND VEN.NUMECF = :NUMECF"), QStringLiteral("NUMECF"), f.ecfDoc);
        if (Preenchido(f.numDoc))
            sql.AdicionaLinhaValor(QStringLiteral("AND VEN.NUMNOT = :NUMNOT"), QStringLiteral("NUMNOT"), f.numDoc);
    }
    // Both dates must be valid; with only one of them the period is ignored rather than left open
    // at one end.
    if (f.periodo && f.inicial.isValid() && f.final.isValid())
        sql.AdicionaLinha(QStringLiteral("AND ") + MontaPeriodoDatas(QStringLiteral("VEN.DATHOR"), f.inicial, f.final));
    // Index 0 keeps FLGEXT 'F' and 1 keeps 'T'; any other index adds no condition, so both kinds
    // are listed.
    if (f.tipoEmissao && f.emissao == 0)
        sql.AdicionaLinha(QStringLiteral("AND VEN.FLGEXT = 'F'"));
    else if (f.tipoEmissao && f.emissao == 1)
        sql.AdicionaLinha(QStringLiteral("AND VEN.FLGEXT = 'T'"));
    if (f.natureza && Preenchido(f.codNat))
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.CODNAT = :CODNAT"), QStringLiteral("CODNAT"), f.codNat);
    if (f.vendedor && Preenchido(f.vendedorValor)) {
        // The seller arrives as one text, three characters of branch followed by three of code:
        // "001045" gives FILVEN "001" and CODVEN "045". The caller must keep that fixed width.
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.FILVEN = :FILVEN"), QStringLiteral("FILVEN"), f.vendedorValor.mid(0, 3));
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.CODVEN = :CODVEN"), QStringLiteral("CODVEN"), f.vendedorValor.mid(3, 3));
    }
    // The customer key is the pair of branch and code, so half a key adds nothing.
    if (f.cliente && Preenchido(f.filCli) && Preenchido(f.codCli)) {
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.FILCLI = :FILCLI"), QStringLiteral("FILCLI"), f.filCli);
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.CODCLI = :CODCLI"), QStringLiteral("CODCLI"), f.codCli);
    }
    if (f.valor && Preenchido(f.valIni) && Preenchido(f.valFim)) {
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.VLRLIQ >= :VLRINI"), QStringLiteral("VLRINI"), f.valIni.toDouble());
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.VLRLIQ <= :VLRFIM"), QStringLiteral("VLRFIM"), f.valFim.toDouble());
    }
    // The text is trimmed and upper-cased before the wildcard is added: " ab1 " binds "AB1%" here
    // and "%AB1%" in the next filter. CODAVU itself is compared as stored.
    if (f.avulsoIniCom && Preenchido(f.avulsoIniComTexto))
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.CODAVU like :AVUINI"), QStringLiteral("AVUINI"),
                               f.avulsoIniComTexto.trimmed().toUpper() + QLatin1Char('%'));
    if (f.avulsoContem && Preenchido(f.avulsoContemTexto))
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.CODAVU like :AVUCON"), QStringLiteral("AVUCON"),
                               QLatin1Char('%') + f.avulsoContemTexto.trimmed().toUpper() + QLatin1Char('%'));
    if (f.cartaCorrecao) {
        sql.AdicionaLinha(QStringLiteral("AND VEN.FLGNFE = '1'"));
        // EXISTS keeps a note with several ZV_CEE rows to a single line, where a join would repeat
        // it.
        sql.AdicionaLinha(QStringLiteral("AND EXISTS (SELECT 1 AS OK"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_CEE CEE"));
        sql.AdicionaLinha(QStringLiteral("WHERE CEE.FILVEN = VEN.CODFIL"));
        sql.AdicionaLinha(QStringLiteral("AND CEE.SEQVEN = VEN.SEQUEN)"));
    }
    const bool serie = f.serieSat && Preenchido(f.serieSatTexto);
    const bool numero = f.numeroSat && Preenchido(f.numeroSatTexto);
    // Bound as a number, so leading zeros do not count: "000123" searches for 123.
    if (serie)
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.SATSER = :SATSER"), QStringLiteral("SATSER"),
                               f.serieSatTexto.trimmed().toLongLong());
    if (numero)
        sql.AdicionaLinhaValor(QStringLiteral("AND VEN.SATCFE = :SATCFE"), QStringLiteral("SATCFE"),
                               f.numeroSatTexto.trimmed().toLongLong());
    // Added once if either of the two filters is in use, so that SATSER and SATCFE are compared on
    // notes of model '59' only.
    if (serie || numero)
        sql.AdicionaLinha(QStringLiteral("AND VEN.MODNOT = '59'"));
    // Anything but 1 falls back to the newest notes first.
    if (f.ordem == 1)
        sql.AdicionaLinha(QStringLiteral("ORDER BY VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT"));
    else
        sql.AdicionaLinha(QStringLiteral("ORDER BY VEN.DATHOR DESC"));
}

// ------------------------------------------------------------------ data module

TdmLocalizaNF::TdmLocalizaNF(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmLocalizaNF"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qr_DinLocalizaNF = nova("qr_DinLocalizaNF");
    qr_Parceiro = nova("qr_Parceiro");
    // The text is fixed here; AbreParceiro changes only its two parameters, so they must keep
    // these names.
    qr_Parceiro->SQL().Add(QStringLiteral("SELECT DISTINCT FILCLI, CODCLI, NOMCLI, ULTNOM"));
    qr_Parceiro->SQL().Add(QStringLiteral("FROM ZV_CLI"));
    qr_Parceiro->SQL().Add(QStringLiteral("WHERE FILCLI = :FILCLI"));
    qr_Parceiro->SQL().Add(QStringLiteral("AND CODCLI = :CODCLI"));
    qr_Var = nova("qr_Var");
    // Gives one row with two zero values. With cached updates, values written to it stay in memory
    // and are not sent to DUAL.
    qr_Var->SQL().Add(QStringLiteral("SELECT CAST(0.00 AS FLOAT) AS VALOR1, CAST(0.00 AS FLOAT) AS VALOR2 FROM DUAL"));
    qr_Var->CachedUpdates = true;
    qr_Natureza = nova("qr_Natureza");
}

TdmLocalizaNF::~TdmLocalizaNF()
{
    // Only the shared instance resets the pointer, and CriaDmLocalizaNF can then build a new one;
    // destroying a separate instance leaves it untouched.
    if (dmLocalizaNF == this)
        dmLocalizaNF = nullptr;
}

// Returns how many notes carry the full key and puts the lowest CNT_RO among them in cnt. When the
// result is above 1, cnt alone does not show that the key was ambiguous, so check the count first.
int TdmLocalizaNF::ContaNotas(const QString& filial, const QString& serie, const QString& ecf, const QString& numero,
                              int& cnt)
{
    // Cleared before the blank test, so the caller never reads a value left from an earlier call.
    cnt = 0;
    if (!Preenchido(filial) || !Preenchido(serie) || !Preenchido(ecf) || !Preenchido(numero))
        return 0;
    auto q = std::make_unique<TZQuery>(qr_DinLocalizaNF->Connection());
    TSqlAdd sql(q.get());
    // An aggregate without GROUP BY returns one row even when nothing matches, with QUANTI 0.
    sql.AdicionaLinha(QStringLiteral("SELECT MIN(CNT_RO) AS CNT_RO, COUNT(*) AS QUANTI"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_VEN"));
    sql.AdicionaLinhaValor(QStringLiteral("WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND CODSER = :CODSER"), QStringLiteral("CODSER"), serie);
    sql.AdicionaLinhaValor(QStringLiteral("AND NUMECF = :NUMECF"), QStringLiteral("NUMECF"), ecf);
    sql.AdicionaLinhaValor(QStringLiteral("AND NUMNOT = :NUMNOT"), QStringLiteral("NUMNOT"), numero);
    q->Open();
    int quanti = 0;
    if (!q->IsEmpty()) {
        quanti = int(q->FieldByName(QStringLiteral("QUANTI")).AsInteger());
        cnt = int(q->FieldByName(QStringLiteral("CNT_RO")).AsInteger());
    }
    q->Close();
    return quanti;
}

// Counts the rows with NUMECF '000' and TITAVU 'T' that carry this key. The list receives the
// first row's values, and only when there is one: on 0 it keeps its former content, so test the
// result before reading it.
int TdmLocalizaNF::ContaTitulos(const QString& filial, const QString& serie, const QString& codAvu, QStringList& primeiro)
{
    if (!Preenchido(filial) || !Preenchido(serie) || !Preenchido(codAvu))
        return 0;
    auto q = std::make_unique<TZQuery>(qr_DinLocalizaNF->Connection());
    TSqlAdd sql(q.get());
    sql.AdicionaLinha(QStringLiteral("SELECT CodFil, CodSer, NumNot, CodAvu, Codcli, FilCli"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_VEN"));
    sql.AdicionaLinha(QStringLiteral("WHERE NUMECF = '000' AND TITAVU = 'T' AND"));
    sql.AdicionaLinhaValor(QStringLiteral("CODFIL = :CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND CODSER = :CODSER"), QStringLiteral("CODSER"), serie);
    sql.AdicionaLinhaValor(QStringLiteral("AND CODAVU = :CODAVU"), QStringLiteral("CODAVU"), codAvu);
    q->Open();
    const int n = q->RecordCount();
    if (n > 0) {
        q->First();
        primeiro.clear();
        // The order is part of the contract, since the caller reads by position: 0 is CODFIL, 2 is
        // NUMNOT, 5 is FILCLI.
        for (const char* campo : {"CODFIL", "CODSER", "NUMNOT", "CODAVU", "CODCLI", "FILCLI"})
            primeiro << q->FieldByName(QString::fromLatin1(campo)).AsString();
    }
    q->Close();
    return n;
}

QStringList TdmLocalizaNF::Naturezas()
{
    qr_Natureza->Close();
    qr_Natureza->SQL().SetText(QStringLiteral("SELECT CODTAB, NATURE FROM TD_NAT ORDER BY NATURE"));
    qr_Natureza->Open();
    QStringList r;
    for (qr_Natureza->First(); !qr_Natureza->Eof(); qr_Natureza->Next())
        r << qr_Natureza->FieldByName(QStringLiteral("NATURE")).AsString();
    qr_Natureza->Close();
    return r;
}

// Turns a description, such as one listed by Naturezas, back into its CODTAB. It returns an empty
// text when there is no match, and the first row read if several share the description.
QString TdmLocalizaNF::CodigoNatureza(const QString& descricao)
{
    qr_Natureza->Close();
    TSqlAdd sql(qr_Natureza);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT ") + AjustaNomeBanco(QStringLiteral("CODTAB")) + QStringLiteral(" FROM ")
                               + AjustaNomeBanco(QStringLiteral("TD_NAT")) + QStringLiteral(" WHERE ")
                               + AjustaNomeBanco(QStringLiteral("NATURE")) + QStringLiteral(" = :NATURE"),
                           QStringLiteral("NATURE"), descricao);
    qr_Natureza->Open();
    const QString codigo = qr_Natureza->IsEmpty() ? QString() : qr_Natureza->Fields(0).AsString();
    qr_Natureza->Close();
    return codigo;
}

void TdmLocalizaNF::AbreParceiro(const QString& filial, const QString& codigo)
{
    // Closed first so that Open runs again with the new key; the query stays open for the caller
    // to read.
    qr_Parceiro->Close();
    qr_Parceiro->ParamByName(QStringLiteral("FILCLI")).SetAsString(filial);
    qr_Parceiro->ParamByName(QStringLiteral("CODCLI")).SetAsString(codigo);
    qr_Parceiro->Open();
}

void TdmLocalizaNF::MontaPesquisa(const TFiltroNotas& f)
{
    qr_DinLocalizaNF->Close();
    TSqlAdd sql(qr_DinLocalizaNF);
    MontaSqlNotas(sql, f);
}
