/*
 * Compares municipality names with their IBGE counterparts and lets the user correct the codes. A
 * search reads qr_Municipios, keeps the codes of the rows NomeDivergente picks out and opens
 * qr_MunicipiosDiferentes with them; PreencheSugestoes then writes a proposed name and code into
 * those rows in memory. The proposals are sent for saving only when bt_OkClick collects the marked
 * rows and passes them to AtualizaCodigos. The window alternates between two states, search
 * enabled with the list closed and list open with the search disabled, and bt_CancelarClick
 * restores the first.
 */
#include "ZVFComparaMunicipios.h"

#include "ZVCGrade.h"
#include "ZVDComparaMunicipios.h"
#include "ZVUComparaMunicipios.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmcompararmunicipios",
                                  [](QWidget* pai) -> QWidget* { return new TfrmCompararMunicipios(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

QPushButton* BotaoCmp(QWidget* pai, const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}
} // namespace

// A caller may supply the data module; with null the window obtains one itself. The order matters:
// the grid is bound to a query of m_dm, Conecta needs the controls MontaTela creates, and the
// final bt_CancelarClick sets the starting state through those same controls.
TfrmCompararMunicipios::TfrmCompararMunicipios(QWidget* pai, TdmComparaMunicipios* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmComparaMunicipios())
{
    setObjectName(QStringLiteral("frmcompararmunicipios"));
    setWindowTitle(S("Comparar Tabela de Municípios x Tabela do IBGE"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(360, 480);
    MontaTela();
    Conecta();
    m_dm->FechaDiferentes();
    bt_CancelarClick();
}

TfrmCompararMunicipios::~TfrmCompararMunicipios() { m_dm->FechaDiferentes(); }

void TfrmCompararMunicipios::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    auto* meio = new QHBoxLayout;
    auto* abas = new QTabWidget(this);
    auto* filtros = new QWidget(abas);
    auto* f = new QVBoxLayout(filtros);
    f->addWidget(new QLabel(QStringLiteral("Percentual de Similaridade:"), filtros));
    ed_Percentual = new QLineEdit(QStringLiteral("70"), filtros);
    ed_Percentual->setObjectName(QStringLiteral("ed_Percentual"));
    f->addWidget(ed_Percentual);
    bt_Pesquisar = BotaoCmp(filtros, QStringLiteral("&Pesquisar"), "bt_Pesquisar");
    bt_Pesquisar->setToolTip(S("Localiza os municípios que possuem divergência de nome"));
    f->addWidget(bt_Pesquisar);
    f->addStretch();
    abas->addTab(filtros, QStringLiteral("Filtros"));
    meio->addWidget(abas);
    gr_Municipios = new TZGrade(this);
    gr_Municipios->setObjectName(QStringLiteral("gr_Municipios"));
    gr_Municipios->SetDataSet(m_dm->qr_MunicipiosDiferentes);
    const QString mun = S("Tabela de Municípios"), ibge = QStringLiteral("Tabela IBGE");
    gr_Municipios->SetSelected({QStringLiteral("VIRTUAL\t8\tSelecionar\tF\t") + mun,
                                S("CODIGO\t8\tCódigo Município\tT\t") + mun, QStringLiteral("SIGEST\t4\tEstado\tT\t") + mun,
                                S("MUN_NOMCID\t30\tMunicípio\tT\t") + mun, S("CODIBG\t9\tCódigo IBGE\tT\t") + ibge,
                                QStringLiteral("IBG_SIGEST\t4\tEstado IBGE\tT\t") + ibge,
                                S("IBG_NOMCID\t30\tMunicípio IBGE\tT\t") + ibge,
                                S("SUGESTAO\t30\tSugestão Município\tT\t") + ibge});
    // VIRTUAL holds the tick as the text T or F, the values Marca writes and bt_OkClick tests.
    gr_Municipios->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    meio->addWidget(gr_Municipios, 1);
    auto* marcas = new QVBoxLayout;
    bt_MarcarTodos = BotaoCmp(this, QStringLiteral("Marcar todos"), "bt_MarcarTodos");
    bt_DesmarcarTodos = BotaoCmp(this, QStringLiteral("Desmarcar todos"), "bt_DesmarcarTodos");
    marcas->addWidget(bt_MarcarTodos);
    marcas->addWidget(bt_DesmarcarTodos);
    marcas->addStretch();
    meio->addLayout(marcas);
    l->addLayout(meio, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    bt_Ok = BotaoCmp(this, QStringLiteral("   O&K"), "bt_Ok");
    bt_Cancelar = BotaoCmp(this, QStringLiteral("&Cancelar"), "bt_Cancelar");
    baixo->addWidget(bt_Ok);
    baixo->addWidget(bt_Cancelar);
    l->addLayout(baixo);
    ed_Percentual->installEventFilter(this);
}

void TfrmCompararMunicipios::Conecta()
{
    connect(bt_Pesquisar, &QPushButton::clicked, this, [this] { bt_PesquisarClick(); });
    connect(bt_MarcarTodos, &QPushButton::clicked, this, [this] { Marca(true); });
    connect(bt_DesmarcarTodos, &QPushButton::clicked, this, [this] { Marca(false); });
    connect(bt_Ok, &QPushButton::clicked, this, [this] { bt_OkClick(); });
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
}

void TfrmCompararMunicipios::HabilitaPesquisa(bool habilita)
{
    bt_Pesquisar->setEnabled(habilita);
    ed_Percentual->setEnabled(habilita);
    QPalette p = ed_Percentual->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(habilita ? QPalette::Base : QPalette::Button));
    ed_Percentual->setPalette(p);
}

void TfrmCompararMunicipios::bt_PesquisarClick()
{
    // Disabled before anything else because processEvents below lets clicks through while the loop
    // runs, and a second search would restart the query being read.
    HabilitaPesquisa(false);
    m_dm->AbreMunicipios();
    m_dm->FechaDiferentes();
    // toInt gives 0 for a text that is not a number, an empty one included.
    const int percentual = ed_Percentual->text().trimmed().toInt();
    QStringList codigos;
    TZQuery* q = m_dm->qr_Municipios;
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (NomeDivergente(percentual, q->FieldByName(QStringLiteral("MUN_NOMCID")).AsString(),
                           q->FieldByName(QStringLiteral("IBG_NOMCID")).AsString()))
            codigos << q->FieldByName(QStringLiteral("CODIGO")).AsString();
        // Lets the window repaint after rows 200, 400 and so on; a table of 5,500 rows gives 27
        // pauses.
        if (++n % 200 == 0)
            QCoreApplication::processEvents();
    }
    q->Close();
    if (codigos.isEmpty()) {
        MostraMensagem(S("Não houve divergência entre a tabela de municípios e a tabela IBGE."), QStringLiteral("Aviso"), 1);
        HabilitaPesquisa(true);
        return;
    }
    // The list must be open before the suggestions, which are written into its rows.
    m_dm->AbreDiferentes(codigos);
    PreencheSugestoes();
    TZQuery* d = m_dm->qr_MunicipiosDiferentes;
    // Only the tick can be edited by hand; the other fields, the suggestion included, are
    // read-only.
    for (int i = 0; i < d->FieldCount(); ++i)
        d->Fields(i).ReadOnly = d->Fields(i).FieldName() != QLatin1String("VIRTUAL");
    gr_Municipios->AtualizaColunas();
    // Enabled last, so OK and Cancelar cannot act on the list while PreencheSugestoes is filling
    // it and processing events.
    for (QPushButton* b : {bt_MarcarTodos, bt_DesmarcarTodos, bt_Ok, bt_Cancelar})
        b->setEnabled(true);
}

// Reads the municipalities of a state once and keeps them in m_estados: 300 rows of one state cost
// one call of MunicipiosDoEstado. The state is the key exactly as given, so the caller trims it;
// otherwise SP with and without a trailing space would be two entries. A blank state or name
// leaves resultado empty.
void TfrmCompararMunicipios::SugereMunicipioIBGE(const QString& estado, const QString& nome, QString& resultado)
{
    resultado.clear();
    if (estado.trimmed().isEmpty() || nome.trimmed().isEmpty())
        return;
    auto i = m_estados.find(estado);
    if (i == m_estados.end())
        i = m_estados.insert(estado, m_dm->MunicipiosDoEstado(estado));
    resultado = SugereMunicipio(nome, i.value());
}

void TfrmCompararMunicipios::PreencheSugestoes()
{
    // Emptied before and after: each filling reads the states afresh, and the lists are not held
    // once it ends.
    m_estados.clear();
    TZQuery* d = m_dm->qr_MunicipiosDiferentes;
    const int sugestao = d->IndiceCampo(QStringLiteral("SUGESTAO")), novo = d->IndiceCampo(QStringLiteral("NEW_CODIBG"));
    d->DisableControls();
    for (int r = 0; r < d->RecordCount(); ++r) {
        QString resultado;
        {
            // linha lives only inside this block, so the reading of the row has ended before
            // DefineValorMemoria writes to it.
            TZQuery::LeituraLinha linha(*d, r);
            SugereMunicipioIBGE(d->FieldByName(QStringLiteral("SIGEST")).AsString().trimmed(),
                                d->FieldByName(QStringLiteral("MUN_NOMCID")).AsString().trimmed(), resultado);
        }
        if (!resultado.isEmpty()) {
            QString codigo, nome;
            // A suggestion of 3550308|SAO PAULO is split so that SUGESTAO receives the name the
            // user sees and NEW_CODIBG the code bt_OkClick later sends. Without a suggestion
            // neither field is written.
            SeparaSugestao(resultado, codigo, nome);
            d->DefineValorMemoria(r, sugestao, nome);
            d->DefineValorMemoria(r, novo, codigo);
        }
        if (r % 200 == 199)
            QCoreApplication::processEvents();
    }
    d->EnableControls();
    m_estados.clear();
}

// Writes by row number with the controls disabled, so the loop needs no cursor movement and the
// grid does not follow each row.
void TfrmCompararMunicipios::Marca(bool marcado)
{
    TZQuery* d = m_dm->qr_MunicipiosDiferentes;
    if (!d->Active())
        return;
    const int virtual_ = d->IndiceCampo(QStringLiteral("VIRTUAL"));
    d->DisableControls();
    for (int r = 0; r < d->RecordCount(); ++r)
        d->DefineValorMemoria(r, virtual_, marcado ? QStringLiteral("T") : QStringLiteral("F"));
    d->EnableControls();
}

bool TfrmCompararMunicipios::bt_OkClick()
{
    TZQuery* d = m_dm->qr_MunicipiosDiferentes;
    if (!d->Active())
        return false;
    if (MostraMensagem(S("Confirma alterar os municípios selecionados?"), QStringLiteral("Aviso"), 3) != idYes)
        return false;
    const int virtual_ = d->IndiceCampo(QStringLiteral("VIRTUAL")), novo = d->IndiceCampo(QStringLiteral("NEW_CODIBG")),
              codigo = d->IndiceCampo(QStringLiteral("CODIGO"));
    // A row counts only when ticked and with a new code: of three ticked rows, one without a
    // suggestion, two pairs of CODIGO and new code are sent.
    QList<std::pair<QString, QString>> alteracoes;
    for (int r = 0; r < d->RecordCount(); ++r)
        if (d->ValorLinha(r, virtual_).toString() == QLatin1String("T") && !d->ValorLinha(r, novo).toString().trimmed().isEmpty())
            alteracoes.append({d->ValorLinha(r, codigo).toString(), d->ValorLinha(r, novo).toString()});
    try {
        m_dm->AtualizaCodigos(alteracoes);
    } catch (const std::exception& e) {
        // Rolled back; the list stays as it was for a retry or a cancel.
        const auto* x = dynamic_cast<const Exception*>(&e);
        MostraMensagem(x ? x->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return false;
    }
    bt_CancelarClick();
    return true;
}

// Also run by the constructor and after a successful save, so it must work with no list open.
void TfrmCompararMunicipios::bt_CancelarClick()
{
    m_dm->FechaDiferentes();
    for (QPushButton* b : {bt_MarcarTodos, bt_DesmarcarTodos, bt_Ok, bt_Cancelar})
        b->setEnabled(false);
    HabilitaPesquisa(true);
}

// The percentage takes digits and Backspace only; left out of range it becomes "0".
bool TfrmCompararMunicipios::eventFilter(QObject* alvo, QEvent* ev)
{
    if (alvo == ed_Percentual && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Backspace and the arrow keys give an empty or unprintable text and pass; a letter, a
        // space or a comma beeps and is swallowed.
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint()) {
            const QChar c = t.at(0);
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                QApplication::beep();
                return true;
            }
        }
    }
    // The text is corrected here, but the event still goes on to the field so that it handles
    // losing the focus.
    if (alvo == ed_Percentual && ev->type() == QEvent::FocusOut)
        ed_Percentual->setText(AjustaPercentual(ed_Percentual->text()));
    return QWidget::eventFilter(alvo, ev);
}
