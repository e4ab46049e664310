/*
 * Keeps the general sale suggestion rules in a cached dataset, checks them and writes them to
 * ZV_CXG. AbreRegras loads the rows; the Define methods and RemoveProdutor change the current one
 * and post it to the cache, together with the names shown beside it. RegraAtual copies that row
 * into a plain structure, which VerificaRegraSugestaoVenda can judge without a database. Nothing
 * reaches the table until GravaRegras, and GeraTabelaSugestoes works from the database, so it sees
 * only rules already saved.
 */
#include "ZVDSUGVEN.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUSugestoesVenda.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QSize>

TdmSugVen* dmSugVen = nullptr;

TdmSugVen* CriaDmSugVen()
{
    if (!dmSugVen)
        dmSugVen = new TdmSugVen();
    return dmSugVen;
}

// Static, so its name doesn't clash with the s_registro of other units.
static TRegistraCriacaoInicial s_registro(300, "dmSugVen", [](QObject*) -> QObject* { return CriaDmSugVen(); });

namespace {
// Text made only of spaces counts as empty, but a numeric 0 doesn't, because it is compared as the
// text "0".
bool Vazio(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }
} // namespace

// ------------------------------------------------------------------ rules

QString VerificaRegraSugestaoVenda(const TRegraSugestaoVenda& regra)
{
    if (Vazio(regra.codcxg))
        return QStringLiteral("Selecione a referência");
    bool grupo = !Vazio(regra.depart) || (!Vazio(regra.filmar) && !Vazio(regra.codmar));
    for (const QVariant& c : regra.classes)
        grupo = grupo || !Vazio(c);
    return grupo ? QString() : QStringLiteral("Selecione uma Classe ou Produtor");
}

// Takes the height first but returns columns first: a height of 700 and a width of 1000 give
// QSize(2, 3). A panel smaller than one cell divides to 0 and is raised to 1.
QSize DimensaoGradeSugestoes(int altura, int largura)
{
    return QSize(qMax(1, largura / 470), qMax(1, altura / 210));
}

// ------------------------------------------------------------------ the data module

TdmSugVen::TdmSugVen(QObject* dono, TZConnection* conexao)
    : QObject(dono)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmSugVen"));
    auto nova = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    SugVen = nova("SugVen");
    // The outer join keeps rules without a producer in the list, while the inner join leaves out
    // rules whose item isn't in TV_IPR.
    SugVen->SQL().Assign(
        {QStringLiteral("SELECT CXG.*, IPR.NOMPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB, IPR.REFPRO, CLI.NOMCLI"),
         QStringLiteral("  FROM ZV_CXG CXG LEFT JOIN ZV_CLI CLI ON (CXG.FILMAR = CLI.FILCLI AND CXG.CODMAR = CLI.CODCLI)"),
         QStringLiteral("                  INNER JOIN TV_IPR IPR ON (IPR.FILMAT = CXG.FILCXG AND IPR.CODMAT = CXG.CODCXG"),
         QStringLiteral("                                        AND IPR.CODCOR = CXG.CORCXG AND IPR.CODTAM = CXG.TAMCXG)"),
         QStringLiteral(" WHERE CXG.FILMAT IS NULL AND CXG.CODMAT IS NULL"), QStringLiteral(" ORDER BY IPR.NOMPRO")});
    SugVen->CachedUpdates = true;
    SugVen->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    UpdateSugVen = new TZELVARUpdateSQL(this);
    UpdateSugVen->setObjectName(QStringLiteral("UpdateSugVen"));
    SugVen->SetUpdateObject(UpdateSugVen);
    // Only these columns are written, so the joined names can be changed in a row for display
    // without reaching the table. FILMAT and CODMAT aren't among them: a new rule stays bound to
    // no product and is found again by the WHERE above.
    UpdateSugVen->GeraComandos(QStringLiteral("ZV_CXG"), {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")},
                               {QStringLiteral("CODFIL"), QStringLiteral("FILMAR"), QStringLiteral("CODMAR"),
                                QStringLiteral("TIPMAR"), QStringLiteral("FILCXG"), QStringLiteral("CODCXG"),
                                QStringLiteral("CORCXG"), QStringLiteral("TAMCXG"), QStringLiteral("DEPART"),
                                QStringLiteral("CLASS1"), QStringLiteral("CLASS2"), QStringLiteral("CLASS3"),
                                QStringLiteral("CLASS4")});
    // SugVenAfterInsert.
    SugVen->AfterInsert = [](TZQuery& q) { q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual); };

    BuscaRef = nova("BuscaRef");
    BuscaRef->SQL().Assign({QStringLiteral("SELECT IPR.* FROM TV_IPR IPR"),
                            QStringLiteral(" WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT"),
                            QStringLiteral("   AND IPR.CODCOR = :CODCOR AND IPR.CODTAM = :CODTAM")});
    Marca = nova("Marca");
    Marca->SQL().Assign({QStringLiteral("SELECT MAR.NOMCLI FROM TV_MAR MAR"),
                         QStringLiteral(" WHERE MAR.FILCLI = :FILMAR AND MAR.CODCLI = :CODMAR")});
}

TdmSugVen::~TdmSugVen()
{
    if (dmSugVen == this)
        dmSugVen = nullptr;
}

TZConnection* TdmSugVen::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmSugVen::AbreRegras()
{
    SugVen->Close();
    SugVen->Open();
}

// Two fallbacks are needed: COALESCE covers a null caption, and the loop covers a ZV_CFG without
// rows, where there is no field value to read.
QStringList TdmSugVen::LegendasClasses()
{
    TZQuery q(m_conexao);
    q.SQL().Assign({QStringLiteral("SELECT COALESCE(CLASS1,'Classe 1') AS CLASS1, COALESCE(CLASS2,'Classe 2') AS CLASS2,"),
                    QStringLiteral("       COALESCE(CLASS3,'Classe 3') AS CLASS3, COALESCE(CLASS4,'Classe 4') AS CLASS4"),
                    QStringLiteral("  FROM ZV_CFG")});
    q.Open();
    QStringList r;
    for (int i = 1; i <= 4; ++i)
        r << (q.IsEmpty() ? QStringLiteral("Classe %1").arg(i) : q.FieldByName(QStringLiteral("CLASS%1").arg(i)).AsString());
    return r;
}

// Posts twice: first the key, then the texts looked up with it. If the lookup fails, the new key
// is already in the cached row.
void TdmSugVen::DefineItemSugerido(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    TZQuery& s = *SugVen;
    s.DisableControls();
    try {
        // A row being inserted or edited keeps its state, so a new rule is filled in rather than
        // edited afresh.
        if (s.State() == TZDataSetState::dsBrowse)
            s.Edit();
        s.FieldByName(QStringLiteral("FILCXG")).SetValue(filmat);
        s.FieldByName(QStringLiteral("CODCXG")).SetValue(codmat);
        s.FieldByName(QStringLiteral("CORCXG")).SetValue(codcor);
        s.FieldByName(QStringLiteral("TAMCXG")).SetValue(codtam);
        s.Post();
    } catch (...) {
        // Each DisableControls needs its EnableControls, or the bound controls would stop
        // refreshing after a failed Post.
        s.EnableControls();
        throw;
    }
    s.EnableControls();

    BuscaRef->Close();
    BuscaRef->ParamByName(QStringLiteral("FILMAT")).SetValue(filmat);
    BuscaRef->ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    BuscaRef->ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    BuscaRef->ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    BuscaRef->Open();
    s.Edit();
    // When the item isn't found the fields are set to null, so the description of the previous
    // item doesn't remain beside the new key.
    for (const char* c : {"ESPMAT", "DESMAT", "ITEDIV", "ITESUB", "REFPRO", "NOMPRO"})
        s.FieldByName(QString::fromLatin1(c)).SetValue(BuscaRef->IsEmpty() ? QVariant()
                                                                            : BuscaRef->FieldByName(QString::fromLatin1(c)).Value());
    s.Post();
    BuscaRef->Close();
}

// The name is looked up before the row is touched, so a failing query leaves the rule as it was. A
// producer that isn't found is still stored, with a null name.
void TdmSugVen::DefineProdutor(const QString& filmar, const QString& codmar)
{
    Marca->Close();
    Marca->ParamByName(QStringLiteral("FILMAR")).SetValue(filmar);
    Marca->ParamByName(QStringLiteral("CODMAR")).SetValue(codmar);
    Marca->Open();
    TZQuery& s = *SugVen;
    if (s.State() == TZDataSetState::dsBrowse)
        s.Edit();
    s.FieldByName(QStringLiteral("FILMAR")).SetValue(filmar);
    s.FieldByName(QStringLiteral("CODMAR")).SetValue(codmar);
    s.FieldByName(QStringLiteral("TIPMAR")).SetValue(QStringLiteral("M"));
    s.FieldByName(QStringLiteral("NOMCLI")).SetValue(Marca->IsEmpty() ? QVariant()
                                                                      : Marca->FieldByName(QStringLiteral("NOMCLI")).Value());
    s.Post();
    Marca->Close();
}

// All four fields go together, so no half producer or stale name remains. The rule then needs a
// department or a class to pass the check.
void TdmSugVen::RemoveProdutor()
{
    TZQuery& s = *SugVen;
    if (s.State() == TZDataSetState::dsBrowse)
        s.Edit();
    for (const char* c : {"FILMAR", "CODMAR", "TIPMAR", "NOMCLI"})
        s.FieldByName(QString::fromLatin1(c)).Clear();
    s.Post();
}

TRegraSugestaoVenda TdmSugVen::RegraAtual()
{
    TZQuery& s = *SugVen;
    auto v = [&s](const QString& c) { return s.FieldByName(c).Value(); };
    TRegraSugestaoVenda r;
    r.codcxg = v(QStringLiteral("CODCXG"));
    r.depart = v(QStringLiteral("DEPART"));
    // classes counts from 0 and the columns from 1: classes[0] holds CLASS1.
    for (int i = 0; i < 4; ++i)
        r.classes[i] = v(QStringLiteral("CLASS%1").arg(i + 1));
    r.filmar = v(QStringLiteral("FILMAR"));
    r.codmar = v(QStringLiteral("CODMAR"));
    return r;
}

// CheckBrowseMode settles a row still being edited, so its values enter the cache before
// ApplyUpdates; an error there comes before the transaction starts. CommitUpdates follows Commit,
// so a failed commit leaves the changes in the cache for another attempt. Inside a transaction
// opened elsewhere that confirmation isn't made here.
void TdmSugVen::GravaRegras()
{
    SugVen->CheckBrowseMode();
    TTransacaoEscopo transacao(Conexao());
    const bool propria = transacao.Abriu();
    SugVen->ApplyUpdates();
    transacao.Commit();
    // In this transaction the changes were left pending until the commit.
    if (propria)
        SugVen->CommitUpdates();
}

int TdmSugVen::GeraTabelaSugestoes() { return GeraTabelaSugestoesVenda(Conexao()); }
