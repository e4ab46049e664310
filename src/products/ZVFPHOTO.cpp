#include "ZVFPHOTO.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDPHOTO.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTeclasCadastro.h"
#include "ZVUTelaControles.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmPhoto", [](QWidget* pai) -> QWidget* { return new TfrmPhoto(pai); });

namespace {
const QString TituloAviso = QStringLiteral("Aviso");

// The combo's text looked up in a column of its query: the value of `resultado`, or null.
QVariant ProcuraTexto(TZQuery& q, const QString& campo, const QString& texto, const QString& resultado)
{
    if (!q.Active())
        return QVariant();
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName(campo).AsString() == texto)
            return q.FieldByName(resultado).Value();
    return QVariant();
}
} // namespace

TfrmPhoto::TfrmPhoto(QWidget* pai, TdmPhoto* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmPhoto())
{
    setObjectName(QStringLiteral("frmPhoto"));
    setWindowTitle(QStringLiteral("Filmes Fotográficos"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* principal = new QVBoxLayout(this);
    auto* condicoes = new QGroupBox(QStringLiteral("Condições de Busca"), this);
    auto* lc = new QHBoxLayout(condicoes);
    gbFiltros = new QGroupBox(QStringLiteral("Filtros"), condicoes);
    auto* lf = new QGridLayout(gbFiltros);
    const auto filtro = [&](QCheckBox*& caixa, QComboBox*& combo, const char* nomeCaixa, const char* nomeCombo,
                            const QString& texto, int tag) {
        caixa = new QCheckBox(texto, gbFiltros);
        caixa->setObjectName(QLatin1String(nomeCaixa));
        combo = new QComboBox(gbFiltros);
        combo->setObjectName(QLatin1String(nomeCombo));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setProperty("Tag", tag);
        combo->installEventFilter(this);
        caixa->setProperty("Tag", tag);
        lf->addWidget(caixa, tag - 1, 0);
        lf->addWidget(combo, tag - 1, 1);
        connect(caixa, &QCheckBox::toggled, this, [this, tag](bool marcado) { HabilitaControlesTag(gbFiltros, tag, marcado); });
    };
    filtro(CBAMP, DBAMP, "CBAMP", "DBAMP", QStringLiteral("Exposições"), 1);
    filtro(CBMAR, DBMAR, "CBMAR", "DBMAR", QStringLiteral("Marca"), 2);
    filtro(CBTIP, DBTIP, "CBTIP", "DBTIP", QStringLiteral("Tipo"), 3);
    filtro(CBISO, DBISO, "CBISO", "DBISO", QStringLiteral("ISO"), 4);
    filtro(CBOUT, DBOUT, "CBOUT", "DBOUT", QStringLiteral("Outros"), 5);
    lc->addWidget(gbFiltros, 1);
    btnPesquisa = new QPushButton(QStringLiteral("&Pesquisar"), condicoes);
    btnPesquisa->setToolTip(QStringLiteral("Localiza filmes fotográficos conforme os dados informados. Via teclado use F4."));
    lc->addWidget(btnPesquisa, 0, Qt::AlignBottom);
    principal->addWidget(condicoes);

    pnGrade = new QWidget(this);
    auto* lg = new QVBoxLayout(pnGrade);
    lg->setContentsMargins(0, 0, 0, 0);
    gdPhoto = new TZGrade(pnGrade);
    gdPhoto->setObjectName(QStringLiteral("gdPhoto"));
    gdPhoto->AllowInsert = false;
    gdPhoto->AllowDelete = false;
    gdPhoto->SetSelected({QStringLiteral("Ampliacao\t20\tExposições\tT"), QStringLiteral("Marca\t20\tMarca\tT"),
                          QStringLiteral("Tipo\t20\tTipo\tT"), QStringLiteral("ISO\t20\tISO\tT"),
                          QStringLiteral("Outro\t20\tOutros\tT"), QStringLiteral("CODDUP\t20\tItem\tT"),
                          QStringLiteral("CODBAR\t20\tCódigo de Barras\tF")});
    gdPhoto->SetDataSet(m_dm->qrPhoto);
    // Read-only cells in the button colour.
    gdPhoto->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo != QLatin1String("CODBAR"))
            a.fundo = palette().color(QPalette::Button);
    };
    lg->addWidget(gdPhoto);
    auto* linhaBarras = new QHBoxLayout;
    linhaBarras->addWidget(new QLabel(QStringLiteral("Código de Barras"), pnGrade));
    DBCODBAR = new QLineEdit(pnGrade);
    DBCODBAR->setObjectName(QStringLiteral("DBCODBAR"));
    VinculaCampo(DBCODBAR, m_dm->qrPhoto, QStringLiteral("CODBAR"));
    DBCODBAR->installEventFilter(this);
    linhaBarras->addWidget(DBCODBAR, 1);
    lg->addLayout(linhaBarras);
    principal->addWidget(pnGrade, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    btnCancela = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancela->setToolTip(QStringLiteral("Cancela a edição do registro. Via teclado use ESC."));
    btnOK = new QPushButton(QStringLiteral("O&K"), this);
    btnOK->setToolTip(QStringLiteral("Salva a edição do registro. Via teclado use F12"));
    rodape->addWidget(btnCancela);
    rodape->addWidget(btnOK);
    principal->addLayout(rodape);

    connect(btnPesquisa, &QPushButton::clicked, this, &TfrmPhoto::Pesquisa);
    connect(btnOK, &QPushButton::clicked, this, [this] { Grava(); });
    connect(btnCancela, &QPushButton::clicked, this, &TfrmPhoto::Cancela);
    connect(m_dm->qrPhoto, &TZQuery::CursorMovido, this, [this] {
        if (m_editando && Pendente())
            HabilitaGravacao();
    });
    connect(DBCODBAR, &QLineEdit::textEdited, this, [this] {
        if (m_editando)
            HabilitaGravacao();
    });

    // Showing: the look-ups open, every filter off.
    m_dm->AbreConsultas();
    const QList<QPair<QComboBox*, QPair<TZQuery*, const char*>>> combos{
        {DBAMP, {m_dm->qrAmpliacao, "QTDPHO"}}, {DBMAR, {m_dm->qrMarca, "PHOMAR"}}, {DBTIP, {m_dm->qrTipo, "PHOTIP"}},
        {DBISO, {m_dm->qrISO, "PHOISO"}},        {DBOUT, {m_dm->qrOutros, "PHOOUT"}}};
    for (const auto& [combo, origem] : combos) {
        TZQuery& q = *origem.first;
        for (q.First(); !q.Eof(); q.Next())
            combo->addItem(q.FieldByName(QLatin1String(origem.second)).AsString());
        combo->setCurrentIndex(-1);
    }
    for (QCheckBox* c : {CBAMP, CBMAR, CBTIP, CBISO, CBOUT})
        c->setChecked(false);
    ModoPesquisa();
}

TfrmPhoto::~TfrmPhoto() = default;

bool TfrmPhoto::Pendente() const
{
    const TZQuery& q = *m_dm->qrPhoto;
    return q.Active() && (q.UpdatesPending() || q.State() == TZDataSetState::dsEdit);
}

void TfrmPhoto::HabilitaGravacao()
{
    btnOK->setEnabled(true);
    btnCancela->setEnabled(true);
}

void TfrmPhoto::ModoPesquisa()
{
    m_editando = false;
    btnPesquisa->setEnabled(true);
    HabilitaControles(gbFiltros, true);
    // Each combo follows its check box.
    for (QCheckBox* c : {CBAMP, CBMAR, CBTIP, CBISO, CBOUT})
        HabilitaControlesTag(gbFiltros, c->property("Tag").toInt(), c->isChecked());
    ColoreCamposObrigatorios(gbFiltros);
    btnOK->setEnabled(false);
    btnCancela->setEnabled(false);
    pnGrade->setEnabled(false);
}

void TfrmPhoto::Pesquisa()
{
    struct Filtro {
        QCheckBox* caixa;
        QComboBox* combo;
        TZQuery* consulta;
        const char* campo;
        const char* resultado;
        QString aviso;
        QVariant* valor;
    };
    TFiltroFilme f;
    const QList<Filtro> filtros{
        {CBAMP, DBAMP, m_dm->qrAmpliacao, "QTDPHO", "CODITE", QStringLiteral("Selecione a quantidade de exposições"), &f.exposicao},
        {CBMAR, DBMAR, m_dm->qrMarca, "PHOMAR", "CODTAB", QStringLiteral("Selecione a marca do filme"), &f.marca},
        {CBTIP, DBTIP, m_dm->qrTipo, "PHOTIP", "CODTAB", QStringLiteral("Selecione o tipo do filme"), &f.tipo},
        {CBISO, DBISO, m_dm->qrISO, "PHOISO", "CODTAB", QStringLiteral("Selecione o ISO do filme"), &f.iso},
        {CBOUT, DBOUT, m_dm->qrOutros, "PHOOUT", "CODTAB", QStringLiteral("Preencha corretamente o filtro outros"), &f.outro}};
    for (const Filtro& filtro : filtros) {
        if (!filtro.caixa->isChecked())
            continue;
        QString texto = filtro.combo->currentText();
        // An empty exposure count is the count 0.
        if (filtro.combo == DBAMP && texto.trimmed().isEmpty())
            texto = QStringLiteral("0");
        const QVariant valor = ProcuraTexto(*filtro.consulta, QLatin1String(filtro.campo), texto, QLatin1String(filtro.resultado));
        if (!valor.isValid() || valor.isNull()) {
            MostraMensagem(filtro.aviso, TituloAviso, 1);
            return;
        }
        *filtro.valor = valor;
    }
    m_dm->Pesquisa(f);
    if (m_dm->qrPhoto->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nenhuma linha foi selecionada."), QStringLiteral("Erro"), 0);
        return;
    }
    m_editando = true;
    btnPesquisa->setEnabled(false);
    HabilitaControles(gbFiltros, false);
    ColoreCamposObrigatorios(gbFiltros);
    btnCancela->setEnabled(true);
    btnOK->setEnabled(false);
    pnGrade->setEnabled(true);
    gdPhoto->setFocus();
}

bool TfrmPhoto::Grava()
{
    TZQuery& q = *m_dm->qrPhoto;
    GravaEdicaoPendente(this);
    try {
        q.CheckBrowseMode();
        TTransacaoEscopo transacao(q.Connection());
        q.ApplyUpdates();
        transacao.Commit();
        q.CommitUpdates();
    } catch (const Exception&) {
        // Rolled back and told by the database-error handling; the bar codes stay in the
        // cache for another try.
        return false;
    }
    ModoPesquisa();
    return true;
}

void TfrmPhoto::Cancela()
{
    TZQuery& q = *m_dm->qrPhoto;
    if (Pendente()
        && MostraMensagem(QStringLiteral("Foram alterados dados em Filmes Fotográficos. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de Alteração"), 3)
               != idYes)
        return;
    if (q.Active()) {
        q.CancelUpdates();
        q.Close();
    }
    ModoPesquisa();
}

void TfrmPhoto::keyPressEvent(QKeyEvent* e)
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

bool TfrmPhoto::eventFilter(QObject* alvo, QEvent* ev)
{
    // A combo would open its list on F4: the window's keys come first.
    if (qobject_cast<QComboBox*>(alvo) && TeclaDaJanela(ev)) {
        keyPressEvent(static_cast<QKeyEvent*>(ev));
        return true;
    }
    // Entering the bar code with few films found lets them be saved at once.
    if (alvo == DBCODBAR && ev->type() == QEvent::FocusIn && m_editando && m_dm->qrPhoto->RecordCount() <= 3)
        HabilitaGravacao();
    return QWidget::eventFilter(alvo, ev);
}

void TfrmPhoto::closeEvent(QCloseEvent* e)
{
    if (Pendente()) {
        const int r = MostraMensagem(QStringLiteral("Dados alterados em Filmes Fotográficos.Salvar alterações antes de fechar?"),
                                     TituloAviso, 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes && !Grava()) {
            e->ignore();
            return;
        }
    }
    if (m_dm->qrPhoto->Active())
        m_dm->qrPhoto->CancelUpdates();
    m_dm->FechaTabelas();
    e->accept();
}
