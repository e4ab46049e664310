// TfrmParceiro: the tab "SPC": the credit-bureau details of a natural person (origin,
// employment, residence, consultations, income, possessions, stores and the spouse's
// employment), bound to the partner's ZV_SPC row. The times are typed in years and months
// (the spinners of the save's controls) and stored in months by the save.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCVinculo.h"
#include "ZVDCDPAR.h"
#include "ZVUDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace parceiro_tela;

namespace {
// Phones and area codes: digits only.
void SoDigitos(QLineEdit* e)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}
} // namespace

void TfrmParceiro::MontaAbaSpc()
{
    QWidget* ficha = pcSPC->widget(0);
    auto* l = qobject_cast<QVBoxLayout*>(ficha->layout());
    TZQuery* spc = m_dm->SPC;
    int posicao = 0;
    const auto grupo = [&](const QString& titulo) {
        auto* g = new QGroupBox(titulo, ficha);
        auto* f = new QFormLayout(g);
        if (l)
            l->insertWidget(posicao++, g);
        return std::make_pair(g, f);
    };
    const auto edit = [&](QGroupBox* g, QFormLayout* f, const QString& rotulo, const char* campo, bool digitos = false) {
        auto* e = new QLineEdit(g);
        e->setObjectName(QStringLiteral("DBSPC_") + QString::fromLatin1(campo));
        if (digitos)
            SoDigitos(e);
        f->addRow(rotulo, e);
        VinculaCampo(e, spc, QString::fromLatin1(campo));
        return e;
    };
    const auto marca = [&](QGroupBox* g, QFormLayout* f, const QString& rotulo, const char* campo) {
        auto* c = new QCheckBox(rotulo, g);
        c->setObjectName(QStringLiteral("DBSPC_") + QString::fromLatin1(campo));
        f->addRow(c);
        VinculaCampo(c, spc, QString::fromLatin1(campo));
        m_marcasSpc << c;
        return c;
    };
    // The occupations are filled when the tab shows (the lists open with the window).
    const QStringList ocupacoes, codigos;
    const auto combo = [&](QGroupBox* g, QFormLayout* f, const QString& rotulo, const char* campo, const QStringList& itens,
                           const QStringList& valores) {
        auto* c = new QComboBox(g);
        c->setObjectName(QStringLiteral("DBSPC_") + QString::fromLatin1(campo));
        c->addItems(itens);
        f->addRow(rotulo, c);
        VinculaCampo(c, spc, QString::fromLatin1(campo))->DefineValoresCombo(itens, valores);
        return c;
    };

    // A time in years and months: the two spinners of the save's controls on one row.
    const auto tempo = [&](QGroupBox* g, QFormLayout* f, const QString& rotulo, QSpinBox* ano, QSpinBox* mes) {
        auto* w = new QWidget(g);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(ano);
        h->addWidget(mes);
        h->addStretch();
        f->addRow(rotulo, w);
    };
    const QString tempoServico = QStringLiteral("Tempo de Serviço");

    auto [origem, fOrigem] = grupo(QStringLiteral("Origem"));
    edit(origem, fOrigem, QStringLiteral("Nacionalidade:"), "NACION");
    edit(origem, fOrigem, QStringLiteral("Naturalidade:"), "CIDNAS");
    auto [atual, fAtual] = grupo(QStringLiteral("Emprego Atual"));
    edit(atual, fAtual, QStringLiteral("CTPS:"), "CARPRO");
    edit(atual, fAtual, QStringLiteral("Série:"), "SERCAR");
    edit(atual, fAtual, QStringLiteral("Empresa:"), "FIRATU");
    m_ocupacoesSpc << combo(atual, fAtual, QStringLiteral("Cargo Ocupado:"), "CODOCU", ocupacoes, codigos);
    edit(atual, fAtual, QStringLiteral("Salário Base:"), "SALBAS");
    edit(atual, fAtual, QStringLiteral("Nome do Superior Imediato:"), "NOMSUP");
    edit(atual, fAtual, QStringLiteral("Endereço:"), "ENDERE");
    edit(atual, fAtual, QStringLiteral("Complemento:"), "COMPLE");
    edit(atual, fAtual, QStringLiteral("DDD:"), "NUMCOD", true);
    edit(atual, fAtual, QStringLiteral("Telefone:"), "NUMTEL", true);
    tempo(atual, fAtual, tempoServico, se_AnoTra, se_MesTra);
    auto [anterior, fAnterior] = grupo(QStringLiteral("Emprego Anterior"));
    edit(anterior, fAnterior, QStringLiteral("Empresa:"), "FIRANT");
    auto [residencia, fResidencia] = grupo(QStringLiteral("Residência"));
    combo(residencia, fResidencia, QStringLiteral("Tipo:"), "TIPRES",
          {QStringLiteral("Alugada"), QStringLiteral("Financiada"), QStringLiteral("Própria"),
           QStringLiteral("Mora com parentes"), QStringLiteral("Mora no trabalho"), QStringLiteral("Não Informada")},
          {"0", "1", "2", "3", "4", "5"});
    edit(residencia, fResidencia, QStringLiteral("Valor:"), "ALUFIN");
    tempo(residencia, fResidencia, QStringLiteral("Tempo de Moradia"), se_AnoMor, se_MesMor);
    auto [consultas, fConsultas] = grupo(QStringLiteral("Consultas *"));
    marca(consultas, fConsultas, QStringLiteral("Talão de Cheques"), "CON_TC");
    marca(consultas, fConsultas, QStringLiteral("SPC"), "CONSPC");
    marca(consultas, fConsultas, QStringLiteral("Local da Residência"), "CON_LR");
    marca(consultas, fConsultas, QStringLiteral("Local de Trabalho"), "CON_LT");
    auto [renda, fRenda] = grupo(QStringLiteral("Informações Financeiras Adicionais"));
    edit(renda, fRenda, QStringLiteral("Número de Dependentes:"), "NUMDEP", true);
    fRenda->addRow(new QLabel(QStringLiteral("Outras Rendas:"), renda));
    edit(renda, fRenda, QStringLiteral("Origem:"), "ORIRED");
    edit(renda, fRenda, QStringLiteral("Valor:"), "VLRRED");
    auto [possui, fPossui] = grupo(QStringLiteral("Possui:"));
    cbTEM_TC = combo(possui, fPossui, QStringLiteral("Talão de cheques:"), "TEM_TC",
                     {QStringLiteral("Não tem"), QStringLiteral("Comum"), QStringLiteral("Especial")}, {"F", "T", "E"});
    marca(possui, fPossui, QStringLiteral("Cartão de Crédito"), "TEM_CC");
    marca(possui, fPossui, QStringLiteral("Automóvel"), "TEMAUT");
    marca(possui, fPossui, QStringLiteral("Cartão da Loja"), "CARLOJ");
    auto [lojas, fLojas] = grupo(QStringLiteral("Lojas onde compra a crédito"));
    edit(lojas, fLojas, QStringLiteral("1ª Loja:"), "NOMLO1");
    edit(lojas, fLojas, QStringLiteral("Endereço:"), "ENDLO1");
    edit(lojas, fLojas, QStringLiteral("2ª Loja:"), "NOMLO2");
    edit(lojas, fLojas, QStringLiteral("Endereço:"), "ENDLO2");

    // The spouse's data (the name, birth date and CPF of the partner row, typed on the
    // relatives' tab) and the spouse's employment.
    auto* lConjuge = new QHBoxLayout(gbConjugeSPC);
    lConjuge->setContentsMargins(0, 0, 0, 0);
    auto* dados = new QGroupBox(QStringLiteral("Dados do Cônjuge"), gbConjugeSPC);
    dados->setObjectName(QStringLiteral("gbDadosConjuge"));
    auto* fDados = new QFormLayout(dados);
    const auto mostra = [&](const QString& rotulo, const char* campo) {
        auto* e = new QLineEdit(dados);
        e->setObjectName(QStringLiteral("DBSPC_CLI_") + QString::fromLatin1(campo));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        fDados->addRow(rotulo, e);
        VinculaCampo(e, m_dm->Clientes, QString::fromLatin1(campo));
    };
    mostra(QStringLiteral("Nome:"), "CONJUG");
    mostra(QStringLiteral("Nascimento:"), "NASCON");
    mostra(QStringLiteral("CPF:"), "DOCCON");
    edit(dados, fDados, QStringLiteral("CTPS:"), "CARPRC");
    edit(dados, fDados, QStringLiteral("Série:"), "SERCAC");
    edit(dados, fDados, QStringLiteral("RG:"), "RGCONJ");
    tempo(dados, fDados, QStringLiteral("Tempo de Casado"), se_AnoCas, se_MesCas);
    auto* emprego = new QGroupBox(QStringLiteral("Emprego do Cônjuge"), gbConjugeSPC);
    emprego->setObjectName(QStringLiteral("gbEmpregoConjuge"));
    auto* fEmprego = new QFormLayout(emprego);
    edit(emprego, fEmprego, QStringLiteral("Empresa:"), "FIRCON");
    m_ocupacoesSpc << combo(emprego, fEmprego, QStringLiteral("Cargo Ocupado:"), "CONOCU", ocupacoes, codigos);
    edit(emprego, fEmprego, QStringLiteral("Salário Base:"), "SALBAC");
    edit(emprego, fEmprego, QStringLiteral("Endereço:"), "ENDCO1");
    edit(emprego, fEmprego, QStringLiteral("Complemento:"), "ENDCO2");
    edit(emprego, fEmprego, QStringLiteral("DDD:"), "NUMCOC", true);
    edit(emprego, fEmprego, QStringLiteral("Telefone:"), "TELCON", true);
    tempo(emprego, fEmprego, tempoServico, se_AnoAnt, se_MesAnt);
    lConjuge->addWidget(dados);
    lConjuge->addWidget(emprego);

    // Years 0 to 999 and months 0 to 12.
    for (QSpinBox* s : {se_AnoTra, se_AnoMor, se_AnoCas, se_AnoAnt})
        s->setRange(0, 999);
    for (QSpinBox* s : {se_MesTra, se_MesMor, se_MesCas, se_MesAnt})
        s->setRange(0, 12);

    connect(Fichario, &QTabWidget::currentChanged, this, [this](int i) {
        if (Fichario->widget(i) == tsSPC)
            Ficha4Show();
    });
}

void TfrmParceiro::Ficha4Show()
{
    if (TZQuery* o = m_dm->Ocupacoes; o->Active())
        for (QComboBox* c : m_ocupacoesSpc) {
            if (c->count() > 0)
                continue;
            QStringList itens, valores;
            for (int i = 0; i < o->RecordCount(); ++i) {
                itens << o->ValorLinha(i, o->IndiceCampo(QStringLiteral("DESOCU"))).toString();
                valores << o->ValorLinha(i, o->IndiceCampo(QStringLiteral("CODTAB"))).toString();
            }
            c->addItems(itens);
            if (auto* v = c->findChild<TZVinculoCampo*>()) {
                v->DefineValoresCombo(itens, valores);
                v->Mostra();
            }
        }
    TZQuery* spc = m_dm->SPC;
    if (!spc->Active() || spc->IsEmpty())
        return;
    const auto poe = [spc](const char* campo) {
        if (spc->State() == TZDataSetState::dsBrowse)
            spc->Edit();
        spc->FieldByName(QString::fromLatin1(campo)).SetValue(QStringLiteral("F"));
    };
    const QString cheque = spc->FieldByName(QStringLiteral("TEM_TC")).AsString();
    if (cheque != QLatin1String("T") && cheque != QLatin1String("F") && cheque != QLatin1String("E")) {
        poe("TEM_TC");
        cbTEM_TC->setCurrentIndex(0);
    }
    for (const char* c : {"TEM_CC", "CARLOJ", "TEMAUT", "CONSPC", "CON_LR", "CON_LT", "CON_TC"}) {
        const QString v = spc->FieldByName(QString::fromLatin1(c)).AsString();
        if (v != QLatin1String("T") && v != QLatin1String("F"))
            poe(c);
    }
    for (QCheckBox* c : m_marcasSpc)
        if (auto* v = c->findChild<TZVinculoCampo*>())
            v->Mostra();
}
