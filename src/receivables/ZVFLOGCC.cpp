/*
 * Shows, in a modal read-only dialog, one customer and the log lines of their entries, both read
 * from the queries of the data module. MostraAlteracoes opens the queries, copies the customer's
 * fields into the edits and blocks in exec(); done() closes the queries again. The grid follows
 * the log query by itself, while the message box is refreshed by the query's AfterScroll callback.
 * The dialog object is reused, so each call has to overwrite what the last customer left on
 * screen.
 */
#include "ZVFLOGCC.h"

#include "ZVCGrade.h"
#include "ZVDLOGCC.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

TfrmLogCC* frmLogCC = nullptr;
std::function<void(TfrmLogCC&)> TfrmLogCC::AoMostrar;

TfrmLogCC* CriaFrmLogCC()
{
    if (!frmLogCC)
        frmLogCC = new TfrmLogCC();
    return frmLogCC;
}

static TRegistraCriacaoInicial s_registro(300, "frmLogCC", [](QObject*) -> QObject* { return CriaFrmLogCC(); });

TfrmLogCC::TfrmLogCC(QWidget* pai, TdmLogCC* dm)
    : QDialog(pai)
    , m_dm(dm ? dm : CriaDmLogCC())
{
    setObjectName(QStringLiteral("frmLogCC"));
    setWindowTitle(QStringLiteral("Lançamentos alterados para outro cliente ou tipo de CC"));
    auto* l = new QGridLayout(this);
    const auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    ed_CodCli = campo("ed_CodCli");
    ed_NomCli = campo("ed_NomCli");
    ed_UltNom = campo("ed_UltNom");
    l->addWidget(new QLabel(QStringLiteral("Cliente"), this), 0, 0);
    l->addWidget(ed_CodCli, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Nome"), this), 0, 2);
    l->addWidget(ed_NomCli, 0, 3);
    l->addWidget(new QLabel(QStringLiteral("Sobrenome"), this), 0, 4);
    l->addWidget(ed_UltNom, 0, 5);
    gd_Log = new TZGrade(this);
    gd_Log->setObjectName(QStringLiteral("gd_Log"));
    gd_Log->ReadOnly = true;
    gd_Log->Editing = false;
    gd_Log->AllowInsert = false;
    gd_Log->AllowDelete = false;
    gd_Log->SetSelected({QStringLiteral("DATOPE\t16\tData\tT"), QStringLiteral("NUMDOC\t14\tDocumento\tT"),
                         QStringLiteral("MSGLOG\t50\tAlteração\tT"), QStringLiteral("APEUSU\t12\tUsuário\tT"),
                         QStringLiteral("NOMMAQ\t14\tEstação\tT"), QStringLiteral("NOMSIS\t14\tMódulo\tT"),
                         QStringLiteral("USEROS\t14\tUsuário do SO\tT"), QStringLiteral("VERBAS\t10\tVersão da Base de Dados\tT"),
                         QStringLiteral("VERSIS\t10\tVersão do Sistema\tT")});
    gd_Log->SetDataSet(m_dm->qr_Log);
    l->addWidget(gd_Log, 1, 0, 1, 6);
    re_MsgLog = new QTextEdit(this);
    re_MsgLog->setObjectName(QStringLiteral("re_MsgLog"));
    re_MsgLog->setReadOnly(true);
    re_MsgLog->setMaximumHeight(80);
    l->addWidget(re_MsgLog, 2, 0, 1, 6);
    // The callback holds a raw this while the query belongs to the data module, so the destructor
    // has to clear it.
    m_dm->qr_Log->AfterScroll = [this](TZQuery&) { MostraMensagem(); };
    resize(900, 420);
}

TfrmLogCC::~TfrmLogCC()
{
    m_dm->qr_Log->AfterScroll = nullptr;
    // A dialog built directly with its own parent or module is not the global one and must leave
    // that pointer alone.
    if (frmLogCC == this)
        frmLogCC = nullptr;
}

void TfrmLogCC::MostraAlteracoes(const QString& filcli, const QString& codcli)
{
    m_dm->Abre(filcli, codcli);
    TZQuery* c = m_dm->qr_Ccc;
    // With no customer row the edits are blanked, which also wipes the previous customer's values.
    const bool cliente = !c->IsEmpty();
    const auto texto = [c, cliente](const char* n) { return cliente ? c->FieldByName(QString::fromLatin1(n)).AsString() : QString(); };
    ed_CodCli->setText(texto("CODCLI"));
    ed_NomCli->setText(texto("NOMCLI"));
    ed_UltNom->setText(texto("ULTNOM"));
    // Called directly as well, so the box is right for this customer whether or not opening the
    // log fired AfterScroll.
    MostraMensagem();
    exec();
}

void TfrmLogCC::MostraMensagem()
{
    TZQuery* l = m_dm->qr_Log;
    re_MsgLog->setPlainText(l->Active() && !l->IsEmpty() ? l->FieldByName(QStringLiteral("MSGLOG")).AsString().trimmed()
                                                         : QString());
}

void TfrmLogCC::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The zero timer lets the show finish first; the hook then runs from the event loop of exec()
    // and can close the dialog.
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] { AoMostrar(*this); });
}

void TfrmLogCC::done(int resultado)
{
    // QDialog sends accept(), reject() and Esc through done(), so closing the queries here covers
    // them all.
    m_dm->Fecha();
    QDialog::done(resultado);
}
