// The search of TfrmManPro ("&Pesquisar", F4): the panel's checks, the statements of the
// seven result sets (TdmManPro), their grids prepared and the window put into editing.
#include "ZVFMANPRO.h"

#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFMANPROComum.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesTela.h"
#include "ZVUMensagem.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <algorithm>

using namespace ManProTela;

void TfrmManPro::bt_PesquisarClick()
{
    if (!bt_Pesquisar->isEnabled())
        return;
    // 1. The checks, with the focus moved on and the grade tab in front.
    SaiDoControle();
    pc_Tabelas->setCurrentWidget(tabGrade);
    if (!ChecaFiltros())
        return;
    // 2. The conditions (which of them take part is the data module's rule).
    const TFiltroManPro filtro = Filtro();
    if (!ConfereNumeros(filtro))
        return;
    // 3 to 5. What a search replaces is closed, the statements built, the grade and product
    // sets opened with their look-ups.
    m_dm->FechaResultados();
    m_dm->MontaPesquisa(filtro);
    GridProdutosGrade->setEnabled(false);
    const bool achou = m_dm->AbreGradeProduto();
    // 6. The look-up editors' texts from the product rows; the set back at its first row.
    TextosEditoresProduto();
    // 7. Class titles from the configuration; the adjustment field follows the tab.
    TitulosClasses(GridProdutos, true);
    HabilitaAjusteReposicao();
    // 8 to 12.
    PreparaGrades(achou);
    // 13.
    if (!m_podeAlterar)
        TravaPainelDireito();
}

// A number text of the tax filters that is not a number is refused before any statement runs.
bool TfrmManPro::ConfereNumeros(const TFiltroManPro& f)
{
    const TCampoNumericoManPro campo = CampoNumericoInvalidoManPro(f);
    if (campo == TCampoNumericoManPro::Nenhum)
        return true;
    MostraMensagem(MensagemNumeroInvalidoManPro(campo), kAviso, 1);
    const QList<QPair<TCampoNumericoManPro, QLineEdit*>> controles{
        {TCampoNumericoManPro::MvaDe, edMVAFiltro1},  {TCampoNumericoManPro::MvaAte, edMVAFiltro2},
        {TCampoNumericoManPro::MvaC04, edtMVACOMP4},  {TCampoNumericoManPro::MvaC07, edtMVACOMP7},
        {TCampoNumericoManPro::MvaC12, edtMVACOMP12}, {TCampoNumericoManPro::Fcp, edtPERFCP}};
    pc_Filtros->setCurrentWidget(tabImpostosEstaduais);
    for (const auto& [c, controle] : controles)
        if (c == campo) {
            static_cast<QScrollArea*>(tabImpostosEstaduais)->ensureWidgetVisible(controle);
            controle->setFocus();
        }
    return false;
}

// The brand editor takes the brand name of a row whose producer and brand item are found
// among the brands, the stock-account editors the title of a row's account found among the
// accounts; the product set is walked once, undrawn, and left at its first row.
void TfrmManPro::TextosEditoresProduto()
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!q->Active())
        return;
    const auto texto = [q](const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); };
    const auto procura = [](TZQuery* consulta, const QStringList& campos, const QStringList& valores, const char* resultado) {
        if (!consulta->Active() || std::any_of(valores.begin(), valores.end(), [](const QString& v) { return v.trimmed().isEmpty(); }))
            return QString();
        QVariantList chave;
        for (const QString& v : valores)
            chave << v;
        const QVariant achado = consulta->Lookup(campos, chave, QString::fromLatin1(resultado));
        return achado.isNull() ? QString() : achado.toString();
    };
    const auto poe = [this](const char* editor, const QString& valor) {
        if (!valor.isEmpty())
            EditorGrade(QString::fromLatin1(editor))->setEditText(valor);
    };
    const QStringList conta{QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), QStringLiteral("TIPCTA")};
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        poe("DBMARCA", procura(m_dm->qr_MarcaProdutor, {QStringLiteral("FILMAR"), QStringLiteral("CODMAR"), QStringLiteral("ITEMAR")},
                               {texto("FILMAR"), texto("CODMAR"), texto("ITEMAR")}, "DESMAR"));
        poe("DBVENEST", procura(m_dm->qr_CTA_VENEST, conta,
                                {texto("FILCTA_VENEST"), texto("SEQCTA_VENEST"), texto("TIPCTA_VENEST")}, "TITCTA"));
        poe("DBCOMEST", procura(m_dm->qr_CTA_COMEST, conta,
                                {texto("FILCTA_COMEST"), texto("SEQCTA_COMEST"), texto("TIPCTA_COMEST")}, "TITCTA"));
    }
    q->First();
    q->EnableControls();
}

// Without grade items: the message, and only the product set stays open. With them: the
// other sets, the locked columns, the fuel-code column, the formats and editing.
void TfrmManPro::PreparaGrades(bool achou)
{
    AplicaEditoresConsulta();
    if (!achou) {
        MostraMensagem(S("Nenhum produto satisfaz a condição."), kAviso, 1);
    } else {
        GridProdutosGrade->setEnabled(true);
        GridProdutosGrade->setFocus();
        m_dm->AbreDemais();
        TitulosClasses(gd_Fornecedor, false);
        AplicaEditoresConsulta();
        TravaSomenteLeitura();
    }
    ColunaANP();
    const auto vazio = [this](TConjuntoManPro c) {
        TZQuery* q = m_dm->Conjunto(c);
        return !q->Active() || q->IsEmpty();
    };
    if (!(vazio(TConjuntoManPro::Grade) && vazio(TConjuntoManPro::Saldo) && vazio(TConjuntoManPro::Fornecedor)
          && vazio(TConjuntoManPro::Precos) && vazio(TConjuntoManPro::Produto))) {
        FormatosResultados();
        HabilitaEdicao(true);
    }
    FormatosImpostos();
    PreparaEdicao();
}

// Products may not be changed here: the whole right panel locked but for Cancel.
void TfrmManPro::TravaPainelDireito()
{
    HabilitaPainel(pn_Dir, 1);
    HabilitaPainel(pn_Dir, 0);
    bt_Cancelar->setEnabled(true);
}
