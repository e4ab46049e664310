/*
 * Finds payment documents through their paid instalments, lets each be switched to a cancelling
 * situation in a client-side cache, and saves the switched ones to ZV_DOP. Pesquisa fills
 * DinDocumentos and calls DocumentoMudou, which loads the instalments, TotalPago and the
 * situations of the current row; EscolheSituacao edits that cached row and Grava applies the
 * cache. TotalPago, Estornavel and situacao describe just the current document, so DocumentoMudou
 * has to run again after the cursor moves and before EscolheSituacao. Fecha empties the cache,
 * which means a new search, like a save, drops choices not yet written.
 */
#include "ZVDESCTP.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QDateTime>
#include <QScopeGuard>

TdmEstorno* dmEstorno = nullptr;

// Builds the module on the first call and returns the same instance afterwards. The destructor
// clears the global, so a call after deletion builds a new one.
TdmEstorno* CriaDmEstorno()
{
    if (!dmEstorno)
        dmEstorno = new TdmEstorno();
    return dmEstorno;
}

// Registration happens during static initialisation, but the module is built when the lambda is
// called. The QObject it receives is ignored, so the instance has no Qt parent.
static TRegistraCriacaoInicial s_registro(300, "dmEstorno", [](QObject*) -> QObject* { return CriaDmEstorno(); });

namespace {

// The literals hold accented text such as "Não", so they are decoded as UTF-8; a Latin-1
// conversion would turn each accented letter into two characters.
QString N(const char* t) { return QString::fromUtf8(t); }
// Must stay spelled like the literal in the VIRTUAL column of Pesquisa, so the list and the
// fallback row of situacao show one text.
const QString NaoEstornar = QStringLiteral("Não Estornar");

// The paid instalments with their purchase, supplier, currency and users' nicknames.
void BaseParcelas(TSqlAdd& s)
{
    s.AdicionaLinha(N("SELECT CAST('               ' AS VARCHAR(15)) AS VIRTUAL, CLI.NOMCLI, CLI.ULTNOM, COM.CODSER,"));
    s.AdicionaLinha(N("       COM.SUBSER, COM.NUMNOT, COM.DATCMP, COM.VLRLIQ, MOE.DESMOE, PAG.FILDOP, PAG.SEQDOP,"));
    s.AdicionaLinha(N("       PAG.FILUSU, PAG.CODUSU, PAG.ATU_EM, PAG.SIGNAT, PAG.VLRDIF, PAG.SEQUEN, PAG.CODFIL,"));
    s.AdicionaLinha(N("       PAG.NUMPAR, PAG.SUBPAR, PAG.DATVEN, PAG.VLRPAR, PAG.VLRPGT, PAG.DATPGT, PAG.FLGEST,"));
    s.AdicionaLinha(N("       PAG.DATPRX, PAG.FILPRO, PAG.CODPRO, PAG.FILAUT, PAG.CODAUT, PAG.DOCPGT, PAG.APEUSU,"));
    s.AdicionaLinha(N("       PAG.APEAUT AS NOMAUT, PAG.APEPRG AS NOMPRG"));
    s.AdicionaLinha(N("  FROM TV_CMP COM"));
    s.AdicionaLinha(N(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"));
    // Left-joined: the national currency (code 0) has no row in TD_MOE.
    s.AdicionaLinha(N("  LEFT JOIN TD_MOE MOE ON MOE.CODTAB = COM.CODMOE"));
    // USU is an inner join: an instalment whose user has no row in ZV_USU drops out of the list
    // and so out of TotalPago. AUT and PRG are left joins and merely leave NOMAUT or NOMPRG null.
    s.AdicionaLinha(N(" INNER JOIN (SELECT P.*, USU.APEUSU, AUT.APEUSU AS APEAUT, PRG.APEUSU AS APEPRG FROM TV_PGT P"));
    s.AdicionaLinha(N("              INNER JOIN ZV_USU USU ON USU.FILUSU = P.FILUSU AND USU.CODUSU = P.CODUSU"));
    s.AdicionaLinha(N("              LEFT JOIN ZV_USU AUT ON AUT.FILUSU = P.FILAUT AND AUT.CODUSU = P.CODAUT"));
    s.AdicionaLinha(N("              LEFT JOIN ZV_USU PRG ON PRG.FILUSU = P.FILPRO AND PRG.CODUSU = P.CODPRO) PAG"));
    s.AdicionaLinha(N("    ON PAG.CODFIL = COM.CODFIL AND PAG.SEQUEN = COM.SEQUEN"));
    // The text stops inside the WHERE clause so that the caller can continue with AND conditions
    // and the ORDER BY, as AbreParcelas does.
    s.AdicionaLinha(N(" WHERE COM.FLGEST <> 'D' AND PAG.FLGEST = 'P'"));
}

} // namespace

// `titulo` is set even when the search is accepted, so the returned text, not the title, tells
// whether to go on.
QString ValidaPesquisaEstorno(const TFiltroEstorno& f, QString& titulo)
{
    titulo = N("Erro");
    // Checked whether or not f.periodo is set. Equal dates pass as a one-day period, and a missing
    // date on either side skips the test.
    if (f.inicial.isValid() && f.final.isValid() && f.inicial > f.final)
        return N("Data inicial não pode ser maior que a data final!");
    if (f.ordenacao < 0)
        return N("Informe a ordenação!");
    const bool documentoCompleto =
        !f.parFil.trimmed().isEmpty() && !f.tipo.trimmed().isEmpty() && !f.numero.trimmed().isEmpty();
    // One criterion is enough, but a note counts only together with its branch: numnot "123" with
    // a blank codfil and nothing else selected is refused.
    if (!documentoCompleto && !f.periodo && !f.conta && (!f.nota || f.codfil.trimmed().isEmpty())) {
        titulo = N("Aviso");
        return N("Defina pelo menos a Filial da Nota ou Período de Pagamento ou Conta.");
    }
    return QString();
}

TdmEstorno::TdmEstorno(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmEstorno"));
    Cria();
}

TdmEstorno::~TdmEstorno()
{
    // Guards the global when a second instance is destroyed: only the registered one may clear it.
    if (dmEstorno == this)
        dmEstorno = nullptr;
}

void TdmEstorno::Cria()
{
    DinDocumentos = new TZQuery(m_conexao, this);
    DinDocumentos->Name = N("DinDocumentos");
    DinDocumentos->CachedUpdates = true;
    DinDocumentos->KeyFields = N("CODFIL;SEQUEN");
    UpdateDocumentos = new TZELVARUpdateSQL(this);
    // Each parameter in the SET list takes its value from a column of the same name in Pesquisa's
    // SELECT, so the two lists must change together. VIRTUAL and DESDOP are absent because they
    // exist for display.
    UpdateDocumentos->ModifySQL().Assign(
        {N("UPDATE ZV_DOP SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, ATU_EM = :ATU_EM, FLGEST = :FLGEST, DOMDOP = :DOMDOP,"),
         N("  STDDOP = :STDDOP, VLRDOC = :VLRDOC, FILUSU = :FILUSU, CODUSU = :CODUSU, FILCTA = :FILCTA, SEQCTA = :SEQCTA,"),
         N("  TIPCTA = :TIPCTA, OBSERV = :OBSERV, DATPGT = :DATPGT, NUMDOC = :NUMDOC, NUMIMP = :NUMIMP"),
         N(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    DinDocumentos->SetUpdateObject(UpdateDocumentos);
    DinDocumentos->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    DinContas = new TZQuery(m_conexao, this);
    DinContas->Name = N("DinContas");
    situacao = new TZQuery(m_conexao, this);
    situacao->Name = N("situacao");
    TipContas = new TZQuery(m_conexao, this);
    TipContas->Name = N("TipContas");
    // Fixed text, set once. Neither Pesquisa nor Fecha touches TipContas, so it can stay open
    // across searches.
    TipContas->SQL().Assign({N("SELECT CODFIL, SEQUEN, TIPCTA, CAST(COD_TITCTA(CODFIL, SEQUEN) AS VARCHAR(255)) AS TITCTA"),
                             N("  FROM ZV_CTA ORDER BY TITCTA")});
}

int TdmEstorno::Pesquisa(const TFiltroEstorno& f)
{
    // Discards the previous list with its pending choices before the new statement is built.
    Fecha();
    TSqlAdd s(DinDocumentos);
    s.AdicionaLinha(N("SELECT DOP.CODFIL, DOP.SEQUEN, DOP.ATU_EM, DOP.FLGEST, DOP.DOMDOP, DOP.STDDOP, DOP.VLRDOC,"));
    s.AdicionaLinha(N("       DOP.FILUSU, DOP.CODUSU, DOP.FILCTA, DOP.SEQCTA, DOP.TIPCTA, DOP.OBSERV, DOP.DATPGT,"));
    s.AdicionaLinha(N("       DOP.NUMDOC, DOP.NUMIMP, DDOP.DESDOP, STD.DESSTD, STD.USOSTD, STD.CODTAB, CTA.TITCTA,"));
    // The cast to 60 characters gives VIRTUAL room for the situation name that EscolheSituacao
    // writes into it later.
    s.AdicionaLinha(N("       CAST(CASE WHEN STD.USOSTD = 'C' THEN '     ' ELSE 'Não Estornar' END AS VARCHAR(60)) AS VIRTUAL"));
    s.AdicionaLinha(N("  FROM TV_DPG DOP"));
    s.AdicionaLinha(N(" INNER JOIN TD_DOP DDOP ON DDOP.CODTAB = DOP.DOMDOP"));
    // A document is listed only if its kind, situation and FLGEST agree with one TD_STD row.
    // EscolheSituacao copies all three from the same row, which keeps a saved document findable
    // here.
    s.AdicionaLinha(N(" INNER JOIN TD_STD STD ON STD.DOMDOP = DOP.DOMDOP AND STD.CODTAB = DOP.STDDOP AND STD.USOSTD = DOP.FLGEST"));
    s.AdicionaLinha(N("  LEFT JOIN ZV_CTA CTA ON CTA.CODFIL = DOP.FILCTA AND CTA.SEQUEN = DOP.SEQCTA"));
    s.AdicionaLinha(N("       AND CTA.TIPCTA = DOP.TIPCTA"));
    // The instalment conditions pick documents, not instalments. If one document paid notes 123
    // and 456, a search for note 123 gives one row here, and AbreParcelas still lists both notes.
    s.AdicionaLinha(N(" WHERE (DOP.CODFIL, DOP.SEQUEN) IN (SELECT DISTINCT PAG.FILDOP, PAG.SEQDOP"));
    s.AdicionaLinha(N("   FROM TV_CMP COM INNER JOIN TV_PGT PAG ON PAG.CODFIL = COM.CODFIL AND PAG.SEQUEN = COM.SEQUEN"));
    s.AdicionaLinha(N("  WHERE COM.FLGEST <> 'D' AND PAG.FLGEST = 'P'"));
    if (f.pgto && !f.parFil.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("    AND COM.FILFOR = :FILFOR"), N("FILFOR"), f.parFil);
    if (f.nota) {
        const std::pair<const char*, QString> campos[] = {{"COM.CODFIL", f.codfil}, {"COM.CODSER", f.codser},
                                                          {"COM.SUBSER", f.subser}, {"COM.NUMNOT", f.numnot},
                                                          {"PAG.NUMPAR", f.numpar}};
        int i = 0;
        for (const auto& [coluna, valor] : campos) {
            // The number advances for blank fields too, so a name follows the position in the
            // array: with only codfil and numnot filled, the parameters are :NOTA0 and :NOTA3.
            const QString p = N("NOTA%1").arg(i++);
            if (!valor.trimmed().isEmpty())
                s.AdicionaLinhaValor(N("    AND %1 = :%2").arg(N(coluna), p), p, valor);
        }
    }
    // The upper bound is the start of the next day, exclusive. With a final date of 31 March, a
    // payment at 15:30 that day is still found.
    if (f.periodo)
        s.AdicionaLinhaValores(N("    AND PAG.DATPGT >= :DATINI AND PAG.DATPGT < :DATFIM"),
                               {{N("DATINI"), f.inicial.startOfDay()}, {N("DATFIM"), f.final.addDays(1).startOfDay()}});
    // Ends the subquery. Conditions on COM or PAG must be added before this line and those on DOP
    // after it, since the aliases are not visible on the other side.
    s.AdicionaLinha(N(")"));
    if (f.pgto && !f.tipo.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND DOP.DOMDOP = :DOMDOP"), N("DOMDOP"), f.tipo.trimmed().toLongLong());
    if (f.pgto && !f.numero.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND DOP.NUMDOC = :NUMDOC"), N("NUMDOC"), f.numero);
    if (f.conta)
        s.AdicionaLinhaValores(N("   AND DOP.FILCTA = :FILCTA AND DOP.SEQCTA = :SEQCTA"),
                               {{N("FILCTA"), f.filCta}, {N("SEQCTA"), f.seqCta}});
    // Any value but 1 sorts by date. Branch and sequence close both orders, so rows with equal
    // dates and kinds keep a fixed order.
    s.AdicionaLinha(f.ordenacao == 1 ? N(" ORDER BY DDOP.DESDOP, DOP.CODFIL, DOP.SEQUEN")
                                     : N(" ORDER BY DOP.DATPGT, DDOP.DESDOP, DOP.CODFIL, DOP.SEQUEN"));
    DinDocumentos->Open();
    ConfiguraCampoNumerico(DinDocumentos->FindField(N("VLRDOC")), 7, 4, false, 4);
    if (DinDocumentos->IsEmpty()) {
        Fecha();
        return 0;
    }
    DocumentoMudou();
    return DinDocumentos->RecordCount();
}

// The arguments are the document's own key, matched with FILDOP and SEQDOP; CODFIL and SEQUEN of
// an instalment name its purchase instead.
void TdmEstorno::AbreParcelas(const QString& fildop, const QString& seqdop)
{
    DinContas->Close();
    TSqlAdd s(DinContas);
    BaseParcelas(s);
    s.AdicionaLinhaValores(N("   AND PAG.FILDOP = :FILDOP AND PAG.SEQDOP = :SEQDOP"),
                           {{N("FILDOP"), fildop}, {N("SEQDOP"), seqdop}});
    s.AdicionaLinha(N(" ORDER BY CLI.ULTNOM, PAG.DATVEN"));
    DinContas->Open();
    for (const char* c : {"VLRPGT", "VLRPAR", "VLRLIQ"})
        ConfiguraCampoNumerico(DinContas->FindField(N(c)), 7, 4, false, 4);
    // Summed from the rows just read: payments of 100.00 and 250.50 give 350.50. The cursor then
    // returns to the first row.
    TotalPago = Currency();
    for (DinContas->First(); !DinContas->Eof(); DinContas->Next())
        TotalPago += DinContas->FieldByName(N("VLRPGT")).AsCurrency();
    DinContas->First();
}

void TdmEstorno::AbreSituacoes()
{
    situacao->Close();
    situacao->SQL().Assign({N("SELECT STD.DESSTD, DOP.DESDOP, STD.CODTAB, STD.DOMDOP, STD.USOSTD,"),
                            N("       DOP.DESDOP || ' ' || STD.DESSTD AS XXX"),
                            N("  FROM TD_STD STD INNER JOIN TD_DOP DOP ON STD.DOMDOP = DOP.CODTAB"),
                            N(" WHERE DOP.CODTAB = :DOMDOP AND STD.USOSTD = 'C' ORDER BY STD.DESSTD")});
    situacao->ParamByName(N("DOMDOP")).SetValue(DinDocumentos->FieldByName(N("DOMDOP")).AsVariant());
    situacao->Open();
    // A kind with at least one 'C' situation keeps this result open; otherwise the query is
    // replaced by a single placeholder row.
    Estornavel = !situacao->IsEmpty();
    if (Estornavel)
        return;
    situacao->Close();
    // The values come in as parameters, and the casts give them a type and width in the select
    // list. For DESDOP "Cheque", XXX becomes "Cheque Não Estornar".
    situacao->SQL().Assign({N("SELECT CAST(:DESSTD AS VARCHAR(60)) AS DESSTD, CAST(:DESDOP AS VARCHAR(60)) AS DESDOP,"),
                            N("       CAST(:CODTAB AS NUMERIC(6)) AS CODTAB, CAST(:DOMDOP AS NUMERIC(6)) AS DOMDOP,"),
                            N("       'A' AS USOSTD, CAST(:XXX AS VARCHAR(130)) AS XXX FROM DUAL")});
    const QString desdop = DinDocumentos->FieldByName(N("DESDOP")).AsString();
    situacao->ParamByName(N("DESSTD")).SetAsString(NaoEstornar);
    situacao->ParamByName(N("DESDOP")).SetAsString(desdop);
    situacao->ParamByName(N("CODTAB")).SetValue(DinDocumentos->FieldByName(N("STDDOP")).AsVariant());
    situacao->ParamByName(N("DOMDOP")).SetValue(DinDocumentos->FieldByName(N("DOMDOP")).AsVariant());
    situacao->ParamByName(N("XXX")).SetAsString(desdop + N(" ") + NaoEstornar);
    situacao->Open();
}

void TdmEstorno::DocumentoMudou()
{
    // Cleared before the test, so an empty or closed list leaves no total or situations from the
    // previous document.
    DinContas->Close();
    TotalPago = Currency();
    Estornavel = false;
    if (!DinDocumentos->Active() || DinDocumentos->IsEmpty())
        return;
    AbreParcelas(DinDocumentos->FieldByName(N("CODFIL")).AsString(), DinDocumentos->FieldByName(N("SEQUEN")).AsString());
    AbreSituacoes();
}

bool TdmEstorno::EscolheSituacao(const QString& desstd)
{
    // Estornavel is tested first because the placeholder row would otherwise be found by its name
    // and copied as a real situation.
    if (!Estornavel || !situacao->Locate(N("DESSTD"), desstd))
        return false;
    // The grid leaves these columns read-only for the user; the choice itself writes them.
    QList<TZField*> escritos;
    for (const char* c : {"DOMDOP", "FLGEST", "DESDOP", "STDDOP", "VIRTUAL"})
        if (TZField* f = DinDocumentos->FindField(N(c)); f && f->ReadOnly) {
            f->ReadOnly = false;
            escritos << f;
        }
    // Restores only the fields unlocked above, on every way out, including an exception from Edit
    // or Post.
    const auto restaura = qScopeGuard([&escritos] {
        for (TZField* f : escritos)
            f->ReadOnly = true;
    });
    if (DinDocumentos->State() == TZDataSetState::dsBrowse)
        DinDocumentos->Edit();
    DinDocumentos->FieldByName(N("DOMDOP")).SetValue(situacao->FieldByName(N("DOMDOP")).AsVariant());
    // situacao holds only 'C' rows at this point, so FLGEST becomes 'C'.
    DinDocumentos->FieldByName(N("FLGEST")).SetAsString(situacao->FieldByName(N("USOSTD")).AsString());
    DinDocumentos->FieldByName(N("DESDOP")).SetAsString(situacao->FieldByName(N("DESDOP")).AsString());
    DinDocumentos->FieldByName(N("STDDOP")).SetValue(situacao->FieldByName(N("CODTAB")).AsVariant());
    DinDocumentos->FieldByName(N("VIRTUAL")).SetAsString(desstd);
    // Puts the row into the cache; the database is not changed until Grava.
    DinDocumentos->Post();
    return true;
}

QStringList TdmEstorno::ForaDaJanelaFinanceira(const QString& filial)
{
    QStringList fora;
    if (!DinDocumentos->Active())
        return fora;
    VerificaDataFilial(filial, true, QDateTime()); // the window as it stands now
    // The loop moves the shared cursor, so the position is kept and restored at the end.
    const int atual = DinDocumentos->RecNo();
    for (DinDocumentos->First(); !DinDocumentos->Eof(); DinDocumentos->Next()) {
        if (DinDocumentos->UpdateStatus() == TZUpdateStatus::usUnmodified)
            continue;
        if (!VerificaDataFilial(filial, false, DinDocumentos->FieldByName(N("DATPGT")).AsDateTime()))
            fora << DinDocumentos->FieldByName(N("NUMDOC")).AsString();
    }
    if (atual > 0)
        DinDocumentos->SetRecNo(atual);
    return fora;
}

void TdmEstorno::Grava()
{
    try {
        TTransacaoEscopo transacao(DinDocumentos->Connection());
        DinDocumentos->ApplyUpdates();
        transacao.Commit();
        // The cache is marked as saved only after the database has committed.
        DinDocumentos->CommitUpdates();
    } catch (...) {
        // The transaction scope has already ended through unwinding when the lists are closed
        // here.
        Fecha();
        throw;
    }
    Fecha();
}

void TdmEstorno::Fecha()
{
    // Only an open list has updates to cancel; this lets Pesquisa call Fecha before the first
    // search.
    if (DinDocumentos->Active())
        DinDocumentos->CancelUpdates();
    DinDocumentos->Close();
    DinContas->Close();
    situacao->Close();
    TotalPago = Currency();
    Estornavel = false;
}

bool TdmEstorno::Alterado() const { return DinDocumentos->Active() && DinDocumentos->UpdatesPending(); }
