/*
 * Replaces the discounts stored in ZV_DXG for the grade items a filter selects with the list typed
 * into Descontos. AbreDescontos starts the list afresh, each posted row is checked in BeforePost,
 * and Renumera writes the branch and number into every row; Programa reads both from the rows, so
 * Renumera comes before it. Programa then deletes the old discounts and inserts the new ones in
 * one transaction through qrDim_Deleta, not through the cached updates of Descontos. The DELETE
 * and the INSERT take their item conditions from the same helper, so both follow the same filter.
 */
#include "ZVDRJDES.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarObject.h"

TdmReajManualDesc* dmReajManualDesc = nullptr;

TdmReajManualDesc* CriaDmReajManualDesc()
{
    if (!dmReajManualDesc)
        dmReajManualDesc = new TdmReajManualDesc();
    return dmReajManualDesc;
}

static TRegistraCriacaoInicial s_registro(300, "dmReajManualDesc", [](QObject*) -> QObject* { return CriaDmReajManualDesc(); });

namespace {
TZQuery* Nova(const char* nome, QObject* dono)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}

bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// Null, or a blank text.
bool Nulo(const QVariant& v)
{
    // Only a text can be blank here; a numeric zero is a value, so a discount of 0 passes this
    // test and is left to the field's MinValue.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// The conditions on the grade items (view TV_IPR, alias IPR) of the filters that take part.
void CondicoesProduto(TSqlAdd& s, const TFiltroReajManualDesc& f)
{
    // Each line starts with AND, so the caller must already have written a WHERE. In reference
    // mode the early return leaves out every other filter, even those still filled in.
    if (f.porReferencia) {
        s.AdicionaLinhaValor(QStringLiteral("   AND IPR.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), f.referencia.trimmed());
        return;
    }
    if (Preenchido(f.inicia))
        s.AdicionaLinhaValor(QStringLiteral("   AND IPR.DESMAT LIKE :INICIA"), QStringLiteral("INICIA"), f.inicia + QLatin1Char('%'));
    // The description followed by ESPMAT, each taken as empty when null.
    if (Preenchido(f.contem))
        s.AdicionaLinhaValor(QStringLiteral("   AND COALESCE(IPR.DESMAT, '') || COALESCE(IPR.ESPMAT, '') LIKE :CONTEM"),
                             QStringLiteral("CONTEM"), QLatin1Char('%') + f.contem + QLatin1Char('%'));
    if (Preenchido(f.divisao))
        s.AdicionaLinhaValor(QStringLiteral("   AND IPR.ITEDIV LIKE :ITEDIV"), QStringLiteral("ITEDIV"), f.divisao + QLatin1Char('%'));
    if (Preenchido(f.subdivisao))
        s.AdicionaLinhaValor(QStringLiteral("   AND IPR.ITESUB LIKE :ITESUB"), QStringLiteral("ITESUB"), f.subdivisao + QLatin1Char('%'));
    if (f.produtor && Preenchido(f.filMar) && Preenchido(f.codMar))
        s.AdicionaLinhaValores(QStringLiteral("   AND IPR.FILMAR = :FILMAR AND IPR.CODMAR = :CODMAR"),
                               {{QStringLiteral("FILMAR"), f.filMar}, {QStringLiteral("CODMAR"), f.codMar}});
    if (f.departamento)
        s.AdicionaLinhaValor(QStringLiteral("   AND IPR.DEPART = :DEPART"), QStringLiteral("DEPART"), f.codDepartamento);
    for (int i = 0; i < 4; ++i)
        if (f.classe[i])
            s.AdicionaLinhaValor(QStringLiteral("   AND IPR.CLASS%1 = :CLASS%1").arg(i + 1), QStringLiteral("CLASS%1").arg(i + 1),
                                 f.codClasse[i]);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Rules of the run

TChecagemDescontos ConfereFiltroDescontos(const TFiltroReajManualDesc& f)
{
    // Reference mode needs no supplier. Otherwise both parts of the supplier key must be filled,
    // whatever other filters are given, because MontaExclusao and MontaInclusao bind them
    // unconditionally in that mode.
    if (f.porReferencia)
        return Preenchido(f.referencia) ? TChecagemDescontos::Ok : TChecagemDescontos::SemReferencia;
    return Preenchido(f.filFor) && Preenchido(f.codFor) ? TChecagemDescontos::Ok : TChecagemDescontos::SemFornecedor;
}

bool BuscaDescontosDemorada(const TFiltroReajManualDesc& f) { return !f.porReferencia && f.inicia.trimmed().size() < 3; }

// Gathers both complaints instead of stopping at the first: a null discount with type 3 gives one
// message, two nulls give both. An empty result means the row may be posted.
QString ConfereLinhaDesconto(const QVariant& desconto, const QVariant& tipo)
{
    QString r;
    if (Nulo(desconto))
        r += QStringLiteral("Informe o desconto!\r");
    if (Nulo(tipo))
        r += QStringLiteral("Informe o tipo de desconto!\r");
    return r;
}

// ---------------------------------------------------------------------------------------
// The data module

TdmReajManualDesc::TdmReajManualDesc(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmReajManualDesc"));
    Descontos = Nova("Descontos", this);
    // The condition on a null CODFIL keeps discounts already stored for a branch out of the list;
    // Renumera fills CODFIL in later.
    Descontos->SQL().Add(QStringLiteral("SELECT * FROM ZV_DXG WHERE CODFIL IS NULL"));
    Descontos->CachedUpdates = true;
    UpdateSQLDescontos = new TZELVARUpdateSQL(this);
    UpdateSQLDescontos->setObjectName(QStringLiteral("UpdateSQLDescontos"));
    Descontos->SetUpdateObject(UpdateSQLDescontos);
    Descontos->BeforePost = [](TZQuery& q) {
        const QString mensagem = ConfereLinhaDesconto(q.FieldByName(QStringLiteral("DESCON")).Value(),
                                                      q.FieldByName(QStringLiteral("TIPDES")).Value());
        if (mensagem.isEmpty())
            return;
        MostraMensagem(mensagem, QStringLiteral("Erro"), 0);
        // Throwing from BeforePost stops the post, so the row stays in edit; EAbort ends the
        // operation without a second message.
        throw EAbort();
    };
    qrDim_Deleta = Nova("qrDim_Deleta", this);
    CFG = Nova("CFG", this);
    CFG->SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4,"));
    CFG->SQL().Add(QStringLiteral("       COALESCE(LENGTH(TRIM(CLASS1)), 0) AS TAMCL1, COALESCE(LENGTH(TRIM(CLASS2)), 0) AS TAMCL2,"));
    CFG->SQL().Add(QStringLiteral("       COALESCE(LENGTH(TRIM(CLASS3)), 0) AS TAMCL3, COALESCE(LENGTH(TRIM(CLASS4)), 0) AS TAMCL4"));
    CFG->SQL().Add(QStringLiteral("  FROM ZV_CFG"));
    Marca = Nova("Marca", this);
    Marca->SQL().Add(QStringLiteral("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR"));
}

TdmReajManualDesc::~TdmReajManualDesc()
{
    if (dmReajManualDesc == this)
        dmReajManualDesc = nullptr;
}

int TdmReajManualDesc::TamanhoClasse(int n) const
{
    if (n < 1 || n > 4 || !CFG->Active() || CFG->IsEmpty())
        return 0;
    return static_cast<int>(CFG->FieldByName(QStringLiteral("TAMCL%1").arg(n)).AsInteger());
}

QString TdmReajManualDesc::NomeClasse(int n) const
{
    if (TamanhoClasse(n) <= 0)
        return QStringLiteral("Classe %1").arg(n);
    return CFG->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString().trimmed();
}

// An unknown key gives an empty name. The query is closed on the way in as well, so the new
// parameters take effect on opening.
QString TdmReajManualDesc::NomeProdutor(const QString& filial, const QString& codigo)
{
    TZQuery* q = Marca;
    q->Close();
    q->ParamByName(QStringLiteral("FILMAR")).SetAsString(filial);
    q->ParamByName(QStringLiteral("CODMAR")).SetAsString(codigo);
    q->Open();
    const QString nome = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOMCLI")).AsString();
    q->Close();
    return nome;
}

void TdmReajManualDesc::AbreDescontos()
{
    TZQuery* d = Descontos;
    if (d->Active()) {
        if (d->State() != TZDataSetState::dsBrowse)
            d->Cancel();
        d->CancelUpdates();
    }
    d->Close();
    d->Open();
    // The settings are applied to the fields of the freshly opened list. The number stays
    // read-only for the user; Renumera lifts that while it runs.
    TZField& numero = d->FieldByName(QStringLiteral("NUMDES"));
    numero.DisplayLabel = QStringLiteral("N.");
    numero.ReadOnly = true;
    TZField& desconto = d->FieldByName(QStringLiteral("DESCON"));
    desconto.DisplayLabel = QStringLiteral("% de Desconto");
    ConfiguraCampoNumerico(&desconto, 10, 2, false, 0);
    // Typed from 1 to 99.
    desconto.MinValue = 1;
    desconto.MaxValue = 99;
    d->FieldByName(QStringLiteral("TIPDES")).DisplayLabel = QStringLiteral("Descrição");
}

bool TdmReajManualDesc::TemAlteracoes() const
{
    const TZQuery* d = Descontos;
    if (!d->Active())
        return false;
    // Covers a row still in edit as well as posted rows waiting in the cache. Programa does not
    // empty that cache; AbreDescontos does.
    return d->State() == TZDataSetState::dsEdit || d->State() == TZDataSetState::dsInsert || d->UpdatesPending();
}

void TdmReajManualDesc::Renumera(TSequence& contador, const QString& filial)
{
    TZQuery* d = Descontos;
    // Settles a pending edit before the bookmark is taken. A row failing its check throws here,
    // before the controls are disabled, so nothing needs restoring.
    d->CheckBrowseMode();
    const TZBookmark marca = d->GetBookmark();
    d->DisableControls();
    TZField& numero = d->FieldByName(QStringLiteral("NUMDES"));
    // A row that fails its check stays current, its edit undone.
    struct Volta {
        TZQuery* d;
        TZField& numero;
        TZBookmark marca;
        bool feito = false;
        // Runs on the normal end and also when a post throws, so the number field does not stay
        // writable nor the controls disabled. The bookmark is used only after a complete pass.
        ~Volta()
        {
            numero.ReadOnly = true;
            if (d->State() != TZDataSetState::dsBrowse)
                d->Cancel();
            if (feito && !marca.Vazio())
                d->GotoBookmark(marca);
            d->EnableControls();
        }
    } volta{d, numero, marca};
    numero.ReadOnly = false;
    // Each pass counts from the start again, so the numbers follow the current order of the list
    // and gaps left by deleted rows close.
    contador.Inicia(0);
    for (d->First(); !d->Eof(); d->Next()) {
        // Inicializa: the run's branch and the next number, posted (and so checked).
        d->Edit();
        d->FieldByName(QStringLiteral("CODFIL")).SetAsString(filial);
        numero.SetAsInteger(contador.Proximo());
        d->Post();
    }
    volta.feito = true;
}

void TdmReajManualDesc::MontaExclusao(const TFiltroReajManualDesc& f)
{
    // The same query object holds the DELETE and then the INSERT, so each statement must be run
    // before the other is built.
    TSqlAdd s(qrDim_Deleta);
    s.AdicionaLinha(QStringLiteral("DELETE FROM ZV_DXG"));
    s.AdicionaLinha(QStringLiteral(" WHERE 1 = 1"));
    // In reference mode the discounts of every supplier of the items go.
    if (!f.porReferencia)
        s.AdicionaLinhaValores(QStringLiteral("   AND FILFOR = :FILFOR AND CODFOR = :CODFOR"),
                               {{QStringLiteral("FILFOR"), f.filFor}, {QStringLiteral("CODFOR"), f.codFor}});
    s.AdicionaLinha(QStringLiteral("   AND (FILMAT, CODMAT, CODCOR, CODTAM) IN"));
    s.AdicionaLinha(QStringLiteral("       (SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TV_IPR IPR"));
    // This condition gives the AND lines of CondicoesProduto a WHERE to follow, and the alias IPR
    // above is the one those lines use.
    s.AdicionaLinha(QStringLiteral("         WHERE FILMAT IS NOT NULL"));
    CondicoesProduto(s, f);
    s.AdicionaLinha(QStringLiteral("       )"));
}

// The selected grade items joined with their supplier links, with one discount of the list
// (its values bound as :CODFIL, :NUMDES, :DESCON, :TIPDES). An item without a supplier link
// gets nothing.
void TdmReajManualDesc::MontaInclusao(const TFiltroReajManualDesc& f)
{
    TSqlAdd s(qrDim_Deleta);
    s.AdicionaLinha(QStringLiteral("INSERT INTO ZV_DXG (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, CODFIL, NUMDES, DESCON, TIPDES)"));
    s.AdicionaLinha(QStringLiteral("SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, PXF.FILFOR, PXF.CODFOR,"));
    // The casts give the bound values definite types in the select list. NUMDES has three digits,
    // so a list can be numbered up to 999.
    s.AdicionaLinha(QStringLiteral("       CAST(:CODFIL AS VARCHAR(3)), CAST(:NUMDES AS NUMERIC(3)), CAST(:DESCON AS NUMERIC(5,2)),"));
    s.AdicionaLinha(QStringLiteral("       CAST(:TIPDES AS NUMERIC(6))"));
    s.AdicionaLinha(QStringLiteral("  FROM TV_IPR IPR INNER JOIN ZV_PXF PXF ON PXF.FILMAT = IPR.FILMAT AND PXF.CODMAT = IPR.CODMAT"));
    s.AdicionaLinha(QStringLiteral("                                       AND PXF.CODCOR = IPR.CODCOR AND PXF.CODTAM = IPR.CODTAM"));
    s.AdicionaLinha(QStringLiteral(" WHERE 1 = 1"));
    // In reference mode every supplier link of the item gets the discounts: one item with three
    // suppliers and a list of two discounts yields six rows, three per execution.
    if (!f.porReferencia)
        s.AdicionaLinhaValores(QStringLiteral("   AND PXF.FILFOR = :FILFOR AND PXF.CODFOR = :CODFOR"),
                               {{QStringLiteral("FILFOR"), f.filFor}, {QStringLiteral("CODFOR"), f.codFor}});
    CondicoesProduto(s, f);
}

// Returns true when the list was empty, in which case the old discounts were deleted and none
// inserted. The filter is not checked here, so ConfereFiltroDescontos has to pass beforehand.
bool TdmReajManualDesc::Programa(const TFiltroReajManualDesc& f)
{
    TZQuery* d = Descontos;
    d->CheckBrowseMode();
    const bool vazia = d->IsEmpty();
    TZQuery* q = qrDim_Deleta;
    TTransacaoEscopo transacao(q->Connection());
    MontaExclusao(f);
    // Deleting first keeps the old rows from mixing with the new ones, and sharing the transaction
    // means they are gone only if every insert also succeeds.
    q->ExecSQL();
    if (!vazia) {
        // The statement is built once and only the four list values change per run; the filter's
        // parameters keep their values between executions.
        MontaInclusao(f);
        const int codfil = d->IndiceCampo(QStringLiteral("CODFIL")), numdes = d->IndiceCampo(QStringLiteral("NUMDES"));
        const int descon = d->IndiceCampo(QStringLiteral("DESCON")), tipdes = d->IndiceCampo(QStringLiteral("TIPDES"));
        // Rows are read by index from memory, so the cursor of the list stays where it is.
        for (int i = 0; i < d->RecordCount(); ++i) {
            q->ParamByName(QStringLiteral("CODFIL")).SetValue(d->ValorLinha(i, codfil));
            q->ParamByName(QStringLiteral("NUMDES")).SetValue(d->ValorLinha(i, numdes));
            q->ParamByName(QStringLiteral("DESCON")).SetValue(d->ValorLinha(i, descon));
            q->ParamByName(QStringLiteral("TIPDES")).SetValue(d->ValorLinha(i, tipdes));
            q->ExecSQL();
        }
    }
    transacao.Commit();
    return vazia;
}
