/*
 * Writes the Sintegra text file of a branch and period, and for branches in SC, if asked, one more
 * file per other state. For each file Gera empties the work tables, brings average costs up to
 * date and calls GeraArquivo, which in one transaction fills the work tables, builds the SQL of
 * each section and writes the lines. Every written line passes through EscreveLinha and is counted
 * by record type; the trailer, written last, is made from those counters. The transaction is
 * rolled back at the end even on success, so the rows copied for a file are not kept. Sections
 * join through the work tables and the session number stored in them, so filling has to come
 * before writing.
 */
#include "ZVUSintegra.h"

#include "ZVDSintegra.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTextStream>

namespace {
// Stands for the main file wherever a state is expected: no state filter, no suffix in the file
// name, and records 60 and 74 allowed. ListaArquivos has the same text as a literal in its SQL, so
// the two must change together.
const QString Estado_Principal = QStringLiteral("%%");
// The full scale of the progress bar. A file calls Progride 18 times: one each in Gera, the
// average cost, the tables, the preparation, the header and the trailer, plus 12 for the sections.
// GeraArquivo then reports 20 of 20 itself, so a new section still fits under the limit.
const int PassosPorArquivo = 20;

QString L(const char* t) { return QString::fromUtf8(t); }

// The record types the trailer counts, in counter order.
const int TiposContados[] = {10, 11, 50, 51, 53, 54, 55, 60, 61, 70, 71, 74, 75, 88, 90};

// A type and its count as one trailer entry of ten characters: Par(50, 123) gives "5000000123". A
// count above 99999999 would widen the entry and push what follows out of its column.
QString Par(int tipo, int quantidade)
{
    return QString::number(tipo) + QStringLiteral("%1").arg(quantidade, 8, 10, QLatin1Char('0'));
}

// The product code of records 60: FILMAT, the sequence with blanks as zeros right-padded
// with zeros to 10, one blank.
const QString CodigoProduto60 = QStringLiteral("GRA.FILMAT||RPAD(REPLACE(GRA.SEQUEN, ' ' , '0' ),10,'0')|| ' '");

// The tax situation of records 60I, 60D and 60R; semTaxa is what a taxed item without a rate
// writes ("I   " in 60I and 60D, "0000" in 60R).
QString SituacaoTributaria(const QString& semTaxa)
{
    // Gives a four-character field. A rate of 18 becomes '1800' and 7.5 becomes '0750'; ICMTIP '3'
    // gives F, and other values, NULL included, give I. semTaxa goes between quotes as it stands,
    // so it must be four characters long and hold no quote.
    return QStringLiteral("CASE WHEN IVE.ICMTIP = '0' AND NVL(IVE.TAX001,0) <> 0 "
                          "THEN LPAD(CAST(TRUNC(IVE.TAX001*100) AS VARCHAR(20)),4,'0') "
                          "WHEN IVE.ICMTIP = '0' THEN '")
        + semTaxa + QStringLiteral("' WHEN IVE.ICMTIP = '3' THEN 'F   ' ELSE 'I   ' END");
}

// A number written zero-padded to the width.
QString N(const QString& expressao, int largura)
{
    // LPAD also cuts: 1234567 in a width of 6 comes out as '123456', losing its last digit, so the
    // width must cover the largest value. A NULL expression stays NULL. The expression must not
    // contain a percent sign followed by a digit, because the second arg() would put the width
    // there.
    return QStringLiteral("LPAD(CAST(%1 AS VARCHAR(40)),%2,'0')").arg(expressao).arg(largura);
}
}  // namespace

// ---------------------------------------------------------------- rules without a database

QString NomeArquivoSintegra(const QString& caminho, const QString& estado)
{
    // For state PR, "/sint/mov.01.txt" becomes "/sint/mov.01_PR.txt": only the last suffix counts
    // as the extension. The main file keeps the path as typed, apart from outer blanks.
    const QString c = caminho.trimmed();
    if (estado == Estado_Principal)
        return c;
    const QFileInfo f(c);
    QString pasta = f.path();
    // The path of a file in the root directory already ends in a slash; others need one added.
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    // A name without an extension gets no trailing dot.
    const QString extensao = f.suffix().isEmpty() ? QString() : QStringLiteral(".") + f.suffix();
    return pasta + f.completeBaseName() + QStringLiteral("_") + estado + extensao;
}

int TipoRegistroSintegra(const QString& linha)
{
    // Returns -1 for a line that does not start with a number. The length test is needed because
    // toInt would accept the single character "5" as a type; "60M2024..." gives 60, as the letter
    // lies beyond the two characters read.
    bool ok = false;
    const int tipo = linha.left(2).toInt(&ok);
    return ok && linha.size() >= 2 ? tipo : -1;
}

QStringList MontaRegistro90(const QMap<int, int>& contadores, const QString& cnpj, const QString& inscricao,
                            bool arquivoPrincipal)
{
    QString digitos = cnpj.left(14).trimmed();
    // The fixed start of 30 characters: the type, the CNPJ filled with zeros on the left and the
    // registration filled with blanks on the right. An empty CNPJ therefore becomes fourteen
    // zeros.
    const QString prefixo = QStringLiteral("90") + digitos.rightJustified(14, QLatin1Char('0'), true)
        + inscricao.left(14).trimmed().leftJustified(14, QLatin1Char(' '), true);
    QString a = prefixo, b = prefixo;
    bool temA = false, temB = false;
    // The first group has eight types, so at most 30 + 8 * 10 = 110 characters; with the total's
    // entry that makes 120, which still fits before column 126. A ninth type would use up the last
    // free entry, so a tenth would be cut by leftJustified.
    for (int tipo : {50, 51, 54, 60, 61, 74, 75, 88}) {
        const int n = contadores.value(tipo);
        // Records 60 are written in the main file only, so they are announced there only.
        if (n > 0 && (tipo != 60 || arquivoPrincipal)) {
            a += Par(tipo, n);
            temA = true;
        }
    }
    for (int tipo : {53, 55, 70, 71}) {
        const int n = contadores.value(tipo);
        if (n > 0) {
            b += Par(tipo, n);
            temB = true;
        }
    }
    // The total includes the trailer lines themselves, which are not in the counters because
    // GravaRegistro90 writes them without counting. One record 10, one 11, three 50 and two 54
    // make 7, plus one trailer line: "9900000008". Types 10 and 11 count here although they get no
    // entry of their own.
    int total = (temA ? 1 : 0) + (temB ? 1 : 0);
    for (int tipo : TiposContados)
        total += contadores.value(tipo);
    const QString par99 = Par(99, total);
    // Two lines: 120 + 5 blanks + "2" on the first and 125 + "2" on the second, both 126
    // characters. The total is left off the first line.
    if (temA && temB)
        return {a.leftJustified(120, QLatin1Char(' '), true) + QStringLiteral("     2"),
                (b + par99).leftJustified(125, QLatin1Char(' '), true) + QStringLiteral("2")};
    if (temA || temB)
        return {((temA ? a : b) + par99).leftJustified(125, QLatin1Char(' '), true) + QStringLiteral("1")};
    return {};
}

// ---------------------------------------------------------------- the writer

TSintegra::TSintegra(const TOpcoesSintegra& opcoes) : m_op(opcoes)
{
    // Any type other than "ORA" is taken as PostgreSQL. The dialect is set before connecting, and
    // GeraArquivo later asks for it to decide on the planner setting.
    DefineTipoBanco(m_op.tipoBanco == QLatin1String("ORA") ? tbOracle : tbPostgreSQL);
    m_dm = std::make_unique<TdmSintegra>();
    m_dm->ConectaSintegra(m_op.tipoBanco, m_op.usuario, m_op.servidor, m_op.banco, m_op.senha);
}

// Defined here rather than in the class because std::unique_ptr can only delete a complete type,
// and TdmSintegra is complete in this unit.
TSintegra::~TSintegra() = default;

void TSintegra::Progride()
{
    // The counter may pass the scale; the value reported is capped at it. The callback is
    // optional.
    ++m_progresso;
    if (AoProgredir)
        AoProgredir(qMin(m_progresso, PassosPorArquivo), PassosPorArquivo);
}

// The condition comes without a leading AND, unlike the one from FiltroEstado, so callers write
// the AND themselves.
QString TSintegra::Periodo(const QString& coluna) const { return MontaPeriodoSql(coluna, m_op.inicio, m_op.fim); }

QString TSintegra::FiltroEstado(const QString& coluna, const QString& estado) const
{
    // Returns a whole clause with its AND, or nothing for the main file, so it has to follow a
    // WHERE already written.
    return estado == Estado_Principal ? QString() : QStringLiteral("   AND ") + coluna + QStringLiteral(" = ") + QuotedStr(estado);
}

// The number that marks this connection's rows in the work tables. It is a subquery in parentheses
// so that it can stand both in a select list and after an equals sign. FonteCupons repeats the
// same text and must stay in step with it.
QString TSintegra::SessaoAtual() const { return QStringLiteral("(SELECT USERENV('SESSIONID') FROM DUAL)"); }

QString TSintegra::SubconsultaSeries(const QString& origens) const
{
    return QStringLiteral("(SELECT DISTINCT CODSER, CASE WHEN LPAD(SUBSER,3,' ') = '   ' THEN '$$$' ELSE SUBSER END AS SUBSER, "
                          "SEREXP, SUBEXP, MODNOT, ESPDOC, ORIGEM FROM ZV_FIS WHERE ORIGEM ")
        + origens + QStringLiteral(" AND EXPORT = 'T') FIS");
}

// Returns true only if every file was made. A file that fails does not stop the next ones, and
// m_gerados lists those that succeeded.
bool TSintegra::Gera()
{
    TZQuery* fil = m_dm->qrDinEstadoFilial;
    {
        TSqlAdd sql(fil);
        sql.AdicionaLinha(QStringLiteral("SELECT UFLOJA, POREMP  "));
        sql.AdicionaLinha(QStringLiteral("  FROM TD_FIL "));
        sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    }
    fil->Open();
    // The state decides whether the export is split and, together with the company size, whether
    // the records 88 are prepared. Both are trimmed because they are compared with exact texts
    // later.
    m_ufFilial = fil->FieldByName(QStringLiteral("UFLOJA")).AsString().trimmed();
    m_porteEmpresa = fil->FieldByName(QStringLiteral("POREMP")).AsString().trimmed();
    fil->Close();

    QStringList estados;
    ListaArquivos(estados);
    bool todos = true;
    m_gerados.clear();
    for (const QString& estado : estados) {
        m_arquivoAtual = NomeArquivoSintegra(m_op.arquivo, estado);
        m_progresso = 0;
        Progride();
        // These two steps commit on their own and must come before GeraArquivo, which starts by
        // rolling back whatever transaction it finds open.
        LimpaTabelasTrabalho();
        AtualizaCustoMedio();
        if (GeraArquivo(estado))
            m_gerados << m_arquivoAtual;
        else
            todos = false;
    }
    if (todos) {
        // A branch in SC may have produced several files, so its message names none; elsewhere
        // there is one file and m_arquivoAtual still holds its name.
        if (m_ufFilial != QLatin1String("SC"))
            MostraMensagem(L("Arquivo \"") + m_arquivoAtual + L("\" gerado com sucesso."), QString(), 2);
        else
            MostraMensagem(L("Arquivos do Sintegra gerados com sucesso."), QString(), 2);
    }
    return todos;
}

// The result always has the main file in first place. Other states are looked up only for a branch
// in SC with the split option on; they are the states of its purchases and sales of the period in
// exported series.
void TSintegra::ListaArquivos(QStringList& estados)
{
    estados.clear();
    if (m_ufFilial != QLatin1String("SC") || !m_op.divideEstados) {
        estados << Estado_Principal;
        return;
    }
    TZQuery* q = m_dm->qrDinEstados;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT ESTADO FROM ("));
    // This row is filtered out again after reading and put back at the front, because DISTINCT
    // gives no promise about order.
    sql.AdicionaLinha(QStringLiteral("SELECT '%%' AS ESTADO FROM DUAL"));
    sql.AdicionaLinha(QStringLiteral("UNION ALL"));
    sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(COM.UFNOTA, ENDE.SIGEST) AS ESTADO"));
    sql.AdicionaLinha(QStringLiteral("  FROM ") + SubconsultaSeries(QStringLiteral("IN ('C','F')")));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TV_CMP COM ON FIS.CODSER = COM.CODSER AND FIS.SUBSER = COALESCE(NULLIF(TRIM(COM.SUBSER),''),'$$$')"));
    // A document with TIPPAR 'T' belongs to a series of origin F (freight), the others to origin
    // C. The same rule is used where the work tables are filled, so both must agree on which
    // series a document has.
    sql.AdicionaLinha(QStringLiteral("       AND FIS.ORIGEM = CASE WHEN COALESCE(COM.TIPPAR,'F') = 'T' THEN 'F' ELSE 'C' END"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = COM.FILFOR AND ENDE.CODCLI = COM.CODFOR"));
    sql.AdicionaLinha(QStringLiteral("       AND COALESCE(ENDE.NUMEND,1) = COALESCE(COM.NUMEND,1)"));
    sql.AdicionaLinha(QStringLiteral(" WHERE COM.UFNOTA <> 'SC' AND COALESCE(COM.TIPPAR,'F') <> 'T'"));
    sql.AdicionaLinhaValor(QStringLiteral("   AND COM.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    sql.AdicionaLinha(QStringLiteral("   AND ") + Periodo(QStringLiteral("COM.DATOPE")));
    sql.AdicionaLinha(QStringLiteral("UNION ALL"));
    // For sales the state is that of the delivery address, found by FILENT and ENDENT, or of that
    // address's city when the address has none.
    sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(ENDE.SIGEST, MUN.SIGEST) AS ESTADO"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_VEN VEN"));
    // A sale has its printer number where the mapping has the sub-series. Blank and NULL are
    // brought to one space on both sides, otherwise a sale without a printer would match no
    // series.
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_FIS FIS ON FIS.CODSER = TRIM(VEN.CODSER)"
                                     " AND COALESCE(NULLIF(TRIM(FIS.SUBSER),''),' ') = COALESCE(NULLIF(TRIM(VEN.NUMECF),''),' ')"));
    sql.AdicionaLinha(QStringLiteral("       AND FIS.ORIGEM = 'V' AND FIS.EXPORT = 'T'"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_END ENDE ON ENDE.FILCLI = VEN.FILCLI AND ENDE.CODCLI = VEN.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("       AND ENDE.CODFIL = VEN.FILENT AND ENDE.NUMEND = VEN.ENDENT"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = ENDE.CODCID"));
    sql.AdicionaLinha(QStringLiteral(" WHERE ENDE.SIGEST <> 'SC'"));
    sql.AdicionaLinhaValor(QStringLiteral("   AND VEN.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    sql.AdicionaLinha(QStringLiteral("   AND ") + Periodo(QStringLiteral("VEN.DATHOR")));
    // Documents whose state cannot be found are dropped here; they would otherwise ask for a file
    // with an empty state.
    sql.AdicionaLinha(QStringLiteral(") EST WHERE ESTADO IS NOT NULL"));
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        estados << q->FieldByName(QStringLiteral("ESTADO")).AsString().trimmed();
    q->Close();
    // The main file first, then the states in the order the database gave them.
    estados.removeAll(Estado_Principal);
    estados.prepend(Estado_Principal);
}

// Empties the six tables as a whole and commits. The fill methods insert without looking at what
// is there, so rows left from one file would be written again in the next.
void TSintegra::LimpaTabelasTrabalho()
{
    TZConnection* c = m_dm->DBSintegra;
    TTransacaoEscopo t(c);
    for (const char* tabela : {"TW_VEN_FIS", "TW_IVE_FIS", "TW_COM_FIS", "TW_ICO_FIS", "TW_FIS_75", "TW_INV_FIS"})
        c->ExecSQL(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabela));
    t.Commit();
}

void TSintegra::AtualizaCustoMedio()
{
    // Costs matter only to the inventory, so without it nothing is recalculated. The progress step
    // is outside the condition, which keeps the number of steps equal for every export.
    if (m_op.inventario) {
        TZQuery* q = m_dm->oQuery;
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("select count(*) as qtd from zv_sal where atu_cm = 'F' and codmul = 0"));
        q->Open();
        const qint64 qtd = q->FieldByName(QStringLiteral("qtd")).AsInteger();
        q->Close();
        if (qtd > 0)
            MostraMensagem(L("Existem ") + QString::number(qtd)
                               + L(" produto(s) sem custo médio calculado, portanto, o processo\n\r"
                                   "pode levar algum tempo, pois será efetuado cálculo para os mesmos."),
                           L("Aviso"), 1);
        RecalculaCustoMedio();
    }
    Progride();
}

// Calls the database function once per product with a pending cost, each call in a transaction of
// its own. When one fails the earlier products keep their new cost, the error is shown and the
// loop ends; nothing is thrown, so the export goes on with the costs as they are.
void TSintegra::RecalculaCustoMedio()
{
    TZQuery lista(m_dm->DBSintegra);
    TSqlAdd sql(lista);
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL,FILMAT,CODMAT,CODCOR,CODTAM"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_SAL"));
    sql.AdicionaLinha(QStringLiteral(" WHERE COALESCE(ATU_CM,'F') = 'F'   "));
    sql.AdicionaLinhaValor(QStringLiteral("   AND CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    sql.AdicionaLinha(QStringLiteral("   AND CODMUL = 0"));
    lista.Open();
    TZConnection* c = m_dm->DBSintegra;
    for (lista.First(); !lista.Eof(); lista.Next()) {
        // The keys go into the call's text through the quoting routine.
        QStringList chaves;
        // The function takes its arguments by position, so this order is part of the call and must
        // not be rearranged.
        for (const char* campo : {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            chaves << QuotedStr(lista.FieldByName(QString::fromLatin1(campo)).AsString());
        try {
            TTransacaoEscopo t(c);
            c->ExecSQL(MontaExecucaoFuncao(QStringLiteral("CalculaCustoMedio(") + chaves.join(QLatin1Char(','))
                                           + QStringLiteral(")")));
            t.Commit();
        } catch (const std::exception& e) {
            MostraMensagem(L("Erro atualizando Custo Médio. Erro: ") + MensagemExcecao(e), L("Aviso"), 0);
            break;
        }
    }
    lista.Close();
}

// Fills in the type of the period's sales that have none. It commits before the file's transaction
// starts, so the closing rollback does not undo it, and it has to run before PreencheVendas, which
// copies TIPTRO to the work table.
void TSintegra::AtualizaTiposVenda()
{
    TZConnection* c = m_dm->DBSintegra;
    TTransacaoEscopo t(c);
    TZQuery* q = m_dm->qrUpdVen;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("UPDATE ZV_VEN"));
    sql.AdicionaLinha(QStringLiteral("   SET TIPTRO = TipoVenda(CODFIL,SEQUEN)"));
    sql.AdicionaLinha(QStringLiteral(" WHERE TIPTRO IS NULL "));
    sql.AdicionaLinha(QStringLiteral("   AND ") + Periodo(QStringLiteral("DATHOR")));
    // The statement is built in any case but runs only when sales are exported.
    if (m_op.vendas)
        q->ExecSQL();
    t.Commit();
}

// Makes one file from start to finish. Failures inside the try are shown to the user in two
// messages, the cause and then the file's name, and turned into a false result, so that Gera can
// go on with the next state. Finaliza runs on both ways out.
bool TSintegra::GeraArquivo(const QString& estado)
{
    AtualizaTiposVenda();
    TZConnection* c = m_dm->DBSintegra;
    const bool principal = estado == Estado_Principal;
    QFile arquivo(m_arquivoAtual);
    try {
        // A transaction may be left open by an earlier read; it is ended here so that the new one
        // covers just this file's work.
        if (c->InTransaction())
            c->Rollback();
        c->StartTransaction();
        // The work tables are filled and read inside this one transaction and are never analysed:
        // the planner takes them for a couple of rows and walks every coupon item against the
        // printer days in nested loops, which at a store's volume runs for many minutes. Without
        // nested loops the file's time stays in proportion to its rows.
        if (ObtemTipoBanco() == tbPostgreSQL)
            c->ExecSQL(QStringLiteral("SET LOCAL enable_nestloop = off"));
        // Tables and section queries come before the file is opened, because opening truncates it:
        // a failure up to this point leaves an existing file of that name as it was.
        PreencheTabelas(estado);
        PreparaSecoes(principal);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(L("Não foi possível criar o arquivo \"") + m_arquivoAtual + L("\": ") + arquivo.errorString());
        // Counting starts again for each file. Every known type is inserted with zero since
        // ContaRegistro recognises a valid type by its presence in the map.
        m_contadores.clear();
        for (int tipo : TiposContados)
            m_contadores.insert(tipo, 0);
        QTextStream saida(&arquivo);
        // One byte per character keeps the fixed columns in place. In UTF-8 an accented letter in
        // a company name or address would take two bytes and shift the rest of the line.
        saida.setEncoding(QStringConverter::Latin1);
        EscreveSecoes(saida, principal);
        // The stream buffers its output, so a full disk may show only now; the checks below would
        // miss it without the flush.
        saida.flush();
        if (saida.status() != QTextStream::Ok || arquivo.error() != QFileDevice::NoError)
            throw Exception(L("Erro gravando o arquivo \"") + m_arquivoAtual + L("\": ") + arquivo.errorString());
        arquivo.close();
        if (AoProgredir)
            AoProgredir(PassosPorArquivo, PassosPorArquivo);
    } catch (const std::exception& e) {
        if (arquivo.isOpen())
            arquivo.close();
        MostraMensagem(MensagemExcecao(e), QString(), 0);
        MostraMensagem(L("Atenção: arquivo \"") + m_arquivoAtual + L("\" não foi gerado."), QString(), 1);
        Finaliza();
        return false;
    }
    Finaliza();
    return true;
}

// Ends the transaction by rollback after success as well as failure: the rows in the work tables
// have served their purpose once the file is written. This also ends the SET LOCAL planner
// setting. The query of exported series is opened again last, after the other queries are closed.
void TSintegra::Finaliza()
{
    TZConnection* c = m_dm->DBSintegra;
    if (c->InTransaction())
        c->Rollback();
    m_progresso = 0;
    if (AoProgredir)
        AoProgredir(0, PassosPorArquivo);
    m_dm->FechaConsultas();
    m_dm->qrExpFis->Open();
}

// ---------------------------------------------------------------- the work tables

namespace {
// The unit of a grade item: the code of its supplier unit, else its product's unit. Where the
// text is a code of TD_MED its unit is written, otherwise the text itself, so a product
// without a unit code is still described in record 75.
const QString UnidadeGrade = QStringLiteral("COALESCE(GRA.UNIFOR, PRO.UNIDAD)");
}  // namespace

// The order follows the dependencies: items need their sales, and the products of record 75 are
// read from the documents and items already copied. Products are collected only for the groups
// that will be written, and those of the inventory only for the main file.
void TSintegra::PreencheTabelas(const QString& estado)
{
    const bool principal = estado == Estado_Principal;
    const bool algum60ou54 = m_op.reg54 || m_op.reg60I || m_op.reg60D || m_op.reg60R || m_op.reg61R;
    if (m_op.vendas) {
        PreencheVendas(estado);
        PreencheItensVenda(estado);
    }
    // Freight documents share the table of the purchases, so either option fills it; only
    // purchases have items to copy.
    if (m_op.compras || m_op.fretes)
        PreencheCompras(estado);
    if (m_op.compras)
        PreencheItensCompra(estado);
    PreencheInventario();
    LimpaProdutos75();
    if (m_op.compras && m_op.reg54)
        PreencheProdutosCompras();
    if (m_op.vendas && algum60ou54)
        PreencheProdutosVendas();
    if (m_op.inventario && principal)
        PreencheProdutosInventario();
    Progride();
}

namespace {
// Used both as the insert list and, after small changes, as the select list, so the two sides
// always pair up. PreencheVendas finds four of the names by their trailing comma: they must not be
// moved to the end, and no other name may end in one of them.
const char* const ColunasVendas =
    "TIPTRO, CODFIL, SEQUEN, ATU_EM, COMSOB, CODVEN, VLRNOT, VLRLIQ, TIPNOT, FILVEN, FILUSU, FILPGT, FILCLI, NUMNOT, "
    "NUMECF, FLGTIP, FLGEST, DATHOR, CODNAT, CODSER, CODUSU, CODPGT, CODCLI, AUTENT, UFLOJA, TRIBUT, FINANC, EMIDES, "
    "CONSFI, FILPRE, CODPRE, ENDFAT, ENDENT, ENDCOB, BASUBS, SUBSTT, CODFIN, ESPECI, FILENT, FILGUI, VLRSEG, VLRFRE, "
    "TIPTRA, SINAL, SIGNAT, SEQFAT, RETIDO, PROPGT, PRAMED, PESLIQ, PESBRU, PERENT, PERCOM, NUMVOL, NUMCON, NROIMP, "
    "FILTRA, FILFAT, FILCOB, DESCON, DATSAI, CODTRA, CODGUI, LANVEN, MARCAS, VINCUL, CODEXT, CODCTR, EXPORT, REDTOT, "
    "NUMDOC, INSEST, MODNOT, UFNOTA, ICMFRE, ALQFRE, CNT_RO, OUTTAX, FUNRUR, DATFIS, SATSER, SATCFE";

// The separator must stay exactly a comma and one blank, because PreencheItensVenda puts the table
// alias in front of each name by replacing it.
const char* const ColunasItensVenda =
    "CODFIL, SEQUEN, NUMNOT, CODSER, NUMITE, CODCOR, CODMAT, CODTAM, VLRMOV, TIPPRO, QTDMOV, LANEST, FILMAT, SITKIT, "
    "SITMOV, NUMORI, ITEORI, VEN_DATHOR, REDITE, DUMMY, ICMTIP, NUMEXT, EMBORI, EMBQTD, TAX001, TAX002, TIP001, "
    "VLR001, VLR002, COMISS, VINCUL, EXPORT, REDVLR, ITELIQ, NATFIS, BASICM, OUTRAS, BASINT, CODCST, VLRFRE, ICMFRE, "
    "VLRSEG, ICMSEG, OUTTAX, ICMTAX";
}  // namespace

// Copies the branch's sales of the period, and of the state if one is given. The series code is
// trimmed on the way because later queries compare it with 'CF', and missing insurance and freight
// become zero.
void TSintegra::PreencheVendas(const QString& estado)
{
    const QString colunas = QString::fromLatin1(ColunasVendas);
    QString valores = colunas;
    valores.replace(QStringLiteral("CODSER,"), QStringLiteral("TRIM(CODSER),"))
        .replace(QStringLiteral("INSEST,"), QStringLiteral("TRIM(INSEST),"))
        .replace(QStringLiteral("VLRSEG,"), QStringLiteral("COALESCE(VLRSEG,0),"))
        .replace(QStringLiteral("VLRFRE,"), QStringLiteral("COALESCE(VLRFRE,0),"));
    TZQuery* q = m_dm->oQuery;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("INSERT INTO TW_VEN_FIS (SESSION_ID, ") + colunas + QStringLiteral(")"));
    sql.AdicionaLinha(QStringLiteral("SELECT ") + SessaoAtual() + QStringLiteral(", ") + valores);
    sql.AdicionaLinha(QStringLiteral("  FROM TV_VEN_FIS"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    sql.AdicionaLinha(FiltroEstado(QStringLiteral("UFNOTA"), estado));
    sql.AdicionaLinha(QStringLiteral("   AND ") + Periodo(QStringLiteral("DATHOR")));
    q->ExecSQL();
}

// Must run after PreencheVendas, as it takes its items from the sales found in TW_VEN_FIS. Items
// with TIPPRO '1' are left out, and so are those with NULL, since a comparison with NULL is not
// true.
void TSintegra::PreencheItensVenda(const QString& estado)
{
    const QString colunas = QString::fromLatin1(ColunasItensVenda);
    TZQuery* q = m_dm->oQuery;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("INSERT INTO TW_IVE_FIS (SESSION_ID, ") + colunas + QStringLiteral(")"));
    // Turns "CODFIL, SEQUEN" into "IVE.CODFIL, IVE.SEQUEN"; the first name has no separator before
    // it, so its alias is written separately.
    sql.AdicionaLinha(QStringLiteral("SELECT ") + SessaoAtual() + QStringLiteral(", IVE.")
                      + QString(colunas).replace(QStringLiteral(", "), QStringLiteral(", IVE.")));
    sql.AdicionaLinha(QStringLiteral("  FROM TV_IVE_FIS IVE"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE IVE.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    sql.AdicionaLinha(QStringLiteral("   AND IVE.TIPPRO <> '1'"));
    sql.AdicionaLinha(FiltroEstado(QStringLiteral("IVE.UFNOTA"), estado));
    // Only the items of the sales just copied: every reader joins the items to them, and the
    // branch's whole history would otherwise be copied on every file.
    sql.AdicionaLinha(QStringLiteral("   AND EXISTS (SELECT 1 FROM TW_VEN_FIS VEN WHERE VEN.SESSION_ID = ") + SessaoAtual()
                      + QStringLiteral(" AND VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN)"));
    q->ExecSQL();
}

// Copies purchases and freight documents of exported series. With both options on, both origins
// are read; with one, only its own. The caller makes sure at least one is on. The two optional
// conditions on TIPPAR further down repeat the choice on the documents themselves.
void TSintegra::PreencheCompras(const QString& estado)
{
    QString origens = QStringLiteral("IN ('C','F')");
    if (!m_op.fretes)
        origens = QStringLiteral("= 'C'");
    else if (!m_op.compras)
        origens = QStringLiteral("= 'F'");
    // The supplier's document and registration are looked for in the address first, then in the
    // supplier, then in the supplier it is linked to. NULLIF makes a blank value count as missing,
    // so the search goes on. The one arg() fills all three places.
    const QString documento = QStringLiteral(
        "COALESCE(NULLIF(TRIM(ENDE.%1),''), NULLIF(TRIM(CFO.%1),''), NULLIF(TRIM(VIN.%1),''))");
    TZQuery* q = m_dm->oQuery;
    TSqlAdd sql(q);
    // The columns pair by position with the SELECT pieces that follow, and several take a value of
    // another name: CODSER receives the exported series, NATURE the CODCFO of the code table. A
    // new column must go in at the same place on both sides.
    sql.AdicionaLinha(QStringLiteral(
        "INSERT INTO TW_COM_FIS (SESSION_ID, CODFIL, SEQUEN, ATU_EM, CODUSU, DATCMP, DESCON, DATOPE, VLRTOT, VLRLIQ, "
        "TIPPAR, TIPNOT, SIGNAT, MOEJUR, INTPMU, INTPJU, INCOJU, FLGEST, FILUSU, FILFOR, CODSET, QTDTOT, OUTTAX, NUMNOT, "
        "CODFOR, CODMOE, CODSER, NOTESP, SEQCAN, SEQFRE, SUBSER, SEQFAT, VLTXJU, VLTXMU, SUBSTT, CONPGT, NATURE, OBSERV, "
        "ESPDOC, FILCTA, SEQCTA, TIPCTA, VLRBON, UFNOTA, NUMVOL, FILEND, NUMEND, PERICM, VLRICM, BASICM, PERFRE, BASFRE, "
        "ICMFRE, NUMDOC, INSEST, ISEICM, OUTICM, MODNOT, BASSUB, VLRFRE, VLRRET, VLRIPI, FILFRE, BASRET)"));
    sql.AdicionaLinha(QStringLiteral("SELECT ") + SessaoAtual() + QStringLiteral(
        ", COM.CODFIL, COM.SEQUEN, COM.ATU_EM, COM.CODUSU, COM.DATCMP, COM.DESCON, COM.DATOPE, COM.VLRTOT, COM.VLRLIQ, "
        "COM.TIPPAR, COM.TIPNOT, COM.SIGNAT, COM.MOEJUR, COM.INTPMU, COM.INTPJU, COM.INCOJU, COM.FLGEST, "
        "COM.FILUSU, COM.FILFOR, COM.CODSET, COM.QTDTOT, COM.OUTTAX, COM.NUMNOT, COM.CODFOR, COM.CODMOE, TRIM(FIS.SEREXP), "
        "COM.NOTESP, COM.SEQCAN, COM.SEQFRE, COM.SUBSER, COM.SEQFAT, COM.VLTXJU, COM.VLTXMU, COM.SUBSTT, COM.CONPGT, "
        "DCFO.CODCFO, COM.OBSERV, COM.ESPDOC, COM.FILCTA, CAST(COM.SEQCTA AS VARCHAR(10)), "
        "COM.TIPCTA, COM.VLRBON, COALESCE(COM.UFNOTA, ENDE.SIGEST), COM.NUMVOL, COM.FILEND, COM.NUMEND,"));
    // The purchase view carries no ICMS totals: the document's are those of its items (a
    // freight document without items keeps its freight ICMS).
    sql.AdicionaLinha(QStringLiteral(
        " ITE.PERICM, COALESCE(ITE.VLRICM, COM.ICMFRE, 0), COALESCE(ITE.BASICM, COM.BASFRE, 0), COM.PERFRE, COM.BASFRE, COM.ICMFRE,"));
    // TRANSLATE removes the punctuation: '#' is mapped to itself and the characters after it have
    // no counterpart, so they vanish. "12.345.678/0001-00" becomes 12345678000100; a number of
    // eleven digits gets three zeros in front, and a missing one becomes fourteen zeros.
    sql.AdicionaLinha(QStringLiteral(" LPAD(TRANSLATE(COALESCE(") + documento.arg(QStringLiteral("NUMDOC"))
                      + QStringLiteral(",'0'),'#,./- ','#'),14,'0'),"));
    sql.AdicionaLinha(QStringLiteral(" CASE WHEN CFO.FLGTIP = 0 THEN RPAD('ISENTO',14,' ') ELSE RPAD(COALESCE(TRANSLATE(")
                      + documento.arg(QStringLiteral("INSEST")) + QStringLiteral(",'#,./-','#'),' '),14,' ') END,"));
    // The document model comes from the series mapping, else from the operation code, else it is
    // '01', in two digits.
    sql.AdicionaLinha(QStringLiteral(
        " COM.ISEICM, COM.OUTICM, LPAD(COALESCE(FIS.MODNOT, DCFO.CFOMOD, '01'),2,'0'), COM.BASSUB, COALESCE(COM.VLRFRE,0), "
        "COALESCE(COM.VLRRET,0), COALESCE(COM.VLRIPI,0), COM.FILFRE, COM.BASRET"));
    sql.AdicionaLinha(QStringLiteral("  FROM ") + SubconsultaSeries(origens));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TV_CMP COM ON FIS.CODSER = COM.CODSER AND FIS.SUBSER = COALESCE(NULLIF(TRIM(COM.SUBSER),''),'$$$')"));
    sql.AdicionaLinha(QStringLiteral("       AND FIS.ORIGEM = CASE WHEN COALESCE(COM.TIPPAR,'F') = 'T' THEN 'F' ELSE 'C' END"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_CLI CFO ON CFO.FILCLI = COM.FILFOR AND CFO.CODCLI = COM.CODFOR"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_CLI VIN ON VIN.FILCLI = CFO.FILVIN AND VIN.CODCLI = CFO.CODVIN"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_CFO DCFO ON COM.CODCFO = DCFO.CODTAB"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = COM.FILFOR AND ENDE.CODCLI = COM.CODFOR"));
    // One address of the supplier: the purchase's, else the first of that number (a supplier
    // with addresses at several branches would otherwise repeat the document).
    sql.AdicionaLinha(QStringLiteral("       AND ENDE.NUMEND = COALESCE(COM.NUMEND, 1) AND ENDE.CODFIL = COALESCE(COM.FILEND,"
                                     " (SELECT MIN(E2.CODFIL) FROM ZV_END E2 WHERE E2.FILCLI = COM.FILFOR AND E2.CODCLI = COM.CODFOR"
                                     " AND E2.NUMEND = COALESCE(COM.NUMEND, 1)))"));
    // The items are summed per document before the join, so a purchase with ten items still gives
    // one row. The join is a left one: a document without items gets NULL here, and the COALESCE
    // calls above fall back to its own freight values.
    sql.AdicionaLinha(QStringLiteral(
        "  LEFT JOIN (SELECT I.CODFIL, I.SEQUEN, MAX(I.ICMITEDIF) AS PERICM, SUM(I.VLRICMDIF) AS VLRICM, SUM(I.BASICMDIF) AS BASICM"
        "               FROM ZV_ICO I GROUP BY I.CODFIL, I.SEQUEN) ITE ON ITE.CODFIL = COM.CODFIL AND ITE.SEQUEN = COM.SEQUEN"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE COM.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    sql.AdicionaLinhaSe(QStringLiteral("   AND COALESCE(COM.TIPPAR,'F') <> 'T'"), !m_op.fretes);
    sql.AdicionaLinhaSe(QStringLiteral("   AND COALESCE(COM.TIPPAR,'F') = 'T'"), !m_op.compras);
    sql.AdicionaLinha(QStringLiteral("   AND ") + Periodo(QStringLiteral("COM.DATOPE")));
    // A document without a state counts as SC, so it appears in the main file and in no other
    // state's file.
    sql.AdicionaLinha(FiltroEstado(QStringLiteral("COALESCE(COM.UFNOTA,'SC')"), estado));
    q->ExecSQL();
}

// Copies the items of the purchases chosen by the same series, period and state rules as
// PreencheCompras, never those of freight documents. The lists pair by position; the columns
// ending in DIF feed the plain names, such as ICMITEDIF into ICMITE.
void TSintegra::PreencheItensCompra(const QString& estado)
{
    // DUMMY, EMBORI and EMBQTD stay empty: the purchase items (ZV_ICO) have no such columns.
    TZQuery* q = m_dm->oQuery;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral(
        "INSERT INTO TW_ICO_FIS (SESSION_ID, CODFIL, SEQUEN, NUMITE, CODCOR, CODMAT, CODMOE, FILMAT, CODTAM, VLRMOV, "
        "TIPPRO, SITMOV, QTDMOV, LANEST, COM_DATOPE, CUSANT, CUSREP, VLRCAL, PERLUC, PREATU, PREANT, IPIITE, ICMITE, "
        "BASICM, VLRICM, OUTICM, ISEICM, DATANT, QTDCOM, UNICOM, UNIVEN, VALCON, CODBUS, NATURE, ICMTIP, VLRIPI, MODNOT, "
        "MVACOM, RETSUB, ICO_BASRET, ICO_VLRRET, ICO_VLRFRE, ICO_OUTTAX, IPIFRE, BASSUB, CODCST, CODORI)"));
    sql.AdicionaLinha(QStringLiteral("SELECT ") + SessaoAtual() + QStringLiteral(
        ", ICO.CODFIL, ICO.SEQUEN, ICO.NUMITE, ICO.CODCOR, ICO.CODMAT, ICO.CODMOE, ICO.FILMAT, ICO.CODTAM, ICO.VLRMOV, "
        "ICO.TIPPRO, ICO.SITMOV, ICO.QTDMOV, ICO.LANEST, ICO.COM_DATOPE, ICO.CUSANT, ICO.CUSREP, ICO.VLRCAL, ICO.PERLUC, "
        "ICO.PREATU, ICO.PREANT, ICO.IPIITE, ICO.ICMITEDIF, ICO.BASICMDIF, ICO.VLRICMDIF, ICO.OUTICM, ICO.ISEICM, "
        "ICO.DATANT, ICO.QTDCOM, ICO.UNICOM, ICO.UNIVEN, ICO.VALCON, ICO.CODBUS, CFO.CODCFO, ICO.ICMTIP, "
        "COALESCE(ICO.VLRIPI,0), LPAD(COALESCE(FIS.MODNOT, CFO.CFOMOD, '01'),2,'0'), COALESCE(ICO.MVACOMDIF,0), "
        "ICO.RETSUB, ICO.ICO_BASRET, ICO.ICO_VLRRET, ICO.ICO_VLRFRE, ICO.ICO_OUTTAX, ICO.IPIFRE, ICO.BASSUB, "
        "ICO.CODCSTDIF, ICO.CODORI"));
    sql.AdicionaLinha(QStringLiteral("  FROM ") + SubconsultaSeries(QStringLiteral("= 'C'")));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TV_CMP COM ON FIS.CODSER = COM.CODSER AND FIS.SUBSER = COALESCE(NULLIF(TRIM(COM.SUBSER),''),'$$$')"));
    sql.AdicionaLinha(QStringLiteral("       AND FIS.ORIGEM = CASE WHEN COALESCE(COM.TIPPAR,'F') = 'T' THEN 'F' ELSE 'C' END"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_ICO ICO ON ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_CFO CFO ON ICO.CODCFO = CFO.CODTAB"));
    // This condition on the item's branch makes the left join above act as an inner one: a
    // purchase without items gives no row.
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE ICO.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    sql.AdicionaLinha(QStringLiteral("   AND COALESCE(COM.TIPPAR,'F') <> 'T'"));
    sql.AdicionaLinha(QStringLiteral("   AND ") + Periodo(QStringLiteral("COM.DATOPE")));
    sql.AdicionaLinha(FiltroEstado(QStringLiteral("COALESCE(COM.UFNOTA,'SC')"), estado));
    q->ExecSQL();
}

// Writes the single row that holds this session's branch and period. PreencheProdutosInventario
// takes them from it. It is written without inventory too, with both flags 'F'.
void TSintegra::PreencheInventario()
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    const QString marca = m_op.inventario ? QStringLiteral("'T'") : QStringLiteral("'F'");
    TZQuery* q = m_dm->oQuery;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("INSERT INTO TW_INV_FIS (SESSION_ID, CODFIL, DATINI, DATFIN, TEM_PRECOM, TEM_CUSREP)"));
    sql.AdicionaLinhaValor(QStringLiteral("VALUES (") + SessaoAtual() + QStringLiteral(", :CODFIL,"), QStringLiteral("CODFIL"),
                           m_op.filial);
    // The texts hold only the day, so the mask's time part is missing and both dates stand for
    // midnight. The third argument fills both flags.
    sql.AdicionaLinha(QStringLiteral(" TO_DATE('%1','DD/MM/YYYY HH24:MI:SS'), TO_DATE('%2','DD/MM/YYYY HH24:MI:SS'), %3, %3)")
                          .arg(m_op.inicio.toString(f), m_op.fim.toString(f), marca));
    q->ExecSQL();
}

void TSintegra::LimpaProdutos75()
{
    m_dm->DBSintegra->ExecSQL(QStringLiteral("DELETE FROM TW_FIS_75"));
}

// Collects the purchased products for record 75, one row for each product and pair of IPI and ICMS
// rates, dated by its latest purchase in the period. A product bought at two rates therefore
// appears twice.
void TSintegra::PreencheProdutosCompras()
{
    TZQuery* q = m_dm->oQuery;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral(
        "INSERT INTO TW_FIS_75 (codfil, dataok, filmat, codmat, codcor, codtam, codigo, unidad, peripi, pericm, tippro, bassub)"));
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT * FROM ("));
    sql.AdicionaLinha(QStringLiteral(
        "SELECT /*+INDEX(COM,PK_WCOM_FIS) +INDEX(IUF,PK_IUF)*/ COM.CODFIL, MAX(TRUNC(COM.DATOPE)) AS DATAOK, "
        "GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.FILMAT||REPLACE(GRA.SEQUEN,' ','0')||' ' AS CODIGO,"));
    // MIN makes the subquery return a single value even if several rows of TD_MED share the code.
    // The unit is then cut or filled to six characters, blank if there is none.
    sql.AdicionaLinha(QStringLiteral(
        " RPAD(UPPER(COALESCE((SELECT MIN(MED.UNIMED) FROM TD_MED MED WHERE CAST(MED.CODTAB AS VARCHAR(10)) = TRIM(") + UnidadeGrade
        + QStringLiteral(")), ") + UnidadeGrade + QStringLiteral(", ' ')),6) AS UNIDAD,"));
    sql.AdicionaLinha(QStringLiteral(
        " COALESCE(ICO.IPIITE,0) AS PERIPI, COALESCE(ICO.ICMITE,0) AS PERICM, TO_NUMBER(TRIM(ICO.TIPPRO)) AS TIPPRO,"));
    // The text '03' is TIPPRO '0' followed by ICMTIP '3'. Only such items with a rate above or
    // below zero add to the base, in cents and truncated item by item: 12.345 counts as 1234.
    sql.AdicionaLinha(QStringLiteral(
        " SUM(CASE WHEN ICO.TIPPRO||ICO.ICMTIP = '03' AND COALESCE(ICO.ICMITE,0) <> 0 THEN TRUNC(ICO.OUTICM * 100) ELSE 0 END) AS BASSUB"));
    sql.AdicionaLinha(QStringLiteral("  FROM TW_COM_FIS COM"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TW_ICO_FIS ICO ON ICO.SESSION_ID = COM.SESSION_ID AND ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = ICO.FILMAT AND GRA.CODMAT = ICO.CODMAT AND GRA.CODCOR = ICO.CODCOR AND GRA.CODTAM = ICO.CODTAM"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
    sql.AdicionaLinha(QStringLiteral(" WHERE COM.FLGEST <> 'D'"));
    sql.AdicionaLinha(QStringLiteral("   AND COM.SESSION_ID = ") + SessaoAtual());
    sql.AdicionaLinha(QStringLiteral(
        " GROUP BY COM.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, COALESCE(ICO.IPIITE,0), COALESCE(ICO.ICMITE,0), "
        "GRA.FILMAT||REPLACE(GRA.SEQUEN,' ','0')||' ', TO_NUMBER(TRIM(ICO.TIPPRO)), GRA.UNIFOR, PRO.UNIDAD) P"));
    q->ExecSQL();
}

// Collects the sold products for record 75 in the same columns as the purchases. Both groups go
// into one table, so the column order has to stay the same in the three methods that fill it.
void TSintegra::PreencheProdutosVendas()
{
    const bool algum60 = m_op.reg60D || m_op.reg60I || m_op.reg60R;
    // Used as a divisor, so a missing or zero document value becomes 1.
    const QString n = QStringLiteral("COALESCE(NULLIF(VEN.VLRNOT,0),1)");
    const QString s = QStringLiteral("CASE WHEN VEN.DESCON < 0 THEN 1 ELSE -1 END");
    TZQuery* q = m_dm->oQuery;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral(
        "INSERT INTO TW_FIS_75 (codfil, dataok, filmat, codmat, codcor, codtam, codigo, unidad, peripi, pericm, tippro, bassub)"));
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT * FROM ("));
    sql.AdicionaLinha(QStringLiteral(
        "SELECT /*+RULE */ VEN.CODFIL, TRUNC(VEN.DATHOR) AS DATAOK, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, "
        "GRA.FILMAT||REPLACE(GRA.SEQUEN,' ','0')||' ' AS CODIGO, RPAD(UPPER(COALESCE(MIN(MED.UNIMED), MIN(") + UnidadeGrade
        + QStringLiteral("), ' ')),6) AS UNIDAD, "
        "COALESCE(IVE.TAX002,0) AS PERIPI,"));
    sql.AdicionaLinha(QStringLiteral(
        " CASE WHEN COALESCE(IVE.TIP001,'M')||IVE.ICMTIP = 'M0' THEN COALESCE(IVE.TAX001,0) ELSE 0 END AS PERICM,"
        " TO_NUMBER(TRIM(IVE.TIPPRO)) AS TIPPRO,"));
    // The base is the item's share of the net document value, in cents. With an item of 50.00, a
    // document of 200.00, a net value of 180.00 and no substitution or reduction, it is 50 * 100 *
    // 180 / 200 = 4500. A NULL TIP001 is read as 'M'.
    sql.AdicionaLinha(QStringLiteral(" CASE WHEN COALESCE(IVE.TIP001,'M')||IVE.ICMTIP = 'M3' THEN ROUND(ABS(IVE.VLRMOV * 100 * "
                                     "((VEN.VLRLIQ - COALESCE(VEN.SUBSTT,0) - COALESCE(SUM(CASE WHEN IVE.REDITE IS NULL THEN 0 "
                                     "ELSE ABS(ROUND(IVE.VLRMOV * VEN.VLRLIQ / %1 * %2 * (IVE.REDITE / 100), 2)) END),0)) / %1)),0) "
                                     "ELSE 0 END AS BASSUB")
                          .arg(n, s));
    sql.AdicionaLinha(QStringLiteral("  FROM TW_VEN_FIS VEN"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TW_IVE_FIS IVE ON IVE.SESSION_ID = VEN.SESSION_ID AND IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT AND GRA.CODCOR = IVE.CODCOR AND GRA.CODTAM = IVE.CODTAM"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_MED MED ON CAST(MED.CODTAB AS VARCHAR(10)) = TRIM(") + UnidadeGrade + QStringLiteral(")"));
    sql.AdicionaLinha(QStringLiteral(" WHERE IVE.TIPPRO = '0' AND VEN.FLGEST <> 'C' AND COALESCE(VEN.MODNOT,'01') <> '02'"));
    // Coupons have the series 'CF'. If only records 60 are wanted, only coupons count; if only 54
    // or 61R, only the others; with both kinds neither condition is added. The caller does not get
    // here with none of them on.
    sql.AdicionaLinhaSe(QStringLiteral("   AND VEN.CODSER = 'CF'"), !m_op.reg54 && !m_op.reg61R);
    sql.AdicionaLinhaSe(QStringLiteral("   AND VEN.CODSER <> 'CF'"), !algum60);
    // Compares the first four characters, so a longer code that begins with one of these is left
    // out as well.
    sql.AdicionaLinha(QStringLiteral("   AND SUBSTR(IVE.NATFIS,1,4) NOT IN ('5929','6929')"));
    sql.AdicionaLinha(QStringLiteral("   AND VEN.SESSION_ID = ") + SessaoAtual());
    sql.AdicionaLinha(QStringLiteral(
        " GROUP BY VEN.CODFIL, VEN.DATHOR, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.FILMAT||REPLACE(GRA.SEQUEN,' ','0')||' ', "
        "IVE.TAX002, IVE.TIP001, IVE.ICMTIP, IVE.TAX001, IVE.REDITE, IVE.TIPPRO, IVE.VLRMOV, VEN.VLRLIQ, VEN.SUBSTT, "
        "VEN.VLRNOT, VEN.DESCON) P"));
    q->ExecSQL();
}

// Collects the products in stock on the last day of the period. A product is taken only when
// CUSTOMEDIO gives a positive value both for kind 1 and for the kind that goes with the chosen
// inventory, 2 or 4.
void TSintegra::PreencheProdutosInventario()
{
    const int tipo = m_op.tipoInventario == 0 ? 2 : 4;
    TZQuery* q = m_dm->oQuery;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral(
        "INSERT INTO TW_FIS_75 (codfil, dataok, filmat, codmat, codcor, codtam, codigo, unidad, peripi, pericm, tippro, bassub)"));
    sql.AdicionaLinha(QStringLiteral(
        "SELECT INV.CODFIL, INV.DATFIN, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, "
        "GRA.FILMAT||REPLACE(GRA.SEQUEN,' ','0')||' ', RPAD(UPPER(COALESCE(MED.UNIMED, PRO.UNIDAD, ' ')),6,' '), "
        "COALESCE(SINTEGRA_PERCENTUAL(IPI.RESIPI),0) AS PERIPI, COALESCE(SINTEGRA_PERCENTUAL(ICM.RESICM),0) AS PERICM, "
        "TO_NUMBER(TRIM(PRO.TIPPRO)), 0 AS BASSUB"));
    // The cross join supplies the branch and date to every product. It does not multiply them as
    // long as the session has one row in TW_INV_FIS.
    sql.AdicionaLinha(QStringLiteral("  FROM TW_INV_FIS INV CROSS JOIN ZV_PRO PRO"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"));
    // Every product of record 74 gets its record 75: one without state taxes is described
    // with a zero ICMS rate.
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_IUF IUF ON IUF.FILMAT = PRO.FILMAT AND IUF.CODMAT = PRO.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_MED MED ON CAST(MED.CODTAB AS VARCHAR(10)) = TRIM(PRO.UNIDAD)"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_SAL SAL ON SAL.CODFIL = INV.CODFIL AND SAL.FILMAT = GRA.FILMAT AND SAL.CODMAT = GRA.CODMAT"
                                     " AND SAL.CODCOR = GRA.CODCOR AND SAL.CODTAM = GRA.CODTAM AND SAL.CODMUL = 0"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_IPI IPI ON IPI.CODTAB = PRO.RESIPI"));
    sql.AdicionaLinha(QStringLiteral(" WHERE INV.SESSION_ID = ") + SessaoAtual());
    sql.AdicionaLinha(QStringLiteral("   AND CUSTOMEDIO(INV.CODFIL,GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM,1,INV.DATFIN) > 0"));
    sql.AdicionaLinha(QStringLiteral("   AND CUSTOMEDIO(INV.CODFIL,GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM,%1,INV.DATFIN) > 0").arg(tipo));
    q->ExecSQL();
}

// ---------------------------------------------------------------- the sections

void TSintegra::PreparaCabecalho()
{
    // Prepares the two header lines, each 126 characters. For record 10 the widths are 2 + 14 + 14
    // + 35 + 30 + 2 + 10 + 16 + 2 + 1; for record 11 they are 2 + 34 + 5 + 22 + 15 + 8 + 28 + 12.
    // RPAD and LPAD fill short values and cut long ones, so changing a width here must be made up
    // elsewhere in the line.
    const QString f = QStringLiteral("yyyyMMdd");
    auto txt = [](const QString& coluna, int largura) {
        return QStringLiteral("RPAD(NVL(NULLIF(%1,''),' '),%2,' ')").arg(coluna).arg(largura);
    };
    // Numbers typed with their punctuation (CNPJ, state registration, telephone, postcode)
    // are written by their digits.
    auto digitos = [](const QString& coluna) { return QStringLiteral("TRANSLATE(TRIM(%1),'#()-./ ','#')").arg(coluna); };
    auto num = [&](const QString& coluna, int largura) {
        return QStringLiteral("LPAD(NVL(NULLIF(%1,''),'0'),%2,'0')").arg(digitos(coluna)).arg(largura);
    };
    TZQuery* q = m_dm->qrDinINI;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT LINHA FROM ("));
    sql.AdicionaLinha(QStringLiteral("SELECT '10'||") + txt(digitos(QStringLiteral("FIL.CGCFIL")), 14) + QStringLiteral("||")
                      + txt(digitos(QStringLiteral("CLI.INSEST")), 14) + QStringLiteral("||") + txt(QStringLiteral("FIL.RAZSOC"), 35)
                      + QStringLiteral("||") + txt(QStringLiteral("MUN.NOMCID"), 30) + QStringLiteral("||")
                      + txt(QStringLiteral("MUN.SIGEST"), 2) + QStringLiteral("||") + num(QStringLiteral("FIL.FAXFIL"), 10)
                      + QStringLiteral("||'%1%2' || '33' || %3 AS LINHA")
                            .arg(m_op.inicio.toString(f), m_op.fim.toString(f), QuotedStr(QString(m_op.finalidade))));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_FIL FIL"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_MUN MUN ON FIL.CODCID = MUN.CODIGO"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_CLI CLI ON FIL.CODFIL = CLI.FILCLI AND CLI.CODCLI = '     0'"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE FIL.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    sql.AdicionaLinha(QStringLiteral("UNION ALL"));
    sql.AdicionaLinha(QStringLiteral("SELECT '11'||") + txt(QStringLiteral("FIL.ENDERE"), 34) + QStringLiteral("||")
                      + QStringLiteral("LPAD(NVL(NULLIF(TRIM(FIL.NUMERO),''),'0'),5,'0')") + QStringLiteral("||") + txt(QStringLiteral("FIL.COMPLE"), 22)
                      + QStringLiteral("||") + txt(QStringLiteral("FIL.BAIRRO"), 15) + QStringLiteral("||")
                      + num(QStringLiteral("FIL.CODCEP"), 8) + QStringLiteral("||") + txt(QStringLiteral("FIL.RESPON"), 28)
                      + QStringLiteral("||") + num(QStringLiteral("FIL.NUMFON"), 12) + QStringLiteral(" AS LINHA"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_FIL FIL"));
    // No value is set here: the parameter has the name of the one already set in the first half of
    // the union.
    sql.AdicionaLinha(QStringLiteral(" WHERE FIL.CODFIL = :CODFIL"));
    // Sorting by the line puts '10' before '11', which UNION ALL alone does not promise.
    sql.AdicionaLinha(QStringLiteral(") CAB ORDER BY LINHA"));
}

bool TSintegra::TemSerieCupomExportada()
{
    TZQuery* q = m_dm->qrExpFis;
    if (!q->Active())
        q->Open();
    return q->Locate(QStringLiteral("CODSER"), QStringLiteral("CF"));
}

// Only builds SQL texts; the queries are opened later by EscreveConsulta. Each line of the table
// names a query, the view it reads, whether branch and period are added here, the order, and
// whether the section is wanted at all.
void TSintegra::PreparaSecoes(bool principal)
{
    const bool algum = m_op.reg54 || m_op.reg60I || m_op.reg60D || m_op.reg60R || m_op.reg61R;
    struct TVisao {
        const char* consulta;
        const char* visao;
        bool filtro;
        const char* ordem;
        bool prepara;
    };
    // The lines have fixed columns, so they are sorted by position: SUBSTR(LINHA,3,14), for
    // instance, is the 14 characters after the record type. A view that moves a field changes the
    // order of the file too.
    const char* ordem50 = "ORDER BY DATAOK,SUBSTR(LINHA,1,2),SUBSTR(LINHA,3,14),SUBSTR(LINHA,46,6),SUBSTR(LINHA,52,4),SUBSTR(LINHA,122,4)";
    const char* ordem53 = "ORDER BY SUBSTR(LINHA,1,2),SUBSTR(LINHA,31,8),SUBSTR(LINHA,52,4)";
    const char* ordem54 = "ORDER BY DATAOK, SUBSTR(LINHA,1,2),SUBSTR(LINHA,3,14),SUBSTR(LINHA,22,6),SUBSTR(LINHA,35,3)";
    const TVisao visoes[] = {
        {"qrDin50C", "TV_FIS_50C", true, ordem50, true},
        {"qrDin50V", "TV_FIS_50V", false, ordem50, true},
        {"qrDin53C", "TV_FIS_53C", false, ordem53, true},
        {"qrDin53V", "TV_FIS_53V", false, ordem53, true},
        {"qrDin54C", "TV_FIS_54C", true, ordem54, true},
        {"qrDin54V", "TV_FIS_54V", false, ordem54, true},
        {"qrDin61V", "TV_FIS_61V", false,
         "ORDER BY DATAOK,SUBSTR(LINHA,1,2),SUBSTR(LINHA,39,2),SUBSTR(LINHA,41,3),SUBSTR(LINHA,44,2),SUBSTR(LINHA,122,4)", true},
        {"qrDin61RV", "TV_FIS_61RV", false, "ORDER BY SUBSTR(LINHA,1,2),SUBSTR(LINHA,4,6),SUBSTR(LINHA,10,14)", true},
        {"qrDin70C", "TV_FIS_70C", true, ordem53, true},
        {"qrDin74", m_op.tipoInventario == 0 ? "TV_FIS_GER_74" : "TV_FIS_74", false, "ORDER BY LINHA",
         m_op.inventario && principal},
        {"qrDin75", "TV_FIS_75", false, "ORDER BY LINHA", algum},
    };
    for (const TVisao& v : visoes) {
        TZQuery* q = m_dm->Secao(QString::fromLatin1(v.consulta));
        // Cleared before the test so that a section not wanted now does not keep the text of an
        // earlier file; EscreveConsulta treats an empty text as nothing to write.
        q->SQL().Clear();
        if (!v.prepara)
            continue;
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT LINHA FROM ") + QString::fromLatin1(v.visao));
        if (v.filtro) {
            sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
            sql.AdicionaLinha(QStringLiteral("   AND ") + Periodo(QStringLiteral("DATAOK")));
        }
        sql.AdicionaLinha(QString::fromLatin1(v.ordem));
    }
    PreparaCabecalho();
    TZQuery* q60 = m_dm->Secao(QStringLiteral("qrDin60"));
    q60->SQL().Clear();
    // The series is looked up last, only when sales and the main file already call for the
    // section. The text is added as it stands, without parameters, so MontaSecao60 puts the values
    // in itself.
    if (m_op.vendas && principal && TemSerieCupomExportada())
        q60->SQL().Add(MontaSecao60());
    PreparaRegistros88();
    Progride();
}

void TSintegra::PreparaRegistros88()
{
    // Prepared for the small and medium companies of Minas Gerais; the file does not carry them.
    const bool prepara = m_ufFilial == QLatin1String("MG")
        && (m_porteEmpresa == QLatin1String("P") || m_porteEmpresa == QLatin1String("M"));
    // Runs in step with the query names, so the views are TV_88SP02 to TV_88SP04. Only the first
    // of them needs the test for NULL lines.
    int n = 2;
    for (const char* nome : {"qrDin88SP02", "qrDin88SP03", "qrDin88SP04"}) {
        TZQuery* q = m_dm->Secao(QString::fromLatin1(nome));
        q->SQL().Clear();
        if (prepara) {
            TSqlAdd sql(q);
            sql.AdicionaLinha(QStringLiteral("SELECT LINHA FROM TV_88SP0") + QString::number(n));
            sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
            sql.AdicionaLinha(QStringLiteral("   AND ") + Periodo(QStringLiteral("DATAOK")));
            sql.AdicionaLinhaSe(QStringLiteral("   AND LINHA IS NOT NULL"), n == 2);
            sql.AdicionaLinha(QStringLiteral(" ORDER BY LINHA"));
        }
        ++n;
    }
}

// Writes the header, then the sections in the order of the table below, then the trailer. The
// trailer must stay last since it reports how many lines of each type came before it.
void TSintegra::EscreveSecoes(QTextStream& saida, bool principal)
{
    m_dm->qrDinINI->Open();
    for (TZQuery* q = m_dm->qrDinINI; !q->Eof(); q->Next())
        EscreveLinha(saida, q->FieldByName(QStringLiteral("LINHA")).AsString());
    m_dm->qrDinINI->Close();
    Progride();
    struct TSecao {
        const char* consulta;
        bool escreve;
    };
    const bool algum = m_op.reg54 || m_op.reg60I || m_op.reg60D || m_op.reg60R || m_op.reg61R;
    // The order of these entries is the order of the records in the file. The conditions go
    // together with those of PreparaSecoes and PreencheTabelas: a section turned on here without
    // its data or its query stays empty.
    const TSecao secoes[] = {
        {"qrDin50C", m_op.compras},
        {"qrDin50V", m_op.vendas},
        {"qrDin53C", m_op.compras},
        {"qrDin53V", m_op.vendas},
        {"qrDin54C", m_op.compras && m_op.reg54},
        {"qrDin54V", m_op.vendas && m_op.reg54},
        {"qrDin60", m_op.vendas && principal},
        {"qrDin61V", m_op.vendas},
        {"qrDin61RV", m_op.vendas && m_op.reg61R},
        {"qrDin70C", m_op.fretes},
        {"qrDin74", m_op.inventario && principal},
        {"qrDin75", (m_op.vendas || m_op.compras) && algum},
    };
    for (const TSecao& s : secoes) {
        if (s.escreve)
            EscreveConsulta(saida, QString::fromLatin1(s.consulta));
        // Called for sections that are skipped as well, so the progress always moves in the same
        // twelve steps.
        Progride();
    }
    GravaRegistro90(saida, principal);
}

// Ignores an unknown query or one without text. The rows are read by number and the column is
// looked up once before the loop, which saves a search by name on every line of a large section.
void TSintegra::EscreveConsulta(QTextStream& saida, const QString& nomeConsulta)
{
    TZQuery* q = m_dm->Secao(nomeConsulta);
    if (!q || q->SQL().Count() == 0)
        return;
    q->Open();
    const int coluna = q->IndiceCampo(QStringLiteral("LINHA"));
    for (int i = 0; i < q->RecordCount(); ++i)
        EscreveLinha(saida, q->ValorLinha(i, coluna).toString());
    q->Close();
}

void TSintegra::EscreveLinha(QTextStream& saida, const QString& linha)
{
    // An empty line or one without a numeric record type is a fault of the query: the file
    // is not made rather than written with a line the validator refuses.
    if (TipoRegistroSintegra(linha) < 0)
        throw Exception(L("Linha inválida no arquivo do Sintegra: \"") + linha.left(20) + L("\"."));
    // The line end is written out in full, and the file is not opened in text mode, which on
    // Windows would turn it into two carriage returns and a line feed.
    saida << linha << QStringLiteral("\r\n");
    ContaRegistro(linha);
}

void TSintegra::ContaRegistro(const QString& linha)
{
    if (linha.isEmpty())
        return;
    const int tipo = TipoRegistroSintegra(linha);
    // A numeric type that is not in the map, such as 56, raises a warning: its line is already in
    // the file but enters neither the entries nor the total of the trailer.
    if (m_contadores.contains(tipo)) {
        ++m_contadores[tipo];
        return;
    }
    MostraMensagem(L("Tipo de registro \"") + QString::number(tipo) + L("\" não encontrado. Informe o fornecedor do sistema."),
                   L("Aviso"), 1);
}

// Writes the trailer straight to the stream. Going through EscreveLinha would count the lines as
// type 90 and MontaRegistro90 would add them twice. If the branch is not found, the number becomes
// zeros and the registration blanks.
void TSintegra::GravaRegistro90(QTextStream& saida, bool principal)
{
    TZQuery* q = m_dm->qrDinFil;
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT TRANSLATE(TRIM(FIL.CGCFIL),'#()-./ ','#') AS CGCFIL,"
                                     " TRANSLATE(TRIM(CLI.INSEST),'#()-./ ','#') AS INSEST"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_FIL FIL"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_CLI CLI ON FIL.CODFIL = CLI.FILCLI AND CLI.CODCLI = '     0'"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE FIL.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), m_op.filial);
    q->Open();
    const QString cnpj = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("CGCFIL")).AsString();
    const QString ie = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("INSEST")).AsString();
    q->Close();
    for (const QString& linha : MontaRegistro90(m_contadores, cnpj, ie, principal))
        saida << linha << QStringLiteral("\r\n");
    Progride();
}

// ---------------------------------------------------------------- records 60

int TSintegra::ExpressaoRownum(QString& expressao)
{
    const int n = CriaSequenciaRownumUni(m_dm->DBSintegra);
    expressao = MontaExpressaoRownum(n);
    return n;
}

namespace {
// The exported printers: the sub-series of the active "CF" sales rows marked for export.
const QString PrinterExportada = QStringLiteral(
    "TRIM(EC1.NUMECF) IN (SELECT TRIM(FIS.SUBSER) FROM ZV_FIS FIS WHERE FIS.CODSER = 'CF' AND FIS.ORIGEM = 'V' AND FIS.EXPORT = 'T')");
// Year first, so that sorting the text sorts by day; it opens both the sort key and the line.
const QString DiaEcf = QStringLiteral("TO_CHAR(EC1.DATOPE,'YYYYMMDD')");

// The coupons of the file whose fiscal day has an ECF day row, with their items and grade items.
QString FonteCupons()
{
    // Starts with blanks because it is glued directly to a select list. The ECF day is tested with
    // EXISTS rather than joined: several rows for the same day would otherwise repeat every item.
    // The period and branch are not tested, since the work table holds only those sales.
    return QStringLiteral(
        "  FROM TW_VEN_FIS VEN"
        " INNER JOIN TW_IVE_FIS IVE ON IVE.SESSION_ID = VEN.SESSION_ID AND IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"
        " INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT AND GRA.CODCOR = IVE.CODCOR AND GRA.CODTAM = IVE.CODTAM"
        " WHERE VEN.SESSION_ID = (SELECT USERENV('SESSIONID') FROM DUAL)"
        "   AND VEN.CODSER =  'CF' AND VEN.FLGEST <>  'C'"
        "   AND EXISTS (SELECT 1 FROM TR_ECF RECF WHERE RECF.CODFIL = VEN.CODFIL AND RECF.NUMECF = VEN.NUMECF"
        " AND RECF.DATOPE = TRUNC(VEN.DATFIS))");
}

// The printer serial of a coupon: the largest of the day's cancellation rows of its printer.
QString SerieCupom()
{
    // Gives NULL when the printer has no such row on that day, so callers replace it with twenty
    // zeros, the same width as a padded serial.
    return QStringLiteral(
        "(SELECT MAX(RPAD(E.NUMSER,20,' ')) FROM ZV_ECF E WHERE E.TOTALI = 'CANC' AND E.CODFIL = VEN.CODFIL"
        " AND E.NUMECF = VEN.NUMECF AND E.CNT_RO = VEN.CNT_RO AND E.DATOPE = TRUNC(VEN.DATFIS))");
}
}  // namespace

// One line for each 'CANC' row of an exported printer in the period. The sort key is day, serial,
// a digit and a row number; the digits are 0 for 60M, 1 for 60A, 3 for 60I and 4 for 60D, so a
// printer's day lists its master line first and the details after it. The markers <CODFIL> and
// <DATOPE> are filled by MontaSecao60.
QString TSintegra::MontaSql60M()
{
    QString rownum;
    ExpressaoRownum(rownum);
    const QString mesmoDia = QStringLiteral(
        "R.CODFIL = EC1.CODFIL AND R.NUMECF = EC1.NUMECF AND R.DATOPE = EC1.DATOPE AND R.CNT_RO = EC1.CNT_RO");
    // The same condition for the totals read from ZV_ECF under the alias Z. The replacement
    // touches every "R.", so no other name in the text may end in R before a dot. The gross value
    // adds VLRBAS of all the day's rows to VLRTOT of those whose TOTALI does not begin with 0, 1,
    // 2 or A.
    const QString mesmoDiaZ = QString(mesmoDia).replace(QStringLiteral("R."), QStringLiteral("Z."));
    // CODORI is padded to 3 so that the line keeps its 126 characters.
    return QStringLiteral("SELECT /*+RULE*/ DATA||RPAD(NUMSER,20,' ')||'0'||") + N(rownum, 8)
        + QStringLiteral(" AS ORDEM, DATAOK, CODFIL, LINHA FROM (SELECT ") + DiaEcf + QStringLiteral(" AS DATA, NVL(EC1.NUMSER,' ') AS NUMSER, "
        "TRUNC(EC1.DATOPE) AS DATAOK, EC1.CODFIL, '60M'||") + DiaEcf + QStringLiteral("||RPAD(NVL(EC1.NUMSER,' '),20,' ')"
        "||LPAD(NVL(TRIM(DECF.CODORI),'0'),3,'0')||'2D'")
        + QStringLiteral("||") + N(QStringLiteral("NVL((SELECT MAX(R.CUPINI) FROM TR_ECF R WHERE ") + mesmoDia + QStringLiteral("),1)"), 6)
        + QStringLiteral("||") + N(QStringLiteral("NVL(EC1.CNTOPE,0)"), 6) + QStringLiteral("||") + N(QStringLiteral("NVL(EC1.CNT_RZ,0)"), 6)
        + QStringLiteral("||") + N(QStringLiteral("NVL((SELECT MAX(R.INTERV) FROM TR_ECF R WHERE ") + mesmoDia + QStringLiteral("),1)"), 3)
        + QStringLiteral("||") + N(QStringLiteral("TRUNC((NVL((SELECT SUM(Z.VLRBAS) FROM ZV_ECF Z WHERE ") + mesmoDiaZ
                                   + QStringLiteral("),0) + NVL((SELECT SUM(Z.VLRTOT) FROM ZV_ECF Z WHERE ") + mesmoDiaZ
                                   + QStringLiteral(" AND SUBSTR(TRIM(Z.TOTALI),1,1) NOT IN ('0','1','2','A')),0)) * 100)"), 16)
        + QStringLiteral("||") + N(QStringLiteral("ROUND(NVL(EC1.VLR_GT,0) * 100)"), 16) + QStringLiteral("||RPAD(' ',37,' ') AS LINHA"
        " FROM ZV_ECF EC1 INNER JOIN TD_ECF DECF ON DECF.FILECF = EC1.CODFIL AND DECF.NUMECF = EC1.NUMECF"
        " WHERE EC1.TOTALI = 'CANC' AND EC1.CODFIL = <CODFIL> AND <DATOPE> AND ") + PrinterExportada
        + QStringLiteral(" ORDER BY 1, 2) M60");
}

// One line for each total of a printer's day. Several names fall together under one code and are
// summed: 'I_NT', 'ISEN' and '0000' all become I. Totals beginning with 0, 1 or 2 take VLRBAS and
// the others VLRTOT. 'ACRE' is skipped, and sums that are not positive are dropped.
QString TSintegra::MontaSql60A()
{
    QString rownum;
    ExpressaoRownum(rownum);
    return QStringLiteral("SELECT /*+RULE*/ DATA||RPAD(NUMSER,20,' ')||'1'||") + N(rownum, 8)
        + QStringLiteral(" AS ORDEM, DATAOK, CODFIL, '60A'||DATA||RPAD(NUMSER,20,' ')||RPAD(CODIGO,4,' ')||")
        + N(QStringLiteral("TRUNC(VALOR * 100)"), 12) + QStringLiteral("||RPAD(' ',79,' ') AS LINHA FROM ("
        "SELECT DATA, NUMSER, DATAOK, CODFIL, CODIGO, SUM(VALOR) AS VALOR FROM (SELECT ") + DiaEcf
        + QStringLiteral(" AS DATA, NVL(EC1.NUMSER,' ') AS NUMSER, TRUNC(EC1.DATOPE) AS DATAOK, EC1.CODFIL,"
        " CASE WHEN TRIM(EC1.TOTALI) = 'SUBS' THEN 'F' WHEN TRIM(EC1.TOTALI) = 'NAOT' THEN 'N'"
        " WHEN TRIM(EC1.TOTALI) IN ('I_NT','ISEN','0000') THEN 'I' ELSE TRIM(EC1.TOTALI) END AS CODIGO,"
        " CASE WHEN SUBSTR(TRIM(EC1.TOTALI),1,1) IN ('0','1','2') THEN NVL(EC1.VLRBAS,0) ELSE NVL(EC1.VLRTOT,0) END AS VALOR"
        " FROM ZV_ECF EC1 WHERE EC1.TOTALI <> 'ACRE' AND EC1.CODFIL = <CODFIL> AND <DATOPE> AND ") + PrinterExportada
        + QStringLiteral(") T GROUP BY DATA, NUMSER, DATAOK, CODFIL, CODIGO HAVING SUM(VALOR) > 0 ORDER BY DATA, NUMSER, CODIGO) A60");
}

// One line for each coupon item. The coupon number is the last six of eight digits: 1234567 is
// filled to 01234567 and written as 234567. A quantity of 1.5 is written in thousandths, 1500, and
// an item with no quantity gets a unit value of zero instead of a division by zero. The tax for
// 10.00 at 18 percent is 180, in cents.
QString TSintegra::MontaSql60I()
{
    QString rownum;
    ExpressaoRownum(rownum);
    // Grouped by the line (day, branch, printer, coupon, item, rate, treatment, quantity and
    // value): an item read twice is written once. ABS: a negative amount would put a minus sign
    // inside a zero-padded field.
    return QStringLiteral("SELECT /*+RULE*/ DATA||SERIE||'3'||") + N(rownum, 8) + QStringLiteral(" AS ORDEM, DATAOK, CODFIL, LINHA FROM ("
        "SELECT DATA, SERIE, DATAOK, CODFIL, LINHA FROM (SELECT TO_CHAR(VEN.DATHOR,'YYYYMMDD') AS DATA, NVL(") + SerieCupom()
        + QStringLiteral(",RPAD('0',20,'0')) AS SERIE, TRUNC(VEN.DATHOR) AS DATAOK, VEN.CODFIL,"
        " '60I'||TO_CHAR(VEN.DATHOR,'YYYYMMDD')||NVL(") + SerieCupom() + QStringLiteral(",RPAD('0',20,'0'))||'2D'"
        "||SUBSTR(LPAD(TRIM(VEN.NUMNOT),8,'0'),3,6)||") + N(QStringLiteral("IVE.NUMITE"), 3) + QStringLiteral("||") + CodigoProduto60
        + QStringLiteral("||") + N(QStringLiteral("TRUNC(ABS(IVE.QTDMOV) * 1000)"), 13)
        + QStringLiteral("||") + N(QStringLiteral("CASE WHEN NVL(IVE.QTDMOV,0) = 0 THEN 0 ELSE TRUNC(ABS(ROUND(IVE.VLRMOV / IVE.QTDMOV, 2)) * 100) END"), 13)
        + QStringLiteral("||") + N(QStringLiteral("TRUNC(ABS(IVE.VLRMOV) * 100)"), 12) + QStringLiteral("||")
        + SituacaoTributaria(QStringLiteral("I   ")) + QStringLiteral("||")
        + N(QStringLiteral("CASE WHEN IVE.ICMTIP = '0' THEN TRUNC(ABS(IVE.VLRMOV) * NVL(IVE.TAX001,0)) ELSE 0 END"), 12)
        + QStringLiteral("||RPAD(' ',16,' ') AS LINHA") + FonteCupons()
        + QStringLiteral(") G GROUP BY DATA, SERIE, DATAOK, CODFIL, LINHA ORDER BY 1, 2, 5) I60");
}

// Sums the coupon items by day, product and tax treatment. NULLIF turns a zero quantity into NULL,
// so that item adds nothing to the unit values and causes no division error. Only taxed items with
// a positive value and rate add to the tax.
QString TSintegra::MontaSql60D()
{
    QString rownum;
    ExpressaoRownum(rownum);
    // The ICMS is written in cents, as in 60I: the items' VLRMOV times the rate in percent.
    // ABS as in 60I.
    return QStringLiteral("SELECT /*+RULE*/ DATA||SERIE||'4'||") + N(rownum, 8) + QStringLiteral(" AS ORDEM, DATAOK, CODFIL, LINHA FROM ("
        "SELECT TO_CHAR(TRUNC(VEN.DATHOR),'YYYYMMDD') AS DATA, NVL(MAX(") + SerieCupom() + QStringLiteral("),RPAD('0',20,'0')) AS SERIE,"
        " TRUNC(VEN.DATHOR) AS DATAOK, VEN.CODFIL,"
        " '60D'||TO_CHAR(TRUNC(VEN.DATHOR),'YYYYMMDD')||NVL(MAX(") + SerieCupom() + QStringLiteral("),RPAD('0',20,'0'))||")
        + CodigoProduto60 + QStringLiteral("||") + N(QStringLiteral("TRUNC(ABS(SUM(IVE.QTDMOV)) * 1000)"), 13)
        + QStringLiteral("||") + N(QStringLiteral("TRUNC(ABS(NVL(SUM(ROUND(IVE.VLRMOV / NULLIF(IVE.QTDMOV,0), 2)),0)) * 100)"), 16)
        + QStringLiteral("||") + N(QStringLiteral("TRUNC(ABS(SUM(IVE.VLRMOV)) * 100)"), 16) + QStringLiteral("||")
        + SituacaoTributaria(QStringLiteral("I   ")) + QStringLiteral("||")
        + N(QStringLiteral("TRUNC(SUM(CASE WHEN IVE.ICMTIP = '0' AND IVE.VLRMOV > 0 AND IVE.TAX001 > 0 THEN IVE.VLRMOV * IVE.TAX001 ELSE 0 END))"), 13)
        + QStringLiteral("||RPAD(' ',19,' ') AS LINHA") + FonteCupons()
        + QStringLiteral(" GROUP BY TRUNC(VEN.DATHOR), VEN.CODFIL, IVE.TAX001, IVE.ICMTIP, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.SEQUEN"
                         " ORDER BY 1, 2, 5) D60");
}

// Sums the coupon items by month, product and tax treatment, so a period over two months gives
// lines for each. The key begins with '99999999', which places these lines after every dated one.
// Sorting uses the month as YYYYMM because the MMYYYY of the line would put 012025 before 122024.
QString TSintegra::MontaSql60R()
{
    QString rownum;
    ExpressaoRownum(rownum);
    // DATAOK is the group's first sale day: always a day of the period. ABS as in 60I.
    return QStringLiteral("SELECT /*+RULE*/ '99999999'||'000000000000000'||'5'||") + N(rownum, 8)
        + QStringLiteral(" AS ORDEM, DATAOK, CODFIL, LINHA FROM (SELECT TO_CHAR(VEN.DATHOR,'YYYYMM') AS DATMES, GRA.CODMAT,"
        " MIN(TRUNC(VEN.DATHOR)) AS DATAOK, VEN.CODFIL,"
        " '60R'||TO_CHAR(VEN.DATHOR,'MMYYYY')||") + CodigoProduto60
        + QStringLiteral("||") + N(QStringLiteral("TRUNC(ABS(SUM(IVE.QTDMOV * 1000)))"), 13)
        + QStringLiteral("||") + N(QStringLiteral("TRUNC(ABS(SUM(IVE.VLRMOV * 100)))"), 16)
        + QStringLiteral("||") + N(QStringLiteral("TRUNC(ABS(SUM(NVL(IVE.BASICM,0) * 100)))"), 16) + QStringLiteral("||")
        + SituacaoTributaria(QStringLiteral("0000")) + QStringLiteral("||RPAD(' ',54,' ') AS LINHA") + FonteCupons()
        + QStringLiteral(" GROUP BY TO_CHAR(VEN.DATHOR,'YYYYMM'), TO_CHAR(VEN.DATHOR,'MMYYYY'), VEN.CODFIL, IVE.ICMTIP, IVE.TAX001,"
                         " GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.SEQUEN ORDER BY DATMES, CODMAT) R60");
}

// Joins the parts with UNION ALL and sorts them by ORDEM, which is not written. The parts must all
// return the same four columns in the same order. 60M and 60A read the printer tables directly, so
// they need the branch and period put in; the other three read the work tables and have no
// markers.
QString TSintegra::MontaSecao60()
{
    const QString filial = QuotedStr(m_op.filial);
    const QString periodo = Periodo(QStringLiteral("EC1.DATOPE"));
    auto marcas = [&](QString sql) {
        return sql.replace(QStringLiteral("<CODFIL>"), filial).replace(QStringLiteral("<DATOPE>"), periodo);
    };
    QStringList partes;
    partes << marcas(MontaSql60M());
    // The value of a 60A line starts after 3 + 8 + 20 + 4 = 35 characters, hence position 36. A
    // sum such as 0.004 is above zero but is written as zero cents, and this test removes such
    // lines.
    partes << QStringLiteral("SELECT * FROM (") + marcas(MontaSql60A()) + QStringLiteral(") A WHERE CAST(trim(SUBSTR(LINHA,36,12)) as ")
            + ObtemTipoNumerico() + QStringLiteral(") <> 0");
    if (m_op.reg60I)
        partes << MontaSql60I();
    if (m_op.reg60D)
        partes << MontaSql60D();
    if (m_op.reg60R)
        partes << MontaSql60R();
    return QStringLiteral("SELECT LINHA FROM (SELECT ORDEM, DATAOK, CODFIL, LINHA FROM (") + partes.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") INT) TAB WHERE CODFIL = ") + filial + QStringLiteral(" AND ") + Periodo(QStringLiteral("DATAOK"))
        + QStringLiteral(" ORDER BY ORDEM");
}
