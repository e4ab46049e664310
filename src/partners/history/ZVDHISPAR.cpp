/*
 * Holds the queries that the partner history window and its printouts share, and opens them on
 * request. Queries with a fixed statement get their text once in the constructor and later only
 * new parameters, while the variable ones receive text and parameters together through Aplica. The
 * openers close, bind and open in that order and leave the result open for grids, labels and
 * reports to read. Re-sending an e-mail works differently: it gathers a message and its attachment
 * rows in two cached queries and then writes both inside one transaction.
 */
#include "ZVDHISPAR.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUHistParcRegras.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QDateTime>
#include <QFileInfo>

// Filled by CriaDmHistParc and emptied by the destructor; a module built directly with new does
// not register itself here.
TdmHistParc* dmHistParc = nullptr;

// The first call creates the module and later calls return the same one. It has no owner, so it
// outlives the windows that use it. If it is deleted, the pointer goes back to null and the next
// call builds a new one.
TdmHistParc* CriaDmHistParc()
{
    if (!dmHistParc)
        dmHistParc = new TdmHistParc();
    return dmHistParc;
}

namespace {
// A contact's phone with its area code, as the printouts list it.
QString FoneContato(const char* ddd, const char* numero, const char* nome)
{
    // The two-argument arg() fills both markers in one pass, so a percent sign inside the SQL
    // expression cannot be taken for %2. The trailing comma means that another column must follow
    // in the SELECT list.
    return QStringLiteral("       %1 AS %2,")
        .arg(FoneSql(QStringLiteral("CON.") + QLatin1String(ddd), QStringLiteral("CON.") + QLatin1String(numero)), QLatin1String(nome));
}
} // namespace

// Hands the start-up registry a factory for the shared module. The QObject argument is ignored, so
// the module stays without an owner on this path too.
static TRegistraCriacaoInicial s_registro(320, "dmHistParc", [](QObject*) -> QObject* { return CriaDmHistParc(); });

// Without a connection argument the module works on ConexaoPadrao(). Every query is created as a
// child of the module and is destroyed with it.
TdmHistParc::TdmHistParc(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmHistParc"));
    // The parameters here are FILPAR and CODPAR, unlike the FILCLI and CODCLI of the other partner
    // queries.
    Parceiro = Nova("Parceiro", {QStringLiteral("SELECT NOMCLI, ULTNOM, NUMDOC, FILCLI, CODCLI FROM TV_PAR"),
                                 QStringLiteral(" WHERE FILCLI = :FILPAR AND CODCLI = :CODPAR")});
    Produto = Nova("Produto", {QStringLiteral("SELECT * FROM TV_IPR WHERE REFPRO = :REFPRO")});
    DimEventos = Nova("DimEventos");
    Itens = Nova("Itens");
    Parcelas = Nova("Parcelas");
    Detalhes = Nova("Detalhes");
    // The outer joins keep the customer's row when there are no payables or receivables, and
    // COALESCE turns the gaps into 0. VLRSAL is receivables minus payables plus VLRCCC: with 150
    // to receive, 50 to pay and 10 in VLRCCC it gives 110. MEDATR avoids a division by zero and
    // truncates, so 20 days over 3 instalments give 6.66.
    RFP = Nova("RFP",
               {QStringLiteral("SELECT COALESCE(RFF.VLRVEN, 0) AS RFF_VLRVEN, COALESCE(RFF.VLRAVE, 0) AS RFF_VLRAVE,"),
                QStringLiteral("       COALESCE(RFF.VLRPGT, 0) AS RFF_VLRPGT,"),
                QStringLiteral("       COALESCE(RFC.VLRVEN, 0) AS RFC_VLRVEN, COALESCE(RFC.VLRAVE, 0) AS RFC_VLRAVE,"),
                QStringLiteral("       COALESCE(RFC.VLRPGT, 0) AS RFC_VLRPGT, COALESCE(RFC.VLRCCH, 0) AS RFC_VLRCCH,"),
                QStringLiteral("       COALESCE(RFC.VLRCHE, 0) AS RFC_VLRCHE, COALESCE(RFC.VLRCAR, 0) AS RFC_VLRCAR,"),
                QStringLiteral("       COALESCE(RFC.VLRCCC, 0) AS RFC_VLRCCC,"),
                QStringLiteral("       (COALESCE(RFC.VLRVEN, 0) + COALESCE(RFC.VLRAVE, 0) + COALESCE(RFC.VLRPGT, 0) + COALESCE(RFC.VLRCAR, 0)"),
                QStringLiteral("        + COALESCE(RFC.VLRCHE, 0) + COALESCE(RFC.VLRCCH, 0))"),
                QStringLiteral("       - (COALESCE(RFF.VLRVEN, 0) + COALESCE(RFF.VLRAVE, 0) + COALESCE(RFF.VLRPGT, 0))"),
                QStringLiteral("       + COALESCE(RFC.VLRCCC, 0) AS VLRSAL,"),
                QStringLiteral("       CLI.TOTPAR, CLI.TOTATR, CLI.MAIATR,"),
                QStringLiteral("       CASE WHEN COALESCE(CLI.TOTPAR, 0) = 0 THEN 0"),
                QStringLiteral("            ELSE TRUNC(COALESCE(CLI.TOTATR, 0) / CLI.TOTPAR, 2) END AS MEDATR,"),
                QStringLiteral("       CLI.ULTCOM, COALESCE(TO_CHAR(CLI.ULTCOM, 'DD/MM/YYYY'), '  /  /  ') AS ULTCOMFORMAT,"),
                QStringLiteral("       CLI.VALOR1"),
                QStringLiteral("  FROM ZV_CLI CLI"),
                QStringLiteral("  LEFT OUTER JOIN TV_RFF RFF ON RFF.FILCLI = :FILCLI AND RFF.CODCLI = :CODCLI"),
                QStringLiteral("  LEFT OUTER JOIN TV_RFC RFC ON RFC.FILCLI = :FILCLI AND RFC.CODCLI = :CODCLI"),
                QStringLiteral(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI")});
    qr_IndCli = Nova("qr_IndCli", {QStringLiteral("SELECT * FROM TV_IND_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    qr_Divida = Nova("qr_Divida");
    DimGrafico = Nova("DimGrafico");
    qr_Mai = Nova("qr_Mai", {QStringLiteral("SELECT * FROM ZV_MAI WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
    // ANEXO is the configured folder joined to the stored path, for reaching the file; ANXREL is
    // the stored path alone, for copying into a new row. MAX makes the joined configuration
    // exactly one row, so an empty ZV_CFG does not hide attachments and several rows do not repeat
    // them.
    qr_Anx = Nova("qr_Anx",
                  {QStringLiteral("SELECT ANX.CODFIL, ANX.SEQMAI, ANX.SEQUEN, ANX.NOMANX,"),
                   QStringLiteral("       COALESCE(CFG.PATH_ARQUIVOS, '') || '/' || COALESCE(ANX.ANEXO, '') AS ANEXO,"),
                   QStringLiteral("       ANX.ANEXO AS ANXREL"),
                   QStringLiteral("  FROM ZV_ANX ANX CROSS JOIN (SELECT MAX(PATH_ARQUIVOS) AS PATH_ARQUIVOS FROM ZV_CFG) CFG"),
                   QStringLiteral(" WHERE ANX.CODFIL = :CODFIL AND ANX.SEQMAI = :SEQMAI"),
                   QStringLiteral(" ORDER BY ANX.SEQUEN")});
    qr_SeqMail = Nova("qr_SeqMail");
    // Asking for null keys gives an empty result that still has all the columns, which is what the
    // appends of ReenviaEmail need.
    qr_IncMai = Nova("qr_IncMai", {QStringLiteral("SELECT * FROM ZV_MAI WHERE CODFIL IS NULL AND SEQUEN IS NULL")});
    // With cached updates a Post stays in memory until ApplyUpdates, so the message and its
    // attachments can be written together.
    qr_IncMai->CachedUpdates = true;
    qr_IncMai->DefineTabelaAtualizacao(QStringLiteral("ZV_MAI"), {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")});
    qr_IncAnx = Nova("qr_IncAnx", {QStringLiteral("SELECT * FROM ZV_ANX WHERE CODFIL IS NULL AND SEQUEN IS NULL")});
    qr_IncAnx->CachedUpdates = true;
    qr_IncAnx->DefineTabelaAtualizacao(QStringLiteral("ZV_ANX"), {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")});
    // A failed re-send is reported once, by the window, and rolled back whole.
    qr_IncMai->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    qr_IncAnx->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    DimHistorico = Nova("DimHistorico");
    DimHistoricoItem = Nova("DimHistoricoItem");
    // FoneContato ends its lines with a comma, so the DOCCON line has to stay after the phones.
    qrContatos = Nova("qrContatos",
                      {QStringLiteral("SELECT CON.CONTAT, CON.E_MAIL, CON.NOMTRA,"),
                       FoneContato("DDDTEL", "TELCON", "NUMTEL"), FoneContato("DDDCEL", "CELCON", "NUMCEL"),
                       FoneContato("DDDFAX", "NUMFAX", "NUMFAX"),
                       QStringLiteral("       CON.NUMDOC AS DOCCON, CON.RETPRO"),
                       QStringLiteral("  FROM ZV_CON CON WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI"),
                       QStringLiteral(" ORDER BY CON.SEQCON")});
    Cfg = Nova("Cfg", {QStringLiteral("SELECT * FROM ZV_CFG")});
}

// The test matters when a second module exists: destroying it must not clear the pointer to the
// shared one.
TdmHistParc::~TdmHistParc()
{
    if (dmHistParc == this)
        dmHistParc = nullptr;
}

// Without lines the query starts with an empty text, and its statement must be set before it is
// opened.
TZQuery* TdmHistParc::Nova(const char* nome, const QStringList& sql)
{
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

// The parameters are bound last because ParamByName looks them up in the new statement. The query
// is left closed, so the caller decides when it runs.
void TdmHistParc::Aplica(TZQuery* query, const TSqlHistorico& sql)
{
    query->Close();
    TSqlAdd s(query, true);
    for (const QString& l : sql.linhas)
        s.AdicionaLinha(l);
    s.AplicaSql();
    for (const auto& p : sql.parametros)
        query->ParamByName(p.first).SetValue(p.second);
}

// A partner that is not found leaves Parceiro open and empty, so readers test IsEmpty before they
// touch a field.
bool TdmHistParc::AbreParceiro(const QString& filcli, const QString& codcli)
{
    Parceiro->Close();
    Parceiro->ParamByName(QStringLiteral("FILPAR")).SetAsString(filcli.trimmed());
    Parceiro->ParamByName(QStringLiteral("CODPAR")).SetAsString(PreencheCodigoParceiro(codcli));
    Parceiro->Open();
    return !Parceiro->IsEmpty();
}

// Uses a query of its own, so no shared data set changes. The key is bound exactly as given,
// without the padding of AbreParceiro, so the caller must pass the stored form.
int TdmHistParc::ContaRegistrosSpc(const QString& filcli, const QString& codcli)
{
    TZQuery q(m_conexao);
    TSqlAdd s(q);
    s.AdicionaLinha(QStringLiteral(" SELECT COUNT(*) AS CONTAR  "));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_DEV               "));
    s.AdicionaLinha(QStringLiteral("  WHERE  REGEXC IS NULL "));
    s.AdicionaLinhaValor(QStringLiteral("    AND FILCLI = :FILCLI"), QStringLiteral("FILCLI"), filcli);
    s.AdicionaLinhaValor(QStringLiteral("    AND CODCLI = :CODCLI"), QStringLiteral("CODCLI"), codcli);
    q.Open();
    // COUNT(*) returns one row even when nothing matches, so the field can be read without an
    // IsEmpty test.
    const int n = int(q.FieldByName(QStringLiteral("CONTAR")).AsInteger());
    q.Close();
    return n;
}

// REFPRO stays bound afterwards, which lets the window refresh the product with a plain Close and
// Open.
bool TdmHistParc::AbreProduto(const QString& refpro)
{
    Produto->Close();
    Produto->ParamByName(QStringLiteral("REFPRO")).SetAsString(refpro);
    Produto->Open();
    return !Produto->IsEmpty();
}

void TdmHistParc::AbreEventos(const TFiltroEventosHistorico& filtro)
{
    Aplica(DimEventos, MontaSqlEventos(filtro));
    DimEventos->Open();
}

// Both statements use the same parameter names, so one loop can serve them.
void TdmHistParc::AbreResumo(const QString& filcli, const QString& codcli)
{
    for (TZQuery* q : {RFP, qr_IndCli}) {
        q->Close();
        q->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli.trimmed());
        q->ParamByName(QStringLiteral("CODCLI")).SetAsString(PreencheCodigoParceiro(codcli));
        q->Open();
    }
}

// Separate from AbreDivida so that a search can set the partner without running the query before
// the debts are needed.
void TdmHistParc::PreparaDivida(const QString& numdoc, const QString& filcli, const QString& codcli)
{
    Aplica(qr_Divida, MontaSqlDividas(numdoc, filcli, codcli));
}

// Needs PreparaDivida first. The rows are read by index, which leaves the cursor where it is;
// 100.50 and 20.00 give 120.50, and no rows give 0.
double TdmHistParc::AbreDivida()
{
    qr_Divida->Close();
    qr_Divida->Open();
    double total = 0;
    for (int i = 0; i < qr_Divida->RecordCount(); ++i)
        total += qr_Divida->ValorLinha(i, qr_Divida->IndiceCampo(QStringLiteral("VLRDIV"))).toDouble();
    return total;
}

void TdmHistParc::AbreGrafico(const QString& filcli, const QString& codcli, bool periodo, const QDate& inicio,
                              const QDate& fim, const QString& filialDocumentos)
{
    Aplica(DimGrafico, MontaSqlGrafico(filcli, codcli, periodo, inicio, fim, filialDocumentos));
    DimGrafico->Open();
}

// Reopens the table on each call to read the current setting. An unknown column or an empty table
// gives an empty text.
QString TdmHistParc::ConfigTexto(const QString& coluna)
{
    Cfg->Close();
    Cfg->Open();
    TZField* f = Cfg->FindField(coluna);
    return f && !Cfg->IsEmpty() ? f->AsString() : QString();
}

void TdmHistParc::AbreAnexos(const QString& codfil, const QString& seqmai)
{
    qr_Anx->Close();
    qr_Anx->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    qr_Anx->ParamByName(QStringLiteral("SEQMAI")).SetAsString(seqmai);
    qr_Anx->Open();
}

// Reads the original, takes a new number, builds the copies in memory and writes them at the end.
// Errors are thrown to the caller.
QString TdmHistParc::ReenviaEmail(const QString& codfil, const QString& sequen, const std::function<void()>& anexoAusente)
{
    qr_Mai->Close();
    qr_Mai->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    qr_Mai->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    qr_Mai->Open();
    // Checked before the sequence is used, so an unknown message does not consume a number.
    if (qr_Mai->IsEmpty())
        throw Exception(QStringLiteral("E-Mail não encontrado."));
    AbreAnexos(codfil, sequen);

    qr_SeqMail->Close();
    qr_SeqMail->SQL().Clear();
    qr_SeqMail->SQL().Add(MontaSqlSequencia(QStringLiteral("sqMAI")));
    qr_SeqMail->Open();
    // The number is padded with spaces to 10 characters. The same text goes into SEQUEN of the
    // message and SEQMAI of its attachments, which is what links them.
    const QString numero = PreencheEsquerda(qr_SeqMail->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed(), QLatin1Char(' '), 10);
    qr_SeqMail->Close();

    // Runs on every way out from here, exceptions included. Pending rows are dropped before
    // closing, so a failed attempt leaves nothing for the next one.
    struct Fecha {
        TdmHistParc* dm;
        ~Fecha()
        {
            for (TZQuery* q : {dm->qr_IncMai, dm->qr_IncAnx}) {
                if (q->Active() && q->UpdatesPending())
                    q->CancelUpdates();
                q->Close();
            }
        }
    } fecha{this};

    qr_IncMai->Open();
    qr_IncAnx->Open();
    // Copies the field's value rather than its text form.
    const auto copia = [this](const char* campo) {
        const QString c = QString::fromLatin1(campo);
        qr_IncMai->FieldByName(c).SetValue(qr_Mai->FieldByName(c).Value());
    };
    qr_IncMai->Append();
    // The copy belongs to the working branch and the current user, while the partner, the
    // addresses and the text come from the original.
    qr_IncMai->FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    copia("FILCLI");
    copia("CODCLI");
    qr_IncMai->FieldByName(QStringLiteral("FILUSU")).SetAsString(FilialUsuario);
    qr_IncMai->FieldByName(QStringLiteral("CODUSU")).SetAsString(CodigoUsuario);
    qr_IncMai->FieldByName(QStringLiteral("SEQUEN")).SetAsString(numero);
    qr_IncMai->FieldByName(QStringLiteral("DATSOL")).SetAsDateTime(QDateTime::currentDateTime());
    qr_IncMai->FieldByName(QStringLiteral("EXCLUI")).SetAsString(QStringLiteral("F"));
    copia("TIPMSG");
    copia("MAI_TO");
    copia("MAI_FR");
    copia("ASSUNT");
    copia("TEXTOS");
    qr_IncMai->Post();

    for (qr_Anx->First(); !qr_Anx->Eof(); qr_Anx->Next()) {
        qr_IncAnx->Append();
        qr_IncAnx->FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
        qr_IncAnx->FieldByName(QStringLiteral("SEQMAI")).SetAsString(numero);
        qr_IncAnx->FieldByName(QStringLiteral("NOMANX")).SetValue(qr_Anx->FieldByName(QStringLiteral("NOMANX")).Value());
        // Stored paths may come from machines that write backslashes.
        const QString completo = qr_Anx->FieldByName(QStringLiteral("ANEXO")).AsString().replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString relativo = qr_Anx->FieldByName(QStringLiteral("ANXREL")).AsString();
        // An empty stored path would leave only the folder in completo, so it is tested by itself.
        // A missing file still gets its row, with ANEXO left unset.
        if (!relativo.trimmed().isEmpty() && QFileInfo(completo).isFile())
            qr_IncAnx->FieldByName(QStringLiteral("ANEXO")).SetAsString(relativo);
        else if (anexoAusente)
            anexoAusente();
        qr_IncAnx->Post();
    }

    // Opened only after the rows are built, because anexoAusente may wait for the user and the
    // transaction should not stay open meanwhile.
    TTransacaoEscopo t(m_conexao);
    qr_IncMai->ApplyUpdates();
    qr_IncAnx->ApplyUpdates();
    t.Commit();
    // Empties the caches after the commit, so Fecha finds nothing left to cancel.
    qr_IncMai->CommitUpdates();
    qr_IncAnx->CommitUpdates();
    return numero;
}

// Closing keeps each statement and its parameters. It matters because the shared module lives on
// after the window is gone.
void TdmHistParc::FechaTudo()
{
    for (TZQuery* q : {DimEventos, RFP, Parcelas, Itens, Produto, DimHistorico, DimHistoricoItem, qr_IndCli, qr_Divida,
                       DimGrafico, Detalhes, Parceiro, qrContatos})
        q->Close();
}
