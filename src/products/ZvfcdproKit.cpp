// TfrmProduto: the page "Kit-&0" of the grade. A grade item of a new product is made a kit
// of other grade items (each in a quantity, possibly a gift, possibly printed in the
// invoice's observation); on a stored product only the gift and print flags change. The
// components stay in the cache of Kit until OK.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVUComposicaoProduto.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QCursor>
#include <QItemSelectionModel>
#include <QMenu>
#include <QToolButton>
#include <cmath>

using namespace ZvfcdproComum;

namespace {
QString T(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); }
QVariant V(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); }
bool ItemInativo(TZQuery& g) { return g.Active() && !g.IsEmpty() && T(g, "GRAATI") == QLatin1String("F"); }
} // namespace

void TfrmProduto::MontaPaginasComposicao()
{
    MontaPaginaKit();
    MontaPaginaSimilares();
    MontaPaginaSugestoes();
    MontaPaginasNutricaoInsumos();
}

void TfrmProduto::MontaPaginaKit()
{
    QWidget* barra = BarraPagina(tsKit, "tbKit");
    btInsereKit = BotaoBarra(barra, "btInsereKit", QStringLiteral("Incluir item no kit"), QStringLiteral("Inclui"));
    btApagaKit = BotaoBarra(barra, "btApagaKit", QStringLiteral("Excluir item no kit"), QStringLiteral("Exclui"));
    connect(btInsereKit, &QToolButton::clicked, this, [this] { InsereItemKit(); });
    connect(btApagaKit, &QToolButton::clicked, this, [this] { ApagaItemKit(); });
    // The flag menus, each opened where the mouse is.
    const auto menu = [&](QToolButton*& b, QMenu*& m, const char* nome, const char* nomeMenu, const QString& dica,
                          const QString& brinde, const QString& imprime, QChar modo) {
        b = BotaoBarra(barra, nome, dica);
        m = new QMenu(b);
        m->setObjectName(QString::fromLatin1(nomeMenu));
        m->addAction(brinde, this, [this, modo] { MarcaColunaKit(QStringLiteral("BRINDE"), modo); });
        m->addAction(imprime, this, [this, modo] { MarcaColunaKit(QStringLiteral("FLGIMP"), modo); });
        connect(b, &QToolButton::clicked, this, [m] { m->popup(QCursor::pos()); });
    };
    menu(bt_InvKit, pm_InvKit, "bt_InvKit", "pm_InvKit", QStringLiteral("Inverter seleção"),
         QStringLiteral("Inverter coluna 'Brinde'"), QStringLiteral("Inverter coluna 'Imprime'"), QLatin1Char(' '));
    menu(bt_MarKit, pm_MarKit, "bt_MarKit", "pm_MarKit", QStringLiteral("Marcar todos"),
         QStringLiteral("Marcar todos na coluna 'Brinde'"), QStringLiteral("Marcar todos na coluna 'Imprime'"), QLatin1Char('T'));
    menu(bt_DesKit, pm_DesKit, "bt_DesKit", "pm_DesKit", QStringLiteral("Desmarcar todos"),
         QStringLiteral("Desmarcar todos na coluna 'Brinde'"), QStringLiteral("Desmarcar todos na coluna 'Imprime'"),
         QLatin1Char('F'));

    ColunasPagina(grKit, {{"REFPRO", 15, "Referência", false, ""},
                          {"DESMAT", 30, "Item", true, ""},
                          {"DESCOR", 12, "Divisão", true, ""},
                          {"DESTAM", 12, "Subdivisão", true, ""},
                          {"QTDITE", 8, "Qtde.", false, ""},
                          {"BRINDE", 6, "Brinde", false, ""},
                          {"FLGIMP", 10, "Imprime na Obs. de NF", false, ""}});
    grKit->DefineColunaMarca(QStringLiteral("BRINDE"));
    grKit->DefineColunaMarca(QStringLiteral("FLGIMP"));
    {
        // The reference's search button always opens the search.
        TZEditorColuna busca;
        busca.tipo = TZEditorColuna::ecReticencias;
        busca.aoClicar = [this](TZGrade&) {
            TZQuery& kit = *m_dm->Kit;
            if (kit.IsEmpty() && !EmEdicao(kit)) {
                try {
                    kit.Append();
                } catch (const EAbort&) {
                    return;
                }
            }
            SelecionaItemKit(QString());
        };
        grKit->DefineEditorColuna(QStringLiteral("REFPRO"), busca);
    }
    grKit->AllowDelete = false;
    // Entering the grid (its first cell is the reference) on an empty kit of a new product
    // starts a row.
    AoEntrar(grKit, [this] {
        TZQuery& kit = *m_dm->Kit;
        if (m_novo && kit.Active() && kit.IsEmpty() && !EmEdicao(kit)) {
            try {
                kit.Append();
            } catch (const EAbort&) {
            }
        }
    });
    grKit->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZField* f = m_dm->Kit->FindField(campo);
        if (ItemInativo(*m_dm->Grade) || (f && f->ReadOnly) || ColunaSomenteLeitura(*grKit, campo))
            a.fundo = palette().color(QPalette::Button);
    };
    connect(grKit->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                if (!anterior.isValid() || (atual.column() == anterior.column() && atual.row() == anterior.row()))
                    return;
                const QString campo = CampoDaColuna(grKit, anterior.column());
                if (campo == QLatin1String("REFPRO"))
                    SaiReferenciaKit(atual.row() == anterior.row());
                else if (campo == QLatin1String("QTDITE"))
                    SaiQuantidadeKit();
            });
}

void TfrmProduto::PreparaKit()
{
    TdmProduto& dm = *m_dm;
    TZQuery& kit = *dm.Kit;
    TZQuery& g = *dm.Grade;
    if (!kit.Active() || !g.Active())
        return;
    // A row appended for an earlier item and left as it came goes.
    if (kit.State() == TZDataSetState::dsInsert && !kit.Modified())
        kit.Cancel();
    if (!g.IsEmpty())
        FiltraItem(kit, V(g, "CODCOR"), V(g, "CODTAM"));
    grKit->ReadOnly = ItemInativo(g);
    grKit->AllowInsert = m_novo;
    btInsereKit->setEnabled(m_novo);
    btApagaKit->setEnabled(m_novo);
    if (m_novo) {
        Bloqueia(true, 1);
    } else {
        for (int i = 0; i < kit.FieldCount(); ++i) {
            const QString n = kit.Fields(i).FieldName().toUpper();
            kit.Fields(i).ReadOnly = kit.IsEmpty() || (n != QLatin1String("FLGIMP") && n != QLatin1String("BRINDE"));
        }
        MostraMensagem(QStringLiteral("Itens de Kit só podem ser inseridos em produtos novos."), QStringLiteral("Aviso"), 2);
    }
    grKit->AtualizaCores();
    if (kit.IsEmpty() && !EmEdicao(kit) && m_novo) {
        try {
            kit.Append();
        } catch (const EAbort&) {
        }
    }
}

void TfrmProduto::InsereItemKit()
{
    TZQuery& kit = *m_dm->Kit;
    if (!kit.Active() || !m_novo)
        return;
    kit.CheckBrowseMode();
    try {
        kit.Append();
    } catch (const EAbort&) {
        return;
    }
    grKit->setFocus();
    grKit->VaiParaCampo(QStringLiteral("REFPRO"));
}

void TfrmProduto::ApagaItemKit()
{
    TZQuery& kit = *m_dm->Kit;
    if (!kit.Active() || kit.IsEmpty())
        return;
    if (kit.State() == TZDataSetState::dsInsert) {
        kit.Cancel();
        return;
    }
    kit.Delete();
}

void TfrmProduto::SaiReferenciaKit(bool mesmaLinha)
{
    TZQuery& kit = *m_dm->Kit;
    if (!kit.Active() || !EmEdicao(kit))
        return;
    const QString referencia = T(kit, "REFPRO").trimmed();
    if (referencia.isEmpty()) {
        // The reference is not left without a reference (a row left untouched for another
        // row goes as it came).
        if (mesmaLinha || kit.Modified()) {
            grKit->setFocus();
            grKit->VaiParaCampo(QStringLiteral("REFPRO"));
        }
        return;
    }
    if (referencia != T(kit, "VIRTUAL").trimmed() || kit.State() == TZDataSetState::dsInsert)
        SelecionaItemKit(referencia);
    if (m_novo && kit.IsEmpty() && !EmEdicao(kit)) {
        try {
            kit.Append();
        } catch (const EAbort&) {
        }
    }
}

void TfrmProduto::SelecionaItemKit(const QString& referencia)
{
    TdmProduto& dm = *m_dm;
    TZQuery& kit = *dm.Kit;
    TZQuery& g = *dm.Grade;
    if (!kit.Active())
        return;
    QString ref = referencia.trimmed();
    QString filite, codite;
    int corite = 0, tamite = 0;
    if (!EscolheItemGrade(ref, filite, codite, corite, tamite)) {
        if (EmEdicao(kit))
            kit.Cancel();
        return;
    }
    dm.AbreGradeKit(filite, codite, corite, tamite);
    TZQuery& item = *dm.GradeKit;
    Edita(kit);
    kit.DisableControls();
    struct Libera {
        TZQuery& kit;
        ~Libera() { kit.EnableControls(); }
    } libera{kit};
    const auto escreve = [&](const char* campo, const QVariant& valor) {
        EscreveLivre(kit.FieldByName(QString::fromLatin1(campo)), valor);
    };
    // The kit item of the current grade row and the component's key.
    const auto escreveChaves = [&] {
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            escreve(c, V(g, c));
        escreve("FILITE", filite);
        escreve("CODITE", codite);
        escreve("CORITE", corite);
        escreve("TAMITE", tamite);
    };
    if (kit.State() == TZDataSetState::dsInsert) {
        escreveChaves();
        escreve("REFPRO", ref);
    }

    // The kit's checks, every failed one a line.
    bool componenteContrato = false;
    QString tipo;
    if (dm.AbreReferenciaPro(ref)) {
        componenteContrato = T(*dm.ReferenciaPro, "CONTRA") == QLatin1String("T");
        tipo = T(*dm.ReferenciaPro, "TIPPRO");
    }
    const bool produtoContrato = T(*dm.Produto, "CONTRA") == QLatin1String("T");
    bool repetido = false;
    {
        const int atual = kit.LinhaAtual();
        const int coluna = kit.IndiceCampo(QStringLiteral("VIRTUAL"));
        for (int linha = 0; linha < kit.RecordCount(); ++linha)
            if (linha != atual && kit.ValorLinha(linha, coluna).toString().trimmed() == ref)
                repetido = true;
    }
    const QString erros = ErrosItemKit(componenteContrato, produtoContrato, tipo, repetido);
    if (!erros.isEmpty()) {
        // The new row goes; an edited one gets its accepted reference back (its keys were
        // not touched; the quantity and flags typed in the same edit stay).
        if (T(kit, "VIRTUAL").trimmed().isEmpty()) {
            if (kit.State() == TZDataSetState::dsInsert)
                kit.Cancel();
            else
                kit.Delete();
        } else {
            escreve("REFPRO", V(kit, "VIRTUAL"));
        }
        MostraMensagem(erros, QStringLiteral("Aviso"), 2);
        return;
    }
    escreveChaves();
    for (const char* c : {"DESCOR", "DESTAM", "DESMAT", "DECIMA"})
        escreve(c, V(item, c));
    escreve("REFPRO", ref);
    escreve("VIRTUAL", ref);
    escreve("QTDITE", 1);
    escreve("FLGIMP", QStringLiteral("F"));
    escreve("BRINDE", QStringLiteral("F"));
    kit.Post();
}

void TfrmProduto::SaiQuantidadeKit()
{
    TZQuery& kit = *m_dm->Kit;
    if (!kit.Active() || kit.IsEmpty())
        return;
    TZField& qtd = kit.FieldByName(QStringLiteral("QTDITE"));
    // The text the quantity was typed with in this visit of the cell (read once).
    QString texto;
    if (kit.property("CampoDigitado").toString().compare(QLatin1String("QTDITE"), Qt::CaseInsensitive) == 0)
        texto = kit.property("TextoDigitado").toString();
    kit.setProperty("TextoDigitado", QVariant());
    if (qtd.IsNull())
        return;
    const double quantidade = qtd.AsFloat();
    if (!CortaQuantidadeKit(texto, T(kit, "DECIMA") != QLatin1String("F"), m_novo))
        return;
    MostraMensagem(QStringLiteral("Produto não aceita decimais."), QStringLiteral("Aviso"), 1);
    Edita(kit);
    EscreveLivre(qtd, std::trunc(quantidade));
}

void TfrmProduto::MarcaColunaKit(const QString& campo, QChar modo)
{
    TZQuery& kit = *m_dm->Kit;
    if (!kit.Active() || kit.IsEmpty())
        return;
    kit.CheckBrowseMode();
    kit.DisableControls();
    try {
        for (kit.First(); !kit.Eof(); kit.Next()) {
            TZField& f = kit.FieldByName(campo);
            const QString valor = modo == QLatin1Char(' ') ? (f.AsString() == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T"))
                                                           : QString(modo);
            if (f.AsString() == valor)
                continue;
            kit.Edit();
            EscreveLivre(f, valor);
            kit.Post();
        }
        kit.First();
    } catch (...) {
        kit.EnableControls();
        throw;
    }
    kit.EnableControls();
}
