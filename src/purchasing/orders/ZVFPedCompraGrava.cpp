// The order window's save (OK, "Salva", "Salva e Imprime", the question at close), the
// numbering of its rows, the removal of an item and the choice of the supplier.
#include "ZVFPedCompra.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDPedCompra.h"
#include "ZVFLCPAR.h"
#include "ZVFProdXFor.h"
#include "ZVRtf.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGEREncomendas.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUConcorrencia.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

namespace {
// Optional replacements for the window's own steps. An empty one means that the method of the
// class is used; for the two limits, true lets the save go on.
std::function<bool(TfrmPedCompra&)> g_limiteFilial;
std::function<bool(TfrmPedCompra&)> g_limitesUsuario;
std::function<void(TfrmPedCompra&)> g_descarte;
std::function<void(TfrmPedCompra&)> g_recalculaItens;

// The code as stored, padded on the left to six characters. SelecionaFornecedor compares it
// exactly, so the blanks matter.
const QString CodigoFilialPropria = QStringLiteral("     0");

QString Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); }
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
bool Vazio(TZQuery* q, const char* nome)
{
    // Null, empty and blank-only text all count as not filled in. A numeric zero does not, so
    // quantities and values need their own test.
    TZField& f = Fld(q, nome);
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// Every pending row of the kinds asked for, written by the dataset's update object without
// marking it applied (the save commits and then marks every dataset at once). The rows and
// what `depois` writes for them go to the server together.
void Escreve(TZQuery* q, int tipos, const std::function<void(TZUpdateStatus)>& depois = nullptr)
{
    if (!q->Active())
        return;
    // This object limits the walk to the kinds of rows asked for, deleted ones included when
    // requested, and does so only while it is in scope.
    TTiposRegistro so(*q, tipos);
    // Commands are collected here and go out with Envia at the end. An exception during the walk
    // leaves the function before that call.
    TZLoteComandos lote(q->Connection());
    q->PercorreRegistros([&](TZUpdateStatus s) {
        // Each pending state maps to one kind of statement. An unchanged row returns early, so
        // `depois` runs only for rows that were really written, and after their own command.
        switch (s) {
        case TZUpdateStatus::usInserted:
            q->AplicaRegistroPercorrido(ukInsert);
            break;
        case TZUpdateStatus::usModified:
            q->AplicaRegistroPercorrido(ukModify);
            break;
        case TZUpdateStatus::usDeleted:
            q->AplicaRegistroPercorrido(ukDelete);
            break;
        default:
            return;
        }
        if (depois)
            depois(s);
    });
    lote.Envia();
}

void EmEdicao(TZQuery* q)
{
    // Only a browsing dataset is switched, so an order or row still being inserted stays an
    // insert. Calling it repeatedly does no harm.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}
} // namespace

// Passing an empty function brings back the window's own check. The functions are kept for all
// order windows, not for one of them.
void DefineLimitesPedido(std::function<bool(TfrmPedCompra&)> limiteFilial, std::function<bool(TfrmPedCompra&)> limitesUsuario)
{
    g_limiteFilial = std::move(limiteFilial);
    g_limitesUsuario = std::move(limitesUsuario);
}
void DefineGravaDescarte(std::function<void(TfrmPedCompra&)> grava) { g_descarte = std::move(grava); }
void DefineAcoesFornecedor(std::function<void(TfrmPedCompra&)> recalculaItens) { g_recalculaItens = std::move(recalculaItens); }

// Starts the save and returns whether it went through. The button is disabled first so that a
// second click cannot start another save, and the failure paths enable it again here or in
// GravaPedido.
bool TfrmPedCompra::OkBtnClick()
{
    if (!m_editando || !OkBtn->isEnabled())
        return false;
    OkBtn->setEnabled(false);
    try {
        // A value still being typed is handed over before the checks.
        focusNextChild();
        // Rows still being edited are settled before anything is checked, since the checks and
        // totals walk these datasets. A row that refuses raises an exception and ends the save
        // here.
        for (TZQuery* q : {m_dm->Item, m_dm->Condicoes, m_dm->qr_DescPed})
            if (q->Active())
                q->CheckBrowseMode();
        pnCabecalho->setEnabled(true);
        Fichario->setEnabled(true);
        ckTransmitido->setChecked(false);
        imCadeadoFechado->hide();
        imCadeadoAberto->show();
        // If the filter was on, unchecking it emits toggled, which removes the filter from the
        // items. The checks, the renumbering and the writing then reach the items of every branch.
        ckFiltroFilialEntrega->setChecked(false);
        return GravaPedido();
    } catch (const EAbort&) {
        // A row refused while it was handed over has told its reason already.
        OkBtn->setEnabled(true);
        return false;
    } catch (const Exception& e) {
        OkBtn->setEnabled(true);
        MostraMensagem(QStringLiteral("Erro ao gravar pedido.\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
}

// Collects all complaints in one text, so the buyer sees them together; an empty text means the
// order may be saved. It is not a pure check: it opens the supplier, refreshes the currency list
// and renumbers the instalments on the way.
QString TfrmPedCompra::ValidaPedido()
{
    TZQuery* ped = m_dm->Pedido;
    TZQuery* item = m_dm->Item;
    const bool compra = m_tipoPedido == QLatin1Char('C');
    const bool reposicao = !compra;
    QString m;
    // Every message starts with the same two-character line break. GravaPedido cuts the first two
    // characters before showing the text, so this prefix and that cut must change together.
    const auto msg = [&m](const QString& t) { m += QStringLiteral("\n\r") + t; };

    // 1-2. The supplier.
    const QString filfor = Campo(ped, "FILFOR").trimmed();
    // The code is taken from the edit box and brought to its stored form, so a code typed but not
    // yet written to the order is the one checked.
    const QString codfor = CodigoFornecedorArmazenado(edCODFOR->text());
    if (filfor.isEmpty() || codfor.trimmed().isEmpty()) {
        msg(QStringLiteral("Informe o fornecedor!"));
    } else if (compra) {
        TfrmAchaPar busca(this);
        if (!busca.ExisteFornecedor(filfor, codfor))
            msg(QStringLiteral("Fornecedor não existe!"));
    }
    if (reposicao && filfor == Campo(ped, "CODFIL"))
        msg(QStringLiteral("Filial de origem não pode ser igual a filial solicitante!"));
    // 3-5.
    // The currency list shows the header's value when it is one of its currencies.
    if (auto* vinculo = cbCODMOE->findChild<TZVinculoCampo*>())
        vinculo->Mostra();
    if (Fld(ped, "CODMOE").IsNull() || cbCODMOE->currentIndex() < 0)
        msg(QStringLiteral("Informe a moeda!"));
    if (m_dm->ChaveConfiguracao(QStringLiteral("PRAZO_ENT_PEDIDO")) && Fld(ped, "DATENT").IsNull())
        msg(QStringLiteral("Deve ser Informado a Previsão de Entrega!"));
    if (m_dm->ChaveConfiguracao(QStringLiteral("PARC_PEDIDO")) && m_dm->Condicoes->IsEmpty())
        msg(QStringLiteral("Deve ser informado o Parcelamento na guia \"Condições\"!"));
    // 6. An electronic-order supplier needs the payment condition.
    m_dm->AbreFornecedor(filfor, codfor);
    // isHidden asks whether the field itself was hidden. isVisible would also be false while the
    // field merely sits on a page that is not showing, and the rule would then be skipped.
    if (!m_dm->Fornecedor->IsEmpty() && Campo(m_dm->Fornecedor, "PEDELE") == QLatin1String("T") && !edCONVEN->isHidden()
        && edCONVEN->text().trimmed().isEmpty())
        msg(QStringLiteral("Condição de Pagamento deve ser informada para Fornecedores que utilizam pedido eletrônico!"));
    // 7. The address chosen in the list.
    if (m_dm->qrEnd->Active() && !m_dm->qrEnd->IsEmpty() && cbEndereco->currentIndex() >= 0
        && m_dm->qrEnd->Locate(QStringLiteral("NUMEND"), cbEndereco->currentData())
        && Fld(m_dm->qrEnd, "SIGNAT").AsInteger() < 0)
        msg(QStringLiteral("Não é possível registrar um pedido de compra com o endereço desativado."));
    // 8. Dates (equal days pass).
    if (Fld(ped, "DATPED").IsNull())
        msg(QStringLiteral("Informe a data do pedido!"));
    else if (!Fld(ped, "DATENT").IsNull() && Fld(ped, "DATPED").AsDate() > Fld(ped, "DATENT").AsDate())
        msg(QStringLiteral("Data de entrega deve ser maior que a do pedido!"));
    // 9. Items.
    if (!item->Active() || item->IsEmpty()) {
        msg(QStringLiteral("Inclua no mínimo um item de pedido!"));
    } else {
        // The walk visits every item, and each message carries the item's ORDITE so that the buyer
        // can find the row.
        PercorreLinhas(item, [&] {
            const QString n = Campo(item, "ORDITE");
            if (Vazio(item, "CODBUS"))
                msg(QStringLiteral("Não foi informado o código de busca para o item nº ") + n + QStringLiteral("!"));
            if (!Vazio(item, "OLD_FILMAT")) {
                // An item that came with an old product key must keep its product, colour and
                // size. The first difference is enough, so the break gives one message per item
                // and not one for each changed part.
                for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}) {
                    const QString antigo = QStringLiteral("OLD_") + QString::fromLatin1(c);
                    if (Campo(item, c).trimmed() != item->FieldByName(antigo).AsString().trimmed()) {
                        msg(QStringLiteral("Não é permitido alterar a referência do produto para o item nº ") + n + QStringLiteral("!"));
                        break;
                    }
                }
            }
            if (Fld(item, "QTDPED").IsNull() || Fld(item, "QTDPED").AsFloat() <= 0)
                msg(QStringLiteral("Informe a quantidade para o item nº ") + n + QStringLiteral("!"));
            if (Fld(item, "VLRITE").IsNull() || Fld(item, "VLRITE").AsFloat() <= 0)
                msg(QStringLiteral("Informe o valor para o item nº ") + n + QStringLiteral("!"));
            const double qtd = Fld(item, "QTDPED").AsFloat();
            // Only products with DECIMA "T" may have a fractional quantity: 2.5 differs from its
            // truncated value 2 and is refused, 3.0 passes.
            if (Campo(item, "DECIMA").trimmed() != QLatin1String("T") && qtd != std::trunc(qtd))
                msg(QStringLiteral("Quantidade não pode ter decimais no item nº ") + n + QStringLiteral("!"));
            if (Vazio(item, "DESMAT"))
                msg(QStringLiteral("Produto não foi encontrado no item nº") + n + QStringLiteral("!"));
            if (Vazio(item, "ICMITE"))
                msg(QStringLiteral("% ICMS não foi Informado no item nº") + n + QStringLiteral("!"));
            if (Vazio(item, "IPIITE"))
                msg(QStringLiteral("IPI não foi Informado no item nº") + n + QStringLiteral("!"));
            const QString filent = Campo(item, "FILENT").trimmed();
            // A branch of "0" counts as missing, just like an empty one.
            if (filent.isEmpty() || filent == QLatin1String("0"))
                msg(QStringLiteral("Filial de Entrega não informado no item nº ") + n + QStringLiteral("!"));
            if (reposicao) {
                if (filfor == filent)
                    msg(QStringLiteral("Filial de origem não pode ser igual a filial destino - item nº ") + n + QStringLiteral("!"));
                if (Campo(item, "USALOT") == QLatin1String("T") && Vazio(item, "NUMLOT"))
                    msg(QStringLiteral("É necessário informar o número do lote para o item nº ") + n + QStringLiteral("."));
            }
        });
    }
    // 10.
    if (reposicao) {
        QString estoque;
        if (!ValidaEstoqueReposicao(estoque))
            msg(estoque);
    }
    // 11-12. Instalments: due dates in ascending order, their total against the net value.
    TZQuery* cond = m_dm->Condicoes;
    if (cond->Active() && !cond->IsEmpty() && !DataCrescente())
        msg(QStringLiteral("As datas de vencimento no parcelamento do pedido não estão em ordem crescente!"));
    // Besides numbering the instalments, this adds up m_valorParcelamento, which the comparison
    // below needs. It therefore has to run before it, even when the numbers are already right.
    RenumeraLinhas(1);
    if (cond->Active() && !cond->IsEmpty()) {
        // Both amounts are compared as text with two decimals. A floating-point sum such as
        // 100.00000001 then equals a net value of 100, while a difference of one cent still shows.
        const QString total = FormatFloat(QStringLiteral("#,##0.00"), m_valorParcelamento);
        const QString liquido = FormatFloat(QStringLiteral("#,##0.00"), Fld(ped, "VLRLIQ").AsFloat());
        if (total != liquido)
            msg(QStringLiteral("O total do parcelamento da compra (") + total + QStringLiteral(") é diferente do valor líquido (")
                + liquido + QStringLiteral(")!"));
    }
    // 13-14. The order's discount and net value (freight does not count here).
    const Currency descon = Fld(ped, "DESCON").AsCurrency();
    const Currency vlrtot = Fld(ped, "VLRTOT").AsCurrency();
    if (descon > vlrtot)
        msg(QStringLiteral("O valor de desconto é maior que o valor do pedido!"));
    if (descon + vlrtot + Fld(ped, "OUTTAX").AsCurrency() - Fld(ped, "VLRBON").AsCurrency() < Currency())
        msg(QStringLiteral("O valor de total líquido é menor que zero!"));
    // 15. Header discount lines.
    TZQuery* desc = m_dm->qr_DescPed;
    PercorreLinhas(desc, [&] {
        if (Vazio(desc, "TIPDES"))
            msg(QStringLiteral("Informe o tipo do desconto!"));
        if (Vazio(desc, "DESCON"))
            msg(QStringLiteral("Informe o valor do desconto!"));
    });
    return m;
}

// Leads the save from the checks to the closed edit mode. Totals come first, then checks, limits,
// writing and printing. The limits may refuse before the collected messages are shown.
bool TfrmPedCompra::GravaPedido()
{
    TZQuery* ped = m_dm->Pedido;
    const QString status = Campo(ped, "FLGEST");
    // An order in one of these two states skips totals, checks and writing, but still passes the
    // limits, may be printed and leaves edit mode.
    const bool semGravar = status == QLatin1String("E") || status == QLatin1String("2");
    // The checks read the totals (the instalments against the net value, the discount
    // against the order value): they follow the items first.
    if (!semGravar) {
        EmEdicao(ped);
        m_dm->CalculaTotaisPedido();
    }
    const QString mensagens = semGravar ? QString() : ValidaPedido();

    // Limits: the branch's first (not for a cancelled order), then the user's.
    if (status != QLatin1String("C") && (g_limiteFilial ? !g_limiteFilial(*this) : VerificaLimiteFilial())) {
        OkBtn->setEnabled(true);
        return semGravar;
    }
    if (status != QLatin1String("C") && !(g_limitesUsuario ? g_limitesUsuario(*this) : ValidaLimitesUsuario())) {
        OkBtn->setEnabled(true);
        return false;
    }
    if (!mensagens.isEmpty()) {
        // mid(2) removes the line break in front of the first message; those between the messages
        // stay.
        MostraMensagem(mensagens.mid(2), QStringLiteral("Aviso"), 1);
        OkBtn->setEnabled(true);
        return false;
    }
    // Linking products may open a dialog, so it stays outside the part that is repeated.
    // EscrevePedido can run several times for one save and must therefore leave the pending rows
    // usable when it fails.
    if (!semGravar) {
        if (m_tipoPedido == QLatin1Char('C'))
            VinculaProdutosFornecedor();
        // Run again by itself when another user's save of the same items got in the way.
        GravaRepetindoConflitos(m_dm->Conexao(), [this] { EscrevePedido(); });
    }
    Fichario->setCurrentWidget(tsGeral);
    // The order is saved: a failing printout leaves the window as any save does and says why.
    QString erroImpressao;
    // The printout comes after the commit, so its error is only kept for the end. The window first
    // leaves edit mode, the message follows, and the save still returns true.
    if (m_salvaImprime) {
        try {
            ImprimePedido();
        } catch (const Exception& e) {
            erroImpressao = e.Message();
        }
    }
    AjustaCoresCabecalho(true);
    DefineModoEdicao(false);
    imCadeadoAberto->hide();
    imCadeadoFechado->hide();
    if (!erroImpressao.isEmpty())
        MostraMensagem(QStringLiteral("Erro ao imprimir pedido.\r\n") + erroImpressao, QStringLiteral("Erro"), 0);
    return true;
}

// Before an order is written, offers to link its products to the supplier where that link does not
// exist yet. Nothing to link, or a failing query, returns quietly and the save goes on.
void TfrmPedCompra::VinculaProdutosFornecedor()
{
    TZQuery* item = m_dm->Item;
    QList<TdmPedCompra::TChaveGrade> itens;
    // Colour and size are kept as variants, so a null stays different from an empty text; items
    // without a product are left out.
    PercorreLinhas(item, [&] {
        if (!Vazio(item, "CODMAT"))
            itens.append({Campo(item, "FILMAT"), Campo(item, "CODMAT"), Fld(item, "CODCOR").Value(), Fld(item, "CODTAM").Value()});
    });
    const QString filfor = Campo(m_dm->Pedido, "FILFOR");
    const QString codfor = Campo(m_dm->Pedido, "CODFOR");
    try {
        if (m_dm->AbreProdutosSemFornecedor(itens, filfor, codfor) == 0)
            return;
    } catch (const Exception&) {
        return;
    }
    TfrmProdXFor dialogo(m_dm->qrDin_ProdXFor, this);
    dialogo.exec();
    // The confirmation is read from a variable after the dialog has closed, not from the result of
    // exec. The dataset shown in the dialog is closed in either case.
    if (ProdutosFornecedorConfirmados)
        m_dm->VinculaProdutosFornecedor(filfor, codfor);
    m_dm->qrDin_ProdXFor->Close();
}

void TfrmPedCompra::SalvaIPIICM()
{
    // The supplier's key comes from the open supplier dataset, so AbreFornecedor must have run for
    // this order first; EscrevePedido does that before it writes the items.
    m_dm->SalvaIPIICM(Campo(m_dm->Fornecedor, "FILPAR"), Campo(m_dm->Fornecedor, "CODPAR"));
}

void TfrmPedCompra::SalvaDescontos()
{
    m_dm->SalvaDescontos(Campo(m_dm->Fornecedor, "FILPAR"), Campo(m_dm->Fornecedor, "CODPAR"));
}

// The grade items of the order, locked first and in key order: the rows the save shares
// with other orders of the same products (the supplier's taxes and discounts of each item,
// its price formation) are then written by one order at a time, whatever the order of the
// items in each.
void TfrmPedCompra::TravaItensGrade()
{
    // Must run inside the transaction, as its first step: locks taken outside would not last until
    // the commit. Items without a product have no row to lock and are skipped.
    TZQuery* item = m_dm->Item;
    QList<QVariantList> chaves;
    PercorreLinhas(item, [&] {
        if (!Vazio(item, "CODMAT"))
            chaves << QVariantList{Campo(item, "FILMAT"), Campo(item, "CODMAT"), Fld(item, "CODCOR").Value(),
                                   Fld(item, "CODTAM").Value()};
    });
    TravaLinhasEmOrdem(*m_dm->Conexao(), QStringLiteral("ZV_GRA"),
                       {QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM")},
                       chaves);
}

// Writes the whole order in one transaction: header, items, discounts, instalments, then what
// depends on them. Rows are written but stay marked as pending until the commit has succeeded, so
// after a rollback the same rows can be written again.
void TfrmPedCompra::EscrevePedido()
{
    TZQuery* ped = m_dm->Pedido;
    TZQuery* item = m_dm->Item;
    TZQuery* descItem = m_dm->quDescon;
    TZQuery* descPed = m_dm->qr_DescPed;
    TZQuery* cond = m_dm->Condicoes;
    // The state of the filter is remembered because it is switched off below to reach the discount
    // lines of all items; both the normal and the failing path restore it.
    const bool filtroDescontos = descItem->Filtered();
    TTransacaoEscopo transacao(*m_dm->Conexao());
    try {
        TravaItensGrade();
        EmEdicao(ped);
        // 1.
        if (m_tipoPedido == QLatin1Char('R')) {
            // A replenishment order returns to "A" at every save unless it is cancelled.
            if (Campo(ped, "FLGEST") != QLatin1String("C"))
                Fld(ped, "FLGEST").SetAsString(QStringLiteral("A"));
            Fld(ped, "TIPFOR").SetAsString(QStringLiteral("F"));
        }
        // 3.
        Fld(ped, "OBSERV").SetAsString(DBOBSERV->Rtf());
        Fld(ped, "ATU_EM").SetAsDateTime(ObtemDataHoraServidor());
        // 4. The supplier's addresses.
        m_dm->AbreEnderecos(Campo(ped, "FILFOR"), Campo(ped, "CODFOR"));
        if (m_dm->qrEnd->IsEmpty()) {
            cbEndereco->setEnabled(false);
        } else {
            m_dm->qrEnd->First();
            // An empty address list gets at least the first address, and an order without an
            // address takes that one. An address already chosen is kept and only selected in the
            // list when there are several.
            if (cbEndereco->count() == 0)
                cbEndereco->addItem(Campo(m_dm->qrEnd, "ENDERECO"), Fld(m_dm->qrEnd, "NUMEND").Value());
            if (Vazio(ped, "FILEND"))
                Fld(ped, "FILEND").SetAsString(Campo(m_dm->qrEnd, "CODFIL"));
            if (Fld(ped, "NUMEND").AsInteger() == 0)
                Fld(ped, "NUMEND").SetValue(Fld(m_dm->qrEnd, "NUMEND").Value());
            if (m_dm->qrEnd->RecordCount() > 1) {
                const int i = cbEndereco->findData(Fld(ped, "NUMEND").Value());
                if (i >= 0)
                    cbEndereco->setCurrentIndex(i);
            }
        }
        // 5-6.
        m_dm->AbreFornecedor(Campo(ped, "FILFOR"), Campo(ped, "CODFOR"));
        // An external number is drawn only when PEDEXT is blank, so saving again keeps the number.
        // It has to exist before the discard lines are written, since they use it in their key.
        const bool eletronico = !m_dm->Fornecedor->IsEmpty() && Campo(m_dm->Fornecedor, "PEDELE") == QLatin1String("T");
        if (FarmaciaAtiva && (ckDescarteManual->isChecked() || eletronico) && Vazio(ped, "PEDEXT"))
            Fld(ped, "PEDEXT").SetAsString(QString::number(m_dm->ProximoPedext(Campo(ped, "FILFOR"), Campo(ped, "CODFOR"))));
        // 8-10.
        if (Vazio(ped, "FILUSU")) {
            // The order keeps the user who first saved it; both fields are filled together and
            // only when the branch is blank.
            Fld(ped, "FILUSU").SetAsString(FilialUsuario);
            Fld(ped, "CODUSU").SetAsString(CodigoUsuario);
        }
        AtualizaSignat(true, Fld(ped, "SIGNAT"));
        // The totals are calculated before they are rounded and before the header is posted, so
        // the header written below already carries the final amounts.
        m_dm->CalculaTotaisPedido();
        // The totals as their two-decimal columns keep them, still adding up.
        m_dm->ArredondaTotaisPedido();
        // 11. Manually discarded items.
        if (ckDescarteManual->isChecked()) {
            PercorreLinhas(item, [&] {
                if (Fld(item, "QTDDES").AsFloat() > 0 && Fld(item, "QTDATE").AsInteger() != Fld(item, "QTDITE").AsInteger())
                    g_descarte ? g_descarte(*this) : GravaDescarte();
            });
            Fld(ped, "DATENV").SetAsDateTime(ObtemDataHoraServidor());
        }
        // 12. The header.
        ped->Post();
        Escreve(ped, rtModified | rtInserted);
        // 13. Items numbered again.
        ProtegeCamposItem(false);
        // The numbering also copies the order's key into each item and gives new items their
        // number, so it must come before the items are written. The protection is lifted only for
        // this walk.
        RenumeraLinhas(0);
        ProtegeCamposItem(true);
        // 14. Item discount lines deleted since the load.
        descItem->SetFiltered(false);
        Escreve(descItem, rtDeleted);
        // 15. Items: deleted, then modified, then inserted; the supplier keeps their taxes
        // and discounts.
        const auto memoria = [&](TZUpdateStatus) {
            SalvaDescontos();
            if (Campo(item, "IPIITE") != Campo(item, "ORGIPI") || Campo(item, "ICMITE") != Campo(item, "ORGICM"))
                SalvaIPIICM();
        };
        // Deletions go first, so that a key released by a removed item is free when another row
        // takes it.
        Escreve(item, rtDeleted);
        Escreve(item, rtModified, memoria);
        Escreve(item, rtInserted, memoria);
        // 17. The database gives the order its status.
        m_dm->MarcaStatusPedido(Campo(ped, "CODFIL"), Campo(ped, "NUMPED"));
        // 18-19. Discount lines of the items and of the order.
        Escreve(descItem, rtModified | rtInserted);
        descItem->SetFiltered(filtroDescontos);
        Escreve(descPed, rtDeleted);
        Escreve(descPed, rtModified | rtInserted);
        // 20. Instalments (their values bound, never turned into text).
        RenumeraLinhas(1);
        Escreve(cond, rtDeleted);
        Escreve(cond, rtModified);
        Escreve(cond, rtInserted);
        // 21. Price-formation data of the grade items.
        if (Campo(ped, "ATUPED") == QLatin1String("T")) {
            // The calls for all items are gathered and sent together after the walk. Items without
            // a complete key are skipped.
            TZLoteComandos lote(m_dm->Conexao());
            PercorreLinhas(item, [&] {
                if (!Vazio(item, "CODFIL") && !Vazio(item, "NUMPED") && !Fld(item, "NUMITE").IsNull())
                    m_dm->AtualizaFormacaoPreco(Campo(item, "CODFIL"), Campo(item, "NUMPED"), Fld(item, "NUMITE").AsInteger());
            });
            lote.Envia();
        }
        // 22. Customers' special orders follow the changed items (unless the authorisation
        // does it).
        if (!ConsultaPendenciaAutorizacao())
            AtualizaEncomendasPedido(objectName(), *item, QString());
        // Up to this point any exception undoes everything. The special orders are updated before
        // it, while the items are still marked as changed.
        transacao.Commit();
    } catch (...) {
        // Besides the rollback, the discount filter and the header's edit state come back, as Post
        // had ended the latter. The exception is passed on so that the caller can repeat the save
        // or report the error.
        transacao.Rollback();
        descItem->SetFiltered(filtroDescontos);
        if (ped->Active())
            EmEdicao(ped);
        throw;
    }
    // 23.
    for (TZQuery* q : {ped, item, descItem, descPed, cond})
        if (q->Active())
            q->CommitUpdates();
    // The key is copied before the order is opened again, because that call replaces the rows it
    // is read from.
    const QString codfil = Campo(ped, "CODFIL");
    const QString numped = Campo(ped, "NUMPED");
    m_dm->AbrePedido(codfil, numped);
    m_dm->FormataCabecalho();
    m_valorParcelamento = 0;
}

// Fills one row during the walk of RenumeraLinhas: an item for 0, an instalment for 1. The
// instalment is posted here, the item by the caller.
void TfrmPedCompra::PreencheLinha(int tipo)
{
    TZQuery* ped = m_dm->Pedido;
    if (tipo == 0) {
        TZQuery* item = m_dm->Item;
        EmEdicao(item);
        for (const char* c : {"CODFIL", "NUMPED", "CODMOE"})
            Fld(item, c).SetValue(Fld(ped, c).Value());
        // The time read once for the walk is used when there is one; otherwise the server is asked
        // for this row.
        Fld(item, "ATU_EM").SetAsDateTime(m_agoraRenumeracao.isValid() ? m_agoraRenumeracao : ObtemDataHoraServidor());
        // ORDITE is given anew to every row, so it follows the present order of the items. NUMITE
        // and SEQUEN are set only when missing, so an item keeps its identity when others are
        // removed.
        Fld(item, "ORDITE").SetAsInteger(ProximaOrdemItem());
        if (Fld(item, "NUMITE").AsInteger() == 0)
            Fld(item, "NUMITE").SetAsInteger(ProximoNumeroItem());
        if (Vazio(item, "SEQUEN"))
            Fld(item, "SEQUEN").SetAsString(m_dm->ProximaSequenciaItem());
        if (Fld(item, "IPIITE").IsNull())
            Fld(item, "IPIITE").SetAsFloat(0);
        // Where ICMS is mandatory an empty percentage stays null, so that ValidaPedido can still
        // see that it was not informed. Otherwise it becomes 0.
        if (Fld(item, "ICMITE").IsNull() && !m_obrigaIcms)
            Fld(item, "ICMITE").SetAsFloat(0);
        for (const char* c : {"BASICM", "VLRICM", "OUTICM", "ISEICM", "QTDCAN", "QTDENT", "VLRVEN"})
            if (Fld(item, c).IsNull())
                Fld(item, c).SetAsFloat(0);
    } else if (tipo == 1) {
        TZQuery* cond = m_dm->Condicoes;
        EmEdicao(cond);
        Fld(cond, "CODFIL").SetValue(Fld(ped, "CODFIL").Value());
        Fld(cond, "NUMPED").SetValue(Fld(ped, "NUMPED").Value());
        // The number is padded with a blank to two characters, " 1" to "99". The counter is raised
        // before use and must have been set to 0 before the first row, which RenumeraLinhas does.
        Fld(cond, "NUMPAR").SetAsString(QString::number(++m_condicoes).rightJustified(2, QLatin1Char(' ')));
        if (Fld(cond, "VLRPAR").IsNull())
            Fld(cond, "VLRPAR").SetAsFloat(0);
        if (Fld(cond, "DATVEN").IsNull())
            Fld(cond, "DATVEN").SetAsDateTime(ObtemDataHoraServidor());
        cond->Post();
    }
}

// Numbers the items for 0, the instalments for 1 and the order's discount lines for 2, which the
// data module handles by itself. For instalments it also produces their total and shows it in the
// grid's footer.
void TfrmPedCompra::RenumeraLinhas(int tipo)
{
    if (tipo == 2) {
        m_dm->RenumeraDescontosPedido();
        return;
    }
    TZQuery* q = tipo == 0 ? m_dm->Item : m_dm->Condicoes;
    // Cleared before the early return, so an order without instalments has a total of 0 and not
    // the one of an earlier walk.
    if (tipo == 1)
        m_valorParcelamento = 0;
    if (!q->Active() || q->IsEmpty())
        return;
    if (tipo == 0)
        m_ordite = 0;
    else
        m_condicoes = 0;
    q->CheckBrowseMode();
    // The server's time once for the whole walk.
    m_agoraRenumeracao = ObtemDataHoraServidor();
    // The destructor clears the stored time however the method ends, also by an exception. A later
    // row filled outside a walk then asks the server again and does not get an old time.
    struct Esquece {
        QDateTime& agora;
        ~Esquece() { agora = QDateTime(); }
    } esquece{m_agoraRenumeracao};
    PercorreLinhas(q, [&] {
        PreencheLinha(tipo);
        if (q->State() != TZDataSetState::dsBrowse)
            q->Post();
        if (tipo == 1)
            m_valorParcelamento += Fld(q, "VLRPAR").AsFloat();
    });
    if (tipo == 1)
        grCondicoes->DefineTextoRodape(QStringLiteral("VLRPAR"), FormatFloat(QStringLiteral("#,##0.00"), m_valorParcelamento));
}

// Removes the current item with its discount lines, numbers the rest and takes its amounts off the
// header. A delivered item and a read-only grid are left alone.
void TfrmPedCompra::btExcluiItemDeCompraClick()
{
    TZQuery* item = m_dm->Item;
    TZQuery* ped = m_dm->Pedido;
    if (!item->Active() || item->IsEmpty() || DBGridItens->ReadOnly)
        return;
    setUpdatesEnabled(false);
    item->DisableControls();
    try {
        if (Campo(item, "FLGEST") == QLatin1String("E")) {
            // Controls and painting are switched on before the message, so the window is drawn
            // normally behind it; this path leaves without reaching the restoration at the end.
            item->EnableControls();
            setUpdatesEnabled(true);
            MostraMensagem(QStringLiteral("Não é possível eliminar um item já entregue."), QStringLiteral("Aviso"), 2);
            return;
        }
        // A new row in which nothing was typed is just cancelled: it has no amounts in the totals
        // and no numbering to repair.
        if (item->State() == TZDataSetState::dsInsert && !item->Modified()) {
            item->Cancel();
        } else {
            // The amounts are read before the deletion, because afterwards the fields belong to
            // another row.
            const double q = Fld(item, "QTDPED").AsFloat();
            const double v = Fld(item, "VLRITE").AsFloat();
            const double i = Fld(item, "IPIITE").AsFloat();
            const double f = Fld(item, "VLRFRE").AsFloat();
            // The item's discount lines go with it.
            m_dm->FiltraDescontosItem();
            while (m_dm->quDescon->Active() && !m_dm->quDescon->IsEmpty())
                m_dm->quDescon->Delete();
            item->Delete();
            ProtegeCamposItem(false);
            RenumeraLinhas(0);
            ProtegeCamposItem(true);
            EmEdicao(ped);
            Fld(ped, "QTDTOT").SetAsFloat(Fld(ped, "QTDTOT").AsFloat() - q);
            Fld(ped, "VLRFRE").SetAsFloat(Fld(ped, "VLRFRE").AsFloat() - f);
            // The item's share of the total includes its IPI: a value of 200 with 10 percent takes
            // 220 off VLRTOT. The net value is calculated again afterwards from the reduced
            // fields.
            Fld(ped, "VLRTOT").SetAsFloat(Fld(ped, "VLRTOT").AsFloat() - (v + v * i / 100.0));
            CalcVlrLiqExit();
        }
    } catch (...) {
        item->EnableControls();
        setUpdatesEnabled(true);
        throw;
    }
    item->EnableControls();
    setUpdatesEnabled(true);
}

// Works only on a header in edit or insert state and otherwise does nothing, so callers that
// change header amounts must put it in edit first.
void TfrmPedCompra::CalcVlrLiqExit()
{
    TZQuery* ped = m_dm->Pedido;
    if (ped->State() != TZDataSetState::dsEdit && ped->State() != TZDataSetState::dsInsert)
        return;
    const Currency liquido = ValorLiquidoPedido(Fld(ped, "OUTTAX").AsCurrency(), Fld(ped, "VLRTOT").AsCurrency(),
                                                Fld(ped, "VLRFRE").AsCurrency(), Fld(ped, "VLRBON").AsCurrency(),
                                                Fld(ped, "DESCON").AsCurrency());
    Fld(ped, "VLRLIQ").SetAsCurrency(liquido);
}

void TfrmPedCompra::DBCODFORCustomDlg()
{
    // Two empty keys open the choice without a preset supplier, whereas leaving the field passes
    // the code typed there.
    SelecionaFornecedor(QString(), QString());
}

void TfrmPedCompra::DBCODFORExit()
{
    TZQuery* ped = m_dm->Pedido;
    if (ped->State() != TZDataSetState::dsEdit && ped->State() != TZDataSetState::dsInsert)
        return;
    SelecionaFornecedor(Campo(ped, "FILFOR"), CodigoFornecedorArmazenado(edCODFOR->text()));
}

// Sets the supplier of the order and everything that depends on it, and returns whether one was
// accepted. The two arguments are copied because the search may replace them with the supplier
// finally chosen.
bool TfrmPedCompra::SelecionaFornecedor(const QString& filial, const QString& codigo)
{
    TZQuery* ped = m_dm->Pedido;
    QString filfor = filial;
    QString codfor = codigo;
    bool aceito = false;
    {
        TfrmAchaPar busca(this);
        aceito = busca.LocalizaFornecedor(filfor, codfor);
    }
    // A purchase order may not go to a branch of the same company. The code is compared with its
    // padding, and the refusal clears CODFOR and then follows the path of a search without a
    // result.
    if (aceito && m_tipoPedido == QLatin1Char('C') && codfor == CodigoFilialPropria
        && MesmaEmpresa(Campo(ped, "CODFIL"), filfor)) {
        MostraMensagem(QStringLiteral("Não é permitido registrar pedido de compra para uma filial."), QStringLiteral("Aviso"), 0);
        EmEdicao(ped);
        Fld(ped, "CODFOR").SetValue(QVariant());
        edCODFOR->setFocus();
        aceito = false;
    }
    if (!aceito) {
        // Without a supplier there can be no address, so the list is emptied and both address
        // fields are reset. The signals of the list are blocked meanwhile, so that clearing it
        // triggers nothing.
        m_dm->qrEnd->Close();
        {
            const QSignalBlocker b(cbEndereco);
            cbEndereco->clear();
        }
        cbEndereco->setEnabled(false);
        EmEdicao(ped);
        Fld(ped, "FILEND").SetAsString(QString());
        Fld(ped, "NUMEND").SetAsInteger(0);
        return false;
    }
    // 4.
    const bool mudou = filfor != m_filforEntrada || codfor != m_codforEntrada;
    EmEdicao(ped);
    Fld(ped, "FILFOR").SetAsString(filfor);
    Fld(ped, "CODFOR").SetAsString(codfor);
    Fld(ped, "TIPFOR").SetAsString(QStringLiteral("F"));
    m_dm->AbreFornecedor(filfor, codfor);
    TZQuery* forn = m_dm->Fornecedor;
    edNomeFornecedor->setText(forn->IsEmpty() ? QString() : Campo(forn, "NOMCLI"));
    // The negotiation fields show only for a supplier with electronic orders. Their visibility
    // matters later, since ValidaPedido asks for the payment condition only when its field is not
    // hidden.
    ExibeCamposNegociacao(!forn->IsEmpty() && Campo(forn, "PEDELE") == QLatin1String("T"));
    // 5. The first address.
    {
        const QSignalBlocker b(cbEndereco);
        cbEndereco->setEnabled(true);
        cbEndereco->clear();
        m_dm->AbreEnderecos(filfor, codfor);
        if (m_dm->qrEnd->IsEmpty()) {
            cbEndereco->setEnabled(false);
        } else {
            for (m_dm->qrEnd->First(); !m_dm->qrEnd->Eof(); m_dm->qrEnd->Next())
                cbEndereco->addItem(Campo(m_dm->qrEnd, "ENDERECO"), Fld(m_dm->qrEnd, "NUMEND").Value());
            m_dm->qrEnd->First();
            cbEndereco->setCurrentIndex(0);
            // The first address becomes the order's address in the list and in the fields
            // together; the signals are blocked, so the fields have to be set here.
            Fld(ped, "FILEND").SetAsString(Campo(m_dm->qrEnd, "CODFIL"));
            Fld(ped, "NUMEND").SetValue(Fld(m_dm->qrEnd, "NUMEND").Value());
        }
    }
    if (!forn->IsEmpty()) {
        // 6. The supplier's notes.
        const QString notas = ConverteRtfTexto(Campo(forn, "OBSFOR"));
        if (!notas.trimmed().isEmpty() && m_editando)
            MostraMensagem(notas, QStringLiteral("Aviso"), 2);
        // 7. Delivery forecast from the lead time, only into an empty date.
        if (!Fld(forn, "PREENT").IsNull() && Fld(ped, "DATENT").IsNull() && !Fld(ped, "DATPED").IsNull())
            Fld(ped, "DATENT").SetAsDate(Fld(ped, "DATPED").AsDate().addDays(Fld(forn, "PREENT").AsInteger()));
        // 8. The supplier's usual discount (stored positive) or surcharge (negative).
        const double descon = Fld(forn, "DESCON").AsFloat();
        if (descon != 0 && mudou && m_dm->qr_DescPed->Active()) {
            try {
                TZQuery* linhas = m_dm->qr_DescPed;
                linhas->CheckBrowseMode();
                // The former supplier's lines are all removed before the new one is added, so the
                // two suppliers' discounts never add up.
                while (!linhas->IsEmpty())
                    linhas->Delete();
                linhas->Append();
                Fld(linhas, "DIGITAVEL").SetAsFloat(std::abs(descon));
                if (descon > 0) {
                    Fld(linhas, "TIPO").SetAsString(QStringLiteral("Acréscimo"));
                    Fld(linhas, "DESCON").SetAsFloat(-std::abs(descon));
                } else {
                    Fld(linhas, "TIPO").SetAsString(QStringLiteral("Desconto"));
                    Fld(linhas, "DESCON").SetAsFloat(std::abs(descon));
                }
                Fld(linhas, "TIPDES").SetValue(Fld(forn, "TIPDES").Value());
                linhas->Post();
                RenumeraLinhas(2);
                m_dm->CalculaDescontoPedido();
            } catch (const Exception&) {
            }
        }
    }
    // 9. Items priced for the old supplier.
    if (mudou && m_tipoPedido == QLatin1Char('C') && m_dm->Item->Active() && !m_dm->Item->IsEmpty()) {
        // Recalculating would overwrite values the buyer may have negotiated, so it happens only
        // after a yes. A replacement function takes precedence over the window's own
        // recalculation.
        if (MostraMensagem(QStringLiteral("Dados do fornecedor foram modificados.Deseja recalcular os valores e impostos dos itens?"),
                           QStringLiteral("Atenção"), 3)
            == idYes) {
            if (g_recalculaItens)
                g_recalculaItens(*this);
            else
                RecalculaItensFornecedor();
        }
    }
    // 10. The freight starts again from zero with the new supplier's policies.
    ZeraFretePedido();
    // The freight is reset and its policies are loaded even when the supplier is the same as
    // before; only after that is the supplier's key remembered for the next comparison.
    CarregaPoliticasFrete();
    m_filforEntrada = filfor;
    m_codforEntrada = codfor;
    return true;
}
