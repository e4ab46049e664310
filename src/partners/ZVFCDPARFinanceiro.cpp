// TfrmParceiro: the financial sub-tabs beside "Geral" (bank accounts, fidelity, bonus,
// credit references), the tab "&Meu Código" (a supplier's electronic-order settings per
// branch), the three partner references (linked partner, default referrer, guarantor), the
// CNAE code, the default plan, bearer and seller, and the observations.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPAR.h"
#include "ZVDDOMIN.h"
#include "ZVFCNAE.h"
#include "ZVFLCPAR.h"
#include "ZVRtf.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace parceiro_tela;

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString EmailInvalido = QStringLiteral("O endereço de e-mail digitado não é válido.");

// These values index the Referencias table and the parallel arrays in ResolveReferencia and
// SaiCodigoReferencia. Changing a number or its order means changing all of those arrays in the
// same way.
enum { RefVinculo = 0, RefIndicador = 1, RefFiador = 2 };

// Creates the button as a child of pai, which owns it, and appends it to the given layout. The
// caller makes the connection, so the order of calls is the order of the buttons on the bar.
QPushButton* Botao(QWidget* pai, QBoxLayout* l, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    l->addWidget(b);
    return b;
}

// Unlike Botao, this leaves the button outside any layout. The caller must place it.
QToolButton* Reticencias(QWidget* pai, const char* nome)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    return b;
}

// Keeps the digits in their order and drops the rest: "(11) 3333-4444" gives "1133334444", and a
// text without digits gives an empty string.
QString SoDigitos(const QString& s)
{
    QString d;
    for (const QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}
} // namespace

// Meant to run once per window. The steps create widgets, add connections and wrap the AfterOpen
// handlers already set on the datasets, so a second run would stack a second set of all three.
void TfrmParceiro::MontaFinanceiroComplementos()
{
    MontaContasBancarias();
    MontaBonusFinanceiro();
    MontaMeuCodigo();
    MontaReferenciasParceiro();
    MontaCnae();
    MontaReferenciasCredito();
    MontaObservacoes();
}

// The tab must arrive without a layout, because one is installed on it here. The grid works
// directly on qr_cbp, and its cell changes are passed to ContaBancariaAlterada by field name.
void TfrmParceiro::MontaContasBancarias()
{
    // Bank accounts.
    auto* lContas = new QVBoxLayout(ts_ContasBancarias);
    auto* barraContas = new QHBoxLayout;
    bt_incluir = Botao(ts_ContasBancarias, barraContas, "bt_incluir", QStringLiteral("Inclui"),
                       QStringLiteral("Incluir nova Conta Bancária"));
    bt_excluir = Botao(ts_ContasBancarias, barraContas, "bt_excluir", QStringLiteral("Exclui"),
                       QStringLiteral("Excluir Conta Bancária"));
    barraContas->addStretch();
    lContas->addLayout(barraContas);
    gd_cbp = new TZGrade(ts_ContasBancarias);
    gd_cbp->setObjectName(QStringLiteral("gd_cbp"));
    gd_cbp->SetDataSet(m_dm->qr_cbp);
    lContas->addWidget(gd_cbp);
    // Each entry is tab-separated: field, a number, title and a flag. The flag is T just for
    // DATINC and ATU_EM, the two fields that the AfterOpen handler below also makes read-only.
    gd_cbp->SetSelected({QStringLiteral("DESEND\t30\tEndereço\tF"), QStringLiteral("CODBCO\t5\tCódigo Banco\tF"),
                         QStringLiteral("NUMAGE\t8\tAgência\tF"), QStringLiteral("DIGAGE\t4\tDígito Agência\tF"),
                         QStringLiteral("CTACRR\t12\tConta\tF"), QStringLiteral("DIGCRR\t4\tDígito Conta\tF"),
                         QStringLiteral("DIGA_C\t4\tDígito Agência/Conta\tF"), QStringLiteral("DATINC\t10\tData Inclusão\tT"),
                         QStringLiteral("ATU_EM\t10\tData Atualização\tT"), QStringLiteral("TIPCON\t14\tTipo da Conta\tF"),
                         QStringLiteral("CONJUN\t8\tConta Conjunta?\tF")});
    // The list offers the address text but delivers CHVEND, so right after a choice DESEND holds a
    // key. ContaBancariaAlterada then swaps that key for the address text.
    gd_cbp->DefineEditorColuna(QStringLiteral("DESEND"), Consulta(m_dm->qr_end, "CHVEND", "DESEND"));
    TZEditorColuna tipoConta;
    tipoConta.tipo = TZEditorColuna::ecLista;
    // itens and valores are matched by position: choosing "Poupança" stores P. A new account type
    // needs an entry in both lists at the same place.
    tipoConta.itens = {QStringLiteral("Conta Corrente"), QStringLiteral("Poupança"), QStringLiteral("Judicial")};
    tipoConta.valores = {QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("J")};
    gd_cbp->DefineEditorColuna(QStringLiteral("TIPCON"), tipoConta);
    gd_cbp->DefineColunaMarca(QStringLiteral("CONJUN"));
    // This callback changes colours only. What can be typed is decided by the fields' ReadOnly
    // flag, so a new read-only column needs both.
    gd_cbp->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo == QLatin1String("DATINC") || campo == QLatin1String("ATU_EM"))
            a.fundo = QApplication::palette().color(QPalette::Button);
        else if (campo == QLatin1String("DESEND") || campo == QLatin1String("CODBCO") || campo == QLatin1String("NUMAGE")
                 || campo == QLatin1String("CTACRR"))
            a.fundo = QApplication::palette().color(QPalette::ToolTipBase);
    };
    // The handler already set on the query is kept and called first, so this window adds to it
    // instead of replacing it. The read-only flags are set again at each opening.
    auto abertoCbp = m_dm->qr_cbp->AfterOpen;
    m_dm->qr_cbp->AfterOpen = [abertoCbp](TZQuery& q) {
        if (abertoCbp)
            abertoCbp(q);
        for (const char* c : {"DATINC", "ATU_EM"})
            q.FieldByName(QString::fromLatin1(c)).ReadOnly = true;
    };
    connect(bt_incluir, &QPushButton::clicked, this, [this] { bt_incluirClick(); });
    connect(bt_excluir, &QPushButton::clicked, this, [this] { bt_excluirClick(); });
    // The model reports a column index, which is checked against the field count before it is
    // turned into a name. The name goes on in upper case because ContaBancariaAlterada compares it
    // with "DESEND" exactly.
    connect(gd_cbp->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        TZQuery* q = m_dm->qr_cbp;
        if (campo >= 0 && campo < q->FieldCount())
            ContaBancariaAlterada(q->Fields(campo).FieldName().toUpper());
    });
    connect(pg_fin, &QTabWidget::currentChanged, this, [this] { pg_finChange(); });
}

// Both edits are bound to the partner row through VinculaCampo. MAXBON can be typed, while VENBON
// is shown only: it is read-only and also takes no focus, so the Tab key passes it by.
void TfrmParceiro::MontaBonusFinanceiro()
{
    // Bonus ceiling and the accumulated sales for bonus.
    auto* fBonus = new QFormLayout(ts_FinBonus);
    DBMAXBON = new QLineEdit(ts_FinBonus);
    DBMAXBON->setObjectName(QStringLiteral("DBMAXBON"));
    DBVENBON = new QLineEdit(ts_FinBonus);
    DBVENBON->setObjectName(QStringLiteral("DBVENBON"));
    DBVENBON->setReadOnly(true);
    DBVENBON->setFocusPolicy(Qt::NoFocus);
    DBVENBON->setToolTip(QStringLiteral("Valor acumulado de vendas atual para resgate de bônus"));
    fBonus->addRow(QStringLiteral("Quantidade máxima de bônus:"), DBMAXBON);
    fBonus->addRow(QStringLiteral("Valor de vendas para bônus"), DBVENBON);
    VinculaCampo(DBMAXBON, m_dm->Clientes, QStringLiteral("MAXBON"));
    VinculaCampo(DBVENBON, m_dm->Clientes, QStringLiteral("VENBON"));
}

// Needs tsMeuCodigo to have its QVBoxLayout already and grMeuCodigo to exist. The button bar is
// inserted above what the layout holds and the password line goes below it.
void TfrmParceiro::MontaMeuCodigo()
{
    // The dataset handlers hold this guarded pointer instead of a plain this. If the window is
    // destroyed while the query still has the handlers, they find it null and do nothing.
    QPointer<TfrmParceiro> eu(this);
    // Electronic-order settings ("Meu Código"). The FTP password is typed in a masked edit
    // below the grid, which never shows it.
    auto* lMeu = qobject_cast<QVBoxLayout*>(tsMeuCodigo->layout());
    auto* barraMeu = new QHBoxLayout;
    bt_inc = Botao(tsMeuCodigo, barraMeu, "bt_inc", QStringLiteral("Inclui"), QString());
    bt_del = Botao(tsMeuCodigo, barraMeu, "bt_del", QStringLiteral("Exclui"), QString());
    barraMeu->addStretch();
    lMeu->insertLayout(0, barraMeu);
    auto* linhaSenha = new QHBoxLayout;
    linhaSenha->addWidget(new QLabel(QStringLiteral("Senha FTP:"), tsMeuCodigo));
    ed_SenhaFTP = new QLineEdit(tsMeuCodigo);
    ed_SenhaFTP->setObjectName(QStringLiteral("ed_SenhaFTP"));
    ed_SenhaFTP->setEchoMode(QLineEdit::Password);
    linhaSenha->addWidget(ed_SenhaFTP);
    linhaSenha->addStretch();
    lMeu->addLayout(linhaSenha);
    grMeuCodigo->SetSelected({QStringLiteral("CODFIL\t5\tFilial\tF"), QStringLiteral("MEUCOD\t12\tMeu Código\tF"),
                              QStringLiteral("ENDFTP\t20\tEndereço FTP\tF"), QStringLiteral("USUFTP\t12\tUsuário FTP\tF"),
                              QStringLiteral("MASNOT\t15\tMáscara de Nota Fiscal\tF"),
                              QStringLiteral("MASPED\t15\tPath para envio\tF"),
                              QStringLiteral("MASRET\t15\tMáscara de Retorno\tF")});
    grMeuCodigo->DefineEditorColuna(QStringLiteral("CODFIL"), Consulta(m_dm->qrFiliais, "CODFIL", "NOMFIL"));
    grMeuCodigo->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        a.fundo = QApplication::palette().color(campo == QLatin1String("CODFIL") ? QPalette::ToolTipBase : QPalette::Base);
    };
    TZQuery* edi = m_dm->qr_clixfil;
    // A new row takes the key of the partner on screen, which ties it to that partner.
    // ConfirmaExclusaoMeuCodigo later compares these same two fields.
    edi->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        q.FieldByName(QStringLiteral("FILCLI")).SetValue(eu->Campo("FILCLI"));
        q.FieldByName(QStringLiteral("CODCLI")).SetValue(eu->Campo("CODCLI"));
    };
    // Copies SENFTP of the current row into the edit, or empties it when the query is closed or
    // has no rows. Without this, the password of the previous row would stay on screen and could
    // be written into the next one.
    const auto mostraSenha = [eu](TZQuery& q) {
        if (!eu)
            return;
        const QSignalBlocker b(eu->ed_SenhaFTP);
        eu->ed_SenhaFTP->setText(q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("SENFTP")).AsString() : QString());
    };
    // The password edit is not bound to the dataset, so it must be refreshed at each event that
    // can change the current row: scroll, insert and open.
    edi->AfterScroll = mostraSenha;
    edi->AfterInsert = mostraSenha;
    auto abertoEdi = edi->AfterOpen;
    edi->AfterOpen = [abertoEdi, mostraSenha](TZQuery& q) {
        if (abertoEdi)
            abertoEdi(q);
        mostraSenha(q);
    };
    connect(ed_SenhaFTP, &QLineEdit::editingFinished, this, [this] {
        TZQuery* q = m_dm->qr_clixfil;
        // Leaving the edit must not write when the partner is only being shown or when there is no
        // row to receive the password.
        if (!m_editando || !q->Active() || q->IsEmpty())
            return;
        const QString senha = ed_SenhaFTP->text();
        // Merely passing through the edit changes nothing, so the row is not put into edit mode
        // and does not count as altered.
        if (q->FieldByName(QStringLiteral("SENFTP")).AsString() == senha)
            return;
        PoeEmEdicao(q);
        // An emptied edit is stored as null, not as an empty string.
        q->FieldByName(QStringLiteral("SENFTP")).SetValue(senha.isEmpty() ? QVariant() : QVariant(senha));
    });
    connect(bt_inc, &QPushButton::clicked, this, [this] { bt_incClick(); });
    connect(bt_del, &QPushButton::clicked, this, [this] { bt_delClick(); });
}

// The name edits DBNOMGUI and DBNOMFIA exist before this runs and are moved into the new groups.
// The linked partner already has its own group and gains only the search button.
void TfrmParceiro::MontaReferenciasParceiro()
{
    // The partner references: linked partner (identification), default referrer and
    // guarantor (financial "Geral").
    btBuscaVin = Reticencias(gbVinculo, "btBuscaVin");
    gbVinculo->layout()->addWidget(btBuscaVin);
    auto* lGeral = qobject_cast<QVBoxLayout*>(ts_FinGeral->layout());
    auto* lVendas = qobject_cast<QVBoxLayout*>(ts_FinVendas->layout());
    // filial, codigo and busca are references to pointers, so the lambda fills the window's own
    // members with the widgets it creates. The finished group goes into the layout at posicao.
    const auto grupo = [&](QVBoxLayout* onde, int posicao, const QString& titulo, const char* nome, QComboBox*& filial,
                           const char* nomeFilial, QLineEdit*& codigo, const char* nomeCodigo, QToolButton*& busca,
                           const char* nomeBusca, QLineEdit* nomeEdit) {
        auto* g = new QGroupBox(titulo, onde->parentWidget());
        g->setObjectName(QString::fromLatin1(nome));
        auto* l = new QHBoxLayout(g);
        filial = new QComboBox(g);
        filial->setObjectName(QString::fromLatin1(nomeFilial));
        codigo = new QLineEdit(g);
        codigo->setObjectName(QString::fromLatin1(nomeCodigo));
        codigo->setMaxLength(6);
        // Accepts up to six digits or spaces while typing. Whether the partner exists is decided
        // later, when SaiCodigoReferencia hands the key to the search.
        codigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,6}")), codigo));
        busca = Reticencias(g, nomeBusca);
        nomeEdit->setParent(g);
        l->addWidget(filial);
        l->addWidget(codigo);
        l->addWidget(busca);
        l->addWidget(nomeEdit);
        onde->insertWidget(posicao, g);
        return g;
    };
    QGroupBox* indicador = grupo(lVendas, 1, QStringLiteral("Indicador padrão para vendas:"), "gbIndicador", edFilgui,
                                 "edFilgui", edCodgui, "edCodgui", btBuscaGui, "btBuscaGui", DBNOMGUI);
    // The referrer's commission below its key.
    auto* lIndicador = static_cast<QHBoxLayout*>(indicador->layout());
    lIndicador->addWidget(new QLabel(QStringLiteral("% de comissão para indicador:"), indicador));
    DBSpinEditCMSIND = new QLineEdit(indicador);
    DBSpinEditCMSIND->setObjectName(QStringLiteral("DBSpinEditCMSIND"));
    lIndicador->addWidget(DBSpinEditCMSIND);
    grupo(lGeral, 1, QStringLiteral("Fiador:"), "gbFiador", cb_FilFia, "cb_FilFia", cd_CodFia, "cd_CodFia", btBuscaFia,
          "btBuscaFia", DBNOMFIA);
    // The search buttons pass an empty key, so the partner comes from the search itself and not
    // from what is typed in the fields.
    connect(btBuscaVin, &QToolButton::clicked, this, [this] { ResolveReferencia(RefVinculo, QString(), QString()); });
    connect(btBuscaGui, &QToolButton::clicked, this, [this] { ResolveReferencia(RefIndicador, QString(), QString()); });
    connect(btBuscaFia, &QToolButton::clicked, this, [this] { ResolveReferencia(RefFiador, QString(), QString()); });
    connect(DBCODVIN, &QLineEdit::editingFinished, this, [this] { SaiCodigoReferencia(RefVinculo); });
    connect(edCodgui, &QLineEdit::editingFinished, this, [this] { SaiCodigoReferencia(RefIndicador); });
    connect(cd_CodFia, &QLineEdit::editingFinished, this, [this] { SaiCodigoReferencia(RefFiador); });
    // A branch alone does not identify a partner, so a change of branch starts the search only
    // when a code is already there. The two combos below follow the same rule.
    connect(DBFILVIN, &QLineEdit::editingFinished, this, [this] {
        if (!DBCODVIN->text().trimmed().isEmpty())
            SaiCodigoReferencia(RefVinculo);
    });
    // The activated signal comes from a choice by the user and not from setCurrentIndex. Filling
    // the combo from the partner row therefore starts no search.
    connect(edFilgui, &QComboBox::activated, this, [this] {
        if (!edCodgui->text().trimmed().isEmpty())
            SaiCodigoReferencia(RefIndicador);
    });
    connect(cb_FilFia, &QComboBox::activated, this, [this] {
        if (!cd_CodFia->text().trimmed().isEmpty())
            SaiCodigoReferencia(RefFiador);
    });
}

void TfrmParceiro::MontaCnae()
{
    // CNAE: the code, its description and the CNAE window beside the register.
    if (auto* id = qobject_cast<QGridLayout*>(pnIdentificacao->layout())) {
        // The position of the code edit is looked up in the grid, and the description goes one
        // column to its right: a code in column 1 puts the description in column 2 of the same
        // row.
        int linha = 0, coluna = 0, linhas = 0, colunas = 0;
        id->getItemPosition(id->indexOf(DBCODNAE), &linha, &coluna, &linhas, &colunas);
        ed_desc_codnae = new QLineEdit(pnIdentificacao);
        id->addWidget(ed_desc_codnae, linha, coluna + 1);
    } else {
        // Without a grid layout the edit is still created, because the CNAE methods below use it
        // without testing for null.
        ed_desc_codnae = new QLineEdit(pnIdentificacao);
    }
    ed_desc_codnae->setObjectName(QStringLiteral("ed_desc_codnae"));
    ed_desc_codnae->setReadOnly(true);
    ed_desc_codnae->setFocusPolicy(Qt::NoFocus);
    // The same length is expected elsewhere: ed_codcnaeExit looks up only codes of seven
    // characters, and DefineCNAE takes the first seven of the chosen entry.
    DBCODNAE->setMaxLength(7);
    // The CNAE window writes into the window that opened it last.
    connect(btCNAE, &QPushButton::clicked, this, [this] {
        // The link is renewed at each click, before the window is shown, so that a choice goes to
        // this partner window even if another one had taken the link.
        LigaCNAE();
        CriaFrmCNAE()->Exibe();
    });
    connect(DBCODNAE, &QLineEdit::editingFinished, this, [this] { ed_codcnaeExit(); });

    // Default plan, bearer and seller.
    for (QComboBox* c : {cbPlano, cbPortador, cbVendedor})
        connect(c, &QComboBox::activated, this, [this, c] { ComboVendasAlterado(c); });
}

// Rows are numbered here and not by the user: a new row is posted with NUMRFC null, and AfterPost
// then assigns the number and posts once more. The e-mail check runs before an insert and before a
// post.
void TfrmParceiro::MontaReferenciasCredito()
{
    QPointer<TfrmParceiro> eu(this);
    // Credit references.
    auto* lRef = new QVBoxLayout(ts_ReferenciaCredito);
    auto* barraRef = new QHBoxLayout;
    tb_NovoRFC = Botao(ts_ReferenciaCredito, barraRef, "tb_NovoRFC", QStringLiteral("Inclui"),
                       QStringLiteral("Incluir nova Conta Bancária"));
    tb_ExcluiRFC = Botao(ts_ReferenciaCredito, barraRef, "tb_ExcluiRFC", QStringLiteral("Exclui"),
                         QStringLiteral("Excluir Conta Bancária"));
    barraRef->addStretch();
    lRef->addLayout(barraRef);
    gd_RefCredito = new TZGrade(ts_ReferenciaCredito);
    gd_RefCredito->setObjectName(QStringLiteral("gd_RefCredito"));
    gd_RefCredito->SetDataSet(m_dm->qr_RFC);
    lRef->addWidget(gd_RefCredito);
    gd_RefCredito->SetSelected({QStringLiteral("NOMRFC\t20\tNome\tF"), QStringLiteral("ENDERE\t20\tEndereço\tF"),
                                QStringLiteral("DDDFON\t3\tDDD\tF"), QStringLiteral("NUMFON\t10\tTelefone\tF"),
                                QStringLiteral("E_MAIL\t50\tE-Mail\tF"), QStringLiteral("OBSERV\t18\tObservação\tF"),
                                QStringLiteral("DATINC\t18\tData Inclusão\tT"),
                                QStringLiteral("ATU_EM\t18\tData Atualização\tT")});
    // The colour also depends on the grid's ReadOnly flag, set at the end of this method from the
    // permission: without it, the whole grid is painted as not editable.
    gd_RefCredito->OnCalcCellColors = [](TZGrade& g, const QString& campo, TZAparenciaCelula& a) {
        if (g.ReadOnly || campo == QLatin1String("DATINC") || campo == QLatin1String("ATU_EM"))
            a.fundo = QApplication::palette().color(QPalette::Button);
        else if (campo == QLatin1String("NOMRFC"))
            a.fundo = QApplication::palette().color(QPalette::ToolTipBase);
        else
            a.fundo = QApplication::palette().color(QPalette::Base);
        a.texto = Qt::black;
    };
    TZQuery* rfc = m_dm->qr_RFC;
    auto abertoRfc = rfc->AfterOpen;
    rfc->AfterOpen = [eu, abertoRfc](TZQuery& q) {
        if (abertoRfc)
            abertoRfc(q);
        if (!eu)
            return;
        // The counter starts from the highest number of the loaded partner and then grows in
        // memory. With 4 as the highest, two new rows get 5 and 6 without another query.
        eu->m_ultimaReferencia = eu->m_dm->MaiorReferenciaCredito(eu->m_dm->FilialCarregada(), eu->m_dm->CodigoCarregado());
        for (const char* c : {"DATINC", "ATU_EM"})
            q.FieldByName(QString::fromLatin1(c)).ReadOnly = true;
    };
    // A blank e-mail passes, and a filled one needs just an "@". The message is shown before
    // EAbort is thrown, and the exception keeps the insert or post from going on.
    const auto confereEmail = [](TZQuery& q) {
        const QString email = q.FieldByName(QStringLiteral("E_MAIL")).AsString();
        if (!email.trimmed().isEmpty() && !email.contains(QLatin1Char('@'))) {
            MostraMensagem(EmailInvalido, Aviso, 1);
            throw EAbort();
        }
    };
    // Starting a new row leaves the current one, so its e-mail is checked first. An empty dataset
    // has no row to check, and a revert in progress must not be stopped by a message.
    rfc->BeforeInsert = [eu, confereEmail](TZQuery& q) {
        if (eu && !eu->m_dm->Revertendo() && !q.IsEmpty())
            confereEmail(q);
    };
    // The second post, made by AfterPost to store the number, skips the check because the same row
    // has just passed it.
    rfc->BeforePost = [eu, confereEmail](TZQuery& q) {
        if (eu && !eu->m_dm->Revertendo() && !eu->m_postandoRFC)
            confereEmail(q);
    };
    // NUMRFC is left null on purpose: AfterPost recognises a row still to be numbered by that.
    rfc->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        q.FieldByName(QStringLiteral("FILCLI")).SetValue(eu->Campo("FILCLI"));
        q.FieldByName(QStringLiteral("CODCLI")).SetValue(eu->Campo("CODCLI"));
    };
    rfc->AfterPost = [eu](TZQuery& q) {
        // The m_postandoRFC test ends the recursion, since the Post at the end of this handler
        // fires AfterPost again. Rows that already have a number are not renumbered.
        if (!eu || eu->m_postandoRFC || eu->m_dm->Revertendo() || !q.FieldByName(QStringLiteral("NUMRFC")).IsNull())
            return;
        // When the check on NOMRFC returns false, the row stays without a number, so its next post
        // comes through here again.
        if (!eu->m_dm->VerificaRegistroDuplicado(&q, {QStringLiteral("NOMRFC")}, {}, QStringLiteral("Referência")))
            return;
        // The destructor lowers the flag on leaving, even if Edit or Post throws. A flag left
        // raised would switch off the e-mail check and the numbering of later rows.
        struct Fim {
            bool& b;
            ~Fim() { b = false; }
        } fim{eu->m_postandoRFC};
        eu->m_postandoRFC = true;
        ++eu->m_ultimaReferencia;
        q.Edit();
        q.FieldByName(QStringLiteral("NUMRFC")).SetValue(eu->m_ultimaReferencia);
        q.Post();
    };
    // Cleans what was just typed or pasted: rich text in OBSERV becomes plain text, and the two
    // telephone fields keep digits only. Nothing is touched unless the dataset is editable.
    connect(gd_RefCredito->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        TZQuery* q = m_dm->qr_RFC;
        if (campo < 0 || campo >= q->FieldCount() || !Editavel(q))
            return;
        TZField& f = q->Fields(campo);
        const QString nome = f.FieldName().toUpper();
        if (nome == QLatin1String("OBSERV") && EhRtf(f.AsString()))
            f.SetValue(ConverteRtfTexto(f.AsString()));
        else if (nome == QLatin1String("DDDFON") || nome == QLatin1String("NUMFON")) {
            // For DDDFON at most two digits stay, so "(11)" becomes "11"; for NUMFON, "3333-4444"
            // becomes "33334444".
            QString d = SoDigitos(f.AsString());
            if (nome == QLatin1String("DDDFON"))
                d = d.left(2);
            // Writing only on a real difference also ends the chain if the write itself reports
            // another cell change: the second pass finds the value already reduced to digits.
            if (d != f.AsString())
                f.SetValue(d.isEmpty() ? QVariant() : QVariant(d));
        }
    });
    connect(tb_NovoRFC, &QPushButton::clicked, this, [this] { tb_NovoRFCClick(); });
    connect(tb_ExcluiRFC, &QPushButton::clicked, this, [this] { tb_ExcluiRFCClick(); });
    // One permission governs the grid flag, the edit triggers and both buttons. They must change
    // together, or a row could still be added or edited by one of the other ways.
    const bool referencias = TemPermissao(370);
    gd_RefCredito->ReadOnly = !referencias;
    gd_RefCredito->setEditTriggers(referencias ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    tb_NovoRFC->setEnabled(referencias);
    tb_ExcluiRFC->setEnabled(referencias);
}

void TfrmParceiro::MontaObservacoes()
{
    // Observations: the text, the note for the checkout and "Adicionar Obs.".
    auto* lObs = qobject_cast<QVBoxLayout*>(tsObservacoes->layout());
    // The text edit is taken out of the tab's layout first, so that it can be placed again in a
    // row with the "Adicionar Obs." panel at its side.
    lObs->removeWidget(DBOBSERV);
    auto* linhaObs = new QHBoxLayout;
    linhaObs->addWidget(DBOBSERV);
    tbObs = new QWidget(tsObservacoes);
    tbObs->setObjectName(QStringLiteral("tbObs"));
    auto* lTbObs = new QVBoxLayout(tbObs);
    btnAddObs = Botao(tbObs, lTbObs, "btnAddObs", QStringLiteral("Adicionar Obs."), QStringLiteral("Adicionar Observação"));
    lTbObs->addStretch();
    linhaObs->addWidget(tbObs);
    lObs->addLayout(linhaObs);
    auto* linhaOut = new QHBoxLayout;
    linhaOut->addWidget(new QLabel(QStringLiteral("Observações para ZiredIri"), tsObservacoes));
    edOBSOUT = new QLineEdit(tsObservacoes);
    edOBSOUT->setObjectName(QStringLiteral("edOBSOUT"));
    edOBSOUT->setMaxLength(253);
    linhaOut->addWidget(edOBSOUT);
    lObs->addLayout(linhaOut);
    VinculaCampo(edOBSOUT, m_dm->Clientes, QStringLiteral("OBSOUT"));
    connect(btnAddObs, &QPushButton::clicked, this, [this] { btnAddObsClick(); });
}

// ---------------------------------------------------------------------------------------
// Bank accounts

void TfrmParceiro::pg_finChange()
{
    // Runs at each tab change but acts only on arrival at the bank accounts, since an account has
    // to point to a registered address.
    if (pg_fin->currentWidget() != ts_ContasBancarias)
        return;
    TZQuery* enderecos = m_dm->qr_end;
    if (!enderecos->Active() && m_dm->Clientes->Active() && !m_dm->Clientes->IsEmpty())
        m_dm->Reabre(enderecos);
    enderecos->First();
    // The first address must have a description. Otherwise the list for DESEND would have nothing
    // useful to offer, and the user is sent back to "Geral".
    if (!enderecos->Active() || enderecos->IsEmpty()
        || enderecos->FieldByName(QStringLiteral("DESEND")).AsString().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Para informar uma conta bancária cadastre os endereços e confirme as alterações."),
                       Aviso, 1);
        // With the signals blocked, going back to "Geral" does not run this handler a second time.
        const QSignalBlocker b(pg_fin);
        pg_fin->setCurrentWidget(ts_FinGeral);
    }
}

void TfrmParceiro::bt_incluirClick() { IncluiLinha(m_dm->qr_cbp); }

void TfrmParceiro::bt_excluirClick() { ExcluiLinha(m_dm->qr_cbp); }

// The address list hands over the address key (branch followed by number).
void TfrmParceiro::ContaBancariaAlterada(const QString& campo)
{
    // The method itself writes to DESEND, which is the field it reacts to. The flag stops those
    // writes from being taken as a new choice.
    if (m_mudandoConta || campo != QLatin1String("DESEND"))
        return;
    // Lowers the flag on both ways out, including the early return for an address not found.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_mudandoConta};
    m_mudandoConta = true;
    TZQuery* q = m_dm->qr_cbp;
    TZQuery* enderecos = m_dm->qr_end;
    // The key is copied before the field is overwritten, because it is still needed for CHVEND
    // after the lookup.
    const QString chave = q->FieldByName(QStringLiteral("DESEND")).AsString();
    PoeEmEdicao(q);
    // The list of addresses must be open for the lookup. A text that is not one of its keys is
    // removed from DESEND instead of staying as if it were a description.
    if (!enderecos->Active() || !enderecos->Locate(QStringLiteral("CHVEND"), chave)) {
        q->FieldByName(QStringLiteral("DESEND")).Clear();
        return;
    }
    q->FieldByName(QStringLiteral("FILEND")).SetValue(enderecos->FieldByName(QStringLiteral("FILEND")).Value());
    q->FieldByName(QStringLiteral("NUMEND")).SetValue(enderecos->FieldByName(QStringLiteral("NUMEND")).Value());
    q->FieldByName(QStringLiteral("CHVEND")).SetValue(chave);
    q->FieldByName(QStringLiteral("DESEND")).SetValue(enderecos->FieldByName(QStringLiteral("DESEND")).Value());
    if (!q->FieldByName(QStringLiteral("DESEND")).AsString().trimmed().isEmpty()
        && q->FieldByName(QStringLiteral("TIPCON")).AsString().trimmed().isEmpty()) {
        // Defaults for an account without a type: C, "Conta Corrente" in the list of types, and
        // not joint. A type already chosen is kept when the address changes.
        q->FieldByName(QStringLiteral("TIPCON")).SetValue(QStringLiteral("C"));
        q->FieldByName(QStringLiteral("CONJUN")).SetValue(QStringLiteral("F"));
    }
}

// ---------------------------------------------------------------------------------------
// Electronic-order settings

void TfrmParceiro::bt_incClick() { IncluiLinha(m_dm->qr_clixfil); }

void TfrmParceiro::bt_delClick() { ExcluiLinha(m_dm->qr_clixfil); }

// Returns true when the caller may go on: there were no settings for this partner, or the user
// agreed and the rows were deleted. It returns false when the user refused.
bool TfrmParceiro::ConfirmaExclusaoMeuCodigo()
{
    TZQuery* q = m_dm->qr_clixfil;
    if (!q->Active() || q->IsEmpty())
        return true;
    // A row still being typed is posted before the cursor moves, so that it takes part in the
    // check and in the deletion.
    if (Editavel(q))
        q->Post();
    q->First();
    // If the first row does not carry the key of the partner on screen, nothing is asked and
    // nothing is deleted.
    if (q->FieldByName(QStringLiteral("FILCLI")).AsString() != Campo("FILCLI")
        || q->FieldByName(QStringLiteral("CODCLI")).AsString() != Campo("CODCLI"))
        return true;
    if (MostraMensagem(QStringLiteral("Existe Meu Código cadastrado para este parceiro. Deseja continuar?"),
                       QStringLiteral("Meu Código"), 3)
        != idYes) {
        // A refusal ticks the box again and stores PEDELE as "T", so screen and partner row agree.
        // The blocker keeps setChecked from firing the box's own signals.
        const QSignalBlocker b(ck_pedele);
        ck_pedele->setChecked(true);
        Grava("PEDELE", QStringLiteral("T"));
        return false;
    }
    // Each turn deletes the first row, so the loop does not depend on where the cursor lands after
    // a deletion. It ends when the dataset is empty.
    while (!q->IsEmpty()) {
        q->First();
        q->Delete();
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Linked partner, default referrer, guarantor

namespace {
// The pair of columns of the partner row that holds one reference: branch and code. Both are
// always written together, as half a key points to nobody.
struct TReferenciaParceiro {
    const char* filial;
    const char* codigo;
};
// The order must follow RefVinculo, RefIndicador and RefFiador, because the constant is used
// directly as the index.
const TReferenciaParceiro Referencias[] = {{"FILVIN", "CODVIN"}, {"FILGUI", "CODGUI"}, {"FILFIA", "CODFIA"}};
} // namespace

// The key resolved by the search (found at once, or chosen), its name shown and remembered;
// a key not found or a cancelled search empties the reference.
void TfrmParceiro::ResolveReferencia(int qual, QString filial, QString codigo)
{
    TfrmAchaPar* busca = CriaFrmAchaPar();
    // Both strings go to the search, and their content after the call is the key that gets stored.
    // The referrer has a search of its own, while the linked partner and the guarantor share the
    // other one.
    const bool achou = qual == RefIndicador ? busca->LocalizaIndicador(filial, codigo) : busca->LocalizaParceiro(filial, codigo);
    TZQuery* const nomes[] = {m_dm->Parceiros, m_dm->qrIndica, m_dm->qrFiador};
    QLineEdit* const nomesEdit[] = {DBNOMVIN, DBNOMGUI, DBNOMFIA};
    QString* const filiais[] = {&m_filialVinculo, &m_filialIndicador, &m_filialFiador};
    QString* const codigos[] = {&m_codigoVinculo, &m_codigoIndicador, &m_codigoFiador};
    // From here on, the query, the name edit, the remembered key and the columns are all picked by
    // the same index, so the three references share a single path.
    const TReferenciaParceiro& r = Referencias[qual];
    if (achou) {
        TZQuery* q = nomes[qual];
        // The query is closed so that it runs again with the new parameters. Its result supplies
        // the name to show.
        q->Close();
        q->ParamByName(QStringLiteral("FILCLI")).SetValue(filial);
        q->ParamByName(QStringLiteral("CODCLI")).SetValue(codigo);
        q->Open();
        nomesEdit[qual]->setText(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOMCLI")).AsString().trimmed());
        *filiais[qual] = filial;
        *codigos[qual] = codigo;
        Grava(r.filial, filial);
        Grava(r.codigo, codigo);
    } else {
        nomesEdit[qual]->clear();
    }
    // The name edit decides the outcome. A key whose partner gives no row or a blank name is
    // removed from the partner row too, even though the search had found it.
    if (nomesEdit[qual]->text().isEmpty()) {
        Grava(r.filial, QVariant());
        Grava(r.codigo, QVariant());
    }
    // Reads everything back from the partner row, so that fields and remembered keys match what
    // was really stored, also after the reference was emptied.
    MostraReferenciasParceiro();
}

// Collects the typed key of one reference and starts the search only if it differs from the
// remembered one.
void TfrmParceiro::SaiCodigoReferencia(int qual)
{
    // Neither a partner that is only shown nor one being loaded may start a search.
    if (!m_editando || m_carregando)
        return;
    QString filial, codigo;
    if (qual == RefVinculo) {
        filial = DBFILVIN->text().trimmed();
        codigo = DBCODVIN->text();
    } else if (qual == RefIndicador) {
        filial = edFilgui->currentData().toString();
        codigo = edCodgui->text();
    } else {
        filial = cb_FilFia->currentData().toString();
        codigo = cd_CodFia->text();
    }
    // The typed code is brought to its stored form first, because the remembered code comes
    // straight from the partner row. Comparing the raw text could report a change where there is
    // none.
    codigo = CodigoParceiroArmazenado(codigo);
    const QString* const filiais[] = {&m_filialVinculo, &m_filialIndicador, &m_filialFiador};
    const QString* const codigos[] = {&m_codigoVinculo, &m_codigoIndicador, &m_codigoFiador};
    // editingFinished can come from Enter and again from the loss of focus. An unchanged key
    // returns here, so the search does not open for it.
    if (filial == *filiais[qual] && codigo == *codigos[qual])
        return;
    ResolveReferencia(qual, filial, codigo);
}

// The three references as the partner row holds them, and the keys remembered.
void TfrmParceiro::MostraReferenciasParceiro()
{
    const auto mostraFilial = [](QComboBox* c, const QString& filial) {
        const QSignalBlocker b(c);
        int i = c->findData(filial);
        // A branch stored in the row but absent from the combo is added with its own code as text,
        // so that the reference does not look empty. An empty branch that matches no item leaves
        // the index at -1, with nothing selected.
        if (i < 0 && !filial.isEmpty()) {
            c->addItem(filial, filial);
            i = c->count() - 1;
        }
        c->setCurrentIndex(i);
    };
    // The remembered keys keep the exact content of the row, while the code edits show it trimmed.
    // SaiCodigoReferencia compares against the untrimmed form.
    m_filialVinculo = Campo("FILVIN");
    m_codigoVinculo = Campo("CODVIN");
    m_filialIndicador = Campo("FILGUI");
    m_codigoIndicador = Campo("CODGUI");
    m_filialFiador = Campo("FILFIA");
    m_codigoFiador = Campo("CODFIA");
    {
        const QSignalBlocker a(DBFILVIN), b(DBCODVIN);
        DBFILVIN->setText(m_filialVinculo);
        DBCODVIN->setText(m_codigoVinculo.trimmed());
    }
    mostraFilial(edFilgui, m_filialIndicador);
    mostraFilial(cb_FilFia, m_filialFiador);
    const QSignalBlocker c(edCodgui), d(cd_CodFia);
    edCodgui->setText(m_codigoIndicador.trimmed());
    cd_CodFia->setText(m_codigoFiador.trimmed());
}

// ---------------------------------------------------------------------------------------
// CNAE

namespace {
// The partner window the CNAE window writes into.
TfrmParceiro* JanelaDoCNAE = nullptr;
} // namespace

void TfrmParceiro::LigaCNAE()
{
    QPointer<TfrmParceiro> eu(this);
    JanelaDoCNAE = this;
    // The function handed over holds a guarded pointer, so an entry chosen after this window is
    // gone returns false and touches nothing.
    DefineDestinoCNAE([eu](const QString& entrada) { return eu ? eu->DefineCNAE(entrada) : false; });
}

void TfrmParceiro::DesligaCNAE()
{
    // Another partner window may have taken the link in the meantime. Only the window that holds
    // it may cut it; otherwise closing one window would disconnect the other.
    if (JanelaDoCNAE != this)
        return;
    JanelaDoCNAE = nullptr;
    DefineDestinoCNAE(nullptr);
}

bool TfrmParceiro::DefineCNAE(const QString& entrada)
{
    // The entry has fixed positions: in "4711301 - Comércio" the code fills positions 0 to 6 and
    // the hyphen stands at position 8. An entry without that hyphen is refused as no selection.
    if (entrada.trimmed().isEmpty() || entrada.mid(8, 1) != QLatin1String("-")) {
        MostraMensagem(QStringLiteral("Nenhum código de CNAE foi selecionado!"), Aviso, 1);
        return false;
    }
    // The CNAE window stays open beside the register: a partner only shown takes no code.
    if (!m_editando) {
        MostraMensagem(QStringLiteral("O código CNAE só pode ser informado com o parceiro em edição."), Aviso, 1);
        return false;
    }
    Grava("CODNAE", entrada.left(7));
    // The description starts right after the hyphen; trimming removes the blank that separates
    // them.
    ed_desc_codnae->setText(entrada.mid(9, 190).trimmed());
    return true;
}

void TfrmParceiro::MostraDescricaoCNAE(const QString& codigo)
{
    // A blank code clears the description without asking the data module for a name.
    ed_desc_codnae->setText(codigo.trimmed().isEmpty() ? QString() : m_dm->NomeCNAE(codigo));
}

void TfrmParceiro::ed_codcnaeExit()
{
    // Leaving the field with the partner only on display neither validates nor clears anything.
    if (!Editavel(m_dm->Clientes))
        return;
    const QString codigo = DBCODNAE->text().trimmed();
    // Empties the description, the stored value and the edit together, so that no description
    // remains beside a missing code.
    const auto limpa = [this] {
        ed_desc_codnae->clear();
        Grava("CODNAE", QVariant());
        DBCODNAE->clear();
    };
    if (codigo.isEmpty()) {
        limpa();
        return;
    }
    // A code of another length is not looked up: "47113" gives an empty name at once and ends as
    // "Código Inválido", just like seven characters that have no description.
    const QString nome = codigo.size() == 7 ? m_dm->NomeCNAE(codigo) : QString();
    if (nome.isEmpty()) {
        MostraMensagem(QStringLiteral("Código Inválido"), Aviso, 1);
        limpa();
        return;
    }
    Grava("CODNAE", codigo);
    ed_desc_codnae->setText(nome);
}

// ---------------------------------------------------------------------------------------
// Default plan, bearer and seller

void TfrmParceiro::ComboVendasAlterado(QComboBox* combo)
{
    // Points to the text last seen for this combo. A combo that is neither cbPlano nor cbPortador
    // is treated as the seller.
    QString* anterior = combo == cbPlano ? &m_textoPlano : combo == cbPortador ? &m_textoPortador : &m_textoVendedor;
    // Choosing the same item again writes nothing, so it does not alter the partner row.
    if (combo->currentText() == *anterior)
        return;
    *anterior = combo->currentText();
    const QString chave = combo->currentData().toString();
    // An item with blank text or without a key counts as no choice, and both columns of the pair
    // become null.
    const bool vazio = combo->currentText().trimmed().isEmpty() || chave.isEmpty();
    if (combo == cbPortador) {
        Grava("PORPAD", vazio ? QVariant() : QVariant(chave));
        // The billing type comes from a second data role of the same item, so whoever fills
        // cbPortador must set that role as well as the key.
        Grava("TIPCOB", vazio ? QVariant() : combo->currentData(Qt::UserRole + 1));
    } else if (combo == cbPlano) {
        // The key joins the branch, its first three characters, to the code: "001000123" is stored
        // as "001" and "000123". The seller below is split in the same way.
        Grava("FILPLA", vazio ? QVariant() : QVariant(chave.left(3)));
        Grava("CODPLA", vazio ? QVariant() : QVariant(chave.mid(3)));
    } else {
        Grava("FILVEN", vazio ? QVariant() : QVariant(chave.left(3)));
        Grava("CODVEN", vazio ? QVariant() : QVariant(chave.mid(3)));
    }
}

// ---------------------------------------------------------------------------------------
// Credit references and observations

// A refused e-mail keeps the row being typed (the message was shown).
void TfrmParceiro::tb_NovoRFCClick() { IncluiLinha(m_dm->qr_RFC); }

void TfrmParceiro::tb_ExcluiRFCClick() { ExcluiLinha(m_dm->qr_RFC); }

// The two states exclude each other: either the text can be edited freely and the button panel is
// hidden, or the text is locked and grows through "Adicionar Obs.". The context menu is switched
// off along with typing.
void TfrmParceiro::HabilitaObservacao(bool livre)
{
    DBOBSERV->DefineTravado(!livre);
    DBOBSERV->setContextMenuPolicy(livre ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    Pinta(DBOBSERV, livre ? QPalette::Base : QPalette::Button);
    tbObs->setVisible(!livre);
}

void TfrmParceiro::btnAddObsClick()
{
    QInputDialog caixa(this);
    caixa.setObjectName(QStringLiteral("InputObservacao"));
    caixa.setWindowTitle(QStringLiteral("Nova linha de Observação do Parceiro"));
    caixa.setInputMode(QInputDialog::TextInput);
    caixa.setLabelText(QString());
    caixa.setTextValue(QString());
    if (caixa.exec() != QDialog::Accepted)
        return;
    const QString linha = caixa.textValue();
    // A line of blanks is ignored, and there must be a partner row to receive the text.
    if (linha.trimmed().isEmpty() || !m_dm->Clientes->Active() || m_dm->Clientes->IsEmpty())
        return;
    DBOBSERV->AdicionaLinha(linha);
    // The new line goes into the editor first, and then the whole content is stored as rich text,
    // so the field keeps the earlier lines and their formatting.
    Grava("OBSERV", DBOBSERV->Rtf());
}
