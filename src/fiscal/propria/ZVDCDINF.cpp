/*
 * Records an NF-e, already read into a TXMLNFe, as a sale: one row in ZV_VEN and one row per item
 * in ZV_IVE. GravaVenda drives the work inside a transaction; PreencheVenda and PreencheItem fill
 * the appended rows, and cached updates hold them until they are applied, header first. The
 * lookups share the query qr_UsoGeral, separate from the two writing queries, so they can run
 * while a row is being filled. NFeJaImportada is a check of its own that GravaVenda does not make.
 * After a failure the cached rows are discarded.
 */
#include "ZVDCDINF.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUNatureza.h"
#include "ZVUParceiro.h"
#include "ZVUProdutoServico.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUXMLItemNFe.h"
#include "ZVUXMLNFe.h"

namespace {

// Every column of the sales header the recording writes, key first.
const QStringList ColunasVenda = {
    "CODFIL", "SEQUEN", "CODSER", "TITAVU", "FILUSU", "CODUSU", "FILVEN", "CODVEN", "FILCLI", "CODCLI", "NUMNOT",
    "DATHOR", "ATU_EM", "VLRLIQ", "VLRNOT", "PROPGT", "DESCON", "PESBRU", "PESLIQ", "VLRFRE", "VLRSEG", "VLRPIS",
    "VLRCOF", "DATFIS", "SEREXT", "BASICM", "VLRICM", "BASISS", "VLRISS", "BASUBS", "SUBSTT", "INDFRE", "CHAVEA",
    "DATSTR", "CODAVU", "FILPRE", "CODPRE",
    // constants
    "FLGEST", "FLGTIP", "TIPNOT", "FLGNFE", "FLGEXT", "DUMMY", "CONSFI", "FINANC", "TRIBUT", "UFLOJA", "LANVEN",
    "AUTENT", "EMIDES", "EXPORT", "IMPRIM", "AVISTA", "TIPTRO", "FILPGT", "CODPGT", "NUMECF", "FINNFE",
    "NROIMP", "PRAMED", "CNT_RO", "NUMVOL", "PERCOM", "PERENT", "RETIDO", "CODDEV", "CODNSU", "CMSIND", "CODCTR",
    "VLRCSL", "BASIRR", "VLRIRR", "VLRCFI", "CODUID", "CODCRT", "DESRAT", "CODNAT", "COMSOB", "VLRSAD", "VLRIBP",
    "BAS_ST_COM", "VLR_ST_COM",
    // left empty
    "TIPTRA", "FILCOB", "FILENT", "FILFAT", "FILGUI", "FILTRA", "CODGUI", "CODTRA", "NUMCON", "SEQFAT", "DATSAI",
    "SINAL", "ENDCOB", "ENDENT", "ENDFAT", "CODFIN", "ESPECI", "SIGNAT", "CODEXT", "VINCUL", "MARCAS", "OBSERV",
    "QTDREN", "PLAFRE", "UF_FRE", "AUTINT", "ORIVEN", "FUNRUR", "OUTTAX", "DOCNFP", "FILCTA", "SEQCTA", "TIPCTA",
    "FILAGC", "SEQAGC", "FILVDP", "CODVDP", "QTDITE", "OBSFIS", "ASSINA", "VERNFE", "DETTIP", "DESICM", "ORICAN",
    "CODFRE"};

// Text columns that get the same value in every sale. The spaces in "  1" belong to the value. A
// column added here must stand in ColunasVenda too, from which the insert is built.
const QList<QPair<const char*, const char*>> ConstantesVenda = {
    {"FLGEST", "Q"}, {"FLGTIP", "1"}, {"TIPNOT", "A"}, {"FLGNFE", "1"}, {"FLGEXT", "T"}, {"DUMMY", "I"},
    {"CONSFI", "T"}, {"FINANC", "T"}, {"TRIBUT", "T"}, {"UFLOJA", "T"}, {"LANVEN", "F"}, {"AUTENT", "F"},
    {"EMIDES", "F"}, {"EXPORT", "F"}, {"IMPRIM", "F"}, {"AVISTA", "F"}, {"TIPTRO", "-"}, {"FILPGT", "001"},
    {"CODPGT", "  1"}, {"NUMECF", "000"}};
const QStringList ZerosVenda = {"FINNFE", "NROIMP", "PRAMED", "CNT_RO", "NUMVOL", "PERCOM", "PERENT", "RETIDO",
                                "CODDEV", "CODNSU", "CMSIND", "CODCTR", "VLRCSL", "BASIRR", "VLRIRR", "VLRCFI",
                                "CODUID", "CODCRT", "DESRAT", "CODNAT", "COMSOB", "VLRSAD", "VLRIBP",
                                "BAS_ST_COM", "VLR_ST_COM"};

// Every column of a sales item the recording writes, key first.
const QStringList ColunasItem = {
    "CODFIL", "SEQUEN", "NUMITE", "TIPPRO", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "VEN_DATHOR", "QTDMOV",
    "VLRMOV", "VLRUNI", "VLRORI", "VLRDES", "VLRFRE", "NATFIS", "CODEAN", "ICMTIP", "CALSUB", "CODORI", "CODCST",
    "BASICM", "TAXICM", "VLRICM", "REDITE", "BASUBS", "SUBSTT", "MVAVEN", "REDSUB", "SITIPI", "BASIPI", "TAXIPI",
    "VLRIPI", "SITPIS", "BASPIS", "PERPIS", "VLRPIS", "SITCOF", "BASCOF", "PERCOF", "VLRCOF", "SITISS", "BASISS",
    "TAXISS", "VLRISS", "DESRAT", "DATINC",
    // constants
    "VINCUL", "LANEST", "TIP001", "SITKIT", "SITMOV", "SITTRI", "DEVVIN", "INDREP", "EXPORT", "IMPKIT", "PROMOC",
    "BAS_ST_COM", "VLR_ST_COM", "TAX001", "TAX002", "COMISS", "VLR001", "VLR002", "CODMUL", "ORD_CM", "QTD_CM",
    "VLRIRR", "TAXIRR", "TOT_CM", "TOTCMG", "SAL_CM", "CODUID", "OUTTAX", "ALISIM", "VLRSIM", "ICMINT", "VLRSEG",
    "ALIPISVLR", "QTDMPB", "ALICOFVLR", "SIGNAT",
    // left empty
    "NUMORI", "EMBORI", "ITEORI", "EMBQTD", "DUMMY", "NUMEXT", "FILVDD", "CODVDD", "FILBIC", "SEQFIL", "FILORI",
    "FILRCT", "SEQRCT", "QTDPRE", "FILDOU", "SEQDOU", "QTDFUT", "QTDPEN", "FLGFUT", "ISEICM", "OUTICM", "PENATU",
    "ESTPEN", "PREFIS", "ASSINA", "NUMEXT_DEP", "PEROPP", "ABASTE", "VLRLIQRAT", "DESICM", "KITORI", "CODABA",
    "NATBCC", "FILICOORI", "SEQICOORI", "NUMICOORI", "VLRIBP", "FILLOT", "SEQLOT", "SUBFRE", "COMIND"};

// The item counterpart of ConstantesVenda; its names must likewise stand in ColunasItem. VINCUL
// has a fixed value here, while in the header it is left empty.
const QList<QPair<const char*, const char*>> ConstantesItem = {
    {"VINCUL", "N"}, {"LANEST", "S"}, {"TIP001", "M"}, {"SITKIT", "2"}, {"SITMOV", "N"}, {"SITTRI", "3"},
    {"DEVVIN", "F"}, {"INDREP", "F"}, {"EXPORT", "F"}, {"IMPKIT", "F"}, {"PROMOC", "F"}};
const QStringList ZerosItem = {"BAS_ST_COM", "VLR_ST_COM", "TAX001", "TAX002", "COMISS", "VLR001", "VLR002",
                               "CODMUL", "ORD_CM", "QTD_CM", "VLRIRR", "TAXIRR", "TOT_CM", "TOTCMG", "SAL_CM",
                               "CODUID", "OUTTAX", "ALISIM", "VLRSIM", "ICMINT", "VLRSEG", "ALIPISVLR", "QTDMPB",
                               "ALICOFVLR", "SIGNAT"};

// Sets up a query meant for appending. The update object is handed back through the reference
// parameter, and its commands are built from chaves and colunas, so a field filled later but
// absent from colunas does not reach the table.
TZQuery* CriaEscrita(TZConnection* c, QObject* dono, const char* nome, const QString& tabela,
                     TZELVARUpdateSQL*& update, const char* nomeUpdate, const QStringList& chaves,
                     const QStringList& colunas)
{
    auto* q = new TZQuery(c, dono);
    q->setObjectName(QLatin1String(nome));
    q->Name = QLatin1String(nome);
    // Post then keeps rows in memory until ApplyUpdates, which lets GravaVenda post the items one
    // by one and send them together.
    q->CachedUpdates = true;
    q->RequiredFields = false;
    q->SetFieldsReadOnly = false;
    q->SpecificOptions << QStringLiteral("PostgreSQL.ExtendedFieldsInfo=False")
                       << QStringLiteral("PostgreSQL.UnknownAsString=True");
    // The condition is false for every row: the query brings the field definitions that Append
    // needs without loading a sale.
    q->SQL().Add(QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" WHERE 1 = 0"));
    update = new TZELVARUpdateSQL(dono);
    update->setObjectName(QLatin1String(nomeUpdate));
    // The insert names every column, the key too; modify and delete go by the old key.
    update->GeraComandos(tabela, chaves, colunas);
    q->SetUpdateObject(update);
    // The recording shows its own message for a failed write.
    q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    return q;
}

void Texto(TZQuery* q, const char* campo, const QString& valor) { q->FieldByName(QLatin1String(campo)).SetAsString(valor); }
void Valor(TZQuery* q, const char* campo, const Currency& valor)
{
    q->FieldByName(QLatin1String(campo)).SetAsCurrency(valor);
}
// An invalid date clears the field, so the column is left null and does not get some default
// moment.
void DataHora(TZQuery* q, const char* campo, const QDateTime& valor)
{
    if (valor.isValid())
        q->FieldByName(QLatin1String(campo)).SetAsDateTime(valor);
    else
        q->FieldByName(QLatin1String(campo)).Clear();
}

// The moment of the sale: the exit date and time, else the emission's.
QDateTime DataHoraVenda(const TXMLNFe& nfe)
{
    return nfe.DataSaidaEntrada.isValid() ? nfe.DataSaidaEntrada : nfe.DataEmissao;
}

} // namespace

// Fills with spaces, not zeros: "123" becomes three spaces and "123". NUMNOT is stored in this
// form, so searches must use it too.
QString NumeroNotaVenda(const QString& numero) { return PreencheEsquerda(numero.trimmed(), QLatin1Char(' '), 6); }

// Series "1" and number "42" give "01000042".
QString CodigoAvulso(const QString& serie, const QString& numero)
{
    return PreencheEsquerda(serie.trimmed(), QLatin1Char('0'), 2) + PreencheEsquerda(numero.trimmed(), QLatin1Char('0'), 6);
}

QString NaturezaFiscalVenda(const QString& cfop)
{
    // Works on a copy because remove changes the string in place. "5.102" becomes "5102" and then
    // "510200".
    return PreencheDireita(QString(cfop).remove(QLatin1Char('.')).trimmed(), QLatin1Char('0'), 6);
}

int OrigemMercadoria(const QString& origemCst)
{
    // An empty text gives the null character, which fails the range test, so empty or non-digit
    // input ends as 0; "160" gives 1.
    const QChar c = origemCst.isEmpty() ? QChar() : origemCst.at(0);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : 0;
}

// Takes what follows the origin digit, three characters at most: "160" gives "60", "0102" gives
// "102", and an empty text stays empty.
QString SituacaoTributaria(const QString& origemCst) { return origemCst.mid(1, 3); }

// Only 3 is mapped to a new value, 9; 1 and 2 pass unchanged and anything else, 0 included, gives
// 0.
int IndicadorFreteVenda(int modalidadeLida)
{
    switch (modalidadeLida) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 9;
    default: return 0;
    }
}

TdmImpNFePropria::TdmImpNFePropria(TZConnection* conexao, QObject* owner)
    : QObject(owner)
    , m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmImpNFePropria"));
    qr_Venda = CriaEscrita(m_conexao, this, "qr_Venda", QStringLiteral("ZV_VEN"), UpdateVenda, "UpdateVenda",
                           {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")}, ColunasVenda);
    qr_ItemVenda = CriaEscrita(m_conexao, this, "qr_ItemVenda", QStringLiteral("ZV_IVE"), UpdateItemVenda,
                               "UpdateItemVenda",
                               {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), QStringLiteral("NUMITE")},
                               ColunasItem);
    // One query serves all the lookups, so each closes it first and takes its values out before
    // closing it again.
    qr_UsoGeral = new TZQuery(m_conexao, this);
    qr_UsoGeral->setObjectName(QStringLiteral("qr_UsoGeral"));
    qr_UsoGeral->Name = QStringLiteral("qr_UsoGeral");
}

TdmImpNFePropria::~TdmImpNFePropria() = default;

// Counts sales of FilialAtual whose NUMNOT equals numeroNota as text, so the number must come
// padded as NumeroNotaVenda returns it. The access key narrows the search only when it is not
// blank; otherwise the number decides alone.
bool TdmImpNFePropria::NFeJaImportada(const QString& numeroNota, const QString& chaveAcesso)
{
    qr_UsoGeral->Close();
    TSqlAdd sql = TSqlAdd::CreateUniQuery(qr_UsoGeral, false);
    sql.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS TOTALNOTAS"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_VEN VEN"));
    sql.AdicionaFormatoSql(QStringLiteral("WHERE VEN.CODFIL = '%s'"), true, {FilialAtual});
    sql.AdicionaFormatoSql(QStringLiteral("AND VEN.CHAVEA = '%s'"), !chaveAcesso.trimmed().isEmpty(), {chaveAcesso});
    sql.AdicionaFormatoSql(QStringLiteral("AND VEN.NUMNOT = '%s'"), true, {numeroNota});
    qr_UsoGeral->Open();
    const bool importada = qr_UsoGeral->FieldByName(QStringLiteral("TOTALNOTAS")).AsInteger() > 0;
    qr_UsoGeral->Close();
    return importada;
}

// The number comes from the sequence sqven and is padded with spaces to ten characters: "1234"
// gets six of them. Each call runs the query again, so one sale should call it once.
QString TdmImpNFePropria::ProximaSequencia()
{
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Clear();
    qr_UsoGeral->SQL().Add(MontaSqlSequencia(QStringLiteral("sqven")));
    qr_UsoGeral->Open();
    const QString sequencia = qr_UsoGeral->FieldByName(QStringLiteral("SEQUEN")).AsString();
    qr_UsoGeral->Close();
    return PreencheEsquerda(sequencia.trimmed(), QLatin1Char(' '), 10);
}

QString TdmImpNFePropria::TituloSerie(const QString& serie)
{
    qr_UsoGeral->Close();
    TSqlAdd sql(qr_UsoGeral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT TITAVU FROM TD_SER WHERE CODSER = :CODSER "), QStringLiteral("CODSER"),
                           serie);
    qr_UsoGeral->Open();
    const QString titulo = qr_UsoGeral->IsEmpty() ? QString() : qr_UsoGeral->FieldByName(QStringLiteral("TITAVU")).AsString();
    qr_UsoGeral->Close();
    return titulo;
}

void TdmImpNFePropria::TabelaPreco(QString& filial, QVariant& codigo)
{
    qr_UsoGeral->Close();
    TSqlAdd sql(qr_UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT FILPRE, CODPRE FROM ZV_CFG"));
    qr_UsoGeral->Open();
    // Both results are reset first, so with no row in ZV_CFG the caller gets an empty filial and
    // an invalid QVariant, not what the variables held before.
    filial.clear();
    codigo.clear();
    if (!qr_UsoGeral->IsEmpty()) {
        filial = qr_UsoGeral->FieldByName(QStringLiteral("FILPRE")).AsString();
        codigo = qr_UsoGeral->FieldByName(QStringLiteral("CODPRE")).Value();
    }
    qr_UsoGeral->Close();
}

// Reopening starts both queries empty, since their SELECT matches no row.
void TdmImpNFePropria::AbreTabelasVenda()
{
    for (TZQuery* q : {qr_Venda, qr_ItemVenda}) {
        q->Close();
        q->Open();
    }
}

// GravaVenda calls this after a failure. Without it the rows of the failed sale would stay cached
// and could go out with the next ApplyUpdates.
void TdmImpNFePropria::CancelaPendentes()
{
    for (TZQuery* q : {qr_Venda, qr_ItemVenda})
        if (q->Active()) {
            // A row still being filled, as when PreencheItem throws, has not been posted, so it is
            // cancelled on its own before the posted rows are dropped.
            if (q->State() != TZDataSetState::dsBrowse)
                q->Cancel();
            q->CancelUpdates();
        }
}

// The header is applied before the items, so the row they refer to is sent first. Items are posted
// one at a time and applied together. A note without items still records its header.
void TdmImpNFePropria::GravaVenda(const TXMLNFe& nfe)
{
    if (!qr_Venda->Active() || !qr_ItemVenda->Active())
        AbreTabelasVenda();
    try {
        // The guard lives inside the try block, so on an exception it is destroyed before the
        // catch block clears the cached rows.
        TTransacaoEscopo transacao(m_conexao);
        qr_Venda->Append();
        PreencheVenda(nfe);
        // The header row stays current after Post; PreencheItem copies its key and date from
        // there.
        qr_Venda->Post();
        qr_Venda->ApplyUpdates();
        for (int i = 0; i < nfe.Itens.Count(); ++i) {
            qr_ItemVenda->Append();
            PreencheItem(*nfe.Itens.Item(i), nfe);
            qr_ItemVenda->Post();
        }
        qr_ItemVenda->ApplyUpdates();
        // Marked as written only once the database has them; inside a caller's transaction
        // the caller commits and they stay pending until it has. Whose transaction it is
        // is asked before the commit, which ends the guard's ownership.
        const bool propria = transacao.Abriu();
        transacao.Commit();
        if (propria) {
            qr_Venda->CommitUpdates();
            qr_ItemVenda->CommitUpdates();
        }
    } catch (...) {
        CancelaPendentes();
        throw;
    }
}

// Fills the row just appended to qr_Venda. Values from the note come first, fixed texts and zeros
// afterwards, so a column set by both would end with the fixed value.
void TdmImpNFePropria::PreencheVenda(const TXMLNFe& nfe)
{
    TZQuery* q = qr_Venda;
    const QString filial = nfe.Filial.isEmpty() ? FilialAtual : nfe.Filial;
    Texto(q, "CODFIL", filial);
    // A number already on the row is kept, and no new one is drawn from the sequence.
    if (q->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed().isEmpty())
        Texto(q, "SEQUEN", ProximaSequencia());
    Texto(q, "CODSER", nfe.Serie);
    Texto(q, "TITAVU", TituloSerie(nfe.Serie));
    Texto(q, "FILUSU", FilialUsuario);
    Texto(q, "CODUSU", CodigoUsuario);
    Texto(q, "FILVEN", FilialUsuario);
    Texto(q, "CODVEN", CodigoUsuario);
    if (nfe.Destinatario) {
        Texto(q, "FILCLI", nfe.Destinatario->Filial);
        Texto(q, "CODCLI", nfe.Destinatario->Codigo);
    }
    Texto(q, "NUMNOT", NumeroNotaVenda(nfe.Numero));
    DataHora(q, "DATHOR", DataHoraVenda(nfe));
    DataHora(q, "ATU_EM", ObtemDataHoraServidor());
    Valor(q, "VLRLIQ", nfe.ValorNota);
    Valor(q, "VLRNOT", nfe.ValorProdutos);
    DataHora(q, "PROPGT", nfe.DataEmissao);
    Valor(q, "DESCON", nfe.ValorDesconto);
    Valor(q, "PESBRU", nfe.PesoBruto);
    Valor(q, "PESLIQ", nfe.PesoLiquido);
    Valor(q, "VLRFRE", nfe.ValorFrete);
    Valor(q, "VLRSEG", nfe.ValorSeguro);
    Valor(q, "VLRPIS", nfe.ValorPIS);
    Valor(q, "VLRCOF", nfe.ValorCOFINS);
    // With no valid emission date DATFIS is left untouched, while DATSTR below gets an empty text.
    if (nfe.DataEmissao.isValid())
        q->FieldByName(QStringLiteral("DATFIS")).SetAsDate(nfe.DataEmissao.date());
    Texto(q, "SEREXT", filial);
    Valor(q, "BASICM", nfe.BaseICMS);
    Valor(q, "VLRICM", nfe.ValorICMS);
    Valor(q, "BASISS", nfe.BaseISSQN);
    Valor(q, "VLRISS", nfe.ValorISSQN);
    Valor(q, "BASUBS", nfe.BaseICMSST);
    Valor(q, "SUBSTT", nfe.ValorICMSST);
    q->FieldByName(QStringLiteral("INDFRE")).SetAsInteger(IndicadorFreteVenda(nfe.ModalidadeFrete));
    Texto(q, "CHAVEA", nfe.Chave);
    Texto(q, "DATSTR", nfe.DataEmissao.isValid() ? nfe.DataEmissao.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    Texto(q, "CODAVU", CodigoAvulso(nfe.Serie, nfe.Numero));
    QString filialPreco;
    QVariant tabelaPreco;
    TabelaPreco(filialPreco, tabelaPreco);
    Texto(q, "FILPRE", filialPreco);
    q->FieldByName(QStringLiteral("CODPRE")).SetValue(tabelaPreco);
    for (const auto& [campo, valor] : ConstantesVenda)
        Texto(q, campo, QLatin1String(valor));
    for (const QString& campo : ZerosVenda)
        q->FieldByName(campo).SetAsInteger(0);
    // Must follow the loop above, which sets FINNFE to 0.
    q->FieldByName(QStringLiteral("FINNFE")).SetAsInteger(1);
}

// Fills the item row just appended. It depends on qr_Venda standing on the header of the same
// sale, and an exception here ends the whole recording in GravaVenda, not just this item.
void TdmImpNFePropria::PreencheItem(const TXMLItemNFe& item, const TXMLNFe& nfe)
{
    TZQuery* q = qr_ItemVenda;
    const TProdutoServico* produto = item.ProdutoServico.get();
    if (!produto)
        throw EConvertError(QStringLiteral("O item %1 não tem produto.").arg(item.NumeroItem));
    // The pointer is tested before Cfop is read through it. Both checks come before the first
    // field is written.
    if (!item.Natureza || item.Natureza->Cfop.trimmed().isEmpty())
        throw EConvertError(QStringLiteral("O item %1 não tem CFOP.").arg(item.NumeroItem));
    // Taken from the header row and not from the note, so the item carries the SEQUEN drawn there.
    Texto(q, "CODFIL", qr_Venda->FieldByName(QStringLiteral("CODFIL")).AsString());
    Texto(q, "SEQUEN", qr_Venda->FieldByName(QStringLiteral("SEQUEN")).AsString());
    q->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(item.NumeroItem);
    Texto(q, "TIPPRO", item.TipoItem);
    Texto(q, "FILMAT", produto->FilialMaterial);
    Texto(q, "CODMAT", produto->CodigoMaterial);
    q->FieldByName(QStringLiteral("CODCOR")).SetAsInteger(produto->CodigoCor);
    q->FieldByName(QStringLiteral("CODTAM")).SetAsInteger(produto->CodigoTamanho);
    q->FieldByName(QStringLiteral("VEN_DATHOR")).SetValue(qr_Venda->FieldByName(QStringLiteral("DATHOR")).Value());
    Valor(q, "QTDMOV", item.Quantidade);
    Valor(q, "VLRMOV", item.ValorProduto);
    Valor(q, "VLRUNI", item.ValorUnitario);
    Valor(q, "VLRORI", item.ValorUnitario);
    // The reader keeps the discount with its sign turned; the sale keeps prod/vDesc.
    Valor(q, "VLRDES", -item.ValorDesconto);
    Valor(q, "VLRFRE", item.ValorFrete);
    Texto(q, "NATFIS", NaturezaFiscalVenda(item.Natureza->Cfop));
    Texto(q, "CODEAN", produto->ObtemEAN());
    Texto(q, "ICMTIP", item.TipoICMS);
    Texto(q, "CALSUB", item.CalculoSubstituicao);
    // One CST text feeds two columns: "160" puts 1 in CODORI and "60" in CODCST.
    q->FieldByName(QStringLiteral("CODORI")).SetAsInteger(OrigemMercadoria(item.CST));
    Texto(q, "CODCST", SituacaoTributaria(item.CST));
    Valor(q, "BASICM", item.BaseICMS);
    Valor(q, "TAXICM", item.AliquotaICMS);
    Valor(q, "VLRICM", item.ValorICMS);
    Valor(q, "REDITE", item.ReducaoBaseICMS);
    Valor(q, "BASUBS", item.BaseICMSST);
    Valor(q, "SUBSTT", item.ValorICMSST);
    Valor(q, "MVAVEN", item.MargemValorAgregadoST);
    Valor(q, "REDSUB", item.ReducaoBaseICMSST);
    Texto(q, "SITIPI", item.CSTIPI);
    Valor(q, "BASIPI", item.BaseIPI);
    Valor(q, "TAXIPI", item.AliquotaIPI);
    Valor(q, "VLRIPI", item.ValorIPI);
    Texto(q, "SITPIS", item.CSTPIS);
    Valor(q, "BASPIS", item.BasePIS);
    Valor(q, "PERPIS", item.AliquotaPIS);
    Valor(q, "VLRPIS", item.ValorPIS);
    Texto(q, "SITCOF", item.CSTCOFINS);
    Valor(q, "BASCOF", item.BaseCOFINS);
    Valor(q, "PERCOF", item.AliquotaCOFINS);
    Valor(q, "VLRCOF", item.ValorCOFINS);
    Texto(q, "SITISS", item.SituacaoTributariaISSQN);
    Valor(q, "BASISS", item.BaseISSQN);
    Valor(q, "TAXISS", item.AliquotaISSQN);
    Valor(q, "VLRISS", item.ValorISSQN);
    Valor(q, "DESRAT", item.ValorDescontoRateado);
    // Takes the emission moment, while VEN_DATHOR may hold the exit moment chosen by
    // DataHoraVenda.
    DataHora(q, "DATINC", nfe.DataEmissao);
    for (const auto& [campo, valor] : ConstantesItem)
        Texto(q, campo, QLatin1String(valor));
    for (const QString& campo : ZerosItem)
        q->FieldByName(campo).SetAsInteger(0);
}
