/*
 * Shows the lots of one product, colour and size in an upper grid and the stock of the current
 * lot, by branch and sub-stock, in a lower one. MostraLotes is the entry: it opens the lot query,
 * applies the balance filter and then loads the lower grid once. Afterwards a cursor move in the
 * lot query or a change of the check box refreshes the lower grid. While m_carregando is set, both
 * of these triggers hold back, so that opening and filtering do not reload the balance for rows
 * merely passed over.
 */
#include "ZVFLOTPSQ.h"

#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFiltroTexto.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Both callers run this after Open and before AtualizaColunas, so the columns are rebuilt with the
// final field settings. VIRTUAL is a constant 'F' in both queries, not stored data; the null test
// lets the helper serve a query without it.
void ProtegeCampos(TZQuery* q)
{
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = true;
    if (TZField* f = q->FindField(QStringLiteral("VIRTUAL")))
        f->Visible = false;
}
} // namespace

TfreLotes::TfreLotes(QWidget* pai, TZConnection* conexao)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("freLotes"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    qr_Lote = new TZQuery(c, this);
    qr_Lote->Name = QStringLiteral("qr_Lote");
    qr_Lote->CachedUpdates = true;
    // SALDO adds up QTDEST over all balance rows of the lot, and COALESCE turns the null sum of a
    // lot without rows into 0, so the filter can compare it. Balances can cancel out: 5 in one
    // sub-stock and -5 in another give 0. The inner joins leave out a lot whose supplier is not in
    // TV_FOR.
    const QStringList lote{
        QStringLiteral("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL,"), QStringLiteral("IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB,"),
        QStringLiteral("LOT.CODFIL, LOT.SEQUEN, LOT.FILFOR, LOT.CODFOR, LOT.NUMLOT, LOT.DATVAL, LOT.TONALI, LOT.TAMANH, LOT.FLGPON,"),
        QStringLiteral("VFOR.NOMCLI, VFOR.ULTNOM,"), QStringLiteral("(SELECT COALESCE(SUM(SLT.QTDEST),0)"),
        QStringLiteral("FROM TV_SLT SLT"), QStringLiteral("WHERE SLT.FILLOT = LOT.CODFIL"), QStringLiteral("AND SLT.SEQLOT = LOT.SEQUEN"),
        QStringLiteral(") AS SALDO"), QStringLiteral("FROM ZV_LOT LOT INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT"),
        QStringLiteral("AND IPR.CODMAT = LOT.CODMAT"), QStringLiteral("AND IPR.CODCOR = LOT.CODCOR"), QStringLiteral("AND IPR.CODTAM = LOT.CODTAM"),
        QStringLiteral("INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR"), QStringLiteral("AND VFOR.CODCLI = LOT.CODFOR"),
        QStringLiteral("WHERE IPR.FILMAT = :FILMAT"), QStringLiteral("AND IPR.CODMAT = :CODMAT"), QStringLiteral("AND IPR.CODCOR = :CODCOR"),
        QStringLiteral("AND IPR.CODTAM = :CODTAM"), QStringLiteral("and LOT.LOTATI = 'T'")};
    for (const QString& l : lote)
        qr_Lote->SQL().Add(l);
    qr_SaldoLote = new TZQuery(c, this);
    qr_SaldoLote->Name = QStringLiteral("qr_SaldoLote");
    qr_SaldoLote->CachedUpdates = true;
    // The parameters carry the names of the lot fields that feed them in MostraSaldoLote. The test
    // is "different from zero", so negative balances are listed too.
    for (const char* l : {"SELECT CAST('F' AS CHAR(1)) AS VIRTUAL,", "SLT.*,", "MUL.DESMUL",
                          "FROM TV_SLT SLT INNER JOIN TD_MUL MUL ON MUL.CODTAB = SLT.CODMUL", "WHERE SLT.FILLOT = :CODFIL",
                          "AND SLT.SEQLOT = :SEQUEN", "AND SLT.QTDEST <> 0", "ORDER BY SLT.CODFIL, SLT.SEQUEN"})
        qr_SaldoLote->SQL().Add(QString::fromLatin1(l));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sp_Saldo = new QSplitter(Qt::Vertical, this);
    sp_Saldo->setObjectName(QStringLiteral("sp_Saldo"));
    layout->addWidget(sp_Saldo);

    auto* gbLote = new QGroupBox(QStringLiteral("&1 - Lote"), sp_Saldo);
    gbLote->setObjectName(QStringLiteral("gbLote"));
    auto* ll = new QVBoxLayout(gbLote);
    ck_SomenteSaldoPositivo = new QCheckBox(QStringLiteral("Desconsiderar lotes com saldo zerado ou negativo"), gbLote);
    ck_SomenteSaldoPositivo->setObjectName(QStringLiteral("ck_SomenteSaldoPositivo"));
    // Set before the signal is connected below, so the handler does not run here, while neither
    // query has been opened.
    ck_SomenteSaldoPositivo->setChecked(true);
    GridLotes = new TZGrade(gbLote);
    GridLotes->setObjectName(QStringLiteral("GridLotes"));
    ll->addWidget(ck_SomenteSaldoPositivo);
    ll->addWidget(GridLotes);

    auto* gbSaldo = new QGroupBox(QStringLiteral("&2 - Saldo do Lote"), sp_Saldo);
    gbSaldo->setObjectName(QStringLiteral("gbSaldo"));
    auto* ls = new QVBoxLayout(gbSaldo);
    GridSaldo = new TZGrade(gbSaldo);
    GridSaldo->setObjectName(QStringLiteral("GridSaldo"));
    GridSaldo->setFocusPolicy(Qt::ClickFocus);  // no focus by Tab
    ls->addWidget(GridSaldo);

    for (TZGrade* g : {GridLotes, GridSaldo}) {
        g->ReadOnly = true;
        g->Editing = false;
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    GridLotes->SetDataSet(qr_Lote);
    GridSaldo->SetDataSet(qr_SaldoLote);
    GridLotes->SetSelected({QStringLiteral("VIRTUAL\t3\tSel.\tF"), QStringLiteral("NUMLOT\t20\tNúmero do lote\tT"),
                            QStringLiteral("TONALI\t20\tTonalidade\tT"), QStringLiteral("TAMANH\t20\tTamanho\tT"),
                            QStringLiteral("DATVAL\t18\tData de validade\tT"), QStringLiteral("FILFOR\t4\tFilial~Fornecedor\tT"),
                            QStringLiteral("CODFOR\t6\tCódigo~Fornecedor\tT"), QStringLiteral("NOMCLI\t23\tNome/Razão Social\tT"),
                            QStringLiteral("ULTNOM\t23\tSobrenome/Nome fantasia\tT"), QStringLiteral("FLGPON\t1\tPonta de Estoque\tT")});
    GridLotes->DefineColunaMarca(QStringLiteral("FLGPON"));
    GridLotes->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    GridSaldo->SetSelected({QStringLiteral("VIRTUAL\t3\tSel.\tF"), QStringLiteral("CODFIL\t10\tFilial\tT"),
                            QStringLiteral("DESMUL\t20\tSubestoque\tT"), QStringLiteral("QTDEST\t20\tSaldo\tT"),
                            QStringLiteral("RESERV\t20\tReserva\tT")});
    GridSaldo->DefineColunaMarca(QStringLiteral("VIRTUAL"));

    // toggled also fires when code changes the check box, not only on a click by the user.
    connect(ck_SomenteSaldoPositivo, &QCheckBox::toggled, this, [this] { ck_SomenteSaldoPositivoClick(); });
    connect(qr_Lote, &TZQuery::CursorMovido, this, [this] {
        if (!m_carregando)
            GridLotesRowChanged();
    });
}

TfreLotes::~TfreLotes() = default;

void TfreLotes::MostraLotes(const QString& filmat, const QString& codmat, const QString& codcor, const QString& codtam)
{
    // Must be cleared on every way out, including both handlers; if it stayed set, later row
    // changes would no longer refresh the balance.
    m_carregando = true;
    try {
        qr_Lote->Close();
        qr_Lote->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
        qr_Lote->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
        qr_Lote->ParamByName(QStringLiteral("CODCOR")).SetAsString(codcor);
        qr_Lote->ParamByName(QStringLiteral("CODTAM")).SetAsString(codtam);
        qr_Lote->Open();
        ProtegeCampos(qr_Lote);
        GridLotes->AtualizaColunas();
        // Runs while m_carregando is still set, so it only applies the filter. The balance is
        // loaded once, below, for the row that is current after filtering.
        ck_SomenteSaldoPositivoClick();
        m_carregando = false;
        MostraSaldoLote();
    } catch (const EAbort&) {
        // This handler must come before the general one: an abort is passed on as it is, without a
        // message.
        m_carregando = false;
        throw;
    } catch (const std::exception& e) {
        m_carregando = false;
        // Exception carries its text as a QString; other standard exceptions offer only what(),
        // read as UTF-8.
        const auto* erro = dynamic_cast<const Exception*>(&e);
        MostraMensagem(QStringLiteral("Não foi possível abrir a consulta. Erro: ")
                           + (erro ? erro->Message() : QString::fromUtf8(e.what())),
                       QStringLiteral("Erro"), 0);
        // The user has already seen the error, so the caller gets only an abort to stop on.
        throw EAbort();
    }
}

void TfreLotes::ck_SomenteSaldoPositivoClick()
{
    if (ck_SomenteSaldoPositivo->isChecked()) {
        // Filters the rows already fetched, without a new query: 0.5 stays, 0 and -2 are hidden.
        qr_Lote->OnFilterRecord = FiltroDeTexto(QStringLiteral("SALDO > 0"));
        qr_Lote->SetFiltered(true);
        // From the second MostraLotes on the filter may already be switched on, so the newly
        // opened rows are explicitly filtered again.
        qr_Lote->Refiltra();
    } else {
        qr_Lote->SetFiltered(false);
    }
    // Skipped before the first MostraLotes, when there is no lot to show a balance for.
    if (!m_carregando && qr_Lote->Active())
        MostraSaldoLote();
}

void TfreLotes::MostraSaldoLote()
{
    qr_SaldoLote->Close();
    // Without a current lot both parameters get an empty QString, and the query is opened all the
    // same, because the field settings below need its fields. This is the case when the filter
    // hides every lot.
    const bool temLote = qr_Lote->Active() && !qr_Lote->IsEmpty();
    qr_SaldoLote->ParamByName(QStringLiteral("CODFIL")).SetAsString(temLote ? qr_Lote->FieldByName(QStringLiteral("CODFIL")).AsString() : QString());
    qr_SaldoLote->ParamByName(QStringLiteral("SEQUEN")).SetAsString(temLote ? qr_Lote->FieldByName(QStringLiteral("SEQUEN")).AsString() : QString());
    qr_SaldoLote->Open();
    ProtegeCampos(qr_SaldoLote);
    ConfiguraCampoNumerico(&qr_SaldoLote->FieldByName(QStringLiteral("QTDEST")), 12, 4, false, 0);
    ConfiguraCampoNumerico(&qr_SaldoLote->FieldByName(QStringLiteral("RESERV")), 12, 4, false, 0);
    GridSaldo->AtualizaColunas();
}
