/*
 * Searches card instalments, lets the user mark and edit them in memory, and writes the marked
 * ones back. The criteria become two statements with shared conditions, one for the instalments
 * and one for the operations' log; Pesquisa opens both. The search already selects the status and
 * payment date the chosen operation would give, so a marked row can be written without further
 * editing. Edits of value, fee, net amount or rate pass through one calculation guarded against
 * re-entry. Saving expects VerificaGravacao to be consulted first and GravaLinhas to run inside a
 * transaction held by the caller, since it opens none.
 */
#include "ZVDCARCR.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURastreio.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QScopeGuard>

TdmCartoes* dmCartoes = nullptr;

TdmCartoes* CriaDmCartoes()
{
    // Built on the first call and without a parent; the destructor clears the pointer, so a call
    // after destruction builds a new module.
    if (!dmCartoes)
        dmCartoes = new TdmCartoes();
    return dmCartoes;
}

static TRegistraCriacaoInicial s_registro(300, "dmCartoes", [](QObject*) -> QObject* { return CriaDmCartoes(); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

bool Vazio(const QString& s) { return s.trimmed().isEmpty(); }

// A bound typed in the value range as a number ("10,50" or "10.50"); false when it is none.
bool ValorFaixa(const QString& texto, Currency& valor) { return Currency::Converte(texto.trimmed(), valor); }

// The branch, status, card, user, type and value conditions, shared by the instalments and
// the log.
void CondicoesComuns(TSqlAdd& s, const TCriteriosCartoes& c)
{
    // A blank branch adds no condition, so the search covers the branches together.
    if (!Vazio(c.filial))
        s.AdicionaLinhaValor(N("AND ITF.CODFIL = :CODFIL"), N("CODFIL"), c.filial);
    // The status and card lines have no blank test here, unlike the branch and type;
    // VerificaCriteriosCartoes reports a blank card.
    s.AdicionaLinhaValor(N("AND ITF.FLGEST = :FLGEST"), N("FLGEST"), c.situacao);
    s.AdicionaLinhaValor(N("AND TEF.CARTAO = :CARTAO"), N("CARTAO"), c.cartao.trimmed());
    // The user is filtered by key, which exists once the typed name is resolved. An unresolved
    // name adds no condition, and VerificaCriteriosCartoes reports it instead.
    if (c.usuarioResolvido && !Vazio(c.usuario)) {
        s.AdicionaLinhaValor(N("AND TEF.FILUSU = :FILUSU"), N("FILUSU"), c.filusu);
        s.AdicionaLinhaValor(N("AND TEF.CODUSU = :CODUSU"), N("CODUSU"), c.codusu);
    }
    if (!Vazio(c.tipo))
        s.AdicionaLinhaValor(N("AND TEF.TIPOPE = :TIPOPE"), N("TIPOPE"), c.tipo);
    Currency v;
    // The two bounds are independent: with the upper one blank or not numeric, the range stays
    // open above. The value is bound as text with two decimals, and the CAST makes the comparison
    // numeric.
    if (c.faixaValor && !Vazio(c.valorInicial) && ValorFaixa(c.valorInicial, v))
        s.AdicionaLinhaValor(N("AND ITF.VLRITE >= CAST(:VLRINI AS NUMERIC)"), N("VLRINI"), v.ParaTextoFixo(2));
    if (c.faixaValor && !Vazio(c.valorFinal) && ValorFaixa(c.valorFinal, v))
        s.AdicionaLinhaValor(N("AND ITF.VLRITE <= CAST(:VLRFIM AS NUMERIC)"), N("VLRFIM"), v.ParaTextoFixo(2));
}

void CondicoesDatas(TSqlAdd& s, const TCriteriosCartoes& c)
{
    // Each entry must be a complete SQL condition without its leading AND, using aliases that
    // exist in both statements, such as ITF and TEF. The customer alias CLI is absent from the log
    // statement and would break it.
    for (const QString& d : c.condicoesData)
        s.AdicionaLinha(N(" AND ") + d);
}

// Hands over the text and the values of a builder query that is local to its caller and dies
// there. Pesquisa binds the values again by name on the real query.
QStringList Linhas(TZQuery& q, QVariantMap& parametros)
{
    for (const QString& nome : q.ParamNames())
        parametros.insert(nome, q.ParamByName(nome).Value());
    return q.SQL().Lines();
}

} // namespace

// ------------------------------------------------------------------ criteria and statements

QStringList ItensOrdemCartoes()
{
    // The position of an item is the index OrdemCartoes receives, so the two lists must change
    // together.
    return {N("Cliente"), N("Vencimento, Cliente"), N("Data da Registro, Cliente"), N("Valor da Parcela, Cliente")};
}

QString OrdemCartoes(int indice)
{
    // Index 1 has no case of its own: it shares the default, due date then customer, with values
    // out of range such as -1.
    switch (indice) {
    case 0: return N("CLI.NOMCLI, CLI.ULTNOM");
    case 2: return N("TEF.DATTRN, CLI.NOMCLI, CLI.ULTNOM");
    case 3: return N("ITF.VLRITE, CLI.NOMCLI, CLI.ULTNOM");
    default: return N("ITF.DATVEN, CLI.NOMCLI, CLI.ULTNOM");
    }
}

QString VerificaCriteriosCartoes(const TCriteriosCartoes& c)
{
    // The messages are gathered instead of stopping at the first, one per line; an empty result
    // means the criteria are accepted.
    QStringList l;
    if (Vazio(c.cartao))
        l << N("Informe o cartão!");
    if (Vazio(c.operacao))
        l << N("Informe a operação!");
    if (!Vazio(c.usuario) && !c.usuarioResolvido)
        l << N("Usuário ") + c.usuario + N(" está inativo ou não existe. Verifique.");
    if (Vazio(c.conciliacao))
        l << N("Informe a Conciliação!");
    if (c.faixaValor) {
        if (Vazio(c.valorInicial))
            l << N("O valor inicial da parcela está vazio!");
        if (Vazio(c.valorFinal))
            l << N("O valor final da parcela está vazio!");
        Currency ini, fim;
        // Blank and non-numeric are kept apart so that a blank bound gets just its own message.
        // With "abc" and "50,00" the numeric message appears and the comparison is skipped,
        // because numIni is false.
        const bool temIni = !Vazio(c.valorInicial), temFim = !Vazio(c.valorFinal);
        const bool numIni = temIni && ValorFaixa(c.valorInicial, ini);
        const bool numFim = temFim && ValorFaixa(c.valorFinal, fim);
        if ((temIni && !numIni) || (temFim && !numFim))
            l << N("Informe valores numéricos para os valores da parcela!");
        // The order and sign tests are separate: 10 to -5 yields both the order message and the
        // negative final value message, while -5 to 10 yields the negative initial value message
        // alone.
        if (numIni && numFim && ini > fim)
            l << N("O valor inicial da parcela deve ser inferior ou igual ao valor final!");
        if (numIni && ini < Currency())
            l << N("O valor inicial da parcela não pode ser negativo!");
        if (numFim && fim < Currency())
            l << N("O valor final da parcela não pode ser negativo!");
    }
    // Operation B puts this date into the SELECT through TO_DATE, and a null date would give it an
    // empty text.
    if (c.operacao == N("B") && c.dataPagamento.isNull())
        l << N("Informe a data para baixa de parcelas!");
    return l.join(QLatin1Char('\n'));
}

QString CompletaValorParcela(const QString& texto)
{
    if (texto.isEmpty())
        return texto;
    // Completes to two decimals by the position of the comma: "10" and "10," become "10,00",
    // "10,5" becomes "10,50", and "10,50" or longer stays as typed.
    const int virgula = texto.indexOf(QLatin1Char(','));
    if (virgula < 0)
        return texto + N(",00");
    if (virgula == texto.size() - 1)
        return texto + N("00");
    if (virgula == texto.size() - 2)
        return texto + N("0");
    return texto;
}

QStringList MontaSqlCartoes(const TCriteriosCartoes& c, QVariantMap& parametros)
{
    // This query has no connection and is never opened; it just collects the text and the
    // parameter values for Linhas.
    TZQuery q;
    TSqlAdd s(q);
    // These two expressions replace the stored columns under the same names. For operation B the
    // row arrives with the typed payment date and status 'P', which is what GravaLinhas then
    // writes.
    QString datpgt = N("ITF.DATPGT"), flgest;
    if (c.operacao == N("B")) {
        datpgt = N("TO_DATE('") + c.dataPagamento.toString(N("dd/MM/yyyy")) + N("','DD/MM/YYYY')");
        flgest = N("'P'");
    } else if (c.operacao == N("E")) {
        flgest = N("'A'");
    } else if (c.operacao == N("C")) {
        flgest = N("'C'");
    } else {
        flgest = N("ITF.FLGEST");
    }
    s.AdicionaLinha(N("SELECT DCB.DESCOB, DCA.DESOUT, ITF.VLRTAX, ITF.VLRITE,"));
    // ABS makes the sign of the stored fee irrelevant: a fee of 3 or -3 on an instalment of 100
    // gives 97.
    s.AdicionaLinha(N("ITF.VLRITE - ABS(ITF.VLRTAX) AS VLRPGT,"));
    // An instalment worth 0 has no percentage: it reads 0.
    s.AdicionaLinha(N("CASE WHEN ITF.VLRITE <> 0 THEN ROUND(ITF.VLRTAX / (ITF.VLRITE / 100), 2) ELSE 0 END AS TAXCAR,"));
    // OLDVLRTAX is a second copy of the fee that the calculation rules leave alone, so the update
    // can still compare the fee as read after VLRTAX is edited.
    s.AdicionaLinha(N("ITF.VLRTAX AS OLDVLRTAX, ITF.DATVEN, TEF.DATTRN,"));
    // Without COALESCE a null ULTNOM would turn the whole concatenated name into null.
    s.AdicionaLinha(N("CASE WHEN CLI.FLGTIP = '0' THEN CLI.NOMCLI || ' ' || COALESCE(CLI.ULTNOM, '') ELSE CLI.NOMCLI END AS NOMCLI,"));
    s.AdicionaLinha(N("CASE WHEN TEF.TIPOPE = 'D' THEN 'Débito' ELSE 'Crédito' END AS TIPO,"));
    // OLDCAR keeps the card as read beside the editable CARTAO; GravaLinhas compares the two to
    // detect a change.
    s.AdicionaLinha(N("USU.APEUSU, TEF.CARTAO, TEF.CARTAO AS OLDCAR, ITF.CODFIL, ITF.SEQUEN, ITF.NUMITE,"));
    s.AdicionaFormato(N("%s AS DATPGT,"), true, {datpgt});
    s.AdicionaFormato(N("%s AS FLGEST,"), true, {flgest});
    // The stored status is kept under its own name because FLGEST above may already hold the
    // proposed one; the update tests this copy.
    s.AdicionaLinha(N("ITF.FLGEST AS FLGORI,"));
    s.AdicionaLinha(N("CAST(ComplementoDadosFinanceiros('TEF', TEF.CODFIL, TEF.SEQUEN, '--', '--', 3) AS VARCHAR(30)) AS DOCUME,"));
    s.AdicionaLinha(N("TEF.NUMECF, TEF.TRN_ID, TEF.NUMAUT, TEF.NSUTRN,"));
    // The match is by operation (branch and sequence), not by instalment number, so the
    // instalments of one operation share the same label.
    s.AdicionaLinha(N("CASE WHEN EXISTS (SELECT 1 FROM TI_ITF IITF WHERE IITF.FILTEF = ITF.CODFIL AND IITF.SEQTEF = ITF.SEQUEN"));
    s.AdicionaLinha(N("AND IITF.STATUS = 1) THEN 'Conciliado' ELSE 'Não Conciliado' END AS CONCILIADO"));
    s.AdicionaLinha(N("FROM ZV_ITF ITF"));
    s.AdicionaLinha(N("INNER JOIN ZV_TEF TEF ON TEF.CODFIL = ITF.CODFIL AND TEF.SEQUEN = ITF.SEQUEN"));
    s.AdicionaLinha(N("INNER JOIN ZV_CLI CLI ON CLI.FILCLI = TEF.FILCLI AND CLI.CODCLI = TEF.CODCLI"));
    // The administrator's code is a number; the operation keeps it as text.
    s.AdicionaLinha(N("INNER JOIN TD_CAR DCA ON TEF.CARTAO = CAST(DCA.CODTAB AS VARCHAR(20))"));
    s.AdicionaLinha(N("INNER JOIN TD_COB DCB ON TEF.PORORI = DCB.CODTAB"));
    // An outer join keeps instalments that have no user; the inner joins above drop operations
    // without their customer, card or TD_COB row.
    s.AdicionaLinha(N("LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = ITF.FILUSU AND USU.CODUSU = ITF.CODUSU"));
    s.AdicionaLinha(N("WHERE 1=1"));
    CondicoesComuns(s, c);
    if (!Vazio(c.numaut))
        s.AdicionaLinhaValor(N("AND TEF.NUMAUT = :NUMAUT"), N("NUMAUT"), c.numaut.trimmed());
    // The column is trimmed as well as the typed text, so padding in the stored value does not
    // prevent a match.
    if (!Vazio(c.nsutrn))
        s.AdicionaLinhaValor(N("AND TRIM(TEF.NSUTRN) = :NSUTRN"), N("NSUTRN"), c.nsutrn.trimmed());
    CondicoesDatas(s, c);
    // C asks for at least one reconciled row and N for none; another value adds no condition, so
    // both kinds are listed.
    if (c.conciliacao == N("C") || c.conciliacao == N("N")) {
        s.AdicionaLinha(N("AND (SELECT COUNT(*)"));
        s.AdicionaLinha(N("FROM TI_ITF IITF"));
        s.AdicionaLinha(N("WHERE ITF.CODFIL = IITF.FILTEF"));
        s.AdicionaLinha(N("AND ITF.SEQUEN = IITF.SEQTEF"));
        s.AdicionaLinha(N("AND IITF.STATUS = 1"));
        s.AdicionaFormato(N(") %s 0"), true, {c.conciliacao == N("C") ? N(">") : N("<=")});
    }
    s.AdicionaFormato(N("ORDER BY %s"), true, {OrdemCartoes(c.ordem)});
    return Linhas(q, parametros);
}

QStringList MontaSqlLogCartoes(const TCriteriosCartoes& c, QVariantMap& parametros)
{
    // The NUMAUT, NSUTRN and reconciliation criteria are not applied here, so the log may show
    // operations that the instalment list leaves out. ZV_ITF is joined because the shared
    // conditions refer to its columns.
    TZQuery q;
    TSqlAdd s(q);
    s.AdicionaLinha(N("SELECT LTEF.CODFIL, LTEF.SEQTEF, LTEF.DATOPE, Rtf2txt(LTEF.MSGLOG) AS MSGLOG, USU.APEUSU,"));
    s.AdicionaLinha(N("LID.NOMMAQ, LID.NOMSIS, LID.USEROS, LID.VERBAS"));
    s.AdicionaLinha(N("FROM TL_TEF LTEF"));
    s.AdicionaLinha(N("INNER JOIN ZV_USU USU ON USU.CODUSU = LTEF.CODUSU AND USU.FILUSU = LTEF.FILUSU"));
    s.AdicionaLinha(N("INNER JOIN ZV_TEF TEF ON LTEF.CODFIL = TEF.CODFIL AND LTEF.SEQTEF = TEF.SEQUEN"));
    s.AdicionaLinha(N("INNER JOIN ZV_ITF ITF ON ITF.CODFIL = TEF.CODFIL AND ITF.SEQUEN = TEF.SEQUEN"));
    s.AdicionaLinha(N("LEFT OUTER JOIN ZV_UID LID ON LID.CODUID = LTEF.CODUID"));
    s.AdicionaLinha(N("WHERE 1=1"));
    CondicoesComuns(s, c);
    CondicoesDatas(s, c);
    s.AdicionaLinha(N("ORDER BY LTEF.DATOPE DESC"));
    return Linhas(q, parametros);
}

void RecalculaValoresCartao(TValoresCartao& v, TCampoCartao campo)
{
    const Currency cem(100);
    // A rate over a zero or negative instalment is 0, which also avoids dividing by zero. A fee of
    // 5 on 200 gives 5 / 2 = 2.5.
    const auto percentual = [&] { v.TAXCAR = v.VLRITE > Currency() ? v.VLRTAX / (v.VLRITE / cem) : Currency(); };
    switch (campo) {
    // A new instalment value keeps the rate and moves the fee: 200 at 2.5 gives a fee of 200 / 100
    // * 2.5 = 5 and a net amount of 195.
    case TCampoCartao::VLRITE:
    case TCampoCartao::TAXCAR:
        v.VLRTAX = v.VLRITE / cem * v.TAXCAR;
        v.VLRPGT = v.VLRITE - v.VLRTAX;
        break;
    case TCampoCartao::VLRTAX:
        percentual();
        v.VLRPGT = v.VLRITE - v.VLRTAX;
        break;
    // The fee must be derived before the rate, which is computed from it: a net amount of 190 on
    // 200 gives a fee of 10, then a rate of 5.
    case TCampoCartao::VLRPGT:
        v.VLRTAX = v.VLRITE - v.VLRPGT;
        percentual();
        break;
    }
}

// ------------------------------------------------------------------ data module

TdmCartoes::TdmCartoes(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmCartoes"));
    qr_Itf = new TZQuery(m_conexao, this);
    qr_Itf->Name = N("qr_Itf");
    // Edits stay in the cache; GravaLinhas runs the update statement itself for the marked rows.
    qr_Itf->CachedUpdates = true;
    qr_Itf->KeyFields = N("CODFIL;SEQUEN;NUMITE");
    // The mark lives in memory, starts as "F" and reads "T" when the row is chosen; it has no
    // column in the SELECT.
    qr_Itf->AdicionaCampoMemoria(N("VIRTUAL"), QMetaType::QString, N("F"), 1);
    up_Itf = new TZELVARUpdateSQL(this);
    qr_Itf->SetUpdateObject(up_Itf);
    qrTDCAR = new TZQuery(m_conexao, this);
    qrTDCAR->Name = N("qrTDCAR");
    qrTDCAR->SQL().Add(N("SELECT * FROM TD_CAR"));
    qrLog = new TZQuery(m_conexao, this);
    qrLog->Name = N("qrLog");
    qrOpe = new TZQuery(m_conexao, this);
    qrOpe->Name = N("qrOpe");
    qrOpe->SQL().Assign({N("SELECT NUMITE, CUPFIS, VLROPE, TIPOPE, Rtf2txt(DOCUME) AS DOCUME, DATOPE"), N("FROM TV_OPE"),
                         N("WHERE CODFIL = :CODFIL"), N("AND NUMECF = :NUMECF"), N("AND TRN_ID = :TRN_ID"),
                         N("ORDER BY NUMITE")});
    MontaAtualizacao();
}

TdmCartoes::~TdmCartoes()
{
    // Another instance being destroyed must not clear the global pointer.
    if (dmCartoes == this)
        dmCartoes = nullptr;
}

// Resolved at each call rather than stored, so a module built without a connection uses the
// default one current at the time of use.
TZConnection* TdmCartoes::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// An instalment is written only while it still has the status, values and due date read
// (an empty one included): another user's settlement, reversal or change in between fails
// the save, which is rolled back.
void TdmCartoes::MontaAtualizacao()
{
    // FLGORI is compared, not FLGEST: in operation B the selected FLGEST is already 'P' and would
    // not match an instalment still open. IS NOT DISTINCT FROM lets null equal null, which a plain
    // = would not. The net amount and the rate are not written because they derive from value and
    // fee.
    up_Itf->ModifySQL().Assign({N("UPDATE ZV_ITF SET"), N("  FLGEST = :FLGEST,"), N("  DATPGT = :DATPGT,"),
                                N("  VLRTAX = :VLRTAX,"), N("  DATVEN = :DATVEN,"), N("  VLRITE = :VLRITE"),
                                N("WHERE CODFIL = :OLD_CODFIL"), N("  AND SEQUEN = :OLD_SEQUEN"),
                                N("  AND NUMITE = :OLD_NUMITE"), N("  AND FLGEST IS NOT DISTINCT FROM :OLD_FLGORI"),
                                N("  AND VLRITE IS NOT DISTINCT FROM CAST(:OLD_VLRITE AS NUMERIC)"),
                                N("  AND VLRTAX IS NOT DISTINCT FROM CAST(:OLDVLRTAX AS NUMERIC)"),
                                N("  AND DATVEN IS NOT DISTINCT FROM CAST(:OLD_DATVEN AS TIMESTAMP)")});
}

QString TdmCartoes::CriaTEF()
{
    TZConnection* con = Conexao();
    // A database error comes back as its message instead of an exception; an empty text means the
    // procedure ran and was committed.
    try {
        TTransacaoEscopo t(*con);
        TZQuery q(con);
        q.SQL().Add(MontaExecucaoProcedure(N("CriaTEF"), QString()));
        q.ExecSQL();
        t.Commit();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

int TdmCartoes::Pesquisa(const TCriteriosCartoes& c)
{
    // Drops unsaved edits and marks of the previous result before the statement is replaced.
    Fecha();
    QVariantMap p;
    qr_Itf->SQL().Assign(MontaSqlCartoes(c, p));
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        qr_Itf->ParamByName(it.key()).SetValue(it.value());
    qr_Itf->Open();
    // With nothing found the result is closed again and the log stays closed, so the methods that
    // test Active treat it as no search.
    if (qr_Itf->IsEmpty()) {
        qr_Itf->Close();
        return 0;
    }
    // Only the mark can be edited at first; AplicaRegras and EscolheCartao lift ReadOnly for the
    // moment of their own writes and then put it back.
    for (int i = 0; i < qr_Itf->FieldCount(); ++i)
        qr_Itf->Fields(i).ReadOnly = qr_Itf->Fields(i).FieldName() != N("VIRTUAL");
    for (const char* campo : {"VLRITE", "VLRTAX", "VLRPGT", "TAXCAR"})
        ConfiguraCampoNumerico(&qr_Itf->FieldByName(N(campo)), 10, 2, false, 0);
    QVariantMap pl;
    qrLog->SQL().Assign(MontaSqlLogCartoes(c, pl));
    for (auto it = pl.cbegin(); it != pl.cend(); ++it)
        qrLog->ParamByName(it.key()).SetValue(it.value());
    qrLog->Open();
    return qr_Itf->RecordCount();
}

void TdmCartoes::Fecha()
{
    if (qr_Itf->Active()) {
        // A row still being edited is cancelled first, then the cached changes are discarded, so
        // closing writes nothing.
        if (qr_Itf->State() != TZDataSetState::dsBrowse)
            qr_Itf->Cancel();
        qr_Itf->CancelUpdates();
        qr_Itf->Close();
    }
    // A filter left on the log would otherwise carry over to the next search.
    qrLog->SetFiltered(false);
    qrLog->Close();
    qrOpe->Close();
}

void TdmCartoes::AbreOperacoes()
{
    // Closed before the test, so that without a current row the operations of the previous one do
    // not stay on display.
    qrOpe->Close();
    if (!qr_Itf->Active() || qr_Itf->IsEmpty())
        return;
    qrOpe->ParamByName(N("CODFIL")).SetValue(qr_Itf->FieldByName(N("CODFIL")).Value());
    qrOpe->ParamByName(N("NUMECF")).SetValue(qr_Itf->FieldByName(N("NUMECF")).Value());
    qrOpe->ParamByName(N("TRN_ID")).SetValue(qr_Itf->FieldByName(N("TRN_ID")).Value());
    qrOpe->Open();
}

bool TdmCartoes::LinhaMarcada() const
{
    return qr_Itf->Active() && !qr_Itf->IsEmpty() && qr_Itf->FieldByName(N("VIRTUAL")).AsString() == N("T");
}

int TdmCartoes::QuantidadeMarcadas() const
{
    if (!qr_Itf->Active())
        return 0;
    // Rows are read by index, without moving the current row.
    const int marca = qr_Itf->IndiceCampo(N("VIRTUAL"));
    int n = 0;
    for (int i = 0; i < qr_Itf->RecordCount(); ++i)
        n += qr_Itf->ValorLinha(i, marca).toString() == N("T") ? 1 : 0;
    return n;
}

Currency TdmCartoes::SomaMarcadas(const QString& campo) const
{
    if (!qr_Itf->Active())
        return Currency();
    const int marca = qr_Itf->IndiceCampo(N("VIRTUAL"));
    const int coluna = qr_Itf->IndiceCampo(campo);
    Currency soma;
    // An unknown field name gives a negative column, the loop does not run and the sum is 0.
    for (int i = 0; coluna >= 0 && i < qr_Itf->RecordCount(); ++i)
        if (qr_Itf->ValorLinha(i, marca).toString() == N("T"))
            soma += CurrencyDeVariant(qr_Itf->ValorLinha(i, coluna));
    return soma;
}

// A mark alone counts as a change, because GravaLinhas writes a marked row even when none of its
// values was edited.
bool TdmCartoes::Alterado() const { return qr_Itf->Active() && (qr_Itf->UpdatesPending() || QuantidadeMarcadas() > 0); }

void TdmCartoes::AplicaRegras(TCampoCartao campo)
{
    // Setting a field below can make its change handler call this method again; the flag turns
    // that nested call into a no-op.
    if (m_aplicando || !qr_Itf->Active())
        return;
    m_aplicando = true;
    try {
        TZQuery* q = qr_Itf;
        const auto le = [q](const char* c) { return q->FieldByName(N(c)).AsCurrency(); };
        // The order of the four values must follow the member order of TValoresCartao.
        TValoresCartao v{le("VLRITE"), le("VLRTAX"), le("VLRPGT"), le("TAXCAR")};
        RecalculaValoresCartao(v, campo);
        if (q->State() == TZDataSetState::dsBrowse)
            q->Edit();
        const auto grava = [q](const char* c, Currency valor) {
            TZField& f = q->FieldByName(N(c));
            const bool leitura = f.ReadOnly;
            f.ReadOnly = false;
            // An unchanged value is not set again, which avoids needless change events; a null is
            // always replaced, even by 0.
            if (f.IsNull() || f.AsCurrency() != valor)
                f.SetAsCurrency(valor);
            f.ReadOnly = leitura;
        };
        grava("VLRTAX", v.VLRTAX);
        grava("VLRPGT", v.VLRPGT);
        grava("TAXCAR", v.TAXCAR);
    } catch (...) {
        // Left set, the flag would make later edits skip their calculation.
        m_aplicando = false;
        throw;
    }
    m_aplicando = false;
}

void TdmCartoes::EscolheCartao(const QString& descricao)
{
    TZQuery* q = qr_Itf;
    if (!qrTDCAR->Active())
        qrTDCAR->Open();
    // An unknown description leaves the row untouched.
    if (!qrTDCAR->Locate(N("DESOUT"), descricao))
        return;
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    const auto poe = [q](const char* c, const QVariant& v) {
        TZField& f = q->FieldByName(N(c));
        const bool leitura = f.ReadOnly;
        f.ReadOnly = false;
        f.SetValue(v);
        f.ReadOnly = leitura;
    };
    // The flag silences the handlers while card and rate are both being set. It must return to its
    // former value before AplicaRegras, which would otherwise leave at its guard and keep the old
    // fee.
    const bool aplicando = m_aplicando;
    m_aplicando = true;
    poe("CARTAO", qrTDCAR->FieldByName(N("CODTAB")).AsString().trimmed());
    poe("TAXCAR", qrTDCAR->FieldByName(N("TAXCAR")).AsCurrency().ParaVariant());
    m_aplicando = aplicando;
    AplicaRegras(TCampoCartao::TAXCAR);
}

QString TdmCartoes::VerificaGravacao(const QString& operacao, const std::function<bool(const QDateTime&)>& verificaData) const
{
    TZQuery* q = qr_Itf;
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    const int datpgt = q->IndiceCampo(N("DATPGT"));
    const int dattrn = q->IndiceCampo(N("DATTRN"));
    const int vlrite = q->IndiceCampo(N("VLRITE"));
    // Stops at the first row that fails and returns its message; an empty text allows the save.
    for (int i = 0; i < q->RecordCount(); ++i) {
        const bool marcada = q->ValorLinha(i, marca).toString() == N("T");
        const QVariant pgt = q->ValorLinha(i, datpgt);
        // A marked row without a payment date passes this test, as there is no date to check.
        if (marcada && !pgt.isNull() && pgt.isValid() && !verificaData(pgt.toDateTime()))
            return N("Data de Pagamento não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar "
                     "Config em Outros - Filiais!");
        if (operacao == N("C") && marcada && !verificaData(q->ValorLinha(i, dattrn).toDateTime()))
            return N("Data de Registro não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar "
                     "Config em Outros - Filiais!");
        // Applies to unmarked rows too, and refuses negative values as well as zero.
        if (CurrencyDeVariant(q->ValorLinha(i, vlrite)) <= Currency())
            return N("Valor da Parcela não pode ser zero!");
    }
    return QString();
}

QList<TRegistro> TdmCartoes::ListaCancelamento() const
{
    TZQuery* q = qr_Itf;
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    const int flg = q->IndiceCampo(N("FLGEST"));
    const int fil = q->IndiceCampo(N("CODFIL"));
    const int seq = q->IndiceCampo(N("SEQUEN"));
    QList<TRegistro> l;
    // One entry per marked instalment, so an operation with three marked instalments appears three
    // times. GravaLinhas leaves the status of these rows unwritten.
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, marca).toString() == N("T") && q->ValorLinha(i, flg).toString() == N("C"))
            l << TRegistro{q->ValorLinha(i, fil).toString(), q->ValorLinha(i, seq).toString()};
    return l;
}

void TdmCartoes::GravaLinhas()
{
    TZQuery* q = qr_Itf;
    // Ends an edit still open on the current row, so its values are in the cache before the loop
    // reads them.
    q->CheckBrowseMode();
    // The grid and the row-change handlers (details re-read per row) wait for the end.
    const TZBookmark atual = q->GetBookmark();
    q->DisableControls();
    // Runs on the exception path as well, so a failed save does not leave the grid disabled or on
    // another row.
    const auto volta = qScopeGuard([q, atual] {
        q->GotoBookmark(atual);
        q->EnableControls();
    });
    const bool pg = Conexao()->Provider() == TZProvider::PostgreSQL;
    TZQuery cartao(Conexao());
    cartao.SQL().Assign({N("UPDATE ZV_TEF"), N("SET CARTAO = :CARTAO"), N("WHERE CODFIL = :CODFIL"), N("AND SEQUEN = :SEQUEN")});
    // The cursor really moves here, because LinhaMarcada and the filling of the parameters work on
    // the current row.
    for (q->First(); !q->Eof(); q->Next()) {
        if (!LinhaMarcada())
            continue;
        if (q->FieldByName(N("FLGEST")).AsString() != N("C")) {
            up_Itf->PreencheParametros(ukModify, pg);
            TZQuery& comando = up_Itf->Query(ukModify);
            // Zero rows affected means the conditions on the values as read no longer hold. Rows
            // written earlier in the loop are undone only if the caller rolls back its
            // transaction.
            if (comando.ExecSQL() != 1)
                throw EDatabaseError(N("A parcela %1 da operação %2 foi alterada por outro usuário depois da pesquisa.")
                                         .arg(q->FieldByName(N("NUMITE")).AsString().trimmed(),
                                              q->FieldByName(N("SEQUEN")).AsString().trimmed()));
        }
        const QString atual = q->FieldByName(N("CARTAO")).AsString();
        // The card belongs to the operation, so this write affects all its instalments, marked or
        // not. If two marked rows of one operation carry different new cards, the later row
        // prevails.
        if (atual != q->FieldByName(N("OLDCAR")).AsString()) {
            cartao.ParamByName(N("CARTAO")).SetAsString(atual);
            cartao.ParamByName(N("CODFIL")).SetValue(q->FieldByName(N("CODFIL")).Value());
            cartao.ParamByName(N("SEQUEN")).SetValue(q->FieldByName(N("SEQUEN")).Value());
            cartao.ExecSQL();
        }
    }
}
