/*
 * Exchanges NF-e requests and answers with a separate issuing program through text files in a
 * folder. An Escreve method builds the base name from the digits that identify the document and
 * hands its tagged lines to GravaRequisicao, which clears the files of an earlier round before
 * writing. The matching LeRetorno method rebuilds that name, blocks while it waits for the answer
 * and passes the bytes to InterpretaRetorno. The base name is the only link between the two
 * halves, so both calls need the same identifying values.
 */
#include "ZVURetornoNFE.h"

#include "ZVUArquivoInteiro.h"
#include "ZVURetornoStatusNFE.h"
#include "ZVUEsperaExterna.h"
#include "ZVUFNGER.h"
#include "ZVUZelvarException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Rounds times pause is the longest wait, 30 x 3000 ms = 90 s. With zero rounds LeRetorno does not
// look for the file and returns null.
int TRetornoNFE::RodadasEspera = 30;
int TRetornoNFE::PausaEspera = 3000;

namespace {

const QString ExtRequisicao = QStringLiteral(".erp");
const QString ExtOk = QStringLiteral(".ok");
const QString ExtErro = QStringLiteral(".erro");
const QString ExtStatus = QStringLiteral(".stat");
const QString ExtCancelamento = QStringLiteral(".canc");
const QString ExtInutilizacao = QStringLiteral(".inut");
const QString ExtCartaCorrecao = QStringLiteral(".cee");

// One part of a file name: trimmed, digits only, filled with zeros on the left.
QString ParteNome(const QString& valor, int tamanho)
{
    const QString v = valor.trimmed();
    // Comparing with '0' and '9' also refuses digits of other scripts, which QChar::isDigit would
    // accept. An empty value passes and becomes all zeros.
    for (QChar c : v)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw TZelvarException(QStringLiteral("O valor \"%1\" não pode compor o nome de um arquivo de NF-e "
                                                  "(só são aceitos dígitos).")
                                       .arg(valor));
    return PreencheEsquerda(v, QLatin1Char('0'), tamanho);
}

QString CaminhoBase(const QString& pasta, const QString& nomeBase)
{
    return IncluiBarraFinal(pasta) + nomeBase;
}

// Failed removals are ignored, since on a first request none of these files need exist. An old
// answer must go because LeRetorno would take it for the new reply; its .ok copy must go because
// QFile::rename does not overwrite an existing file.
void LimpaArquivos(const QString& base, const QString& extRetorno)
{
    for (const QString& arquivo : {base + ExtRequisicao, base + extRetorno, base + ExtOk, base + ExtErro,
                                   base + extRetorno + ExtOk})
        QFile::remove(arquivo);
}

// A line of a request: the tag and the trimmed value.
QByteArray Linha(const char* tag, const QString& valor)
{
    return QByteArray(tag) + valor.trimmed().toUtf8() + "\r\n";
}

// The order matters: the folder is checked before anything is deleted, and old files are deleted
// before the request appears, so the cleaning cannot remove an answer to this request.
void GravaRequisicao(const QString& pasta, const QString& nomeBase, const QString& extRetorno, bool marcaOrdem,
                     const QByteArray& linhas)
{
    TRetornoNFE::ValidaCaminho(pasta);
    const QString base = CaminhoBase(pasta, nomeBase);
    LimpaArquivos(base, extRetorno);
    QFile f(base + ExtRequisicao);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(f.fileName(), f.errorString()));
    QByteArray conteudo;
    if (marcaOrdem)
        conteudo = QByteArray("\xEF\xBB\xBF");
    conteudo += linhas;
    // A short write counts as a failure, and flush empties Qt's buffer so that a full disk is
    // noticed here and not lost in close.
    if (f.write(conteudo) != conteudo.size() || !f.flush())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(f.fileName(), f.errorString()));
    f.close();
}

std::unique_ptr<TRetornoStatusNFE> LeRetorno(const QString& pasta, const QString& nomeBase, const QString& extRetorno)
{
    // A bad folder fails here at once instead of after the whole wait.
    TRetornoNFE::ValidaCaminho(pasta);
    const QString arquivo = CaminhoBase(pasta, nomeBase) + extRetorno;
    bool existe = false;
    // The pause comes before the look, so even an answer already present costs one pause; the loop
    // ends at the round that finds the file.
    for (int rodada = 0; rodada < TRetornoNFE::RodadasEspera && !existe; ++rodada) {
        TEsperaExterna::Pausa(TRetornoNFE::PausaEspera);
        existe = QFileInfo::exists(arquivo);
    }
    std::unique_ptr<TRetornoStatusNFE> retorno;
    if (existe) {
        // If opening, reading or parsing throws, the rename below is not reached and the answer
        // keeps its name.
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
        retorno = TRetornoNFE::InterpretaRetorno(LeArquivoInteiro(f));
        // Closed before the rename, since Windows refuses to rename a file that is still open.
        f.close();
    }
    QFile::rename(arquivo, arquivo + ExtOk);
    return retorno;
}

} // namespace

void TRetornoNFE::ValidaCaminho(const QString& pasta)
{
    if (pasta.trimmed().isEmpty())
        throw Exception(QStringLiteral("TRetornoNFE: Caminho de integração com NF-e (PATNFE) não informado!"));
    const QFileInfo info(pasta);
    if (!info.exists() || !info.isDir())
        throw Exception(
            QStringLiteral("TRetornoNFE: Caminho de integração com NF-e (PATNFE) não existe (ou não pode ser acessado)!"));
}

// The fixed widths stand in for separators: series 1 with number 11 ends in "001000000011", series
// 11 with number 1 in "011000000001".
QString TRetornoNFE::NomeConsultaStatus(const QString& cnpj, const QString& serie, const QString& numero)
{
    return QStringLiteral("cs") + ParteNome(cnpj, 14) + ParteNome(serie, 3) + ParteNome(numero, 9);
}

// Every request ends in .erp, so the prefix is what keeps a cancellation and a status query of the
// same invoice in separate files.
QString TRetornoNFE::NomeCancelamento(const QString& cnpj, const QString& serie, const QString& numero)
{
    return QStringLiteral("canc") + ParteNome(cnpj, 14) + ParteNome(serie, 3) + ParteNome(numero, 9);
}

QString TRetornoNFE::NomeCartaCorrecao(const QString& cnpj, const QString& serie, const QString& numero)
{
    return QStringLiteral("cc") + ParteNome(cnpj, 14) + ParteNome(serie, 3) + ParteNome(numero, 9);
}

QString TRetornoNFE::NomeInutilizacao(const QString& cnpj, const QString& id)
{
    return QStringLiteral("inut") + ParteNome(cnpj, 14) + ParteNome(id, 10);
}

void TRetornoNFE::EscreveConsultaStatus(const QString& pasta, const QString& cnpj, const QString& serie,
                                        const QString& numero, int tipoConsulta)
{
    // Built before any file is touched, so a value with a letter raises while the earlier files
    // are still there. The lines below carry the values only trimmed: series "1" is "001" in the
    // name but "1" in the request.
    const QString nome = NomeConsultaStatus(cnpj, serie, numero);
    QByteArray l = Linha("<versao>", QStringLiteral("1.00")) + Linha("<cnpj>", cnpj) + Linha("<serie>", serie)
        + Linha("<nnf>", numero);
    if (tipoConsulta == 0 || tipoConsulta == 1)
        l += Linha("<tpconsulta>", QString::number(tipoConsulta));
    GravaRequisicao(pasta, nome, ExtStatus, false, l);
}

void TRetornoNFE::EscreveCancelamento(const QString& pasta, const QString& cnpj, const QString& serie,
                                      const QString& numero, const QString& justificativa)
{
    const QString nome = NomeCancelamento(cnpj, serie, numero);
    const QByteArray l = Linha("<versao>", QStringLiteral("1.01")) + Linha("<cnpj>", cnpj) + Linha("<serie>", serie)
        + Linha("<nnf>", numero) + Linha("<xJust>", justificativa);
    GravaRequisicao(pasta, nome, ExtCancelamento, true, l);
}

// The identifier comes before the CNPJ here, while LeRetornoInutilizacao takes the CNPJ first;
// both are strings, so the compiler does not notice a swap.
void TRetornoNFE::EscreveInutilizacao(const QString& pasta, const QString& id, const QString& codigoUf,
                                      const QString& ano, const QString& cnpj, const QString& serie,
                                      const QString& numeroInicial, const QString& numeroFinal,
                                      const QString& justificativa)
{
    const QString nome = NomeInutilizacao(cnpj, id);
    const QByteArray l = Linha("<versao>", QStringLiteral("1.00")) + Linha("<id>", id) + Linha("<cuf>", codigoUf)
        + Linha("<ano>", ano) + Linha("<cnpj>", cnpj) + Linha("<serie>", serie) + Linha("<nnfini>", numeroInicial)
        + Linha("<nnffim>", numeroFinal) + Linha("<xJust>", justificativa);
    GravaRequisicao(pasta, nome, ExtInutilizacao, true, l);
}

void TRetornoNFE::EscreveCartaCorrecao(const QString& pasta, const QString& cnpj, const QString& serie,
                                       const QString& numero, const QString& correcao, int destino)
{
    const QString nome = NomeCartaCorrecao(cnpj, serie, numero);
    QByteArray l = Linha("<versao>", QStringLiteral("1.00")) + Linha("<cnpj>", cnpj) + Linha("<serie>", serie)
        + Linha("<nnf>", numero) + Linha("<xcorrecao>", correcao);
    if (destino == 1 || destino == 2)
        l += Linha("<idsre>", QString::number(destino - 1));
    GravaRequisicao(pasta, nome, ExtCartaCorrecao, false, l);
}

// Padding makes series "1" and "001" equal, so either form finds the answer.
std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeRetornoStatus(const QString& pasta, const QString& cnpj,
                                                                const QString& serie, const QString& numero)
{
    return LeRetorno(pasta, NomeConsultaStatus(cnpj, serie, numero), ExtStatus);
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeRetornoCancelamento(const QString& pasta, const QString& cnpj,
                                                                      const QString& serie, const QString& numero)
{
    return LeRetorno(pasta, NomeCancelamento(cnpj, serie, numero), ExtCancelamento);
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeRetornoCartaCorrecao(const QString& pasta, const QString& cnpj,
                                                                       const QString& serie, const QString& numero)
{
    return LeRetorno(pasta, NomeCartaCorrecao(cnpj, serie, numero), ExtCartaCorrecao);
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeRetornoInutilizacao(const QString& pasta, const QString& cnpj,
                                                                      const QString& id)
{
    return LeRetorno(pasta, NomeInutilizacao(cnpj, id), ExtInutilizacao);
}

// Turns every line-end style into LF, then takes the lines one by one. When a tag is repeated the
// last line wins, and values are stored as text without conversion.
std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::InterpretaRetorno(const QByteArray& conteudo)
{
    auto r = std::make_unique<TRetornoStatusNFE>();
    QByteArray texto = conteudo;
    if (texto.startsWith("\xEF\xBB\xBF"))
        texto.remove(0, 3);
    // CR LF goes first; otherwise each pair would turn into two line breaks.
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    QList<QByteArray> linhas = texto.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    QString motivo;
    for (const QByteArray& bruta : linhas) {
        const QString linha = QString::fromUtf8(bruta);
        QString tag;
        if (linha.contains(QLatin1Char('<')) && linha.contains(QLatin1Char('>')))
            tag = linha.left(linha.indexOf(QLatin1Char('>')) + 1);
        const QString valor = linha.mid(tag.size()).trimmed();
        // Joined without a separator: "<xmotivo>206 NF-e" followed by " inutilizada" gives "206
        // NF-e inutilizada". Text before <xmotivo> is dropped when that tag arrives and kept when
        // it does not.
        if (tag.isEmpty())
            motivo += linha;
        else if (tag == QLatin1String("<xmotivo>"))
            motivo = valor;
        else if (tag == QLatin1String("<versao>"))
            r->Versao = valor;
        else if (tag == QLatin1String("<cnpj>"))
            r->CNPJ = valor;
        else if (tag == QLatin1String("<serie>"))
            r->Serie = valor;
        else if (tag == QLatin1String("<nnf>"))
            r->Numero = valor;
        else if (tag == QLatin1String("<cstat>"))
            r->Status = valor;
        else if (tag == QLatin1String("<dataemissao>") || tag == QLatin1String("<data>"))
            r->Data = valor;
        else if (tag == QLatin1String("<nprot>"))
            r->Protocolo = valor;
        else if (tag == QLatin1String("<chnfe>"))
            r->Chave = valor;
    }
    r->Motivo = motivo;
    return r;
}
