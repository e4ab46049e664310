// The register window's checks and confirmations before a purchase is written: the rules
// run in TValidacaoCompra over the data module's datasets; this file gives them the window's
// values and asks the user what the rules call for.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVFCDIXL.h"
#include "ZVFProdXFor.h"
#include "ZVFRESTRI.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFrmMsg.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUValidaCompra.h"
#include "ZVUValoresItemCompra.h"
#include "ZVUZelvarException.h"

#include <QRadioButton>
#include <QSet>
#include <cmath>
#include <memory>

namespace {
// Replacements installed through the two Define functions below. While one holds a callable,
// ValidaGravacao or MostraLotesItens returns its answer and runs none of its own steps; an empty
// function leaves the normal route in force.
std::function<bool(TfrmRegCompras&)> g_valida;
std::function<bool(TfrmRegCompras&)> g_lotes;

QString N(const char* nome) { return QString::fromLatin1(nome); }
QString U(const char* texto) { return QString::fromUtf8(texto); }
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }
// A column absent from the dataset reads as empty text here and as 0 in Valor, whereas F
// dereferences what FieldByName gives and so suits columns that must exist.
QString Txt(TZQuery* q, const char* campo)
{
    TZField* f = q->FindField(N(campo));
    return f ? f->AsString() : QString();
}
double Valor(TZQuery* q, const char* campo)
{
    TZField* f = q->FindField(N(campo));
    return f ? f->AsFloat() : 0;
}
// Rounding before a test against zero keeps floating-point residue from counting as an amount:
// with n = 4, 0.00001 becomes 0.
double R(TZQuery* q, const char* campo, int n) { return ArredondaValor(Valor(q, campo), n); }
const QString QuebraLinha = QStringLiteral("\r\n");

// Any answer other than Yes, including a box closed without choosing, counts as a refusal.
bool Pergunta(const QString& texto) { return MostraMensagem(texto, QStringLiteral("Confirmação"), 3) == idYes; }

// A flag of the window set while alive, cleared when it goes (also after a failure).
class Marca {
public:
    explicit Marca(bool& flag) : m_flag(flag) { m_flag = true; }
    // Writes false rather than the value found at construction, so two of these must not overlap
    // on one flag: the inner one would clear it while the outer is still alive.
    ~Marca() { m_flag = false; }
    Marca(const Marca&) = delete;
    Marca& operator=(const Marca&) = delete;

private:
    bool& m_flag;
};
} // namespace

void DefineValidacaoCompra(std::function<bool(TfrmRegCompras&)> valida) { g_valida = std::move(valida); }
void DefineLotesItensGravacao(std::function<bool(TfrmRegCompras&)> lotes) { g_lotes = std::move(lotes); }

// Gathers the window's state for one validation run. The plain values are read at this moment,
// while the callbacks hold the window's pointer, so the context must not be used after the window
// is gone.
TContextoValidacao TfrmRegCompras::ContextoValidacao()
{
    TContextoValidacao x;
    x.UFFilial = UFFilial;
    x.ModoCompra = ModoCompra;
    x.CompraNova = CompraNova;
    x.CompraDeNFe = CompraDeNFe;
    x.CreditaPISCOFINS = CreditaPISCOFINS;
    x.ComprasSemLote = ComprasSemLote;
    x.VendaVeiculoConsumidorFinal = VendaVeiculoConsumidorFinal();
    x.NotaFatura = rbNFFatura->isChecked();
    x.GradeCustos = GridCentroDeCusto->isEnabled();
    x.GradeUnidades = GridCentroDeResultados->isEnabled();
    x.GradeContas = GridContasContabeis->isEnabled();
    x.GradeParcelas = GridParcelas->isEnabled();
    x.SemPedidoPermitido = TemPermissao(259);
    x.TotalParcelas = TotalParcelas;
    // The time of day is dropped, so rules comparing with Hoje work on whole days.
    x.Hoje = ObtemDataHoraServidor().date();
    x.ValidaNCM = [this](const QString& codigo) { return ValidaNCM(codigo); };
    x.RenumeraItens = [this] {
        RenumeraLinhas(1, true);
        // Rows without a reference are numbered after the filled ones, so that a message
        // about such a row never names another item's number.
        TZQuery* itens = m_dm->qr_Produto;
        if (!itens->Active())
            return;
        // The loop moves the cursor that the bound controls follow, so the position is kept and
        // the controls are held still. Both exits, normal and by exception, must undo this pair or
        // the grid would stay frozen.
        const TZBookmark marca = itens->GetBookmark();
        itens->DisableControls();
        try {
            for (itens->First(); !itens->Eof(); itens->Next())
                if (Txt(itens, "REFPRO").trimmed().isEmpty()) {
                    RenumeraLinha(1);
                    // Post is valid just while a row is being edited or inserted, and the
                    // renumbering may leave the row in neither state.
                    if (itens->State() == TZDataSetState::dsEdit || itens->State() == TZDataSetState::dsInsert)
                        itens->Post();
                }
        } catch (...) {
            itens->GotoBookmark(marca);
            itens->EnableControls();
            throw;
        }
        itens->GotoBookmark(marca);
        itens->EnableControls();
    };
    x.BloqueiaCamposItens = [this](bool bloqueia) { BloqueiaCamposItens(bloqueia); };
    // Turns the events and the footer of one apportionment grid on or off together. The footer is
    // recalculated on switching on, because changes made while it was off did not reach it.
    x.LigaEventosRateio = [this](int grade, bool ligado) {
        m_eventosRateio[grade] = m_rodapeRateio[grade] = ligado;
        if (ligado)
            RateioUpdateFooter(grade);
    };
    return x;
}

// Runs the whole check in a fixed order: preparation, rules, cost consistency, the lists of errors
// and inconsistencies, then the confirmations. The answer is true when the last stage agrees; a
// refusal, an EAbort or an Exception on the way gives false, so the caller must not write the
// purchase.
bool TfrmRegCompras::ValidaGravacao()
{
    if (g_valida)
        return g_valida(*this);
    TZQuery* c = m_dm->qrDin_Compra;
    if (!c->Active() || c->IsEmpty())
        return false;
    // Nobody has authorised anything in this run yet (a run given up earlier may have
    // left its authoriser here).
    FilialAutorizador.clear();
    CodigoAutorizador.clear();
    PermissoesAutorizador.clear();
    try {
        // Preparation (the printing connection stays until GravaCompra ends).
        m_dm->ConectaImpressao();
        gd_ProdutosExit();
        TValidacaoCompra v(*m_dm, ContextoValidacao());
        // Must come before ValorNotaCalculado is copied to the window, since the copy is not
        // refreshed after the rules.
        v.AjustaValorNota();
        ValorNotaCalculado = v.ValorNotaCalculado;
        AutorizaCustoPendente = false;
        // Prepared before the cost check, whose finding RegistraAutorizacao appends to this list.
        ListaAutorizacoes(true);
        v.LeVariacaoCusto();
        // Rules (not for a deactivated purchase).
        if (!v.Desativada()) {
            v.RegrasCabecalho();
            v.PassaLinhas();
            if (!v.Totais())
                return false;
            v.NotasReferenciadas();
        }
        // Checked for a deactivated purchase too. A mismatch does not stop the run here: it is
        // recorded as a pending row of type 68, and the supervisor is asked in
        // ConfirmacoesGravacao, so a purchase stopped by errors never reaches that prompt.
        const QString custos = v.ConsistenciaCustos();
        if (!custos.isEmpty()) {
            RegistraAutorizacao(custos, custos, 68);
            AutorizaCustoPendente = true;
        }
        // The validator goes out of scope with this block, so what is needed later is copied to
        // the window. The supplier link starts as false, lest an answer from an earlier run be
        // reused.
        SemProdutosGravacao = v.SemProdutos;
        SemServicosGravacao = v.SemServicos;
        CustosReposicaoGravacao = v.CustosReposicao;
        VinculaProdutosFornecedor = false;
        if (!MostraListasValidacao(v))
            return false;
        // Reached just when there were no errors and any inconsistencies were accepted.
        return ConfirmacoesGravacao(v);
    } catch (const EAbort&) {
        // Caught ahead of Exception so that a deliberate abort ends the run without an error box.
        return false;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
}

// Errors block the save outright. Inconsistencies alone can pass if the user agrees and someone
// with permission 360 authorises them; with both lists empty nothing is shown.
bool TfrmRegCompras::MostraListasValidacao(const TValidacaoCompra& v)
{
    InconsistenciasAceitas.clear();
    if (v.Erros.isEmpty() && v.Inconsistencias.isEmpty())
        return true;
    // Owns a dialog made for this call when no shared one exists, and frees it on every return.
    // The shared FrmMensagem is used through the plain pointer and is left alive.
    std::unique_ptr<TFrmMensagem> propria;
    TFrmMensagem* m = FrmMensagem;
    if (!m) {
        propria = std::make_unique<TFrmMensagem>(this);
        m = propria.get();
    }
    // Stays raised through both the message dialog and the authorisation prompt, and drops on
    // whichever return is taken.
    const Marca semConsulta(ConsultaFechamentoDesligada);
    if (!v.Erros.isEmpty()) {
        m->MostraBotoes(false);
        // Inconsistencies are listed after the errors so the user sees everything at once. The
        // first two characters of the joined text are cut, so a message placed in front without a
        // two-character lead would lose its own first letters.
        m->AdicionaMensagem((v.Erros + v.Inconsistencias).mid(2), true);
        m->exec();
        // The value was computed before the rules ran; after a blocking error it is withdrawn, and
        // the references informed are dropped with it.
        ValorNotaCalculado = 0;
        if (ReferenciasInformadas)
            ReferenciasInformadas->clear();
        return false;
    }
    const QString& sep = TValidacaoCompra::Separador;
    m->MostraBotoes(true);
    m->AdicionaMensagem(U("Os erros abaixo podem ser gravados mediante permissão ") + sep, true);
    m->AdicionaMensagem(U("360 - \"Permitir gravar compra mesmo com inconsistências\".") + sep, false);
    m->AdicionaMensagem(U("Deseja gravar esta nota com estas inconsistências?") + sep + v.Inconsistencias, false);
    if (m->exec() != QDialog::Accepted)
        return false;
    QString filial, codigo, permissoes;
    // Zero means authorised. The authoriser's fields are filled after that test, so a refusal
    // leaves them as ValidaGravacao cleared them, and a non-empty InconsistenciasAceitas implies
    // an authorisation was given.
    if (AutorizaPermissoes(filial, codigo, permissoes, 360, true) != 0)
        return false;
    FilialAutorizador = filial;
    CodigoAutorizador = codigo;
    PermissoesAutorizador = permissoes;
    InconsistenciasAceitas = v.Inconsistencias;
    return true;
}

// The warnings the products' pass gathers for the questions before a save.
struct TfrmRegCompras::TAvisosGravacao {
    // One line per offending item, grouped by kind of warning; an empty text means that question
    // is not asked.
    QString aliquotas, bases, custos;
    double percentual = 0;
    // Sums over just the rows that LeAvisosItens counts as ST, to be set against the header's
    // BASSUB and SUBSTT.
    double somaBaseST = 0, somaST = 0;
};

// Puts the questions one after another and stops at the first refusal. Header edits and
// authorisations made before that point are not undone here, so a false result does not mean the
// datasets are untouched.
bool TfrmRegCompras::ConfirmacoesGravacao(const TValidacaoCompra& v)
{
    TZQuery* c = m_dm->qrDin_Compra;
    TZQuery* p = m_dm->qr_Produto;
    // The header must be in edit or insert state before IS_NFE is set below.
    if (c->State() != TZDataSetState::dsEdit && c->State() != TZDataSetState::dsInsert)
        c->Edit();
    TdmRegCompras::DefineForcado(*c, N("IS_NFE"), CompraDeNFe ? N("V") : N("F"));
    if (AutorizaCustoPendente && !AutorizaCustoPendenteGravacao())
        return false;
    const bool comProdutos = !v.SemProdutos && p->Active();
    if (comProdutos) {
        TAvisosGravacao avisos;
        LeAvisosItens(v, avisos);
        // The warnings of a purchase never saved.
        if (c->State() == TZDataSetState::dsInsert || c->UpdateStatus() == TZUpdateStatus::usInserted) {
            if (!ConfirmaAvisosNovaCompra(v, avisos))
                return false;
        }
        // ST totals of the header against the rows.
        if (!v.ItemSTDiferente && !ConfirmaTotaisST(avisos))
            return false;
    }
    // Individualised lots of a new purchase.
    if (ModoCompra == QLatin1String("I") && ExisteItemComLote() && !MostraLotesItens())
        return false;
    // The tax summary.
    if (!v.ResumoTributario.isEmpty()) {
        TfrmResumoTrib* resumo = frmResumoTrib();
        resumo->qr_Espelho->SetConnection(m_dm->Conexao());
        if (!resumo->MostraResumo(v.ResumoTributario))
            return false;
    }
    if (comProdutos) {
        // Refusing to link products does not stop the save, which is why no result is tested. The
        // freight is spread after the last question that can refuse, so a save given up earlier
        // leaves the items' freight alone.
        VinculaProdutosNovosFornecedor();
        // The header's freight over the items.
        TRegrasItemCompra& regras = RegrasItem();
        if (regras.RateiaFrete)
            regras.RateiaFrete();
    }
    return true;
}

// The pending cost authorised by a supervisor; false when he does not.
bool TfrmRegCompras::AutorizaCustoPendenteGravacao()
{
    QString filial, codigo, permissoes;
    if (AutorizaPermissoes(filial, codigo, permissoes, 233, true) != 0)
        return false;
    FilialAutorizador = filial;
    CodigoAutorizador = codigo;
    PermissoesAutorizador = permissoes;
    // The pending cost rows carry the one who authorised them: a later authorisation
    // (the cost variation) must not be recorded as his.
    if (TZQuery* aut = ListaAutorizacoes(false); aut && aut->Active()) {
        const TZBookmark marca = aut->GetBookmark();
        // Just rows of type 68 without a user are filled; one that already names its authoriser
        // keeps him.
        for (aut->First(); !aut->Eof(); aut->Next())
            if (F(aut, "TIPAUT").AsInteger() == 68 && Txt(aut, "CODUSU").trimmed().isEmpty()) {
                aut->Edit();
                TdmRegCompras::DefineForcado(*aut, N("FILUSU"), filial);
                TdmRegCompras::DefineForcado(*aut, N("CODUSU"), codigo);
                aut->Post();
            }
        aut->GotoBookmark(marca);
    }
    return true;
}

// The warning pass over the products.
void TfrmRegCompras::LeAvisosItens(const TValidacaoCompra& v, TAvisosGravacao& a)
{
    TZQuery* p = m_dm->qr_Produto;
    QString& aliquotas = a.aliquotas;
    QString& bases = a.bases;
    QString& custos = a.custos;
    double& somaBaseST = a.somaBaseST;
    double& somaST = a.somaST;
    // Rounded first, so a setting such as 0.004 becomes 0 and turns the variation check off.
    a.percentual = ArredondaValor(v.VariacaoCusto, 2);
    const double percentual = a.percentual;
    {
        const TZBookmark marca = p->GetBookmark();
        p->DisableControls();
        try {
            for (p->First(); !p->Eof(); p->Next()) {
                const QString cstTexto = Txt(p, "CODCSTDIF").trimmed();
                const int cst = cstTexto.isEmpty() ? 0 : cstTexto.toInt();
                const QString linha = U("Item: ") + Txt(p, "NUMITE").trimmed() + U(" - Ref. ") + Txt(p, "REFPRO") + QuebraLinha;
                // The ICMS amount must equal rate times base to the cent. With a base of 1000.00
                // and a rate of 18, the two value columns must add up to 180.00; 179.99 lists the
                // item.
                if (ArredondaValor(Valor(p, "VLRDIF") + Valor(p, "VLRICMDIF"), 2)
                    != ArredondaValor(Valor(p, "ICMITEDIF") * Valor(p, "BASICMDIF") / 100, 2))
                    aliquotas += linha;
                const double movimento = Valor(p, "VLRMOV");
                // A movement that rounds to zero at four decimals, or is negative, is not
                // apportioned and the item's value is taken as 0.
                const double valorItem = ArredondaValor(movimento, 4) > 0 ? RateiaValorItem(p, false, movimento) : 0;
                static const QSet<QString> semBase{N("40"), N("41"), N("50"), N("51"), N("60")};
                // For codes outside the set, base plus exempt plus others must match the item's
                // value to one decimal: against 100.00, a sum of 100.04 passes and 100.06 is
                // listed. For codes in the set, any positive base is itself the warning.
                if (!semBase.contains(cstTexto)) {
                    if (ArredondaValor(Valor(p, "BASICMDIF") + Valor(p, "ISEICMDIF") + Valor(p, "OUTICMDIF"), 1)
                        != ArredondaValor(valorItem, 1))
                        bases += linha;
                } else if (R(p, "BASICMDIF", 4) > 0) {
                    bases += linha;
                }
                // Here the code is compared as a number, so "090" counts as 90. Under 90 or 900 a
                // row enters the sums just when it has an ST base; type 3 enters regardless.
                if (Txt(p, "ICMTIP") == QLatin1String("3") || ((cst == 90 || cst == 900) && R(p, "BASSUBDIF", 4) != 0)) {
                    somaBaseST += Valor(p, "BASSUBDIF");
                    somaST += Valor(p, "VLR_STDIF");
                }
                // Cost variation against the previous purchase (0 % turns it off).
                const double anterior = R(p, v.VariacaoPorProduto ? "PRECOM" : "ULTVLR", 2);
                // VALCON divides the unit price below, so a row without a positive factor is left
                // out.
                if (percentual != 0 && R(p, "VALCON", 4) > 0) {
                    const double atual = ArredondaValor(Valor(p, "VLRUNI") / Valor(p, "VALCON"), 2);
                    const double margem = anterior * percentual / 100;
                    // The limits themselves are accepted, in both directions. With a previous cost
                    // of 10.00 and 5 %, the margin is 0.50: a price of 126.00 over a factor of 12
                    // gives 10.50 and passes, while 10.51 or 9.49 is listed. Without a previous
                    // cost there is nothing to compare.
                    if (atual != anterior && anterior > 0
                        && (atual > ArredondaValor(anterior + margem, 2) || atual < ArredondaValor(anterior - margem, 2)))
                        custos += TValidacaoCompra::Separador + U("Produto ") + Txt(p, "NUMITE").trimmed()
                            + U(" - Custo Compra Anterior: R$") + TValidacaoCompra::Geral(anterior)
                            + U(" - Custo Compra Atual: R$") + TValidacaoCompra::Geral(atual);
                }
            }
        } catch (...) {
            p->GotoBookmark(marca);
            p->EnableControls();
            throw;
        }
        p->GotoBookmark(marca);
        p->EnableControls();
    }
}

// The questions on the warnings of a purchase never saved; false when one is refused.
bool TfrmRegCompras::ConfirmaAvisosNovaCompra(const TValidacaoCompra& v, const TAvisosGravacao& a)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const QString& aliquotas = a.aliquotas;
    const QString& bases = a.bases;
    const QString& custos = a.custos;
    const double percentual = a.percentual;
    const QString mesmoAssim = U("Deseja gravar mesmo assim?");
    if (!aliquotas.isEmpty()
        && !Pergunta(U("Há diferença entre o percentual e o valor de ICMS para os seguintes itens:") + QuebraLinha + aliquotas
                     + mesmoAssim))
        return false;
    if (!bases.isEmpty()
        && !Pergunta(U("Há diferença entre ICMS (Base + Isento + Outros) e o Valor do Item (com incidência de Substituição "
                       "Tributária, Outras Taxas, Frete, Desc/Acréscimo e Bonificação) para os seguintes itens:")
                     + QuebraLinha + bases + mesmoAssim))
        return false;
    // Catches a header left at zero although the rules found a substituted item; the next question
    // does the same for ST withheld.
    if (R(c, "SUBSTT", 4) == 0 && v.ItemSubstituido
        && !Pergunta(U("Esta nota não possui valor de Substituição Tributária, porém um produto foi informado como substituído.")
                     + QuebraLinha + mesmoAssim))
        return false;
    if (R(c, "VLRRET", 4) == 0 && v.ItemRetencao
        && !Pergunta(U("Esta nota não possui valor de Retenção de Substituição Tributária, porém um produto foi informado como "
                       "Retém ST na Fonte.")
                     + QuebraLinha + mesmoAssim))
        return false;
    if (!custos.isEmpty()) {
        if (!Pergunta(U("O Custo dos produtos abaixo tiveram variação acima do permitido que é de ")
                      + TValidacaoCompra::Geral(percentual) + U("%:") + QuebraLinha + custos + TValidacaoCompra::Separador
                      + mesmoAssim))
            return false;
        // The pending rows of the buffer (a cost-update mismatch a supervisor has
        // just authorised) stay for the save.
        QString filial, codigo;
        if (AutorizaPermissao(filial, codigo, 360, false) != 0)
            return false;
        // Takes the place of an earlier authoriser in these two fields, while
        // PermissoesAutorizador keeps what the earlier authorisation left.
        FilialAutorizador = filial;
        CodigoAutorizador = codigo;
    }
    return true;
}

// The header's ST totals against the sums of the rows; false when the user stops.
bool TfrmRegCompras::ConfirmaTotaisST(const TAvisosGravacao& a)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const double somaBaseST = a.somaBaseST, somaST = a.somaST;
    const QString sep = TValidacaoCompra::Separador;
    const QString altere = U("Altere os valores na guia itens ou utilize a opção \"Calcula os Valores de Substituição tributaria\" "
                             "localizado na guia itens.");
    // The difference counts in either direction and from one cent up: a header of 500.00 against
    // rows adding to 499.996 rounds to 0.00 and passes, while 499.98 asks about 0.02.
    const double base = ArredondaValor(std::fabs(Valor(c, "BASSUB") - somaBaseST), 2);
    const double valor = ArredondaValor(std::fabs(Valor(c, "SUBSTT") - somaST), 2);
    if (base > 0) {
        if (!Pergunta(U("Existe diferença de ") + TValidacaoCompra::Moeda(base)
                      + U(" entre o total informado da Base de Substituição e a soma dos itens.") + sep + altere + sep
                      + U("Deseja gravar mesmo assim?")))
            return false;
    } else if (valor > 0) {
        if (!Pergunta(U("Existe diferença de ") + TValidacaoCompra::Moeda(valor)
                      + U(" entre o total informado do Valor de Substituição e a soma dos itens.") + sep + altere + sep
                      + U("Deseja gravar mesmo assim?")))
            return false;
    }
    return true;
}

// Products not yet linked to the supplier.
void TfrmRegCompras::VinculaProdutosNovosFornecedor()
{
    TZQuery* p = m_dm->qr_Produto;
    TZQuery* pxf = m_dm->vt_PXF;
    pxf->Close();
    pxf->Open();
    {
        QSet<QString> vistos;
        const TZBookmark marca = p->GetBookmark();
        p->DisableControls();
        try {
            for (p->First(); !p->Eof(); p->Next()) {
                // Just an explicit F marks a product as unlinked; an empty value or an absent
                // column skips the row.
                if (Txt(p, "EXISTE_PXF") != QLatin1String("F"))
                    continue;
                // Product, colour and size identify the entry, so the same article on two items of
                // the purchase is offered once.
                const QString chave = Txt(p, "FILMAT") + Txt(p, "CODMAT") + Txt(p, "CODCOR") + Txt(p, "CODTAM");
                if (vistos.contains(chave))
                    continue;
                vistos.insert(chave);
                pxf->Append();
                for (const char* campo : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT", "ESPMAT"})
                    F(pxf, campo).SetValue(F(p, campo).Value());
                pxf->Post();
            }
        } catch (...) {
            p->GotoBookmark(marca);
            p->EnableControls();
            throw;
        }
        p->GotoBookmark(marca);
        p->EnableControls();
    }
    if (!pxf->IsEmpty()) {
        m_dm->ProdutoFornecedor->Close();
        m_dm->ProdutoFornecedor->Open();
        pxf->First();
        bool confirmado = false;
        {
            // The inner block destroys the list window before any authorisation prompt opens,
            // keeping its outcome in confirmado.
            TfrmProdXFor lista(pxf, this);
            lista.exec();
            confirmado = ProdutosFornecedorConfirmados;
        }
        if (confirmado) {
            if (TemPermissao(115)) {
                VinculaProdutosFornecedor = true;
            } else {
                const QString sep = TValidacaoCompra::Separador;
                // Repeats until someone with the permission authorises or the user gives up.
                // Giving up leaves the flag false and the purchase still goes on to be saved.
                for (;;) {
                    QString filial, codigo, permissoes;
                    if (AutorizaPermissoes(filial, codigo, permissoes, 115, true) == 0) {
                        // The permissions come as one character each, so number 115 sits at index
                        // 114; the length is tested first so that a short text is not read past
                        // its end. A successful login without an S there still leads to the retry
                        // question.
                        VinculaProdutosFornecedor = permissoes.size() >= 115 && permissoes[114] == QLatin1Char('S');
                        if (VinculaProdutosFornecedor)
                            break;
                    } else {
                        VinculaProdutosFornecedor = false;
                    }
                    if (!Pergunta(U("Gostaria de informar senha novamente?") + sep + sep
                                  + U("(Se responder que não, os dados do pedido serão gravados,") + sep
                                  + U("e somente os produto relacionados ao Fornecedor não serão).")))
                        break;
                }
            }
        }
    }
}

// Serves both the save, where false stops it, and the button, which ignores the answer.
bool TfrmRegCompras::MostraLotesItens()
{
    if (g_lotes)
        return g_lotes(*this);
    const Marca semConsulta(ConsultaFechamentoDesligada);
    return ItemCompraxLote()->MostraLotes(ModoCompra);
}

// Built on first use and then reused, so the lots window keeps its state between calls.
TfrmItemCompraxLote* TfrmRegCompras::ItemCompraxLote()
{
    if (!m_itemCompraxLote)
        m_itemCompraxLote = new TfrmItemCompraxLote(m_dm, this);
    return m_itemCompraxLote;
}

void TfrmRegCompras::btVisualizarLotesClick() { MostraLotesItens(); }

// Adds a row without naming a user; for type 68, AutorizaCustoPendenteGravacao fills him in later.
// A closed list is requested again with true, and if there is still none the call returns without
// recording anything.
void TfrmRegCompras::RegistraAutorizacao(const QString& mensagem, const QString& complemento, int tipo)
{
    TZQuery* aut = ListaAutorizacoes(false);
    if (aut && !aut->Active())
        aut = ListaAutorizacoes(true);
    if (!aut)
        return;
    aut->Append();
    // A blank complement falls back to the message, so COMPLE is not left empty when there is a
    // message to show.
    TdmRegCompras::DefineForcado(*aut, N("COMPLE"), complemento.trimmed().isEmpty() ? mensagem : complemento);
    TdmRegCompras::DefineForcado(*aut, N("MSGERR"), mensagem);
    TdmRegCompras::DefineForcado(*aut, N("TIPAUT"), tipo);
    TdmRegCompras::DefineForcado(*aut, N("MODULO"), N("VQ"));
    aut->Post();
}
