// The lots register: the look-ups of the key fields, opening or creating the lot of the
// typed key, the search and the active flag.
#include "ZVDCDLOT.h"
#include "ZVFCDLOT.h"
#include "ZVFLCGRA.h"
#include "ZVFLCLOT.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {
const QString Aviso = QStringLiteral("Aviso");

// Gives an empty text for a closed or empty query, so the Mostra... methods can run after a failed
// look-up and simply blank their fields.
QString Campo(TZQuery* q, const char* nome)
{
    return q->Active() && !q->IsEmpty() ? q->FieldByName(QString::fromLatin1(nome)).AsString() : QString();
}
// Nothing selected gives an empty text, which ChaveCompleta counts as a missing part of the key.
QString Valor(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }
// A code that is not in the list makes findData return -1, which leaves the combo with nothing
// selected.
void Escolhe(QComboBox* c, const QString& codigo) { c->setCurrentIndex(c->findData(codigo)); }
} // namespace

// ------------------------------------------------------------------ supplier

void TfrmLotes::DBCODFORExit()
{
    // The code is passed on with a blank as filler and a width of 6, so an empty field may come
    // back as blanks only; that is why the test below trims again before looking anything up.
    const QString codigo = PreencheEsquerda(DBCODFOR->text().trimmed(), QLatin1Char(' '), 6);
    DBCODFOR->setText(codigo);
    if (!codigo.trimmed().isEmpty())
        BuscaFornecedor(Valor(EditFilialFor), codigo);
}

void TfrmLotes::DBCODFORCustomDlg() { BuscaFornecedor(QString(), QString()); }

// Tries the given key directly and opens the search form only when that finds nothing; a supplier
// picked there is then opened by its own key. Empty arguments are how the callers ask for the
// search. Outside a stock entry the loop runs once, whatever the outcome.
void TfrmLotes::BuscaFornecedor(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    for (;;) {
        if (!m_dm->AbreFornecedor(fil, cod) && CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
            m_dm->AbreFornecedor(fil, cod);
        // Runs also when nothing was found or the search was cancelled: the code and names on
        // screen are then cleared, so they do not go on showing a supplier that qr_Fornecedor no
        // longer holds.
        MostraFornecedor();
        // Called from the stock entries, the window cannot go on without a supplier.
        if (!m_lancamento || !m_dm->qr_Fornecedor->IsEmpty()
            || MostraMensagem(QStringLiteral("É necessário selecionar o Fornecedor para continuar. Deseja Continuar?"), Aviso, 4)
                   != idYes)
            return;
        // The key that failed is dropped, so the next round does not look up the same one again.
        fil.clear();
        cod.clear();
    }
}

// The supplier of qr_Fornecedor in the key and name fields; the names empty without one (the
// branch stays as chosen).
void TfrmLotes::MostraFornecedor()
{
    TZQuery* f = m_dm->qr_Fornecedor;
    if (f->Active() && !f->IsEmpty())
        Escolhe(EditFilialFor, Campo(f, "FILCLI"));
    DBCODFOR->setText(Campo(f, "CODCLI"));
    DBNOMFOR->setText(Campo(f, "NOMCLI"));
    DBULTFOR->setText(Campo(f, "ULTNOM"));
}

// ------------------------------------------------------------------ grade reference

void TfrmLotes::cdRefProExit()
{
    const QString referencia = cdRefPro->text().trimmed();
    if (!referencia.isEmpty())
        BuscaGrade(referencia);
}

void TfrmLotes::cdRefProCustomDlg() { BuscaGrade(QString()); }

// The reference goes through the finder even when it was typed, and the text the finder leaves in
// ref is what ends up in the field. When it reports failure, the field, qr_Grade and the
// descriptions all stay as they were.
void TfrmLotes::BuscaGrade(const QString& referencia)
{
    QString ref = referencia;
    TfrmAchaGra* busca = CriaFrmAchaGra();
    if (!busca->LocalizaGrade(ref))
        return;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    busca->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam);
    cdRefPro->setText(ref);
    m_dm->AbreGrade(ref);
    MostraGrade();
}

void TfrmLotes::MostraGrade()
{
    TZQuery* g = m_dm->qr_Grade;
    DBDESMAT->setText(Campo(g, "DESMAT"));
    DBESPMAT->setText(Campo(g, "ESPMAT"));
    DBNOMDIV->setText(Campo(g, "NOMDIV"));
    DBNOMSUB->setText(Campo(g, "NOMSUB"));
}

// ------------------------------------------------------------------ the lot of the key

void TfrmLotes::EditLoteExit() { CarregaLote(); }

// Puts a number in the key field with m_suspendeSaida raised. The flag is lowered at the end
// whatever it was before, so a caller that needs it raised for longer must raise it after this
// call, as btBuscaClick does.
void TfrmLotes::DefineTextoLote(const QString& texto)
{
    m_suspendeSaida = true;
    EditLote->setText(texto);
    m_suspendeSaida = false;
}

// Opens the lot in a fixed order: key complete, item valid, lot query opened, package rule, then
// either a new row or the branch filter, and last the screen. Each step relies on the queries left
// open by the one before, and a step that fails has already told or asked the user, so the method
// just returns and the window stays in key entry.
void TfrmLotes::CarregaLote()
{
    if (m_carregando)
        return;
    // The steps below show messages and move the focus, which can lead back here through
    // EditLoteExit; such a nested call returns at once. The guard lowers the flag on every way
    // out.
    m_carregando = true;
    const auto fim = qScopeGuard([this] { m_carregando = false; });
    if (!ChaveCompleta() || !GradeDoLote())
        return;
    // The number as the lot is stored: without the blanks typed around it.
    const QString numero = EditLote->text().trimmed();
    TZQuery* g = m_dm->qr_Grade;
    m_dm->AbreLote(Valor(EditFilialFor), DBCODFOR->text(), numero, Campo(g, "FILMAT"), Campo(g, "CODMAT"),
                   int(g->FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                   int(g->FieldByName(QStringLiteral("CODTAM")).AsInteger()));
    bool novo = false;
    if (!RegraEmbalagem(numero, novo))
        return;
    if (novo)
        m_dm->InsereNovoLote(Valor(EditFilial), Valor(EditFilialFor), DBCODFOR->text(), numero);
    else if (!FiltraFilialDoLote())
        return;
    MostraLote(novo);
}

bool TfrmLotes::ChaveCompleta()
{
    // Parts of blanks only count as missing. The first one found ends the check, with a single
    // message and the focus on the branch, whichever part it was.
    for (const QString& parte : {Valor(EditFilial), Valor(EditFilialFor), DBCODFOR->text(), cdRefPro->text(), EditLote->text()})
        if (parte.trimmed().isEmpty()) {
            MostraMensagem(QStringLiteral("Dados incompletos."), Aviso, 1);
            EditFilial->setFocus();
            return false;
        }
    return true;
}

// The grade item of the typed reference, which must use lots.
bool TfrmLotes::GradeDoLote()
{
    const bool existe = m_dm->AbreGrade(cdRefPro->text().trimmed());
    // Shown before the result is tested, so the descriptions follow qr_Grade for an unknown
    // reference too and do not keep those of the previous item.
    MostraGrade();
    if (!existe) {
        MostraMensagem(QStringLiteral("Referência de Grade inexistente."), Aviso, 1);
        cdRefPro->setFocus();
        return false;
    }
    if (Campo(m_dm->qr_Grade, "USALOT") != QLatin1String("T")) {
        MostraMensagem(QStringLiteral("Produto informado não está configurado para usar lote.\r\n"
                                      "Para configurar acesse:\r\n"
                                      "Principal >>> Produtos >>> Cadastro >>> Guia Produto >> Aba Complementos >> "
                                      "Campo \"Usa lote?\"."),
                       Aviso, 1);
        cdRefPro->setFocus();
        return false;
    }
    return true;
}

// A package item keeps no lots: the lot goes to the item that carries its stock. `novo` tells
// whether the lot of the key is still to be created.
bool TfrmLotes::RegraEmbalagem(const QString& numero, bool& novo)
{
    TZQuery* g = m_dm->qr_Grade;
    const QString filfor = Valor(EditFilialFor), codfor = DBCODFOR->text();
    // Reads the item from qr_Grade at the moment of the call: the same lambda asks about the typed
    // item first and, once AbreGrade has moved the query, about the item that carries the stock.
    auto existe = [&] {
        return m_dm->ExisteLote(filfor, codfor, numero, Campo(g, "FILMAT"), Campo(g, "CODMAT"),
                                int(g->FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                                int(g->FieldByName(QStringLiteral("CODTAM")).AsInteger()));
    };
    if (!m_dm->GradeEmbalagem()) {
        novo = !existe();
        return true;
    }
    // Copied before AbreGrade, which reopens the very query that g points to.
    const QString refsal = Campo(g, "REFSAL").trimmed();
    m_dm->AbreGrade(refsal);
    novo = !existe();
    // A missing lot only brings a notice and goes on, while an existing one is opened only after a
    // Yes. After any other answer cdRefPro still holds the typed reference although qr_Grade is on
    // the stock item; the next CarregaLote opens the grade again from the field.
    if (novo) {
        MostraMensagem(QStringLiteral("Não é permitido inserir lotes em itens de grade configurados como embalagem.\r\n"
                                      "Será utilizada a referência de grade que controla o saldo de estoque.\r\nRef: ")
                           + refsal,
                       Aviso, 1);
    } else if (MostraMensagem(QStringLiteral("Não é permitido inserir lotes em itens de grade configurados como embalagem.\r\n"
                                             "Deseja carregar o lote da referência de grade que controla o saldo de estoque?"),
                              Aviso, 3)
               != idYes) {
        EditLote->setFocus();
        return false;
    }
    cdRefPro->setText(refsal);
    MostraGrade();
    // CarregaLote opened the lot query for the package item, so it has to be opened again for the
    // item now in qr_Grade.
    m_dm->AbreLote(filfor, codfor, numero, Campo(g, "FILMAT"), Campo(g, "CODMAT"),
                   int(g->FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                   int(g->FieldByName(QStringLiteral("CODTAM")).AsInteger()));
    return true;
}

// The stored lot in the window's branch; a lot kept only by other branches is opened in the
// first of them when the user wants it.
bool TfrmLotes::FiltraFilialDoLote()
{
    if (m_dm->FiltraFilial(Valor(EditFilial)))
        return true;
    if (MostraMensagem(QStringLiteral("Lote já cadastrado em outra filial. Deseja abri-lo?"), Aviso, 3) != idYes) {
        EditLote->setFocus();
        return false;
    }
    // The filter just tried matched no row, so it must go before First can reach a lot of another
    // branch. With the window on branch 1 and rows for 2 and 3, in that order, a Yes selects 2 and
    // filters by it.
    m_dm->RemoveFiltroFilial();
    TZQuery* l = m_dm->Lote;
    l->First();
    const QString outra = Campo(l, "CODFIL");
    Escolhe(EditFilial, outra);
    return m_dm->FiltraFilial(outra);
}

// Needs Lote on the row to show, stored or just inserted: its CODFIL and SEQUEN are the key for
// both the balances and the log. The balance query must be open before the rows of a new lot are
// built, and editing is enabled only once everything is loaded.
void TfrmLotes::MostraLote(bool novo)
{
    TZQuery* l = m_dm->Lote;
    const QString codfil = Campo(l, "CODFIL"), sequen = Campo(l, "SEQUEN");
    m_dm->AbreSaldoLote(codfil, sequen);
    if (novo)
        m_dm->MontaSaldosNovoLote();
    m_dm->AbreLog(codfil, sequen);
    // What the lot names of its supplier, without asking.
    if (DBNOMFOR->text().isEmpty() && m_dm->AbreFornecedor(Valor(EditFilialFor), DBCODFOR->text()))
        MostraFornecedor();
    AjustaCores(false);
    HabilitaEdicao(true);
    // The lot a purchase names keeps its number.
    if (m_compras)
        TravaNumeroLote();
}

// ------------------------------------------------------------------ search and active flag

void TfrmLotes::btBuscaClick()
{
    TfrmAchaLot* busca = CriaFrmAchaLot();
    busca->PermiteLotesInativos = true;
    // Inactive lots are allowed for this search alone; the guard resets the finder's flag on every
    // return, a cancelled search included.
    const auto fim = qScopeGuard([busca] { busca->PermiteLotesInativos = false; });
    QString codfil, filfor, codfor, refpro, numlot;
    if (!busca->LocalizaLote(codfil, filfor, codfor, refpro, numlot))
        return;
    QString filialLote, sequen;
    if (!busca->ObtemChaveLote(codfil, filfor, codfor, refpro, numlot, filialLote, sequen))
        return;
    Escolhe(EditFilial, codfil);
    Escolhe(EditFilialFor, filfor);
    DBCODFOR->setText(codfor);
    cdRefPro->setText(refpro);
    DefineTextoLote(numlot);
    if (m_dm->AbreFornecedor(filfor, codfor))
        MostraFornecedor();
    // Raised again because DefineTextoLote has lowered it, and kept up while CarregaLote moves the
    // focus and enables or disables fields.
    m_suspendeSaida = true;
    CarregaLote();
    m_suspendeSaida = false;
}

void TfrmLotes::BtDesativaClick()
{
    m_dm->AlternaAtivo();
    AtualizaBotaoAtivacao();
}
