// The product window's page "C&omplementos" (the stock accounts that take the product's
// cost on purchase and on sale, the budget freight subsidy, decimal quantities) and the
// "Editar" of the online-store description.
#include "Zvfcdpro.h"

#include "ZVDCDPRO.h"
#include "ZVFEDIHTML.h"
#include "ZVNavegadorDescricao.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Tested before each Edit() in this file, so a record already being edited or inserted keeps its
// state and its pending values.
bool EmEdicao(const TZQuery& q) { return q.State() == TZDataSetState::dsEdit || q.State() == TZDataSetState::dsInsert; }

// The accounts of a look-up query as combo items: the title shown, the key kept (branch,
// sequence, type); an empty first item clears the account.
void PreencheContas(QComboBox* combo, TZQuery& contas)
{
    combo->clear();
    combo->addItem(QString());
    // With the look-up closed, the combo still holds its blank item, so index 0 stays valid for
    // the caller.
    if (!contas.Active())
        return;
    for (contas.First(); !contas.Eof(); contas.Next())
        combo->addItem(contas.FieldByName(QStringLiteral("TITCTA")).AsString(),
                       QStringList{contas.FieldByName(QStringLiteral("CODFIL")).AsString(),
                                   contas.FieldByName(QStringLiteral("SEQUEN")).AsString(),
                                   contas.FieldByName(QStringLiteral("TIPCTA")).AsString()});
}
} // namespace

void TfrmProduto::MontaPaginaComplementos()
{
    tsComplementos = new QWidget(pcProduto);
    tsComplementos->setObjectName(QStringLiteral("tsComplementos"));
    auto* l = new QVBoxLayout(tsComplementos);
    auto* outros = new QGroupBox(QStringLiteral("Outros"), tsComplementos);
    auto* f = new QFormLayout(outros);
    DBVENEST = new QComboBox(outros);
    DBVENEST->setObjectName(QStringLiteral("DBVENEST"));
    DBCOMEST = new QComboBox(outros);
    DBCOMEST->setObjectName(QStringLiteral("DBCOMEST"));
    db_SUBFRE = new QLineEdit(outros);
    db_SUBFRE->setObjectName(QStringLiteral("db_SUBFRE"));
    chDECIMA = new QCheckBox(QStringLiteral("Usa Decimais"), outros);
    chDECIMA->setObjectName(QStringLiteral("chDECIMA"));
    f->addRow(QStringLiteral("Conta de Estoque para Custo na Venda:"), DBVENEST);
    f->addRow(QStringLiteral("Conta de Estoque para Custo na Compra:"), DBCOMEST);
    f->addRow(QStringLiteral("Subsídio do Frete Orçamento (%)"), db_SUBFRE);
    f->addRow(chDECIMA);
    l->addWidget(outros);
    l->addStretch();
    // The page goes right after tsCaracteristicas, so that page must already be in pcProduto, and
    // must have a layout, since the button below is added to it.
    pcProduto->insertTab(pcProduto->indexOf(tsCaracteristicas) + 1, tsComplementos, QStringLiteral("C&omplementos"));

    bt_Editar = new QPushButton(QStringLiteral("Editar"), tsCaracteristicas);
    bt_Editar->setObjectName(QStringLiteral("bt_Editar"));
    tsCaracteristicas->layout()->addWidget(bt_Editar);

    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so refilling the
    // combos in MostraComplementos never writes back to the product.
    connect(DBVENEST, &QComboBox::activated, this, [this] { ContaEstoqueEscolhida(DBVENEST, QStringLiteral("VENEST")); });
    connect(DBCOMEST, &QComboBox::activated, this, [this] { ContaEstoqueEscolhida(DBCOMEST, QStringLiteral("COMEST")); });
    connect(db_SUBFRE, &QLineEdit::editingFinished, this, [this] { SubsidioFreteSaiu(); });
    // The box's new value reaches the product only after the click's rule ran.
    connect(chDECIMA, &QCheckBox::clicked, this, [this](bool marcado) {
        // Must come before DECIMA is written: ZeraMultiploFracionario acts only while the product
        // still holds "T", which tells a click that switches decimals off from one that switches
        // them on.
        ZeraMultiploFracionario();
        TZQuery& pro = *m_dm->Produto;
        if (!m_editando || !pro.Active())
            return;
        if (!EmEdicao(pro))
            pro.Edit();
        pro.FieldByName(QStringLiteral("DECIMA")).SetAsString(marcado ? QStringLiteral("T") : QStringLiteral("F"));
    });
    connect(bt_Editar, &QPushButton::clicked, this, [this] { EditaDescricao(); });
}

// The load and every refresh of the header show the accounts, the subsidy and the switch.
void TfrmProduto::MostraComplementos()
{
    TZQuery& pro = *m_dm->Produto;
    // The suffix picks the product's three key fields: "VENEST" reads FILCTA_VENEST, SEQCTA_VENEST
    // and TIPCTA_VENEST. The parts are compared as text, in the order PreencheContas stored them.
    const auto mostraConta = [&](QComboBox* combo, TZQuery* contas, const QString& sufixo) {
        PreencheContas(combo, *contas);
        const QStringList chave{pro.FieldByName(QStringLiteral("FILCTA_") + sufixo).AsString(),
                                pro.FieldByName(QStringLiteral("SEQCTA_") + sufixo).AsString(),
                                pro.FieldByName(QStringLiteral("TIPCTA_") + sufixo).AsString()};
        // Item 0 is the blank one and carries no key, so the search starts at 1. A product without
        // an account, or with one absent from the list, shows blank while its fields stay as they
        // are.
        int indice = 0;
        for (int i = 1; i < combo->count(); ++i)
            if (combo->itemData(i).toStringList() == chave)
                indice = i;
        combo->setCurrentIndex(indice);
    };
    if (!pro.Active()) {
        DBVENEST->clear();
        DBCOMEST->clear();
        db_SUBFRE->clear();
        // setChecked does not emit clicked, so showing the switch runs neither the multiples rule
        // nor a write to DECIMA.
        chDECIMA->setChecked(false);
        return;
    }
    mostraConta(DBVENEST, m_dm->qr_CTA_VENEST, QStringLiteral("VENEST"));
    mostraConta(DBCOMEST, m_dm->qr_CTA_COMEST, QStringLiteral("COMEST"));
    db_SUBFRE->setText(pro.FieldByName(QStringLiteral("SUBFRE")).DisplayText());
    chDECIMA->setChecked(pro.FieldByName(QStringLiteral("DECIMA")).AsString() == QLatin1String("T"));
}

void TfrmProduto::ContaEstoqueEscolhida(QComboBox* combo, const QString& sufixo)
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    if (!EmEdicao(pro))
        pro.Edit();
    // The blank item gives an empty list, and all three key fields are then set to null together,
    // so no partial key remains.
    const QStringList chave = combo->currentText().isEmpty() ? QStringList() : combo->currentData().toStringList();
    pro.FieldByName(QStringLiteral("FILCTA_") + sufixo).SetValue(chave.isEmpty() ? QVariant() : QVariant(chave.value(0)));
    pro.FieldByName(QStringLiteral("SEQCTA_") + sufixo).SetValue(chave.isEmpty() ? QVariant() : QVariant(chave.value(1)));
    pro.FieldByName(QStringLiteral("TIPCTA_") + sufixo).SetValue(chave.isEmpty() ? QVariant() : QVariant(chave.value(2)));
}

// Runs when the edit line is left or Enter is pressed. The field, not the typed text, is what gets
// checked, and the line is then rewritten from it.
void TfrmProduto::SubsidioFreteSaiu()
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    if (!EmEdicao(pro))
        pro.Edit();
    TZField& subfre = pro.FieldByName(QStringLiteral("SUBFRE"));
    try {
        subfre.SetEditText(db_SUBFRE->text().trimmed());
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
        // Text the field rejects leaves it null, so both range checks below are skipped and only
        // one message appears.
        subfre.Clear();
    }
    // Clearing the field also keeps the checks apart: -5 fails the first and becomes null, so the
    // second skips it. Both 0 and 100 are accepted; 100.5 is refused by the second.
    const auto recusa = [&](const QString& mensagem) {
        MostraMensagem(mensagem, QStringLiteral("Aviso"), 1);
        if (!EmEdicao(pro))
            pro.Edit();
        subfre.Clear();
    };
    if (!subfre.IsNull() && subfre.AsCurrency() < Currency())
        recusa(QStringLiteral("Subsídio do Frete para Orçamento (%) não pode ser negativo"));
    if (!subfre.IsNull() && subfre.AsCurrency() > Currency(100))
        recusa(QStringLiteral("Subsídio do Frete para Orçamento (%) não pode ser maior que 100 %"));
    // Shows the field's own formatting, or an empty line after a refusal.
    db_SUBFRE->setText(subfre.DisplayText());
}

void TfrmProduto::ZeraMultiploFracionario()
{
    TZQuery& grade = *m_dm->Grade;
    TZQuery& pro = *m_dm->Produto;
    if (!grade.Active() || !pro.Active())
        return;
    // Only the click that switches decimals off: the product still reads them on.
    if (pro.FieldByName(QStringLiteral("DECIMA")).AsString() != QLatin1String("T"))
        return;
    // Bound controls stay still during the walk; the bookmark then brings back the user's row. The
    // catch lets both be restored after an error too.
    grade.DisableControls();
    const TZBookmark marca = grade.GetBookmark();
    try {
        for (grade.First(); !grade.Eof(); grade.Next()) {
            const Currency multiplo = grade.FieldByName(QStringLiteral("QTDMUL")).AsCurrency();
            // Bruto is the amount as an integer scaled by Escala, so a zero remainder means a
            // whole multiple: 3 is kept, while 2.5 leaves half of Escala and is set to 0.
            if (multiplo.Bruto() % Currency::Escala == 0)
                continue;
            if (!EmEdicao(grade))
                grade.Edit();
            grade.FieldByName(QStringLiteral("QTDMUL")).SetAsInteger(0);
            // Each row is posted on its own, so an error ends the walk but leaves the rows already
            // posted at zero.
            grade.Post();
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
    }
    grade.GotoBookmark(marca);
    grade.EnableControls();
}

void TfrmProduto::LimpaNavegador() { wbDescricao->Navega(QStringLiteral("about:blank")); }

void TfrmProduto::EditaDescricao()
{
    TfrmEditorHTML editor(this);
    const bool postgres = m_dm->Conexao()->Provider() == TZProvider::PostgreSQL;
    QString resultado;
    // Cancelling and confirming an empty text end the same way: the page shown and the stored
    // description stay unchanged.
    if (!editor.EditaHTML(wbDescricao->Html(), postgres ? -1 : 4000, resultado, QStringLiteral("Observações do E-Commerce"))
        || resultado.isEmpty())
        return;
    LimpaNavegador();
    wbDescricao->CarregaHtml(resultado);
    // On PostgreSQL the text only waits in m_descricaoWeb and the product is not put into edit
    // here; on other providers it goes straight into the product's DESDET field.
    if (postgres) {
        // Written after the product's transaction.
        m_descricaoWeb = resultado;
        return;
    }
    TZQuery& pro = *m_dm->Produto;
    if (!EmEdicao(pro))
        pro.Edit();
    pro.FieldByName(QStringLiteral("DESDET")).SetAsString(resultado);
}
