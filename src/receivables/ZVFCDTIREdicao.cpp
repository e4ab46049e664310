// The editing half of the free-title register: partner and addresses, values, accounts and
// bearer, instalments, repetition, undo, keys, saving, printing and closing.
#include "ZVFCDTIR.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDTIR.h"
#include "ZVFAgendaCompromisso.h"
#include "ZVFLCPAR.h"
#include "ZVFParcela.h"
#include "ZVFRELAT.h"
#include "ZVFVisLctos.h"
#include "ZVRCDTIR.h"
#include "ZVRtf.h"
#include "ZVUAchaFat.h"
#include "ZVUCDTIR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "RBPOPMEN.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>

// Implements the editing steps of a receivable title, from choosing the partner to saving and
// printing. Box handlers copy each choice into the title dataset while it is being edited, and
// RecalculaParcelas then brings the instalment rows into line with it and totals them. Confirma
// flushes the field still being typed in, checks partner and date, and hands over to GravaTitulo,
// which validates the whole title before writing it. Two shared flags steer this: m_parceiroValido
// says whether the partner shown was found, and m_eventos holds the recalculation off while rows
// are being rebuilt. Undo, closing and saving rely on TemPendencias, the state of btOK and
// m_gravado to decide whether to ask, discard or stay open.
void CorCampoTitulo(QWidget* w, QPalette::ColorRole papel);
void ProtegidoTitulo(const std::function<void()>& f);
bool EditandoTitulo(const TZQuery* q);

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
const QString Aviso = QStringLiteral("Aviso");
// While this holds no function it tests false and EditaObservacao falls back to the dialog below.
// It is a single value for the process, so an editor set here serves each window of this class.
TEditorObservacaoTitulo g_editorObservacao;

// The text is overwritten only when the dialog is accepted, so a cancelled edit leaves the
// caller's string as it was. The child widgets belong to the dialog on the stack and are destroyed
// with it.
bool EditorObservacaoPadrao(QWidget* pai, QString& texto)
{
    QDialog d(pai);
    d.setWindowTitle(QStringLiteral("Observações"));
    auto* l = new QVBoxLayout(&d);
    auto* ed = new TZRichEdit(&d);
    ed->setPlainText(texto);
    l->addWidget(ed);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(bb);
    d.resize(600, 400);
    if (d.exec() != QDialog::Accepted)
        return false;
    texto = ed->toPlainText();
    return true;
}
} // namespace

void DefineEditorObservacaoTitulo(TEditorObservacaoTitulo editor) { g_editorObservacao = std::move(editor); }

// Works on a copy of the box's text, so a cancelled editor changes neither box nor field. The
// guard matters because Ctrl+Enter and the double click arrive here whatever the state of the
// title.
void TfrmTituloAReceber::EditaObservacao()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    if (!EditandoTitulo(t) || DBOBSERV->isReadOnly() || !DBOBSERV->isEnabled())
        return;
    QString texto = DBOBSERV->toPlainText();
    const bool ok = g_editorObservacao ? g_editorObservacao(texto) : EditorObservacaoPadrao(this, texto);
    if (!ok)
        return;
    DBOBSERV->setPlainText(texto);
    // The field takes the rich-text form, read back from the box after the new text is in it;
    // storing texto itself would put plain text into a field that otherwise holds RTF.
    t->FieldByName(N("OBSERV")).SetAsString(DBOBSERV->Rtf());
}

// ---- partner and addresses

bool TfrmTituloAReceber::BuscaParceiro(const QString& filial, const QString& codigo)
{
    // Copies, because the search receives them as variables and the rest of the method uses what
    // they hold afterwards, for instance when the caller passed both empty and the user picked a
    // partner.
    QString fil = filial, cod = codigo;
    // 1.
    {
        TfrmAchaPar busca(this);
        if (!busca.LocalizaParceiro(fil, cod)) {
            MostraMensagem(N("Parceiro não encontrado!"), Aviso, 2);
            DBCODFOR->clear();
            EditFilial->setCurrentIndex(-1);
            // Callers such as ParceiroEscolhido and Confirma look at this flag rather than at the
            // boxes, so each failed search must lower it.
            m_parceiroValido = false;
            return false;
        }
    }
    // 2.
    m_parceiroValido = true;
    TZQuery* t = m_dm->qrDin_Fatura;
    // The dataset is written only while it is being edited; outside editing the lookup just
    // refreshes the boxes and the criteria.
    if (EditandoTitulo(t)) {
        t->FieldByName(N("FILCLI")).SetAsString(fil);
        t->FieldByName(N("CODCLI")).SetAsString(cod);
    }
    EditFilial->setCurrentIndex(EditFilial->findData(fil));
    m_dm->AbreCliente(fil, cod);
    TZQuery* c = m_dm->qrCliente;
    if (!c->IsEmpty()) {
        DBCODFOR->setText(c->FieldByName(N("CODCLI")).AsString());
        DBNOMFOR->setText(c->FieldByName(N("NOMCLI")).AsString());
        DBULTFOR->setText(c->FieldByName(N("ULTNOM")).AsString());
        // A blank or non-numeric type gives 0, the same value LimpaParceiro sets. GravaTitulo
        // later passes this member on with the title.
        m_tipoParceiro = c->FieldByName(N("FLGTIP")).AsString().trimmed().toInt();
        m_criterios->NomCli = DBNOMFOR->text();
        m_criterios->UltNom = DBULTFOR->text();
        if (EditandoTitulo(t))
            t->FieldByName(N("FLGTIP")).SetAsString(QString::number(m_tipoParceiro));
    }
    return true;
}

void TfrmTituloAReceber::DBCODFORExit()
{
    // An empty box must go on as an empty code. Padding it would yield six blanks, which is no
    // longer empty, and the search would look for that code instead of letting the user choose.
    const QString codigo = DBCODFOR->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(DBCODFOR->text().trimmed(), QLatin1Char(' '), 6);
    ParceiroEscolhido(EditFilial->currentData().toString(), codigo);
}

// The partner looked up, then the address boxes follow it (leaving the code box, or "..."
// with an empty branch and code so that the search dialog opens).
void TfrmTituloAReceber::ParceiroEscolhido(const QString& filial, const QString& codigo)
{
    BuscaParceiro(filial, codigo);
    // The outcome is read from m_parceiroValido, so the address boxes are locked after a failed
    // search and usable again after a good one.
    for (QComboBox* c : {cb_EndEnt, cb_EndCob, cb_EndFat})
        c->setEnabled(m_parceiroValido);
    if (!m_parceiroValido)
        return;
    // This must come before the load. CarregaEnderecos selects whatever address the title still
    // holds, and when it is not in the list takes the last one; with the former partner's keys
    // left in place, the new partner would get an address nobody chose.
    LimpaEnderecos();
    CarregaEnderecos(EditFilial->currentData().toString(), DBCODFOR->text());
}

// Empties boxes, flag, type and criteria together, so that no later step sees a valid flag beside
// an empty code. The address boxes and the branch box are left to the caller.
void TfrmTituloAReceber::LimpaParceiro()
{
    for (QLineEdit* e : {DBCODFOR, DBNOMFOR, DBULTFOR})
        e->clear();
    m_parceiroValido = false;
    m_tipoParceiro = 0;
    m_criterios->FilFor.clear();
    m_criterios->CodFor.clear();
    m_criterios->NomCli.clear();
    m_criterios->UltNom.clear();
}

void TfrmTituloAReceber::EditFilialExit()
{
    // Only a typed code that was not found is reported. An empty code passes here, and Confirma
    // refuses it at saving time through the same flag.
    if (!DBCODFOR->text().trimmed().isEmpty() && !m_parceiroValido)
        MostraMensagem(N("Preencha corretamente o campo Parceiro."), Aviso, 1);
}

void TfrmTituloAReceber::LimpaEnderecos()
{
    for (QComboBox* c : {cb_EndEnt, cb_EndCob, cb_EndFat}) {
        // Signals are blocked so that deselecting does not run handlers of the box; the columns
        // are cleared explicitly below, and only while the title is being edited.
        const QSignalBlocker b(c);
        c->setCurrentIndex(-1);
    }
    TZQuery* t = m_dm->qrDin_Fatura;
    if (EditandoTitulo(t))
        for (const char* campo : {"FILCOB", "FILENT", "FILFAT", "ENDCOB", "ENDENT", "ENDFAT"})
            t->FieldByName(N(campo)).Clear();
}

// Fills the three boxes with the same address list and selects in each the one stored in the
// title. An item's data is the branch and the address number joined by a bar: branch "001" and
// number "2" give "001|2", which EnderecoExit splits again.
void TfrmTituloAReceber::CarregaEnderecos(const QString& filcli, const QString& codcli)
{
    m_dm->AbreEnderecos(filcli, codcli);
    TZQuery* e = m_dm->qrEnd;
    TZQuery* t = m_dm->qrDin_Fatura;
    const std::pair<QComboBox*, std::pair<const char*, const char*>> tipos[] = {
        {cb_EndEnt, {"FILENT", "ENDENT"}}, {cb_EndFat, {"FILFAT", "ENDFAT"}}, {cb_EndCob, {"FILCOB", "ENDCOB"}}};
    for (const auto& [caixa, colunas] : tipos) {
        const QSignalBlocker b(caixa);
        caixa->clear();
        for (e->First(); !e->Eof(); e->Next())
            caixa->addItem(e->FieldByName(N("ENDERECO")).AsString(),
                           e->FieldByName(N("CODFIL")).AsString() + QLatin1Char('|') + e->FieldByName(N("NUMEND")).AsString());
        caixa->setCurrentIndex(-1);
        // With no open title, or no branch stored for this kind of address, the box stays
        // unselected.
        const QString fil = t->Active() ? t->FieldByName(N(colunas.first)).AsString() : QString();
        if (fil.trimmed().isEmpty() || e->IsEmpty())
            continue;
        const QString num = t->FieldByName(N(colunas.second)).AsString();
        // The last row is the fallback for a stored address that is no longer listed. With three
        // addresses and no match linha stays 2 and the third is shown; a match in the second row
        // makes it 1.
        int linha = e->RecordCount() - 1;
        // The box index can stand for the dataset row because the items were added in dataset
        // order just above.
        for (int i = 0; i < e->RecordCount(); ++i)
            if (caixa->itemData(i).toString() == fil + QLatin1Char('|') + num) {
                linha = i;
                break;
            }
        // With a single address the comparison does not matter: that one is selected whatever
        // number the title holds.
        caixa->setCurrentIndex(e->RecordCount() > 1 ? linha : 0);
    }
}

void TfrmTituloAReceber::EnderecoExit(QComboBox* caixa)
{
    TZQuery* t = m_dm->qrDin_Fatura;
    if (!t->Active() || !m_dm->qrEnd->Active() || m_dm->qrEnd->IsEmpty())
        return;
    // A box that is neither the first nor the second is taken as the third kind, so a further
    // address box would need its own case in both lines.
    const char* fil = caixa == cb_EndEnt ? "FILENT" : caixa == cb_EndCob ? "FILCOB" : "FILFAT";
    const char* num = caixa == cb_EndEnt ? "ENDENT" : caixa == cb_EndCob ? "ENDCOB" : "ENDFAT";
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    // An unselected box clears both columns together, so a branch never stays behind without its
    // number.
    if (caixa->currentIndex() < 0) {
        t->FieldByName(N(fil)).Clear();
        t->FieldByName(N(num)).Clear();
        return;
    }
    const QStringList partes = caixa->currentData().toString().split(QLatin1Char('|'));
    // value(1) gives an empty string when the data has no bar, so a malformed item leaves the
    // stored address untouched.
    if (partes.value(1).trimmed().isEmpty())
        return;
    t->FieldByName(N(fil)).SetAsString(partes.value(0));
    t->FieldByName(N(num)).SetAsString(partes.value(1));
}

// ---- values, accounts, bearer, plan

void TfrmTituloAReceber::CalculaLiquido()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    if (!EditandoTitulo(t))
        return;
    const Currency liquido = ValorLiquidoTitulo(t->FieldByName(N("VLRNOT")).AsCurrency(), t->FieldByName(N("OUTTAX")).AsCurrency(),
                                                t->FieldByName(N("DESCON")).AsCurrency());
    t->FieldByName(N("VLRLIQ")).SetAsCurrency(liquido);
}

// Expected account and bearer exclude each other: choosing an account sets the bearer to "0", and
// PortadorChange does the reverse by clearing the account. Both then pass the result on to the
// open instalments.
void TfrmTituloAReceber::ContaPrevistaChange()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    if (!EditandoTitulo(t) || lc_ContaPrevista->currentIndex() < 0)
        return;
    // Without this block, moving the bearer box below could run PortadorChange, which would clear
    // the account that was just chosen.
    const QSignalBlocker b(DBPortador);
    t->FieldByName(N("CHAVE_PAG")).SetAsString(lc_ContaPrevista->currentData().toString());
    t->FieldByName(N("PORTAD")).SetAsString(N("0"));
    // The bearer box shows the bearer of code 0 ("NAO USA"), so the title can be saved.
    DBPortador->setCurrentIndex(DBPortador->findData(N("0")));
    // The colour is more than display: GravaTitulo compares the box's background with the button
    // grey to decide whether the expected account is required.
    CorCampoTitulo(lc_ContaPrevista, QPalette::ToolTipBase);
    RecalculaParcelas();
}

void TfrmTituloAReceber::PortadorChange()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    if (EditandoTitulo(t)) {
        // Keeps the account box from answering its own deselection while the bearer is being
        // stored.
        const QSignalBlocker b(lc_ContaPrevista);
        lc_ContaPrevista->setCurrentIndex(-1);
        t->FieldByName(N("CHAVE_PAG")).Clear();
        t->FieldByName(N("PORTAD")).SetValue(DBPortador->currentData());
        RecalculaParcelas();
    }
    // Runs outside the editing test, so the colour also follows the bearer when a title is merely
    // shown. With "NAO USA" the account box gets the input colour; with another bearer it turns
    // grey and GravaTitulo no longer asks for an account.
    CorCampoTitulo(lc_ContaPrevista, DBPortador->currentText().trimmed() == QLatin1String("NAO USA") ? QPalette::ToolTipBase
                                                                                                    : QPalette::Button);
}

void TfrmTituloAReceber::PlanoChange()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    if (!EditandoTitulo(t) || lc_PlanoPgto->currentIndex() < 0)
        return;
    // The key is the branch in its first three characters followed by the plan code: "00112" gives
    // FILPGT "001" and CODPGT "12". A branch of another width would shift both.
    const QString chave = lc_PlanoPgto->currentData().toString();
    t->FieldByName(N("FILPGT")).SetAsString(chave.left(3));
    t->FieldByName(N("CODPGT")).SetAsString(chave.mid(3));
    t->FieldByName(N("APEPGT")).SetAsString(lc_PlanoPgto->currentText());
}

void TfrmTituloAReceber::ContaChange()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    // An unselected box writes nothing, so the field keeps its earlier account; UnidadeChange
    // treats the business unit the same way.
    if (EditandoTitulo(t) && LookupContas->currentIndex() >= 0)
        t->FieldByName(N("CHAVE")).SetAsString(LookupContas->currentData().toString());
}

void TfrmTituloAReceber::UnidadeChange()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    if (EditandoTitulo(t) && DBComboCentroCusto->currentIndex() >= 0)
        t->FieldByName(N("CODCTR")).SetValue(DBComboCentroCusto->currentData());
}

// ---- instalments

bool TfrmTituloAReceber::ExisteParcelaAberta() const
{
    TZQuery* p = m_dm->PagVenda;
    const int campo = p->IndiceCampo(N("FLGEST"));
    for (int l = 0; l < p->RecordCount(); ++l) {
        const QString est = p->ValorLinha(l, campo).toString().trimmed();
        if (est.isEmpty() || est == QLatin1String("A"))
            return true;
    }
    return false;
}

// Brings the instalment rows into line with the title and adds them up. It can be called after any
// change, since it fills only what is blank or differs, but it does nothing while m_eventos is
// false; that flag stops it from re-entering itself and lets btParcelarClick insert many rows
// without a pass for each.
void TfrmTituloAReceber::RecalculaParcelas()
{
    TZQuery* p = m_dm->PagVenda;
    TZQuery* t = m_dm->qrDin_Fatura;
    if (!p->Active() || !t->Active() || !m_eventos)
        return;
    m_eventos = false;
    if (EditandoTitulo(p))
        p->Post();
    // Taken after the post, so it is the position of a row that is really in the dataset. It is 0
    // or out of range when there is nothing to return to, hence the test in the guard.
    const int atual = p->RecNo();
    p->DisableControls();
    // From here on the cursor, the controls and the flag are restored however the method ends,
    // including by an exception in the loop.
    const auto volta = qScopeGuard([this, p, atual] {
        if (atual > 0 && atual <= p->RecordCount())
            p->SetRecNo(atual);
        p->EnableControls();
        m_eventos = true;
    });
    const QString chavePag = t->FieldByName(N("CHAVE_PAG")).AsString();
    const TChaveConta conta = PartesChaveConta(chavePag);
    const QVariant portad = t->FieldByName(N("PORTAD")).Value();
    // Read once before the loop, so all rows that lack a due date get the same one.
    const QDateTime agora = ObtemDataHoraServidor();
    Currency total;
    int n = 0;
    for (p->First(); !p->Eof(); p->Next()) {
        ++n;
        auto campo = [p](const char* c) -> TZField& { return p->FieldByName(N(c)); };
        // Writes only a real difference and opens the row for editing at the first one. A row that
        // is already right is neither edited nor posted, so a recalculation alone does not turn it
        // into a pending change.
        auto define = [&](const char* c, const QVariant& v) {
            if (campo(c).Value() == v || (campo(c).IsNull() && !v.isValid()))
                return;
            if (p->State() == TZDataSetState::dsBrowse)
                p->Edit();
            campo(c).SetValue(v);
        };
        const QString est = campo("FLGEST").AsString().trimmed();
        const bool aberta = est.isEmpty() || est == QLatin1String("A");
        // 1. and 2. Only open rows: a received, cancelled or reversed row keeps the account
        // and bearer it was settled with.
        if (aberta) {
            // With no expected account in the title the three key parts become null, not empty
            // strings, so an account taken from an earlier choice is removed from the open rows.
            define("FILCTA", chavePag.trimmed().isEmpty() ? QVariant() : QVariant(conta.filcta));
            define("SEQCTA", chavePag.trimmed().isEmpty() ? QVariant() : QVariant(conta.seqcta));
            define("TIPCTA", chavePag.trimmed().isEmpty() ? QVariant() : QVariant(conta.tipcta));
            // Compared as text, so the same bearer held as a number on one side and as a string on
            // the other is not rewritten.
            if (campo("PORTAD").AsString() != portad.toString())
                define("PORTAD", portad);
        }
        // 3.
        if (campo("NUMPAR").AsString().trimmed().isEmpty())
            define("NUMPAR", PreencheEsquerda(QString::number(n), QLatin1Char(' '), 2));
        if (campo("SUBPAR").AsString().trimmed().isEmpty())
            define("SUBPAR", N(" 0"));
        // 4. and 5.
        total += campo("VLRPAR_PAGO").AsCurrency();
        if (aberta && campo("VLRPAR").AsCurrency() != campo("VLRPAR_PAGO").AsCurrency())
            define("VLRPAR", campo("VLRPAR_PAGO").AsCurrency().ParaVariant());
        // 6.
        if (campo("DATVEN").IsNull())
            define("DATVEN", agora);
        if (p->State() != TZDataSetState::dsBrowse)
            p->Post();
    }
    // Kept for TotalParcelas and for GravaTitulo, which compares nothing itself but passes it to
    // the checks; it is therefore only as fresh as the last recalculation.
    m_total = total;
    GridParcelas->DefineTextoRodape(N("VLRPAR_PAGO"), TextoTotalTitulo(total));
    GridParcelas->viewport()->update();
}

void TfrmTituloAReceber::btIncluiClick()
{
    if (m_dm->PagVenda->Active())
        m_dm->PagVenda->Append();
}

void TfrmTituloAReceber::btExcluiClick()
{
    TZQuery* p = m_dm->PagVenda;
    if (!p->Active())
        return;
    // A row still being inserted is not yet in the dataset, so it is cancelled; deleting would
    // need a posted row. Either way the total is worked out again.
    if (p->State() == TZDataSetState::dsInsert) {
        p->Cancel();
    } else {
        if (p->IsEmpty())
            return;
        p->Delete();
    }
    RecalculaParcelas();
}

// Replaces the instalments with the proposed ones. Nothing is touched until the dialog has
// returned a list and each entry has been read; after that the old rows go, the new ones come in,
// and a single recalculation completes them.
void TfrmTituloAReceber::btParcelarClick()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    TZQuery* p = m_dm->PagVenda;
    // Has to come first: the net value handed to the dialog must include an amount that is still
    // being typed.
    PostaCampoAtual();
    const auto lista = TfrmParcela::GeraParcelas(0, 0, 0, t->FieldByName(N("VLRLIQ")).AsCurrency(), t->FieldByName(N("DATHOR")).AsDateTime().date());
    if (!lista)
        return;
    // Every entry read first: an unreadable one changes nothing.
    QVector<std::pair<QDate, Currency>> entradas;
    for (const QString& e : *lista) {
        QDate vencimento;
        Currency valor;
        if (!LeEntradaParcela(e, vencimento, valor)) {
            MostraMensagem(N("Parcela inválida: ") + e, Aviso, 1);
            return;
        }
        entradas.append({vencimento, valor});
    }
    // Holds RecalculaParcelas off while rows are deleted and added, when totals and numbers would
    // be those of a half-built list.
    m_eventos = false;
    {
        const auto volta = qScopeGuard([this] { m_eventos = true; });
        if (EditandoTitulo(p))
            p->Cancel();
        // Unsaved changes are dropped and the rows read again before deleting, so the deletions
        // below start from the title's stored instalments and not from an earlier proposal.
        p->CancelUpdates();
        m_dm->AbreParcelas(t->FieldByName(N("CODFIL")).AsString(), t->FieldByName(N("SEQUEN")).AsString());
        p->DisableControls();
        // Goes back to the first row each time because the dataset shrinks with each deletion; the
        // loop ends when none is left.
        while (!p->IsEmpty()) {
            p->First();
            p->Delete();
        }
        for (const auto& [vencimento, valor] : entradas) {
            p->Append();
            p->FieldByName(N("DATVEN")).SetAsDateTime(QDateTime(vencimento, QTime(0, 0)));
            // Only the due date and this amount are set here. Number, account, bearer and VLRPAR
            // come from the recalculation after the block.
            p->FieldByName(N("VLRPAR_PAGO")).SetAsCurrency(valor);
            p->Post();
        }
        p->EnableControls();
    }
    // Must stay outside the block: the guard raises m_eventos again only at its closing brace, and
    // inside it this call would return at once.
    RecalculaParcelas();
    p->First();
    GridParcelas->setFocus();
    GridParcelas->setCurrentIndex(GridParcelas->model()->index(0, 1));
}

// ---- repetition, financial entries, undo

void TfrmTituloAReceber::btRepetirClick()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    // The button shows the state of the schedule: a click does not toggle it.
    AtualizaBotaoCompromisso();
    if (!t->Active())
        return;
    TfrmAgendarCompromisso agenda(this);
    agenda.MarcaTituloAReceber();
    agenda.OnClose = [this] { AtualizaBotaoCompromisso(); };
    // The callback holds a reference to the local agenda, so it must not be called once this
    // method has returned.
    agenda.AoAgendar = [this, t, &agenda] {
        // The title shows its schedule; what the user typed stays as typed.
        if (t->State() == TZDataSetState::dsBrowse)
            t->Edit();
        // Putting the title in edit makes the link to the schedule a pending change: it is stored
        // with the title, and undoing the title drops it from the dataset.
        t->FieldByName(N("SEQAGC")).SetAsString(agenda.SequenciaAgenda());
        t->FieldByName(N("FILAGC")).SetAsString(t->FieldByName(N("CODFIL")).AsString());
        btRepetir->setEnabled(false);
    };
    agenda.Agenda(t->FieldByName(N("CODFIL")).AsString(), t->FieldByName(N("SEQUEN")).AsString(),
                  t->FieldByName(N("SEQAGC")).AsString(), true);
    agenda.Close();
    agenda.ShowModal();
}

void TfrmTituloAReceber::btnFinanceiroClick()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    // A blank SEQUEN_OLD marks a title not saved yet, the same test GravaTitulo uses to choose
    // between inserting and updating, so there are no entries to show.
    if (!t->Active() || t->FieldByName(N("SEQUEN_OLD")).AsString().trimmed().isEmpty())
        return;
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("REC"), t->FieldByName(N("CODFIL")).AsString(), t->FieldByName(N("SEQUEN")).AsString());
}

// Looks at both states a change can be in: posted but not saved, and still open in an edit or
// insert. A dataset merely put in edit counts as well, even if no value was altered.
bool TfrmTituloAReceber::TemPendencias() const
{
    for (const TZQuery* q : {m_dm->qrDin_Fatura, m_dm->PagVenda})
        if (q->Active() && (q->UpdatesPending() || EditandoTitulo(q)))
            return true;
    return false;
}

void TfrmTituloAReceber::btDesfazClick()
{
    // The question is asked only when the title could have been saved; with btOK disabled, or
    // nothing pending, the undo goes ahead without asking.
    if (btOK->isEnabled() && TemPendencias() &&
        MostraMensagem(N("Foram alterados dados da fatura. Deseja abandonar as alterações?"), N("Abandono de alteração"), 3) != idYes)
        return;
    m_dm->DescartaPendencias();
    m_dm->qrdimPlanos->Close();
    edNroNota->clear();
    HabilitaEdicao(false, false);
    btRepetir->setEnabled(false);
    FlagCom->setVisible(false);
    // The lists themselves are emptied, not just deselected, because they belong to the partner
    // that LimpaParceiro removes next.
    for (QComboBox* c : {cb_EndEnt, cb_EndCob, cb_EndFat})
        c->clear();
    LimpaParceiro();
    m_dm->AbreParcelas(QString(), QString());
    GridParcelas->DefineTextoRodape(N("VLRPAR_PAGO"), QString());
    cmbNroSerie->setFocus();
}

// ---- keys and events

bool TfrmTituloAReceber::eventFilter(QObject* objeto, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::KeyPress && objeto == DBOBSERV) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            ProtegidoTitulo([this] { EditaObservacao(); });
            return true;
        }
    }
    // The window's keys go before the control's (F4 would drop a list down, Esc or Enter
    // would stay in the field); the grid handles its own and leaves the rest to the window.
    if (tipo == QEvent::KeyPress && objeto->isWidgetType() && objeto != GridParcelas
        && !GridParcelas->isAncestorOf(static_cast<QWidget*>(objeto))) {
        auto* k = static_cast<QKeyEvent*>(evento);
        const int tecla = k->key();
        // Enter is left to the observation box, where it starts a new line; elsewhere outside the
        // grid it moves to the next field.
        const bool enter = (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && objeto != DBOBSERV;
        if (tecla == Qt::Key_Escape || (tecla == Qt::Key_F4 && btBusca->isEnabled()) || (tecla == Qt::Key_F12 && btOK->isEnabled())
            || enter) {
            keyPressEvent(k);
            // Key events arrive accepted, and the base handler marks those it does not use as
            // ignored. Returning the flag therefore stops the keys the window consumed and lets
            // the others reach the control.
            return k->isAccepted();
        }
    }
    // In a scrolling text box the mouse events go to the viewport, not to the box, so the
    // comparison is with the viewport.
    if (tipo == QEvent::MouseButtonDblClick && objeto == DBOBSERV->viewport()) {
        ProtegidoTitulo([this] { EditaObservacao(); });
        return true;
    }
    if (tipo == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        // Opening a popup or switching to another window does not mean the field was left; without
        // this test a context menu would start a search or bring up a message.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason)
            return QWidget::eventFilter(objeto, evento);
        // Queued so that opening the title, which may move the focus and enable panels, starts
        // after the present focus change is over. m_abrindo is tested now, not when the queued
        // call runs.
        if (objeto == edCODAVU && !m_abrindo)
            QMetaObject::invokeMethod(this, [this] { ProtegidoTitulo([this] { edCODAVUExit(); }); }, Qt::QueuedConnection);
        else if (objeto == DBCODFOR && DBCODFOR->isEnabled() && !DBCODFOR->isReadOnly() && !m_abrindo)
            ProtegidoTitulo([this] { DBCODFORExit(); });
        else if (objeto == EditFilial && !m_abrindo)
            ProtegidoTitulo([this] { EditFilialExit(); });
        else if (objeto == edFatura || objeto == edDescAcres) {
            // The binding writes the typed value when the field is left; the net value follows.
            QMetaObject::invokeMethod(this, [this] { ProtegidoTitulo([this] { CalculaLiquido(); }); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TfrmTituloAReceber::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            ProtegidoTitulo([this] { btBuscaClick(); });
        // The key is consumed even with the button disabled, so F4 and F12 do nothing more in that
        // state.
        return;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            ProtegidoTitulo([this] { Confirma(false); });
        return;
    case Qt::Key_Escape:
        // Esc undoes while there is something to undo and otherwise closes the window, which goes
        // through closeEvent and its question.
        if (btDesfaz->isEnabled())
            ProtegidoTitulo([this] { btDesfazClick(); });
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (e->modifiers() & Qt::ControlModifier) {
            ProtegidoTitulo([this] { EditaObservacao(); });
            return;
        }
        if (QApplication::focusWidget() != DBOBSERV && !GridParcelas->isAncestorOf(QApplication::focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

// A shortcut such as F12 runs without the focus leaving the field, so the typed value may not be
// in the dataset yet. If 150.00 has just been typed in edFatura, it is written first and the net
// value then worked out at once, without waiting for the queued calculation.
void TfrmTituloAReceber::PostaCampoAtual()
{
    GravaEdicaoPendente(this);
    QWidget* foco = QApplication::focusWidget();
    if (foco == edFatura || foco == edDescAcres)
        CalculaLiquido();
}

// True means the window may close. "Yes" allows it only if the save really succeeded, so a failed
// check keeps the window open with the data; "No" discards the changes; any other answer stays.
bool TfrmTituloAReceber::PodeFechar()
{
    if (!TemPendencias() || !btOK->isEnabled())
        return true;
    const int r = MostraMensagem(N("Foram alterados dados da fatura. Deseja gravar as alterações antes de sair da tela?"), Aviso, 4);
    if (r == idYes)
        return Confirma(false) && m_gravado;
    if (r == idNo) {
        m_dm->DescartaPendencias();
        return true;
    }
    return false;
}

void TfrmTituloAReceber::closeEvent(QCloseEvent* e)
{
    // Starts as false so that the window stays open if PodeFechar is interrupted by an exception
    // before giving its answer.
    bool pode = false;
    ProtegidoTitulo([&] { pode = PodeFechar(); });
    if (!pode) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// ---- saving and printing

bool TfrmTituloAReceber::Confirma(bool imprime)
{
    m_gravado = false;
    TZQuery* t = m_dm->qrDin_Fatura;
    if (!t->Active())
        return false;
    PostaCampoAtual();
    // 1.
    if (!m_parceiroValido) {
        MostraMensagem(N("Preencha corretamente o campo Parceiro."), Aviso, 1);
        return false;
    }
    // 2.
    if (!VerificaDataFilial(FilialAtual, false, QDateTime(DBDATHOR->date(), QTime(0, 0)))) {
        MostraMensagem(N("Data Operação não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar Config em "
                         "Outros - Filiais!"),
                       Aviso, 1);
        return false;
    }
    // 3.
    // The date the box shows, at midnight (not the time the title was opened).
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    t->FieldByName(N("DATHOR")).SetAsDateTime(QDateTime(DBDATHOR->date(), QTime(0, 0)));
    // 4.
    m_imprime = imprime;
    Salva->setChecked(!imprime);
    SalvaEImprime->setChecked(imprime);
    // 6.
    if (!GravaTitulo())
        return false;
    // 7.
    if (m_imprime)
        Imprime();
    return true;
}

// Collects what boxes and fields hold, has it checked as a whole, and writes it. On each failing
// path it returns before the boxes are locked or the partner cleared, so the user can correct and
// retry; m_gravado becomes true only at the end.
bool TfrmTituloAReceber::GravaTitulo()
{
    m_gravado = false;
    TZQuery* t = m_dm->qrDin_Fatura;
    TZQuery* p = m_dm->PagVenda;
    if (EditandoTitulo(p))
        p->Post();
    // Fills in missing numbers, due dates and accounts and refreshes m_total, all of which the
    // checks and the save below depend on. It follows the post so that the row being typed is
    // counted.
    RecalculaParcelas();
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    // 2.
    TDadosTituloAReceber d;
    d.filcli = EditFilial->currentData().toString();
    d.codcli = DBCODFOR->text();
    d.conta = LookupContas->currentIndex() >= 0 ? LookupContas->currentText() : QString();
    // The account key is split into its three columns only here; ContaChange stores just the
    // joined key. With no account chosen the columns stay as they are and the checks receive an
    // empty name.
    if (!d.conta.trimmed().isEmpty()) {
        const TChaveConta c = PartesChaveConta(LookupContas->currentData().toString());
        t->FieldByName(N("FILCTA")).SetAsString(c.filcta);
        t->FieldByName(N("SEQCTA")).SetAsString(c.seqcta);
        t->FieldByName(N("TIPCTA")).SetAsString(c.tipcta);
    }
    // Background colours serve as the rule for required fields: a box in the button grey is
    // optional, one in another colour must be filled. Changing these colours elsewhere changes
    // what the save demands.
    const QColor cinza = QApplication::palette().color(QPalette::Button);
    d.contaPrevistaObrigatoria = lc_ContaPrevista->palette().color(QPalette::Base) != cinza;
    d.contaPrevista = lc_ContaPrevista->currentIndex() >= 0 ? lc_ContaPrevista->currentText() : QString();
    d.portador = DBPortador->currentIndex() >= 0 ? DBPortador->currentText() : QString();
    d.portadorObrigatorio = DBPortador->palette().color(QPalette::Base) != cinza;
    d.temUnidade = DBComboCentroCusto->currentIndex() >= 0 && !DBComboCentroCusto->currentText().trimmed().isEmpty();
    if (d.temUnidade)
        t->FieldByName(N("CODCTR")).SetValue(DBComboCentroCusto->currentData());
    d.temDataOperacao = !t->FieldByName(N("DBDATHOR")).IsNull();
    d.dataOperacao = t->FieldByName(N("DBDATHOR")).AsDateTime().date();
    d.hojeServidor = ObtemDataHoraServidor().date();
    d.apepgt = t->FieldByName(N("APEPGT")).AsString();
    d.vlrnot = t->FieldByName(N("VLRNOT")).AsCurrency();
    d.vlrliq = t->FieldByName(N("VLRLIQ")).AsCurrency();
    d.flgest = t->FieldByName(N("FLGEST")).AsString();
    const int dat = p->IndiceCampo(N("DATVEN"));
    // Read by row index, so the grid's current row does not move; after the recalculation no row
    // is left without a due date.
    for (int l = 0; l < p->RecordCount(); ++l)
        d.vencimentos << p->ValorLinha(l, dat).toDateTime().date();
    d.totalParcelas = m_total;
    const QStringList mensagens = VerificaTituloAReceber(d);
    // 3.
    if (!mensagens.isEmpty()) {
        MostraMensagem(TextoMensagensTitulo(mensagens), Aviso, 1);
        if (pnGeral->isEnabled())
            DBDATHOR->setFocus();
        return false;
    }
    // 4. to 7.
    TCamposTituloAReceber c;
    c.codavu = edCODAVU->text().trimmed();
    c.codfil = FilialAtual;
    c.codser = m_criterios->CodSer;
    c.numnot = t->FieldByName(N("NUMNOT")).AsString();
    c.flgtip = m_tipoParceiro;
    c.filialUsuario = FilialUsuario;
    c.codigoUsuario = CodigoUsuario;
    try {
        // A blank SEQUEN_OLD means the title was never stored and must be inserted; otherwise the
        // existing one is updated.
        if (t->FieldByName(N("SEQUEN_OLD")).AsString().trimmed().isEmpty())
            m_dm->GravaNovo(c);
        else
            m_dm->GravaExistente(c);
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
        return false;
    }
    // 8. The next title starts with no partner.
    HabilitaEdicao(false, false);
    btRepetir->setEnabled(false);
    LimpaParceiro();
    m_gravado = true;
    return true;
}

// Runs after the save has cleared the partner boxes, so partner and branch are read again with the
// keys in the title dataset, not with what the window shows. The dataset must therefore still be
// on the saved title.
void TfrmTituloAReceber::Imprime()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    m_dm->AbreCliente(t->FieldByName(N("FILCLI")).AsString(), t->FieldByName(N("CODCLI")).AsString());
    m_dm->AbreFilial(t->FieldByName(N("CODFIL")).AsString());
    ImprimeTituloAReceber(this, m_dm, RBPopupMenu->CaminhoEscolhido());
}
