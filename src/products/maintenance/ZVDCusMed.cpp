/*
 * Builds one text call of CalculaCustoMedio for each stock row waiting for its average cost, then
 * runs the calls one by one. The list is read to the end and its query closed before the first
 * call, so the updates cannot disturb the cursor they came from. RecalculaCustoMedioPendente
 * drives both steps and turns an Exception into a message and false.
 */
#include "ZVDCusMed.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

TdmCusMed::TdmCusMed(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmCusMed"));
    qrPendentes = new TZQuery(m_conexao, this);
    qrPendentes->Name = QStringLiteral("qrPendentes");
    qrPendentes->setObjectName(qrPendentes->Name);
}

// The fallback is looked up on each call, so a null m_conexao follows the default connection of
// that moment.
TZConnection* TdmCusMed::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

QStringList TdmCusMed::ExpressoesPendentes(const QString& filial)
{
    TZQuery* q = qrPendentes;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT CODFIL,FILMAT,CODMAT,CODCOR,CODTAM"));
    q->SQL().Add(QStringLiteral("  FROM ZV_SAL"));
    q->SQL().Add(QStringLiteral(" WHERE COALESCE(ATU_CM,'F') = 'F'"));
    // The parameter exists only when this condition is in the text, so the binding below must keep
    // the same test.
    if (!filial.isEmpty())
        q->SQL().Add(QStringLiteral("   AND CODFIL = :CODFIL"));
    q->SQL().Add(QStringLiteral("   AND CODMUL = 0"));
    q->SQL().Add(QStringLiteral(" ORDER BY CODFIL,FILMAT,CODMAT,CODCOR,CODTAM"));
    if (!filial.isEmpty())
        q->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    QStringList expressoes;
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList valores;
        // This column order is the argument order of CalculaCustoMedio.
        for (const char* c : {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            valores << QuotedStr(q->FieldByName(QString::fromLatin1(c)).AsString());
        expressoes << QStringLiteral("CalculaCustoMedio(") + valores.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    q->Close();
    return expressoes;
}

void TdmCusMed::Recalcula(const QString& expressao)
{
    TTransacaoEscopo transacao(Conexao());
    Conexao()->ExecSQL(MontaExecucaoFuncao(expressao));
    transacao.Commit();
}

bool RecalculaCustoMedioPendente(TdmCusMed& dm, const QString& filial, const TAcompanhaCustoMedio* acompanha)
{
    // Reading the list is inside the try too, so a failed query ends like a failed row.
    try {
        const QStringList expressoes = dm.ExpressoesPendentes(filial);
        const int total = expressoes.size();
        if (acompanha && acompanha->inicio)
            acompanha->inicio(total);
        for (int i = 0; i < total; ++i) {
            if (acompanha && acompanha->passo)
                acompanha->passo(i, total);
            dm.Recalcula(expressoes[i]);
            if (i % 10 == 0 && acompanha && acompanha->processaEventos)
                acompanha->processaEventos();
        }
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro atualizando Custo Médio. Erro: ") + e.Message(), QStringLiteral("Aviso"), 0);
        return false;
    }
    return true;
}
