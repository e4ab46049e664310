#include "ZVUGradeSaldo.h"

#include "ZVUDataSet.h"

TGradeSaldo::TGradeSaldo(QWidget* parent)
    : TZGrade(parent)
{
    ReadOnly = true;
    Editing = false;
}

void TGradeSaldo::DefineColunas(TZQuery* dataSet, const QList<TColunaGrade>& colunas)
{
    m_colunas = colunas;
    QStringList nomes, linhas;
    for (const TColunaGrade& c : colunas) {
        nomes << c.campo.toUpper();
        TZColunaGrade g;
        g.campo = c.campo;
        g.largura = c.largura > 0 ? c.largura : 10;
        g.titulo = c.titulo;
        g.somenteLeitura = c.somenteLeitura == QLatin1String("T");
        g.grupo = c.grupo;
        linhas << g.Linha();
    }
    if (dataSet == nullptr || !dataSet->Active())
        return;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TZField& f = dataSet->Fields(i);
        const int pos = nomes.indexOf(f.FieldName().toUpper());
        f.Visible = pos >= 0;
        if (pos < 0)
            continue;
        const TColunaGrade& c = colunas[pos];
        f.DisplayLabel = c.titulo;
        f.DisplayWidth = c.largura;
        f.ReadOnly = c.somenteLeitura == QLatin1String("T");
    }
    SetSelected(linhas);
    if (DataSet() != dataSet)
        SetDataSet(dataSet);
    else
        AtualizaColunas();
}
