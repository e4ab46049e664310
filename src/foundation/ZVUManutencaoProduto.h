#pragma once
// What the product-maintenance windows (the lot register "Cadastro de Lotes" and the
// stock-balance window "Saldo Estoque") offer to other windows that must not know them.
// Each window registers itself here; unset, nothing opens.
//
//   CadastraLote(caller, branch, size, colour, product code, product branch, lot number,
//                supplier branch, supplier code): the lot register shown modally (not as an
//                MDI child), prepared for a lot of that grade item, supplier and number; the
//                caller is told by its component name ("FrmLcto" the stock entries, which
//                know no supplier and pass none; "frmRegCompras" the purchase register).
//                The window hands nothing back: the caller looks the lot up again afterwards.
//   MostraSaldoEstoque(caller, reference): the stock-balance window as an MDI child (the
//                one already showing, when there is one) with the reference typed into its
//                product field, the product loaded and the balance searched.
#include <QString>
#include <functional>

class QWidget;

using TCadastroLote = std::function<void(QWidget* chamador, const QString& filial, int codtam, int codcor,
                                         const QString& codmat, const QString& filmat, const QString& numlot,
                                         const QString& filfor, const QString& codfor)>;
void DefineCadastroLote(TCadastroLote cadastro);
void CadastraLote(QWidget* chamador, const QString& filial, int codtam, int codcor, const QString& codmat,
                  const QString& filmat, const QString& numlot, const QString& filfor = QString(),
                  const QString& codfor = QString());

using TSaldoEstoque = std::function<void(QWidget* chamador, const QString& referencia)>;
void DefineSaldoEstoque(TSaldoEstoque saldo);
void MostraSaldoEstoque(QWidget* chamador, const QString& referencia);
