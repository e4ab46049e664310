// TfrmParceiro: the tab "Parentes": the partner's other contacts (numbered on their first
// post, checked before every post), and the link of a natural person's spouse to the
// spouse's own partner record, from which the spouse's data are copied.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVDCDPAR.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace parceiro_tela;

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString EmailInvalido = QStringLiteral("O endereço de e-mail digitado não é válido.");

bool EmailRuim(const QString& email) { return !email.trimmed().isEmpty() && !email.contains(QLatin1Char('@')); }
} // namespace

void TfrmParceiro::MontaAbaContatos()
{
    grParentes->SetSelected({QStringLiteral("CLASSIFICACAO\t16\tClassificação\tT"), QStringLiteral("CONTAT\t25\tContato\tF"),
                             QStringLiteral("DATNAS\t10\tNascimento\tF"), QStringLiteral("SEXCON\t10\tSexo\tF"),
                             QStringLiteral("CODDDI\t4\tDDI\tF"), QStringLiteral("DDDCON\t4\tDDD\tF"),
                             QStringLiteral("TELCON\t12\tFone\tF"), QStringLiteral("DDDCEL\t4\tDDD\tF"),
                             QStringLiteral("CELCON\t12\tCelular\tF"), QStringLiteral("DDDFAX\t4\tDDD\tF"),
                             QStringLiteral("NUMFAX\t12\tFax\tF"), QStringLiteral("E_MAIL\t25\te-Mail\tF"),
                             QStringLiteral("NOMTRA\t15\tNome de Tratamento\tF"), QStringLiteral("GRAU\t15\tGrau\tF"),
                             QStringLiteral("DOCCON\t15\tDocumento\tF"), QStringLiteral("RETPRO\t8\tRetira Produto?\tF")});
    TZEditorColuna sexo;
    sexo.tipo = TZEditorColuna::ecLista;
    sexo.itens = {QStringLiteral("Masculino"), QStringLiteral("Feminino")};
    sexo.valores = {QStringLiteral("0"), QStringLiteral("1")};
    grParentes->DefineEditorColuna(QStringLiteral("SEXCON"), sexo);
    grParentes->DefineColunaMarca(QStringLiteral("RETPRO"));

    // The search of the spouse's partner record.
    btBuscaConjuge = new QToolButton(gbCodConjuge);
    btBuscaConjuge->setObjectName(QStringLiteral("btBuscaConjuge"));
    btBuscaConjuge->setText(QStringLiteral("..."));
    if (QLayout* l = gbCodConjuge->layout())
        l->addWidget(btBuscaConjuge);
    connect(btBuscaConjuge, &QToolButton::clicked, this, [this] { VinculaConjuge(QString(), QString()); });
    // Leaving the code: the spouse it names is linked (also when only the branch was typed);
    // a blank branch or code takes the spouse away with all the spouse's data.
    connect(DBCODCON, &QLineEdit::editingFinished, this, [this] {
        if (!m_editando || m_vinculandoConjuge || !(DBCODCON->isModified() || DBFILCON->isModified()))
            return;
        DBCODCON->setModified(false);
        DBFILCON->setModified(false);
        if (DBFILCON->text().trimmed().isEmpty() || DBCODCON->text().trimmed().isEmpty())
            LimpaDadosConjuge();
        else
            VinculaConjuge(DBFILCON->text().trimmed(), CodigoParceiroArmazenado(DBCODCON->text()));
    });
    connect(DBE_MCON, &QLineEdit::editingFinished, this, [this] {
        if (EmailRuim(DBE_MCON->text()))
            MostraMensagem(EmailInvalido, QStringLiteral("Erro"), 0);
    });
    connect(btIncluiContato, &QPushButton::clicked, this, [this] { btIncluiParentesClick(); });
    connect(btExcluiContato, &QPushButton::clicked, this, [this] { btExcluiParentesClick(); });

    // The dataset's rules, for as long as this window lives.
    QPointer<TfrmParceiro> eu(this);
    TZQuery* par = m_dm->Parentes;
    par->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        q.FieldByName(QStringLiteral("FILCLI")).SetValue(eu->EditFilial->currentData().toString());
        q.FieldByName(QStringLiteral("CODCLI")).SetValue(CodigoParceiroArmazenado(eu->EditCodigo->text()));
        q.FieldByName(QStringLiteral("SEXCON")).SetValue(0);
        q.FieldByName(QStringLiteral("RETPRO")).SetValue(QStringLiteral("F"));
    };
    par->BeforePost = [eu](TZQuery& q) {
        if (!eu || eu->m_dm->Revertendo())
            return;
        if (q.FieldByName(QStringLiteral("CONTAT")).AsString().trimmed().isEmpty()) {
            q.Cancel();
            throw EAbort();
        }
        if (EmailRuim(q.FieldByName(QStringLiteral("E_MAIL")).AsString())) {
            MostraMensagem(EmailInvalido, Aviso, 1);
            throw EAbort();
        }
    };
    par->AfterPost = [eu](TZQuery& q) {
        if (!eu || eu->m_dm->Revertendo() || !q.FieldByName(QStringLiteral("NUMCON")).IsNull())
            return;
        const QString descricao = eu->Campo("FLGTIP") == QLatin1String("0") ? QStringLiteral("Parente")
                                                                             : QStringLiteral("Contato");
        if (!eu->m_dm->VerificaRegistroDuplicado(&q, {QStringLiteral("CONTAT")}, {}, descricao))
            return;
        ++eu->m_ultimoContato;
        q.Edit();
        q.FieldByName(QStringLiteral("NUMCON")).SetValue(eu->m_ultimoContato);
        q.FieldByName(QStringLiteral("SEQCON")).SetValue(eu->m_ultimoContato);
        q.Post();
    };
    auto aberto = par->AfterOpen;
    par->AfterOpen = [eu, aberto](TZQuery& q) {
        if (aberto)
            aberto(q);
        if (eu)
            eu->ContatosAbertos();
    };
}

// Each time the contacts are read: the last number, and the rules of their cells.
void TfrmParceiro::ContatosAbertos()
{
    TZQuery* par = m_dm->Parentes;
    m_ultimoContato = m_dm->MaiorNumeroContato(m_dm->FilialCarregada(), m_dm->CodigoCarregado());
    QPointer<TfrmParceiro> eu(this);
    par->FieldByName(QStringLiteral("CLASSIFICACAO")).ReadOnly = true;
    par->FieldByName(QStringLiteral("E_MAIL")).OnChange = [](TZField& f) {
        if (EmailRuim(f.AsString())) {
            f.Clear();
            MostraMensagem(EmailInvalido, QStringLiteral("Erro"), 0);
        }
    };
    par->FieldByName(QStringLiteral("RETPRO")).OnChange = [eu](TZField& f) {
        if (eu && f.AsString() == QLatin1String("T") && eu->FlgTipCombo() == QLatin1String("0")) {
            MostraMensagem(QStringLiteral("Não é permitido marcar Retira Produto em parentes de pessoa física."), Aviso, 1);
            f.SetValue(QStringLiteral("F"));
        }
    };
    // The relation: a contact without a name gets none; the class follows the relation.
    par->FieldByName(QStringLiteral("GRAU")).OnValidate = [eu](TZField& f) {
        if (!eu)
            return;
        TZQuery* q = eu->m_dm->Parentes;
        if (q->FieldByName(QStringLiteral("CONTAT")).AsString().trimmed().isEmpty()) {
            MostraMensagem(QStringLiteral("Nome do Contato deve ser preenchido"), QStringLiteral("Erro"), 0);
            throw EAbort();
        }
        TZQuery* rel = eu->m_dm->TabParCli;
        if (!rel->Active())
            rel->Open();
        const QVariant codigo = rel->Lookup({QStringLiteral("GRAU")}, {f.AsString()}, QStringLiteral("CODTAB"));
        const QVariant classe = rel->Lookup({QStringLiteral("GRAU")}, {f.AsString()}, QStringLiteral("CLASSIFICACAO"));
        q->FieldByName(QStringLiteral("CODREL")).SetValue(codigo);
        TZField& c = q->FieldByName(QStringLiteral("CLASSIFICACAO"));
        c.ReadOnly = false;
        c.SetValue(classe);
        c.ReadOnly = true;
    };
    const bool documento = PodeAlterarDocumentoContato();
    for (const char* c : {"DOCCON", "RETPRO"})
        par->FieldByName(QString::fromLatin1(c)).ReadOnly = !documento;
    TZEditorColuna grau;
    grau.tipo = TZEditorColuna::ecLista;
    if (TZQuery* rel = m_dm->TabParCli; rel->Active())
        for (int i = 0; i < rel->RecordCount(); ++i)
            grau.itens << rel->ValorLinha(i, rel->IndiceCampo(QStringLiteral("GRAU"))).toString();
    grParentes->DefineEditorColuna(QStringLiteral("GRAU"), grau);
}

void TfrmParceiro::btIncluiParentesClick()
{
    TZQuery* par = m_dm->Parentes;
    if (!par->Active())
        return;
    if (!par->IsEmpty()) {
        if (par->FieldByName(QStringLiteral("CONTAT")).AsString().trimmed().isEmpty()) {
            if (Editavel(par))
                par->Cancel();
            return;
        }
        if (EmailRuim(par->FieldByName(QStringLiteral("E_MAIL")).AsString())) {
            MostraMensagem(EmailInvalido, Aviso, 1);
            return;
        }
    }
    try {
        if (Editavel(par))
            par->Post();
        par->Append();
    } catch (const EAbort&) {
    }
}

void TfrmParceiro::btExcluiParentesClick()
{
    TZQuery* par = m_dm->Parentes;
    if (!par->Active() || par->IsEmpty())
        return;
    const QString conbol = Campo("CONBOL");
    if (!conbol.isEmpty() && conbol == par->FieldByName(QStringLiteral("NUMCON")).AsString()) {
        MostraMensagem(QStringLiteral("Altere ou exclua seu contato para envio de boleto."), QStringLiteral("Erro"), 0);
        Fichario->setCurrentWidget(tsFinanceiro);
        return;
    }
    par->Delete();
}

// Without permission 32 the contacts grid does not move down: Down acts as Right, and other
// keys but Left and Right leave the grid. The vehicles grid ignores Down without 193.
bool TfrmParceiro::TeclaGrade(QWidget* grade, QKeyEvent* k)
{
    if (grade == grVeiculos)
        return k->key() == Qt::Key_Down && !TemPermissao(193);
    if (TemPermissao(32))
        return false;
    if (k->key() == Qt::Key_Down) {
        QKeyEvent direita(QEvent::KeyPress, Qt::Key_Right, k->modifiers());
        QCoreApplication::sendEvent(grParentes, &direita);
        return true;
    }
    if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)
        return false;
    focusNextChild();
    return true;
}

void TfrmParceiro::VinculaConjuge(const QString& filial, const QString& codigo)
{
    TZQuery* cli = m_dm->Clientes;
    if (!cli->Active() || cli->IsEmpty())
        return;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_vinculandoConjuge};
    m_vinculandoConjuge = true;
    // 1.
    const QString filAntigo = m_novo ? QString() : cli->FieldByName(QStringLiteral("FILCON")).OldValue().toString();
    const QString codAntigo = m_novo ? QString() : cli->FieldByName(QStringLiteral("CODCON")).OldValue().toString();
    const auto volta = [&](bool tambemFilial) {
        if (tambemFilial)
            Grava("FILCON", filAntigo.isEmpty() ? QVariant() : QVariant(filAntigo));
        Grava("CODCON", codAntigo.isEmpty() ? QVariant() : QVariant(codAntigo));
    };
    // 2.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod)) {
        MostraMensagem(QStringLiteral("Nenhum parceiro foi selecionado."), Aviso, 1);
        volta(true);
        return;
    }
    // 3.
    DBFILCON->setText(fil);
    DBCODCON->setText(cod.trimmed());
    if (fil == Campo("FILCLI") && cod == Campo("CODCLI")) {
        MostraMensagem(QStringLiteral("O código do cônjuge não pode ser igual ao código do parceiro."), Aviso, 1);
        volta(false);
        DBFILCON->setFocus();
        return;
    }
    // 4.
    if (m_dm->TipoPessoaParceiro(fil, cod) != QLatin1String("0")) {
        MostraMensagem(QStringLiteral("O cônjuge deve obrigatoriamente ser uma pessoa física."), Aviso, 1);
        volta(false);
        return;
    }
    // 5.
    if (fil + cod == filAntigo + codAntigo) {
        Grava("FILCON", fil);
        Grava("CODCON", cod);
        return;
    }
    const QStringList outros = m_dm->OutrosComConjuge(fil, cod, Campo("FILCLI"), Campo("CODCLI"));
    if (!outros.isEmpty()
        && MostraMensagem(QStringLiteral("A pessoa informada está registrada como cônjuge de ") + outros.join(QStringLiteral(", "))
                              + QStringLiteral(". Confirma vincular a esse cliente?"),
                          Aviso, 3)
               == idNo) {
        volta(true);
        return;
    }
    if (!m_dm->AbreDadosConjuge(fil, cod))
        return;
    TZQuery* d = m_dm->qr_DadosCon;
    const auto dado = [d](const char* c) {
        const QVariant v = d->FieldByName(QString::fromLatin1(c)).Value();
        return v.isNull() || v.toString().trimmed().isEmpty() ? QVariant() : v;
    };
    EditaCliente();
    Grava("FILCON", fil);
    Grava("CODCON", cod);
    const QList<QPair<const char*, const char*>> doCliente{{"CONJUG", "CONJUG"}, {"DOCCON", "DOCCON"}, {"SEXCON", "SEXCON"},
                                                           {"NASCON", "NASCON"}, {"E_MCON", "E_MCON"}, {"DDTCON", "DDDCON"},
                                                           {"TELCON", "TELEND"}, {"DDCCON", "DDCCON"}, {"CELCON", "CELCON"}};
    for (const auto& [destino, origem] : doCliente)
        Grava(destino, dado(origem));
    TZQuery* spc = m_dm->SPC;
    if (spc->Active()) {
        if (spc->State() == TZDataSetState::dsBrowse && !spc->IsEmpty())
            spc->Edit();
        if (Editavel(spc)) {
            const QList<QPair<const char*, const char*>> doSpc{
                {"ANTMES", "CANMES"}, {"CONOCU", "CODOCU"}, {"CARPRC", "CARPRC"}, {"FIRCON", "FIRCON"},
                {"SALBAC", "SALBAC"}, {"ENDCO1", "ENDCO1"}, {"ENDCO2", "ENDCO2"}, {"TELCON", "TELCON"},
                {"RGCONJ", "RGCONJ"}, {"NUMCOC", "NUMCOC"}, {"SERCAC", "SERCAC"}};
            for (const auto& [destino, origem] : doSpc)
                spc->FieldByName(QString::fromLatin1(destino)).SetValue(dado(origem));
        }
    }
    MostraTemposSpc();
    d->Close();
    MostraCliente();
}
