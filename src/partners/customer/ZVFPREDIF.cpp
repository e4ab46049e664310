/*
 * Searches, edits and saves price conditions in a grid, with a second grid for the branches one
 * condition applies to. A search passes to editing even without rows, starting a new condition
 * then. Changes stay in the two queries of the data module until bt_okClick has checked the
 * conditions and Grava writes them, or until they are cancelled. The branch query holds the rows
 * of several conditions, and a filter on CODFIL and SEQUEN narrows it to one while the branch
 * panel is open. m_escrevendo marks writes made by the code itself, so that the fields' change
 * handlers do not start lookups for them.
 */
#include "ZVFPREDIF.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDPREDIF.h"
#include "ZVFAchaBase.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPRO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasCliente.h"
#include "ZVUSessao.h"
#include "ZVUTelaCliente.h"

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
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// A static object, constructed during static initialisation, that receives the window's name and
// its factory. The factory passes no data module, so the constructor takes one from CriaDmPreDif.
static TRegistraJanela s_registro("frmpredif", [](QWidget* pai) -> QWidget* { return new TfrmPreDif(pai); });

namespace {
const QString Alerta = QStringLiteral("Alerta");


} // namespace

// The local helpers share pagina, lp and linha by reference, like a cursor: they add to the
// current page at the current row. novaPagina must therefore run before the others, as lp is null
// until then. ligacoes collects each check box with its controls for the linking at the end.
TfrmPreDif::TfrmPreDif(QWidget* pai, TdmPreDif* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmPreDif())
{
    // Closing destroys the window, and the destructor then drops whatever was not saved, without
    // asking.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmpredif"));
    setWindowTitle(QStringLiteral("Preço Diferenciado"));
    auto* principal = new QVBoxLayout(this);
    pcFiltros = new QTabWidget(this);
    principal->addWidget(pcFiltros);
    QList<QPair<QCheckBox*, QList<QWidget*>>> ligacoes;
    QWidget* pagina = nullptr;
    QGridLayout* lp = nullptr;
    int linha = 0;
    // Opens a page and starts its rows at 0 again; what is created from here on gets this page as
    // its parent.
    const auto novaPagina = [&](const QString& titulo) {
        pagina = new QWidget(pcFiltros);
        lp = new QGridLayout(pagina);
        pcFiltros->addTab(pagina, titulo);
        linha = 0;
    };
    // Places the box in column 0 and does not advance the row, because the caller still has
    // controls to put beside it. The caller, or faixa and usuario on its behalf, increments linha.
    const auto caixa = [&](QCheckBox*& ck, const char* nome, const QString& titulo) {
        ck = new QCheckBox(titulo, pagina);
        ck->setObjectName(QString::fromLatin1(nome));
        lp->addWidget(ck, linha, 0);
    };
    const auto edicao = [&](const char* nome) {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    const auto data = [&](const char* nome) { return TfrmAchaBase::CriaData(pagina, QString::fromLatin1(nome)); };
    const auto lista = [&](const char* nome) {
        auto* c = new QComboBox(pagina);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    // A whole row for a range: box, start and end. Both controls have to be created before the
    // call and after novaPagina, since they take the current page as parent.
    const auto faixa = [&](QCheckBox*& ck, const char* nome, const QString& titulo, QWidget* de, QWidget* ate) {
        caixa(ck, nome, titulo);
        lp->addWidget(de, linha, 1);
        lp->addWidget(ate, linha, 2);
        ligacoes << qMakePair(ck, QList<QWidget*>{de, ate});
        ++linha;
    };
    // A whole row for a filter by user. Unlike faixa it creates the list itself and returns it
    // through cb, a reference to the member pointer.
    const auto usuario = [&](QCheckBox*& ck, const char* nome, const QString& titulo, QComboBox*& cb, const char* nomeLista) {
        caixa(ck, nome, titulo);
        cb = lista(nomeLista);
        lp->addWidget(cb, linha, 1, 1, 2);
        ligacoes << qMakePair(ck, QList<QWidget*>{cb});
        ++linha;
    };

    novaPagina(QStringLiteral("Principal"));
    caixa(ck_Produto, "ck_Produto", QStringLiteral("Produto"));
    cb_ProFil = lista("cb_ProFil");
    cb_ProCod = edicao("cb_ProCod");
    bt_ProCod = new QToolButton(pagina);
    bt_ProCod->setText(QStringLiteral("..."));
    ed_ProNome = edicao("ed_ProNome");
    ed_ProNome->setReadOnly(true);
    lp->addWidget(cb_ProFil, linha, 1);
    lp->addWidget(cb_ProCod, linha, 2);
    lp->addWidget(bt_ProCod, linha, 3);
    lp->addWidget(ed_ProNome, linha, 4);
    // The name field is left out because it is read-only and filled by the lookup, so the check
    // box has no say over it. The customer group below does the same.
    ligacoes << qMakePair(ck_Produto, QList<QWidget*>{cb_ProFil, cb_ProCod, bt_ProCod});
    ++linha;
    caixa(ck_Cliente, "ck_Cliente", QStringLiteral("Cliente"));
    cb_CliFil = lista("cb_CliFil");
    ed_CliCod = edicao("ed_CliCod");
    bt_CliCod = new QToolButton(pagina);
    bt_CliCod->setText(QStringLiteral("..."));
    ed_CliNome = edicao("ed_CliNome");
    ed_CliNome->setReadOnly(true);
    lp->addWidget(cb_CliFil, linha, 1);
    lp->addWidget(ed_CliCod, linha, 2);
    lp->addWidget(bt_CliCod, linha, 3);
    lp->addWidget(ed_CliNome, linha, 4);
    ligacoes << qMakePair(ck_Cliente, QList<QWidget*>{cb_CliFil, ed_CliCod, bt_CliCod});
    ++linha;
    ed_DescontoDe = edicao("ed_DescontoDe");
    ed_DescontoAte = edicao("ed_DescontoAte");
    faixa(ck_Desconto, "ck_Desconto", QStringLiteral("Desconto"), ed_DescontoDe, ed_DescontoAte);
    ed_QuantidadeDe = edicao("ed_QuantidadeDe");
    ed_QuantidadeAte = edicao("ed_QuantidadeAte");
    faixa(ck_Quantidade, "ck_Quantidade", QStringLiteral("Quantidade Mínima"), ed_QuantidadeDe, ed_QuantidadeAte);
    dt_VigenciaDe = data("dt_VigenciaDe");
    dt_VigenciaAte = data("dt_VigenciaAte");
    faixa(ck_Vigencia, "ck_Vigencia", QStringLiteral("Vigência"), dt_VigenciaDe, dt_VigenciaAte);
    ed_PeriodoDe = edicao("ed_PeriodoDe");
    ed_PeriodoAte = edicao("ed_PeriodoAte");
    faixa(ck_Periodo, "ck_Periodo", QStringLiteral("Período Consumo"), ed_PeriodoDe, ed_PeriodoAte);
    auto* situacao = new QGroupBox(QStringLiteral("Situação"), pagina);
    auto* ls = new QHBoxLayout(situacao);
    rb_Todos = new QRadioButton(QStringLiteral("Todos"), situacao);
    rb_Ativos = new QRadioButton(QStringLiteral("Ativos"), situacao);
    rb_Desativados = new QRadioButton(QStringLiteral("Desativados"), situacao);
    // This group has no check box, so it takes part in every search. The default stands for no
    // restriction, which MontaFiltro turns into 0.
    rb_Todos->setChecked(true);
    ls->addWidget(rb_Todos);
    ls->addWidget(rb_Ativos);
    ls->addWidget(rb_Desativados);
    lp->addWidget(situacao, linha++, 0, 1, 5);

    novaPagina(QStringLiteral("Alterações"));
    usuario(ck_UsuAlteracao, "ck_UsuAlteracao", QStringLiteral("Usuário Alteração"), cb_UsuAlteracao, "cb_UsuAlteracao");
    dt_AlteracaoDe = data("dt_AlteracaoDe");
    dt_AlteracaoAte = data("dt_AlteracaoAte");
    faixa(ck_DataAlteracao, "ck_DataAlteracao", QStringLiteral("Data Alteração"), dt_AlteracaoDe, dt_AlteracaoAte);
    novaPagina(QStringLiteral("Registro"));
    usuario(ck_UsuRegistro, "ck_UsuRegistro", QStringLiteral("Usuário Registro"), cb_UsuRegistro, "cb_UsuRegistro");
    dt_RegistroDe = data("dt_RegistroDe");
    dt_RegistroAte = data("dt_RegistroAte");
    faixa(ck_DataRegistro, "ck_DataRegistro", QStringLiteral("Data Registro"), dt_RegistroDe, dt_RegistroAte);
    novaPagina(QStringLiteral("Acomp."));
    dt_UltimoDe = data("dt_UltimoDe");
    dt_UltimoAte = data("dt_UltimoAte");
    faixa(ck_DataUltimo, "ck_DataUltimo", QStringLiteral("Último Acompanhamento"), dt_UltimoDe, dt_UltimoAte);
    usuario(ck_UsuAcomp, "ck_UsuAcomp", QStringLiteral("Usuário Acompanhamento"), cb_UsuAcomp, "cb_UsuAcomp");
    ed_DiasDe = edicao("ed_DiasDe");
    ed_DiasAte = edicao("ed_DiasAte");
    faixa(ck_DiasAcomp, "ck_DiasAcomp", QStringLiteral("Dias de Acompanhamento"), ed_DiasDe, ed_DiasAte);

    auto* botoes = new QHBoxLayout;
    bt_pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    bt_cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    bt_ok = new QPushButton(QStringLiteral("O&K"), this);
    botoes->addStretch();
    botoes->addWidget(bt_pesquisar);
    botoes->addWidget(bt_cancelar);
    botoes->addWidget(bt_ok);
    principal->addLayout(botoes);

    auto* meio = new QHBoxLayout;
    gd_predif = new TZGrade(this);
    gd_predif->setObjectName(QStringLiteral("gd_predif"));
    meio->addWidget(gd_predif, 1);
    auto* barra = new QVBoxLayout;
    bt_inc = new QToolButton(this);
    bt_inc->setText(QStringLiteral("Incluir"));
    bt_Excluir = new QToolButton(this);
    bt_Excluir->setText(QStringLiteral("Excluir"));
    bt_Excluir->setToolTip(QStringLiteral("Excluir registro"));
    tb_filiais = new QToolButton(this);
    tb_filiais->setText(QStringLiteral("Filiais"));
    tb_filiais->setCheckable(true);
    barra->addWidget(bt_inc);
    barra->addWidget(bt_Excluir);
    barra->addWidget(tb_filiais);
    barra->addStretch();
    meio->addLayout(barra);
    principal->addLayout(meio, 1);

    pn_filiais = new QWidget(this);
    pn_filiais->setObjectName(QStringLiteral("pn_filiais"));
    auto* lfil = new QHBoxLayout(pn_filiais);
    auto* explica = new QLabel(QStringLiteral("Sem filiais informadas, a condição vale para todas as filiais."), pn_filiais);
    explica->setWordWrap(true);
    gd_filiais = new TZGrade(pn_filiais);
    gd_filiais->setObjectName(QStringLiteral("gd_filiais"));
    bt_incfil = new QToolButton(pn_filiais);
    bt_incfil->setText(QStringLiteral("+"));
    bt_delfil = new QToolButton(pn_filiais);
    bt_delfil->setText(QStringLiteral("-"));
    lfil->addWidget(explica);
    lfil->addWidget(gd_filiais, 1);
    lfil->addWidget(bt_incfil);
    lfil->addWidget(bt_delfil);
    principal->addWidget(pn_filiais);
    pn_filiais->hide();

    for (const auto& [ck, controles] : ligacoes)
        LigaGrupoFiltro(ck, controles);
    connect(bt_pesquisar, &QPushButton::clicked, this, &TfrmPreDif::bt_pesquisarClick);
    connect(bt_cancelar, &QPushButton::clicked, this, &TfrmPreDif::bt_cancelarClick);
    connect(bt_ok, &QPushButton::clicked, this, &TfrmPreDif::bt_okClick);
    connect(bt_inc, &QToolButton::clicked, this, &TfrmPreDif::bt_incClick);
    connect(bt_Excluir, &QToolButton::clicked, this, &TfrmPreDif::bt_ExcluirClick);
    // The one way to open or close the branch panel: the button, the EXPAND column and the methods
    // that need it closed all go through this button's checked state. The comparison skips a
    // toggle that already agrees with m_filiaisAbertas.
    connect(tb_filiais, &QToolButton::toggled, this, [this](bool abre) {
        if (abre != m_filiaisAbertas)
            abre ? ex_filiaisBeforeExpand() : ex_filiaisBeforeCollapse();
    });
    connect(bt_incfil, &QToolButton::clicked, this, &TfrmPreDif::bt_incfilClick);
    connect(bt_delfil, &QToolButton::clicked, this, &TfrmPreDif::bt_delfilClick);
    connect(ed_CliCod, &QLineEdit::editingFinished, this, &TfrmPreDif::ed_CliCodExit);
    // Clearing the code first makes ed_CliCodExit drop the branch too, so the lookup starts
    // without either. The product button below also clears the code, but cb_ProCodExit keeps the
    // chosen branch.
    connect(bt_CliCod, &QToolButton::clicked, this, [this] {
        ed_CliCod->clear();
        ed_CliCodExit();
    });
    connect(cb_ProCod, &QLineEdit::editingFinished, this, &TfrmPreDif::cb_ProCodExit);
    connect(bt_ProCod, &QToolButton::clicked, this, [this] {
        cb_ProCod->clear();
        cb_ProCodExit();
    });
    // Just the conditions grid is watched: its Insert, Ctrl+Delete and Esc have to follow the
    // buttons' rules.
    gd_predif->installEventFilter(this);

    for (QComboBox* c : {cb_ProFil, cb_CliFil})
        PreencheComboDominio(c, 31);
    for (QComboBox* c : {cb_UsuAlteracao, cb_UsuRegistro, cb_UsuAcomp})
        PreencheComboDominio(c, 39);
    // The columns are defined before Estado, which makes the grid apply them again together with
    // the read-only setting.
    ConfiguraGrades();
    Estado(false);
}

// Leaves the queries as if this window had not used them, because they belong to the data module.
// The callbacks holding this window's pointer go first, so that closing or refiltering cannot call
// them. Changes not yet saved are discarded.
TfrmPreDif::~TfrmPreDif()
{
    TZQuery& c = Condicoes();
    TZQuery& f = Filiais();
    f.OnFilterRecord = nullptr;
    c.AfterOpen = nullptr;
    f.AfterOpen = nullptr;
    for (TZQuery* q : {&f, &c}) {
        if (q->Active()) {
            // A row still being edited is cancelled first; CancelUpdates then drops the changes
            // already posted to the query.
            if (q->State() != TZDataSetState::dsBrowse)
                q->Cancel();
            q->CancelUpdates();
            q->Close();
        }
        q->SetFiltered(false);
    }
}

// The conditions, identified by CODFIL and SEQUEN. The branch rows of the next query carry the
// same two fields, and that pair is the link between them.
TZQuery& TfrmPreDif::Condicoes() const { return *m_dm->qr_predif; }
TZQuery& TfrmPreDif::Filiais() const { return *m_dm->qr_ipredif; }

// The focus is set at every showing, after the base class has handled the event, and not just when
// the window is first opened.
void TfrmPreDif::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ck_Vigencia->setFocus();
}

// Sets up both grids and hangs the lookups on the fields. The field handlers are assigned inside
// AfterOpen, so they are put in place again whenever a search opens the query.
void TfrmPreDif::ConfiguraGrades()
{
    TZGrade* g = gd_predif;
    // The five entries that end in T are the same five fields that AfterOpen makes read-only
    // below; a change to one list needs the other checked.
    g->SetSelected({QStringLiteral("EXPAND\t3\t + \tF"), QStringLiteral("REFPRO\t14\tReferência\tF"),
                    QStringLiteral("DESMAT\t25\tProduto\tF"), QStringLiteral("FILCLI\t6\tFilial do Cliente\tF"),
                    QStringLiteral("CODCLI\t8\tCódigo do Cliente\tF"), QStringLiteral("NOMCLI\t25\tCliente\tF"),
                    QStringLiteral("DATREG\t16\tRegistrado em\tT"), QStringLiteral("DIAACP\t8\tDias Acompanhamento\tF"),
                    QStringLiteral("ATU_EM\t16\tAtualizado em\tT"), QStringLiteral("APEREG\t12\tRegistrado por\tT"),
                    QStringLiteral("DATINI\t10\tInicio Vigência\tF"), QStringLiteral("DATFIM\t10\tFinal Vigência\tF"),
                    QStringLiteral("APEATU\t12\tAtualizado por\tT"), QStringLiteral("VLRDES\t10\tDesconto\tF"),
                    QStringLiteral("APEACP\t12\tAcompanhado por\tF"), QStringLiteral("QTDMIN\t10\tQuantidade Mínima\tF"),
                    QStringLiteral("PERIOD\t8\tPeriodo de Consumo (dias)\tF"), QStringLiteral("SIGNAT\t4\tAtivo\tF"),
                    QStringLiteral("DATULT\t10\tUltimo Acompanhamento\tT")});
    g->SetDataSet(&Condicoes());
    // The grid may not add or delete rows by itself, because both need extra work: bt_incClick
    // first checks that the existing rows are complete, and bt_ExcluirClick also removes the
    // condition's branches. eventFilter sends the grid's keys to these methods.
    g->AllowInsert = false;
    g->AllowDelete = false;
    TZEditorColuna ref;
    ref.tipo = TZEditorColuna::ecReticencias;
    // An empty reference starts the product lookup without a value. A reference typed into the
    // cell arrives at the same method through the field's OnChange.
    ref.aoClicar = [this](TZGrade&) { cb_refproExit(QString()); };
    g->DefineEditorColuna(QStringLiteral("REFPRO"), ref);
    TZEditorColuna cli;
    cli.tipo = TZEditorColuna::ecReticencias;
    cli.aoClicar = [this](TZGrade&) { cb_codcliExit(QString(), QString()); };
    g->DefineEditorColuna(QStringLiteral("CODCLI"), cli);
    // Fills a temporary combo with the domain and copies it into two parallel lists, visible texts
    // in itens and codes in valores. Position i of one belongs to position i of the other.
    const auto listaDe = [this](int dominio) {
        QComboBox c;
        PreencheComboDominio(&c, dominio);
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        for (int i = 0; i < c.count(); ++i) {
            e.itens << c.itemText(i);
            e.valores << c.itemData(i).toString();
        }
        return e;
    };
    g->DefineEditorColuna(QStringLiteral("FILCLI"), listaDe(31));
    g->DefineEditorColuna(QStringLiteral("APEACP"), listaDe(39));
    // The column holds 1 for an active condition and -1 for an inactive one; NovaCondicao starts
    // with 1.
    g->DefineColunaMarca(QStringLiteral("SIGNAT"), QStringLiteral("1"), QStringLiteral("-1"));
    TZEditorColuna expande;
    expande.tipo = TZEditorColuna::ecReticencias;
    // Goes through the button instead of calling the methods, so button, flag and panel stay in
    // step.
    expande.aoClicar = [this](TZGrade&) { tb_filiais->setChecked(!m_filiaisAbertas); };
    g->DefineEditorColuna(QStringLiteral("EXPAND"), expande);
    // Grey marks what the user does not type, and the tooltip colour marks the fields to be filled
    // in. REFPRO, VLRDES and EXPAND are in neither set and keep the grid's own colours. The sets
    // are static because the function is called for individual cells and they need building just
    // once.
    g->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        static const QSet<QString> cinza{QStringLiteral("DATREG"), QStringLiteral("ATU_EM"), QStringLiteral("APEREG"),
                                         QStringLiteral("APEATU"), QStringLiteral("DATULT"), QStringLiteral("DESMAT"),
                                         QStringLiteral("NOMCLI")};
        static const QSet<QString> obrigatorias{QStringLiteral("DIAACP"), QStringLiteral("DATINI"), QStringLiteral("DATFIM"),
                                                QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), QStringLiteral("QTDMIN"),
                                                QStringLiteral("PERIOD"), QStringLiteral("APEACP"), QStringLiteral("SIGNAT")};
        const QPalette p;
        if (cinza.contains(campo))
            a.fundo = p.color(QPalette::Button);
        else if (obrigatorias.contains(campo)) {
            a.fundo = p.color(QPalette::ToolTipBase);
            a.texto = Qt::black;
        }
    };
    // Values typed into the cells bring their lookups.
    Condicoes().AfterOpen = [this](TZQuery& q) {
        // Code that has to write APEREG or APEATU lifts this lock for the moment of writing, as
        // NovaCondicao and bt_okClick do.
        for (const char* c : {"DATREG", "ATU_EM", "APEREG", "APEATU", "DATULT"})
            q.FieldByName(QString::fromLatin1(c)).ReadOnly = true;
        // cb_refproExit writes REFPRO itself, so without the m_escrevendo test it would call
        // itself through this handler.
        q.FieldByName(QStringLiteral("REFPRO")).OnChange = [this](TZField& f) {
            if (!m_escrevendo)
                cb_refproExit(f.AsString().trimmed());
        };
        // Combines the typed code with the branch already in the row. An erased code starts no
        // lookup here, while the column's button asks for one with empty values.
        q.FieldByName(QStringLiteral("CODCLI")).OnChange = [this](TZField& f) {
            if (!m_escrevendo && !f.AsString().trimmed().isEmpty())
                cb_codcliExit(f.DataSet()->FieldByName(QStringLiteral("FILCLI")).AsString(), f.AsString());
        };
        q.FieldByName(QStringLiteral("APEACP")).OnChange = [this](TZField& f) {
            if (!m_escrevendo)
                cb_usuacoCloseUp(f.AsString());
        };
    };

    gd_filiais->SetSelected({QStringLiteral("FILAPL\t20\tFiliais\tF")});
    gd_filiais->SetDataSet(&Filiais());
    gd_filiais->AllowInsert = false;
    gd_filiais->DefineEditorColuna(QStringLiteral("FILAPL"), listaDe(31));
    // Keeps the rows of one condition, comparing both key parts as text with the values
    // CompletaChave stored. It takes effect while SetFiltered is on, and after the stored values
    // change Refiltra has to apply it again.
    Filiais().OnFilterRecord = [this](TZQuery& q) {
        return q.FieldByName(QStringLiteral("CODFIL")).AsString() == m_filialFiltro
            && q.FieldByName(QStringLiteral("SEQUEN")).AsString() == m_sequenciaFiltro;
    };
    Filiais().AfterOpen = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("FILAPL")).OnChange = [this](TZField& f) {
            if (m_escrevendo)
                return;
            const QString filial = f.AsString();
            // Put off until control returns to the event loop, because removing repeats posts and
            // deletes rows, which must not happen while this field's change is still being
            // processed. The branch is copied, as the cursor may stand elsewhere by then. With
            // this window as context, Qt drops the call if the window is gone.
            QTimer::singleShot(0, this, [this, filial] { RemoveFiliaisRepetidas(filial); });
        };
    };
}

// Sets m_editando and what follows from it: filters and search on one side, grid editing and the
// action buttons on the other. It does not touch the queries, so callers open or close them before
// calling it.
void TfrmPreDif::Estado(bool editando)
{
    m_editando = editando;
    // The pages are disabled one by one and not the tab widget itself, so the tabs can still be
    // turned during editing to see which filters were used.
    for (int i = 0; i < pcFiltros->count(); ++i)
        pcFiltros->widget(i)->setEnabled(!editando);
    bt_pesquisar->setEnabled(!editando);
    for (QWidget* w : QList<QWidget*>{bt_cancelar, bt_ok, bt_inc, bt_Excluir, tb_filiais})
        w->setEnabled(editando);
    gd_predif->ReadOnly = !editando;
    // The grid's model takes the new setting only when the grid applies its columns again.
    gd_predif->AtualizaColunas();
    if (!editando) {
        m_filiaisAbertas = false;
        // Signals are blocked because the callers have already closed the branch query or not yet
        // opened it. The toggle would otherwise run the collapse, which exists to tidy up branch
        // rows being edited.
        const QSignalBlocker b(tb_filiais);
        tb_filiais->setChecked(false);
        pn_filiais->hide();
    }
}

// Looks up the customer of the filter. fil and cod go in as starting values and come back as the
// choice. Without a code the branch is dropped too, so the lookup does not start from half a key.
// An unsuccessful lookup leaves the fields unchanged.
void TfrmPreDif::ed_CliCodExit()
{
    QString fil = cb_CliFil->currentData().toString(), cod = CodigoParceiroArmazenado(ed_CliCod->text());
    if (cod.isEmpty())
        fil.clear();
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    cb_CliFil->setCurrentIndex(cb_CliFil->findData(fil));
    ed_CliCod->setText(cod);
    ed_CliNome->setText(m_dm->NomeCliente(fil, cod));
}

// Pads the code on the left with blanks to five characters, so 42 becomes three blanks and 42; an
// empty code stays empty. The padded text is written back before the lookup, so it remains in the
// field even if nothing is chosen. MontaFiltro later takes the code from the field as it stands.
void TfrmPreDif::cb_ProCodExit()
{
    QString fil = cb_ProFil->currentData().toString(), cod = cb_ProCod->text().trimmed();
    if (!cod.isEmpty())
        cod = PreencheEsquerda(cod, QLatin1Char(' '), 5);
    cb_ProCod->setText(cod);
    if (!CriaFrmAchaPro()->LocalizaProduto(fil, cod))
        return;
    cb_ProFil->setCurrentIndex(cb_ProFil->findData(fil));
    cb_ProCod->setText(cod);
    ed_ProNome->setText(m_dm->DescricaoProduto(fil, cod));
}

// Turns the filter controls into f. The number ranges are handled first: their faults are gathered
// into one message and the method returns before the rest is copied, so f is incomplete on false.
// Date ranges cannot fail, because missing ends get default limits.
bool TfrmPreDif::MontaFiltro(TFiltroPreDif& f)
{
    QString faltas;
    // Reads both ends whether the box is on or off, but reports a missing one just when it is on.
    // Both ends are needed: a discount from 5 with no end adds one line to the message, and so
    // does an empty pair.
    const auto faixa = [&faltas](bool ligado, QLineEdit* de, QLineEdit* ate, const QString& nome, QVariant& vde, QVariant& vate) {
        vde = NumeroDigitado(de);
        vate = NumeroDigitado(ate);
        if (ligado && (vde.isNull() || vate.isNull()))
            faltas += QStringLiteral("Informe parâmetros para o filtro ") + nome + QLatin1Char('\r');
    };
    f.desconto = ck_Desconto->isChecked();
    faixa(f.desconto, ed_DescontoDe, ed_DescontoAte, QStringLiteral("Desconto"), f.descontoDe, f.descontoAte);
    f.quantidade = ck_Quantidade->isChecked();
    faixa(f.quantidade, ed_QuantidadeDe, ed_QuantidadeAte, QStringLiteral("Quantidade Mínima"), f.quantidadeDe, f.quantidadeAte);
    f.periodo = ck_Periodo->isChecked();
    faixa(f.periodo, ed_PeriodoDe, ed_PeriodoAte, QStringLiteral("Periodo de Consumo"), f.periodoDe, f.periodoAte);
    f.diasAcompanhamento = ck_DiasAcomp->isChecked();
    faixa(f.diasAcompanhamento, ed_DiasDe, ed_DiasAte, QStringLiteral("Dias de Acompanhamento"), f.diasDe, f.diasAte);
    if (!faltas.isEmpty()) {
        MostraMensagem(faltas, Alerta, 0);
        return false;
    }
    f.produto = ck_Produto->isChecked();
    f.filmat = cb_ProFil->currentData().toString();
    f.codmat = cb_ProCod->text();
    f.cliente = ck_Cliente->isChecked();
    f.filcli = cb_CliFil->currentData().toString();
    f.codcli = CodigoParceiroArmazenado(ed_CliCod->text());
    // A missing end becomes a limit far away, which leaves the range open on that side. A start of
    // 10 January 2024 alone gives that day up to 31 December 9999; with both empty the range runs
    // from 1900 to 9999.
    const auto datas = [](QDateEdit* de, QDateEdit* ate, QDate& a, QDate& b) {
        a = TfrmAchaBase::DataDe(de);
        b = TfrmAchaBase::DataDe(ate);
        if (!a.isValid())
            a = QDate(1900, 1, 1);
        if (!b.isValid())
            b = QDate(9999, 12, 31);
    };
    f.vigencia = ck_Vigencia->isChecked();
    datas(dt_VigenciaDe, dt_VigenciaAte, f.vigenciaDe, f.vigenciaAte);
    // 0 stands for both kinds, 1 for active and 2 for inactive conditions.
    f.situacao = rb_Ativos->isChecked() ? 1 : rb_Desativados->isChecked() ? 2 : 0;
    // The lists carry the user's short name as data, while the filter needs the code, so the data
    // module translates it. The branch it also returns is not used. This runs for groups that are
    // switched off too; the flags decide whether the code counts.
    const auto usuario = [this](QComboBox* c) {
        QString fil, cod;
        m_dm->UsuarioDoApelido(c->currentData().toString(), fil, cod);
        return cod;
    };
    f.usuarioAlteracao = ck_UsuAlteracao->isChecked();
    f.codigoAlteracao = usuario(cb_UsuAlteracao);
    f.usuarioRegistro = ck_UsuRegistro->isChecked();
    f.codigoRegistro = usuario(cb_UsuRegistro);
    f.usuarioAcompanhamento = ck_UsuAcomp->isChecked();
    f.codigoAcompanhamento = usuario(cb_UsuAcomp);
    f.dataAlteracao = ck_DataAlteracao->isChecked();
    datas(dt_AlteracaoDe, dt_AlteracaoAte, f.alteracaoDe, f.alteracaoAte);
    f.dataRegistro = ck_DataRegistro->isChecked();
    datas(dt_RegistroDe, dt_RegistroAte, f.registroDe, f.registroAte);
    f.ultimoAcompanhamento = ck_DataUltimo->isChecked();
    datas(dt_UltimoDe, dt_UltimoAte, f.ultimoDe, f.ultimoAte);
    return true;
}

// A search without rows is not an error here: it starts a new condition, so the user ends up in
// editing either way. That makes this the way to register the first condition for a product or
// customer.
void TfrmPreDif::bt_pesquisarClick()
{
    if (m_editando)
        return;
    // The search can be started by its shortcut with the focus still in a field, so pending typing
    // is settled before MontaFiltro reads the controls.
    GravaEdicaoPendente(this);
    TFiltroPreDif f;
    if (!MontaFiltro(f))
        return;
    m_dm->Pesquisa(f);
    // A filter left on from an earlier branch panel would keep showing the rows of that
    // condition's key.
    Filiais().SetFiltered(false);
    if (Condicoes().IsEmpty())
        NovaCondicao();
    Estado(true);
    gd_predif->setFocus();
}

// Appends a condition with its key, today as the start, the active mark and the current user as
// both registrar and last changer. The row is not posted, so it stays in the insert state for the
// user to complete.
void TfrmPreDif::NovaCondicao()
{
    TZQuery& q = Condicoes();
    // Sequence and short name are obtained before the Append, so a failure in either leaves no
    // half-filled row behind.
    const qint64 sequencia = m_dm->ProximaSequencia(FilialAtual);
    const QString apelido = m_dm->ApelidoUsuario(FilialUsuario, CodigoUsuario);
    // Keeps the change handlers quiet while the defaults are written. The flag is also cleared
    // when an exception passes through; left on, it would silence the lookups for the rest of the
    // window's life.
    m_escrevendo = true;
    try {
        q.Append();
        const auto poe = [&q](const char* c, const QVariant& v) { q.FieldByName(QString::fromLatin1(c)).SetValue(v); };
        poe("CODFIL", FilialAtual);
        poe("SEQUEN", sequencia);
        poe("DATINI", QDate::currentDate());
        poe("SIGNAT", 1);
        poe("FILREG", FilialUsuario);
        poe("CODREG", CodigoUsuario);
        poe("FILATU", FilialUsuario);
        poe("CODATU", CodigoUsuario);
        // AfterOpen made both fields read-only for the user. They are unlocked for these two
        // writes and locked again directly after.
        q.FieldByName(QStringLiteral("APEREG")).ReadOnly = false;
        q.FieldByName(QStringLiteral("APEATU")).ReadOnly = false;
        poe("APEREG", apelido);
        poe("APEATU", apelido);
        q.FieldByName(QStringLiteral("APEREG")).ReadOnly = true;
        q.FieldByName(QStringLiteral("APEATU")).ReadOnly = true;
    } catch (...) {
        m_escrevendo = false;
        throw;
    }
    m_escrevendo = false;
}

namespace {
// Reduces a row to what the completeness rules look at, and is used both before adding a row and
// before saving. Customer and product count as present when their names are filled in, so a code
// that no lookup has resolved does not count. PERIOD and DIAACP keep null apart from 0 by
// travelling as QVariant.
TCondicaoPreco CondicaoDaLinha(TZQuery& q)
{
    TCondicaoPreco c;
    const auto campo = [&q](const char* n) -> TZField& { return q.FieldByName(QString::fromLatin1(n)); };
    c.datini = campo("DATINI").IsNull() ? QDate() : campo("DATINI").AsDate();
    c.datfim = campo("DATFIM").IsNull() ? QDate() : campo("DATFIM").AsDate();
    c.cliente = !campo("NOMCLI").IsNull();
    c.produto = !campo("DESMAT").IsNull();
    c.qtdmin = !campo("QTDMIN").IsNull();
    c.apeacp = !campo("APEACP").IsNull();
    c.period = campo("PERIOD").IsNull() ? QVariant() : QVariant(static_cast<int>(campo("PERIOD").AsInteger()));
    c.diaacp = campo("DIAACP").IsNull() ? QVariant() : QVariant(static_cast<int>(campo("DIAACP").AsInteger()));
    // A row counts as new when it was inserted and not yet saved, and also while it is still in
    // the insert state and has not been posted.
    c.nova = q.UpdateStatus() == TZUpdateStatus::usInserted || q.State() == TZDataSetState::dsInsert;
    return c;
}
} // namespace

// Adds a condition once the existing ones are complete, so unfinished rows do not pile up. The
// loop stops at the first incomplete row. The cursor is then put back where the user was, so a
// refusal does not move the selection.
void TfrmPreDif::bt_incClick()
{
    TZQuery& q = Condicoes();
    if (!m_editando || !q.Active())
        return;
    GravaEdicaoPendente(this);
    // The row being edited is settled first, because the walk below moves the cursor and must
    // judge that row with its new values.
    q.CheckBrowseMode();
    const TZBookmark marca = q.GetBookmark();
    bool completas = true;
    // Keeps the grid from following the cursor during the walk; it is released after the bookmark
    // has been restored.
    q.DisableControls();
    for (q.First(); !q.Eof() && completas; q.Next())
        completas = CondicaoPrecoCompleta(CondicaoDaLinha(q));
    q.GotoBookmark(marca);
    q.EnableControls();
    if (!completas) {
        MostraMensagem(QStringLiteral("Preencha corretamente o registro ou exclua-o"), Alerta, 0);
        return;
    }
    // The panel shows the branches of the current condition, so it is closed before the new row
    // becomes the current one. Unchecking the button runs the collapse, which posts or drops the
    // branch row in progress.
    if (m_filiaisAbertas)
        tb_filiais->setChecked(false);
    NovaCondicao();
}

// Saves in two stages: a walk over the rows that gathers the problems and stamps the changed ones,
// then one write of everything. With a problem, or with a failed write, the method returns with
// the queries open and the window still in editing, so nothing typed is lost.
void TfrmPreDif::bt_okClick()
{
    TZQuery& q = Condicoes();
    if (!m_editando || !q.Active())
        return;
    GravaEdicaoPendente(this);
    // Posting the rows in progress can raise an exception. It is shown as a message and the save
    // ends before a row has been stamped.
    try {
        q.CheckBrowseMode();
        Filiais().CheckBrowseMode();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Alerta, 0);
        return;
    }
    // 1-2. Every row's problems, collected; a changed row is stamped with its changer.
    QString erros, inicios;
    const QDate hoje = QDate::currentDate();
    const QString apelido = m_dm->ApelidoUsuario(FilialUsuario, CodigoUsuario);
    q.DisableControls();
    // On during the whole walk, because the stamps below are the code's own writes and must not
    // start lookups.
    m_escrevendo = true;
    for (q.First(); !q.Eof(); q.Next()) {
        // A row without a branch gets the current one before it is checked, so that its key is
        // complete.
        if (q.FieldByName(QStringLiteral("CODFIL")).IsNull()) {
            q.Edit();
            q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
            q.Post();
        }
        // The start date's problems are collected apart from the others, so that they come after
        // them in the message.
        const TCondicaoPreco condicao = CondicaoDaLinha(q);
        erros += ErrosCondicaoPreco(condicao);
        inicios += ErroInicioVigencia(condicao, hoje);
        // Just rows that existed before and were changed get a new changer. A new row has status
        // usInserted and already received the user in NovaCondicao; an untouched row keeps its old
        // stamp and does not become a change to be written.
        if (q.UpdateStatus() == TZUpdateStatus::usModified) {
            q.Edit();
            q.FieldByName(QStringLiteral("FILATU")).SetAsString(FilialUsuario);
            q.FieldByName(QStringLiteral("CODATU")).SetAsString(CodigoUsuario);
            q.FieldByName(QStringLiteral("APEATU")).ReadOnly = false;
            q.FieldByName(QStringLiteral("APEATU")).SetAsString(apelido);
            q.FieldByName(QStringLiteral("APEATU")).ReadOnly = true;
            q.Post();
        }
    }
    m_escrevendo = false;
    // The walk ends past the last row, so the cursor goes to the first one before the grid follows
    // it again. The user's former position is not restored.
    q.First();
    q.EnableControls();
    erros += inicios;
    // 3. Shown together; nothing written.
    if (!erros.isEmpty()) {
        MostraMensagem(erros, Alerta, 0);
        return;
    }
    // 4-5. One transaction.
    try {
        // On failure the filters stay disabled and the rows stay in the queries, so the user can
        // press the button again once the cause is gone.
        m_dm->Grava();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao gravar informações ") + e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // The queries are closed before Estado(false), which then just puts the controls back and
    // hides the panel.
    Filiais().SetFiltered(false);
    Filiais().Close();
    q.Close();
    Estado(false);
}

// Gives up the changes in both queries without asking and returns to the filters. As in the
// destructor, the row being edited is cancelled before CancelUpdates drops the posted changes.
void TfrmPreDif::bt_cancelarClick()
{
    for (TZQuery* q : {&Filiais(), &Condicoes()}) {
        if (q->Active()) {
            if (q->State() != TZDataSetState::dsBrowse)
                q->Cancel();
            q->CancelUpdates();
            q->Close();
        }
    }
    Filiais().SetFiltered(false);
    Estado(false);
}

// Deletes the current condition together with its branches. The key is read and the branch rows go
// first, since once the condition is deleted its key is no longer the current row's and the
// branches would be left without an owner. Like other changes, this reaches the database when
// Grava runs.
void TfrmPreDif::bt_ExcluirClick()
{
    TZQuery& q = Condicoes();
    if (!m_editando || !q.Active() || q.IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Confirma a exclusão do registro?"), QStringLiteral("Confirmação"), 3) != idYes)
        return;
    // A condition still being inserted just has its insertion cancelled. It has no branches to
    // remove, because opening the branch panel posts the condition first.
    if (q.State() == TZDataSetState::dsInsert) {
        q.Cancel();
        return;
    }
    TZQuery& f = Filiais();
    const QString codfil = q.FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString sequen = q.FieldByName(QStringLiteral("SEQUEN")).AsString();
    // The filter may be on for the open panel. It is lifted so the loop sees the rows themselves
    // and tests the key on its own, and is then put back as it was.
    const bool filtrado = f.Filtered();
    f.CheckBrowseMode();
    f.SetFiltered(false);
    // The loop counts on Delete leaving the cursor at the row that followed, so Next is called
    // just for rows that are kept. With rows A, A, B and A being deleted, calling Next after a
    // Delete would skip the second A.
    for (f.First(); !f.Eof();) {
        if (f.FieldByName(QStringLiteral("CODFIL")).AsString() == codfil && f.FieldByName(QStringLiteral("SEQUEN")).AsString() == sequen)
            f.Delete();
        else
            f.Next();
    }
    f.SetFiltered(filtrado);
    // Closing the panel also enables the add and delete buttons again, and it happens while the
    // condition still exists.
    if (m_filiaisAbertas)
        tb_filiais->setChecked(false);
    q.Delete();
}

// Puts a customer into the current row. The column's button calls it with empty values, and a
// typed code comes from the field's OnChange with the row's branch. Without a code the branch is
// dropped, so the lookup starts with neither. If nothing is chosen, this method writes nothing.
void TfrmPreDif::cb_codcliExit(const QString& filial, const QString& codigo)
{
    TZQuery& q = Condicoes();
    if (!q.Active())
        return;
    QString fil = filial, cod = codigo.trimmed().isEmpty() ? QString() : CodigoParceiroArmazenado(codigo);
    if (cod.isEmpty())
        fil.clear();
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    // Writing CODCLI below would fire the handler that led here, so the flag is on for the three
    // writes. Edit is called just from the browse state, as a row already being inserted or edited
    // stays in that state.
    m_escrevendo = true;
    if (q.State() == TZDataSetState::dsBrowse)
        q.Edit();
    q.FieldByName(QStringLiteral("FILCLI")).SetAsString(fil);
    q.FieldByName(QStringLiteral("CODCLI")).SetAsString(cod);
    q.FieldByName(QStringLiteral("NOMCLI")).SetAsString(m_dm->NomeCliente(fil, cod));
    m_escrevendo = false;
}

// Puts a product item into the current row. The lookup first settles the reference in ref, and
// LeItem then reads the keys and description that belong to it; the order of the two calls
// matters. If either fails the row is not written, so reference and keys change together.
void TfrmPreDif::cb_refproExit(const QString& referencia)
{
    TZQuery& q = Condicoes();
    if (!q.Active())
        return;
    QString ref = referencia, filmat, codmat, desmat;
    int codcor = 0, codtam = 0;
    if (!CriaFrmAchaGra()->LocalizaGrade(ref) || !m_dm->LeItem(ref, filmat, codmat, codcor, codtam, desmat))
        return;
    m_escrevendo = true;
    if (q.State() == TZDataSetState::dsBrowse)
        q.Edit();
    q.FieldByName(QStringLiteral("REFPRO")).SetAsString(ref);
    q.FieldByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.FieldByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.FieldByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    q.FieldByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    q.FieldByName(QStringLiteral("DESMAT")).SetAsString(desmat);
    m_escrevendo = false;
}

// Stores the follow-up user as short name, branch and code. A name that UsuarioDoApelido does not
// find leaves the method before the row is written, so the three fields agree after each write
// made here.
void TfrmPreDif::cb_usuacoCloseUp(const QString& apelido)
{
    TZQuery& q = Condicoes();
    QString fil, cod;
    if (!q.Active() || !m_dm->UsuarioDoApelido(apelido, fil, cod))
        return;
    m_escrevendo = true;
    if (q.State() == TZDataSetState::dsBrowse)
        q.Edit();
    q.FieldByName(QStringLiteral("APEACP")).SetAsString(apelido);
    q.FieldByName(QStringLiteral("FILACP")).SetAsString(fil);
    q.FieldByName(QStringLiteral("CODACP")).SetAsString(cod);
    m_escrevendo = false;
}

// Makes sure the current condition has both key parts and remembers them for the branch filter;
// this is the one place where the two filter values are set. With linhaFilial it also writes the
// key into the current branch row. The condition is left in edit or insert state, and
// ex_filiaisBeforeExpand posts it afterwards.
void TfrmPreDif::CompletaChave(bool linhaFilial)
{
    TZQuery& q = Condicoes();
    m_escrevendo = true;
    if (q.State() == TZDataSetState::dsBrowse)
        q.Edit();
    if (q.FieldByName(QStringLiteral("CODFIL")).IsNull())
        q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialUsuario);
    if (q.FieldByName(QStringLiteral("SEQUEN")).IsNull())
        q.FieldByName(QStringLiteral("SEQUEN")).SetAsInteger(m_dm->ProximaSequencia(q.FieldByName(QStringLiteral("CODFIL")).AsString()));
    m_filialFiltro = q.FieldByName(QStringLiteral("CODFIL")).AsString();
    m_sequenciaFiltro = q.FieldByName(QStringLiteral("SEQUEN")).AsString();
    if (linhaFilial) {
        TZQuery& f = Filiais();
        // An empty list gets a new row and a list in browse state has its current row edited. A
        // row already in progress, such as the one bt_incfilClick has just appended, is used as it
        // is.
        if (f.State() == TZDataSetState::dsBrowse) {
            if (f.IsEmpty())
                f.Append();
            else
                f.Edit();
        }
        // Without the key the filter would not match the row and it would vanish from the panel.
        // The sequence is written just when missing and is passed as a value, not as text.
        f.FieldByName(QStringLiteral("CODFIL")).SetAsString(m_filialFiltro);
        if (f.FieldByName(QStringLiteral("SEQUEN")).IsNull())
            f.FieldByName(QStringLiteral("SEQUEN")).SetValue(q.FieldByName(QStringLiteral("SEQUEN")).Value());
    }
    m_escrevendo = false;
}

// Opens the branch panel for the current condition. CompletaChave has to come before the filter,
// because it provides the values the filter compares. While the panel is open, conditions can be
// neither added nor deleted, as the panel belongs to one of them.
void TfrmPreDif::ex_filiaisBeforeExpand()
{
    TZQuery& q = Condicoes();
    if (!m_editando || !q.Active() || q.IsEmpty())
        return;
    bt_inc->setEnabled(false);
    bt_Excluir->setEnabled(false);
    CompletaChave(false);
    q.Post();
    Filiais().SetFiltered(true);
    Filiais().Refiltra();
    m_filiaisAbertas = true;
    // The button may already be checked, or this method may have been called directly. With
    // signals blocked, setting it does not run the toggle handler again.
    const QSignalBlocker b(tb_filiais);
    tb_filiais->setChecked(true);
    pn_filiais->show();
}

// Closes the panel and tidies up its rows. A row in progress is posted if it has a branch and
// cancelled if not. The sweep for rows without a branch runs while the filter is still on, so it
// touches this condition's rows; the filter is lifted after it.
void TfrmPreDif::ex_filiaisBeforeCollapse()
{
    TZQuery& f = Filiais();
    // m_editando is used instead of true, so the buttons do not come on when the window is not
    // editing.
    bt_inc->setEnabled(m_editando);
    bt_Excluir->setEnabled(m_editando);
    if (f.Active()) {
        if (f.State() != TZDataSetState::dsBrowse) {
            if (f.FieldByName(QStringLiteral("FILAPL")).IsNull())
                f.Cancel();
            else
                f.Post();
        }
        for (f.First(); !f.Eof();) {
            if (f.FieldByName(QStringLiteral("FILAPL")).IsNull())
                f.Delete();
            else
                f.Next();
        }
        f.SetFiltered(false);
    }
    m_filiaisAbertas = false;
    const QSignalBlocker b(tb_filiais);
    tb_filiais->setChecked(false);
    pn_filiais->hide();
}

// Adds a branch row. A row in progress is settled first, the new one is appended with the change
// handlers quiet, and CompletaChave then gives it the condition's key, so the user just has to
// choose the branch.
void TfrmPreDif::bt_incfilClick()
{
    TZQuery& f = Filiais();
    if (!m_filiaisAbertas || !f.Active())
        return;
    f.CheckBrowseMode();
    m_escrevendo = true;
    f.Append();
    m_escrevendo = false;
    CompletaChave(true);
    gd_filiais->setFocus();
}

// A branch row not yet posted is cancelled, as there is nothing to delete yet; a posted one is
// deleted.
void TfrmPreDif::bt_delfilClick()
{
    TZQuery& f = Filiais();
    if (!m_filiaisAbertas || !f.Active() || f.IsEmpty())
        return;
    if (f.State() == TZDataSetState::dsInsert)
        f.Cancel();
    else
        f.Delete();
}

// Sets the branch of the current row. The flag keeps the field's handler from scheduling its own
// search for repeats, because that search is called directly at the end.
void TfrmPreDif::cb_codfilCloseUp(const QString& filial)
{
    TZQuery& f = Filiais();
    if (!m_filiaisAbertas || !f.Active())
        return;
    CompletaChave(true);
    m_escrevendo = true;
    f.FieldByName(QStringLiteral("FILAPL")).SetAsString(filial);
    m_escrevendo = false;
    RemoveFiliaisRepetidas(filial);
}

// Keeps the first row with the given branch and deletes the later ones, with a message for each.
// With rows 01, 02, 01 and branch 01, the first stays, 02 is passed over and the third goes. While
// the panel is open the filter limits this to one condition, so the same branch in another
// condition is not a repeat.
void TfrmPreDif::RemoveFiliaisRepetidas(const QString& filial)
{
    TZQuery& f = Filiais();
    if (!f.Active() || filial.isEmpty())
        return;
    // The row just changed is posted first, so that it is part of the walk. If it has no sequence
    // yet it receives the key before the post, otherwise the filter would hide it.
    if (f.State() != TZDataSetState::dsBrowse) {
        if (f.FieldByName(QStringLiteral("SEQUEN")).IsNull())
            CompletaChave(true);
        f.Post();
    }
    bool primeira = true;
    for (f.First(); !f.Eof();) {
        if (f.FieldByName(QStringLiteral("FILAPL")).AsString() != filial) {
            f.Next();
            continue;
        }
        // The first match just clears the flag and is kept. After a deletion there is no Next,
        // because the cursor already stands on the following row.
        if (primeira) {
            primeira = false;
            f.Next();
            continue;
        }
        MostraMensagem(QStringLiteral("Filial já existe"), QStringLiteral("Aviso"), 1);
        f.Delete();
    }
}

bool TfrmPreDif::eventFilter(QObject* alvo, QEvent* ev)
{
    if (alvo == gd_predif && ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        // The grid's Insert and Ctrl+Delete are the add and delete buttons, and like them do
        // nothing while the buttons are off (the branch list open).
        if (k->key() == Qt::Key_Insert && !gd_predif->ReadOnly) {
            if (bt_inc->isEnabled())
                bt_incClick();
            return true;
        }
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier) && !gd_predif->ReadOnly) {
            if (bt_Excluir->isEnabled())
                bt_ExcluirClick();
            return true;
        }
        // Esc in the grid is sent to the window's key handling, so it acts as it does elsewhere in
        // the window and the grid does not use it. The cast undoes the const of the local pointer,
        // not of the event.
        if (k->key() == Qt::Key_Escape) {
            keyPressEvent(const_cast<QKeyEvent*>(k));
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

// F12 is used up without doing anything, and the action passed along with the OK button is empty,
// so saving goes through the button and its own shortcut. Esc is left to TeclaCadastro, which has
// the cancel button and its action; keys it does not handle go on to QWidget.
void TfrmPreDif::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12
        || TeclaCadastro(this, e->key(), bt_cancelar, [this] { bt_cancelarClick(); }, bt_ok, [] {}))
        return;
    QWidget::keyPressEvent(e);
}
