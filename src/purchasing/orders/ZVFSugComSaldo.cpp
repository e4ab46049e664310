// The suggestion window's stock panel, its hand-over to the stock distribution and its
// printouts.
#include "ZVFSugCom.h"

#include "ZVCGrade.h"
#include "ZVDGeraDistribuicaoEstoque.h"
#include "ZVDSugCom.h"
#include "ZVFRELAT.h"
#include "ZVFReportPedido.h"
#include "RBPOPMEN.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGEREstoque.h"
#include "ZVUFormat.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QSplitter>

namespace {
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString Campo(TZQuery* q, const char* nome) { return Fld(q, nome).AsString(); }

// A date box whose minimum date stands for "no date".
QString TextoData(const QDateEdit* d)
{
    return d->date() == d->minimumDate() ? QString() : d->date().toString(QStringLiteral("dd/MM/yyyy"));
}

QDate DataServidor()
{
    try {
        return ObtemDataHoraServidor().date();
    } catch (const Exception& e) {
        // Quiet on screen; the local date stands in and the error log keeps why.
        RegistraErroPasso(e);
        return QDate::currentDate();
    }
}

struct ColunaSaldo {
    const char* campo;
    const char* titulo;
    const char* grupo;
};
const ColunaSaldo ColunasCusto[] = {
    {"VLRUNI", "Custo~Unitário", "Compra"},          {"TOTCOM", "Custo~Total", "Compra"},
    {"VLRFRE", "Custo~Unitário", "Frete"},           {"TOTFRE", "Custo~Total", "Frete"},
    {"VLRREP", "Custo~Unitário", "Reposição"},       {"TOTREP", "Custo~Total", "Reposição"},
    // The kinds of the database's CustoMedio: 1 the quantity, 2 and 4 the fiscal and the
    // managerial unit cost, 3 and 5 their totals (financial balances).
    {"CUSTOMEDIO1", "Saldo", "Custo Médio"},            {"CUSTOMEDIO2", "Unitário", "Custo Médio~Legal"},
    {"CUSTOMEDIO3", "Total", "Custo Médio~Legal"},      {"CUSTOMEDIO4", "Unitário", "Custo Médio~Gerencial"},
    {"CUSTOMEDIO5", "Total", "Custo Médio~Gerencial"}};
} // namespace

// ------------------------------------------------------------------ stock panel

void TFrmsugcom::MontaColunasSaldo()
{
    TZQuery* tipos = m_dm->qr_Estoques;
    if (!tipos->Active())
        tipos->Open();
    m_tiposEstoque.clear();
    QStringList linhas{QStringLiteral("CODFIL\t3\t Filial \tT"), QStringLiteral("QTDPED\t10\tPedido~Pendente\tT"),
                       QStringLiteral("EM_TRANSITO\t10\tEm Trânsito\tT"), QStringLiteral("NF_PENDENTE\t10\tNF Pendentes\tT")};
    int n = 0;
    for (tipos->First(); !tipos->Eof(); tipos->Next()) {
        ++n;
        m_tiposEstoque << Campo(tipos, "CODTAB");
        const QString grupo = Campo(tipos, "DESMUL");
        linhas << QStringLiteral("QTD%1\t10\tSaldo\tT\t").arg(n) + grupo
               << QStringLiteral("RES%1\t10\tReserva~Atual\tT\t").arg(n) + grupo
               << QStringLiteral("SLD%1\t10\tSaldo~Real\tT\t").arg(n) + grupo;
    }
    for (const ColunaSaldo& c : ColunasCusto)
        linhas << QString::fromLatin1(c.campo) + QStringLiteral("\t10\t") + QString::fromUtf8(c.titulo) + QStringLiteral("\tT\t")
                + QString::fromUtf8(c.grupo);
    grdSaldo->SetSelected(linhas);
}

void TFrmsugcom::btEstoqueClick()
{
    if (m_saldoVisivel) {
        grdSaldo->hide();
        m_saldoVisivel = false;
        m_dm->qrDin_saldo->Close();
        return;
    }
    m_saldoVisivel = true;
    AtualizaSaldo();
}

void TFrmsugcom::AtualizaSaldo()
{
    TZQuery* r = m_dm->qrDim_Pesquisa;
    TZQuery* saldo = m_dm->qrDin_saldo;
    if (!m_saldoVisivel || !r->Active() || r->IsEmpty())
        return;
    // 1. The layout of the panel, per user.
    if (QWidget* foco = QApplication::focusWidget(); foco && grdSaldo->isAncestorOf(foco))
        foco->clearFocus();
    grdSaldo->IniAttributes.Enabled = true;
    grdSaldo->IniAttributes.FileName = ObtemArquivoIni();
    grdSaldo->IniAttributes.SectionName = QStringLiteral("_Frmsugcom") + QStringLiteral("grdSaldo") + ApelidoUsuario;
    if (!grdSaldo->Colunas().isEmpty())
        grdSaldo->SaveToIniFile();
    // 3. Whether the product is a kit.
    const QString referencia = Campo(r, "REFPRO").trimmed();
    TZQuery kit(m_dm->Conexao());
    kit.SQL().Add(QStringLiteral("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM FROM ZV_GRA GRA INNER JOIN ZV_KIT KIT"
                                 "    ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT AND KIT.CODCOR = GRA.CODCOR"
                                 "   AND KIT.CODTAM = GRA.CODTAM"
                                 " WHERE TRIM(GRA.REFPRO) = :REFPRO"));
    kit.ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    kit.Open();
    const bool ehKit = !kit.IsEmpty();
    // 4.-5.
    saldo->Close();
    if (m_tiposEstoque.isEmpty() || grdSaldo->Colunas().isEmpty())
        MontaColunasSaldo();
    const QDate hoje = DataServidor();
    QString sql;
    MontaSqlSaldoReferencia(referencia, m_tiposEstoque, ehKit, hoje, hoje, sql);
    saldo->SQL().SetText(sql);
    saldo->Open();
    grdSaldo->SetDataSet(saldo);
    grdSaldo->LoadFromIniFile();
    // 6.
    for (int i = 0; i < saldo->FieldCount(); ++i) {
        TZField& f = saldo->Fields(i);
        const QString nome = f.FieldName().toUpper();
        if (nome.startsWith(QLatin1String("QTD")) || nome.startsWith(QLatin1String("RES")) || nome.startsWith(QLatin1String("SLD"))
            || nome.startsWith(QLatin1String("VLR")) || nome.startsWith(QLatin1String("TOT"))
            || nome.startsWith(QLatin1String("CUSTOMEDIO")) || nome == QLatin1String("EM_TRANSITO")
            || nome == QLatin1String("NF_PENDENTE"))
            f.DisplayFormat = QStringLiteral("#,##0.0000");
    }
    // 7.-8.
    TotalizaSaldos();
    grdSaldoUpdateFooter();
    // 9.
    if (spSaldo) {
        QList<int> tamanhos = spSaldo->sizes();
        if (tamanhos.size() == 2 && tamanhos[1] == 0)
            spSaldo->setSizes({2 * qMax(1, tamanhos[0]) / 3, qMax(1, tamanhos[0]) / 3});
    }
    grdSaldo->show();
}

void TFrmsugcom::TotalizaSaldos()
{
    TZQuery* saldo = m_dm->qrDin_saldo;
    const int tipos = m_tiposEstoque.size();
    m_totais = TTotaisSaldo();
    m_totais.Quantidade.fill(0, tipos);
    m_totais.Reserva.fill(0, tipos);
    m_totais.Saldo.fill(0, tipos);
    if (!saldo->Active() || saldo->IsEmpty())
        return;
    const TZBookmark marca = saldo->GetBookmark();
    saldo->DisableControls();
    for (saldo->First(); !saldo->Eof(); saldo->Next()) {
        for (int n = 1; n <= tipos; ++n) {
            m_totais.Quantidade[n - 1] += saldo->FieldByName(QStringLiteral("QTD%1").arg(n)).AsFloat();
            m_totais.Reserva[n - 1] += saldo->FieldByName(QStringLiteral("RES%1").arg(n)).AsFloat();
            m_totais.Saldo[n - 1] += saldo->FieldByName(QStringLiteral("SLD%1").arg(n)).AsFloat();
        }
        m_totais.TotalCompra += Fld(saldo, "TOTCOM").AsFloat();
        m_totais.TotalFrete += Fld(saldo, "TOTFRE").AsFloat();
        m_totais.TotalReposicao += Fld(saldo, "TOTREP").AsFloat();
        m_totais.Pedido += Fld(saldo, "QTDPED").AsFloat();
    }
    if (saldo->BookmarkValid(marca))
        saldo->GotoBookmark(marca);
    saldo->EnableControls();
}

void TFrmsugcom::grdSaldoUpdateFooter()
{
    const auto texto = [](double v) { return FormatFloat(QStringLiteral("#,##0.00"), v); };
    for (int n = 1; n <= m_totais.Quantidade.size(); ++n) {
        grdSaldo->DefineTextoRodape(QStringLiteral("QTD%1").arg(n), texto(m_totais.Quantidade[n - 1]));
        grdSaldo->DefineTextoRodape(QStringLiteral("RES%1").arg(n), texto(m_totais.Reserva[n - 1]));
        grdSaldo->DefineTextoRodape(QStringLiteral("SLD%1").arg(n), texto(m_totais.Saldo[n - 1]));
    }
    grdSaldo->DefineTextoRodape(QStringLiteral("TOTCOM"), texto(m_totais.TotalCompra));
    grdSaldo->DefineTextoRodape(QStringLiteral("TOTREP"), texto(m_totais.TotalReposicao));
    grdSaldo->DefineTextoRodape(QStringLiteral("TOTFRE"), texto(m_totais.TotalFrete));
    grdSaldo->DefineTextoRodape(QStringLiteral("QTDPED"), texto(m_totais.Pedido));
}

// ------------------------------------------------------------------ distribution

void TFrmsugcom::TransfereDistribuicao()
{
    TZQuery* r = m_dm->qrDim_Pesquisa;
    TDMGeraDistribuicaoEstoque* d = CriaDMGeraDistribuicaoEstoque();
    // 1.-3.
    r->First();
    d->Reinicia();
    TZQuery* produtos = d->qrProdutos;
    TZQuery* saldos = d->qrSaldos;
    produtos->DisableControls();
    saldos->DisableControls();
    saldos->SetFiltered(false);
    // The walk over the result is no row change of the buyer's: the grid and the stock panel
    // follow only the row it ends on.
    r->DisableControls();
    const auto fim = [&] {
        // 5.
        produtos->EnableControls();
        saldos->EnableControls();
        produtos->SetFiltered(false);
        r->First();
        r->EnableControls();
        const QString referencia = r->IsEmpty() ? QString() : Campo(r, "REFPRO");
        saldos->OnFilterRecord = [referencia](TZQuery& q) {
            return q.FieldByName(QStringLiteral("REFPRO")).AsString() == referencia;
        };
        saldos->SetFiltered(true);
        for (const char* c : {"QTDEST", "NECESS"})
            Fld(saldos, c).DisplayFormat = QStringLiteral("##0.0000");
        for (const char* c : {"QTDMIN", "QTDMAX"})
            Fld(saldos, c).DisplayFormat = QStringLiteral("#########0.0000");
        Fld(saldos, "VENPER").DisplayFormat = QStringLiteral("########0.0000");
    };
    try {
        // 4.
        QString anterior;
        bool primeiro = true;
        for (r->First(); !r->Eof(); r->Next()) {
            const QString referencia = Campo(r, "REFPRO");
            if (primeiro || referencia != anterior) {
                produtos->Append();
                for (const char* c : {"REFPRO", "DESMAT", "ESPMAT", "NOMDIV", "NOMSUB", "ITEDIV", "ITESUB", "FILMAT", "CODMAT",
                                      "CODCOR", "CODTAM", "DECIMA", "QTDEST", "MEDVEN"})
                    Fld(produtos, c).SetValue(Fld(r, c).Value());
                Fld(produtos, "NECESS").SetValue(Fld(r, "SUGCOM").Value());
                produtos->Post();
                anterior = referencia;
                primeiro = false;
            }
            saldos->Append();
            Fld(saldos, "CODFIL").SetAsString(FilialAtual);
            Fld(saldos, "NUMITE").SetAsInteger(0);
            for (const char* c : {"REFPRO", "FILMAT", "CODMAT", "CODDEP", "QTDEST", "MEDVEN", "QTDMIN", "QTDMAX", "VENPER", "DECIMA"})
                Fld(saldos, c).SetValue(Fld(r, c).Value());
            Fld(saldos, "CODCOR").SetAsInteger(Fld(r, "CODCOR").AsInteger());
            Fld(saldos, "CODTAM").SetAsInteger(Fld(r, "CODTAM").AsInteger());
            Fld(saldos, "FILEST").SetValue(Fld(r, "CODFIL").Value());
            Fld(saldos, "FILNEC").SetValue(Fld(r, "CODFIL").Value());
            Fld(saldos, "NECESS").SetValue(Fld(r, "SUGCOM").Value());
            saldos->Post();
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

// ------------------------------------------------------------------ printouts

QStringList TFrmsugcom::DescreveFiltros() const
{
    QStringList l;
    l << QStringLiteral("COMPARAÇÃO POR: ") + Cmbcomparativo->currentText();
    if (!TextoData(DtEstoque).isEmpty())
        l << QStringLiteral("Manter estoque até: ") + TextoData(DtEstoque);
    if (!edCrescimento->text().trimmed().isEmpty())
        l << QStringLiteral("Crescimento de Vendas: ") + edCrescimento->text().trimmed() + QLatin1Char('%');
    if (CmbSaldo->currentIndex() >= 0)
        l << QStringLiteral("Saldo: ") + CmbSaldo->currentText();
    if (CheckBoxFil->isChecked())
        l << QStringLiteral("Filial: ") + ComboFil->currentText();
    const QString inicio = TextoData(dtProporcionalIni);
    l << QStringLiteral("Período de avaliação: ")
            + (inicio.isEmpty() ? DataServidor().toString(QStringLiteral("dd/MM/yyyy"))
                                : inicio + QStringLiteral(" até ")
                                    + (TextoData(dtProporcionalFim).isEmpty() ? DataServidor().toString(QStringLiteral("dd/MM/yyyy"))
                                                                              : TextoData(dtProporcionalFim)));
    if (DBComboOrd->currentIndex() >= 0)
        l << QStringLiteral("Ordenado por: ") + DBComboOrd->currentText();
    if (CheckBoxDepto->isChecked())
        l << QStringLiteral("Departamento: ") + ComboDepto->currentText();
    for (int i = 0; i < 4; ++i)
        if (CheckBoxClasse[i]->isChecked())
            l << m_dm->ClasseConfigurada(i + 1) + QStringLiteral(": ") + ComboClasse[i]->currentText();
    if (CheckBoxMarca->isChecked())
        l << QStringLiteral("Marca: ") + DBNOMMAR->text();
    if (CheckBoxFornecedor->isChecked())
        l << QStringLiteral("Fornecedor: ") + DBNOMFOR->text();
    if (ck_Abc->isChecked())
        l << QStringLiteral("ABC da Grade: ") + cb_Abc->currentText();
    if (ck_Xyz->isChecked())
        l << QStringLiteral("XYZ da Grade: ") + cb_Xyz->currentText();
    return l;
}

void TFrmsugcom::ImprimeSugestao()
{
    const bool porFilial = VisaoImpressao == QLatin1String("VisaoPorFilial");
    const QString escolhido = pmOK->ArquivoEscolhido().isEmpty() ? QString() : pmOK->CaminhoEscolhido();
    const QString modelo = ObtemCaminhoRelatorio(pmOK->RBList.value(porFilial ? 1 : 0), escolhido);
    if (porFilial)
        m_dm->PesquisaPorFilial();
    struct Fecha {
        TDmsugcom* dm;
        ~Fecha() { dm->qrSugFilial->Close(); }
    } fecha{m_dm};
    const QStringList filtros = DescreveFiltros();
    QWidget* formulario = nullptr;
    TDmsugcom* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        qApp->activeWindow(),
        [dm, filtros]() -> QWidget* { return new TfrmReportSugestao(dm->qrDim_Pesquisa, dm->qrSugFilial, filtros); }, formulario,
        porFilial ? QStringLiteral("rpSugestao2") : QStringLiteral("rpSugestao"),
        porFilial ? QStringLiteral("dsSugestao2") : QStringLiteral("dsSugestao"), QFileInfo(modelo).isFile() ? modelo : QString(),
        filtros.join(QStringLiteral("\r\n")), edFornecedorFil->currentData().toString(), ComboDlgFornecedor->text(), QString(),
        QString(), QString(), false, true, QString());
    struct Libera {
        TFRMRELATORIOS* j;
        ~Libera() { delete j; }
    } libera{janela};
    // The general view reads the result row by row: the grid and the stock panel wait.
    TZQuery* r = m_dm->qrDim_Pesquisa;
    r->DisableControls();
    try {
        janela->exec();
    } catch (...) {
        r->EnableControls();
        throw;
    }
    r->EnableControls();
}
