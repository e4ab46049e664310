// TfrmParceiro: the credit limit (who may type it, how a typed limit marks the credit as
// manual) and the tab "Credit Score": the points tree, the suggestions, and the committed
// and available amounts of the partner's CPF.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPAR.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace parceiro_tela;

namespace {
const QString GrupoSemSoma = QStringLiteral("Histórico compras na empresa");

// An amount as the tab shows it: two decimals with the Brazilian decimal comma.
QString Valor2(Currency v) { return v.ParaTextoFixo(2, QLatin1Char(',')); }

bool LeValor(const QString& texto, Currency& v)
{
    QString t = texto.trimmed();
    if (t.contains(QLatin1Char(',')))
        t.remove(QLatin1Char('.'));
    return Currency::Converte(t, v);
}
} // namespace

void TfrmParceiro::MontaAbaCreditScore()
{
    auto* l = qobject_cast<QVBoxLayout*>(tsCreditScore->layout());
    grSugestoes->hide();
    auto* pontos = new QGroupBox(QStringLiteral("Pontuação do Cliente"), tsCreditScore);
    tvPontos = new QTreeWidget(pontos);
    tvPontos->setObjectName(QStringLiteral("tvPontos"));
    tvPontos->setHeaderHidden(true);
    (new QVBoxLayout(pontos))->addWidget(tvPontos);
    auto* sugestoes = new QGroupBox(QStringLiteral("Sugestões para melhorar o credit score"), tsCreditScore);
    DBSugestoes = new QPlainTextEdit(sugestoes);
    DBSugestoes->setObjectName(QStringLiteral("DBSugestoes"));
    DBSugestoes->setReadOnly(true);
    (new QVBoxLayout(sugestoes))->addWidget(DBSugestoes);
    auto* limite = new QGroupBox(QStringLiteral("Limite de crédito"), tsCreditScore);
    auto* g = new QGridLayout(limite);
    const auto edit = [&](QLineEdit*& e, const char* nome, int linha, int coluna) {
        e = new QLineEdit(limite);
        e->setObjectName(QString::fromLatin1(nome));
        e->setAlignment(Qt::AlignRight);
        g->addWidget(e, linha, coluna);
    };
    int coluna = 0;
    for (const char* titulo : {"Crédito", "Máximo", "Comprometido", "Disponível"})
        g->addWidget(new QLabel(QString::fromUtf8(titulo), limite), 0, coluna++);
    g->addWidget(new QLabel(QStringLiteral("Limite"), limite), 1, 0);
    edit(DBLIMMAX, "DBLIMMAX", 1, 1);
    edit(DBLIMCOM, "DBLIMCOM", 1, 2);
    edit(DBLIMDIS, "DBLIMDIS", 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Prest. Máxima"), limite), 2, 0);
    edit(DBPREMAX, "DBPREMAX", 2, 1);
    edit(DBPRECOM, "DBPRECOM", 2, 2);
    edit(DBPREDIS, "DBPREDIS", 2, 3);
    // The manual-credit box belongs to the panel.
    DBEDICRE->setParent(limite);
    g->addWidget(DBEDICRE, 3, 0, 1, 4);
    for (QLineEdit* e : {DBLIMCOM, DBLIMDIS, DBPRECOM, DBPREDIS}) {
        e->setReadOnly(true);
        Pinta(e, QPalette::Button);
    }
    if (l) {
        l->insertWidget(0, pontos);
        l->insertWidget(1, sugestoes);
        l->insertWidget(2, limite);
    }
    VinculaCampo(DBLIMMAX, m_dm->Clientes, QStringLiteral("VALOR1"));
    VinculaCampo(DBPREMAX, m_dm->Clientes, QStringLiteral("LIMPAR"));
    VinculaCampo(DBSugestoes, m_dm->qrSugestoes, QStringLiteral("VALORES"));

    for (QLineEdit* e : {DBLIMMAX, DBPREMAX})
        connect(e, &QLineEdit::textEdited, this, [this] { DBLIMMAXChange(); });
    connect(DBLIMMAX, &QLineEdit::editingFinished, this, [this] { RecalculaDisponivel(DBLIMMAX, DBLIMCOM, DBLIMDIS); });
    connect(DBPREMAX, &QLineEdit::editingFinished, this, [this] { RecalculaDisponivel(DBPREMAX, DBPRECOM, DBPREDIS); });
    connect(DBVALOR1, &QLineEdit::editingFinished, this, [this] { DBVALOR1Exit(); });
    connect(Fichario, &QTabWidget::currentChanged, this, [this](int i) {
        if (Fichario->widget(i) == tsCreditScore)
            CreditScoreShow();
    });
}

// At the end of a load: the limit as loaded, and who may type it.
void TfrmParceiro::PreparaCredito()
{
    m_valor1Carregado = m_dm->Clientes->FieldByName(QStringLiteral("VALOR1")).AsString();
    Ficha3Show();
}

void TfrmParceiro::Ficha3Show()
{
    if (EditCodigo->text().trimmed() == QLatin1String("0"))
        return;
    const bool ok = TemPermissao(378) && m_dm->ConfigTexto(QStringLiteral("LIMCREDITO_SOMALIM")) == QLatin1String("F")
                    && PodeAlterarParceiro();
    for (QLineEdit* e : {DBVALOR1, DBVALLIM}) {
        e->setEnabled(ok);
        Pinta(e, ok && TemPermissao(1) ? QPalette::Base : QPalette::Button);
    }
    cb_CobSpc->setEnabled(ok);
}

void TfrmParceiro::DBVALOR1Exit()
{
    if (!Fichario->isTabVisible(Fichario->indexOf(tsCreditScore)) || !m_dm->Clientes->Active()
        || m_dm->Clientes->IsEmpty())
        return;
    GravaVinculoDe(DBVALOR1);
    if (m_novo) {
        if (DBVALOR1->isEnabled() && DBEDICRE->isEnabled()) {
            Grava("EDICRE", QStringLiteral("T"));
            DBEDICRE->setChecked(true);
        }
        return;
    }
    if (!DBVALOR1->isEnabled())
        return;
    const Currency agora = m_dm->Clientes->FieldByName(QStringLiteral("VALOR1")).AsCurrency();
    Currency antes;
    if (!m_valor1Carregado.isEmpty() && !Currency::Converte(m_valor1Carregado, antes))
        return;
    if (agora == antes)
        return;
    EditaCliente();
    if (DBEDICRE->isEnabled()) {
        Grava("EDICRE", QStringLiteral("T"));
        DBEDICRE->setChecked(true);
    }
}

void TfrmParceiro::DBLIMMAXChange()
{
    if (!Editavel(m_dm->Clientes) || !m_creditScore)
        return;
    Grava("EDICRE", QStringLiteral("T"));
    DBEDICRE->setChecked(true);
}

void TfrmParceiro::RecalculaDisponivel(QLineEdit* maximo, QLineEdit* comprometido, QLineEdit* disponivel)
{
    if (maximo->text().trimmed().isEmpty() || comprometido->text().trimmed().isEmpty())
        return;
    Currency m, c;
    if (LeValor(maximo->text(), m) && LeValor(comprometido->text(), c))
        disponivel->setText(Valor2(m - c));
}

void TfrmParceiro::CreditScoreShow()
{
    const bool ok = m_dm->ConfigTexto(QStringLiteral("LIMCREDITO_SOMALIM")) == QLatin1String("F") && PodeAlterarParceiro();
    DBLIMMAX->setEnabled(ok);
    CarregaCreditScore();
}

void TfrmParceiro::CarregaCreditScore()
{
    TdmParceiro* dm = m_dm;
    TZQuery* cli = dm->Clientes;
    if (!cli->Active() || cli->IsEmpty() || Campo("FLGTIP") != QLatin1String("0") || !m_creditScore)
        return;
    // 1.
    const QString filcli = Campo("FILCLI");
    const QString codcli = CodigoParceiroArmazenado(Campo("CODCLI"));
    if (Campo("EDICRE").isEmpty())
        Grava("EDICRE", dm->ValorEdicaoCredito());
    // 2, 3. The points: groups with the sum of their items.
    tvPontos->clear();
    const QList<TPontoCredito> pontos = dm->PontosCreditScore(filcli, codcli);
    if (pontos.isEmpty()) {
        MostraMensagem(QStringLiteral("Não há dados de Pontos para este Parceiro"), QStringLiteral("Erro"), 0);
    } else {
        QList<QPair<QTreeWidgetItem*, Currency>> grupos;
        for (const TPontoCredito& p : pontos) {
            if (p.nivel == 0) {
                grupos << qMakePair(new QTreeWidgetItem(tvPontos, {p.descricao}), Currency());
                continue;
            }
            if (grupos.isEmpty())
                grupos << qMakePair(new QTreeWidgetItem(tvPontos, {QString()}), Currency());
            new QTreeWidgetItem(grupos.last().first, {p.descricao + QStringLiteral(" (") + p.pontos + QLatin1Char(')')});
            Currency v;
            if (Currency::Converte(p.pontos, v))
                grupos.last().second += v;
        }
        for (auto& [no, soma] : grupos)
            if (no->text(0).trimmed() != GrupoSemSoma)
                no->setText(0, no->text(0) + QStringLiteral(" (") + soma.ParaTexto() + QLatin1Char(')'));
        tvPontos->expandAll();
    }
    // 4.
    dm->AbreSugestoes(filcli, codcli);
    // 5, 6. Committed and available amounts of the CPF.
    Currency divida;
    const QString numdoc = Campo("NUMDOC").trimmed();
    if (numdoc.isEmpty())
        MostraMensagem(QStringLiteral("O campo CPF deve ser preenchido."), QStringLiteral("Erro"), 0);
    else
        dm->DividaCpf(numdoc, divida);
    DBLIMCOM->setText(Valor2(divida));
    DBLIMDIS->clear();
    RecalculaDisponivel(DBLIMMAX, DBLIMCOM, DBLIMDIS);
    DBPRECOM->clear();
    DBPREDIS->clear();
    // 7.
    const bool p45 = TemPermissao(45);
    DBEDICRE->setEnabled(p45);
    for (QLineEdit* e : {DBLIMMAX, DBPREMAX}) {
        e->setReadOnly(!p45);
        Pinta(e, p45 ? QPalette::Base : QPalette::Button);
    }
}
