/*
 * Supplies the window name, texts and database call that turn the shared TfrmExecucaoCobranca
 * window into the collection-letter run, and registers a factory so that the window can be created
 * by its name "frmCarCob".
 */
#include "ZVFCarCob.h"

#include "ZVURegistroJanelas.h"

static TRegistraJanela s_registro("frmCarCob", [](QWidget* pai) -> QWidget* { return new TfrmCarCob(pai); });

static TTextosExecucaoCobranca Textos()
{
    auto u = [](const char* t) { return QString::fromUtf8(t); };
    return {QStringLiteral("frmCarCob"), u("Gera Cartas de Cobrança"),
            {u("Ao executar essa rotina, o sistema irá gerar uma "), u("relação atualizada dos clientes em dívida com a "),
             u("empresa. A partir dessa relação, poderão ser "), u("emitidas cartas de cobrança."), QString(),
             u("Pressione o botão 'Ok' para iniciar a geração.")},
            u("Confirmar a gravação dos registros. Via teclado use F12"),
            u("Não há permissão para Gerar Cartas de Cobrança.")};
}

TfrmCarCob::TfrmCarCob(QWidget* pai, TZConnection* conexao) : TfrmExecucaoCobranca(pai, Textos(), conexao) {}

// The call takes no arguments, so the current branch plays no part in what is sent to the
// database.
QString TfrmCarCob::Chamada() const { return QStringLiteral("InsereCartasCobranca()"); }
