#pragma once
// The permission trees of the users and roles registers: a permission string shown as
// ticks and role pictures, ticks written back into the string (positions 1 to 432 edited,
// the rest kept), the BI rules that run when a box changes, and the rules of the users
// register that take values and give values (nickname, external code, role union).
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// Highest permission number the trees edit and the stored length of a permission string.
constexpr int PermissaoMaximaArvore = 432;
constexpr int TamanhoPermissoes = 1000;
// Picture of a permission granted by one of the user's roles.
constexpr int ImagemPermissaoPapel = 68;
// Item data role holding the picture index (-1 none).
constexpr int PapelImagem = 0x0101;

// The number of a node (0 for a group).
int NumeroNoPermissao(const QTreeWidgetItem* no);
// Every node, depth first in the order the tree lists them.
QList<QTreeWidgetItem*> NosArvore(QTreeWidget* arvore);
// Captions become the number left-padded with '0' to 4, " - " and the catalogue caption.
void PrefixaLegendasPermissoes(QTreeWidget* arvore);
// Ticks every node numbered n (1 to 432) exactly when position n of the string is 'S'.
void CarregaArvorePermissoes(QTreeWidget* arvore, const QString& permissoes);
// Picture 68 on every node numbered n where the role string has 'S' at n, none elsewhere.
void MarcaPermissoesPapeis(QTreeWidget* arvore, const QString& permissoesPapeis);
// The string trimmed and padded with 'N' to 432 (a longer one is kept whole), positions 1
// to 432 set from the ticks, then padded with 'N' to 1,000.
QString GravaArvorePermissoes(QTreeWidget* arvore, const QString& permissoes);
// Ticks (or unticks) every node, group nodes included.
void MarcaTodosNos(QTreeWidget* arvore, bool marca);
QTreeWidgetItem* NoPermissao(QTreeWidget* arvore, int numero);
bool NoMarcado(QTreeWidget* arvore, int numero);

// The BI rules after a box changed: unticking 400 unticks 401 and 402; ticking 401 or 402
// while 400 is unticked unticks it again with the message (information, "Atenção"), and
// node 105 passes its state to its direct children. The caller blocks its own handler.
void AplicaRegrasMarcacao(QTreeWidgetItem* no);

// 'S' at n (1 to 432) where either string has 'S'; 432 characters.
QString UniaoPermissoes(const QString& a, const QString& b);
// True when the string has 'S' at position n (1-based).
bool PosicaoConcedida(const QString& permissoes, int numero);

// The rules of a nickname (already trimmed and upper-cased): the messages of the register
// in their order, each followed by LF CR. Empty when none applies.
QString ValidaApelidoUsuario(const QString& apelido);
// Characters a nickname may have (the users register's limit).
constexpr int TamanhoApelidoUsuario = 10;
// External code of a new user from the branch's table code and the user's code: branch part
// 1000 - |codtab| when negative, else codtab + 1, three digits; code part three digits;
// zeros in front to ten characters.
QString GeraCodigoExterno(int codigoTabelaFilial, int codigoUsuario);
// Typed external code: trimmed and left-padded with '0' to 10.
QString FormataCodigoExterno(const QString& texto);
// A day's hour text normalised (NormalizaHora) with more than 1,440 minutes as "24:00", and
// its minutes (0 for a text that is not an hour).
QString NormalizaHoraDia(const QString& texto);
int MinutosHoraDia(const QString& texto);
// Upper case in the ASCII range only (accented letters keep their case).
QString MaiusculasAscii(const QString& texto);

// SIGNAT of a row: an empty or zero value counts as 2. Deactivation and reactivation negate
// it; a save advances the magnitude from 2 to 98 (then back to 2) keeping the sign.
int NegaSignat(int signat);
int AvancaSignat(int signat);
