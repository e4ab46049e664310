// What the item grid does after the buyer typed a column: the value chain of the row, the
// order multiple, the ICMS base and values, the entry branch, the attended quantity of a
// manual discard and the lot; the volume footer, the entry-branch filter and the discard
// lines sent to the supplier's system.
#include "ZVFPedCompra.h"

#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFLCLOT.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVUPedCompraRegras.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>
#include <QPalette>

namespace {
// Fld hands back the live field of the dataset's current row, so a value set through it lands in
// the row at once; Campo is the read-only text form of the same lookup.
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString Campo(TZQuery* q, const char* nome) { return Fld(q, nome).AsString(); }

// Takes a snapshot of the value fields of the current row. Passo compares the result of a step
// with this snapshot, so it has to be taken before the step runs.
TValoresItemPedido LeValores(TZQuery* item)
{
    TValoresItemPedido v;
    v.QTDPED = Fld(item, "QTDPED").AsFloat();
    v.VALCON = Fld(item, "VALCON").AsFloat();
    v.VLRUNI = Fld(item, "VLRUNI").AsCurrency();
    v.VLRUSD = Fld(item, "VLRUSD").AsCurrency();
    v.VLRBRU = Fld(item, "VLRBRU").AsCurrency();
    v.VLRDES = Fld(item, "VLRDES").AsCurrency();
    v.VLRITE = Fld(item, "VLRITE").AsCurrency();
    return v;
}

// Writes the values a step changed, and fills the empty ones.
void EscreveValores(TZQuery* item, const TValoresItemPedido& antes, const TValoresItemPedido& v)
{
    // A field is written only when the step changed its value or when it is still null. After one
    // pass none of the five values is null, even where the result is zero. QTDPED and VALCON are
    // inputs only: a step that altered them in the structure would not change the row.
    const auto escreve = [item](const char* nome, Currency a, Currency b) {
        if (a != b || Fld(item, nome).IsNull())
            Fld(item, nome).SetAsCurrency(b);
    };
    escreve("VLRUNI", antes.VLRUNI, v.VLRUNI);
    escreve("VLRUSD", antes.VLRUSD, v.VLRUSD);
    escreve("VLRBRU", antes.VLRBRU, v.VLRBRU);
    escreve("VLRDES", antes.VLRDES, v.VLRDES);
    escreve("VLRITE", antes.VLRITE, v.VLRITE);
}

// Each chain step of the grid works on the row as it stands and writes it back at once.
template <typename F> void Passo(TZQuery* item, F&& f)
{
    // Two copies are kept: `antes` stays as read and `v` is worked on, which is what lets
    // EscreveValores leave the untouched fields alone. The next Passo reads the row again, so it
    // starts from what the fields actually hold.
    const TValoresItemPedido antes = LeValores(item);
    TValoresItemPedido v = antes;
    f(v);
    EscreveValores(item, antes, v);
}

// Case is ignored because DBGridItensFieldChanged passes the field name as the dataset gives it,
// while RegrasCampoItem passes it in upper case.
bool Um(const QString& campo, std::initializer_list<const char*> nomes)
{
    for (const char* n : nomes)
        if (campo.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

// QTDITE is the ordered quantity times the conversion factor, and a factor of zero or less counts
// as 1: QTDPED 5 with VALCON 12 gives 60, with VALCON 0 it gives 5. The field's read-only flag is
// lifted for the write and put back as it was found, so the caller's protection survives.
void TfrmPedCompra::CalculaQtdIte()
{
    TZQuery* item = m_dm->Item;
    TZField& f = Fld(item, "QTDITE");
    const bool ro = f.ReadOnly;
    f.ReadOnly = false;
    const double valcon = Fld(item, "VALCON").AsFloat();
    f.SetAsFloat(Fld(item, "QTDPED").AsFloat() * (valcon > 0 ? valcon : 1));
    f.ReadOnly = ro;
}

// Gives the rest of the class one step of the chain on the current row, with the same read,
// compare and write-back as the grid's own rules.
void TfrmPedCompra::AplicaCadeiaItem(const std::function<void(TValoresItemPedido&)>& passos)
{
    Passo(m_dm->Item, passos);
}

void TfrmPedCompra::DBGridItensFieldChanged(const QString& campo)
{
    TZQuery* item = m_dm->Item;
    // Nothing runs while the rules are already at work or the row is not being edited. The rules
    // write many fields of the same row, and m_regrasGrade keeps those writes from starting the
    // rules again through this handler.
    if (m_regrasGrade || !item->Active() || (item->State() != TZDataSetState::dsEdit && item->State() != TZDataSetState::dsInsert))
        return;
    m_regrasGrade = true;
    // The protection state is remembered because the rules write columns the buyer may not edit;
    // it is restored to this value, not simply switched on.
    const bool protegido = m_protegido;
    ProtegeCamposItem(false);
    item->DisableControls();
    bool seguiu = true;
    try {
        // False means that the typed quantity was refused, and then the freight below is not
        // recalculated.
        seguiu = RegrasCampoItem(campo);
    } catch (...) {
        // The same three restorations as on the normal path. Without them a failing rule would
        // leave the controls disabled, the columns unprotected and the guard set, and no later
        // change would run its rules.
        item->EnableControls();
        ProtegeCamposItem(protegido);
        m_regrasGrade = false;
        throw;
    }
    item->EnableControls();
    ProtegeCamposItem(protegido);
    m_regrasGrade = false;
    // 3. A value that the freight depends on: totals and freight again, silently; the
    // freight walks the items, so the row's other rules have run before it. A quantity
    // refused as not a multiple ends the change where it was refused.
    if (seguiu && Um(campo, {"VLRITE", "VLRUNI", "QTDPED", "VALCON"}))
        RecalculaFreteItem();
    pm_ReplicarPopup();
}

// Works only for an order with a freight policy: a null, zero or negative PED_CODFRE ends it at
// once. The two false arguments belong to the silent run, and its result decides whether the row
// keeps a freight.
void TfrmPedCompra::RecalculaFreteItem()
{
    TZQuery* ped = m_dm->Pedido;
    const QVariant politica = Fld(ped, "PED_CODFRE").Value();
    if (politica.isNull() || politica.toLongLong() <= 0)
        return;
    TZQuery* item = m_dm->Item;
    // The pending edit is settled before the bookmark is taken, because the totals and the freight
    // walk the items and would otherwise move away from a row still being edited.
    item->CheckBrowseMode();
    const TZBookmark marca = item->GetBookmark();
    CalculaTotaisPedido();
    // When no freight could be calculated, the row just typed gets VLRFRE 0 instead of keeping the
    // amount of its former values. The bookmark is tested first since the walk may have left it
    // without a row.
    if (!CalculaFretePedido(false, false) && item->BookmarkValid(marca)) {
        item->GotoBookmark(marca);
        TZField& f = Fld(item, "VLRFRE");
        item->Edit();
        const bool ro = f.ReadOnly;
        f.ReadOnly = false;
        f.SetAsFloat(0);
        f.ReadOnly = ro;
        item->Post();
    }
}

// Runs the numbered rules in a fixed order, because later ones read fields that earlier ones
// write. The caller must have the row in edit or insert state, the protection lifted and the guard
// set. It returns false only for a quantity that is not an accepted multiple; other refusals
// correct the field and go on.
bool TfrmPedCompra::RegrasCampoItem(const QString& nome)
{
    TZQuery* item = m_dm->Item;
    TZField& f = item->FieldByName(nome);
    const QString campo = f.FieldName().toUpper();

    // 1. An emptied cell becomes 0 (the search code and the lot have rules of their own).
    if (f.AsString().isEmpty() && !Um(campo, {"DATREB", "ICMITE", "CODBUS", "NUMLOT"}) && !m_obrigaIcms)
        f.SetValue(f.Numerico() ? QVariant(0) : QVariant(QStringLiteral("0")));

    // 2. The value chain of the column ("empty" is read before the chain writes).
    const bool desVazio = Fld(item, "VLRDES").IsNull(), uniVazio = Fld(item, "VLRUNI").IsNull(),
               bruVazio = Fld(item, "VLRBRU").IsNull(), usdVazio = Fld(item, "VLRUSD").IsNull();
    // A new quantity has two paths. A row that already has a value is revalued for the new
    // quantity; a row whose VLRITE is still zero is priced from its unit value and gets its
    // attended quantity and the supplier's discount.
    if (campo == QLatin1String("QTDPED")) {
        const double qtdmul = Fld(item, "QTDMUL").AsFloat();
        if (!QuantidadeMultiplaAceita(Fld(item, "QTDPED").AsFloat(), qtdmul)) {
            MostraMensagem(MensagemQuantidadeMultipla(qtdmul), QStringLiteral("Aviso"), 1);
            // The refused quantity becomes 0 and the method stops here, so neither the value chain
            // nor the ICMS, branch and footer rules run for it.
            Fld(item, "QTDPED").SetAsFloat(0);
            return false;
        }
        if (Fld(item, "VLRITE").AsCurrency() != Currency()) {
            // Here the values are adjusted before QTDITE is renewed, while the other path renews
            // QTDITE first.
            Passo(item, [](TValoresItemPedido& v) { RevaloraQuantidade(v); });
            CalculaQtdIte();
        } else {
            CalculaQtdIte();
            // The steps inside one lambda share `v`, so each reads what the one before it left,
            // and changing their order changes the result.
            Passo(item, [](TValoresItemPedido& v) {
                CalculaVlrIte(v, 1);
                CalculaVlrBru(v, 1);
                CalculaVlrUsd(v);
            });
            // The flags were read before the chain because the first Passo fills null values, zero
            // included; a test of the field at this point would find it filled. A discount or unit
            // value the row already had is kept.
            if (desVazio)
                Passo(item, [](TValoresItemPedido& v) { CalculaVlrDes(v); });
            if (uniVazio)
                Passo(item, [](TValoresItemPedido& v) { CalculaVlrUni(v); });
            // On the first quantity the whole order line counts as attended. A later change of
            // QTDPED takes the other path and leaves QTDATE alone.
            Fld(item, "QTDATE").SetValue(Fld(item, "QTDPED").Value());
            // The supplier's cost discount on the first quantity.
            if (LocalizaProdutoFornecedor()) {
                // LocalizaProdutoFornecedor has left the supplier dataset on the matching product,
                // so DACCUS is read from that row and no other navigation may come in between.
                const double daccus = Fld(m_dm->Fornecedor, "DACCUS").AsFloat();
                if (daccus != 0) {
                    // The discount is a percentage of the gross value: VLRBRU 200.00 with DACCUS 5
                    // gives VLRDES 10.00. The item value and the unit value are then derived
                    // again, since they were calculated before this discount existed.
                    Fld(item, "VLRDES").SetAsCurrency(
                        Currency::DoReal(Fld(item, "VLRBRU").AsCurrency().ParaReal() * daccus / 100));
                    Passo(item, [](TValoresItemPedido& v) {
                        CalculaVlrIte(v, 2);
                        CalculaVlrUni(v);
                    });
                }
            }
        }
    } else if (campo == QLatin1String("VLRUNI")) {
        // The unit value is the starting point here, so the item value comes first and the gross,
        // discount and dollar values follow from it.
        Passo(item, [](TValoresItemPedido& v) {
            CalculaVlrIte(v, 1);
            CalculaVlrBru(v, 2);
            CalculaVlrDes(v);
            CalculaVlrUsd(v);
        });
    } else if (campo == QLatin1String("VLRBRU")) {
        Passo(item, [](TValoresItemPedido& v) {
            CalculaVlrIte(v, 2);
            CalculaVlrUni(v);
            CalculaVlrUsd(v);
        });
        if (desVazio)
            Passo(item, [](TValoresItemPedido& v) { CalculaVlrDes(v); });
    } else if (campo == QLatin1String("VLRDES") || campo == QLatin1String("VLRITE")) {
        // Discount and item value determine each other: typing one derives the other, and the unit
        // value follows in both cases. Gross and dollar values are filled only if they were empty
        // before the change.
        if (campo == QLatin1String("VLRDES"))
            Passo(item, [](TValoresItemPedido& v) {
                CalculaVlrIte(v, 2);
                CalculaVlrUni(v);
            });
        else
            Passo(item, [](TValoresItemPedido& v) {
                CalculaVlrDes(v);
                CalculaVlrUni(v);
            });
        if (bruVazio)
            Passo(item, [](TValoresItemPedido& v) { CalculaVlrBru(v, 2); });
        if (usdVazio)
            Passo(item, [](TValoresItemPedido& v) { CalculaVlrUsd(v); });
    } else if (campo == QLatin1String("VLRUSD")) {
        // A typed dollar value is first turned into the gross value, and the rest of the chain
        // starts from there.
        Passo(item, [](TValoresItemPedido& v) {
            CalculaVlrBru(v, 1);
            CalculaVlrIte(v, 2);
            CalculaVlrUni(v);
        });
        if (desVazio)
            Passo(item, [](TValoresItemPedido& v) { CalculaVlrDes(v); });
    } else if (campo == QLatin1String("VALCON")) {
        if (Fld(item, "VALCON").AsFloat() <= 0) {
            MostraMensagem(QStringLiteral("Fator de Conversão deve ser maior que 0."), QStringLiteral("Aviso"), 1);
            // A refused factor goes back to the value the row had before the edit, or to 1 when
            // that was not positive either: typing 0 over 12 restores 12, typing it over an empty
            // factor leaves 1. The chain below then runs with a usable factor.
            const double antigo = Fld(item, "VALCON").OldValue().toDouble();
            Fld(item, "VALCON").SetAsFloat(antigo > 0 ? antigo : 1);
        }
        CalculaQtdIte();
        Passo(item, [](TValoresItemPedido& v) {
            CalculaVlrIte(v, 1);
            CalculaVlrBru(v, 1);
            CalculaVlrUsd(v);
        });
    }

    // 4. The ICMS percentage.
    if (campo == QLatin1String("ICMITE") && Fld(item, "ICMITE").AsFloat() > 100) {
        MostraMensagem(QStringLiteral("Porcentagem de ICMS deve ser menor ou igual a 100"), QStringLiteral("Aviso"), 1);
        const QVariant antigo = Fld(item, "ICMITE").OldValue();
        // `ok` tells a previous percentage from none at all: typing 120 over 18 puts 18 back, and
        // an old value that cannot be read as a number gives 0.
        bool ok = false;
        const double valor = antigo.toDouble(&ok);
        Fld(item, "ICMITE").SetAsFloat(ok ? valor : 0);
    }
    // 5. to 7. The ICMS base, its value and the value outside the base. An edit of any value
    // of the chain changes VLRITE, so it recomputes them too.
    const bool valorMudou = Um(campo, {"VLRITE", "QTDPED", "VALCON", "VLRUNI", "VLRBRU", "VLRDES", "VLRUSD"});
    if (valorMudou) {
        // The normalised percentage is written back to the row before it is used, so PERBAS and
        // BASICM agree with each other.
        const double perbas = PercentualBaseIcms(Fld(item, "PERBAS").AsFloat());
        Fld(item, "PERBAS").SetAsFloat(perbas);
        Fld(item, "BASICM").SetAsCurrency(BaseIcms(perbas, Fld(item, "VLRITE").AsCurrency()));
    }
    // The three amounts are refreshed in the order base, tax, remainder, each from the fields just
    // written. A typed BASICM therefore renews VLRICM and OUTICM without being overwritten, and a
    // typed VLRICM is kept and renews only OUTICM.
    if (valorMudou || Um(campo, {"BASICM", "ICMITE"}))
        Fld(item, "VLRICM").SetAsCurrency(ValorIcms(Fld(item, "ICMITE").AsFloat(), Fld(item, "BASICM").AsCurrency()));
    if (valorMudou || Um(campo, {"BASICM", "ICMITE", "VLRICM"}))
        Fld(item, "OUTICM").SetAsCurrency(OutrasIcms(Fld(item, "VLRITE").AsCurrency(), Fld(item, "BASICM").AsCurrency()));

    // 8. The entry branch.
    if (Fld(item, "FILENT").AsString().trimmed().isEmpty()) {
        // An item without an entry branch takes the branch the grid is filtered by, so that it
        // stays in the filtered view; without an active filter it takes the branch of the order. A
        // branch already filled in is not touched.
        const QString filtro = cbFilialEntrega->currentData().toString();
        Fld(item, "FILENT").SetAsString(ckFiltroFilialEntrega->isChecked() && !filtro.trimmed().isEmpty()
                                            ? filtro
                                            : Campo(m_dm->Pedido, "CODFIL"));
    }

    // 9. The attended quantity of a manual discard.
    if (campo == QLatin1String("QTDATE") && !ValidaDescarte())
        Fld(item, "QTDATE").SetValue(Fld(item, "QTDATE").OldValue());

    // 10. The lot.
    if (campo == QLatin1String("NUMLOT")) {
        // A lot can be searched only for a known product, so both parts of the product key must be
        // filled. Otherwise the typed number is removed together with the lot key.
        if (!Campo(item, "FILMAT").trimmed().isEmpty() && !Campo(item, "CODMAT").trimmed().isEmpty()) {
            db_NUMLOTCustomDlg(true);
        } else {
            MostraMensagem(QStringLiteral("Informe um produto válido!"), QStringLiteral("Aviso"), 1);
            for (const char* c : {"FILLOT", "SEQLOT", "NUMLOT"})
                Fld(item, c).Clear();
        }
    }

    // 11.
    Fld(item, "TOTMTC").SetAsFloat(CalculaTOTMTC(Fld(item, "QTDPED").AsFloat(), Fld(item, "VOLUME").AsFloat()));
    // The footer comes after TOTMTC has been written, because CalculaFooter reads the edited row
    // from that field.
    if (m_tipoPedido == QLatin1Char('C'))
        CalculaFooter();
    AtualizaBotoesItens();
    return true;
}

// Looks for the item's product, colour and size among the supplier's rows. On success the dataset
// stays on the row found, which the caller relies on; on failure after a search it stands at the
// end. A closed dataset or an item without a product key gives false.
bool TfrmPedCompra::LocalizaProdutoFornecedor()
{
    TZQuery* f = m_dm->Fornecedor;
    TZQuery* item = m_dm->Item;
    if (!f->Active())
        return false;
    const QString filmat = Campo(item, "FILMAT").trimmed();
    const QString codmat = Campo(item, "CODMAT").trimmed();
    const qint64 codcor = Fld(item, "CODCOR").AsInteger();
    const qint64 codtam = Fld(item, "CODTAM").AsInteger();
    if (filmat.isEmpty() || codmat.isEmpty())
        return false;
    // The null test on CODCOR keeps a supplier row without a colour from matching an item whose
    // colour reads as 0.
    for (f->First(); !f->Eof(); f->Next())
        if (Campo(f, "FILMAT").trimmed() == filmat && Campo(f, "CODMAT").trimmed() == codmat
            && Fld(f, "CODCOR").AsInteger() == codcor && Fld(f, "CODTAM").AsInteger() == codtam && !Fld(f, "CODCOR").IsNull())
            return true;
    return false;
}

void TfrmPedCompra::CalculaFooter()
{
    // The rows are read where they stand: the row being typed is neither posted nor left.
    TZQuery* item = m_dm->Item;
    // The sum starts from zero each time, so a closed or empty item dataset shows 0.00 instead of
    // the previous total.
    m_totalVolume = Currency();
    if (item->Active() && !item->IsEmpty()) {
        const int coluna = item->IndiceCampo(QStringLiteral("TOTMTC"));
        // RecNo counts from 1 and the row index from 0. The edited row is taken from its field,
        // which holds the value just calculated, and the others from the stored rows, so the
        // cursor never moves.
        const int atual = item->RecNo() - 1;
        for (int linha = 0; linha < item->RecordCount(); ++linha)
            m_totalVolume += linha == atual ? Fld(item, "TOTMTC").AsCurrency() : CurrencyDeVariant(item->ValorLinha(linha, coluna));
    }
    DBGridItensUpdateFooter();
}

void TfrmPedCompra::DBGridItensUpdateFooter()
{
    DBGridItens->DefineTextoRodape(QStringLiteral("TOTMTC"), FormatFloat(QStringLiteral("#,##0.00"), m_totalVolume.ParaReal()));
}

// Shows only the items of the chosen entry branch. Without the check mark, a chosen branch or an
// open dataset it returns and changes nothing.
void TfrmPedCompra::FiltraFilialEntrega()
{
    TZQuery* item = m_dm->Item;
    const QString filial = cbFilialEntrega->currentData().toString();
    if (!ckFiltroFilialEntrega->isChecked() || filial.trimmed().isEmpty() || !item->Active())
        return;
    // The row being edited is settled first, as the new filter may hide it.
    item->CheckBrowseMode();
    // The branch is captured by value, so the filter goes on comparing with the branch chosen at
    // this moment. Another choice in the list comes back here through its signal and installs a
    // new one.
    item->OnFilterRecord = [filial](TZQuery& q) { return q.FieldByName(QStringLiteral("FILENT")).AsString() == filial; };
    item->SetFiltered(true);
    item->Refiltra();
}

// Undoes everything the filter switched on: the list turns grey and disabled, all items show again
// and the check mark goes.
void TfrmPedCompra::LimpaFiltroFilialEntrega()
{
    TZQuery* item = m_dm->Item;
    QPalette p = cbFilialEntrega->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    cbFilialEntrega->setPalette(p);
    cbFilialEntrega->setEnabled(false);
    if (item->Active() && item->Filtered()) {
        item->SetFiltered(false);
        item->OnFilterRecord = nullptr;
    }
    // Clearing the mark would emit toggled and lead back here through chkFilialEntClick, so the
    // signal is held until the end of the method.
    const QSignalBlocker bloqueio(ckFiltroFilialEntrega);
    ckFiltroFilialEntrega->setChecked(false);
}

// The check box drives both directions. Unchecking it from code has the same effect as a click,
// which OkBtnClick uses to bring back all items before the save.
void TfrmPedCompra::chkFilialEntClick()
{
    if (!ckFiltroFilialEntrega->isChecked()) {
        LimpaFiltroFilialEntrega();
        return;
    }
    cbFilialEntrega->setEnabled(true);
    cbFilialEntrega->setPalette(QPalette());
    FiltraFilialEntrega();
}

namespace {
// ValidaDescarte, GravaDescarte and ExisteDescarte all build their key from these two helpers, so
// a change of format here applies to writing and looking up alike. The branch goes in untrimmed,
// the supplier code trimmed.
QString ChaveFornecedorDescarte(TZQuery* ped) { return Campo(ped, "FILFOR") + Campo(ped, "CODFOR").trimmed(); }
// The external order number is filled with zeros on the left to 12 characters: "123" becomes
// "000000000123". A longer number is not cut.
QString NumeroExternoDescarte(TZQuery* ped) { return Campo(ped, "PEDEXT").trimmed().rightJustified(12, QLatin1Char('0')); }
} // namespace

// Decides whether the attended quantity typed in the row may stand. On false the caller puts the
// old QTDATE back; on true QTDDES has been written as well. An item without REFPRO is refused
// without a message.
bool TfrmPedCompra::ValidaDescarte()
{
    TZQuery* item = m_dm->Item;
    TZQuery* ped = m_dm->Pedido;
    if (Campo(item, "REFPRO").trimmed().isEmpty())
        return false;
    TZQuery q(m_dm->Conexao());
    // COALESCE makes the sum 0 when there is no row, so the result can be read directly. Only
    // lines with STATUS '0' count: a pending discard of the same product blocks another one.
    q.SQL().Add(QStringLiteral("SELECT COALESCE(SUM(QTDFAL),0) AS QTDFAL FROM TI_DES"));
    q.SQL().Add(QStringLiteral(" WHERE CODFOR = :CODFOR AND NUMPED = :NUMPED AND CODPRO = :CODPRO AND STATUS = '0'"));
    q.ParamByName(QStringLiteral("CODFOR")).SetAsString(ChaveFornecedorDescarte(ped));
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(NumeroExternoDescarte(ped));
    q.ParamByName(QStringLiteral("CODPRO")).SetAsString(Campo(item, "CODEXT"));
    q.Open();
    if (q.FieldByName(QStringLiteral("QTDFAL")).AsFloat() > 0) {
        MostraMensagem(QStringLiteral("Esse produto possui um registro não processado na tabela de descartes."), QStringLiteral("Erro"), 0);
        return false;
    }
    if (Campo(item, "FLGEST") != QLatin1String("A")) {
        MostraMensagem(QStringLiteral("Só podem ser gerados descartes de itens em aberto!"), QStringLiteral("Erro"), 0);
        return false;
    }
    const qint64 pedida = Fld(item, "QTDPED").AsInteger();
    const qint64 atendida = Fld(item, "QTDATE").AsInteger();
    if (pedida < atendida) {
        MostraMensagem(QStringLiteral("Quantidade atendida não pode ser superior a pedida!"), QStringLiteral("Erro"), 0);
        return false;
    }
    // What was ordered and not attended is the discard: 10 ordered and 7 attended give QTDDES 3.
    // Both quantities are read as integers, and the test above keeps the difference from being
    // negative.
    Fld(item, "QTDDES").SetAsInteger(pedida - atendida);
    return true;
}

// Inserts one pending discard line for the current item, with the quantity ValidaDescarte left in
// QTDDES. EscrevePedido calls it inside its transaction, after PEDEXT has had its chance to be
// filled, because that number is part of the key.
void TfrmPedCompra::GravaDescarte()
{
    TZQuery* item = m_dm->Item;
    TZQuery* ped = m_dm->Pedido;
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("INSERT INTO TI_DES (CODFOR, NUMPED, CODPRO, QTDFAL, STATUS)"));
    q.SQL().Add(QStringLiteral("VALUES (:CODFOR, :NUMPED, :CODPRO, :QTDFAL, '0')"));
    q.ParamByName(QStringLiteral("CODFOR")).SetAsString(ChaveFornecedorDescarte(ped));
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(NumeroExternoDescarte(ped));
    q.ParamByName(QStringLiteral("CODPRO")).SetAsString(Campo(item, "CODEXT"));
    q.ParamByName(QStringLiteral("QTDFAL")).SetAsFloat(Fld(item, "QTDDES").AsFloat());
    q.ExecSQL();
}

// Tells whether the order has any discard line, whatever its STATUS, unlike ValidaDescarte, which
// looks only at those with '0'. DISTINCT brings the answer down to a single row.
bool TfrmPedCompra::ExisteDescarte()
{
    TZQuery* ped = m_dm->Pedido;
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT DISTINCT 1 AS EXISTE FROM TI_DES WHERE CODFOR = :CODFOR AND NUMPED = :NUMPED"));
    q.ParamByName(QStringLiteral("CODFOR")).SetAsString(ChaveFornecedorDescarte(ped));
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(NumeroExternoDescarte(ped));
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("EXISTE")).AsInteger() == 1;
}

// Empties the lot number together with its key and the lot's supplier fields, so that no part of
// an old lot stays behind. A row in browse state is put into edit and left there; posting is up to
// the caller.
void TfrmPedCompra::LimpaLoteItem()
{
    TZQuery* item = m_dm->Item;
    // The previous state of the guard is kept, not assumed false: this also runs from inside the
    // grid rules, where switching the guard off would let them start again.
    const bool regras = m_regrasGrade;
    m_regrasGrade = true;
    if (item->State() == TZDataSetState::dsBrowse)
        item->Edit();
    for (const char* c : {"FILLOT", "SEQLOT", "LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM", "NUMLOT"}) {
        TZField& f = Fld(item, c);
        const bool ro = f.ReadOnly;
        f.ReadOnly = false;
        f.Clear();
        f.ReadOnly = ro;
    }
    m_regrasGrade = regras;
}

// Finds the lot for the current item. From the grid the typed number guides the search; from
// elsewhere the search starts without a number. If nothing is found or chosen, the item's lot is
// cleared, including one it had before.
void TfrmPedCompra::db_NUMLOTCustomDlg(bool pelaGrade)
{
    TZQuery* item = m_dm->Item;
    if (DBGridItens->ReadOnly || Fld(item, "NUMLOT").ReadOnly)
        return;
    const QString numero = Campo(item, "NUMLOT").trimmed();
    // An emptied lot number clears the item's lot; with no lot yet, all lots are offered.
    if (numero.isEmpty() && pelaGrade && !Campo(item, "FILLOT").trimmed().isEmpty()) {
        LimpaLoteItem();
        return;
    }
    QString codfil, sequen, filfor, codfor, nomcli, ultnom;
    QString filmat = Campo(item, "FILMAT"), codmat = Campo(item, "CODMAT");
    QString codcor = Campo(item, "CODCOR"), codtam = Campo(item, "CODTAM");
    QString numlot = pelaGrade ? numero : QString();
    bool achou = false;
    {
        // The block destroys the search window before the row is written. The variables passed to
        // it carry the search key in and the chosen lot out.
        TfrmAchaLot lotes(this);
        achou = lotes.LocalizaLoteItem(codfil, sequen, filfor, codfor, nomcli, ultnom, filmat, codmat, numlot, codcor, codtam, true);
    }
    if (!achou || numlot.trimmed().isEmpty()) {
        LimpaLoteItem();
        return;
    }
    if (item->State() == TZDataSetState::dsBrowse)
        item->Edit();
    const QList<QPair<const char*, QString>> valores{{"FILLOT", codfil}, {"SEQLOT", sequen}, {"LOT_FILFOR", filfor},
                                                     {"LOT_CODFOR", codfor}, {"LOT_NOMFOR", nomcli}, {"LOT_ULTNOM", ultnom}};
    for (const auto& [nome, valor] : valores) {
        // Each of these fields may be read-only for the buyer, so the flag is lifted for the one
        // write and then restored.
        TZField& f = Fld(item, nome);
        const bool ro = f.ReadOnly;
        f.ReadOnly = false;
        f.SetAsString(valor);
        f.ReadOnly = ro;
    }
    // NUMLOT is written last and under the guard, since a change of that column would otherwise
    // start the lot rule and open the search again.
    const bool regras = m_regrasGrade;
    m_regrasGrade = true;
    Fld(item, "NUMLOT").SetAsString(numlot);
    m_regrasGrade = regras;
}

void TfrmPedCompra::LigaRegras()
{
    // The focus leaves the item grid (or its cell editor) for another control of this window;
    // another window taking the focus (a search, a message) is not leaving it.
    m_saidaItens = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // A cell editor is a descendant of the grid, so moving between the grid and its editor
        // does not count as leaving. A null `agora`, as when the whole application loses the
        // focus, does not count either.
        const auto naGrade = [this](QWidget* w) { return w && (w == DBGridItens || DBGridItens->isAncestorOf(w)); };
        if (!naGrade(antes) || naGrade(agora) || !agora || !isAncestorOf(agora) || !isVisible())
            return;
        // Exceptions must not leave a slot called by Qt's event handling, so they end here: an
        // EAbort silently, any other with its message.
        try {
            DBGridItensExit();
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        }
    });
    // The model reports the column by its field index, which is turned into the field name the
    // rules work with.
    connect(DBGridItens->Modelo(), &TZDataSetModel::CelulaAlterada, this,
            [this](int campo) { DBGridItensFieldChanged(m_dm->Item->Fields(campo).FieldName()); });
    connect(grCondicoes->Modelo(), &TZDataSetModel::CelulaAlterada, this,
            [this](int campo) { DBGridCondicoesFieldChanged(m_dm->Condicoes->Fields(campo).FieldName()); });
    connect(ckFiltroFilialEntrega, &QCheckBox::toggled, this, [this] { chkFilialEntClick(); });
    // This signal also fires when code changes the index; FiltraFilialEntrega copes with that by
    // doing nothing unless the filter is checked.
    connect(cbFilialEntrega, &QComboBox::currentIndexChanged, this, [this] { FiltraFilialEntrega(); });
    // activated is emitted only for a choice made by the user, so the places that fill the list or
    // set its index from code do not run luEndCloseUp.
    connect(cbEndereco, &QComboBox::activated, this, [this] { luEndCloseUp(); });
    // The event filter goes on the widget that holds the drop-down list, not on the combo box, so
    // that this window sees the events of the list itself.
    cbEndereco->view()->parentWidget()->installEventFilter(this);
    // "Descarte Manual" shows the attended quantity.
    connect(ckDescarteManual, &QCheckBox::toggled, this, [this](bool marcado) {
        if (TZField* f = m_dm->Item->FindField(QStringLiteral("QTDATE"))) {
            f->Visible = marcado;
            DBGridItens->AtualizaColunas();
        }
    });
    connect(edDATPED, &QDateEdit::editingFinished, this, [this] { DBDATPEDExit(); });
    connect(btIncluiCondicao, &QToolButton::clicked, this, [this] { btIncluiParcelaClick(); });
    connect(btExcluiCondicao, &QToolButton::clicked, this, [this] { btExcluiParcelaClick(); });
    connect(btSugereCondicao, &QToolButton::clicked, this, [this] { btSugereParcelaClick(); });
    // The days columns follow the order and delivery dates.
    m_dm->Pedido->FieldByName(QStringLiteral("DATPED")).OnChange = [this](TZField&) { DBDATPEDChange(); };
    // Like the handler above it, this one keeps a pointer to the window, so the fields must not
    // change after the window has been destroyed with the handlers still in place.
    m_dm->Pedido->FieldByName(QStringLiteral("DATENT")).OnChange = [this](TZField&) { DBDATENTChange(); };
    if (m_tipoPedido == QLatin1Char('C'))
        CarregaLimitesUsuario();
}
