#include "ZVUFrmMsg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TFrmMensagem* FrmMensagem = nullptr;

TFrmMensagem::TFrmMensagem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmMensagem"));
    setWindowTitle(QStringLiteral("Aviso"));
    re_Mensagem = new QTextEdit(this);
    re_Mensagem->setObjectName(QStringLiteral("re_Mensagem"));
    re_Mensagem->setReadOnly(true);
    re_Mensagem->setLineWrapMode(QTextEdit::NoWrap);
    re_Mensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re_Mensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bt_Confirmar = new QPushButton(QStringLiteral("O&K"), this);
    bt_Confirmar->setObjectName(QStringLiteral("bt_Confirmar"));
    bt_Confirmar->setToolTip(QStringLiteral("Confirmar. Via teclado use F12."));
    bt_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    bt_Cancelar->setObjectName(QStringLiteral("bt_Cancelar"));
    bt_Cancelar->setToolTip(QStringLiteral("Cancelar. Via teclado use Esc"));
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(bt_Confirmar);
    barra->addWidget(bt_Cancelar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(re_Mensagem);
    raiz->addLayout(barra);
    resize(480, 320);
    connect(bt_Confirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(bt_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmMensagem::~TFrmMensagem()
{
    if (FrmMensagem == this)
        FrmMensagem = nullptr;
}

void TFrmMensagem::AdicionaMensagem(const QString& texto, bool limpaAntes)
{
    if (limpaAntes)
        re_Mensagem->clear();
    // A line break is one line whichever pair the caller used (CR LF, or LF CR as the
    // validation lists do); a lone CR or LF breaks too.
    QString linhas = texto;
    linhas.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    re_Mensagem->append(linhas);
}

void TFrmMensagem::MostraBotoes(bool comCancelar)
{
    bt_Confirmar->setVisible(true);
    bt_Cancelar->setVisible(comCancelar);
}

void TFrmMensagem::DefineTitulo(const QString& titulo)
{
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Avisos") : titulo);
}

void TFrmMensagem::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        if (bt_Confirmar->isVisible() && bt_Confirmar->isEnabled())
            bt_Confirmar->click();
        return;
    }
    if (e->key() == Qt::Key_F6) {
        if (bt_Cancelar->isVisible() && bt_Cancelar->isEnabled())
            bt_Cancelar->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmMensagem::done(int r)
{
    QDialog::done(r);
    re_Mensagem->clear();
}

QString TFuncoesImpressora::NomeImpressoraPerfil(const QString& perfil) { return perfil.section(QLatin1Char(','), 0, 0); }

bool TFuncoesImpressora::AbreImpressora(const QString& nome)
{
    if (nome.isEmpty())
        return false;
    return !QPrinterInfo::printerInfo(nome).isNull();
}

bool TFuncoesImpressora::TestaImpressoraPadrao()
{
    return AbreImpressora(NomeImpressoraPerfil(QPrinterInfo::defaultPrinterName()));
}
