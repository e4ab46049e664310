/*
 * Runs the search for cash operations and loads the lines of one found transaction.
 * ConfereFiltroCupom comes first, because it fills the end date that Pesquisa then uses. Pesquisa
 * rebuilds the statement from the ticked filter groups and opens the transactions. AbreLancamentos
 * takes its keys from the row on which that result stands, so it has to run again whenever the
 * current transaction changes.
 */
#include "ZVDLCCPT.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmAchaCupom* dmAchaCupom = nullptr;

TdmAchaCupom* CriaDmAchaCupom()
{
    // Whichever runs first, this function or the start-up registration below, creates the
    // instance; the other hands back the same pointer.
    if (!dmAchaCupom)
        dmAchaCupom = new TdmAchaCupom(nullptr);
    return dmAchaCupom;
}

static TRegistraCriacaoInicial s_criacao(0, "dmAchaCupom", [](QObject* dono) -> QObject* {
    // The given owner is used only when the instance is made here. One already made by
    // CriaDmAchaCupom keeps its null owner.
    if (!dmAchaCupom)
        dmAchaCupom = new TdmAchaCupom(dono);
    return dmAchaCupom;
});

QString ConfereFiltroCupom(TFiltroCupom& f)
{
    if (f.porPeriodo) {
        // The default goes in before the comparison, so a start date of tomorrow with no end date
        // is refused as later than today.
        if (!f.ate.isValid())
            f.ate = QDate::currentDate();
        if (!f.de.isValid())
            return QStringLiteral("Selecione a data inicial do campo período!");
        if (f.de > f.ate)
            return QStringLiteral("Data inicial do campo período não pode ser maior que a final!");
    }
    if (f.porOperacao && f.operacao.trimmed().isEmpty())
        return QStringLiteral("Selecione uma operação.");
    if (f.porTransacao && f.transacao.trimmed().isEmpty())
        return QStringLiteral("Preencha o campo de identificação da transação.");
    // The coupon group has no check of its own fields; Pesquisa skips the blank ones one by one.
    if (!f.porPeriodo && !f.porCupom && !f.porOperacao && !f.porTransacao)
        return QStringLiteral("Deve-se utilizar ao menos um filtro para esta pesquisa");
    return QString();
}

TdmAchaCupom::TdmAchaCupom(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmAchaCupom"));
    QryCupom = new TZQuery(m_conexao, this);
    QryCupom->setObjectName(QStringLiteral("QryCupom"));
    QryCupom->Name = QryCupom->objectName();
    QryLancamentos = new TZQuery(m_conexao, this);
    QryLancamentos->setObjectName(QStringLiteral("QryLancamentos"));
    QryLancamentos->Name = QryLancamentos->objectName();
    // This text is fixed and only its parameters change, unlike that of QryCupom. The outer join
    // keeps a line whose operator has no user row, with APEUSU null.
    QryLancamentos->SQL().Assign({QStringLiteral("SELECT OPE.*, USU.APEUSU"), QStringLiteral("  FROM TV_OPE OPE"),
                                  QStringLiteral("  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = OPE.FILUSU AND USU.CODUSU = OPE.CODUSU"),
                                  QStringLiteral(" WHERE OPE.CODFIL = :CODFIL"), QStringLiteral("   AND OPE.NUMECF = :NUMECF"),
                                  QStringLiteral("   AND OPE.TRN_ID = :TRN_ID"), QStringLiteral(" ORDER BY OPE.NUMITE")});
}

TdmAchaCupom::~TdmAchaCupom()
{
    // Another instance may be destroyed while the shared one lives, so the pointer is cleared only
    // by the object it points to.
    if (dmAchaCupom == this)
        dmAchaCupom = nullptr;
}

QVector<QPair<QString, QString>> TdmAchaCupom::Operacoes()
{
    QVector<QPair<QString, QString>> r;
    TZQuery q(m_conexao);
    // The dictionary rows of the field itself (DOM.NOMCPO = LAY.NOMCPO), not those of the
    // table's other fields.
    q.SQL().Assign({QStringLiteral("SELECT DOM.DESDOM, DOM.CODSTR"), QStringLiteral("  FROM ZV_LAY LAY, ZV_DOM DOM"),
                    QStringLiteral(" WHERE LAY.CODTAB = DOM.CODARQ"), QStringLiteral("   AND DOM.NOMCPO = LAY.NOMCPO"),
                    QStringLiteral("   AND LAY.CODTAB = 'LID'"), QStringLiteral("   AND LAY.NOMCPO = 'TIPOPE'"),
                    QStringLiteral(" ORDER BY DOM.DESDOM")});
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        r.append({q.Fields(0).AsString(), q.Fields(1).AsString()});
    return r;
}

bool TdmAchaCupom::Pesquisa(const TFiltroCupom& f)
{
    // Closing both queries first keeps the lines of an earlier transaction from staying open when
    // the new search finds nothing.
    Fecha();
    TSqlAdd s(QryCupom);
    // The operation's name from the dictionary rows of LID.TIPOPE (matched on the field too).
    s.AdicionaLinha(QStringLiteral("SELECT LID.*,"));
    // A scalar subquery gives null when the dictionary lacks the code, so the transaction is still
    // listed. It must find at most one row for a code, or the statement fails.
    s.AdicionaLinha(QStringLiteral("       (SELECT DESDOM"));
    s.AdicionaLinha(QStringLiteral("          FROM ZV_LAY LAY, ZV_DOM DOM"));
    s.AdicionaLinha(QStringLiteral("         WHERE LAY.CODTAB = DOM.CODARQ"));
    s.AdicionaLinha(QStringLiteral("           AND DOM.NOMCPO = LAY.NOMCPO"));
    s.AdicionaLinha(QStringLiteral("           AND LAY.CODTAB = 'LID'"));
    s.AdicionaLinha(QStringLiteral("           AND LAY.NOMCPO = 'TIPOPE'"));
    s.AdicionaLinha(QStringLiteral("           AND DOM.CODSTR = LID.TIPOPE) AS OPERACAO"));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_LID LID"));
    // The constant condition lets each optional clause below start with AND, whichever of them are
    // present.
    s.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    if (f.porCupom) {
        if (!f.filial.trimmed().isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("   AND LID.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), f.filial.trimmed());
        if (!f.serie.trimmed().isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("   AND LID.CODSER = :CODSER"), QStringLiteral("CODSER"), f.serie.trimmed());
        // NUMECF and CUPFIS are trimmed only for the blank test; they are bound as given, with any
        // padding.
        if (!f.ecf.trimmed().isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("   AND LID.NUMECF = :NUMECF"), QStringLiteral("NUMECF"), f.ecf);
        if (!f.numero.trimmed().isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("   AND LID.CUPFIS = :CUPFIS"), QStringLiteral("CUPFIS"), f.numero);
    }
    // The period's clause is made by code from two dates.
    if (f.porPeriodo)
        s.AdicionaLinha(QStringLiteral("   AND ") + MontaPeriodoDatas(QStringLiteral("LID.DATHOR"), f.de, f.ate));
    if (f.porOperacao && !f.operacao.trimmed().isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND LID.TIPOPE = :TIPOPE"), QStringLiteral("TIPOPE"), f.operacao.trimmed());
    // The number is compared as text, so a typed 007 does not match a transaction whose text is 7.
    if (f.porTransacao && !f.transacao.trimmed().isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND TRIM(CAST(LID.TRN_ID AS VARCHAR(10))) = :TRN_ID"), QStringLiteral("TRN_ID"),
                             f.transacao.trimmed());
    s.AdicionaLinha(QStringLiteral(" ORDER BY LID.DATHOR, LID.CODFIL, LID.NUMECF, LID.TRN_ID"));
    QryCupom->Open();
    // An empty result is closed again, and AbreLancamentos then sees an inactive query and opens
    // nothing.
    if (QryCupom->IsEmpty()) {
        QryCupom->Close();
        return false;
    }
    ConfiguraCampoNumerico(&QryCupom->FieldByName(QStringLiteral("VLROPE")), 7, 2, false, 0);
    return true;
}

void TdmAchaCupom::AbreLancamentos()
{
    TZQuery* l = QryLancamentos;
    l->Close();
    // Without a current transaction the lines stay closed, not showing those of the previous one.
    if (!QryCupom->Active() || QryCupom->IsEmpty())
        return;
    // The parameters bear the names of the key fields, so one name serves both sides of the copy.
    for (const char* c : {"CODFIL", "NUMECF", "TRN_ID"})
        l->ParamByName(QString::fromLatin1(c)).SetValue(QryCupom->FieldByName(QString::fromLatin1(c)).Value());
    l->Open();
    for (const char* c : {"VLROPE", "VLRDEB", "VLRCRE"})
        ConfiguraCampoNumerico(&l->FieldByName(QString::fromLatin1(c)), 7, 2, false, 0);
}

void TdmAchaCupom::Fecha()
{
    QryLancamentos->Close();
    QryCupom->Close();
}
