// TfrmProduto: the page "&Referências de Venda" of the grade: further codes (usually EAN bar
// codes of packages) under which the current item is sold, each with its class. A code is
// either a grade reference or a sale reference of one item, never both nor of two items.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERValidacao.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ZvfcdproComum;

void TfrmProduto::MontaPaginaRefVenda()
{
    TdmProduto& dm = *m_dm;
    QWidget* barra = BarraPagina(tsRefVenda, "tbref");
    btInsereRefVenda = BotaoBarra(barra, "btInsereRefVenda", QStringLiteral("Incluir referência"), QStringLiteral("Inclui"));
    btApagaRefVenda = BotaoBarra(barra, "btApagaRefVenda", QStringLiteral("Excluir referência"), QStringLiteral("Exclui"));
    connect(btInsereRefVenda, &QToolButton::clicked, this, [this] { InsereReferenciaVenda(); });
    connect(btApagaRefVenda, &QToolButton::clicked, this, [this] { ApagaReferenciaVenda(); });

    QStringList linhas;
    for (const auto& [campo, largura, titulo] :
         {std::tuple<const char*, int, const char*>{"CODEAN", 20, "Referência"}, {"DESEAN", 25, "Classe"}}) {
        TZColunaGrade c;
        c.campo = QString::fromLatin1(campo);
        c.largura = largura;
        c.titulo = QString::fromUtf8(titulo);
        linhas << c.Linha();
    }
    grRefVenda->SetSelected(linhas);
    {
        TZEditorColuna classe;
        classe.tipo = TZEditorColuna::ecLista;
        TZQuery& d = *dm.D_EAN;
        if (!d.Active())
            d.Open();
        for (d.First(); !d.Eof(); d.Next())
            classe.itens << d.FieldByName(QStringLiteral("DESEAN")).AsString();
        classe.valores = classe.itens;
        grRefVenda->DefineEditorColuna(QStringLiteral("DESEAN"), classe);
    }
    connect(grRefVenda->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                if (anterior.isValid() && (atual.column() != anterior.column() || atual.row() != anterior.row())
                    && CampoDaColuna(grRefVenda, anterior.column()) == QLatin1String("CODEAN"))
                    SaiCodigoReferenciaVenda();
            });
    auto anterior = dm.RefVenda->AfterOpen;
    dm.RefVenda->AfterOpen = [this, anterior](TZQuery& q) {
        if (anterior)
            anterior(q);
        for (const char* c : {"CODEAN", "DESEAN"})
            if (TZField* f = q.FindField(QString::fromLatin1(c)))
                f->OnChange = [this](TZField& campo) { CodigoVendaAlterado(campo); };
    };
    if (dm.RefVenda->Active())
        dm.RefVenda->AfterOpen(*dm.RefVenda);
}

void TfrmProduto::CodigoVendaAlterado(TZField& f)
{
    if (!m_regrasRefVenda)
        return;
    TZQuery& q = *m_dm->RefVenda;
    TSemRegras sem(m_regrasRefVenda);
    if (f.FieldName().compare(QLatin1String("DESEAN"), Qt::CaseInsensitive) == 0) {
        // The class chosen by its description: its code into USOEAN.
        TZQuery& d = *m_dm->D_EAN;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QStringLiteral("DESEAN")).AsString() == f.AsString())
                q.FieldByName(QStringLiteral("USOEAN")).SetValue(d.FieldByName(QStringLiteral("CODTAB")).Value());
        return;
    }
    // A code held by any item as its reference or sale reference is refused.
    const QString codigo = f.AsString().trimmed();
    if (codigo.isEmpty())
        return;
    const QString dono = m_dm->DonoReferencia(codigo);
    if (dono.isEmpty())
        return;
    MostraMensagem(QStringLiteral("Referência repetida: ") + QStringLiteral("\r\n") + dono, QStringLiteral("Aviso"), 1);
    f.SetValue(q.FieldByName(QStringLiteral("OLD_CODEAN")).Value());
}

void TfrmProduto::SaiCodigoReferenciaVenda()
{
    TZQuery& q = *m_dm->RefVenda;
    if (!q.Active() || q.IsEmpty())
        return;
    const QString codigo = q.FieldByName(QStringLiteral("CODEAN")).AsString().trimmed();
    if (!codigo.isEmpty() && !ValidaEan(codigo))
        MostraMensagem(QStringLiteral("Referência informada não é um código EAN válido."), QStringLiteral("Aviso."), 2);
}

void TfrmProduto::FiltraReferenciasVenda()
{
    TdmProduto& dm = *m_dm;
    if (!dm.Grade->Active() || dm.Grade->IsEmpty())
        return;
    FiltraItem(*dm.RefVenda, dm.Grade->FieldByName(QStringLiteral("CODCOR")).Value(),
               dm.Grade->FieldByName(QStringLiteral("CODTAM")).Value());
}

void TfrmProduto::InsereReferenciaVenda()
{
    TZQuery& q = *m_dm->RefVenda;
    if (!q.Active())
        return;
    q.CheckBrowseMode();
    try {
        q.Append();
    } catch (const EAbort&) {
        return;
    }
    grRefVenda->setFocus();
    grRefVenda->VaiParaCampo(QStringLiteral("CODEAN"));
}

void TfrmProduto::ApagaReferenciaVenda()
{
    TZQuery& q = *m_dm->RefVenda;
    if (!q.Active())
        return;
    q.CheckBrowseMode();
    if (q.IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nenhum item a ser excluído."), QStringLiteral("Aviso"), 2);
        return;
    }
    q.Delete();
}
