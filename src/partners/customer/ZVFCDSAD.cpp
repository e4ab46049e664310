/*
 * Lets the user search the additional services by filters or start a new one, then edit the rows
 * in a grid and save them together. A search or a new entry opens the data module's query and
 * Estado turns the filters off and the grid on; O&K or Desfaz closes the query and turns them
 * back. Rows stay in the query until bt_OKClick has run Valida over them and called Grava. The
 * grid, the field handlers and the save all work on the one query returned by Dados(), and
 * m_escrevendo keeps the handlers from answering the window's own writes.
 */
#include "ZVFCDSAD.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDSAD.h"
#include "ZVDDOMIN.h"
#include "ZVFAchaBase.h"
#include "ZVFLCGRA.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasCliente.h"
#include "ZVUSessao.h"
#include "ZVUTelaCliente.h"
#include "ZVUTelaControles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

// The factory passes only the parent, so a window opened by this name gets its data module from
// CriaDmServicosAdicionais.
static TRegistraJanela s_registro("frmServicosAdicionais", [](QWidget* pai) -> QWidget* { return new TfrmServicosAdicionais(pai); });

namespace {
const QString Aviso = QStringLiteral("Aviso");


} // namespace

// The order at the end matters: the fields exist before the event filter is installed on them, the
// combos are filled before ConfiguraDataSet reads one of them, and Estado comes last because it
// touches the filters, the buttons and the grid.
TfrmServicosAdicionais::TfrmServicosAdicionais(QWidget* pai, TdmServicosAdicionais* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmServicosAdicionais())
{
    // Closing the window destroys it, so the destructor is where rows still unsaved are dropped.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmServicosAdicionais"));
    setWindowTitle(QStringLiteral("Cadastro de Serviços Adicionais"));
    auto* principal = new QHBoxLayout(this);

    // The filters.
    auto* esquerda = new QVBoxLayout;
    gbFiltros = new QGroupBox(QStringLiteral("Condições de Busca"), this);
    auto* lf = new QVBoxLayout(gbFiltros);
    // Makes one filter group: the check box fills row 0 across four columns and the returned grid
    // takes the group's fields from row 1 on. The box comes in by reference to the pointer, so the
    // member itself is set here.
    const auto grupo = [this, lf](QCheckBox*& ck, const char* nome, const QString& titulo) {
        auto* w = new QWidget(gbFiltros);
        auto* l = new QGridLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        ck = new QCheckBox(titulo, w);
        ck->setObjectName(QString::fromLatin1(nome));
        l->addWidget(ck, 0, 0, 1, 4);
        lf->addWidget(w);
        return l;
    };
    const auto data = [](QWidget* pai, const char* nome) { return TfrmAchaBase::CriaData(pai, QString::fromLatin1(nome)); };
    const auto edicao = [](QWidget* pai, const char* nome) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    QGridLayout* l = grupo(ck_Atualizacao, "ck_Atualizacao", QStringLiteral("Data de Atualização"));
    dt_AtuDe = data(gbFiltros, "dt_AtuDe");
    dt_AtuAte = data(gbFiltros, "dt_AtuAte");
    l->addWidget(new QLabel(QStringLiteral("De"), gbFiltros), 1, 0);
    l->addWidget(dt_AtuDe, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Até"), gbFiltros), 1, 2);
    l->addWidget(dt_AtuAte, 1, 3);
    l = grupo(ck_Referencia, "ck_Referencia", QStringLiteral("Referência do Produto"));
    ed_REFPRO = edicao(gbFiltros, "ed_REFPRO");
    bt_REFPRO = new QToolButton(gbFiltros);
    bt_REFPRO->setObjectName(QStringLiteral("bt_REFPRO"));
    bt_REFPRO->setText(QStringLiteral("..."));
    lb_DESMAT = new QLabel(gbFiltros);
    lb_ESPMAT = new QLabel(gbFiltros);
    l->addWidget(ed_REFPRO, 1, 0, 1, 3);
    l->addWidget(bt_REFPRO, 1, 3);
    l->addWidget(lb_DESMAT, 2, 0, 1, 4);
    l->addWidget(lb_ESPMAT, 3, 0, 1, 4);
    l = grupo(ck_Filial, "ck_Filial", QStringLiteral("Filial"));
    cb_Filial = new QComboBox(gbFiltros);
    cb_Filial->setObjectName(QStringLiteral("cb_Filial"));
    l->addWidget(cb_Filial, 1, 0, 1, 4);
    l = grupo(ck_Tipo, "ck_Tipo", QStringLiteral("Tipo do Serviço Adicional"));
    cb_Tipo = new QComboBox(gbFiltros);
    cb_Tipo->setObjectName(QStringLiteral("cb_Tipo"));
    l->addWidget(cb_Tipo, 1, 0, 1, 4);
    l = grupo(ck_Inclusao, "ck_Inclusao", QStringLiteral("Data de Inclusão"));
    dt_IncDe = data(gbFiltros, "dt_IncDe");
    dt_IncAte = data(gbFiltros, "dt_IncAte");
    l->addWidget(new QLabel(QStringLiteral("De"), gbFiltros), 1, 0);
    l->addWidget(dt_IncDe, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Até"), gbFiltros), 1, 2);
    l->addWidget(dt_IncAte, 1, 3);
    l = grupo(ck_Percentual, "ck_Percentual", QStringLiteral("Percentual sobre o valor "));
    ed_PerDe = edicao(gbFiltros, "ed_PerDe");
    ed_PerAte = edicao(gbFiltros, "ed_PerAte");
    l->addWidget(ed_PerDe, 1, 1);
    l->addWidget(ed_PerAte, 1, 3);
    l = grupo(ck_Preco, "ck_Preco", QStringLiteral("Preço do Serviço "));
    ed_PreDe = edicao(gbFiltros, "ed_PreDe");
    ed_PreAte = edicao(gbFiltros, "ed_PreAte");
    l->addWidget(ed_PreDe, 1, 1);
    l->addWidget(ed_PreAte, 1, 3);
    // The "De" fields take digits only as typed keys; the "Até" fields a decimal comma too.
    for (QLineEdit* e : {ed_PerDe, ed_PreDe})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    // At most two decimals, after a comma or a point: "12,5" and "12." can be typed, "12,345"
    // cannot. An empty text is accepted too, which is why ConfereFiltros checks for a missing
    // limit.
    for (QLineEdit* e : {ed_PerAte, ed_PreAte})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*([,.][0-9]{0,2})?")), e));
    lf->addWidget(new QLabel(QStringLiteral("Ordenação"), gbFiltros));
    cb_Ordem = new QComboBox(gbFiltros);
    cb_Ordem->setObjectName(QStringLiteral("cb_Ordem"));
    // The position in this list is what ConfereFiltros hands to the search as f.ordem, so a new
    // choice belongs at the end; moving an entry changes the number sent for it.
    cb_Ordem->addItems({QStringLiteral("Sem Ordenação"), QStringLiteral("Data de atualização"),
                        QStringLiteral("Filial + Tipo + Data de Inclusão"), QStringLiteral("Filial + Tipo + Data de Atualização")});
    lf->addWidget(cb_Ordem);
    lf->addStretch();
    esquerda->addWidget(gbFiltros, 1);
    auto* botoes = new QHBoxLayout;
    bt_Novo = new QPushButton(QStringLiteral("&Novo"), this);
    bt_Novo->setObjectName(QStringLiteral("bt_Novo"));
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    botoes->addWidget(bt_Novo);
    botoes->addWidget(btPesquisar);
    esquerda->addLayout(botoes);
    principal->addLayout(esquerda);

    // The grid with its toolbar, and the save buttons.
    auto* direita = new QVBoxLayout;
    auto* linha = new QHBoxLayout;
    gd_ServicosAdicionais = new TZGrade(this);
    gd_ServicosAdicionais->setObjectName(QStringLiteral("gd_ServicosAdicionais"));
    linha->addWidget(gd_ServicosAdicionais, 1);
    auto* barra = new QVBoxLayout;
    const auto ferramenta = [this, barra](const char* nome, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setText(dica);
        barra->addWidget(b);
        return b;
    };
    tb_Insere = ferramenta("tb_Insere", QStringLiteral("Novo Serviço Adicional"));
    tb_Ativa = ferramenta("tb_Ativa", QStringLiteral("Ativar/Desativar Serviço Adicional"));
    tb_Exclui = ferramenta("tb_Exclui", QStringLiteral("Exclui Serviço Adicional"));
    tb_Exclui->hide();
    barra->addStretch();
    linha->addLayout(barra);
    direita->addLayout(linha, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    bt_Desfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    bt_Desfaz->setObjectName(QStringLiteral("bt_Desfaz"));
    bt_OK = new QPushButton(QStringLiteral("O&K"), this);
    bt_OK->setObjectName(QStringLiteral("bt_OK"));
    rodape->addWidget(bt_Desfaz);
    rodape->addWidget(bt_OK);
    direita->addLayout(rodape);
    principal->addLayout(direita, 1);

    m_grupos = {dt_AtuDe, dt_AtuAte, ed_REFPRO, bt_REFPRO, cb_Filial, cb_Tipo, dt_IncDe, dt_IncAte,
                ed_PerDe, ed_PerAte, ed_PreDe, ed_PreAte};
    // The reference field goes together with its search button, so that both follow the same check
    // box.
    const QList<QPair<QCheckBox*, QList<QWidget*>>> ligacoes{
        {ck_Atualizacao, {dt_AtuDe, dt_AtuAte}}, {ck_Referencia, {ed_REFPRO, bt_REFPRO}}, {ck_Filial, {cb_Filial}},
        {ck_Tipo, {cb_Tipo}}, {ck_Inclusao, {dt_IncDe, dt_IncAte}}, {ck_Percentual, {ed_PerDe, ed_PerAte}},
        {ck_Preco, {ed_PreDe, ed_PreAte}}};
    for (const auto& [ck, controles] : ligacoes)
        LigaGrupoFiltro(ck, controles);

    connect(btPesquisar, &QPushButton::clicked, this, &TfrmServicosAdicionais::btPesquisarClick);
    connect(bt_Novo, &QPushButton::clicked, this, &TfrmServicosAdicionais::bt_NovoClick);
    connect(bt_OK, &QPushButton::clicked, this, &TfrmServicosAdicionais::bt_OKClick);
    connect(bt_Desfaz, &QPushButton::clicked, this, &TfrmServicosAdicionais::bt_DesfazClick);
    connect(tb_Insere, &QToolButton::clicked, this, &TfrmServicosAdicionais::tb_InsereClick);
    connect(tb_Ativa, &QToolButton::clicked, this, &TfrmServicosAdicionais::tb_AtivaClick);
    // The event filter takes Return before the field sees it, so in practice this signal comes
    // when the field loses the focus.
    connect(ed_REFPRO, &QLineEdit::editingFinished, this, &TfrmServicosAdicionais::ed_REFPROExit);
    connect(bt_REFPRO, &QToolButton::clicked, this, &TfrmServicosAdicionais::ed_REFPROCustomDlg);
    // Covers the fields that exist at this moment; one created later needs its own
    // installEventFilter, or the function keys pressed in it will not reach keyPressEvent.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QDateEdit*>(w))
            w->installEventFilter(this);
    gd_ServicosAdicionais->installEventFilter(this);

    // Must run before ConfiguraDataSet, which copies the entries of cb_Tipo into the list editor
    // of the grid. A type filtered out here can therefore be neither searched for nor picked in a
    // cell.
    PreencheComboDominio(cb_Filial, 31);
    PreencheComboDominioFiltro(cb_Tipo, 124, QStringLiteral("VENAVU = 'F'"));
    ConfiguraDataSet();
    Estado(false);
}

// The query belongs to the data module, which a caller may have supplied, so the field handlers
// that use this window are taken off before anything else is done to the query. The fields are
// looked up with FindField because they may be absent, for example when no search was made. Edits
// not yet written are discarded without a question.
TfrmServicosAdicionais::~TfrmServicosAdicionais()
{
    TZQuery& q = Dados();
    q.OnNewRecord = nullptr;
    for (const char* c : {"VALSAD", "PERSAD", "REFPRO"})
        if (TZField* f = q.FindField(QString::fromLatin1(c)))
            f->OnChange = nullptr;
    if (q.Active()) {
        q.CancelUpdates();
        q.Close();
    }
}

TZQuery& TfrmServicosAdicionais::Dados() const { return *m_dm->qrDin_ServicosAdicionais; }

// Runs once, from the constructor, before the window has made any search. Whatever depends on the
// fields of an open query is therefore put in AfterOpen and done again at each opening.
void TfrmServicosAdicionais::ConfiguraDataSet()
{
    TZQuery& q = Dados();
    // A new row starts with SIGNAT 0; tb_InsereClick raises it to 1 right after Append. Valida
    // treats only negative values as deactivated, so a row left at 0 is checked like an active
    // one.
    q.OnNewRecord = [](TZQuery& d) {
        d.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
        d.FieldByName(QStringLiteral("SIGNAT")).SetAsInteger(0);
    };
    TZGrade* g = gd_ServicosAdicionais;
    // Each entry holds field, width, title and a flag, parted by tabs. The flag is T for the same
    // eight fields that the colour handler below lists in leitura, and F for the five the user
    // fills in; keep the two lists in step.
    g->SetSelected({QStringLiteral("CODFIL\t4\tFilial\tT"), QStringLiteral("SIGNAT\t3\tAti.\tT"),
                    QStringLiteral("REFPRO\t14\tReferência\tF"), QStringLiteral("DESMAT\t25\tNome do Produto\tT"),
                    QStringLiteral("ESPMAT\t20\tEspecificação do Produto\tT"), QStringLiteral("ITEDIV\t8\tDivisão\tT"),
                    QStringLiteral("ITESUB\t8\tSub-Divisão\tT"), QStringLiteral("CODSAD\t20\tTipo do Serviço\tF"),
                    QStringLiteral("PERSAD\t10\t% do Serviço em Relação ~ ao Preço de Venda\tF"),
                    QStringLiteral("VALSAD\t10\tValor do Serviço\tF"), QStringLiteral("ATU_EM\t16\tData de ~ Atualização\tT"),
                    QStringLiteral("DATINC\t16\tData de ~ Inclusão\tT"), QStringLiteral("CODSEG\t12\tCódigo na ~Seguradora\tF")});
    g->SetDataSet(&q);
    g->DefineColunaSituacao(QStringLiteral("SIGNAT"));
    g->AllowDelete = true;
    TZEditorColuna tipo;
    tipo.tipo = TZEditorColuna::ecLista;
    // The two lists run in parallel: entry i of itens is the label for the code at entry i of
    // valores, so both must grow together.
    for (int i = 0; i < cb_Tipo->count(); ++i) {
        tipo.itens << cb_Tipo->itemText(i);
        tipo.valores << cb_Tipo->itemData(i).toString();
    }
    g->DefineEditorColuna(QStringLiteral("CODSAD"), tipo);
    TZEditorColuna ref;
    ref.tipo = TZEditorColuna::ecReticencias;
    // The empty text starts the search without a reference, unlike a reference typed in the cell,
    // which is passed on as the starting point.
    ref.aoClicar = [this](TZGrade&) { cb_refproExit(QString()); };
    g->DefineEditorColuna(QStringLiteral("REFPRO"), ref);
    TZEditorColuna numero;
    numero.tipo = TZEditorColuna::ecNumero;
    g->DefineEditorColuna(QStringLiteral("VALSAD"), numero);
    g->DefineEditorColuna(QStringLiteral("PERSAD"), numero);
    // Colours tell the user what to fill in: fields of leitura look like a button, those of
    // obrigatorias like a tooltip. VALSAD and PERSAD fall to the plain background, since a row
    // carries one or the other.
    g->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        static const QSet<QString> leitura{QStringLiteral("CODFIL"), QStringLiteral("DESMAT"), QStringLiteral("ESPMAT"),
                                           QStringLiteral("ITEDIV"), QStringLiteral("ITESUB"), QStringLiteral("DATINC"),
                                           QStringLiteral("ATU_EM"), QStringLiteral("SIGNAT")};
        static const QSet<QString> obrigatorias{QStringLiteral("REFPRO"), QStringLiteral("CODSAD"), QStringLiteral("CODSEG")};
        const QPalette p;
        a.fundo = leitura.contains(campo)        ? p.color(QPalette::Button)
                  : obrigatorias.contains(campo) ? p.color(QPalette::ToolTipBase)
                                                 : p.color(QPalette::Base);
        a.texto = Qt::black;
    };
    // The value and the percentage exclude each other; a reference typed in the cell
    // brings its item.
    q.AfterOpen = [this](TZQuery& d) {
        d.FieldByName(QStringLiteral("VALSAD")).DisplayFormat = QStringLiteral("#,##0.00");
        d.FieldByName(QStringLiteral("PERSAD")).DisplayFormat = QStringLiteral("#,##0.00");
        // Builds the handler that empties the other field. With PERSAD at 10, typing 50 in VALSAD
        // clears PERSAD; that Clear may fire the handler of PERSAD in turn, which stops at IsNull,
        // so the two do not chase each other. A value of zero or less leaves the other field
        // alone.
        const auto exclui = [this](const char* outro) {
            return [this, outro](TZField& f) {
                if (m_escrevendo || f.IsNull() || CurrencyDeVariant(f.Value()) <= Currency())
                    return;
                f.DataSet()->FieldByName(QString::fromLatin1(outro)).Clear();
            };
        };
        d.FieldByName(QStringLiteral("VALSAD")).OnChange = exclui("PERSAD");
        d.FieldByName(QStringLiteral("PERSAD")).OnChange = exclui("VALSAD");
        // cb_refproExit writes REFPRO itself, so without the flag its own write would open the
        // item search again.
        d.FieldByName(QStringLiteral("REFPRO")).OnChange = [this](TZField& f) {
            if (!m_escrevendo)
                cb_refproExit(f.AsString().trimmed());
        };
    };
}

// Switches between searching and editing, which exclude each other: the filters, Novo and
// Pesquisar work in one state, the grid, its tools, Desfaz and O&K in the other. It neither opens
// nor closes the query; callers do that first.
void TfrmServicosAdicionais::Estado(bool editando)
{
    m_editando = editando;
    gbFiltros->setEnabled(!editando);
    if (!editando) {
        // Searching: the filters enabled and coloured, each group as its box is.
        HabilitaControles(gbFiltros, true);
        ColoreCamposObrigatorios(gbFiltros);
    }
    bt_Novo->setEnabled(!editando);
    btPesquisar->setEnabled(!editando);
    for (QWidget* w : QList<QWidget*>{bt_Desfaz, bt_OK, tb_Insere, tb_Ativa})
        w->setEnabled(editando);
    gd_ServicosAdicionais->ReadOnly = !editando;
    // The grid's model takes the new setting only when the grid applies its columns again.
    gd_ServicosAdicionais->AtualizaColunas();
    if (editando)
        gd_ServicosAdicionais->setFocus();
}

// Fills f from the screen and stops at the first problem, with a message and the focus on a field
// to correct. After a false result f is only partly filled and must not be used for a search.
bool TfrmServicosAdicionais::ConfereFiltros(TFiltroServicosAdicionais& f)
{
    // Always returns false, so a check can show its message, place the focus and leave in one
    // return statement.
    const auto falha = [](const QString& texto, QWidget* foco) {
        MostraMensagem(texto, Aviso, 1);
        foco->setFocus();
        return false;
    };
    f.atualizacao = ck_Atualizacao->isChecked();
    f.referencia = ck_Referencia->isChecked();
    f.filial = ck_Filial->isChecked();
    f.tipo = ck_Tipo->isChecked();
    f.inclusao = ck_Inclusao->isChecked();
    f.percentual = ck_Percentual->isChecked();
    f.preco = ck_Preco->isChecked();
    f.ordem = cb_Ordem->currentIndex();
    if (f.tipo && cb_Tipo->currentIndex() < 0)
        return falha(QStringLiteral("Informe a situação do Serviço Adicional."), cb_Tipo);
    if (f.referencia && ed_REFPRO->text().trimmed().isEmpty())
        return falha(QStringLiteral("Selecione a referência do produto."), ed_REFPRO);
    // Only the upper limit is required. With the lower one empty and 10 above, the check passes;
    // 20 to 10 is refused, and 10 to 10 is accepted.
    f.percentualDe = NumeroDigitado(ed_PerDe);
    f.percentualAte = NumeroDigitado(ed_PerAte);
    if (f.percentual && f.percentualAte.isNull())
        return falha(QStringLiteral("Informe o percentual sobre valor final ."), ed_PerDe);
    if (f.percentual && !f.percentualDe.isNull() && CurrencyDeVariant(f.percentualDe) > CurrencyDeVariant(f.percentualAte))
        return falha(QStringLiteral("O percentual sobre valor inicial não pode ser maior que o final."), ed_PerDe);
    f.precoDe = NumeroDigitado(ed_PreDe);
    f.precoAte = NumeroDigitado(ed_PreAte);
    if (f.preco && f.precoAte.isNull())
        return falha(QStringLiteral("Informe o preço do serviço Final."), ed_PreDe);
    if (f.preco && !f.precoDe.isNull() && CurrencyDeVariant(f.precoAte) < CurrencyDeVariant(f.precoDe))
        return falha(QStringLiteral("O preço do serviço inicial não pode ser maior que o final."), ed_PreDe);
    // A group whose box is off passes with its dates left unset. A missing end date is filled with
    // today in the field itself, so the user sees what was searched; a start of tomorrow with no
    // end is then refused as later than the end. Equal dates pass and cover a single day.
    const auto periodo = [&](bool ligado, QDateEdit* de, QDateEdit* ate, const QString& nome, QDate& inicio, QDate& fim) {
        if (!ligado)
            return true;
        if (!TfrmAchaBase::DataDe(ate).isValid())
            TfrmAchaBase::DefineDataDe(ate, QDate::currentDate());
        inicio = TfrmAchaBase::DataDe(de);
        fim = TfrmAchaBase::DataDe(ate);
        if (!inicio.isValid())
            return falha(QStringLiteral("Selecione a data inicial do campo \"%1\"!").arg(nome), de);
        if (inicio > fim)
            return falha(QStringLiteral("Data inicial do campo \"%1\" não pode ser maior que a final!").arg(nome), ate);
        return true;
    };
    // The second period is checked only when the first has passed, so one click shows one message.
    if (!periodo(f.atualizacao, dt_AtuDe, dt_AtuAte, QStringLiteral("Data da Atualização"), f.atualizacaoDe, f.atualizacaoAte)
        || !periodo(f.inclusao, dt_IncDe, dt_IncAte, QStringLiteral("Data de Inclusão"), f.inclusaoDe, f.inclusaoAte))
        return false;
    // The sort order does not count as a filter: choosing only that still ends here.
    if (!(f.atualizacao || f.referencia || f.filial || f.tipo || f.inclusao || f.percentual || f.preco)) {
        MostraMensagem(QStringLiteral("É necessário pelo menos um filtro para a pesquisa."), Aviso, 1);
        return false;
    }
    // These are copied even when their boxes are off; the flags set at the top tell the search
    // which of them apply.
    f.refpro = ed_REFPRO->text().trimmed();
    f.codfil = cb_Filial->currentData().toString();
    f.codsad = cb_Tipo->currentData();
    return true;
}

void TfrmServicosAdicionais::btPesquisarClick()
{
    if (m_editando)
        return;
    // F4 gets here with the focus still in a field, so the edit in progress is dealt with before
    // the filters are read.
    GravaEdicaoPendente(this);
    TFiltroServicosAdicionais f;
    if (!ConfereFiltros(f))
        return;
    m_dm->MontaPesquisa(f);
    // With nothing found the query is closed and Estado is not called, so the filters stay open
    // with their contents for another try.
    if (Dados().IsEmpty()) {
        Dados().Close();
        MostraMensagem(QStringLiteral("Nenhum registro satisfaz a condição."), Aviso, 1);
        return;
    }
    Estado(true);
}

void TfrmServicosAdicionais::bt_NovoClick()
{
    if (m_editando)
        return;
    // An empty filter is passed, without ConfereFiltros, and an empty result is not refused, since
    // a row is added at once. The query must be open before tb_InsereClick, which does nothing on
    // a closed one, and Estado comes between them so that the grid already accepts edits.
    m_dm->MontaPesquisa(TFiltroServicosAdicionais(), true);
    Estado(true);
    tb_InsereClick();
}

void TfrmServicosAdicionais::tb_InsereClick()
{
    TZQuery& q = Dados();
    if (!q.Active())
        return;
    // An error raised while adding the row is shown as a message rather than leaving the click
    // handler, and the grid gets the focus in either case.
    try {
        q.Append();
        q.FieldByName(QStringLiteral("SIGNAT")).SetAsInteger(1);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Aviso, 1);
    }
    gd_ServicosAdicionais->setFocus();
}

// Flips the current row between active and deactivated; the change is written only with O&K.
// Valida leaves deactivated rows out of the duplicate check, so this is also how the user settles
// a repeated service.
void TfrmServicosAdicionais::tb_AtivaClick()
{
    TZQuery& q = Dados();
    if (!q.Active() || q.IsEmpty())
        return;
    // A row just added is already open for changes; only a row at rest has to be put into edit
    // mode first.
    if (q.State() == TZDataSetState::dsBrowse)
        q.Edit();
    TZField& s = q.FieldByName(QStringLiteral("SIGNAT"));
    // Only the sign is tested: 1 and 0 both become -1, and -1 becomes 1.
    s.SetAsInteger(s.AsInteger() < 0 ? 1 : -1);
    gd_ServicosAdicionais->viewport()->update();
}

// Looks up the typed reference and shows its two descriptions. An unknown one is erased, so a
// later search with this filter on stops at the check for an empty reference instead of running
// with a wrong one.
void TfrmServicosAdicionais::ed_REFPROExit()
{
    const QString ref = ed_REFPRO->text().trimmed();
    if (ref.isEmpty())
        return;
    QString desmat, espmat;
    if (!m_dm->LeProduto(ref, desmat, espmat)) {
        MostraMensagem(QStringLiteral("A Referência não existe."), Aviso, 1);
        ed_REFPRO->clear();
        lb_DESMAT->clear();
        lb_ESPMAT->clear();
        ed_REFPRO->setFocus();
        return;
    }
    lb_DESMAT->setText(desmat);
    lb_ESPMAT->setText(espmat);
}

void TfrmServicosAdicionais::ed_REFPROCustomDlg()
{
    // The old reference goes before the search opens, so leaving the search without a choice also
    // leaves the filter empty.
    ed_REFPRO->clear();
    QString ref;
    if (CriaFrmAchaGra()->LocalizaGrade(ref)) {
        ed_REFPRO->setText(ref);
        // setText does not emit editingFinished, so the lookup that fills the labels is called by
        // hand.
        ed_REFPROExit();
    } else {
        lb_DESMAT->clear();
        lb_ESPMAT->clear();
    }
}

// Brings an item into the current row, from the button of the cell, F4 or a reference typed in the
// cell. The reference goes into the search and the chosen one comes back in the same variable;
// LeItem runs only after a choice. If either fails, this method writes nothing to the row.
void TfrmServicosAdicionais::cb_refproExit(const QString& referencia)
{
    TZQuery& q = Dados();
    if (!q.Active() || m_escrevendo)
        return;
    QString ref = referencia;
    TItemServico item;
    if (!CriaFrmAchaGra()->LocalizaGrade(ref) || !m_dm->LeItem(ref, item)) {
        MostraMensagem(QStringLiteral("Nenhum Produto foi selecionado!"), Aviso, 2);
        return;
    }
    // Holds off the OnChange handlers while the row is filled. It has to be reset on an exception
    // too: left on, typed references would no longer bring their item, and the value and the
    // percentage would stop excluding each other.
    m_escrevendo = true;
    try {
        if (q.State() == TZDataSetState::dsBrowse)
            q.Edit();
        const auto poe = [&q](const char* c, const QVariant& v) { q.FieldByName(QString::fromLatin1(c)).SetValue(v); };
        poe("REFPRO", ref);
        // These four keys have no column in the grid, but Valida compares items by them, so they
        // must change together with REFPRO.
        poe("FILMAT", item.filmat);
        poe("CODMAT", item.codmat);
        poe("CODCOR", item.codcor);
        poe("CODTAM", item.codtam);
        poe("DESMAT", item.desmat);
        poe("ESPMAT", item.espmat);
        poe("ITEDIV", item.itediv);
        poe("ITESUB", item.itesub);
    } catch (...) {
        m_escrevendo = false;
        throw;
    }
    m_escrevendo = false;
}

// Walks the whole query and so moves the current row; the caller keeps the position and disables
// the controls first. On false, m_duplicados tells the caller whether one row was at fault, and is
// then still the current row, or whether services were repeated.
bool TfrmServicosAdicionais::Valida()
{
    m_duplicados = false;
    TZQuery& q = Dados();
    const auto texto = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    QStringList desativadas;
    QList<QStringList> chavesDesativadas;
    // An active row as needed after the loop, when the query has moved on: the joined key for
    // comparing rows with each other, and the separate values for the database check.
    struct Ativa {
        QString chaveItem, refpro, filmat, codmat, codfil, sequen;
        QVariant codcor, codtam, codsad;
    };
    QList<Ativa> ativas;
    QStringList duplicados;
    // Reports each text once: a service entered three times clashes several times but gives one
    // line in the message.
    const auto duplicado = [&](const Ativa& a) {
        const QString linha = LinhaServicoDuplicado(a.refpro, m_dm->DescricaoTipo(a.codsad));
        if (!duplicados.contains(linha))
            duplicados << linha;
    };
    // 1. Row by row: the first faulty row stops the save.
    for (q.First(); !q.Eof(); q.Next()) {
        TServicoOferecido s;
        s.codsad = q.FieldByName(QStringLiteral("CODSAD")).Value();
        s.filmat = q.FieldByName(QStringLiteral("FILMAT")).Value();
        s.valsad = q.FieldByName(QStringLiteral("VALSAD")).Value();
        s.persad = q.FieldByName(QStringLiteral("PERSAD")).Value();
        s.codseg = texto("CODSEG");
        // Deactivated rows are checked as well, because this comes before the test of SIGNAT; an
        // incomplete row cannot be saved by deactivating it.
        const QString erro = ErroServicoOferecido(s);
        if (!erro.isEmpty()) {
            MostraMensagem(erro, Aviso, 1);
            return false;
        }
        if (q.FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0) {
            desativadas << ChaveServicoDesativado(texto("CODFIL"), texto("SEQUEN"));
            // A row without SEQUEN has no number yet by which the database check could leave it
            // out, so only numbered rows go into the list.
            if (!texto("SEQUEN").isEmpty())
                chavesDesativadas << QStringList{texto("CODFIL"), texto("SEQUEN")};
            continue;
        }
        // CODFIL is not part of the key, so two active rows with the same item and type clash even
        // when their branches differ. It is kept apart, with SEQUEN, for the database check.
        Ativa a{ChaveItemServico(texto("FILMAT"), texto("CODMAT"), texto("CODCOR"), texto("CODTAM"), texto("CODSAD")),
                texto("REFPRO"), texto("FILMAT"), texto("CODMAT"), texto("CODFIL"), texto("SEQUEN"),
                q.FieldByName(QStringLiteral("CODCOR")).Value(), q.FieldByName(QStringLiteral("CODTAM")).Value(),
                q.FieldByName(QStringLiteral("CODSAD")).Value()};
        // Compares with the rows already accepted only, so a pair is met once. For rows A, B, A
        // the third matches the first and adds one line.
        for (const Ativa& antes : ativas)
            if (antes.chaveItem == a.chaveItem)
                duplicado(a);
        ativas << a;
    }
    // 2. Against the database, rows being deactivated left out.
    for (const Ativa& a : ativas)
        if (m_dm->ExisteOutroAtivo(a.filmat, a.codmat, a.codcor, a.codtam, a.codsad, a.codfil, a.sequen, chavesDesativadas))
            duplicado(a);
    // Unlike a faulty row, duplicates are gathered to the end and shown together, so the user can
    // settle them all in one pass.
    if (!duplicados.isEmpty()) {
        m_duplicados = true;
        MostraMensagem(QStringLiteral("Existem serviços duplicados para o(s) produto(s):\r\n") + duplicados.join(QStringLiteral("\r\n"))
                           + QStringLiteral("\r\n") + QStringLiteral("Desative ou ajuste os itens repetidos e tente novamente."),
                       Aviso, 0);
        return false;
    }
    return true;
}

// Saves in a fixed order: settle the row being edited, check all rows, return to the user's row,
// write, and only then close. Any failure leaves the window in editing with the query open.
void TfrmServicosAdicionais::bt_OKClick()
{
    TZQuery& q = Dados();
    if (!m_editando || !q.Active())
        return;
    GravaEdicaoPendente(this);
    try {
        // The current row has to leave edit mode before Valida moves through the query; if it is
        // refused, the save stops with the reason.
        q.CheckBrowseMode();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Aviso, 1);
        return;
    }
    const TZBookmark posicao = q.GetBookmark();
    // Keeps the grid from following the row-by-row check. Every way out from here, the exception
    // included, has to call EnableControls, or the grid would stay cut off from the query.
    q.DisableControls();
    bool valido = false;
    try {
        valido = Valida();
    } catch (...) {
        q.EnableControls();
        throw;
    }
    if (!valido) {
        // The faulty row stays current after a row check; duplicates go back to the kept row.
        if (m_duplicados)
            q.GotoBookmark(posicao);
        q.EnableControls();
        return;
    }
    // Done before writing, so that after a failed write the user is still on the row they left.
    q.GotoBookmark(posicao);
    q.EnableControls();
    try {
        // On an error the return skips Close and Estado, so the rows stay on screen and O&K can be
        // pressed again.
        m_dm->Grava();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao gravar serviço adicional :\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    q.Close();
    Estado(false);
}

// Drops everything since the search without asking: first the row still being edited, then the
// changes held by the query. With the query closed it only returns to the search state.
void TfrmServicosAdicionais::bt_DesfazClick()
{
    TZQuery& q = Dados();
    if (q.Active()) {
        if (q.State() != TZDataSetState::dsBrowse)
            q.Cancel();
        q.CancelUpdates();
        q.Close();
    }
    Estado(false);
}

// F4 has two meanings: in the reference column of an editable grid it opens the item search, in
// the filter fields it starts the search. Other grid keys go on to the grid untouched.
bool TfrmServicosAdicionais::eventFilter(QObject* alvo, QEvent* ev)
{
    // In the grid, F4 on the reference column opens the item search (as its button does).
    if (alvo == gd_ServicosAdicionais) {
        if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_F4 && !gd_ServicosAdicionais->ReadOnly
            && gd_ServicosAdicionais->CampoSelecionado().compare(QStringLiteral("REFPRO"), Qt::CaseInsensitive) == 0) {
            cb_refproExit(QString());
            return true;
        }
        return QWidget::eventFilter(alvo, ev);
    }
    // These keys are taken before the field can use them, as a combo box would use F4 to drop its
    // list. Returning true keeps the field from acting on the same key as well.
    if (ev->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(ev)->key();
        if (k == Qt::Key_F4 || k == Qt::Key_F10 || k == Qt::Key_F12 || k == Qt::Key_Escape || k == Qt::Key_Return
            || k == Qt::Key_Enter) {
            keyPressEvent(static_cast<QKeyEvent*>(ev));
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmServicosAdicionais::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4 || e->key() == Qt::Key_F10) {
        // Going through the button lets its enabled state decide: while rows are being edited F4
        // and F10 are swallowed and do nothing.
        QPushButton* b = e->key() == Qt::Key_F4 ? btPesquisar : bt_Novo;
        if (b->isEnabled())
            b->click();
        return;
    }
    // Keys that TeclaCadastro does not handle go to the base class, which can pass them on to the
    // parent.
    if (!TeclaCadastro(this, e->key(), bt_Desfaz, [this] { bt_DesfazClick(); }, bt_OK, [this] { bt_OKClick(); }))
        QWidget::keyPressEvent(e);
}
