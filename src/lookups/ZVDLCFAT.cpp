/*
 * Builds and holds the queries behind a search for payable documents. The free functions turn
 * search criteria into SQL text and parameters on a TSqlAdd, and the data module owns the queries
 * that such text is written to. Criteria pass first through AjustaCriteriosFatura, which pads the
 * keys, then through MontaSqlFaturas for a filtered list or MontaSqlFaturaDireta for one purchase
 * known by its key. One shared module instance is reached through dmAchaFat: it is made on demand
 * and forgotten again when destroyed.
 */
#include "ZVDLCFAT.h"

#include "ZVUAchaFat.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QStringList>

// Set only by CriaDmAchaFat and cleared by the destructor. A TdmAchaFat constructed directly does
// not register itself here.
TdmAchaFat* dmAchaFat = nullptr;

TdmAchaFat* CriaDmAchaFat()
{
    // The instance gets no parent, so no QObject tree deletes it. Once it has been destroyed the
    // pointer is null again, and the next call builds a new one.
    if (!dmAchaFat)
        dmAchaFat = new TdmAchaFat();
    return dmAchaFat;
}

// Runs during static initialisation and only hands over the factory. The lambda ignores the
// QObject it receives, so the module made through it is the same shared, parentless one.
static TRegistraCriacaoInicial s_registro(300, "dmAchaFat", [](QObject*) -> QObject* { return CriaDmAchaFat(); });

// ------------------------------------------------------------------ rules

namespace {
// Trimming before padding makes the result the same for "12" and " 12 ": at width 3 both give "
// 12". Blank text comes back empty instead of as a run of blanks, so it still reads as not given.
QString Esquerda(const QString& texto, int tamanho)
{
    const QString t = texto.trimmed();
    return t.isEmpty() ? QString() : PreencheEsquerda(t, QLatin1Char(' '), tamanho);
}

// Text made only of blanks counts as not given. The SQL builders use this test to decide whether a
// condition is written at all.
bool Dado(const QString& texto) { return !texto.trimmed().isEmpty(); }

// The whole trimmed text must be a decimal integer that fits 64 bits: " 12" gives 12, while "",
// "12A" and "1.5" fail. On failure valor is left at 0, so the return value has to be looked at
// first.
bool Inteiro(const QString& texto, qlonglong& valor)
{
    bool ok = false;
    valor = texto.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

// Changes the criteria in place and may be run twice without harm, since each text is trimmed
// before it is padded. It has to run before MontaSqlFaturas, which binds the keys as they stand
// and compares them with "=", so an unpadded key would miss a padded column.
void AjustaCriteriosFatura(TAchaFat& p)
{
    p.CodFil = Esquerda(p.CodFil, 3);
    p.FilFor = Esquerda(p.FilFor, 3);
    p.CodFor = Esquerda(p.CodFor, 6);
    // The series is the one key that is upper-cased and filled on the right: "e" becomes "E ". The
    // other keys are filled on the left.
    const QString serie = p.CodSer.trimmed().toUpper();
    p.CodSer = serie.isEmpty() ? QString() : PreencheDireita(serie, QLatin1Char(' '), 2);
    p.SubSer = Esquerda(p.SubSer, 3);
    p.NumNot = Esquerda(p.NumNot, 9);
    p.FiltroExtra = p.FiltroExtra.trimmed();
}

QString ListaTiposFatura(const QString& tipNot)
{
    // A text that already carries quotes must not be quoted again. A single letter stays bare
    // because MontaSqlFaturas takes the missing quote as the sign to compare with "=" instead of
    // IN.
    if (tipNot.contains(QLatin1Char('\'')) || tipNot.size() <= 1)
        return tipNot;
    QStringList l;
    // Each character becomes an item of its own, so the letters are expected without separators
    // between them.
    for (const QChar c : tipNot)
        l << QStringLiteral("'%1'").arg(c);
    return l.join(QLatin1Char(','));
}

// Each item starts with a comma because the caller has already written a first item in its IN
// list. For example 5 (1 + 4) gives ",'A','Q'". Zero gives an empty text, and higher bits are
// ignored.
QString ListaEstadosFatura(uint8_t estados)
{
    QString r;
    if (estados & 1)
        r += QStringLiteral(",'A'");
    if (estados & 2)
        r += QStringLiteral(",'D'");
    if (estados & 4)
        r += QStringLiteral(",'Q'");
    return r;
}

// The end-of-day form lets an upper bound written with "<=" take in the whole last day. An invalid
// date would yield a literal without a day, so callers test isValid first.
QString DataSqlFatura(const QDate& data, bool fim)
{
    return QStringLiteral("TO_DATE('") + data.toString(QStringLiteral("dd/MM/yyyy"))
           + (fim ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00"))
           + QStringLiteral("', 'DD/MM/YYYY HH24:MI:SS')");
}

// TV_PESFAT can hold several rows for one document; the grouping folds them into one that shows
// the earliest payment and due dates. The filters act before the grouping, so these minimums cover
// only the rows that passed. With rows due on the 10th and the 20th and a due period from the 15th
// to the 30th, the document shows the 20th.
void MontaSqlFaturas(TSqlAdd& sql, const TAchaFat& p, const TFiltroFatura& f)
{
    sql.AdicionaLinha(QStringLiteral("SELECT 'F' as VIRTUAL,"));
    sql.AdicionaLinha(QStringLiteral("PES.TIPNOT, PES.SEQFAT, PES.SEQCAN, PES.SUBSER, PES.CODFOR, PES.FILFOR, PES.CODFIL,"));
    sql.AdicionaLinha(QStringLiteral("PES.SEQUEN, PES.FLGEST, PES.NUMNOT, PES.NOMCLI, PES.ULTNOM, PES.CODSER, PES.CODAVU,"));
    sql.AdicionaLinha(QStringLiteral("PES.DATCMP, PES.DATOPE, PES.VLRLIQ, PES.OBSFAT,"));
    sql.AdicionaLinha(QStringLiteral("MIN(PES.DATPGT) AS DATPGT,"));
    sql.AdicionaLinha(QStringLiteral("MIN(PES.DATVEN) AS DATVEN"));
    sql.AdicionaLinha(QStringLiteral("FROM TV_PESFAT PES"));
    // A condition that is always true lets every later clause start with AND, whichever of them
    // are written.
    sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
    if (Dado(p.CodFil))
        sql.AdicionaLinhaValor(QStringLiteral("AND PES.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), p.CodFil);
    else
        sql.AdicionaLinha(QStringLiteral("AND PES.CODFIL IS NOT NULL"));
    const QString tipos = ListaTiposFatura(p.TipNot);
    // Tested on the letters as given and outside the QualquerTipo choice, so an 'F' among them
    // limits the search to rows without SEQFAT in both cases.
    if (p.TipNot.contains(QLatin1Char('F')))
        sql.AdicionaLinha(QStringLiteral("AND PES.SEQFAT IS NULL"));
    // With QualquerTipo this one condition replaces the filters on type, partner, series,
    // subseries, number and partner type. Branch, periods, CODAVU, extra filter and status still
    // apply.
    if (p.QualquerTipo) {
        sql.AdicionaLinha(QStringLiteral("AND PES.TIPPAR IS NOT NULL"));
    } else {
        if (Dado(p.TipNot)) {
            if (tipos.contains(QLatin1Char('\''))) {
                // A list of letters, each bound on its own.
                QStringList marcas, letras;
                // Traced for "AN": the list 'A','N' splits in two, the quotes come off, and the
                // line reads IN (:TIPNOT0,:TIPNOT1) with A and N bound to them.
                for (const QString& parte : tipos.split(QLatin1Char(','))) {
                    QString letra = parte.trimmed();
                    // The length test leaves a lone quote alone, since that one character both
                    // starts and ends the text.
                    if (letra.startsWith(QLatin1Char('\'')) && letra.endsWith(QLatin1Char('\'')) && letra.size() >= 2)
                        letra = letra.mid(1, letra.size() - 2);
                    // The marker takes its number from the list size before the letter is
                    // appended, so it equals the letter's index in the binding loop below.
                    marcas << QStringLiteral(":TIPNOT%1").arg(letras.size());
                    letras << letra;
                }
                sql.AdicionaLinha(QStringLiteral("AND PES.TIPNOT IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')'));
                for (int i = 0; i < letras.size(); ++i)
                    sql.AdicionaParametro(QStringLiteral("TIPNOT%1").arg(i), letras[i]);
            } else {
                sql.AdicionaLinhaValor(QStringLiteral("AND PES.TIPNOT = :TIPNOT"), QStringLiteral("TIPNOT"), tipos);
            }
        } else {
            // No letter names no document type: the condition stays and matches nothing.
            sql.AdicionaLinhaValor(QStringLiteral("AND PES.TIPNOT = :TIPNOT"), QStringLiteral("TIPNOT"),
                                   QVariant(QMetaType(QMetaType::QString)));
        }
        if (Dado(p.FilFor))
            sql.AdicionaLinhaValor(QStringLiteral("AND PES.FILFOR = :FILFOR"), QStringLiteral("FILFOR"), p.FilFor);
        if (Dado(p.CodFor))
            sql.AdicionaLinhaValor(QStringLiteral("AND PES.CODFOR = :CODFOR"), QStringLiteral("CODFOR"), p.CodFor);
        if (Dado(p.CodSer))
            sql.AdicionaLinhaValor(QStringLiteral("AND PES.CODSER = :CODSER"), QStringLiteral("CODSER"), p.CodSer);
        if (Dado(p.SubSer))
            sql.AdicionaLinhaValor(QStringLiteral("AND PES.SUBSER = :SUBSER"), QStringLiteral("SUBSER"), p.SubSer);
        if (Dado(p.NumNot))
            sql.AdicionaLinhaValor(QStringLiteral("AND PES.NUMNOT = :NUMNOT"), QStringLiteral("NUMNOT"), p.NumNot);
        // Types 3 and 4 widen 0 and 1 to rows with no partner type. Any other value, 2 included,
        // keeps only the rows where it is null.
        switch (p.TipoParceiro) {
        case 0: sql.AdicionaLinha(QStringLiteral("AND PES.TIPPAR = 'F'")); break;
        case 1: sql.AdicionaLinha(QStringLiteral("AND PES.TIPPAR = 'T'")); break;
        case 3: sql.AdicionaLinha(QStringLiteral("AND (PES.TIPPAR IS NULL OR PES.TIPPAR = 'F')")); break;
        case 4: sql.AdicionaLinha(QStringLiteral("AND (PES.TIPPAR IS NULL OR PES.TIPPAR = 'T')")); break;
        default: sql.AdicionaLinha(QStringLiteral("AND PES.TIPPAR is NULL")); break;
        }
    }
    // The period needs both ends: if either is null or no date, neither condition is written and
    // the purchase date does not limit the search.
    const QDate compraIni = p.DataInicial.toDate(), compraFim = p.DataFinal.toDate();
    if (f.compra && !p.DataInicial.isNull() && !p.DataFinal.isNull() && compraIni.isValid() && compraFim.isValid()) {
        sql.AdicionaLinha(QStringLiteral("AND PES.DATCMP >= ") + DataSqlFatura(compraIni, false));
        sql.AdicionaLinha(QStringLiteral("AND PES.DATCMP <= ") + DataSqlFatura(compraFim, true));
    }
    // Worked out once because the two halves are added apart, with the CODAVU conditions between
    // them. Both are written or neither is.
    const bool vencimento = f.vencimento && f.venIni.isValid() && f.venFim.isValid();
    if (vencimento)
        sql.AdicionaLinha(QStringLiteral("AND PES.DATVEN >= ") + DataSqlFatura(f.venIni, false));
    // The dialog's text is searched anywhere in the column, so "12" becomes %12%, while the
    // criteria's own CodAvu below is used as a pattern exactly as given. The parameter names
    // differ because both conditions may be present, and then both must hold.
    if (Dado(f.codAvu))
        sql.AdicionaLinhaValor(QStringLiteral("AND PES.CODAVU LIKE :CODAVUED"), QStringLiteral("CODAVUED"),
                               QLatin1Char('%') + f.codAvu.trimmed() + QLatin1Char('%'));
    if (Dado(p.CodAvu))
        sql.AdicionaLinhaValor(QStringLiteral("AND PES.CODAVU LIKE :CODAVU"), QStringLiteral("CODAVU"), p.CodAvu);
    if (vencimento)
        sql.AdicionaLinha(QStringLiteral("AND PES.DATVEN <= ") + DataSqlFatura(f.venFim, true));
    // Rows with no payment date fail these comparisons, so a payment period also leaves out what
    // is unpaid.
    if (f.pagamento && f.pagIni.isValid() && f.pagFim.isValid()) {
        sql.AdicionaLinha(QStringLiteral("AND PES.DATPGT >= ") + DataSqlFatura(f.pagIni, false));
        sql.AdicionaLinha(QStringLiteral("AND PES.DATPGT <= ") + DataSqlFatura(f.pagFim, true));
    }
    // The line is added as it stands, so it must bring its own AND and name columns in a way that
    // fits this statement, where the table is called PES. In MontaSqlFaturaDireta the aliases are
    // COM and CLI.
    if (Dado(p.FiltroExtra))
        sql.AdicionaLinha(p.FiltroExtra);
    // The first item '' is there for the comma that each status brings: 3 gives in ('','A','D').
    // With no bit set the condition is left out and every status is found.
    const QString estados = ListaEstadosFatura(p.Estados);
    if (!estados.isEmpty())
        sql.AdicionaLinha(QStringLiteral("AND PES.FLGEST in (''") + estados + QLatin1Char(')'));
    sql.AdicionaLinha(QStringLiteral("AND VePagtoFuncionario(PES.FILFOR, PES.CODFOR) = 1"));
    // Every selected column outside MIN has to be repeated here or the database rejects the
    // statement. A column added to the SELECT must be added here too; the constant VIRTUAL needs
    // no entry.
    sql.AdicionaLinha(
        QStringLiteral("GROUP BY PES.TIPNOT, PES.SEQFAT, PES.SEQCAN, PES.SUBSER, PES.CODFOR, PES.FILFOR, PES.CODFIL,"));
    sql.AdicionaLinha(QStringLiteral("PES.SEQUEN, PES.FLGEST, PES.NUMNOT, PES.NOMCLI, PES.ULTNOM, PES.CODSER, PES.CODAVU,"));
    sql.AdicionaLinha(QStringLiteral("PES.DATCMP, PES.DATOPE, PES.VLRLIQ, PES.OBSFAT"));
    sql.AdicionaLinha(QStringLiteral("ORDER BY PES.NOMCLI , PES.NUMNOT , PES.DATCMP"));
}

// Reads TV_CMP without grouping, so the result has no DATPGT or DATVEN column, unlike that of
// MontaSqlFaturas.
bool MontaSqlFaturaDireta(TSqlAdd& sql, const TAchaFat& p)
{
    // The purchase keys are compared as numbers, as the suite's text does on Oracle: a
    // sequence given without its padding blanks still finds the purchase.
    qlonglong filial = 0, sequencia = 0, cancelamento = 0;
    // All checks come before the first line is added, which is what keeps sql untouched when the
    // answer is false.
    if (!Inteiro(p.CodFil, filial) || !Inteiro(p.Sequen, sequencia))
        return false;
    // A blank cancellation sequence is accepted and adds no condition, so cancelled purchases are
    // then found as well.
    if (Dado(p.SeqCan) && !Inteiro(p.SeqCan, cancelamento))
        return false;
    sql.AdicionaLinha(QStringLiteral("SELECT  'F' AS VIRTUAL,COM.FLGEST,COM.CODFIL,COM.SEQUEN,COM.CODSER,"));
    sql.AdicionaLinha(QStringLiteral("COM.SUBSER,COM.NUMNOT,COM.FILFOR,COM.CODFOR,COM.SEQCAN,COM.SEQFAT,COM.CODAVU,"));
    sql.AdicionaLinha(QStringLiteral("COM.DATCMP,COM.DATOPE,COM.VLRLIQ,COM.OBSFAT,"));
    sql.AdicionaLinha(QStringLiteral("COM.TIPNOT,CLI.NOMCLI,CLI.ULTNOM"));
    // The inner join means a purchase whose partner has no row in ZV_CLI is not found.
    sql.AdicionaLinha(QStringLiteral("FROM ZV_CLI CLI INNER JOIN TV_CMP COM ON (    CLI.FILCLI = COM.FILFOR"));
    sql.AdicionaLinha(QStringLiteral("AND CLI.CODCLI = COM.CODFOR)"));
    sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
    sql.AdicionaLinha(QStringLiteral("AND COM.VLRLIQ <> 0"));
    sql.AdicionaLinhaValor(QStringLiteral("AND CAST(COM.CODFIL AS NUMERIC) = :CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND CAST(COM.SEQUEN AS NUMERIC) = :SEQUEN"), QStringLiteral("SEQUEN"), sequencia);
    if (Dado(p.SeqCan))
        sql.AdicionaLinhaValor(QStringLiteral("AND CAST(COM.SEQCAN AS NUMERIC) = :SEQCAN"), QStringLiteral("SEQCAN"),
                               cancelamento);
    if (Dado(p.FiltroExtra))
        sql.AdicionaLinha(p.FiltroExtra);
    return true;
}

// ------------------------------------------------------------------ data module

TdmAchaFat::TdmAchaFat(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaFat"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    // Gives a query the same text as Name and as Qt object name, so it is found by either.
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    // Gets no SQL here, and neither does dinFornecedor: their statements are written at run time.
    dinFatura = nova("dinFatura");
    dinFatura->CachedUpdates = true;
    dinFornecedor = nova("dinFornecedor");
    // All six parameters have to be set before it is opened. The last condition leaves cancelled
    // purchases out.
    BuscaFat = nova("BuscaFat");
    BuscaFat->SQL().Add(QStringLiteral("SELECT * FROM TV_CMP"));
    BuscaFat->SQL().Add(QStringLiteral("WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND CODSER = :CODSER"));
    BuscaFat->SQL().Add(QStringLiteral("AND SUBSER = :SUBSER AND NUMNOT = :NUMNOT AND TIPPAR = :TIPPAR"));
    BuscaFat->SQL().Add(QStringLiteral("AND SEQCAN IS NULL"));
}

// Clears the shared pointer only when it points to this object, so destroying a separately made
// instance leaves the shared one in use.
TdmAchaFat::~TdmAchaFat()
{
    if (dmAchaFat == this)
        dmAchaFat = nullptr;
}

// The key is bound as given, without padding. When nothing is found nome and fantasia keep what
// the caller had in them.
bool TdmAchaFat::LocalizaParceiro(int tipo, const QString& filial, const QString& codigo, QString& nome,
                                  QString& fantasia)
{
    dinFornecedor->Close();
    TSqlAdd sql(dinFornecedor);
    // The aliases give this branch the same column names as the TV_PVD one, so the reading below
    // serves both. In the other branch any type except 1 is looked up as 'F'.
    if (tipo >= 2) {
        sql.AdicionaLinha(QStringLiteral("SELECT FILCLI AS FILPAR,CODCLI AS CODPAR,NOMCLI,ULTNOM"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_CLI"));
        sql.AdicionaLinhaValor(QStringLiteral("WHERE FILCLI = :FILPAR"), QStringLiteral("FILPAR"), filial);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODCLI = :CODPAR"), QStringLiteral("CODPAR"), codigo);
    } else {
        sql.AdicionaLinha(QStringLiteral("SELECT FILPAR,CODPAR,NOMCLI,ULTNOM"));
        sql.AdicionaLinha(QStringLiteral("FROM TV_PVD"));
        sql.AdicionaLinhaValor(QStringLiteral("WHERE FILPAR = :FILPAR"), QStringLiteral("FILPAR"), filial);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODPAR = :CODPAR"), QStringLiteral("CODPAR"), codigo);
        sql.AdicionaLinhaValor(QStringLiteral("AND TIPPAR = :TIPPAR"), QStringLiteral("TIPPAR"),
                               tipo == 1 ? QStringLiteral("T") : QStringLiteral("F"));
    }
    dinFornecedor->Open();
    const bool achou = !dinFornecedor->IsEmpty();
    if (achou) {
        // The names are copied out before the query is closed, as its fields cannot be read
        // afterwards.
        nome = dinFornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString();
        fantasia = dinFornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString();
    }
    dinFornecedor->Close();
    return achou;
}
