/*
 * Supplies the shared collection-run window with its own name, title, explanation, hints and
 * refusal text, and with the call it stands for, MantemSPC() without arguments; the rest of its
 * behaviour is inherited from TfrmExecucaoCobranca.
 */
#include "ZVFManSPC.h"

#include "ZVURegistroJanelas.h"

static TRegistraJanela s_registro("FrmManSPC", [](QWidget* pai) -> QWidget* { return new TFrmManSPC(pai); });

static TTextosExecucaoCobranca Textos()
{
    // The literals carry accented letters, so they are decoded as UTF-8; the empty QString()
    // entries among them part the paragraphs of the explanation.
    auto u = [](const char* t) { return QString::fromUtf8(t); };
    return {QStringLiteral("FrmManSPC"), u("Registro e Baixa no SPC"),
            {u("Ao executar essa rotina, o sistema definirá os clientes"), u("que deverão ir para o SPC por estarem em dívida "),
             u("com a empresa. No caso daqueles que já saldaram "), u("as suas dívidas ou as renegociaram, o sistema "),
             u("solicitará  a baixa dos mesmos no SPC."), QString(), u("Você poderá incluir os clientes no SPC por Filial, "),
             u("por Empresa ou de forma Geral, para isso verifique"), u("as configurações da Filial no ZelvarConfig."), QString(),
             u("Pressione o botão 'Ok' para iniciar o processo.")},
            u("Confirma a ação. Via teclado use F12."),
            u("Não há permissão para utilizar Registro e Baixa no SPC.")};
}

TFrmManSPC::TFrmManSPC(QWidget* pai, TZConnection* conexao) : TfrmExecucaoCobranca(pai, Textos(), conexao) {}

QString TFrmManSPC::Chamada() const { return QStringLiteral("MantemSPC()"); }
