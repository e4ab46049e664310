/*
 * Builds and runs the dialog that finds addresses, either by city with optional street and
 * district text or by postal code, and copies the chosen row into the caller's fields. Both
 * searches fill the one Endereco query with the same column list, so the grid, the complement box
 * and BuscaEndereco work the same whichever tab ran. The constructor loads the states; choosing
 * one reloads the cities, whose codes feed the address search. A search has to close Endereco,
 * write its SQL and then open it, in that order. BuscaEndereco is the way in: it queries directly
 * or shows the dialog, then reads Endereco's current row.
 */
#include "ZVFBUEND.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUPesquisaComum.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBuscaEndereco* frmBuscaEndereco = nullptr;

QString RetiraAcentos(const QString& texto)
{
    // The two strings are paired by position and must stay equally long: "ã" is at index 2 of com,
    // and index 2 of sem is "a". A new letter goes at the same place in both. Case is kept, so
    // "São João" becomes "Sao Joao". A letter stored as a base letter plus a combining mark is not
    // matched and stays as it is.
    static const QString com = QStringLiteral("áàãâäÁÀÃÂÄéèêëÉÈÊËíìîïÍÌÎÏóòôõöÓÒÔÕÖúùûüÚÙÛÜçÇ");
    static const QString sem = QStringLiteral("aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcC");
    QString r = texto;
    for (QChar& c : r) {
        const int i = com.indexOf(c);
        if (i >= 0)
            c = sem.at(i);
    }
    return r;
}

namespace {
// Leaves the statement open: MUN is already used in the column list but is joined by the caller,
// whose next line must be the ZV_MUN join.
void SelecaoEnderecos(TSqlAdd& sql)
{
    sql.AdicionaLinha(QStringLiteral("SELECT LOG.TIPLOG, MUN.NOMCID, LOG.NOMLOG, BAI.NOMBAI, LOG.CODCEP, LOG.COMPLE  FROM ZV_BAI "
                                     "BAI INNER JOIN ZV_LOG LOG ON BAI.CODBAI = LOG.CODBAI"));
}

// A typed text between percent signs, quote-safe, accents removed.
QString Contem(const QString& texto)
{
    // Accents go first, then the quotes are handled, and the SQL quotes are added last, so the
    // result is a complete literal: "São" gives '%Sao%'. Callers must not quote it again.
    return QStringLiteral("'%") + TextoEntreAspas(RetiraAcentos(texto)) + QStringLiteral("%'");
}
} // namespace

// There is no WHERE: the filters continue the ON condition of the last join with AND, which for an
// inner join selects the same rows. They must therefore directly follow the join line and come
// before ORDER BY. An empty street or district adds no filter, so with both empty the whole city
// is listed.
void MontaSqlEnderecoPorEndereco(TSqlAdd& sql, const QString& codigoCidade, const QString& endereco, const QString& bairro)
{
    SelecaoEnderecos(sql);
    // Both sides are trimmed, so padding in the stored code or in the one passed in does not
    // prevent the match.
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_MUN MUN ON MUN.CODIGO = BAI.CODMUN   AND TRIM(BAI.CODMUN) = '")
                      + TextoEntreAspas(codigoCidade.trimmed()) + QLatin1Char('\''));
    // The parentheses are needed because AND binds tighter than OR: without them a match in COMPLE
    // alone would satisfy the join and bypass the city condition.
    if (!endereco.isEmpty())
        sql.AdicionaLinha(QStringLiteral("   AND (LOG.NOMLOG LIKE ") + Contem(endereco) + QStringLiteral("    OR  LOG.COMPLE LIKE ")
                          + Contem(endereco) + QLatin1Char(')'));
    if (!bairro.isEmpty())
        sql.AdicionaLinha(QStringLiteral("   AND BAI.NOMBAI LIKE ") + Contem(bairro));
    sql.AdicionaLinha(QStringLiteral("   ORDER BY MUN.NOMCID,LOG.NOMLOG"));
}

// With a suffix the whole code must be equal: "12345" and "678" give = '12345678'. With a blank
// suffix the prefix is matched as a beginning: LIKE '12345%'. The suffix is trimmed here but the
// prefix is not, so the caller passes it trimmed.
void MontaSqlEnderecoPorCep(TSqlAdd& sql, const QString& prefixo, const QString& sufixo)
{
    SelecaoEnderecos(sql);
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_MUN MUN ON MUN.CODIGO = BAI.CODMUN"));
    if (!sufixo.trimmed().isEmpty())
        sql.AdicionaLinha(QStringLiteral(" WHERE LOG.CODCEP = '") + TextoEntreAspas(prefixo + sufixo.trimmed())
                          + QLatin1Char('\''));
    else
        sql.AdicionaLinha(QStringLiteral(" WHERE LOG.CODCEP LIKE '") + TextoEntreAspas(prefixo) + QStringLiteral("%'"));
    sql.AdicionaLinha(QStringLiteral("   ORDER BY MUN.NOMCID,LOG.NOMLOG"));
}

TfrmBuscaEndereco::TfrmBuscaEndereco(QWidget* pai)
    : TfrmAchaBase(pai)
{
    setObjectName(QStringLiteral("frmBuscaEndereco"));
    setWindowTitle(QStringLiteral("Busca Cep pelo Endereço"));
    setMinimumSize(562, 390);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    CamposChave = {QStringLiteral("CODCEP")};

    auto* conexao = ConexaoPadrao();
    Estado = new TZQuery(conexao, this);
    Estado->Name = QStringLiteral("Estado");
    Estado->SQL().Add(QStringLiteral("SELECT ESTADO, NOMEST"));
    Estado->SQL().Add(QStringLiteral("  FROM TD_EST"));
    Estado->SQL().Add(QStringLiteral(" ORDER BY ESTADO"));
    Cidade = new TZQuery(conexao, this);
    Cidade->Name = QStringLiteral("Cidade");
    Cidade->SQL().Add(QStringLiteral("SELECT SIGEST, NOMCID, CODIGO"));
    Cidade->SQL().Add(QStringLiteral("  FROM ZV_MUN"));
    // The text of this query stays fixed; EstadoEscolhido sets UF and reopens it for the chosen
    // state.
    Cidade->SQL().Add(QStringLiteral(" WHERE SIGEST = :UF"));
    Cidade->SQL().Add(QStringLiteral(" ORDER BY SIGEST, NOMCID"));
    // Gets no SQL here, since each search writes its own before opening it.
    Endereco = new TZQuery(conexao, this);
    Endereco->Name = QStringLiteral("Endereco");

    // The frame's toolbar gives way to the tabs' own search buttons and Cancel/OK below.
    btPesquisar->hide();
    // The inherited button is hidden, but its handler is still used: the local btOk created
    // further down calls the same btOKClick.
    btOK->hide();
    pnFiltros->setMinimumWidth(0);
    // Lifts the width limits of the filter panel, which now lies above the result and has to span
    // the dialog instead of being a side column.
    pnFiltros->setMaximumWidth(QWIDGETSIZE_MAX);
    Splitter->setOrientation(Qt::Vertical);

    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pcBusca = new QTabWidget(pnFiltros);
    pcBusca->setObjectName(QStringLiteral("pcBusca"));
    lp->addWidget(pcBusca);

    pgPorEndereco = new QWidget;
    pgPorEndereco->setObjectName(QStringLiteral("pgPorEndereco"));
    auto* le = new QGridLayout(pgPorEndereco);
    cbEstado = new QComboBox(pgPorEndereco);
    cbEstado->setObjectName(QStringLiteral("cbEstado"));
    cbCidade = new QComboBox(pgPorEndereco);
    cbCidade->setObjectName(QStringLiteral("cbCidade"));
    edBairro = CriaEditPesquisa(pgPorEndereco, QStringLiteral("edBairro"), 0, true);
    edEndereco = CriaEditPesquisa(pgPorEndereco, QStringLiteral("edEndereco"), 0, true);
    btBuscaPorEnd = new QToolButton(pgPorEndereco);
    btBuscaPorEnd->setObjectName(QStringLiteral("btBuscaPorEnd"));
    btBuscaPorEnd->setText(QStringLiteral("&Busca"));
    le->addWidget(new QLabel(QStringLiteral("Estado:"), pgPorEndereco), 0, 0);
    le->addWidget(cbEstado, 0, 1);
    le->addWidget(new QLabel(QStringLiteral("Cidade:"), pgPorEndereco), 0, 2);
    le->addWidget(cbCidade, 0, 3);
    le->addWidget(new QLabel(QStringLiteral("Bairro contém:"), pgPorEndereco), 1, 0);
    le->addWidget(edBairro, 1, 1, 1, 3);
    le->addWidget(new QLabel(QStringLiteral("Endereço contém:"), pgPorEndereco), 2, 0);
    le->addWidget(edEndereco, 2, 1, 1, 3);
    le->addWidget(btBuscaPorEnd, 2, 4);
    pcBusca->addTab(pgPorEndereco, QStringLiteral("Busca Cep por Endereço"));

    pgPorCep = new QWidget;
    pgPorCep->setObjectName(QStringLiteral("pgPorCep"));
    auto* lc = new QGridLayout(pgPorCep);
    edCodCep = CriaEditPesquisa(pgPorCep, QStringLiteral("edCodCep"), 5);
    // The pattern accepts an empty or partly typed code, as it must while the user types, so the
    // exact length is checked later in btBuscaPorCepClick.
    edCodCep->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edCodCep));
    edCodLog = CriaEditPesquisa(pgPorCep, QStringLiteral("edCodLog"), 3);
    edCodLog->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edCodLog));
    edEnderecoCep = CriaEditPesquisa(pgPorCep, QStringLiteral("edEnderecoCep"), 0, true);
    btBuscaPorCep = new QToolButton(pgPorCep);
    btBuscaPorCep->setObjectName(QStringLiteral("btBuscaPorCep"));
    btBuscaPorCep->setText(QStringLiteral("&Busca"));
    lc->addWidget(new QLabel(QStringLiteral("CEP:"), pgPorCep), 0, 0);
    lc->addWidget(edCodCep, 0, 1);
    lc->addWidget(edCodLog, 0, 2);
    lc->addWidget(new QLabel(QStringLiteral("Endereço:"), pgPorCep), 1, 0);
    lc->addWidget(edEnderecoCep, 1, 1, 1, 2);
    lc->addWidget(btBuscaPorCep, 1, 3);
    pcBusca->addTab(pgPorCep, QStringLiteral("Busca Endereço por Cep"));
    for (QToolButton* b : {btBuscaPorEnd, btBuscaPorCep})
        b->setToolTip(QStringLiteral("Localiza o CEP conforme os dados informados. Via teclado use F4."));

    // The result, the complement of its current row, Cancel and OK.
    Grade()->setObjectName(QStringLiteral("Grid"));
    auto* baixo = new QWidget(Splitter);
    auto* lb = new QVBoxLayout(baixo);
    lb->setContentsMargins(0, 0, 0, 0);
    // Adding the grid to this layout makes it a child of baixo, so it shares the lower pane with
    // the complement and the buttons.
    lb->addWidget(Grade(), 1);
    lb->addWidget(new QLabel(QStringLiteral("Complemento"), baixo));
    mmComplemento = new QPlainTextEdit(baixo);
    mmComplemento->setObjectName(QStringLiteral("mmComplemento"));
    mmComplemento->setReadOnly(true);
    mmComplemento->setMaximumHeight(60);
    lb->addWidget(mmComplemento);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btCancelar = new QToolButton(baixo);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setText(QStringLiteral("&Cancelar"));
    btCancelar->setToolTip(QStringLiteral("Cancela a operação. Via teclado use Esc"));
    auto* btOk = new QToolButton(baixo);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setText(QStringLiteral("O&K"));
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOk);
    lb->addLayout(botoes);
    Splitter->addWidget(baixo);
    Splitter->setStretchFactor(1, 1);

    DefineConsulta(Endereco);
    // Each entry holds field, width and title separated by tabs, then a closing letter. The fields
    // must be among the columns chosen in SelecaoEnderecos.
    Grade()->SetSelected({QStringLiteral("tiplog\t3\tTipo\tT"), QStringLiteral("codcep\t8\tCep\tT"),
                          QStringLiteral("nomcid\t13\tCidade\tT"), QStringLiteral("nomlog\t34\tEndereço\tT"),
                          QStringLiteral("nombai\t19\tBairro\tT")});
    VinculaCampo(mmComplemento, Endereco, QStringLiteral("COMPLE"));

    connect(btBuscaPorEnd, &QToolButton::clicked, this, [this] { btBuscaPorEndClick(); });
    connect(btBuscaPorCep, &QToolButton::clicked, this, [this] { btBuscaPorCepClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOKClick(); });
    // Moving the focus first makes the edit being typed in handle its loss of focus before the
    // dialog closes.
    connect(btCancelar, &QToolButton::clicked, this, [this] {
        focusNextChild();
        reject();
    });
    // Qt emits activated on a choice by the user and not on setCurrentIndex, so resetting the
    // combo in code does not start a city query.
    connect(cbEstado, &QComboBox::activated, this, [this] { EstadoEscolhido(); });
    connect(pcBusca, &QTabWidget::currentChanged, this, [this](int i) { setWindowTitle(pcBusca->tabText(i)); });

    // FormCreate: the states.
    Estado->Open();
    for (Estado->First(); !Estado->Eof(); Estado->Next()) {
        const QString uf = Estado->FieldByName(QStringLiteral("ESTADO")).AsString();
        // The state code serves as both text and item data; EstadoEscolhido reads the data.
        cbEstado->addItem(uf, uf);
    }
    // A combo selects its first item as soon as one is added. Going back to -1 leaves no state
    // chosen, which matches the still empty city list and makes the search ask for one.
    cbEstado->setCurrentIndex(-1);
}

TfrmBuscaEndereco::~TfrmBuscaEndereco()
{
    // The global is cleared just when it points to this instance, so destroying another one leaves
    // it intact and it is not left dangling.
    if (frmBuscaEndereco == this)
        frmBuscaEndereco = nullptr;
}

void TfrmBuscaEndereco::EstadoEscolhido()
{
    // Emptied before the query runs, so cities of the previous state cannot remain when the new
    // state has none.
    cbCidade->clear();
    Cidade->Close();
    // The parameter is changed while the query is closed; opening it afterwards fetches the rows
    // for the new state.
    Cidade->ParamByName(QStringLiteral("UF")).SetValue(cbEstado->currentData().toString());
    Cidade->Open();
    for (Cidade->First(); !Cidade->Eof(); Cidade->Next())
        cbCidade->addItem(Cidade->FieldByName(QStringLiteral("NOMCID")).AsString(),
                          Cidade->FieldByName(QStringLiteral("CODIGO")).AsString());
    // No city is preselected, so the user has to pick one. The item data holds CODIGO, the value
    // btBuscaPorEndClick puts in the SQL.
    cbCidade->setCurrentIndex(-1);
}

void TfrmBuscaEndereco::MostraAba(QWidget* aba)
{
    pcBusca->setCurrentWidget(aba);
    // Set here as well because currentChanged is not emitted when the tab was already in front, as
    // the first tab is on a new dialog.
    setWindowTitle(pcBusca->tabText(pcBusca->currentIndex()));
}

void TfrmBuscaEndereco::FormShow()
{
    // Each showing starts with an empty result.
    Endereco->Close();
    Grade()->setEnabled(true);
}

// Last step of both button searches; Endereco must be closed and hold its new SQL by now. Errors
// from Open pass on to the caller.
void TfrmBuscaEndereco::AbreEndereco()
{
    Endereco->Open();
    Grade()->setEnabled(true);
    // Makes the first row current when none is, so OK without a click in the grid still has a row
    // to take. A missing model or an empty result is left alone.
    if (Grade()->model() && Grade()->model()->rowCount() > 0 && !Grade()->currentIndex().isValid())
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
}

void TfrmBuscaEndereco::btBuscaPorEndClick()
{
    // A click does not give focus to a QToolButton, so the edit would otherwise keep it; moving on
    // lets that edit finish its focus-out handling before its text is read.
    focusNextChild();
    if (cbEstado->currentIndex() < 0 || cbEstado->currentText().trimmed().isEmpty()) {
        MostraMensagemSimples(QStringLiteral("É necessário informar o Estado!"));
        cbEstado->setFocus();
        return;
    }
    // Checked after the state, since the city list depends on it. The city's code, not its name,
    // is the filter, so a city with an empty code is refused too. Street and district stay
    // optional.
    if (cbCidade->currentIndex() < 0 || cbCidade->currentData().toString().isEmpty()) {
        MostraMensagemSimples(QStringLiteral("É necessário informar a Cidade!"));
        cbCidade->setFocus();
        return;
    }
    // Nothing is closed before the checks pass, so a refused search keeps the previous result on
    // screen.
    Endereco->Close();
    TSqlAdd sql(Endereco);
    MontaSqlEnderecoPorEndereco(sql, cbCidade->currentData().toString(), edEndereco->text(), edBairro->text());
    AbreEndereco();
}

void TfrmBuscaEndereco::btBuscaPorCepClick()
{
    const QString prefixo = edCodCep->text().trimmed();
    const QString sufixo = edCodLog->text().trimmed();
    if (edCodCep->text().trimmed().isEmpty()) {
        MostraMensagemSimples(QStringLiteral("É necessário informar o Cep!"));
        edCodCep->setFocus();
        return;
    }
    // Prefix and suffix are joined into one code, so short parts would shift the digits: "123" and
    // "456" would search for "123456". Hence exactly five digits here and, when given, exactly
    // three below.
    if (prefixo.size() != 5) {
        MostraMensagemSimples(QStringLiteral("Informe cinco dígitos para o Cep!"));
        edCodCep->setFocus();
        return;
    }
    if (!sufixo.isEmpty() && sufixo.size() != 3) {
        MostraMensagemSimples(QStringLiteral("Informe três dígitos para o Logradouro!"));
        edCodLog->setFocus();
        return;
    }
    Endereco->Close();
    TSqlAdd sql(Endereco);
    MontaSqlEnderecoPorCep(sql, prefixo, sufixo);
    AbreEndereco();
}

// click() goes through the button's own signal, so the key runs the same checks and messages as
// the mouse.
void TfrmBuscaEndereco::btPesquisarClick()
{
    // F4: the search of the tab in sight.
    QToolButton* b = pcBusca->currentWidget() == pgPorCep ? btBuscaPorCep : btBuscaPorEnd;
    if (b->isEnabled())
        b->click();
}

void TfrmBuscaEndereco::btOKClick()
{
    focusNextChild();
    // Accepts even when no search was made; BuscaEndereco examines the state of Endereco
    // afterwards.
    accept();
}

// With prefix and suffix both filled the query runs at once and no dialog appears, even if exibe
// is true. With the prefix alone, or with neither, the dialog opens on the matching tab, provided
// exibe allows it. The edits need their field links just when atualiza is true.
bool TfrmBuscaEndereco::BuscaEndereco(QLineEdit* cep, QLineEdit* codLog, QLineEdit* endereco, QLineEdit* complemento,
                                      QLineEdit* bairro, bool atualiza, bool mensagem, bool exibe)
{
    if (!cep->text().trimmed().isEmpty()) {
        MostraAba(pgPorCep);
        edCodCep->setText(cep->text().trimmed());
        edCodLog->setText(codLog->text().trimmed());
        edEnderecoCep->setText(endereco->text().trimmed());
        edBairro->setText(bairro->text().trimmed());
        if (!codLog->text().trimmed().isEmpty()) {
            Endereco->Close();
            TSqlAdd sql(Endereco);
            MontaSqlEnderecoPorCep(sql, edCodCep->text().trimmed(), edCodLog->text());
            Endereco->Open();
        } else if (!exibe || ExibeDialogo() != QDialog::Accepted) {
            // Dialog not allowed or cancelled: the caller's fields stay untouched and this does
            // not count as not found.
            return true;
        }
    } else {
        if (!exibe)
            return true;
        MostraAba(pgPorEndereco);
        edEndereco->setText(endereco->text().trimmed());
        if (ExibeDialogo() != QDialog::Accepted)
            return true;
    }

    // Endereco is inactive here when the user pressed OK without searching, because FormShow
    // closed it; that counts as not found. Active is tested first so IsEmpty is asked of an open
    // query.
    if (!Endereco->Active() || Endereco->IsEmpty()) {
        if (mensagem)
            MostraMensagemSimples(QStringLiteral("Endereço/Cep não encontrado!"));
        return false;
    }
    if (!atualiza)
        return true;

    // The fields behind the five edits, in the dataset of the form being edited.
    auto campo = [](QLineEdit* e) -> TZField& {
        // The link is looked up as a direct child of the edit, so one belonging to a nested widget
        // is not taken by mistake. An edit without a linked field raises an exception naming it.
        auto* v = e->findChild<TZVinculoCampo*>(QString(), Qt::FindDirectChildrenOnly);
        if (!v || !v->Campo())
            throw Exception(QStringLiteral("O campo %1 não está ligado a um campo de dados.").arg(e->objectName()));
        return *v->Campo();
    };
    // All five fields are resolved before anything is changed, so a missing link raises its
    // exception with the dataset still untouched.
    TZField& fCep = campo(cep);
    TZField& fCodLog = campo(codLog);
    TZField& fEndereco = campo(endereco);
    TZField& fComplemento = campo(complemento);
    TZField& fBairro = campo(bairro);
    // The dataset is taken from the postal code field alone, and only that one is put in edit
    // mode; the other four fields must belong to it as well.
    TZQuery* ds = fCep.DataSet();
    if (ds->State() != TZDataSetState::dsEdit && ds->State() != TZDataSetState::dsInsert)
        ds->Edit();
    const QString codcep = Endereco->FieldByName(QStringLiteral("CODCEP")).AsString();
    const QString comple = Endereco->FieldByName(QStringLiteral("COMPLE")).AsString();
    // A blank in front is replaced by a zero: " 1234567" gives " 1234", trimmed to "1234" and
    // padded to "01234", while the suffix is "567". The suffix is cut from the untrimmed code, so
    // the positions do not shift.
    fCep.SetAsString(PreencheEsquerda(codcep.left(5).trimmed(), QLatin1Char('0'), 5));
    fCodLog.SetAsString(codcep.mid(5, 3));
    fEndereco.SetAsString(Endereco->FieldByName(QStringLiteral("NOMLOG")).AsString());
    const QString atual = complemento->text();
    // The empty test is needed because contains() is true for an empty string, which would leave
    // an empty complement unfilled. "Sala 3" with COMPLE "ate 99" becomes "Sala 3 ate 99"; "99" is
    // already contained and stays, so repeating the search does not append the text again.
    if (atual.isEmpty() || !comple.contains(atual))
        fComplemento.SetAsString(atual + QLatin1Char(' ') + comple);
    fBairro.SetAsString(Endereco->FieldByName(QStringLiteral("NOMBAI")).AsString());
    return true;
}
