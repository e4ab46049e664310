/*
 * Runs the database routines that update the finance data and counts what may stand in their way
 * or still waits. The methods that change data hand a statement to ExecutaRotina, which commits it
 * or throws; the counting ones go through Conta and write nothing. No update method looks at the
 * counts itself, so the caller has to ask for them first and decide. qr_Dia keeps the rows of its
 * last opening until AbreDiagnosticos reads them again.
 */
#include "ZVDATUFIN.h"

#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

std::function<void(const QString&)> TdmAtualizaFinanc::AntesDeExecutar;

TdmAtualizaFinanc::TdmAtualizaFinanc(TZConnection* conexao, QObject* owner) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmAtualizaFinanc"));
    qr_Dia = new TZQuery(conexao, this);
    qr_Dia->setObjectName(QStringLiteral("qr_Dia"));
    qr_Dia->SQL().Add(QStringLiteral("SELECT MSGERR, TIPDIA, TIPERR, CODFIL, DATOPE, APEUSU"));
    qr_Dia->SQL().Add(QStringLiteral("  FROM TV_DIA"));
    qr_Dia->SQL().Add(QStringLiteral(" WHERE TIPDIA IN ('02','09')"));
}

TdmAtualizaFinanc::~TdmAtualizaFinanc() = default;

// The default connection is looked up at each call when none was given to the constructor.
TZConnection* TdmAtualizaFinanc::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmAtualizaFinanc::ExecutaRotina(const QString& nome, const QString& sql, const QList<QPair<QString, QString>>& valores)
{
    TZConnection* con = Conexao();
    TTransacaoEscopo transacao(*con);
    // Inside a caller's transaction a failed routine is undone to its savepoint, so the
    // caller's transaction stays usable while the run goes on.
    QString erro;
    // A flag apart from the text, because a failure may carry an empty message.
    bool falhou = false;
    ExecutaPassoTolerado(
        con,
        [&] {
            if (AntesDeExecutar)
                AntesDeExecutar(nome);
            TZQuery q(con);
            q.SQL().Add(sql);
            for (const auto& [parametro, valor] : valores)
                q.ParamByName(parametro).SetAsString(valor);
            q.ExecSQL();
        },
        [&](const Exception& e) {
            falhou = true;
            erro = e.Message();
        });
    // Thrown only after the tolerated step has ended, and before Commit, so the scope closes
    // uncommitted. The caller gets a plain Exception with the message, whatever type was raised.
    if (falhou)
        throw Exception(erro);
    transacao.Commit();
}

// The statement has to name its single count column QTD.
int TdmAtualizaFinanc::Conta(const QString& sql)
{
    TZQuery q(Conexao());
    q.SQL().Add(sql);
    q.Open();
    return int(q.FieldByName(QStringLiteral("QTD")).AsInteger());
}

void TdmAtualizaFinanc::CriaTransacoesCartao()
{
    ExecutaRotina(QStringLiteral("CriaTEF"), MontaExecucaoProcedure(QStringLiteral("CriaTEF"), QString()));
}

int TdmAtualizaFinanc::ContaFiliaisSemTesouraria()
{
    return Conta(QStringLiteral("SELECT COUNT(*) AS QTD FROM TD_FIL WHERE TESFIL IS NULL OR TESSEQ IS NULL OR TESTIP IS NULL"));
}

int TdmAtualizaFinanc::ContaFiliaisSemChequeTroco()
{
    // With no account giving change cheques, the branches need no such account and the second
    // count is skipped.
    if (Conta(QStringLiteral("SELECT COUNT(*) AS QTD FROM ZV_CTB WHERE CHETRO = 'T'")) <= 0)
        return 0;
    return Conta(QStringLiteral("SELECT COUNT(*) AS QTD FROM TD_FIL WHERE FILATI = 'T'"
                                " AND (FIL_CT IS NULL OR SEQ_CT IS NULL OR TIP_CT IS NULL)"));
}

int TdmAtualizaFinanc::ContaPendentes()
{
    return Conta(QStringLiteral("SELECT COUNT(*) AS QTD FROM TL_FIN WHERE FLGEST = 'N'"));
}

void TdmAtualizaFinanc::AtualizaPendentes()
{
    ExecutaRotina(QStringLiteral("AtualizaFinanceiro"), MontaExecucaoFuncao(QStringLiteral("AtualizaFinanceiro()")));
}

void TdmAtualizaFinanc::AtualizaDocumento(const QString& origem, const QString& filial, const QString& sequen)
{
    // The casts give the bound texts the types and lengths of the routine's arguments; the
    // sequence goes as received, without padding.
    ExecutaRotina(QStringLiteral("AtualizaFinanceiro"),
                  MontaExecucaoFuncao(QStringLiteral("AtualizaFinanceiro(CAST(:ORIGEM AS VARCHAR(3)), "
                                                     "CAST(:CODFIL AS VARCHAR(3)), CAST(:SEQUEN AS VARCHAR(10)))")),
                  {{QStringLiteral("ORIGEM"), origem}, {QStringLiteral("CODFIL"), filial}, {QStringLiteral("SEQUEN"), sequen}});
}

void TdmAtualizaFinanc::AbreDiagnosticos()
{
    qr_Dia->Close();
    qr_Dia->Open();
}
