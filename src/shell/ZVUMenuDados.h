#pragma once
// The constant tables of the main window: the names the dispatcher can create, the
// actions (menu, toolbar and tree commands with their permission numbers and the tests of
// their handlers), the rows of the tree menu and the contents of the toolbars.
#include <cstddef>

class QString;

// What an action's handler does once its tests pass.
enum class TExecucao {
    Abre,           // asks the dispatcher for the window
    Modal,          // creates the window registered under the name and shows it modally
    ModalUnico,     // as Modal, but the window is created once and kept for the run
    MetodoInicial,  // calls a method of a start-up object of that name (metodo, argumento)
    Nada,           // does nothing
    Mensagem,       // shows the refusal message and nothing else
    AlternaMenu,    // minimises every window, then switches layouts
    TrocaUsuario,   // user switch of the main window
    TemaClaro,
    TemaEscuro,
    Cambio,         // needs the session's currency list
    AtualizaNFe,    // reads ZV_CFG.SISDFE to decide
};

// Where a feature test looks for its ZV_FUN row.
enum class TTesteFuncao {
    Nenhum,
    Consulta,           // SELECT NOMFUN FROM ZV_FUN WHERE NOMFUN = '<code>'
    ConsultaMaiusculas, // ... WHERE UPPER(NOMFUN) = '<code>'
    Existe,             // the shared test: NOMFUN = CAST(TRIM(:NOMFUN) AS CHAR(10))
};

struct TTesteFuncionalidade {
    TTesteFuncao tipo;
    const char* codigo;
    const char* mensagem;
};

// One action. Tags: -1 where the item does not exist, 0 no permission, 1..1000 a number.
struct TAcaoPrincipal {
    const char* nome;          // component name of the action
    const char* caminhoMenu;   // path below "Principal" ("Parceiro > Cadastro"), or empty
    const char* caption;
    const char* hint;
    int imagem;                // index in the picture list, -1 for none
    int tagMenu;
    int tagAcao;
    int tagBarra;
    const char* barra;         // toolbar caption and drop-down ("Parceiros > Outros"), or empty
    const char* captionBarra;  // caption of the toolbar item when it differs, or empty
    bool handlerDireto;        // the toolbar/menu item calls the handler instead of linking
    int linhaArvore;           // row of the tree table that runs it, 0 for none
    TExecucao execucao;
    const char* formulario;    // window name (Abre, Modal...) or start-up object name
    const char* metodo;        // MetodoInicial: method name
    int argumento;             // MetodoInicial: integer argument, -1 for none
    TTesteFuncionalidade funcao1;
    TTesteFuncionalidade funcao2;
    bool somenteOracle;
    int permissao1;            // handler test: permission1 or permission2 (0 none)
    int permissao2;
    const char* mensagem;      // refusal message of the permission test (or Mensagem)
};

extern const TAcaoPrincipal AcoesPrincipais[];
extern const std::size_t QtdeAcoesPrincipais;
const TAcaoPrincipal* LocalizaAcaoPrincipal(const char* nome);
// The permission test of an action's handler: the first or the second permission (none asked
// when the first is 0).
bool PermissaoDoComando(const TAcaoPrincipal& acao, bool (*temPermissao)(int));
// The Tag of the toolbar items that run the action: that of the first row of that name that
// has a toolbar item, 0 when none has.
int TagBarraDaAcao(const char* nome);

// True when one of the main window's commands opens the window of that component name (any
// letter case) for a user holding the permissions the predicate grants: the command's own
// handler test passes and at least one of its menu items, tree rows or toolbar items is
// usable (a Tag of 1..1000 asks for that permission, any other Tag for none). A window that
// no command opens through the dispatcher is never reached.
bool ComandoAbreFormulario(const QString& nome, bool (*temPermissao)(int));

// A row of the tree menu: level 0..3, picture -1 for none.
struct TMenuZelvar {
    const char* Caption;
    unsigned char Level;
    int ImageIndex;
    const char* FormName;
    const char* ActionName;
};
// Rows 1..236 at positions 0..235.
extern const TMenuZelvar MenuZelvar[];
extern const std::size_t QtdeMenuZelvar;

// The names the dispatcher creates, in the order it compares them.
extern const char* const FormulariosDespachante[];
extern const std::size_t QtdeFormulariosDespachante;

// Toolbars of the classic layout, in the order of the gating.
struct TBarraFerramentas {
    const char* nome;        // TBParceiro
    const char* caption;     // Parceiros
    const char* itemVisualizar;  // mn_parceiro
    const char* chave;       // key of the BARRAS section
    int linha;
    int posicao;
};
extern const TBarraFerramentas BarrasFerramentas[];
extern const std::size_t QtdeBarrasFerramentas;

// The entries of the toolbars in order: toolbar caption, drop-down caption (empty for a
// top-level item), action name (empty for a separator), item caption when the item sets
// its own.
struct TItemBarra {
    const char* barra;
    const char* submenu;
    const char* acao;
    const char* caption;
};
extern const TItemBarra ItensBarras[];
extern const std::size_t QtdeItensBarras;

// The drop-downs whose items follow their permissions, in the order of the gating.
extern const char* const SubmenusBarras[];
extern const std::size_t QtdeSubmenusBarras;

// Menu items known by their component name: name and path below "Principal".
struct TItemMenuNomeado {
    const char* nome;
    const char* caminho;
};
extern const TItemMenuNomeado ItensMenuNomeados[];
extern const std::size_t QtdeItensMenuNomeados;

// Separators of the "Principal" menu: a separator follows the item of that path.
extern const char* const SeparadoresMenu[];
extern const std::size_t QtdeSeparadoresMenu;
