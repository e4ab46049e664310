#include "ZVFGRPAP.h"
#include "ZVUTransacao.h"

#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUMenuPermissoes.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmpapeis", [](QWidget* pai) { return new TfrmPapeis(pai); });

static QToolButton* Botao(QWidget* pai, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

TfrmPapeis::TfrmPapeis(QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmPapeis"));
    setWindowTitle(QStringLiteral("Papéis x Usuários"));
    setAttribute(Qt::WA_DeleteOnClose);

    qrPap = new TZQuery(ConexaoPadrao(), this);
    qrPap->SQL().Add(QStringLiteral("SELECT CODFIL, SEQUEN, DESPAP FROM ZV_PAP ORDER BY DESPAP"));
    qrUsu = new TZQuery(ConexaoPadrao(), this);
    qrUsu->SQL().Add(QStringLiteral("SELECT FILUSU, CODUSU, APEUSU FROM ZV_USU ORDER BY apeusu"));
    qrPapUsu = new TZQuery(ConexaoPadrao(), this);
    qrPapUsu->CachedUpdates = true;
    qrPapUsu->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    updPapUsu = new TZELVARUpdateSQL(this);
    updPapUsu->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_PAPXUSU (FILPAP, SEQPAP, FILUSU, CODUSU)"));
    updPapUsu->InsertSQL().Add(QStringLiteral("VALUES (:FILPAP, :SEQPAP, :FILUSU, :CODUSU)"));
    updPapUsu->ModifySQL().Add(QStringLiteral("UPDATE ZV_PAPXUSU SET FILUSU = :FILUSU, CODUSU = :CODUSU"));
    updPapUsu->ModifySQL().Add(QStringLiteral(" WHERE FILPAP = :OLD_FILPAP AND SEQPAP = :OLD_SEQPAP"));
    updPapUsu->ModifySQL().Add(QStringLiteral("   AND FILUSU = :OLD_FILUSU AND CODUSU = :OLD_CODUSU"));
    updPapUsu->DeleteSQL().Add(QStringLiteral("DELETE FROM ZV_PAPXUSU WHERE FILPAP = :OLD_FILPAP AND SEQPAP = :OLD_SEQPAP"));
    updPapUsu->DeleteSQL().Add(QStringLiteral("   AND FILUSU = :OLD_FILUSU AND CODUSU = :OLD_CODUSU"));
    qrPapUsu->SetUpdateObject(updPapUsu);

    auto* l = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("Papel:"), this));
    luPapeis = new QComboBox(this);
    luPapeis->setEditable(true);
    luPapeis->setInsertPolicy(QComboBox::NoInsert);
    barra->addWidget(luPapeis, 1);
    btDesfaz = Botao(this, QStringLiteral("&Desfaz"), QStringLiteral("Cancela a edição do registro. Via teclado use Esc."));
    btOK = Botao(this, QStringLiteral("O&K"), QStringLiteral("Grava o registro. Via teclado use F12."));
    barra->addWidget(btDesfaz);
    barra->addWidget(btOK);
    l->addLayout(barra);
    auto* b2 = new QHBoxLayout;
    btAdicionausu = Botao(this, QStringLiteral("Inclui"), QStringLiteral("Inclui um item."));
    btApagausu = Botao(this, QStringLiteral("Exclui"), QStringLiteral("Exclui o item atual."));
    b2->addWidget(btAdicionausu);
    b2->addWidget(btApagausu);
    b2->addWidget(new QLabel(QStringLiteral("Usuário:"), this));
    luUsuario = new QComboBox(this);
    b2->addWidget(luUsuario, 1);
    l->addLayout(b2);
    gdPapeis = new QTableView(this);
    m_modelo = new TZDataSetModel(qrPapUsu, this);
    gdPapeis->setModel(m_modelo);
    gdPapeis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdPapeis->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdPapeis->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(gdPapeis, 1);

    connect(luPapeis, &QComboBox::activated, this, [this] { luPapeisExit(); });
    connect(btAdicionausu, &QToolButton::clicked, this, &TfrmPapeis::btAdicionausuClick);
    connect(btApagausu, &QToolButton::clicked, this, &TfrmPapeis::btApagausuClick);
    connect(btOK, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, &TfrmPapeis::btDesfazClick);
    connect(luUsuario, &QComboBox::activated, this, [this] { luUsuarioCloseUp(luUsuario->currentText()); });
    connect(gdPapeis->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid() && qrPapUsu->Active() && i.row() < qrPapUsu->RecordCount())
                    qrPapUsu->SetRecNo(i.row() + 1);
            });

    try {
        qrPap->Open();
        qrUsu->Open();
    } catch (const Exception& e) {
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
    }
    if (qrPap->Active())
        for (qrPap->First(); !qrPap->Eof(); qrPap->Next())
            luPapeis->addItem(qrPap->FieldByName(QStringLiteral("DESPAP")).AsString());
    if (qrUsu->Active())
        for (qrUsu->First(); !qrUsu->Eof(); qrUsu->Next())
            luUsuario->addItem(qrUsu->FieldByName(QStringLiteral("APEUSU")).AsString());
    luPapeis->setCurrentIndex(-1);
    luUsuario->setCurrentIndex(-1);
    HabilitaBotoes(false);
}

TfrmPapeis::~TfrmPapeis() = default;

void TfrmPapeis::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
}

void TfrmPapeis::HabilitaBotoes(bool ligado)
{
    btOK->setEnabled(ligado);
    btDesfaz->setEnabled(ligado);
    btAdicionausu->setEnabled(ligado);
    btApagausu->setEnabled(ligado);
    luUsuario->setEnabled(ligado);
    luPapeis->setEnabled(!ligado);
}

void TfrmPapeis::luPapeisExit()
{
    const QString texto = luPapeis->currentText().trimmed();
    if (!texto.isEmpty() && !qrPap->Locate(QStringLiteral("DESPAP"), texto)) {
        MostraMensagem(QStringLiteral("Papel não localizado."), QStringLiteral("Aviso"), 2);
        luPapeis->setFocus();
        return;
    }
    if (qrPap->IsEmpty())
        return;
    // The role's key is bound, not spliced.
    qrPapUsu->Close();
    qrPapUsu->SQL().Clear();
    qrPapUsu->SQL().Add(QStringLiteral("SELECT 'N' AS VELHO, PXU.FILPAP, PXU.SEQPAP, PXU.FILUSU, PXU.CODUSU, USU.APEUSU "));
    qrPapUsu->SQL().Add(QStringLiteral("  FROM ZV_PAPXUSU PXU INNER JOIN ZV_USU USU ON USU.FILUSU = PXU.FILUSU AND USU.CODUSU = PXU.CODUSU "));
    qrPapUsu->SQL().Add(QStringLiteral("WHERE PXU.FILPAP = :FILPAP"));
    qrPapUsu->SQL().Add(QStringLiteral("  AND PXU.SEQPAP = :SEQPAP"));
    qrPapUsu->SQL().Add(QStringLiteral("ORDER BY USU.APEUSU"));
    qrPapUsu->ParamByName(QStringLiteral("FILPAP")).SetValue(qrPap->FieldByName(QStringLiteral("CODFIL")).Value());
    qrPapUsu->ParamByName(QStringLiteral("SEQPAP")).SetValue(qrPap->FieldByName(QStringLiteral("SEQUEN")).Value());
    qrPapUsu->Open();
    for (int i = 0; i < qrPapUsu->FieldCount(); ++i) {
        TZField& f = qrPapUsu->Fields(i);
        f.Visible = f.FieldName().compare(QStringLiteral("APEUSU"), Qt::CaseInsensitive) == 0;
        f.DisplayLabel = QStringLiteral("Usuário");
    }
    m_modelo->Recarrega();
    m_removidos.clear();
    HabilitaBotoes(true);
}

void TfrmPapeis::btAdicionausuClick()
{
    if (!qrPapUsu->Active())
        return;
    qrPapUsu->Append();
    qrPapUsu->Post();
    m_modelo->Recarrega();
    gdPapeis->selectRow(qrPapUsu->RecNo() - 1);
    luUsuario->setCurrentIndex(-1);
}

void TfrmPapeis::btApagausuClick()
{
    if (!qrPapUsu->Active() || qrPapUsu->IsEmpty())
        return;
    if (qrPapUsu->UpdateStatus() != TZUpdateStatus::usInserted) {
        const QString filial = qrPapUsu->FieldByName(QStringLiteral("FILUSU")).OldValue().toString();
        if (!filial.trimmed().isEmpty())
            m_removidos << qMakePair(filial, qrPapUsu->FieldByName(QStringLiteral("CODUSU")).OldValue().toString());
    }
    qrPapUsu->Delete();
    m_modelo->Recarrega();
}

void TfrmPapeis::luUsuarioCloseUp(const QString& apelido)
{
    if (!qrPapUsu->Active() || qrPapUsu->IsEmpty() || !qrUsu->Locate(QStringLiteral("APEUSU"), apelido))
        return;
    const QString filUsu = qrUsu->FieldByName(QStringLiteral("FILUSU")).AsString();
    const QString codUsu = qrUsu->FieldByName(QStringLiteral("CODUSU")).AsString();
    const QString filPap = qrPap->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString seqPap = qrPap->FieldByName(QStringLiteral("SEQUEN")).AsString();
    const int atual = qrPapUsu->RecNo();
    bool existe = false;
    for (int i = 1; i <= qrPapUsu->RecordCount() && !existe; ++i) {
        qrPapUsu->SetRecNo(i);
        existe = qrPapUsu->FieldByName(QStringLiteral("FILUSU")).AsString() == filUsu
                 && qrPapUsu->FieldByName(QStringLiteral("CODUSU")).AsString() == codUsu
                 && qrPapUsu->FieldByName(QStringLiteral("FILPAP")).AsString() == filPap
                 && qrPapUsu->FieldByName(QStringLiteral("SEQPAP")).AsString() == seqPap;
    }
    if (existe) {
        MostraMensagem(QStringLiteral("Usuário já esta vinculado a este papel."), QStringLiteral("Atenção"), 0);
        for (int i = 1; i <= qrPapUsu->RecordCount(); ++i) {
            qrPapUsu->SetRecNo(i);
            bool vazia = true;
            for (const char* c : {"FILPAP", "SEQPAP", "FILUSU", "CODUSU"})
                vazia = vazia && qrPapUsu->FieldByName(QString::fromLatin1(c)).AsString().trimmed().isEmpty();
            if (vazia) {
                qrPapUsu->Delete();
                break;
            }
        }
        m_modelo->Recarrega();
        return;
    }
    qrPapUsu->SetRecNo(atual);
    qrPapUsu->Edit();
    qrPapUsu->FieldByName(QStringLiteral("FILPAP")).SetValue(filPap);
    qrPapUsu->FieldByName(QStringLiteral("SEQPAP")).SetValue(seqPap);
    qrPapUsu->FieldByName(QStringLiteral("FILUSU")).SetValue(filUsu);
    qrPapUsu->FieldByName(QStringLiteral("CODUSU")).SetValue(codUsu);
    qrPapUsu->FieldByName(QStringLiteral("APEUSU")).SetValue(apelido);
    qrPapUsu->Post();
    m_modelo->Recarrega();
}

bool TfrmPapeis::Pendente() const
{
    return qrPapUsu->Active() && qrPapUsu->UpdatesPending();
}

bool TfrmPapeis::btOKClick()
{
    if (!qrPapUsu->Active())
        return true;
    try {
        TTransacaoEscopo transacao(ConexaoPadrao());
        // Rows left without a user are dropped without a message.
        for (int i = qrPapUsu->RecordCount(); i >= 1; --i) {
            qrPapUsu->SetRecNo(i);
            for (const char* c : {"FILPAP", "SEQPAP", "FILUSU", "CODUSU"})
                if (qrPapUsu->FieldByName(QString::fromLatin1(c)).AsString().trimmed().isEmpty()) {
                    qrPapUsu->Delete();
                    break;
                }
        }
        bool incluidos = false;
        for (int i = 1; i <= qrPapUsu->RecordCount(); ++i)
            if (qrPapUsu->StatusLinha(i - 1) == TZUpdateStatus::usInserted
                || qrPapUsu->StatusLinha(i - 1) == TZUpdateStatus::usModified)
                incluidos = true;
        qrPapUsu->ApplyUpdates();
        for (const auto& [filial, codigo] : m_removidos)
            AtualizaPermissoesBI(QString(), QString(), filial, codigo);
        if (incluidos)
            AtualizaPermissoesBI(qrPap->FieldByName(QStringLiteral("CODFIL")).AsString(),
                                 qrPap->FieldByName(QStringLiteral("SEQUEN")).AsString(), QString(), QString());
        transacao.Commit();
        qrPapUsu->CommitUpdates();
    } catch (const Exception& e) {
        // The cached changes stay, so the user can correct them and save again.
        MostraMensagem(QStringLiteral("Gravação falhou\r\n") + e.Message(), windowTitle(), 2);
        return false;
    }
    m_removidos.clear();
    qrPapUsu->Close();
    m_modelo->Recarrega();
    HabilitaBotoes(false);
    return true;
}

void TfrmPapeis::btDesfazClick()
{
    HabilitaBotoes(false);
    if (qrPapUsu->Active())
        qrPapUsu->CancelUpdates();
    qrPapUsu->Close();
    m_modelo->Recarrega();
    m_removidos.clear();
    luPapeis->setCurrentIndex(-1);
    luPapeis->setEditText(QString());
}

bool TfrmPapeis::FormCloseQuery()
{
    if (!Pendente())
        return true;
    const int r = MostraMensagem(QStringLiteral("Dados alterados. Salvar alterações antes de fechar?"),
                                 QStringLiteral("Aviso"), 4);
    if (r == idCancel)
        return false;
    if (r == idYes)
        return btOKClick();
    qrPapUsu->CancelUpdates();
    qrPapUsu->Close();
    return true;
}

void TfrmPapeis::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TfrmPapeis::keyPressEvent(QKeyEvent* e)
{
    if (!TeclaCadastro(this, e->key(), btDesfaz, [this] { btDesfazClick(); }, btOK, [this] { btOKClick(); }))
        QWidget::keyPressEvent(e);
}
