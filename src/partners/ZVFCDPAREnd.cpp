// TfrmParceiro, continued: the addresses tab (include, delete, deactivate, type, Brazilian
// or foreign form, filling from the CEP, state and IBGE municipality, return-mail mark,
// main address, current-account list, personalised columns), the documents of partner and
// addresses with the document query, the delivery-hours grid, and the locked and editing
// looks of the tabs.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVCVinculo.h"
#include "ZVDCDPAR.h"
#include "ZVFCTDOC.h"
#include "ZVRtf.h"
#include "ZVUBUCEP.h"
#include "ZVUConsultaCNPJ.h"
#include "ZVUConsultaCPF.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

using namespace parceiro_tela;

void parceiro_tela::GravaVinculoDe(QWidget* w)
{
    if (auto* v = w->findChild<TZVinculoCampo*>(QString(), Qt::FindDirectChildrenOnly))
        v->Grava();
}

namespace {
const QString Brasil = QStringLiteral("1058");

// Shows a code in a combo listing a table (text column, CODTAB as the value), the list
// filled from the table the first time; nothing chosen without an address.
void MostraNaLista(QComboBox* combo, TZQuery* tabela, const char* campoTexto, const QString& codigo, bool tem)
{
    const QSignalBlocker b(combo);
    if (combo->count() == 0 && tabela->Active())
        for (int i = 0; i < tabela->RecordCount(); ++i) {
            const TZQuery::LeituraLinha l(*tabela, i);
            combo->addItem(tabela->FieldByName(QString::fromLatin1(campoTexto)).AsString(),
                           tabela->FieldByName(QStringLiteral("CODTAB")).AsString());
        }
    combo->setCurrentIndex(tem ? combo->findData(codigo) : -1);
}

// A combo that runs a rule before its list drops down (the list is built then).
class TComboLista : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> AntesDeAbrir;
    void showPopup() override
    {
        if (AntesDeAbrir)
            AntesDeAbrir();
        QComboBox::showPopup();
    }
};

// Cells holding "M" are covered by the delivery colour (the highlight when selected).
class TDelegadoHoras : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override
    {
        if (indice.row() > 0 && indice.column() > 0 && indice.data().toString() == QLatin1String("M")) {
            const bool selecionada = opcao.state & QStyle::State_Selected;
            p->fillRect(opcao.rect, selecionada ? opcao.palette.highlight() : QBrush(QColor(192, 220, 192)));
            return;
        }
        QStyledItemDelegate::paint(p, opcao, indice);
    }
};

// Freezes the grid of a dataset and brings it back to the row it showed.
class TCongelaGrade {
public:
    // volta: back to the row shown before (otherwise the grid shows where the work ended).
    explicit TCongelaGrade(TZQuery* ds, bool volta = true) : m_ds(ds), m_linha(volta && ds->Active() ? ds->RecNo() : 0)
    {
        m_ds->DisableControls();
    }
    ~TCongelaGrade()
    {
        try {
            if (m_ds->Active() && m_linha > 0 && m_linha <= m_ds->RecordCount() && m_ds->RecNo() != m_linha)
                m_ds->SetRecNo(m_linha);
        } catch (const Exception&) {
        }
        m_ds->EnableControls();
    }
    TCongelaGrade(const TCongelaGrade&) = delete;
    TCongelaGrade& operator=(const TCongelaGrade&) = delete;

private:
    TZQuery* m_ds;
    int m_linha;
};

bool TextoPreenchido(const QString& t) { return !t.trimmed().isEmpty(); }
// A date of an answer is used when it is above 0 (after 30/12/1899).
bool DataPreenchida(const QDateTime& d) { return d.isValid() && d.date() > QDate(1899, 12, 30); }
} // namespace

// ---------------------------------------------------------------------------------------
// Layout of the addresses tab

void TfrmParceiro::MontaAbaEnderecos()
{
    auto* lEnd = new QVBoxLayout(tsEnderecos);
    gd_Enderecos = new TZGrade(tsEnderecos);
    gd_Enderecos->setObjectName(QStringLiteral("gd_Enderecos"));
    gd_Enderecos->SetDataSet(m_dm->Enderecos);
    lEnd->addWidget(gd_Enderecos);
    auto* botoes = new QHBoxLayout;
    const auto botao = [&](QPushButton*& b, const char* nome, const QString& texto) {
        b = new QPushButton(texto, tsEnderecos);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
    };
    botao(btIncluiEndereco, "btIncluiEndereco", QStringLiteral("Inclui"));
    botao(btExcluiEndereco, "btExcluiEndereco", QStringLiteral("Exclui"));
    botao(bt_desativaend, "bt_desativaend", QStringLiteral("Desativar"));
    bt_desativaend->setToolTip(QStringLiteral("Desativar Endereço do Parceiro"));
    botoes->addStretch();
    lEnd->addLayout(botoes);

    FicharioEnd = new QTabWidget(tsEnderecos);
    FicharioEnd->setObjectName(QStringLiteral("FicharioEnd"));
    lEnd->addWidget(FicharioEnd);
    tsEndereco = new QWidget(FicharioEnd);
    tsEndereco->setObjectName(QStringLiteral("tsEndereco"));
    FicharioEnd->addTab(tsEndereco, QStringLiteral("Endereço"));
    tsEnderecoTP = new QWidget(FicharioEnd);
    tsEnderecoTP->setObjectName(QStringLiteral("tsEnderecoTP"));
    FicharioEnd->addTab(tsEnderecoTP, QStringLiteral("Personalizado"));
    tbDisponibilidade = new QWidget(FicharioEnd);
    tbDisponibilidade->setObjectName(QStringLiteral("tbDisponibilidade"));
    FicharioEnd->addTab(tbDisponibilidade, QStringLiteral("Disponibilidade"));

    pnEndereco = new QWidget(tsEndereco);
    pnEndereco->setObjectName(QStringLiteral("pnEndereco"));
    (new QVBoxLayout(tsEndereco))->addWidget(pnEndereco);
    auto* f = new QGridLayout(pnEndereco);
    int linha = 0, coluna = 0;
    const auto poe = [&](QLabel* rotulo, QWidget* controle, int largura = 1) {
        if (coluna + 1 + largura > 6) {
            ++linha;
            coluna = 0;
        }
        f->addWidget(rotulo, linha, coluna);
        f->addWidget(controle, linha, coluna + 1, 1, largura);
        coluna += 1 + largura;
    };
    const auto rotulo = [&](const QString& texto, QLabel** guarda = nullptr, const char* nome = nullptr) {
        auto* l = new QLabel(texto, pnEndereco);
        if (nome)
            l->setObjectName(QString::fromLatin1(nome));
        if (guarda)
            *guarda = l;
        return l;
    };
    const auto edit = [&](QLineEdit*& e, const char* nome) {
        e = new QLineEdit(pnEndereco);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    const auto combo = [&](QComboBox*& c, const char* nome, bool lista = false) {
        c = lista ? new TComboLista(pnEndereco) : new QComboBox(pnEndereco);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    poe(rotulo(QStringLiteral("Tipo:")), combo(DBDESEND, "DBDESEND"), 3);
    poe(rotulo(QStringLiteral("País:")), combo(DBCODPAI_END, "DBCODPAI_END"));
    ++linha;
    coluna = 0;
    poe(rotulo(QStringLiteral("CEP:"), &lbCEP, "lbCEP"), edit(DBCODCEPCLI, "DBCODCEPCLI"));
    DBCODCEPCLI->setMaxLength(5);
    poe(rotulo(QStringLiteral("Logr.:")), edit(DBCODLOGCli, "DBCODLOGCli"));
    DBCODLOGCli->setMaxLength(3);
    btnBuscaCEPCli = new QPushButton(QStringLiteral("&CEP"), pnEndereco);
    btnBuscaCEPCli->setObjectName(QStringLiteral("btnBuscaCEPCli"));
    f->addWidget(btnBuscaCEPCli, linha, coluna++);
    f->addWidget(edit(ed_TIPLOG, "ed_TIPLOG"), linha, coluna++);
    ed_TIPLOG->setReadOnly(true);
    ++linha;
    coluna = 0;
    poe(rotulo(QStringLiteral("Endereço:")), edit(DBENDERECli, "DBENDERECli"), 3);
    poe(rotulo(QStringLiteral("Número:")), edit(DBNUMEROCli, "DBNUMEROCli"));
    poe(rotulo(QStringLiteral("Complemento:")), edit(DBCOMPLECli, "DBCOMPLECli"), 3);
    poe(rotulo(QStringLiteral("Bairro:")), edit(DBBAIRROCli, "DBBAIRROCli"));
    poe(rotulo(QStringLiteral("UF:"), &lbUF, "lbUF"), combo(cbUF, "cbUF"));
    poe(rotulo(QStringLiteral("Município:"), &lbIBGE, "lbIBGE"), combo(DBCODIBG, "DBCODIBG", true), 3);
    poe(rotulo(QStringLiteral("Cidade:"), &lbCidade, "lbCidade"), edit(edNOMCID, "edNOMCID"), 3);
    bvEstrangeiro = new QWidget(pnEndereco);
    bvEstrangeiro->setObjectName(QStringLiteral("bvEstrangeiro"));
    auto* lEst = new QHBoxLayout(bvEstrangeiro);
    lEst->setContentsMargins(0, 0, 0, 0);
    lEst->addWidget(new QLabel(QStringLiteral("Estado/Província:"), bvEstrangeiro));
    DBEstranCli = new QLineEdit(bvEstrangeiro);
    DBEstranCli->setObjectName(QStringLiteral("DBEstranCli"));
    lEst->addWidget(DBEstranCli);
    f->addWidget(bvEstrangeiro, linha, coluna, 1, 2);
    coluna += 2;
    poe(rotulo(QStringLiteral("Região:")), combo(DBREGIAO, "DBREGIAO"));
    poe(rotulo(QStringLiteral("DDI:")), edit(DBCODDDI, "DBCODDDI"));
    poe(rotulo(QStringLiteral("DDD:")), edit(DBCODDDD, "DBCODDDD"));
    poe(rotulo(QStringLiteral("Telefone:")), edit(DBNUMFON, "DBNUMFON"));
    poe(rotulo(QStringLiteral("DDD Fax:")), edit(DBDDDFAX, "DBDDDFAX"));
    poe(rotulo(QStringLiteral("Fax:")), edit(DBNUMFAX, "DBNUMFAX"));
    poe(rotulo(QStringLiteral("Celular:"), &lbNUMCEL, "lbNUMCEL"), edit(DBNUMCEL, "DBNUMCEL"));
    poe(rotulo(QStringLiteral("E-mail:"), &lbEMAIL, "lbEMAIL"), edit(DBEMAIL, "DBEMAIL"), 3);
    poe(rotulo(QStringLiteral("Próximo a:")), edit(DBLOCTRA, "DBLOCTRA"), 3);
    poe(rotulo(QStringLiteral("Contato:")), edit(DBCONTAT, "DBCONTAT"));
    poe(rotulo(QStringLiteral("CNPJ/MF:"), &lbNUMDOCEND, "lbNUMDOCEND"), edit(DBNUMDOCEND, "DBNUMDOCEND"));
    poe(rotulo(QStringLiteral("Inscr. Estadual:"), &lbINSESTEND, "lbINSESTEND"), edit(DBINSESTEND, "DBINSESTEND"));
    poe(rotulo(QStringLiteral("Inscr. Munic.:"), &lbINSMUNEND, "lbINSMUNEND"), edit(DBINSMUNEND, "DBINSMUNEND"));
    poe(rotulo(QStringLiteral("A.R.C:")), combo(DBREGAR, "DBREGAR"), 3);
    poe(rotulo(QStringLiteral("Endereço principal:")), combo(DBENDPRI, "DBENDPRI", true), 3);

    rvEnderecoTP = new TZRecordViewPanel(tsEnderecoTP);
    rvEnderecoTP->setObjectName(QStringLiteral("rvEnderecoTP"));
    (new QVBoxLayout(tsEnderecoTP))->addWidget(rvEnderecoTP);

    gdHoras = new QTableWidget(tbDisponibilidade);
    gdHoras->setObjectName(QStringLiteral("gdHoras"));
    gdHoras->horizontalHeader()->hide();
    gdHoras->verticalHeader()->hide();
    gdHoras->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdHoras->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gdHoras->setItemDelegate(new TDelegadoHoras(gdHoras));
    (new QVBoxLayout(tbDisponibilidade))->addWidget(gdHoras);

    tbEndPref = new QWidget(tsEnderecos);
    tbEndPref->setObjectName(QStringLiteral("tbEndPref"));
    lEnd->addWidget(tbEndPref);
    gdEndPref = new TZGrade(tsEnderecos);
    gdEndPref->setObjectName(QStringLiteral("gdEndPref"));
    gdEndPref->SetDataSet(m_dm->qrEndPref);
    lEnd->addWidget(gdEndPref);
}

// Bindings and rules of the addresses tab and of the document controls.
void TfrmParceiro::LigaAbaEnderecos()
{
    TZQuery* e = m_dm->Enderecos;
    const QList<QPair<QLineEdit*, const char*>> edits{
        {DBNUMFON, "NUMFON"},     {DBEMAIL, "E_MAIL"},       {DBNUMCEL, "NUMCEL"},       {edNOMCID, "NOMCID"},
        {DBENDERECli, "ENDERE"},  {DBNUMEROCli, "NUMERO"},   {DBCODCEPCLI, "CODCEP"},    {DBCODLOGCli, "CODLOG"},
        {DBINSESTEND, "INSEST"},  {DBNUMDOCEND, "NUMDOC"},   {DBINSMUNEND, "INSMUN"},    {ed_TIPLOG, "TIPLOG"},
        {DBEstranCli, "ESTRAN"},  {DBCOMPLECli, "COMPLE"},   {DBBAIRROCli, "BAIRRO"},    {DBCODDDI, "CODDDI"},
        {DBCODDDD, "CODDDD"},     {DBDDDFAX, "DDDFAX"},      {DBNUMFAX, "NUMFAX"},       {DBLOCTRA, "LOCTRA"},
        {DBCONTAT, "CONTAT"}};
    for (const auto& [edit, campo] : edits)
        VinculaCampo(edit, e, QString::fromLatin1(campo));

    // Lists of the form: states, regions, address types.
    QStringList ufs;
    m_dm->UsoGeral->Close();
    m_dm->UsoGeral->SQL().Clear();
    m_dm->UsoGeral->SQL().Add(QStringLiteral("SELECT ESTADO FROM TD_EST ORDER BY ESTADO"));
    try {
        m_dm->UsoGeral->Open();
        for (m_dm->UsoGeral->First(); !m_dm->UsoGeral->Eof(); m_dm->UsoGeral->Next())
            ufs << m_dm->UsoGeral->Fields(0).AsString();
        m_dm->UsoGeral->Close();
    } catch (const Exception&) {
    }
    VinculaCampo(cbUF, e, QStringLiteral("SIGEST"))->DefineValoresCombo(ufs, ufs);

    connect(e, &TZQuery::CursorMovido, this, [this] {
        if (!m_dm->Enderecos->ControlsDisabled())
            MostraEnderecoAtual();
    });
    connect(e, &TZQuery::LinhasRecarregadas, this, [this] {
        if (!m_dm->Enderecos->ControlsDisabled())
            MostraEnderecoAtual();
    });
    gd_Enderecos->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        TZQuery* d = m_dm->Enderecos;
        if (d->Active() && !d->IsEmpty() && d->FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0) {
            a.fundo = palette().color(QPalette::Button);
            a.texto = palette().color(QPalette::Disabled, QPalette::Text);
        }
    };

    connect(btIncluiEndereco, &QPushButton::clicked, this, [this] { IncluiEndereco(); });
    connect(btExcluiEndereco, &QPushButton::clicked, this, [this] { ExcluiEndereco(); });
    connect(bt_desativaend, &QPushButton::clicked, this, [this] { DesativaEndereco(); });
    connect(DBDESEND, &QComboBox::activated, this, [this] { DBDESENDCloseUp(); });
    connect(DBCODPAI_END, &QComboBox::activated, this, [this] { DBCODPAI_ENDExit(); });
    connect(btnBuscaCEPCli, &QPushButton::clicked, this, [this] { btnBuscaCEPCliClick(); });
    connect(cbUF, &QComboBox::activated, this, [this] { cbUFChange(); });
    static_cast<TComboLista*>(DBCODIBG)->AntesDeAbrir = [this] { DBCODIBGDropDown(); };
    connect(DBCODIBG, &QComboBox::activated, this, [this] { DBCODIBGCloseUp(); });
    connect(DBREGAR, &QComboBox::activated, this, [this] { DBREGARCloseUp(); });
    static_cast<TComboLista*>(DBENDPRI)->AntesDeAbrir = [this] { DBENDPRIDropDown(); };
    connect(DBENDPRI, &QComboBox::activated, this, [this] { DBENDPRICloseUp(); });
    connect(DBREGIAO, &QComboBox::activated, this, [this] {
        TZQuery* d = m_dm->Enderecos;
        if (d->Active() && !d->IsEmpty())
            GravaEnd("REGIAO", DBREGIAO->currentData());
    });
    connect(FicharioEnd, &QTabWidget::currentChanged, this, [this] { FicharioEndChange(); });
    connect(DBTIPDOC, &QComboBox::currentIndexChanged, this, [this] { EditDocChange(); });
    connect(bt_ConsultaDocumento, &QPushButton::clicked, this, [this] { bt_ConsultaDocumentoClick(); });
    connect(gdHoras, &QTableWidget::cellDoubleClicked, this, [] {
        MostraMensagem(QStringLiteral("As disponibilidades devem ser marcadas em Principal -> Parceiro -> "
                                      "Disponibilidade de Entrega."),
                       QStringLiteral("Aviso"), 1);
    });
    m_buscaCep = new ZVBuscaCep(this);
    m_buscaCep->setObjectName(QStringLiteral("ZVBuscaCepCli"));
    CarregaDisponibilidade();
}

bool TfrmParceiro::FocoEnderecoDocumento(QWidget* w, bool entrada)
{
    if (entrada) {
        if (w == DBNUMDOC) {
            DBNUMDOCEnter();
            return true;
        }
        return false;
    }
    if (w == DBNUMDOC || w == DBID_ORG || w == DBID_EST || w == DBNOMTRA) {
        GravaVinculoDe(w);
        DBNUMDOCExit();
    } else if (w == DBNUMDOCEND) {
        GravaVinculoDe(w);
        DBNUMDOCENDExit();
    } else if (w == DBCODCEPCLI) {
        GravaVinculoDe(w);
        PreencheMunicipio();
    } else if (w == DBCODLOGCli) {
        GravaVinculoDe(w);
        DBCODLOGCliExit();
    } else if (w == cbUF) {
        cbUFExit();
    } else if (w == DBCODPAI_END) {
        DBCODPAI_ENDExit();
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The current address

QString TfrmParceiro::CampoEnd(const char* nome) const
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return QString();
    TZField* f = e->FindField(QString::fromLatin1(nome));
    return f ? f->AsString() : QString();
}

void TfrmParceiro::EditaEndereco()
{
    TZQuery* e = m_dm->Enderecos;
    if (e->Active() && !e->IsEmpty() && e->State() == TZDataSetState::dsBrowse)
        e->Edit();
}

void TfrmParceiro::GravaEnd(const char* nome, const QVariant& valor)
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    TZField& f = e->FieldByName(QString::fromLatin1(nome));
    const bool nulo = !valor.isValid() || valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty());
    if (nulo ? f.IsNull() : (!f.IsNull() && f.AsString() == valor.toString()))
        return;
    EditaEndereco();
    if (nulo)
        f.Clear();
    else
        f.SetValue(valor);
}

// ---------------------------------------------------------------------------------------
// Include, delete, deactivate

void TfrmParceiro::IncluiEndereco()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active())
        return;
    {
        TCongelaGrade congela(e, false);
        // 2. The first address, or the next number of the current branch.
        const bool primeiro = e->IsEmpty();
        if (!primeiro) {
            if (Editavel(e))
                e->Post();
            ++m_numeroEndereco;
        }
        // 3. Every address has its type.
        for (int i = 0; i < e->RecordCount(); ++i) {
            const TZQuery::LeituraLinha l(*e, i);
            if (e->FieldByName(QStringLiteral("TIPEND")).IsNull()) {
                MostraMensagem(QStringLiteral("Informe os dados do endereço."), QStringLiteral("Aviso"), 0);
                return;
            }
        }
        // 4.
        e->Append();
        const auto f = [e](const char* n) -> TZField& { return e->FieldByName(QString::fromLatin1(n)); };
        f("FILCLI").SetValue(Campo("FILCLI"));
        f("CODCLI").SetValue(Campo("CODCLI"));
        f("NUMEND").SetValue(m_numeroEndereco);
        f("FLGNAC").SetValue(QStringLiteral("F"));
        f("CODFIL").SetValue(FilialAtual);
        f("NOVO").SetValue(QStringLiteral("T"));
        f("SIGNAT").SetValue(0);
        TZQuery* tipos = m_dm->Tipo_Endereco;
        if (!tipos->Active())
            tipos->Open();
        if (primeiro) {
            // 5. Typed by the person type, with the partner's documents.
            f("NUMDOC").SetValue(Campo("NUMDOC").isEmpty() ? QVariant() : QVariant(Campo("NUMDOC")));
            f("INSEST").SetValue(Campo("INSEST").isEmpty() ? QVariant() : QVariant(Campo("INSEST")));
            const QString descricao = Campo("FLGTIP").toInt() != 0 ? QStringLiteral("SEDE") : QStringLiteral("RESIDÊNCIA");
            if (tipos->Locate({QStringLiteral("DESEND")}, {descricao})) {
                f("TIPEND").SetValue(tipos->FieldByName(QStringLiteral("CODTAB")).Value());
                f("DESEND").SetValue(descricao);
            } else {
                f("TIPEND").SetValue(0);
            }
            for (const char* c : {"ENDCOB", "ENDCOR", "USA_NF"})
                f(c).SetValue(QStringLiteral("T"));
        } else {
            // 6. "End. " and the number.
            const QString descricao = QStringLiteral("End. ") + QString::number(m_numeroEndereco);
            if (tipos->Locate({QStringLiteral("DESEND")}, {descricao})) {
                f("TIPEND").SetValue(tipos->FieldByName(QStringLiteral("CODTAB")).Value());
                f("DESEND").SetValue(descricao);
            }
            for (const char* c : {"ENDCOB", "ENDCOR", "USA_NF"})
                f(c).SetValue(QStringLiteral("F"));
        }
        // 7. Brazil when no country.
        if (f("CODPAI").IsNull()) {
            f("CODPAI").SetValue(Brasil);
            const QSignalBlocker b(DBCODPAI_END);
            DBCODPAI_END->setCurrentIndex(DBCODPAI_END->findData(Brasil));
        }
    }
    // 8.
    FiltraEnderecoTP();
    DestacaCamposObrigatorios();
    MostraEnderecoAtual();
}

void TfrmParceiro::ExcluiEndereco()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    if (CampoEnd("NOVO") == QLatin1String("T")) {
        if (e->State() == TZDataSetState::dsInsert)
            e->Cancel();
        else
            e->Delete();
    } else {
        MostraMensagem(QStringLiteral("Endereço já gravado não pode ser excluído"), QStringLiteral("Aviso"), 2);
    }
    DestacaCamposObrigatorios();
    MostraEnderecoAtual();
}

void TfrmParceiro::DesativaEndereco()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    const auto f = [e](const char* n) -> TZField& { return e->FieldByName(QString::fromLatin1(n)); };
    if (f("SIGNAT").IsNull() || f("SIGNAT").AsInteger() >= 0) {
        // 1.1 Open invoices billed to the address.
        if (m_dm->FaturasAbertasEndereco(CampoEnd("FILCLI"), CampoEnd("CODCLI"), CampoEnd("CODFIL"),
                                         static_cast<int>(f("NUMEND").AsInteger()))
            > 0) {
            MostraMensagem(QStringLiteral("Não é possível desativar um endereço que tenha alguma fatura em aberto!"),
                           QStringLiteral("Aviso"), 1);
            return;
        }
        // 1.2 An address added on the window gets its text and key.
        if (f("ENDCOMPLETO").AsString().isEmpty()) {
            EditaEndereco();
            f("ENDCOMPLETO").SetValue(MontaEnderecoCompleto(CampoEnd("DESEND"), CampoEnd("ENDERE"), CampoEnd("NUMERO"),
                                                            CampoEnd("NOMCID"), QStringLiteral(", ")));
            f("CODENDERECO").SetValue(MontaCodEndereco(CampoEnd("FILCLI"), CampoEnd("CODCLI"), CampoEnd("CODFIL"),
                                                       CampoEnd("NUMEND")));
            e->Post();
        }
        // 1.3 Not the main address.
        if (!Campo("CODENDERECO").isEmpty() && Campo("CODENDERECO") == CampoEnd("CODENDERECO")) {
            MostraMensagem(QStringLiteral("Não é possível desativar um endereço principal!"), QStringLiteral("Aviso"), 1);
            return;
        }
        // 1.4
        EditaEndereco();
        f("SIGNAT").SetValue(-1);
    } else {
        // 2.
        EditaEndereco();
        f("SIGNAT").SetValue(0);
    }
    AtualizaBotaoDesativaEnd();
    DBDESEND->setEnabled(f("SIGNAT").AsInteger() >= 0);
    gd_Enderecos->viewport()->update();
}

void TfrmParceiro::AtualizaBotaoDesativaEnd()
{
    TZQuery* e = m_dm->Enderecos;
    const bool inativo = e->Active() && !e->IsEmpty() && !e->FieldByName(QStringLiteral("SIGNAT")).IsNull()
                         && e->FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0;
    bt_desativaend->setText(inativo ? QStringLiteral("Ativar") : QStringLiteral("Desativar"));
    bt_desativaend->setToolTip(inativo ? QStringLiteral("Ativar Endereço do Parceiro")
                                       : QStringLiteral("Desativar Endereço do Parceiro"));
    // Pictures 88 and 9 of the window's image list (the icon is read again only when it changes:
    // this runs on every move of the address grid).
    const int imagem = inativo ? 88 : 9;
    if (bt_desativaend->property("ImageIndex").toInt() == imagem && !bt_desativaend->icon().isNull())
        return;
    bt_desativaend->setProperty("ImageIndex", imagem);
    bt_desativaend->setIcon(style()->standardIcon(inativo ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
}

// Row change of the grid: form, personalised columns, return-mail mark, button, type,
// delivery hours.
void TfrmParceiro::MostraEnderecoAtual()
{
    if (m_mostrandoEndereco)
        return;
    m_mostrandoEndereco = true;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_mostrandoEndereco};
    try {
        TZQuery* e = m_dm->Enderecos;
        const bool tem = e->Active() && !e->IsEmpty();
        Brasileira(true, !tem || CampoEnd("FLGNAC") != QLatin1String("T"));
        FiltraEnderecoTP();
        MostraMarcaAR();
        AtualizaBotaoDesativaEnd();
        // The type, the country, the region and the IBGE municipality shown.
        MostraNaLista(DBDESEND, m_dm->Tipo_Endereco, "DESEND", tem ? CampoEnd("TIPEND") : QString(), tem);
        {
            // An address without a country shows none (not the previous address's).
            const QSignalBlocker b(DBCODPAI_END);
            DBCODPAI_END->setCurrentIndex(tem && !CampoEnd("CODPAI").isEmpty()
                                              ? DBCODPAI_END->findData(CampoEnd("CODPAI"))
                                              : -1);
        }
        MostraNaLista(DBREGIAO, m_dm->Regiao, "REGIAO", tem ? CampoEnd("REGIAO") : QString(), tem);
        {
            const QSignalBlocker b(DBCODIBG);
            DBCODIBG->clear();
            TZQuery* ibg = m_dm->qr_IBG;
            if (tem && !CampoEnd("CODIBG").isEmpty() && ibg->Active()) {
                const QVariant nome = ibg->Lookup({QStringLiteral("CODIBG")}, {CampoEnd("CODIBG")},
                                                  QStringLiteral("NOMMUN"));
                DBCODIBG->addItem(nome.isNull() ? CampoEnd("CODIBG") : nome.toString(), CampoEnd("CODIBG"));
                DBCODIBG->setCurrentIndex(0);
            }
        }
        DBDESEND->setEnabled(tem && (e->FieldByName(QStringLiteral("SIGNAT")).IsNull()
                                     || e->FieldByName(QStringLiteral("SIGNAT")).AsInteger() >= 0)
                             && m_editando && PodeAlterarParceiro());
        CarregaDisponibilidade();
    } catch (const Exception&) {
        DBNUMEROCli->setFocus();
    }
}

void TfrmParceiro::DBDESENDCloseUp()
{
    TZQuery* e = m_dm->Enderecos;
    TZQuery* t = m_dm->Tipo_Endereco;
    if (!e->Active() || e->IsEmpty() || !t->Active())
        return;
    const QString codigo = DBDESEND->currentData().toString();
    if (!t->Locate({QStringLiteral("CODTAB")}, {codigo}))
        return;
    if (t->FieldByName(QStringLiteral("ENDATV")).AsString() != QLatin1String("F")) {
        EditaEndereco();
        e->FieldByName(QStringLiteral("TIPEND")).SetValue(t->FieldByName(QStringLiteral("CODTAB")).Value());
        e->FieldByName(QStringLiteral("DESEND")).SetValue(t->FieldByName(QStringLiteral("DESEND")).Value());
        AtualizaBotaoDesativaEnd();
        return;
    }
    MostraMensagem(QStringLiteral("Tipos de endereço desativados não podem ser utilizados"), QStringLiteral("Aviso"), 1);
    EditaEndereco();
    if (CampoEnd("NOVO") == QLatin1String("T")) {
        e->FieldByName(QStringLiteral("TIPEND")).Clear();
        e->FieldByName(QStringLiteral("DESEND")).Clear();
    } else {
        e->FieldByName(QStringLiteral("TIPEND")).SetValue(e->FieldByName(QStringLiteral("TIPEND")).OldValue());
        e->FieldByName(QStringLiteral("DESEND")).SetValue(e->FieldByName(QStringLiteral("DESEND")).OldValue());
    }
    const QSignalBlocker b(DBDESEND);
    DBDESEND->setCurrentIndex(DBDESEND->findData(CampoEnd("TIPEND")));
}

// ---------------------------------------------------------------------------------------
// Brazilian or foreign form, CEP, state and IBGE municipality

void TfrmParceiro::Brasileira(bool somenteMostra, bool brasileira)
{
    // 1.
    for (QWidget* w : QList<QWidget*>{DBCODCEPCLI, DBCODLOGCli, ed_TIPLOG, cbUF, btnBuscaCEPCli, DBCODIBG, lbCEP, lbUF,
                                      lbIBGE})
        w->setVisible(brasileira);
    for (QWidget* w : QList<QWidget*>{edNOMCID, DBEstranCli, bvEstrangeiro, lbCidade})
        w->setVisible(!brasileira);
    // 2.
    PintaObrigatorio(DBENDERECli, DBCODPAI_END->currentText().toUpper() != QLatin1String("BRASIL")
                                      && m_dm->ConfigTexto(QStringLiteral("CLI_ENDERE")) == QLatin1String("T"));
    // 3.
    if (somenteMostra)
        return;
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    EditaEndereco();
    e->FieldByName(QStringLiteral("FLGNAC")).SetValue(brasileira ? QStringLiteral("F") : QStringLiteral("T"));
    if (!brasileira)
        for (const char* c : {"CODCID", "CODIBG", "CODCEP", "CODLOG", "TIPLOG", "SIGEST"})
            e->FieldByName(QString::fromLatin1(c)).Clear();
    if (!brasileira) {
        const QSignalBlocker b(DBCODIBG);
        DBCODIBG->clear();
    }
}

void TfrmParceiro::DBCODPAI_ENDExit()
{
    if (!Editavel(m_dm->Clientes))
        return;
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    // Passing through the combo with no country chosen changes nothing.
    const QString pais = DBCODPAI_END->currentData().toString();
    if (pais.isEmpty())
        return;
    GravaEnd("CODPAI", pais);
    Brasileira(false, pais == Brasil);
}

void TfrmParceiro::PreencheMunicipio()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    const QString cep = CampoEnd("CODCEP").trimmed();
    // 1.
    if (cep.isEmpty())
        return;
    if (cep.size() <= 4) {
        MostraMensagem(QStringLiteral("Informe o CEP com 5 digitos numéricos."), QStringLiteral("Aviso"), 1);
        DBCODCEPCLI->setFocus();
        return;
    }
    // 2. Region by CEP range.
    const QString regiao = m_dm->ConfigTexto(QStringLiteral("CLI_REGIAO")).trimmed();
    if (regiao == QLatin1String("1") || regiao == QLatin1String("2")) {
        QVariant codigo;
        QString nome;
        if (m_dm->RegiaoDoCep(cep, codigo, nome)) {
            EditaEndereco();
            e->FieldByName(QStringLiteral("REGIAO")).SetValue(codigo);
            const QSignalBlocker b(DBREGIAO);
            DBREGIAO->setCurrentIndex(DBREGIAO->findData(codigo.toString()));
        }
    }
    // 3. Street type; a failure is ignored.
    try {
        const QString tipo = m_dm->TipoLogradouro(cep, CampoEnd("CODLOG"));
        GravaEnd("TIPLOG", tipo);
    } catch (const Exception&) {
    }
    // 4. Municipality; a failure leaves the four fields as they were.
    const QStringList campos{QStringLiteral("CODCID"), QStringLiteral("NOMCID"), QStringLiteral("SIGEST"),
                             QStringLiteral("CODIBG")};
    QVariantList antes;
    for (const QString& c : campos)
        antes << e->FieldByName(c).Value();
    try {
        if (m_dm->MunicipioDoCep(cep)) {
            TZQuery* m = m_dm->Municipios;
            EditaEndereco();
            e->FieldByName(QStringLiteral("CODCID")).SetValue(m->FieldByName(QStringLiteral("CODIGO")).Value());
            e->FieldByName(QStringLiteral("NOMCID")).SetValue(m->FieldByName(QStringLiteral("NOMCID")).Value());
            e->FieldByName(QStringLiteral("SIGEST")).SetValue(m->FieldByName(QStringLiteral("SIGEST")).Value());
            e->FieldByName(QStringLiteral("CODIBG")).SetValue(m->FieldByName(QStringLiteral("CODIBG")).Value());
            e->Post();
            MostraEnderecoAtual();
        }
    } catch (const Exception&) {
        if (e->State() != TZDataSetState::dsBrowse)
            for (int i = 0; i < campos.size(); ++i)
                e->FieldByName(campos[i]).SetValue(antes[i]);
        MostraMensagem(QStringLiteral("Erro procurando nome da cidade."), QStringLiteral("Aviso"), 1);
    }
}

void TfrmParceiro::BuscaCepEndereco(bool limpa)
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    if (limpa) {
        GravaEnd("CODCEP", QVariant());
        GravaEnd("CODLOG", QVariant());
        DBCODCEPCLI->clear();
        DBCODLOGCli->clear();
    }
    // What was typed reaches the address before the finder reads the edits.
    for (QWidget* w : QList<QWidget*>{DBCODCEPCLI, DBCODLOGCli, DBENDERECli, DBCOMPLECli, DBBAIRROCli})
        GravaVinculoDe(w);
    m_buscaCep->Cep = DBCODCEPCLI;
    m_buscaCep->CodLog = DBCODLOGCli;
    m_buscaCep->Endereco = DBENDERECli;
    m_buscaCep->Complemento = DBCOMPLECli;
    m_buscaCep->Bairro = DBBAIRROCli;
    m_buscaCep->Busca(true, true, true);
    PreencheMunicipio();
}

void TfrmParceiro::btnBuscaCEPCliClick()
{
    focusNextChild();
    BuscaCepEndereco(true);
}

void TfrmParceiro::DBCODLOGCliExit()
{
    const QString codigo = DBCODLOGCli->text().trimmed();
    if (codigo.size() > 2 || codigo.isEmpty())
        BuscaCepEndereco(false);
    else
        MostraMensagem(QStringLiteral("Informe 3 digitos numéricos."), QStringLiteral("Erro"), 0);
}

// The state of an IBGE municipality code: the state whose ESTIBG is its first two digits.
static QString EstadoDoIbge(TZQuery* ibg, const QString& codibg)
{
    if (codibg.isEmpty() || !ibg->Active())
        return QString();
    return ibg->Lookup({QStringLiteral("CODIBG")}, {codibg}, QStringLiteral("ESTADO")).toString();
}

void TfrmParceiro::cbUFChange()
{
    const QString uf = cbUF->currentText();
    if (uf.isEmpty() || CampoEnd("CODIBG").isEmpty())
        return;
    if (uf != EstadoDoIbge(m_dm->qr_IBG, CampoEnd("CODIBG"))) {
        GravaEnd("CODIBG", QVariant());
        GravaEnd("NOMCID", QVariant());
        const QSignalBlocker b(DBCODIBG);
        DBCODIBG->clear();
    }
}

void TfrmParceiro::cbUFExit()
{
    if (cbUF->currentText().isEmpty())
        GravaEnd("CODIBG", QVariant());
}

void TfrmParceiro::DBCODIBGDropDown()
{
    TZQuery* ibg = m_dm->qr_IBG;
    if (!ibg->Active())
        return;
    const QString uf = CampoEnd("SIGEST");
    const QString atual = CampoEnd("CODIBG");
    const QSignalBlocker b(DBCODIBG);
    DBCODIBG->clear();
    // The state's municipalities are picked while filling the list; the dataset itself stays
    // unfiltered, so that closing the list without a choice leaves every municipality to the
    // look-ups of the other addresses.
    ibg->SetFiltered(false);
    ibg->OnFilterRecord = nullptr;
    for (ibg->First(); !ibg->Eof(); ibg->Next())
        if (ibg->FieldByName(QStringLiteral("ESTADO")).AsString() == uf)
            DBCODIBG->addItem(ibg->FieldByName(QStringLiteral("NOMMUN")).AsString(),
                              ibg->FieldByName(QStringLiteral("CODIBG")).AsString());
    DBCODIBG->setCurrentIndex(DBCODIBG->findData(atual));
}

void TfrmParceiro::DBCODIBGCloseUp()
{
    TZQuery* ibg = m_dm->qr_IBG;
    const QString codigo = DBCODIBG->currentData().toString();
    if (!codigo.isEmpty() && ibg->Active()) {
        const QVariant nome = ibg->Lookup({QStringLiteral("CODIBG")}, {codigo}, QStringLiteral("NOMMUN_MAIUSCULO"));
        EditaEndereco();
        GravaEnd("CODIBG", codigo.toLongLong());
        GravaEnd("NOMCID", nome);
    }
    ibg->SetFiltered(false);
    ibg->OnFilterRecord = nullptr;
}

// ---------------------------------------------------------------------------------------
// Return-mail mark, main address, current-account list, personalised columns, region

void TfrmParceiro::PreencheComboAR()
{
    TZQuery* q = m_dm->qrAR;
    const QSignalBlocker b(DBREGAR);
    DBREGAR->clear();
    DBREGAR->addItem(QStringLiteral("<Endereço OK>"));
    q->Close();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        DBREGAR->addItem(q->FieldByName(QStringLiteral("DESARC")).AsString());
}

QString TfrmParceiro::ObtemDescricaoAR(const QVariant& codarc) { return m_dm->DescricaoMarcaAR(codarc); }

void TfrmParceiro::MostraMarcaAR()
{
    TZQuery* e = m_dm->Enderecos;
    QString texto = DBREGAR->count() > 0 ? DBREGAR->itemText(0) : QString();
    if (e->Active() && !e->IsEmpty()) {
        const QString tipo = CampoEnd("TIPARC");
        if (!tipo.isEmpty() && tipo != QLatin1String("T"))
            texto = ObtemDescricaoAR(e->FieldByName(QStringLiteral("CODARC")).Value());
    }
    int indice = 0;
    for (int i = 0; i < DBREGAR->count(); ++i)
        if (DBREGAR->itemText(i) == texto)
            indice = i;
    const QSignalBlocker b(DBREGAR);
    DBREGAR->setCurrentIndex(DBREGAR->count() > 0 ? indice : -1);
}

void TfrmParceiro::DBREGARCloseUp()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    const int codigo = DBREGAR->currentIndex() > 0 ? m_dm->CodigoMarcaAR(DBREGAR->currentText()) : 0;
    EditaEndereco();
    if (codigo != 0) {
        e->FieldByName(QStringLiteral("CODARC")).SetValue(codigo);
        e->FieldByName(QStringLiteral("TIPARC")).SetValue(QStringLiteral("F"));
    } else {
        e->FieldByName(QStringLiteral("CODARC")).Clear();
        e->FieldByName(QStringLiteral("TIPARC")).Clear();
    }
}

void TfrmParceiro::DBENDPRIDropDown()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    TVirtualTable* vt = m_dm->vtEnderecoPrincipal;
    const bool editando = e->State() == TZDataSetState::dsEdit;
    if (Editavel(e))
        e->Post();
    {
        TCongelaGrade congela(e);
        if (!vt->Active())
            vt->Open();
        vt->Clear();
        for (e->First(); !e->Eof(); e->Next()) {
            if (e->FieldByName(QStringLiteral("ENDCOMPLETO")).AsString().isEmpty()) {
                e->Edit();
                e->FieldByName(QStringLiteral("ENDCOMPLETO"))
                    .SetValue(MontaEnderecoCompleto(CampoEnd("DESEND"), CampoEnd("ENDERE"), CampoEnd("NUMERO"),
                                                    CampoEnd("NOMCID"), QStringLiteral(", ")));
                e->FieldByName(QStringLiteral("CODENDERECO"))
                    .SetValue(MontaCodEndereco(CampoEnd("FILCLI"), CampoEnd("CODCLI"), CampoEnd("CODFIL"),
                                               CampoEnd("NUMEND")));
                e->Post();
            }
            TZField& signat = e->FieldByName(QStringLiteral("SIGNAT"));
            if (!signat.IsNull() && signat.AsInteger() != 0)
                continue;
            vt->Append();
            for (const char* c : {"FILCLI", "CODCLI", "CODFIL", "NUMEND", "ENDCOMPLETO", "CODENDERECO"})
                vt->FieldByName(QString::fromLatin1(c)).SetValue(e->FieldByName(QString::fromLatin1(c)).Value());
            vt->Post();
        }
    }
    if (editando)
        e->Edit();
    const QSignalBlocker b(DBENDPRI);
    DBENDPRI->clear();
    for (vt->First(); !vt->Eof(); vt->Next())
        DBENDPRI->addItem(vt->FieldByName(QStringLiteral("ENDCOMPLETO")).AsString(),
                          vt->FieldByName(QStringLiteral("CODENDERECO")).AsString());
    DBENDPRI->setCurrentIndex(DBENDPRI->findData(Campo("CODENDERECO")));
}

void TfrmParceiro::DBENDPRICloseUp()
{
    TZQuery* e = m_dm->Enderecos;
    TZQuery* c = m_dm->Clientes;
    if (!e->Active() || e->IsEmpty() || !c->Active() || c->IsEmpty() || DBENDPRI->currentIndex() < 0)
        return;
    // The address is found by its key text, which the list carries with each item: the
    // text shown may be cut to the list's width and two addresses may read alike.
    const QString chave = DBENDPRI->currentData().toString();
    QString codfil, codendereco;
    QVariant numend;
    for (int i = 0; i < e->RecordCount() && !chave.isEmpty(); ++i) {
        const TZQuery::LeituraLinha l(*e, i);
        if (e->FieldByName(QStringLiteral("CODENDERECO")).AsString() == chave) {
            codfil = e->FieldByName(QStringLiteral("CODFIL")).AsString();
            numend = e->FieldByName(QStringLiteral("NUMEND")).Value();
            codendereco = e->FieldByName(QStringLiteral("CODENDERECO")).AsString();
            break;
        }
    }
    if (codfil.isEmpty())
        return;
    EditaCliente();
    c->FieldByName(QStringLiteral("FILEND")).SetValue(codfil);
    c->FieldByName(QStringLiteral("NUMEND")).SetValue(numend);
    c->FieldByName(QStringLiteral("CODENDERECO")).SetValue(codendereco);
    c->Post();
    c->Edit();
}

void TfrmParceiro::CarregaEnderecoLim()
{
    TZQuery* lim = m_dm->EnderecoLim;
    TZQuery* e = m_dm->Enderecos;
    const QVariant anterior = lim->Active() && !lim->IsEmpty() ? lim->FieldByName(QStringLiteral("NUMEND")).Value() : QVariant();
    if (lim->Active() && lim->UpdatesPending())
        lim->CancelUpdates();
    lim->Close();
    lim->Open();
    if (!e->Active())
        return;
    TZQuery* tipos = m_dm->Tipo_Endereco;
    for (int i = 0; i < e->RecordCount(); ++i) {
        QString desend;
        QVariant filcli, codcli, codfil, numend, tipend;
        bool inativo = false;
        {
            const TZQuery::LeituraLinha l(*e, i);
            tipend = e->FieldByName(QStringLiteral("TIPEND")).Value();
            filcli = e->FieldByName(QStringLiteral("FILCLI")).Value();
            codcli = e->FieldByName(QStringLiteral("CODCLI")).Value();
            codfil = e->FieldByName(QStringLiteral("CODFIL")).Value();
            numend = e->FieldByName(QStringLiteral("NUMEND")).Value();
            TZField& signat = e->FieldByName(QStringLiteral("SIGNAT"));
            inativo = !signat.IsNull() && signat.AsInteger() < 0;
        }
        if (tipos->Active() && !tipend.isNull())
            desend = tipos->Lookup({QStringLiteral("CODTAB")}, {tipend}, QStringLiteral("DESEND")).toString();
        lim->Append();
        lim->FieldByName(QStringLiteral("DESEND")).SetValue(DescricaoEnderecoLimite(desend, inativo));
        lim->FieldByName(QStringLiteral("FILCLI")).SetValue(filcli);
        lim->FieldByName(QStringLiteral("CODCLI")).SetValue(codcli);
        lim->FieldByName(QStringLiteral("CODFIL")).SetValue(codfil);
        lim->FieldByName(QStringLiteral("NUMEND")).SetValue(numend);
        lim->FieldByName(QStringLiteral("TIPEND")).SetValue(tipend);
        lim->Post();
    }
    if (anterior.isValid() && !anterior.isNull())
        lim->Locate({QStringLiteral("NUMEND")}, {anterior});
}

void TfrmParceiro::FiltraEnderecoTP()
{
    const QString codfil = CampoEnd("CODFIL");
    const QString numend = CampoEnd("NUMEND");
    if (codfil.isEmpty() || numend.isEmpty())
        return;
    const QString filtro = QStringLiteral("CODFIL = '") + codfil + QStringLiteral("' AND NUMEND = ") + numend;
    if (filtro == m_filtroEnderecoTP)
        return;
    m_filtroEnderecoTP = filtro;
    TZQuery* tp = m_dm->EnderecoTP;
    tp->OnFilterRecord = [codfil, numend](TZQuery& q) {
        return q.FieldByName(QStringLiteral("CODFIL")).AsString() == codfil
               && q.FieldByName(QStringLiteral("NUMEND")).AsString() == numend;
    };
    // A closed dataset keeps the flag and filters when it opens.
    if (tp->Active())
        tp->SetFiltered(false);
    tp->SetFiltered(true);
}

void TfrmParceiro::FicharioEndChange()
{
    if (m_editando && FicharioEnd->currentWidget() == tsEnderecoTP) {
        m_filtroEnderecoTP.clear();
        FiltraEnderecoTP();
    }
}

void TfrmParceiro::MostraRegiao()
{
    const bool fixa = m_dm->ConfigTexto(QStringLiteral("CLI_REGIAO")).trimmed() == QLatin1String("2");
    DBREGIAO->setEnabled(!fixa && m_editando && PodeAlterarParceiro());
    Pinta(DBREGIAO, fixa ? QPalette::Button : QPalette::Base);
    if (!TemPermissao(1))
        Pinta(DBREGIAO, QPalette::Button);
}

// ---------------------------------------------------------------------------------------
// Documents

void TfrmParceiro::EditDocChange()
{
    const QString tipo = DBTIPDOC->currentData().toString().trimmed().toUpper();
    const bool identidade = tipo == QLatin1String("RG") || tipo == QLatin1String("ID");
    for (QWidget* w : QList<QWidget*>{lbID_DAT, lbID_ORG, lbID_EST, DBID_DAT, DBID_ORG, DBID_EST})
        w->setVisible(identidade);
}

void TfrmParceiro::DBNUMDOCEnter() { m_docEntrada = DBNUMDOC->text().trimmed(); }

void TfrmParceiro::DBNUMDOCExit()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty() || !Editavel(m_dm->Clientes))
        return;
    const QString documento = DBNUMDOC->text();
    // An empty identification is not spread over the address (it would wipe its CNPJ).
    if (DBFLGTIP->currentIndex() == 0 || documento.trimmed().isEmpty())
        return;
    int achado = 0;
    for (int i = 0; i < e->RecordCount() && !achado; ++i) {
        const TZQuery::LeituraLinha l(*e, i);
        if (e->FieldByName(QStringLiteral("NUMDOC")).AsString() == documento)
            achado = i + 1;
    }
    if (achado) {
        if (e->RecNo() != achado)
            e->SetRecNo(achado);
        return;
    }
    EditaEndereco();
    for (QWidget* w : QList<QWidget*>{DBNUMDOCEND, DBINSMUNEND, lbNUMDOCEND, lbINSMUNEND})
        w->show();
    e->FieldByName(QStringLiteral("NUMDOC")).SetValue(documento);
}

void TfrmParceiro::DBNUMDOCENDExit()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->RecordCount() != 1 || !m_dm->Clientes->Active() || m_dm->Clientes->IsEmpty())
        return;
    EditaCliente();
    TZField& numdoc = m_dm->Clientes->FieldByName(QStringLiteral("NUMDOC"));
    if (numdoc.IsNull() && !DBNUMDOCEND->text().isEmpty())
        numdoc.SetValue(DBNUMDOCEND->text());
}

void TfrmParceiro::VerificaCRC(const QString& tipoPessoa)
{
    const bool mostra = tipoPessoa == QLatin1String("0");
    lbCODCRC->setVisible(mostra);
    DBCODCRC->setVisible(mostra);
    if (!mostra) {
        DBCODCRC->clear();
        TZQuery* c = m_dm->Clientes;
        if (c->Active() && !c->IsEmpty() && !c->FieldByName(QStringLiteral("CODCRC")).IsNull())
            Grava("CODCRC", QVariant());
    }
}

void TfrmParceiro::LimpaInscricaoEnderecos()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    const QString inscricao = Campo("INSEST");
    if (inscricao.isEmpty())
        return;
    TCongelaGrade congela(e);
    e->CheckBrowseMode();
    for (e->First(); !e->Eof(); e->Next()) {
        if (e->FieldByName(QStringLiteral("INSEST")).AsString() != inscricao)
            continue;
        e->Edit();
        e->FieldByName(QStringLiteral("INSEST")).Clear();
        e->Post();
    }
}

void TfrmParceiro::CopiaInscricaoEndereco()
{
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    // A partner without a registration leaves the address's own one in place.
    const QString inscricao = Campo("INSEST");
    if (inscricao.isEmpty())
        return;
    TCongelaGrade congela(e);
    e->CheckBrowseMode();
    e->First();
    if (e->FieldByName(QStringLiteral("INSEST")).AsString() == inscricao)
        return;
    e->Edit();
    e->FieldByName(QStringLiteral("INSEST")).SetValue(inscricao);
    e->Post();
}

void TfrmParceiro::bt_ConsultaDocumentoClick()
{
    if (!Editavel(m_dm->Clientes))
        return;
    GravaVinculoDe(DBNUMDOC);
    GravaVinculoDe(DBDATNAS);
    TfrmConsultaDocumento* consulta = new TfrmConsultaDocumento(this);
    try {
        const TZField& nascimento = m_dm->Clientes->FieldByName(QStringLiteral("DATNAS"));
        const QDateTime data = nascimento.IsNull() ? QDateTime() : nascimento.AsDateTime();
        if (consulta->Consulta(FilialAtual, FlgTipCombo(), SessaoMiddleware, data, DBNUMDOC->text()))
            PreencheDadosConsulta(consulta->ResultadoCNPJ.get(), consulta->ResultadoCPF.get());
    } catch (const std::exception& e) {
        MostraMensagem(MensagemFalhaConsultaDocumento + MensagemExcecao(e), QStringLiteral("Erro"), 0);
    }
    delete consulta;
}

void TfrmParceiro::PreencheDadosConsulta(const TConsultaCNPJ* cnpj, const TConsultaCPF* cpf)
{
    TZQuery* c = m_dm->Clientes;
    if (!Editavel(c))
        return;
    const auto texto = [this](const char* campo, const QString& valor) {
        if (TextoPreenchido(valor))
            Grava(campo, valor);
    };
    const auto data = [this](const char* campo, const QDateTime& valor) {
        if (DataPreenchida(valor))
            Grava(campo, valor.date());
    };
    if (cpf) {
        texto("NUMDOC", cpf->Documento);
        data("DATNAS", cpf->DataNascimento);
        texto("NOMCLI", cpf->Nome);
    }
    if (!cnpj)
        return;
    texto("NUMDOC", cnpj->Documento);
    data("DATNAS", cnpj->DataAbertura);
    texto("NOMCLI", cnpj->RazaoSocial);
    if (cnpj->NomeFantasia != QLatin1String("********"))
        texto("ULTNOM", cnpj->NomeFantasia);
    texto("E_MCON", cnpj->eMail);
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty())
        return;
    EditaEndereco();
    const auto textoEnd = [this](const char* campo, const QString& valor) {
        if (TextoPreenchido(valor))
            GravaEnd(campo, valor);
    };
    textoEnd("ENDERE", cnpj->Logradouro);
    textoEnd("NUMERO", cnpj->Numero);
    textoEnd("COMPLE", cnpj->Comple);
    textoEnd("BAIRRO", cnpj->Bairro);
    if (cnpj->CEP > 0) {
        QString codcep, codlog;
        SeparaCepNumerico(cnpj->CEP, codcep, codlog);
        GravaEnd("CODCEP", codcep);
        GravaEnd("CODLOG", codlog);
    }
    textoEnd("SIGEST", cnpj->SiglaUF);
    textoEnd("CODDDD", cnpj->DDD);
    textoEnd("NUMFON", cnpj->Telefone);
}

// ---------------------------------------------------------------------------------------
// Delivery hours

void TfrmParceiro::PreencheSelecaoHoras(const QString& texto)
{
    const QList<QTableWidgetSelectionRange> faixas = gdHoras->selectedRanges();
    int topo = -1, esquerda = -1;
    for (const QTableWidgetSelectionRange& r : faixas) {
        for (int l = r.topRow(); l <= r.bottomRow(); ++l)
            for (int c = r.leftColumn(); c <= r.rightColumn(); ++c) {
                if (l < 1 || c < 1)
                    continue;
                QTableWidgetItem* item = gdHoras->item(l, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    gdHoras->setItem(l, c, item);
                }
                item->setText(texto);
            }
        if (topo < 0) {
            topo = r.topRow();
            esquerda = r.leftColumn();
        }
    }
    gdHoras->clearSelection();
    if (topo >= 0)
        gdHoras->setRangeSelected(QTableWidgetSelectionRange(topo, esquerda, topo, esquerda), true);
}

void TfrmParceiro::CarregaDisponibilidade()
{
    // 1. 8 columns, 97 rows, the first row and column fixed; the data cells emptied.
    if (gdHoras->rowCount() != 97 || gdHoras->columnCount() != 8) {
        gdHoras->setColumnCount(8);
        gdHoras->setRowCount(97);
        gdHoras->horizontalHeader()->setDefaultSectionSize(30);
        gdHoras->verticalHeader()->setDefaultSectionSize(17);
        gdHoras->setColumnWidth(0, 70);
    }
    gdHoras->clearSelection();
    gdHoras->setRangeSelected(QTableWidgetSelectionRange(1, 1, 96, 7), true);
    PreencheSelecaoHoras(QString());
    // 2. Headers and the quarter-hour labels.
    const QStringList cabecalho{QStringLiteral("Inicio - Fim"), QStringLiteral(" Dom"), QStringLiteral(" Seg"),
                                QStringLiteral(" Ter"),        QStringLiteral(" Qua"), QStringLiteral(" Qui"),
                                QStringLiteral(" Sex"),        QStringLiteral(" Sáb")};
    const auto fixa = [this](int l, int c, const QString& texto) {
        QTableWidgetItem* item = gdHoras->item(l, c);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(palette().color(QPalette::Button));
            gdHoras->setItem(l, c, item);
        }
        item->setText(texto);
    };
    for (int c = 0; c < 8; ++c)
        fixa(0, c, cabecalho[c]);
    for (int l = 1; l <= 96; ++l)
        fixa(l, 0, RotuloQuartoHora(l));
    // 3. The windows of the current address.
    TZQuery* e = m_dm->Enderecos;
    if (!e->Active() || e->IsEmpty() || CampoEnd("CODFIL").isEmpty() || CampoEnd("NUMEND").isEmpty())
        return;
    TZQuery* hre = m_dm->qr_hre;
    m_dm->AbreJanelasEntrega(EditFilial->currentData().toString(), CodigoParceiroArmazenado(EditCodigo->text()),
                             CampoEnd("CODFIL"), static_cast<int>(e->FieldByName(QStringLiteral("NUMEND")).AsInteger()));
    // 4. Each window marks its quarter hours.
    for (hre->First(); !hre->Eof(); hre->Next()) {
        const int coluna = static_cast<int>(hre->FieldByName(QStringLiteral("DIASEM")).AsInteger()) + 1;
        if (coluna < 1 || coluna > 7)
            continue;
        const TLinhasJanela linhas = LinhasJanelaEntrega(static_cast<int>(hre->FieldByName(QStringLiteral("HORINI")).AsInteger()),
                                                         static_cast<int>(hre->FieldByName(QStringLiteral("HORFIM")).AsInteger()));
        for (int l = linhas.primeira; l <= linhas.ultima; ++l) {
            QTableWidgetItem* item = gdHoras->item(l, coluna);
            if (!item) {
                item = new QTableWidgetItem;
                gdHoras->setItem(l, coluna, item);
            }
            item->setText(QStringLiteral("M"));
        }
    }
    hre->Close();
}

// ---------------------------------------------------------------------------------------
// Locked and editing looks

void TfrmParceiro::AjustaEstadoFichas(bool editando)
{
    const bool pode = PodeAlterarParceiro();
    // 1. The credit-score page stays in front only when locking while it shows.
    const QList<QWidget*> credito{grSugestoes};
    if (Fichario->currentWidget() != tsCreditScore || editando) {
        const QSignalBlocker b(Fichario);
        Fichario->setCurrentWidget(tsIdentificacao);
        for (QWidget* w : credito)
            Pinta(w, QPalette::Base);
        DBEDICRE->setEnabled(true);
    } else {
        for (QWidget* w : credito)
            Pinta(w, QPalette::Button);
        DBEDICRE->setEnabled(false);
    }
    const QList<QWidget*> janela{DBNOMTRA, DBFLGTIP, DBESTCIV, DBCODSEX, DBPOREMP, DBTIPEMP, DBDATNAS, DBCODCRC,
                                 DBNUMDOC, DBTIPDOC, DBINSEST, DBID_DAT,  DBID_ORG, DBID_EST, DBFILVIN, DBCODVIN,
                                 DBCODEXT, DBCATEG1, DBCATEG2, DBCATEG3};
    if (editando) {
        // 2.
        Pinta(EditFilial, QPalette::Button);
        Pinta(EditCodigo, QPalette::Button);
        Fichario->setEnabled(true);
        pnNome->setEnabled(true);
        for (QWidget* w : QList<QWidget*>{cb_TipoEntidade, DBNOMCLI, DBULTNOM, DBISENTO, DBCODPAI, DBCODPAI_END})
            Pinta(w, QPalette::ToolTipBase);
        for (QWidget* w : janela)
            Pinta(w, QPalette::Base);
        HabilitaPapeis();
        if (DBPP_FLG->isChecked() && TemPermissao(164))
            for (QWidget* w : QList<QWidget*>{DBPP_INI, DBPP_FIM, cbPP_USU})
                Pinta(w, QPalette::Base);
    } else {
        // 3.
        Pinta(EditFilial, QPalette::Base);
        Pinta(EditCodigo, QPalette::Base);
        Fichario->setEnabled(false);
        for (QWidget* w : janela + QList<QWidget*>{DBNOMCLI, DBULTNOM, DBISENTO, DBPP_INI, DBPP_FIM, cbPP_USU, DBCODPAI,
                                                   cb_TipoEntidade})
            Pinta(w, QPalette::Button);
        for (QCheckBox* c : CaixasPapeis)
            c->setEnabled(false);
    }
    // 4.
    Pinta(ed_TIPLOG, QPalette::Button);
    if (!pode)
        Fichario->setEnabled(true);
    Pinta(DBLIMCHE, DBNAODIV->isChecked() ? QPalette::Base : QPalette::Button);
}

void TfrmParceiro::BloqueiaCamposSemPermissao()
{
    // The data controls of every tab; the address type, country, main address and contact,
    // the lists of the financial tab and the observations of a supplier keep their colours.
    const QList<QWidget*> campos{
        // Identification and addresses.
        DBTIPDOC, DBCODEXT, DBISENTO, DBNUMDOC, DBINSEST, DBID_DAT, DBID_ORG, DBID_EST, DBFLGTIP, DBESTCIV, DBCODSEX,
        DBDATNAS, DBPOREMP, DBTIPEMP, DBCATEG1, DBCATEG2, DBCATEG3, DBCODPAI, DBCODCRC, DBPP_INI, DBPP_FIM, cbPP_USU,
        DBCODLOGCli, ed_TIPLOG, edNOMCID, cbUF, DBENDERECli, DBEstranCli, DBNUMEROCli, DBCOMPLECli, DBREGIAO,
        DBBAIRROCli, DBCODDDI, DBCODDDD, DBNUMFON, DBLOCTRA, DBDDDFAX, DBNUMFAX, DBCODCEPCLI, DBCODIBG, DBINSESTEND,
        DBINSMUNEND, DBNUMDOCEND, DBEMAIL, gd_Enderecos, gdEndPref,
        // Financial.
        edPerfilFidelidade, DBFILVIN, DBCODVIN, DBNOMVIN, DBCODNAE, DBDATA01, DBDATA02, DBDATA03, DBVALOR1, DBVALLIM,
        cbPlano, cbPortador, cbVendedor, grBonus, ed_SUFRAMA, DBCODCUS, ed_PercVendPrinc, edFilgui, edCodgui,
        DBSpinEditCMSIND, gd_cbp, grAcordos,
        // Credit bureau and spouse.
        DBREGAR, DBFILCON, DBCODCON, DBCONJUGCli, DBSEXCON, DBNASCONCli, DBDOCCON, DBCELCON, DBDDCCON, DBDDTCON,
        DBTELCON, DBE_MCON, DBNUMCEL,
        // The other tabs.
        DBOBSERV, grSugestoes, grParentes, grVeiculos, grLimites, grMeuCodigo};
    for (QWidget* w : campos)
        Pinta(w, QPalette::Button);
}
