/*
 * Holds a gift list in memory as one header row and its item rows, and writes both to the database
 * together. AbreLista or NovaLista loads or starts the header; LeReferencia then looks up a
 * product and PreencheItem copies it into the current item row. Both data sets use cached updates,
 * so a posted row stays in memory until GravaLista applies header and items in one transaction.
 * Item numbers come from the shared ContadorItens, which has to be started from MaiorItem before
 * new items are filled in. Fecha drops whatever was not saved.
 */
#include "ZVDSGLIS.h"

#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmSgLis* dmSgLis = nullptr;

// Creates the module on the first call and returns the same one afterwards. The destructor clears
// the pointer, so a call after destruction builds a new module instead of returning a dead one.
TdmSgLis* CriaDmSgLis()
{
    if (!dmSgLis)
        dmSgLis = new TdmSgLis();
    return dmSgLis;
}

static TRegistraCriacaoInicial s_registro(300, "dmSgLis", [](QObject*) -> QObject* { return CriaDmSgLis(); });

namespace {
// Columns that come from the joined view and are locked after each open. REFPRO is left out
// because it is the one the user types.
const char* const kCamposExibidos[] = {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "NOMDIV", "NOMSUB"};
} // namespace

// Every key comparison depends on this form: "42" is stored as eight blanks followed by 42, and an
// unpadded number would not be the same text.
QString NumeroListaPresentes(const QString& numero) { return PreencheEsquerda(numero.trimmed(), QLatin1Char(' '), 10); }

TdmSgLis::TdmSgLis(QObject* dono, TZConnection* conexao)
    : QObject(dono)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmSgLis"));
    auto nova = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    // Makes a query editable through cached updates. The generated commands cover just the given
    // table and columns, so columns from a join can be shown without being written.
    auto atualizacao = [this](TZQuery* q, const char* nome, const QString& tabela, const QStringList& chaves,
                              const QStringList& colunas) {
        auto* u = new TZELVARUpdateSQL(this);
        u->setObjectName(QString::fromLatin1(nome));
        q->CachedUpdates = true;
        q->SetUpdateObject(u);
        u->GeraComandos(tabela, chaves, colunas);
        // The save tells its own failure ("Erro ao gravar ..."), with no second box.
        q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
        return u;
    };

    qr_SgLis = nova("qr_SgLis");
    qr_SgLis->SQL().Assign({QStringLiteral("SELECT SLI.CODFIL, SLI.SEQUEN, SLI.DATINC, SLI.ATU_EM, SLI.DESLPR, SLI.SIGNAT"),
                            QStringLiteral("  FROM ZV_SLI SLI"),
                            QStringLiteral(" WHERE SLI.CODFIL = :CODFIL AND SLI.SEQUEN = :SEQUEN")});
    up_SgLis = atualizacao(qr_SgLis, "up_SgLis", QStringLiteral("ZV_SLI"), {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")},
                           {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), QStringLiteral("DATINC"), QStringLiteral("ATU_EM"),
                            QStringLiteral("DESLPR"), QStringLiteral("SIGNAT")});

    qr_IItem = nova("qr_IItem");
    qr_IItem->SQL().Assign(
        {QStringLiteral("SELECT ISL.CODFIL, ISL.SEQUEN, ISL.NUMITE, ISL.FILMAT, ISL.CODMAT, ISL.CODCOR, ISL.CODTAM,"),
         QStringLiteral("       VIPR.REFPRO, VIPR.DESMAT, VIPR.ESPMAT, VIPR.ITEDIV, VIPR.ITESUB, VIPR.NOMDIV, VIPR.NOMSUB"),
         QStringLiteral("  FROM ZV_ISL ISL"),
         QStringLiteral("  LEFT JOIN TV_IPR VIPR ON ISL.FILMAT = VIPR.FILMAT AND ISL.CODMAT = VIPR.CODMAT"),
         QStringLiteral("                       AND ISL.CODCOR = VIPR.CODCOR AND ISL.CODTAM = VIPR.CODTAM"),
         QStringLiteral(" WHERE ISL.CODFIL = :CODFIL AND ISL.SEQUEN = :SEQUEN"),
         QStringLiteral(" ORDER BY ISL.CODFIL, ISL.SEQUEN, ISL.NUMITE")});
    upItem = atualizacao(qr_IItem, "upItem", QStringLiteral("ZV_ISL"),
                         {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), QStringLiteral("NUMITE")},
                         {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), QStringLiteral("NUMITE"), QStringLiteral("FILMAT"),
                          QStringLiteral("CODMAT"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM")});
    // The item's names are shown, not typed.
    qr_IItem->AfterOpen = [](TZQuery& q) {
        for (const char* c : kCamposExibidos)
            if (TZField* f = q.FindField(QString::fromLatin1(c)))
                f->ReadOnly = true;
    };
    // qr_IItemBeforePost: a row without a reference is dropped instead of posted.
    qr_IItem->BeforePost = [](TZQuery& q) {
        if (q.FieldByName(QStringLiteral("REFPRO")).AsString().trimmed().isEmpty()) {
            // Cancel discards the row and EAbort then stops the Post in progress. Code that posts
            // items has to expect this exception, as GravaLista does.
            q.Cancel();
            throw EAbort(QString());
        }
    };

    qr_Referencia = nova("qr_Referencia");
    qr_Referencia->SQL().Assign(
        {QStringLiteral("SELECT VIPR.FILMAT, VIPR.CODMAT, VIPR.CODCOR, VIPR.CODTAM, VIPR.DESMAT, VIPR.ESPMAT, VIPR.NOMDIV,"),
         QStringLiteral("       VIPR.NOMSUB"),
         QStringLiteral("  FROM TV_IPR_FAST VIPR"), QStringLiteral(" WHERE VIPR.REFPRO = :REFPRO")});
}

TdmSgLis::~TdmSgLis()
{
    if (dmSgLis == this)
        dmSgLis = nullptr;
}

// Looked up at each call, so without a connection of its own the module follows the session's
// default one.
TZConnection* TdmSgLis::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// The number is bound as given, so it must already be in the padded form of NumeroListaPresentes.
// ContadorItens is not touched here.
void TdmSgLis::AbreLista(const QString& filial, const QString& numero)
{
    for (TZQuery* q : {qr_SgLis, qr_IItem}) {
        q->Close();
        q->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
        q->ParamByName(QStringLiteral("SEQUEN")).SetValue(numero);
        q->Open();
    }
}

// Leaves the new header in insert state with its key filled in; nothing reaches the database
// before GravaLista. The items in qr_IItem are not reopened here.
double TdmSgLis::NovaLista(const QString& filial)
{
    qr_SgLis->Close();
    qr_SgLis->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    // Number 0 is used to open the header without loading a list, since numbers below 1 are never
    // given out here.
    qr_SgLis->ParamByName(QStringLiteral("SEQUEN")).SetValue(NumeroListaPresentes(QStringLiteral("0")));
    qr_SgLis->Open();
    qr_SgLis->Append();
    // The candidate numbers are checked in the list's own form (blanks on the left), so a
    // counter behind the stored lists never hands out a number in use.
    double numero = 0;
    try {
        numero = ObtemProximoCodigoUni(false, QStringLiteral("SLI"), QStringLiteral("Lista Pres.Cliente"), qr_SgLis,
                                       QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), filial, 10, true,
                                       QStringLiteral("ZV_SLI"), Conexao(), QLatin1Char(' '));
    } catch (...) {
        // The row was appended before the number was asked for, so it is taken back on an error as
        // well as on a number below 1.
        qr_SgLis->Cancel();
        throw;
    }
    if (numero < 1) {
        qr_SgLis->Cancel();
        return numero;
    }
    qr_SgLis->FieldByName(QStringLiteral("CODFIL")).SetValue(filial);
    // The code arrives as a double and goes through qint64, so that it is written as plain digits,
    // without decimals or an exponent, before being padded.
    qr_SgLis->FieldByName(QStringLiteral("SEQUEN")).SetValue(NumeroListaPresentes(QString::number(qint64(numero))));
    qr_SgLis->FieldByName(QStringLiteral("SIGNAT")).SetValue(1);
    return numero;
}

// Reads the stored rows, so items added on screen but not yet saved do not count. COALESCE turns
// the null maximum of an empty list into 0.
int TdmSgLis::MaiorItem(const QString& filial, const QString& numero)
{
    TZQuery q(m_conexao);
    q.SQL().Assign({QStringLiteral("SELECT COALESCE(MAX(ISL.NUMITE),0) AS NUMITE"), QStringLiteral("  FROM ZV_ISL ISL"),
                    QStringLiteral(" WHERE ISL.CODFIL = :CODFIL AND ISL.SEQUEN = :SEQUEN")});
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    q.ParamByName(QStringLiteral("SEQUEN")).SetValue(numero);
    q.Open();
    return int(q.FieldByName(QStringLiteral("NUMITE")).AsInteger());
}

bool TdmSgLis::LeReferencia(const QString& referencia, TItemGrade& item)
{
    qr_Referencia->Close();
    qr_Referencia->ParamByName(QStringLiteral("REFPRO")).SetValue(referencia);
    qr_Referencia->Open();
    const bool achou = !qr_Referencia->IsEmpty();
    // When nothing is found, item keeps its earlier contents, so the result has to be tested
    // before it is used. If several rows share the reference, the first one is taken.
    if (achou) {
        auto v = [this](const char* c) { return qr_Referencia->FieldByName(QString::fromLatin1(c)).Value(); };
        item.filmat = v("FILMAT").toString();
        item.codmat = v("CODMAT").toString();
        item.codcor = v("CODCOR").toInt();
        item.codtam = v("CODTAM").toInt();
        item.desmat = v("DESMAT");
        item.espmat = v("ESPMAT");
        item.nomdiv = v("NOMDIV");
        item.nomsub = v("NOMSUB");
    }
    qr_Referencia->Close();
    return achou;
}

void TdmSgLis::PreencheItem(const TItemGrade& item)
{
    TZQuery& i = *qr_IItem;
    // A row already in insert or edit keeps its state; calling Edit is needed just from browse.
    if (i.State() == TZDataSetState::dsBrowse)
        i.Edit();
    // An empty SEQUEN marks a row that is new. A row that has its key keeps its NUMITE when the
    // product is changed, and no number is used up.
    if (i.FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed().isEmpty()) {
        i.FieldByName(QStringLiteral("CODFIL")).SetValue(qr_SgLis->FieldByName(QStringLiteral("CODFIL")).Value());
        i.FieldByName(QStringLiteral("SEQUEN")).SetValue(qr_SgLis->FieldByName(QStringLiteral("SEQUEN")).Value());
        i.FieldByName(QStringLiteral("NUMITE")).SetValue(ContadorItens.Proximo());
    }
    i.FieldByName(QStringLiteral("FILMAT")).SetValue(item.filmat);
    i.FieldByName(QStringLiteral("CODMAT")).SetValue(item.codmat);
    i.FieldByName(QStringLiteral("CODCOR")).SetValue(item.codcor);
    i.FieldByName(QStringLiteral("CODTAM")).SetValue(item.codtam);
    // The names, with their fields writable for the moment.
    const QVariant nomes[] = {item.desmat, item.espmat, item.nomdiv, item.nomsub};
    const char* campos[] = {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"};
    for (int k = 0; k < 4; ++k) {
        TZField& f = i.FieldByName(QString::fromLatin1(campos[k]));
        f.ReadOnly = false;
        f.SetValue(nomes[k]);
        f.ReadOnly = true;
    }
}

int TdmSgLis::ContaReferencia(const QString& referencia) const
{
    const TZQuery& i = *qr_IItem;
    if (!i.Active())
        return 0;
    // Rows are read by index, which leaves the cursor and a row being edited where they are. The
    // count includes the current row, if it already holds the reference.
    const int coluna = i.IndiceCampo(QStringLiteral("REFPRO"));
    int n = 0;
    for (int l = 0; l < i.RecordCount(); ++l)
        if (i.ValorLinha(l, coluna).toString().trimmed() == referencia.trimmed())
            ++n;
    return n;
}

void TdmSgLis::GravaLista()
{
    // Posts what is still being edited, since a row left in edit would not be part of the updates
    // applied below.
    qr_SgLis->CheckBrowseMode();
    try {
        qr_IItem->CheckBrowseMode();
    } catch (const EAbort&) {
        // A row without a reference went away.
    }
    TTransacaoEscopo transacao(Conexao());
    const bool propria = transacao.Abriu();
    // The header goes first because the items refer to it by CODFIL and SEQUEN. An error here or
    // in the items skips the commit and the CommitUpdates below, so the changes can be saved
    // again.
    qr_SgLis->ApplyUpdates();
    qr_IItem->ApplyUpdates();
    transacao.Commit();
    // In this transaction the changes were left pending until the commit.
    if (propria) {
        qr_SgLis->CommitUpdates();
        qr_IItem->CommitUpdates();
    }
}

void TdmSgLis::Fecha()
{
    for (TZQuery* q : {qr_SgLis, qr_IItem}) {
        // Cancels a row still being typed, so that closing cannot post it.
        if (q->State() != TZDataSetState::dsBrowse && q->Active())
            q->Cancel();
        q->Close();
    }
}
