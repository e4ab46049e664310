/*
 * Turns a filter into the review statement, keeps marks and deletions in a cached dataset and
 * writes them to TW_PRE in transactions. VerificaFiltroAplPre decides beforehand whether a search
 * may run; Pesquisa does not call it, so the caller has to. Pesquisa opens qrDin_Precos, and
 * AplicaMarcados and GravaExclusoes then walk that open dataset, the first for marked rows still
 * present, the second for deleted ones. FechaRevisao drops what was not written. AplicaTodos,
 * LimpaTodos and ContaPendentes work straight on the table, so an open review shows none of their
 * effects until Pesquisa runs again.
 */
#include "ZVDAPLPRE.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmAplPre* dmAplPre = nullptr;

TdmAplPre* CriaDmAplPre()
{
    // The first call creates the module and later calls return the same one. The destructor clears
    // the global, so a call after destruction builds a new module instead of returning a dead
    // pointer.
    if (!dmAplPre)
        dmAplPre = new TdmAplPre();
    return dmAplPre;
}

// The factory ignores the QObject it receives, so the module is created without an owner.
static TRegistraCriacaoInicial s_registro(300, "dmAplPre", [](QObject*) -> QObject* { return CriaDmAplPre(); });

// ------------------------------------------------------------------ filter rules

bool FiltroAplPrePreenchido(const TFiltroAplPre& f)
{
    // A class takes part when it is ticked and its code is 0 or more. The default -1 means "no
    // code", so code 0 is a real filter.
    bool classe = false;
    for (int i = 0; i < 4; ++i)
        classe = classe || (f.classe[i] && f.codigoClasse[i] >= 0);
    // Text filters count as soon as they are not blank; producer, department and user also need
    // their tick, so a code left behind an unticked box does not count.
    return !f.referencia.trimmed().isEmpty() || !f.nomeInicia.trimmed().isEmpty() || !f.nomeContem.trimmed().isEmpty()
           || !f.divisao.trimmed().isEmpty() || !f.subdivisao.trimmed().isEmpty()
           || (f.produtor && (!f.filialProdutor.trimmed().isEmpty() || !f.codigoProdutor.trimmed().isEmpty()))
           || (f.departamento && f.codigoDepartamento >= 0) || (f.usuario && !f.apelidoUsuario.isEmpty()) || classe;
}

TVerificacaoAplPre VerificaFiltroAplPre(const TFiltroAplPre& f)
{
    // Tested before verTodos on purpose: a reference search with a blank reference is refused even
    // with verTodos ticked, because Pesquisa would otherwise compare REFPRO with an empty value.
    if (f.porReferencia && f.referencia.trimmed().isEmpty())
        return TVerificacaoAplPre::SemReferencia;
    // From here verTodos skips both remaining checks, so neither an empty filter nor a short name
    // holds it back.
    if (f.verTodos)
        return TVerificacaoAplPre::Pesquisa;
    if (!FiltroAplPrePreenchido(f))
        return TVerificacaoAplPre::SemFiltro;
    // The length is taken after trimming: "AB " counts as 2 and asks for confirmation, "ABC"
    // passes. Other filters do not change this; a department with no name prefix is still
    // Demorada.
    if (!f.porReferencia && f.nomeInicia.trimmed().size() < 3)
        return TVerificacaoAplPre::Demorada;
    return TVerificacaoAplPre::Pesquisa;
}

// ------------------------------------------------------------------ module

namespace {
TZQuery* Consulta(QObject* dono, TZConnection* conexao, const char* nome)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    q->setObjectName(q->Name);
    return q;
}
} // namespace

// Prepares statement texts and opens nothing, so the module can be built before there is a login.
TdmAplPre::TdmAplPre(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmAplPre"));
    qrDin_Precos = Consulta(this, m_conexao, "qrDin_Precos");
    qrDin_Precos->CachedUpdates = true;
    qrDin_Precos->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    UpdatePrecos = new TZELVARUpdateSQL(this);
    UpdatePrecos->setObjectName(QStringLiteral("UpdatePrecos"));
    // The OLD_ parameters carry the key as it was fetched. FLGAPL is the one column in the SET, so
    // a change to another column of the review would not reach the table.
    UpdatePrecos->ModifySQL().Add(
        QStringLiteral("UPDATE TW_PRE SET FLGAPL = :FLGAPL WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    UpdatePrecos->DeleteSQL().Add(QStringLiteral("DELETE FROM TW_PRE WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    qrDin_Precos->SetUpdateObject(UpdatePrecos);

    // Its statement is written when it runs: the database kind is known only after the login.
    qrDin_LimpaTWPRE = Consulta(this, m_conexao, "qrDin_LimpaTWPRE");
    qrDin_Update = Consulta(this, m_conexao, "qrDin_Update");
    // The WHERE leaves rows already at 'T', and rows with a null flag, untouched.
    qrDin_Update->SQL().Add(QStringLiteral("UPDATE TW_PRE SET FLGAPL = 'T' WHERE FLGAPL = 'F'"));

    Marca = Consulta(this, m_conexao, "Marca");
    Marca->SQL().Add(QStringLiteral("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR"));
    CFG = Consulta(this, m_conexao, "CFG");
    // TAMCLn is 0 for a caption that is null or all blanks and the trimmed length otherwise, so "
    // " gives 0 and "COR " gives 3. ClasseConfigurada depends on this.
    CFG->SQL().Assign({QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4,"),
                       QStringLiteral("       NVL(LENGTH(TRIM(CLASS1)), 0) AS TAMCL1, NVL(LENGTH(TRIM(CLASS2)), 0) AS TAMCL2,"),
                       QStringLiteral("       NVL(LENGTH(TRIM(CLASS3)), 0) AS TAMCL3, NVL(LENGTH(TRIM(CLASS4)), 0) AS TAMCL4"),
                       QStringLiteral("  FROM ZV_CFG")});
}

TdmAplPre::~TdmAplPre()
{
    // The constructor is public, so other instances can exist; destroying one of them must not
    // clear the pointer to the shared module.
    if (dmAplPre == this)
        dmAplPre = nullptr;
}

// Resolved at each call, not stored, so a module built without a connection follows whatever the
// default connection is when a transaction starts.
TZConnection* TdmAplPre::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmAplPre::AbreConfiguracao()
{
    CFG->Close();
    CFG->Open();
}

bool TdmAplPre::ClasseConfigurada(int n) const
{
    // Answers false before AbreConfiguracao has run or when ZV_CFG has no row, so callers need no
    // check of their own. n must be 1 to 4, since it becomes part of the field name.
    return CFG->Active() && !CFG->IsEmpty() && CFG->FieldByName(QStringLiteral("TAMCL%1").arg(n)).AsInteger() > 0;
}

QString TdmAplPre::Classe(int n) const
{
    // With class 2 unconfigured the caption is "2ª Classe". The suffix goes through fromUtf8
    // because it is not plain ASCII.
    if (!ClasseConfigurada(n))
        return QString::number(n) + QString::fromUtf8("ª Classe");
    return CFG->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString().trimmed();
}

QString TdmAplPre::NomeProdutor(const QString& filial, const QString& codigo)
{
    Marca->Close();
    Marca->ParamByName(QStringLiteral("FILMAR")).SetAsString(filial);
    Marca->ParamByName(QStringLiteral("CODMAR")).SetAsString(codigo);
    Marca->Open();
    // The name is copied out before the dataset is closed. An unknown key is told by the empty
    // result set, not by an error.
    const QString nome = Marca->IsEmpty() ? QString() : Marca->FieldByName(QStringLiteral("NOMCLI")).AsString();
    Marca->Close();
    return nome;
}

// The statement of the review. Typed texts and codes are bound (a typed "%" keeps its LIKE
// meaning); the class and department codes as numbers, as their columns are.
void TdmAplPre::Pesquisa(const TFiltroAplPre& f)
{
    qrDin_Precos->Close();
    TSqlAdd sql(qrDin_Precos);
    // PERDIF is the change from the current price: 100 over 80 gives 25.00%. A current price of 0
    // becomes NULL in the divisor, so the ratio is null and the text falls back to 0.00%. Table,
    // currency and user are left joins, so a row lacking one of them is still listed; one without
    // its product in TV_IPR is not. The closing "1 = 1" lets each later condition begin with AND.
    for (const char* l : {
             "SELECT FLGAPL, REF.CODFIL, REF.SEQUEN, ",
             "COALESCE(TRIM(REF.FILMAT),'')||'.'||",
             "COALESCE(TRIM(REF.CODMAT),'')||'.'||",
             "COALESCE(TRIM(TO_CHAR(REF.CODCOR)),'')||'.'||",
             "COALESCE(TRIM(TO_CHAR(REF.CODTAM)),'') AS CODPRO,",
             "IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, TPR.DESPRE, ",
             "IPR.NOMDIV, IPR.ITEDIV, IPR.NOMSUB, IPR.ITESUB, ",
             "MOE.DESMOE, REF.PRECOV AS NEWPRE  , PRE.PRECOV, ",
             "COALESCE(TO_CHAR(ROUND(((REF.PRECOV/CASE PRE.PRECOV WHEN 0 THEN NULL ELSE PRE.PRECOV END)-1)*100,2),"
             "'99999990.99'),'       0.00')||'%' AS PERDIF, ",
             "USU.NOMUSU, USU.APEUSU, REF.FILUSU, REF.CODUSU, REF.ULTREA, ",
             "REF.FILPRE, REF.CODPRE, REF.FILMAT, REF.CODMAT, REF.CODCOR, REF.CODTAM, ",
             "PRE.ULTREA AS REAANT, REF.CODMOE ",
             "FROM ZV_PRE PRE INNER JOIN TW_PRE REF ON PRE.FILPRE = REF.FILPRE  AND PRE.CODPRE = REF.CODPRE AND "
             "PRE.FILMAT = REF.FILMAT ",
             "AND PRE.CODMAT = REF.CODMAT AND PRE.CODCOR = REF.CODCOR AND PRE.CODTAM = REF.CODTAM ",
             "INNER JOIN TV_IPR IPR ON REF.FILMAT = IPR.FILMAT  AND REF.CODMAT = IPR.CODMAT ",
             "AND REF.CODCOR = IPR.CODCOR AND REF.CODTAM = IPR.CODTAM ",
             "LEFT JOIN ZV_TPR TPR ON REF.FILPRE = TPR.CODFIL  AND REF.CODPRE = TPR.CODPRE ",
             "LEFT JOIN TD_MOE MOE ON MOE.CODTAB = REF.CODMOE ",
             "LEFT JOIN ZV_USU USU ON REF.FILUSU = USU.FILUSU  AND REF.CODUSU = USU.CODUSU ",
             "WHERE 1 = 1 "})
        sql.AdicionaLinha(QString::fromLatin1(l));
    // A reference search ignores the name, division, producer, department and class filters; the
    // user and pending conditions further down still apply.
    if (f.porReferencia) {
        sql.AdicionaLinhaValor(QStringLiteral("AND IPR.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), f.referencia.trimmed());
    } else {
        // Adds the condition when the value is not blank. Callers pass an empty string for blank
        // text instead of a bare "%", which would count as filled and would drop rows whose column
        // is null.
        const auto texto = [&sql](const QString& linha, const QString& parametro, const QString& valor) {
            if (!valor.trimmed().isEmpty())
                sql.AdicionaLinhaValor(linha, parametro, valor);
        };
        // "CAM" is bound as "CAM%". The typed text is not trimmed here, so leading blanks are part
        // of what is searched.
        texto(QStringLiteral("AND IPR.DESMAT LIKE :NOMINI"), QStringLiteral("NOMINI"),
              f.nomeInicia.trimmed().isEmpty() ? QString() : f.nomeInicia + QLatin1Char('%'));
        // The two columns are joined without a separator, so a match may run from the end of one
        // into the start of the other. COALESCE keeps a null column from making the whole text
        // null.
        texto(QStringLiteral("AND COALESCE(IPR.DESMAT,'')||COALESCE(IPR.ESPMAT,'') LIKE :NOMCON"), QStringLiteral("NOMCON"),
              f.nomeContem.trimmed().isEmpty() ? QString() : QLatin1Char('%') + f.nomeContem + QLatin1Char('%'));
        texto(QStringLiteral("AND IPR.ITEDIV LIKE :ITEDIV"), QStringLiteral("ITEDIV"),
              f.divisao.trimmed().isEmpty() ? QString() : f.divisao + QLatin1Char('%'));
        texto(QStringLiteral("AND IPR.ITESUB LIKE :ITESUB"), QStringLiteral("ITESUB"),
              f.subdivisao.trimmed().isEmpty() ? QString() : f.subdivisao + QLatin1Char('%'));
        if (f.produtor && !f.filialProdutor.trimmed().isEmpty() && !f.codigoProdutor.trimmed().isEmpty())
            sql.AdicionaLinhaValores(QStringLiteral("AND IPR.FILMAR = :FILMAR AND IPR.CODMAR = :CODMAR"),
                                     {{QStringLiteral("FILMAR"), f.filialProdutor}, {QStringLiteral("CODMAR"), f.codigoProdutor}});
        if (f.departamento && f.codigoDepartamento >= 0)
            sql.AdicionaLinhaValor(QStringLiteral("AND IPR.DEPART = :DEPART"), QStringLiteral("DEPART"),
                                   qint64(f.codigoDepartamento));
        // Index 0 to 3 maps to CLASS1 to CLASS4: classe[2] with code 7 adds "AND IPR.CLASS3 =
        // :CLASS3" bound to 7. The number in the parameter name keeps the four values apart.
        for (int i = 0; i < 4; ++i)
            if (f.classe[i] && f.codigoClasse[i] >= 0)
                sql.AdicionaLinhaValor(QStringLiteral("AND IPR.CLASS%1 = :CLASS%1").arg(i + 1), QStringLiteral("CLASS%1").arg(i + 1),
                                       qint64(f.codigoClasse[i]));
    }
    // Outside the branch above, so it also narrows a reference search. As USU is left joined, this
    // condition removes rows that have no matching user.
    if (f.usuario && !f.apelidoUsuario.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND USU.APEUSU = :APEUSU"), QStringLiteral("APEUSU"), f.apelidoUsuario);
    sql.AdicionaLinhaSe(QStringLiteral("AND REF.FLGAPL = 'F'"), !f.verTodos);
    static const char* const ordens[] = {
        "ORDER BY REF.FILMAT,REF.CODMAT,REF.CODCOR,REF.CODTAM, REF.FILPRE, REF.CODPRE, REF.ULTREA",
        "ORDER BY IPR.NOMPRO",
        "ORDER BY REFPRO",
    };
    // An order outside 0 to 2 falls back to the first entry, which also keeps the index inside the
    // array.
    sql.AdicionaLinha(QString::fromLatin1(ordens[f.ordem >= 0 && f.ordem < 3 ? f.ordem : 0]));
    qrDin_Precos->Open();
}

int TdmAplPre::ContaMarcados() const
{
    int n = 0;
    TZQuery* q = qrDin_Precos;
    if (!q->Active())
        return 0;
    // The column index is found once, then values are read by row number instead of stepping the
    // dataset with First and Next.
    const int c = q->IndiceCampo(QStringLiteral("FLGAPL"));
    for (int l = 0; l < q->RecordCount(); ++l)
        n += q->ValorLinha(l, c).toString() == QLatin1String("T") ? 1 : 0;
    return n;
}

void TdmAplPre::AplicaMarcados()
{
    TZQuery* q = qrDin_Precos;
    // Posts an edit still in progress; a mark just changed on the current row would otherwise be
    // missed by the walk.
    q->CheckBrowseMode();
    TTransacaoEscopo t(Conexao());
    {
        // Unmodified rows are included because with verTodos a row may arrive already at 'T';
        // deleted rows stay out, so a row marked and then deleted is not updated here. The inner
        // block ends this selection before the commit.
        TTiposRegistro so(*q, rtModified | rtUnmodified);
        q->PercorreRegistros([q](TZUpdateStatus) {
            // The flag decides, not the update status: a row marked and then unmarked is modified
            // but holds 'F', and is skipped.
            if (q->FieldByName(QStringLiteral("FLGAPL")).AsString() == QLatin1String("T"))
                q->AplicaRegistroPercorrido(ukModify);
        });
    }
    t.Commit();
}

void TdmAplPre::GravaExclusoes()
{
    TZQuery* q = qrDin_Precos;
    q->CheckBrowseMode();
    TTransacaoEscopo t(Conexao());
    {
        // Narrows the walk to deleted rows, so marks are not written here. A caller wanting both
        // results must also call AplicaMarcados, which runs in a separate transaction.
        TTiposRegistro so(*q, rtDeleted);
        q->PercorreRegistros([q](TZUpdateStatus) { q->AplicaRegistroPercorrido(ukDelete); });
    }
    t.Commit();
}

void TdmAplPre::FechaRevisao()
{
    TZQuery* q = qrDin_Precos;
    if (!q->Active())
        return;
    // An unposted edit is abandoned first, so that it is not posted into a review that is being
    // thrown away.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    q->CancelUpdates();
    q->Close();
}

int TdmAplPre::ContaPendentes()
{
    // A local query, so the open review and its cached marks are not disturbed. COUNT returns a
    // row even for an empty table, so the field can be read without an IsEmpty test.
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM TW_PRE WHERE FLGAPL = 'F'"));
    q.Open();
    return int(q.FieldByName(QStringLiteral("TOTAL")).AsInteger());
}

void TdmAplPre::AplicaTodos()
{
    TTransacaoEscopo t(Conexao());
    qrDin_Update->ExecSQL();
    t.Commit();
}

// A transaction of its own: the guard never rolls back a transaction it did not open, so
// nothing another caller left open on the connection is thrown away here.
void TdmAplPre::LimpaTodos()
{
    // Assign replaces the text on each run, so repeated calls do not pile up statements.
    qrDin_LimpaTWPRE->SQL().Assign({AjustaNomeBanco(QStringLiteral("DELETE FROM TW_PRE"))});
    TTransacaoEscopo t(Conexao());
    qrDin_LimpaTWPRE->ExecSQL();
    t.Commit();
}
