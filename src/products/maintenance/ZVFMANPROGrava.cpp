// The save of TfrmManPro (OK, F12, "Salvar"): the checks of the seven result sets in their order,
// each stopping at the first problem with its message, tab and cell; then the writing in one
// transaction (TdmManPro::AplicaAlteracoes), the purchase-simulation queue, and back to filtering.
// The rules of a row are plain functions (ZVUManProGrava.h); here the sets are walked.
#include "ZVFMANPRO.h"

#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFAtualizaIFC.h"
#include "ZVFMANPROComum.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUManProGrava.h"
#include "ZVUMensagem.h"

#include <QComboBox>
#include <QSet>
#include <QTabWidget>
#include <array>

using namespace ManProTela;

namespace {

// A check that stopped the save, with where it leads the user (no grid: no tab switch, no
// focus).
struct TFalhaTelaManPro {
    TFalhaGravaManPro falha;
    QWidget* aba = nullptr;
    TZGrade* grade = nullptr;
    explicit operator bool() const { return falha.Falhou(); }
};

TLeCampoManPro Leitor(TZQuery* q)
{
    return [q](const char* campo) {
        const TZField* f = q->FindField(QLatin1String(campo));
        return f ? f->Value() : QVariant();
    };
}

bool EmEdicao(const TZQuery* q) { return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert; }

void Edita(TZQuery* q)
{
    if (!EmEdicao(q))
        q->Edit();
}

// Step 2: the grade rows (a null "Usa bônus?" of a row whose units pass becomes 'F').
TFalhaGravaManPro ChecaGrade(TZQuery* q)
{
    for (q->First(); !q->Eof(); q->Next()) {
        TFalhaGravaManPro f = ChecaUnidadesGradeManPro(Leitor(q));
        if (f.Falhou())
            return f;
        TZField& bonus = q->FieldByName(QStringLiteral("USABON"));
        if (bonus.IsNull()) {
            Edita(q);
            bonus.SetAsString(QStringLiteral("F"));
            q->Post();
        }
        f = ChecaBonusGradeManPro(Leitor(q));
        if (f.Falhou())
            return f;
    }
    return {};
}

// Step 3: the loaded grade references, each once whatever its case, none empty.
TFalhaGravaManPro ChecaReferencias(TZQuery* q)
{
    QSet<QString> vistas;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString referencia = q->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed().toUpper();
        if (vistas.contains(referencia))
            return {S("Referência de produto duplicada."), 1, QStringLiteral("REFPRO")};
        if (referencia.isEmpty())
            return {S("Favor preencher a referência do produto"), 2, QStringLiteral("REFPRO")};
        vistas.insert(referencia);
    }
    return {};
}

TFalhaGravaManPro ChecaLinhas(TZQuery* q, const std::function<TFalhaGravaManPro(const TLeCampoManPro&)>& regra)
{
    if (!q->Active())
        return {};
    for (q->First(); !q->Eof(); q->Next())
        if (const TFalhaGravaManPro f = regra(Leitor(q)); f.Falhou())
            return f;
    return {};
}

// Step 5: a price row without an ideal discount takes 0.
void AjustaPrecos(TZQuery* q)
{
    if (!q->Active())
        return;
    for (q->First(); !q->Eof(); q->Next()) {
        TZField& desconto = q->FieldByName(QStringLiteral("DESIDE"));
        if (!desconto.IsNull())
            continue;
        Edita(q);
        desconto.SetAsFloat(0);
        q->Post();
    }
}

// Steps 6.5 and 6.6: backslashes become slashes in the four descriptions; apostrophes blanks in
// all but the online-store one.
void LimpaDescricoes(TZQuery* q)
{
    const auto troca = [q](const char* campo, const std::function<QString(const QString&)>& limpa) {
        TZField* f = q->FindField(QLatin1String(campo));
        if (!f || f->IsNull())
            return;
        const QString limpo = limpa(f->AsString());
        if (limpo == f->AsString())
            return;
        Edita(q);
        f->SetAsString(limpo);
        q->Post();
    };
    for (const char* c : {"DESMAT", "ESPMAT", "DESECF", "DESWEB"})
        troca(c, SemBarrasManPro);
    for (const char* c : {"DESMAT", "ESPMAT", "DESECF"})
        troca(c, SemApostrofosManPro);
}

// Step 6: the product rows.
TFalhaGravaManPro ChecaProdutos(TZQuery* q, const std::function<QString(const QString&)>& descricaoSitIpi)
{
    if (!q->Active())
        return {};
    for (q->First(); !q->Eof(); q->Next()) {
        if (const TFalhaGravaManPro f = ChecaProdutoServicoManPro(Leitor(q)); f.Falhou())
            return f;
        LimpaDescricoes(q);
        if (const TFalhaGravaManPro f = ChecaProdutoTributosManPro(Leitor(q), descricaoSitIpi); f.Falhou())
            return f;
    }
    return {};
}

// Step 8: every gap of every supplier-tax row, together.
QString LacunasImpostosFornecedor(TZQuery* q)
{
    QString r;
    if (!q->Active())
        return r;
    for (q->First(); !q->Eof(); q->Next())
        r += LacunasImpostoFornecedorManPro(Leitor(q));
    return r;
}

// The text the IPI situation's list shows for a code (the code itself when it lists none).
QString DescricaoSitIpi(TfrmManPro& j, const QString& codigo)
{
    if (const QComboBox* c = j.EditorGrade(QStringLiteral("DBSITIPI")))
        for (int i = 0; i < c->count(); ++i)
            if (c->itemData(i).toString().trimmed() == codigo)
                return c->itemText(i);
    return codigo;
}

// Steps 2 to 8, in order; the first problem found.
TFalhaTelaManPro ChecaConjuntos(TfrmManPro& j)
{
    TdmManPro* dm = j.Dm();
    if (auto f = ChecaGrade(dm->qrDin_ProdutoGra); f.Falhou())
        return {f, j.tabGrade, j.GridProdutosGrade};
    if (auto f = ChecaReferencias(dm->qrDin_ProdutoGra); f.Falhou())
        return {f, j.tabGrade, j.GridProdutosGrade};
    if (auto f = ChecaLinhas(dm->qrDin_Saldo, ChecaSaldoManPro); f.Falhou())
        return {f, j.tabSaldo, j.GridSaldo};
    AjustaPrecos(dm->qrDin_Precos);
    const auto descricao = [&j](const QString& codigo) { return DescricaoSitIpi(j, codigo); };
    if (auto f = ChecaProdutos(dm->qrDin_Produto, descricao); f.Falhou())
        return {f, j.tabProdutos, j.GridProdutos};
    if (auto f = ChecaLinhas(dm->qrDin_Impostos, ChecaImpostoManPro); f.Falhou())
        return {f, j.tabImpostosEst, j.GridIE};
    const QString lacunas = LacunasImpostosFornecedor(dm->qrDin_ImpostosFornecedor);
    if (!lacunas.isEmpty())
        return {{lacunas, 1, QString()}, j.tabImpostosFornecedor, nullptr};
    return {};
}

// The display of the open result sets frozen while the save walks and writes them.
class TCongelaManPro {
public:
    explicit TCongelaManPro(TdmManPro* dm)
    {
        for (TConjuntoManPro c : {TConjuntoManPro::Grade, TConjuntoManPro::Produto, TConjuntoManPro::Saldo, TConjuntoManPro::Fornecedor,
                                  TConjuntoManPro::Precos, TConjuntoManPro::Impostos, TConjuntoManPro::ImpostosFornecedor})
            if (TZQuery* q = dm->Conjunto(c); q->Active()) {
                q->DisableControls();
                m_conjuntos << q;
            }
    }
    ~TCongelaManPro()
    {
        for (TZQuery* q : m_conjuntos)
            q->EnableControls();
    }
    TCongelaManPro(const TCongelaManPro&) = delete;
    TCongelaManPro& operator=(const TCongelaManPro&) = delete;

private:
    QList<TZQuery*> m_conjuntos;
};

} // namespace

bool TfrmManPro::GravaAlteracoes(QObject* origem)
{
    // The tab changes below run their handling without a sender, so the caller is not needed.
    Q_UNUSED(origem);
    // 1. A typed value reaches its row.
    SaiDoControle();
    if (!m_dm->qrDin_ProdutoGra->Active())
        return false;
    TFalhaTelaManPro falha;
    {
        TCongelaManPro congela(m_dm);
        // 2 to 8.
        falha = ChecaConjuntos(*this);
        // 9. Every change in one transaction; an error leaves the sets open with every change
        // pending and goes on up.
        if (!falha) {
            pc_Tabelas->setCurrentWidget(tabGrade);
            m_dm->AplicaAlteracoes();
        }
    }
    if (falha) {
        // The tab of a row-less message shows before it (the supplier-tax report).
        if (!falha.grade && falha.aba == tabImpostosFornecedor)
            pc_Tabelas->setCurrentWidget(falha.aba);
        MostraMensagem(falha.falha.mensagem, kAviso, falha.falha.tipo);
        if (falha.grade && !falha.falha.campo.isEmpty())
            LevaAoCampo(falha.aba, falha.grade, falha.falha.campo);
        return false;
    }
    // 10. The sets closed; 11. the purchase simulations that wait worked; 12. back to filtering.
    m_dm->FechaAposGravar();
    try {
        TfrmAtualizaIFC::AbreSeHouverPendencias(this);
    } catch (...) {
        HabilitaEdicao(false);
        HabilitaAjusteReposicao();
        throw;
    }
    HabilitaEdicao(false);
    HabilitaAjusteReposicao();
    return true;
}

void TfrmManPro::LevaAoCampo(QWidget* aba, TZGrade* grade, const QString& campo)
{
    pc_Tabelas->setCurrentWidget(aba);
    TZQuery* q = grade->DataSet();
    if (!q || !q->Active() || q->RecNo() < 1)
        return;
    grade->setFocus();
    for (int s = 0; s < grade->Modelo()->columnCount(); ++s) {
        const int c = grade->Modelo()->CampoDaColuna(s);
        if (c >= 0 && MesmoCampo(q->Fields(c).FieldName(), campo)) {
            grade->setCurrentIndex(grade->Modelo()->index(q->RecNo() - 1, s));
            break;
        }
    }
}
