#include "ZVUConcorrencia.h"
#include "ZVUFNGERValidacao.h"

#include "ZVUDataSet.h"
#include "ZVUZelvarException.h"

#include <QAtomicInt>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace {
QAtomicInt g_esperaBloqueioMs = 5000;

QString Codigo(const Exception& e)
{
    const auto* d = dynamic_cast<const EDatabaseError*>(&e);
    return d ? d->CodigoNativo : QString();
}

// The table a statement writes or reads first, to say which record is in use.
QString TabelaDoComando(const QString& texto, const QString& comando)
{
    // The server names the relation of the row it waited for when it knows it.
    static const QRegularExpression relacao(QStringLiteral("relation \"([^\"]+)\""));
    if (const auto m = relacao.match(texto); m.hasMatch())
        return m.captured(1).toUpper();
    static const QRegularExpression tabela(QStringLiteral("\\b(?:UPDATE|INSERT\\s+INTO|DELETE\\s+FROM|FROM)\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = tabela.match(comando);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// Ascending order of two keys, value by value (numbers as numbers, texts as texts).
bool ChaveMenor(const QVariantList& a, const QVariantList& b)
{
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        const QPartialOrdering o = QVariant::compare(a[i], b[i]);
        if (o == QPartialOrdering::Less)
            return true;
        if (o == QPartialOrdering::Greater)
            return false;
        if (o == QPartialOrdering::Unordered) {
            const int t = QString::compare(a[i].toString(), b[i].toString());
            if (t != 0)
                return t < 0;
        }
    }
    return a.size() < b.size();
}

// The keys sorted, without repeats.
void Ordena(QList<QVariantList>& chaves)
{
    std::sort(chaves.begin(), chaves.end(), ChaveMenor);
    chaves.erase(std::unique(chaves.begin(), chaves.end(),
                             [](const QVariantList& a, const QVariantList& b) { return !ChaveMenor(a, b) && !ChaveMenor(b, a); }),
                 chaves.end());
}

QString Tupla(const QVariantList& chave, TZProvider provedor)
{
    QStringList v;
    for (const QVariant& x : chave)
        v << SqlLiteral(x, provedor);
    return QLatin1Char('(') + v.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Keys per statement: a save of a thousand items locks in a few statements.
constexpr int ChavesPorComando = 500;
} // namespace

int EsperaBloqueioMs() { return g_esperaBloqueioMs.loadRelaxed(); }
void DefineEsperaBloqueioMs(int ms) { g_esperaBloqueioMs.storeRelaxed(std::max(0, ms)); }

QString TextoErroServidor(const QString& texto, const QString& codigo, const QString& comando)
{
    if (codigo == QLatin1String(SqlStateDeadlock) || codigo == QLatin1String(SqlStateSerializacao))
        return QStringLiteral("Outro usuário estava gravando os mesmos registros ao mesmo tempo e esta gravação foi "
                              "interrompida: nada foi gravado. Suas alterações continuam na tela; grave novamente.");
    if (codigo == QLatin1String(SqlStateBloqueio)) {
        const QString tabela = TabelaDoComando(texto, comando);
        return QStringLiteral("Um registro%1 está em uso por outro usuário e a espera terminou: nada foi gravado. "
                              "Suas alterações continuam na tela; tente novamente em instantes.")
            .arg(tabela.isEmpty() ? QString() : QStringLiteral(" da tabela %1").arg(tabela));
    }
    return texto;
}

bool ConflitoDeGravacao(const Exception& e)
{
    const QString c = Codigo(e);
    return c == QLatin1String(SqlStateDeadlock) || c == QLatin1String(SqlStateSerializacao);
}

bool EsperaDeBloqueioEsgotada(const Exception& e) { return Codigo(e) == QLatin1String(SqlStateBloqueio); }

bool ChaveDuplicada(const Exception& e) { return Codigo(e) == QLatin1String(SqlStateChaveDuplicada); }

QString ClausulaTravaAtualizacao(const TZConnection& conexao)
{
    return conexao.Provider() == TZProvider::PostgreSQL ? QStringLiteral("FOR NO KEY UPDATE") : QStringLiteral("FOR UPDATE");
}

void TravaLinhasEmOrdem(TZConnection& conexao, const QString& tabela, const QStringList& colunas, QList<QVariantList> chaves)
{
    Ordena(chaves);
    const TZProvider provedor = conexao.Provider();
    const QString lista = colunas.join(QStringLiteral(", "));
    for (int i = 0; i < chaves.size(); i += ChavesPorComando) {
        QStringList tuplas;
        for (int j = i; j < chaves.size() && j < i + ChavesPorComando; ++j)
            tuplas << Tupla(chaves[j], provedor);
        // The rows are locked as the sort hands them over: in key order. On PostgreSQL the
        // lock leaves the rows' keys free, so other documents still refer to them meanwhile.
        TZQuery q(&conexao);
        q.ParamCheck = false;
        q.SQL().SetText(QStringLiteral("SELECT 1 AS TRAVADA FROM %1 WHERE (%2) IN (%3) ORDER BY %2 %4")
                            .arg(tabela, lista, tuplas.join(QStringLiteral(", ")),
                                 ClausulaTravaAtualizacao(conexao)));
        q.Open();
        q.Close();
    }
}

void TravaFornecedor(TZConnection& conexao, const QString& filfor, const QString& codfor)
{
    TZQuery trava(&conexao);
    trava.SQL().SetText(QStringLiteral("SELECT CODCLI FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI ")
                        + ClausulaTravaAtualizacao(conexao));
    trava.ParamByName(QStringLiteral("FILCLI")).SetAsString(filfor);
    trava.ParamByName(QStringLiteral("CODCLI")).SetAsString(codfor);
    trava.Open();
    trava.Close();
}

QString DocumentoCompraGravado(TZConnection& conexao, const QString& filfor, const QString& codfor, const QString& codser,
                               const QString& subser, const QString& numnot)
{
    TravaFornecedor(conexao, filfor, codfor);
    QString tipo;
    if (!ObtemTipoDocumentoCompra(filfor, codfor, codser, subser, numnot, tipo))
        return QString();
    return tipo.isEmpty() ? QStringLiteral("documento") : tipo;
}

void TravaSaldosEmOrdem(TZConnection& conexao, QList<QVariantList> chaves)
{
    // Texts for the branch and the product, whole numbers for colour, size and sub-stock
    // (windows hold some of them as texts).
    for (QVariantList& c : chaves) {
        c = c.mid(0, 6);
        while (c.size() < 6)
            c << QVariant();
        for (int i = 0; i < 3; ++i)
            c[i] = c[i].toString();
        for (int i = 3; i < 6; ++i)
            c[i] = qlonglong(c[i].toString().trimmed().toDouble());
    }
    Ordena(chaves);
    const QStringList colunas{QStringLiteral("CODFIL"), QStringLiteral("FILMAT"), QStringLiteral("CODMAT"),
                              QStringLiteral("CODCOR"), QStringLiteral("CODTAM"), QStringLiteral("CODMUL")};
    if (conexao.Provider() == TZProvider::PostgreSQL) {
        // A balance two saves create at once: the second waits for the first, in key order.
        for (int i = 0; i < chaves.size(); i += ChavesPorComando) {
            QStringList tuplas;
            for (int j = i; j < chaves.size() && j < i + ChavesPorComando; ++j)
                tuplas << Tupla(chaves[j], TZProvider::PostgreSQL);
            conexao.ExecSQL(QStringLiteral("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV)"
                                           " SELECT V.*, 0, 0 FROM (VALUES %1) V (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL)"
                                           " ORDER BY 1, 2, 3, 4, 5, 6"
                                           " ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO NOTHING")
                                .arg(tuplas.join(QStringLiteral(", "))));
        }
    }
    TravaLinhasEmOrdem(conexao, QStringLiteral("ZV_SAL"), colunas, chaves);
}

void GravaRepetindoConflitos(TZConnection* conexao, const std::function<void()>& grava)
{
    const bool podeRepetir = conexao && !conexao->InTransaction();
    for (int tentativa = 0;; ++tentativa) {
        try {
            grava();
            return;
        } catch (const EDatabaseError& e) {
            if (!podeRepetir || tentativa >= 2 || !ConflitoDeGravacao(e) || conexao->InTransaction())
                throw;
        }
        // The other save goes on meanwhile; a short pause of its own for each session.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(30 * (tentativa + 1)));
    }
}
