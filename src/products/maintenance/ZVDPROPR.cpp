/*
 * Backs the entry of own productions with configuration and row checks and with the queries they
 * read. Free functions judge plain structs and return the first failure as a message, empty when
 * nothing failed; the data module fills those structs from its datasets. The list is opened empty,
 * rows gain their product key and names, and the launch types and rows can then be checked. The
 * list keeps its changes in a cache, while the other queries are reopened with fresh parameters at
 * each use.
 */
#include "ZVDPROPR.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUUpSQL.h"

#include <cmath>

TdmProducaoPropria* dmProducaoPropria = nullptr;

// Built on the first call and returned from then on. It gets neither owner nor connection, so
// Conexao falls back to ConexaoPadrao. The destructor clears the global, so a later call builds a
// new module.
TdmProducaoPropria* CriaDmProducaoPropria()
{
    if (!dmProducaoPropria)
        dmProducaoPropria = new TdmProducaoPropria();
    return dmProducaoPropria;
}

// Constructed during static initialisation, so it hands over only a function; the module itself is
// built when that function is called. The QObject argument is ignored.
static TRegistraCriacaoInicial s_registro(300, "dmProducaoPropria",
                                          [](QObject*) -> QObject* { return CriaDmProducaoPropria(); });

// ------------------------------------------------------------------ rules

QString DescricaoValor(const QString& tipo)
{
    // Normalised first, so " m " still gives "Custo Médio".
    const QString t = tipo.trimmed().toUpper();
    if (t == QLatin1String("R"))
        return QStringLiteral("Custo de Reposição");
    if (t == QLatin1String("M"))
        return QStringLiteral("Custo Médio");
    if (t == QLatin1String("C"))
        return QStringLiteral("Preço de Compra");
    if (t == QLatin1String("V"))
        return QStringLiteral("Preço de Venda");
    return QStringLiteral("Valor");
}

namespace {
const QString kRodapeTipo = QStringLiteral("\n\rVerifique no ZVConfig em: Produto > Tipos de Lançamentos");
const QString kRodapeConfig = QStringLiteral("\n\rVerifique no ZVConfig em: Ambiente > Produto > Estoque > Tipos de Lançamento");

// The tests of one launch type: active, moving the legal stock, with the sign given, and
// allowed in the branch. `uso` names the type's use in the messages.
QString VerificaTipo(const TTipoLancamentoPpr& t, const QString& uso, const QString& sinal, const QString& textoSinal,
                     const QString& filial)
{
    const QString inicio = QStringLiteral("Tipo de lançamento ") + t.deslan.trimmed() + QStringLiteral(" configurado para ") + uso;
    // A code that TD_LAN does not hold leaves every field empty, so it stops here as not active,
    // with a blank name in the message.
    if (t.lanati != QLatin1String("T"))
        return inicio + QStringLiteral(" não está ativo.") + kRodapeTipo;
    if (t.movleg != QLatin1String("T"))
        return inicio + QStringLiteral(" não está preparado para movimentar estoque legal.") + kRodapeTipo;
    if (t.sinlan.trimmed() != sinal)
        return inicio + QStringLiteral(" deve ter o uso preparado para ") + textoSinal + QStringLiteral(" em mercadorias.")
               + kRodapeTipo;
    // An empty FILLAN allows every branch. Otherwise the trimmed codes must match: "01 " passes
    // for "01" and fails for "02".
    if (!t.fillan.trimmed().isEmpty() && t.fillan.trimmed() != filial.trimmed())
        return inicio + QStringLiteral(" não permite que seja efetuada a produção na filial logada.") + kRodapeTipo;
    return QString();
}

bool TextoVazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
} // namespace

QString VerificaTiposLancamento(const TTiposProducao& tipos, const QString& filial)
{
    // The code is tested before the type's details: without a code the details are empty, and
    // VerificaTipo would report an inactive type instead of a missing configuration.
    if (tipos.tiplanPpr.trimmed().isEmpty())
        return QStringLiteral("Nenhum tipo de lançamento foi configurado para produção própria.") + kRodapeConfig;
    QString falha = VerificaTipo(tipos.ppr, QStringLiteral("produção própria"), QStringLiteral("+"), QStringLiteral("dar entrada"),
                                 filial);
    if (!falha.isEmpty())
        return falha;
    if (tipos.tiplanIns.trimmed().isEmpty())
        return QStringLiteral("Nenhum tipo de lançamento foi configurado para insumo.") + kRodapeConfig;
    // Reached only when the product entry passed, so an empty result here means both types passed.
    return VerificaTipo(tipos.ins, QStringLiteral("insumo"), QStringLiteral("-"), QStringLiteral("dar saída"), filial);
}

TFalhaLinhaProducao VerificaLinhaProducao(const TLinhaProducao& l, const QDateTime& agora)
{
    if (l.refpro.trimmed().isEmpty())
        return {QStringLiteral("Informe a referência do produto a ser produzido."), QStringLiteral("REFPRO")};
    // REFPRO is only text; FILMAT belongs to the item key. Text with no key behind it names no
    // item that could be produced.
    if (l.filmat.trimmed().isEmpty())
        return {QStringLiteral("Informe uma referência válida para produto a ser produzido."), QStringLiteral("REFPRO")};
    // The blank test comes first, so only a value with text is converted. Currency() is zero: 0
    // and -2 are refused, 0,5 passes.
    if (TextoVazio(l.qtdprd) || !(CurrencyDeVariant(l.qtdprd) > Currency()))
        return {QStringLiteral("Informe a quantidade a ser produzida."), QStringLiteral("QTDPRD")};
    if (!l.datini.isValid())
        return {QStringLiteral("Informe a data de início da produção."), QStringLiteral("DATINI")};
    // Compares time as well as day. A start today at 00:00 passes when `agora` is today 10:30;
    // tomorrow at 00:00 fails.
    if (l.datini > agora)
        return {QStringLiteral("Data de início da produção não pode ser superior a data atual."), QStringLiteral("DATINI")};
    if (!l.datfim.isValid())
        return {QStringLiteral("Informe a data final da produção."), QStringLiteral("DATFIM")};
    // Equal dates pass, which the defaults of NovaProducao rely on. Both dates are known to be
    // valid by now.
    if (l.datini > l.datfim)
        return {QStringLiteral("Data de final da produção não pode ser inferior a data de início."), QStringLiteral("DATFIM")};
    return {};
}

double QuantidadeNecessaria(double qtdprd, double qtdins) { return qtdprd * qtdins; }

// An exact match is enough, so a production may use up the stock: a need of 2,5 passes against 2,5
// and 2,5001 does not.
bool EstoqueSuficiente(double qtdest, double necessaria)
{
    // The exit keeps 4 decimals: 0,1 x 3 needs the 0,3 in stock, whatever the double holds.
    return !(ArredondaValor(necessaria, 4) > ArredondaValor(qtdest, 4));
}

QString MensagemEstoqueInsuficiente(const QString& refProduto, const QString& refInsumo, const QString& nomInsumo)
{
    return QStringLiteral("Produto próprio ") + refProduto.trimmed() + QStringLiteral(" não possui estoque suficiente do insumo:")
           + QStringLiteral("\n\r") + refInsumo.trimmed() + QStringLiteral(" - ") + nomInsumo.trimmed() + QLatin1Char('.');
}

// The value kind goes through DescricaoValor, so "M" reads "possui insumo sem Custo Médio
// definido:".
QString MensagemInsumoSemValor(const QString& refProduto, const QString& lanvlr, const QString& refInsumo,
                               const QString& nomInsumo)
{
    return QStringLiteral("Produto próprio ") + refProduto.trimmed() + QStringLiteral(" possui insumo sem ")
           + DescricaoValor(lanvlr) + QStringLiteral(" definido:") + QStringLiteral("\n\r") + refInsumo.trimmed()
           + QStringLiteral(" - ") + nomInsumo.trimmed() + QLatin1Char('.');
}

// ------------------------------------------------------------------ module

namespace {
// Only builds the query and leaves it closed. `dono` becomes its owner, so the module's destructor
// has no queries to delete.
TZQuery* Consulta(QObject* dono, TZConnection* conexao, const char* nome, std::initializer_list<const char*> linhas)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    q->setObjectName(q->Name);
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
    return q;
}

QString Campo(const char* nome) { return QString::fromLatin1(nome); }

// Writes a field the window keeps read-only.
void Escreve(TZQuery* q, const char* campo, const QVariant& valor)
{
    TZField& f = q->FieldByName(Campo(campo));
    // The previous flag is restored rather than set to true, because PreencheProduto also writes
    // editable columns such as QTDPRD through here, and they must stay editable.
    const bool somenteLeitura = f.ReadOnly;
    f.ReadOnly = false;
    f.SetValue(valor);
    f.ReadOnly = somenteLeitura;
}

// AbreProducao locks these columns. They come from TV_IPR and are not part of the insert into
// ZV_PPR, so a typed change would not be stored.
const char* const kSomenteLeitura[] = {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"};
} // namespace

// m_conexao is set before the body runs because both creation methods pass it to their queries.
TdmProducaoPropria::TdmProducaoPropria(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmProducaoPropria"));
    CriaProducao();
    CriaConsultas();
}

TdmProducaoPropria::~TdmProducaoPropria()
{
    // Another instance, for example one built with its own connection, must not clear the global
    // when it goes away.
    if (dmProducaoPropria == this)
        dmProducaoPropria = nullptr;
}

// Looked up at each call, so a module built without a connection does not hold on to an early
// answer.
TZConnection* TdmProducaoPropria::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmProducaoPropria::CriaProducao()
{
    // No row comes back, but the join still gives the list its item columns, which PreencheProduto
    // fills later.
    qr_Ppr = Consulta(this, m_conexao, "qr_Ppr",
                      {"SELECT PPR.CODFIL, PPR.SEQUEN, IPR.REFPRO, PPR.QTDPRD, PPR.DATINI, PPR.DATFIM, IPR.DESMAT, IPR.ESPMAT,",
                       "       IPR.ITEDIV AS NOMDIV, IPR.ITESUB AS NOMSUB, PPR.FILMAT, PPR.CODMAT, PPR.CODCOR, PPR.CODTAM",
                       "  FROM ZV_PPR PPR",
                       " INNER JOIN TV_IPR IPR ON IPR.FILMAT = PPR.FILMAT AND IPR.CODMAT = PPR.CODMAT",
                       "       AND IPR.CODCOR = PPR.CODCOR AND IPR.CODTAM = PPR.CODTAM",
                       " WHERE 1=0"});
    // Absent from both the SELECT and the INSERT, so the tick stays out of the database.
    qr_Ppr->AdicionaCampoMemoria(QStringLiteral("VIRTUAL"), QMetaType::QString, QStringLiteral("F"), 1);
    // Posting a row only places it in the cache, so PreencheProduto can post twice without writing
    // to ZV_PPR. AlteracoesPendentes depends on this through UpdatesPending.
    qr_Ppr->CachedUpdates = true;
    up_Ppr = new TZELVARUpdateSQL(this);
    up_Ppr->setObjectName(QStringLiteral("up_Ppr"));
    // Each parameter bears the name of a qr_Ppr field. A new stored column has to be added to the
    // SELECT and to both lines here.
    up_Ppr->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_PPR (CODFIL, SEQUEN, QTDPRD, FILMAT, CODMAT, CODCOR, CODTAM, DATINI, DATFIM)"),
         QStringLiteral("VALUES (:CODFIL, :SEQUEN, :QTDPRD, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :DATINI, :DATFIM)")});
    qr_Ppr->SetUpdateObject(up_Ppr);
    qr_Ppr->OnNewRecord = [this](TZQuery& q) { NovaProducao(q); };
}

void TdmProducaoPropria::CriaConsultas()
{
    qr_BuscaRef = Consulta(this, m_conexao, "qr_BuscaRef",
                           {"SELECT IPR.* FROM TV_IPR IPR",
                            " WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT AND IPR.CODCOR = :CODCOR AND IPR.CODTAM = :CODTAM"});
    // Two item keys meet here: FILMAT to CODTAM select the produced item, FILINS to TAMINS
    // identify each input. CODFIL and CODMUL choose only whose stock is read.
    qr_Insumos = Consulta(this, m_conexao, "qr_Insumos",
                          {"SELECT ITP.FILINS, ITP.CODINS, ITP.CORINS, ITP.TAMINS, ITP.QTDINS, SAL.QTDEST,",
                           "       IPR.REFPRO, IPR.NOMPRO, IPR.TIPPRO",
                           "  FROM ZV_ITP ITP",
                           " INNER JOIN ZV_SAL SAL ON SAL.FILMAT = ITP.FILINS AND SAL.CODMAT = ITP.CODINS",
                           "       AND SAL.CODCOR = ITP.CORINS AND SAL.CODTAM = ITP.TAMINS",
                           "       AND SAL.CODFIL = :CODFIL AND SAL.CODMUL = :CODMUL",
                           " INNER JOIN TV_IPR IPR ON IPR.FILMAT = ITP.FILINS AND IPR.CODMAT = ITP.CODINS",
                           "       AND IPR.CODCOR = ITP.CORINS AND IPR.CODTAM = ITP.TAMINS",
                           " WHERE ITP.FILMAT = :FILMAT AND ITP.CODMAT = :CODMAT AND ITP.CODCOR = :CODCOR AND ITP.CODTAM = :CODTAM",
                           " ORDER BY ITP.CODFIL, ITP.SEQUEN"});
    qr_Cfg = Consulta(this, m_conexao, "qr_Cfg", {"SELECT TIPLAN_PPR, TIPLAN_INS FROM ZV_CFG"});
    // Shared by both queries so that LeTipo can read either one by the same column names.
    const char* const tipo = "SELECT LANVLR, LANATI, MOVLEG, SINLAN, FILLAN, DESLAN FROM TD_LAN WHERE CODTAB = :CODTAB";
    qr_DlanPpr = Consulta(this, m_conexao, "qr_DlanPpr", {tipo});
    qr_DlanIns = Consulta(this, m_conexao, "qr_DlanIns", {tipo});
    qrDin_ImpProducao = Consulta(this, m_conexao, "qrDin_ImpProducao", {});
}

// ------------------------------------------------------------------ the list

void TdmProducaoPropria::AbreProducao()
{
    qr_Ppr->Close();
    qr_Ppr->Open();
    ConfiguraCampoNumerico(&qr_Ppr->FieldByName(QStringLiteral("QTDPRD")), 12, 4, false, 0);
    for (const char* c : {"DATINI", "DATFIM"})
        qr_Ppr->FieldByName(Campo(c)).DisplayFormat = QStringLiteral("dd/mm/yyyy");
    for (int i = 0; i < qr_Ppr->FieldCount(); ++i) {
        TZField& f = qr_Ppr->Fields(i);
        bool somenteLeitura = false;
        // Both names pass through AjustaNomeBanco so that they are compared in the same form.
        for (const char* c : kSomenteLeitura)
            somenteLeitura |= AjustaNomeBanco(f.FieldName()) == AjustaNomeBanco(Campo(c));
        // Assigned for every field, so it also clears a read-only flag on columns outside the
        // list, such as REFPRO.
        f.ReadOnly = somenteLeitura;
    }
}

void TdmProducaoPropria::NovaProducao(TZQuery& q)
{
    q.FieldByName(QStringLiteral("VIRTUAL")).SetValue(QStringLiteral("F"));
    q.FieldByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
    // Takes the server's day, not the workstation's, and drops the time: 15:20 becomes 00:00, so
    // the default start is not later than the posting time checked in VerificaLinhaProducao.
    const QDateTime dia(ObtemDataHoraServidor().date(), QTime(0, 0));
    q.FieldByName(QStringLiteral("DATINI")).SetValue(dia);
    q.FieldByName(QStringLiteral("DATFIM")).SetValue(dia);
}

bool TdmProducaoPropria::AlteracoesPendentes() const
{
    // A closed list answers false before its updates or state are looked at.
    return qr_Ppr->Active() && (qr_Ppr->UpdatesPending() || qr_Ppr->State() != TZDataSetState::dsBrowse);
}

void TdmProducaoPropria::PreencheProduto(const QString& refpro, const QString& filmat, const QString& codmat, int codcor,
                                         int codtam)
{
    TZQuery* q = qr_Ppr;
    // A row already in insert or edit goes on as it is; only a browsed row has to be put into
    // edit.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    Escreve(q, "REFPRO", refpro);
    Escreve(q, "FILMAT", filmat);
    Escreve(q, "CODMAT", codmat);
    Escreve(q, "CODCOR", codcor);
    Escreve(q, "CODTAM", codtam);
    // Choosing a product resets the quantity even on a row that had one: 5 becomes 1.
    Escreve(q, "QTDPRD", 1);
    q->Post();

    // The names are looked up by the four-part key, not by the reference text. Parameters are set
    // between Close and Open so that the query runs for this item.
    qr_BuscaRef->Close();
    qr_BuscaRef->ParamByName(QStringLiteral("FILMAT")).SetValue(filmat);
    qr_BuscaRef->ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    qr_BuscaRef->ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    qr_BuscaRef->ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    qr_BuscaRef->Open();
    // The first Post ended the edit, so the row must be reopened before the names are written.
    q->Edit();
    const auto ref = [this](const char* campo) { return qr_BuscaRef->FieldByName(Campo(campo)).AsVariant(); };
    Escreve(q, "DESMAT", ref("DESMAT"));
    Escreve(q, "ESPMAT", ref("ESPMAT"));
    // qr_BuscaRef selects TV_IPR's own column names, while the list's query renames ITEDIV and
    // ITESUB to NOMDIV and NOMSUB.
    Escreve(q, "NOMDIV", ref("ITEDIV"));
    Escreve(q, "NOMSUB", ref("ITESUB"));
    q->Post();
    qr_BuscaRef->Close();
}

// ------------------------------------------------------------------ the tests

namespace {
TTipoLancamentoPpr LeTipo(TZQuery* q, const QString& codigo)
{
    q->Close();
    // A blank code is bound as null; in SQL, CODTAB = NULL matches no row, so the result stays
    // empty.
    q->ParamByName(QStringLiteral("CODTAB")).SetValue(codigo.trimmed().isEmpty() ? QVariant() : QVariant(codigo.trimmed()));
    q->Open();
    TTipoLancamentoPpr t;
    if (!q->IsEmpty()) {
        const auto v = [q](const char* c) { return q->FieldByName(Campo(c)).AsString(); };
        // The values must follow the member order of TTipoLancamentoPpr: all are QString, so a
        // swap would still compile. SINLAN and FILLAN stay untrimmed here and are trimmed in
        // VerificaTipo.
        t = {v("DESLAN"), v("LANVLR").trimmed(), v("LANATI").trimmed(), v("MOVLEG").trimmed(), v("SINLAN"), v("FILLAN")};
    }
    q->Close();
    return t;
}
} // namespace

TTiposProducao TdmProducaoPropria::LeTiposLancamento()
{
    TTiposProducao t;
    qr_Cfg->Close();
    qr_Cfg->Open();
    // Only the first configuration row is read. Without one both codes stay empty, and
    // VerificaTiposLancamento reports the product type as not configured.
    if (!qr_Cfg->IsEmpty()) {
        t.tiplanPpr = qr_Cfg->FieldByName(QStringLiteral("TIPLAN_PPR")).AsString().trimmed();
        t.tiplanIns = qr_Cfg->FieldByName(QStringLiteral("TIPLAN_INS")).AsString().trimmed();
    }
    qr_Cfg->Close();
    if (!t.tiplanPpr.isEmpty())
        t.ppr = LeTipo(qr_DlanPpr, t.tiplanPpr);
    if (!t.tiplanIns.isEmpty())
        t.ins = LeTipo(qr_DlanIns, t.tiplanIns);
    return t;
}

TFalhaLinhaProducao TdmProducaoPropria::VerificaLinhas(const QDateTime& agora, int& linha)
{
    TZQuery* q = qr_Ppr;
    // Reads by row index, with no call here that moves the list's current row.
    const auto v = [q](int l, const char* c) { return q->ValorLinha(l, q->IndiceCampo(Campo(c))); };
    for (int l = 0; l < q->RecordCount(); ++l) {
        // Null cells turn into empty text or invalid dates, which the row tests report as missing.
        // QTDPRD stays a variant so that a blank can be told from a number.
        const TLinhaProducao lp{v(l, "REFPRO").toString(), v(l, "FILMAT").toString(), v(l, "QTDPRD"),
                                v(l, "DATINI").toDateTime(), v(l, "DATFIM").toDateTime()};
        const TFalhaLinhaProducao f = VerificaLinhaProducao(lp, agora);
        if (f.Falhou()) {
            // The loop counts from 0: a failure at l = 2 is reported as row 3.
            linha = l + 1;
            return f;
        }
    }
    // 0 cannot be a row number, so it marks that no row failed; an empty list ends here too.
    linha = 0;
    return {};
}
