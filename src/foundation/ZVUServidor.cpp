#include "ZVUServidor.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesUniDAC.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <memory>

namespace {

QString DonoEsquema;

TZConnection* ConexaoSessao()
{
    TZConnection* c = ConexaoPadrao();
    return c && c->Connected() ? c : nullptr;
}

} // namespace

QDateTime ObtemDataHoraServidor()
{
    try {
        if (TZConnection* c = ConexaoSessao()) {
            TZQuery q(c);
            q.SQL().Add(QStringLiteral("SELECT Agora() AS DATHOR FROM DUAL"));
            q.Open();
            const QDateTime d = q.FieldByName(QStringLiteral("DATHOR")).AsDateTime();
            if (d.isValid())
                return d;
        }
    } catch (const std::exception&) {
    }
    return QDateTime::currentDateTime();
}

bool ExisteFuncionalidade(const QString& nome)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral(" SELECT COUNT(*) AS EXISTE FROM ZV_FUN          "));
    q.SQL().Add(QStringLiteral("  WHERE NOMFUN = CAST(TRIM(:NOMFUN) AS CHAR(10))"));
    q.ParamByName(QStringLiteral("NOMFUN")).SetValue(nome);
    q.Open();
    return q.FieldByName(QStringLiteral("EXISTE")).AsInteger() > 0;
}

bool VerificaRegraIntercambio(TZConnection* conexao, const QString& tabela, uint8_t operacao)
{
    QString erros;
    QString nome;
    if (!conexao)
        erros += QStringLiteral("Conexão não Informada!\r\n");
    if (tabela.trimmed().isEmpty())
        erros += QStringLiteral("Tabela não Informada!\r\n");
    else
        nome = tabela.toUpper();
    if (!erros.isEmpty()) {
        MostraMensagem(erros, QStringLiteral("Erro"), 0);
        return false;
    }
    std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, conexao));
    TSqlAdd sql(q.get(), true);
    sql.AdicionaLinha(QStringLiteral("SELECT IED.TABELA, IED.IMPORT, IED.EXPORT, IED.INCLUI, IED.EXCLUI, IED.ALTERA, IED.MANTEM "));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_IED IED "));
    sql.AdicionaLinha(QStringLiteral("  WHERE IED.TABELA = :TABELA "));
    sql.AplicaSql();
    q->ParamByName(QStringLiteral("TABELA")).SetValue(nome);
    q->Open();
    if (q->IsEmpty())
        return true;
    static const char* const colunas[] = {"IMPORT", "EXPORT", "INCLUI", "ALTERA", "EXCLUI", "MANTEM"};
    if (operacao > riManter)
        return false;
    return q->FieldByName(QString::fromLatin1(colunas[operacao])).AsBoolean();
}

void ObtemDadosEsquema(QString& dono, QString& dados, QString& indices)
{
    if (QCoreApplication::closingDown())
        return;
    try {
        if (TZConnection* c = ConexaoSessao()) {
            TZQuery q(c);
            q.SQL().Add(QStringLiteral(
                "SELECT QUALDONO() as QUALDONO,LOCALDADO() as LOCALDADO,LOCALINDICE() as LOCALINDICE FROM DUAL"));
            q.Open();
            if (!q.IsEmpty()) {
                dono = q.FieldByName(QStringLiteral("QUALDONO")).AsString();
                dados = q.FieldByName(QStringLiteral("LOCALDADO")).AsString();
                indices = q.FieldByName(QStringLiteral("LOCALINDICE")).AsString();
                return;
            }
        }
    } catch (const std::exception&) {
    }
    dono = QStringLiteral("ZELVAR");
    dados = dono + QStringLiteral("_DATA");
    indices = dono + QStringLiteral("_INDEX");
}

void ObtemDonoEsquema(bool recarrega, QString& dono)
{
    if (recarrega || DonoEsquema.isEmpty()) {
        QString dados, indices;
        ObtemDadosEsquema(DonoEsquema, dados, indices);
    }
    dono = DonoEsquema;
}

void AtivaRastreioSql()
{
    if (!QFile::exists(ObtemPastaPrograma() + QStringLiteral("ALTERSYS.TXT")))
        return;
    try {
        if (TZConnection* c = ConexaoSessao())
            c->ExecSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = TRUE"));
    } catch (const std::exception&) {
    }
}

bool VerificaSessaoBde()
{
    return ConexaoSessao() != nullptr;
}

void ReservaArquivoTemporario(QString& nomeArquivo)
{
    QString pasta = ObtemPastaTemporaria();
    if (pasta.size() > 128)
        pasta.clear();
    for (int tentativa = 0; tentativa < 501; ++tentativa) {
        const QString nome = pasta + QLatin1Char('$')
                             + QString::number(QRandomGenerator::global()->bounded(9999999)) + QStringLiteral(".DB");
        QFile f(nome);
        // NewOnly fails when the file exists, so a file of someone else is never taken.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.close();
            nomeArquivo = nome;
            return;
        }
    }
    nomeArquivo.clear();
    MostraMensagem(QStringLiteral("Não foi possível criar a tabela Temporária!"), QStringLiteral("Aviso"), 2);
}
