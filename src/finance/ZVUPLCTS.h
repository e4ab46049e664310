#pragma once
// The rules of the chart-of-accounts manager (TfrmPlanoCtas) that need no window: the texts it
// shows, how a refused delete is recognised, the field rules of an account being edited and the
// captions of the structure tree. Each takes values and returns values.
#include <QString>
#include <QStringList>

namespace ZVRegrasPlano {

// Messages of the manager, exactly as shown.
extern const char* const kPendentes;          // tree selection and popup with pending changes
extern const char* const kPendentesRateio;    // apportionment buttons with pending changes
extern const char* const kExcluiGrupoVinculado;
extern const char* const kExcluiContaVinculada;
extern const char* const kEstruturaAlterada;
extern const char* const kOrdemInvalida;
extern const char* const kOrdemOuTipoExiste;

// The constraint names whose refusal of a group's delete means "move its accounts first".
const QStringList& RestricoesGrupo();
// The constraint names of the references to an account.
const QStringList& RestricoesConta();
// True when the error's text (upper-cased) names one of the constraints.
bool ErroNomeiaRestricao(const QString& erro, const QStringList& nomes);

// The title without the first occurrence of the code prefix ("1.2.3 - ").
QString SemPrefixo(const QString& titulo, const QString& prefixo);
// The question before a group is moved: to the top level when the target caption is empty.
QString PerguntaMoverGrupo(const QString& grupo, const QString& destino);

// An account as the grid edits it: the field rules read and change these values.
struct TContaEditada {
    QString tipcta, aplnum, usocta, filnum;
    QString filvin, seqvin, tipvin, titvin;
};
// What a rule did: the message to show (empty when none), its kind (1 warning, 2 information).
struct TRespostaRegra {
    QString mensagem;
    int tipo = 1;
};
// Leaving the type list after a change: the applicability follows the type; a numerary
// account of use '+' or '-' loses its type. Changing the type away from 'G' clears the
// corresponding account.
TRespostaRegra RegraTipo(TContaEditada& c);
// The applicability chosen: 'G' only for managerial and transfer accounts.
TRespostaRegra RegraAplicabilidade(TContaEditada& c);
// The numerary branch chosen: none for inflow/outflow accounts, managerial and transfer accounts.
TRespostaRegra RegraFilialNumeraria(TContaEditada& c);
// The use chosen for an account whose use was `anterior`: the use of a system account (listed
// in TD_CTA) stays; 'I' is never chosen for an account that does not have it. `textoEscolhido`
// is the chosen item's display text. On refusal c.usocta goes back to `anterior`.
TRespostaRegra RegraUso(TContaEditada& c, const QString& anterior, bool contaDoSistema, const QString& textoEscolhido);
// The corresponding account chosen (empty key: cleared) for an account of the given type.
TRespostaRegra RegraContaCorrespondente(TContaEditada& c, const QString& fil, const QString& seq, const QString& tip,
                                        const QString& titulo);

// The kind of a group as the combo shows it: 0 blank, 1 "Despesas" ('D'), 2 "Receitas" ('R').
int IndiceTipoGrupo(const QString& usocta);
QString TipoGrupoDoIndice(int indice);

} // namespace ZVRegrasPlano
