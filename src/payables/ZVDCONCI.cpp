/*
 * Searches payment documents, lets their situation, payment date or number be changed in a cached
 * dataset, and writes the marked ones back in one transaction. The filters are first checked, then
 * Pesquisa builds the statement from those switched on and fills qrDin_Dop. Edits stay in that
 * cache; MudaSituacao and Replica take the new situation from qrConta, which must be reopened
 * whenever the current row may be of another kind. Grava sends the changes to the database and
 * closes the listing after writing or after a failed write, so the next step is a new search.
 */
#include "ZVDCONCI.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QDateTime>

TdmConciliacao* dmConciliacao = nullptr;

// The first call builds the module and later calls return the same object. The destructor empties
// the global pointer, so a call made after a deletion builds a new module instead of returning a
// dangling one.
TdmConciliacao* CriaDmConciliacao()
{
    if (!dmConciliacao)
        dmConciliacao = new TdmConciliacao();
    return dmConciliacao;
}

// This constructor runs during static initialisation, so it only hands over a function; the module
// is built when that function is called. The owner passed in is ignored, so the module has no Qt
// parent to delete it.
static TRegistraCriacaoInicial s_registro(300, "dmConciliacao",
                                          [](QObject*) -> QObject* { return CriaDmConciliacao(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
const QString JanelaFinanceira = QStringLiteral("Data de Pagamento não está entre o intervalo de fechamento do financeiro. "
                                                "Verifique no Zelvar Config em Outros - Filiais!");

// Checks one date range and returns the first complaint, or an empty text. A range that is
// switched off passes whatever its dates hold. The same day at both ends passes too, since only a
// start later than the end is refused.
QString ValidaPeriodo(bool ligado, const QDate& de, const QDate& ate, const char* vazio, const char* invertido)
{
    if (!ligado)
        return QString();
    if (!de.isValid())
        return N(vazio);
    if (ate.isValid() && de > ate)
        return N(invertido);
    return QString();
}
} // namespace

QString ValidaPesquisaConciliacao(const TFiltroConciliacao& f)
{
    // All three checks run while the list is built, and the first text that is not empty is
    // returned. With several bad ranges the user therefore hears about the payment dates first,
    // then the due dates, then the operation dates.
    for (const QString& m : {ValidaPeriodo(f.datasPgt, f.pgtDe, f.pgtAte, "Data de pagamento inicial deve ser preenchida.",
                                           "Data de pagamento inicial é maior que data de pagamento final."),
                             ValidaPeriodo(f.datasVenc, f.vencDe, f.vencAte, "Data de venda inicial deve ser preenchida.",
                                           "Data de venda inicial é maior que data de venda final."),
                             ValidaPeriodo(f.datasCompra, f.compraDe, f.compraAte,
                                           "Data de operação inicial deve ser preenchida.",
                                           "Data de operação inicial é maior que data de operação final.")})
        if (!m.isEmpty())
            return m;
    if (f.conta && f.seqCta.isEmpty())
        return N("Selecione uma conta numerária.");
    if (f.filialDoc && f.codfil.trimmed().isEmpty())
        return N("Informe a filial do documento.");
    if (f.numero && f.numdoc.trimmed().isEmpty())
        return N("Informe o número do documento.");
    // Zero counts as "not filled in", so documents worth 0.00 cannot be searched for by value.
    if (f.valor && f.vlrdoc == Currency())
        return N("Informe o valor do documento.");
    // One filled part of the four is enough. Pesquisa adds a condition only for the parts that
    // hold text, so the blank ones do not narrow the search.
    if (f.nota && f.serie.trimmed().isEmpty() && f.subSerie.trimmed().isEmpty() && f.filialNota.trimmed().isEmpty()
        && f.numNota.trimmed().isEmpty())
        return N("Informe uma Nota.");
    if (f.fornecedor && f.filFor.trimmed().isEmpty())
        return N("Informe o fornecedor.");
    if (f.situacao && f.stddop.isEmpty())
        return N("Selecione uma situação.");
    return QString();
}

// The mark column is answered before the mark is tested, because an unmarked row must still accept
// its mark. The answer follows the row's present FLGFLX: after MudaSituacao moves a marked row
// from 'A' to a situation with another FLGFLX, its payment date stops being editable.
bool CelulaEditavelConciliacao(const QString& campo, bool marcado, const QString& flgflx, const QString& chetro)
{
    if (campo == QLatin1String("VIRTUAL"))
        return true;
    if (!marcado)
        return false;
    if (campo == QLatin1String("DESSTD") || campo == QLatin1String("STDDOP"))
        return true;
    if (campo == QLatin1String("DATPGT"))
        return flgflx == QLatin1String("A");
    if (campo == QLatin1String("NUMDOC"))
        return chetro == QLatin1String("T") && flgflx != QLatin1String("C");
    return false;
}

TdmConciliacao::TdmConciliacao(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmConciliacao"));
    qrDin_Dop = new TZQuery(m_conexao, this);
    qrDin_Dop->Name = N("qrDin_Dop");
    // Edits and marks stay in memory until Grava. Grava runs its own query instead of applying
    // this cache, and Fecha then drops what the cache holds.
    qrDin_Dop->CachedUpdates = true;
    qrDin_Dop->KeyFields = N("CODFIL;SEQUEN");
    updDop = new TZELVARUpdateSQL(this);
    // Grava copies these lines into its own query and fills the parameters by name. A column added
    // here must also join the list of names there, or its parameter is left without a value. The
    // key travels under the OLD_ names.
    updDop->ModifySQL().Assign({N("UPDATE ZV_DOP SET STDDOP = :STDDOP, FLGEST = :FLGEST, DOMDOP = :DOMDOP,"),
                                N("  DATPGT = :DATPGT, NUMDOC = :NUMDOC"),
                                N(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qrDin_Dop->SetUpdateObject(updDop);
    qrDin_Dop->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    qrConta = new TZQuery(m_conexao, this);
    qrConta->Name = N("qrConta");
    qrConta->SQL().Assign({N("SELECT * FROM TD_STD WHERE DOMDOP = :DOMDOP AND STDATI = 'T' ORDER BY DESSTD")});
    qrNumerarias = new TZQuery(m_conexao, this);
    qrNumerarias->Name = N("qrNumerarias");
    qrNumerarias->SQL().Assign({N("SELECT CODFIL, SEQUEN, TIPCTA, CAST(COD_TITCTA(CODFIL, SEQUEN) AS VARCHAR(255)) AS TITCTA"),
                                N("  FROM ZV_CTA WHERE TIPCTA = 'N' AND USOCTA IN ('O','B','P') ORDER BY TITCTA")});
    qrGerencias = new TZQuery(m_conexao, this);
    qrGerencias->Name = N("qrGerencias");
    qrGerencias->SQL().Assign({N("SELECT CODFIL, SEQUEN, TIPCTA, CAST(COD_TITCTA(CODFIL, SEQUEN) AS VARCHAR(255)) AS TITCTA"),
                               N("  FROM ZV_CTA WHERE TIPCTA = 'G' ORDER BY TITCTA")});
    qrSituacao = new TZQuery(m_conexao, this);
    qrSituacao->Name = N("qrSituacao");
    // ORDER BY 6 sorts by the sixth output column, the composed description. A column inserted
    // before it would silently change the sort.
    qrSituacao->SQL().Assign({N("SELECT STD.DOMDOP, STD.CODTAB, STD.USOSTD, DOP.DESDOP, STD.DESSTD AS SITUAC,"),
                              N("       DOP.DESDOP || ' (' || STD.DESSTD || ')' ||"
                                " CASE WHEN STD.STDATI = 'F' THEN ' - (Desativado)' ELSE '' END AS DESSTD"),
                              N("  FROM TD_STD STD INNER JOIN TD_DOP DOP ON DOP.CODTAB = STD.DOMDOP ORDER BY 6")});
    qrVariaveis = new TZQuery(m_conexao, this);
    qrVariaveis->Name = N("qrVariaveis");
    qrVariaveis->SQL().Assign({N("SELECT CAST(0 AS NUMERIC(14,2)) AS VALOR FROM DUAL")});
}

// Each dataset is closed before it is opened, so every call reads the tables again. qrConta is
// left out because its statement needs the kind of a current document; AbreSituacoes opens it.
void TdmConciliacao::AbreAuxiliares()
{
    for (TZQuery* q : {qrNumerarias, qrGerencias, qrSituacao, qrVariaveis}) {
        q->Close();
        q->Open();
    }
    ConfiguraCampoNumerico(qrVariaveis->FindField(N("VALOR")), 12, 2, false, 0);
}

void TdmConciliacao::FechaTudo()
{
    Fecha();
    for (TZQuery* q : {qrNumerarias, qrGerencias, qrSituacao, qrVariaveis})
        q->Close();
}

// A supplier that exists with a blank name gives the same empty text as a missing one.
QString TdmConciliacao::NomeFornecedor(const QString& filial, const QString& codigo)
{
    TZQuery q(m_conexao);
    q.SQL().Assign({N("SELECT NOMCLI FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    q.ParamByName(N("FILCLI")).SetAsString(filial);
    q.ParamByName(N("CODCLI")).SetAsString(codigo);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(N("NOMCLI")).AsString();
}

// The value is read from the current row, then the rows are walked by number from 1 to RecordCount
// and the start row is restored. With five rows of which three are marked, the current one among
// them, a run over the marked rows changes at most two.
int TdmConciliacao::Replica(const QString& campo, bool soMarcados)
{
    TZQuery* q = qrDin_Dop;
    if (!q->Active() || q->IsEmpty())
        return 0;
    // An edit still open is posted first, so the value being typed is the one copied and the moves
    // below start from a settled row.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    const int origem = q->RecNo();
    const QVariant valor = q->FieldByName(campo).AsVariant();
    const QString desdop = q->FieldByName(N("DESDOP")).AsString(), estado = q->FieldByName(N("ESTADO")).AsString();
    // The situation whose description is copied (not wherever the situation list stands).
    QString codigo;
    // The description is turned into a code within the current row's kind. The code is kept in a
    // variable because MudaSituacao reopens qrConta for each row it handles, which loses the
    // position found here.
    if (campo == QLatin1String("DESSTD")) {
        AbreSituacoes();
        if (!qrConta->Locate(N("DESSTD"), valor))
            return 0;
        codigo = qrConta->FieldByName(N("CODTAB")).AsString();
    }
    int alterados = 0;
    for (int i = 1; i <= q->RecordCount(); ++i) {
        q->SetRecNo(i);
        if (i == origem || (soMarcados && q->FieldByName(N("VIRTUAL")).AsString() != QLatin1String("T")))
            continue;
        if (campo == QLatin1String("DESSTD")) {
            QString aviso;
            // MudaSituacao leaves ESTADO as it was read, so situation changes made earlier in the
            // window do not affect this comparison. A row that it refuses is not counted, and its
            // warning is dropped.
            if (q->FieldByName(N("DESDOP")).AsString() == desdop && q->FieldByName(N("ESTADO")).AsString() == estado
                && MudaSituacao(codigo, aviso))
                ++alterados;
        } else if (q->FieldByName(N("FLGFLX")).AsString() == QLatin1String("A")) {
            // The column may be locked against typing, so the lock is lifted for this one write
            // and then put back as it was found.
            TZField& f = q->FieldByName(campo);
            const bool leitura = f.ReadOnly;
            f.ReadOnly = false;
            q->Edit();
            f.SetValue(valor);
            q->Post();
            f.ReadOnly = leitura;
            ++alterados;
        }
    }
    // The loop may leave qrConta on the kind of another row, so the list is reopened once the
    // starting row is current again.
    q->SetRecNo(origem);
    AbreSituacoes();
    return alterados;
}

TdmConciliacao::~TdmConciliacao()
{
    if (dmConciliacao == this)
        dmConciliacao = nullptr;
}

int TdmConciliacao::Pesquisa(const TFiltroConciliacao& f)
{
    Fecha();
    TSqlAdd s(qrDin_Dop);
    s.AdicionaLinha(N("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, STD.FLGFLX, DOP.NUMDOC, DOP.DATPGT, DOP.OBSERV, DOP.VLRDOC,"));
    s.AdicionaLinha(N("       DOP.ATU_EM, DOP.FLGEST, DOP.STDDOP, DOP.DOMDOP, DOP.CODFIL, DOP.SEQUEN, USU.APEUSU,"));
    s.AdicionaLinha(N("       CTA.TITCTA AS CTANUM, DOP.CHETRO, STD.CODTAB, STD.DESSTD, STD.DESSTD AS OLD_DESSTD,"));
    s.AdicionaLinha(N("       KND.DESDOP, CASE WHEN DOP.FLGEST = 'C' THEN 'Cancelado' ELSE 'Ativo' END AS ESTADO"));
    s.AdicionaLinha(N("  FROM TV_DPG DOP"));
    s.AdicionaLinha(N(" INNER JOIN TD_DOP KND ON KND.CODTAB = DOP.DOMDOP"));
    s.AdicionaLinha(N(" INNER JOIN TD_STD STD ON STD.CODTAB = DOP.STDDOP AND STD.DOMDOP = DOP.DOMDOP"));
    // Left-joined: a document made by the database or an import has no creating user and is
    // listed all the same (its "Usuário" blank).
    s.AdicionaLinha(N("  LEFT JOIN ZV_USU USU ON USU.FILUSU = DOP.FILUSU AND USU.CODUSU = DOP.CODUSU"));
    s.AdicionaLinha(N("  LEFT JOIN ZV_CTA CTA ON CTA.CODFIL = DOP.FILCTA AND CTA.SEQUEN = DOP.SEQCTA"));
    s.AdicionaLinha(N("       AND CTA.TIPCTA = DOP.TIPCTA"));
    // The constant condition lets each optional filter below begin with AND, whichever of them
    // comes first.
    s.AdicionaLinha(N(" WHERE 1=1"));
    if (f.conta && !f.tipCta.trimmed().isEmpty())
        s.AdicionaLinhaValores(N("   AND DOP.TIPCTA = :TIPCTA AND DOP.SEQCTA = :SEQCTA AND DOP.FILCTA = :FILCTA"),
                               {{N("TIPCTA"), f.tipCta}, {N("SEQCTA"), f.seqCta}, {N("FILCTA"), f.filCta}});
    // The end is exclusive and lies one day later: a range from the 1st to the 31st becomes "from
    // the 1st at midnight, before midnight of the next 1st". Payments with a time of day on the
    // last day are thus included.
    if (f.datasPgt)
        s.AdicionaLinhaValores(N("   AND DOP.DATPGT >= :PGTDE AND DOP.DATPGT < :PGTATE"),
                               {{N("PGTDE"), f.pgtDe.startOfDay()}, {N("PGTATE"), f.pgtAte.addDays(1).startOfDay()}});
    if (f.filialDoc)
        s.AdicionaLinhaValor(N("   AND DOP.CODFIL = :CODFIL"), N("CODFIL"), f.codfil);
    if (f.numero)
        s.AdicionaLinhaValor(N("   AND DOP.NUMDOC = :NUMDOC"), N("NUMDOC"), f.numdoc);
    if (f.valor)
        s.AdicionaLinhaValor(N("   AND DOP.VLRDOC = :VLRDOC"), N("VLRDOC"), f.vlrdoc.ParaVariant());
    if (f.situacao)
        s.AdicionaLinhaValor(N("   AND DOP.STDDOP = :STDDOP"), N("STDDOP"), f.stddop.toLongLong());
    const bool notaUsada = f.nota && !(f.serie + f.subSerie + f.filialNota + f.numNota).trimmed().isEmpty();
    const bool fornecedorUsado = f.fornecedor && !(f.filFor + f.codFor).trimmed().isEmpty();
    // The subselect is added only when one of its filters is in use. Without that test every
    // search would be limited to documents tied to an installment with FLGEST 'P', and documents
    // without one would vanish from the listing.
    if (f.datasCompra || f.datasVenc || notaUsada || fornecedorUsado) {
        s.AdicionaLinha(N("   AND (DOP.CODFIL, DOP.SEQUEN) IN (SELECT PAG.FILDOP, PAG.SEQDOP FROM TV_PGT PAG"));
        s.AdicionaLinha(N("        INNER JOIN TV_CMP COM ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN"));
        s.AdicionaLinha(N("        INNER JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"));
        s.AdicionaLinha(N("        WHERE PAG.FLGEST = 'P'"));
        if (f.datasCompra)
            s.AdicionaLinhaValores(N("          AND COM.DATOPE >= :CMPDE AND COM.DATOPE < :CMPATE"),
                                   {{N("CMPDE"), f.compraDe.startOfDay()}, {N("CMPATE"), f.compraAte.addDays(1).startOfDay()}});
        if (f.datasVenc)
            s.AdicionaLinhaValores(N("          AND PAG.DATVEN >= :VENDE AND PAG.DATVEN < :VENATE"),
                                   {{N("VENDE"), f.vencDe.startOfDay()}, {N("VENATE"), f.vencAte.addDays(1).startOfDay()}});
        if (notaUsada) {
            const std::pair<const char*, QString> campos[] = {{"COM.NUMNOT", f.numNota}, {"COM.CODSER", f.serie},
                                                              {"COM.SUBSER", f.subSerie}, {"COM.CODFIL", f.filialNota}};
            int i = 0;
            for (const auto& [coluna, valor] : campos) {
                // The number grows for blank parts too, so each column keeps its own parameter
                // name. With only the note number and the sub-series filled, the statement uses
                // NOTA0 and NOTA2.
                const QString p = N("NOTA%1").arg(i++);
                if (!valor.trimmed().isEmpty())
                    s.AdicionaLinhaValor(N("          AND %1 = :%2").arg(N(coluna), p), p, valor);
            }
        }
        if (fornecedorUsado && !f.codFor.trimmed().isEmpty())
            s.AdicionaLinhaValor(N("          AND COM.CODFOR = :CODFOR"), N("CODFOR"), f.codFor);
        if (fornecedorUsado && !f.filFor.trimmed().isEmpty())
            s.AdicionaLinhaValor(N("          AND COM.FILFOR = :FILFOR"), N("FILFOR"), f.filFor);
        s.AdicionaLinha(N("   )"));
    }
    s.AdicionaLinha(f.ordem == 1 ? N(" ORDER BY DOP.DATPGT, DOP.NUMDOC, DOP.CODFIL, DOP.SEQUEN")
                                 : N(" ORDER BY DOP.NUMDOC, DOP.CODFIL, DOP.SEQUEN"));
    qrDin_Dop->Open();
    ConfiguraCampoNumerico(qrDin_Dop->FindField(N("VLRDOC")), 12, 2, false, 0);
    // An empty result is closed at once, so the other methods find an inactive dataset instead of
    // an open one without a current row.
    if (qrDin_Dop->IsEmpty()) {
        Fecha();
        return 0;
    }
    AbreSituacoes();
    return qrDin_Dop->RecordCount();
}

// Lists the active situations for the kind of the row that is current now. It does not follow
// later moves, so it has to be called again after them; with no current row qrConta stays closed.
void TdmConciliacao::AbreSituacoes()
{
    qrConta->Close();
    if (!qrDin_Dop->Active() || qrDin_Dop->IsEmpty())
        return;
    qrConta->ParamByName(N("DOMDOP")).SetValue(qrDin_Dop->FieldByName(N("DOMDOP")).AsVariant());
    qrConta->Open();
}

// False has two meanings. When `codtab` is not an active situation of the row's kind, `aviso` is
// left untouched; when the move is refused, it holds the text. Callers that show a message should
// therefore test the text as well.
bool TdmConciliacao::MudaSituacao(const QString& codtab, QString& aviso)
{
    AbreSituacoes();
    if (!qrConta->Locate(N("CODTAB"), codtab.toLongLong()))
        return false;
    const QString uso = qrConta->FieldByName(N("USOSTD")).AsString();
    // Only a move from 'C' to another situation whose USOSTD is 'C' is refused. Any edit already
    // open is cancelled, so the refused choice does not remain in the row.
    if (qrDin_Dop->FieldByName(N("FLGEST")).AsString() == uso && uso == QLatin1String("C")) {
        aviso = N("De cancelado só pode mudar para Estornado e vice-versa.");
        if (qrDin_Dop->State() != TZDataSetState::dsBrowse)
            qrDin_Dop->Cancel();
        return false;
    }
    if (qrDin_Dop->State() == TZDataSetState::dsBrowse)
        qrDin_Dop->Edit();
    // These columns are copied together so that code, state and description always describe the
    // same situation. FLGFLX is not written by Grava, but CelulaEditavelConciliacao and Replica
    // depend on it.
    qrDin_Dop->FieldByName(N("STDDOP")).SetValue(qrConta->FieldByName(N("CODTAB")).AsVariant());
    qrDin_Dop->FieldByName(N("FLGEST")).SetAsString(uso);
    qrDin_Dop->FieldByName(N("DOMDOP")).SetValue(qrConta->FieldByName(N("DOMDOP")).AsVariant());
    qrDin_Dop->FieldByName(N("DESSTD")).SetAsString(qrConta->FieldByName(N("DESSTD")).AsString());
    qrDin_Dop->FieldByName(N("FLGFLX")).SetAsString(qrConta->FieldByName(N("FLGFLX")).AsString());
    qrDin_Dop->Post();
    return true;
}

// Works in two passes: the first decides which changed rows to leave out and collects the
// warnings, the second updates the rest inside the transaction. Rows are remembered by CODFIL and
// SEQUEN, so both passes agree on them.
void TdmConciliacao::Grava(const QString& filial, QString& aviso, const std::function<void(const QString&)>& mostraAviso)
{
    if (qrDin_Dop->State() != TZDataSetState::dsBrowse)
        qrDin_Dop->Post();
    VerificaDataFilial(filial, true, QDateTime());
    // Rows outside the window, and unmarked rows, keep their stored values: their cached
    // changes are dropped before the others are applied.
    QStringList fora;
    QList<QPair<QString, QString>> descartar;
    for (qrDin_Dop->First(); !qrDin_Dop->Eof(); qrDin_Dop->Next()) {
        if (qrDin_Dop->UpdateStatus() == TZUpdateStatus::usUnmodified)
            continue;
        const bool marcado = qrDin_Dop->FieldByName(N("VIRTUAL")).AsString() == QLatin1String("T");
        const bool foraDaJanela =
            marcado && !VerificaDataFilial(filial, false, qrDin_Dop->FieldByName(N("DATPGT")).AsDateTime());
        // The same sentence is added for each skipped row, so two rows outside the window give two
        // equal lines in `aviso`.
        if (foraDaJanela)
            fora << JanelaFinanceira;
        if (!marcado || foraDaJanela)
            descartar << qMakePair(qrDin_Dop->FieldByName(N("CODFIL")).AsString(), qrDin_Dop->FieldByName(N("SEQUEN")).AsString());
    }
    aviso = fora.join(QLatin1Char('\n'));
    try {
        TTransacaoEscopo transacao(qrDin_Dop->Connection());
        TZQuery upd(m_conexao);
        upd.SQL().Assign(updDop->ModifySQL().Lines());
        for (qrDin_Dop->First(); !qrDin_Dop->Eof(); qrDin_Dop->Next()) {
            if (qrDin_Dop->UpdateStatus() == TZUpdateStatus::usUnmodified)
                continue;
            const auto chave = qMakePair(qrDin_Dop->FieldByName(N("CODFIL")).AsString(),
                                         qrDin_Dop->FieldByName(N("SEQUEN")).AsString());
            if (descartar.contains(chave))
                continue;
            for (const char* c : {"STDDOP", "FLGEST", "DOMDOP", "DATPGT", "NUMDOC"})
                upd.ParamByName(N(c)).SetValue(qrDin_Dop->FieldByName(N(c)).AsVariant());
            upd.ParamByName(N("OLD_CODFIL")).SetAsString(chave.first);
            upd.ParamByName(N("OLD_SEQUEN")).SetAsString(chave.second);
            // The key must match exactly one stored document. Any other count raises an exception,
            // which also undoes the rows updated earlier in this loop.
            if (upd.ExecSQL() != 1)
                throw Exception(N("O documento %1 foi alterado ou excluído por outro usuário.").arg(chave.second.trimmed()));
        }
        // The warning is shown while the transaction is still open. An exception thrown by the
        // callback takes the same path as a database error, so nothing is committed.
        if (mostraAviso && !aviso.isEmpty())
            mostraAviso(aviso);
        transacao.Commit();
    } catch (...) {
        Fecha();
        throw;
    }
    Fecha();
}

// The cached changes are dropped before closing, so unsaved edits and marks are lost here. Grava
// relies on this for the rows it left out.
void TdmConciliacao::Fecha()
{
    if (qrDin_Dop->Active())
        qrDin_Dop->CancelUpdates();
    qrDin_Dop->Close();
    qrConta->Close();
}
