// The register's "Importar Integração de Compras": the dialog copies a purchase of the
// integration tables into a new purchase, and the register prepares itself around it.
#include "ZVFCDCOM.h"
#include "ZVDCDCOM.h"
#include "ZVFLCPDI.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QGroupBox>

namespace {
QString N(const char* nome) { return QString::fromLatin1(nome); }
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }
QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsString(); }
bool Editando(TZQuery* q) { return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert; }
} // namespace

// Runs the dialog, then works on the purchase it left in qrDin_Compra. The preparation needs that
// dataset in edit or insert state, because it writes fields; reopening the supplier needs only a
// current row.
void TfrmRegCompras::mi_ImportarIntComprasClick()
{
    IntegracaoEscolhida.clear();
    // 1. A new purchase: the order links gathered for it start empty.
    m_dm->qr_Produto->Close();
    m_dm->Pedido2->SQL().Clear();
    int resultado = 0;
    bool vinculou = false;
    {
        TfrmImportaPedCompra dialogo(this);
        resultado = dialogo.exec();
        // Read while the dialog still exists, since it is destroyed at the end of this block and
        // the result is used further down.
        vinculou = dialogo.PedidoVinculado();
    }
    // Cancelling keeps PedidoVinculado and CompraNova as they were, but qr_Produto stays closed
    // and the Pedido2 SQL stays empty.
    if (resultado != QDialog::Accepted) {
        IntegracaoEscolhida.clear();
        return;
    }
    // The imported purchase's own links decide whether the save settles order items, as
    // linking them with "&Pedido" does.
    PedidoVinculado = vinculou;
    TZQuery* c = m_dm->qrDin_Compra;
    // 2.
    if (c->Active() && Editando(c)) {
        PreparaCompraIntegracao();
        // Totals come after the preparation, which is what adds the items.
        SomaTotaisItens();
        m_dm->AbreEnderecos(Txt(c, "FILFOR"), Txt(c, "CODFOR"));
        m_dm->qrEnd->First();
        const std::pair<const char*, QComboBox*> combos[] = {
            {"INCOJU", DBComboINCOJU}, {"INTPJU", DBComboINTPJU}, {"INTPMU", DBComboINTPMU}, {"CODSET", DBComboCODSET}};
        // A code that came with the purchase is kept, and a combo with no entries leaves its field
        // blank; otherwise the first entry becomes the default.
        for (const auto& [campo, combo] : combos) {
            if (!Txt(c, campo).trimmed().isEmpty() || combo->count() == 0)
                continue;
            combo->setCurrentIndex(0);
            // Without item data the code is taken from the text after the last tab: "Geral\t12"
            // gives "12", and a text with no tab is used whole.
            const QVariant codigo = combo->itemData(0).isValid() ? combo->itemData(0)
                                                                 : QVariant(combo->itemText(0).section(QLatin1Char('\t'), -1).trimmed());
            TdmRegCompras::DefineForcado(*c, N(campo), codigo);
        }
        TZQuery* cfg = m_dm->qrCFG;
        if (!cfg->Active())
            cfg->Open();
        if (!m_dm->CTA->Active())
            m_dm->CTA->Open();
        if (!cfg->IsEmpty()) {
            // Held false until all four account fields are written, so code that tests the flag
            // does not react to a half-filled account.
            m_dm->ReacaoContaAtiva = false;
            TdmRegCompras::DefineForcado(*c, N("TITCTA"), F(cfg, "TITCTA").Value());
            TdmRegCompras::DefineForcado(*c, N("FILCTA"), F(cfg, "FILCTA_MER_REV").Value());
            TdmRegCompras::DefineForcado(*c, N("SEQCTA"), F(cfg, "SEQCTA_MER_REV").Value());
            TdmRegCompras::DefineForcado(*c, N("TIPCTA"), F(cfg, "TIPCTA_MER_REV").Value());
            m_dm->ReacaoContaAtiva = true;
        }
        RenumeraLinhas(0, false);
    }
    // 3.
    TZQuery* forn = m_dm->Fornecedor;
    if (c->Active() && !c->IsEmpty()) {
        // Closed first so that the reopening runs the query with the new supplier keys.
        forn->Close();
        forn->ParamByName(N("FILFOR")).SetValue(F(c, "FILFOR").Value());
        forn->ParamByName(N("CODFOR")).SetValue(F(c, "CODFOR").Value());
        forn->Open();
    }
    CompraNova = true;
}

// The header goes to the screen before the items are added, and the log is shown last, once every
// product row has been tried.
void TfrmRegCompras::PreparaCompraIntegracao()
{
    TZQuery* c = m_dm->qrDin_Compra;
    // 1.
    AbreCentroDeCustos();
    AbreCentrodeResultados();
    AbreContasContabeis();
    // 2.
    for (QWidget* w : std::initializer_list<QWidget*>{btIncluiItem, btExcluiItem, btIncluiParcela, btExcluiParcela, btSugereParcela,
                                                      ckSemCompromisso, ck_TipoRateio})
        w->setEnabled(true);
    btCalcula->setEnabled(CompraNova);
    // Only this button may be null; the other widgets are used unchecked.
    if (btRateio)
        btRateio->setEnabled(CompraNova);
    // 3.
    InicializaCentroDeResultados();
    InicializaCentroDeCustos();
    CalculaPercentuaisDeResultados();
    CalculaPercentuaisDeContas();
    // 4.
    DBCODFOR->setText(Txt(c, "CODFOR"));
    edNroSerie->setText(Txt(c, "CODSER"));
    edSubserie->setText(Txt(c, "SUBSER"));
    {
        // Filling the number must not fire the edit's own signals; the blocker ends with this
        // block.
        const QSignalBlocker b(edNroNota);
        edNroNota->setText(Txt(c, "NUMNOT"));
    }
    // Setting text from code does not make the field lose focus, so its exit handling is called
    // directly, after the supplier code is in place.
    DBCODFORExit();
    DefineModoTela(true, true);
    luEndChange();
    DefineCoresCabecalho(true, true);
    // 5.
    QStringList erros;
    bool avisou = false;
    TZQuery* q = m_dm->qr_Produto;
    if (q->Active()) {
        const int n = q->RecordCount();
        for (int i = 1; i <= n; ++i) {
            // Record numbers start at 1, hence the loop from 1 to n inclusive.
            q->SetRecNo(i);
            const QString referencia = Txt(q, "REFPRO").trimmed();
            // A product without a reference is logged with its CODMAT and skipped; the remaining
            // rows still go in.
            if (referencia.isEmpty())
                erros << QStringLiteral("Referência não encontrado:") + Txt(q, "CODMAT");
            else
                IncluiItem(referencia, QString(), false);
            // The size counts the two-character line breaks: two messages of 1999 characters make
            // 4000 and warn, while 1998 and 1999 make 3999 and do not. The flag limits the warning
            // to one per import.
            if (!avisou && erros.join(QStringLiteral("\r\n")).size() > 3999) {
                avisou = true;
                MostraMensagem(QStringLiteral("Log de Erro estourou seu limite máximo, será truncado informações"),
                               QStringLiteral("Erro"), 0);
            }
        }
        q->First();
    }
    // 6.
    ModoCompra = QStringLiteral("I");
    // With no errors this empties the memo, removing the log of an earlier import.
    MemoError->setPlainText(erros.join(QStringLiteral("\r\n")));
}
