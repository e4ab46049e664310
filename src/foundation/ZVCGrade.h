#pragma once
// TZGrade: the program's data grid, a QTableView over a dataset (TZDataSetModel).
//
// Its column list ("Selected") decides which fields are shown, in which order, with which
// width (in characters) and title; one line per column:
//   field name TAB width TAB title TAB read-only flag ('T'/'F') [TAB group name]
// An empty list is filled from the dataset's visible fields when the dataset opens.
// A field hidden by code (TZField::Visible false) is not shown even when listed; after
// changing Visible, call AtualizaColunas.
//
// The user may move and resize columns; OnColumnMoved and OnColWidthChanged then run.
// With IniAttributes enabled the grid saves and loads the order and widths of its
// columns in a section of an INI file (SaveToIniFile / LoadFromIniFile).
//
// ExportOptions and Exporta write the rows to an HTML, SYLK or text file (with the footers
// when the options ask for them). The indicator button (the top-left corner) may hold a
// button of the caller's (the editor button).
//
// What the data-entry windows add on top:
// - Values are shown by the field (DisplayFormat: "#,##0.00" shows 1.234,50; dates
//   DD/MM/YYYY) and typed back in the Brazilian way ("1.234,50" is the exact amount).
// - Footers: DefineRodape(campo, rfSoma | rfContagem | rfTexto). Sums are exact (Currency),
//   shown with the field's DisplayFormat and kept up to date as rows are edited, inserted
//   and deleted (an edited value adjusts the sum; other changes recompute once).
// - Group captions: a column with a group name (5th part of its line) gets a two-line
//   caption, the group spanning the adjacent columns of the same group.
// - OnCalcCellColors: per cell (and so per row) colours and font. While it runs the
//   dataset's fields read the row being drawn: q->FieldByName("FLGEST").AsString().
// - Editors per column (DefineEditorColuna): pick list, look-up combo (code and
//   description from another dataset), check box ('T'/'F', 'S'/'N'...), date, number with
//   decimals, and an ellipsis button that runs the caller's search.
// - DefineColunaMarca: a tick column (check box). Over an in-memory field
//   (TZQuery::AdicionaCampoMemoria, e.g. VIRTUAL 'F') a click marks the row without
//   editing it; over a data field it edits the row.
// - DefineColunaFigura: a picture column (status icons): the cell shows a picture of the
//   shared 16-pixel colour list chosen by the value, stretched over the cell, instead of the
//   value; it is never edited (DefineColunaFiguraLinha when other fields of the row decide
//   the picture). DefineColunaSituacao is the one for SIGNAT-like columns
//   (picture 9 for a negative value, a deactivated row; picture 50 otherwise).
// - SetColunasFixas(n): the first n columns stay put while the others scroll sideways.
// - Data-entry keys (when the grid edits): Enter goes to the next editable column (then to
//   the next row, appending past the last one when AllowInsert); Down past the last row
//   appends when AllowInsert; Insert inserts; Ctrl+Delete deletes after OnConfirmaExclusao
//   (unset: the usual question); Esc cancels the row being edited, and otherwise is left to
//   the window. Errors of the dataset (a required field, a bad number) are shown with
//   MostraMensagem and the cursor stays.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QAbstractItemDelegate>
#include <QTableView>
#include <functional>

class TZQuery;
class TZDataSetModel;
class QAbstractButton;
class TZRodapeGrade;
class Currency;

// Appearance of one cell, filled in by TZGrade::OnCalcCellColors; invalid colours and an
// unset font keep the grid's.
struct TZAparenciaCelula {
    QColor fundo;
    // A brush that covers the cell instead of the background colour (a hatched picture);
    // none by default.
    QBrush pincel;
    QColor texto;
    QFont fonte;
    bool fonteDefinida = false;
    void DefineFonte(const QFont& f)
    {
        fonte = f;
        fonteDefinida = true;
    }
};

enum TZTipoRodape { rfNenhum = 0, rfSoma, rfContagem, rfTexto };

// In-cell editor of a column.
struct TZEditorColuna {
    enum Tipo { ecTexto, ecLista, ecLookup, ecMarca, ecData, ecNumero, ecReticencias, ecFigura };
    Tipo tipo = ecTexto;
    // ecLista: the texts offered; valores, when given, are stored instead (same order).
    QStringList itens;
    QStringList valores;
    // ecLookup: code and description fields of the look-up dataset; the code is stored.
    TZQuery* lookup = nullptr;
    QString campoCodigo;
    QString campoDescricao;
    // ecMarca: the stored values of ticked and unticked.
    QString marcado = QStringLiteral("T");
    QString desmarcado = QStringLiteral("F");
    // ecNumero: decimals accepted.
    int decimais = 2;
    // ecTexto, ecNumero: the most characters that may be typed (0: as many as the field takes).
    int tamanhoMaximo = 0;
    // ecReticencias: runs the search; it sets the field itself (the row is in edit).
    std::function<void(class TZGrade&)> aoClicar;
    // ecFigura: the number of the picture (shared 16-pixel colour list) shown for a value;
    // negative shows none. figuraLinha, when set, chooses from the whole row (its number
    // in the dataset) instead. textoSemFigura: a cell without a picture shows its value.
    std::function<int(const QVariant&)> figura;
    std::function<int(int)> figuraLinha;
    bool textoSemFigura = false;
};

struct TZColunaGrade {
    QString campo;
    int largura = 10;
    QString titulo;
    bool somenteLeitura = false;
    QString grupo;
    static TZColunaGrade DeLinha(const QString& linha);
    QString Linha() const;
};

// Options of the grid's exports.
enum TZTipoExportacao { etTexto = 0, etHtml = 1, etSylk = 2 };
// The values are those of the stored option sets (1039 and 1951 in the windows' settings).
enum TZOpcaoExportacao {
    esoShowHeader = 0x1, esoShowFooter = 0x2, esoDynamicColors = 0x4, esoShowTitle = 0x8,
    esoDblQuoteFields = 0x10, esoClipboard = 0x20, esoBestColFit = 0x80, esoShowRecNo = 0x100,
    esoEmbedURL = 0x200, esoShowAlternating = 0x400
};

class TZGrade : public QTableView {
    Q_OBJECT
public:
    explicit TZGrade(QWidget* parent = nullptr);
    ~TZGrade() override;

    TZQuery* DataSet() const;
    void SetDataSet(TZQuery* ds);
    TZDataSetModel* Modelo() const { return m_modelo; }

    // The program's tag, the dynamic property "Tag" of every control (negative: no editor
    // button; see the layout helpers for the others).
    int Tag() const;
    void SetTag(int tag);
    bool ReadOnly = false;
    bool RowSelect = false;
    bool Editing = true;
    bool AllowInsert = true;
    bool AllowDelete = true;
    bool ColumnResize = true;

    QStringList Selected() const;
    void SetSelected(const QStringList& linhas);
    const QVector<TZColunaGrade>& Colunas() const { return m_colunas; }
    // Field names in the order shown on screen (visible columns only).
    QStringList CamposMostrados() const;
    // The column list from the dataset's visible fields when it is empty; then shows it.
    void AtualizaColunas();
    int LarguraColuna(const QString& campo) const;
    void DefineLarguraColuna(const QString& campo, int caracteres);
    // Moves a column of the list (as the user does by dragging).
    void MoveColuna(int de, int para);
    // The field of the current column, or null.
    QString CampoSelecionado() const;

    struct {
        bool Enabled = false;
        QString FileName;
        QString SectionName;
        bool CheckNewFields = true;
    } IniAttributes;
    void SaveToIniFile();
    // Loads order and widths; a missing or malformed section leaves the list as it is.
    void LoadFromIniFile();

    struct {
        int ExportType = etTexto;
        QString FileName;
        QString Delimiter;
        int Options = 0;
        QString Title;
    } ExportOptions;
    // Writes every row to ExportOptions.FileName; raises Exception when it cannot.
    void Exporta();

    QAbstractButton* IndicatorButton() const { return m_botao; }
    void SetIndicatorButton(QAbstractButton* botao);

    std::function<void(TZGrade&)> OnColumnMoved;
    std::function<void(TZGrade&)> OnColWidthChanged;

    // Footers (see the class comment). rfNenhum removes the column's footer.
    void DefineRodape(const QString& campo, TZTipoRodape tipo, const QString& texto = QString());
    void DefineTextoRodape(const QString& campo, const QString& texto) { DefineRodape(campo, rfTexto, texto); }
    // The footer as shown ("" without one).
    QString TextoRodape(const QString& campo) const;
    // The exact sum of a column over the rows seen.
    Currency SomaRodape(const QString& campo) const;
    bool TemRodape() const;

    std::function<void(TZGrade&, const QString& campo, TZAparenciaCelula& aparencia)> OnCalcCellColors;
    // Repaints the cells after what OnCalcCellColors reads changed outside the dataset.
    void AtualizaCores();

    void DefineEditorColuna(const QString& campo, const TZEditorColuna& editor);
    const TZEditorColuna* EditorColuna(const QString& campo) const;
    void DefineColunaMarca(const QString& campo, const QString& marcado = QStringLiteral("T"),
                           const QString& desmarcado = QStringLiteral("F"));

    // Picture columns (see the class comment).
    void DefineColunaFigura(const QString& campo, const std::function<int(const QVariant&)>& figura);
    void DefineColunaSituacao(const QString& campo);
    // A picture column whose picture depends on other fields of the row.
    void DefineColunaFiguraLinha(const QString& campo, const std::function<int(int linha)>& figura);
    // The picture number a cell shows (-1: none, or not a picture column).
    int FiguraCelula(int linha, const QString& campo) const;

    void SetColunasFixas(int n);
    int ColunasFixas() const { return m_fixas; }
    // The view that shows the frozen columns (null without them).
    QTableView* VisaoFixa() const { return m_visaoFixa; }

    // Ctrl+Delete asks this before deleting; unset, the grid asks "Confirma a exclusão do registro?".
    std::function<bool(TZGrade&)> OnConfirmaExclusao;
    // Moves to the column of a field (visible ones).
    void VaiParaCampo(const QString& campo);

    // Pixels of a width in characters, and back.
    int PixelsDeCaracteres(int caracteres) const;
    int CaracteresDePixels(int pixels) const;

protected:
    void resizeEvent(QResizeEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction acao, Qt::KeyboardModifiers mods) override;

private:
    friend class TZRodapeGrade;
    void ProximaColunaEditavel();
    bool ColunaEditavel(int logica) const;
    void AcrescentaLinha();
    void ConfirmaExclusao();
    void MostraErro(const std::exception& e) const;
    void AjustaFixa();
    void AjustaCabecalho();
    void RodapeSujo();
    void RecalculaRodapes() const;
    struct Rodape {
        QString campo;
        TZTipoRodape tipo = rfNenhum;
        QString texto;
        qint64 soma = 0;
        int contagem = 0;
    };
    mutable QVector<Rodape> m_rodapes;
    mutable bool m_rodapeSujo = true;
    TZRodapeGrade* m_rodape = nullptr;
    QVector<QPair<QString, TZEditorColuna>> m_editores;
    int m_fixas = 0;
    QTableView* m_visaoFixa = nullptr;
    void Reaplica();
    void SecaoMovida(int logica, int antiga, int nova);
    void SecaoRedimensionada(int logica, int antiga, int nova);
    int IndiceColuna(const QString& campo) const;
    TZDataSetModel* m_modelo = nullptr;
    QVector<TZColunaGrade> m_colunas;
    QAbstractButton* m_botao = nullptr;
    bool m_aplicando = false;
};
