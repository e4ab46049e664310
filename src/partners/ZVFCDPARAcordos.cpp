// TfrmParceiro: the commercial agreements (tab "Aco&rdos Comerciais"), the preferred
// delivery addresses (under the address list), the bonus rules (tab "&Bônus Concedidos")
// and the fidelity level (financial sub-tab "Fidelização"). The lists edit cached rows of
// the data module; the partner save checks and writes them.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVDCDPAR.h"
#include "ZVFLCGRA.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace parceiro_tela;

namespace {
// Title shared by the warnings that the agreement and bonus rules pass to MostraMensagem.
const QString Aviso = QStringLiteral("Aviso");

// The button is added at the end of the layout, so the order of the calls is the order on the bar,
// and a later addStretch keeps the buttons together at its start.
QPushButton* Botao(QWidget* barra, QHBoxLayout* l, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = new QPushButton(texto, barra);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    l->addWidget(b);
    return b;
}

// The grid lines of the four class columns, titled "Classe 1" to "Classe 4".
QStringList ColunasClasses()
{
    // Each line starts with the field name and a tab. AjustaTitulosClasses looks for that start,
    // or for the default title, when it puts in the configured titles, so a change of format here
    // must be made there too.
    QStringList l;
    for (int i = 1; i <= 4; ++i)
        l << QStringLiteral("CLASS%1\t10\tClasse %1\tF").arg(i);
    return l;
}
} // namespace

// Adds a row to a cached list without piling up blank ones. A pending edit is posted first, then
// the last row is tested with emBranco: if it is blank the cursor stays there for the user to
// fill, otherwise a new row is appended. Without emBranco a row is appended each time. A closed
// query is left alone.
void parceiro_tela::IncluiLinha(TZQuery* q, const std::function<bool()>& emBranco)
{
    if (!q->Active())
        return;
    // An EAbort from the post or the append ends the command quietly, with no new row from this
    // call if the post was what stopped. Other exceptions go on to the caller.
    try {
        if (Editavel(q))
            q->Post();
        // emBranco looks at the current row, so the cursor must be on the last row before the
        // test. The post above may already have removed a blank row through the AfterPost handlers
        // set in MontaAcordos.
        if (emBranco && !q->IsEmpty()) {
            q->Last();
            if (emBranco())
                return;
        }
        q->Append();
    } catch (const EAbort&) {
    }
}

// The parts this file and its two siblings build, once, when the window is made.
void TfrmParceiro::MontaComplementos()
{
    MontaAcordos();
    MontaFinanceiroComplementos();
    MontaPersonalizado();
}

// Fills containers and grids that already exist when it is called: it adds the buttons, columns,
// cell editors and rules of the agreements, preferred addresses, bonus rules and fidelity level.
// The rules hang on two signals: the dataset events fill and clean up rows, and the grid model's
// CelulaAlterada sends each edited column to the matching "Alterado" method.
void TfrmParceiro::MontaAcordos()
{
    // The dataset handlers below are stored in the data module's queries, not in this window. They
    // hold this guarded pointer and do nothing once the window has been destroyed.
    QPointer<TfrmParceiro> eu(this);
    // Gives a grid the editors of its four class columns. The index starts at 0 and the column
    // names at 1, so qrClasse1 at index 0 serves CLASS1 and qrClasse4 at index 3 serves CLASS4;
    // the array order must follow the column numbers.
    const auto classes = [this](TZGrade* g) {
        TZQuery* listas[] = {m_dm->qrClasse1, m_dm->qrClasse2, m_dm->qrClasse3, m_dm->qrClasse4};
        for (int i = 0; i < 4; ++i)
            g->DefineEditorColuna(QStringLiteral("CLASS%1").arg(i + 1),
                                  Consulta(listas[i], "CODTAB", QStringLiteral("CLASS%1").arg(i + 1).toLatin1().constData()));
    };

    // Agreements.
    auto* barra = new QHBoxLayout(tbAcordos);
    barra->setContentsMargins(0, 0, 0, 0);
    btAddDes = Botao(tbAcordos, barra, "btAddDes", QStringLiteral("Inclui"));
    btDelDes = Botao(tbAcordos, barra, "btDelDes", QStringLiteral("Exclui"));
    barra->addStretch();
    grAcordos->SetSelected(QStringList{QStringLiteral("FILVEN\t5\tFilial\tF"), QStringLiteral("REFPRO\t15\tReferência\tF"),
                                       QStringLiteral("DESMAT\t25\tDescrição\tT")}
                           + ColunasClasses()
                           + QStringList{QStringLiteral("TIPACO\t18\tTipo de Acordo\tF"),
                                         QStringLiteral("ACORDO\t12\tValor Acordado\tF"),
                                         QStringLiteral("DATVAL\t10\tData de Validade\tF"),
                                         QStringLiteral("APEPGT\t10\tPlano\tF"),
                                         QStringLiteral("VLRVEN\t12\tVendas de no Mínimo\tF")});
    grAcordos->DefineEditorColuna(QStringLiteral("FILVEN"), Consulta(m_dm->qrFiliais, "CODFIL", "NOMFIL"));
    classes(grAcordos);
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    // The button in the cell starts the search with no reference typed, while a reference typed in
    // the cell reaches the same method through AcordoAlterado.
    referencia.aoClicar = [eu](TZGrade&) {
        if (eu)
            eu->LocalizaReferenciaAcordo(QString());
    };
    grAcordos->DefineEditorColuna(QStringLiteral("REFPRO"), referencia);
    TZEditorColuna tipo;
    tipo.tipo = TZEditorColuna::ecLista;
    // Texts and stored values are paired by position, so both lists must keep the same order.
    // AcordoAlterado tests the stored letters: P brings the limit of 100 and F the ban on negative
    // values.
    tipo.itens = {QStringLiteral("% Desconto/Acréscimo"), QStringLiteral("Valor de Desconto/Acréscimo"),
                  QStringLiteral("Valor Fixo")};
    tipo.valores = {QStringLiteral("P"), QStringLiteral("V"), QStringLiteral("F")};
    grAcordos->DefineEditorColuna(QStringLiteral("TIPACO"), tipo);
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    grAcordos->DefineEditorColuna(QStringLiteral("DATVAL"), data);
    // The plan list hands over the chosen plan's key (two plans may share a nickname); the
    // plan rule turns it into the plan.
    grAcordos->DefineEditorColuna(QStringLiteral("APEPGT"), Consulta(m_dm->qr_pgt, "CHAVE", "PLANO"));
    // The read-only test comes first, so a read-only column takes the button colour even when it
    // is one of the three highlighted ones. A column with no field in the dataset is not taken as
    // read only.
    grAcordos->OnCalcCellColors = [](TZGrade& g, const QString& campo, TZAparenciaCelula& a) {
        TZField* f = g.DataSet()->FindField(campo);
        if (f && f->ReadOnly)
            a.fundo = QApplication::palette().color(QPalette::Button);
        else if (campo == QLatin1String("TIPACO") || campo == QLatin1String("ACORDO") || campo == QLatin1String("VLRVEN"))
            a.fundo = QApplication::palette().color(QPalette::ToolTipBase);
    };
    connect(btAddDes, &QPushButton::clicked, this, [this] { btAddDesClick(); });
    connect(btDelDes, &QPushButton::clicked, this, [this] { btDelDesClick(); });
    TZQuery* aco = m_dm->qrDesCon;
    // A new row takes the partner's key from the record on screen. The remembered reference is
    // cleared as well, otherwise a search cancelled on the new row would bring in the reference of
    // the row visited before.
    aco->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        DefineCampo(&q, "FILCLI", eu->Campo("FILCLI"));
        DefineCampo(&q, "CODCLI", eu->Campo("CODCLI"));
        eu->m_referenciaAcordo.clear();
    };
    // The reference of the row shown: a typed reference the search does not confirm goes
    // back to it.
    aco->AfterScroll = [eu](TZQuery& q) {
        if (eu && q.Active() && !q.IsEmpty())
            eu->m_referenciaAcordo = q.FieldByName(QStringLiteral("REFPRO")).AsString();
    };
    // A row posted with nothing filled in is dropped at once, so that blank lines do not stay in
    // the list. This is skipped while the data module reports that it is reverting.
    aco->AfterPost = [eu](TZQuery& q) {
        if (eu && !eu->m_dm->Revertendo() && eu->AcordoEmBranco())
            q.Delete();
    };
    // The model reports a field index. One outside the field list is ignored, and the name is put
    // in upper case because AcordoAlterado compares it with upper-case literals.
    connect(grAcordos->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        TZQuery* q = m_dm->qrDesCon;
        if (campo >= 0 && campo < q->FieldCount())
            AcordoAlterado(q->Fields(campo).FieldName().toUpper());
    });

    // Preferred delivery addresses.
    auto* barraPref = new QHBoxLayout(tbEndPref);
    barraPref->setContentsMargins(0, 0, 0, 0);
    barraPref->addWidget(new QLabel(QStringLiteral("Preferenciais"), tbEndPref));
    btIncluiEndPref = Botao(tbEndPref, barraPref, "btIncluiEndPref", QStringLiteral("Inclui"));
    btExcluiEndPref = Botao(tbEndPref, barraPref, "btExcluiEndPref", QStringLiteral("Exclui"));
    barraPref->addStretch();
    gdEndPref->SetSelected({QStringLiteral("FILPRE\t5\tFilial\tF"), QStringLiteral("DESEND\t30\tEndereço\tF")});
    gdEndPref->DefineEditorColuna(QStringLiteral("FILPRE"), Consulta(m_dm->qrFiliais, "CODFIL", "NOMFIL"));
    // The editor writes the address key into DESEND, and EnderecoPreferencialAlterado then
    // replaces it with the address type. The column therefore holds a key only for a moment,
    // between the choice and the rule.
    gdEndPref->DefineEditorColuna(QStringLiteral("DESEND"), Consulta(m_dm->qrLEndPref, "CHAVE", "DESEND"));
    connect(btIncluiEndPref, &QPushButton::clicked, this, [this] { btIncluiEndPrefClick(); });
    connect(btExcluiEndPref, &QPushButton::clicked, this, [this] { btExcluiEndPrefClick(); });
    // A change of FILPRE also arrives here, but the rule acts on DESEND alone.
    connect(gdEndPref->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        TZQuery* q = m_dm->qrEndPref;
        if (campo >= 0 && campo < q->FieldCount())
            EnderecoPreferencialAlterado(q->Fields(campo).FieldName().toUpper());
    });

    // Bonus rules.
    auto* barraBonus = new QHBoxLayout(tbBonus);
    barraBonus->setContentsMargins(0, 0, 0, 0);
    tbIncluiBonus = Botao(tbBonus, barraBonus, "tbIncluiBonus", QStringLiteral("Inclui"));
    tbExcluiBonus = Botao(tbBonus, barraBonus, "tbExcluiBonus", QStringLiteral("Exclui"));
    barraBonus->addStretch();
    grBonus->SetSelected(QStringList{QStringLiteral("FILVEN\t5\tFilial\tF")} + ColunasClasses()
                         + QStringList{QStringLiteral("QTDVEN\t12\tQuantidade Comprada até\tF"),
                                       QStringLiteral("QTDBON\t8\tBônus\tF"),
                                       QStringLiteral("TIPPAR\t16\tTipo de Parceiro\tF")});
    grBonus->DefineEditorColuna(QStringLiteral("FILVEN"), Consulta(m_dm->qrFiliais, "CODFIL", "NOMFIL"));
    classes(grBonus);
    TZEditorColuna papel;
    papel.tipo = TZEditorColuna::ecLista;
    papel.itens = {QStringLiteral("Cliente"), QStringLiteral("Vendedor"), QStringLiteral("Indicador de Venda")};
    papel.valores = {QStringLiteral("C"), QStringLiteral("V"), QStringLiteral("I")};
    grBonus->DefineEditorColuna(QStringLiteral("TIPPAR"), papel);
    connect(tbIncluiBonus, &QPushButton::clicked, this, [this] { tbIncluiBonusClick(); });
    connect(tbExcluiBonus, &QPushButton::clicked, this, [this] { tbExcluiBonusClick(); });
    TZQuery* bon = m_dm->qrBonus;
    bon->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        q.FieldByName(QStringLiteral("FILCLI")).SetValue(eu->Campo("FILCLI"));
        q.FieldByName(QStringLiteral("CODCLI")).SetValue(eu->Campo("CODCLI"));
    };
    // Same clean-up as for the agreements: a bonus row that BonusEmBranco finds blank is deleted
    // right after its post, except while the data module is reverting.
    bon->AfterPost = [eu](TZQuery& q) {
        if (eu && !eu->m_dm->Revertendo() && eu->BonusEmBranco())
            q.Delete();
    };
    connect(grBonus->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        TZQuery* q = m_dm->qrBonus;
        if (campo >= 0 && campo < q->FieldCount())
            BonusAlterado(q->Fields(campo).FieldName().toUpper());
    });

    // Fidelity: the level with its picture and percentage.
    auto* lFid = new QVBoxLayout(ts_Fidelizacao);
    auto* linhaFid = new QHBoxLayout;
    linhaFid->addWidget(new QLabel(QStringLiteral("Fidelização"), ts_Fidelizacao));
    // The combo and the percentage box exist before this method runs; here they are moved to the
    // fidelity sub-tab.
    cbFidelizacao->setParent(ts_Fidelizacao);
    cbFidelizacao->setToolTip(QStringLiteral("Imagens -> CFG.PATH_ARQUIVOS + DFID.IMGFID"));
    cbFidelizacao->setIconSize(QSize(16, 16));
    linhaFid->addWidget(cbFidelizacao);
    linhaFid->addWidget(new QLabel(QStringLiteral("Perc. de Fidelização"), ts_Fidelizacao));
    edPerfilFidelidade->setParent(ts_Fidelizacao);
    // The percentage belongs to the chosen level, so it is shown but can be neither typed nor
    // reached with the keyboard.
    edPerfilFidelidade->setReadOnly(true);
    edPerfilFidelidade->setFocusPolicy(Qt::NoFocus);
    linhaFid->addWidget(edPerfilFidelidade);
    lFid->addLayout(linhaFid);
    MemoFidelizacao = new QLabel(ts_Fidelizacao);
    MemoFidelizacao->setObjectName(QStringLiteral("MemoFidelizacao"));
    MemoFidelizacao->hide();
    lFid->addWidget(MemoFidelizacao);
    lFid->addStretch();
    // The activated signal comes only from a choice made by the user, so setting the combo from
    // code does not write a level into the partner.
    connect(cbFidelizacao, &QComboBox::activated, this, [this] { fcTreeComboChange(); });
}

// ---------------------------------------------------------------------------------------
// Agreements

bool TfrmParceiro::AcordoEmBranco()
{
    TZQuery* q = m_dm->qrDesCon;
    // The open and not-empty tests come first, so the fields are read only when there is a row.
    // DATVAL and APEPGT are not in the list: a row with just a validity date or a plan still
    // counts as blank and is removed when posted.
    return q->Active() && !q->IsEmpty()
           && CamposVazios(q, {"FILVEN", "REFPRO", "DESMAT", "CLASS1", "CLASS2", "CLASS3", "CLASS4", "VLRVEN", "ACORDO",
                               "TIPACO"});
}

// Passing the blank test makes a repeated click reuse a blank last row.
void TfrmParceiro::btAddDesClick()
{
    IncluiLinha(m_dm->qrDesCon, [this] { return AcordoEmBranco(); });
}

void TfrmParceiro::btDelDesClick() { ExcluiLinha(m_dm->qrDesCon); }

// Runs the grade search and, when a reference is chosen, writes it and its item into the current
// agreement. Returns false, with the row untouched, when the list is closed, the reference is read
// only or the search is cancelled. AcordoAlterado relies on that false to put the old reference
// back.
bool TfrmParceiro::LocalizaReferenciaAcordo(const QString& referencia)
{
    TZQuery* q = m_dm->qrDesCon;
    if (!q->Active() || q->FieldByName(QStringLiteral("REFPRO")).ReadOnly)
        return false;
    // The search takes this copy as its starting text and leaves the chosen reference in it, which
    // may differ from what was typed.
    QString escolhida = referencia;
    if (!CriaFrmAchaGra()->LocalizaGrade(escolhida))
        return false;
    TdmParceiro::TItemReferencia item;
    // Raised only after the search has succeeded, so that AcordoAlterado ignores the writes below.
    // The destructor of Fim lowers it on every way out, exceptions included.
    m_mudandoAcordo = true;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_mudandoAcordo};
    // With no agreement yet, a row is created to receive the reference. Its OnNewRecord clears
    // m_referenciaAcordo, which is why that member is set after this point.
    if (q->IsEmpty())
        q->Append();
    PoeEmEdicao(q);
    DefineCampo(q, "REFPRO", escolhida);
    m_referenciaAcordo = escolhida;
    // The item is the one TV_IPR gives for the reference; without one the row keeps no item
    // (never the one of the reference it had before).
    const bool achou = m_dm->ItemDaReferencia(escolhida, item);
    DefineCampo(q, "FILMAT", achou ? QVariant(item.filmat) : QVariant());
    DefineCampo(q, "CODMAT", achou ? QVariant(item.codmat) : QVariant());
    DefineCampo(q, "CODCOR", achou ? item.codcor : QVariant());
    DefineCampo(q, "CODTAM", achou ? item.codtam : QVariant());
    DefineCampo(q, "DESMAT", achou ? QVariant(item.desmat) : QVariant());
    return true;
}

// Applies the rule of the column just edited: reference, plan, minimum sale, or agreed value with
// its type. Other columns have no rule. The rules write to the same row, so m_mudandoAcordo makes
// a nested call return at once.
void TfrmParceiro::AcordoAlterado(const QString& campo)
{
    if (m_mudandoAcordo)
        return;
    TZQuery* q = m_dm->qrDesCon;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_mudandoAcordo};
    m_mudandoAcordo = true;
    // Warns and then sets the field to 0; the value it had before the edit is not restored.
    const auto zera = [&](const char* c, const QString& mensagem) {
        MostraMensagem(mensagem, Aviso, 1);
        PoeEmEdicao(q);
        q->FieldByName(QString::fromLatin1(c)).SetValue(0);
    };
    if (campo == QLatin1String("REFPRO")) {
        // A typed reference: the grade search accepts it or lets the user choose; cancelled,
        // the row keeps the item it had.
        TZField& ref = q->FieldByName(QStringLiteral("REFPRO"));
        // An emptied reference ends here without opening the search.
        const QString typed = ref.AsString().trimmed();
        if (typed.isEmpty())
            return;
        // The flag is lowered because LocalizaReferenciaAcordo raises and lowers it by itself.
        // When that method returns false it has not touched the flag, so it is raised again below
        // for the write that restores the reference. If the row showed A1 and the user types A9
        // and cancels, A1 comes back; on a new row the field becomes null.
        m_mudandoAcordo = false;
        if (!LocalizaReferenciaAcordo(typed)) {
            m_mudandoAcordo = true;
            PoeEmEdicao(q);
            DefineCampo(q, "REFPRO", m_referenciaAcordo.isEmpty() ? QVariant() : QVariant(m_referenciaAcordo));
        }
        return;
    }
    if (campo == QLatin1String("APEPGT")) {
        // The plan list hands over the chosen plan's key (branch followed by code); the row
        // shows the plan's nickname.
        const QString chave = q->FieldByName(QStringLiteral("APEPGT")).AsString();
        TZQuery* planos = m_dm->qr_pgt;
        PoeEmEdicao(q);
        // Branch, code and nickname are set together, so the row does not mix the nickname of one
        // plan with the key of another.
        const auto define = [q](const QVariant& filial, const QVariant& codigo, const QVariant& apelido) {
            q->FieldByName(QStringLiteral("FILPGT")).SetValue(filial);
            q->FieldByName(QStringLiteral("CODPGT")).SetValue(codigo);
            DefineCampo(q, "APEPGT", apelido);
        };
        // An empty key, a closed plan list or a key not found in it leaves the row with no plan at
        // all.
        if (chave.trimmed().isEmpty() || !planos->Active() || !planos->Locate(QStringLiteral("CHAVE"), chave)) {
            define(QVariant(), QVariant(), QVariant());
            return;
        }
        // A plan with any status other than "Ativo" is refused with a warning, and the three plan
        // fields take the values of their OLD_ counterparts instead of being cleared.
        if (planos->FieldByName(QStringLiteral("STATUS")).AsString() != QLatin1String("Ativo")) {
            MostraMensagem(QStringLiteral("Planos desativados não podem ser utilizados"), Aviso, 1);
            define(q->FieldByName(QStringLiteral("OLD_FILPGT")).Value(), q->FieldByName(QStringLiteral("OLD_CODPGT")).Value(),
                   q->FieldByName(QStringLiteral("OLD_APEPGT")).Value());
            return;
        }
        define(planos->FieldByName(QStringLiteral("FILPGT")).Value(), planos->FieldByName(QStringLiteral("CODPGT")).Value(),
               planos->FieldByName(QStringLiteral("APEPGT")).Value());
        return;
    }
    // Zero is accepted; only a negative minimum sale is set to 0.
    if (campo == QLatin1String("VLRVEN")) {
        if (q->FieldByName(QStringLiteral("VLRVEN")).AsCurrency() < Currency())
            zera("VLRVEN", QStringLiteral("O valor da venda não pode ser negativo!"));
        return;
    }
    // Value and type are checked together, so editing either one runs the test. A value of 150 is
    // accepted with type V, but changing the type to P sets it to 0, while exactly 100 passes. A
    // negative value is refused only for the fixed type F; with P or V, the discount or surcharge
    // types, -5 stays.
    if (campo == QLatin1String("ACORDO") || campo == QLatin1String("TIPACO")) {
        const TZField& acordo = q->FieldByName(QStringLiteral("ACORDO"));
        const QString tipo = q->FieldByName(QStringLiteral("TIPACO")).AsString();
        if (acordo.IsNull())
            return;
        if (acordo.AsCurrency() > Currency(100) && tipo == QLatin1String("P"))
            zera("ACORDO", QStringLiteral("O percentual de acordo não pode ser maior que 100!"));
        else if (acordo.AsCurrency() < Currency() && tipo == QLatin1String("F"))
            zera("ACORDO", QStringLiteral("O valor acordado não pode ser negativo!"));
    }
}

// Takes the four class titles from the configuration and uses them in the agreements grid, the
// referrers' sales areas and the field labels. A class with no configured text keeps its default,
// such as "Classe 2".
void TfrmParceiro::AjustaTitulosClasses()
{
    QStringList titulos;
    for (int i = 1; i <= 4; ++i) {
        const QString t = m_dm->ConfigTexto(QStringLiteral("CLASS%1").arg(i)).trimmed();
        titulos << (t.isEmpty() ? QStringLiteral("Classe %1").arg(i) : t);
    }
    // A line is recognised by its default title or by its field name. The field name stays when
    // the line is rebuilt, so the method can run again after a title has changed: with "Marca"
    // configured for class 2, the CLASS2 line keeps its width of 10 and is titled "Marca".
    QStringList linhas = grAcordos->Selected();
    for (QString& linha : linhas)
        for (int i = 1; i <= 4; ++i)
            if (linha.contains(QStringLiteral("Classe %1").arg(i)) || linha.startsWith(QStringLiteral("CLASS%1\t").arg(i)))
                linha = QStringLiteral("CLASS%1\t10\t").arg(i) + titulos[i - 1] + QStringLiteral("\tF");
    grAcordos->SetSelected(linhas);
    // The sales areas of referrers are captioned alike.
    for (int i = 0; i < 4; ++i)
        lbClassesIndicador[i]->setText(titulos[i] + QLatin1Char(':'));
    // The field labels are set only while the query is open, whereas the grid titles above are set
    // in either case.
    if (TZQuery* q = m_dm->qrDesCon; q->Active())
        for (int i = 1; i <= 4; ++i)
            q->FieldByName(QStringLiteral("CLASS%1").arg(i)).DisplayLabel = titulos[i - 1];
    grAcordos->viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Preferred delivery addresses

void TfrmParceiro::btIncluiEndPrefClick() { IncluiLinha(m_dm->qrEndPref); }

void TfrmParceiro::btExcluiEndPrefClick() { ExcluiLinha(m_dm->qrEndPref); }

// The address list hands over the address key ("branch-number"); the row takes the address,
// the partner and the branch where it was entered, and shows the address type.
void TfrmParceiro::EnderecoPreferencialAlterado(const QString& campo)
{
    if (m_mudandoPreferencial || campo != QLatin1String("DESEND"))
        return;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_mudandoPreferencial};
    m_mudandoPreferencial = true;
    TZQuery* q = m_dm->qrEndPref;
    TZQuery* lista = m_dm->qrLEndPref;
    // The key is read before any write, because the last step overwrites DESEND with the address
    // type.
    const QString chave = q->FieldByName(QStringLiteral("DESEND")).AsString();
    PoeEmEdicao(q);
    // A key that the list does not know, or a closed list, empties the address column instead of
    // leaving the raw key on show.
    if (!lista->Active() || !lista->Locate(QStringLiteral("CHAVE"), chave)) {
        q->FieldByName(QStringLiteral("DESEND")).Clear();
        return;
    }
    // Two branches are kept apart here: the branch of the address goes to FILEND, while CODFIL
    // receives FilialAtual, the branch where the row is entered.
    q->FieldByName(QStringLiteral("FILEND")).SetValue(lista->FieldByName(QStringLiteral("CODFIL")).Value());
    q->FieldByName(QStringLiteral("NUMEND")).SetValue(lista->FieldByName(QStringLiteral("NUMEND")).Value());
    q->FieldByName(QStringLiteral("FILCLI")).SetValue(Campo("FILCLI"));
    q->FieldByName(QStringLiteral("CODCLI")).SetValue(Campo("CODCLI"));
    q->FieldByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
    q->FieldByName(QStringLiteral("DESEND")).SetValue(lista->FieldByName(QStringLiteral("DESEND")).Value());
}

// ---------------------------------------------------------------------------------------
// Bonus rules

bool TfrmParceiro::BonusEmBranco()
{
    TZQuery* q = m_dm->qrBonus;
    // TIPPAR is not tested because BonusAlterado fills it in with C by itself; a row holding
    // nothing but that default still counts as blank.
    return q->Active() && !q->IsEmpty()
           && CamposVazios(q, {"FILVEN", "CLASS1", "CLASS2", "CLASS3", "CLASS4", "QTDVEN", "QTDBON"});
}

void TfrmParceiro::tbIncluiBonusClick()
{
    IncluiLinha(m_dm->qrBonus, [this] { return BonusEmBranco(); });
}

void TfrmParceiro::tbExcluiBonusClick() { ExcluiLinha(m_dm->qrBonus); }

// The column name is not used: a change in any column checks the whole row, both quantities and
// the partner type.
void TfrmParceiro::BonusAlterado(const QString&)
{
    if (m_mudandoBonus)
        return;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_mudandoBonus};
    m_mudandoBonus = true;
    TZQuery* q = m_dm->qrBonus;
    // Display updates are held back while several fields may change. Control must reach
    // EnableControls at the end, so the steps between must not return early.
    q->DisableControls();
    // A null or negative quantity brings a message and becomes 0, while 0 itself is accepted. If
    // both quantities are still null when a class is chosen, both messages appear and both fields
    // become 0, so the next change passes without them.
    const auto positivo = [&](const char* c, const QString& mensagem) {
        TZField& f = q->FieldByName(QString::fromLatin1(c));
        if (f.IsNull() || f.AsCurrency() < Currency()) {
            MostraMensagem(mensagem, Aviso, 2);
            PoeEmEdicao(q);
            f.SetValue(0);
        }
    };
    positivo("QTDVEN", QStringLiteral("Preencha o valor em \"quantidade comprada até\", com valor positivo."));
    positivo("QTDBON", QStringLiteral("Preencha o valor em \"Bônus\", com valor positivo."));
    // A row with no partner type is taken as a rule for the customer, value C.
    if (CamposVazios(q, {"TIPPAR"})) {
        PoeEmEdicao(q);
        q->FieldByName(QStringLiteral("TIPPAR")).SetValue(QStringLiteral("C"));
    }
    q->EnableControls();
}

// ---------------------------------------------------------------------------------------
// Fidelity

void TfrmParceiro::PreencheComboIMG()
{
    // Reads the levels again and rebuilds the combo with their pictures. The partner's own level
    // is not selected here, so the caller has to show it after the refill.
    TZQuery* fid = m_dm->Fidelizacao;
    // Keeps the combo's signals quiet while it is emptied and filled.
    const QSignalBlocker b(cbFidelizacao);
    cbFidelizacao->clear();
    try {
        // Closing first makes the open read the levels afresh. If it fails, the error is shown and
        // the combo stays empty, since it was cleared before.
        fid->Close();
        fid->Open();
    } catch (const Exception& e) {
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
        return;
    }
    fid->First();
    // Whether pictures can be used is decided from the first level alone: its folder and image
    // name must be filled in and the folder must exist. With no levels both texts are empty, so
    // the "not found" caption appears in red and no item is added.
    const QString pasta = fid->IsEmpty() ? QString() : fid->FieldByName(QStringLiteral("PASTA")).AsString();
    const QString imagem = fid->IsEmpty() ? QString() : fid->FieldByName(QStringLiteral("IMAGEM")).AsString();
    const bool comPasta = !pasta.trimmed().isEmpty() && !imagem.trimmed().isEmpty() && QDir(pasta).exists();
    QPalette cor = MemoFidelizacao->palette();
    if (comPasta) {
        MemoFidelizacao->setText(QStringLiteral("Caminho das imagens: ") + pasta);
        cor.setColor(QPalette::WindowText, Qt::black);
    } else {
        MemoFidelizacao->setText(QStringLiteral("Caminho das imagens não encontrado: ") + pasta);
        cor.setColor(QPalette::WindowText, Qt::red);
    }
    MemoFidelizacao->setPalette(cor);
    MemoFidelizacao->show();
    // Each level shows its own picture (16 x 16); a level whose file is missing shows none.
    // Without the folder every level shows the "deactivated" picture.
    const QIcon desativa(style()->standardIcon(QStyle::SP_BrowserStop).pixmap(16, 16));
    for (fid->First(); !fid->Eof(); fid->Next()) {
        // IMGFID is used as it comes as the path of the file; the folder is not put in front of
        // it.
        const QString arquivo = fid->FieldByName(QStringLiteral("IMGFID")).AsString();
        QIcon icone;
        QString origem;
        if (!comPasta) {
            icone = desativa;
            origem = QStringLiteral("BTDESATIVA");
        } else if (QFile::exists(arquivo)) {
            const QPixmap p(arquivo);
            // A file that exists but cannot be loaded as a picture is treated like a missing one:
            // the level keeps its text, with no icon and no origin.
            if (!p.isNull()) {
                // The proportions are not kept, so a picture of 64 x 32 also becomes exactly 16 x
                // 16 and the icons line up.
                icone = QIcon(p.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                origem = arquivo;
            }
        }
        // The level's code goes into the item's default user data. The picture's origin goes into
        // the next role of the same item, which is the last one at that moment.
        cbFidelizacao->addItem(icone, fid->FieldByName(QStringLiteral("DESFID")).AsString(),
                               fid->FieldByName(QStringLiteral("CODTAB")).AsString());
        cbFidelizacao->setItemData(cbFidelizacao->count() - 1, origem, Qt::UserRole + 1);
    }
}

// Stores the chosen level in the partner and shows its percentage. Nothing happens when the levels
// are closed or no partner is loaded.
void TfrmParceiro::fcTreeComboChange()
{
    TZQuery* fid = m_dm->Fidelizacao;
    if (!fid->Active() || !m_dm->Clientes->Active() || m_dm->Clientes->IsEmpty())
        return;
    // The level is looked up by the description on show, not by the code kept in the item. This
    // also puts the query on the level's row, from which the code and the percentage are read
    // below.
    if (!fid->Locate(QStringLiteral("DESFID"), cbFidelizacao->currentText()))
        return;
    Grava("CODFID", fid->FieldByName(QStringLiteral("CODTAB")).Value());
    edPerfilFidelidade->setText(fid->FieldByName(QStringLiteral("PERFID")).DisplayText());
}
