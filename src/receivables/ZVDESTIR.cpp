/*
 * Finds received instalments, lets a window mark some of them and writes the marked ones back as
 * reversed. Pesquisa turns the typed criteria into a statement through MontaSqlEstornaTitulos,
 * binds the collected values and leaves the rows open in qrDin_Contas. DefineMarca sets the
 * in-memory mark, which the count, the sum and GravaEstornos read back through LinhaMarcada. The
 * row numbers these methods take are positions in that open result, so they hold until the next
 * search or FechaPesquisa.
 */
#include "ZVDESTIR.h"

#include "ZVUDataSet.h"
#include "ZVUFNGERPagamento.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

TdmEstornaTitulosAReceber* dmEstornaTitulosAReceber = nullptr;

TdmEstornaTitulosAReceber* CriaDmEstornaTitulosAReceber()
{
    // Built on the first call and handed out again afterwards; the destructor clears the pointer,
    // so a call after that builds a new module.
    if (!dmEstornaTitulosAReceber)
        dmEstornaTitulosAReceber = new TdmEstornaTitulosAReceber();
    return dmEstornaTitulosAReceber;
}

static TRegistraCriacaoInicial s_registro(300, "dmEstornaTitulosAReceber",
                                          [](QObject*) -> QObject* { return CriaDmEstornaTitulosAReceber(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }
} // namespace

// The positions are the values of `ordenacao` that MontaSqlEstornaTitulos tests, so a change of
// order here needs the same change there.
QStringList ItensOrdenacaoEstornaTitulos()
{
    return {N("Data x Documento"), N("Nome Fantasia x Documento"), N("Razão Social x Documento"), N("Documento")};
}

QStringList MontaSqlEstornaTitulos(const TCriteriosEstornaTitulos& c, QVariantMap& p)
{
    QStringList l;
    l << N("SELECT CLI.NOMCLI, CLI.ULTNOM, TRC.CODSER, TRC.SUBSER, TRC.NUMNOT, TRC.DATOPE, TRC.VLRLIQ, MOE.DESMOE,")
      << N("COALESCE(PTR.VLRDES,0) AS VLRDES, PTR.FILUSU, PTR.CODUSU, PTR.ATU_EM, PTR.SIGNAT, PTR.VLRDIF, PTR.SEQUEN,")
      << N("PTR.CODFIL, PTR.NUMPAR, PTR.SUBPAR, PTR.DATVEN, PTR.VLRPAR, PTR.VLRPGT, PTR.DATPGT, PTR.FLGEST, PTR.DATPRX")
      << N("FROM ZV_TRC TRC INNER JOIN ZV_PTR PTR ON TRC.CODFIL = PTR.CODFIL AND TRC.SEQUEN = PTR.SEQUEN")
      // An outer join: a title in the base currency (CODMOE 0, or none at all) has no row of
      // its own in TD_MOE and must still be listed.
      << N("LEFT OUTER JOIN TD_MOE MOE ON MOE.CODTAB = COALESCE(TRC.CODMOE, 0)")
      << N("INNER JOIN ZV_CLI CLI ON TRC.FILPAR = CLI.FILCLI AND TRC.CODPAR = CLI.CODCLI")
      << N("LEFT OUTER JOIN ZV_CTA CTA ON CTA.CODFIL = PTR.FILCTA AND CTA.SEQUEN = PTR.SEQCTA AND CTA.TIPCTA = PTR.TIPCTA")
      << N(" WHERE TRC.FLGEST <> 'D'") << N("   AND PTR.FLGEST = 'P'");
    // Adds a condition and its value together, so the statement names no parameter that is missing
    // from the map, nor the reverse.
    const auto condicao = [&](bool se, const char* linha, const char* nome, const QVariant& valor) {
        if (!se)
            return;
        l << N(linha);
        p.insert(N(nome), valor);
    };
    // The partner counts when both halves of its key are filled; with one of them blank the search
    // runs as if no partner had been asked for.
    const bool parceiro = c.parceiro && Preenchido(c.filPar) && Preenchido(c.codPar);
    condicao(parceiro, "   AND TRC.FILPAR = :FILPAR", "FILPAR", c.filPar);
    condicao(parceiro, "   AND TRC.CODPAR = :CODPAR", "CODPAR", c.codPar);
    condicao(Preenchido(c.codfil), "   AND TRC.CODFIL = :CODFIL", "CODFIL", c.codfil);
    condicao(Preenchido(c.codser), "   AND TRC.CODSER = :CODSER", "CODSER", c.codser);
    condicao(Preenchido(c.subser), "   AND TRC.SUBSER = :SUBSER", "SUBSER", c.subser);
    condicao(Preenchido(c.numnot), "   AND TRC.NUMNOT = :NUMNOT", "NUMNOT", c.numnot);
    condicao(Preenchido(c.numpar), "   AND PTR.NUMPAR = :NUMPAR", "NUMPAR", c.numpar);
    // The period runs from 00:00:00 of the first day to 23:59:59 of the last.
    condicao(c.periodo, "   AND PTR.DATPGT BETWEEN :PGTINI", "PGTINI", QDateTime(c.inicial, QTime(0, 0)));
    // Completes the BETWEEN line just added, so nothing may be appended to the list between the
    // two steps.
    if (c.periodo) {
        l.last() += N(" AND :PGTFIM");
        p.insert(N("PGTFIM"), QDateTime(c.final_, QTime(23, 59, 59)));
    }
    l << N(" ORDER BY");
    // These pieces end in a comma because the fixed key order below follows them. Value 3, the
    // order by document, adds nothing and leaves that key order alone.
    if (c.ordenacao == 0)
        l << N("PTR.DATVEN,");
    else if (c.ordenacao == 1)
        l << N("CLI.ULTNOM,");
    else if (c.ordenacao == 2)
        l << N("CLI.NOMCLI,");
    l << N("PTR.CODFIL,TRC.CODSER,TRC.NUMNOT,PTR.NUMPAR,PTR.SUBPAR");
    return l;
}

TdmEstornaTitulosAReceber::TdmEstornaTitulosAReceber(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmEstornaTitulosAReceber"));
    qrDin_Contas = new TZQuery(m_conexao, this);
    qrDin_Contas->Name = N("qrDin_Contas");
    qrDin_Contas->CachedUpdates = true;
    qrDin_Contas->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    qrDin_Contas->AdicionaCampoMemoria(N("VIRTUAL"), QMetaType::QString, N("F"), 1);
    UpdateContas = new TZQuery(m_conexao, this);
    UpdateContas->Name = N("UpdateContas");
    // The last condition makes the update match no row once the instalment has left state 'P';
    // GravaEstornos relies on the row count to notice it.
    UpdateContas->SQL().Assign({N("update ZV_PTR"), N("set"), N("  FLGEST = :FLGEST,"), N("  ATU_EM = :ATU_EM,"),
                                N("  SIGNAT = :SIGNAT"), N("where"), N("  SEQUEN = :OLD_SEQUEN and"),
                                N("  CODFIL = :OLD_CODFIL and"), N("  NUMPAR = :OLD_NUMPAR and"),
                                N("  SUBPAR = :OLD_SUBPAR and"), N("  FLGEST = 'P'")});
    Parceiro = new TZQuery(m_conexao, this);
    Parceiro->Name = N("Parceiro");
    Parceiro->SQL().Assign({N("SELECT DISTINCT NOMCLI"), N("  FROM ZV_CLI"), N(" WHERE FILCLI = :FILFOR"), N("   AND CODCLI = :CODFOR")});
}

TdmEstornaTitulosAReceber::~TdmEstornaTitulosAReceber()
{
    if (dmEstornaTitulosAReceber == this)
        dmEstornaTitulosAReceber = nullptr;
}

TZConnection* TdmEstornaTitulosAReceber::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Leaves the query open on the partner found, so the caller can read NOMCLI from it; false means
// that no such partner exists.
bool TdmEstornaTitulosAReceber::AbreParceiro(const QString& filfor, const QString& codfor)
{
    Parceiro->Close();
    Parceiro->ParamByName(N("FILFOR")).SetAsString(filfor);
    Parceiro->ParamByName(N("CODFOR")).SetAsString(codfor);
    Parceiro->Open();
    return !Parceiro->IsEmpty();
}

int TdmEstornaTitulosAReceber::Pesquisa(const TCriteriosEstornaTitulos& c)
{
    FechaPesquisa();
    QVariantMap parametros;
    qrDin_Contas->SQL().Assign(MontaSqlEstornaTitulos(c, parametros));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        qrDin_Contas->ParamByName(it.key()).SetValue(it.value());
    qrDin_Contas->Open();
    // An empty result is closed at once, so the mark methods that test Active see no search at
    // all.
    if (qrDin_Contas->IsEmpty()) {
        qrDin_Contas->Close();
        return 0;
    }
    for (const char* campo : {"VLRPGT", "VLRPAR", "VLRLIQ", "VLRDES"})
        ConfiguraCampoNumerico(qrDin_Contas->FindField(N(campo)), 10, 2, false, 0);
    // Locks the columns read from the database and leaves VIRTUAL, the mark, as the one that can
    // be edited.
    for (int i = 0; i < qrDin_Contas->FieldCount(); ++i)
        qrDin_Contas->Fields(i).ReadOnly = qrDin_Contas->Fields(i).FieldName().compare(N("VIRTUAL"), Qt::CaseInsensitive) != 0;
    return qrDin_Contas->RecordCount();
}

void TdmEstornaTitulosAReceber::FechaPesquisa()
{
    if (!qrDin_Contas->Active())
        return;
    // A pending edit is dropped before closing, and the filter is switched off so that it does not
    // hide rows of the next search.
    if (qrDin_Contas->State() != TZDataSetState::dsBrowse)
        qrDin_Contas->Cancel();
    qrDin_Contas->SetFiltered(false);
    qrDin_Contas->Close();
}

// Answers false for a closed search or a row outside it, so the loops and callers need no test of
// their own before asking.
bool TdmEstornaTitulosAReceber::LinhaMarcada(int linha) const
{
    TZQuery* q = qrDin_Contas;
    return q->Active() && linha >= 0 && linha < q->RecordCount()
           && q->ValorLinha(linha, q->IndiceCampo(N("VIRTUAL"))).toString() == QLatin1String("T");
}

void TdmEstornaTitulosAReceber::DefineMarca(int linha, bool marcada)
{
    qrDin_Contas->DefineValorMemoria(linha, qrDin_Contas->IndiceCampo(N("VIRTUAL")), marcada ? N("T") : N("F"));
}

int TdmEstornaTitulosAReceber::QuantidadeMarcadas() const
{
    int n = 0;
    for (int i = 0; qrDin_Contas->Active() && i < qrDin_Contas->RecordCount(); ++i)
        n += LinhaMarcada(i) ? 1 : 0;
    return n;
}

// Adds `campo` over the marked rows without moving the current row. With 100.00 and 50.00 marked
// and 30.00 not, the result is 150.00; a closed search gives zero.
Currency TdmEstornaTitulosAReceber::SomaMarcadas(const QString& campo) const
{
    TZQuery* q = qrDin_Contas;
    Currency soma;
    if (!q->Active())
        return soma;
    const int coluna = q->IndiceCampo(campo);
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        if (LinhaMarcada(i))
            soma += CurrencyDeVariant(q->ValorLinha(i, coluna));
    return soma;
}

void TdmEstornaTitulosAReceber::GravaEstornos(const QDateTime& agora)
{
    TZQuery* q = qrDin_Contas;
    // Settles an edit still open in the grid before the marks are read.
    q->CheckBrowseMode();
    const auto v = [q](int linha, const char* c) { return q->ValorLinha(linha, q->IndiceCampo(N(c))); };
    // Covers the whole loop: an exception leaves the scope before Commit, so the rows already
    // updated are not kept either.
    TTransacaoEscopo transacao(Conexao());
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (!LinhaMarcada(i))
            continue;
        TZQuery* u = UpdateContas;
        u->ParamByName(N("FLGEST")).SetValue(N("X"));
        u->ParamByName(N("ATU_EM")).SetValue(agora);
        u->ParamByName(N("SIGNAT")).SetValue(AtualizaSignat(true, v(i, "SIGNAT")));
        // The OLD_ parameters take the key as the search read it, which ties the update to that
        // one instalment.
        for (const char* c : {"SEQUEN", "CODFIL", "NUMPAR", "SUBPAR"})
            u->ParamByName(N("OLD_") + N(c)).SetValue(v(i, c));
        // Zero rows means the instalment was reversed or changed since the search. If the second
        // of three marked rows fails here, the first is undone as well. The rows in memory are not
        // altered, so the list shows the former state until Pesquisa runs again.
        if (u->ExecSQL() != 1)
            throw Exception(QStringLiteral("A parcela %1 do título %2 não está mais recebida.")
                                .arg(v(i, "NUMPAR").toString().trimmed(), v(i, "NUMNOT").toString().trimmed()));
    }
    transacao.Commit();
}
