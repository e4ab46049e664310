/*
 * Imports a bank's 240-character return file: the lines become column maps in memory, and the maps
 * become rows of three tables. Importa splits the file and gives each line to
 * ProcessaLinhaRetorno, which chooses a reader by record type and checks the file's structure with
 * the counters in TContadoresRetorno. The readers fill the last map of their list, so the order of
 * the lines matters: a header comes before its trailer, and a T segment before its U. The file
 * number taken at the file header links the batches and titles to it. Storing starts only after
 * the last line was accepted, and a failure while reading or storing empties the lists.
 */
#include "ZVDCOBBAN.h"

#include "ZVCobreBem240.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace {

// Positions from 1, both ends included.
QString Campo(const QString& l, int de, int ate) { return l.mid(de - 1, ate - de + 1); }

// For example "00042" and "   42" give 42, while "42   " is refused because only leading blanks
// are removed. The widest field read in this unit has 17 digits, which fits in 64 bits.
qlonglong Numero(const QString& l, int de, int ate)
{
    const QString c = Campo(l, de, ate);
    QString t = c;
    while (t.startsWith(QLatin1Char(' ')))
        t.remove(0, 1);
    bool ok = !t.isEmpty();
    // isDigit also accepts the digits of other scripts, so the code limit keeps only 0 to 9.
    for (QChar ch : t)
        ok = ok && ch.isDigit() && ch.unicode() < 128;
    // The message quotes the field as it stands in the line, blanks included, with its positions,
    // so it can be found in the file.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um número válido (posições %2 a %3)").arg(c).arg(de).arg(ate));
    return t.toLongLong();
}

QVariant Texto(const QString& l, int de, int ate) { return Campo(l, de, ate).trimmed(); }

// DDMMYYYY; eight zeros: empty.
QVariant Data(const QString& l, int de)
{
    // Numero runs first, so blanks or letters fail as a bad number before the date is built.
    // "05032024" gives 5 March 2024, and "31022024" passes as a number but is refused as a date.
    const qlonglong n = Numero(l, de, de + 7);
    if (n == 0)
        return QVariant();
    const QString c = Campo(l, de, de + 7);
    const QDate d(c.mid(4, 4).toInt(), c.mid(2, 2).toInt(), c.mid(0, 2).toInt());
    if (!d.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(c));
    return QDateTime(d, QTime(0, 0));
}

QString PreencheZeros(const QString& t, int largura) { return PreencheEsquerda(t, QLatin1Char('0'), largura); }

// A T or U segment through the shared FEBRABAN 240 reader, its field errors as conversion errors.
QVariantMap LeSegmento240(const QString& l, int banco, QVariantMap (*leitor)(const QString&, int))
{
    // Turns the shared reader's exception into the type that Numero and Data throw, so a bad field
    // is reported alike wherever it was read.
    try {
        return leitor(l, banco);
    } catch (const ERetorno240& e) {
        throw EConvertError(e.Mensagem());
    }
}

} // namespace

TdmCobBan::TdmCobBan(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmCobBan"));
    DimVerificacao = new TZQuery(m_conexao, this);
    DimVerificacao->Name = QStringLiteral("DimVerificacao");
}

TdmCobBan::~TdmCobBan() = default;

TZConnection* TdmCobBan::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmCobBan::Progresso(int p) const
{
    // The callback is optional, and calling an empty std::function would throw.
    if (AoProgredir)
        AoProgredir(p);
}

// The file number is cleared too, because Importa takes an empty one to mean that no file header
// was read.
void TdmCobBan::Limpa()
{
    m_htb.clear();
    m_ltb.clear();
    m_rtb.clear();
    m_sequencia.clear();
}

bool TdmCobBan::EmpresaCadastrada(const QString& documento)
{
    // DimVerificacao is one scratch query shared by the lookups here, so each closes it before
    // changing the SQL and again after reading its result.
    DimVerificacao->Close();
    DimVerificacao->SQL().Assign({QStringLiteral("SELECT COUNT(*) AS QTD FROM TD_FIL WHERE TRIM(CGCFIL) = :DOC")});
    DimVerificacao->ParamByName(QStringLiteral("DOC")).SetValue(documento.trimmed());
    DimVerificacao->Open();
    const bool achou = DimVerificacao->FieldByName(QStringLiteral("QTD")).AsInteger() > 0;
    DimVerificacao->Close();
    return achou;
}

int TdmCobBan::ContaInconsistencias(const QString& filial, const QString& arquivo)
{
    DimVerificacao->Close();
    DimVerificacao->SQL().Assign({QStringLiteral("SELECT COUNT(*) AS QTD FROM ZV_RTB"),
                                  QStringLiteral(" WHERE CODFIL = :CODFIL AND SEQARQ = :SEQARQ AND FLGEST = 'E'")});
    // SEQARQ is compared without trimming, so the number must be passed padded, just as it was
    // stored.
    DimVerificacao->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    DimVerificacao->ParamByName(QStringLiteral("SEQARQ")).SetValue(arquivo);
    DimVerificacao->Open();
    const int n = DimVerificacao->FieldByName(QStringLiteral("QTD")).AsInteger();
    DimVerificacao->Close();
    return n;
}

QString ProximaSequenciaArquivoRetorno(TZQuery* q)
{
    q->Close();
    // The maximum is taken over numbers, since as text "9" would rank above "10". An empty table
    // gives 1; a highest number of 41 gives "42" behind eight blanks.
    q->SQL().Assign({QStringLiteral("SELECT COALESCE(MAX(TO_NUMBER(TRIM(SEQUEN))),0)+1 AS SEQUEN FROM ZV_HTB")});
    q->Open();
    const QString s = QString::number(q->FieldByName(QStringLiteral("SEQUEN")).AsInteger());
    q->Close();
    return PreencheEsquerda(s, QLatin1Char(' '), 10);
}

QString TdmCobBan::ProximaSequenciaArquivo() { return ProximaSequenciaArquivoRetorno(DimVerificacao); }

// ------------------------------------------------------------------ records

void TdmCobBan::LeCabecalhoArquivo(const QString& l, int banco)
{
    // Bank 341 uses shorter agency and account fields and has no separate digits here. The keys it
    // skips stay absent from the map, so Insere leaves those columns out of the statement. The row
    // must already be in m_htb, because last() needs one.
    const bool itau = banco == 341;
    QVariantMap& h = m_htb.last();
    h[QStringLiteral("CONVEN")] = Texto(l, 33, 52);
    h[QStringLiteral("CODAGE")] = itau ? Numero(l, 54, 57) : Numero(l, 53, 57);
    if (!itau)
        h[QStringLiteral("DIGAGE")] = Texto(l, 58, 58);
    h[QStringLiteral("COD_CC")] = itau ? Texto(l, 66, 70) : Texto(l, 59, 70);
    if (!itau)
        h[QStringLiteral("DIG_CC")] = Texto(l, 71, 71);
    h[QStringLiteral("DIGA_C")] = Texto(l, 72, 72);
    h[QStringLiteral("NOMEMP")] = Texto(l, 73, 102);
    h[QStringLiteral("NOMBCO")] = Texto(l, 103, 132);
    h[QStringLiteral("TIPENV")] = Texto(l, 143, 143);
    if (!itau) {
        h[QStringLiteral("DENARQ")] = Numero(l, 167, 171);
        h[QStringLiteral("CAMEMP")] = Texto(l, 192, 211);
        h[QStringLiteral("IDEVAN")] = Texto(l, 223, 225);
        h[QStringLiteral("TIPSER")] = Texto(l, 229, 230);
        h[QStringLiteral("OCOCSP")] = Texto(l, 231, 240);
    }
}

void TdmCobBan::LeTrailerArquivo(const QString& l, int banco)
{
    if (m_htb.isEmpty())
        return;
    if (banco != 341)
        m_htb.last()[QStringLiteral("QTDCPC")] = Numero(l, 30, 35);
}

void TdmCobBan::LeCabecalhoLote(const QString& l, int banco)
{
    const bool itau = banco == 341;
    QVariantMap r;
    r[QStringLiteral("CODFIL")] = FilialAtual;
    r[QStringLiteral("SEQARQ")] = m_sequencia;
    r[QStringLiteral("CBANCO")] = banco;
    r[QStringLiteral("CODLOT")] = Numero(l, 4, 7);
    r[QStringLiteral("LAYLOT")] = Numero(l, 14, 16);
    r[QStringLiteral("TIPDOC")] = Numero(l, 18, 18);
    r[QStringLiteral("DOCEMP")] = Texto(l, 19, 33);
    r[QStringLiteral("CONVEN")] = Texto(l, 34, 53);
    // Agency and account sit one position later than in the file header: 54 to 58 here against 53
    // to 57 there.
    r[QStringLiteral("CODAGE")] = itau ? Numero(l, 55, 58) : Numero(l, 54, 58);
    if (!itau)
        r[QStringLiteral("DIGAGE")] = Texto(l, 59, 59);
    r[QStringLiteral("COD_CC")] = itau ? Texto(l, 67, 71) : Texto(l, 60, 71);
    if (!itau)
        r[QStringLiteral("DIG_CC")] = Texto(l, 72, 72);
    r[QStringLiteral("DIGA_C")] = Texto(l, 73, 73);
    r[QStringLiteral("NOMEMP")] = Texto(l, 74, 103);
    r[QStringLiteral("INFOR1")] = Texto(l, 104, 143);
    r[QStringLiteral("INFOR2")] = Texto(l, 144, 183);
    r[QStringLiteral("SEQRET")] = Numero(l, 184, 191);
    r[QStringLiteral("DATGRA")] = Data(l, 192);
    r[QStringLiteral("DATCRE")] = Data(l, 200);
    m_ltb << r;
}

// The batch totals are kept as the file carries them (no decimal scaling); bank 001 writes
// them over 17 characters.
void TdmCobBan::LeTrailerLote(const QString& l, int banco)
{
    if (m_ltb.isEmpty())
        return;
    QVariantMap& r = m_ltb.last();
    // For bank 001 the first total covers positions 30 to 46, for the others 30 to 44. The next
    // count starts at 47 in both cases, so only the end of each amount moves.
    const int largura = banco == 1 ? 17 : 15;
    r[QStringLiteral("QTDREG")] = Numero(l, 18, 23);
    r[QStringLiteral("QTDTCS")] = Numero(l, 24, 29);
    r[QStringLiteral("VLRTCS")] = Numero(l, 30, 29 + largura);
    r[QStringLiteral("QTDTCV")] = Numero(l, 47, 52);
    r[QStringLiteral("VLRTCV")] = Numero(l, 53, 52 + largura);
    if (banco != 341) {
        r[QStringLiteral("QTDTCO")] = Numero(l, 70, 75);
        r[QStringLiteral("QTDTCA")] = Numero(l, 76, 75 + largura);
        r[QStringLiteral("QTDTCD")] = Numero(l, 93, 98);
        r[QStringLiteral("VLRTCD")] = Numero(l, 99, 98 + largura);
    }
    r[QStringLiteral("NUMAVI")] = Texto(l, 116, 123);
}

void TdmCobBan::LeSegmentoT(const QString& l, int banco, TContadoresRetorno& c)
{
    QVariantMap r = LeSegmento240(l, banco, LeSegmentoT240);
    r[QStringLiteral("CODFIL")] = FilialAtual;
    r[QStringLiteral("SEQARQ")] = m_sequencia;
    r[QStringLiteral("CBANCO")] = banco;
    // The width differs by bank: 9 digits for 341 and 10 for the others, so "123" becomes
    // "000000123" or "0000000123".
    r[QStringLiteral("NOSNUM")] = PreencheZeros(r.value(QStringLiteral("NOSNUM")).toString(), banco == 341 ? 9 : 10);
    // The title in the company: "<branch>/<title>" when written here; a leading character
    // dropped when the bank put one before it.
    QString ide = r.value(QStringLiteral("IDEEMP")).toString();
    // The index is zero-based, so the test looks for a slash as the fifth character, as in
    // "X123/45". The text is then read again from position 107 of the line.
    if (ide.isEmpty())
        ide = QStringLiteral("Nao gerado pelo trvx");
    else if (ide.startsWith(QLatin1Char('8')) || ide.mid(4, 1) == QLatin1String("/"))
        ide = Campo(l, 107, 130).trimmed();
    r[QStringLiteral("IDEEMP")] = ide;
    // An empty reason or one of zeros alone pads to ten zeros and is not counted, while "03"
    // becomes "0000000003" and counts as rejected.
    if (PreencheZeros(r.value(QStringLiteral("MOTOCO")).toString(), 10) != QLatin1String("0000000000"))
        ++c.rejeitados;
    m_rtb << r;
}

void TdmCobBan::LeSegmentoU(const QString& l, int banco)
{
    if (m_rtb.isEmpty())
        return;
    // The U fields join the last T row, so both segments end up in one ZV_RTB record. A key
    // present in both keeps the U value.
    const QVariantMap u = LeSegmento240(l, banco, LeSegmentoU240);
    QVariantMap& r = m_rtb.last();
    for (auto i = u.begin(); i != u.end(); ++i)
        r[i.key()] = i.value();
}

// ------------------------------------------------------------------ one line

QString TdmCobBan::ProcessaLinhaRetorno(const QString& linha, TContadoresRetorno& c)
{
    if (linha.size() != 240)
        return QStringLiteral("Tamanho da linha inválido!");
    const int banco = int(Numero(linha, 1, 3));
    const int tipo = int(Numero(linha, 8, 8));
    // Counted before the type is looked at, so the file trailer includes itself when it compares
    // the total.
    ++c.registros;
    switch (tipo) {
    case 0: {
        if (c.cabecalhoAberto)
            return QStringLiteral("Problemas com o Arquivo. Há dois cabeçalhos de arquivo nele.");
        c.cabecalhoAberto = true;
        // The number is fixed here because the batch and title rows that follow carry it as
        // SEQARQ.
        m_sequencia = ProximaSequenciaArquivo();
        QVariantMap h;
        h[QStringLiteral("CODFIL")] = FilialAtual;
        h[QStringLiteral("SEQUEN")] = m_sequencia;
        h[QStringLiteral("CBANCO")] = banco;
        h[QStringLiteral("TIPDOC")] = Numero(linha, 18, 18);
        // The document is stored as it stands in the file; only the lookup below trims it and pads
        // it with zeros to 14.
        const QString documento = Campo(linha, 19, 32);
        h[QStringLiteral("DOCEMP")] = documento;
        // The row is added before the remaining checks because LeCabecalhoArquivo completes the
        // last one. If a check then fails, Importa discards it.
        m_htb << h;
        if (!EmpresaCadastrada(PreencheZeros(documento.trimmed(), 14)))
            return QStringLiteral("Empresa não cadastrada");
        LeCabecalhoArquivo(linha, banco);
        if (m_htb.last().value(QStringLiteral("TIPENV")).toString() != QLatin1String("2"))
            return QStringLiteral("Este arquivo não é retorno de CNAB!");
        QVariantMap& hh = m_htb.last();
        const QDate dia = Data(linha, 144).toDate();
        // A blank time is midnight; any other that is not a time cancels the import like a bad date.
        const QString textoHora = Campo(linha, 152, 157);
        const QTime hora = textoHora.trimmed().isEmpty() ? QTime(0, 0) : QTime::fromString(textoHora, QStringLiteral("HHmmss"));
        if (!hora.isValid())
            throw EConvertError(QStringLiteral("'%1' não é uma hora válida").arg(textoHora));
        // The date decides: without one DATGER stays null even when a time was given. "134500" is
        // read as 13:45:00.
        hh[QStringLiteral("DATGER")] = dia.isValid() ? QVariant(QDateTime(dia, hora)) : QVariant();
        hh[QStringLiteral("CODARQ")] = Numero(linha, 158, 163);
        hh[QStringLiteral("LAYARQ")] = Numero(linha, 164, 166);
        return QString();
    }
    case 1:
        ++c.lotes;
        // The batch header is the first line of its own count, so the count restarts at 1 and not
        // at 0.
        c.registrosLote = 1;
        if (c.loteAberto)
            return QStringLiteral("Arquivo com problemas. Foi aberto um lote que não foi fechado");
        c.loteAberto = true;
        LeCabecalhoLote(linha, banco);
        return QString();
    case 3:
        // Every detail line counts, even one whose segment is neither T nor U and is not kept,
        // because the batch trailer's total includes it.
        ++c.registrosLote;
        if (Campo(linha, 14, 14) == QLatin1String("T"))
            LeSegmentoT(linha, banco, c);
        else if (Campo(linha, 14, 14) == QLatin1String("U"))
            LeSegmentoU(linha, banco);
        return QString();
    case 5:
        ++c.registrosLote;
        c.loteAberto = false;
        // The trailer was counted just above. A batch with its header, one T, one U and its
        // trailer must state 4.
        if (Numero(linha, 18, 23) != c.registrosLote)
            return QStringLiteral("A informação do número número de registros de um determinado lote é inválido.");
        LeTrailerLote(linha, banco);
        return QString();
    case 9:
        c.cabecalhoAberto = false;
        c.trailerLido = true;
        // A file holding just that batch of 4 lines must state 1 batch and 6 records, the file
        // header and trailer included.
        if (Numero(linha, 18, 23) != c.lotes)
            return QStringLiteral("Informação de número de lotes não é verdadeira!");
        if (Numero(linha, 24, 29) != c.registros)
            return QStringLiteral("Informação de número de registros não é verdadeira!");
        if (!m_htb.isEmpty()) {
            m_htb.last()[QStringLiteral("QTDLOT")] = Numero(linha, 18, 23);
            m_htb.last()[QStringLiteral("QTDREG")] = Numero(linha, 24, 29);
        }
        LeTrailerArquivo(linha, banco);
        return QString();
    default:
        return QStringLiteral("Tipo de linha inválido!");
    }
}

// ------------------------------------------------------------------ the file

void TdmCobBan::Insere(const QString& tabela, const QVariantMap& linha)
{
    // The map's keys become the column names, so a key set in a reader must be a real column of
    // its table. The values travel as parameters and never enter the SQL text.
    const QStringList colunas = linha.keys();
    QStringList parametros;
    for (const QString& c : colunas)
        parametros << QLatin1Char(':') + c;
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("INSERT INTO %1 (%2)").arg(tabela, colunas.join(QStringLiteral(", "))),
                    QStringLiteral("VALUES (%1)").arg(parametros.join(QStringLiteral(", ")))});
    for (auto it = linha.cbegin(); it != linha.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.ExecSQLLote(1);
}

// Queued and sent together (one batch), in the order of the file.
void TdmCobBan::Grava()
{
    TZLoteComandos lote(Conexao());
    for (const QVariantMap& h : std::as_const(m_htb))
        Insere(QStringLiteral("ZV_HTB"), h);
    for (const QVariantMap& r : std::as_const(m_ltb))
        Insere(QStringLiteral("ZV_LTB"), r);
    for (const QVariantMap& r : std::as_const(m_rtb))
        Insere(QStringLiteral("ZV_RTB"), r);
    lote.Envia();
}

bool TdmCobBan::Importa(const QString& arquivo)
{
    Limpa();
    Progresso(0);
    QFile f(arquivo);
    if (arquivo.trimmed().isEmpty() || !f.exists())
        return false;
    // This error is thrown outside the try below, so it reaches the caller, while a missing path
    // just returns false.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Erro ao abrir o arquivo %1: %2").arg(arquivo, f.errorString()));
    QStringList linhas;
    {
        const QByteArray tudo = f.readAll();
        // Latin-1 turns each byte into one character, so the 240-character test and the field
        // positions match the bytes of the file.
        QString texto = QString::fromLatin1(tudo);
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        linhas = texto.split(QLatin1Char('\n'));
        // A final line break leaves an empty last piece: "A\nB\n" splits into three. Removing it
        // keeps the line total right for the progress.
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
    }
    f.close();
    TContadoresRetorno c;
    int atual = 0;
    try {
        QString mensagem;
        for (const QString& linha : std::as_const(linhas)) {
            // Blank lines are skipped but still counted here, so the line number in an error
            // message matches the file.
            ++atual;
            Progresso(int(qlonglong(atual) * 100 / linhas.size()));
            if (linha.trimmed().isEmpty())
                continue;
            mensagem = ProcessaLinhaRetorno(linha, c);
            if (!mensagem.isEmpty())
                break;
        }
        // A file cut short (no file trailer, or a batch left open) is refused like the other
        // structural errors: storing it would settle part of the bank's answer.
        if (mensagem.isEmpty() && c.registros > 0 && (!c.trailerLido || c.loteAberto || c.cabecalhoAberto))
            mensagem = QStringLiteral("Arquivo de retorno incompleto: termina sem o fechamento do lote ou do arquivo. "
                                      "Nada foi gravado.");
        if (!mensagem.isEmpty()) {
            MostraMensagem(mensagem, QString(), 2);
            Limpa();
            Progresso(0);
            return false;
        }
        // The transaction opens only once the whole file was accepted, so a reading error has
        // nothing to undo in the database.
        TTransacaoEscopo t(*Conexao());
        Grava();
        t.Commit();
    } catch (const std::exception& e) {
        // The library's own exceptions give their text through Message(), other standard ones
        // through what().
        const auto* z = dynamic_cast<const Exception*>(&e);
        MostraMensagem(QStringLiteral("Processo cancelado com problemas. Linha: ") + QString::number(atual)
                           + QStringLiteral(". Erro:") + (z ? z->Message() : QString::fromLocal8Bit(e.what())),
                       QString(), 2);
        Limpa();
        Progresso(0);
        return false;
    }
    // The count has to wait for the commit, because the database sets FLGEST on the stored rows.
    // The rejected total comes from the file itself, so the two figures are independent. The lists
    // stay filled after a successful run until the next one starts.
    const int inconsistencias = m_sequencia.isEmpty() ? 0 : ContaInconsistencias(FilialAtual, m_sequencia);
    MostraMensagem(QStringLiteral("Processo encerrado com êxito.\r - Encontradas ") + QString::number(inconsistencias)
                       + QStringLiteral(" inconsistências neste arquivo.") + QStringLiteral("\r")
                       + QStringLiteral(" - Encontrados ") + QString::number(c.rejeitados)
                       + QStringLiteral(" registros rejeitados pelo banco."),
                   QString(), 2);
    Progresso(0);
    return true;
}
