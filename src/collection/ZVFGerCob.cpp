/*
 * Runs GeraCobrancas for the current branch through the shared TfrmExecucaoCobranca window, to
 * which it supplies the texts and the call. The branch is quoted into the call, so branch 01 gives
 * GeraCobrancas('01'). The OK handler wraps the inherited one to turn an exception into a log
 * entry and a short message.
 */
#include "ZVFGerCob.h"

#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <exception>

static TRegistraJanela s_registro("frmGerCob", [](QWidget* pai) -> QWidget* { return new TfrmGerCob(pai); });

static TTextosExecucaoCobranca Textos()
{
    auto u = [](const char* t) { return QString::fromUtf8(t); };
    return {QStringLiteral("frmGerCob"), u("Gera Cobranças"),
            {u("Ao executar essa rotina, o sistema identifica quais "), u("clientes estão em dívida com a empresa, depois "),
             u("gera chamados para que os atendentes entrem em "), u("contato com esses clientes para uma negociação."),
             QString(), u("Pressione o botão 'Ok' e os atendimentos serão"), u("gerados para a filial corrente. ")},
            u("Confirmar ação sobre o(s) cheque(s). Via teclado use F12."),
            u("Não há permissão para Gerar Cobranças.")};
}

TfrmGerCob::TfrmGerCob(QWidget* pai, TZConnection* conexao) : TfrmExecucaoCobranca(pai, Textos(), conexao) {}

// The current branch goes through the one quoting routine.
QString TfrmGerCob::Chamada() const { return QStringLiteral("GeraCobrancas(") + QuotedStr(FilialAtual) + QStringLiteral(")"); }

bool TfrmGerCob::btOkClick()
{
    try {
        // A normal run returns the base result unchanged. An exception stops here: its detail goes
        // to the log under this window's name, the user sees the general message, and the caller
        // gets false.
        return TfrmExecucaoCobranca::btOkClick();
    } catch (const std::exception& e) {
        GravaLogErro(QString::fromUtf8(e.what()), QStringLiteral("Erro"), objectName());
        MostraMensagem(QString::fromUtf8("Erro ao gerar cobranças"), QStringLiteral("Erro"), 0);
        return false;
    }
}
