/*
 * Loads, edits, copies and stores the prices collected from competitors, kept in ZV_CNC against
 * the price rows of a list. AbrePesquisa reads one competitor and list into the cached set
 * Pesquisa, where edits wait in memory. A new reference goes through AbreItem, then AbrePrecoItem,
 * then PreencheItem, because each step reads the row the previous one left open. PrecoDigitado
 * marks changed rows in VIRTUAL, and Grava moves the prices of marked rows into their stored
 * columns before writing the set in one transaction. CopiaItens bypasses the cached set and
 * inserts directly in the database.
 */
#include "Zvdlccnc.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QScopeGuard>

// Null until CriaDmLctoConc runs and again once that instance is destroyed, so it can be tested
// before use.
TdmLctoConc* dmLctoConc = nullptr;

TdmLctoConc* CriaDmLctoConc()
{
    if (!dmLctoConc)
        dmLctoConc = new TdmLctoConc();
    return dmLctoConc;
}

// Registered during static initialisation. The lambda ignores the object it receives and goes
// through CriaDmLctoConc, so an instance that already exists is reused.
static TRegistraCriacaoInicial s_registro(300, "dmLctoConc", [](QObject*) -> QObject* { return CriaDmLctoConc(); });

namespace {
// The same "T" serves two flags: VIRTUAL for a row whose price is to be saved, and NOVO for a row
// appended since the read.
const QString kMarcado = QStringLiteral("T");
const QString kNovo = QStringLiteral("NOVO");
// AbrePesquisa makes these columns read-only, and PreencheItem copies them from the item found; a
// name added here must exist in both Pesquisa and LocalizaGrade.
const QStringList kDescritivos = {QStringLiteral("DESMAT"), QStringLiteral("ESPMAT"), QStringLiteral("ITEDIV"), QStringLiteral("ITESUB")};

TZQuery* Nova(const char* nome, QObject* dono)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}

TZField& Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }

// Writes a column of the current row even while it is kept read-only.
void Escreve(TZQuery* q, const QString& nome, const QVariant& valor)
{
    TZField& campo = q->FieldByName(nome);
    const bool somenteLeitura = campo.ReadOnly;
    campo.ReadOnly = false;
    // The guard puts the flag back even when SetValue throws, so a refused value cannot leave the
    // column open to typing.
    const auto volta = qScopeGuard([&campo, somenteLeitura] { campo.ReadOnly = somenteLeitura; });
    campo.SetValue(valor);
}

void Escreve(TZQuery* q, const char* nome, const QVariant& valor) { Escreve(q, QString::fromLatin1(nome), valor); }

// Blank text is not null here; Vazio adds that case for strings only, so a numeric 0 counts as
// filled in both.
bool Nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }
// A text that is null or blank.
bool Vazio(const QVariant& v) { return Nulo(v) || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()); }
} // namespace

// ---------------------------------------------------------------------------------------
// Rules

TChecagemConcorrencia ConfereBuscaConcorrencia(const TEscolhaConcorrencia& origem, const TEscolhaConcorrencia& destino,
                                               bool copiando)
{
    // The first failing check decides the answer, so the order of the tests is the order in which
    // the user is told of gaps.
    if (origem.textoConcorrente.isEmpty())
        return TChecagemConcorrencia::SemConcorrente;
    if (origem.textoTabela.isEmpty())
        return TChecagemConcorrencia::SemTabela;
    if (copiando && destino.textoConcorrente.isEmpty())
        return TChecagemConcorrencia::SemConcorrenteDestino;
    if (copiando && destino.textoTabela.isEmpty())
        return TChecagemConcorrencia::SemTabelaDestino;
    // This also runs when not copying. An empty destination cannot match there, because both
    // origin texts are known to be filled by now. The texts are compared, not the codes.
    if (origem.textoConcorrente == destino.textoConcorrente && origem.textoTabela == destino.textoTabela)
        return TChecagemConcorrencia::Iguais;
    return TChecagemConcorrencia::Ok;
}

// A mark is never taken back: "T" stays "T" even if the old price is typed again. A blank mark, as
// on an appended row, becomes "T" whatever the price. With "F", typing 12,50 over 12,50 keeps "F",
// while 13,00 over 12,50 gives "T".
QString MarcaPrecoConcorrencia(const QString& marca, const QString& precoDigitado, const QString& precoAtual)
{
    if (marca == kMarcado || marca.trimmed().isEmpty())
        return kMarcado;
    return precoDigitado != precoAtual ? kMarcado : marca;
}

// A future date is brought back to today: with hoje on the 10th, the 12th gives the 10th and the
// 8th stays. An invalid date sorts before valid ones and is returned unchanged.
QDate DataColetaValida(const QDate& data, const QDate& hoje) { return data > hoje ? hoje : data; }

// ---------------------------------------------------------------------------------------
// The data module

TdmLctoConc::TdmLctoConc(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmLctoConc"));
    Tabpre = Nova("Tabpre", this);
    Tabpre->SQL().Add(QStringLiteral("SELECT CODFIL, CODPRE, DESPRE FROM ZV_TPR ORDER BY DESPRE, CODFIL, CODPRE"));

    Pesquisa = Nova("Pesquisa", this);
    // The current price comes three times: PRECO1 is the one typed over, PRECOA keeps the value
    // read with null as 0, and PREATU keeps the null that tells PreparaLinhas a row was never
    // collected. VIRTUAL starts as "F", so rows read are unmarked rather than blank.
    Pesquisa->SQL().Assign(
        {QStringLiteral("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, CNC.CODFIL, CNC.SEQUEN, CNC.CODCNC, LTRIM(RTRIM(IPR.REFPRO)) AS VIRTUAL2,"),
         QStringLiteral("       COALESCE(CNC.PREATU, 0) AS PRECOA, CNC.DATATU, CNC.PREANT, CNC.DATANT, CNC.PREATU,"),
         QStringLiteral("       COALESCE(CNC.PREATU, 0) AS PRECO1, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB,"),
         QStringLiteral("       IPR.FILMAT, IPR.CODMAT"),
         QStringLiteral("  FROM ZV_CNC CNC INNER JOIN ZV_PRE PRE ON CNC.CODFIL = PRE.FILPRE AND CNC.SEQUEN = PRE.SEQUEN"),
         QStringLiteral("                  INNER JOIN TV_IPR IPR ON IPR.FILMAT = PRE.FILMAT AND IPR.CODMAT = PRE.CODMAT"),
         QStringLiteral("                                       AND IPR.CODCOR = PRE.CODCOR AND IPR.CODTAM = PRE.CODTAM"),
         QStringLiteral(" WHERE CNC.CODCNC = :CODCNC AND CNC.CODFIL = :FILPRE AND PRE.CODPRE = :CODPRE"),
         QStringLiteral(" ORDER BY IPR.REFPRO")});
    // Edits stay in memory until Grava applies them, which is what lets FechaPesquisa throw them
    // away.
    Pesquisa->CachedUpdates = true;
    Pesquisa->KeyFields = QStringLiteral("CODFIL;SEQUEN;CODCNC");
    // NOVO exists only in memory and is in none of the SQL statements. Rows read get "F"; the
    // handler below sets "T" on appended ones.
    Pesquisa->AdicionaCampoMemoria(kNovo, QMetaType::QString, QStringLiteral("F"), 1);
    Pesquisa->OnNewRecord = [](TZQuery& q) { q.DefineValorMemoria(q.LinhaAtual(), q.IndiceCampo(kNovo), kMarcado); };
    UpdateSQL = new TZELVARUpdateSQL(this);
    UpdateSQL->setObjectName(QStringLiteral("UpdateSQL"));
    // The stored row is found by the key as it was read, because PreencheItem can give an edited
    // row another CODFIL and SEQUEN, which the update then writes.
    const QString chaveAntiga = QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND CODCNC = :OLD_CODCNC");
    UpdateSQL->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_CNC SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, CODCNC = :CODCNC,"),
                                 QStringLiteral("       PREATU = :PREATU, DATATU = :DATATU, PREANT = :PREANT, DATANT = :DATANT"),
                                 chaveAntiga});
    UpdateSQL->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_CNC (CODFIL, SEQUEN, CODCNC, PREATU, DATATU, PREANT, DATANT)"),
                                 QStringLiteral("VALUES (:CODFIL, :SEQUEN, :CODCNC, :PREATU, :DATATU, :PREANT, :DATANT)")});
    UpdateSQL->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_CNC"), chaveAntiga});
    Pesquisa->SetUpdateObject(UpdateSQL);

    // Only the target list's rows take the copy: its branch and its code.
    Concor = Nova("Concor", this);
    // Origin and target price rows are paired by the four item columns, since each list has its
    // own SEQUEN. Only the key is inserted, not prices or dates. The first NOT EXISTS skips items
    // the target already has, the second a row with the very same key. If the origin has items A
    // and B and the target has B, only A is added.
    Concor->SQL().Assign(
        {QStringLiteral("INSERT INTO ZV_CNC (CODFIL, SEQUEN, CODCNC)"),
         QStringLiteral("SELECT PRE2.FILPRE, PRE2.SEQUEN, CAST(:CODCNC2 AS NUMERIC(6))"),
         QStringLiteral("  FROM ZV_CNC CNC1"),
         QStringLiteral(" INNER JOIN ZV_PRE PRE1 ON PRE1.FILPRE = CNC1.CODFIL AND PRE1.SEQUEN = CNC1.SEQUEN"),
         QStringLiteral(" INNER JOIN ZV_PRE PRE2 ON PRE2.FILMAT = PRE1.FILMAT AND PRE2.CODMAT = PRE1.CODMAT"),
         QStringLiteral("                       AND PRE2.CODCOR = PRE1.CODCOR AND PRE2.CODTAM = PRE1.CODTAM"),
         QStringLiteral("                       AND PRE2.FILPRE = :FILPRE2 AND PRE2.CODPRE = :CODPRE2"),
         QStringLiteral(" WHERE CNC1.CODCNC = :CODCNC1 AND CNC1.CODFIL = :FILPRE1 AND PRE1.CODPRE = :CODPRE1"),
         QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ZV_CNC CNC2"),
         QStringLiteral("                    INNER JOIN ZV_PRE P2 ON P2.FILPRE = CNC2.CODFIL AND P2.SEQUEN = CNC2.SEQUEN"),
         QStringLiteral("                   WHERE CNC2.CODCNC = :CODCNC2 AND CNC2.CODFIL = :FILPRE2 AND P2.CODPRE = :CODPRE2"),
         QStringLiteral("                     AND P2.FILMAT = PRE1.FILMAT AND P2.CODMAT = PRE1.CODMAT"),
         QStringLiteral("                     AND P2.CODCOR = PRE1.CODCOR AND P2.CODTAM = PRE1.CODTAM)"),
         QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ZV_CNC CNC3"),
         QStringLiteral("                   WHERE CNC3.CODFIL = PRE2.FILPRE AND CNC3.SEQUEN = PRE2.SEQUEN AND CNC3.CODCNC = :CODCNC2)")});

    LocalizaGrade = Nova("LocalizaGrade", this);
    // The outer join keeps an item that has no balance row in the branch; its QTDEST is then null.
    LocalizaGrade->SQL().Assign(
        {QStringLiteral("SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB,"),
         QStringLiteral("       IPR.ITEDIV, IPR.ITESUB, IPR.CUSREP, SAL.QTDEST"),
         QStringLiteral("  FROM TV_IPR IPR LEFT OUTER JOIN ZV_SAL SAL ON SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT"),
         QStringLiteral("       AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM AND SAL.CODFIL = :CODFIL AND SAL.CODMUL = 0"),
         QStringLiteral(" WHERE IPR.REFPRO = :REFERENCIA")});

    Precos = Nova("Precos", this);
    // The FILPRE and SEQUEN found here become the CODFIL and SEQUEN of the ZV_CNC row, so an item
    // without a price row in the list has no key to be stored under.
    Precos->SQL().Assign({QStringLiteral("SELECT FILPRE, SEQUEN, PRECOV FROM ZV_PRE"),
                          QStringLiteral(" WHERE FILPRE = :FILPRE AND CODPRE = :CODPRE AND FILMAT = :FILMAT AND CODMAT = :CODMAT"),
                          QStringLiteral("   AND CODCOR = :CODCOR AND CODTAM = :CODTAM")});
}

TdmLctoConc::~TdmLctoConc()
{
    // Another instance being destroyed must not clear the pointer to the shared one.
    if (dmLctoConc == this)
        dmLctoConc = nullptr;
}

void TdmLctoConc::AbreTabpre()
{
    Tabpre->Close();
    Tabpre->Open();
}

// Returns the number of rows inserted, 0 when the target already has every item that could be
// copied. Running it twice is harmless to the count of rows, since the second run finds them all
// present.
int TdmLctoConc::CopiaItens(const TEscolhaConcorrencia& origem, const TEscolhaConcorrencia& destino)
{
    TZQuery* q = Concor;
    for (const auto& [nome, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"CODCNC1", origem.concorrente}, {"FILPRE1", origem.filPre}, {"CODPRE1", origem.codPre},
             {"CODCNC2", destino.concorrente}, {"FILPRE2", destino.filPre}, {"CODPRE2", destino.codPre}})
        q->ParamByName(QString::fromLatin1(nome)).SetValue(valor);
    TTransacaoEscopo transacao(q->Connection());
    const int linhas = q->ExecSQL();
    transacao.Commit();
    return linhas;
}

void TdmLctoConc::AbrePesquisa(const TEscolhaConcorrencia& escolha)
{
    TZQuery* q = Pesquisa;
    // Unsaved edits of the previous search are dropped here, so a caller that wants them must run
    // Grava first.
    FechaPesquisa();
    q->ParamByName(QStringLiteral("CODCNC")).SetValue(escolha.concorrente);
    q->ParamByName(QStringLiteral("FILPRE")).SetValue(escolha.filPre);
    q->ParamByName(QStringLiteral("CODPRE")).SetValue(escolha.codPre);
    q->Open();
    // PrecoDigitado compares prices by their PRECO1 display text, so the format given here also
    // affects what counts as a changed price.
    for (const char* c : {"PRECOA", "PREANT", "PRECO1"})
        ConfiguraCampoNumerico(&Campo(q, c), 10, 2, false, 0);
    for (const QString& c : kDescritivos)
        q->FieldByName(c).ReadOnly = true;
    Campo(q, "REFPRO").DisplayLabel = QStringLiteral("Referência");
    Campo(q, "PRECO1").DisplayLabel = QStringLiteral("Preço");
}

void TdmLctoConc::FechaPesquisa()
{
    TZQuery* q = Pesquisa;
    // The row being edited is cancelled first, then the changes already posted to the cache. A
    // closed set skips both.
    if (q->Active()) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    q->Close();
}

void TdmLctoConc::IncluiLinha()
{
    // The new row gets NOVO from OnNewRecord but no mark; if no price is ever typed, PreparaLinhas
    // removes it before the save.
    Pesquisa->Append();
}

// Reads the rows by index, so the cursor and the row being edited are not disturbed. The current
// row is skipped, or it would match itself. Blanks around the text are ignored but case is not,
// and an empty reference matches another row that has none.
bool TdmLctoConc::ReferenciaRepetida(const QString& referencia) const
{
    const TZQuery* q = Pesquisa;
    const int ref = q->IndiceCampo(QStringLiteral("REFPRO"));
    const QString procurada = referencia.trimmed();
    for (int i = 0; i < q->RecordCount(); ++i)
        if (i != q->LinhaAtual() && q->ValorLinha(i, ref).toString().trimmed() == procurada)
            return true;
    return false;
}

// The current branch only selects the stock balance, not the item. On success LocalizaGrade stays
// open on the item for AbrePrecoItem and PreencheItem.
bool TdmLctoConc::AbreItem(const QString& referencia)
{
    TZQuery* q = LocalizaGrade;
    q->Close();
    q->ParamByName(QStringLiteral("REFERENCIA")).SetAsString(referencia.trimmed());
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    q->Open();
    return !q->IsEmpty();
}

// Needs a prior AbreItem that returned true, as the item's key is taken from the current row of
// LocalizaGrade. Precos stays open for PreencheItem.
bool TdmLctoConc::AbrePrecoItem(const TEscolhaConcorrencia& lista)
{
    TZQuery* g = LocalizaGrade;
    TZQuery* q = Precos;
    q->Close();
    q->ParamByName(QStringLiteral("FILPRE")).SetValue(lista.filPre);
    q->ParamByName(QStringLiteral("CODPRE")).SetValue(lista.codPre);
    q->ParamByName(QStringLiteral("FILMAT")).SetValue(Campo(g, "FILMAT").AsString());
    q->ParamByName(QStringLiteral("CODMAT")).SetValue(Campo(g, "CODMAT").AsString());
    q->ParamByName(QStringLiteral("CODCOR")).SetValue(Campo(g, "CODCOR").AsInteger());
    q->ParamByName(QStringLiteral("CODTAM")).SetValue(Campo(g, "CODTAM").AsInteger());
    q->Open();
    return !q->IsEmpty();
}

// Call only after AbreItem and AbrePrecoItem both returned true. REFPRO and PRECO1 are not written
// here.
void TdmLctoConc::PreencheItem(qint64 concorrente, const QDate& coleta)
{
    TZQuery* q = Pesquisa;
    TZQuery* g = LocalizaGrade;
    TZQuery* p = Precos;
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    Escreve(q, "CODCNC", concorrente);
    for (const QString& c : kDescritivos)
        Escreve(q, c, g->FieldByName(c).Value());
    for (const char* c : {"FILMAT", "CODMAT"})
        Escreve(q, c, Campo(g, c).Value());
    Escreve(q, "CODFIL", Campo(p, "FILPRE").Value());
    Escreve(q, "SEQUEN", Campo(p, "SEQUEN").Value());
    // The list's own selling price stands in PREATU for now, so PrecoDigitado compares the typed
    // price with it; PreparaLinhas replaces it by PRECO1 on marked rows.
    Escreve(q, "PREATU", Campo(p, "PRECOV").Value());
    Escreve(q, "DATATU", QDateTime(coleta, QTime(0, 0)));
}

void TdmLctoConc::PrecoDigitado()
{
    TZQuery* q = Pesquisa;
    TZField& preco = Campo(q, "PRECO1");
    // The current price shown as the typed one is.
    const QString atual = TextoExibicaoCampo(preco, Campo(q, "PREATU").Value());
    // Comparing shown texts keeps differences too small to be displayed from marking the row.
    const QString marca = MarcaPrecoConcorrencia(Campo(q, "VIRTUAL").AsString(), preco.DisplayText(), atual);
    if (marca != Campo(q, "VIRTUAL").AsString())
        Escreve(q, "VIRTUAL", marca);
}

// Stops at the first incomplete row and makes it current, so the window can show where the gap is;
// an empty result means all rows passed. Unmarked rows are checked too. A price of 0 passes, as
// only null or blank fails. Grava does not repeat these checks.
QString TdmLctoConc::ConfereLinhas()
{
    TZQuery* q = Pesquisa;
    q->CheckBrowseMode();
    const int ref = q->IndiceCampo(QStringLiteral("REFPRO")), preco = q->IndiceCampo(QStringLiteral("PRECO1"));
    for (int i = 0; i < q->RecordCount(); ++i) {
        QString mensagem;
        if (Vazio(q->ValorLinha(i, ref)))
            mensagem = QStringLiteral("Preencha o campo referência");
        else if (Vazio(q->ValorLinha(i, preco)))
            mensagem = QStringLiteral("Preencha o campo preço");
        if (!mensagem.isEmpty()) {
            // Rows are indexed from 0 but RecNo counts from 1.
            q->SetRecNo(i + 1);
            return mensagem;
        }
    }
    return QString();
}

void TdmLctoConc::PreparaLinhas(const QDate& coleta)
{
    TZQuery* q = Pesquisa;
    // The loops below move the cursor through the whole set; the guard turns the controls back on
    // even if a Post throws.
    q->DisableControls();
    const auto volta = qScopeGuard([q] { q->EnableControls(); });
    for (int i = 0; i < q->RecordCount(); ++i) {
        q->SetRecNo(i + 1);
        if (Campo(q, "VIRTUAL").AsString() != kMarcado)
            continue;
        // The current price and date as read become the previous ones; a row never collected
        // takes the typed price as its previous one too. Read as they were read, so saving
        // again after a failure gives the same.
        const bool novo = q->FieldByName(kNovo).AsString() == kMarcado;
        const QVariant preco = Campo(q, "PRECO1").Value();
        // A row read with 10.00 and typed as 12.00 gets PREANT 10.00 and PREATU 12.00. A row read
        // with a null price gets 12.00 in both, since PRECOA would give 0 as its previous price.
        // New rows are excluded because their PREATU holds the list's selling price, not a
        // collected one.
        const bool coletada = !novo && !Nulo(Campo(q, "PREATU").OldValue());
        // A new row has no date as read, so it uses the one PreencheItem gave it. This must be
        // taken before DATATU is overwritten below.
        const QVariant dataAtual = novo ? Campo(q, "DATATU").Value() : Campo(q, "DATATU").OldValue();
        q->Edit();
        Escreve(q, "PREANT", coletada ? Campo(q, "PRECOA").Value() : preco);
        Escreve(q, "PREATU", preco);
        Escreve(q, "DATANT", dataAtual);
        Escreve(q, "DATATU", QDateTime(coleta, QTime(0, 0)));
        q->Post();
    }
    // New rows never marked are not stored.
    for (int i = q->RecordCount() - 1; i >= 0; --i) {
        // Going from the last row to the first, a deletion shifts only rows already visited. Rows
        // read carry "F" or "T" in VIRTUAL, so only appended ones can be blank.
        q->SetRecNo(i + 1);
        if (Vazio(Campo(q, "VIRTUAL").Value()))
            q->Delete();
    }
}

void TdmLctoConc::Grava(const QDate& coleta)
{
    TZQuery* q = Pesquisa;
    // Posts a row still being edited, so that its price is prepared and written with the others.
    q->CheckBrowseMode();
    PreparaLinhas(coleta);
    TTransacaoEscopo transacao(q->Connection());
    q->ApplyUpdates();
    transacao.Commit();
    // The cache is cleared only after the commit. If writing fails, the exception leaves before
    // this point with the changes still pending, and Grava can be called again.
    q->CommitUpdates();
    // The set is closed after a successful save; AbrePesquisa must run again before further
    // editing.
    q->Close();
}
