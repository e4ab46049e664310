/*
 * Runs a search window with two modes, editing the conditions and viewing the result, and
 * HabilitaFiltros switches between them. A reference typed or picked loads the product into the
 * data module's qrProduto, and MostraProduto copies it to the screen. The search checks the
 * widgets, passes plain values to PesquisaSaldo, which opens qrPesquisa and attaches it to the
 * grid, and then enters result mode. Cancelling detaches the grid, closes the query and returns to
 * the conditions. The enabled state of btPesquisar doubles as the record of the current mode.
 */
#include "ZVFSLGRA.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDSLGRA.h"
#include "ZVFLCPRO.h"
#include "ZVSpliter.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// A static object, so the registration happens while the program's static data is initialised. The
// factory passes just the parent, so a window made this way creates its own data module.
static TRegistraJanela s_registro("frmSaldoGrade", [](QWidget* pai) -> QWidget* { return new TfrmSaldoGrade(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
// Stands for an empty date. It is the minimum of edData, and Qt shows the special value text, here
// a blank, exactly when the date equals the minimum; btPesquisarClick turns it back into an
// invalid QDate.
const QDate kDataVazia(1899, 12, 30);

// Tag 1 marks the conditions that take part in editing; HelpContext 1 the required ones.
void Marca(QWidget* w, int tag, bool obrigatorio)
{
    w->setProperty("Tag", tag);
    w->setProperty("HelpContext", obrigatorio ? 1 : 0);
}

// Gives the trimmed code behind the selected entry, or an empty string when nothing is selected,
// so callers need just one isEmpty test for a missing choice.
QString Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString().trimmed(); }
} // namespace

// A data module passed in stays with the caller and must outlive this window, whose destructor
// still uses it; otherwise one is created as a child. Closing the window deletes it, so pointers
// to it must not be kept after that.
TfrmSaldoGrade::TfrmSaldoGrade(QWidget* pai, TdmSaldoGrade* dm) : QWidget(pai), m_dm(dm ? dm : new TdmSaldoGrade(this))
{
    setObjectName(QStringLiteral("frmSaldoGrade"));
    setWindowTitle(S("Saldo Por Grade"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
}

// The grid lets go of its data set before the queries are closed. A data module created as a child
// is still alive here, because children are deleted only after this body.
TfrmSaldoGrade::~TfrmSaldoGrade()
{
    grdPesquisa->SetDataSet(nullptr);
    m_dm->FechaTudo();
}

// Creates the widgets and layouts without loading data; FormShow fills the lists. Signals are
// connected at the very end so that adding items and setting the first index do not call the
// handlers on a half-built window.
void TfrmSaldoGrade::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QGroupBox(S("Condições de Busca"), this);
    esquerda->setObjectName(QStringLiteral("pnCondicoes"));
    auto* le = new QVBoxLayout(esquerda);

    auto* gbProduto = new QGroupBox(S("Produto:"), esquerda);
    auto* fp = new QFormLayout(gbProduto);
    auto* linhaRef = new QHBoxLayout;
    edREFBAS = new QLineEdit(gbProduto);
    edREFBAS->setObjectName(QStringLiteral("edREFBAS"));
    Marca(edREFBAS, 1, true);
    btREFBAS = new QToolButton(gbProduto);
    btREFBAS->setObjectName(QStringLiteral("btREFBAS"));
    btREFBAS->setText(QStringLiteral("..."));
    linhaRef->addWidget(edREFBAS);
    linhaRef->addWidget(btREFBAS);
    fp->addRow(S("Referência básica:"), linhaRef);
    // Makes a display field that cannot take focus, so Tab and the Enter handling in keyPressEvent
    // pass over it to the next condition.
    auto somenteLeitura = [gbProduto](const char* nome) {
        auto* e = new QLineEdit(gbProduto);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    edDESMAT = somenteLeitura("edDESMAT");
    edESPMAT = somenteLeitura("edESPMAT");
    edDEPART = somenteLeitura("edDEPART");
    fp->addRow(S("Descrição:"), edDESMAT);
    fp->addRow(S("Especificação:"), edESPMAT);
    fp->addRow(S("Departamento"), edDEPART);
    auto* gbClasses = new QGroupBox(S("Classes"), gbProduto);
    auto* fc = new QFormLayout(gbClasses);
    for (int i = 0; i < 4; ++i) {
        lbClasse[i] = new QLabel(gbClasses);
        lbClasse[i]->setObjectName(QStringLiteral("lbClasse%1").arg(i + 1));
        // The temporary byte array lives until the end of this statement, long enough for the
        // lambda to copy the name. The field is created under gbProduto and moves to gbClasses
        // when the layout takes it.
        edClasse[i] = somenteLeitura(QStringLiteral("edClasse%1").arg(i + 1).toLatin1().constData());
        fc->addRow(lbClasse[i], edClasse[i]);
    }
    fp->addRow(gbClasses);
    le->addWidget(gbProduto);

    auto* gbConsulta = new QGroupBox(S("Consulta Saldo:"), esquerda);
    auto* fcs = new QFormLayout(gbConsulta);
    edData = new QDateEdit(gbConsulta);
    edData->setObjectName(QStringLiteral("edData"));
    edData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The minimum has to be kDataVazia itself, or the blank special text would stand for some
    // other date.
    edData->setMinimumDate(kDataVazia);
    edData->setSpecialValueText(QStringLiteral(" "));
    PermiteDataEmBranco(edData);
    Marca(edData, 1, true);
    fcs->addRow(S("Saldo até Dia:"), edData);
    le->addWidget(gbConsulta);

    auto* gbFilial = new QGroupBox(S("Filial"), esquerda);
    auto* lf = new QHBoxLayout(gbFilial);
    chFilial = new QCheckBox(gbFilial);
    chFilial->setObjectName(QStringLiteral("chFilial"));
    Marca(chFilial, 1, false);
    cbFilial = new QComboBox(gbFilial);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    // Tag 2 sets the branch list apart from its check box, which has tag 1, so that chFilialClick
    // can switch the list alone.
    Marca(cbFilial, 2, true);
    lf->addWidget(chFilial);
    lf->addWidget(cbFilial, 1);
    le->addWidget(gbFilial);

    auto* gbTabela = new QGroupBox(S("Tabela de Preço:"), esquerda);
    auto* ft = new QFormLayout(gbTabela);
    cbVarejo = new QComboBox(gbTabela);
    cbVarejo->setObjectName(QStringLiteral("cbVarejo"));
    cbAtacado = new QComboBox(gbTabela);
    cbAtacado->setObjectName(QStringLiteral("cbAtacado"));
    Marca(cbVarejo, 1, true);
    Marca(cbAtacado, 1, true);
    ft->addRow(S("Varejo:"), cbVarejo);
    ft->addRow(S("Atacado:"), cbAtacado);
    le->addWidget(gbTabela);

    auto* gbEstoque = new QGroupBox(S("Estoque:"), esquerda);
    auto* les = new QHBoxLayout(gbEstoque);
    cbEstoque = new QComboBox(gbEstoque);
    cbEstoque->setObjectName(QStringLiteral("cbEstoque"));
    Marca(cbEstoque, 1, true);
    les->addWidget(cbEstoque);
    le->addWidget(gbEstoque);

    auto* botoes = new QHBoxLayout;
    btCancela = new QPushButton(S("&Cancela"), esquerda);
    btCancela->setObjectName(QStringLiteral("btCancela"));
    btPesquisar = new QPushButton(S("&Pesquisar"), esquerda);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    botoes->addWidget(btCancela);
    botoes->addWidget(btPesquisar);
    le->addLayout(botoes);
    le->addStretch();
    raiz->addWidget(esquerda);

    auto* divisor = new TzvSplitter(this, alLeft);
    divisor->SetName(QStringLiteral("spCondicoes"));
    raiz->addWidget(divisor);

    auto* direita = new QVBoxLayout;
    auto* linhaFiltro = new QHBoxLayout;
    linhaFiltro->addWidget(new QLabel(S("Tipo de Exibição:"), this));
    edFiltroColunas = new QComboBox(this);
    edFiltroColunas->setObjectName(QStringLiteral("edFiltroColunas"));
    // The letters E, V and A stored with the entries are what edFiltroColunasChange compares; the
    // visible texts can change without affecting it.
    edFiltroColunas->addItem(QStringLiteral("Estoque"), QStringLiteral("E"));
    edFiltroColunas->addItem(S("Preço Varejo"), QStringLiteral("V"));
    edFiltroColunas->addItem(S("Preço Atacado"), QStringLiteral("A"));
    edFiltroColunas->setCurrentIndex(0);
    linhaFiltro->addWidget(edFiltroColunas);
    linhaFiltro->addStretch();
    direita->addLayout(linhaFiltro);
    grdPesquisa = new TZGrade(this);
    grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
    grdPesquisa->ReadOnly = true;
    grdPesquisa->Editing = false;
    grdPesquisa->AllowInsert = false;
    grdPesquisa->AllowDelete = false;
    // Paints the branch and division columns in the button colour, so they read as row headings
    // beside the values.
    grdPesquisa->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo == QLatin1String("FILIAL") || campo == QLatin1String("ITEDIV"))
            a.fundo = palette().color(QPalette::Button);
    };
    direita->addWidget(grdPesquisa, 1);
    raiz->addLayout(direita, 1);

    // These two editors get the window as event filter so that F4, Esc and Enter are handled by
    // the window before the editor acts on them.
    for (QWidget* w : {static_cast<QWidget*>(edREFBAS), static_cast<QWidget*>(edData)})
        w->installEventFilter(this);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmSaldoGrade::btPesquisarClick);
    connect(btCancela, &QPushButton::clicked, this, &TfrmSaldoGrade::btCancelarClick);
    connect(btREFBAS, &QToolButton::clicked, this, &TfrmSaldoGrade::edREFBASCustomDlg);
    connect(edREFBAS, &QLineEdit::editingFinished, this, &TfrmSaldoGrade::edREFBASExit);
    connect(chFilial, &QCheckBox::toggled, this, &TfrmSaldoGrade::chFilialClick);
    connect(edFiltroColunas, &QComboBox::currentIndexChanged, this, &TfrmSaldoGrade::edFiltroColunasChange);
}

// A window can be shown many times, for instance after being hidden, and running FormShow again
// would overwrite the user's conditions. The flag is set before the call so that a nested show
// event cannot start it twice.
void TfrmSaldoGrade::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

// Loads the lists and sets the starting conditions: no branch, the default retail table, the first
// wholesale table, stock code 0 and today's date. A default that is not in its list leaves index
// -1, which the search later reports as missing.
void TfrmSaldoGrade::FormShow()
{
    PreencheComboDominio(cbFilial, 31);
    // The two filters overlap: entries with VAREJO 2 are offered in both lists, those with 0 just
    // for retail and those with 1 or 3 just for wholesale.
    PreencheComboDominioFiltro(cbVarejo, 159, QStringLiteral("VAREJO IN (0, 2)"));
    PreencheComboDominioFiltro(cbAtacado, 159, QStringLiteral("VAREJO IN (1, 2, 3)"));
    PreencheComboDominio(cbEstoque, 68);
    const QStringList classes = m_dm->Classes();
    // value(i) yields an empty string past the end of the list, so fewer than four class names
    // leave blank labels instead of failing.
    for (int i = 0; i < 4; ++i)
        lbClasse[i]->setText(classes.value(i));
    cbFilial->setCurrentIndex(-1);
    cbVarejo->setCurrentIndex(cbVarejo->findData(m_dm->TabelaPadrao()));
    cbAtacado->setCurrentIndex(cbAtacado->count() > 0 ? 0 : -1);
    cbEstoque->setCurrentIndex(cbEstoque->findData(QStringLiteral("0")));
    edData->setDate(QDate::currentDate());
    HabilitaFiltros(true);
    edREFBAS->setFocus();
}

// Both tests are needed: a query that is open may have found no row, and one that is closed has no
// row to ask about.
bool TfrmSaldoGrade::ProdutoCarregado() const { return m_dm->qrProduto->Active() && !m_dm->qrProduto->IsEmpty(); }

// Mirrors qrProduto on the screen, blanking the descriptive fields when no product is loaded. In
// that case the typed reference stays in edREFBAS so the user can correct it.
void TfrmSaldoGrade::MostraProduto()
{
    TZQuery& p = *m_dm->qrProduto;
    const bool tem = ProdutoCarregado();
    // The fields are read only when there is a row; otherwise each name gives an empty string,
    // which is what clears the controls.
    auto campo = [&](const char* nome) { return tem ? p.FieldByName(QString::fromLatin1(nome)).AsString() : QString(); };
    edDESMAT->setText(campo("DESMAT"));
    edESPMAT->setText(campo("ESPMAT"));
    edDEPART->setText(campo("DESDEP"));
    const char* const classes[4] = {"CLASS1", "CLASS2", "CLASS3", "CLASS4"};
    for (int i = 0; i < 4; ++i)
        edClasse[i]->setText(campo(classes[i]));
    if (tem) {
        // Keeps the reference as loaded, for edREFBASExit to tell whether the user changed it.
        // Setting the text from code does not emit editingFinished, so this does not start another
        // lookup.
        m_refbasLida = campo("REFBAS");
        edREFBAS->setText(m_refbasLida);
    } else {
        m_refbasLida.clear();
    }
}

// An empty reference opens the product search dialog, which yields a branch and code pair; any
// other text is looked up directly. Leaving the dialog without a choice returns early and keeps
// the current product and its fields.
void TfrmSaldoGrade::LocalizaProduto(const QString& referencia)
{
    bool achou = false;
    if (referencia.isEmpty()) {
        QString filial, codigo;
        if (!CriaFrmAchaPro()->LocalizaProduto(filial, codigo))
            return;
        achou = m_dm->AbreProduto(QString(), filial, codigo);
    } else {
        achou = m_dm->AbreProduto(referencia);
    }
    if (!achou)
        MostraMensagem(S("Produto não localizado."), QStringLiteral("Aviso"), 1);
    MostraProduto();
}

// Runs when editing of the reference ends. Empty text closes the product and clears its fields,
// unchanged text does nothing, and anything else is looked up.
void TfrmSaldoGrade::edREFBASExit()
{
    const QString texto = edREFBAS->text().trimmed();
    if (texto.isEmpty()) {
        m_dm->qrProduto->Close();
        MostraProduto();
        return;
    }
    // Merely passing through the field with the loaded reference must not query again; both sides
    // are trimmed, so padding in the stored value does not count as a change.
    if (ProdutoCarregado() && texto == m_refbasLida.trimmed())
        return;
    LocalizaProduto(texto);
}

void TfrmSaldoGrade::edREFBASCustomDlg()
{
    if (!edREFBAS->isEnabled())
        return;
    LocalizaProduto(QString());
}

// The branch list is usable only with the box checked and the window in condition mode, which the
// state of btPesquisar tells. Unchecking also clears the choice, so an old branch does not come
// back when the box is checked again.
void TfrmSaldoGrade::chFilialClick()
{
    const bool marcado = chFilial->isChecked();
    HabilitaControlesTag(cbFilial->parentWidget(), 2, marcado && btPesquisar->isEnabled());
    if (!marcado)
        cbFilial->setCurrentIndex(-1);
}

// Pass true to edit the conditions and false to view a result. Going back to true keeps the values
// already entered, so a search can be adjusted and repeated.
void TfrmSaldoGrade::HabilitaFiltros(bool filtro)
{
    // Set first, because chFilialClick below reads this button to learn the mode.
    btPesquisar->setEnabled(filtro);
    btCancela->setEnabled(!filtro);
    for (QWidget* w : {static_cast<QWidget*>(chFilial), static_cast<QWidget*>(edREFBAS),
                       static_cast<QWidget*>(btREFBAS), static_cast<QWidget*>(edData), static_cast<QWidget*>(cbVarejo),
                       static_cast<QWidget*>(cbAtacado), static_cast<QWidget*>(cbEstoque)})
        w->setEnabled(filtro);
    // The branch list is left out of the loop above since its state also depends on the check box.
    // In result mode it is simply disabled, and the chosen kind of column is applied to the query,
    // which must be open by then.
    if (filtro) {
        chFilialClick();
    } else {
        cbFilial->setEnabled(false);
        edFiltroColunasChange();
    }
    ColoreCamposObrigatorios(this);
}

// Checks every condition before reporting, so the user gets one message with all problems, and
// starts the search only if there are none.
void TfrmSaldoGrade::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // F4 triggers the button without moving the focus, so editingFinished has not been emitted for
    // a reference still being typed. Running the exit handler here loads that product before the
    // checks look at it.
    if (edREFBAS->hasFocus())
        edREFBASExit();
    QString erros;
    QWidget* foco = nullptr;
    // Adds one line to the message and remembers the control to focus. Later problems replace
    // earlier ones: with an empty reference and a blank date, the focus goes to the date. The
    // calls with nullptr leave the remembered control alone.
    auto falta = [&](const QString& linha, QWidget* campo) {
        erros += linha + QStringLiteral("\r\n");
        if (campo)
            foco = campo;
    };
    const QDate dia = edData->date() == kDataVazia ? QDate() : edData->date();
    if (edREFBAS->text().trimmed().isEmpty())
        falta(S("Preencha o Campo \"Referência básica\" do Produto!"), edREFBAS);
    if (!ProdutoCarregado())
        falta(S("Produto não Localizada!"), edREFBAS);
    // The chosen day is compared as midnight, so today passes at any hour, while tomorrow at 00:00
    // is still ahead of the current moment and is refused.
    if (!dia.isValid())
        falta(S("Preencha o Campo \"Saldo até Dia\"!"), edData);
    else if (QDateTime(dia, QTime(0, 0)) > ObtemDataHoraServidor())
        falta(S("Data do Saldo não pode ser maior que hoje!"), edData);
    if (chFilial->isChecked() && Codigo(cbFilial).isEmpty())
        falta(S("Preencha o Campo \"Filial\"!"), cbFilial);
    if (Codigo(cbVarejo).isEmpty())
        falta(S("Tabela de Preço Varejo não informada!"), nullptr);
    if (Codigo(cbAtacado).isEmpty())
        falta(S("Tabela de Preço Atacado não informada!"), nullptr);
    if (Codigo(cbEstoque).isEmpty())
        falta(S("Estoque não informada!"), nullptr);
    if (!erros.isEmpty()) {
        MostraMensagem(S("Erro ao realizar pesquisa.\r\n") + erros, QStringLiteral("Erro"), 0);
        if (foco)
            foco->setFocus();
        return;
    }
    // Reading the fields needs a loaded row, which the ProdutoCarregado check above guarantees at
    // this point.
    TZQuery& p = *m_dm->qrProduto;
    PesquisaSaldo(p.FieldByName(QStringLiteral("FILMAT")).AsString(), p.FieldByName(QStringLiteral("CODMAT")).AsString(), dia,
                  Codigo(cbEstoque), Codigo(cbAtacado), Codigo(cbVarejo), chFilial->isChecked() ? Codigo(cbFilial) : QString(),
                  p.FieldByName(QStringLiteral("CODGRA")).AsInteger());
}

// Takes values instead of reading widgets and checks them again itself. The wholesale table comes
// before the retail one, and as the codes are all QString, swapping them would compile unnoticed.
// An empty filial means no single branch was chosen.
void TfrmSaldoGrade::PesquisaSaldo(const QString& filmat, const QString& codmat, const QDate& dia, const QString& estoque,
                                   const QString& atacado, const QString& varejo, const QString& filial, int grade)
{
    QString erros;
    if (filmat.trimmed().isEmpty() || codmat.trimmed().isEmpty())
        erros += S("Produto não informada!\r\n");
    if (dia.isValid() && QDateTime(dia, QTime(0, 0)) > ObtemDataHoraServidor())
        erros += S("Data do Saldo não pode ser maior que hoje!\r\n");
    if (!dia.isValid())
        erros += S("Não informado a Data para Saldo!\r\n");
    if (varejo.isEmpty())
        erros += S("Tabela de Preço Varejo não informada!\r\n");
    if (atacado.isEmpty())
        erros += S("Tabela de Preço Atacado não informada!\r\n");
    if (estoque.isEmpty())
        erros += S("Estoque não informada!\r\n");
    if (!erros.isEmpty()) {
        MostraMensagem(S("Erro ao realizar pesquisa.\r\n") + erros, QStringLiteral("Erro"), 0);
        return;
    }
    // Each included item yields three columns, so without items there is no matrix, and the code
    // falls through to the message at the end.
    const QVector<TItemSubdivisao> itens = ItensIncluidos(m_dm->ItensGrade(grade));
    // The previous result is detached and closed before the query is opened with new parameters,
    // as its set of columns may differ.
    FechaPesquisa();
    if (!itens.isEmpty()) {
        TParametrosSaldoGrade par;
        par.filmat = filmat;
        par.codmat = codmat;
        par.dia = dia;
        par.hoje = QDate::currentDate();
        par.estoque = estoque.toInt();
        par.tabelaVarejo = varejo;
        par.tabelaAtacado = atacado;
        par.filial = filial;
        // Each entry is a tab-separated description: field name, width, title, a flag and, for
        // item columns, a group title. An item with code 3 and name M gives SLD3, VAR3 and ATA3,
        // all titled M, under the groups Saldo Real, Preço Varejo and Preço Atacado.
        QStringList colunas{QStringLiteral("FILIAL\t25\tFilial\tT"), S("ITEDIV\t10\tDivisão\tT")};
        for (const TItemSubdivisao& i : itens) {
            colunas << QStringLiteral("SLD%1\t15\t%2\tT\tSaldo Real").arg(i.codite).arg(i.nome)
                    << S("VAR%1\t15\t%2\tT\tPreço Varejo").arg(i.codite).arg(i.nome)
                    << S("ATA%1\t15\t%2\tT\tPreço Atacado").arg(i.codite).arg(i.nome);
        }
        colunas << QStringLiteral("SLDTOT\t10\tSaldo~Total\tT");
        // The query must return fields named by the same prefixes and item codes as the column
        // list, because the calls below look them up by those names.
        m_dm->AbrePesquisa(par, itens);
        TZQuery& q = *m_dm->qrPesquisa;
        if (!q.IsEmpty()) {
            ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("SLDTOT")), 14, 4, false, 0);
            for (const TItemSubdivisao& i : itens) {
                ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("SLD%1").arg(i.codite)), 7, 4, false, 0);
                ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("VAR%1").arg(i.codite)), 12, 2, false, 0);
                ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("ATA%1").arg(i.codite)), 12, 2, false, 0);
            }
            // The columns are described before the data set is attached, and the mode changes
            // last, since HabilitaFiltros then hides the columns of the other kinds. The focus
            // moves to the grid because the condition controls have just been disabled.
            grdPesquisa->SetSelected(colunas);
            grdPesquisa->SetDataSet(&q);
            HabilitaFiltros(false);
            grdPesquisa->setFocus();
            return;
        }
    }
    // Reached both when no subdivision item is included and when the query returned no row.
    // Cancelling then closes the empty query and leaves the conditions ready to edit.
    MostraMensagem(S("Nenhum registro satisfaz a condição."), QStringLiteral("Erro"), 0);
    btCancelarClick();
}

// Detaches the grid first, so that it does not refer to a query being closed.
void TfrmSaldoGrade::FechaPesquisa()
{
    grdPesquisa->SetDataSet(nullptr);
    m_dm->qrPesquisa->Close();
}

// Returns to condition mode. The focus is set last because edREFBAS is disabled during a result,
// and a disabled control cannot take it.
void TfrmSaldoGrade::btCancelarClick()
{
    FechaPesquisa();
    HabilitaFiltros(true);
    edREFBAS->setFocus();
}

// Shows one kind of value by changing field visibility, without querying again. With V chosen,
// VAR3 is visible while SLD3, ATA3 and SLDTOT are hidden. FILIAL and ITEDIV match no prefix and
// keep their visibility.
void TfrmSaldoGrade::edFiltroColunasChange()
{
    TZQuery& q = *m_dm->qrPesquisa;
    // The choice can be changed while no result is open; HabilitaFiltros applies it once there is
    // one.
    if (!q.Active())
        return;
    const QString modo = edFiltroColunas->currentData().toString();
    for (int i = 0; i < q.FieldCount(); ++i) {
        TZField& f = q.Fields(i);
        const QString n = f.FieldName().toUpper();
        if (n == QLatin1String("SLDTOT") || n.startsWith(QLatin1String("SLD")))
            f.Visible = modo == QLatin1String("E");
        else if (n.startsWith(QLatin1String("VAR")))
            f.Visible = modo == QLatin1String("V");
        else if (n.startsWith(QLatin1String("ATA")))
            f.Visible = modo == QLatin1String("A");
    }
    // Called once after the loop, when the visibility of the fields is settled.
    grdPesquisa->AtualizaColunas();
}

// F4 searches, and Esc steps back: the first press leaves the result, the next one closes the
// window. Both keys end here even if their button is disabled.
void TfrmSaldoGrade::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisar->click();
        return;
    case Qt::Key_Escape:
        if (btCancela->isEnabled())
            btCancela->click();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts like Tab among the conditions, but inside the grid it goes on to the default
        // handling.
        if (!grdPesquisa->hasFocus()) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

// Passes the window's keys straight to keyPressEvent and returns true, so the editor does not see
// them and the same press is not handled twice. For edREFBAS this means Enter ends the edit
// through the loss of focus, which emits editingFinished.
bool TfrmSaldoGrade::eventFilter(QObject* alvo, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_F4 || k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}
