/*
 * Lists the documents with FLGEST 'A' together with the texts a cheque needs, gives the marked
 * ones consecutive numbers and counts their printing. Pesquisa stores the filter in m_filtro and
 * Rele builds the list from it, so Renumera can write new numbers and repeat the same search with
 * its rows marked. Confirma then raises NUMIMP for the marked rows, saves pending edits through
 * GravaNumeros and closes the list. m_filtro also feeds the calculated fields, and m_contados
 * remembers which rows were already counted, so a search must come before the other steps and
 * FechaLista after them.
 */
#include "ZVDPGTCH.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUPGTCH.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmChequesPagos* dmChequesPagos = nullptr;

TdmChequesPagos* CriaDmChequesPagos()
{
    if (!dmChequesPagos)
        dmChequesPagos = new TdmChequesPagos();
    return dmChequesPagos;
}

// The lambda defers construction until it is called and ignores the parent offered to it.
static TRegistraCriacaoInicial s_registro(300, "dmChequesPagos",
                                          [](QObject*) -> QObject* { return CriaDmChequesPagos(); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

// Pairs a text shown to the user with a column of the list query. `coluna` goes into the ORDER BY
// as it stands, so it must name a column that Rele selects.
struct TOrdemCheque {
    const char* texto;
    const char* coluna;
};
// The position in this table is the index shared by ItensOrdenacaoCheques and
// ColunaOrdenacaoCheques; reordering it changes what a stored index means.
const TOrdemCheque Ordens[] = {
    {"Data de Pagamento", "DATPGT"},      {"Data de Vencimento", "DATVEN"}, {"Nome/Razão Social", "NOMCLI"},
    {"Número do Documento", "NUMDOC"},    {"Ordem de geração", "SEQUEN"},   {"Sobrenome/Nome Fantasia", "ULTNOM"},
};

// A text of bytes as the list carries it (one character per byte).
QString Bytes(const QByteArray& b) { return QString::fromLatin1(b); }

} // namespace

QStringList ItensOrdenacaoCheques()
{
    QStringList r;
    for (const TOrdemCheque& o : Ordens)
        r << N(o.texto);
    return r;
}

QString ColunaOrdenacaoCheques(int indice)
{
    // An index outside the table, such as -1 for no selection, falls back to SEQUEN; index 2 gives
    // NOMCLI.
    if (indice < 0 || indice >= int(std::size(Ordens)))
        return QStringLiteral("SEQUEN");
    return N(Ordens[indice].coluna);
}

TdmChequesPagos::TdmChequesPagos(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmChequesPagos"));
    Cria();
}

TdmChequesPagos::~TdmChequesPagos()
{
    if (dmChequesPagos == this)
        dmChequesPagos = nullptr;
}

void TdmChequesPagos::Cria()
{
    qrDinCheques = new TZQuery(m_conexao, this);
    qrDinCheques->Name = N("qrDinCheques");
    qrDinCheques->CachedUpdates = true;
    qrDinCheques->KeyFields = N("CODFIL;SEQUEN");
    upcheques = new TZELVARUpdateSQL(this);
    // NUMIMP is left out on purpose of the saving order: Confirma raises it directly in the table,
    // and the list may hold a different value that would overwrite the new count.
    upcheques->ModifySQL().Assign(
        {N("UPDATE ZV_DOP SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, ATU_EM = :ATU_EM, FLGEST = :FLGEST, DOMDOP = :DOMDOP,"),
         N("  STDDOP = :STDDOP, VLRDOC = :VLRDOC, FILUSU = :FILUSU, CODUSU = :CODUSU, FILCTA = :FILCTA, SEQCTA = :SEQCTA,"),
         N("  TIPCTA = :TIPCTA, DATPGT = :DATPGT, NUMDOC = :NUMDOC, FILRDP = :FILRDP, SEQRDP = :SEQRDP, FILDES = :FILDES,"),
         N("  CHETRO = :CHETRO"), N(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qrDinCheques->SetUpdateObject(upcheques);
    qrDinCheques->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // These names must match the ones CalculaLinha fills. They are not columns of the statement
    // and take no part in the update above.
    for (const char* c : {"EXTENSO1", "EXTENSO2", "VALORFORMATADO", "LIGAEXPANDIDO", "DESLIGAEXPANDIDO", "LIGAOITAVOS",
                          "LIGASEXTOS"})
        qrDinCheques->AdicionaCampoCalculado(N(c), QMetaType::QString, 140);
    qrDinCheques->OnCalcFields = [this](TZQuery& q) { CalculaLinha(q); };

    qrDocumentos = new TZQuery(m_conexao, this);
    qrDocumentos->Name = N("qrDocumentos");
    // DOCUME joins series, subseries and number: 'A', ' 1' and '  123' give "A/1-123", and a
    // missing subseries gives "A/-123". Leading blanks go, but those of the series stay.
    qrDocumentos->SQL().Assign(
        {N("SELECT PAG.CODFIL, PAG.SEQUEN, COM.FILFOR, COM.CODFOR,"),
         N("       CAST(COALESCE(COM.CODSER,'') || '/' || LTRIM(COALESCE(COM.SUBSER,'')) || '-' ||"
           " LTRIM(COALESCE(COM.NUMNOT,'')) AS VARCHAR(15)) AS DOCUME,"),
         N("       PAG.NUMPAR, PAG.SUBPAR, PAG.VLRPAR, PAG.FILDOP, PAG.SEQDOP"),
         N("  FROM ZV_PAG PAG INNER JOIN ZV_COM COM ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN"),
         N(" WHERE PAG.FILDOP = :FILDOP AND PAG.SEQDOP = :SEQDOP"),
         N(" ORDER BY PAG.CODFIL, PAG.SEQUEN, PAG.NUMPAR, PAG.SUBPAR")});

    qrCfg = new TZQuery(m_conexao, this);
    qrCfg->Name = N("qrCfg");
    qrCfg->SQL().Assign({N("SELECT SINGULDEC, SINGULINT, PLURALDEC, PLURALINT, CHEQUE FROM ZV_CFG")});

    qrConta = new TZQuery(m_conexao, this);
    qrConta->Name = N("qrConta");
    qrConta->SQL().Assign({N("SELECT CODFIL, SEQUEN, TIPCTA, SUBSTR(TITCTA, 1, 50) AS CONTA FROM ZV_CTA"),
                           N(" WHERE TIPCTA = 'N' ORDER BY CONTA")});

    qrUsuario = new TZQuery(m_conexao, this);
    qrUsuario->Name = N("qrUsuario");
    qrUsuario->SQL().Assign({N("SELECT FILUSU, CODUSU, APEUSU FROM ZV_USU ORDER BY APEUSU")});
}

// Runs for each row through OnCalcFields. The control sequences come from m_filtro and are the
// same on every row, while the amount in words and the formatted value come from the row itself.
void TdmChequesPagos::CalculaLinha(TZQuery& q)
{
    const TLinhasExtensoCheque l = LinhasExtensoCheque(q.FieldByName(N("EXTENSO_TOTAL")).AsString());
    q.FieldByName(N("EXTENSO1")).SetAsString(l.linha1);
    q.FieldByName(N("EXTENSO2")).SetAsString(l.linha2);
    q.FieldByName(N("VALORFORMATADO")).SetAsString(ValorFormatadoCheque(q.FieldByName(N("VLRDOC")).AsCurrency()));
    q.FieldByName(N("LIGAEXPANDIDO")).SetAsString(Bytes(m_filtro.ligaExpandido));
    q.FieldByName(N("DESLIGAEXPANDIDO")).SetAsString(Bytes(m_filtro.desligaExpandido));
    q.FieldByName(N("LIGAOITAVOS")).SetAsString(Bytes(m_filtro.ligaOitavos));
    q.FieldByName(N("LIGASEXTOS")).SetAsString(Bytes(m_filtro.ligaSextos));
}

int TdmChequesPagos::Pesquisa(const TFiltroChequesPagos& f, const QSet<QString>& renumerados)
{
    // Stored before the query opens, because both Rele and CalculaLinha read it.
    m_filtro = f;
    m_temFiltro = true;
    return Rele(renumerados);
}

// With an empty set this is a plain search. Otherwise it is a re-read after renumbering: rows
// whose key is in the set come back marked, and the print count is shown one step ahead. Each key
// is CODFIL followed directly by SEQUEN.
int TdmChequesPagos::Rele(const QSet<QString>& renumerados)
{
    const TFiltroChequesPagos& f = m_filtro;
    const bool releitura = !renumerados.isEmpty();
    qrDinCheques->Close();
    qrDocumentos->Close();
    TSqlAdd s(qrDinCheques);
    // A payee typed in "Nominal a" wins; a change cheque has none; else the supplier's name
    // (with the surname for a person), the smallest when the document pays several.
    QString nominal = N("CASE WHEN MIN(DOP.CHETRO) = 'T' THEN LPAD(' ', 75)"
                        " ELSE MIN(CASE WHEN CLI.FLGTIP = 0 THEN CLI.NOMCLI || ' ' || COALESCE(CLI.ULTNOM, '') ELSE CLI.NOMCLI END) END");
    // MIN is there because the query is grouped; the value is the same for all rows.
    if (!f.nominal.isEmpty())
        nominal = N("MIN(CAST(:NOMINAL AS VARCHAR(95)))");
    // True when the joined instalments belong to one supplier; with two, the name columns stay
    // null. The slash keeps pairs such as 1 and 23 apart from 12 and 3.
    const QString umFornecedor = N("COUNT(DISTINCT CLI.FILCLI || '/' || CLI.CODCLI) = 1");
    QString flag = N("'F'");
    if (releitura) {
        // The renumbered documents by their whole key (branch and sequence), bound.
        QStringList chaves;
        for (int i = 0; i < renumerados.size(); ++i)
            chaves << N(":REN%1").arg(i);
        // Built from grouping columns only, so it needs no aggregate. The concatenation must stay
        // the same as the one in Renumera, or no row comes back marked.
        flag = N("CASE WHEN DOP.CODFIL || DOP.SEQUEN IN (%1) THEN 'T' ELSE 'F' END").arg(chaves.join(QLatin1Char(',')));
    }
    // On a re-read, a stored 0 shows as 1 and -1 shows as 2; on a first search they show as 0 and
    // 1.
    const QString impressoes = releitura ? N("ABS(MIN(COALESCE(DOP.NUMIMP,0)) - 1)") : N("ABS(MIN(COALESCE(DOP.NUMIMP,0)))");
    // The joins repeat a document once per instalment. Its own columns are equal in those repeats,
    // so MIN simply returns the value while the grouping leaves one row per document.
    s.AdicionaLinha(N("SELECT DOP.CODFIL, DOP.SEQUEN, MIN(DOP.FILUSU) AS FILUSU, MIN(DOP.CODUSU) AS CODUSU,"));
    s.AdicionaLinha(N("       MIN(DOP.FILCTA) AS FILCTA, MIN(DOP.SEQCTA) AS SEQCTA, MIN(DOP.TIPCTA) AS TIPCTA,"));
    s.AdicionaLinha(N("       MIN(DOP.DOMDOP) AS DOMDOP, MIN(DOP.OBSERV) AS OBSERV, MIN(DOP.VLRDOC) AS VLRDOC,"));
    s.AdicionaLinha(N("       MIN(DOP.DATPGT) AS DATPGT, MIN(PAG.DATVEN) AS DATVEN, MIN(DOP.NUMDOC) AS NUMDOC,"));
    s.AdicionaLinha(N("       MIN(LISTADOP(DOP.CODFIL, DOP.SEQUEN)) AS DOCUME, MIN(DOP.OBSINT) AS OBSINT,"));
    s.AdicionaLinha(N("       MIN(DOP.ATU_EM) AS ATU_EM, %1 AS NUMIMP,").arg(releitura ? impressoes : N("MIN(COALESCE(DOP.NUMIMP,0))")));
    s.AdicionaLinha(N("       MIN(DOP.FLGEST) AS FLGEST, MIN(DOP.STDDOP) AS STDDOP, MIN(DOP.FILRDP) AS FILRDP,"));
    s.AdicionaLinha(N("       MIN(DOP.SEQRDP) AS SEQRDP, MIN(DOP.FILDES) AS FILDES, MIN(DOP.CHETRO) AS CHETRO,"));
    // The suffix follows the sign of the stored count, not the number shown: on a first search -2
    // reads "2 (ñ ok)" and 0 reads "0 (ok)".
    s.AdicionaLinha(N("       CAST(%1 AS VARCHAR(10)) || CASE WHEN MIN(COALESCE(DOP.NUMIMP,0)) < 0 THEN ' (ñ ok)' ELSE ' (ok)' END"
                      " AS ABSNUMIMP,").arg(impressoes));
    s.AdicionaLinha(N("       CASE WHEN %1 THEN MIN(CLI.FLGTIP) END AS FLGTIP,").arg(umFornecedor));
    if (releitura)
        s.AdicionaLinha(N("       CASE WHEN %1 THEN MIN(CLI.NOMCLI) END AS NOMCLI,").arg(umFornecedor));
    else
        s.AdicionaLinha(N("       CASE WHEN MIN(DOP.CODCLI) IS NOT NULL THEN MIN(CLID.NOMCLI)"
                          " WHEN %1 THEN MIN(CLI.NOMCLI) END AS NOMCLI,").arg(umFornecedor));
    s.AdicionaLinha(N("       CASE WHEN %1 THEN MIN(CLI.ULTNOM) END AS ULTNOM,").arg(umFornecedor));
    s.AdicionaLinha(N("       %1 AS FLAG, 'F' AS PRONTO, MIN(CAST(:CIDADE AS VARCHAR(60))) AS CIDADE,").arg(flag));
    // Supplies the :REN values placed by the FLAG column above. Which key gets which number does
    // not matter, since the test is only membership.
    int indice = 0;
    for (const QString& chave : renumerados)
        s.AdicionaParametro(N("REN%1").arg(indice++), chave);
    s.AdicionaLinha(N("       MIN(UPPER(EXTENSO(DOP.VLRDOC))) AS EXTENSO_TOTAL, %1 AS NOMINAL").arg(nominal));
    s.AdicionaLinha(N("  FROM TV_DPG DOP"));
    // Left joins keep a document that has no instalments. A condition on PAG, COM or CLI further
    // down removes it again, because those columns are null for it.
    s.AdicionaLinha(N("  LEFT JOIN TV_PGT PAG ON DOP.CODFIL = PAG.FILDOP AND DOP.SEQUEN = PAG.SEQDOP"));
    s.AdicionaLinha(N("  LEFT JOIN TV_CMP COM ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN"));
    s.AdicionaLinha(N("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"));
    s.AdicionaLinha(N("  LEFT JOIN ZV_CLI CLID ON CLID.FILCLI = DOP.FILCLI AND CLID.CODCLI = DOP.CODCLI"));
    s.AdicionaLinha(N(" WHERE DOP.FLGEST = 'A'"));
    s.AdicionaParametro(N("CIDADE"), f.cidade);
    if (!f.nominal.isEmpty())
        s.AdicionaParametro(N("NOMINAL"), f.nominal);
    if (f.valores)
        s.AdicionaLinhaValores(N("   AND DOP.VLRDOC BETWEEN :VLRDE AND :VLRATE"),
                               {{N("VLRDE"), f.valorDe.ParaVariant()}, {N("VLRATE"), f.valorAte.ParaVariant()}});
    if (!f.seqCta.isEmpty())
        s.AdicionaLinhaValores(N("   AND DOP.FILCTA = :FILCTA AND DOP.SEQCTA = :SEQCTA"),
                               {{N("FILCTA"), f.filCta}, {N("SEQCTA"), f.seqCta}});
    if (!f.filial.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND DOP.CODFIL = :CODFIL"), N("CODFIL"), f.filial);
    if (!f.domdop.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND DOP.DOMDOP = :DOMDOP"), N("DOMDOP"), f.domdop.trimmed().toLongLong());
    // Three cases: the option off means no restriction, the option with a code selects that user,
    // and the option without a code selects documents that have no user.
    if (f.usuario && !f.codUsu.isEmpty())
        s.AdicionaLinhaValores(N("   AND DOP.FILUSU = :FILUSU AND DOP.CODUSU = :CODUSU"),
                               {{N("FILUSU"), f.filUsu}, {N("CODUSU"), f.codUsu}});
    else if (f.usuario)
        s.AdicionaLinha(N("   AND DOP.FILUSU IS NULL AND DOP.CODUSU IS NULL"));
    // Null, zero and negative counts all pass as not printed.
    s.AdicionaLinhaSe(N("   AND COALESCE(DOP.NUMIMP,0) <= 0"), f.naoImpressos);
    if (!f.numDoc.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND DOP.NUMDOC = :NUMDOC"), N("NUMDOC"), f.numDoc);
    // Half-open range: both dates must be valid, and the whole last day is included whatever the
    // time.
    if (f.datas && f.de.isValid() && f.ate.isValid())
        s.AdicionaLinhaValores(N("   AND DOP.DATPGT >= :DATDE AND DOP.DATPGT < :DATATE"),
                               {{N("DATDE"), f.de.startOfDay()}, {N("DATATE"), f.ate.addDays(1).startOfDay()}});
    // This and the filters below act before grouping, so they also limit what the aggregates see.
    // If a document pays two suppliers and only one matches, the count of suppliers is 1 and that
    // name is shown.
    if (!f.nomeInicia.isEmpty())
        s.AdicionaLinhaValor(N("   AND CLI.NOMCLI LIKE :NOMINI"), N("NOMINI"), f.nomeInicia + QLatin1Char('%'));
    if (!f.nomeContem.isEmpty())
        s.AdicionaLinhaValor(N("   AND CLI.NOMCLI LIKE :NOMCON"), N("NOMCON"),
                             QLatin1Char('%') + f.nomeContem + QLatin1Char('%'));
    if (!f.serie.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND COM.CODSER = :CODSER"), N("CODSER"), f.serie);
    if (!f.subSerie.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND COM.SUBSER = :SUBSER"), N("SUBSER"), f.subSerie);
    if (!f.nota.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND COM.NUMNOT = :NUMNOT"), N("NUMNOT"), f.nota);
    // Trimmed on both sides, so "2" finds a padded "  2"; series, subseries and note are compared
    // as given.
    if (!f.parcela.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND TRIM(PAG.NUMPAR) = :NUMPAR"), N("NUMPAR"), f.parcela.trimmed());
    if (!f.subParcela.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND TRIM(PAG.SUBPAR) = :SUBPAR"), N("SUBPAR"), f.subParcela.trimmed());
    s.AdicionaLinha(N(" GROUP BY DOP.CODFIL, DOP.SEQUEN"));
    // A column name cannot be bound, so `ordem` must come from ColunaOrdenacaoCheques. SEQUEN has
    // its own case to sort by branch first; the others use branch and sequence to settle ties.
    const QString ordem = f.ordem.isEmpty() ? N("SEQUEN") : f.ordem;
    s.AdicionaLinha(ordem == N("SEQUEN") ? N(" ORDER BY DOP.CODFIL, DOP.SEQUEN")
                                         : N(" ORDER BY %1, DOP.CODFIL, DOP.SEQUEN").arg(ordem));
    qrDinCheques->Open();
    ConfiguraCampoNumerico(qrDinCheques->FindField(N("VLRDOC")), 12, 2, false, 0);
    return qrDinCheques->RecordCount();
}

void TdmChequesPagos::FechaLista()
{
    // The record of counted prints lasts as long as the list: once it is closed, printing the same
    // document again counts again.
    m_contados.clear();
    qrDinCheques->SetFiltered(false);
    qrDinCheques->OnFilterRecord = nullptr;
    qrDinCheques->CancelUpdates();
    qrDinCheques->Close();
    qrDocumentos->Close();
}

void TdmChequesPagos::AbreDocumentosPagos()
{
    // Closed before the test, so an empty list does not keep showing the instalments of the
    // previous cheque.
    qrDocumentos->Close();
    if (!qrDinCheques->Active() || qrDinCheques->IsEmpty())
        return;
    qrDocumentos->ParamByName(N("FILDOP")).SetAsString(qrDinCheques->FieldByName(N("CODFIL")).AsString());
    qrDocumentos->ParamByName(N("SEQDOP")).SetAsString(qrDinCheques->FieldByName(N("SEQUEN")).AsString());
    qrDocumentos->Open();
    ConfiguraCampoNumerico(qrDocumentos->FindField(N("VLRPAR")), 12, 2, false, 0);
}

QString TdmChequesPagos::CodigoCheque()
{
    // The settings are read once and reused while qrCfg stays open.
    if (!qrCfg->Active())
        qrCfg->Open();
    return qrCfg->FieldByName(N("CHEQUE")).AsString();
}

QString TdmChequesPagos::DescricaoDocumentoCC()
{
    TZQuery q(m_conexao);
    // MAX makes the subquery return exactly one value even if ZV_CFG has several rows or none;
    // without a matching kind the result is an empty text.
    q.SQL().Assign({N("SELECT DOP.DESDOP FROM TD_DOP DOP WHERE DOP.CODTAB = (SELECT MAX(CFG.DOPCCC) FROM ZV_CFG CFG)")});
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(N("DESDOP")).AsString();
}

// Collects the keys in list order, which is the order in which Renumera hands out numbers. It
// moves the cursor and puts it back.
QList<QPair<QString, QString>> TdmChequesPagos::Marcados() const
{
    QList<QPair<QString, QString>> r;
    if (!qrDinCheques->Active())
        return r;
    const int atual = qrDinCheques->RecNo();
    for (qrDinCheques->First(); !qrDinCheques->Eof(); qrDinCheques->Next())
        if (qrDinCheques->FieldByName(N("FLAG")).AsString() == QLatin1String("T"))
            r << qMakePair(qrDinCheques->FieldByName(N("CODFIL")).AsString(),
                           qrDinCheques->FieldByName(N("SEQUEN")).AsString());
    if (atual > 0)
        qrDinCheques->SetRecNo(atual);
    return r;
}

// Numbers the marked rows from `primeiro` on: three rows starting at 1001 get 1001, 1002 and 1003.
// Without marked rows it returns false and writes nothing.
bool TdmChequesPagos::Renumera(qint64 primeiro)
{
    const auto marcados = Marcados();
    if (marcados.isEmpty())
        return false;
    {
        // Lives in its own block so the transaction is over before the list is read again. An
        // exception leaves before the commit and before the list is touched.
        TTransacaoEscopo transacao(qrDinCheques->Connection());
        TZQuery upd(m_conexao);
        upd.SQL().Assign({N("UPDATE ZV_DOP SET NUMDOC = :NUMDOC WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
        qint64 numero = primeiro;
        for (const auto& [codfil, sequen] : marcados) {
            upd.ParamByName(N("NUMDOC")).SetAsString(QString::number(numero++));
            upd.ParamByName(N("CODFIL")).SetAsString(codfil);
            upd.ParamByName(N("SEQUEN")).SetAsString(sequen);
            upd.ExecSQL();
        }
        transacao.Commit();
    }
    QSet<QString> renumerados;
    for (const auto& m : marcados)
        renumerados.insert(m.first + m.second);
    // Pending edits still carry the old NUMDOC and would write it back on the next save, so they
    // are dropped before the re-read.
    qrDinCheques->CancelUpdates();
    Rele(renumerados);
    return true;
}

bool TdmChequesPagos::Confirma(QString& erro)
{
    // A document never printed may hold NUMIMP NULL: it counts from zero (NULL + 1 would stay NULL).
    TZQuery conta(m_conexao);
    // Runs outside the transaction that GravaNumeros opens, so a failed save does not undo it;
    // m_contados exists for that reason.
    conta.SQL().Assign({N("UPDATE ZV_DOP"), N("SET NUMIMP = COALESCE(NUMIMP, 0) + 1"), N("WHERE CODFIL = :CODFIL"),
                        N("AND SEQUEN = :SEQUEN")});
    for (const auto& [codfil, sequen] : Marcados()) {
        // A confirmation retried after its numbers failed to save counts each print once.
        const QString chave = codfil + sequen;
        if (m_contados.contains(chave))
            continue;
        conta.ParamByName(N("CODFIL")).SetAsString(codfil);
        conta.ParamByName(N("SEQUEN")).SetAsString(sequen);
        conta.ExecSQL();
        // Recorded after the update has run, so a row whose update raised an error is counted on
        // the next attempt.
        m_contados.insert(chave);
    }
    // On failure the list stays open with its marks and m_contados intact, ready for another
    // attempt.
    if (!GravaNumeros(erro))
        return false;
    FechaLista();
    return true;
}

bool TdmChequesPagos::GravaNumeros(QString& erro)
{
    // Nothing to save counts as success, and `erro` is left as it was.
    if (!qrDinCheques->Active() || !qrDinCheques->UpdatesPending())
        return true;
    try {
        // Moves a row still being edited into the cache, which is what ApplyUpdates sends.
        qrDinCheques->Post();
        TTransacaoEscopo transacao(qrDinCheques->Connection());
        qrDinCheques->ApplyUpdates();
        transacao.Commit();
        // Reached only after the commit. If an earlier step fails, the cache still holds the edits
        // and the next attempt sends them again.
        qrDinCheques->CommitUpdates();
        return true;
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
        return false;
    }
}
