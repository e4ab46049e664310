#include "ZVDIMNFE.h"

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
    QList<QPair<QString, QString>> c = {
        {"NUMITE", "VARCHAR(3)"},       {"XML_NUMITE", "NUMERIC(3)"},  {"MOTIVO", "VARCHAR(4000)"},
        {"TIPO", "VARCHAR(20)"},        {"CODIGO", "VARCHAR(20)"},     {"REFPRO", "VARCHAR(20)"},
        {"FILMAT", "VARCHAR(20)"},      {"CODMAT", "VARCHAR(20)"},     {"DESMAT", "VARCHAR(20)"},
        {"ESPMAT", "VARCHAR(20)"},      {"REFBAS", "VARCHAR(20)"},     {"EAN", "VARCHAR(16)"},
        {"DESCRICAO", "VARCHAR(60)"},   {"NCM", "VARCHAR(20)"},        {"CFOP", "VARCHAR(10)"},
        {"UNIDADECOMERCIAL", "VARCHAR(10)"}, {"QTDMOV", "NUMERIC(12,4)"}, {"QTDORI", "NUMERIC(12,4)"}};
    const QStringList impostos = {"BASIPI", "PERIPI", "VLRIPI", "REDICM", "BASICM", "PERICM", "VLRICM", "PERMVA",
                                  "RED_ST", "BAS_ST", "PER_ST", "VLR_ST", "PERDIF", "VLRDIF", "VLRICM_OPE"};
    for (const QString& prefixo : {QStringLiteral("XML_"), QStringLiteral("PRO_")})
        for (const QString& s : impostos)
            c.append({prefixo + s, "NUMERIC(12,4)"});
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
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT"));
    for (int i = 0; i < colunas.size(); ++i)
        sql.AdicionaLinha(QStringLiteral("  %1%2").arg(colunas[i], i + 1 < colunas.size() ? "," : ""));
    sql.AdicionaLinha(QStringLiteral("  FROM DUAL WHERE 1 = 0"));
    q->CachedUpdates = true;
}

} // namespace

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

    QStringList parte;
    for (const auto& [nome, tamanho] : ColunasParte)
        parte << QStringLiteral("CAST(NULL AS VARCHAR(%1)) AS %2").arg(tamanho).arg(nome);
    DefineTabelaMemoria(qr_Emitente, parte);
    DefineTabelaMemoria(qr_Destinatario, parte);
    QStringList item;
    for (const auto& [nome, tipo] : ColunasItem)
        item << QStringLiteral("CAST(NULL AS %1) AS %2").arg(tipo, nome);
    DefineTabelaMemoria(qr_Item, item);

    TSqlAdd ifo(qr_IFO);
    ifo.AdicionaLinha(QStringLiteral("SELECT * FROM ZV_IFO"));
    ifo.AdicionaLinha(QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    ifo.AdicionaLinha(QStringLiteral("   AND FILFOR = :FILFOR AND CODFOR = :CODFOR AND UF_ORI = :UF_ORI"));
}

TdmImpNFE::~TdmImpNFE() = default;

void TdmImpNFE::AbreTabelas()
{
    for (TZQuery* q : {qr_Emitente, qr_Destinatario, qr_Item})
        if (!q->Active())
            q->Open();
}

void TdmImpNFE::LimpaTabelas()
{
    for (TZQuery* q : {qr_Emitente, qr_Destinatario, qr_Item}) {
        if (!q->Active())
            continue;
        q->CancelUpdates();
        q->Close();
    }
    qr_Geral->Close();
}

QString TdmImpNFE::EstadoDoCodigoIBGE(int codigo)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT ESTADO FROM TD_EST WHERE ESTIBG = :ESTIBG"), "ESTIBG", codigo);
    qr_Geral->Open();
    const QString uf = qr_Geral->IsEmpty() ? QString() : qr_Geral->FieldByName("ESTADO").AsString();
    qr_Geral->Close();
    return uf;
}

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

TFilialNFe TdmImpNFE::DadosFilial(const QString& filial)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT CGCFIL, REGTRI, TIPLUC FROM TD_FIL WHERE CODFIL = :CODFIL"),
                           "CODFIL", filial);
    qr_Geral->Open();
    TFilialNFe r;
    if (!qr_Geral->IsEmpty()) {
        r.Existe = true;
        r.Cnpj = qr_Geral->FieldByName("CGCFIL").AsString();
        r.Regime = qr_Geral->FieldByName("REGTRI").AsString();
        r.Lucro = qr_Geral->FieldByName("TIPLUC").AsString();
    }
    qr_Geral->Close();
    return r;
}

bool TdmImpNFE::LocalizaFornecedor(const QString& documento, QString& filial, QString& codigo)
{
    qr_Geral->Close();
    TSqlAdd sql(qr_Geral);
    sql.AdicionaLinha(QStringLiteral("SELECT FILCLI, CODCLI FROM ("));
    sql.AdicionaLinha(QStringLiteral("  SELECT CLI.FILCLI, CLI.CODCLI FROM ZV_CLI CLI"));
    sql.AdicionaLinha(QStringLiteral("   WHERE CLI.NUMDOC = :NUMDOC"));
    sql.AdicionaLinha(QStringLiteral("     AND EXISTS (SELECT 1 FROM ZV_REL REL WHERE REL.FILPAR = CLI.FILCLI"));
    sql.AdicionaLinha(QStringLiteral("                    AND REL.CODPAR = CLI.CODCLI AND REL.TIPPAR = 'F')"));
    sql.AdicionaLinha(QStringLiteral("  UNION"));
    sql.AdicionaLinha(QStringLiteral("  SELECT CLI.FILCLI, CLI.CODCLI FROM ZV_CLI CLI, ZV_END ENDE"));
    sql.AdicionaLinha(QStringLiteral("   WHERE ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("     AND ENDE.NUMDOC = :NUMDOC"));
    sql.AdicionaLinha(QStringLiteral("     AND EXISTS (SELECT 1 FROM ZV_REL REL WHERE REL.FILPAR = CLI.FILCLI"));
    sql.AdicionaLinha(QStringLiteral("                    AND REL.CODPAR = CLI.CODCLI AND REL.TIPPAR = 'F')"));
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
        simples = qr_Geral->FieldByName("SIMPLE").AsString() == QLatin1String("T");
    }
    qr_Geral->Close();
    return achou;
}
