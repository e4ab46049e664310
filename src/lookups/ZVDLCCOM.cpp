/*
 * Checks and registers fiscal series, and builds and runs the statements of the purchase search.
 * The series check derives the column values, looks for a row, and writes only after a user has
 * authorised it. The search turns the filter structure into one statement, which is left on the
 * module's main query for the caller to open. The direct reads borrow that same query, replacing
 * its statement and closing it again, so a search must be built anew after any of them.
 */
#include "ZVDLCCOM.h"

#include "ZVUAutorizacao.h"
#include "ZVUDataHora.h"
#include "ZVURegistroJanelas.h"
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
// The number is also written out in the four message texts above, which must change with it.
const int PermissaoConfigurarSistema = 42;
const QString Aviso = QStringLiteral("Aviso");
const int Informacao = 2;
} // namespace

TSerieFiscal MontaSerieFiscal(const QString& serie, const QString& subserie, QChar origem)
{
    // Example: series "nfe1" with subseries "1" gives SEREXP "NFE1", CODSER "NF" and a SUBSER of
    // two blanks and "1".
    TSerieFiscal s;
    s.serexp = serie.toUpper();
    s.codser = serie.left(2).toUpper();
    // A subseries longer than 3 stays as it is.
    s.subser = PreencheEsquerda(subserie, QLatin1Char(' '), 3);
    // Takes the second and third characters of the padded text, so "001" gives "01". It relies on
    // the padding having been done first.
    s.subexp = s.subser.mid(1, 2);
    // Any other origin leaves the name empty; the row can still be built and inserted.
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
    // The authorisation call gets local copies, so the caller's texts stay as they are whatever it
    // does with them.
    QString filial = filialUsuario, codigo = codigoUsuario;
    // Zero is the only answer taken as granted; every other value ends in the refusal text.
    if (AutorizaPermissao(filial, codigo, PermissaoConfigurarSistema, false) == 0)
        return true;
    MostraMensagem(recusa, Aviso, Informacao);
    return false;
}

// Runs the write on the caller's transaction, or on one of its own that it commits.
void Grava(TZConnection* conexao, TZQuery& q)
{
    // When ExecSQL throws, Commit is not reached and the guard leaves scope uncommitted while the
    // error travels on to the caller.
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
    // The test is on the padded text: "000" drops the condition, while a typed "0" has become two
    // blanks and a zero and is compared as such.
    if (s.subser != QLatin1String("000"))
        sql.AdicionaLinhaValor(QStringLiteral("AND SUBSER = :SUBSER"), QStringLiteral("SUBSER"), s.subser);
    q.Open();
    const bool existe = !q.IsEmpty();
    // The field is read only when there is a row. Only 'F' counts as deactivated; a null or any
    // other value passes as active.
    const bool desativada = existe && q.FieldByName(QStringLiteral("SERATI")).AsString() == QLatin1String("F");
    // Both answers are kept in local flags before closing, because the same query object carries
    // the insert or the update further down.
    q.Close();

    if (existe && !desativada)
        return true;

    if (!existe) {
        MostraMensagem(MsgNovaSerie, Aviso, Informacao);
        if (!Autorizado(filialUsuario, codigoUsuario, MsgSemPermissaoNovaSerie))
            return false;
        TSqlAdd ins(q);
        ins.AdicionaLinha(QStringLiteral("INSERT INTO ZV_FIS"));
        // The values below must keep the order of this column list. Six are bound; EXPORT and
        // SERATI are the fixed 'F' and 'T'.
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

    // Reached only when a row was found and its SERATI is 'F'; the other two cases have already
    // returned.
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

// ------------------------------------------------------------------ purchase search

namespace {
// A text of blanks only counts as not filled in.
bool Preenchido(const QString& t) { return !t.trimmed().isEmpty(); }
} // namespace

bool TFiltroCompra::NotaIdentificada() const
{
    // The subseries is not required. The conditions asked for here are the ones under which the
    // statement compares supplier, series and number, so the search stays narrow when situation
    // and period are left out.
    return fornecedor && documento && Preenchido(filFornecedor) && Preenchido(codFornecedor) && Preenchido(serie) &&
           Preenchido(numero);
}

bool CompraSelecionavel(const QString& flgest, bool comFrete) { return flgest != QLatin1String("D") && !comFrete; }

int FiguraSituacaoCompra(const QString& flgest, bool comFrete)
{
    // The freight test comes first and wins: a returned purchase ('D') attached to a freight
    // document gets 29, not 9.
    if (comFrete)
        return 29;
    if (flgest == QLatin1String("Q"))
        return 50;
    if (flgest == QLatin1String("D"))
        return 9;
    return 24;
}

void MontaSqlCompras(TSqlAdd& sql, const TFiltroCompra& f)
{
    auto linha = [&](const QString& l) { sql.AdicionaLinha(l); };
    // Values go through the quoting routine here; the lines passed to the plain helper are fixed
    // text or parts already quoted or built by a routine.
    auto valor = [&](const QString& prefixo, const QString& texto) { sql.AdicionaLinha(prefixo + QuotedStr(texto)); };

    // Every row starts with VIRTUAL 'F', that is, unticked.
    linha(QStringLiteral("SELECT TO_CHAR('F') AS VIRTUAL, COM.FLGEST,COM.CODFIL,COM.SEQUEN,"));
    linha(QStringLiteral("COM.NUMNOT,COM.DATCMP,COM.DATOPE,COM.CODSER,COM.SUBSER,COM.FILFRE,COM.SEQFRE,"));
    linha(QStringLiteral("COM.FILFOR,COM.CODFOR,COM.SEQCAN,FORN.NOMCLI,FORN.ULTNOM,"));
    // At most one of the two freight sources has a row for a purchase, so COALESCE picks the one
    // that matched and gives null when neither did.
    linha(QStringLiteral("COALESCE(FRE.CODSER,FRC.CODSER) AS FRECODSER,COALESCE(FRE.SUBSER,FRC.SUBSER) AS FRESUBSER,"));
    linha(QStringLiteral("COALESCE(FRE.NUMNOT,FRC.NUMNOT) AS FRENUMNOT,"));
    linha(QStringLiteral("TRA.NOMCLI AS TRANOMCLI,TRA.ULTNOM AS TRAULTNOM,"));
    linha(QStringLiteral("COM.CHAVEA"));
    linha(QStringLiteral("FROM TV_COM COM INNER JOIN TV_FOR FORN ON COM.FILFOR = FORN.FILCLI AND COM.CODFOR = FORN.CODCLI"));
    // The freight document as TV_FRE gives it (a transport bill, else a carrier's bill of the
    // purchase register), read from the two tables by their keys: PostgreSQL cannot carry a
    // join's key into the second part of that union (a part with conditions), so a join to the
    // view read every carrier's bill of ZV_COM once per purchase listed.
    linha(QStringLiteral("LEFT OUTER JOIN ZV_FRE FRE  ON COM.SEQFRE = FRE.SEQUEN AND COM.FILFRE = FRE.CODFIL"));
    // FRE.SEQUEN is null only when the first join found nothing, which makes this the fallback.
    // The TIPPAR condition belongs in the ON part: in WHERE it would drop every purchase that has
    // no carrier's bill.
    linha(QStringLiteral("LEFT OUTER JOIN TV_COM FRC  ON FRE.SEQUEN IS NULL AND COM.SEQFRE = FRC.SEQUEN AND COM.FILFRE = FRC.CODFIL"
                         " AND FRC.TIPPAR = 'T'"));
    // The carrier is found through whichever freight source matched. Without one the keys are
    // null, no carrier joins, and the purchase is still listed.
    linha(QStringLiteral("LEFT OUTER JOIN TV_TRA TRA  ON COALESCE(FRE.FILFOR,FRC.FILFOR) = TRA.FILCLI"
                         " AND COALESCE(FRE.CODFOR,FRC.CODFOR) = TRA.CODCLI"));
    // Gives every optional condition below something to follow with AND.
    linha(QStringLiteral(" WHERE 1=1"));
    if (f.multipla)
        linha(QStringLiteral("AND COM.TIPNOT <> 'F'"));
    if (f.filial)
        valor(QStringLiteral("AND COM.CODFIL = "), f.codFilial);
    // The supplier key is used whole or not at all: with the tick set but only the branch filled
    // in, no supplier condition is added.
    if (f.fornecedor && Preenchido(f.filFornecedor) && Preenchido(f.codFornecedor)) {
        valor(QStringLiteral("AND COM.FILFOR = "), f.filFornecedor);
        valor(QStringLiteral("AND COM.CODFOR = "), f.codFornecedor);
    }
    // Unlike the supplier key, each part of the document filters by itself, so a number alone is
    // enough to search on.
    if (f.documento) {
        if (Preenchido(f.serie))
            valor(QStringLiteral("AND COM.CODSER = "), f.serie);
        if (Preenchido(f.subserie))
            valor(QStringLiteral("AND COM.SUBSER = "), f.subserie);
        if (Preenchido(f.numero))
            valor(QStringLiteral("AND COM.NUMNOT = "), f.numero);
    }
    // A fully identified note is found whatever its situation or date. For example, a returned
    // purchase outside the period still appears even when only open ones are ticked.
    if (!f.NotaIdentificada()) {
        QStringList situacoes;
        if (f.quitada)
            situacoes << QStringLiteral("'Q'");
        if (f.aberta)
            situacoes << QStringLiteral("'A'");
        if (f.devolvida)
            situacoes << QStringLiteral("'D'");
        // No situation ticked: every situation.
        if (!situacoes.isEmpty())
            linha(QStringLiteral("AND COM.FLGEST IN (%1)").arg(situacoes.join(QLatin1Char(','))));
        // Both dates are needed; a single valid date sets no limit.
        if (f.inicial.isValid() && f.final.isValid())
            linha(QStringLiteral("AND ") + MontaPeriodoDatas(QStringLiteral("COM.DATCMP"), f.inicial, f.final));
    }
    // COALESCE reads a missing FINNFE as '0'. A bare comparison with null is not true in SQL, so
    // those purchases would otherwise vanish from the list.
    if (!f.admiteComplementar)
        linha(QStringLiteral("AND COALESCE(COM.FINNFE,'0') <> '2'"));
    // By the same reading, asking for '0' also finds purchases with no FINNFE stored.
    if (f.finalidade)
        valor(QStringLiteral("AND COALESCE(COM.FINNFE,'0') = "), f.finNFe);
    // Every value other than 0 and 1, the default -1 included, sorts by branch, supplier, series,
    // subseries and number.
    if (f.ordenacao == 0) {
        linha(QStringLiteral(" ORDER BY COM.DATCMP"));
    } else if (f.ordenacao == 1) {
        linha(QStringLiteral(" ORDER BY COM.DOCUME"));
    } else {
        linha(QStringLiteral(" ORDER BY COM.CODFIL,COM.FILFOR,COM.CODFOR,COM.CODSER,"));
        linha(QStringLiteral("COM.SUBSER,COM.NUMNOT"));
    }
}

TdmAchaCom* dmAchaCom = nullptr;

TdmAchaCom* CriaDmAchaCom()
{
    // The shared module is built without an owner and on the default connection; later calls
    // return the same object until it is destroyed.
    if (!dmAchaCom)
        dmAchaCom = new TdmAchaCom();
    return dmAchaCom;
}

static TRegistraCriacaoInicial s_registro(300, "dmAchaCom", [](QObject*) -> QObject* { return CriaDmAchaCom(); });

TdmAchaCom::TdmAchaCom(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaCom"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    // Each query has the module as parent and is destroyed with it.
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qrDin_Compra = nova("qrDin_Compra");
    // Changes to rows are held in the cache instead of being posted at once. The tick column needs
    // this, as it is a constant of the statement with no table column behind it.
    qrDin_Compra->CachedUpdates = true;
    Fornecedor = nova("Fornecedor");
    Fornecedor->SQL().Add(QStringLiteral("SELECT NOMCLI,ULTNOM"));
    Fornecedor->SQL().Add(QStringLiteral("  FROM TV_FOR"));
    // The two parameter names must match those set in AbreFornecedor.
    Fornecedor->SQL().Add(QStringLiteral(" WHERE FILCLI = :FILFOR"));
    Fornecedor->SQL().Add(QStringLiteral("   AND CODCLI = :CODFOR"));
    qrDin_BuscaCompra = nova("qrDin_BuscaCompra");
    qrDin_BuscaCompra->SQL().Add(QStringLiteral("SELECT *"));
    qrDin_BuscaCompra->SQL().Add(QStringLiteral("  FROM ZV_COM"));
}

TdmAchaCom::~TdmAchaCom()
{
    if (dmAchaCom == this)
        dmAchaCom = nullptr;
}

void TdmAchaCom::AbreLeitura()
{
    // A filter left on by the list could hide the row just read, and the emptiness test would then
    // report a purchase that exists as missing.
    qrDin_Compra->SetFiltered(false);
    qrDin_Compra->OnFilterRecord = nullptr;
    qrDin_Compra->Open();
}

bool TdmAchaCom::ExisteCompra(const QString& filial, const QString& sequencia)
{
    // Only two blank halves are turned away here. With one half filled in, the query runs and the
    // comparison decides.
    if ((filial + sequencia).trimmed().isEmpty())
        return false;
    // The statement and rows of a search held by this query are lost from here on.
    qrDin_Compra->Close();
    TSqlAdd sql(qrDin_Compra);
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL,SEQUEN,TO_CHAR('F') AS VIRTUAL"));
    sql.AdicionaLinha(QStringLiteral("FROM TV_COM"));
    sql.AdicionaLinha(QStringLiteral(" WHERE CODFIL = ") + QuotedStr(filial));
    sql.AdicionaLinha(QStringLiteral("AND SEQUEN = ") + QuotedStr(sequencia));
    AbreLeitura();
    const bool existe = !qrDin_Compra->IsEmpty();
    qrDin_Compra->Close();
    return existe;
}

bool TdmAchaCom::ObtemDadosCompra(const QString& filial, const QString& sequencia, TDadosCompra& dados)
{
    if (filial.trimmed().isEmpty() || sequencia.trimmed().isEmpty())
        return false;
    // Controls attached to the shared query would otherwise follow the temporary read. Each
    // disable needs its matching enable, so both the normal path and the error path restore them.
    qrDin_Compra->DisableControls();
    bool achou = false;
    try {
        qrDin_Compra->Close();
        TSqlAdd sql(qrDin_Compra);
        sql.AdicionaLinha(QStringLiteral("SELECT FILFOR,CODFOR,CODSER,SUBSER,NUMNOT,TO_CHAR('F') AS VIRTUAL"));
        sql.AdicionaLinha(QStringLiteral("FROM TV_COM"));
        sql.AdicionaLinha(QStringLiteral(" WHERE CODFIL = ") + QuotedStr(filial));
        sql.AdicionaLinha(QStringLiteral("AND SEQUEN = ") + QuotedStr(sequencia));
        AbreLeitura();
        achou = !qrDin_Compra->IsEmpty();
        // The structure is filled only when a row is found; otherwise it keeps what the caller had
        // in it.
        if (achou) {
            dados.filfor = qrDin_Compra->FieldByName(QStringLiteral("FILFOR")).AsString();
            dados.codfor = qrDin_Compra->FieldByName(QStringLiteral("CODFOR")).AsString();
            dados.codser = qrDin_Compra->FieldByName(QStringLiteral("CODSER")).AsString();
            dados.subser = qrDin_Compra->FieldByName(QStringLiteral("SUBSER")).AsString();
            dados.numnot = qrDin_Compra->FieldByName(QStringLiteral("NUMNOT")).AsString();
        }
        // The fields must be copied out before this, since closing gives up the row.
        qrDin_Compra->Close();
    } catch (...) {
        // Restores the controls and passes the same error on, so a failed read does not leave the
        // display frozen.
        qrDin_Compra->EnableControls();
        throw;
    }
    qrDin_Compra->EnableControls();
    return achou;
}

bool TdmAchaCom::ObtemCompraPorChave(const QString& chave, QString& filial, QString& sequencia)
{
    if (chave.trimmed().isEmpty())
        return false;
    qrDin_Compra->DisableControls();
    bool achou = false;
    try {
        qrDin_Compra->Close();
        TSqlAdd sql(qrDin_Compra);
        sql.AdicionaLinha(QStringLiteral("SELECT CODFIL, SEQUEN"));
        sql.AdicionaLinha(QStringLiteral("FROM TV_COM"));
        // The key is compared as given; trimming is used only for the blank test above.
        sql.AdicionaLinha(QStringLiteral(" WHERE CHAVEA = ") + QuotedStr(chave));
        AbreLeitura();
        achou = !qrDin_Compra->IsEmpty();
        // With no match, the caller's branch and sequence stay unchanged, so the returned value
        // must be checked before using them.
        if (achou) {
            filial = qrDin_Compra->FieldByName(QStringLiteral("CODFIL")).AsString();
            sequencia = qrDin_Compra->FieldByName(QStringLiteral("SEQUEN")).AsString();
        }
        qrDin_Compra->Close();
    } catch (...) {
        qrDin_Compra->EnableControls();
        throw;
    }
    qrDin_Compra->EnableControls();
    return achou;
}

void TdmAchaCom::AbreFornecedor(const QString& filial, const QString& codigo)
{
    // Closing first makes Open run again with the new parameters. The query is left open on the
    // supplier for the caller to read, and is empty when the key is unknown.
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILFOR")).SetValue(filial);
    Fornecedor->ParamByName(QStringLiteral("CODFOR")).SetValue(codigo);
    Fornecedor->Open();
}

void TdmAchaCom::MontaPesquisa(const TFiltroCompra& f)
{
    qrDin_Compra->Close();
    // Only the filter switch is turned off; a filter handler stays assigned, unlike in the direct
    // reads. The query stays closed until the caller opens it.
    qrDin_Compra->SetFiltered(false);
    TSqlAdd sql(qrDin_Compra);
    MontaSqlCompras(sql, f);
}

bool TdmAchaCom::NotaReprocessada(const QString& filfor, const QString& codfor, const QString& codser,
                                  const QVariant& subser, const QString& numnot)
{
    // The statement given in the constructor is replaced here by one over TV_CMP.
    qrDin_BuscaCompra->Close();
    TSqlAdd sql(qrDin_BuscaCompra);
    sql.AdicionaLinha(QStringLiteral("SELECT *"));
    sql.AdicionaLinha(QStringLiteral("FROM TV_CMP"));
    sql.AdicionaLinha(QStringLiteral(" WHERE FILFOR = ") + QuotedStr(filfor));
    sql.AdicionaLinha(QStringLiteral("AND CODFOR = ") + QuotedStr(codfor));
    sql.AdicionaLinha(QStringLiteral("AND CODSER = ") + QuotedStr(codser));
    sql.AdicionaLinha(QStringLiteral("AND NUMNOT = ") + QuotedStr(numnot));
    // In SQL an equals test against null matches no row, so a null subseries needs IS NULL. A
    // subseries that is not null is compared as text.
    if (!subser.isNull())
        sql.AdicionaLinha(QStringLiteral("AND SUBSER = ") + QuotedStr(subser.toString()));
    else
        sql.AdicionaLinha(QStringLiteral("AND SUBSER IS NULL"));
    // Purchases with SEQCAN filled in do not count, so a note whose only purchases are cancelled
    // gives false.
    sql.AdicionaLinha(QStringLiteral("AND SEQCAN IS NULL"));
    qrDin_BuscaCompra->Open();
    const bool existe = !qrDin_BuscaCompra->IsEmpty();
    qrDin_BuscaCompra->Close();
    return existe;
}
