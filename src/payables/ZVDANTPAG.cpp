/*
 * Records an advance to a partner as one pending, negative entry in ZV_CCC. AbreParceiro and
 * ParceiroDesativado serve the choice of partner, ValidaDadosAntecipacao checks the form's texts,
 * and Grava writes the entry through the cached query qrCCC and its update object inside a
 * transaction. Grava checks only the value by itself, so the caller has to run the validation
 * first. Both queries are reused between calls, which is why each use closes them before opening.
 */
#include "ZVDANTPAG.h"

#include "ZVDCHFOR.h"
#include "ZVFParcela.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

TdmAntecipacoes* dmAntecipacoes = nullptr;

TdmAntecipacoes* CriaDmAntecipacoes()
{
    // Builds the object on the first call only; the destructor clears the global, so the pointer
    // never outlives the object.
    if (!dmAntecipacoes)
        dmAntecipacoes = new TdmAntecipacoes();
    return dmAntecipacoes;
}

static TRegistraCriacaoInicial s_registro(300, "dmAntecipacoes", [](QObject*) -> QObject* { return CriaDmAntecipacoes(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
} // namespace

// Gathers all the problems instead of stopping at the first, one message per line, each ending in
// a line break. An empty result means the data may be saved. A blank value gives only "Informe o
// Valor.", not the invalid-value message as well.
QString ValidaDadosAntecipacao(const TAntecipacao& a)
{
    const QString fim = QStringLiteral("\n");
    QString m;
    if (a.filcli.trimmed().isEmpty())
        m += N("Informe a Filial do Parceiro.") + fim;
    if (a.codcli.trimmed().isEmpty())
        m += N("Informe o Código do Parceiro.") + fim;
    if (a.tipccc.trimmed().isEmpty())
        m += N("Informe o Tipo de Conta Corrente.") + fim;
    if (a.portador.trimmed().isEmpty())
        m += N("Informe o Portador.") + fim;
    if (a.valorTexto.trimmed().isEmpty())
        m += N("Informe o Valor.") + fim;
    else if (!ValorDigitadoValido(a.valorTexto))
        m += N("Informe um valor válido.") + fim;
    return m;
}

TdmAntecipacoes::TdmAntecipacoes(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmAntecipacoes"));
    qrParceiro = new TZQuery(m_conexao, this);
    qrParceiro->Name = QStringLiteral("qrParceiro");
    qrParceiro->SQL().Assign({QStringLiteral("SELECT NOMCLI, ULTNOM, SIGNAT FROM TV_PAR"),
                              QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    qrCCC = new TZQuery(m_conexao, this);
    qrCCC->Name = QStringLiteral("qrCCC");
    // The query serves to supply the table's columns for an insert. Entries written by Grava have
    // CODFIL filled, so the condition leaves them out and the history is not loaded.
    qrCCC->SQL().Assign({QStringLiteral("SELECT CCC.* FROM ZV_CCC CCC WHERE CODFIL IS NULL AND SEQUEN IS NULL")});
    qrCCC->CachedUpdates = true;
    // The INSERT does not name SEQUEN, so its value is left to the database; the UPDATE finds its
    // row by CODFIL and SEQUEN as they were read.
    upCCC = new TZELVARUpdateSQL(this);
    upCCC->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_CCC (CODFIL, CODUSU, FILCLI, CODCLI, FILUSU, NUMDOC, TIPCCC, VLRLAN, STATUS,"),
         QStringLiteral("                    EXPORT, PORORI, COMPLE)"),
         QStringLiteral("VALUES (:CODFIL, :CODUSU, :FILCLI, :CODCLI, :FILUSU, :NUMDOC, :TIPCCC, :VLRLAN, :STATUS,"),
         QStringLiteral("        :EXPORT, :PORORI, :COMPLE)")});
    upCCC->ModifySQL().Assign(
        {QStringLiteral("UPDATE ZV_CCC SET CODUSU = :CODUSU, FILCLI = :FILCLI, CODCLI = :CODCLI, FILUSU = :FILUSU,"),
         QStringLiteral("       NUMDOC = :NUMDOC, TIPCCC = :TIPCCC, VLRLAN = :VLRLAN, STATUS = :STATUS,"),
         QStringLiteral("       EXPORT = :EXPORT, PORORI = :PORORI, COMPLE = :COMPLE"),
         QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qrCCC->SetUpdateObject(upCCC);
    // A failed insert reaches Grava's caller as it is (the window says why).
    qrCCC->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
}

TdmAntecipacoes::~TdmAntecipacoes()
{
    if (dmAntecipacoes == this)
        dmAntecipacoes = nullptr;
}

// The default connection is looked up at each call, not at construction, so the object can be
// created before a session exists.
TZConnection* TdmAntecipacoes::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// The query stays open after the call because ParceiroDesativado reads SIGNAT from it.
bool TdmAntecipacoes::AbreParceiro(const QString& filcli, const QString& codcli)
{
    qrParceiro->Close();
    qrParceiro->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    qrParceiro->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    qrParceiro->Open();
    return !qrParceiro->IsEmpty();
}

void TdmAntecipacoes::FechaParceiro() { qrParceiro->Close(); }

// A negative SIGNAT marks the partner as deactivated; zero does not. With no partner open or found
// the answer is false, so it does not tell whether the partner exists.
bool TdmAntecipacoes::ParceiroDesativado() const
{
    return qrParceiro->Active() && !qrParceiro->IsEmpty()
           && qrParceiro->FieldByName(QStringLiteral("SIGNAT")).AsFloat() < 0;
}

void TdmAntecipacoes::Grava(const TAntecipacao& a)
{
    Currency valor;
    // Throws before the transaction starts, so a bad value leaves the database and qrCCC
    // untouched.
    if (!LeValorTexto(a.valorTexto, valor))
        throw EConvertError(N("Valor inválido: ") + a.valorTexto);
    try {
        TTransacaoEscopo t(Conexao());
        // Reopening gives a fresh, empty result, so the inserted row is the only one that
        // ApplyUpdates has to send.
        qrCCC->Close();
        qrCCC->Open();
        qrCCC->Insert();
        const auto campo = [this](const char* nome) -> TZField& { return qrCCC->FieldByName(QString::fromLatin1(nome)); };
        campo("CODFIL").SetAsString(FilialAtual);
        campo("CODUSU").SetAsString(CodigoUsuario);
        campo("FILCLI").SetAsString(a.filcli);
        campo("CODCLI").SetAsString(a.codcli);
        campo("FILUSU").SetAsString(FilialUsuario);
        campo("NUMDOC").SetAsString(QStringLiteral("ANTECIPACAO"));
        campo("TIPCCC").SetAsInteger(a.tipccc.trimmed().toLongLong());
        // The sign is inverted here: 250.00 typed by the user is stored as -250.00. The form must
        // therefore hand over the positive amount.
        campo("VLRLAN").SetAsCurrency(-valor);
        campo("STATUS").SetAsString(QStringLiteral("P"));
        campo("EXPORT").SetAsString(QStringLiteral("F"));
        campo("PORORI").SetAsInteger(a.portador.trimmed().toLongLong());
        campo("COMPLE").SetAsString(a.observacao);
        qrCCC->Post();
        // Post only puts the row in the cache; this sends the INSERT, still inside the
        // transaction. The cache is accepted after the commit.
        qrCCC->ApplyUpdates();
        t.Commit();
        qrCCC->CommitUpdates();
        qrCCC->Close();
    } catch (...) {
        // Drops the cached row so that it cannot be sent again by a later save. The test is needed
        // because the failure may come from opening the query itself.
        if (qrCCC->Active())
            qrCCC->CancelUpdates();
        qrCCC->Close();
        throw;
    }
}

void TdmAntecipacoes::FechaTudo()
{
    qrParceiro->Close();
    qrCCC->Close();
}
