#include "ZVUTransacao.h"

#include "ZVUDataSet.h"

TTransacaoEscopo::TTransacaoEscopo(TZConnection& conexao) : TTransacaoEscopo(&conexao) {}

TTransacaoEscopo::TTransacaoEscopo(TZConnection* conexao) : m_conexao(conexao)
{
    if (m_conexao && m_conexao->Connected() && !m_conexao->InTransaction()) {
        m_conexao->StartTransaction();
        m_abriu = true;
    }
}

TTransacaoEscopo::~TTransacaoEscopo() { Desfaz(); }

void TTransacaoEscopo::Desfaz() noexcept
{
    if (m_abriu && m_conexao && m_conexao->InTransaction()) {
        try {
            m_conexao->Rollback();
        } catch (...) {
        }
    }
    m_abriu = false;
}

TTransacaoEscopo::TTransacaoEscopo(TTransacaoEscopo&& outro) noexcept
    : m_conexao(outro.m_conexao), m_abriu(outro.m_abriu)
{
    outro.m_abriu = false;
}

TTransacaoEscopo& TTransacaoEscopo::operator=(TTransacaoEscopo&& outro) noexcept
{
    // Handing over nothing (the routine ran inside a transaction it did not open) leaves the
    // receiver as it was: a transaction it owns is neither rolled back nor replaced.
    if (this != &outro && !outro.m_abriu && m_abriu)
        return *this;
    if (this != &outro) {
        Desfaz();
        m_conexao = outro.m_conexao;
        m_abriu = outro.m_abriu;
        outro.m_abriu = false;
    }
    return *this;
}

TTransacaoEscopo TTransacaoEscopo::Entrega() { return TTransacaoEscopo(std::move(*this)); }

void TTransacaoEscopo::Commit()
{
    if (!m_abriu || !m_conexao || !m_conexao->InTransaction())
        return;
    // The flag is cleared first: a failed commit has already ended the transaction.
    m_abriu = false;
    m_conexao->Commit();
}

void TTransacaoEscopo::Rollback()
{
    if (!m_abriu || !m_conexao)
        return;
    m_abriu = false;
    m_conexao->Rollback();
}

#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QAtomicInt>

bool ExecutaPassoTolerado(TZConnection* conexao, const std::function<void()>& passo,
                          const std::function<void(const Exception&)>& aoFalhar)
{
    static QAtomicInt contador;
    const bool protegido = conexao && conexao->Connected() && conexao->InTransaction();
    const QString nome = QStringLiteral("ZV_PASSO_%1").arg(contador.fetchAndAddRelaxed(1) + 1);
    if (protegido)
        conexao->StartSavepoint(nome);
    try {
        passo();
        // Writes the step left queued are its own: their failure is the step's.
        if (protegido && conexao->InTransaction())
            conexao->EnviaPendentes();
    } catch (const Exception& e) {
        if (protegido && conexao->InTransaction())
            conexao->RollbackToSavepoint(nome);
        if (aoFalhar)
            aoFalhar(e);
        return false;
    }
    if (protegido && conexao->InTransaction())
        conexao->ReleaseSavepoint(nome);
    return true;
}

void MostraErroPasso(const Exception& e) { MostraMensagem(e.Message(), QStringLiteral("Erro"), 0); }

void RegistraErroPasso(const Exception& e)
{
    try {
        GravaLogErro(e.Message(), QStringLiteral("Erro"), e.ClassName());
    } catch (const Exception&) {
    }
}
