#include "ZVFSUGVEN.h"

#include "ZVCRecordView.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDSUGVEN.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QSize>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

static TRegistraJanela s_registro("frmSugVen", [](QWidget* pai) -> QWidget* { return new TfrmSugVen(pai); });

// The control grid of the rules: a scrolling area with one panel per row of the dataset, laid
// out row after row in `colunas` columns, `linhas` of them in sight at a time. The current
// row's cell holds the panel of controls given at creation (the controls follow the current
// row through their bindings); every other cell shows the text the window gives for its row,
// and a click on it makes that row current.
class TGradeControleSugVen : public QScrollArea {
public:
    TGradeControleSugVen(QWidget* pai, TZQuery* ds, QWidget* edicao, std::function<QString(int)> texto)
        : QScrollArea(pai), m_ds(ds), m_edicao(edicao), m_texto(std::move(texto))
    {
        setObjectName(QStringLiteral("cgSugVen"));
        setWidgetResizable(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_conteudo = new QWidget;
        m_conteudo->setObjectName(QStringLiteral("cgSugVenPaineis"));
        setWidget(m_conteudo);
        m_edicao->setParent(m_conteudo);
        for (auto sinal : {&TZQuery::Aberto, &TZQuery::Fechado, &TZQuery::LinhasRecarregadas, &TZQuery::EstadoAlterado})
            connect(ds, sinal, this, [this] { Refaz(); });
        connect(ds, &TZQuery::LinhaInserida, this, [this](int) { Refaz(); });
        connect(ds, &TZQuery::LinhaRemovida, this, [this](int) { Refaz(); });
        connect(ds, &TZQuery::CursorMovido, this, [this](int) { Refaz(); });
        connect(ds, &TZQuery::LinhaAlterada, this, [this](int linha) {
            if (linha >= 0 && linha < m_copias.size())
                m_copias[linha]->setText(m_texto(linha));
        });
        Refaz();
    }

    void DefineDimensao(int linhas, int colunas)
    {
        if (linhas == m_linhas && colunas == m_colunas)
            return;
        m_linhas = qMax(1, linhas);
        m_colunas = qMax(1, colunas);
        Posiciona();
    }
    int Linhas() const { return m_linhas; }
    int Colunas() const { return m_colunas; }
    int Paineis() const { return m_copias.size(); }
    int LinhaEditada() const { return m_atual; }
    QString TextoCopia(int linha) const { return linha >= 0 && linha < m_copias.size() ? m_copias[linha]->text() : QString(); }
    // Runs when a rule's panel is clicked (the row, 0-based).
    std::function<void(int)> AoClicar;

    // The panels again: one per row seen, their texts, the controls on the current row.
    void Refaz()
    {
        if (m_ds->ControlsDisabled())
            return;
        const int n = m_ds->Active() ? m_ds->RecordCount() : 0;
        while (m_copias.size() > n)
            delete m_copias.takeLast();
        while (m_copias.size() < n) {
            auto* c = new QLabel(m_conteudo);
            c->setObjectName(QStringLiteral("cpRegra%1").arg(m_copias.size()));
            c->setFrameStyle(QFrame::Panel | QFrame::Raised);
            c->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            c->setWordWrap(true);
            c->setMargin(6);
            c->installEventFilter(this);
            m_copias << c;
        }
        for (int i = 0; i < n; ++i)
            m_copias[i]->setText(m_texto(i));
        m_atual = n > 0 ? m_ds->RecNo() - 1 : -1;
        Posiciona();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QScrollArea::resizeEvent(e);
        Posiciona();
    }
    bool eventFilter(QObject* alvo, QEvent* ev) override
    {
        if (ev->type() == QEvent::MouseButtonPress) {
            const int linha = m_copias.indexOf(static_cast<QLabel*>(alvo));
            if (linha >= 0 && AoClicar) {
                AoClicar(linha);
                return true;
            }
        }
        return QScrollArea::eventFilter(alvo, ev);
    }

private:
    // Each panel in its cell; the cells fill the visible width and split the visible height.
    void Posiciona()
    {
        const int largura = qMax(1, viewport()->width() / m_colunas);
        const int altura = qMax(1, viewport()->height() / m_linhas);
        const int n = m_copias.size();
        const int linhasUsadas = qMax(1, (n + m_colunas - 1) / m_colunas);
        m_conteudo->resize(largura * m_colunas, altura * linhasUsadas);
        auto celula = [&](int i) { return QRect((i % m_colunas) * largura, (i / m_colunas) * altura, largura, altura); };
        for (int i = 0; i < n; ++i) {
            m_copias[i]->setGeometry(celula(i));
            m_copias[i]->setVisible(i != m_atual);
        }
        m_edicao->setGeometry(celula(qMax(0, m_atual)));
        m_edicao->setEnabled(m_atual >= 0);
        m_edicao->raise();
        if (m_atual >= 0)
            ensureVisible(m_edicao->x() + largura / 2, m_edicao->y() + altura / 2, largura / 2, altura / 2);
    }

    TZQuery* m_ds;
    QWidget* m_edicao;
    std::function<QString(int)> m_texto;
    QWidget* m_conteudo;
    QList<QLabel*> m_copias;
    int m_linhas = 1;
    int m_colunas = 1;
    int m_atual = -1;
};

namespace {
const QString kAviso = QStringLiteral("Aviso");
const QString kErro = QStringLiteral("Erro");

template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QLineEdit* Texto(QWidget* pai, const char* nome, bool somenteLeitura)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura) {
        e->setFocusPolicy(Qt::NoFocus);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
        e->setPalette(p);
    }
    return e;
}

QToolButton* Reticencias(QWidget* pai, const char* nome, const QString& dica)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(QStringLiteral("..."));
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* Botao(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = Nomeia(new QPushButton(texto, pai), nome);
    b->setAutoDefault(false);
    b->setToolTip(dica);
    return b;
}

bool Editando(const TZQuery& q)
{
    return q.State() == TZDataSetState::dsEdit || q.State() == TZDataSetState::dsInsert;
}

bool FocoSaindo(const QEvent* ev)
{
    if (ev->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(ev)->reason();
    return r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason;
}
} // namespace

TfrmSugVen::TfrmSugVen(QWidget* pai, TdmSugVen* dm)
    : QDialog(pai), m_dm(dm ? dm : CriaDmSugVen())
{
    setObjectName(QStringLiteral("frmSugVen"));
    setWindowTitle(QStringLiteral("Sugerir ao Vender"));
    setModal(true);
    MontaTela();
    VinculaCampos();
    LigaEventos();
    HabilitaConfirmacao(false);
}

TfrmSugVen::~TfrmSugVen()
{
    if (m_filtroInstalado)
        qApp->removeEventFilter(this);
}

// ------------------------------------------------------------------ the screen

void TfrmSugVen::MontaTela()
{
    resize(980, 520);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(MontaBarra());
    paSugVen = Nomeia(new QWidget(this), "paSugVen");
    auto* l = new QVBoxLayout(paSugVen);
    l->setContentsMargins(0, 0, 0, 0);
    nvSugVen = Nomeia(new TZNavegador(paSugVen), "nvSugVen");
    nvSugVen->SetDataSet(m_dm->SugVen);
    nvSugVen->SetVisibleButtons(nbInsert | nbDelete | nbPost | nbCancel);
    nvSugVen->Botao(nbInsert)->setToolTip(QStringLiteral("Insere novo produto"));
    nvSugVen->Botao(nbDelete)->setToolTip(QStringLiteral("Exclui o produto corrente"));
    nvSugVen->Botao(nbPost)->setToolTip(QStringLiteral("Grava o produto corrente"));
    nvSugVen->Botao(nbCancel)->setToolTip(QStringLiteral("Cancela as alterações do produto corrente"));
    l->addWidget(nvSugVen);
    pnRegra = MontaPainelRegra();
    cgSugVen = new TGradeControleSugVen(paSugVen, m_dm->SugVen, pnRegra, [this](int linha) { return TextoPainel(linha); });
    cgSugVen->AoClicar = [this](int linha) { ClicaPainel(linha); };
    l->addWidget(cgSugVen, 1);
    principal->addWidget(paSugVen, 1);
    paSugVen->installEventFilter(this);
}

QWidget* TfrmSugVen::MontaBarra()
{
    auto* barra = Nomeia(new QWidget(this), "pnBarra");
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    sbGerarSug = Botao(barra, QStringLiteral("&Sugere"), "sbGerarSug", QStringLiteral("Gera tabela de sugestão de venda"));
    btDesfaz = Botao(barra, QStringLiteral("&Desfaz"), "btDesfaz", QStringLiteral("Desfaz as alterações. Via teclado use Esc."));
    btOk = Botao(barra, QStringLiteral("O&K"), "btOk", QStringLiteral("Grava as alterações. Via teclado use F12."));
    l->addWidget(sbGerarSug);
    l->addStretch();
    l->addWidget(btDesfaz);
    l->addWidget(btOk);
    return barra;
}

QWidget* TfrmSugVen::MontaPainelRegra()
{
    auto* painel = Nomeia(new QFrame(this), "pnRegra");
    static_cast<QFrame*>(painel)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* l = new QHBoxLayout(painel);
    l->setContentsMargins(4, 4, 4, 4);
    gbClasses = MontaClasses();
    gbGeral = MontaGeral();
    l->addWidget(gbClasses, 1);
    l->addWidget(gbGeral, 1);
    return painel;
}

QGroupBox* TfrmSugVen::MontaClasses()
{
    auto* g = Nomeia(new QGroupBox(QStringLiteral("Classes"), this), "gbClasses");
    auto* f = new QFormLayout(g);
    f->setContentsMargins(4, 2, 4, 2);
    f->setVerticalSpacing(2);
    QLabel** legendas[] = {&lbClass1, &lbClass2, &lbClass3, &lbClass4};
    QComboBox** classes[] = {&cbClass1, &cbClass2, &cbClass3, &cbClass4};
    for (int i = 0; i < 4; ++i) {
        *legendas[i] = new QLabel(QStringLiteral("Classe %1").arg(i + 1), g);
        (*legendas[i])->setObjectName(QStringLiteral("lbClass%1").arg(i + 1));
        *classes[i] = new QComboBox(g);
        (*classes[i])->setObjectName(QStringLiteral("cbClass%1").arg(i + 1));
        f->addRow(*legendas[i], *classes[i]);
    }
    cbDepartamento = Nomeia(new QComboBox(g), "cbDepartamento");
    f->addRow(QStringLiteral("Departamento:"), cbDepartamento);
    cbFilialMarca = Nomeia(new QComboBox(g), "cbFilialMarca");
    cdCodigoMarca = Texto(g, "cdCodigoMarca", false);
    cdCodigoMarca->setMaxLength(6);
    btCodigoMarca = Reticencias(g, "btCodigoMarca", QStringLiteral("Pesquisa o produtor"));
    edNomeMarca = Texto(g, "edNomeMarca", true);
    auto* produtor = new QHBoxLayout;
    produtor->addWidget(cbFilialMarca);
    produtor->addWidget(cdCodigoMarca);
    produtor->addWidget(btCodigoMarca);
    produtor->addWidget(edNomeMarca, 1);
    f->addRow(QStringLiteral("Código do Produtor"), produtor);
    return g;
}

QGroupBox* TfrmSugVen::MontaGeral()
{
    auto* g = Nomeia(new QGroupBox(QStringLiteral("Geral"), this), "gbGeral");
    auto* f = new QFormLayout(g);
    f->setContentsMargins(4, 2, 4, 2);
    f->setVerticalSpacing(2);
    cdRefPro = Texto(g, "cdRefPro", false);
    cdRefPro->setMaxLength(20);
    btRefPro = Reticencias(g, "btRefPro", QStringLiteral("Pesquisa o item de grade"));
    auto* referencia = new QHBoxLayout;
    referencia->addWidget(cdRefPro, 1);
    referencia->addWidget(btRefPro);
    f->addRow(QStringLiteral("Ref. Item Grade"), referencia);
    edDesmat = Texto(g, "edDesmat", true);
    edEspmat = Texto(g, "edEspmat", true);
    edItediv = Texto(g, "edItediv", true);
    edItesub = Texto(g, "edItesub", true);
    f->addRow(QStringLiteral("Descrição"), edDesmat);
    f->addRow(QStringLiteral("Especificação"), edEspmat);
    f->addRow(QStringLiteral("Divisão"), edItediv);
    f->addRow(QStringLiteral("Subdivisão"), edItesub);
    return g;
}

// The lists write their choice into the rule at once; the texts are written by their exits.
void TfrmSugVen::VinculaCampos()
{
    TZQuery* s = m_dm->SugVen;
    QComboBox* listas[] = {cbClass1, cbClass2, cbClass3, cbClass4, cbDepartamento, cbFilialMarca};
    const char* campos[] = {"CLASS1", "CLASS2", "CLASS3", "CLASS4", "DEPART", "FILMAR"};
    for (int i = 0; i < 6; ++i)
        m_vinculos[i] = VinculaCampo(listas[i], s, QString::fromLatin1(campos[i]));
}

void TfrmSugVen::LigaEventos()
{
    TZQuery* s = m_dm->SugVen;
    for (auto sinal : {&TZQuery::Aberto, &TZQuery::Fechado, &TZQuery::LinhasRecarregadas, &TZQuery::EstadoAlterado})
        connect(s, sinal, this, [this] { MostraRegra(); });
    connect(s, &TZQuery::CursorMovido, this, [this](int) { MostraRegra(); });
    connect(s, &TZQuery::LinhaAlterada, this, [this, s](int linha) {
        if (linha == s->LinhaAtual())
            MostraRegra();
    });
    // cbClass1CloseUp, for every list of the panel.
    for (QComboBox* c : {cbClass1, cbClass2, cbClass3, cbClass4, cbDepartamento, cbFilialMarca})
        connect(c, &QComboBox::activated, this, [this](int) { HabilitaConfirmacao(true); });
    connect(btRefPro, &QToolButton::clicked, this, [this] { cdRefProCustomDlg(); });
    connect(btCodigoMarca, &QToolButton::clicked, this, [this] { cdCodigoMarcaCustomDlg(); });
    // Posting (nvSugPostClick) and inserting take in what is being typed first; cancelling and
    // deleting give it up (it would otherwise reach the rule the cursor lands on). Inserting
    // or deleting a rule is a change to save.
    for (TZBotaoNavegador b : {nbInsert, nbPost})
        connect(nvSugVen->Botao(b), &QToolButton::pressed, this, [this] { SaiDoCampo(); });
    for (TZBotaoNavegador b : {nbDelete, nbCancel})
        connect(nvSugVen->Botao(b), &QToolButton::clicked, this, [this] { DescartaDigitacao(); });
    for (TZBotaoNavegador b : {nbInsert, nbDelete})
        connect(nvSugVen->Botao(b), &QToolButton::clicked, this, [this] { HabilitaConfirmacao(true); });
    connect(sbGerarSug, &QPushButton::clicked, this, [this] { sbGerarSugClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
}

// ------------------------------------------------------------------ the control grid

int TfrmSugVen::LinhasGrade() const { return cgSugVen->Linhas(); }
int TfrmSugVen::ColunasGrade() const { return cgSugVen->Colunas(); }
int TfrmSugVen::PaineisGrade() const { return cgSugVen->Paineis(); }
int TfrmSugVen::LinhaEditada() const { return cgSugVen->LinhaEditada(); }

// What a rule's panel shows: the item to suggest and what triggers it.
QString TfrmSugVen::TextoPainel(int linha) const
{
    const TZQuery* s = m_dm->SugVen;
    auto v = [&](const char* campo) { return s->ValorLinha(linha, s->IndiceCampo(QString::fromLatin1(campo))); };
    auto t = [&](const char* campo) { return v(campo).toString().trimmed(); };
    auto lista = [&](const QComboBox* c, const char* campo) {
        const QString codigo = t(campo);
        const int i = codigo.isEmpty() ? -1 : c->findData(codigo);
        return i >= 0 ? c->itemText(i) : codigo;
    };
    QStringList r;
    r << QStringLiteral("Ref. Item Grade: %1").arg(t("REFPRO"));
    r << QStringLiteral("%1 %2 %3 %4").arg(t("DESMAT"), t("ESPMAT"), t("ITEDIV"), t("ITESUB")).simplified();
    const QLabel* legendas[] = {lbClass1, lbClass2, lbClass3, lbClass4};
    const QComboBox* classes[] = {cbClass1, cbClass2, cbClass3, cbClass4};
    for (int i = 0; i < 4; ++i) {
        const QByteArray campo = QStringLiteral("CLASS%1").arg(i + 1).toLatin1();
        if (!t(campo.constData()).isEmpty())
            r << legendas[i]->text() + QStringLiteral(": ") + lista(classes[i], campo.constData());
    }
    if (!t("DEPART").isEmpty())
        r << QStringLiteral("Departamento: ") + lista(cbDepartamento, "DEPART");
    if (!t("FILMAR").isEmpty() || !t("CODMAR").isEmpty())
        r << QStringLiteral("Produtor: %1 %2 %3").arg(t("FILMAR"), t("CODMAR"), t("NOMCLI")).simplified();
    return r.join(QLatin1Char('\n'));
}

void TfrmSugVen::ClicaPainel(int linha)
{
    TZQuery* s = m_dm->SugVen;
    SaiDoCampo();
    if (s->Active() && linha >= 0 && linha < s->RecordCount())
        s->SetRecNo(linha + 1);
}

// ------------------------------------------------------------------ showing and closing

void TfrmSugVen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_filtroInstalado) {
        // The window sees its keys and the exits of its fields before its controls do.
        qApp->installEventFilter(this);
        m_filtroInstalado = true;
    }
    PreencheListas();
    IniciaRegras();
    const QSize d = DimensaoGradeSugestoes(paSugVen->height(), paSugVen->width());
    cgSugVen->DefineDimensao(d.height(), d.width());
}

void TfrmSugVen::hideEvent(QHideEvent* e)
{
    if (m_filtroInstalado) {
        qApp->removeEventFilter(this);
        m_filtroInstalado = false;
    }
    QDialog::hideEvent(e);
}

// FormShow: the class lists, the departments and the producer's branches, each with an
// empty entry that clears the rule's value.
void TfrmSugVen::PreencheListas()
{
    QComboBox* listas[] = {cbClass1, cbClass2, cbClass3, cbClass4, cbDepartamento, cbFilialMarca};
    const int dominios[] = {0, 1, 2, 3, 4, 31};
    for (int i = 0; i < 6; ++i) {
        PreencheComboDominio(listas[i], dominios[i]);
        QStringList textos{QString()}, valores{QString()};
        for (int k = 0; k < listas[i]->count(); ++k) {
            textos << listas[i]->itemText(k);
            valores << listas[i]->itemData(k).toString().trimmed();
        }
        m_vinculos[i]->DefineValoresCombo(textos, valores);
    }
}

// FormActivate: the rules read again, the class captions of the configuration, nothing to
// save yet, the first rule.
void TfrmSugVen::IniciaRegras()
{
    m_dm->AbreRegras();
    const QStringList legendas = m_dm->LegendasClasses();
    QLabel* rotulos[] = {lbClass1, lbClass2, lbClass3, lbClass4};
    for (int i = 0; i < 4; ++i)
        rotulos[i]->setText(legendas.value(i));
    HabilitaConfirmacao(false);
    m_dm->SugVen->First();
    cgSugVen->Refaz();
}

void TfrmSugVen::MostraRegra()
{
    TZQuery* s = m_dm->SugVen;
    const bool linha = s->Active() && !s->IsEmpty() && s->RecNo() > 0;
    auto t = [&](const char* c) { return linha ? s->FieldByName(QString::fromLatin1(c)).AsString().trimmed() : QString(); };
    // A text being typed stays as the user left it.
    if (!(cdRefPro->hasFocus() && cdRefPro->isModified()))
        cdRefPro->setText(t("REFPRO"));
    if (!(cdCodigoMarca->hasFocus() && cdCodigoMarca->isModified()))
        cdCodigoMarca->setText(t("CODMAR"));
    edDesmat->setText(t("DESMAT"));
    edEspmat->setText(t("ESPMAT"));
    edItediv->setText(t("ITEDIV"));
    edItesub->setText(t("ITESUB"));
    edNomeMarca->setText(t("NOMCLI"));
}

// The texts being typed dropped: the fields show the current rule again.
void TfrmSugVen::DescartaDigitacao()
{
    cdRefPro->setModified(false);
    cdCodigoMarca->setModified(false);
    MostraRegra();
}

void TfrmSugVen::HabilitaConfirmacao(bool habilita)
{
    btOk->setEnabled(habilita);
    btDesfaz->setEnabled(habilita);
}

// FormCloseQuery, then FormClose.
void TfrmSugVen::reject()
{
    if (!PodeFechar())
        return;
    m_dm->SugVen->Close();
    QDialog::reject();
}

// Unsaved rules (the one being typed, or rules posted but not written with OK) are offered
// for saving: Cancel keeps the window, Yes saves (and the window stays when the save did not
// go through), No drops them.
bool TfrmSugVen::PodeFechar()
{
    SaiDoCampo();
    TZQuery* s = m_dm->SugVen;
    if (!s->Active() || !((Editando(*s) && s->Modified()) || s->UpdatesPending()))
        return true;
    const int r = MostraMensagem(QStringLiteral("Dados alterados. Salvar alterações antes de fechar ?"), kAviso, 4);
    if (r == idYes)
        return btOkClick();
    if (r == idNo) {
        Desfaz();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ keys and exits

bool TfrmSugVen::eventFilter(QObject* alvo, QEvent* ev)
{
    if (alvo == paSugVen && ev->type() == QEvent::Resize) {
        // paSugVenResize.
        const QSize d = DimensaoGradeSugestoes(paSugVen->height(), paSugVen->width());
        cgSugVen->DefineDimensao(d.height(), d.width());
        return QDialog::eventFilter(alvo, ev);
    }
    const QEvent::Type tipo = ev->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride && tipo != QEvent::FocusOut)
        return QDialog::eventFilter(alvo, ev);
    auto* w = qobject_cast<QWidget*>(alvo);
    if (!w || (w != this && !isAncestorOf(w)))
        return QDialog::eventFilter(alvo, ev);
    if (tipo == QEvent::FocusOut) {
        if (FocoSaindo(ev) && !m_saindo) {
            if (alvo == cdRefPro)
                cdRefProExit();
            else if (alvo == cdCodigoMarca)
                cdCodigoMarcaExit();
        }
        return QDialog::eventFilter(alvo, ev);
    }
    auto* k = static_cast<QKeyEvent*>(ev);
    const int tecla = k->key();
    const bool daJanela = k->modifiers() == Qt::NoModifier && (tecla == Qt::Key_F12 || tecla == Qt::Key_Escape);
    const bool enter = (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && qobject_cast<QLineEdit*>(w);
    if (tipo == QEvent::ShortcutOverride) {
        if (daJanela) {
            ev->accept();
            return true;
        }
        return QDialog::eventFilter(alvo, ev);
    }
    if (daJanela)
        return FormKeyDown(tecla);
    if (enter) {
        // Enter moves to the next field (the dialog has no default button).
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(alvo, ev);
}

bool TfrmSugVen::FormKeyDown(int tecla)
{
    if (tecla == Qt::Key_F12) {
        if (btOk->isEnabled())
            btOkClick();
        return true;
    }
    if (btDesfaz->isEnabled())
        btDesfazClick();
    else
        reject();
    return true;
}

void TfrmSugVen::SaiDoCampo()
{
    QWidget* foco = focusWidget();
    if (foco == cdRefPro)
        cdRefProExit();
    else if (foco == cdCodigoMarca)
        cdCodigoMarcaExit();
    GravaEdicaoPendente(this);
}

// ------------------------------------------------------------------ the item and the producer

void TfrmSugVen::cdRefProExit()
{
    TZQuery* s = m_dm->SugVen;
    const QString referencia = cdRefPro->text().trimmed();
    if (m_saindo || !s->Active() || s->IsEmpty() || referencia.isEmpty())
        return;
    // The rule's own reference is looked up too (a known one answers without a dialog and
    // leaves the rule as it was).
    EscolheItem(referencia);
    HabilitaConfirmacao(true);
}

void TfrmSugVen::cdRefProCustomDlg()
{
    TZQuery* s = m_dm->SugVen;
    if (!s->Active() || s->IsEmpty())
        return;
    EscolheItem(QString());
}

// The grade search (a known reference without a dialog); the chosen item's key, then its
// description, into the rule. Cancelled, the rule stays as it was.
void TfrmSugVen::EscolheItem(const QString& referencia)
{
    m_saindo = true;
    const auto volta = qScopeGuard([this] { m_saindo = false; });
    QString ref = referencia;
    TfrmAchaGra* busca = CriaFrmAchaGra();
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (busca->LocalizaGrade(ref) && busca->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam)) {
        m_dm->DefineItemSugerido(filmat, codmat, codcor, codtam);
        HabilitaConfirmacao(true);
    }
    cdRefPro->setModified(false);
    MostraRegra();
}

void TfrmSugVen::cdCodigoMarcaExit()
{
    TZQuery* s = m_dm->SugVen;
    if (m_saindo || !s->Active() || s->IsEmpty())
        return;
    const QString codigo = cdCodigoMarca->text().trimmed();
    if (!codigo.isEmpty()) {
        // Always looked up: the branch list writes its choice into the rule at once, so the
        // pair in the rule may be one nobody checked (a known pair answers without a dialog).
        EscolheProdutor(cbFilialMarca->currentData().toString(), PreencheEsquerda(codigo, QLatin1Char(' '), 6));
    } else if (!s->FieldByName(QStringLiteral("CODMAR")).AsString().trimmed().isEmpty()) {
        // The code erased: the rule names no producer any more.
        m_dm->RemoveProdutor();
        cdCodigoMarca->setModified(false);
        MostraRegra();
    }
    HabilitaConfirmacao(true);
}

void TfrmSugVen::cdCodigoMarcaCustomDlg()
{
    TZQuery* s = m_dm->SugVen;
    if (!s->Active() || s->IsEmpty())
        return;
    EscolheProdutor(QString(), QString());
}

void TfrmSugVen::EscolheProdutor(const QString& filial, const QString& codigo)
{
    m_saindo = true;
    const auto volta = qScopeGuard([this] { m_saindo = false; });
    QString fil = filial, cod = codigo;
    if (CriaFrmAchaPar()->LocalizaProdutor(fil, cod)) {
        m_dm->DefineProdutor(fil, cod);
        HabilitaConfirmacao(true);
    }
    cdCodigoMarca->setModified(false);
    MostraRegra();
}

// ------------------------------------------------------------------ OK, undo and the rebuild

bool TfrmSugVen::btOkClick()
{
    SaiDoCampo();
    TZQuery* s = m_dm->SugVen;
    if (!s->Active())
        return false;
    const int posicao = s->RecNo();
    if (!ValidaRegras())
        return false;
    try {
        m_dm->GravaRegras();
    } catch (const std::exception& e) {
        // The dataset's error handler (the database-error dialog) has explained it; without
        // one the error is told here.
        if (!s->OnErrorAtualizacao && !TratamentoErroAtualizacaoPadrao())
            MostraMensagem(MensagemExcecao(e), kErro, 0);
        return false;
    }
    // The rules read again: a rule just inserted gets the key the database gave it, so it can
    // be changed or deleted afterwards.
    m_dm->AbreRegras();
    if (posicao > 0 && !s->IsEmpty())
        s->SetRecNo(qMin(posicao, s->RecordCount()));
    HabilitaConfirmacao(false);
    return true;
}

// Every rule from the first: the first one that is not complete is shown with its message.
bool TfrmSugVen::ValidaRegras()
{
    TZQuery* s = m_dm->SugVen;
    s->CheckBrowseMode();
    QString falha;
    s->DisableControls();
    try {
        for (s->First(); !s->Eof(); s->Next()) {
            falha = VerificaRegraSugestaoVenda(m_dm->RegraAtual());
            if (!falha.isEmpty())
                break;
        }
    } catch (...) {
        s->EnableControls();
        throw;
    }
    s->EnableControls();
    if (falha.isEmpty())
        return true;
    MostraMensagem(falha, kErro, 0);
    return false;
}

void TfrmSugVen::btDesfazClick()
{
    SaiDoCampo();
    TZQuery* s = m_dm->SugVen;
    const bool alterada = s->Active() && !s->IsEmpty()
                          && (Editando(*s) || s->UpdateStatus() != TZUpdateStatus::usUnmodified);
    if (alterada
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações?"),
                          QStringLiteral("Abandono de Alteração"), 3)
               != idYes)
        return;
    Desfaz();
}

void TfrmSugVen::Desfaz()
{
    TZQuery* s = m_dm->SugVen;
    if (Editando(*s))
        s->Cancel();
    m_dm->AbreRegras();
    HabilitaConfirmacao(false);
}

void TfrmSugVen::sbGerarSugClick()
{
    if (MostraMensagem(QStringLiteral("Confirma gerar tabela de produtos a serem sugeridos na venda?"),
                       QStringLiteral("Confirmação"), 3)
        != idYes)
        return;
    try {
        m_dm->GeraTabelaSugestoes();
    } catch (const std::exception& e) {
        MostraMensagem(QStringLiteral("Não foi possível completar a Transação. Erro: ") + MensagemExcecao(e), kErro, 0);
        return;
    }
    MostraMensagem(QStringLiteral("Concluído. Sugestões Geradas."), kAviso, 2);
}
