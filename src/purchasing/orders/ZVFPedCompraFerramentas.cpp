// The item page's tools: marking items, copying the current cell's value to other items,
// deleting the marked ones, the sales and last-purchase columns, and the copy of another
// order into the one being edited.
#include "ZVFPedCompra.h"

#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFLCPED.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVUPedCompraRegras.h"
#include "ZVUServidor.h"
#include "ZVUTelaControles.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMetaType>
#include <QToolButton>

namespace {
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString Campo(TZQuery* q, const char* nome) { return Fld(q, nome).AsString(); }

// Both replication methods test the current column against this list. The search is case-sensitive
// and the names are in capitals, so the callers turn the grid's field name to upper case first.
const QStringList& ColunasReplicaveis()
{
    static const QStringList c{QStringLiteral("QTDPED"), QStringLiteral("VALCON"), QStringLiteral("VLRUNI"),
                               QStringLiteral("VLRUSD"), QStringLiteral("VLRBRU"), QStringLiteral("VLRDES"),
                               QStringLiteral("VLRITE"), QStringLiteral("IPIITE"), QStringLiteral("BASICM"),
                               QStringLiteral("ICMITE"), QStringLiteral("VLRICM"), QStringLiteral("OUTICM"),
                               QStringLiteral("ISEICM"), QStringLiteral("FILENT"), QStringLiteral("DATREB")};
    return c;
}

// Text, boolean, floating-point and date-time fields are replicated; any other kind is not.
bool TipoReplicavel(int tipo)
{
    return tipo == QMetaType::QString || tipo == QMetaType::Bool || tipo == QMetaType::Double || tipo == QMetaType::Float
        || tipo == QMetaType::QDateTime;
}

// The parts of an entry are separated by tabs, with the field name first and the title third. The
// VENDA titles here only hold the place until AtualizaTitulosVendas writes the month into them. A
// '~' in a title becomes a space when the title is quoted in a menu.
const QStringList ColunasVendas{QStringLiteral("VENDA1\t10\ta 1 Meses"),        QStringLiteral("VENDA2\t10\ta 2 Meses"),
                                QStringLiteral("VENDA3\t10\ta 3 Meses"),        QStringLiteral("VENDA4\t10\ta 4 Meses"),
                                QStringLiteral("VENDA5\t10\ta 5 Meses"),        QStringLiteral("VENDA6\t10\ta 6 Meses"),
                                QStringLiteral("TOTVEN\t10\tTotal de~Vendas"),  QStringLiteral("MEDVEN\t10\tMédia de~Vendas"),
                                QStringLiteral("GIREST\t10\tGiro de~Estoque")};
const QStringList ColunasCompras{
    QStringLiteral("PRECOM\t9\tÚltimo~Preço"),       QStringLiteral("DATCOM\t10\tÚltima~Compra"),
    QStringLiteral("OLDNUMPED\t8\tPedido"),          QStringLiteral("OLDQTDCOM\t10\tQuantidade"),
    QStringLiteral("NOMFOR\t30\tFornecedor"),        QStringLiteral("QTDEST\t10\tSaldo~Estoque"),
    QStringLiteral("RESERV\t10\tReserva~Atual"),     QStringLiteral("SALREA\t10\tSaldo~Real"),
    QStringLiteral("DOCUME\t15\tÚltima~Compra"),     QStringLiteral("DOCPAG\t10\tForma~Pagamentos"),
    QStringLiteral("PAGAMENTOS\t10\tPagamentos")};
} // namespace

// Sets up the replicate button for the column under the cursor. The column must be in the
// replicable list, the item query must be open, and neither the column nor the whole grid may be
// read-only.
void TfrmPedCompra::pm_ReplicarPopup()
{
    const QString campo = DBGridItens->CampoSelecionado().toUpper();
    bool habilita = ColunasReplicaveis().contains(campo) && m_dm->Item->Active();
    QString titulo;
    // The grid's own column supplies both the read-only flag and the title. The comparison ignores
    // case because campo is already in capitals while the grid may hold the name in another form.
    for (const TZColunaGrade& c : DBGridItens->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) {
            if (c.somenteLeitura)
                habilita = false;
            titulo = c.titulo;
        }
    // A read-only grid disables the button but does not take the early return below, so the menu
    // texts still follow the current column.
    bt_Replicar->setEnabled(habilita && !DBGridItens->ReadOnly);
    if (!habilita)
        return;
    titulo.replace(QLatin1Char('~'), QLatin1Char(' '));
    mi_ReplicarParaTodos->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para todos"));
    mi_ReplicarParaMarcados->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para marcados"));
}

// Copies the current cell's value to all rows or to the marked ones, and recalculates in each row
// the values that depend on it. Every rule is checked again here, so the click does not rely on
// the state pm_ReplicarPopup left behind.
void TfrmPedCompra::bt_ReplicarClick(QObject* origem)
{
    TZQuery* item = m_dm->Item;
    if (!item->Active() || item->IsEmpty())
        return;
    // 1. The cell being typed is handed over.
    item->CheckBrowseMode();
    // 2.
    const QString campo = DBGridItens->CampoSelecionado().toUpper();
    TZField* f = item->FindField(campo);
    // FindField gives a null pointer when the column has no field in the item query, so this test
    // must come before f is used.
    if (!f || !ColunasReplicaveis().contains(campo))
        return;
    if (!TipoReplicavel(f->DataType())) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado!"), QStringLiteral("Aviso"), 1);
        return;
    }
    // Read once, after CheckBrowseMode and before the walk. The walk moves the cursor, so reading
    // the value inside it would pick up each target row's own value.
    const QVariant valor = f->Value();
    const bool todos = origem == mi_ReplicarParaTodos;
    // 3.
    const bool protegido = m_protegido;
    ProtegeCamposItem(false);
    try {
        PercorreLinhas(item, [&] {
            if (!todos && Campo(item, "VIRTUAL") != QLatin1String("T"))
                return;
            item->Edit();
            item->FieldByName(campo).SetValue(valor);
            // The steps of a chain work on the same TValoresItemPedido, so each sees what the one
            // before left and their order matters. In all four value branches the replicated
            // column itself is left out of the chain, or the copied value would be overwritten by
            // a calculated one.
            if (campo == QLatin1String("VLRUNI")) {
                AplicaCadeiaItem([](TValoresItemPedido& v) {
                    CalculaVlrIte(v, 1);
                    CalculaVlrBru(v, 2);
                    CalculaVlrDes(v);
                    CalculaVlrUsd(v);
                });
            } else if (campo == QLatin1String("VLRITE")) {
                // Taken before the chain runs, because the chain may fill these fields. VLRBRU and
                // VLRUSD are calculated only in rows where they were null; a value already there
                // is kept.
                const bool bruVazio = Fld(item, "VLRBRU").IsNull(), usdVazio = Fld(item, "VLRUSD").IsNull();
                AplicaCadeiaItem([](TValoresItemPedido& v) {
                    CalculaVlrDes(v);
                    CalculaVlrUni(v);
                });
                if (bruVazio)
                    AplicaCadeiaItem([](TValoresItemPedido& v) { CalculaVlrBru(v, 2); });
                if (usdVazio)
                    AplicaCadeiaItem([](TValoresItemPedido& v) { CalculaVlrUsd(v); });
            } else if (campo == QLatin1String("VLRUSD")) {
                // Same rule as for VLRITE: VLRDES is calculated only if it was null before the
                // chain touched the row.
                const bool desVazio = Fld(item, "VLRDES").IsNull();
                AplicaCadeiaItem([](TValoresItemPedido& v) {
                    CalculaVlrBru(v, 1);
                    CalculaVlrIte(v, 2);
                    CalculaVlrUni(v);
                });
                if (desVazio)
                    AplicaCadeiaItem([](TValoresItemPedido& v) { CalculaVlrDes(v); });
            } else if (campo == QLatin1String("VLRBRU")) {
                // Here too the null test comes before the chain, so an existing VLRDES survives
                // the new VLRBRU.
                const bool desVazio = Fld(item, "VLRDES").IsNull();
                AplicaCadeiaItem([](TValoresItemPedido& v) {
                    CalculaVlrIte(v, 2);
                    CalculaVlrUni(v);
                    CalculaVlrUsd(v);
                });
                if (desVazio)
                    AplicaCadeiaItem([](TValoresItemPedido& v) { CalculaVlrDes(v); });
            } else if (campo == QLatin1String("ICMITE")) {
                // The new rate changes VLRICM through the row's existing BASICM. OUTICM is worked
                // out again from VLRITE and the same base, and the base itself is not changed.
                Fld(item, "VLRICM").SetAsCurrency(ValorIcms(Fld(item, "ICMITE").AsFloat(), Fld(item, "BASICM").AsCurrency()));
                Fld(item, "OUTICM").SetAsCurrency(OutrasIcms(Fld(item, "VLRITE").AsCurrency(), Fld(item, "BASICM").AsCurrency()));
            }
            // A column without a branch above, such as QTDPED, BASICM or DATREB, is posted with
            // the new value and gets no recalculation in this walk.
            item->Post();
        });
    } catch (...) {
        ProtegeCamposItem(protegido);
        throw;
    }
    ProtegeCamposItem(protegido);
    // 4.
    DBGridItens->viewport()->update();
    if (DBGridItens->isEnabled() && DBGridItens->isVisible())
        DBGridItens->setFocus();
}

// Walks the item rows and lets the given function turn the old mark into the new one. A row whose
// mark would stay the same is neither edited nor posted. The mark is the text in VIRTUAL, and the
// delete and replicate tools act on 'T' alone.
void TfrmPedCompra::MarcaItens(const std::function<QString(const QString&)>& marca)
{
    TZQuery* item = m_dm->Item;
    PercorreLinhas(item, [&] {
        const QString nova = marca(Campo(item, "VIRTUAL"));
        if (nova == Campo(item, "VIRTUAL"))
            return;
        item->Edit();
        Fld(item, "VIRTUAL").SetAsString(nova);
        item->Post();
    });
}

void TfrmPedCompra::bt_MarcaTodosClick()
{
    MarcaItens([](const QString&) { return QStringLiteral("T"); });
}

void TfrmPedCompra::bt_DesmarcaTodosClick()
{
    // Rows that never had a mark also receive 'F', since an empty text differs from it.
    MarcaItens([](const QString&) { return QStringLiteral("F"); });
}

void TfrmPedCompra::bt_InvSelecaoClick()
{
    // Whatever is not 'T' counts as unmarked, so a row with an empty mark becomes 'T' on the first
    // inversion.
    MarcaItens([](const QString& v) { return v == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T"); });
}

// Deletes the marked rows in a single pass from the top, then recalculates the totals once. The
// pending cell is handed over first, so a mark just changed is taken into account.
void TfrmPedCompra::btExcluiSelecionadoClick()
{
    TZQuery* item = m_dm->Item;
    if (!item->Active() || item->IsEmpty())
        return;
    item->CheckBrowseMode();
    // Each DisableControls needs its EnableControls, which is why both the catch block and the
    // normal end call it. Without it the grid would stay frozen after an error.
    item->DisableControls();
    try {
        item->First();
        while (!item->Eof() && !item->IsEmpty()) {
            // Next is called only for a row that stays, because after a delete the following row
            // takes the place of the deleted one. With rows 1 to 4 and 2 and 3 marked, the first
            // delete brings old row 3 to position 2, where the next turn finds it; a Next here
            // would skip it.
            if (Campo(item, "VIRTUAL") == QLatin1String("T")) {
                // The position is taken before the delete and compared with the count after it.
                // Deleting row 4 of 4 leaves 3 rows, and 4 > 3 ends the loop; deleting row 2 of 4
                // leaves 3, and 2 > 3 is false, so the loop goes on.
                const int linha = item->RecNo();
                item->Delete();
                // The last row deleted: nothing after it.
                if (item->IsEmpty() || linha > item->RecordCount())
                    break;
            } else {
                item->Next();
            }
        }
    } catch (...) {
        item->EnableControls();
        throw;
    }
    item->EnableControls();
    CalculaTotaisPedido();
}

// Shows or hides a group of columns. The present state is read from the grid's column list and not
// from the button, so the two agree again after each click even if the columns were changed by
// other means.
void TfrmPedCompra::AlternaColunas(QToolButton* botao, const QStringList& colunas, const QString& dicaMostrar,
                                   const QString& dicaOcultar)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    try {
        QStringList lista = DBGridItens->Selected();
        bool mostrada = false;
        // The loop does not stop at the first column found, because the whole group has to go. A
        // group of which only some columns are visible therefore counts as shown and is hidden
        // completely.
        for (const QString& c : colunas)
            if (RemoveColunaGrade(lista, AjustaNomeBanco(c.section(QLatin1Char('\t'), 0, 0))))
                mostrada = true;
        if (!mostrada)
            for (const QString& c : colunas) {
                const QString nome = AjustaNomeBanco(c.section(QLatin1Char('\t'), 0, 0));
                // The key is the name with its tab. The entry is rebuilt from the adjusted name,
                // the remaining parts and a fourth part 'T': "VENDA1", "10", "a 1 Meses" becomes
                // "VENDA1", "10", "a 1 Meses", "T", joined by tabs.
                AdicionaColunaGrade(lista, nome + QLatin1Char('\t'), nome + QLatin1Char('\t') + c.section(QLatin1Char('\t'), 1) + QStringLiteral("\tT"), -1);
            }
        DBGridItens->SetSelected(lista);
        // mostrada tells how the group stood before the click, so the button takes the opposite.
        // The hint names what the next click will do: after hiding, it offers to show.
        botao->setChecked(!mostrada);
        botao->setToolTip(mostrada ? dicaMostrar : dicaOcultar);
    } catch (...) {
        // Painting and the wait cursor are restored before the error goes on; otherwise the window
        // would stay without repainting under a wait cursor.
        setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        throw;
    }
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TfrmPedCompra::bt_MostrarVendasClick()
{
    AlternaColunas(bt_MostrarVendas, ColunasVendas, QStringLiteral("Ativa exibição de dados de venda e giro de estoque"),
                   QStringLiteral("Desativa exibição de dados de venda e giro de estoque"));
    // Has to follow the toggle, because columns shown again come back with the fixed titles of
    // ColunasVendas. When the columns have just been hidden no entry matches and the grid is left
    // alone.
    AtualizaTitulosVendas();
}

void TfrmPedCompra::bt_MostrarComprasClick()
{
    AlternaColunas(bt_MostrarCompras, ColunasCompras, QStringLiteral("Ativa exibição de dados de compra"),
                   QStringLiteral("Desativa exibição de dados de compra"));
}

// Replaces the titles of the visible VENDA columns with the months they stand for, counted from
// the server's date so that a wrong clock on the workstation does not shift them.
void TfrmPedCompra::AtualizaTitulosVendas()
{
    QDate hoje;
    try {
        hoje = ObtemDataHoraServidor().date();
    } catch (const Exception& e) {
        // Quiet on screen; the local date stands in and the error log keeps why.
        RegistraErroPasso(e);
        hoje = QDate::currentDate();
    }
    const auto meses = MesesVendas(hoje);
    QStringList lista = DBGridItens->Selected();
    bool mudou = false;
    for (int i = 0; i < 6; ++i) {
        // The months count from 0 and the columns from 1: meses[0] gives the title of VENDA1 and
        // meses[5] that of VENDA6.
        const QString nome = QStringLiteral("VENDA%1").arg(i + 1);
        for (QString& linha : lista) {
            QStringList partes = linha.split(QLatin1Char('\t'));
            // An entry with fewer than three parts has no title to replace, and reading partes[2]
            // from it would go past the end.
            if (partes.size() < 3 || partes[0].compare(nome, Qt::CaseInsensitive) != 0)
                continue;
            const QString titulo = TituloMesVenda(meses[i].first);
            if (partes[2] != titulo) {
                partes[2] = titulo;
                linha = partes.join(QLatin1Char('\t'));
                mudou = true;
            }
        }
    }
    // The list goes back to the grid only if a title differs, so repeated calls within the same
    // month do not rebuild the columns.
    if (mudou)
        DBGridItens->SetSelected(lista);
}

// Works only while the order is being edited and the copy button is enabled. The search starts
// from the branch selected in the window.
void TfrmPedCompra::BtnCopiaClick()
{
    if (!m_editando || !btCopia->isEnabled())
        return;
    QString filial = EditFilial->currentData().toString();
    QString numero;
    {
        // The inner block destroys the search window before the copy starts, so it is gone when
        // CopiaPedido shows its own messages.
        TfrmAchaPed busca(this);
        if (!busca.LocalizaPedido(filial, numero, m_tipoPedido == QLatin1Char('R')))
            return;
    }
    CopiaPedido(filial, numero);
}

// Reads the items, header and discounts of the source first, and both refusals come before the
// first write to the order. The writing order then matters: supplier and address, other header
// fields, discounts, items, and freight last. Discounts and items are appended to the rows the
// order has.
void TfrmPedCompra::CopiaPedido(const QString& filial, const QString& numero)
{
    TZQuery itens(m_dm->Conexao()), cabecalho(m_dm->Conexao()), descontos(m_dm->Conexao());
    TZQuery* ped = m_dm->Pedido;
    TZQuery* item = m_dm->Item;
    // The destructor recalculates the totals on every way out, including the early returns and an
    // exception halfway through the items. Nothing may escape from it: an exception thrown while
    // another is unwinding the stack would end the program, so both catch clauses swallow.
    struct Totais {
        TfrmPedCompra* j;
        ~Totais()
        {
            try {
                j->CalculaTotaisPedido();
            } catch (const Exception& e) {
                RegistraErroPasso(e);
            } catch (...) {
            }
        }
    } totais{this};
    // 1.
    itens.SQL().Add(QStringLiteral(
        "SELECT IPE.CODBUS, IPE.VALCON, IPE.QTDPED, IPE.QTDCAN, IPE.VLRUNI, IPE.VLRITE, IPE.VLRDES, IPE.IPIITE, IPE.ICMITE,"
        "       IPE.UNICOM, IPE.UNIVEN, IPE.UNICOM AS UNIMEDCOM, COALESCE(NULLIF(TRIM(MC.UNIMED), ''), IPE.UNICOM) AS DESMEDCOM,"
        "       IPE.UNIVEN AS UNIMEDVEN, COALESCE(NULLIF(TRIM(MV.UNIMED), ''), IPE.UNIVEN) AS DESMEDVEN, LOT.NUMLOT,"
        "       IPE.VLRITE - IPE.VLRDES AS VLRBRU,"
        "       (COALESCE(IPE.VLRITE, 0) - COALESCE(IPE.VLRDES, 0)) / NVLZ(IPE.QTDPED, 1) AS VLRUSD"
        "  FROM ZV_IPE IPE"
        "  LEFT JOIN TD_MED MC ON CAST(MC.CODTAB AS VARCHAR(6)) = IPE.UNICOM"
        "  LEFT JOIN TD_MED MV ON CAST(MV.CODTAB AS VARCHAR(6)) = IPE.UNIVEN"
        "  LEFT JOIN ZV_LOT LOT ON LOT.CODFIL = IPE.FILLOT AND LOT.SEQUEN = IPE.SEQLOT"
        " WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED AND IPE.QTDPED > 0 AND IPE.FLGEST <> 'C'"
        " ORDER BY IPE.NUMITE"));
    itens.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    itens.ParamByName(QStringLiteral("NUMPED")).SetAsString(numero);
    itens.Open();
    // The query leaves out cancelled lines and those without a positive quantity, so the copy
    // stops here when no other line remains.
    if (itens.IsEmpty()) {
        MostraMensagem(QStringLiteral("O Pedido possui apenas itens cancelados, não poderá ser copiado."), QStringLiteral("Aviso"), 1);
        return;
    }
    // 2.
    cabecalho.SQL().Add(QStringLiteral("SELECT FILFOR, CODFOR, TIPFOR, FLGEST, CODMOE, ATUPED, DATENT, FREORI, CONPGT, OBSERV,"
                                       "       DESESP, PEDEXT, FILEND, NUMEND, CONVEN"
                                       "  FROM ZV_PED WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED"));
    cabecalho.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    cabecalho.ParamByName(QStringLiteral("NUMPED")).SetAsString(numero);
    cabecalho.Open();
    if (Campo(&cabecalho, "FLGEST") == QLatin1String("C")) {
        MostraMensagem(QStringLiteral("Não é possível copiar uma Pedido Cancelado."), QStringLiteral("Aviso"), 1);
        return;
    }
    // 3.
    descontos.SQL().Add(QStringLiteral("SELECT PED.TIPDES, PED.DESCON, ABS(PED.DESCON) AS DIGITAVEL,"
                                       "       CASE WHEN PED.DESCON < 0 THEN 'Acréscimo' ELSE 'Desconto' END AS TIPO"
                                       "  FROM ZV_PEDXDDES PED WHERE PED.CODFIL = :CODFIL AND PED.NUMPED = :NUMPED"
                                       " ORDER BY PED.NUMDES"));
    descontos.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    descontos.ParamByName(QStringLiteral("NUMPED")).SetAsString(numero);
    // DESCON keeps its sign, while DIGITAVEL and TIPO are derived from it: -5 gives 5 and
    // 'Acréscimo', 5 gives 5 and 'Desconto'. All of them are copied, so the rows look the same as
    // typed ones.
    descontos.Open();

    // 4. The header through the supplier's and the address's own entry.
    if (ped->State() == TZDataSetState::dsBrowse)
        ped->Edit();
    Fld(ped, "FILFOR").SetValue(Fld(&cabecalho, "FILFOR").Value());
    Fld(ped, "CODFOR").SetValue(Fld(&cabecalho, "CODFOR").Value());
    Fld(ped, "TIPFOR").SetValue(Fld(&cabecalho, "TIPFOR").Value());
    {
        // Setting the text must not fire the edit's own signals, since SelecionaFornecedor is
        // called explicitly just below.
        const QSignalBlocker b(edCODFOR);
        edCODFOR->setText(Campo(&cabecalho, "CODFOR").trimmed());
    }
    SelecionaFornecedor(Campo(&cabecalho, "FILFOR"), Campo(&cabecalho, "CODFOR"));
    // The state is tested a second time because SelecionaFornecedor may have posted the order, and
    // the next writes need it in edit.
    if (ped->State() == TZDataSetState::dsBrowse)
        ped->Edit();
    Fld(ped, "FILEND").SetValue(Fld(&cabecalho, "FILEND").Value());
    Fld(ped, "NUMEND").SetValue(Fld(&cabecalho, "NUMEND").Value());
    {
        // An address that is not in the list gives -1 and the combo stays as it is. The signals
        // are blocked because luEndExit is called directly afterwards.
        const int i = cbEndereco->findData(Fld(&cabecalho, "NUMEND").Value());
        if (i >= 0) {
            const QSignalBlocker b(cbEndereco);
            cbEndereco->setCurrentIndex(i);
        }
    }
    luEndExit();
    // Written after the supplier and address entry, so the source order has the last word on these
    // fields. FREORI also decides which freight policy CarregaPoliticasFrete picks at the end.
    for (const char* c : {"FREORI", "CODMOE", "ATUPED", "CONPGT", "OBSERV", "PEDEXT", "CONVEN"})
        Fld(ped, c).SetValue(Fld(&cabecalho, c).Value());
    // DATENT and DESESP are copied only when the source has something to give; a null date or a
    // DESESP of zero leaves the present value in place.
    if (!Fld(&cabecalho, "DATENT").IsNull())
        Fld(ped, "DATENT").SetValue(Fld(&cabecalho, "DATENT").Value());
    if (Fld(&cabecalho, "DESESP").AsFloat() > 0)
        Fld(ped, "DESESP").SetValue(Fld(&cabecalho, "DESESP").Value());
    // 5.
    TZQuery* linhas = m_dm->qr_DescPed;
    for (descontos.First(); !descontos.Eof(); descontos.Next()) {
        linhas->Append();
        for (const char* c : {"TIPDES", "TIPO", "DESCON", "DIGITAVEL"})
            Fld(linhas, c).SetValue(Fld(&descontos, c).Value());
        linhas->Post();
    }
    // 6. The items, each through the search code's entry and the grid's quantity rule.
    // A source line the entry refuses (a product not bought here, a deactivated one the buyer
    // declines) leaves no new row and the cursor on the line copied before; a reference the
    // search no longer finds leaves the row in insert without a product. Neither takes the
    // source line's values.
    for (itens.First(); !itens.Eof(); itens.Next()) {
        item->CheckBrowseMode();
        // Kept to tell afterwards whether the product entry really added a row.
        const int antes = item->RecordCount();
        item->Append();
        Fld(item, "CODBUS").SetValue(Fld(&itens, "CODBUS").Value());
        DBCODBUSExit();
        if (!item->Active())
            continue;
        // A row still in insert without a product is cancelled, or it would remain open and be
        // handed over at the next turn's CheckBrowseMode.
        if (item->State() == TZDataSetState::dsInsert && Campo(item, "CODMAT").trimmed().isEmpty()) {
            item->Cancel();
            continue;
        }
        // With no row gained the cursor stands on a line copied earlier, and the writes below
        // would replace that line's values.
        if (item->RecordCount() <= antes)
            continue;
        if (item->State() == TZDataSetState::dsBrowse)
            item->Edit();
        ProtegeCamposItem(false);
        // FindField lets a unit column that the item query lacks be passed over, where FieldByName
        // is used for the fields that must exist.
        for (const char* c : {"UNICOM", "UNIMEDCOM", "DESMEDCOM", "UNIVEN", "UNIMEDVEN", "DESMEDVEN"})
            if (TZField* f = item->FindField(QString::fromLatin1(c)))
                f->SetValue(Fld(&itens, c).Value());
        const double valcon = Fld(&itens, "VALCON").AsFloat();
        // The cancelled quantity is divided by VALCON before it is taken off. With QTDPED 10,
        // QTDCAN 24 and VALCON 12 the new row gets 10 - 24 / 12 = 8. A VALCON that is zero or null
        // divides by 1 instead.
        Fld(item, "QTDPED").SetAsFloat(Fld(&itens, "QTDPED").AsFloat() - Fld(&itens, "QTDCAN").AsFloat() / (valcon > 0 ? valcon : 1));
        Fld(item, "VALCON").SetValue(Fld(&itens, "VALCON").Value());
        CalculaQtdIte();
        // VLRBRU and VLRUSD are calculated by the query. VLRITE 100, VLRDES 10 and QTDPED 4 give
        // VLRBRU 90 and VLRUSD 22.5. With VLRDES null, VLRBRU is null too, while VLRUSD takes the
        // null as zero and gives 25.
        for (const char* c : {"VLRUNI", "VLRUSD", "VLRBRU", "VLRITE", "VLRDES", "IPIITE", "ICMITE"})
            Fld(item, c).SetValue(Fld(&itens, c).Value());
        // Applies the same rule as a quantity typed in the grid, after the source's values are in
        // the row. It may leave the row posted, hence the new Edit below.
        DBGridItensFieldChanged(QStringLiteral("QTDPED"));
        if (item->State() == TZDataSetState::dsBrowse)
            item->Edit();
        // NUMLOT comes from an outer join and is null for a line without a lot; such a line skips
        // the lot entry altogether.
        if (!Campo(&itens, "NUMLOT").trimmed().isEmpty()) {
            Fld(item, "NUMLOT").SetValue(Fld(&itens, "NUMLOT").Value());
            db_NUMLOTCustomDlg(true);
        }
        if (item->State() != TZDataSetState::dsBrowse)
            item->Post();
    }
    // 7.
    ProtegeCamposItem(false);
    RenumeraLinhas(0);
    // The protection is switched on whatever it was before, unlike in bt_ReplicarClick, because
    // the loop above has already lifted it without keeping the former state.
    ProtegeCamposItem(true);
    m_dm->DescartaDescontoPedidoVazio();
    m_dm->CalculaDescontoPedido();
    // Has to run after the header copy, since it looks up the policies by FILFOR and CODFOR and
    // chooses by FREORI. CalculaFretePedido then uses the PED_CODFRE it sets, with the copied
    // items already in place.
    CarregaPoliticasFrete();
    CalculaFretePedido(true, true);
}
