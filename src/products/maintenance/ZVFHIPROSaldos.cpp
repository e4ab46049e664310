// The balance page ("Saldo de Estoque" > "Por Filial") and the average-cost ledger of the
// product history window.
#include "ZVFHIPRO.h"

#include "ZVCGrade.h"
#include "ZVDHIPRO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERContas.h"
#include "ZVUFNGEREstoque.h"
#include "ZVUFormat.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace {
// Describes one read-only grid column as the text line that SetSelected takes. Only the group
// loses its "~": "Custo Médio~Legal" becomes the band "Custo Médio Legal", while a title such as
// "Custo~Unitário" is passed on with the mark in it.
QString Coluna(const QString& campo, int largura, const QString& titulo, const QString& grupo)
{
    TZColunaGrade c;
    c.campo = campo;
    c.largura = largura;
    c.titulo = titulo;
    c.somenteLeitura = true;
    // The group band of the grid has one line.
    c.grupo = QString(grupo).replace(QLatin1Char('~'), QLatin1Char(' '));
    return c.Linha();
}

// Four decimals, the same as FormatosSaldo gives the columns above the footer.
QString Total(double valor) { return FormatFloat(QStringLiteral("#,##0.0000"), valor); }

// Answers 0 when the result has no column of that name, so the totals can ask for numbered columns
// without testing for each one first.
double Valor(TZQuery* q, const QString& campo)
{
    TZField* f = q->FindField(campo);
    return f ? f->AsFloat() : 0;
}
} // namespace

// The flag and the counter are touched only after the recalculation returns; if it throws, both
// stay as they were.
void TFrmhispro::RecalculaCustoMedioProduto()
{
    m_dm->RecalculaCustoMedioProduto(m_dm->ChaveProduto());
    m_custoRecalculado = true;
    ++m_recalculos;
}

// Rebuilds the balance grid in a fixed order: save the layout, close the set, read the stocks,
// build the statement and the columns, open, format, total, and load the layout again. The
// position of a stock in m_estoques gives the number in its column names, here and in the methods
// that follow.
void TFrmhispro::MontaSaldos()
{
    // The layout the user gave the grid is kept over the rebuilt columns.
    grdSaldo->IniAttributes.Enabled = true;
    // The section joins the window name, the grid name and ApelidoUsuario, so each value of the
    // latter keeps its own layout.
    grdSaldo->IniAttributes.FileName = ObtemArquivoIni();
    grdSaldo->IniAttributes.SectionName = QLatin1Char('_') + objectName() + grdSaldo->objectName() + ApelidoUsuario;
    // (A grid not built yet has nothing to keep: the stored layout stays.)
    if (!grdSaldo->Colunas().isEmpty())
        grdSaldo->SaveToIniFile();
    // While this is off grdSaldoUpdateFooter returns at once, so the totals of the previous load
    // are not written over columns being rebuilt.
    m_rodapeLigado = false;

    const bool kit = VerificaReferenciaKit(ComboCodRef->text());
    TZQuery* s = m_dm->qrDin_Saldo;
    s->Close();
    lblSaldosDia->setText(QStringLiteral("Saldos do Dia: ") + DtFinal->date().toString(QStringLiteral("dd/MM/yyyy")));

    // m_estoques and descricoes are filled side by side from the same rows; index i of one must
    // stay the same stock as index i of the other.
    m_estoques.clear();
    TZQuery* e = m_dm->qr_Estoques;
    if (!e->Active())
        e->Open();
    QStringList descricoes;
    for (e->First(); !e->Eof(); e->Next()) {
        m_estoques << e->FieldByName(QStringLiteral("CODTAB")).AsString();
        descricoes << e->FieldByName(QStringLiteral("DESMUL")).AsString();
    }
    QString sql;
    // The statement receives the same stock list that numbers the columns below, so the two must
    // not be reordered apart from each other.
    MontaSqlSaldoReferencia(ComboCodRef->text(), m_estoques, kit, DtFinal->date(), m_fimPeriodo.date(), sql);
    s->SQL().SetText(sql);

    QStringList colunas;
    // Wide enough for the title, so that the code shows whole.
    colunas << Coluna(QStringLiteral("CODFIL"), 6, QStringLiteral(" Filial "), QString());
    // Names count from 1 and the lists from 0: with two stocks, n = 1 gives QTD1, RES1 and SLD1
    // under descricoes[0], and n = 2 gives QTD2, RES2 and SLD2 under descricoes[1].
    for (int n = 1; n <= m_estoques.size(); ++n) {
        const QString k = QString::number(n), grupo = descricoes[n - 1];
        colunas << Coluna(QStringLiteral("QTD") + k, 10, QStringLiteral("Saldo"), grupo)
                << Coluna(QStringLiteral("RES") + k, 10, QStringLiteral("Reserva~Atual"), grupo)
                << Coluna(QStringLiteral("SLD") + k, 10, QStringLiteral("Saldo~Real"), grupo);
    }
    colunas << Coluna(QStringLiteral("VLRUNI"), 10, QStringLiteral("Custo~Unitário"), QStringLiteral("Compra"))
            << Coluna(QStringLiteral("TOTCOM"), 10, QStringLiteral("Custo~Total"), QStringLiteral("Compra"))
            << Coluna(QStringLiteral("VLRFRE"), 10, QStringLiteral("Custo~Unitário"), QStringLiteral("Frete"))
            << Coluna(QStringLiteral("TOTFRE"), 10, QStringLiteral("Custo~Total"), QStringLiteral("Frete"))
            << Coluna(QStringLiteral("VLRREP"), 10, QStringLiteral("Custo~Unitário"), QStringLiteral("Reposição"))
            << Coluna(QStringLiteral("TOTREP"), 10, QStringLiteral("Custo~Total"), QStringLiteral("Reposição"))
            << Coluna(QStringLiteral("CUSTOMEDIO1"), 10, QStringLiteral("Saldo"), QStringLiteral("Custo Médio"))
            << Coluna(QStringLiteral("CUSTOMEDIO2"), 10, QStringLiteral("Total"), QStringLiteral("Custo Médio~Legal"))
            << Coluna(QStringLiteral("CUSTOMEDIO3"), 10, QStringLiteral("Unitário"), QStringLiteral("Custo Médio~Legal"))
            << Coluna(QStringLiteral("CUSTOMEDIO4"), 10, QStringLiteral("Total"), QStringLiteral("Custo Médio~Gerencial"))
            << Coluna(QStringLiteral("CUSTOMEDIO5"), 10, QStringLiteral("Unitário"), QStringLiteral("Custo Médio~Gerencial"))
            << Coluna(QStringLiteral("QTDPED"), 10, QStringLiteral("Pedido~Pendente"), QString())
            << Coluna(QStringLiteral("EM_TRANSITO"), 10, QStringLiteral("Em Trânsito"), QString())
            << Coluna(QStringLiteral("NF_PENDENTE"), 10, QStringLiteral("NF Pendentes"), QString());
    grdSaldo->SetSelected(colunas);
    s->Open();
    FormatosSaldo();

    TotalizaSaldos();
    // Only now do the totals belong to the rows on show, so the footer may be written; the call
    // below would do nothing with the flag still off.
    m_rodapeLigado = true;
    grdSaldoUpdateFooter();
    grdSaldo->LoadFromIniFile();
}

// Relies on m_estoques as MontaSaldos left it and on the set being open, as the fields are looked
// up by name. A name the result lacks is skipped.
void TFrmhispro::FormatosSaldo()
{
    TZQuery* s = m_dm->qrDin_Saldo;
    auto formata = [s](const QString& campo, int digitos, int decimais) {
        if (TZField* f = s->FindField(campo))
            ConfiguraCampoNumerico(f, digitos, decimais, false, 0);
    };
    for (int n = 1; n <= m_estoques.size(); ++n)
        for (const char* p : {"QTD", "RES", "SLD"})
            formata(QString::fromLatin1(p) + QString::number(n), 14, 4);
    for (const char* c : {"VLRUNI", "VLRREP", "VLRFRE", "TOTCOM", "TOTFRE", "TOTREP", "CUSTOMEDIO1", "CUSTOMEDIO2",
                          "CUSTOMEDIO3", "CUSTOMEDIO4", "CUSTOMEDIO5"})
        formata(QString::fromLatin1(c), 14, 4);
    for (const char* c : {"QTDPED", "EM_TRANSITO", "NF_PENDENTE"})
        formata(QString::fromLatin1(c), 7, 4);
}

// The totals are cleared and sized to the number of stocks before the set is tested, so a closed
// set leaves zeros and not old sums.
void TFrmhispro::TotalizaSaldos()
{
    m_totPed = m_totCom = m_totRep = m_totFre = 0;
    const int n = static_cast<int>(m_estoques.size());
    m_totQtd.fill(0, n);
    m_totRes.fill(0, n);
    m_totSld.fill(0, n);
    TZQuery* s = m_dm->qrDin_Saldo;
    if (!s->Active())
        return;
    // The walk moves the current row, so its place is kept and restored at the end; an empty or no
    // longer valid bookmark falls back to the first row.
    const TZBookmark marca = s->GetBookmark();
    for (s->First(); !s->Eof(); s->Next()) {
        for (int i = 0; i < n; ++i) {
            const QString k = QString::number(i + 1);
            m_totQtd[i] += Valor(s, QStringLiteral("QTD") + k);
            m_totRes[i] += Valor(s, QStringLiteral("RES") + k);
            m_totSld[i] += Valor(s, QStringLiteral("SLD") + k);
        }
        m_totPed += Valor(s, QStringLiteral("QTDPED"));
        m_totCom += Valor(s, QStringLiteral("TOTCOM"));
        m_totRep += Valor(s, QStringLiteral("TOTREP"));
        m_totFre += Valor(s, QStringLiteral("TOTFRE"));
    }
    if (!marca.Vazio() && s->BookmarkValid(marca))
        s->GotoBookmark(marca);
    else
        s->First();
}

// The size of m_totQtd serves for all three lists because TotalizaSaldos gives them the same
// length. Unit costs and the CUSTOMEDIO columns get no sum here.
void TFrmhispro::grdSaldoUpdateFooter()
{
    if (!m_rodapeLigado)
        return;
    for (int i = 0; i < m_totQtd.size(); ++i) {
        const QString k = QString::number(i + 1);
        grdSaldo->DefineTextoRodape(QStringLiteral("QTD") + k, Total(m_totQtd[i]));
        grdSaldo->DefineTextoRodape(QStringLiteral("RES") + k, Total(m_totRes[i]));
        grdSaldo->DefineTextoRodape(QStringLiteral("SLD") + k, Total(m_totSld[i]));
    }
    grdSaldo->DefineTextoRodape(QStringLiteral("TOTCOM"), Total(m_totCom));
    grdSaldo->DefineTextoRodape(QStringLiteral("TOTREP"), Total(m_totRep));
    grdSaldo->DefineTextoRodape(QStringLiteral("TOTFRE"), Total(m_totFre));
    grdSaldo->DefineTextoRodape(QStringLiteral("QTDPED"), Total(m_totPed));
}

// Loads the ledger of the product from ChaveProduto, from DtInicial to the end of m_fimPeriodo.
// The branch is the data stored with the combo entry, not the text shown, so every entry must
// carry its code there.
void TFrmhispro::MontaCustoMedio()
{
    TZQuery* c = m_dm->qrDin_CusMed;
    c->Close();
    const TDmhispro::TChave chave = m_dm->ChaveProduto();
    QString sql;
    MontaSqlMovimentoCustoMedio(ComboFilCusMed->currentData().toString(), chave.filmat, chave.codmat, chave.codcor,
                                chave.codtam, DtInicial->date(), m_fimPeriodo.date(), ckConsolidado->isChecked(), true,
                                nullptr, sql);
    c->SQL().SetText(sql);
    c->Open();
    // Works on the open result and passes over names it lacks, so it has to follow Open.
    auto formata = [c](std::initializer_list<const char*> campos, int digitos, int decimais) {
        for (const char* n : campos)
            if (TZField* f = c->FindField(QString::fromLatin1(n)))
                ConfiguraCampoNumerico(f, digitos, decimais, false, 0);
    };
    formata({"QTDMOV", "SALDO"}, 12, 4);
    formata({"VLRMOV"}, 14, 4);
    formata({"GER_CUSTO", "FIS_CUSTO", "GER_FINANC", "FIS_FINANC", "GER_MEDIO", "FIS_MEDIO"}, 16, 4);
}
