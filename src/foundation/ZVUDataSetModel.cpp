/*
 * Presents a dataset as a flat Qt table and turns cell edits into edits of the dataset's current
 * record. The list m_colunas maps a column to a field index and is rebuilt inside a model reset
 * when the dataset opens, closes, reloads, or gains or loses a row. Reads go through that map
 * straight to the dataset, so no values are kept here. Writes pass from setData to
 * DefineValorCelula, which outside callers can also use.
 */
#include "ZVUDataSetModel.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

TZDataSetModel::TZDataSetModel(TZQuery* ds, QObject* parent)
    : QAbstractTableModel(parent)
    , m_ds(ds)
{
    // No view can be attached yet, so the first map is built without a reset. The dataset is read
    // at once and kept as a plain pointer: it must not be null and must outlive the model.
    RefazColunas();
    connect(ds, &TZQuery::Aberto, this, &TZDataSetModel::Recarrega);
    connect(ds, &TZQuery::Fechado, this, &TZDataSetModel::Recarrega);
    connect(ds, &TZQuery::LinhasRecarregadas, this, &TZDataSetModel::Recarrega);
    connect(ds, &TZQuery::LinhaInserida, this, &TZDataSetModel::Recarrega);
    connect(ds, &TZQuery::LinhaRemovida, this, &TZDataSetModel::Recarrega);
    connect(ds, &TZQuery::LinhaAlterada, this, [this](int linha) {
        // With no columns the last index would be column -1, which is not a valid cell.
        if (!m_colunas.isEmpty())
            emit dataChanged(index(linha, 0), index(linha, m_colunas.size() - 1));
    });
}

void TZDataSetModel::RefazColunas()
{
    m_colunas.clear();
    if (!m_ds->Active())
        return;
    // With fields 0, 1 and 2 and field 1 hidden, the list becomes 0, 2, so column 1 shows field 2.
    for (int i = 0; i < m_ds->FieldCount(); ++i)
        if (m_ds->Fields(i).Visible)
            m_colunas << i;
}

void TZDataSetModel::Recarrega()
{
    beginResetModel();
    RefazColunas();
    endResetModel();
}

int TZDataSetModel::CampoDaColuna(int coluna) const
{
    // A column outside the map gives -1, and so does a mapped field that the dataset no longer
    // has.
    const int c = m_colunas.value(coluna, -1);
    return c < m_ds->FieldCount() ? c : -1;
}

int TZDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_ds->RecordCount();
}

int TZDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_colunas.size(); }

QVariant TZDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int campo = CampoDaColuna(index.column());
    if (campo < 0)
        return QVariant();
    const QVariant v = m_ds->ValorLinha(index.row(), campo);
    // Shown and typed the way the field says (1.234,50; dates DD/MM/YYYY).
    if (role == Qt::EditRole)
        return TextoEdicaoCampo(m_ds->Fields(campo), v);
    return TextoExibicaoCampo(m_ds->Fields(campo), v);
}

QVariant TZDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const int campo = CampoDaColuna(section);
    return campo < 0 ? QVariant() : QVariant(m_ds->Fields(campo).DisplayLabel);
}

Qt::ItemFlags TZDataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int campo = CampoDaColuna(index.column());
    if (Editavel && campo >= 0 && !m_ds->Fields(campo).ReadOnly && m_ds->Fields(campo).FieldKind == TZFieldKind::fkData)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TZDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const int campo = CampoDaColuna(index.column());
    if (campo < 0)
        return false;
    return DefineValorCelula(index.row(), campo, value);
}

bool TZDataSetModel::DefineValorCelula(int linha, int campo, const QVariant& valor)
{
    // Errors of the dataset (a bad number, a read-only field, a refused value) are told to
    // the user here: nothing may travel up through the view's event handling.
    try {
        TZField& f = m_ds->Fields(campo);
        // Memory fields are written by row: the current record does not move, no edit starts and
        // CelulaAlterada is not emitted.
        if (f.FieldKind == TZFieldKind::fkMemoria) {
            m_ds->DefineValorMemoria(linha, campo, valor);
            return true;
        }
        // RecNo counts from 1 and model rows from 0, so row 4 is record 5. The move is skipped
        // when already there, because moving would end an edit in progress.
        if (m_ds->RecNo() != linha + 1)
            m_ds->SetRecNo(linha + 1);
        m_ds->Edit();
        if (valor.typeId() == QMetaType::QString)
            f.SetEditText(valor.toString());
        else
            f.SetValue(valor);
        // The text as typed stays readable beside the value it gave (a rule may depend on
        // how a value was typed, "2,0" against "2"), under the dataset's properties
        // "CampoDigitado" (the field's name) and "TextoDigitado".
        m_ds->setProperty("CampoDigitado", f.FieldName());
        // Both properties are set before the signal, so its handlers can read them.
        m_ds->setProperty("TextoDigitado", valor.typeId() == QMetaType::QString ? valor : QVariant());
        emit CelulaAlterada(campo);
        return true;
    } catch (const EAbort&) {
        // An abort refuses the value silently, without the message shown for other errors.
        return false;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
        return false;
    }
}
