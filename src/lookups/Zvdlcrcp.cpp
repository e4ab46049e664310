/*
 * Looks up goods receptions in ZV_RCP and their suppliers. The free functions check the period and
 * write the search statement from a TFiltroRecepcao; the data module runs the queries. Its three
 * reception methods share qrDin_Recepcao, so each call closes the result of the one before.
 * MontaPesquisa only prepares the statement, leaving the opening to the caller.
 */
#include "Zvdlcrcp.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmAchaRecProduto* dmAchaRecProduto = nullptr;

TdmAchaRecProduto* CriaDmAchaRecProduto()
{
    // The module is made without an owner on the first call. Its destructor resets the pointer, so
    // a call after that makes a new one.
    if (!dmAchaRecProduto)
        dmAchaRecProduto = new TdmAchaRecProduto();
    return dmAchaRecProduto;
}

// Creation goes through CriaDmAchaRecProduto, so the registered start and direct callers get the
// same instance.
static TRegistraCriacaoInicial s_registro(300, "dmAchaRecProduto",
                                          [](QObject*) -> QObject* { return CriaDmAchaRecProduto(); });

QString VerificaPeriodoRecepcao(const QDate& inicial, const QDate& final, const QDateTime& agora)
{
    // The final date is compared as its midnight: at 15:00 on the 10th, the 10th passes and the
    // 11th is refused. An invalid date skips the checks that need it.
    if (final.isValid() && QDateTime(final, QTime(0, 0)) > agora)
        return QStringLiteral("Data final não pode ser maior que a de hoje");
    if (inicial.isValid() && final.isValid() && inicial > final)
        return QStringLiteral("Data inicial não pode ser maior que a data final");
    return QString();
}

bool FiltroFornecedorRecepcaoAtivo(const TFiltroRecepcao& f)
{
    // Branch and code together identify the supplier, so with either one blank the filter is
    // ignored, even when it is switched on.
    return f.fornecedor && !f.filFor.trimmed().isEmpty() && !f.codFor.trimmed().isEmpty();
}

void MontaSqlRecepcoes(TSqlAdd& sql, const TFiltroRecepcao& f)
{
    sql.AdicionaLinha(QStringLiteral("SELECT RCP.CODFIL, RCP.NUMNOT, RCP.SEQUEN,"));
    sql.AdicionaLinha(QStringLiteral("FORN.NOMCLI,FORN.ULTNOM,USU.APEUSU"));
    // The left join keeps receptions without a matching user; APEUSU is then null.
    sql.AdicionaLinha(QStringLiteral(
        "FROM ZV_RCP RCP LEFT OUTER JOIN ZV_USU USU ON RCP.FILUSU = USU.FILUSU AND RCP.CODUSU = USU.CODUSU"));
    // This line must come last before the conditions, since they start with AND and continue its
    // ON clause. As the join is an inner one, they filter the receptions just as a WHERE would.
    sql.AdicionaLinha(
        QStringLiteral("INNER JOIN TV_FOR FORN ON RCP.FILFOR = FORN.FILPAR AND RCP.CODFOR = FORN.CODPAR"));
    if (FiltroFornecedorRecepcaoAtivo(f)) {
        sql.AdicionaLinhaValor(QStringLiteral("AND RCP.FILFOR = :FILFOR"), QStringLiteral("FILFOR"), f.filFor);
        sql.AdicionaLinhaValor(QStringLiteral("AND RCP.CODFOR = :CODFOR"), QStringLiteral("CODFOR"), f.codFor);
    }
    // Both dates are needed: with only one of them valid, the period does not restrict the search.
    if (f.inicial.isValid() && f.final.isValid())
        sql.AdicionaLinha(QStringLiteral("AND ") + MontaPeriodoDatas(QStringLiteral("RCP.DATRCP"), f.inicial, f.final));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY RCP.DATRCP,RCP.CODFIL,RCP.NUMNOT"));
}

TdmAchaRecProduto::TdmAchaRecProduto(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaRecProduto"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        // Each query is a child of the module and is freed with it.
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qrDin_Recepcao = nova("qrDin_Recepcao");
    Fornecedor = nova("Fornecedor");
    Fornecedor->SQL().Add(QStringLiteral("SELECT NOMCLI"));
    Fornecedor->SQL().Add(QStringLiteral("FROM TV_FOR"));
    Fornecedor->SQL().Add(QStringLiteral("WHERE FILCLI    = :FILFOR"));
    Fornecedor->SQL().Add(QStringLiteral("AND CODCLI = :CODFOR"));
}

TdmAchaRecProduto::~TdmAchaRecProduto()
{
    // Only the shared instance clears the global pointer; destroying a separately created module
    // leaves it as it is.
    if (dmAchaRecProduto == this)
        dmAchaRecProduto = nullptr;
}

bool TdmAchaRecProduto::ExisteRecepcao(const QString& filial, const QString& sequencia)
{
    // One filled value is enough to run the query here: a blank branch with sequence "12" is still
    // looked up. When the reception is found, the query stays open on its row.
    if ((filial + sequencia).trimmed().isEmpty())
        return false;
    qrDin_Recepcao->Close();
    TSqlAdd sql(qrDin_Recepcao);
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL,SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_RCP"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND SEQUEN = :SEQUEN"), QStringLiteral("SEQUEN"), sequencia);
    qrDin_Recepcao->Open();
    // Not found: nothing is left open for the grid.
    if (qrDin_Recepcao->IsEmpty()) {
        qrDin_Recepcao->Close();
        return false;
    }
    return true;
}

bool TdmAchaRecProduto::ObtemDados(const QString& filial, const QString& sequencia, QString& filFor, QString& codFor,
                                   QString& serie, QString& subserie, QString& numero)
{
    // Stricter than ExisteRecepcao: a blank branch or a blank sequence is already refused, without
    // touching the open result.
    if (filial.trimmed().isEmpty() || sequencia.trimmed().isEmpty())
        return false;
    qrDin_Recepcao->Close();
    TSqlAdd sql(qrDin_Recepcao);
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL, FILFOR,CODFOR,CODSER,SUBSER,NUMNOT, SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_RCP"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND SEQUEN = :SEQUEN"), QStringLiteral("SEQUEN"), sequencia);
    qrDin_Recepcao->Open();
    const bool achou = !qrDin_Recepcao->IsEmpty();
    // The fields are copied out before the query is closed below; when nothing is found, the
    // caller's variables keep their values.
    if (achou) {
        filFor = qrDin_Recepcao->FieldByName(QStringLiteral("FILFOR")).AsString();
        codFor = qrDin_Recepcao->FieldByName(QStringLiteral("CODFOR")).AsString();
        serie = qrDin_Recepcao->FieldByName(QStringLiteral("CODSER")).AsString();
        subserie = qrDin_Recepcao->FieldByName(QStringLiteral("SUBSER")).AsString();
        numero = qrDin_Recepcao->FieldByName(QStringLiteral("NUMNOT")).AsString();
    }
    qrDin_Recepcao->Close();
    return achou;
}

void TdmAchaRecProduto::MontaPesquisa(const TFiltroRecepcao& f)
{
    qrDin_Recepcao->Close();
    TSqlAdd sql(qrDin_Recepcao);
    MontaSqlRecepcoes(sql, f);
}

void TdmAchaRecProduto::AbreFornecedor(const QString& filial, const QString& codigo)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILFOR")).SetAsString(filial);
    // The code "42" is bound as four blanks followed by 42. The branch is bound exactly as
    // received.
    Fornecedor->ParamByName(QStringLiteral("CODFOR")).SetAsString(PreencheEsquerda(codigo.trimmed(), QLatin1Char(' '), 6));
    Fornecedor->Open();
}
