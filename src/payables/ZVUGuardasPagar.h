#pragma once
// Scope guards the payables data modules share around their grids' datasets.
#include "ZVUDataSet.h"

#include <QVector>

namespace ZVPagar {

// The grid's read-only columns are written by the rules while this is alive.
struct TCamposGravaveis {
    explicit TCamposGravaveis(TZQuery* q) : m_q(q)
    {
        for (int i = 0; i < q->FieldCount(); ++i) {
            m_leitura << q->Fields(i).ReadOnly;
            q->Fields(i).ReadOnly = false;
        }
    }
    ~TCamposGravaveis()
    {
        for (int i = 0; i < m_q->FieldCount() && i < m_leitura.size(); ++i)
            m_q->Fields(i).ReadOnly = m_leitura[i];
    }
    TCamposGravaveis(const TCamposGravaveis&) = delete;
    TCamposGravaveis& operator=(const TCamposGravaveis&) = delete;
    TZQuery* m_q;
    QVector<bool> m_leitura;
};

// The grids bound to the dataset stay still while a scan moves its cursor.
struct TControlesDesligados {
    explicit TControlesDesligados(TZQuery* q) : m_q(q) { m_q->DisableControls(); }
    ~TControlesDesligados() { m_q->EnableControls(); }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;
    TZQuery* m_q;
};

} // namespace ZVPagar
