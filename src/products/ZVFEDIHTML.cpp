#include "ZVFEDIHTML.h"

#include "ZVUMensagem.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The size items and their HTML font sizes.
const QList<QPair<QString, int>> Tamanhos{{QStringLiteral("Pequena"), 1}, {QStringLiteral("Média"), 2},
                                          {QStringLiteral("Normal"), 3},  {QStringLiteral("Maior"), 5},
                                          {QStringLiteral("Grande"), 6},  {QStringLiteral("Extra Grande"), 7}};

// Points of the HTML font sizes 1 to 7, as browsers render them.
double PontosTamanhoHtml(int tamanho)
{
    static const double pontos[] = {7.5, 10, 12, 13.5, 18, 24, 36};
    return pontos[qBound(1, tamanho, 7) - 1];
}

// What lies between the body's tags of a document's HTML.
QString CorpoHtml(const QString& html)
{
    const int abre = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (abre < 0)
        return html;
    const int inicio = html.indexOf(QLatin1Char('>'), abre) + 1;
    const int fim = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    return html.mid(inicio, (fim < 0 ? html.size() : fim) - inicio);
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

TfrmEditorHTML::TfrmEditorHTML(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmEditorHTML"));
    setWindowTitle(QStringLiteral("Editor HTML"));
    auto* l = new QVBoxLayout(this);

    auto* pn_Buttons = new QHBoxLayout;
    bt_Negrito = Botao(this, "bt_Negrito", QStringLiteral("B"), QStringLiteral("Negrito. Via teclado use CTRL + B"));
    bt_Italico = Botao(this, "bt_Italico", QStringLiteral("I"), QStringLiteral("Itálico. Via teclado use CTRL + I"));
    bt_Sublinhado = Botao(this, "bt_Sublinhado", QStringLiteral("S"), QStringLiteral("Sublinhado. Via teclado use CTRL + U"));
    bt_Cor = Botao(this, "bt_Cor", QStringLiteral("Cor"), QStringLiteral("Alterar Cor"));
    bt_MarcadorNumerico = Botao(this, "bt_MarcadorNumerico", QStringLiteral("1."), QStringLiteral("Marcador Numérico"));
    bt_MarcadorNormal = Botao(this, "bt_MarcadorNormal", QStringLiteral("•"), QStringLiteral("Marcador Tópico"));
    bt_AlinharEsquerda = Botao(this, "bt_AlinharEsquerda", QStringLiteral("E"), QStringLiteral("Alinhar à esquerda"));
    bt_AlinharCentro = Botao(this, "bt_AlinharCentro", QStringLiteral("C"), QStringLiteral("Centralizar"));
    bt_AlinharDireita = Botao(this, "bt_AlinharDireita", QStringLiteral("D"), QStringLiteral("Alinhar à direita"));
    QFont negrito = bt_Negrito->font();
    negrito.setBold(true);
    bt_Negrito->setFont(negrito);
    for (QToolButton* b : {bt_Negrito, bt_Italico, bt_Sublinhado, bt_Cor, bt_MarcadorNumerico, bt_MarcadorNormal,
                           bt_AlinharEsquerda, bt_AlinharCentro, bt_AlinharDireita})
        pn_Buttons->addWidget(b);
    pn_Buttons->addStretch();
    l->addLayout(pn_Buttons);

    auto* pn_Fontes = new QHBoxLayout;
    cb_Fontes = new QComboBox(this);
    cb_Fontes->setObjectName(QStringLiteral("cb_Fontes"));
    cb_Fontes->setToolTip(QStringLiteral("Alterar Fonte"));
    cb_Fontes->setPlaceholderText(QStringLiteral("<Padrão>"));
    cb_Fontes->setFocusPolicy(Qt::NoFocus);
    // The screen's fonts, "Times New Roman" chosen when there is one.
    const QStringList familias = QFontDatabase::families();
    cb_Fontes->addItems(familias);
    cb_Fontes->setCurrentIndex(-1);
    for (int i = 0; i < familias.size(); ++i)
        if (familias[i].trimmed().toUpper() == QLatin1String("TIMES NEW ROMAN")) {
            cb_Fontes->setCurrentIndex(i);
            break;
        }
    cb_Tamanho = new QComboBox(this);
    cb_Tamanho->setObjectName(QStringLiteral("cb_Tamanho"));
    cb_Tamanho->setToolTip(QStringLiteral("Alterar Tamanho da Fonte"));
    cb_Tamanho->setFocusPolicy(Qt::NoFocus);
    for (const auto& [item, tamanho] : Tamanhos)
        cb_Tamanho->addItem(item, tamanho);
    cb_Tamanho->setCurrentText(QStringLiteral("Normal"));
    pn_Fontes->addWidget(cb_Fontes, 1);
    pn_Fontes->addWidget(cb_Tamanho);
    pn_Fontes->addStretch();
    l->addLayout(pn_Fontes);

    pgcEditorHTML = new QTabWidget(this);
    tsEditorHTML = new QWidget(pgcEditorHTML);
    auto* lh = new QVBoxLayout(tsEditorHTML);
    mmo_BrowserHTML = new QPlainTextEdit(tsEditorHTML);
    mmo_BrowserHTML->setObjectName(QStringLiteral("mmo_BrowserHTML"));
    mmo_BrowserHTML->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The source's maximum length: what is typed (or pasted) past the limit is not taken.
    connect(mmo_BrowserHTML->document(), &QTextDocument::contentsChange, this, [this](int posicao, int, int inseridos) {
        if (m_escrevendoFonte || m_limite < 0 || inseridos <= 0)
            return;
        const int excesso = mmo_BrowserHTML->document()->characterCount() - 1 - m_limite;
        if (excesso <= 0)
            return;
        QTextCursor c(mmo_BrowserHTML->document());
        const int fim = posicao + inseridos;
        c.setPosition(fim - qMin(excesso, inseridos));
        c.setPosition(fim, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
    lh->addWidget(mmo_BrowserHTML);
    tsPreVisualizacao = new QWidget(pgcEditorHTML);
    auto* lp = new QVBoxLayout(tsPreVisualizacao);
    wb_BrowserHTML = new QTextEdit(tsPreVisualizacao);
    wb_BrowserHTML->setObjectName(QStringLiteral("wb_BrowserHTML"));
    wb_BrowserHTML->setAcceptRichText(true);
    lp->addWidget(wb_BrowserHTML);
    pgcEditorHTML->addTab(tsEditorHTML, QStringLiteral("&HTML"));
    pgcEditorHTML->addTab(tsPreVisualizacao, QStringLiteral("Pré-&Visualização"));
    l->addWidget(pgcEditorHTML, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    bt_Ok = new QPushButton(QStringLiteral("OK"), this);
    bt_Ok->setToolTip(QStringLiteral("Confirma alterações. Via teclado use F12."));
    bt_Ok->setAutoDefault(false);
    bt_Cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bt_Cancelar->setToolTip(QStringLiteral("Cancela a edição. Via teclado use Esc"));
    bt_Cancelar->setAutoDefault(false);
    rodape->addWidget(bt_Ok);
    rodape->addWidget(bt_Cancelar);
    l->addLayout(rodape);

    connect(pgcEditorHTML, &QTabWidget::currentChanged, this, [this](int indice) {
        if (pgcEditorHTML->widget(indice) == tsPreVisualizacao)
            CarregaPreVisualizacao();
        else
            RecolhePreVisualizacao();
    });
    connect(wb_BrowserHTML->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_carregando)
            m_previaAlterada = true;
    });

    const auto formato = [this](const std::function<void(QTextCharFormat&, const QTextCharFormat&)>& muda) {
        return [this, muda] {
            Formata([this, muda] {
                QTextCharFormat f;
                muda(f, wb_BrowserHTML->textCursor().charFormat());
                wb_BrowserHTML->mergeCurrentCharFormat(f);
            });
        };
    };
    connect(bt_Negrito, &QToolButton::clicked, this,
            formato([](QTextCharFormat& f, const QTextCharFormat& atual) { f.setFontWeight(atual.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold); }));
    connect(bt_Italico, &QToolButton::clicked, this,
            formato([](QTextCharFormat& f, const QTextCharFormat& atual) { f.setFontItalic(!atual.fontItalic()); }));
    connect(bt_Sublinhado, &QToolButton::clicked, this,
            formato([](QTextCharFormat& f, const QTextCharFormat& atual) { f.setFontUnderline(!atual.fontUnderline()); }));
    connect(bt_Cor, &QToolButton::clicked, this, [this] {
        const QColor cor = QColorDialog::getColor(wb_BrowserHTML->textColor(), this);
        if (!cor.isValid())
            return;
        Formata([this, cor] { wb_BrowserHTML->setTextColor(cor); });
    });
    const auto lista = [this](QTextListFormat::Style estilo) {
        return [this, estilo] {
            Formata([this, estilo] {
                QTextCursor c = wb_BrowserHTML->textCursor();
                if (QTextList* atual = c.currentList(); atual && atual->format().style() == estilo) {
                    // The same list again takes the paragraphs out of it.
                    for (QTextBlock b = c.document()->findBlock(c.selectionStart());
                         b.isValid() && b.position() <= c.selectionEnd(); b = b.next())
                        if (QTextList* l = b.textList())
                            l->remove(b);
                    return;
                }
                c.createList(estilo);
            });
        };
    };
    connect(bt_MarcadorNumerico, &QToolButton::clicked, this, lista(QTextListFormat::ListDecimal));
    connect(bt_MarcadorNormal, &QToolButton::clicked, this, lista(QTextListFormat::ListDisc));
    const auto alinha = [this](Qt::Alignment a) {
        return [this, a] { Formata([this, a] { wb_BrowserHTML->setAlignment(a); }); };
    };
    connect(bt_AlinharEsquerda, &QToolButton::clicked, this, alinha(Qt::AlignLeft | Qt::AlignAbsolute));
    connect(bt_AlinharCentro, &QToolButton::clicked, this, alinha(Qt::AlignHCenter));
    connect(bt_AlinharDireita, &QToolButton::clicked, this, alinha(Qt::AlignRight | Qt::AlignAbsolute));
    connect(cb_Fontes, &QComboBox::activated, this, [this](int i) { AplicaFonte(cb_Fontes->itemText(i)); });
    connect(cb_Tamanho, &QComboBox::activated, this, [this](int i) { AplicaTamanho(cb_Tamanho->itemData(i).toInt()); });
    connect(bt_Ok, &QPushButton::clicked, this, &TfrmEditorHTML::Ok);
    connect(bt_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmEditorHTML::~TfrmEditorHTML()
{
    if (m_filtroInstalado)
        qApp->removeEventFilter(this);
}

int TfrmEditorHTML::TamanhoHtml(const QString& item)
{
    for (const auto& [texto, tamanho] : Tamanhos)
        if (texto == item)
            return tamanho;
    return 0;
}

bool TfrmEditorHTML::EditaHTML(const QString& html, int limite, QString& resultado, const QString& legenda)
{
    m_limite = limite;
    m_escrevendoFonte = true;
    mmo_BrowserHTML->setPlainText(html);
    m_escrevendoFonte = false;
    if (!legenda.isEmpty())
        setWindowTitle(legenda);
    pgcEditorHTML->setCurrentWidget(tsEditorHTML);
    if (exec() != QDialog::Accepted)
        return false;
    resultado = Resultado();
    return true;
}

void TfrmEditorHTML::CarregaPreVisualizacao()
{
    m_carregando = true;
    wb_BrowserHTML->setHtml(mmo_BrowserHTML->toPlainText());
    m_carregando = false;
    m_previaAlterada = false;
}

void TfrmEditorHTML::RecolhePreVisualizacao()
{
    // What was formatted in the preview becomes the source.
    if (!m_previaAlterada)
        return;
    m_escrevendoFonte = true;
    mmo_BrowserHTML->setPlainText(CorpoHtml(wb_BrowserHTML->toHtml()));
    m_escrevendoFonte = false;
    m_previaAlterada = false;
}

QString TfrmEditorHTML::Resultado()
{
    RecolhePreVisualizacao();
    CarregaPreVisualizacao();
    QString html = wb_BrowserHTML->toHtml();
    const int raiz = html.indexOf(QLatin1String("<html"), 0, Qt::CaseInsensitive);
    if (raiz > 0)
        html = html.mid(raiz);
    html.remove(QStringLiteral("\r\n"));
    html.remove(QLatin1Char('\n'));
    return html;
}

void TfrmEditorHTML::Formata(const std::function<void()>& comando)
{
    if (pgcEditorHTML->currentWidget() != tsPreVisualizacao)
        pgcEditorHTML->setCurrentWidget(tsPreVisualizacao);
    comando();
    m_previaAlterada = true;
    wb_BrowserHTML->setFocus();
}

void TfrmEditorHTML::AplicaFonte(const QString& familia)
{
    Formata([this, familia] {
        QTextCharFormat f;
        f.setFontFamilies({familia});
        wb_BrowserHTML->mergeCurrentCharFormat(f);
    });
}

void TfrmEditorHTML::AplicaTamanho(int tamanhoHtml)
{
    if (tamanhoHtml <= 0)
        return;
    Formata([this, tamanhoHtml] {
        QTextCharFormat f;
        f.setFontPointSize(PontosTamanhoHtml(tamanhoHtml));
        wb_BrowserHTML->mergeCurrentCharFormat(f);
    });
}

void TfrmEditorHTML::Ok()
{
    // The limit holds for what is stored: the document as the rich-text engine writes it,
    // which is longer than the source typed.
    if (m_limite >= 0 && Resultado().size() > m_limite) {
        MostraMensagem(QStringLiteral("A quantidade de caracteres deve ser inferior a ") + QString::number(m_limite),
                       QStringLiteral("Tamanho máximo excedido"), 2);
        return;
    }
    accept();
}

void TfrmEditorHTML::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // The preview keeps keys to itself: while the editor is open, F12 and Esc are taken
    // before any of its controls sees them.
    if (!m_filtroInstalado) {
        qApp->installEventFilter(this);
        m_filtroInstalado = true;
    }
}

void TfrmEditorHTML::hideEvent(QHideEvent* ev)
{
    if (m_filtroInstalado) {
        qApp->removeEventFilter(this);
        m_filtroInstalado = false;
    }
    QDialog::hideEvent(ev);
}

bool TfrmEditorHTML::eventFilter(QObject* alvo, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(alvo);
        if (w && w->window() == this) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            const int tecla = k->key();
            // The formatting keys the buttons' hints name, in the preview.
            if (k->modifiers() == Qt::ControlModifier && (w == wb_BrowserHTML || w == wb_BrowserHTML->viewport())) {
                QToolButton* botao = tecla == Qt::Key_B ? bt_Negrito
                    : tecla == Qt::Key_I                ? bt_Italico
                    : tecla == Qt::Key_U                ? bt_Sublinhado
                                                        : nullptr;
                if (botao) {
                    botao->click();
                    return true;
                }
            }
            if (tecla == Qt::Key_F12 && bt_Ok->isEnabled()) {
                bt_Ok->click();
                return true;
            }
            if (tecla == Qt::Key_Escape && bt_Cancelar->isEnabled()) {
                bt_Cancelar->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, ev);
}
