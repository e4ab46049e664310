// TfrmProduto: the grade of the product and the items page ("&Itens" of "&Grade"): the grade
// choice, the items with their division and subdivision items, the rules that run when a
// field of an item changes, replication, deletion with its checks, activation, the flag
// menus, the copy to other products, and how the grade pages follow the current item.
// Everything here changes the datasets in memory; the save writes them.
#include "Zvfcdpro.h"

#include "ZVFCRTCAD.h"
#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVDCDPRO.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERValidacao.h"
#include "ZVUGradeItens.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUDicionario.h"
#include "ZVUExportaGrade.h"
#include "ZVUSessao.h"
#include "ZVUTeclasCadastro.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace ZvfcdproComum;

namespace {
// Holds the callback that DefineReplicacaoGrade installs and CopiaGradesSelecionadas calls. As a
// function-local static it is built on first use, so installing it does not depend on the order in
// which other static objects are initialised.
TReplicacaoGrade& ReplicacaoGrade()
{
    static TReplicacaoGrade replicacao;
    return replicacao;
}

const QString Aviso = QStringLiteral("Aviso");

// Decodes UTF-8, which the accented titles of the column and flag tables need: through fromLatin1
// an accented letter would come out as two wrong characters. Field and object names are plain
// ASCII and go through fromLatin1 elsewhere.
QString S(const char* t) { return QString::fromUtf8(t); }

// No items yet: the dataset is empty or holds only the new item just appended, untouched.
bool SemItens(const TZQuery& q)
{
    // A new item in which something has been typed has Modified() true and so counts as an item.
    // EscolheGrade relies on this to refuse a change of grade, EntraComboItem and the grid's focus
    // handling to decide whether a first item must be started.
    return q.IsEmpty() || (q.RecordCount() == 1 && q.State() == TZDataSetState::dsInsert && !q.Modified());
}

// The grid's columns: field, width, title, group.
struct ColunaItens {
    const char* campo;
    int largura;
    const char* titulo;
    // Defaults to an empty text so that rows of the table may stop at the title; the volume and
    // the three measures are the ones that name a group, "Medida".
    const char* grupo = "";
};
// The order of this list is the order in which DefineColunasGrade hands the columns to the grid.
// It is built once and returned by reference, so callers must not keep changes of their own in it.
const QList<ColunaItens>& ColunasItens()
{
    static const QList<ColunaItens> colunas{
        {"COPIAR", 5, "Copiar"}, {"GRAATI", 3, ""}, {"REFPRO", 14, "Referência"}, {"CODCOR", 10, "Divisão"},
        {"CODTAM", 10, "Subdivisão"}, {"PESLIQ", 8, "Peso~Líquido"}, {"PESBRU", 8, "Peso~Bruto"},
        {"BALTAR", 8, "Tara para~Balança"}, {"PROMOC", 6, "Promocional"}, {"MINQTD", 8, "Estoque~Mínimo"},
        {"PTOQTD", 8, "Ponto~Pedido"}, {"QTDREP", 8, "Quantidade~Reposição"}, {"QTDMUL", 8, "Quantidade Múltipla"},
        {"DESIDE", 8, "Desconto~Ideal (%)"}, {"DESMAX", 8, "Desconto~Máximo (%)"}, {"LOCALI", 12, "Localização"},
        {"PERLUC", 8, "% de Lucro"}, {"PERCOM", 8, "Comissão (%)"}, {"TEMREP", 8, "Tempo Médio~Reposição"},
        {"CUSREP", 10, "Custo de~Reposição"}, {"DATCOM", 10, "Última~Compra"}, {"ICMCOM", 8, "% ICMS Última~Compra"},
        {"IPICOM", 8, "% IPI Última~Compra"}, {"TIPVAL", 10, "Garantia~Expressa em:"}, {"VALIDA", 6, "Garantia~Validade"},
        {"VOLUNI", 6, "Volume~Único"}, {"UNIDAD", 6, "Unidade~para Venda"}, {"UNIFOR", 6, "Unidade~para Compra"},
        {"VALCON", 8, "Fator de~Conversão"}, {"CUSFRE", 8, "Custo do~Frete"}, {"QTDEMB", 8, "Conteúdo~da Embalagem"},
        {"UNIAPL", 6, "Unidade~da Aplicação"}, {"UNIEMB", 6, "Unidade~da Embalagem"},
        {"CONAPL", 8, "Conversão~Emb. e Apl."}, {"USABON", 6, "Usa bônus?"}, {"QTDBON", 8, "Quantidade bônus"},
        {"FORLIN", 6, "Fora~de Linha"}, {"PREPSI", 6, "Preço Psicológico"}, {"MARKUP", 8, "Markup"},
        {"ORICUS", 8, "Origem dos Custos"}, {"DOCUME", 12, "Documento"}, {"DATA", 12, "Data"},
        {"PRECOM", 10, "Preço de~Compra"}, {"ICMCUS", 8, "% ICMS custo"}, {"IPICUS", 8, "% IPI custo"},
        {"OUTCUS", 8, "Outros"}, {"PERFRE", 8, "% Frete"}, {"VLRFRE", 8, "Valor do~Frete"},
        {"ALIFRE", 8, "% ICMS do Frete"}, {"ICMTIP", 10, "Tipo de Tributação"}, {"DACCUS", 8, "% de Desc/Acrés"},
        {"AFICUS", 8, "% Acréscimo~Financeiro"}, {"ULTBAS", 8, "% de Redução~Base ICMS"},
        {"MVACOM", 8, "% MVA~para compra"}, {"PREFIS", 10, "Preço Fiscal"}, {"VOLUME", 8, "Volume~(m³)", "Medida"},
        {"ALTURA", 8, "Altura~(cm)", "Medida"}, {"LARGUR", 8, "Largura~(cm)", "Medida"},
        {"PROFUN", 8, "Profundidade~(cm)", "Medida"}, {"DESTAQ", 6, "Destaque"}, {"FILRES", 6, "Filial de~Reserva"},
        {"PERTOLREP", 8, "Margem de ~ Tolerância (%)"}, {"VLRTOLREP", 8, "Margem de ~ Tolerância "},
        {"PERIND", 8, "% Comissão~ para Indicador"}, {"GRAABC", 6, "Classif. Grade ABC"},
        {"GRAXYZ", 6, "Classif. Grade XYZ"}, {"ENVECO", 6, ""}, {"IMGGRU", 20, ""}, {"MAXPAR", 6, "Máximo de~parcelas"}};
    return colunas;
}

// A column missing from this list becomes read-only in DefineColunasGrade, and that also shuts it
// out of Replica and ColaNaGrade, which ask ColunaSomenteLeitura. GRAATI is such a case: it
// changes through AtivaDesativaItemGrade and not by typing.
const QStringList& ColunasEditaveis()
{
    static const QStringList editaveis{
        "REFPRO", "CODCOR", "CODTAM", "PESLIQ", "PESBRU", "BALTAR", "PROMOC", "PREPSI", "MARKUP", "MINQTD", "PTOQTD",
        "DESIDE", "DESMAX", "LOCALI", "PERLUC", "TEMREP", "PRECOM", "CUSREP", "TIPVAL", "VALIDA", "VOLUNI", "UNIEMB",
        "QTDEMB", "FORLIN", "UNIAPL", "CONAPL", "OBSERV", "CUSFRE", "UNIFOR", "QTDREP", "DACCUS", "AFICUS", "ICMTIP",
        "ICMCUS", "VOLUME", "IPICUS", "OUTCUS", "PERFRE", "ALIFRE", "VLRFRE", "COPIAR", "MVACOM", "PREFIS", "QTDMUL",
        "DESTAQ", "ALTURA", "LARGUR", "PROFUN", "USABON", "QTDBON", "PERTOLREP", "VLRTOLREP", "PERIND", "ENVECO",
        "IMGGRU", "MAXPAR", "VALCON", "UNIDAD"};
    return editaveis;
}


// Compares the pair as trimmed text, so a code held as the number 3 in one dataset and as "3 " in
// another still matches. The dataset must already stand on the row to test and must have both
// fields; two empty codes count as equal.
bool MesmoItem(TZQuery& q, const QVariant& codcor, const QVariant& codtam)
{
    return q.FieldByName(QStringLiteral("CODCOR")).AsString().trimmed() == codcor.toString().trimmed()
        && q.FieldByName(QStringLiteral("CODTAM")).AsString().trimmed() == codtam.toString().trimmed();
}
} // namespace

// Replaces the callback installed before. With an empty one CopiaGradesSelecionadas still saves
// the product, but then reads it again without the success message.
void DefineReplicacaoGrade(TReplicacaoGrade replicacao) { ReplicacaoGrade() = std::move(replicacao); }

// Builds the header over the grade pages, the toolbar of the items page, the personalised page and
// the flag menus, then connects them. The grids, the tab widgets and the data module must exist
// before the call, because the connections and colour handlers at the end use them directly.
void TfrmProduto::MontaPaginaItens(QWidget* aba)
{
    // The grade header above the grade pages: the grade, the names of its division and
    // subdivision and the current item's.
    auto* cab = new QHBoxLayout;
    cbGrade = new QComboBox(tsGradePage);
    cbGrade->setObjectName(QStringLiteral("cbGrade"));
    cab->addWidget(new QLabel(QStringLiteral("Grade:"), tsGradePage));
    cab->addWidget(cbGrade);
    // Takes the member pointer by reference, so the new label is stored in the form's own member
    // as well as placed in the header.
    const auto rotulo = [&](QLabel*& l, const char* nome) {
        l = new QLabel(tsGradePage);
        l->setObjectName(QString::fromLatin1(nome));
        cab->addWidget(l);
    };
    rotulo(lbNomDiv, "lbNomDiv");
    rotulo(lbIteDiv, "lbIteDiv");
    rotulo(lbNomSub, "lbNomSub");
    rotulo(lbIteSub, "lbIteSub");
    // The navigator over the grade items, for every grade page.
    nvGradeAnterior = BotaoNavegador(tsGradePage, cab, "nvGradeAnterior", QStringLiteral("Via teclado use Ctrl+<"),
                                     QStringLiteral("<"));
    nvGradeProximo = BotaoNavegador(tsGradePage, cab, "nvGradeProximo", QStringLiteral("Ctrl+>"), QStringLiteral(">"));
    cab->addStretch();
    // The cast holds as long as the page's layout is a QVBoxLayout. Position 0 puts the header
    // above what the page already contains.
    static_cast<QVBoxLayout*>(tsGradePage->layout())->insertLayout(0, cab);

    auto* barra = new QHBoxLayout;
    const auto botao = [&](QToolButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = new QToolButton(aba);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        barra->addWidget(b);
    };
    botao(btInsereGrade, "btInsereGrade", QStringLiteral("Inclui"), QStringLiteral("Incluir item de grade"));
    botao(btApagaGrade, "btApagaGrade", QStringLiteral("Exclui"), QStringLiteral("Excluir item de grade"));
    botao(btReplicarTudo, "btReplicarTudo", QStringLiteral("Replicar"), QStringLiteral("Replicar valor para todos os itens"));
    botao(btReplicarAbaixo, "btReplicarAbaixo", QStringLiteral("Replicar abaixo"),
          QStringLiteral("Replicar o valor apenas para os itens seguintes"));
    botao(tb_CancelaItemGrade, "tb_CancelaItemGrade", QStringLiteral("Ativa/Desativa"),
          QStringLiteral("Ativa/Desativa item de grade"));
    botao(bt_Inverter, "bt_Inverter", QStringLiteral("Inverter"), QStringLiteral("Inverter seleção"));
    botao(bt_Desmar, "bt_Desmar", QStringLiteral("Desmarcar"), QStringLiteral("Desmarcar todos"));
    botao(bt_Marca, "bt_Marca", QStringLiteral("Marcar"), QStringLiteral("Marcar todos"));
    botao(bt_CopiarGrade, "bt_CopiarGrade", QStringLiteral("Copiar"), QStringLiteral("Copia as grades selecionadas"));
    botao(bt_ocultar, "bt_ocultar", QString(), QString());
    // The division and subdivision items of the current item.
    cbCODCOR = new QComboBox(aba);
    // Both combos start empty: PreencheCombosItens gives them the entries of the product's grade
    // and MostraItemCombos selects the ones of the current item.
    cbCODCOR->setObjectName(QStringLiteral("cbCODCOR"));
    cbCODTAM = new QComboBox(aba);
    cbCODTAM->setObjectName(QStringLiteral("cbCODTAM"));
    barra->addWidget(cbCODCOR);
    barra->addWidget(cbCODTAM);
    barra->addStretch();
    static_cast<QVBoxLayout*>(aba->layout())->insertLayout(0, barra);

    // The personalised page: the site's columns of the item and its characterisation.
    {
        const auto p = MontaPaginaPersonalizada(tsGradeTP, "pcGradeTP", "tsCamposTP", "tsCaracterizacaoTP", "RecViewGrade");
        pcGradeTP = p.abas;
        tsCamposTP = p.campos;
        tsCaracterizacaoTP = p.caracterizacao;
        RecViewGrade = p.painel;
    }

    // The flag menus: each addresses PROMOC, VOLUNI, FORLIN and PREPSI in this order.
    const QList<QPair<const char*, const char*>> flags{{"PROMOC", "Promocional"}, {"VOLUNI", "Volume Único"},
                                                       {"FORLIN", "Fora de Linha"}, {"PREPSI", "Preço Psicológico"}};
    // Builds one menu with an action per flag, such as "Inverter coluna 'Promocional'". The mode
    // travels to MarcaColunaGrade: a blank inverts, T marks and F clears. The actions copy the
    // field name, the mode and the menu pointer, because they run long after this lambda's locals
    // are gone.
    const auto menu = [&](QMenu*& m, const char* nome, QToolButton* b, const char* prefixo, QChar modo) {
        m = new QMenu(b);
        m->setObjectName(QString::fromLatin1(nome));
        for (const auto& [campo, titulo] : flags) {
            const QString c = QString::fromLatin1(campo);
            m->addAction(S(prefixo) + QStringLiteral("'") + S(titulo) + QStringLiteral("'"), this,
                         [this, c, modo] { MarcaColunaGrade(c, modo); });
        }
        connect(b, &QToolButton::clicked, this, [m] { m->popup(QCursor::pos()); });
    };
    menu(pm_Inverter, "pm_Inverter", bt_Inverter, "Inverter coluna ", QLatin1Char(' '));
    menu(pm_Marcar, "pm_Marcar", bt_Marca, "Marcar todos na coluna ", QLatin1Char('T'));
    menu(pm_Desmarcar, "pm_Desmarcar", bt_Desmar, "Desmarcar todos na coluna ", QLatin1Char('F'));

    connect(btInsereGrade, &QToolButton::clicked, this, [this] { InsereItemGrade(); });
    connect(btApagaGrade, &QToolButton::clicked, this, [this] { ApagaItemGrade(); });
    connect(btReplicarTudo, &QToolButton::clicked, this, [this] { ReplicaParaTodos(); });
    connect(btReplicarAbaixo, &QToolButton::clicked, this, [this] { ReplicaAbaixo(); });
    connect(tb_CancelaItemGrade, &QToolButton::clicked, this, [this] { AtivaDesativaItemGrade(); });
    connect(bt_CopiarGrade, &QToolButton::clicked, this, [this] { CopiaGradesSelecionadas(); });
    // The activated signal comes from a choice of the user and not from setCurrentIndex. That lets
    // EscolheGrade put the former grade back and MostraItemCombos select entries without setting
    // off these handlers again.
    connect(cbGrade, &QComboBox::activated, this, [this](int) { EscolheGrade(true); });
    connect(cbCODCOR, &QComboBox::activated, this, [this](int) { EscolheItemCombo(cbCODCOR); });
    connect(cbCODTAM, &QComboBox::activated, this, [this](int) { EscolheItemCombo(cbCODTAM); });
    // The filter gives the combos their window keys and their start of an item on focus; for the
    // grid it starts the first item on focus and handles the paste.
    cbCODCOR->installEventFilter(this);
    cbCODTAM->installEventFilter(this);
    grItens->installEventFilter(this);
    // Leaving a cell sideways completes a new item through SaiColunaGrade. A move within the same
    // column is left to the cursor signal below, and the first selection has no valid former cell,
    // so it is skipped.
    connect(grItens->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                if (anterior.isValid() && atual.column() != anterior.column())
                    SaiColunaGrade();
            });
    // A row change reloads the pages of the item, so it is held back during a load, while the
    // rules are off and while the controls are disabled. Loops that walk the items, as in Replica
    // or MarcaColunaGrade, would otherwise reload those pages at each row.
    connect(m_dm->Grade, &TZQuery::CursorMovido, this, [this](int) {
        if (!m_carregando && m_editando && m_regrasGrade && !m_dm->Grade->ControlsDisabled())
            LinhaGradeMudou();
    });
    // A move of the navigator is a row change of the items like any other.
    connect(nvGradeAnterior, &QToolButton::clicked, this, [this] {
        if (m_dm->Grade->Active())
            m_dm->Grade->Prior();
    });
    connect(nvGradeProximo, &QToolButton::clicked, this, [this] {
        if (m_dm->Grade->Active())
            m_dm->Grade->Next();
    });
    // Flips the hiding of inactive items and then goes to the first item, since the set of rows
    // shown may have changed under the cursor.
    connect(bt_ocultar, &QToolButton::clicked, this, [this] {
        OcultaItensInativos(!m_ocultar);
        if (m_dm->Grade->Active())
            m_dm->Grade->First();
    });
    // Both tab levels lead to the same method: it looks at which page is in front on each level
    // and loads what that page needs.
    connect(pcGrade, &QTabWidget::currentChanged, this, [this](int) { PaginaGradeMudou(); });
    connect(pcGeral, &QTabWidget::currentChanged, this, [this](int) { PaginaGradeMudou(); });
    DefineCoresSubgrades();
    grItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery& q = *m_dm->Grade;
        // An empty GRAATI counts as active here, so an item just appended keeps its normal
        // colours.
        const QString ati = q.FieldByName(QStringLiteral("GRAATI")).AsString();
        static const QStringList amarelas{"REFPRO", "CODCOR", "CODTAM", "UNIDAD", "UNIFOR", "VALCON"};
        static const QStringList cinzas{"ORICUS", "DOCUME", "DATA", "DATCOM", "ICMCOM", "IPICOM"};
        static const QStringList sempreCinzas{"ULTBAS", "GRAABC", "GRAXYZ"};
        // Grey is decided before yellow. With GRAATI "F" even REFPRO turns grey; with "T" it is
        // yellow, ORICUS stays grey and a column in none of the lists, such as PESLIQ, keeps the
        // grid's own colours.
        if ((!ati.isEmpty() && ati != QLatin1String("T")) || sempreCinzas.contains(campo) || cinzas.contains(campo)) {
            a.fundo = palette().color(QPalette::Button);
            a.texto = Qt::black;
        } else if (amarelas.contains(campo)) {
            a.fundo = palette().color(QPalette::ToolTipBase);
            a.texto = Qt::black;
        }
    };
}

// The sub-grids of the grade pages: grey (the button face, black text) in every cell while
// the current item is inactive; otherwise the stock and similar grids grey their read-only
// columns and the purchase references their supplier and sequence columns.
void TfrmProduto::DefineCoresSubgrades()
{
    // Asked while cells are painted, when the items may be closed or empty, so both are tested
    // before the field is read.
    const auto inativo = [this] {
        TZQuery& g = *m_dm->Grade;
        return g.Active() && !g.IsEmpty() && g.FieldByName(QStringLiteral("GRAATI")).AsString() == QLatin1String("F");
    };
    const auto cinza = [this](TZAparenciaCelula& a) {
        a.fundo = palette().color(QPalette::Button);
        a.texto = Qt::black;
    };
    // A cell is read-only either by the column's definition in the grid or by the field itself;
    // the grid may have no dataset yet, which leaves the column's definition to decide.
    const auto somenteLeitura = [](TZGrade& grade, const QString& campo) {
        TZField* f = grade.DataSet() ? grade.DataSet()->FindField(campo) : nullptr;
        return ColunaSomenteLeitura(grade, campo) || (f && f->ReadOnly);
    };
    // These handlers stay in the grids after the method ends, so they hold copies of the helper
    // lambdas; captured by reference, the helpers would no longer exist when a cell is painted.
    const auto leitura = [=](TZGrade& grade, const QString& campo, TZAparenciaCelula& a) {
        if (inativo() || somenteLeitura(grade, campo))
            cinza(a);
    };
    grEstoque->OnCalcCellColors = leitura;
    grSimilares->OnCalcCellColors = leitura;
    // The sale references are mandatory when the configuration asks for a bar code.
    grRefVenda->OnCalcCellColors = [=, this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        // The inactive state wins over the mandatory colour: a bar code cell of an inactive item
        // is grey even when the configuration asks for the code.
        if (inativo()) {
            cinza(a);
            return;
        }
        a.texto = Qt::black;
        a.fundo = m_obrigaCodEan ? palette().color(QPalette::ToolTipBase) : QColor(Qt::white);
    };
    grRefCompra->OnCalcCellColors = [=](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        static const QStringList sempre{"FILFOR", "CODFOR", "NOMCLI", "SEQUEN"};
        // The field name is put in upper case before the comparison, as the list holds upper case
        // names.
        if (inativo() || sempre.contains(campo.toUpper()))
            cinza(a);
    };
}

// Returning true swallows the event; whatever is not swallowed goes on to QWidget at the end. The
// key cases come first, then the focus cases that start an item, then the paste.
bool TfrmProduto::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // A combo would open its list on F4: the window's keys reach the window.
        if (qobject_cast<QComboBox*>(objeto) && TeclaDaJanela(evento)) {
            keyPressEvent(tecla);
            return true;
        }
        // Keys without text, such as the arrows, have an empty text() and pass untouched.
        // LimitaDigitacaoNumerica receives the character by reference and answers through it:
        // character 7 (the bell) means beep and drop the key, a null character means drop it
        // silently.
        if (auto* e = qobject_cast<QLineEdit*>(objeto); e && tecla->text().size() == 1) {
            QChar c = tecla->text().at(0);
            LimitaDigitacaoNumerica(c, e);
            if (c.unicode() == 7)
                QApplication::beep();
            if (c.isNull() || c.unicode() == 7)
                return true;
        }
    }
    // The pair of a product without grade must be in place before the user works in the combo, so
    // it is prepared when the combo receives the focus.
    if ((objeto == cbCODCOR || objeto == cbCODTAM) && evento->type() == QEvent::FocusIn)
        EntraComboItem();
    // Entering an empty grid starts its first item, provided the product is being edited, its
    // items page is enabled and a grade is chosen. The event itself still goes on to the grid.
    if (objeto == grItens && evento->type() == QEvent::FocusIn && m_editando && m_dm->Grade->Active()
        && SemItens(*m_dm->Grade) && pcGrade->isTabEnabled(pcGrade->indexOf(tsItens)) && !cbGrade->currentText().isEmpty())
        InsereItemGrade();
    // The paste runs when V is released with Ctrl still down, after the key press has been
    // handled.
    if (objeto == grItens && evento->type() == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_V && (tecla->modifiers() & Qt::ControlModifier))
            ColaNaGrade();
    }
    return QWidget::eventFilter(objeto, evento);
}

// Connects or disconnects the field rules for the whole editing. For a short pause the methods use
// TSemRegras instead, which leaves the handlers in place and turns m_regrasGrade off while it
// lives. The fields must already exist, since the handlers are set on them one by one.
void TfrmProduto::LigaRegrasGrade(bool ligar)
{
    TZQuery& g = *m_dm->Grade;
    for (int i = 0; i < g.FieldCount(); ++i) {
        if (ligar)
            g.Fields(i).OnChange = [this](TZField& f) { CampoGradeAlterado(f); };
        else
            g.Fields(i).OnChange = nullptr;
    }
    if (TZField* f = m_dm->RefCompra->FindField(QStringLiteral("PERICM")))
        f->OnChange = ligar ? std::function<void(TZField&)>([this](TZField& c) {
            // A rate of exactly 100 is accepted and 100.01 is refused.
            if (!m_regrasGrade || Numero(c.Value()) <= 100)
                return;
            // Putting the old value back changes the field again; with the rules off that change
            // returns at the test above, and the message cannot repeat.
            TSemRegras sem(m_regrasGrade);
            MostraMensagem(QStringLiteral("Porcentagem de ICMS deve ser menor ou igual a 100"), Aviso, 1);
            try {
                // The row must be in edition before the old value goes back. If that raises an
                // exception, zero is written instead, so the refused rate does not remain.
                Edita(*c.DataSet());
                c.SetValue(c.OldValue());
            } catch (const Exception&) {
                c.SetValue(0);
            }
        })
                            : std::function<void(TZField&)>();
}

// The grades of the combo; the product's grade is shown without choosing it.
void TfrmProduto::PreencheCombosItens()
{
    // What is filled here are the division and subdivision combos, from the grade in the product's
    // CODGRA. EscolheGrade therefore writes CODGRA first and calls this afterwards; in the other
    // order the combos would offer the items of the former grade.
    TdmProduto& dm = *m_dm;
    const QVariant codgra = dm.Produto->FieldByName(QStringLiteral("CODGRA")).Value();
    const auto preenche = [&](QComboBox* combo, int dominio) {
        // Cleared before the test, so a product without grade ends with empty combos rather than
        // with the entries of the grade shown before.
        combo->clear();
        if (Vazio(codgra))
            return;
        PreencheComboDominioFiltro(combo, dominio, QStringLiteral("GRA.CODTAB = :CODGRA"),
                                   {{QStringLiteral("CODGRA"), codgra}});
    };
    // Domain 27 supplies the division items and 28 the subdivision items, both narrowed to the
    // same grade.
    preenche(cbCODCOR, 27);
    preenche(cbCODTAM, 28);
}

// Builds the grid's columns from the two lists at the top, m_farmacia and m_gradeSaldo.
// EscolheGrade calls it again whenever it sets m_gradeSaldo, because what may be edited depends on
// it.
void TfrmProduto::DefineColunasGrade()
{
    QStringList linhas;
    for (const ColunaItens& c : ColunasItens()) {
        const QString campo = QString::fromLatin1(c.campo);
        // The application's unit and conversion are a pharmacy's.
        if (!m_farmacia && (campo == QLatin1String("CONAPL") || campo == QLatin1String("UNIAPL")))
            continue;
        bool editavel = ColunasEditaveis().contains(campo);
        // With a balance item in the grade, the sale unit and the conversion factor are shown but
        // cannot be typed.
        if (m_gradeSaldo && (campo == QLatin1String("VALCON") || campo == QLatin1String("UNIDAD")))
            editavel = false;
        TZColunaGrade col;
        col.campo = campo;
        col.largura = c.largura;
        col.titulo = S(c.titulo);
        col.somenteLeitura = !editavel;
        col.grupo = S(c.grupo);
        linhas << col.Linha();
    }
    grItens->SetSelected(linhas);
    for (const char* c : {"COPIAR", "PROMOC", "VOLUNI", "FORLIN", "PREPSI", "DESTAQ", "USABON", "ENVECO"})
        grItens->DefineColunaMarca(QString::fromLatin1(c));
    // The shown texts and the stored values are matched by position: "Meses" is third and stores
    // "2". A new choice must enter both lists at the same place, or the entries after it would
    // store a wrong value. The two editors below follow the same rule.
    TZEditorColuna tipval;
    tipval.tipo = TZEditorColuna::ecLista;
    tipval.itens = QStringList{"Não controla", "Dias", "Meses", "Anos"};
    tipval.valores = QStringList{"0", "1", "2", "3"};
    grItens->DefineEditorColuna(QStringLiteral("TIPVAL"), tipval);
    TZEditorColuna icmtip;
    icmtip.tipo = TZEditorColuna::ecLista;
    icmtip.itens = QStringList{"Tributado", "Não Tributado", "Isento", "Substituído", "Isento no Estado"};
    icmtip.valores = QStringList{"0", "1", "2", "3", "4"};
    grItens->DefineEditorColuna(QStringLiteral("ICMTIP"), icmtip);
    TZEditorColuna oricus;
    oricus.tipo = TZEditorColuna::ecLista;
    oricus.itens = QStringList{"Compras", "Manual", "Pedido"};
    // The letter "M" is what CampoGradeAlterado writes when a cost is changed by hand, so it has
    // to stay among these values.
    oricus.valores = QStringList{"C", "M", "P"};
    grItens->DefineEditorColuna(QStringLiteral("ORICUS"), oricus);
    // The reserve branch by its name in the branches' list.
    grItens->DefineEditorColuna(QStringLiteral("FILRES"), EditorDominio(31));
    // 50 active, 9 inactive, none when empty.
    grItens->DefineColunaFigura(QStringLiteral("GRAATI"), [](const QVariant& v) {
        const QString s = v.toString();
        return s.isEmpty() ? -1 : s == QLatin1String("T") ? 50 : 9;
    });
}

// Rebuilds the list of references in use in the window, one entry per item with repeated and empty
// texts kept. RegraReferencia adds to it and searches it, ApagaItemGrade takes entries out, so it
// has to be rebuilt whenever the items are read anew.
void TfrmProduto::CarregaListaReferencias()
{
    // Every item, those hidden as inactive too.
    m_listaReferencias.clear();
    TZQuery& g = *m_dm->Grade;
    if (!g.Active())
        return;
    TZField& refpro = g.FieldByName(QStringLiteral("REFPRO"));
    // The mask names unmodified, modified and inserted records; an item deleted in memory is left
    // out and its reference may be used again.
    TTiposRegistro tipos(g, rtUnmodified | rtModified | rtInserted);
    g.PercorreRegistros([&](TZUpdateStatus) { m_listaReferencias << refpro.AsString(); });
}

// Applies the grade shown in the combo to the columns, the header, the product and the item
// combos, in the order numbered below. With doUsuario false neither the refusal of step 3 nor the
// automatic item of step 10 happens, so showing the grade of a product just read warns about
// nothing and creates nothing.
void TfrmProduto::EscolheGrade(bool doUsuario)
{
    TdmProduto& dm = *m_dm;
    TZQuery& pro = *dm.Produto;
    TZQuery& g = *dm.Grade;
    const QVariant codgra = cbGrade->currentData();
    // 1. The balance item of the grade shown.
    const TdmProduto::TGradeLida grade = dm.LeGrade(codgra);
    // Steps 1 and 2 take effect before the refusal of step 3 is decided, which is why the refusal
    // has to undo them.
    m_gradeSaldo = !Vazio(grade.codigoSaldo);
    // 2. The editable columns.
    DefineColunasGrade();
    dm.GradeComCodigoSaldo = m_gradeSaldo;
    // 3. A stored product with items keeps its grade.
    if (doUsuario && g.Active() && !SemItens(g) && pro.State() != TZDataSetState::dsInsert) {
        // The warning leads to a full return to the former grade: the combo, the balance flag in
        // the form and in the data module, and the columns. Leaving one of them out would show the
        // old grade with the editing rules of the refused one.
        MostraMensagem(MensagemTrocaGrade, Aviso, 2);
        cbGrade->setCurrentIndex(cbGrade->findData(m_gradeAnterior));
        const TdmProduto::TGradeLida anterior = dm.LeGrade(m_gradeAnterior);
        m_gradeSaldo = !Vazio(anterior.codigoSaldo);
        dm.GradeComCodigoSaldo = m_gradeSaldo;
        DefineColunasGrade();
        return;
    }
    // 4, 5. The names of the header and the choice remembered.
    lbNomDiv->setText(grade.nomeDivisao);
    lbNomSub->setText(grade.nomeSubdivisao);
    // Remembered after the refusal test has passed, so it holds the last accepted grade, which is
    // the one a later refusal goes back to.
    m_gradeAnterior = codgra;
    m_textoGradeAnterior = cbGrade->currentText();
    // 6. The grade pages enabled by the items.
    HabilitaAbasGrade();
    // 7. The product takes the grade (a load leaves the row as read).
    if (pro.FieldByName(QStringLiteral("CODGRA")).AsString().trimmed() != codgra.toString().trimmed()) {
        // Reached when the code really differs: showing the grade the product already has does not
        // put the product in edition.
        if (!EmEdicao(pro))
            pro.Edit();
        // An empty choice is stored as null. A code of 0 is a value and is kept as such:
        // EntraComboItem recognises a product without grade by it.
        if (Vazio(codgra))
            pro.FieldByName(QStringLiteral("CODGRA")).Clear();
        else
            pro.FieldByName(QStringLiteral("CODGRA")).SetValue(codgra);
    }
    // 8. The items page only with a grade.
    pcGrade->setTabEnabled(pcGrade->indexOf(tsItens), !cbGrade->currentText().isEmpty());
    // 9. The division and subdivision items of the grade.
    PreencheCombosItens();
    // 10. One division item and one subdivision item: the only item, when the user chose.
    if (doUsuario && cbCODCOR->count() == 1 && cbCODTAM->count() == 1 && g.Active() && SemItens(g)) {
        // With the rules off, writing the codes does not start the pair check; the confirmed pair
        // is written directly below, and with no other item there is nothing to conflict with.
        TSemRegras sem(m_regrasGrade);
        if (g.IsEmpty())
            g.Append();
        for (const auto& [campo, combo] : {std::pair{"CODCOR", cbCODCOR}, std::pair{"CODTAM", cbCODTAM}}) {
            const QVariant codigo = combo->itemData(0).toString().trimmed().toLongLong();
            g.FieldByName(QString::fromLatin1(campo)).SetValue(codigo);
            // The name of the confirmed field comes from the code's name: "CODCOR" without its
            // first three letters is "COR", giving "VIRTCOR", and "CODTAM" gives "VIRTTAM".
            // Without these values ConfereParItem would not see this item when a later one takes
            // the same pair.
            g.FieldByName(QStringLiteral("VIRT") + QString::fromLatin1(campo).mid(3)).SetValue(codigo);
        }
        g.Post();
    }
    // 11. The combos follow the item.
    MostraItemCombos();
    // The pages and the read-only state follow the item at once while editing; outside the editing
    // the combos are enough.
    if (m_editando)
        LinhaGradeMudou();
}

// Carries the current item's codes to the combos and labels; the opposite way is EscolheItemCombo.
// Methods that may undo a change call it at their end, otherwise a combo would go on showing a
// refused choice.
void TfrmProduto::MostraItemCombos()
{
    TZQuery& g = *m_dm->Grade;
    for (const auto& [campo, combo] : {std::pair{"CODCOR", cbCODCOR}, std::pair{"CODTAM", cbCODTAM}}) {
        const QString codigo = g.Active() && !g.IsEmpty() ? g.FieldByName(QString::fromLatin1(campo)).AsString().trimmed()
                                                          : QString();
        // Index -1 leaves the combo without a choice. That is the result for no item, an empty
        // code and a code that is not among the entries of the grade.
        int indice = -1;
        for (int i = 0; i < combo->count() && !codigo.isEmpty(); ++i)
            if (combo->itemData(i).toString().trimmed() == codigo)
                indice = i;
        combo->setCurrentIndex(indice);
    }
    // The labels repeat the texts of the combos and so must be set after both selections.
    lbIteDiv->setText(cbCODCOR->currentText());
    lbIteSub->setText(cbCODTAM->currentText());
}

// Starts a new item from the button, from the focus entering a grid without items and from
// PaginaGradeMudou when the items page opens empty. The tests make a repeated call harmless: an
// untouched new item is reused instead of a second one being added.
void TfrmProduto::InsereItemGrade()
{
    TZQuery& g = *m_dm->Grade;
    if (!m_editando || !g.Active())
        return;
    // A new item still untouched is the one to fill.
    if (g.State() == TZDataSetState::dsInsert && !g.Modified())
        return;
    // What was typed in the current item is posted before the new row is appended.
    if (EmEdicao(g))
        g.Post();
    g.Append();
    MostraItemCombos();
}

// For a product whose CODGRA is 0, prepares the single item with division and subdivision 0 when
// one of the combos gets the focus. With an empty CODGRA no grade has been decided, and with a
// real grade the user chooses the pair; neither gets this item.
void TfrmProduto::EntraComboItem()
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    if (!m_editando || !g.Active() || !SemItens(g) || !pcGrade->isTabEnabled(pcGrade->indexOf(tsItens)))
        return;
    const QVariant codgra = dm.Produto->FieldByName(QStringLiteral("CODGRA")).Value();
    if (Vazio(codgra) || Numero(codgra) != 0)
        return;
    // The single item of a product without grade.
    TSemRegras sem(m_regrasGrade);
    // SemItens leaves two cases: an empty dataset, which gets its row here, and a new untouched
    // row already in insertion. Either way the fields below can be written without calling Edit.
    if (g.IsEmpty())
        g.Append();
    // The confirmed pair is written together with the codes, because the rules that would confirm
    // it are off. The row stays in insertion.
    for (const char* c : {"CODCOR", "CODTAM", "VIRTCOR", "VIRTTAM"})
        g.FieldByName(QString::fromLatin1(c)).SetValue(0);
}

// Writes the chosen entry to the current item, creating the item when there is none. SetValue sets
// off CampoGradeAlterado, which checks the pair and may undo the choice, so the combos are shown
// again at the end.
void TfrmProduto::EscolheItemCombo(QComboBox* combo)
{
    TZQuery& g = *m_dm->Grade;
    if (!m_editando || !g.Active() || combo->currentIndex() < 0)
        return;
    if (g.IsEmpty())
        g.Append();
    Edita(g);
    const QString campo = combo == cbCODCOR ? QStringLiteral("CODCOR") : QStringLiteral("CODTAM");
    // The combo is the user's: its choice runs the field rules.
    struct Combo {
        // While this flag is on, EdicaoDoUsuario answers true. The focus is on the combo and not
        // on the grid, so without the flag the field rules would ignore the choice. The destructor
        // turns it off even when a rule raises an exception.
        bool& ativo;
        ~Combo() { ativo = false; }
    } usuario{m_escolhendoGrade};
    m_escolhendoGrade = true;
    g.FieldByName(campo).SetValue(combo->currentData().toString().trimmed().toLongLong());
    // Tested again because the rules may have cancelled the row and left the dataset without
    // items.
    if (g.Active() && !g.IsEmpty())
        MostraItemCombos();
}

// The confirmed pair of the current item (VIRTCOR, VIRTTAM): another item holding the same
// division and subdivision items undoes the change. Every other item is looked at, those
// hidden as inactive too (the save would otherwise meet the pair twice). The edited item
// itself is not: choosing again the pair it holds is no conflict and keeps it (counting it
// would clear the pair of an item typed in this editing, whose pair as read is empty).
void TfrmProduto::ConfereParItem()
{
    // Works on the current item in edition with both codes filled; with one code still missing
    // there is no pair to compare. When the check does run, the item ends posted, so a caller that
    // wants to write more must put it in edition again.
    TZQuery& g = *m_dm->Grade;
    if (!EmEdicao(g))
        return;
    const QVariant cor = g.FieldByName(QStringLiteral("CODCOR")).Value();
    const QVariant tam = g.FieldByName(QStringLiteral("CODTAM")).Value();
    if (Vazio(cor) || Vazio(tam))
        return;
    TSemRegras sem(m_regrasGrade);
    TZField& virtCor = g.FieldByName(QStringLiteral("VIRTCOR"));
    TZField& virtTam = g.FieldByName(QStringLiteral("VIRTTAM"));
    // Taken before VIRTCOR is cleared below: the former pair is needed to restore that field and
    // to tell whether the item had a confirmed pair at all.
    const QVariant corConfirmada = virtCor.Value(), tamConfirmado = virtTam.Value();
    const bool novo = Vazio(corConfirmada) && Vazio(tamConfirmado);
    // Looking at the other items posts this one, without its pair so that it does not
    // meet itself.
    virtCor.Clear();
    g.Post();
    bool conflito = false;
    {
        // Worked case: another item holds 1 and 2 as its confirmed pair, and this one now has
        // codes 1 and 2. This item's VIRTCOR is empty, so it is passed over; the other one matches
        // in both fields and sets the conflict. Comparing VIRTCOR and VIRTTAM leaves out items
        // whose pair has not been confirmed.
        TTiposRegistro tipos(g, rtUnmodified | rtModified | rtInserted);
        g.PercorreRegistros([&](TZUpdateStatus) {
            const QVariant vc = virtCor.Value(), vt = virtTam.Value();
            conflito = conflito
                || (!Vazio(vc) && vc.toString().trimmed() == cor.toString().trimmed()
                    && vt.toString().trimmed() == tam.toString().trimmed());
        });
    }
    // Writes from here on go to the current record, so the walk has to end on the item it started
    // from.
    g.Edit();
    if (!conflito) {
        // With no conflict the typed codes become the confirmed pair, and from now on other items
        // are compared with them.
        virtCor.SetValue(cor);
        virtTam.SetValue(tam);
        g.Post();
        return;
    }
    // VIRTTAM was not cleared above, so VIRTCOR is the one confirmed field that needs putting
    // back.
    virtCor.SetValue(corConfirmada);
    // Without a former pair there is nothing to go back to: both codes are emptied and the user
    // chooses again.
    if (novo) {
        g.FieldByName(QStringLiteral("CODCOR")).Clear();
        g.FieldByName(QStringLiteral("CODTAM")).Clear();
    } else {
        g.FieldByName(QStringLiteral("CODCOR")).SetValue(g.FieldByName(QStringLiteral("CODCOR")).OldValue());
        g.FieldByName(QStringLiteral("CODTAM")).SetValue(g.FieldByName(QStringLiteral("CODTAM")).OldValue());
    }
    g.Post();
    MostraMensagem(MensagemGradeInformada, Aviso, 2);
}

// Completes a new item when the user leaves a column. With a reference typed, the item takes its
// missing values from the one above; without one, it gets the product's key, zeros and flags. Both
// ways normally fill FILMAT and CODMAT, and an item with either filled is skipped, so later column
// changes leave it alone.
void TfrmProduto::SaiColunaGrade()
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    if (!g.Active() || !EmEdicao(g))
        return;
    // A new item with neither a division nor a subdivision has not really been started, so nothing
    // is filled in yet.
    if (g.State() == TZDataSetState::dsInsert && Vazio(g.FieldByName(QStringLiteral("CODCOR")).Value())
        && Vazio(g.FieldByName(QStringLiteral("CODTAM")).Value()))
        return;
    if (!Vazio(g.FieldByName(QStringLiteral("FILMAT")).Value()) || !Vazio(g.FieldByName(QStringLiteral("CODMAT")).Value()))
        return;
    TSemRegras sem(m_regrasGrade);
    // CopiaItemAnterior does its own filling of key and flags and posts the item, so the defaults
    // below are not applied on top.
    if (!Vazio(g.FieldByName(QStringLiteral("REFPRO")).Value())) {
        CopiaItemAnterior();
        return;
    }
    g.FieldByName(QStringLiteral("FILMAT")).SetValue(dm.Produto->FieldByName(QStringLiteral("FILMAT")).Value());
    g.FieldByName(QStringLiteral("CODMAT")).SetValue(dm.Produto->FieldByName(QStringLiteral("CODMAT")).Value());
    // Values already typed stay; zero goes into the empty ones. Some of these fields are not
    // numeric and then receive the text "0".
    for (const char* c : {"PESLIQ", "MARKUP", "PESBRU", "BALTAR", "MINQTD", "QTDMUL", "DESIDE", "DESMAX", "PERLUC",
                          "PERCOM", "TEMREP", "PRECOM", "CUSREP", "TIPVAL", "VALIDA", "UNIDAD", "UNIFOR", "PTOQTD",
                          "UNIEMB", "UNIAPL", "CONAPL", "QTDEMB", "DACCUS", "AFICUS", "ICMCUS", "IPICUS", "OUTCUS",
                          "PERFRE", "ALIFRE", "VLRFRE", "VOLUME", "MVACOM", "PREFIS"})
        if (TZField* f = g.FindField(QString::fromLatin1(c)); f && Vazio(f->Value()))
            f->SetValue(f->Numerico() ? QVariant(0) : QVariant(QStringLiteral("0")));
    for (const char* c : {"PROMOC", "VOLUNI", "FORLIN", "USABON", "ENVECO"})
        if (TZField* f = g.FindField(QString::fromLatin1(c)); f && Vazio(f->Value()))
            f->SetAsString(QStringLiteral("F"));
    if (Vazio(g.FieldByName(QStringLiteral("GRAATI")).Value()))
        g.FieldByName(QStringLiteral("GRAATI")).SetAsString(QStringLiteral("T"));
    // Unlike the flags above, PREPSI is set without looking at its value, so an item completed
    // here starts with "T".
    g.FieldByName(QStringLiteral("PREPSI")).SetAsString(QStringLiteral("T"));
}

// Fills the current item from the row above it in the grid and posts it. Callers are
// SaiColunaGrade, for an item with a reference, and RegraReferencia, for an accepted reference
// without subdivision.
void TfrmProduto::CopiaItemAnterior()
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    TSemRegras sem(m_regrasGrade);
    Edita(g);
    // On the first row this is -1 and the helper below returns an empty value. Nothing is copied
    // then, but the key, the flags and the active state are still written.
    const int anterior = g.LinhaAtual() - 1;
    const auto antes = [&](const char* c) {
        return anterior >= 0 ? g.ValorLinha(anterior, g.IndiceCampo(QString::fromLatin1(c))) : QVariant();
    };
    // The division item comes from the row above even when this item already has one; the
    // subdivision is not copied, which would repeat the pair.
    if (anterior >= 0 && !Vazio(g.FieldByName(QStringLiteral("REFPRO")).Value()) && !Vazio(antes("CODCOR")))
        g.FieldByName(QStringLiteral("CODCOR")).SetValue(antes("CODCOR"));
    // DATCOM follows the row above in both directions: a date replaces the one held, and an empty
    // date clears it.
    if (!Vazio(antes("DATCOM")))
        g.FieldByName(QStringLiteral("DATCOM")).SetValue(antes("DATCOM"));
    else
        g.FieldByName(QStringLiteral("DATCOM")).Clear();
    g.FieldByName(QStringLiteral("FILMAT")).SetValue(dm.Produto->FieldByName(QStringLiteral("FILMAT")).Value());
    g.FieldByName(QStringLiteral("CODMAT")).SetValue(dm.Produto->FieldByName(QStringLiteral("CODMAT")).Value());
    // Here the item's own values win. If the row above has PESLIQ 2.5, an empty PESLIQ becomes 2.5
    // while a typed 3 stays 3.
    for (const char* c : {"PESLIQ", "PESBRU", "BALTAR", "MINQTD", "QTDMUL", "DESIDE", "DESMAX", "PERLUC", "PERCOM",
                          "TEMREP", "PRECOM", "CUSREP", "TIPVAL", "VALIDA", "UNIDAD", "UNIFOR", "VALCON", "PTOQTD",
                          "UNIEMB", "UNIAPL", "CONAPL", "QTDEMB", "MARKUP", "USABON", "QTDBON", "PREFIS", "PERTOLREP",
                          "VLRTOLREP", "PERIND", "MAXPAR"})
        if (TZField* f = g.FindField(QString::fromLatin1(c)); f && Vazio(f->Value()) && !Vazio(antes(c)))
            f->SetValue(antes(c));
    for (const char* c : {"PROMOC", "VOLUNI", "FORLIN", "USABON", "ENVECO"})
        if (TZField* f = g.FindField(QString::fromLatin1(c)); f && Vazio(f->Value()))
            f->SetAsString(QStringLiteral("F"));
    if (Vazio(g.FieldByName(QStringLiteral("GRAATI")).Value()))
        g.FieldByName(QStringLiteral("GRAATI")).SetAsString(QStringLiteral("T"));
    g.FieldByName(QStringLiteral("OLD_GRAATI")).SetAsString(QStringLiteral("T"));
    g.FieldByName(QStringLiteral("PREPSI")).SetAsString(QStringLiteral("T"));
    // The row leaves edition here; a caller that goes on writing has to call Edita again, as
    // RegraReferencia does.
    g.Post();
}

// Tells a change made by the user from one made by code, so that CampoGradeAlterado applies the
// rules to the former. The item combos count through their flag, the grid through an open editor
// or through the focus.
bool TfrmProduto::EdicaoDoUsuario() const
{
    if (m_escolhendoGrade)
        return true;
    // An in-cell editor open on the grid (it commits even after the focus went elsewhere).
    for (QWidget* editor : grItens->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            return true;
    // focusWidget() names the child that holds the focus within this window, so the answer stays
    // the same when another window is in front.
    QWidget* foco = focusWidget();
    return foco && (foco == grItens || grItens->isAncestorOf(foco));
}

// Receives the OnChange of the fields of the items, connected by LigaRegrasGrade, and picks the
// rule by field name. Several rules write other fields, cancel the edit or post the row, so after
// this returns a caller cannot assume the item is still in edition.
void TfrmProduto::CampoGradeAlterado(TZField& f)
{
    if (!m_regrasGrade || m_carregando || !EdicaoDoUsuario())
        return;
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    const QString campo = f.FieldName().toUpper();
    // The reference has a longer rule of its own, which turns the rules off itself.
    if (campo == QLatin1String("REFPRO")) {
        RegraReferencia(f);
        return;
    }
    // From here on, writes to other fields do not come back to this method. Otherwise a freight
    // value would set the percentage, whose rule would set the value again.
    TSemRegras sem(m_regrasGrade);
    // 2. The division and subdivision of a stored item of a stored product stay.
    if ((campo == QLatin1String("CODCOR") || campo == QLatin1String("CODTAM")) && EmEdicao(g)) {
        // OldValue is the value as read, so a code that was empty when read may still be filled
        // in.
        if (!m_novo && !Vazio(f.OldValue())) {
            MostraMensagem(MensagemDivisaoFixa, Aviso, 2);
            try {
                f.SetValue(f.OldValue());
                g.Cancel();
            } catch (const Exception&) {
            }
            MostraItemCombos();
            return;
        }
        // The pair check may put back or empty the codes, so the combos are set after it.
        ConfereParItem();
        MostraItemCombos();
        return;
    }
    // 3. A stored conversion changed.
    if (campo == QLatin1String("VALCON") && g.State() != TZDataSetState::dsInsert && !Vazio(f.OldValue())
        && Numero(f.OldValue()) != Numero(f.Value()))
        MostraMensagem(QStringLiteral("Alteração no Valor de Conversão pode comprometer a situação de estoque, não "
                                      "refletindo nos pedidos em aberto."),
                       TituloSistema, 2);
    // 4. Units filled from one another.
    static const QStringList unidades{"UNIDAD", "UNIFOR", "UNIAPL", "UNIEMB"};
    if (unidades.contains(campo)) {
        // With the other three units empty, typing "CX" in UNIDAD puts "CX" in all four and VALCON
        // becomes 1. A unit already filled is kept, and emptying a unit spreads nothing.
        if (!Vazio(f.Value()))
            for (const QString& u : unidades)
                if (u != campo && Vazio(g.FieldByName(u).Value()))
                    g.FieldByName(u).SetValue(f.Value());
        // Equal sale and purchase units mean a conversion of 1. The comparison runs after the
        // filling above, so it sees the units just copied.
        if (g.FieldByName(QStringLiteral("UNIDAD")).AsString() == g.FieldByName(QStringLiteral("UNIFOR")).AsString())
            g.FieldByName(QStringLiteral("VALCON")).SetValue(1);
    }
    // 5, 6. Volume from the measures; never empty.
    if (campo == QLatin1String("ALTURA") || campo == QLatin1String("LARGUR") || campo == QLatin1String("PROFUN")) {
        const double a = Numero(g.FieldByName(QStringLiteral("ALTURA")).Value());
        const double l = Numero(g.FieldByName(QStringLiteral("LARGUR")).Value());
        const double p = Numero(g.FieldByName(QStringLiteral("PROFUN")).Value());
        // The volume is calculated once the three measures are above zero; until then the volume
        // held, perhaps typed by hand, stays as it is.
        if (a > 0 && l > 0 && p > 0) {
            g.FieldByName(QStringLiteral("VOLUME")).SetValue(VolumeMetrosCubicos(a, l, p));
            g.Post();
        }
    }
    if (campo == QLatin1String("VOLUME") && Vazio(f.Value()))
        f.SetValue(0);
    // 7. The sale multiple.
    if (campo == QLatin1String("QTDMUL")) {
        // The test for decimals comes first. For a product with DECIMA other than "T", 2.5 and
        // -2.5 give the message and become 0, while -3 becomes 3. With DECIMA "T", -2.5 becomes
        // 2.5.
        const double q = Numero(f.Value());
        if (dm.Produto->FieldByName(QStringLiteral("DECIMA")).AsString() != QLatin1String("T") && q != std::trunc(q)) {
            MostraMensagem(QStringLiteral("Produto cadastrado para não aceitar decimais"), Aviso, 1);
            f.SetValue(0);
        } else if (q < 0) {
            f.SetValue(-q);
        }
    }
    // 8, 9. Freight as value and as percentage; with no purchase price the percentage stays.
    const double precom = Numero(g.FieldByName(QStringLiteral("PRECOM")).Value());
    // With PRECOM 200, a freight of 10 gives 10 * 100 / 200 = 5 percent. The test for zero avoids
    // a division by zero.
    if (campo == QLatin1String("VLRFRE") && precom != 0)
        g.FieldByName(QStringLiteral("PERFRE")).SetValue(Numero(f.Value()) * 100 / precom);
    // A new purchase price keeps the percentage and recalculates the value: at 5 percent, raising
    // PRECOM from 200 to 400 takes the freight from 10 to 20. With a price of 0 the value becomes
    // 0.
    if (campo == QLatin1String("PERFRE") || campo == QLatin1String("PRECOM"))
        g.FieldByName(QStringLiteral("VLRFRE"))
            .SetValue(precom * Numero(g.FieldByName(QStringLiteral("PERFRE")).Value()) / 100);
    // 10. The fiscal price.
    if (campo == QLatin1String("PREFIS") && (Vazio(f.Value()) || Numero(f.Value()) < 0))
        f.SetValue(0);
    // 11. The cost becomes manual.
    static const QStringList custos{"PRECOM", "ICMCUS", "IPICUS", "OUTCUS", "VLRFRE", "PERFRE", "ALIFRE", "ICMTIP", "DACCUS",
                                    "AFICUS"};
    // A cost typed here no longer comes from the document it was taken from, so the origin, the
    // document and the date are replaced and FILPED, NUMPED and ITEPED are emptied.
    if (custos.contains(campo)) {
        EscreveLivre(g.FieldByName(QStringLiteral("ORICUS")), QStringLiteral("M"));
        g.FieldByName(QStringLiteral("DOCUME")).SetAsString(QStringLiteral("manual"));
        g.FieldByName(QStringLiteral("DATA")).SetValue(ObtemDataHoraServidor());
        for (const char* c : {"FILPED", "NUMPED", "ITEPED"})
            g.FieldByName(QString::fromLatin1(c)).Clear();
    }
    // 12. The tolerance margins need permission 380.
    if ((campo == QLatin1String("PERTOLREP") || campo == QLatin1String("VLRTOLREP")) && !TemPermissao(380)) {
        // Cancel drops the pending changes of the whole row, not the margin alone.
        MostraMensagem(QStringLiteral("Usuário sem permissão 380"), Aviso, 1);
        g.Cancel();
        return;
    }
    // The markup stays within 0 to 99 (the save refuses it otherwise); a replication
    // checks once, after its last item.
    if (campo == QLatin1String("MARKUP") && !m_replicando)
        ConfereMarkupGrade();
}

// Every item's markup within 0 to 99, else one warning with the grade page in front.
// Nothing is changed.
void TfrmProduto::ConfereMarkupGrade()
{
    // Reads the rows by position without moving the cursor, so the check sets off no row change
    // and leaves an open edit alone. Empty markups are skipped, 0 and 99 pass, 99.5 does not, and
    // the first one out of range ends the search.
    TZQuery& g = *m_dm->Grade;
    const int coluna = g.IndiceCampo(QStringLiteral("MARKUP"));
    for (int i = 0; i < g.RecordCount(); ++i) {
        const QVariant v = g.ValorLinha(i, coluna);
        if (!Vazio(v) && (Numero(v) < 0 || Numero(v) > 99)) {
            pcGeral->setCurrentWidget(tsGradePage);
            MostraMensagem(MensagemMarkup, QStringLiteral("Informação"), 1);
            return;
        }
    }
}

// Checks a reference typed on an item, from the cheapest test to the searches among products. A
// refusal of kind cancels the row, a reference repeated in the window is emptied, one owned
// elsewhere is emptied or restored, and an accepted one fills in the item. Several of these paths
// post the row.
void TfrmProduto::RegraReferencia(TZField& f)
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    TSemRegras sem(m_regrasGrade);
    // Blanks cannot be part of a reference.
    const QString texto = QString(f.AsString()).remove(QLatin1Char(' ')).trimmed();
    // The cleaned text replaces the typed one: " 789 1 " becomes "7891", and a text of blanks
    // alone becomes null. The checks below work on the cleaned text.
    if (f.AsString() != texto)
        f.SetValue(texto.isEmpty() ? QVariant() : QVariant(texto));
    if (texto.isEmpty())
        return;
    // 1. Not an EAN: a warning only.
    const bool ean = ValidaEan(texto);
    // The result goes on to the check of the configured kind, which may refuse what is merely
    // warned about here.
    if (!ean)
        MostraMensagem(QStringLiteral("Referência informada não é um código EAN válido."), Aviso, 2);
    // 2. The configured kind of reference.
    const QString tipo = RecusaTipoReferencia(texto, m_tipoReferencia, ean);
    if (!tipo.isEmpty()) {
        // The whole edit of the row is dropped, so the combos have to be set again from the item
        // as it was.
        MostraMensagem(tipo, Aviso, 2);
        g.Cancel();
        MostraItemCombos();
        return;
    }
    // 3. Already typed on another item.
    if (ReferenciaNaLista(texto)) {
        // The field is emptied and the row posted, rather than cancelled, so the other values
        // typed in the item are kept.
        MostraMensagem(QStringLiteral("Referência já informada para outro item de grade."), Aviso, 2);
        f.Clear();
        g.Post();
        return;
    }
    // 4. Any product's item or sale reference.
    m_listaReferencias << texto;
    // By now the text is already in the list. Each refusal below must therefore end in the removal
    // further down, or the same text would later be reported as belonging to another item.
    bool aceita = true;
    const QString dono = dm.DonoReferencia(texto);
    if (!dono.isEmpty()) {
        MostraMensagem(QStringLiteral("Referência repetida: ") + QStringLiteral("\r\n") + dono, Aviso, 1);
        aceita = false;
    }
    // 5. Another product's basic reference.
    bool limpa = false;
    const QString basica = dm.ValidaReferenciaBasica(QString(), texto, limpa);
    if (!basica.isEmpty())
        MostraMensagem(basica, Aviso, 2);
    // Two separate results: aceita is false when some item or sale reference owns the text,
    // recusada is true when the text must not stay in the field. A reference that gets its old
    // value back has the first without the second, and so escapes the clearing of step 9.
    bool recusada = !basica.isEmpty();
    if (basica.isEmpty() && !aceita) {
        // 6. A new reference is cleared; a stored one comes back as read.
        const int cVirtual = g.IndiceCampo(QStringLiteral("VIRTUAL"));
        bool algumNovo = false;
        // An item with VIRTUAL empty is taken as having a new reference; step 7 below empties that
        // field on acceptance. The search covers the rows of the grid and stops at the first one
        // found.
        for (int i = 0; i < g.RecordCount() && !algumNovo; ++i)
            algumNovo = Vazio(g.ValorLinha(i, cVirtual));
        if (algumNovo) {
            f.Clear();
            recusada = true;
        } else {
            f.SetValue(f.OldValue());
        }
        g.Post();
    }
    if (!aceita || recusada) {
        // The refused text is nobody's reference in the window.
        m_listaReferencias.removeOne(texto);
    } else {
        // 7. Accepted: the item takes the previous item's values when it has no
        // subdivision item yet, and the flags start again.
        if (Vazio(g.FieldByName(QStringLiteral("CODTAM")).Value()))
            CopiaItemAnterior();
        // CopiaItemAnterior posts the row, so it must be put in edition again before the remaining
        // fields are written.
        Edita(g);
        g.FieldByName(QStringLiteral("VIRTUAL")).Clear();
        g.FieldByName(QStringLiteral("FILMAT")).SetValue(dm.Produto->FieldByName(QStringLiteral("FILMAT")).Value());
        g.FieldByName(QStringLiteral("CODMAT")).SetValue(dm.Produto->FieldByName(QStringLiteral("CODMAT")).Value());
        for (const auto& [c, v] : {std::pair{"PROMOC", "F"}, std::pair{"VOLUNI", "F"}, std::pair{"PREPSI", "T"},
                                   std::pair{"FORLIN", "F"}, std::pair{"USABON", "F"}, std::pair{"ENVECO", "F"}})
            g.FieldByName(QString::fromLatin1(c)).SetAsString(QString::fromLatin1(v));
        // These four are also in the list CopiaItemAnterior copies. Clearing them after the copy
        // makes an item with a new reference start without them.
        for (const char* c : {"QTDBON", "PERTOLREP", "VLRTOLREP", "PERIND"})
            g.FieldByName(QString::fromLatin1(c)).Clear();
        g.FieldByName(QStringLiteral("VOLUME")).SetValue(0);
        g.FieldByName(QStringLiteral("MVACOM")).SetValue(0);
        g.Post();
    }
    // 9. A refused reference does not stay.
    if (recusada && !f.AsString().isEmpty()) {
        Edita(g);
        f.Clear();
        g.Post();
    }
    MostraItemCombos();
}

// Removes the current item in stages: the uses found in memory, the uses found by queries, a
// question when something would be lost, and then the deletion from the related datasets and from
// the items. A refusal at any stage leaves the item where it is.
void TfrmProduto::ApagaItemGrade()
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    if (!m_editando || !g.Active() || g.IsEmpty())
        return;
    // A new item still untouched has nothing to check, so cancelling the insertion is enough.
    if (g.State() == TZDataSetState::dsInsert && !g.Modified()) {
        g.Cancel();
        return;
    }
    if (EmEdicao(g))
        g.Post();
    // The key and the reference are copied now: they are compared with rows of other datasets
    // while those are walked, and the last removal is that of the item itself.
    const QString filmat = g.FieldByName(QStringLiteral("FILMAT")).AsString();
    const QString codmat = g.FieldByName(QStringLiteral("CODMAT")).AsString();
    const QVariant codcor = g.FieldByName(QStringLiteral("CODCOR")).Value();
    const QVariant codtam = g.FieldByName(QStringLiteral("CODTAM")).Value();
    const QString refpro = g.FieldByName(QStringLiteral("REFPRO")).AsString().trimmed();
    // The checks and the removal run with the per-item datasets unfiltered and the rules
    // off; the row change follows once both are back.
    const bool apagado = [&]() -> bool {
        // PaginaGradeMudou and the pages it prepares narrow these datasets to what is shown. With
        // a filter in force, a count could miss rows that tie the item.
        TSemFiltro semFiltro({dm.RefCompra, dm.RefVenda, dm.Preco, dm.GradeTP, dm.qr_Estoque, dm.Similares, dm.qrDin_SugVen,
                              dm.qr_Nut, dm.qr_Itp});
        TSemRegras sem(m_regrasGrade);
        // Counts the rows that satisfy the test and returns to the bookmarked one, so the pages do
        // not lose their place. A closed dataset counts as zero.
        const auto conta = [](TZQuery* q, const std::function<bool(TZQuery&)>& conta) {
            int n = 0;
            if (!q->Active())
                return n;
            const TZBookmark marca = q->GetBookmark();
            for (q->First(); !q->Eof(); q->Next())
                n += conta(*q) ? 1 : 0;
            q->GotoBookmark(marca);
            return n;
        };
        const auto texto = [](TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
        const auto doProduto = [&](TZQuery& q) {
            return q.FieldByName(QStringLiteral("FILMAT")).AsString() == filmat
                && q.FieldByName(QStringLiteral("CODMAT")).AsString() == codmat;
        };
        // The counts are judged twice: RecusaExclusaoItem turns some of them into a refusal, and
        // PerdaExclusaoItem turns some into a question the user may accept.
        TUsoItemGrade uso;
        uso.nutricionais = conta(dm.qr_Nut, [&](TZQuery& q) { return MesmoItem(q, codcor, codtam); });
        uso.indicesProducao = conta(dm.qr_Itp, [&](TZQuery& q) {
            return doProduto(q) && MesmoItem(q, codcor, codtam) && !texto(q, "SEQUEN").isEmpty();
        });
        // A purchase reference ties the item when its REFFOR is filled and equal to the item's own
        // reference; the sale references below follow the same rule with CODEAN. Without the test
        // for an empty text, an item without reference would match rows without one.
        uso.referenciasCompra = conta(dm.RefCompra, [&](TZQuery& q) {
            return MesmoItem(q, codcor, codtam) && !texto(q, "REFFOR").isEmpty() && texto(q, "REFFOR") == refpro;
        });
        uso.referenciasVenda = conta(dm.RefVenda, [&](TZQuery& q) {
            return MesmoItem(q, codcor, codtam) && !texto(q, "CODEAN").isEmpty() && texto(q, "CODEAN") == refpro;
        });
        // A price without value or in an inactive table does not tie the item and loses its currency.
        if (dm.Preco->Active()) {
            // Walked apart from the helper because this loop also writes. A filled price in a
            // table with TABATV "A" is counted; other rows of the item that have a currency get it
            // emptied.
            TZQuery& pre = *dm.Preco;
            for (pre.First(); !pre.Eof(); pre.Next()) {
                if (!MesmoItem(pre, codcor, codtam))
                    continue;
                const bool ativa = texto(pre, "TABATV") == QLatin1String("A");
                if (!texto(pre, "PRECOV").isEmpty() && ativa) {
                    ++uso.precos;
                } else if (!pre.FieldByName(QStringLiteral("CODMOE")).IsNull()) {
                    pre.Edit();
                    EscreveLivre(pre.FieldByName(QStringLiteral("CODMOE")), QVariant());
                    pre.Post();
                }
            }
            pre.First();
        }
        // The order point and the minimum are tested as text, so a stored 0 ties the item as well;
        // the balance and the reservation tie it when above zero.
        uso.estoques = conta(dm.qr_Estoque, [&](TZQuery& q) {
            return MesmoItem(q, codcor, codtam)
                && (!texto(q, "PTOPED").isEmpty() || !texto(q, "QTDMIN").isEmpty() || Numero(q.FieldByName("QTDEST").Value()) > 0
                    || Numero(q.FieldByName("RESERV").Value()) > 0);
        });
        uso.similares = conta(dm.Similares, [&](TZQuery& q) { return doProduto(q) && MesmoItem(q, codcor, codtam); });
        uso.sugestoes = conta(dm.qrDin_SugVen, [&](TZQuery& q) {
            // The item may be the one that carries the suggestion or the one suggested by another
            // product, the latter identified by FILCXG, CODCXG, CORCXG and TAMCXG. Either way the
            // row counts once.
            const bool proprio = doProduto(q) && MesmoItem(q, codcor, codtam);
            const bool sugerido = texto(q, "FILCXG") == filmat && q.FieldByName(QStringLiteral("CODCXG")).AsString() == codmat
                && texto(q, "CORCXG") == codcor.toString().trimmed() && texto(q, "TAMCXG") == codtam.toString().trimmed();
            return proprio || sugerido;
        });
        const QString recusa = RecusaExclusaoItem(uso);
        if (!recusa.isEmpty()) {
            MostraMensagem(recusa, QStringLiteral("Aviso."), 2);
            return false;
        }
        // The queries need the complete key; with a part of it missing they are skipped.
        if (!filmat.isEmpty() && !codmat.isEmpty() && !Vazio(codcor) && !Vazio(codtam)) {
            QString usoBanco;
            // The first query that finds a use gives the message and the rest are not run. Mind
            // the order of arguments in the last one: VerificaRemocaoItemGrade takes the
            // subdivision before the division, the reverse of the others.
            if (dm.ExisteItemInventario(filmat, codmat, codcor, codtam))
                usoBanco = MensagemItemInventario;
            else if (dm.ExisteItemVenda(filmat, codmat, codcor, codtam))
                usoBanco = MensagemItemVenda;
            else if (dm.ExisteReferenciaVenda(filmat, codmat, codcor, codtam))
                usoBanco = MensagemItemReferenciaVenda;
            else
                usoBanco = dm.VerificaRemocaoItemGrade(filmat, codmat, int(codtam.toLongLong()), int(codcor.toLongLong()));
            if (!usoBanco.isEmpty()) {
                MostraMensagem(usoBanco, QStringLiteral("Aviso."), 2);
                return false;
            }
        }
        const QString perda = PerdaExclusaoItem(uso);
        // An answer other than yes, closing the question included, leaves the item in place.
        if (!perda.isEmpty()
            && MostraMensagem(perda + QStringLiteral(" Você deseja excluir mesmo assim?"), QStringLiteral("Atenção"), 3) != idYes)
            return false;
        // The removal in memory, in order; suggestions stay.
        const auto apaga = [&](TZQuery* q, const std::function<bool(TZQuery&)>& doItem) {
            // Delete leaves the dataset on the record that follows, so the loop calls Next when
            // nothing was deleted. Calling it after a deletion as well would skip a row.
            if (!q->Active())
                return;
            for (q->First(); !q->Eof();) {
                if (doItem(*q))
                    q->Delete();
                else
                    q->Next();
            }
        };
        apaga(dm.GradeTP, [&](TZQuery& q) { return MesmoItem(q, codcor, codtam); });
        apaga(dm.Similares, [&](TZQuery& q) { return doProduto(q) && MesmoItem(q, codcor, codtam); });
        apaga(dm.qr_Nut, [&](TZQuery& q) { return MesmoItem(q, codcor, codtam); });
        apaga(dm.qr_Itp, [&](TZQuery& q) { return MesmoItem(q, codcor, codtam); });
        // Frees the reference, which can then be typed on another item of this product.
        m_listaReferencias.removeOne(refpro);
        g.Delete();
        return true;
    }();
    MostraItemCombos();
    // Called outside the lambda on purpose: while the rules are off PaginaGradeMudou returns at
    // once, and the pages would keep showing the deleted item.
    if (apagado && m_editando)
        LinhaGradeMudou();
}

// Switches the current item between active and inactive, keeping at least one active item among
// the rows of the grid. A product with SIGNAT below zero is left untouched.
void TfrmProduto::AtivaDesativaItemGrade()
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    if (!m_editando || !g.Active() || g.IsEmpty())
        return;
    if (dm.Produto->FieldByName(QStringLiteral("SIGNAT")).AsFloat() < 0)
        return;
    TSemRegras sem(m_regrasGrade);
    TZField& ati = g.FieldByName(QStringLiteral("GRAATI"));
    Edita(g);
    // An empty state counts as not active, so the first use on such an item activates it.
    if (ati.AsString() != QLatin1String("T")) {
        EscreveLivre(ati, QStringLiteral("T"));
    } else {
        EscreveLivre(ati, QStringLiteral("F"));
        // An item being deactivated loses its copy mark, so CopiaGradesSelecionadas does not take
        // it along.
        EscreveLivre(g.FieldByName(QStringLiteral("COPIAR")), QStringLiteral("F"));
    }
    g.Post();
    const int col = g.IndiceCampo(QStringLiteral("GRAATI"));
    // With two items, one "T" and one "F", deactivating the first leaves none active: the warning
    // appears and the item goes back to "T". The change has to be posted before this count, which
    // reads the rows and not the edit.
    bool algumAtivo = false;
    for (int i = 0; i < g.RecordCount() && !algumAtivo; ++i)
        algumAtivo = g.ValorLinha(i, col).toString() == QLatin1String("T");
    if (!algumAtivo) {
        MostraMensagem(MensagemDesativarTodos, Aviso, 1);
        g.Edit();
        EscreveLivre(ati, QStringLiteral("T"));
        g.Post();
        return;
    }
    // The rules are still off here, so PaginaGradeMudou returns at once; what this call refreshes
    // are the combos, the read-only state of the grids and their colours.
    LinhaGradeMudou();
}

void TfrmProduto::MarcaColunaGrade(const QString& campo, QChar modo)
{
    TZQuery& g = *m_dm->Grade;
    if (!m_editando || !g.Active())
        return;
    TSemRegras sem(m_regrasGrade);
    // Every item, inactive ones too.
    const bool filtrada = g.Filtered();
    // Disabled controls and rules keep the grid and the pages from following the cursor through
    // the walk.
    g.DisableControls();
    try {
        if (EmEdicao(g))
            g.Post();
        // Taking the filter off brings the hidden items into the walk; a pending edit was posted
        // first so that it is not lost when the rows change.
        if (filtrada)
            g.SetFiltered(false);
        for (g.First(); !g.Eof(); g.Next()) {
            g.Edit();
            // ValorMarcaColuna derives the new value from the current one and the mode, so
            // inverting works item by item and a mixed column stays mixed.
            g.FieldByName(campo).SetAsString(ValorMarcaColuna(g.FieldByName(campo).Value(), modo));
            g.Post();
        }
        if (filtrada)
            g.SetFiltered(true);
        g.First();
    } catch (...) {
        // After an exception the filter and the controls are put back before it goes on; otherwise
        // the grid would stay frozen with hidden items showing.
        if (filtrada && !g.Filtered())
            g.SetFiltered(true);
        g.EnableControls();
        throw;
    }
    g.EnableControls();
}

void TfrmProduto::ReplicaParaTodos() { Replica(true); }
void TfrmProduto::ReplicaAbaixo() { Replica(false); }

// Copies the value of the selected cell to the whole column, or from the current row down. It
// writes through SetValue with the rules on, so the field rules can act on each item as they do
// for typing.
void TfrmProduto::Replica(bool todos)
{
    TZQuery& g = *m_dm->Grade;
    if (!m_editando || !g.Active() || g.IsEmpty())
        return;
    if (EmEdicao(g))
        g.Post();
    const QString campo = grItens->CampoSelecionado().toUpper();
    // Nor a column the page does not edit (the active flag, the cost origin, the figures of
    // the last purchase...).
    if (campo.isEmpty() || campo == QLatin1String("REFPRO") || ColunaSomenteLeitura(*grItens, campo))
        return;
    // A division can be replicated to the whole column of a new product and in no other case, in
    // line with the rule that a stored item keeps its division.
    if (campo == QLatin1String("CODCOR")) {
        if (!todos)
            return;
        if (!m_novo) {
            MostraMensagem(QStringLiteral("Só é permitido replicar divisão ao cadastrar novos produtos."), TituloSistema, 2);
            return;
        }
    }
    TZField& f = g.FieldByName(campo);
    // The accepted types are texts, booleans, real numbers, dates and times. A field of another
    // type, an integer for instance, gets the message.
    const int tipo = f.DataType();
    const bool replicavel = tipo == QMetaType::QString || tipo == QMetaType::QChar || tipo == QMetaType::QByteArray
        || tipo == QMetaType::Bool || tipo == QMetaType::Double || tipo == QMetaType::Float
        || tipo == QMetaType::QDateTime || tipo == QMetaType::QDate || tipo == QMetaType::QTime;
    if (!replicavel) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado."), TituloSistema, 2);
        return;
    }
    // The value, the reference of the source item and its place are taken before the cursor starts
    // to move.
    const QVariant valor = f.Value();
    const QString origem = g.FieldByName(QStringLiteral("REFPRO")).AsString();
    const TZBookmark marca = g.GetBookmark();
    g.DisableControls();
    struct Replicando {
        bool& ativo;
        // Turns the flag off when the method is left by an exception too; left on, it would
        // silence the markup check for later typing.
        ~Replicando() { ativo = false; }
    } replicando{m_replicando};
    m_replicando = true;
    try {
        // Without this the walk begins at the current row, which simply receives its own value
        // again.
        if (todos)
            g.First();
        for (; !g.Eof(); g.Next()) {
            g.Edit();
            if (campo == QLatin1String("CODCOR") || campo == QLatin1String("CODTAM")) {
                // The pair check of the item, as when its combo is left; an item that already
                // holds the value has nothing to check.
                const bool muda = g.FieldByName(campo).AsString().trimmed() != valor.toString().trimmed();
                g.FieldByName(campo).SetValue(valor);
                // The source item is recognised by its reference and not checked. The rules go off
                // because ConfereParItem is called here directly.
                if (todos && muda && g.FieldByName(QStringLiteral("REFPRO")).AsString() != origem) {
                    TSemRegras sem(m_regrasGrade);
                    ConfereParItem();
                    // A conflict that leaves the code empty ends the replication at this item;
                    // items already done keep the new value.
                    if (g.FieldByName(campo).IsNull())
                        break;
                }
                // ConfereParItem may already have posted the row, and posting makes sense only for
                // one still in edition.
                if (EmEdicao(g))
                    g.Post();
                continue;
            }
            g.FieldByName(campo).SetValue(valor);
            // A field rule may have posted or cancelled the row by itself, as the measures do once
            // the volume is calculated, so the state is tested first.
            if (EmEdicao(g))
                g.Post();
        }
    } catch (...) {
        g.EnableControls();
        throw;
    }
    if (EmEdicao(g))
        g.Post();
    // The cursor goes back to the source item before the controls are enabled, so the grid is not
    // taken through the last row.
    g.GotoBookmark(marca);
    g.EnableControls();
    m_replicando = false;
    // One check for the whole column, since the rule of the field skipped it while the flag was
    // on.
    if (campo == QLatin1String("MARKUP"))
        ConfereMarkupGrade();
    grItens->setFocus();
}

// Puts the whole clipboard text into the selected field of the current item. It writes to the
// dataset directly, so it has to respect the disabled, read-only and column limits itself. The
// field rules then treat the text like typed input.
void TfrmProduto::ColaNaGrade()
{
    TZQuery& g = *m_dm->Grade;
    const QString texto = QApplication::clipboard()->text();
    const QString campo = grItens->CampoSelecionado();
    if (!grItens->isEnabled() || grItens->ReadOnly || texto.isEmpty() || campo.isEmpty() || !g.Active()
        || ColunaSomenteLeitura(*grItens, campo))
        return;
    Edita(g);
    g.FieldByName(campo).SetValue(texto);
}

// Collects the keys of the marked items, saves the product with the user's consent and hands the
// grade and the keys to the replication callback. The items must be saved first, as the question
// tells the user.
void TfrmProduto::CopiaGradesSelecionadas()
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    if (!m_editando || !g.Active())
        return;
    if (EmEdicao(g))
        g.Post();
    // The marked items, those hidden as inactive too.
    QStringList itens;
    {
        const auto campo = [&](const char* c) -> TZField& { return g.FieldByName(QString::fromLatin1(c)); };
        TTiposRegistro tipos(g, rtUnmodified | rtModified | rtInserted);
        g.PercorreRegistros([&](TZUpdateStatus) {
            // The mark is tested as "T"; an empty COPIAR does not select the item. The key carries
            // branch, product, division and subdivision.
            if (campo("COPIAR").AsString() == QLatin1String("T"))
                itens << ChaveCopiaGrade(campo("FILMAT").AsString(), campo("CODMAT").AsString(), campo("CODCOR").Value(),
                                         campo("CODTAM").Value());
        });
    }
    if (itens.isEmpty()) {
        MostraMensagem(QStringLiteral("Nenhuma grade foi selecionada!"), Aviso, 1);
        return;
    }
    if (MostraMensagem(QStringLiteral("Para replicar a grade é necessário salvar o produto. Deseja salvar?"),
                       QStringLiteral("Replicação de Grade"), 3)
        != idYes)
        return;
    // Read before the save because they are needed after it, when the window may no longer show
    // this product.
    const QVariant codgra = cbGrade->currentData();
    const QString filmat = EditFilial->currentData().toString();
    const QString codmat = EditCodigo->text();
    // Takes the focus away from the field in use before the save begins.
    setFocus();
    Ok();
    // Still editing after Ok() means the save did not complete, so nothing is replicated.
    if (m_editando)
        return;
    const TReplicacaoGrade& replica = ReplicacaoGrade();
    if (replica && replica(codgra, itens)) {
        MostraMensagem(QStringLiteral("Grade(s) replicada(s) com sucesso!"), Aviso, 2);
        return;
    }
    // With no callback or with one that reports failure, the branch and the code return to the
    // window and the product is read again from them.
    EditFilial->setCurrentIndex(EditFilial->findData(filmat));
    EditCodigo->setText(codmat);
    LeProduto(false);
}

// Asks for the permission of a page and, when it is missing, warns and brings the items page to
// the front. That change of tab calls PaginaGradeMudou again before this returns, so callers
// should do nothing for the refused page on false.
bool TfrmProduto::PaginaPermitida(int permissao, const QString& titulo)
{
    if (TemPermissao(permissao))
        return true;
    MostraMensagem(QStringLiteral("Usuário sem permissão \"") + QString::number(permissao) + QStringLiteral(" - ") + titulo
                       + QStringLiteral("\""),
                   QStringLiteral("Aviso Permissão"), 1);
    pcGrade->setCurrentWidget(tsItens);
    return false;
}

// Brings the page in front up to date with the current item. It runs on a change of tab at either
// level and, through LinhaGradeMudou, on a change of row. The item is completed first, then the
// panels are enabled, the datasets narrowed and the page loaded.
void TfrmProduto::PaginaGradeMudou()
{
    // Not while a product is loaded or saved.
    if (!m_editando || m_carregando || !m_regrasGrade)
        return;
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    // Comes before the tests below because it can fill in codes and key of a new item, which
    // decide whether the pages are enabled.
    SaiColunaGrade();
    PegaImagemPro();
    // 2. The panels of the item's pages.
    const bool temItem = g.Active() && !g.IsEmpty() && !Vazio(g.FieldByName(QStringLiteral("CODCOR")).Value())
        && !Vazio(g.FieldByName(QStringLiteral("CODTAM")).Value());
    // The pages need an item with both codes, besides the right to change the product or a product
    // being created.
    const bool liga = temItem && (m_podeAlterar || m_novo);
    for (QWidget* painel : {static_cast<QWidget*>(grRefVenda), static_cast<QWidget*>(grPreco),
                            static_cast<QWidget*>(grEstoque), static_cast<QWidget*>(grKit),
                            static_cast<QWidget*>(grFornecedores), static_cast<QWidget*>(grNut),
                            static_cast<QWidget*>(grItp)})
        painel->setEnabled(liga);
    tsGradeTP->setEnabled(liga);
    // Kept as texts of their own: the filters below copy them and go on using them after this
    // method ends, whatever row the cursor is on by then.
    const QString cor = temItem ? g.FieldByName(QStringLiteral("CODCOR")).AsString().trimmed() : QString();
    const QString tam = temItem ? g.FieldByName(QStringLiteral("CODTAM")).AsString().trimmed() : QString();
    // The purchase data only for an item with suppliers: the supplier rows are narrowed to
    // this item first (they may still show the item before).
    if (liga)
        PreparaPaginaFornecedores();
    grRefCompra->setEnabled(liga && dm.PxF->Active() && !dm.PxF->IsEmpty());
    // Narrows a dataset to the current item, or shows all its rows when there is no complete item.
    // Refiltra is needed when the filter was already on: the condition has changed and the rows
    // must be tested again.
    const auto filtraItem = [&](TZQuery* q) {
        if (!q->Active())
            return;
        if (!temItem) {
            q->OnFilterRecord = nullptr;
            q->SetFiltered(false);
            return;
        }
        q->OnFilterRecord = [cor, tam](TZQuery& r) {
            return r.FieldByName(QStringLiteral("CODCOR")).AsString().trimmed() == cor
                && r.FieldByName(QStringLiteral("CODTAM")).AsString().trimmed() == tam;
        };
        q->SetFiltered(true);
        q->Refiltra();
    };
    // 5. The cost variations follow the item, whichever tab is in front: all of them while
    // the product has no items.
    if (dm.qrCusto->Active() && g.Active()) {
        // The case in between, items present but the current one without a complete pair, leaves
        // the filter as it was.
        if (g.IsEmpty()) {
            dm.qrCusto->OnFilterRecord = nullptr;
            dm.qrCusto->SetFiltered(false);
        } else if (temItem) {
            filtraItem(dm.qrCusto);
        }
    }
    if (pcGeral->currentWidget() != tsGradePage) {
        // 4. The product's own suggestions (the page refuses a user without permission 288).
        if (pcProduto->currentWidget() == tsSugVender && TemPermissao(288))
            CarregaSugestoes();
        // Outside the grade page the rest has nothing to show; it is brought up to date when that
        // page comes to the front and calls this method again.
        return;
    }
    // 3. The page's own loading and its permission.
    QWidget* pagina = pcGrade->currentWidget();
    if (pagina == ts_Nut) {
        // The permission is asked before the loading, so a refused page loads nothing. The other
        // pages with a permission follow the same order.
        if (PaginaPermitida(314, QStringLiteral("Cadastrar informações nutricionais")))
            PreparaNutricional();
    }
    else if (pagina == tsEstoque)
        CarregaEstoqueFiliais();
    else if (pagina == tsRefVenda)
        FiltraReferenciasVenda();
    else if (pagina == tsFornecedores)
        PreparaPaginaFornecedores();
    else if (pagina == tsRefCompra)
        PreparaPaginaDadosCompra();
    else if (pagina == tsTabelaPreco) {
        // The prices are prepared, then narrowed to the item, and the current price row is handled
        // last because the filter may have changed which one it is.
        PreparaPaginaPrecos();
        filtraItem(dm.Preco);
        LinhaPrecoMudou();
    }
    else if (pagina == tsGradeTP) {
        // The filter comes before the loading, so the panel connected there works on the row of
        // this item.
        filtraItem(dm.GradeTP);
        CarregaPersonalizadoItem();
    }
    else if (pagina == tsSimilares) {
        if (PaginaPermitida(312, QStringLiteral("Acessar produtos similares")))
            FiltraSimilares();
    }
    else if (pagina == tsCusto)
        PaginaPermitida(311, QStringLiteral("Cadastrar variações de custo"));
    else if (pagina == ts_IndiceProducao) {
        if (PaginaPermitida(341, QStringLiteral("Cadastrar índice técnico de produção ")))
            PreparaIndiceProducao();
    }
    else if (pagina == tsKit && PaginaPermitida(313, QStringLiteral("Cadastrar kit")))
        PreparaKit();
    else if (pagina == tsSugVenGrade && PaginaPermitida(288, QStringLiteral("Acesso a sugerir ao vender")))
        CarregaSugestoes();
    // 6. The items page of a product without items starts with one.
    if (pcGrade->currentWidget() == tsItens && g.Active() && g.IsEmpty() && !cbGrade->currentText().isEmpty())
        InsereItemGrade();
}

// Refreshes what depends on the current item: the combos, the pages, the read-only state and the
// colours. The cursor signal calls it while editing, and so do the methods that change the item
// with that signal held back.
void TfrmProduto::LinhaGradeMudou()
{
    TZQuery& g = *m_dm->Grade;
    if (!g.Active())
        return;
    MostraItemCombos();
    // Lets CarregaPersonalizadoItem load again; without this reset the page would keep the
    // characterisation of the former item.
    m_personalizadoCarregado = false;
    PaginaGradeMudou();
    const QString ati = g.IsEmpty() ? QString() : g.FieldByName(QStringLiteral("GRAATI")).AsString();
    const bool inativo = ati == QLatin1String("F");
    // Just "F" locks the grid, so a new item with an empty state can be typed in.
    grItens->ReadOnly = inativo;
    for (TZGrade* sub : {grEstoque, grRefVenda, grSimilares})
        sub->ReadOnly = inativo;
    // The purchase references get no read-only state here, but their colours depend on the active
    // flag as well, so they are repainted with the others.
    for (TZGrade* sub : {grEstoque, grRefVenda, grSimilares, grRefCompra})
        sub->AtualizaCores();
}

// The personalised page, once per item: the decimal columns of TP_GRA with their scale, the
// site's columns when the table has any beyond its key (5 columns or more), and the
// characterisation attributes of the item when the grade items have some.
void TfrmProduto::CarregaPersonalizadoItem()
{
    TdmProduto& dm = *m_dm;
    TZQuery& tp = *dm.GradeTP;
    if (m_personalizadoCarregado || !tp.Active())
        return;
    // Set before the loading, so coming back to the page does not repeat the work for the same
    // item, not even when a part of it was aborted.
    m_personalizadoCarregado = true;
    try {
        // An EAbort while the formats are set is dropped and the page still opens; other
        // exceptions go on to the caller.
        FormataCamposTabela(QStringLiteral("TP_GRA"), &tp);
    } catch (const EAbort&) {
    }
    const bool campos = tp.NomesCamposDados().size() >= 5;
    if (campos)
        ConfiguraPainelRegistro(QStringLiteral("PGRA"), RecViewGrade, &tp, QStringLiteral("FILMAT,CODMAT,CODCOR,CODTAM,"));
    // Each inner tab is hidden or shown by its own test, so a site without extra columns can still
    // have characterisations, and the other way round.
    pcGradeTP->setTabVisible(pcGradeTP->indexOf(tsCamposTP), campos);
    const bool caracteriza = dm.ContaCaracterizacoesGrade() > 0;
    pcGradeTP->setTabVisible(pcGradeTP->indexOf(tsCaracterizacaoTP), caracteriza);
    TZQuery& g = *dm.Grade;
    // The attributes are read for one item, so they need a current one; the frame receives the
    // product's key and the two codes as integers.
    if (caracteriza && g.Active() && !g.IsEmpty())
        FrameCaracterizacao(tsCaracterizacaoTP, frmCaraterizacaoGrade, CaracterizacaoGrade)
            ->CarregaGrade(dm.Produto->FieldByName(QStringLiteral("FILMAT")).AsString(),
                           dm.Produto->FieldByName(QStringLiteral("CODMAT")).AsString(),
                           int(g.FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                           int(g.FieldByName(QStringLiteral("CODTAM")).AsInteger()));
}
