#include "ZVUDataSet.h"
#include "ZVULarguraColuna.h"
#include "ZVUConcorrencia.h"
#include "ZVUUpSQL.h"
#include "ZVUFormat.h"

#include <QAtomicInt>
#include <algorithm>
#include <limits>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSet>
#include <QTimer>
#include <unordered_map>
#include <QTime>
#include <cmath>
#include <libpq-fe.h>
#include <optional>

// ---------------------------------------------------------------- TZStrings

void TZStrings::Changed()
{
    if (OnChange)
        OnChange();
}

void TZStrings::Add(const QString& linha)
{
    // A text with line breaks adds one line per piece, as the original lists did.
    if (linha.contains(QLatin1Char('\n'))) {
        QString t = linha;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_linhas += t.split(QLatin1Char('\n'));
    } else {
        m_linhas << linha;
    }
    Changed();
}

void TZStrings::Clear()
{
    m_linhas.clear();
    Changed();
}

QString TZStrings::Text() const
{
    QString t;
    for (const QString& l : m_linhas) {
        t += l;
        t += QStringLiteral("\r\n");
    }
    return t;
}

void TZStrings::SetText(const QString& texto)
{
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    m_linhas = t.isEmpty() && texto.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    Changed();
}

void TZStrings::Assign(const QStringList& linhas)
{
    m_linhas = linhas;
    Changed();
}

// ---------------------------------------------------------------- texts the database holds

// The text with the typographic characters in their Latin-1 forms; other characters as they are.
static QString TextoLatin1(const QString& texto)
{
    if (std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
        return texto;
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
            r += QLatin1Char('-');
            break;
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
            r += QLatin1Char('\'');
            break;
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
            r += QLatin1Char('"');
            break;
        case 0x2026:
            r += QStringLiteral("...");
            break;
        case 0x20AC:
            r += QStringLiteral("EUR");
            break;
        case 0x2002: case 0x2003: case 0x2004: case 0x2005: case 0x2006: case 0x2007: case 0x2008: case 0x2009:
        case 0x200A: case 0x202F: case 0x205F:
            r += QLatin1Char(' ');
            break;
        case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF:
            break; // invisible marks of the pasted text
        default:
            r += c;
        }
    }
    return r;
}

// Refuses a text value that keeps, after the mapping above, a character the database cannot
// hold: the message names the field (or parameter) and the character.
// The first character of a text that Latin-1 has no place for, as "\"c\" (U+XXXX)"; empty
// when there is none.
static QString CaractereForaLatin1(const QString& t)
{
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].unicode() <= 0xFF)
            continue;
        QString caractere(t[i]);
        char32_t codigo = t[i].unicode();
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            caractere = t.mid(i, 2);
            codigo = QChar::surrogateToUcs4(t[i], t[i + 1]);
        }
        return QStringLiteral("\"%1\" (U+%2)").arg(caractere, QString::number(codigo, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return QString();
}

static void ExigeTextoGravavel(const QString& campo, const QVariant& valor)
{
    if (valor.typeId() != QMetaType::QString)
        return;
    const QString caractere = CaractereForaLatin1(TextoLatin1(valor.toString()));
    if (!caractere.isEmpty())
        throw EDatabaseError(QStringLiteral("O campo '%1' contém o caractere %2, que o banco de dados não aceita. "
                                            "Troque-o ou apague-o.")
                                 .arg(campo, caractere));
}

// A statement whose text carries such a character (a value written into it as a literal)
// is refused before it reaches the server.
static void ExigeComandoGravavel(const QString& sql)
{
    const QString caractere = CaractereForaLatin1(sql);
    if (!caractere.isEmpty())
        throw EDatabaseError(QStringLiteral("O texto contém o caractere %1, que o banco de dados não aceita. "
                                            "Troque-o ou apague-o.")
                                 .arg(caractere));
}

// ---------------------------------------------------------------- literals

QString TextoEntreAspas(const QString& texto)
{
    QString t = TextoLatin1(texto);
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return t;
}

QString QuotedStr(const QString& texto)
{
    return QLatin1Char('\'') + TextoEntreAspas(texto) + QLatin1Char('\'');
}

static QString NumeroSql(const QString& n)
{
    return n.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + n + QLatin1Char(')') : n;
}

QString SqlLiteral(const QVariant& valor, TZProvider provider)
{
    const bool oracle = provider == TZProvider::Oracle;
    if (!valor.isValid() || valor.isNull())
        return QStringLiteral("NULL");
    if (VariantEhCurrency(valor))
        return NumeroSql(valor.value<Currency>().ParaTexto());
    switch (valor.typeId()) {
    case QMetaType::Bool:
        if (oracle)
            return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return valor.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return NumeroSql(QString::number(valor.toLongLong()));
    case QMetaType::Char: {
        // A character, not a number: written as a one-character text.
        const char c = valor.value<char>();
        if (c == 0)
            throw EDatabaseError(QStringLiteral("Texto com caractere nulo não pode ser gravado no banco de dados."));
        return QuotedStr(QString(QLatin1Char(c)));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valor.toDouble();
        if (!std::isfinite(d))
            throw EDatabaseError(QStringLiteral("Valor numérico inválido para o banco de dados."));
        return NumeroSql(QString::number(d, 'g', QLocale::FloatingPointShortest));
    }
    case QMetaType::QDate: {
        const QDate d = valor.toDate();
        if (!d.isValid())
            return QStringLiteral("NULL");
        if (oracle)
            return QStringLiteral("TO_DATE('%1','DD/MM/YYYY')").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
        return QStringLiteral("DATE '%1'").arg(d.toString(QStringLiteral("yyyy-MM-dd")));
    }
    case QMetaType::QDateTime: {
        const QDateTime d = valor.toDateTime();
        if (!d.isValid())
            return QStringLiteral("NULL");
        if (oracle)
            return QStringLiteral("TO_DATE('%1','DD/MM/YYYY HH24:MI:SS')")
                .arg(d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        const QString fmt = d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        return QStringLiteral("TIMESTAMP '%1'").arg(d.toString(fmt));
    }
    case QMetaType::QTime:
        if (oracle)
            return QuotedStr(valor.toTime().toString(QStringLiteral("HH:mm:ss")));
        return QStringLiteral("TIME '%1'").arg(valor.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QByteArray: {
        const QByteArray hex = valor.toByteArray().toHex();
        if (oracle)
            return QStringLiteral("HEXTORAW('%1')").arg(QString::fromLatin1(hex));
        return QStringLiteral("'\\x%1'::bytea").arg(QString::fromLatin1(hex));
    }
    default:
        break;
    }
    const QString s = valor.toString();
    if (s.isEmpty())
        return QStringLiteral("NULL");
    if (s.contains(QChar(0)))
        throw EDatabaseError(QStringLiteral("Texto com caractere nulo não pode ser gravado no banco de dados."));
    return QuotedStr(s);
}

// ---------------------------------------------------------------- parameters in SQL text

namespace {
struct SqlAnalisado {
    QStringList pedacos; // pedacos.size() == nomes.size() + 1
    QStringList nomes;
    // A ';' outside quotes and comments followed by more text: several statements.
    bool varios = false;
};

bool CaractereNome(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#'); }

SqlAnalisado AnalisaSql(const QString& sql)
{
    SqlAnalisado r;
    QString atual;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            atual += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            atual += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            atual += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('$')) {
            // Dollar quoting of PostgreSQL routine bodies: $$...$$ or $tag$...$tag$.
            static const QRegularExpression tagRe(QStringLiteral("^\\$[A-Za-z_]*\\$"));
            const auto m = tagRe.match(QStringView(sql).mid(i));
            if (m.hasMatch() && (i == 0 || !CaractereNome(sql[i - 1]))) {
                const QString tag = m.captured(0);
                int j = sql.indexOf(tag, i + tag.size());
                j = j < 0 ? n : j + tag.size();
                atual += sql.mid(i, j - i);
                i = j;
            } else {
                atual += c;
                ++i;
            }
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && (sql[i + 1] == QLatin1Char(':') || sql[i + 1] == QLatin1Char('='))) {
                atual += sql.mid(i, 2);
                i += 2;
            } else if (i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
                int j = i + 1;
                while (j < n && CaractereNome(sql[j]))
                    ++j;
                r.pedacos << atual;
                atual.clear();
                r.nomes << sql.mid(i + 1, j - i - 1);
                i = j;
            } else {
                atual += c;
                ++i;
            }
        } else {
            if (c == QLatin1Char(';') && !QStringView(sql).mid(i + 1).trimmed().isEmpty())
                r.varios = true;
            atual += c;
            ++i;
        }
    }
    r.pedacos << atual;
    return r;
}

QSqlDatabase BancoQt(const TZConnection* c)
{
    if (!c)
        throw EDatabaseError(QStringLiteral("Conexão com o banco de dados não definida."));
    if (!c->Connected())
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    return QSqlDatabase::database(c->NomeConexaoQt(), false);
}

QString TextoErro(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

// A statement's error: the server's text (in Portuguese when another session is in the way)
// and its code.
EDatabaseError ErroComando(const QSqlError& e, const QString& comando)
{
    return EDatabaseError(TextoErroServidor(TextoErro(e), e.nativeErrorCode(), comando), e.nativeErrorCode());
}
} // namespace

static TTratamentoErroAtualizacao g_tratamentoPadrao;
void DefineTratamentoErroAtualizacaoPadrao(TTratamentoErroAtualizacao tratamento) { g_tratamentoPadrao = std::move(tratamento); }
const TTratamentoErroAtualizacao& TratamentoErroAtualizacaoPadrao() { return g_tratamentoPadrao; }

// ---------------------------------------------------------------- TZConnection

static QAtomicInt g_contadorConexoes;
static TZConnection* g_conexaoPadrao = nullptr;

TZConnection* ConexaoPadrao() { return g_conexaoPadrao; }
void DefineConexaoPadrao(TZConnection* conexao) { g_conexaoPadrao = conexao; }

// The queue of the open batches of a connection (TZLoteComandos).
struct TZConnection::Lote {
    struct Comando {
        QString texto;
        int linhas;    // rows the statement must touch; negative: any
        QString falha; // the failure when it touches other rows; empty: "Falha na atualização"
    };
    int abertos = 0;
    QVector<Comando> fila;
    // A failure found when a batch was sent as its scope ended; the transaction's Commit
    // throws it.
    QString erro;
    QString codigoErro;
    // Per savepoint (upper case): whether that failure was already there when it was set. A
    // rollback to the savepoint forgets only a failure found after it.
    QHash<QString, bool> erroAntesDoPonto;
};

TZConnection::TZConnection(QObject* owner)
    : QObject(owner)
    , m_nomeQt(QStringLiteral("zv_conexao_%1").arg(g_contadorConexoes.fetchAndAddRelaxed(1) + 1))
    , m_lote(std::make_unique<Lote>())
{
}

TZConnection::~TZConnection()
{
    if (g_conexaoPadrao == this)
        g_conexaoPadrao = nullptr;
    if (QSqlDatabase::contains(m_nomeQt)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nomeQt, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nomeQt);
    }
}

void TZConnection::SetSpecificOption(const QString& nome, const QString& valor)
{
    const QString prefixo = nome + QLatin1Char('=');
    for (QString& o : SpecificOptions) {
        if (o.startsWith(prefixo, Qt::CaseInsensitive)) {
            o = prefixo + valor;
            return;
        }
    }
    SpecificOptions << prefixo + valor;
}

QString TZConnection::SpecificOption(const QString& nome) const
{
    const QString prefixo = nome + QLatin1Char('=');
    for (const QString& o : SpecificOptions)
        if (o.startsWith(prefixo, Qt::CaseInsensitive))
            return o.mid(prefixo.size());
    return QString();
}

TZProvider TZConnection::Provider() const
{
    if (ProviderName.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return TZProvider::PostgreSQL;
    if (ProviderName.compare(QLatin1String("Oracle"), Qt::CaseInsensitive) == 0)
        return TZProvider::Oracle;
    return TZProvider::Nenhum;
}

bool TZConnection::Connected() const
{
    return QSqlDatabase::contains(m_nomeQt) && QSqlDatabase::database(m_nomeQt, false).isOpen();
}

void TZConnection::Connect()
{
    if (Connected())
        return;
    QString driver, host, base;
    int porta = Port;
    switch (Provider()) {
    case TZProvider::PostgreSQL: {
        driver = QStringLiteral("QPSQL");
        host = Server;
        base = Database;
        // "host:port" picks a server on another port than the usual one.
        static const QRegularExpression comPorta(QStringLiteral("^(.*):(\\d+)$"));
        const auto m = comPorta.match(Server);
        if (m.hasMatch() && !m.captured(1).contains(QLatin1Char(':'))) {
            host = m.captured(1);
            porta = m.captured(2).toInt();
        }
        break;
    }
    case TZProvider::Oracle: {
        driver = QStringLiteral("QOCI");
        // host:port:SID in direct mode.
        const QStringList p = Server.split(QLatin1Char(':'));
        host = p.value(0);
        porta = p.size() > 1 ? p.value(1).toInt() : 1521;
        base = p.size() > 2 ? p.value(2) : Database;
        break;
    }
    default:
        throw EDatabaseError(QStringLiteral("Provedor de banco de dados inválido: ") + ProviderName);
    }
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EDatabaseError(QStringLiteral("O acesso ao banco de dados %1 não está disponível nesta estação (driver %2 do Qt não instalado).")
                                 .arg(ProviderName, driver));
    if (QSqlDatabase::contains(m_nomeQt)) {
        if (QSqlDatabase::database(m_nomeQt, false).driverName() != driver)
            QSqlDatabase::removeDatabase(m_nomeQt);
    }
    QSqlDatabase db = QSqlDatabase::contains(m_nomeQt) ? QSqlDatabase::database(m_nomeQt, false)
                                                      : QSqlDatabase::addDatabase(driver, m_nomeQt);
    db.setHostName(host);
    db.setPort(porta);
    db.setDatabaseName(base);
    db.setUserName(Username);
    db.setPassword(Password);
    if (driver == QLatin1String("QPSQL"))
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        const QString erro = TextoErro(db.lastError());
        throw EDatabaseError(erro);
    }
    m_emTransacao = false;
    if (driver == QLatin1String("QPSQL")) {
        ExigeAspasPadrao(db);
        // A statement waits a few seconds at most for what another session holds.
        QSqlQuery(db).exec(QStringLiteral("SET lock_timeout = %1").arg(EsperaBloqueioMs()));
    }
}

// Values reach PostgreSQL as literals whose only escape is a doubled quote: a backslash
// must be read as itself, on every connection, whatever the server's or the role's setting.
void TZConnection::ExigeAspasPadrao(QSqlDatabase& db)
{
    QString valor;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SET standard_conforming_strings = on")) && q.exec(QStringLiteral("SHOW standard_conforming_strings"))
            && q.next())
            valor = q.value(0).toString();
    }
    if (valor.compare(QLatin1String("on"), Qt::CaseInsensitive) != 0) {
        db.close();
        throw EDatabaseError(QStringLiteral("O servidor não aceitou standard_conforming_strings = on; a conexão foi recusada."));
    }
}

void TZConnection::Disconnect()
{
    DescartaPendentes();
    if (QSqlDatabase::contains(m_nomeQt)) {
        QSqlDatabase db = QSqlDatabase::database(m_nomeQt, false);
        if (db.isOpen())
            db.close();
    }
    m_emTransacao = false;
}

// Every dataset alive, for the check of the changed texts before a transaction opens. Never
// destroyed: datasets held by static objects may go after the program's statics.
static QSet<TZQuery*>& DataSetsVivos()
{
    static auto* d = new QSet<TZQuery*>;
    return *d;
}

// Guards that set: each connection works in its own thread (two users' sessions at once), so
// datasets are made and destroyed in one thread while another thread's save reads the set.
static QRecursiveMutex& MutexDataSetsVivos()
{
    static auto* m = new QRecursiveMutex;
    return *m;
}

// The columns a row writes through the dataset's update object: the parameters of its insert
// or modify statement, the OLD_ ones (the values as read) aside; upper case.
static QSet<QString> ColunasGravadas(TZELVARUpdateSQL* atualizacao, int tipo)
{
    QSet<QString> r;
    for (const QString& n : AnalisaSql(atualizacao->SQL(tipo).Text()).nomes)
        if (!n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
            r.insert(n.toUpper());
    return r;
}

// A field as a message names it: its caption, or its column in capitals where it has none.
static QString NomeCampoMensagem(const TZField& f)
{
    const QString rotulo = QString(f.DisplayLabel).replace(QLatin1Char('~'), QLatin1Char(' ')).trimmed();
    if (rotulo.isEmpty() || rotulo.compare(f.FieldName(), Qt::CaseInsensitive) == 0)
        return f.FieldName().toUpper();
    return rotulo;
}

// The texts a save is about to write, checked while nothing is written yet: the row being
// edited and the cached changes of every dataset of the connection, in the columns its update
// object writes. Values as read are left alone (the database holds them already).
void ExigeTextosGravaveis(const TZConnection* conexao)
{
    // A dataset of another connection (another thread's) is left alone while this one holds
    // the set: its own thread does not destroy it meanwhile.
    QMutexLocker trava(&MutexDataSetsVivos());
    for (const TZQuery* q : std::as_const(DataSetsVivos())) {
        if (q->Connection() != conexao || !q->m_ativo || q->m_memoria || !q->m_update)
            continue;
        const bool editando = q->m_estado == TZDataSetState::dsEdit || q->m_estado == TZDataSetState::dsInsert;
        QSet<QString> colunas[2];
        bool lidas[2] = {false, false};
        const auto verifica = [&](const TZQuery::Linha& l, int tipo) {
            if (!lidas[tipo]) {
                colunas[tipo] = ColunasGravadas(q->m_update, tipo == 0 ? ukModify : ukInsert);
                lidas[tipo] = true;
            }
            for (int i = 0; i < q->m_nDados && i < l.atual.size(); ++i) {
                const TZField& f = *q->m_campos[i];
                if (f.FieldKind == TZFieldKind::fkData && colunas[tipo].contains(f.FieldName().toUpper())
                    && (i >= l.antigo.size() || l.atual[i] != l.antigo[i]))
                    ExigeTextoGravavel(NomeCampoMensagem(f), l.atual[i]);
            }
        };
        for (const QVector<TZQuery::Linha>* lista : {&q->m_linhas, &q->m_ocultas})
            for (int i = 0; i < lista->size(); ++i) {
                const TZQuery::Linha& l = (*lista)[i];
                const bool atual = editando && lista == &q->m_linhas && i == q->m_linha;
                if (l.status == TZUpdateStatus::usUnmodified && !atual)
                    continue;
                const bool insercao = l.status == TZUpdateStatus::usInserted || (atual && q->m_estado == TZDataSetState::dsInsert);
                verifica(l, insercao ? 1 : 0);
            }
    }
}

void TZConnection::StartTransaction()
{
    QSqlDatabase db = BancoQt(this);
    if (m_emTransacao)
        throw EDatabaseError(QStringLiteral("Já existe uma transação em andamento."));
    DescartaPendentes();
    ExigeTextosGravaveis(this);
    if (!db.transaction())
        throw EDatabaseError(TextoErro(db.lastError()));
    m_emTransacao = true;
}

void TZConnection::Commit()
{
    if (!m_emTransacao)
        return;
    QSqlDatabase db = BancoQt(this);
    // The writes still queued go first; a failure of theirs ends the transaction as a
    // failed commit does.
    try {
        EnviaPendentes();
        if (!m_lote->erro.isEmpty())
            throw EDatabaseError(m_lote->erro, m_lote->codigoErro);
    } catch (...) {
        m_emTransacao = false;
        DescartaPendentes();
        db.rollback();
        throw;
    }
    m_emTransacao = false;
    if (!db.commit()) {
        const QString erro = TextoErro(db.lastError());
        db.rollback();
        throw EDatabaseError(erro);
    }
}

void TZConnection::Rollback()
{
    DescartaPendentes();
    if (!m_emTransacao)
        return;
    m_emTransacao = false;
    if (Connected())
        BancoQt(this).rollback();
}

// Savepoint names come from code; anything else is refused rather than spliced.
static QString NomeSavepoint(const QString& nome)
{
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,29}$"));
    if (!valido.match(nome).hasMatch())
        throw EDatabaseError(QStringLiteral("Nome de ponto de salvamento inválido: ") + nome);
    return nome;
}

void TZConnection::StartSavepoint(const QString& nome)
{
    NomeSavepoint(nome);
    if (!m_emTransacao)
        throw EDatabaseError(QStringLiteral("Não há transação em andamento para o ponto de salvamento %1.").arg(nome));
    ExecSQL(QStringLiteral("SAVEPOINT ") + NomeSavepoint(nome));
    m_lote->erroAntesDoPonto.insert(nome.toUpper(), !m_lote->erro.isEmpty());
}

void TZConnection::RollbackToSavepoint(const QString& nome)
{
    if (!m_emTransacao)
        throw EDatabaseError(QStringLiteral("Não há transação em andamento para o ponto de salvamento %1.").arg(nome));
    // What was queued since the savepoint would be undone by it anyway; a failure of the
    // statements sent before it stays for the commit.
    m_lote->fila.clear();
    if (!m_lote->erroAntesDoPonto.value(nome.toUpper(), true)) {
        m_lote->erro.clear();
        m_lote->codigoErro.clear();
    }
    ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + NomeSavepoint(nome));
}

void TZConnection::ReleaseSavepoint(const QString& nome)
{
    if (!m_emTransacao)
        return;
    const QString n = NomeSavepoint(nome);
    if (Provider() != TZProvider::Oracle)
        ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + n);
}

int TZConnection::ExecSQL(const QString& sql)
{
    TZQuery q(this);
    q.ParamCheck = false;
    q.SQL().SetText(sql);
    return q.ExecSQL();
}

QVariant TZConnection::ExecSQLScalar(const QString& sql)
{
    TZQuery q(this);
    q.ParamCheck = false;
    q.SQL().SetText(sql);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0)
        return QVariant();
    return q.Fields(0).Value();
}

// ---------------------------------------------------------------- batches of writes

bool TZConnection::Enfileirando() const
{
    return m_lote->abertos > 0 && m_emTransacao && Provider() == TZProvider::PostgreSQL && Connected();
}

void TZConnection::Enfileira(const QString& texto, int linhasEsperadas, const QString& falha)
{
    m_lote->fila.append({texto, linhasEsperadas, falha});
}

void TZConnection::DescartaPendentes()
{
    m_lote->fila.clear();
    m_lote->erro.clear();
    m_lote->codigoErro.clear();
    m_lote->erroAntesDoPonto.clear();
}

namespace {
// The libpq connection under a Qt one, when it can take a pipeline now: open, idle inside a
// transaction, speaking UTF-8 (as the driver sends its texts).
PGconn* ConexaoPipeline(const QString& nomeQt)
{
    QSqlDatabase db = QSqlDatabase::database(nomeQt, false);
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    const QByteArray tipo = h.isValid() ? QByteArray(h.typeName()) : QByteArray();
    PGconn* pg = tipo.contains("PGconn") || tipo.contains("pg_conn") ? *static_cast<PGconn* const*>(h.constData()) : nullptr;
    if (!pg || PQstatus(pg) != CONNECTION_OK || PQtransactionStatus(pg) != PQTRANS_INTRANS
        || PQpipelineStatus(pg) != PQ_PIPELINE_OFF || PQclientEncoding(pg) != pg_char_to_encoding("UTF8"))
        return nullptr;
    return pg;
}

// The error of a statement as the driver words it for a statement run alone (the server's
// message and its SQLSTATE in parentheses).
EDatabaseError ErroResultado(const PGresult* r, const QString& comando)
{
    const QString codigo = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    QString texto = QString::fromUtf8(PQresultErrorMessage(r));
    if (!codigo.isEmpty())
        texto += QStringLiteral("(%1)").arg(codigo);
    return EDatabaseError(TextoErroServidor(texto.trimmed(), codigo, comando), codigo);
}

EDatabaseError FalhaAtualizacao(const QString& falha)
{
    return EDatabaseError(falha.isEmpty() ? QStringLiteral("Falha na atualização") : falha);
}

// Runs the statements in one pipeline: all sent, then every result read. The failure of the
// first statement that failed (or touched other than its rows) is returned; the server skips
// the statements after an error, not after a wrong count.
std::optional<EDatabaseError> EnviaPipeline(PGconn* pg, const QVector<QByteArray>& textos, const QVector<int>& linhas,
                                            const QStringList& falhas)
{
    if (!PQenterPipelineMode(pg))
        return EDatabaseError(QString::fromUtf8(PQerrorMessage(pg)).trimmed());
    std::optional<EDatabaseError> falha;
    int enviados = 0;
    for (const QByteArray& t : textos) {
        if (!PQsendQueryParams(pg, t.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
            break;
        ++enviados;
    }
    if (enviados < textos.size())
        falha = EDatabaseError(QString::fromUtf8(PQerrorMessage(pg)).trimmed());
    const bool sincronizou = PQpipelineSync(pg) == 1;
    // Each statement's results end with a null; the sync point ends the pipeline.
    int k = 0;
    int nulosSeguidos = 0;
    while (sincronizou) {
        PGresult* r = PQgetResult(pg);
        if (!r) {
            ++k;
            // A broken connection answers nulls for ever.
            if (++nulosSeguidos > 1 && PQstatus(pg) != CONNECTION_OK) {
                if (!falha)
                    falha = EDatabaseError(QString::fromUtf8(PQerrorMessage(pg)).trimmed());
                break;
            }
            continue;
        }
        nulosSeguidos = 0;
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        // A routine called by SELECT may answer its row alone first (single-row mode of the
        // connection): the statement's end comes after it.
        if (!falha && k < enviados && status != PGRES_SINGLE_TUPLE) {
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                if (linhas[k] >= 0 && QByteArray(PQcmdTuples(r)).toInt() != linhas[k])
                    falha = FalhaAtualizacao(falhas[k]);
            } else if (status != PGRES_PIPELINE_ABORTED) {
                falha = ErroResultado(r, textos[k]);
            }
        }
        PQclear(r);
    }
    if (!PQexitPipelineMode(pg) && !falha)
        falha = EDatabaseError(QString::fromUtf8(PQerrorMessage(pg)).trimmed());
    return falha;
}
} // namespace

void TZConnection::EnviaPendentes()
{
    if (m_lote->fila.isEmpty())
        return;
    QVector<Lote::Comando> fila;
    fila.swap(m_lote->fila);
    QSqlDatabase db = BancoQt(this);
    // A pipeline of a few hundred statements at a time: their answers always fit in the
    // socket's buffers while the next ones are written.
    constexpr int Bloco = 400;
    int i = 0;
    while (i < fila.size()) {
        PGconn* pg = ConexaoPipeline(m_nomeQt);
        if (!pg)
            break;
        QVector<QByteArray> textos;
        QVector<int> linhas;
        QStringList falhas;
        for (int j = i; j < fila.size() && j < i + Bloco; ++j) {
            textos << fila[j].texto.toUtf8();
            linhas << fila[j].linhas;
            falhas << fila[j].falha;
        }
        i += textos.size();
        if (std::optional<EDatabaseError> falha = EnviaPipeline(pg, textos, linhas, falhas))
            throw *falha;
    }
    // Without a pipeline (a driver without one, the connection busy) one at a time.
    for (; i < fila.size(); ++i) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(fila[i].texto))
            throw ErroComando(q.lastError(), fila[i].texto);
        if (fila[i].linhas >= 0 && q.numRowsAffected() != fila[i].linhas)
            throw FalhaAtualizacao(fila[i].falha);
    }
}

TZLoteComandos::TZLoteComandos(TZConnection* conexao)
    : m_conexao(conexao)
{
    if (m_conexao)
        ++m_conexao->m_lote->abertos;
}

TZLoteComandos::~TZLoteComandos()
{
    if (!m_conexao)
        return;
    if (--m_conexao->m_lote->abertos > 0)
        return;
    // What is still queued is sent: it was written before whatever ends the scope (an
    // exception too, whose handler may still commit).
    try {
        m_conexao->EnviaPendentes();
    } catch (const EDatabaseError& e) {
        if (m_conexao->m_lote->erro.isEmpty()) {
            m_conexao->m_lote->erro = e.Message();
            m_conexao->m_lote->codigoErro = e.CodigoNativo;
        }
    } catch (...) {
        if (m_conexao->m_lote->erro.isEmpty())
            m_conexao->m_lote->erro = QStringLiteral("Falha ao enviar os comandos pendentes.");
    }
}

void TZLoteComandos::Envia()
{
    if (m_conexao)
        m_conexao->EnviaPendentes();
}

// ---------------------------------------------------------------- TZParam / TZField

// A NUMERIC read as text without the zeros its scale adds ("12.50" is "12.5", "3.0000"
// is "3"), so that it reads as the number did.
static QString TextoDecimalNormalizado(QString t)
{
    if (t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        if (t == QLatin1String("-0"))
            t = QStringLiteral("0");
    }
    return t;
}

// True when the value is a NUMERIC read as text (see TZQuery::Open).
static bool TextoDeNumero(const QVariant& v, int tipoCampo)
{
    return tipoCampo == QMetaType::Double && v.typeId() == QMetaType::QString;
}

bool TZParam::IsNull() const
{
    if (!m_valor.isValid() || m_valor.isNull())
        return true;
    return m_valor.typeId() == QMetaType::QString && m_valor.toString().isEmpty();
}

TZField::TZField(TZQuery* ds, int indice, const QString& nome, int tipo)
    : DisplayLabel(nome)
    , m_ds(ds)
    , m_indice(indice)
    , m_nome(nome)
    , m_tipo(tipo)
{
}

QVariant TZField::Value() const { return m_ds->ValorAtual(m_indice); }
QVariant TZField::OldValue() const { return m_ds->ValorAntigo(m_indice); }

bool TZField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TZField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        if (d.time() == QTime(0, 0))
            return d.date().toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double:
        // Fixed notation, never "1e-05": the text is read back as a number or an amount.
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        return v.toString();
    }
}

qint64 TZField::AsInteger() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    qint64 r = v.toLongLong(&ok);
    if (ok)
        return r;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok)
        return static_cast<qint64>(d);
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
}

double TZField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    bool ok = false;
    double r = v.toDouble(&ok);
    if (ok)
        return r;
    r = v.toString().trimmed().toDouble(&ok);
    if (ok)
        return r;
    throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(v.toString()));
}

Currency TZField::AsCurrency() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return Currency();
    if (VariantEhCurrency(v))
        return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::DoReal(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return Currency::DoInteiro(v.toLongLong());
    default:
        return Currency::DoTexto(v.toString());
    }
}

bool TZField::AsBoolean() const
{
    const QVariant v = Value();
    if (TextoDeNumero(v, m_tipo))
        return v.toString().toDouble() != 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("S") || s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("1");
    }
    return v.toBool();
}

QDate TZField::AsDate() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) {
        const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
    return v.toDate();
}

QDateTime TZField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) {
        QDateTime d = QDateTime::fromString(v.toString(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!d.isValid())
            d = QDateTime(QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        return d;
    }
    return v.toDateTime();
}

void TZField::SetValue(const QVariant& v) { m_ds->DefineValorAtual(m_indice, v); }

bool TZField::Modificado() const { return m_ds->CampoModificado(m_indice); }

// ---------------------------------------------------------------- TZQuery


static bool TipoNumericoCampo(int t)
{
    switch (t) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return t == QMetaType::fromType<Currency>().id();
    }
}

static bool TipoInteiro(int t)
{
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong
        || t == QMetaType::Short || t == QMetaType::UShort;
}

bool TZField::Numerico() const { return TipoNumericoCampo(m_tipo); }

bool TZField::EhData() const { return m_tipo == QMetaType::QDate || m_tipo == QMetaType::QDateTime; }

QString TZField::DisplayText() const { return TextoExibicaoCampo(*this, Value()); }

QString TZField::EditText() const { return TextoEdicaoCampo(*this, Value()); }

void TZField::SetEditText(const QString& texto) { SetValue(ValorDeTextoCampo(*this, texto)); }

Currency CurrencyDeVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Currency();
    if (VariantEhCurrency(v))
        return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::DoReal(v.toDouble());
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::ULongLong: case QMetaType::UShort:
        return Currency::DoInteiro(v.toLongLong());
    default: {
        Currency c;
        return Currency::Converte(v.toString(), c) ? c : Currency();
    }
    }
}

// A date mask of the original library (dd/mm/yyyy hh:nn:ss) in Qt's letters.
static QString MascaraData(const QString& formato)
{
    QString f = formato;
    f.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    f.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    f.replace(QStringLiteral("hh"), QStringLiteral("HH"));
    return f;
}

// Plain decimal text with a comma and no needless zeros.
static QString NumeroComVirgula(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        return QString::number(d, 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (TipoInteiro(v.typeId()))
        return v.toString();
    if (VariantEhCurrency(v))
        return v.value<Currency>().ParaTexto().replace(QLatin1Char('.'), QLatin1Char(','));
    QString s = v.toString().trimmed();
    if (s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return s;
}

static double ComoReal(const QVariant& v)
{
    if (VariantEhCurrency(v))
        return v.value<Currency>().ParaReal();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : v.toString().trimmed().toDouble();
}

QString TextoExibicaoCampo(const TZField& campo, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    const int t = v.typeId();
    if (t == QMetaType::QDate || t == QMetaType::QDateTime) {
        const QDateTime d = t == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!campo.DisplayFormat.isEmpty())
            return d.toString(MascaraData(campo.DisplayFormat));
        if (t == QMetaType::QDate || d.time() == QTime(0, 0))
            return d.date().toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (campo.Numerico() || VariantEhCurrency(v)) {
        if (!campo.DisplayFormat.isEmpty())
            return FormatFloat(campo.DisplayFormat, ComoReal(v));
        return NumeroComVirgula(v);
    }
    return v.toString();
}

QString TextoEdicaoCampo(const TZField& campo, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    const int t = v.typeId();
    if (t == QMetaType::QDate || t == QMetaType::QDateTime) {
        const QDateTime d = t == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (t == QMetaType::QDate || d.time() == QTime(0, 0))
            return d.date().toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (campo.Numerico() || VariantEhCurrency(v)) {
        if (!campo.EditFormat.isEmpty())
            return FormatFloat(campo.EditFormat, ComoReal(v));
        return NumeroComVirgula(v);
    }
    return v.toString();
}

QVariant ValorDeTextoCampo(const TZField& campo, const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QVariant();
    if (campo.Numerico()) {
        // Brazilian writing: "." groups thousands, "," marks the decimals. Without a comma,
        // a single "." followed by three digits still groups thousands ("1.500").
        QString n = t;
        n.remove(QLatin1Char(' '));
        const int ponto = n.indexOf(QLatin1Char('.'));
        const bool milhar = n.contains(QLatin1Char(',')) || n.count(QLatin1Char('.')) > 1
            || (ponto >= 0 && n.size() - ponto - 1 == 3);
        if (milhar)
            n.remove(QLatin1Char('.'));
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        if (TipoInteiro(campo.DataType())) {
            bool ok = false;
            const qint64 i = n.toLongLong(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(t));
            return QVariant(i);
        }
        Currency c;
        if (!Currency::Converte(n, c))
            throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(t));
        return c.ParaVariant();
    }
    if (campo.EhData()) {
        for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "ddMMyyyy"}) {
            const QString fmt = QString::fromLatin1(f);
            const QDateTime d = QDateTime::fromString(t, fmt);
            if (d.isValid()) {
                QDateTime r = d;
                if (fmt.endsWith(QLatin1String("yy")) && !fmt.endsWith(QLatin1String("yyyy")) && r.date().year() < 1950)
                    r = r.addYears(100);
                if (campo.DataType() == QMetaType::QDate)
                    return r.date();
                return r;
            }
        }
        throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(t));
    }
    return t;
}
// The SQL text parsed, kept until the text changes.
struct TZQuery::AnaliseSql {
    SqlAnalisado sql;
    // The parameter names once each (case-insensitively), in the order they first occur.
    QStringList nomes;
};

namespace {
// Names compared as the classic datasets compare them, case-insensitively, without a folded
// copy of each name looked up.
struct HashSemCaixa {
    size_t operator()(const QString& s) const noexcept
    {
        size_t h = 1469598103934665603ull;
        for (const QChar c : s) {
            h ^= c.toCaseFolded().unicode();
            h *= 1099511628211ull;
        }
        return h;
    }
};
struct IgualSemCaixa {
    bool operator()(const QString& a, const QString& b) const noexcept { return a.compare(b, Qt::CaseInsensitive) == 0; }
};
using PosicoesPorNome = std::unordered_map<QString, int, HashSemCaixa, IgualSemCaixa>;
} // namespace

// Positions by name: the parameters (in m_params) and the fields (the first of a name in
// m_campos), rebuilt when they change.
struct TZQuery::Indices {
    std::shared_ptr<const AnaliseSql> analise;
    PosicoesPorNome parametros;
    PosicoesPorNome campos;
    bool camposValidos = false;
};

TZQuery::TZQuery(TZConnection* conexao, QObject* owner)
    : QObject(owner)
    , m_conexao(conexao)
    , m_indices(std::make_unique<Indices>())
{
    m_sql.OnChange = [this] { SqlAlterado(); };
    QMutexLocker trava(&MutexDataSetsVivos());
    DataSetsVivos().insert(this);
}

TZQuery::~TZQuery()
{
    QMutexLocker trava(&MutexDataSetsVivos());
    DataSetsVivos().remove(this);
}

const TZQuery::AnaliseSql& TZQuery::Analise() const
{
    if (!m_indices->analise) {
        auto a = std::make_shared<AnaliseSql>();
        a->sql = AnalisaSql(m_sql.Text());
        PosicoesPorNome vistos;
        for (const QString& n : a->sql.nomes)
            if (vistos.emplace(n, 0).second)
                a->nomes << n;
        m_indices->analise = std::move(a);
    }
    return *m_indices->analise;
}

void TZQuery::SetConnection(TZConnection* conexao)
{
    if (m_ativo)
        Close();
    m_conexao = conexao;
}

void TZQuery::SqlAlterado()
{
    m_indices->analise.reset();
    if (m_ativo)
        Close();
    // Values are kept for names that are still in the text; the others go.
    if (m_sql.Count() == 0) {
        ClearParams();
        return;
    }
}

TZParam* TZQuery::FindParam(const QString& nome)
{
    const auto i = m_indices->parametros.find(nome);
    return i == m_indices->parametros.end() ? nullptr : &m_params[i->second];
}

const TZParam* TZQuery::FindParam(const QString& nome) const
{
    const auto i = m_indices->parametros.find(nome);
    return i == m_indices->parametros.end() ? nullptr : &m_params[i->second];
}

TZParam& TZQuery::ParamByName(const QString& nome)
{
    if (TZParam* p = FindParam(nome))
        return *p;
    m_indices->parametros.emplace(nome, int(m_params.size()));
    m_params.append(TZParam(nome));
    return m_params.last();
}

QStringList TZQuery::ParamNames() const
{
    if (!ParamCheck)
        return QStringList();
    return Analise().nomes;
}

void TZQuery::ClearParams()
{
    m_params.clear();
    m_indices->parametros.clear();
}

void TZQuery::SetUpdateObject(TZELVARUpdateSQL* update)
{
    m_update = update;
    if (update && update->DataSet() != this)
        update->SetDataSet(this);
}

void TZQuery::DefineTabelaAtualizacao(const QString& tabela, const QStringList& chaves)
{
    m_tabelaAtualizacao = tabela;
    m_chavesAtualizacao = chaves;
    m_updateProprio = std::make_unique<TZELVARUpdateSQL>();
    SetUpdateObject(m_updateProprio.get());
    // The statements name the columns of the query: made now when it is open, else when it opens.
    if (m_ativo)
        m_updateProprio->GeraComandos(tabela, chaves, NomesCamposDados());
}

QString TZQuery::TextoExecutado() const
{
    if (!ParamCheck)
        return m_sql.Text();
    const SqlAnalisado& a = Analise().sql;
    const TZProvider prov = Connection() ? Connection()->Provider() : TZProvider::PostgreSQL;
    QString r = a.pedacos[0];
    for (int i = 0; i < a.nomes.size(); ++i) {
        if (prov == TZProvider::Oracle) {
            r += QLatin1Char(':') + a.nomes[i];
        } else {
            const TZParam* p = FindParam(a.nomes[i]);
            r += SqlLiteral(p ? p->Value() : QVariant(), prov);
        }
        r += a.pedacos[i + 1];
    }
    return r;
}

void TZQuery::ExigeParametrosGravaveis() const
{
    if (ParamCheck)
        for (const QString& n : ParamNames())
            if (const TZParam* p = FindParam(n))
                ExigeTextoGravavel(p->Name(), p->Value());
}

void TZQuery::ExecutaInterno(QSqlQuery& q) const
{
    // The writes batches have queued reach the server before this statement.
    Connection()->EnviaPendentes();
    ExigeParametrosGravaveis();
    bool ok;
    if (Connection()->Provider() == TZProvider::Oracle && ParamCheck) {
        ok = q.prepare(TextoExecutado());
        if (ok) {
            for (const QString& n : ParamNames()) {
                QVariant v;
                if (const TZParam* p = FindParam(n))
                    v = p->IsNull() ? QVariant(QMetaType(QMetaType::QString)) : p->Value();
                if (VariantEhCurrency(v))
                    v = v.value<Currency>().ParaTexto();
                else if (v.typeId() == QMetaType::QString && !v.isNull())
                    v = TextoLatin1(v.toString());
                q.bindValue(QLatin1Char(':') + n, v);
            }
            ok = q.exec();
        }
    } else {
        const QString texto = TextoExecutado();
        ExigeComandoGravavel(texto);
        ok = q.exec(texto);
    }
    if (!ok)
        throw ErroComando(q.lastError(), q.lastQuery());
}

// ---- opening and fields

static bool TipoNumerico(int t)
{
    switch (t) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return t == QMetaType::fromType<Currency>().id();
    }
}

void TZQuery::MontaCampos(const QStringList& nomes, const QVector<int>& tipos)
{
    m_indices->camposValidos = false;
    QVector<std::shared_ptr<TZField>> velhos = m_camposGuardados;
    m_campos.clear();
    m_campos.reserve(nomes.size() + m_definicoes.size());
    for (int i = 0; i < nomes.size(); ++i) {
        std::shared_ptr<TZField> f;
        // A saved field goes back to one column only: two columns of one name (unnamed
        // expressions) keep a field each.
        for (auto v = velhos.begin(); v != velhos.end(); ++v)
            if ((*v)->FieldKind == TZFieldKind::fkData && (*v)->m_nome.compare(nomes[i], Qt::CaseInsensitive) == 0) {
                f = *v;
                velhos.erase(v);
                break;
            }
        if (f) {
            f->m_indice = i;
            f->m_tipo = tipos[i];
            f->m_nome = nomes[i];
        } else {
            f = std::make_shared<TZField>(this, i, nomes[i], tipos[i]);
        }
        m_campos << f;
    }
    m_nDados = nomes.size();
    for (DefinicaoCampo& d : m_definicoes) {
        if (d.tipoCampo == TZFieldKind::fkData)
            continue;
        d.campo->m_indice = m_campos.size();
        m_campos << d.campo;
    }
    m_camposGuardados.clear();
}

TZQuery::Linha TZQuery::NovaLinha()
{
    Linha l;
    l.atual = QVector<QVariant>(m_campos.size());
    for (int i = 0; i < m_campos.size(); ++i) {
        const TZField& f = *m_campos[i];
        l.atual[i] = f.DefaultValue.isValid() ? f.DefaultValue : QVariant(QMetaType(f.DataType()));
    }
    l.antigo = l.atual;
    l.id = m_proximoId++;
    return l;
}

QVector<TZQuery::Linha> TZQuery::LeLinhas(QSqlQuery& q, int n)
{
    QVector<Linha> r;
    if (q.size() > 0)
        r.reserve(q.size());
    const int total = m_campos.size();
    QVector<QVariant> extras(total - n);
    bool calcula = false;
    for (int i = n; i < total; ++i) {
        const TZField& f = *m_campos[i];
        extras[i - n] = f.DefaultValue.isValid() ? f.DefaultValue : QVariant(QMetaType(f.DataType()));
        calcula = calcula || f.FieldKind != TZFieldKind::fkMemoria;
    }
    // NUMERIC columns arrive as their exact decimal text (the queries open with high precision).
    QVector<bool> decimal(n, false);
    for (int i = 0; i < n; ++i)
        decimal[i] = m_campos[i]->DataType() == QMetaType::Double;
    while (q.next()) {
        Linha l;
        l.atual.resize(total);
        for (int i = 0; i < n; ++i) {
            l.atual[i] = q.value(i);
            if (decimal[i] && l.atual[i].typeId() == QMetaType::QString)
                l.atual[i] = TextoDecimalNormalizado(l.atual[i].toString());
        }
        for (int i = n; i < total; ++i)
            l.atual[i] = extras[i - n];
        l.id = m_proximoId++;
        l.ordem = r.size();
        r.append(std::move(l));
    }
    if (calcula)
        for (Linha& l : r)
            CalculaLinha(l);
    for (Linha& l : r)
        l.antigo = l.atual;
    return r;
}

void TZQuery::CalculaLinha(Linha& l)
{
    bool tem = false;
    for (int i = m_nDados; i < m_campos.size() && !tem; ++i)
        tem = m_campos[i]->FieldKind == TZFieldKind::fkCalculated || m_campos[i]->FieldKind == TZFieldKind::fkLookup;
    if (!tem)
        return;
    const Linha* anterior = m_lendo;
    const bool calculando = m_calculando;
    m_lendo = &l;
    m_calculando = true;
    try {
        for (int i = m_nDados; i < m_campos.size(); ++i) {
            TZField& f = *m_campos[i];
            if (f.FieldKind != TZFieldKind::fkLookup)
                continue;
            QVariant v;
            if (f.LookupDataSet && f.LookupDataSet->Active()) {
                QStringList chaves = f.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
                QVariantList valores;
                for (QString& c : chaves) {
                    c = c.trimmed();
                    const int k = IndiceCampo(c);
                    valores << (k < 0 ? QVariant() : l.atual.value(k));
                }
                QStringList chavesLookup = f.LookupKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
                for (QString& c : chavesLookup)
                    c = c.trimmed();
                v = f.LookupDataSet->Lookup(chavesLookup, valores, f.LookupResultField);
            }
            l.atual[i] = v;
        }
        if (OnCalcFields)
            OnCalcFields(*this);
    } catch (...) {
        m_lendo = anterior;
        m_calculando = calculando;
        throw;
    }
    m_lendo = anterior;
    m_calculando = calculando;
}

void TZQuery::RecalculaCampos()
{
    if (!m_ativo)
        return;
    for (Linha& l : m_linhas)
        CalculaLinha(l);
    for (Linha& l : m_ocultas)
        CalculaLinha(l);
    if (Controles())
        emit LinhasRecarregadas();
    else
        m_pendenteControles = true;
}

static std::shared_ptr<TZField> NovoCampoExtra(TZQuery* ds, const QString& nome, int tipo, TZFieldKind tipoCampo, int tamanho)
{
    auto f = std::make_shared<TZField>(ds, -1, nome, tipo);
    f->FieldKind = tipoCampo;
    f->Size = tamanho;
    return f;
}

TZField& TZQuery::AdicionaCampoCalculado(const QString& nome, int tipo, int tamanho)
{
    if (m_ativo)
        throw EDatabaseError(QStringLiteral("Feche o conjunto de dados antes de definir o campo %1.").arg(nome));
    m_definicoes.append({nome, tipo, tamanho, TZFieldKind::fkCalculated, NovoCampoExtra(this, nome, tipo, TZFieldKind::fkCalculated, tamanho)});
    m_definicoes.last().campo->ReadOnly = true;
    return *m_definicoes.last().campo;
}

TZField& TZQuery::AdicionaCampoLookup(const QString& nome, const QString& camposChave, TZQuery* lookup,
                                     const QString& chavesLookup, const QString& resultado)
{
    if (m_ativo)
        throw EDatabaseError(QStringLiteral("Feche o conjunto de dados antes de definir o campo %1.").arg(nome));
    auto f = NovoCampoExtra(this, nome, QMetaType::QString, TZFieldKind::fkLookup, 0);
    f->KeyFields = camposChave;
    f->LookupDataSet = lookup;
    f->LookupKeyFields = chavesLookup;
    f->LookupResultField = resultado;
    f->ReadOnly = true;
    m_definicoes.append({nome, int(QMetaType::QString), 0, TZFieldKind::fkLookup, f});
    return *f;
}

TZField& TZQuery::AdicionaCampoMemoria(const QString& nome, int tipo, const QVariant& padrao, int tamanho)
{
    if (m_ativo)
        throw EDatabaseError(QStringLiteral("Feche o conjunto de dados antes de definir o campo %1.").arg(nome));
    auto f = NovoCampoExtra(this, nome, tipo, TZFieldKind::fkMemoria, tamanho);
    f->DefaultValue = padrao;
    m_definicoes.append({nome, tipo, tamanho, TZFieldKind::fkMemoria, f});
    return *f;
}

void TZQuery::Open()
{
    if (m_ativo)
        return;
    Dispara(BeforeOpen);
    if (m_memoria) {
        AbreMemoria({});
        return;
    }
    if (m_mestre)
        for (const QString& c : m_camposMestre) {
            TZField* f = m_mestre->Active() && m_mestre->RecNo() > 0 ? m_mestre->FindField(c) : nullptr;
            ParamByName(c).SetValue(f ? f->Value() : QVariant());
        }
    QSqlQuery q(BancoQt(Connection()));
    q.setForwardOnly(true);
    // NUMERIC values arrive as their exact decimal text, never through a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ExecutaInterno(q);
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QStringList nomes;
    QVector<int> tipos;
    for (int i = 0; i < n; ++i) {
        nomes << rec.fieldName(i);
        tipos << rec.field(i).metaType().id();
    }
    MontaCampos(nomes, tipos);
    // A text column's width (VARCHAR(n), CHAR(n)), for the bound edits and the grid's cells
    // to take no more than the column holds (LarguraColuna). The field's Size stays the
    // program's own: a longer text reaches the server, which refuses it.
    constexpr int PgBpchar = 1042, PgVarchar = 1043;
    QVariantHash larguras;
    for (int i = 0; i < n; ++i) {
        const QSqlField c = rec.field(i);
        if ((c.typeID() == PgBpchar || c.typeID() == PgVarchar) && c.length() > 0)
            larguras.insert(nomes[i].toUpper(), int(c.length()));
    }
    setProperty(PropriedadeLarguras, larguras);
    m_removidas.clear();
    m_ocultas.clear();
    m_linhas = LeLinhas(q, n);
    m_ativo = true;
    m_estado = TZDataSetState::dsBrowse;
    m_detalhePendente = false;
    if (m_updateProprio && m_update == m_updateProprio.get() && !m_tabelaAtualizacao.isEmpty())
        m_updateProprio->GeraComandos(m_tabelaAtualizacao, m_chavesAtualizacao, NomesCamposDados());
    if (m_filtrado || !m_indice.isEmpty())
        Reorganiza(0);
    m_linha = m_linhas.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_linhas.isEmpty();
    emit Aberto();
    Dispara(AfterOpen);
    // As the classic datasets: an empty result has no row to scroll to.
    if (!m_linhas.isEmpty())
        Dispara(AfterScroll);
}

void TZQuery::AbreMemoria(const QVector<QVector<QVariant>>& linhas)
{
    // The fields of an in-memory table are its definitions.
    QStringList nomes;
    QVector<int> tipos;
    m_camposGuardados.clear();
    for (const DefinicaoCampo& d : m_definicoes)
        if (d.tipoCampo == TZFieldKind::fkData) {
            nomes << d.nome;
            tipos << d.tipo;
            m_camposGuardados << d.campo;
        }
    MontaCampos(nomes, tipos);
    m_removidas.clear();
    m_ocultas.clear();
    m_linhas.clear();
    m_linhas.reserve(linhas.size());
    for (const QVector<QVariant>& valores : linhas) {
        Linha l = NovaLinha();
        for (int i = 0; i < m_nDados && i < valores.size(); ++i)
            l.atual[i] = valores[i];
        l.status = TZUpdateStatus::usUnmodified;
        l.ordem = m_linhas.size();
        CalculaLinha(l);
        l.antigo = l.atual;
        m_linhas.append(std::move(l));
    }
    m_ativo = true;
    m_estado = TZDataSetState::dsBrowse;
    if (m_filtrado || !m_indice.isEmpty())
        Reorganiza(0);
    m_linha = m_linhas.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_linhas.isEmpty();
    emit Aberto();
    Dispara(AfterOpen);
    // As the classic datasets: an empty result has no row to scroll to.
    if (!m_linhas.isEmpty())
        Dispara(AfterScroll);
}

void TZQuery::Close()
{
    if (!m_ativo)
        return;
    Dispara(BeforeClose);
    m_ativo = false;
    m_estado = TZDataSetState::dsInactive;
    m_linhas.clear();
    m_ocultas.clear();
    m_removidas.clear();
    m_camposGuardados.clear();
    for (const auto& c : m_campos)
        if (c->FieldKind == TZFieldKind::fkData)
            m_camposGuardados << c;
    m_campos.clear();
    m_indices->camposValidos = false;
    m_nDados = 0;
    m_linha = -1;
    m_eof = m_bof = true;
    m_modificados.clear();
    emit Fechado();
    Dispara(AfterClose);
}

void TZQuery::Refresh()
{
    ChecaAtivo();
    CheckBrowseMode();
    if (UpdatesPending())
        throw EDatabaseError(QStringLiteral("Há alterações pendentes: grave-as ou desfaça-as antes de atualizar os dados."));
    if (m_memoria)
        return;
    const QVector<int> idx = IndicesChave();
    auto textoChave = [](const QVector<QVariant>& valores) {
        QString t;
        for (const QVariant& v : valores)
            t += v.toString() + QChar(0x1f);
        return t;
    };
    QHash<QString, qint64> ids;
    for (const QVector<Linha>* lista : {&m_linhas, &m_ocultas})
        for (const Linha& l : *lista)
            ids.insert(textoChave(ValoresChave(l, idx)), l.id);
    const qint64 atual = m_linha >= 0 ? m_linhas[m_linha].id : 0;
    QSqlQuery q(BancoQt(Connection()));
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ExecutaInterno(q);
    if (q.record().count() != m_nDados) {
        Close();
        Open();
        return;
    }
    QVector<Linha> novas = LeLinhas(q, m_nDados);
    for (Linha& l : novas)
        l.id = ids.value(textoChave(ValoresChave(l, idx)), l.id);
    m_linhas = std::move(novas);
    m_ocultas.clear();
    Reorganiza(atual);
    if (m_linha < 0 && !m_linhas.isEmpty())
        m_linha = 0;
    m_bof = m_linha <= 0;
    m_eof = m_linhas.isEmpty();
    Dispara(AfterScroll);
}

int TZQuery::ExecSQL()
{
    QSqlQuery q(BancoQt(Connection()));
    q.setForwardOnly(true);
    ExecutaInterno(q);
    m_linhasAfetadas = q.numRowsAffected();
    return m_linhasAfetadas;
}

int TZQuery::ExecSQLLote(int linhas, const QString& falha)
{
    TZConnection* con = Connection();
    if (con && con->Enfileirando() && !Analise().sql.varios) {
        ExigeParametrosGravaveis();
        const QString texto = TextoExecutado();
        ExigeComandoGravavel(texto);
        con->Enfileira(texto, linhas, falha);
        return -1;
    }
    const int n = ExecSQL();
    if (linhas >= 0 && n != linhas)
        throw FalhaAtualizacao(falha);
    return n;
}

void TZQuery::ChecaAtivo() const
{
    if (!m_ativo)
        throw EDatabaseError(QStringLiteral("Operação não permitida: o conjunto de dados %1 está fechado.").arg(Name));
}

TZField* TZQuery::FindField(const QString& nome)
{
    const int i = IndiceCampo(nome);
    return i < 0 ? nullptr : m_campos[i].get();
}

TZField& TZQuery::FieldByName(const QString& nome)
{
    if (TZField* f = FindField(nome))
        return *f;
    throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(Name.isEmpty() ? QStringLiteral("Consulta") : Name, nome));
}

int TZQuery::IndiceCampo(const QString& nome) const
{
    Indices& x = *m_indices;
    if (!x.camposValidos) {
        x.campos.clear();
        for (int i = 0; i < m_campos.size(); ++i)
            x.campos.emplace(m_campos[i]->FieldName(), i);
        x.camposValidos = true;
    }
    const auto i = x.campos.find(nome);
    return i == x.campos.end() ? -1 : i->second;
}

QStringList TZQuery::FieldNames() const
{
    QStringList r;
    for (auto& c : m_campos)
        r << c->FieldName();
    return r;
}

QStringList TZQuery::NomesCamposDados() const
{
    QStringList r;
    for (int i = 0; i < m_nDados && i < m_campos.size(); ++i)
        r << m_campos[i]->FieldName();
    return r;
}

// ---- events and controls

void TZQuery::Dispara(const std::function<void(TZQuery&)>& evento)
{
    if (evento)
        evento(*this);
}

bool TZQuery::Controles() const { return m_desabilitado == 0; }

void TZQuery::MarcaControles() { m_pendenteControles = true; }

void TZQuery::AvisaCursor()
{
    if (Controles())
        emit CursorMovido(m_linha);
    else
        m_pendenteCursor = true;
}

void TZQuery::DisableControls() { ++m_desabilitado; }

void TZQuery::EnableControls()
{
    if (m_desabilitado == 0)
        return;
    if (--m_desabilitado > 0)
        return;
    // Rows changed: the controls read everything again; only the cursor moved (a loop that
    // read the rows): they just follow it.
    const bool dados = m_pendenteControles, cursor = m_pendenteCursor;
    m_pendenteControles = m_pendenteCursor = false;
    if (dados)
        emit LinhasRecarregadas();
    else if (cursor && m_ativo)
        emit CursorMovido(m_linha);
}

// ---- cursor

int TZQuery::RecordCount() const { return m_ativo ? m_linhas.size() : 0; }

int TZQuery::RecNo() const { return m_linha < 0 ? 0 : m_linha + 1; }

void TZQuery::MoveCursor(int linha)
{
    CheckBrowseMode();
    if (m_linhas.isEmpty()) {
        m_linha = -1;
        m_bof = m_eof = true;
        return;
    }
    Dispara(BeforeScroll);
    m_linha = std::clamp(linha, 0, int(m_linhas.size()) - 1);
    AvisaCursor();
    Dispara(AfterScroll);
}

void TZQuery::First()
{
    ChecaAtivo();
    MoveCursor(0);
    m_bof = true;
    m_eof = m_linhas.isEmpty();
}

void TZQuery::Last()
{
    ChecaAtivo();
    MoveCursor(m_linhas.size() - 1);
    m_eof = true;
    m_bof = m_linhas.isEmpty();
}

void TZQuery::Next()
{
    ChecaAtivo();
    CheckBrowseMode();
    if (m_linha + 1 >= m_linhas.size()) {
        m_eof = true;
        return;
    }
    MoveCursor(m_linha + 1);
    m_bof = false;
    m_eof = false;
}

void TZQuery::Prior()
{
    ChecaAtivo();
    CheckBrowseMode();
    if (m_linha <= 0) {
        m_bof = true;
        return;
    }
    MoveCursor(m_linha - 1);
    m_bof = false;
    m_eof = false;
}

bool TZQuery::MoveBy(int n)
{
    ChecaAtivo();
    const int alvo = m_linha + n;
    if (alvo < 0 || alvo >= m_linhas.size()) {
        if (n < 0)
            First();
        else
            Last();
        return false;
    }
    MoveCursor(alvo);
    m_bof = m_eof = false;
    return true;
}

void TZQuery::SetRecNo(int n)
{
    ChecaAtivo();
    if (n < 1 || n > m_linhas.size())
        return;
    MoveCursor(n - 1);
    m_bof = m_eof = false;
}

static bool ValorIgual(const QVariant& a, const QVariant& b, int opcoes)
{
    const bool nulo_a = !a.isValid() || a.isNull(), nulo_b = !b.isValid() || b.isNull();
    if (nulo_a || nulo_b)
        return nulo_a == nulo_b;
    if (VariantEhCurrency(a) || VariantEhCurrency(b))
        return CurrencyDeVariant(a) == CurrencyDeVariant(b);
    if (b.typeId() == QMetaType::QString || a.typeId() == QMetaType::QString) {
        const Qt::CaseSensitivity cs = (opcoes & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString sa = a.toString(), sb = b.toString();
        if (opcoes & loPartialKey)
            return sa.startsWith(sb, cs);
        if (sa.compare(sb, cs) == 0)
            return true;
        // Numbers read as text (numeric columns) compare by value.
        bool oka = false, okb = false;
        const double da = sa.toDouble(&oka), db = sb.toDouble(&okb);
        return oka && okb && da == db && a.typeId() != b.typeId();
    }
    if (QMetaType::canConvert(a.metaType(), QMetaType(QMetaType::Double))
        && QMetaType::canConvert(b.metaType(), QMetaType(QMetaType::Double))
        && a.typeId() != QMetaType::QDate && a.typeId() != QMetaType::QDateTime)
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDate)
        return a.toDateTime() == QDateTime(b.toDate(), QTime(0, 0));
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDateTime)
        return QDateTime(a.toDate(), QTime(0, 0)) == b.toDateTime();
    return a == b;
}
bool TZQuery::Locate(const QStringList& campos, const QVariantList& valores, int opcoes)
{
    ChecaAtivo();
    CheckBrowseMode();
    QVector<int> idx;
    for (const QString& c : campos) {
        const int i = IndiceCampo(c);
        if (i < 0)
            throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(Name, c));
        idx << i;
    }
    for (int l = 0; l < m_linhas.size(); ++l) {
        bool ok = true;
        for (int k = 0; k < idx.size() && ok; ++k)
            ok = ValorIgual(m_linhas[l].atual[idx[k]], valores.value(k), opcoes);
        if (ok) {
            MoveCursor(l);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

QVariant TZQuery::Lookup(const QStringList& campos, const QVariantList& valores, const QString& resultado) const
{
    if (!m_ativo)
        return QVariant();
    QVector<int> idx;
    for (const QString& c : campos) {
        const int i = IndiceCampo(c);
        if (i < 0)
            throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(Name, c));
        idx << i;
    }
    const int r = IndiceCampo(resultado);
    if (r < 0)
        throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(Name, resultado));
    for (const Linha& l : m_linhas) {
        bool ok = true;
        for (int k = 0; k < idx.size() && ok; ++k)
            ok = ValorIgual(l.atual[idx[k]], valores.value(k), 0);
        if (ok)
            return l.atual[r];
    }
    return QVariant();
}

// ---- bookmarks

QVector<int> TZQuery::IndicesChave() const
{
    QVector<int> r;
    QStringList nomes = KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (nomes.isEmpty())
        nomes = m_chavesAtualizacao;
    for (const QString& n : nomes) {
        const int i = IndiceCampo(n.trimmed());
        if (i >= 0)
            r << i;
    }
    if (r.isEmpty())
        for (int i = 0; i < m_nDados; ++i)
            r << i;
    return r;
}

QVector<QVariant> TZQuery::ValoresChave(const Linha& l, const QVector<int>& idx) const
{
    QVector<QVariant> r;
    r.reserve(idx.size());
    for (int i : idx)
        r << l.antigo.value(i);
    return r;
}

int TZQuery::PosicaoId(qint64 id) const
{
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].id == id)
            return i;
    return -1;
}

TZBookmark TZQuery::GetBookmark() const
{
    if (!m_ativo || m_linha < 0 || m_linha >= m_linhas.size())
        return TZBookmark();
    const Linha& l = m_linhas[m_linha];
    return TZBookmark{l.id, ValoresChave(l, IndicesChave())};
}

static int PosicaoMarca(const QVector<int>& idx, const TZBookmark& m, int porId,
                        const std::function<const QVector<QVariant>&(int)>& antigo, int n)
{
    if (m.Vazio())
        return -1;
    if (porId >= 0)
        return porId;
    if (m.chave.size() != idx.size())
        return -1;
    for (int r = 0; r < n; ++r) {
        bool ok = true;
        for (int k = 0; k < idx.size() && ok; ++k)
            ok = ValorIgual(antigo(r).value(idx[k]), m.chave[k], 0);
        if (ok)
            return r;
    }
    return -1;
}

bool TZQuery::BookmarkValid(const TZBookmark& marca) const
{
    if (!m_ativo || marca.Vazio())
        return false;
    return PosicaoMarca(IndicesChave(), marca, PosicaoId(marca.id),
                        [this](int r) -> const QVector<QVariant>& { return m_linhas[r].antigo; }, m_linhas.size()) >= 0;
}

bool TZQuery::GotoBookmark(const TZBookmark& marca)
{
    ChecaAtivo();
    CheckBrowseMode();
    const int p = PosicaoMarca(IndicesChave(), marca, PosicaoId(marca.id),
                               [this](int r) -> const QVector<QVariant>& { return m_linhas[r].antigo; }, m_linhas.size());
    if (p < 0)
        return false;
    MoveCursor(p);
    m_bof = m_eof = false;
    return true;
}

int TZQuery::CompareBookmarks(const TZBookmark& a, const TZBookmark& b) const
{
    const QVector<int> idx = IndicesChave();
    auto antigo = [this](int r) -> const QVector<QVariant>& { return m_linhas[r].antigo; };
    const int pa = a.Vazio() ? -1 : PosicaoMarca(idx, a, PosicaoId(a.id), antigo, m_linhas.size());
    const int pb = b.Vazio() ? -1 : PosicaoMarca(idx, b, PosicaoId(b.id), antigo, m_linhas.size());
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---- filter and order

bool TZQuery::PassaFiltro(const Linha& l)
{
    if (!m_filtrado || !OnFilterRecord)
        return true;
    const Linha* anterior = m_lendo;
    m_lendo = &l;
    bool r = false;
    try {
        r = OnFilterRecord(*this);
    } catch (...) {
        m_lendo = anterior;
        throw;
    }
    m_lendo = anterior;
    return r;
}

static int ComparaValores(const QVariant& a, const QVariant& b, bool numerico)
{
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QDate || ta == QMetaType::QDateTime || tb == QMetaType::QDate || tb == QMetaType::QDateTime) {
        const QDateTime da = ta == QMetaType::QDate ? QDateTime(a.toDate(), QTime(0, 0)) : a.toDateTime();
        const QDateTime db = tb == QMetaType::QDate ? QDateTime(b.toDate(), QTime(0, 0)) : b.toDateTime();
        return da < db ? -1 : (db < da ? 1 : 0);
    }
    if (numerico || ((TipoNumerico(ta) || VariantEhCurrency(a)) && (TipoNumerico(tb) || VariantEhCurrency(b)))) {
        // Numbers (also numeric texts read exactly) by value.
        try {
            const Currency x = CurrencyDeVariant(a), y = CurrencyDeVariant(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        } catch (const Exception&) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
    }
    return QString::localeAwareCompare(a.toString(), b.toString());
}

namespace {
// A key of the order in memory (SetIndexFieldNames).
struct ChaveIndice {
    int campo;
    bool desc;
    bool numerico;
};

QVector<ChaveIndice> ChavesDoIndice(const TZQuery& q, const QString& indice)
{
    QVector<ChaveIndice> chaves;
    for (const QString& parte : indice.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = parte.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (p.isEmpty())
            continue;
        const int i = q.IndiceCampo(p[0]);
        if (i < 0)
            throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(q.Name, p[0]));
        chaves.append({i, p.size() > 1 && p[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0, q.Fields(i).Numerico()});
    }
    return chaves;
}

// True when row a sorts before row b; rows equal on the keys keep the order they were read in.
bool AntesNoIndice(const QVector<ChaveIndice>& chaves, const QVector<QVariant>& a, double ordemA, const QVector<QVariant>& b,
                   double ordemB)
{
    for (const ChaveIndice& c : chaves) {
        const int r = ComparaValores(a[c.campo], b[c.campo], c.numerico);
        if (r != 0)
            return c.desc ? r > 0 : r < 0;
    }
    return ordemA < ordemB;
}
} // namespace

void TZQuery::Reorganiza(qint64 manter)
{
    QVector<Linha> todas;
    todas.reserve(m_linhas.size() + m_ocultas.size());
    for (Linha& l : m_linhas)
        todas.append(std::move(l));
    for (Linha& l : m_ocultas)
        todas.append(std::move(l));
    m_linhas.clear();
    m_ocultas.clear();
    std::stable_sort(todas.begin(), todas.end(), [](const Linha& a, const Linha& b) { return a.ordem < b.ordem; });
    for (int i = 0; i < todas.size(); ++i)
        todas[i].ordem = i;
    if (!m_indice.isEmpty()) {
        const QVector<ChaveIndice> chaves = ChavesDoIndice(*this, m_indice);
        std::stable_sort(todas.begin(), todas.end(), [&chaves](const Linha& a, const Linha& b) {
            return AntesNoIndice(chaves, a.atual, a.ordem, b.atual, b.ordem);
        });
    }
    // The filter is asked first: a filter that fails leaves every row in view.
    QVector<bool> passa(todas.size(), true);
    try {
        for (int i = 0; i < todas.size(); ++i)
            passa[i] = PassaFiltro(todas[i]);
    } catch (...) {
        m_linhas = std::move(todas);
        m_linha = m_linhas.isEmpty() ? -1 : 0;
        m_bof = true;
        m_eof = m_linhas.isEmpty();
        emit LinhasRecarregadas();
        throw;
    }
    m_linhas.reserve(todas.size());
    for (int i = 0; i < todas.size(); ++i) {
        if (passa[i])
            m_linhas.append(std::move(todas[i]));
        else
            m_ocultas.append(std::move(todas[i]));
    }
    m_linha = manter ? PosicaoId(manter) : -1;
    if (m_linha < 0)
        m_linha = m_linhas.isEmpty() ? -1 : 0;
    m_bof = m_linha <= 0;
    m_eof = m_linhas.isEmpty();
    if (Controles())
        emit LinhasRecarregadas();
    else
        m_pendenteControles = true;
}

void TZQuery::SetFiltered(bool filtrado)
{
    if (m_ativo) {
        CheckBrowseMode();
        // The cursor goes to the first row seen.
        Dispara(BeforeScroll);
    }
    m_filtrado = filtrado;
    if (!m_ativo)
        return;
    try {
        Reorganiza(0);
    } catch (...) {
        m_filtrado = false;
        throw;
    }
    Dispara(AfterScroll);
}

void TZQuery::Refiltra() { SetFiltered(m_filtrado); }

void TZQuery::SetIndexFieldNames(const QString& campos)
{
    if (m_ativo)
        CheckBrowseMode();
    m_indice = campos.trimmed();
    if (!m_ativo)
        return;
    Reorganiza(m_linha >= 0 ? m_linhas[m_linha].id : 0);
}

void TZQuery::RevisaFiltroAposPost()
{
    if (!m_filtrado || m_linha < 0 || PassaFiltro(m_linhas[m_linha]))
        return;
    const int saiu = m_linha;
    m_ocultas.append(m_linhas.takeAt(m_linha));
    if (Controles())
        emit LinhaRemovida(saiu);
    else
        m_pendenteControles = true;
    m_linha = m_linhas.isEmpty() ? -1 : std::min(saiu, int(m_linhas.size()) - 1);
    m_bof = m_eof = m_linhas.isEmpty();
    AvisaCursor();
    Dispara(AfterScroll);
}

// ---- values

QVariant TZQuery::ValorLinha(int linha, int coluna) const
{
    if (linha < 0 || linha >= m_linhas.size() || coluna < 0 || coluna >= m_campos.size())
        return QVariant();
    return m_linhas[linha].atual[coluna];
}

QVariant TZQuery::ValorAntigoLinha(int linha, int coluna) const
{
    if (linha < 0 || linha >= m_linhas.size() || coluna < 0 || coluna >= m_campos.size())
        return QVariant();
    return m_linhas[linha].antigo[coluna];
}

TZUpdateStatus TZQuery::StatusLinha(int linha) const
{
    if (linha < 0 || linha >= m_linhas.size())
        return TZUpdateStatus::usUnmodified;
    return m_linhas[linha].status;
}

QVariant TZQuery::ValorAtual(int coluna) const
{
    if (m_aplicando)
        return m_aplicando->atual.value(coluna);
    if (m_lendo)
        return m_lendo->atual.value(coluna);
    ChecaAtivo();
    return ValorLinha(m_linha, coluna);
}

QVariant TZQuery::ValorAntigo(int coluna) const
{
    if (m_aplicando)
        return m_aplicando->antigo.value(coluna);
    if (m_lendo)
        return m_lendo->antigo.value(coluna);
    ChecaAtivo();
    if (m_estado == TZDataSetState::dsEdit)
        return m_backup.antigo.value(coluna);
    return ValorAntigoLinha(m_linha, coluna);
}

bool TZQuery::CampoModificado(int coluna) const
{
    if (m_aplicando)
        return m_aplicando->atual.value(coluna) != m_aplicando->antigo.value(coluna);
    return coluna >= 0 && coluna < m_modificados.size() && m_modificados[coluna];
}

TZQuery::LeituraLinha::LeituraLinha(const TZQuery& ds, int linha)
    : m_ds(ds)
    , m_anterior(ds.m_lendo)
{
    ds.m_lendo = linha >= 0 && linha < ds.m_linhas.size() ? &ds.m_linhas[linha] : nullptr;
}

TZQuery::LeituraLinha::~LeituraLinha() { m_ds.m_lendo = static_cast<const Linha*>(m_anterior); }

int LarguraColuna(const TZField& f)
{
    if (f.Size > 0)
        return f.Size;
    const TZQuery* ds = f.DataSet();
    if (!ds || f.FieldKind != TZFieldKind::fkData)
        return 0;
    return ds->property(PropriedadeLarguras).toHash().value(f.FieldName().toUpper()).toInt();
}

static QVariant NormalizaValor(const TZField& f, const QVariant& v)
{
    QVariant valor = v;
    // An empty text is stored as NULL, as Oracle does.
    if (valor.typeId() == QMetaType::QString) {
        if (valor.toString().isEmpty())
            return QVariant(QMetaType(QMetaType::QString));
        if (f.Size > 0 && f.DataType() == QMetaType::QString && valor.toString().size() > f.Size)
            valor = valor.toString().left(f.Size);
    }
    return valor;
}

// A numeric field with bounds (MinValue/MaxValue, as ConfiguraCampoNumerico sets them from
// the display format) refuses a value outside them, as the classic fields do.
static void VerificaIntervalo(const TZField& f, const QVariant& valor)
{
    if (!f.Numerico() || (f.MinValue == 0 && f.MaxValue == 0) || !valor.isValid() || valor.isNull())
        return;
    const double d = ComoReal(valor);
    const double folga = 1e-9 * std::max({1.0, std::fabs(f.MinValue), std::fabs(f.MaxValue)});
    if (d >= f.MinValue - folga && d <= f.MaxValue + folga)
        return;
    auto numero = [](double x) { return QString::number(x, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')); };
    throw EDatabaseError(QStringLiteral("%1 não é um valor válido para o campo '%2'. O intervalo válido é de %3 até %4")
                             .arg(numero(d), QString(f.DisplayLabel).replace(QLatin1Char('~'), QLatin1Char(' ')),
                                  numero(f.MinValue), numero(f.MaxValue)));
}

// Whether two values of a field are the same value: both null, or equal numbers (of any
// kind the dataset holds), or equal values of one type.
static bool MesmoValorCampo(const TZField& f, const QVariant& a, const QVariant& b)
{
    const bool nuloA = !a.isValid() || a.isNull();
    const bool nuloB = !b.isValid() || b.isNull();
    if (nuloA || nuloB)
        return nuloA == nuloB;
    if (f.Numerico() || VariantEhCurrency(a) || VariantEhCurrency(b)) {
        const auto numero = [](const QVariant& v, double& d) {
            if (VariantEhCurrency(v)) {
                d = v.value<Currency>().ParaReal();
                return true;
            }
            bool ok = false;
            d = v.toDouble(&ok);
            return ok;
        };
        double x = 0, y = 0;
        return numero(a, x) && numero(b, y) && x == y;
    }
    return a.typeId() == b.typeId() && a == b;
}

void TZQuery::DefineValorAtual(int coluna, const QVariant& v)
{
    if (m_calculando && m_lendo) {
        const_cast<Linha*>(m_lendo)->atual[coluna] = v;
        return;
    }
    ChecaAtivo();
    TZField& f = *m_campos[coluna];
    if (f.FieldKind == TZFieldKind::fkMemoria) {
        DefineValorMemoria(m_linha, coluna, v);
        return;
    }
    if (f.ReadOnly || f.FieldKind != TZFieldKind::fkData)
        throw EDatabaseError(QStringLiteral("O campo '%1' não pode ser modificado.").arg(f.DisplayLabel));
    if (m_estado != TZDataSetState::dsEdit && m_estado != TZDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Conjunto de dados não está em modo de edição ou inserção"));
    const QVariant valor = NormalizaValor(f, v);
    VerificaIntervalo(f, valor);
    Linha& l = m_linhas[m_linha];
    const QVariant anterior = l.atual[coluna];
    l.atual[coluna] = valor;
    if (f.OnValidate) {
        try {
            f.OnValidate(f);
        } catch (...) {
            m_linhas[m_linha].atual[coluna] = anterior;
            throw;
        }
    }
    if (m_modificados.size() != m_campos.size())
        m_modificados = QVector<bool>(m_campos.size(), false);
    // A stored row written with the value it already holds is not changed by it (a check that
    // normalises every row must not mark the rows it leaves as they were).
    if (m_estado != TZDataSetState::dsEdit || !MesmoValorCampo(f, anterior, valor)) {
        m_modificados[coluna] = true;
        m_modificado = true;
    }
    // Calculated and look-up fields that the new value changed are changes too (footers
    // over a calculated total follow them).
    QVector<QVariant> extrasAntes;
    const bool extras = m_nDados < m_campos.size();
    if (extras)
        extrasAntes = m_linhas[m_linha].atual.mid(m_nDados);
    CalculaLinha(m_linhas[m_linha]);
    if (Controles()) {
        emit ValorAlterado(m_linha, coluna, anterior);
        if (extras) {
            const QVector<QVariant>& agora = m_linhas[m_linha].atual;
            for (int i = m_nDados; i < m_campos.size(); ++i)
                if (m_campos[i]->FieldKind != TZFieldKind::fkMemoria && agora[i] != extrasAntes[i - m_nDados])
                    emit ValorAlterado(m_linha, i, extrasAntes[i - m_nDados]);
        }
        emit LinhaAlterada(m_linha);
    } else {
        m_pendenteControles = true;
    }
    if (f.OnChange)
        f.OnChange(f);
}

void TZQuery::DefineValorMemoria(int linha, int coluna, const QVariant& v)
{
    ChecaAtivo();
    if (linha < 0 || linha >= m_linhas.size() || coluna < 0 || coluna >= m_campos.size())
        return;
    TZField& f = *m_campos[coluna];
    if (f.FieldKind != TZFieldKind::fkMemoria)
        throw EDatabaseError(QStringLiteral("O campo '%1' não é um campo de memória.").arg(f.FieldName()));
    const QVariant valor = NormalizaValor(f, v);
    Linha& l = m_linhas[linha];
    const QVariant anterior = l.atual[coluna];
    l.atual[coluna] = valor;
    l.antigo[coluna] = valor;
    if (linha == m_linha && m_estado == TZDataSetState::dsEdit)
        m_backup.atual[coluna] = m_backup.antigo[coluna] = valor;
    if (Controles()) {
        emit ValorAlterado(linha, coluna, anterior);
        emit LinhaAlterada(linha);
    } else {
        m_pendenteControles = true;
    }
    if (f.OnChange && linha == m_linha)
        f.OnChange(f);
}

TZUpdateStatus TZQuery::UpdateStatus() const
{
    return StatusLinha(m_linha);
}

// ---- editing

void TZQuery::Edit()
{
    ChecaAtivo();
    if (m_estado == TZDataSetState::dsEdit || m_estado == TZDataSetState::dsInsert)
        return;
    if (m_linhas.isEmpty()) {
        Append();
        return;
    }
    Dispara(BeforeEdit);
    m_backup = m_linhas[m_linha];
    m_modificados = QVector<bool>(m_campos.size(), false);
    m_modificado = false;
    m_estado = TZDataSetState::dsEdit;
    emit EstadoAlterado();
    Dispara(AfterEdit);
}

void TZQuery::InsereEm(int posicao)
{
    ChecaAtivo();
    CheckBrowseMode();
    // The post above may have dropped the row being typed (a rule after the post): the place
    // is taken from the rows as they stand now. A negative place is the current row.
    if (posicao < 0)
        posicao = m_linha < 0 ? 0 : m_linha;
    posicao = std::min(posicao, int(m_linhas.size()));
    Dispara(BeforeInsert);
    Dispara(BeforeScroll);
    Linha l = NovaLinha();
    l.status = TZUpdateStatus::usInserted;
    if (posicao >= m_linhas.size()) {
        double maior = -1;
        for (const Linha& x : m_linhas)
            maior = std::max(maior, x.ordem);
        for (const Linha& x : m_ocultas)
            maior = std::max(maior, x.ordem);
        l.ordem = maior + 1;
    } else {
        const double depois = m_linhas[posicao].ordem;
        const double antes = posicao > 0 ? m_linhas[posicao - 1].ordem : depois - 1;
        l.ordem = antes < depois ? (antes + depois) / 2 : depois - 0.5;
    }
    m_linhaAntesInsercao = m_linha;
    m_linhas.insert(posicao, l);
    m_linha = posicao;
    m_modificados = QVector<bool>(m_campos.size(), false);
    m_estado = TZDataSetState::dsInsert;
    m_eof = m_bof = false;
    if (Controles())
        emit LinhaInserida(posicao);
    else
        m_pendenteControles = true;
    emit EstadoAlterado();
    try {
        Dispara(OnNewRecord);
    } catch (...) {
        m_linhas.removeAt(m_linha);
        m_estado = TZDataSetState::dsBrowse;
        if (Controles())
            emit LinhaRemovida(posicao);
        m_linha = m_linhas.isEmpty() ? -1 : std::clamp(m_linhaAntesInsercao, 0, int(m_linhas.size()) - 1);
        m_eof = m_bof = m_linhas.isEmpty();
        m_modificados.clear();
        emit EstadoAlterado();
        throw;
    }
    CalculaLinha(m_linhas[m_linha]);
    m_modificado = false;
    Dispara(AfterInsert);
    AvisaCursor();
    Dispara(AfterScroll);
}

void TZQuery::Insert() { InsereEm(-1); }

void TZQuery::Append() { InsereEm(std::numeric_limits<int>::max()); }

void TZQuery::Cancel()
{
    if (m_estado != TZDataSetState::dsEdit && m_estado != TZDataSetState::dsInsert)
        return;
    Dispara(BeforeCancel);
    const bool inseria = m_estado == TZDataSetState::dsInsert;
    // Cancelling an insert leaves the new row: the cursor moves back.
    if (inseria)
        Dispara(BeforeScroll);
    if (inseria) {
        const int removida = m_linha;
        m_linhas.removeAt(m_linha);
        m_estado = TZDataSetState::dsBrowse;
        if (Controles())
            emit LinhaRemovida(removida);
        else
            m_pendenteControles = true;
        m_linha = m_linhas.isEmpty() ? -1 : std::clamp(m_linhaAntesInsercao, 0, int(m_linhas.size()) - 1);
        m_eof = m_bof = m_linhas.isEmpty();
    } else {
        Linha& l = m_linhas[m_linha];
        // Marks in memory fields stay as they are now.
        for (int i = 0; i < m_campos.size(); ++i)
            if (m_campos[i]->FieldKind == TZFieldKind::fkMemoria)
                m_backup.atual[i] = m_backup.antigo[i] = l.atual[i];
        l = m_backup;
        m_estado = TZDataSetState::dsBrowse;
        if (Controles())
            emit LinhasRecarregadas();
        else
            m_pendenteControles = true;
    }
    m_modificados.clear();
    emit EstadoAlterado();
    Dispara(AfterCancel);
    if (inseria) {
        AvisaCursor();
        Dispara(AfterScroll);
    }
}

void TZQuery::CheckBrowseMode()
{
    if (m_estado == TZDataSetState::dsEdit || m_estado == TZDataSetState::dsInsert)
        Post();
}

void TZQuery::AplicaLinha(Linha& l)
{
    if (!m_update)
        throw EDatabaseError(QStringLiteral("Não é possível alterar um conjunto de dados somente leitura."));
    int tipo = 0;
    if (l.status == TZUpdateStatus::usInserted)
        tipo = 1;
    else if (l.status == TZUpdateStatus::usDeleted)
        tipo = 2;
    m_aplicando = &l;
    try {
        m_update->Apply(tipo);
    } catch (...) {
        m_aplicando = nullptr;
        throw;
    }
    m_aplicando = nullptr;
}

void TZQuery::ErroAtualizacao(const Exception& e)
{
    if (OnErrorAtualizacao)
        OnErrorAtualizacao(*this, e);
    else if (TratamentoErroAtualizacaoPadrao())
        TratamentoErroAtualizacaoPadrao()(*this, e);
}

void TZQuery::Post()
{
    ChecaAtivo();
    if (m_estado != TZDataSetState::dsEdit && m_estado != TZDataSetState::dsInsert)
        return;
    Dispara(BeforePost);
    for (int i = 0; i < m_campos.size(); ++i) {
        const TZField& f = *m_campos[i];
        if (f.Required && f.FieldKind == TZFieldKind::fkData) {
            const QVariant v = m_linhas[m_linha].atual[i];
            if (!v.isValid() || v.isNull())
                throw EDatabaseError(QStringLiteral("O campo '%1' deve ser informado.")
                                         .arg(QString(f.DisplayLabel).replace(QLatin1Char('~'), QLatin1Char(' '))));
        }
    }
    Linha& l = m_linhas[m_linha];
    const bool inserindo = m_estado == TZDataSetState::dsInsert;
    bool alterou = inserindo;
    for (bool m : m_modificados)
        alterou = alterou || m;
    if (!alterou) {
        // Nothing to write; the "after" handler still runs, as after any Post.
        m_estado = TZDataSetState::dsBrowse;
        m_modificados.clear();
        emit EstadoAlterado();
        Dispara(AfterPost);
        return;
    }
    const TZUpdateStatus statusAnterior = l.status;
    if (!inserindo && l.status == TZUpdateStatus::usUnmodified)
        l.status = TZUpdateStatus::usModified;
    if (m_memoria) {
        l.antigo = l.atual;
        l.status = TZUpdateStatus::usUnmodified;
    } else if (!CachedUpdates) {
        TZConnection* const conexao = Connection();
        const bool propria = conexao && conexao->Connected() && !conexao->InTransaction();
        try {
            if (propria)
                conexao->StartTransaction();
            AplicaLinha(l);
            if (propria)
                conexao->Commit();
        } catch (const Exception& e) {
            if (propria)
                conexao->Rollback();
            l.status = statusAnterior;
            ErroAtualizacao(e);
            throw;
        }
        l.antigo = l.atual;
        l.status = TZUpdateStatus::usUnmodified;
    }
    m_estado = TZDataSetState::dsBrowse;
    m_modificados.clear();
    // With an order in memory the posted row takes its place in it.
    bool moveu = false;
    if (!m_indice.isEmpty()) {
        const QVector<ChaveIndice> chaves = ChavesDoIndice(*this, m_indice);
        Linha posta = m_linhas.takeAt(m_linha);
        const int pos = int(std::upper_bound(m_linhas.begin(), m_linhas.end(), posta,
                                             [&chaves](const Linha& a, const Linha& b) {
                                                 return AntesNoIndice(chaves, a.atual, a.ordem, b.atual, b.ordem);
                                             })
                            - m_linhas.begin());
        m_linhas.insert(pos, std::move(posta));
        moveu = pos != m_linha;
        m_linha = pos;
    }
    if (Controles()) {
        if (moveu)
            emit LinhasRecarregadas();
        else
            emit LinhaAlterada(m_linha);
    } else {
        m_pendenteControles = true;
    }
    emit EstadoAlterado();
    Dispara(AfterPost);
    RevisaFiltroAposPost();
}

void TZQuery::Delete()
{
    ChecaAtivo();
    if (m_estado == TZDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_linhas.isEmpty())
        throw EDatabaseError(QStringLiteral("Não é possível executar esta operação em um conjunto de dados vazio"));
    Dispara(BeforeDelete);
    Dispara(BeforeScroll);
    if (m_estado == TZDataSetState::dsEdit) {
        // The row's unposted edit goes with it, without the events of a Cancel.
        Linha& editada = m_linhas[m_linha];
        for (int i = 0; i < m_campos.size(); ++i)
            if (m_campos[i]->FieldKind == TZFieldKind::fkMemoria)
                m_backup.atual[i] = m_backup.antigo[i] = editada.atual[i];
        editada = m_backup;
        m_estado = TZDataSetState::dsBrowse;
        m_modificados.clear();
        emit EstadoAlterado();
    }
    Linha l = m_linhas[m_linha];
    if (l.status != TZUpdateStatus::usInserted && !m_memoria) {
        l.status = TZUpdateStatus::usDeleted;
        if (CachedUpdates) {
            m_removidas.append(l);
        } else {
            TZConnection* const conexao = Connection();
            const bool propria = conexao && conexao->Connected() && !conexao->InTransaction();
            try {
                if (propria)
                    conexao->StartTransaction();
                AplicaLinha(l);
                if (propria)
                    conexao->Commit();
            } catch (const Exception& e) {
                if (propria)
                    conexao->Rollback();
                ErroAtualizacao(e);
                throw;
            }
        }
    }
    const int removida = m_linha;
    m_linhas.removeAt(m_linha);
    if (Controles())
        emit LinhaRemovida(removida);
    else
        m_pendenteControles = true;
    if (m_linhas.isEmpty()) {
        m_linha = -1;
        m_eof = m_bof = true;
    } else {
        m_linha = std::min(m_linha, int(m_linhas.size()) - 1);
        m_eof = m_bof = false;
    }
    Dispara(AfterDelete);
    AvisaCursor();
    Dispara(AfterScroll);
}

bool TZQuery::Modified() const
{
    return m_modificado && (m_estado == TZDataSetState::dsEdit || m_estado == TZDataSetState::dsInsert);
}

bool TZQuery::UpdatesPending() const
{
    if (!m_removidas.isEmpty())
        return true;
    for (const QVector<Linha>* lista : {&m_linhas, &m_ocultas})
        for (const Linha& l : *lista)
            if (l.status != TZUpdateStatus::usUnmodified)
                return true;
    return false;
}

void TZQuery::ApplyUpdates()
{
    ChecaAtivo();
    CheckBrowseMode();
    if (!UpdatesPending())
        return;
    if (m_memoria) {
        CommitUpdates();
        return;
    }
    // Every pending row, the ones the filter hides too, in the order they were read.
    QVector<Linha*> pendentes;
    for (QVector<Linha>* lista : {&m_linhas, &m_ocultas})
        for (Linha& l : *lista)
            if (l.status != TZUpdateStatus::usUnmodified)
                pendentes << &l;
    std::stable_sort(pendentes.begin(), pendentes.end(), [](const Linha* a, const Linha* b) { return a->ordem < b->ordem; });
    TZConnection* const conexao = Connection();
    const bool propria = conexao && conexao->Connected() && !conexao->InTransaction();
    // The caller's queued writes are sent before these rows: their failures are theirs.
    if (conexao && conexao->Connected())
        conexao->EnviaPendentes();
    try {
        if (propria)
            conexao->StartTransaction();
        {
            // The rows go to the server in batches.
            TZLoteComandos lote(conexao);
            for (Linha& l : m_removidas)
                AplicaLinha(l);
            for (Linha* l : pendentes)
                AplicaLinha(*l);
            lote.Envia();
        }
        if (propria)
            conexao->Commit();
    } catch (const Exception& e) {
        if (propria)
            conexao->Rollback();
        ErroAtualizacao(e);
        throw;
    }
    // Inside a caller's transaction the changes stay pending until the caller has committed
    // and calls CommitUpdates: a commit that fails must not lose them.
    if (propria)
        CommitUpdates();
}

void TZQuery::PercorreRegistros(const std::function<void(TZUpdateStatus)>& passo)
{
    ChecaAtivo();
    CheckBrowseMode();
    const auto bit = [](TZUpdateStatus s) {
        switch (s) {
        case TZUpdateStatus::usUnmodified: return int(rtUnmodified);
        case TZUpdateStatus::usModified: return int(rtModified);
        case TZUpdateStatus::usInserted: return int(rtInserted);
        case TZUpdateStatus::usDeleted: return int(rtDeleted);
        }
        return 0;
    };
    QVector<const Linha*> linhas;
    for (const QVector<Linha>* lista : {&m_linhas, &m_ocultas, &m_removidas})
        for (const Linha& l : *lista)
            if (UpdateRecordTypes & bit(l.status))
                linhas << &l;
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha* a, const Linha* b) { return a->ordem < b->ordem; });
    struct Restaura {
        TZQuery& q;
        const Linha* lendo;
        const Linha* percorrendo;
        ~Restaura()
        {
            q.m_lendo = lendo;
            q.m_percorrendo = percorrendo;
        }
    } restaura{*this, m_lendo, m_percorrendo};
    for (const Linha* l : linhas) {
        m_lendo = l;
        m_percorrendo = l;
        passo(l->status);
    }
}

void TZQuery::AplicaRegistroPercorrido(int kind)
{
    if (!m_percorrendo)
        throw EDatabaseError(QStringLiteral("%1: nenhum registro sendo percorrido").arg(Name));
    if (!m_update)
        throw EDatabaseError(QStringLiteral("Não é possível alterar um conjunto de dados somente leitura."));
    struct Restaura {
        TZQuery& q;
        ~Restaura() { q.m_aplicando = nullptr; }
    } restaura{*this};
    m_aplicando = m_percorrendo;
    m_update->Apply(kind);
}

void TZQuery::CommitUpdates()
{
    m_removidas.clear();
    for (QVector<Linha>* lista : {&m_linhas, &m_ocultas})
        for (Linha& l : *lista) {
            l.antigo = l.atual;
            l.status = TZUpdateStatus::usUnmodified;
        }
}

void TZQuery::CancelUpdates()
{
    if (m_estado != TZDataSetState::dsBrowse)
        Cancel();
    QVector<Linha> restantes;
    for (QVector<Linha>* lista : {&m_linhas, &m_ocultas, &m_removidas})
        for (Linha& l : *lista) {
            if (l.status == TZUpdateStatus::usInserted)
                continue;
            l.atual = l.antigo;
            l.status = TZUpdateStatus::usUnmodified;
            restantes.append(l);
        }
    m_removidas.clear();
    m_ocultas.clear();
    m_linhas = restantes;
    Reorganiza(0);
}

// ---- master-detail

void TZQuery::SetMasterSource(TZQuery* mestre, const QString& camposMestre)
{
    for (auto& c : m_conexoesMestre)
        QObject::disconnect(c);
    m_mestre = mestre;
    m_camposMestre.clear();
    for (const QString& c : camposMestre.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_camposMestre << c.trimmed();
    if (!mestre)
        return;
    m_conexoesMestre[0] = connect(mestre, &TZQuery::CursorMovido, this, [this] { MestreMoveu(); });
    m_conexoesMestre[1] = connect(mestre, &TZQuery::LinhasRecarregadas, this, [this] { MestreMoveu(); });
    m_conexoesMestre[2] = connect(mestre, &TZQuery::Aberto, this, [this] { MestreMoveu(); });
    m_conexoesMestre[4] = connect(mestre, &TZQuery::Fechado, this, [this] {
        if (m_ativo && !UpdatesPending())
            Close();
    });
    m_conexoesMestre[3] = connect(mestre, &QObject::destroyed, this, [this] {
        m_mestre = nullptr;
        m_camposMestre.clear();
    });
}

void TZQuery::MestreMoveu()
{
    if (!DetalheTardio) {
        ReabreDetalhe();
        return;
    }
    if (m_detalhePendente)
        return;
    m_detalhePendente = true;
    QTimer::singleShot(0, this, [this] {
        if (m_detalhePendente)
            ReabreDetalhe();
    });
}

void TZQuery::AtualizaDetalhe()
{
    if (m_detalhePendente)
        ReabreDetalhe();
}

void TZQuery::ReabreDetalhe()
{
    if (!m_mestre)
        return;
    if (m_ativo) {
        CheckBrowseMode();
        // Pending cached changes are not thrown away: the rows stay until they are applied
        // or cancelled, and AtualizaDetalhe then follows the master.
        if (UpdatesPending()) {
            m_detalhePendente = true;
            return;
        }
    }
    m_detalhePendente = false;
    Close();
    if (m_mestre->Active())
        Open();
}

// ---------------------------------------------------------------- in-memory table

TVirtualTable::TVirtualTable(QObject* owner)
    : TZQuery(nullptr, owner)
{
    m_memoria = true;
}

TZField& TVirtualTable::AdicionaCampo(const QString& nome, int tipo, int tamanho)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Feche o conjunto de dados antes de definir o campo %1.").arg(nome));
    auto f = std::make_shared<TZField>(this, -1, nome, tipo);
    f->Size = tamanho;
    m_definicoes.append({nome, tipo, tamanho, TZFieldKind::fkData, f});
    return *f;
}

void TVirtualTable::LimpaCampos()
{
    Close();
    m_definicoes.clear();
}

void TVirtualTable::Clear()
{
    if (!Active())
        return;
    const bool desab = ControlsDisabled();
    (void)desab;
    Close();
    Open();
}

void TVirtualTable::CarregaDe(TZQuery& origem)
{
    LimpaCampos();
    const QStringList nomes = origem.NomesCamposDados();
    for (const QString& n : nomes) {
        TZField& o = origem.FieldByName(n);
        TZField& f = AdicionaCampo(n, o.DataType(), o.Size);
        f.DisplayLabel = o.DisplayLabel;
        f.DisplayFormat = o.DisplayFormat;
        f.EditFormat = o.EditFormat;
        f.DisplayWidth = o.DisplayWidth;
        f.Visible = o.Visible;
    }
    QVector<QVector<QVariant>> linhas;
    linhas.reserve(origem.RecordCount());
    for (int r = 0; r < origem.RecordCount(); ++r) {
        QVector<QVariant> v;
        for (int c = 0; c < nomes.size(); ++c)
            v << origem.ValorLinha(r, c);
        linhas << v;
    }
    Dispara(BeforeOpen);
    AbreMemoria(linhas);
}

QStringList TVirtualTable::ComparaCom(TZQuery& outra, const QStringList& chaves, const QStringList& campos)
{
    ChecaAtivo();
    auto texto = [](TZQuery& q, int r, const QVector<int>& idx) {
        QStringList p;
        for (int i : idx)
            p << TextoEdicaoCampo(q.Fields(i), q.ValorLinha(r, i));
        return p.join(QLatin1Char('/'));
    };
    auto indices = [](TZQuery& q, const QStringList& nomes) {
        QVector<int> r;
        for (const QString& n : nomes) {
            const int i = q.IndiceCampo(n);
            if (i < 0)
                throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(q.Name, n));
            r << i;
        }
        return r;
    };
    const QVector<int> kAqui = indices(*this, chaves), kLa = indices(outra, chaves);
    const QVector<int> cAqui = indices(*this, campos), cLa = indices(outra, campos);
    QHash<QString, int> la;
    for (int r = 0; r < outra.RecordCount(); ++r)
        la.insert(texto(outra, r, kLa), r);
    QStringList diferencas;
    QSet<QString> vistos;
    for (int r = 0; r < RecordCount(); ++r) {
        const QString k = texto(*this, r, kAqui);
        vistos.insert(k);
        const auto it = la.constFind(k);
        if (it == la.constEnd()) {
            diferencas << QStringLiteral("%1: só aqui").arg(k);
            continue;
        }
        for (int c = 0; c < campos.size(); ++c) {
            const QVariant a = ValorLinha(r, cAqui[c]), b = outra.ValorLinha(*it, cLa[c]);
            if (!ValorIgual(a, b, 0))
                diferencas << QStringLiteral("%1: %2 %3 <> %4")
                                  .arg(k, campos[c], TextoEdicaoCampo(Fields(cAqui[c]), a), TextoEdicaoCampo(outra.Fields(cLa[c]), b));
        }
    }
    for (int r = 0; r < outra.RecordCount(); ++r) {
        const QString k = texto(outra, r, kLa);
        if (!vistos.contains(k))
            diferencas << QStringLiteral("%1: só em %2").arg(k, outra.Name);
    }
    return diferencas;
}
