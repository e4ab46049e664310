#include "ZVFCDMAR.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDMAR.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTeclasCadastro.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmMarca", [](QWidget* pai) -> QWidget* { return new TfrmMarca(pai); });

namespace {
const QString TituloAbandono = QStringLiteral("Abandono de Alteração");

void Colore(QWidget* w, bool branco)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, branco ? QColor(Qt::white) : w->palette().color(QPalette::Button));
    w->setPalette(p);
}
} // namespace

TfrmMarca::TfrmMarca(QWidget* pai, TdmMarca* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmMarca())
{
    setObjectName(QStringLiteral("frmMarca"));
    setWindowTitle(QStringLiteral("Marcas"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* principal = new QHBoxLayout(this);
    auto* busca = new QGroupBox(QStringLiteral("Condição de Busca"), this);
    auto* lb = new QVBoxLayout(busca);
    auto* gbProdutor = new QGroupBox(QStringLiteral("Produtor"), busca);
    auto* lp = new QVBoxLayout(gbProdutor);
    CBFILMAR = new QComboBox(gbProdutor);
    CBFILMAR->setObjectName(QStringLiteral("CBFILMAR"));
    auto* linhaCodigo = new QHBoxLayout;
    DBPRODUTOR = new QLineEdit(gbProdutor);
    DBPRODUTOR->setObjectName(QStringLiteral("DBPRODUTOR"));
    DBPRODUTOR->setMaxLength(6);
    btProdutor = new QToolButton(gbProdutor);
    btProdutor->setText(QStringLiteral("..."));
    linhaCodigo->addWidget(DBPRODUTOR);
    linhaCodigo->addWidget(btProdutor);
    DBNOMEPRO = new QLineEdit(gbProdutor);
    DBNOMEPRO->setObjectName(QStringLiteral("DBNOMEPRO"));
    DBNOMEPRO->setReadOnly(true);
    DBNOMEPRO->setFocusPolicy(Qt::NoFocus);
    lp->addWidget(new QLabel(QStringLiteral("Filial"), gbProdutor));
    lp->addWidget(CBFILMAR);
    lp->addWidget(new QLabel(QStringLiteral("Código"), gbProdutor));
    lp->addLayout(linhaCodigo);
    lp->addWidget(DBNOMEPRO);
    lb->addWidget(gbProdutor);
    btnPesquisa = new QPushButton(QStringLiteral("&Pesquisar"), busca);
    btnPesquisa->setToolTip(QStringLiteral("Localizar marcas do produtor informado.Via teclado use F4."));
    lb->addWidget(btnPesquisa);
    lb->addStretch();
    principal->addWidget(busca);

    auto* direita = new QVBoxLayout;
    pnGrade = new QWidget(this);
    auto* lg = new QHBoxLayout(pnGrade);
    lg->setContentsMargins(0, 0, 0, 0);
    gdMarca = new TZGrade(pnGrade);
    gdMarca->setObjectName(QStringLiteral("gdMarca"));
    gdMarca->SetSelected({QStringLiteral("DESMAR\t55\tDescrição\tF")});
    gdMarca->SetDataSet(m_dm->qrMarca);
    lg->addWidget(gdMarca);
    auto* botoesGrade = new QVBoxLayout;
    btnInclui = new QPushButton(QStringLiteral("+"), pnGrade);
    btnInclui->setToolTip(QStringLiteral("Incluir item"));
    btnExclui = new QPushButton(QStringLiteral("-"), pnGrade);
    btnExclui->setToolTip(QStringLiteral("Excluir item"));
    botoesGrade->addWidget(btnInclui);
    botoesGrade->addWidget(btnExclui);
    botoesGrade->addStretch();
    lg->addLayout(botoesGrade);
    direita->addWidget(pnGrade);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    btnCancela = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancela->setToolTip(QStringLiteral("Cancelar a edição do registro. Via teclado use Esc"));
    btnOK = new QPushButton(QStringLiteral("   O&K"), this);
    btnOK->setToolTip(QStringLiteral("Salvar a edição do registro. Via teclado use F12"));
    rodape->addWidget(btnCancela);
    rodape->addWidget(btnOK);
    direita->addLayout(rodape);
    principal->addLayout(direita, 1);

    // Cells white while the grid can be edited, grey otherwise; black text always.
    gdMarca->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = pnGrade->isEnabled() ? QColor(Qt::white) : palette().color(QPalette::Button);
        a.texto = QColor(Qt::black);
    };

    TZQuery& marca = *m_dm->qrMarca;
    marca.OnNewRecord = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("CODMAR")).SetValue(m_dm->qrProdutor->FieldByName(QStringLiteral("CODCLI")).Value());
        q.FieldByName(QStringLiteral("FILMAR")).SetValue(m_dm->qrProdutor->FieldByName(QStringLiteral("FILCLI")).Value());
        q.FieldByName(QStringLiteral("ITEMAR")).SetAsInteger(m_dm->ProximoItem());
        q.FieldByName(QStringLiteral("TIPMAR")).SetAsString(QStringLiteral("M"));
    };
    // However the row is added (the button, or Enter, Down or Insert in the grid), the brands
    // pending so far are written first, outside the window's save, so that the next number
    // counts them.
    marca.BeforeInsert = [](TZQuery& q) {
        if (!q.IsEmpty() && q.UpdatesPending())
            q.ApplyUpdates();
    };
    marca.BeforePost = [](TZQuery& q) {
        if (q.FieldByName(QStringLiteral("DESMAR")).AsString().trimmed().isEmpty()) {
            MostraMensagem(QStringLiteral("A coluna descrição deve ter um valor"), QStringLiteral("Erro"), 0);
            throw EAbort();
        }
    };
    connect(&marca, &TZQuery::EstadoAlterado, this, &TfrmMarca::AtualizaBotoes);
    connect(&marca, &TZQuery::ValorAlterado, this, &TfrmMarca::AtualizaBotoes);

    connect(btnPesquisa, &QPushButton::clicked, this, &TfrmMarca::Pesquisa);
    connect(btnInclui, &QPushButton::clicked, this, &TfrmMarca::Inclui);
    connect(btnExclui, &QPushButton::clicked, this, &TfrmMarca::Exclui);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMarca::Ok);
    connect(btnCancela, &QPushButton::clicked, this, &TfrmMarca::Cancela);
    connect(DBPRODUTOR, &QLineEdit::editingFinished, this, &TfrmMarca::ProdutorSaiu);
    connect(btProdutor, &QToolButton::clicked, this, [this] { Confirma(QString(), QString(), QStringLiteral("MARCA")); });

    CBFILMAR->installEventFilter(this);
    PreencheComboDominio(CBFILMAR, 31);
    CBFILMAR->setCurrentIndex(-1);
    Habilita(2);
}

TfrmMarca::~TfrmMarca()
{
    // The data module outlives the window.
    TZQuery& marca = *m_dm->qrMarca;
    marca.OnNewRecord = nullptr;
    marca.BeforeInsert = nullptr;
    marca.BeforePost = nullptr;
    disconnect(&marca, nullptr, this, nullptr);
}

void TfrmMarca::Habilita(int modo)
{
    m_modo = modo;
    const bool busca = modo == 2;
    for (QWidget* w : {static_cast<QWidget*>(CBFILMAR), static_cast<QWidget*>(DBPRODUTOR)}) {
        w->setEnabled(busca);
        Colore(w, busca);
    }
    btProdutor->setEnabled(busca);
    btnPesquisa->setEnabled(busca);
    for (QPushButton* b : {btnOK, btnCancela, btnInclui, btnExclui})
        b->setEnabled(!busca);
    pnGrade->setEnabled(!busca);
    gdMarca->AtualizaCores();
    if (busca)
        DBPRODUTOR->setFocus();
    else
        gdMarca->setFocus();
}

void TfrmMarca::Confirma(const QString& filial, const QString& codigo, const QString& alvo)
{
    QString f = filial;
    QString c = codigo;
    QString tipo = QStringLiteral("M");
    if (!CriaFrmAchaPar()->LocalizaProdutorTipo(f, c, tipo))
        return;
    const int indice = CBFILMAR->findData(f);
    CBFILMAR->setCurrentIndex(indice);
    if (indice < 0)
        CBFILMAR->setEditText(f);
    DBPRODUTOR->setText(c);
    if (alvo == QLatin1String("MARCA")) {
        TZQuery& p = *m_dm->qrProdutor;
        p.Close();
        p.ParamByName(QStringLiteral("FILMAR")).SetAsString(f);
        p.ParamByName(QStringLiteral("CODMAR")).SetAsString(c);
        p.Open();
        DBNOMEPRO->setText(p.IsEmpty() ? QString() : p.FieldByName(QStringLiteral("NOMCLI")).AsString());
    }
}

bool TfrmMarca::ProdutorConfirmado() const
{
    TZQuery& p = *m_dm->qrProdutor;
    return p.Active() && !p.IsEmpty() && p.FieldByName(QStringLiteral("FILCLI")).AsString() == CBFILMAR->currentText().trimmed().left(3)
        && p.FieldByName(QStringLiteral("CODCLI")).AsString() == DBPRODUTOR->text();
}

void TfrmMarca::ProdutorSaiu()
{
    // Leaving the code confirms the producer typed (the branch and the code padded to 6),
    // unless it is the one already confirmed.
    if (m_modo != 2)
        return;
    const QString codigo = DBPRODUTOR->text().trimmed().rightJustified(6, QLatin1Char(' '));
    if (DBPRODUTOR->text().trimmed().isEmpty() || (codigo == DBPRODUTOR->text() && ProdutorConfirmado()))
        return;
    Confirma(CBFILMAR->currentData().toString(), codigo, QStringLiteral("MARCA"));
}

void TfrmMarca::Pesquisa()
{
    if (CBFILMAR->currentText().trimmed().isEmpty() || DBPRODUTOR->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Entre com a filial e o código do produtor"), QStringLiteral("Erro"), 0);
        return;
    }
    // Only the producer confirmed for the branch and code shown.
    if (!ProdutorConfirmado())
        return;
    TZQuery& m = *m_dm->qrMarca;
    m.Close();
    m.ParamByName(QStringLiteral("FILMAR")).SetAsString(CBFILMAR->currentText().trimmed().left(3));
    m.ParamByName(QStringLiteral("CODMAR")).SetAsString(DBPRODUTOR->text());
    m.Open();
    Habilita(1);
}

void TfrmMarca::Inclui()
{
    TZQuery& m = *m_dm->qrMarca;
    try {
        if (!m.Active())
            m.Open();
        m.Append();
    } catch (const EAbort&) {
    } catch (const Exception&) {
        // Reported by the dataset's error handler; the rows stay pending.
    }
    gdMarca->setFocus();
}

void TfrmMarca::Exclui()
{
    TZQuery& m = *m_dm->qrMarca;
    if (!m.Active() || m.IsEmpty())
        return;
    try {
        m.Delete();
    } catch (const Exception&) {
    }
    gdMarca->viewport()->update();
}

bool TfrmMarca::Pendente() const
{
    const TZQuery& m = *m_dm->qrMarca;
    return m.Active() && (m.UpdatesPending() || m.State() == TZDataSetState::dsEdit || m.State() == TZDataSetState::dsInsert);
}

void TfrmMarca::AtualizaBotoes()
{
    if (m_modo == 1 && Pendente()) {
        btnCancela->setEnabled(true);
        btnOK->setEnabled(true);
    }
}

void TfrmMarca::Ok()
{
    TZQuery& m = *m_dm->qrMarca;
    GravaEdicaoPendente(this);
    try {
        m.CheckBrowseMode();
        TTransacaoEscopo transacao(m.Connection());
        m.ApplyUpdates();
        transacao.Commit();
        m.CommitUpdates();
    } catch (const EAbort&) {
        return;
    } catch (const Exception&) {
        // The database error was reported by the dataset's handler; the changes stay
        // pending for another try.
        return;
    }
    btnCancela->setEnabled(false);
    btnOK->setEnabled(false);
    Habilita(2);
}

void TfrmMarca::Cancela()
{
    TZQuery& m = *m_dm->qrMarca;
    if (Pendente()) {
        if (MostraMensagem(QStringLiteral("Foram alterados dados de Marca. Deseja abandonar as alterações?"), TituloAbandono, 3)
            != idYes)
            return;
        if (m.State() == TZDataSetState::dsEdit || m.State() == TZDataSetState::dsInsert)
            m.Cancel();
        for (QPushButton* b : {btnCancela, btnOK, btnInclui, btnExclui})
            b->setEnabled(false);
    }
    // Closing drops the cache.
    m.CancelUpdates();
    m.Close();
    m.Open();
    Habilita(2);
    gdMarca->viewport()->update();
}

void TfrmMarca::keyPressEvent(QKeyEvent* e)
{
    switch (TrataTeclaCadastro(this, e, btnPesquisa, btnOK, btnCancela)) {
    case TTeclaCadastro::Tratada:
        return;
    case TTeclaCadastro::ProximoControle:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmMarca::eventFilter(QObject* alvo, QEvent* ev)
{
    // The branch combo would open its list on F4: the window's keys come first.
    if (alvo == CBFILMAR && TeclaDaJanela(ev)) {
        keyPressEvent(static_cast<QKeyEvent*>(ev));
        return true;
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmMarca::closeEvent(QCloseEvent* e)
{
    if (Pendente()) {
        const int r = MostraMensagem(QStringLiteral("Dados alterados de Marca.Salvar alterações antes de fechar?"),
                                     QStringLiteral("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            Ok();
            if (Pendente()) {
                e->ignore();
                return;
            }
        }
    }
    if (m_dm->qrMarca->Active())
        m_dm->qrMarca->CancelUpdates();
    m_dm->FechaTabelas();
    e->accept();
}
