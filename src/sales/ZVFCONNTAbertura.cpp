// Opening a note in the note maintenance window (EdnotaExit) and what follows the cursor
// of its instalments; each group of steps in its own function.
#include "ZVFCONNT.h"

#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVDCONNT.h"
#include "ZVFCONNTComum.h"
#include "ZVFLCNOT.h"
#include "ZVFLCPAR.h"
#include "ZVFRVIEW.h"
#include "ZVUConsultaNota.h"
#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"
#include "ZVRtf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace ConNot;

// The key on its way from the fields to the sale query. LocalizaNota fills it and passes its
// members to the note search, and AbreVenda receives whatever the search left in them.
struct TFrmConNot::TChaveAberta {
    QString filial, serie, ecf, numero;
    int cnt = 0;
};

namespace {
QString Texto(TZQuery* q, const char* campo)
{
    return q->FieldByName(QString::fromLatin1(campo)).AsString();
}

// A column the dataset does not have is skipped, so one list of names can serve result sets with
// different columns. The name is read as UTF-8 because some column names carry accents, such as
// "Valor Líquido~Proporcional".
void Formata(TZQuery* q, const char* campo, int digitos, int decimais, bool negativo = false)
{
    if (TZField* f = q->FindField(QString::fromUtf8(campo)))
        ConfiguraCampoNumerico(f, digitos, decimais, negativo, 0);
}

// The drawing of a window suspended while it lives.
class TDesenhoSuspenso {
public:
    // Drawing resumes in the destructor, so an early return or an exception cannot leave the
    // window frozen. Copying is deleted because a destroyed copy would turn drawing back on too
    // soon.
    explicit TDesenhoSuspenso(QWidget* w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~TDesenhoSuspenso() { m_w->setUpdatesEnabled(true); }
    TDesenhoSuspenso(const TDesenhoSuspenso&) = delete;
    TDesenhoSuspenso& operator=(const TDesenhoSuspenso&) = delete;

private:
    QWidget* m_w;
};

// What the current-account entries and the cheques of the open note are filtered by.
struct TFiltroDetalhe {
    QString codfil, sequen, numpar, subpar;
    // When true, the entries are narrowed to one instalment; when false, those of the whole sale
    // match. The cheque filter does not look at it.
    bool parcela = false;
};
} // namespace

// ------------------------------------------------------------------ opening a note

void TFrmConNot::EdnotaExit()
{
    // Leaving the number while a search it opened is showing does not open it again.
    if (m_abrindo)
        return;
    m_abrindo = true;
    // Clears the flag on each way out, including the two early returns and an exception; left on,
    // it would stop later notes from opening.
    struct TFim {
        bool& b;
        ~TFim() { b = false; }
    } fim{m_abrindo};
    TChaveAberta chave;
    // Without a note located the opening ends before the key fields are rewritten or the sale
    // query is run.
    if (!LocalizaNota(chave))
        return;
    AbreVenda(chave);
    FormataVenda();
    if (m_dm->Venda->IsEmpty()) {
        NotaInexistente();
        return;
    }
    CarregaNota();
}

// Step 1: the key of the fields, through the note search unless it names exactly one note.
bool TFrmConNot::LocalizaNota(TChaveAberta& chave)
{
    chave.filial = Edfilial->currentData().toString();
    // The series is filled with blanks on the right to two characters, so "1" is searched as "1 ".
    chave.serie = PreencheDireita(cb_Serie->currentText(), QLatin1Char(' '), 2);
    chave.ecf = EdECF->text();
    chave.numero = NumeroNota(Ednota->text());
    return CriaFrmLocalizaNF()->LocalizaNotaFiscal(chave.filial, chave.serie, chave.ecf, chave.numero, chave.cnt);
}

// Step 2: the chosen key back in the fields, the note opened.
void TFrmConNot::AbreVenda(const TChaveAberta& chave)
{
    // The search may have ended on another note than the one typed, so the fields are rewritten
    // from the key that was found.
    Edfilial->setCurrentIndex(Edfilial->findData(chave.filial));
    EdECF->setText(chave.ecf);
    // The normalised series and number go both to the screen and to the query, so what is shown is
    // what was opened.
    const QString serie = SerieNota(chave.serie);
    const QString numero = NumeroNota(chave.numero);
    cb_Serie->setEditText(serie);
    Ednota->setText(numero);
    m_dm->AbreVenda(chave.filial, chave.ecf, serie, numero, chave.cnt);
}

// Step 3.
void TFrmConNot::FormataVenda()
{
    TZQuery* v = m_dm->Venda;
    for (const char* c : {"VLRNOT", "VLRLIQ", "DESCON", "DESCONTO_PER", "DESCONTO_VAL", "BASUBS1", "SUBSTT1", "CMSIND_PER"})
        Formata(v, c, 10, 2);
    Formata(v, "VLRFRE1", 12, 2);
    Formata(v, "VLRADU", 12, 2);
    // Set after the general format so that it prevails: the pattern shows two decimals and up to
    // two more when the value has them, as in a discount of 1.2345.
    v->FieldByName(QStringLiteral("DESCON")).DisplayFormat = QStringLiteral("##,###,##0.00##");
}

// Step 4.
void TFrmConNot::NotaInexistente()
{
    MostraMensagem(QStringLiteral("Esta nota não existe!"), QStringLiteral("Aviso"), 1);
    if (Edfilial->isEnabled() && Edfilial->isVisible())
        Edfilial->setFocus();
    // The tools return to the no-note state, but the key fields are left as typed so the person
    // can correct them.
    btnFinanceiro->setEnabled(false);
    btOk->setEnabled(false);
    btDesfaz->setEnabled(false);
    TravaCliente(true);
}

// Steps 5 to 27. A failure on the way ends the opening with its message and the note
// closed (the drawing always resumes).
void TFrmConNot::CarregaNota()
{
    TDesenhoSuspenso desenho(this);
    // While this is on, SegueParcela ignores row changes in the instalments' grid, whose detail
    // datasets may still belong to the previous note. The guard below turns it off on each way
    // out.
    m_carregando = true;
    struct TFim {
        bool& b;
        ~TFim() { b = false; }
    } fim{m_carregando};
    try {
        // The items must be open before FormataItens, which formats the columns of the result set
        // that the chosen kit view produced.
        ExibeItens();
        FormataItens();
        AbreParcelas();
        TZQuery* v = m_dm->Venda;
        TZQuery* ope = m_dm->qr_Ope;
        ope->Close();
        // The sale's branch goes in twice, here and as FILREC, next to the ECF number and the
        // sale's sequence.
        ope->ParamByName(QStringLiteral("CODFIL")).SetAsString(Texto(v, "CODFIL"));
        ope->ParamByName(QStringLiteral("NUMECF")).SetAsString(Texto(v, "NUMECF"));
        ope->ParamByName(QStringLiteral("FILREC")).SetAsString(Texto(v, "CODFIL"));
        ope->ParamByName(QStringLiteral("SEQREC")).SetAsString(Texto(v, "SEQUEN"));
        ope->Open();
        Formata(ope, "VLROPE", 16, 2, true);
        TZQuery* vdd = m_dm->qrVendedores;
        vdd->Close();
        vdd->ParamByName(QStringLiteral("FILVEN")).SetAsString(Texto(v, "CODFIL"));
        vdd->ParamByName(QStringLiteral("SEQVEN")).SetAsString(Texto(v, "SEQUEN"));
        vdd->Open();
        AbreEnderecos();
        for (const char* c : {"Vlr. Pago", "Vlr. Parcela", "Vlr. Corrigido", "Vlr. Desconto"})
            Formata(m_dm->qrDin_Parcelas, c, 10, 2);
        TZQuery* tp = m_dm->qrNotaTP;
        tp->Close();
        tp->ParamByName(QStringLiteral("CODFIL")).SetAsString(Texto(v, "CODFIL"));
        tp->ParamByName(QStringLiteral("SEQUEN")).SetAsString(Texto(v, "SEQUEN"));
        tp->Open();
        AbreVendasFaturadas();
        ConfiguraPainelRegistro(QStringLiteral("PVEN"), pnPersonalizado, tp, QStringLiteral("CODFIL,SEQUEN,"));
        AbreLancamentos();
        DireitosLancamentos();
        // More than a question: the call also walks the entries, turns their filter on and may put
        // the entries and the sale into edit. It therefore needs AbreLancamentos to have run.
        const bool bloqueado = ClienteBloqueado();
        TravaCliente(bloqueado);
        // Comes after the rights because it filters the entries by instalment, while the two steps
        // before it must see them whole.
        MostraDetalheParcelas();
        FinalizaAbertura();
    } catch (const EAbort&) {
        // Silent, because grdParcelasRowChanged shows its own message before it raises EAbort.
        // Closing the sale makes NotaAberta false again.
        m_dm->Venda->Close();
        m_dm->qrDin_Itens->Close();
    } catch (const Exception& e) {
        // The suspended drawing would otherwise last until the function returns, and the window
        // would stay unpainted behind the message.
        setUpdatesEnabled(true);
        MostraMensagem(QStringLiteral("Erro ao abrir nota fiscal.\n\r") + e.Message(), QStringLiteral("Erro"), 0);
        m_dm->Venda->Close();
        m_dm->qrDin_Itens->Close();
        if (Edfilial->isEnabled() && Edfilial->isVisible())
            Edfilial->setFocus();
    }
}

// Step 6: the formats of the item columns.
void TFrmConNot::FormataItens()
{
    TZQuery* i = m_dm->qrDin_Itens;
    // These names are the result set's column titles, so changing a title in the item query
    // without changing it here silently loses the format.
    for (const char* c : {"Valor~Item", "Valor Item~não Totalizável", "Valor Líquido~Proporcional", "Valor~Unitário"})
        Formata(i, c, 10, 2);
    Formata(i, "COMIND", 9, 2);
    for (const char* c : {"BAS_II", "VLR_II", "VLRADU", "VLRPISCRE", "VLRCOFCRE", "VLRANT"})
        Formata(i, c, 12, 2);
    Formata(i, "PERPISCRE", 6, 4);
    Formata(i, "PERCOFCRE", 6, 4);
    Formata(i, "VLR_CM", 16, 4);
    Formata(i, "VLRCMG", 6, 4);
}

// Step 7: the instalments, their key columns hidden.
void TFrmConNot::AbreParcelas()
{
    TZQuery* v = m_dm->Venda;
    m_dm->AbreParcelas(Texto(v, "CODFIL"), Texto(v, "SEQUEN"));
    TZQuery* p = m_dm->qrDin_Parcelas;
    // Hidden from the grid but still needed: grdParcelasRowChanged reads these columns to filter
    // the cheques and entries of the current instalment.
    for (const char* c : {"CODFIL", "SEQCHE", "NUMPAR", "SEQAUX", "SUBAUX"})
        if (TZField* f = p->FindField(QString::fromLatin1(c)))
            f->Visible = false;
    for (const char* c : {"Vlr. Pago", "Vlr. Parcela", "Vlr. Corrigido", "Vlr. Desconto"})
        Formata(p, c, 10, 2);
    // The grid's columns are rebuilt after the fields are hidden and formatted, so that they are
    // built from the final settings.
    grdParcelas->SetSelected({});
    grdParcelas->AtualizaColunas();
}

// Items of the open note in the chosen kit view; then the line of the note that billed this
// one added to its observation.
void TFrmConNot::ExibeItens()
{
    TZQuery* v = m_dm->Venda;
    // The kit view is read from the radio buttons at this moment, which is why changing it has to
    // pass through here again.
    m_dm->MontaItens(Texto(v, "CODFIL"), Texto(v, "SEQUEN"), VisaoKit());
    // The grid takes a column's lock from its field when it builds the columns: the item's
    // editable fields are locked row by row instead (the last note's lock must not stay).
    for (const char* campo : {"USUVDD", "CODENQ", "CODCES"})
        if (TZField* f = m_dm->qrDin_Itens->FindField(QString::fromLatin1(campo)))
            f->ReadOnly = false;
    grdItens->SetSelected({});
    grdItens->AtualizaColunas();
    // Runs on each display of the items and can put the sale into edit, if the line is not in the
    // observation yet.
    AcrescentaObservacaoNotaRelacionada();
}

// The related-note line goes into OBSERV only when OBSERV does not hold it yet: opening and
// saving a note again keeps one copy. A failure here is only logged.
void TFrmConNot::AcrescentaObservacaoNotaRelacionada()
{
    TZQuery* v = m_dm->Venda;
    const QString filial = Texto(v, "CODFIL");
    const QString fatura = Texto(v, "SEQFAT");
    // Without a branch or a billing sequence there is no related note to mention. Values made of
    // blanks count as missing.
    if (filial.trimmed().isEmpty() || fatura.trimmed().isEmpty())
        return;
    try {
        const QString linha = m_dm->ObservacaoNotaRelacionada(filial, fatura);
        const QString atual = Texto(v, "OBSERV");
        const QString nova = ObservacaoComNotaRelacionada(atual, linha);
        // Leaving here when nothing changes avoids putting the sale into edit for no reason.
        if (nova == atual)
            return;
        // Edit is called from browse state alone; a sale already being edited keeps the changes
        // made so far.
        if (v->State() == TZDataSetState::dsBrowse)
            v->Edit();
        v->FieldByName(QStringLiteral("OBSERV")).SetAsString(nova);
    } catch (const Exception& e) {
        GravaLogErro(e.Message(), QStringLiteral("Erro"), objectName());
    }
}

// Step 10: the three address lists of the customer, each showing the stored address.
void TFrmConNot::AbreEnderecos()
{
    PosicionaEndereco(cb_EndEnt, m_dm->qrEndEnt, "FILENT", "ENDENT");
    PosicionaEndereco(cb_EndFat, m_dm->qrEndFat, "FILFAT", "ENDFAT");
    PosicionaEndereco(cb_EndCob, m_dm->qrEndCob, "FILCOB", "ENDCOB");
}

void TFrmConNot::ListaEnderecos(QComboBox* combo, TZQuery* lista)
{
    // The combo's rows follow the dataset's order, so row n is record n + 1. The two functions
    // that move between combo and dataset depend on this, so neither may be sorted or filtered
    // alone.
    combo->clear();
    for (lista->First(); !lista->Eof(); lista->Next())
        combo->addItem(Texto(lista, "ENDERECO"));
    lista->First();
}

void TFrmConNot::PosicionaEndereco(QComboBox* combo, TZQuery* lista, const char* campoFilial, const char* campoNumero)
{
    TZQuery* v = m_dm->Venda;
    // Filling and positioning the combo must not look like a choice, or EscolheEndereco would
    // write an address into the note.
    m_ligandoEnderecos = true;
    Libera(combo, true, TCor::Info);
    lista->Close();
    lista->ParamByName(QStringLiteral("FILCLI")).SetAsString(Texto(v, "FILCLI"));
    lista->ParamByName(QStringLiteral("CODCLI")).SetAsString(Texto(v, "CODCLI"));
    lista->Open();
    ListaEnderecos(combo, lista);
    combo->setCurrentIndex(-1);
    TZField& filial = v->FieldByName(QString::fromLatin1(campoFilial));
    TZField& numero = v->FieldByName(QString::fromLatin1(campoNumero));
    // Three cases: an empty branch leaves the combo with no choice; a branch made of blanks takes
    // the customer's first address; a filled one, such as "001", is looked up in the list.
    if (!filial.AsString().isEmpty()) {
        if (lista->IsEmpty()) {
            // The note names an address but its customer has none to choose from, so the combo is
            // locked.
            Libera(combo, false);
        } else {
            combo->setCurrentIndex(0);
            // The sale goes into edit even when the stored address is merely shown, so an open
            // note may be in edit before a person changes it.
            if (v->State() == TZDataSetState::dsBrowse)
                v->Edit();
            if (filial.AsString().trimmed().isEmpty()) {
                filial.SetAsString(Texto(lista, "CODFIL"));
                // Copied as a raw value and not as an integer, so a null address number stays null
                // instead of becoming 0.
                numero.SetValue(lista->FieldByName(QStringLiteral("NUMEND")).Value());
            }
            // With a single address, row 0 chosen above is already the answer and no search is
            // needed.
            if (lista->RecordCount() > 1) {
                QList<TEnderecoLista> enderecos;
                for (lista->First(); !lista->Eof(); lista->Next())
                    enderecos << TEnderecoLista{Texto(lista, "CODFIL"), lista->FieldByName(QStringLiteral("NUMEND")).AsInteger()};
                const int linha = LinhaEnderecoGravado(enderecos, filial.AsString(), numero.AsString());
                // Record numbers start at 1 and combo rows at 0: an address found at linha 2 is
                // record 3 and combo row 2.
                lista->SetRecNo(linha + 1);
                combo->setCurrentIndex(linha);
            }
        }
    }
    m_ligandoEnderecos = false;
}

// A person chose an address: its branch part and number go into the note.
void TFrmConNot::EscolheEndereco(QComboBox* combo, TZQuery* lista, const char* campoFilial, const char* campoNumero)
{
    // Leaves out changes made by the code itself, a closed or empty list, and a combo with no row
    // chosen.
    if (m_ligandoEnderecos || !lista->Active() || lista->IsEmpty() || combo->currentIndex() < 0)
        return;
    lista->SetRecNo(combo->currentIndex() + 1);
    // A row without an address number cannot be stored as a choice, so the note keeps its present
    // address.
    if (lista->FieldByName(QStringLiteral("NUMEND")).IsNull())
        return;
    m_ligandoEnderecos = true;
    TZQuery* v = m_dm->Venda;
    if (v->State() == TZDataSetState::dsBrowse)
        v->Edit();
    v->FieldByName(QString::fromLatin1(campoFilial)).SetAsString(Texto(lista, "CODFIL"));
    v->FieldByName(QString::fromLatin1(campoNumero)).SetAsInteger(lista->FieldByName(QStringLiteral("NUMEND")).AsInteger());
    m_ligandoEnderecos = false;
}

// Step 13: the billed sales of a "CC" note.
void TFrmConNot::AbreVendasFaturadas()
{
    TZQuery* v = m_dm->Venda;
    TZQuery* f = m_dm->qrVendasFaturadas;
    // Closed before the series is tested, so the sales of a previous "CC" note do not remain
    // behind another note.
    f->Close();
    const bool cc = Texto(v, "CODSER") == QLatin1String("CC");
    pcNota->setTabVisible(pcNota->indexOf(tsVendasFaturadas), cc);
    if (!cc)
        return;
    f->ParamByName(QStringLiteral("pFILFAT")).SetAsString(Texto(v, "CODFIL"));
    f->ParamByName(QStringLiteral("pSEQFAT")).SetAsString(Texto(v, "SEQUEN"));
    f->Open();
    for (const char* c : {"VLRLIQ", "VLRNOT", "DESCON"})
        Formata(f, c, 10, 2);
}

// Step 15: cheques and current-account entries of the sale (the entries seen whole).
void TFrmConNot::AbreLancamentos()
{
    TZQuery* v = m_dm->Venda;
    for (TZQuery* q : {m_dm->qrCheques, m_dm->qrLanca}) {
        q->Close();
        // The previous note's filter has to go before the new rows are read: the rights and the
        // search for a paid entry need every entry of the sale.
        q->SetFiltered(false);
        q->OnFilterRecord = nullptr;
        q->ParamByName(QStringLiteral("CODFIL")).SetAsString(Texto(v, "CODFIL"));
        q->ParamByName(QStringLiteral("SEQUEN")).SetAsString(Texto(v, "SEQUEN"));
        q->Open();
    }
    Formata(m_dm->qrCheques, "VLRCHE", 10, 2, true);
    Formata(m_dm->qrLanca, "VLRLAN", 10, 2, true);
}

// Step 16: what may be changed in the entries, by the current entry.
void TFrmConNot::DireitosLancamentos()
{
    TZQuery* l = m_dm->qrLanca;
    l->DisableControls();
    // A sale without entries is judged with a blank status, since there is no current row to read.
    const TDireitosLancamento d = DireitosLancamento(TemPermissao(196), TemPermissao(197),
                                                     l->IsEmpty() ? QString() : Texto(l, "STATUS"));
    // The commas at both ends make the test match whole names: ",NUMDOC," is found, while a field
    // called DOC would not match part of it.
    const QString valores = QStringLiteral(",NUMDOC,VLRLAN,COMPLE,PLACAS,");
    for (int i = 0; i < l->FieldCount(); ++i) {
        TZField& f = l->Fields(i);
        const QString nome = AjustaNomeBanco(f.FieldName()).toUpper();
        if (valores.contains(QLatin1Char(',') + nome + QLatin1Char(',')))
            f.ReadOnly = !d.valores;
        else if (nome == QLatin1String("TIPCCC"))
            f.ReadOnly = !d.tipo;
        else
            f.ReadOnly = true;
    }
    // The controls stay disconnected while the locks change field by field, and take up the result
    // together here.
    l->EnableControls();
}

// Steps 17 and 18: a paid entry (or no permission 195) keeps the customer locked; otherwise
// the customer may be changed and the note goes into edit.
bool TFrmConNot::ClienteBloqueado()
{
    TZQuery* l = m_dm->qrLanca;
    bool pago = false;
    // A paid entry hidden by a filter would leave the customer open to change, so the filter is
    // off during the search.
    l->SetFiltered(false);
    // One entry with status "P" is enough, and the loop stops there. With statuses "A", "P", "A"
    // the third is not examined.
    for (l->First(); !l->Eof() && !pago; l->Next())
        pago = Texto(l, "STATUS") == QLatin1String("P");
    l->SetFiltered(true);
    l->First();
    // The first entry goes into edit; an empty set is skipped because Edit has no row to work on.
    if (!l->IsEmpty())
        l->Edit();
    if (!ClienteAlteravel(TemPermissao(195), pago))
        return true;
    // With the customer changeable the sale is put into edit at once, ready for the fields
    // CarregaCliente writes.
    if (m_dm->Venda->State() == TZDataSetState::dsBrowse)
        m_dm->Venda->Edit();
    return false;
}

// Step 21: the instalment detail when the note has a cheque or an entry.
void TFrmConNot::MostraDetalheParcelas()
{
    const bool detalhe = !m_dm->qrLanca->IsEmpty() || !m_dm->qrCheques->IsEmpty();
    pnDetalhe->setVisible(detalhe);
    // Called directly and not through SegueParcela, which does nothing while a note is loading. A
    // failure therefore reaches CarregaNota and ends the opening.
    if (detalhe)
        grdParcelasRowChanged();
}

// Steps 22 to 27.
void TFrmConNot::FinalizaAbertura()
{
    TZQuery* v = m_dm->Venda;
    TZQuery* log = m_dm->qr_Log;
    log->Close();
    log->ParamByName(QStringLiteral("codfil")).SetAsString(Texto(v, "CODFIL"));
    log->ParamByName(QStringLiteral("sequen")).SetAsString(Texto(v, "SEQUEN"));
    log->Open();
    m_dm->AbreAutorizacoes(Texto(v, "CODFIL"), Texto(v, "NUMECF"), Texto(v, "CODSER"), Texto(v, "NUMNOT"));
    AtualizaIndicador();
    // LimpaNota disables the correction-letter tab; it is enabled here if the installation has
    // this feature, and its letters are opened first.
    if (ExisteFuncionalidade(QStringLiteral("CEE"))) {
        m_dm->AbreCartas(Texto(v, "CODFIL"), Texto(v, "SEQUEN"));
        pcNota->setTabEnabled(pcNota->indexOf(tsCartaCorrecao), true);
    }
    AplicaDireitosVenda();
    lb_Devolucao->setText(Texto(v, "TIPO_DEVOLUCAO"));
    lb_Estorno->setText(Texto(v, "TIPO_ESTORNO"));
    Edfilcli->setText(Texto(v, "FILCLI"));
    Maskcli->setText(Texto(v, "CODCLI"));
    // The code is padded on the left to six characters, so "42" becomes four blanks and "42". When
    // the register matches the note, the call just enables the address lists; when a name differs,
    // the register's data is copied into the note.
    CarregaCliente(Edfilcli->text(), PreencheEsquerda(Maskcli->text(), QLatin1Char(' '), 6));
    grdItens->show();
    grdParcelas->show();
    pcNota->setCurrentWidget(tsDados);
    Libera(ckImprim, true);
    // Saving is enabled near the end, after the datasets are open and the rights applied, so a
    // failure in an earlier step does not reach this line.
    btOk->setEnabled(true);
    btnFinanceiro->setEnabled(true);
    Libera(DBOBSERV, true, TCor::Info);
    Libera(DBOBSFIS, true, TCor::Info);
    // The CEST of the first item follows its NCM as any other row's.
    grdItensCellChanged();
}

// Step 24: the indicator's name.
void TFrmConNot::AtualizaIndicador()
{
    TZQuery* p = m_dm->qr_Parceiro;
    p->Close();
    // The branch and code come from the sale's current values, so this must run again whenever
    // FILGUI or CODGUI changes for the name to follow.
    p->ParamByName(QStringLiteral("FILPAR")).SetAsString(Texto(m_dm->Venda, "FILGUI"));
    p->ParamByName(QStringLiteral("CODPAR")).SetAsString(Texto(m_dm->Venda, "CODGUI"));
    p->Open();
}

// Step 26: the sale's fields opened or locked by the rights.
void TFrmConNot::AplicaDireitosVenda()
{
    TZQuery* v = m_dm->Venda;
    // These open on every note, whatever the permissions; the fields further down depend on the
    // calculated rights.
    for (QWidget* w : std::initializer_list<QWidget*>{DBCHAVEA, DBPROAUT, DBDATAUT, DBPROCAN, DBDATCAN, DBCODCTR})
        Libera(w, true);
    // The rights combine two permissions with the sale's own FINANC and MODNOT and the
    // multiple-sellers setting, so they are worked out again for each note.
    const TDireitosVenda d = DireitosVenda(TemPermissao(260), TemPermissao(331), Texto(v, "FINANC"), Texto(v, "MODNOT"),
                                           m_multiplosVendedores);
    MostraDireitosVendedores(d);
    Libera(DBCODENQ, true);
    for (QWidget* w : std::initializer_list<QWidget*>{ed_IndFil, DBCODGUI, DBCMSIND_PER, btBuscaInd})
        Libera(w, d.indicador);
    gbDocNFP->setEnabled(d.documentoConsumidor);
    Libera(ckNaoExportar, d.documentoConsumidor);
    Libera(DBDOCNFP, d.documentoConsumidor);
    const bool naoExporta = DocumentoNaoExportado(Texto(v, "DOCNFP"));
    ckNaoExportar->setChecked(naoExporta);
    // Must come after the rights: it locks again a field they may just have opened, since a note
    // marked as not exported takes no document number.
    if (naoExporta)
        Libera(DBDOCNFP, false);
    Libera(DBCHVCAN, d.cancelamentoSat);
    Libera(DBSATCAN, d.cancelamentoSat);
}

void TFrmConNot::MostraDireitosVendedores(const TDireitosVenda& d)
{
    Libera(cb_apeven, d.vendedores, TCor::Info);
    Libera(cb_apevdd, d.vendedores, TCor::Info);
    Libera(cb_vdd_principal, d.vendedores, TCor::Branco);
    // The page is taken out of the tabs, and the return skips the toolbar and grid settings, which
    // matter just while the page is there.
    if (d.paginaVendedores == TPaginaVendedores::Removida) {
        const int i = pcNota->indexOf(tsVendedores);
        if (i >= 0)
            pcNota->removeTab(i);
        return;
    }
    // The remaining cases keep the page visible: editable, or for reading with its toolbar, grid
    // and seller combo locked.
    const bool edita = d.paginaVendedores == TPaginaVendedores::Editavel;
    HabilitaControles(tbVendedores, edita);
    tbVendedores->setEnabled(edita);
    grdVendedores->ReadOnly = !edita;
    Libera(DBCHAVE_VEN, edita);
    pcNota->setTabVisible(pcNota->indexOf(tsVendedores), true);
}

// ------------------------------------------------------------------ the customer

void TFrmConNot::CarregaCliente(const QString& filial, const QString& codigo)
{
    TZQuery* b = m_dm->qrBusca;
    QString fil = filial, cod = codigo;
    bool escolhido = false;
    // Captures by reference, so the second call queries with the branch and code the partner
    // search has put into fil and cod.
    auto abre = [&] {
        b->Close();
        b->ParamByName(QStringLiteral("PFILCLI")).SetAsString(fil);
        b->ParamByName(QStringLiteral("PCODCLI")).SetAsString(cod);
        b->Open();
    };
    abre();
    if (b->IsEmpty()) {
        TfrmAchaPar* achaPar = CriaFrmAchaPar();
        // An unknown customer opens the partner search. If nothing is chosen, the query runs again
        // with the old key, finds nothing and the function ends with the note unchanged.
        if (achaPar->LocalizaParceiro(fil, cod)) {
            achaPar->ObtemPKParceiro(fil, cod);
            escolhido = true;
        }
        abre();
    }
    if (b->IsEmpty())
        return;
    TZQuery* v = m_dm->Venda;
    // Choosing in the search the customer the note already has is treated as no change.
    if (escolhido && fil == Texto(v, "FILCLI") && cod == Texto(v, "CODCLI"))
        return;
    HabilitaEnderecos(true);
    // The names are compared as well as the key, so the same customer under a new name still
    // updates the note. With all four equal, nothing is written and the sale is not put into edit.
    if (Texto(b, "FILCLI") == Texto(v, "FILCLI") && Texto(b, "CODCLI") == Texto(v, "CODCLI")
        && Texto(b, "NOMCLI") == Texto(v, "NOMCLI") && Texto(b, "ULTNOM") == Texto(v, "ULTNOM"))
        return;
    if (v->State() == TZDataSetState::dsBrowse)
        v->Edit();
    // With "&Desfaz" enabled the window knows there is a change to undo, and closing can ask about
    // it.
    btDesfaz->setEnabled(true);
    for (const char* c : {"FILCLI", "CODCLI", "NOMCLI", "ULTNOM"})
        v->FieldByName(QString::fromLatin1(c)).SetAsString(Texto(b, c));
    Edfilcli->setText(Texto(b, "FILCLI"));
    Maskcli->setText(Texto(b, "CODCLI"));
    // The old addresses belong to another customer, so each list is read again and its first
    // address goes into the note, unlike PosicionaEndereco, which looks for the stored one.
    for (auto [combo, lista, campoFilial, campoNumero] :
         {std::tuple<QComboBox*, TZQuery*, const char*, const char*>{cb_EndEnt, m_dm->qrEndEnt, "FILENT", "ENDENT"},
          {cb_EndCob, m_dm->qrEndCob, "FILCOB", "ENDCOB"},
          {cb_EndFat, m_dm->qrEndFat, "FILFAT", "ENDFAT"}}) {
        m_ligandoEnderecos = true;
        Libera(combo, true, TCor::Info);
        lista->Close();
        lista->ParamByName(QStringLiteral("FILCLI")).SetAsString(Texto(b, "FILCLI"));
        lista->ParamByName(QStringLiteral("CODCLI")).SetAsString(Texto(b, "CODCLI"));
        lista->Open();
        ListaEnderecos(combo, lista);
        if (lista->IsEmpty()) {
            Libera(combo, false);
        } else {
            combo->setCurrentIndex(0);
            v->FieldByName(QString::fromLatin1(campoFilial)).SetAsString(Texto(lista, "CODFIL"));
            v->FieldByName(QString::fromLatin1(campoNumero)).SetValue(lista->FieldByName(QStringLiteral("NUMEND")).Value());
        }
        m_ligandoEnderecos = false;
    }
}

// ------------------------------------------------------------------ instalment detail

void TFrmConNot::grdParcelasRowChanged()
{
    TZQuery* p = m_dm->qrDin_Parcelas;
    if (!p->Active() || p->IsEmpty())
        return;
    try {
        TFiltroDetalhe filtro{Texto(p, "CODFIL"), Texto(p, "SEQAUX"), Texto(p, "NUMPAR"), Texto(p, "SUBAUX"), false};
        // A null SEQCHE means the instalment was not paid by cheque, and this decides which detail
        // page appears.
        if (p->FieldByName(QStringLiteral("SEQCHE")).IsNull()) {
            nbDetalhe->setCurrentWidget(pgLancamentos);
            TZQuery* l = m_dm->qrLanca;
            if (!l->Active())
                return;
            // An instalment lacking its number or its sub-number shows the entries of the whole
            // sale. With NUMPAR "01" and SUBPAR "1", just the entries carrying both values appear.
            filtro.parcela = !filtro.numpar.trimmed().isEmpty() && !filtro.subpar.trimmed().isEmpty();
            // The filter values are captured by copy because the dataset keeps calling this
            // function long after the local variable is gone.
            l->OnFilterRecord = [filtro](TZQuery& q) {
                return Texto(&q, "CODVEN") == filtro.codfil && Texto(&q, "SEQVEN") == filtro.sequen
                    && (!filtro.parcela || (Texto(&q, "NUMPAR") == filtro.numpar && Texto(&q, "SUBPAR") == filtro.subpar));
            };
            l->SetFiltered(true);
            l->Refiltra();
            l->DisableControls();
            // Filtering may have moved to another entry, so the locks are set again for the one
            // now current. A paid entry, or none at all, leaves the fields locked.
            const bool aberto = !l->IsEmpty() && Texto(l, "STATUS") != QLatin1String("P");
            for (const char* c : {"NUMDOC", "VLRLAN", "COMPLE", "PLACAS"})
                l->FieldByName(QString::fromLatin1(c)).ReadOnly = !aberto;
            // The entry type needs permission 196 on top of an unpaid entry.
            l->FieldByName(QStringLiteral("TIPCCC")).ReadOnly = !(aberto && TemPermissao(196));
            l->EnableControls();
            grdLanca->viewport()->update();
        } else {
            nbDetalhe->setCurrentWidget(pgCheques);
            TZQuery* c = m_dm->qrCheques;
            // A cheque is found by its own sequence and not by SEQAUX. The value must be replaced
            // before the lambda below copies filtro.
            filtro.sequen = Texto(p, "SEQCHE");
            c->OnFilterRecord = [filtro](TZQuery& q) {
                return Texto(&q, "CODFIL") == filtro.codfil && Texto(&q, "SEQUEN") == filtro.sequen
                    && Texto(&q, "NUMPAR") == filtro.numpar && Texto(&q, "SUBPAR") == filtro.subpar;
            };
            c->SetFiltered(true);
            c->Refiltra();
        }
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro filtrando dados: ") + e.Message(), QStringLiteral("Erro"), 0);
        // The message has been shown, so EAbort just stops the caller: CarregaNota closes the
        // note, while SegueParcela swallows it and leaves the note open.
        throw EAbort(QStringLiteral("Operação cancelada"));
    }
}

void TFrmConNot::SegueParcela()
{
    // Row changes are ignored while loading, with no note open, or when the detail panel is hidden
    // because the note has neither cheques nor entries.
    if (m_carregando || !NotaAberta() || pnDetalhe->isHidden())
        return;
    try {
        grdParcelasRowChanged();
    } catch (const EAbort&) {
    }
}

void TFrmConNot::grdParcelasDblClick()
{
    TZQuery* p = m_dm->qrDin_Parcelas;
    if (!p->Active() || p->IsEmpty())
        return;
    // The same test as in grdParcelasRowChanged: without a cheque sequence there is no record to
    // show.
    if (p->FieldByName(QStringLiteral("SEQCHE")).IsNull()) {
        MostraMensagem(QStringLiteral("Meio de Pagamento não é cheque!"), QStringLiteral("Aviso"), 1);
        return;
    }
    // The cheque's own sequence is the key here, and the detail dataset must be opened before the
    // window that displays it.
    m_dm->AbreDetalheCheque(Texto(p, "CODFIL"), Texto(p, "SEQCHE"));
    MostraDetalheRegistro(m_dm->qrDin_Detalhes, QStringLiteral("Detalhes do Cheque"), false);
}
