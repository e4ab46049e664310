// The list of "Alteração de Lançamentos em Conta Corrente": which cells of a row may change,
// the customer chosen in the grid, marks, replication and saving.
#include "ZVFALACCC.h"

#include "ZVCGrade.h"
#include "ZVDALACCC.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The fields whose lock follows the row (VIRTUAL, an in-memory mark, is always open).
const char* const CamposDaLinha[] = {"VLRLAN", "CHKFAT", "PLACAS", "TIPCCC", "FILCLI", "CODCLI", "NOMCLI"};

// The cast is needed because FieldByName is called on a const query; the field is only read.
QString Texto(const TZQuery* q, const char* campo)
{
    return const_cast<TZQuery*>(q)->FieldByName(QString::fromLatin1(campo)).AsString();
}

} // namespace

void TfrmAlaCcc::MontaGrade()
{
    TZGrade* g = gd_Ccc;
    g->AllowInsert = false;
    g->AllowDelete = false;
    // Builds the tab-separated column description, for example "VLRLAN", "14", "Valor Lançamento"
    // and "F" joined by tabs. The title goes through fromUtf8 because it holds accented letters,
    // which fromLatin1 would garble.
    const auto c = [](const char* campo, int largura, const char* titulo) {
        return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
               + QString::fromUtf8(titulo) + QStringLiteral("\tF");
    };
    g->SetSelected({c("VIRTUAL", 7, "Replicar"), c("CODFIL", 5, "Filial"), c("TIPCCC", 18, "Tipo de Conta Corrente"),
                    c("NUMDOC", 14, "Documento"), c("NOMCLI", 28, "Cliente"), c("DATOPE", 19, "Data da Operação"),
                    c("VLRLAN", 14, "Valor Lançamento"), c("COMPLE", 20, "Complemento"), c("PLACAS", 8, "Placas"),
                    c("APEUSU", 12, "Usuário"), c("ESTADO", 9, "Status"), c("FATURA", 8, "Faturado"), c("NUMECF", 5, "ECF"),
                    c("CHKFAT", 8, "Faturar?")});
    g->SetDataSet(m_dm->qr_DinCcc);
    g->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    g->DefineColunaMarca(QStringLiteral("CHKFAT"));
    // The name cell gets a button that runs EscolheCliente, the way to pick a customer, since the
    // validator set in PreparaEdicao rejects typed names.
    TZEditorColuna cliente;
    cliente.tipo = TZEditorColuna::ecReticencias;
    cliente.aoClicar = [this](TZGrade&) { EscolheCliente(); };
    g->DefineEditorColuna(QStringLiteral("NOMCLI"), cliente);
    // Open cells take the Base colour and closed ones the Button colour. Apart from PLACAS, a
    // billed row is painted closed without asking CampoAlteravelCC.
    g->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const TLinhaAlteracaoCC l = LinhaAtual();
        bool aberta = campo.compare(QLatin1String("PLACAS"), Qt::CaseInsensitive) == 0;
        if (!aberta && !l.faturado)
            aberta = CampoAlteravelCC(campo, l, m_direitos);
        a.fundo = palette().color(aberta ? QPalette::Base : QPalette::Button);
        a.texto = Qt::black;
    };
}

void TfrmAlaCcc::LigaGrade()
{
    TZQuery* q = m_dm->qr_DinCcc;
    q->AfterScroll = [this](TZQuery&) { LinhaMudou(); };
    // Only the mark and the amount affect the total of marked rows, so other columns are ignored.
    // During a replication m_percorrendo holds this back, and Replica recalculates once at the end
    // instead of once per row.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int, int coluna, const QVariant&) {
        if (m_percorrendo)
            return;
        if (coluna == q->IndiceCampo(QStringLiteral("VIRTUAL")) || coluna == q->IndiceCampo(QStringLiteral("VLRLAN")))
            AtualizaTotal();
    });
    connect(q, &TZQuery::LinhasRecarregadas, this, [this] { AtualizaTotal(); });
    // The replication follows the column the user is on.
    connect(gd_Ccc->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AtualizaReplicacao(); });
}

// ------------------------------------------------------------------ rules of a row

TLinhaAlteracaoCC TfrmAlaCcc::LinhaAtual() const
{
    const TZQuery* q = m_dm->qr_DinCcc;
    TLinhaAlteracaoCC l;
    // Without a row the default record is returned, so callers that need a real row must test for
    // it first, as CampoAlteravelLinha does.
    if (!q->Active() || q->IsEmpty())
        return l;
    l.faturado = Texto(q, "FATURA") == QStringLiteral("Sim");
    l.valorAlteravel = Texto(q, "VALOR").trimmed() == QLatin1String("T");
    l.situacao = Texto(q, "STATUS");
    return l;
}

bool TfrmAlaCcc::CampoAlteravelLinha(const QString& campo) const
{
    const TZQuery* q = m_dm->qr_DinCcc;
    return q->Active() && !q->IsEmpty() && CampoAlteravelCC(campo, LinhaAtual(), m_direitos);
}

void TfrmAlaCcc::PreparaEdicao()
{
    TZQuery* q = m_dm->qr_DinCcc;
    // Every data field is locked first; AplicaRegrasLinha then reopens only those listed in
    // CamposDaLinha when the row allows it. A new editable column must be added to that list or it
    // stays locked.
    for (int i = 0; i < q->FieldCount(); ++i)
        if (q->Fields(i).FieldKind == TZFieldKind::fkData)
            q->Fields(i).ReadOnly = true;
    // A typed name is not a customer: only the search (or a replication) sets it.
    q->FieldByName(QStringLiteral("NOMCLI")).OnValidate = [this](TZField&) {
        // Aborting rejects the write. EscolheCliente and Replica raise m_definindoCliente just
        // around their own writes, so the flag must not stay set after them.
        if (!m_definindoCliente)
            throw EAbort();
    };
    m_direitos.tipo = TemPermissao(196);
    m_direitos.cliente = TemPermissao(240);
    // Keeps First() from running LinhaMudou while the plates right is still unknown; the call at
    // the end does that work once, with all rights set.
    m_percorrendo = true;
    q->First();
    m_percorrendo = false;
    // Taken from the status of the first row and applied to the whole list, which is why First()
    // has to come before it.
    m_direitos.placas = PlacasAlteraveis(Texto(q, "STATUS"));
    TZEditorColuna tipo;
    tipo.tipo = TZEditorColuna::ecLista;
    TZQuery* t = m_dm->qr_Tipos;
    // The two lists run in parallel: the description at position i is shown for the code at
    // position i. With qr_Tipos closed the count is 0 and the column gets an empty list.
    for (int i = 0, n = t->Active() ? t->RecordCount() : 0; i < n; ++i) {
        tipo.itens << t->ValorLinha(i, t->IndiceCampo(QStringLiteral("DESCCC"))).toString();
        tipo.valores << t->ValorLinha(i, t->IndiceCampo(QStringLiteral("CODTAB"))).toString();
    }
    gd_Ccc->DefineEditorColuna(QStringLiteral("TIPCCC"), tipo);
    LinhaMudou();
}

void TfrmAlaCcc::AplicaRegrasLinha()
{
    TZQuery* q = m_dm->qr_DinCcc;
    if (!q->Active() || q->IsEmpty())
        return;
    const TLinhaAlteracaoCC l = LinhaAtual();
    // ReadOnly belongs to the field, not to a single cell, so it holds for one row at a time and
    // must be set again whenever the cursor moves.
    for (const char* c : CamposDaLinha) {
        const QString campo = QString::fromLatin1(c);
        q->FieldByName(campo).ReadOnly = !CampoAlteravelCC(campo, l, m_direitos);
    }
}

void TfrmAlaCcc::LinhaMudou()
{
    // Replica and PreparaEdicao set m_percorrendo while they move the cursor, which saves
    // reopening the log for each row passed. Both call this method themselves when they are done.
    if (m_percorrendo)
        return;
    AplicaRegrasLinha();
    m_dm->AbreLog();
    MostraMensagemLog();
    AtualizaReplicacao();
    gd_Ccc->AtualizaCores();
}

void TfrmAlaCcc::EscolheCliente()
{
    TZQuery* q = m_dm->qr_DinCcc;
    if (!CampoAlteravelLinha(QStringLiteral("NOMCLI")))
        return;
    // Both start empty, so the search opens without a preset customer; a cancelled search leaves
    // the row unchanged.
    QString fil, cod;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    const QString nome = m_dm->AbreParceiro(fil, cod) ? m_dm->qr_Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString()
                                                      : QString();
    // The row is left in edit state with the new customer; Replica and bt_OKClick call
    // CheckBrowseMode to settle it before going on.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    // Branch, code and name are written together so that they always describe one customer. The
    // flag lets the name past its validator and is lowered on failure too, otherwise typed names
    // would be accepted from then on.
    m_definindoCliente = true;
    try {
        q->FieldByName(QStringLiteral("FILCLI")).SetAsString(fil);
        q->FieldByName(QStringLiteral("CODCLI")).SetAsString(cod);
        q->FieldByName(QStringLiteral("NOMCLI")).SetAsString(nome);
    } catch (...) {
        m_definindoCliente = false;
        throw;
    }
    m_definindoCliente = false;
}

// ------------------------------------------------------------------ marks and total

void TfrmAlaCcc::Marca(int modo)
{
    TZQuery* q = m_dm->qr_DinCcc;
    if (!q->Active())
        return;
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    for (int i = 0, n = q->RecordCount(); i < n; ++i) {
        const bool marcada = q->ValorLinha(i, marca).toString() == QLatin1String("T");
        // Mode 0 marks every row, 2 swaps each mark and any other value, such as the 1 sent by
        // bt_DesmarcarTodos, clears them. In mode 2 a row holding anything but "T" counts as
        // unmarked and becomes "T".
        const bool nova = modo == 0 || (modo == 2 && !marcada);
        // Written by row index, so the cursor stays where it is and no row enters edit state. The
        // grid is then told to repaint below.
        q->DefineValorMemoria(i, marca, nova ? QStringLiteral("T") : QStringLiteral("F"));
    }
    AtualizaTotal();
    gd_Ccc->viewport()->update();
}

void TfrmAlaCcc::AtualizaTotal()
{
    lb_Total->setText(FormatFloat(QStringLiteral("0.00"), m_dm->TotalMarcados().ParaReal()));
}

// ------------------------------------------------------------------ replication

void TfrmAlaCcc::AtualizaReplicacao()
{
    const QString campo = gd_Ccc->CampoSelecionado();
    // This decision also guards Replica, which refuses to run while the button is disabled.
    const bool pode = !Filtrando() && !campo.isEmpty() && CampoAlteravelLinha(campo);
    bt_Replicar->setEnabled(pode);
    if (!pode)
        return;
    QString titulo;
    for (const TZColunaGrade& c : gd_Ccc->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            titulo = c.titulo;
    titulo.replace(QLatin1Char('~'), QLatin1Char(' '));
    mi_ReplicarTodos->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para todos"));
    mi_ReplicarMarcados->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para marcados"));
}

void TfrmAlaCcc::Replica(bool somenteMarcados)
{
    TZQuery* q = m_dm->qr_DinCcc;
    const QString campo = gd_Ccc->CampoSelecionado().toUpper();
    if (!bt_Replicar->isEnabled() || !q->Active() || q->IsEmpty() || campo.isEmpty() || !CampoAlteravelLinha(campo))
        return;
    try {
        // Settles an edit in progress before the value is read. If that fails, nothing has been
        // copied yet.
        q->CheckBrowseMode();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
        return;
    }
    TZField& origem = q->FieldByName(campo);
    const int tipo = origem.DataType();
    if (tipo != QMetaType::QString && tipo != QMetaType::Bool && !origem.Numerico() && !origem.EhData()) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado."), QStringLiteral("Aviso"), 1);
        return;
    }
    // Copied before the loop because origem is bound to the query, not to a row: after First() it
    // would give the value of another row. The branch and code below are read early for the same
    // reason.
    const QVariant valor = origem.Value();
    // The customer is the one of the row the name is copied from (two customers may share a name).
    const bool cliente = campo == QLatin1String("NOMCLI");
    const QString filcli = Texto(q, "FILCLI"), codcli = Texto(q, "CODCLI");
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    const TZBookmark inicio = q->GetBookmark();
    m_percorrendo = true;
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            if (somenteMarcados && Texto(q, "VIRTUAL") != QLatin1String("T"))
                continue;
            // The rule is checked again for each row, so rows where the field is locked are passed
            // over without a message.
            if (!CampoAlteravelCC(campo, LinhaAtual(), m_direitos))
                continue;
            if (campo == QLatin1String("VIRTUAL")) {
                // The mark lives in memory and needs no Edit or Post. RecNo counts from 1 and the
                // row index from 0, so record 1 is index 0.
                q->DefineValorMemoria(q->RecNo() - 1, marca, valor);
                continue;
            }
            // LinhaMudou returns early during the loop, so the locks are set here by hand;
            // otherwise the ReadOnly flags of an earlier row would decide whether this one can be
            // written.
            AplicaRegrasLinha();
            q->Edit();
            if (cliente) {
                m_definindoCliente = true;
                q->FieldByName(QStringLiteral("FILCLI")).SetAsString(filcli);
                q->FieldByName(QStringLiteral("CODCLI")).SetAsString(codcli);
                q->FieldByName(QStringLiteral("NOMCLI")).SetValue(valor);
                m_definindoCliente = false;
            } else {
                q->FieldByName(campo).SetValue(valor);
            }
            q->Post();
        }
    } catch (const Exception& e) {
        // A failure ends the loop and cancels only the row being edited. Rows already posted keep
        // the copied value as unsaved changes of the list.
        m_definindoCliente = false;
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
    }
    // The cursor returns before m_percorrendo is lowered, so the move itself triggers nothing;
    // LinhaMudou then refreshes locks, log and menu once for the original row.
    q->GotoBookmark(inicio);
    m_percorrendo = false;
    q->EnableControls();
    LinhaMudou();
    AtualizaTotal();
    gd_Ccc->viewport()->update();
    gd_Ccc->setFocus();
}

// ------------------------------------------------------------------ saving

bool TfrmAlaCcc::bt_OKClick()
{
    TZQuery* q = m_dm->qr_DinCcc;
    if (!bt_OK->isEnabled() || !q->Active())
        return false;
    try {
        q->CheckBrowseMode();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
        return false;
    }
    m_dm->qr_Log->Close();
    // Gives the zero-based index of the first offending row, or a negative number when there is
    // none; SetRecNo counts from 1, hence the added one.
    const int semValor = m_dm->LinhaSemValor();
    if (semValor >= 0) {
        MostraMensagem(QStringLiteral("O valor do lançamento deve ser preenchido"), QStringLiteral("Erro"), 1);
        q->SetRecNo(semValor + 1);
        gd_Ccc->setFocus();
        return false;
    }
    try {
        m_dm->Grava();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        // The log was closed before saving, so it is reopened here. The list stays open with its
        // changes, and the user can try again.
        m_dm->AbreLog();
        MostraMensagemLog();
        return false;
    }
    // After a successful save the list is closed and the window returns to filtering; the total is
    // refreshed last, once no rows are open.
    m_dm->FechaPesquisa();
    DefineEstado(true);
    AtualizaTotal();
    return true;
}
