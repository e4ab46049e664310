#include "ZVFRESQ.h"

#include "ZVFCDPAR.h"
#include "ZVRtf.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <QToolButton>
#include <QVBoxLayout>

std::function<void(TfrmRespQuest&)> TfrmRespQuest::AoMostrar;

namespace {
constexpr int MaximoPaginas = 201;
constexpr int LarguraTexto = 600;
const char* const Tag = "Tag";

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

bool EhOpcao(const QObject* w) { return qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w); }

// A read-only rich edit as tall as its text (plus 3 pixels).
void AjustaAltura(TZRichEdit* e)
{
    e->document()->setTextWidth(e->viewport()->width() > 0 ? e->viewport()->width() : LarguraTexto - 4);
    const int altura = int(e->document()->size().height()) + 2 * e->frameWidth() + 3;
    e->setFixedHeight(altura);
}

// Painting held while a page is rebuilt.
struct PinturaSuspensa {
    QWidget* w;
    explicit PinturaSuspensa(QWidget* janela) : w(janela) { w->setUpdatesEnabled(false); }
    ~PinturaSuspensa() { w->setUpdatesEnabled(true); }
};
} // namespace

TfrmRespQuest::TfrmRespQuest(const TEntrevistaQuestionario& entrevista, QWidget* pai, TdmRespQuest* dm)
    : QDialog(pai), m_dm(dm ? dm : CriaDmRespQuest()), m_entrevista(entrevista)
{
    setObjectName(QStringLiteral("frmRespQuest"));
    setWindowTitle(QStringLiteral("Questionário"));
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    const auto botao = [&](QToolButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        barra->addWidget(b);
    };
    botao(sbPrimeiro, "sbPrimeiro", QStringLiteral("&Primeiro"), QString());
    botao(sbAnterior, "sbAnterior", QStringLiteral("&Anterior"), QString());
    botao(sbProximo, "sbProximo", QStringLiteral("P&róximo"), QString());
    botao(sbUltimo, "sbUltimo", QStringLiteral("&Último"), QString());
    botao(sbLimpaResposta, "sbLimpaResposta", QStringLiteral("&Limpar"), QStringLiteral("Limpa respostas da pergunta corrente"));
    botao(sbGrava, "sbGrava", QStringLiteral("O&K"), QStringLiteral("Grava e abandona o Questionário.. Via teclado use F12"));
    botao(sbSair, "sbSair", QStringLiteral("&Sair"), QStringLiteral("Abandona Questionário. Via teclado use Esc"));
    barra->addStretch();
    barra->addWidget(new QLabel(QStringLiteral("Total de páginas:"), this));
    paNrPergunta = new QLabel(QStringLiteral("000"), this);
    paNrPergunta->setObjectName(QStringLiteral("paNrPergunta"));
    paNrPergunta->setFrameShape(QFrame::Panel);
    barra->addWidget(paNrPergunta);
    barra->addWidget(new QLabel(QStringLiteral("Ir para:"), this));
    SpinEdit = new QSpinBox(this);
    SpinEdit->setObjectName(QStringLiteral("SpinEdit"));
    SpinEdit->setMinimum(1);
    SpinEdit->setMaximum(1);
    barra->addWidget(SpinEdit);
    raiz->addLayout(barra);

    ScrollBoxPergunta = new QScrollArea(this);
    ScrollBoxPergunta->setObjectName(QStringLiteral("ScrollBoxPergunta"));
    Conteudo = new QWidget;
    Conteudo->setObjectName(QStringLiteral("Conteudo"));
    Conteudo->resize(LarguraTexto + 40, 400);
    ScrollBoxPergunta->setWidget(Conteudo);
    raiz->addWidget(ScrollBoxPergunta);
    const auto rico = [this](const char* nome) {
        auto* e = new TZRichEdit(Conteudo);
        e->setObjectName(QString::fromLatin1(nome));
        e->DefineTravado(true);
        e->setProperty(Tag, -1);
        e->setGeometry(8, 8, LarguraTexto, 40);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return e;
    };
    wwdbreMSGPER = rico("wwdbreMSGPER");
    paOBS = new QLabel(QStringLiteral(" Comentário para o Operador"), Conteudo);
    paOBS->setObjectName(QStringLiteral("paOBS"));
    paOBS->setProperty(Tag, -1);
    paOBS->setFrameShape(QFrame::Panel);
    paOBS->setGeometry(8, 60, LarguraTexto, 20);
    wwdbreOBSPER = rico("wwdbreOBSPER");
    paOBS->hide();
    wwdbreOBSPER->hide();
    resize(LarguraTexto + 80, 460);

    connect(sbPrimeiro, &QToolButton::clicked, this, [this] { VaiPara(1); });
    connect(sbAnterior, &QToolButton::clicked, this, [this] { VaiPara(SpinEdit->value() - 1); });
    connect(sbProximo, &QToolButton::clicked, this, [this] { VaiPara(SpinEdit->value() + 1); });
    connect(sbUltimo, &QToolButton::clicked, this, [this] { VaiPara(int(m_paginas.size())); });
    connect(sbLimpaResposta, &QToolButton::clicked, this, [this] { sbLimpaRespostaClick(); });
    connect(sbGrava, &QToolButton::clicked, this, [this] { sbGravaClick(); });
    connect(sbSair, &QToolButton::clicked, this, [this] { close(); });
    connect(SpinEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_paginas.isEmpty())
            MostraPergunta(qBound(1, v, int(m_paginas.size())), true);
    });
}

TfrmRespQuest::~TfrmRespQuest() { qApp->removeEventFilter(this); }

bool TfrmRespQuest::CarregaPerguntas()
{
    if (!m_dm->ExisteCliente(m_entrevista.filcli, m_entrevista.codcli)) {
        MostraMensagem(QStringLiteral("Cliente não encontrado"), QStringLiteral("Aviso"), 1);
        return false;
    }
    const int maximo = m_dm->MaximoPerguntas();
    m_dm->AbrePerguntas(m_entrevista, maximo);
    TZQuery* p = m_dm->qrDin_Perg;
    if (p->IsEmpty() || p->FieldByName(QStringLiteral("TITPER")).IsNull()) {
        m_gravado = true;
        return false;
    }
    m_dm->AbreOpcoes(Texto(p, "FILPER"), Texto(p, "CODPER"));
    m_dm->AbreRespostasCliente(m_entrevista);
    // One page per question, even when several questionnaires ask it.
    m_paginas.clear();
    for (p->First(); !p->Eof() && m_paginas.size() < MaximoPaginas; p->Next()) {
        const TChavePergunta c{Texto(p, "FILQUE"), Texto(p, "CODQUE"), Texto(p, "FILPER"), Texto(p, "CODPER")};
        const bool listada = std::any_of(m_paginas.cbegin(), m_paginas.cend(),
                                         [&](const TChavePergunta& o) { return o.filper == c.filper && o.codper == c.codper; });
        if (!listada)
            m_paginas << c;
    }
    {
        const QSignalBlocker b(SpinEdit);
        SpinEdit->setMaximum(int(m_paginas.size()));
        SpinEdit->setValue(1);
    }
    m_pagina = 0;
    MostraPergunta(1, false);
    paNrPergunta->setText(QStringLiteral("%1").arg(m_paginas.size(), 3, 10, QLatin1Char('0')));
    return true;
}

void TfrmRespQuest::MostraPergunta(int pagina, bool registra)
{
    const PinturaSuspensa pintura(this);
    GuardaRespostasPagina(registra);
    wwdbreMSGPER->hide();
    const TChavePergunta& c = m_paginas.at(pagina - 1);
    m_dm->qrDin_Perg->Locate({QStringLiteral("FILQUE"), QStringLiteral("CODQUE"), QStringLiteral("FILPER"), QStringLiteral("CODPER")},
                             {c.filque, c.codque, c.filper, c.codper});
    m_pagina = pagina;
    {
        const QSignalBlocker b(SpinEdit);
        SpinEdit->setValue(pagina);
    }
    AtualizaNavegacao();
    MostraComentarioOperador();
    m_dm->AbreOpcoes(c.filper, c.codper);
    MontaOpcoes();
    RestauraRespostas();
}

void TfrmRespQuest::AtualizaNavegacao()
{
    const int total = int(m_paginas.size());
    const bool voltar = total > 1 && m_pagina > 1;
    const bool avancar = total > 1 && m_pagina < total;
    sbPrimeiro->setEnabled(voltar);
    sbAnterior->setEnabled(voltar);
    sbProximo->setEnabled(avancar);
    sbUltimo->setEnabled(avancar);
}

void TfrmRespQuest::MostraComentarioOperador()
{
    TZQuery* p = m_dm->qrDin_Perg;
    wwdbreMSGPER->CarregaTexto(Texto(p, "MSGPER"));
    wwdbreMSGPER->show();
    AjustaAltura(wwdbreMSGPER);
    const int base = wwdbreMSGPER->geometry().bottom();
    // The operator's comment: for customer service, marketing and workflow tasks.
    const bool comentario = !TextoParaEditor(Texto(p, "OBSPER")).trimmed().isEmpty()
        && (m_entrevista.Marcado(5) || m_entrevista.Marcado(0) || m_entrevista.Marcado(6));
    paOBS->setVisible(comentario);
    wwdbreOBSPER->setVisible(comentario);
    paOBS->move(8, base + 10);
    wwdbreOBSPER->move(8, base + 35);
    if (comentario) {
        wwdbreOBSPER->CarregaTexto(Texto(p, "OBSPER"));
        AjustaAltura(wwdbreOBSPER);
    }
}

QString TfrmRespQuest::Sufixo(const QString& codopc) const
{
    const TChavePergunta& c = m_paginas.at(m_pagina - 1);
    return c.filper + QLatin1Char('_') + c.codper.trimmed() + QLatin1Char('_') + codopc.trimmed();
}

void TfrmRespQuest::MontaOpcoes()
{
    TZQuery* r = m_dm->qrResp;
    if (r->IsEmpty())
        return;
    const QWidget* acima = wwdbreOBSPER->isVisibleTo(Conteudo) ? static_cast<QWidget*>(wwdbreOBSPER) : wwdbreMSGPER;
    int y = acima->geometry().bottom() + 17;
    QWidget* anterior = sbSair;
    for (r->First(); !r->Eof(); r->Next()) {
        const bool multipla = Texto(r, "MULESC") == QLatin1String("T");
        const int regra = r->FieldByName(QStringLiteral("COMENT")).IsNull() ? 0 : int(r->FieldByName(QStringLiteral("COMENT")).AsInteger());
        const QString sufixo = Sufixo(Texto(r, "CODOPC"));
        const QString nome = (multipla ? QStringLiteral("ck_") : QStringLiteral("rb_")) + sufixo;
        if (Conteudo->findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly)) {
            MostraMensagem(QStringLiteral("Componente já criado. Componente.Nome = ") + nome, QStringLiteral("Aviso"), 1);
            continue;
        }
        QAbstractButton* opcao = multipla ? static_cast<QAbstractButton*>(new QCheckBox(Conteudo))
                                          : static_cast<QAbstractButton*>(new QRadioButton(Conteudo));
        opcao->setObjectName(nome);
        opcao->setGeometry(16, y, 150, 17);
        opcao->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        opcao->setText(Texto(r, "NOMOPC"));
        opcao->setProperty(Tag, regra);
        opcao->show();
        setTabOrder(anterior, opcao);
        anterior = opcao;
        connect(opcao, &QAbstractButton::toggled, this, [this, opcao](bool marcada) { OpcaoAlterada(opcao, marcada); });
        if (regra != 1) {
            auto* edit = new QLineEdit(Conteudo);
            edit->setObjectName(QStringLiteral("ed_") + sufixo);
            edit->setGeometry(190, y - 2, 200, 21);
            edit->setToolTip(QStringLiteral("Comentário"));
            edit->hide();
            setTabOrder(anterior, edit);
            anterior = edit;
        }
        y += 23;
    }
    Conteudo->resize(Conteudo->width(), qMax(400, y + 20));
}

void TfrmRespQuest::OpcaoAlterada(QAbstractButton* opcao, bool marcada)
{
    if (qobject_cast<QRadioButton*>(opcao)) {
        if (!marcada)
            return;
        for (QAbstractButton* outra : Conteudo->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (outra != opcao && EhOpcao(outra))
                MostraComentario(outra, false);
        if (opcao->property(Tag).toInt() != 1)
            MostraComentario(opcao, true);
        return;
    }
    if (opcao->property(Tag).toInt() != 1)
        MostraComentario(opcao, marcada);
}

void TfrmRespQuest::MostraComentario(QAbstractButton* opcao, bool mostra)
{
    const QString sufixo = opcao->objectName().mid(3);
    auto* edit = Conteudo->findChild<QLineEdit*>(QStringLiteral("ed_") + sufixo, Qt::FindDirectChildrenOnly);
    if (!edit)
        return;
    QWidget* marca = Conteudo->findChild<QWidget*>(QStringLiteral("sb_") + sufixo, Qt::FindDirectChildrenOnly);
    if (!mostra) {
        edit->hide();
        edit->clear();
        delete marca;
        return;
    }
    edit->show();
    if (opcao->property(Tag).toInt() == 2 && !marca) {
        auto* exige = new QToolButton(Conteudo);
        exige->setObjectName(QStringLiteral("sb_") + sufixo);
        exige->setAutoRaise(true);
        exige->setText(QStringLiteral("*"));
        exige->setGeometry(395, edit->y(), 25, 15);
        exige->setToolTip(QStringLiteral("Exige Comentario"));
        exige->setProperty(Tag, 40);
        exige->show();
    }
}

void TfrmRespQuest::RestauraRespostas()
{
    const TChavePergunta& c = m_paginas.at(m_pagina - 1);
    TZQuery* q = m_dm->qrRespCli;
    q->First();
    while (!q->Eof()) {
        if (Texto(q, "FILPER") != c.filper || Texto(q, "CODPER") != c.codper) {
            q->Next();
            continue;
        }
        const QString sufixo = Sufixo(Texto(q, "CODOPC"));
        if (auto* edit = Conteudo->findChild<QLineEdit*>(QStringLiteral("ed_") + sufixo, Qt::FindDirectChildrenOnly))
            edit->setText(Texto(q, "COMENT"));
        for (const QString& prefixo : {QStringLiteral("rb_"), QStringLiteral("ck_")})
            if (auto* opcao = Conteudo->findChild<QAbstractButton*>(prefixo + sufixo, Qt::FindDirectChildrenOnly))
                opcao->setChecked(true);
        // Recorded again when the page is left.
        q->Delete();
    }
}

void TfrmRespQuest::GuardaRespostasPagina(bool registra)
{
    QList<QWidget*> controles;
    for (QWidget* w : Conteudo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property(Tag).toInt() != -1)
            controles << w;
    if (registra && m_pagina > 0)
        for (QWidget* w : controles)
            if (auto* opcao = qobject_cast<QAbstractButton*>(w); opcao && EhOpcao(opcao) && opcao->isChecked())
                RegistraResposta(opcao);
    qDeleteAll(controles);
}

void TfrmRespQuest::RegistraResposta(QAbstractButton* opcao)
{
    TZQuery* p = m_dm->qrDin_Perg;
    TZQuery* q = m_dm->qrRespCli;
    const QString sufixo = opcao->objectName().mid(3);
    auto* edit = Conteudo->findChild<QLineEdit*>(QStringLiteral("ed_") + sufixo, Qt::FindDirectChildrenOnly);
    q->Append();
    for (const char* campo : {"FILPER", "CODPER", "FILQUE", "CODQUE"})
        q->FieldByName(QString::fromLatin1(campo)).SetValue(p->FieldByName(QString::fromLatin1(campo)).Value());
    q->FieldByName(QStringLiteral("NUMIQU")).SetValue(p->FieldByName(QStringLiteral("NUMIQV")).Value());
    q->FieldByName(QStringLiteral("CODOPC")).SetValue(sufixo.section(QLatin1Char('_'), -1).toLongLong());
    q->FieldByName(QStringLiteral("FILCLI")).SetValue(m_entrevista.filcli);
    q->FieldByName(QStringLiteral("CODCLI")).SetValue(m_entrevista.codcli);
    q->FieldByName(QStringLiteral("DATHOR")).SetValue(m_entrevista.dathor);
    if (edit && !edit->text().isEmpty())
        q->FieldByName(QStringLiteral("COMENT")).SetValue(edit->text());
    q->Post();
}

void TfrmRespQuest::VaiPara(int pagina)
{
    if (m_paginas.isEmpty())
        return;
    SpinEdit->setValue(qBound(1, pagina, int(m_paginas.size())));
}

void TfrmRespQuest::sbLimpaRespostaClick()
{
    if (m_pagina > 0)
        MostraPergunta(m_pagina, false);
}

bool TfrmRespQuest::GravaRespostas()
{
    wwdbreMSGPER->hide();
    paOBS->hide();
    wwdbreOBSPER->hide();
    TZQuery* q = m_dm->qrRespCli;
    q->First();
    while (!q->Eof()) {
        if (Texto(q, "CODPER").trimmed().isEmpty())
            q->Delete();
        else
            q->Next();
    }
    QString faltas;
    int ultima = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (!Texto(q, "COMENT").isEmpty()
            || m_dm->RegraComentario(Texto(q, "FILPER"), Texto(q, "CODPER"), Texto(q, "CODOPC")) != 2)
            continue;
        int pagina = 0;
        for (int i = 0; i < m_paginas.size(); ++i)
            if (m_paginas[i].filper == Texto(q, "FILPER") && m_paginas[i].codper == Texto(q, "CODPER"))
                pagina = i + 1;
        faltas += QStringLiteral("\n\rResposta ") + Texto(q, "CODOPC").trimmed() + QStringLiteral(" da Pergunta ")
            + QString::number(pagina) + QStringLiteral(" exige comentário!");
        ultima = pagina;
    }
    if (!faltas.isEmpty()) {
        MostraMensagem(faltas.mid(2), QStringLiteral("Erro"), 0);
        if (ultima > 0)
            MostraPergunta(ultima, true);
        return false;
    }
    m_dm->GravaRespostas();
    m_gravado = true;
    return true;
}

void TfrmRespQuest::sbGravaClick()
{
    GuardaRespostasPagina(true);
    try {
        if (GravaRespostas()) {
            close();
            return;
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    // Still open: the page in front again with its answers.
    if (!wwdbreMSGPER->isVisibleTo(Conteudo))
        MostraPergunta(m_pagina, false);
}

bool TfrmRespQuest::PodeFechar()
{
    if (m_gravado)
        return true;
    const int r = MostraMensagem(QStringLiteral("Deseja gravar as alterações antes de sair da tela?"), QStringLiteral("Aviso"), 4);
    if (r == idNo)
        return true;
    if (r != idYes)
        return false;
    GuardaRespostasPagina(true);
    try {
        if (GravaRespostas())
            return true;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    if (!wwdbreMSGPER->isVisibleTo(Conteudo))
        MostraPergunta(m_pagina, false);
    return false;
}

void TfrmRespQuest::reject()
{
    if (m_fechando || !PodeFechar())
        return;
    m_fechando = true;
    m_dm->FechaTudo();
    m_gravado = true;
    QDialog::reject();
    m_fechando = false;
}

void TfrmRespQuest::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_gravado = false;
    qApp->installEventFilter(this);
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] { AoMostrar(*this); });
}

void TfrmRespQuest::hideEvent(QHideEvent* e)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(e);
}

// The window previews the keys: Esc leaves, F12 writes, Page Up, Page Down, Home and End
// turn the pages when their buttons are enabled.
bool TfrmRespQuest::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || w->window() != this)
        return false;
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    QToolButton* botao = nullptr;
    switch (tecla) {
    case Qt::Key_Escape: botao = sbSair; break;
    case Qt::Key_F12: botao = sbGrava; break;
    case Qt::Key_PageUp: botao = sbAnterior; break;
    case Qt::Key_PageDown: botao = sbProximo; break;
    case Qt::Key_Home: botao = sbPrimeiro; break;
    case Qt::Key_End: botao = sbUltimo; break;
    default: return false;
    }
    if (!botao->isEnabled())
        return false;
    botao->click();
    return true;
}

void ResponderQuestionario(const QString& filcli, const QString& codcli, const QString& marketing, const QString& segundo,
                           const QString& preco, const QString& venda, const QString& cadastro, const QString& sac,
                           const QString& workflow)
{
    TEntrevistaQuestionario e;
    e.filcli = PreencheEsquerda(filcli, QLatin1Char('0'), 3);
    e.codcli = PreencheEsquerda(codcli, QLatin1Char(' '), 6);
    for (const QString& f : {marketing, segundo, preco, venda, cadastro, sac, workflow})
        e.flags << f.trimmed();
    e.dathor = ObtemDataHoraServidor();
    TfrmRespQuest janela(e, QApplication::activeWindow());
    if (janela.CarregaPerguntas())
        janela.exec();
}

void LigaQuestionarioCadastroParceiro()
{
    TfrmParceiro::AbreQuestionario = [](const QString& filial, const QString& codigo) {
        ResponderQuestionario(filial, codigo, QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("F"),
                              QStringLiteral("F"), QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("F"));
    };
}
