#include "zvfreeml.h"
#include "ZVUTransacao.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "zvdreeml.h"
#include "zvuSalAr.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QString EmailFilialParceiro;
QString EmailCodigoParceiro;
QString EmailFormularioRelatorio;
TfrmRelacaoEmails* frmRelacaoEmails = nullptr;

namespace {
std::function<void(TfrmRelacaoEmails&)> g_execucao;

// The address cell: a combo over the partner's known addresses in which any address may be typed.
class TDelegadoEmail : public QStyledItemDelegate {
public:
    TDelegadoEmail(TdmRelacaoEmails* dm, QObject* pai) : QStyledItemDelegate(pai), m_dm(dm) {}
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* cb = new QComboBox(pai);
        cb->setObjectName(QStringLiteral("cbEmail"));
        cb->setEditable(true);
        TZQuery* q = m_dm->qr_Emails;
        if (q->Active())
            for (q->First(); !q->Eof(); q->Next()) cb->addItem(q->FieldByName(QStringLiteral("E_MAIL")).AsString());
        return cb;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        static_cast<QComboBox*>(editor)->setEditText(i.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        m->setData(i, static_cast<QComboBox*>(editor)->currentText().trimmed());
    }

private:
    TdmRelacaoEmails* m_dm;
};
}  // namespace

void TfrmRelacaoEmails::DefineExecucao(std::function<void(TfrmRelacaoEmails&)> execucao) { g_execucao = std::move(execucao); }

TfrmRelacaoEmails::TfrmRelacaoEmails(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRelacaoEmails"));
    setWindowTitle(QStringLiteral("Relação de e-mails para envio"));
    dm = new TdmRelacaoEmails(this);

    auto* lbAssunto = new QLabel(QStringLiteral("Assunto:"), this);
    edAssunto = new QLineEdit(this);
    edAssunto->setObjectName(QStringLiteral("edAssunto"));
    auto* lbCorpo = new QLabel(QStringLiteral("Corpo do E-mail:"), this);
    meCorpo = new QTextEdit(this);
    meCorpo->setObjectName(QStringLiteral("meCorpo"));
    meCorpo->setAcceptRichText(true);

    tbgrade = new QToolBar(this);
    tbgrade->setObjectName(QStringLiteral("tbgrade"));
    btInsereGrade = new QToolButton(tbgrade);
    btInsereGrade->setObjectName(QStringLiteral("btInsereGrade"));
    btInsereGrade->setText(QStringLiteral("Inclui"));
    btInsereGrade->setToolTip(QStringLiteral("Incluir e-mail"));
    btApagaGrade = new QToolButton(tbgrade);
    btApagaGrade->setObjectName(QStringLiteral("btApagaGrade"));
    btApagaGrade->setText(QStringLiteral("Exclui"));
    btApagaGrade->setToolTip(QStringLiteral("Excluir e-mail"));
    tbgrade->addWidget(btInsereGrade);
    tbgrade->addWidget(btApagaGrade);
    dgRelEmail = new QTableWidget(0, 1, this);
    dgRelEmail->setObjectName(QStringLiteral("dgRelEmail"));
    dgRelEmail->setHorizontalHeaderLabels({QStringLiteral("E-mail")});
    dgRelEmail->horizontalHeader()->setStretchLastSection(true);
    dgRelEmail->setItemDelegateForColumn(0, new TDelegadoEmail(dm, dgRelEmail));

    auto* grade = new QWidget(this);
    auto* lg = new QVBoxLayout(grade);
    lg->setContentsMargins(0, 0, 0, 0);
    lg->addWidget(tbgrade);
    lg->addWidget(dgRelEmail);
    auto* texto = new QWidget(this);
    auto* lt = new QVBoxLayout(texto);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(lbAssunto);
    lt->addWidget(edAssunto);
    lt->addWidget(lbCorpo);
    lt->addWidget(meCorpo);
    zvSplitter1 = new QSplitter(Qt::Vertical, this);
    zvSplitter1->setObjectName(QStringLiteral("zvSplitter1"));
    zvSplitter1->addWidget(grade);
    zvSplitter1->addWidget(texto);

    bt_Ok = new QPushButton(QStringLiteral("O&K (F12)"), this);
    bt_Ok->setObjectName(QStringLiteral("bt_Ok"));
    bt_Ok->setToolTip(QStringLiteral("Confirma. Via teclado use F12"));
    bt_Cancelar = new QPushButton(QStringLiteral("&Cancelar (Esc)"), this);
    bt_Cancelar->setObjectName(QStringLiteral("bt_Cancelar"));
    bt_Cancelar->setToolTip(QStringLiteral("Retorna. Via teclado use Esc"));
    bt_Ok->setAutoDefault(false);
    bt_Cancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bt_Ok);
    botoes->addWidget(bt_Cancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(zvSplitter1);
    l->addLayout(botoes);
    resize(520, 460);

    connect(btInsereGrade, &QToolButton::clicked, this, [this] {
        PostaGrade();
        const int r = dgRelEmail->rowCount();
        dgRelEmail->insertRow(r);
        dgRelEmail->setItem(r, 0, new QTableWidgetItem());
        dgRelEmail->setCurrentCell(r, 0);
    });
    connect(btApagaGrade, &QToolButton::clicked, this, [this] {
        if (dgRelEmail->rowCount() > 0 && dgRelEmail->currentRow() >= 0) dgRelEmail->removeRow(dgRelEmail->currentRow());
    });
    connect(bt_Ok, &QPushButton::clicked, this, [this] {
        focusNextChild();
        GravaEmail();
    });
    connect(bt_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
    for (QObject* o : std::initializer_list<QObject*>{this, dgRelEmail, edAssunto, meCorpo}) o->installEventFilter(this);
    OnShowHandler = [this] { FormShow(); };
    OnCloseHandler = [this] { FormClose(); };
    if (!frmRelacaoEmails) frmRelacaoEmails = this;
}

TfrmRelacaoEmails::~TfrmRelacaoEmails()
{
    if (frmRelacaoEmails == this) frmRelacaoEmails = nullptr;
}

TfrmRelacaoEmails* ObtemFrmRelacaoEmails()
{
    if (!frmRelacaoEmails) frmRelacaoEmails = new TfrmRelacaoEmails;
    return frmRelacaoEmails;
}

static TRegistraCriacaoInicial s_criaEmails(20, "frmRelacaoEmails", [](QObject* dono) -> QObject* {
    if (!frmRelacaoEmails) frmRelacaoEmails = new TfrmRelacaoEmails(qobject_cast<QWidget*>(dono));
    return frmRelacaoEmails;
});

QStringList TfrmRelacaoEmails::Destinatarios() const
{
    QStringList r;
    for (int i = 0; i < dgRelEmail->rowCount(); ++i)
        r << (dgRelEmail->item(i, 0) ? dgRelEmail->item(i, 0)->text() : QString());
    return r;
}

void TfrmRelacaoEmails::AdicionaDestinatario(const QString& email)
{
    const int r = dgRelEmail->rowCount();
    dgRelEmail->insertRow(r);
    dgRelEmail->setItem(r, 0, new QTableWidgetItem(email));
}

bool TfrmRelacaoEmails::SelecionaDestinatarios(const QString& filialParceiro, const QString& codigoParceiro, const QString& formulario)
{
    EmailFilialParceiro = filialParceiro;
    EmailCodigoParceiro = codigoParceiro;
    EmailFormularioRelatorio = formulario;
    // The report's PDF that the report window wrote for this send.
    m_arquivosCriados = QStringList{ObtemPastaTemporaria() + QStringLiteral("Relatorio.pdf")};
    dm->AbreEmailsParceiro(filialParceiro, codigoParceiro);
    dgRelEmail->setRowCount(0);
    setResult(QDialog::Rejected);
    if (g_execucao) {
        if (OnShowHandler) OnShowHandler();
        g_execucao(*this);
        return result() == QDialog::Accepted;
    }
    return exec() == QDialog::Accepted;
}

void TfrmRelacaoEmails::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (OnShowHandler) OnShowHandler();
}

void TfrmRelacaoEmails::FormShow()
{
    edAssunto->setText(AssuntoEmail);
    TZQuery* q = dm->qr_EmailCli;
    if (EmailFormularioRelatorio.toLower() == QLatin1String("frmreportsugestao") && q->Active() && !q->IsEmpty()) {
        q->First();
        AdicionaDestinatario(q->FieldByName(QStringLiteral("E_MAIL")).AsString());
    }
}

void TfrmRelacaoEmails::PostaGrade()
{
    // Moving off the current cell posts a pending edit; rows without an address are dropped.
    dgRelEmail->setCurrentIndex(QModelIndex());
    for (int i = dgRelEmail->rowCount() - 1; i >= 0; --i)
        if (!dgRelEmail->item(i, 0) || dgRelEmail->item(i, 0)->text().trimmed().isEmpty()) dgRelEmail->removeRow(i);
}

void TfrmRelacaoEmails::GravaEmail()
{
    if (edAssunto->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("O assunto é obrigatório e não foi informado!"), QStringLiteral("Aviso"), 0);
        edAssunto->setFocus();
        return;
    }
    TZConnection* c = dm->Conexao();
    TZQuery* u = dm->qrUsuario;
    bool semEmail = true;
    QString remetente;
    try {
        u->Close();
        u->ParamByName(QStringLiteral("FILUSU")).SetValue(FilialUsuario);
        u->ParamByName(QStringLiteral("CODUSU")).SetValue(CodigoUsuario);
        u->Open();
        semEmail = u->IsEmpty() || u->FieldByName(QStringLiteral("E_MAIL")).IsNull();
        remetente = semEmail ? QString() : u->FieldByName(QStringLiteral("E_MAIL")).AsString();
        u->Close();
    } catch (const std::exception& e) {
        // A database error ends the send as any error of the writer does.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MostraMensagem(ex ? ex->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        done(QDialog::Accepted);
        return;
    }
    if (semEmail) {
        MostraMensagem(QStringLiteral("E-mail de usuário para remetente deve estar preenchido.\r\nCadastre o e-mail no cadastro de usuários."),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    PostaGrade();
    const QStringList destinos = Destinatarios();
    if (destinos.isEmpty()) {
        MostraMensagem(QStringLiteral("Digite pelo menos um email para destino."), QStringLiteral("ERRO"), 0);
        return;
    }
    TzvSalvaArqServidor arquivo(qApp, c, QStringLiteral("Emails"), ObtemPastaTemporaria() + QStringLiteral("Relatorio.pdf"), true, true);
    try {
        const QString armazenado = arquivo.Salva(true);
        dm->qr_cfg->Close();
        dm->qr_cfg->Open();
        const QString raiz = dm->qr_cfg->IsEmpty() ? QString() : dm->qr_cfg->FieldByName(QStringLiteral("PATH_ARQUIVOS")).AsString();
        dm->qr_cfg->Close();
        const QDateTime agora = c->ExecSQLScalar(QStringLiteral("SELECT AGORA() FROM DUAL")).toDateTime();

        TZQuery* anexos = dm->qrAnexos;
        if (!anexos->Active()) anexos->Open();
        for (const QString& destino : destinos) {
            const QString seq = dm->ProximaSequencia();
            TZQuery* m = dm->qrInsereMail;
            m->ParamByName(QStringLiteral("DATSOL")).SetAsDateTime(agora);
            m->ParamByName(QStringLiteral("EXCLUI")).SetValue(QStringLiteral("F"));
            m->ParamByName(QStringLiteral("MAI_TO")).SetValue(destino);
            m->ParamByName(QStringLiteral("MAI_CB")).SetValue(remetente);
            m->ParamByName(QStringLiteral("MAI_FR")).SetValue(remetente);
            m->ParamByName(QStringLiteral("ASSUNT")).SetValue(edAssunto->text());
            m->ParamByName(QStringLiteral("TEXTOS")).SetAsMemo(meCorpo->toPlainText());
            m->ParamByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
            m->ParamByName(QStringLiteral("SEQUEN")).SetValue(seq);
            m->ParamByName(QStringLiteral("FILCLI")).SetValue(EmailFilialParceiro);
            m->ParamByName(QStringLiteral("CODCLI")).SetValue(EmailCodigoParceiro);
            m->ParamByName(QStringLiteral("FILUSU")).SetValue(FilialUsuario);
            m->ParamByName(QStringLiteral("CODUSU")).SetValue(CodigoUsuario);
            m->ParamByName(QStringLiteral("TIPMSG")).SetValue(QStringLiteral("T"));
            m->ExecSQL();

            anexos->Append();
            anexos->FieldByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
            anexos->FieldByName(QStringLiteral("NOMANX")).SetValue(QStringLiteral("Relatorio.pdf"));
            anexos->FieldByName(QStringLiteral("SEQMAI")).SetValue(seq);
            if (QFile::exists(armazenado))
                anexos->FieldByName(QStringLiteral("ANEXO")).SetValue(armazenado.mid(raiz.size()));
            else
                MostraMensagem(QStringLiteral("Arquivo em anexo não existe."), QStringLiteral("ERRO"), 0);
            anexos->Post();
        }
        TTransacaoEscopo transacao(c);
        anexos->ApplyUpdates();
        transacao.Commit();
        anexos->CommitUpdates();
    } catch (const std::exception& e) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MostraMensagem(ex ? ex->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        if (dm->qrAnexos->Active()) dm->qrAnexos->CancelUpdates();
    }
    if (!arquivo.CopiaTemporaria().isEmpty()) m_arquivosCriados << arquivo.CopiaTemporaria();
    done(QDialog::Accepted);
}

bool TfrmRelacaoEmails::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
            if (k->key() == Qt::Key_F12) { bt_Ok->click(); return true; }
            if (k->key() == Qt::Key_Escape) { bt_Cancelar->click(); return true; }
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmRelacaoEmails::done(int r)
{
    if (OnCloseHandler) OnCloseHandler();
    dm->FechaTudo();
    QDialog::done(r);
}

void TfrmRelacaoEmails::FormClose()
{
    // Only the files this send made: the report's PDF and the file store's temporary copy.
    bool falhou = false;
    for (const QString& arquivo : m_arquivosCriados)
        if (QFile::exists(arquivo) && !QFile::remove(arquivo)) falhou = true;
    m_arquivosCriados.clear();
    if (falhou)
        MostraMensagem(QStringLiteral("Erro ao excluir arquivo temporario ") + ObtemPastaTemporaria() + QStringLiteral("Relatorio.pdf"),
                       QStringLiteral("Erro"), 0);
}
