#include "ZVFCDCLA.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDCLA.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTeclasCadastro.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmcdcla", [](QWidget* pai) -> QWidget* { return new Tfrmcdcla(pai); });

namespace {
void Colore(QWidget* w, bool branco)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, branco ? QColor(Qt::white) : w->palette().color(QPalette::Button));
    w->setPalette(p);
}
} // namespace

Tfrmcdcla::Tfrmcdcla(QWidget* pai, Tdmcdcla* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmcdcla())
{
    setObjectName(QStringLiteral("frmcdcla"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* principal = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    auto* gbSituacao = new QGroupBox(QStringLiteral("Situação"), this);
    auto* ls = new QVBoxLayout(gbSituacao);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), gbSituacao);
    rbAtivos = new QRadioButton(QStringLiteral("Ativos"), gbSituacao);
    rbDesativados = new QRadioButton(QStringLiteral("Desativados"), gbSituacao);
    rbTodos->setChecked(true);
    for (QRadioButton* r : {rbTodos, rbAtivos, rbDesativados})
        ls->addWidget(r);
    esquerda->addWidget(gbSituacao);
    auto* gbFiltros = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* lf = new QVBoxLayout(gbFiltros);
    ed_descla = new QLineEdit(gbFiltros);
    ed_descla->setObjectName(QStringLiteral("ed_descla"));
    ed_codext = new QLineEdit(gbFiltros);
    ed_codext->setObjectName(QStringLiteral("ed_codext"));
    lf->addWidget(new QLabel(QStringLiteral("Descrição:"), gbFiltros));
    lf->addWidget(ed_descla);
    lf->addWidget(new QLabel(QStringLiteral("Cod. Externo:"), gbFiltros));
    lf->addWidget(ed_codext);
    esquerda->addWidget(gbFiltros);
    bt_pesq = new QPushButton(QStringLiteral("&Pesquisar"), this);
    bt_pesq->setToolTip(QStringLiteral("Localiza Classificação. Via Teclado F4."));
    esquerda->addWidget(bt_pesq);
    esquerda->addStretch();
    principal->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    auto* linhaGrade = new QHBoxLayout;
    gd_cla = new TZGrade(this);
    gd_cla->setObjectName(QStringLiteral("gd_cla"));
    gd_cla->SetSelected({QStringLiteral("CODFIL\t6\tFilial\tF"), QStringLiteral("DESCLA\t40\tDescrição\tF"),
                         QStringLiteral("CODEXT\t20\tCódigo Externo\tF"), QStringLiteral("SIGNAT\t10\tAtivo\tF")});
    gd_cla->SetDataSet(m_dm->qr_cla);
    gd_cla->DefineColunaMarca(QStringLiteral("SIGNAT"), QStringLiteral("1"), QStringLiteral("-1"));
    {
        // The branch editor: the list of branches, storing the code.
        TZEditorColuna filial;
        filial.tipo = TZEditorColuna::ecLista;
        m_dm->Filiais(filial.itens, filial.valores);
        gd_cla->DefineEditorColuna(QStringLiteral("CODFIL"), filial);
    }
    // Branch and description are required: info background, black text.
    gd_cla->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo == QLatin1String("CODFIL") || campo == QLatin1String("DESCLA")) {
            a.fundo = palette().color(QPalette::ToolTipBase);
            a.texto = QColor(Qt::black);
        }
    };
    linhaGrade->addWidget(gd_cla, 1);
    bt_add = new QPushButton(QStringLiteral("+"), this);
    bt_add->setToolTip(QStringLiteral("Insere novo registro"));
    auto* lateral = new QVBoxLayout;
    lateral->addWidget(bt_add);
    lateral->addStretch();
    linhaGrade->addLayout(lateral);
    direita->addLayout(linhaGrade);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    bt_desfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    bt_desfaz->setToolTip(QStringLiteral("Desfaz Alterações. Via Teclado ESC."));
    bt_ok = new QPushButton(QStringLiteral("O&K"), this);
    bt_ok->setToolTip(QStringLiteral("Confirma Gravação. Via Teclado F12."));
    rodape->addWidget(bt_desfaz);
    rodape->addWidget(bt_ok);
    direita->addLayout(rodape);
    principal->addLayout(direita, 1);

    // A new classification is active.
    m_dm->qr_cla->OnNewRecord = [](TZQuery& q) { q.FieldByName(QStringLiteral("SIGNAT")).SetAsInteger(1); };
    // A failed write is told by OK's own message.
    m_dm->qr_cla->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    connect(bt_pesq, &QPushButton::clicked, this, &Tfrmcdcla::Pesquisa);
    connect(bt_add, &QPushButton::clicked, this, &Tfrmcdcla::Adiciona);
    connect(bt_desfaz, &QPushButton::clicked, this, &Tfrmcdcla::Desfaz);
    connect(bt_ok, &QPushButton::clicked, this, &Tfrmcdcla::Ok);
    ed_descla->installEventFilter(this);
    ed_codext->installEventFilter(this);

    const QString nome = m_dm->NomeClassificacao();
    setWindowTitle(nome.isEmpty() ? QStringLiteral("Classificação") : nome);
    Habilita(true);
    ed_descla->setFocus();
}

Tfrmcdcla::~Tfrmcdcla()
{
    if (m_dm->qr_cla->Active()) {
        m_dm->qr_cla->CancelUpdates();
        m_dm->qr_cla->Close();
    }
    m_dm->qr_cla->OnNewRecord = nullptr;
    m_dm->qr_cla->OnErrorAtualizacao = nullptr;
}

void Tfrmcdcla::Habilita(bool pesquisando)
{
    m_pesquisando = pesquisando;
    bt_pesq->setEnabled(pesquisando);
    for (QLineEdit* e : {ed_descla, ed_codext}) {
        e->setEnabled(pesquisando);
        Colore(e, pesquisando);
    }
    bt_desfaz->setEnabled(!pesquisando);
    bt_ok->setEnabled(!pesquisando);
    bt_add->setEnabled(!pesquisando);
    gd_cla->setEnabled(!pesquisando);
    if (pesquisando)
        ed_descla->setFocus();
    else
        gd_cla->setFocus();
}

void Tfrmcdcla::Pesquisa()
{
    TFiltroClassificacao filtro;
    filtro.descricao = ed_descla->text();
    filtro.codigoExterno = ed_codext->text();
    filtro.situacao = rbAtivos->isChecked() ? 1 : rbDesativados->isChecked() ? 2 : 0;
    if (m_dm->qr_cla->Active())
        m_dm->qr_cla->CancelUpdates();
    m_dm->Pesquisa(filtro);
    Habilita(false);
}

void Tfrmcdcla::Adiciona()
{
    try {
        m_dm->qr_cla->Append();
    } catch (const Exception&) {
    }
    gd_cla->setFocus();
}

void Tfrmcdcla::Desfaz()
{
    TZQuery& q = *m_dm->qr_cla;
    if (q.Active()) {
        q.CancelUpdates();
        q.Close();
    }
    Habilita(true);
}

void Tfrmcdcla::Ok()
{
    TZQuery& q = *m_dm->qr_cla;
    if (!q.Active())
        return;
    GravaEdicaoPendente(this);
    try {
        q.CheckBrowseMode();
    } catch (const Exception&) {
        return;
    }
    const TZBookmark marca = q.GetBookmark();
    // Rows without branch take the current one; then every row is checked.
    q.DisableControls();
    QString erros;
    try {
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(QStringLiteral("CODFIL")).AsString().trimmed().isEmpty()) {
                q.Edit();
                q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
                q.Post();
            }
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName(QStringLiteral("CODFIL")).AsString().trimmed().isEmpty())
                erros += QStringLiteral("Informe a Filial\n\r");
            if (q.FieldByName(QStringLiteral("DESCLA")).AsString().trimmed().isEmpty())
                erros += QStringLiteral("Informe a Descrição\n\r");
        }
    } catch (const Exception&) {
        q.GotoBookmark(marca);
        q.EnableControls();
        return;
    }
    q.GotoBookmark(marca);
    q.EnableControls();
    if (!erros.isEmpty()) {
        MostraMensagem(erros, QStringLiteral("Erro"), 0);
        return;
    }
    try {
        TTransacaoEscopo transacao(q.Connection());
        q.ApplyUpdates();
        transacao.Commit();
        q.CommitUpdates();
    } catch (const Exception& e) {
        // Rolled back; the list stays open with the edits, to be corrected and saved again.
        MostraMensagem(QStringLiteral("Não foi possivel salvar alterações. ") + e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    q.Close();
    Habilita(true);
}

void Tfrmcdcla::keyPressEvent(QKeyEvent* e)
{
    // Esc undoes while a list is open, and closes the window otherwise.
    if (e->key() == Qt::Key_Escape) {
        if (m_dm->qr_cla->Active())
            bt_desfaz->click();
        else
            close();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter
        || TrataTeclaCadastro(this, e, bt_pesq, bt_ok, nullptr) != TTeclaCadastro::Tratada)
        QWidget::keyPressEvent(e);
}

bool Tfrmcdcla::eventFilter(QObject* alvo, QEvent* ev)
{
    // The filter fields pass F4, F12 and Esc to the window.
    if (TeclaDaJanela(ev)) {
        keyPressEvent(static_cast<QKeyEvent*>(ev));
        return true;
    }
    return QWidget::eventFilter(alvo, ev);
}
