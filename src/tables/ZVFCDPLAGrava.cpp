// TfrmPlanos: the save of a plan (O&K, F12).
#include "ZVFCDPLA.h"

#include "ZVCVinculo.h"
#include "ZVDCDPLA.h"
#include "ZVUCDPLA.h"
#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");

// Both an index of -1 and a current item with blank text count as no choice, so a list that offers
// an empty entry is treated like one with nothing selected.
bool SemEscolhaPla(const QComboBox* c) { return c->currentIndex() < 0 || c->currentText().trimmed().isEmpty(); }
} // namespace

// The plan as typed, with the state of the controls the checks look at.
TPlanoDigitado TfrmPlanos::ColetaPlano() const
{
    TPlanoDigitado p;
    TZQuery* t = m_dm->Planos;
    // Values are keyed by the upper-case column name, so whoever reads campos must look names up
    // in capitals.
    for (const QString& nome : t->NomesCamposDados())
        p.campos.insert(nome.toUpper(), t->FieldByName(nome).Value());
    for (QWidget* w : findChildren<QWidget*>()) {
        // The sets below are keyed by object name; unnamed widgets would all fall on the same
        // empty key.
        if (w->objectName().isEmpty())
            continue;
        // isEnabled is also false when a parent is disabled, so a control inside a disabled page
        // is left out as well.
        if (w->isEnabled())
            p.habilitados.insert(w->objectName());
        if (auto* c = qobject_cast<QComboBox*>(w); c && SemEscolhaPla(c))
            p.semEscolha.insert(c->objectName());
    }
    // A bound list over an empty field has no choice, whatever item it stands on.
    const QList<std::pair<QComboBox*, const char*>> listas{
        {DBPREINF, "PREINF"}, {DBNivUsuPla, "NIVUSU"}, {DBCODCOB, "CODCOB"}, {DBFORMUL, "FORMUL"},
        {DBCOMSOB, "COMSOB"}, {DBCODMOE, "CODMOE"}, {DBMOECOR, "MOECOR"}, {DBAPLICA, "APLICA"},
        {DBComboINTPMU, "INTPMU"}, {cbBaixaGrid, "CODBAI"}, {cbProtestoGrid, "CODPRT"}};
    // Null and blank text are treated alike. The list may already have been added by the widget
    // loop; a second insert into the set changes nothing.
    for (const auto& [lista, campo] : listas)
        if (Campo(campo).isNull() || Campo(campo).toString().trimmed().isEmpty())
            p.semEscolha.insert(lista->objectName());
    p.novo = m_novo;
    // isHidden is used because a control on a tab page that is not in front is not visible, yet
    // was not hidden on purpose. Only an explicit hide counts here.
    p.moedaVisivel = !DBCODMOE->isHidden();
    p.correcaoVisivel = !DBMOECOR->isHidden();
    const QString codigoExterno = Campo("CODEXT").toString().trimmed();
    // The lookup runs only for a code already in the field of a new plan. A blank one is filled
    // and looked up later, in CodigoExterno.
    if (m_novo && !codigoExterno.isEmpty())
        p.codigoExternoUsado = m_dm->CodigoExternoUsado(codigoExterno);
    p.descricaoAplicabilidade = DBAPLICA->currentText();
    // A negative SIGNAT marks a deactivated plan, for which the search is skipped. An empty SIGNAT
    // converts to 0 and so counts as active.
    if (DBAPLICA->currentData().toString() == QLatin1String("6") && Campo("SIGNAT").toInt() >= 0)
        p.planoComAplicabilidade6 = m_dm->PlanoComAplicabilidade6(DBAPEPGT->text());
    return p;
}

// A new plan draws its key (the counter's message when that fails); an edited one advances
// its SIGNAT.
bool TfrmPlanos::SorteiaChave()
{
    TZQuery* t = m_dm->Planos;
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    TZField& sinal = t->FieldByName(QStringLiteral("SIGNAT"));
    if (!m_novo) {
        AtualizaSignat(true, sinal);
        return true;
    }
    // Read before the draw, because the dataset is handed to the counter call and the sign is
    // needed afterwards.
    const bool desativado = sinal.AsInteger() < 0;
    const double codigo = ObtemProximoCodigo(false, QStringLiteral("PLA"), QStringLiteral("Plano"), t,
                                             QStringLiteral("FILPGT"), QStringLiteral("CODPGT"), FilialAtual, 3, true);
    // A result below 1 means no key was obtained, and the caller gives up the save.
    if (codigo < 1)
        return false;
    // A plan deactivated before its first save stays so.
    if (desativado)
        sinal.SetValue(-2);
    return true;
}

// A new plan without an external code gets one from the user's branch and its number.
void TfrmPlanos::CodigoExterno(QString& mensagens)
{
    if (!m_novo || !Campo("CODEXT").toString().trimmed().isEmpty())
        return;
    // The number comes from CODPGT, so SorteiaChave must have run first. A CODPGT that is not a
    // number would convert to 0.
    const QString codigo = CodigoExternoPlano(m_dm->CodigoTabelaFilial(FilialUsuario),
                                              Campo("CODPGT").toString().trimmed().toLongLong());
    DefineCampo("CODEXT", codigo);
    // The code is already in the field when this check fails. On the next attempt it is no longer
    // blank, so ColetaPlano looks it up as it does a typed one.
    if (m_dm->CodigoExternoUsado(codigo))
        mensagens += QStringLiteral("\n\r") + S("Código externo já usado em outro plano!");
}

// The branch rows: blank ones dropped, the first incomplete or repeated one stops the save
// with its own box; the others take the user's branch and the plan's key.
bool TfrmPlanos::ConfereFiliais()
{
    TZQuery* f = m_dm->qrFILXPLA;
    if (!f->Active())
        return true;
    // A row still being typed is posted first, so that the scan below reads it like the others.
    if (f->State() != TZDataSetState::dsBrowse)
        f->Post();
    QVector<TLinhaFilialPlano> linhas;
    // The rows are collected in record order, so index i in linhas is record i + 1.
    for (f->First(); !f->Eof(); f->Next())
        linhas.push_back({f->FieldByName(QStringLiteral("CODCTR")).Value(), f->FieldByName(QStringLiteral("FILSEL")).Value()});
    QVector<int> vazias;
    const QString erro = ConfereFiliaisPlano(linhas, vazias);
    // Deleting from the last index down keeps the earlier record numbers valid. With vazias
    // holding 1 and 3, records 4 and 2 go; in rising order, removing record 2 first would turn
    // record 4 into the row that was fifth. This relies on the indices being in ascending order.
    for (int i = vazias.size() - 1; i >= 0; --i) {
        f->SetRecNo(vazias[i] + 1);
        f->Delete();
    }
    // The blank rows are already gone at this point, even when the save is refused.
    if (!erro.isEmpty()) {
        MostraMensagem(erro, kAviso, 2);
        return false;
    }
    for (f->First(); !f->Eof(); f->Next()) {
        const QList<std::pair<QString, QVariant>> valores{{QStringLiteral("CODFIL"), FilialUsuario},
                                                          {QStringLiteral("FILPGT"), Campo("FILPGT")},
                                                          {QStringLiteral("CODPGT"), Campo("CODPGT")}};
        // Only a differing value is written, so a row that already carries this branch and key
        // never enters edit.
        for (const auto& [campo, valor] : valores)
            if (f->FieldByName(campo).Value() != valor) {
                if (f->State() == TZDataSetState::dsBrowse)
                    f->Edit();
                f->FieldByName(campo).SetValue(valor);
            }
        if (f->State() != TZDataSetState::dsBrowse)
            f->Post();
    }
    return true;
}

// The values written without a control, and the card rows' branch and plan.
void TfrmPlanos::PreparaGravacao()
{
    // Index 0 and -1 both mean that no item was picked; the column is then nulled whatever it
    // held.
    if (lcNatureza->currentIndex() <= 0)
        DefineCampo("CODNAT", QVariant());
    DefineCampo("ENTVLR", QStringLiteral("F"));
    DefineCampo("TOTLIM", 0);
    DefineCampo("FATURA", QStringLiteral("F"));
    TZQuery* c = m_dm->qrPlanoCartao;
    if (!c->Active())
        return;
    if (c->State() != TZDataSetState::dsBrowse)
        c->Post();
    for (c->First(); !c->Eof(); c->Next()) {
        const QList<std::pair<QString, QVariant>> valores{{QStringLiteral("CODFIL"), FilialAtual},
                                                          {QStringLiteral("FILPGT"), Campo("FILPGT")},
                                                          {QStringLiteral("CODPGT"), Campo("CODPGT")}};
        // As with the branch rows, a row enters edit only when a value differs, and is posted
        // before the cursor moves on.
        for (const auto& [campo, valor] : valores)
            if (c->FieldByName(campo).Value() != valor) {
                if (c->State() == TZDataSetState::dsBrowse)
                    c->Edit();
                c->FieldByName(campo).SetValue(valor);
            }
        if (c->State() != TZDataSetState::dsBrowse)
            c->Post();
    }
}

// The write; a failure is shown and leaves the plan in edit with every change pending.
bool TfrmPlanos::Grava()
{
    try {
        m_dm->GravaPlano();
    } catch (const std::exception& e) {
        const auto* x = dynamic_cast<const Exception*>(&e);
        MostraMensagem(x ? x->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        // A failed write can leave the dataset in browse, where values cannot be changed; edit is
        // reopened to match the screen, which is still in edit mode.
        if (m_dm->Planos->State() == TZDataSetState::dsBrowse)
            m_dm->Planos->Edit();
        return false;
    }
    return true;
}

// The order matters: the checks read the dataset after the controls are flushed, the key comes
// before the external code and the branch rows that use it, and nothing is written until every
// check has passed.
bool TfrmPlanos::OKBtnClick()
{
    if (!m_editando)
        return false;
    GravaEdicaoPendente(this);
    RegraAplicabilidade(false);
    QString mensagens = MensagensPlano(ColetaPlano());
    if (!SorteiaChave())
        return false;
    DefineCampo("ATU_EM", QDateTime::currentDateTime());
    CodigoExterno(mensagens);
    if (Campo("CODPRT").isNull())
        mensagens += QStringLiteral("\n\r") + S("Informe Instrução de Protesto.");
    // A branch error has its own box and returns here, so messages gathered so far are not shown
    // on that attempt.
    if (!ConfereFiliais())
        return false;
    if (!mensagens.isEmpty()) {
        MostraMensagem(mensagens, kAviso, 1);
        return false;
    }
    PreparaGravacao();
    if (!Grava())
        return false;
    // Taken before the reload, since the record is found again by this name afterwards.
    const QString apelido = Campo("APEPGT").toString();
    ReCarregaForm();
    m_dm->Planos->Locate(QStringLiteral("APEPGT"), apelido);
    {
        // Signals are blocked so that reselecting the plan does not set off the list's handlers. A
        // name not found gives -1 and leaves the list without a selection.
        QSignalBlocker b(Localiza);
        Localiza->setCurrentIndex(Localiza->findText(apelido));
    }
    HabilitaEdicao(false);
    MudaCor(false);
    DesativadoPla->setVisible(false);
    m_novo = false;
    return true;
}
