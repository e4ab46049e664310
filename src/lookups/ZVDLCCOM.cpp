#include "ZVDLCCOM.h"

#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"

const QString MsgNovaSerie = QStringLiteral(
    "Nova Série, cadastramento será realizado pelo sistema, sendo necessária a autorização \"42 - Configurar Sistema\".");
const QString MsgSerieDesativada = QStringLiteral(
    "Série desativada, ativamento será realizado pelo sistema, sendo necessária a autorização \"42 - Configurar Sistema\"");
const QString MsgSemPermissaoNovaSerie =
    QStringLiteral("Usuário sem permissão \"42 - Configurar Sistema\", impedindo cadastrar nova série.");
const QString MsgSemPermissaoAtivarSerie =
    QStringLiteral("Usuário sem permissão \"42 - Configurar Sistema\", impedindo ativar série desativada.");

namespace {
const int PermissaoConfigurarSistema = 42;
const QString Aviso = QStringLiteral("Aviso");
const int Informacao = 2;
} // namespace

TSerieFiscal MontaSerieFiscal(const QString& serie, const QString& subserie, QChar origem)
{
    TSerieFiscal s;
    s.serexp = serie.toUpper();
    s.codser = serie.left(2).toUpper();
    // A subseries longer than 3 stays as it is.
    s.subser = PreencheEsquerda(subserie, QLatin1Char(' '), 3);
    s.subexp = s.subser.mid(1, 2);
    if (origem == QLatin1Char('C'))
        s.nomser = QStringLiteral("Série de Compra");
    else if (origem == QLatin1Char('F'))
        s.nomser = QStringLiteral("Série de Frete");
    return s;
}

namespace {
// Asks a user for permission 42; shows the refusal text and answers false when not given.
bool Autorizado(const QString& filialUsuario, const QString& codigoUsuario, const QString& recusa)
{
    QString filial = filialUsuario, codigo = codigoUsuario;
    if (AutorizaPermissao(filial, codigo, PermissaoConfigurarSistema, false) == 0)
        return true;
    MostraMensagem(recusa, Aviso, Informacao);
    return false;
}

// Runs the write on the caller's transaction, or on one of its own that it commits.
void Grava(TZConnection* conexao, TZQuery& q)
{
    TTransacaoEscopo transacao(conexao);
    q.ExecSQL();
    transacao.Commit();
}
} // namespace

bool ValidaSerie(const QString& serie, const QString& subserie, const QString& filialUsuario,
                 const QString& codigoUsuario, QChar origem, TZConnection* conexao)
{
    const TSerieFiscal s = MontaSerieFiscal(serie, subserie, origem);
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    TZQuery q(c);

    // The series may come from a supplier's file: every value is bound.
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT * FROM ZV_FIS"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE ORIGEM = :ORIGEM"), QStringLiteral("ORIGEM"), QString(origem));
    sql.AdicionaLinhaValor(QStringLiteral("AND CODSER = :CODSER"), QStringLiteral("CODSER"), s.codser);
    if (s.subser != QLatin1String("000"))
        sql.AdicionaLinhaValor(QStringLiteral("AND SUBSER = :SUBSER"), QStringLiteral("SUBSER"), s.subser);
    q.Open();
    const bool existe = !q.IsEmpty();
    const bool desativada = existe && q.FieldByName(QStringLiteral("SERATI")).AsString() == QLatin1String("F");
    q.Close();

    if (existe && !desativada)
        return true;

    if (!existe) {
        MostraMensagem(MsgNovaSerie, Aviso, Informacao);
        if (!Autorizado(filialUsuario, codigoUsuario, MsgSemPermissaoNovaSerie))
            return false;
        TSqlAdd ins(q);
        ins.AdicionaLinha(QStringLiteral("INSERT INTO ZV_FIS"));
        ins.AdicionaLinha(QStringLiteral("(ORIGEM,CODSER,SUBSER,SEREXP,SUBEXP,EXPORT,NOMSER,SERATI)  VALUES  "));
        ins.AdicionaLinhaValor(QStringLiteral("(:ORIGEM , "), QStringLiteral("ORIGEM"), QString(origem));
        ins.AdicionaLinhaValor(QStringLiteral(" :CODSER , "), QStringLiteral("CODSER"), s.codser);
        ins.AdicionaLinhaValor(QStringLiteral(" :SUBSER , "), QStringLiteral("SUBSER"), s.subser);
        ins.AdicionaLinhaValor(QStringLiteral(" :SEREXP , "), QStringLiteral("SEREXP"), s.serexp);
        ins.AdicionaLinhaValor(QStringLiteral(" :SUBEXP , "), QStringLiteral("SUBEXP"), s.subexp);
        ins.AdicionaLinha(QStringLiteral(" 'F'  , "));
        ins.AdicionaLinhaValor(QStringLiteral(" :NOMSER , "), QStringLiteral("NOMSER"), s.nomser);
        ins.AdicionaLinha(QStringLiteral(" 'T')"));
        Grava(c, q);
        return true;
    }

    MostraMensagem(MsgSerieDesativada, Aviso, Informacao);
    if (!Autorizado(filialUsuario, codigoUsuario, MsgSemPermissaoAtivarSerie))
        return false;
    // No origin condition: the series is made active again for every origin.
    TSqlAdd upd(q);
    upd.AdicionaLinha(QStringLiteral("UPDATE ZV_FIS SET SERATI = 'T'"));
    upd.AdicionaLinhaValor(QStringLiteral(" WHERE CODSER = :CODSER"), QStringLiteral("CODSER"), s.codser);
    upd.AdicionaLinhaValor(QStringLiteral("AND SUBSER = :SUBSER"), QStringLiteral("SUBSER"), s.subser);
    Grava(c, q);
    return true;
}
