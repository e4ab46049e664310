#pragma once
// Shows a dataset in a grid: one row per record, one column per visible field, headers
// from the fields' display labels, values as the fields show them (DisplayFormat, dates
// DD/MM/YYYY). Editing a cell edits the record with the typed text read back by the field
// ("1.234,50"); Post is left to the caller or to the move to another record. A refused
// value is told to the user (MostraMensagem) and the cell keeps the old one.
#include <QAbstractTableModel>
#include <QPointer>

class TZQuery;

class TZDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TZDataSetModel(TZQuery* dataSet, QObject* parent = nullptr);
    TZQuery* DataSet() const { return m_ds; }
    bool Editavel = false;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Index of the dataset field shown in a column.
    int CampoDaColuna(int coluna) const;
    void Recarrega();
    // Sets a field of a row as a cell edit does; false when the dataset refused it.
    bool DefineValorCelula(int linha, int campo, const QVariant& valor);

signals:
    // A cell of a data field was typed and the dataset took the value (the row is in edit):
    // the windows' rules that follow a typed column hang here; values set by code do not
    // emit it.
    void CelulaAlterada(int campo);

private:
    void RefazColunas();
    TZQuery* m_ds;
    QVector<int> m_colunas;
};
