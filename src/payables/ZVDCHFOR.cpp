/*
 * Saves a loose cheque as two linked rows, a payment document in ZV_DOP and a negative entry in
 * ZV_CCC, and opens the partner lookup for the form. Grava reads the typed amount, then takes a
 * new document code and the server's time inside one transaction and hands both to the two insert
 * steps. The insert datasets cache their row, and Grava settles that cache only after the commit
 * or drops it on an error. Grava does not run ValidaCamposChequeFornecedor, so a caller that wants
 * the form's messages calls it first.
 */
#include "ZVDCHFOR.h"

#include "ZVFParcela.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <algorithm>

#include <QDateTime>

TdmChequeFornecedor* dmChequeFornecedor = nullptr;

TdmChequeFornecedor* CriaDmChequeFornecedor()
{
    if (!dmChequeFornecedor)
        dmChequeFornecedor = new TdmChequeFornecedor();
    return dmChequeFornecedor;
}

static TRegistraCriacaoInicial s_registro(300, "dmChequeFornecedor",
                                          [](QObject*) -> QObject* { return CriaDmChequeFornecedor(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
} // namespace

bool ValorDigitadoValido(const QString& texto)
{
    // Works on the digits alone: "1.234,56" becomes 123456 and passes, "0,00" becomes 000 and
    // fails, and "-5,00" becomes -500 and fails.
    QString digitos = texto.trimmed();
    digitos.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    bool ok = false;
    const qlonglong v = digitos.toLongLong(&ok);
    if (ok)
        return v > 0;
    // More digits than a whole number holds: valid when any of them is not zero.
    if (digitos.isEmpty() || !std::all_of(digitos.begin(), digitos.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    return std::any_of(digitos.begin(), digitos.end(), [](QChar c) { return c != QLatin1Char('0'); });
}

// Collects the messages instead of stopping at the first, so the user sees every gap at once. The
// amount adds one message at most, since its validity is tested only when it is filled. The fields
// stddop and flgest are not checked here.
QString ValidaCamposChequeFornecedor(const TChequeAvulso& c)
{
    const QString fim = QStringLiteral("\n\r");
    QString m;
    if (c.filcli.trimmed().isEmpty())
        m += N("Informe a Filial do Cliente.") + fim;
    if (c.codcli.trimmed().isEmpty())
        m += N("Informe o Código do Cliente.") + fim;
    if (c.tipccc.trimmed().isEmpty())
        m += N("Informe o Tipo de Conta Corrente.") + fim;
    if (c.domdop.trimmed().isEmpty())
        m += N("Informe o Tipo de Documento.") + fim;
    if (c.conta.trimmed().isEmpty())
        m += N("Informe a Conta Bancária.") + fim;
    if (c.valorTexto.trimmed().isEmpty())
        m += N("Informe o valor.") + fim;
    else if (!ValorDigitadoValido(c.valorTexto))
        m += N("Informe um valor válido.") + fim;
    return m;
}

TdmChequeFornecedor::TdmChequeFornecedor(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmChequeFornecedor"));
    // Each dataset gets this module as its owner. A null m_conexao is passed on as it is;
    // Conexao() is what falls back to the standard connection.
    const auto consulta = [this](const char* nome, const QStringList& sql) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->SQL().Assign(sql);
        return q;
    };
    // The condition 1 = 0 brings the columns of ZV_DOP without any row, which is enough to fill a
    // new one in memory. With cached updates, Post keeps that row local until ApplyUpdates sends
    // it through up_dop.
    qr_dop = consulta("qr_dop", {QStringLiteral("SELECT DOP.* FROM ZV_DOP DOP WHERE 1 = 0")});
    qr_dop->CachedUpdates = true;
    up_dop = new TZELVARUpdateSQL(this);
    // The parameters carry the names of the fields that InsereDocumento fills. A column added
    // there must be added to both lists here, or its value never reaches the table.
    up_dop->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_DOP (CODFIL, SEQUEN, FILCLI, CODCLI, FILUSU, CODUSU, TIPCTA, FLGEST, FILDES,"),
         QStringLiteral("                    DATPGT, DOMDOP, STDDOP, NUMIMP, VLRDOC, FILCTA, SEQCTA)"),
         QStringLiteral("VALUES (:CODFIL, :SEQUEN, :FILCLI, :CODCLI, :FILUSU, :CODUSU, :TIPCTA, :FLGEST, :FILDES,"),
         QStringLiteral("        :DATPGT, :DOMDOP, :STDDOP, :NUMIMP, :VLRDOC, :FILCTA, :SEQCTA)")});
    qr_dop->SetUpdateObject(up_dop);
    // A failed insert reaches Grava's caller as it is (the window says why).
    qr_dop->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    qr_ccc = consulta("qr_ccc", {QStringLiteral("SELECT CCC.* FROM ZV_CCC CCC WHERE 1 = 0")});
    qr_ccc->CachedUpdates = true;
    up_ccc = new TZELVARUpdateSQL(this);
    up_ccc->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_CCC (CODFIL, CODUSU, FILCLI, FILUSU, CODCLI, NUMDOC, DATOPE, TIPCCC, VLRLAN,"),
         QStringLiteral("                    STATUS, EXPORT, PORORI, FILDOP, SEQDOP)"),
         QStringLiteral("VALUES (:CODFIL, :CODUSU, :FILCLI, :FILUSU, :CODCLI, :NUMDOC, :DATOPE, :TIPCCC, :VLRLAN,"),
         QStringLiteral("        :STATUS, :EXPORT, :PORORI, :FILDOP, :SEQDOP)")});
    qr_ccc->SetUpdateObject(up_ccc);
    qr_ccc->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // Each row pairs a document kind with one of its situations whose USOSTD is 'A'. UPPER makes
    // the TROCO exclusion ignore case, and ORDER BY 1 sorts by the joined description.
    qr_tipdoc = consulta("qr_tipdoc",
                         {QStringLiteral("SELECT DOP.DESDOP||' - '||STD.DESSTD AS DESCRICAO, STD.DOMDOP, STD.CODTAB AS STDDOP,"),
                          QStringLiteral("       STD.USOSTD AS FLGEST"),
                          QStringLiteral("  FROM TD_DOP DOP, TD_STD STD"),
                          QStringLiteral(" WHERE STD.DOMDOP = DOP.CODTAB"),
                          QStringLiteral("   AND STD.USOSTD = 'A'"),
                          QStringLiteral("   AND UPPER(DOP.DESDOP) NOT LIKE '%TROCO%'"),
                          QStringLiteral(" ORDER BY 1")});
    qr_for = consulta("qr_for", {QStringLiteral("SELECT NOMCLI, ULTNOM FROM TV_PAR"),
                                 QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
}

TdmChequeFornecedor::~TdmChequeFornecedor()
{
    if (dmChequeFornecedor == this)
        dmChequeFornecedor = nullptr;
}

TZConnection* TdmChequeFornecedor::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Closes first so that the query runs again with the new key. The dataset stays open even when no
// partner is found, until FechaParceiro or the next call.
bool TdmChequeFornecedor::AbreParceiro(const QString& filcli, const QString& codcli)
{
    qr_for->Close();
    qr_for->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    qr_for->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    qr_for->Open();
    return !qr_for->IsEmpty();
}

void TdmChequeFornecedor::FechaParceiro() { qr_for->Close(); }

// The database function gives the next code for the current branch. It is trimmed and then
// blank-padded on the left to ten characters, so 123 becomes seven blanks followed by 123.
QString TdmChequeFornecedor::ProximoCodigoDocumento()
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("SELECT PROXIMOCODIGO('ZV_DOP', CAST(:FILIAL AS VARCHAR)) AS CODIGO FROM DUAL")});
    q.ParamByName(QStringLiteral("FILIAL")).SetValue(FilialAtual);
    q.Open();
    return PreencheEsquerda(q.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed(), QLatin1Char(' '), 10);
}

void TdmChequeFornecedor::InsereDocumento(const TChequeAvulso& c, const QString& sequen, const QDateTime& agora,
                                          Currency valor)
{
    qr_dop->Close();
    qr_dop->Open();
    qr_dop->Insert();
    const auto campo = [this](const char* nome) -> TZField& { return qr_dop->FieldByName(QString::fromLatin1(nome)); };
    campo("CODFIL").SetAsString(FilialAtual);
    campo("SEQUEN").SetAsString(sequen);
    campo("FILCLI").SetAsString(c.filcli);
    campo("CODCLI").SetAsString(c.codcli);
    campo("FILUSU").SetAsString(FilialUsuario);
    campo("CODUSU").SetAsString(CodigoUsuario);
    // The account value is cut by position: characters 0 to 2 go to FILCTA, 3 to 12 to SEQCTA and
    // 13 to TIPCTA. Its parts must therefore keep their padding, because a shortened one would
    // shift those after it.
    campo("FILCTA").SetAsString(c.conta.mid(0, 3));
    campo("SEQCTA").SetAsString(c.conta.mid(3, 10));
    campo("TIPCTA").SetAsString(c.conta.mid(13, 1));
    campo("FILDES").SetAsString(FilialAtual);
    campo("DATPGT").SetAsDateTime(agora);
    campo("NUMIMP").SetAsInteger(0);
    campo("VLRDOC").SetAsCurrency(valor);
    campo("DOMDOP").SetAsInteger(c.domdop.toLongLong());
    campo("STDDOP").SetAsInteger(c.stddop.toLongLong());
    campo("FLGEST").SetAsString(c.flgest);
    qr_dop->Post();
    // Sends the insert at once, so a refusal by the database surfaces here, before the
    // current-account entry is tried.
    qr_dop->ApplyUpdates();
}

void TdmChequeFornecedor::InsereContaCorrente(const TChequeAvulso& c, const QString& sequen, const QDateTime& agora,
                                              Currency valor)
{
    qr_ccc->Close();
    qr_ccc->Open();
    qr_ccc->Insert();
    const auto campo = [this](const char* nome) -> TZField& { return qr_ccc->FieldByName(QString::fromLatin1(nome)); };
    campo("CODFIL").SetAsString(FilialAtual);
    campo("FILCLI").SetAsString(c.filcli);
    campo("CODCLI").SetAsString(c.codcli);
    campo("FILUSU").SetAsString(FilialUsuario);
    campo("CODUSU").SetAsString(CodigoUsuario);
    campo("NUMDOC").SetAsString(QStringLiteral("CHEQUE AVULSO"));
    campo("DATOPE").SetAsDateTime(agora);
    campo("TIPCCC").SetAsInteger(c.tipccc.toLongLong());
    // The sign is turned here: a cheque of 150,00 is stored in VLRDOC as 150,00 and in VLRLAN as
    // -150,00.
    campo("VLRLAN").SetAsCurrency(-valor);
    campo("STATUS").SetAsString(QStringLiteral("A"));
    campo("EXPORT").SetAsString(QStringLiteral("F"));
    campo("PORORI").SetAsInteger(0);
    // FILDOP and SEQDOP repeat the CODFIL and SEQUEN of the document just inserted; this pair ties
    // the entry to it.
    campo("FILDOP").SetAsString(FilialAtual);
    campo("SEQDOP").SetAsString(sequen);
    qr_ccc->Post();
    qr_ccc->ApplyUpdates();
}

QString TdmChequeFornecedor::Grava(const TChequeAvulso& c)
{
    Currency valor;
    // The amount is read before the transaction starts, so text that cannot be converted raises
    // with no code drawn and no dataset opened.
    if (!LeValorTexto(c.valorTexto, valor))
        throw EConvertError(N("Valor inválido: ") + c.valorTexto);
    // Runs after success and after failure alike, so that no cached row is left to be sent again
    // by the next save. Only an open dataset has updates to cancel.
    const auto descarta = [this] {
        for (TZQuery* q : {qr_dop, qr_ccc}) {
            if (q->Active())
                q->CancelUpdates();
            q->Close();
        }
    };
    try {
        // When something below throws, t goes out of scope before the catch block runs, so the
        // guard has ended its work by the time descarta clears the local rows.
        TTransacaoEscopo t(Conexao());
        const QString sequen = ProximoCodigoDocumento();
        // The clock is read once, which gives DATPGT and DATOPE the same moment.
        const QDateTime agora = ObtemDataHoraServidor();
        InsereDocumento(c, sequen, agora, valor);
        InsereContaCorrente(c, sequen, agora, valor);
        t.Commit();
        // The cached rows are marked as written only once the commit has succeeded.
        qr_dop->CommitUpdates();
        qr_ccc->CommitUpdates();
        descarta();
        return sequen;
    } catch (...) {
        descarta();
        throw;
    }
}

void TdmChequeFornecedor::FechaTudo()
{
    for (TZQuery* q : {qr_dop, qr_ccc, qr_tipdoc, qr_for})
        q->Close();
}
