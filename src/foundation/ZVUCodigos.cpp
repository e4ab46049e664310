#include "ZVUCodigos.h"
#include "ZVUTransacao.h"
#include <optional>
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesUniDAC.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kTentativas = 5;

enum class Gemeo { Bde, Uni };

QString Preenche(double valor, int tamanho, QChar preenchimento)
{
    return PreencheEsquerda(QString::number(static_cast<qint64>(valor)), preenchimento, tamanho);
}

double LeNumero(const TZField& campo)
{
    if (campo.IsNull())
        return 0;
    bool ok = false;
    const double v = campo.AsString().trimmed().toDouble(&ok);
    return ok ? v : 0;
}

double MaiorCodigo(Gemeo gemeo, TZQuery* query, const QString& tabela, const QString& colunaFilial,
                   const QString& colunaCodigo, const QString& colunaSerie, const QString& filial,
                   const QString& serie, int tamanho)
{
    const QString nome = tabela.toUpper();
    TSqlAdd sql(query);
    if (nome == QLatin1String("ZV_OPE") || nome == QLatin1String("ZV_LID"))
        sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(MAX(LPAD(ABS(%1),%2,'0')),'0') AS MAIOR ")
                              .arg(colunaCodigo)
                              .arg(tamanho));
    else if (nome == QLatin1String("ZV_TPR"))
        sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(MAX(%1),0) AS MAIOR ").arg(colunaCodigo));
    else if (gemeo == Gemeo::Uni && nome == QLatin1String("ZV_FIN"))
        sql.AdicionaLinha(
            QStringLiteral("SELECT CAST(SUBSTR(COALESCE(MAX(%1),'0000000'),1,7) AS NUMERIC) AS MAIOR ").arg(colunaCodigo));
    else if (gemeo == Gemeo::Uni
             && (nome == QLatin1String("ZV_ORC") || nome == QLatin1String("ZV_PRO") || nome == QLatin1String("ZV_SLI")))
        sql.AdicionaLinha(QStringLiteral("SELECT CAST(COALESCE(MAX(%1),'0') AS NUMERIC) AS MAIOR ").arg(colunaCodigo));
    else
        sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(MAX(%1),'0') AS MAIOR ").arg(colunaCodigo));
    sql.AdicionaLinha(QStringLiteral("  FROM ") + tabela);
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE %1 = :FIL").arg(colunaFilial), QStringLiteral("FIL"), filial);
    if (!colunaSerie.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("   AND %1 = :SER").arg(colunaSerie), QStringLiteral("SER"), serie);
    query->Open();
    const double maior = LeNumero(query->FieldByName(QStringLiteral("MAIOR")));
    query->Close();
    return maior;
}

struct Pedido {
    Gemeo gemeo;
    bool transacaoPropria;
    QString codigoTabela;
    QString descricao;
    TZQuery* dataset;
    QString colunaFilial, colunaCodigo, colunaSerie;
    QString filial, serie;
    int tamanho;
    bool mostraErro;
    QString nomeTabela;
    TZConnection* conexao;
    QChar preenchimento;
};

// The counter row is raised only from the value read: a session that loses the race
// writes nothing and tries again from the row as the database now holds it.
void GravaContador(TZConnection* con, const Pedido& p, bool comSerie, double antigo, double novo)
{
    TZQuery upd(con);
    upd.SQL().Add(QStringLiteral("UPDATE ZV_COD SET ULTCOD = :NOVO"));
    upd.SQL().Add(QStringLiteral(" WHERE FILCOD = :FIL "));
    upd.SQL().Add(QStringLiteral("   AND CODTAB = :TAB "));
    if (comSerie)
        upd.SQL().Add(QStringLiteral("   AND CODSER = :SER"));
    upd.SQL().Add(QStringLiteral("   AND ULTCOD = :ANTIGO"));
    upd.ParamByName(QStringLiteral("NOVO")).SetValue(static_cast<qint64>(novo));
    upd.ParamByName(QStringLiteral("ANTIGO")).SetValue(static_cast<qint64>(antigo));
    upd.ParamByName(QStringLiteral("FIL")).SetValue(p.filial);
    upd.ParamByName(QStringLiteral("TAB")).SetValue(p.codigoTabela);
    if (comSerie)
        upd.ParamByName(QStringLiteral("SER")).SetValue(p.serie);
    if (upd.ExecSQL() != 1)
        throw EDatabaseError(QStringLiteral("O contador de códigos foi alterado por outra sessão."));
}

void InsereContador(TZConnection* con, const Pedido& p, bool comSerie, double valor)
{
    TZQuery ins(con);
    TSqlAdd sql(&ins);
    sql.AdicionaLinha(QStringLiteral("INSERT INTO ZV_COD (CODTAB, FILCOD, ULTCOD") + (comSerie ? QStringLiteral(" , CODSER") : QString())
                      + QStringLiteral(" ) "));
    sql.AdicionaLinha(QStringLiteral("            VALUES (:TAB, :FIL, :ULT") + (comSerie ? QStringLiteral(" , :SER") : QString())
                      + QStringLiteral(" )"));
    sql.AdicionaParametro(QStringLiteral("TAB"), p.codigoTabela);
    sql.AdicionaParametro(QStringLiteral("FIL"), p.filial);
    sql.AdicionaParametro(QStringLiteral("ULT"), static_cast<qint64>(valor));
    if (comSerie)
        sql.AdicionaParametro(QStringLiteral("SER"), p.serie);
    ins.ExecSQL();
}

double ProximoCodigo(const Pedido& p)
{
    const bool uni = p.gemeo == Gemeo::Uni;
    const bool san = uni && p.codigoTabela.compare(QLatin1String("SAN"), Qt::CaseInsensitive) == 0;
    QString tabela = p.nomeTabela;
    if (tabela.isEmpty())
        tabela = san ? QStringLiteral("ZV_FIN") : QStringLiteral("ZV_") + p.codigoTabela;
    tabela = AjustaNomeBanco(tabela);
    const bool comSerie = !p.colunaSerie.isEmpty();
    const QChar preenchimento = uni ? p.preenchimento : QLatin1Char(' ');
    TZConnection* conDs = p.dataset->Connection();
    TZConnection* con = (uni && p.conexao) ? p.conexao : conDs;

    double valor = -1;
    bool sucesso = false;
    // The last attempt lost its counter to another session (not to codes in use).
    bool perdeuParaOutraSessao = false;
    if (!(p.transacaoPropria && conDs->InTransaction())) {
        valor = -2;
        std::unique_ptr<TZQuery> contador(TFuncoesUniDAC::CriaQuery(nullptr, con));
        std::unique_ptr<TZQuery> verifica(TFuncoesUniDAC::CriaQuery(nullptr, con));
        contador->SQL().Add(QStringLiteral("SELECT * FROM ") + AjustaNomeBanco(QStringLiteral("ZV_COD")) + QStringLiteral(" "));
        contador->SQL().Add(QStringLiteral(" WHERE ") + AjustaNomeBanco(QStringLiteral("FILCOD")) + QStringLiteral(" = :FIL "));
        contador->SQL().Add(QStringLiteral("   AND ") + AjustaNomeBanco(QStringLiteral("CODTAB")) + QStringLiteral(" = :TAB"));
        if (comSerie)
            contador->SQL().Add(QStringLiteral("   AND ") + AjustaNomeBanco(QStringLiteral("CODSER")) + QStringLiteral(" = :SER"));
        // In its own transaction the counter row stays locked from its read to the commit:
        // sessions drawing at once take their turns instead of losing the race.
        if (p.transacaoPropria && con == conDs)
            contador->SQL().Add(QStringLiteral(" FOR UPDATE"));

        auto seed = [&] {
            return MaiorCodigo(p.gemeo, verifica.get(), tabela, p.colunaFilial, p.colunaCodigo, p.colunaSerie,
                               p.filial, p.serie, p.tamanho);
        };
        // True when the candidate is already a code of the counted table.
        auto existe = [&](double candidato) {
            QString codigo = Preenche(candidato, p.tamanho, preenchimento);
            if (san)
                codigo += p.filial + QStringLiteral("000");
            TZQuery* q = verifica.get();
            if (p.transacaoPropria) {
                q = p.dataset;
                q->Close();
                q->ParamByName(p.colunaFilial).SetValue(p.filial);
                q->ParamByName(p.colunaCodigo).SetValue(codigo);
                if (comSerie)
                    q->ParamByName(p.colunaSerie).SetValue(p.serie);
            } else {
                TSqlAdd sql(q);
                sql.AdicionaLinha(QStringLiteral("SELECT * "));
                sql.AdicionaLinha(QStringLiteral("  FROM ") + tabela);
                sql.AdicionaLinhaValor(QStringLiteral(" WHERE %1 = :FIL").arg(p.colunaFilial), QStringLiteral("FIL"), p.filial);
                sql.AdicionaLinhaValor(QStringLiteral("   AND %1 = :COD").arg(p.colunaCodigo), QStringLiteral("COD"), codigo);
                if (comSerie)
                    sql.AdicionaLinhaValor(QStringLiteral("   AND %1 = :SER").arg(p.colunaSerie), QStringLiteral("SER"), p.serie);
            }
            q->Open();
            const bool achou = !q->IsEmpty();
            if (q != p.dataset)
                q->Close();
            return achou;
        };

        // Uni twin: after a seed the next candidate follows the kept value; otherwise it
        // follows the counter as read.
        bool seguirContador = true;
        double inserido = -1;
        perdeuParaOutraSessao = false;
        for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
            bool repetir = false;
            bool gravar = false;
            double antigo = 0;
            bool inserir = false;
            std::optional<TTransacaoEscopo> transacao;
            if (p.transacaoPropria)
                transacao.emplace(conDs);
            try {
                contador->Close();
                contador->ParamByName(QStringLiteral("FIL")).SetValue(p.filial);
                contador->ParamByName(QStringLiteral("TAB")).SetValue(p.codigoTabela);
                if (comSerie)
                    contador->ParamByName(QStringLiteral("SER")).SetValue(p.serie);
                contador->Open();
                if (contador->IsEmpty()) {
                    valor = seed();
                    repetir = true;
                    seguirContador = false;
                    if (uni) {
                        InsereContador(con, p, comSerie, valor + 1);
                        inserido = valor + 1;
                    } else {
                        inserir = true;
                    }
                } else {
                    antigo = LeNumero(contador->FieldByName(QStringLiteral("ULTCOD")));
                    double candidato = antigo + 1;
                    if (uni && !seguirContador) {
                        candidato = valor + 1;
                        // Codes up to the counter may have been handed out already,
                        // unless the counter is the row this call created.
                        if (candidato <= antigo && !(candidato == antigo && antigo == inserido))
                            candidato = antigo + 1;
                    }
                    valor = candidato;
                    if (existe(candidato)) {
                        valor = std::max(seed(), candidato);
                        repetir = true;
                        seguirContador = false;
                        gravar = !uni;
                    } else {
                        gravar = true;
                        seguirContador = true;
                    }
                }
            } catch (...) {
                if (transacao)
                    transacao->Rollback();
                throw;
            }
            try {
                if (inserir)
                    InsereContador(con, p, comSerie, valor);
                else if (gravar)
                    GravaContador(con, p, comSerie, antigo, valor);
                if (transacao)
                    transacao->Commit();
                if (!repetir)
                    sucesso = true;
            } catch (const Exception&) {
                if (transacao)
                    transacao->Rollback();
                seguirContador = true;
                repetir = true;
                perdeuParaOutraSessao = true;
                continue;
            }
            perdeuParaOutraSessao = false;
            if (!repetir)
                break;
        }
    }

    if (valor < 1) {
        if (p.mostraErro)
            MostraMensagem(QStringLiteral("Não foi possível encontrar o próximo código para ") + p.descricao,
                           QStringLiteral("Erro nº ") + QString::number(valor), 0);
        if (!p.transacaoPropria) {
            p.dataset->Cancel();
            p.dataset->Insert();
        }
        return valor;
    }
    if (!sucesso)
        throw TZelvarException(QStringLiteral("Não foi possível encontrar o próximo código para ") + p.descricao
                               + (perdeuParaOutraSessao
                                      ? QStringLiteral(": outros usuários estavam tirando códigos ao mesmo tempo. Tente novamente.")
                                      : QStringLiteral(": após %1 tentativas os códigos encontrados continuam em uso.")
                                            .arg(kTentativas)));
    if (!p.transacaoPropria && !(uni && p.codigoTabela.compare(QLatin1String("SAN"), Qt::CaseInsensitive) == 0)) {
        p.dataset->FieldByName(p.colunaCodigo).SetValue(Preenche(valor, p.tamanho, preenchimento));
        p.dataset->FieldByName(p.colunaFilial).SetValue(p.filial);
        if (comSerie)
            p.dataset->FieldByName(p.colunaSerie).SetValue(p.serie);
        if (TZField* signat = p.dataset->FindField(QStringLiteral("SIGNAT")))
            signat->SetValue(2);
    }
    return valor;
}

} // namespace

double ObtemProximoCodigoSerie(bool transacaoPropria, const QString& codigoTabela, const QString& descricao,
                               TZQuery* dataset, const QString& colunaFilial, const QString& colunaCodigo,
                               const QString& colunaSerie, const QString& filial, const QString& serie, int tamanho,
                               bool mostraErro, const QString& nomeTabela)
{
    return ProximoCodigo({Gemeo::Bde, transacaoPropria, codigoTabela, descricao, dataset, colunaFilial, colunaCodigo,
                          colunaSerie, filial, serie, tamanho, mostraErro, nomeTabela, nullptr, QLatin1Char(' ')});
}

double ObtemProximoCodigo(bool transacaoPropria, const QString& codigoTabela, const QString& descricao,
                          TZQuery* dataset, const QString& colunaFilial, const QString& colunaCodigo,
                          const QString& filial, int tamanho, bool mostraErro, const QString& nomeTabela)
{
    return ObtemProximoCodigoSerie(transacaoPropria, codigoTabela, descricao, dataset, colunaFilial, colunaCodigo,
                                   QString(), filial, QString(), tamanho, mostraErro, nomeTabela);
}

double ObtemProximoCodigoSerieUni(bool transacaoPropria, const QString& codigoTabela, const QString& descricao,
                                  TZQuery* dataset, const QString& colunaFilial, const QString& colunaCodigo,
                                  const QString& colunaSerie, const QString& filial, const QString& serie, int tamanho,
                                  bool mostraErro, const QString& nomeTabela, TZConnection* conexao,
                                  QChar preenchimento)
{
    return ProximoCodigo({Gemeo::Uni, transacaoPropria, codigoTabela, descricao, dataset, colunaFilial, colunaCodigo,
                          colunaSerie, filial, serie, tamanho, mostraErro, nomeTabela, conexao, preenchimento});
}

double ObtemProximoCodigoUni(bool transacaoPropria, const QString& codigoTabela, const QString& descricao,
                             TZQuery* dataset, const QString& colunaFilial, const QString& colunaCodigo,
                             const QString& filial, int tamanho, bool mostraErro, const QString& nomeTabela,
                             TZConnection* conexao, QChar preenchimento)
{
    return ObtemProximoCodigoSerieUni(transacaoPropria, codigoTabela, descricao, dataset, colunaFilial, colunaCodigo,
                                      QString(), filial, QString(), tamanho, mostraErro, nomeTabela, conexao,
                                      preenchimento);
}

double ObtemMaiorCodigo(TZQuery* query, const QString& tabela, const QString& colunaFilial,
                        const QString& colunaCodigo, const QString& colunaSerie, const QString& filial,
                        const QString& serie, int tamanho)
{
    return MaiorCodigo(Gemeo::Bde, query, tabela, colunaFilial, colunaCodigo, colunaSerie, filial, serie, tamanho);
}

double ObtemMaiorCodigoUni(TZQuery* query, const QString& tabela, const QString& colunaFilial,
                           const QString& colunaCodigo, const QString& colunaSerie, const QString& filial,
                           const QString& serie, int tamanho)
{
    return MaiorCodigo(Gemeo::Uni, query, tabela, colunaFilial, colunaCodigo, colunaSerie, filial, serie, tamanho);
}

void ObtemProximaSequencia(const QString& nome, const QString& chave, TZConnection* conexao, int tipo,
                           QString& valor)
{
    std::unique_ptr<TZQuery> q(TFuncoesUniDAC::CriaQuery(nullptr, conexao ? conexao : ConexaoPadrao()));
    if (tipo == 0) {
        q->SQL().Add(QStringLiteral("SELECT SQUID.NEXTVAL FROM DUAL"));
    } else if (tipo == 1) {
        q->SQL().Add(QStringLiteral("SELECT NEXTVAL('SQUID') FROM DUAL"));
    } else {
        q->SQL().Add(QStringLiteral("SELECT ProximoCodigo( "));
        q->SQL().Add(QStringLiteral("       CAST(:NOME AS VARCHAR), CAST(:CHAVE AS VARCHAR)  "));
        q->SQL().Add(QStringLiteral("       ) AS NEXTVAL   "));
        q->SQL().Add(QStringLiteral("  FROM DUAL           "));
        q->ParamByName(QStringLiteral("NOME")).SetValue(nome);
        q->ParamByName(QStringLiteral("CHAVE")).SetValue(chave);
    }
    q->Open();
    valor = q->FieldByName(QStringLiteral("NEXTVAL")).AsString();
}
