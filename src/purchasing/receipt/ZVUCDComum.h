#pragma once
// What the freight register (TfrmFrete, TdmFrete) and the supplier-invoice register
// (TfrmFatura, TdmFatura) do alike: the controls of their screens, the documents grid that
// takes documents only through a search, the instalments ("Parcelar", numbering, totals, the
// due-date order, the ZV_PAG rows of a new document), the financial entries, the save's
// error, and the SQL texts and datasets of their data modules. Where the two registers
// differ, the caller says how.
#include "ZVUCurrency.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>

class Exception;
class QComboBox;
class QDateEdit;
class QDateTime;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QToolButton;
class QWidget;
class TZConnection;
class TZELVARUpdateSQL;
class TZGrade;
class TZQuery;

namespace ZVRegistro {

// ---- controls

// The data-entry colour of a field with information (light yellow).
extern const QColor CorInfo;

void Tag(QWidget* w, int tag);
QLineEdit* Edicao(QWidget* pai, const char* nome);
QComboBox* Combo(QWidget* pai, const char* nome);
QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString());
// A date field "dd/MM/yyyy" with its calendar.
QDateEdit* Data(QWidget* pai, const char* nome);
// The combo's items (text, code), none chosen, without signals.
void Itens(QComboBox* c, const QStringList& textos, const QStringList& valores);
// The combo filled from the domain table of that index, none chosen, without signals.
void PreencheDominio(QComboBox* c, int indice);
// The combo bound to the dataset's field: the field holds the item's code, and each item
// keeps its code (the binding fills the list again with its texts only).
void VinculaCombo(QComboBox* c, TZQuery* q, const QString& campo);
// The CFOP list: "code - description" with the table's key, none chosen, without signals
// (from the CFOP dataset's current row on, when it is open).
void PreencheCfops(QComboBox* c, TZQuery* cfops);
// The series field: capitals as typed, blanks trimmed when left.
void SerieEmMaiusculas(QLineEdit* e);

// The background (Base role) of the control in the colour of that role of the program.
void Cor(QWidget* w, QPalette::ColorRole papel);
void CorInformacao(QWidget* w);
// The data-entry controls below the container whose Tag is below 1 (through nested
// containers), in the workspace colour when read-only, in the window colour otherwise.
void ColoreCamposSomenteLeitura(QWidget* container, bool somenteLeitura);
// The bound fields made read-only stay so when their binding shows the field again.
void TravaSomenteLeitura(QWidget* container, bool somenteLeitura);

// F4 on these combos of the key bar runs the window's search while `busca` is enabled,
// instead of dropping the combo's list: the key does what it does from the key's other fields.
void F4BuscaNosCombos(std::initializer_list<QComboBox*> combos, QToolButton* busca, const std::function<void()>& acao);

// A handler's failure is told (the database's own message) instead of escaping to the event
// loop; an abort is silent.
// A new document's note that another user stored since it was typed (two users typing the
// same note at once): refused, under the lock on the supplier, with nothing written.
void RecusaNotaGravadaPorOutro(TZConnection& conexao, TZQuery& documento);

void Protegido(const std::function<void()>& f);
bool Editando(const TZQuery* q);

// The groups "Juros" (value, exchange correction, kind, currency) and "Multa" (kind, value)
// side by side, their controls created in that order below the page.
QHBoxLayout* MontaJurosMulta(QWidget* pagina, QLineEdit*& vltxju, QComboBox*& incoju, QComboBox*& intpju,
                             QComboBox*& moejur, QComboBox*& intpmu, QLineEdit*& vltxmu);

// ---- the documents grid

// Documents enter the grid only through its search: every cell editor is read-only as it is
// polished, and a character typed there is dropped (not passed to the grid's own search).
void DocumentosSoPelaBusca(TZGrade* grade);
// The state column FLGEST as a picture: settled (E), cancelled (C) or open.
void FiguraSituacaoDocumentos(TZGrade* grade);
// The current cell's editor closed without taking its text.
void FechaEditorSemTexto(TZGrade* grade);

// ---- instalments

struct TTotaisParcelas {
    Currency parcelas, pago, descontos, diferencas;
};
// The instalments numbered " 1", " 2"... with SUBPAR " 0" (rows rewritten only when
// `renumera`), and the sums of VLRPAR, VLRPGT, VLRDES and VLRDIF (the columns the dataset
// has). `eventos` is down meanwhile; the row and the controls are put back.
TTotaisParcelas NumeraParcelasDocumento(TZQuery* pag, bool renumera, bool& eventos);
// The due dates in ascending order.
bool VencimentosEmOrdemParcelas(const TZQuery* pag);
// The current instalment dropped: an unsaved row cancelled, a saved one deleted (put in edit
// first when `editaAntes`). False when there was none.
bool ExcluiParcelaDocumento(TZQuery* pag, bool editaAntes);
// "Parcelar": the instalment dialog proposes the instalments of the document's net value
// from its purchase date. Every entry is read first: one that cannot be read, or more than
// the instalments allowed, is told and nothing changes. Otherwise the unsaved instalments
// go, `reabre(CODFIL, SEQUEN)` opens the document's instalments again, the proposal is
// appended (controls off, `eventos` down), `numera` numbers them, and the grid shows the
// first one's value, focused.
void ParcelaDocumento(TZQuery* doc, TZQuery* pag, TZGrade* grade, bool& eventos,
                      const std::function<void(const QString& codfil, const QString& sequen)>& reabre,
                      const std::function<void()>& numera);

// The financial entries of the saved document (origin "COM").
void ExibeLancamentosDocumento(TZQuery* doc);
// A failed save explained by the program's database-error dialog; without one, the error box.
void TrataErroGravacaoDocumento(TZQuery& doc, const Exception& e);

// ---- data modules

// "A, B, C" as a list of trimmed names.
QStringList ListaColunas(const char* colunas);
// INSERT INTO tabela (colunas) VALUES (:colunas), in four lines.
QStringList SqlInsercao(const QString& tabela, const QStringList& colunas);
// UPDATE tabela SET c = :c, ... WHERE k = :<prefixo>k AND ..., in three lines.
QStringList SqlAlteracao(const QString& tabela, const QStringList& colunas, const QStringList& chaves, const QString& prefixo);
// DELETE FROM tabela WHERE k = :OLD_k AND ..., in two lines.
QStringList SqlExclusao(const QString& tabela, const QStringList& chaves);

// The dataset opened again with these parameters.
void ReabreConsulta(TZQuery* q, std::initializer_list<std::pair<const char*, QString>> parametros);
// The documents list's link to its register: `colunasVinculo` ("ATU_EM, SIGNAT, ...") written
// on ZV_COM by the document's key (CODFIL, SEQUEN), the same statement for a listed document
// and for one added; and VLRCOR, the document's net value in the register's currency, shown
// and never stored.
TZELVARUpdateSQL* DefineVinculoDocumentos(TZQuery* item, const char* colunasVinculo);
// A dataset of the data module, named (and its object name) as given.
TZQuery* CriaConsultaModulo(TZConnection* conexao, QObject* dono, const char* nome, bool cache);
// Every field of the documents list read-only (but the identification VIRTUAL), or none.
void ProtegeCamposDocumentos(TZQuery* item, bool protege);
// The instalments' statements on ZV_PAG: insert, modify and delete by CODFIL, SEQUEN,
// NUMPAR and SUBPAR.
void DefineGravacaoParcelas(TZELVARUpdateSQL* up);
// The instalments of a new document take its key, FLGEST 'A', the moment, the user and the
// signature, in list order, and are applied.
void GravaParcelasNovas(TZQuery* pag, const QString& codfil, const QString& sequen, const QDateTime& agora,
                        const QString& filialUsuario, const QString& codigoUsuario);

} // namespace ZVRegistro
