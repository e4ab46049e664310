/*
 * Prepares the SQL of the six list queries of the equipment register once, in the constructor, so
 * that opening one later only means closing it, setting its parameters and opening it again
 * through Abre. Edits to qrEquip stay in its cache until Grava sends them through upEquip in one
 * transaction; loading another customer or calling Fecha discards them. UsoGeral is shared by the
 * one-off reads, which give it new SQL and close it before returning. Callers share one module
 * through dmCadEquip, built on first request by CriaDmCadEquip and forgotten again by the
 * destructor.
 */
#include "ZVDCDEQP.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasContrato.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmCadEquip* dmCadEquip = nullptr;

// The shared module has no owner, so no Qt parent deletes it. Once it is deleted the destructor
// has cleared the pointer, and the next call here builds a new one.
TdmCadEquip* CriaDmCadEquip()
{
    if (!dmCadEquip)
        dmCadEquip = new TdmCadEquip();
    return dmCadEquip;
}

// The creator ignores the object it is handed and returns the shared module, so one already built
// on demand is not built twice.
static TRegistraCriacaoInicial s_registro(304, "dmCadEquip", [](QObject*) -> QObject* { return CriaDmCadEquip(); });

namespace {
// Feeds both the SELECT of qrEquip and the commands generated for upEquip, so a column added here
// is read and written alike. Only columns of ZV_EQP belong in it; DESTIP comes from the joined
// type table and is added to the SELECT alone.
const QStringList ColunasEquipamento{"CODFIL", "SEQUEN", "FILTEQ", "SEQTEQ", "FILEQP", "SEQEQP", "SIGNAT",
                                     "FILCLI", "CODCLI", "FILEND", "NUMEND", "NUMSER", "DATAQU", "DATLIM",
                                     "DESEQP", "OBSERV", "FILMAR", "CODMAR", "ITEMAR", "LOCALI"};
TZQuery* NovaQuery(TZConnection* c, QObject* dono, const char* nome)
{
    auto* q = new TZQuery(c, dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}
} // namespace

// The connection is kept as given, null included, because Conexao() looks up the default one at
// each call.
TdmCadEquip::TdmCadEquip(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmCadEquip"));
    qrEquip = NovaQuery(m_conexao, this, "qrEquip");
    qrEquip->CachedUpdates = true;
    qrEquip->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    // The join text carries the alias, so only the first column needs its own prefix: EQP.CODFIL,
    // EQP.SEQUEN and so on. Equipment whose type is not in ZV_TEQ is left out by the inner join.
    qrEquip->SQL().Assign({QStringLiteral("SELECT EQP.") + ColunasEquipamento.join(QStringLiteral(", EQP.")) + QStringLiteral(", TEQ.DESTIP"),
                           QStringLiteral("  FROM ZV_EQP EQP"),
                           QStringLiteral(" INNER JOIN ZV_TEQ TEQ ON EQP.FILTEQ = TEQ.CODFIL AND EQP.SEQTEQ = TEQ.SEQUEN"),
                           QStringLiteral(" WHERE EQP.FILCLI = :FILCLI AND EQP.CODCLI = :CODCLI"),
                           QStringLiteral(" ORDER BY EQP.CODFIL, EQP.SEQUEN")});
    upEquip = new TZELVARUpdateSQL(this);
    upEquip->setObjectName(QStringLiteral("upEquip"));
    upEquip->GeraComandos(QStringLiteral("ZV_EQP"), {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")}, ColunasEquipamento);
    qrEquip->SetUpdateObject(upEquip);

    qrParceiro = NovaQuery(m_conexao, this, "qrParceiro");
    // One row per address, each repeating the partner's name; a partner without addresses gives no
    // row, hence no name either. A type without description reads 'Endereço', and the city falls
    // back to the one typed in the address, as in "Endereço - Santos". Only person type 0 gets the
    // surname appended.
    qrParceiro->SQL().Assign({
        QStringLiteral("SELECT CLI.FILCLI, CLI.CODCLI, COALESCE(TEND.DESEND, 'Endereço') || ' - ' || COALESCE(MUN.NOMCID, END_.NOMCID, '') AS FILIAL,"),
        QStringLiteral("       END_.NUMEND, END_.CODFIL,"),
        QStringLiteral("       CASE WHEN CAST(CLI.FLGTIP AS VARCHAR(2)) = '0' THEN TRIM(CLI.NOMCLI || ' ' || COALESCE(CLI.ULTNOM, '')) ELSE CLI.NOMCLI END AS NOMCLI"),
        QStringLiteral("  FROM ZV_CLI CLI"),
        QStringLiteral(" INNER JOIN ZV_END END_ ON END_.FILCLI = CLI.FILCLI AND END_.CODCLI = CLI.CODCLI"),
        QStringLiteral("  LEFT JOIN TD_END TEND ON TEND.CODTAB = END_.TIPEND"),
        QStringLiteral("  LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = END_.CODCID"),
        QStringLiteral(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"),
        QStringLiteral(" ORDER BY END_.CODFIL, END_.NUMEND")});

    qr_Endereco = NovaQuery(m_conexao, this, "qr_Endereco");
    // ZV_LOG is keyed by the whole postal code, so the two parts are concatenated: '12345' and
    // '678' look up '12345678'. Without a match the address still comes, with TIPLOG null.
    qr_Endereco->SQL().Assign({
        QStringLiteral("SELECT END_.CODCEP, END_.CODLOG, LOG.TIPLOG, END_.NOMCID, END_.SIGEST, END_.ENDERE, END_.NUMERO,"),
        QStringLiteral("       END_.COMPLE, END_.BAIRRO, END_.CODDDD, END_.NUMFON"),
        QStringLiteral("  FROM ZV_END END_"),
        QStringLiteral("  LEFT JOIN ZV_LOG LOG ON LOG.CODCEP = END_.CODCEP || END_.CODLOG"),
        QStringLiteral(" WHERE END_.FILCLI = :FILCLI AND END_.CODCLI = :CODCLI AND END_.CODFIL = :CODFIL AND END_.NUMEND = :NUMEND")});

    qrLog = NovaQuery(m_conexao, this, "qrLog");
    qrLog->SQL().Assign({QStringLiteral("SELECT LOG.DATOPE, USU.APEUSU, LOG.MSGLOG, UID.NOMMAQ, UID.NOMSIS, UID.USEROS, UID.VERBAS, UID.VERSIS"),
                         QStringLiteral("  FROM TL_EQP LOG"),
                         QStringLiteral("  LEFT JOIN ZV_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU"),
                         QStringLiteral("  LEFT JOIN ZV_UID UID ON UID.CODUID = LOG.CODUID"),
                         QStringLiteral(" WHERE LOG.FILEQP = :FILEQP AND LOG.SEQEQP = :SEQEQP"),
                         QStringLiteral(" ORDER BY LOG.DATOPE DESC")});

    qr_Contratos = NovaQuery(m_conexao, this, "qr_Contratos");
    // DISTINCT folds several items of one contract that use the same equipment into one line.
    qr_Contratos->SQL().Assign({QStringLiteral("SELECT DISTINCT CTT.CONTRA, IPR.REFPRO, IPR.NOMPRO"),
                                QStringLiteral("  FROM ZV_ICT ICT"),
                                QStringLiteral(" INNER JOIN ZV_CTT CTT ON CTT.CODFIL = ICT.CODFIL AND CTT.SEQUEN = ICT.SEQUEN"),
                                QStringLiteral(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = CTT.FILMAT AND IPR.CODMAT = CTT.CODMAT"),
                                QStringLiteral("                      AND IPR.CODCOR = CTT.CODCOR AND IPR.CODTAM = CTT.CODTAM"),
                                QStringLiteral(" WHERE ICT.FILEQP = :FILEQP AND ICT.SEQEQP = :SEQEQP"),
                                QStringLiteral(" ORDER BY CTT.CONTRA")});

    qr_Produtor = NovaQuery(m_conexao, this, "qr_Produtor");
    qr_Produtor->SQL().Assign({QStringLiteral("SELECT ITEMAR, DESMAR  "), QStringLiteral("  FROM ZV_MAR          "),
                               QStringLiteral(" WHERE FILMAR = :FILMAR "), QStringLiteral("   AND CODMAR = :CODMAR "),
                               QStringLiteral(" ORDER BY DESMAR       ")});
    UsoGeral = NovaQuery(m_conexao, this, "UsoGeral");
}

TdmCadEquip::~TdmCadEquip()
{
    // A module built separately with its own owner must not clear the pointer to the shared one.
    if (dmCadEquip == this)
        dmCadEquip = nullptr;
}

namespace {
// New parameter values only take effect on a fresh Open, hence the Close first.
void Abre(TZQuery* q, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    q->Close();
    for (const auto& [nome, valor] : params)
        q->ParamByName(QString::fromLatin1(nome)).SetValue(valor);
    q->Open();
}
} // namespace

void TdmCadEquip::AbreEquipamentos(const QString& filcli, const QString& codcli)
{
    // Unsaved work on the previous customer is dropped here without asking, so a caller that wants
    // it kept must call Grava first. Cancel ends the edit of the current row; CancelUpdates then
    // empties the cache of rows already posted.
    if (qrEquip->Active()) {
        if (qrEquip->State() != TZDataSetState::dsBrowse)
            qrEquip->Cancel();
        qrEquip->CancelUpdates();
    }
    Abre(qrEquip, {{"FILCLI", filcli}, {"CODCLI", codcli}});
}

void TdmCadEquip::AbreEnderecos(const QString& filcli, const QString& codcli)
{
    Abre(qrParceiro, {{"FILCLI", filcli}, {"CODCLI", codcli}});
}

void TdmCadEquip::AbreEndereco(const QString& filcli, const QString& codcli, const QString& codfil, const QString& numend)
{
    // The number is bound as an integer; empty or non-numeric text becomes 0.
    Abre(qr_Endereco, {{"FILCLI", filcli}, {"CODCLI", codcli}, {"CODFIL", codfil}, {"NUMEND", numend.toInt()}});
}

void TdmCadEquip::AbreLog(const QString& codfil, const QString& sequen)
{
    Abre(qrLog, {{"FILEQP", codfil}, {"SEQEQP", sequen}});
}

void TdmCadEquip::AbreContratos(const QString& codfil, const QString& sequen)
{
    Abre(qr_Contratos, {{"FILEQP", codfil}, {"SEQEQP", sequen}});
}

QString TdmCadEquip::NomeProdutor(const QString& filmar, const QString& codmar)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR"),
                             {{QStringLiteral("FILMAR"), filmar}, {QStringLiteral("CODMAR"), codmar}});
    UsoGeral->Open();
    // The name is copied before Close, while the row can still be read.
    const QString n = UsoGeral->IsEmpty() ? QString() : UsoGeral->Fields(0).AsString();
    UsoGeral->Close();
    return n;
}

bool TdmCadEquip::AbreMarcas(const QString& filmar, const QString& codmar)
{
    // The query stays open for the caller to list the brands, even when the answer is false.
    Abre(qr_Produtor, {{"FILMAR", filmar}, {"CODMAR", codmar}});
    return !qr_Produtor->IsEmpty();
}

QString TdmCadEquip::ProximaChave(const QString& codfil)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    // The number comes from a database function, and selecting from DUAL gives one row, so the
    // result is read without an empty check.
    sql.AdicionaLinhaValor(
        QStringLiteral("SELECT CAST(PROXIMOCODIGO('ZV_EQP', CAST(:CODFIL AS VARCHAR)) AS VARCHAR(10)) AS SEQUEN FROM DUAL"),
        QStringLiteral("CODFIL"), codfil);
    UsoGeral->Open();
    const QString s = UsoGeral->Fields(0).AsString().trimmed();
    UsoGeral->Close();
    // Keys are kept as right-aligned text: "123" becomes seven spaces followed by "123".
    return PreencheEsquerda(s, QLatin1Char(' '), 10);
}

void TdmCadEquip::Grava()
{
    TTransacaoEscopo transacao(Conexao());
    // Told to the database inside the transaction and before the first write, so it is in place
    // when the changes are applied.
    InformaUsuarioAoBanco(Conexao());
    qrEquip->ApplyUpdates();
    transacao.Commit();
    // The cache is cleared only after the database commit. An exception earlier skips this line,
    // leaving the edits pending for another try.
    qrEquip->CommitUpdates();
}

void TdmCadEquip::Fecha()
{
    // UsoGeral is not in the list because the methods that use it close it themselves.
    for (TZQuery* q : {qrEquip, qrParceiro, qr_Endereco, qrLog, qr_Contratos, qr_Produtor}) {
        if (!q->Active())
            continue;
        // The open edit is cancelled before the cache is emptied, and both before Close, so no
        // half-typed row is left behind.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
}

TZConnection* TdmCadEquip::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }
