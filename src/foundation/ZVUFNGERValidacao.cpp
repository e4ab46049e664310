#include "ZVUFNGERValidacao.h"

#include "ZVInscricaoEstadual.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"

#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

namespace {

QString g_biblioteca;

using TConsisteInscricao = int (*)(const char*, const char*);

void MontaCondicoesCompra(TSqlAdd& sql, const QString& filialFornecedor, const QString& fornecedor,
                          const QString& serie, const QString& subserie)
{
    sql.AdicionaFormatoSql(QStringLiteral("WHERE CMP.FILFOR = '%s'  "), true, {filialFornecedor});
    sql.AdicionaFormatoSql(QStringLiteral("  AND CMP.CODFOR = '%s'  "), true, {fornecedor});
    sql.AdicionaFormatoSql(QStringLiteral("  AND CMP.CODSER = '%s'  "), true, {serie});
    if (subserie.trimmed().isEmpty())
        sql.AdicionaLinha(QStringLiteral("  AND CMP.SUBSER IS NULL   "));
    else
        sql.AdicionaFormatoSql(QStringLiteral("  AND CMP.SUBSER = '%s'  "), true, {subserie});
}

} // namespace

bool ValidaEan(const QString& codigo)
{
    const QString limpo = codigo.trimmed();
    const int n = limpo.length();
    if (codigo.toUpper().contains(QRegularExpression(QStringLiteral("[A-Z]"))) || (n != 8 && n != 13))
        return false;
    const QString literal = QuotedStr(limpo);
    TZQuery q(ConexaoPadrao());
    q.ParamCheck = false;
    q.SQL().Add(QStringLiteral("select %1(substr(TRIM(%2), 1, length(TRIM(%2))-1)) as EAN from dual")
                    .arg(n == 8 ? QStringLiteral("EAN8") : QStringLiteral("EAN"), literal));
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("EAN")).AsString() == codigo;
}

void DefineBibliotecaInscricaoEstadual(const QString& biblioteca)
{
    g_biblioteca = biblioteca;
}

QString BibliotecaInscricaoEstadual()
{
    if (!g_biblioteca.isEmpty())
        return g_biblioteca;
    // A site that keeps the tax authorities' library names it in the local INI file.
    return TIniFile(ObtemArquivoIni())
        .ReadString(QStringLiteral("InscricaoEstadual"), QStringLiteral("Biblioteca"), QString())
        .trimmed();
}

uint8_t ValidaInscricaoEstadual(const QString& uf, const QString& inscricao, bool mostraResultado)
{
    const QByteArray ie = inscricao.toLatin1();
    const QByteArray estado = uf.toLatin1();
    const QString nomeBiblioteca = BibliotecaInscricaoEstadual();
    uint8_t resultado;
    if (nomeBiblioteca.isEmpty()) {
        resultado = static_cast<uint8_t>(ConsisteInscricaoEstadual(ie.constData(), estado.constData()) & 0xFF);
    } else {
        // As the message asks: a library copied into the program's folder is found there
        // first, then by the system's search path.
        QString caminho = nomeBiblioteca;
        if (QFileInfo(caminho).isRelative() && QFileInfo::exists(ObtemPastaPrograma() + caminho))
            caminho = ObtemPastaPrograma() + caminho;
        QLibrary biblioteca(caminho);
        if (!biblioteca.load())
            throw Exception(QStringLiteral(" \"") + nomeBiblioteca
                            + QStringLiteral("\" não encontrada. Favor copiá-la para a pasta do executável. "));
        auto funcao = reinterpret_cast<TConsisteInscricao>(biblioteca.resolve("ConsisteInscricaoEstadual"));
        if (funcao == nullptr) {
            biblioteca.unload();
            throw Exception(QStringLiteral("Download não encontrado na Dll"));
        }
        resultado = static_cast<uint8_t>(funcao(ie.constData(), estado.constData()) & 0xFF);
        biblioteca.unload();
    }
    if (mostraResultado) {
        const QString texto = resultado == 0   ? QStringLiteral("Inscrição válida.")
                              : resultado == 1 ? QStringLiteral("Inscrição inválida.")
                                               : QStringLiteral("Parâmetros inválidos.");
        MostraMensagem(texto, TituloSistema, 2);
    }
    return resultado;
}

bool LocalizaNotaCompra(const QString& filialFornecedor, const QString& fornecedor, const QString& serie,
                        const QString& subserie, const QString& codigoAvulso, QString& numero)
{
    TZQuery q(ConexaoPadrao());
    TSqlAdd sql(&q);
    sql.AdicionaLinha(QStringLiteral("SELECT CMP.FILFOR,CMP.CODFOR,CMP.CODSER,CMP.SUBSER,CMP.NUMNOT    "));
    sql.AdicionaLinha(QStringLiteral("FROM TV_CMP CMP              "));
    MontaCondicoesCompra(sql, filialFornecedor, fornecedor, serie, subserie);
    sql.AdicionaFormatoSql(QStringLiteral("  AND CMP.CODAVU = '%s'  "), true, {codigoAvulso});
    sql.AdicionaLinha(QStringLiteral("  AND CMP.SEQCAN IS NULL   "));
    q.Open();
    if (q.IsEmpty())
        return false;
    numero = q.FieldByName(QStringLiteral("NUMNOT")).AsString();
    return true;
}

bool ObtemTipoDocumentoCompra(const QString& filialFornecedor, const QString& fornecedor, const QString& serie,
                              const QString& subserie, const QString& numero, QString& tipo)
{
    TZQuery q(ConexaoPadrao());
    TSqlAdd sql(&q);
    sql.AdicionaLinha(QStringLiteral("SELECT CMP.FILFOR,CMP.CODFOR,CMP.CODSER,CMP.SUBSER,CMP.NUMNOT,    "));
    sql.AdicionaLinha(QStringLiteral("       CASE WHEN CMP.TIPNOT = 'F' THEN 'Fatura'"));
    sql.AdicionaLinha(QStringLiteral("            WHEN TRA.FILICO IS NOT NULL THEN 'Transferência'"));
    sql.AdicionaLinha(QStringLiteral("            WHEN CMP.TIPPAR = 'F' THEN 'Compra'"));
    sql.AdicionaLinha(QStringLiteral("            WHEN CMP.TIPPAR = 'T' THEN 'Frete'"));
    sql.AdicionaLinha(QStringLiteral("            WHEN CMP.TIPPAR IS NULL THEN 'Título'"));
    sql.AdicionaLinha(QStringLiteral("            ELSE 'Desconhecido' END AS TIPODOC"));
    sql.AdicionaLinha(QStringLiteral("FROM TV_CMP CMP LEFT JOIN ZV_TRA TRA ON CMP.CODFIL = TRA.FILICO AND CMP.SEQUEN = TRA.SEQICO"));
    MontaCondicoesCompra(sql, filialFornecedor, fornecedor, serie, subserie);
    sql.AdicionaFormatoSql(QStringLiteral("  AND CMP.NUMNOT = '%s'  "), true, {numero});
    sql.AdicionaLinha(QStringLiteral("  AND CMP.SEQCAN IS NULL   "));
    q.Open();
    if (q.IsEmpty())
        return false;
    tipo = q.FieldByName(QStringLiteral("TIPODOC")).AsString();
    return true;
}

uint8_t ValidaInscricaoEstadualDetalhada(const QString& uf, const QString& inscricao)
{
    if (!BibliotecaInscricaoEstadual().isEmpty())
        return ValidaInscricaoEstadual(uf, inscricao, false);
    const QByteArray ie = inscricao.toLatin1();
    const QByteArray estado = uf.toLatin1();
    return static_cast<uint8_t>(ConsisteInscricaoEstadualDetalhe(ie.constData(), estado.constData()) & 0xFF);
}
