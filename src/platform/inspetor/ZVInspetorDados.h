#pragma once
// TInspetorDados: a small property inspector, a tree of items with a caption (column 0)
// and a value (column 1). Group items only structure the tree and are never edited; every
// other item is edited in its value column with an editor of its kind:
//
//   ieMarca   a check box; the value is "T" (ticked) or "F"
//   ieNumero  a line edit for numbers; NumeroNaMascara tells whether a text fits the mask
//             (digits, optionally in groups of three separated by ".", a decimal part after
//             ",", an optional exponent, negative with a leading minus or in parentheses);
//             a text that does not fit may still be left, the owner checks it
//   ieLista   a drop-down list of the texts given (an empty choice first)
//   ieData    a date picker; the value is the date as day/month/year ("31/12/2024")
//   ieTexto   free text
//
// Items carry a text identifier of the owner's (AdicionaItem, ItemPorIdentificador). The
// owner learns of values through two signals: ValorConfirmado when an editor hands its
// value to an item, Saida when the focus leaves the inspector (with the current item).
// Enter, outside an editor, moves to the next item and opens its editor.
//
//     TInspetorDados insp;
//     QTreeWidgetItem* g = insp.AdicionaItem(nullptr, "01", "Tecido", ieGrupo);
//     insp.AdicionaItem(g, "17", "Gramatura", ieNumero);
//     connect(&insp, &TInspetorDados::ValorConfirmado, ...);
#include <QStringList>
#include <QTreeWidget>

enum TTipoEditorInspetor { ieGrupo, ieMarca, ieNumero, ieLista, ieData, ieTexto };

class TInspetorDados : public QTreeWidget {
    Q_OBJECT
public:
    explicit TInspetorDados(QWidget* pai = nullptr);
    ~TInspetorDados() override;

    // Adds an item as the last child of `pai` (top level when null).
    QTreeWidgetItem* AdicionaItem(QTreeWidgetItem* pai, const QString& identificador, const QString& legenda,
                                  TTipoEditorInspetor tipo, const QStringList& lista = {});
    QTreeWidgetItem* ItemPorIdentificador(const QString& identificador) const;
    static QString Identificador(const QTreeWidgetItem* item);
    static TTipoEditorInspetor Tipo(const QTreeWidgetItem* item);
    static QStringList Lista(const QTreeWidgetItem* item);
    // The value shown, and setting it (no signal).
    static QString Texto(const QTreeWidgetItem* item);
    void DefineTexto(QTreeWidgetItem* item, const QString& texto);
    // Removes every item.
    void Limpa();
    // Expands or collapses every top-level item.
    void ExpandeTudo(bool expandir);
    // Called while ValorConfirmado is handled: the inspector stays on the item instead of
    // going on to the next one after Enter.
    void PermaneceNoItem() { m_permanece = true; }
    // Opens the editor of the current item (when it has one).
    void EditaAtual();
    // Hands the value of the open editor to its item and closes it (ValorConfirmado).
    void ConfirmaEdicao();
    // The editor open now (null when none).
    QWidget* EditorAberto() const { return m_editor; }

    // True when the text fits the number mask described above.
    static bool NumeroNaMascara(const QString& texto);

signals:
    void ValorConfirmado(QTreeWidgetItem* item);
    void Saida(QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica) override;

private:
    friend class TDelegadoInspetor;
    QWidget* m_editor = nullptr;
    QTreeWidgetItem* m_itemEditado = nullptr;
    bool m_permanece = false;
    void FocoMudou(QWidget* antigo, QWidget* novo);
};
