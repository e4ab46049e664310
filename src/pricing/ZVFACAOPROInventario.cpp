// The product-action window's mode 1: a new inventory count from the selection.
#include "ZVFACAOPRO.h"

#include "ZVFINVAB.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZvdInven.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <chrono>

std::function<quint32()> TfrmAcaoPro::SementeAuditoria;

namespace {
const QString kAvisoInventario = QStringLiteral("Aviso");
}

void TfrmAcaoPro::VinculaEventosInventario()
{
    // Every sub-stock: the lookup is cleared and locked.
    connect(ck_TodosSubEstoques, &QCheckBox::toggled, this, [this](bool todos) {
        if (todos)
            CampoMultEst->setCurrentIndex(-1);
        Habilita(CampoMultEst, !todos);
    });
    // The audit sample is a number of items: "Quantidade" stays ticked with it.
    connect(ckAuditoria, &QCheckBox::toggled, this, [this](bool auditoria) {
        if (auditoria)
            ckQuantProdutos->setChecked(true);
    });
    connect(ckQuantProdutos, &QCheckBox::toggled, this, [this](bool quantidade) {
        if (!quantidade && ckAuditoria->isChecked())
            ckQuantProdutos->setChecked(true);
    });
}

// On show: the sub-stock lookup as its box says (the choice itself was just cleared).
void TfrmAcaoPro::PreparaPaginaInventario() { Habilita(CampoMultEst, !ck_TodosSubEstoques->isChecked()); }

TInventarioNovo TfrmAcaoPro::DadosInventario() const
{
    TInventarioNovo inv;
    inv.filial = FilialAtual;
    inv.numero = m_numeroInventario;
    inv.titulo = edTituloInventario->text();
    if (!ck_TodosSubEstoques->isChecked() && CampoMultEst->currentIndex() >= 0) {
        const QString codigo = CampoMultEst->currentData().toString().trimmed();
        if (!codigo.isEmpty())
            inv.subEstoque = codigo;
    }
    inv.filialUsuario = FilialUsuario;
    inv.codigoUsuario = CodigoUsuario;
    inv.auditoria = ckAuditoria->isChecked();
    if (ckQuantProdutos->isChecked() && SpinEditQuantProdutos->value() > 0)
        inv.quantidade = SpinEditQuantProdutos->value();
    return inv;
}

// "O&K" in mode 1, after the price range check.
void TfrmAcaoPro::CriaInventario()
{
    const TInventarioNovo dados = DadosInventario();
    const QString problemas = ProblemasInventarioNovo(dados.titulo, dados.subEstoque, ck_TodosSubEstoques->isChecked());
    if (!problemas.isEmpty()) {
        MostraMensagem(problemas, kAvisoInventario, 2);
        return;
    }
    if (!GeraInventario()) {
        m_numeroInventario.clear();
        return;
    }
    MostraMensagem(QStringLiteral("Inventário gerado!\rNúmero do inventário: ") + m_numeroInventario.trimmed(),
                   kAvisoInventario, 2);
    // The inventory window loads it once the window is closed (SequenciaGerada).
    accept();
}

bool TfrmAcaoPro::GeraInventario()
{
    TZConnection* conexao = dm->qrDin_Produto->Connection();
    TTransacaoEscopo transacao(conexao);
    try {
        const int sequencia = CriaSequenciaRownumUni(conexao);
        m_numeroInventario = dm->ProximoNumeroInventario();
        TInventarioNovo inv = DadosInventario();
        dm->InsereCabecalhoInventario(inv);
        if (inv.auditoria)
            inv.amostra = SorteiaAmostraAuditoria();
        dm->InsereItensInventario(Filtro(), inv, sequencia);
        if (!VerificaInventarioAberto(inv)) {
            transacao.Rollback();
            return false;
        }
        const int itens = dm->ContaItensInventario(inv);
        ApagaSequenciaRownumUni(sequencia, conexao);
        if (itens == 0) {
            // Rolled back before the message, so that nothing stays locked while it is read.
            transacao.Rollback();
            MostraMensagem(QStringLiteral("Não existe(m) produto(s) para inventário nesta seleção!"), kAvisoInventario, 2);
            return false;
        }
        transacao.Commit();
        return true;
    } catch (const Exception&) {
        transacao.Rollback();
        m_numeroInventario.clear();
        MostraMensagem(QStringLiteral("Algum problema ocorreu. Tente novamente."), kAvisoInventario, 2);
        throw;
    }
}

// None of the new items may be in another open inventory of the branch (of the same
// sub-stock when one is chosen); the collisions are listed.
bool TfrmAcaoPro::VerificaInventarioAberto(const TInventarioNovo& inv)
{
    TdmInventario inventario(nullptr, dm->qrDin_Produto->Connection());
    const int limite = inv.auditoria ? 0 : inv.quantidade;
    return TfrmInventarioAberto::VerificaInventarioAberto(CondicaoInventarioAberto(inv), true, limite, &inventario, this);
}

QString TfrmAcaoPro::SorteiaAmostraAuditoria()
{
    const QStringList candidatos = dm->CandidatosAuditoria(Filtro(), DadosInventario());
    const quint32 semente = SementeAuditoria
        ? SementeAuditoria()
        : quint32(std::chrono::system_clock::now().time_since_epoch().count());
    return CondicaoAmostraAuditoria(SorteiaAmostra(candidatos, SpinEditQuantProdutos->value(), semente));
}
