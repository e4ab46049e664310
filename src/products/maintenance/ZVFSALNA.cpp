/*
 * Shows, for one reference, the goods in transit and a grid of future commitments by branch and
 * sale nature. ConsultaSaldos first reads the active stock kinds, then writes a query with one
 * column per kind, and finally has AjustaTitulos title the grid from the same column list. The
 * grid is bound to that final query once, in the constructor, while the query's text and columns
 * change with each call.
 */
#include "ZVFSALNA.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVUDataSet.h"
#include "ZVUFormat.h"
#include "ZVUSQLAD.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The column suffix of a stock kind: its code, a leading "-" written "_" (T__1 for -1).
QString SufixoEstoque(const QString& codigo)
{
    // The suffix becomes part of an unquoted SQL alias, where a minus sign would be read as an
    // operator. Code 2 stays "2"; code -1 becomes "_1".
    return codigo.startsWith(QLatin1Char('-')) ? QLatin1Char('_') + codigo.mid(1) : codigo;
}
} // namespace

// The three queries are children of the widget and are destroyed with it. Two get their fixed text
// here; qr_ConsultaFinal gets its own only in ConsultaSaldos, because its columns depend on the
// data.
TfreSaldoNatureza::TfreSaldoNatureza(QWidget* pai, TZConnection* conexao)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("freSaldoNatureza"));
    qr_Item = new TZQuery(conexao, this);
    qr_Item->Name = QStringLiteral("qr_Item");
    for (const char* l : {"SELECT PRO.DESMAT, PRO.ESPMAT, GRA.REFPRO,",
                          "SALDOEMTRANSITO(GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) AS TRANSITO",
                          "FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT",
                          "WHERE GRA.REFPRO = :ParRefPro"})
        qr_Item->SQL().Add(QString::fromLatin1(l));
    qr_PrimeiraDimensao = new TZQuery(conexao, this);
    qr_PrimeiraDimensao->Name = QStringLiteral("qr_PrimeiraDimensao");
    // There is no join condition between ZV_GRA and TD_MUL on purpose of the result: each grade
    // item is paired with each active kind, so one item and three active kinds give three rows.
    // The order by CODTAB becomes the order of the grid's columns.
    for (const char* l : {"SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, MUL.*", "FROM ZV_GRA GRA, TD_MUL MUL",
                          "WHERE GRA.REFPRO = :ParRefPro", "AND MUL.MULATI = 'T'", "ORDER BY MUL.CODTAB"})
        qr_PrimeiraDimensao->SQL().Add(QString::fromLatin1(l));
    qr_ConsultaFinal = new TZQuery(conexao, this);
    qr_ConsultaFinal->Name = QStringLiteral("qr_ConsultaFinal");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* gbSaldos = new QGroupBox(QStringLiteral("Saldos"), this);
    gbSaldos->setObjectName(QStringLiteral("gbSaldos"));
    layout->addWidget(gbSaldos);
    auto* ls = new QVBoxLayout(gbSaldos);
    auto* linha = new QHBoxLayout;
    auto* lbTransito = new QLabel(QStringLiteral("Em trânsito:"), gbSaldos);
    edTransito = new QLineEdit(gbSaldos);
    edTransito->setObjectName(QStringLiteral("edTransito"));
    edTransito->setReadOnly(true);
    edTransito->setMaximumWidth(120);
    lbTransito->setBuddy(edTransito);
    linha->addWidget(lbTransito);
    linha->addWidget(edTransito);
    linha->addStretch();
    ls->addLayout(linha);
    gd_Saldos = new TZGrade(gbSaldos);
    gd_Saldos->setObjectName(QStringLiteral("gd_Saldos"));
    gd_Saldos->ReadOnly = true;
    gd_Saldos->Editing = false;
    gd_Saldos->RowSelect = true;
    gd_Saldos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd_Saldos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_Saldos->SetDataSet(qr_ConsultaFinal);
    ls->addWidget(gd_Saldos);
    m_transito = VinculaCampo(edTransito, qr_Item, QStringLiteral("TRANSITO"));
}

TfreSaldoNatureza::~TfreSaldoNatureza() = default;

// Closes the results of the previous reference, reads the item and the kinds, then builds and
// opens the final query. The kinds must be open before the loop, as each of their rows adds a
// column.
void TfreSaldoNatureza::ConsultaSaldos(const QString& referencia)
{
    qr_ConsultaFinal->Close();
    qr_Item->Close();
    qr_PrimeiraDimensao->Close();
    qr_PrimeiraDimensao->ParamByName(QStringLiteral("ParRefPro")).SetAsString(referencia);
    qr_PrimeiraDimensao->Open();
    qr_Item->ParamByName(QStringLiteral("ParRefPro")).SetAsString(referencia);
    qr_Item->Open();
    if (TZField* f = qr_Item->FindField(QStringLiteral("TRANSITO")))
        f->ReadOnly = true;
    // Brings the newly read quantity into edTransito.
    m_transito->Mostra();

    // One column and one condition per active stock kind of each grade item of the reference.
    QString colunas;
    QString condicao;
    // Emptied together, so no column or title of the previous reference remains in the grid.
    m_colunas.clear();
    m_titulos.clear();
    for (qr_PrimeiraDimensao->First(); !qr_PrimeiraDimensao->Eof(); qr_PrimeiraDimensao->Next()) {
        const qint64 codigo = qr_PrimeiraDimensao->FieldByName(QStringLiteral("CODTAB")).AsInteger();
        const QString sufixo = SufixoEstoque(QString::number(codigo));
        // Each piece starts with a comma because it follows NATUREZA in the SELECT. With FILMAT
        // '1', CODMAT '10', colour 0, size 0 and kind 2 it reads
        // ",SALDOVINCULOFUTURO(FIL.CODFIL,NAT.CODTAB,'1','10',0,0,2) AS T_2".
        colunas += Format(QStringLiteral(",SALDOVINCULOFUTURO(FIL.CODFIL,NAT.CODTAB,%s,%s,%d,%d,%d) AS T_%s"),
                          {QuotedStr(qr_PrimeiraDimensao->FieldByName(QStringLiteral("FILMAT")).AsString()),
                           QuotedStr(qr_PrimeiraDimensao->FieldByName(QStringLiteral("CODMAT")).AsString()),
                           qr_PrimeiraDimensao->FieldByName(QStringLiteral("CODCOR")).AsInteger(),
                           qr_PrimeiraDimensao->FieldByName(QStringLiteral("CODTAM")).AsInteger(), codigo, sufixo});
        condicao += QStringLiteral(" OR T_") + sufixo + QStringLiteral(" >0 ");
        const QString coluna = QStringLiteral("T_") + sufixo;
        if (!m_colunas.contains(coluna))
            m_colunas << coluna;
        m_titulos.insert(coluna, qr_PrimeiraDimensao->FieldByName(QStringLiteral("DESMUL")).AsString());
    }

    TSqlAdd sql(qr_ConsultaFinal);
    // The calculated columns sit in an inner SELECT so that the outer WHERE can use their aliases,
    // which SQL does not allow in the WHERE of the same SELECT.
    sql.AdicionaLinha(QStringLiteral("SELECT INT.*"));
    sql.AdicionaLinha(QStringLiteral("FROM (SELECT FIL.CODFIL,NAT.NATURE AS NATUREZA"));
    sql.AdicionaLinha(colunas);
    sql.AdicionaLinha(QStringLiteral("FROM TD_NAT NAT, TD_FIL FIL"));
    sql.AdicionaLinha(QStringLiteral("WHERE NAT.NATFUD IS NOT NULL"));
    sql.AdicionaLinha(QStringLiteral(") INT"));
    // A false start for the chain of ORs: kinds 2 and -1 taken in that order give "1=0 OR T_2 >0
    // OR T__1 >0". Without kinds only "1=0" is left and no row comes back.
    sql.AdicionaLinha(QStringLiteral("WHERE  1=0"));
    sql.AdicionaLinha(condicao);
    sql.AdicionaLinha(QStringLiteral("ORDER BY CODFIL,NATUREZA"));
    qr_ConsultaFinal->Open();
    for (int i = 0; i < qr_ConsultaFinal->FieldCount(); ++i)
        qr_ConsultaFinal->Fields(i).ReadOnly = true;
    AjustaTitulos();
}

// Works from m_colunas and m_titulos, so it must follow the loop that fills them. Each entry is
// field, width, title and a flag, separated by tabs; a kind titled "Loja" with code 2 gives "T_2",
// 12, "Loja", "T".
void TfreSaldoNatureza::AjustaTitulos()
{
    QStringList linhas{QStringLiteral("CODFIL\t6\tFilial\tT"), QStringLiteral("NATUREZA\t30\tNatureza\tT")};
    for (const QString& coluna : m_colunas)
        linhas << coluna + QStringLiteral("\t12\t") + m_titulos.value(coluna) + QStringLiteral("\tT");
    gd_Saldos->SetSelected(linhas);
}
