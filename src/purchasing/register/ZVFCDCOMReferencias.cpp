// Referenced notes of a purchase: a row added with "Inclui" and its referenced purchase
// picked by the NF-e access key typed in the grid; the refusals drop the row.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVFLCCOM.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemApoio.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

using namespace RegrasItemApoio;

namespace {
bool Editando(TZQuery* q) { return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert; }
void CancelaSeEditando(TZQuery* q)
{
    if (Editando(q))
        q->Cancel();
}
bool g_preenchendo = false;
} // namespace

void TfrmRegCompras::LigaNotasReferencia()
{
    auto* barra = new QWidget(tsReferencias);
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    btIncluirNotaReferencia = new QToolButton(barra);
    btIncluirNotaReferencia->setObjectName(QStringLiteral("btIncluirNotaReferencia"));
    btIncluirNotaReferencia->setText(QStringLiteral("Inclui"));
    btIncluirNotaReferencia->setToolTip(QStringLiteral("Incluir Nota de Referência"));
    btExcluirNotaReferencia = new QToolButton(barra);
    btExcluirNotaReferencia->setObjectName(QStringLiteral("btExcluirNotaReferencia"));
    btExcluirNotaReferencia->setText(QStringLiteral("Exclui"));
    btExcluirNotaReferencia->setToolTip(QStringLiteral("Excluir Nota de Referência"));
    l->addWidget(btIncluirNotaReferencia);
    l->addWidget(btExcluirNotaReferencia);
    l->addStretch();
    if (auto* caixa = qobject_cast<QBoxLayout*>(tsReferencias->layout()))
        caixa->insertWidget(0, barra);
    connect(btIncluirNotaReferencia, &QToolButton::clicked, this, [this] { btIncluirNotaReferenciaClick(); });
    connect(btExcluirNotaReferencia, &QToolButton::clicked, this, [this] { btExcluirNotaReferenciaClick(); });
    // The key typed in the VIRTUAL cell is looked at once the cell has written it.
    TZQuery* r = Dm()->qr_COMXCOM;
    // The data module outlives the window: what it keeps of the window checks it is alive.
    const QPointer<TfrmRegCompras> janela(this);
    auto liga = [janela](TZQuery& q) {
        if (!janela)
            return;
        if (TZField* f = q.FindField(N("VIRTUAL")))
            f->OnChange = [janela](TZField&) {
                if (janela && !g_preenchendo)
                    QTimer::singleShot(0, janela, [janela] {
                        if (janela)
                            janela->DBVIRTUALExit();
                    });
            };
    };
    auto anterior = r->AfterOpen;
    r->AfterOpen = [anterior, liga](TZQuery& q) {
        if (anterior)
            anterior(q);
        liga(q);
    };
    if (r->Active())
        liga(*r);
}

void TfrmRegCompras::btIncluirNotaReferenciaClick()
{
    if (CompraDeNFe) {
        MostraMensagem(QStringLiteral("Não é possível realizar a inclusão de novas referências em Notas Fiscais Eletrônicas."),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!r->Active())
        return;
    try {
        r->Append();
    } catch (const EAbort&) {
    }
}

void TfrmRegCompras::btExcluirNotaReferenciaClick()
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (r->Active() && !r->IsEmpty())
        r->Delete();
}

void TfrmRegCompras::DefineEdicaoNotaReferencia(TZQuery* ds, bool editavel)
{
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Fields(i).ReadOnly = !editavel;
}

void TfrmRegCompras::DBVIRTUALExit()
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!r->Active() || r->IsEmpty() || !r->FindField(N("VIRTUAL")) || r->FieldByName(N("VIRTUAL")).ReadOnly)
        return;
    // 1.
    const QString chave = r->FieldByName(N("VIRTUAL")).AsString().trimmed();
    if (chave.isEmpty()) {
        CancelaSeEditando(r);
        return;
    }
    // An unchanged row already filled from its purchase.
    if (!Editando(r) && !r->FieldByName(N("SEQCOM")).AsString().trimmed().isEmpty())
        return;
    // 2.
    QString filial, sequencia;
    if (!CriaFrmAchaCom()->ObtemCompraPorChave(chave, filial, sequencia)) {
        CancelaSeEditando(r);
        MostraMensagem(QStringLiteral("Chave da NFe não localizada."), QStringLiteral("Aviso"), 1);
        return;
    }
    // 3.
    QString mensagem;
    PreencheNotaReferencia(filial, sequencia, mensagem);
    if (!mensagem.isEmpty())
        MostraMensagem(mensagem, QStringLiteral("Aviso"), 1);
}

void TfrmRegCompras::PreencheNotaReferencia(const QString& filial, const QString& sequencia, QString& mensagem)
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!r->Active())
        return;
    // 1.
    TZQuery* d = Dm()->qr_DetalheCompra;
    d->Close();
    d->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    d->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequencia);
    d->Open();
    struct Fecha {
        TZQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{d};
    // 2. - 4.
    if (d->IsEmpty()) {
        CancelaSeEditando(r);
        mensagem += QStringLiteral("Nota vinculada não localizada.\r\n");
        return;
    }
    if (d->FieldByName(N("CHAVEA")).AsString().trimmed().isEmpty()) {
        CancelaSeEditando(r);
        mensagem += QStringLiteral("Nota vinculada deve possuir \"Chave\".\r\n");
        return;
    }
    if (d->FieldByName(N("FINNFE")).AsString().trimmed() != QLatin1String("1")) {
        CancelaSeEditando(r);
        mensagem += QStringLiteral("Nota vinculada deve ser apenas com finalidade \"Normal\".\r\n");
        return;
    }
    // 5.
    g_preenchendo = true;
    struct Desliga {
        ~Desliga() { g_preenchendo = false; }
    } desliga;
    DefineEdicaoNotaReferencia(r, true);
    if (!Editando(r))
        r->Edit();
    const QList<QPair<const char*, const char*>> campos{
        {"VIRTUAL", "CHAVEA"}, {"FILCOM", "COM_CODFIL"}, {"SEQCOM", "COM_SEQUEN"}, {"FLGEST", "FLGEST"}, {"DATCMP", "DATCMP"},
        {"CODSER", "CODSER"}, {"SUBSER", "SUBSER"}, {"NUMNOT", "NUMNOT"}, {"CHAVEA", "CHAVEA"}, {"VLRLIQ", "VLRLIQ"},
        {"FILFOR", "FILFOR"}, {"CODFOR", "CODFOR"}, {"CODIGO", "CODIGO"}, {"NOMCLI", "NOMCLI"}, {"ULTNOM", "ULTNOM"}};
    for (const auto& [destino, origem] : campos)
        if (TZField* f = r->FindField(N(destino)))
            f->SetValue(d->FieldByName(N(origem)).AsVariant());
    r->Post();
    DefineEdicaoNotaReferencia(r, false);
    r->FieldByName(N("VIRTUAL")).ReadOnly = false;
}
