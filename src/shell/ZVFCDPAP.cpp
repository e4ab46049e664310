#include "ZVFCDPAP.h"
#include "ZVUTransacao.h"

#include "ZVFCOPUSU.h"
#include "ZVFLocalizaTreeView.h"
#include "ZVUArvorePermissoes.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUMenuPermissoes.h"
#include "ZVUPermissoes.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUUpSQL.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmcadastrapapeis", [](QWidget* pai) { return new TfrmCadastraPapeis(pai); });

static QToolButton* Botao(QWidget* pai, const QString& texto, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

TfrmCadastraPapeis::TfrmCadastraPapeis(QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmCadastraPapeis"));
    setWindowTitle(QStringLiteral("Cadastro de Papéis"));
    setAttribute(Qt::WA_DeleteOnClose);

    qrPapeis = new TZQuery(ConexaoPadrao(), this);
    qrPapeis->SQL().Add(QStringLiteral("SELECT CODFIL, SEQUEN, DESPAP, PERMIS,"));
    qrPapeis->SQL().Add(QStringLiteral("       CAST(RPAD(COALESCE(PERAUT,'N'),1000,'N') AS VARCHAR(1000)) AS PERAUT"));
    qrPapeis->SQL().Add(QStringLiteral("  FROM ZV_PAP ORDER BY DESPAP"));
    qrPap = new TZQuery(ConexaoPadrao(), this);
    qrPap->SQL().Add(QStringLiteral("SELECT CODFIL, SEQUEN, DESPAP, PERMIS,"));
    qrPap->SQL().Add(QStringLiteral("       CAST(RPAD(COALESCE(PERAUT,'N'),1000,'N') AS VARCHAR(1000)) AS PERAUT"));
    qrPap->SQL().Add(QStringLiteral("  FROM ZV_PAP WHERE CODFIL = :codfil AND SEQUEN = :sequen"));
    qrPap->CachedUpdates = true;
    updPap = new TZELVARUpdateSQL(this);
    updPap->ModifySQL().Add(QStringLiteral("UPDATE ZV_PAP SET permis = :permis, despap = :despap, peraut = :peraut"));
    updPap->ModifySQL().Add(QStringLiteral(" WHERE codfil = :OLD_codfil AND sequen = :OLD_sequen"));
    updPap->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_PAP (codfil, sequen, despap, permis, peraut)"));
    updPap->InsertSQL().Add(QStringLiteral("VALUES (:codfil, :sequen, :despap, :permis, :peraut)"));
    updPap->DeleteSQL().Add(QStringLiteral("DELETE FROM ZV_PAP WHERE codfil = :OLD_codfil AND sequen = :OLD_sequen"));
    qrPap->SetUpdateObject(updPap);
    qrPap->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    qrPapUsu = new TZQuery(ConexaoPadrao(), this);
    qrPapUsu->SQL().Add(QStringLiteral("SELECT count(*) AS nrousu FROM ZV_PAPXUSU WHERE filpap = :codfil AND seqpap = :sequen"));
    qrPapPRJ = new TZQuery(ConexaoPadrao(), this);
    qrPapPRJ->SQL().Add(QStringLiteral("SELECT count(*) AS nroprj FROM ZV_PRJXPAP WHERE filpap = :codfil AND seqpap = :sequen"));

    auto* l = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btNovo = Botao(this, QStringLiteral("&Novo"));
    btExcluir = Botao(this, QStringLiteral("&Excluir"));
    btDesfaz = Botao(this, QStringLiteral("&Desfaz"));
    btCopiar = Botao(this, QStringLiteral("C&opiar"), QStringLiteral("Copia permissões usuário."));
    btOK = Botao(this, QStringLiteral("O&K"));
    for (QToolButton* b : {btNovo, btExcluir, btDesfaz, btCopiar, btOK})
        barra->addWidget(b);
    barra->addStretch();
    l->addLayout(barra);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Papel:"), this));
    luPapeis = new QComboBox(this);
    luPapeis->setEditable(true);
    luPapeis->setInsertPolicy(QComboBox::NoInsert);
    linha->addWidget(luPapeis, 1);
    linha->addWidget(new QLabel(QStringLiteral("Descrição:"), this));
    DBDESPAP = new QLineEdit(this);
    DBDESPAP->setMaxLength(60);
    linha->addWidget(DBDESPAP, 1);
    l->addLayout(linha);
    pc_TreeViews = new QTabWidget(this);
    pc_TreeViews->addTab(MontaPaginaArvore(TreeViewPermis, m_botoesArvore), QStringLiteral("Permissões Concedidas"));
    auto* pagina = MontaPaginaArvore(TreeViewPeraut, m_botoesArvore);
    auto* nota = new QLabel(QStringLiteral("Concede permissão automática caso o usuário logado tenha a permissão em questão sem "
                                           "exigir novo login. Opção somente terá efeito no Zelvar PoS."),
                            pagina);
    nota->setWordWrap(true);
    static_cast<QVBoxLayout*>(pagina->layout())->addWidget(nota);
    pc_TreeViews->addTab(pagina, QStringLiteral("Permissões Automáticas"));
    l->addWidget(pc_TreeViews, 1);

    auto maiusculas = [](QLineEdit* e) {
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    };
    maiusculas(DBDESPAP);
    maiusculas(luPapeis->lineEdit());
    connect(luPapeis, &QComboBox::activated, this, [this] { luPapeisExit(); });
    connect(luPapeis->lineEdit(), &QLineEdit::editingFinished, this, &TfrmCadastraPapeis::luPapeisExit);
    connect(btNovo, &QToolButton::clicked, this, &TfrmCadastraPapeis::btNovoClick);
    connect(btOK, &QToolButton::clicked, this, &TfrmCadastraPapeis::btOKClick);
    connect(btCopiar, &QToolButton::clicked, this, &TfrmCadastraPapeis::btCopiarClick);
    connect(btExcluir, &QToolButton::clicked, this, &TfrmCadastraPapeis::btExcluirClick);
    connect(btDesfaz, &QToolButton::clicked, this, &TfrmCadastraPapeis::btDesfazClick);
    btExcluir->setEnabled(false);
    HabilitaEdicao(false);
}

TfrmCadastraPapeis::~TfrmCadastraPapeis() = default;

QWidget* TfrmCadastraPapeis::MontaPaginaArvore(QTreeWidget*& arvore, QList<QToolButton*>& botoes)
{
    auto* pagina = new QWidget(this);
    auto* l = new QVBoxLayout(pagina);
    auto* barra = new QHBoxLayout;
    arvore = new QTreeWidget(pagina);
    arvore->setHeaderHidden(true);
    MontaArvorePermissoes(arvore, false);
    QTreeWidget* a = arvore;
    auto* contrai = Botao(pagina, QStringLiteral("Contrai"));
    auto* expande = Botao(pagina, QStringLiteral("Expande"));
    auto* limpa = Botao(pagina, QStringLiteral("Limpa"));
    auto* marca = Botao(pagina, QStringLiteral("Marca"));
    auto* busca = Botao(pagina, QStringLiteral("Busca"), QStringLiteral("Buscar por itens. \"Ctrl+B\" busca próxima ocorrência."));
    connect(contrai, &QToolButton::clicked, a, &QTreeWidget::collapseAll);
    connect(expande, &QToolButton::clicked, a, &QTreeWidget::expandAll);
    connect(limpa, &QToolButton::clicked, a, [a] { MarcaTodosNos(a, false); });
    connect(marca, &QToolButton::clicked, a, [a] { MarcaTodosNos(a, true); });
    connect(busca, &QToolButton::clicked, a, [a] { MostraBuscaArvore(a); });
    connect(a, &QTreeWidget::itemChanged, a, [a](QTreeWidgetItem* no, int) {
        const bool b = a->blockSignals(true);
        AplicaRegrasMarcacao(no);
        a->blockSignals(b);
    });
    for (QToolButton* b : {contrai, expande, limpa, marca, busca}) {
        barra->addWidget(b);
        botoes << b;
    }
    barra->addStretch();
    l->addLayout(barra);
    l->addWidget(arvore, 1);
    return pagina;
}

void TfrmCadastraPapeis::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TfrmCadastraPapeis::FormShow()
{
    qrPapeis->Close();
    qrPapeis->Open();
    luPapeis->clear();
    for (qrPapeis->First(); !qrPapeis->Eof(); qrPapeis->Next())
        luPapeis->addItem(qrPapeis->FieldByName(QStringLiteral("DESPAP")).AsString());
    luPapeis->setCurrentIndex(-1);
    luPapeis->setEditText(QString());
    HabilitaEdicao(false);
    luPapeis->setEnabled(true);
    for (QTreeWidget* a : {TreeViewPermis, TreeViewPeraut}) {
        PrefixaLegendasPermissoes(a);
        MarcaTodosNos(a, false);
    }
}

void TfrmCadastraPapeis::CorArvores(bool edicao)
{
    const QString cor = edicao ? QString() : QStringLiteral("QTreeWidget { background-color: palette(button); }");
    TreeViewPermis->setStyleSheet(cor);
    TreeViewPeraut->setStyleSheet(cor);
}

void TfrmCadastraPapeis::HabilitaEdicao(bool ligado)
{
    btNovo->setEnabled(!ligado);
    btOK->setEnabled(ligado);
    btCopiar->setEnabled(ligado);
    btDesfaz->setEnabled(ligado);
    for (QTreeWidget* a : {TreeViewPermis, TreeViewPeraut}) {
        a->collapseAll();
        a->setEnabled(ligado);
    }
    for (QToolButton* b : m_botoesArvore)
        b->setEnabled(ligado);
    DBDESPAP->setEnabled(ligado);
}

void TfrmCadastraPapeis::CarregaArvores()
{
    if (!qrPap->Active() || qrPap->IsEmpty()) {
        MarcaTodosNos(TreeViewPermis, false);
        MarcaTodosNos(TreeViewPeraut, false);
        return;
    }
    pc_TreeViews->setCurrentIndex(0);
    CarregaArvorePermissoes(TreeViewPermis, qrPap->FieldByName(QStringLiteral("PERMIS")).AsString());
    pc_TreeViews->setCurrentIndex(1);
    CarregaArvorePermissoes(TreeViewPeraut, qrPap->FieldByName(QStringLiteral("PERAUT")).AsString());
    pc_TreeViews->setCurrentIndex(0);
}

void TfrmCadastraPapeis::GravaPermissoes()
{
    if (qrPap->State() == TZDataSetState::dsBrowse)
        qrPap->Edit();
    TZField& permis = qrPap->FieldByName(QStringLiteral("PERMIS"));
    TZField& peraut = qrPap->FieldByName(QStringLiteral("PERAUT"));
    permis.SetAsString(GravaArvorePermissoes(TreeViewPermis, permis.AsString()));
    peraut.SetAsString(GravaArvorePermissoes(TreeViewPeraut, peraut.AsString()));
}

void TfrmCadastraPapeis::luPapeisExit()
{
    const QString texto = luPapeis->currentText().trimmed();
    if (texto.isEmpty() || !luPapeis->isEnabled())
        return;
    if (!qrPapeis->Locate(QStringLiteral("DESPAP"), texto))
        return;
    m_filialAberta = qrPapeis->FieldByName(QStringLiteral("CODFIL")).Value();
    m_sequenciaAberta = qrPapeis->FieldByName(QStringLiteral("SEQUEN")).Value();
    qrPap->Close();
    qrPap->ParamByName(QStringLiteral("codfil")).SetValue(m_filialAberta);
    qrPap->ParamByName(QStringLiteral("sequen")).SetValue(m_sequenciaAberta);
    qrPap->Open();
    if (qrPap->IsEmpty())
        return;
    CorArvores(true);
    CarregaArvores();
    DBDESPAP->setText(qrPap->FieldByName(QStringLiteral("DESPAP")).AsString());
    HabilitaEdicao(true);
    btExcluir->setEnabled(true);
}

void TfrmCadastraPapeis::btNovoClick()
{
    // A new role starts with the permissions of the role last opened here.
    qrPap->Close();
    qrPap->ParamByName(QStringLiteral("codfil")).SetValue(m_filialAberta);
    qrPap->ParamByName(QStringLiteral("sequen")).SetValue(m_sequenciaAberta);
    qrPap->Open();
    CarregaArvores();
    qrPap->Insert();
    luPapeis->setEditText(QString());
    luPapeis->setEnabled(false);
    HabilitaEdicao(true);
    DBDESPAP->clear();
    DBDESPAP->setFocus();
    btExcluir->setEnabled(false);
    CorArvores(true);
}

void TfrmCadastraPapeis::ReiniciaTela()
{
    luPapeis->setEnabled(true);
    DBDESPAP->clear();
    FormShow();
    btExcluir->setEnabled(false);
    CorArvores(false);
    luPapeis->setFocus();
}

void TfrmCadastraPapeis::btOKClick()
{
    const QString descricao = DBDESPAP->text().trimmed().toUpper();
    if (descricao.isEmpty()) {
        MostraMensagem(QStringLiteral("Defina uma descrição para o papel."), QStringLiteral("Atenção"), 0);
        return;
    }
    if (qrPap->State() == TZDataSetState::dsInsert && qrPapeis->Locate(QStringLiteral("DESPAP"), descricao)) {
        MostraMensagem(QStringLiteral("Descrição do papel já existe."), QStringLiteral("Atenção"), 0);
        return;
    }
    TZConnection* db = ConexaoPadrao();
    try {
        if (qrPap->State() == TZDataSetState::dsBrowse)
            qrPap->Edit();
        qrPap->FieldByName(QStringLiteral("DESPAP")).SetAsString(descricao);
        GravaPermissoes();
        TTransacaoEscopo transacao(db);
        qrPap->FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
        if (qrPap->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed().isEmpty())
            qrPap->FieldByName(QStringLiteral("SEQUEN")).SetValue(db->ExecSQLScalar(MontaSqlSequencia(QStringLiteral("SQPAP"))));
        qrPap->Post();
        qrPap->ApplyUpdates();
        const QString sequencia = qrPap->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed();
        if (!sequencia.isEmpty())
            AtualizaPermissoesBI(qrPap->FieldByName(QStringLiteral("CODFIL")).AsString(), sequencia, QString(), QString());
        // The database first; the dataset's changes are applied only once it has them.
        transacao.Commit();
        qrPap->CommitUpdates();
    } catch (const Exception& e) {
        // The edits stay pending on screen, to be corrected and saved again.
        MostraMensagem(QStringLiteral("Problemas na Gravação do Papel!"), QStringLiteral("Atenção"), 0, e.Message());
        return;
    }
    m_filialAberta = qrPap->FieldByName(QStringLiteral("CODFIL")).Value();
    m_sequenciaAberta = qrPap->FieldByName(QStringLiteral("SEQUEN")).Value();
    qrPap->Close();
    ReiniciaTela();
}

void TfrmCadastraPapeis::btCopiarClick()
{
    QString permissoes;
    if (EscolhePermissoesUsuario) {
        permissoes = EscolhePermissoesUsuario();
    } else {
        TfrmCopiaPermisUsuario f(this);
        permissoes = f.trazPermissao();
    }
    if (permissoes.isEmpty() || !qrPap->Active())
        return;
    if (qrPap->State() == TZDataSetState::dsBrowse)
        qrPap->Edit();
    GravaPermissoes(); // keeps the automatic tree's ticks
    qrPap->FieldByName(QStringLiteral("PERMIS")).SetAsString(permissoes);
    CarregaArvores();
}

void TfrmCadastraPapeis::btExcluirClick()
{
    if (!qrPap->Active() || qrPap->IsEmpty())
        return;
    const QString descricao = qrPap->FieldByName(QStringLiteral("DESPAP")).AsString();
    if (luPapeis->currentText().trimmed() != descricao.trimmed()) {
        MostraMensagem(QStringLiteral("Papel não corresponde com a descrição"), QStringLiteral("Aviso"), 1);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir o papel ") + descricao + QStringLiteral("?"),
                       QStringLiteral("Exclusão"), 3)
        != idYes)
        return;
    for (TZQuery* q : {qrPapUsu, qrPapPRJ}) {
        q->Close();
        q->ParamByName(QStringLiteral("codfil")).SetValue(qrPap->FieldByName(QStringLiteral("CODFIL")).Value());
        q->ParamByName(QStringLiteral("sequen")).SetValue(qrPap->FieldByName(QStringLiteral("SEQUEN")).Value());
        q->Open();
    }
    if (qrPapUsu->FieldByName(QStringLiteral("nrousu")).AsInteger() >= 1) {
        MostraMensagem(QStringLiteral("Papel não pode ser excluído. Há usuário(s) vinculado(s) a este papel!"),
                       QStringLiteral("Atenção"), 0);
        return;
    }
    if (qrPapPRJ->FieldByName(QStringLiteral("nroprj")).AsInteger() >= 1) {
        MostraMensagem(QStringLiteral("Papel não pode ser excluído. Há projeto(s) vinculado(s) a este papel!"),
                       QStringLiteral("Atenção"), 0);
        return;
    }
    try {
        if (qrPap->State() != TZDataSetState::dsBrowse)
            qrPap->Cancel();
        TTransacaoEscopo transacao(ConexaoPadrao());
        qrPap->Delete();
        qrPap->ApplyUpdates();
        transacao.Commit();
        qrPap->CommitUpdates();
    } catch (const Exception& e) {
        // The row comes back on screen: nothing was deleted.
        qrPap->CancelUpdates();
        MostraMensagem(QStringLiteral("Problemas ao excluir papel!"), QStringLiteral("Atenção"), 0, e.Message());
        return;
    }
    qrPap->Close();
    m_filialAberta = m_sequenciaAberta = QVariant();
    ReiniciaTela();
}

void TfrmCadastraPapeis::btDesfazClick()
{
    if (qrPap->Active()) {
        const bool alterado = qrPap->State() != TZDataSetState::dsBrowse || qrPap->UpdatesPending();
        if (alterado
            && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações ?"),
                              QStringLiteral("Abandono de alteração"), 3)
                   != idYes)
            return;
    }
    HabilitaEdicao(false);
    if (qrPap->Active()) {
        if (qrPap->State() != TZDataSetState::dsBrowse)
            qrPap->Cancel();
        qrPap->CancelUpdates();
    }
    qrPap->Close();
    btExcluir->setEnabled(false);
    DBDESPAP->clear();
    CorArvores(false);
    FormShow();
    luPapeis->setFocus();
}

void TfrmCadastraPapeis::keyPressEvent(QKeyEvent* e)
{
    if (!TeclaCadastro(this, e->key(), btDesfaz, [this] { btDesfazClick(); }, btOK, [this] { btOKClick(); }))
        QWidget::keyPressEvent(e);
}
