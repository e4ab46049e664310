/*
 * Builds a modal dialog that takes a correction letter from typed text to a registered, stored and
 * printed event. On first show a new row is appended to the letters dataset of the shared data
 * module and the editor is bound to it; the change handler then keeps the text within its limit.
 * OK cleans and checks the text, sends it, stores it with the protocol received and then prints
 * it, in that order, because the row needs what the sending returned. A failed print does not undo
 * the letter. Whichever way the dialog ends, done() cancels a row still open for editing.
 */
#include "ZVFCDCEE.h"

#include "ZVCVinculo.h"
#include "ZVDCONNT.h"
#include "ZVUCartaCorrecaoDFe.h"
#include "ZVUDataSet.h"
#include "ZVUEnumeradores.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

std::function<void(TfrmCartaCorrecao&)> TfrmCartaCorrecao::AoMostrar;

namespace {
// Counted in QString units on the text as typed; mmTEXTOCChange applies it on each change.
const int MaximoCaracteres = 1000;
const QString AvisoTitulo = QStringLiteral("Aviso");
} // namespace

// Only creates and connects the widgets. The dataset is not touched until FormShow, so dm is
// merely kept here and must outlive the dialog, whose done() still uses it.
TfrmCartaCorrecao::TfrmCartaCorrecao(TDmConsultaNota* dm, QWidget* pai)
    : QDialog(pai)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmCartaCorrecao"));
    setWindowTitle(QStringLiteral("Inclusão de Carta de Correção Eletrônica"));
    auto* l = new QVBoxLayout(this);

    rgSEFAZ = new QGroupBox(QStringLiteral("Transmitir Para"), this);
    auto* lr = new QVBoxLayout(rgSEFAZ);
    rbSefaz = new QRadioButton(QStringLiteral("SEFAZ"), rgSEFAZ);
    rbReceita = new QRadioButton(
        QStringLiteral("Receita Federal (recomenda-se enviar para o SER somente em caso de contingência da SEFAZ)"), rgSEFAZ);
    rbSefaz->setChecked(true);
    lr->addWidget(rbSefaz);
    lr->addWidget(rbReceita);
    l->addWidget(rgSEFAZ);

    mmTEXTOC = new QTextEdit(this);
    mmTEXTOC->setObjectName(QStringLiteral("mmTEXTOC"));
    // Pasted formatted text comes in as plain text, the form in which the letter is counted, sent
    // and stored.
    mmTEXTOC->setAcceptRichText(false);
    l->addWidget(mmTEXTOC);
    lblChar = new QLabel(this);
    lblChar->setVisible(false);
    l->addWidget(lblChar);
    lblAviso = new QLabel(QStringLiteral("Ao clicar em OK a carta de correção será transmitida."), this);
    l->addWidget(lblAviso);

    auto* lb = new QHBoxLayout();
    lb->addStretch();
    sb_Desfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    sb_Ok = new QPushButton(QStringLiteral("O&K"), this);
    // Buttons in a QDialog are auto-default unless told otherwise; without these two lines an
    // Enter reaching the dialog could press one of them, and one of them transmits.
    sb_Ok->setAutoDefault(false);
    sb_Desfaz->setAutoDefault(false);
    lb->addWidget(sb_Desfaz);
    lb->addWidget(sb_Ok);
    l->addLayout(lb);
    connect(sb_Desfaz, &QPushButton::clicked, this, [this] { sb_DesfazClick(); });
    connect(sb_Ok, &QPushButton::clicked, this, [this] { sb_OkClick(); });
    resize(560, 360);
}

TfrmCartaCorrecao::~TfrmCartaCorrecao()
{
    // Closing moves the focus out of the memo and its binding reloads the text: the change
    // handler of this window must not run once the window is being taken apart.
    mmTEXTOC->disconnect(this);
}

// Each accented letter gives way to exactly one plain letter and line breaks are dropped, so the
// result is never longer than the input: "Correção" becomes "Correcao", and "a\nb" becomes "ab".
QString TfrmCartaCorrecao::RemoveAcentos(const QString& texto)
{
    static const struct {
        const char* letras;
        const char* por;
    } trocas[] = {
        {"ÁÃÀÄÂ", "A"}, {"ÉÈËÊ", "E"}, {"ÍÌÏÎ", "I"}, {"ÓÕÔ", "O"}, {"ÚÙÜÛ", "U"}, {"Ç", "C"}, {"Ñ", "N"},
        {"áãàäâ", "a"}, {"éèëê", "e"}, {"íìïî", "i"}, {"óõô", "o"}, {"úùüû", "u"}, {"ç", "c"}, {"ñ", "n"},
    };
    QString r = texto;
    // The table is read as UTF-8, so this source must stay saved in that encoding; otherwise the
    // loop would search for the wrong characters.
    for (const auto& t : trocas)
        for (QChar c : QString::fromUtf8(t.letras))
            r.replace(c, QLatin1String(t.por), Qt::CaseSensitive);
    r.remove(QLatin1Char('\n'));
    r.remove(QLatin1Char('\r'));
    return r;
}

// Must run once per dialog, which showEvent ensures: a second run would append again and connect
// the change handler twice. The order matters: the row exists before the editor is bound to it,
// and the handler is connected after the binding, then called by hand to set the counter's first
// state.
void TfrmCartaCorrecao::FormShow()
{
    // The destination can be chosen only where the issuing program of the exchange folder
    // sends the letter.
    const bool pasta = m_dm->Venda->Active() && !m_dm->Venda->IsEmpty()
        && m_dm->Venda->FieldByName(QStringLiteral("SISDFE")).AsInteger() == 1;
    // While the group is hidden the user cannot change the choice, so rbSefaz stays checked as the
    // constructor left it, and both the sending and INDEMI follow that.
    rgSEFAZ->setVisible(pasta);
    m_dm->qrCartaConsulta->Append();
    VinculaCampo(mmTEXTOC, m_dm->qrCartaConsulta, QStringLiteral("TEXTOC"));
    connect(mmTEXTOC, &QTextEdit::textChanged, this, [this] { mmTEXTOCChange(); });
    mmTEXTOCChange();
}

void TfrmCartaCorrecao::mmTEXTOCChange()
{
    QString texto = mmTEXTOC->toPlainText();
    if (texto.size() > MaximoCaracteres) {
        // At most 1,000 characters: what goes beyond is cut off.
        texto.truncate(MaximoCaracteres);
        // setPlainText emits textChanged, which would enter this handler again from within itself.
        const QSignalBlocker b(mmTEXTOC);
        mmTEXTOC->setPlainText(texto);
        // setPlainText leaves the cursor at the start; it goes back to the end so that typing
        // continues after the text.
        QTextCursor c = mmTEXTOC->textCursor();
        c.movePosition(QTextCursor::End);
        mmTEXTOC->setTextCursor(c);
    }
    if (texto.isEmpty()) {
        lblChar->setVisible(false);
        return;
    }
    lblChar->setText(QStringLiteral("Caracteres = %1").arg(texto.size()));
    QPalette p = lblChar->palette();
    // The colour is only a hint on the text as typed. The check that decides is in sb_OkClick,
    // which measures the text after conversion and trimming.
    p.setColor(QPalette::WindowText, texto.size() > 15 ? palette().color(QPalette::WindowText) : QColor(Qt::red));
    lblChar->setPalette(p);
    lblChar->setVisible(true);
}

// Shared by the button and Esc. An empty editor closes without a question; blanks count as text
// here, so a memo holding only spaces still asks.
void TfrmCartaCorrecao::sb_DesfazClick()
{
    if (mmTEXTOC->toPlainText().isEmpty()) {
        reject();
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja abandonar alterações?"), QStringLiteral("Pergunta"), 3) == idYes)
        reject();
}

// Runs after the letter has been accepted outside, so a failure here cannot be answered by simply
// giving up: the message repeats protocol, date and text. The values come as parameters, and the
// text stored is the cleaned one that was sent.
bool TfrmCartaCorrecao::GravaCarta(const QString& texto, const QString& protocolo, const QDateTime& dataRegistro)
{
    TZQuery* cartas = m_dm->qrCartaConsulta;
    TZQuery* venda = m_dm->Venda;
    const QString filial = venda->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString sequencia = venda->FieldByName(QStringLiteral("SEQUEN")).AsString();
    try {
        {
            TTransacaoEscopo transacao(cartas->Connection());
            // The row appended by FormShow is normally still open; if it is not, a new one is
            // started so that the fields below can be written.
            if (cartas->State() != TZDataSetState::dsEdit && cartas->State() != TZDataSetState::dsInsert)
                cartas->Insert();
            cartas->FieldByName(QStringLiteral("CODFIL")).SetAsString(filial);
            cartas->FieldByName(QStringLiteral("INDEMI")).SetAsString(rbSefaz->isChecked() ? QStringLiteral("S")
                                                                                             : QStringLiteral("R"));
            cartas->FieldByName(QStringLiteral("TEXTOC")).SetAsString(texto);
            cartas->FieldByName(QStringLiteral("DATREG")).SetAsDateTime(dataRegistro);
            cartas->FieldByName(QStringLiteral("PROTOC")).SetAsString(protocolo);
            cartas->FieldByName(QStringLiteral("FILVEN")).SetAsString(filial);
            cartas->FieldByName(QStringLiteral("SEQVEN")).SetAsString(sequencia);
            cartas->Post();
            cartas->ApplyUpdates();
            // Last step of the scope: an exception from Post or ApplyUpdates jumps past it to the
            // handler below.
            transacao.Commit();
        }
        // Reached only after the database transaction has been committed, so the pending changes
        // are not marked as done before they really are.
        cartas->CommitUpdates();
        return true;
    } catch (const std::exception& e) {
        // The letter is registered at the tax authority already: the message keeps what is
        // needed to register it here by hand.
        MostraMensagem(QStringLiteral("Erro ao efetuar operação!\r\n") + MensagemExcecao(e)
                           + QStringLiteral("\r\n\r\nA carta de correção foi registrada no SEFAZ, mas não foi gravada."
                                            "\r\nProtocolo: ")
                           + protocolo + QStringLiteral("\r\nData de registro: ")
                           + dataRegistro.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                           + QStringLiteral("\r\nTexto enviado: ") + texto,
                       QStringLiteral("Erro"), 0);
        return false;
    }
}

void TfrmCartaCorrecao::sb_OkClick()
{
    if (!sb_Ok->isEnabled())
        return;
    if (mmTEXTOC->toPlainText().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Justifique a correção!"), AvisoTitulo, 1);
        return;
    }
    const QString texto = RemoveAcentos(ConverteRtfTexto(mmTEXTOC->toPlainText()));
    // Shows the user the exact text that will go out before the question is asked; the change
    // handler also refreshes the counter from it.
    mmTEXTOC->setPlainText(texto);
    // Measured after the conversion, since dropped line breaks can shorten the text: 14 characters
    // plus a line break end up as 14 and are refused.
    if (texto.trimmed().size() < 15) {
        MostraMensagem(QStringLiteral("Justificativa da correção de NF-e precisa ter no mínimo 15 caracteres!"),
                       AvisoTitulo, 1);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja enviar a carta de correção?"), QStringLiteral("Pergunta"), 3) != idYes)
        return;

    // O&K and F12 stay off until this letter is done with: one letter per press.
    sb_Ok->setEnabled(false);
    // The destructor switches the button back on at every exit below, early returns included. It
    // has to be a named object: a temporary would switch it on again at once.
    const struct Religa {
        QPushButton* b;
        ~Religa() { b->setEnabled(true); }
    } religa{sb_Ok};

    TZQuery* venda = m_dm->Venda;
    const QString filial = venda->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString sequencia = venda->FieldByName(QStringLiteral("SEQUEN")).AsString();
    const QString serie = venda->FieldByName(QStringLiteral("CODSER")).AsString();
    const QString ecf = venda->FieldByName(QStringLiteral("NUMECF")).AsString();
    const QString numero = venda->FieldByName(QStringLiteral("NUMNOT")).AsString();
    // Declared outside the try because the protocol, the registration date and the printing are
    // needed from the same object after the sending. If the sending throws, nothing is stored and
    // the dialog stays open with its text.
    std::unique_ptr<TCartaCorrecaoDFe> servico;
    try {
        servico = std::make_unique<TCartaCorrecaoDFe>(ServidorConexao, BaseConexao, ApelidoUsuario, TipoBancoSessao,
                                                      SenhaBanco);
        servico->EnviaCarta(filial, serie, ecf, numero, venda->FieldByName(QStringLiteral("MODNOT")).AsString(), texto,
                            rbSefaz->isChecked(), SessaoMiddleware);
    } catch (const std::exception& e) {
        MostraMensagem(QStringLiteral("Não foi possível corrigir a NF-e no SEFAZ.\r\nMotivo: ") + MensagemExcecao(e),
                       AvisoTitulo, 1);
        return;
    }

    if (!GravaCarta(texto, servico->Protocolo, servico->DataRegistro))
        return;

    // By now the letter is sent and stored, so a printing error is only kept and reported along
    // with the success.
    QString erroImpressao;
    try {
        servico->ImprimeEvento(filial, serie, ecf, numero, servico->Protocolo, SessaoMiddleware);
    } catch (const std::exception& e) {
        erroImpressao = MensagemExcecao(e);
    }
    try {
        if (erroImpressao.isEmpty())
            MostraMensagem(QStringLiteral("Operação realizada com sucesso."), AvisoTitulo, 2);
        else
            MostraMensagem(QStringLiteral("Operação realizada com sucesso, mas ocorreu um erro ao tentar realizar a "
                                          "impressão.\r\n\r\nErro: ")
                               + erroImpressao + QStringLiteral("\r\n\r\n")
                               + QStringLiteral("Tente utilizar a opção de reimpressão ou entre em contato com o "
                                                "suporte técnico."),
                           AvisoTitulo, 2);
        m_dm->AbreCartas(filial, sequencia);
    } catch (const std::exception& e) {
        MostraMensagem(QStringLiteral("Erro ao efetuar operação!\r\n") + MensagemExcecao(e), QStringLiteral("Erro"), 0);
        return;
    }
    accept();
}

// A dialog can be shown more than once; m_mostrado limits FormShow to the first time. The zero
// timer lets the hook run from the event loop, once this event has been handled.
void TfrmCartaCorrecao::showEvent(QShowEvent* e)
{
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
    QDialog::showEvent(e);
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] { AoMostrar(*this); });
}

void TfrmCartaCorrecao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        if (sb_Ok->isEnabled())
            sb_OkClick();
        return;
    }
    // Handled here because QDialog would reject on Esc directly, without the question in
    // sb_DesfazClick.
    if (e->key() == Qt::Key_Escape) {
        sb_DesfazClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Both accept() and reject() pass through here. After a successful store the row has been posted
// and there is nothing to cancel; otherwise the appended row is dropped, so it does not stay open
// in the shared dataset.
void TfrmCartaCorrecao::done(int r)
{
    TZQuery* cartas = m_dm->qrCartaConsulta;
    if (cartas->State() == TZDataSetState::dsEdit || cartas->State() == TZDataSetState::dsInsert)
        cartas->Cancel();
    QDialog::done(r);
}
