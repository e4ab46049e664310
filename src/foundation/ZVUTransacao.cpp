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

TTransacaoEscopo::~TTransacaoEscopo()
{
    if (m_abriu && m_conexao && m_conexao->InTransaction()) {
        try {
            m_conexao->Rollback();
        } catch (...) {
        }
    }
}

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
