/*
 * Backs the import of an electronic invoice with two kinds of query: three row-less in-memory
 * tables (issuer, recipient, items) that hold the document while it is worked on, and look-ups
 * that match its data to the registers. The constructor defines the tables from the column lists
 * below, AbreTabelas opens them and LimpaTabelas discards their content. Apart from the supplier
 * tax look-up, which has its own prepared query, the database methods share qr_Geral: each closes
 * it, writes its own statement and copies the result into plain values, so no result survives the
 * next call. LeImpostosFornecedor and GravaImpostosFornecedor form a pair, the record read
 * deciding whether the save inserts or updates.
 */
#include "ZVDIMNFE.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUSQLAD.h"

#include <QStringList>

namespace {

// Columns of the issuer and recipient tables: name and length.
const QList<QPair<QString, int>> ColunasParte = {
    {"CNPJ", 16},       {"MOTIVO", 100},   {"NOME", 50},   {"NOMEFANTASIA", 50}, {"ENDERECO", 50},
    {"NUMERO", 10},     {"COMPLEMENTO", 20}, {"BAIRRO", 20}, {"MUNICIPIO", 20},   {"UF", 4},
    {"CEP", 10},        {"PAIS", 10},      {"IE", 20}};

// Columns of the item table: name and SQL type.
const QList<QPair<QString, QString>> ColunasItem = [] {
    // A constant list built once by a lambda, since part of it is generated by a loop. The names
    // are the field names of qr_Item, so renaming one here also changes what FieldByName must be
    // given.
    QList<QPair<QString, QString>> c = {
        {"NUMITE", "VARCHAR(3)"},       {"XML_NUMITE", "NUMERIC(3)"},  {"MOTIVO", "VARCHAR(4000)"},
        {"TIPO", "VARCHAR(20)"},        {"CODIGO", "VARCHAR(20)"},     {"REFPRO", "VARCHAR(20)"},
        {"FILMAT", "VARCHAR(20)"},      {"CODMAT", "VARCHAR(20)"},     {"DESMAT", "VARCHAR(20)"},
        {"ESPMAT", "VARCHAR(20)"},      {"REFBAS", "VARCHAR(20)"},     {"EAN", "VARCHAR(16)"},
        {"DESCRICAO", "VARCHAR(60)"},   {"NCM", "VARCHAR(20)"},        {"CFOP", "VARCHAR(10)"},
        {"UNIDADECOMERCIAL", "VARCHAR(10)"}, {"QTDMOV", "NUMERIC(12,4)"}, {"QTDORI", "NUMERIC(12,4)"}};
    // Each of these 15 taxes becomes two columns of the same type, 30 in all: BASIPI gives
    // XML_BASIPI and PRO_BASIPI. A name added here therefore appears on both sides.
    const QStringList impostos = {"BASIPI", "PERIPI", "VLRIPI", "REDICM", "BASICM", "PERICM", "VLRICM", "PERMVA",
                                  "RED_ST", "BAS_ST", "PER_ST", "VLR_ST", "PERDIF", "VLRDIF", "VLRICM_OPE"};
    // The prefix is the outer loop, so the whole XML_ group comes before the PRO_ group in the
    // select.
    for (const QString& prefixo : {QStringLiteral("XML_"), QStringLiteral("PRO_")})
        for (const QString& s : impostos)
            c.append({prefixo + s, "NUMERIC(12,4)"});
    // Columns that do not fit the loop: those with another type, and those that exist without the
    // pair of prefixes.
    c.append({{"XML_ICMTIP", "VARCHAR(1)"}, {"PRO_ICMTIP", "VARCHAR(1)"}, {"XML_ORIPRO", "VARCHAR(1)"},
              {"PRO_ORIPRO", "VARCHAR(1)"}, {"UF_ORI", "VARCHAR(2)"}, {"FLGSUB", "VARCHAR(1)"},
              {"FLGRED_ICM_P_ST", "VARCHAR(1)"}, {"PERICM_INT_ORIG", "NUMERIC(12,4)"},
              {"PERICM_FOR_DEST", "NUMERIC(12,4)"}, {"GRA_CUSREP", "NUMERIC(12,2)"}, {"PRE_CUSREP", "NUMERIC(12,2)"},
              {"CUSREP", "NUMERIC(12,2)"}, {"GRA_PERTOLREP", "NUMERIC(5,2)"}, {"PERDIFREP", "NUMERIC(5,2)"},
              {"GRA_VLRTOLREP", "NUMERIC(12,2)"}, {"VLRDIFREP", "NUMERIC(12,2)"}});
    return c;
}();

// An empty select on DUAL with the columns given, held in memory with cached updates.
void DefineTabelaMemoria(TZQuery* q, const QStringList& colunas)
{
    // The select carries only the column definitions: no row satisfies 1 = 0, so opening it gives
    // an empty set with typed fields. Cached updates then keep appended rows in the dataset
    // instead of sending them to the database, where DUAL could not take them.
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT"));
    // The comma follows every column but the last: with three columns, the first two get one and
    // the third none, as the FROM comes next.
    for (int i = 0; i < colunas.size(); ++i)
        sql.AdicionaLinha(QStringLiteral("  %1%2").arg(colunas[i], i + 1 < colunas.size() ? "," : ""));
    sql.AdicionaLinha(QStringLiteral("  FROM DUAL WHERE 1 = 0"));
    q->CachedUpdates = true;
}

} // namespace

// Creates the queries and writes the statements that stay fixed; nothing is opened here. Without a
// connection given, the default one is used. The connection is only borrowed: this class does not
// delete it.
TdmImpNFE::TdmImpNFE(TZConnection* conexao, QObject* owner)
    : QObject(owner)
    , m_conexao(conexao ? conexao : ConexaoPadrao())
{
    qr_Emitente = new TZQuery(m_conexao, this);
    qr_Emitente->Name = QStringLiteral("qr_Emitente");
    qr_Destinatario = new TZQuery(m_conexao, this);
    qr_Destinatario->Name = QStringLiteral("qr_Destinatario");
    qr_Item = new TZQuery(m_conexao, this);
    qr_Item->Name = QStringLiteral("qr_Item");
    qr_IFO = new TZQuery(m_conexao, this);
    qr_IFO->Name = QStringLiteral("qr_IFO");
    qr_Geral = new TZQuery(m_conexao, this);
    qr_Geral->Name = QStringLiteral("qr_Geral");

    // With no row to take types from, the CAST gives each field its type and length: CNPJ becomes
    // CAST(NULL AS VARCHAR(16)) AS CNPJ. Issuer and recipient share one layout, so code written
    // for one table fits the other.
    QStringList parte;
    for (const auto& [nome, tamanho] : ColunasParte)
        parte << QStringLiteral("CAST(NULL AS VARCHAR(%1)) AS %2").arg(tamanho).arg(nome);
    DefineTabelaMemoria(qr_Emitente, parte);
    DefineTabelaMemoria(qr_Destinatario, parte);
    QStringList item;
    for (const auto& [nome, tipo] : ColunasItem)
        item << QStringLiteral("CAST(NULL AS %1) AS %2").arg(tipo, nome);
    DefineTabelaMemoria(qr_Item, item);

    // This text is written once and LeImpostosFornecedor only changes its five parameters, so
    // qr_IFO must not be given another statement. The origin state is part of the search: the same
    // product and supplier may have different taxes for each state.
    TSqlAdd ifo(qr_IFO);
    ifo.AdicionaLinha(QStringLiteral("SELECT * FROM ZV_IFO"));
    ifo.AdicionaLinha(QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    ifo.AdicionaLinha(QStringLiteral("   AND FILFOR = :FILFOR AND CODFOR = :CODFOR AND UF_ORI = :UF_ORI"));
}

TdmImpNFE::~TdmImpNFE() = default;

// A table already open is left as it is, with the rows it holds. To begin another document with
// empty tables, LimpaTabelas has to run first.
void TdmImpNFE::AbreTabelas()
{
    for (TZQuery* q : {qr_Emitente, qr_Destinatario, qr_Item})
        if (!q->Active())
            q->Open();
}

// Ends the work on a document: the typed rows are lost, as they exist only in the datasets. It may
// be called at any time, also before AbreTabelas, because closed tables are passed over.
void TdmImpNFE::LimpaTabelas()
{
    for (TZQuery* q : {qr_Emitente, qr_Destinatario, qr_Item}) {
        if (!q->Active())
            continue;
        // The pending rows are dropped while the dataset is still open, so that Close finds no
        // cached change left.
        q->CancelUpdates();
        q->Close();
    }
    qr_Geral->Close();
}

// Translates the numeric state code of the invoice into the state abbreviation. An unknown code
// gives a null string, not an error, so the caller has to test for it.
QString TdmImpNFE::EstadoDoCodigoIBGE(int codigo)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT ESTADO FROM TD_EST WHERE ESTIBG = :ESTIBG"), "ESTIBG", codigo);
    qr_Geral->Open();
    // The value is copied before the query closes, since the field can be read only while the row
    // is there. The other look-ups on qr_Geral keep the same order.
    const QString uf = qr_Geral->IsEmpty() ? QString() : qr_Geral->FieldByName("ESTADO").AsString();
    qr_Geral->Close();
    return uf;
}

// The series is compared exactly as passed, without trimming or padding, so the caller must give
// it in the form TD_SER keeps.
bool TdmImpNFE::SerieCadastrada(const QString& serie)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT CODSER FROM TD_SER WHERE CODSER = :CODSER"), "CODSER", serie);
    qr_Geral->Open();
    const bool existe = !qr_Geral->IsEmpty();
    qr_Geral->Close();
    return existe;
}

// Tax data of one branch. When the branch is not found, the result keeps its default-constructed
// values and Existe is not set here, so test Existe before relying on the other fields.
TFilialNFe TdmImpNFE::DadosFilial(const QString& filial)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT CGCFIL, REGTRI, TIPLUC, UFLOJA, IE_FIL, REGESP FROM TD_FIL"
                                          " WHERE CODFIL = :CODFIL"),
                           "CODFIL", filial);
    qr_Geral->Open();
    TFilialNFe r;
    if (!qr_Geral->IsEmpty()) {
        r.Existe = true;
        r.Cnpj = qr_Geral->FieldByName("CGCFIL").AsString();
        r.Regime = qr_Geral->FieldByName("REGTRI").AsString();
        r.Lucro = qr_Geral->FieldByName("TIPLUC").AsString();
        // Only the state is trimmed, so that padding in the column does not spoil a comparison
        // with a two-letter abbreviation. The other fields are returned as stored.
        r.UF = qr_Geral->FieldByName("UFLOJA").AsString().trimmed();
        r.Inscricao = qr_Geral->FieldByName("IE_FIL").AsString();
        r.RegimeEspecial = qr_Geral->FieldByName("REGESP").AsString();
    }
    qr_Geral->Close();
    return r;
}

// Finds a supplier by document number, in the partner's own record or in one of its addresses. The
// outputs are written only when something is found; otherwise they keep what the caller had in
// them.
bool TdmImpNFE::LocalizaFornecedor(const QString& documento, QString& filial, QString& codigo)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinha(QStringLiteral("SELECT FILCLI, CODCLI FROM ("));
    sql.AdicionaLinha(QStringLiteral("  SELECT CLI.FILCLI, CLI.CODCLI FROM ZV_CLI CLI"));
    sql.AdicionaLinha(QStringLiteral("   WHERE CLI.NUMDOC = :NUMDOC"));
    // Both halves of the union repeat this test, because ZV_CLI also holds partners that are not
    // suppliers: only a relation of type 'F' qualifies.
    sql.AdicionaLinha(QStringLiteral("     AND EXISTS (SELECT 1 FROM ZV_REL REL WHERE REL.FILPAR = CLI.FILCLI"));
    sql.AdicionaLinha(QStringLiteral("                    AND REL.CODPAR = CLI.CODCLI AND REL.TIPPAR = 'F')"));
    // UNION, not UNION ALL: a partner whose number is in its record and also in two addresses
    // comes out once.
    sql.AdicionaLinha(QStringLiteral("  UNION"));
    sql.AdicionaLinha(QStringLiteral("  SELECT CLI.FILCLI, CLI.CODCLI FROM ZV_CLI CLI, ZV_END ENDE"));
    sql.AdicionaLinha(QStringLiteral("   WHERE ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("     AND ENDE.NUMDOC = :NUMDOC"));
    sql.AdicionaLinha(QStringLiteral("     AND EXISTS (SELECT 1 FROM ZV_REL REL WHERE REL.FILPAR = CLI.FILCLI"));
    sql.AdicionaLinha(QStringLiteral("                    AND REL.CODPAR = CLI.CODCLI AND REL.TIPPAR = 'F')"));
    // The order makes the choice repeatable when several suppliers share the number: the first
    // row, with the lowest branch and then the lowest code, is the one returned.
    sql.AdicionaLinha(QStringLiteral(") FORNECEDORES ORDER BY FILCLI, CODCLI"));
    sql.AdicionaParametro(QStringLiteral("NUMDOC"), documento);
    qr_Geral->Open();
    const bool achou = !qr_Geral->IsEmpty();
    if (achou) {
        filial = qr_Geral->FieldByName("FILCLI").AsString();
        codigo = qr_Geral->FieldByName("CODCLI").AsString();
    }
    qr_Geral->Close();
    return achou;
}

// Unlike the supplier search, this one looks only at the partner's own record, not at its
// addresses, and asks for no relation type. With several matches the lowest branch and code win.
// When nothing is found the three outputs are left untouched, simples included, so the caller
// should give it a value beforehand.
bool TdmImpNFE::LocalizaCliente(const QString& documento, QString& filial, QString& codigo, bool& simples)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT FILCLI, CODCLI, SIMPLE FROM ZV_CLI WHERE NUMDOC = :NUMDOC"),
                           "NUMDOC", documento);
    sql.AdicionaLinha(QStringLiteral(" ORDER BY FILCLI, CODCLI"));
    qr_Geral->Open();
    const bool achou = !qr_Geral->IsEmpty();
    if (achou) {
        filial = qr_Geral->FieldByName("FILCLI").AsString();
        codigo = qr_Geral->FieldByName("CODCLI").AsString();
        // Anything other than 'T', a null included, counts as false.
        simples = qr_Geral->FieldByName("SIMPLE").AsString() == QLatin1String("T");
    }
    qr_Geral->Close();
    return achou;
}

// Tells whether the document belongs to the kind of party expected: 0 is the current branch
// itself, 1 a supplier (TV_FOR), and any other value a partner in general (TV_PAR).
bool TdmImpNFE::DocumentoCadastrado(int tipoParte, const QString& documento, const QString& filialAtual)
{
    if (tipoParte == 0) {
        // Both numbers pass through ExtraiDigitos, so they are compared in the same form. The
        // empty test matters: a branch that is not found has no number, and without the test an
        // empty document would equal it. DadosFilial uses qr_Geral too, which is why this case is
        // finished before the query is prepared below.
        const QString digitos = ExtraiDigitos(documento);
        return !digitos.isEmpty() && digitos == ExtraiDigitos(DadosFilial(filialAtual).Cnpj);
    }
    const QString visao = tipoParte == 1 ? QStringLiteral("TV_FOR") : QStringLiteral("TV_PAR");
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    // Selecting from DUAL gives one row or none, however many partners or addresses match, so
    // IsEmpty is the whole answer. The view name comes from the two constants above and not from
    // input; the document is bound, and unlike case 0 it is compared as passed.
    sql.AdicionaLinha(QStringLiteral("SELECT 1 FROM DUAL WHERE EXISTS (SELECT 1 FROM %1 PAR WHERE PAR.NUMDOC = :NUMDOC)")
                          .arg(visao));
    sql.AdicionaLinha(QStringLiteral("   OR EXISTS (SELECT 1 FROM %1 PAR, ZV_END ENDE").arg(visao));
    sql.AdicionaLinha(QStringLiteral("               WHERE ENDE.FILCLI = PAR.FILCLI AND ENDE.CODCLI = PAR.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("                 AND ENDE.NUMDOC = :NUMDOC)"));
    sql.AdicionaParametro(QStringLiteral("NUMDOC"), documento);
    qr_Geral->Open();
    const bool achou = !qr_Geral->IsEmpty();
    qr_Geral->Close();
    return achou;
}

namespace {

// Copies the current row into the result; a null target means the caller only wants to know
// whether the product exists. The query must be open on a row and have all these columns. The
// reference is optional because a select may carry a marker in REFPRO that has to be translated
// first, as LocalizaProduto does.
void CopiaProduto(TZQuery* q, TProdutoLocalizado* p, bool comReferencia)
{
    if (!p)
        return;
    p->DescricaoMaterial = q->FieldByName(QStringLiteral("DESMAT")).AsString();
    p->FilialMaterial = q->FieldByName(QStringLiteral("FILMAT")).AsString();
    p->Especificacao = q->FieldByName(QStringLiteral("ESPMAT")).AsString();
    p->CodigoMaterial = q->FieldByName(QStringLiteral("CODMAT")).AsString();
    p->ReferenciaBasica = q->FieldByName(QStringLiteral("REFBAS")).AsString();
    p->CodigoCor = int(q->FieldByName(QStringLiteral("CODCOR")).AsInteger());
    p->CodigoTamanho = int(q->FieldByName(QStringLiteral("CODTAM")).AsInteger());
    if (comReferencia)
        p->Referencia = q->FieldByName(QStringLiteral("REFPRO")).AsString();
}

// Condition that separates services (TIPPRO '1') from goods, for the table alias given. NVL makes
// a null type count as goods; without it, NULL <> '1' would be unknown and such a product would be
// found in neither search.
QString CondicaoTipo(const QString& apelido, bool servico)
{
    return servico ? QStringLiteral("NVL(%1.TIPPRO, '0') = '1'").arg(apelido)
                   : QStringLiteral("NVL(%1.TIPPRO, '0') <> '1'").arg(apelido);
}

} // namespace

// Looks a code up in several registers with one statement: each branch of the union carries a rank
// in ORDEM, and the lowest rank that survives the product filter is the row used. A code that is
// the reference of one item and the bar code of another therefore gives the first. The flags add
// further branches, and servico selects services or goods. With a null produto it only answers
// whether there is a match; without a match produto is unchanged.
bool TdmImpNFE::LocalizaProduto(const QString& codigo, bool notaPropria, bool referenciaPDV, bool servico,
                                TProdutoLocalizado* produto)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinha(QStringLiteral("SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, PRO.SIGNAT, PRO.CONTRA,"));
    // The marker stands for a missing reference in the result and is turned back into an empty
    // string after the read.
    sql.AdicionaLinha(QStringLiteral("       X.CODCOR, X.CODTAM, PRO.REFBAS, NVL(X.REFPRO, '<...>') AS REFPRO,"));
    sql.AdicionaLinha(QStringLiteral("       NVL((SELECT MIN(DIV.NOMITE) FROM ZV_DIV DIV"
                                     " WHERE DIV.CODITE = CAST(X.CODCOR AS VARCHAR(10))), '<...>') AS DIVISAO,"));
    sql.AdicionaLinha(QStringLiteral("       NVL((SELECT MIN(SUB.NOMITE) FROM ZV_SUB SUB"
                                     " WHERE SUB.CODITE = CAST(X.CODTAM AS VARCHAR(10))), '<...>') AS SUBDIVISAO"));
    sql.AdicionaLinha(QStringLiteral("  FROM ("));
    // 1. grade reference
    sql.AdicionaLinha(QStringLiteral("    SELECT 1 AS ORDEM, GRA.FILMAT, GRA.CODMAT, GRA.REFPRO, GRA.CODCOR, GRA.CODTAM"));
    // The first select names the columns of the whole union, so the later ones need only keep the
    // same order and number of columns. The outer select and the ORDER BY depend on these names.
    sql.AdicionaLinha(QStringLiteral("      FROM ZV_GRA GRA WHERE GRA.REFPRO = :CODIGO"));
    // 2. extra bar code
    sql.AdicionaLinha(QStringLiteral("    UNION ALL"));
    sql.AdicionaLinha(QStringLiteral("    SELECT 2, GRA.FILMAT, GRA.CODMAT, GRA.REFPRO, GRA.CODCOR, GRA.CODTAM"));
    sql.AdicionaLinha(QStringLiteral("      FROM ZV_EAN EAN, ZV_GRA GRA"));
    sql.AdicionaLinha(QStringLiteral("     WHERE EAN.CODEAN = :CODIGO AND GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("       AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM"));
    if (notaPropria) {
        // 3 and 4. basic reference and product code: one grade item gives its reference,
        // several give none and colour and size -9.
        const QStringList colunas = {QStringLiteral("REFBAS"), QStringLiteral("CODMAT")};
        // The first pass gives rank 3 to matches on REFBAS, the second rank 4 to matches on
        // CODMAT. Adding a third column here would produce rank 5, which the point-of-sale branch
        // already uses.
        for (int i = 0; i < colunas.size(); ++i) {
            sql.AdicionaLinha(QStringLiteral("    UNION ALL"));
            sql.AdicionaLinha(QStringLiteral("    SELECT %1, P.FILMAT, P.CODMAT,").arg(3 + i));
            // The group is one product with its grade items, and MIN merely extracts the value
            // when there is a single one. One item with colour 5 and size 2 gives its reference, 5
            // and 2; three items give null, -9 and -9, telling the caller that colour and size are
            // still to be chosen.
            sql.AdicionaLinha(QStringLiteral("           CASE WHEN COUNT(*) = 1 THEN MIN(G.REFPRO) END,"));
            sql.AdicionaLinha(QStringLiteral("           CASE WHEN COUNT(*) = 1 THEN MIN(G.CODCOR) ELSE -9 END,"));
            sql.AdicionaLinha(QStringLiteral("           CASE WHEN COUNT(*) = 1 THEN MIN(G.CODTAM) ELSE -9 END"));
            sql.AdicionaLinha(QStringLiteral("      FROM ZV_PRO P, ZV_GRA G"));
            sql.AdicionaLinha(QStringLiteral("     WHERE P.%1 = :CODIGO AND G.FILMAT = P.FILMAT AND G.CODMAT = P.CODMAT")
                                  .arg(colunas[i]));
            sql.AdicionaLinha(QStringLiteral("     GROUP BY P.FILMAT, P.CODMAT"));
        }
    }
    // The key is put together from the columns and compared as text: branch 01, code 000123,
    // colour 5 and size 2 match 01000123-5-2. Colour and size have no leading zeros, so
    // 01000123-05-2 does not match.
    if (referenciaPDV) {
        // 5. point-of-sale reference: branch, code, "-", colour, "-", size
        sql.AdicionaLinha(QStringLiteral("    UNION ALL"));
        sql.AdicionaLinha(QStringLiteral("    SELECT 5, GRA.FILMAT, GRA.CODMAT, GRA.REFPRO, GRA.CODCOR, GRA.CODTAM"));
        sql.AdicionaLinha(QStringLiteral("      FROM ZV_GRA GRA"));
        sql.AdicionaLinha(QStringLiteral("     WHERE GRA.FILMAT || GRA.CODMAT || '-' || CAST(GRA.CODCOR AS VARCHAR(10)) || '-'"
                                         " || CAST(GRA.CODTAM AS VARCHAR(10)) = :CODIGO"));
    }
    sql.AdicionaLinha(QStringLiteral("  ) X, ZV_PRO PRO"));
    sql.AdicionaLinha(QStringLiteral(" WHERE PRO.FILMAT = X.FILMAT AND PRO.CODMAT = X.CODMAT"));
    // The type filter acts after the union, on every rank alike: a service matched at rank 1 does
    // not hide goods matched at rank 2 when goods are wanted.
    sql.AdicionaLinha(QStringLiteral("   AND ") + CondicaoTipo(QStringLiteral("PRO"), servico));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY X.ORDEM"));
    // The supplier's code is bound: a quote in it is plain text.
    sql.AdicionaParametro(QStringLiteral("CODIGO"), codigo);
    qr_Geral->Open();
    const bool achou = !qr_Geral->IsEmpty();
    if (achou && produto) {
        CopiaProduto(qr_Geral, produto, false);
        // REFPRO as the row has it (null for a product with several grade items).
        const QString ref = qr_Geral->FieldByName(QStringLiteral("REFPRO")).AsString();
        produto->Referencia = ref == QLatin1String("<...>") ? QString() : ref;
    }
    qr_Geral->Close();
    return achou;
}

// Looks up the code that one supplier uses for a product, through ZV_REF, so the supplier must
// have been identified first. The reference points to an exact colour and size, and the joins
// require that grade item to exist still. The item's own reference is not selected:
// produto->Referencia keeps the value it had.
bool TdmImpNFE::LocalizaProdutoFornecedor(const QString& codigo, const QString& filialFornecedor,
                                          const QString& codigoFornecedor, bool servico, TProdutoLocalizado* produto)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinha(QStringLiteral("SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, PRO.REFBAS, GRA.CODCOR,"
                                     " GRA.CODTAM, COUNT(*) AS QUANTOS"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_REF REF, ZV_GRA GRA, ZV_PRO PRO"));
    sql.AdicionaLinha(QStringLiteral(" WHERE REF.FILFOR = :FILFOR AND REF.CODFOR = :CODFOR AND REF.TIPFOR = 'F'"));
    sql.AdicionaLinha(QStringLiteral("   AND REF.REFFOR = :CODIGO"));
    sql.AdicionaLinha(QStringLiteral("   AND GRA.FILMAT = REF.FILMAT AND GRA.CODMAT = REF.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("   AND GRA.CODCOR = REF.CODCOR AND GRA.CODTAM = REF.CODTAM"));
    sql.AdicionaLinha(QStringLiteral("   AND PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("   AND ") + CondicaoTipo(QStringLiteral("PRO"), servico));
    sql.AdicionaLinha(QStringLiteral(" GROUP BY PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, PRO.REFBAS, GRA.CODCOR,"
                                     " GRA.CODTAM"));
    sql.AdicionaParametro(QStringLiteral("FILFOR"), filialFornecedor);
    sql.AdicionaParametro(QStringLiteral("CODFOR"), codigoFornecedor);
    sql.AdicionaParametro(QStringLiteral("CODIGO"), codigo);
    qr_Geral->Open();
    const bool achou = !qr_Geral->IsEmpty() && qr_Geral->FieldByName(QStringLiteral("QUANTOS")).AsInteger() >= 1;
    if (achou && produto) {
        produto->DescricaoMaterial = qr_Geral->FieldByName(QStringLiteral("DESMAT")).AsString();
        produto->FilialMaterial = qr_Geral->FieldByName(QStringLiteral("FILMAT")).AsString();
        produto->CodigoMaterial = qr_Geral->FieldByName(QStringLiteral("CODMAT")).AsString();
        produto->Especificacao = qr_Geral->FieldByName(QStringLiteral("ESPMAT")).AsString();
        produto->ReferenciaBasica = qr_Geral->FieldByName(QStringLiteral("REFBAS")).AsString();
        produto->CodigoCor = int(qr_Geral->FieldByName(QStringLiteral("CODCOR")).AsInteger());
        produto->CodigoTamanho = int(qr_Geral->FieldByName(QStringLiteral("CODTAM")).AsInteger());
    }
    qr_Geral->Close();
    return achou;
}

// Reads the replacement costs of one grade item and its tolerances in value and percentage. The
// result is reset first, so an item not found does not leave the costs of the previous one. A
// missing cost or tolerance comes back as 0 and cannot be told from a stored 0.
bool TdmImpNFE::CustoReposicao(const QString& filmat, const QString& codmat, int codcor, int codtam,
                               TCustoReposicaoGrade& custo)
{
    custo = TCustoReposicaoGrade();
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinha(QStringLiteral("SELECT NVL(PRE.CUSREP, 0) AS PRE_CUSREP, NVL(GRA.CUSREP, 0) AS GRA_CUSREP,"));
    sql.AdicionaLinha(QStringLiteral("       NVL(GRA.VLRTOLREP, 0) AS GRA_VLRTOLREP, NVL(GRA.PERTOLREP, 0) AS GRA_PERTOLREP"));
    // The configuration row supplies the price table to read, so with ZV_CFG empty nothing is
    // found.
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_GRA GRA CROSS JOIN ZV_CFG CFG"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("       AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM"));
    // The price table is tested in the join and not in the WHERE: an item without a price there
    // still returns its row, with PRE_CUSREP 0. Moved to the WHERE, these tests would drop the
    // item and the method would report it as not found.
    sql.AdicionaLinha(QStringLiteral("       AND PRE.FILPRE = CFG.FILPRE AND PRE.CODPRE = CFG.CODPRE"));
    sql.AdicionaLinha(QStringLiteral(" WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT"));
    sql.AdicionaLinha(QStringLiteral("   AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM"));
    sql.AdicionaParametro(QStringLiteral("FILMAT"), filmat);
    sql.AdicionaParametro(QStringLiteral("CODMAT"), codmat);
    sql.AdicionaParametro(QStringLiteral("CODCOR"), codcor);
    sql.AdicionaParametro(QStringLiteral("CODTAM"), codtam);
    qr_Geral->Open();
    const bool achou = !qr_Geral->IsEmpty();
    if (achou) {
        custo.Preco = qr_Geral->FieldByName(QStringLiteral("PRE_CUSREP")).AsCurrency();
        custo.Grade = qr_Geral->FieldByName(QStringLiteral("GRA_CUSREP")).AsCurrency();
        custo.ToleranciaValor = qr_Geral->FieldByName(QStringLiteral("GRA_VLRTOLREP")).AsCurrency();
        custo.ToleranciaPercentual = qr_Geral->FieldByName(QStringLiteral("GRA_PERTOLREP")).AsCurrency();
    }
    qr_Geral->Close();
    return achou;
}

// Reads the four margins of a product for a state. They also depend on the special regime of a
// branch, which the statement finds by itself. Unlike CustoReposicao, it does not reset its
// outputs: without a row they keep their earlier values, so the result must be tested.
bool TdmImpNFE::MargensST(const QString& filmat, const QString& codmat, const QString& estado, Currency& mvaVenda,
                          Currency& mva04, Currency& mva07, Currency& mva12)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinha(QStringLiteral("SELECT IUF.MVAVEN, IUF.MVAC04, IUF.MVAC07, IUF.MVAC12"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_IUF IUF"));
    sql.AdicionaLinha(QStringLiteral(" WHERE IUF.FILMAT = :FILMAT AND IUF.CODMAT = :CODMAT AND IUF.ESTADO = :ESTADO"));
    sql.AdicionaLinha(QStringLiteral("   AND IUF.REGESP = (SELECT FIL.REGESP FROM TD_FIL FIL, ZV_CFG CFG, ZV_IDF IDF"));
    // The branch is the configured FILCMP or, when that is null, the CODLOJ of ZV_IDF. If its
    // REGESP is null the comparison matches nothing and the method returns false.
    sql.AdicionaLinha(QStringLiteral("                      WHERE FIL.CODFIL = NVL(CFG.FILCMP, IDF.CODLOJ))"));
    sql.AdicionaParametro(QStringLiteral("FILMAT"), filmat);
    sql.AdicionaParametro(QStringLiteral("CODMAT"), codmat);
    sql.AdicionaParametro(QStringLiteral("ESTADO"), estado);
    qr_Geral->Open();
    const bool achou = !qr_Geral->IsEmpty();
    if (achou) {
        mvaVenda = qr_Geral->FieldByName(QStringLiteral("MVAVEN")).AsCurrency();
        mva04 = qr_Geral->FieldByName(QStringLiteral("MVAC04")).AsCurrency();
        mva07 = qr_Geral->FieldByName(QStringLiteral("MVAC07")).AsCurrency();
        mva12 = qr_Geral->FieldByName(QStringLiteral("MVAC12")).AsCurrency();
    }
    qr_Geral->Close();
    return achou;
}

// Reads the taxes kept for a product, supplier and origin state. The key is filled in even when
// there is no row, so after a false result d can be completed and handed to
// GravaImpostosFornecedor as a new record. The arguments must not refer to fields of d itself,
// because d is reset before they are used.
bool TdmImpNFE::LeImpostosFornecedor(const QString& filmat, const QString& codmat, const QString& filfor,
                                     const QString& codfor, const QString& ufOrigem, TImpostosFornecedor& d)
{
    d = TImpostosFornecedor();
    d.FilialMaterial = filmat;
    d.CodigoMaterial = codmat;
    d.FilialFornecedor = filfor;
    d.CodigoFornecedor = codfor;
    d.UFOrigem = ufOrigem;
    qr_IFO->Close();
    qr_IFO->ParamByName(QStringLiteral("FILMAT")).SetValue(filmat);
    qr_IFO->ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    qr_IFO->ParamByName(QStringLiteral("FILFOR")).SetValue(filfor);
    qr_IFO->ParamByName(QStringLiteral("CODFOR")).SetValue(codfor);
    qr_IFO->ParamByName(QStringLiteral("UF_ORI")).SetValue(ufOrigem);
    qr_IFO->Open();
    const bool achou = !qr_IFO->IsEmpty();
    if (achou) {
        const auto texto = [this](const char* c) { return qr_IFO->FieldByName(QLatin1String(c)).AsString(); };
        const auto valor = [this](const char* c) { return qr_IFO->FieldByName(QLatin1String(c)).AsCurrency(); };
        // Branch and sequence identify the stored row. They stay at their defaults when nothing is
        // found, and it is the empty Sequencia that makes the save insert.
        d.Filial = texto("CODFIL");
        d.Sequencia = texto("SEQUEN");
        d.UFOrigem = texto("UF_ORI");
        d.PERIPI = valor("PERIPI");
        d.PERICM_INT_ORIG = valor("PERICM_INT_ORIG");
        d.PERICM_INT_DEST = valor("PERICM_INT_DEST");
        d.PERICM_FOR_DEST = valor("PERICM_FOR_DEST");
        d.REDICM = valor("REDICM");
        d.PERMVA = valor("PERMVA");
        d.ORIPRO = texto("ORIPRO");
        d.ICMTIP = texto("ICMTIP");
        d.FLGSUB = texto("FLGSUB");
        d.FLGRED_ICM_P_ST = texto("FLGRED_ICM_P_ST");
    }
    qr_IFO->Close();
    return achou;
}

// Saves the record read by LeImpostosFornecedor: an empty Sequencia inserts, any other updates
// that row. For an insert the caller has to fill Filial, which the read leaves unset when it finds
// nothing. The record is not changed here, so after an insert it must be read again before another
// save, or it would be inserted a second time. No transaction is opened or committed in this
// method.
void TdmImpNFE::GravaImpostosFornecedor(const TImpostosFornecedor& d)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    if (d.Sequencia.isEmpty()) {
        sql.AdicionaLinha(QStringLiteral("INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, PERIPI,"));
        sql.AdicionaLinha(QStringLiteral("    PERICM_INT_ORIG, PERICM_INT_DEST, PERICM_FOR_DEST, REDICM, PERMVA, ORIPRO,"
                                         " ICMTIP, FLGSUB)"));
        sql.AdicionaLinha(QStringLiteral("VALUES (:CODFIL, :FILMAT, :CODMAT, :FILFOR, :CODFOR, :UF_ORI, :PERIPI,"));
        sql.AdicionaLinha(QStringLiteral("    :PERICM_INT_ORIG, :PERICM_INT_DEST, :PERICM_FOR_DEST, :REDICM, :PERMVA, :ORIPRO,"
                                         " :ICMTIP, :FLGSUB)"));
        // The product, supplier and state are bound only for the insert. The update has no such
        // placeholders: it leaves the key as stored, so a changed key in d has no effect on an
        // existing row.
        sql.AdicionaParametro(QStringLiteral("FILMAT"), d.FilialMaterial);
        sql.AdicionaParametro(QStringLiteral("CODMAT"), d.CodigoMaterial);
        sql.AdicionaParametro(QStringLiteral("FILFOR"), d.FilialFornecedor);
        sql.AdicionaParametro(QStringLiteral("CODFOR"), d.CodigoFornecedor);
        sql.AdicionaParametro(QStringLiteral("UF_ORI"), d.UFOrigem);
    } else {
        sql.AdicionaLinha(QStringLiteral("UPDATE ZV_IFO SET PERIPI = :PERIPI, REDICM = :REDICM,"));
        sql.AdicionaLinha(QStringLiteral("       PERICM_INT_ORIG = :PERICM_INT_ORIG, PERICM_INT_DEST = :PERICM_INT_DEST,"));
        sql.AdicionaLinha(QStringLiteral("       PERICM_FOR_DEST = :PERICM_FOR_DEST, PERMVA = :PERMVA, ICMTIP = :ICMTIP,"));
        sql.AdicionaLinha(QStringLiteral("       ORIPRO = :ORIPRO, FLGSUB = :FLGSUB"));
        sql.AdicionaLinha(QStringLiteral(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
        sql.AdicionaParametro(QStringLiteral("SEQUEN"), d.Sequencia);
    }
    // From here on the parameters exist in both statements. CODFIL is a value to store in the
    // insert but part of the search in the update.
    sql.AdicionaParametro(QStringLiteral("CODFIL"), d.Filial);
    sql.AdicionaParametro(QStringLiteral("PERIPI"), d.PERIPI.ParaVariant());
    sql.AdicionaParametro(QStringLiteral("PERICM_INT_ORIG"), d.PERICM_INT_ORIG.ParaVariant());
    sql.AdicionaParametro(QStringLiteral("PERICM_INT_DEST"), d.PERICM_INT_DEST.ParaVariant());
    sql.AdicionaParametro(QStringLiteral("PERICM_FOR_DEST"), d.PERICM_FOR_DEST.ParaVariant());
    sql.AdicionaParametro(QStringLiteral("REDICM"), d.REDICM.ParaVariant());
    sql.AdicionaParametro(QStringLiteral("PERMVA"), d.PERMVA.ParaVariant());
    sql.AdicionaParametro(QStringLiteral("ORIPRO"), d.ORIPRO);
    sql.AdicionaParametro(QStringLiteral("ICMTIP"), d.ICMTIP);
    sql.AdicionaParametro(QStringLiteral("FLGSUB"), d.FLGSUB);
    qr_Geral->ExecSQL();
}
