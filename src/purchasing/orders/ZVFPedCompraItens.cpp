// Products into the order's items: by the typed search code (supplier reference, grade
// reference, base reference, extra EAN, product code), by ticking grade items in the
// multi-selection, or through the wholesale colour-by-size entry.
#include "ZVFPedCompra.h"

#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFDigitacaoAtacado.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPRO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVUPedCompraRegras.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "zvflcref.h"

#include <QComboBox>
#include <QLineEdit>
#include <optional>

namespace {
QString Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); }
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }

// A row the entry drops: an unposted new row is cancelled, a stored one deleted.
void DescartaLinha(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else if (!q->IsEmpty())
        q->Delete();
}

// Copies the detail row's value into the item's field of the same name (or of `destino`).
void Copia(TZQuery* item, TZQuery* detalhe, const char* campo, const char* destino = nullptr)
{
    // A field missing from the detail, or a detail with no row, writes an empty value, so nothing
    // from the item's previous product stays behind. A field missing from the item is skipped.
    TZField* de = detalhe->FindField(QString::fromLatin1(campo));
    TZField* para = item->FindField(QString::fromLatin1(destino ? destino : campo));
    if (para)
        para->SetValue(de && !detalhe->IsEmpty() ? de->Value() : QVariant());
}
} // namespace

// Reruns the detail query for the product whose key is already in the item row. FILMAT, CODMAT,
// CODCOR and CODTAM are read from the item and not passed in, so the caller must write them first.
void TfrmPedCompra::AbreDetalheProduto()
{
    TZQuery* d = m_dm->Detalhe;
    TZQuery* item = m_dm->Item;
    d->Close();
    d->ParamByName(QStringLiteral("FILMAT")).SetAsString(Campo(item, "FILMAT"));
    d->ParamByName(QStringLiteral("CODMAT")).SetAsString(Campo(item, "CODMAT"));
    d->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(Fld(item, "CODCOR").AsInteger());
    d->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(Fld(item, "CODTAM").AsInteger());
    d->ParamByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    d->ParamByName(QStringLiteral("TIPPED")).SetAsString(QString(m_tipoPedido));
    const QString filfor = Campo(m_dm->Pedido, "FILFOR");
    d->ParamByName(QStringLiteral("FILIAL_PED")).SetAsString(filfor);
    // The supplier goes into the query only for an order of type 'C'. Other types send blanks
    // here, while FILIAL_PED receives the order's FILFOR in every case.
    d->ParamByName(QStringLiteral("FILFOR")).SetAsString(m_tipoPedido == QLatin1Char('C') ? filfor : QString());
    d->ParamByName(QStringLiteral("CODFOR")).SetAsString(m_tipoPedido == QLatin1Char('C') ? CodigoFornecedorArmazenado(edCODFOR->text())
                                                                                          : QString());
    const auto meses = MesesVendas(ObtemDataHoraServidor().date());
    for (int i = 0; i < 6; ++i) {
        d->ParamByName(QStringLiteral("DATINI%1").arg(i + 1)).SetAsDateTime(meses[i].first.startOfDay());
        d->ParamByName(QStringLiteral("DATFIM%1").arg(i + 1)).SetAsDateTime(meses[i].second.startOfDay());
    }
    // The overall range starts with the last pair and ends with the first, so it relies on
    // MesesVendas listing the months from newest to oldest.
    d->ParamByName(QStringLiteral("DATINI")).SetAsDateTime(meses[5].first.startOfDay());
    d->ParamByName(QStringLiteral("DATFIM")).SetAsDateTime(meses[0].second.startOfDay());
    const QString tabela = cbTabelaPreco->currentData().toString();
    // The combo's data joins the branch in the first three characters with the table number after
    // them: "00112" gives FILPRE "001" and CODPRE 12. With three characters or fewer, CODPRE goes
    // out as null.
    d->ParamByName(QStringLiteral("FILPRE")).SetAsString(tabela.left(3));
    d->ParamByName(QStringLiteral("CODPRE")).SetValue(tabela.size() > 3 ? QVariant(tabela.mid(3).toLongLong()) : QVariant());
    d->Open();
}

// Fills the current item row from a grade reference and leaves it for ConfirmaItem to post or
// drop. The steps depend on their order: the key feeds the detail query, the supplier's discount
// feeds the cost, and the quantity calculation runs last on the finished row.
void TfrmPedCompra::PreencheItemProduto(const QString& codigo, const QString& alternativo, TRetorno& retorno)
{
    TZQuery* item = m_dm->Item;
    TZQuery* d = m_dm->Detalhe;
    retorno = TRetorno();
    // 1. The grade key of the reference (colour and size 0 when it names none).
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    {
        // The block destroys the search form as soon as the key is known, before the row is
        // touched.
        TfrmAchaGra grade(this);
        grade.ObtemChaveGrade(codigo, filmat, codmat, codcor, codtam);
    }
    // From here each way out must lock the item fields again and re-enable the controls, which is
    // why the catch block repeats the two closing calls.
    item->DisableControls();
    try {
        // 2.
        ProtegeCamposItem(false);
        // Only a browsing row needs Edit. A freshly appended one stays in insert state, which
        // DescartaLinha later uses to choose between cancelling and deleting.
        if (item->State() == TZDataSetState::dsBrowse)
            item->Edit();
        if (Fld(item, "NUMITE").AsInteger() == 0 || item->IsEmpty())
            PreencheLinha(0);
        if (Campo(item, "FLGEST").trimmed().isEmpty())
            Fld(item, "FLGEST").SetAsString(QStringLiteral("A"));
        // The row keeps the code the user typed when there is one. Lines from the multi-selection
        // or the wholesale entry pass a blank alternative and show the reference itself.
        Fld(item, "CODBUS").SetAsString(alternativo.isEmpty() ? codigo : alternativo);
        // These four key fields must be in the row before AbreDetalheProduto runs, because it
        // reads them from there.
        Fld(item, "FILMAT").SetAsString(filmat);
        Fld(item, "CODMAT").SetAsString(codmat);
        Fld(item, "CODCOR").SetAsInteger(codcor);
        Fld(item, "CODTAM").SetAsInteger(codtam);
        // Read now because step 9 sets the flag to "F". Filling the same row a second time
        // therefore treats it as an ordinary item and replaces its values.
        const bool sugerido = Campo(item, "ICMIPI_SUG") == QLatin1String("T");
        const bool compra = m_tipoPedido == QLatin1Char('C');
        // 3. The supplier's row of the product: its taxes and cost discount.
        double daccus = 0;
        if (LocalizaProdutoFornecedor()) {
            TZQuery* f = m_dm->Fornecedor;
            daccus = Fld(f, "DACCUS").AsFloat();
            // The supplier row supplies the taxes for every order type other than 'C'. For type
            // 'C' it does so only when the acquisition mode is 'C' and the item is not from the
            // suggestion.
            if (!(compra && (m_modoValorAquisicao != QLatin1Char('C') || sugerido))) {
                Fld(item, "IPIITE").SetValue(Fld(f, "PERIPI").Value());
                if (!m_obrigaIcms)
                    Fld(item, "ICMITE").SetValue(Fld(f, "PERICM").Value());
                // A null base means the full 100 percent, while a stored zero is kept as zero.
                Fld(item, "PERBAS").SetAsFloat(Fld(f, "BASICM").IsNull() ? 100.0 : Fld(f, "BASICM").AsFloat());
            }
            // This discount lasts only for a suggested item of a type 'C' order, since step 8
            // writes VLRDES again for the others. With VLRBRU 200 and DACCUS 5 it is 10.
            if (daccus != 0)
                Fld(item, "VLRDES").SetAsCurrency(Currency::DoReal(Fld(item, "VLRBRU").AsCurrency().ParaReal() * daccus / 100));
        }
        // 4. The simulated taxes.
        if (compra && m_modoValorAquisicao == QLatin1Char('S') && !sugerido) {
            TZQuery* sim = m_dm->Simulado;
            sim->Close();
            sim->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
            // The product code is right-aligned with blanks to five characters, so "123" is sent
            // as two blanks and "123". A longer code is not cut.
            sim->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat.trimmed().rightJustified(5, QLatin1Char(' ')));
            sim->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
            sim->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
            sim->ParamByName(QStringLiteral("FILCMP")).SetAsString(m_filialCompraSimulacao);
            sim->ParamByName(QStringLiteral("FILFOR")).SetAsString(Campo(m_dm->Pedido, "FILFOR"));
            sim->ParamByName(QStringLiteral("CODFOR")).SetAsString(Campo(m_dm->Pedido, "CODFOR"));
            sim->ParamByName(QStringLiteral("UF_ORI")).SetAsString(UFFornecedor());
            sim->Open();
            // The first argument tells ImpostosSimulados whether the simulation returned a row at
            // all. Its result replaces all three tax fields in either case.
            const TImpostosItem t = ImpostosSimulados(!sim->IsEmpty(), Fld(sim, "BASIPI").AsFloat(), Fld(sim, "VLRIPI").AsFloat(),
                                                      Fld(sim, "PERICM").AsFloat(), Fld(sim, "REDICM").AsFloat());
            Fld(item, "IPIITE").SetAsFloat(t.IPIITE);
            Fld(item, "ICMITE").SetAsFloat(t.ICMITE);
            Fld(item, "PERBAS").SetAsFloat(t.PERBAS);
        }
        // 6. The product's detail row.
        AbreDetalheProduto();
        // A negative SIGNAT marks a deactivated product. The row is still filled completely;
        // Status 0 and the description only make ConfirmaItem ask the user before keeping it.
        if (!d->IsEmpty() && Fld(d, "SIGNAT").AsInteger() < 0) {
            retorno.Status = 0;
            retorno.Mensagem = Campo(d, "DESMAT") + QLatin1Char(' ') + Campo(d, "ESPMAT");
        }
        // 7.
        Fld(item, "NOVO_ITEM").SetAsString(QStringLiteral("T"));
        // DBCODBUSExit puts this copy back into CODBUS when a later typed code is not found.
        Fld(item, "OLD_CODBUS").SetAsString(Campo(item, "CODBUS"));
        for (const char* c : {"DESMAT", "ESPMAT", "UNICOM", "UNIMEDCOM", "DESMEDCOM", "DECIMA", "NOMDIV", "NOMITDIV", "NOMSUB",
                              "NOMITSUB", "REFPRO", "PRECOM"})
            Copia(item, d, c);
        // 8. The cost value becomes the unit value (unit values until a quantity is typed),
        // less the supplier's cost discount; an item of the suggestion keeps its value.
        if (!(compra && sugerido)) {
            // Without a detail row the cost starts from a zero Currency, so a product with no
            // detail does not inherit the previous product's price.
            const TCustoItem custo = CustoItem(d->IsEmpty() ? Currency() : Fld(d, "VALPRO").AsCurrency(), daccus);
            Fld(item, "VLRUNI").SetAsCurrency(custo.VLRUNI);
            Fld(item, "VLRBRU").SetAsCurrency(custo.VLRBRU);
            Fld(item, "VLRUSD").SetAsCurrency(custo.VLRUSD);
            Fld(item, "VLRDES").SetAsCurrency(custo.VLRDES);
        }
        // 9.
        Copia(item, d, "DATCOM");
        // The minimum quantity and the order point have different names in the detail and in the
        // item, hence the explicit destinations.
        Copia(item, d, "MINQTD", "QTDMIN");
        Copia(item, d, "QTDMAX");
        Copia(item, d, "PTOQTD", "PTOPED");
        for (const char* c : {"QTDREP", "REFBAS", "CODEXT", "QTDEST", "VOLUME", "VENDA1", "VENDA2", "VENDA3", "VENDA4", "VENDA5",
                              "VENDA6", "GIREST", "NOMFOR", "RESERV", "SALREA", "DOCUME", "DOCPAG", "OLDNUMPED", "OLDQTDCOM",
                              "PAGAMENTOS", "PRECOV", "USALOT", "QTDMUL", "TIPPRO", "PESLIQ", "PESBRU", "SUBFRE", "DESFRE",
                              "VALEST", "SIGNAT", "UNIVEN", "UNIMEDVEN", "DESMEDVEN", "VALCON"})
            Copia(item, d, c);
        Fld(item, "CODMUL").SetAsInteger(0);
        double vendas = 0;
        // The average divides by six even when some months had no sales: 30 in the first month, 30
        // in the sixth and none between give TOTVEN 60 and MEDVEN 10.
        for (int mes = 1; mes <= 6; ++mes)
            vendas += d->IsEmpty() ? 0.0 : d->FieldByName(QStringLiteral("VENDA%1").arg(mes)).AsFloat();
        Fld(item, "TOTVEN").SetAsFloat(vendas);
        Fld(item, "MEDVEN").SetAsFloat(vendas / 6);
        Fld(item, "ICMIPI_SUG").SetAsString(QStringLiteral("F"));
        // 10.
        CalculaQtdIte();
    } catch (...) {
        ProtegeCamposItem(true);
        item->EnableControls();
        throw;
    }
    ProtegeCamposItem(true);
    item->EnableControls();
}

void TfrmPedCompra::LocalizaGradeItem(const QString& referencia, const QString& codigo, TRetorno& retorno)
{
    // The search works on a copy, so the failure message can quote the reference as it was
    // received.
    QString ref = referencia;
    bool achou = false;
    {
        TfrmAchaGra grade(this);
        achou = grade.LocalizaGrade(ref);
    }
    if (achou) {
        PreencheItemProduto(ref, codigo, retorno);
    } else {
        retorno.Status = 0;
        retorno.Mensagem = QStringLiteral("Grade não localizada: ") + referencia;
    }
}

// Settles the row PreencheItemProduto has filled: true means it was kept and posted, false that it
// was dropped. An invalid `quantidade` leaves QTDPED as it is.
bool TfrmPedCompra::ConfirmaItem(const TRetorno& retorno, const QVariant& quantidade)
{
    TZQuery* item = m_dm->Item;
    if (retorno.Status == 2) {
        // An active product must also be allowed for purchase in the current branch. A refusal is
        // shown to the user and the row is removed.
        if (m_dm->ProdutoPermiteCompra(Campo(item, "FILMAT"), Campo(item, "CODMAT"), Fld(item, "CODCOR").Value(),
                                       Fld(item, "CODTAM").Value(), FilialAtual, 0)) {
            if (quantidade.isValid())
                Fld(item, "QTDPED").SetValue(quantidade);
            if (item->State() != TZDataSetState::dsBrowse)
                item->Post();
            return true;
        }
        MostraMensagem(QStringLiteral("Esse Produto não pode ser comprado nessa Filial!"), QStringLiteral("Aviso"), 2);
        DescartaLinha(item);
        return false;
    }
    // Any status other than 2 puts the decision to the user, and answering no drops the row.
    if (MostraMensagem(QStringLiteral("Produto ") + retorno.Mensagem + QStringLiteral(" está desativado.\r\n\r\nDeseja adicioná-lo mesmo assim?"),
                       QStringLiteral("Aviso"), 3)
        == idNo) {
        DescartaLinha(item);
        return false;
    }
    if (quantidade.isValid())
        Fld(item, "QTDPED").SetValue(quantidade);
    if (item->State() != TZDataSetState::dsBrowse)
        item->Post();
    return true;
}

// Each line splits at ';' into the reference and the quantity. The first line reuses the row the
// user is on and the others append their own, so three lines add two rows.
void TfrmPedCompra::IncluiLinhasAtacado(const QStringList& linhas)
{
    TZQuery* item = m_dm->Item;
    bool primeira = true;
    for (const QString& linha : linhas) {
        QVariant tabela;
        SeparaTextoMatriz(linha, QLatin1Char(';'), tabela);
        const QVariantList partes = tabela.toList();
        const QString referencia = partes.value(0).toList().value(0).toString();
        // The quantity as the entry wrote it, with the decimal comma.
        const QVariant quantidade = partes.value(1).toList().value(0).toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        if (!primeira) {
            // The previous row must be settled before a new one is appended.
            item->CheckBrowseMode();
            item->Append();
        }
        primeira = false;
        TRetorno r;
        PreencheItemProduto(referencia, QString(), r);
        // The quantity is always a valid number here, "12,5" arriving as 12.5, so QTDPED is always
        // written. Text that cannot be converted becomes 0.
        ConfirmaItem(r, quantidade);
    }
}

// Returns false when nothing was ticked, after cancelling the pending row, and the callers then
// skip FinalizaEntradaItens. `tipoMensagem` only selects the kind of message box.
bool TfrmPedCompra::SelecionaItensGrade(int tipoMensagem)
{
    TZQuery* item = m_dm->Item;
    QStringList lista;
    // With the setting off, the supplier arguments are blank and the order's supplier is not
    // passed to the selection.
    const bool filtra = m_dm->ChaveConfiguracao(QStringLiteral("FILTRA_FORNEC_PEDIDO"));
    {
        TfrmAchaGra grade(this);
        grade.SelecionaGrades(lista, false, false, filtra ? Campo(m_dm->Pedido, "FILFOR") : QString(),
                              filtra ? Campo(m_dm->Pedido, "CODFOR") : QString());
    }
    if (lista.isEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum Produto foi selecionado !"), QStringLiteral("Aviso"), tipoMensagem);
        item->Cancel();
        return false;
    }
    bool primeira = true;
    for (const QString& referencia : lista) {
        if (!primeira) {
            item->CheckBrowseMode();
            item->Append();
        }
        primeira = false;
        TRetorno r;
        PreencheItemProduto(referencia, QString(), r);
        ConfirmaItem(r);
    }
    return true;
}

void TfrmPedCompra::FinalizaEntradaItens()
{
    TZQuery* item = m_dm->Item;
    // A row still being edited is posted first so that the renumbering works on stored rows.
    if (item->Active() && item->State() != TZDataSetState::dsBrowse)
        item->Post();
    ProtegeCamposItem(false);
    RenumeraLinhas(0);
    ProtegeCamposItem(true);
    if (item->Active() && !item->IsEmpty())
        item->Last();
    DBGridItens->VaiParaCampo(QStringLiteral("REFPRO"));
}

void TfrmPedCompra::DBCODBUSExit()
{
    TZQuery* item = m_dm->Item;
    // The flag is shared with DBCODBUSCustomDlg and stops one entry from starting inside another.
    // Each exit after it is set must clear it, otherwise both handlers would ignore the user from
    // then on.
    if (m_entrandoItem || DBGridItens->ReadOnly || !item->Active()
        || (item->State() != TZDataSetState::dsEdit && item->State() != TZDataSetState::dsInsert))
        return;
    m_entrandoItem = true;
    const QString filfor = Campo(m_dm->Pedido, "FILFOR");
    const QString codfor = Campo(m_dm->Pedido, "CODFOR");
    const QString tipfor = Campo(m_dm->Pedido, "TIPFOR");
    try {
        QString codigo = Campo(item, "CODBUS").trimmed();
        if (!codigo.isEmpty() && VerificaDigitacaoAtacado(FilialAtual)) {
            // 1. The wholesale entry.
            const std::optional<QStringList> lista = TfrmDigitacaoAtacado::DigitaGrade(codigo, filfor, codfor, tipfor, this);
            // No list, or an empty one, adds nothing, but the closing steps below still run.
            if (lista && !lista->isEmpty()) {
                // A list whose first line is blank carries no colour and size lines, so the code
                // is treated as a single grade reference.
                if (!lista->first().isEmpty()) {
                    IncluiLinhasAtacado(*lista);
                } else {
                    TRetorno r;
                    LocalizaGradeItem(codigo, Campo(item, "CODBUS").trimmed(), r);
                    ConfirmaItem(r);
                }
            }
        } else if (!codigo.isEmpty()) {
            // 2. The reference search resolves what was typed.
            const QString digitado = codigo;
            bool achou = false;
            {
                TfrmAchaRef referencias(this);
                // The search replaces `codigo` with the reference it resolved, while `digitado`
                // keeps the typed text that will be stored in CODBUS.
                achou = referencias.LocalizaReferencia(codigo, filfor, codfor, tipfor);
            }
            if (!achou) {
                ProtegeCamposItem(false);
                // The rejected code gives way to the last accepted one. The early return leaves
                // the row in edit state, without posting or renumbering.
                Fld(item, "CODBUS").SetValue(Fld(item, "OLD_CODBUS").Value());
                ProtegeCamposItem(true);
                m_entrandoItem = false;
                return;
            }
            TRetorno r;
            LocalizaGradeItem(codigo, digitado, r);
            ConfirmaItem(r);
        } else {
            // 3. The multi-selection of grade items.
            if (!SelecionaItensGrade(1)) {
                m_entrandoItem = false;
                return;
            }
        }
        FinalizaEntradaItens();
    } catch (...) {
        m_entrandoItem = false;
        throw;
    }
    m_entrandoItem = false;
}

void TfrmPedCompra::DBCODBUSCustomDlg()
{
    TZQuery* item = m_dm->Item;
    if (m_entrandoItem || DBGridItens->ReadOnly || !item->Active())
        return;
    m_entrandoItem = true;
    // Unlike the exit handler, the button can be used on a browsing row, so it opens one for
    // writing: a new row in an empty order, otherwise the current one.
    if (item->State() == TZDataSetState::dsBrowse) {
        if (item->IsEmpty())
            item->Append();
        else
            item->Edit();
    }
    const QString filfor = Campo(m_dm->Pedido, "FILFOR");
    const QString codfor = Campo(m_dm->Pedido, "CODFOR");
    const QString tipfor = Campo(m_dm->Pedido, "TIPFOR");
    try {
        if (VerificaDigitacaoAtacado(FilialAtual)) {
            // The product first, then its colours and sizes.
            QString filmat, codmat;
            bool achou = false;
            {
                TfrmAchaPro produtos(this);
                achou = produtos.LocalizaProduto(filmat, codmat);
            }
            if (!achou) {
                MostraMensagem(QStringLiteral("Nenhum Produto foi selecionado !"), QStringLiteral("Aviso"), 2);
                // Undoes the append or edit started above, so closing the search without a product
                // leaves no blank row.
                item->Cancel();
                m_entrandoItem = false;
                return;
            }
            // The wholesale entry works from a reference, so the chosen product key is converted
            // to its base reference first.
            QString codigo = m_dm->ReferenciaBase(filmat, codmat);
            const std::optional<QStringList> lista = TfrmDigitacaoAtacado::DigitaGrade(codigo, filfor, codfor, tipfor, this);
            if (lista && !lista->isEmpty()) {
                if (!lista->first().isEmpty()) {
                    IncluiLinhasAtacado(*lista);
                } else {
                    TRetorno r;
                    LocalizaGradeItem(codigo, QString(), r);
                    if (r.Status == 2)
                        ConfirmaItem(r);
                }
            }
        } else {
            if (!SelecionaItensGrade(2)) {
                m_entrandoItem = false;
                return;
            }
        }
        FinalizaEntradaItens();
    } catch (...) {
        // The flag is cleared before the exception goes on, so an error in one entry does not
        // block the next.
        m_entrandoItem = false;
        throw;
    }
    m_entrandoItem = false;
}
