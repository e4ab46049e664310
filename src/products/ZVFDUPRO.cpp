#include "ZVFDUPRO.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDUPRO.h"
#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmDuplicaProduto* frmDuplicaProduto = nullptr;

TfrmDuplicaProduto* CriaFrmDuplicaProduto()
{
    if (!frmDuplicaProduto)
        frmDuplicaProduto = new TfrmDuplicaProduto();
    return frmDuplicaProduto;
}

static TRegistraCriacaoInicial s_registro(302, "frmDuplicaProduto", [](QObject*) -> QObject* { return CriaFrmDuplicaProduto(); });

namespace {
const QString Aviso = QStringLiteral("Aviso");
QString Campo(const char* c) { return QString::fromLatin1(c); }
} // namespace

TfrmDuplicaProduto::TfrmDuplicaProduto(QWidget* pai, TdmDuplicaProduto* dm)
    : QDialog(pai), m_dm(dm ? dm : CriaDmDuplicaProduto())
{
    setObjectName(QStringLiteral("frmDuplicaProduto"));
    setWindowTitle(QStringLiteral("Duplicação de Produtos"));
    setModal(true);
    auto* principal = new QVBoxLayout(this);
    auto* ident = new QGroupBox(QStringLiteral("Identificação"), this);
    auto* li = new QVBoxLayout(ident);
    const auto campo = [&](const QString& rotulo, const QString& nome, int tamanho) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(new QLabel(rotulo, ident));
        auto* e = new QLineEdit(ident);
        e->setObjectName(nome);
        e->setMaxLength(tamanho);
        linha->addWidget(e, 1);
        li->addLayout(linha);
        return e;
    };
    ed_Refbas = campo(QStringLiteral("Referência Básica:"), QStringLiteral("ed_Refbas"), 15);
    ed_Desmat = campo(QStringLiteral("Descrição:"), QStringLiteral("ed_Desmat"), 60);
    ed_Espmat = campo(QStringLiteral("Especificação:"), QStringLiteral("ed_Espmat"), 60);
    principal->addWidget(ident);

    auto* grade = new QGroupBox(QStringLiteral("Grade"), this);
    auto* lg = new QHBoxLayout(grade);
    gd_Gra = new TZGrade(grade);
    gd_Gra->setObjectName(QStringLiteral("gd_Gra"));
    gd_Gra->SetSelected({QStringLiteral("DUPLIC\t6\tDuplicar\tF"), QStringLiteral("GRAATI\t3\t\tT"),
                         QStringLiteral("NOVREF\t20\tReferência\tF"), QStringLiteral("NOMDIV\t20\tDivisão\tT"),
                         QStringLiteral("NOMSUB\t20\tSubdivisão\tT")});
    gd_Gra->DefineColunaMarca(QStringLiteral("DUPLIC"));
    gd_Gra->DefineColunaFigura(QStringLiteral("GRAATI"), [](const QVariant& v) { return v.toString() == QLatin1String("F") ? 9 : 50; });
    gd_Gra->AllowInsert = false;
    gd_Gra->AllowDelete = false;
    gd_Gra->SetDataSet(m_dm->qr_Gra);
    gd_Gra->SetColunasFixas(2);
    lg->addWidget(gd_Gra, 1);
    auto* botoes = new QVBoxLayout;
    const auto botao = [&](const QString& nome, const QString& dica) {
        auto* b = new QToolButton(grade);
        b->setObjectName(nome);
        b->setToolTip(dica);
        b->setText(dica);
        botoes->addWidget(b);
        return b;
    };
    bt_InverterSelecao = botao(QStringLiteral("bt_InverterSelecao"), QStringLiteral("Inverter a seleção"));
    bt_MarcaTodos = botao(QStringLiteral("bt_MarcaTodos"), QStringLiteral("Marcar todas"));
    bt_DesmarcarTodos = botao(QStringLiteral("bt_DesmarcarTodos"), QStringLiteral("Desmarcar todas"));
    botoes->addStretch();
    lg->addLayout(botoes);
    principal->addWidget(grade, 1);
    rt_Scripts = new QTextEdit(this);
    rt_Scripts->setObjectName(QStringLiteral("rt_Scripts"));
    rt_Scripts->setVisible(false);
    principal->addWidget(rt_Scripts);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    bt_Desfaz = new QPushButton(QStringLiteral("&Cancelar"), this);
    bt_Desfaz->setToolTip(QStringLiteral("Cancelar edição do registro. Via teclado use Esc"));
    bt_Ok = new QPushButton(QStringLiteral("  O&K"), this);
    bt_Ok->setToolTip(QStringLiteral("Gravar o registro. Via teclado use F12"));
    bt_Ok->setAutoDefault(false);
    bt_Desfaz->setAutoDefault(false);
    rodape->addWidget(bt_Desfaz);
    rodape->addWidget(bt_Ok);
    principal->addLayout(rodape);

    connect(bt_InverterSelecao, &QToolButton::clicked, this, [this] { Marca(0); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { Marca(1); });
    connect(bt_DesmarcarTodos, &QToolButton::clicked, this, [this] { Marca(2); });
    connect(bt_Desfaz, &QPushButton::clicked, this, &QDialog::reject);
    connect(bt_Ok, &QPushButton::clicked, this, &TfrmDuplicaProduto::Ok);
}

TfrmDuplicaProduto::~TfrmDuplicaProduto()
{
    if (frmDuplicaProduto == this)
        frmDuplicaProduto = nullptr;
}

bool TfrmDuplicaProduto::Prepara(const QString& filial, const QString& codigo)
{
    m_filmat = filial;
    m_codmat = codigo;
    m_codigo = 0;
    rt_Scripts->clear();
    m_dm->AbreOrigem(filial, codigo);
    const double proximo = ObtemProximoCodigo(true, QStringLiteral("PRO"), QStringLiteral("Produto"), m_dm->qr_Prox,
                                              QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), FilialAtual, 5, true);
    if (proximo <= 0) {
        m_dm->FechaTabelas();
        return false;
    }
    m_codigo = int(proximo);
    ed_Refbas->setText(FilialAtual + QString::number(m_codigo));
    ed_Desmat->setText(m_dm->qr_Pro->FieldByName(QStringLiteral("DESMAT")).AsString());
    ed_Espmat->setText(m_dm->qr_Pro->FieldByName(QStringLiteral("ESPMAT")).AsString());
    try {
        m_tipoReferencia = m_dm->TipoReferencia();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro na abertura da tabela de configuração:\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        m_tipoReferencia = 0;
    }
    m_dm->qr_Gra->First();
    ed_Refbas->setFocus();
    return true;
}

int TfrmDuplicaProduto::Duplica(const QString& filial, const QString& codigo)
{
    if (!Prepara(filial, codigo))
        return 0;
    return exec() == QDialog::Accepted ? m_codigo : 0;
}

void TfrmDuplicaProduto::done(int r)
{
    m_dm->FechaTabelas();
    QDialog::done(r);
}

void TfrmDuplicaProduto::Marca(int modo)
{
    TZQuery& g = *m_dm->qr_Gra;
    if (!g.Active() || g.IsEmpty())
        return;
    g.CheckBrowseMode();
    const int atual = g.RecNo();
    g.DisableControls();
    for (g.First(); !g.Eof(); g.Next()) {
        const bool marcado = g.FieldByName(Campo("DUPLIC")).AsString() == QLatin1String("T");
        const bool novo = modo == 0 ? !marcado : modo == 1;
        if (novo == marcado)
            continue;
        g.Edit();
        g.FieldByName(Campo("DUPLIC")).SetAsString(novo ? QStringLiteral("T") : QStringLiteral("F"));
        g.Post();
    }
    if (atual > 0)
        g.SetRecNo(atual);
    g.EnableControls();
}

bool TfrmDuplicaProduto::Confere(bool& todos)
{
    const QString refbas = ed_Refbas->text().trimmed();
    if (refbas.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a referência básica para o novo produto!"), Aviso, 1);
        ed_Refbas->setFocus();
        return false;
    }
    if (ed_Desmat->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a descrição do novo produto!"), Aviso, 1);
        ed_Desmat->setFocus();
        return false;
    }
    if (m_dm->ContaReferenciaBasica(ed_Refbas->text()) >= 1) {
        MostraMensagem(QStringLiteral("Referência básica ") + refbas + QStringLiteral(" já existe!"), Aviso, 1);
        ed_Refbas->setFocus();
        return false;
    }
    if (m_dm->ContaReferenciaGrade(ed_Refbas->text()) >= 1) {
        MostraMensagem(QStringLiteral("Referência ") + refbas + QStringLiteral(" já utilizada como referência de grade para outro produto!"),
                       Aviso, 1);
        ed_Refbas->setFocus();
        return false;
    }
    TZQuery& g = *m_dm->qr_Gra;
    todos = true;
    bool algum = false;
    QString problema;
    QSet<QString> vistas;
    const int atual = g.RecNo();
    g.DisableControls();
    for (g.First(); !g.Eof() && problema.isEmpty(); g.Next()) {
        if (g.FieldByName(Campo("DUPLIC")).AsString() != QLatin1String("T")) {
            todos = false;
            continue;
        }
        algum = true;
        const QString ref = g.FieldByName(Campo("NOVREF")).AsString().trimmed();
        if (!ref.isEmpty() && m_dm->ContaReferenciaGrade(ref) >= 1)
            problema = QStringLiteral("Referência ") + ref + QStringLiteral(" já existe!");
        else if (!ref.isEmpty() && vistas.contains(ref))
            // Two marked items typed with one reference would break the unique reference.
            problema = QStringLiteral("Referência repetida: ") + ref;
        else if (ref.isEmpty() && m_tipoReferencia != 2 && m_tipoReferencia != 3)
            problema = QStringLiteral("Existem itens de grade sem referência.");
        vistas.insert(ref);
    }
    if (atual > 0)
        g.SetRecNo(atual);
    g.EnableControls();
    if (problema.isEmpty() && !algum)
        problema = QStringLiteral("Selecione ao menos um item de grade!");
    if (!problema.isEmpty()) {
        MostraMensagem(problema, Aviso, 1);
        gd_Gra->setFocus();
        return false;
    }
    return true;
}

void TfrmDuplicaProduto::Ok()
{
    GravaEdicaoPendente(this);
    TZQuery& g = *m_dm->qr_Gra;
    if (!g.Active())
        return;
    try {
        g.CheckBrowseMode();
    } catch (const Exception& e) {
        if (!dynamic_cast<const EAbort*>(&e))
            MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    bool todos = true;
    if (!Confere(todos))
        return;
    TDuplicacaoProduto d;
    d.filmat = m_filmat;
    d.codmat = m_codmat;
    d.novaFilial = FilialAtual;
    d.novoCodigo = PreencheEsquerda(QString::number(m_codigo), QLatin1Char(' '), 5);
    d.refbas = ed_Refbas->text();
    d.desmat = ed_Desmat->text();
    d.espmat = ed_Espmat->text();
    for (g.First(); !g.Eof(); g.Next())
        d.itens << TDuplicacaoProduto::Item{g.FieldByName(Campo("CODCOR")).Value(), g.FieldByName(Campo("CODTAM")).Value(),
                                            g.FieldByName(Campo("NOVREF")).AsString(),
                                            g.FieldByName(Campo("DUPLIC")).AsString() == QLatin1String("T")};
    g.First();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        rt_Scripts->clear();
        const QStringList comandos = m_dm->MontaComandos(d);
        m_dm->Executa(comandos, [this](const QString& c) { rt_Scripts->append(c + QStringLiteral("\r\n\r\n")); });
    } catch (const Exception& e) {
        QApplication::restoreOverrideCursor();
        MostraMensagem(QStringLiteral("Erro ao duplicar produto!\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    QApplication::restoreOverrideCursor();
    accept();
}

void TfrmDuplicaProduto::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        if (bt_Ok->isEnabled())
            bt_Ok->click();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !gd_Gra->hasFocus() && !gd_Gra->isAncestorOf(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
