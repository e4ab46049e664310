// The order header's smaller editors and the settings the item costs follow: the
// acquisition-value mode, the supplier's address (its state for the simulated taxes, its
// region for the freight), the default supplier branch, the negotiation fields and the
// order date; and the refill of every item when the supplier or its state changes.
#include "ZVFPedCompra.h"

#include "ZVDPedCompra.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace {
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString Campo(TZQuery* q, const char* nome) { return Fld(q, nome).AsString(); }
} // namespace

void TfrmPedCompra::LeConfiguracaoAquisicao()
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT VALOR_AQUISICAO, FILCMP FROM ZV_CFG"));
    q.Open();
    const QString modo = q.IsEmpty() ? QString() : Campo(&q, "VALOR_AQUISICAO").trimmed();
    m_modoValorAquisicao = modo.isEmpty() ? QLatin1Char('C') : modo.at(0);
    m_filialCompraSimulacao = q.IsEmpty() ? QString() : Campo(&q, "FILCMP");
}

namespace {
// The supplier's address the order names (else the first one of the list).
bool EnderecoEscolhido(TdmPedCompra* dm)
{
    TZQuery* e = dm->qrEnd;
    if (!e->Active() || e->IsEmpty())
        return false;
    const QString filend = Campo(dm->Pedido, "FILEND").trimmed();
    const qint64 numend = Fld(dm->Pedido, "NUMEND").AsInteger();
    for (e->First(); !e->Eof(); e->Next())
        if (Campo(e, "CODFIL").trimmed() == filend && Fld(e, "NUMEND").AsInteger() == numend)
            return true;
    e->First();
    return true;
}
} // namespace

QString TfrmPedCompra::UFFornecedor() { return EnderecoEscolhido(m_dm) ? Campo(m_dm->qrEnd, "SIGEST").trimmed() : QString(); }

QVariant TfrmPedCompra::RegiaoFornecedor() { return EnderecoEscolhido(m_dm) ? Fld(m_dm->qrEnd, "REGIAO").Value() : QVariant(); }

void TfrmPedCompra::RecalculaItensFornecedor()
{
    TZQuery* item = m_dm->Item;
    if (!item->Active())
        return;
    item->CheckBrowseMode();
    item->First();
    while (!item->Eof()) {
        item->Edit();
        TRetorno r;
        PreencheItemProduto(Campo(item, "REFPRO"), QString(), r);
        if (r.Status == 0
            && MostraMensagem(QStringLiteral("Produto ") + r.Mensagem + QStringLiteral(" está desativado.") + QStringLiteral("\r\n")
                                  + QStringLiteral("\r\n") + QStringLiteral("Deseja mantê-lo no pedido mesmo assim?"),
                              QStringLiteral("Aviso"), 3)
                   == idNo) {
            // The row after the deleted one becomes current: it is the next to refill.
            item->Cancel();
            item->Delete();
            continue;
        }
        item->Post();
        item->Next();
    }
    CalculaTotaisPedido();
}

void TfrmPedCompra::luEndBeforeDropDown() { m_ufFornecedorAnterior = UFFornecedor(); }

void TfrmPedCompra::luEndExit()
{
    TZQuery* ped = m_dm->Pedido;
    const QVariant numend = cbEndereco->currentData();
    TZQuery* e = m_dm->qrEnd;
    if (!e->Active() || e->IsEmpty() || !numend.isValid() || numend.toLongLong() == 0)
        return;
    if (!e->Locate(QStringLiteral("NUMEND"), numend))
        return;
    if (ped->State() == TZDataSetState::dsBrowse)
        ped->Edit();
    Fld(ped, "FILEND").SetValue(Fld(e, "CODFIL").Value());
    Fld(ped, "NUMEND").SetValue(Fld(e, "NUMEND").Value());
}

void TfrmPedCompra::luEndCloseUp()
{
    luEndExit();
    const QString uf = UFFornecedor();
    if (m_tipoPedido == QLatin1Char('C') && m_modoValorAquisicao == QLatin1Char('S') && uf != m_ufFornecedorAnterior
        && m_dm->Item->Active() && !m_dm->Item->IsEmpty()
        && MostraMensagem(QStringLiteral("UF do fornecedor foi modificado.Deseja recalcular os valores e impostos dos itens?"),
                          QStringLiteral("Atenção"), 3)
               == idYes)
        RecalculaItensFornecedor();
    m_ufFornecedorAnterior = uf;
}

void TfrmPedCompra::SugereFilialFornecedor()
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT CODDEP FROM TD_FIL WHERE CODFIL = :CODFIL"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    q.Open();
    const QString coddep = q.IsEmpty() ? QString() : Campo(&q, "CODDEP");
    if (coddep.trimmed().isEmpty())
        return;
    for (int i = 0; i < cbFILFOR->count(); ++i) {
        const QString filial = cbFILFOR->itemData(i).toString();
        if (filial.left(3) == coddep.left(3)) {
            TZQuery* ped = m_dm->Pedido;
            if (ped->State() == TZDataSetState::dsBrowse)
                ped->Edit();
            Fld(ped, "FILFOR").SetAsString(filial.left(3));
            return;
        }
    }
}

void TfrmPedCompra::ExibeCamposNegociacao(bool pedidoEletronico)
{
    bool mostra = false;
    if (pedidoEletronico) {
        TZQuery q(m_dm->Conexao());
        q.SQL().Add(QStringLiteral("SELECT FIL_BASF, COD_BASF FROM ZV_CFG"));
        q.Open();
        const QString filbasf = q.IsEmpty() ? QString() : Campo(&q, "FIL_BASF");
        const QString codbasf = q.IsEmpty() ? QString() : Campo(&q, "COD_BASF");
        // Codes are right-aligned with blanks in the order, but may be typed without them in the configuration.
        mostra = Campo(m_dm->Pedido, "FILFOR").trimmed() != filbasf.trimmed()
            || Campo(m_dm->Pedido, "CODFOR").trimmed() != codbasf.trimmed();
    }
    for (QWidget* w : {static_cast<QWidget*>(lbCONVEN), static_cast<QWidget*>(edCONVEN), static_cast<QWidget*>(lbNegociacao),
                       static_cast<QWidget*>(cbNegociacao)})
        w->setVisible(mostra);
    if (mostra)
        ckDescarteManual->setChecked(false);
    pnCabecalho->setMinimumHeight(mostra ? 96 : 54);
}

void TfrmPedCompra::DBDATPEDExit()
{
    TZQuery* ped = m_dm->Pedido;
    if (!ped->Active() || ped->IsEmpty() || Fld(ped, "DATPED").IsNull())
        return;
    const QDateTime agora = ObtemDataHoraServidor();
    if (Fld(ped, "DATPED").AsDateTime() > agora) {
        if (ped->State() == TZDataSetState::dsBrowse)
            ped->Edit();
        Fld(ped, "DATPED").SetAsDateTime(agora);
    }
}
