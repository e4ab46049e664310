#pragma once
// The stock grid: the program's grid (TZGrade) set up from column definitions (field,
// width, title with "~" breaking it into two lines, read-only flag, group heading spanning
// the columns of one stock type) with a footer per column (the totals the caller writes).
#include "ZVCGrade.h"

#include <QList>
#include <QString>

struct TColunaGrade {
    QString campo;
    int largura = 0;
    QString titulo;
    QString somenteLeitura;   // 'T' or 'F'
    QString grupo;
};

class TGradeSaldo : public TZGrade {
public:
    explicit TGradeSaldo(QWidget* parent = nullptr);
    // Shows the dataset's fields named in the columns, in their order, and hides the rest.
    void DefineColunas(TZQuery* dataSet, const QList<TColunaGrade>& colunas);
    const QList<TColunaGrade>& Colunas() const { return m_colunas; }
    void DefineRodape(const QString& campo, const QString& texto) { DefineTextoRodape(campo, texto); }
    QString Rodape(const QString& campo) const { return TextoRodape(campo); }

private:
    QList<TColunaGrade> m_colunas;
};
