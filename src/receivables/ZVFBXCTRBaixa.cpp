// Editing and posting of "Recebimento de Contas": the cells a marked open row opens, the
// in-cell lists of bearers and accounts, the rules each edit runs, the bearer replicate and
// "O&K" (the checks of every marked row, the questions, permission 432 and the posting).
#include "ZVFBXCTR.h"

#include "ZVCGrade.h"
#include "ZVDBXCTR.h"
#include "ZVDDOMIN.h"
#include "ZVUAutorizacao.h"
#include "ZVUBaixaRecebimento.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>

namespace {

QString N(const char* nome) { return QString::fromLatin1(nome); }

// The columns a marked open row opens for editing; TITCTA only on a free title.
const char* const CamposEditaveis[] = {"VLRPGT", "VLRTAX", "VLRDIF", "VLRDIFCOR", "PAGAME",
                                       "PORTAD", "PORSAL", "OBSERV", "VLRDES"};

const QString FiltroPortadoresAtivos = QStringLiteral("CODTAB >= 0 AND tipcob not in ('E','+','-') AND COBATI = 'T'");

// The active bearers as the list of a grid cell (description shown, code stored).
TZEditorColuna ListaPortadores()
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    QComboBox c;
    PreencheComboDominioFiltro(&c, 20, FiltroPortadoresAtivos);
    for (int i = 0; i < c.count(); ++i) {
        e.itens << c.itemText(i);
        e.valores << c.itemData(i).toString();
    }
    return e;
}

// The accounts a free title may be received into, as the list of the TITCTA cell.
TZEditorColuna ListaContas(TZQuery* contas)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    if (contas->Active()) {
        const int c = contas->IndiceCampo(N("titcta"));
        for (int i = 0; c >= 0 && i < contas->RecordCount(); ++i)
            e.itens << contas->ValorLinha(i, c).toString();
    }
    return e;
}

// The edit rules of the row, hooked to its fields each time the result opens. The rules run
// while the new value is in place, so a refused edit gets its old value back. (The footers
// follow every value change by themselves.)
void LigaRegrasCampos(TdmContasAReceber* dm)
{
    TZQuery* q = dm->qrDin_Contas;
    const std::pair<const char*, TCampoRecebimento> valores[] = {{"VLRPGT", TCampoRecebimento::VLRPGT},
                                                                 {"VLRDES", TCampoRecebimento::VLRDES},
                                                                 {"VLRDIF", TCampoRecebimento::VLRDIF},
                                                                 {"VLRDIFCOR", TCampoRecebimento::VLRDIFCOR}};
    for (const auto& [nome, campo] : valores) {
        TZField* f = q->FindField(N(nome));
        if (!f)
            continue;
        f->OnValidate = [dm, campo = campo](TZField&) { dm->AplicaRegrasLinha(campo); };
    }
    for (const char* nome : {"PORTAD", "PORSAL"})
        if (TZField* f = q->FindField(N(nome)))
            f->OnChange = [dm, nome](TZField&) { dm->AplicaPortador(N(nome)); };
    if (TZField* f = q->FindField(N("TITCTA")))
        f->OnChange = [dm](TZField&) { dm->AplicaConta(); };
}

// The title of a grid column, a tilde read as a space.
QString TituloColuna(const TZGrade* g, const QString& campo)
{
    for (const TZColunaGrade& c : g->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return QString(c.titulo).replace(QLatin1Char('~'), QLatin1Char(' '));
    return campo;
}

// The replicate is offered only on an editable bearer cell, its items captioned after it.
void AtualizaBotaoReplicar(TfrmContasAReceber& f)
{
    const QString campo = f.grdItens->CampoSelecionado().toUpper();
    const bool pode = (campo == N("PORTAD") || campo == N("PORSAL")) && f.CampoEditavelLinha(campo);
    f.btReplicar->setEnabled(pode);
    if (!pode)
        return;
    const QString titulo = TituloColuna(f.grdItens, campo);
    f.miReplicarTodos->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para todos"));
    f.miReplicarMarcados->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para marcados"));
}

bool TipoReplicavel(const TZField& f)
{
    switch (f.DataType()) {
    case QMetaType::QString: case QMetaType::Bool: case QMetaType::QDate: case QMetaType::QDateTime:
        return true;
    default:
        return f.Numerico();
    }
}

// A pending cell edit of the grid goes in, as leaving the cell does.
void ConfirmaCelulaAberta(TZGrade* g)
{
    if (QWidget* editor = g->indexWidget(g->currentIndex())) {
        emit g->itemDelegate()->commitData(editor);
        emit g->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// The bearer of the current cell copied into the marked rows (or every row); each written
// row reacts as when the user chooses it. The grid returns to the row that was current.
void Replica(TfrmContasAReceber& f, bool todos)
{
    TZGrade* g = f.grdItens;
    TdmContasAReceber* dm = f.Dm();
    TZQuery* q = dm->qrDin_Contas;
    ConfirmaCelulaAberta(g);
    const QString campo = g->CampoSelecionado();
    if (campo.isEmpty() || !q->Active())
        return;
    TZField& origem = q->FieldByName(campo);
    if (!TipoReplicavel(origem)) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado."), QStringLiteral("Aviso"), 1);
        return;
    }
    q->CheckBrowseMode();
    const QVariant valor = origem.Value();
    const TZBookmark atual = q->GetBookmark();
    // The rows are written whatever cells the current row opens; the row refresh below
    // closes them again.
    for (const char* c : {"PORTAD", "PORSAL", "TITCTA", "TIPCOB", "FILCTA", "SEQCTA", "TIPCTA"})
        if (TZField* campoLiberado = q->FindField(N(c)))
            campoLiberado->ReadOnly = false;
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            if (!todos && !dm->LinhaMarcada())
                continue;
            q->Edit();
            q->FieldByName(campo).SetValue(valor);
            q->Post();
        }
    } catch (const Exception& e) {
        q->Cancel();
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
    }
    q->GotoBookmark(atual);
    q->EnableControls();
    f.AtualizaEdicaoLinha();
    f.AtualizaRodapes();
}

// Shows the row of a bookmark with the focus on a column.
void FocaCelula(TfrmContasAReceber& f, const TZBookmark& linha, const QString& campo)
{
    TZQuery* q = f.Dm()->qrDin_Contas;
    if (!linha.Vazio())
        q->GotoBookmark(linha);
    f.grdItens->setFocus();
    f.grdItens->VaiParaCampo(campo);
}

// The checks of every marked row in result order; false at the first that stops (the row
// current, the focus on its column when the check names one). `parcial` receives the first
// partial receipt left without a balance. The grid follows the rows only where it shows a
// question or a refusal.
bool VerificaMarcadas(TfrmContasAReceber& f, TZBookmark& parcial)
{
    TdmContasAReceber* dm = f.Dm();
    TZQuery* q = dm->qrDin_Contas;
    TVerificacoesBaixa v;
    v.dataFilial = [](const QDateTime& d) { return VerificaDataFilial(FilialAtual, false, d); };
    v.dataUsuario = [](const QDateTime& d) { return VerificaDataUsuario(FilialUsuario, CodigoUsuario, false, d); };
    v.confirmaSemValor = [&f, q] {
        q->EnableControls();
        FocaCelula(f, TZBookmark(), N("VLRPGT"));
        const bool sim = MostraMensagem(PerguntaSemValorPago(), QStringLiteral("Confirmação"), 3) == idYes;
        q->DisableControls();
        return sim;
    };
    q->DisableControls();
    auto mostra = qScopeGuard([q] { q->EnableControls(); });
    for (q->First(); !q->Eof(); q->Next()) {
        if (!dm->LinhaMarcada())
            continue;
        const TResultadoLinhaBaixa r = VerificaLinhaBaixa(dm->LinhaBaixaAtual(), v);
        if (!r.aceita) {
            mostra.dismiss();
            q->EnableControls();
            if (!r.campo.isEmpty())
                FocaCelula(f, TZBookmark(), r.campo);
            if (!r.mensagem.isEmpty())
                MostraMensagem(r.mensagem, QStringLiteral("Aviso"), r.tipo);
            return false;
        }
        if (r.parcialSemSaldo && parcial.Vazio())
            parcial = q->GetBookmark();
    }
    return true;
}

// A partial receipt that leaves no balance: confirmed, and permission 432 held or given by a
// supervisor.
bool ConfirmaParcialSemSaldo(TfrmContasAReceber& f, const TZBookmark& parcial)
{
    FocaCelula(f, parcial, N("VLRPGT"));
    if (MostraMensagem(PerguntaParcialSemSaldo(), QStringLiteral("Confirmação"), 3) != idYes)
        return false;
    if (TemPermissao(PermissaoZeraSaldoParcial))
        return true;
    QString filial = FilialUsuario, codigo = CodigoUsuario, permissoes;
    if (AutorizaPermissoes(filial, codigo, permissoes, PermissaoZeraSaldoParcial, true) == 0)
        return true;
    MostraMensagem(MensagemSemPermissaoSaldoZero(), QStringLiteral("Aviso"), 2);
    return false;
}

} // namespace

void TfrmContasAReceber::ConfiguraEdicaoBaixa()
{
    TZQuery* q = m_dm->qrDin_Contas;
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    grdItens->DefineEditorColuna(N("PAGAME"), data);
    try {
        const TZEditorColuna portadores = ListaPortadores();
        grdItens->DefineEditorColuna(N("PORTAD"), portadores);
        grdItens->DefineEditorColuna(N("PORSAL"), portadores);
    } catch (const Exception& e) {
        // Without the bearers' table the cells take typed codes.
        GravaLogErro(e.Message(), QStringLiteral("Portadores"), objectName());
    }
    connect(q, &TZQuery::Aberto, this, [this] {
        LigaRegrasCampos(m_dm);
        AtualizaBotaoReplicar(*this);
    });
    connect(m_dm->qrTipContas, &TZQuery::Aberto, this,
            [this] { grdItens->DefineEditorColuna(N("TITCTA"), ListaContas(m_dm->qrTipContas)); });
    connect(q, &TZQuery::CursorMovido, this, [this] { AtualizaEdicaoLinha(); });
    connect(grdItens->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        AtualizaEdicaoLinha();
    });
    connect(btReplicar, &QToolButton::clicked, this, [this] { Replica(*this, false); });
    connect(miReplicarMarcados, &QAction::triggered, this, [this] { Replica(*this, false); });
    connect(miReplicarTodos, &QAction::triggered, this, [this] { Replica(*this, true); });
    btReplicar->setEnabled(false);
}

void TfrmContasAReceber::AtualizaEdicaoLinha()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active())
        return;
    for (const TZColunaGrade& c : grdItens->Colunas())
        if (TZField* f = q->FindField(c.campo); f && f->FieldKind != TZFieldKind::fkMemoria)
            f->ReadOnly = true;
    if (TZField* f = q->FindField(N("VLRDES")))
        f->ReadOnly = true;
    if (m_dm->LinhaMarcada() && q->FieldByName(N("FLGEST")).AsString() == N("A")) {
        for (const char* c : CamposEditaveis)
            if (TZField* f = q->FindField(N(c)))
                f->ReadOnly = false;
        if (TZField* f = q->FindField(N("TITCTA")))
            f->ReadOnly = q->FieldByName(N("TITAVU")).AsString() != N("T");
        DadosAlterados = true;
    }
    AtualizaDetalhe();
    AtualizaBotaoReplicar(*this);
    grdItens->viewport()->update();
}

bool TfrmContasAReceber::btOKClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    ConfirmaCelulaAberta(grdItens);
    if (!q->Active()) {
        MostraMensagem(MensagemSemPesquisa(), QStringLiteral("Aviso"), 2);
        return false;
    }
    q->CheckBrowseMode();
    if (m_dm->QuantidadeMarcadas() == 0) {
        MostraMensagem(MensagemNenhumaMarcada(), QStringLiteral("Aviso"), 2);
        return false;
    }
    TZBookmark parcial;
    if (!VerificaMarcadas(*this, parcial))
        return false;
    if (!parcial.Vazio() && !ConfirmaParcialSemSaldo(*this, parcial))
        return false;
    try {
        m_dm->GravaRecebimentos(FilialUsuario, CodigoUsuario);
    } catch (const Exception& e) {
        DadosAlterados = false;
        ReiniciaTela();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    DadosAlterados = false;
    try {
        ProcessaTitulos();
    } catch (const Exception&) {
        // ProcessaTitulos has shown and logged its failure; the receipts stand and the window
        // is reset so that they cannot be posted twice.
    }
    ReiniciaTela();
    return true;
}
